/*
 * Runs the watch-list page against a simulated quote server, from the stored or default list
 * through to the rows, sort order, colours, logo and editor names. The fixture adds the shipped
 * settings and the opening of the page by its registered name to a shared base that supplies the
 * server, the screen and the tap driver. The list or the settings must be in place before the page
 * opens, because loading the page copies the list. Quotes arrive later, so the tests poll for them
 * before they check any row.
 */
#include "kvxUIUserStockViewController.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "KVXUserStockTableViewCell.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUserStockEditView.h"
#include "kvxUserStockTestSupport_test.h"
#include "kvx_test_queues.h"
#include "kvx_testing.h"
#include "ui/Window.h"

namespace {

using namespace ustest;
using namespace std::chrono_literals;

// Each test chooses its own start: it saves a list itself, or calls shippedSettings and leaves the
// stored list unset to get the defaults.
struct WatchPageTest : UserStockFixture {
  // The settings the app ships with.
  void shippedSettings() {
    auto text = ns::readFileText((kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxSystermSetting.plist").string());
    ASSERT_TRUE(text);
    bundle.write("kvx.bundle/plist/kvxSystermSetting.plist", *text);
    // The configuration is one shared instance, so it is dropped and loaded again once the file is
    // in the bundle; otherwise the settings read earlier would stay in use.
    KVXCSystermConfig::resetForTests();
    KVXCSystermConfig::initShareClass();
  }
  std::shared_ptr<kvxUIUserStockViewController> open() {
    // Registration comes first because kvxMakeScreen finds the page by name. The layout pass at
    // the end gives the base view its size, and with it the table the tests read.
    kvxRegisterUserStockScreens();
    auto vc = std::dynamic_pointer_cast<kvxUIUserStockViewController>(kvxMakeScreen("kvxUIUserStockViewController"));
    EXPECT_TRUE(vc);
    ui::setRootViewController(*screen.window, vc);
    screen.window->layoutIfNeeded();
    return vc;
  }
};

TEST_F(WatchPageTest, ShowsDemoQuotesOfTheSavedListAndItsBarOpensSearchAndEditor) {
  kvxUserStock::SaveUserStockArray(demoWatchList(6));
  connect();
  auto vc = open();
  auto t = vc->userTableView;
  ASSERT_TRUE(t);
  ASSERT_TRUE(until([&] {
    // Rows can be there before their quotes, showing "--" as the price. The size is tested first,
    // so row 5 is only read once it exists.
    return t->dataArray.size() == 6 && kvxRowValue(t->dataArray[5].dictionary(), "NewPrice") != "--";
  }));
  // Each row's price is the demo market's: the row's security named by the server.
  for (size_t i = 0; i < 6; ++i) {
    const ns::Dictionary& row = t->dataArray[i].dictionary();
    const auto* inst = kvxsim::Market::demo().find(kvxRowValue(row, "Code"));
    ASSERT_TRUE(inst) << i;
    EXPECT_EQ(kvxRowValue(row, "Name"), inst->name) << i;
  }
  // A descending price sort: the arrow in the strip and the rows in falling price order.
  size_t asked = sim.requestCount(60);
  screen.driver.tap(t->pBtnPrice.get());
  // The sort must be asked of the server: the count of 60 requests has to rise above its value
  // from before the tap.
  ASSERT_TRUE(until([&] { return sim.requestCount(60) > asked && t->requestNumber() > 0; }));
  // The sorted rows come some time after the request, so the order is polled too. Equal neighbours
  // pass, and 1e9 lets the first row through.
  ASSERT_TRUE(until([&] {
    double prev = 1e9;
    for (const auto& r : t->dataArray) {
      double p = ns::textDoubleValue(kvxRowValue(r.dictionary(), "NewPrice"));
      if (p > prev) return false;
      prev = p;
    }
    return true;
  }));
  EXPECT_EQ(t->pBtnPrice->titleForState(ui::ControlStateNormal).value_or(""), "当前价↓");
  screen.window->layoutIfNeeded();
  auto bmp = screen.window->renderToBitmap(1);
  // The first row's price in its rise or fall colour.
  const ns::Dictionary& top = t->dataArray[0].dictionary();
  // The colour follows the sign of the change: up colour above zero, down colour below it, grey
  // 170 for no change.
  int dir = kvxChangeDirection(kvxRowValue(top, "Ratio"));
  cg::Color c = dir > 0 ? kvxThemeHQUpColor() : dir < 0 ? kvxThemeHQDownColor() : cg::Color::rgb255(170, 170, 170);
  cg::Rect row0 = t->convertRectToView(t->pTableView->rectForRowAtIndexPath({0, 0}), screen.window.get());
  // Looks at the right end of the row: if it ends at x 375, the area runs from x 275 to 370 and is
  // 31 high.
  EXPECT_TRUE(qvtest::hasColour(*bmp, cg::Rect(row0.maxX() - 100, row0.origin.y + 10, 95, 31), c));
  png("userstock_filled_sorted");
  // Search box and edit button.
  screen.driver.tap(vc->pSearchButton.get());
  screen.driver.tap(vc->pBtnEditor.get());
  // The whole list is compared, so the taps must have sent these two messages, in this order, and
  // no others.
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12057, 3303}));
}

