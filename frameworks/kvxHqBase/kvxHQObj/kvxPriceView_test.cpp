// The price panel: the dispatch of kinds, function 43 against the simulator and by hand,
// the switch buttons and tap, the tablet stack, the scrolling book and the embedded ticks.
#include "kvxPriceView.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "SimQuoteEncode.h"
#include "kvxDetailView.h"
#include "kvxQuoteParse.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxQuoteFormat.h"
#include "kvxScrollWuKou.h"
#include "kvxThemeColor.h"
#include "kvxUISwitch.h"
#include "device/Device.h"
#include "ui/ScrollView.h"

using namespace qvtest;

namespace {

// A host that takes the switch over (as the landscape trend view does), or declines it.
class SwitchHost : public kvxHqBaseViewDelegate {
 public:
  std::optional<bool> answer;
  int asked = 0;
  std::optional<bool> OnSwitch() override {
    ++asked;
    return answer;
  }
};

class PanelTest : public SimTest {
 protected:
  // The default frame has the phone proportions that most of these tests use. Tests that check
  // exact layout pass their own frame so the expected rectangles can be worked out by hand.
  std::shared_ptr<kvxPriceView> panel(const cg::Rect& frame = cg::Rect(0, 0, 160, 300)) { return show<kvxPriceView>(frame); }
  // The simulator's record of the instrument now, handed to the panel as a host would.
  void feed(kvxPriceView& p, const std::string& code) {
    // The code must exist in the simulated market, because the result of find is dereferenced
    // unchecked. Both records come from the same quote, so the price record and its ten-level
    // companion agree with each other. No request is involved, which lets a test fill the panel
    // with requests off.
    kvxsim::Quote q = market.quote(*market.find(code));
    ns::Data rec = kvxsim::priceRecord(q), ex = kvxsim::priceExRecord(q);
    p.setPriceData(rec.data(), static_cast<int32_t>(rec.size()));
    p.setPriceDataEx(ex.data(), static_cast<int32_t>(ex.size()));
    p.setNeedsDisplay();
  }
  std::shared_ptr<kvxNewMSParse> reply(kvxPriceView& v, ns::Dictionary fields, int action = 43) {
    // Action and Reqno are set last, so they replace whatever the caller put in fields. Reqno is
    // built from the view's present request number, which makes the reply current at this moment;
    // a later nextRequestNumber turns it stale.
    fields.set("Action", std::to_string(action));
    fields.set("Reqno", kvxMakeReqno(v, v.requestNumber()));
    return answer(fields);
  }
  void wudangOnly(bool on) {
    // The setting has to be in the bundle before the shared configuration is reset and fetched
    // again, otherwise the fetch would still see the old value. Tests call this before they create
    // the panel.
    bundle.plist("kvxSystermSetting", ns::Dictionary{{"WudangOnly", on ? 1 : 0}});
    KVXCSystermConfig::resetForTests();
    KVXCSystermConfig::getShareClass();
  }
};

}  // namespace

// The table pairs kinds that differ by little but draw differently, such as 0x1100 (index) and
// 0x1101 (stock), or 0x4601 (nothing) and 0x4661 (block index). A change in the order of the tests
// inside kvxPriceDrawingForKind shows up here first.
TEST(kvxPriceView, DispatchOfKindsFirstMatchWins) {
  struct Case {
    int32_t kind;
    kvxPriceDrawing drawing;
  } cases[] = {
      {16, kvxPriceDrawing::Index},         {32, kvxPriceDrawing::Index},
      {90, kvxPriceDrawing::Index},         // also outer-market: the index row comes first
      {0x1100, kvxPriceDrawing::Index},     {0x120E, kvxPriceDrawing::Index},
      {0x1000, kvxPriceDrawing::Stock},     // no sub-market: not an index
      {0x1101, kvxPriceDrawing::Stock},     {0x1202, kvxPriceDrawing::Stock},
      {0, kvxPriceDrawing::Stock},          {69, kvxPriceDrawing::Stock},
      {210, kvxPriceDrawing::Stock},        {0x6101, kvxPriceDrawing::Stock},
      {110, kvxPriceDrawing::HongKong},     {0x2101, kvxPriceDrawing::HongKong},
      {0x2301, kvxPriceDrawing::HongKong},  {0x4661, kvxPriceDrawing::BlockIndex},
      {0x4101, kvxPriceDrawing::Futures},   {75, kvxPriceDrawing::Futures},
      {0x4601, kvxPriceDrawing::None},      // sub-market 0x600 is no domestic futures
      {0x5100, kvxPriceDrawing::OuterIndex}, {0x5201, kvxPriceDrawing::Futures},
      {100, kvxPriceDrawing::Futures},      {0x5F41, kvxPriceDrawing::Futures},
      {80, kvxPriceDrawing::Forex},         {0x8001, kvxPriceDrawing::Forex},
      {0x7001, kvxPriceDrawing::None},      {-5, kvxPriceDrawing::None},
  };
  // The kind is printed in hexadecimal on failure, which matches the way most rows are written; 75
  // would appear as 4b.
  for (const auto& c : cases) EXPECT_EQ(kvxPriceDrawingForKind(c.kind), c.drawing) << std::hex << c.kind;
}

