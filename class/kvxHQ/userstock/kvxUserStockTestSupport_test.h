#pragma once
// Shared by the watch-list tests: the application fixture (simulator with the quote views
// and push, key window on the test clock, router messages recorded), the quote channel
// opened, watch-list entries of the demo market and the pixel probes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVXUserStockTableView.h"
#include "SimMarket.h"
#include "SimQuoteViews.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxMoblieStockComm.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxUserStock.h"

namespace ustest {

inline ns::Value watchEntry(const std::string& code, int kind, const std::string& name = "") {
  return ns::Value(ns::Dictionary{{"Name", ns::Value(name.empty() ? code : name)},
                                  {"Code", ns::Value(code)},
                                  {"StockType", ns::Value(std::to_string(kind))}});
}

// The demo market's exchange shares, in the market's order, as watch-list entries.
inline ns::Array demoWatchList(size_t n) {
  ns::Array out;
  for (const auto& i : kvxsim::Market::demo().instruments()) {
    if (out.size() == n) break;
    if (i.kind == 0x1101 || i.kind == 0x1201 || i.kind == 0x120B) out.push_back(watchEntry(i.code, i.kind, i.name));
  }
  return out;
}

struct UserStockFixture : apptest::AppFixture {
  kvxsim::Market market;
  std::unique_ptr<kvxsim::QuoteViews> views;
  void SetUp() override {
    AppFixture::SetUp();
    market.setTime({20170322, 10, 31});
    views = std::make_unique<kvxsim::QuoteViews>(sim, market);
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) { routed.push_back({m, w, l}); });
  }
  void TearDown() override {
    kvxSetRouterHandler(nullptr);
    sim.stop();
    AppFixture::TearDown();
  }
  void connect() {
    auto ch = kvxMoblieStockComm::getSharehqInstance();
    auto probe = std::make_shared<qvtest::ConnectProbe>();
    ch->addObj(probe);
    ch->onInitGCDDataSocket();
    ASSERT_TRUE(until([&] { return probe->connects > 0; }));
    ch->removeObj(probe);
  }
  std::vector<kvxsim::Request> watchRequests() const { return sim.requests(60); }
  std::string lastField(const std::string& name) const {
    auto r = sim.requests(60);
    return r.empty() ? std::string("<none>") : r.back().fields.get(name).text();
  }
  std::shared_ptr<KVXUserStockTableView> showTable(const cg::Rect& frame) {
    auto t = kvxHqBaseView::create<KVXUserStockTableView>(frame);
    screen.window->addSubview(t);
    t->setFrame(frame);
    screen.window->layoutIfNeeded();
    return t;
  }
  std::shared_ptr<cg::BitmapContext> render() {
    screen.window->layoutIfNeeded();
    return screen.window->renderToBitmap(1);
  }
};

}  // namespace ustest
