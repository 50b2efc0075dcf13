#include "JQIMManager.h"

#include <algorithm>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"

namespace {

std::vector<JQIMCallLog::Call> g_calls;
std::map<std::string, std::deque<int64_t>> g_results;
std::shared_ptr<JQIMManager> g_manager;
std::shared_ptr<JQIMSDKConfig> g_config;
std::shared_ptr<JQIMSDKUserSet> g_userSet;
std::optional<std::string> g_loginUser;

[[maybe_unused]] const bool kManagerReset = gcd::registerTestReset("JQIM core facades", [] {
  JQIMCallLog::resetForTests();
  JQIMManager::resetForTests();
  JQIMSDKConfig::resetForTests();
  JQIMSDKUserSet::resetForTests();
  JQIMSDKHelper::setLoginUserName(std::nullopt);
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

std::shared_ptr<JQIMSDKConfig> JQIMSDKConfig::shareInstance() {
  if (!g_config) g_config = std::make_shared<JQIMSDKConfig>();
  return g_config;
}
void JQIMSDKConfig::resetForTests() { g_config.reset(); }
void JQIMSDKConfig::setDataDecoder(const std::string& className) {
  JQIMCallLog::note("setDataDecoder", {ns::Value(className)});
  dataDecoder_ = className;
}

std::shared_ptr<JQIMSDKUserSet> JQIMSDKUserSet::shareInstance() {
  if (!g_userSet) g_userSet = std::make_shared<JQIMSDKUserSet>();
  return g_userSet;
}
void JQIMSDKUserSet::resetForTests() { g_userSet.reset(); }

std::optional<std::string> JQIMSDKHelper::getLoginUserName() { return g_loginUser; }
void JQIMSDKHelper::setLoginUserName(std::optional<std::string> name) { g_loginUser = std::move(name); }
