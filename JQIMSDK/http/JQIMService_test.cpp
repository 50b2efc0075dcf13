// The user service against the HTTP test server: media uploads with their names, types
// and copied reply fields, the picture download's cache names, head images, the login
// user's profile and notification settings, the push preferences with the permission and
// token rules, the key call and cancelling everything.
#include "JQIMService.h"

#include <filesystem>

#include "JQIMEncryptHelper.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMNotificationCenter.h"
#include "JQIMSDKDeviceHelper.h"
#include "JQIMSDKUserSet.h"
#include "foundation/AppHome.h"
#include "foundation/Text.h"
#include "graphics/Image.h"
#include "ui/UserNotificationSettings.h"

namespace {

// Shared by the tests below. The service is built by its member initializer, so it exists before
// SetUp runs and therefore before the settings are initialised; do not rely on it having read them
// in its constructor.
class JQIMServiceTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    // A skip raised in the base SetUp leaves only that function, so it has to be checked again
    // here before going on.
    if (IsSkipped()) return;
    // The settings live in one shared object that several tests write to, so they are initialised
    // before each test.
    JQIMSDKUserSet::shareInstance()->initConfig();
  }
  // Turns a callback-style request into a plain return value: start receives the callback, hands
  // it to the service, and the wait runs until it has fired. If no answer comes, the failure is
  // recorded and a default result is returned, so the caller's own checks still run.
  JQIMResultVo call(const std::function<void(JQIMResultCallBack)>& start) {
    std::optional<JQIMResultVo> got;
    start([&](const JQIMResultVo& r) { got = r; });
    // EXPECT, because the fatal ASSERT form cannot be used in a function that returns a value.
    EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
    return got.value_or(JQIMResultVo{});
  }
  std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = ns::documentsDirectory() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::shared_ptr<JQIMService> service = std::make_shared<JQIMService>();
};

}  // namespace

TEST_F(JQIMServiceTest, VoiceVideoAndFileUploads) {
  const std::string path = writeFile("clip.mp4", "MOVIE");
  // The hash covers the path text, not the bytes of the file: 32 hex digits plus the 4 characters
  // of ".mp4" give the 36 checked next.
  const std::string name = JQIMEncryptHelper::md5(std::string_view(path)) + ".mp4";
  ASSERT_EQ(name.size(), 36u);
  struct Case {
    std::shared_ptr<JQIMMediaMessage> msg;
    const char* type;
    std::string fileName;
    const char* mime;
  };
  auto audio = std::make_shared<JQIMAudioMessage>();
  auto video = std::make_shared<JQIMVideoMessage>();
  auto file = std::make_shared<JQIMFileMessage>();
  file->setFileName("report");
  file->setSuffix("pdf");
  // Voice goes up with the same "video/mp4" type and hashed name as video; the file message
  // instead joins its own name and suffix, "report" and "pdf", into "report.pdf".
  std::vector<Case> cases = {{audio, "audio", name, "video/mp4"},
                             {video, "video", name, "video/mp4"},
                             {file, "file", "report.pdf", "application/octet-stream"}};
  // A file message's local file is its saved name in the cache.
  ASSERT_TRUE(file->localUrl());
  // The path comes from the name and suffix set above, so both must be set first, and its folder
  // may not exist yet.
  std::filesystem::create_directories(std::filesystem::path(*file->localUrl()).parent_path());
  std::filesystem::copy_file(path, *file->localUrl());
  for (auto& c : cases) {
    // The file message is left out because its bytes were already copied to the place its own
    // localUrl names.
    if (c.msg != file) c.msg->setLocalUrl(path);
    // Without this the count of one request below would include the uploads of earlier cases.
    sim->clearLog();
    std::shared_ptr<JQIMMessage> done;
    auto onDone = [&](const std::shared_ptr<JQIMMessage>& m) { done = m; };
    auto onFail = [&](const JQIMFileError& e) { ADD_FAILURE() << e.errorInfo(); };
    if (c.msg == audio) service->uploadAudio(audio, onDone, nullptr, onFail);
    if (c.msg == video) service->uploadVideo(video, onDone, nullptr, onFail);
    if (c.msg == file) service->uploadFile(file, onDone, nullptr, onFail);
    ASSERT_TRUE(waitFor([&] { return done != nullptr; })) << c.type;
    // The callback gets the very object that was passed in, so the reply fields can be checked on
    // c.msg.
    EXPECT_EQ(done, c.msg);
    auto seen = sim->requests("/UploadFile");
    ASSERT_EQ(seen.size(), 1u);
    // The space in the app key has to arrive escaped as %20.
    EXPECT_EQ(seen[0].query, std::string("appkey=k%201&type=") + c.type);
    EXPECT_NE(seen[0].body.find("filename=\"" + c.fileName + "\"\r\nContent-Type: " + c.mime + "\r\n"),
              std::string::npos)
        << c.type;
    EXPECT_EQ(c.msg->secret(), std::string("s-") + c.type);
    // The test server puts the length of the received body into the address, so this matches only
    // if the reply to this very request was copied. The size is expected as text, not as a number.
    EXPECT_EQ(c.msg->remoteUrl(), "/files/len/" + std::to_string(seen[0].body.size()) + "/up." + c.type);
    EXPECT_EQ(c.msg->fileSize(), ns::Value(std::to_string(seen[0].body.size())));
  }
  // The reply replaces the suffix: it was "pdf" when the upload name "report.pdf" was built and is
  // "bin" afterwards.
  EXPECT_EQ(file->suffix(), "bin");
  // A file that is not there fails.
  auto missing = std::make_shared<JQIMAudioMessage>();
  missing->setLocalUrl(ns::documentsDirectory() + "/none.mp4");
  std::optional<JQIMFileError> failed;
  service->uploadAudio(missing, nullptr, nullptr, [&](const JQIMFileError& e) { failed = e; });
  ASSERT_TRUE(waitFor([&] { return failed.has_value(); }));
  EXPECT_EQ(failed->errorInfo(), "文件上传失败");
}

