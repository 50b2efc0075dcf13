// The function grids: the home grid's five items a line across the screen (per screen
// size), the item view's own line length and sizes, and the tap reporting the first item
// with the tapped button's number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PLWAButton.h"
#include "PLWAButtonSetting.h"
#include "PLWAFuncGrid.h"
#include "PLWATestSupport_test.h"
#include "PLWATheme.h"
#include "ui/TestDriver.h"

namespace {

using plwatest::RectsNear;

// The function number comes in as a Value so that a test can give it as text or as a number.
PLWAConfigItemDetailPtr plwaItem(ns::Value funcId, const std::string& title, const std::string& image) {
  auto item = std::make_shared<PLWAConfigItemDetail>();
  item->setFuncId(std::move(funcId));
  item->setTitle(ns::Value(title));
  item->setDefImg(ns::Value(image));
  return item;
}

// Item 2 carries its number as an integer and the others as text, so the tag checks cover both
// forms. Every call makes new item objects, so two lists from here never compare equal by pointer.
std::vector<PLWAConfigItemDetailPtr> plwaSevenItems() {
  return {plwaItem(ns::Value("10001"), "行情", "plwa_func_quote"),
          plwaItem(ns::Value("10002"), "交易", "plwa_func_trade"),
          plwaItem(ns::Value(10003), "资讯", "plwa_func_news"),
          plwaItem(ns::Value("10004"), "持仓", "plwa_func_position"),
          plwaItem(ns::Value("10005"), "龙虎榜", "plwa_func_dragon"),
          plwaItem(ns::Value("10006"), "排行", "plwa_func_ranking"),
          plwaItem(ns::Value("99999"), "自定义", "plwa_func_add")};
}

// Looks at direct children only and returns them in subview order. The tests that index the result
// rely on a first layout adding the buttons in item order.
std::vector<PLWAButton*> plwaButtons(ui::View& root) {
  std::vector<PLWAButton*> out;
  for (const auto& v : root.subviews()) {
    if (auto* b = dynamic_cast<PLWAButton*>(v.get())) out.push_back(b);
  }
  return out;
}

// Works out the expected size apart from the layout code. Up to a height of 568 the first number
// is taken as it is; above that the second is scaled from 667 and rounded down, so (76, 90) gives
// 90 at 667 and 99 at 736. The screen size must be set before the call, because the height is read
// here.
double plwaScaled(double a, double b) {
  const double H = ui::Screen::mainScreen().bounds().size.height;
  return H <= 568 ? a : std::floor(H * b / 667);
}

// On this screen the first number of each scaled pair applies, so the expected sizes are written
// out plainly: lines of 76, an icon of 32, a gap of 8. A fifth of 320 is 64, which gives the five
// x positions.
TEST(PLWAFinacingSubFlatCell, SevenItemsOnA320ScreenMakeTwoLinesOfFive) {
  plwatest::useScreenSize(plwatest::kScreenSizes[0]);
  plwatest::Screen screen;
  PLWAFinacingSubFlatCell cell(ui::TableViewCellStyle::Default, "PLWAFinacingSubFlatCell");
  cell.setItems(plwaSevenItems());
  auto buttons = plwaButtons(*cell.contentView());
  ASSERT_EQ(buttons.size(), 7u);
  const double xs[] = {0, 64, 128, 192, 256};
  for (int i = 0; i < 5; ++i) EXPECT_PRED_FORMAT2(RectsNear, buttons[i]->frame(), cg::Rect(xs[i], 0, 64, 76)) << i;
  // Item 5 is the first past the line end: 5 mod 5 is 0 and 5 div 5 is 1, so it goes back to x 0
  // one line down.
  EXPECT_PRED_FORMAT2(RectsNear, buttons[5]->frame(), cg::Rect(0, 76, 64, 76));
  EXPECT_PRED_FORMAT2(RectsNear, buttons[6]->frame(), cg::Rect(64, 76, 64, 76));
  // Kind 1 (image above title), tag = the number's integer value, the title in colour 9.
  EXPECT_EQ(buttons[0]->PLWAButtonType(), 1);
  EXPECT_EQ(buttons[0]->tag(), 10001);
  EXPECT_EQ(buttons[2]->tag(), 10003);  // a number in the document
  EXPECT_EQ(buttons[6]->tag(), 99999);
  EXPECT_EQ(buttons[4]->titleForState(ui::ControlStateNormal), "龙虎榜");
  EXPECT_EQ(buttons[4]->titleColorForState(ui::ControlStateNormal), PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
  EXPECT_TRUE(buttons[4]->imageForState(ui::ControlStateNormal));
  EXPECT_DOUBLE_EQ(buttons[0]->imgTitleInterval(), 8);
  EXPECT_DOUBLE_EQ(buttons[0]->imgeFrame().size.width, 32);
  EXPECT_DOUBLE_EQ(buttons[0]->titleFont()->pointSize(), 320 * 0.04);
}

// Repeats the layout on each listed screen size, where both the place width and the line height
// change.
TEST(PLWAFinacingSubFlatCell, TheGridFollowsEachScreenSize) {
  for (const auto& size : plwatest::kScreenSizes) {
    plwatest::useScreenSize(size);
    plwatest::Screen screen;
    PLWATheme::defaultTheme().setThemeStyle(1);  // the home screen's white scheme
    const double W = size.width, h = plwaScaled(76, 90);
    auto cell = std::make_shared<PLWAFinacingSubFlatCell>(ui::TableViewCellStyle::Default, "PLWAFinacingSubFlatCell");
    // Two line heights are enough for seven items, five on the first line and two on the second.
    cell->setFrame(cg::Rect(0, 0, W, 2 * h));
    cell->setItems(plwaSevenItems());
    screen.window->addSubview(cell);
    auto buttons = plwaButtons(*cell->contentView());
    ASSERT_EQ(buttons.size(), 7u) << size.name;
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_PRED_FORMAT2(RectsNear, buttons[i]->frame(),
                          cg::Rect(static_cast<double>(i % 5) * W / 5, static_cast<double>(i / 5) * h, W / 5, h))
          << size.name << " item " << i;
    }
    EXPECT_DOUBLE_EQ(buttons[0]->imgeFrame().size.width, plwaScaled(32, 38)) << size.name;
    EXPECT_DOUBLE_EQ(buttons[0]->imgTitleInterval(), plwaScaled(8, 10)) << size.name;
    EXPECT_EQ(buttons[0]->titleColorForState(ui::ControlStateNormal), PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
    screen.driver.settle();
    screen.png(std::string("plwa_func_grid_") + size.name);
    // A second list replaces the first: no buttons are left over.
    cell->setItems({plwaItem(ns::Value("1"), "一", "plwa_func_more")});
    // Going from seven items to one must take the other buttons out of the content view, not just
    // leave them without an item.
    EXPECT_EQ(plwaButtons(*cell->contentView()).size(), 1u) << size.name;
  }
}

// Eight items are laid out, two of them with number 10002. Both get a button, but the shared
// number always leads to the earlier item.
TEST(PLWAFinacingSubFlatCell, ATapReportsTheFirstItemWithTheNumberAndTheCustomiseEntryLikeAnyOther) {
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  plwatest::Screen screen;
  auto cell = std::make_shared<PLWAFinacingSubFlatCell>(ui::TableViewCellStyle::Default, "PLWAFinacingSubFlatCell");
  // On this screen a line is 90 high, so 180 holds the two lines and every tapped button lies
  // inside the cell.
  cell->setFrame(cg::Rect(0, 100, 375, 180));
  auto items = plwaSevenItems();
  items.push_back(plwaItem(ns::Value("10002"), "交易（二）", "plwa_func_trade"));  // the same number as item 1
  cell->setItems(items);
  screen.window->addSubview(cell);
  std::vector<PLWAConfigItemDetailPtr> reported;
  // No block: a tap does nothing.
  auto buttons = plwaButtons(*cell->contentView());
  ASSERT_EQ(buttons.size(), 8u);
  // The selection block is still empty here, and calling an empty std::function would throw, so
  // this tap exercises the check in selectItem.
  screen.driver.tap(buttons[0]);
  cell->setSelectedBlock([&](const PLWAConfigItemDetailPtr& item) { reported.push_back(item); });
  screen.driver.tap(buttons[7]);
  ASSERT_EQ(reported.size(), 1u);
  // Comparing the shared pointers proves that the block got the very object from the list, not an
  // equal copy.
  EXPECT_EQ(reported[0], items[1]);  // the first with that number
  screen.driver.tap(buttons[1]);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], items[1]);
  screen.driver.tap(buttons[6]);
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[2], items[6]);
  EXPECT_EQ(reported[2]->funcId().integerValue(), 99999);
  // A button whose number no item has reports nothing.
  buttons[3]->setTag(424242);
  // Called directly, without a touch, so that only the search by number is tested. No item has
  // 424242, the loop runs to its end and the count stays at 3.
  cell->selectItem(*buttons[3]);
  EXPECT_EQ(reported.size(), 3u);
}

