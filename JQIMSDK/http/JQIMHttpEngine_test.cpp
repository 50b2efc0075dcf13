// The engine facade and its message module over the HTTP services installed at start-up,
// against the HTTP test server (and the scripted XMPP server where a login is needed): the
// profile and the device token at login with the retry on the test clock, uploads first
// with their progress, transfers stopped on 102/106/107, the server conversations with
// their counts, the unread sync and the badge, server deletion.
#include <filesystem>
#include <future>

#include "JQIMHttpEngineServices.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMLoginManagerImpl.h"
#include "JQIMManager.h"
#include "JQIMModelContext.h"
#include "JQIMNotificationCenter.h"
#include "JQIMRecords.h"
#include "JQIMSDKUserSet.h"
#include "JQIMSecretStore.h"
#include "XMPPStream.h"
#include "graphics/Image.h"
#include "ui/UserNotificationSettings.h"
#include "ui/Window.h"

namespace {

using namespace std::chrono_literals;

// The core tests' recording listener, with look-ups by message id.
class EngineHttpListener : public JQIMRecordingListener {
 public:
  std::vector<double> progressOf(const std::string& id) const {
    std::vector<double> out;
    for (const auto& [m, p] : progress)
      if (m == id) out.push_back(p);
    return out;
  }
  size_t sentIndex(const std::string& id) const {
    for (size_t i = 0; i < sent.size(); ++i)
      if (sent[i]->messageId() == id) return i;
    return sent.size();
  }
};

class JQIMHttpEngineTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    if (IsSkipped()) return;
    JQIMInstallHttpServices();
    JQIMModelContext::shareInstance().setStore(std::make_shared<JQIMDBModelStore>());
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override {
    JQIMEngineServices::install(nullptr);
    xmpp::XMPPStream::resetReachabilityProbe();
  }
  // The facade's login as "me" on a new scripted XMPP server (chat mode with those extra
  // arguments); the completion's record.
  JQIMResultVoRef startLogin(const std::vector<std::string>& xmppArgs = {}, const std::string& extraConfig = "",
                             const ns::Dictionary& extParam = {}) {
    std::vector<std::string> args{"python3", kvx::testing::sourceDir().string() + "/tools/imsim/imsim.py",
                                  "--mode",  "chat", "--user", "me", "--password", "pw"};
    args.insert(args.end(), xmppArgs.begin(), xmppArgs.end());
    xmppSim = std::make_unique<kvx::testing::ChildProcess>(args);
    configure("<item key='xmppUrl' value='127.0.0.1:" + std::to_string(xmppSim->firstLinePort()) +
              "'/><item key='xmppRequireTLS' value='0'/><item key='xmppAllowPasswordInClear' value='1'/>"
              "<item key='isNeedDB' value='1'/><item key='chatReceivePause' value='0'/>" + extraConfig);
    im = JQIMManager::shareInstance();
    im->registerDelegate(listener);
    JQIMResultVoRef result;
    im->loginWithUserName("me", "pw", extParam, [&](const JQIMResultVoRef& r) { result = r; });
    EXPECT_TRUE(waitFor([&] { return result != nullptr; }));
    return result ? result : JQIMMakeResult(-999, std::string("no answer"));
  }
  void login(const ns::Dictionary& extParam = {}) {
    auto result = startLogin({}, "", extParam);
    ASSERT_EQ(result->errorNo, 0) << result->errorInfo.value_or("");
  }
  size_t countOf(const std::string& funcNo) const {
    auto all = funcNos();
    return static_cast<size_t>(std::count(all.begin(), all.end(), funcNo));
  }
  // Handles the answers that are out, without moving the test clock.
  void settle() { EXPECT_TRUE(answersHandled()); }

  std::unique_ptr<kvx::testing::ChildProcess> xmppSim;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<EngineHttpListener> listener = std::make_shared<EngineHttpListener>();
};

