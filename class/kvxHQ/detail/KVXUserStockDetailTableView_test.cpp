/*
 * Drives the stock detail page, and then the handicap panel by itself, against simulated quote,
 * trend and search services. Page tests go through one path: a page is shown, given a security,
 * switched to requesting or not, framed and settled, after which a test waits for data with until
 * or calls a delegate method directly. Messages the page sends out are collected in routed, which
 * is cleared just before the action under test. Several switches live in process-wide objects (the
 * function list, the analytics agent, the resource caches), so tests that change a switch put it
 * back at their end. Panel tests use no page and feed hand-made display values, so their results
 * depend on the given keys alone.
 */
#include "KVXUserStockDetailTableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BDIUtilities.h"
#include "KVXCSystermConfig.h"
#include "SimMarket.h"
#include "SimStockSearch.h"
#include "SimTrend.h"
#include "kvxDetailSupport.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxHandicapView.h"
#include "kvxHttpStringExt.h"
#include "kvxSelector.h"
#include "kvxUserStock.h"
#include "ui/Window.h"

namespace {

using detailtest::detailStock;

// The market is declared before the trend simulator because members are built in declaration order
// and the trend simulator takes the market in its initializer.
struct DetailBodyTest : detailtest::DetailFixture {
  kvxsim::Market market;
  kvxsim::Trend trend{sim, market};
  kvxsim::StockSearch search{sim};
  const cg::Rect kFrame{0, 0, 375, 667};

