// The market section page over loopback against the demo market: requests per open visible
// section, answers by Action and section, the header rows, taps and swipe buttons through the
// router, the scroll inset, the paused refresh, failed and empty answers, the push list.
#include "KVXHSStockTableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KVXHQHeaderView.h"
#include "SimRanking.h"
#include "dispatch/Clock.h"
#include "foundation/Plist.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxMoblieStockComm.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"

namespace {

using qvtest::until;

// One call to the router as the fixture's handler saw it: the message number and its two arguments
// in order. The tests read w as the stock and l as either the rows of a section or a dictionary of
// parameters.
struct RoutedMsg {
  int64_t msg;
  ns::Value w, l;
};

// Index row, two open lists, a closed list, a section without Action.
ns::Value hsSectionFixture() {
  // Wraps a request dictionary in a Value so that it can sit beside the plain fields of its
  // section.
  auto req = [](ns::Dictionary d) { return ns::Value(std::move(d)); };
  // Counts come both as text ("4") and as numbers (3), so the tests cover both forms. MaxCount
  // equals MemberCount in each list, which is why full answers bring 4, 3 and 2 rows. Section 3
  // leaves out Open, and the tests rely on it starting closed.
  return ns::Value(ns::Array{
      ns::Value(ns::Dictionary{{"Section", 0}, {"SectionType", "2"}, {"SectionHeight", "0"}, {"RowHeight", "86"},
                               {"MemberCount", 1}, {"Open", true},
                               {"RequestData", req({{"Action", "60"}, {"Grid", "1A0001,2A01,399006"}, {"StockIndex", "1"}})}}),
      ns::Value(ns::Dictionary{{"Section", 1}, {"SectionName", "涨幅榜"}, {"MemberCount", "4"}, {"Open", true},
                               {"HQMenuID", "7"}, {"MarketID", "HS"},
                               {"RequestData", req({{"Action", "20401"}, {"AccountIndex", "0"}, {"Direction", "1"},
                                                    {"StartPos", "1"}, {"MaxCount", "4"}, {"Lead", ""}})}}),
      ns::Value(ns::Dictionary{{"Section", 2}, {"SectionName", "跌幅榜"}, {"MemberCount", 3}, {"Open", true},
                               {"RequestData", req({{"Action", "20401"}, {"AccountIndex", "0"}, {"Direction", "0"},
                                                    {"StartPos", "1"}, {"MaxCount", "3"}})}}),
      ns::Value(ns::Dictionary{{"Section", 3}, {"SectionName", "成交额"}, {"MemberCount", 2},
                               {"RequestData", req({{"Action", "20401"}, {"AccountIndex", "4"}, {"Direction", "1"},
                                                    {"StartPos", "1"}, {"MaxCount", "2"}})}}),
      ns::Value(ns::Dictionary{{"Section", 4}, {"SectionName", "无请求"}, {"MemberCount", 1}, {"Open", true},
                               {"RequestData", req({{"Grid", "x"}})}})});
}

// Each test gets a fresh page in a window, a simulator that records requests, and a router that
// only records calls. A test normally starts the page, clears routed, acts, then compares what was
// sent or routed.
class HSStockTableTest : public qvtest::SimTest {
 protected:
  // The section list has to be in the bundle, and the resource caches dropped, before the page
  // gets its market number, because the page takes its sections from that list.
  void SetUp() override {
    qvtest::SimTest::SetUp();
    kvxAutoPushObj::resetForTests();
    bundle.plist("kvxHSTableConfig", hsSectionFixture());
    kvxResetResourceCachesForTests();
    // Calls are appended and never cleared here. A test that checks for exactly one call clears
    // routed first, unless nothing has been routed since the start.
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) { routed.push_back({m, w, l}); });
    connectQuoteChannel();
    page = kvxHqBaseView::create<KVXHSStockTableView>(cg::Rect(0, 0, 375, 600));
    page->setNkvxMarket(12004);
    page->setFrame(cg::Rect(0, 0, 375, 600));
    screen.window->addSubview(page);
    screen.window->layoutIfNeeded();
  }
  // The page leaves the window and is released before the base fixture goes down, while the
  // simulator it talks to still exists. The null check covers a set-up that ended before the page
  // was made.
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    kvxResetAppRoutesForTests();
    kvxAutoPushObj::resetForTests();
    qvtest::SimTest::TearDown();
  }
  // The requests of a function the simulator received, with their Reqno numbers.
  std::vector<int32_t> reqnosOf(int action) const {
    // Keeps arrival order and repeats, so a test can tell one request for a section from two.
    std::vector<int32_t> out;
    for (const auto& r : sim.requests())
      if (r.action == action) out.push_back(kvxReqnoNumber(r.reqno));
    return out;
  }
  // Tests take this count before an action and compare it afterwards, since earlier requests stay
  // in the simulator's record.
  size_t countOf(int action) const { return reqnosOf(action).size(); }
  // Switches requests on, sends the first ask, and waits until the three open sections with a
  // request are filled: 3 index tiles, 4 rising rows and 3 falling rows. An ASSERT that fails here
  // ends this helper, not the calling test.
  void startAndWaitForRows() {
    page->onSetViewRequest(true);
    page->setStockCode("1", true);
    ASSERT_TRUE(until([&] {
      return page->tableConfig.ayData[0]->ayContent.size() == 3 && page->tableConfig.ayData[1]->ayContent.size() == 4 &&
             page->tableConfig.ayData[2]->ayContent.size() == 3;
    }));
    // Lays out again after the answers, so that headers and cells match the new rows before a test
    // looks them up or taps them.
    screen.window->layoutIfNeeded();
  }

  std::shared_ptr<KVXHSStockTableView> page;
  // Built from the base fixture's simulator and market, which exist by the time the members of
  // this class are initialised.
  kvxsim::Rankings rankings{sim, market};
  std::vector<RoutedMsg> routed;
};

