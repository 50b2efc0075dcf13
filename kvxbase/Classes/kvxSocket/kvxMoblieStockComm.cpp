#include "kvxMoblieStockComm.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "KVXServerListDeal.h"
#include "dispatch/Clock.h"
#include "dispatch/TestReset.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RigDeadline.h"
#include "foundation/Text.h"
#include "kvxChannelActions.h"
#include "kvxGCDDataSocket.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxSendDataObj.h"
#include "kvxTradeFunctions.h"
#include "kvxKeyChain.h"
#include "device/Device.h"
#include "net/Telephony.h"
#include "security/SecRandom.h"

std::atomic<int32_t> g_nRequestTimer{5};

namespace {

constexpr int32_t kMoblieStockCommLoadBalancing = 8;

std::mutex g_tableMutex;  // the class-wide lock of the channel table
std::map<std::string, std::shared_ptr<kvxMoblieStockComm>> g_table;

// Every live channel object, for the change of the refresh setting.
std::mutex g_allMutex;
std::vector<std::weak_ptr<kvxMoblieStockComm>> g_all;

std::atomic<int32_t> g_refreshSetting{0};

std::mutex g_hookMutex;
std::function<std::string()> g_sysFrom;
std::function<void(bool)> g_progress;
std::function<void(int64_t)> g_badge;
std::function<bool(const kvxMoblieStockComm&, ns::Dictionary&)> g_willSend;

template <class F>
F hook(const F& f) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  return f;
}

std::string text(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = kvxValueForKey(d, key);
  return v && !v->isNull() ? v->stringValue() : std::string();
}

std::string channelTrace(int32_t index) { return "通道" + std::to_string(index); }

void installProvider() {
  kvxCommChannel::setShareProvider(
      [](int32_t bit) -> std::shared_ptr<kvxCommChannel> { return kvxMoblieStockComm::getShareInstance(bit); });
}

// The account layer's answers for the trade head. Function-local: the account layer installs
// them during static initialisation; the channels' test resets leave them alone.
struct SessionHooks {
  std::mutex mutex;
  std::function<std::optional<kvxMoblieStockComm::TradeLogin>(int32_t)> tradeLogin;
  std::function<std::string(uint64_t, uint64_t)> accountToken;
};
SessionHooks& sessionHooks() {
  static SessionHooks h;
  return h;
}

// Two settings of the bundle's strings tables that every request and every answer read. The
// tables are resources of the app bundle, fixed while the program runs, and a look-up probes
// the bundle's files: they are read once (again after a test reset).
struct TableSettings {
  std::mutex mutex;
  // In the form each request and answer uses: the time-out in seconds, and the action list
  // between bars ("|a|b||"), searched for "|action|".
  std::optional<double> pageDownTimeOutSeconds;
  std::optional<std::string> badgeClearActionsBarred;
};
TableSettings& tableSettings() {
  static TableSettings t;
  return t;
}
template <class T, class Read>
T cachedTableSetting(std::optional<T> TableSettings::*slot, Read read) {
  TableSettings& t = tableSettings();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.*slot) return *(t.*slot);
  }
  T v = read();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.*slot = v;
  return v;
}

double pageDownTimeOutSeconds() {
  return cachedTableSetting(&TableSettings::pageDownTimeOutSeconds, [] {
    return ns::textDoubleValue(kvxTableString("kvxapphttp", "kvxserver_pagedown_timeout", "30"));
  });
}

std::string badgeClearActionsBarred() {
  return cachedTableSetting(&TableSettings::badgeClearActionsBarred, [] {
    return "|" + kvxTableString("kvxappsys", "kvxapp_pushbadgeclearaction", "41048|41046|") + "|";
  });
}

std::vector<std::shared_ptr<kvxMoblieStockComm>> liveChannels() {
  std::vector<std::shared_ptr<kvxMoblieStockComm>> all;
  std::lock_guard<std::mutex> lock(g_allMutex);
  for (auto& w : g_all)
    if (auto c = w.lock()) all.push_back(std::move(c));
  return all;
}

const bool kMoblieStockCommReset = gcd::registerTestReset("kvxMoblieStockComm", [] { kvxMoblieStockComm::resetForTests(); });

const bool kProvider = (installProvider(), true);

}  // namespace

int32_t kvxRefreshSetting() { return g_refreshSetting.load(); }

void kvxSetRefreshSetting(int32_t seconds) {
  g_refreshSetting.store(seconds);
  const auto all = liveChannels();
  for (const auto& c : all) {
    c->endsendTimer();
    c->setupsendTimerWithTime(g_nRequestTimer.load());
  }
}

std::string kvxAnswerDumpJson(const kvxNewMSParse& a) {
  ns::Dictionary d;
  for (const auto& [k, v] : a.dictvalue()) {
    if (const ns::Data* bytes = v.ifData())
      d.set(k, std::string(bytes->begin(), bytes->end()));
    else
      d.set(k, v);
  }
  return ns::toJson(ns::Value(kvxMaskedRequestDump(d)), true).text.value_or("");
}

bool kvxIsTokenFormat(const std::string& t) {
  if (t.size() < 11 || t.size() > 40) return false;
  for (char c : t)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// --- the table ------------------------------------------------------------------------

kvxMoblieStockComm::kvxMoblieStockComm() { (void)kProvider; }

std::shared_ptr<kvxMoblieStockComm> kvxMoblieStockComm::create(int32_t bit) {
  auto c = std::make_shared<kvxMoblieStockComm>();
  {
    std::lock_guard<std::mutex> lock(g_allMutex);
    std::erase_if(g_all, [](const auto& w) { return w.expired(); });
    g_all.push_back(c);
  }
  std::weak_ptr<kvxMoblieStockComm> weak = c;
  auto& center = ns::NotificationCenter::defaultCenter();
  for (const char* name : {KVXNotifi_OnSetServerAddPort, KVXNotifi_OnSetTestServerAddPort})
    center.addObserver(
        c.get(),
        [weak](const ns::Notification& n) {
          if (auto self = weak.lock()) self->onChangeHostPort(n.name, n.object);
        },
        name);
  c->observing_ = true;
  ns::logIf(kvxLogBitComm, "initSocketComm");
  c->setSession(bit);
  return c;
}

kvxMoblieStockComm::~kvxMoblieStockComm() {
  freeSocketComm();
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<kvxMoblieStockComm> kvxMoblieStockComm::getShareInstance(int32_t bit) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  std::string key = kvxSessionKey(bit);
  auto it = g_table.find(key);
  if (it != g_table.end()) return it->second;
  auto c = create(bit);
  g_table[key] = c;
  return c;
}

std::shared_ptr<kvxMoblieStockComm> kvxMoblieStockComm::getInstance(int32_t bit) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = g_table.find(kvxSessionKey(bit));
  return it == g_table.end() ? nullptr : it->second;
}

