// The friend list "通讯录": alice logged in on the test prosody, her stored friends, the HTTP
// test server answering the remark (1003029) as scripted; the screens the list opens are
// looked for by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQFriendListViewController.h"
#include "JQIMAccountTestSupport_test.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMDBManager.h"
#include "JQIMFriendSearchView.h"
#include "chat/JQIMNotifyTipCell.h"
#include "JQIMUITableViewCell.h"
#include "JQIMUserImpl.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "kvxRouteRowsTestSupport_test.h"
#include "kvxSelector.h"
#include "ui/Alert.h"

namespace {

using jqimat::AccountScreenTest;

// A peer that counts the friend requests it gets.
struct RequestSeen : xmpp::XMPPStreamDelegate {
  bool authenticated = false;
  int requests = 0;
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    s->sendElement(xmpp::makePresence());
  }
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
    if (p->attributeStringValue("type") == "subscribe") ++requests;
  }
};

class FriendListTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    if (IsSkipped()) return;
    static const bool carol = server->registerUser("carol", "pw");
    ASSERT_TRUE(carol);
    // The screens others build: a named stand-in where one is not there yet.
    for (const char* name : {"JQIMFriendAddViewController", "JQIMNotificationViewController", "JQIMRoomListViewController",
                             "JQIMOfficalListViewController", "JQIMGroupListController"}) {
      if (kvxCreateObjectAs<ui::ViewController>(name)) continue;
      standIns.push_back(name);
      kvxRegisterClass(name, "UIViewController",
                       [n = std::string(name)] { return std::make_shared<kvxNamedTestScreen>(n); });
    }
  }
  void TearDown() override {
    for (const auto& n : standIns) kvxUnregisterClass(n);
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    AccountScreenTest::TearDown();
  }
  static JQIMUserRef storedFriend(const std::string& id, const std::string& nick, const std::string& state = "unavailable") {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setJid(id + "@" + xmpp::ProsodyTestServer::shared()->domain());
    u->setNickName(nick);
    u->setRemark(nick);
    u->setUserType(JQIMUserImpl::defaultUserType());
    u->setIsAttention(true);
    u->setOnlineState(state);
    u->setSource(state == "available" ? "pc" : "");
    // In a friend group: the login user's own record is a row of its own.
    u->setGroupId("g1");
    return u;
  }
  std::shared_ptr<JQFriendListViewController> openList() {
    auto list = std::dynamic_pointer_cast<JQFriendListViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQFriendListViewController"));
    if (list) push(list);
    return list;
  }
  ui::TableViewCellPtr cellAt(JQFriendListViewController& list, int64_t section, int64_t row) {
    driver().settle();
    return list.friendView()->tableView()->cellForRowAtIndexPath({section, row});
  }
  // Index of a friend row by user id, in the sections as shown.
  std::optional<ui::IndexPath> rowOf(JQFriendListViewController& list, const std::string& id) {
    const auto& data = list.friendView()->dataList();
    for (size_t s = 0; s < data.size(); ++s)
      for (size_t r = 0; r < data[s].size(); ++r)
        if (data[s][r]->userID() == id) return ui::IndexPath{int64_t(s) + 1, int64_t(r)};
    return std::nullopt;
  }
  std::shared_ptr<ui::AlertController> presentedAlert() {
    driver().advance(1);
    for (ui::ViewControllerPtr at = nav->topViewController(); at; at = at->parentViewController())
      if (auto a = std::dynamic_pointer_cast<ui::AlertController>(at->presentedViewController())) return a;
    return nullptr;
  }
  std::vector<std::string> standIns;
};

