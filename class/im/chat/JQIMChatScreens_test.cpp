#include "JQIMChatScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAudioMsgView.h"
#include "JQIMCacheHelper.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMChatViewCell.h"
#include "JQIMChatViewController.h"
#include "JQIMConverseViewController.h"
#include "JQIMDBManager.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMQXTxtMsgView.h"
#include "JQIMRootViewController.h"
#include "JQIMRouterEvent.h"
#include "JQIMSMSChatViewController.h"
#include "JQIMSDKManager.h"
#include "JQIMTxtMsgView.h"
#include "JQThemeManager.h"
#include "JQIMVideoMsgView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxSelector.h"
#include "dispatch/Clock.h"
#include "ui/TestDriver.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

namespace {

// A screen a test registers under a name the conversation list makes by name; it keeps
// what it was given.
class ChatScreensStandIn : public ui::ViewController {
 public:
  explicit ChatScreensStandIn(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  ns::Array userArgs, stateArgs;

 private:
  std::string name_;
};

// The screens on a window inside a holding navigation controller, as the page router
// pushes them; the names a test registers are dropped again.
class JQIMChatScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JQIMRegisterChatScreens();
    holderRoot = std::make_shared<ui::ViewController>();
    holder = std::make_shared<ui::NavigationController>(holderRoot);
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    ui::setRootViewController(*window, holder);
    window->makeKeyAndVisible();
    driver.settle();
  }
  void TearDown() override {
    for (const auto& name : registered) {
      kvxUnregisterSelector(name, "setUser:");
      kvxUnregisterSelector(name, "setIsNeedSetState:");
      kvxUnregisterClass(name);
    }
    ns::NotificationCenter::defaultCenter().removeObserver(this);
  }
  // Registers a stand-in under the name; the last one made is kept in made.
  void registerStandIn(const std::string& name) {
    registered.push_back(name);
    kvxRegisterClass(name, "UIViewController", [this, name] {
      made = std::make_shared<ChatScreensStandIn>(name);
      return made;
    });
    kvxRegisterSelector(name, "setUser:", [](ns::Object& self, const ns::Array& a) {
      static_cast<ChatScreensStandIn&>(self).userArgs = a;
      return ns::Value();
    });
    kvxRegisterSelector(name, "setIsNeedSetState:", [](ns::Object& self, const ns::Array& a) {
      static_cast<ChatScreensStandIn&>(self).stateArgs = a;
      return ns::Value();
    });
  }
  int countPosts(const std::string& name) {
    auto count = std::make_shared<int>(0);
    counters.push_back(count);
    ns::NotificationCenter::defaultCenter().addObserver(this, [count](const ns::Notification&) { ++*count; }, name);
    return static_cast<int>(counters.size()) - 1;
  }
  // The conversation list pushed on the holder (not through the root, which hides the bar).
  std::shared_ptr<JQIMConverseViewController> pushList() {
    auto list = std::make_shared<JQIMConverseViewController>();
    holder->pushViewController(list, false);
    driver.settle();
    return list;
  }
  static JQIMConverseRef row(const std::string& target, const std::string& name, int64_t channel, int64_t kind = 100,
                             int64_t unread = 1) {
    auto r = std::make_shared<JQIMConverseMessage>();
    r->setTargetUser(target);
    r->setTargetUserName(name);
    r->setChannel(channel);
    r->setChatUserType(kind);
    r->setMsgCount(unread);
    r->setText(std::string("文本"));
    return r;
  }

  gcd::TestClockScope clock;
  ui::TestDriver driver;
  std::shared_ptr<ui::Window> window;
  ui::ViewControllerPtr holderRoot;
  std::shared_ptr<ui::NavigationController> holder;
  std::vector<std::string> registered;
  std::vector<std::shared_ptr<int>> counters;
  std::shared_ptr<ChatScreensStandIn> made;
};