TEST_F(JQIMHttpEngineTest, LoginFetchesTheProfileAndRetriesTheTokenEveryFiveSeconds) {
  ui::setCurrentUserNotificationTypes(7);
  JQIMNotificationCenter::shareInstance()->setCacheToken("tok-1");
  JQIMSDKUserSet::shareInstance()->setIsRegisterDeviceToken(true);
  sim->script(R"({"1003027": {"json": {"error_no": "0", "error_info": "", "results": [{"username": "",
                   "usertype": "3", "thumbpic": "/h/me_t.jpg", "originalpic": "/h/me.jpg", "name": "Me",
                   "nickname": "memo", "description": "about me", "device_token": "old",
                   "notification_detail": "1", "notification_sound": "0", "notification_preferences": "2"}]}},
                  "1003004": [{"json": {"error_no": "-7", "error_info": "busy"}},
                              {"json": {"error_no": "0", "error_info": "", "results": []}}]})");
  login(ns::Dictionary{{"channel", "c9"}});
  ASSERT_TRUE(waitFor([&] { return countOf("1003004") == 1; }));
  // The profile came first; an empty "username" keeps the login name.
  EXPECT_EQ(funcNos().front(), "1003027");
  auto user = im->loginUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->userID(), "me");
  EXPECT_EQ(user->userType(), 3);
  EXPECT_EQ(user->thumbPhotoUrl(), "/h/me_t.jpg");
  EXPECT_EQ(user->originalPhotoUrl(), "/h/me.jpg");
  EXPECT_EQ(user->nickName(), "memo");
  EXPECT_EQ(user->userDescription(), "about me");
  auto set = JQIMSDKUserSet::shareInstance();
  EXPECT_TRUE(set->isShowNotifyContent());
  EXPECT_FALSE(set->isOpenSound());
  EXPECT_TRUE(set->IsOpenHarassMode());
  auto f = lastFields();
  EXPECT_EQ(f["username"], "me");
  EXPECT_EQ(f["token"], "tok-1");
  EXPECT_EQ(f["channel"], "c9");
  EXPECT_EQ(f["preferences"], "2");
  // The server's token differed, so the flag went; the failed upload does not set it.
  EXPECT_FALSE(set->isRegisterDeviceToken());

  settle();
  clock.advance(4900ms);
  settle();
  EXPECT_EQ(countOf("1003004"), 1u);
  clock.advance(100ms);
  ASSERT_TRUE(waitFor([&] { return countOf("1003004") == 2; }));
  ASSERT_TRUE(waitFor([&] { return set->isRegisterDeviceToken(); }));
  clock.advance(10s);
  settle();
  EXPECT_EQ(countOf("1003004"), 2u);
}

TEST_F(JQIMHttpEngineTest, TheTokenRetryEndsWithTheSession) {
  JQIMNotificationCenter::shareInstance()->setCacheToken("tok-1");
  sim->script(R"({"1003004": {"json": {"error_no": "-7", "error_info": "busy"}}})");
  login();
  ASSERT_TRUE(waitFor([&] { return countOf("1003004") == 1; }));
  settle();  // the refusal arrives and the retry is set
  clock.advance(5s);
  ASSERT_TRUE(waitFor([&] { return countOf("1003004") == 2; }));
  settle();
  im->loginOut();
  ASSERT_TRUE(waitFor([&] { return !im->isAuthenticate(); }));
  clock.advance(5s);
  settle();
  clock.advance(5s);
  settle();
  EXPECT_EQ(countOf("1003004"), 2u);
}

TEST_F(JQIMHttpEngineTest, MediaGoesUpFirstWithItsProgressThenTheStanza) {
  login();
  auto img = std::make_shared<JQIMImageMessage>();
  img->setToUser("bob");
  img->setFileName("pic.jpg");
  img->setOriginImage(cg::Image::withColor(cg::Color(0, 1, 0, 1), {64, 64}));
  auto file = std::make_shared<JQIMFileMessage>();
  file->setToUser("bob");
  file->setFileName("report");
  file->setSuffix("pdf");
  ASSERT_TRUE(file->localUrl());
  std::filesystem::create_directories(std::filesystem::path(*file->localUrl()).parent_path());
  std::ofstream(*file->localUrl(), std::ios::binary) << std::string(5000, 'x');
  struct Case {
    JQIMMessageRef msg;
    double full;  // what a finished upload reports before the stanza is written
  };
  for (const Case& c : {Case{img, 0.9}, Case{file, 0.99999}}) {
    im->sendMessage(c.msg);
    // The message gets its id on the way out.
    ASSERT_TRUE(waitFor([&] { return listener->sentIndex(c.msg->messageId()) < listener->sent.size(); }));
    const std::string id = c.msg->messageId();
    EXPECT_FALSE(listener->sendErrors[listener->sentIndex(id)]) << *listener->sendErrors[listener->sentIndex(id)];
    auto steps = listener->progressOf(id);
    ASSERT_GE(steps.size(), 2u) << id;
    EXPECT_EQ(steps.back(), 1.0);
    EXPECT_EQ(steps[steps.size() - 2], c.full) << id;
    for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_LT(steps[i], 1.0) << id;
    auto stored = JQIMDBManager::shareInstance()->queryMsgById(id, "bob");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->state(), JQIMMsgStateSent);
    auto media = std::dynamic_pointer_cast<JQIMMediaMessage>(stored);
    ASSERT_TRUE(media);
    ASSERT_TRUE(media->remoteUrl());
    EXPECT_EQ(media->remoteUrl()->rfind("/files/len/", 0), 0u) << *media->remoteUrl();
  }
  EXPECT_EQ(sim->requests("/UploadFile").size(), 2u);
}