  void SetUp() override {
    market.setTime({20170322, 10, 31});
    DetailFixture::SetUp();
    // The shipped demo configuration: sections for stocks and indexes.
    std::ifstream in(kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxTrendDetailConfigNew.plist", std::ios::binary);
    bundle.write("kvx.bundle/plist/kvxTrendDetailConfigNew.plist",
                 std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // The caches are dropped after the file is written, so that the first page of the test reads
    // this configuration and not one left from an earlier test.
    kvxResetResourceCachesForTests();
    kvxRegisterStockDetailTableView();
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
  }
  // The stock is set before the page may request, and the frame is set again once both are known
  // so that the layout is made for that security. Settling then runs the work queued on the main
  // queue. With request false the page is laid out but is not told to fetch, which suits tests of
  // pure layout or routing.
  std::shared_ptr<KVXUserStockDetailTableView> page(const kvxStockInfoPtr& stock, bool request = true) {
    auto p = show<KVXUserStockDetailTableView>(kFrame);
    p->setStockInfo(stock, request);
    p->onSetViewRequest(request);
    p->setFrame(kFrame);
    screen.driver.settle();
    return p;
  }
  // The display dictionary is shared by all pages, so it is not enough that it holds something: it
  // must hold the quote of this page's security. Values left by another security do not end the
  // wait.
  bool priced(KVXUserStockDetailTableView& p) {
    return until([&] { return kvxDetailQuoteIsOf(KVXPriceData::stockDic(), p.pStockInfo.get()); });
  }
};

// --- layout ---------------------------------------------------------------------------------

TEST_F(DetailBodyTest, BarRulesDecideTheTableHeight) {
  // The first field is the keep-always setting, the second the configured height, the last two the
  // expected bar height and visibility. For a height of 50 the bar starts at 667 - 50 = 617 and
  // the table gets 617 less the title height. The -1 row counts as shown with height 0, so nothing
  // is taken from the table.
  struct Case {
    int32_t always;
    double height;
    int32_t kind;
    double bar;
    bool shown;
  } cases[] = {
      {-1, 0, 0x1101, 0, true},       // kept with no height: the table reaches the foot
      {0, 0, 0x1101, 44, true},       // no height configured: 44
      {0, 50, 0x1101, 50, true},
      {0, 0, 0x4101, 44, false},      // futures have no bar
      {1, 0, 0x4101, 44, true},       // unless it is kept always
  };
  for (const auto& c : cases) {
    auto p = show<KVXUserStockDetailTableView>(kFrame);
    p->setStockInfo(detailStock(c.kind == 0x4101 ? "IF1703" : "600001", c.kind), false);
    // The configuration object exists only once the page has been set up, so it is edited here and
    // the setFrame below lays the page out again with the new values. Both fields are written for
    // each case, so no case depends on what the one before it left.
    p->trendDetailConfig->bToolbarAlways = c.always;
    p->trendDetailConfig->fBottomHeight = c.height;
    p->setFrame(kFrame);
    const double T = p->titleHeight();
    EXPECT_EQ(p->bShowBottom, c.shown) << c.always << " " << c.kind;
    EXPECT_DOUBLE_EQ(p->pBottomView->frame().size.height, c.bar);
    EXPECT_DOUBLE_EQ(p->pBottomView->frame().origin.y, 667 - c.bar);
    EXPECT_DOUBLE_EQ(p->pTableView->frame().origin.y, T);
    // A hidden bar still keeps its 44 point frame, as the futures row shows, so the table height
    // has to follow the shown flag and not the bar's frame.
    EXPECT_DOUBLE_EQ(p->pTableView->frame().size.height, 667 - T - (c.shown ? c.bar : 0));
    p->removeFromSuperview();
  }
}

// The configuration pointer staying null shows that an empty frame is turned away before the page
// loads anything or lays out from a zero size.
TEST_F(DetailBodyTest, AZeroFrameChangesNothing) {
  auto p = kvxHqBaseView::create<KVXUserStockDetailTableView>(cg::Rect());
  p->setFrame(cg::Rect(0, 0, 0, 0));
  EXPECT_FALSE(p->trendDetailConfig);
}

TEST_F(DetailBodyTest, WithoutAConfigurationEveryKindStillLaysOut) {
  bundle.write("kvx.bundle/plist/kvxTrendDetailConfigNew.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict/></plist>");
  // The empty dictionary replaces the file SetUp wrote, and that file may already be cached, so
  // the caches are dropped again. With no groups to read, the section count is 1 + 0, and section
  // 0 must still get a height for every kind in the list.
  kvxResetResourceCachesForTests();
  for (auto [code, kind] : {std::pair{"600001", 0x1101}, std::pair{"1A0001", 0x1100}, std::pair{"00801", 0x2101},
                            std::pair{"IF1703", 0x4101}}) {
    auto p = page(detailStock(code, kind), true);
    EXPECT_EQ(p->numberOfSections(), 1) << code;
    EXPECT_GT(p->sectionZeroHeight(), 0) << code;
    p->removeFromSuperview();
  }
}

TEST_F(DetailBodyTest, SectionsAreTheGroupsOfTheEntryTheyAreReadFrom) {
  auto p = page(detailStock("600001", 0x1101, "海岳银行"), false);
  // The demo configuration: one group for stocks, none for futures, one for indexes.
  EXPECT_EQ(p->numberOfSections(), 2);
  // The table's own count is compared too: a table that still holds the old number of sections
  // would ask the page for groups that the new entry does not have.
  EXPECT_EQ(p->pTableView->numberOfSections(), 2);
  p->setStockInfo(detailStock("IF1703", 0x4101), false);
  EXPECT_EQ(p->numberOfSections(), 1);
  // Kind 90 and the foreign index: every counted section has its group.
  for (int32_t kind : {90, 0x5100, 0x5181}) {
    p->setStockInfo(detailStock("X", kind), false);
    // The loop starts at 1 because section 0 is the price header and belongs to no group. A kind
    // whose entry has no groups passes without a check.
    for (int64_t s = 1; s < p->numberOfSections(); ++s) EXPECT_TRUE(p->groupAt(s)) << kind;
  }
}

TEST_F(DetailBodyTest, SectionZeroFollowsTheHeaderType) {
  auto stock = page(detailStock("600001", 0x1101, "海岳银行"), false);
  EXPECT_EQ(stock->nHeaderType, 2);
  const double h = stock->headerHeight();
  // The section height is rounded down as a whole, while the chart is placed at the unrounded
  // header height, so the two are compared with different expressions.
  EXPECT_DOUBLE_EQ(stock->sectionZeroHeight(), std::floor(h + stock->nTimeTechHeight));
  stock->pTableView->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(stock->pTimeTechView->frame().origin.y, h);
  EXPECT_FALSE(stock->pHeaderViewNew->isHidden());
  EXPECT_TRUE(stock->pHeaderView->isHidden());

  auto index = page(detailStock("1A0001", 0x1100, "上证指数"), false);
  EXPECT_EQ(index->nHeaderType, 1);
  EXPECT_DOUBLE_EQ(index->headerHeight(), 110);
  // The five levels under the chart add their height.
  kvxFuctionListObj::getShareInstance()->setNWuDangPosition(1);
  // No layout pass happens between setting the switch and this call, so the height has to be
  // worked out from the current switch each time and not remembered.
  EXPECT_DOUBLE_EQ(index->sectionZeroHeight(), std::floor(110 + index->nTimeTechHeight + index->verticalPriceHeight()));
  // The switch is process-wide and would add the five levels to the pages of later tests. The
  // checks above are EXPECTs, so a failed one does not skip this line.
  kvxFuctionListObj::getShareInstance()->setNWuDangPosition(0);
}

TEST_F(DetailBodyTest, TheTitleSlidesOncePerCrossingOf80) {
  auto p = page(detailStock("600001", 0x1101, "海岳银行"), false);
  // Going from 50 to 100 crosses 80 upwards and sends the first message, 120 stays on the same
  // side, and 120 to 60 crosses back and sends the second. That makes two messages for six
  // offsets, and the flag ends where it began.
  for (double y : {0.0, 50.0, 100.0, 120.0, 60.0, 0.0}) {
    p->pTableView->setContentOffset(cg::Point{0, y});
    p->scrollViewDidScroll(*p->pTableView);
  }
  EXPECT_EQ(p->nTitleMessages, 2);
  EXPECT_FALSE(p->change);
}

// --- updates -------------------------------------------------------------------------------

TEST_F(DetailBodyTest, APriceRecordReachesHeaderTitleAndHandicap) {
  auto p = page(detailStock("600001", 0x1101, "海岳银行"));
  ASSERT_TRUE(priced(*p));
  screen.driver.settle();
  auto g = p->groupAt(1);
  ASSERT_TRUE(g);
  // The content view is made after the page has settled its sections and is stored under the
  // segment index written as text, so "0" is the first segment. Casting before this wait could
  // find nothing.
  ASSERT_TRUE(until([&] { return g->dictShowViews.get("0").object() != nullptr; }));
  auto panel = std::dynamic_pointer_cast<kvxHandicapView>(g->dictShowViews.get("0").object());
  ASSERT_TRUE(panel);
  // The panel can exist before any price record has reached it, so its content needs a wait of its
  // own.
  ASSERT_TRUE(until([&] { return !panel->ayContent.empty(); }));
  EXPECT_EQ(panel->ayContent[0].dictionary().get("kvxTitle").stringValue(), "今开:");
  EXPECT_EQ(p->stockDetailTittleView->pStockInfo()->stockCode(), "600001");
  EXPECT_EQ(p->pBottomView->pStockInfo->stockCode(), "600001");
  png("detail_body_stock");
}

TEST_F(DetailBodyTest, SetPStockInfoIsDeferredAndSetStockInfoImmediate) {
  auto p = page(detailStock("600001", 0x1101), false);
  p->setPStockInfo(detailStock("600002", 0x1101));
  // Read before the main queue has run, so the old code must still be there. Settling runs the
  // queued change.
  EXPECT_EQ(p->pStockInfo->stockCode(), "600001");
  screen.driver.settle();
  EXPECT_EQ(p->pStockInfo->stockCode(), "600002");
  p->setStockInfo(detailStock("600003", 0x1101), false);
  EXPECT_EQ(p->pStockInfo->stockCode(), "600003");
}

TEST_F(DetailBodyTest, AKindChangeTakesDownTheOldEntrysViews) {
  auto p = page(detailStock("600001", 0x1101));
  // The group and the panel are held by the test itself, so both can still be inspected after the
  // page has moved on to another entry.
  auto g = p->groupAt(1);
  ASSERT_TRUE(until([&] { return g->dictShowViews.get("0").object() != nullptr; }));
  auto panel = std::dynamic_pointer_cast<ui::View>(g->dictShowViews.get("0").object());
  p->setStockInfo(detailStock("600002", 0x1101), true);
  EXPECT_EQ(g->dictShowViews.get("0").object(), panel) << "same kind: views kept";
  // The new kind reads a different market entry. Views kept in the old entry's group would
  // otherwise stay in the table over the new security, so the group must be emptied and the panel
  // must leave its superview.
  p->setStockInfo(detailStock("00801", 0x2101), true);
  EXPECT_TRUE(g->dictShowViews.empty());
  EXPECT_FALSE(panel->superview());
}

TEST_F(DetailBodyTest, TheTenPriceChangeKeepsOnlyAShrinkForLevel2Securities) {
  auto p = page(detailStock("600001", 0x1101), false);
  // Five lines of 20 make a change of 100. The positive one must leave the height at 0 for any
  // security; the negative one below is kept as -100 only when the security uses the level 2
  // quote, otherwise it is ignored too.
  p->OnLevel2ShowOrHiddenTenPrice(+5 * 20);
  EXPECT_DOUBLE_EQ(p->fLevel2TenPriceHeight, 0);
  p->OnLevel2ShowOrHiddenTenPrice(-5 * 20);
  EXPECT_DOUBLE_EQ(p->fLevel2TenPriceHeight, kvxUseLevel2Quote(p->pStockInfo) ? -100 : 0);
}

TEST_F(DetailBodyTest, TheHongKongStripShowsInTheClosingAuctionAndMovesTheTable) {
  kvxFuctionListObj::getShareInstance()->setBShowHKCASVCM(true);
  auto p = page(detailStock("00801", 0x2101, "港华科技"));
  // The real record has to be in before its bytes are changed, because an answer arriving later
  // would write over the changed flag.
  ASSERT_TRUE(priced(*p));
  const double top = p->pTableView->frame().origin.y;
  // The closing-auction flag of the record (the demo market has no auction).
  reinterpret_cast<uint8_t*>(&p->pTrendView->PriceData)[490] = 'Y';
  // Calls the page the way the chart does when it has a new record. The strip's 30 points are
  // taken at the top, so the table must move down by exactly that amount.
  p->UpdateData(*p->pTrendView);
  screen.driver.settle();
  EXPECT_TRUE(p->bIsHKStatusViewShow);
  EXPECT_DOUBLE_EQ(p->pHKStatusView->frame().size.height, 30);
  EXPECT_DOUBLE_EQ(p->pTableView->frame().origin.y, top + 30);
  png("detail_body_hongkong_strip");
  // Clearing the same byte must undo the move completely: the table returns to the saved top, not
  // to 30 below it.
  reinterpret_cast<uint8_t*>(&p->pTrendView->PriceData)[490] = 0;
  p->UpdateData(*p->pTrendView);
  screen.driver.settle();
  EXPECT_FALSE(p->bIsHKStatusViewShow);
  EXPECT_DOUBLE_EQ(p->pTableView->frame().origin.y, top);
  kvxFuctionListObj::getShareInstance()->setBShowHKCASVCM(false);
}

TEST_F(DetailBodyTest, AHongKongStockWithRightsGetsTheTallChart) {
  auto p = page(detailStock("00801", 0x2101, "港华科技"), false);
  // The expected height is chosen by the quote rights in force when the test runs, so it holds
  // with or without them: 365 with rights, otherwise the normal chart height, which is 290 or 235.
  EXPECT_EQ(p->nTimeTechHeight, kvxHKQuoteRights() > 0 ? 365 : static_cast<int64_t>(p->fTimeTechViewHeight));
  EXPECT_TRUE(p->fTimeTechViewHeight == 290 || p->fTimeTechViewHeight == 235);
}

// --- segments ---------------------------------------------------------------------------------

TEST_F(DetailBodyTest, WebPageFormatsAreSubstitutedExplicitly) {
  // The ampersand in "600&01" becomes %26, so a code cannot start another parameter, and 0x1101 is
  // written as decimal 4353. The second row swaps the two conversions, so each is matched by its
  // type and not by its position. "%%" gives one percent sign, and a conversion outside the known
  // ones rejects the whole page address instead of being passed to a formatter.
  struct Case {
    const char* format;
    const char* want;
  } cases[] = {
      {"/hq/f10.htm?code=%@&type=%d", "/hq/f10.htm?code=600%2601&type=4353"},
      {"/hq/f10.htm?type=%ld&code=%@", "/hq/f10.htm?type=4353&code=600%2601"},
      {"/hq/a.htm?x=100%%", "/hq/a.htm?x=100%"},
      {"/hq/a.htm?x=%s", ""},
      {"/hq/a.htm?x=%n", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KVXUserStockDetailTableView::formatSegmentURL(c.format, "600&01", 0x1101), c.want) << c.format;
}

TEST_F(DetailBodyTest, ListParametersComeFromTheSegmentURL) {
  auto p = page(detailStock("1A0001", 0x1100), false);
  p->readListParameters("action=20192&direction=0&accountindex=8&sectionname=Stock_NewPrice&showcols=Name:Code");
  EXPECT_EQ(p->nReqAction, 20192);
  EXPECT_EQ(p->strDirection, "0");
  EXPECT_EQ(p->strAccountIndex, "8");
  EXPECT_EQ(p->strSectionName, "Stock_NewPrice");
  EXPECT_EQ(p->ayShowCols, (std::vector<std::string>{"Name", "Code"}));
  // A URL without showcols brings back the three default columns. Otherwise the Name and Code pair
  // read just before would carry over to the next segment's list.
  p->readListParameters("direction=1");
  EXPECT_EQ(p->ayShowCols, (std::vector<std::string>{"Name", "NewPrice", "Range"}));
}

TEST_F(DetailBodyTest, TheComponentRequestNamesTheListByKind) {
  // Kind 0x1200 is shared by several indexes, so the code decides among them: 399006 gives 120B,
  // 399005 gives 1206, and 899002 gives a named list with the other action. A sector sends its own
  // code. An unknown code of kind 0x2300 gives an empty name but still sets action 20192.
  struct Case {
    const char* code;
    int32_t kind;
    const char* stockCode;
    int64_t action;
  } cases[] = {
      {"1A0001", 0x1100, "1101", 20191},
      {"2A01", 0x1200, "1201,1206", 20191},
      {"399006", 0x1200, "120B", 20191},
      {"399005", 0x1200, "1206", 20191},
      {"899002", 0x1200, "新三板_转让类型_做市", 20192},
      {"BK0475", 0x4661, "BK0475", 20191},
      {"HSI", 0x2300, "恒指成份", 20192},
      {"HSCEI", 0x2300, "国企股", 20192},
      {"ABC", 0x2300, "", 20192},
  };
  for (const auto& c : cases) {
    auto p = show<KVXUserStockDetailTableView>(kFrame);
    p->setStockInfo(detailStock(c.code, c.kind), false);
    // Cleared so that the action checked below can only have been set by listStockCode itself.
    p->nReqAction = 0;
    EXPECT_EQ(p->listStockCode(), c.stockCode) << c.code;
    EXPECT_EQ(p->nReqAction, c.action) << c.code;
    p->removeFromSuperview();
  }
}

TEST_F(DetailBodyTest, AnIndexListsItsComponentsAndARowOpensTheDetail) {
  auto p = page(detailStock("1A0001", 0x1100, "上证指数"));
  ASSERT_TRUE(p->IsIndexMarket());
  ASSERT_TRUE(until([&] { return !p->dataArray.empty(); }));
  const auto reqs = sim.requests(20191);
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs.back().field("StockCode"), "1101");
  EXPECT_EQ(reqs.back().field("MaxCount"), "30");
  EXPECT_EQ(reqs.back().field("Lead"), "1");
  EXPECT_LE(p->dataArray.size(), 30u);
  // The two arrays run in parallel: one row number picks the values from the first and the kind
  // from the second, so they must be the same length after each answer.
  EXPECT_EQ(p->dataArray.size(), p->ayStockType.size());
  screen.driver.settle();
  routed.clear();
  // Section 1 is the first group, and its row 0 is the first component. The message carries the
  // tapped security in w and in l a list with one entry for each row shown.
  p->didSelectRowAtIndexPath(*p->pTableView, ui::IndexPath::forRow(0, 1));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12051);
  auto opened = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->stockCode(), "600001");
  EXPECT_EQ(routed[0].l.array().size(), p->dataArray.size());
  p->pTableView->setContentOffset(cg::Point{0, 300});
  screen.driver.settle();
  png("detail_body_index_components");
}

TEST_F(DetailBodyTest, AListTapReRequestsAndScrollsANativeTapDoesNot) {
  auto p = page(detailStock("1A0001", 0x1100, "上证指数"));
  ASSERT_TRUE(until([&] { return !p->dataArray.empty(); }));
  screen.driver.settle();
  auto bar = std::dynamic_pointer_cast<ui::View>(p->groupAt(1)->pSegcontrolView);
  ASSERT_TRUE(bar);
  // The native segment: shown in place, the table where it was.
  p->kvxSegmentView_didSelectAtIndex(*bar, 1);
  // Gives a scroll animation time to finish, so an offset of 0 means that no scroll was started
  // and not that it was still on its way.
  screen.driver.advance(1);
  EXPECT_DOUBLE_EQ(p->pTableView->contentOffset().y, 0);
  EXPECT_EQ(p->numberOfRowsInSection(*p->pTableView, 1), 1);
  EXPECT_FALSE(p->IsIndexMarket()) << "the first group shows no list now";
  // The list segment: asked again, and the group scrolled into view.
  const size_t before = sim.requests(20191).size();
  p->kvxSegmentView_didSelectAtIndex(*bar, 0);
  // The number of requests is compared because the rows of the first answer may still be in
  // dataArray, and rows alone would not prove that the list was asked for again.
  ASSERT_TRUE(until([&] { return sim.requests(20191).size() > before; }));
  screen.driver.advance(1);
  // The chart height is an integer, so its half is rounded down: with a header of 110 and a chart
  // of 235 the target is 110 + 117 = 227.
  const double target = std::floor(p->headerHeight()) + p->nTimeTechHeight / 2;
  EXPECT_DOUBLE_EQ(p->pTableView->contentOffset().y, target);
  // Out of range taps change nothing.
  p->kvxSegmentView_didSelectAtIndex(*bar, 7);
  EXPECT_EQ(p->groupAt(1)->nCurrentIndex, 0);
}

TEST_F(DetailBodyTest, ASectorDropsItsOwnRowAndAnEmptyGridClears) {
  auto p = page(detailStock("BK0475", 0x4661, "银行板块"));
  ASSERT_TRUE(until([&] { return !p->dataArray.empty(); }));
  // The quote list can contain the sector itself. Each row's Code is a dictionary with the text
  // under value, and none may equal the sector's own code.
  for (const auto& r : p->dataArray) EXPECT_NE(r.dictionary().get("Code").dictionary().get("value").stringValue(), "BK0475");
  // A list that has no rows (a sector the demo does not know) empties the table.
  p->setStockInfo(detailStock("BK0999", 0x4662), true);
  // Waits for the request that names the new sector, so that the empty list seen below belongs to
  // its answer. An answer with no rows must clear the table, or the rows of the previous sector
  // would stand under the new title.
  ASSERT_TRUE(until([&] { return sim.requests(20191).back().field("StockCode") == "BK0999"; }));
  screen.driver.settle();
  EXPECT_TRUE(p->dataArray.empty());
}

TEST_F(DetailBodyTest, RowButtonsRouteBuySellAndAlert) {
  auto p = page(detailStock("1A0001", 0x1100));
  ASSERT_TRUE(until([&] { return !p->dataArray.empty(); }));
  // Button positions 0, 1 and 2 each send one message about the row. Position 3 has no action and
  // must send nothing.
  for (auto [index, msg] : {std::pair{0, 3803}, std::pair{1, 3804}, std::pair{2, 10419}}) {
    routed.clear();
    p->onRowButton(0, index);
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].msg, msg);
  }
  routed.clear();
  p->onRowButton(0, 3);
  EXPECT_TRUE(routed.empty());
}

