// The fund-flow page and the fund-flows screen over the demo market: menu "13", three
// requests a refresh with their own counters, answers by counter into their sections, the
// sort codes sent, "more" reading its own section, error answers keeping rows, sector rows
// opening member lists, and the screen's two strips over one paged list.
#include "KVXFundFlowTableView.h"

#include <gtest/gtest.h>

#include "KVXIndexViewController.h"
#include "KVXInitReportMarketMenu.h"
#include "SimMarketMenu.h"
#include "SimRanking.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxFundFlowsViewController.h"
#include "kvxNewReqno.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxUserStock.h"
#include "ui/Window.h"

namespace {

using qvtest::until;

// Fixture for both ways of showing the rankings: a test fills either page or vc, and TearDown
// copes with whichever was made. The ranking requests are answered by rankings, the menu request
// 20190 by the handler added in SetUp.
class FundFlowTest : public qvtest::SimTest {
 protected:
  // The order matters: the 20190 handler must be in place and the quote channel connected before
  // the menu is requested, or the wait at the end would not see pReportMenu filled. The router
  // handler captures this, so TearDown has to reset the routes while the fixture still lives.
  void SetUp() override {
    qvtest::SimTest::SetUp();
    kvxAutoPushObj::resetForTests();
    kvxRegisterQuoteHomeScreens();
    menuHandlers.add(20190, [](const kvxsim::Request& r) { return kvxsim::marketMenuAnswer(r); });
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) { routed.push_back({m, w, l}); });
    connectQuoteChannel();
    auto tree = KVXInitReportMarketMenu::initShareInstance();
    tree->RequestReportMarketMenu();
    ASSERT_TRUE(until([&] { return tree->pReportMenu().has_value(); }));
  }
  // Views go first, while the window still exists: the page leaves its superview and the window
  // lets go of the controller before the pointers are dropped. The shared push object and menu
  // tree are then cleared so that the next test starts with its own, and the base class comes last
  // because it was set up first.
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    if (vc) ui::setRootViewController(*screen.window, nullptr);
    vc.reset();
    kvxResetAppRoutesForTests();
    kvxAutoPushObj::resetForTests();
    KVXInitReportMarketMenu::freeShareInstance();
    qvtest::SimTest::TearDown();
  }
  // Builds the page with requesting switched on before it gets its frame, then forces a layout so
  // that the tests can look up section headers without waiting for a drawing pass.
  void make() {
    page = kvxHqBaseView::create<KVXFundFlowTableView>();
    screen.window->addSubview(page);
    page->onSetViewRequest(true);
    page->setFrame(cg::Rect(0, 64, 375, 560));
    screen.window->layoutIfNeeded();
  }
  // True once all three sections hold rows; a test that compares rows before and after an answer
  // waits for this first.
  bool filled() const { return !page->ayJRMXData.empty() && !page->ayJRZCData.empty() && !page->ay3RZCData.empty(); }
  // Makes an answer addressed to this page: the request number joins the page's receiver key with
  // the counter the section has right now. A call made after another refresh therefore carries the
  // newer counter. Action and Reqno are set last and replace any given in fields.
  std::shared_ptr<kvxNewMSParse> replyTo(size_t section, ns::Dictionary fields) {
    fields.set("Action", "20196");
    fields.set("Reqno", kvxMakeReqno(page->kvxReceiverKey(), page->requestCounter(section)));
    return qvtest::answer(fields);
  }

  // Both take the base fixture's sim, so they are destroyed before it.
  kvxsim::Rankings rankings{sim, market};
  kvxsim::HandlerSet menuHandlers{sim};
  std::shared_ptr<KVXFundFlowTableView> page;
  std::shared_ptr<kvxFundFlowsViewController> vc;
  // One router call: the message number and its two arguments in the order in which the handler
  // receives them.
  struct Routed {
    int64_t msg;
    ns::Value w, l;
  };
  // Grows with every routed message; tests clear it before an action so that a size of 1 proves
  // that the action sent exactly one.
  std::vector<Routed> routed;
};