// A request's number is 1024 plus its section: section 1 sends 1025 and section 2 sends 1026. The
// answer carries the number back, and that is how rows find their section.
TEST_F(HSStockTableTest, RequestsOpenVisibleSectionsNumberedBySection) {
  startAndWaitForRows();
  const auto ranks = reqnosOf(20401);
  // Exactly one, not at least one: starting the page must not ask twice for the same section.
  EXPECT_EQ(std::count(ranks.begin(), ranks.end(), 1025), 1);
  EXPECT_EQ(std::count(ranks.begin(), ranks.end(), 1026), 1);
  EXPECT_EQ(std::count(ranks.begin(), ranks.end(), 1027), 0);  // closed
  // Comparing the whole vector also proves that the three index codes travel in a single request.
  EXPECT_EQ(reqnosOf(60), std::vector<int32_t>{1024});
  for (const auto& r : sim.requests())
    if (r.action == 20401 && kvxReqnoNumber(r.reqno) == 1025) {
      // The fields of RequestData reach the server unchanged. Action is the exception: it becomes
      // the function number of the request and is not repeated among the fields.
      EXPECT_EQ(r.fields.get("AccountIndex").stringValue(), "0");
      EXPECT_EQ(r.fields.get("MaxCount").stringValue(), "4");
      EXPECT_FALSE(r.fields.contains("Action"));
    }
  // The other part of a Reqno is the key of the page that asked, which lets an answer be matched
  // to its receiver.
  EXPECT_EQ(kvxReqnoCallerKey(sim.requests().back().reqno), page->kvxReceiverKey());
  // Rows per type: the index row holds all three tiles, lists a row each.
  ASSERT_TRUE(page->pIndexHQView);
  // MemberCount is 1 for this section, yet its Grid names three codes, so a single table row
  // carries three tiles.
  EXPECT_EQ(page->pIndexHQView->nTotalCount, 3);
  EXPECT_EQ(page->pIndexHQView->tileWithTag(1000)->lbIndustry->text(), "上证指数");
  EXPECT_EQ(page->tableConfig.ayData[1]->nMembers, 4);
  // The stock types are kept in a list parallel to the rows, so both must have the same length.
  EXPECT_EQ(page->tableConfig.ayData[1]->ayStockType.size(), 4u);
  qvtest::writePng(screen.driver, "hs_sections_open");
}

