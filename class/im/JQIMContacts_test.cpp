// The message-remind list, the friend groups and their management: alice logged in on the
// test prosody (bob and carol beside her), the HTTP test server answering the push platform
// (1102894, 1102896) and the friend-group functions (1003021 to 1003026, 1003038) as
// scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQFriendListSetView.h"
#include "JQFriendListSetViewController.h"
#include "JQIMAccountTestSupport_test.h"
#include "JQIMCacheHelper.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMDBManager.h"
#include "JQIMFriendAddViewController.h"
#include "JQIMPacketListCell.h"
#include "JQIMPacketListController.h"
#include "JQIMPacketManageController.h"
#include "JQIMPersonalInfomationController.h"
#include "JQIMSourceHelper.h"
#include "foundation/UserDefaults.h"
#include "kvxSelector.h"
#include "ui/Alert.h"

namespace {

using jqimat::AccountScreenTest;

// The nickname is used for both name fields, and the signature is built from it: 鲍勃 gets 鲍勃的签名.
// The remark and picture are empty.
ns::Dictionary friendRow(const std::string& id, const std::string& nick) {
  return ns::Dictionary{{"friendname", id}, {"nickname", nick}, {"name", nick}, {"remark", ""},
                        {"description", nick + "的签名"}, {"thumbpic", ""}};
}
// Two groups: 同事 (bob, carol, dave) and 家人 (erin).
std::string groupsReply() {
  // The order of groups and friends matters: the tests address them by section and row, so bob is
  // row 0 of section 0 and erin row 0 of section 1.
  return jqimHttpReply(ns::Array{
      ns::Dictionary{{"id", "g1"}, {"groupname", "同事"}, {"canmodify", "1"}, {"candelete", "1"}, {"rank", "0"},
                     {"friends", ns::Array{friendRow("bob", "鲍勃"), friendRow("carol", "卡罗"), friendRow("dave", "戴夫")}}},
      ns::Dictionary{{"id", "g2"}, {"groupname", "家人"}, {"canmodify", "1"}, {"candelete", "1"}, {"rank", "1"},
                     {"friends", ns::Array{friendRow("erin", "艾琳")}}}});
}

// Adds to the logged-in screen fixture a way to open the friend groups, look up their headers and
// rows, and bring bob online as a second client. The lookups settle the screen first, so they see
// the layout after the latest change.
class ContactsTest : public AccountScreenTest {
 protected:
  // Sends the general function calls to the local HTTP server, where each test scripts its
  // replies.
  std::string extraConfig() const override {
    return "<item key='sj1generalUrl' value='" + JQIMHttpSim::shared().base() + "/fn'/>";
  }
  void SetUp() override {
    AccountScreenTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the server is used.
    if (IsSkipped()) return;
    // A static local runs its initialiser once per program, so carol is registered by the first
    // case and later cases reuse the result.
    static const bool carolRegistered = server->registerUser("carol", "pw");
    ASSERT_TRUE(carolRegistered);
    // bob logs in here with this password: registered in every case, as other cases of the
    // program register him with another one.
    ASSERT_TRUE(server->registerUser("bob", "pw"));
  }
  void TearDown() override {
    // Only the tests that bring bob online have a peer. It is disconnected before the base fixture
    // is torn down.
    if (peer) peer->disconnect();
    AccountScreenTest::TearDown();
  }
  std::shared_ptr<JQIMPacketListController> openGroups() {
    // The controller is created from its class name, and the result is null if that gives nothing
    // of this type. It is pushed only when it exists, so callers can assert on the returned
    // pointer.
    auto list = std::dynamic_pointer_cast<JQIMPacketListController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMPacketListController"));
    if (list) push(list);
    return list;
  }
  JQIMPacketHeaderView* headerOf(JQIMPacketListController& list, int64_t section) {
    driver().settle();
    // Null when the section has no header of this type. The pointer does not own the header, so
    // the tests ask again after a tap or reload instead of keeping it.
    return dynamic_cast<JQIMPacketHeaderView*>(list.packetListView()->groupTableView()->headerViewForSection(section));
  }
  JQIMPacketListCell* rowOf(JQIMPacketListController& list, int64_t section, int64_t row) {
    driver().settle();
    // The shared pointer is dropped on return, so the row is valid only as long as something else
    // holds it. Fetch it again after each change to the table.
    return dynamic_cast<JQIMPacketListCell*>(
        list.packetListView()->groupTableView()->cellForRowAtIndexPath({section, row}).get());
  }
  std::vector<std::string> memberIds(JQIMPacketListController& list, size_t section) {
    std::vector<std::string> ids;
    const auto& groups = list.packetListView()->dataGroups();
    // A section that is not there yet gives an empty list, so this can be polled before the groups
    // have arrived.
    if (section < groups.size())
      for (const auto& u : groups[section]->data->users()) ids.push_back(u->userID());
    return ids;
  }
  // bob online from a desktop client: a presence sent to alice.
  void bobComesOnline() {
    // Signing in runs through the delegate: connecting leads to the password, and a successful
    // login to the presence. The callbacks come on the main queue, so the caller must go on
    // waiting after this returns.
    peer = xmpp::XMPPStream::create();
    peerDelegate = std::make_shared<Peer>();
    peer->addDelegate(peerDelegate, gcd::mainQueue());
    peer->setMyJID(*xmpp::XMPPJID::jidWithString("bob@" + server->domain() + "/pc"));
    peer->setHostName("127.0.0.1");
    peer->setHostPort(server->port());
    xmpp::XMPPSecurityPolicy policy;
    // The test server's certificate is signed by its own authority, which has to be named as an
    // anchor for the connection to be accepted.
    policy.anchorCertificates = {server->caCertificate()};
    peer->setSecurityPolicy(policy);
    // Set before connecting, because the delegate reads the address as soon as the login succeeds.
    peerDelegate->to = "alice@" + server->domain();
    ASSERT_TRUE(peer->connectWithTimeout(10.0));
  }
  struct Peer : xmpp::XMPPStreamDelegate {
    std::string to;
    void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
    // The presence is addressed to alice herself, so it does not depend on a subscription between
    // the two.
    void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override { s->sendElement(xmpp::makePresence({}, to)); }
  };
  xmpp::XMPPStreamPtr peer;
  std::shared_ptr<Peer> peerDelegate;
};

// ---- message-remind list ----

TEST_F(ContactsTest, RemindRowsSwitchesAndTheirReplies) {
  login();
  JQIMCacheHelper::setValue(ns::Value("k"), "SDK_APP_KEY");
  JQIMCacheHelper::setValue(ns::Value("alice"), "SDK_LOGINUSER_USERNAME");
  // One reply for the list and three for the switch, used in the order of the taps below:
  // accepted, accepted, then a refusal that waits until it is released.
  sim->script("{\"1102896\": " +
              jqimHttpReply(ns::Array{ns::Dictionary{{"id", "11"}, {"subBztype", "adv1"}, {"cnick_name", "投顾小王"},
                                          {"headImageUrl", ""}, {"state", "0"}},
                           ns::Dictionary{{"id", "12"}, {"subBztype", "news1"}, {"cnick_name", "资讯速递"}, {"state", "1"}},
                           ns::Dictionary{{"id", "13"}, {"subBztype", "sys1"}, {"cnick_name", "系统消息"}}}) +
              ", \"1102894\": [" + jqimHttpReply({}) + ", " + jqimHttpReply({}) + ", " +
              jqimHttpHeld("refusal", jqimHttpRefusal("设置失败，请稍后再试")) + "]}");
  auto screen = push(std::make_shared<JQFriendListSetViewController>());
  auto list = screen->friendlistsetview();
  ASSERT_TRUE(waitFor([&] { return list->userData().size() == 3; }));
  driver().settle();
  EXPECT_TRUE(showsText("消息提醒设置"));
  auto cell = [&](int64_t r) {
    driver().settle();
    return dynamic_cast<JQFriendListSetCell*>(list->tableview()->cellForRowAtIndexPath({0, r}).get());
  };
  // State "0" means the reminder is on and "1" means it is off. The third row has no state at all
  // and also shows as off.
  const bool on[] = {true, false, false};
  const char* names[] = {"投顾小王", "资讯速递", "系统消息"};
  for (int64_t r = 0; r < 3; ++r) {
    ASSERT_TRUE(cell(r)) << r;
    EXPECT_EQ(cell(r)->username()->text(), names[r]);
    EXPECT_EQ(cell(r)->accept()->isOn(), on[r]) << r;
    // The name is one whole line, centred in the 44-point row.
    const cg::Rect name = cell(r)->username()->frame();
    EXPECT_GE(name.height(), cell(r)->username()->font().lineHeight()) << r;
    EXPECT_DOUBLE_EQ(name.midY(), 22) << r;
  }
  writePng("im_remind_list");
  auto store = JQIMDBManager::shareInstance();
  // The user must be missing beforehand, or finding it after the tap would not prove that the
  // switch inserted it.
  ASSERT_FALSE(store->queryAHisUserByUserId("adv1"));
  // Off: "1" for the source; the user, not stored yet, is inserted with the flag off.
  driver().tap(cell(0)->accept().get());
  ASSERT_TRUE(waitFor([&] { return calls("1102894").size() == 1; }));
  EXPECT_EQ(calls("1102894")[0].fields()["msgtypeid"], "11");
  EXPECT_EQ(calls("1102894")[0].fields()["state"], "1");
  ASSERT_TRUE(waitFor([&] { return store->queryAHisUserByUserId("adv1") != nullptr; }));
  EXPECT_FALSE(store->queryAHisUserByUserId("adv1")->isAcceptPush());
  // The list's own user object follows too, not just the stored one.
  EXPECT_FALSE(list->userData()[0]->isAcceptPush());
  // On again: "0"; the stored user's flag follows.
  driver().tap(cell(0)->accept().get());
  ASSERT_TRUE(waitFor([&] { return calls("1102894").size() == 2; }));
  EXPECT_EQ(calls("1102894")[1].fields()["state"], "0");
  // The stored user already exists from the first tap, so here the wait is for its flag and not
  // for its presence.
  ASSERT_TRUE(waitFor([&] { return store->queryAHisUserByUserId("adv1")->isAcceptPush(); }));
  // A refusal: the switch goes back, the server's text shows, nothing is stored. The refusal
  // is kept back while the switch is checked.
  auto held = sim->hold("refusal");
  driver().tap(cell(1)->accept().get());
  // The switch moves at the tap, before any answer.
  EXPECT_TRUE(cell(1)->accept()->isOn());
  // Once the third request is logged, the server has it but the answer is still held. The switch
  // must stay on for that time and go back only with the refusal.
  ASSERT_TRUE(waitFor([&] { return calls("1102894").size() == 3; }));
  EXPECT_TRUE(cell(1)->accept()->isOn());
  held.release();
  ASSERT_TRUE(waitFor([&] { return !cell(1)->accept()->isOn(); }));
  EXPECT_TRUE(showsText("设置失败，请稍后再试"));
  EXPECT_FALSE(list->userData()[1]->isAcceptPush());
  EXPECT_FALSE(store->queryAHisUserByUserId("news1"));
}

TEST_F(ContactsTest, NoRemindRowsShowTheHeadingOnly) {
  login();
  JQIMCacheHelper::setValue(ns::Value("k"), "SDK_APP_KEY");
  JQIMCacheHelper::setValue(ns::Value("alice"), "SDK_LOGINUSER_USERNAME");
  // A refused fetch and an empty one must look the same to the user: the heading, no rows and no
  // error text.
  for (const std::string& reply : {jqimHttpRefusal("服务繁忙"), jqimHttpReply({})}) {
    SCOPED_TRACE(reply);
    // The log is emptied for each round; otherwise the second wait would be met at once by the
    // first round's request.
    sim->clearLog();
    sim->script("{\"1102896\": " + reply + "}");
    auto screen = push(std::make_shared<JQFriendListSetViewController>());
    ASSERT_TRUE(waitFor([&] { return !calls("1102896").empty(); }));
    // The list is empty before the reply too, so the checks below mean something only after the
    // answer has been handled.
    ASSERT_TRUE(waitForAnswers());
    EXPECT_TRUE(screen->friendlistsetview()->userData().empty());
    EXPECT_EQ(screen->friendlistsetview()->tableview()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(showsText("消息提醒设置"));
    EXPECT_FALSE(showsText("服务繁忙"));
    if (reply.find("服务繁忙") != std::string::npos) writePng("im_remind_list_empty");
    // Back to the root, so the second round opens its screen from the same place as the first.
    nav->popToRootViewControllerAnimated(false);
    driver().advance(1);
  }
}

// ---- friend groups ----

TEST_F(ContactsTest, GroupsLoadOpenCloseAndKeepTheirStatePerUser) {
  login();
  // Null values clear what an earlier run may have left under alice's keys, so this counts as a
  // first visit with no group states saved.
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(), "aliceJQIMPacketListExist");
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(), "aliceJQIMPacketStatus");
  // The first answer is kept back: the loading layer shows until it comes.
  auto held = sim->hold("groups");
  // The first visit gets the held reply and the second visit, at the end of the test, gets the
  // plain one.
  sim->script("{\"1003026\": [" + jqimHttpHeld("groups", groupsReply()) + ", " + groupsReply() + "]}");
  auto list = openGroups();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->navigationItem()->title, "好友");
  EXPECT_TRUE(list->layerUtils()->isShowing());
  held.release();
  ASSERT_TRUE(waitFor([&] { return list->packetListView()->dataGroups().size() == 2; }));
  EXPECT_FALSE(list->layerUtils()->isShowing());
  // This mark is set by the successful fetch and decides whether a later visit shows the loading
  // layer.
  EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey("aliceJQIMPacketListExist"));
  // Both closed: headers only, "online/all".
  auto* h0 = headerOf(*list, 0);
  ASSERT_TRUE(h0);
  EXPECT_EQ(h0->groupTitleLabel()->text(), "同事");
  EXPECT_EQ(h0->onlineNumberLabel()->text(), "0/3");
  EXPECT_EQ(h0->arrowImageView()->image(), JQIMSourceHelper::getImage("im_icon_superposition"));
  EXPECT_EQ(headerOf(*list, 1)->onlineNumberLabel()->text(), "0/1");
  // A closed group reports no rows even though its three friends are loaded, as the "0/3" in the
  // header shows.
  EXPECT_EQ(list->packetListView()->groupTableView()->numberOfRowsInSection(0), 0);
  writePng("im_packets_closed");
  // A tap opens the group and turns the arrow; the map has it.
  driver().tap(h0);
  driver().settle();
  EXPECT_EQ(list->packetListView()->groupTableView()->numberOfRowsInSection(0), 3);
  // The header is looked up again, since opening the group may have given the section another
  // view.
  EXPECT_EQ(headerOf(*list, 0)->arrowImageView()->image(), JQIMSourceHelper::getImage("im_icon_open"));
  // The map is keyed by group id, with 1 for an open group.
  EXPECT_EQ(list->statusDic()->get("g1").integerValue(), 1);
  auto* bobRow = rowOf(*list, 0, 0);
  ASSERT_TRUE(bobRow);
  EXPECT_EQ(bobRow->nameLabel()->text(), "鲍勃");
  EXPECT_EQ(bobRow->subTitleLabel()->text(), "鲍勃的签名");
  // An offline friend is drawn at half strength and without a device icon.
  EXPECT_DOUBLE_EQ(bobRow->headImageView()->alpha(), 0.5);
  EXPECT_TRUE(bobRow->statusImageView()->isHidden());
  // Toggling again closes it; toggling the second through a reused header opens the second.
  driver().tap(headerOf(*list, 0));
  driver().settle();
  EXPECT_EQ(list->packetListView()->groupTableView()->numberOfRowsInSection(0), 0);
  // Repeated reloads make the table reuse its headers. The checks that follow show that a reused
  // header acts on its present section and that reloads do not add header views without end.
  for (int i = 0; i < 3; ++i) list->packetListView()->groupTableView()->reloadData();
  driver().tap(headerOf(*list, 1));
  driver().settle();
  EXPECT_EQ(list->packetListView()->groupTableView()->numberOfRowsInSection(1), 1);
  EXPECT_EQ(list->packetListView()->groupTableView()->numberOfRowsInSection(0), 0);
  EXPECT_LE(list->packetListView()->headers().size(), 3u);
  for (const auto& h : list->packetListView()->headers()) {
    size_t taps = 0, presses = 0;
    for (const auto& g : h->gestureRecognizers()) {
      taps += std::dynamic_pointer_cast<ui::TapGestureRecognizer>(g) != nullptr;
      presses += std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(g) != nullptr;
    }
    // One recogniser of each kind per header. If each reuse added another tap recogniser, a single
    // tap would toggle the group twice and seem to do nothing.
    EXPECT_EQ(taps, 1u);
    EXPECT_EQ(presses, 1u);
  }
  // The second group is still open, so this leaves both open and 1 is the value expected for each
  // below.
  driver().tap(headerOf(*list, 0));
  driver().settle();
  writePng("im_packets_open");
  // Leaving writes the map; a new start of the app reads it for alice.
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);
  // A separate defaults object on the same suite reads back what was stored, as a newly started
  // app would.
  ns::UserDefaults again(ns::UserDefaults::standardUserDefaults()->suiteName());
  auto stored = again.dictionaryForKey("aliceJQIMPacketStatus");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->get("g1").integerValue(), 1);
  EXPECT_EQ(stored->get("g2").integerValue(), 1);
  // A later visit shows no loading layer, and the groups start open.
  auto second = openGroups();
  EXPECT_FALSE(second->layerUtils()->isShowing());
  ASSERT_TRUE(waitFor([&] { return second->packetListView()->dataGroups().size() == 2; }));
  // The state comes from the saved map, so the rows are there without a tap.
  EXPECT_EQ(second->packetListView()->dataGroups()[0]->expanded, 1);
  EXPECT_EQ(second->packetListView()->groupTableView()->numberOfRowsInSection(0), 3);
}