TEST_F(JQIMChatScreensTest, TheRootHidesTheHoldingBarAndShowsTheList) {
  auto root = std::dynamic_pointer_cast<JQIMRootViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMRootViewController"));
  ASSERT_TRUE(root);
  root->setViewDataInfo(ns::Dictionary{{"stateActionType", "none"}});
  holder->pushViewController(root, false);
  driver.settle();
  EXPECT_TRUE(holder->isNavigationBarHidden());
  EXPECT_EQ(root->currentCtl(), root->mainNav());
  // The view data went on to the list once, then both screens dropped it.
  EXPECT_FALSE(root->main()->viewDataInfo());
  EXPECT_FALSE(root->viewDataInfo());
  EXPECT_TRUE(driver.findByText("消息中心"));
  EXPECT_TRUE(driver.findByText("暂无消息"));
  // Events raised inside end at the root, known or not.
  EXPECT_TRUE(JQIMRouterEvent(*root->main()->view(), "JQIMLoginSucEvent"));
  EXPECT_TRUE(JQIMRouterEvent(*root->main()->view(), "SomethingElse"));
  EXPECT_FALSE(JQIMRouterEvent(*holderRoot->view(), "JQIMLoginSucEvent"));
  // A page above it goes back as the framework's back does it: the pop, then the bar shown
  // for the screen below that is not the framework's. The bar is hidden again before the
  // list is drawn, the list where it was.
  auto listInWindow = [&] {
    return root->main()->view()->convertRectToView(root->main()->view()->bounds(), window.get());
  };
  const cg::Rect listAt = listInWindow();
  holder->pushViewController(std::make_shared<ui::ViewController>(), false);
  driver.settle();
  holder->popViewControllerAnimated(true);
  holder->setNavigationBarHidden(false);
  driver.settle();
  clock.advance(std::chrono::seconds(1));  // the slide ends
  EXPECT_TRUE(holder->isNavigationBarHidden());
  window->layoutIfNeeded();
  EXPECT_TRUE(jqimsb::rectNear(listInWindow(), listAt)) << "not under a bar";
  holder->popViewControllerAnimated(false);
  driver.settle();
  EXPECT_FALSE(holder->isNavigationBarHidden());
}

// The black skin reaches the message centre's bar (and the strip above it), its search bar
// and the strip below the list; the blue skin gives each its light colour back.
TEST_F(JQIMChatScreensTest, TheBlackSkinDarkensTheListsBarSearchBarAndFoot) {
  jqimsb::Bundle bundle;
  auto themes = JQThemeManager::shareInstance();
  themes->setTheme("theme1");
  auto root = std::dynamic_pointer_cast<JQIMRootViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMRootViewController"));
  ASSERT_TRUE(root);
  root->setViewDataInfo(ns::Dictionary{{"stateActionType", "none"}});
  holder->pushViewController(root, false);
  driver.settle();
  auto& search = root->main()->converseView()->searchBar();
  auto* bar = root->mainNav()->navigationBar();
  struct Shown {
    cg::Pixel status, bar, searchBar, field, foot;
  };
  auto shown = [&] {
    driver.advance(1);
    window->layoutIfNeeded();
    auto bmp = driver.renderScreen(1);
    auto at = [&](ui::View* v, double dx, double dy) {
      const cg::Point mid = ui::TestDriver::screenCenter(v);
      return bmp->pixelAt(static_cast<int>(mid.x + dx), static_cast<int>(mid.y + dy));
    };
    const double sw = search->bounds().width() / 2;
    const cg::Size screen = ui::Screen::mainScreen().bounds().size;
    // The bar beside its title; the search bar at its edge and in its field's right end.
    return Shown{bmp->pixelAt(static_cast<int>(screen.width / 2), 5), at(bar, -75, 0), at(search.get(), -sw + 3, 0),
                 at(search.get(), sw - 20, 0),
                 bmp->pixelAt(static_cast<int>(screen.width / 2), static_cast<int>(screen.height) - 8)};
  };
  auto sum = [](const cg::Pixel& p) { return p.r + p.g + p.b; };
  auto expectBlue = [&](const Shown& s, const char* when) {
    SCOPED_TRACE(when);
    for (const cg::Pixel& p : {s.status, s.bar}) {
      EXPECT_GT(p.b, 200);
      EXPECT_LT(p.r, 80);
    }
    EXPECT_GT(sum(s.searchBar), 690);
    EXPECT_GT(sum(s.field), 750);
    EXPECT_GT(sum(s.foot), 750);
  };
  expectBlue(shown(), "at start");
  themes->setTheme("theme2");
  const Shown black = shown();
  jqimsb::writePng(driver, "im_list_black");
  for (const cg::Pixel& p : {black.status, black.bar, black.searchBar, black.field, black.foot})
    EXPECT_LT(sum(p), 200) << int(p.r) << "," << int(p.g) << "," << int(p.b);
  // The field stays apart from its bar.
  EXPECT_GT(sum(black.field), sum(black.searchBar));
  themes->setTheme("theme1");
  expectBlue(shown(), "blue again");
  holder->popViewControllerAnimated(false);
  driver.settle();
}

// A screen below that shows no bar of its own (the home) gets none back.
TEST_F(JQIMChatScreensTest, TheRootLeavesAHiddenHoldingBarHidden) {
  auto root = kvxCreateObjectAs<ui::ViewController>("JQIMRootViewController");
  ASSERT_TRUE(root);
  holder->setNavigationBarHidden(true, false);
  holder->pushViewController(root, false);
  driver.settle();
  holder->popViewControllerAnimated(false);
  driver.settle();
  EXPECT_TRUE(holder->isNavigationBarHidden());
  holder->setNavigationBarHidden(false, false);
}

