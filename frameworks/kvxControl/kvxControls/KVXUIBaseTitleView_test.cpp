/*
 * Drives KVXUIBaseTitleView with taps in a test window and checks frames, hidden flags and the
 * calls that reach a recording delegate. The fixtures' make() methods build a fresh bar, give it
 * the delegate and a type, and set the frame after that, because setting the frame runs the
 * layout, which reads the values set before. Bars are described in two ways: by a number whose hex
 * digits choose buttons, arrows and title, and by a string of codes looked up in a settings table.
 * The device kind is process-wide state, which the tablet tests switch and then put back.
 */
#include "KVXUIBaseTitleView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "device/Device.h"
#include "KVXCSystermConfig.h"
#include "kvxControlsTestSupport.h"
#include "kvxSize.h"
#include "kvxThemeFont.h"
#include "kvx_test_png.h"

namespace {

// Plays the screen that owns the bar and writes a log entry for each delegate call, so a test can
// compare which callbacks ran and in what order. Entries with a number carry the tag of the button
// handed over, which is how "menu 3302" and "menu 3303" are told apart.
struct Screen : KVXUIBaseViewDelegate, KVXUIBaseTitleViewDelegate {
  std::vector<std::string> log;
  // The respondsTo methods say whether an optional callback may be sent;
  // KVXUIBaseView::OnReturnBack, for one, asks before it calls.
  bool respondsToOnReturnBack() const override { return true; }
  void OnReturnBack() override { log.push_back("back"); }
  void OnToolbarMenuClick(ui::Button& b) override { log.push_back("menu " + std::to_string(b.tag())); }
  bool respondsToStockSteps() const override { return true; }
  void OnBtnPreStock(ui::Button&) override { log.push_back("pre"); }
  void OnBtnNextStock(ui::Button&) override { log.push_back("next"); }
  void OnBtnClose() override { log.push_back("close"); }
  void OnSetButton(ui::Button&) override { log.push_back("settings"); }
  void OnBtnFullScreen(ui::Button&) override { log.push_back("full"); }
  void OnIpadSearchStock(ui::SearchBar&) override { log.push_back("ipad search"); }
  bool respondsToOnBtnAddStock() const override { return true; }
  void OnBtnAddStock(ui::Button& b) override { log.push_back("add " + std::to_string(b.tag())); }
};

struct TitleTest : ::testing::Test {
  uitest::Screen screen;
  // Held by the fixture for the whole test: KVXUIBaseView has to lock its delegate before use, and
  // a released one would receive nothing.
  std::shared_ptr<Screen> owner = std::make_shared<Screen>();
  std::shared_ptr<KVXUIBaseTitleView> bar;
  // Sets delegate, type and title before the frame, so the first layout already knows them. A
  // second call replaces bar but does not take the old view out of the window, so tests that call
  // it again remove the old bar first.
  void make(int32_t type) {
    bar = std::make_shared<KVXUIBaseTitleView>();
    bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
    bar->setNType(type);
    bar->setTitle("Quotes");
    bar->setFrame(cg::Rect(0, 0, 375, kvxTitleHeight()));
    screen.window->addSubview(bar);
    screen.driver.settle();
  }
};

TEST_F(TitleTest, BackAndSearchButtonsReachTheScreen) {
  // Read from the right, the digits of 0x101 ask for left kind 1 (back), no arrows and right kind
  // 1 (search).
  make(0x101);
  auto* back = screen.driver.findByTag(KVXUIBaseTitleViewOld::kTagBack);
  auto* search = screen.driver.findByTag(KVXUIBaseTitleViewOld::kTagSearch);
  ASSERT_TRUE(back && search);
  EXPECT_LT(back->frame().origin.x, 30);
  EXPECT_NEAR(search->frame().maxX(), 375, 0.5);
  EXPECT_EQ(bar->titlelabel()->text(), "Quotes");
  // The title is 160 by 35, centred across the bar and within the 44 points below a 20-point top
  // strip: x is (375 - 160) / 2 = 107.5 and y is 20 + 4.5 = 24.5.
  EXPECT_EQ(bar->titlelabel()->frame(), cg::Rect((375 - 160) / 2.0, 20 + (44 - 35) / 2.0, 160, 35));
  screen.driver.tap(back);
  screen.driver.tap(search);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"back", "menu 3302"}));
}

// The third digit from the right picks the kind of right button. The tag that finds the button
// need not be the one the screen sees: kind 6 is found as 3302 but arrives as 3315, and kind 8 is
// also found as 3302 yet ends in the back callback.
TEST_F(TitleTest, RightButtonKinds) {
  struct Case {
    int32_t type;
    int64_t tag;
    std::string expect;
  } cases[] = {{0x801, 3302, "back"}, {0x901, 2304, "menu 2304"}, {0x601, 3302, "menu 3315"}, {0x301, 3313, "menu 3313"}};
  for (const auto& c : cases) {
    owner->log.clear();
    make(c.type);
    auto* b = bar->viewWithTag(c.tag);
    ASSERT_TRUE(b) << c.type;
    screen.driver.tap(b);
    // Ends the test when nothing was logged, since log[0] on the next line would read from an
    // empty vector.
    ASSERT_EQ(owner->log.size(), 1u) << c.type;
    EXPECT_EQ(owner->log[0], c.expect) << c.type;
    bar->removeFromSuperview();
  }
}