TEST_F(PanelTest, RequestsAndAnswersOverTheSimulator) {
  connectQuoteChannel();
  auto p = panel();
  // Requests are off after set-up, so without this line the setStockInfo below would send nothing
  // and the wait would time out.
  p->onSetViewRequest(true);
  // Kind 0 stands for a host that knows the code but not yet the kind. The request carries that 0
  // as NewMarketNo, and the answer then supplies the real kind, checked below as 0x1101.
  p->setStockInfo(stock("600001", 0), true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 43));
  auto r = sim.requests(43)[0];
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), "0");
  EXPECT_FALSE(r.fields.contains("level"));
  EXPECT_FALSE(r.fields.contains("Account"));
  kvxsim::Quote q = market.quote(*market.find("600001"));
  // The answer arrives asynchronously, so the test polls until the record has a last price before
  // it compares anything else.
  ASSERT_TRUE(until([&] { return p->getPriceData().lNewPrice != 0; }));
  EXPECT_EQ(p->getPriceData().lNewPrice, q.last);
  EXPECT_EQ(p->GetCurrentStock()->stockType(), 0x1101);  // the answer's kind
  EXPECT_EQ(p->getPriceDataEx().buy[0].lPrice, 0);        // no level-2 part asked

  // Level 2: "level" "2" and levels 6 to 10.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  p->setStockInfo(stock("600001", 0x1101), true);
  // The wait counts function 43 requests from the start of the test, so every new setStockInfo
  // raises the expected number by one and its request is read at that number minus one.
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 43));
  EXPECT_EQ(sim.requests(43)[1].fields.get("level").text(), "2");
  // The kind goes out as decimal text: 0x1101 is 4353.
  EXPECT_EQ(sim.requests(43)[1].fields.get("NewMarketNo").text(), "4353");
  ASSERT_TRUE(until([&] { return p->getPriceDataEx().buy[0].lPrice != 0; }));
  // The companion record continues where the main one stops. Its entry 0 is level 6, index 5 in
  // the simulator's zero-based book, and its entry 4 is level 10, index 9.
  EXPECT_EQ(p->getPriceDataEx().buy[0].lPrice, q.bid[5].price);
  EXPECT_EQ(p->getPriceDataEx().sell[4].lPrice, q.ask[9].price);

  // The preferred share's extra block.
  p->setStockInfo(stock("360001", 0x1105), true);
  ASSERT_TRUE(sim.waitForRequests(3, 10s, 43));
  // The start date is zero until an answer with the extra block has been decoded, so a nonzero
  // value proves the block was both sent and read.
  ASSERT_TRUE(until([&] { return p->getPriceData().ulPrefStartDate != 0; }));

  // Hong Kong with a trade login: the account and connect rights, no level.
  kvxZJAccountInfo acc;
  acc.setNsAccount("HK001");
  acc.setGgt_rights("3");
  acc.setGgt_rightsEndDate("20171231");
  // The login must be in place before setStockInfo, because the account and the rights are
  // expected in the request that call sends.
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F0"}}), "", &acc, 0));
  auto account = kvxCurrentLoginAccount();
  ASSERT_TRUE(account);
  p->setStockInfo(stock("00801", 0x2101), true);
  ASSERT_TRUE(sim.waitForRequests(4, 10s, 43));
  r = sim.requests(43)[3];
  EXPECT_EQ(r.fields.get("Account").text(), account->nsAccount());
  EXPECT_EQ(r.fields.get("Ggt_rights").text(), "3");
  EXPECT_EQ(r.fields.get("Ggt_rightsEndDate").text(), "20171231");
  EXPECT_FALSE(r.fields.contains("level"));
  // Outside the connect the account stays home.
  p->setStockInfo(stock("08001", 0x2301), true);
  ASSERT_TRUE(sim.waitForRequests(5, 10s, 43));
  EXPECT_FALSE(sim.requests(43)[4].fields.contains("Account"));
  // The login is shared beyond this panel, so it is dropped here to keep the account out of
  // whatever runs next.
  kvxJYLoginInfo::SetLoginAllOut();

  // Without a code nothing is sent; with requests off neither.
  size_t before = sim.requestCount(43);
  // Requests are still on at this point, so it is the empty code alone that must hold the request
  // back. The following two lines test the other condition, with requests off.
  p->setStockInfo(stock("", 0x1101), true);
  p->onSetViewRequest(false);
  p->onRequestData(false);
  // Work already queued on the main thread runs before the count is compared, so a request that
  // was merely postponed would still be caught.
  gcd::drainMainQueue();
  EXPECT_EQ(sim.requestCount(43), before);
}

