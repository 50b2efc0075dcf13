// The invite friends screen on prosody's muc: the stored friends with the group's members
// grey-ticked and inert, red ticks toggled, "确定" only with ticks, one mediated invitation
// per ticked friend and the tip once, the empty list's text, and a lost stream's tip with
// the ticks kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMGroupInviteFriendController.h"
#include "JQIMGroupTestSupport_test.h"
#include "kvxSelector.h"

namespace {

using jqimgt::GroupScreenTest;

class JQIMGroupInviteTest : public GroupScreenTest {
 protected:
  // alice's own new group, the room the invitations go through.
  JQIMRoomRef createGroup() {
    JQIMResultVoRef created;
    im->roomImpl()->creatGroup("邀请群", "alice", "一起", false, [&](const JQIMResultVoRef& r) { created = r; });
    EXPECT_TRUE(waitFor([&] { return created != nullptr; }));
    return created && created->errorNo == 0 ? created->results.objectAs<JQIMRoom>() : nullptr;
  }
  void storeFriends(const std::vector<std::string>& ids) {
    const int64_t kind = JQIMSDKConfig::shareInstance()->getUserType("default");
    for (const auto& id : ids) {
      auto u = std::make_shared<JQIMUser>();
      u->setUserID(id);
      u->setNickName(id == "erin" ? "" : id + "昵称");
      u->setUserType(kind);
      JQIMDBManager::shareInstance()->insertUser(u);
    }
  }
  std::shared_ptr<JQIMGroupInviteFriendController> open(const JQIMRoomRef& room, const std::vector<std::string>& members) {
    auto invite = std::dynamic_pointer_cast<JQIMGroupInviteFriendController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMGroupInviteFriendController"));
    if (!invite) return nullptr;
    ns::Array ids;
    for (const auto& m : members) ids.push_back(ns::Value(m));
    kvxperformSelectorWithArguments(invite.get(), "setGroupMembers:", {ns::Value(ids)});
    kvxperformSelectorWithArguments(invite.get(), "setRoom:", {ns::Value(std::static_pointer_cast<ns::Object>(room))});
    push(invite);
    return invite;
  }
  bool loaded(JQIMGroupInviteFriendController& c) {
    return waitFor([&] { return !c.inviteFriendView()->footLabel()->text().empty() || !c.inviteFriendView()->dataList().empty(); });
  }
  ui::TableViewCell* cellOf(JQIMGroupInviteFriendController& c, const std::string& id) {
    auto& view = *c.inviteFriendView();
    view.tableView()->layoutIfNeeded();
    for (size_t s = 0; s < view.dataList().size(); ++s)
      for (size_t r = 0; r < view.dataList()[s].size(); ++r)
        if (view.dataList()[s][r]->userID() == id)
          return view.tableView()->cellForRowAtIndexPath(ui::IndexPath{static_cast<int64_t>(s + 1), static_cast<int64_t>(r)}).get();
    return nullptr;
  }
  void tapFriend(JQIMGroupInviteFriendController& c, const std::string& id) {
    driver().tap(cellOf(c, id));
    driver().settle();
  }
  // The reddest and the greyest ink of a cell's check mark.
  cg::Pixel checkInk(ui::TableViewCell* cell, bool red) {
    const cg::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
    auto bmp = driver().renderScreen(1);
    cg::Pixel best{255, 255, 255, 255};
    int bestScore = -1000;
    for (int y = static_cast<int>(r.midY()) - 8; y <= static_cast<int>(r.midY()) + 8; ++y)
      for (int x = static_cast<int>(r.maxX()) - 28; x <= static_cast<int>(r.maxX()) - 10; ++x) {
        const cg::Pixel p = bmp->pixelAt(x, y);
        const int score = red ? p.r - p.g : 255 - p.r - std::abs(p.r - p.b);
        if (score > bestScore) {
          bestScore = score;
          best = p;
        }
      }
    return best;
  }
  std::vector<std::string> invitedBy(const jqimgt::SentRecorder& s) {
    std::vector<std::string> out;
    for (const auto& m : s.messages)
      if (auto x = m->elementForName("x", xmpp::kMUCUserNamespace))
        if (auto i = x->elementForName("invite")) out.push_back(i->attributeStringValue("to").value_or(""));
    return out;
  }
  size_t countText(const std::string& text) {
    size_t n = 0;
    driver().forEachView(nullptr, [&](ui::View* v) {
      if (auto* l = dynamic_cast<ui::Label*>(v); l && l->text() == text) ++n;
    });
    return n;
  }
};

TEST_F(JQIMGroupInviteTest, MembersAreGreyAndInertTicksAreRedAndThreeTicksSendThreeInvitations) {
  auto carol = peer("carol");
  auto dave = peer("dave");
  loginAlice();
  auto room = createGroup();
  ASSERT_TRUE(room);
  storeFriends({"bob", "carol", "dave", "erin"});
  auto invite = open(room, {"alice", "bob"});
  ASSERT_TRUE(invite);
  EXPECT_EQ(invite->navigationItem()->title, "邀请好友");
  ASSERT_TRUE(loaded(*invite));
  auto confirm = invite->confirmItem();
  EXPECT_EQ(confirm->title, "确定");
  EXPECT_FALSE(confirm->enabled);
  EXPECT_EQ(invite->inviteFriendView()->footLabel()->text(), "");
  EXPECT_FALSE(invite->inviteFriendView()->searchBar()->superview());
  // The nickname, or the id without one.
  EXPECT_TRUE(showsText("carol昵称"));
  EXPECT_TRUE(showsText("erin"));

  auto* bob = cellOf(*invite, "bob");
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
  // A member's row changes nothing and still reports the (empty) selection.
  tapFriend(*invite, "bob");
  EXPECT_TRUE(invite->selectedArray().empty());
  EXPECT_FALSE(confirm->enabled);
  // Ticking and unticking.
  tapFriend(*invite, "carol");
  EXPECT_EQ(invite->selectedArray().size(), 1u);
  EXPECT_TRUE(confirm->enabled);
  tapFriend(*invite, "carol");
  EXPECT_TRUE(invite->selectedArray().empty());
  EXPECT_FALSE(confirm->enabled);
  EXPECT_EQ(cellOf(*invite, "carol")->accessoryType, ui::TableViewCellAccessoryType::None);

  for (const char* id : {"carol", "dave", "erin"}) tapFriend(*invite, id);
  ASSERT_EQ(invite->selectedArray().size(), 3u);
  EXPECT_EQ(invite->selectedArray()[0]->userID(), "carol");
  EXPECT_EQ(invite->selectedArray()[2]->userID(), "erin");
  EXPECT_TRUE(confirm->enabled);
  driver().advance(1);
  writePng("group-invite");
  // The tick tints: grey for the member, red for the ticked.
  const cg::Pixel grey = checkInk(cellOf(*invite, "bob"), false);
  EXPECT_NEAR(grey.r, grey.b, 20);
  EXPECT_LT(grey.r, 200);
  const cg::Pixel red = checkInk(cellOf(*invite, "dave"), true);
  EXPECT_GT(red.r, 180);
  EXPECT_LT(red.g, 120);

  confirm->press();
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != invite; }));
  EXPECT_EQ(countText("邀请已发送，成员同意后可直接入群"), 1u);
  // The three stanzas reach the server on the stream's own time.
  ASSERT_TRUE(waitFor([&] { return invitedBy(*sent).size() >= 3; }));
  const auto to = invitedBy(*sent);
  ASSERT_EQ(to.size(), 3u);
  EXPECT_EQ(to[0], "carol@" + server->domain());
  EXPECT_EQ(to[2], "erin@" + server->domain());
  // Mediated: the room hands each online friend the invitation.
  for (auto* p : {carol.get(), dave.get()}) {
    EXPECT_TRUE(waitFor([&] {
      for (const auto& m : p->messages)
        if (m->attributeStringValue("from").value_or("").rfind(room->roomId() + "@", 0) == 0)
          if (auto x = m->elementForName("x", xmpp::kMUCUserNamespace); x && x->elementForName("invite")) return true;
      return false;
    })) << p->name;
  }
  driver().advance(1);
  EXPECT_EQ(countText("邀请已发送，成员同意后可直接入群"), 1u);
}

