#include "kvxHTTPData.h"

#include <atomic>

#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "kvxHttpPrivate.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxNSLocation.h"
#include "kvxNewMSParse.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"

namespace {
std::mutex g_hTTPDataShareMutex;
std::shared_ptr<kvxHTTPData> g_hTTPDataShare;
std::function<std::optional<uint16_t>()> g_portProvider;
std::atomic<bool> g_interfaceVersion2{false};

// The channel layer below keeps the tokens of accepted answers here, for the pages.
const bool kPageValues = (kvxNewMSParse::setPageValueStore([](const std::string& name, const std::string& value) {
                            kvxHTTPData::getShareInstance()->setlocalValue(name, value);
                          }),
                          true);

std::optional<std::string> textOf(const std::optional<ns::Value>& v) {
  if (!v || v->isNull()) return std::nullopt;
  if (v->isText()) return v->text();
  if (v->isNumber()) return v->description();
  return std::nullopt;
}

// The store's optional hooks, looked up once per pass: a request of a hundred fields asks
// the filter hook a hundred times. The argument lists of one and two values are kept for
// the pass (no hook keeps its arguments past the call).
class Hooks {
 public:
  explicit Hooks(std::shared_ptr<kvxHTTPData> self) : self_(std::move(self)) {}
  std::optional<ns::Value> call(const char* selector, ns::Array args) {
    kvxSelectorFunction& fn = find(selector);
    if (!fn) return std::nullopt;
    return fn(*self_, args);
  }
  std::optional<ns::Value> call(const char* selector, std::string_view arg) {
    kvxSelectorFunction& fn = find(selector);
    if (!fn) return std::nullopt;
    one_.resize(1);
    setText(one_[0], arg);
    return fn(*self_, one_);
  }
  // second is the pass's login, one object that outlives the pass: copied once.
  std::optional<ns::Value> call(const char* selector, std::string_view arg, const ns::Value& second) {
    kvxSelectorFunction& fn = find(selector);
    if (!fn) return std::nullopt;
    two_.resize(2);
    setText(two_[0], arg);
    if (second_ != &second) {
      two_[1] = second;
      second_ = &second;
    }
    return fn(*self_, two_);
  }
  kvxHTTPData& store() { return *self_; }

 private:
  kvxSelectorFunction& find(const char* selector) {
    for (auto& [name, fn] : found_)
      if (name == selector) return fn;
    found_.emplace_back(selector, kvxFindSelector(self_.get(), selector));
    return found_.back().second;
  }
  // A kept argument holding a text takes the next text in its own storage (a hundred
  // fields a request): no value made and destroyed a call.
  static void setText(ns::Value& slot, std::string_view text) {
    if (const std::string* held = slot.ifText())
      const_cast<std::string*>(held)->assign(text);  // slot itself is not const
    else slot = ns::Value(std::string(text));
  }
  std::shared_ptr<kvxHTTPData> self_;
  std::vector<std::pair<const char*, kvxSelectorFunction>> found_;
  ns::Array one_, two_;
  const ns::Value* second_ = nullptr;
};

// A filter hook's answer read as a number is 1 (the common answers "0" and "1" read without
// the number scanner).
bool isOne(std::string_view answer) {
  if (answer.size() == 1) return answer[0] == '1';
  return ns::textIntValue(answer) == 1;
}

bool truthy(const std::optional<ns::Value>& v) {
  if (!v || v->isNull()) return false;
  if (v->isText()) return ns::textBoolValue(v->text());
  if (v->isNumber()) return v->boolValue();
  return true;
}

// The actual key of the dictionary that equals name ignoring case; nullopt when none.
std::optional<std::string> keyIgnoringCase(const ns::Dictionary& dict, std::string_view name) {
  if (dict.contains(name)) return std::string(name);
  std::optional<std::string> hit;
  for (const auto& [key, value] : dict)
    if (kvxEqualsIgnoringCase(key, name)) hit = key;
  return hit;
}

void mergeInto(ns::Dictionary& target, const ns::Dictionary& extra) {
  for (const auto& [key, value] : extra) setKvxObject(target, value, key);
}

// Fills the placeholders of one field's text.
void fillPlaceholders(std::string& text, Hooks& hooks, const ns::Value& login, bool& met) {
  size_t at = text.find("($");
  while (at != std::string::npos && !text.empty()) {
    size_t close = text.find(')', at);
    if (close == std::string::npos) break;
    std::string placeholder = text.substr(at, close - at + 1);
    std::string name = text.substr(at + 2, close - at - 2);
    std::optional<std::string> value = textOf(hooks.call("getlocalValueExten:withJyLoginInfo:", name, login));
    if (!value) value = hooks.store().getlocalValue(name);
    if (!value) value = hooks.store().getmapValue(name);
    size_t next;
    if (value) {
      text = kvxReplaceAllIgnoringCase(text, placeholder, *value);
      met = true;
      next = at + value->size();
    } else {
      next = close + 1;
    }
    at = text.find("($", next);
  }
}
}  // namespace

