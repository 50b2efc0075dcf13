// The landscape trend view: side panel by kind, tabs and their names, geometry, which parts
// ask the server (the simulator), gestures passed to the host, the overlay and the picture.
#include "kvxHoriTrendView.h"

#include <gtest/gtest.h>

#include "SimTrend.h"
#include "kvxDetailView.h"
#include "kvxFenJiaView.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2RightObj.h"
#include "kvxNewReqno.h"
#include "kvxPriceView.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxTrendOverlayView.h"
#include "kvxTrendView.h"
#include "ui/Controls.h"
#include "kvx_test_png.h"
#include "kvx_test_queues.h"

using namespace qvtest;

namespace {

struct HoriHost : ns::Object, kvxHqBaseViewDelegate, kvxTrendOwnerDelegate {
  std::string className() const override { return "kvxHoriTestHost"; }
  int updates = 0, closes = 0, tipsOn = 0, tipsOff = 0, taps = 0;
  std::optional<bool> UpdateData(ui::View&) override {
    ++updates;
    return true;
  }
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View&, bool show) override {
    ++(show ? tipsOn : tipsOff);
    return true;
  }
  std::optional<bool> showHorizenView(ui::View&) override {
    ++taps;
    return true;
  }
};

[[maybe_unused]] const bool kHoriHostCloser =
    kvxRegisterSelector("kvxHoriTestHost", "kvxTimeTechTitleView:OnCloser:", [](ns::Object& self, const ns::Array&) {
      ++static_cast<HoriHost&>(self).closes;
      return ns::Value();
    });

// The landscape view is wider than the portrait screen: its own picture.
void horiPng(cg::BitmapContext& bmp, const std::string& name) {
  if (auto pngFile = kvx::testing::pngPath(name)) bmp.writePNG(*pngFile);
}

class HoriTest : public SimTest {
 protected:
  std::shared_ptr<kvxHoriTrendView> hori(bool landscape = true) {
    auto v = kvxHqBaseView::create<kvxHoriTrendView>();
    v->bHoriShow = landscape;
    v->fDetailWidth = 150;
    v->setKvxdelegate(host);
    v->setFrame(landscape ? cg::Rect(0, 0, 667, 375) : cg::Rect(0, 0, 375, 300));
    // The landscape frame: a window as wide as the view, so taps reach the side panel.
    if (landscape) screen.window->setFrame(cg::Rect(0, 0, 667, 375));
    screen.window->addSubview(v);
    return v;
  }
  void place(kvxHoriTrendView& v, const std::string& code, int32_t kind) {
    v.setStockInfo(stock(code, kind), false);
    v.layoutSubviews();
  }
  std::vector<std::string> tabs(kvxHoriTrendView& v) { return v.pSegControl->ayItems; }
  size_t requestsOf(int action, const std::string& code) {
    size_t n = 0;
    for (const auto& r : sim.requests(action))
      if (r.fields.get("StockCode").text() == code) ++n;
    return n;
  }
  std::shared_ptr<HoriHost> host = std::make_shared<HoriHost>();
  kvxsim::Trend trend{sim, market};
};

}  // namespace

TEST_F(HoriTest, TabNamesByKind) {
  auto v = hori();
  auto sw = kvxFuctionListObj::getShareInstance();
  place(*v, "600001", 0x1101);
  EXPECT_EQ(tabs(*v), (std::vector<std::string>{"五档", "明细", "分价"}));
  sw->setBSupportFenJia(false);
  v->layoutSubviews();
  EXPECT_EQ(tabs(*v), (std::vector<std::string>{"五档", "明细"}));
  EXPECT_EQ(v->tabCount(), 2);
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  v->layoutSubviews();
  EXPECT_EQ(tabs(*v), (std::vector<std::string>{"十档", "明细"}));
  kvxLevel2RightObj::kvxChangeLevel2Rights("0");
  sw->setBSupportFenJia(true);
  // Hong Kong: the current number of price levels names the first tab.
  kvxSetHKQuoteLevelCount(5);
  place(*v, "00700", 0x2101);
  EXPECT_EQ(tabs(*v)[0], "五档");
  kvxSetHKQuoteLevelCount(0);
  v->layoutSubviews();
  EXPECT_EQ(tabs(*v)[0], "一档");
  // Share-count kinds: one level and the ticks, no tab row, and one tab to cycle.
  place(*v, "430001", 0x5F41);
  EXPECT_EQ(tabs(*v), (std::vector<std::string>{"一档", "明细"}));
  EXPECT_TRUE(v->pSegControl->isHidden());
  EXPECT_DOUBLE_EQ(v->pPriceView->frame().y(), 1);  // no tab row above it
  EXPECT_EQ(v->tabCount(), 1);
  v->toggleAction();
  EXPECT_EQ(v->nCurIndex, 0);
  EXPECT_FALSE(v->pPriceView->isHidden());
}

