// The sector ranking page over loopback against the demo market: the bar of menu "4" and its
// first request, the request fields and sort codes, the request counter and its wrap, only
// the latest answer taken, failed answers keeping the rows, the sub-menu's drop-down list,
// the header's full ranking, row taps, swipe buttons and the paused refresh.
#include "KVXBlockTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "KVXInitReportMarketMenu.h"
#include "kvxUISwitch.h"
#include "SimMarketMenu.h"
#include "SimRanking.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvx_test_queues.h"

namespace {

using qvtest::until;

// One message caught by the test's router handler: its number and the two values sent with it.
// What w and l hold depends on the message, for example a stock in w and the list's rows in l for
// 12051.
struct BlockRouted {
  int64_t msg;
  ns::Value w, l;
};

class BlockTableTest : public qvtest::SimTest {
 protected:
  // The order matters: the menu handler and the channel have to be there before the menu is
  // requested, and the wait at the end makes sure that no test builds its page before the menu has
  // been parsed.
  void SetUp() override {
    qvtest::SimTest::SetUp();
    kvxAutoPushObj::resetForTests();
    menuHandlers.add(20190, [](const kvxsim::Request& r) { return kvxsim::marketMenuAnswer(r); });
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) { routed.push_back({m, w, l}); });
    connectQuoteChannel();
    auto tree = KVXInitReportMarketMenu::initShareInstance();
    tree->RequestReportMarketMenu();
    ASSERT_TRUE(until([&] { return tree->pReportMenu().has_value(); }));
  }
  // The page goes first, while the routes, the push object and the menu it was built with still
  // exist. Resetting the routes also drops the handler that captured this fixture.
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    kvxResetAppRoutesForTests();
    kvxAutoPushObj::resetForTests();
    KVXInitReportMarketMenu::freeShareInstance();
    qvtest::SimTest::TearDown();
  }
  // firstId has to be set before the page gets its market and frame, because the first entry is
  // chosen while the page is laid out. A second call replaces the page, so the caller takes the
  // old one off the window first.
  void makePage(int64_t market = 12010, const std::string& firstId = "") {
    page = kvxHqBaseView::create<KVXBlockTableView>(cg::Rect(0, 0, 375, 560));
    page->nsFirstID = firstId;
    page->setNkvxMarket(market);
    screen.window->addSubview(page);
    page->setFrame(cg::Rect(0, 0, 375, 560));
    screen.window->layoutIfNeeded();
  }
  // Returns copies in the order of arrival, so back() is the latest request of that action.
  std::vector<kvxsim::Request> received(int action) const {
    std::vector<kvxsim::Request> out;
    for (const auto& r : sim.requests())
      if (r.action == action) out.push_back(r);
    return out;
  }
  // Rows alone are not enough for the tests that tap: the layout pass after the wait gives the
  // table its cells and headers. A failed ASSERT here leaves only this helper, not the test that
  // called it.
  void waitForRows() {
    ASSERT_TRUE(until([&] { return !page->ayBlockData.empty(); }));
    screen.window->layoutIfNeeded();
  }
  // A list answer for the page made by hand (reqno: the page's key and that number).
  std::shared_ptr<kvxNewMSParse> handAnswer(uint16_t number, ns::Dictionary fields) {
    // Since the receiver key is always the page's own, the number alone decides whether the page
    // takes the answer as its latest.
    fields.set("Reqno", kvxMakeReqno(page->kvxReceiverKey(), number));
    return qvtest::answer(fields);
  }

  // The demo's sectors (all on one page of ten).
  size_t sectors() const {
    // The comparison adds 0 or 1 for each instrument. The cap of ten matches the MaxCount the page
    // sends, so with 14 sectors the expected row count is still 10.
    size_t n = 0;
    for (const auto& i : market.instruments()) n += i.cls == kvxsim::Class::Sector;
    return std::min<size_t>(n, 10);
  }
  kvxsim::Rankings rankings{sim, market};
  kvxsim::HandlerSet menuHandlers{sim};
  std::shared_ptr<KVXBlockTableView> page;
  std::vector<BlockRouted> routed;
};

