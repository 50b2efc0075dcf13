/*
 * Runs the first-launch guide and the one-time help overlay on a simulated screen whose clock the
 * tests move by hand. GuideTest shows the shared guide, feeds it the scroll callbacks a finger
 * would cause, and checks the pages, rendered pixels, completion flag and user defaults.
 * HelperTest requests help pictures and compares what is on screen with the record saved in the
 * documents folder. Slides and animations take time, so a test advances the clock before it checks
 * their outcome.
 */
#include "WZGuideViewController.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "foundation/UserDefaults.h"
#include "kvxControlsTestSupport.h"
#include "kvxResourcePath.h"
#include "testing/kvx_test_images.h"
#include "kvx_test_png.h"

namespace {

// Turns the generated bytes into the std::string handed to Bundle::write below. Delays are in
// hundredths of a second, so 30 means 0.3 s.
std::string makeGif(int w, int h, const std::vector<std::vector<uint8_t>>& frames, const std::vector<int>& delaysCs) {
  auto g = kvx::testing::makeGif(w, h, frames, delaysCs);
  return std::string(g.begin(), g.end());
}

// Members initialise in declaration order, so the screen exists before the shared guide is fetched
// and is torn down after the fixture lets go of it. Swapping the two lines would reverse both.
struct GuideTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<WZGuideViewController> guide = WZGuideViewController::sharedGuide();
  bool finished = false;
  // The block sets finished on this fixture, which lets a test tell a guide that completed from
  // one that is still up.
  void showGuide() {
    WZGuideViewController::showWithcompletion_([this] { finished = true; });
    screen.driver.advance(0.2);
  }
  // Calls the delegate methods directly, in the order of a real swipe: drag begins, offset moves,
  // drag ends still decelerating, deceleration ends. Pages are one screen width apart, so page 5
  // lies at offset 1875.
  void scrollTo(int64_t page) {
    auto& scroll = *guide->pageScroll();
    guide->scrollViewWillBeginDragging(scroll);
    scroll.setContentOffset(cg::Point(375.0 * static_cast<double>(page), 0));
    guide->scrollViewDidEndDragging(scroll, true);
    guide->scrollViewDidEndDecelerating(scroll);
  }
};

}  // namespace

TEST_F(GuideTest, PagesForTheScreenAndStartButton) {
  showGuide();
  ASSERT_TRUE(guide->view()->window());
  EXPECT_EQ(guide->view()->frame(), cg::Rect(0, 0, 375, 667));
  ASSERT_EQ(guide->imageNameArray().size(), 6u);
  EXPECT_EQ(guide->imageNameArray()[0], "kvxStart6_step1");
  EXPECT_EQ(guide->pageScroll()->contentSize(), cg::Size(375 * 6, 667));
  // Pages are found by tag, base plus index, so the last of the six is 4660 + 5 = 4665. The cast
  // gives null if the tagged view is not an image view.
  auto* page = dynamic_cast<ui::ImageView*>(guide->view()->viewWithTag(WZGuideViewController::kPageTagBase + 5));
  ASSERT_TRUE(page && page->image());  // the shipped pictures
  auto button = guide->enterButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->tag(), WZGuideViewController::kEnterButtonTag);
  EXPECT_EQ(button->frame().size, cg::Size(150, 44));
  // With a 667-point screen this is 667 - 44 - 120 = 503.
  EXPECT_EQ(button->frame().origin.y, 667 - 44 - std::floor(667 * 120.0 / 667));
  EXPECT_TRUE(guide->pagecontroll());
  // The index starts at -1, so 0 shows that the first page already counts as reached without a
  // scroll.
  EXPECT_EQ(guide->nPreIndex(), 0);
}

