// The detail screen's price-volume pane: sort cycling, its title row and the simulator's
// distribution.
#include "kvxStockFenJiaView.h"

#include <gtest/gtest.h>

#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "ui/Controls.h"

using namespace qvtest;

namespace {

class StockDistTest : public SimTest {
 protected:
  // With request false the titles stay empty until the test hands in an answer of its own.
  std::shared_ptr<kvxStockFenJiaView> table(bool request = true) {
    auto v = show<kvxStockFenJiaView>(cg::Rect(0, 100, 375, 300));
    v->setBSupportSort(true);
    v->setBScrollEnabled(true);
    v->onSetViewRequest(true);
    v->setStockInfo(stock("600001", 0x1101), request);
    return v;
  }
};

}  // namespace

TEST(kvxStockFenJiaView, SortCyclesOfBothTitles) {
  uitest::Screen screen;
  auto v = kvxHqBaseView::create<kvxStockFenJiaView>(cg::Rect(0, 0, 300, 200));
  EXPECT_EQ(v->sortType, 3);  // volume, largest first
  struct Step {
    int64_t from;
    bool price;
    int64_t to;
  };
  // Covers all five values of sortType under both titles. The rows that cross columns, such as 4
  // with price to 1, show that a direction is not carried over from the other column.
  const Step steps[] = {{0, true, 1}, {1, true, 2}, {2, true, 0}, {3, true, 1}, {4, true, 1},
                        {0, false, 3}, {1, false, 3}, {2, false, 3}, {3, false, 4}, {4, false, 0}};
  for (const auto& s : steps) {
    v->sortType = s.from;
    s.price ? v->OnSortByPrice() : v->OnSortByAmount();
    EXPECT_EQ(v->sortType, s.to) << s.from << (s.price ? " price" : " volume");
  }
  // Price title three times from a fresh pane: largest first, smallest first, unmarked.
  v->sortType = 3;
  std::vector<int64_t> seen;
  for (int i = 0; i < 3; ++i) {
    v->OnSortByPrice();
    seen.push_back(v->sortType);
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 0}));
}

TEST_F(StockDistTest, StartsByVolumeAndTheTitlesCycle) {
  auto v = table();
  // The rows come from the simulator some time after the request; comparing earlier would pass on
  // an empty list.
  ASSERT_TRUE(until([&] { return !v->ayReortData().empty(); }));
  const auto& rows = v->ayReortData();
  // Neighbours are compared as numbers, because as text "900" would come after "1200". Equal
  // volumes may stand side by side, hence "greater or equal".
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_GE(ns::textDoubleValue(rows[i - 1][1]->textRev()), ns::textDoubleValue(rows[i][1]->textRev()));
  // The space before the arrow belongs to the volume title itself; the price title has none.
  EXPECT_EQ(v->sortedVolumeTitle(), "数量 ↓");
  EXPECT_EQ(v->sortedPriceTitle(), "价格⋮");
  screen.window->layoutIfNeeded();
  auto& t = *v->getTableView();
  EXPECT_EQ(t.frame(), cg::Rect(30, 10, 375 - 60, 300 - 10));
  auto* volumeTitle = dynamic_cast<ui::Button*>(screen.driver.findByText("数量 ↓", v.get()));
  ASSERT_TRUE(volumeTitle);
  EXPECT_EQ(volumeTitle->titleColorForState(ui::ControlStateNormal), kvxThemeTextColorLabel());
  writePng(screen.driver, "kvxStockFenJiaView_sorted");

  // A tap on the volume title: smallest first; on the price title: price largest first.
  screen.driver.tap(volumeTitle);
  EXPECT_EQ(v->sortType, 4);
  // Header buttons are made anew with each header view, so the price title is looked up after this
  // layout rather than before the tap.
  screen.window->layoutIfNeeded();
  auto* priceTitle = screen.driver.findByText("价格⋮", v.get());
  ASSERT_TRUE(priceTitle);
  screen.driver.tap(priceTitle);
  // The volume sort stood at 4, and a price tap still starts at 1.
  EXPECT_EQ(v->sortType, 1);
  for (size_t i = 1; i < v->ayReortData().size(); ++i)
    EXPECT_GE(ns::textDoubleValue(v->ayReortData()[i - 1][0]->text()), ns::textDoubleValue(v->ayReortData()[i][0]->text()));
  screen.window->layoutIfNeeded();
  EXPECT_TRUE(screen.driver.findByText("价格↓", v.get()));
}

TEST_F(StockDistTest, WithoutSortingTheTitlesCarryNoMarkers) {
  auto v = table(false);
  v->setBSupportSort(false);
  EXPECT_EQ(v->sortedPriceTitle(), "");  // no titles before an answer
  // The pane's request number and the one in the answer's Reqno are both 1, so the answer belongs
  // to the current request.
  v->setRequestNumber(1);
  auto a = answer({{"Action", "35"}, {"Reqno", kvxMakeReqno(*v, 1)}});
  v->OnCommNotify(a, 0);
  EXPECT_EQ(v->sortedPriceTitle(), "价格");
  // With sorting off even sortType 3 adds no mark, and the title's own trailing space remains.
  EXPECT_EQ(v->sortedVolumeTitle(), "数量 ");
}
