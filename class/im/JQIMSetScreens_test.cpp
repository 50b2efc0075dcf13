// The messaging settings screen, the skin, feedback and black-list screens: alice logged in
// on the test prosody, the HTTP test server answering the version (1003014) and feedback
// (1003015) requests as scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "JQIMAccountTestSupport_test.h"
#include "JQIMBlackListCtrl.h"
#include "JQIMFeedBackController.h"
#include "JQIMFounctionCell.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMSetChangeSkinViewController.h"
#include "JQIMSetViewController.h"
#include "JQThemeManager.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "ui/Alert.h"
#include "ui/Pasteboard.h"
#include "ui/TestDriver.h"

namespace {

using jqimat::AccountScreenTest;

// Builds a successful version answer as JSON text, to be placed in a script under its request
// number. The version text is derived from the number: "10" gives "V2.0.10".
std::string versionReply(const std::string& number, const std::string& url) {
  return *ns::toJson(ns::Value(ns::Dictionary{
                         {"json", ns::Dictionary{{"error_no", "0"},
                                                 {"results", ns::Array{ns::Dictionary{{"number", number},
                                                                                      {"version", "V2.0." + number},
                                                                                      {"url", url}}}}}}}))
              .text;
}

// A holder of the navigation controller that keeps the events that climb to it.
class SetEventCatcher : public ui::ViewController, public JQIMRouterEventResponder {
 public:
  // Returning true marks the event as handled; the name has been stored by then, so a test can
  // check both which events came and how many.
  bool routerEventWithName(const std::string& name, const ns::Value&) override {
    names.push_back(name);
    return true;
  }
  std::vector<std::string> names;
};

// Adds to the account fixture the ways to open the settings screen, reach its cells and find its
// alerts. Tests that need a user call login() themselves.
class JQIMSetScreensTest : public AccountScreenTest {
 protected:
  // The answers are scripted before the screen is pushed, because opening it sends the version
  // request. The result is null when the class name makes no settings screen.
  std::shared_ptr<JQIMSetViewController> openSettings(const std::string& versionScript) {
    sim->script(versionScript);
    auto set = std::dynamic_pointer_cast<JQIMSetViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMSetViewController"));
    if (!set) return nullptr;
    push(set);
    return set;
  }
  // Settles first so that the rows reflect the latest answer. The result is null for a cell of
  // another class, and it owns nothing, so it is fetched anew for each check.
  JQIMFounctionCell* cellAt(JQIMSetViewController& s, int64_t section, int64_t row) {
    driver().settle();
    return dynamic_cast<JQIMFounctionCell*>(s.tableView()->cellForRowAtIndexPath({section, row}).get());
  }
  // The alert the screen presented, wherever the platform hung it.
  std::shared_ptr<ui::AlertController> alertOn(ui::ViewController& vc) {
    // The advance gives the presentation time to happen. The screen itself is asked first, then
    // its parents from the nearest outwards, and null means that none of them presents an alert.
    driver().advance(1);
    if (auto a = std::dynamic_pointer_cast<ui::AlertController>(vc.presentedViewController())) return a;
    for (ui::ViewControllerPtr at = vc.parentViewController(); at; at = at->parentViewController())
      if (auto a = std::dynamic_pointer_cast<ui::AlertController>(at->presentedViewController())) return a;
    return nullptr;
  }
};

TEST_F(JQIMSetScreensTest, TheVersionRowByTheAnswer) {
  login();
  // Each case pairs a scripted answer with the row's title, whether it counts as newer, and the
  // address that a tap must open.
  struct Case {
    std::string script;
    const char* title;
    bool isNew;
    const char* opened;  // "" none
  } cases[] = {
      {"{\"1003014\": " + versionReply("9", "https://dl.example/9") + "}", "已经是最新版本", false, ""},
      {"{\"1003014\": " + versionReply("10", "https://dl.example/10") + "}", "有新版本啦,点击更新", true,
       "https://dl.example/10"},
      // Only a secure address opens.
      {"{\"1003014\": " + versionReply("12", "http://dl.example/12") + "}", "有新版本啦,点击更新", true, ""},
      {R"({"1003014": {"json": {"error_no": "-1", "error_info": "忙"}}})", "当前版本号", false, ""},
      {R"({"1003014": {"json": {"error_no": "0", "results": []}}})", "已经是最新版本", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The opener is shared, so an address opened in an earlier case would otherwise be counted in
    // this one.
    ui::URLOpener::resetForTests();
    auto set = openSettings(c.script);
    ASSERT_TRUE(set);
    ASSERT_TRUE(waitFor([&] { return !calls("1003014").empty(); }));
    EXPECT_EQ(calls("1003014").back().fields()["type"], "2");
    // The failed answer is left out of this wait because no version model is expected from it. The
    // empty result list is waited for like the others.
    if (std::string(c.title) != "当前版本号") {
      ASSERT_TRUE(waitFor([&] { return set->versionModel() != nullptr; }));
    }
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(cellAt(*set, 2, 0)->titleLabel()->text(), c.title);
    // The comparison is between numbers, not texts: 10 is above 9, while "10" would sort before
    // "9". An answer of 9 itself is not new.
    EXPECT_EQ(set->newVersion() > 9, c.isNew);
    if (c.isNew) {
      EXPECT_EQ(cellAt(*set, 2, 0)->subTitleLabel()->text(), set->versionModel()->version);
    }
    // Both newer versions share this title, so the address check keeps the picture to the case
    // with version 10.
    if (std::string(c.title) == "有新版本啦,点击更新" && std::string(c.opened).size()) writePng("im_settings_new_version");
    // The empty list gives the same title as version 9; the number tells them apart for the
    // picture.
    if (std::string(c.title) == "已经是最新版本" && set->versionModel() && set->versionModel()->number == 9)
      writePng("im_settings_current_version");
    // The row is chosen in every case, so the ones with an empty address prove that nothing opens:
    // an up-to-date version, a failed request, and version 12 with its plain http address.
    set->didSelectRowAtIndexPath(*set->tableView(), {2, 0});
    const auto& opened = ui::URLOpener::shared().openedURLs();
    if (std::string(c.opened).empty()) {
      EXPECT_TRUE(opened.empty());
    } else {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.opened);
    }
    nav->popToRootViewControllerAnimated(false);
    driver().advance(1);
    // Without this, the wait for a version request in the next case would be satisfied by the
    // request of this one.
    sim->clearLog();
  }
}

TEST_F(JQIMSetScreensTest, AutoLoginClearingLogoutAndTheBlackList) {
  login();
  auto catcher = std::make_shared<SetEventCatcher>();
  // The catcher becomes the parent of the navigation controller, which puts it on the way up for
  // events from the settings screen. The view must be added as well, or the rows could not be
  // drawn and tapped.
  catcher->addChildViewController(nav);
  ui::setRootViewController(*screen.window, catcher);
  nav->view()->setFrame(catcher->view()->bounds());
  catcher->view()->addSubview(nav->view());
  driver().settle();
  auto set = openSettings("");
  ASSERT_TRUE(set);
  const char* titles[] = {"自动登录", "清空会话", "消息通知", "切换皮肤"};
  for (int64_t r = 0; r < 4; ++r) EXPECT_EQ(cellAt(*set, 0, r)->titleLabel()->text(), titles[r]);
  // The user by his nickname, not his account.
  EXPECT_EQ(cellAt(*set, 3, 0)->titleLabel()->text(), "退出登录[小艾]");
  // The switch writes the user's settings and a new screen reads it back.
  JQIMSDKUserSet::shareInstance()->setIsAutoLogin(true);
  // The setting was changed behind the screen's back, so the rows are filled again before the
  // switch is read.
  set->tableView()->reloadData();
  ASSERT_TRUE(cellAt(*set, 0, 0)->cSwitch()->isOn());
  driver().tap(cellAt(*set, 0, 0)->cSwitch().get());
  EXPECT_FALSE(JQIMSDKUserSet::shareInstance()->isAutoLogin);
  auto again = std::make_shared<JQIMSetViewController>();
  // Asking for the view loads it, which creates the table. The screen is never pushed, so its
  // state can come from nothing but the stored settings.
  again->view();
  EXPECT_FALSE(dynamic_cast<JQIMFounctionCell*>(again->tableView()->cellForRowAtIndexPath({0, 0}).get())->cSwitch()->isOn());
  // Clearing: "取消" keeps, "确定" empties and tells.
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  // A conversation has to be in the store first, or an empty list after the clearing would prove
  // nothing.
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser(std::string("bob"));
  row->setMessageId(std::string("c1"));
  store->insertConverse(row);
  ASSERT_FALSE(store->queryConverse().empty());
  set->didSelectRowAtIndexPath(*set->tableView(), {0, 1});
  auto clear = alertOn(*set);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->message, "是否清空会话列表？");
  // In both alerts of this test action 0 cancels and action 1 confirms.
  clear->pressAction(0);
  driver().advance(1);
  EXPECT_FALSE(store->queryConverse().empty());
  set->didSelectRowAtIndexPath(*set->tableView(), {0, 1});
  alertOn(*set)->pressAction(1);
  // A short step is enough for the clearing and its message to show; the longer one afterwards
  // gives the message time to go before the logout button is tapped.
  driver().advance(0.2);
  EXPECT_TRUE(store->queryConverse().empty());
  EXPECT_TRUE(driver().findByText("清除成功"));
  driver().advance(3);
  // The logout button asks; "确定" sends the event up.
  driver().tap(cellAt(*set, 3, 0)->button().get());
  auto out = alertOn(*set);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->message, "是否确定退出？");
  out->pressAction(0);
  driver().advance(1);
  EXPECT_TRUE(catcher->names.empty());
  driver().tap(cellAt(*set, 3, 0)->button().get());
  alertOn(*set)->pressAction(1);
  driver().advance(1);
  // Two taps on the button and one confirmation must give exactly one event, so the cancelled
  // round has sent nothing.
  EXPECT_EQ(catcher->names, std::vector<std::string>{"JQIMLoginOutEvent"});
  // Beside the button: the black list; and its own row after 意见反馈.
  set->didSelectRowAtIndexPath(*set->tableView(), {3, 0});
  driver().advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQIMBlackListCtrl>(nav->topViewController()));
  // The settings screen has to be on top again, since the next tap goes through the screen and not
  // straight to the delegate.
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_EQ(cellAt(*set, 1, 2)->titleLabel()->text(), "黑名单");
  driver().tap(cellAt(*set, 1, 2));
  driver().advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQIMBlackListCtrl>(nav->topViewController()));
}