TEST_F(HoriTest, SidePanelGeometryAndKindsWithout) {
  auto v = hori();
  place(*v, "600001", 0x1101);
  // Side panel: N = 667 - 150 + 2, P = 148, tab row 20, panel height 375 - 20 - 12.
  EXPECT_EQ(v->pTrendView->frame(), cg::Rect(0, 20, 517, 355));
  EXPECT_EQ(v->pSegControl->frame(), cg::Rect(520, 1, 146, 18));
  EXPECT_EQ(v->pPriceView->frame(), cg::Rect(520, 21, 146, 341));
  EXPECT_EQ(v->pBackView->frame(), cg::Rect(519, 0, 148, 363));
  EXPECT_FALSE(v->pSegControl->isHidden());
  EXPECT_FALSE(v->pPriceView->isHidden());
  // An index: the chart takes the whole width; no panel.
  place(*v, "1A0001", 0x1100);
  EXPECT_DOUBLE_EQ(v->pTrendView->frame().width(), 667);
  EXPECT_TRUE(v->pSegControl->isHidden());
  EXPECT_TRUE(v->pPriceView->isHidden());
  EXPECT_TRUE(v->pBackView->isHidden());
  // Portrait with the book elsewhere: no panel width, no tab bar.
  kvxFuctionListObj::getShareInstance()->setNWuDangPosition(1);
  auto p = hori(false);
  place(*p, "600001", 0x1101);
  EXPECT_DOUBLE_EQ(p->fDetailWidth, 0);
  EXPECT_DOUBLE_EQ(p->pTrendView->frame().width(), 375);
  EXPECT_TRUE(p->pSegControl->isHidden());
  kvxFuctionListObj::getShareInstance()->setNWuDangPosition(0);
}

TEST_F(HoriTest, AStockOptionShowsTheLegendRowInsteadOfTheOverlayBar) {
  auto v = hori();
  place(*v, "10000001", 0x6101);
  ASSERT_TRUE(v->labelGGQQInfo);
  EXPECT_FALSE(v->labelGGQQInfo->isHidden());
  EXPECT_DOUBLE_EQ(v->labelGGQQInfo->frame().height(), 20);
  EXPECT_DOUBLE_EQ(v->pTrendView->frame().y(), 20);
  EXPECT_TRUE(v->pOverlayView->isHidden());
  EXPECT_NE(v->labelGGQQInfo->text().find("期权走势"), std::string::npos);
  ASSERT_TRUE(v->labelGGQQInfo->attributedText());
  // The option's part in the chart's line colour, the underlying's in the overlay line's.
  const auto& legend = *v->labelGGQQInfo->attributedText();
  cg::Color own = kvxThemeTrendLineColor().value_or(kvxThemeHQBalanceColor());
  EXPECT_EQ(legend.attributesAt(1).foregroundColor, own);
  EXPECT_EQ(legend.attributesAt(legend.length() - 1).foregroundColor, kvxTHemeTrendLineExternColor(-1).value_or(own));
  // A plain share: the overlay bar's row.
  place(*v, "600001", 0x1101);
  EXPECT_TRUE(v->labelGGQQInfo->isHidden());
  EXPECT_FALSE(v->pOverlayView->isHidden());
  EXPECT_DOUBLE_EQ(v->pOverlayView->frame().height(), 20);
}

TEST_F(HoriTest, OnlyTheChartAndTheShownPanelAskTheServer) {
  connectQuoteChannel();
  SentActions sent;
  auto v = hori();
  v->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return !v->pTrendView->ayTrendValues.empty(); }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());  // what the chart's answer set off has run
  EXPECT_EQ(sent.count(43), 0u);  // the book lives from the chart's records
  EXPECT_EQ(sent.count(44), 0u);
  EXPECT_EQ(requestsOf(43, "600001"), 0u);
  EXPECT_EQ(requestsOf(44, "600001"), 0u);
  EXPECT_FALSE(v->pDetailView);
  // The price panel took the chart's record.
  EXPECT_EQ(v->pPriceView->getPriceData().lNewPrice, v->pTrendView->GetNewPriceData()->lNewPrice);
  EXPECT_NE(v->pPriceView->getPriceData().lNewPrice, 0);
  EXPECT_GT(host->updates, 0);
  // The ticks tab asks for ticks.
  auto* tab = screen.driver.findByText("明细", v->pSegControl.get());
  ASSERT_TRUE(tab);
  screen.driver.tap(tab);
  EXPECT_EQ(v->nCurIndex, 1);
  ASSERT_TRUE(v->pDetailView);
  EXPECT_FALSE(v->pDetailView->isHidden());
  EXPECT_TRUE(v->pPriceView->isHidden());
  ASSERT_TRUE(until([&] { return requestsOf(44, "600001") > 0; }));
  v->layoutSubviews();
  EXPECT_EQ(v->pDetailView->frame(), cg::Rect(521, 21, 144, 341));
  EXPECT_DOUBLE_EQ(v->pDetailView->fCellHeight, 20);
  // A tap on the ticks goes on to the distribution, which asks for it.
  screen.driver.tap(v->pDetailView.get());
  EXPECT_EQ(v->nCurIndex, 2);
  ASSERT_TRUE(v->pFenJiaView);
  EXPECT_TRUE(v->pFenJiaView->bSupportSort);
  ASSERT_TRUE(until([&] { return requestsOf(35, "600001") > 0; }));
  EXPECT_FALSE(v->pDetailView->bRequest);
  // And round to the book.
  screen.driver.tap(v->pFenJiaView.get());
  EXPECT_EQ(v->nCurIndex, 0);
  EXPECT_FALSE(v->pPriceView->isHidden());
  EXPECT_FALSE(v->pFenJiaView->bRequest);
  EXPECT_EQ(requestsOf(43, "600001"), 0u);
  screen.driver.settle();
  horiPng(*v->renderToBitmap(1), "horitrend_landscape_book");
}