TEST_F(TitleTest, HiddenRightButtonAndNoLeftButton) {
  make(0x201);
  EXPECT_FALSE(bar->fourthBtn());
  bar->setNType(0x100);
  // Setting the unchanged frame again runs the layout for the new word. It makes the right button
  // that kind 2 had left out, and hides the back button because the left digit is now 0.
  bar->setFrame(bar->frame());
  ASSERT_TRUE(bar->fourthBtn());
  EXPECT_TRUE(bar->firstBtn()->isHidden());
  bar->setNType(0x001);
  // Checked straight after setNType, with no new frame: a right digit of 0 must hide the button at
  // once, while the button object stays.
  EXPECT_TRUE(bar->fourthBtn()->isHidden());
}

TEST_F(TitleTest, ArrowsAndTitleHalvesStepTheSecurity) {
  // The second digit from the right, 1 here, adds the two arrows.
  make(0x011);
  auto* left = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagLeftArrow);
  auto* right = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagRightArrow);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->frame().maxX(), bar->titlelabel()->frame().origin.x);
  screen.driver.tap(left);
  screen.driver.tap(right);
  cg::Rect t = bar->titlelabel()->frame();
  // The title runs from 107.5 to 267.5, so the taps land at 117.5 and 257.5, one in each half. The
  // left half acts like the left arrow and the right half like the right one.
  screen.driver.tapAt(cg::Point(t.origin.x + 10, t.midY()));
  screen.driver.tapAt(cg::Point(t.maxX() - 10, t.midY()));
  EXPECT_EQ(owner->log, (std::vector<std::string>{"pre", "next", "pre", "next"}));
}

TEST_F(TitleTest, CloseButtonAndIgnoredEmptyFrame) {
  bar = std::make_shared<KVXUIBaseTitleView>();
  bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
  bar->setBHasCloseBtn(true);
  bar->setNType(1);
  bar->setFrame(cg::Rect(0, 0, 320, 64));
  // An empty rectangle must be ignored, so the frame from the line before stays in force and the
  // close button keeps its place.
  bar->setFrame(cg::Rect());
  EXPECT_EQ(bar->frame(), cg::Rect(0, 0, 320, 64));
  screen.window->addSubview(bar);
  auto* close = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagClose);
  ASSERT_TRUE(close);
  // The 32-point square sits against the right edge, 320 - 32 = 288, and is centred below the top
  // strip: 20 + (44 - 32) / 2 = 26.
  EXPECT_EQ(close->frame(), cg::Rect(288, 26, 32, 32));
  screen.driver.tap(close);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"close"}));
}

TEST_F(TitleTest, StockTitleWithMarksAndStatus) {
  make(0x2011);
  auto* T = bar->titlelabel().get();
  // The bar drops the prefix up to the dot, so "SH.Bank" is both kept and shown as "Bank".
  bar->setCurrentStockInfo("600000", "SH.Bank");
  EXPECT_EQ(bar->nsStockName(), "Bank");
  auto* name = T->viewWithTagAs<ui::Label>(KVXUIBaseTitleViewOld::kTagStockName);
  auto* code = T->viewWithTagAs<ui::Label>(KVXUIBaseTitleViewOld::kTagStockCode);
  ASSERT_TRUE(name && code);
  EXPECT_EQ(name->text(), "Bank");
  EXPECT_EQ(code->text(), "600000");
  // Kind 0: no mark, the code centred.
  EXPECT_TRUE(T->viewWithTag(KVXUIBaseTitleViewOld::kTagMark)->isHidden());
  // Label positions are relative to the 160-point title, whose middle is therefore 80.
  EXPECT_NEAR(code->frame().midX(), 80, 1);

  // Kind 110 brings up the mark and status 0x1 the badge; both were absent or hidden under kind 0.
  bar->setStockDetailInfo(110, 0x1);
  auto* mark = T->viewWithTag(KVXUIBaseTitleViewOld::kTagMark);
  auto* badge = T->viewWithTagAs<ui::Label>(KVXUIBaseTitleViewOld::kTagStatusText);
  EXPECT_FALSE(mark->isHidden());
  EXPECT_EQ(mark->frame().size, cg::Size(11, 9));
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(badge->frame().size.width, 30);
  EXPECT_EQ(badge->text(), "可买卖");

  // Kind 1 keeps the mark, but status 0x100 has no badge, so the one shown by the previous call
  // must be hidden again.
  bar->setStockDetailInfo(1, 0x100);
  EXPECT_EQ(bar->nStatus(), 0u);  // consumed by the layout
  EXPECT_TRUE(badge->isHidden());
  EXPECT_FALSE(mark->isHidden());

  bar->setCurrentStockInfo("", "");
  EXPECT_EQ(bar->nsStockName(), "Bank");  // an empty name keeps the shown one
  bar->setNsStockCode("");
  // With no security set, the same type word falls back to the plain title: the title label draws
  // the text itself, and the name label exists but is hidden.
  auto plain = std::make_shared<KVXUIBaseTitleView>(cg::Rect(), 0x2011);
  plain->setTitle("Plain");
  plain->setFrame(cg::Rect(0, 0, 375, 64));
  EXPECT_EQ(plain->titlelabel()->text(), "Plain");
  EXPECT_TRUE(plain->titlelabel()->viewWithTag(KVXUIBaseTitleViewOld::kTagStockName)->isHidden());
}