TEST_F(JQIMSetScreensTest, TheSkinMarkFollowsTheTheme) {
  auto themes = JQThemeManager::shareInstance();
  themes->setTheme("theme2");
  driver().advance(1);
  ASSERT_EQ(themes->theme(), "theme2");
  int changes = 0;
  // The observer is added after the first theme is set, so that change is not counted. It refers
  // to a local counter and is keyed by the fixture, which is why it is removed before the test
  // ends.
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++changes; }, "theme_changed");
  auto skin = push(std::make_shared<JQIMSetChangeSkinViewController>());
  ASSERT_EQ(themes->theme(), "theme2");
  // Cells are asked for again at each check, so the marks are read as the table gives them at that
  // moment.
  auto cell = [&](int64_t r) { return skin->tableView()->cellForRowAtIndexPath({0, r}); };
  EXPECT_EQ(skin->navigationItem()->title, "切换皮肤");
  EXPECT_EQ(cell(1)->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(cell(0)->accessoryType, ui::TableViewCellAccessoryType::None);
  writePng("im_skin");
  // The marked row changes nothing; the other one switches once.
  skin->didSelectRowAtIndexPath(*skin->tableView(), {0, 1});
  EXPECT_EQ(changes, 0);
  // Going from "theme2" to "theme1" must post one notification, not one for each of the two
  // comparisons in the handler.
  skin->didSelectRowAtIndexPath(*skin->tableView(), {0, 0});
  driver().advance(1);
  EXPECT_EQ(themes->theme(), "theme1");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(cell(0)->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(cell(1)->accessoryType, ui::TableViewCellAccessoryType::None);
  // A theme of another name marks nothing and stays.
  themes->setTheme("custom");
  driver().advance(1);
  changes = 0;
  // A new screen is needed because the first one remembers its marked row and would keep showing
  // it whatever the theme is called.
  auto other = push(std::make_shared<JQIMSetChangeSkinViewController>());
  EXPECT_EQ(other->tableView()->cellForRowAtIndexPath({0, 0})->accessoryType, ui::TableViewCellAccessoryType::None);
  EXPECT_EQ(other->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType, ui::TableViewCellAccessoryType::None);
  // The choice moves the tick to row 1, but neither known theme is current, so "custom" is not
  // replaced.
  other->didSelectRowAtIndexPath(*other->tableView(), {0, 1});
  EXPECT_EQ(themes->theme(), "custom");
  EXPECT_EQ(other->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  // The theme manager is shared between tests, so the test leaves it on the blue theme.
  themes->setTheme("theme1");
}

// A tapped skin shows its tick at once (drawn, not only set), and the rows take the skin:
// dark rows with light titles for the black one, white rows with dark titles for the blue.
TEST_F(JQIMSetScreensTest, ATappedSkinIsTickedOnScreenAndTheRowsTakeIt) {
  auto themes = JQThemeManager::shareInstance();
  themes->setTheme("theme1");
  driver().advance(1);
  auto skin = push(std::make_shared<JQIMSetChangeSkinViewController>());
  // Works the row's screen rectangle out from its centre: a row 320 wide and 55 high centred at
  // (160, 127.5) starts at (0, 100).
  auto rowRect = [&](int64_t r) {
    auto c = skin->tableView()->cellForRowAtIndexPath({0, r});
    const cg::Point mid = ui::TestDriver::screenCenter(c.get());
    return cg::Rect(mid.x - c->bounds().width() / 2, mid.y - c->bounds().height() / 2, c->bounds().width(),
                    c->bounds().height());
  };
  // What the screen shows in a row: tick ink at its right end, its background at its left
  // edge, and the lightest and darkest of its title.
  struct Shown {
    bool tick = false;
    // Brightness is the sum of red, green and blue, from 0 to 765. The lightest starts at the
    // bottom and the darkest at the top, so the first pixel read replaces both.
    int background = 0, lightestTitle = 0, darkestTitle = 765;
  };
  // Takes a new picture at each call, so a value kept from before a tap still describes the old
  // screen. Points are used directly as pixel positions, which is why the scale is 1.
  auto shown = [&](int64_t r) {
    auto bmp = driver().renderScreen(1);
    const cg::Rect row = rowRect(r);
    Shown out;
    // Five pixels are left out at the top and bottom so that the edges of the neighbouring rows
    // are not read.
    for (int y = static_cast<int>(row.minY()) + 5; y < static_cast<int>(row.maxY()) - 5; ++y) {
      // For a right edge at 320 this covers x from 275 to 314, where the tick is drawn.
      for (int x = static_cast<int>(row.maxX()) - 45; x < static_cast<int>(row.maxX()) - 5; ++x) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        // Tick ink is strongly blue with little red. White fails on its red and black on its blue,
        // so neither skin's background is taken for a tick.
        out.tick = out.tick || (p.b > 180 && p.r < 120);
      }
      // The strip starts 15 pixels in and holds both background and letters, so its extremes give
      // the text colour against the row.
      for (int x = static_cast<int>(row.minX()) + 15; x < static_cast<int>(row.minX()) + 90; ++x) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        out.lightestTitle = std::max(out.lightestTitle, p.r + p.g + p.b);
        out.darkestTitle = std::min(out.darkestTitle, p.r + p.g + p.b);
      }
    }
    // This point lies left of the title strip, so no letter can change the background value.
    const cg::Pixel p = bmp->pixelAt(static_cast<int>(row.minX()) + 5, static_cast<int>(row.midY()));
    out.background = p.r + p.g + p.b;
    return out;
  };
  EXPECT_TRUE(shown(0).tick);
  EXPECT_FALSE(shown(1).tick);
  // A tap through the driver takes the same path as a finger, and the advance lets the layout pass
  // that draws the tick run.
  driver().tap(skin->tableView()->cellForRowAtIndexPath({0, 1}).get());
  driver().advance(1);
  EXPECT_EQ(themes->theme(), "theme2");
  writePng("im_skin_black");
  const Shown black = shown(1);
  EXPECT_TRUE(black.tick);
  EXPECT_FALSE(shown(0).tick);
  // Below 150 in sum means under 50 a channel on average, a dark row; a title above 600 averages
  // over 200, which is light.
  EXPECT_LT(black.background, 150);
  EXPECT_GT(black.lightestTitle, 600);  // light text on the dark row
  driver().tap(skin->tableView()->cellForRowAtIndexPath({0, 0}).get());
  driver().advance(1);
  EXPECT_EQ(themes->theme(), "theme1");
  const Shown blue = shown(0);
  EXPECT_TRUE(blue.tick);
  EXPECT_FALSE(shown(1).tick);
  // Above 700 in sum averages over 233 a channel, nearly white, and a title below 150 is nearly
  // black.
  EXPECT_GT(blue.background, 700);
  EXPECT_LT(blue.darkestTitle, 150);
}

