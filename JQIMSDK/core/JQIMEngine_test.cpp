// The facade without a server: its listener set, the forwarding to the modules, the reports
// it completes itself, a send before login, termination and a logout while not connected.
#include "ApplicationDelegate.h"
#include "JQIMCacheHelper.h"
#include "JQIMCoreTestSupport_test.h"
#include "JQIMSecretStore.h"
#include "kvx_test_queues.h"

namespace {

using namespace std::chrono_literals;

// Each test gets its own facade for the user "me", with a recording listener already registered.
// The clock and the bundle are members, so both exist before SetUp writes the configuration and
// last until the test is over.
class JQIMEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle.put("JQIMSDKConfiguration.xml", jqimEngineConfig(1, "im.kvx.test", ""));
    // The configuration file must be in the bundle before this reset, so that the next
    // shareInstance() works from it and not from what an earlier test left.
    JQIMSDKConfig::resetForTests();
    jqimUseShippedStore(bundle);
    JQIMSDKHelper::setLoginUserName("me");
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    im = JQIMManager::shareInstance();
    // The facade holds listeners weakly; the fixture's own pointer keeps this one alive.
    im->registerDelegate(listener);
  }
  // Reports travel through queues, so a test has to run the main loop to see them. The result is
  // false if the condition does not hold within 10 seconds.
  bool waitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 10s); }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<JQIMRecordingListener> listener = std::make_shared<JQIMRecordingListener>();
};

// A module that answers the conversation query with rows of its own.
class EngineRowsModule : public JQIMModule, public JQIMChatProtocol {
 public:
  // The row count marks whose answer came out of the forwarding: modules made with 2 and 5 can be
  // told apart by the size of the list.
  explicit EngineRowsModule(size_t n) : n_(n) {}
  int cleaned = 0;
  std::optional<JQIMConverseList> queryHisConverses() override {
    JQIMConverseList rows;
    for (size_t i = 0; i < n_; ++i) rows.push_back(std::make_shared<JQIMConverseMessage>());
    return rows;
  }
  bool cleanAllConverse() override {
    ++cleaned;
    return true;
  }

 private:
  size_t n_;
};

// An operation set that no module implements.
class EngineNobodyProtocol {
 public:
  virtual ~EngineNobodyProtocol() = default;
  // Neither body runs in the tests: with no implementer, forwarding gives the zero value of the
  // result type, 0 here and false for act().
  virtual std::optional<int64_t> answer() { return std::nullopt; }
  virtual bool act() { return false; }
};

// The order matters beyond this list: forwarding asks the modules in this order and the last
// answer wins, so moving a module can change what a caller gets.
TEST_F(JQIMEngineTest, TheModuleListHoldsSideServicesSystemMessagesRoomsMessagesNotificationsFriendsServiceAccountsAndTheLoginModuleOnlyAfterStreamSetUp) {
  ASSERT_EQ(im->nodes().size(), 7u);
  EXPECT_EQ(im->nodes()[0], std::static_pointer_cast<JQIMModule>(im->utilImpl()));
  EXPECT_EQ(im->nodes()[1], std::static_pointer_cast<JQIMModule>(im->userChatImpl()));
  EXPECT_EQ(im->nodes()[2], std::static_pointer_cast<JQIMModule>(im->roomImpl()));
  EXPECT_EQ(im->nodes()[3], std::static_pointer_cast<JQIMModule>(im->chatImpl()));
  EXPECT_EQ(im->nodes()[4], std::static_pointer_cast<JQIMModule>(im->notifyImpl()));
  EXPECT_EQ(im->nodes()[5], std::static_pointer_cast<JQIMModule>(im->userImpl()));
  EXPECT_EQ(im->nodes()[6], std::static_pointer_cast<JQIMModule>(im->officialAccountImpl()));
  // Setting up the stream appends the login module as the eighth entry, and reset() takes it off
  // again, leaving seven.
  im->setupStream();
  ASSERT_EQ(im->nodes().size(), 8u);
  EXPECT_EQ(im->nodes()[7], std::static_pointer_cast<JQIMModule>(im->loginImpl()));
  im->reset();
  EXPECT_EQ(im->nodes().size(), 7u);
}

TEST_F(JQIMEngineTest, ForwardingRunsEveryImplementerInOrderAndGivesTheLastResult) {
  auto two = std::make_shared<EngineRowsModule>(2);
  auto five = std::make_shared<EngineRowsModule>(5);
  im->appendNode(two);
  im->appendNode(five);
  // A second entry for this module would show twice below: the last answer would have 2 rows
  // instead of 5, and its cleaned count would be 2 instead of 1.
  im->appendNode(two);  // once only
  // The message module answers first (the store is empty), then the two, the last wins.
  EXPECT_EQ(im->queryHisConverses().size(), 5u);
  EXPECT_TRUE(im->cleanAllConverse());
  EXPECT_EQ(two->cleaned, 1);
  EXPECT_EQ(five->cleaned, 1);
  EXPECT_EQ(im->forward(&EngineNobodyProtocol::answer), 0);
  EXPECT_FALSE(im->forward(&EngineNobodyProtocol::act));
}

