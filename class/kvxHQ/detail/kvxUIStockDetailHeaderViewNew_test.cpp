// The newer detail header: heights, status texts, the price flash, the stored last price,
// the watch-list button, the industry field; its position row and the A/H and transfer strips.
#include "kvxUIStockDetailHeaderViewNew.h"

#include <algorithm>
#include <vector>

#include "BDIUtilities.h"
#include "KVXInitReportMarketMenu.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "kvxDetailSupport.h"
#include "kvxMoblieStockComm.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxSize.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserStock.h"

namespace {

using namespace detailtest;

// These two colours travel inside the quote entries, so a label showing one proves that it took
// the entry's own colour. The flash and the profit figure are checked against the theme's colours
// instead.
const cg::Color kNewUp = cg::Color::rgb255(255, 0, 0);
const cg::Color kNewDown = cg::Color::rgb255(0, 160, 0);

// Builds one configured field the way setShowKeys takes it: "name" is the title on screen and
// "keyname" is the entry of the quote dictionary that fills the value.
ns::Value newHeaderField(const std::string& name, const std::string& key) {
  return ns::Value(ns::Dictionary{{"name", ns::Value(name)}, {"keyname", ns::Value(key)}});
}

// Gives the first n of nine fixed fields, titled F0 to F8. A larger n still gives nine, because
// the loop stops at the end of the key table; raise that bound together with the table.
ns::Array newHeaderFields(size_t n) {
  const char* keys[] = {"Stock_StartPrice", "Stock_YesTodayPrice", "Stock_TradingVolume", "Stock_TransactionAmount",
                        "Stock_VolumeRatio", "Stock_PE",           "Stock_SJL",           "Stock_LiuTongPanMoney",
                        "Stock_ZongGuBenMoney"};
  ns::Array a;
  for (size_t i = 0; i < n && i < 9; ++i) a.push_back(newHeaderField("F" + std::to_string(i), keys[i]));
  return a;
}

// Holds one header in the test window and collects the usage reports it sends. A test normally
// calls open once, then quote for each price it wants to see; quote needs the header that SetUp
// made.
struct NewHeaderTest : DetailFixture {
  std::shared_ptr<kvxUIStockDetailHeaderViewNew> header;
  std::vector<BDIUtilities::Report> reports;
  // The base SetUp comes first because the bundle, the window and the other helpers used below
  // belong to the base fixture.
  void SetUp() override {
    DetailFixture::SetUp();
    // The add and remove pictures have different sizes, 20 and 22, so the watch-list test can tell
    // which one is showing by comparing image sizes alone.
    qvtest::writeBundleImage(bundle, "KVXNavAddStock.png", cg::Color::rgb255(0, 0, 255), 20);
    qvtest::writeBundleImage(bundle, "KVXNavDelStock.png", cg::Color::rgb255(255, 128, 0), 22);
    qvtest::writeBundleImage(bundle, "kvxArrowBlockMore.png", cg::Color::rgb255(128, 128, 128), 10);
    // The agent keeps a pointer to this fixture and writes into its reports member, so it must not
    // outlive the test; TearDown takes it away again.
    BDIUtilities::shareInstance().setAgent([this](const BDIUtilities::Report& r) { reports.push_back(r); });
    BDIUtilities::shareInstance().setOpenBDI(true);
    header = kvxHqBaseView::create<kvxUIStockDetailHeaderViewNew>();
    screen.window->addSubview(header);
  }
  // Undoes the shared reporting state before the base fixture goes down. BDIUtilities is a single
  // shared instance, so an agent left in place would point into a destroyed fixture in the next
  // test.
  void TearDown() override {
    BDIUtilities::shareInstance().setAgent(nullptr);
    BDIUtilities::shareInstance().setOpenBDI(false);
    DetailFixture::TearDown();
  }
  // Sets the lists, the button and the security before the frame, so that the frame is divided
  // with the field count already known. The default of four full-width fields makes one grid row
  // of 40.
  void open(const kvxStockInfoPtr& s, double height, const ns::Array& ex = newHeaderFields(4), const std::string& kind = "HSTrend") {
    // The industry block stands second, at index 1, between plain fields. The industry test relies
    // on that position when it asks for hitButton(1) and arrowOf(1).
    header->setShowKeys(ns::Array{newHeaderField("最高", "Stock_MaxPrice"), newHeaderField("Stock_IndustryName", "Stock_IndustryPriceRange"),
                                  newHeaderField("最低", "Stock_MinPrice"), newHeaderField("换手", "Stock_HuanShou")},
                        ex, kind);
    header->setBShowUserStock(true);
    header->setStockInfo(s, true);
    header->setFrame(cg::Rect(0, 64, 375, height));
  }
  // Publishes a complete quote and lets the header read it. Entries in more are put last and so
  // replace the defaults: {"Stock_IndustryName", ""} blanks the name while the block code BK0475
  // stays.
  void quote(const std::string& code, const std::string& price, std::initializer_list<std::pair<const char*, std::string>> more = {},
             const cg::Color& colour = kNewUp) {
    ns::Dictionary d;
    // Gives every entry the same colour, so a test picks the colour of the whole quote with one
    // argument.
    auto put = [&](const char* k, const std::string& t) { d.set(k, quoteEntry(t, colour)); };
    put("Stock_Code", code);
    put("Stock_NewPrice", price);
    // This previous close is also what the price label falls back to when a halted security has no
    // last price.
    put("Stock_YesTodayPrice", "10.00");
    put("Stock_UpDown", "+0.50");
    put("Stock_PriceRange", "+5.00%");
    put("Stock_MaxPrice", "10.60");
    put("Stock_IndustryCode", "BK0475");
    put("Stock_IndustryName", "银行");
    put("Stock_IndustryPriceRange", "+1.20%");
    for (const auto& [k, t] : more) put(k, t);
    // Replaces the shared dictionary first and then tells the header to read it, the order the
    // header's users follow too. Since the dictionary is rebuilt on each call, extra entries of an
    // earlier quote do not linger.
    KVXPriceData::setStockDic(d);
    header->updateContent();
  }
};

TEST_F(NewHeaderTest, HeightsOfThePartsAndGridRows) {
  auto s = detailStock("600001", 0x1101, "海岳银行");
  // Nine full-width fields: three rows of 40; not held, no strip due yet.
  open(s, 250, newHeaderFields(9));
  EXPECT_DOUBLE_EQ(header->QuoteViewEx->frame().size.height, 120);
  EXPECT_DOUBLE_EQ(header->PriceView->frame().size.height, 250 - 120);
  // The field grid takes the right half of the price area: 375 / 2 = 187.5 wide, beside the price
  // panel and with the same height of 130.
  EXPECT_EQ(header->QuoteView->frame(), cg::Rect(187.5, 0, 187.5, 130));
  EXPECT_TRUE(header->pUserTradeStockView->isHidden());
  EXPECT_DOUBLE_EQ(header->QuoteViewEx->frame().origin.y, 130 - 5);
  // Held, and an A/H quote: 25 for the row, 29 for the strip.
  logIn({DetailFixture::holding("600001", "300", "10.00", "88.00")});
  quote("600001", "10.50", {{"Stock_AH", "1"}, {"Stock_AHCode", "01601"}});
  EXPECT_TRUE(header->bIsAHStock);
  // Sets the same rectangle again so that the space is divided anew, now that the position row and
  // the strip are due.
  header->setFrame(cg::Rect(0, 64, 375, 250));
  // The total height is fixed, so the price area gives way to the new parts: 250 - 25 - 29 - 120 =
  // 76.
  EXPECT_DOUBLE_EQ(header->PriceView->frame().size.height, 250 - 25 - 29 - 120);
  EXPECT_FALSE(header->pUserTradeStockView->isHidden());
  // The row starts 5 above the end of the price area, at 71, and is 20 high. The grid follows
  // directly at 91, and the strip comes 7 below the grid's end, at 91 + 120 + 7 = 218.
  EXPECT_EQ(header->pUserTradeStockView->frame(), cg::Rect(5, 76 - 5, 365, 20));
  EXPECT_DOUBLE_EQ(header->QuoteViewEx->frame().origin.y, 91);
  EXPECT_EQ(header->pAHView->frame(), cg::Rect(5, 91 + 120 + 7, 365, 20));
  EXPECT_FALSE(header->pAHView->isHidden());
  // HeightFor is the reverse of the division above: it starts from the wanted price area and adds
  // the parts, here 80 + 25 + 29 + 120 = 254.
  EXPECT_DOUBLE_EQ(kvxUIStockDetailHeaderViewNew::HeightFor(80, true, 9, 1), 80 + 25 + 29 + 120);
  // No full-width fields: the grid goes.
  auto bare = kvxHqBaseView::create<kvxUIStockDetailHeaderViewNew>();
  bare->setShowKeys({}, {}, "HSTrend");
  bare->setStockInfo(detailStock("600002", 0x1101), true);
  bare->setFrame(cg::Rect(0, 0, 375, 90));
  EXPECT_TRUE(bare->QuoteViewEx->isHidden());
  EXPECT_DOUBLE_EQ(bare->PriceView->frame().size.height, 90);
  // An option with the underlying switch reserves 29 for its strip.
  auto option = kvxHqBaseView::create<kvxUIStockDetailHeaderViewNew>();
  option->setShowKeys({}, {}, "GGQQTrend");
  option->setStockInfo(detailStock("10000873", 0x6101), true);
  option->setFrame(cg::Rect(0, 0, 375, 119));
  // No quote is needed for this strip: the option's kind alone makes it due, which leaves 119 - 29
  // = 90.
  EXPECT_DOUBLE_EQ(option->PriceView->frame().size.height, 90);
  EXPECT_FALSE(option->pBDStockView->isHidden());
}

TEST_F(NewHeaderTest, ARepeatedKindKeyKeepsTheLists) {
  open(detailStock("600001", 0x1101), 250, newHeaderFields(4));
  // "hstrend" differs from the opening "HSTrend" only in case, so both new lists are dropped, not
  // just the full-width one.
  header->setShowKeys(ns::Array{newHeaderField("X", "Stock_PE")}, newHeaderFields(9), "hstrend");
  EXPECT_EQ(header->ayExchangeKeys.size(), 4u);
  EXPECT_EQ(header->ayKeys.size(), 4u);
  header->setShowKeys(ns::Array{newHeaderField("X", "Stock_PE")}, newHeaderFields(9), "HKTrend");
  EXPECT_EQ(header->ayExchangeKeys.size(), 9u);
  // The new list must also reach the grid below, not only the header's own copy.
  EXPECT_EQ(header->QuoteViewEx->GetDataArray().size(), 9u);
}

TEST_F(NewHeaderTest, StatusTextsAndTheHaltedPrice) {
  open(detailStock("600001", 0x1101), 200);
  // The flag chooses the text, and only 98 uses the resume time. 7 and 2 stand for the remaining
  // positive flags, which share one text.
  struct Case {
    const char* flag;
    const char* rd;
    const char* text;
  } cases[] = {{"4", "", "波段性中断"}, {"99", "", "熔断至闭市"}, {"98", "14:05", "熔断至14:05"}, {"7", "", "停牌"}, {"2", "", "停牌"}};
  auto& pv = *header->PriceView;
  for (const auto& c : cases) {
    quote("600001", "10.20", {{"Stock_Flag", c.flag}, {"Stock_RDTime", c.rd}});
    EXPECT_FALSE(pv.lbStatus->isHidden()) << c.flag;
    EXPECT_EQ(pv.lbStatus->text(), c.text) << c.flag;
    EXPECT_EQ(pv.lbStatus->textColor(), cg::Color::rgb255(255, 127, 0)) << c.flag;
    // The status text takes the place of the change and its percent, so both labels have to be
    // hidden, not just one.
    EXPECT_TRUE(pv.lbRatio->isHidden() && pv.lbRange->isHidden()) << c.flag;
  }
  // Halted without a price: the previous close shows.
  screen.driver.advance(0.6);
  // The price here is "--", so the label has to show the Stock_YesTodayPrice default of quote,
  // "10.00".
  quote("600001", "--", {{"Stock_Flag", "2"}});
  EXPECT_EQ(pv.lbPrice->text(), "10.00");
  EXPECT_EQ(pv.lbStatus->text(), "停牌");
  // Moves the clock past a flash, which is over after 0.55 in the flash test, so that no tint is
  // left in the picture.
  screen.driver.advance(0.6);
  auto bmp = render();
  // The label's own bounds are relative to itself; they are converted to the window before being
  // searched for in the rendered picture.
  const cg::Rect status = pv.lbStatus->convertRectToView(pv.lbStatus->bounds(), screen.window.get());
  EXPECT_TRUE(qvtest::hasColour(*bmp, status, cg::Color::rgb255(255, 127, 0)));
  EXPECT_TRUE(screen.driver.findByText("停牌"));
  png("detail_new_halted");
  quote("600001", "10.30", {{"Stock_Flag", "0"}});
  EXPECT_TRUE(pv.lbStatus->isHidden());
  EXPECT_FALSE(pv.lbRatio->isHidden());
}

TEST_F(NewHeaderTest, FlashAndTheStoredPrice) {
  auto s = detailStock("600001", 0x1101);
  open(s, 200);
  auto& pv = *header->PriceView;
  // Before a quote the placeholders take the theme's balance colour, not the label default.
  for (auto* l : {pv.lbPrice.get(), pv.lbRatio.get(), pv.lbRange.get()}) {
    EXPECT_EQ(l->text(), "--");
    EXPECT_EQ(l->textColor(), kvxThemeHQBalanceColor());
  }
  quote("600001", "10.50");  // from "--": no flash
  EXPECT_EQ(pv.pViewBack->backgroundColor(), cg::Color::clear());
  // The last price is stored under the code followed directly by the kind in decimal: 0x1101 is
  // 4353, so the key is "6000014353". Codes shared by two kinds therefore keep separate prices.
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("600001" + std::to_string(0x1101)), "10.50");
  quote("600001", "10.50");  // the same text: none
  EXPECT_EQ(pv.pViewBack->backgroundColor(), cg::Color::clear());
  quote("600001", "10.40", {}, kNewDown);  // lower: the fall colour
  EXPECT_EQ(pv.lbPrice->textColor(), kNewDown);
  screen.driver.advance(0.25);
  // The tint comes from the theme and the direction of the change, at half strength, and is still
  // there after 0.25. The label's colour comes from the quote entry, so the two are checked
  // separately.
  EXPECT_EQ(pv.pViewBack->backgroundColor(), kvxThemeHQDownColor().withAlpha(0.5));
  render();
  png("detail_new_flash_mid");
  screen.driver.advance(0.3);
  // The flash ends on the fall colour with alpha 0, by 0.55 after the quote; the price text keeps
  // its colour throughout.
  EXPECT_EQ(pv.pViewBack->backgroundColor(), kvxThemeHQDownColor().withAlpha(0));
  EXPECT_EQ(pv.lbPrice->textColor(), kNewDown);
  quote("600001", "10.60");  // higher: the rise colour
  // Checked without moving the clock: the tint is already there when updateContent returns.
  EXPECT_EQ(pv.pViewBack->backgroundColor(), kvxThemeHQUpColor().withAlpha(0.5));
  screen.driver.advance(0.6);
  // Another security's quote, or an empty one, changes nothing.
  quote("000002", "1.00");
  // The shared dictionary now holds 000002 while the header still shows 600001, so the code
  // comparison has to keep the old price.
  EXPECT_EQ(pv.lbPrice->text(), "10.60");
  KVXPriceData::setStockDic({});
  header->updateContent();
  EXPECT_EQ(pv.lbPrice->text(), "10.60");
  // A new security starts from "--".
  header->setStockInfo(detailStock("000002", 0x1201), true);
  EXPECT_EQ(pv.lbPrice->text(), "--");
  EXPECT_EQ(pv.lbPrice->textColor(), kvxThemeHQBalanceColor());
}

