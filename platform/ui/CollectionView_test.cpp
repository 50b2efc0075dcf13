#include "CollectionView.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

struct Items : ui::CollectionViewDataSource, ui::CollectionViewDelegateFlowLayout {
  std::vector<int64_t> counts{1000};
  std::vector<ui::IndexPath> selected;
  int64_t numberOfSectionsInCollectionView(ui::CollectionView&) override { return static_cast<int64_t>(counts.size()); }
  int64_t numberOfItemsInSection(ui::CollectionView&, int64_t s) override { return counts[static_cast<size_t>(s)]; }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override {
    return c.dequeueReusableCellWithReuseIdentifier("item", ip);
  }
  ui::ViewPtr viewForSupplementaryElementOfKind(ui::CollectionView&, const std::string&, const ui::IndexPath&) override {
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
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2}), cg::Rect(235, 40, 100, 100));
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 3}), cg::Rect(15, 160, 100, 100));
  // 334 lines of 100 with 333 gaps of 20, header 30, insets 10 + 10.
  EXPECT_EQ(view->contentSize().height, 30 + 10 + 334 * 100 + 333 * 20 + 10);
  EXPECT_NE(view->supplementaryView(ui::CollectionElementKindSectionHeader, 0), nullptr);
}

TEST_F(CollectionFixture, OnlyVisibleItemsHaveCellsAndTheyAreReused) {
  size_t first = view->visibleCells().size();
  EXPECT_EQ(first, 18u);  // six lines of three reach into 667 points
  for (int i = 1; i <= 100; ++i) view->setContentOffset({0, i * 50.0});
  EXPECT_LE(view->cellsCreated(), first + 6);
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);
}

TEST_F(CollectionFixture, UpdatesCheckedAgainstTheDataSource) {
  items->counts[0] = 1001;
  view->insertItemsAtIndexPaths({{0, 0}});
  EXPECT_TRUE(view->lastUpdateError().empty());
  EXPECT_EQ(view->numberOfItemsInSection(0), 1001);
  bool result = true;
  view->performBatchUpdates([&] { view->deleteItemsAtIndexPaths({{0, 0}, {0, 1}}); }, [&](bool ok) { result = ok; });
  EXPECT_FALSE(result);  // the data source still says 1001
  EXPECT_FALSE(view->lastUpdateError().empty());
  EXPECT_EQ(view->numberOfItemsInSection(0), 1001);
}

TEST_F(CollectionFixture, ReloadOfOneItemKeepsTheOthersAndTapSelects) {
  auto keep = view->cellForItemAtIndexPath({0, 1});
  view->reloadItemsAtIndexPaths({{0, 0}});
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 1}), keep);
  screen.driver.tap(view->cellForItemAtIndexPath({0, 4}).get());
  EXPECT_EQ(items->selected, (std::vector<ui::IndexPath>{{0, 4}}));
  EXPECT_TRUE(view->cellForItemAtIndexPath({0, 4})->isSelected());
}

}  // namespace