TEST_F(JQIMChatScreensTest, TheListDropsHiddenPartnersAndShowsPreviews) {
  auto list = pushList();
  JQIMCacheHelper::setValue(ns::Value(ns::Array{"hiddenpush"}), "SDK_PUSHITEMNOSHOWDATALISTJID");
  JQIMCacheHelper::setValue(ns::Value(ns::Array{"hiddencs"}), "SDK_CUSTOMERITEMNOSHOWDATALISTJID");
  auto card = row("news", "资讯号", 2);
  card->setText(std::string("标题一|说明"));
  auto picture = row("friend", "朋友", 1);
  picture->setType(1);
  // (The stored rows, none here, have been shown by now.)
  driver.advance(1);
  list->didReceiveConverse({row("hiddenpush", "甲", 2), card, row("hiddencs", "乙", 1), picture, nullptr});
  gcd::sync(list->updateQueue(), [] {});
  driver.settle();
  // The two shown and the price-alert row after the first.
  ASSERT_EQ(list->rows().size(), 3u);
  window->layoutIfNeeded();
  EXPECT_EQ(list->rows()[0]->targetUser(), "news");
  EXPECT_EQ(list->rows()[1]->targetUser(), "股价预警");
  EXPECT_EQ(list->converseView()->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_TRUE(driver.findByText("标题一"));
  EXPECT_TRUE(driver.findByText("[图片]"));
  EXPECT_FALSE(driver.findByText("甲"));
  EXPECT_FALSE(list->converseView()->noMsg()->superview());
}

// The list reaches the screen's bottom, and back on it (a chat left, say) its top row shows
// again, not the part scrolled to before.
TEST_F(JQIMChatScreensTest, TheListReachesTheBottomAndShowsItsTopRowWhenBack) {
  auto list = pushList();
  driver.advance(1);
  JQIMConverseList many;
  for (int i = 0; i < 20; ++i) many.push_back(row("p" + std::to_string(i), "伙伴" + std::to_string(i), 1));
  list->didReceiveConverse(many);
  gcd::sync(list->updateQueue(), [] {});
  driver.settle();
  window->layoutIfNeeded();
  auto table = list->converseView()->tableView();
  const cg::Rect shown = table->convertRectToView(table->bounds(), list->view().get());
  EXPECT_DOUBLE_EQ(shown.maxY(), list->view()->bounds().maxY());
  table->setContentOffset(cg::Point(0, 500));
  holder->pushViewController(std::make_shared<ui::ViewController>(), false);
  driver.settle();
  holder->popViewControllerAnimated(false);
  driver.settle();
  EXPECT_DOUBLE_EQ(table->contentOffset().y, -table->contentInset().top);
}

// With a store the list draws the stored rows when it redraws: a report whose snapshot was
// taken before a group's row was stored, arriving after the report of that row, leaves the
// row drawn.
TEST_F(JQIMChatScreensTest, AnOlderSnapshotArrivingLastDrawsNoRowAway) {
  // The other cases of this set run without a store.
  struct NoStoreAfter {
    ~NoStoreAfter() {
      JQIMDBManager::destroy();
      JQIMSDKHelper::setLoginUserName(std::nullopt);
      JQIMManager::resetForTests();
    }
  } noStoreAfter;
  JQIMSDKHelper::setLoginUserName("me");
  JQIMSDKConfig::resetForTests();
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  JQIMManager::resetForTests();
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store && store->converseDB());
  auto list = pushList();
  auto friendRow = row("friend", "朋友", 0);
  auto groupRow = row("g1", "价值投资交流群", 0);
  store->converseDB()->insertConverses({friendRow});
  const JQIMConverseList older = store->queryConverse();
  store->converseDB()->insertConverses({groupRow});
  list->didReceiveConverse(store->queryConverse());
  list->didReceiveConverse(older);
  gcd::sync(list->updateQueue(), [] {});
  driver.settle();
  std::vector<std::string> shown;
  for (const auto& r : list->rows()) shown.push_back(r->targetUser().value_or(""));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "g1"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "friend"), shown.end());
  holder->popViewControllerAnimated(false);
  driver.settle();
}