TEST_F(FriendListTest, NoFriendsThenThreeWithTheirTitlesFootAndRedDot) {
  login();
  auto list = openList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->navigationItem()->title, "通讯录");
  ASSERT_TRUE(waitFor([&] { return list->friendView()->footLabel()->text() == "暂无联系人"; }));
  EXPECT_EQ(list->friendView()->tableView()->numberOfSections(), 1);
  const char* entries[] = {"申请与通知", "聊天室列表", "公众号", "群组"};
  for (int64_t r = 0; r < 4; ++r)
    EXPECT_EQ(std::dynamic_pointer_cast<JQIMNotifyTipCell>(cellAt(*list, 0, r))->title()->text(), entries[r]);
  writePng("im_friend_list_empty");
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);

  auto store = JQIMDBManager::shareInstance();
  store->insertUsers({storedFriend("bob", "鲍勃", "available"), storedFriend("carol", "卡罗"), storedFriend("dave", "戴夫")});
  list = openList();
  ASSERT_TRUE(waitFor([&] { return list->friendView()->footLabel()->text() == "3位联系人"; }));
  ASSERT_TRUE(waitFor([&] { return rowOf(*list, "bob").has_value(); }));
  auto bob = std::dynamic_pointer_cast<JQIMUITableViewCell>(cellAt(*list, rowOf(*list, "bob")->section, rowOf(*list, "bob")->row));
  ASSERT_TRUE(bob);
  // Presence in words, not the raw state and resource.
  EXPECT_EQ(bob->title()->text(), "鲍勃(在线)");
  auto carol = std::dynamic_pointer_cast<JQIMUITableViewCell>(
      cellAt(*list, rowOf(*list, "carol")->section, rowOf(*list, "carol")->row));
  ASSERT_TRUE(carol);
  EXPECT_EQ(carol->title()->text(), "卡罗(离线)");
  auto dot = [&] { return std::dynamic_pointer_cast<JQIMNotifyTipCell>(cellAt(*list, 0, 0))->redDot()->isHidden(); };
  EXPECT_TRUE(dot());
  // A notice redraws the dot and leaves the foot and the sections.
  const size_t sections = list->friendView()->dataList().size();
  auto notice = std::make_shared<JQIMNotify>();
  notice->setNotityId("n1");
  notice->setType(2);
  notice->setState(1);
  notice->setTitle(std::string("dave请求添加您为好友"));
  store->insertNotify(notice);
  list->didReceiveNotification(notice);
  driver().settle();
  EXPECT_FALSE(dot());
  EXPECT_EQ(list->friendView()->footLabel()->text(), "3位联系人");
  EXPECT_EQ(list->friendView()->dataList().size(), sections);
  // Reloads reuse the entry rows' cells in another order: each row keeps its own icon.
  const char* icons[] = {".IMIconRequest", ".IMIconRoom", ".IMIconGroup", ".IMIconGroup"};
  for (int pass = 0; pass < 3; ++pass) {
    list->friendView()->tableView()->reloadData();
    driver().settle();
    for (int64_t r = 0; r < 4; ++r)
      EXPECT_EQ(cssClassesOf(std::dynamic_pointer_cast<JQIMNotifyTipCell>(cellAt(*list, 0, r))->headView()),
                std::vector<std::string>{icons[r]})
          << "pass " << pass << ", row " << r;
  }
  writePng("im_friend_list");
}