// Checks the default market's three entries, the numbering of their requests and that "more"
// speaks for its own section.
TEST_F(FundFlowTest, SecondMarketByDefaultThreeRequestsAndSectionsByCounter) {
  make();
  ASSERT_EQ(page->ayMarketData.size(), 3u);
  // An entry reads code, action and sort code, parted by "#". This one goes out as action 20196
  // with StockCode 18016, and its sort code 41 is split into AccountIndex 20 and Direction 1, as
  // checked below.
  EXPECT_EQ(page->ayMarketData[0], "18016#20196#41");
  ASSERT_TRUE(until([&] { return sim.requests(20196).size() >= 1 && sim.requests(20640).size() >= 1 && sim.requests(20610).size() >= 1; }));
  // After one refresh, section s stands at 1024 * (s + 1) + 1, which gives 1025, 2049 and 3073.
  // The sections count in separate ranges, so the number in an answer tells which of them asked.
  EXPECT_EQ(page->requestCounter(0), 1025);
  EXPECT_EQ(page->requestCounter(1), 2049);
  EXPECT_EQ(page->requestCounter(2), 3073);
  auto r = sim.requests(20196).back();
  EXPECT_EQ(r.field("AccountIndex"), "20");
  EXPECT_EQ(r.field("Direction"), "1");
  EXPECT_EQ(r.field("MaxCount"), "10");
  EXPECT_EQ(r.field("StockCode"), "18016");
  // The third section asks for the watch list, which this test does not set, so the wait covers
  // the first two sections.
  ASSERT_TRUE(until([&] { return !page->ayJRMXData.empty() && !page->ayJRZCData.empty(); }));
  screen.driver.settle();
  qvtest::writePng(screen.driver, "fundflow_table");

  // "more" of each section opens that section's own ranking.
  for (int64_t s = 0; s < 3; ++s) {
    // Without clearing, the size check would also count the message of the previous section.
    routed.clear();
    page->more(*page->headerForSection(s)->btnMore);
    ASSERT_EQ(routed.size(), 1u) << s;
    EXPECT_EQ(routed[0].msg, 1193046);
    const char* names[] = {"今日明细", "今日增仓", "3日增仓"};
    EXPECT_EQ(routed[0].l.dictionary().get("Name").stringValue(), names[s]);
  }
  // A sector row opens the member list screen (none is registered on a tab here: nothing
  // routed), a share row the detail screen with the section's rows.
  routed.clear();
  page->setNkvxMarket(12005);
  page->more(*page->headerForSection(0)->btnMore);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].l.dictionary().get("Action").stringValue(), "20196");
}

// Replaces the page's entries with irregular ones to check the sort code rules, the counter's wrap
// and what survives a failed or missing answer.
TEST_F(FundFlowTest, SortCodesCarryOverCountersWrapAndErrorsKeepRows) {
  make();
  ASSERT_TRUE(until([&] { return !page->ayJRMXData.empty(); }));
  // The second entry has no sort code and the third no market code, so the parser meets both gaps
  // in one refresh.
  page->ayMarketData = {"4352#20620#15", "4352#20620", "#20620#41"};
  // The last value before the wrap: the next request takes section 0 back to the start of its
  // range, 1024, and not on to 65535.
  page->setRequestCounter(0, 65534);
  // Counted before the refresh, because the wait must see three further requests and not ones sent
  // earlier under the same action.
  const size_t before = sim.requests(20620).size();
  page->onRequestData(false);
  ASSERT_TRUE(until([&] { return sim.requests(20620).size() >= before + 3; }));
  auto sent = sim.requests(20620);
  std::vector<std::pair<std::string, std::string>> sorts;
  // A refresh sends its sections in order, so the last three requests belong to sections 0, 1 and
  // 2.
  for (size_t i = sent.size() - 3; i < sent.size(); ++i) sorts.emplace_back(sent[i].field("AccountIndex"), sent[i].field("Direction"));
  // 15 → 7/5 (the digit as it stands), carried over to the two-part entry, 41 → 20/1.
  EXPECT_EQ(sorts, (std::vector<std::pair<std::string, std::string>>{{"7", "5"}, {"7", "5"}, {"20", "1"}}));
  EXPECT_EQ(page->requestCounter(0), 1024);
  ASSERT_TRUE(until([&] { return filled(); }));
  // An error answer keeps the rows of its section.
  const size_t rows = page->ayJRMXData.size();
  page->OnCommNotify(replyTo(0, {{"ErrorNo", "-1"}, {"ErrorInfo", "busy"}}), 0);
  EXPECT_EQ(page->ayJRMXData.size(), rows);
  // A missing entry leaves its section's record and rows in place.
  page->ayMarketData = {"4352#20620#15"};
  page->onRequestData(false);
  ASSERT_NE(page->rankRecord(2), nullptr);
  EXPECT_EQ(page->rankRecord(2)->get("Name").stringValue(), "3日增仓");
}