void kvxMoblieStockComm::freeShareInstance(int32_t bit) {
  std::shared_ptr<kvxMoblieStockComm> c;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = g_table.find(kvxSessionKey(bit));
    if (it == g_table.end()) return;
    c = std::move(it->second);
    g_table.erase(it);
  }
  c->freeSocketComm();
}

void kvxMoblieStockComm::freeAllCommInstance() {
  std::map<std::string, std::shared_ptr<kvxMoblieStockComm>> old;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    old.swap(g_table);
  }
  for (auto& [k, c] : old) c->freeSocketComm();
}

void kvxMoblieStockComm::freeAllInstanceSocket() {
  std::vector<std::shared_ptr<kvxMoblieStockComm>> all;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    for (auto& [k, c] : g_table) all.push_back(c);
  }
  for (auto& c : all) c->freeSocketComm();
}

void kvxMoblieStockComm::getAllInstance() {
  std::vector<std::shared_ptr<kvxMoblieStockComm>> all;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    for (auto& [k, c] : g_table)
      if (k != kvxSessionKey(kMoblieStockCommLoadBalancing)) all.push_back(c);
  }
  for (auto& c : all) c->onInitGCDDataSocket();
}

void kvxMoblieStockComm::resetForTests() {
  freeAllCommInstance();
  {
    std::lock_guard<std::mutex> lock(g_allMutex);
    g_all.clear();
  }
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_sysFrom = nullptr;
    g_progress = nullptr;
    g_badge = nullptr;
    g_willSend = nullptr;
  }
  g_nRequestTimer.store(5);
  g_refreshSetting.store(0);
  {
    std::lock_guard<std::mutex> lock(tableSettings().mutex);
    tableSettings().pageDownTimeOutSeconds.reset();
    tableSettings().badgeClearActionsBarred.reset();
  }
  installProvider();
}

void kvxMoblieStockComm::setSysFromProvider(std::function<std::string()> p) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_sysFrom = std::move(p);
}
void kvxMoblieStockComm::setProgressHook(std::function<void(bool)> h) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_progress = std::move(h);
}
void kvxMoblieStockComm::setBadgeNumberHook(std::function<void(int64_t)> h) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_badge = std::move(h);
}
void kvxMoblieStockComm::setWillSendHook(std::function<bool(const kvxMoblieStockComm&, ns::Dictionary&)> h) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_willSend = std::move(h);
}
void kvxMoblieStockComm::setTradeLoginProvider(std::function<std::optional<TradeLogin>(int32_t)> p) {
  SessionHooks& h = sessionHooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.tradeLogin = std::move(p);
}
void kvxMoblieStockComm::setAccountTokenProvider(std::function<std::string(uint64_t, uint64_t)> p) {
  SessionHooks& h = sessionHooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.accountToken = std::move(p);
}

// --- lifecycle ------------------------------------------------------------------------

void kvxMoblieStockComm::setSession(int32_t bit) {
  nSession_.store(bit);
  nSessionIndex_.store(kvxChannelIndexOfBit(bit));
  ns::logIf(kvxLogBitComm, channelTrace(nSessionIndex_.load()) + "=info=setSession");
  std::lock_guard<std::mutex> lock(mutex_);
  if (!mobileCommQueue_) {
    char name[48];
    std::snprintf(name, sizeof name, "com.kvx.mscomm.%d", bit);
    mobileCommQueue_ = gcd::createSerialQueue(name);
    gcd::setSpecific(mobileCommQueue_, this, this);
  }
}

std::shared_ptr<kvxGCDDataSocket> kvxMoblieStockComm::dataSocket() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return socket_;
}

void kvxMoblieStockComm::freeSocketComm() {
  if (!bCanSend_.exchange(false)) return;
  ns::logIf(kvxLogBitComm, channelTrace(nSessionIndex_.load()) + "=info=freeSocketComm");
  endsendTimer();
  endSendTimeoutTimer();
  std::shared_ptr<kvxGCDDataSocket> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s = std::move(socket_);
  }
  if (s) {
    s->setDelegate({});
    s->freeDataSocket();
  }
}

void kvxMoblieStockComm::onInitGCDDataSocket() {
  bool had;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    had = socket_ != nullptr;
  }
  if (!had && setStockHostPort()) {
    if (auto s = dataSocket()) s->onConnect();
  }
  bCanSend_.store(true);
  setupsendTimerOutWithTime();
}

bool kvxMoblieStockComm::setStockHostPort() {
  std::string host = getTransTypeHost();
  int32_t port = getTransTypePort();
  if (host.empty() || port == 0) {
    ns::logIf(kvxLogBitComm, channelTrace(nSessionIndex_.load()) + "=\r\nerr=请检查配置文件配置的地址和端口;Add=" +
                                 host + ";Port=" + std::to_string(static_cast<uint32_t>(port)) + ";");
    return false;
  }
  std::shared_ptr<kvxGCDDataSocket> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!socket_) {
      ns::logIf(kvxLogBitComm, channelTrace(nSessionIndex_.load()) + "=info=kvxGCDDataSocket Create");
      socket_ = kvxGCDDataSocket::create(
          std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this()), nSession_.load());
    }
    s = socket_;
  }
  s->setEncodeType(kvxEncodeType_.load());
  s->setConnectTimeOut(fConnectTimeOut_.load());
  s->setHost(host, port);
  return true;
}

