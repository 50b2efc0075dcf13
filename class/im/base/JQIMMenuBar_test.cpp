// The service-account menu bar and its pop-up, in a chat view holding an input bar that
// holds the menu bar at the chat's bottom: the buttons' widths and separators, the events of
// link and click items, the pop-up's box and rows, and how it opens and closes.
#include "JQIMMenuBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JQIMPopView.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "device/Device.h"
#include "kvxRouterEvent.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"

namespace {

// The chat view: takes every named event raised inside it.
class MenuChatView : public ui::View, public kvxRouterEventResponder {
 public:
  using ui::View::View;
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    // Kept in order of arrival and not cleared during a test, so later checks in the same test
    // still see the earlier events.
    events.emplace_back(name, info);
    return true;
  }
  std::vector<std::pair<std::string, ns::Value>> events;
};

// Without subs the item is a leaf. For a link item the tests put the address in key.
std::shared_ptr<JQIMMenuBarItem> menuItem(const std::string& name, const std::string& type, const std::string& key,
                                          std::vector<std::shared_ptr<JQIMMenuBarItem>> subs = {}) {
  auto i = std::make_shared<JQIMMenuBarItem>();
  i->menu_name = name;
  i->type = type;
  i->key = key;
  i->subMenus = std::move(subs);
  return i;
}

// Nests the views as the menu bar needs them: doAction looks for the chat view at its superview's
// superview, so the menu lies in bar and bar in chat. Each test gets a fresh set with the
// four-item list already built.
class JQIMMenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const cg::Rect b = ui::Screen::mainScreen().bounds();
    // Starting at y 64 makes chat coordinates differ from window coordinates, so a frame converted
    // to the wrong view would show.
    chat = std::make_shared<MenuChatView>(cg::Rect(0, 64, b.width(), b.height() - 64));
    chat->setBackgroundColor(cg::Color::white(0.93));
    screen.window->addSubview(chat);
    bar = std::make_shared<ui::View>(cg::Rect(0, chat->bounds().height() - 50, b.width(), 50));
    chat->addSubview(bar);
    menu = std::make_shared<JQIMMenuBar>(cg::Rect(0, 0, b.width(), 50));
    bar->addSubview(menu);
    subs = {menuItem("开户", "link", "http://kvx.test/open"), menuItem("行情", "click", "HQ"),
            menuItem("关于", "other", "x")};
    // One item for each path through doAction: a link, a click with a key, a click with sub-items,
    // and a type that matches neither.
    menu->setItemList({menuItem("资讯", "link", "http://kvx.test/news"), menuItem("查询", "click", "CX"),
                       menuItem("服务", "click", "FW", subs), menuItem("其他", "none", "y")});
    // The item buttons exist only after a layout pass, so this must run before button(i), whose
    // at() throws on an empty list.
    driver().settle();
  }
  ui::TestDriver& driver() { return screen.driver; }
  ui::Button& button(size_t i) { return *menu->itemButtons().at(i); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [n, v] : chat->events) out.push_back(n);
    return out;
  }
  // The pop-up in the chat view, when one is there.
  JQIMPopView* pop() { return driver().find<JQIMPopView>(chat.get()); }

  // Declared before the screen, so it is set up first and destroyed after it.
  jqimsb::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<MenuChatView> chat;
  std::shared_ptr<ui::View> bar;
  std::shared_ptr<JQIMMenuBar> menu;
  std::vector<std::shared_ptr<JQIMMenuBarItem>> subs;
};