TEST_F(JQIMServiceTest, ImageUploadAndTwoCacheNames) {
  auto img = std::make_shared<JQIMImageMessage>();
  img->setFileName("pic.jpg");
  // The picture is given in memory only; no local path is set on the message.
  img->setOriginImage(cg::Image::withColor(cg::Color(0, 1, 0, 1), {8, 8}));
  std::shared_ptr<JQIMMessage> done;
  service->uploadImage(img, [&](const std::shared_ptr<JQIMMessage>& m) { done = m; }, nullptr,
                       [&](const JQIMFileError& e) { ADD_FAILURE() << e.errorInfo(); });
  ASSERT_TRUE(waitFor([&] { return done != nullptr; }));
  // The 10 in this address is the number of bytes the test server later serves for it, which the
  // size check at the end of the test relies on.
  EXPECT_EQ(img->remoteThumbUrl(), "/files/len/10/up_t.img");
  EXPECT_EQ(img->thumbSecret(), "ts-img");
  EXPECT_EQ(img->secret(), "s-img");
  ASSERT_TRUE(img->remoteUrl());

  std::optional<std::string> thumbPath, fullPath;
  // Both downloads are started for the same message before either is awaited, so a shared cache
  // name would make them collide.
  service->downloadImageWithURL(img, [&](const ns::Value& v) { thumbPath = v.text(); }, nullptr, nullptr, true);
  service->downloadImageWithURL(img, [&](const ns::Value& v) { fullPath = v.text(); }, nullptr, nullptr, false);
  ASSERT_TRUE(waitFor([&] { return thumbPath && fullPath; }));
  const std::string folder = ns::documentsDirectory() + "/im/me";
  // The cache name is the remote path below the user's folder with ".jpg" added, here ending in
  // "/files/len/10/up_t.img.jpg".
  EXPECT_EQ(*thumbPath, folder + *img->remoteThumbUrl() + ".jpg");
  EXPECT_EQ(*fullPath, folder + *img->remoteUrl() + ".jpg");
  EXPECT_NE(*thumbPath, *fullPath);
  EXPECT_EQ(std::filesystem::file_size(*thumbPath), 10u);
}

