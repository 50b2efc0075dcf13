// The K-line chart's tools on a detail page, tapped through the chart: the rights and
// indicator menus (choices saved and applied), the drawing overlay and the cost-price
// editor whose saved price the chart draws as its cost line.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KVXCSystermConfig.h"
#include "KVXUserStockDetailTableView.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimTrend.h"
#include "foundation/NotificationCenter.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxLineDrawView.h"
#include "kvxPopMenuListView.h"
#include "kvxSetUserPriceView.h"
#include "kvxTechObj.h"
#include "kvxTechSetting.h"
#include "kvxTechView.h"
#include "kvxUIButton.h"
#include "kvxUITextField.h"
#include "KVXCSystermConfig.h"
#include "ui/Window.h"

namespace {

using detailtest::detailStock;
using detailtest::listRow;

// Works on the chart as a user does: a test opens the day chart, taps one of the chart's own tap
// rectangles in window coordinates and then looks at the pop-up, the saved setting or the pixels
// that result.
struct ChartToolsTest : detailtest::ChartFixture {
  void SetUp() override {
    ChartFixture::SetUp();
    // The configuration and function switches are shared objects, so they are set here, before a
    // test body calls dayChart() and the chart is built with them.
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
    auto f = kvxFuctionListObj::getShareInstance();
    f->setBShowFiveTrend(true);
    f->setBTechDrawLine(true);
    f->setBShowChiCangLine(true);
    qvtest::writeBundleImage(bundle, "kvxButtonRed.png", cg::Color::rgb255(220, 40, 40), 40);
    qvtest::writeBundleImage(bundle, "kvxQuickClose.png", cg::Color::rgb255(120, 120, 120), 30);
  }
  // Taps the chart at the centre of one of its tap rectangles (chart coordinates).
  void tapChart(kvxTechView& chart, const cg::Rect& r) {
    // An empty rectangle means there is nothing to tap, and its centre would be a meaningless
    // point. ASSERT leaves only this helper, not the calling test, so a caller still has to check
    // what the tap brought up.
    ASSERT_FALSE(r.isEmpty());
    // The null target view asks for window coordinates, which is what the driver taps in.
    screen.driver.tapAt(chart.convertPointToView(cg::Point(r.midX(), r.midY()), nullptr));
    // Past the pop-ups' fade-in, and apart from the next tap.
    screen.driver.advance(1);
    screen.driver.settle();
  }
  // Null when no menu is on screen, so the tests use it both to reach the open menu and to check
  // that it has closed.
  kvxPopMenuListView* menu() { return screen.driver.find<kvxPopMenuListView>(screen.window.get()); }
  // Searches for the title inside the menu only, because the chart behind it can show the same
  // words as its current mode.
  void choose(const std::string& title) {
    ASSERT_TRUE(menu());
    auto* cell = screen.driver.findByText(title, menu());
    ASSERT_TRUE(cell) << title;
    screen.driver.tap(cell);
    screen.driver.advance(1);
  }
};

TEST_F(ChartToolsTest, RightsMenuSavesTheModeAndReloadsTheChart) {
  // Starting from mode 0 makes the later choice of row 1 a real change.
  kvxTechSetting::getInstance()->setNKLineChuQuan(0);
  auto& area = dayChart();
  ASSERT_TRUE(area.pTech && !area.pTech->ayTechValue.empty());
  tapChart(*area.pTech, area.pTech->rcChuQuanEx);
  ASSERT_TRUE(menu());
  EXPECT_EQ(menu()->nTag, KVXTimeTechView::kChuQuanMenuTag);
  ASSERT_EQ(menu()->ayData.size(), 3u);
  // Row 1 carries this title, and the same 1 is expected below as the mode in memory and as the
  // text "1" in the saved plist.
  EXPECT_EQ(menu()->ayData[1].dictionary().get(kvxPopMenuTitle).stringValue(), "前复权");
  png("detail_chart_rights_menu");
  // Counted just before the choice, so that the requests made while opening the chart can't pass
  // for the reload.
  const auto before = sim.requestCount(64);
  choose("前复权");
  EXPECT_FALSE(menu());
  EXPECT_EQ(kvxTechSetting::getInstance()->nKLineChuQuan(), 1u);
  // Read back from storage, since the setting object alone would not show that the choice was
  // written.
  auto saved = kvxLoadDictionaryPlist("kvxCustomSetting");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get("KLineChuQuan").stringValue(), "1");
  EXPECT_TRUE(until([&] { return sim.requestCount(64) > before; }));
  // The chosen menu leaves the tab bar where it was.
  EXPECT_EQ(area.nPreSelectIndex, 2);
  // The reloaded chart names the mode once its bars are in and it is drawn again.
  EXPECT_TRUE(until([&] {
    screen.driver.renderScreen(1);
    // The label on the chart ends in an arrow, unlike the menu's row, and the search is limited to
    // the chart view.
    return screen.driver.findByText("前复权 ▾", area.pTech.get()) != nullptr;
  }));
  png("detail_chart_rights_chosen");
}

