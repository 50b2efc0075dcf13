#include "kvxMobStats.h"

#include <algorithm>
#include <cstdio>

#include "device/Device.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/Text.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxUtility.h"
#include "net/Telephony.h"

namespace {

constexpr const char* kDataBaseName = ".kvxMobStats.db";
constexpr const char* kSettingsName = ".kvxMobStats.plist";
constexpr const char* kRefreshTimer = "kvxMobStats_RefreshTimer";
constexpr const char* kOnlyWifi = "kvxMobStats_OnlyWifiUpDate";
constexpr const char* kTradeTimeDisable = "kvxMobStats_TradeTimeDisable";
constexpr int32_t kReqno = 1;
constexpr double kRequestTimeout = 30;
constexpr int64_t kReachableViaWiFi = 1;

struct Shared {
  std::mutex mu;  // the store's creation (which reads the channel)
  std::shared_ptr<kvxMobStats> store;
  std::mutex channelMu;
  std::shared_ptr<kvxMobStatsChannel> channel;
};

Shared& shared() {
  static Shared s;
  return s;
}

std::shared_ptr<kvxMobStatsHTML>& sharedBridge() {
  static std::shared_ptr<kvxMobStatsHTML> b;
  return b;
}

std::string nowText() { return kvxFormatDate("yyyyMMddHHmmss", 0); }

ns::Dictionary defaultParams() {
  return ns::Dictionary{{kRefreshTimer, "300"}, {kOnlyWifi, "0"}, {kTradeTimeDisable, "0"}};
}

}  // namespace

std::string kvxMobStatsChannel::makeReqno(int64_t key, int32_t reqno) const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%lld=%d=%d=%d=%d=%.3f", static_cast<long long>(key), reqno, 0, 0, 0,
                timeIntervalSinceToday());
  return buf;
}

ns::Dictionary GetDeviceInfo() {
  ns::Dictionary d;
  auto carrier = net::subscriberCellularProvider();
  d.set("provider", carrier ? carrier->carrierName + " - " + carrier->mobileNetworkCode : std::string());
  dev::DeviceFacts f = dev::facts();
  if (!f.machine.empty()) d.set("device", f.machine);
  auto main = ns::Bundle::mainBundle();
  std::string version = main ? main->shortVersionString() : std::string();
  if (!version.empty()) d.set("clientversion", version);
  if (!f.systemVersion.empty()) d.set("sysver", f.systemVersion);
  dev::Size px = dev::screenPixelSize();
  d.set("screen", std::to_string(static_cast<long>(px.width)) + "*" + std::to_string(static_cast<long>(px.height)));
  return d;
}

// --- the store ------------------------------------------------------------------------

kvxMobStats::kvxMobStats() : deleteQueue_(gcd::createSerialQueue("downloadcode")) {}

kvxMobStats::~kvxMobStats() { _sendTimer.cancel(); }

std::shared_ptr<kvxMobStats> kvxMobStats::getShareInstance() {
  auto& s = shared();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.store) {
    s.store = std::make_shared<kvxMobStats>();
    s.store->init();
  }
  return s.store;
}

void kvxMobStats::setChannel(std::shared_ptr<kvxMobStatsChannel> channel) {
  auto& s = shared();
  std::lock_guard<std::mutex> lock(s.channelMu);
  s.channel = std::move(channel);
}

std::shared_ptr<kvxMobStatsChannel> kvxMobStats::channel() {
  auto& s = shared();
  std::lock_guard<std::mutex> lock(s.channelMu);
  return s.channel;
}