void kvxMoblieStockComm::setStockHostPort(const std::string& hostIn, uint32_t portIn) {
  std::string host = hostIn.empty() ? getTransTypeHost() : hostIn;
  int32_t port = portIn == 0 ? getTransTypePort() : static_cast<int32_t>(portIn);
  if (host.empty() || port == 0) {
    ns::logIf(kvxLogBitComm, channelTrace(nSessionIndex_.load()) + "=\r\nerr=请检查配置文件配置的地址和端口;Add=" +
                                 host + ";Port=" + std::to_string(static_cast<uint32_t>(port)) + ";");
    return;
  }
  std::shared_ptr<kvxGCDDataSocket> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!socket_)
      socket_ = kvxGCDDataSocket::create(
          std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this()), nSession_.load());
    s = socket_;
  }
  s->setEncodeType(kvxEncodeType_.load());
  s->setConnectTimeOut(fConnectTimeOut_.load());
  s->setHost(host, port);
  s->onConnect();
}

std::string kvxMoblieStockComm::getTransTypeHost() const {
  auto book = KVXServerListDeal::getShareClass();
  std::string add = g_bTestServerMode.load() ? book->GetTestServer(nSession_.load())
                                             : book->GetAddressInfo(nSession_.load());
  return kvxHostAdd(add);
}

int32_t kvxMoblieStockComm::getTransTypePort() const {
  auto book = KVXServerListDeal::getShareClass();
  std::string add = g_bTestServerMode.load() ? book->GetTestServer(nSession_.load())
                                             : book->GetAddressInfo(nSession_.load());
  int32_t port = kvxHostPort(add);
  if (port < 1) port = book->GetPortInfo(nSession_.load());
  if (port <= 0) port = 7778;
  return port;
}

void kvxMoblieStockComm::onChangeHostPort(const std::string& name, const ns::Value& object) {
  if (name != KVXNotifi_OnSetServerAddPort && name != KVXNotifi_OnSetTestServerAddPort) return;
  int64_t mask = ns::textIntegerValue(object.stringValue());
  if (mask != 62 && !(mask & nSession_.load())) return;
  auto s = dataSocket();
  if (s && setStockHostPort()) s->onDisReconnect();
}

// --- receivers ------------------------------------------------------------------------

void kvxMoblieStockComm::addObj(const std::shared_ptr<kvxSocketDataDelegate>& r) {
  if (!r) return;
  std::string key = std::to_string(r->kvxReceiverKey());
  std::lock_guard<std::mutex> lock(tables_);
  for (auto& [k, v] : dictObjs_)
    if (k == key) return;
  dictObjs_.emplace_back(key, r);
}

void kvxMoblieStockComm::removeObj(const std::shared_ptr<kvxSocketDataDelegate>& r) {
  if (!r) return;
  std::string key = std::to_string(r->kvxReceiverKey());
  std::shared_ptr<kvxSocketDataDelegate> gone;  // released outside the lock
  std::lock_guard<std::mutex> lock(tables_);
  for (auto it = dictObjs_.begin(); it != dictObjs_.end(); ++it)
    if (it->first == key) {
      gone = std::move(it->second);
      dictObjs_.erase(it);
      break;
    }
}

void kvxMoblieStockComm::removeObjFromAll(const std::vector<std::shared_ptr<kvxSocketDataDelegate>>& receivers) {
  if (receivers.empty()) return;
  const auto all = liveChannels();
  for (const auto& c : all)
    for (const auto& r : receivers) c->removeObj(r);
}

size_t kvxMoblieStockComm::receiverCount() const {
  std::lock_guard<std::mutex> lock(tables_);
  return dictObjs_.size();
}

bool kvxMoblieStockComm::hasReceiver(int64_t key) const {
  std::string k = std::to_string(key);
  std::lock_guard<std::mutex> lock(tables_);
  for (auto& e : dictObjs_)
    if (e.first == k) return true;
  return false;
}

std::vector<std::shared_ptr<kvxSocketDataDelegate>> kvxMoblieStockComm::receivers() const {
  std::vector<std::shared_ptr<kvxSocketDataDelegate>> out;
  std::lock_guard<std::mutex> lock(tables_);
  out.reserve(dictObjs_.size());
  for (auto& e : dictObjs_) out.push_back(e.second);
  return out;
}

// --- send path ------------------------------------------------------------------------

namespace {
std::atomic<uint64_t> g_unlistedTradeFunctions{0};
std::atomic<int64_t> g_lastUnlistedTradeFunction{0};
}  // namespace

uint64_t kvxUnlistedTradeFunctionsSent() { return g_unlistedTradeFunctions.load(); }
int64_t kvxLastUnlistedTradeFunction() { return g_lastUnlistedTradeFunction.load(); }

uint64_t kvxMoblieStockComm::onSendDataAction(const std::string& action, ns::Dictionary& dict, bool showProcess) {
  onInitGCDDataSocket();
  dict.reserve(dict.size() + kHeadFieldRoom);  // one allocation for the head fields, not one per doubling
  setKvxObject(dict, ns::Value(action), "Action");
  if (action != kvxActionKeepAlive && action != kvxActionFile) {
    addKvxCommHead(dict);
    if (nSession_.load() & 2) {
      addKvxCommJYHead(dict);
      // Every trade function has its entry in the one table (what it is, whether it
      // changes the account); one without is a form's mistake, logged and counted.
      if (!kvxTradeFunctionOfText(action)) {
        g_lastUnlistedTradeFunction.store(ns::textIntValue(action));
        g_unlistedTradeFunctions.fetch_add(1);
        ns::logIf(kvxLogBitTrace, "trade channel: function " + action + " is not in the function table");
      }
    }
  }
  fTimeCount_.store(1.0);
  dict.set("kvxshowprocess", showProcess ? "1" : "0");
  if (auto veto = hook(g_willSend); veto && !veto(*this, dict)) return 0;
  if (auto reach = kvxReachabilityMonitor(); reach && reach->currentReachabilityStatus() == 0) {
    onSenddataError(dict, 1);
    return 0;
  }
  auto s = dataSocket();
  const int64_t connection = s ? s->lossCount() : -1;  // read before the write
  // Counted before the state is read: a connect completing in between shows as established.
  const int64_t connects = s ? s->connectCount() : -1;
  const bool established = s && s->isConnected();
  // Kept before the write: a request sent off the main thread can be answered (and its
  // record looked for) before the write returns, and its time-out counts from the send.
  const bool sentUnrecorded = ns::textIntValue(action) == 46;
  if (!sentUnrecorded) addSendObject(dict, connection, !established, connects);
  uint64_t r = s ? s->onSendData(ns::Value(), "", dict) : 0;
  if (sentUnrecorded && r == 0) addSendObject(dict, connection);
  // Not written, and not kept to go once connected: no answer can come, and the receiver
  // hears now that nothing was sent rather than at the time-out.
  if (r == 0 && !sentUnrecorded && ns::textIntValue(text(dict, "kvxIphoneReSend")) <= 0 &&
      takeSendObject(text(dict, "Reqno")))
    onSenddataError(dict, 1);
  return r;
}