// Opens the closed section 3 through its header, then closes section 1 through its arrow, checking
// the flag, the request, the arrow's angle and the row height.
TEST_F(HSStockTableTest, HeaderOpensAndClosesWithArrowAndRequestsAtOnce) {
  startAndWaitForRows();
  KVXHSHeaderView* header = page->headerForSection(3);
  ASSERT_NE(header, nullptr);
  // Header and button tags are 100 plus the section, so section 3 gives 103. The button handlers
  // get their section back from this tag.
  EXPECT_EQ(header->tag(), 103);
  EXPECT_EQ(header->btnMore->tag(), 103);
  EXPECT_FALSE(header->open());
  EXPECT_EQ(header->groupName(), "成交额");
  // Sections 1 and 2 have already used this function number, so only growth over this count shows
  // a new request.
  const size_t before = countOf(20401);
  screen.driver.tap(header->btnTag.get());
  EXPECT_TRUE(page->tableConfig.ayData[3]->bOpen);
  EXPECT_TRUE(header->btnTag->isSelected());
  // The flag flips with the tap itself, but the rows need a round trip to the simulator, hence the
  // wait.
  ASSERT_TRUE(until([&] { return page->tableConfig.ayData[3]->ayContent.size() == 2; }));
  EXPECT_GT(countOf(20401), before);
  const auto ranks = reqnosOf(20401);
  EXPECT_GE(std::count(ranks.begin(), ranks.end(), 1027), 1);
  // A quarter turn when open (after the 0.5 s animation), back when closed.
  screen.clock.advance(std::chrono::milliseconds(600));
  auto t = header->btnArrow->transform();
  // A rotation by an angle stores its cosine in a and its sine in b, so atan2(b, a) gives the
  // angle back. A quarter turn has a near 0 and b near 1, which yields pi / 2.
  EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 2, 1e-6);
  screen.window->layoutIfNeeded();
  qvtest::writePng(screen.driver, "hs_sections_opened_fourth");
  // This time the arrow is tapped rather than the wide header button; both must toggle the
  // section.
  screen.driver.tap(page->headerForSection(1)->btnArrow.get());
  EXPECT_FALSE(page->tableConfig.ayData[1]->bOpen);
  screen.clock.advance(std::chrono::milliseconds(600));
  t = page->headerForSection(1)->btnArrow->transform();
  EXPECT_NEAR(std::atan2(t.b, t.a), 0, 1e-6);
  // Closing a section hides its rows by giving them zero height.
  EXPECT_DOUBLE_EQ(*page->heightForRowAtIndexPath(*page->pTableView, {1, 0}), 0);
  screen.window->layoutIfNeeded();
  qvtest::writePng(screen.driver, "hs_sections_closed_first_list");
}

// Calls the delegate methods directly, without touches, and checks the message number and
// arguments each one hands to the router.
TEST_F(HSStockTableTest, RowTapAndMoreAndSwipeButtonsGoThroughTheRouter) {
  startAndWaitForRows();
  routed.clear();
  page->didSelectRowAtIndexPath(*page->pTableView, {1, 0});
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12051);
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_FALSE(stock->stockCode().empty());
  EXPECT_NE(stock->stockType(), 0);
  // The second argument is the whole section, four rows, not just the chosen one.
  EXPECT_EQ(routed[0].l.array().size(), 4u);

  routed.clear();
  page->more(*page->headerForSection(1)->btnMore);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 1193046);
  // The parameters are gathered from two places: menu, market and name come from the section
  // itself (MarketID is passed on as Market), while Action, AccountIndex and Direction come from
  // its RequestData.
  const auto& p = routed[0].l.dictionary();
  EXPECT_EQ(p.get("HQMenuID").stringValue(), "7");
  EXPECT_EQ(p.get("Market").stringValue(), "HS");
  EXPECT_EQ(p.get("Name").stringValue(), "涨幅榜");
  EXPECT_EQ(p.get("Action").stringValue(), "20401");
  EXPECT_EQ(p.get("AccountIndex").stringValue(), "0");
  EXPECT_EQ(p.get("Direction").stringValue(), "1");
  // The fixture sets Lead to an empty text, and empty values are dropped from the parameters. The
  // block market test covers the opposite case, where Lead is "1" and is passed on.
  EXPECT_FALSE(p.contains("Lead"));  // empty

  auto cell = page->pTableView->cellForRowAtIndexPath({2, 1});
  ASSERT_TRUE(cell);
  // Pairs of button index and expected message. A message of 0 means that the index must route
  // nothing, as for index 3.
  const std::pair<int64_t, int64_t> buttons[] = {{0, 12310}, {1, 12311}, {2, 10419}, {3, 0}};
  for (const auto& [index, msg] : buttons) {
    routed.clear();
    page->swipeButtonTriggered(*cell, index);
    if (msg == 0) {
      EXPECT_TRUE(routed.empty()) << index;
    } else {
      ASSERT_EQ(routed.size(), 1u) << index;
      EXPECT_EQ(routed[0].msg, msg);
    }
  }
  // A row beyond the answer does nothing.
  routed.clear();
  // Shortens the data without reloading the table, so row 2 still exists on screen while only row
  // 0 has data behind it.
  page->tableConfig.ayData[2]->ayContent.resize(1);
  page->didSelectRowAtIndexPath(*page->pTableView, {2, 2});
  EXPECT_TRUE(routed.empty());
}

