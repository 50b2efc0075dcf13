// The index ticker against the simulator's ranking list, its colours and its cache; the
// price figures row and the empty pager beside it.
#include "kvxScrollIndexView.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "kvxRankingTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "ui/Controls.h"

using namespace qvtest;
using namespace ranktest;

namespace {

// Clears KVXCSystermConfig's shared state before and after each test, because one test switches
// the data cache off through it and the setting would otherwise carry over.
class TickerTest : public RankTest {
 protected:
  void SetUp() override {
    RankTest::SetUp();
    KVXCSystermConfig::resetForTests();
  }
  void TearDown() override {
    KVXCSystermConfig::resetForTests();
    RankTest::TearDown();
  }
  // Sets the market kind before requests are enabled, since it decides the codes asked for. The
  // first onRequestData is left to the test, so it can count requests or change the simulator
  // beforehand.
  std::shared_ptr<kvxScrollIndexView> ticker(int32_t market = 0x1001) {
    auto t = show<kvxScrollIndexView>(cg::Rect(0, 60, 320, 24));
    t->nMarketType = market;
    t->onSetViewRequest(true);
    screen.driver.settle();
    return t;
  }
  std::string cachePath() { return ns::homeDirectory() + "/Library/Documents/ScrollIndex/1.data"; }
  // Dereferences the cell without a check, so it is usable for cells 0 and 1 only; cellAt(2) gives
  // null.
  static std::string text(kvxScrollIndexView& t, int i, bool data) {
    auto* c = t.cellAt(i);
    return (data ? c->dataLabel : c->nameLabel)->text();
  }
};

// Builds an answer whose index fields name the column of each figure: name 0, change 1, percent 2,
// last value 3, code 4. Tests can then alter the grid text or the colour bytes separately.
ns::Dictionary scrollIndexFields(const std::string& grid, const std::vector<uint8_t>& bytes) {
  return {{"Grid", ns::Value(grid)},          {"BinData", ns::Value(rankColourBytes(bytes))},
          {"StockNameIndex", ns::Value("0")}, {"UpDownIndex", ns::Value("1")},
          {"UpDownPIndex", ns::Value("2")},   {"NewPriceIndex", ns::Value("3")},
          {"StockCodeIndex", ns::Value("4")}, {"NewMarketNo", ns::Value("4352|4608|0")}};
}

}  // namespace

TEST_F(TickerTest, TheTwoIndexesOfTheMarketPage) {
  struct Case {
    int32_t market;
    const char* codes;
    const char* second;
  };
  for (const Case& c : {Case{0x1001, "1A0001,2A01", "深证成指"}, Case{0x2001, "1A0001,HSI", "恒生指数"}}) {
    auto t = ticker(c.market);
    // Earlier requests stay in the simulator's list, so the wait below is for one more than this
    // count. Otherwise the second market's pass would be satisfied by the first one's request.
    size_t before = sim.requests(20401).size();
    t->onRequestData(false);
    ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 20401));
    auto r = sim.requests(20401).back();
    EXPECT_EQ(r.fields.get("Grid").text(), c.codes);
    for (auto [k, v] : std::vector<std::pair<const char*, const char*>>{
             {"StartPos", "0"}, {"MaxCount", "2"}, {"AccountIndex", "9"}, {"Direction", "0"}, {"DeviceType", "1"},
             {"Lead", "1"}, {"NewMarketNo", "1"}})
      EXPECT_EQ(r.fields.get(k).text(), v) << k;
    // The second name differs between the two markets, so waiting for it also waits out an answer
    // cached by the previous pass. The first name is the same on both pages and could not tell
    // them apart.
    ASSERT_TRUE(until([&] { return text(*t, 1, false) == c.second; }));
    EXPECT_EQ(text(*t, 0, false), "上证指数");
    // Last value, change and change percent in the colour of the move.
    const auto* sh = market.find("1A0001");
    // The expected colour follows the sign of the simulator's own change. The cast to int8_t
    // matches the signed byte colorWithChar takes, so a code such as 0xE0 is passed as -32.
    int32_t change = market.quote(*sh).change();
    uint8_t code = change > 0 ? kvxsim::kSimRankUp : change < 0 ? kvxsim::kSimRankDown : kvxsim::kSimRankFlat;
    EXPECT_EQ(t->cellAt(0)->dataLabel->textColor(), colorWithChar(static_cast<int8_t>(code)));
    std::string figures = text(*t, 0, true);
    EXPECT_EQ(std::count(figures.begin(), figures.end(), '%'), 1) << figures;
    EXPECT_EQ(t->cellAt(0)->nameLabel->textColor(), kvxThemeHQBalanceColor());
    screen.driver.settle();
    writePng(screen.driver, std::string("kvxScrollIndexView_") + (c.market == 0x2001 ? "hk" : "sh_sz"));
    // Takes this pass's ticker off the screen before the next market adds its own at the same
    // place.
    t->removeFromSuperview();
  }
}