// The ping written after a line may be answered before the server's receipt reaches the
// chat module (they come by different queues). A receipt that finds the line settled
// already, while the row's write of that is still queued, leaves the line as settled: told
// sent once, its row written with the upload's address, not again from the row as inserted.
TEST_F(JQIMHttpEngineTest, AReceiptAfterTheLineWasSettledKeepsTheUploadsAddress) {
  login();
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  // The row's writes queue behind this until released (on every way out); the reads do not.
  struct Hold {
    std::promise<void> release;
    bool released = false;
    void letGo() {
      if (!std::exchange(released, true)) release.set_value();
    }
    ~Hold() { letGo(); }
  } hold;
  gcd::async(store->queue(), [until = hold.release.get_future().share()] { until.wait(); });
  auto img = std::make_shared<JQIMImageMessage>();
  img->setToUser("bob");
  img->setFileName("late.jpg");
  img->setOriginImage(cg::Image::withColor(cg::Color(0, 0, 1, 1), {16, 16}));
  im->sendMessage(img);
  auto chat = im->chatImpl();
  // Acknowledged and reported to the manager, which waits for the store.
  ASSERT_TRUE(waitFor([&] { return img->state() == JQIMMsgStateSent && !chat->pendingMsg(img->messageId()); }));
  const std::string id = img->messageId();
  auto stored = store->queryMsgById(id, "bob");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->state(), JQIMMsgStateSending);  // the row as inserted
  // The server's own receipt handled (whichever came first, it or the ping's answer).
  ASSERT_TRUE(waitFor([&] { return store->queryMsgById(id, "bob")->refId() == "77"; }));
  // The server's receipt, twice (the second one says the first was handled).
  for (const char* ref : {"78", "79"}) {
    const std::string receipt =
        "<message from='im.kvx.test' to='me@im.kvx.test'><received xmlns='urn:xmpp:receipts' id='" + id + "' refId='" +
        ref + "' stamp='1700000000000'/></message>";
    chat->xmppStreamDidReceiveMessage(nullptr, xmpp::XMLElement::parse(receipt));
  }
  ASSERT_TRUE(waitFor([&] { return store->queryMsgById(id, "bob")->refId() == "79"; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  hold.letGo();
  ASSERT_TRUE(waitFor([&] { return listener->sentIndex(id) < listener->sent.size(); }));
  // Whatever the receipts queued has been written and told.
  auto drained = std::make_shared<std::atomic<bool>>(false);
  gcd::async(store->queue(), [drained] { drained->store(true); });
  ASSERT_TRUE(waitFor([&] { return drained->load(); }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(std::count_if(listener->sent.begin(), listener->sent.end(),
                          [&](const JQIMMessageRef& m) { return m->messageId() == id; }),
            1);
  stored = store->queryMsgById(id, "bob");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->state(), JQIMMsgStateSent);
  auto media = std::dynamic_pointer_cast<JQIMMediaMessage>(stored);
  ASSERT_TRUE(media);
  ASSERT_TRUE(media->remoteUrl());
  EXPECT_EQ(media->remoteUrl()->rfind("/files/len/", 0), 0u) << *media->remoteUrl();
}

TEST_F(JQIMHttpEngineTest, StreamErrorLogoutAndLoginElsewhereStopRunningUploads) {
  for (int32_t code : {102, 106, 107}) {
    login();
    sim->clearLog();
    auto img = std::make_shared<JQIMImageMessage>();
    img->setToUser("bob");
    img->setFileName("slow.jpg");
    img->setOriginImage(cg::Image::withColor(cg::Color(1, 0, 0, 1), {8, 8}));
    img->setUploadUrl(sim->base() + "/UploadFile?type=img&slow=1");
    im->sendMessage(img);
    ASSERT_TRUE(waitForRequests("/UploadFile", 1)) << code;
    im->didReceiveServerStatus(JQIMLoginManagerImpl::makeStatus(code, "gone"));
    ASSERT_TRUE(waitFor([&] { return listener->sentIndex(img->messageId()) < listener->sent.size(); })) << code;
    const size_t i = listener->sentIndex(img->messageId());
    EXPECT_EQ(listener->sendErrors[i], std::optional<std::string>("请求取消")) << code;
    EXPECT_EQ(listener->sent[i]->state(), JQIMMsgStateFailed) << code;
    JQIMManager::resetForTests();
    listener = std::make_shared<EngineHttpListener>();
    xmppSim.reset();
  }
}

TEST_F(JQIMHttpEngineTest, ServerConversationsReportTheFirstMessageAndSetTheCounts) {
  im = JQIMManager::shareInstance();
  im->registerDelegate(listener);
  auto conv = [](const ns::Array& messages, const std::string& number) {
    return ns::Dictionary{{"messages", *ns::toJson(ns::Value(messages)).text}, {"number", number}, {"mtype", "chat"}};
  };
  sim->script(R"({"1003047": [)" +
              jqimHttpReply(ns::Array{conv(ns::Array{jqimHttpChatRow("a-1", 1),
                                                            jqimHttpChatRow("a-2", 2),
                                                            jqimHttpChatRow("a-3", 3)},
                                                  "5")}) +
              ", " + jqimHttpReply(ns::Array{}, "-3") + "]}");
  std::vector<JQIMResultVoRef> got;
  auto keep = [&](const JQIMResultVoRef& r) { got.push_back(r); };
  im->loadConversationsWithCountFromServer(ns::Dictionary{{"role", "customer"}}, keep);
  ASSERT_TRUE(waitFor([&] { return got.size() == 1 && listener->converses.size() == 1; }));
  EXPECT_EQ(lastFields()["role"], "customer");
  ASSERT_EQ(listener->userMessages.size(), 1u);
  auto first = listener->userMessages[0];
  EXPECT_EQ(first->messageId(), "a-1");
  EXPECT_EQ(first->ext().get("LoadFromServiceMsgCount").integerValue(), 3);
  EXPECT_TRUE(first->ext().get("isLoadFromService").boolValue());
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryMsgByTargetId("alice").size(), 3u);
  auto rowCount = [](const ns::Value& rows, const std::string& who) -> int64_t {
    for (const auto& v : rows.array())
      if (auto r = v.objectAs<JQIMConverseMessage>(); r && r->targetUser() == who) return r->msgCount();
    return -1;
  };
  EXPECT_EQ(got[0]->errorNo, 0);
  EXPECT_EQ(rowCount(got[0]->results, "alice"), 5);

  // A refused reply stores nothing and still hands over the stored rows.
  im->loadConversationsWithCountFromServer(ns::Dictionary{}, keep);
  ASSERT_TRUE(waitFor([&] { return got.size() == 2 && listener->converses.size() == 2; }));
  EXPECT_EQ(got[1]->errorNo, -3);
  EXPECT_EQ(rowCount(got[1]->results, "alice"), 5);
  EXPECT_EQ(listener->userMessages.size(), 1u);

  // 1003040's one message is reported with its count of one.
  got.clear();
  im->loadConversationsFromServer(keep);
  ASSERT_TRUE(waitFor([&] { return got.size() == 1 && listener->converses.size() == 3; }));
  ASSERT_EQ(listener->userMessages.size(), 2u);
  EXPECT_EQ(listener->userMessages[1]->messageId(), "m-40");
  EXPECT_EQ(listener->userMessages[1]->ext().get("LoadFromServiceMsgCount").integerValue(), 1);

  // The unread total goes to the badge and to the server.
  const int64_t total = JQIMDBManager::shareInstance()->queryConverseTotal();
  EXPECT_GE(total, 5);
  sim->clearLog();
  im->syncUserMsgCountToServer();
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), total);
  ASSERT_TRUE(waitForRequests("/fn", 1));
  EXPECT_EQ(lastFields()["funcNo"], "1003046");
  EXPECT_EQ(lastFields()["number"], std::to_string(total));
}

