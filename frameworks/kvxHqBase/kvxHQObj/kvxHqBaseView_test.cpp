// The base quote view's contract against the simulator, and the list answer helpers.
#include "kvxHqBaseView.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "KVXPriceData.h"
#include "SimQuoteEncode.h"
#include "kvxColorFontManager.h"
#include "kvxFenJiaView.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIViewPrivate.h"
#include "ui/Layer.h"

using namespace qvtest;

namespace {

// A distribution view that records what it made of each answer.
class Probe : public kvxFenJiaView {
 public:
  using kvxFenJiaView::kvxFenJiaView;
  // An answer for which the base method returns nothing is stored as 99, so it can't be mistaken
  // for a taken (1) or refused (0) one.
  std::vector<uint64_t> results;
  // Counts each call of onRequestData, including those the base view makes through the virtual
  // call. Comparing it with results.size() tells a test whether an answer is still outstanding.
  size_t sent = 0;
  void onRequestData(bool show) override {
    ++sent;
    kvxFenJiaView::onRequestData(show);
  }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t l) override {
    // The base method runs first, so by the time results grows the view has already dealt with the
    // answer, and a test that waits on results can check the view's state at once.
    auto r = kvxFenJiaView::OnCommNotify(a, l);
    results.push_back(r.value_or(99));
    return r;
  }
};

// Returns true from both callbacks and counts them, so a test can tell how many times the view
// turned to its owner.
class Owner : public ns::Object, public kvxHqBaseViewDelegate {
 public:
  int updates = 0, swipes = 0;
  std::optional<bool> UpdateData(ui::View&) override {
    ++updates;
    return true;
  }
  std::optional<bool> kvxOnSwipe(ui::GestureRecognizer&, ui::View&) override {
    ++swipes;
    return true;
  }
};

// Two decimals per channel make colours comparable as text without depending on exact
// floating-point equality. Alpha is left out of the comparison.
std::string text(const cg::Color& c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f,%.2f,%.2f", c.r, c.g, c.b);
  return buf;
}
std::string colourText(const ns::Dictionary& row, const char* key) {
  // A cell without a "color" entry, or with one of another type, comes out as "none" rather than
  // failing the cast.
  auto c = row.get(key).dictionary().get("color").objectAs<kvxColorObj>();
  return c ? text(c->color) : "none";
}
// The colour of a byte, as the lists decode it.
std::string of(uint8_t b) { return text(colorWithChar(static_cast<int8_t>(b))); }

}  // namespace

// The counter is pushed close to its upper end by hand: 65533 gives 65534, and the next step wraps
// to 1, not 0. A fresh view holds 0, so 0 can only mean that no request has been numbered yet.
TEST(kvxHqBaseView, CounterRunsOneTo65534AndNeverGivesZero) {
  auto v = kvxHqBaseView::create(cg::Rect(0, 0, 10, 10));
  EXPECT_EQ(v->requestNumber(), 0);
  EXPECT_EQ(v->nextRequestNumber(), 1);
  v->setRequestNumber(65533);
  EXPECT_EQ(v->nextRequestNumber(), 65534);
  EXPECT_EQ(v->nextRequestNumber(), 1);
  v->setRequestNumber(65535);  // never set by the view itself; still no 0 after it
  EXPECT_EQ(v->nextRequestNumber(), 1);
}

TEST(kvxHqBaseView, StockSettersKeepTheOldSecurityForANilCode) {
  auto v = kvxHqBaseView::create<Probe>(cg::Rect(0, 0, 100, 100));
  v->setStockInfo(stock("600001", 0x1101), false);
  auto nil = std::make_shared<kvxStockInfo>();
  // An absent code and the empty string further down are separate inputs, and both must leave
  // 600001 in place.
  nil->setStockCode(std::nullopt);
  v->setStockInfo(nil, false);
  EXPECT_EQ(v->GetCurrentStock()->stockCode(), "600001");
  v->setStockCode("", true);
  EXPECT_EQ(v->GetCurrentStock()->stockCode(), "600001");
  v->setStockCode("000002", false);
  EXPECT_EQ(v->GetCurrentStock()->stockCode(), "000002");
  // Setting a bare code starts from kind 0: the 0x1101 that belonged to 600001 isn't carried over
  // to 000002.
  EXPECT_EQ(v->GetCurrentStock()->stockType(), 0);
}

