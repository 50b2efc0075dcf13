#pragma once
// The store behind the theme colours and fonts: the dark and the white theme dictionaries
// ("kvxColorFontFileBlack", "kvxColorFontFileWhite", read once per process) and a colour
// cache per scheme. Scheme arguments: 0 dark, 1 white, anything else (-1) the current theme.
//
// The instance is made under a lock (any thread); the colour caches are not locked, so the
// colour calls are main thread only.
//
//   cg::Color bg = kvxColorFontManager::kvxColorWithKey("kvxViewBGColorTitle_Trend", "34,35,36", "35,38,52");
//   ns::Value raw = kvxColorFontManager::kvxValueForKey("kvxTextColorNormal", 1);  // the white theme's
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Color.h"

class kvxColorFontManager : public ns::Object {
 public:
  std::string className() const override { return "kvxColorFontManager"; }
  // Made on first use (thread-safe), files read then.
  static std::shared_ptr<kvxColorFontManager> getShareInstance();
  // Tests: the next lookup reads the theme files again.
  static void resetShareInstanceForTests();

  // The raw theme value of the key; null for an empty key or a key the file lacks.
  static ns::Value kvxValueForKey(std::string_view key);
  static ns::Value kvxValueForKey(std::string_view key, int scheme);
  // The cached colour; nullopt for an empty key or when nothing is cached.
  static std::optional<cg::Color> colorForKey(std::string_view key, int scheme);
  // Caches the colour; nothing for an empty key.
  static void setColor(const cg::Color& color, std::string_view key, int scheme);
  // The cached colour, else the theme value's colour ("*.png" tiled picture, "-1,-1,-1..."
  // clear, else a colour text), else the scheme's default text; cached under the key.
  static cg::Color kvxColorWithKey(std::string_view key, std::string_view dark, std::string_view white);
  static cg::Color kvxColorWithKey(std::string_view key, std::string_view dark, std::string_view white, int scheme);

  void LoadInitData();

  const ns::Dictionary& dictData() const { return dictData_; }
  const ns::Dictionary& dictData1() const { return dictData1_; }
  const std::map<std::string, cg::Color, std::less<>>& dictDataColor() const { return dictDataColor_; }
  const std::map<std::string, cg::Color, std::less<>>& dictDataColor1() const { return dictDataColor1_; }

  // True when the scheme argument selects the white dictionary and cache.
  static bool schemeIsWhite(int scheme);

 private:
  ns::Dictionary dictData_;
  ns::Dictionary dictData1_;
  std::map<std::string, cg::Color, std::less<>> dictDataColor_;
  std::map<std::string, cg::Color, std::less<>> dictDataColor1_;
};