TEST_F(BlockTableTest, TheBarReportsItsFirstEntryWhichRequestsAtOnceWithTheFixedFields) {
  makePage();
  waitForRows();
  ASSERT_TRUE(page->pMarketView);
  ASSERT_EQ(page->pMarketView->buttons().size(), 4u);
  auto sent = received(20196);
  ASSERT_EQ(sent.size(), 1u);
  const ns::Dictionary& f = sent[0].fields;
  // The entry's sort code 18 explains two of these: 18 / 2 gives AccountIndex 9 and the last digit
  // gives Direction 8.
  const std::pair<const char*, const char*> expected[] = {
      {"MaxCount", "10"}, {"StartPos", "1"}, {"StockIndex", "1"}, {"Lead", "1"},       {"DeviceType", "0"},
      {"NewMarketNo", "0"}, {"AccountIndex", "9"}, {"Direction", "8"}, {"StockCode", "18016"}};
  for (const auto& [k, v] : expected) EXPECT_EQ(f.get(k).stringValue(), v) << k;
  // The counter is raised before it is sent, so the first request carries 1025 and not the base
  // 1024.
  EXPECT_EQ(kvxReqnoNumber(sent[0].reqno), 1025);
  EXPECT_EQ(kvxReqnoCallerKey(sent[0].reqno), page->kvxReceiverKey());
  EXPECT_EQ(page->ayBlockData.size(), sectors());
  EXPECT_EQ(page->strTitle, "行业涨幅");
  ASSERT_NE(page->headerForSection(0), nullptr);
  EXPECT_EQ(page->headerForSection(0)->groupName(), "涨幅榜");
  EXPECT_EQ(page->dicType.get("RangType").array().size(), sectors());
  qvtest::writePng(screen.driver, "block_table_sector_ranking");
}

TEST_F(BlockTableTest, SortCodesGiveColumnAndRawLastDigitAsDirection) {
  makePage();
  waitForRows();
  const struct {
    // Half the code, rounded down, is the column and its last digit the direction: "7" gives 7 / 2
    // = 3 and 7, "10" gives 5 and 0. Without a code the defaults 0 and 1 are sent.
    std::string code, account, direction;
  } cases[] = {{"18", "9", "8"}, {"10", "5", "0"}, {"", "0", "1"}, {"7", "3", "7"}};
  for (const auto& c : cases) {
    page->strRequestData = "18016#20196" + (c.code.empty() ? std::string() : "#" + c.code);
    // The simulator's log keeps growing over the cases, so each case waits for exactly one request
    // more than before.
    const size_t before = received(20196).size();
    page->onRequestData(false);
    ASSERT_TRUE(until([&] { return received(20196).size() == before + 1; })) << c.code;
    // This has to be a copy: received() returns a temporary vector, and a reference into it would
    // dangle after this line.
    const ns::Dictionary f = received(20196).back().fields;
    EXPECT_EQ(f.get("AccountIndex").stringValue(), c.account) << c.code;
    EXPECT_EQ(f.get("Direction").stringValue(), c.direction) << c.code;
  }
  // The simulator reads "0" as rising: the falling list puts the rising sectors last.
  ASSERT_TRUE(until([&] { return page->ayBlockData.size() == sectors(); }));
}

