// The customisation of the home grid: the toggling rules and the stored list, the row
// heights, and the screen: a real drag of a chosen item on the test driver, the modes and
// when the list is saved, and taps that open items.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PLWAAppConfigManager.h"
#include "PLWAFinacingHomeViewModel.h"
#include "PLWAFinacingItemEditModel.h"
#include "PLWAFinacingItemsEditViewController.h"
#include "PLWAKeyedArchiver.h"
#include "PLWATestSupport_test.h"
#include "PLWAUtils.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "kvx_testing.h"
#include "ui/Alert.h"
#include "ui/ViewController.h"
#include "kvx_test_png.h"

namespace {

// The reset clears process-wide state that tests here touch: the config manager's contents, and
// the current navigation controller that open() registers.
inline const bool kEditReset = kvx::testing::registerReset("plwa item edit", [] {
  PLWAAppConfigManager::resetForTests();
  kvxSetCurrentNavController(nullptr);
});

// Reads in binary mode because the PNG pictures pass through here as well as the text files. A
// path that cannot be opened gives an empty string, not a failure.
std::string plwaEditSource(const std::string& relative) {
  std::ifstream in(kvx::testing::sourceDir() / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

PLWAConfigItemDetailPtr plwaEditItem(const std::string& id, const std::string& title = "") {
  auto item = std::make_shared<PLWAConfigItemDetail>();
  item->setFuncId(ns::Value(id));
  item->setFuncType(ns::Value("1"));
  item->setTitle(ns::Value(title.empty() ? "项" + id : title));
  item->setDefImg(ns::Value("plwa_func_news"));
  item->setLinkUrl(ns::Value("http://action:12050/?item=" + id));
  return item;
}

// A catalogue of the ids, as "funcItem.json" writes it.
std::string plwaCatalogue(const std::vector<std::string>& ids) {
  std::string items;
  for (const auto& id : ids) {
    if (!items.empty()) items += ",";
    // The raw string closes right after 项, so the id completes the title: id 3 gives "title":"项3".
    // The bracket that seems to follow 项 is the delimiter and not part of the JSON.
    items += R"({"funcId":")" + id + R"(","funcType":"1","title":"项)" + id +
             R"(","defImg":"plwa_func_news","linkUrl":"http://action:12050/?item=)" + id + R"(","iconUrl":"","reserve":""})";
  }
  return R"({"itemType":"13","itemName":"全部功能","items":[)" + items + "]}";
}

// A null item keeps its place as "(none)", so a comparison shows where it stands instead of a
// shorter list.
std::vector<std::string> plwaIds(const std::vector<PLWAConfigItemDetailPtr>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i ? i->funcId().stringValue() : "(none)");
  return out;
}

struct EditTest : ::testing::Test {
  kvxRegistryScope registry;
  plwatest::Bundle bundle;
  std::vector<std::pair<int64_t, std::string>> routed;

