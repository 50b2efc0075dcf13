// The mine tab's page: each entry, as the page action route hands it to the router, opens
// exactly one screen, the trade ones behind the trade login; 退出登录 asks first.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxRouterAllowList.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxPageRoutes.h"
#include "kvxTradeRoutes.h"
#include "kvx_test_paths.h"

namespace {

using namespace systest;

constexpr const char* kMinePageFile = "resources/kvx.bundle/site/mall/project/views/index.html";

struct MinePageEntry {
  std::string title;
  int64_t number = 0;
  std::string params;  // "k=v&&k=v", as the action route joins them
};

// Reads the page from the source tree, so a changed link shows up here. The groups of the pattern
// are the action number, the rest of the query and the title. A rest of "&amp;a=1&amp;b=2" becomes
// "&a=1&b=2", whose empty first piece is skipped, and gives "a=1&&b=2". An unreadable file yields
// no entries, which the count check in the test catches.
std::vector<MinePageEntry> minePageEntries() {
  std::string html = ns::readFileText(KVX_SOURCE_DIR + "/" + kMinePageFile).value_or("");
  std::vector<MinePageEntry> out;
  static const std::regex link(R"re(data-action="/reqaction\?action=(\d+)([^"]*)"[^>]*>([^<]+)</a>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it) {
    std::string rest = ns::replaceOccurrences((*it)[2].str(), "&amp;", "&");
    std::string params;
    for (const auto& piece : ns::componentsSeparatedByString(rest, "&")) {
      if (piece.empty()) continue;
      if (!params.empty()) params += "&&";
      params += piece;
    }
    out.push_back({(*it)[3].str(), std::stoll((*it)[1].str()), params});
  }
  return out;
}

const char* const kMinePageScreens[] = {"kvxWebInfoContentViewController", "kvxStockTradeViewController",
                                        "kvxUITradeLogindViewController", "kvxUITradeWithDrawViewController",
                                        "kvxStockBankCardViewController"};

struct MinePageTest : RouterFixture {
  void SetUp() override {
    RouterFixture::SetUp();
    kvxRegisterTradeScreenRoutes();
    kvxRegisterPageScreenRoutes();  // 设置 logged in is a page row of the web layer
    for (const char* n : kMinePageScreens) registerScreen(n);
    // Answers the local server's address call without starting a server. The path is appended
    // unchanged, so the settings check at the end can look for it in the URL.
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    kvxSetCurrentNavController(mine);
  }
  // What the page action route sends for an entry: trade numbers as trade links.
  void tap(const MinePageEntry& e) {
    // Both ends of the range are included: 12300 and 20100 go out as 3102, while 10302 goes out as
    // 3100, with the text "10302/?" when it has no parameters.
    int64_t link = e.number >= 12300 && e.number <= 20100 ? 3102 : 3100;
    KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Page, link, ns::Value(std::to_string(e.number) + "/?" + e.params),
                              ns::Value());
    settle();
  }
};

TEST_F(MinePageTest, EveryEntryOpensOneScreen) {
  auto entries = minePageEntries();
  ASSERT_EQ(entries.size(), 6u);
  struct Case {
    bool loggedIn;
    std::map<std::string, std::string> screens;  // by entry title; "": none (the page hides it)
  } cases[] = {
      {true,
       {{"登录", ""},
        {"持仓", "kvxStockTradeViewController"},
        {"委托", "kvxUITradeWithDrawViewController"},
        {"银证转账", "kvxStockBankCardViewController"},
        {"设置", "kvxWebInfoContentViewController"}}},
      {false,
       {{"登录", "kvxUITradeLogindViewController"},
        {"持仓", "kvxUITradeLogindViewController"},
        {"委托", "kvxUITradeLogindViewController"},
        {"银证转账", "kvxUITradeLogindViewController"},
        {"设置", "kvxWebInfoContentViewController"}}},
  };
  for (const auto& c : cases) {
    KVXUserInfoDeal::SetTradeLogState(c.loggedIn ? 1 : 0, 1);
    for (const auto& e : entries) {
      SCOPED_TRACE(e.title + (c.loggedIn ? " logged in" : " logged out"));
      if (e.title == "退出登录") continue;  // opens no screen: below
      EXPECT_EQ(kvxOutsideAccessOf(e.number), kvxOutsideAccess::Screen);
      // Each entry starts from the bare root, so the counts below are exact: two controllers are
      // the root and the one screen just opened.
      mine->popToRootViewControllerAnimated(false);
      settle();
      size_t before = made().size();
      tap(e);
      auto it = c.screens.find(e.title);
      // A title without a row in the table fails here, so a new page entry cannot pass unnoticed.
      ASSERT_NE(it, c.screens.end());
      // The page hides 登录 while logged in, but the link is tapped anyway: no screen may be made
      // and the stack must stay at its root.
      if (it->second.empty()) {
        EXPECT_EQ(made().size(), before);
        EXPECT_EQ(mine->viewControllers().size(), 1u);
        continue;
      }
      ASSERT_EQ(made().size(), before + 1);
      EXPECT_EQ(made().back()->className(), it->second);
      EXPECT_EQ(mine->topViewController(), made().back());
      EXPECT_EQ(mine->viewControllers().size(), 2u);
    }
  }
  // 退出登录 (shown while logged in) asks first, in the application's log-out confirmation.
  auto logout = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.title == "退出登录"; });
  ASSERT_NE(logout, entries.end());
  EXPECT_EQ(logout->number, 10302);
  // The loop ended with the logged-out case, so the login is set again before the tap.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  mine->popToRootViewControllerAnimated(false);
  settle();
  const size_t before = made().size();
  tap(*logout);
  EXPECT_EQ(made().size(), before);
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->m_nsContent(), "确定退出当前登录账号？");
  EXPECT_EQ(boxes.back()->tag(), kvxLogoutConfirmAlertTag);
  boxes.back()->hide();
  // The settings entry opens the shipped settings page.
  auto web = lastMade("kvxWebInfoContentViewController");
  ASSERT_TRUE(web);
  EXPECT_NE(web->arg("setWebURL:").stringValue().find("set/set_index.html"), std::string::npos)
      << web->arg("setWebURL:").stringValue();
}

}  // namespace
