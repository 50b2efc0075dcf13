#include "JQIMRecords.h"

#include <gtest/gtest.h>

#include <cctype>

#include "JQIMModelTestSupport.h"
#include "dispatch/Queue.h"

TEST(JQIMUser, InitialValuesAndDerivedAddress) {
  JQIMUser u;
  EXPECT_EQ(u.onlineDescription(), "离线");
  EXPECT_EQ(u.userType(), 100);
  EXPECT_TRUE(u.isAttention());
  EXPECT_TRUE(u.isAcceptPush());
  EXPECT_FALSE(u.originalPhotoUrl());
  EXPECT_TRUE(u.userExt().empty());
  useTestContext();
  u.setUserID("alice");
  u.setJid("null");
  EXPECT_EQ(u.jid(), "alice@d");
  u.setJid("x@y");
  EXPECT_EQ(u.jid(), "x@y");
}

TEST(JQIMUser, ExtViews) {
  JQIMUser u;
  EXPECT_EQ(u.msgtypeid(), ns::Value(""));
  u.setExtUserType("SMS");
  EXPECT_FALSE(u.isNeedMangerBtn());
  u.setMsgtypeid("42");
  EXPECT_EQ(u.extUserType(), ns::Value("SMS"));
  u.setExtUserType("sms");
  EXPECT_TRUE(JQIMUser::isNeedMangerBtn(u));
  u.setExtUserType(ns::Value());
  EXPECT_FALSE(u.isNeedMangerBtn());
  EXPECT_EQ(u.msgtypeid(), ns::Value("42"));
}

TEST(JQIMUserGroup, CopyHasItsOwnListOfSharedUsers) {
  JQIMUserGroup g;
  EXPECT_TRUE(g.canDelete());
  auto a = std::make_shared<JQIMUser>();
  g.users().push_back(a);
  g.users().push_back(std::make_shared<JQIMUser>());
  g.setGroupName("G");
  auto c = g.copy();
  c->users().pop_back();
  EXPECT_EQ(g.users().size(), 2u);
  EXPECT_EQ(c->users().front(), a);
  EXPECT_EQ(c->groupName(), "G");
}

TEST(JQIMRoom, InitialValuesAndAddress) {
  useTestContext();
  JQIMRoom r;
  EXPECT_DOUBLE_EQ(r.gagTime(), -1.0);
  EXPECT_TRUE(r.isAcceptPush());
  EXPECT_TRUE(r.isNeedVerify());
  EXPECT_EQ(r.roomId(), "");
  r.setRoomJid("other@x");
  r.setRoomId("R1");
  EXPECT_EQ(r.roomJid(), "R1@conference.d");
  r.setRoomId("R2");
  EXPECT_EQ(r.roomJid(), "R2@conference.d");
}

TEST(JQIMEventRecords, NotifyStatusAndCall) {
  JQIMNotify a, b;
  EXPECT_NE(a.notityId(), b.notityId());
  for (const auto* n : {&a, &b}) {
    EXPECT_EQ(n->notityId().size(), 36u);
    for (char c : n->notityId()) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(n->state(), 1);
    EXPECT_EQ(n->type(), 0);
  }
  JQIMStatus s;
  EXPECT_EQ(s.statusCode(), 0);
  EXPECT_FALSE(s.statusInfo());
  JQIMVideoChat v;
  EXPECT_EQ(v.type(), 0);
}

TEST(JQIMModelContext, ChatKindAndChannelTables) {
  auto& ctx = JQIMModelContext::shareInstance();
  EXPECT_EQ(ctx.getUserType("room"), 103);
  EXPECT_EQ(ctx.getUserType("nope"), 0);
  EXPECT_EQ(ctx.configuredUserType("room"), 0);
  useTestContext(false, "room:7|group:8|roomy:9");
  EXPECT_EQ(ctx.getUserType("room"), 7);
  EXPECT_EQ(ctx.getUserType("roomy"), 9);
  EXPECT_EQ(ctx.getUserType("off"), 101);
  EXPECT_EQ(ctx.configuredUserType("off"), 0);
  EXPECT_EQ(ctx.chatChannel(), 1);
  EXPECT_FALSE(ctx.channelNumber("x"));
}

TEST(JQIMUser, KeyedArchiveKeepsEveryField) {
  auto u = std::make_shared<JQIMUser>();
  u->setJid("a@d");
  u->setUserID("a");
  u->setUserName("A");
  u->setNickName("阿");
  u->setRemark("r");
  u->setPinYin("a");
  u->setSubscription("both");
  u->setOnlineState("online");
  u->setOnlineDescription("在线");
  u->setSource("s");
  u->setUserType(103);
  u->setThumbPhotoUrl("t");
  u->setOriginalPhotoUrl("o");
  u->setIsToTop(true);
  u->setUserDescription("d");
  u->setIsAttention(false);
  u->setIsAcceptPush(false);
  u->setGroupName("g");
  u->setGroupId("1");
  u->setIsMember(true);
  ns::Dictionary ext;
  ext.set("usertype", "sms");
  u->setUserExt(ext);
  u->setIsShield(true);
  auto data = JQKeyedArchiver::archivedDataWithRootObject(ns::Value(std::static_pointer_cast<ns::Object>(u)));
  ASSERT_TRUE(data);
  auto b = JQKeyedArchiver::unarchiveObjectWithData(*data)->objectAs<JQIMUser>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->jid(), "a@d");
  EXPECT_EQ(b->userID(), "a");
  EXPECT_EQ(b->userName(), "A");
  EXPECT_EQ(b->nickName(), "阿");
  EXPECT_EQ(b->remark(), "r");
  EXPECT_EQ(b->pinYin(), "a");
  EXPECT_EQ(b->subscription(), "both");
  EXPECT_EQ(b->onlineState(), "online");
  EXPECT_EQ(b->onlineDescription(), "在线");
  EXPECT_EQ(b->source(), "s");
  EXPECT_EQ(b->userType(), 103);
  EXPECT_EQ(b->thumbPhotoUrl(), "t");
  EXPECT_EQ(b->originalPhotoUrl(), "o");
  EXPECT_TRUE(b->isToTop());
  EXPECT_EQ(b->userDescription(), "d");
  EXPECT_FALSE(b->isAttention());
  EXPECT_FALSE(b->isAcceptPush());
  EXPECT_EQ(b->groupName(), "g");
  EXPECT_EQ(b->groupId(), "1");
  EXPECT_TRUE(b->isMember());
  EXPECT_TRUE(b->isNeedMangerBtn());
  EXPECT_TRUE(b->isShield());
}

