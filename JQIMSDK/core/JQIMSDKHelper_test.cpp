/*
 * Runs the helper against the user defaults, the secret store, the file system and the message
 * database, and checks what is left in each. The cache and revoke tests set the login name first,
 * because the folder and the id of the revoked message are both derived from it. The database is
 * opened in the last test only, and closed again there.
 */
#include "JQIMSDKHelper.h"

#include <gtest/gtest.h>

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMEncryptHelper.h"
#include "JQIMMessage.h"
#include "JQIMRecords.h"
#include "JQIMSecretStore.h"
#include "foundation/FileManager.h"

namespace {

TEST(JQIMSDKHelper, NamesAndPasswordsKeptApart) {
  // A name that was never set reads as nothing, while one set to nothing reads as "default". This
  // line therefore needs user defaults without a login name.
  EXPECT_FALSE(JQIMSDKHelper::getLoginUserName());
  JQIMSDKHelper::setLoginUserName(std::nullopt);
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "default");
  JQIMSDKHelper::setLoginUserName("alice");
  JQIMSDKHelper::setPushLoginUserName("p-alice");
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "alice");
  EXPECT_EQ(JQIMSDKHelper::getPushLoginUserName(), "p-alice");

  JQIMSDKHelper::setLoginUserPassword("s3cret");
  EXPECT_EQ(JQIMSDKHelper::getLoginUserPassword(), "s3cret");
  // The two passwords have separate keys: setting or removing one must not show in the other.
  EXPECT_FALSE(JQIMSDKHelper::getPushLoginUserPassword());
  // Only the keychain holds it: nothing readable in the user defaults.
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQIMPassword").isNull());
  JQIMSDKHelper::setPushLoginUserPassword("push");
  EXPECT_EQ(JQIMSDKHelper::getLoginUserPassword(), "s3cret");
  JQIMSDKHelper::setLoginUserPassword("");
  EXPECT_FALSE(JQIMSDKHelper::getLoginUserPassword());
  EXPECT_EQ(JQIMSDKHelper::getPushLoginUserPassword(), "push");
}

TEST(JQIMSDKHelper, OldEncipheredPasswordsMoveOnce) {
  // Each key text must equal the one the helper falls back to for that password, or the old entry
  // cannot be deciphered.
  for (auto [key, keyText] : {std::pair{"JQIMPassword", "HolvarSeqMintBrod"}, std::pair{"JQPushPassword", "DremBoltQuinVaxFerl"}}) {
    auto old = JQIMEncryptHelper::AES256Encrypt(ns::Value(std::string("legacy-") + key), ns::Value(keyText));
    ASSERT_TRUE(old);
    // Written under the password's own key in the user defaults, which is where an older entry is
    // looked for.
    JQIMCacheHelper::setValue(ns::Value(*old), key);
  }
  // The read itself does the moving: it deciphers the old entry, stores the password as a secret
  // and removes the entry.
  EXPECT_EQ(JQIMSDKHelper::getLoginUserPassword(), "legacy-JQIMPassword");
  EXPECT_EQ(JQIMSDKHelper::getPushLoginUserPassword(), "legacy-JQPushPassword");
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQIMPassword").isNull());
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQPushPassword").isNull());
  // Asked without a key text, so the answer can only come from the secret already moved.
  EXPECT_EQ(JQIMSecretStore::secretForKey("JQIMPassword"), "legacy-JQIMPassword");
}

TEST(JQIMSDKHelper, CacheFolderAndItsCleaning) {
  JQIMSDKHelper::setLoginUserName("alice");
  auto cache = JQIMSDKHelper::imCacheUrl();
  ASSERT_TRUE(cache);
  EXPECT_NE(cache->find("/im/alice"), std::string::npos);
  EXPECT_TRUE(ns::FileManager::isDirectory(*cache));
  EXPECT_EQ(JQIMSDKHelper::getCacheFileUrl("a.png"), *cache + "/a.png");
  // Only direct children of the cache folder are matched by name, so the "images" folder inside
  // "other" has to survive.
  for (const char* d : {"images", "audio", "video", "other/images"}) ns::FileManager::createDirectory(*cache + "/" + d);
  // A file inside shows that a folder is removed together with its contents.
  ns::FileManager::createFile(*cache + "/images/x.jpg", "x");
  ns::FileManager::createFile(*cache + "/user.db", "db");
  EXPECT_TRUE(JQIMSDKHelper::cleanFileCache());
  for (const char* d : {"images", "audio", "video"}) EXPECT_FALSE(ns::FileManager::fileExists(*cache + "/" + d)) << d;
  EXPECT_TRUE(ns::FileManager::isDirectory(*cache + "/other/images"));
  EXPECT_TRUE(ns::FileManager::fileExists(*cache + "/user.db"));
  // With the three folders already gone there is nothing to remove, and that still counts as
  // success.
  EXPECT_TRUE(JQIMSDKHelper::cleanFileCache());
}

