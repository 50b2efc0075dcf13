// The side-services module's transfers over the installed HTTP services, against the HTTP
// test server: a message's file into the cache, the head image and a group's avatar.
#include "JQIMChatUtilImpl.h"
#include "JQIMHttpEngineServices.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMManager.h"
#include "JQIMModelContext.h"
#include "JQIMRecords.h"
#include "JQIMRoomService.h"
#include "graphics/Image.h"

namespace {

// Drives the side-services module through the installed HTTP services, so a transfer, its
// registration with the server and the stored result are checked together.
class JQIMChatUtilHttpTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    if (IsSkipped()) return;
    JQIMInstallHttpServices();
    JQIMModelContext::shareInstance().setStore(std::make_shared<JQIMDBModelStore>());
    // The manager is rebuilt after the services and the store are in place, so that no facade from
    // an earlier test is used; the login user has to be set on the new one.
    JQIMManager::resetForTests();
    im = JQIMManager::shareInstance();
    util = im->utilImpl();
    auto me = std::make_shared<JQIMUser>();
    me->setUserID("me");
    im->setLoginUser(me);
  }
  // The installed services are process-wide and would otherwise stay for the tests that follow.
  void TearDown() override {
    JQIMEngineServices::install(nullptr);
    JQIMRoomServiceProtocol::install(nullptr);
  }
  std::shared_ptr<JQIMFileMessage> fileMessage(const std::string& remote, const std::string& name) {
    auto m = std::make_shared<JQIMFileMessage>();
    m->setMessageId("f-1");
    m->setFromUser(std::string("bob"));
    m->setToUser(std::string("me"));
    m->setRemoteUrl(remote);
    m->setFileName(name);
    // A space and an ampersand, so that a secret put into the query unencoded would show.
    m->setSecret(std::string("a b&c"));
    return m;
  }
  static std::shared_ptr<cg::Image> picture() { return cg::Image::withColor(cg::Color(0, 0, 1, 1), {16, 16}); }

  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<JQIMChatUtilImpl> util;
};

TEST_F(JQIMChatUtilHttpTest, FetchesTheFileUnderASafeNameInTheCacheWithTheSecretEncoded) {
  auto msg = fileMessage("/files/len/300/a.bin", "../../escape.bin");
  JQIMMessageRef done;
  std::vector<std::pair<int64_t, int64_t>> progress;
  util->fetchMessageFile(
      msg, [&](const JQIMMessageRef& m) { done = m; },
      [&](int64_t total, int64_t got) { progress.emplace_back(total, got); }, nullptr);
  ASSERT_TRUE(waitFor([&] { return done != nullptr; }));
  const std::string path = msg->localUrl().value_or("");
  // Only the last part of the sent file name is kept, so its two steps up do not lead out of the
  // cache folder.
  EXPECT_EQ(std::filesystem::path(path).filename(), "escape.bin");
  EXPECT_EQ(path.rfind(JQIMChatUtilImpl::getIMCacheUrl(), 0), 0u) << path;
  EXPECT_EQ(std::filesystem::file_size(path), 300u);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().second, 300);
  auto seen = sim->requests("/files/len/300/a.bin");
  ASSERT_FALSE(seen.empty());
  // Unencoded, the ampersand would end the value after "a b" and make c a parameter of its own.
  EXPECT_EQ(seen.back().query, "secret=a%20b%26c");
}

// None of these is a path with a single leading slash, free of spaces and backslashes. Joined to
// the server's base URL, "@evil.example/x" would turn the real host into user information, and
// "files/x" would run into the host or port.
TEST_F(JQIMChatUtilHttpTest, AddressesThatCouldMoveTheHostFailWithoutARequest) {
  for (const std::string remote : {"//evil.example/x", "http://evil.example/x", "@evil.example/x", "files/x",
                                   "/a b", "/a\\b", ""}) {
    std::string failed;
    util->fetchMessageFile(fileMessage(remote, "x.bin"), nullptr, nullptr, [&](const std::string& e) { failed = e; });
    ASSERT_TRUE(waitFor([&] { return !failed.empty(); })) << remote;
  }
  EXPECT_TRUE(sim->requests().empty());
}

TEST_F(JQIMChatUtilHttpTest, HeadImageAndGroupAvatarGoToHeadFileUnderTheirNames) {
  std::string thumb;
  util->uploadUserHeadImage(picture(), [&](const std::string& t) { thumb = t; }, nullptr, nullptr);
  ASSERT_TRUE(waitFor([&] { return !thumb.empty(); }));
  EXPECT_EQ(thumb, sim->base() + "/h/head_t.jpg");
  auto heads = sim->requests("/HeadFile");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_NE(heads[0].body.find("filename=\"me.jpg\""), std::string::npos);
  // The upload gives two pictures: the original's address is kept on the login user and the
  // thumbnail's goes to the caller. The caller hears of it only after the registration has
  // succeeded, so that request's fields can be read right away.
  EXPECT_EQ(im->loginUser()->originalPhotoUrl(), sim->base() + "/h/head.jpg");
  EXPECT_EQ(lastFields()["funcNo"], "1003002");
  EXPECT_EQ(lastFields()["thumbpic"], thumb);

  // The base-URL form leaves the returned paths as they are.
  std::string bare;
  util->uploadUserHeadImage(picture(), sim->base(), [&](const std::string& t) { bare = t; }, nullptr, nullptr);
  ASSERT_TRUE(waitFor([&] { return !bare.empty(); }));
  EXPECT_EQ(bare, "/h/head_t.jpg");

  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g-7");
  group->setRoomName("Seven");
  // The avatar's address is written into the group's stored row, which therefore has to exist
  // first.
  JQIMDBManager::shareInstance()->insertRoom(group);
  std::string avatar;
  util->uploadGroupAvatarImage(picture(), group, [&](const std::string& a) { avatar = a; }, nullptr, nullptr);
  ASSERT_TRUE(waitFor([&] { return !avatar.empty(); }));
  EXPECT_EQ(avatar, sim->base() + "/h/head.jpg");
  heads = sim->requests("/HeadFile");
  // The log still holds the two head image uploads from above, hence the last entry.
  EXPECT_NE(heads.back().body.find("filename=\"g-7.jpg\""), std::string::npos);
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryARoom("g-7")->avatarUrl(), avatar);
  EXPECT_EQ(lastFields()["funcNo"], "1003037");
  EXPECT_EQ(lastFields()["avatar"], avatar);
}

TEST_F(JQIMChatUtilHttpTest, ARefusedRegistrationOfTheNewPicturesFailsTheCaller) {
  // Only the two registration calls are scripted to fail; the picture uploads are left alone. The
  // caller gets the server's text through the failure callback, and the success callback stays
  // silent.
  sim->script(R"({"1003002": {"json": {"error_no": "-5", "error_info": "头像保存失败", "results": []}},
                  "1003037": {"json": {"error_no": "-6", "error_info": "群头像保存失败", "results": []}}})");
  std::string error;
  bool done = false;
  util->uploadUserHeadImage(picture(), [&](const std::string&) { done = true; }, nullptr,
                            [&](const std::string& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return !error.empty(); }));
  EXPECT_EQ(error, "头像保存失败");
  EXPECT_FALSE(done);
  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g-8");
  // Cleared, or the next wait would end at once on the first error.
  error.clear();
  util->uploadGroupAvatarImage(picture(), group, [&](const std::string&) { done = true; }, nullptr,
                               [&](const std::string& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return !error.empty(); }));
  EXPECT_EQ(error, "群头像保存失败");
  EXPECT_FALSE(done);
}

}  // namespace