void kvxMobStats::init() {
  dataBase_ = std::make_shared<::kvxDataBase>();
  dataBase_->setNsDataBaseName(kDataBaseName);
  dataBase_->kvxOpenDataBase();
  static const std::pair<const char*, const char*> kTables[] = {
      {"analytics_data", "CREATE TABLE analytics_data(id INTEGER, key TEXT, value TEXT, status INTEGER, PRIMARY KEY(id))"},
      {"analytics_events",
       "CREATE TABLE analytics_events(id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, event_id TEXT, date_time TEXT, "
       "label TEXT, value INTEGER)"},
  };
  for (const auto& [name, sql] : kTables) {
    auto rows = dataBase_->kvxSearchRecord("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {name});
    if (rows && !rows->empty()) continue;
    if (!dataBase_->kvxExecSQL(sql))
      KVX_WRITE_ERROR_RECORD(std::string("数据库－统计分析－创建表失败") + name + ":" + sql + "!");
  }
  auto ch = channel();
  if (ch) ch->ensureReachabilityMonitor();
  dictLocalData_ = GetDeviceInfo();
  if (auto saved = kvxLoadDictionaryPlist(kSettingsName))
    dictParams_ = *saved;
  else
    dictParams_ = defaultParams();
  if (ch) ch->onInitGCDDataSocket();
  setupsendTimerWithTime(ns::textDoubleValue(dictParams_.get(kRefreshTimer).stringValue()));
}

ns::Dictionary kvxMobStats::dictParams() const {
  std::lock_guard<std::mutex> lock(mu_);
  return dictParams_;
}

std::vector<std::string> kvxMobStats::ayDataUpDate() const {
  std::lock_guard<std::mutex> lock(mu_);
  return ayDataUpDate_;
}

std::optional<std::string> kvxMobStats::nsAnalysticID() const {
  std::lock_guard<std::mutex> lock(mu_);
  return nsAnalysticID_;
}

bool kvxMobStats::isTimerRunning() const {
  std::lock_guard<std::mutex> lock(mu_);
  return _sendTimer.isValid() && !_sendTimer.isCancelled();
}

bool kvxMobStats::recordingOff() const {
  std::lock_guard<std::mutex> lock(mu_);
  return ns::textDoubleValue(dictParams_.get(kRefreshTimer).stringValue()) < 0;
}

void kvxMobStats::record(const std::string& eventId, const std::string& label) {
  if (recordingOff() || eventId.empty()) return;
  dataBase_->kvxExecSQL("INSERT INTO analytics_events (event_id, date_time, label, value) VALUES (?, ?, ?, ?)",
                        {eventId, nowText(), label, "1"});
}

void kvxMobStats::kvxSessionStarted(std::string_view analyticsId, std::string_view /*channelName*/) {
  auto store = getShareInstance();
  if (analyticsId.empty()) return;
  {
    std::lock_guard<std::mutex> lock(store->mu_);
    store->nsAnalysticID_ = std::string(analyticsId);
  }
  store->kvxGetUpDateParams();
  store->kvxUpdateData(true);
}

void kvxMobStats::kvxTraceBegin(std::string_view pageName) {
  std::string t = nowText();
  getShareInstance()->record("s_pagein", "s_pagein:" + t + ":" + "=name:" + std::string(pageName));
}

void kvxMobStats::kvxTraceEnd(std::string_view pageName) {
  std::string t = nowText();
  getShareInstance()->record("s_pageout", "s_pageout:" + t + ":" + "=Name:" + std::string(pageName));
}

void kvxMobStats::kvxTraceEvent(std::string_view eventId, std::string_view /*label*/, const ns::Dictionary& params) {
  auto store = getShareInstance();
  if (eventId.empty()) return;
  std::string list;
  for (const auto& [key, value] : params) {
    if (key.empty()) continue;
    if (!list.empty()) list += ",";
    list += key + ":" + value.description();
  }
  std::string id(eventId);
  store->record(id, id + ":" + nowText() + ":" + "=" + list);
}

std::string kvxMobStats::collect() {
  std::string wifiOnly;
  {
    std::lock_guard<std::mutex> lock(mu_);
    wifiOnly = dictParams_.get(kOnlyWifi).stringValue();
  }
  if (!wifiOnly.empty() && ns::textIntValue(wifiOnly) == 1) {
    auto ch = channel();
    std::optional<int64_t> status = ch ? ch->currentReachabilityStatus() : std::nullopt;
    if (status && *status != kReachableViaWiFi) return {};
  }
  auto rows = dataBase_->kvxSearchRecord("SELECT id, label FROM analytics_events WHERE value = 1");
  std::vector<std::string> ids;
  std::string text;
  if (rows) {
    for (const auto& row : *rows) {
      if (!row.empty()) ids.push_back(row[0]);
      if (row.size() > 1 && !row[1].empty()) {
        if (!text.empty()) text += "\n";
        text += row[1];
      }
    }
  }
  std::lock_guard<std::mutex> lock(mu_);
  ayDataUpDate_ = std::move(ids);
  return text;
}

std::string kvxMobStats::kvxGetStatsUpDateData() { return getShareInstance()->collect(); }

void kvxMobStats::deleteUploaded(std::vector<std::string> ids) {
  auto db = dataBase_;
  gcd::async(deleteQueue_, [db, ids = std::move(ids)] {
    for (const auto& id : ids) {
      if (id.empty()) continue;
      db->kvxExecSQL("DELETE FROM analytics_events WHERE id = ?", {id});
    }
  });
}

bool kvxMobStats::kvxUpDateDataBase() {
  auto store = getShareInstance();
  store->deleteUploaded(store->ayDataUpDate());
  return false;
}

void kvxMobStats::waitForDeletionsForTests() { gcd::sync(deleteQueue_, [] {}); }

void kvxMobStats::setupsendTimerWithTime(double seconds) {
  std::lock_guard<std::mutex> lock(mu_);
  _sendTimer.cancel();
  _sendTimer = gcd::TimerSource();
  // An interval of 0 would upload without pause; like a negative one it starts no timer.
  if (!(seconds > 0)) return;
  char line[64];
  std::snprintf(line, sizeof line, "setupsendTimerWithTime %f", seconds);
  kvxLogIf(kvxLogBitTrace, line);
  std::weak_ptr<kvxMobStats> weak = std::static_pointer_cast<kvxMobStats>(shared_from_this());
  _sendTimer = gcd::TimerSource(gcd::globalQueue(), gcd::seconds(seconds), gcd::seconds(seconds), [weak] {
    if (auto self = weak.lock()) self->kvxUpdateData(false);
  });
}

void kvxMobStats::endsendTimer() {
  std::lock_guard<std::mutex> lock(mu_);
  _sendTimer.cancel();
  _sendTimer = gcd::TimerSource();
}

void kvxMobStats::kvxUpdateData(bool withDeviceInfo) {
  if (recordingOff()) return;
  std::lock_guard<std::mutex> upload(uploadMu_);
  nkvxReqNo_ = kReqno;
  std::string events = collect();
  if (events.empty()) return;
  std::string deviceId = kvxKeyChain::loadEx("com.kvx.uniqueid", false).stringValue();
  if (deviceId.empty()) return;
  auto ch = channel();
  if (!ch) return;

  std::string reqno = ch->makeReqno(identity(), nkvxReqNo_);
  ns::Dictionary req;
  setKvxValue(req, reqno, "Reqno");
  setKvxValue(req, "1.0", "DataVersion");
  setKvxValue(req, nowText(), "DateTime");
  std::vector<std::string> ids;
  {
    std::lock_guard<std::mutex> lock(mu_);
    std::string anId = nsAnalysticID_ ? *nsAnalysticID_ : "(null)";
    setKvxValue(req, "platform=iOS\nUniqueid=" + deviceId + "\nan_id=" + anId + "\n" + events, "events");
    if (withDeviceInfo)
      for (const auto& [k, v] : dictLocalData_) setKvxObject(req, v, k);
    ids = ayDataUpDate_;
    if (pendingUploads_.size() >= kMaxPendingUploads) pendingUploads_.erase(pendingUploads_.begin());
    pendingUploads_.emplace_back(reqno, ids);
  }
  auto self = std::static_pointer_cast<kvxMobStats>(shared_from_this());
  if (ch->socketSendData(kRequestTimeout, "41091", req, self) == 0) {
    std::lock_guard<std::mutex> lock(mu_);
    std::erase_if(pendingUploads_, [&](const auto& p) { return p.first == reqno; });
  }
}

void kvxMobStats::kvxGetUpDateParams() {
  auto ch = channel();
  if (!ch) return;
  nkvxReqNo_ = kReqno;
  ns::Dictionary req;
  setKvxValue(req, ch->makeReqno(identity(), nkvxReqNo_), "Reqno");
  setKvxValue(req, "1", "kvxIphoneReSend");
  ch->socketSendData(kRequestTimeout, "41090", req, std::static_pointer_cast<kvxMobStats>(shared_from_this()));
}

uint32_t kvxMobStats::OnCommNotify(const kvxMobStatsAnswer* answer, int64_t /*lParam*/) {
  if (!answer || !answer->IsIphoneKey(identity(), kReqno)) return 0;
  int32_t action = answer->GetAction();
  if (action == 41091) {
    std::vector<std::string> ids;
    bool known = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Only the ids of the upload this answer acknowledges: a later collection may be on its way.
      std::string echoed = answer->GetByName("Reqno");
      auto it = std::find_if(pendingUploads_.begin(), pendingUploads_.end(),
                             [&](const auto& p) { return p.first == echoed; });
      if (it != pendingUploads_.end()) {
        known = true;
        ids = std::move(it->second);
        pendingUploads_.erase(it);
      }
    }
    if (known && answer->GetErrorNo() >= 0) deleteUploaded(std::move(ids));
    return 1;
  }
  if (action != 41090) return 1;

  std::string refresh = answer->GetByName("RefreshTimer");
  std::string wifi = answer->GetByName("OnlyWifiUpload");
  std::string trade = answer->GetByName("TradeTimeDisable");
  bool restart = false;
  ns::Dictionary toSave;
  {
    std::lock_guard<std::mutex> lock(mu_);
    restart = !refresh.empty() && !ns::equalsIgnoreCase(refresh, dictParams_.get(kRefreshTimer).stringValue());
    if (!refresh.empty()) dictParams_.set(kRefreshTimer, refresh);
    if (!wifi.empty()) dictParams_.set(kOnlyWifi, wifi);
    if (!trade.empty()) dictParams_.set(kTradeTimeDisable, trade);
    toSave = dictParams_;
  }
  if (restart) setupsendTimerWithTime(ns::textDoubleValue(refresh));
  kvxSaveDictionaryPlist(toSave, kSettingsName);
  return 1;
}