// --- bottom bar ------------------------------------------------------------------------------

TEST_F(DetailBodyTest, TradeLinksEncodeTheInnerLinkAndTheOptionCode) {
  // The inner link has a "?url=" of its own, so it is percent-encoded as a whole; unencoded, its
  // query would mix with that of the outer link. The ordinary tag has no logintype, while the two
  // others put theirs before the url.
  EXPECT_EQ(*KVXUserStockDetailTableView::tradeLinkText(12340, ""),
            "10090/?url=" + kvxencodeURLStringEx("http://tradeaction:12340/?url=kvxurl_pt_withdraw_detail"));
  EXPECT_EQ(*KVXUserStockDetailTableView::tradeLinkText(15120, ""),
            "10090/?logintype=2&&url=" + kvxencodeURLStringEx("http://tradeaction:15120/?url=kvxurl_xy_withdraw_detail"));
  // The code holds "&x=1" on purpose: left as it is, it would add a parameter to the link. It must
  // not appear in readable form anywhere in the result.
  const std::string option = *KVXUserStockDetailTableView::tradeLinkText(17610, "1000&x=1");
  EXPECT_EQ(option.rfind("10090/?logintype=8&&url=", 0), 0u);
  EXPECT_EQ(option.find("&x=1"), std::string::npos);
  EXPECT_EQ(option.find(':', std::string("10090/?logintype=8&&url=").size()), std::string::npos) << "reserved set encoded";
  EXPECT_FALSE(KVXUserStockDetailTableView::tradeLinkText(17614, "x"));
  EXPECT_EQ(KVXUserStockDetailTableView::quickOrderLoginType(15010), "2");
  EXPECT_EQ(KVXUserStockDetailTableView::quickOrderLoginType(12310), "1");
  EXPECT_EQ(KVXUserStockDetailTableView::quickOrderLoginType(3950), "2");
}