TEST_F(NewHeaderTest, WatchListButtonForStocksAndOptions) {
  auto s = detailStock("600001", 0x1101, "海岳银行");
  open(s, 200);
  auto& pv = *header->PriceView;
  EXPECT_FALSE(pv.pBtnUserStock->isHidden());
  screen.driver.tap(pv.pBtnUserStock.get());
  // A negative index means that the security is not in the list; zero is already a valid position,
  // hence the comparison with 0.
  EXPECT_GE(kvxUserStock::IndexUserStock(s->GetStockDict()), 0);
  // One tap must give exactly one report; the next check reads its nested "params", where "iid"
  // carries the code.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "MEvent");
  EXPECT_EQ(reports[0].params.dictionary().get("id").stringValue(), "hangqing_join_optional");
  EXPECT_EQ(reports[0].params.dictionary().get("params").dictionary().get("iid").stringValue(), "600001");
  EXPECT_EQ(pv.pImageView->image()->size(), imageKvxNamed("KVXNavDelStock.png")->size());
  screen.driver.tap(pv.pBtnUserStock.get());
  EXPECT_LT(kvxUserStock::IndexUserStock(s->GetStockDict()), 0);
  EXPECT_EQ(reports.back().params.dictionary().get("id").stringValue(), "hangqing_cancel_optional");
  // The option list for an option; a save elsewhere refreshes the image.
  auto option = detailStock("10000873", 0x6101, "50ETF购3月2500");
  header->setStockInfo(option, true);
  // Adds the option straight to the store, without the button. The picture can then change only
  // through the price panel's observer for the option list.
  kvxUserStock::AddGGQQUserStock(option->GetStockDict());
  EXPECT_EQ(pv.pImageView->image()->size(), imageKvxNamed("KVXNavDelStock.png")->size());
  screen.driver.tap(pv.pBtnUserStock.get());
  // Options live in a list of their own, so the kind of the security decides which list the button
  // changes and which index function to ask.
  EXPECT_LT(kvxUserStock::IndexGGQQUserStock(option->GetStockDict()), 0);
  EXPECT_EQ(pv.pImageView->image()->size(), imageKvxNamed("KVXNavAddStock.png")->size());
  // Without the button the price takes the width.
  header->setBShowUserStock(false);
  EXPECT_TRUE(pv.pBtnUserStock->isHidden());
}