TEST(JQIMUser, ArchiveMissingKeysGiveNoValueNotTheInitialOne) {
  ns::Dictionary coder;
  coder.set("userID", "b");
  coder.set("pingYin", "bee");
  JQIMUser u;
  u.initWithCoder(coder);
  EXPECT_EQ(u.userID(), "b");
  EXPECT_EQ(u.pinYin(), "bee");
  EXPECT_FALSE(u.isAttention());  // a new user starts followed
  EXPECT_FALSE(u.isAcceptPush());
  EXPECT_EQ(u.onlineDescription(), "");
  EXPECT_EQ(u.userType(), 0);
  EXPECT_FALSE(u.originalPhotoUrl());
}

namespace {
struct HeadStore : FakeModelStore {
  std::vector<std::shared_ptr<JQIMUser>> updated;
  void updateUsers(const std::vector<std::shared_ptr<JQIMUser>>& u) override { updated = u; }
};
}  // namespace

TEST(JQIMXmppDecoder, UserHeadsAreSetStoredAndReported) {
  useTestContext();
  auto store = std::make_shared<HeadStore>();
  JQIMModelContext::shareInstance().setStore(store);
  JQIMXmppDecoder::FriendMap friends;
  for (const char* id : {"a", "b"}) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setOriginalPhotoUrl("old");
    friends[id] = u;
  }
  ns::Array rows;
  ns::Dictionary ra;
  ra.set("username", "a");
  ra.set("thumbpic", "http://t/a");
  ra.set("originalpic", "http://o/a");
  rows.push_back(ra);
  ns::Dictionary rb;
  rb.set("username", "b");  // no pictures: both cleared
  rows.push_back(rb);
  ns::Dictionary rc;
  rc.set("username", "stranger");
  rows.push_back(rc);
  rows.push_back(ns::Value("not a row"));

  auto decoder = std::make_shared<JQIMXmppDecoder>();
  std::optional<JQIMXmppDecoder::FriendMap> got;
  decoder->decodeXmlnsUserHeads(rows, friends, [&](const JQIMXmppDecoder::FriendMap& m) {
    EXPECT_TRUE(gcd::isMainThread());
    got = m;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return got.has_value(); }, std::chrono::seconds(5)));
  EXPECT_EQ(got->size(), 2u);
  EXPECT_EQ(friends["a"]->thumbPhotoUrl(), "http://t/a");
  EXPECT_EQ(friends["a"]->originalPhotoUrl(), "http://o/a");
  EXPECT_EQ(friends["b"]->thumbPhotoUrl(), "");
  EXPECT_FALSE(friends["b"]->originalPhotoUrl());
  EXPECT_EQ(store->updated.size(), 2u);
}

// The users are shared with the screens, which read them on the main queue while the heads
// are decoded: they change on the main queue only (ThreadSanitizer watches these reads).
TEST(JQIMXmppDecoder, UserHeadsChangeSharedUsersOnTheMainQueue) {
  useTestContext();
  auto store = std::make_shared<HeadStore>();
  JQIMModelContext::shareInstance().setStore(store);
  JQIMXmppDecoder::FriendMap friends;
  ns::Array rows;
  for (int i = 0; i < 300; ++i) {
    std::string id = "u" + std::to_string(i);
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    friends[id] = u;
    ns::Dictionary r;
    r.set("username", id);
    r.set("thumbpic", "http://t/" + id);
    r.set("originalpic", "http://o/" + id);
    rows.push_back(r);
  }
  auto decoder = std::make_shared<JQIMXmppDecoder>();
  bool reported = false;
  decoder->decodeXmlnsUserHeads(rows, friends, [&](const JQIMXmppDecoder::FriendMap&) { reported = true; });
  size_t read = 0;
  ASSERT_TRUE(gcd::runMainLoopUntil(
      [&] {
        for (const auto& [id, u] : friends) read += u->thumbPhotoUrl().size() + u->originalPhotoUrl().has_value();
        return reported;
      },
      std::chrono::seconds(5)));
  EXPECT_GT(read, 0u);
  for (const auto& [id, u] : friends) {
    EXPECT_EQ(u->thumbPhotoUrl(), "http://t/" + id);
    EXPECT_EQ(u->originalPhotoUrl(), "http://o/" + id);
  }
  EXPECT_EQ(store->updated.size(), friends.size());
}
