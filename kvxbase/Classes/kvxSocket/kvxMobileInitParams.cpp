#include "kvxMobileInitParams.h"

#include "foundation/Bundle.h"
#include "kvxBodyCoder.h"

namespace {
std::mutex g_mutex;
std::shared_ptr<kvxMobileInitParams> g_share;
bool g_freed = false;
}  // namespace

// Until the framework's string-table helpers are in place, the tables are looked up in the
// framework bundle named by the start-up parameters and then in the main bundle.
std::string kvxSocketTableString(const std::string& table, const std::string& key, const std::string& def) {
  auto main = ns::Bundle::mainBundle();
  if (!main) return def;
  std::string name = "kvx_iphone";
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_share) name = g_share->g_nsBundlename();
  }
  if (auto sub = main->subBundle(name))
    if (auto v = sub->stringForKey(key, table)) return *v;
  if (auto v = main->stringForKey(key, table)) return *v;
  return def;
}

int64_t kvxSocketTableInt(const std::string& table, const std::string& key, int64_t def) {
  std::string s = kvxSocketTableString(table, key, "");
  if (s.empty()) return def;
  return ns::textIntegerValue(s);
}

kvxMobileInitParams::kvxMobileInitParams() { initdata(); }

void kvxMobileInitParams::initdata() { kvxSetBodyEncodeForm(g_bkvxEncode_, g_nkvxProtocol_); }

std::shared_ptr<kvxMobileInitParams> kvxMobileInitParams::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_share && !g_freed) g_share = std::make_shared<kvxMobileInitParams>();
  return g_share;
}

void kvxMobileInitParams::freeShareInstance() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_share.reset();
  g_freed = true;
}

void kvxMobileInitParams::resetForTests() {
  std::shared_ptr<kvxMobileInitParams> old;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    old = std::move(g_share);
    g_freed = false;
  }
  kvxSetBodyEncodeForm(true, 2013);
}

void kvxMobileInitParams::setG_nsBundlename(const std::string& name) {
  g_nsBundlename_ = name;
  setG_nkvxProtocol(static_cast<int16_t>(kvxSocketTableInt("kvxappsys", "kvxapp_protocol", 2013)));
  g_Http_MAX_AGE_ = static_cast<int32_t>(kvxSocketTableInt("kvxapphttp", "kvxapp_http_maxage", 1800));
  g_nsJhAction_ = kvxSocketTableString("kvxappsys", "kvxapp_jhaction", "2");
  bShowProgress_ = kvxSocketTableInt("kvxapphttp", "kvxapp_showprogress", 0) > 0;
}

void kvxMobileInitParams::setG_nkvxProtocol(int16_t v) {
  g_nkvxProtocol_ = v;
  kvxSetBodyEncodeForm(g_bkvxEncode_, g_nkvxProtocol_);
}

void kvxMobileInitParams::setG_bkvxEncode(bool v) {
  g_bkvxEncode_ = v;
  kvxSetBodyEncodeForm(g_bkvxEncode_, g_nkvxProtocol_);
}