TEST_F(PanelTest, StaleAndForeignAnswersAreIgnoredAndTheKindFollowsTheAnswer) {
  auto p = panel();
  auto s = stock("600001", 0x1101);
  p->setStockInfo(s, false);
  // With requests off nothing has advanced the number, so the test does it by hand to give the
  // replies below a number to match.
  p->nextRequestNumber();
  kvxsim::Quote q = market.quote(*market.find("600001"));
  std::string bin = kvxsim::wtAccountText(q);
  // Another function, an older number: nothing changes.
  p->OnCommNotify(reply(*p, {{"BinData", bin}}, 44), 0);
  // This answer is valid when built and turns stale on the next line. It carries kind 17 on
  // purpose: if the panel took it, both the price and the kind checked below would change.
  auto old = answer({{"Action", "43"}, {"BinData", bin}, {"NewMarketNo", "17"}, {"Reqno", kvxMakeReqno(*p, p->requestNumber())}});
  p->nextRequestNumber();
  p->OnCommNotify(old, 0);
  EXPECT_EQ(p->getPriceData().lNewPrice, 0);
  EXPECT_EQ(s->stockType(), 0x1101);
  // "stocktype" when "NewMarketNo" is missing or empty; with neither the kind stays.
  EXPECT_EQ(p->OnCommNotify(reply(*p, {{"BinData", bin}, {"NewMarketNo", ""}, {"stocktype", "4354"}}), 0), 0u);
  EXPECT_EQ(s->stockType(), 4354);
  EXPECT_EQ(p->getPriceData().lNewPrice, q.last);
  p->OnCommNotify(reply(*p, {{"BinData", bin}}), 0);
  EXPECT_EQ(s->stockType(), 4354);
  EXPECT_EQ(p->OnCommNotify(nullptr, 0), 0u);
}

