// The Hong Kong broker queue against the simulator and with answers made by hand.
#include "kvxHKQueueViee.h"

#include <gtest/gtest.h>

#include "SimQuoteEncode.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteViewsTestSupport_test.h"

using namespace qvtest;

namespace {

// Fixture that puts a queue view on the test screen and builds answers carrying that view's own
// request number.
class QueueTest : public SimTest {
 protected:
  // Requests are enabled on the view before it gets its stock. With request false the stock is set
  // without asking for data, so a test can feed hand-made answers alone.
  std::shared_ptr<kvxHKQueueViee> queue(const kvxStockInfoPtr& s, bool request = true) {
    auto v = show<kvxHKQueueViee>(cg::Rect(0, 0, 375, 400));
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  // Reqno is built from the view's current request number, so the answer passes as the one to its
  // latest request. Call it afresh after the number changes; an answer built earlier would no
  // longer match.
  std::shared_ptr<kvxNewMSParse> reply(kvxHKQueueViee& v, ns::Dictionary fields) {
    fields.set("Action", "20183");
    fields.set("Reqno", kvxMakeReqno(v, v.requestNumber()));
    return answer(fields);
  }
  // Joins a row's broker texts with commas so that one comparison checks both their content and
  // their order.
  static std::string brokers(const ns::Dictionary& row) {
    std::string out;
    for (const auto& b : row.get("kvxHKCellData").array()) out += (out.empty() ? "" : ",") + b.text();
    return out;
  }
};

}  // namespace

TEST(kvxHKQueueViee, BrokerListsAndRowHeights) {
  // Each entry is a code and a name. The name is shown, and an empty name falls back to the code,
  // so "0002," gives "0002".
  EXPECT_EQ(kvxHKBrokerTexts("{0001,中银|0002,|0003,汇丰}"), (std::vector<std::string>{"中银", "0002", "汇丰"}));
  // The empty entry between the two bars is dropped and leaves no blank label.
  EXPECT_EQ(kvxHKBrokerTexts("a||b,"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(kvxHKBrokerTexts("{}").empty());
  EXPECT_TRUE(kvxHKBrokerTexts("").empty());
  // Labels stand three to a line, 38 points a line, and an empty row keeps one line. Four brokers
  // need two lines (76), seven need three (114).
  EXPECT_EQ(kvxHKQueueViee::rowHeightFor(0), 38);
  EXPECT_EQ(kvxHKQueueViee::rowHeightFor(3), 38);
  EXPECT_EQ(kvxHKQueueViee::rowHeightFor(4), 76);
  EXPECT_EQ(kvxHKQueueViee::rowHeightFor(7), 114);
}

TEST_F(QueueTest, RowsFromTheSimulatorAndTheBestAskAtTheTop) {
  auto v = queue(stock("00801", 0x2101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20183));
  auto r = sim.requests(20183)[0];
  EXPECT_EQ(r.fields.get("StockCode").text(), "00801");
  EXPECT_EQ(r.fields.get("level").text(), "2");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "10");
  // The request reaching the simulator does not mean its answer has been shown, so wait for the
  // view's own flag before reading rows.
  ASSERT_TRUE(until([&] { return !v->bFirst; }));
  ASSERT_EQ(v->pAyData.size(), 20u);
  // Rows 0 to 9 run from the tenth ask down to the best, rows 10 to 19 from the best bid to the
  // tenth, so the two best prices meet in the middle.
  EXPECT_EQ(v->pAyData[0].get("kvxHKCellName").text(), "卖10");
  EXPECT_EQ(v->pAyData[9].get("kvxHKCellName").text(), "卖1");
  EXPECT_EQ(v->pAyData[10].get("kvxHKCellName").text(), "买1");
  // The quote's arrays start at the best price: ask[0] belongs to row 9, while bid[9] belongs to
  // row 19.
  kvxsim::Quote q = market.quote(*market.find("00801"));
  EXPECT_EQ(v->pAyData[9].get("kvxHKCellPrice").text(), kvxFormatPrice(q.ask[0].price, 3, 1000));
  EXPECT_EQ(v->pAyData[19].get("kvxHKCellPrice").text(), kvxFormatPrice(q.bid[9].price, 3, 1000));
  // The rows above the best ask lie above the top.
  double above = 0;
  for (size_t i = 0; i < 9; ++i)
    above += kvxHKQueueViee::rowHeightFor(v->pAyData[i].get("kvxHKCellData").array().size());
  auto& table = *v->pTableView();
  // The table cannot scroll past its content, so the expected offset is the smaller of the wanted
  // and the largest possible one.
  double limit = table.contentSize().height - table.bounds().size.height;
  EXPECT_DOUBLE_EQ(table.contentOffset().y, std::min(above, limit));
  screen.driver.settle();
  writePng(screen.driver, "kvxHKQueueViee_queue");

  // The user's scroll survives a refresh.
  table.setContentOffset(cg::Point(0, 10));
  // Counted before asking again, so that the wait below is met by the new request and not by the
  // first one.
  size_t before = sim.requestCount(20183);
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 20183));
  ASSERT_TRUE(until([&] { return v->pAyData[9].get("kvxHKCellPrice").text() != "--"; }));
  gcd::drainMainQueue();
  EXPECT_DOUBLE_EQ(table.contentOffset().y, 10);
}