bool kvxAnswerNotSent(const kvxNewMSParse& answer) {
  auto v = answer.GetByName(kvxNotSentField);
  return v && *v == "1";
}

// --- head fields ----------------------------------------------------------------------

std::string kvxMoblieStockComm::kvxDeviceIdentifier() {
  ns::Value v = kvxKeyChain::loadEx("kvxIMEI", false);
  std::string id = v.isText() ? v.text() : std::string();
  if (id.empty()) {
    std::string uuid = sec::uuidString().value_or("");
    std::erase(uuid, '-');
    if (uuid.empty()) return {};
    kvxKeyChain::saveEx("kvxIMEI", ns::Value(uuid), false);
    v = kvxKeyChain::loadEx("kvxIMEI", false);
    id = v.isText() ? v.text() : std::string();
  } else if (id.find('-') != std::string::npos) {
    std::erase(id, '-');
    kvxKeyChain::saveEx("kvxIMEI", ns::Value(id), false);
  }
  return id;
}

std::string kvxMoblieStockComm::deviceString() {
  static const std::map<std::string, std::string> names = {
      {"iPhone1,1", "iPhone1G"},     {"iPhone1,2", "iPhone3G"},      {"iPhone2,1", "iPhone3GS"},
      {"iPhone3,1", "iPhone4"},      {"iPhone4,1", "iPhone4S"},      {"iPhone5,2", "iPhone5"},
      {"iPhone3,2", "VerizoniPhone4"}, {"iPhone6,1", "iPhone5s"},    {"iPhone6,2", "iPhone5s"},
      {"iPhone7,2", "iPhone6"},      {"iPhone7,1", "iPhone6Plus"},   {"iPod1,1", "iPodTouch1G"},
      {"iPod2,1", "iPodTouch2G"},    {"iPod3,1", "iPodTouch3G"},     {"iPod4,1", "iPodTouch4G"},
      {"iPad1,1", "iPad1"},          {"iPad2,1", "iPad2(WiFi)"},     {"iPad2,2", "iPad2(GSM)"},
      {"iPad2,3", "iPad2(CDMA)"},    {"i386", "Simulator"},          {"x86_64", "Simulator"}};
  std::string m = dev::machine();
  auto it = names.find(m);
  return it == names.end() ? m : it->second;
}

namespace {

// The keychain values every request's head carries, read once and kept until something in
// this process writes the keychain (its version changes) or the app home changes: reading
// the store for each request cost more than the rest of building the request.
struct kvxCommHeadKeychainValues {
  std::string mobile;  // "com.kvx.logmobile"
  std::string unique;  // "com.kvx.uniqueid"
  std::string imei;    // "kvxIMEI", from the keychain itself
};

// The kept values, read again when stale, handed to use under the lock (callers copy the one
// or two they need: copying all three for each cost more than the lookup).
template <class Use>
void withCommHeadKeychainValues(Use use) {
  static std::mutex mu;
  static bool have = false;
  static kvxKeyChain::Version version;
  static std::string home;
  static kvxCommHeadKeychainValues kept;
  const char* env = std::getenv("KVX_APP_HOME");
  const std::string_view homeNow = env ? env : "";
  std::lock_guard<std::mutex> lock(mu);
  // The version is read before the values, so a write while they are read makes the next
  // request read again.
  const kvxKeyChain::Version now = kvxKeyChain::version();
  if (have && now == version && homeNow == home) {
    use(static_cast<const kvxCommHeadKeychainValues&>(kept));
    return;
  }
  auto textOf = [](const ns::Value& v) { return v.isText() ? v.text() : std::string(); };
  kept.mobile = textOf(kvxKeyChain::load("com.kvx.logmobile"));
  kept.unique = textOf(kvxKeyChain::load("com.kvx.uniqueid"));
  kept.imei = textOf(kvxKeyChain::loadEx("kvxIMEI", false));
  version = now;
  home = homeNow;
  have = true;
  use(static_cast<const kvxCommHeadKeychainValues&>(kept));
}

std::string commHeadKeychainValue(std::string kvxCommHeadKeychainValues::*field) {
  std::string v;
  withCommHeadKeychainValues([&](const kvxCommHeadKeychainValues& k) { v = k.*field; });
  return v;
}

}  // namespace

void kvxMoblieStockComm::addKvxCommHead(ns::Dictionary& dict) const {
  if (!(nSession_.load() & (0x01 | 0x40 | 0x80)) && text(dict, "MobileCode").empty()) {
    std::string mobile = commHeadKeychainValue(&kvxCommHeadKeychainValues::mobile);
    if (kvxIsTokenFormat(mobile)) dict.set("MobileCode", mobile);
  }
  AddCommHead(dict);
}

void kvxMoblieStockComm::addKvxCommJYHead(ns::Dictionary& dict) const { AddCommJYHead(dict); }

void kvxMoblieStockComm::AddCommHead(ns::Dictionary& dict) {
  std::string from;
  if (auto p = hook(g_sysFrom)) from = p();
  dict.set("Cfrom", from.empty() ? std::string("kvx.iphone") : std::move(from));
  dict.set("TFrom", "iphone");
  auto params = kvxMobileInitParams::getShareInstance();
  dict.set("ClientVersion", params ? params->g_nsUpVersion() : std::string());
  const ns::Value* reqno = kvxValueForKey(dict, "Reqno");
  dict.set("IphoneKey", reqno ? std::to_string(kvxReqnoCallerKey(reqno->stringValue())) : std::string("0"));
  std::string unique, id;  // one look at the kept values for both
  withCommHeadKeychainValues([&](const kvxCommHeadKeychainValues& k) {
    unique = k.unique;
    id = k.imei;
  });
  if (!unique.empty()) dict.set("uniqueid", std::move(unique));
  AddClientInfo(dict, id);
}

