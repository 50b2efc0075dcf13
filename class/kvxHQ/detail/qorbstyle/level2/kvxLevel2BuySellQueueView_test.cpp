/*
 * Checks the level-2 order queue view against hand-made binary records and against a simulated
 * quote server. One test runs the whole loop: the view sends 20115, the simulator answers and the
 * rows appear. Three others skip the network: they assign a stock and a request number, build an
 * answer carrying that number and pass it straight to OnCommNotify. The last one needs no answer
 * at all. Record bytes are written at fixed offsets, so a change of the wire layout has to be made
 * here too.
 */
#include "kvxLevel2BuySellQueueView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SimLevel2.h"
#include "SimMarket.h"
#include "SimQuoteEncode.h"
#include "SimQuoteViews.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxLevel2RightObj.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"

namespace {

using detailtest::detailStock;

// The host: answers "OnLevel2Login:" by selector as the side panels do.
struct QueueHost : ns::Object, kvxHqBaseViewDelegate {
  // The prompt test registers its selector under this exact string; if the two differ, the tap
  // finds no handler.
  std::string className() const override { return "kvxL2QueueTestHost"; }
};

struct QueueTest : detailtest::DetailFixture {
  kvxsim::Market market;
  std::unique_ptr<kvxsim::QuoteViews> views;
  void SetUp() override {
    market.setTime({20170322, 10, 31});
    DetailFixture::SetUp();
    // The right is static state that one test switches on, so it is reset before and after each
    // test and cannot leak into the next.
    kvxLevel2RightObj::resetForTests();
  }
  void TearDown() override {
    // The views are built on sim, so they go before the base fixture tears down.
    views.reset();
    kvxLevel2RightObj::resetForTests();
    DetailFixture::TearDown();
  }
  std::shared_ptr<kvxLevel2BuySellQueueView> queue(bool vertical, cg::Rect frame = cg::Rect(0, 0, 375, 400)) {
    auto q = kvxHqBaseView::create<kvxLevel2BuySellQueueView>();
    q->setBVerticalShow(vertical);
    q->setFrame(frame);
    screen.window->addSubview(q);
    return q;
  }
  // An answer to the view's latest request with these records.
  std::shared_ptr<kvxNewMSParse> answer(kvxLevel2BuySellQueueView& q, ns::Dictionary fields) {
    // The number is copied when this is called, so a test sets it first; changing it afterwards
    // makes the answer stale.
    ns::Dictionary upper{{"ACTION", "20115"}, {"REQNO", kvxMakeReqno(q, q.requestNumber())}};
    for (auto& [k, v] : fields) upper.set(ns::uppercaseString(k), v);
    auto a = std::make_shared<kvxNewMSParse>();
    a->setDictvalue(std::move(upper));
    return a;
  }
  // memcpy because the record's offsets, such as 13 and 17, are not aligned. There is no bounds
  // check: at + 4 must not pass the end of d.
  static void put(std::vector<uint8_t>& d, size_t at, uint32_t v) { std::memcpy(d.data() + at, &v, 4); }
  // A queue of n orders a side (volumes 100, 200, ...) at 10.01 / 9.99, best volumes set.
  static std::vector<uint8_t> queueRecord(int32_t bidOrders, int32_t askOrders) {
    // Two blocks of 2093 bytes, bid then ask, each with the price at 13, the order count at 17 and
    // the volumes from 21; the ask count is thus at 2093 + 17 = 2110. All fifty volumes are filled
    // whatever the counts say, so a row too many would show numbers.
    std::vector<uint8_t> d(kvxOrderQueueSize, 0);
    put(d, 0, 103001), put(d, 2093, 103002);
    put(d, 13, 9990), put(d, 17, static_cast<uint32_t>(bidOrders));
    put(d, 2106, 10010), put(d, 2110, static_cast<uint32_t>(askOrders));
    for (int k = 0; k < 50; ++k) {
      put(d, 21 + 4 * static_cast<size_t>(k), static_cast<uint32_t>(100 * (k + 1)));
      put(d, 2114 + 4 * static_cast<size_t>(k), static_cast<uint32_t>(100 * (k + 1)));
    }
    return d;
  }
  static std::vector<uint8_t> tenRecord(uint32_t ask1, uint32_t bid1) {
    // Only the best level is set. Its volumes matter to the queue as well, since a side whose best
    // volume is zero gets no rows.
    std::vector<uint8_t> d(160, 0);
    put(d, 72, 10010), put(d, 76, ask1), put(d, 80, 9990), put(d, 84, bid1);
    return d;
  }
  static std::string b64(const std::vector<uint8_t>& d) { return kvxsim::simBase64(d.data(), d.size()); }
  static std::vector<std::string> texts(const kvxQueueRow& r) { return {r[0], r[1], r[2]}; }
};

TEST_F(QueueTest, RequestsOverLoopbackAndShowsTheSimulatorsQueue) {
  views = std::make_unique<kvxsim::QuoteViews>(sim, market);
  auto q = queue(false);
  // Requests go out only while they are switched on, so this comes before the stock is set.
  q->onSetViewRequest(true);
  q->setStockInfo(detailStock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return sim.requestCount(20115) >= 1; }));
  auto r = sim.requests(20115)[0];
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  EXPECT_EQ(r.fields.get("Level").text(), "2");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "1");
  EXPECT_EQ(r.reqno, kvxMakeReqno(*q, q->requestNumber()));
  ASSERT_TRUE(until([&] { return !q->dataArrayBuy.empty(); }));
  auto quote = market.quote(*market.find("600001"));
  ns::Data rec = kvxsim::orderQueueRecord(quote, 0);
  int32_t orders;
  std::memcpy(&orders, rec.data() + 17, 4);
  // Three orders to a row, rounded up. The formula has no cap, while the view stops at fifty
  // orders, so it fits only a simulated count within that limit.
  EXPECT_EQ(q->dataArrayBuy.size(), static_cast<size_t>((orders + 2) / 3));
  screen.window->layoutIfNeeded();
  png("level2_queue_columns");
  // Without the right: "ANSWERNO" 0, no rows, the header's empty texts.
  views->setLevel2Right(false);
  // The view learns of the lost right only from an answer, so it has to ask again.
  q->onRequestData(false);
  ASSERT_TRUE(until([&] { return q->dataArrayBuy.empty(); }));
  EXPECT_EQ(q->headerLeft->lbTime->text(), "00:00:00");
  EXPECT_EQ(q->headerLeft->lbCount->text(), "0笔");
  EXPECT_EQ(q->headerLeft->lbPrice->text(), "--");
}