TEST_F(HoriTest, AKindReportedByTheAnswerRequestsThePanelsAgain) {
  connectQuoteChannel();
  auto v = hori();
  v->setStockInfo(stock("600001", 0), true);
  EXPECT_TRUE(v->pPriceView->isHidden());  // kind 0: no panel yet
  ASSERT_TRUE(until([&] { return v->nMarketType == 0x1101; }));
  ASSERT_TRUE(until([&] { return requestsOf(20109, "600001") >= 2; }));
  EXPECT_FALSE(v->pPriceView->isHidden());
  EXPECT_EQ(tabs(*v)[0], "五档");
}

TEST_F(HoriTest, GesturesGoToTheHost) {
  auto v = hori();
  place(*v, "600001", 0x1101);
  screen.driver.settle();
  // A double tap closes the frame only in quote show style 1.
  screen.driver.doubleTap(v->pTrendView.get());
  EXPECT_EQ(host->closes, 0);
  kvxFuctionListObj::getShareInstance()->setNQuoteShowStyle(1);
  screen.driver.advance(1);
  screen.driver.doubleTap(v->pTrendView.get());
  EXPECT_EQ(host->closes, 1);
  kvxFuctionListObj::getShareInstance()->setNQuoteShowStyle(0);
  // A long press shows the cursor and tells the host.
  screen.driver.advance(1);
  screen.driver.longPress(v->pTrendView.get(), 1.0);
  EXPECT_GT(host->tipsOn, 0);
  // Without a host nothing is told and the tap is not taken.
  v->setKvxdelegate(std::weak_ptr<kvxHqBaseViewDelegate>());
  EXPECT_FALSE(v->showHorizenView(*v->pTrendView).value());
  v->OnDoubleClick();
}

TEST_F(HoriTest, AnOverlayChoiceAsksAtOnce) {
  connectQuoteChannel();
  auto v = hori();
  v->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return !v->pTrendView->ayTrendValues.empty(); }));
  v->pOverlayView->OnBtnOverlay();
  auto entries = v->pOverlayView->ayPopData;
  int64_t shanghai = -1;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].dictionary().find("kvxValue") && entries[i].dictionary().find("kvxValue")->stringValue() == "1A0001")
      shanghai = static_cast<int64_t>(i);
  ASSERT_GE(shanghai, 0);
  v->pOverlayView->selectEntry(shanghai);
  ASSERT_TRUE(v->pStockInfoOverlay);
  EXPECT_EQ(v->pTrendView->pOverlayStockInfo->stockCode(), "1A0001");
  ASSERT_TRUE(until([&] { return requestsOf(20109, "1A0001") > 0; }));
  for (const auto& r : sim.requests(20109))
    if (r.fields.get("StockCode").text() == "1A0001") {
      EXPECT_EQ(kvxNewReqno::reqnoWithString(r.reqno)->getReqdefOne(), 4661);
      break;
    }
  ASSERT_TRUE(until([&] { return !v->pTrendView->ayTrendValuesEx.empty(); }));
  screen.driver.settle();
  horiPng(*v->renderToBitmap(1), "horitrend_overlay");
}

TEST_F(HoriTest, PictureWithTheSidePanel) {
  connectQuoteChannel();
  auto v = hori();
  v->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return !v->pTrendView->ayTrendValues.empty(); }));
  screen.driver.settle();
  auto bmp = v->renderToBitmap(1);
  // The side panel's frame line and the book's up or down prices are there; an index has neither.
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(519, 30, 2, 300), kvxThemeHQGridColor()));
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(521, 21, 144, 341), kvxThemeHQUpColor()) ||
              hasColour(*bmp, cg::Rect(521, 21, 144, 341), kvxThemeHQDownColor()));
  horiPng(*bmp, "horitrend_side_panel");
}