TEST_F(JQIMChatScreensTest, OpeningAConversationByItsChannel) {
  auto list = pushList();
  struct Case {
    JQIMConverseRef row;
    const char* serviceScreen;  // registered as the service chat, or none
    std::string opened;         // class of the screen on top afterwards
    bool keFu;
  };
  auto other = row("zhang3", "张三", 1);
  other->setIsNeedOtherManage(true);
  const std::vector<Case> cases = {
      {row("kvxnews", "财富资讯", 2), nullptr, "JQIMSMSChatViewController", false},
      {row("kefu01", "在线客服", 1), nullptr, "JQIMChatViewController", true},
      {row("friend", "朋友", 0), nullptr, "JQIMChatViewController", false},
      {other, nullptr, "JQIMConverseViewController", false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].serviceScreen) registerStandIn(cases[i].serviceScreen);
    made.reset();
    auto user = std::make_shared<JQIMUser>();
    user->setUserID(*cases[i].row->targetUser());
    user->setNickName(*cases[i].row->targetUserName());  // as a tap on the row gives it
    list->toChat(user, cases[i].row);
    driver.advance(1);
    auto top = holder->topViewController();
    EXPECT_EQ(top->className(), cases[i].opened) << i;
    if (auto chat = std::dynamic_pointer_cast<JQIMChatViewController>(top)) {
      EXPECT_EQ(chat->isKeFu(), cases[i].keFu) << i;
      EXPECT_EQ(chat->conversationId(), *cases[i].row->targetUser()) << i;
      // The row's name: the title, and for customer service also the user's remark.
      EXPECT_EQ(chat->title(), *cases[i].row->targetUserName()) << i;
      if (cases[i].keFu) { EXPECT_EQ(chat->user()->remark(), "在线客服") << i; }
    }
    if (auto sms = std::dynamic_pointer_cast<JQIMSMSChatViewController>(top)) {
      EXPECT_TRUE(sms->isNeedSetState()) << i;  // the row had an unread message
      EXPECT_EQ(sms->user()->userID(), "kvxnews") << i;
    }
    if (made) {
      ASSERT_EQ(made->userArgs.size(), 1u) << i;
      ASSERT_EQ(made->stateArgs.size(), 1u) << i;
      EXPECT_TRUE(made->stateArgs[0].boolValue()) << i;  // the row had an unread message
    }
    if (top != list) holder->popToViewController(list, false);
    driver.advance(1);
    for (const auto& name : registered) kvxUnregisterClass(name);
    registered.clear();
  }
}

TEST_F(JQIMChatScreensTest, AGroupNeedsTheLogin) {
  auto list = pushList();
  const int posts = countPosts("JQIMNotLoginNotification");
  auto room = std::make_shared<JQIMRoom>();
  room->setRoomId("g1001");
  list->toGroup(room);
  driver.settle();
  EXPECT_EQ(*counters[static_cast<size_t>(posts)], 1);
  EXPECT_EQ(holder->topViewController(), list);
}

TEST_F(JQIMChatScreensTest, BackLeavesTheModule) {
  auto list = pushList();
  const int posts = countPosts("JQIMSDK_BACK_ACTION");
  list->navigationItem()->leftBarButtonItem()->action(*list->navigationItem()->leftBarButtonItem());
  driver.settle();
  EXPECT_EQ(*counters[static_cast<size_t>(posts)], 1);
}

TEST_F(JQIMChatScreensTest, APushActionOpensTheRemindSettings) {
  auto list = pushList();
  registerStandIn("JQFriendListSetViewController");
  list->setViewDataInfo(ns::Dictionary{{"stateActionType", "app"}, {"stateActionValue", "{\"ios\":\"settingList\"}"}});
  driver.advance(1);
  EXPECT_EQ(holder->topViewController()->className(), "JQFriendListSetViewController");
  // An action without a value opens nothing.
  holder->popToViewController(list, false);
  driver.advance(1);
  list->setViewDataInfo(ns::Dictionary{{"stateActionType", "app"}});
  driver.advance(1);
  EXPECT_EQ(holder->topViewController(), list);
}

TEST_F(JQIMChatScreensTest, SentWithoutTheLoginTheMessageShowsFailedWithResend) {
  jqimsb::Bundle bundle;
  auto chat = std::make_shared<JQIMChatViewController>();
  auto user = std::make_shared<JQIMUser>();
  user->setUserID("adviser01");
  user->setNickName("投资顾问王明");
  chat->setUser(user);
  holder->pushViewController(chat, false);
  driver.settle();
  EXPECT_TRUE(driver.findByText("投资顾问王明"));
  auto input = chat->chatView()->toolBar()->input();
  driver.type(input.get(), "你好");
  chat->chatView()->toolBar()->send();
  gcd::runMainLoopUntil([&] { return chat->chatView()->pendingChanges() == 0; }, std::chrono::seconds(5));
  driver.settle();
  ASSERT_EQ(chat->msgArray().size(), 1u);
  const auto& sent = chat->msgArray()[0];
  EXPECT_EQ(sent->text(), "你好");
  EXPECT_EQ(sent->toUser(), "adviser01");
  EXPECT_EQ(sent->extValue("intercept").stringValue(), "0");
  // The engine drops it without a report while logged out: shown failed, offered again.
  EXPECT_EQ(sent->state(), JQIMMsgStateFailed);
  ui::MenuController::resetForTests();
  chat->chatView()->showMenu(sent, chat->view());
  EXPECT_EQ(ui::MenuController::sharedMenuController().visibleTitles(), (std::vector<std::string>{"删除", "重发"}));
  ui::MenuController::resetForTests();
}

