#pragma once
// Shared by the bank, password and credit tests: the shipped transfer and password forms in
// the test's bundle, the simulator's demo bank, and a credit login through the real login form.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "SimTradeBank.h"
#include "kvxTestBundle.h"
#include "kvxTradeTestSupport_test.h"
#include "kvx_testing.h"

namespace tradetest {

struct TradeBankFixture : TradeFixture {
  std::unique_ptr<kvxsim::TradeBank> bank;

  // The shipped form files, in the test's bundle.
  void shipForms(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      auto to = bundle.root() / "kvx.bundle/plist" / (std::string(n) + ".plist");
      std::filesystem::create_directories(to.parent_path());
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/plist" / (std::string(n) + ".plist"), to,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    kvxResetResourceCachesForTests();
  }
  void SetUp() override {
    TradeFixture::SetUp();
    shipForms({"kvxUITradeBankDealer_NewVersion", "kvxUITradeDealerBank_NewVersion", "kvxUITradeBankMoney_NewVersion", "kvxUITradeBankNeiZhuan_NewVersion", "kvxUITradeChangePW"});
    bank = std::make_unique<kvxsim::TradeBank>(sim, *accounts);
  }
  // The test's form leaves the trade connection here, after the stack is back at its root.
  virtual void dropForm() {}
  void TearDown() override {
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    dropForm();
    bank.reset();
    TradeFixture::TearDown();
  }
  // The demo credit account logged in through the login form; the record starts afresh.
  void loginCredit() {
    auto f = kvxTradeLoginView::make();
    f->nLoginType = 1;
    screen.window->addSubview(f);
    f->setFrame(cg::Rect(0, 0, 375, 300));
    f->pAccount->setText(kvxsim::kSimCreditAccount);
    f->pPassword->setText(kvxsim::kSimTradePassword);
    f->OnLogin();
    ASSERT_TRUE(until([] { return KVXUserInfoDeal::IsTradeLogin(8); }));
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(f);
    f->removeFromSuperview();
    closeBoxes();
    sim.clearRecord();
  }
};

}  // namespace tradetest