TEST_F(QueueTest, RowsFromTheOrderCountAndTheBestVolume) {
  // The expected rows are the order count, held between 0 and 50, divided by three and rounded up:
  // 7 gives 3, 51 and 99 both give 17, -5 gives 0. A zero best volume empties its side whatever
  // the count, as the second case shows for the ask.
  struct Case {
    int32_t bidOrders, askOrders;
    uint32_t ask1, bid1;
    size_t bidRows, askRows;
  } cases[] = {{7, 7, 500, 500, 3, 3},   {7, 7, 0, 500, 3, 0},     {0, 3, 500, 500, 0, 1},
               {51, 99, 500, 500, 17, 17}, {-5, 50, 500, 500, 0, 17}};
  for (const auto& c : cases) {
    auto q = queue(false);
    // Assigned directly, since setStockInfo could send a request and change the number set on the
    // next line.
    q->pStockInfo = detailStock("600001", 0x1101);
    q->setRequestNumber(9);
    q->OnCommNotify(answer(*q, {{"Grid", b64(queueRecord(c.bidOrders, c.askOrders))},
                                {"Level2Bin", b64(tenRecord(c.ask1, c.bid1))}}), 1);
    EXPECT_EQ(q->dataArrayBuy.size(), c.bidRows) << c.bidOrders;
    EXPECT_EQ(q->dataArraySell.size(), c.askRows) << c.askOrders;
    // The window still holds the view when q goes out of scope, so each case takes its own out.
    q->removeFromSuperview();
  }
  // Seven orders: two full rows and one with a single volume (lots of 100).
  auto q = queue(false);
  q->pStockInfo = detailStock("600001", 0x1101);
  q->setRequestNumber(3);
  auto rec = queueRecord(7, 51);
  put(rec, 21 + 4, 2147483647);  // the second order: no volume
  q->OnCommNotify(answer(*q, {{"Grid", b64(rec)}, {"Level2Bin", b64(tenRecord(500, 500))}}), 1);
  ASSERT_EQ(q->dataArrayBuy.size(), 3u);
  // The missing volume keeps its place as "--", so the third order, 300 shares, still reads 3 in
  // the third column. Places after the last order are blank instead.
  EXPECT_EQ(texts(q->dataArrayBuy[0]), (std::vector<std::string>{"1", "--", "3"}));
  EXPECT_EQ(texts(q->dataArrayBuy[2]), (std::vector<std::string>{"7", "", ""}));
  // More than fifty orders: the seventeenth row holds the 49th and 50th, and no 51st.
  ASSERT_EQ(q->dataArraySell.size(), 17u);
  EXPECT_EQ(texts(q->dataArraySell[16]), (std::vector<std::string>{"49", "50", ""}));
  // A stale or foreign answer changes nothing.
  auto stale = answer(*q, {{"Grid", b64(queueRecord(0, 0))}});
  // The answer above carries number 3; with 4 as the latest it is refused and the call returns 0.
  q->setRequestNumber(4);
  EXPECT_EQ(q->OnCommNotify(stale, 1), 0u);
  EXPECT_EQ(q->dataArrayBuy.size(), 3u);
}