uint32_t kvxMobStats::OnRequestData(int64_t, int64_t) { return 0; }

void kvxMobStats::resetForTests() {
  std::shared_ptr<kvxMobStats> old;
  {
    auto& s = shared();
    std::lock_guard<std::mutex> lock(s.mu);
    old = std::move(s.store);
    s.store.reset();
  }
  setChannel(nullptr);
  if (old) {
    old->endsendTimer();
    old->waitForDeletionsForTests();
  }
  sharedBridge().reset();
}

// --- the page bridge --------------------------------------------------------------------

std::optional<ns::Dictionary> kvxMobStatsHTML::jsonToDictionary(std::string_view json) {
  auto r = ns::parseJson(json);
  if (!r || !r.value->isDictionary()) return std::nullopt;
  return r.value->dictionary();
}

bool kvxMobStatsHTML::kvxExecute(std::string_view url, ns::Object* webView) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || !ns::equalsIgnoreCase(url.substr(0, colon), "kvxmobstats")) return false;
  auto& bridge = sharedBridge();
  if (!bridge) bridge = std::make_shared<kvxMobStatsHTML>();
  std::string_view rest = url.size() > 12 ? url.substr(12) : std::string_view();
  auto decoded = ns::percentDecode(rest);
  auto call = decoded ? jsonToDictionary(*decoded) : std::nullopt;
  if (!call) return true;
  std::string name = call->get("functionName").stringValue();
  const ns::Value& argsValue = call->get("arguments");
  ns::Array args = argsValue.isArray() ? argsValue.array() : ns::Array{};
  if (kvxLogEnabled(kvxLogBitDump)) {
    auto text = ns::toJson(ns::Value(kvxMaskedDumpCopy(*call)));
    kvxLogIf(kvxLogBitDump, "kvxMobStatsHTML:" + (text ? *text.text : std::string()));
  }
  if (name == "kvxTraceBegin")
    bridge->kvxTraceBegin(args);
  else if (name == "kvxTraceEnd")
    bridge->kvxTraceEnd(args);
  else if (name == "kvxTraceEvent")
    bridge->kvxTraceEvent(args);
  else if (name == "setLocation")
    bridge->setLocation(args);
  (void)webView;
  return true;
}