TEST_F(JQIMEngineTest, AListenerIsHeldOnceWeaklyAndGetsOnlyWhatItRespondsTo) {
  im->registerDelegate(listener);  // a second time: still one entry
  // A null listener is accepted and adds no entry, so with the repeated one above the count of 3
  // below covers listener, statusOnly and gone.
  im->registerDelegate(nullptr);
  auto statusOnly = std::make_shared<JQIMRecordingListener>();
  statusOnly->only = {JQIMListenerOp::didReceiveServerStatus};
  im->registerDelegate(statusOnly);
  auto gone = std::make_shared<JQIMRecordingListener>();
  im->registerDelegate(gone);
  EXPECT_EQ(im->delegateQueue().count(), 3u);
  // Dropping the last strong reference does not shrink the set by itself; the dead entry is
  // removed when a report next walks it, which takes the count from 3 to 2.
  gone.reset();
  EXPECT_TRUE(im->delegateQueue().hasDelegateThatRespondsTo(JQIMListenerOp::didReceiveMessageClean));
  im->sendServerStatus(JQIMLoginManagerImpl::makeStatus(100, "连接服务器失败"));
  im->didReceiveMessageClean(ns::Value("ignored"));
  // Nothing arrives inside the call: every report is queued to the listener's queue.
  EXPECT_TRUE(listener->ops.empty());
  // Two reports go out: the unfiltered listener gets both, statusOnly just the status. Waiting for
  // both sizes keeps the checks below from running between two deliveries.
  ASSERT_TRUE(waitFor([&] { return listener->ops.size() == 2 && statusOnly->ops.size() == 1; }));
  EXPECT_EQ(listener->ops, (std::vector<std::string>{"status", "clean"}));
  EXPECT_EQ(statusOnly->ops, std::vector<std::string>{"status"});
  EXPECT_EQ(im->delegateQueue().count(), 2u);  // the dead entry went at the report
  // Removal goes by raw pointer, and null removes nothing, so the count falls from 2 to 1 and
  // statusOnly stays.
  im->unRegisterDelegate(listener.get());
  im->unRegisterDelegate(nullptr);
  EXPECT_EQ(im->delegateQueue().count(), 1u);
}

TEST_F(JQIMEngineTest, AFriendRequestIsStoredAndReportedWithTheDefaultReason) {
  // The empty reason is replaced by the default text checked below. The notification's id joins
  // the sender and the type: "bob" and 0 give "bob0".
  im->didReceiveFriendRequest("bob", std::string());
  ASSERT_TRUE(waitFor([&] { return listener->notifications.size() == 1; }));
  auto n = listener->notifications[0];
  EXPECT_EQ(n->type(), 0);
  EXPECT_EQ(n->state(), 1);
  EXPECT_EQ(n->title(), "bob");
  EXPECT_EQ(n->notityId(), "bob0");
  EXPECT_EQ(n->userInfo()->get("reason").stringValue(), "请求加您为好友");
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store) << JQIMDBManager::lastOpenError();
  ASSERT_EQ(store->queryNotifyByType(0, 1).size(), 1u);  // handed on to the notification table
  EXPECT_EQ(store->queryNotifyByType(0, 1)[0]->userInfo()->get("userId").stringValue(), "bob");
}

TEST_F(JQIMEngineTest, AnAcceptedFriendRequestBringsTheTipMessageThroughTheReceivePath) {
  // The watch has to exist before the notification is handed in, or the count it sets off could be
  // missed.
  JQIMCountWatch counts;
  auto n = std::make_shared<JQIMNotify>();
  n->setType(2);
  n->setNotityId("bob2");
  n->setUserInfo(ns::Dictionary{{"userId", "bob"}});
  im->didReceiveNotification(n);
  // The message and the conversation list are separate reports, so both are awaited before
  // anything is checked.
  ASSERT_TRUE(waitFor([&] { return listener->received.size() == 1 && !listener->converses.empty(); }));
  auto tip = listener->received[0];
  EXPECT_EQ(tip->type(), 12);
  EXPECT_EQ(tip->text(), "我们已经是好友了，现在可以开始聊天了");
  EXPECT_EQ(tip->fromUser(), "bob");
  EXPECT_EQ(tip->toUser(), "me");
  EXPECT_FALSE(tip->isSender());
  EXPECT_EQ(counts.counts(), std::vector<std::string>{"1"});
  // The tip is looked up under "bob", the other side of the conversation, which shows that it was
  // stored like a received message and not merely reported.
  auto stored = JQIMDBManager::shareInstance()->queryMsgById(tip->messageId(), "bob");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->text(), tip->text());
}