TEST_F(QueueTest, AnswersAreCheckedAndRowsRebuilt) {
  auto v = queue(stock("00801", 0x2101), false);
  // The stock was set without a request, so the number that reply() copies is advanced by hand.
  v->nextRequestNumber();
  // Twenty records of 8 bytes, each beginning with a 32-bit price in thousandths. Record order is
  // row order: record 9 is the best ask (235600 shows as 235.600), record 19 the tenth bid.
  ns::Data ten(160, 0);
  int32_t ask1 = 235600, bid10 = 230000;
  std::memcpy(ten.data() + 8 * 9, &ask1, 4);
  std::memcpy(ten.data() + 8 * 19, &bid10, 4);
  // Negative numbers are ask levels, positive ones bid levels. The lines after the first two are a
  // level out of range, a line without a colon, one without a number and a level without brokers;
  // they must not disturb the good rows.
  std::string grid = "-1:{0001,中银|0002,|0003,汇丰}\r\n10:{9,摩根}\r\n-11:{x}\r\nbad row\r\n:{y}\r\n3:\r\n";
  // A result of 0 means the answer was refused: first for lacking a stock code, then for naming
  // another stock. Only the third answer is taken.
  EXPECT_EQ(v->OnCommNotify(reply(*v, {{"Level2Bin", kvxsim::simBase64(ten)}, {"Grid", grid}}), 0), 0u);  // no code
  EXPECT_EQ(v->OnCommNotify(reply(*v, {{"StockCode", "00802"}, {"Grid", grid}}), 0), 0u);
  ASSERT_EQ(v->OnCommNotify(reply(*v, {{"StockCode", "00801"}, {"Level2Bin", kvxsim::simBase64(ten)}, {"Grid", grid}}), 0), 1u);
  const ns::Dictionary& sell1 = *v->GetIndexWithNum(-1);
  EXPECT_EQ(sell1.get("kvxHKCellName").text(), "卖1");
  EXPECT_EQ(brokers(sell1), "中银,0002,汇丰");
  EXPECT_EQ(sell1.get("kvxHKCellTotal").text(), "3");
  EXPECT_EQ(sell1.get("kvxHKCellPrice").text(), "235.600");
  EXPECT_EQ(v->GetIndexWithNum(10)->get("kvxHKCellPrice").text(), "230.000");
  EXPECT_EQ(v->GetIndexWithNum(3)->get("kvxHKCellTotal").text(), "--");
  EXPECT_EQ(v->GetIndexWithNum(3)->get("kvxHKCellPrice").text(), "--");  // zero price
  EXPECT_EQ(v->GetIndexWithNum(2)->get("kvxHKCellPrice").text(), "--");  // not in the answer
  EXPECT_FALSE(v->GetIndexWithNum(-11));
  EXPECT_EQ(v->pTableView()->rectForRowAtIndexPath({0, 9}).size.height, 38);

  // A short ten-level record fills the start; rows missing from the next answer are reset.
  ns::Data shortTen(8 * 9 + 2, 0);
  shortTen[8 * 9] = 0x10;
  ASSERT_EQ(v->OnCommNotify(reply(*v, {{"StockCode", "00801"}, {"Level2Bin", kvxsim::simBase64(shortTen)},
                                       {"Grid", "-1:{a,b|c,d|e,f|g,h}"}}),
                            0),
            1u);
  EXPECT_EQ(v->GetIndexWithNum(-1)->get("kvxHKCellPrice").text(), "0.016");
  // The tenth bid had 230.000 from the answer before, so "--" here proves that old values are not
  // carried over.
  EXPECT_EQ(v->GetIndexWithNum(10)->get("kvxHKCellPrice").text(), "--");
  EXPECT_EQ(v->GetIndexWithNum(10)->get("kvxHKCellTotal").text(), "--");
  EXPECT_EQ(v->pTableView()->rectForRowAtIndexPath({0, 9}).size.height, 76);
  // An answer to an earlier request is ignored.
  auto old = answer({{"Action", "20183"}, {"StockCode", "00801"}, {"Reqno", kvxMakeReqno(*v, v->requestNumber() + 1)}});
  EXPECT_EQ(v->OnCommNotify(old, 0), 0u);
  // Blank lines, bare colons and 5000 empty entries: the answer is still accepted, and since empty
  // entries are no brokers the total stays "--".
  EXPECT_EQ(v->OnCommNotify(reply(*v, {{"StockCode", "00801"}, {"Grid", "\r\n\r\n::::\r\n-1:{" + std::string(5000, '|') + "}"}}),
                            0),
            1u);
  EXPECT_EQ(v->GetIndexWithNum(-1)->get("kvxHKCellTotal").text(), "--");
}

