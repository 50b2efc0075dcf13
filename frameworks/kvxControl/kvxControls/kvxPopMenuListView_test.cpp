#include "kvxPopMenuListView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"

namespace {
struct MenuOwner : ns::Object, kvxPopMenuListViewDelegate {
  std::vector<std::string> log;
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t i, const ns::Value& data) override {
    std::string d = data.isDictionary() ? data.dictionary().get(kvxPopMenuButtonTag).stringValue() : "nil";
    log.push_back("select:" + std::to_string(i) + ":" + d);
  }
  void kvxPopMenuListView_didDisappearAtnIndex(kvxPopMenuListView&, int64_t i, const ns::Value& data) override {
    log.push_back("gone:" + std::to_string(i) + ":" + (data.isNull() ? "nil" : "data"));
  }
};

ns::Array entries(int n) {
  ns::Array a;
  for (int i = 0; i < n; ++i)
    a.push_back(ns::Dictionary{{kvxPopMenuTitle, "项" + std::to_string(i)}, {"kvxValue", i}});
  return a;
}

kvxPopMenuListView* shown(uitest::Screen& s) {
  return dynamic_cast<kvxPopMenuListView*>(s.driver.findByTag(kvxPopOverTag, s.window.get()));
}
}  // namespace

TEST(kvxPopMenuListView, RowTapSelectsThenDisappears) {
  uitest::Screen s;
  auto owner = std::make_shared<MenuOwner>();
  auto menu = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 100, 60, 30), owner, entries(3), -1);
  ASSERT_TRUE(menu);
  s.driver.advance(1);
  EXPECT_EQ(menu->alpha(), 1);
  EXPECT_EQ(menu->nTag, 30600);
  ui::View* row = s.driver.findByText("项1", menu.get());
  ASSERT_NE(row, nullptr);
  s.driver.tap(row);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"select:1:nil", "gone:1:nil"}));
  s.driver.advance(1);
  EXPECT_EQ(shown(s), nullptr);
  EXPECT_EQ(menu->GetCurrentSelectData().dictionary().get("kvxValue").intValue(), 1);
}

TEST(kvxPopMenuListView, BottomButtonReportsItsDictionary) {
  uitest::Screen s;
  auto owner = std::make_shared<MenuOwner>();
  std::vector<ns::Dictionary> buttons{
      {{kvxPopMenuButtonText, "取消"}, {kvxPopMenuButtonTag, "cancel"}, {kvxPopMenuButtonColor, "0,169,248"}}};
  auto menu = kvxPopMenuListView::kvxPopMenuListViewShowWithPosition(2, owner, entries(2), 0, 200, 44, 15, "操作", 7,
                                                                     buttons);
  ASSERT_TRUE(menu);
  s.driver.advance(1);
  // Title and one button at the bottom placement: the box ends 6 points above the bottom.
  cg::Rect box = menu->pBackView->frame();
  EXPECT_EQ(box.origin.y + box.size.height, menu->bounds().size.height - 6);
  auto* button = dynamic_cast<ui::Button*>(menu->viewWithTag(4660));
  ASSERT_NE(button, nullptr);
  s.driver.tap(button);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"select:-1:cancel", "gone:0:nil"}));
}

TEST(kvxPopMenuListView, TouchOutsideOnlyDisappears) {
  uitest::Screen s;
  auto owner = std::make_shared<MenuOwner>();
  auto menu = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 100, 60, 30), owner, entries(3), -1);
  s.driver.advance(1);
  s.driver.tapAt(cg::Point(10, 600));
  EXPECT_EQ(owner->log, (std::vector<std::string>{"gone:-1:nil"}));
}

TEST(kvxPopMenuListView, SecondRequestClosesTheShownMenu) {
  uitest::Screen s;
  auto owner = std::make_shared<MenuOwner>();
  auto first = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 100, 60, 30), owner, entries(3), 0);
  ASSERT_TRUE(first);
  EXPECT_FALSE(kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(), owner, ns::Array{}, 0));
  EXPECT_EQ(shown(s), first.get());  // no entries: the shown one stays
  EXPECT_FALSE(kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 100, 60, 30), owner, entries(3), 0));
  EXPECT_EQ(shown(s), nullptr);
  EXPECT_TRUE(owner->log.empty());
}

TEST(kvxPopMenuListView, LayoutRules) {
  uitest::Screen s;  // 375 x 667
  auto owner = std::make_shared<MenuOwner>();
  // More entries than rows shown: 6 points more and the list scrolls.
  auto m = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 100, 60, 30), owner, entries(8), 0, 100,
                                                                40, 13);
  EXPECT_EQ(m->pBackView->frame().size.height, 5 * 40 + 6);
  EXPECT_EQ(m->pBackView->frame().origin.y, 137);
  EXPECT_EQ(m->nPosition, 0);
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  s.driver.advance(1);
  // Small sizes are raised; an anchor at the right edge pulls the box in.
  m = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(360, 100, 10, 30), owner, entries(2), 0, 20, 10, 13);
  EXPECT_EQ(m->fCellWidth, 30);
  EXPECT_EQ(m->fCellHeight, 20);
  EXPECT_EQ(m->pBackView->frame().origin.x, 375 - 30 - 5);
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  s.driver.advance(1);
  // Near the bottom: above, arrow down.
  m = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 620, 60, 30), owner, entries(3), 0, 100, 40,
                                                          13);
  EXPECT_EQ(m->nPosition, 1);
  EXPECT_EQ(m->pBackView->frame().origin.y + m->pBackView->frame().size.height, 620 - 7);
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  s.driver.advance(1);
  // A zero-width anchor is no anchor.
  m = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 100, 0, 30), owner, entries(3), 0, 100, 40,
                                                          13);
  EXPECT_EQ(m->pBackView->frame().origin.x, (375 - 100) / 2.0);
  EXPECT_EQ(m->pBackView->frame().origin.y, (667 - 120) / 2.0);
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  s.driver.advance(1);
  // Too tall for either side: the larger side, whole on screen.
  m = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 200, 60, 30), owner, entries(30), 0, 100, 40,
                                                          13, 9, 0, 30, cg::AffineTransform());
  cg::Rect box = m->pBackView->frame();
  EXPECT_GE(box.origin.y, 7);
  EXPECT_LE(box.origin.y + box.size.height, 667 - 7);
  EXPECT_EQ(m->nPosition, 0);
  EXPECT_EQ(m->fCellWidth, 120);
}

TEST(kvxPopMenuListView, ArrowIsDrawnTowardsTheAnchor) {
  uitest::Screen s;
  s.window->setBackgroundColor(cg::Color::black());
  auto owner = std::make_shared<MenuOwner>();
  auto m = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(cg::Rect(100, 100, 60, 30), owner, entries(3), 1);
  s.driver.advance(1);
  auto bmp = s.driver.renderScreen(1);
  ASSERT_TRUE(bmp);
  // Inside the arrow, between the anchor's bottom and the box's top.
  cg::Pixel p = bmp->pixelAtPoint(130, 135);
  cg::Pixel outside = bmp->pixelAtPoint(100, 133);
  EXPECT_EQ(p, (cg::Pixel{255, 255, 255, 255}));  // the box colour
  EXPECT_EQ(outside, (cg::Pixel{0, 0, 0, 255}));
  EXPECT_TRUE(bmp->writePNG((kvx::testing::appHome() / "pop_menu.png").string()));
}