// Drives the whole screen instead of the single page: the first market and its first ranking are
// chosen without a tap, then two other rankings are tapped.
TEST_F(FundFlowTest, ScreenChoosesTheFirstMarketAndItsFirstRanking) {
  vc = std::make_shared<kvxFundFlowsViewController>();
  vc->nsMenuID = "13";
  vc->setTitle("资金流向");
  ui::setRootViewController(*screen.window, vc);
  screen.driver.settle();
  // Later lines call back() on this list, which needs at least one request to have arrived.
  ASSERT_TRUE(until([&] { return !sim.requests(20620).empty(); }));
  auto r = sim.requests(20620).back();
  EXPECT_EQ(r.field("AccountIndex"), "20");
  EXPECT_EQ(r.field("Direction"), "1");
  EXPECT_EQ(r.field("StockCode"), "4352");
  ASSERT_TRUE(until([&] { return !vc->pReportList->ayStockData.empty(); }));
  EXPECT_EQ(vc->pSubMarketView->buttons().size(), 3u);
  screen.driver.settle();
  qvtest::writePng(screen.driver, "fundflows_screen");
  // 40 → 20/0, 15 → 7/1.
  screen.driver.tap(vc->pSubMarketView->buttons()[2].get());
  screen.driver.settle();
  // The wait watches the field that changes. Going from 41 to 40 leaves AccountIndex at 20 and
  // moves Direction from 1 to 0; going on to 15 is seen by AccountIndex turning from 20 to 7.
  ASSERT_TRUE(until([&] { return sim.requests(20620).back().field("Direction") == "0"; }));
  EXPECT_EQ(sim.requests(20620).back().field("AccountIndex"), "20");
  screen.driver.tap(vc->pSubMarketView->buttons()[1].get());
  screen.driver.settle();
  ASSERT_TRUE(until([&] { return sim.requests(20620).back().field("AccountIndex") == "7"; }));
  EXPECT_EQ(sim.requests(20620).back().field("Direction"), "1");
  // A change of ranking leaves the list at its first row, counted from 1.
  EXPECT_EQ(vc->pReportList->startindex, 1);
  // A row goes to the detail screen with the list.
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode("600000");
  // Calls the list's callback directly in place of a tap on a row, so the test does not depend on
  // which row is on screen.
  vc->kvxhqView_setStockCode(vc->pReportList.get(), stock);
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed.back().msg, 3300);
}

}  // namespace

namespace {

// Covers the watch list's codes in the request and the messages behind the swipe buttons of a row.
TEST_F(FundFlowTest, WatchRankingsSendTheWatchCodesAndSwipeButtonsRoute) {
  // Saved before make(), so the page's first refresh already finds the code.
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(ns::Dictionary{
      {"Name", ns::Value("海岳银行")}, {"Code", ns::Value("600001")}, {"StockType", ns::Value("4353")}})});
  make();
  // The second market's third ranking is the watch list's (20610).
  ASSERT_TRUE(until([&] { return !sim.requests(20610).empty(); }));
  EXPECT_EQ(sim.requests(20610).back().field("StockCode"), kvxUserStock::GetNSUserStock());
  ASSERT_TRUE(until([&] { return !page->ayJRMXData.empty(); }));
  screen.driver.settle();
  auto cell = page->pTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  // A row's Code is a cell dictionary whose text sits under "value". It is read from the data of
  // row 0, the same row as the cell above, to compare with the security each button hands on.
  const std::string code = page->ayJRMXData[0].dictionary().get("Code").dictionary().get("value").stringValue();
  for (const auto& [button, msg] : {std::pair{0, 3803}, std::pair{1, 3804}, std::pair{2, 10419}}) {
    routed.clear();
    page->swipeButtonTriggered(*cell, button);
    ASSERT_EQ(routed.size(), 1u) << button;
    EXPECT_EQ(routed[0].msg, msg);
    EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), code);
  }
  routed.clear();
  // Only indexes 0 to 2 are bound to messages; index 3 must route nothing.
  page->swipeButtonTriggered(*cell, 3);
  EXPECT_TRUE(routed.empty());
  // The list is kept by static functions and outlives the page, so it is emptied for the tests
  // that follow.
  kvxUserStock::SaveUserStockArray(ns::Array{});
}

// Picks a watch ranking while no security is watched, and checks that the request still goes out
// and that the paging starts over.
TEST_F(FundFlowTest, ScreenWatchRankingWithAnEmptyWatchListAsksWithAnEmptyCode) {
  kvxUserStock::SaveUserStockArray(ns::Array{});
  vc = std::make_shared<kvxFundFlowsViewController>();
  vc->nsMenuID = "13";
  ui::setRootViewController(*screen.window, vc);
  screen.driver.settle();
  ASSERT_TRUE(until([&] { return !sim.requests(20620).empty(); }));
  // Moves the list away from its starting state, to row 21, so that the return to 1 checked below
  // is a real change.
  vc->pReportList->setCurrentIndex(2);
  vc->pReportList->startindex = 21;
  // Hands the screen a menu entry directly instead of tapping it. The fifth field of kvxMenuData,
  // 41, is the sort code and leads to AccountIndex 20; kvxTitle becomes the screen's title.
  vc->kvxUIMarket_DidSelectMarket(*vc->pSubMarketView,
                                  ns::Dictionary{{"kvxTitle", "自选资金"},
                                                 {"kvxParam", "#20612"},
                                                 {"kvxMenuData", "1324|自选资金|3201|#20612|41|||T"}},
                                  ns::Dictionary{});
  ASSERT_TRUE(until([&] { return !sim.requests(20612).empty(); }));
  auto r = sim.requests(20612).back();
  EXPECT_EQ(r.field("StockCode"), "");
  EXPECT_EQ(r.field("AccountIndex"), "20");
  // The list starts again from its first row.
  EXPECT_EQ(r.field("StartPos"), "1");
  EXPECT_EQ(vc->pReportList->startindex, 1);
  EXPECT_EQ(vc->nsTitle(), "自选资金");
}

}  // namespace