TEST_F(JQIMEngineTest, AMessageSentBeforeLoginIsStoredFailedAndReportedWithAnError) {
  // A login user is known although no login was made, so the error below comes from the missing
  // login and not from a missing user.
  auto me = std::make_shared<JQIMUser>();  // an earlier session's login user
  me->setUserID("me");
  im->setLoginUser(me);
  auto msg = std::make_shared<JQIMMessage>();
  msg->setToUser("bob");
  msg->setText("hello");
  im->sendMessage(msg);
  ASSERT_TRUE(waitFor([&] { return listener->sent.size() == 1; }));
  EXPECT_EQ(listener->sendErrors[0], "IM未登录");
  EXPECT_EQ(listener->sent[0]->state(), JQIMMsgStateFailed);
  // The test sets no message id itself; the lookup relies on msg having one by the time the send
  // is reported.
  auto stored = JQIMDBManager::shareInstance()->queryMsgById(msg->messageId(), "bob");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->state(), JQIMMsgStateFailed);
  // A failed message still gets its conversation row, so the user can find it again.
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryConverse().size(), 1u);
}

TEST_F(JQIMEngineTest, MessagesOfAKindWithoutAWriterFailAtOnce) {
  for (int64_t type : {6, 7, 11}) {
    auto msg = std::make_shared<JQIMMessage>();
    msg->setType(type);
    msg->setToUser("bob");
    im->chatImpl()->sendMessage(msg);
  }
  ASSERT_TRUE(waitFor([&] { return listener->sent.size() == 3; }));
  for (const auto& m : listener->sent) EXPECT_EQ(m->state(), JQIMMsgStateFailed);
  // A failed message must not stay among the pending ones, where it would wait for an answer that
  // cannot come.
  EXPECT_EQ(im->chatImpl()->pendingCount(), 0u);
}

TEST_F(JQIMEngineTest, TerminationGivesOnlyTheInterruptionAndTearsNothingDown) {
  // The stream is set up first so that the last check can show it outlives the termination.
  im->setupStream();
  ui::AppEvents::shared().terminate();
  EXPECT_EQ(listener->interruptions, 1);  // at once, on the terminating thread
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());  // where anything else would be told
  EXPECT_EQ(listener->ops, std::vector<std::string>{"interruption"});
  // Unlike a logout, termination leaves the shared facade in place: the same object comes back.
  EXPECT_EQ(JQIMManager::shareInstance(), im);
  EXPECT_TRUE(im->xmppStream());
}

TEST_F(JQIMEngineTest, LogoutWhileNotConnectedReports106ForgetsTheSecretsAndDropsTheSharedFacade) {
  // Both secrets are planted so that their absence after the logout proves that it removed them.
  JQIMSDKHelper::setLoginUserPassword(std::string("pw"));
  JQIMSecretStore::setSecret(std::string("key"), "JQIMHttpToken");
  JQIMResultVoRef result;
  im->loginOut([&](const JQIMResultVoRef& r) { result = r; });
  // With no connection to close, the completion has already run when loginOut returns; the 106
  // status is queued and has to be awaited.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->errorNo, 0);
  ASSERT_TRUE(waitFor([&] { return listener->statuses.size() == 1; }));
  EXPECT_EQ(listener->statuses[0]->statusCode(), 106);
  EXPECT_EQ(listener->statuses[0]->statusInfo(), "退出登录成功");
  EXPECT_TRUE(im->isLoginOut());
  // An unset password and an empty one both count as forgotten.
  EXPECT_FALSE(JQIMSDKHelper::getLoginUserPassword() && !JQIMSDKHelper::getLoginUserPassword()->empty());
  EXPECT_FALSE(JQIMSecretStore::secretForKey("JQIMHttpToken"));
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "me");
  // The fixture still holds the old facade, so a new one cannot reuse its address and the
  // comparison is reliable.
  EXPECT_NE(JQIMManager::shareInstance(), im);
}

TEST_F(JQIMEngineTest, AFreshInstallationIsLoggedOut) {
  // Without the stored flag the facade must count as logged out; a missing value may not read as a
  // session to resume.
  JQIMCacheHelper::removeObjectForKey("JQIMLoginFlag");
  EXPECT_TRUE(im->isLoginOut());
  EXPECT_EQ(im->getXmppDomain(), "");
}

}  // namespace

namespace {

TEST_F(JQIMEngineTest, AMediaMessageWithoutAnUploadServiceFails) {
  auto image = std::make_shared<JQIMImageMessage>();
  image->setType(1);
  image->setToUser("bob");
  im->chatImpl()->sendMessage(image);
  // The send gets as far as the upload, so the error names the upload service although nobody is
  // logged in.
  ASSERT_TRUE(waitFor([&] { return listener->sent.size() == 1; }));
  EXPECT_EQ(listener->sent[0]->state(), JQIMMsgStateFailed);
  EXPECT_EQ(listener->sendErrors[0], "上传服务不可用");
}

}  // namespace