TEST_F(NewHeaderTest, IndustryFieldArrowAndTap) {
  open(detailStock("600001", 0x1101), 200);
  auto& qv = *header->QuoteView;
  quote("600001", "10.50", {{"Stock_IndustryName", ""}});
  // The button is fetched once and kept. The later quote for the same kind must reuse the cells,
  // since the same pointer is expected to become visible and is then tapped.
  auto hit = qv.hitButton(1);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->isHidden());
  EXPECT_TRUE(qv.arrowOf(1)->isHidden());
  screen.driver.tap(hit.get());  // hidden: no tap
  EXPECT_TRUE(routed.empty());
  quote("600001", "10.50");
  // The industry cell takes its title from the quote's industry name, not from the configured
  // name; its neighbours keep their configured titles.
  EXPECT_EQ(qv.titleButton(1)->currentTitle(), "银行");
  EXPECT_EQ(qv.titleButton(0)->currentTitle(), "最高");
  EXPECT_EQ(qv.valueButton(1)->currentTitle(), "+1.20%");
  EXPECT_FALSE(hit->isHidden());
  EXPECT_FALSE(qv.arrowOf(1)->isHidden());
  EXPECT_DOUBLE_EQ(qv.arrowOf(1)->frame().size.width, 6);
  // Calls the handler directly with the tag of the first cell, 最高, to show that the handler itself
  // filters by entry and does not depend on the hidden buttons.
  qv.OnButtonClick(kvxQuoteViewNew::kHitTag);  // not the industry entry
  EXPECT_TRUE(routed.empty());
  screen.driver.tap(hit.get());
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 1193046);
  // The block travels as a security of its own, with the block code as its stock code, and the
  // action goes in the second argument.
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), "BK0475");
  EXPECT_EQ(routed[0].l, ns::Value(ns::Dictionary{{"Action", "20199"}}));
}