TEST_F(JQIMSetScreensTest, FeedbackSendsOnlyText) {
  login();
  // The array holds the answers in order: the first sending is refused and the second accepted.
  sim->script(R"({"1003015": [{"json": {"error_no": "-1", "error_info": "忙"}}, {"json": {"error_no": "0"}}]})");
  auto feedback = push(std::make_shared<JQIMFeedBackController>());
  EXPECT_EQ(feedback->navigationItem()->title, "意见反馈");
  // The text is still empty, so no request may leave. Waiting before the check gives a wrongly
  // sent one time to show up in the log.
  feedback->sendFeedBack();
  ASSERT_TRUE(waitForAnswers());
  EXPECT_TRUE(calls("1003015").empty());
  feedback->textView()->setText("行情刷新太慢");
  writePng("im_feedback");
  feedback->sendFeedBack();
  ASSERT_TRUE(waitFor([&] { return driver().findByText("发送失败") != nullptr; }));
  EXPECT_EQ(calls("1003015")[0].fields()["content"], "行情刷新太慢");
  EXPECT_EQ(calls("1003015")[0].fields()["username"], "alice");
  // A refused sending keeps the text, so the user can send it again without typing; it is emptied
  // after the accepted one.
  EXPECT_EQ(feedback->textView()->text(), "行情刷新太慢");
  driver().advance(3);
  feedback->sendFeedBack();
  ASSERT_TRUE(waitFor([&] { return driver().findByText("发送成功") != nullptr; }));
  EXPECT_EQ(feedback->textView()->text(), "");
  // Three calls to send give two requests, because the empty one never reached the server.
  EXPECT_EQ(calls("1003015").size(), 2u);
}