namespace {
// Each test starts with no shared instance: a login or a local value one case stored would
// otherwise reach the next.
[[maybe_unused]] const bool kHTTPDataTestReset = gcd::registerTestReset("kvxHTTPData", [] { kvxHTTPData::resetForTests(); });
}  // namespace

std::shared_ptr<kvxHTTPData> kvxHTTPData::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_hTTPDataShareMutex);
  if (!g_hTTPDataShare) {
    g_hTTPDataShare = std::make_shared<kvxHTTPData>();
    g_hTTPDataShare->initdata();
  }
  return g_hTTPDataShare;
}

void kvxHTTPData::freeShareInstance() {
  std::lock_guard<std::mutex> lock(g_hTTPDataShareMutex);
  g_hTTPDataShare.reset();
}

void kvxHTTPData::resetForTests() {
  freeShareInstance();
  std::lock_guard<std::mutex> lock(g_hTTPDataShareMutex);
  g_portProvider = nullptr;
}

void kvxHTTPData::setWebServerPortProvider(std::function<std::optional<uint16_t>()> provider) {
  std::lock_guard<std::mutex> lock(g_hTTPDataShareMutex);
  g_portProvider = std::move(provider);
}

void kvxHTTPData::setlocalValue(std::string_view name, const std::optional<std::string>& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (value)
    httplocalvalue_.set(name, *value);
  else
    httplocalvalue_.remove(name);
  localIndex_.valid = false;
}

void kvxHTTPData::setLocalValue(const ns::Dictionary& values) {
  if (values.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [key, value] : values) {
    if (value.isNull()) continue;
    httplocalvalue_.set(ns::uppercaseString(key), value.isText() ? value.text() : value.description());
  }
  localIndex_.valid = false;
}

