/*
 * Holds the engine's settings: an XML resource overlaid with items set in code, read through typed
 * getters, several of which cache what they derive. The shared instance is built at first use, and
 * items set before that wait in a global dictionary to be merged into it. A value given to a
 * setter stands until mergeItems clears the caches. g_configMutex guards the instance and the
 * waiting items, mu_ the caches; where both are needed, g_configMutex is taken first.
 * applyToStorageAndModel copies the current values into the model context and the database
 * settings.
 */
#include "JQIMSDKConfig.h"

#include <functional>

#include "JQIMDBManager.h"
#include "JQIMManager.h"
#include "JQIMModelContext.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKUserSet.h"
#include "JQIMStringHelper.h"
#include "JQIMXmlHelper.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "foundation/RigDeadline.h"

namespace {

std::mutex g_configMutex;
std::shared_ptr<JQIMSDKConfig> g_config;
// Outlives any one instance: collects the items of every setItemsOverFile call, so that an
// instance created later receives them too.
ns::Dictionary g_itemsOverFile;

// Only the initializer matters: it registers the reset while static objects are set up.
[[maybe_unused]] const bool kConfigReset = gcd::registerTestReset("JQIMSDKConfig", [] { JQIMSDKConfig::resetForTests(); });

// Leading decimal integer of a text (blanks and a sign allowed; no digits: 0).
int64_t leadingInteger(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Stops before the next digit could overflow and keeps the digits read so far. A longer number
    // is thus cut short, not clamped to the maximum.
    if (v > (INT64_MAX - 9) / 10) break;
    v = v * 10 + (s[i] - '0');
  }
  return neg ? -v : v;
}

// Expects host:port without a scheme, because the host ends at the first colon: "im.local:5222"
// gives "im.local" here and 5222 from portPart. Without a colon the whole text is the host.
std::string hostPart(const std::string& url) { return url.substr(0, url.find(':')); }
int64_t portPart(const std::string& url) {
  size_t c = url.rfind(':');
  // Without a colon the whole text is read as a number, so "5222" gives 5222 and a bare host name
  // that starts with a letter gives 0.
  return leadingInteger(c == std::string::npos ? url : url.substr(c + 1));
}

}  // namespace

// An "environment" entry in env.plist selects another resource: "test" leads to
// JQIMSDKConfiguration_test.xml. A missing or empty entry leaves the plain name; a suffixed file
// that is missing does not lead back to it.
ns::Dictionary JQIMSDKLoadConfiguration() {
  auto bundle = ns::Bundle::mainBundle();
  std::string name = "JQIMSDKConfiguration";
  if (auto envPath = bundle->pathForResource("env", "plist")) {
    if (auto plist = ns::readPlistFile(*envPath); plist && plist->isDictionary()) {
      const ns::Value* env = plist->dictionary().find("environment");
      if (env && !JQIMStringHelper::isEmpty(env)) name += "_" + env->stringValue();
    }
  }
  return JQIMXmlHelper::parseXmlToDictionary(bundle->pathForResource(name, "xml"));
}

std::shared_ptr<JQIMSDKConfig> JQIMSDKConfig::shareInstance() {
  std::lock_guard<std::mutex> l(g_configMutex);
  if (!g_config) {
    // Loading happens under g_configMutex, so concurrent first callers share one instance. Nothing
    // called from here may call shareInstance again, since the mutex is not recursive.
    g_config = std::make_shared<JQIMSDKConfig>(JQIMSDKLoadConfiguration());
    g_config->mergeItems(g_itemsOverFile);
  }
  return g_config;
}

void JQIMSDKConfig::resetForTests() {
  std::lock_guard<std::mutex> l(g_configMutex);
  g_config.reset();
  g_itemsOverFile = ns::Dictionary();
}

void JQIMSDKConfig::setItemsOverFile(const ns::Dictionary& items) {
  std::lock_guard<std::mutex> l(g_configMutex);
  for (const auto& [key, value] : items) g_itemsOverFile.set(key, value);
  // An existing instance needs only the new items, as it already took the earlier ones.
  if (g_config) g_config->mergeItems(items);
}

void JQIMSDKConfig::mergeItems(const ns::Dictionary& items) {
  // An empty merge leaves the caches alone, including values given through setters.
  if (items.empty()) return;
  std::lock_guard<std::mutex> l(mu_);
  for (const auto& [key, value] : items) sets_.set(key, value);
  // Everything derived from the old items is dropped so that the next getter reads the merged
  // ones. This also discards values given through setters.
  xmppHostName_ = xmppDomain_ = mqttHostName_ = fileUpDownUrl_ = generalUrl_ = httpPushUrl_ = pushAppKey_ =
      pushAppSecret_ = std::nullopt;
  xmppPort_ = mqttPort_ = 0;
  userTypeTable_.reset();
}

JQIMSDKConfig::JQIMSDKConfig(ns::Dictionary sets) : sets_(std::move(sets)) {}