// ---- configured bar ----

void writeImage(const kvxtest::Bundle& bundle, const std::string& name, double w, double h) {
  auto png = cg::Image::withColor(cg::Color::red(), {w, h})->pngData();
  bundle.write("kvx.bundle/image/" + name, std::string(png.begin(), png.end()));
}

// Adds the optional search callback. With this owner a search tap arrives as "search 5", where the
// plain Screen gets the general menu click "menu 3302".
struct SearchScreen : Screen {
  bool respondsToOnBtnSearch() const override { return true; }
  void OnBtnSearch(ui::Button& b) override { log.push_back("search " + std::to_string(b.tag())); }
};

struct ConfiguredTitleTest : ::testing::Test {
  kvxtest::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<SearchScreen> owner = std::make_shared<SearchScreen>();
  std::shared_ptr<KVXUIBaseTitleView> bar;
  // Fills the bundle before a bar is built, because the bar takes its pictures and button titles
  // from it.
  ConfiguredTitleTest() {
    writeImage(bundle, "back.png", 60, 60);
    writeImage(bundle, "arrow.png", 20, 40);
    writeImage(bundle, "search.png", 30, 30);
    // An entry holds a title, a foreground image and a background image; an empty field leaves
    // that part out. The table's keys are the two-digit codes used in the config string.
    auto entry = [](std::string title, std::string image, std::string bk) {
      return ns::Dictionary{{"title", title}, {"image", image}, {"bkimage", bk}};
    };
    bundle.plist("kvxUINavTitleSetting", ns::Dictionary{{"10", entry("", "", "back.png")},
                                                        {"08", entry("", "arrow.png", "")},
                                                        {"05", entry("", "search.png", "")},
                                                        {"00", entry("Find", "", "")}});
  }
  // The codes stand, in order, for the first button, the previous arrow, the kind of title, the
  // next arrow and the second button. The bar is 44 high, so there is no 20-point top strip in the
  // expected frames.
  void make(const std::string& config) {
    bar = std::make_shared<KVXUIBaseTitleView>();
    bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
    bar->setNsType(config);
    bar->setFrame(cg::Rect(0, 0, 375, 44));
    screen.window->addSubview(bar);
    screen.driver.settle();
  }
};

TEST_F(ConfiguredTitleTest, FiveCodesBuildTheBarAndASecurityTitle) {
  make("10|08|01|08|05");
  auto first = bar->firstTitleBtn(), second = bar->secondTitleBtn(), pre = bar->preTitleBtn(), next = bar->nextTitleBtn();
  ASSERT_TRUE(first && second && pre && next);
  EXPECT_EQ(first->tag(), 10);
  EXPECT_EQ(second->tag(), 5);
  // 60-point background image: halved.
  EXPECT_EQ(first->frame(), cg::Rect(2, 7, 30, 30));
  // The search picture is a foreground image and keeps its full 30 points, so both end buttons are
  // 30 wide and stand 2 from their edges.
  EXPECT_EQ(second->frame(), cg::Rect(375 - 2 - 30, 7, 30, 30));
  // Arrows keep 10 points from the end buttons: 2 + 30 + 10 = 42 on the left and 343 - 10 - 20 =
  // 313 on the right.
  EXPECT_EQ(pre->frame(), cg::Rect(42, 2, 20, 40));
  EXPECT_EQ(next->frame(), cg::Rect(343 - 10 - 20, 2, 20, 40));
  ASSERT_TRUE(bar->titleLab());
  // The title fills the space between the arrows, from 62 to 313, which makes it 251 wide.
  EXPECT_EQ(bar->titleLab()->frame(), cg::Rect(62, 4.5, 375 - 124, 35));
  EXPECT_NEAR(bar->bottomLab()->frame().origin.y, 35.0 * 2 / 3, 1e-9);

  bar->setCurrentStockInfo("600000", "SH.Bank");
  EXPECT_EQ(bar->nsStockName(), "Bank");
  EXPECT_EQ(bar->topLab()->text(), "Bank");
  EXPECT_EQ(bar->bottomLab()->text(), "600000");
  EXPECT_FALSE(bar->topLab()->isHidden());
  EXPECT_FALSE(bar->bottomLab()->isHidden());
  ASSERT_TRUE(bar->preHideBtn() && bar->nextHideBtn());
  EXPECT_TRUE(bar->preHideBtn()->isUserInteractionEnabled());

  screen.driver.tap(first.get());
  screen.driver.tap(second.get());
  screen.driver.tap(pre.get());
  screen.driver.tap(next.get());
  // The title's middle is at 187.5, so x = 150 falls in the half for the previous security and x =
  // 230 in the half for the next.
  screen.driver.tapAt(cg::Point(150, 22));
  screen.driver.tapAt(cg::Point(230, 22));
  EXPECT_EQ(owner->log, (std::vector<std::string>{"back", "search 5", "pre", "next", "pre", "next"}));

  // A plain title turns the half-title areas off again.
  bar->setTitle("Quotes");
  EXPECT_EQ(bar->titleLab()->text(), "Quotes");
  EXPECT_FALSE(bar->preHideBtn()->isUserInteractionEnabled());
}