TEST_F(WatchPageTest, LogoFollowsTheBadgeAndReturningResetsTheSort) {
  kvxUserStock::SaveUserStockArray(demoWatchList(2));
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  auto vc = open();
  EXPECT_EQ(kvxUIUserStockViewController::logoImageName(), "KVXLogo.png");
  ui::Application::shared().setApplicationIconBadgeNumber(2);
  EXPECT_EQ(kvxUIUserStockViewController::logoImageName(), "KVXLogo+1.png");
  // Runs the page's own handler while the badge is 2, which sets the logo button's image again.
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage");
  // The badge belongs to the shared application object, so it goes back to 0 before anything else
  // reads it.
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  auto t = vc->userTableView;
  // The state of a page left with a price sort on, which viewWillAppear has to undo.
  t->nTickCount = 1;
  t->priceType = 101;
  t->priceCount = 100;
  vc->viewWillAppear(false);
  EXPECT_EQ(t->nTickCount, 0);
  EXPECT_EQ(t->priceType, 100);
  // The caption must lose its arrow as well, not just the fields behind it.
  EXPECT_EQ(t->pBtnPrice->titleForState(ui::ControlStateNormal).value_or(""), "当前价");
  vc->viewDidDisappear(false);
  EXPECT_FALSE(t->bRequest);
}

}  // namespace

namespace {

TEST_F(WatchPageTest, AFirstStartStoresTheDefaultListButAnEmptiedListStaysEmpty) {
  // The case under test needs a list that was never stored, which differs from a stored empty one.
  ASSERT_FALSE(kvxUserStock::GetUserStockArray(true));
  shippedSettings();
  ns::Array defaults = KVXCSystermConfig::getShareClass()->ayDefaultUserStock();
  ASSERT_GE(defaults.size(), 3u);
  kvxRestoreDefaultUserStockIfNeverSaved();
  ns::Array shown = kvxUserStock::GetUserStockArray();
  ASSERT_EQ(shown.size(), defaults.size());
  // Each with the kind the settings give it ("code|kind"): a bare code has no quote.
  // and its name ("code|kind|name"), the demo market's.
  for (size_t i = 0; i < shown.size(); ++i) {
    // An entry such as "600000|4353|name" splits into code, kind and name. Comparing by index also
    // proves the order: the reversal on saving must cancel out when the list is read.
    auto parts = ns::componentsSeparatedByString(defaults[i].text(), "|");
    ASSERT_EQ(parts.size(), 3u) << defaults[i].text();
    EXPECT_EQ(shown[i].dictionary().get("Code").text(), parts[0]) << i;
    EXPECT_EQ(shown[i].dictionary().get("StockType").stringValue(), parts[1]) << i;
    EXPECT_NE(parts[1], "0") << i;
    const auto* inst = kvxsim::Market::demo().find(parts[0]);
    ASSERT_TRUE(inst) << parts[0];
    EXPECT_EQ(std::to_string(inst->kind), parts[1]) << i;
    EXPECT_EQ(shown[i].dictionary().get("Name").text(), inst->name) << i;
  }
  // Saving an empty list marks it as stored, so the second restore must leave it alone.
  kvxUserStock::SaveUserStockArray(ns::Array{});
  kvxRestoreDefaultUserStockIfNeverSaved();
  EXPECT_TRUE(kvxUserStock::GetUserStockArray().empty());
}

}  // namespace

