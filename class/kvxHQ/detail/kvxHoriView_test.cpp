// The landscape chart frame against the simulator's minutes and bars: the bar's entries and
// the page/cycle table, requests of the visible page only, cursor values routed by chart
// kind, marks kept or cleared by security, closing and the arrows reported to the owner, the
// K-line page's rights and indicator menus, line drawing and double tap, and PNGs.
#include "kvxHoriView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "KVXCSystermConfig.h"
#include "KVXPriceData.h"
#include "SimKLine.h"
#include "SimTrend.h"
#include "foundation/NotificationCenter.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvx_test_png.h"

using namespace qvtest;

namespace {

// The chart area that opened the frame: what it was told by name.
struct HoriFrameOwner : ns::Object, kvxHqBaseViewDelegate {
  std::string className() const override { return "kvxHoriFrameTestOwner"; }
  std::vector<int64_t> closedAt;
  std::vector<ns::Value> changes;
  kvxStockInfoPtr overlay;
  bool overlayTold = false;
};

class HoriFrameTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    kvxFuctionListObj::resetForTests();
    KVXPriceData::resetForTests();
    kvxRegisterSelector("kvxHoriFrameTestOwner", "kvxHoriViewClosedAtIndex:", [](ns::Object& self, const ns::Array& a) {
      static_cast<HoriFrameOwner&>(self).closedAt.push_back(a.at(0).integerValue());
      return ns::Value();
    });
    kvxRegisterSelector("kvxHoriFrameTestOwner", "setOverlayStockInfo:", [](ns::Object& self, const ns::Array& a) {
      auto& o = static_cast<HoriFrameOwner&>(self);
      o.overlayTold = true;
      o.overlay = a.empty() ? nullptr : a[0].objectAs<kvxStockInfo>();
      return ns::Value();
    });
    kvxRegisterSelector("kvxHoriFrameTestOwner", "kvxChangeStockInfo:", [](ns::Object& self, const ns::Array& a) {
      static_cast<HoriFrameOwner&>(self).changes.push_back(a.empty() ? ns::Value() : a[0]);
      return ns::Value();
    });
    connectQuoteChannel();
    screen.window->setFrame(cg::Rect(0, 0, 667, 375));
  }
  void TearDown() override {
    kvxPopMenuListView::kvxPopMenuListDisAppear();
    if (hori) hori->removeFromSuperview();
    hori.reset();
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    kvxFuctionListObj::resetForTests();
    kvxTechSetting::getInstance()->setNKLineChuQuan(0);
    SimTest::TearDown();
  }
  // Opened as the chart area does.
  void open(int64_t position, const kvxStockInfoPtr& s = stock("600001", 0x1101)) {
    hori = kvxHqBaseView::create<kvxHoriView>();
    hori->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(owner));
    hori->setNCurrentIndex(position);
    hori->setPStockInfo(s);
    screen.window->addSubview(hori);
    hori->setFrame(cg::Rect(0, 0, 667, 375));
    hori->onSetViewRequest(true);
    hori->setStockInfo(s, true);
  }
  size_t requestsOf(int function) { return sim.requests(function).size(); }
  void png(const std::string& name) {
    screen.driver.settle();
    if (auto pngFile = kvx::testing::pngPath(name)) hori->renderToBitmap(1)->writePNG(*pngFile);
  }
  kvxRegistryScope registry;
  kvxsim::Trend trend{sim, market};
  kvxsim::KLine kline{sim, market};
  std::shared_ptr<HoriFrameOwner> owner = std::make_shared<HoriFrameOwner>();
  std::shared_ptr<kvxHoriView> hori;
};

}  // namespace