TEST_F(DetailBodyTest, BarTapsRouteReportAndToggleTheWatchList) {
  std::vector<BDIUtilities::Report> reports;
  auto& bdi = BDIUtilities::shareInstance();
  bdi.setOpenBDI(true);
  bdi.setAgent([&](const BDIUtilities::Report& r) { reports.push_back(r); });
  auto p = page(detailStock("600003", 0x1101, "华晟科技"), false);
  routed.clear();
  p->onBottomAction(12310, nullptr);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12310);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "MEvent");
  const ns::Dictionary& ev = reports[0].params.dictionary();
  EXPECT_EQ(ev.get("id").stringValue(), "hangqing_buy");
  EXPECT_EQ(ev.get("params").dictionary().get("iid").stringValue(), "600003");
  EXPECT_EQ(ev.get("params").dictionary().get("name").stringValue(), "华晟科技");
  EXPECT_TRUE(ev.get("params").dictionary().find("market_id"));
  routed.clear();
  // This tag has no trade link text, so it is routed under its own number, while 17610 below is
  // turned into a link and must arrive as a different message.
  p->onBottomAction(17614, nullptr);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 17614);
  routed.clear();
  p->onBottomAction(17610, nullptr);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_NE(routed[0].msg, 17610) << "the option page link, not the number";

  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  auto image = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 20, 20));
  image->setTag(39321);
  button->addSubview(image);
  const ns::Dictionary d = p->pStockInfo->GetStockDict();
  // The toggle adds or removes according to membership, and a negative index means not in the
  // list. Starting from a stock already in the list, the first tap would remove it and the checks
  // would read the wrong way round.
  ASSERT_LT(kvxUserStock::IndexUserStock(d), 0);
  p->onBottomAction(10101, button.get());
  EXPECT_GE(kvxUserStock::IndexUserStock(d), 0);
  EXPECT_TRUE(p->pBottomView->bAddUserStock);  // the bar redrew for the membership
  // The second tap takes the stock out again, which also leaves the shared watch list as the test
  // found it.
  p->onBottomAction(10101, button.get());
  EXPECT_LT(kvxUserStock::IndexUserStock(d), 0);
  EXPECT_FALSE(p->pBottomView->bAddUserStock);
  // The agent holds a reference to the local reports vector and the shared object outlives this
  // test, so it has to be removed before the vector is destroyed.
  bdi.setAgent(nullptr);
  bdi.setOpenBDI(false);
}

