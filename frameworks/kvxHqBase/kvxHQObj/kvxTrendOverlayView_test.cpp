// The overlay bar: its menu, the choices handed to the host by name, the search hook, the
// information line with its coloured parts, the common percentage scale and the overlay
// line, and an overlay picked by code alone answered by the simulator.
#include "kvxTrendOverlayView.h"

#include <gtest/gtest.h>

#include "SimTrend.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxTrendTestSupport_test.h"

using namespace qvtest;
using trendtest::Head;
using trendtest::headText;
using trendtest::reply;

namespace {

// The landscape trend view's part: keeps the choice and hands it to its chart.
struct OverlayHostStandIn : ns::Object {
  std::string className() const override { return "kvxOverlayTestHost"; }
  std::vector<kvxStockInfoPtr> got;
  std::shared_ptr<kvxTrendView> chart;
};

class OverlayTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    kvxRegisterClass("kvxOverlayTestHost", "", [] { return std::make_shared<OverlayHostStandIn>(); });
    kvxRegisterSelector("kvxOverlayTestHost", "setStockInfoOverlay:", [](ns::Object& self, const ns::Array& a) {
      auto& h = static_cast<OverlayHostStandIn&>(self);
      auto s = a.empty() ? nullptr : a[0].objectAs<kvxStockInfo>();
      h.got.push_back(s);
      if (h.chart) {
        h.chart->pOverlayStockInfo = s;
        h.chart->onClearDataAdd();
        h.chart->onRequestData(false);
      }
      return ns::Value();
    });
    bar = std::make_shared<kvxTrendOverlayView>(cg::Rect(0, 0, 375, 20));
    bar->kvxDelegate = host;
    bar->setBackgroundColor(kvxThemeBackgroundColorHQ());  // the host's ground
    screen.window->addSubview(bar);
  }
  void TearDown() override {
    kvxSetSearchOverlayHook(nullptr);
    kvxPopMenuListView::kvxPopMenuListDisAppear();
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    SimTest::TearDown();
  }
  static std::vector<std::string> titles(const ns::Array& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.dictionary().get(kvxPopMenuTitle).text());
    return out;
  }
  // A chart of a security with minutes by hand; with an overlay of its own head.
  std::shared_ptr<kvxTrendView> chartOf(const std::string& code, int32_t kind, Head h, std::optional<Head> overlay = {}) {
    auto v = show<kvxTrendView>(cg::Rect(0, 30, 375, 300));
    v->setStockInfo(stock(code, kind), false);
    h.code = code;
    h.fresh = 1;
    v->OnCommNotify(reply(*v, {{"NewMarketNo", std::to_string(kind)}, {"ErrorNo", "3"}, {"StartPos", "0"}, {"MaxCount", "241"},
                               {"BinData", headText(h)},
                               {"Grid", trendtest::grid({{h.high - h.low, 120, 10}, {h.prevClose - h.low, 130, 10}, {0, 140, 10}})}},
                         1),
                    0);
    if (overlay) {
      overlay->code = "2A01";
      overlay->fresh = 1;
      v->pOverlayStockInfo = stock("2A01", 0x1200);
      v->pOverlayStockInfo->setStockName("深证成指");
      v->OnCommNotify(reply(*v, {{"ErrorNo", "3"}, {"StartPos", "0"}, {"BinData", headText(*overlay)},
                                 {"Grid", trendtest::grid({{overlay->high - overlay->low, 0, 1}, {overlay->prevClose - overlay->low, 0, 1}, {0, 0, 1}})}},
                           4661, 0),
                      0);
    }
    return v;
  }
  static cg::Color colourAt(const ui::Label& l, const std::string& part) {
    ns::Range r = ns::rangeOfString(l.attributedText()->string(), part);
    EXPECT_TRUE(r.found()) << part;
    return l.attributedText()->attributesAt(r.location).foregroundColor.value_or(cg::Color::clear());
  }
  static bool same(const cg::Color& a, const cg::Color& b) {
    return std::fabs(a.r - b.r) < 0.01 && std::fabs(a.g - b.g) < 0.01 && std::fabs(a.b - b.b) < 0.01;
  }
  kvxRegistryScope registry;
  std::shared_ptr<OverlayHostStandIn> host = std::make_shared<OverlayHostStandIn>();
  std::shared_ptr<kvxTrendOverlayView> bar;
  kvxsim::Trend trend{sim, market};
};

}  // namespace

