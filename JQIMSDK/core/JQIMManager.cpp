/*
 * Ties the SDK together behind one shared manager, which owns the modules and is the delegate they
 * report to. A login stores the credentials, builds a stream, activates the modules on it and
 * starts the login module. The outcome returns through didReceiveServerStatus: success goes
 * through finishLogin, other codes may end in tearDown, and sendServerStatus tells the completion
 * and the listeners. The chat modules outlive a session, while the stream and login module are
 * replaced. Received data is stored where needed and passed to listeners through report.
 */
#include "JQIMManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ApplicationDelegate.h"
#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMNotificationCenter.h"
#include "JQIMSecretStore.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

namespace {

std::vector<JQIMCallLog::Call> g_calls;
// Results set by script, queued per name and used up in the order they were added.
std::map<std::string, std::deque<int64_t>> g_results;
// Guards g_manager alone, not the state inside the manager.
std::mutex g_managerMutex;
std::shared_ptr<JQIMManager> g_manager;
// Holds the opposite of isLoginOut: true under this key means a user is logged in.
constexpr const char* kManagerLoginFlag = "JQIMLoginFlag";

JQIMResultVoRef managerResult(int64_t errorNo, std::optional<std::string> text) {
  return JQIMMakeResult(errorNo, std::move(text));
}

// Registers the reset while static objects are initialised, before any test runs. The constant
// exists for that side effect and is never read, hence maybe_unused.
[[maybe_unused]] const bool kManagerReset = gcd::registerTestReset("JQIM core facades", [] {
  JQIMCallLog::resetForTests();
  JQIMManager::resetForTests();
});

// Server fields may arrive as text or as numbers; both become text, and anything else, such as
// null, becomes "".
std::string managerText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : (v.isNumber() ? v.description() : std::string());
}

}  // namespace