TEST_F(ContactsTest, ARefusedFetchKeepsTheListAndShowsTheLoadingAgainNextTime) {
  login();
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(), "aliceJQIMPacketListExist");
  // The first visit is refused with a text. The second gets an error that is held, which keeps its
  // loading layer up long enough to be checked.
  sim->script("{\"1003026\": [" + jqimHttpRefusal("好友分组查询失败") + ", " +
              jqimHttpHeld("groups", "{\"json\": {\"error_no\": \"-1\"}}") + "]}");
  auto list = openGroups();
  ASSERT_TRUE(waitFor([&] { return !calls("1003026").empty(); }));
  ASSERT_TRUE(waitFor([&] { return showsText("好友分组查询失败"); }));
  EXPECT_FALSE(list->layerUtils()->isShowing());
  // A refused fetch leaves the mark unset, so the next visit is treated as a first one and shows
  // the loading layer again.
  EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->boolForKey("aliceJQIMPacketListExist"));
  EXPECT_TRUE(list->packetListView()->dataGroups().empty());
  nav->popToRootViewControllerAnimated(false);
  driver().advance(3);
  // The second answer is kept back while the loading layer is checked.
  auto held = sim->hold("groups");
  auto again = openGroups();
  EXPECT_TRUE(again->layerUtils()->isShowing());
}