TEST_F(ConfiguredTitleTest, MissingCodesTakeDefaultsAndNineHides) {
  // With just the first code given, the second button is still built, as code 00 with that entry's
  // title, whereas a missing arrow code makes no button.
  make("10");
  ASSERT_TRUE(bar->secondTitleBtn());
  EXPECT_EQ(bar->secondTitleBtn()->currentTitle(), "Find");  // the table's "00" entry
  EXPECT_EQ(bar->secondTitleBtn()->tag(), 0);
  EXPECT_FALSE(bar->preTitleBtn());
  EXPECT_TRUE(bar->topLab()->isHidden());

  // Code 09 hides a button. The first button made earlier is kept but gets an empty frame, so the
  // previous arrow moves out to 0 + 10 = 10.
  bar->setNsType("09|08|00|08|05");
  bar->setFrame(bar->frame());
  EXPECT_TRUE(bar->firstTitleBtn()->isHidden());
  EXPECT_EQ(bar->firstTitleBtn()->frame(), cg::Rect());
  EXPECT_EQ(bar->preTitleBtn()->frame().origin.x, 10);
}

TEST_F(ConfiguredTitleTest, NextButtonAloneKeepsItsSizeAndUnknownCodeIsPlain) {
  // Code 77 has no table entry, yet its button is made and keeps the tag, with an empty title and
  // no background. As 09 switches the second button off, the next arrow moves out to 375 - 10 - 20
  // = 345.
  make("77|09|00|08|09");
  ASSERT_TRUE(bar->nextTitleBtn() && bar->firstTitleBtn());
  EXPECT_EQ(bar->nextTitleBtn()->frame(), cg::Rect(375 - 10 - 20, 2, 20, 40));
  EXPECT_EQ(bar->firstTitleBtn()->tag(), 77);
  EXPECT_EQ(bar->firstTitleBtn()->currentTitle(), "");
  EXPECT_FALSE(bar->firstTitleBtn()->backgroundImageForState(ui::ControlStateNormal));
}

TEST_F(ConfiguredTitleTest, TabletKeepsTheTypedBar) {
  // Has to come before make(), because the device kind decides which bar is laid out: on a tablet
  // the code string builds no first button.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  make("10|08|01|08|05");
  EXPECT_FALSE(bar->firstTitleBtn());
  // Puts the process-wide device kind back for later tests. A failed EXPECT does not end the test,
  // so this line is still reached.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Phone; });
}

TEST_F(ConfiguredTitleTest, TitleImageMode) {
  // Title code 02 asks for a picture in place of the text label.
  make("10|09|02|09|00");
  ASSERT_TRUE(bar->titleImage());
  EXPECT_TRUE(bar->titleLab()->isHidden());
  auto img = cg::Image::withColor(cg::Color::blue(), {40, 20});
  bar->setTitleWithImage(img);
  EXPECT_EQ(bar->titleImage()->image(), img);
  // The picture view starts where the first button ends, 2 + 30 = 32, and leaves 32 free on the
  // right as well. It fills the bar's height whatever the picture's own size of 40 by 20.
  EXPECT_EQ(bar->titleImage()->frame(), cg::Rect(32, 0, 375 - 64, 44));
}


// ---- tablet ----

struct TabletTitleTest : ::testing::Test {
  kvxtest::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<Screen> owner = std::make_shared<Screen>();
  std::shared_ptr<KVXUIBaseTitleView> bar;
  // Switches the device kind before a bar exists and widens the window, so that taps near the
  // right end of a 1024-point bar still land inside it.
  TabletTitleTest() {
    dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
    screen.window->setFrame(cg::Rect(0, 0, 1024, 768));  // a tablet-sized window
    writeImage(bundle, "KVXFullScreenBtn.png", 24, 24);
    writeImage(bundle, "KVXArrow_Left.png", 12, 20);
    writeImage(bundle, "KVXArrow_Right.png", 12, 20);
  }
  // Being in the destructor, the switch back to a phone also happens when a failed ASSERT leaves
  // the test body early.
  ~TabletTitleTest() override {
    dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Phone; });
  }
  // The callback runs before type and frame are set, so values such as nLeftViewWidth are in place
  // for the first layout.
  void make(int32_t type, const std::function<void(KVXUIBaseTitleView&)>& set = nullptr) {
    bar = std::make_shared<KVXUIBaseTitleView>();
    bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
    bar->setTitle("Quotes");
    if (set) set(*bar);
    bar->setNType(type);
    bar->setFrame(cg::Rect(0, 0, 1024, 64));
    screen.window->addSubview(bar);
    screen.driver.settle();
  }
};

TEST_F(TabletTitleTest, SplitScreenBarWithPanelTitleFullScreenAndSearch) {
  // Next to 0x101, the extra high digits bring in the panel title, the full-screen button and the
  // centred title; the following test checks that they are missing or hidden without them.
  make(0x11101, [](KVXUIBaseTitleView& b) { b.nLeftViewWidth = 320; });
  ASSERT_TRUE(bar->firstBtn() && bar->leftTitlelabel() && bar->fullBtn() && bar->pSearchBar());
  EXPECT_EQ(bar->firstBtn()->frame().origin.x, 5);
  EXPECT_EQ(bar->leftTitlelabel()->frame(), cg::Rect(0, 20, 320, 44));
  EXPECT_EQ(bar->leftTitlelabel()->text(), "Quotes");
  // The button keeps 10 points from the right edge of the 320-point panel: 320 - 24 - 10 = 286.
  // The title below is centred on the whole bar, not on what the panel leaves: (1024 - 140) / 2 =
  // 442.
  EXPECT_EQ(bar->fullBtn()->frame(), cg::Rect(320 - 24 - 10, 20 + 10, 24, 24));
  EXPECT_EQ(bar->titlelabel()->frame(), cg::Rect((1024 - 140) / 2.0, 20 + 4.5, 140, 35));
  EXPECT_EQ(bar->pSearchBar()->frame(), cg::Rect(1024 - 175, 20 + 8, 160, 28));
  EXPECT_EQ(bar->pSearchBar()->placeholder(), "代码或拼音");
  screen.driver.tap(bar->fullBtn().get());
  screen.driver.tap(bar->firstBtn().get());
  EXPECT_EQ(owner->log, (std::vector<std::string>{"full", "back"}));
}