TEST(kvxHqBaseView, StringAfterSeparator) {
  // Only the first separator counts, so "a.b.c" gives "b.c". The text comes back whole when the
  // separator is missing, empty, or has nothing after it, as in "600000.".
  struct Case {
    const char* text;
    const char* sep;
    const char* want;
  } cases[] = {{"SH.600000", ".", "600000"}, {"600000.", ".", "600000."}, {"600000", ".", "600000"},
               {"", ".", ""},                {"a.b.c", ".", "b.c"},       {"SH.600000", "", "SH.600000"}};
  for (const auto& c : cases) EXPECT_EQ(GetStringAfterSeperator(c.text, c.sep), c.want) << c.text;
}

// The colour of a cell lies at 2 + 3 * row + column, with the title as row 0. Row 1 column 0 is
// byte 5 (0xE0) and row 2 column 0 is byte 8 (0xFF), the last one. Row 2 column 1 would be byte 9,
// past the end.
TEST(kvxHqBaseView, ListAnswerColumnsDefaultsAndColours) {
  // A title row, two data rows; colours after two leading bytes, the title's three skipped.
  ns::Data bin = {0, 0, 1, 2, 3, 0xE0, 0x1C, 0x03, 0xFF};  // row 1: red, green, blue; row 2: white only
  auto a = answer({{"Grid", "名称|现价|代码\r\nSH.浦发|10.00|SH.600000\r\nSZ.平安|9.50|SZ.000001"},
              {"BinData", kvxsim::simBase64(bin)},
              {"NewMarketNo", "4353||4609"},
              {"StockProp", "p1|p2"}});
  ns::Array rows;
  std::vector<std::string> kinds;
  // Without a place for the kinds the call leaves the rows empty, even though the answer holds a
  // full grid.
  GetHQRecevData(*a, &rows, nullptr);
  EXPECT_TRUE(rows.empty());
  GetHQRecevData(*a, &rows, &kinds);
  ASSERT_EQ(rows.size(), 2u);
  // The empty item between the two bars becomes "0" and keeps its place, so later kinds don't
  // shift to the wrong row. The list isn't cut to the number of rows either: three kinds, two
  // rows.
  EXPECT_EQ(kinds, (std::vector<std::string>{"4353", "0", "4609"}));
  const ns::Dictionary& r1 = rows[0].dictionary();
  // The market prefix is dropped from the name as well as from the code.
  EXPECT_EQ(r1.get("Name").dictionary().get("value").text(), "浦发");
  EXPECT_EQ(r1.get("Code").dictionary().get("value").text(), "600000");  // the last column
  EXPECT_EQ(r1.get("NewPrice").dictionary().get("value").text(), "10.00");
  EXPECT_EQ(colourText(r1, "Name"), of(0xE0));
  EXPECT_EQ(colourText(r1, "NewPrice"), of(0x1C));
  EXPECT_EQ(colourText(r1, "Code"), of(0x03));
  EXPECT_EQ(r1.get("StockType").text(), "4353");
  EXPECT_EQ(r1.get("Stock_Prop").text(), "p1");
  EXPECT_EQ(r1.get("StockCommMode").text(), "4353");
  // "BinData" ends inside the second row: the rest of the cells have no colour.
  const ns::Dictionary& r2 = rows[1].dictionary();
  EXPECT_EQ(colourText(r2, "Name"), of(0xFF));
  EXPECT_EQ(colourText(r2, "NewPrice"), "none");
  EXPECT_EQ(colourText(r2, "Code"), "none");
  EXPECT_EQ(r2.get("StockType").text(), "0");
}

// With "Action" 20170 the rows come from "level2Bin", the "Grid" text is ignored and there is no
// title row. The colour of row r is byte 2 + r and covers all its cells: row 0 takes 0xE0, row 1
// takes 0x03, and row 2 would need byte 4, which isn't there.
TEST(kvxHqBaseView, BlockAnswerTakesOneColourByteARow) {
  ns::Data bin = {9, 9, 0xE0, 0x03};
  auto a = answer({{"Action", "20170"},
                   {"level2Bin", "SH.甲|1.00|SH.600000\r\nSZ.乙|2.00|SZ.000001\r\nSZ.丙|3.00|SZ.000002"},
                   {"Grid", "ignored"},
                   {"BinData", kvxsim::simBase64(bin)},
                   {"DeviceType", "1|2|3"},
                   {"CommMode", "7|8"}});
  ns::Array rows;
  std::vector<std::string> kinds;
  GetHQRecevData(*a, &rows, &kinds);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(colourText(rows[0].dictionary(), "Name"), of(0xE0));
  EXPECT_EQ(colourText(rows[0].dictionary(), "Code"), of(0xE0));
  EXPECT_EQ(colourText(rows[1].dictionary(), "NewPrice"), of(0x03));
  EXPECT_EQ(colourText(rows[2].dictionary(), "NewPrice"), "none");
  // The kind and mode lists run one behind the rows: row 0 has no entry, row 1 takes item 0 ("1")
  // and row 2 takes item 1 ("8" of "7|8").
  EXPECT_FALSE(rows[0].dictionary().contains("StockType"));
  EXPECT_EQ(rows[1].dictionary().get("StockType").text(), "1");
  EXPECT_EQ(rows[2].dictionary().get("StockCommMode").text(), "8");
}