JQIMSDKConfig::Text JQIMSDKConfig::getConfigByKey(std::string_view key) const {
  if (key.empty() || key == "null") return std::nullopt;
  const ns::Value* v = sets_.find(key);
  // A null entry counts as absent, while an empty text is returned as a present value.
  if (!v || v->isNull()) return std::nullopt;
  return v->stringValue();
}

bool JQIMSDKConfig::boolKey(std::string_view key, bool absent) const {
  const ns::Value* v = sets_.find(key);
  if (!v || JQIMStringHelper::isEmpty(v)) return absent;
  return v->boolValue();
}

// Reads a list of name:number items separated by '|'. "sys:102:x|room|push:105" gives sys 102 and
// push 105: text after a second colon is ignored and "room" is skipped. A repeated name keeps its
// last number.
std::map<std::string, int64_t> JQIMSDKConfig::getADicByKey(std::string_view key) const {
  std::map<std::string, int64_t> out;
  auto text = getConfigByKey(key);
  if (!text) return out;
  size_t pos = 0;
  while (pos <= text->size()) {
    size_t end = text->find('|', pos);
    if (end == std::string::npos) end = text->size();
    std::string item = text->substr(pos, end - pos);
    size_t colon = item.find(':');
    // An item without a number has no place in the table.
    if (colon != std::string::npos) {
      std::string rest = item.substr(colon + 1);
      out[item.substr(0, colon)] = leadingInteger(rest.substr(0, rest.find(':')));
    }
    // After the last item this is one past the text size, which ends the loop; an empty text makes
    // one pass and adds nothing.
    pos = end + 1;
  }
  return out;
}

// Configured numbers win over the defaults below, and a name found in neither gives 0. The table
// is read once and kept until mergeItems drops it.
int64_t JQIMSDKConfig::getUserType(std::string_view name) const {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (!userTypeTable_) {
      // Runs with mu_ held, so userTypes must not take that lock.
      auto read = userTypes();
      userTypeTable_.emplace(read.begin(), read.end());
    }
    if (auto it = userTypeTable_->find(name); it != userTypeTable_->end()) return it->second;
  }
  static const std::map<std::string, int64_t, std::less<>> defaults = {
      {"default", 100}, {"off", 101}, {"sys", 102}, {"room", 103}, {"group", 104}, {"push", 105}, {"folder", 106}};
  if (auto it = defaults.find(name); it != defaults.end()) return it->second;
  return 0;
}

// derive runs with mu_ held and must not call a getter that locks it. An absent result is not
// remembered: the slot stays empty and the next call derives again.
JQIMSDKConfig::Text JQIMSDKConfig::cachedText(Text& slot, const std::function<Text()>& derive) {
  std::lock_guard<std::mutex> l(mu_);
  if (!slot) slot = derive();
  return slot;
}

int64_t JQIMSDKConfig::cachedPort(int64_t& slot, std::string_view urlKey) {
  std::lock_guard<std::mutex> l(mu_);
  // Zero marks a port not yet read, so setting a port to 0 makes the next call read the URL again.
  if (slot == 0)
    if (auto url = getConfigByKey(urlKey)) slot = portPart(*url);
  return slot;
}

// Each use defines a getter that reads the key once and a setter that overrides it. Setting
// nullopt returns the getter to the configured value.
#define JQIM_CACHED_KEY(getter, setter, slot, key)                                             \
  JQIMSDKConfig::Text JQIMSDKConfig::getter() {                                                \
    return cachedText(slot, [this] { return getConfigByKey(key); });                           \
  }                                                                                            \
  void JQIMSDKConfig::setter(Text v) {                                                         \
    std::lock_guard<std::mutex> l(mu_);                                                        \
    slot = std::move(v);                                                                       \
  }
JQIM_CACHED_KEY(fileUpDownUrl, setFileUpDownUrl, fileUpDownUrl_, "fileUpDownUrl")
JQIM_CACHED_KEY(generalUrl, setGeneralUrl, generalUrl_, "generalUrl")
JQIM_CACHED_KEY(httpPushUrl, setHttpPushUrl, httpPushUrl_, "httpPushUrl")
JQIM_CACHED_KEY(pushAppKey, setPushAppKey, pushAppKey_, "pushAppKey")
JQIM_CACHED_KEY(pushAppSecret, setPushAppSecret, pushAppSecret_, "pushAppSecret")
#undef JQIM_CACHED_KEY

