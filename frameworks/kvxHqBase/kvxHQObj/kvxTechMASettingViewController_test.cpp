// The indicator settings screen: the list page (order, mark, pick, reorder), the
// moving-average page (edit, add, delete, switch, restore, tablet), the detail pages and the
// keyboard shift, pushed on a navigation controller as the K-line views open it.
#include "kvxTechMASettingViewController.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUITextField.h"
#include "ui/TestSupport_test.h"

namespace {

// Each test gets its own window with a navigation stack, pushes a page through open() and then
// looks at the page's row data, the stored parameter sets and the names gathered in posted. Page
// handlers are called directly, so a test has to follow the order in which a user's action would
// reach them.
class TechMASettingTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so declaring this first keeps it alive until the
  // screen and the controllers are gone.
  qvtest::DeviceFactsGuard facts;
  uitest::Screen screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::vector<std::string> posted;

  void SetUp() override {
    // The stack starts with a plain root controller, so a pushed page has something to go back to
    // when it is popped.
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, nav);
    // kvxOpenTechSettingPage takes only the page type; the stack it pushes on has to be registered
    // here before open() is called.
    kvxSetCurrentNavController(nav);
    // Both names share one observer key, this, so a single removal in TearDown drops the two of
    // them. Names are appended in posting order, which lets a test check the exact sequence and
    // not just that something was posted.
    for (const char* name : {"kvxTechMAChangeNoti", "kvxTechZhiBiaoChangeNoti"})
      ns::NotificationCenter::defaultCenter().addObserver(
          this, [this](const ns::Notification& n) { posted.push_back(n.name); }, name);
  }
  void TearDown() override {
    // The handler captures this, so leaving it registered would let a later post write into a
    // destroyed fixture.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
  }
  // Type 1 is the moving-average page, 2 the list, and an indicator number its detail page. The
  // clock moves on so that the push is finished before the top controller is read. The checks here
  // do not stop a test, so the result can still be null and callers assert on it before use.
  std::shared_ptr<kvxTechMASettingViewController> open(int64_t type) {
    EXPECT_TRUE(kvxOpenTechSettingPage(type));
    screen.driver.advance(1);
    auto vc = std::dynamic_pointer_cast<kvxTechMASettingViewController>(nav->topViewController());
    EXPECT_TRUE(vc);
    return vc;
  }
  // The table is laid out first because rows added or removed since the last pass have no
  // up-to-date cell yet. The result is null when there is no cell there or it is of another class.
  static std::shared_ptr<kvxTechSettingCell> cellAt(kvxTechMASettingViewController& vc, int64_t section, int64_t row) {
    vc.tableView->layoutIfNeeded();
    return std::dynamic_pointer_cast<kvxTechSettingCell>(vc.tableView->cellForRowAtIndexPath({section, row}));
  }
  // Runs the begin, change and end steps of an edit by hand. The page takes the value over when
  // editing ends, so setting the text alone would store nothing.
  static void enter(kvxTechSettingCell& c, const std::string& text) {
    c.textFieldDidBeginEditing(*c.textField);
    c.textField->setText(text);
    c.textFieldDidEndEditing(*c.textField);
  }
  // The values of the moving-average rows after the switch.
  static std::vector<std::string> maRows(const kvxTechMASettingViewController& vc) {
    // Reads the page's row data rather than its cells, so rows scrolled out of sight count too.
    // The switch row has the key PKLineOpen and is left out, which means index 0 here is row 1 in
    // the table.
    std::vector<std::string> out;
    for (const auto& s : vc.ayTableData)
      if (s->nsCellKey == "1900")
        for (const auto& r : s->ayRows)
          if (r->nsCellKey != "PKLineOpen") out.push_back(r->nsEditValue);
    return out;
  }
  // Used with the key "34952", whose section is there while another line can still be added and
  // gone once there are five.
  static bool hasSection(const kvxTechMASettingViewController& vc, const std::string& key) {
    for (const auto& s : vc.ayTableData)
      if (s->nsCellKey == key) return true;
    return false;
  }
  // The settings object is shared with the pages, so a change made through this pointer before
  // open() is what the page then shows.
  std::shared_ptr<kvxtechParamSet> set(int64_t n) { return kvxTechSetting::getInstance()->techParamSettingFor(n); }
  void png(const std::string& name) { qvtest::writePng(screen.driver, name); }
};

