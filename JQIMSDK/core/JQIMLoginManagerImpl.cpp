/*
 * Runs a login, registration or logout over an XMPP stream and turns the stream's events into
 * status codes for a weakly held delegate. A login call sets the stream up and starts the connect;
 * the connect event then picks registration or authentication, and later events bring the outcome.
 * Flags for connected, authenticated, registering and logging out carry the state between events,
 * so one disconnect event can mean a drop or a requested logout. A requested logout stays on the
 * stream until it has closed, while disConnect leaves first, and events from a stream already left
 * are ignored.
 */
#include "JQIMLoginManagerImpl.h"

#include <algorithm>
#include <utility>

#include "JQIMDBManager.h"
#include "JQIMSDKConfig.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// the bytes of a UTF-8 name can be where char is signed.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Each call makes a new record, so a caller may still change it before reporting, as
// xmppStreamDidNotRegister does with the text.
JQIMStatusRef JQIMLoginManagerImpl::makeStatus(int32_t code, const std::string& text) {
  auto s = std::make_shared<JQIMStatus>();
  s->setStatusCode(code);
  s->setStatusInfo(text);
  return s;
}

// Called for non-zero codes only, since the disconnect handler treats zero as a clean end. Codes
// 51, 60 and 65 share status 108; a code without a case, such as 54, becomes 100.
JQIMStatusRef JQIMLoginManagerImpl::statusForDisconnectCode(int64_t code) {
  switch (code) {
    case 51:
    case 60:
    case 65: return makeStatus(108, "网络连接不可用，请检查网络设置");
    case 57: return makeStatus(112, "连接异常断开，请检查网络设置");
    case 61: return makeStatus(111, "连接被拒");
    case 4: return makeStatus(113, "服务器操作超时断开");
    default: return makeStatus(100, "服务器连接异常");
  }
}

// Events already on their way from a stream the module has left are not its business.
bool JQIMLoginManagerImpl::current(const xmpp::XMPPStreamPtr& from) const { return !from || from == xmppStream(); }

JQIMLoginManagerImpl::JQIMLoginManagerImpl(std::weak_ptr<JQIMLoginManagerDelegate> delegate)
    : delegate_(std::move(delegate)) {}

JQIMLoginManagerImpl::~JQIMLoginManagerImpl() {
  // Leaving the stream: the modules made for it go with it.
  if (auto s = xmppStream(); s && isConnect_) {
    // The presence has to be queued before the disconnect, which closes the stream once the queued
    // data is written.
    s->sendElement(xmpp::makePresence("unavailable"));
    s->disconnectAfterSending();
  }
  if (xmppReconnect_) xmppReconnect_->deactivate();
  if (xmppPing_) xmppPing_->deactivate();
  // Logins that waited for this module's logout go on without it.
  for (auto& next : std::exchange(afterLogoutReport_, {})) gcd::async(gcd::mainQueue(), std::move(next));
}

bool JQIMLoginManagerImpl::isConnecting() const {
  auto s = xmppStream();
  return s && s->isConnecting();
}

// Statuses leave the module through here. Once leftDelegate_ is set or the delegate is gone, they
// are dropped without a trace.
void JQIMLoginManagerImpl::didReceiveConnectResult(const JQIMStatusRef& status) {
  if (leftDelegate_) return;
  if (auto d = delegate_.lock()) d->didReceiveServerStatus(status);
}

// Has to run before the connect, which uses these settings. A missing host name is passed on as an
// empty string.
void JQIMLoginManagerImpl::configureStream(const xmpp::XMPPStreamPtr& stream) {
  auto config = JQIMSDKConfig::shareInstance();
  stream->setHostName(config->xmppHostName().value_or(""));
  stream->setHostPort(static_cast<uint16_t>(config->xmppPort()));
  xmpp::XMPPSecurityPolicy policy;
  policy.requireTLS = config->xmppRequireTLS();
  policy.allowPasswordInClear = config->xmppAllowPasswordInClear();
  if (auto ca = config->xmppCACertificate()) {
    // An absolute path names a file of the installation (a CA made on this machine, by a
    // server that may still be making it: the stream reads it when TLS starts); anything
    // else is a file of the bundle.
    std::optional<std::string> path =
        !ca->empty() && ca->front() == '/' ? std::optional<std::string>(*ca) : ns::Bundle::mainBundle()->pathForResource(*ca, "");
    // A name that the bundle cannot resolve adds no anchor and is logged; the rest of the policy
    // is still applied.
    if (path) policy.anchorFiles.push_back(*path);
    else
      ns::logLine("xmpp CA certificate not found: " + *ca);
  }
  stream->setSecurityPolicy(std::move(policy));
  stream->setPublicHostName(config->reachabilityHostName().value_or(""));
}

