/*
 * Drives both bars through simulated taps, title changes and layout passes, and checks the
 * buttons, frames and delegate reports that result. Tests that tap or animate put the view on a
 * test screen first, while pure layout and selection tests call the view directly. A recording
 * delegate keeps each sender and index, which is how the tests tell a report from the segment view
 * apart from one by the section around it.
 */
#include "KVXSegmentView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"

namespace {
struct Picks : ns::Object, kvxSegmentViewDelegate {
  // The sender pointers are only compared by identity, so nothing here keeps the views alive.
  std::vector<std::pair<ui::View*, int64_t>> got;
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override { got.emplace_back(&sender, index); }
};
}  // namespace

TEST(KVXSegmentView, TapsReportTheBarAndRepeatOnTheSelectedSegment) {
  uitest::Screen s;
  auto picks = std::make_shared<Picks>();
  auto bar = KVXSegmentView::initWithFrame(cg::Rect(0, 100, 300, 40), {"分时", "日K", "周K"});
  bar->setKvxDelegate(picks);
  s.window->addSubview(bar);
  s.driver.settle();
  s.driver.tap(bar->btnArray[1].get());
  // A second tap on the segment already selected must report again, hence two entries below.
  s.driver.tap(bar->btnArray[1].get());
  ASSERT_EQ(picks->got.size(), 2u);
  EXPECT_EQ(picks->got[0].first, bar.get());
  EXPECT_EQ(picks->got[1].second, 1);
  EXPECT_EQ(bar->GetCurrentSelBtn(), bar->btnArray[1].get());
  EXPECT_TRUE(bar->btnArray[1]->isSelected());
  // Tags are offset from the index: segment 2 carries 102.
  EXPECT_EQ(bar->btnArray[2]->tag(), 102);
}

TEST(KVXSegmentView, NewTitlesKeepButtonsWhenTheCountMatches) {
  uitest::Screen s;
  auto bar = KVXSegmentView::initWithFrame(cg::Rect(0, 0, 300, 40), {"a", "b"});
  auto first = bar->btnArray[0];
  // An empty list must not wipe the bar; a and b stay.
  bar->SetSegmentViewItems({});
  EXPECT_EQ(bar->ayTitle, (std::vector<std::string>{"a", "b"}));
  bar->SetSegmentViewItems({"c", "d"});
  EXPECT_EQ(bar->btnArray[0], first);
  EXPECT_EQ(first->titleForState(ui::ControlStateNormal), "c");
  bar->SetSegmentViewItems({"x", "y", "z"});
  EXPECT_EQ(bar->btnArray.size(), 3u);
  // The test's own shared pointer keeps the old button alive, so its removal from the bar can be
  // checked after the rebuild.
  EXPECT_EQ(first->superviewPtr(), nullptr);
}

TEST(KVXSegmentView, SelectionBeyondTheButtonsShowsNone) {
  auto bar = KVXSegmentView::initWithFrame(cg::Rect(0, 0, 300, 40), {"a", "b"});
  // Only indexes 0 and 1 exist, so 5 must clear the selected state of both buttons.
  bar->setCurrentSelected(5);
  EXPECT_EQ(bar->GetCurrentSelBtn(), nullptr);
  EXPECT_FALSE(bar->btnArray[0]->isSelected());
  EXPECT_FALSE(bar->btnArray[1]->isSelected());
}

TEST(KVXSegmentView, NarrowTitlesGetFittedWidthsAndWideOnesEqualWidths) {
  auto bar = KVXSegmentView::initWithFrame(cg::Rect(0, 0, 300, 40), {"a", "bbbb"});
  bar->layoutSubviews();
  ASSERT_EQ(bar->ajustWidthArray.size(), 2u);
  double w0 = bar->btnArray[0]->frame().size.width, w1 = bar->btnArray[1]->frame().size.width;
  EXPECT_LT(w0, w1);
  EXPECT_NEAR(w0 + w1, 300, 1e-9);
  // The second segment starts exactly where the first ends, so fitted widths leave no gap.
  EXPECT_EQ(bar->btnArray[1]->frame().origin.x, w0);
  auto wide = KVXSegmentView::initWithFrame(cg::Rect(0, 0, 40, 40),
                                            {"一个很长很长的标题", "另一个很长很长的标题"});
  wide->layoutSubviews();
  EXPECT_TRUE(wide->ajustWidthArray.empty());
  // Two long titles cannot fit in 40 points, so each button gets 40 / 2 = 20 and the second starts
  // at x 20.
  EXPECT_EQ(wide->btnArray[1]->frame(), cg::Rect(20, 0, 20, 40));
}