TEST_F(ContactsTest, OnlineFriendsComeFirstAndShowTheirDevice) {
  // Stable order: online first, each part as it was.
  auto user = [](const std::string& id, bool online) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setOnlineState(online ? "available" : "unavailable");
    return u;
  };
  std::vector<std::shared_ptr<JQIMUser>> users{user("a", false), user("b", true), user("c", false), user("d", true)};
  // The vector is sorted in place and returned by reference, so the address check proves that no
  // copy was made. With b and d online, a b c d becomes b d a c.
  auto& same = JQIMPacketListController::sortoutOnlineUsers(users);
  EXPECT_EQ(&same, &users);
  std::string order;
  for (const auto& u : users) order += u->userID();
  EXPECT_EQ(order, "bdac");

  login();
  sim->script("{\"1003026\": " + groupsReply() + "}");
  // The first group is saved as open, so its rows can be looked up without tapping the header.
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(ns::Dictionary{{"g1", 1}}), "aliceJQIMPacketStatus");
  // carol first in the answer order: move bob behind her to see him come up.
  auto list = openGroups();
  ASSERT_TRUE(waitFor([&] { return list->packetListView()->dataGroups().size() == 2; }));
  EXPECT_EQ(memberIds(*list, 0), (std::vector<std::string>{"bob", "carol", "dave"}));
  bobComesOnline();
  ASSERT_TRUE(waitFor([&] {
    auto ids = memberIds(*list, 0);
    // Waits for the first user's state and not just for the order: bob heads the list before his
    // presence arrives, so his id alone would prove nothing.
    return !ids.empty() && list->packetListView()->dataGroups()[0]->data->users()[0]->onlineState() == "available";
  }));
  EXPECT_EQ(memberIds(*list, 0)[0], "bob");
  auto* row = rowOf(*list, 0, 0);
  ASSERT_TRUE(row);
  EXPECT_DOUBLE_EQ(row->headImageView()->alpha(), 1.0);
  EXPECT_FALSE(row->statusImageView()->isHidden());
  // bob signed in with the resource "pc", and the computer icon is expected for it. The friend in
  // the next row is still offline and stays dimmed.
  EXPECT_EQ(row->statusImageView()->image(), cg::Image::named("im_icon_computer"));
  EXPECT_DOUBLE_EQ(rowOf(*list, 0, 1)->headImageView()->alpha(), 0.5);
  writePng("im_packets_online");
  // The device icon by source.
  JQIMPacketListCell cell;
  // One cell takes all four users in turn, so each setUser has to replace the image of the one
  // before. The last source checks the change from computer to phone.
  for (const auto& [source, image] : std::vector<std::pair<std::string, const char*>>{
           {"pc", "im_icon_computer"}, {"WebIM", "im_icon_computer"}, {"web", "im_icon_computer"}, {"ios", "im_icon_phone"}}) {
    auto u = user("x", true);
    u->setSource(source);
    cell.setUser(u);
    EXPECT_EQ(cell.statusImageView()->image(), cg::Image::named(image)) << source;
    EXPECT_EQ(cell.headImageView()->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  }
}