TEST_F(QueueTest, MalformedRecordsAreCutOrZeroFilled) {
  auto q = queue(false);
  q->pStockInfo = detailStock("600001", 0x1101);
  q->setRequestNumber(1);
  std::vector<uint8_t> big = queueRecord(7, 7);
  big.resize(9000, 0xFF);
  std::vector<uint8_t> bigTen = tenRecord(500, 500);
  bigTen.resize(4000, 0x7F);
  q->OnCommNotify(answer(*q, {{"Grid", b64(big)}, {"Level2Bin", b64(bigTen)}}), 1);
  EXPECT_EQ(q->dataArrayBuy.size(), 3u);
  // Short records: the rest zero; not base64: the record stays.
  std::vector<uint8_t> whole = queueRecord(7, 7);
  // Thirty bytes cover the bid count at 17 to 20 but end far before the ask block at 2093, so the
  // ask count reads zero.
  std::vector<uint8_t> shortQ(whole.begin(), whole.begin() + 30);
  q->OnCommNotify(answer(*q, {{"Grid", b64(shortQ)}, {"Level2Bin", "!!not base64!!"}}), 1);
  // Had the ten levels been zeroed, the best bid volume would be 0 and this side empty.
  EXPECT_EQ(q->dataArrayBuy.size(), 3u);  // count 7 at 17 survived, the ten levels kept
  EXPECT_EQ(q->dataArraySell.size(), 0u);
  // An error answer with the right number still counts as taken, hence the 1.
  EXPECT_EQ(q->OnCommNotify(answer(*q, {{"ErrorNo", "-10000"}}), 1), 1u);
  EXPECT_EQ(q->dataArrayBuy.size(), 3u);
}