TEST_F(DetailBodyTest, ThePopViewOpensOnlyWithTheFiveLevelsInTheChart) {
  // The pop view's own folder builds on this one: a plain quote view stands in.
  kvxRegisterClass("kvxStockQuotePopView", "kvxHqBaseView",
                   [] { return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxHqBaseView>()); });
  auto p = page(detailStock("600001", 0x1101), false);
  p->kvxShowVerticalDetal(0);
  EXPECT_FALSE(p->kvxStockPopView);
  kvxFuctionListObj::getShareInstance()->setNWuDangPosition(1);
  p->kvxShowVerticalDetal(1);
  auto first = p->kvxStockPopView;
  ASSERT_TRUE(first);
  p->kvxShowVerticalDetal(1);
  EXPECT_EQ(p->kvxStockPopView, first) << "made once";
  // The table must not scroll under the open pop view. Closing has to both drop the view and give
  // scrolling back, so that the next opening makes a new one.
  EXPECT_FALSE(p->pTableView->isScrollEnabled());
  p->kvxCloseVerticalDetail();
  EXPECT_FALSE(p->kvxStockPopView);
  EXPECT_TRUE(p->pTableView->isScrollEnabled());
  kvxFuctionListObj::getShareInstance()->setNWuDangPosition(0);
}