TEST_F(ChartToolsTest, IndicatorMenuAppliesSavesAndAnnouncesTheChoice) {
  auto& area = dayChart();
  ASSERT_TRUE(area.pTech);
  tapChart(*area.pTech, area.pTech->rcObjEx);
  ASSERT_TRUE(menu());
  EXPECT_EQ(menu()->nTag, KVXTimeTechView::kZhiBiaoMenuTag);
  // Every entry is a named indicator; the chart's current one is pre-selected.
  const ns::Array entries = menu()->ayData;
  ASSERT_GE(entries.size(), 2u);
  // -1 stands for not found. The loop notes the row of the chart's indicator and the first row
  // that is not it: with the current one in row 0, other becomes 1; with it in row 2, other stays
  // 0.
  int64_t current = -1, other = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& d = entries[i].dictionary();
    EXPECT_FALSE(d.get(kvxPopMenuTitle).stringValue().empty());
    if (d.get("kvxValue").integerValue() == area.pTech->KLineZhibiao()) current = static_cast<int64_t>(i);
    else if (other < 0) other = static_cast<int64_t>(i);
  }
  ASSERT_GE(current, 0);
  ASSERT_GE(other, 0);
  png("detail_chart_indicator_menu");
  const int64_t number = entries[static_cast<size_t>(other)].dictionary().get("kvxValue").integerValue();
  int announced = 0;
  // The block captures a local counter by reference, so the observer has to be removed before this
  // test returns; no ASSERT of the test itself stands between the two calls.
  auto token = ns::NotificationCenter::defaultCenter().addObserverForName(
      "kvxTechZhiBiaoChangeNoti", ns::Value(), {}, [&](const ns::Notification& n) {
        // Counts only notices whose sender is this chart.
        if (n.object.objectAs<kvxTechView>() == area.pTech) ++announced;
      });
  choose(entries[static_cast<size_t>(other)].dictionary().get(kvxPopMenuTitle).stringValue());
  ns::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(area.pTech->KLineZhibiao(), number);
  // The choice is stored as decimal text; a missing entry becomes an empty string and fails the
  // comparison.
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechLastZhiBiao").value_or(""),
            std::to_string(number));
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(area.nPreSelectIndex, 2);
  png("detail_chart_indicator_chosen");
}

TEST_F(ChartToolsTest, AToolMenuClosedUnchosenOrOutOfRangeChangesNothing) {
  auto& area = dayChart();
  ASSERT_TRUE(area.pTech);
  const int64_t zhibiao = area.pTech->KLineZhibiao();
  // A mode other than 0 shows up both an unwanted write and a reset to the default.
  kvxTechSetting::getInstance()->setNKLineChuQuan(2);
  // The braced list copies both rectangles before the first menu opens, so a redraw in between
  // does not move the second target.
  for (const cg::Rect& r : {area.pTech->rcChuQuanEx, area.pTech->rcObjEx}) {
    tapChart(*area.pTech, r);
    ASSERT_TRUE(menu());
    // The delegate method is called directly, as no tap can reach row 99 or row -1.
    area.kvxPopMenuListView_didSelectAtIndex(*menu(), 99, ns::Value());
    area.kvxPopMenuListView_didSelectAtIndex(*menu(), -1, ns::Value());
    // Closes the menu without a choice; time then has to pass before it is gone and the next
    // rectangle can be tapped.
    kvxPopMenuListView::kvxPopMenuListDisAppear();
    screen.driver.advance(1);
    EXPECT_FALSE(menu());
  }
  EXPECT_EQ(kvxTechSetting::getInstance()->nKLineChuQuan(), 2u);
  EXPECT_EQ(area.pTech->KLineZhibiao(), zhibiao);
  // Unlike the minute menu, these never move the tab bar.
  EXPECT_EQ(area.nPreSelectIndex, 2);
  EXPECT_EQ(area.segmentView->getCurrentIndex(), 2);
}