  void SetUp() override {
    for (const char* file : {"PLWASettings.plist", "PLWAWhiteColor.strings", "PLWABlackColor.strings",
                             "PLWAWhiteImage.strings", "PLWABlackImage.strings"})
      bundle.write(file, plwaEditSource(std::string("resources/") + file));
    for (const char* pic : {"plwa_func_news", "h_sc_btn", "h_tj_btn", "plwa_back"})
      bundle.write(std::string("image/") + pic + "@2x.png", plwaEditSource(std::string("resources/image/") + pic + "@2x.png"));
    catalogue({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
    plwatest::Bundle::refresh();
    // Catches what a followed link sends: the first argument is recorded as the action number, the
    // second as its parameter text, or as an empty string when there is no second one.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      routed.push_back({a.at(0).integerValue(), a.size() > 1 ? a[1].description() : std::string()});
      return ns::Value(int64_t(1));
    });
  }
  // The manager is reset after the write so that the next reader takes the new catalogue. A view
  // model made earlier keeps its old lists, so call this before making one.
  void catalogue(const std::vector<std::string>& ids) {
    bundle.write("funcItem.json", plwaCatalogue(ids));
    PLWAAppConfigManager::resetForTests();
  }
  // Writes the archive under the name the model reads, so it must run before the view model or the
  // screen is made. A failed ASSERT leaves this helper only; the calling test runs on.
  static void store(const std::vector<std::string>& ids) {
    std::vector<PLWAConfigItemDetailPtr> items;
    for (const auto& id : ids) items.push_back(plwaEditItem(id));
    ASSERT_TRUE(PLWAKeyedArchiver::archiveRootObject(PLWAModelArray(items), PLWAUtils::getDocumentFilePath(kPLWASubItemsFile)));
  }
  // "(no file)" stands for an archive that is absent or unreadable, which keeps that case apart
  // from a saved but empty list.
  static std::vector<std::string> stored() {
    auto v = PLWAKeyedArchiver::unarchiveObjectWithFile(PLWAUtils::getDocumentFilePath(kPLWASubItemsFile));
    return v ? plwaIds(PLWAModelsOf<PLWAConfigItemDetail>(*v)) : std::vector<std::string>{"(no file)"};
  }
};

// --- the rules -----------------------------------------------------------------------------

