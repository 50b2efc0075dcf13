// The trade folder's function-list rows through the router, on the real function list screen.
#include <filesystem>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxTradeRoutes.h"
#include "kvxUIFuctionListViewController.h"

namespace {

using namespace apptest;

struct TradeFunctionListTest : AppFixture {
  std::shared_ptr<kvxUINavigationController> nav;
  std::shared_ptr<kvxUIFuctionListViewController> list;
  void SetUp() override {
    AppFixture::SetUp();
    kvxRegisterTradeScreenRoutes();
    for (const char* f : {"plist/kvxUIStockTradeListSetting.plist", "plist/kvxUIRZRQTradeListSetting.plist"}) {
      std::filesystem::create_directories((bundle.root() / "kvx.bundle" / f).parent_path());
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle" / f,
                                 bundle.root() / "kvx.bundle" / f);
    }
    kvxResetResourceCachesForTests();
    list = std::make_shared<kvxUIFuctionListViewController>();
    list->setProfileName("kvxUIStockTradeListSetting");
    list->SetTitle("交易");
    nav = kvxUINavigationController::make(list);
    nav->setNavigationBarHidden(true);
    ui::setRootViewController(*screen.window, nav);
    kvxSetCurrentNavController(nav);
    screen.driver.settle();
  }
};

// The router pushes the credit menu first and names its profile and title after: the shown
// screen takes both (it once stayed an empty, untitled screen).
TEST_F(TradeFunctionListTest, TheCreditMenuNamedAfterItWasPushedShowsItsEntries) {
  kvxRegisterFuctionListViewController();
  EXPECT_TRUE(KVXUIBaseVCMsg::OnTradeRZRQMsg(3921, ns::Value(), ns::Value()));
  screen.driver.advance(1);
  auto credit = std::dynamic_pointer_cast<kvxUIFuctionListViewController>(nav->topViewController());
  ASSERT_TRUE(credit);
  ASSERT_NE(credit, list);
  EXPECT_EQ(credit->nsProfileName, "kvxUIRZRQTradeListSetting");
  ASSERT_TRUE(credit->pMenuView);
  EXPECT_EQ(credit->pMenuView->aylist.size(), 10u);
  ASSERT_TRUE(credit->kvxTitleView());
  EXPECT_EQ(credit->kvxTitleView()->nsTitle(), "融资融券");
  for (const char* entry : {"融资买入", "融券卖出", "修改密码"}) EXPECT_TRUE(screen.driver.findByText(entry)) << entry;
  png("function_list_credit");
}

}  // namespace