TEST_F(FriendListTest, TapsOpenTheirScreensButNeverAChatWithOneself) {
  login();
  JQIMDBManager::shareInstance()->insertUsers({storedFriend("bob", "鲍勃")});
  auto list = openList();
  ASSERT_TRUE(waitFor([&] { return rowOf(*list, "bob").has_value(); }));
  // "+" and the entry rows.
  const std::vector<std::pair<int64_t, const char*>> entries = {{0, "JQIMNotificationViewController"},
                                                                {1, "JQIMRoomListViewController"},
                                                                {2, "JQIMOfficalListViewController"},
                                                                {3, "JQIMGroupListController"}};
  for (const auto& [row, name] : entries) {
    driver().tap(cellAt(*list, 0, row).get());
    driver().advance(1);
    ASSERT_NE(nav->topViewController(), list) << name;
    EXPECT_EQ(nav->topViewController()->className(), name);
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed);
    nav->popToViewController(list, false);
    driver().advance(1);
  }
  list->navigationItem()->rightBarButtonItem()->action(*list->navigationItem()->rightBarButtonItem());
  driver().advance(1);
  EXPECT_EQ(nav->topViewController()->className(), "JQIMFriendAddViewController");
  nav->popToViewController(list, false);
  driver().advance(1);
  // Oneself: a tip, no chat. The store never lists the login user; an engine's report may.
  list->didReceiveFriendList({storedFriend("bob", "鲍勃"), storedFriend("alice", "小艾")});
  ASSERT_TRUE(waitFor([&] { return rowOf(*list, "alice").has_value(); }));
  auto me = *rowOf(*list, "alice");
  driver().tap(cellAt(*list, me.section, me.row).get());
  driver().settle();
  EXPECT_EQ(nav->topViewController(), list);
  EXPECT_TRUE(waitFor([&] { return showsText("不能和自己聊天"); }));
  driver().advance(3);
  auto bob = *rowOf(*list, "bob");
  driver().tap(cellAt(*list, bob.section, bob.row).get());
  driver().advance(1);
  auto chat = std::dynamic_pointer_cast<JQIMChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->user()->userID(), "bob");
  nav->popToViewController(list, false);
  driver().advance(1);
  // Search as one types.
  auto bar = list->friendView()->searchBar();
  bar->textField()->becomeFirstResponder();
  bar->setText("鲍");
  driver().settle();
  auto overlay = list->friendView()->searchController();
  ASSERT_EQ(overlay->resultSource().size(), 1u);
  EXPECT_EQ(overlay->userAt(0)->userID(), "bob");
  writePng("im_friend_list_search");
  overlay->resetView();
  driver().settle();
}

TEST_F(FriendListTest, TheRemarkSwipeSavesARemark) {
  login();
  JQIMDBManager::shareInstance()->insertUsers({storedFriend("bob", "鲍勃")});
  int renamed = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++renamed; },
                                                      "JQIMModifyNicknameNotification");
  auto list = openList();
  ASSERT_TRUE(waitFor([&] { return rowOf(*list, "bob").has_value(); }));
  auto table = list->friendView()->tableView();
  auto swipeRemark = [&]() -> std::shared_ptr<ui::AlertController> {
    auto ip = *rowOf(*list, "bob");
    auto actions = list->friendView()->editActionsForRowAtIndexPath(*table, ip);
    if (actions.size() != 1 || actions[0]->title != "备注") return nullptr;
    EXPECT_EQ(actions[0]->style, ui::TableViewRowAction::Style::Normal);
    actions[0]->handler(*actions[0], ip);
    return presentedAlert();
  };
  EXPECT_TRUE(list->friendView()->editActionsForRowAtIndexPath(*table, {0, 0}).empty());
  // Cancel changes nothing.
  auto alert = swipeRemark();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "输入备注");
  alert->textFields()[0]->setText("老鲍");
  alert->pressAction(0);
  driver().advance(1);
  EXPECT_TRUE(calls("1003029").empty());
  // A refusal: the tip, the old name stays.
  sim->script("{\"1003029\": [{\"json\": {\"error_no\": \"-1\", \"error_info\": \"备注失败\"}}, {\"json\": {\"error_no\": \"0\"}}]}");
  alert = swipeRemark();
  ASSERT_TRUE(alert);
  alert->textFields()[0]->setText("老鲍");
  alert->pressAction(1);
  ASSERT_TRUE(waitFor([&] { return showsText("备注失败"); }));
  EXPECT_EQ(list->friendView()->userAtIndexPath(*rowOf(*list, "bob"))->remark(), "鲍勃");
  EXPECT_EQ(renamed, 0);
  driver().advance(3);
  // Saved: a remark on the server and in the store, the nickname untouched, the chats told.
  alert = swipeRemark();
  alert->textFields()[0]->setText("老鲍");
  alert->pressAction(1);
  ASSERT_TRUE(waitFor([&] { return renamed == 1; }));
  ASSERT_EQ(calls("1003029").size(), 2u);
  EXPECT_EQ(calls("1003029")[1].fields()["friendname"], "bob");
  EXPECT_EQ(calls("1003029")[1].fields()["remark"], "老鲍");
  auto stored = JQIMDBManager::shareInstance()->queryAHisUserByUserId("bob");
  EXPECT_EQ(stored->remark(), "老鲍");
  EXPECT_EQ(stored->nickName(), "鲍勃");
}

