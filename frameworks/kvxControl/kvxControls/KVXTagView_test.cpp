/*
 * Checks the tag bar through its public fields, real taps and a delegate that logs its calls, and
 * then the page control through its page views. Each bar test goes through makeBar, which gives a
 * bar of 320 by 40, and the expected widths and positions follow from that size. The delegate is
 * set after the layout, as building the buttons does not call it.
 */
#include "KVXTagView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxPageControl.h"
#include "kvxSize.h"

namespace {
// Writes both callbacks into one log, so a test can check their order as well as their arguments.
// Entries read "will:tag@index" or "click:tag@index", with "nil" for a null button.
struct TagOwner : kvxTagViewDelegate {
  std::vector<std::string> log;
  int64_t veto = -1;  // the tag that needs a login first
  std::optional<bool> kvxTagView_willSelectOnClick(KVXTagView&, ui::Button* b, int64_t current) override {
    log.push_back("will:" + std::string(b ? std::to_string(b->tag()) : "nil") + "@" + std::to_string(current));
    // Answers with an explicit true or false, never nullopt. A null button is always allowed.
    return !(b && b->tag() == veto);
  }
  void kvxTagView_OnButtonClick(KVXTagView&, ui::Button* b, int64_t index) override {
    log.push_back("click:" + std::string(b ? std::to_string(b->tag()) : "nil") + "@" + std::to_string(index));
  }
};

std::shared_ptr<KVXTagView> makeBar(uitest::Screen& s, std::vector<std::string> entries) {
  auto bar = KVXTagView::init();
  // The entries must be there before setFrame, which reads them to make the buttons.
  bar->ayData = std::move(entries);
  s.window->addSubview(bar);
  bar->setFrame(cg::Rect(0, 100, 320, 40));
  return bar;
}
}  // namespace

TEST(KVXTagView, FixedWidthEntriesShareTheRest) {
  uitest::Screen s;
  // The third entry has an empty fifth field and so shares the rest, while the sixth field of the
  // fourth changes nothing. All four come out 80 wide, and the last starts at 3 * 80 = 240.
  auto bar = makeBar(s, {"买入|1", "卖出|2|x|y|80", "撤单|3|a|b|", "持仓|4|a|b|80|more"});
  ASSERT_EQ(bar->ayButton.size(), 4u);
  // 320 - 160 fixed over the two others.
  EXPECT_EQ(bar->ayButton[0]->frame(), cg::Rect(0, 1, 80, 40));
  EXPECT_EQ(bar->ayButton[1]->frame(), cg::Rect(80, 1, 80, 40));
  EXPECT_EQ(bar->ayButton[2]->frame().size.width, 80);
  EXPECT_EQ(bar->ayButton[3]->frame().origin.x, 240);
  EXPECT_EQ(bar->ayButton[1]->tag(), 2);
  EXPECT_TRUE(bar->ayButton[0]->isSelected());
}

TEST(KVXTagView, EntryWithoutANumberGetsNoButtonButKeepsItsShare) {
  uitest::Screen s;
  // The middle entry counts in the division by three but does not move x on. The second button
  // therefore follows the first directly, and the free third is at the right end.
  auto bar = makeBar(s, {"买入|1", "空", "卖出|2"});
  ASSERT_EQ(bar->ayButton.size(), 2u);
  EXPECT_NEAR(bar->ayButton[0]->frame().size.width, 320.0 / 3, 1e-9);
  EXPECT_NEAR(bar->ayButton[1]->frame().origin.x, 320.0 / 3, 1e-9);
}

TEST(KVXTagView, PngCaptionIsAnImage) {
  kvxtest::Bundle bundle;
  auto png = cg::Image::withColor(cg::Color::red(), {10, 10})->pngData();
  // The image has to be on disk before makeBar, because the layout loads it by name.
  bundle.write("kvx.bundle/image/a.png", std::string(png.begin(), png.end()));
  uitest::Screen s;
  auto bar = makeBar(s, {"a.png|1", "卖出|2"});
  EXPECT_TRUE(bar->ayButton[0]->backgroundImageForState(ui::ControlStateNormal));
  EXPECT_FALSE(bar->ayButton[0]->titleForState(ui::ControlStateNormal).value_or("").size());
}

