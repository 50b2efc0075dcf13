#pragma once
// Theme colours (UIColor(kvxThemeColor)): each getter names one theme key with a dark and a
// white default. The plain form reads the current theme; the form with a scheme argument
// takes 0 dark, 1 white, anything else the current theme. Key spellings are kept as the
// theme files write them.
// Main thread only: the colour cache of the theme store is not locked.
//
//   label->setTextColor(kvxThemeTextColorNormal());  // the current theme
//   cg::Color up = kvxThemeHQUpColor(1);             // the white theme's, whatever is current
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "kvxThemeIndex.h"

#define KVX_THEME_COLOR_BOTH(name) \
  cg::Color name();                \
  cg::Color name(int scheme);
#define KVX_THEME_COLOR_SCHEME(name) cg::Color name(int scheme);
#define KVX_THEME_COLOR_PLAIN(name) cg::Color name();
// Theme values read as colour text with neither the picture nor the clear rule, uncached;
// nullopt when the theme has no value.
#define KVX_THEME_COLOR_DIRECT_BOTH(name) \
  std::optional<cg::Color> name();        \
  std::optional<cg::Color> name(int scheme);

// Backgrounds.
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColor)      // "kvxBackgroundColor"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorHQ)    // "kvxBackgroundColorHQ"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorJY)    // "kvxBackgroundColorJY"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorZX)    // "kvxBackgroundColorZX"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorTitle) // "kvxBackgroundColorTitle"
// "kvxViewBGColorTitle_Trend"; the title background when the current theme lacks it.
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorTitleTrend)
// "kvxViewBGColorToolbarTrend"; the trend title background when the current theme lacks it.
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorToolBarTrend)
// "kvxViewBGColorToolbar"; the picture "KVXTabBarBG.png" tiled when it loads.
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorToolBar)
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorEditor)     // "kvxBackgroundColorEdit"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorTableJY)    // "kvxViewBGColorTableJY"
KVX_THEME_COLOR_SCHEME(kvxThemeBackgroundColorJYHisTag) // "kvxViewBGColorJYTagHis"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorHQBlock)    // "kvxViewBGColorHQBlock"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorSection)    // "kvxViewBGColorSection"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorSectionSel) // "kvxViewBGColorSectionSel"
KVX_THEME_COLOR_SCHEME(kvxThemeBackgroundColorHKStatusView) // "kvxViewBGColorHKStatus"
KVX_THEME_COLOR_SCHEME(kvxThemeBackgroundColorAHView)   // "kvxViewBGColorAHView"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorTagView)    // "kvxViewBGColorTag"
KVX_THEME_COLOR_BOTH(kvxThemeBackgroundColorTagViewSel) // "kvxViewBGColorTagSel"

// Texts.
KVX_THEME_COLOR_BOTH(kvxThemeTextColorForSection)    // "kvxTextColorSection"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorForSectionSel) // "kvxTextColorSectionSel"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorNormal)        // "kvxTextColorNormal"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorLabel)         // "kvxTextColorLabel"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorButton)        // "kvxTextColorButton"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorButtonSel)     // "kvxTextColorButtonSel"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorEditor)        // "kvxTextColorEditor"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorTag)           // "kvxTextColorTag"
KVX_THEME_COLOR_BOTH(kvxThemeTextColorTagSel)        // "kvxTextColorTagSel"
KVX_THEME_COLOR_SCHEME(kvxThemeTextColorTableSection) // "kvxColorTableSection"
KVX_THEME_COLOR_SCHEME(kvxThemeTextColorHQMore)      // "kvxTextColorHQMore"

// Borders and grids.
KVX_THEME_COLOR_BOTH(kvxThemeBorderColor)       // "kvxBorderColor"
KVX_THEME_COLOR_BOTH(kvxThemeBorderColorLabel)  // "kvxBorderColorLabel"
KVX_THEME_COLOR_BOTH(kvxThemeBorderColorEditor) // "kvxBorderColorEditor"
KVX_THEME_COLOR_BOTH(kvxThemeBorderColorGrid)   // "kvxBorderColorGrid"
// "kvxGridColor" as colour text: the theme value, else the scheme's default; uncached.
std::string kvxThemeGridColorString();
std::string kvxThemeGridColorString(int scheme);
// Always nullopt.
std::optional<std::string> kvxStringWithThemeSubFix(std::string_view text);