TEST_F(PanelTest, MalformedAnswersShowDashesAndNeverCrash) {
  auto p = panel();
  auto s = stock("600001", 0x1101);
  p->setStockInfo(s, false);
  p->nextRequestNumber();
  kvxsim::Quote q = market.quote(*market.find("600001"));
  std::string bin = kvxsim::wtAccountText(q);
  // The level-2 text is built once from the same quote and then cut short in one of the cases, so
  // the damage is in its length and not in its content.
  std::string ex = kvxsim::answerNoText(q);
  const ns::Dictionary cases[] = {
      {},                                                   // every part missing
      {{"BinData", ""}},
      {{"BinData", bin.substr(0, bin.size() / 3)}},         // truncated parts
      {{"BinData", "a|b|c"}},
      {{"BinData", std::string(100000, '|')}},
      {{"BinData", "%%%|$$$|" + std::string(4000, 'A')}},
      {{"BinData", bin}, {"QuoteAdd", "|||*|"}, {"Level2Bin", "!!!"}},
      {{"BinData", bin}, {"Level2Bin", ex.substr(0, 7)}},
      {{"BinData", bin}, {"Level2Bin", std::string(5000, 'A')}},
      {{"NewMarketNo", "garbage"}, {"BinData", bin}},
  };
  for (const auto& c : cases) {
    // A case may change the kind through NewMarketNo, and the stock object is shared by the whole
    // loop. Resetting it makes every case start as a stock, so both the book and the grid code run
    // on the damaged data.
    s->setStockType(0x1101);
    // The loop makes no assertion on values; a case passes when decoding and both drawings, book
    // first and then grid, return normally.
    p->OnCommNotify(reply(*p, c), 0);
    drawRecorded(*p);  // draws whatever was decoded
    p->bPrice = true;
    drawRecorded(*p);
    p->bPrice = false;
  }
  // A record that did not decode reads as zero: the grid shows "--" for prices.
  s->setStockType(0x1101);
  // Earlier cases delivered a good record, so this also shows that a failed decode clears the old
  // prices instead of leaving them on screen.
  p->OnCommNotify(reply(*p, {{"BinData", "a|b|c"}}), 0);
  auto grid = p->layoutStockPrice(cg::Rect(0, 0, 160, 260));
  EXPECT_EQ(grid.rows[0].value, "--");
  EXPECT_EQ(grid.rows[8].value, "--");
  EXPECT_EQ(p->getPriceData().lNewPrice, 0);
}

TEST_F(PanelTest, PhoneButtonsSwitchBetweenBookAndGrid) {
  wudangOnly(false);
  auto p = panel(cg::Rect(0, 0, 160, 300));
  p->setStockInfo(stock("600001", 0x1101), false);
  feed(*p, "600001");
  // Frames, visibility and draw rectangles are settled while drawing, so the screen is rendered
  // before any of them is checked. The same holds after each switch further down.
  screen.driver.renderScreen(1);
  EXPECT_EQ(p->kvxPriceStyle(), 1);
  EXPECT_FALSE(p->bPrice);
  ASSERT_FALSE(p->btnPrice()->isHidden());
  ASSERT_FALSE(p->btnWuKou()->isHidden());
  EXPECT_EQ(p->btnPrice()->currentTitle(), "盘口");
  EXPECT_EQ(p->btnWuKou()->currentTitle(), "五档");
  // The two buttons share the 160 points of width: the first covers 1 to 79, the second 80 to 158.
  // Their height of 20 is what the book loses at the top, leaving 300 - 20 = 280.
  EXPECT_EQ(p->btnPrice()->frame(), cg::Rect(1, 0, 78, 20));
  EXPECT_EQ(p->btnWuKou()->frame(), cg::Rect(80, 0, 78, 20));
  EXPECT_TRUE(p->btnWuKou()->checked);
  EXPECT_FALSE(p->pScrollView()->isHidden());
  EXPECT_EQ(p->WuKouDrawRect, cg::Rect(0, 20, 160, 280));
  EXPECT_EQ(p->pScrollView()->frame(), p->WuKouDrawRect);
  writePng(screen.driver, "kvxPriceView_stock_book");

  screen.driver.tap(p->btnPrice().get());
  EXPECT_TRUE(p->bPrice);
  EXPECT_TRUE(p->btnPrice()->checked);
  EXPECT_FALSE(p->btnWuKou()->checked);
  auto bmp = screen.driver.renderScreen(1);
  EXPECT_TRUE(p->pScrollView()->isHidden());
  writePng(screen.driver, "kvxPriceView_stock_grid");
  // The grid's labels are drawn; the average price above the previous close is in the up colour.
  auto ctx = drawRecorded(*p);
  for (const char* label : {"均价", "委比", "内盘"}) EXPECT_TRUE(recordedText(*ctx, label)) << label;
  auto grid = p->layoutStockPrice(p->PriceDrawRect);
  const TNewPriceData& d = p->getPriceData();
  const cg::DrawRecord* avg = recordedText(*ctx, grid.rows[0].value);
  ASSERT_TRUE(avg);
  // The simulated average may lie on either side of the previous close, so the expected colour is
  // derived from the record with the same three-way comparison and not fixed in advance.
  cg::Color want = d.lAveragePrice > d.lPreClosePrice   ? kvxThemeHQUpColor()
                   : d.lAveragePrice < d.lPreClosePrice ? kvxThemeHQDownColor()
                                                        : kvxThemeHQBalanceColor();
  EXPECT_EQ(avg->color, want);
  // The recorded drawing proves which colour was asked for; this looks for it in the rendered
  // pixels, so a label covered by another view would fail here.
  EXPECT_TRUE(hasColour(*bmp, avg->bounds, want));

  // A tap on the panel goes back to the book; the book's own tap switches again.
  screen.driver.tapAt(cg::Point(80, 150));
  EXPECT_FALSE(p->bPrice);
  screen.driver.renderScreen(1);
  ASSERT_FALSE(p->pScrollView()->isHidden());
  // While the book is shown, its scrolling content covers the panel and receives the tap, so it
  // has to pass the switch on. The render above is needed to make it visible first.
  screen.driver.tap(p->pScrollViewIn().get());
  EXPECT_TRUE(p->bPrice);
  screen.driver.tap(p->btnWuKou().get());
  EXPECT_FALSE(p->bPrice);
}