TEST_F(NewHeaderTest, AnOptionWithItsGreeksAndUnderlyingStrip) {
  kvxMoblieStockComm::getSharehqInstance()->onInitGCDDataSocket();
  ns::Array greeks;
  // The order of this list fixes the cell numbers checked below: Delta is cell 0 and 溢价率 is cell
  // 6. The key "Optipn_YJL" is spelled this way in the quote as well, and the two have to match.
  for (const auto& [n, k] : {std::pair{"Delta", "Option_Delta"}, std::pair{"Gamma", "Option_Gamma"}, std::pair{"Theta", "Option_Theta"},
                             std::pair{"Vega", "Option_Vega"}, std::pair{"Rho", "Option_Rho"}, std::pair{"隐含波动率", "Option_BDL"},
                             std::pair{"溢价率", "Optipn_YJL"}, std::pair{"杠杆比率", "Option_GGBL"}})
    greeks.push_back(newHeaderField(n, k));
  auto option = detailStock("10000873", 0x6101, "50ETF购3月2500");
  // Eight fields make two rows, so the height is 90 + 80 + 29 = 199, and the price area comes out
  // at 90 again.
  open(option, kvxUIStockDetailHeaderViewNew::HeightFor(90, false, 8, 1), greeks, "GGQQTrend");
  ASSERT_TRUE(header->pBDStockView);
  EXPECT_FALSE(header->pBDStockView->isHidden());
  // The grid starts at 90 - 5 = 85 and is 80 high; 7 more puts the strip at 172.
  EXPECT_EQ(header->pBDStockView->frame(), cg::Rect(5, 85 + 80 + 7, 365, 20));
  // The request goes out asynchronously, so the test polls for it. It accepts more than one,
  // because only the code asked for matters here.
  ASSERT_TRUE(until([&] { return sim.requestCount(20413) >= 1; }));
  EXPECT_EQ(sim.requests(20413).at(0).fields.get("StockCode").stringValue(), "10000873");
  quote("10000873", "0.1025", {{"Option_Delta", "0.5321"}, {"Optipn_YJL", "3.20%"}});
  EXPECT_EQ(header->QuoteViewEx->valueButton(0)->currentTitle(), "0.5321");
  EXPECT_EQ(header->QuoteViewEx->valueButton(6)->currentTitle(), "3.20%");
  // Hands over the underlying directly, so the text does not depend on what the simulator answers.
  header->pBDStockView->setUnderlying(detailStock("510001", 0x1106, "演示50ETF"));
  ASSERT_TRUE(until([&] { return header->pBDStockView->pLabelTxt->text().starts_with("标的物 : "); }));
  // A four-decimal change and its percent stay apart: a run of columns without text lies
  // between them.
  quote("10000873", "0.0148", {{"Stock_UpDown", "-0.0117"}, {"Stock_PriceRange", "-44.15%"}}, kNewDown);
  auto bmp = render();
  png("detail_new_option");
  const cg::Rect row = header->PriceView->lbRatio->convertRectToView(header->PriceView->lbRatio->bounds(), nullptr);
  const cg::Rect whole = header->PriceView->convertRectToView(header->PriceView->bounds(), nullptr);
  std::vector<bool> inked;
  // Looks at the panel in columns one point wide, limited to the height of the change label, and
  // marks those containing the quote's colour. This is why the quote above is given in kNewDown.
  for (double x = whole.origin.x; x < whole.origin.x + whole.size.width; ++x) inked.push_back(qvtest::hasColour(*bmp, cg::Rect(x, row.origin.y, 1, row.size.height), kNewDown));
  // The base of the reverse search is one past the last marked column, so the range begins and
  // ends with text and the empty margins do not count. With no text at all, first is the end and
  // last the beginning, and the check below fails.
  auto first = std::find(inked.begin(), inked.end(), true), last = std::find(inked.rbegin(), inked.rend(), true).base();
  ASSERT_TRUE(first < last);
  size_t widest = 0, run = 0;
  for (auto it = first; it != last; ++it) {
    // Counts the empty columns since the last marked one; marks of 1 0 0 1 0 1 give a widest run
    // of 2.
    run = *it ? 0 : run + 1;
    widest = std::max(widest, run);
  }
  // Gaps between the characters of one text are narrow, so a run of at least 10 can serve as the
  // space between the two texts.
  EXPECT_GE(widest, 10u);
}