JQIMSDKConfig::Text JQIMSDKConfig::xmppHostName() {
  return cachedText(xmppHostName_, [this]() -> Text {
    auto url = getConfigByKey("xmppUrl");
    return url ? Text(hostPart(*url)) : std::nullopt;
  });
}
void JQIMSDKConfig::setXmppHostName(Text v) {
  std::lock_guard<std::mutex> l(mu_);
  xmppHostName_ = std::move(v);
}
int64_t JQIMSDKConfig::xmppPort() { return cachedPort(xmppPort_, "xmppUrl"); }
void JQIMSDKConfig::setXmppPort(int64_t v) {
  std::lock_guard<std::mutex> l(mu_);
  xmppPort_ = v;
}
JQIMSDKConfig::Text JQIMSDKConfig::mqttHostName() {
  return cachedText(mqttHostName_, [this]() -> Text {
    auto url = getConfigByKey("mqttUrl");
    return url ? Text(hostPart(*url)) : std::nullopt;
  });
}
void JQIMSDKConfig::setMqttHostName(Text v) {
  std::lock_guard<std::mutex> l(mu_);
  mqttHostName_ = std::move(v);
}
int64_t JQIMSDKConfig::mqttPort() { return cachedPort(mqttPort_, "mqttUrl"); }
void JQIMSDKConfig::setMqttPort(int64_t v) {
  std::lock_guard<std::mutex> l(mu_);
  mqttPort_ = v;
}

JQIMSDKConfig::Text JQIMSDKConfig::xmppDomain() {
  // Fetched before cachedText, not inside its lambda, where locking mu_ a second time would
  // deadlock.
  Text host = xmppHostName();
  Text d = cachedText(xmppDomain_, [this] { return getConfigByKey("xmppDomain"); });
  // The host stands in for a missing or empty domain but is not stored in the slot, so a later
  // setXmppHostName still shows here.
  if (!d || d->empty()) return host;
  return d;
}
void JQIMSDKConfig::setXmppDomain(Text v) {
  std::lock_guard<std::mutex> l(mu_);
  xmppDomain_ = std::move(v);
}

JQIMSDKConfig::Text JQIMSDKConfig::reachabilityHostName() {
  auto h = getConfigByKey("reachabilityHost");
  return h ? h : xmppHostName();
}

int64_t JQIMSDKConfig::mode() const {
  // The mode entry counts only when modeObj is present as well; otherwise the result is 0.
  if (!sets_.contains("modeObj")) return 0;
  auto m = getConfigByKey("mode");
  return m ? leadingInteger(*m) : 0;
}

double JQIMSDKConfig::keepAliveInterval() const {
  const ns::Value* v = sets_.find("keepAliveInterval");
  // The default covers only an absent or null entry. Text without leading digits gives 0, and a
  // fraction is cut off: "45.9" gives 45.
  if (!v || v->isNull()) return 30.0;
  return static_cast<double>(leadingInteger(v->stringValue()));
}

double JQIMSDKConfig::keepAliveTimeout() const {
  const ns::Value* v = sets_.find("keepAliveTimeout");
  if (!v || v->isNull()) return 10.0;
  return static_cast<double>(leadingInteger(v->stringValue()));
}

double JQIMSDKConfig::answerDeadline(double own) {
  // Read once per process, at the first call; later changes to the variable are not seen.
  static const double rig = ns::rigSeconds("KVX_IM_ANSWER_DEADLINE");
  return ns::rigDeadline(rig, own);
}

void JQIMSDKConfig::setDataDecoder(const std::string& className) {
  JQIMCallLog::note("setDataDecoder", {ns::Value(className)});
  std::lock_guard<std::mutex> l(mu_);
  dataDecoder_ = className;
}

// Passes on a snapshot: settings changed afterwards, or another login name, reach the model and
// the database only when this runs again.
void JQIMSDKConfig::applyToStorageAndModel() {
  auto& ctx = JQIMModelContext::shareInstance();
  // Starts from the current settings so that fields not assigned here keep their values.
  JQIMModelContext::Settings s = ctx.settings();
  s.xmppDomain = xmppDomain().value_or("");
  s.appkey = appkey().value_or("");
  s.fileUpDownUrl = fileUpDownUrl().value_or("");
  s.isNeedMessageReceipt = isNeedMessageReceipt();
  s.userTypes = getConfigByKey("userTypes").value_or("");
  // Emptied first, or a repeated call would append the same channels again.
  s.channels.clear();
  for (const auto& [name, number] : channels()) s.channels.emplace_back(name, number);
  s.loginUserName = JQIMSDKHelper::getLoginUserName();
  ctx.setSettings(std::move(s));
  ctx.setMsgIdGenerator([] { return JQIMSDKUserSet::shareInstance()->generateMsgId(); });
  // The decoders check withdrawals, deletions and senders against the store; without one
  // every withdrawal was refused.
  if (!ctx.store()) ctx.setStore(std::make_shared<JQIMDBModelStore>());
  // Changed as a copy and written back for the same reason as the model settings.
  JQIMDBSettings db = JQIMDBManager::settings();
  db.isNeedDB = isNeedDB();
  db.isNeedDBEncrypt = boolKey("isNeedDBEncrypt", false);
  JQIMDBManager::setSettings(db);
}