TEST_F(HoriFrameTest, EntriesAndThePageAndCycleTable) {
  EXPECT_EQ(kvxHoriView::segmentTitles(true).size(), 10u);
  EXPECT_EQ(kvxHoriView::segmentTitles(false),
            (std::vector<std::string>{"分时", "日K", "周K", "月K", "1分钟", "5分钟", "15分钟", "30分钟", "60分钟"}));
  open(0);
  const struct {
    int64_t position;
    int64_t entry, cycle;
  } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 2, 0}, {3, 3, 5}, {4, 4, 6}, {5, 5, 9}, {6, 6, 1}, {7, 7, 2}, {8, 8, 3}, {9, 9, 4}};
  for (const auto& c : cases) {
    hori->kvxSegmentView_didSelectAtIndex(*hori->segmentView, c.position);
    EXPECT_EQ(hori->nCurrentIndex(), c.entry);
    EXPECT_EQ(hori->horTrend->isHidden(), c.entry != 0) << c.position;
    EXPECT_EQ(hori->horFiveTrend->isHidden(), c.entry != 1) << c.position;
    EXPECT_EQ(hori->horTech->isHidden(), c.entry < 2) << c.position;
    if (c.cycle >= 0) {
      EXPECT_EQ(hori->horTech->KLineCycleStyle(), c.cycle) << c.position;
    }
  }
  // Another bar's choice is ignored.
  auto other = std::make_shared<ui::View>();
  hori->kvxSegmentView_didSelectAtIndex(*other, 0);
  EXPECT_EQ(hori->nCurrentIndex(), 9);
}

TEST_F(HoriFrameTest, WithoutFiveDayMonthlyStaysSelectedAfterANewLayout) {
  kvxFuctionListObj::getShareInstance()->setBShowFiveTrend(false);
  open(0);
  ASSERT_EQ(hori->segmentView->ayItems.size(), 9u);
  hori->kvxSegmentView_didSelectAtIndex(*hori->segmentView, 3);
  EXPECT_EQ(hori->nCurrentIndex(), 4);
  EXPECT_EQ(hori->horTech->KLineCycleStyle(), 6);
  hori->setFrame(cg::Rect(0, 0, 736, 414));
  EXPECT_EQ(hori->segmentView->getCurrentIndex(), 3);
  EXPECT_EQ(hori->nCurrentIndex(), 4);
}

TEST_F(HoriFrameTest, OnlyTheVisiblePageRequests) {
  open(2);  // 日K
  ASSERT_TRUE(until([&] { return !hori->horTech->pHoriTechView->ayTechValue.empty(); }));
  EXPECT_EQ(requestsOf(20109), 0u);
  const size_t bars = requestsOf(64);
  hori->onRequestData(false);
  ASSERT_TRUE(until([&] { return requestsOf(64) > bars; }));
  EXPECT_EQ(requestsOf(20109), 0u);
  // Switched off: the periodic refresh asks nothing.
  hori->setStockInfo(hori->pStockInfo, false);
  screen.driver.settle();
  const size_t after = requestsOf(64) + requestsOf(20109);
  hori->onRequestData(false);
  screen.driver.settle();
  EXPECT_EQ(requestsOf(64) + requestsOf(20109), after);
  png("hori_frame_day_kline");
  // Rising and falling candles in the price pane.
  // The candles are drawn once the bars are laid out, which a loaded machine may delay.
  const cg::Rect pricePane(4, 48, 659, 190);
  EXPECT_TRUE(until([&] {
    screen.driver.settle();
    auto bmp = hori->renderToBitmap(1);
    return hasColour(*bmp, pricePane, kvxThemeHQKLineUpColor()) && hasColour(*bmp, pricePane, kvxThemeHQKLineDownColor());
  }));
  // The title bar shows the security's name and price.
  ASSERT_TRUE(until([&] { return hori->titleViewNew->lbName->text() == "海岳银行"; }));
  EXPECT_NE(hori->titleViewNew->lbNewPrice->text(), "");
  EXPECT_TRUE(screen.driver.findByText("日K"));
}

TEST_F(HoriFrameTest, MinutePagePng) {
  open(0);
  ASSERT_TRUE(until([&] { return requestsOf(20109) > 0 && hori->titleViewNew->lbName->text() == "海岳银行"; }));
  EXPECT_EQ(requestsOf(64), 0u);
  png("hori_frame_minutes");
  EXPECT_TRUE(screen.driver.findByText("分时"));
  EXPECT_TRUE(screen.driver.findByText("60分钟"));
}