// A load asked while an identical one is still out (after a login, say) would be dropped
// unanswered by the network helper: it goes out once the first is answered, and each caller
// hears the answer of a load asked after it, with the rows the later answer stored.
TEST_F(JQIMHttpEngineTest, AConversationLoadAskedWhileTheSameIsOutGoesOutOnceItIsAnswered) {
  im = JQIMManager::shareInstance();
  im->registerDelegate(listener);
  sim->clearLog();
  auto held = sim->hold("first-load");
  const ns::Dictionary row{{"messages", *ns::toJson(ns::Value(ns::Array{jqimHttpChatRow("b-1", 1)})).text},
                           {"number", "2"},
                           {"mtype", "chat"}};
  sim->script(R"({"1003047": [)" + jqimHttpHeld("first-load", jqimHttpReply(ns::Array{})) + ", " +
              jqimHttpReply(ns::Array{row}) + "]}");
  JQIMResultVoRef first, second, third;
  const ns::Dictionary extra{{"role", "customer"}};
  im->loadConversationsWithCountFromServer(extra, [&](const JQIMResultVoRef& r) { first = r; });
  ASSERT_TRUE(waitForRequests("/fn", 1));
  im->loadConversationsWithCountFromServer(extra, [&](const JQIMResultVoRef& r) { second = r; });
  im->loadConversationsWithCountFromServer(extra, [&](const JQIMResultVoRef& r) { third = r; });
  held.release();
  ASSERT_TRUE(waitFor([&] { return first && second && third; }));
  // The two asked meanwhile share one load.
  EXPECT_EQ(countOf("1003047"), 2u);
  auto hasRow = [](const JQIMResultVoRef& r) {
    for (const auto& v : r->results.array())
      if (auto c = v.objectAs<JQIMConverseMessage>(); c && c->targetUser() == "alice") return true;
    return false;
  };
  EXPECT_FALSE(hasRow(first));
  EXPECT_TRUE(hasRow(second));
  EXPECT_TRUE(hasRow(third));
  EXPECT_EQ(second, third);
}