TEST_F(TabletTitleTest, PlainTypeWordShowsOnlyBackAndSearch) {
  make(0x101, [](KVXUIBaseTitleView& b) { b.nLeftViewWidth = 320; });
  EXPECT_FALSE(bar->fullBtn());
  ASSERT_TRUE(bar->leftTitlelabel());
  EXPECT_TRUE(bar->leftTitlelabel()->isHidden());
  EXPECT_FALSE(bar->titlelabel());  // a bar without a title kind makes no title label
  EXPECT_FALSE(bar->firstBtn()->isHidden());
  EXPECT_FALSE(bar->pSearchBar()->isHidden());
  // The phone's right button does not exist here.
  EXPECT_FALSE(bar->fourthBtn());
}

TEST_F(TabletTitleTest, SecurityTitleWithArrows) {
  make(0x2011, [](KVXUIBaseTitleView& b) {
    b.setNsStockCode("600000");
    b.setCurrentStockInfo("600000", "SH.Bank");
  });
  // A tablet joins name and code in one line of the title label, where the phone uses a label for
  // each.
  EXPECT_EQ(bar->titlelabel()->text(), "Bank 600000");
  const cg::Rect T = bar->titlelabel()->frame();
  ASSERT_TRUE(bar->secondBtn() && bar->thirdBtn());
  // The left arrow starts 17 before the title and is 24 wide, so it reaches 7 points into it; the
  // right arrow stands 5 clear.
  EXPECT_EQ(bar->secondBtn()->frame(), cg::Rect(T.origin.x - 17, T.origin.y, 24, 35));
  EXPECT_EQ(bar->thirdBtn()->frame(), cg::Rect(T.maxX() + 5, T.origin.y, 24, 35));
  screen.driver.tap(bar->secondBtn().get());
  screen.driver.tap(bar->thirdBtn().get());
  EXPECT_EQ(owner->log, (std::vector<std::string>{"pre", "next"}));
}

TEST_F(TabletTitleTest, CloseButtonMovesTheSearchFieldAndTappingItNeverEdits) {
  make(0x101, [](KVXUIBaseTitleView& b) { b.setBHasCloseBtn(true); });
  // The close button takes 40 points at the right end, which moves the search field from 849 to
  // 809.
  EXPECT_EQ(bar->pSearchBar()->frame().origin.x, 1024 - 175 - 40);
  ASSERT_TRUE(bar->pSearchBar()->textField());
  // The field works as a button: the tap is passed to the screen, and the field must not take the
  // focus, which would bring up the keyboard.
  screen.driver.tap(bar->pSearchBar()->textField());
  EXPECT_FALSE(bar->pSearchBar()->textField()->isFirstResponder());
  EXPECT_EQ(owner->log, (std::vector<std::string>{"ipad search"}));
}

TEST_F(TabletTitleTest, PhoneOnlyButtonsDoNothingOnATablet) {
  make(0x101);
  bar->setTitleType(0x301);  // the phone layout, as a screen may still ask for it
  auto* account = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagAccount);
  ASSERT_TRUE(account);
  screen.driver.tap(account);
  // On a phone the same kind logs "menu 3313"; here the button exists but its tap must reach
  // nobody.
  EXPECT_TRUE(owner->log.empty());
}

TEST_F(TabletTitleTest, FixedLayouts) {
  make(0x101);
  bar->nLeftViewWidth = 300;
  bar->setNType(260);
  // The fixed layouts are called directly with their rectangle. They centre on its full width and
  // take no account of the 300-point panel: the stock label starts at (1024 - 200) / 2 = 412 and
  // the report title at (1024 - 150) / 2 = 437.
  bar->DealWithDetailTitle(cg::Rect(0, 0, 1024, 44));
  ASSERT_TRUE(bar->viewWithTag(KVXUIBaseTitleViewOld::kTagFixedEdit));
  EXPECT_EQ(bar->viewWithTag(KVXUIBaseTitleViewOld::kTagFixedEdit)->frame(), cg::Rect(0, 6, 50, 32));
  auto* stock = bar->viewWithTagAs<ui::Label>(KVXUIBaseTitleViewOld::kTagFixedStock);
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->frame(), cg::Rect(412, 4.5, 200, 35));
  auto* right = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagRightArrow);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->frame(), cg::Rect(412 + 205, 4.5, 24, 35));
  bar->DealWithReportTitle(cg::Rect(0, 0, 1024, 44));
  auto* title = bar->viewWithTagAs<ui::Label>(KVXUIBaseTitleViewOld::kTagFixedTitle);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->frame(), cg::Rect(437, 7, 150, 30));
  EXPECT_EQ(title->text(), "Quotes");
}

}  // namespace

