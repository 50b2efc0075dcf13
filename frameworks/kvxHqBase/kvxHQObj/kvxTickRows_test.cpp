// The tick panes' shared decoding, rows and columns, with answers made by hand.
#include "kvxTickRows.h"

#include <gtest/gtest.h>

#include "SimQuoteEncode.h"
#include "foundation/Log.h"
#include "kvxHqBaseView.h"
#include "kvxJYLoginInfo.h"
#include "kvxNewReqno.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "graphics/Image.h"
#include "kvxUIImagePrivate.h"
#include "ui/Controls.h"

using namespace qvtest;

namespace {

// One tick as a case writes it, in the order its fields are packed: one byte each for hour and
// minute, four for price, four for volume and one for the flag, 11 in all.
struct RowTick {
  int hour, minute;
  int32_t price, volume;
  uint8_t flag;
};

// Packs the ticks as a "Grid" field. Price and volume go low byte first: 10000 is 0x2710, so its
// bytes are 10 27 00 00 in hex. The cast to unsigned before the shift gives a negative number its
// two's-complement bytes.
std::string tickRowsGrid(const std::vector<RowTick>& ticks) {
  ns::Data d;
  for (const auto& t : ticks) {
    d.push_back(static_cast<uint8_t>(t.hour));
    d.push_back(static_cast<uint8_t>(t.minute));
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(t.price) >> (8 * i)));
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(t.volume) >> (8 * i)));
    d.push_back(t.flag);
  }
  return kvxsim::simBase64(d);
}

// Everything but the close and the decimals is zero. The close has the same raw unit as the ticks'
// prices, thousandths in these cases: 10010 with 2 decimals is shown as 10.01.
TNewDetailHead headWithClose(int32_t close, uint8_t decimals = 2) {
  TNewDetailHead h{};
  h.lPreClosePrice = close;
  h.cDecimals = decimals;
  return h;
}

// A refused answer and one without ticks both come back as an empty list here, so the test of
// malformed grids calls kvxTickDecodeAnswer itself to tell them apart.
std::vector<kvxDetailValuePtr> decoded(const ns::Dictionary& fields, const kvxTickStyle& style) {
  auto t = kvxTickDecodeAnswer(*answer(fields), style, "test");
  return t ? *t : std::vector<kvxDetailValuePtr>{};
}

// A pane that counts its emptying, and an owner that counts UpdateData.
struct HeadPane : kvxHqBaseView {
  using kvxHqBaseView::kvxHqBaseView;
  // Counts instead of emptying; the base class's own version is not called.
  void onClearData() override { ++clears; }
  int clears = 0;
};
struct HeadOwner : kvxHqBaseViewDelegate {
  std::optional<bool> UpdateData(ui::View&) override {
    ++updates;
    return true;
  }
  int updates = 0;
};

}  // namespace