TEST_F(JQIMMenuBarTest, ButtonsShareTheWidthRightOfTheKeyboardButton) {
  const double px = 1 / ui::Screen::mainScreen().scale();
  const double w = menu->bounds().width();
  ASSERT_EQ(menu->itemButtons().size(), 4u);
  EXPECT_TRUE(jqimsb::rectNear(menu->switchBar()->frame(), cg::Rect(0, 0, 50, 50)));
  const double bw = (w - 50 - 4 * px) / 4;
  for (size_t i = 0; i < 4; ++i) {
    // Neighbouring buttons start one width plus one separator apart, the first one pixel right of
    // the keyboard button's edge.
    EXPECT_TRUE(jqimsb::rectNear(button(i).frame(), cg::Rect(50 + px + i * (bw + px), 0, bw, 50))) << i;
    EXPECT_EQ(button(i).tag(), static_cast<int64_t>(i));
  }
  EXPECT_EQ(button(2).imageForState(ui::ControlStateNormal), JQIMSourceHelper::getImage("im_Mode_textmenuicon"));
  EXPECT_EQ(button(1).imageForState(ui::ControlStateNormal), nullptr);
  EXPECT_EQ(button(0).titleColorForState(ui::ControlStateNormal), cg::Color::gray());

  // One item takes the whole width, with no separator after it.
  menu->setItemList({menuItem("唯一", "click", "ONE")});
  driver().settle();
  ASSERT_EQ(menu->itemButtons().size(), 1u);
  EXPECT_TRUE(jqimsb::rectNear(button(0).frame(), cg::Rect(50 + px, 0, w - 50 - px, 50)));
  // Separators are plain views, told from the buttons by class name. The first list had four, so a
  // count of one also shows that the rebuild removed the old ones.
  int lines = 0;
  for (const auto& v : menu->subviews())
    if (v->className() == "UIView") ++lines;
  EXPECT_EQ(lines, 1) << "the one after the keyboard button";

  // The bar has been built twice by now; a single event shows that the rebuild did not add a
  // second target to the keyboard button.
  driver().tap(menu->switchBar().get());
  EXPECT_EQ(names(), std::vector<std::string>{"JQIMSwitchTooBarEvent"});
}

TEST_F(JQIMMenuBarTest, LinkAndClickItemsRaiseTheirEventsAndOtherTypesNothing) {
  driver().tap(&button(0));
  driver().tap(&button(1));
  driver().tap(&button(3));
  ASSERT_EQ(names(), (std::vector<std::string>{"JQIMSubMenuClickEvent", "JQIMMenuBarOnclickEvent"}));
  // A link carries the whole item as its payload, a click only the key as a string.
  EXPECT_EQ(chat->events[0].second.objectAs<JQIMMenuBarItem>()->key, "http://kvx.test/news");
  EXPECT_EQ(chat->events[1].second.stringValue(), "CX");
  EXPECT_TRUE(button(3).isSelected()) << "it only highlights";
  EXPECT_EQ(pop(), nullptr);
}