namespace {
TEST_F(TitleTest, EscapedLineBreakMakesATwoLineTitle) {
  make(0x101);
  // The string holds backslashes followed by letters, not control characters; the bar takes that
  // sequence as the mark for a line break.
  bar->setTitle("资金\\r\\n普通账户");
  screen.driver.settle();
  auto title = bar->titlelabel();
  ASSERT_TRUE(title);
  auto* top = dynamic_cast<ui::Label*>(title->viewWithTag(KVXUIBaseTitleViewOld::kTagStockName));
  auto* bottom = dynamic_cast<ui::Label*>(title->viewWithTag(KVXUIBaseTitleViewOld::kTagStockCode));
  ASSERT_TRUE(top && bottom);
  EXPECT_EQ(top->text(), "资金");
  EXPECT_EQ(bottom->text(), "普通账户");
  EXPECT_FALSE(top->isHidden());
  EXPECT_FALSE(bottom->isHidden());
  // The first line gets two thirds of the title's height, 35 * 2 / 3 = 23.33.
  EXPECT_DOUBLE_EQ(top->frame().size.height, title->frame().size.height * 2 / 3);
  EXPECT_EQ(title->text(), "Quotes");  // the label's own text is left alone

  // A real carriage return and line feed is not the marker; a one-line title hides the lines.
  bar->setTitle("A\r\nB");
  EXPECT_EQ(title->text(), "A\r\nB");
  EXPECT_TRUE(top->isHidden());
  EXPECT_TRUE(bottom->isHidden());
}
}  // namespace

namespace {
TEST_F(TitleTest, MarginAccountTitleCarriesTheMarkBeforeIt) {
  bar = std::make_shared<KVXUIBaseTitleView>();
  bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
  // Trade title type 1 asks for the mark, and is set ahead of the frame so that the first layout
  // includes it.
  bar->setNTradeTitleType(1);
  bar->setNType(0x101);
  bar->setTitle("融资买入");
  bar->setFrame(cg::Rect(0, 0, 375, kvxTitleHeight()));
  screen.window->addSubview(bar);
  screen.driver.settle();
  auto title = bar->titlelabel();
  auto* line = title->viewWithTagAs<ui::Label>(KVXUIBaseTitleViewOld::kTagStockName);
  ASSERT_TRUE(line && bar->imageView());
  EXPECT_EQ(line->text(), "融资买入");
  EXPECT_EQ(title->text(), "");  // drawn once, in the line label
  EXPECT_FALSE(line->isHidden());
  const cg::Size icon = bar->imageView()->image()->size();
  const double text = kvxSizeWithFont("融资买入", cg::Font(kvxDefaultFontName, 18)).width;
  // The line is moved right by half the mark; the mark ends where the text begins.
  EXPECT_EQ(line->frame(), cg::Rect(icon.width / 2, 0, 160, 35));
  // With a text 72 wide and a mark 16 wide, the text would begin at 44 + 8 = 52 and the mark at 44
  // - 8 = 36, so the mark ends at 52 as well.
  EXPECT_EQ(bar->imageView()->frame(),
            cg::Rect((160 - text) / 2 - icon.width / 2, (35 - icon.height) / 2, icon.width, icon.height));
  EXPECT_EQ(bar->imageView()->superview().get(), title.get());
  // The picture is written just when the test support supplies a path; the checks do not depend on
  // it.
  if (auto pngFile = kvx::testing::pngPath("margin_title")) screen.driver.renderScreen(2)->writePNG(*pngFile);

  // Two lines: the mark stays against the first one.
  bar->setTitle("融资买入\\r\\n信用账户");
  auto* second = title->viewWithTagAs<ui::Label>(KVXUIBaseTitleViewOld::kTagStockCode);
  ASSERT_TRUE(second);
  EXPECT_EQ(line->text(), "融资买入");
  EXPECT_EQ(second->text(), "信用账户");
  EXPECT_EQ(second->font().pointSize(), 11);
  // The first line is 23.33 high, so the middle of the mark moves up to 11.67.
  EXPECT_DOUBLE_EQ(bar->imageView()->frame().midY(), 35.0 * 2 / 3 / 2);

  // An ordinary account draws the title in the label again, without the mark.
  bar->setNTradeTitleType(0);
  bar->setTitle("买入");
  EXPECT_EQ(title->text(), "买入");
  EXPECT_TRUE(bar->imageView()->isHidden());
  EXPECT_TRUE(line->isHidden());
}
}  // namespace