TEST(KVXSegmentView, UnderlineAppearsInPlaceThenSlides) {
  uitest::Screen s;
  auto bar = KVXSegmentView::initWithFrame(cg::Rect(0, 100, 300, 40), {"分时", "日K", "周K"});
  s.window->addSubview(bar);
  bar->layoutSubviews();
  cg::Rect first = bar->selView->frame();
  EXPECT_EQ(first.size.height, 2);
  // The underline sits on the bottom edge: 40 - 2 = 38.
  EXPECT_EQ(first.origin.y, 38);
  EXPECT_NEAR(first.midX(), bar->btnArray[0]->frame().midX(), 0.01);
  bar->setCurrentSelected(2);
  // The slide is animated, so the clock has to advance before the final position is read.
  s.driver.advance(1);
  EXPECT_NEAR(bar->selView->frame().midX(), bar->btnArray[2]->frame().midX(), 0.01);
}

TEST(KVXSegmentView, MarkerIsSmallAndRaisedAndTitlesCanBeRestored) {
  auto bar = KVXSegmentView::initWithFrame(cg::Rect(0, 0, 300, 40), {"分钟", "日K"});
  std::string menuTitle = std::string("5分钟") + kvxSegmentMarker;
  // Setting the title on the button leaves ayTitle alone, which gives reducedTitle something to go
  // back to.
  bar->btnArray[0]->setTitle(menuTitle, ui::ControlStateNormal);
  bar->setBtnAttributes(*bar->btnArray[0], menuTitle);
  cg::Font small("HelveticaNeue", 9);
  auto& label = *bar->btnArray[0];
  label.layoutSubviews();
  const auto& a = label.titleLabel()->attributedText();
  ASSERT_TRUE(a);
  auto at = a->attributesAt(3);  // the marker run, after three UTF-16 units
  ASSERT_TRUE(at.font);
  EXPECT_EQ(at.font->pointSize(), 9);
  ASSERT_TRUE(at.baselineOffset);
  // The marker is raised by a quarter of the line height of its own 9-point font, not of the
  // title's font.
  EXPECT_NEAR(*at.baselineOffset, small.lineHeight() / 4, 1e-9);
  bar->reducedTitle();
  EXPECT_EQ(bar->btnArray[0]->titleForState(ui::ControlStateNormal), "分钟");
}

TEST(KVXSegSectionView, ReportsItselfAndResetsTheSelectedColour) {
  uitest::Screen s;
  auto picks = std::make_shared<Picks>();
  auto section = KVXSegSectionView::initWithFrame(cg::Rect(), {"五档", "明细", "分价"}, picks);
  s.window->addSubview(section);
  // The section starts with an empty frame; giving it a size later must resize segControl to fill
  // it.
  section->setFrame(cg::Rect(0, 200, 330, 36));
  s.driver.settle();
  EXPECT_EQ(section->segControl->frame(), cg::Rect(0, 0, 330, 36));
  s.driver.tap(section->segControl->btnArray[2].get());
  ASSERT_EQ(picks->got.size(), 1u);
  EXPECT_EQ(picks->got[0].first, section.get());
  EXPECT_EQ(picks->got[0].second, 2);
  EXPECT_EQ(section->getCurrentIndex(), 2);
  // Red is set first so that the check below proves setCurrentSelect put the theme colour back.
  section->segControl->setSelTextolor(cg::Color::red());
  section->setCurrentSelect(0);
  EXPECT_TRUE(kvxtest::sameRGB(section->segControl->selTextolor, 255, 180, 21));
  // A report from another bar is ignored.
  auto other = KVXSegmentView::initWithFrame(cg::Rect(0, 0, 100, 30), {"x"});
  section->kvxSegmentView_didSelectAtIndex(*other, 0);
  EXPECT_EQ(picks->got.size(), 1u);
  // The index is kept as given although no button matches it, so 9 comes back.
  section->setCurrentSelect(9);
  EXPECT_EQ(section->GetCurrentSelBtn(), nullptr);
  EXPECT_EQ(section->getCurrentIndex(), 9);
}