// --- the handicap panel ------------------------------------------------------------------------

struct HandicapTest : detailtest::DetailFixture {
  // The frame height of 220 is part of the expected positions in the index test, so changing it
  // here changes the arithmetic there.
  std::shared_ptr<kvxHandicapView> panel(const kvxStockInfoPtr& s) {
    auto v = show<kvxHandicapView>(cg::Rect(0, 0, 375, 220));
    v->setPStockInfo(s);
    return v;
  }
  // A key that is not listed is absent from the dictionary, which is different from one given as
  // "" or "--". The tests use all three forms.
  static ns::Dictionary values(std::initializer_list<std::pair<const char*, std::string>> texts) {
    ns::Dictionary d;
    for (const auto& [k, t] : texts) d.set(k, detailtest::quoteEntry(t));
    return d;
  }
  static std::vector<std::string> titles(const kvxHandicapView& v) {
    std::vector<std::string> out;
    for (const auto& e : v.ayContent) out.push_back(e.dictionary().get("kvxTitle").stringValue());
    return out;
  }
};

TEST_F(HandicapTest, KindClasses) {
  EXPECT_EQ(kvxHandicapView::classOf(0x2101), kvxHandicapView::KindClass::HongKong);
  EXPECT_EQ(kvxHandicapView::classOf(111), kvxHandicapView::KindClass::HongKong);
  // 0x2301 shares its leading digit with 0x2101 but is classed as Other, so the class cannot be
  // taken from that digit alone.
  EXPECT_EQ(kvxHandicapView::classOf(0x2301), kvxHandicapView::KindClass::Other);
  EXPECT_EQ(kvxHandicapView::classOf(0x1100), kvxHandicapView::KindClass::Index);
  EXPECT_EQ(kvxHandicapView::classOf(0x4661), kvxHandicapView::KindClass::Index);
  EXPECT_EQ(kvxHandicapView::classOf(90), kvxHandicapView::KindClass::Index);
  EXPECT_EQ(kvxHandicapView::classOf(0x1101), kvxHandicapView::KindClass::ExchangeStock);
  EXPECT_EQ(kvxHandicapView::classOf(0x4101), kvxHandicapView::KindClass::Other);
  // Seasons 3, 6, 9 and 12 give the first to fourth numbered titles. An empty season gives the
  // plain title with its colon, and any other text, such as 5, the title without a colon.
  for (auto [season, title] : {std::pair{"", "收益:"}, std::pair{"3", "收益(一):"}, std::pair{"6", "收益(二):"},
                               std::pair{"9", "收益(三):"}, std::pair{"12", "收益(四):"}, std::pair{"5", "收益"}})
    EXPECT_EQ(kvxHandicapView::seasonTitle(season), title);
}

