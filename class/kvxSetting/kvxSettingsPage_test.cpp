// The settings list page the mine screen asks for: each entry reaches a settings screen
// through the page action route, as the page's own request.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "KVXUIBaseVCMsg.h"
#include "foundation/FileManager.h"
#include "kvxRouterAllowList.h"
#include "kvxSettingRoutes.h"
#include "kvxPageRoutes.h"
#include "kvxSystermTestSupport_test.h"
#include "kvx_test_paths.h"

namespace {

using namespace systest;

// Where the mine screen's settings button points, inside the shipped site.
constexpr const char* kSettingsPageFile = "resources/kvx.bundle/site/set/set_index.html";

std::vector<int64_t> settingsPageActions() {
  std::string html = ns::readFileText(KVX_SOURCE_DIR + "/" + kSettingsPageFile).value_or("");
  std::vector<int64_t> out;
  static const std::regex link(R"(href="/reqaction\?action=(\d+)\")");
  for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it)
    out.push_back(std::stoll((*it)[1].str()));
  return out;
}

struct SettingsPageTest : RouterFixture {
  void SetUp() override {
    RouterFixture::SetUp();
    kvxRegisterSettingScreenRoutes();
    kvxRegisterPageScreenRoutes();  // 版本信息 is a page row of the web layer
    for (const char* n : {"kvxBaseSetViewController", "kvxTZKDSettingViewController", "kvxWebViewController"})
      registerScreen(n);
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
  }
};

TEST_F(SettingsPageTest, ListsTheSettingsEntries) {
  EXPECT_EQ(settingsPageActions(), (std::vector<int64_t>{5802, 5803, 5810, 10413, 5807, 5805}));
}

TEST_F(SettingsPageTest, EveryEntryIsAScreenPagesMayOpen) {
  for (int64_t n : settingsPageActions()) EXPECT_EQ(kvxOutsideAccessOf(n), kvxOutsideAccess::Screen) << n;
}

TEST_F(SettingsPageTest, EveryEntryOpensItsScreen) {
  const std::map<int64_t, std::string> screens = {
      {5802, "kvxBaseSetViewController"},      {5803, "kvxBaseSetViewController"}, {5810, "kvxBaseSetViewController"},
      {10413, "kvxTZKDSettingViewController"}, {5807, "kvxBaseSetViewController"}, {5805, "kvxWebViewController"}};
  auto actions = settingsPageActions();
  ASSERT_FALSE(actions.empty());
  for (int64_t n : actions) {
    size_t before = made().size();
    // What the action route hands the router: "<number>/?<params>" from a page.
    KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Page, 3100, ns::Value(std::to_string(n) + "/?"), ns::Value());
    settle();
    ASSERT_GT(made().size(), before) << n;
    auto it = screens.find(n);
    ASSERT_NE(it, screens.end()) << n;
    EXPECT_EQ(made().back()->className(), it->second) << n;
    auto top = kvxCurrentNavController() ? kvxCurrentNavController()->topViewController() : nullptr;
    EXPECT_EQ(top, made().back()) << n;
  }
}

}  // namespace