TEST_F(TechMASettingTest, TheListPageShowsTheOrderWithTheMarkAndNoRestore) {
  // What the chart view stores when nothing is set.
  kvxUserSaveDataObj::getShareInstance()->setUserDataValue(std::string("1901"), "kvxTechLastZhiBiao");
  auto vc = open(2);
  ASSERT_TRUE(vc && vc->tableView);
  EXPECT_EQ(vc->titleView->text(), "设置");
  EXPECT_TRUE(vc->rightBtn->isHidden());
  EXPECT_TRUE(vc->tableView->isEditing());
  // The size is asserted, not just expected, because the lines below index both sections.
  ASSERT_EQ(vc->ayTableData.size(), 2u);
  EXPECT_EQ(vc->ayTableData[0]->nsEditLeft, "均线设置");
  EXPECT_EQ(vc->ayTableData[0]->nCellType, 389u);
  std::vector<int32_t> shown;
  // Row keys are indicator numbers kept as text, so they are turned back into numbers to compare
  // with the stored order.
  for (const auto& r : vc->ayTableData[1]->ayRows) shown.push_back(static_cast<int32_t>(ns::textIntegerValue(r->nsCellKey)));
  EXPECT_EQ(shown, GetTechObjArray());
  EXPECT_EQ(vc->ayTableData[1]->ayRows[0]->nsEditLeft, "VOL");
  EXPECT_EQ(vc->ayTableData[1]->ayRows[0]->nCellType, 325u);  // view only
  EXPECT_EQ(vc->ayTableData[1]->ayRows[1]->nCellType, 389u);  // MACD: editable
  auto vol = cellAt(*vc, 1, 0), macd = cellAt(*vc, 1, 1);
  ASSERT_TRUE(vol && macd);
  // The stored choice is 1901, which is the VOL row, so the mark must be on row 0 and not on its
  // neighbour.
  EXPECT_FALSE(vol->imgSelected->isHidden());
  EXPECT_TRUE(macd->imgSelected->isHidden());
  EXPECT_TRUE(screen.driver.findByText("  指标设置"));
  png("settings_indicator_list");
}

TEST_F(TechMASettingTest, APickIsStoredAndAnnouncedAtOnceAndTheOrderOnLeaving) {
  auto vc = open(2);
  ASSERT_TRUE(vc);
  // Copied before the pick and the move, both as the map from row to indicator number and as the
  // base of the expected order.
  const auto before = GetTechObjArray();
  vc->tableView->userSelectRow({1, 3});
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechLastZhiBiao").value_or(""),
            std::to_string(before[3]));
  EXPECT_EQ(posted, (std::vector<std::string>{"kvxTechZhiBiaoChangeNoti"}));
  EXPECT_FALSE(cellAt(*vc, 1, 3)->imgSelected->isHidden());
  // Section 0 is no pick.
  vc->tableView->userSelectRow({0, 0});
  EXPECT_EQ(posted.size(), 1u);

  // The moved row ends up at index 2 and the two rows it passes slide up by one.
  ASSERT_TRUE(vc->tableView->userMoveRow({1, 0}, {1, 2}));
  EXPECT_FALSE(kvxLoadArrayPlist("kvxZhibiaoOrderFile"));  // written only on leaving
  vc->OnLeftItemClick();
  screen.driver.advance(1);
  auto expected = before;
  // The same move on plain data: a, b, c, d becomes b, c, a, d. Only the first three entries turn;
  // the rest stay put.
  std::rotate(expected.begin(), expected.begin() + 1, expected.begin() + 3);
  EXPECT_EQ(GetTechObjArray(), expected);
  EXPECT_NE(nav->topViewController(), vc);
}

TEST_F(TechMASettingTest, TheMovingAveragePageEditsSetNineteenHundred) {
  auto vc = open(1);
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->titleView->text(), "均线设置");
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"5", "10", "20"}));
  EXPECT_TRUE(hasSection(*vc, "34952"));
  // The state is 2 while the values equal the defaults and 1 once they differ. The restore button
  // stays visible in both but can be pressed only in state 1.
  EXPECT_EQ(vc->nCanResumeObjData, 2);
  EXPECT_FALSE(vc->rightBtn->isHidden());
  EXPECT_FALSE(vc->rightBtn->isEnabled());
  EXPECT_TRUE(screen.driver.findByText("均线设置"));
  EXPECT_TRUE(screen.driver.findByText("恢复默认"));
  png("settings_ma");

  // Row 0 is the switch, so row 3 is the third line, the one holding 20.
  auto third = cellAt(*vc, 0, 3);
  ASSERT_TRUE(third && third->textField);
  enter(*third, "30");
  EXPECT_EQ(vc->nCanResumeObjData, 1);
  EXPECT_TRUE(vc->rightBtn->isEnabled());
  // Ending one edit rewrites the name along with the value, and the count stays at three. Name,
  // list and count must agree, since the legend is built from the name.
  EXPECT_EQ(set(1900)->kindName, "MA(5,10,30)");
  EXPECT_EQ(set(1900)->ayParams[2], 30);
  EXPECT_EQ(set(1900)->valueNums, 3);
  EXPECT_EQ(posted, (std::vector<std::string>{"kvxTechMAChangeNoti"}));
  // The custom settings file must exist already, while the page is still open: a value is saved
  // per edit, unlike the list order, which waits for leaving.
  ASSERT_TRUE(kvxLoadDictionaryPlist("kvxCustomSetting"));
  png("settings_ma_changed");
}

