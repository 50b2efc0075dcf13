#include "JQIMRecords.h"

#include <gtest/gtest.h>

#include <cctype>

#include "JQIMModelTestSupport.h"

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