// The opening the tick and price-volume panes read alike: which answers stop it, the kind
// taken, and when a Hong Kong security without the right empties the pane. Without a price
// record a pane reading recordOnly neither reports nor checks the right; the other does both.
TEST(kvxTickRows, AnswerHeadStopsAtForeignAnswersAndEmptiesHongKongWithoutTheRight) {
  // The login is shared by the whole process, and the Hong Kong cases need a viewer without the
  // quote right, so an account left by another test has to go first.
  kvxJYLoginInfo::SetLoginAllOut();
  // A price record of the full size with all bytes zero: it parses, yet lacks the '1' that would
  // let a Hong Kong security be shown without the right.
  std::string wt = kvxsim::simBase64(ns::Data(sizeof(TNewPriceData), 0));
  // `stop` is the expected return, nullopt meaning the pane goes on to its rows. `kind` is what
  // the security has afterwards, having started as 0x1101.
  struct Case {
    const char* name;
    ns::Dictionary fields;  // besides Action and Reqno
    int64_t action;
    bool recordOnly;
    std::optional<uint64_t> stop;
    int32_t kind;
    int clears, updates;
  };
  // The two cases without a record that name Hong Kong differ in recordOnly. With it the kind is
  // still taken, but nothing is reported and the pane goes on; without it the right is checked, so
  // the pane is emptied once, reports once and stops at 1.
  const Case cases[] = {
      {"another function", {}, 35, true, 1, 0x1101, 0, 0},
      {"an error", {{"ErrorNo", "-1"}}, 44, true, 0, 0x1101, 0, 0},
      {"no record, record only", {{"NewMarketNo", std::to_string(0x2101)}}, 44, true, std::nullopt, 0x2101, 0, 0},
      {"no record", {{"stocktype", std::to_string(0x2101)}}, 44, false, 1, 0x2101, 1, 1},
      {"A share without a record", {}, 44, false, std::nullopt, 0x1101, 0, 1},
      {"Hong Kong record", {{"NewMarketNo", std::to_string(0x2101)}, {"WTAccount", wt}}, 44, true, 1, 0x2101, 1, 1},
  };
  for (const auto& c : cases) {
    // A new pane and owner for each case, so the counters start at zero.
    auto pane = kvxHqBaseView::create<HeadPane>();
    auto owner = std::make_shared<HeadOwner>();
    pane->setKvxdelegate(owner);
    pane->pStockInfo = stock("00803", 0x1101);
    // The same number goes into "Reqno" below; were they to differ, the answer would count as one
    // to an older request and stop at 0 before the step under test.
    pane->setRequestNumber(1);
    ns::Dictionary fields = c.fields;
    // Every answer says 44. The case of another function gets its mismatch from c.action, which is
    // 35.
    fields.set("Action", "44");
    fields.set("Reqno", kvxMakeReqno(*pane, 1));
    TNewPriceData price{};
    TNewDetailHead head{};
    EXPECT_EQ(kvxTickTakeAnswerHead(*pane, answer(fields), c.action, price, head, "test", c.recordOnly), c.stop) << c.name;
    EXPECT_EQ(pane->pStockInfo->stockType(), c.kind) << c.name;
    EXPECT_EQ(pane->clears, c.clears) << c.name;
    EXPECT_EQ(owner->updates, c.updates) << c.name;
  }
  // This pane has no pStockInfo and has sent nothing, so number 0 is its current one. The result
  // 1, not 0, shows that the request check passed and the missing security ended the reading.
  auto pane = kvxHqBaseView::create<HeadPane>();
  TNewPriceData price{};
  TNewDetailHead head{};
  EXPECT_EQ(kvxTickTakeAnswerHead(*pane, answer({{"Action", "44"}, {"Reqno", kvxMakeReqno(*pane, 0)}}), 44, price, head,
                                  "test", true),
            1u);  // no security
}

TEST(kvxTickRows, SecondsOnlyWhenTheirCountMatchesAndRepeatedTimesHidden) {
  kvxTickStyle marked;
  marked.seconds = true;
  // The ticks are identical, so only the seconds can tell their times apart.
  std::string grid = tickRowsGrid({{10, 31, 10000, 100, 1}, {10, 31, 10000, 100, 1}, {10, 31, 10000, 100, 1}});
  // One byte a tick: the second repeats the first and has its time hidden, the third differs and
  // is shown.
  ns::Data secs{5, 5, 7};
  auto ticks = decoded({{"Grid", grid}, {"Level2Bin", kvxsim::simBase64(secs)}}, marked);
  ASSERT_EQ(ticks.size(), 3u);
  auto rows = kvxTickRowsOf(ticks, headWithClose(10000), TNewPriceData{}, 0x1101, marked);
  std::vector<std::pair<std::string, std::string>> got;
  // A row's cells are time, price and volume, at indexes 0, 1 and 2.
  for (const auto& r : rows) got.emplace_back(r[0]->text(), r[0]->textRev());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"10:31:05", "1"}, {"10:31:05", "0"}, {"10:31:07", "1"}}));

  // Two seconds for three ticks: hours and minutes only, so all three share one time.
  ticks = decoded({{"Grid", grid}, {"Level2Bin", kvxsim::simBase64(ns::Data{5, 5})}}, marked);
  rows = kvxTickRowsOf(ticks, headWithClose(10000), TNewPriceData{}, 0x1101, marked);
  EXPECT_EQ(rows[0][0]->text(), "10:31");
  EXPECT_EQ(rows[2][0]->textRev(), "0");

  // The detail screen's pane never takes seconds.
  kvxTickStyle lots;
  lots.lotsOfRecord = true;
  // The seconds match in number this time, so it is the style's `seconds`, false by default, that
  // keeps them out.
  ticks = decoded({{"Grid", grid}, {"Level2Bin", kvxsim::simBase64(secs)}}, lots);
  EXPECT_EQ(ticks[0]->nstime, "10:31");
}