void JQIMCallLog::note(std::string name, ns::Array args) { g_calls.push_back({std::move(name), std::move(args)}); }
const std::vector<JQIMCallLog::Call>& JQIMCallLog::calls() { return g_calls; }
std::vector<std::string> JQIMCallLog::names() {
  std::vector<std::string> out;
  for (const auto& c : g_calls) out.push_back(c.name);
  return out;
}
size_t JQIMCallLog::count(const std::string& name) {
  return static_cast<size_t>(
      std::count_if(g_calls.begin(), g_calls.end(), [&](const Call& c) { return c.name == name; }));
}
// The newest call of that name, or null when there is none. The pointer leads into g_calls, so it
// holds until the next note or reset.
const JQIMCallLog::Call* JQIMCallLog::last(const std::string& name) {
  for (auto it = g_calls.rbegin(); it != g_calls.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}
void JQIMCallLog::script(const std::string& name, int64_t result) { g_results[name].push_back(result); }
// Takes the oldest scripted result. After script("a", 1) and script("a", 2) the calls give 1, then
// 2, then the caller's unscripted value.
int64_t JQIMCallLog::takeResult(const std::string& name, int64_t unscripted) {
  auto it = g_results.find(name);
  if (it == g_results.end() || it->second.empty()) return unscripted;
  int64_t r = it->second.front();
  it->second.pop_front();
  return r;
}
void JQIMCallLog::resetForTests() {
  g_calls.clear();
  g_results.clear();
}

void JQIMDeliverResult(const std::string& name, std::function<void(int64_t)> callBack) {
  // Taken before the callback is looked at: a call without a callback uses up its scripted result
  // as well.
  int64_t r = JQIMCallLog::takeResult(name);
  if (!callBack) return;
  // Delivered by way of the main queue, so the callback never runs inside the call that asked for
  // it.
  gcd::async(gcd::mainQueue(), [callBack = std::move(callBack), r] { callBack(r); });
}

// Made on first use, and again after a logout has dropped the shared one, so a pointer kept across
// a logout may be to an earlier manager. The constructor runs under g_managerMutex and must not
// call shareInstance, which would lock it a second time.
std::shared_ptr<JQIMManager> JQIMManager::shareInstance() {
  std::lock_guard<std::mutex> l(g_managerMutex);
  if (!g_manager) g_manager = std::make_shared<JQIMManager>();
  return g_manager;
}

void JQIMManager::resetForTests() {
  std::shared_ptr<JQIMManager> old;
  {
    std::lock_guard<std::mutex> l(g_managerMutex);
    // Moved out under the lock but reset outside it: reset runs module code, and a call to
    // shareInstance from there would block on the mutex.
    old = std::move(g_manager);
  }
  if (old) old->reset();
}

JQIMManager::JQIMManager()
    : messageQueue_(gcd::createSerialQueue("managerReceiveMsgQueue")), service_(JQIMEngineServices::make()) {
  auto& center = ns::NotificationCenter::defaultCenter();
  // Removing first leaves a single registration for this object. The block holds a bare this,
  // which is why the destructor has to remove it again.
  center.removeObserver(this, ui::ApplicationWillTerminateNotification);
  center.addObserver(
      this, [this](const ns::Notification&) { applicationWillTerminate(); }, ui::ApplicationWillTerminateNotification);
}

JQIMManager::~JQIMManager() {
  nodes_.clear();
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// Keeps the order of insertion and ignores null and modules already listed, so adding one twice
// does not activate it twice.
void JQIMManager::appendUnique(const std::shared_ptr<JQIMModule>& module) {
  if (!module) return;
  if (std::find(nodes_.begin(), nodes_.end(), module) == nodes_.end()) nodes_.push_back(module);
}

// Runs on first use instead of in the constructor, because shared_from_this needs a shared_ptr
// that already owns the manager. The order here is the order in nodes_, and so the order in which
// setupStream activates the modules.
void JQIMManager::makeModules() {
  if (modulesMade_) return;
  // Set before the modules are made: an accessor called while one is being created then returns
  // what exists so far instead of starting over.
  modulesMade_ = true;
  auto self = std::static_pointer_cast<JQIMManager>(shared_from_this());
  utilImpl_ = JQIMChatUtilImpl::initWithDelegate(self);
  appendUnique(utilImpl_);
  userChatImpl_ = JQIMUserChatImpl::initWithDelegate(self);
  appendUnique(userChatImpl_);
  roomImpl_ = JQIMRoomImpl::initWithDelegate(self);
  appendUnique(roomImpl_);
  chatImpl_ = JQIMChatImpl::initWithDelegate(self);
  appendUnique(chatImpl_);
  notifyImpl_ = std::make_shared<JQIMNotifyImpl>();
  appendUnique(notifyImpl_);
  userImpl_ = JQIMUserImpl::make(self);
  appendUnique(userImpl_);
  officialAccountImpl_ = JQIMOfficialAccountImpl::initWithDelegate(self);
  appendUnique(officialAccountImpl_);
}

std::shared_ptr<JQIMOfficialAccountImpl> JQIMManager::officialAccountImpl() {
  makeModules();
  return officialAccountImpl_;
}

std::shared_ptr<JQIMUserImpl> JQIMManager::userImpl() {
  makeModules();
  return userImpl_;
}

void JQIMManager::appendNode(const std::shared_ptr<JQIMModule>& module) {
  // The built-in modules come first, so an added one is activated after them.
  makeModules();
  appendUnique(module);
}

std::shared_ptr<JQIMChatImpl> JQIMManager::chatImpl() {
  makeModules();
  return chatImpl_;
}

std::shared_ptr<JQIMRoomImpl> JQIMManager::roomImpl() {
  makeModules();
  return roomImpl_;
}

std::shared_ptr<JQIMNotifyImpl> JQIMManager::notifyImpl() {
  makeModules();
  return notifyImpl_;
}

std::shared_ptr<JQIMChatUtilImpl> JQIMManager::utilImpl() {
  makeModules();
  return utilImpl_;
}

// The key finishLoginWithSessionKey stored; an explicit logout removes it.
std::optional<std::string> JQIMManager::getHttpSessionKey() { return JQIMSecretStore::secretForKey("JQIMHttpToken"); }

std::shared_ptr<JQIMUserChatImpl> JQIMManager::userChatImpl() {
  makeModules();
  return userChatImpl_;
}

// Kept out of makeModules because it belongs to one session: reset drops it, and the next call
// here makes a fresh one.
std::shared_ptr<JQIMLoginManagerImpl> JQIMManager::loginImpl() {
  if (!loginImpl_)
    loginImpl_ = JQIMLoginManagerImpl::initWithDelegate(std::static_pointer_cast<JQIMManager>(shared_from_this()));
  return loginImpl_;
}

// Prepares a session without connecting: a new stream gets its settings first and is then given to
// the modules. The caller starts the login or registration afterwards.
void JQIMManager::setupStream() {
  chatImpl();  // the modules, in their order, before the login module
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  xmppStream_ = xmpp::XMPPStream::create();
  xmppStream_->setKeepAliveInterval(JQIMSDKConfig::shareInstance()->keepAliveInterval());
  xmppStream_->setAnswerTimeout(JQIMSDKConfig::answerDeadline(JQIMSDKConfig::shareInstance()->keepAliveTimeout()));
  xmppStream_->setEnableBackgroundingOnSocket(true);
  auto login = loginImpl();
  // A second setup without a reset between finds the login module already listed. On its first
  // listing it goes to the end, behind the modules present by then, so they are attached to the
  // stream before it.
  if (std::find(nodes_.begin(), nodes_.end(), login) == nodes_.end()) {
    nodes_.push_back(login);
  }
  // Walks a copy, so a module that changes nodes_ while being activated does not break the loop.
  // Modules that are not JQIMXmppMoudle have no use for the stream and are skipped.
  for (const auto& node : std::vector<std::shared_ptr<JQIMModule>>(nodes_))
    if (auto m = std::dynamic_pointer_cast<JQIMXmppMoudle>(node)) m->activate(xmppStream_);
}

// Ends the session but keeps the chat modules, which the next setupStream activates on its new
// stream. Of nodes_ just the login module goes. Without a session it does little, so it can be
// called at any time.
void JQIMManager::reset() {
  if (loginImpl_) {
    for (const auto& node : std::vector<std::shared_ptr<JQIMModule>>(nodes_))
      if (auto m = std::dynamic_pointer_cast<JQIMXmppMoudle>(node)) m->deactivate();
    // Has to come before loginImpl_ is moved away below, since the pointer is needed to find the
    // entry.
    std::erase(nodes_, std::static_pointer_cast<JQIMModule>(loginImpl_));
  } else {
    for (const auto& node : std::vector<std::shared_ptr<JQIMModule>>(nodes_))
      if (auto m = std::dynamic_pointer_cast<JQIMXmppMoudle>(node)) m->deactivate();
  }
  // A status from the login module can lead here while its own call is still under way:
  // it goes once that call has returned. What it reports later (the end of a logout still
  // being stored) belongs to the session it leaves, not to the login that follows.
  if (auto old = std::move(loginImpl_)) {
    // The move has left loginImpl_ null, so from here on isConnect and isAuthenticate answer
    // false.
    old->leaveDelegate();
    // The block is empty on purpose: the reference it captures keeps the module alive until the
    // main queue gets to it.
    gcd::async(gcd::mainQueue(), [old] {});
  }
  xmppStream_.reset();
}

bool JQIMManager::isConnect() { return loginImpl_ && loginImpl_->isConnect(); }
bool JQIMManager::isAuthenticate() { return loginImpl_ && loginImpl_->isAuthenticate(); }
// True while the reconnect is armed and the stream is down. Once a try has connected the stream
// this turns false, even though the user is not authenticated yet.
bool JQIMManager::isReconnecting() {
  auto r = loginImpl_ ? loginImpl_->xmppReconnect() : nullptr;
  return r && r->isArmed() && !isAuthenticate() && xmppStream_ && !xmppStream_->isConnected();
}
// Asks for a try at once instead of waiting out the delay. False when there is no session, when
// the user is already authenticated, or when the reconnect has nothing to bring back.
bool JQIMManager::reconnectNow() {
  auto r = loginImpl_ ? loginImpl_->xmppReconnect() : nullptr;
  return r && !isAuthenticate() && r->reconnectNow();
}
bool JQIMManager::isLoginOut() const { return !JQIMCacheHelper::boolForKey(kManagerLoginFlag); }
void JQIMManager::setIsLoginOut(bool v) { JQIMCacheHelper::setBool(!v, kManagerLoginFlag); }

JQIMUserRef JQIMManager::loginUser() {
  auto name = userName();
  if (!name) return nullptr;
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryAHisUserByUserId(*name) : nullptr;
}

void JQIMManager::setLoginUser(const JQIMUserRef& user) {
  if (!user) return;
  if (auto store = JQIMDBManager::shareInstance()) store->insertUser(user);
}

// Gives "" rather than nullopt when nobody is authenticated. For alice@host/mobile it gives
// "host", and it also writes that domain into the configuration.
std::optional<std::string> JQIMManager::getXmppDomain() {
  if (!isAuthenticate() || !xmppStream_) return std::string();
  auto jid = xmppStream_->myJID();
  if (!jid) return std::string();
  JQIMSDKConfig::shareInstance()->setXmppDomain(jid->domain());
  return jid->domain();
}

// ---------------------------------------------------------------- login

void JQIMManager::loginWithUserName(const std::string& userName, const std::string& password,
                                    const ns::Dictionary& extParam, ResultCallBack callBack) {
  // Kept for uploadDeviceToken, which sends it after the login has succeeded.
  uploadDeviceExtParam_ = extParam;
  loginWithUserName(userName, password, std::move(callBack));
}

void JQIMManager::loginWithUserName(const std::string& userName, const std::string& password, ResultCallBack callBack) {
  if (loginImpl_ && loginImpl_->logoutReportPending()) {
    std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
    // The waiting login holds the manager weakly, so it does not keep it alive. The lambda is
    // mutable because it moves the completion on.
    loginImpl_->afterLogoutReport([weak, userName, password, callBack = std::move(callBack)]() mutable {
      if (auto m = weak.lock()) m->loginWithUserName(userName, password, std::move(callBack));
    });
    return;
  }
  if (loginCallBack_) return;  // one login at a time: this completion is never called
  // Set before the login starts, since the login module may report its outcome inside the call.
  loginCallBack_ = std::move(callBack);
  loginWithUserName(userName, password, std::optional<std::string>());
}

void JQIMManager::loginWithUserName(const std::string& userName, const std::string& password,
                                    const std::optional<std::string>& loginType) {
  // A stream that is up or coming up is not rebuilt; sendLoginSuccess decides what the request
  // means then. A stream idle between two reconnect tries does not count as busy and is replaced
  // by a new one.
  const bool busy =
      xmppStream_ && (xmppStream_->isConnected() || xmppStream_->isConnecting() || xmppStream_->isAuthenticating());
  if (busy) {
    sendLoginSuccess(userName, password);
    return;
  }
  isConnecting_ = true;
  JQIMSDKHelper::setLoginUserName(userName);
  JQIMSDKHelper::setLoginUserPassword(password);
  setupStream();
  loginImpl()->loginWithUserName(userName, password, loginType);
}

void JQIMManager::registerUser(const std::string& userName, const std::string& password) {
  // Registration needs a stream of its own, so while one is connected or connecting the request is
  // dropped without a status.
  if (xmppStream_ && (xmppStream_->isConnected() || xmppStream_->isConnecting())) return;
  JQIMSDKHelper::setLoginUserName(userName);
  JQIMSDKHelper::setLoginUserPassword(password);
  setupStream();
  loginImpl()->registerUser(userName, password);
}

// Answers a login made while a stream is in use. With ("alice", "pw") authenticated, the same pair
// gets status 0 at once, while ("alice", "new") or ("bob", "pw") ends the session and logs in
// afresh.
void JQIMManager::sendLoginSuccess(const std::string& userName, const std::string& password) {
  if (userName == this->userName().value_or("")) {
    // Still connecting or authenticating (a first login, or the reconnect after a drop):
    // the outcome of that login answers this one.
    if (!authenticated_ || !isAuthenticate()) return;
    if (authenticated_->first == userName && authenticated_->second == password) {
      sendServerStatus(JQIMLoginManagerImpl::makeStatus(0, "登录成功"));
      return;
    }
  }
  // Another user, or the same one with other credentials: authenticate again.
  setIsLoginOut(true);
  JQIMDBManager::destroy();
  // Cleared before the reset, so code that runs while the modules are deactivated already sees the
  // user as not authenticated.
  if (loginImpl_) loginImpl_->setIsAuthenticate(false);
  authenticated_.reset();
  reset();
  // Does not come back here: reset has dropped the stream, so the busy check is false. A
  // completion still waiting in loginCallBack_ survives the reset and is answered by the new
  // login.
  loginWithUserName(userName, password, std::optional<std::string>());
}

// Sets up the user's name, the configuration and the modules on a new stream, but starts no login,
// so nothing is connected here.
void JQIMManager::initSDKWithoutSocket(const std::string& userName) {
  reset();
  JQIMSDKHelper::setLoginUserName(userName);
  setupStream();
  JQIMSDKUserSet::shareInstance()->initConfig();
  JQIMDBManager::destroy();
}

// ---------------------------------------------------------------- statuses

void JQIMManager::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  auto self = std::static_pointer_cast<JQIMManager>(shared_from_this());  // a 106 may drop the shared one
  roomImpl()->didReceiveServerStatus(status);
  userChatImpl()->didReceiveServerStatus(status);
  utilImpl()->didReceiveServerStatus(status);
  chatImpl()->didReceiveServerStatus(status);
  const int32_t code = status->statusCode();
  // Without a connection (or before a new one has told them) presences are not known: a
  // friend stored online would be shown online through a hang or an outage.
  if (code != 0 && code != 109 && code != 110) userImpl()->forgetPresences();
  const std::optional<std::string> text = status->statusInfo();
  if (code != 0) {
    // Each completion is taken out of its member before it runs, so it cannot run twice, and a
    // login started from inside it is not refused as a second one. It gets -1 with the text: a
    // wrong password reaches the completion as -1 and the listeners as 101.
    if (auto cb = std::exchange(loginCallBack_, nullptr)) cb(managerResult(-1, text));
    if (auto cb = std::exchange(loginOutCallBack_, nullptr))
      cb(code == 106 ? managerResult(0, text) : managerResult(-1, text));
    // On the main thread the listeners are told right here, before the teardown below; from
    // another thread the report is queued and holds the manager weakly.
    if (gcd::isMainThread()) {
      sendServerStatus(status);
    } else {
      std::weak_ptr<JQIMManager> weak = self;
      gcd::async(gcd::mainQueue(), [weak, status] {
        if (auto m = weak.lock()) m->sendServerStatus(status);
      });
    }
    // The stored flag decides for codes such as 112. For a user who is logged in, a dropped
    // connection keeps the session, so the reconnect can bring it back. While the flag still says
    // logged out, as on a failed first login, the session is torn down. 106 and 107 end it either
    // way.
    if (isLoginOut() || code == 107 || code == 106) tearDown(code == 106);
    return;
  }
  finishLogin(status);
}

namespace {

// Passes each queue in turn, then runs then on the last.
void jqimPassQueues(std::shared_ptr<std::vector<gcd::QueuePtr>> path, size_t at, std::function<void()> then) {
  // The end of the path: then runs on whichever queue came last, or directly on the caller when
  // the path is empty.
  if (at == path->size()) return then();
  gcd::async((*path)[at], [path, at, then = std::move(then)]() mutable { jqimPassQueues(path, at + 1, std::move(then)); });
}

}  // namespace

// The login module uses this to hold back the 106 of a logout. That status leads to tearDown,
// which destroys the shared store, so the messages read before it have to be stored by then.
void JQIMManager::afterReceivedStanzasSettle(std::function<void()> then) {
  // A received message travels room or user chat queue -> main -> chat queue (stored) -> main;
  // passing the same queues in the same order comes after every message already under way.
  auto path = std::make_shared<std::vector<gcd::QueuePtr>>(std::vector<gcd::QueuePtr>{
      roomImpl()->messageQueue(), gcd::mainQueue(), userChatImpl()->chatImpQueue(), gcd::mainQueue(),
      chatImpl()->chatImpQueue(), gcd::mainQueue()});
  jqimPassQueues(std::move(path), 0, std::move(then));
}

// Runs after a reconnect as well as after a first login, because the login module reports 0 for
// both; the steps here must therefore bear repeating.
void JQIMManager::finishLogin(const JQIMStatusRef& status) {
  if (xmppStream_)
    if (auto jid = xmppStream_->myJID()) JQIMSDKConfig::shareInstance()->setXmppDomain(jid->domain());
  // The pair sendLoginSuccess compares later logins with. Without a stored password nothing is
  // remembered.
  if (auto name = userName(); name && password()) authenticated_ = std::make_pair(*name, *password());
  // In this mode the login is not finished yet: the logged-in flag and the success status wait for
  // the HTTP replies.
  if (JQIMSDKConfig::shareInstance()->isNeedAuthSessionKey()) {
    finishLoginWithSessionKey(status);
    return;
  }
  setIsLoginOut(false);
  isConnecting_ = false;
  if (!loginUser()) {
    auto user = std::make_shared<JQIMUser>();
    const std::string id = userName().value_or("");
    user->setUserID(id);
    user->setUserType(JQIMSDKConfig::shareInstance()->getUserType("default"));
    user->setUserName(id);
    user->setNickName(id);
    setLoginUser(user);
  }
  JQIMSDKUserSet::shareInstance()->initConfig();
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  JQIMDBManager::destroy();
  (void)status;
  auto ok = JQIMLoginManagerImpl::makeStatus(0, "登录成功");
  // With false the profile is fetched in the background: its failure neither ends the login nor
  // sends a status, and the success below does not wait for it.
  getUserInfoAfterConnect(ok, false);
  sendServerStatus(ok);
}

// The second half of a login that needs an HTTP session key: fetch the key, store it, then load
// the profile. Status 0 goes out after the profile reply; a failure on the way ends the session
// with 102.
void JQIMManager::finishLoginWithSessionKey(const JQIMStatusRef& status) {
  std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
  utilImpl()->getHttpSessionKey([weak, status](const JQIMResultVoRef& r) {
    auto m = weak.lock();
    if (!m) return;
    // Captures m by reference, which holds because it is called just within this reply.
    // authenticated_ is cleared first, so a login made from the completion is not answered with
    // success for a session that is ending.
    auto fail = [&m](const std::string& text) {
      m->authenticated_.reset();
      m->sendServerStatus(JQIMLoginManagerImpl::makeStatus(102, text));
      m->reset();
    };
    if (!r || r->errorNo != 0) {
      fail(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    const ns::Array& rows = r->results.array();
    // When several rows come back the last one counts.
    const ns::Dictionary* row = rows.empty() ? nullptr : rows.back().ifDictionary();
    // A row without a key counts as none: an empty key would fail every later request.
    const std::string key = row ? row->get("sessionkey").stringValue() : std::string();
    if (key.empty()) {
      fail("服务器没有返回会话token");
      return;
    }
    // Stored before the profile request, so that the key is in place for the requests that follow.
    JQIMSecretStore::setSecret(key, "JQIMHttpToken");
    JQIMSDKUserSet::shareInstance()->initConfig();
    JQIMDBManager::destroy();
    m->getUserInfoAfterConnect(status, true);
  });
}

// Ends the session for good: open HTTP requests are cancelled, the store is destroyed, and the
// stream and login module are dropped. After 107 or a failed login the manager itself stays in
// use; after a logout it is given up as well.
void JQIMManager::tearDown(bool loggedOut) {
  if (service_) service_->cancelAll();
  // Makes token retries that are still waiting out their five seconds stale.
  ++tokenRound_;
  JQIMDBManager::destroy();
  if (loginImpl_) loginImpl_->setIsAuthenticate(false);
  authenticated_.reset();
  reset();
  if (!loggedOut) return;
  setIsLoginOut(true);
  std::lock_guard<std::mutex> l(g_managerMutex);
  // Compares first, because a late logout of an earlier manager must not drop the one that has
  // replaced it. Releasing it here does not destroy this object: didReceiveServerStatus still
  // holds a reference.
  if (g_manager.get() == this) g_manager.reset();
}

// The last step of a login: remembers the status, answers the waiting completion, then tells the
// listeners. For failures coming through didReceiveServerStatus the completion has already been
// taken, so here it is answered for successes and for failures of the HTTP steps.
void JQIMManager::sendServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  isConnecting_ = false;
  {
    std::lock_guard<std::mutex> l(lastStatusMutex_);
    lastStatus_ = status;
  }
  if (auto cb = std::exchange(loginCallBack_, nullptr)) cb(managerResult(status->statusCode(), status->statusInfo()));
  report(JQIMListenerOp::didReceiveServerStatus,
         [status](JQIMManagerDelegate& d) { d.didReceiveServerStatus(status); });
  // State 0 sends a presence without a type. loginImpl_ is checked because the completion may have
  // ended the session a moment ago.
  if (status->statusCode() == 0 && loginImpl_) loginImpl_->switchOnlineState(0);
}

void JQIMManager::loginOut(ResultCallBack callBack) {
  // Stored first, since without a connection loginOut reports 106 before it returns.
  loginOutCallBack_ = std::move(callBack);
  loginOut();
}

void JQIMManager::loginOut() {
  // An explicit logout forgets the secrets: the password and the HTTP session key.
  JQIMSDKHelper::setLoginUserPassword(std::nullopt);
  JQIMSecretStore::removeSecret("JQIMHttpToken");
  // With a connection the login module closes the session and its 106 arrives later. Without one
  // there is nothing to wait for, so the same status is made here and takes the same path through
  // tearDown.
  if (loginImpl_ && loginImpl_->isConnect()) {
    loginImpl_->loginOut();
    return;
  }
  didReceiveServerStatus(JQIMLoginManagerImpl::makeStatus(106, "退出登录成功"));
}

// Tells the modules 106 so they can finish up, but does not log out: the logged-in flag and the
// stored secrets stay as they are.
void JQIMManager::applicationWillTerminate() {
  auto status = JQIMLoginManagerImpl::makeStatus(106, "退出成功");
  roomImpl()->didReceiveServerStatus(status);
  userChatImpl()->didReceiveServerStatus(status);
  chatImpl()->didReceiveServerStatus(status);
  utilImpl()->didReceiveServerStatus(status);
  // Uses invokeNow instead of report, because a call left in a queue might not run before the
  // process ends.
  delegateQueue().invokeNow(JQIMListenerOp::didReceiveAppInterruption,
                            [](JQIMManagerDelegate& d) { d.didReceiveAppInterruption(); });
}

// ---------------------------------------------------------------- sending

void JQIMManager::sendMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  auto chat = chatImpl();
  auto config = JQIMSDKConfig::shareInstance();
  if (!isAuthenticate()) {
    // Not logged in: kept as failed so that it can be sent again, and reported.
    msg->setState(JQIMMsgStateFailed);
    chat->formatSendMsg(msg);
    std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
    // The failure is reported after sendMessage has returned, as the outcome of a real send would
    // be.
    gcd::async(gcd::mainQueue(), [weak, msg] {
      if (auto m = weak.lock()) m->didSendMessage(msg, std::string("IM未登录"));
    });
    return;
  }
  // A room or group message without a recipient goes to the room that is currently open; one with
  // a recipient keeps it.
  const int64_t kind = msg->chatUserType();
  if ((kind == config->getUserType("room") || kind == config->getUserType("group")) &&
      (!msg->toUser() || msg->toUser()->empty()) && currentChatRoom_)
    msg->setToUser(*currentChatRoom_);
  // The queue is serial, so messages leave in the order of the calls, and the caller is not held
  // up. The block keeps the chat module alive until the message has been handed over.
  gcd::async(messageQueue_, [chat, msg] { chat->sendMessage(msg); });
}

void JQIMManager::resendMessage(const JQIMMessageRef& msg) { chatImpl()->resendMessage(msg); }

// ---------------------------------------------------------------- reports

void JQIMManager::postMsgNotification(const JQIMMessageRef& msg) {
  if (!msg) return;
  // Listeners get a copy, so changes made to the message afterwards do not show up in what they
  // hold.
  auto copy = msg->copy();
  report(JQIMListenerOp::didReceiveMessage, [copy](JQIMManagerDelegate& d) { d.didReceiveMessage(copy); });
}

void JQIMManager::clearConverse(const std::string& userId) {
  auto store = JQIMDBManager::shareInstance();
  if (!store) return;
  // The row carries nothing but the user id, which tells the store whose count to reset. The rows
  // it answers with go to the listeners like any other change of conversations.
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser(userId);
  std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
  store->resetConverseCount(row, [weak](const JQIMConverseList& rows) {
    if (auto m = weak.lock()) m->didReceiveConverse(rows);
  });
}

void JQIMManager::didReceiveMessage(const JQIMMessageRef& msg) { chatImpl()->didReceiveMessage(msg); }

void JQIMManager::didReceiveUserMessage(const JQIMMessageRef& msg) {
  // The blocks given to report capture by value, here and below, so they stay valid even when a
  // listener is called after this function has returned.
  report(JQIMListenerOp::didReceiveUserMessage, [msg](JQIMManagerDelegate& d) { d.didReceiveUserMessage(msg); });
}

void JQIMManager::didReceiveRoomMessage(const JQIMMessageRef& msg) {
  // Room messages are passed on for the open room alone; with no room open, or with another
  // recipient, the message is dropped here.
  if (!msg || !currentChatRoom_ || msg->toUser() != currentChatRoom_) return;
  report(JQIMListenerOp::didReceiveRoomMessage, [msg](JQIMManagerDelegate& d) { d.didReceiveRoomMessage(msg); });
}

void JQIMManager::didReceiveConverse(const JQIMConverseList& rows) {
  report(JQIMListenerOp::didReceiveConverse, [rows](JQIMManagerDelegate& d) { d.didReceiveConverse(rows); });
}

void JQIMManager::didReceiveUploadProcess(const JQIMMessageRef& msg, double process) {
  report(JQIMListenerOp::didReceiveUploadProcess,
         [msg, process](JQIMManagerDelegate& d) { d.didReceiveUploadProcess(msg, process); });
}

void JQIMManager::didReceiveDownLoadProcess(const JQIMMessageRef& msg, double process) {
  report(JQIMListenerOp::didReceiveDownLoadProcess,
         [msg, process](JQIMManagerDelegate& d) { d.didReceiveDownLoadProcess(msg, process); });
}

void JQIMManager::didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) {
  if (!msg) return;
  msg->setIsSender(true);
  auto config = JQIMSDKConfig::shareInstance();
  auto store = JQIMDBManager::shareInstance();
  // Messages to a room, messages of type 13 and setups without a database skip the store and are
  // reported directly.
  if (msg->chatUserType() != config->getUserType("room") && msg->type() != 13 && config->isNeedDB() && store) {
    std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
    // The listeners wait until the row is updated, so what they hear matches what is stored.
    store->updateMsg(msg, [weak, msg, error](const JQIMMessageRef& stored) {
      auto m = weak.lock();
      if (!m) return;
      // The store may answer without a message; the one that was sent is shown then.
      auto shown = stored ? stored : msg;
      m->report(JQIMListenerOp::didSendMessage,
                [shown, error](JQIMManagerDelegate& d) { d.didSendMessage(shown, error); });
    });
    return;
  }
  report(JQIMListenerOp::didSendMessage, [msg, error](JQIMManagerDelegate& d) { d.didSendMessage(msg, error); });
}