TEST_F(JQIMServiceTest, HeadImagesAndKey) {
  JQIMResultVo r = call([&](JQIMResultCallBack cb) { service->searchUsersHeadImage("alice,bob", cb); });
  EXPECT_EQ(r.rows().at(0).dictionary().get("thumbpic"), ns::Value("/h/a_t.jpg"));
  // The whole field map is compared, so an additional field in the request fails the test as well
  // as a missing one.
  EXPECT_EQ(lastFields(), (std::map<std::string, std::string>{{"funcNo", "1003001"}, {"username", "alice,bob"}}));
  call([&](JQIMResultCallBack cb) { service->setUserHeadImage("me", "/t.jpg", "/o.jpg", cb); });
  EXPECT_EQ(lastFields(), (std::map<std::string, std::string>{
                              {"funcNo", "1003002"}, {"thumbpic", "/t.jpg"}, {"originalpic", "/o.jpg"}, {"username", "me"}}));
  r = call([&](JQIMResultCallBack cb) { service->getEncryPubKey(cb); });
  EXPECT_EQ(r.errorNo, 0);
  EXPECT_EQ(lastFields(), (std::map<std::string, std::string>{{"funcNo", "1003500"}}));
}

TEST_F(JQIMServiceTest, ProfileSettings) {
  struct Case {
    const char* row;  // JSON of the one row; "" for no rows
    bool detail, sound, night;
    bool resultsAreTheRow;
  } cases[] = {
      {R"({"notification_detail":"1","notification_sound":"0","notification_preferences":"2"})", true, false, true, true},
      {R"({"notification_detail":"0","notification_sound":"1","notification_preferences":"1"})", false, true, false, true},
      {R"({"notification_detail":"1","notification_sound":"1"})", true, true, true, true},
  };
  // Order matters, since the settings carry over. In the table "2" turns night mode on and "1"
  // turns it off. The third row has no preference and still expects it on, although the second
  // left it off, so a missing value must itself switch it on.
  for (const auto& c : cases) {
    // The row {"a":1} always comes first, so the settings are found only if the last row is the
    // one taken.
    sim->script(std::string(R"({"1003027": {"json": {"error_no": "0", "results": [{"a":1},)") + c.row + "]}}}");
    JQIMResultVo r = call([&](JQIMResultCallBack cb) { service->getLoginUserInfo(cb); });
    auto set = JQIMSDKUserSet::shareInstance();
    EXPECT_EQ(bool(set->isShowNotifyContent), c.detail) << c.row;
    EXPECT_EQ(bool(set->isOpenSound), c.sound) << c.row;
    EXPECT_EQ(bool(set->IsOpenHarassMode), c.night) << c.row;
    EXPECT_TRUE(r.results.isDictionary()) << c.row;  // the last row
    EXPECT_EQ(lastFields()["username"], "me");
  }
  // No rows: nothing changes, nothing stays in the results.
  sim->script(R"({"1003027": {"json": {"error_no": "0", "results": []}}})");
  JQIMResultVo r = call([&](JQIMResultCallBack cb) { service->getLoginUserInfo(cb); });
  EXPECT_TRUE(r.results.isNull());
  // Still on from the third table row, so an empty reply has not reset it.
  EXPECT_TRUE(bool(JQIMSDKUserSet::shareInstance()->isOpenSound));
  // A number where text belongs: what came before it is taken, the rows stay as sent.
  sim->script(
      R"({"1003027": {"json": {"error_no": "0", "results": [{"notification_detail":"0","notification_sound":"0","notification_preferences":1}]}}})");
  r = call([&](JQIMResultCallBack cb) { service->getLoginUserInfo(cb); });
  EXPECT_TRUE(r.results.isArray());
  // Sound was on before this reply, so the "0" ahead of the numeric field was applied.
  EXPECT_FALSE(bool(JQIMSDKUserSet::shareInstance()->isOpenSound));
  EXPECT_TRUE(bool(JQIMSDKUserSet::shareInstance()->IsOpenHarassMode));  // untouched
  // A failure changes nothing.
  sim->script(R"({"1003027": {"json": {"error_no": "-2", "results": [{"notification_sound":"1"}]}}})");
  r = call([&](JQIMResultCallBack cb) { service->getLoginUserInfo(cb); });
  EXPECT_EQ(r.errorNo, -2);
  // The failed reply carried sound "1" while the setting was off, so applying it would show here.
  EXPECT_FALSE(bool(JQIMSDKUserSet::shareInstance()->isOpenSound));
}