void kvxMoblieStockComm::AddClientInfo(ns::Dictionary& dict) {
  AddClientInfo(dict, commHeadKeychainValue(&kvxCommHeadKeychainValues::imei));
}

void kvxMoblieStockComm::AddClientInfo(ns::Dictionary& dict, const std::string& id) {
  auto params = kvxMobileInitParams::getShareInstance();
  const dev::DeviceFacts device = dev::facts();  // one copy of the facts for both of its parts
  const std::string* parts[] = {&id, &device.systemVersion, params ? &params->g_nsUpVersion() : nullptr,
                                &device.model};
  std::string info = "/qxdulx";
  for (const std::string* part : parts)
    if (part && !part->empty()) {
      info += '/';
      info += *part;
    }
  dict.set("ClientInfo", std::move(info));
}

void kvxMoblieStockComm::AddCommJYHead(ns::Dictionary& dict) {
  AddCommJYHead(dict, ns::textIntValue(text(dict, "tokentype")));
}

void kvxMoblieStockComm::AddCommJYHead(ns::Dictionary& dict, int32_t kind) {
  std::string id = kvxDeviceIdentifier();
  setKvxObject(dict, id.empty() ? ns::Value() : ns::Value(id), "IMEI");
  if (kvxIsTokenFormat(id) && text(dict, "MobileCode").empty()) dict.set("MobileCode", id);
  std::string sys = dev::systemVersion();
  dict.set("mobilekind", sys.empty() ? deviceString() : deviceString() + "-" + sys);
  std::function<std::optional<TradeLogin>(int32_t)> loginOf;
  std::function<std::string(uint64_t, uint64_t)> tokenOf;
  {
    SessionHooks& h = sessionHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    loginOf = h.tradeLogin;
    tokenOf = h.accountToken;
  }
  std::optional<TradeLogin> login = loginOf ? loginOf(kind) : std::nullopt;
  if (!dict.contains("Token")) {
    int64_t slot = login ? login->tokenIndex : 0;
    if (slot < 0) slot = 0;
    const ns::Value* rv = kvxValueForKey(dict, "Reqno");
    auto r = kvxNewReqno::reqnoWithString(rv ? std::optional<std::string>(rv->stringValue()) : std::nullopt);
    r->setTokenKind(kind);
    r->setTokenIndex(static_cast<int32_t>(slot));
    dict.set("Reqno", r->getReqnoValue());
    const ns::Value* need = dict.find("needToken");
    bool skip = need && !need->stringValue().empty() && !ns::textBoolValue(need->stringValue());
    if (!skip)
      dict.set("Token", tokenOf ? tokenOf(static_cast<uint64_t>(kind < 0 ? 99 : kind), static_cast<uint64_t>(slot))
                                : std::string());
  }
  dict.set("kvxversion", "2.0");
  dict.set("newindex", "1");
  if (!dict.contains("Account") && login && !login->account.empty() &&
      ns::textIntValue(text(dict, "Action")) != 20106)
    dict.set("Account", login->account);
}

std::optional<bool> kvxMoblieStockComm::kvxSendData() {
  auto params = kvxMobileInitParams::getShareInstance();
  if (params && params->bShowProgress()) {
    if (auto h = hook(g_progress)) gcd::async(gcd::mainQueue(), [h] { h(true); });
  }
  return true;
}

void kvxMoblieStockComm::kvxReceivedData(const std::shared_ptr<kvxNewMSParse>&) {
  if (auto h = hook(g_progress)) h(false);
}

// --- answers and events ---------------------------------------------------------------

void kvxMoblieStockComm::routeAnswer(const std::shared_ptr<kvxNewMSParse>& answer) {
  routeAnswer(answer, answer->GetByName("Reqno").value_or(""));
}

void kvxMoblieStockComm::routeAnswer(const std::shared_ptr<kvxNewMSParse>& answer,
                                     const std::optional<std::string>& reqno) {
  int64_t bit = nSession_.load();
  std::string key = std::to_string(kvxReqnoCallerKey(reqno));
  std::shared_ptr<kvxSocketDataDelegate> target;
  std::vector<std::shared_ptr<kvxSocketDataDelegate>> all;
  {
    std::lock_guard<std::mutex> lock(tables_);
    for (auto& e : dictObjs_) {
      if (e.first == key) target = e.second;
      all.push_back(e.second);
    }
  }
  if (target && target->OnCommNotify(answer, bit)) return;
  // Receivers that another one removed during this pass are not called any more.
  for (auto& r : all)
    if (r != target && hasReceiver(r->kvxReceiverKey())) r->OnCommNotify(answer, bit);
}

void kvxMoblieStockComm::handOutEvent(int64_t event, const ns::Data& data) {
  // By position, re-reading the registry, so receivers may leave during the pass; when the
  // one just called left, the next one has moved into its place.
  for (size_t i = 0;;) {
    std::shared_ptr<kvxSocketDataDelegate> r;
    {
      std::lock_guard<std::mutex> lock(tables_);
      if (i >= dictObjs_.size()) break;
      r = dictObjs_[i].second;
    }
    // A failed connect reaches every receiver even once the channel was freed (one of them
    // may free it on hearing of the failure): a sender waits for it to give up.
    if (event != 16 && !bCanSend_.load()) break;
    if (r && !r->OnRecvMessage_andSession(event, data, nSession_.load())) r->OnRecvMessage(event, data);
    if (stillAt(i, r)) ++i;
  }
}

bool kvxMoblieStockComm::stillAt(size_t i, const std::shared_ptr<kvxSocketDataDelegate>& r) const {
  std::lock_guard<std::mutex> lock(tables_);
  return i < dictObjs_.size() && dictObjs_[i].second == r;
}

void kvxMoblieStockComm::postConnectFail() {
  char obj[64];
  std::snprintf(obj, sizeof obj, "%s_%d", KVXSysOnConnectFail, nSession_.load());
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value(std::string(obj)));
}