// Only starts the work; the outcome comes later as a status. Without a stream it reports 101, and
// on an open connection it goes straight to registration or authentication.
void JQIMLoginManagerImpl::loginWithUserName(const std::string& userName, const std::string& password,
                                             const Text& loginType) {
  JQIMDBManager::shareInstance();  // opens the user's store when storage is on
  auto stream = xmppStream();
  if (!stream) {
    isAuthenticate_ = false;
    didReceiveConnectResult(makeStatus(101, "xmppStream 不能为空"));
    return;
  }
  if (isConnect_) {
    userName_ = userName;
    password_ = password;
    if (isRegister_)
      registerUser();
    else
      authenUser();
    return;
  }
  // The attempt under way keeps the credentials stored for it, which xmppStreamDidConnect will
  // use; this call ends without a status.
  if (stream->isConnecting()) return;
  userName_ = lower(userName);
  password_ = password;
  loginType_ = loginType;
  configureStream(stream);
  auto config = JQIMSDKConfig::shareInstance();
  std::string domain = config->xmppDomain().value_or(config->xmppHostName().value_or(""));
  stream->setMyJID(xmpp::XMPPJID::jidWithUser(userName_, domain, "mobile"));
  xmpp::XMPPError err;
  // A connect that cannot even start is reported here as 100; one that starts but gets no
  // connection within 10 seconds ends in xmppStreamConnectDidTimeout as 103.
  if (!stream->connectWithTimeout(10.0, &err)) {
    ns::logLine(err.description);
    didReceiveConnectResult(makeStatus(100, "连接服务器失败"));
  }
}

void JQIMLoginManagerImpl::registerUser(const std::string& userName, const std::string& password) {
  // Set before the login path runs, because that path and xmppStreamDidConnect read it to choose
  // registration. The server's answer, good or bad, clears it.
  isRegister_ = true;
  loginWithUserName(userName, password);
}

void JQIMLoginManagerImpl::authenUser() {
  auto stream = xmppStream();
  // Filled in beforehand so that the log line has a text when there is no stream to write one.
  xmpp::XMPPError err{xmpp::kXMPPStreamErrorDomain, 0, "no stream"};
  // True means only that the exchange began; the verdict comes in xmppStreamDidAuthenticate or
  // xmppStreamDidNotAuthenticate. The login type is passed on only when one is set.
  bool started = stream && (loginType_ ? stream->authenticateWithPassword(password_, loginType_, &err)
                                       : stream->authenticateWithPassword(password_, &err));
  if (started) return;
  ns::logLine("didNotAuthenticate:" + err.description);
  auto status = makeStatus(101, "验证用户失败");
  disConnect();
  isAuthenticate_ = false;
  didReceiveConnectResult(status);
}

void JQIMLoginManagerImpl::registerUser() {
  auto stream = xmppStream();
  xmpp::XMPPError err{xmpp::kXMPPStreamErrorDomain, 0, "no stream"};
  // As with authentication, success here means the request is under way, and the server's answer
  // arrives in one of the two registration callbacks.
  if (stream && stream->registerWithPassword(password_, &err)) return;
  ns::logLine(err.description);
  auto status = makeStatus(110, "用户注册失败");
  disConnect();
  didReceiveConnectResult(status);
}

// Also runs when the reconnect module restores the stream, so the stored password signs the user
// in again without a new call.
void JQIMLoginManagerImpl::xmppStreamDidConnect(const xmpp::XMPPStreamPtr& from) {
  if (!current(from)) return;
  isConnect_ = true;
  // A mark left from the previous connection would silence the report of the next drop.
  streamErrorReported_ = false;
  if (isRegister_)
    registerUser();
  else
    authenUser();
}