TEST_F(OverlayTest, MenuEntriesFollowTheOverlayTheBlockAndTheOrientation) {
  EXPECT_EQ(titles(bar->overlayEntries()), (std::vector<std::string>{"上证指数", "深证成指", "创业板指", "其他>>"}));
  bar->nsBlockCode = "BK0475";
  bar->nsBlockName = "银行";
  bar->setOverlayStockInfo(stock("2A01", 0x1200));
  EXPECT_EQ(titles(bar->overlayEntries()),
            (std::vector<std::string>{"取消叠加", "上证指数", "深证成指", "创业板指", "银行", "其他>>"}));
  bar->bIsHori = true;
  EXPECT_EQ(titles(bar->overlayEntries()), (std::vector<std::string>{"取消叠加", "上证指数", "深证成指", "创业板指", "银行"}));
  bar->bIsHori = false;
  screen.driver.tap(bar->btnOverlay.get());
  ASSERT_TRUE(bar->lastMenu);
  EXPECT_EQ(bar->ayPopData.size(), 6u);
  EXPECT_TRUE(screen.driver.findByText("取消叠加"));
  writePng(screen.driver, "trend_overlay_menu");
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  screen.driver.settle();
  // The layout: the button at the right, the line before it.
  const double b = cg::sizeWithFont(" 叠加 ", cg::Font("HelveticaNeue", 11)).width;
  EXPECT_DOUBLE_EQ(bar->btnOverlay->frame().origin.x, 375 - 5 - b - 8);
  EXPECT_DOUBLE_EQ(bar->lbInfo->frame().size.width, 375 - 10 - (b + 8 + 5));
}

