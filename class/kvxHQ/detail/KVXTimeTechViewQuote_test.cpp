// The chart panel's quote side against the simulator's demo market: today's trend with the
// five-level book beside it (one price on header, chart and book), the day K-line's legend,
// colours, buttons, zoom and rights control, and the minute menu's items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "KVXCSystermConfig.h"
#include "KVXUserStockDetailTableView.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimQuoteViews.h"
#include "SimTrend.h"
#include "foundation/FileManager.h"
#include "graphics/Text.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxDetailView.h"
#include "kvxHoriTrendView.h"
#include "kvxPopMenuListView.h"
#include "kvxPriceView.h"
#include "kvxScrollWuKou.h"
#include "kvxTechObj.h"
#include "kvxTechSetting.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"
#include "kvx_testing.h"
#include "ui/Window.h"

namespace {

using detailtest::detailStock;
using detailtest::listRow;

std::string quoteSidePrice(const kvxsim::Instrument& i, double scaled) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", i.decimals, scaled / i.divisor);
  return buf;
}

// Relative luminance and contrast ratio of two colours (the web's formula).
double quoteSideLuminance(const cg::Color& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double quoteSideContrast(const cg::Color& a, const cg::Color& b) {
  double x = quoteSideLuminance(a), y = quoteSideLuminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

struct QuoteSidePanelTest : detailtest::ChartFixture {
  void SetUp() override {
    ChartFixture::SetUp();
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
    kvxFuctionListObj::getShareInstance()->setBShowFiveTrend(true);
    kvxTechSetting::getInstance()->setNKLineChuQuan(0);
    // The shipped colours of the dark theme.
    auto colours = ns::readFileText((kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxColorFontFileBlack.plist").string());
    ASSERT_TRUE(colours);
    bundle.write("kvx.bundle/plist/kvxColorFontFileBlack.plist", *colours);
    kvxResetResourceCachesForTests();
  }
  KVXTimeTechView& open(const std::string& code, int32_t kind, const std::string& name) {
    return openDetail(ns::Array{listRow(code, kind, name)}, detailStock(code, kind, name));
  }
  // The day chart of a market security with more than 200 bars in.
  KVXTimeTechView& dayChart(const std::string& code = "600001") {
    const auto* i = market.find(code);
    auto& area = open(code, i->kind, i->name);
    area.kvxSegmentView_didSelectAtIndex(*area.segmentView, 2);
    until([&] { return area.pTech && area.pTech->ayTechValue.size() > 200; });
    screen.driver.settle();
    render();
    return area;
  }
  static std::vector<cg::DrawRecord> texts(const cg::Context& ctx) { return ctx.recordsOf("text"); }
};

TEST_F(QuoteSidePanelTest, TodaysTrendHasTheFiveLevelBookOfTheMarketsQuote) {
  const auto& bank = *market.find("600001");
  auto& area = open("600001", bank.kind, bank.name);
  ASSERT_TRUE(area.pHoriTrend && area.pTrend);
  EXPECT_EQ(area.visibleChart(), area.pHoriTrend.get());
  auto& hori = *area.pHoriTrend;
  ASSERT_TRUE(until([&] { return !area.pTrend->ayTrendValues.empty() && hori.pPriceView->getPriceData().lNewPrice != 0; }));
  screen.driver.settle();
  render();
  // Portrait: the book at the chart's right, its tabs above it.
  EXPECT_FALSE(hori.bHoriShow);
  EXPECT_FALSE(hori.pPriceView->isHidden());
  EXPECT_GE(hori.pPriceView->frame().minX(), area.pTrend->frame().maxX() - 0.5);
  EXPECT_GT(hori.pPriceView->frame().size.width, 90);
  ASSERT_GE(hori.pSegControl->ayItems.size(), 2u);
  EXPECT_EQ(hori.pSegControl->ayItems[0], "五档");
  EXPECT_EQ(hori.pSegControl->ayItems[1], "明细");
  // The book's levels are the market's: asks 5..1 above bids 1..5, volumes in hands.
  auto book = hori.pPriceView->pScrollViewIn();
  ASSERT_TRUE(book);
  auto drawn = book->layoutBook(book->bounds());
  ASSERT_EQ(drawn.rows.size(), 10u);
  const kvxsim::Quote q = market.quote(bank);
  for (int k = 0; k < 5; ++k) {
    const auto& ask = drawn.rows[static_cast<size_t>(4 - k)];
    const auto& bid = drawn.rows[static_cast<size_t>(5 + k)];
    EXPECT_EQ(ask.label, "卖" + std::to_string(k + 1));
    EXPECT_EQ(bid.label, "买" + std::to_string(k + 1));
    EXPECT_EQ(ask.priceText, quoteSidePrice(bank, q.ask[k].price)) << k;
    EXPECT_EQ(bid.priceText, quoteSidePrice(bank, q.bid[k].price)) << k;
    EXPECT_EQ(ask.volumeText, std::to_string(q.ask[k].volume / 100)) << k;
    EXPECT_EQ(bid.volumeText, std::to_string(q.bid[k].volume / 100)) << k;
  }
  // One price: the market's last on the header, the chart and the book's record.
  const std::string last = quoteSidePrice(bank, q.last);
  EXPECT_EQ(quoteSidePrice(bank, area.pTrend->GetNewPriceData()->lNewPrice), last);
  EXPECT_EQ(quoteSidePrice(bank, book->priceData().lNewPrice), last);
  EXPECT_TRUE(screen.driver.findByText(last, page.get())) << last;
  png("detail_fenshi_five_levels");
  // 明细: the tick list in the panel's place.
  hori.kvxSegmentView_didSelectAtIndex(*hori.pSegControl, 1);
  EXPECT_TRUE(hori.pPriceView->isHidden());
  ASSERT_TRUE(hori.pDetailView);
  EXPECT_FALSE(hori.pDetailView->isHidden());
}

// 明细 as a person reads it: the latest tick on top, each row later than the one below it,
// and the 手 column's numbers whole inside the panel.
struct QuoteSideTicksTest : QuoteSidePanelTest {
  kvxsim::QuoteViews views{sim, market};
};

TEST_F(QuoteSideTicksTest, TheTickTabListsTheLatestFirstWithWholeVolumes) {
  const auto& bank = *market.find("600001");
  auto& area = open("600001", bank.kind, bank.name);
  ASSERT_TRUE(area.pHoriTrend);
  auto& hori = *area.pHoriTrend;
  ASSERT_TRUE(until([&] { return hori.pSegControl && hori.pSegControl->ayItems.size() >= 2; }));
  screen.driver.settle();
  render();
  auto* tab = screen.driver.findByText("明细", hori.pSegControl.get());
  ASSERT_TRUE(tab);
  screen.driver.tap(tab);
  ASSERT_TRUE(hori.pDetailView);
  auto& ticks = *hori.pDetailView;
  ASSERT_TRUE(until([&] { return ticks.ayReortData().size() > 5; }));
  screen.driver.settle();
  render();
  png("detail_ticks_tab");
  const auto& rows = ticks.ayReortData();
  for (size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k - 1][0]->text(), rows[k][0]->text()) << k;
  // The rows on screen: times falling down the list, volumes drawn whole inside the panel.
  const cg::Rect panel = ticks.convertRectToView(ticks.bounds(), nullptr);
  std::vector<std::pair<double, std::string>> shown;
  int volumes = 0;
  for (auto* cell : screen.driver.findAllByClass("kvxDetailViewCell", &ticks)) {
    for (const auto& g : static_cast<kvxDetailViewCell*>(cell)->ayViews()) {
      if (g.time->text().empty() || g.count->text().empty()) continue;
      shown.emplace_back(g.time->convertRectToView(g.time->bounds(), nullptr).minY(), g.time->text());
      const cg::Rect box = g.count->convertRectToView(g.count->bounds(), nullptr);
      EXPECT_LE(box.maxX(), panel.maxX() + 0.5) << g.count->text();
      EXPECT_LE(cg::sizeWithFont(g.count->text(), g.count->font()).width, box.size.width + 0.5) << g.count->text();
      ++volumes;
    }
  }
  EXPECT_GT(volumes, 5);
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> times;
  for (const auto& [y, t] : shown) times.push_back(t);
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << ::testing::PrintToString(times);
}

TEST_F(QuoteSidePanelTest, AnIndexTrendTakesTheWholeWidth) {
  const auto& index = *market.find("1A0001");
  auto& area = open("1A0001", index.kind, index.name);
  ASSERT_TRUE(until([&] { return !area.pTrend->ayTrendValues.empty(); }));
  screen.driver.settle();
  render();
  EXPECT_TRUE(area.pHoriTrend->pPriceView->isHidden());
  EXPECT_NEAR(area.pTrend->frame().size.width, area.pHoriTrend->bounds().size.width, 0.5);
  // The lead bars stay near the middle of the price pane.
  int32_t most = 0;
  for (const auto& m : trend.minutes(index, market.now())) most = std::max(most, std::abs(m.lead));
  EXPECT_LE(most, 15);
  png("detail_index_fenshi");
}

TEST_F(QuoteSidePanelTest, DayKLineNamesEveryAverageWithItsValueClearOfTheButtons) {
  auto& area = dayChart();
  auto& chart = *area.pTech;
  auto& price = *chart.TechObjPKLine;
  const auto& bank = *market.find("600001");
  // The moving averages of the market's closes, MA60 and MA120 included.
  auto bars = kline.bars(bank, 0, 0, 0);
  ASSERT_GT(bars.size(), 120u);
  ASSERT_EQ(chart.ayTechValue.back()->nClosePrice, bars.back().close);
  auto mean = [&](size_t n) {
    double sum = 0;
    for (size_t k = bars.size() - n; k < bars.size(); ++k) sum += bars[k].close;
    return sum / static_cast<double>(n);
  };
  auto ctx = qvtest::drawRecorded(chart);
  for (size_t n : {5, 10, 20, 60, 120}) {
    const std::string head = "MA" + std::to_string(n) + ": ";
    const cg::DrawRecord* label = qvtest::recordedText(*ctx, head);
    ASSERT_TRUE(label) << head;
    const std::string value = price.getValueString(mean(n)) + " ";
    EXPECT_TRUE(qvtest::recordedText(*ctx, value)) << head << value;
  }
  // MA120 reads on the dark background.
  const cg::DrawRecord* ma120 = qvtest::recordedText(*ctx, "MA120: ");
  ASSERT_TRUE(ma120);
  EXPECT_GE(quoteSideContrast(ma120->color, kvxThemeBackgroundColorHQ()), 4.5);
  // The price pane's legend ends before the settings button, whose title is laid out.
  ASSERT_TRUE(chart.btnCycle && !chart.btnCycle->isHidden());
  double priceEnd = 0, lowerEnd = 0;
  for (const auto& r : texts(*ctx)) {
    // (The rights badge lies under the settings button.)
    if (r.bounds.intersects(chart.rcChuQuan)) continue;
    if (r.bounds.minY() < price.KLineParamRect.maxY() && r.bounds.maxY() > price.KLineParamRect.minY())
      priceEnd = std::max(priceEnd, r.bounds.maxX());
    if (chart.TechObjMACD && r.bounds.minY() < chart.TechObjMACD->KLineParamRect.maxY() &&
        r.bounds.maxY() > chart.TechObjMACD->KLineParamRect.minY())
      lowerEnd = std::max(lowerEnd, r.bounds.maxX());
  }
  EXPECT_LE(priceEnd, chart.btnCycle->frame().minX() + 0.5);
  EXPECT_TRUE(chart.btnCycle->frame().contains(chart.rcChuQuan));
  EXPECT_FALSE(chart.btnCycle->titleLabel()->frame().isEmpty());
  EXPECT_EQ(chart.btnCycle->currentTitle(), "设置");
  // The rights control at the indicator pane's top right, its parameter line ending before it.
  ASSERT_TRUE(chart.btnChuQuan);
  EXPECT_FALSE(chart.btnChuQuan->isHidden());
  EXPECT_EQ(chart.btnChuQuan->currentTitle(), "不复权 ▾");
  ASSERT_TRUE(chart.TechObjMACD);
  const cg::Rect lowerStrip = chart.TechObjMACD->KLineParamRect;
  EXPECT_NEAR(chart.btnChuQuan->frame().maxX(), lowerStrip.maxX() + 1, 2);
  EXPECT_NEAR(chart.btnChuQuan->frame().midY(), lowerStrip.midY(), 4);
  EXPECT_GT(lowerEnd, 0);
  EXPECT_LE(lowerEnd, chart.btnChuQuan->frame().minX() + 0.5);
  // The zoom buttons inside the price pane, clear of both parameter lines and the time labels.
  for (const auto& b : {chart.btnZoomIn, chart.btnZoomOut}) {
    ASSERT_TRUE(b && !b->isHidden());
    const cg::Rect f = b->frame();
    EXPECT_FALSE(f.intersects(price.KLineParamRect));
    EXPECT_FALSE(f.intersects(lowerStrip));
    EXPECT_LE(f.maxY(), price.KLineDrawRect.maxY() + 0.5);
    EXPECT_GE(f.minY(), price.KLineDrawRect.minY());
  }
  png("detail_dayk_legend");
}

TEST_F(QuoteSidePanelTest, DayKLineZoomInWidensTheBarsAndTheRightsMenuReloads) {
  auto& area = dayChart();
  auto& chart = *area.pTech;
  kvxSetTechZoomLevel(3);
  chart.onSetTechZoom(3);
  render();
  const double width = chart.KLineCellWidth;
  const int64_t shown = chart.TechEndIndex - chart.TechStartIndex;
  screen.driver.tap(chart.btnZoomIn.get());
  render();
  EXPECT_GT(chart.KLineCellWidth, width);
  EXPECT_LT(chart.TechEndIndex - chart.TechStartIndex, shown);
  png("detail_dayk_zoomed_in");
  screen.driver.tap(chart.btnZoomOut.get());
  render();
  EXPECT_DOUBLE_EQ(chart.KLineCellWidth, width);

  // The rights button opens its menu; a choice reloads the bars in that mode.
  screen.driver.tapAt(chart.convertPointToView(cg::Point(chart.rcChuQuanEx.midX(), chart.rcChuQuanEx.midY()), nullptr));
  screen.driver.advance(1);
  auto* menu = screen.driver.find<kvxPopMenuListView>(screen.window.get());
  ASSERT_TRUE(menu);
  for (const char* t : {"不复权", "前复权", "后复权"}) EXPECT_TRUE(screen.driver.findByText(t, menu)) << t;
  png("detail_dayk_rights_menu");
  const auto asked = sim.requestCount(64);
  screen.driver.tap(screen.driver.findByText("前复权", menu));
  screen.driver.advance(1);
  ASSERT_TRUE(until([&] { return sim.requestCount(64) > asked; }));
  EXPECT_EQ(sim.requests(64).back().fields.get("BankDirection").stringValue(), "1");
  ASSERT_TRUE(until([&] {
    render();
    return chart.btnChuQuan->currentTitle() == "前复权 ▾";
  }));
}

TEST_F(QuoteSidePanelTest, TheMinuteMenuListsItsFiveCyclesAndAChoiceChartsIt) {
  auto& area = open("600001", 0x1101, "海岳银行");
  area.kvxSegmentView_didSelectAtIndex(*area.segmentView, area.minuteTab());
  screen.driver.advance(1);
  auto* menu = screen.driver.find<kvxPopMenuListView>(screen.window.get());
  ASSERT_TRUE(menu);
  const auto& cycles = KVXTimeTechView::minuteCycles();
  ASSERT_EQ(menu->ayData.size(), cycles.size());
  for (size_t k = 0; k < cycles.size(); ++k) {
    EXPECT_EQ(menu->ayData[k].dictionary().get(kvxPopMenuTitle).stringValue(), cycles[k].title);
    auto* cell = screen.driver.findByText(cycles[k].title, menu);
    ASSERT_TRUE(cell) << cycles[k].title;
    EXPECT_NEAR(cell->bounds().size.height, 44, 1) << k;
  }
  png("detail_minute_menu");
  screen.driver.tap(screen.driver.findByText("15分钟", menu));
  screen.driver.advance(1);
  EXPECT_EQ(area.nMinuteCycle, 2);
  EXPECT_EQ(area.segmentView->ayItems.at(static_cast<size_t>(area.minuteTab())), "15分钟 ▾");
  ASSERT_TRUE(area.pTech);
  ASSERT_TRUE(until([&] { return !sim.requests(64).empty() && sim.requests(64).back().fields.get("StockIndex").text() == "2"; }));
}

}  // namespace