TEST_F(EditTest, TogglingMovesItemsAndKeepsTheLimit) {
  plwatest::Screen screen;
  // taps and changed run in parallel, one expected result for each tap. In the case of eleven
  // stored items, 12 is refused at eleven, 1 and 2 leave, 12 is refused again at nine, 3 leaves,
  // and with eight left 12 goes in last. That makes two alerts, and the more list ends as 1, 2, 3.
  struct Case {
    const char* what;
    std::vector<std::string> stored;
    std::vector<int64_t> taps;
    std::vector<std::string> mine, more;
    std::vector<bool> changed;
    size_t alerts;
  } cases[] = {
      {"no file: every item offered; an addition goes last", {}, {5, 2}, {"5", "2"},
       {"1", "3", "4", "6", "7", "8", "9", "10", "11", "12"}, {true, true}, 0},
      {"removal ignores the limit and goes to the end of the more list",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {3}, {"1", "2", "4", "5", "6", "7", "8", "9"},
       {"10", "11", "12", "3"}, {true}, 0},
      {"a tenth is refused", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {10},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {"10", "11", "12"}, {false}, 1},
      {"a re-added item goes last", {"1", "2", "3"}, {1, 1}, {"2", "3", "1"},
       {"4", "5", "6", "7", "8", "9", "10", "11", "12"}, {true, true}, 0},
      {"a stored eleven is shown whole; an addition waits until fewer than nine are left",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, {12, 1, 2, 12, 3, 12},
       {"4", "5", "6", "7", "8", "9", "10", "11", "12"}, {"1", "2", "3"}, {false, true, true, false, true, true}, 2},
      {"an id no list offers changes nothing", {"1"}, {99}, {"1"},
       {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, {false}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file of the case before would otherwise still be there, and a case with an empty stored
    // list needs it to be absent.
    std::filesystem::remove(PLWAUtils::getDocumentFilePath(kPLWASubItemsFile));
    if (!c.stored.empty()) store(c.stored);
    // Alerts of earlier cases are not dismissed, so each case counts just the ones it adds.
    const size_t alertsBefore = ui::AlertView::visibleAlerts().size();
    // Made after store() because the file is read once, in construction.
    PLWAFinacingItemEditViewModel vm;
    int edits = 0;
    vm.setEditBlock([&] { ++edits; });
    int expectedEdits = 0;
    for (size_t i = 0; i < c.taps.size(); ++i) {
      EXPECT_EQ(vm.updateItemsWithFuncId(c.taps[i]), c.changed[i]) << "tap " << i;
      expectedEdits += c.changed[i] ? 1 : 0;
    }
    // The edit block runs once for each tap that changed something; refused taps and unknown ids
    // must not trigger it.
    EXPECT_EQ(edits, expectedEdits);
    EXPECT_EQ(plwaIds(vm.getMyItems()), c.mine);
    EXPECT_EQ(plwaIds(vm.getMoreItems()), c.more);
    screen.driver.settle();
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size() - alertsBefore, c.alerts);
    if (c.alerts) {
      EXPECT_EQ(alerts.back()->title, "温馨提示");
      EXPECT_EQ(alerts.back()->message, "您最多只能定制9个");
    }
    // Nothing is written before the list is saved.
    EXPECT_EQ(stored(), c.stored.empty() ? std::vector<std::string>{"(no file)"} : c.stored);
    // Moves shift items between the two lists but leave the catalogue list at its twelve.
    EXPECT_EQ(plwaIds(vm.getAllItems()).size(), 12u);
  }
}

// The catalogue holds funcId 2 twice. Choosing one 2 hides both from the more list, because items
// are matched by number and not by object or position.
TEST_F(EditTest, TheCatalogueHidesEveryItemOfAChosenNumber) {
  catalogue({"1", "2", "2", "3"});
  store({"2"});
  PLWAFinacingItemEditViewModel vm;
  EXPECT_EQ(plwaIds(vm.getMoreItems()), (std::vector<std::string>{"1", "3"}));
  // The lookup searches the more list, whatever its name says: 2 is in the catalogue but is
  // chosen, so the answer is null.
  EXPECT_EQ(vm.getDictInAllitemsWithFucid(2), nullptr);
  ASSERT_TRUE(vm.getDictInAllitemsWithFucid(3));
  EXPECT_EQ(vm.getDictInAllitemsWithFucid(3)->title().stringValue(), "项3");
  ASSERT_TRUE(vm.cacheSubItems());
  EXPECT_EQ(stored(), (std::vector<std::string>{"2"}));
}

// At 375 × 667 a grid row with its gap takes 87 and the header 45. Five items need ⌈5 ÷ 4⌉ = 2
// rows, so 2 × 87 + 45 = 219; four still fit in one row, 132; none leaves the header's 45. The gap
// is counted below the last row too.
TEST_F(EditTest, RowHeights) {
  struct Case {
    plwatest::ScreenSize size;
    size_t items;
    double height;
  } cases[] = {
      {{375, 667, "667"}, 3, 132},  {{375, 667, "667"}, 0, 45},  {{375, 667, "667"}, 4, 132},
      {{375, 667, "667"}, 5, 219},  {{375, 667, "667"}, 9, 306}, {{320, 568, "568"}, 3, 111},
      {{320, 568, "568"}, 8, 184},  {{375, 812, "812"}, 3, 93 + 12 + 54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.size.name) + " " + std::to_string(c.items));
    plwatest::useScreenSize(c.size);
    EXPECT_EQ(PLWAFinacingItemEditViewModel::gridHeight(c.items), c.height);
  }
  // The last case left the 812-high size in force, so the size is set again before the model's own
  // heights are checked.
  plwatest::useScreenSize({375, 667, "667"});
  store({"1", "2", "3"});
  PLWAFinacingItemEditViewModel vm;
  vm.getCellHeight();
  EXPECT_EQ(vm.myItemHeight(), 132);
  // Twelve catalogue items less the three chosen leave nine, which fill three rows.
  EXPECT_EQ(vm.moreItemHeight(), 3 * 87 + 45);
}

// --- the screen ----------------------------------------------------------------------------

struct EditScreenTest : EditTest {
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<PLWAFinacingItemsEditViewController> editor;

  // Call store() first: pushing the editor loads its view, and that makes the view model which
  // reads the file. The editor stands on a plain root controller, so a test can tell that it was
  // left by the root being on top again.
  void open() {
    screen = std::make_unique<plwatest::Screen>();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    nav->setNavigationBarHidden(true, false);
    ui::setRootViewController(*screen->window, nav);
    kvxSetCurrentNavController(nav);
    screen->driver.settle();
    editor = std::make_shared<PLWAFinacingItemsEditViewController>();
    nav->pushViewController(editor, false);
    screen->driver.settle();
  }
  // Reads the tags of the buttons on show, not the model's list, so comparing both proves that
  // grid and model stay in step.
  std::vector<std::string> shownMine() const {
    std::vector<std::string> out;
    for (const auto& b : editor->myItemcell()->buttonArray()) out.push_back(std::to_string(b->tag()));
    return out;
  }
  ui::Button* modeButton() const { return editor->navBarView()->rightButton().get(); }
};