TEST(kvxTickRows, VolumeTextsMarksAndColours) {
  kvxTickStyle marked, paged, lots;
  // A space and the minus sign U+2212, a different character from the default hyphen.
  paged.neutralMark = " \u2212";
  lots.lotsOfRecord = true;
  lots.neutralMark.clear();
  TNewPriceData lot1000{};
  lot1000.lHandSize = 1000;
  // `flag` is the tick's raw direction and `mark` the expected cChanged: 1 and 2 stay as they are,
  // 0 becomes 3.
  struct Case {
    const char* what;
    const kvxTickStyle* style;
    int32_t kind;
    const TNewPriceData* price;
    int32_t volume;
    uint8_t flag;
    std::string text;
    cg::Color colour;
    int8_t mark;
  };
  TNewPriceData none{};
  // 4700 shares are 47 hundreds. 125000 US shares pass ten thousand and become 12.50万, while 3000
  // in Hong Kong stay whole. In lots, 47000 over the record's 1000 gives 47, a record with lot
  // size 0 counts as 100, and a repo kind ignores the record's 1000. A volume of 0 is "--" but
  // keeps the colour and mark of its flag.
  const Case cases[] = {
      {"A share up", &marked, 0x1101, &none, 4700, 1, "47↑", kvxThemeHQUpColor(), 1},
      {"A share neutral", &marked, 0x1101, &none, 4700, 0, "47-", kvxThemeHQAxisTextColor(), 3},
      {"A share down", &marked, 0x1101, &none, 4700, 2, "47↓", kvxThemeHQDownColor(), 2},
      {"US shares in units", &marked, 0x5F41, &none, 125000, 1, "12.50万↑", kvxThemeHQUpColor(), 1},
      {"Hong Kong in units", &marked, 0x2101, &none, 3000, 0, "3000-", kvxThemeHQAxisTextColor(), 3},
      {"paged list neutral", &paged, 0x1101, &none, 4700, 0, "47 \u2212", kvxThemeHQAxisTextColor(), 3},
      {"lots of 100 by default", &lots, 0x1101, &none, 4700, 0, "47", kvxThemeHQBalanceColor(), 3},
      {"lots of the record", &lots, 0x2101, &lot1000, 47000, 2, "47", kvxThemeHQDownColor(), 2},
      {"repo undivided", &lots, 0x1103, &lot1000, 4700, 1, "4700", kvxThemeHQUpColor(), 1},
      {"no volume", &lots, 0x1101, &none, 0, 1, "--", kvxThemeHQUpColor(), 1},
  };
  for (const auto& c : cases) {
    // Built directly, without a grid, and priced at the previous close, so the cases vary only
    // what the volume cell depends on.
    auto t = std::make_shared<kvxDetailValue>();
    t->nstime = "10:00";
    t->ulNewPrice = 10000;
    t->nHand = c.volume;
    t->nFlag = c.flag;
    auto rows = kvxTickRowsOf({t}, headWithClose(10000), *c.price, c.kind, *c.style);
    ASSERT_EQ(rows.size(), 1u) << c.what;
    EXPECT_EQ(rows[0][2]->text(), c.text) << c.what;
    EXPECT_EQ(rows[0][2]->textColor(), c.colour) << c.what;
    EXPECT_EQ(rows[0][2]->cChanged(), c.mark) << c.what;
  }
}

