#include "kvxUIFuctionListViewController.h"

#include <filesystem>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxInitView.h"
#include "device/Device.h"

namespace {

using namespace apptest;

struct FunctionListTest : AppFixture {
  std::shared_ptr<kvxUINavigationController> nav;
  std::shared_ptr<kvxUIFuctionListViewController> list;
  void SetUp() override {
    AppFixture::SetUp();
    for (const char* f : {"plist/kvxUIStockTradeListSetting.plist", "plist/kvxUIRZRQTradeListSetting.plist",
                          "image/kvxtab_trade.png"})
    {
      std::filesystem::create_directories((bundle.root() / "kvx.bundle" / f).parent_path());
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle" / f, bundle.root() / "kvx.bundle" / f);
    }
    kvxResetResourceCachesForTests();
    list = std::make_shared<kvxUIFuctionListViewController>();
    list->setProfileName("kvxUIStockTradeListSetting");
    list->setProfileName("");  // an empty name keeps the profile
    list->SetTitle("交易");
    nav = kvxUINavigationController::make(list);
    nav->setNavigationBarHidden(true);
    ui::setRootViewController(*screen.window, nav);
    kvxSetCurrentNavController(nav);
    screen.driver.settle();
  }
  bool send(int64_t type, const std::optional<std::string>& value) {
    return list->kvxUITableListView_withMsgType(*list->pMenuView, type, value).value_or(false);
  }
};

TEST_F(FunctionListTest, TheProfilesListIsShown) {
  ASSERT_TRUE(list->pMenuView);
  EXPECT_EQ(list->pMenuView->aylist.size(), 8u);
  EXPECT_TRUE(list->pMenuView->bExpandALL);
  EXPECT_TRUE(screen.driver.findByText("买入"));
  EXPECT_TRUE(screen.driver.findByText("股转交易"));
  png("function_list_trade");
}

TEST_F(FunctionListTest, SubListsByValue) {
  struct Case {
    std::optional<std::string> value;
    std::string title, profile;
  } cases[] = {
      {"icon|查询|1234|kvxUITradeListSetting", "查询", "kvxUITradeListSetting"},
      {"icon|银证", "银证", ""},  // exactly two fields: titled, no profile
      {"icon", kvxUIFuctionListViewController::kDefaultSubTitle, ""},
      {std::nullopt, kvxUIFuctionListViewController::kDefaultSubTitle, ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(send(1234, c.value));
    screen.driver.advance(1);
    auto sub = std::dynamic_pointer_cast<kvxUIFuctionListViewController>(nav->topViewController());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->nsTitle(), c.title);
    EXPECT_EQ(sub->nsProfileName, c.profile);
    // A pushed list goes back; the tab's root list has no back arrow.
    auto backShown = [](const kvxUIFuctionListViewController& l) {
      auto& t = l.kvxTitleView();
      return t && t->firstBtn() && !t->firstBtn()->isHidden();
    };
    EXPECT_TRUE(backShown(*sub));
    EXPECT_FALSE(backShown(*list));
    nav->popToRootViewControllerAnimated(false);
    screen.driver.advance(1);
  }
}

TEST_F(FunctionListTest, ReactivationAsksFirstAndOtherTypesGoToTheRouter) {
  EXPECT_TRUE(send(3001, "x"));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{3001}));
  routed.clear();
  for (int64_t type : {5811, 10314}) {
    EXPECT_TRUE(send(type, "x"));
    auto boxes = KVXUIMessageBox::shownBoxes();
    ASSERT_FALSE(boxes.empty());
    auto box = boxes.back();
    EXPECT_EQ(box->tag(), kvxReactivateBoxTag);
    EXPECT_EQ(box->m_nsContent(), "您确定要重新激活吗?");
    EXPECT_EQ(box->m_nsTitle(), "重新激活确认");
    EXPECT_TRUE(routed.empty());
    list->KVXUIMessageBox_clickedButtonAtIndex(*box, 1);
    EXPECT_TRUE(routed.empty());
    list->KVXUIMessageBox_clickedButtonAtIndex(*box, 0);
    EXPECT_EQ(numbers(), (std::vector<int64_t>{5811}));
    routed.clear();
    box->hide();
  }
}

TEST(LaunchPicture, ByScreen) {
  struct Case {
    dev::InterfaceIdiom idiom;
    double w, h, scale;
    dev::DeviceOrientation o;
    const char* picture;
    const char* code;
  } cases[] = {
      {dev::InterfaceIdiom::Phone, 414, 736, 3, dev::DeviceOrientation::Portrait, "Default6p@2x.png", "204"},
      {dev::InterfaceIdiom::Phone, 375, 667, 2, dev::DeviceOrientation::Portrait, "Default6@2x.png", "203"},
      {dev::InterfaceIdiom::Phone, 320, 568, 2, dev::DeviceOrientation::Portrait, "Default-568h@2x.png", "202"},
      {dev::InterfaceIdiom::Phone, 320, 480, 2, dev::DeviceOrientation::Portrait, "Default.png", "201"},
      {dev::InterfaceIdiom::Pad, 768, 1024, 2, dev::DeviceOrientation::PortraitUpsideDown, "Default.png", ""},
      {dev::InterfaceIdiom::Pad, 1024, 768, 2, dev::DeviceOrientation::LandscapeLeft, "Default-Landscape.png", ""},
  };
  for (const auto& c : cases) {
    dev::modifyFacts([&](dev::DeviceFacts& f) {
      f.idiom = c.idiom;
      f.screenSize = {c.w, c.h};
      f.screenScale = c.scale;
      f.orientation = c.o;
    });
    auto p = kvxInitView::launchPicture();
    EXPECT_EQ(p.picture, c.picture) << c.w << "x" << c.h;
    EXPECT_EQ(p.code, c.code) << c.w << "x" << c.h;
  }
  dev::resetForTests();
}