void JQIMManager::didReadMessage(const JQIMMessageRef& msg, const JQIMError& error) {
  report(JQIMListenerOp::didReadMessage, [msg, error](JQIMManagerDelegate& d) { d.didReadMessage(msg, error); });
}

void JQIMManager::didReceiveMessageClean(const ns::Value&) {
  // The argument is ignored and listeners get an empty value.
  report(JQIMListenerOp::didReceiveMessageClean, [](JQIMManagerDelegate& d) { d.didReceiveMessageClean(ns::Value()); });
}

void JQIMManager::didReceiveFriendListChange() {
  report(JQIMListenerOp::didReceiveFriendListChange, [](JQIMManagerDelegate& d) { d.didReceiveFriendListChange(); });
}

void JQIMManager::didReceiveFriendList(const JQIMUserList& friends) {
  report(JQIMListenerOp::didReceiveFriendList, [friends](JQIMManagerDelegate& d) { d.didReceiveFriendList(friends); });
}

void JQIMManager::didReceiveUserSearchList(const JQIMUserList& users) {
  report(JQIMListenerOp::didReceiveUserSearchList, [users](JQIMManagerDelegate& d) { d.didReceiveUserSearchList(users); });
}

void JQIMManager::didReceiveFriendGroupList(const JQIMUserGroupList& groups) {
  report(JQIMListenerOp::didReceiveFriendGroupList,
         [groups](JQIMManagerDelegate& d) { d.didReceiveFriendGroupList(groups); });
}