namespace {
TEST_F(TitleTest, ReportLayoutAddButtonAndEditButtons) {
  make(513);
  // 513 is 0x201, whose right kind 2 makes this an add button. It carries the search tag, hence
  // "add 3302" in the log.
  bar->DealWithReportTitle_iphone(cg::Rect(0, 20, 375, 44));
  auto* add = bar->viewWithTagAs<ui::Button>(KVXUIBaseTitleViewOld::kTagSearch);
  ASSERT_TRUE(add);
  EXPECT_EQ(add->backgroundImageForState(ui::ControlStateNormal)->size(), cg::Size(48, 30));
  EXPECT_EQ(add->frame(), cg::Rect(375 - 48, 20 + 7, 48, 30));
  screen.driver.tap(add);
  // Another type word turns the same button back into the search.
  bar->setNType(257);
  bar->DealWithReportTitle_iphone(cg::Rect(0, 20, 375, 44));
  // The same pointer is tapped again, so the layout has to change what the button does rather than
  // replace it.
  screen.driver.tap(add);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"add 3302", "menu 3302"}));

  owner->log.clear();
  // 260 is 0x104, the word used again below with the ordinary layout. The edit buttons of both
  // layouts must send the same tag, 3303.
  bar->setNType(260);
  bar->DealWithDetailTitle(cg::Rect(0, 20, 375, 44));
  auto* edit = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagFixedEdit);
  ASSERT_TRUE(edit);
  screen.driver.tap(edit);
  bar->removeFromSuperview();
  make(0x104);  // left kind 4: the edit button
  ASSERT_TRUE(bar->firstBtn());
  EXPECT_EQ(bar->firstBtn()->currentTitle(), "编辑");
  screen.driver.tap(bar->firstBtn().get());
  EXPECT_EQ(owner->log, (std::vector<std::string>{"menu 3303", "menu 3303"}));
}

TEST_F(TabletTitleTest, EditButtonWorksOnATablet) {
  make(0x1004);
  ASSERT_TRUE(bar->firstBtn());
  EXPECT_EQ(bar->firstBtn()->frame(), cg::Rect(5, 20 + 6, 51, 30));
  screen.driver.tap(bar->firstBtn().get());
  EXPECT_EQ(owner->log, (std::vector<std::string>{"menu 3303"}));
}
}  // namespace

namespace {
TEST_F(TitleTest, SettingsAndFunctionButtonsAreMadeAnewAtTheirFixedSize) {
  struct Case {
    int32_t type;
    cg::Rect frame;
    std::string title, expect;
  } cases[] = {{0x401, cg::Rect(375 - 48, 20 + 7, 48, 30), "设置", "settings"},
               {0x501, cg::Rect(375 - 45, 20, 45, 44), "功能", "menu 13401"}};
  for (const auto& c : cases) {
    owner->log.clear();
    make(c.type);
    // Holding the old button keeps it alive, so the new one cannot reuse its address and its
    // missing superview can still be checked.
    auto first = bar->fourthBtn();
    ASSERT_TRUE(first) << c.type;
    EXPECT_EQ(first->frame(), c.frame) << c.type;
    EXPECT_EQ(first->currentTitle(), c.title);
    bar->setFrame(bar->frame());
    EXPECT_NE(bar->fourthBtn(), first);  // replaced by the new layout
    EXPECT_FALSE(first->superview());
    screen.driver.tap(bar->fourthBtn().get());
    EXPECT_EQ(owner->log, (std::vector<std::string>{c.expect})) << c.type;
    bar->removeFromSuperview();
  }
}
}  // namespace

namespace {
TEST_F(TitleTest, ImageTitleCoversTheBarAndShowsTheMainTitlePicture) {
  kvxtest::Bundle bundle;
  writeImage(bundle, "KVXMainTitleEx.png", 100, 30);
  bar = std::make_shared<KVXUIBaseTitleView>();
  bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
  // The 0x4000 digit asks for a picture title, while the right digit still asks for the search
  // button.
  bar->setNType(0x4100);
  bar->setTitle("Home");  // before the first layout: no image view yet
  bar->setFrame(cg::Rect(0, 0, 375, kvxTitleHeight()));
  screen.window->addSubview(bar);
  screen.driver.settle();
  auto image = bar->imageView();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->superview().get(), bar.get());
  EXPECT_EQ(image->frame(), cg::Rect(0, 0, 375, kvxTitleHeight()));
  ASSERT_TRUE(image->image());
  EXPECT_EQ(image->image()->size(), cg::Size(100, 30));
  EXPECT_EQ(image->contentMode(), ui::ContentMode::Center);
  EXPECT_FALSE(bar->titlelabel());  // left alone: never made
  ASSERT_TRUE(bar->fourthBtn());    // the search button still shows
  auto bitmap = screen.driver.renderScreen(1);
  // Centre mode draws the 100 by 30 picture at its own size, so the middle of the bar lies inside
  // the red area.
  cg::Pixel mid = bitmap->pixelAtPoint(375 / 2, static_cast<int>(kvxTitleHeight() / 2));
  EXPECT_GT(mid.r, 200);
  EXPECT_LT(mid.g, 60);

  // A text title hides the picture again.
  bar->setNType(0x101);
  bar->setFrame(bar->frame());
  EXPECT_TRUE(image->isHidden());
  ASSERT_TRUE(bar->titlelabel());
  // The text given before the first layout was remembered while the picture was showing.
  EXPECT_EQ(bar->titlelabel()->text(), "Home");
}
}  // namespace

namespace {
TEST_F(TitleTest, LogoCarriesTheMessageBadgeWhileThereAreMessages) {
  auto& app = ui::Application::shared();
  // The count is set before make(), so the first layout already finds it.
  app.setApplicationIconBadgeNumber(5);
  make(0x102);
  ASSERT_TRUE(bar->firstBtn());
  auto badge = bar->redDotBut();
  EXPECT_EQ(badge->superview().get(), bar->firstBtn().get());
  EXPECT_EQ(badge->frame(), cg::Rect(18, 6, 22, 15));
  EXPECT_EQ(badge->currentTitle(), "5");
  EXPECT_FALSE(badge->isHidden());
  auto bitmap = screen.driver.renderScreen(1);
  cg::Point c = ui::TestDriver::screenCenter(badge.get());
  // Samples 8 points left of the centre: inside the badge, which reaches 11 to each side, but
  // clear of the centred digit.
  cg::Pixel red = bitmap->pixelAtPoint(static_cast<int>(c.x) - 8, static_cast<int>(c.y));
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 60);

