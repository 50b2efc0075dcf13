#include "kvxSM2Settings.h"

#include "kvxCipherSettings.h"
#include "kvxSettingsStore.h"

namespace {

kvxsettings::Store<kvxSM2Settings> g_sm2Settings;

bool validSM2(const kvxSM2Settings& s) {
  if (s.sealingKey.size() != 16) return false;
  if (s.resourceKey.size() != 32) return false;
  for (char c : s.resourceKey)
    if (c < '0' || c > '9') return false;
  return true;
}

bool applySM2Dictionary(kvxSM2Settings& s, const ns::Dictionary& dict) {
  if (const ns::Value* v = dict.find(kKvxSM2SealingKey)) {
    if (!v->isText() || !kvxHexDecode(v->text(), s.sealingKey)) return false;
  }
  if (const ns::Value* v = dict.find(kKvxSM2ResourceKey)) {
    if (!v->isText()) return false;
    s.resourceKey = v->text();
  }
  return validSM2(s);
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
  return g_sm2Settings.current(
      [] { return kvxsettings::loadFromBundle(kvxSM2SettingsDefaults(), applySM2Dictionary); });
}

bool kvxSetSM2Settings(const kvxSM2Settings& settings) {
  if (!validSM2(settings)) return false;
  g_sm2Settings.set(settings);
  return true;
}

bool kvxApplySM2Settings(const ns::Dictionary& dict) {
  kvxSM2Settings s = *kvxCurrentSM2Settings();
  if (!applySM2Dictionary(s, dict)) return false;
  return kvxSetSM2Settings(s);
}

void kvxResetSM2Settings() { g_sm2Settings.reset(); }