// The list as the conversations open it (the server asked for the friends as it appears).
class FriendFetchTest : public FriendListTest {
 protected:
  std::shared_ptr<JQFriendListViewController> openFetching() {
    auto list = std::dynamic_pointer_cast<JQFriendListViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQFriendListViewController"));
    if (!list) return nullptr;
    list->setFetchesFriendsFromServer(true);
    push(list);
    return list;
  }
  // bob and carol in the group 同事, and dave when the server has him too.
  static std::string friendsReply(bool withDave) {
    auto row = [](const std::string& id, const std::string& nick) {
      return ns::Dictionary{{"friendname", id}, {"nickname", nick}, {"name", nick}, {"remark", ""}, {"thumbpic", ""}};
    };
    ns::Array friends{row("bob", "鲍勃"), row("carol", "卡罗")};
    if (withDave) friends.push_back(row("dave", "戴夫"));
    return jqimHttpReply(ns::Array{ns::Dictionary{{"id", "g1"},
                                                  {"groupname", "同事"},
                                                  {"canmodify", "1"},
                                                  {"candelete", "1"},
                                                  {"rank", "0"},
                                                  {"friends", friends}}});
  }
  std::string foot(JQFriendListViewController& list) { return list.friendView()->footLabel()->text(); }
};

// The HTTP server hung (its process stopped, its socket open): the stored friends show at
// once, and within the wait the list says the server does not answer; woken, the server's
// friends replace them and the line goes.
TEST_F(FriendFetchTest, WithTheHttpServerHungTheStoredFriendsShowAndTheListSaysSo) {
  login();
  JQIMDBManager::shareInstance()->insertUsers({storedFriend("bob", "鲍勃"), storedFriend("carol", "卡罗")});
  sim->script("{\"1003026\": " + friendsReply(true) + "}");
  kvx::testing::StoppedProcess hung(sim->pid());
  ASSERT_TRUE(hung.stopped());

  auto list = openFetching();
  ASSERT_TRUE(list);
  ASSERT_TRUE(waitFor([&] { return foot(*list) == "2位联系人"; }));
  EXPECT_TRUE(list->isFetching());
  EXPECT_EQ(list->notice(), "");
  driver().advance(kJQIMServerAnswerWait - 1.5);  // the push took a second
  EXPECT_EQ(list->notice(), "");
  driver().advance(0.5);
  EXPECT_EQ(list->notice(), kJQIMContactsOfflineNotice);
  EXPECT_TRUE(showsText(kJQIMContactsOfflineNotice));
  EXPECT_TRUE(showsText("鲍勃(离线)"));
  EXPECT_TRUE(showsText("2位联系人"));
  // The list moved down under the line.
  EXPECT_DOUBLE_EQ(list->friendView()->frame().y(), kJQIMNoticeHeight);
  writePng("im_friend_list_hung");

  hung.wake();
  ASSERT_TRUE(waitFor([&] { return foot(*list) == "3位联系人"; }));
  EXPECT_EQ(list->notice(), "");
  EXPECT_FALSE(showsText(kJQIMContactsOfflineNotice));
  EXPECT_DOUBLE_EQ(list->friendView()->frame().y(), 0);
}

