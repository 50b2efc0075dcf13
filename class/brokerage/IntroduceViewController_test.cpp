// The first-run introduction: its one picture and dot, no scrolling, and the tap that makes
// the account-opening screens the window's root (nothing while they are not registered).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "IntroduceViewController.h"
#include "PLWATestSupport_test.h"
#include "kvxSelector.h"
#include "kvx_testing.h"
#include "ui/Window.h"

namespace {

// Binary mode keeps the picture's bytes unchanged. A file that cannot be opened gives an empty
// string, so the failure shows only later, where a test asserts that the image exists.
std::string plwaIntroSource(const std::string& relative) {
  std::ifstream in(kvx::testing::sourceDir() / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The class names of both fakes match those action() asks for, so the tests can recognise the
// screens it made.
class PLWAFakeAccountPage : public ui::ViewController {
 public:
  std::string className() const override { return "QuvelWebViewController"; }
};
class PLWAFakeAccountNav : public ui::NavigationController {
 public:
  std::string className() const override { return "QuvelWebViewNavigationViewController"; }
};

// Members are destroyed in reverse order, so the controller and the screen go before the bundle
// and the registry scope they were used with.
struct IntroTest : ::testing::Test {
  kvxRegistryScope registry;
  plwatest::Bundle bundle;
  std::unique_ptr<plwatest::Screen> screen;
  ui::ViewControllerPtr home = std::make_shared<ui::ViewController>();
  std::shared_ptr<IntroduceViewController> intro;

  void SetUp() override {
    // The picture must be in the bundle, and the bundle refreshed, before the controller loads its
    // view, since loadView looks the image up by name once.
    bundle.write("image/jieshao1-568@2x.png", plwaIntroSource("resources/image/jieshao1-568@2x.png"));
    plwatest::Bundle::refresh();
    screen = std::make_unique<plwatest::Screen>();
    intro = IntroduceViewController::initWithRootViewController(home);
    ui::setRootViewController(*screen->window, intro);
    screen->driver.settle();
  }
  // Not part of SetUp, because the tap test first needs the two names unregistered.
  void registerAccountScreens() {
    kvxRegisterClass("QuvelWebViewController", "UIViewController", [] { return std::make_shared<PLWAFakeAccountPage>(); });
    kvxRegisterClass("QuvelWebViewNavigationViewController", "UINavigationController",
                     [] { return std::make_shared<PLWAFakeAccountNav>(); });
  }
};

TEST_F(IntroTest, OnePictureOneDotNoScrolling) {
  EXPECT_EQ(intro->rootViewController(), home);
  ASSERT_TRUE(intro->pictureView()->image());
  EXPECT_EQ(intro->pictureView()->frame(), screen->window->bounds());
  EXPECT_TRUE(intro->pictureView()->isUserInteractionEnabled());
  EXPECT_FALSE(intro->scrollView()->isScrollEnabled());
  EXPECT_TRUE(intro->scrollView()->pagingEnabled);
  EXPECT_EQ(intro->pageControl()->numberOfPages(), 1);
  EXPECT_EQ(intro->pageControl()->pageIndicatorTintColor, cg::Color::rgb255(11, 130, 206));
  EXPECT_EQ(intro->pageControl()->frame().origin.y, screen->window->bounds().size.height - 20);
  // A swipe leaves the picture where it is.
  auto t = screen->driver.touchDown(cg::Point(300, 300));
  // The finger goes from x 300 to 200 to 60. The content is 10 points wider than the view, so an
  // enabled scroll view would have room to move.
  screen->driver.touchMove(t, cg::Point(200, 300));
  screen->driver.touchMove(t, cg::Point(60, 300));
  screen->driver.touchUp(t);
  screen->driver.settle();
  EXPECT_EQ(intro->scrollView()->contentOffset().x, 0);
  screen->png("plwa_introduction");
}

TEST_F(IntroTest, TheSamePictureOnEverySize) {
  // Taken before the loop changes the screen size, as the reference each later picture is compared
  // with.
  const cg::Size original = intro->pictureView()->image()->size();
  for (const auto& size : plwatest::kScreenSizes) {
    SCOPED_TRACE(size.name);
    // The size is set before the screen and the controller are made, because loadView computes its
    // frames only once; a new controller is needed for each size.
    plwatest::useScreenSize(size);
    plwatest::Screen other;
    auto shown = IntroduceViewController::initWithRootViewController(home);
    ui::setRootViewController(*other.window, shown);
    other.driver.settle();
    ASSERT_TRUE(shown->pictureView()->image());
    EXPECT_EQ(shown->pictureView()->image()->size(), original);
    EXPECT_EQ(shown->pictureView()->frame().size, cg::Size(size.width, size.height));
    EXPECT_EQ(shown->pageControl()->frame().origin.y, size.height - 20);
  }
}

TEST_F(IntroTest, TheTapOpensTheAccountScreensAsTheRoot) {
  // Not registered: the introduction stays.
  screen->driver.tap(intro->pictureView().get());
  screen->driver.settle();
  EXPECT_EQ(ui::rootViewController(screen->window.get()), intro);

  registerAccountScreens();
  // The same controller is tapped again, which shows that the names are looked up at each tap and
  // that the earlier one left nothing behind.
  screen->driver.tap(intro->pictureView().get());
  screen->driver.settle();
  // The cast succeeds only for the registered fake, so it proves the new root came from the
  // registry.
  auto nav = std::dynamic_pointer_cast<PLWAFakeAccountNav>(ui::rootViewController(screen->window.get()));
  ASSERT_TRUE(nav);
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->viewControllers()[0]->className(), "QuvelWebViewController");
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

}  // namespace
