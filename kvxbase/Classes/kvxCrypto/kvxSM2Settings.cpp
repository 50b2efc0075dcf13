#include "kvxSM2Settings.h"

#include <mutex>

#include "foundation/Bundle.h"
#include "foundation/Plist.h"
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

bool applyDictionary(kvxSM2Settings& s, const ns::Dictionary& dict) {
  if (const ns::Value* v = dict.find(kKvxSM2SealingKey)) {
    if (!v->isText() || !kvxHexDecode(v->text(), s.sealingKey)) return false;
  }
  if (const ns::Value* v = dict.find(kKvxSM2ResourceKey)) {
    if (!v->isText()) return false;
    s.resourceKey = v->text();
  }
  return valid(s);
}

// The defaults with the overrides of the bundle's configuration file; a misshapen value
// leaves the defaults whole.
kvxSM2Settings loadFromBundle() {
  kvxSM2Settings s = kvxSM2SettingsDefaults();
  auto path = ns::Bundle::mainBundle()->pathForResource(kKvxCipherConfigName, "plist");
  if (!path) return s;
  auto root = ns::readPlistFile(*path);
  if (!root || !root->isDictionary()) return s;
  kvxSM2Settings merged = s;
  return applyDictionary(merged, root->dictionary()) ? merged : s;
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
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_settings) return g_settings;
  }
  auto loaded = std::make_shared<const kvxSM2Settings>(loadFromBundle());
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_settings) g_settings = std::move(loaded);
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
  if (!applyDictionary(s, dict)) return false;
  return kvxSetSM2Settings(s);
}

void kvxResetSM2Settings() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_settings.reset();
}