TEST_F(QueueTest, VerticalListCentresOnceAndColoursTheBestLevels) {
  auto q = queue(true, cg::Rect(0, 0, 375, 200));
  q->pStockInfo = detailStock("600001", 0x1101);
  q->setRequestNumber(1);
  // The detail head of the demo share: two decimals.
  const std::string head = kvxsim::detailHeadText(market.quote(*market.find("600001")));
  q->OnCommNotify(answer(*q, {{"BinData", head}, {"Grid", b64(queueRecord(30, 45))},
                              {"Level2Bin", b64(tenRecord(1200, 800))}}), 1);
  // 45 asks make 15 rows and 30 bids make 10, with the best-level rows between them; the best
  // bid's price row is therefore 15 + 2 = 17.
  ASSERT_EQ(q->dataArraySell.size(), 15u + 4u + 10u);
  EXPECT_EQ(q->nIndexKey, 17);
  EXPECT_EQ(texts(q->dataArraySell[15]), (std::vector<std::string>{"卖一", " ", "10.01"}));
  EXPECT_EQ(texts(q->dataArraySell[16]), (std::vector<std::string>{"12手", " ", "45笔"}));
  EXPECT_EQ(texts(q->dataArraySell[17]), (std::vector<std::string>{"买一", " ", "9.99"}));
  EXPECT_EQ(texts(q->dataArraySell[18]), (std::vector<std::string>{"8手", " ", "30笔"}));
  EXPECT_DOUBLE_EQ(q->tableView->contentOffset().y, (15 * 30.0 - 200) / 2);
  screen.window->layoutIfNeeded();
  png("level2_queue_vertical");
  auto cell = std::dynamic_pointer_cast<kvxBuySellQueueCell>(
      q->cellForRowAtIndexPath(*q->tableView, ui::IndexPath::forRow(17, 0)));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->bShowBackGround);
  EXPECT_EQ(cell->lbThird->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(cell->lbFirst->backgroundColor(), kvxThemeBorderColor());
  // Later answers keep the user's place.
  q->tableView->setContentOffset(cg::Point(0, 3));
  q->OnCommNotify(answer(*q, {{"Grid", b64(queueRecord(30, 45))}, {"Level2Bin", b64(tenRecord(1200, 800))}}), 1);
  EXPECT_DOUBLE_EQ(q->tableView->contentOffset().y, 3);
  // Rows 15 to 18 lie between 450 and 570, so this offset of 390 shows them all in the 200-high
  // view for the picture.
  q->tableView->setContentOffset(cg::Point(0, 13 * 30.0));
  screen.window->layoutIfNeeded();
  png("level2_queue_vertical_best");
}

TEST_F(QueueTest, ForbiddenScrollingWithoutTheRightShowsTwoRowsAndThePromptAsksForTheLogin) {
  auto q = queue(false);
  q->setBScrollForbidden(true);
  EXPECT_EQ(q->numberOfRowsInSection(*q->tableView, 0), 2);
  // With the right the count is that of the real rows, none here; the two rows stand in only while
  // the right is missing.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  EXPECT_EQ(q->numberOfRowsInSection(*q->tableView, 0), 0);
  kvxLevel2RightObj::resetForTests();
  auto host = std::make_shared<QueueHost>();
  int logins = 0;
  kvxRegisterSelector("kvxL2QueueTestHost", "OnLevel2Login:", [&](ns::Object&, const ns::Array&) {
    ++logins;
    return ns::Value();
  });
  q->setKvxdelegate(host);
  q->setBShowEmptyView(true);
  // setBShowEmptyView only stores the flag; the prompt is there after the next setFrame.
  q->setFrame(cg::Rect(0, 0, 375, 300));
  ASSERT_TRUE(q->emptyTipButton);
  EXPECT_EQ(q->emptyTipButton->currentTitle(), "您尚未开通level-2权限，请立即购买");
  EXPECT_TRUE(q->tableView->isHidden());
  screen.window->layoutIfNeeded();
  png("level2_queue_prompt");
  q->emptyTipButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(logins, 1);
}

}  // namespace