TEST_F(HandicapTest, HongKongBalancesFollowTheConnectFlagsAndTheReferenceFallsBack) {
  auto s = detailStock("00801", 0x2101);
  s->setStockProp("00000001");
  auto v = panel(s);
  // The second balance is supplied but its title is missing from the result, because the stock's
  // flags do not enable it. The reference price is "--", which counts as no value, so the closing
  // reference 235.600 is shown in its place.
  v->updateWithValues(values({{"Stock_StartPrice", "1"}, {"Stock_HKHGTResidueValue", "520亿"}, {"Stock_HKHGTStatus", "--"},
                              {"Stock_HKSGTResidueValue", "410亿"}, {"Stock_HKReferencePrice", "--"},
                              {"Stock_HKCloseReferencePrice", "235.600"}}),
                       nullptr);
  EXPECT_EQ(titles(*v), (std::vector<std::string>{"今开:", "沪港通余额:", "参考价:"}));
  EXPECT_EQ(v->ayContent.back().dictionary().get(kvxValueKey).stringValue(), "235.600");
  // The flags are changed on the stock the panel already has, without setting it again, so they
  // are read at each update. The content is also rebuilt each time: the opening price of the first
  // update must not remain.
  s->setStockProp("0000");
  v->updateWithValues(values({{"Stock_HKHGTResidueValue", "520亿"}, {"Stock_HKReferencePrice", ""},
                              {"Stock_HKCloseReferencePrice", "--"}}),
                      nullptr);
  EXPECT_TRUE(v->ayContent.empty());
}