TEST_F(JQIMHttpEngineTest, ServerDeletionRemovesTheLocalMessageOnlyOnSuccess) {
  im = JQIMManager::shareInstance();
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  for (const char* id : {"d-1", "d-2"}) {
    auto m = std::make_shared<JQIMMessage>();
    m->setMessageId(id);
    m->setFromUser("alice");
    m->setToUser("me");
    m->setText("to go");
    db->insertMsgs({m});
  }
  sim->script(R"({"1003051": [)" + jqimHttpReply({}) + ", " + jqimHttpReply({}, "-5") + "]}");
  struct Case {
    const char* id;
    int64_t errorNo;
    bool kept;
  };
  for (const Case& c : {Case{"d-1", 0, false}, Case{"d-2", -5, true}}) {
    JQIMResultVoRef got;
    im->removeMessageById(c.id, "alice", [&](const JQIMResultVoRef& r) { got = r; });
    ASSERT_TRUE(waitFor([&] { return got != nullptr; })) << c.id;
    EXPECT_EQ(got->errorNo, c.errorNo) << c.id;
    auto left = db->queryMsgById(c.id, "alice");
    EXPECT_EQ(left && !left->isDelete(), c.kept) << c.id;
  }
  EXPECT_EQ(lastFields()["messageId"], "d-2");
  EXPECT_EQ(lastFields()["target"], "alice");
}

TEST_F(JQIMHttpEngineTest, HistoryThroughTheFacade) {
  im = JQIMManager::shareInstance();
  // Not logged in: the range forms answer at once, without a request.
  JQIMResultVoRef refused;
  im->loadUserHisMsgFromServer("alice", 40, 15, [&](const JQIMResultVoRef& r) { refused = r; });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errorNo, -100);
  EXPECT_EQ(refused->errorInfo, std::optional<std::string>("IM未登录"));
  sim->script(R"({"1003050": )" + jqimHttpReply(ns::Array{jqimHttpChatRow("t-1", 1)}) + "}");
  struct Case {
    bool group;
    const char* messageType;
  };
  for (const Case& c : {Case{false, "chat"}, Case{true, "groupchat"}}) {
    JQIMResultVoRef got;
    auto keep = [&](const JQIMResultVoRef& r) { got = r; };
    if (c.group)
      im->loadGroupHisMsgFromServerByTime("g1", 1700000005000.0, 20, keep);
    else
      im->loadUserHisMsgFromServerByTime("alice", 1700000005000.0, 20, keep);
    ASSERT_TRUE(waitFor([&] { return got != nullptr; })) << c.messageType;
    EXPECT_EQ(got->errorNo, 0);
    auto f = lastFields();
    EXPECT_EQ(f["funcNo"], "1003050");
    EXPECT_EQ(f["messageType"], c.messageType);
    EXPECT_EQ(f["number"], "20");
  }
  EXPECT_TRUE(JQIMDBManager::shareInstance()->queryMsgById("t-1", "alice"));
}

