// The order book: levels and rows per kind, geometry, unit, the bar, and a drawing.
#include "kvxScrollWuKou.h"

#include <gtest/gtest.h>

#include <cstring>

#include "KVXCSystermConfig.h"
#include "SimQuoteEncode.h"
#include "kvxQuoteParse.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "graphics/Text.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"

using namespace qvtest;

namespace {

// Writes four bytes at a byte offset, the way the view reads them, so a test can fill a level
// without a named field. memcpy is used because the offset need not be aligned for the type.
void set32(void* rec, size_t at, uint32_t v) { std::memcpy(static_cast<uint8_t*>(rec) + at, &v, 4); }

// initData runs once the shared_ptr exists, as it needs shared_from_this. It also zeroes the
// records, so tests set their price data on the returned view.
std::shared_ptr<kvxScrollWuKou> book(const kvxStockInfoPtr& s, const cg::Rect& frame = cg::Rect(0, 0, 160, 300)) {
  auto b = std::make_shared<kvxScrollWuKou>(frame);
  b->initData();
  b->setPStockInfo(s);
  return b;
}

// Joins the row labels from top to bottom and writes "_" for a blank one, so a single string
// comparison checks order, count and blanks.
std::string labels(const kvxScrollWuKou::Book& b) {
  std::string out;
  for (const auto& r : b.rows) out += (out.empty() ? "" : ",") + (r.label.empty() ? std::string("_") : r.label);
  return out;
}

class ScrollWuKouOwner : public ns::Object {
 public:
  // Has to match the name given to kvxRegisterSelector below, which ties "OnSwitch" to this class
  // name and not to the C++ type.
  std::string className() const override { return "WuKouTestOwner"; }
  int switches = 0;
};
// A namespace-scope constant, so the selector is registered during static initialisation, before a
// test runs.
const bool kOnSwitch = kvxRegisterSelector("WuKouTestOwner", "OnSwitch", [](ns::Object& self, const ns::Array&) {
  ++static_cast<ScrollWuKouOwner&>(self).switches;
  return ns::Value();
});

}  // namespace

TEST(kvxScrollWuKou, LevelsAndRowsPerKind) {
  struct Case {
    int32_t kind;
    bool level2;
    int64_t hkCount;
    int levels, rows;
    const char* labels;
  } cases[] = {
      {0x1101, false, 1, 5, 5, "卖5,卖4,卖3,卖2,卖1,买1,买2,买3,买4,买5"},
      {0x1101, true, 1, 10, 10, "卖10,卖9,卖8,卖7,卖6,卖5,卖4,卖3,卖2,卖1,买1,买2,买3,买4,买5,买6,买7,买8,买9,买10"},
      {0x2101, true, 0, 0, 5, "_,_,_,_,_,_,_,_,_,_"},
      {0x2101, false, 1, 1, 5, "_,_,_,_,卖1,买1,_,_,_,_"},
      {0x2101, false, 7, 7, 7, "卖7,卖6,卖5,卖4,卖3,卖2,卖1,买1,买2,买3,买4,买5,买6,买7"},
      // More levels than the records hold: the ten there are.
      {0x2101, false, 12, 10, 10, "卖10,卖9,卖8,卖7,卖6,卖5,卖4,卖3,卖2,卖1,买1,买2,买3,买4,买5,买6,买7,买8,买9,买10"},
      // Outside the connect the ordinary variant: five levels.
      {0x2301, false, 7, 5, 5, "卖5,卖4,卖3,卖2,卖1,买1,买2,买3,买4,买5"},
  };
  for (const auto& c : cases) {
    // The level-2 right and the Hong Kong count are global, so each case sets both, even the one
    // its kind does not use.
    kvxLevel2RightObj::kvxChangeLevel2Rights(c.level2 ? "1" : "0");
    kvxSetHKQuoteLevelCount(c.hkCount);
    auto b = book(stock("600001", c.kind));
    auto laid = b->layoutBook(b->bounds());
    EXPECT_EQ(laid.levels, c.levels) << c.kind << " " << c.hkCount;
    EXPECT_EQ(laid.rowsPerSide, c.rows) << c.kind << " " << c.hkCount;
    EXPECT_EQ(labels(laid), c.labels) << c.kind << " " << c.hkCount;
  }
}

