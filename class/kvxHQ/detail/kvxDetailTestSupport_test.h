#pragma once
// Shared by the detail parts' tests: the application fixture (simulator, key window on the
// test clock, the router's messages recorded), display dictionaries made by hand, a trade
// login holding securities, pixel probes and the PNG dump.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "KVXPriceData.h"
#include "KVXUserInfoDeal.h"
#include "SimHomeData.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxQuoteViewsTestSupport_test.h"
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

}  // namespace detailtest