TEST_F(JQIMSetScreensTest, TheBlackListShowsShieldedFriendsAndReleasesThem) {
  login();
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  // The stored users get the configured default type, the same one for all, so the shield flag is
  // what separates them in the list.
  const int64_t kind = JQIMSDKConfig::shareInstance()->getUserType("default");
  for (const auto& [id, shield] : std::vector<std::pair<std::string, bool>>{{"bob", true}, {"carl", false}, {"dora", true}}) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setNickName(id + "昵称");
    u->setUserType(kind);
    u->setIsShield(shield);
    // The users are stored before the list is opened, since it is filled from the store. Of the
    // three, bob and dora are shielded and carl is not.
    store->insertUser(u);
  }
  auto list = push(std::make_shared<JQIMBlackListCtrl>());
  EXPECT_EQ(list->navigationItem()->title, "黑名单");
  ASSERT_EQ(list->dataSource().size(), 2u);
  EXPECT_TRUE(list->tableView()->isEditing());
  EXPECT_TRUE(driver().findByText("bob昵称"));
  EXPECT_FALSE(driver().findByText("carl昵称"));
  writePng("im_black_list");
  // Each row's 移除 takes that user off.
  auto remove = driver().findByText("移除");
  ASSERT_TRUE(remove);
  driver().tap(remove);
  driver().advance(1);
  EXPECT_EQ(list->dataSource().size(), 1u);
  // A second screen reads the store afresh, which shows that the removal was saved and not merely
  // taken off the first list.
  auto reopened = push(std::make_shared<JQIMBlackListCtrl>());
  ASSERT_EQ(reopened->dataSource().size(), 1u);
  // The test does not depend on which row came first: if bob is still listed then dora was
  // released, and the other way round.
  auto released = store->queryAHisUserByUserId(list->dataSource()[0]->userID() == "bob" ? "dora" : "bob");
  ASSERT_TRUE(released);
  EXPECT_FALSE(released->isShield());
  // A user stored bare (a chat's partner, no name of its own) shows the name its
  // conversation carries, not its id.
  auto bare = std::make_shared<JQIMUser>();
  bare->setUserID("adviser01");
  bare->setUserType(kind);
  bare->setIsShield(true);
  store->insertUser(bare);
  // The name arrives after the user was stored, as a separate update under the same id.
  store->updateUser("adviser01", std::string("投资顾问王明"), std::nullopt);
  push(std::make_shared<JQIMBlackListCtrl>());
  EXPECT_TRUE(driver().findByText("投资顾问王明"));
  EXPECT_FALSE(driver().findByText("adviser01"));
}

}  // namespace