TEST(kvxScrollWuKou, LevelsSixToTenComeFromTheExtension) {
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  auto b = book(stock("600001", 0x1101));
  TNewPriceData rec{};
  // With two decimals the raw 9990 is shown as 9.99 and 10010 as 10.01.
  rec.cDecimals = 2;
  set32(&rec, 28, 10000);
  set32(&rec, 56, 9990);  // bid 1
  set32(&rec, 80, 10010); // ask 1
  TNewPriceDataEx ex{};
  // Level 10 is at 8 * (10 - 6) = 32 for the bid and 40 + 32 = 72 for the ask, with the ask's
  // volume at 76.
  set32(&ex, 32, 9900);   // bid 10
  set32(&ex, 72, 10100);  // ask 10
  set32(&ex, 76, 12300);
  b->setPriceData(&rec, sizeof rec);
  b->setPriceDataEx(&ex, sizeof ex);
  auto laid = b->layoutBook(b->bounds());
  ASSERT_EQ(laid.rows.size(), 20u);
  // Ten levels a side put ask 10 in row 0, ask 1 in row 9, bid 1 in row 10 and bid 10 in row 19.
  EXPECT_EQ(laid.rows[0].priceText, "10.10");
  // No unit was set, so the default of 100 applies: 12300 / 100 = 123.
  EXPECT_EQ(laid.rows[0].volumeText, "123");
  EXPECT_EQ(laid.rows[9].priceText, "10.01");
  EXPECT_EQ(laid.rows[10].priceText, "9.99");
  EXPECT_EQ(laid.rows[19].priceText, "9.90");
}

TEST(kvxScrollWuKou, ZeroedRecordAndGeometry) {
  auto b = book(stock("600001", 0x1101));
  auto laid = b->layoutBook(cg::Rect(0, 0, 160, 300));
  EXPECT_DOUBLE_EQ(laid.rowHeight, (300.0 - 8) / 10);
  // A price of zero still counts as a drawn row: it reads "--" with volume 0, unlike a blank row,
  // whose texts are empty.
  for (const auto& r : laid.rows) {
    EXPECT_EQ(r.priceText, "--");
    EXPECT_EQ(r.volumeText, "0");
  }
  EXPECT_EQ(laid.bidTotal + laid.askTotal, 0.0f);
  EXPECT_GT(laid.bar.size.width, 0);  // the best ask is drawn: the bar lies below it
  // Rows 4 and 5 are the best ask and the best bid, so their distance is one row of 29.2 plus the
  // gap of 8.
  EXPECT_NEAR(laid.rows[5].y - laid.rows[4].y, laid.rowHeight + 8, 1e-9);
  // (900 - 8) / 10 would be 89.2, so the upper limit of 35 applies.
  EXPECT_DOUBLE_EQ(b->layoutBook(cg::Rect(0, 0, 160, 900)).rowHeight, 35);

  // Without levels the best ask row is blank, and the bar that hangs on it stays the empty
  // rectangle.
  kvxSetHKQuoteLevelCount(0);
  auto hk = book(stock("00801", 0x2101));
  EXPECT_EQ(hk->layoutBook(hk->bounds()).bar, cg::Rect());
}

TEST(kvxScrollWuKou, UnitBelowOneIsAHundredShares) {
  for (int32_t unit : {0, -5}) {
    auto b = book(stock("600001", 0x1101));
    TNewPriceData rec{};
    set32(&rec, 60, 5000);
    b->setPriceData(&rec, sizeof rec);
    b->setNAmount(unit);
    // Row 5 is the best bid: 5000 / 100 = 50. The second check shows that the replaced unit is
    // kept in the view.
    EXPECT_EQ(b->layoutBook(b->bounds()).rows[5].volumeText, "50");
    EXPECT_EQ(b->nAmount(), 100);
  }
  // More bytes than the record: the record's length is copied.
  std::vector<uint8_t> big(2000, 0);
  auto b = book(stock("600001", 0x1101));
  b->setPriceData(big.data(), static_cast<int32_t>(big.size()));
  b->setPriceDataEx(big.data(), static_cast<int32_t>(big.size()));
}

TEST(kvxScrollWuKou, TapAsksTheOwnerToSwitch) {
  uitest::Screen screen;
  auto b = book(stock("600001", 0x1101));
  screen.window->addSubview(b);
  // The view holds its owner weakly, so this local pointer is what keeps the owner alive for the
  // tap.
  auto owner = std::make_shared<ScrollWuKouOwner>();
  b->setKvxDelegate(owner);
  screen.driver.tap(b.get());
  EXPECT_EQ(owner->switches, 1);
  // The tap is simply ignored by an object that has not registered the selector, and the first
  // owner, now replaced, hears nothing more.
  auto plain = std::make_shared<ns::Object>();  // an owner without "OnSwitch"
  b->setKvxDelegate(plain);
  screen.driver.tap(b.get());
  EXPECT_EQ(owner->switches, 1);
}

