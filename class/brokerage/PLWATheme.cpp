/*
 * Turns a colour or image type number into something drawable in two steps. The number picks a key
 * string from a fixed array, and the key is looked up in the strings table that the shared theme's
 * style selects. A colour entry is then parsed as comma-separated numbers, while an image entry
 * serves as a picture name. The style is the only shared state the lookups read, so setThemeStyle
 * has to come before the lookups it should affect. The conversions between colours and hexadecimal
 * text stand apart and use no theme state.
 */
#include "PLWATheme.h"

#include <cctype>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "foundation/Value.h"

namespace {

// The constant exists for its initialiser, which registers the reset while the program loads;
// nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool kPLWAThemeReset = gcd::registerTestReset("PLWATheme", [] { PLWATheme::resetForTests(); });

// Indexed by the enumerator's number, so the order must follow PLWAColorType exactly. A swapped
// pair still compiles and gives each of the two types the other's colour.
constexpr std::string_view kPLWAColorKeys[PLWAColorTypeCount] = {
    "PLWAColorTypeHeaderColor",          "PLWAColorTypeHeaderTitleColor",   "PLWAColorTypeBottomColor",
    "PLWAColorTypeBgColor",              "PLWAToolBarNormalColor",          "PLWAColorTypeToolBarSelectedColor",
    "PLWAColorTypeTabBarNormalColor",    "PLWAColorTypeTabBarSelectedColor", "PLWAColorTypeCellSeparateColor",
    "PLWAColorTypeMainFontColor",        "PLWAColorTypeSubFontColor",       "PLWAColorTypeTableViewSpaceColor",
    "PLWAColorTypeGoldColor",            "PLWAColorTypeHQStockNameFontColor", "PLWAColorTypeHQStockCodeFontColor",
    "PLWAColorTypeHQSeparate1BgColor",   "PLWAColorTypeHQSeparate2BgColor", "PLWAColorTypeHQHSGroupBgColor",
    "PLWAColorTypeHQHSTitleFontColor",   "PLWAColorTypeHQUPColor",          "PLWAColorTypeHQDOWNColor",
    "PLWAColorTypeHQEQColor",            "PLWAColorTypeTradeItemBgColor",   "PLWAColorTypeTradeItemFontColor",
    "PLWAColorTypeTradeFuncFontColor",   "PLWAColorTypeMeGoldColor",        "PLWAColorTypeMeLoginBtnColor",
};

// Same order rule, for PLWAImageType. The spelling counts too, odd ones included: a key that
// differs from the table's is not found, and the key itself is then used as the picture name.
constexpr std::string_view kPLWAImageKeys[PLWAImageTypeCount] = {
    "PLWAImageTypeBack",
    "PLWAImageTypeSearch",
    "PLWAImageTypeMsg",
    "PLWAImageTypeSetting",
    "PLWAImageTypeTabBarFinacingNormal",
    "PLWAImageTypeTabBarFinacingSelected",
    "PLWAImageTypeTabBarQuotationNormal",
    "PLWAImageTypeTabBarQuotationSelected",
    "PLWAImageTypeTabBarTradeNormal",
    "PLWAImageTypeTabBarTradeSelected",
    "PLWAImageTypeTabBarFindNormal",
    "PLWAImageTypeTabBarFindSelected",
    "PLWAImageTypeTabBarMeOnlineNormal",
    "PLWAImageTypeTabBarMeOnleineSelected",
    "PLWAImageTypeMeAsset",
    "PLWAImageTypeMeOpenAccount",
    "PLWAImageTypeMeContactCustomer",
    "PLWAImageTypeMeOpinion",
    "PLWAImageTypeMeOpenGGT",
    "PLWAImageTypeMeContract",
    "PLWAImageTypeMeCYBSignChange",
    "PLWAImageTypeMeModifyPwd",
    "PLWAImageTypeFindYTG",
    "PLWAImageTypeFindMRBB",
    "PLWAImageTypeFindGPC",
    "PLWAImageTypeFindZX",
    "PLWAImageTypeFindMNJY",
    "PLWAImageTypeFindGGT",
    "PLWAImageTypeFindTZZJY",
    "PLWAImageTypeFindTTKX",
};

// The platform's lookup with an empty default: a missing key gives the key itself, no key
// the empty text.
std::string plwaLookUp(std::string_view key, const std::string& table) {
  if (key.empty()) return {};
  auto main = ns::Bundle::mainBundle();
  // Without a main bundle the key comes back, the same result as for a key the table lacks.
  return main ? main->localizedStringForKey(key, "", table) : std::string(key);
}

// Accepts upper-case digits only, so colorWithHexString converts the text first; -1 marks any
// other character.
int plwaHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The parameter is unsigned, so a negative number converted to it becomes very large and fails the
// same bound check.
std::string_view PLWAColorTypeKey(uint32_t type) { return type < PLWAColorTypeCount ? kPLWAColorKeys[type] : ""; }
std::string_view PLWAImageTypeKey(uint32_t type) { return type < PLWAImageTypeCount ? kPLWAImageKeys[type] : ""; }

PLWAColorThemeManager* PLWAColorThemeManager::defaultColorManager() {
  static PLWAColorThemeManager manager;
  return &manager;
}

PLWAImageThemeManager* PLWAImageThemeManager::defaultImageManager() {
  static PLWAImageThemeManager manager;
  return &manager;
}

// Only the colour manager is filled in; the image manager stays null until someone sets it.
PLWATheme::PLWATheme() : colorManager_(PLWAColorThemeManager::defaultColorManager()) {}

PLWATheme& PLWATheme::defaultTheme() {
  // A function-local static is the one-time initialiser, safe against concurrent first calls.
  static PLWATheme theme;
  return theme;
}

// Puts back the values a newly built theme has, so a field added to the class needs a line here as
// well.
void PLWATheme::resetForTests() {
  auto& t = defaultTheme();
  t.themeStyle_ = 0;
  t.colorManager_ = PLWAColorThemeManager::defaultColorManager();
  t.imageManager_ = nullptr;
}

std::string PLWATheme::colorTableName() const {
  switch (themeStyle_) {
    case 0: return "PLWABlackColor";
    case 1: return "PLWAWhiteColor";
    default: return "";
  }
}

std::string PLWATheme::imageTableName() const {
  switch (themeStyle_) {
    case 0: return "PLWABlackImage";
    case 1: return "PLWAWhiteImage";
    default: return "";
  }
}

cg::Color PLWATheme::colorWithHexString(std::string_view text) {
  std::string s = ns::uppercaseString(ns::trimWhitespaceAndNewlines(text));
  // Leaving here for five characters or fewer also guarantees that s[0] below exists.
  if (s.size() <= 5) return cg::Color::white();
  if (s[0] == '#') s.erase(0, 1);
  // The length is checked again because removing "#" shortens the text: "#1A2B3C" has six
  // characters left, "#1A2B3C4D" has eight and gives white.
  if (s.size() != 6) return cg::Color::white();
  int v[3];
  for (int i = 0; i < 3; ++i) {
    int hi = plwaHexDigit(s[2 * i]), lo = plwaHexDigit(s[2 * i + 1]);
    // The platform's scanner stops at the first non-digit; a pair that starts with one reads 0.
    v[i] = hi < 0 ? 0 : (lo < 0 ? hi : hi * 16 + lo);
  }
  return cg::Color(static_cast<float>(v[0]) / 255.0f, static_cast<float>(v[1]) / 255.0f,
                   static_cast<float>(v[2]) / 255.0f, 1.0);
}

std::string PLWATheme::ToHex(int32_t value) {
  auto digit = [](int32_t d) -> char {
    // The double remainder keeps the digit within 0 to 15 even for a negative value. For 171 the
    // digits are 171 / 16 = 10 and 171 % 16 = 11, giving "AB"; 256 wraps to "00".
    d = ((d % 16) + 16) % 16;
    return static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
  };
  return std::string{digit(value / 16), digit(value % 16)};
}

std::string PLWATheme::hexRGBWithColor(const cg::Color& color) {
  // The cast drops the fraction: 0.5 * 255 = 127.5 becomes 127, "7F".
  auto part = [](double c) { return ToHex(static_cast<int32_t>(c * 255)); };
  return "#" + part(color.r) + part(color.g) + part(color.b);
}

cg::Color PLWAThemeColorFromEntry(std::string_view entry) {
  auto parts = ns::componentsSeparatedByString(entry, ",");
  if (parts.size() < 3) return cg::Color::white();
  float r = static_cast<float>(ns::textIntValue(parts[0])) / 255.0f;
  float g = static_cast<float>(ns::textIntValue(parts[1])) / 255.0f;
  float b = static_cast<float>(ns::textIntValue(parts[2])) / 255.0f;
  // Alpha is read only when there are exactly four parts; with five or more the extra parts are
  // ignored and the colour is opaque.
  float a = parts.size() == 4 ? static_cast<float>(ns::textDoubleValue(parts[3])) : 1.0f;
  return cg::Color(r, g, b, a);
}

cg::Color PLWAThemeColorOfType(uint32_t type) {
  // A missing key comes back as the entry itself; it has no commas, so the parser sees one part
  // and answers white.
  return PLWAThemeColorFromEntry(plwaLookUp(PLWAColorTypeKey(type), PLWATheme::defaultTheme().colorTableName()));
}

cg::ImagePtr PLWAThemeImageOfType(uint32_t type) {
  std::string name = plwaLookUp(PLWAImageTypeKey(type), PLWATheme::defaultTheme().imageTableName());
  // The fallback covers an empty name only. A missing key arrives here as its own name, and the
  // result depends on whether a picture is called that.
  return cg::Image::named(name.empty() ? "white_yjfk" : name);
}