  app.setApplicationIconBadgeNumber(0);
  // The notification carries no count here, so the bar has to read the icon's number afresh.
  ns::NotificationCenter::defaultCenter().postNotificationName("REFRESH_MESSAGE_NUMBER");
  EXPECT_TRUE(badge->isHidden());
  app.setApplicationIconBadgeNumber(12);
  ns::NotificationCenter::defaultCenter().postNotificationName("REFRESH_MESSAGE_NUMBER");
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(badge->currentTitle(), "12");

  // A freed bar no longer listens.
  bar->removeFromSuperview();
  // Drops the fixture's hold after the window's is gone. The local badge pointer keeps just that
  // small view alive, and the post below must not call into the freed bar.
  bar.reset();
  ns::NotificationCenter::defaultCenter().postNotificationName("REFRESH_MESSAGE_NUMBER");
}
}  // namespace

namespace {
TEST_F(TitleTest, EditWatchListIconBesideTheTitleOrAtTheEdge) {
  make(0x141);
  auto* area = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagEditStock);
  ASSERT_TRUE(area && bar->thirdBtn());
  const cg::Rect T = bar->titlelabel()->frame();
  // The 20-point area starts 15 before the title's right end, so it spans 252.5 to 272.5, level
  // with the title's middle.
  EXPECT_EQ(area->frame(), cg::Rect(T.maxX() - 15, T.midY() - 10, 20, 20));
  screen.driver.tap(area);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"menu 3303"}));
  EXPECT_FALSE(bar->fourthBtn()->isHidden());  // the search button shares the bar

  // With the search function on, the search button is not made and the icon goes right.
  kvxtest::Bundle bundle;
  bundle.plist("kvxSystermSetting", ns::Dictionary{{"NSearchFunc", true}});
  writeImage(bundle, "KVXEditUserStock.png", 20, 20);
  // The settings must be written before the shared configuration is loaded again, and both must
  // happen before the next bar is made.
  KVXCSystermConfig::initShareClass();
  bar->removeFromSuperview();
  owner->log.clear();
  make(0x141);
  EXPECT_FALSE(bar->fourthBtn());
  area = bar->viewWithTag(KVXUIBaseTitleViewOld::kTagEditStock);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->frame().origin.x, 375 - 20);
  // Arrows afterwards: the right tap area steps to the next security again.
  bar->setNType(0x111);
  bar->setFrame(bar->frame());
  // The third button carried the edit icon in the previous layout; tag 0 shows it has gone back to
  // stepping. T comes from the first bar and still fits, as both bars are equally wide.
  EXPECT_EQ(bar->thirdBtn()->tag(), 0);
  screen.driver.tapAt(cg::Point(T.maxX() - 10, T.midY()));
  EXPECT_EQ(owner->log, (std::vector<std::string>{"next"}));
}
}  // namespace

namespace {
TEST_F(TitleTest, TypeWordsShowAndHideTheFixedLayoutsViews) {
  make(0);
  bar->setNType(8465);
  bar->setNsStockCode("600000");
  // Runs both fixed layouts once so that the views exist; after that the type words merely show or
  // hide them.
  bar->DealWithDetailTitle_iphone(cg::Rect(0, 20, 375, 44));
  bar->setNType(260);
  bar->DealWithDetailTitle(cg::Rect(0, 20, 375, 44));  // adds the edit button
  // A missing view is recorded as a failure and yields false, so the loop goes on without reading
  // through null.
  auto hidden = [&](int64_t tag) {
    auto* v = bar->viewWithTag(tag);
    EXPECT_TRUE(v) << tag;
    return v && v->isHidden();
  };
  struct Case {
    int32_t type;
    // True means hidden. 260 shows all the views, 8465 hides just the edit button, 8193 leaves
    // just the stock label, and 257 and 1281 hide them all.
    bool back, stock, arrows, edit;  // hidden
  } cases[] = {{257, true, true, true, true}, {260, false, false, false, false}, {8193, true, false, true, true},
               {8465, false, false, false, true}, {1281, true, true, true, true}};
  for (const auto& c : cases) {
    bar->setNType(c.type);
    EXPECT_EQ(hidden(KVXUIBaseTitleViewOld::kTagBack), c.back) << c.type;
    EXPECT_EQ(hidden(KVXUIBaseTitleViewOld::kTagFixedStock), c.stock) << c.type;
    EXPECT_EQ(hidden(KVXUIBaseTitleViewOld::kTagLeftArrow), c.arrows) << c.type;
    EXPECT_EQ(hidden(KVXUIBaseTitleViewOld::kTagRightArrow), c.arrows) << c.type;
    EXPECT_EQ(hidden(KVXUIBaseTitleViewOld::kTagFixedEdit), c.edit) << c.type;
  }
  bar->setNType(0x1001);  // any other word leaves them as they are
  // The last word of the table, 1281, had hidden this label, so it has to be hidden still.
  EXPECT_TRUE(hidden(KVXUIBaseTitleViewOld::kTagFixedStock));
}
}  // namespace