void JQIMLoginManagerImpl::xmppStreamConnectDidTimeout(const xmpp::XMPPStreamPtr& from) {
  if (!current(from)) return;
  ns::logLine("ConnectDidTimeout:连接超时");
  didReceiveConnectResult(makeStatus(103, "连接服务器超时"));
}

// Registering does not sign the user in: the stream is left, and a separate login has to follow.
void JQIMLoginManagerImpl::xmppStreamDidRegister(const xmpp::XMPPStreamPtr& from) {
  if (!current(from)) return;
  isRegister_ = false;
  auto status = makeStatus(109, "用户注册成功");
  disConnect();
  didReceiveConnectResult(status);
}

void JQIMLoginManagerImpl::xmppStreamDidNotRegister(const xmpp::XMPPStreamPtr& from, const xmpp::XMLElementRef& error) {
  if (!current(from)) return;
  isRegister_ = false;
  auto status = makeStatus(110, "用户注册失败");
  auto e = error ? error->elementForName("error") : nullptr;
  // Only code 409 together with a conflict element changes the text to "already registered"; the
  // status code stays 110 either way.
  if (e && e->attributeStringValue("code") == "409" && e->elementForName("conflict")) status->setStatusInfo("已经存在注册用户");
  disConnect();
  didReceiveConnectResult(status);
}

void JQIMLoginManagerImpl::xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& from) {
  if (!current(from)) return;
  isAuthenticate_ = true;
  // Arms didReceiveGroupList for the first group answer of this session.
  isInitGroup_ = true;
  didReceiveConnectResult(makeStatus(0, "登录服务器成功"));
}

void JQIMLoginManagerImpl::xmppStreamDidNotAuthenticate(const xmpp::XMPPStreamPtr& from, const xmpp::XMLElementRef&) {
  if (!current(from)) return;
  auto status = makeStatus(101, "验证用户失败");
  // Leaving the stream also ends the reconnect module, so a refused password is not tried again by
  // itself.
  disConnect();
  isAuthenticate_ = false;
  didReceiveConnectResult(status);
}

void JQIMLoginManagerImpl::xmppStreamDidReceiveError(const xmpp::XMPPStreamPtr& from, const xmpp::XMLElementRef& error) {
  if (!current(from)) return;
  ns::logLine("didReceiveError：" + (error ? error->XMLString() : std::string()));
  // A conflict means the account signed in elsewhere. Staying with the reconnect active could make
  // the two clients push each other off in turn.
  if (error && error->elementForName("conflict")) {
    disConnect();
    didReceiveConnectResult(makeStatus(107, "账号在其它地方登录"));
    return;
  }
  // The server may come back: stay on the stream and let the reconnect restore it.
  streamErrorReported_ = true;
  didReceiveConnectResult(makeStatus(102, "服务器异常，是否重新连接？"));
}

void JQIMLoginManagerImpl::xmppStreamDidDisconnect(const xmpp::XMPPStreamPtr& from, const std::optional<xmpp::XMPPError>& err) {
  if (!current(from)) return;
  // The facade's state follows the stream: nothing is connected or signed in until the
  // reconnect (or a new login) succeeds.
  isConnect_ = false;
  isAuthenticate_ = false;
  ns::logLine("xmppStreamDidDisconnect==" + std::to_string(err ? err->code : 0) + "====" +
              (err ? err->description : std::string("(null)")));
  // The stream error was already reported as 102; the disconnect that follows it stays silent, so
  // one failure does not give two statuses.
  if (streamErrorReported_) {
    streamErrorReported_ = false;
    runAfterLogoutReport();
    return;
  }
  // An error code means a drop, so the module stays on the stream for the reconnect: code 57, for
  // example, reports 112. Logins waiting for a logout are released on this path too.
  if (err && err->code != 0) {
    didReceiveConnectResult(statusForDisconnectCode(err->code));
    runAfterLogoutReport();
    return;
  }
  if (!isLoginOut_) return runAfterLogoutReport();
  isLoginOut_ = false;
  deactivate();
  // Messages read while the stream was closing are stored before the logout ends the
  // user's store.
  auto d = delegate_.lock();
  // With no delegate there is nobody to settle messages or hear 106, but the waiting logins must
  // still go on.
  if (!d) return runAfterLogoutReport();
  std::weak_ptr<JQIMLoginManagerImpl> weak = std::static_pointer_cast<JQIMLoginManagerImpl>(shared_from_this());
  d->afterReceivedStanzasSettle([weak] {
    auto self = weak.lock();
    // If the module was destroyed in the meantime, its destructor has already handed the waiting
    // logins to the main queue.
    if (!self) return;
    self->didReceiveConnectResult(makeStatus(106, "退出成功"));
    self->runAfterLogoutReport();
  });
}