TEST_F(ContactsTest, AFriendRowASearchAndTheManagementEntry) {
  login();
  sim->script("{\"1003026\": " + groupsReply() + "}");
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(ns::Dictionary{{"g1", 1}}), "aliceJQIMPacketStatus");
  auto list = openGroups();
  ASSERT_TRUE(waitFor([&] { return list->packetListView()->dataGroups().size() == 2; }));
  // A row opens the chat with that friend.
  driver().tap(rowOf(*list, 0, 1));
  driver().advance(1);
  auto chat = std::dynamic_pointer_cast<JQIMChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->user()->userID(), "carol");
  EXPECT_TRUE(chat->hidesBottomBarWhenPushed);
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // "我的" opens the login user's own profile.
  driver().tap(driver().findByText("我的"));
  driver().advance(1);
  auto profile = std::dynamic_pointer_cast<JQIMPersonalInfomationController>(nav->topViewController());
  ASSERT_TRUE(profile);
  EXPECT_TRUE(profile->isSelf());
  ASSERT_TRUE(profile->user());
  // Compared with the session's login user, so the profile is filled with the real account and not
  // merely marked as one's own.
  EXPECT_EQ(profile->user()->userID(), im->loginUser()->userID());
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // "+" opens the friend adding.
  list->navigationItem()->leftBarButtonItem()->press();
  driver().advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQIMFriendAddViewController>(nav->topViewController()));
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // Searching as one types: a stored friend by part of the name; none gives the tip.
  auto bar = list->packetListView()->searchBar();
  bar->textField()->becomeFirstResponder();
  // Setting the text is enough to start the search; no button is pressed. Of the four friends only
  // 艾琳 contains this character, so exactly one result is expected.
  bar->setText("艾");
  driver().settle();
  auto overlay = list->packetListView()->packetSearchView();
  ASSERT_EQ(overlay->resultSource().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<JQIMUser>(overlay->resultSource()[0])->userID(), "erin");
  writePng("im_packets_search");
  driver().tap(overlay->tableView()->cellForRowAtIndexPath({0, 0}).get());
  driver().advance(1);
  chat = std::dynamic_pointer_cast<JQIMChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->user()->userID(), "erin");
  // Opening a result also clears the search text, so returning to the list does not show the old
  // search.
  EXPECT_EQ(bar->text(), "");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  bar->textField()->becomeFirstResponder();
  bar->setText("zzz");
  driver().settle();
  EXPECT_TRUE(overlay->resultSource().empty());
  EXPECT_TRUE(showsText("无搜索结果"));
  // Ends the search before the list's headers are used again.
  overlay->resetView();
  driver().settle();
  // A long press on a header offers the management of the list's groups.
  driver().longPress(headerOf(*list, 1));
  driver().settle();
  ASSERT_TRUE(list->packetListView()->actionSheet());
  ASSERT_TRUE(list->packetListView()->actionSheet()->isVisible());
  EXPECT_EQ(list->packetListView()->actionSheet()->buttonTitleAtIndex(0), "分组管理");
  driver().tap(driver().findByText("分组管理"));
  driver().advance(1);
  ui::ViewControllerPtr shown = list->presentedViewController();
  // A presentation may be recorded on a parent instead of the list itself, so the search goes up
  // the chain and stops at the first controller that presents something.
  for (ui::ViewControllerPtr at = list->parentViewController(); !shown && at; at = at->parentViewController())
    shown = at->presentedViewController();
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(shown);
  ASSERT_TRUE(presented);
  auto manage = std::dynamic_pointer_cast<JQIMPacketManageController>(presented->topViewController());
  ASSERT_TRUE(manage);
  // The screen receives the groups the list already holds, in the same order, which is why the
  // second one is 家人.
  ASSERT_EQ(manage->packetManageView()->friendGroups().size(), 2u);
  EXPECT_EQ(manage->packetManageView()->friendGroups()[1]->groupName(), "家人");
}