// With market 12013 the page reads a different section list, and its rows are sectors rather than
// stocks. Choosing one opens a list of its members instead of a stock's detail.
TEST_F(HSStockTableTest, SectorRowOfBlockMarketOpensMemberList) {
  bundle.plist("kvxBlockTableConfig",
               ns::Value(ns::Array{ns::Value(ns::Dictionary{
                   {"Section", 0}, {"MemberCount", 3}, {"Open", true},
                   {"RequestData", ns::Dictionary{{"Action", "20196"}, {"Direction", "1"}, {"StartPos", "1"},
                                                  {"MaxCount", "3"}, {"Lead", "1"}}}})}));
  kvxResetResourceCachesForTests();
  // Giving an existing page another market replaces its sections, so the reference to the first
  // record is taken only after this call.
  page->setNkvxMarket(12013);
  page->onSetViewRequest(true);
  page->setStockCode("1", true);
  auto& rec = *page->tableConfig.ayData[0];
  ASSERT_TRUE(until([&] { return rec.ayContent.size() == 3; }));
  EXPECT_EQ(reqnosOf(20196), std::vector<int32_t>{1024});
  page->didSelectRowAtIndexPath(*page->pTableView, {0, 0});
  ASSERT_EQ(routed.size(), 1u);
  // The same message that the more button sends, but with Action 20199, although the section
  // itself was filled by 20196. A stock row would have sent 12051.
  EXPECT_EQ(routed[0].msg, 1193046);
  EXPECT_EQ(routed[0].l.dictionary().get("Action").stringValue(), "20199");
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode().substr(0, 2), "BK");
  routed.clear();
  page->more(*page->headerForSection(0)->btnMore);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].l.dictionary().get("Lead").stringValue(), "1");
}

// Goes through a real touch, unlike the direct delegate calls, to prove that a point on screen
// leads to the right section and row.
TEST_F(HSStockTableTest, TappedRowOpensDetailWithItsSection) {
  startAndWaitForRows();
  routed.clear();
  const cg::Rect r = page->pTableView->rectForRowAtIndexPath({2, 1});
  // The row's rectangle is in table coordinates. Converting its centre to no particular view gives
  // window coordinates, which the driver taps in.
  screen.driver.tapAt(page->pTableView->convertPointToView(cg::Point(r.midX(), r.midY()), nullptr));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12051);
  EXPECT_EQ(routed[0].l.array().size(), 3u);  // the falling list, not the rising one
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(),
            page->tableConfig.ayData[2]->ayContent[1]["Code"]["value"].stringValue());
}

