// The tips strip: rows and slots, items without titles, labels kept until clearViews.
#include "kvxTipsView.h"

#include <gtest/gtest.h>

#include "KVXPriceData.h"
#include "kvxThemeColor.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/TestSupport_test.h"

namespace {

ns::Value tipItem(const std::string& title, const std::string& value, std::optional<cg::Color> c = std::nullopt) {
  ns::Dictionary d{{"kvxTitle", ns::Value(title)}, {kvxValueKey, ns::Value(value)}};
  if (c) d.set(kvxColorKey, ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<kvxColorObj>(*c))));
  return ns::Value(std::move(d));
}

struct TipsTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<kvxTipsView> tips = std::make_shared<kvxTipsView>(cg::Rect(0, 0, 415, 57));
  void SetUp() override { screen.window->addSubview(tips); }
  void show(int n, int64_t perRow, bool titles = true) {
    ns::Array items;
    for (int i = 0; i < n; ++i) items.push_back(tipItem(titles ? "价:" : "", std::to_string(i)));
    tips->setNNumberOfLines(perRow);
    tips->setContent(items);
    tips->layoutIfNeeded();
  }
  ui::Label* value(int i) { return tips->viewWithTagAs<ui::Label>(kvxTipsView::kValueTag + i); }
  ui::Label* title(int i) { return tips->viewWithTagAs<ui::Label>(kvxTipsView::kTitleTag + i); }
  // The slot of an item: from its title's x (or value's) to the value's right edge.
  cg::Rect slot(int i) {
    cg::Rect v = value(i)->frame();
    double x = title(i) ? title(i)->frame().origin.x : v.origin.x;
    return cg::Rect(x, v.origin.y, v.origin.x + v.size.width - x, v.size.height);
  }
};

TEST_F(TipsTest, RowsAndSlots) {
  const struct {
    int items;
    int64_t perRow;
    int rows, slotsPerRow;
  } cases[] = {{7, 4, 2, 4}, {8, 4, 2, 4}, {3, 4, 1, 3}, {5, 0, 1, 5}, {5, -1, 1, 5}};
  for (const auto& c : cases) {
    tips->clearViews();
    show(c.items, c.perRow);
    const double h = (57.0 - 6 - (c.rows + 1)) / c.rows, u = (415.0 - 10 - 5.0 * c.slotsPerRow - 1) / c.slotsPerRow;
    for (int i = 0; i < c.items; ++i) {
      SCOPED_TRACE(testing::Message() << c.items << " by " << c.perRow << " item " << i);
      const cg::Rect s = slot(i);
      EXPECT_DOUBLE_EQ(s.origin.x, 5 + (i % c.slotsPerRow) * (u + 5));
      // Each label is centred on its row and at least as tall as the row and its line.
      EXPECT_DOUBLE_EQ(s.origin.y + s.size.height / 2, (i / c.slotsPerRow) * (h + 1) + h / 2);
      EXPECT_DOUBLE_EQ(s.size.width, u);
      EXPECT_GE(s.size.height, h);
      EXPECT_GE(s.size.height, cg::sizeWithFont("量", value(i)->font()).height);
      EXPECT_EQ(value(i)->text(), std::to_string(i));
      EXPECT_EQ(title(i)->text(), "价:");
    }
  }
}

// The K-line's two rows in a tab bar's height: neither line is cut at its label's edge, and
// the lower one stays above the strip's bottom line.
TEST_F(TipsTest, TwoRowsInATabBarsHeightAreNotCut) {
  tips->setFrame(cg::Rect(0, 0, 375, 32));
  show(8, 4);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const cg::Rect f = value(i)->frame();
    EXPECT_GE(f.size.height, cg::sizeWithFont(value(i)->text(), value(i)->font()).height);
    EXPECT_LE(f.maxY(), tips->pLineView->frame().origin.y + 0.01);
  }
  EXPECT_LT(value(3)->frame().maxY(), value(4)->frame().maxY());
}

TEST_F(TipsTest, UntitledItemTakesItsSlotAndColours) {
  ns::Array items{tipItem("", "10.50", cg::Color::rgb255(230, 0, 0)), tipItem("量:", "1200")};
  tips->setNNumberOfLines(2);
  tips->setContent(items);
  tips->layoutIfNeeded();
  EXPECT_EQ(title(0), nullptr);
  const double u = (415.0 - 10 - 10 - 1) / 2;
  EXPECT_DOUBLE_EQ(value(0)->frame().origin.x, 5);
  EXPECT_DOUBLE_EQ(value(0)->frame().size.width, u);
  EXPECT_EQ(value(0)->textColor(), cg::Color::rgb255(230, 0, 0));
  EXPECT_EQ(value(1)->textColor(), kvxThemeTextColorLabel());
  EXPECT_GT(value(1)->frame().origin.x, title(1)->frame().origin.x);
}

TEST_F(TipsTest, FewerItemsKeepOldLabelsUntilCleared) {
  show(4, 4);
  show(2, 4);
  ASSERT_NE(value(3), nullptr);
  EXPECT_EQ(value(3)->text(), "3");
  EXPECT_EQ(tips->ayViews.size(), 8u);
  tips->clearViews();
  EXPECT_EQ(tips->nNumberOfLines(), 0);
  EXPECT_TRUE(tips->ayViews.empty());
  EXPECT_EQ(value(0), nullptr);
  // No items: only the line.
  tips->setContent({});
  tips->layoutIfNeeded();
  ASSERT_NE(tips->pLineView, nullptr);
  EXPECT_EQ(tips->pLineView->frame(), cg::Rect(0, 54, 415, 1));
  EXPECT_EQ(tips->subviews().size(), 1u);
}

}  // namespace