// What the server answers in time: its friends, or a refusal of its own (the server was
// reached): no line either way, the stored friends kept on a refusal.
TEST_F(FriendFetchTest, AnAnswerInTimeLeavesNoLine) {
  login();
  struct Case {
    std::string reply, foot;
  };
  const Case cases[] = {{friendsReply(true), "3位联系人"}, {jqimHttpRefusal("好友查询失败"), "2位联系人"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.foot);
    JQIMDBManager::shareInstance()->insertUsers({storedFriend("bob", "鲍勃"), storedFriend("carol", "卡罗")});
    if (auto dave = JQIMDBManager::shareInstance()->queryAHisUserByUserId("dave"))
      JQIMDBManager::shareInstance()->userDB()->removeUser(dave);
    sim->script("{\"1003026\": " + c.reply + "}");
    auto list = openFetching();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->isFetching(); }));
    ASSERT_TRUE(waitFor([&] { return foot(*list) == c.foot; }));
    driver().advance(kJQIMServerAnswerWait);
    EXPECT_EQ(list->notice(), "");
    EXPECT_EQ(foot(*list), c.foot);
    nav->popToRootViewControllerAnimated(false);
    driver().advance(1);
  }
}

// The roster is the friend list.
class FriendRosterTest : public FriendListTest {
 protected:
  std::string extraConfig() const override { return "<item key='mode' value='1'/><item key='modeObj' value=''/>"; }
};

TEST_F(FriendRosterTest, ALongPressDeletesAFriendFromTheRosterButNeverOneself) {
  login();
  // carol on alice's roster: her client sees alice's request.
  auto carol = xmpp::XMPPStream::create();
  auto seen = std::make_shared<RequestSeen>();
  carol->addDelegate(seen, gcd::mainQueue());
  carol->setMyJID(*xmpp::XMPPJID::jidWithString("carol@" + server->domain() + "/peer"));
  carol->setHostName("127.0.0.1");
  carol->setHostPort(server->port());
  xmpp::XMPPSecurityPolicy policy;
  policy.anchorCertificates = {server->caCertificate()};
  carol->setSecurityPolicy(policy);
  ASSERT_TRUE(carol->connectWithTimeout(10.0));
  ASSERT_TRUE(waitFor([&] { return seen->authenticated; }));
  im->addFriend("carol", std::string("hi"));
  ASSERT_TRUE(waitFor([&] { return seen->requests > 0; }));
  JQIMDBManager::shareInstance()->insertUsers({storedFriend("carol", "卡罗")});
  auto list = openList();
  ASSERT_TRUE(waitFor([&] { return rowOf(*list, "carol").has_value(); }));
  list->didReceiveFriendList({storedFriend("carol", "卡罗"), storedFriend("alice", "小艾")});
  ASSERT_TRUE(waitFor([&] { return rowOf(*list, "alice").has_value(); }));
  auto pressAndChoose = [&](const std::string& id, bool remove) {
    auto ip = *rowOf(*list, id);
    driver().longPress(cellAt(*list, ip.section, ip.row)->contentView());
    driver().settle();
    auto sheet = list->friendView()->deleteSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "删除用户");
    if (id == "alice") writePng("im_friend_list_delete");
    sheet->pressButtonAtIndex(remove ? sheet->destructiveButtonIndex() : sheet->cancelButtonIndex());
    driver().settle();
  };
  pressAndChoose("alice", true);
  EXPECT_TRUE(waitFor([&] { return showsText("不能删除自己"); }));
  EXPECT_FALSE(im->userImpl()->hasPendingRemoval("alice"));
  pressAndChoose("carol", false);
  EXPECT_FALSE(im->userImpl()->hasPendingRemoval("carol"));
  EXPECT_FALSE(list->friendView()->selectUser());
  EXPECT_TRUE(server->rosterHolds("alice", "carol"));
  pressAndChoose("carol", true);
  // prosody takes carol off the roster and says so (its answer may come before the press
  // returns, so the removal is proven on the server, not by its pending mark).
  ASSERT_TRUE(waitFor([&] { return !im->userImpl()->hasPendingRemoval("carol"); }));
  EXPECT_TRUE(waitFor([&] { return !server->rosterHolds("alice", "carol"); }));
  carol->disconnect();
}

}  // namespace