TEST_F(JQIMGroupInviteTest, AllMembersOrNoFriends) {
  loginAlice();
  auto room = createGroup();
  ASSERT_TRUE(room);
  // No stored friends.
  auto empty = open(room, {"alice"});
  ASSERT_TRUE(empty);
  ASSERT_TRUE(loaded(*empty));
  EXPECT_EQ(empty->inviteFriendView()->footLabel()->text(), "暂无可邀请的好友");
  EXPECT_TRUE(showsText("暂无可邀请的好友"));
  writePng("group-invite-empty");
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // Everyone is in the group already: grey ticks, the button stays off.
  storeFriends({"bob", "carol"});
  auto all = open(room, {"alice", "bob", "carol"});
  ASSERT_TRUE(all);
  ASSERT_TRUE(loaded(*all));
  for (const char* id : {"bob", "carol"}) {
    ASSERT_TRUE(cellOf(*all, id));
    EXPECT_EQ(cellOf(*all, id)->accessoryType, ui::TableViewCellAccessoryType::Checkmark) << id;
    tapFriend(*all, id);
  }
  EXPECT_TRUE(all->selectedArray().empty());
  EXPECT_FALSE(all->confirmItem()->enabled);
}

TEST_F(JQIMGroupInviteTest, ALostStreamShowsItsTipAndKeepsTheTicks) {
  loginAlice();
  auto room = createGroup();
  ASSERT_TRUE(room);
  storeFriends({"carol", "dave"});
  auto invite = open(room, {"alice"});
  ASSERT_TRUE(invite);
  ASSERT_TRUE(loaded(*invite));
  tapFriend(*invite, "carol");
  // The engine reports the loss before the invitation has gone out.
  invite->confirmItem()->press();
  im->roomImpl()->dealCallBack(JQIMMakeResult(-1, std::string("连接已断开")));
  driver().settle();
  EXPECT_TRUE(showsText("连接已断开"));
  EXPECT_EQ(nav->topViewController(), invite);
  EXPECT_EQ(invite->selectedArray().size(), 1u);
  EXPECT_EQ(cellOf(*invite, "carol")->accessoryType, ui::TableViewCellAccessoryType::Checkmark);
  driver().advance(3);
  EXPECT_FALSE(showsText("邀请已发送，成员同意后可直接入群"));
  // The first press's invitation did go out; once the server has it, the stream is gone:
  // nothing more is sent, the ticks stay for another try.
  ASSERT_TRUE(waitFor([&] { return invitedBy(*sent).size() == 1u; }));
  const size_t before = invitedBy(*sent).size();
  im->xmppStream()->disconnect();
  ASSERT_TRUE(waitFor([&] { return !im->xmppStream()->isConnected(); }));
  invite->confirmItem()->press();
  driver().settle();
  EXPECT_TRUE(showsText("IM服务器未连接"));
  EXPECT_EQ(nav->topViewController(), invite);
  EXPECT_EQ(invite->selectedArray().size(), 1u);
  EXPECT_EQ(invitedBy(*sent).size(), before);
}

}  // namespace
