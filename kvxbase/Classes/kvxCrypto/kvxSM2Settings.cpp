#include "kvxSM2Settings.h"

#include <mutex>

#include "kvxCipherSettings.h"

namespace {

std::mutex g_lock;
std::shared_ptr<const kvxSM2Settings> g_settings;

bool valid(const kvxSM2Settings& s) {
  if (s.sealingKey.size() != 16) return false;
  if (s.resourceKey.size() != 32) return false;
  for (char c : s.resourceKey)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

kvxSM2Settings kvxSM2SettingsDefaults() {
  kvxSM2Settings s;
  static const char kSeal[] = "kvx.sm2.rA.seal!";
  s.sealingKey.assign(kSeal, kSeal + 16);
  s.resourceKey = "31415926535897932384626433832795";
  return s;
}

std::shared_ptr<const kvxSM2Settings> kvxCurrentSM2Settings() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_settings) g_settings = std::make_shared<const kvxSM2Settings>(kvxSM2SettingsDefaults());
  return g_settings;
}

bool kvxSetSM2Settings(const kvxSM2Settings& settings) {
  if (!valid(settings)) return false;
  auto next = std::make_shared<const kvxSM2Settings>(settings);
  std::lock_guard<std::mutex> lock(g_lock);
  g_settings = std::move(next);
  return true;
}

bool kvxApplySM2Settings(const ns::Dictionary& dict) {
  kvxSM2Settings s = *kvxCurrentSM2Settings();
  if (const ns::Value* v = dict.find(kKvxSM2SealingKey)) {
    if (!v->isText() || !kvxHexDecode(v->text(), s.sealingKey)) return false;
  }
  if (const ns::Value* v = dict.find(kKvxSM2ResourceKey)) {
    if (!v->isText()) return false;
    s.resourceKey = v->text();
  }
  return kvxSetSM2Settings(s);
}

void kvxResetSM2Settings() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_settings.reset();
}