std::optional<std::string> kvxHTTPData::getlocalValue(std::string_view name) const {
  const std::string lowerText = kvxLowercaseASCII(name);
  const std::string_view lower = lowerText;  // compared by length first
  if (lower == "devicemodel") {
    dev::DeviceFacts f = dev::facts();
    return f.model + f.systemVersion;
  }
  if (lower == "maxcount") return kvxAppSysString("kvxapp_maxcount", "20");
  if (lower == "mobilecode") {
    ns::Value v = kvxKeyChain::load("com.kvx.logmobile");
    if (v.isNull()) return std::nullopt;
    return v.stringValue();
  }
  if (lower == "kvxudid") return dev::identifierForVendor();
  if (lower == "webserverport") {
    std::function<std::optional<uint16_t>()> provider;
    {
      std::lock_guard<std::mutex> lock(g_hTTPDataShareMutex);
      provider = g_portProvider;
    }
    auto port = provider ? provider() : std::nullopt;
    if (!port) return std::nullopt;
    return std::to_string(*port);
  }
  if (lower == "kvxgpsx" || lower == "kvxgpsy") {
    // The service as made, without starting a new location cycle from a lookup.
    auto location = kvxNSLocation::initShareClass();
    if (!location->bGetOk()) return std::string();
    return lower == "kvxgpsx" ? location->strGpsX() : location->strGpsY();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const ns::Value* v = findIgnoringCase(httplocalvalue_, localIndex_, name, lowerText);
  if (!v || v->isNull()) return std::nullopt;
  return v->stringValue();
}

const ns::Value* kvxHTTPData::findIgnoringCase(const ns::Dictionary& table, CaseIndex& index, std::string_view name,
                                               const std::string& lower) {
  // As kvxFindIgnoringCaseKey answers: the key as given, else the last key of another case.
  if (const ns::Value* v = table.find(name)) return v;
  if (!index.valid) {
    index.at.clear();
    size_t i = 0;
    for (const auto& entry : table) index.at[kvxLowercaseASCII(entry.first)] = i++;
    index.valid = true;
  }
  auto it = index.at.find(lower);
  if (it == index.at.end()) return nullptr;
  return &(table.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
}

ns::Dictionary kvxHTTPData::localValues() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return httplocalvalue_;
}

void kvxHTTPData::setMapValue(const ns::Dictionary& values) {
  if (values.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [key, value] : values) {
    if (isHttpUseAddKey(key)) continue;
    const ns::Value* v = kvxFindIgnoringCaseKey(values, key);
    if (!v || v->isNull()) continue;
    httpmapvalue_.set(ns::uppercaseString(key), v->isText() ? v->text() : v->description());
  }
  mapIndex_.valid = false;
}

std::optional<std::string> kvxHTTPData::getmapValue(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ns::Value* v = findIgnoringCase(httpmapvalue_, mapIndex_, name, kvxLowercaseASCII(name));
  if (!v || v->isNull()) return std::nullopt;
  return v->stringValue();
}

ns::Dictionary kvxHTTPData::getHTTPMapValue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return httpmapvalue_;
}

ns::Dictionary& kvxHTTPData::getHTTPMapValue(ns::Dictionary& dict) const {
  std::vector<std::string> keys = dict.keys();
  for (const std::string& key : keys) {
    if (isHttpUseAddKey(key)) continue;
    if (auto v = getmapValue(key)) dict.set(ns::uppercaseString(key), *v);
  }
  return dict;
}

bool kvxHTTPData::isHttpUseAddKey(std::string_view key) {
  // Asked of every field of a request: a key of another length is none of them.
  if (key.size() != 13 && key.size() != 15) return false;
  return kvxEqualsIgnoringCase(key, "KVXREQUESTPARAM") || kvxEqualsIgnoringCase(key, "KVXREQUESTURL") ||
         kvxEqualsIgnoringCase(key, "KVXREQUESTCRC") || kvxEqualsIgnoringCase(key, "kvxIphoneReSend");
}

bool kvxHTTPData::isPageReadable(std::string_view name, kvxHTTPCaller caller) {
  if (caller == kvxHTTPCaller::Native) return true;
  // The trade password is for the counter only; no page reads it back.
  if (kvxEqualsIgnoringCase(name, "password")) return false;
  bool token = kvxEqualsIgnoringCase(name, "token") || kvxEqualsIgnoringCase(name, "kvxpid") ||
               kvxEqualsIgnoringCase(name, "user_token") ||
               (name.size() > 9 && kvxEqualsIgnoringCase(name.substr(0, 9), "KVXTOKEN_"));
  return !token || caller == kvxHTTPCaller::LocalPage;
}

bool kvxHTTPData::getlocalValue(ns::Dictionary& result, const ns::Dictionary& names, int64_t tokenType,
                                kvxHTTPCaller caller) {
  Hooks hooks(getShareInstance());
  ns::Value login = hooks.call("getHTTPJYLoginInfo:", {ns::Value(tokenType)}).value_or(ns::Value());
  if (names.empty()) return false;
  bool any = false;
  for (const auto& [key, def] : names) {
    if (kvxLogEnabled(kvxLogBitTrace)) kvxLogIf(kvxLogBitTrace, "遍历KEY的值: " + key);
    if (isHttpUseAddKey(key)) continue;
    std::optional<std::string> value;
    if (isPageReadable(key, caller)) {
      value = textOf(hooks.call("getlocalValueExten:withJyLoginInfo:", key, login));
      if (!value) value = hooks.store().getlocalValue(key);
    }
    if (value) {
      result.set(ns::uppercaseString(key), *value);
      any = true;
    } else if (!def.isNull()) {
      result.set(ns::uppercaseString(key), def);
    }
  }
  return any;
}