// Three taps on the same button are followed: the overlay appears, hides with its points dropped,
// and appears again as the same object.
TEST_F(ChartToolsTest, DrawingOverlayCoversTheKLinePaneWhileTheButtonIsSelected) {
  auto& area = dayChart();
  ASSERT_TRUE(area.pTech && area.pTech->btnDrawLine && area.pTech->TechObjPKLine);
  tapChart(*area.pTech, area.pTech->rcDrawLine);
  ASSERT_TRUE(area.pLineDrawView);
  EXPECT_FALSE(area.pLineDrawView->isHidden());
  EXPECT_EQ(area.pLineDrawView->superview().get(), area.pTech.get());
  EXPECT_EQ(area.pLineDrawView->frame(), area.pTech->TechObjPKLine->getDrawRect());
  // A stroke over the pane draws a line.
  const cg::Rect f = area.pLineDrawView->frame();
  // The stroke runs from near the pane's top left to near its bottom right, inset so that both
  // ends stay within the overlay.
  const cg::Point a = area.pTech->convertPointToView(cg::Point(f.minX() + 40, f.minY() + 30), nullptr);
  const cg::Point b = area.pTech->convertPointToView(cg::Point(f.maxX() - 60, f.maxY() - 30), nullptr);
  screen.driver.drag(a, b);
  screen.driver.settle();
  EXPECT_FALSE(area.pLineDrawView->ayPoint().empty());
  png("detail_chart_drawing");
  // Kept to prove by identity that the second tap hides this view and does not make another.
  auto overlay = area.pLineDrawView;
  tapChart(*area.pTech, area.pTech->rcDrawLine);
  EXPECT_EQ(area.pLineDrawView, overlay);  // made once
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_TRUE(overlay->ayPoint().empty());
  tapChart(*area.pTech, area.pTech->rcDrawLine);
  EXPECT_FALSE(overlay->isHidden());
}

TEST_F(ChartToolsTest, CostPriceEditorOpensWithTheLatestPriceAndItsLineIsDrawn) {
  auto& area = dayChart();
  ASSERT_TRUE(area.pTech && area.pTech->btnSetUserPrice && !area.pTech->btnSetUserPrice->isHidden());
  ASSERT_TRUE(area.GetNewPriceData());
  // Taken before the editor is opened, as the reference picture for the pixel comparison at the
  // end.
  auto before = render();
  tapChart(*area.pTech, area.pTech->rcUserPrice);
  auto* editor = dynamic_cast<kvxSetUserPriceView*>(screen.window->viewWithTag(kvxPopupViewTag));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->pTextField->text(), area.latestPriceText());
  EXPECT_FALSE(area.latestPriceText().empty());
  png("detail_chart_cost_editor");

  // A price in the middle of the pane, with the line switched on.
  auto& pane = *area.pTech->TechObjPKLine;
  const double divisor = kvxPriceDivisor(0x1101);
  // The pane's limits are in scaled units and the editor takes a price: with a divisor of 100 and
  // limits of 900 and 1100, say, the middle is 10 and the text "10.00". The middle also keeps the
  // line clear of the pane's edges.
  const double mid = (pane.MaxValue + pane.MinValue) / 2 / divisor;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", mid);
  editor->pTextField->setText(text);
  editor->pSwitch->setOn(true);
  editor->OnButtonClick(*editor->btnOK);
  screen.driver.advance(1);
  EXPECT_FALSE(screen.window->viewWithTag(kvxPopupViewTag));
  auto stored = kvxSetUserPriceView::kvxGetUserSetPriceByStock(area.pStockInfo);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->get("Value").stringValue(), text);

  // The line: pixels along its row that differ from the chart drawn without a record.
  auto after = render();
  // Starts again from the text, not from mid, because two decimals may have rounded the price and
  // the line is drawn for the saved one.
  const double y = pane.ValueToVertPos(pane.KLineDrawRect, std::strtof(text, nullptr) * divisor);
  int hits = 0;
  for (double x = pane.KLineDrawRect.minX() + 2; x < pane.KLineDrawRect.maxX() - 2; x += 1) {
    const cg::Point at = area.pTech->convertPointToView(cg::Point(x, y), nullptr);
    // The computed row can fall between two pixels, so its neighbours count as well; the break
    // keeps a column from being counted more than once.
    for (double dy : {-1.0, 0.0, 1.0})
      if (after->pixelAtPoint(at.x, at.y + dy) != before->pixelAtPoint(at.x, at.y + dy)) {
        ++hits;
        break;
      }
  }
  // Needs more than 20 changed columns, so that a few stray pixels are not taken for a line.
  EXPECT_GT(hits, 20) << "cost line at y " << y;
  png("detail_chart_cost_line");

  // The button again opens the editor; the pop-up rule makes a second request only close it.
  tapChart(*area.pTech, area.pTech->rcUserPrice);
  ASSERT_TRUE(screen.window->viewWithTag(kvxPopupViewTag));
  area.kvxDealTechSetUserPrice();
  EXPECT_FALSE(screen.window->viewWithTag(kvxPopupViewTag));
}

}  // namespace