TEST_F(TechMASettingTest, AddingStopsAtFiveLinesAndDeletingSaves) {
  auto vc = open(1);
  ASSERT_TRUE(vc);
  // A new line starts with the value 1, and the section for adding stays because a fifth line is
  // still possible.
  vc->OnAddMAObj(nullptr);
  EXPECT_EQ(maRows(*vc).size(), 4u);
  EXPECT_TRUE(hasSection(*vc, "34952"));
  vc->OnAddMAObj(nullptr);
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"5", "10", "20", "1", "1"}));
  EXPECT_FALSE(hasSection(*vc, "34952"));
  // A call past the limit must change nothing, even though the handler is reached without its row
  // being on screen.
  vc->OnAddMAObj(nullptr);
  EXPECT_EQ(maRows(*vc).size(), 5u);
  // Nothing is stored until a value is edited.
  EXPECT_EQ(set(1900)->valueNums, 3);
  auto fifth = cellAt(*vc, 0, 5);
  ASSERT_TRUE(fifth);
  enter(*fifth, "60");
  // One edit stores the whole page: the untouched fourth line goes in with its 1, so the count
  // jumps from three to five.
  EXPECT_EQ(set(1900)->valueNums, 5);
  EXPECT_EQ(set(1900)->kindName, "MA(5,10,20,1,60)");

  // Deleting the second line.
  auto second = vc->ayTableData[0]->ayRows[2];
  // Row 2 is the second line, 10. Deleting saves at once, without an edit, and the later lines
  // move up to close the gap.
  vc->OnDeleteMAObj(second);
  EXPECT_EQ(set(1900)->valueNums, 4);
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"5", "20", "1", "60"}));
  EXPECT_TRUE(hasSection(*vc, "34952"));
}

TEST_F(TechMASettingTest, TheSwitchHidesTheLinesAndStopsAdds) {
  auto vc = open(1);
  ASSERT_TRUE(vc);
  auto sw = cellAt(*vc, 0, 0);
  ASSERT_TRUE(sw && sw->btnSwitch);
  EXPECT_TRUE(sw->btnSwitch->isOn());
  sw->btnSwitch->setOn(false);
  // The handler is called by hand after the switch has its new state, because it is the handler
  // that stores the flag and rebuilds the rows.
  sw->OnSwitchChanged();
  EXPECT_TRUE(set(1900)->bHiddenParam);
  EXPECT_TRUE(maRows(*vc).empty());
  EXPECT_TRUE(hasSection(*vc, "34952"));
  // The section for adding is still shown here, so it is the switched-off state and not a missing
  // row that must refuse the new line.
  vc->OnAddMAObj(nullptr);
  EXPECT_TRUE(maRows(*vc).empty());
  // The panes limit their drawn averages by this number, so 0 takes the lines off the chart while
  // the periods stay stored.
  EXPECT_EQ(kvxTechSetting::getInstance()->getTechParamSettingMAnum(), 0);
}

TEST_F(TechMASettingTest, RestoreGivesBackThreeLinesAndShowsThem) {
  auto vc = open(1);
  ASSERT_TRUE(vc);
  vc->OnDeleteMAObj(vc->ayTableData[0]->ayRows[1]);
  // The same index again: after the first deletion 10 has moved up to row 1, so 5 and 10 go and 20
  // is left.
  vc->OnDeleteMAObj(vc->ayTableData[0]->ayRows[1]);
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"20"}));
  EXPECT_EQ(vc->nCanResumeObjData, 1);
  set(1900)->bHiddenParam = true;
  // Emptied so that the count at the end covers the restore alone and not the deletions before it.
  posted.clear();
  vc->OnRightItemClick();
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"5", "10", "20"}));
  EXPECT_FALSE(set(1900)->bHiddenParam);
  EXPECT_EQ(set(1900)->valueNums, 3);
  EXPECT_EQ(vc->nCanResumeObjData, 2);
  EXPECT_FALSE(vc->rightBtn->isEnabled());
  EXPECT_EQ(posted, (std::vector<std::string>{"kvxTechMAChangeNoti"}));
}

