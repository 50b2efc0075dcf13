#pragma once
// Shared by the tests of the router's own table and of the rows the screen folders took from
// it: recording fakes of the later layers' screens (web, content, brokerage, login, list,
// search and report screens) with the properties the rows set, the hook's logins answering
// as a test sets them, the shared panel and the local server's address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVXUIMessage.h"
#include "kvxStockInfo.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxlocalHTTPServer.h"

namespace owntest {

using namespace systest;

const char* const kOwnExtraSelectors[] = {
    "IsHaveWebView",   "LoadHtmlData:",   "setClose_url:",     "setPAyData:",    "setNCurIndex:", "setPAyTitle:",
    "setPAyToolBar:",  "setPDictIndex:",  "setIsNoFirstTime:", "setIsRegister:", "setLParam:",    "setBHidenAddBtn:",
    "setNReportType:", "setNsReqAction:", "setNsReqParam:",    "setNsLead:",     "setNsOrdered:", "setNsDirection:",
    "setNsFirstID:",   "LoadWebURL:",     "setPParentVC:",     "viewContent:",   "ShowLeftVC",    "ShowRightVC"};

struct OwnTableTest : RouterFixture {
  std::vector<std::string> hookTrace;  // "mobile:<n>", "trade:<n>/<type>"
  int32_t sysLoginAnswer = 0;          // the mobile-number gate lets everything pass
  int32_t tradeLoginAnswer = -1;       // the trade login opens its page
  std::vector<ns::Dictionary> shared;

  static std::shared_ptr<kvxStockInfo> stock(const std::string& code, const std::string& name = "") {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    if (!name.empty()) s->setStockName(name);
    return s;
  }
  void SetUp() override {
    RouterFixture::SetUp();
    for (const char* n :
         {"kvxWebViewController", "kvxWebInfoContentViewController", "PLWAWebViewController",
          "kvxUserStockEditViewController", "kvxUISysLoginViewController", "kvxCommRequstViewController",
          "kvxUIListDetailViewController", "kvxNativeWebViewController", "kvxUISearchStockCodeVCEx",
          "kvxUIReportViewController_iphone", "kvxFundFlowsViewController", "kvxUITradeLogindViewController"}) {
      registerScreen(n);
      for (const char* sel : kOwnExtraSelectors)
        kvxRegisterSelector(n, sel, [sel = std::string(sel)](ns::Object& self, const ns::Array& a) {
          dynamic_cast<Recorder&>(self).calls.push_back({sel, a});
          return ns::Value();
        });
    }
    registerView("PLWAGraphicsView");
    kvxRegisterSelector("PLWAGraphicsView", "viewContent:", [](ns::Object& self, const ns::Array& a) {
      dynamic_cast<Recorder&>(self).calls.push_back({"viewContent:", a});
      return ns::Value();
    });
    kvxRegisterSelector("PLWAGraphicsView", "graphicsJPEGData:", [](ns::Object&, const ns::Array&) {
      return ns::Value(ns::Data{0xFF, 0xD8, 0xFF, 0xFB});
    });
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    kvxRegisterClassSelector("KVXShareObject", "addShareViewin:withDelegate:andInfo:", [this](const ns::Array& a) {
      shared.push_back(a.at(2).dictionary());
      return ns::Value();
    });
    kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxSystermLogin:", [this](ns::Object&, const ns::Array& a) {
      auto m = a.at(0).objectAs<KVXUIMessage>();
      hookTrace.push_back("mobile:" + std::to_string(m->m_nMsgType()));
      return ns::Value(sysLoginAnswer);
    });
    kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxTradeLogin:", [this](ns::Object&, const ns::Array& a) {
      auto m = a.at(0).objectAs<KVXUIMessage>();
      hookTrace.push_back("trade:" + std::to_string(m->m_nMsgType()) + "/" + std::to_string(m->m_lRev1()));
      return ns::Value(tradeLoginAnswer);
    });
    bundle.table("kvxapphttp",
                 "\"kvxurl_caijingzhongxin\" = \"http://news.example/cj?code=%@&x=%d%n\";\n"
                 "\"kvxurl_hq_warning_set\" = \"hq/warn.htm\";\n");
    ui::URLOpener::resetForTests();
    KVXUserInfoDeal::SetTradeLogState(0, 1 | 8 | 32 | 64);
  }
  void TearDown() override {
    dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Phone; });
    RouterFixture::TearDown();
  }
  // The addresses the router opened with 3230.
  std::vector<std::string> opened;
  void recordOpens() {
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      if (a.at(0).integerValue() != 3230) return ns::Value(0);
      opened.push_back(a.at(1).stringValue());
      return ns::Value(1);
    });
  }
};

}  // namespace owntest