TEST_F(PanelTest, WudangOnlyKeepsTheBookWithoutButtons) {
  wudangOnly(true);
  auto p = panel();
  p->setStockInfo(stock("600001", 0x1101), false);
  feed(*p, "600001");
  screen.driver.renderScreen(1);
  EXPECT_TRUE(p->btnPrice()->isHidden());
  EXPECT_TRUE(p->btnWuKou()->isHidden());
  // Without buttons no strip is kept free at the top, so the book takes the full 300 points
  // instead of 280.
  EXPECT_EQ(p->WuKouDrawRect, cg::Rect(0, 0, 160, 300));
  // A tap inverts the flag; the redraw forces the book back.
  p->OnSwitch();
  EXPECT_TRUE(p->bPrice);
  screen.driver.renderScreen(1);
  EXPECT_FALSE(p->bPrice);
  EXPECT_FALSE(p->pScrollView()->isHidden());
}

TEST_F(PanelTest, StylesAndTheHostDecideWhetherATapSwitches) {
  auto p = panel();
  auto host = std::make_shared<SwitchHost>();
  p->setKvxdelegate(host);
  // These styles must return before the delegate is consulted, which is why the host's counter is
  // still 0 after the loop.
  for (int64_t style : {0, 2, 4}) {
    p->setKvxPriceStyle(style);
    p->OnSwitch();
    EXPECT_FALSE(p->bPrice) << style;
  }
  EXPECT_EQ(host->asked, 0);
  p->setKvxPriceStyle(1);
  host->answer = true;  // taken over
  p->OnSwitch();
  EXPECT_FALSE(p->bPrice);
  // An answer of false and no answer at all both let the panel switch by itself; only true stops
  // it. The host is asked in all three cases, hence the final count of 3.
  host->answer = false;
  p->OnSwitch();
  EXPECT_TRUE(p->bPrice);
  host->answer.reset();  // not implemented
  p->OnSwitch();
  EXPECT_FALSE(p->bPrice);
  EXPECT_EQ(host->asked, 3);
}