// The shipped pictures fill the phone screen at twice its pixels; the last page's agreement line
// stands right of the check box and the start button carries its words; all six dots show,
// the outer ones overhanging the 80-point dots control.
TEST_F(GuideTest, ShippedPicturesTextsAndDots) {
  showGuide();
  for (int64_t i = 0; i < 6; ++i) {
    auto* page = dynamic_cast<ui::ImageView*>(guide->view()->viewWithTag(WZGuideViewController::kPageTagBase + i));
    ASSERT_TRUE(page && page->image()) << i;
    EXPECT_EQ(page->image()->size(), cg::Size(375, 667)) << i;
    EXPECT_DOUBLE_EQ(page->image()->scale(), 2) << i;
  }
  // Blue is left out of the test, so that blue lettering counts as ink as well as grey.
  auto ink = [](const cg::Pixel& p) { return p.r < 160 && p.g < 160; };  // grey, navy or blue text
  auto bmp = screen.driver.renderScreen(2);
  // Takes points and converts them to pixels of the double-scale rendering. It captures bmp by
  // reference, so after bmp is rendered again below, the same lambda reads the new picture.
  auto at = [&](double x, double y) { return bmp->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  // Six dots at a 16-point pitch with 9-point gaps span 87 points, so the first centre is 187.5 -
  // 43.5 + 3.5 = 147.5 and the row lies at y = 642.
  const double firstDot = 375.0 / 2 - (6 * 16.0 - 9) / 2 + 3.5, dotsY = 667 - 30 + 5;
  EXPECT_LT(firstDot, guide->pagecontroll()->frame().minX() + 1);
  for (int i = 0; i < 6; ++i) {
    // Compares a spot 2 points left of each dot's centre with the background 8 points above it, so
    // the check needs contrast and no particular dot colour.
    cg::Pixel dot = at(firstDot + i * 16 - 2, dotsY), above = at(firstDot + i * 16 - 2, dotsY - 8);
    EXPECT_GT(std::abs(int(dot.r) - int(above.r)) + std::abs(int(dot.g) - int(above.g)), 60) << "dot " << i;
  }

  scrollTo(5);
  screen.driver.settle();
  auto* last = guide->view()->viewWithTag(WZGuideViewController::kPageTagBase + 5);
  ui::Button* check = nullptr;
  // The check box has no accessor, so it is picked out as the button on the last page that is not
  // the start button.
  for (const auto& v : last->subviews())
    if (auto* b = dynamic_cast<ui::Button*>(v.get()); b && b != guide->enterButton().get()) check = b;
  ASSERT_TRUE(check);
  EXPECT_EQ(check->frame(), cg::Rect(80, 355, 15, 15));
  ASSERT_TRUE(check->imageForState(ui::ControlStateNormal) && check->imageForState(ui::ControlStateSelected));
  EXPECT_EQ(check->imageForState(ui::ControlStateSelected)->size(), cg::Size(15, 15));
  bmp = screen.driver.renderScreen(2);
  int textColumns = 0, textLeft = 10000, textRight = 0;
  // Steps by half points and counts a column as soon as one sample in it is ink. More than 200
  // columns therefore means over 100 points of text. Columns left of 96 are ignored because the
  // box itself covers 80 to 95.
  for (double x = 80; x < 375; x += 0.5) {
    bool any = false;
    for (double y = 356; y < 370 && !any; y += 0.5) any = ink(at(x, y));
    if (any && x >= 96) { ++textColumns; textLeft = std::min(textLeft, int(x)); textRight = std::max(textRight, int(x)); }
  }
  EXPECT_GT(textColumns, 200);  // a line of about fifteen characters
  EXPECT_GE(textLeft, 98);      // clear of the check box
  EXPECT_LE(textRight, 300);
  cg::Pixel box = at(82.5, 357.5);
  EXPECT_TRUE(box.r > 180 && box.g < 120) << "the ticked box is red";
  auto button = guide->enterButton()->frame();
  // Twelve points in from the left edge lies on the button's face, clear of the words, which are
  // looked for from 20 points in.
  cg::Pixel face = at(button.minX() + 12, button.midY());
  EXPECT_TRUE(face.r > 180 && face.g < 120);
  int white = 0;
  for (double x = button.minX() + 20; x < button.maxX() - 20; x += 1) {
    cg::Pixel p = at(x, button.midY());
    if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
  }
  EXPECT_GT(white, 10) << "the button's words";
  if (auto pngFile = kvx::testing::pngPath("guide_last_page")) screen.driver.writeScreenPNG(*pngFile);
}

TEST_F(GuideTest, StartButtonFinishesAndRecordsVersion) {
  showGuide();
  scrollTo(5);
  EXPECT_TRUE(guide->pagecontroll()->isHidden());
  screen.driver.tap(guide->enterButton().get());
  screen.driver.advance(0.6);
  EXPECT_TRUE(finished);
  auto defaults = ns::UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults->stringForKey("lanuchedVersion"), "1.0.0");
  // Checking the stored type as well shows that a boolean was really written, not just that the
  // key reads as false.
  EXPECT_TRUE(defaults->objectForKey("firstLaunch").isBool());
  EXPECT_FALSE(defaults->boolForKey("firstLaunch"));
  EXPECT_FALSE(guide->view()->window());
}

TEST_F(GuideTest, DraggingPastTheLastPageFinishesToo) {
  showGuide();
  for (int p = 1; p <= 5; ++p) scrollTo(p);
  EXPECT_FALSE(finished);
  auto& scroll = *guide->pageScroll();
  // Offset 1915 is 40 points beyond the last page's 1875. No end of deceleration is reported here,
  // so the end of the drag alone has to finish the guide.
  scroll.setContentOffset(cg::Point(375.0 * 5 + 40, 0));
  guide->scrollViewDidEndDragging(scroll, true);
  screen.driver.advance(0.6);
  EXPECT_TRUE(finished);
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("lanuchedVersion"), "1.0.0");
}