TEST_F(EditScreenTest, ALongPressDragsTheFirstItemOntoTheFourthSlot) {
  store({"1", "2", "3", "4", "5"});
  open();
  EXPECT_EQ(editor->titlename(), "我要定制");
  EXPECT_EQ(modeButton()->currentTitle(), "定制");
  // This is a reference to the cell's live array, so after a reorder buttons[0] is another button.
  // The centre of the fourth slot is therefore taken before the drag starts.
  const auto& buttons = editor->myItemcell()->buttonArray();
  ASSERT_EQ(buttons.size(), 5u);
  const cg::Point slot4 = ui::TestDriver::screenCenter(buttons[3].get());
  auto t = screen->driver.touchDown(ui::TestDriver::screenCenter(buttons[0].get()));
  screen->driver.advance(1.0);
  EXPECT_TRUE(editor->isEditing());  // the press began: edit mode, no save
  EXPECT_EQ(modeButton()->currentTitle(), "完成");
  EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  const cg::Point from = ui::TestDriver::screenCenter(buttons[0].get());
  // The path covers three slot distances in twelve steps, a quarter of a slot each, so no slot is
  // jumped over. Item 1 passes 2, 3 and 4 in turn, which gives 2, 3, 4, 1, 5.
  for (int i = 1; i <= 12; ++i) {
    const double f = i / 12.0;
    screen->driver.touchMove(t, cg::Point(from.x + (slot4.x - from.x) * f, from.y + (slot4.y - from.y) * f));
    screen->driver.advance(0.1);
  }
  screen->driver.advance(0.6);  // the 0.5-second slides end
  if (auto pngFile = kvx::testing::pngPath("plwa_edit_dragging")) screen->driver.writeScreenPNG(*pngFile);
  screen->driver.touchUp(t);
  screen->driver.advance(0.6);
  EXPECT_EQ(plwaIds(editor->viewModel()->getMyItems()), (std::vector<std::string>{"2", "3", "4", "1", "5"}));
  EXPECT_EQ(shownMine(), (std::vector<std::string>{"2", "3", "4", "1", "5"}));
  // Every button stands on its slot again.
  const auto& centres = editor->myItemcell()->buttonCenterArray();
  for (size_t i = 0; i < buttons.size(); ++i) {
    double x = 0, y = 0;
    // The cell keeps slot centres as text with six decimals. That rounding is off by at most half
    // a millionth, which the tolerance of 1e-6 allows for.
    ASSERT_EQ(std::sscanf(centres[i].c_str(), "{%lf, %lf}", &x, &y), 2);
    EXPECT_NEAR(editor->myItemcell()->buttonArray()[i]->center().x, x, 1e-6) << i;
    EXPECT_NEAR(editor->myItemcell()->buttonArray()[i]->center().y, y, 1e-6) << i;
  }
  // The press saved nothing; back asks, and "不保存" keeps the file as it was.
  EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  screen->png("plwa_edit_mode");
  editor->clickedHeaderWithButton(*editor->navBarView()->leftButton());
  screen->driver.settle();
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "不保存");
  // Button 0 leaves without saving, so the new order exists in the view model alone and is dropped
  // with it.
  alerts[0]->pressButtonAtIndex(0);
  screen->driver.settle();
  EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());
  EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(EditScreenTest, BackAsksOnlyWhenTheChosenListDiffersFromTheSavedOne) {
  // edit enters edit mode and changes the list, done presses the mode button once more, and answer
  // is the index of the alert button: 1 for 保存, 0 for 不保存.
  struct Case {
    const char* what;
    bool edit, done, changeBack;
    int answer;  // -1: no question expected
    std::vector<std::string> after;
  } cases[] = {
      {"nothing changed", false, false, false, -1, {"1", "2", "3"}},
      {"a change saved by 完成", true, true, false, -1, {"2", "3", "4"}},
      {"a change undone by hand", true, false, true, -1, {"1", "2", "3"}},
      {"a change, 保存", true, false, false, 1, {"2", "3", "4"}},
      {"a change, 不保存", true, false, false, 0, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases may have saved another list, so each starts from a fresh file and then a fresh
    // screen.
    store({"1", "2", "3"});
    open();
    if (c.edit) {
      screen->driver.tap(modeButton());
      if (c.changeBack) {
        // 3 leaves and comes back last: the list is the saved one again.
        screen->driver.tap(editor->myItemcell()->buttonArray()[2].get());
        screen->driver.tap(editor->moreItemcell()->buttonArray().back().get());
        ASSERT_EQ(shownMine(), (std::vector<std::string>{"1", "2", "3"}));
      } else {
        // With 1, 2, 3 chosen, the more grid starts at 4. Removing 1 sends it to the end of that
        // grid, so its first button is still 4 and the chosen list becomes 2, 3, 4. The buttons
        // are fetched anew for each tap because a move rebuilds both grids.
        screen->driver.tap(editor->myItemcell()->buttonArray()[0].get());    // 1 leaves
        screen->driver.tap(editor->moreItemcell()->buttonArray()[0].get());  // 4 comes
      }
      if (c.done) screen->driver.tap(modeButton());
    }
    const size_t before = ui::AlertView::visibleAlerts().size();
    screen->driver.tap(editor->navBarView()->leftButton().get());
    auto alerts = ui::AlertView::visibleAlerts();
    if (c.answer < 0) {
      EXPECT_EQ(alerts.size(), before);
    } else {
      // An ASSERT, because alerts.back() below needs the question to be there.
      ASSERT_EQ(alerts.size(), before + 1);
      EXPECT_EQ(alerts.back()->message, "定制的功能尚未保存，是否保存？");
      EXPECT_EQ(nav->topViewController(), editor);  // still here while it asks
      EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2", "3"}));
      screen->png("plwa_edit_leave_question");
      alerts.back()->pressButtonAtIndex(c.answer);
    }
    screen->driver.settle();
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());
    EXPECT_EQ(stored(), c.after);
  }
}