TEST_F(HoriFrameTest, CursorValuesRoutedByChartKind) {
  open(2);
  hori->kvxHqView_ShowCursorTipsView(*hori->horTech, true);
  EXPECT_TRUE(hori->titleViewNew->bShowCursorData);
  const ns::Dictionary values{{"Stock_NewPrice", ns::Value("10.20")}, {"Stock_YesTodayPrice", ns::Value("10.00")},
                              {"kvxKLinePreClose", ns::Value("10.50")}, {"Stock_Time", ns::Value("20170320")}};
  // The same price: up against the previous close of the minute chart, down against the bar's.
  auto minute = kvxHqBaseView::create<kvxTrendView>();
  hori->kvxHqView_SetCursorData(*minute, values);
  EXPECT_EQ(hori->titleViewNew->lbNewPrice->textColor(), kvxThemeHQUpColor());
  hori->kvxHqView_SetCursorData(*hori->horTech->pHoriTechView->klineVolScroolView, values);
  EXPECT_EQ(hori->titleViewNew->lbNewPrice->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(hori->titleViewNew->lbTime->text(), "20170320");
  // Another view's report is not a chart: nothing.
  hori->titleViewNew->lbNewPrice->setText("kept");
  auto plain = std::make_shared<ui::View>();
  hori->kvxHqView_SetCursorData(*plain, values);
  EXPECT_EQ(hori->titleViewNew->lbNewPrice->text(), "kept");
  hori->kvxHqView_ShowCursorTipsView(*hori->horTech, false);
  EXPECT_FALSE(hori->titleViewNew->bShowCursorData);
}

TEST_F(HoriFrameTest, MarksKeptForTheSameSecurityClearedForAnother) {
  writeBundleImage(bundle, "KVXHGTIcon.png", cg::Color::rgb255(255, 160, 0), 12);
  open(0);
  hori->kvxHqView_setTitleStatus(*hori->horTrend, 0x80, 0x1101);
  EXPECT_FALSE(hori->titleViewNew->imageGGT->isHidden());
  // A hidden page does not change the marks.
  hori->kvxHqView_setTitleStatus(*hori->horTech, 0, 0x1101);
  EXPECT_FALSE(hori->titleViewNew->imageGGT->isHidden());
  hori->setPStockInfo(stock("600001", 0x1101));
  EXPECT_FALSE(hori->titleViewNew->imageGGT->isHidden());
  hori->setPStockInfo(stock("600001", 0x1102));
  EXPECT_TRUE(hori->titleViewNew->imageGGT->isHidden());
}

TEST_F(HoriFrameTest, ClosingReportsThePositionAndTheArrowsAskForAnotherSecurity) {
  open(7);  // 15分钟
  auto overlay = stock("000001", 0x1001);
  hori->setPStockInfoOverlay(overlay);
  hori->titleViewNew->OnClickNextStock();
  hori->titleViewNew->OnClickPreStock();
  ASSERT_EQ(owner->changes.size(), 2u);
  EXPECT_TRUE(owner->changes[0].boolValue());
  EXPECT_FALSE(owner->changes[1].boolValue());
  hori->titleViewNew->closed();
  EXPECT_EQ(owner->closedAt, std::vector<int64_t>{7});
  EXPECT_TRUE(owner->overlayTold);
  EXPECT_EQ(owner->overlay, overlay);
  EXPECT_FALSE(hori->horTech);
}

TEST_F(HoriFrameTest, WithoutAnOwnerClosingRemovesTheFrame) {
  open(0);
  hori->setKvxdelegate({});
  hori->close();
  EXPECT_EQ(hori->superview(), nullptr);
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

TEST_F(HoriFrameTest, RightsMenuStoresSavesAndReloadsBothCharts) {
  open(2);
  auto tech = hori->horTech;
  ASSERT_TRUE(until([&] { return !tech->pHoriTechView->ayTechValue.empty(); }));
  auto& lower = *tech->pHoriTechView->klineVolScroolView;
  screen.driver.settle();
  const size_t before = requestsOf(64);
  tech->kvxDealTechChuQuan(*lower.btnChuQuanView);
  auto* menu = ui::Application::shared().keyWindow()->viewWithTagAs<kvxPopMenuListView>(kvxPopOverTag);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->nTag, kvxHoriTechView::kChuQuanMenuTag);
  ASSERT_EQ(menu->ayData.size(), 3u);
  menu->didSelectRowAtIndexPath(*menu->pTableView, ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(kvxTechSetting::getInstance()->nKLineChuQuan(), 2u);
  ASSERT_TRUE(until([&] { return requestsOf(64) > before; }));
  EXPECT_EQ(sim.requests(64).back().fields.get("BankDirection").text(), "2");
  ASSERT_TRUE(until([&] { return !tech->pHoriTechView->ayTechValue.empty(); }));
  screen.driver.settle();
  EXPECT_EQ(lower.btnChuQuanView->currentTitle(), "后复权 ▾");
}

TEST_F(HoriFrameTest, IndicatorChoiceIsStoredAndPostedToThePair) {
  open(2);
  auto tech = hori->horTech;
  ASSERT_TRUE(until([&] { return !tech->pHoriTechView->ayTechValue.empty(); }));
  auto& lower = *tech->pHoriTechView->klineVolScroolView;
  int posted = 0;
  auto token = ns::NotificationCenter::defaultCenter().addObserverForName(
      "kvxTechZhiBiaoChangeNoti", ns::Value(), {}, [&](const ns::Notification&) { ++posted; });
  tech->kvxDealTechZhiBiao(*lower.btnZhiBiaoView);
  auto* menu = ui::Application::shared().keyWindow()->viewWithTagAs<kvxPopMenuListView>(kvxPopOverTag);
  ASSERT_NE(menu, nullptr);
  int64_t row = -1, number = 0;
  for (size_t i = 0; i < menu->ayData.size(); ++i) {
    const int64_t n = menu->ayData[i].dictionary().get("kvxValue").integerValue();
    if (n != tech->pTechView->KLineZhibiao()) {
      row = static_cast<int64_t>(i);
      number = n;
      break;
    }
  }
  ASSERT_GE(row, 0);
  menu->didSelectRowAtIndexPath(*menu->pTableView, ui::IndexPath::forRow(row, 0));
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechLastZhiBiao"), std::to_string(number));
  EXPECT_EQ(tech->pTechView->KLineZhibiao(), number);
  EXPECT_EQ(lower.KLineZhibiao(), number);
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(HoriFrameTest, DrawLineOverlayShownClearedAndHiddenAlsoByASecurityChange) {
  kvxFuctionListObj::getShareInstance()->setBTechDrawLine(true);
  open(2);
  auto tech = hori->horTech;
  ASSERT_TRUE(until([&] { return !tech->pHoriTechView->ayTechValue.empty(); }));
  auto& upper = *tech->pHoriTechView->klineScroolView;
  screen.driver.settle();
  upper.onClickDrawLine();
  ASSERT_TRUE(tech->pLineDrawView);
  EXPECT_FALSE(tech->pLineDrawView->isHidden());
  tech->pLineDrawView->setAyPoint({{"{1, 1}", "{20, 20}"}});
  upper.onClickDrawLine();
  EXPECT_TRUE(tech->pLineDrawView->isHidden());
  EXPECT_TRUE(tech->pLineDrawView->ayPoint().empty());
  upper.onClickDrawLine();
  EXPECT_FALSE(tech->pLineDrawView->isHidden());
  EXPECT_FALSE(upper.klineVolScrollView->isUserInteractionEnabled());
  tech->setStockInfo(stock("600002", 0x1101), true);
  EXPECT_TRUE(tech->pLineDrawView->isHidden());
  EXPECT_FALSE(upper.btnDrawLine->isSelected());
  EXPECT_TRUE(upper.klineVolScrollView->isUserInteractionEnabled());
  EXPECT_TRUE(tech->pHoriTechView->klineVolScroolView->klineVolScrollView->isUserInteractionEnabled());
}

TEST_F(HoriFrameTest, ADoubleTapClosesOnlyWithQuoteShowStyleOne) {
  open(2);
  auto tech = hori->horTech;
  for (int64_t style : {0, 1}) {
    kvxFuctionListObj::getShareInstance()->setNQuoteShowStyle(style);
    tech->kvxHqView_clickAction(*tech->pHoriTechView, 2);
    EXPECT_EQ(owner->closedAt.size(), static_cast<size_t>(style)) << style;
  }
  // A single tap never closes.
  tech->kvxHqView_clickAction(*tech->pHoriTechView, 1);
  EXPECT_EQ(owner->closedAt.size(), 1u);
}

TEST_F(HoriFrameTest, ADoubleTapOnTheFiveDayPageClosesOnlyWithQuoteShowStyleOne) {
  open(1);
  EXPECT_FALSE(hori->horFiveTrend->isHidden());
  hori->OnDoubleClick();
  EXPECT_TRUE(owner->closedAt.empty());
  kvxFuctionListObj::getShareInstance()->setNQuoteShowStyle(1);
  hori->OnDoubleClick();
  EXPECT_EQ(owner->closedAt, std::vector<int64_t>{1});
}
