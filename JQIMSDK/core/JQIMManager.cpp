#include "JQIMManager.h"

#include <algorithm>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"

namespace {

std::vector<JQIMCallLog::Call> g_calls;
std::map<std::string, std::deque<int64_t>> g_results;
std::shared_ptr<JQIMManager> g_manager;

[[maybe_unused]] const bool kManagerReset = gcd::registerTestReset("JQIM core facades", [] {
  JQIMCallLog::resetForTests();
  JQIMManager::resetForTests();
});

ns::Value opt(const std::optional<std::string>& s) { return s ? ns::Value(*s) : ns::Value(); }

}  // namespace

void JQIMCallLog::note(std::string name, ns::Array args) { g_calls.push_back({std::move(name), std::move(args)}); }
const std::vector<JQIMCallLog::Call>& JQIMCallLog::calls() { return g_calls; }
std::vector<std::string> JQIMCallLog::names() {
  std::vector<std::string> out;
  for (const auto& c : g_calls) out.push_back(c.name);
  return out;
}
size_t JQIMCallLog::count(const std::string& name) {
  return static_cast<size_t>(std::count_if(g_calls.begin(), g_calls.end(), [&](const Call& c) { return c.name == name; }));
}
const JQIMCallLog::Call* JQIMCallLog::last(const std::string& name) {
  for (auto it = g_calls.rbegin(); it != g_calls.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}
void JQIMCallLog::script(const std::string& name, int64_t result) { g_results[name].push_back(result); }
int64_t JQIMCallLog::takeResult(const std::string& name) {
  auto it = g_results.find(name);
  if (it == g_results.end() || it->second.empty()) return 0;
  int64_t r = it->second.front();
  it->second.pop_front();
  return r;
}
void JQIMCallLog::resetForTests() {
  g_calls.clear();
  g_results.clear();
}

void JQIMDeliverResult(const std::string& name, std::function<void(int64_t)> callBack) {
  int64_t r = JQIMCallLog::takeResult(name);
  if (!callBack) return;
  gcd::async(gcd::mainQueue(), [callBack = std::move(callBack), r] { callBack(r); });
}

std::shared_ptr<JQIMManager> JQIMManager::shareInstance() {
  if (!g_manager) g_manager = std::make_shared<JQIMManager>();
  return g_manager;
}
void JQIMManager::resetForTests() { g_manager.reset(); }

void JQIMManager::registerDelegate(const std::shared_ptr<JQIMManagerDelegate>& listener) {
  JQIMCallLog::note("registerDelegate");
  std::erase_if(delegates_, [](const auto& w) { return w.expired(); });
  for (const auto& w : delegates_)
    if (w.lock() == listener) return;
  delegates_.push_back(listener);
}

std::vector<std::shared_ptr<JQIMManagerDelegate>> JQIMManager::delegates() const {
  std::vector<std::shared_ptr<JQIMManagerDelegate>> out;
  for (const auto& w : delegates_)
    if (auto d = w.lock()) out.push_back(d);
  return out;
}

void JQIMManager::uploadPushPreferences(const std::optional<std::string>& userName, const std::optional<std::string>& token,
                                        bool isShowContent, bool isOpenSound, bool isOpenNightMode,
                                        const ns::Dictionary& param, CallBack callBack) {
  JQIMCallLog::note("uploadPushPreferences", {opt(userName), opt(token), ns::Value(isShowContent), ns::Value(isOpenSound),
                                              ns::Value(isOpenNightMode), ns::Value(param)});
  JQIMDeliverResult("uploadPushPreferences", std::move(callBack));
}

void JQIMManager::syncUserMsgCountToServer(int64_t count, CallBack callBack) {
  JQIMCallLog::note("syncUserMsgCountToServer", {ns::Value(count)});
  JQIMDeliverResult("syncUserMsgCountToServer", std::move(callBack));
}

void JQIMManager::loadConversationsWithCountFromServer(const ns::Dictionary& params, CallBack callBack) {
  JQIMCallLog::note("loadConversationsWithCountFromServer", {ns::Value(params)});
  JQIMDeliverResult("loadConversationsWithCountFromServer", std::move(callBack));
}

std::shared_ptr<JQIMLoginManagerImpl> JQIMManager::loginImpl() {
  if (!loginImpl_)
    loginImpl_ = JQIMLoginManagerImpl::initWithDelegate(
        std::static_pointer_cast<JQIMManager>(shared_from_this()));
  return loginImpl_;
}

void JQIMManager::setupStream() {
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  xmppStream_ = xmpp::XMPPStream::create();
  xmppStream_->setKeepAliveInterval(JQIMSDKConfig::shareInstance()->keepAliveInterval());
  xmppStream_->setEnableBackgroundingOnSocket(true);
  loginImpl()->activate(xmppStream_);
}

void JQIMManager::reset() {
  if (loginImpl_) loginImpl_->deactivate();
  loginImpl_.reset();
  xmppStream_.reset();
}

void JQIMManager::loginWithUserName(const std::string& userName, const std::string& password,
                                    const std::optional<std::string>& loginType) {
  if (xmppStream_ && (xmppStream_->isConnected() || xmppStream_->isConnecting() || xmppStream_->isAuthenticating()))
    return;
  JQIMSDKHelper::setLoginUserName(userName);
  JQIMSDKHelper::setLoginUserPassword(password);
  setupStream();
  loginImpl()->loginWithUserName(userName, password, loginType);
}

void JQIMManager::registerUser(const std::string& userName, const std::string& password) {
  if (xmppStream_ && (xmppStream_->isConnected() || xmppStream_->isConnecting())) return;
  JQIMSDKHelper::setLoginUserName(userName);
  JQIMSDKHelper::setLoginUserPassword(password);
  setupStream();
  loginImpl()->registerUser(userName, password);
}

void JQIMManager::loginOut() {
  if (loginImpl_ && loginImpl_->isConnect()) {
    loginImpl_->loginOut();
    return;
  }
  didReceiveServerStatus(JQIMLoginManagerImpl::makeStatus(106, "退出登录成功"));
}

bool JQIMManager::isAuthenticate() { return loginImpl_ && loginImpl_->isAuthenticate(); }

void JQIMManager::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  const int64_t code = status->statusCode();
  if (code == 0) {
    if (xmppStream_)
      if (auto jid = xmppStream_->myJID()) JQIMSDKConfig::shareInstance()->setXmppDomain(jid->domain());
    JQIMSDKUserSet::shareInstance()->initConfig();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    if (loginImpl_) loginImpl_->switchOnlineState(0);
  }
  for (const auto& d : delegates())
    gcd::async(gcd::mainQueue(), [d, code] { d->didReceiveServerStatus(code); });
}
