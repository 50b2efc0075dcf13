#pragma once
// Shared by the detail parts' tests: the application fixture (simulator, key window on the
// test clock, the router's messages recorded), display dictionaries made by hand, a trade
// login holding securities, pixel probes and the PNG dump; the chart fixture with the demo
// market's minute and K-line services and a detail page opened on them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "KVXPriceData.h"
#include "KVXTimeTechView.h"
#include "KVXUserInfoDeal.h"
#include "KVXUserStockDetailTableView.h"
#include "SimHomeData.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimTrend.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxTechObj.h"
#include "kvxThemeColor.h"
#include "kvxUserinfoEnv.h"

namespace detailtest {

inline kvxStockInfoPtr detailStock(const std::string& code, int32_t kind, const std::string& name = "") {
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(code);
  s->setStockType(kind);
  s->setStockName(name);
  return s;
}

// A row of a security list handed to the detail page (code and name as the list's value
// entries; the name is the code unless given).
inline ns::Value listRow(const std::string& code, int32_t kind, const std::string& name = "") {
  return ns::Value(ns::Dictionary{{"Code", ns::Value(ns::Dictionary{{"value", ns::Value(code)}})},
                                  {"Name", ns::Value(ns::Dictionary{{"value", ns::Value(name.empty() ? code : name)}})},
                                  {"StockType", ns::Value(std::to_string(kind))}});
}

// One display entry: the text and, when given, the colour.
inline ns::Value quoteEntry(const std::string& text, std::optional<cg::Color> colour = std::nullopt) {
  ns::Dictionary e{{kvxValueKey, ns::Value(text)}};
  if (colour) e.set(kvxColorKey, ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<kvxColorObj>(*colour))));
  return ns::Value(std::move(e));
}

// Replaces the shared display dictionary with these texts (colour-less entries).
inline void setQuote(std::initializer_list<std::pair<const char*, std::string>> texts,
                     std::initializer_list<std::pair<const char*, cg::Color>> colours = {}) {
  ns::Dictionary d;
  for (const auto& [k, t] : texts) d.set(k, quoteEntry(t));
  for (const auto& [k, c] : colours) d.set(k, quoteEntry(d.get(k).dictionary().get(kvxValueKey).stringValue(), c));
  KVXPriceData::setStockDic(d);
}

struct DetailFixture : apptest::AppFixture {
  std::shared_ptr<kvxJYLoginInfo> login;
  void SetUp() override {
    AppFixture::SetUp();
    KVXPriceData::resetForTests();
    kvxUserinfoEnvironment().userValue = [](std::string_view k) -> std::optional<std::string> {
      if (k == "kvxtradestockshow") return std::string("1");
      return std::nullopt;
    };
  }
  void TearDown() override {
    kvxUserinfoEnvironment() = kvxUserinfoEnv{};
    AppFixture::TearDown();
  }
  // The ordinary trade login of the simulator's demo account, holding these records.
  void logIn(const ns::Array& holdings = {}) {
    login = std::make_shared<kvxJYLoginInfo>();
    login->setNsAccount(kvxsim::kSimDemoAccount);
    kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
    KVXUserInfoDeal::SetTradeLogState(1, 1);
    login->ayTradeStockData() = holdings;
  }
  static ns::Value holding(const std::string& code, const std::string& volume, const std::string& cost,
                           const std::string& gain) {
    return ns::Value(ns::Dictionary{{"Stock_Code", ns::Value(code)},
                                    {"Stock_NowVolume", ns::Value(volume)},
                                    {"Stock_NewPrice", ns::Value(cost)},
                                    {"Stock_TransactionAmount", ns::Value(gain)}});
  }
  template <class T>
  std::shared_ptr<T> show(const cg::Rect& frame) {
    auto v = kvxHqBaseView::create<T>(frame);
    screen.window->addSubview(v);
    v->setFrame(frame);
    return v;
  }
  std::shared_ptr<cg::BitmapContext> render() {
    screen.window->layoutIfNeeded();
    return screen.window->renderToBitmap(1);
  }
};

// The detail fixture with the demo market's minute and K-line services, the market's clock
// at 10:31 on 22 March 2017, and the detail page registered by name.
struct ChartFixture : DetailFixture {
  kvxsim::Market market;
  kvxsim::Trend trend{sim, market};
  kvxsim::KLine kline{sim, market};
  std::shared_ptr<KVXUserStockDetailTableView> page;
  void SetUp() override {
    market.setTime({20170322, 10, 31});
    DetailFixture::SetUp();
    kvxRegisterStockDetailTableView();
  }
  // A 375 x 667 detail page of `stock` among the list rows `list` (listRow), its requests
  // answered; its chart area.
  KVXTimeTechView& openDetail(const ns::Array& list, const kvxStockInfoPtr& stock) {
    page = show<KVXUserStockDetailTableView>(cg::Rect(0, 0, 375, 667));
    page->setCurrentStockArray(list);
    page->setStockInfo(stock, true);
    page->onSetViewRequest(true);
    screen.driver.settle();
    return *page->pTimeTechView;
  }
  // A detail page on its "日K" tab with the day bars in, drawn once (the tap rectangles are
  // laid out as the chart draws).
  KVXTimeTechView& dayChart() {
    auto& area = openDetail(ns::Array{listRow("600001", 0x1101)}, detailStock("600001", 0x1101, "海岳银行"));
    area.kvxSegmentView_didSelectAtIndex(*area.segmentView, 2);
    until([&] { return area.pTech && !area.pTech->ayTechValue.empty(); });
    screen.driver.settle();
    render();
    return area;
  }
};

}  // namespace detailtest
