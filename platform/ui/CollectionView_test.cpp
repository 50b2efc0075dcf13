/*
 * Checks frames, cell reuse, update checks, taps and paging of the collection view against small
 * data sources in a test window. The fixture builds a vertical grid with a thousand items, while
 * the horizontal and footer tests build views of their own. Expected frames are worked out by hand
 * from sizes, spacings and insets, so a change to the layout rules shows up as a wrong number
 * here. The view holds its data source and delegate weakly, so the tests keep the shared pointers
 * alive themselves.
 */
#include "CollectionView.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

// Data source and flow delegate in one, with one section per entry in counts. Tests edit counts
// directly to play a model that changed, or one that did not.
struct Items : ui::CollectionViewDataSource, ui::CollectionViewDelegateFlowLayout {
  std::vector<int64_t> counts{1000};
  std::vector<ui::IndexPath> selected;
  int64_t numberOfSectionsInCollectionView(ui::CollectionView&) override { return static_cast<int64_t>(counts.size()); }
  int64_t numberOfItemsInSection(ui::CollectionView&, int64_t s) override { return counts[static_cast<size_t>(s)]; }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override {
    return c.dequeueReusableCellWithReuseIdentifier("item", ip);
  }
  ui::ViewPtr viewForSupplementaryElementOfKind(ui::CollectionView&, const std::string&, const ui::IndexPath&) override {
    // A fresh plain view for each request; not being a CollectionReusableView, it is never pooled.
    return std::make_shared<ui::View>();
  }
  void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) override { selected.push_back(ip); }
};

struct CollectionFixture : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<Items> items = std::make_shared<Items>();
  std::shared_ptr<ui::CollectionView> view;
  void SetUp() override {
    ui::CollectionViewFlowLayout layout;
    layout.itemSize = {100, 100};
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 20;
    layout.sectionInset = {10, 15, 10, 15};
    // The width of 0 does not hide the header: the vertical layout uses the view's width and only
    // takes the 30 from here.
    layout.headerReferenceSize = {0, 30};
    view = std::make_shared<ui::CollectionView>(cg::Rect(0, 0, 375, 667), layout);
    view->registerClass("item", [] { return std::make_shared<ui::CollectionViewCell>(); });
    screen.window->addSubview(view);
    view->setDataSource(items);
    view->setFlowDelegate(items);
    screen.driver.settle();
  }
};

TEST_F(CollectionFixture, FlowLayoutWrapsItemsByWidthAndInsets) {
  // 15 + 100 + 10 + 100 + 10 + 100 = 335 <= 360: three a line.
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 0}), cg::Rect(15, 40, 100, 100));
  // Third in the line: 15 + 2 * (100 + 10) = 235. The item after it wraps to y = 40 + 100 + 20 =
  // 160.
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2}), cg::Rect(235, 40, 100, 100));
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 3}), cg::Rect(15, 160, 100, 100));
  // 334 lines of 100 with 333 gaps of 20, header 30, insets 10 + 10.
  EXPECT_EQ(view->contentSize().height, 30 + 10 + 334 * 100 + 333 * 20 + 10);
  EXPECT_NE(view->supplementaryView(ui::CollectionElementKindSectionHeader, 0), nullptr);
}

TEST_F(CollectionFixture, OnlyVisibleItemsHaveCellsAndTheyAreReused) {
  size_t first = view->visibleCells().size();
  EXPECT_EQ(first, 18u);  // six lines of three reach into 667 points
  // Lines repeat every 120 points, so 667 points can touch seven lines at most, or 21 cells. The
  // limit of 18 + 6 therefore holds only if cells that scroll off are used again.
  for (int i = 1; i <= 100; ++i) view->setContentOffset({0, i * 50.0});
  EXPECT_LE(view->cellsCreated(), first + 6);
  // The last offset is 5000, far below the first line.
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);
}

