/*
 * Drives the twenty-row price list through its public calls and reads back labels, frames, offsets
 * and hidden flags. Each case starts from a list in the fixture's window, feeds it rows whose
 * titles and prices encode their index, and then checks cells or divider bars. Price taps are
 * observed through a selector registered under the test host's class name.
 */
#include "kvxLevel2BuysellTenPriceView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvxDetailTestSupport_test.h"
#include "kvxSelector.h"

namespace {

struct PriceListHost : ns::Object, kvxHqBaseViewDelegate {
  std::string className() const override { return "kvxL2PriceListTestHost"; }
};

struct TenPriceListTest : detailtest::DetailFixture {
  // The height of 220 shows ten rows of 22 points, half of the twenty, so the opening offset of
  // 110 lies within the scroll range of 440 - 220 = 220.
  std::shared_ptr<kvxLevel2BuysellTenPriceView> list() {
    auto l = kvxHqBaseView::create<kvxLevel2BuysellTenPriceView>();
    l->setFrame(cg::Rect(0, 0, 180, 220));
    screen.window->addSubview(l);
    return l;
  }
  // Row i gets the title "Li" and the price 10 + i, so row 1 reads "L1" and "11.00". Amounts go in
  // as given, which lets a case pass "--" or a text with a unit.
  static ns::Array rows(const std::vector<std::string>& amounts) {
    ns::Array out;
    for (size_t i = 0; i < amounts.size(); ++i)
      out.push_back(ns::Value(ns::Dictionary{{"buysellKey", "L" + std::to_string(i)},
                                             {"priceKey", std::to_string(10 + i) + ".00"},
                                             {"AmountKey", amounts[i]}}));
    return out;
  }
  ui::View* bidBar(kvxLevel2BuysellTenPriceView& l) { return l.getLineView()->viewWithTag(kvxLevel2BuysellTenPriceView::kBidBarTag); }
  ui::View* askBar(kvxLevel2BuysellTenPriceView& l) { return l.getLineView()->viewWithTag(kvxLevel2BuysellTenPriceView::kAskBarTag); }
};

TEST_F(TenPriceListTest, TwentyDefaultRowsOpeningAtTheFifthAsk) {
  auto l = list();
  ASSERT_EQ(l->dataArray.size(), 20u);
  EXPECT_EQ(l->cellAt(0)->buysellKey->text(), "卖10");
  EXPECT_EQ(l->cellAt(19)->buysellKey->text(), "买10");
  EXPECT_EQ(l->cellAt(5)->priceKey->currentTitle(), "--");
  EXPECT_DOUBLE_EQ(l->pScrollView->contentSize().height, 20 * 22.0);
  EXPECT_DOUBLE_EQ(l->pScrollView->contentOffset().y, 5 * 22.0);  // "卖5" on top
  EXPECT_DOUBLE_EQ(l->getLineView()->frame().origin.y, 10 * 22.0);
  // The bid rows start 2 points lower than ten plain rows would end, which leaves room for the
  // divider at 220.
  EXPECT_DOUBLE_EQ(l->cellAt(10)->frame().origin.y, 10 * 22.0 + 2);
  screen.window->layoutIfNeeded();
  png("level2_ten_price_list");
}

// The first half of the given rows counts as asks and the second as bids, whatever their number:
// {"1", "3"} is one ask and one bid, giving a bid share of 3 / 4 and a bar of 135 of the 180
// points.
TEST_F(TenPriceListTest, SumsSplitAtHalfOfTheGivenRows) {
  struct Case {
    std::vector<std::string> amounts;
    bool bidShown, askShown;
    // A share of 0 means that the bar's width is not compared.
    double bidShare;
  } cases[] = {{{"100", "100", "300", "12.5万"}, true, true, 0.0},  // asks 200, bids 312.5: by numbers
               {{"--", "0", "--", "0"}, false, false, 0},
               {{"5", "5", "0", "--"}, false, true, 0},
               {{"1", "3"}, true, true, 0.75}};
  for (const auto& c : cases) {
    auto l = list();
    l->updataPriceDataArray(rows(c.amounts));
    EXPECT_EQ(!bidBar(*l)->isHidden(), c.bidShown);
    EXPECT_EQ(!askBar(*l)->isHidden(), c.askShown);
    if (c.bidShare > 0) {
      EXPECT_NEAR(bidBar(*l)->frame().size.width, 180 * c.bidShare, 0.01);
    }
    // Cells past the given rows keep what they showed.
    EXPECT_EQ(l->cellAt(19)->buysellKey->text(), "买10");
    EXPECT_EQ(l->cellAt(0)->buysellKey->text(), "L0");
    l->removeFromSuperview();
  }
  auto l = list();
  l->updataPriceDataArray(rows({"100", "100", "300", "12.5"}));
  // Asks are 100 + 100 and bids 300 + 12.5, so the bid bar takes about 109.8 points.
  EXPECT_NEAR(bidBar(*l)->frame().size.width, 180 * 312.5 / 512.5, 0.01);
  // More than twenty rows: the content covers them all, twenty take part.
  std::vector<std::string> many(24, "1");
  l->updataPriceDataArray(rows(many));
  l->setScrollViewContextSize();
  EXPECT_DOUBLE_EQ(l->pScrollView->contentSize().height, 24 * 22.0);
  EXPECT_NE(l->cellAt(23), nullptr);
  l->clearData();
  EXPECT_TRUE(bidBar(*l)->isHidden());
  EXPECT_EQ(l->cellAt(0)->buysellKey->text(), "卖10");
}

TEST_F(TenPriceListTest, APriceTapGoesToTheDelegate) {
  auto l = list();
  auto host = std::make_shared<PriceListHost>();
  std::vector<std::string> got;
  kvxRegisterSelector("kvxL2PriceListTestHost", "clickPriceViewGetPrice:", [&](ns::Object&, const ns::Array& a) {
    got.push_back(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
  l->setKvxdelegate(host);
  // No rows have been given yet, so this tap delivers the placeholder "--"; the second tap
  // delivers the price of row 1.
  l->cellAt(3)->priceKey->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  l->updataPriceDataArray(rows({"1", "2"}));
  l->cellAt(1)->priceKey->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(got, (std::vector<std::string>{"--", "11.00"}));
  // A resized row shows "--" until the next update.
  l->cellAt(1)->setFrame(cg::Rect(5, 22, 100, 22));
  EXPECT_EQ(l->cellAt(1)->amountKey->text(), "--");
}

}  // namespace