// Becomes a stored notification first and is then also reported as a friend request, so listeners
// that take both are called twice for one request.
void JQIMManager::didReceiveFriendRequest(const std::string& userId, const std::optional<std::string>& requestMsg) {
  auto n = std::make_shared<JQIMNotify>();
  ns::Dictionary info;
  info.set("userId", ns::Value(userId));
  // A missing or empty reason is replaced by a standard sentence, so the notification has text to
  // show.
  info.set("reason", ns::Value(requestMsg && !requestMsg->empty() ? *requestMsg : std::string("请求加您为好友")));
  // Shown by the name he gave, when he gave one.
  const std::optional<std::string> nick = userImpl()->requestNickname(userId);
  if (nick) info.set("nickName", ns::Value(*nick));
  n->setUserInfo(info);
  n->setTitle(nick.value_or(userId));
  n->setState(1);
  n->setType(0);
  // Made from the user id and a fixed "0": a request from bob gets "bob0", and a repeated request
  // from him gets the same id.
  n->setNotityId(userId + "0");
  didReceiveNotification(n);
  report(JQIMListenerOp::didReceiveFriendRequest_requestMsg,
         [userId, requestMsg](JQIMManagerDelegate& d) { d.didReceiveFriendRequest(userId, requestMsg); });
}