TEST_F(PanelTest, TabletStacksBookAndGridAndTapsChangeNothing) {
  // The device has to become a tablet before the panel is created, since the style is chosen
  // during set-up.
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.idiom = dev::InterfaceIdiom::Pad;
    f.screenSize = {768, 1024};
  });
  auto p = panel(cg::Rect(0, 0, 300, 556));
  EXPECT_EQ(p->kvxPriceStyle(), 2);
  p->setStockInfo(stock("600001", 0x1101), false);
  feed(*p, "600001");
  // The simulated price could be below the previous close, so a copy of the record is raised by 50
  // and handed back. That fixes the up colour expected further down, whatever the market did.
  TNewPriceData up = p->getPriceData();
  up.lNewPrice = up.lPreClosePrice + 50;
  up.lUpDown = 50;
  p->setPriceData(&up, sizeof up);
  screen.driver.renderScreen(1);
  // The three areas fill the 556 points without a gap: the strip takes 0 to 56, the book 56 to 256
  // and the grid 256 to 556.
  EXPECT_EQ(p->NewPriceDrawRect, cg::Rect(0, 0, 300, 56));
  EXPECT_EQ(p->WuKouDrawRect, cg::Rect(0, 56, 300, 200));
  EXPECT_EQ(p->PriceDrawRect, cg::Rect(0, 256, 300, 300));
  EXPECT_TRUE(p->btnPrice()->isHidden());
  EXPECT_FALSE(p->pScrollView()->isHidden());
  p->OnSwitch();
  // The point falls inside the grid area, and style 2 must ignore it just as it ignores the direct
  // OnSwitch call before it.
  screen.driver.tapAt(cg::Point(150, 400));
  EXPECT_FALSE(p->bPrice);
  // The strip: the last price above the previous close in the up colour.
  auto ctx = drawRecorded(*p);
  const TNewPriceData& d = p->getPriceData();
  // The strip's text is found by formatting the price the same way, with prices held in
  // thousandths, so the lookup does not depend on a fixed number.
  const cg::DrawRecord* last = recordedText(*ctx, kvxFormatPrice(d.lNewPrice, d.cDecimals, 1000));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->color, kvxThemeHQUpColor());
  EXPECT_TRUE(recordedText(*ctx, "均价"));
  writePng(screen.driver, "kvxPriceView_tablet");
}

TEST_F(PanelTest, TabletStripRatioWithoutAPreviousClose) {
  auto p = panel();
  TNewPriceData d{};
  d.cDecimals = 2;
  d.lNewPrice = 10500;
  d.lPreClosePrice = 10000;
  // The record's own ratio is deliberately at odds with the prices. The result 5.00% = (10500 -
  // 10000) / 10000 shows that the ratio is computed; 321 appears as 3.21% once there is no
  // previous close to divide by.
  d.lChangeRatio = 321;
  p->setPriceData(&d, sizeof d);
  EXPECT_EQ(p->newPriceRatioText(), "5.00%");
  d.lPreClosePrice = 0;  // the record's own ratio, no division
  p->setPriceData(&d, sizeof d);
  EXPECT_EQ(p->newPriceRatioText(), "3.21%");
  // With no last price the formula would give a fall of 100 percent, so the text must be 0.00%
  // instead.
  d.lNewPrice = 0;
  d.lPreClosePrice = 10000;
  p->setPriceData(&d, sizeof d);
  EXPECT_EQ(p->newPriceRatioText(), "0.00%");
}

TEST_F(PanelTest, LevelTwoBookScrollsAndStartsCentred) {
  wudangOnly(false);
  // The right to level 2 is granted before the panel draws, because it decides how tall the book
  // is: 300 points here, twice what the host can show.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  auto p = panel(cg::Rect(0, 0, 160, 170));  // 150 points below the buttons
  p->setStockInfo(stock("600001", 0x1101), false);
  feed(*p, "600001");
  screen.driver.renderScreen(1);
  auto& host = *p->pScrollView();
  EXPECT_EQ(host.frame().size.height, 150);
  EXPECT_EQ(p->pScrollViewIn()->frame().size.height, 300);
  EXPECT_TRUE(host.isScrollEnabled());
  EXPECT_EQ(host.contentSize(), cg::Size(160, 300));
  // Centring puts the middle of the book, where the two sides meet, in the middle of the host:
  // (300 - 150) / 2 = 75.
  EXPECT_EQ(host.contentOffset().y, 75);
  EXPECT_FALSE(p->bFirstLayout());
  // Later redraws keep the user's place.
  host.setContentOffset(cg::Point(0, 20));
  p->setNeedsDisplay();
  screen.driver.renderScreen(1);
  EXPECT_EQ(host.contentOffset().y, 20);
  writePng(screen.driver, "kvxPriceView_level2_book");
}