TEST_F(EditScreenTest, BelowTheCellTheItemGoesBackAndAnotherCanBeTaken) {
  store({"1", "2", "3", "4", "5"});
  open();
  auto cell = editor->myItemcell();
  const auto first = cell->buttonArray()[0];
  const cg::Point home = first->center();
  auto t = screen->driver.touchDown(ui::TestDriver::screenCenter(first.get()));
  screen->driver.advance(1.0);
  // The touch is given in window coordinates, so the cell's lower edge is converted to them before
  // the finger goes five points below it.
  const cg::Rect cellOnScreen = cell->convertRectToView(cell->bounds(), screen->window.get());
  screen->driver.touchMove(t, cg::Point(ui::TestDriver::screenCenter(first.get()).x, cellOnScreen.maxY() + 5));
  screen->driver.advance(0.1);
  // Crossing the lower edge ends the drag of this button at once, while the finger is still down,
  // and puts it back on its slot.
  EXPECT_FALSE(cell->moveItem());
  EXPECT_NEAR(first->center().x, home.x, 1e-6);
  EXPECT_NEAR(first->center().y, home.y, 1e-6);
  // Back over the second button: that one is dragged now.
  screen->driver.touchMove(t, ui::TestDriver::screenCenter(cell->buttonArray()[1].get()));
  screen->driver.advance(0.1);
  ASSERT_TRUE(cell->moveItem());
  EXPECT_EQ(cell->moveItem()->tag(), 2);
  screen->driver.touchUp(t);
  screen->driver.advance(0.6);
  // The second button was let go over its own slot. A dragged button is never its own target, so
  // the order stays.
  EXPECT_EQ(shownMine(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(EditScreenTest, TheModeButtonSavesOnEveryPressAndEditTapsMoveItems) {
  store({"1", "2", "3"});
  open();
  const std::string file = PLWAUtils::getDocumentFilePath(kPLWASubItemsFile);
  // Normal mode: a tap opens the item, of either grid.
  screen->driver.tap(editor->myItemcell()->buttonArray()[1].get());
  screen->driver.tap(editor->moreItemcell()->buttonArray()[0].get());
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[0], (std::pair<int64_t, std::string>{12050, "item=2"}));
  EXPECT_EQ(routed[1], (std::pair<int64_t, std::string>{12050, "item=4"}));
  EXPECT_EQ(shownMine(), (std::vector<std::string>{"1", "2", "3"}));

  screen->driver.tap(modeButton());
  EXPECT_TRUE(editor->isEditing());
  EXPECT_EQ(modeButton()->currentTitle(), "完成");
  EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2", "3"}));  // written
  for (const auto& b : editor->myItemcell()->buttonArray()) {
    EXPECT_TRUE(b->showState());
    EXPECT_EQ(b->backgroundColor(), cg::Color::rgb255(240, 240, 240));
  }
  // isAbleAdd tells the two grids apart: false on chosen buttons, which a tap removes, and true on
  // those a tap adds.
  EXPECT_FALSE(editor->myItemcell()->buttonArray()[0]->isAbleAdd());
  EXPECT_TRUE(editor->moreItemcell()->buttonArray()[0]->isAbleAdd());

  // Edit mode: taps move items between the grids; both are rebuilt in the edit look.
  screen->driver.tap(editor->myItemcell()->buttonArray()[0].get());
  screen->driver.tap(editor->moreItemcell()->buttonArray()[0].get());
  EXPECT_EQ(shownMine(), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_TRUE(editor->moreItemcell()->buttonArray().back()->showState());
  // Item 1 was put at the end of the more list, behind 12, and not back at its catalogue place.
  EXPECT_EQ(editor->moreItemcell()->buttonArray().back()->tag(), 1);
  // The count from the normal-mode taps has not grown: in edit mode a tap moves an item and opens
  // nothing.
  EXPECT_EQ(routed.size(), 2u);
  screen->png("plwa_edit_edited");

  // With the file deleted, finding the list afterwards proves that the press wrote it.
  std::filesystem::remove(file);
  screen->driver.tap(modeButton());
  EXPECT_FALSE(editor->isEditing());
  EXPECT_EQ(modeButton()->currentTitle(), "定制");
  EXPECT_EQ(stored(), (std::vector<std::string>{"2", "3", "4"}));
  for (const auto& b : editor->myItemcell()->buttonArray()) EXPECT_FALSE(b->showState());
  // Pressed twice without changes: written twice with the same list.
  std::filesystem::remove(file);
  screen->driver.tap(modeButton());
  screen->driver.tap(modeButton());
  EXPECT_EQ(stored(), (std::vector<std::string>{"2", "3", "4"}));
}

TEST_F(EditScreenTest, ALongPressOnTheMoreGridOnlyEntersEditMode) {
  store({"1", "2"});
  open();
  auto more = editor->moreItemcell();
  const cg::Point at = more->buttonArray()[0]->center();
  screen->driver.longPress(more->buttonArray()[0].get());
  EXPECT_TRUE(editor->isEditing());
  // The more grid reports the press and stops there, so no button is picked up or moved.
  EXPECT_FALSE(more->moveItem());
  EXPECT_NEAR(more->buttonArray()[0]->center().x, at.x, 1e-6);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2"}));
  // A tap outside every button does nothing.
  screen->driver.tapAt(cg::Point(3, ui::TestDriver::screenCenter(more->buttonArray()[0].get()).y));
  EXPECT_EQ(shownMine(), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