TEST_F(JQIMHttpEngineTest, RangeHistoryAsksTheFacadeThatOwnsIt) {
  // A facade of its own beside the shared one: each is logged in or not on its own, and
  // the range history follows the one it was called on.
  sim->script(R"({"1003041": )" + jqimHttpReply(ns::Array{jqimHttpChatRow("o-45", 45)}) + "}");
  struct Case {
    bool ownLoggedIn, sharedLoggedIn;
    int64_t errorNo;
  };
  for (const Case& c : {Case{true, false, 0}, Case{false, true, -100}}) {
    auto own = std::make_shared<JQIMManager>();
    own->loginImpl()->setIsAuthenticate(c.ownLoggedIn);
    JQIMManager::shareInstance()->loginImpl()->setIsAuthenticate(c.sharedLoggedIn);
    const size_t before = countOf("1003041");
    JQIMResultVoRef got;
    own->loadUserHisMsgFromServer("alice", 46, 1, [&](const JQIMResultVoRef& r) { got = r; });
    ASSERT_TRUE(waitFor([&] { return got != nullptr; })) << c.ownLoggedIn;
    EXPECT_EQ(got->errorNo, c.errorNo) << c.ownLoggedIn;
    EXPECT_EQ(countOf("1003041"), before + (c.ownLoggedIn ? 1 : 0)) << c.ownLoggedIn;
    JQIMManager::shareInstance()->loginImpl()->setIsAuthenticate(false);
  }
}

TEST_F(JQIMHttpEngineTest, TheSessionKeyModeWaitsForTheKeyAndTheProfile) {
  struct Case {
    const char* name;
    std::string keyBody;
    std::string profile;  // the 1003027 reply, "" for the canned one
    int64_t errorNo;
    const char* errorInfo;
    const char* key;  // kept afterwards, "" for none
  };
  const std::string goodKey = R"({"errorno": 0, "errorinfo": "", "bodies": [{"sessionkey": "sk-1"}]})";
  const std::vector<Case> cases = {
      {"key then profile", goodKey, "", 0, "登录服务器成功", "sk-1"},  // the login module's text
      {"key refused", R"({"errorno": -2, "errorinfo": "no key", "bodies": []})", "", 102, "no key", ""},
      {"no row", R"({"errorno": 0, "errorinfo": "", "bodies": []})", "", 102, "服务器没有返回会话token", ""},
      {"empty key", R"({"errorno": 0, "bodies": [{"sessionkey": ""}]})", "", 102, "服务器没有返回会话token", ""},
      {"unreadable body", "not json", "", 102, "会话token应答无法读取", ""},
      {"profile refused", goodKey, R"({"1003027": {"json": {"error_no": "-9", "error_info": "bad"}}})", 102, "bad",
       "sk-1"},
  };
  for (const Case& c : cases) {
    JQIMSecretStore::removeSecret("JQIMHttpToken");
    sim->clearLog();
    sim->script(c.profile);
    auto result = startLogin({"--session-key-body", c.keyBody, "--session-key-spoofers", "bob@im.kvx.test/x"},
                             "<item key='isNeedAuthSessionKey' value='1'/>");
    EXPECT_EQ(result->errorNo, c.errorNo) << c.name;
    EXPECT_EQ(result->errorInfo.value_or(""), c.errorInfo) << c.name;
    EXPECT_EQ(JQIMManager::getHttpSessionKey().value_or(""), c.key) << c.name;
    if (c.errorNo == 0) {
      // The profile went with the key; the status came after it.
      auto profile = sim->requests("/fn");
      ASSERT_FALSE(profile.empty()) << c.name;
      EXPECT_EQ(profile.front().fields()["funcNo"], "1003027");
      EXPECT_EQ(profile.front().fields()["sessionkey"], "sk-1");
      EXPECT_TRUE(im->isAuthenticate());
      EXPECT_FALSE(im->isLoginOut());
    } else {
      EXPECT_FALSE(im->isAuthenticate()) << c.name;
    }
    JQIMManager::resetForTests();
    listener = std::make_shared<EngineHttpListener>();
    xmppSim.reset();
  }
}

}  // namespace