TEST_F(JQIMMenuBarTest, SubMenusOpenAPopUpWhoseRowsRaiseTheirItemsEvents) {
  driver().tap(&button(2));
  JQIMPopView* p = pop();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(names().empty()) << "a click item with sub-items never sends its own key";
  // Just below the input bar in the chat view, as large as the chat view.
  const auto& kids = chat->subviews();
  ASSERT_EQ(kids.size(), 2u);
  // Subviews are ordered back to front, so index 0 puts the pop-up behind the input bar, from
  // where it slides out.
  EXPECT_EQ(kids[0].get(), p);
  EXPECT_EQ(kids[1], bar);
  // Lets the opening slide finish; before that the frame is still on its way.
  driver().advance(0.3);
  // In chat coordinates: as high as the chat view and moved up by 50, the pop-up ends where the
  // input bar begins.
  EXPECT_NEAR(p->frame().minY(), -50, 1e-6) << "slid up to the bar's height";
  EXPECT_NEAR(p->frame().height(), chat->bounds().height(), 1e-6);
  const cg::Rect box = p->subMenuView()->frame();
  const cg::Rect bf = button(2).frame();
  // Three sub-items of 40 points make 120; the box is inset 4 points on each side of its button
  // and ends 5 points above the pop-up's lower edge.
  EXPECT_TRUE(jqimsb::rectNear(box, cg::Rect(bf.minX() + 4, p->frame().height() - 120 - 5, bf.width() - 8, 120)));
  // The box's bottom lies 5 points above the menu bar's top.
  EXPECT_NEAR(p->frame().minY() + box.maxY(), bar->frame().minY() - 5, 1e-6);
  std::vector<ui::Button*> rows;
  // The cast keeps only the rows, whatever else the box holds.
  for (const auto& v : p->subMenuView()->subviews())
    if (auto b = dynamic_cast<ui::Button*>(v.get())) rows.push_back(b);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Rows are 40 points apart but 39.5 high, which leaves half a point between them.
    EXPECT_TRUE(jqimsb::rectNear(rows[i]->frame(), cg::Rect(0, 40.0 * i, box.width(), 39.5))) << i;
    // Row tags count from 1, unlike the menu buttons' tags from 0, so viewWithTag(1) below is the
    // first row.
    EXPECT_EQ(rows[i]->tag(), static_cast<int64_t>(i) + 1);
  }
  jqimsb::writePng(driver(), "JQIMMenuBar_popup");

  // The second row: its item's event, the button deselected, the layer gone after its slide.
  driver().tap(rows[1]);
  ASSERT_EQ(names(), std::vector<std::string>{"JQIMMenuBarOnclickEvent"});
  EXPECT_EQ(chat->events[0].second.stringValue(), "HQ");
  EXPECT_FALSE(button(2).isSelected());
  driver().advance(0.3);
  EXPECT_EQ(pop(), nullptr);

  // A link row raises its item; a row of another type closes silently.
  driver().tap(&button(2));
  driver().advance(0.3);
  // Looked up again because each opening makes a new pop-up; the earlier pointer belongs to the
  // one that has gone.
  p = pop();
  ASSERT_NE(p, nullptr);
  driver().tap(p->subMenuView()->viewWithTag(1));
  EXPECT_EQ(chat->events.back().first, "JQIMSubMenuClickEvent");
  EXPECT_EQ(chat->events.back().second.objectAs<JQIMMenuBarItem>()->menu_name, "开户");
  driver().advance(0.3);
  driver().tap(&button(2));
  driver().advance(0.3);
  // Events from the earlier taps are still in the list, so silence is checked as an unchanged
  // count.
  const size_t before = chat->events.size();
  driver().tap(pop()->subMenuView()->viewWithTag(3));
  driver().advance(0.3);
  EXPECT_EQ(chat->events.size(), before);
  EXPECT_EQ(pop(), nullptr);
}

TEST_F(JQIMMenuBarTest, TheSameButtonTwiceAnotherButtonOrATapBesideCloseThePopUp) {
  driver().tap(&button(2));
  driver().advance(0.3);
  ASSERT_NE(pop(), nullptr);
  driver().tap(&button(2));
  // The flag drops at the tap itself, while the view leaves only after its slide.
  EXPECT_FALSE(button(2).isSelected());
  driver().advance(0.3);
  EXPECT_EQ(pop(), nullptr);

  driver().tap(&button(2));
  driver().advance(0.3);
  driver().tap(&button(1));
  // One tap does both jobs: it closes the open pop-up and still raises the second button's own
  // event.
  EXPECT_EQ(names(), std::vector<std::string>{"JQIMMenuBarOnclickEvent"});
  driver().advance(0.3);
  EXPECT_EQ(pop(), nullptr) << "another button closes it first";

  driver().tap(&button(2));
  driver().advance(0.3);
  ASSERT_NE(pop(), nullptr);
  // Left of the box and far above it, but inside the pop-up's layer, so the layer's own tap
  // recognizer gets it.
  driver().tapAt(cg::Point(10, 120));
  driver().advance(0.3);
  EXPECT_EQ(pop(), nullptr);
  EXPECT_FALSE(button(2).isSelected());

  // The tap beside left this button remembered but deselected, so a single tap must open the
  // pop-up again.
  driver().tap(&button(2));
  driver().advance(0.3);
  menu->hidePopView();
  driver().advance(0.3);
  EXPECT_EQ(pop(), nullptr);
}