TEST_F(CollectionFixture, UpdatesCheckedAgainstTheDataSource) {
  // The data source changes first, because the insert is checked against it before the call
  // returns.
  items->counts[0] = 1001;
  view->insertItemsAtIndexPaths({{0, 0}});
  EXPECT_TRUE(view->lastUpdateError().empty());
  EXPECT_EQ(view->numberOfItemsInSection(0), 1001);
  // Starts as true, so that false below proves the completion ran.
  bool result = true;
  // The delete is nested and therefore only records its -2; the outer call compares 1001 - 2 = 999
  // with the data source.
  view->performBatchUpdates([&] { view->deleteItemsAtIndexPaths({{0, 0}, {0, 1}}); }, [&](bool ok) { result = ok; });
  EXPECT_FALSE(result);  // the data source still says 1001
  EXPECT_FALSE(view->lastUpdateError().empty());
  // The failed update fell back to a reload, which takes the data source's count.
  EXPECT_EQ(view->numberOfItemsInSection(0), 1001);
}

TEST_F(CollectionFixture, ReloadOfOneItemKeepsTheOthersAndTapSelects) {
  auto keep = view->cellForItemAtIndexPath({0, 1});
  view->reloadItemsAtIndexPaths({{0, 0}});
  // The same cell object, not an equal one: a reload of one item must leave its neighbours' cells
  // in place.
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 1}), keep);
  screen.driver.tap(view->cellForItemAtIndexPath({0, 4}).get());
  EXPECT_EQ(items->selected, (std::vector<ui::IndexPath>{{0, 4}}));
  EXPECT_TRUE(view->cellForItemAtIndexPath({0, 4})->isSelected());
}

// A sideways pager: items flow down a column and wrap to the next column; whole-size items
// give one a page, and paging comes to rest on a page.
TEST(CollectionHorizontal, ItemsFlowInColumnsAndPageSideways) {
  uitest::Screen screen;
  auto items = std::make_shared<Items>();
  items->counts = {5};
  ui::CollectionViewFlowLayout layout;
  layout.scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
  layout.itemSize = {320, 480};
  layout.minimumLineSpacing = 0;
  layout.minimumInteritemSpacing = 0;
  auto pager = std::make_shared<ui::CollectionView>(cg::Rect(0, 0, 320, 480), layout);
  pager->registerClass("item", [] { return std::make_shared<ui::CollectionViewCell>(); });
  pager->pagingEnabled = true;
  screen.window->addSubview(pager);
  pager->setDataSource(items);
  screen.driver.settle();
  // An item fills the whole height, so a second one never fits below it and each gets its own
  // column: the fourth starts at 3 * 320 = 960.
  EXPECT_EQ(pager->frameForItemAtIndexPath({0, 0}), cg::Rect(0, 0, 320, 480));
  EXPECT_EQ(pager->frameForItemAtIndexPath({0, 3}), cg::Rect(960, 0, 320, 480));
  EXPECT_EQ(pager->contentSize(), cg::Size(1600, 480));
  // The second page begins exactly at the right edge of the view, so sharing an edge must not
  // count as visible.
  EXPECT_EQ(pager->visibleCells().size(), 1u);
  screen.driver.swipe(pager.get(), ui::TestDriver::Direction::Left, 200);
  // Gives the paging time to come to rest before the offset is read.
  screen.driver.advance(1);
  EXPECT_EQ(pager->contentOffset(), cg::Point(320, 0));
  pager->scrollToItemAtIndexPath({0, 4}, false);
  // 4 * 320 = 1280, which is also the furthest offset: 1600 of content less 320 of view.
  EXPECT_EQ(pager->contentOffset().x, 1280);
  ASSERT_TRUE(pager->cellForItemAtIndexPath({0, 4}));

  // Small items: two a column with spacing, the next column after the line spacing.
  layout.itemSize = {100, 200};
  // The pager took the layout by value, so these changes reach only the new grid.
  layout.minimumInteritemSpacing = 10;
  layout.minimumLineSpacing = 20;
  layout.sectionInset = {5, 7, 5, 7};
  auto grid = std::make_shared<ui::CollectionView>(cg::Rect(0, 0, 320, 480), layout);
  grid->registerClass("item", [] { return std::make_shared<ui::CollectionViewCell>(); });
  screen.window->addSubview(grid);
  grid->setDataSource(items);
  screen.driver.settle();
  // The second item is at 5 + 200 + 10 = 215 and ends at 415, within the limit of 475. The third
  // does not fit below it and starts a column at 7 + 100 + 20 = 127.
  EXPECT_EQ(grid->frameForItemAtIndexPath({0, 1}), cg::Rect(7, 215, 100, 200));
  EXPECT_EQ(grid->frameForItemAtIndexPath({0, 2}), cg::Rect(127, 5, 100, 200));
  // Five items at two a column make three columns.
  EXPECT_EQ(grid->contentSize(), cg::Size(7 + 3 * 100 + 2 * 20 + 7, 480));
}