TEST_F(BlockTableTest, TheCounterWrapsTo1024AndOnlyTheLatestAnswerIsShown) {
  makePage();
  waitForRows();
  // 0xFFFE is 65534. The next step would reach 65535, which is not used, so the request goes out
  // with the base 1024.
  page->setRequestCounter(0xFFFE);
  page->onRequestData(false);
  ASSERT_TRUE(until([&] { return received(20196).size() == 2; }));
  EXPECT_EQ(kvxReqnoNumber(received(20196).back().reqno), 1024);
  EXPECT_EQ(page->requestCounter(), 1024);
  const ns::Array shown = page->ayBlockData;
  // An answer to an older request is not taken.
  auto grid = ns::Dictionary{{"Grid", "名称|代码|\r\nS.甲|X1|"}, {"StockCodeIndex", "1"}, {"NewMarketNo", "4353"}};
  // The result 0 means the answer was not taken, 1 that it was, even if it reports an error.
  // 0xFFFE was the counter's value just before the wrap, so it is now stale although it is the
  // larger number.
  EXPECT_EQ(page->OnCommNotify(handAnswer(0xFFFE, grid), 0), 0u);
  // A failed answer to the latest keeps the rows shown before.
  EXPECT_EQ(page->OnCommNotify(handAnswer(1024, {{"ErrorNo", "-1"}, {"ErrorMessage", "busy"}}), 0), 1u);
  ASSERT_TRUE(until([&] { return !page->ayBlockData.empty(); }));
  EXPECT_EQ(page->ayBlockData.size(), shown.size());
  // Short rows and a missing grid take no harm.
  EXPECT_EQ(page->OnCommNotify(handAnswer(1024, {{"Grid", "名称|\r\nS.乙|\r\n"}, {"StockCodeIndex", "7"}}), 0), 1u);
  // Unlike an error, a successful answer without a grid counts as an empty list and clears the
  // rows.
  EXPECT_EQ(page->OnCommNotify(handAnswer(1024, {{"ErrorNo", "0"}}), 0), 1u);
  EXPECT_TRUE(page->ayBlockData.empty());
}

TEST_F(BlockTableTest, FirstIdSelectsItsEntryAndABadFieldsSelectionIsSkipped) {
  makePage(12010, "42");
  ASSERT_TRUE(until([&] { return !received(20196).empty(); }));
  // Entry 42 carries sort code 10, hence column 5 and direction 0. The default entry would have
  // sent 9 and 8.
  EXPECT_EQ(received(20196).front().fields.get("AccountIndex").stringValue(), "5");
  EXPECT_EQ(received(20196).front().fields.get("Direction").stringValue(), "0");
  // The selection text is built from code, action and entry id.
  EXPECT_EQ(page->pMarketView->currentSelection(), "18016#20196#42");
  // Too few fields: skipped, nothing sent.
  const size_t before = received(20196).size();
  qvtest::SentActions sent;
  // Each of the three calls lacks something else: the second part of kvxParam, enough menu fields,
  // or the whole selection.
  EXPECT_EQ(page->kvxUIMarket_DidSelectMarket(*page->pMarketView, {{"kvxParam", "1"}, {"kvxMenuData", "a|b|c|d|e"}}, {}), false);
  EXPECT_EQ(page->kvxUIMarket_DidSelectMarket(*page->pMarketView, {{"kvxParam", "1#2"}, {"kvxMenuData", "a"}}, {}), false);
  EXPECT_EQ(page->kvxUIMarket_DidSelectMarket(*page->pMarketView, {}, {}), false);
  // Work still waiting on the main queue could send late, so it is drained before the counts are
  // read.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(sent.count(20196), 0u);
  EXPECT_EQ(received(20196).size(), before);
}

TEST_F(BlockTableTest, SubMenuEntryOpensTheDropDownAndKeepsRequestsOffUntilTheHostTurnsThemOn) {
  makePage();
  waitForRows();
  screen.driver.tap(page->pMarketView->buttons()[3].get());
  ASSERT_FALSE(page->pMenuView->isHidden());
  EXPECT_FALSE(page->bRequest);
  EXPECT_EQ(page->pMenuView->aylist.size(), 2u);
  qvtest::writePng(screen.driver, "block_table_drop_down");
  // Turned on from outside while the list shows: stays off, and the tick sends nothing.
  page->onSetViewRequest(true);
  page->setStockCode("1", true);
  EXPECT_FALSE(page->bRequest);
  const size_t before = received(20196).size() + received(20401).size();
  // Held by pointer so that counting can end in mid-test, before the requests that are meant to go
  // out.
  auto sent = std::make_unique<qvtest::SentActions>();
  page->onRefreshTick();
  // A list entry on the bar hides the list but sends nothing: the switch was asked first.
  screen.driver.tap(page->pMarketView->buttons()[1].get());
  EXPECT_TRUE(page->pMenuView->isHidden());
  EXPECT_FALSE(page->bRequest);
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(sent->count(20196) + sent->count(20401), 0u);
  sent.reset();
  EXPECT_EQ(received(20196).size() + received(20401).size(), before);
  page->onSetViewRequest(true);
  page->onRequestData(false);
  // Both actions are summed here and above, so a request sent under either one would show up.
  ASSERT_TRUE(until([&] { return received(20196).size() + received(20401).size() == before + 1; }));
  EXPECT_EQ(received(20196).back().fields.get("Direction").stringValue(), "0");
  // A drop-down item opens its market's list through the router.
  routed.clear();
  // The item's first field becomes the router's w value, 441 here. The item "a|b|c" has no number
  // there and is still routed, with 0.
  EXPECT_EQ(page->kvxUITableListView_withMsgType(*page->pMenuView, 3201, std::string("441|沪深涨幅|3201|4352#20401|0")),
            std::optional<bool>(true));
  EXPECT_EQ(page->kvxUITableListView_withMsgType(*page->pMenuView, 3201, std::string("a|b|c")), std::optional<bool>(true));
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[0].msg, 12002);
  EXPECT_EQ(routed[0].w.stringValue(), "441");
  EXPECT_EQ(routed[1].w.stringValue(), "0");
}