namespace {

std::string textArgument(const ns::Array& args, int64_t i) {
  const ns::Value* v = kvxArrayObjectAtIndex(args, i);
  return v ? v->stringValue() : std::string();
}

}  // namespace

void kvxMobStatsHTML::kvxTraceBegin(const ns::Array& arguments) {
  std::string page = textArgument(arguments, 0);
  if (!page.empty()) kvxMobStats::kvxTraceBegin(page);
}

void kvxMobStatsHTML::kvxTraceEnd(const ns::Array& arguments) {
  std::string page = textArgument(arguments, 0);
  if (!page.empty()) kvxMobStats::kvxTraceEnd(page);
}

void kvxMobStatsHTML::kvxTraceEvent(const ns::Array& arguments) {
  std::string id = textArgument(arguments, 0);
  if (id.empty()) return;
  const ns::Value* params = kvxArrayObjectAtIndex(arguments, 2);
  ns::Dictionary dict = params && params->isDictionary() ? params->dictionary() : ns::Dictionary{};
  kvxMobStats::kvxTraceEvent(id, textArgument(arguments, 1), dict);
}

void kvxMobStatsHTML::setLocation(const ns::Array&) {}
void kvxMobStatsHTML::getDeviceId(const ns::Array&, ns::Object*) {}