// Section type 1 puts the index strip in place of the usual header, here 170 points high, above
// the section's own rows.
TEST_F(HSStockTableTest, IndexStripHeadsATypeOneSection) {
  bundle.plist("kvxHSTableConfig",
               ns::Value(ns::Array{ns::Value(ns::Dictionary{
                   {"Section", 0}, {"SectionType", 1}, {"SectionHeight", "170"}, {"MemberCount", 2}, {"Open", true},
                   {"RequestData", ns::Dictionary{{"Action", "20401"}, {"AccountIndex", "0"}, {"Direction", "1"},
                                                  {"StartPos", "1"}, {"MaxCount", "2"}}}})}));
  kvxResetResourceCachesForTests();
  // Setting the same market again makes the page take the new section list, which the earlier call
  // in the set-up could not have seen.
  page->setNkvxMarket(12004);
  screen.window->layoutIfNeeded();
  page->onSetViewRequest(true);
  page->setStockCode("1", true);
  ASSERT_TRUE(until([&] { return page->tableConfig.ayData[0]->ayContent.size() == 2; }));
  ASSERT_TRUE(page->pScrollIndexView);
  EXPECT_EQ(page->pTableView->headerViewForSection(0), page->pScrollIndexView.get());
  // The strip asks for its own indexes.
  ASSERT_TRUE(until([&] { return !page->pScrollIndexView->dataArray.empty(); }));
  // The only section in this list asks with 20401, so a request with function 60 can only come
  // from the strip.
  EXPECT_GE(countOf(60), 1u);
  // Switching the page off must reach the strip too, since the strip makes requests of its own.
  page->onSetViewRequest(false);
  EXPECT_FALSE(page->pScrollIndexView->bRequest());
  screen.window->layoutIfNeeded();
  qvtest::writePng(screen.driver, "hs_section_under_index_strip");
}

// The top inset is the negative of the offset, limited to 40 points: offset 20 gives -20, while 40
// and 100 both give -40.
TEST_F(HSStockTableTest, InsetFollowsTheFirstFortyPoints) {
  const std::pair<double, double> cases[] = {{0, 0}, {20, -20}, {40, -40}, {100, -40}};
  for (const auto& [offset, inset] : cases) {
    page->pTableView->setContentOffset(cg::Point(0, offset));
    page->scrollViewDidScroll(*page->pTableView);
    EXPECT_DOUBLE_EQ(page->pTableView->contentInset().top, inset) << offset;
  }
}

// State 1 reports a row whose buttons opened and state 0 one that closed. While any row is open,
// refreshing is held back, so the table does not change under the user's finger.
TEST_F(HSStockTableTest, OpenSwipeButtonsPauseRefresh) {
  startAndWaitForRows();
  page->swipeScrollingToState(1);
  EXPECT_TRUE(page->bNOFresh);
  const size_t before = sim.requests().size();
  page->onRequestData(false);
  EXPECT_EQ(sim.requests().size(), before);
  page->swipeScrollingToState(0);
  EXPECT_FALSE(page->bNOFresh);
  // A second row opened while the first is open keeps it paused until the counts match.
  page->swipeScrollingToState(1);
  page->swipeScrollingToState(1);
  // Two opened and one closed leaves one open, so the pause has to hold. Only the second close
  // brings the count back to zero.
  page->swipeScrollingToState(0);
  EXPECT_TRUE(page->bNOFresh);
  page->swipeScrollingToState(0);
  EXPECT_FALSE(page->bNOFresh);
}

// Three answers that must not touch the rows: one for another receiver, one for a section that
// does not exist, and one whose function is not what the section asked for.
TEST_F(HSStockTableTest, ForeignAnswersAreIgnored) {
  startAndWaitForRows();
  // The number 1025 fits section 1, but the receiver key is one off. The page returns 0, meaning
  // the answer was not its own.
  auto other = qvtest::answer({{"Action", "20401"}, {"Reqno", kvxMakeReqno(page->kvxReceiverKey() + 1, 1025)}});
  EXPECT_EQ(page->OnCommNotify(other, 0), 0u);
  // 1024 + 9 points to section 9, while the fixture ends at 4. The key is the page's own, so it
  // returns 1, yet nothing may be stored.
  auto noSection = qvtest::answer({{"Action", "20401"}, {"Reqno", kvxMakeReqno(page->kvxReceiverKey(), 1024 + 9)}});
  EXPECT_EQ(page->OnCommNotify(noSection, 0), 1u);
  auto wrongAction = qvtest::answer({{"Action", "60"}, {"Reqno", kvxMakeReqno(page->kvxReceiverKey(), 1025)}});
  page->OnCommNotify(wrongAction, 0);
  EXPECT_EQ(page->tableConfig.ayData[1]->ayContent.size(), 4u);
}