TEST_F(SimTest, DrawsPricesInTheirColoursAndTheBarSplit) {
  bundle.plist("kvxSystermSetting", ns::Dictionary{{"kvxBuySellAmountWithColor", 1}});
  // The shared configuration is dropped and fetched again so that it picks up the property list
  // just written.
  KVXCSystermConfig::resetForTests();
  KVXCSystermConfig::getShareClass();
  // The simulator's record of a bank share, with a book of bid 300 against ask 100.
  kvxsim::Quote q = market.quote(*market.find("600001"));
  TNewPriceData rec;
  ASSERT_TRUE(kvxParsePriceData(&rec, kvxsim::wtAccountText(q)));
  // Clears the volumes of all five levels on both sides. Only the 300 and 100 set below then
  // count, and the totals are known exactly.
  for (size_t at : {60, 68, 76, 108, 116, 84, 92, 100, 124, 132}) set32(&rec, at, 0);
  set32(&rec, 28, 10000);
  set32(&rec, 56, 9990);
  set32(&rec, 60, 300);
  set32(&rec, 80, 10010);
  set32(&rec, 84, 100);
  auto b = book(stock("600001", 0x1101), cg::Rect(0, 0, 200, 300));
  b->setPriceData(&rec, sizeof rec);
  b->setNAmount(1);
  screen.window->addSubview(b);
  screen.driver.settle();
  // The same bounds and records give the same rows as the draw just made, so these positions can
  // be used to probe the picture.
  auto laid = b->layoutBook(b->bounds());
  auto bmp = screen.driver.renderScreen(1);
  writePng(screen.driver, "kvxScrollWuKou_book");
  double lineHeight = 20;
  const auto& ask1 = laid.rows[4];
  const auto& bid1 = laid.rows[5];
  // The previous close is 10000, so the ask at 10010 is in the up colour and the bid at 9990 in
  // the down colour.
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(40, ask1.y, 80, lineHeight), kvxThemeHQUpColor()));
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(40, bid1.y, 80, lineHeight), kvxThemeHQDownColor()));
  // The bar is 4 high, so adding 2 gives its centre line.
  double y = laid.bar.origin.y + 2;
  cg::Color buy = kvxThemeHQBuyVolumeColor(-1), sell = kvxThemeHQSellVolumeColor(-1);
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(10, y - 1, 4, 3), buy));
  // The split is at 200 * 300 / 400 = 150: x = 140 is still on the buy side and x = 160 already on
  // the sell side.
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(140, y - 1, 4, 3), buy));  // three quarters of 200
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(160, y - 1, 4, 3), sell));
  EXPECT_FALSE(hasColour(*bmp, cg::Rect(160, y - 1, 4, 3), buy));

  // Without the setting no bar: the gap stays the background.
  bundle.plist("kvxSystermSetting", ns::Dictionary{});
  KVXCSystermConfig::resetForTests();
  KVXCSystermConfig::getShareClass();
  // The view is not told of a changed setting, so the redraw has to be asked for.
  b->setNeedsDisplay();
  screen.driver.settle();
  bmp = screen.driver.renderScreen(1);
  EXPECT_FALSE(hasColour(*bmp, cg::Rect(10, y - 1, 120, 3), buy));
}

// An option's four decimals in the detail's narrow book: the price keeps its last digit
// (the volumes give it room) instead of being cut at the middle of the row.
TEST_F(SimTest, AFourDecimalPriceIsDrawnWhole) {
  kvxsim::Quote q = market.quote(*market.find("600001"));
  TNewPriceData rec;
  ASSERT_TRUE(kvxParsePriceData(&rec, kvxsim::wtAccountText(q)));
  // Every price set below is under 265, so both sides are drawn in the down colour, the one
  // searched for at the end.
  set32(&rec, 28, 265);  // previous close 0.0265
  // An option's book: asks 0.0151 up, bids 0.0146 down, a tick of 0.0001.
  const size_t bids[5] = {56, 64, 72, 104, 112}, asks[5] = {80, 88, 96, 120, 128};
  // Gives asks of 151 to 155 and bids of 146 down to 142; with four decimals the best ask reads
  // 0.0151.
  for (uint32_t k = 0; k < 5; ++k) {
    set32(&rec, asks[k], 151 + k);
    set32(&rec, bids[k], 146 - k);
  }
  rec.cDecimals = 4;
  const double width = 100;
  auto b = book(stock("10001150", 0x6100), cg::Rect(0, 0, width, 300));
  b->setPriceData(&rec, sizeof rec);
  b->setNAmount(1);
  screen.window->addSubview(b);
  screen.driver.settle();
  auto laid = b->layoutBook(b->bounds());
  const auto& ask1 = laid.rows[4];
  ASSERT_EQ(ask1.priceText, "0.0151");
  cg::Font font = kvxThemeHQWudangFont();
  const double label = cg::sizeWithFont("卖10", font).width;
  // Repeats the half width worked out in onDrawPrice for a view starting at x = 0, so the two have
  // to change together.
  const double half = (width - (label + 1)) / 2 - 1;
  const double text = cg::sizeWithFont(ask1.priceText, font).width;
  // Makes sure that the font really produces the case. With a narrower price the strip searched
  // below would be empty or negative in width.
  ASSERT_GT(text, half + 3);  // the case: the price is wider than half the row
  auto bmp = screen.driver.renderScreen(1);
  writePng(screen.driver, "kvxScrollWuKou_option_book");
  // The last digit lies beyond the old half-row edge.
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(label + 1 + half + 1, ask1.y, text - half - 2, 20), kvxThemeHQDownColor()));
}