TEST_F(QueueTest, SevenBrokersDrawThreeRowsOfLabels) {
  auto v = queue(stock("00801", 0x2101), false);
  v->nextRequestNumber();
  ASSERT_EQ(v->OnCommNotify(reply(*v, {{"StockCode", "00801"}, {"Grid", "-1:{1,甲|2,乙|3,丙|4,丁|5,戊|6,己|7,庚}"}}), 0), 1u);
  v->pTableView()->setContentOffset(cg::Point(0, 0));
  screen.driver.settle();
  EXPECT_EQ(v->pTableView()->rectForRowAtIndexPath({0, 9}).size.height, 114);
  auto cell = std::dynamic_pointer_cast<kvxHKQueueCell>(v->pTableView()->cellForRowAtIndexPath({0, 9}));
  // A row that is not on screen has no cell, so scroll to it and let the table settle before
  // asking again.
  if (!cell) {
    v->pTableView()->scrollToRowAtIndexPath({0, 9}, ui::TableViewScrollPosition::Top, false);
    screen.driver.settle();
    cell = std::dynamic_pointer_cast<kvxHKQueueCell>(v->pTableView()->cellForRowAtIndexPath({0, 9}));
  }
  ASSERT_TRUE(cell);
  cell->layoutSubviews();
  ASSERT_GE(cell->ayViews.size(), 7u);
  EXPECT_EQ(cell->ayViews[6]->text(), "庚");
  // Label 3 opens the second line and label 6 the third, so label 6 must lie lower.
  EXPECT_GT(cell->ayViews[6]->frame().origin.y, cell->ayViews[3]->frame().origin.y);
  // Each label's tag is 4660 plus its index, which is how it is found again in the content view.
  EXPECT_EQ(cell->contentView()->viewWithTag(4660 + 6), cell->ayViews[6].get());
  writePng(screen.driver, "kvxHKQueueViee_seven");
}
