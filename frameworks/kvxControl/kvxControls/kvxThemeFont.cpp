/*
 * Turns theme values into fonts of a regular and a bold family, with a fallback wherever the
 * theme's size is below 1. For the five-level panel that fallback is a provider function, held in
 * a global that is read and written under a mutex.
 */
#include "kvxThemeFont.h"

#include <mutex>

#include "dispatch/TestReset.h"
#include "kvxColorFontManager.h"
#include "ui/Window.h"

namespace {
std::mutex g_themeFontMutex;
std::function<cg::Font()> g_chartFont;
[[maybe_unused]] const bool kThemeFontReset = gcd::registerTestReset("kvxThemeFont", [] {
  std::lock_guard lock(g_themeFontMutex);
  g_chartFont = nullptr;
});

int32_t themeSize(const char* key) { return kvxColorFontManager::kvxValueForKey(key).intValue(); }
cg::Font family(bool bold, double size) { return cg::Font(bold ? kvxDefaultBoldFontName : kvxDefaultFontName, size); }
}  // namespace

void kvxSetChartTextFontProvider(std::function<cg::Font()> provider) {
  std::lock_guard lock(g_themeFontMutex);
  g_chartFont = std::move(provider);
}

cg::Font kvxThemeHQWudangFont() {
  int32_t n = themeSize("kvxHQWuDangFont");
  if (n < 1) {
    std::function<cg::Font()> provider;
    {
      std::lock_guard lock(g_themeFontMutex);
      // The provider is copied under the lock and called after its release: one that called
      // kvxSetChartTextFontProvider would otherwise block on this non-recursive mutex.
      provider = g_chartFont;
    }
    return provider ? provider() : cg::Font(kvxDefaultFontName, 12);
  }
  cg::Size s = ui::Screen::mainScreen().bounds().size;
  // Only a theme size grows, since the fallbacks have already returned. The match is exact, so
  // 667x375 does not count.
  if ((s.width == 375 && s.height == 667) || (s.width == 414 && s.height == 736)) ++n;
  return cg::Font(kvxDefaultFontName, n);
}

cg::Font kvxThemeHQLeftFont(bool bold) { return family(bold, 18); }

cg::Font kvxThemeReportContentFont(bool bold) {
  int32_t n = themeSize("kvxReportContentFont");
  return family(bold, n < 1 ? 20 : n);
}

cg::Font kvxThemeReportCodeFont() {
  int32_t n = themeSize("kvxReportCodeFont");
  return family(false, n < 1 ? 13 : n);
}

cg::Font kvxThemeReportTitleFont() {
  int32_t n = themeSize("kvxReportTitleFont");
  return family(false, n < 1 ? 13 : n);
}