TEST_F(HandicapTest, AnIndexShowsItsCountsInARowAtTheFoot) {
  auto v = panel(detailStock("1A0001", 0x1100));
  // The counts are read by key: a missing flat count leaves the others in place.
  v->updateWithValues(values({{"Stock_TradingVolume", "1"}, {"Stock_YesTodayPrice", "2"}, {"Stock_WBuy", "3"},
                              {"Stock_WSell", "4"}, {"Stock_VolumeRatio", "5"}, {"Stock_HuanShou", "6"},
                              {"Stock_UpStocks", "700"}, {"Stock_DownStocks", "300"}}),
                      nullptr);
  EXPECT_EQ(v->nHSIndexStock, 1);
  ASSERT_TRUE(v->lbUpValue && v->lbDownValue && v->lbFlatValue);
  EXPECT_EQ(v->lbUpValue->text(), "700");
  EXPECT_EQ(v->lbDownValue->text(), "300");
  EXPECT_EQ(v->lbFlatValue->text(), "");
  EXPECT_DOUBLE_EQ(v->lbUpValue->frame().size.height, 30);
  // The sum is 12 + 196 - 20 = 188, so the 30 point label ends at 218, just inside the panel's
  // 220.
  EXPECT_DOUBLE_EQ(v->lbUpValue->frame().origin.y, 5 + 7 + (220 - 10 - 14) - 20);
  // Six grid entries in three rows above.
  auto* last = v->viewWithTag(8738 + 5);
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->isHidden());
  EXPECT_LT(last->frame().origin.y + last->frame().size.height, v->lbUpValue->frame().origin.y);
  png("detail_handicap_index");
}

TEST_F(HandicapTest, AStockShowsEarningsSuitabilityAndRepoRows) {
  auto v = panel(detailStock("600001", 0x1101));
  v->updateWithValues(values({{"Stock_StartPrice", "10"}, {"Stock_PE", "6.5"}, {"Stock_SeasonValue", "0.3"},
                              {"Stock_Season", "9"}, {"Stock_ZYHGSuitableType", "2"}}),
                      nullptr);
  EXPECT_EQ(titles(*v), (std::vector<std::string>{"今开:", "市盈(动):", "收益(三):"}));
  ASSERT_TRUE(v->lbZYHGTitle);
  EXPECT_EQ(v->lbZYHGTitle->text(), "* 仅合格投资者中的机构投资者可以认购和交易");
  // An update with another suitability type keeps the label and only empties its text, so the
  // label must stay visible for a later type that has a text.
  v->updateWithValues(values({{"Stock_ZYHGSuitableType", "3"}}), nullptr);
  ASSERT_TRUE(v->lbZYHGTitle);
  EXPECT_EQ(v->lbZYHGTitle->text(), "");
  EXPECT_FALSE(v->lbZYHGTitle->isHidden());

  auto repo = panel(detailStock("131810", 0x1203));
  repo->updateWithValues(values({{"Stock_StartPrice", "2.1"}, {"Stock_ZYHGPirce", "2.2"}, {"Stock_ZYHGZDRate", "3"},
                                 {"Stock_ZYHGPreClose", "2.0"}, {"Stock_ZYHGZJZDBP", "5"}}),
                         nullptr);
  // The weighted-rate rows exist only for securities that the panel recognises as this kind of
  // repo, so they are checked only then. Labels and values are paired by index.
  if (kvxHandicapView::isShenzhenRepo(*repo->pStockInfo)) {
    ASSERT_TRUE(repo->lbTitle[0] && repo->lbValue[3]);
    EXPECT_EQ(repo->lbTitle[0]->text(), "实时加权平均利率:");
    EXPECT_EQ(repo->lbValue[3]->text(), "5");
  }
}

TEST_F(HandicapTest, AnotherSecuritysValuesAndOtherKindsLeaveItEmpty) {
  auto v = panel(detailStock("600001", 0x1101));
  // Display values are shared between views, so a set that names another code must be dropped. The
  // other tests give no Stock_Code and are still accepted: a missing code does not count as a
  // mismatch.
  v->updateWithValues(values({{"Stock_Code", "600002"}, {"Stock_StartPrice", "10"}}), nullptr);
  EXPECT_TRUE(v->ayContent.empty());
  auto other = panel(detailStock("IF1703", 0x4101));
  other->updateWithValues(values({{"Stock_StartPrice", "10"}}), nullptr);
  EXPECT_TRUE(other->ayContent.empty());
  // A kind of class Other must not only lack content: no label may have been created for it
  // either.
  EXPECT_TRUE(other->subviews().empty());
}

}  // namespace