// ---- management ----

class ManageTest : public ContactsTest {
 protected:
  // Builds three groups locally instead of fetching them, so the tests start from known ids and
  // names. The screen is presented inside its own navigation controller, and the tests find out
  // whether it has closed through that controller.
  std::shared_ptr<JQIMPacketManageController> openManage() {
    std::vector<std::shared_ptr<JQIMUserGroup>> groups;
    for (auto [id, name] : std::vector<std::pair<std::string, std::string>>{{"g1", "同事"}, {"g2", "家人"}, {"g3", "同学"}}) {
      auto g = std::make_shared<JQIMUserGroup>();
      g->setGroupId(id);
      g->setGroupName(name);
      groups.push_back(g);
    }
    auto manage = std::make_shared<JQIMPacketManageController>();
    manage->setFriendGroups(groups);
    nav->topViewController()->presentViewController(std::make_shared<ui::NavigationController>(manage), false);
    driver().advance(1);
    return manage;
  }
  bool shown(const std::shared_ptr<JQIMPacketManageController>& m) {
    // A dismissed navigation controller has no presenting controller any more, so this turns false
    // once the screen has closed.
    return m->navigationController() && m->navigationController()->presentingViewController();
  }
  std::vector<std::string> names(JQIMPacketManageView& v) {
    std::vector<std::string> out;
    // Reads the names from the data, while rowText reads them from the cells. Checking both shows
    // that the table and its data have not drifted apart.
    for (const auto& g : v.friendGroups()) out.push_back(g->groupName());
    return out;
  }
  std::string rowText(JQIMPacketManageView& v, int64_t row) {
    driver().settle();
    auto cell = std::dynamic_pointer_cast<JQIMPacketManageCell>(v.tableView()->cellForRowAtIndexPath({0, row}));
    // A missing cell gives a text that matches no group name, so the comparison fails with a
    // readable message instead of a null access.
    return cell ? cell->groupNameField()->text() : "<none>";
  }
};