TEST_F(JQIMChatScreensTest, AnotherPartnersMessageLightsTheRedDotOfACustomerServiceChat) {
  jqimsb::Bundle bundle;
  struct Case {
    bool keFu;
    std::string from;
    int64_t kind;
    size_t listed;
    bool dot;
  };
  const std::vector<Case> cases = {
      {true, "zhang3", 0, 0, true},      // someone else: the dot, no row
      {true, "kefu01", 0, 1, false},     // the partner: listed
      {true, "kefu01", 3, 0, false},     // the partner in a room: neither
      {false, "zhang3", 0, 0, false},    // no custom back button to carry a dot
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto chat = std::make_shared<JQIMChatViewController>();
    auto user = std::make_shared<JQIMUser>();
    user->setUserID("kefu01");
    chat->setUser(user);
    chat->setIsKeFu(cases[i].keFu);
    holder->pushViewController(chat, false);
    driver.settle();
    auto m = jqimct::textMessage("消息" + std::to_string(i), false);
    m->setFromUser(cases[i].from);
    m->setChatUserType(cases[i].kind);
    chat->didReceiveMessage(m);
    EXPECT_EQ(chat->msgArray().size(), cases[i].listed) << i;
    const bool dot = chat->hasReddot() && !chat->reddot()->isHidden() && chat->reddot()->superviewPtr();
    EXPECT_EQ(dot, cases[i].dot) << i;
    holder->popToRootViewControllerAnimated(false);
    driver.settle();
  }
}

// Others' text bubbles follow the skin: a dark bubble with light text under the black one,
// the white bubble with black text under the blue one; own bubbles stay orange and white.
TEST_F(JQIMChatScreensTest, OthersBubblesFollowTheSkin) {
  jqimsb::Bundle bundle;
  struct Case {
    const char* theme;
    bool darkBubble;
  };
  for (const Case& c : {Case{"theme2", true}, Case{"theme1", false}}) {
    SCOPED_TRACE(c.theme);
    JQThemeManager::shareInstance()->setTheme(c.theme);
    driver.advance(1);
    auto chat = std::make_shared<JQIMChatViewController>();
    auto user = std::make_shared<JQIMUser>();
    user->setUserID("adviser01");
    chat->setUser(user);
    holder->pushViewController(chat, false);
    driver.settle();
    chat->didReceiveMessage(jqimct::textMessage("仓位控制在五成以内", false));
    auto voice = std::make_shared<JQIMAudioMessage>();
    voice->setMessageId("voice-skin");
    voice->setState(JQIMMsgStateAcked);
    voice->setFromUser(std::string("adviser01"));
    voice->setToUser(std::string("me"));
    voice->setAudioDuration(3);
    chat->didReceiveMessage(voice);
    chat->chatView()->sendMessage(jqimct::textMessage("明白", true, JQIMMsgStateFailed));
    gcd::runMainLoopUntil([&] { return chat->chatView()->pendingChanges() == 0; }, std::chrono::seconds(5));
    driver.advance(1);
    if (c.darkBubble) jqimsb::writePng(driver, "chat_bubbles_black");
    auto* table = dynamic_cast<ui::TableView*>(driver.findByClass("JQIMTableView"));
    ASSERT_TRUE(table);
    auto bmp = driver.renderScreen(1);
    // The bubble's fill beside its text, and the lightest and darkest ink of the text.
    struct Ink {
      int fill = 0, lightest = 0, darkest = 765;
    };
    auto bubbleOf = [&](size_t message) -> std::shared_ptr<ui::View> {
      const auto& rows = chat->chatView()->dataSource();
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].msg != chat->msgArray()[message]) continue;
        auto cell = std::dynamic_pointer_cast<JQIMChatViewCell>(table->cellForRowAtIndexPath({0, static_cast<int64_t>(i)}));
        return cell ? cell->bubble() : nullptr;
      }
      return nullptr;
    };
    auto inkOf = [&](size_t message) {
      Ink ink;
      if (auto bubble = bubbleOf(message)) {
        auto& label = *std::static_pointer_cast<JQIMTxtMsgView>(bubble)->label();
        const cg::Rect r = jqimct::screenRectOf(label, 0, 4);
        const cg::Pixel f = bmp->pixelAt(static_cast<int>(r.minX()) - 4, static_cast<int>(r.midY()));
        ink.fill = f.r + f.g + f.b;
        for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
          for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
            const cg::Pixel p = bmp->pixelAt(x, y);
            ink.lightest = std::max(ink.lightest, p.r + p.g + p.b);
            ink.darkest = std::min(ink.darkest, p.r + p.g + p.b);
          }
      }
      return ink;
    };
    const Ink received = inkOf(0), own = inkOf(2);
    // The voice's length in the text's colour.
    auto voiceBubble = std::dynamic_pointer_cast<JQIMAudioMsgView>(bubbleOf(1));
    ASSERT_TRUE(voiceBubble);
    const cg::Color length = voiceBubble->timeLabel()->textColor();
    EXPECT_EQ(length.r > 0.8, c.darkBubble);
    if (c.darkBubble) {
      EXPECT_LT(received.fill, 200);
      EXPECT_GT(received.lightest, 600);  // light text on it
    } else {
      EXPECT_GT(received.fill, 740);
      EXPECT_LT(received.darkest, 150);
    }
    EXPECT_GT(own.lightest, 700);  // white text on the orange bubble in both skins
    holder->popToRootViewControllerAnimated(false);
    driver.settle();
  }
}

