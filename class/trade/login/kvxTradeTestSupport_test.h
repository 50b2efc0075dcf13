#pragma once
// Shared by the trade tests: the simulator's demo trade accounts, a screen stack on the key
// window, the message boxes shown, and an ordinary login through the real login form.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"
#include "dispatch/Clock.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxTradeLoginView.h"
#include "kvxTradeRoutes.h"
#include "kvxUIDroplistView.h"
#include "kvxUINavigationController.h"
#include "kvxUITextField.h"
#include "kvxUITradeLogindViewController.h"
#include "kvxlocalHTTPServer.h"

namespace tradetest {

struct TradeFixture : apptest::AppFixture {
  std::unique_ptr<kvxsim::TradeAccounts> accounts;
  std::unique_ptr<kvxsim::TradeQueries> queries;
  std::shared_ptr<kvxUINavigationController> nav;
  std::shared_ptr<systest::FakeScreen> root;

  uint64_t unlistedBefore = 0;

  void SetUp() override {
    AppFixture::SetUp();
    unlistedBefore = kvxUnlistedTradeFunctionsSent();
    accounts = std::make_unique<kvxsim::TradeAccounts>(sim);
    queries = std::make_unique<kvxsim::TradeQueries>(sim, *accounts);
    kvxRegisterTradeLoginScreens();
    // The trade numbers' rows, as the app registers them.
    kvxRegisterTradeScreenRoutes();
    root = std::make_shared<systest::FakeScreen>("TradeRoot");
    nav = kvxUINavigationController::make(root);
    nav->setNavigationBarHidden(true);
    ui::setRootViewController(*screen.window, nav);
    kvxSetCurrentNavController(nav);
    screen.driver.settle();
  }
  void TearDown() override {
    // Every function a form sent has its entry in the function table.
    EXPECT_EQ(kvxUnlistedTradeFunctionsSent(), unlistedBefore)
        << "a form sent function " << kvxLastUnlistedTradeFunction() << ", which the table lacks";
    sim.stop();
    queries.reset();
    accounts.reset();
    // Pages the views loaded were served by the local server: it goes with its connections.
    kvxlocalHTTPServer::freeShareInstance();
  }
  std::string lastBox() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
  // Waits as the app fixture does, noting between the main queue's blocks every box shown
  // (a later box may take an earlier one away).
  bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return AppFixture::until([&] {
      noteBoxes();
      return pred();
    }, limit);
  }
  void noteBoxes() {
    for (auto& b : KVXUIMessageBox::shownBoxes())
      if (std::find(seenBoxes.begin(), seenBoxes.end(), b->m_nsContent()) == seenBoxes.end())
        seenBoxes.push_back(b->m_nsContent());
  }
  // Whether a box shown since the last closeBoxes (and seen by until) holds the text.
  bool boxShownContaining(const std::string& text) {
    noteBoxes();
    for (const auto& c : seenBoxes)
      if (c.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> seenBoxes;
  void closeBoxes() {
    seenBoxes.clear();
    for (auto& b : KVXUIMessageBox::shownBoxes()) b->hide();
    screen.driver.advance(1);
    KVXUIMessageBox::resetForTests();
  }
  // The demo ordinary account logged in through the login form; the record starts afresh.
  void loginOrdinary() {
    loginAgain();
    closeBoxes();
    routed.clear();
    sim.clearRecord();
  }
  // The same login, leaving the boxes, the routes and the record as they are.
  void loginAgain() {
    auto form = kvxTradeLoginView::make();
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 0, 375, 300));
    form->pAccount->setText(kvxsim::kSimPtAccount);
    form->pPassword->setText(kvxsim::kSimTradePassword);
    form->OnLogin();
    ASSERT_TRUE(until([] { return KVXUserInfoDeal::IsTradeLogin(1); }));
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(form);
    form->removeFromSuperview();
  }
  // The test clock on a Monday morning, the demo market trading: a marketable order fills
  // at once (outside the sessions it waits for the next one).
  void onATradingMorning() {
    const auto monday = gcd::parseClockMoment("2026-12-28T10:30");
    ASSERT_TRUE(monday);
    screen.clock->setNow(*monday);
  }
  // One second of the test clock, and the trade channel's connect it may start settled on
  // the loopback (a connect that never settles fails the case instead of being counted as
  // not made).
  void secondOfTradeChannel() {
    screen.driver.advance(1);
    auto trade = kvxMoblieStockComm::getInstance(2);
    EXPECT_TRUE(until([&] {
      return !trade || !trade->dataSocket() ||
             (trade->dataSocket()->getSoketNetWorkState() & kvxGCDDataSocket::kConnecting) == 0;
    })) << "the trade channel's connect did not settle";
  }
};

}  // namespace tradetest