TEST_F(ManageTest, AddingDeletingAndMovingGroups) {
  login();
  auto manage = openManage();
  auto view = manage->packetManageView();
  ASSERT_TRUE(view);
  EXPECT_EQ(manage->navigationItem()->title, "分组管理");
  EXPECT_TRUE(view->tableView()->isEditing());
  EXPECT_EQ(rowText(*view, 2), "同学");
  writePng("im_packet_manage");
  // "添加分组": a blank name sends nothing; 同窗 is appended with the server's id.
  sim->script("{\"1003021\": " + jqimHttpReply(ns::Array{ns::Dictionary{{"id", "g9"}}}) + "}");
  driver().tap(driver().findByText("添加分组"));
  driver().settle();
  ASSERT_TRUE(view->addAlert());
  ASSERT_TRUE(view->addAlert()->isVisible());
  EXPECT_EQ(view->addAlert()->textFieldAtIndex(0)->placeholder(), "分组名");
  // Three spaces are not an empty string, so this checks that a name made of blanks is refused as
  // well. Button 1 is the one that confirms.
  view->addAlert()->textFieldAtIndex(0)->setText("   ");
  view->addAlert()->pressButtonAtIndex(1);
  // Gives a wrongly sent request time to reach the log before the log is checked for being empty.
  ASSERT_TRUE(waitForAnswers());
  EXPECT_TRUE(calls("1003021").empty());
  driver().tap(driver().findByText("添加分组"));
  driver().settle();
  view->addAlert()->textFieldAtIndex(0)->setText("同窗");
  view->addAlert()->pressButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return view->friendGroups().size() == 4; }));
  // The blank name asked nothing before it.
  ASSERT_EQ(calls("1003021").size(), 1u);
  EXPECT_EQ(calls("1003021").at(0).fields()["groupname"], "同窗");
  EXPECT_EQ(view->friendGroups().back()->groupId(), "g9");
  EXPECT_EQ(rowText(*view, 3), "同窗");
  // A refused delete keeps the row with the server's text; an accepted one takes it away.
  sim->script("{\"1003024\": [" + jqimHttpRefusal("默认分组不能删除") + ", " + jqimHttpReply({}) + "]}");
  // This delete goes straight to the data source, as the table's own editing would; the next one
  // uses the button in the cell. Both ways in are covered.
  view->tableView()->dataSource()->commitEditingStyle(*view->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 0});
  ASSERT_TRUE(waitFor([&] { return showsText("默认分组不能删除"); }));
  EXPECT_EQ(calls("1003024").at(0).fields()["id"], "g1");
  EXPECT_EQ(names(*view), (std::vector<std::string>{"同事", "家人", "同学", "同窗"}));
  // Looks the cell up afresh each time, because deleting and moving rows changes which cell
  // belongs to an index.
  auto cellAt = [&](int64_t row) {
    driver().settle();
    return std::dynamic_pointer_cast<JQIMPacketManageCell>(view->tableView()->cellForRowAtIndexPath({0, row}));
  };
  ASSERT_FALSE(cellAt(1)->deleteButton()->isHidden());
  driver().tap(cellAt(1)->deleteButton().get());
  // The row goes only when the server has accepted, so the count is waited for and not checked
  // right after the tap.
  ASSERT_TRUE(waitFor([&] { return view->friendGroups().size() == 3; }));
  EXPECT_EQ(names(*view), (std::vector<std::string>{"同事", "同学", "同窗"}));
  // The first row dragged by its grip to the end.
  driver().drag(ui::TestDriver::screenCenter(cellAt(0)->grip().get()), ui::TestDriver::screenCenter(cellAt(2).get()));
  driver().settle();
  EXPECT_EQ(names(*view), (std::vector<std::string>{"同学", "同窗", "同事"}));
  EXPECT_EQ(rowText(*view, 2), "同事");
  EXPECT_EQ(view->groupIdsInOrder(), "g3,g9,g1");
}

