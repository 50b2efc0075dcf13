// The pop-up panel's paged tick list against the simulator and with answers made by hand.
#include "StockDetailPopViewQorb.h"

#include <gtest/gtest.h>

#include "foundation/UserDefaults.h"
#include "kvxQorbTestSupport_test.h"
#include "kvx_test_queues.h"

using namespace qorbtest;

namespace {

class PopTicksTest : public SimTest {
 protected:
  std::shared_ptr<StockDetailPopViewQorb> page(const kvxStockInfoPtr& s, bool request = true) {
    auto v = kvxHqBaseView::create<StockDetailPopViewQorb>();
    screen.window->addSubview(v);
    v->setFrame(cg::Rect(20, 100, 300, 200));
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  static std::string cellText(StockDetailPopViewQorb& v, ui::TableView& t, int64_t row) {
    auto cell = std::dynamic_pointer_cast<DetailTableViewCell>(v.cellForRowAtIndexPath(t, ui::IndexPath{0, row}));
    return cell ? cell->priceLabel->text() + "|" + cell->countLabel->text() : "";
  }
};

}  // namespace

TEST_F(PopTicksTest, TwoColumnsPageOnTheSimulatorAndPauseTheRefresh) {
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");  // seconds come with level-2 answers
  auto v = page(stock("600001", 0x1101));
  EXPECT_EQ(v->showNum, 8);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  auto r = sim.requests(44)[0];
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "100");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  ASSERT_TRUE(until([&] { return v->ayReortData().size() == 100; }));
  auto& left = *v->leftTable();
  auto& right = *v->rightTable();
  EXPECT_EQ(v->numberOfRowsInSection(left, 0), 100);
  EXPECT_EQ(v->numberOfRowsInSection(right, 0), 92);
  const auto& rows = v->ayReortData();
  auto rowText = [&](size_t i) { return rows[i][1]->text() + "|" + rows[i][2]->text(); };
  EXPECT_EQ(cellText(*v, right, 0), rowText(8));
  EXPECT_EQ(left.frame(), cg::Rect(0, 0, 150, 200));
  EXPECT_EQ(right.frame(), cg::Rect(150, 0, 150, 200));

  // The columns scroll together.
  left.setContentOffset(cg::Point(0, 25));
  EXPECT_DOUBLE_EQ(right.contentOffset().y, 25);
  screen.window->layoutIfNeeded();
  writePng(screen.driver, "StockDetailPopViewQorb_scrolled");

  // A drag ending at the bottom of the right column asks for 70 more from the start.
  right.setContentOffset(cg::Point(0, 25 * 84));
  v->scrollViewDidEndDragging(right, false);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 44));
  r = sim.requests(44)[1];
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "170");
  EXPECT_FALSE(v->bRequest);
  ASSERT_TRUE(until([&] { return v->ayReortData().size() == 170; }));
  // Paused: the timed refresh sends nothing.
  {
    SentActions sent;
    v->onRefreshTick();
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_EQ(sent.count(44), 0u);
  }
  EXPECT_EQ(sim.requests(44).size(), 2u);

  // Back at the top: nothing at once, the window back to 100, the refresh resumed.
  right.setContentOffset(cg::Point(0, 0));
  v->scrollViewDidEndDragging(right, false);
  EXPECT_EQ(v->nMaxCount, 100);
  EXPECT_TRUE(v->bRequest);
  EXPECT_EQ(sim.requests(44).size(), 2u);
  v->onRefreshTick();
  ASSERT_TRUE(sim.waitForRequests(3, 10s, 44));
  EXPECT_EQ(sim.requests(44)[2].fields.get("MaxCount").text(), "100");
}

TEST_F(PopTicksTest, ShortListsNeverPageAndFewRowsLeaveTheRightColumnEmpty) {
  auto v = page(stock("600001", 0x1101), false);
  v->setRequestNumber(1);
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", handTicks(60)}}), 0), 1u);
  auto& left = *v->leftTable();
  left.setContentOffset(cg::Point(0, 25 * 52));
  v->scrollViewDidEndDragging(left, false);
  EXPECT_EQ(v->nMaxCount, 100);
  EXPECT_TRUE(v->bRequest);
  EXPECT_TRUE(sim.requests(44).empty());

  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", handTicks(5)}}), 0), 1u);
  EXPECT_EQ(v->numberOfRowsInSection(left, 0), 5);
  EXPECT_EQ(v->numberOfRowsInSection(*v->rightTable(), 0), 0);
  auto cell = std::dynamic_pointer_cast<DetailTableViewCell>(v->cellForRowAtIndexPath(left, ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->countLabel->text(), "47 \u2212");
  EXPECT_EQ(cell->timeLabel->text(), "09:30");
}

TEST_F(PopTicksTest, OtherViewsAnswersErrorsAndMalformedGrids) {
  auto v = page(stock("600001", 0x1101), false);
  v->setRequestNumber(4);
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", handTicks(100)}}), 0), 1u);
  ASSERT_EQ(v->ayReortData().size(), 100u);
  // The vertical panel's 20 ticks do not replace this view's window.
  auto other = answer({{"Action", "44"}, {"Reqno", kvxMakeReqno(v->kvxReceiverKey() + 1, 1)}, {"Grid", handTicks(20)}});
  EXPECT_EQ(v->OnCommNotify(other, 0), 0u);
  EXPECT_EQ(v->ayReortData().size(), 100u);
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"ErrorNo", "-1"}, {"Grid", handTicks(3)}}), 0), 0u);
  EXPECT_EQ(v->ayReortData().size(), 100u);
  // A Hong Kong security without the right keeps the list.
  v->GetCurrentStock()->setStockType(0x2101);
  std::string wt = kvxsim::wtAccountText(market.quote(*market.find("00803")));
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"NewMarketNo", "8449"}, {"WTAccount", wt}, {"Grid", handTicks(3)}}), 0), 1u);
  EXPECT_EQ(v->ayReortData().size(), 100u);
  // A malformed grid empties it.
  EXPECT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"NewMarketNo", "4353"}, {"Grid", kvxsim::simBase64(ns::Data(50, 7))}}), 0), 1u);
  EXPECT_TRUE(v->ayReortData().empty());
  EXPECT_EQ(v->numberOfRowsInSection(*v->leftTable(), 0), 0);
}

TEST_F(PopTicksTest, TheWindowStopsAtItsSetting) {
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("170"), kvxTickListMaxWindowKey);
  auto v = page(stock("600001", 0x1101), false);
  v->bRequest = true;
  v->setRequestNumber(1);
  auto& left = *v->leftTable();
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", handTicks(100)}}), 0), 1u);
  left.setContentOffset(cg::Point(0, 25 * 92));
  v->scrollViewDidEndDragging(left, false);
  EXPECT_EQ(v->nMaxCount, 170);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  ASSERT_EQ(v->OnCommNotify(replyTo(*v, 44, {{"Grid", handTicks(170)}}), 0), 1u);
  left.setContentOffset(cg::Point(0, 25 * 162));
  {
    SentActions sent;
    v->scrollViewDidEndDragging(left, false);
    EXPECT_EQ(v->nMaxCount, 170);
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_EQ(sent.count(44), 0u);
  }
  EXPECT_EQ(sim.requests(44).size(), 1u);
  ns::UserDefaults::standardUserDefaults()->removeObjectForKey(kvxTickListMaxWindowKey);
  EXPECT_EQ(kvxTickListMaxWindow(), 2000);
}
