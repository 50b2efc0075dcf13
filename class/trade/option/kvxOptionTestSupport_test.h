#pragma once
// Shared by the option tests: the trade fixture (the simulator with the demo option chain on
// loopback, a screen stack on the key window, the router's messages recorded), the option
// screens registered, answers made by hand for a view's latest request, and the PNG dump.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/Text.h"
#include "kvxHqBaseView.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOptionScreens.h"
#include "kvxPopMenuListView.h"
#include "kvxResourcePath.h"
#include "kvxThemeIndex.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUserStock.h"
#include "kvxWebViewController.h"

namespace optiontest {

using namespace std::chrono_literals;

struct OptionFixture : tradetest::TradeFixture {
  void SetUp() override {
    TradeFixture::SetUp();
    kvxWebViewController::setHeadlessPages(true);
    kvxRegisterOptionScreens();
    kvxSetCurrentThemeIndex(0);
  }
  void TearDown() override {
    kvxPopMenuListView::kvxPopMenuListDisAppear();
    kvxSetCurrentThemeIndex(0);
    TradeFixture::TearDown();
  }
  template <class T>
  std::shared_ptr<T> view(const cg::Rect& frame) {
    auto v = kvxHqBaseView::create<T>(frame);
    screen.window->addSubview(v);
    return v;
  }
  // What the order and position forms read: the shipped order-book settings and the
  // addresses of the positions and withdraw pages.
  void useFormResources() {
    std::ifstream in(std::string(KVX_SOURCE_DIR) + "/resources/kvx.bundle/plist/kvxUIWudangSetting.plist",
                     std::ios::binary);
    std::stringstream wudang;
    wudang << in.rdbuf();
    bundle.write("kvx.bundle/plist/kvxUIWudangSetting.plist", wudang.str());
    bundle.table("kvxapphttp", "\"kvxurl_ggqq_chicang\" = \"/jy/ggqq/chicang.html?type=%@\";\n"
                               "\"kvxurl_ggqq_withdraw\" = \"/jy/ggqq/withdraw.html\";\n");
    kvxResetResourceCachesForTests();
  }
  // The requests of a function the simulator saw, oldest first.
  std::vector<kvxsim::Request> seen(int action) { return sim.requests(action); }
  bool waitFor(int action, size_t count) {
    return until([&] { return sim.requests(action).size() >= count; });
  }
};

// A parsed answer with the fields (names upper-cased as the parser keeps them).
inline std::shared_ptr<kvxNewMSParse> answer(const ns::Dictionary& fields) {
  ns::Dictionary upper;
  for (auto& [k, v] : fields) upper.set(ns::uppercaseString(k), v);
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(upper));
  return a;
}

// An answer of the action to the receiver's request number.
inline std::shared_ptr<kvxNewMSParse> answerTo(const kvxSocketDataDelegate& to, int32_t reqno, int action,
                                               ns::Dictionary fields) {
  fields.set("Action", std::to_string(action));
  fields.set("Reqno", kvxMakeReqno(to, reqno));
  return answer(fields);
}

inline std::string field(const kvxsim::Request& r, const char* name) { return r.field(name); }

}  // namespace optiontest