TEST(JQIMSDKHelper, DisplayNamesAndChatKinds) {
  JQIMUser u;
  u.setUserID("u1");
  EXPECT_EQ(JQIMSDKHelper::getMsgSenderName(u), "u1");
  // The remark comes first, then the nickname, then the id. "null" counts as no remark, so the
  // nickname "Li" shows.
  u.setRemark("null");
  u.setNickName("Li");
  EXPECT_EQ(JQIMSDKHelper::getMsgSenderName(u), "Li");
  u.setRemark("Boss");
  EXPECT_EQ(JQIMSDKHelper::getMsgSenderName(u), "Boss");
  JQIMRoom r;
  r.setRoomId("r1");
  EXPECT_EQ(JQIMSDKHelper::getRoomName(r), "r1");
  r.setRoomName("Team");
  EXPECT_EQ(JQIMSDKHelper::getRoomName(r), "Team");
  JQIMMessage m;
  // Kind 4 has to come out as a room or group, and kind 0 as a chat with a user.
  m.setChatUserType(4);
  EXPECT_FALSE(JQIMSDKHelper::isUserMsg(m));
  m.setChatUserType(0);
  EXPECT_TRUE(JQIMSDKHelper::isUserMsg(m));
}

TEST(JQIMSDKHelper, RevokeRemovesOnlyTheSendersOwnMessage) {
  JQIMSDKHelper::setLoginUserName("alice");
  auto db = JQIMDBManager::shareInstance();
  // The lambdas below use the store without checking it, so the test must end here when it cannot
  // be opened.
  ASSERT_TRUE(db) << JQIMDBManager::lastOpenError();
  auto stored = [&](const std::string& id, const std::string& from) {
    auto m = std::make_shared<JQIMMessage>();
    m->setMessageId(id);
    m->setTargetId("bob");
    m->setFromUser(from);
    // A user kind, so the administrator rule does not apply and only the writer may withdraw the
    // message.
    m->setChatUserType(100);
    m->setText("t");
    db->insertMsg(m);
  };
  // Both messages lie in the chat with bob, and their ids carry the "-alice" ending that the
  // commands leave out. They differ in the writer, which is what decides.
  stored("m1-alice", "bob");
  stored("m2-alice", "carol");
  auto command = [](const std::string& revoked) {
    auto cmd = std::make_shared<JQIMMessage>();
    // The id ends with the login name "alice", which makes the helper turn "m1" into "m1-alice".
    cmd->setMessageId("c9alice");
    cmd->setTargetId("bob");
    cmd->setFromUser("bob");
    cmd->setChatUserType(100);
    cmd->setExt(ns::Dictionary{{"action", ns::Value("revoke")}, {"revoke", ns::Value(revoked)}});
    return cmd;
  };
  JQIMMessage plain;
  // Without an "action" of "revoke" the message is no command.
  EXPECT_FALSE(JQIMSDKHelper::isRevokeMsg(plain));
  auto c1 = command("m1");
  EXPECT_TRUE(JQIMSDKHelper::isRevokeMsg(*c1));
  EXPECT_EQ(c1->extValue("revoke").stringValue(), "m1-alice");
  // Removal marks the row deleted.
  auto removed = [&](const std::string& id) {
    auto m = db->queryMsgById(id, "bob");
    // A row that is gone and a row marked deleted both count as removed.
    return !m || m->isDelete();
  };
  EXPECT_TRUE(removed("m1-alice"));
  auto c2 = command("m2");
  // Still true although the removal is refused: the answer tells what the message is, not what
  // became of the stored one.
  EXPECT_TRUE(JQIMSDKHelper::isRevokeMsg(*c2));
  EXPECT_FALSE(removed("m2-alice"));  // carol's: bob cannot withdraw it
  // Closes the shared store, so that the messages inserted here are not served to a later test
  // from the open instance.
  JQIMDBManager::destroy();
}

}  // namespace
