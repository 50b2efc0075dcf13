// The ranking page against the simulator's ranking list: tiles, swipes, taps and the cache
// of each start position (read back by Python's plistlib).
#include "kvxReportPage.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "kvxRankingTestSupport_test.h"
#include "kvxUIColorPrivate.h"
#include "ui/Controls.h"
#include "ui/Layer.h"

using namespace qvtest;
using namespace ranktest;

namespace {

// Resets the shared configuration around each test, because the cache switch that one of them
// turns off would otherwise carry over into the next.
class ReportPageTest : public RankTest {
 protected:
  void SetUp() override {
    RankTest::SetUp();
    KVXCSystermConfig::resetForTests();
  }
  void TearDown() override {
    KVXCSystermConfig::resetForTests();
    RankTest::TearDown();
  }
  // The tests use cellAt() results unchecked, so the page has to be laid out, with its tiles made,
  // by the time this returns.
  std::shared_ptr<kvxReportPage> page() {
    auto p = show<kvxReportPage>(cg::Rect(0, 100, 320, 60));
    p->setKvxdelegate(host);
    p->onSetViewRequest(true);
    screen.driver.settle();
    return p;
  }
  // Mirrors the page's own cache naming: the number is the start position, so index 1 is the first
  // group.
  std::string cachePath(int index) { return ns::homeDirectory() + "/Library/Documents/ReportPage/" + std::to_string(index) + ".data"; }
  // The server stops answering the page (the cached page stays on screen).
  void silence() {
    sim.onFunction(20401, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  }
  static std::string tileName(kvxReportPage& p, int i) { return p.cellAt(i)->nameLabel->text(); }
};

}  // namespace

// Follows one request from its fields to the tiles and on to the host, comparing with the
// simulator's own ranking and quotes.
TEST_F(ReportPageTest, TwoTilesOfTheListFromTheSimulator) {
  auto p = page();
  p->onRequestData(true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  auto r = sim.requests(20401)[0];
  for (auto [k, v] : std::vector<std::pair<const char*, const char*>>{
           {"StartPos", "1"}, {"MaxCount", "2"}, {"AccountIndex", "9"}, {"Direction", "0"}, {"DeviceType", "1"},
           {"Lead", "1"}, {"NewMarketNo", "1"}})
    EXPECT_EQ(r.fields.get(k).text(), v) << k;
  auto want = rankings.sorted(9, false);
  // The answer arrives asynchronously, so the test polls for the first code; both tiles are filled
  // in the same dealParse() call, which lets the checks below run without another wait.
  ASSERT_TRUE(until([&] { return p->cellAt(0)->getStockCode() == want[0]->code; }));
  EXPECT_EQ(p->cellAt(1)->getStockCode(), want[1]->code);
  EXPECT_EQ(tileName(*p, 0), "S." + want[0]->name);
  EXPECT_EQ(p->cellAt(0)->getStockType(), uint32_t(want[0]->kind));
  // The request asks for two rows, yet MaxCount in the answer is the length of the whole list;
  // this is the number that swipes wrap on.
  EXPECT_EQ(p->countindex, int32_t(want.size()));
  // The sign of the change selects the colour byte that the price cell should carry, while the
  // code cell is expected to stay black.
  int32_t change = market.quote(*want[0]).change();
  uint8_t code = change > 0 ? kvxsim::kSimRankUp : change < 0 ? kvxsim::kSimRankDown : kvxsim::kSimRankFlat;
  EXPECT_EQ(p->cellAt(0)->priceLabel->textColor(), colorWithChar(static_cast<int8_t>(code)));
  EXPECT_EQ(p->cellAt(0)->codeLabel->textColor(), cg::Color::black());
  screen.driver.settle();
  writePng(screen.driver, "kvxReportPage_tiles");

  // A tap on a tile gives its security to the host.
  screen.driver.tap(p->cellAt(1));
  ASSERT_EQ(host->picked.size(), 1u);
  EXPECT_EQ(host->picked[0]->stockCode(), want[1]->code);
  EXPECT_EQ(host->picked[0]->stockName(), "S." + want[1]->name);
  EXPECT_EQ(host->picked[0]->stockType(), want[1]->kind);
}

// No request was made, so the tile still shows "--", getStockCode() is empty and touchesEnded()
// returns before it reaches the host.
TEST_F(ReportPageTest, ATapOnAnEmptyTileDoesNothing) {
  auto p = page();
  screen.driver.tap(p->cellAt(0));
  EXPECT_TRUE(host->picked.empty());
}

TEST_F(ReportPageTest, SwipesWrapAroundWithAPushTransition) {
  auto p = page();
  // Sets the state by hand to check the arithmetic alone. With a step of 2, 9 + 2 = 11 is past 10
  // and wraps to 1, and going back from 1 gives 10 + 1 - 2 = 9. From 3 the step stays inside the
  // list: 5, then 3 again.
  p->countindex = 10;
  p->curindex = 9;
  EXPECT_EQ(p->checkData(20), 1);
  EXPECT_EQ(p->curindex, 1);
  EXPECT_EQ(p->checkData(-20), 0);
  EXPECT_EQ(p->curindex, 9);
  p->curindex = 3;
  EXPECT_EQ(p->checkData(20), 1);
  EXPECT_EQ(p->curindex, 5);
  EXPECT_EQ(p->checkData(-20), 0);
  EXPECT_EQ(p->curindex, 3);

  // By finger: left to the next group, with the transition from the right and a request.
  p->curindex = 1;
  // A travel of 60 is well over the 10-point limit between tap and swipe. countindex is still 10
  // here, so 1 + 2 = 3 does not wrap.
  screen.driver.swipe(p.get(), ui::TestDriver::Direction::Left, 60);
  EXPECT_EQ(p->curindex, 3);
  auto t = std::dynamic_pointer_cast<ui::Transition>(p->layer()->animationForKey("animationID"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type, ui::TransitionType::Push);
  EXPECT_EQ(t->subtype, ui::TransitionSubtype::FromRight);
  EXPECT_DOUBLE_EQ(t->duration, 0.5);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  EXPECT_EQ(sim.requests(20401).back().fields.get("StartPos").text(), "3");
  screen.driver.swipe(p.get(), ui::TestDriver::Direction::Right, 60);
  EXPECT_EQ(p->curindex, 1);
  t = std::dynamic_pointer_cast<ui::Transition>(p->layer()->animationForKey("animationID"));
  // The direction is checked only if a transition is still on the layer; curindex above already
  // proves the step back.
  if (t) {
    EXPECT_EQ(t->subtype, ui::TransitionSubtype::FromLeft);
  }
}

TEST_F(ReportPageTest, TheCachedPageIsShownBeforeTheLiveOneAndWrittenAfterIt) {
  auto p = page();
  p->onRequestData(false);
  auto want = rankings.sorted(9, false);
  // Waits for the file as well as the tile, because the file is written on another queue and may
  // appear later than the text.
  ASSERT_TRUE(until([&] { return ns::FileManager::fileExists(cachePath(1)) && p->cellAt(0)->getStockCode() == want[0]->code; }));
  if (rankHavePython()) {
    std::string fields = rankPlistlibFields(cachePath(1));
    EXPECT_NE(fields.find("ACTION=20401"), std::string::npos) << fields;
    EXPECT_NE(fields.find("MAXCOUNT=" + std::to_string(want.size())), std::string::npos);
    EXPECT_NE(fields.find("GRID=名称|"), std::string::npos);
    EXPECT_NE(fields.find("STOCKCODEINDEX="), std::string::npos);
  }
  p->removeFromSuperview();

  // A fresh page with a silent server shows the cached page.
  silence();
  // With the server silent, the file left by the first page is the only source the second page can
  // fill its tiles from.
  auto again = page();
  again->onRequestData(false);
  ASSERT_TRUE(until([&] { return again->cellAt(0)->getStockCode() == want[0]->code; }));
  EXPECT_EQ(again->cellAt(1)->getStockCode(), want[1]->code);
}

TEST_F(ReportPageTest, NoCacheIsReadWithTheCacheSwitchOff) {
  auto p = page();
  p->onRequestData(false);
  ASSERT_TRUE(until([&] { return ns::FileManager::fileExists(cachePath(1)) && !p->cellAt(0)->getStockCode().empty(); }));
  p->removeFromSuperview();
  // Removing the file makes its return further down proof that the page wrote it again with the
  // switch off.
  ASSERT_TRUE(ns::FileManager::removeItem(cachePath(1)));

  // "0" stops cache reads but not writes, which is the difference this test is after.
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxHQDataCache", ns::Value("0")}});
  auto off = page();
  off->onRequestData(false);
  // The live answer is still written; nothing was read before it.
  ASSERT_TRUE(until([&] { return ns::FileManager::fileExists(cachePath(1)); }));
  off->removeFromSuperview();
  silence();
  auto quiet = page();
  quiet->onRequestData(false);
  // There is no event to wait for when nothing should happen, so a fixed number of rounds gives an
  // unwanted cache read time to show up.
  for (int i = 0; i < 20; ++i) screen.driver.settle();
  EXPECT_EQ(quiet->cellAt(0)->getStockCode(), "");

  // Same page, same file and still no server: once the switch is back on, the tile fills, so the
  // blank tile before was due to the switch and not to an unreadable file.
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxHQDataCache", ns::Value("1")}});
  quiet->onRequestData(false);
  ASSERT_TRUE(until([&] { return !quiet->cellAt(0)->getStockCode().empty(); }));
}

TEST_F(ReportPageTest, ACorruptCacheShowsNothingAndIsReplacedByTheLiveAnswer) {
  ns::FileManager::createDirectory(ns::homeDirectory() + "/Library/Documents/ReportPage", true);
  // A property list cut off in the middle of a key, so the file exists but cannot be parsed.
  ASSERT_TRUE(ns::writeFile(cachePath(1), std::string_view("<?xml version=\"1.0\"?><plist><dict><key>GRID")));
  silence();
  auto p = page();
  p->onRequestData(false);
  for (int i = 0; i < 20; ++i) screen.driver.settle();
  EXPECT_EQ(p->cellAt(0)->getStockCode(), "");
  p->removeFromSuperview();

  rankings.install();
  auto live = page();
  live->onRequestData(false);
  ASSERT_TRUE(until([&] { return !live->cellAt(0)->getStockCode().empty(); }));
  // The corrupt file already contains "GRID", so the closing tag is what shows that a complete
  // answer has replaced it.
  ASSERT_TRUE(until([&] { return rankReadFile(cachePath(1)).find("GRID") != std::string::npos &&
                                 rankReadFile(cachePath(1)).find("</plist>") != std::string::npos; }));
  if (rankHavePython()) {
    EXPECT_NE(rankPlistlibFields(cachePath(1)).find("ACTION=20401"), std::string::npos);
  }
}

TEST_F(ReportPageTest, IndexesZeroShowTheFirstCellEverywhereAndBadIndexesTheRawCells) {
  auto p = page();
  p->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  silence();
  // One value per title and then one per cell: the first five belong to the titles, and 0xE0 and
  // 0x1C to cells 1 and 2 of the data row.
  std::string bin = rankColourBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0x1C, 0xFF, 0xFF});
  ns::Dictionary fields{{"Grid", ns::Value("a|b|c|d|e|\r\nS.甲|1.00|2%|10.00|600001|")},
                        {"BinData", ns::Value(bin)},
                        {"MaxCount", ns::Value("7")},
                        {"StockNameIndex", ns::Value("0")}, {"UpDownIndex", ns::Value("0")}, {"UpDownPIndex", ns::Value("0")},
                        {"NewPriceIndex", ns::Value("0")}, {"StockCodeIndex", ns::Value("0")}};
  // Handed in directly, so the tile is filled on return and needs no polling. All five indexes are
  // 0, so every label gets cell 0.
  p->OnCommNotify(rankReplyTo(*p, "20401", fields), 0);
  auto* tile = p->cellAt(0);
  for (auto* l : {tile->nameLabel.get(), tile->codeLabel.get(), tile->priceLabel.get(), tile->ratioLabel.get(), tile->rangeLabel.get()})
    EXPECT_EQ(l->text(), "S.甲");
  EXPECT_EQ(tile->priceLabel->textColor(), cg::Color::black());  // byte 255
  EXPECT_EQ(p->countindex, 7);

  // An index beyond the row: the row's cells in order (change from cell 1, in its colour).
  fields.set("StockCodeIndex", ns::Value("9"));
  // Starts a new request, so the second reply answers a request of its own.
  p->onRequestData(false);
  p->OnCommNotify(rankReplyTo(*p, "20401", fields), 0);
  EXPECT_EQ(tile->ratioLabel->text(), "1.00");
  EXPECT_EQ(tile->ratioLabel->textColor(), colorWithChar(static_cast<int8_t>(0xE0)));
  EXPECT_EQ(tile->rangeLabel->textColor(), colorWithChar(static_cast<int8_t>(0x1C)));
  EXPECT_EQ(tile->codeLabel->text(), "600001");
}

TEST_F(ReportPageTest, ALiveAnswerWithoutGridShowsNothingButIsCached) {
  auto p = page();
  p->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  silence();
  // Moved after the request went out, so that the file to look for is 5.data, which the earlier
  // request for position 1 cannot have produced.
  p->curindex = 5;
  p->OnCommNotify(rankReplyTo(*p, "20401", {{"BinData", ns::Value(rankColourBytes({1, 2}))}}), 0);
  EXPECT_EQ(p->cellAt(0)->getStockCode(), "");
  ASSERT_TRUE(until([&] { return rankReadFile(cachePath(5)).find("BINDATA") != std::string::npos; }));
}