TEST_F(TickerTest, ColourBytePositionsBlackForByte255AndAThirdLineIgnored) {
  auto t = ticker();
  t->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  // From here the simulator leaves function 20401 unanswered, so the later onRequestData calls
  // only open a new request and the replies built below decide what is shown.
  sim.onFunction(20401, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  // Five titles, then five bytes a line: line 2's last value (cell 3) at 2 + 5 + 5 + 3.
  std::vector<uint8_t> bytes(5 + 15, 0xFF);
  // Within this vector the first line's last value is at 5 + 3 = 8 and the second line's at 5 + 5
  // + 3 = 13. Only those two differ from 0xFF, so a wrong offset would give black instead of the
  // expected colour.
  bytes[5 + 3] = 0xE0;
  bytes[5 + 5 + 3] = 0x1C;
  std::string grid = "名称|涨跌|幅度|最新|代码|\r\nA.甲指|1.0|1%|100|A1|\r\nB.乙指|-2.0|-2%|200|B1|\r\nC.丙指|3|3%|300|C1|";
  t->OnCommNotify(rankReplyTo(*t, "20401", scrollIndexFields(grid, bytes)), 0);
  // The part of the name up to the dot is dropped: "A.甲指" becomes "甲指". The figures are reordered
  // to last value, change, percent, with two spaces between them.
  EXPECT_EQ(text(*t, 0, false), "甲指");
  EXPECT_EQ(text(*t, 0, true), "100  1.0  1%");
  EXPECT_EQ(t->cellAt(0)->dataLabel->textColor(), colorWithChar(static_cast<int8_t>(0xE0)));
  EXPECT_EQ(text(*t, 1, false), "乙指");
  EXPECT_EQ(t->cellAt(1)->dataLabel->textColor(), colorWithChar(static_cast<int8_t>(0x1C)));
  EXPECT_EQ(t->cellAt(2), nullptr);

  // Byte 255 everywhere: black texts.
  t->onRequestData(false);
  t->OnCommNotify(rankReplyTo(*t, "20401", scrollIndexFields(grid, std::vector<uint8_t>(20, 0xFF))), 0);
  EXPECT_EQ(t->cellAt(0)->dataLabel->textColor(), cg::Color::black());
  EXPECT_EQ(t->cellAt(1)->dataLabel->textColor(), cg::Color::black());

  // An index beyond the line's cells: the raw cells, for that line and the ones after.
  auto fields = scrollIndexFields("名称|涨跌|幅度|最新|代码|\r\nA.甲指|1.0|1%|100|\r\nB.乙指|-2.0|-2%|200|B1|", bytes);
  t->onRequestData(false);
  t->OnCommNotify(rankReplyTo(*t, "20401", fields), 0);
  EXPECT_EQ(text(*t, 0, false), "甲指");  // four cells: ignored, kept from before
  EXPECT_EQ(text(*t, 1, false), "B.乙指");
  EXPECT_EQ(text(*t, 1, true), "200  -2.0  -2%");

  // Another request's answer is ignored.
  auto stale = rankReplyTo(*t, "20401", scrollIndexFields("名称|\r\nX.x|1|2|3|4|", bytes));
  t->onRequestData(false);
  EXPECT_EQ(t->OnCommNotify(stale, 0), 1u);
  EXPECT_EQ(text(*t, 1, false), "B.乙指");
}

TEST_F(TickerTest, TheCacheIsShownFirstReadableByPlistlibAndSkippedWhenOff) {
  auto t = ticker();
  t->onRequestData(false);
  // Waits for the file as well as the text, since the cache is written on another queue and may
  // appear after the label has changed.
  ASSERT_TRUE(until([&] { return ns::FileManager::fileExists(cachePath()) && text(*t, 0, false) == "上证指数"; }));
  if (rankHavePython()) {
    // Reads the file back through Python's plist parser, independent of the code that wrote it.
    // The field names are expected in upper case there.
    std::string fields = rankPlistlibFields(cachePath());
    EXPECT_NE(fields.find("ACTION=20401"), std::string::npos) << fields;
    EXPECT_NE(fields.find("NEWMARKETNO=" + std::to_string(market.find("1A0001")->kind) + "|"), std::string::npos);
    EXPECT_NE(fields.find("GRID=名称|"), std::string::npos);
  } else {
    // GTEST_SKIP returns from the test, so the part below, with the cache switched off and on,
    // runs only where python3 is found.
    GTEST_SKIP() << "no python3";
  }
  t->removeFromSuperview();

  // With no live answer possible, a name that appears from here on can only come from the cache
  // file written above.
  sim.onFunction(20401, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxHQDataCache", ns::Value("0")}});
  auto off = ticker();
  off->onRequestData(false);
  // Absence cannot be waited for, so the loop gives a cached answer twenty chances to arrive
  // before the placeholder is checked.
  for (int i = 0; i < 20; ++i) screen.driver.settle();
  EXPECT_EQ(text(*off, 0, false), "--");
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxHQDataCache", ns::Value("1")}});
  // The same view shows the cached answer as soon as the setting is back on, so the setting is
  // read per request and not fixed when the view is made.
  off->onRequestData(false);
  ASSERT_TRUE(until([&] { return text(*off, 0, false) == "上证指数"; }));
}

TEST_F(TickerTest, ACorruptCacheShowsNothingAndTheNextLiveAnswerReplacesIt) {
  // The folder is made first because the file has to exist before the ticker's first request reads
  // the cache.
  ns::FileManager::createDirectory(ns::homeDirectory() + "/Library/Documents/ScrollIndex", true);
  ASSERT_TRUE(ns::writeFile(cachePath(), std::string_view("\x01\x02 not a list")));
  auto t = ticker();
  t->onRequestData(false);
  ASSERT_TRUE(until([&] { return text(*t, 0, false) == "上证指数"; }));
  // The closing tag stands at the end of an XML property list, so finding it means that the bad
  // bytes were replaced by a whole document.
  ASSERT_TRUE(until([&] { return rankReadFile(cachePath()).find("</plist>") != std::string::npos; }));
}

TEST(kvxScrollInfoCell, ColoursFollowTheMoveAgainstYesterday) {
  uitest::Screen screen;
  auto c = std::make_shared<kvxScrollInfoCell>(cg::Rect(0, 0, 320, 30));
  screen.window->addSubview(c);
  screen.driver.settle();
  ASSERT_NE(c->newpriceLabel, nullptr);
  EXPECT_EQ(c->newpriceLabel->text(), "--");
  // The width of 320 less the 150 on the left leaves 170, of which this label has a third.
  EXPECT_EQ(c->ratioLabel->frame(), cg::Rect(150, 0, 170.0 / 3, 30));
  struct Case {
    const char* before;
    const char* now;
    cg::Color want;
  };
  // "Stock_UpDown" is 0.50 in all three cases, so the colour can only follow from the new price
  // against yesterday's: 10.50 is up, 9.50 down, 10.00 unchanged.
  for (const Case& k : {Case{"10.00", "10.50", kvxThemeHQUpColor()}, Case{"10.00", "9.50", kvxThemeHQDownColor()},
                        Case{"10.00", "10.00", kvxThemeHQBalanceColor()}}) {
    c->SetData({{"Stock_YesTodayPrice", ns::Value(k.before)}, {"Stock_NewPrice", ns::Value(k.now)},
                {"Stock_UpDown", ns::Value("0.50")}, {"Stock_PriceRange", ns::Value("5%")},
                {"Stock_TradingVolume", ns::Value("1234")}});
    EXPECT_EQ(c->newpriceLabel->text(), k.now);
    for (auto* l : {c->newpriceLabel.get(), c->ratioLabel.get(), c->rangeLabel.get()}) EXPECT_EQ(l->textColor(), k.want);
    EXPECT_EQ(c->volumeLabel->textColor(), kvxThemeHQBalanceColor());
  }
  // An empty dictionary leaves the last case's 10.00 in place. The name still reads "--" because
  // the data passed above carries no name.
  c->SetData({});
  EXPECT_EQ(c->newpriceLabel->text(), "10.00");
  EXPECT_EQ(c->nameLabel->text(), "--");
}

TEST(kvxScrollIndexViewEx, StaysAnEmptyPager) {
  auto v = kvxHqBaseView::create<kvxScrollIndexViewEx>();
  // An empty frame must not make the pager. The first frame with a size does, and a later resize
  // keeps the same object.
  v->setFrame(cg::Rect());
  EXPECT_EQ(v->pMutilScrollView, nullptr);
  v->setFrame(cg::Rect(0, 0, 320, 60));
  ASSERT_NE(v->pMutilScrollView, nullptr);
  auto first = v->pMutilScrollView;
  v->setFrame(cg::Rect(0, 0, 320, 80));
  EXPECT_EQ(v->pMutilScrollView, first);
  EXPECT_TRUE(v->pAyViews && v->pAyViews->empty());
  EXPECT_TRUE(v->pMutilScrollView->pageViews.empty());
}