TEST_F(ManageTest, DoneSendsRenamesAndTheOrderAndClosesAfterTheLastReply) {
  login();
  // Nothing pending: closes at once, no request.
  auto manage = openManage();
  driver().tap(driver().findByText("完成"));
  driver().advance(1);
  EXPECT_FALSE(shown(manage));
  // Neither a rename nor an order is sent when nothing has changed, so there is no reply to wait
  // for.
  EXPECT_TRUE(calls("1003022").empty());
  EXPECT_TRUE(calls("1003038").empty());

  manage = openManage();
  auto view = manage->packetManageView();
  // Renames come from the fields; a blank one renames nothing.
  auto field = [&](int64_t row) {
    driver().settle();
    return std::dynamic_pointer_cast<JQIMPacketManageCell>(view->tableView()->cellForRowAtIndexPath({0, row}))->groupNameField();
  };
  driver().tap(field(0).get());
  // Typing adds to the text already there, so 同事 becomes 同事们. The new name is kept under the
  // group's id and not its row, so the later move does not mix up the renames.
  driver().type(field(0).get(), "们");
  EXPECT_EQ(manage->userGroupDic().at("g1"), "同事们");
  field(1)->setText("");
  driver().type(field(1).get(), " ");
  // The blank name is recorded like any other and is dropped only when the renames are sent, which
  // is why a single rename request is expected below.
  EXPECT_EQ(manage->userGroupDic().at("g2"), " ");
  // The last group moves to the front, so g1, g2, g3 becomes g3, g1, g2.
  ASSERT_TRUE(view->tableView()->userMoveRow({0, 2}, {0, 0}));
  // The order's reply is kept back, and one rename is refused.
  auto held = sim->hold("order");
  sim->script("{\"1003022\": " + jqimHttpRefusal("分组名已存在") + ", \"1003038\": " +
              jqimHttpHeld("order", "{\"json\": {\"error_no\": \"0\"}}") + "}");
  driver().tap(driver().findByText("完成"));
  ASSERT_TRUE(waitFor([&] { return !calls("1003022").empty() && !calls("1003038").empty(); }));
  // Two requests went out, one rename and one order. The refused rename is answered at once and
  // also counts as a reply, which leaves one open.
  ASSERT_TRUE(waitFor([&] { return manage->pendingReplies() == 1; }));
  EXPECT_TRUE(showsText("分组名已存在"));
  // The screen must not close while the order is still unanswered, even though the other reply has
  // come.
  EXPECT_TRUE(shown(manage));
  held.release();
  ASSERT_TRUE(waitFor([&] { return manage->pendingReplies() == 0; }));
  driver().advance(1);
  // The refused rename does not keep the screen open: it closes once no reply is pending, whatever
  // the replies said.
  EXPECT_FALSE(shown(manage));
  ASSERT_EQ(calls("1003022").size(), 1u);
  EXPECT_EQ(calls("1003022")[0].fields()["id"], "g1");
  EXPECT_EQ(calls("1003022")[0].fields()["groupname"], "同事们");
  // The order is sent as one comma-separated text of all the ids, including those of groups that
  // were not moved.
  EXPECT_EQ(calls("1003038")[0].fields()["ids"], "g3,g1,g2");
}

}  // namespace