bool kvxHTTPData::replaceValue(ns::Dictionary& target, const ns::Dictionary& fields, int64_t tokenType) {
  Hooks hooks(getShareInstance());
  ns::Value login = hooks.call("getHTTPJYLoginInfo:", {ns::Value(tokenType)}).value_or(ns::Value());
  if (fields.empty()) return false;
  const ns::Value* action = kvxFindIgnoringCaseKey(fields, "action");
  const bool letAll = truthy(hooks.call("isNeedFilterAction:", {action ? *action : ns::Value()}));
  bool met = false, sign = false, file = false;
  // Into an empty request the fields go as a list made into the dictionary at the end (its
  // keys are the fields' keys, each once): one index built, not one grown entry by entry.
  const bool fresh = target.empty();
  std::vector<ns::Dictionary::Entry> entries;
  if (fresh) entries.reserve(fields.size());
  for (const auto& [key, value] : fields) {
    if (kvxLogEnabled(kvxLogBitTrace)) kvxLogIf(kvxLogBitTrace, "遍历KEY的值: " + key);
    if (isHttpUseAddKey(key)) continue;
    if (kvxEqualsIgnoringCase(key, "signature")) sign = true;
    if (kvxEqualsIgnoringCase(key, "kvxfiledata")) file = true;
    bool pass = letAll;
    if (!pass) {
      const std::optional<ns::Value> answer = hooks.call("isHttpFilterKeyReturnString:", key);
      if (const std::string* t = answer ? answer->ifText() : nullptr; t && !t->empty()) pass = !isOne(*t);
      else if (std::optional<std::string> number = answer && !t ? textOf(answer) : std::nullopt;
               number && !number->empty())
        pass = !isOne(*number);
      else pass = !truthy(hooks.call("isHttpFilterKey:", key));
    }
    if (!pass || !value.isText() || value.text().empty()) continue;
    std::string text = value.text();
    fillPlaceholders(text, hooks, login, met);
    if (fresh) entries.emplace_back(key, ns::Value(std::move(text)));
    else target.set(key, ns::Value(std::move(text)));
  }
  if (fresh) target = ns::Dictionary(std::move(entries));
  if (file) {
    if (auto fileKey = keyIgnoringCase(target, "kvxfiledata")) {
      auto answer = hooks.call("kvxDealFileData:", {ns::Value(target)});
      if (answer && answer->isText())
        target.set(*fileKey, *answer);
      else if (answer && answer->isDictionary())
        mergeInto(target, answer->dictionary());
    }
  }
  if (sign) {
    kvxLogIf(kvxLogBitTrace, "*************需要签名，调用上层签名函数*****************");
    if (const ns::Value* original = kvxFindIgnoringCaseKey(target, "original")) {
      auto answer = hooks.call("kvxSignatureData:", {*original});
      if (answer && answer->isText())
        target.set(keyIgnoringCase(target, "signature").value_or("signature"), *answer);
      else if (answer && answer->isDictionary())
        mergeInto(target, answer->dictionary());
    } else {
      kvxLogIf(kvxLogBitTrace, "*******************原文数据为空，不调用签名***********************");
    }
  }
  hooks.call("kvxReplaceData:", {ns::Value(std::make_shared<kvxHTTPMutableFields>(target))});
  return met;
}

bool kvxPagesUseInterfaceVersion2() { return g_interfaceVersion2.load(); }
void kvxSetPagesUseInterfaceVersion2(bool on) { g_interfaceVersion2.store(on); }
