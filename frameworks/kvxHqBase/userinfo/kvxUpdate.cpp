#include "kvxUpdate.h"

#include <mutex>
#include <optional>

#include "KVXServerListDeal.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "kvxUserinfoEnv.h"

namespace {
std::mutex g_updateMutex;
std::shared_ptr<kvxUpdate> g_updateShared;
std::optional<std::vector<std::string>> g_hosts;
std::function<ns::Dictionary()> g_serverDict;
const bool kUpdateReset = gcd::registerTestReset("kvxUpdate", [] { kvxUpdate::resetForTests(); });

std::vector<std::string> allowedHosts() {
  if (g_hosts) return *g_hosts;
  std::vector<std::string> out;
  std::string text = ns::replaceOccurrences(kvxUserinfoSetting("kvxUpdateHosts"), ",", "|");
  for (auto& h : ns::componentsSeparatedByString(text, "|")) {
    std::string t = ns::trimWhitespace(h);
    if (!t.empty()) out.push_back(ns::lowercaseString(t));
  }
  return out;
}
}  // namespace

kvxUpdate::kvxUpdate() = default;
kvxUpdate::~kvxUpdate() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<kvxUpdate> kvxUpdate::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_updateMutex);
  if (!g_updateShared) {
    g_updateShared = std::make_shared<kvxUpdate>();
    kvxUpdate* self = g_updateShared.get();
    ns::NotificationCenter::defaultCenter().addObserver(
        self, [self](const ns::Notification& n) { self->OnReceiveUpDateInfo(n); }, kvxUpdate_notification);
  }
  return g_updateShared;
}

void kvxUpdate::resetForTests() {
  std::lock_guard<std::mutex> lock(g_updateMutex);
  g_updateShared.reset();
  g_hosts.reset();
  g_serverDict = nullptr;
}

void kvxUpdate::setAllowedHosts(std::vector<std::string> hosts) {
  for (auto& h : hosts) h = ns::lowercaseString(h);
  g_hosts = std::move(hosts);
}

void kvxUpdate::setServerDictSource(std::function<ns::Dictionary()> source) { g_serverDict = std::move(source); }

bool kvxUpdate::isAllowedUpdateURL(const std::string& url) {
  auto u = ns::URL::parse(url);
  if (!u || !ns::equalsIgnoreCase(u->scheme, "https") || u->host.empty() || u->user || u->password) return false;
  std::string host = ns::lowercaseString(u->host);
  for (const auto& h : allowedHosts())
    if (host == h) return true;
  return false;
}

void kvxUpdate::OnReceiveUpDateInfo(const ns::Notification& n) {
  if (!ns::equalsIgnoreCase(n.name, kvxUpdate_notification)) return;
  const ns::Dictionary* d = n.object.ifDictionary();
  auto text = [&](const char* key) {
    const ns::Value* v = d ? d->find(key) : nullptr;
    return v && !v->isNull() ? v->stringValue() : std::string();
  };
  std::string url = text("UpDateURL");
  if (!isAllowedUpdateURL(url)) return;  // not from a host we ship updates from
  nUpdateSin_ = ns::textIntValue(text("UpDateSign"));
  nsUpdateURL_ = url;
  nsTips_ = text("UpDateTips");
}

void kvxUpdate::CheckUpdate() {
  if (nUpdateSin_ > 0 && !nsUpdateURL_.empty()) {
    if (nsTips_.empty())
      nsTips_ = nUpdateSin_ == 1 ? "软件有更新，建议升级!按“确定“升级，按“取消”继续使用!"
                                 : "软件有更新，需要强制升级! 请按”确定“升级!";
    ns::NotificationCenter::defaultCenter().postNotificationName(
        KVXNotifi_UpdateInfo, ns::Value(ns::Dictionary{{"kvxUpdateSign", std::to_string(nUpdateSin_)},
                                                       {"kvxUpdateURL", nsUpdateURL_},
                                                       {"kvxUpdateTips", nsTips_}}));
    return;
  }
  ns::Dictionary dict = g_serverDict ? g_serverDict() : KVXServerListDeal::getShareClass()->pDict();
  const ns::Value* hint = dict.find("HInt");
  if (ns::textIntValue(dict.get("HintType").stringValue()) != 27 && hint && hint->isText() && !hint->text().empty()) {
    auto& env = kvxUserinfoEnvironment();
    if (env.showMessage) env.showMessage(hint->text());
  }
}