TEST_F(JQIMServiceTest, PushPreferences) {
  auto set = JQIMSDKUserSet::shareInstance();
  set->setIsShowNotifyContent(true);
  set->setIsOpenSound(false);
  auto center = JQIMNotificationCenter::shareInstance();

  // No token at all: nothing is sent and nothing answers.
  bool answered = false;
  service->modifyPushPreferences([&](const JQIMResultVo&) { answered = true; });
  // This later request serves as a marker: once it is answered, anything sent by the call before
  // it would have reached the server too. The single logged request is this one.
  call([&](JQIMResultCallBack cb) { service->getEncryPubKey(cb); });
  EXPECT_FALSE(answered);
  EXPECT_EQ(sim->requests("/fn").size(), 1u);

  center->setCacheToken("ab01ab01 cd");
  struct Case {
    uint32_t types;
    bool night;
    const char* token;
    const char* preferences;
  } cases[] = {{7, false, "ab01ab01 cd", "1"}, {7, true, "ab01ab01 cd", "2"}, {0, true, "", "0"}};
  // With notification types 7 the night switch chooses between "1" and "2". With types 0 the
  // cached token is withheld and the preference is "0", even though night mode is on.
  for (const auto& c : cases) {
    ui::setCurrentUserNotificationTypes(c.types);
    set->setIsOpenHarassMode(c.night);
    // The caller's "appkey" goes through, but its "type" of "9" loses to the service's own "2", so
    // the fixed fields win over the parameters.
    call([&](JQIMResultCallBack cb) { service->modifyPushPreferences(ns::Dictionary{{"appkey", "A"}, {"type", "9"}}, cb); });
    auto f = lastFields();
    EXPECT_EQ(f["funcNo"], "1003004");
    EXPECT_EQ(f["appkey"], "A");
    EXPECT_EQ(f["username"], "me");
    EXPECT_EQ(f["type"], "2");
    EXPECT_EQ(f["token"], c.token);
    EXPECT_EQ(f["detail"], "1");
    EXPECT_EQ(f["sound"], "0");
    EXPECT_EQ(f["sdkversion"], "2");
    EXPECT_EQ(f["modelname"], JQIMSDKDeviceHelper::iphoneType());
    EXPECT_EQ(f["sysversion"], JQIMSDKDeviceHelper::osVersion());
    EXPECT_EQ(f["preferences"], c.preferences);
  }
}

TEST_F(JQIMServiceTest, CancelAllConnection) {
  const std::string path = writeFile("v.mp4", "V");
  auto video = std::make_shared<JQIMVideoMessage>();
  video->setLocalUrl(path);
  // The message's own upload address is used, with slow=1 so that the transfer is still open when
  // it is cancelled.
  video->setUploadUrl(sim->base() + "/UploadFile?type=video&slow=1");
  std::optional<JQIMFileError> failed;
  bool uploaded = false, answered = false;
  service->uploadVideo(video, [&](const std::shared_ptr<JQIMMessage>&) { uploaded = true; }, nullptr,
                       [&](const JQIMFileError& e) { failed = e; });
  service->getEncryPubKey([&](const JQIMResultVo&) { answered = true; });
  service->cancelAllConnection();
  // Checked without waiting: the failure callback has to run before cancelAllConnection returns.
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->errorInfo(), "请求取消");
  EXPECT_EQ(service->fileManager()->uploadCount(), 0u);
  EXPECT_EQ(service->netHelper()->pendingCount(), 0u);
  // Still usable, and nothing of the cancelled work arrives.
  call([&](JQIMResultCallBack cb) { service->searchUsersHeadImage("x", cb); });
  // Checked only after another full round trip, which gives late answers of the cancelled work
  // time to show up.
  EXPECT_FALSE(uploaded);
  EXPECT_FALSE(answered);
}