// --- position row ---

TEST_F(NewHeaderTest, PositionRowProfitAndItsColours) {
  logIn({DetailFixture::holding("600001", "300", "10.00", "-12.00")});
  open(detailStock("600001", 0x1101), 250);
  auto& row = *header->pUserTradeStockView;
  EXPECT_FALSE(row.isHidden());
  // Before a quote: the server's own figure, in the balance colour whatever its sign.
  row.DealWithData();
  EXPECT_EQ(row.lbYKValue->text(), "-12.00");
  EXPECT_EQ(row.lbYKValue->textColor(), kvxThemeHQBalanceColor());
  // With a quote the profit is worked out from the price and replaces the server's -12.00: (10.50
  // - 10.00) * 300 = 150.00, and 9.50 gives -150.00. An unchanged price counts as neither gain nor
  // loss.
  struct Case {
    const char* price;
    const char* text;
    cg::Color colour;
  } cases[] = {{"10.50", "150.00元", kvxThemeHQUpColor()},
               {"9.50", "-150.00元", kvxThemeHQDownColor()},
               {"10.00", "0.00元", kvxThemeHQBalanceColor()}};
  for (const auto& c : cases) {
    quote("600001", c.price);
    EXPECT_EQ(row.lbCCValue->text(), "300股");
    EXPECT_EQ(row.lbCBValue->text(), "10.00元");
    EXPECT_EQ(row.lbYKValue->text(), c.text) << c.price;
    EXPECT_EQ(row.lbYKValue->textColor(), c.colour) << c.price;
  }
  // The holdings notice refills it.
  login->ayTradeStockData() = ns::Array{DetailFixture::holding("600001", "400", "10.00", "0")};
  // No new quote follows, so the new amount can reach the label only through this notice.
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxRefreshTradeData");
  EXPECT_EQ(row.lbCCValue->text(), "400股");
  // The row's columns: values start 5 before each title's end.
  const cg::Size ab = kvxSizeWithFont("成本价:", kvxDetailFont(10.5));
  // The column is offset by the measured width of the title 成本价:, so the check follows the font
  // instead of a fixed number.
  EXPECT_NEAR(row.lbCCValue->frame().origin.x, row.bounds().origin.x + 45 + ab.width - 5, 1e-9);
}