// A finger is down on 龙虎榜 (10005) when an answer lays the grid out again: the tap lands on
// the new list's item of that number where the tile is still under the finger, and on no
// other function where it is gone or moved away.
TEST(PLWAFinacingSubFlatCell, ATapUnderWayWhenTheGridIsLaidOutAgain) {
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  struct Case {
    const char* what;
    // A function rather than a ready list, so that each case builds new item objects, as a fresh
    // answer would.
    std::function<std::vector<PLWAConfigItemDetailPtr>()> next;
    const char* reported;  // nullptr: nothing
  };
  const Case cases[] = {
      {"the same list anew", [] { return plwaSevenItems(); }, "龙虎榜"},
      {"renamed in place",
       [] {
         auto items = plwaSevenItems();
         // The number stays 10005, so the button under the finger is kept, while the title
         // reported comes from the new item.
         items[4] = plwaItem(ns::Value("10005"), "龙虎榜单", "plwa_func_dragon");
         return items;
       },
       "龙虎榜单"},
      {"gone, another function in its place",
       [] {
         auto items = plwaSevenItems();
         // Number 10005 is now missing from the list. The button for 10007 takes the same spot,
         // but the touch did not begin on it, so it must not fire.
         items[4] = plwaItem(ns::Value("10007"), "新股", "plwa_func_news");
         return items;
       },
       nullptr},
      {"moved to the first place",
       [] {
         auto items = plwaSevenItems();
         // Brings index 4 to the front and moves items 0 to 3 one place on. The button of 10005 is
         // then at the left edge, and 10004 lies where the finger is.
         std::rotate(items.begin(), items.begin() + 4, items.begin() + 5);
         return items;
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plwatest::Screen screen;
    auto cell = std::make_shared<PLWAFinacingSubFlatCell>(ui::TableViewCellStyle::Default, "PLWAFinacingSubFlatCell");
    cell->setFrame(cg::Rect(0, 100, 375, 180));
    cell->setItems(plwaSevenItems());
    screen.window->addSubview(cell);
    std::vector<std::string> reported;
    // Titles are recorded instead of items because the renamed case differs from the old list only
    // by its title.
    cell->setSelectedBlock([&](const PLWAConfigItemDetailPtr& item) { reported.push_back(item->title().stringValue()); });
    auto buttons = plwaButtons(*cell->contentView());
    ASSERT_EQ(buttons.size(), 7u);
    // Makes sure the finger goes down on 10005; otherwise the cases below would say nothing about
    // that number.
    ASSERT_EQ(buttons[4]->tag(), 10005);
    auto touch = screen.driver.touchDown(ui::TestDriver::screenCenter(buttons[4]));
    // The list is kept in a variable because a second call would make other objects, and the
    // pointer comparison with cell->items() would then fail.
    const auto next = c.next();
    cell->setItems(next);
    // The finger lifts without having moved, so the result depends only on where the new layout
    // has put the touched button.
    screen.driver.touchUp(touch);
    screen.driver.settle();
    EXPECT_EQ(cell->items(), next);
    if (c.reported)
      EXPECT_EQ(reported, std::vector<std::string>{c.reported});
    else
      EXPECT_TRUE(reported.empty()) << reported.front();
    // Every item of the new list has its one button, in its place.
    auto now = plwaButtons(*cell->contentView());
    ASSERT_EQ(now.size(), next.size());
    for (size_t i = 0; i < next.size(); ++i) {
      // Found by title, since a kept button need not stand at its item's index among the subviews.
      // This works because the titles within each list differ.
      auto it = std::find_if(now.begin(), now.end(), [&](PLWAButton* b) {
        return b->titleForState(ui::ControlStateNormal) == next[i]->title().stringValue();
      });
      ASSERT_NE(it, now.end()) << i;
      EXPECT_EQ((*it)->tag(), next[i]->funcId().integerValue());
      // The plain numbers hold for this screen only: 375 / 5 is 75, and the line height is 90.
      EXPECT_PRED_FORMAT2(RectsNear, (*it)->frame(),
                          cg::Rect(static_cast<double>(i % 5) * 75, static_cast<double>(i / 5) * 90, 75, 90));
    }
  }
}

// Even items carry their number as an integer and odd ones as text: 500, "501", 502, "503". Tags
// and taps are thus checked for both forms.
ns::Array plwaItemDictionaries(int n) {
  static const char* images[] = {"plwa_func_quote", "plwa_func_trade", "plwa_func_news",   "plwa_func_search",
                                 "plwa_func_repo",  "plwa_func_audio", "plwa_func_setting", "plwa_func_transfer"};
  ns::Array items;
  for (int i = 0; i < n; ++i) {
    ns::Dictionary d;
    // The remainder lets n go beyond the eight image names by starting over with the first.
    d["defImg"] = ns::Value(images[i % 8]);
    d["title"] = ns::Value("功能" + std::to_string(i));
    d["funcId"] = i % 2 ? ns::Value(std::to_string(500 + i)) : ns::Value(500 + i);
    items.push_back(ns::Value(d));
  }
  return items;
}

// The place and icon sizes come from the caller and stay the same on every screen; only the gap
// and the font size follow the screen.
TEST(PLWAFuncItemView, FourALineAt80By90PutsItemFiveAt80And90) {
  for (const auto& size : plwatest::kScreenSizes) {
    plwatest::useScreenSize(size);
    plwatest::Screen screen;
    PLWATheme::defaultTheme().setThemeStyle(1);
    // Four places of 80 fill the width of 320 exactly.
    auto view = std::make_shared<PLWAFuncItemView>(cg::Rect(0, 80, 320, 270), plwaItemDictionaries(8));
    EXPECT_TRUE(view->subviews().empty());  // nothing laid out yet
    EXPECT_EQ(view->theItems().size(), 8u);
    // The last argument is 99, far from the expected gap, so a layout that used it would fail the
    // spacing check below.
    view->layoutWithRowCount(4, 80, 90, 38, 99);
    screen.window->addSubview(view);
    auto buttons = plwaButtons(*view);
    ASSERT_EQ(buttons.size(), 8u) << size.name;
    // Items 3, 4 and 5 cover the turn of the line: 3 is the last of the first line, 4 starts the
    // second at x 0, and 5 follows at x 80.
    EXPECT_PRED_FORMAT2(RectsNear, buttons[5]->frame(), cg::Rect(80, 90, 80, 90)) << size.name;
    EXPECT_PRED_FORMAT2(RectsNear, buttons[3]->frame(), cg::Rect(240, 0, 80, 90)) << size.name;
    EXPECT_PRED_FORMAT2(RectsNear, buttons[4]->frame(), cg::Rect(0, 90, 80, 90)) << size.name;
    EXPECT_EQ(buttons[5]->tag(), 505);
    EXPECT_EQ(buttons[4]->tag(), 504);
    EXPECT_EQ(buttons[5]->titleForState(ui::ControlStateNormal), "功能5");
    EXPECT_DOUBLE_EQ(buttons[0]->imgeFrame().size.width, 38);
    // The gap argument does not change the spacing: 12, scaled 15.
    EXPECT_DOUBLE_EQ(buttons[0]->imgTitleInterval(), plwaScaled(12, 15)) << size.name;
    EXPECT_DOUBLE_EQ(buttons[0]->titleFont()->pointSize(), size.width * 0.032);
    screen.driver.settle();
    screen.png(std::string("plwa_func_items_") + size.name);
  }
}

// A line length of 0 is the case where the layout must avoid dividing by it.
TEST(PLWAFuncItemView, NoItemsALineKeepsEveryItemOnTheFirstLineAndATapReportsTheDictionary) {
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  plwatest::Screen screen;
  auto items = plwaItemDictionaries(4);
  ns::Dictionary again;
  again["defImg"] = ns::Value("plwa_func_more");
  again["title"] = ns::Value("重复");
  // Item 2 holds 502 as an integer and this one holds it as text, so the tap on this button also
  // shows that numbers match by value whatever their form.
  again["funcId"] = ns::Value("502");
  items.push_back(ns::Value(again));
  auto view = std::make_shared<PLWAFuncItemView>(cg::Rect(0, 100, 375, 90), items);
  // Five places of 70 take 350 of the 375 available, so even the last button can be reached by a
  // tap.
  view->layoutWithRowCount(0, 70, 90, 30, 10);
  screen.window->addSubview(view);
  auto buttons = plwaButtons(*view);
  ASSERT_EQ(buttons.size(), 5u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_PRED_FORMAT2(RectsNear, buttons[i]->frame(), cg::Rect(static_cast<double>(i) * 70, 0, 70, 90)) << i;
  }
  std::vector<ns::Dictionary> reported;
  // The block gets a reference to the dictionary, and the vector keeps a copy for the checks.
  view->setSelectedBlock([&](const ns::Dictionary& item) { reported.push_back(item); });
  screen.driver.tap(buttons[4]);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].get("title").stringValue(), "功能2");  // the first with 502
  // Item 1 has its number as text and no double, so it is reported itself.
  screen.driver.tap(buttons[1]);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1].get("title").stringValue(), "功能1");
}

}  // namespace