// The last page's box is the consent to the service agreement: untapped by the user, no
// way past the guide (start button nor a drag past the end) until it is ticked again.
TEST_F(GuideTest, WithoutTheConsentBoxTickedTheGuideStays) {
  showGuide();
  for (int p = 1; p <= 5; ++p) scrollTo(p);
  screen.driver.settle();
  auto* last = guide->view()->viewWithTag(WZGuideViewController::kPageTagBase + 5);
  ASSERT_TRUE(last);
  ui::Button* check = nullptr;
  for (const auto& v : last->subviews())
    if (auto* b = dynamic_cast<ui::Button*>(v.get()); b && b != guide->enterButton().get()) check = b;
  ASSERT_TRUE(check);
  // The box starts ticked, so this first tap withdraws the consent.
  screen.driver.tap(check);
  EXPECT_FALSE(check->isSelected());
  EXPECT_FALSE(guide->consented());
  screen.driver.tap(guide->enterButton().get());
  screen.driver.advance(0.6);
  EXPECT_TRUE(screen.driver.findByText(WZGuideViewController::kConsentMissingText)) << "told why";
  if (const char* dir = std::getenv("KVX_PNG_DIR")) screen.driver.writeScreenPNG(std::string(dir) + "/guide_no_consent.png");
  // The second way out is tried while the message is still up; it must be refused just like the
  // button.
  auto& scroll = *guide->pageScroll();
  scroll.setContentOffset(cg::Point(375.0 * 5 + 40, 0));
  guide->scrollViewDidEndDragging(scroll, true);
  screen.driver.advance(0.6);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(guide->view()->window()) << "the guide stays";
  // No version may be recorded on a refusal.
  EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->objectForKey("lanuchedVersion").isText());
  ui::View* ok = screen.driver.findByText("确定");
  ASSERT_TRUE(ok);
  // The message has to be closed before the box and the start button underneath are tapped again.
  screen.driver.tap(ok);
  screen.driver.advance(0.6);
  EXPECT_FALSE(screen.driver.findByText(WZGuideViewController::kConsentMissingText));
  screen.driver.tap(check);
  EXPECT_TRUE(guide->consented());
  screen.driver.tap(guide->enterButton().get());
  screen.driver.advance(0.6);
  EXPECT_TRUE(finished);
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("lanuchedVersion"), "1.0.0");
}

TEST_F(GuideTest, GifPagePlaysOnceAtThreeTimesSpeed) {
  kvxtest::Bundle bundle;
  bundle.write("kvx.bundle/image/kvxMove.gif", makeGif(2, 2, {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}}, {30, 60, 90}));
  showGuide();
  auto names = guide->imageNameArray();
  // The page is already built at this point, so the test relies on the name being read when the
  // page is reached. The capitals in the extension differ from the file written above, and the
  // picture must play all the same.
  names[1] = "kvxMove.GIF";
  guide->setImageNameArray(names);
  auto* page = dynamic_cast<ui::ImageView*>(guide->view()->viewWithTag(WZGuideViewController::kPageTagBase + 1));
  ASSERT_TRUE(page);
  scrollTo(1);
  // Delays of 0.3, 0.6 and 0.9 s shrink to 0.1, 0.2 and 0.3 s, and a frame appears once its own
  // delay has passed: at 0.1, 0.3 and 0.6 s. The checks fall just after, at 0.11, 0.31 and 0.61 s.
  screen.driver.advance(0.11);  // first frame at 0.3 s / 3
  ASSERT_TRUE(page->image());
  EXPECT_EQ(page->image()->pixelAt(0, 0), (cg::Pixel{255, 0, 0, 255}));
  screen.driver.advance(0.2);  // second at 0.9 s / 3
  EXPECT_EQ(page->image()->pixelAt(0, 0), (cg::Pixel{0, 255, 0, 255}));
  screen.driver.advance(0.3);  // third at 1.8 s / 3
  EXPECT_EQ(page->image()->pixelAt(0, 0), (cg::Pixel{0, 0, 255, 255}));
  // Back to page 0 and forward again: not played again.
  page->setImage(nullptr);
  // The picture was cleared first, so a second playing would show up as a new image on the page.
  scrollTo(0);
  scrollTo(1);
  screen.driver.advance(1);
  EXPECT_FALSE(page->image());
}

TEST_F(GuideTest, SettingRemovesPageDots) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxSystermSetting", ns::Dictionary{{"kvxHiddenGuiPageControl", "1"}});
  // Comes after the setting is written and before the guide is shown, so that the configuration is
  // in place when the dots are decided on.
  KVXCSystermConfig::initShareClass();
  showGuide();
  EXPECT_FALSE(guide->pagecontroll());
}