TEST_F(NewHeaderTest, PositionRowTapAsksTheSimulator) {
  logIn({DetailFixture::holding("600001", "300", "10.00", "0")});
  open(detailStock("600001", 0x1101), 250);
  auto menu = KVXInitReportMarketMenu::initShareInstance();
  auto& row = *header->pUserTradeStockView;
  // Empties the label so that the text awaited below can come only from the refill after the tap.
  row.lbCCValue->setText("");
  screen.driver.tap(row.btnRefresh.get());
  // Waits for the request and for the refilled label together, since the answer arrives later than
  // the request. The amount changes from the fixture's 300 to the simulator's 1000.
  ASSERT_TRUE(until([&] { return sim.requestCount(117) == 1 && row.lbCCValue->text() == "1000股"; }));
  EXPECT_EQ(sim.requests(117).at(0).fields.get("Account").stringValue(), kvxsim::kSimDemoAccount);
  KVXInitReportMarketMenu::freeShareInstance();
}

// --- A/H and transfer strips ---

TEST_F(NewHeaderTest, AHStripNamesTheCounterpartAndOpensIt) {
  logIn({DetailFixture::holding("600001", "300", "10.00", "0")});
  open(detailStock("600001", 0x1101, "海岳银行"), 250);
  quote("600001", "10.50",
        {{"Stock_AH", "1"}, {"Stock_AHCode", "01601"}, {"Stock_AHPrice", "5.12"}, {"Stock_AHRatio", "+1.2%"}, {"Stock_AHValue", "12.5%"}});
  // One grid row of 40, the position row of 25 and the strip of 29 leave 80 for the price area.
  header->setFrame(cg::Rect(0, 64, 375, 80 + 25 + 29 + 40));
  render();
  auto& ah = *header->pAHView;
  EXPECT_EQ(ah.pLabelType->text(), "H股");
  EXPECT_EQ(ah.pLabelPrice->text(), "5.12");
  EXPECT_EQ(ah.pLabelValue->text(), "溢价(A/H):12.5%");
  // The strip keeps 8 free on each side, which leaves 349. The type column is a ninth, about
  // 38.78; three gaps of 2 come off, and the rest is split into four units of about 76.06, two of
  // them for the premium.
  const double inner = 365 - 16, d = inner / 9, c = (inner - d - 6) / 4;
  EXPECT_NEAR(ah.pLabelPrice->frame().origin.x, 8 + d + 2, 1e-9);
  EXPECT_NEAR(ah.pLabelValue->frame().size.width, 2 * c, 1e-9);
  render();
  png("detail_new_held_ah");
  screen.driver.tap(ah.pBackView.get());
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12051);
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), "01601");

  // The Hong Kong side names the A share; no counterpart code: no tap.
  auto hk = kvxHqBaseView::create<KVXUIAHStockView>(cg::Rect(0, 0, 300, 20));
  hk->setPStockInfo(detailStock("01601", 0x2101));
  // This quote has neither a counterpart code nor a premium, so the premium text stops after its
  // colon and the click below has nothing to open.
  setQuote({{"Stock_Code", "01601"}, {"Stock_AHPrice", "10.50"}});
  hk->updateContent();
  EXPECT_EQ(hk->pLabelType->text(), "A股");
  EXPECT_EQ(hk->pLabelPrice->textColor(), kvxThemeHQBalanceColor());
  EXPECT_EQ(hk->pLabelValue->text(), "溢价(A/H):");
  hk->OnBtnClick();
  // The count is still the one from the tap on the first strip, so the direct click added nothing.
  EXPECT_EQ(routed.size(), 1u);
}