// A customer-service chat's own back button shows its arrow and its title whole (the title
// was cut to a third of its height).
TEST_F(JQIMChatScreensTest, ACustomerServiceChatsBackButtonShowsItsTitleWhole) {
  jqimsb::Bundle bundle;
  auto chat = std::make_shared<JQIMChatViewController>();
  auto user = std::make_shared<JQIMUser>();
  user->setUserID("kefu01");
  chat->setUser(user);
  chat->setIsKeFu(true);
  holder->pushViewController(chat, false);
  driver.settle();
  auto item = chat->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(item);
  auto* back = dynamic_cast<ui::Button*>(item->customView.get());
  ASSERT_TRUE(back);
  back->layoutIfNeeded();
  auto* title = back->titleLabel();
  EXPECT_EQ(title->text(), "消息");
  const cg::Size fits = title->sizeThatFits({0, 0});
  EXPECT_GE(title->frame().height() + 0.5, fits.height);
  EXPECT_GE(title->frame().width() + 0.5, fits.width);
  EXPECT_GE(title->frame().minY(), 0);
  EXPECT_LE(title->frame().maxY(), back->bounds().height());
  holder->popToRootViewControllerAnimated(false);
  driver.settle();
}

TEST_F(JQIMChatScreensTest, TheChatWindowShowsEachMessageInItsBubble) {
  jqimsb::Bundle bundle;
  registered.push_back("JQIMOfficalDetailViewController");
  std::string detailUrl;
  kvxRegisterClass("JQIMOfficalDetailViewController", "UIViewController",
                   [] { return std::make_shared<ChatScreensStandIn>("JQIMOfficalDetailViewController"); });
  kvxRegisterSelector("JQIMOfficalDetailViewController", "setItem:", [&detailUrl](ns::Object&, const ns::Array& a) {
    if (auto item = a.empty() ? nullptr : a[0].objectAs<JQIMSrvRichItem>()) detailUrl = item->url.value_or("");
    return ns::Value();
  });
  auto chat = std::make_shared<JQIMChatViewController>();
  auto user = std::make_shared<JQIMUser>();
  user->setUserID("adviser01");
  user->setNickName("投资顾问王明");
  chat->setUser(user);
  holder->pushViewController(chat, false);
  driver.settle();
  auto received = jqimct::textMessage("您好，行情请看 www.kvx.test [@emoji_1.gif] 电话 13812345678", false);
  auto video = std::make_shared<JQIMVideoMessage>();
  video->setMessageId("v-1");
  video->setFromUser(std::string("adviser01"));
  video->setToUser(std::string("me"));
  video->setRemoteUrl(std::string("/files/video/4096/demo.mp4"));
  auto picture = std::make_shared<JQIMImageMessage>();
  picture->setMessageId("p-1");
  picture->setFromUser(std::string("adviser01"));
  picture->setToUser(std::string("me"));
  picture->setText(std::string(""));
  for (const JQIMMessageRef& m : std::vector<JQIMMessageRef>{received, video, picture}) chat->didReceiveMessage(m);
  auto own = jqimct::textMessage("收到[@emoji_3.gif]", true, JQIMMsgStateFailed);
  chat->chatView()->sendMessage(own);
  ASSERT_EQ(chat->msgArray().size(), 4u);
  gcd::runMainLoopUntil([&] { return chat->chatView()->pendingChanges() == 0; }, std::chrono::seconds(5));
  driver.advance(1);
  jqimsb::writePng(driver, "chat_window_bubbles");
  struct Case {
    size_t message;  // in the screen's messages
    std::string bubble;
  };
  const std::vector<Case> cases = {
      {0, "JQIMTxtMsgView"}, {1, "JQIMVideoMsgView"}, {2, "JQIMImageMsgView"}, {3, "JQIMTxtMsgView"}};
  auto* table = dynamic_cast<ui::TableView*>(driver.findByClass("JQIMTableView"));
  ASSERT_TRUE(table);
  // The list's row of a message (live messages far apart in time have time rows between).
  auto rowOf = [&](size_t message) -> int64_t {
    const auto& rows = chat->chatView()->dataSource();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].msg == chat->msgArray()[message]) return static_cast<int64_t>(i);
    return -1;
  };
  for (const auto& c : cases) {
    const int64_t row = rowOf(c.message);
    ASSERT_GE(row, 0) << c.message;
    auto cell = std::dynamic_pointer_cast<JQIMChatViewCell>(table->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell) << c.message;
    ASSERT_TRUE(cell->bubble()) << c.message;
    EXPECT_EQ(cell->bubble()->className(), c.bubble) << c.message;
    EXPECT_EQ(table->rectForRowAtIndexPath({0, row}).height(), JQIMChatViewCell::heightForRow(*chat->msgArray()[c.message]))
        << c.message;
  }
  // The picture is shown in its own bubble.
  auto pictureCell = std::dynamic_pointer_cast<JQIMChatViewCell>(table->cellForRowAtIndexPath({0, rowOf(2)}));
  EXPECT_EQ(pictureCell->shown(), picture);
  // A tapped link opens the service web screen on it; a number offers the call.
  auto first = std::dynamic_pointer_cast<JQIMChatViewCell>(table->cellForRowAtIndexPath({0, rowOf(0)}));
  auto& label = *std::static_pointer_cast<JQIMTxtMsgView>(first->bubble())->label();
  const auto& text = label.textLayout()->text();
  driver.tapAt(jqimct::centre(jqimct::screenRectOf(label, jqimct::utf16Find(text, "www.kvx.test"), 12)));
  driver.settle();
  EXPECT_EQ(holder->topViewController()->className(), "JQIMOfficalDetailViewController");
  EXPECT_EQ(detailUrl, "www.kvx.test");
  holder->popViewControllerAnimated(false);
  driver.advance(1);
  driver.tapAt(jqimct::centre(jqimct::screenRectOf(label, jqimct::utf16Find(text, "13812345678"), 11)));
  driver.settle();
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(), (std::vector<std::string>{"tel:13812345678"}));
  // The own failed message shows its mark.
  auto last = std::dynamic_pointer_cast<JQIMChatViewCell>(table->cellForRowAtIndexPath({0, rowOf(3)}));
  EXPECT_TRUE(last->bubble()->msgSateView()->image());
  kvxUnregisterSelector("JQIMOfficalDetailViewController", "setItem:");
}