std::optional<uint64_t> kvxMoblieStockComm::OnRecvMessage(int64_t event, const ns::Data& data) {
  int32_t bit = nSession_.load();
  if (event == 4) {
    if (data.empty()) return 0;
    auto a = std::make_shared<kvxNewMSParse>();
    auto s = dataSocket();
    if (s && s->bIs2016Protocol()) {
      a->setActionAns2016(data);
      if (auto intact = a->GetByName("IntactToServer")) s->setIntactToServer(*intact);
    } else {
      a->setActionAns2013(data);
    }
    // Read once for the table of outstanding requests and for the routing.
    std::optional<std::string> reqno = a->GetByName("Reqno");
    if (!reqno) reqno.emplace();
    removeSendObject(*reqno);
    a->kvxDealWithStatisticsObj();
    kvxReceivedData(a);
    if (ns::logEnabled(0x04)) {
      std::string json = kvxAnswerDumpJson(*a);
      ns::logLine(channelTrace(nSessionIndex_.load()) + "=Action=" + std::to_string(a->GetAction()) +
                  ";RecvDataJson:\r\n" + json + "\r\n********************************");
    }
    const std::string act = a->GetByName("Action").value_or("");
    if (ns::textIntValue(act) == 20401 && a->GetErrorNo() == -202008) {
      kvxKeyChain::save("com.kvx.logmobile", ns::Value(std::string()));
      ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_CheckUserLoginFail,
                                                                   ns::Value(a->GetErrorMessage()));
    }
    if (!act.empty() && badgeClearActionsBarred().find("|" + act + "|") != std::string::npos) {
      if (auto h = hook(g_badge)) h(0);
      ns::NotificationCenter::defaultCenter().postNotificationName(kvxGetPushMessage);
    }
    routeAnswer(a, reqno);
    return 1;
  }
  if (event == 2) {
    if (bit == kMoblieStockCommLoadBalancing) return 0;
    // A connection to a server that has not answered since it went silent may be one its
    // kernel took while the process does not run: the reconnecting goes on until it answers.
    if (auto s = dataSocket(); !s || !s->awaitingServer()) {
      wantConnection_.store(false);
      reconnectTries_ = 0;
    }
    handOutEvent(2, data);
    setupsendTimerWithTime(g_nRequestTimer.load());
    return 0;
  }
  if (event == 16) {
    endsendTimer();
    OnSendTimer(16);
    ns::logIf(kvxLogBitDump, "服务器连接失败!");
    kvxReceivedData(nullptr);
    handOutEvent(16, data);
    postConnectFail();
    return 0;
  }
  return 1;
}

std::optional<uint64_t> kvxMoblieStockComm::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t lParam) {
  if (!a || !bCanSend_.load() || lParam == 0) return 0;
  auto params = kvxMobileInitParams::getShareInstance();
  if (a->IsIphoneKey(kvxReceiverKey(), 0) && params && a->IsAction(params->g_nsOnLineAction()))
    ns::logIf(kvxLogBitDump, "收到心跳");
  return 0;
}

namespace {
std::shared_ptr<kvxNewMSParse> syntheticAnswer(const std::string& action, const std::string& reqno, int32_t type,
                                               bool notSent) {
  auto a = std::make_shared<kvxNewMSParse>();
  ns::Dictionary d;
  auto put = [&](const char* k, const std::string& v) {
    if (!v.empty()) d.set(k, ns::Data(v.begin(), v.end()));
  };
  put("ACTION", action);
  put("REQNO", reqno);
  put("ERRORNO", type == 1 ? "-10001" : "-10000");
  put("ERRORMESSAGE", type == 1 ? kvxNetDownMessage : kvxTimeOutMessage);
  if (notSent) put(kvxNotSentField, "1");
  a->setDictvalue(std::move(d));
  return a;
}
}  // namespace

void kvxMoblieStockComm::onSenddataError(const ns::Dictionary& dict, int32_t type) {
  auto self = std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this());
  std::string action = text(dict, "Action"), reqno = text(dict, "Reqno");
  gcd::async(gcd::mainQueue(), [self, action, reqno, type] {
    // Only called for a request that was not written.
    self->routeAnswer(syntheticAnswer(action, reqno, type, type == 1));
  });
}

void kvxMoblieStockComm::DealSendDataError(const std::shared_ptr<kvxSendDataObj>& obj, int64_t type,
                                           const std::string& reqno) {
  auto self = std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this());
  std::string action = obj ? obj->action() : std::string();
  int32_t t = type == 1 ? 1 : 0;
  // Handed to a connection that was still being made and never got established: the
  // bytes never left.
  auto s = dataSocket();
  const bool notSent = t == 1 && obj && obj->handedWhileConnecting() && obj->connectsAtHandOver() >= 0 && s &&
                       s->connectCount() == obj->connectsAtHandOver();
  gcd::async(gcd::mainQueue(),
             [self, action, reqno, t, notSent] { self->routeAnswer(syntheticAnswer(action, reqno, t, notSent)); });
}

// --- lost connections -----------------------------------------------------------------