struct CountDown : kvxInitViewDelegate {
  int ended = 0, skipped = 0;
  void OnADTimeOut(bool countDownEnded) override { countDownEnded ? ++ended : ++skipped; }
};

struct LaunchViewTest : AppFixture {
  std::shared_ptr<CountDown> d = std::make_shared<CountDown>();
};

TEST_F(LaunchViewTest, TheSkipCountDownIsReportedOnce) {
  std::filesystem::create_directories(bundle.root() / "kvx.bundle/image");
  std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/image/Default.png",
                             bundle.root() / "kvx.bundle/image/Default.png");
  kvxResetResourceCachesForTests();
  auto holder = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*screen.window, holder);
  auto view = std::make_shared<kvxInitView>(screen.window->bounds());
  view->setKvxdelegate(d);
  holder->view()->addSubview(view);
  EXPECT_EQ(view->picture().code, "203");  // the default phone screen
  EXPECT_TRUE(view->pictureView()->image());
  view->setJumpBtnText();
  view->setJumpBtnText();  // one count-down
  screen.driver.settle();
  png("launch_view");
  screen.driver.advance(10);
  EXPECT_EQ(d->ended, 1);
  EXPECT_EQ(d->skipped, 0);
}

// The phone's own launch picture is shipped at its pixels: it fills the screen unscaled, and
// the risk line at its foot stays clear of the tip drawn over it.
TEST_F(LaunchViewTest, TheShippedPhonePictureFillsTheScreen) {
  std::filesystem::create_directories(bundle.root() / "kvx.bundle/image");
  std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/image/Default6@2x.png",
                             bundle.root() / "kvx.bundle/image/Default6@2x.png");
  kvxResetResourceCachesForTests();
  auto holder = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*screen.window, holder);
  auto view = std::make_shared<kvxInitView>(screen.window->bounds());
  holder->view()->addSubview(view);
  view->setTipText("正在连接服务器...");
  screen.driver.settle();
  ASSERT_EQ(view->picture().picture, "Default6@2x.png");
  auto image = view->pictureView()->image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), cg::Size(375, 667));
  EXPECT_DOUBLE_EQ(image->scale(), 2);
  // Light rows of the picture's own text near the foot, and none where the tip stands.
  auto light = [&](int y0, int y1) {
    int rows = 0;
    for (int y = y0 * 2; y < y1 * 2; ++y)
      for (int x = 0; x < image->pixelWidth(); ++x)
        if (image->pixelAt(x, y).r > 100) { ++rows; break; }
    return rows;
  };
  EXPECT_GT(light(667 - 36, 667), 10);
  EXPECT_EQ(light(667 - 60, 667 - 36), 0);
  png("launch_picture");
}

// The picture read ahead on a background queue is the one the view shows; a view after it,
// with nothing read ahead, reads its own.
TEST_F(LaunchViewTest, APictureReadAheadIsShownOnce) {
  std::filesystem::create_directories(bundle.root() / "kvx.bundle/image");
  std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/image/Default6@2x.png",
                             bundle.root() / "kvx.bundle/image/Default6@2x.png");
  kvxResetResourceCachesForTests();
  kvxInitView::prepareLaunchPicture();
  auto first = std::make_shared<kvxInitView>(screen.window->bounds());
  // Pictures decoded from a file are kept by the file: forgotten here, the second view's own
  // read decodes a picture of its own, which tells it from the one read ahead.
  cg::Image::resetCache();
  auto second = std::make_shared<kvxInitView>(screen.window->bounds());
  for (const auto& view : {first, second}) {
    auto image = view->pictureView()->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), cg::Size(375, 667));
    EXPECT_DOUBLE_EQ(image->scale(), 2);
    EXPECT_EQ(image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() - 20),
              second->pictureView()->image()->pixelAt(image->pixelWidth() / 2, image->pixelHeight() - 20));
  }
  EXPECT_NE(first->pictureView()->image(), second->pictureView()->image());
}

TEST_F(LaunchViewTest, TheAdvertisementAddressIsFilledNeverFormatted) {
  KVXCSystermConfig::getShareClass()->setKvxiniturl("http://%@:%d/ad/%@?x=%s%n");
  std::string a = kvxInitView::advertisementAddress("203");
  EXPECT_EQ(a, "http://127.0.0.1:" + std::to_string(sim.port()) + "/ad/203?x=%s%n");
  KVXCSystermConfig::getShareClass()->setKvxiniturl("");
  EXPECT_EQ(kvxInitView::advertisementAddress("203"), "");
}

}  // namespace