TEST_F(BlockTableTest, MoreOpensTheWholeRankingInEveryMarket) {
  for (int64_t marketNo : {12010, 12005, 12009}) {
    makePage(marketNo);
    waitForRows();
    routed.clear();
    screen.driver.tap(page->headerForSection(0)->btnMore.get());
    ASSERT_EQ(routed.size(), 1u) << marketNo;
    EXPECT_EQ(routed[0].msg, 1193046);
    const ns::Dictionary& d = routed[0].l.dictionary();
    EXPECT_EQ(d.get("Action").stringValue(), "20196");
    EXPECT_EQ(d.get("AccountIndex").stringValue(), "9");
    EXPECT_EQ(d.get("Direction").stringValue(), "8");
    EXPECT_EQ(d.get("Name").stringValue(), "行业涨幅");
    auto stock = routed[0].w.objectAs<kvxStockInfo>();
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->stockCode(), "18016");
    // The old page must leave the window before the next one is added, so that the next tap meets
    // a single page.
    page->removeFromSuperview();
  }
}

TEST_F(BlockTableTest, RowTapOpensTheDetailWithTheRowsAndSwipeButtonsRouteTheRow) {
  makePage();
  waitForRows();
  ASSERT_TRUE(page->pTableView);
  // The second row is used on purpose: code that always took the first row would pass with row 0.
  auto cell = page->pTableView->cellForRowAtIndexPath(ui::IndexPath{0, 1});
  ASSERT_TRUE(cell);
  screen.driver.tap(cell.get());
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12051);
  EXPECT_EQ(routed[0].l.array().size(), sectors());
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), page->ayBlockData[1].dictionary().get("Code").dictionary().get("value").stringValue());
  // ayStockType runs parallel to ayBlockData, so one index must give the code and the type of the
  // same stock.
  EXPECT_EQ(stock->stockType(), ns::textIntValue(page->ayStockType[1]));
  routed.clear();
  // Buttons 0, 1 and 2 each route one message. Index 3 has no button and must add none, hence
  // three messages for four calls.
  for (int64_t i : {0, 1, 2, 3}) page->swipeButtonTriggered(*cell, i);
  ASSERT_EQ(routed.size(), 3u);
  EXPECT_EQ(routed[0].msg, 3803);
  EXPECT_EQ(routed[1].msg, 3804);
  EXPECT_EQ(routed[2].msg, 10419);
  // With a row swiped open the refresh sends nothing.
  page->swipeScrollingToState(1);
  const size_t before = received(20196).size();
  {
    qvtest::SentActions sent;
    page->onRefreshTick();
    page->onRequestData(true);
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_EQ(sent.count(20196), 0u);
  }
  EXPECT_EQ(received(20196).size(), before);
  page->swipeScrollingToState(0);
  EXPECT_FALSE(page->bNOFresh);
  // The header closes the section: its rows have no height.
  screen.driver.tap(page->headerForSection(0)->btnTag.get());
  // The tap flips the section's "open" entry, and the row height follows from it.
  EXPECT_FALSE(page->data[0].dictionary().get("open").boolValue());
  EXPECT_EQ(page->heightForRowAtIndexPath(*page->pTableView, ui::IndexPath{0, 0}), std::optional<double>(0.0));
}

}  // namespace