TEST(JQIMChatScreens, TheBubbleClassOfEachKind) {
  auto sms = std::make_shared<JQIMSrvRichMessage>();
  sms->setMsgType(14);
  sms->setChannel(2);
  auto card = std::make_shared<JQIMSrvRichMessage>();
  card->setChannel(2);
  auto serviceText = std::make_shared<JQIMMessage>();
  serviceText->setChannel(2);
  auto video = std::make_shared<JQIMVideoMessage>();
  auto text = std::make_shared<JQIMMessage>();
  auto voice = std::make_shared<JQIMAudioMessage>();
  struct Case {
    JQIMMessageRef msg;
    std::string bubble;
    double row;  // 0: the text's own
  };
  const std::vector<Case> cases = {
      {sms, "JQIMQxSMSMsgView", 111}, {video, "JQIMVideoMsgView", 160}, {serviceText, "JQIMQXTxtMsgView", 0},
      {card, "JQIMSrvRichMsgView", 161}, {text, "JQIMTxtMsgView", 0},   {voice, "JQIMAudioMsgView", 85},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JQIMChatViewCell::bubbleClassFor(*c.msg), c.bubble) << c.bubble;
    if (c.row > 0) { EXPECT_EQ(JQIMChatViewCell::heightForRow(*c.msg), c.row) << c.bubble; }
  }
  EXPECT_EQ(JQIMChatViewCell::heightForRow(*text), JQIMTxtMsgView::heightForRow(*text) + 20);
  EXPECT_EQ(JQIMChatViewCell::heightForRow(*serviceText), JQIMQXTxtMsgView::heightForRow(*serviceText) + 20);
}

TEST(JQIMChatScreens, CustomerServiceFieldsOfASentMessage) {
  JQIMMessage msg;
  JQIMChatViewController::keFuSendMsgExt(msg);
  EXPECT_EQ(msg.channel(), 1);
  const ns::Dictionary ext = msg.ext();
  EXPECT_EQ(ext.get("source").stringValue(), "customer");
  EXPECT_EQ(ext.get("funcNo").stringValue(), "1102000");
  EXPECT_EQ(ext.get("type").stringValue(), "");
  EXPECT_EQ(ext.get("interactType").stringValue(), "single_window");
  EXPECT_EQ(ext.get("channel").stringValue(), "kefu");
  EXPECT_EQ(ext.get("onlinecs_channel_type").stringValue(), "app");
  // No session yet: no agent to address; no tourist account: no "puid".
  EXPECT_EQ(ext.get("to_target_user").stringValue(), "");
  EXPECT_TRUE(ext.find("to_target_user"));
  EXPECT_FALSE(ext.find("puid"));
  EXPECT_FALSE(ext.find("messageType"));
}

TEST(JQIMChatScreens, ShowNames) {
  JQIMUser u;
  u.setUserID("id1");
  EXPECT_EQ(JQIMShowName(u), "id1");
  u.setUserName("null");
  EXPECT_EQ(JQIMShowName(u), "id1");
  u.setUserName("name");
  EXPECT_EQ(JQIMShowName(u), "name");
  u.setNickName("nick");
  EXPECT_EQ(JQIMShowName(u), "nick");
  u.setRemark("remark");
  EXPECT_EQ(JQIMShowName(u), "remark");
}

}  // namespace