TEST(kvxHqBaseView, ListAnswerWithoutGridOrColoursGivesNothingOrNoColour) {
  // Both outputs start with old content to show that the call empties them even when there is no
  // "Grid" to read. The lone "NewMarketNo" must not produce a kind either.
  ns::Array rows{ns::Value("stale")};
  std::vector<std::string> kinds{"stale"};
  GetHQRecevData(*answer({{"NewMarketNo", "1"}}), &rows, &kinds);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(kinds.empty());
  // The two index fields override the default columns: with name 1 and code 0, the row "x|y" gives
  // name "y" and code "x".
  GetHQRecevData(*answer({{"Grid", "a|b\r\nx|y"}, {"stocknameindex", "1"}, {"stockcodeindex", "0"}}), &rows, &kinds);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].dictionary().get("Name").dictionary().get("value").text(), "y");
  EXPECT_EQ(rows[0].dictionary().get("Code").dictionary().get("value").text(), "x");
  EXPECT_EQ(colourText(rows[0].dictionary(), "Name"), "none");
}

// Each case writes single bytes at fixed offsets of a zeroed record and expects an exact bit mask,
// so a stray extra bit fails as well as a missing one. A change to the layout of TNewPriceData
// moves these offsets.
TEST(kvxHqBaseView, TitleStatusBits) {
  struct Case {
    std::vector<std::pair<size_t, char>> bytes;
    const char* prop;
    int32_t kind;
    int64_t want;
  } cases[] = {
      {{{241, '1'}}, "", 0, 0x4},
      {{{242, '1'}, {243, '1'}, {244, '1'}}, "", 0, 0x8 | 0x10 | 0x20},
      {{{282, 'Y'}, {245, '1'}, {246, '1'}}, "", 0, 0x40 | 0x80 | 0x100},
      {{{247, 'P'}}, "", 0, 0x1000},
      {{{247, 'T'}}, "", 0, 0x200},
      {{{247, 'B'}}, "", 0, 0x400},
      {{{247, 'O'}}, "", 0, 0x800},
      {{{433, 'Y'}, {434, 'Y'}}, "", 0, 0x2000 | 0x4000},
      {{{433, 'Y'}, {434, 'Y'}}, "", 0x2101, 0x2000 | 0x4000},
      {{{433, 'Y'}}, "", 0x2301, 0},  // connect-excluded Hong Kong kind
      {{{432, 'Y'}, {434, 'Y'}}, "", 0x1101, 0x10000 | 0x8},
      {{{433, 'Y'}, {241, '1'}}, "", 0x1101, 0x4},  // 0x4 once
      {{{433, 'Y'}}, "", 0x4101, 0},
      {{}, "0000000000000100001", 0, 0x8000 | 0x20000},
      {{}, "0000000000000", 0, 0},
  };
  // The property text is read by position: its fourteenth character sets 0x8000, so the
  // thirteen-character text gives nothing.
  for (const auto& c : cases) {
    TNewPriceData rec{};
    for (auto [at, b] : c.bytes) reinterpret_cast<uint8_t*>(&rec)[at] = static_cast<uint8_t>(b);
    EXPECT_EQ(GetStockTitleType(&rec, c.prop, c.kind), c.want) << c.kind << " " << c.prop;
  }
  // A null record skips the byte checks, but the property text still counts.
  EXPECT_EQ(GetStockTitleType(nullptr, "00000000000001", 0x1101), 0x8000);
}