TEST(KVXTagView, TapSelectsAndMovesTheUnderline) {
  uitest::Screen s;
  auto owner = std::make_shared<TagOwner>();
  // Tags 11 to 13 differ from the indexes 0 to 2, so the log shows which of the two was passed.
  auto bar = makeBar(s, {"买入|11", "卖出|12", "撤单|13"});
  bar->setDelegate(owner);
  s.driver.tap(bar->ayButton[2].get());
  s.driver.advance(1);
  // The question carries the index still selected, 0, and the report the new one, 2.
  EXPECT_EQ(owner->log, (std::vector<std::string>{"will:13@0", "click:13@2"}));
  EXPECT_EQ(bar->nDefaultSelectIndex, 2);
  EXPECT_EQ(bar->nPreSelectIndex, 0);
  EXPECT_TRUE(bar->ayButton[2]->isSelected());
  EXPECT_FALSE(bar->ayButton[0]->isSelected());
  cg::Rect line = bar->selectedSegmentLayer->frame();
  EXPECT_EQ(line.size.height, 2);
  EXPECT_EQ(line.origin.y, 38);
  EXPECT_NEAR(line.size.width, kvxSizeWithFont("撤单", cg::Font("HelveticaNeue", 16)).width, 0.01);
  EXPECT_NEAR(line.midX(), bar->ayButton[2]->frame().midX(), 0.01);
}

TEST(KVXTagView, VetoLeavesTheSelection) {
  uitest::Screen s;
  auto owner = std::make_shared<TagOwner>();
  owner->veto = 12;
  auto bar = makeBar(s, {"买入|11", "卖出|12"});
  bar->setDelegate(owner);
  cg::Rect before = bar->selectedSegmentLayer->frame();
  s.driver.tap(bar->ayButton[1].get());
  // A veto ends the click after the question: no report follows, and selection and underline stay
  // as they were.
  EXPECT_EQ(owner->log, (std::vector<std::string>{"will:12@0"}));
  EXPECT_EQ(bar->nDefaultSelectIndex, 0);
  EXPECT_TRUE(bar->ayButton[0]->isSelected());
  EXPECT_EQ(bar->selectedSegmentLayer->frame(), before);
}

TEST(KVXTagView, SelectingOutsideUnselectsAllAndStillReports) {
  uitest::Screen s;
  auto owner = std::make_shared<TagOwner>();
  auto bar = makeBar(s, {"买入|11", "卖出|12"});
  bar->setDelegate(owner);
  // Two buttons make 5 invalid, yet the call returns true because only a veto returns false.
  EXPECT_TRUE(bar->kvxTagView_setSelectIndex(5));
  EXPECT_EQ(bar->nDefaultSelectIndex, 0);
  EXPECT_FALSE(bar->ayButton[0]->isSelected());
  EXPECT_FALSE(bar->ayButton[1]->isSelected());
  EXPECT_EQ(owner->log.back(), "click:nil@0");
}

TEST(kvxPageControl, ImagesStandAtTheirOwnWidthsAroundTheCentre) {
  uitest::Screen s;
  struct Pages : kvxPageControlDelegate {
    std::vector<int64_t> pages;
    void kvxPageControl_didUpdateTpPage(kvxPageControl&, int64_t p) override { pages.push_back(p); }
  };
  auto owner = std::make_shared<Pages>();
  auto pc = std::make_shared<kvxPageControl>(cg::Rect(0, 0, 200, 20));
  pc->setDelegate(owner);
  s.window->addSubview(pc);
  pc->setImage(cg::Image::withColor(cg::Color::gray(), {10, 10}), cg::Image::withColor(cg::Color::red(), {10, 10}),
               "a");
  pc->setPattern("aaa");
  EXPECT_EQ(pc->numberOfPages(), 3);
  pc->setPage(1);
  ASSERT_EQ(pc->pageViews.size(), 3u);
  // start is 72.5, so the second image is expected at 87.5. The y of 5 centres an image 10 high in
  // a control 20 high.
  double start = (200 - 55) / 2.0;
  EXPECT_EQ(pc->pageViews[0]->frame(), cg::Rect(start, 5, 10, 10));
  EXPECT_EQ(pc->pageViews[1]->frame().origin.x, start + 15);
  EXPECT_TRUE(pc->pageViews[1]->isHighlighted());
  EXPECT_FALSE(pc->pageViews[0]->isHighlighted());
  pc->setPage(1);
  // Setting the page that is already shown is reported again, hence two equal entries.
  EXPECT_EQ(owner->pages, (std::vector<int64_t>{1, 1}));
  pc->tapped(*pc->pageViews[2]);
  EXPECT_EQ(pc->page(), 2);
  pc->removeAllObjects();
  EXPECT_TRUE(pc->pageViews.empty());
  EXPECT_EQ(pc->page(), 0);
  // The view for the key can still be fetched after the removal, but its image is gone.
  EXPECT_TRUE(pc->imageViewForKey("a")->image() == nullptr);
}
