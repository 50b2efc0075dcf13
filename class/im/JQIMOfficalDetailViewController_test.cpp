#include "JQIMOfficalDetailViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMScreens.h"
#include "dispatch/Clock.h"
#include "kvxSelector.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"

namespace {

TEST(JQIMOfficalDetailViewController, OnlyWebAddressesLoad) {
  struct Case {
    std::string given;
    std::optional<std::string> loaded;
  };
  const std::vector<Case> cases = {
      {"www.kvx.test/a?b=1", "http://www.kvx.test/a?b=1"},
      {"HTTPS://www.kvx.test", "HTTPS://www.kvx.test"},
      {"http://x.cn", "http://x.cn"},
      {"a.cn", "http://a.cn"},          // five characters or fewer: the scheme in front
      {"www.kvx.test:8080/p", "http://www.kvx.test:8080/p"},
      {"javascript:alert(1)", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"kvx://router?no=3100", std::nullopt},
      {"tel:95500", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMOfficalDetailViewController::webAddressOf(c.given), c.loaded) << c.given;
}

TEST(JQIMOfficalDetailViewController, PageTitlesBeyondTenCharactersAreCut) {
  EXPECT_EQ(JQIMOfficalDetailViewController::shortTitle("一二三四五六七八九十"), "一二三四五六七八九十");
  EXPECT_EQ(JQIMOfficalDetailViewController::shortTitle("一二三四五六七八九十一"), "一二三四五六七八九…");
}

class JQIMOfficalDetailScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JQIMRegisterScreens();
    holder = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    ui::setRootViewController(*window, holder);
    window->makeKeyAndVisible();
    driver.settle();
  }
  std::shared_ptr<JQIMOfficalDetailViewController> make() {
    return std::dynamic_pointer_cast<JQIMOfficalDetailViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController"));
  }
  gcd::TestClockScope clock;
  ui::TestDriver driver;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> holder;
};

TEST_F(JQIMOfficalDetailScreenTest, TitlesByOpenerAndNoLoadForAnotherScheme) {
  // A card from a chat: the chat's title.
  auto card = make();
  ASSERT_TRUE(card);
  auto item = std::make_shared<JQIMSrvRichItem>();
  item->url = "www.kvx.test/news/1";
  item->title = "要闻";
  kvxperformSelectorWithArguments(card.get(), "setItem:", {ns::Value(ns::ObjectRef(item))});
  kvxperformSelectorWithArguments(card.get(), "setIsAutoTitle:", {ns::Value(false)});
  kvxperformSelectorWithArguments(card.get(), "setNavtitle:", {ns::Value("投资顾问王明")});
  EXPECT_EQ(card->url(), "http://www.kvx.test/news/1");
  holder->pushViewController(card, false);
  driver.settle();
  EXPECT_EQ(card->title(), "投资顾问王明");
  EXPECT_TRUE(card->webview()->superviewPtr());
  web::URLRequest other("kvx://router?no=3100");
  EXPECT_FALSE(card->shouldStartLoadWithRequest(*card->webview(), other, web::NavigationType::LinkClicked));
  web::URLRequest page("https://www.kvx.test/next");
  EXPECT_TRUE(card->shouldStartLoadWithRequest(*card->webview(), page, web::NavigationType::LinkClicked));

  // A menu link keeps its name; one that is no web address loads nothing.
  auto menu = make();
  auto entry = std::make_shared<JQIMMenuBarItem>();
  entry->key = "javascript:alert(1)";
  entry->menu_name = "开户";
  kvxperformSelectorWithArguments(menu.get(), "setMenuItem:", {ns::Value(ns::ObjectRef(entry))});
  EXPECT_EQ(menu->url(), "");
  holder->pushViewController(menu, false);
  driver.settle();
  EXPECT_EQ(menu->title(), "开户");
}

}  // namespace
