/*
 * Puts a toolbar and a search bar into a test window and checks item placement, taps, typed text
 * and rendered pixels. The bar joins the screen's window first, because taps, keystrokes and
 * renders all go through that screen's driver.
 */
#include "Bars.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

TEST(Toolbar, FlexibleSpacesShareTheRestAndDisabledItemsDoNothing) {
  uitest::Screen screen;
  auto bar = std::make_shared<ui::Toolbar>(cg::Rect(0, 623, 375, 44));
  screen.window->addSubview(bar);
  int pressed = 0;
  auto a = ui::BarButtonItem::withTitle("买入", [&](ui::BarButtonItem&) { ++pressed; });
  auto b = ui::BarButtonItem::withTitle("卖出", [&](ui::BarButtonItem&) { ++pressed; });
  a->width = b->width = 60;
  b->enabled = false;
  // The flexible space takes what the two 60 point buttons and the fixed 20 leave over, which
  // pushes the last button against the right margin: 375 - 8 = 367.
  bar->setItems({a, ui::BarButtonItem::flexibleSpace(), ui::BarButtonItem::fixedSpace(20), b});
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->viewForItem(0)->frame().minX(), 8);
  EXPECT_EQ(bar->viewForItem(3)->frame().maxX(), 375 - 8);
  EXPECT_EQ(bar->viewForItem(1), nullptr);
  // Both handlers raise the same counter, so 1 after two taps means the disabled button stayed
  // silent.
  screen.driver.tap(bar->viewForItem(0));
  screen.driver.tap(bar->viewForItem(3));
  EXPECT_EQ(pressed, 1);
}

struct SearchSpy : ui::SearchBarDelegate {
  std::vector<std::string> calls;
  void textDidChange(ui::SearchBar&, const std::string& t) override { calls.push_back("text " + t); }
  void searchBarSearchButtonClicked(ui::SearchBar&) override { calls.push_back("search"); }
};

TEST(SearchBar, TypingReachesTheDelegate) {
  uitest::Screen screen;
  auto bar = std::make_shared<ui::SearchBar>(cg::Rect(0, 64, 375, 44));
  screen.window->addSubview(bar);
  auto spy = std::make_shared<SearchSpy>();
  bar->setDelegate(spy);
  bar->setPlaceholder("股票代码/简拼");
  screen.driver.settle();
  EXPECT_EQ(bar->placeholder(), "股票代码/简拼");
  screen.driver.type(bar->textField(), "60");
  screen.driver.typeReturn(bar->textField());
  EXPECT_EQ(bar->text(), "60");
  // One text call per typed character, carrying the whole text so far, then the search call from
  // Return.
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"text 6", "text 60", "search"}));
}

TEST(SearchBar, BarBackgroundIsAPropertyThatCanBeRemoved) {
  uitest::Screen screen;
  auto bar = std::make_shared<ui::SearchBar>(cg::Rect(0, 64, 375, 44));
  screen.window->addSubview(bar);
  screen.driver.settle();
  ASSERT_TRUE(bar->barBackgroundColor());
  auto bmp = screen.driver.renderScreen(1);
  // 64 + 22 is the vertical middle of the 44 point bar.
  cg::Pixel edge = bmp->pixelAt(3, 64 + 22);
  EXPECT_LT(edge.r, 230);  // the grey background shows around the field
  bar->setBarBackgroundColor(std::nullopt);
  EXPECT_FALSE(bar->barBackgroundColor());
  // The bitmap shows the bar as it was when rendered, so the change needs a new render.
  bmp = screen.driver.renderScreen(1);
  edge = bmp->pixelAt(3, 64 + 22);
  EXPECT_GT(edge.r, 250);  // the white window shows through
  EXPECT_GT(edge.g, 250);
}

}  // namespace