// Mended: a failed answer keeps the rows; an empty one keeps the header; both ask again.
TEST_F(HSStockTableTest, FailedOrEmptyAnswerKeepsSectionAndAsksAgain) {
  startAndWaitForRows();
  // An ErrorNo marks a failed answer to section 1. The four rows already there are better than
  // none, so they stay.
  auto failed = qvtest::answer({{"Action", "20401"}, {"ErrorNo", "-3"},
                                {"Reqno", kvxMakeReqno(page->kvxReceiverKey(), 1025)}});
  page->OnCommNotify(failed, 0);
  EXPECT_EQ(page->tableConfig.ayData[1]->ayContent.size(), 4u);
  EXPECT_EQ(page->tableConfig.ayData[1]->nMembers, 4);

  // There is no error here, just no rows, so this counts as a true answer: section 2 really is
  // empty now and its old rows go.
  auto empty = qvtest::answer({{"Action", "20401"}, {"Reqno", kvxMakeReqno(page->kvxReceiverKey(), 1026)}});
  page->OnCommNotify(empty, 0);
  auto& rec = *page->tableConfig.ayData[2];
  EXPECT_TRUE(rec.ayContent.empty());
  EXPECT_EQ(rec.nMembers, 0);
  // The header must keep its 35 points. With no rows and no header the section would take up no
  // space, would drop out of the visible sections, and would not be asked again.
  EXPECT_DOUBLE_EQ(rec.fSectionHeight, 35);
  screen.window->layoutIfNeeded();
  EXPECT_TRUE(page->visibleSections().count(2));
  const size_t before = reqnosOf(20401).size();
  // The tick asks for visible open sections, so the emptied one fills up again with its three
  // rows.
  page->onRefreshTick();
  ASSERT_TRUE(until([&] { return rec.ayContent.size() == 3; }));
  EXPECT_GT(reqnosOf(20401).size(), before);
}

// The quote channel's refresh tick (the refresh interval of the settings, as the stock
// detail's) asks the open visible sections again; with the refresh off it asks nothing.
TEST_F(HSStockTableTest, TheRefreshIntervalOfTheSettingsRefreshesTheSections) {
  startAndWaitForRows();
  auto channel = kvxMoblieStockComm::getSharehqInstance();
  ASSERT_TRUE(channel);
  // Both settings are global and outlive the page, so they are kept here and put back at the end.
  const int32_t kept = kvxRefreshSetting(), keptTimer = g_nRequestTimer.load();
  g_nRequestTimer.store(5);
  for (int32_t seconds : {0, 5}) {
    SCOPED_TRACE(seconds);
    kvxSetRefreshSetting(seconds);
    const size_t ranks = countOf(20401), tiles = countOf(60);
    channel->OnTimer();  // the tick of the channel's timer
    if (seconds == 0) {
      // Lets pending work finish first; otherwise a request still on its way would make the check
      // for silence pass too early.
      screen.driver.settle();
      EXPECT_EQ(countOf(20401), ranks);  // off: the tick asks nothing
      continue;
    }
    // Two lists and the index row are open, so one tick must bring at least two more ranking
    // requests and one more index request.
    ASSERT_TRUE(until([&] { return countOf(20401) >= ranks + 2 && countOf(60) > tiles; }));
  }
  g_nRequestTimer.store(keptTimer);
  kvxSetRefreshSetting(kept);
}

// Mended: every answered section keeps the other open sections subscribed.
TEST_F(HSStockTableTest, PushListHoldsEveryOpenVisibleSection) {
  // Pushing needs both the global switch and the page's own flag. They are set before the start
  // because the answers to the first requests already subscribe.
  kvxAutoPushSwitch.store(1);
  page->bAutoPush = true;
  startAndWaitForRows();
  // The subscription text has one key for each section, numbered from 1: section 0 is "1=" and
  // section 2 is "3=". Answers arrive one by one, so the test waits for a text that holds all
  // three.
  ASSERT_TRUE(until([&] {
    const std::string& last = kvxAutoPushObj::getShareInstance()->nsLastData();
    return last.find("1=") != std::string::npos && last.find("2=") != std::string::npos &&
           last.find("3=") != std::string::npos;
  })) << kvxAutoPushObj::getShareInstance()->nsLastData();
  const std::string last = kvxAutoPushObj::getShareInstance()->nsLastData();
  EXPECT_NE(last.find("1A0001|"), std::string::npos) << last;
  // "4=" would be section 3, which is closed and shows nothing to keep current.
  EXPECT_EQ(last.find("4="), std::string::npos) << last;  // the closed section
}

