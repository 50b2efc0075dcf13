/*
 * Answers settings lookups from two layers, overrides set at run time and then a property list
 * that is read once and cached, and masks text meant for the log. Masking works in two ways: by
 * field name, through PLWAIsSecretName, and by searching text for the secret values found in the
 * property list. One mutex guards both the cache and the overrides.
 */
#include "PLWASettings.h"

#include <mutex>
#include <optional>
#include <vector>

#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxLogFile.h"

namespace {

std::mutex gPLWASettingsMutex;
// Empty means not read yet. An empty dictionary means the read was tried and gave nothing, and it
// is not tried again until resetForTests.
std::optional<ns::Dictionary> gPLWASettings;
ns::Dictionary gPLWAOverrides;

[[maybe_unused]] const bool kPLWASettingsReset = gcd::registerTestReset("PLWASettings", [] { PLWASettings::resetForTests(); });

// Returns a copy, so callers can loop over it without the lock. It takes the mutex itself, so a
// caller must not already hold it.
ns::Dictionary plwaSettingsFile() {
  std::lock_guard<std::mutex> lock(gPLWASettingsMutex);
  if (!gPLWASettings) {
    gPLWASettings = ns::Dictionary();
    auto main = ns::Bundle::mainBundle();
    if (auto path = main ? main->pathForResource("PLWASettings", "plist") : std::nullopt) {
      if (auto root = ns::readPlistFile(*path); root && root->isDictionary()) gPLWASettings = root->dictionary();
    }
  }
  return *gPLWASettings;
}

bool plwaEndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The configured values that must never show in a log line.
std::vector<std::string> plwaConfiguredSecrets() {
  std::vector<std::string> out;
  for (const auto& [key, value] : plwaSettingsFile()) {
    std::string text = value.stringValue();
    // Values under four bytes are left out, since replacing something like "12" would garble
    // unrelated text.
    if (text.size() >= 4 && PLWAIsSecretName(key)) out.push_back(text);
  }
  return out;
}

std::string plwaMaskConfigured(std::string text) {
  for (const auto& secret : plwaConfiguredSecrets()) text = ns::replaceOccurrences(text, secret, kvxMaskedValue);
  return text;
}

}  // namespace

ns::Value PLWASettings::value(std::string_view key) {
  {
    // The inner scope drops the lock before plwaSettingsFile takes the same non-recursive mutex;
    // holding it across that call would deadlock.
    std::lock_guard<std::mutex> lock(gPLWASettingsMutex);
    if (const ns::Value* v = gPLWAOverrides.find(key)) return *v;
  }
  auto d = plwaSettingsFile();
  const ns::Value* v = d.find(key);
  return v ? *v : ns::Value();
}

std::string PLWASettings::stringValue(std::string_view key) { return value(key).stringValue(); }

bool PLWASettings::debugLog() {
  auto defaults = ns::UserDefaults::standardUserDefaults();
  ns::Value own = defaults ? defaults->objectForKey("PLWADebugLog") : ns::Value();
  // A stored user default wins even when it is false, so it can switch logging off while the
  // property list has it on.
  if (!own.isNull()) return own.boolValue();
  return value("PLWADebugLog").boolValue();
}

void PLWASettings::setValue(std::string_view key, const ns::Value& value) {
  std::lock_guard<std::mutex> lock(gPLWASettingsMutex);
  if (value.isNull()) {
    gPLWAOverrides.remove(key);
  } else {
    gPLWAOverrides.set(key, value);
  }
}

void PLWASettings::resetForTests() {
  std::lock_guard<std::mutex> lock(gPLWASettingsMutex);
  gPLWASettings.reset();
  gPLWAOverrides = ns::Dictionary();
}

// Matching ignores case and order matters: the exact name "code" has to leave before the substring
// list, which contains "code" and catches names such as "smsCode". The endings catch "appId" and
// "stockIds", and "id_" may stand anywhere.
bool PLWAIsSecretName(std::string_view name) {
  if (kvxIsSecretFieldName(name)) return true;
  std::string n = ns::lowercaseString(name);
  if (n == "code") return false;  // an answer's status
  for (const char* part : {"token", "key", "user", "phone", "mobile", "account", "code", "sign"})
    if (n.find(part) != std::string::npos) return true;
  return plwaEndsWith(n, "id") || plwaEndsWith(n, "ids") || n.find("id_") != std::string::npos;
}

// Works through the query piece by piece: "h?appId=77&x" keeps "h?appId=", puts the mask in place
// of 77, then copies "&x" as it is, because a piece without "=" has no value to hide.
std::string PLWAMaskedURL(std::string_view url) {
  std::string text(url);
  size_t q = text.find('?');
  if (q != std::string::npos) {
    std::string out = text.substr(0, q + 1);
    size_t i = q + 1;
    while (i <= text.size()) {
      size_t amp = text.find('&', i);
      if (amp == std::string::npos) amp = text.size();
      std::string part = text.substr(i, amp - i);
      size_t eq = part.find('=');
      if (eq != std::string::npos && PLWAIsSecretName(part.substr(0, eq))) part = part.substr(0, eq + 1) + kvxMaskedValue;
      out += part;
      if (amp < text.size()) out += '&';
      // At the last piece amp equals the text size, so this moves i past the end and stops the
      // loop.
      i = amp + 1;
    }
    text = out;
  }
  // Runs over the whole address, so a configured value in the path is masked too.
  return plwaMaskConfigured(text);
}

// Rebuilds the answer recursively and leaves the input untouched. A plain value under a secret
// name, even a null, becomes the mask, while lists and dictionaries are walked so the answer keeps
// its shape. Text reached by the walk is searched for configured values.
ns::Value PLWAMaskedAnswer(const ns::Value& answer) {
  if (const auto* d = answer.ifDictionary()) {
    ns::Dictionary out;
    for (const auto& [key, value] : *d)
      out.set(key, PLWAIsSecretName(key) && !value.isArray() && !value.isDictionary() ? ns::Value(kvxMaskedValue)
                                                                                     : PLWAMaskedAnswer(value));
    return ns::Value(std::move(out));
  }
  if (const auto* a = answer.ifArray()) {
    ns::Array out;
    out.reserve(a->size());
    for (const auto& v : *a) out.push_back(PLWAMaskedAnswer(v));
    return ns::Value(std::move(out));
  }
  if (const auto* t = answer.ifText()) return ns::Value(plwaMaskConfigured(*t));
  return answer;
}

void PLWADebugLog(std::string_view line) {
  // The setting is looked up for each line, so a change takes effect at once. The caller has
  // already built the text by then, even when nothing is written.
  if (PLWASettings::debugLog()) ns::logLine(line);
}

void PLWALog(std::string_view line) { ns::logLine(line); }
