/*
 * Runs the market menu screen inside a navigation controller, fed by a simulated quote server. The
 * fixture starts the server, points the server table at it, registers the routes and waits for the
 * market tree, so each test begins with the tree loaded. Tests then open a level by message, by id
 * or with a node handed in, and check its title, rows, empty note and count of tree reads.
 * Messages sent by rows are caught by a hook and kept in a list that a test clears before each
 * case.
 */
#include "kvxMenuViewController_iphone.h"

#include "KVXInitReportMarketMenu.h"
#include "KVXServerListDeal.h"
#include "SimServer.h"
#include "foundation/Text.h"
#include "kvxGCDDataSocket.h"
#include "kvxQuoteRoutes.h"
#include "kvxResourcePath.h"
#include "kvxSystermTestSupport_test.h"

namespace {

using namespace std::chrono_literals;

struct MenuTest : systest::RouterFixture {
  kvxsim::Server sim;
  std::vector<std::pair<std::string, std::string>> routed;  // 12002's parameter and sender

  void SetUp() override {
    systest::RouterFixture::SetUp();
    ASSERT_TRUE(sim.start()) << sim.lastError();
    g_nConnectMode.store(1);
    // The table is in place before the caches and the server list are reset, so what they load
    // next names the simulator's address.
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim.address() + "\";\n");
    kvxResetResourceCachesForTests();
    KVXServerListDeal::resetForTests();
    kvxMenuInstall();
    // The rankings menu's number is a row of the quote home's folder.
    kvxRegisterQuoteScreenRoutes();
    // The application hook sees 12002 first: the rows' messages are recorded there.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      // Zero leaves other numbers to the router, which is how send(12050) still opens its screen
      // with this hook registered.
      if (a.at(0).integerValue() != 12002) return ns::Value(int64_t(0));
      routed.emplace_back(a.at(1).stringValue(), a.at(2).stringValue());
      return ns::Value(int64_t(1));
    });
    // The tree from the simulator's menu answer, as the start-up asks it.
    auto menu = KVXInitReportMarketMenu::initShareInstance();
    menu->RequestReportMarketMenu();
    // The answer arrives through the main loop, and the tests read the tree at once, so set-up
    // must not end before level "1" is there.
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return menu->GetSubMenuById(std::nullopt, "1").has_value(); }, 10s));
  }
  // Id and title are set before the push, so a test can tell whether loading the screen replaced
  // the title it was given.
  std::shared_ptr<kvxMenuViewController_iphone> push(const std::optional<std::string>& id, const std::string& title) {
    auto menu = std::make_shared<kvxMenuViewController_iphone>();
    menu->setNsMenuID(id);
    menu->setTitle(title);
    kvxCurrentNavController()->pushViewController(menu, false);
    settle();
    return menu;
  }
};

TEST_F(MenuTest, TheRouterOpensTheRankingsMenuAtTheTopLevel) {
  send(12050);
  settle();
  auto menu = std::dynamic_pointer_cast<kvxMenuViewController_iphone>(kvxCurrentNavController()->topViewController());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->nsTitle(), "综合排名");
  // With no id, the node is the root of the tree.
  EXPECT_FALSE(menu->nsMenuID());
  ASSERT_TRUE(menu->pCurrentDict());
  EXPECT_EQ(*menu->pCurrentDict(), *KVXInitReportMarketMenu::getShareInstance()->pReportMenu());
  ASSERT_TRUE(menu->pMenuView());
  EXPECT_EQ(menu->pMenuView()->aylist.size(), menu->pCurrentDict()->get("tradelist").array().size());
  png("menu_rankings");
}

TEST_F(MenuTest, AMenuLevelTakesItsTitleFromItsDescription) {
  auto node = KVXInitReportMarketMenu::getShareInstance()->GetSubMenuById(std::nullopt, "16");
  auto fields = ns::componentsSeparatedByString(node->get("MenuData").stringValue(), "|");
  // Only a description of more than two fields gives a title, so the level used here must have at
  // least three.
  ASSERT_GT(fields.size(), 2u);
  auto menu = push(std::string("16"), "起始");
  ASSERT_TRUE(menu->pCurrentDict());
  EXPECT_EQ(menu->nsTitle(), fields[1]);
  // The list leaves out the entries marked hidden ("15zx").
  EXPECT_EQ(menu->pMenuView()->aylist.size() + 1, node->get("tradelist").array().size());
  png("menu_level");
}

TEST_F(MenuTest, ADescriptionOfTwoFieldsLeavesTheTitle) {
  auto menu = push(std::string("16"), "起始");
  // A node handed in whole: two fields only.
  auto two = std::make_shared<kvxMenuViewController_iphone>();
  two->setNsMenuID("x");
  // "x|港股" splits into two fields, so the title set by hand stays and "港股" is not used.
  two->setPCurrentDict(ns::Dictionary{{"tradelist", ns::Value(ns::Array{})}, {"MenuData", ns::Value("x|港股")}});
  two->setTitle("港股通");
  kvxCurrentNavController()->pushViewController(two, false);
  settle();
  EXPECT_EQ(two->nsTitle(), "港股通");
  EXPECT_EQ(two->treeReads(), 0);
}

// A level the tree does not hold (the quote server gave none) says so over the empty list.
TEST_F(MenuTest, AnEmptyLevelSaysSo) {
  auto full = push(std::string("1"), "");
  // A filled level may never create the note or may keep it hidden; both pass.
  ASSERT_TRUE(!full->emptyNote() || full->emptyNote()->isHidden());
  auto menu = push(std::string("no-such-level"), "综合排名");
  EXPECT_TRUE(menu->pMenuView()->aylist.empty());
  ASSERT_TRUE(menu->emptyNote());
  EXPECT_FALSE(menu->emptyNote()->isHidden());
  EXPECT_EQ(menu->emptyNote()->text(), kvxMenuViewController_iphone::kEmptyNoteText);
  // Asked again when it shows again: the tree may have come since.
  const int64_t reads = menu->treeReads();
  menu->viewDidAppear(false);
  EXPECT_EQ(menu->treeReads(), reads + 1);
  png("menu_empty");
}

TEST_F(MenuTest, RowsGoTo12002AndComingBackReadsNoTree) {
  auto menu = push(std::string("1"), "");
  struct Case {
    // The first value splits into five fields, the last one empty, so its first field "11" is the
    // parameter. "a|b|c" has three, one short of the four needed, and gives "0", as the empty
    // value does.
    std::string value, param;
  } cases[] = {{"11|1|沪深A股|4353|", "11"}, {"a|b|c", "0"}, {"", "0"}};
  for (const auto& c : cases) {
    routed.clear();
    EXPECT_EQ(menu->kvxUITableListView_withMsgType(*menu->pMenuView(), 7, c.value), std::optional<bool>(true));
    ASSERT_EQ(routed.size(), 1u) << c.value;
    EXPECT_EQ(routed[0].first, c.param);
    EXPECT_EQ(routed[0].second, c.value);
  }
  EXPECT_EQ(menu->treeReads(), 1);
  menu->viewDidAppear(false);
  menu->viewDidAppear(false);
  EXPECT_EQ(menu->treeReads(), 1);
}

}  // namespace
