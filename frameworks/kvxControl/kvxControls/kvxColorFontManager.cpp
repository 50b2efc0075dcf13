/*
 * Resolves theme keys to raw values and colours for the dark or the white scheme. The shared
 * instance loads both theme dictionaries on first use; the static calls fetch it and pick a
 * dictionary or cache by scheme. A colour lookup tries the cache, then the theme value, then the
 * caller's default, and stores the result for the next call.
 */
#include "kvxColorFontManager.h"

#include "kvxUIImagePrivate.h"
#include "kvxUIColorPrivate.h"

#include <mutex>

#include "dispatch/TestReset.h"
#include "foundation/Plist.h"
#include "kvxResourcePath.h"
#include "kvxThemeIndex.h"

namespace {
std::mutex g_colorFontManagerMutex;
std::shared_ptr<kvxColorFontManager> g_colorFontManagerShared;
[[maybe_unused]] const bool kColorFontManagerReset =
    gcd::registerTestReset("kvxColorFontManager", [] { kvxColorFontManager::resetShareInstanceForTests(); });

// A file that is absent, unreadable or not a dictionary gives an empty theme, so lookups miss and
// colours come from the callers' defaults.
ns::Dictionary loadTheme(std::string_view name) {
  auto path = kvxPlistResourcePath(name);
  if (!path) return {};
  auto v = ns::readPlistFile(*path);
  if (!v || !v->isDictionary()) return {};
  return v->dictionary();
}

// Empty counts as not set, which sends the colour lookup to its default. A number is never empty,
// not even 0.
bool isEmptyValue(const ns::Value& v) {
  if (v.isNull()) return true;
  if (v.isText()) return v.text().empty();
  if (v.isArray()) return v.array().empty();
  if (v.isDictionary()) return v.dictionary().empty();
  return false;
}
}  // namespace

std::shared_ptr<kvxColorFontManager> kvxColorFontManager::getShareInstance() {
  std::lock_guard lock(g_colorFontManagerMutex);
  if (!g_colorFontManagerShared) {
    g_colorFontManagerShared = std::make_shared<kvxColorFontManager>();
    // Loading happens under the lock, so other threads get the instance only once it is filled.
    // LoadInitData must not call getShareInstance, as this mutex is not recursive.
    g_colorFontManagerShared->LoadInitData();
  }
  return g_colorFontManagerShared;
}

void kvxColorFontManager::resetShareInstanceForTests() {
  std::lock_guard lock(g_colorFontManagerMutex);
  g_colorFontManagerShared.reset();
}

void kvxColorFontManager::LoadInitData() {
  dictData_ = loadTheme("kvxColorFontFileBlack");
  dictData1_ = loadTheme("kvxColorFontFileWhite");
}

// Any value but 0 and 1 is resolved afresh on each call, so after a theme switch -1 leads to the
// other dictionary and cache, and neither needs clearing.
bool kvxColorFontManager::schemeIsWhite(int scheme) {
  if (scheme == 0) return false;
  if (scheme == 1) return true;
  return kvxThemeIsWhite();
}

ns::Value kvxColorFontManager::kvxValueForKey(std::string_view key) { return kvxValueForKey(key, -1); }

ns::Value kvxColorFontManager::kvxValueForKey(std::string_view key, int scheme) {
  if (key.empty()) return {};
  auto m = getShareInstance();
  const auto& dict = schemeIsWhite(scheme) ? m->dictData1_ : m->dictData_;
  // Returns a copy, so the result does not depend on the instance staying alive.
  if (const auto* v = dict.find(key)) return *v;
  return {};
}

std::optional<cg::Color> kvxColorFontManager::colorForKey(std::string_view key, int scheme) {
  if (key.empty()) return std::nullopt;
  auto m = getShareInstance();
  const auto& cache = schemeIsWhite(scheme) ? m->dictDataColor1_ : m->dictDataColor_;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  return std::nullopt;
}

void kvxColorFontManager::setColor(const cg::Color& color, std::string_view key, int scheme) {
  if (key.empty()) return;
  auto m = getShareInstance();
  auto& cache = schemeIsWhite(scheme) ? m->dictDataColor1_ : m->dictDataColor_;
  cache.insert_or_assign(std::string(key), color);
}

cg::Color kvxColorFontManager::kvxColorWithKey(std::string_view key, std::string_view dark, std::string_view white) {
  return kvxColorWithKey(key, dark, white, -1);
}

cg::Color kvxColorFontManager::kvxColorWithKey(std::string_view key, std::string_view dark, std::string_view white,
                                               int scheme) {
  // A hit ignores dark and white, so the defaults of the first call for a key and scheme stick. An
  // empty key is never cached and is worked out each time.
  if (auto cached = colorForKey(key, scheme)) return *cached;
  ns::Value value = kvxValueForKey(key, scheme);
  std::optional<cg::Color> color;
  if (!isEmptyValue(value)) {
    std::string text = value.stringValue();
    // The length test comes first because size() - 4 is unsigned and would wrap for shorter texts.
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, ".png") == 0) {
      // A picture that does not load falls back to the default colour.
      if (auto img = imageKvxNamed(text)) color = cg::Color::withPatternImage(img);
    } else if (text.rfind("-1,-1,-1", 0) == 0) {
      color = cg::Color::clear();
    } else {
      color = colorWithKvxRGBStr(text);
    }
  }
  // Reached with no colour when the key is missing, its value is empty or its picture did not
  // load. The default is stored as well, so a failed picture is not tried again for that key and
  // scheme.
  if (!color) color = colorWithKvxRGBStr(schemeIsWhite(scheme) ? white : dark);
  setColor(*color, key, scheme);
  return *color;
}