TEST_F(TechMASettingTest, ATabletStartsWithFiveLinesAndRestoresThree) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  // The order matters: the settings are built anew after the device facts change, so that they
  // pick the tablet's defaults.
  kvxTechSetting::resetForTests();
  auto vc = open(1);
  ASSERT_TRUE(vc);
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"5", "10", "20", "60", "120"}));
  EXPECT_FALSE(hasSection(*vc, "34952"));
  // Restoring gives three lines on a tablet too, not the five it started with, which makes room
  // for the section for adding again.
  vc->OnRightItemClick();
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"5", "10", "20"}));
  EXPECT_TRUE(hasSection(*vc, "34952"));
}

TEST_F(TechMASettingTest, ShortStoredListsGrowInsteadOfBeingOverrun) {
  // A stored set with two working values and two lines.
  set(1900)->ayParams = {7, 14};
  set(1900)->valueNums = 2;
  auto vc = open(1);
  ASSERT_TRUE(vc);
  EXPECT_EQ(maRows(*vc), (std::vector<std::string>{"7", "14"}));
  vc->OnAddMAObj(nullptr);
  // Row 3 is the added third line, while the stored list has two values. Index 2 lies one past its
  // end, so the list has to grow before 33 is written.
  enter(*cellAt(*vc, 0, 3), "33");
  EXPECT_EQ(set(1900)->ayParams, (std::vector<int64_t>{7, 14, 33}));
  EXPECT_EQ(set(1900)->kindName, "MA(7,14,33)");
  nav->popViewControllerAnimated(false);
    screen.driver.advance(1);

  set(1912)->ayParams = {8};
  auto rsi = open(1912);
  ASSERT_TRUE(rsi);
  EXPECT_EQ(rsi->ayTableData[0]->ayRows.size(), 1u);
  // With one stored value the page has one row, yet restoring must bring back all three values and
  // not just the one shown.
  rsi->OnRightItemClick();
  EXPECT_EQ(set(1912)->ayParams, (std::vector<int64_t>{6, 12, 24}));
}

TEST_F(TechMASettingTest, TheMACDPageEditsAndRestores) {
  auto vc = open(1902);
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->titleView->text(), kvxIndicatorName(1902));
  ASSERT_GE(vc->ayTableData.size(), 4u);
  // The page order differs from the stored one. The set holds M, short, long as 9, 12, 26, while
  // the page shows short and long in section 0 and M in section 1. Row 0 of section 0 therefore
  // writes index 1 of the list.
  EXPECT_EQ(vc->ayTableData[0]->ayRows[0]->nsEditValue, "12");
  EXPECT_EQ(vc->ayTableData[0]->ayRows[1]->nsEditValue, "26");
  EXPECT_EQ(vc->ayTableData[1]->ayRows[0]->nsEditValue, "9");
  EXPECT_TRUE(vc->ayTableData[2]->bJustHeader);
  EXPECT_EQ(vc->nCanResumeObjData, 2);
  EXPECT_FALSE(vc->rightBtn->isEnabled());
  png("settings_macd");

  auto shortDays = cellAt(*vc, 0, 0);
  ASSERT_TRUE(shortDays);
  enter(*shortDays, "3");  // below 5: the bound
  EXPECT_EQ(set(1902)->ayParams[1], 5);
  auto m = cellAt(*vc, 1, 0);
  ASSERT_TRUE(m);
  enter(*m, "0");
  // The bound for M is 2, so an entry of 0 is raised to it instead of being refused.
  EXPECT_EQ(set(1902)->ayParams[0], 2);
  EXPECT_EQ(vc->nCanResumeObjData, 1);
  // Neither of the two observed notifications may come from editing this page.
  EXPECT_TRUE(posted.empty());
  vc->OnRightItemClick();
  EXPECT_EQ(set(1902)->ayParams, (std::vector<int64_t>{9, 12, 26}));
  EXPECT_EQ(vc->nCanResumeObjData, 2);
  EXPECT_FALSE(vc->rightBtn->isEnabled());
}