TEST(kvxHqBaseView, IndicatorOrderFallsBackToTheBuiltInNumbers) {
  kvxtest::Bundle bundle;
  EXPECT_EQ(GetTechObjArray(), (std::vector<int32_t>{1901, 1902, 1914, 1912, 1913, 1917, 1903, 1904, 1905, 1906,
                                                     1907, 1908, 1909, 1910, 1911, 1915, 1916, 1918}));
  // The order is looked up in three places: a saved order file wins over the bundled setting, and
  // the bundled setting wins over the built-in numbers. The config singleton is rebuilt after the
  // plist is written so that it can read the new list.
  bundle.plist("kvxSystermSetting", ns::Dictionary{{"kvxTechObjs", ns::Array{ns::Value(1903), ns::Value(1901)}}});
  KVXCSystermConfig::resetForTests();
  KVXCSystermConfig::getShareClass();
  EXPECT_EQ(GetTechObjArray(), (std::vector<int32_t>{1903, 1901}));
  kvxSaveArrayPlist(ns::Array{ns::Value(1905)}, "kvxZhibiaoOrderFile");
  EXPECT_EQ(GetTechObjArray(), (std::vector<int32_t>{1905}));
}

TEST(kvxHqBaseView, UserCostPricesUnderCodeAndKind) {
  auto s = stock("600001", 4353);
  EXPECT_FALSE(kvxGetUserPriceDataByStock(*s));
  kvxSetUserPriceData(ns::Value(ns::Dictionary{}), *s);
  // Saving an empty dictionary for a security that has no entry must not create the file.
  EXPECT_FALSE(kvxDocumentsPath(kvxUserSetPriceFile, false));
  kvxSetUserPriceData(ns::Value(ns::Dictionary{{"price", "9.80"}}), *s);
  kvxSetUserPriceData(ns::Value(ns::Dictionary{{"price", "1.00"}}), *stock("600001", 4354));
  auto all = kvxReadDictionaryFromDocuments(kvxUserSetPriceFile);
  ASSERT_TRUE(all);
  // The key is the code, a plus sign and the decimal kind, so the same code under 4353 and 4354
  // keeps two separate prices.
  EXPECT_EQ(all->get("600001+4353").dictionary().get("price").text(), "9.80");
  EXPECT_EQ(kvxGetUserPriceDataByStock(*s)->dictionary().get("price").text(), "9.80");
  EXPECT_EQ(kvxGetUserPriceDataByStock(*stock("600001", 4354))->dictionary().get("price").text(), "1.00");
}

TEST(kvxHqBaseView, CornerRule) {
  kvxColorFontManager::resetShareInstanceForTests();
  kvxtest::Bundle bundle;
  auto v = kvxHqBaseView::create(cg::Rect(0, 0, 50, 50));
  v->layoutSubviews();
  EXPECT_FALSE(v->layer()->mask());  // no themed corner size: nothing
  bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxViewCornerSize", "4,4"}});
  // The manager has to be made again after the plist changes. The mask is checked only after a
  // layout pass, and type 0 must take away a mask that an earlier pass put on.
  kvxColorFontManager::resetShareInstanceForTests();
  setKvxCornerType(*v, 0xF);
  v->layoutSubviews();
  EXPECT_TRUE(v->layer()->mask());
  setKvxCornerType(*v, 0);
  v->layoutSubviews();
  EXPECT_FALSE(v->layer()->mask());
}

// The first request is held back while a second is sent and answered. The late answer must return
// 0 and leave the owner at one update, so old data can't replace newer data.
TEST_F(SimTest, OnlyTheLatestRequestsAnswerIsTaken) {
  int calls = 0;
  auto first = sim.hold("first");
  sim.onFunction(35, [&](const kvxsim::Request& r) {
    kvxsim::Answer a = views.answer(r);
    if (++calls == 1) return std::move(a).heldBy("first");
    return a;
  });
  auto owner = std::make_shared<Owner>();
  auto v = show<Probe>(cg::Rect(0, 0, 200, 300));
  v->setKvxdelegate(owner);
  v->onSetViewRequest(true);
  v->setStockInfo(stock("600001", 0x1101), true);
  // The second request may go out only when the first is known to be held. Otherwise the order of
  // the two answers, which the test is about, would be left to chance.
  ASSERT_TRUE(sim.waitForHeld("first", 1, 5s));
  v->onRequestData(false);
  ASSERT_TRUE(until([&] { return v->results.size() == 1; }));
  // The first answer comes after the second.
  first.release();
  ASSERT_TRUE(until([&] { return v->results.size() == 2; }));
  EXPECT_EQ(v->results, (std::vector<uint64_t>{1, 0}));
  EXPECT_EQ(owner->updates, 1);
  EXPECT_FALSE(v->ayData().empty());
}