TEST_F(GuideTest, ShowRefusedWhileShown) {
  showGuide();
  // A second guide view would raise this count, so an unchanged count means the repeated show
  // added nothing.
  size_t subviews = screen.window->subviews().size();
  WZGuideViewController::show();
  EXPECT_EQ(screen.window->subviews().size(), subviews);
}

namespace {
struct HelperTest : ::testing::Test {
  uitest::Screen screen;
  std::optional<ns::Dictionary> record() { return kvxLoadDictionaryPlist("kvxUIHelperRcord.plist"); }
  // Asks for the window through the accessor that does not create it, so the check leaves the
  // overlay's state alone. No window yet counts as not shown.
  bool overlayShown() {
    auto o = kvxUIHelperImageView::getShareInstance();
    return o->overlaywindowIfMade() && !o->overlaywindowIfMade()->isHidden();
  }
};
}  // namespace

TEST_F(HelperTest, OncePerKeyAndVersion) {
  kvxUIHelperImageView::kvxShowHelperView("kvxStart6_step1", "kvxTimeTechView-Trend");
  ASSERT_TRUE(overlayShown());
  auto overlay = kvxUIHelperImageView::getShareInstance();
  EXPECT_EQ(overlay->overlaywindowIfMade()->windowLevel(), ui::WindowLevelAlert);
  EXPECT_EQ(overlay->overlaywindowIfMade()->backgroundColor(), cg::Color::clear());  // full-width picture
  auto r = record();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get("kvxVersion").text(), "1.0.0");
  EXPECT_EQ(r->get("kvxTimeTechView-Trend").text(), "1");
  // The file under Documents carries the extension twice.
  EXPECT_TRUE(kvxDocumentsPath("kvxUIHelperRcord.plist.plist", false));
  screen.driver.advance(0.5);
  screen.driver.tapAt(cg::Point(100, 100));
  screen.driver.advance(0.5);
  EXPECT_FALSE(overlayShown());

  // The same key under the same version is refused, while another key with the same picture is
  // still shown.
  kvxUIHelperImageView::kvxShowHelperView("kvxStart6_step1", "kvxTimeTechView-Trend");
  EXPECT_FALSE(overlayShown());
  kvxUIHelperImageView::kvxShowHelperView("kvxStart6_step1", "kvxPersonal-left");
  EXPECT_TRUE(overlayShown());
}

// A key is used up by the request, even when its picture cannot be found. An empty picture name or
// an empty key shows nothing either.
TEST_F(HelperTest, MissingPictureStillMarksKey) {
  kvxUIHelperImageView::kvxShowHelperView("noSuchPicture", "kvxPersonal-left");
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(record()->get("kvxPersonal-left").text(), "1");
  kvxUIHelperImageView::kvxShowHelperView("", "x");
  kvxUIHelperImageView::kvxShowHelperView("kvxStart6_step1", "");
  EXPECT_FALSE(overlayShown());
}

// A picture narrower than the screen gets a black backdrop at 0.6 opacity instead of the clear
// one, while the image view still covers the whole screen.
TEST_F(HelperTest, NarrowPictureOverDarkenedWindow) {
  kvxUIHelperImageView::kvxShowHelperView("plwaGuideStart", "kvxNarrow");
  ASSERT_TRUE(overlayShown());
  auto overlay = kvxUIHelperImageView::getShareInstance();
  EXPECT_EQ(overlay->overlaywindowIfMade()->backgroundColor(), cg::Color(0, 0, 0, 0.6));
  EXPECT_EQ(overlay->pImageView()->frame(), cg::Rect(0, 0, 375, 667));
}

TEST_F(HelperTest, OlderVersionRecordStartsOverAndKeepsTheNewMark) {
  // The old record already marks this key, so only the change from 0.9 to 1.0.0 can bring the help
  // back.
  ASSERT_TRUE(kvxSaveDictionaryPlist(ns::Dictionary{{"kvxVersion", "0.9"}, {"kvxPersonal-left", "1"}},
                                     "kvxUIHelperRcord.plist"));
  kvxUIHelperImageView::kvxShowHelperView("kvxStart6_step1", "kvxPersonal-left");
  EXPECT_TRUE(overlayShown());
  auto r = record();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get("kvxVersion").text(), "1.0.0");
  EXPECT_EQ(r->get("kvxPersonal-left").text(), "1");
  // Dismissing and waiting takes the first overlay off the screen, so the last check sees the new
  // request being refused and not a leftover window.
  kvxUIHelperImageView::kvxHelperViewDismiss();
  screen.driver.advance(0.5);
  kvxUIHelperImageView::kvxShowHelperView("kvxStart6_step1", "kvxPersonal-left");
  EXPECT_FALSE(overlayShown());
}