void kvxMoblieStockComm::OnConnectionLost(int64_t losses) {
  if (nSession_.load() != 2) return;
  // The trade counter answers on the connection a request came in by: what was written on
  // the lost one is never answered. The screens hear it now, not at the time-out.
  std::vector<std::pair<std::string, std::shared_ptr<kvxSendDataObj>>> lost;
  {
    std::lock_guard<std::mutex> lock(tables_);
    for (auto it = dictSendObjects_.begin(); it != dictSendObjects_.end();) {
      const auto& o = it->second;
      if (o->connection() >= 0 && o->connection() < losses && !o->resend()) {
        lost.emplace_back(it->first, std::move(it->second));
        it = dictSendObjects_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [reqno, obj] : lost) DealSendDataError(obj, 1, reqno);
}

namespace {
// Connected, and the connection itself still open: a connection that has just closed is
// marked connected until the channel's queue hears of it, while a request handed over
// meanwhile is not written and its receiver asks for a reconnect.
bool kvxChannelLive(const kvxGCDDataSocket& s) { return s.isConnected() && !s.isDisConnected(); }
}  // namespace

void kvxMoblieStockComm::askReconnect() {
  if (!gcd::isCurrent(gcd::mainQueue())) {
    auto self = std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this());
    gcd::async(gcd::mainQueue(), [self] { self->askReconnect(); });
    return;
  }
  auto s = dataSocket();
  if (s && kvxChannelLive(*s) && !s->awaitingServer()) return;
  wantConnection_.store(true);
  reconnectStep();
}

bool kvxMoblieStockComm::awaitConnection() {
  // As the send would: a channel not set up yet starts connecting here.
  onInitGCDDataSocket();
  if (g_nConnectMode.load() != 1) return false;
  if (auto reach = kvxReachabilityMonitor(); reach && reach->currentReachabilityStatus() == 0) return false;
  auto s = dataSocket();
  // Idle is what the send refuses; a connect under way takes the request as it is.
  if (!s || !s->isDisConnected()) return false;
  askReconnect();
  return true;
}

void kvxMoblieStockComm::reconnectStep() {
  if (!wantConnection_.load()) return;
  onInitGCDDataSocket();
  auto s = dataSocket();
  if (!s) return;  // no address: nothing to reach
  if (kvxChannelLive(*s) && !s->awaitingServer()) {
    wantConnection_.store(false);
    reconnectTries_ = 0;
    return;
  }
  // A connection that closed unheard is the channel's loss to handle first; the next step
  // connects.
  if (!s->isConnecting() && !s->isConnected()) s->onConnect();
  if (reconnectScheduled_) return;
  reconnectScheduled_ = true;
  double pause = std::min(kMaxReconnectPause, std::ldexp(1.0, std::min(reconnectTries_, 8)));
  ++reconnectTries_;
  std::weak_ptr<kvxMoblieStockComm> weak = std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this());
  gcd::after(gcd::seconds(pause), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->reconnectScheduled_ = false;
    if (self->bCanSend_.load()) self->reconnectStep();
  });
}

// --- outstanding requests -------------------------------------------------------------

void kvxMoblieStockComm::addSendObject(const ns::Dictionary& dict, int64_t connection, bool whileConnecting,
                                       int64_t connects) {
  std::string a = text(dict, "Action"), r = text(dict, "Reqno"), t = text(dict, "kvxtimeout");
  if (a.empty() || r.empty()) return;
  auto obj = std::make_shared<kvxSendDataObj>();
  obj->setAction(std::move(a));
  obj->setFTimeOut(t.empty() ? pageDownTimeOutSeconds() : ns::textDoubleValue(t));
  obj->setConnection(connection);
  obj->setResend(ns::textIntValue(text(dict, "kvxIphoneReSend")) > 0);
  obj->setHandOver(whileConnecting, connects);
  std::lock_guard<std::mutex> lock(tables_);
  dictSendObjects_[std::move(r)] = std::move(obj);
}

bool kvxMoblieStockComm::takeSendObject(const std::string& reqno) {
  if (reqno.empty()) return false;
  std::lock_guard<std::mutex> lock(tables_);
  return dictSendObjects_.erase(reqno) != 0;
}

void kvxMoblieStockComm::removeSendObject(const std::string& reqno) {
  if (reqno.empty()) return;
  std::lock_guard<std::mutex> lock(tables_);
  dictSendObjects_.erase(reqno);
}

size_t kvxMoblieStockComm::sendObjectCount() const {
  std::lock_guard<std::mutex> lock(tables_);
  return dictSendObjects_.size();
}

bool kvxMoblieStockComm::hasSendObject(const std::string& reqno) const {
  std::lock_guard<std::mutex> lock(tables_);
  return dictSendObjects_.count(reqno) != 0;
}

void kvxMoblieStockComm::setupsendTimerOutWithTime() {
  // Once per connection: restarting it on every send would hold off every check while
  // requests leave less than a second apart.
  startTimer(sendTimeOutTimer_, 1, [](kvxMoblieStockComm& self) { self.OnSendTimer(32); });
}

void kvxMoblieStockComm::endSendTimeoutTimer() { stopTimer(sendTimeOutTimer_); }

bool kvxMoblieStockComm::isTimeOutCheckRunning() const { return timerRunning(sendTimeOutTimer_); }

