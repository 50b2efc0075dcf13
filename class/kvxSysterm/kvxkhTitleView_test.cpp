// The account-opening title bar and the base screen it tops.
#include "kvxkhTitleView.h"

#include <gtest/gtest.h>

#include "graphics/Context.h"
#include "graphics/Image.h"
#include "kvxkhBaseUIViewController.h"
#include "kvxSystermTestSupport_test.h"

namespace {

using namespace systest;

// Counts the taps that reach the delegate; the new count is at least 1, so it converts to true.
struct Screen : kvxkhBaseUIViewController {
  int left = 0, right = 0;
  bool onTitleBtnLeft() override { return ++left; }
  bool onTitleBtnRight() override { return ++right; }
};

// Clears the image cache before and after a test, so that pictures cached in one test do not carry
// over into the next.
struct TitleTest : RouterFixture {
  TitleTest() { cg::Image::resetCache(); }
  ~TitleTest() override { cg::Image::resetCache(); }
  // A picture of the bundle: a band pattern for the bar, plain colours for the buttons.
  void images() {
    auto write = [&](const std::string& name, const std::shared_ptr<cg::Image>& img) {
      auto path = bundle.root() / ("kvx.bundle/image/" + name);
      std::filesystem::create_directories(path.parent_path());
      // A failed ASSERT leaves the lambda only, so the remaining pictures are still written and
      // the test goes on.
      ASSERT_TRUE(img->writePNG(path.string()));
    };
    auto bar = std::make_shared<cg::BitmapContext>(cg::Size(8, 44), 1);
    bar->setFillColor(cg::Color::rgb255(0, 96, 170));
    bar->fillRect(cg::Rect(0, 0, 8, 44));
    bar->setFillColor(cg::Color::rgb255(0, 120, 200));
    // Covers the left half of the tile, so the repeated pattern shows two blues in upright bands,
    // 4 points wide.
    bar->fillRect(cg::Rect(0, 0, 4, 44));
    write("KVXnavbarbg.png", bar->makeImage());
    // At 88 points this picture is taller than the bar and takes the halving branch; the 30-point
    // one below fits and takes the centring branch.
    write("kvxtitlebackbg.png", cg::Image::withColor(cg::Color::rgb255(230, 90, 40), {120, 88}));
    write("kvxtitlebtnbg.png", cg::Image::withColor(cg::Color::rgb255(40, 160, 90), {50, 30}));
  }
  std::shared_ptr<kvxkhTitleView> bar(double w = 375) {
    // make_shared matters here: a view on the stack would skip its layout and have no buttons to
    // test.
    auto v = std::make_shared<kvxkhTitleView>();
    v->setFrame(cg::Rect(0, 0, w, 44));
    return v;
  }
};

TEST_F(TitleTest, WithoutImagesButtonsFillTheBarHeight) {
  auto v = bar();
  EXPECT_EQ(v->leftBtn()->frame(), cg::Rect(5, 0, 60, 44));
  EXPECT_EQ(v->leftBtn()->titleForState(ui::ControlStateNormal).value_or(""), "退出");
  EXPECT_EQ(v->leftBtn()->titleEdgeInsets, cg::EdgeInsets{});
  // The label starts at 60 + 5, and 140 is twice the button width plus 10.
  EXPECT_EQ(v->titleLabel()->frame(), cg::Rect(65, 0, 375 - 140, 44));
  // The right edge keeps a 5-point margin: 375 - 60 - 5 = 310.
  EXPECT_EQ(v->rightBtn()->frame(), cg::Rect(375 - 65, 0, 60, 44));
  EXPECT_TRUE(v->rightBtn()->isHidden());
  EXPECT_EQ(v->rightBtn()->titleForState(ui::ControlStateNormal).value_or(""), "帮助");
  EXPECT_EQ(v->titleLabel()->numberOfLines(), 0);
  EXPECT_DOUBLE_EQ(v->titleLabel()->font().pointSize(), 18);
  EXPECT_DOUBLE_EQ(v->leftBtn()->titleLabel()->font().pointSize(), 14);
  // A null frame changes nothing more.
  v->setFrame(cg::Rect());
  EXPECT_EQ(v->leftBtn()->frame(), cg::Rect(5, 0, 60, 44));
}

TEST_F(TitleTest, ATallImageGivesHalfItsSize) {
  images();
  auto v = bar();
  EXPECT_EQ(v->leftBtn()->frame(), cg::Rect(5, 0, 60, 44));  // 120×88 on a 44-point bar
  EXPECT_EQ(v->leftBtn()->titleEdgeInsets, (cg::EdgeInsets{0, 11, 0, 0}));
  EXPECT_EQ(v->rightBtn()->frame(), cg::Rect(375 - 55, 7, 50, 30));  // fits: its own size, centred
  ASSERT_TRUE(v->backgroundColor());
  EXPECT_TRUE(v->backgroundColor()->isPattern());
}

TEST_F(TitleTest, ButtonsAndTheirDelegate) {
  auto v = bar();
  auto d = std::make_shared<Screen>();
  // The bar holds d weakly, so the test's own pointer is what keeps the delegate alive up to the
  // reset below.
  v->setKvxdelegate(d);
  v->setRightBtn("?", std::nullopt, std::nullopt);
  EXPECT_FALSE(v->rightBtn()->isHidden());  // until the next layout
  EXPECT_EQ(v->rightBtn()->titleForState(ui::ControlStateNormal).value_or(""), "?");
  // A new frame runs layout again, which hides the right button whatever setRightBtn did before.
  v->setFrame(cg::Rect(0, 0, 320, 44));
  EXPECT_TRUE(v->rightBtn()->isHidden());
  // With all three values missing, configure hides the button and changes nothing else.
  v->setLeftBtn(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_TRUE(v->leftBtn()->isHidden());
  v->setLeftHide(false);
  v->setTitle("身份验证");
  EXPECT_EQ(v->titleLabel()->text(), "身份验证");
  // Hidden by hand, to show that a left tap brings the title back.
  v->titleLabel()->setHidden(true);
  v->onTitleBtnLeft();
  EXPECT_FALSE(v->titleLabel()->isHidden());
  v->onTitleBtnRight();
  EXPECT_EQ(d->left, 1);
  EXPECT_EQ(d->right, 1);
  d.reset();  // not retained
  // There is nothing to compare here: the expired delegate locks to null and the call has to
  // return without touching it.
  v->onTitleBtnLeft();
}

TEST_F(TitleTest, BaseScreenPortraitWithTheBarOnTop) {
  auto vc = std::make_shared<Screen>();
  home->pushViewController(vc, false);
  settle();
  ASSERT_TRUE(vc->titleView());
  EXPECT_EQ(vc->titleView()->frame(), cg::Rect(0, 0, vc->view()->bounds().size.width, 44));
  EXPECT_EQ(vc->titleView()->kvxdelegate().get(), vc.get());
  // The two portrait masks are 2 and 4, so together they make 6.
  EXPECT_EQ(vc->supportedInterfaceOrientations(), 6u);
  EXPECT_FALSE(vc->shouldAutorotate());
  EXPECT_FALSE(vc->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  // A lower bound, because the number of layout passes may vary.
  EXPECT_GE(vc->statusBarLayouts(), 3);  // on load, before layout and appearance
  // Covers the whole path: the button's target, the bar's handler, the weak delegate, then the
  // override in Screen.
  screen.driver.tap(vc->titleView()->leftBtn().get());
  EXPECT_EQ(vc->left, 1);
  auto pop = std::make_shared<ui::ViewController>();
  vc->PopViewController(pop, cg::Rect(100, 100, 10, 10));
  ASSERT_TRUE(vc->popoverVC());
  EXPECT_TRUE(vc->popoverVC()->isPopoverVisible());
  vc->PopViewControllerDismiss();
  settle();
  // PopViewControllerDismiss drops its pointer itself and does not wait for the delegate notice.
  EXPECT_FALSE(vc->popoverVC());
  // It is made by name too.
  EXPECT_TRUE(kvxCreateObjectAs<kvxkhBaseUIViewController>("kvxkhBaseUIViewController"));
}

TEST_F(TitleTest, PicturesOfTheBaseScreen) {
  auto shoot = [&](const std::string& name) {
    auto vc = std::make_shared<Screen>();
    vc->hidesBottomBarWhenPushed = true;
    home->pushViewController(vc, false);
    settle();
    // A dark page under the bar, so that the white title shows where the bar has no picture.
    vc->view()->setBackgroundColor(cg::Color::rgb255(90, 90, 90));
    // The line break checks a title of two lines, which the label allows because its line count is
    // 0.
    vc->titleView()->setTitle("身份证上传\n请拍摄正面");
    // Layout left the right button hidden; giving it a title shows it for the picture.
    vc->titleView()->setRightBtn("帮助", std::nullopt, std::nullopt);
    screen.driver.settle();
    png(name);
    return vc;
  };
  auto plain = shoot("account_opening_plain");
  auto bmp = screen.driver.renderScreen(1);
  // No bar picture: the bar shows what is under it; the white title sits over it.
  EXPECT_EQ(plain->titleView()->backgroundColor(), std::nullopt);
  home->popToRootViewControllerAnimated(false);
  // The first screen was laid out without pictures. These are written before the second screen is
  // made, so its first layout finds them.
  images();
  auto pictured = shoot("account_opening_images");
  auto with = screen.driver.renderScreen(1);
  // The bar takes its pattern (a blue band) and the exit button its orange background.
  cg::Point barPoint = pictured->titleView()->convertPointToView(cg::Point(200, 40), nullptr);
  // The screen was rendered at scale 1, so a point in window coordinates is also the pixel to
  // read.
  auto px = with->pixelAtPoint(barPoint.x, barPoint.y);
  // Both blues of the pattern pass, with blue 170 or 200 and red 0, so it does not matter which
  // band the point hits.
  EXPECT_GT(px.b, 150);
  EXPECT_LT(px.r, 40);
  // Point (8, 3) lies just inside the corner of the left button, which starts at x 5, and keeps
  // clear of its title.
  cg::Point exitPoint = pictured->titleView()->convertPointToView(cg::Point(8, 3), nullptr);
  auto ex = with->pixelAtPoint(exitPoint.x, exitPoint.y);
  // The button's picture has red 230 and the bar's pattern has red 0, so this tells the two apart.
  EXPECT_GT(ex.r, 200);
  (void)bmp;
}

}  // namespace