void JQIMManager::didReceiveNotification(const JQIMNotifyRef& notify) {
  if (!notify) return;
  // Handed to the store before the listeners hear of it.
  if (auto store = JQIMDBManager::shareInstance()) store->insertNotify(notify);
  // Type 2 also puts a line into the chat with that user, saying the two are friends now. It is
  // built as a message from him and goes through didReceiveMessage, so it is handled like one that
  // arrived over the stream.
  if (notify->type() == 2) {
    auto tip = std::make_shared<JQIMMessage>();
    tip->setType(12);
    // A notification without user info gives an empty sender.
    const std::string from = notify->userInfo() ? notify->userInfo()->get("userId").stringValue() : std::string();
    tip->setFromUser(from);
    tip->setToUser(JQIMSDKHelper::getLoginUserName());
    tip->setChatUserType(JQIMSDKConfig::shareInstance()->getUserType("default"));
    tip->setIsSender(false);
    tip->setSenderName(from);
    tip->setText(std::string("我们已经是好友了，现在可以开始聊天了"));
    tip->setTime(JQIMDateHelper::formatDate(JQIMDateHelper::now(), "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
    didReceiveMessage(tip);
  }
  report(JQIMListenerOp::didReceiveNotification,
         [notify](JQIMManagerDelegate& d) { d.didReceiveNotification(notify); });
}

void JQIMManager::didReceiveGroupList(const JQIMRoomList& groups) {
  if (auto store = JQIMDBManager::shareInstance()) {
    // The rooms go in before SendNoit, since the unread total it sends depends on which groups are
    // stored. chatImpl_ is read directly, so this does not create the modules.
    store->insertListedRooms(groups);
    // A group's stored conversation counts once its group is stored: the unread total moves.
    if (chatImpl_) chatImpl_->SendNoit(false);
  }
  report(JQIMListenerOp::didReceiveGroupList, [groups](JQIMManagerDelegate& d) { d.didReceiveGroupList(groups); });
}

// This form stores nothing: it passes the list and the error on.
void JQIMManager::didReceiveGroupList(const JQIMRoomList& groups, const JQIMError& error) {
  report(JQIMListenerOp::didReceiveGroupList_withError,
         [groups, error](JQIMManagerDelegate& d) { d.didReceiveGroupList(groups, error); });
}

void JQIMManager::didReceiveRoomList(const JQIMRoomList& rooms) {
  report(JQIMListenerOp::didReceiveRoomList, [rooms](JQIMManagerDelegate& d) { d.didReceiveRoomList(rooms); });
}

void JQIMManager::didReceiveBeBanFromGroup(const JQIMRoomRef& room) {
  report(JQIMListenerOp::didReceiveBeBanFromGroup, [room](JQIMManagerDelegate& d) { d.didReceiveBeBanFromGroup(room); });
}

void JQIMManager::didReceiveGroupDestroy(const JQIMRoomRef& room) {
  report(JQIMListenerOp::didReceiveGroupDestroy, [room](JQIMManagerDelegate& d) { d.didReceiveGroupDestroy(room); });
}

void JQIMManager::didReceiveGroupGag(const JQIMRoomRef& room) {
  report(JQIMListenerOp::didReceiveGroupGag, [room](JQIMManagerDelegate& d) { d.didReceiveGroupGag(room); });
}

void JQIMManager::didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& chat, const JQIMError& error) {
  report(JQIMListenerOp::didReceiveVideoVoiceChatRequestResult,
         [chat, error](JQIMManagerDelegate& d) { d.didReceiveVideoVoiceChatRequestResult(chat, error); });
}

void JQIMManager::didReceiveVideoVoiceChatRequest(const JQIMVideoChatRef& chat) {
  report(JQIMListenerOp::didReceiveVideoVoiceChatRequest,
         [chat](JQIMManagerDelegate& d) { d.didReceiveVideoVoiceChatRequest(chat); });
}

// ---------------------------------------------------------------- HTTP side

void JQIMManager::getUserInfo(ResultCallBack callBack) {
  std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
  service_->getLoginUserInfo([weak, callBack](const JQIMResultVoRef& r) {
    // A missing reply becomes a result with -1, so callbacks may use it without a null check, as
    // getUserInfoAfterConnect does.
    auto reply = r ? r : managerResult(-1, std::nullopt);
    // When the manager is gone the profile is not stored, but the callback still gets the reply.
    auto m = weak.lock();
    // A success without a profile row changes nothing: an empty record would wipe the
    // stored names and pictures.
    if (m && reply->errorNo == 0 && reply->results.isDictionary()) {
      const ns::Dictionary& row = reply->results.dictionary();
      auto user = std::make_shared<JQIMUser>();
      const std::string id = managerText(row, "username");
      // A row without a username falls back to the login name; without an id loginUser could not
      // find the record again.
      user->setUserID(id.empty() ? m->userName().value_or("") : id);
      user->setUserType(row.get("usertype").integerValue());
      user->setThumbPhotoUrl(managerText(row, "thumbpic"));
      // Set when the row really has a picture; otherwise the field stays unset instead of becoming
      // "".
      if (const ns::Value* o = row.find("originalpic"); o && !o->isNull()) user->setOriginalPhotoUrl(managerText(row, "originalpic"));
      user->setUserName(managerText(row, "name"));
      user->setNickName(managerText(row, "nickname"));
      user->setUserDescription(managerText(row, "description"));
      // The extension data is not taken from the reply, so it is carried over from the stored
      // record before that one is replaced.
      if (auto current = m->loginUser()) user->setUserExt(current->userExt());
      m->setLoginUser(user);
      // The token the server knows for this user. If it is empty or differs from this device's
      // cached one, say "A" against "B", the registered flag is cleared and the next upload goes
      // out.
      const std::string token = managerText(row, "device_token");
      if (token.empty() || token != JQIMNotificationCenter::shareInstance()->cacheToken())
        JQIMSDKUserSet::shareInstance()->setIsRegisterDeviceToken(false);
    }
    if (callBack) callBack(reply);
  });
}

// isSync says whether the login still waits for this reply. If so, the status is sent from here
// and a failed request ends the session; if not, the caller has already reported success and a
// failure changes nothing.
void JQIMManager::getUserInfoAfterConnect(const JQIMStatusRef& status, bool isSync) {
  std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
  getUserInfo([weak, status, isSync](const JQIMResultVoRef& reply) {
    auto m = weak.lock();
    if (!m) return;
    JQIMStatusRef shown = status;
    if (reply->errorNo == 0) {
      // For a login with a session key this is the point where the user counts as logged in; the
      // plain login has set the flag already.
      m->setIsLoginOut(false);
      if (JQIMSDKConfig::shareInstance()->isUploadDeviceToken()) m->registerDeviceToken();
    } else if (isSync) {
      shown = JQIMLoginManagerImpl::makeStatus(102, reply->errorInfo.value_or(""));
      m->authenticated_.reset();
      // The session is dropped before the failure is reported, so a login made from the completion
      // starts on a fresh stream.
      m->reset();
    }
    if (isSync) m->sendServerStatus(shown);
  });
}

// Starts a new round, which makes the retries of an earlier one stop: two chains never run side by
// side.
void JQIMManager::registerDeviceToken() { uploadDeviceToken(++tokenRound_); }

void JQIMManager::uploadDeviceToken(uint64_t round) {
  // Checked again on each retry. If round 3 is waiting when a teardown raises the counter to 4, it
  // finds 3 != 4 and ends.
  if (round != tokenRound_ || !isAuthenticate()) return;
  // Nothing to do once the token is registered and notifications are allowed. While they are not
  // allowed the upload is made in spite of the flag.
  if (JQIMSDKUserSet::shareInstance()->isRegisterDeviceToken() && JQIMNotificationCenter::isAllowedNotification())
    return;
  std::weak_ptr<JQIMManager> weak = std::static_pointer_cast<JQIMManager>(shared_from_this());
  service_->modifyPushPreferences(uploadDeviceExtParam_, [weak, round](const JQIMResultVoRef& r) {
    auto m = weak.lock();
    if (!m) return;
    if (r && r->errorNo == 0) {
      JQIMSDKUserSet::shareInstance()->setIsRegisterDeviceToken(true);
      return;
    }
    // A failed or missing reply is tried again five seconds later, with no limit on the number of
    // tries. The chain ends with a success, a newer round, the end of the login or the end of the
    // manager.
    gcd::after(std::chrono::seconds(5), gcd::mainQueue(), [weak, round] {
      if (auto again = weak.lock()) again->uploadDeviceToken(round);
    });
  });
}

// Sends no extra parameters and waits for no answer, so the registered flag stays as it is, unlike
// in uploadDeviceToken.
void JQIMManager::modifyPushPreferences() { service_->modifyPushPreferences(ns::Dictionary{}, nullptr); }

void JQIMManager::uploadPushPreferences(const std::optional<std::string>& userName,
                                        const std::optional<std::string>& token, bool isShowContent, bool isOpenSound,
                                        bool isOpenNightMode, const ns::Dictionary& param, ResultCallBack callBack) {
  // The completion goes straight to the service, so the outcome changes nothing in the manager.
  service_->uploadPushPreferences(userName, token, isShowContent, isOpenSound, isOpenNightMode, param,
                                  std::move(callBack));
}