// Each parameter's slider spans the range its page offers, row by row (MACD's rows are
// ordered short, long, then M).
TEST_F(TechMASettingTest, EveryParameterRowSlidesWithinItsRange) {
  struct Case {
    int64_t indicator;
    std::vector<std::pair<double, double>> ranges;
  } cases[] = {{1902, {{5, 40}, {10, 100}, {2, 40}}},
               {1912, {{2, 100}, {2, 100}, {2, 100}}},
               {1913, {{2, 100}}},
               {1914, {{1, 100}, {2, 40}, {2, 40}}},
               {1917, {{5, 100}, {2, 100}}}};
  for (const auto& c : cases) {
    auto vc = open(c.indicator);
    ASSERT_TRUE(vc);
    std::vector<std::pair<double, double>> seen;
    // The rows of all sections are joined in page order, so a help section that gained a row would
    // break the match as well.
    for (const auto& section : vc->ayTableData)
      for (const auto& row : section->ayRows) seen.emplace_back(row->fSlideMinValue, row->fSlideMaxValue);
    EXPECT_EQ(seen, c.ranges) << c.indicator;
    nav->popViewControllerAnimated(false);
    screen.driver.advance(1);
  }
  // The moving-average page: every line 1 to 250 days.
  auto vc = open(1);
  ASSERT_TRUE(vc);
  for (const auto& section : vc->ayTableData) {
    if (section->nsCellKey != "1900") continue;
    for (const auto& row : section->ayRows) {
      if (row->nsCellKey != "PKLineOpen") {
        EXPECT_EQ(std::make_pair(row->fSlideMinValue, row->fSlideMaxValue), std::make_pair(1.0, 250.0));
      }
    }
  }
}

// With no parameter to edit, the page is a single help section and the restore button is hidden
// rather than just disabled.
TEST_F(TechMASettingTest, ViewOnlyIndicatorsShowTheirHelpAlone) {
  for (int64_t n : {1906, 1901}) {
    auto vc = open(n);
    ASSERT_TRUE(vc);
    ASSERT_EQ(vc->ayTableData.size(), 1u) << n;
    EXPECT_EQ(vc->ayTableData[0]->nsCellText, kvxIndicatorHelpText(static_cast<int>(n)));
    EXPECT_TRUE(vc->rightBtn->isHidden()) << n;
    nav->popViewControllerAnimated(false);
    screen.driver.advance(1);
  }
  auto vc = open(1906);
  EXPECT_EQ(vc->ayTableData[0]->nsHeaderText, kvxIndicatorName(1906) + "(" + kvxIndicatorLongName(1906) + ")");
  EXPECT_EQ(kvxTechMASettingViewController::GetTechObjType(1906), 64u);
}

TEST_F(TechMASettingTest, TheKeyboardShiftsTheTableAndBack) {
  auto vc = open(1);
  ASSERT_TRUE(vc);
  const double top = vc->tableView->frame().origin.y;
  const double H = dev::facts().screenSize.height;
  auto low = kvxUITextField::initWithProperty("");
  // The field's bottom edge is at H - 30, low enough to call for a shift.
  low->setFrame(cg::Rect(10, H - 60, 60, 30));
  screen.window->addSubview(low);
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.postNotificationName(KVX_ShowKeyBoard, ns::Value(ns::ObjectRef(low)));
  screen.driver.advance(0.4);
  // The middle term is -30 whatever the screen height, so the shift is 216 - 30 + 44 = 230.
  const double shift = 216 + (H - 30 - H) + 44;
  EXPECT_DOUBLE_EQ(vc->keyboardHeight, shift);
  EXPECT_DOUBLE_EQ(vc->tableView->frame().origin.y, top - shift);
  // A field high up moves nothing more; another view is not a field.
  auto high = kvxUITextField::initWithProperty("");
  high->setFrame(cg::Rect(10, 100, 60, 30));
  screen.window->addSubview(high);
  // This field ends at 130, and 130 + 216 + 44 = 390, so on any screen taller than that the same
  // sum gives no positive shift and the earlier one must stand.
  nc.postNotificationName(KVX_ShowKeyBoard, ns::Value(ns::ObjectRef(high)));
  nc.postNotificationName(KVX_ShowKeyBoard, ns::Value(ns::ObjectRef(std::make_shared<ui::Label>())));
  screen.driver.advance(0.4);
  EXPECT_DOUBLE_EQ(vc->keyboardHeight, shift);
  nc.postNotificationName(KVX_HideKeyBoard, ns::Value(ns::ObjectRef(low)));
  screen.driver.advance(0.4);
  EXPECT_EQ(vc->keyboardHeight, 0);
  // The table must return to exactly where it began, so the shift taken off has to be the one that
  // was applied.
  EXPECT_DOUBLE_EQ(vc->tableView->frame().origin.y, top);
}

}  // namespace