TEST_F(OverlayTest, ChoicesGoToTheHostAndOtherOpensTheSearch) {
  bar->ayPopData = bar->overlayEntries();
  bar->selectEntry(1);  // 深证成指
  ASSERT_EQ(host->got.size(), 1u);
  ASSERT_TRUE(host->got[0]);
  EXPECT_EQ(host->got[0]->stockCode(), "2A01");
  EXPECT_EQ(host->got[0]->stockName(), "深证成指");
  EXPECT_EQ(host->got[0]->stockType(), 0);
  EXPECT_EQ(bar->pStockInfoOverlay->stockCode(), "2A01");
  bar->ayPopData = bar->overlayEntries();
  bar->selectEntry(0);  // 取消叠加
  EXPECT_FALSE(host->got.back());
  EXPECT_EQ(bar->pStockInfoOverlay->stockCode(), "");
  bar->selectEntry(99);
  bar->selectEntry(-1);
  EXPECT_EQ(host->got.size(), 2u);

  // "其他>>": without a search nothing opens; with one it gets market type 0.
  bar->ayPopData = bar->overlayEntries();
  bar->selectEntry(3);
  int opened = 0;
  kvxSetSearchOverlayHook([&](const std::shared_ptr<ui::View>& v, int64_t type, const cg::AffineTransform& t) {
    ++opened;
    EXPECT_EQ(v.get(), bar.get());
    EXPECT_EQ(type, 0);
    EXPECT_TRUE(t.isIdentity());
  });
  bar->selectEntry(3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(host->got.size(), 2u);
  // The pick comes back; one without a code is ignored.
  auto pick = stock("399001", 0x1200);
  pick->setStockName("深证综指");
  bar->kvxhqView_setStockCode(nullptr, pick);
  EXPECT_EQ(host->got.back()->stockCode(), "399001");
  EXPECT_EQ(host->got.back()->stockType(), 0x1200);
  EXPECT_EQ(bar->pStockInfoOverlay->stockName(), "深证综指");
  bar->kvxhqView_setStockCode(nullptr, stock("", 0x1200));
  EXPECT_EQ(host->got.size(), 3u);
}

TEST_F(OverlayTest, TheInformationLineAndItsColours) {
  Head h;
  h.prevClose = 10000;
  h.high = 10200;
  h.low = 9900;
  auto v = chartOf("600001", 0x1101, h);
  bar->pStockInfo = v->pStockInfo;
  bar->UpDateContent(*v);
  auto d = *v->GetCurrentTendData();
  std::string avg = d.get("Stock_AveragePrice").text(), vol = d.get("Stock_NowVolume").text();
  EXPECT_EQ(bar->lbInfo->text(), "均价 " + avg + "   现手 " + vol + " ");
  EXPECT_TRUE(same(colourAt(*bar->lbInfo, avg), cg::Color(1, 180 / 255.0, 21 / 255.0)));
  EXPECT_TRUE(same(colourAt(*bar->lbInfo, "均价"), kvxThemeHQBalanceColor()));
  EXPECT_TRUE(same(colourAt(*bar->lbInfo, vol), cg::Color::orange()));
  EXPECT_TRUE(same(colourAt(*bar->lbInfo, "现手"), kvxThemeHQBalanceColor()));

  // With an overlay: no volume part; the overlay's part by its move.
  Head o;
  o.prevClose = 3000;
  o.high = 3030;
  o.low = 2980;
  auto w = chartOf("600001", 0x1101, h, o);
  bar->UpDateContent(*w);
  auto e = *w->GetCurrentTendData();
  std::string price = e.get("Stock_PriceAdd").text();
  EXPECT_EQ(bar->lbInfo->text(), "均价 " + e.get("Stock_AveragePrice").text() + "   深证成指 " + price);
  EXPECT_EQ(price, "2.98");  // the last minute
  EXPECT_TRUE(same(colourAt(*bar->lbInfo, price), kvxThemeHQDownColor()));  // below 3.00
  EXPECT_TRUE(same(colourAt(*bar->lbInfo, "深证成指"), kvxThemeHQBalanceColor()));

  // Indexes: "领先" for 1A0001, "最新" with the latest price for others.
  auto lead = chartOf("1A0001", 0x1100, h);
  bar->pStockInfo = lead->pStockInfo;
  bar->UpDateContent(*lead);
  EXPECT_EQ(bar->lbInfo->text().substr(0, std::string("领先 ").size()), "领先 ");
  EXPECT_NE(bar->lbInfo->text().find(lead->GetCurrentTendData()->get("Stock_AveragePrice").text()), std::string::npos);
  auto other = chartOf("399006", 0x1200, h);
  bar->pStockInfo = other->pStockInfo;
  bar->UpDateContent(*other);
  EXPECT_EQ(bar->lbInfo->text(), "最新 " + other->GetCurrentTendData()->get("Stock_NewPrice").text() + "    ");
  // Another security's chart, or one without minutes, leaves the line.
  std::string kept = bar->lbInfo->text();
  bar->UpDateContent(*v);
  EXPECT_EQ(bar->lbInfo->text(), kept);
  EXPECT_EQ(bar->nsBlockCode, "");
}

TEST_F(OverlayTest, OneScaleForBothLinesAndTheOverlayLine) {
  Head h;  // the stock moves 2 %
  h.prevClose = 10000;
  h.high = 10200;
  h.low = 9900;
  Head o;  // the index 1 %
  o.prevClose = 3000;
  o.high = 3030;
  o.low = 2980;
  auto v = chartOf("600001", 0x1101, h, o);
  auto [s1, s2] = v->getScalSize();
  EXPECT_DOUBLE_EQ(s1, 1);
  EXPECT_NEAR(s2, 1.02, 1e-9);
  auto ctx = drawRecorded(*v);
  const cg::Rect& T = v->TrendDrawRect;
  // The stock's high at the top edge; the index's 1 % halfway from the middle to the edge.
  EXPECT_NEAR(kvxTrendView::ValueToVertPos(T, 200, 2 * v->maxDiff()), T.origin.y, 1e-6);
  cg::Color extern_ = kvxTHemeTrendLineExternColor(kvxCurrentThemeIndex()).value_or(kvxThemeTrendLineColor().value_or(kvxThemeHQBalanceColor()));
  std::optional<cg::DrawRecord> overlayLine;  // a copy: recordsOf gives a new list
  for (const auto& r : ctx->recordsOf("stroke"))
    if (r.lineWidth == 1.5) overlayLine = r;
  ASSERT_TRUE(overlayLine);
  EXPECT_TRUE(same(overlayLine->color, extern_));
  double mid = T.origin.y + T.size.height / 2;
  EXPECT_NEAR(overlayLine->bounds.origin.y, mid - T.size.height / 4, 1.5);  // 30.30: +1 % of a ±2 % band
  // While the overlay has points no lead bars are drawn (the stock has none anyway).
  writePng(screen.driver, "trend_overlay_scale");

  // An option keeps both scales apart; so does a previous close of 0.
  auto opt = chartOf("10000873", 0x6101, h, o);
  EXPECT_EQ(opt->getScalSize(), std::make_pair(1.0, 1.0));
  o.prevClose = 0;
  auto zero = chartOf("600001", 0x1101, h, o);
  EXPECT_EQ(zero->getScalSize(), std::make_pair(1.0, 1.0));
}

TEST_F(OverlayTest, AnIndexPickedByCodeIsAnsweredWithItsMinutes) {
  auto v = show<kvxTrendView>(cg::Rect(0, 30, 375, 300));
  v->onSetViewRequest(true);
  v->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 62; }));
  host->chart = v;
  bar->pStockInfo = v->pStockInfo;
  bar->ayPopData = bar->overlayEntries();
  bar->selectEntry(0);  // 上证指数, kind 0
  ASSERT_TRUE(until([&] { return v->ayTrendValuesEx.size() == 62; }));
  bool asked = false;
  for (const auto& r : sim.requests(20109))
    if (r.fields.get("StockCode").text() == "1A0001") {
      asked = true;
      EXPECT_EQ(r.fields.get("NewMarketNo").text(), "0");
      EXPECT_EQ(kvxNewReqno::reqnoWithString(r.reqno)->getReqdefOne(), 4661);
    }
  EXPECT_TRUE(asked);
  v->setNeedsDisplay();
  bar->UpDateContent(*v);
  EXPECT_NE(bar->lbInfo->text().find("上证指数"), std::string::npos);
  screen.driver.settle();
  writePng(screen.driver, "trend_overlay_index");
}

namespace {

TEST_F(OverlayTest, ABarNeverGivenASizeIgnoresTheChartsUpdates) {
  // A host may give the bar no height (a portrait chart of a kind without it).
  Head h;
  h.prevClose = 10000;
  h.high = 10200;
  h.low = 9900;
  auto v = chartOf("600001", 0x1101, h);
  auto unsized = std::make_shared<kvxTrendOverlayView>(cg::Rect());
  unsized->pStockInfo = v->pStockInfo;
  unsized->UpDateContent(*v);
  EXPECT_FALSE(unsized->lbInfo);
  unsized->setFrame(cg::Rect(0, 0, 375, 20));
  unsized->UpDateContent(*v);
  ASSERT_TRUE(unsized->lbInfo);
  EXPECT_NE(unsized->lbInfo->text().find("现手"), std::string::npos) << unsized->lbInfo->text();
}

}  // namespace
