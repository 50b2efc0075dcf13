#pragma once
// The brokerage screens' own theme, apart from the framework's: two schemes, dark (0) and
// white (1), each a pair of strings tables of the main bundle that give a colour ("r,g,b"
// or "r,g,b,alpha") for each colour type and an image name for each image type, keyed by
// the type's name. Lookups read the table afresh every time (nothing is cached), so a
// change of scheme shows in every later lookup; views keep what they were given. The
// brokerage base screen switches to the white scheme when one of its screens loads.
// Main thread, except the shared theme's creation, which is safe from any thread.
//
//   PLWATheme::defaultTheme().setThemeStyle(1);
//   label->setTextColor(PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
//   auto back = PLWAThemeImageOfType(PLWAImageTypeBack);
//   auto gold = PLWATheme::colorWithHexString("#D4AF37");
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/Color.h"
#include "graphics/Image.h"

// Colour types; the enumerator's name is the entry's key in the colour table.
enum PLWAColorType : uint32_t {
  PLWAColorTypeHeaderColor = 0,
  PLWAColorTypeHeaderTitleColor,
  PLWAColorTypeBottomColor,
  PLWAColorTypeBgColor,
  PLWAToolBarNormalColor,
  PLWAColorTypeToolBarSelectedColor,
  PLWAColorTypeTabBarNormalColor,
  PLWAColorTypeTabBarSelectedColor,
  PLWAColorTypeCellSeparateColor,
  PLWAColorTypeMainFontColor,
  PLWAColorTypeSubFontColor,
  PLWAColorTypeTableViewSpaceColor,
  PLWAColorTypeGoldColor,
  PLWAColorTypeHQStockNameFontColor,
  PLWAColorTypeHQStockCodeFontColor,
  PLWAColorTypeHQSeparate1BgColor,
  PLWAColorTypeHQSeparate2BgColor,
  PLWAColorTypeHQHSGroupBgColor,
  PLWAColorTypeHQHSTitleFontColor,
  PLWAColorTypeHQUPColor,
  PLWAColorTypeHQDOWNColor,
  PLWAColorTypeHQEQColor,
  PLWAColorTypeTradeItemBgColor,
  PLWAColorTypeTradeItemFontColor,
  PLWAColorTypeTradeFuncFontColor,
  PLWAColorTypeMeGoldColor,
  PLWAColorTypeMeLoginBtnColor,
};
inline constexpr uint32_t PLWAColorTypeCount = 27;

// Image types; the enumerator's name is the entry's key in the image table.
enum PLWAImageType : uint32_t {
  PLWAImageTypeBack = 0,
  PLWAImageTypeSearch,
  PLWAImageTypeMsg,
  PLWAImageTypeSetting,
  PLWAImageTypeTabBarFinacingNormal,
  PLWAImageTypeTabBarFinacingSelected,
  PLWAImageTypeTabBarQuotationNormal,
  PLWAImageTypeTabBarQuotationSelected,
  PLWAImageTypeTabBarTradeNormal,
  PLWAImageTypeTabBarTradeSelected,
  PLWAImageTypeTabBarFindNormal,
  PLWAImageTypeTabBarFindSelected,
  PLWAImageTypeTabBarMeOnlineNormal,
  PLWAImageTypeTabBarMeOnleineSelected,
  PLWAImageTypeMeAsset,
  PLWAImageTypeMeOpenAccount,
  PLWAImageTypeMeContactCustomer,
  PLWAImageTypeMeOpinion,
  PLWAImageTypeMeOpenGGT,
  PLWAImageTypeMeContract,
  PLWAImageTypeMeCYBSignChange,
  PLWAImageTypeMeModifyPwd,
  PLWAImageTypeFindYTG,
  PLWAImageTypeFindMRBB,
  PLWAImageTypeFindGPC,
  PLWAImageTypeFindZX,
  PLWAImageTypeFindMNJY,
  PLWAImageTypeFindGGT,
  PLWAImageTypeFindTZZJY,
  PLWAImageTypeFindTTKX,
};
inline constexpr uint32_t PLWAImageTypeCount = 30;

// The key of a type; empty for a number past the last type.
std::string_view PLWAColorTypeKey(uint32_t type);
std::string_view PLWAImageTypeKey(uint32_t type);

class PLWAColorThemeManager {
 public:
  static PLWAColorThemeManager* defaultColorManager();
};

class PLWAImageThemeManager {
 public:
  static PLWAImageThemeManager* defaultImageManager();
};

class PLWATheme {
 public:
  static PLWATheme& defaultTheme();
  // Tests: back to the dark scheme.
  static void resetForTests();

  int32_t themeStyle() const { return themeStyle_; }
  void setThemeStyle(int32_t style) { themeStyle_ = style; }
  PLWAColorThemeManager* colorManager() const { return colorManager_; }
  void setColorManager(PLWAColorThemeManager* m) { colorManager_ = m; }
  PLWAImageThemeManager* ImageManager() const { return imageManager_; }
  void setImageManager(PLWAImageThemeManager* m) { imageManager_ = m; }

  // The tables of the scheme in force: "PLWABlackColor"/"PLWABlackImage" (0),
  // "PLWAWhiteColor"/"PLWAWhiteImage" (1), the bundle's default table otherwise ("").
  std::string colorTableName() const;
  std::string imageTableName() const;

  // "#RRGGBB" (case and surrounding blanks ignored) to an opaque colour; any other text
  // (three digits, "0x", an alpha byte) gives white.
  static cg::Color colorWithHexString(std::string_view text);
  // "#" and six upper-case digits of the first three components (each × 255, cut).
  static std::string hexRGBWithColor(const cg::Color& color);
  // 0-255 to two upper-case hexadecimal digits.
  static std::string ToHex(int32_t value);

  static cg::Color whiteColor() { return cg::Color::white(); }
  static cg::Color clearColor() { return cg::Color::clear(); }
  static cg::Color redColor() { return cg::Color::red(); }
  static cg::Color blueColor() { return cg::Color::blue(); }
  static cg::Color blackColor() { return cg::Color::black(); }
  static cg::Color lightGrayColor() { return cg::Color::lightGray(); }
  static cg::Color grayColor() { return cg::Color::gray(); }
  static cg::Color orangeColor() { return cg::Color::orange(); }

 private:
  PLWATheme();
  int32_t themeStyle_ = 0;
  PLWAColorThemeManager* colorManager_ = nullptr;
  PLWAImageThemeManager* imageManager_ = nullptr;
};

// The colour of the type in the scheme in force; white for an unknown type or an entry
// that is no colour. Never empty.
cg::Color PLWAThemeColorOfType(uint32_t type);
// The image the type's entry names; "white_yjfk" for an unknown type. Null when no such
// image exists.
cg::ImagePtr PLWAThemeImageOfType(uint32_t type);
// A colour entry ("255,0,0" or "255,0,0,0.5") to its colour; white with fewer than three parts.
cg::Color PLWAThemeColorFromEntry(std::string_view entry);