void kvxMoblieStockComm::OnSendTimer(int64_t type) {
  if (type == 32) checkAnswerDeadline();
  std::vector<std::pair<std::string, std::shared_ptr<kvxSendDataObj>>> due;
  {
    std::lock_guard<std::mutex> lock(tables_);
    for (auto it = dictSendObjects_.begin(); it != dictSendObjects_.end();) {
      if (it->second->bIsTimeOut()) {
        due.emplace_back(it->first, std::move(it->second));
        it = dictSendObjects_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [reqno, obj] : due) DealSendDataError(obj, type, reqno);
}

double kvxMoblieStockComm::answerDeadline() {
  // KVX_ANSWER_DEADLINE (seconds): a test rig's shorter deadline, for the routes that check
  // only that a silent server is told, not how long the app bears with it.
  static const double rig = ns::rigSeconds("KVX_ANSWER_DEADLINE");
  return ns::rigDeadline(rig, std::max(kMinAnswerDeadline, 3.0 * g_nRequestTimer.load()));
}

bool kvxMoblieStockComm::checkAnswerDeadline() {
  auto s = dataSocket();
  if (!s || g_nConnectMode.load() != 1 || !kvxChannelLive(*s)) return false;
  const int64_t connection = s->lossCount();
  // The server has been silent on a waiting request since it was written or since its last
  // bytes, whichever came later. Bytes after the write (a keep-alive's answer, another
  // request's) move the count on; they do not take the request out of it, or a server that
  // went quiet after them would keep the connection for good.
  std::optional<double> oldest;
  {
    std::lock_guard<std::mutex> lock(tables_);
    for (const auto& [reqno, o] : dictSendObjects_) {
      if (o->connection() != connection) continue;
      if (!oldest || o->sendMonotonic() < *oldest) oldest = o->sendMonotonic();
    }
  }
  if (!oldest) return false;
  const double silentSince = std::max(*oldest, s->lastReceiveTime());
  if (gcd::monotonicNow() - silentSince < answerDeadline() - 1e-6) return false;
  ns::logIf(kvxLogBitComm, channelTrace(nSessionIndex_.load()) + "=info=服务器无应答,连接重建");
  // No answer can come on a connection about to close: its requests end now, not at their
  // time-out. Resendable ones go again on the next connection.
  std::vector<std::pair<std::string, std::shared_ptr<kvxSendDataObj>>> lost;
  {
    std::lock_guard<std::mutex> lock(tables_);
    for (auto it = dictSendObjects_.begin(); it != dictSendObjects_.end();) {
      if (it->second->connection() == connection && !it->second->resend()) {
        lost.emplace_back(it->first, std::move(it->second));
        it = dictSendObjects_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The socket tries the same address once; should that fail (a stopped server's queue of
  // connections full, say), its fail-over leaves a single address alone. Nothing may have
  // to ask for the channel to come back with its server. Asked once the connection is
  // marked as awaiting its server: asked before, it found the old one live and answering,
  // and no reconnecting started.
  std::weak_ptr<kvxMoblieStockComm> weak = std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this());
  s->dropUnanswered([weak] {
    if (auto self = weak.lock()) self->askReconnect();
  });
  for (auto& [reqno, obj] : lost) DealSendDataError(obj, 0, reqno);
  return true;
}

// --- refresh --------------------------------------------------------------------------

void kvxMoblieStockComm::setupsendTimerWithTime(double s) {
  endsendTimer();
  if (!(s > 0)) return;
  ns::logIf(kvxLogBitTrace, "setupsendTimerWithTime " + std::to_string(s));
  startTimer(sendTimer_, s, [](kvxMoblieStockComm& self) { self.OnTimer(); });
}

void kvxMoblieStockComm::endsendTimer() { stopTimer(sendTimer_); }

bool kvxMoblieStockComm::isRefreshTimerRunning() const { return timerRunning(sendTimer_); }

// --- timers ---------------------------------------------------------------------------

void kvxMoblieStockComm::startTimer(gcd::TimerSource& slot, double seconds, void (*tick)(kvxMoblieStockComm&)) {
  // The tick holds the channel weakly, so a timer never keeps its channel alive.
  std::weak_ptr<kvxMoblieStockComm> weak = std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this());
  std::lock_guard<std::mutex> lock(mutex_);
  if (slot.isValid() && !slot.isCancelled()) return;
  slot = gcd::TimerSource(gcd::globalQueue(), gcd::seconds(seconds), gcd::seconds(seconds), [weak, tick] {
    if (auto self = weak.lock()) tick(*self);
  });
}

void kvxMoblieStockComm::stopTimer(gcd::TimerSource& slot) {
  // Cancelled outside the lock, where the old handler is let go of.
  gcd::TimerSource old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(slot);
  }
  old.cancel();
}

bool kvxMoblieStockComm::timerRunning(const gcd::TimerSource& slot) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slot.isValid() && !slot.isCancelled();
}

void kvxMoblieStockComm::OnTimer() {
  double setting = kvxRefreshSetting();
  if (setting <= 0.0001) {
    fTimeCount_.store(1.0);
    return;
  }
  double c = fTimeCount_.load() + g_nRequestTimer.load();
  fTimeCount_.store(c);
  if (c > setting) {
    fTimeCount_.store(1.0);
    OnRequestData(0, 0);
  }
}

std::optional<uint64_t> kvxMoblieStockComm::OnRequestData(uint64_t, uint64_t) {
  if (gcd::isCurrent(mobileCommQueue_)) {
    refreshPass();
  } else {
    auto self = std::static_pointer_cast<kvxMoblieStockComm>(shared_from_this());
    gcd::async(mobileCommQueue_, [self] { self->refreshPass(); });
  }
  return 0;
}

void kvxMoblieStockComm::refreshPass() {
  for (size_t i = 0; bCanSend_.load();) {
    std::shared_ptr<kvxSocketDataDelegate> r;
    {
      std::lock_guard<std::mutex> lock(tables_);
      if (i >= dictObjs_.size()) break;
      r = dictObjs_[i].second;
    }
    if (r && r.get() != static_cast<kvxSocketDataDelegate*>(this)) {
      try {
        r->OnRequestData(static_cast<uint64_t>(nSession_.load()), 0);
      } catch (...) {
        return;  // a failing receiver ends the pass
      }
    }
    if (stillAt(i, r)) ++i;
  }
}

// --- service requests -----------------------------------------------------------------

std::optional<bool> kvxMoblieStockComm::OnRequestOnline() {
  auto params = kvxMobileInitParams::getShareInstance();
  std::string a = params ? params->g_nsOnLineAction() : std::string();
  if (a.empty()) a = kvxActionKeepAlive;
  if (ns::textIntValue(a) == 20401) {
    ns::Dictionary d{{"LogVolume", "-1"}, {"StartPos", "0"},   {"MaxCount", "0"}, {"AccountIndex", "9"},
                     {"Direction", "0"},  {"DeviceType", "1"}, {"Lead", "1"},
                     {"reqno", kvxMakeReqno(*this, 0)}};
    onSendDataAction("20401", d);
  } else {
    ns::Dictionary d;
    onSendDataAction(a, d, false);
  }
  return true;
}

ns::Dictionary kvxMoblieStockComm::kvxGetJHOption() const {
  ns::Dictionary d;
  int64_t st = 1;
  if (auto r = kvxReachabilityMonitor()) st = r->currentReachabilityStatus();
  const char* net = st == 1 ? "WIFI" : st == 3 ? "2G" : st == 4 ? "3G" : st == 5 ? "4G" : "";
  d.set("Net", net);
  std::string provider;
  if (auto c = net::subscriberCellularProvider()) {
    const std::string& mnc = c->mobileNetworkCode;
    provider = (mnc == "00" || mnc == "02") ? "yd" : mnc == "01" ? "lt" : mnc == "03" ? "dx" : "";
  }
  d.set("Provider", provider);
  return d;
}

std::optional<bool> kvxMoblieStockComm::OnRequestJH() {
  auto params = kvxMobileInitParams::getShareInstance();
  std::string a = params ? params->g_nsJhAction() : std::string();
  if (a.empty()) {
    postConnectFail();
    return true;
  }
  ns::Dictionary d{{"type", "1"}};
  for (const auto& [k, v] : kvxGetJHOption()) setKvxValue(d, v, k);
  if (params && !params->g_nsUpVersion().empty()) d.set("Version", params->g_nsUpVersion());
  onSendDataAction(a, d);
  return true;
}