TEST_F(NewHeaderTest, TransferStripPreferredAndOrdinary) {
  EXPECT_EQ(kvxSBStockView::valueDateText("20170305"), "2017-03-05");
  EXPECT_EQ(kvxSBStockView::valueDateText(""), "--");
  auto strip = kvxHqBaseView::create<kvxSBStockView>(cg::Rect(0, 0, 365, 20));
  // The quote carries the entries for both forms in each case, so only the stock property decides
  // between them. The second case shows a missing date becoming "--" while the rest of the line
  // stays.
  struct Case {
    const char* prop;
    const char* date;
    const char* left;
    const char* right;
  } cases[] = {
      {"0000000000000000001", "20170305", "起息日：2017-03-05   可回售 ", "不可转股   票面股息率：4.50%"},
      {"0000000000000000001", "", "起息日：--   可回售 ", "不可转股   票面股息率：4.50%"},
      {"000000000000000000", "20170305", "转让状态：正常转让", "转让类型：做市"},
  };
  for (const auto& c : cases) {
    auto s = detailStock("830001", 0x1105);
    s->setStockProp(std::string(c.prop));
    strip->setPStockInfo(s);
    setQuote({{"Stock_Code", "830001"},
              {"SBStock_YXGBeginDate", c.date},
              {"SBStock_YXGRate", "4.50%"},
              {"SBStock_YXGCallable", "1"},
              {"SBStock_YXGConvertible", "0"},
              {"SBStock_Status", "正常转让"},
              {"SBStock_Type", "做市"}});
    strip->updateContent();
    EXPECT_EQ(strip->pLabelTxt->text(), c.left) << c.prop << c.date;
    EXPECT_EQ(strip->pLabelTxtEx->text(), c.right) << c.prop << c.date;
  }
  // The value (date or status) takes the rise colour and the ordinary one the 15-point indent.
  ASSERT_TRUE(strip->pLabelTxt->attributedText());
  const cg::AttributedString& a = *strip->pLabelTxt->attributedText();
  EXPECT_EQ(a.paragraphStyle().headIndent, 15);
  // The title 转让状态： is five characters long, so index 6 lies inside the value 正常转让.
  EXPECT_EQ(a.attributesAt(6).foregroundColor, kvxThemeHQUpColor());
  // An empty status gets no styling.
  setQuote({{"Stock_Code", "830001"}, {"SBStock_Status", ""}, {"SBStock_Type", ""}});
  // The strip still holds the security from the last pass of the loop, so this is the ordinary
  // form with nothing after its title.
  strip->updateContent();
  EXPECT_EQ(strip->pLabelTxt->text(), "转让状态：");
}

}  // namespace