// The demo market's next minute reaches the open sections by push alone: they ask again.
TEST_F(HSStockTableTest, EachTradedMinuteIsPushedAndTheSectionsAskAgain) {
  // The clock is set before the page starts, so its first answers already belong to a trading
  // minute, and the market then follows this clock.
  screen.clock->setNow(*gcd::parseClockMoment("2026-12-28T10:30"));  // a Monday, Beijing time
  market.followWallClock();
  views.pushEachMinute();
  kvxAutoPushSwitch.store(1);
  page->bAutoPush = true;
  startAndWaitForRows();
  ASSERT_TRUE(until([&] { return views.lastSubscription().find("3=") != std::string::npos; }))
      << views.lastSubscription();
  // Each section's answer subscribes again (the page's request did once before them), and the
  // simulator compares the next minute with what the latest subscription saw: a minute moves
  // on only once every answer's subscription is in, or a late one taken in as the clock turns
  // would see that minute's prices already and nothing would be pushed.
  auto subscribed = [&] { return countOf(20253) >= countOf(60) + countOf(20401) + 1; };
  // After the start there is one index answer and there are two list answers, so four
  // subscriptions are expected: 1 + 2, plus the page's own first one.
  ASSERT_TRUE(until(subscribed));
  // Two minutes rather than one: the second shows that the subscriptions made after the first push
  // still work.
  for (int minute = 31; minute <= 32; ++minute) {
    SCOPED_TRACE(minute);
    const size_t ranks = countOf(20401);
    screen.clock->advance(std::chrono::seconds(60));
    // No tick is called here, so the two new list requests must come from the push.
    ASSERT_TRUE(until([&] { return countOf(20401) >= ranks + 2; }));
    ASSERT_TRUE(until(subscribed));
  }
}

}  // namespace

namespace {

// The shipped page: its fund-flow section's "• • •" asks the router for the fund-flows
// screen of market menu "13", starting at its Shanghai/Shenzhen market.
TEST_F(HSStockTableTest, ShippedFundFlowSectionOpensTheFundFlowsScreen) {
  auto shipped = ns::readPlistFile(kvx::testing::sourceDirText() + "/resources/kvx.bundle/plist/kvxHSTableConfig.plist");
  ASSERT_TRUE(shipped && shipped->isArray());
  // The page from the set-up was built from the small fixture list. It is replaced by a new one
  // that reads the shipped list.
  page->removeFromSuperview();
  bundle.plist("kvxHSTableConfig", *shipped);
  kvxResetResourceCachesForTests();
  page = kvxHqBaseView::create<KVXHSStockTableView>(cg::Rect(0, 0, 375, 600));
  page->setNkvxMarket(12004);
  page->setFrame(cg::Rect(0, 0, 375, 600));
  screen.window->addSubview(page);
  // The section is looked up by its name, so the test does not depend on its place in the shipped
  // list. The value stays -1 when the name is missing, and the check below then stops the test.
  int64_t index = -1;
  for (size_t i = 0; i < page->tableConfig.ayData.size(); ++i)
    if (page->tableConfig.ayData[i]->nsSectionName == "资金流向") index = static_cast<int64_t>(i);
  ASSERT_GE(index, 0);
  // Tags and request numbers are worked out from the section number and then used as an index, so
  // the number written in the list has to equal its position.
  EXPECT_EQ(page->tableConfig.ayData[static_cast<size_t>(index)]->nSection, index);
  // A bare button with nothing but a tag is enough, because the handler finds the section from tag
  // minus 100.
  auto more = ui::Button::buttonWithType(ui::ButtonType::Custom);
  more->setTag(index + 100);
  page->more(*more);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 1193046);
  const ns::Dictionary& p = routed[0].l.dictionary();
  EXPECT_EQ(p.get("Action").stringValue(), "20620");
  EXPECT_EQ(p.get("Market").stringValue(), "13");
  EXPECT_EQ(p.get("HQMenuID").stringValue(), "131");
  EXPECT_EQ(p.get("Name").stringValue(), "资金流向");
}

}  // namespace