namespace {

// Turns the market's whole-number price into the text a row shows: 1234 with divisor 100 and 2
// decimals gives "12.34". Dividing as double keeps the fraction.
std::string watchPriceText(const kvxsim::Instrument& i, int32_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", i.decimals, v / static_cast<double>(i.divisor));
  return buf;
}

TEST_F(WatchPageTest, TheDefaultListShowsTheMarketsNamesAndPricesAndTheEditorItsNames) {
  shippedSettings();
  connect();
  auto vc = open();  // a first start: the settings' default list
  auto t = vc->userTableView;
  ASSERT_TRUE(t);
  // Taken from the settings, so the test follows the shipped list; the minimum below also keeps n
  // - 1 a valid index.
  const size_t n = KVXCSystermConfig::getShareClass()->ayDefaultUserStock().size();
  ASSERT_GE(n, 3u);
  ASSERT_TRUE(until([&] {
    return t->dataArray.size() == n && kvxRowValue(t->dataArray[n - 1].dictionary(), "NewPrice") != "--";
  }));
  // The list answer prices from the server's demo market.
  const kvxsim::Market& demo = kvxsim::Market::demo();
  bool sawDefaultStock = false;
  for (size_t i = 0; i < n; ++i) {
    const ns::Dictionary& row = t->dataArray[i].dictionary();
    const auto* inst = demo.find(kvxRowValue(row, "Code"));
    ASSERT_TRUE(inst) << i;
    EXPECT_EQ(kvxRowValue(row, "Name"), inst->name) << i;
    // Compared as text, so the number of decimals has to match as well as the value.
    EXPECT_EQ(kvxRowValue(row, "NewPrice"), watchPriceText(*inst, demo.quote(*inst).last)) << inst->code;
    // Makes sure an ordinary stock is among the rows.
    sawDefaultStock |= inst->code == "600000";
    // An index row shows its name alone: its code is the quote server's own.
    auto cell = std::dynamic_pointer_cast<KVXUserStockTableViewCell>(
        t->pTableView->cellForRowAtIndexPath({0, static_cast<int64_t>(i)}));
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->lbStockCode->text(), kvxIsIndexKind(inst->kind) ? "" : inst->code) << inst->code;
  }
  EXPECT_TRUE(sawDefaultStock);
  png("userstock_defaults");
  // The editor names each entry, the default given as a bare code included.
  auto editor = kvxHqBaseView::create<kvxUserStockEditView>(cg::Rect(0, 64, 375, 500));
  screen.window->addSubview(editor);
  editor->setFrame(cg::Rect(0, 64, 375, 500));
  // Reads the saved list, which opening the page filled with the defaults.
  editor->LoadUserStock();
  screen.window->layoutIfNeeded();
  ASSERT_EQ(editor->pAyStockList.size(), n);
  size_t indexes = 0;
  for (size_t i = 0; i < n; ++i) {
    auto cell = std::dynamic_pointer_cast<kvxEditStockTableCell>(
        editor->pTableView->cellForRowAtIndexPath({0, static_cast<int64_t>(i)}));
    ASSERT_TRUE(cell && cell->lbName && cell->lbCode) << i;
    const auto* inst = market.find(editor->pAyStockList[i].dictionary().get("Code").text());
    ASSERT_TRUE(inst) << i;
    EXPECT_EQ(cell->lbName->text(), inst->name) << i;
    EXPECT_EQ(cell->lbCode->text(), kvxIsIndexKind(inst->kind) ? "" : inst->code) << inst->code;
    if (!kvxIsIndexKind(inst->kind)) continue;
    // Its delete question names it by its name alone.
    ++indexes;
    // The event goes straight to the button, so the row's position on the screen does not matter.
    cell->btnLeft->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto boxes = KVXUIMessageBox::shownBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back()->m_nsTitle(), inst->name);
    // Cancelling keeps the entry, so index i still matches the list in the following rounds. The
    // main queue is drained before the next question opens.
    boxes.back()->OnButtonClick(boxes.back()->ButtonCancel().get());
    EXPECT_TRUE(kvx::testing::mainQueueCaughtUp());
  }
  EXPECT_EQ(indexes, 2u);  // the defaults' two exchange indexes
  png("userstock_defaults_editor");
}

TEST_F(WatchPageTest, AnEntrySavedWithoutANameTakesTheQuotesName) {
  // Three cases: no name passed, a name of the user's own, and an entry with no Name key at all.
  // The text "4353" is 0x1101 in decimal.
  ns::Array list{watchEntry("600000", 0x1101), watchEntry("600001", 0x1101, "自起的名字"),
                 ns::Value(ns::Dictionary{{"Code", ns::Value("600002")}, {"StockType", ns::Value("4353")}})};
  // Saved back to front because the store holds the reverse of the shown order; shown[0] is then
  // 600000.
  kvxUserStock::SaveUserStockArray(ns::Array(list.rbegin(), list.rend()));
  connect();
  auto vc = open();
  auto t = vc->userTableView;
  ASSERT_TRUE(until([&] { return t->dataArray.size() == 3 && kvxRowValue(t->dataArray[2].dictionary(), "NewPrice") != "--"; }));
  // Read from the store rather than from the table's rows, so the names must have been written
  // back to the saved list.
  ns::Array shown = kvxUserStock::GetUserStockArray();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].dictionary().get("Name").text(), "示范银行");
  EXPECT_EQ(shown[1].dictionary().get("Name").text(), "自起的名字");  // a name of its own stays
  EXPECT_EQ(shown[2].dictionary().get("Name").text(), market.find("600002")->name);
}

}  // namespace