TEST(kvxTickRows, PricesAgainstThePreviousClose) {
  kvxTickStyle style;
  // One price above the close of 10000, one below and one equal. The flags are all 0, so the
  // colours can only come from the comparison with the close.
  auto ticks = decoded({{"Grid", tickRowsGrid({{9, 30, 10010, 100, 0}, {9, 31, 9990, 100, 0}, {9, 32, 10000, 100, 0}})}},
                       style);
  auto rows = kvxTickRowsOf(ticks, headWithClose(10000), TNewPriceData{}, 0x1101, style);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1]->text(), "10.01");
  EXPECT_EQ(rows[0][1]->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(rows[1][1]->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(rows[2][1]->textColor(), kvxThemeHQBalanceColor());
}

TEST(kvxTickRows, MalformedGridsGiveNoTicksAndOneLogLine) {
  std::vector<std::string> lines;
  ns::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  kvxTickStyle style;
  // "!" is outside the base64 alphabet; 12 bytes are one record and 1 byte over, 16 are one record
  // and 5 over. A grid must fit 11-byte records exactly; the whole ticks in front are not kept.
  const std::pair<const char*, std::string> bad[] = {
      {"not base64", "!!!!"},
      {"12 bytes", kvxsim::simBase64(ns::Data(12, 1))},
      {"a tick and a half", kvxsim::simBase64(ns::Data(16, 1))},
  };
  for (const auto& [what, grid] : bad) {
    // Cleared so that the count below belongs to this grid alone.
    lines.clear();
    // Tests for nullopt: an empty list would be a set optional and fail here.
    EXPECT_FALSE(kvxTickDecodeAnswer(*answer({{"Grid", grid}}), style, "test")) << what;
    EXPECT_EQ(lines.size(), 1u) << what;
  }
  // Missing or empty: no ticks, no complaint.
  lines.clear();
  auto none = kvxTickDecodeAnswer(*answer({}), style, "test");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_TRUE(lines.empty());
  ns::setLogSink({});
}

TEST(kvxTickRows, RowsAndColumnsByPaneHeight) {
  struct Case {
    size_t rows;
    double h;
    size_t shown, perColumn;
  };
  // The height limit lies just above 180: 15 rows at 180 are cut to 10 in columns of 5, while 20
  // rows at 200 are all shown, 10 a column. For 1 row or none, half would be 0, so perColumn stays
  // 5.
  const Case cases[] = {{20, 120, 10, 5}, {20, 200, 20, 10}, {15, 180, 10, 5}, {1, 200, 1, 5},
                        {3, 100, 3, 5},   {10, 200, 10, 5},  {7, 181, 7, 3},   {0, 200, 0, 5}};
  for (const auto& c : cases) {
    auto got = kvxTickColumnsFor(c.rows, c.h);
    EXPECT_EQ(got.shown, c.shown) << c.rows << " rows at " << c.h;
    EXPECT_EQ(got.perColumn, c.perColumn) << c.rows << " rows at " << c.h;
  }
}

TEST(kvxTickRows, RequestFieldsAndHongKongAccountFields) {
  // Without a login there is no account record, which is what the missing "Account" below relies
  // on.
  kvxJYLoginInfo::SetLoginAllOut();
  kvxTickStyle style;
  auto d = kvxTickRequestFields(*stock("600001", 0x1101), 0, 20, style);
  EXPECT_EQ(d.get("StartPos").text(), "0");
  EXPECT_EQ(d.get("MaxCount").text(), "20");
  EXPECT_EQ(d.get("Level").text(), "1");
  EXPECT_EQ(d.get("AccountIndex").text(), "2");
  EXPECT_EQ(d.get("NewMarketNo").text(), std::to_string(0x1101));
  EXPECT_FALSE(d.contains("Account"));

  kvxZJAccountInfo acc;
  acc.setNsAccount("HK001");
  acc.setGgt_rights("3");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F0"}}), "", &acc, 0));
  auto account = kvxCurrentLoginAccount();
  ASSERT_TRUE(account);
  // The record exists but has no login volume, the one state in which the two styles differ. The
  // pointer is kept, so raising the volume further down changes the same login.
  account->setNLogVolume(0);
  // Any account record for the detail pane; one with a login volume for the side panels.
  kvxTickStyle side;
  side.hkFieldsNeedLogVolume = true;
  EXPECT_EQ(kvxTickRequestFields(*stock("00801", 0x2101), 0, 20, style).get("Account").text(), "HK001");
  EXPECT_FALSE(kvxTickRequestFields(*stock("00801", 0x2101), 0, 20, side).contains("Account"));
  EXPECT_FALSE(kvxTickRequestFields(*stock("600001", 0x1101), 0, 20, style).contains("Account"));
  account->setNLogVolume(1);
  // The kind is 0 here, so only the leading "H" of the code makes this a Hong Kong security.
  auto hk = kvxTickRequestFields(*stock("H00801", 0), 0, 20, side);
  EXPECT_EQ(hk.get("Account").text(), "HK001");
  EXPECT_EQ(hk.get("Ggt_rights").text(), "3");
  EXPECT_FALSE(hk.contains("Ggt_rightsEndDate"));  // empty: left out
  kvxJYLoginInfo::SetLoginAllOut();

  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  // With the level 2 right on, the share asks for level 2 and the index still for level 1.
  EXPECT_EQ(kvxTickRequestFields(*stock("600001", 0x1101), 0, 20, style).get("Level").text(), "2");
  EXPECT_EQ(kvxTickRequestFields(*stock("000001", 0x1100), 0, 20, style).get("Level").text(), "1");  // index
}

TEST(kvxTickRows, HongKongWithoutRightsUnlessMarked) {
  kvxJYLoginInfo::SetLoginAllOut();
  TNewPriceData p{};
  EXPECT_TRUE(kvxTickHKBlocked(0x2101, p));
  // 111 is one of the small Hong Kong kinds, 110 to 112, which lie outside the 0x2000 family.
  EXPECT_TRUE(kvxTickHKBlocked(111, p));
  EXPECT_FALSE(kvxTickHKBlocked(0x1101, p));
  // The character '1', not the number 1; this is the mark that lets the record be shown without
  // the right.
  p.cFlags[0] = '1';
  EXPECT_FALSE(kvxTickHKBlocked(0x2101, p));
}

TEST(kvxTickRows, LabelsInTwoColumnsWithArrows) {
  // The arrows are written before the layout runs, since it takes them from the bundle.
  kvxtest::Bundle bundle;
  writeBundleImage(bundle, "arrow_red.png", cg::Color::red());
  writeBundleImage(bundle, "arrow_green.png", cg::Color::green());
  writeBundleImage(bundle, "arrow_banlance.png", cg::Color::white(0.6));
  uitest::Screen screen;
  auto pane = std::make_shared<ui::View>(cg::Rect(0, 0, 300, 200));
  screen.window->addSubview(pane);
  kvxTickStyle style;
  std::vector<RowTick> ticks;
  // Flag and price disagree on purpose: flag 0 goes with 9990, 1 with 10000 and 2 with 10010
  // against a close of 10000. An arrow chosen by price instead of flag would fail the colour
  // checks below.
  for (int i = 0; i < 20; ++i) ticks.push_back({10, i, 10000 + (i % 3 - 1) * 10, 4700, static_cast<uint8_t>(i % 3)});
  auto rows = kvxTickRowsOf(decoded({{"Grid", tickRowsGrid(ticks)}}, style), headWithClose(10000), TNewPriceData{}, 0x1101,
                            style);
  kvxTickLayoutLabels(*pane, rows, true);
  std::vector<ui::Label*> labels;
  std::vector<ui::ImageView*> arrows;
  // Subviews come in the order they were added, three labels a row, so labels[30] is the time of
  // row 10 and labels[4] the price of row 1. The divider is neither a label nor an image view and
  // drops out.
  for (const auto& v : pane->subviews()) {
    if (auto* l = dynamic_cast<ui::Label*>(v.get())) labels.push_back(l);
    if (auto* a = dynamic_cast<ui::ImageView*>(v.get())) arrows.push_back(a);
  }
  ASSERT_EQ(labels.size(), 60u);
  ASSERT_EQ(arrows.size(), 20u);
  // Ten rows share the height less 10, so rh is 19. The right column's cells then start at 170,
  // 205 and 250, and the second row at y 22.
  double W = 300, rh = (200.0 - 10) / 10;
  // The eleventh tick heads the right column.
  EXPECT_EQ(labels[30]->text(), "10:10");
  EXPECT_EQ(labels[30]->frame(), cg::Rect(W / 2 + 20, 3, W / 6, rh));
  EXPECT_EQ(labels[31]->frame(), cg::Rect(W / 2 + W / 6 + 5, 3, W / 6, rh));
  EXPECT_EQ(labels[32]->frame(), cg::Rect(W / 2 + W / 3, 3, W / 6 - 13, rh));
  EXPECT_EQ(labels[4]->frame(), cg::Rect(W / 6 + 5, rh + 3, W / 6, rh));  // second row, left
  // The arrow ends 5 short of the middle and is centred in its row: x is 140 and y is 3 + 7 = 10.
  EXPECT_EQ(arrows[0]->frame(), cg::Rect(W / 2 - 10, 3 + (rh - 5) / 2, 5, 5));
  EXPECT_EQ(arrows[10]->frame().origin.x, W - 10);
  // The bundle's arrows, told apart by colour: neutral, up, down for flags 0, 1, 2.
  auto centre = [](const ui::ImageView* a) {
    auto img = a->image();
    return img ? img->pixelAt(img->pixelWidth() / 2, img->pixelHeight() / 2) : cg::Pixel{};
  };
  EXPECT_EQ(centre(arrows[0]), imageKvxNamed("arrow_banlance")->pixelAt(10, 10));
  EXPECT_EQ(centre(arrows[1]).r, 255);
  EXPECT_EQ(centre(arrows[1]).g, 0);
  EXPECT_EQ(centre(arrows[2]).g, 255);
  EXPECT_EQ(centre(arrows[2]).r, 0);

  // A redraw replaces everything; with no rows only the divider is left.
  kvxTickLayoutLabels(*pane, {}, true);
  ASSERT_EQ(pane->subviews().size(), 1u);
  // In the middle of the 300 wide pane, 10 short of its top and bottom.
  EXPECT_EQ(pane->subviews()[0]->frame(), cg::Rect(150, 10, 1, 180));
}
