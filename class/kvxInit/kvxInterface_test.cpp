#include "kvxInterface.h"

#include "kvxStockInfo.h"
#include "kvxSystermTestSupport_test.h"

namespace {

struct InterfaceTest : systest::RouterFixture {
  std::vector<int64_t> routed;
  std::shared_ptr<ui::NavigationController> host = std::make_shared<ui::NavigationController>();
  void SetUp() override {
    systest::RouterFixture::SetUp();
    host->setViewControllers({std::make_shared<KVXUIBaseViewController>()}, false);
    // The router's first hook sees every number.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      routed.push_back(a.at(0).integerValue());
      return ns::Value(int64_t(1));
    });
  }
  // The host's launch array, as a host hands it over at its start.
  void launch() {
    auto app = KVXAppObj::getShareInstance();
    app->setInitFlag(false);
    ns::Dictionary d;
    d.set("APP", ns::Value(ns::Array{ns::Value(std::static_pointer_cast<ns::Object>(screen.window)),
                                     ns::Value(std::static_pointer_cast<ns::Object>(host)),
                                     ns::Value(std::static_pointer_cast<ns::Object>(app)), ns::Value("9000")}));
    app->callService(d, app);
    routed.clear();
  }
};

TEST_F(InterfaceTest, ASecondPopoverReplacesTheFirstWithoutAnimation) {
  launch();
  auto i = kvxInterface::getShareInterface();
  EXPECT_EQ(i, kvxInterface::getShareInterface());
  i->PopViewController(nullptr, cg::Rect(10, 10, 20, 20));
  EXPECT_FALSE(i->PopoverVC());
  auto first = std::make_shared<ui::ViewController>();
  i->PopViewController(first, cg::Rect(10, 10, 20, 20));
  auto p1 = i->PopoverVC();
  ASSERT_TRUE(p1);
  EXPECT_TRUE(p1->isPopoverVisible());
  i->PopViewController(std::make_shared<ui::ViewController>(), cg::Rect(30, 30, 20, 20));
  EXPECT_FALSE(p1->isPopoverVisible());  // gone at once
  auto p2 = i->PopoverVC();
  ASSERT_TRUE(p2);
  EXPECT_NE(p1, p2);
  i->popoverControllerDidDismissPopover(*p1);  // not the current one: kept
  EXPECT_EQ(i->PopoverVC(), p2);
  i->popoverControllerDidDismissPopover(*p2);
  EXPECT_FALSE(i->PopoverVC());
  kvxInterface::freeShareInterface();
  EXPECT_NE(kvxInterface::getShareInterface(), i);
}

TEST_F(InterfaceTest, AChosenSecurityRestartsTheInterfaceOnTheSearchPage) {
  auto i = kvxInterface::getShareInterface();
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode("600000");
  i->OnSelectHQStock(*stock);  // no launch array yet: nothing
  EXPECT_TRUE(routed.empty());
  launch();
  i->OnSelectHQStock(*stock);
  EXPECT_EQ(routed, (std::vector<int64_t>{3302}));
  EXPECT_EQ(kvxInterface::GetChangeParams(ns::Value("x")), ns::Value("x"));
  EXPECT_TRUE(i->callbackDataDeal(ns::Value(), ns::Value()));
}

}  // namespace