TEST_F(JQIMMenuBarTest, ANewListReplacesThePopUpsRows) {
  // Drives the pop-up directly, without the menu bar, since doAction makes a new one for each
  // opening and would not show one twice.
  auto p = std::make_shared<JQIMPopView>(chat->bounds());
  chat->insertSubviewBelow(p, bar.get());
  p->showSubMenuViewWithSelectedButtonFrame(cg::Rect(100, 500, 80, 50), subs);
  p->showSubMenuViewWithSelectedButtonFrame(cg::Rect(100, 500, 80, 50), {menuItem("一", "click", "1")});
  int rows = 0;
  for (const auto& v : p->subMenuView()->subviews())
    if (auto b = dynamic_cast<ui::Button*>(v.get())) {
      ++rows;
      EXPECT_EQ(b->currentTitle(), "一");
      EXPECT_NEAR(b->frame().height(), 39.5, 1e-9);
    }
  // Three rows became one and the box shrank from 120 points to 40, so nothing of the first list
  // is left.
  EXPECT_EQ(rows, 1);
  EXPECT_NEAR(p->subMenuView()->frame().height(), 40, 1e-9);
}

TEST_F(JQIMMenuBarTest, SeparatorsAreOneDevicePixelAtScalesTwoAndThree) {
  // The scale is a device fact outside the fixture, so it is put back after the loop for the tests
  // that follow.
  const double was = ui::Screen::mainScreen().scale();
  for (double scale : {2.0, 3.0}) {
    dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenScale = scale; });
    // The scale is read while the buttons are built, so a new list is needed after changing it; a
    // layout pass alone would keep the old widths.
    menu->setItemList({menuItem("资讯", "link", "a"), menuItem("查询", "click", "b"), menuItem("服务", "click", "c")});
    driver().settle();
    const double px = 1 / scale, w = menu->bounds().width();
    const double bw = (w - 50 - 3 * px) / 3;
    ASSERT_EQ(menu->itemButtons().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(button(i).frame().width(), bw, 1e-9) << scale << " " << i;
    EXPECT_NEAR(button(2).frame().maxX(), w, 1e-9) << "no separator after the last";
    // Probes in device pixels, near the bar's top where no title is drawn: a separator
    // covers one device pixel in all, the columns beside it share what it leaves over when
    // it does not start on a pixel edge.
    auto shot = driver().renderScreen(scale);
    // The picture covers the screen, so the probe row must be in window coordinates before it is
    // scaled to pixels.
    const cg::Point top = menu->convertPointToView(cg::Point(0, 2), nullptr);
    const int y = static_cast<int>(top.y * scale);
    // Taken from the last column, which has no separator over it.
    const double background = shot->pixelAt(static_cast<int>(w * scale) - 1, y).r;
    auto coverage = [&](double x) {
      // The tiny addition keeps a product such as 474.9999999 from being floored to the column
      // before.
      const int c = static_cast<int>(std::floor(x * scale + 1e-9));
      double sum = 0;
      // Each column adds its darkening as a share of full light grey. In a bar 375 wide at scale
      // 2, the first button ends at pixel 316.67, so the separator covers a third of column 316
      // and two thirds of column 317, which add up to 1.
      for (int i = c - 1; i <= c + 1; ++i) sum += (background - shot->pixelAt(i, y).r) / (background - 170);
      return sum;
    };
    const int first = static_cast<int>(50 * scale);
    // The first separator starts at 50 points, pixel 100 or 150, so it fills one column completely
    // and its neighbours stay untouched.
    EXPECT_EQ(shot->pixelAt(first, y).r, 170) << scale << " light grey on a pixel edge";
    EXPECT_EQ(shot->pixelAt(first + 1, y).r, background) << scale;
    EXPECT_EQ(shot->pixelAt(first - 1, y).r, background) << scale;
    EXPECT_NEAR(coverage(50), 1, 0.05) << scale;
    for (size_t i = 0; i + 1 < 3; ++i) EXPECT_NEAR(coverage(button(i).frame().maxX()), 1, 0.05) << scale << " " << i;
    // Two pixels in from the edge, the three columns summed are the last three of the bar.
    EXPECT_NEAR(coverage(w - 2 * px), 0, 0.05) << scale << " nothing at the right edge";
  }
  dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenScale = was; });
}

}  // namespace