// The flag is cleared and the list emptied before the callbacks run, so a callback may start a
// login or queue another waiter without disturbing the loop.
void JQIMLoginManagerImpl::runAfterLogoutReport() {
  logoutReportPending_ = false;
  for (auto& next : std::exchange(afterLogoutReport_, {})) next();
}

void JQIMLoginManagerImpl::switchOnlineState(int64_t state) {
  switch (state) {
    case 1: changetOnlineState("away"); break;
    case 2: changetOnlineState("do not disturb"); break;
    case 3: changetOnlineState("unavailable"); break;
    default: changetOnlineState(""); break;
  }
}

// Without a connection the change is dropped, not kept for the next login.
void JQIMLoginManagerImpl::changetOnlineState(const std::string& type) {
  auto stream = xmppStream();
  if (!isConnect_ || !stream) return;
  stream->sendElement(xmpp::makePresence(type));
}

// Without a connection only the flag is set, and no status comes from this module.
void JQIMLoginManagerImpl::loginOut() {
  isLoginOut_ = true;
  auto stream = xmppStream();
  if (!isConnect_ || !stream) return;
  // From here until its end is reported, a new login waits for it.
  logoutReportPending_ = true;
  // The module stays on the stream until its clean disconnect, which reports 106.
  stream->sendElement(xmpp::makePresence("unavailable"));
  stream->disconnectAfterSending();
}

void JQIMLoginManagerImpl::disConnect() {
  // After a drop the reconnect module is still on the stream: leaving ends it too.
  if (!isConnect_ && !xmppReconnect_) return;
  // Sent before deactivate(), while the module still has its stream. A second call finds neither a
  // connection nor a reconnect module and returns at once.
  if (auto s = xmppStream()) s->sendElement(xmpp::makePresence("unavailable"));
  deactivate();
}

void JQIMLoginManagerImpl::didActivate() {
  auto stream = xmppStream();
  // Both helpers are made anew for each activation, because willDeactivate drops them.
  xmppReconnect_ = std::make_shared<xmpp::XMPPReconnect>(moduleQueue_);
  xmppReconnect_->setReconnectTimerInterval(5.0);
  xmppReconnect_->setLongestReconnectInterval(60.0);
  xmppReconnect_->activate(stream);
  xmppPing_ = std::make_shared<xmpp::XMPPPing>(moduleQueue_);
  xmppPing_->setRespondsToQueries(true);
  xmppPing_->activate(stream);
}

void JQIMLoginManagerImpl::willDeactivate() {
  // The reconnect goes before the stream is closed, so that it cannot take this disconnect for a
  // drop and connect again.
  if (xmppReconnect_) xmppReconnect_->deactivate();
  xmppReconnect_.reset();
  if (xmppPing_) xmppPing_->deactivate();
  xmppPing_.reset();
  if (auto s = xmppStream()) s->disconnectAfterSending();
  // Cleared here because the stream's own disconnect event will no longer count as current once
  // the module has left.
  isConnect_ = false;
}

void JQIMLoginManagerImpl::didReceiveGroupList(const ns::Array&, const std::optional<std::string>& error) {
  // Only the first answer after a login is handled; the list itself is not used, and an error is
  // just logged.
  if (!isInitGroup_) return;
  isInitGroup_ = false;
  if (error) ns::logLine("群组请求结果：" + *error);
}