TEST_F(PanelTest, HongKongLevelCountThreeShowsFiveRowsWithoutScrolling) {
  wudangOnly(false);
  kvxSetHKQuoteLevelCount(3);
  auto p = panel(cg::Rect(0, 0, 160, 220));
  p->setStockInfo(stock("00801", 0x2101), false);
  feed(*p, "00801");
  screen.driver.renderScreen(1);
  EXPECT_FALSE(p->btnPrice()->isHidden());
  // The book fits exactly into 220 - 20 = 200 points, so scrolling stays off and the offset
  // remains 0.
  EXPECT_EQ(p->pScrollViewIn()->frame().size.height, 200);
  EXPECT_FALSE(p->pScrollView()->isScrollEnabled());
  EXPECT_EQ(p->pScrollView()->contentOffset().y, 0);
  // A configured count of three does not shrink the book: the layout still gives five rows to a
  // side.
  EXPECT_EQ(p->pScrollViewIn()->layoutBook(p->pScrollViewIn()->bounds()).rowsPerSide, 5);
  // The grid of a Hong Kong share.
  screen.driver.tap(p->btnPrice().get());
  screen.driver.renderScreen(1);
  auto ctx = drawRecorded(*p);
  for (const char* label : {"均价", "现量", "IEP", "IEV"}) EXPECT_TRUE(recordedText(*ctx, label)) << label;
  writePng(screen.driver, "kvxPriceView_hk_grid");
  // Outside the connect: no buttons, the book only.
  p->setStockInfo(stock("08001", 0x2301), false);
  feed(*p, "08001");
  screen.driver.renderScreen(1);
  EXPECT_TRUE(p->btnPrice()->isHidden());
  // The tap above left the panel on the grid. Without buttons the user could not get back, so
  // drawing this kind has to return the flag to the book.
  EXPECT_FALSE(p->bPrice);
}

TEST_F(PanelTest, IndexAndBlockIndexGridsHaveNoButtons) {
  wudangOnly(false);
  auto p = panel(cg::Rect(0, 0, 160, 260));
  p->setStockInfo(stock("1A0001", 0x1100), false);
  feed(*p, "1A0001");
  screen.driver.renderScreen(1);
  EXPECT_TRUE(p->btnPrice()->isHidden());
  EXPECT_TRUE(p->pScrollView()->isHidden());
  auto ctx = drawRecorded(*p);
  for (const char* label : {"昨收", "成交额", "委比", "上涨家数", "下跌家数"}) EXPECT_TRUE(recordedText(*ctx, label)) << label;
  writePng(screen.driver, "kvxPriceView_index_grid");

  p->setStockInfo(stock("BK0475", 0x4661), false);
  feed(*p, "BK0475");
  screen.driver.renderScreen(1);
  EXPECT_TRUE(p->btnPrice()->isHidden());
  ctx = drawRecorded(*p);
  EXPECT_TRUE(recordedText(*ctx, "均价"));  // the stock grid
  // This label would betray the futures grid, which a block index must not get although its kind
  // lies among the futures kinds.
  EXPECT_FALSE(recordedText(*ctx, "前结"));
}

TEST_F(PanelTest, ShareCountKindsRequestTicksThatStayHidden) {
  connectQuoteChannel();
  auto p = panel();
  p->onSetViewRequest(true);
  // The request argument is false, yet the embedded tick view still asks for function 44, because
  // requests were turned on for the panel beforehand.
  p->setStockInfo(stock("430001", 0x5F41), false);
  ASSERT_TRUE(p->pDetailView());
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44));
  EXPECT_EQ(sim.requests(44)[0].fields.get("StockCode").text(), "430001");
  // The tick view is checked after a render, as drawing is where the panel settles which of its
  // children are visible.
  screen.driver.renderScreen(1);
  EXPECT_TRUE(p->pDetailView()->isHidden());
  // Another kind hides it too and asks nothing more of it.
  p->setStockInfo(stock("600001", 0x1101), false);
  EXPECT_TRUE(p->pDetailView()->isHidden());
}