TEST_F(SimTest, RefreshesOnTheChannelTickUnlessPushed) {
  g_nRequestTimer.store(3);
  kvxSetRefreshSetting(3);
  auto v = show<Probe>(cg::Rect(0, 0, 200, 300));
  v->onSetViewRequest(true);
  v->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return v->results.size() == 1; }));
  auto ch = kvxMoblieStockComm::getSharehqInstance();
  // The test clock may only be advanced once the timer runs, as time that passes before that
  // wouldn't produce a tick.
  ASSERT_TRUE(until([&] { return ch->isRefreshTimerRunning(); }));
  for (int i = 0; i < 2; ++i) screen.clock.advance(3s);
  ASSERT_TRUE(until([&] { return v->results.size() >= 2; }));
  EXPECT_EQ(sim.requests(35).back().fields.get("MaxCount").text(), "2000");

  v->bAutoPush = true;
  // A tick that ran before the push was on may still have a request on the wire: wait for
  // every request sent so far to be answered before counting.
  ASSERT_TRUE(until([&] { return v->results.size() == v->sent; }));
  // Taken after the wire has gone quiet, so that the pushed view must keep this count through
  // twelve seconds of ticks.
  size_t before = sim.requestCount(35);
  for (int i = 0; i < 4; ++i) screen.clock.advance(3s);
  // Shows that something does not happen, so it has to wait out the full 300ms whenever it passes.
  EXPECT_FALSE(until([&] { return sim.requestCount(35) > before; }, 300ms));
  // A push failure anywhere brings the tick back.
  v->setAutoPushFailed();
  for (int i = 0; i < 2; ++i) screen.clock.advance(3s);
  EXPECT_TRUE(until([&] { return sim.requestCount(35) > before; }));
}

// Views that leave the channel in their destructor, as the watch list does.
struct UnregistersWhenDestroyed : kvxHqBaseView {
  using kvxHqBaseView::kvxHqBaseView;
  // When this runs, the last shared owner is already gone, so leaving the channel can't rely on
  // getting a shared pointer to the view.
  ~UnregistersWhenDestroyed() override { unregisterFromQuoteChannel(); }
};

TEST_F(SimTest, AViewUnregisteringInItsDestructorIsFreedQuietly) {
  auto ch = kvxMoblieStockComm::getSharehqInstance();
  auto v = kvxHqBaseView::create<UnregistersWhenDestroyed>(cg::Rect(0, 0, 100, 100));
  v->onSetViewRequest(true);
  ASSERT_TRUE(ch->hasReceiver(v->kvxReceiverKey()));
  // Closing its screen takes it off the channel; then its last owner lets go.
  kvxMoblieStockComm::removeObjFromAll({v});
  // The weak pointer shows that nothing else kept a reference: if the channel still held one, the
  // view would outlive the reset.
  std::weak_ptr<kvxHqBaseView> weak = v;
  EXPECT_NO_THROW(v.reset());
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(ch->receiverCount(), 0u);
}

TEST_F(SimTest, SwipesGoToTheOwnerAndRemovalUnregisters) {
  auto owner = std::make_shared<Owner>();
  auto v = show<kvxHqBaseView>(cg::Rect(0, 0, 300, 300));
  v->setKvxdelegate(owner);
  v->setBAddSwipe(true);
  v->setBAddSwipe(true);  // the recognisers are made once
  screen.driver.swipe(v.get(), ui::TestDriver::Direction::Left);
  screen.driver.advance(1);
  screen.driver.swipe(v.get(), ui::TestDriver::Direction::Right);
  // Two swipes must give exactly two calls. A second set of recognisers from the repeated setter
  // would raise the count.
  EXPECT_EQ(owner->swipes, 2);

  v->onSetViewRequest(true);
  auto ch = kvxMoblieStockComm::getSharehqInstance();
  EXPECT_TRUE(ch->hasReceiver(v->kvxReceiverKey()));
  v->onSetViewRequest(false);  // turning requests off keeps the registration
  EXPECT_TRUE(ch->hasReceiver(v->kvxReceiverKey()));
  // Leaving the view tree is what ends the registration here, in contrast to switching requests
  // off above.
  v->removeFromSuperview();
  EXPECT_FALSE(ch->hasReceiver(v->kvxReceiverKey()));
}
