// Observers of a scroll view's content size: told old and new size after a change only, in
// order, and removable while they are told.
#include <gtest/gtest.h>

#include <vector>

#include "ScrollView.h"
#include "TableView.h"
#include "TestSupport_test.h"

TEST(ScrollViewSizeObservers, ToldOfChangesOnlyAndRemovable) {
  ui::ScrollView s(cg::Rect(0, 0, 100, 100));
  std::vector<std::pair<cg::Size, cg::Size>> seen;
  // Declared ahead of the observer that captures it by reference: the token is known only once
  // addContentSizeObserver returns, and the observer reads it later, when it is told.
  int64_t second = 0;
  int secondCalls = 0;
  const int64_t first = s.addContentSizeObserver([&](ui::ScrollView&, cg::Size o, cg::Size n) { seen.emplace_back(o, n); });
  second = s.addContentSizeObserver([&](ui::ScrollView& v, cg::Size, cg::Size) {
    ++secondCalls;
    // Removing itself during its first notice must neither disturb the running call nor let it
    // hear the second change.
    v.removeContentSizeObserver(second);
  });
  EXPECT_EQ(s.contentSizeObserverCount(), 2u);
  s.setContentSize({100, 300});
  s.setContentSize({100, 300});  // no change: nobody is told
  s.setContentSize({100, 50});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(cg::Size(0, 0), cg::Size(100, 300)));
  EXPECT_EQ(seen[1], std::make_pair(cg::Size(100, 300), cg::Size(100, 50)));
  EXPECT_EQ(secondCalls, 1);
  s.removeContentSizeObserver(first);
  // The second observer had already taken itself out, so removing the first leaves none.
  EXPECT_EQ(s.contentSizeObserverCount(), 0u);
}

namespace {
struct SvoRows : ui::TableViewDataSource {
  int64_t rows = 3;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return rows; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    return t.dequeueReusableCellWithIdentifier("c", ip);
  }
};
}  // namespace

TEST(ScrollViewSizeObservers, ATableReloadTellsItsNewHeight) {
  uitest::Screen s;
  auto table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 375, 400));
  table->registerClass<ui::TableViewCell>("c");
  auto rows = std::make_shared<SvoRows>();
  // No height is negative, so a -1 left here would mean the observer was not told at all.
  double told = -1;
  table->addContentSizeObserver([&](ui::ScrollView&, cg::Size, cg::Size n) { told = n.height; });
  s.window->addSubview(table);
  table->setDataSource(rows);
  s.driver.settle();
  // The rows set no height, so 44 points each are expected: 132 for three, then 440 for ten after
  // the reload.
  EXPECT_NEAR(told, 3 * 44, 1e-9);
  rows->rows = 10;
  table->reloadData();
  s.driver.settle();
  EXPECT_NEAR(told, 10 * 44, 1e-9);
}