// Footers by kind and identifier: a reload hands the same views back, one pool per pair.
TEST(CollectionFooters, ReusedByKindAndIdentifier) {
  uitest::Screen screen;
  struct Footers : ui::CollectionViewDataSource, ui::CollectionViewDelegateFlowLayout {
    std::vector<ui::View*> given;
    int64_t numberOfSectionsInCollectionView(ui::CollectionView&) override { return 2; }
    int64_t numberOfItemsInSection(ui::CollectionView&, int64_t s) override { return s == 0 ? 3 : 0; }
    ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override {
      return c.dequeueReusableCellWithReuseIdentifier("item", ip);
    }
    ui::ViewPtr viewForSupplementaryElementOfKind(ui::CollectionView& c, const std::string& kind,
                                                  const ui::IndexPath& ip) override {
      auto v = c.dequeueReusableSupplementaryViewOfKind(kind, ip.section == 0 ? "bar" : "table", ip);
      given.push_back(v.get());
      return v;
    }
    std::optional<cg::Size> referenceSizeForFooterInSection(ui::CollectionView&, int64_t s) override {
      return cg::Size(320, s == 0 ? 40 : 200);
    }
  };
  struct Table : ui::CollectionReusableView {
    int reused = 0;
    void prepareForReuse() override { ++reused; }
  };
  auto ds = std::make_shared<Footers>();
  auto view = std::make_shared<ui::CollectionView>(cg::Rect(0, 0, 320, 480));
  view->registerClass("item", [] { return std::make_shared<ui::CollectionViewCell>(); });
  view->registerSupplementaryClass(ui::CollectionElementKindSectionFooter, "table", [] { return std::make_shared<Table>(); });
  screen.window->addSubview(view);
  view->setDataSource(ds);
  view->setFlowDelegate(ds);
  screen.driver.settle();
  // Setting the data source alone asked for no footers, as their size is zero until the delegate
  // supplies it. Both then fit on screen: 50 points of items, 40 and 200 of footers, in a height
  // of 480.
  ASSERT_EQ(ds->given.size(), 2u);
  // The cast succeeds only if the registered factory made this view.
  auto* table = dynamic_cast<Table*>(view->supplementaryView(ui::CollectionElementKindSectionFooter, 1));
  ASSERT_TRUE(table);
  // The unregistered "bar" is a plain reusable view.
  EXPECT_TRUE(dynamic_cast<ui::CollectionReusableView*>(view->supplementaryView(ui::CollectionElementKindSectionFooter, 0)));
  // A copy, because the reloads below append to given.
  const auto first = ds->given;
  for (int i = 0; i < 3; ++i) view->reloadData();
  screen.driver.settle();
  EXPECT_EQ(view->supplementaryViewsCreated(), 2u);
  EXPECT_EQ(view->supplementaryView(ui::CollectionElementKindSectionFooter, 0), first[0]);
  EXPECT_EQ(view->supplementaryView(ui::CollectionElementKindSectionFooter, 1), first[1]);
  // One return to the pool per reload.
  EXPECT_EQ(table->reused, 3);
  // Pooling takes the view off its parent, so this shows the last reload added it again.
  EXPECT_EQ(table->superviewPtr(), view.get());
}

}  // namespace