// Quotes.
// "kvxHQParamsColors": the theme's array of colour texts, else seven fixed colours.
std::vector<cg::Color> kvxThemeHQParamColors();
std::vector<cg::Color> kvxThemeHQParamColors(int scheme);
KVX_THEME_COLOR_BOTH(kvxThemeHQHideGridColor)   // "kvxHQHideGridColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQGridColor)       // "kvxHQGridColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQBalanceColor)    // "kvxHQBalanceColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQUpColor)         // "kvxHQUpColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQDownColor)       // "kvxHQDownColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQKLineUpColor)    // "kvxHQKLineUpColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQKLineDownColor)  // "kvxHQKLineDownColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQCursorColor)     // "kvxHQCursorColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQFixTextColor)    // "kvxHQFixTextColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQAxisTextColor)   // "kvxHQAxisTextColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQTipBackColor)    // "kvxHQTipBackColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQTitleBackColor)  // "kvxHQTitleBackColor"
KVX_THEME_COLOR_DIRECT_BOTH(kvxThemeHQTitleUpColor)   // "kvxHQTitleUpColor"
KVX_THEME_COLOR_DIRECT_BOTH(kvxThemeHQTitleDownColor) // "kvxHQTItleDownColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQTableSelectColor)      // "kvxTableSelectColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQCursorBackColor)       // "kvxHQCursorBackColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQCursorTextColor)       // "kvxHQCursorTextColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQReportCellColor)       // "kvxHQReportCellColor"
KVX_THEME_COLOR_BOTH(kvxThemeHQReportCellColorEx)     // "kvxHQReportCellColorEx"
KVX_THEME_COLOR_BOTH(kvxThemeHQReportCellColorOption) // "kvxHQReportCellColorOption"
KVX_THEME_COLOR_PLAIN(kvxThemeHQReportSepColor)       // "kvxHQReportSepColor"
KVX_THEME_COLOR_SCHEME(kvxThemeHQReportSepColorEx)
KVX_THEME_COLOR_DIRECT_BOTH(kvxThemeHQFixYAxiColor)      // "kvxHQFixYAxiColor"
KVX_THEME_COLOR_DIRECT_BOTH(kvxThemeTrendLineColor)      // "kvxTrendLineColor"
std::optional<cg::Color> kvxTHemeTrendLineExternColor(int scheme); // "kvxTrendLineColorExtern"
KVX_THEME_COLOR_DIRECT_BOTH(kvxThemeTrendGradientColor)  // "kvxTrendGradientColor"
KVX_THEME_COLOR_DIRECT_BOTH(kvxThemeTrendGradientColorEx) // "kvxTrendGradientColorEx"
// "kvxHQBuyVolumeColor" / "kvxHQSellVolumeColor"; the current up / down colour when missing.
KVX_THEME_COLOR_SCHEME(kvxThemeHQBuyVolumeColor)
KVX_THEME_COLOR_SCHEME(kvxThemeHQSellVolumeColor)

// Trade screens.
KVX_THEME_COLOR_BOTH(kvxThemeJYReportCellColor)   // "kvxJYReportCellColor"
KVX_THEME_COLOR_BOTH(kvxThemeJYReportCellColorEx) // "kvxJYReportCellColorEx"
KVX_THEME_COLOR_BOTH(kvxThemeJYGridColor)         // "kvxJYGridColor"
KVX_THEME_COLOR_BOTH(kvxThemeJYToolbarBgColor)    // "kvxJYToolbarBgColor"
KVX_THEME_COLOR_BOTH(kvxThemeJYTitleBackColor)    // "kvxJYTitleBackColor"
KVX_THEME_COLOR_BOTH(kvxJYTableSelectColor)       // "kvxJYTableSelectColor"

// Up colour above zero, down colour below, grey 170,170,170 at zero.
cg::Color kvxColorForYingKuiLv(float ratio);
KVX_THEME_COLOR_SCHEME(kvxColorHQFenJiaPercent) // "kvxFenJiaPercentColor"
// These take a scheme argument but always read the current theme.
KVX_THEME_COLOR_SCHEME(kvxHQTextColorOfTitle)               // "kvxHQTextOfTitleColor"
KVX_THEME_COLOR_SCHEME(kvxThemeKLineMaxMinTextColor)        // "kvxKLineMaxMinValueColor"
KVX_THEME_COLOR_SCHEME(kvxThemeHQDetailHeaderBackgroundcolor) // "kvxHQDetailHeaderBackgroundColor"
KVX_THEME_COLOR_SCHEME(kvxThemeHQDetailHeaderBorderColor)   // the colour of the empty colour text
KVX_THEME_COLOR_SCHEME(kvxHQTableSectionBackgroundColor)    // "kvxHQTableSectionBackgroundColor"
KVX_THEME_COLOR_SCHEME(kvxThemeHQTechLineDrawColor)         // "kvxHQTechLineDrawColor"
KVX_THEME_COLOR_SCHEME(kvxThemeHQChiCangLienColor)          // "kvxHQChiCangLineColor"
// The K-line chart's unfilled price gaps: band and label ("kvxKLineGapBgColor",
// "kvxKLineGapTextColor"); -1 reads the current theme.
KVX_THEME_COLOR_SCHEME(kvxThemeKLineGapBgColor)
KVX_THEME_COLOR_SCHEME(kvxThemeKLineGapTextColor)

// Fund flow: colour texts (the scheme's theme value, else the default) and colours.
std::string kvxHQFundFlowZLInColor(int scheme);
std::string kvxHQFundFlowZLOutColor(int scheme);
std::string kvxHQFundFlowSHInColor(int scheme);
std::string kvxHQFundFlowSHOutColor(int scheme);
KVX_THEME_COLOR_PLAIN(kvxHQFundFlowZLColor)
KVX_THEME_COLOR_PLAIN(kvxHQFundFlowDHColor)
KVX_THEME_COLOR_PLAIN(kvxHQFundFlowSHColor)
KVX_THEME_COLOR_PLAIN(kvxHQFundFlowDWColor)

// Fixed colours of the pop-up menu and the five-level titles.
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListBackgroundColor)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListBackgroundColorSel)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListTextColor)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListTextColorSelected)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListBorderColor)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListSeporterColor)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListTitleBackColor)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListTitleTextColor)
KVX_THEME_COLOR_SCHEME(kvxThemePopMenuListBottomBackColor)
KVX_THEME_COLOR_SCHEME(kvxHQWudangTitleBuyColor)
KVX_THEME_COLOR_SCHEME(kvxHQWudangTitleSellColor)

// "kvxViewCornerSize" "w,h" of the current theme, both above 0.1; else the zero size.
cg::Size kvxViewCornerSize();

#undef KVX_THEME_COLOR_BOTH
#undef KVX_THEME_COLOR_SCHEME
#undef KVX_THEME_COLOR_PLAIN
#undef KVX_THEME_COLOR_DIRECT_BOTH
