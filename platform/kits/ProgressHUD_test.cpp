// The progress overlay and the toast on the test clock, and the recording movie player.
#include "ProgressHUD.h"

#include <gtest/gtest.h>

#include "MoviePlayer.h"
#include "ui/TestSupport_test.h"

// Time moves only through the driver's advance(), so the test can stop in the middle of a fade and
// look at it.
TEST(KitsProgressHUD, ShowsWithAFadeHidesAtOnceAndTakesTouchesWhileShown) {
  uitest::Screen s;
  auto root = std::make_shared<ui::View>(cg::Rect(0, 0, 375, 667));
  s.window->addSubview(root);
  auto hud = kits::ProgressHUD::initWithView(*root);
  EXPECT_EQ(hud->frame(), root->bounds());
  root->addSubview(hud);
  EXPECT_TRUE(hud->isHidden());
  hud->setLabelText("请等待...");
  hud->show(true);
  EXPECT_TRUE(hud->isShown());
  EXPECT_FALSE(hud->isHidden());
  // Half of the 0.3 second fade. The presented opacity is read because it shows the value on its
  // way; the wide limits of 0.1 and 0.9 leave room for any easing curve.
  s.driver.advance(kits::ProgressHUD::kFadeSeconds / 2);
  EXPECT_GT(hud->layer()->presentationDouble("opacity"), 0.1);
  EXPECT_LT(hud->layer()->presentationDouble("opacity"), 0.9);
  // Now 0.45 seconds in, past the end of the fade, so the alpha must have settled at 1.
  s.driver.advance(kits::ProgressHUD::kFadeSeconds);
  EXPECT_NEAR(hud->alpha(), 1, 1e-9);
  EXPECT_TRUE(hud->indicator()->isAnimating());
  EXPECT_EQ(hud->label()->text(), "请等待...");
  // The panel is centred with the label inside it.
  EXPECT_NEAR(hud->panel()->frame().midX(), 187.5, 0.5);
  // Half of the root's height of 667; the panel's midpoint must hold whatever its own size is.
  EXPECT_NEAR(hud->panel()->frame().midY(), 333.5, 0.5);
  // It covers its view: a tap lands on it.
  EXPECT_EQ(s.window->hitTest(cg::Point(20, 20), nullptr), hud.get());
  hud->hide(false);
  EXPECT_TRUE(hud->isHidden());
  EXPECT_FALSE(hud->isShown());
  // The same point that hit the overlay must now fall through it, which shows that a hidden
  // overlay no longer blocks its parent.
  EXPECT_NE(s.window->hitTest(cg::Point(20, 20), nullptr), hud.get());
  // A faded hide ends hidden; a show during the fade wins.
  hud->show(false);
  // No time passes between this hide and the next show, so the fade is still pending; the full
  // second afterwards lets its completion run and find the overlay wanted again.
  hud->hide(true);
  hud->show(false);
  s.driver.advance(1);
  EXPECT_FALSE(hud->isHidden());
}

// One root serves all three cases, so each toast has to be gone before the next is made, or the
// text search could find the earlier one.
TEST(KitsToast, AtItsPositionForItsTimeThenGone) {
  uitest::Screen s;
  auto root = std::make_shared<ui::View>(cg::Rect(0, 0, 375, 600));
  s.window->addSubview(root);
  struct Case {
    kits::ToastPosition where;
    double seconds;
  };
  for (const Case c : {Case{kits::ToastPosition::Top, 1}, Case{kits::ToastPosition::Center, 2},
                       Case{kits::ToastPosition::Bottom, 3}}) {
    auto toast = kits::makeToast(*root, "已保存", c.seconds, c.where);
    EXPECT_EQ(toast->className(), "ToastView");
    EXPECT_EQ(toast->superview(), root);
    const cg::Rect f = toast->frame();
    EXPECT_NEAR(f.midX(), 187.5, 0.5);
    // The distance from the expected place, 0 when right: top edge at 10, middle at 300 of 600, or
    // bottom edge at 590, which is 600 less the margin of 10.
    const double want = c.where == kits::ToastPosition::Top ? f.minY() - 10
                        : c.where == kits::ToastPosition::Center ? f.midY() - 300
                                                                 : f.maxY() - 590;
    EXPECT_NEAR(want, 0, 0.5);
    EXPECT_TRUE(s.driver.findByText("已保存", root.get()));
    // Just short of its time the toast must still be attached.
    s.driver.advance(c.seconds - 0.05);
    EXPECT_EQ(toast->superview(), root);
    // Reaches 0.45 seconds past its time, enough for the 0.2 second fade and the removal at its
    // end.
    s.driver.advance(0.5);
    EXPECT_FALSE(toast->superview());
  }
}

TEST(KitsMoviePlayer, RecordsWhatItIsAskedAndClosesWithItsButton) {
  uitest::Screen s;
  auto screen = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*s.window, screen);
  s.driver.settle();
  auto player = kits::MoviePlayerViewController::initWithContentURL("file:///tmp/clip.mp4");
  player->moviePlayer().prepareToPlay();
  player->moviePlayer().setMovieSourceType(kits::MovieSourceType::File);
  kits::presentMoviePlayerViewControllerAnimated(*screen, player);
  s.driver.advance(1);
  // The list holds weak pointers, so the entry is locked below to compare it with the player.
  ASSERT_EQ(kits::MoviePlayerViewController::presented().size(), 1u);
  EXPECT_EQ(kits::MoviePlayerViewController::presented()[0].lock(), player);
  EXPECT_EQ(screen->presentedViewController(), player);
  EXPECT_EQ(player->moviePlayer().contentURL(), "file:///tmp/clip.mp4");
  EXPECT_EQ(player->moviePlayer().movieSourceType(), kits::MovieSourceType::File);
  // Preparing and then presenting must add up to a single play, not one for each step.
  EXPECT_EQ(player->moviePlayer().playCount(), 1);
  EXPECT_TRUE(s.driver.findByText("clip.mp4\n（视频播放器不可用）"));
  // The button has to do two things, checked after the dismissal had time to finish: close the
  // screen and stop the player.
  s.driver.tap(player->doneButton());
  s.driver.advance(1);
  EXPECT_FALSE(screen->presentedViewController());
  EXPECT_TRUE(player->moviePlayer().isStopped());
}