// What an app ended without notice leaves: the draft is stored a second after each change
// while the chat is open (a send clears it), and a chat seen is stored read, also when a
// message comes while it is open; once left, a new message counts again.
// A conversation swiped away or the whole list cleared takes its unread messages off the
// badges outside messaging at once (the count the engine posts), and the price-alert row stays.
TEST_F(JQIMChatScreensTest, ARemovedConversationLeavesTheBadgeAtOnce) {
  jqimsb::Bundle bundle;
  JQIMSDKHelper::setLoginUserName("me");
  JQIMSDKConfig::resetForTests();
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  JQIMManager::resetForTests();
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  store->insertConverses({row("a", "甲", 0, 0, 2), row("b", "乙", 0, 0, 3), row("c", "丙", 0, 0, 4)});
  ASSERT_EQ(store->queryConverseTotal(), 9);
  std::vector<int64_t> posted;
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [&](const ns::Notification& n) { posted.push_back(ns::textIntValue(n.userInfo.get("count").stringValue())); },
      "SDK_MSGCOUNT_CHANGE");
  auto list = pushList();
  JQIMManager::shareInstance()->registerDelegate(list);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return list->rows().size() == 4; }, std::chrono::seconds(5)));
  // Row 2 (after the first and the price alerts) swiped away.
  auto& table = *list->converseView()->tableView();
  const std::string gone = list->rows()[2]->targetUser().value_or("");
  const int64_t left = store->queryConverseTotal() - list->rows()[2]->msgCount();
  list->converseView()->commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, {0, 2});
  // (A count the list's own load took before the removal may still come first.)
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return !posted.empty() && posted.back() == left; }, std::chrono::seconds(5)))
      << gone;
  // All cleared: nothing counts, and the alerts are still one tap away.
  JQIMManager::shareInstance()->cleanAllConverse();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !posted.empty() && posted.back() == 0 && list->rows().size() == 1; },
                                    std::chrono::seconds(5)));
  driver.settle();
  EXPECT_EQ(list->rows()[0]->targetUser(), "股价预警");
  EXPECT_TRUE(driver.findByText("股价预警"));
  jqimsb::writePng(driver, "converse_list_cleared");
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  JQIMManager::shareInstance()->unRegisterDelegate(list.get());
  JQIMDBManager::destroy();
}

TEST_F(JQIMChatScreensTest, AnOpenChatStoresItsDraftAndItsReadMarkAsTheyChange) {
  jqimsb::Bundle bundle;
  JQIMSDKHelper::setLoginUserName("me");
  JQIMSDKConfig::resetForTests();
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  JQIMManager::resetForTests();
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  const std::string draftKey = "JQIMChatDraft:me:lisi";
  JQIMCacheHelper::removeObjectForKey(draftKey);
  store->insertConverses({row("lisi", "李四", 0, 0, 1)});
  auto unread = [&] {
    for (const auto& r : store->queryConverse())
      if (r->targetUser() == "lisi") return r->msgCount();
    return int64_t(-1);
  };
  ASSERT_EQ(unread(), 1);
  auto chat = std::make_shared<JQIMChatViewController>();
  auto user = std::make_shared<JQIMUser>();
  user->setUserID("lisi");
  user->setNickName("李四");
  chat->setUser(user);
  holder->pushViewController(chat, false);
  driver.settle();
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return unread() == 0; }, std::chrono::seconds(5))) << "read once seen";

  auto input = chat->chatView()->toolBar()->input();
  driver.type(input.get(), "李四草稿等五秒");
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(JQIMCacheHelper::valueForKey(draftKey).stringValue(), "李四草稿等五秒") << "kept within a second";

  // A message while the chat is open: its row counts it, and the chat reads it at once.
  store->insertConverses({row("lisi", "李四", 0, 0, 1)});
  ASSERT_EQ(unread(), 1);
  chat->didReceiveConverse(store->queryConverse());
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return unread() == 0; }, std::chrono::seconds(5)));

  // Sent: no draft left behind.
  chat->chatView()->toolBar()->send();
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(JQIMCacheHelper::valueForKey(draftKey).isNull());
  gcd::runMainLoopUntil([&] { return chat->chatView()->pendingChanges() == 0; }, std::chrono::seconds(5));

  // Left: a new message counts (once the resets the chat asked for are done).
  holder->popViewControllerAnimated(false);
  driver.settle();
  gcd::sync(store->queue(), [] {});
  driver.settle();
  ASSERT_EQ(unread(), 0);
  store->insertConverses({row("lisi", "李四", 0, 0, 1)});
  chat->didReceiveConverse(store->queryConverse());
  driver.settle();
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(unread(), 1);
  JQIMDBManager::destroy();
}
