#pragma once
// Theme fonts (UIFont(kvxThemeFont)): sizes from the current theme, in the two fixed
// families; views use 15 points when a size they are given is not above 0.
// Main thread only (the chart font comes from the chart settings); the chart font provider
// itself is swapped under a lock.
//
//   label->setFont(kvxThemeReportContentFont(false));  // the theme's size, 20 when it has none
//   price->setFont(kvxThemeHQWudangFont());             // the five-level panel's
#include <functional>

#include "graphics/Font.h"
#include "kvxUIViewPrivate.h"  // kvxDefaultFontSize

inline constexpr const char* kvxDefaultFontName = "HelveticaNeue";
inline constexpr const char* kvxDefaultBoldFontName = "HelveticaNeue-Bold";

// Five-level price panel: "kvxHQWuDangFont", one point larger on 375x667 and 414x736
// screens; the chart text font when the theme gives less than 1.
cg::Font kvxThemeHQWudangFont();
cg::Font kvxThemeHQLeftFont(bool bold);
// "kvxReportContentFont", 20 when below 1.
cg::Font kvxThemeReportContentFont(bool bold);
// "kvxReportCodeFont" / "kvxReportTitleFont", 13 when below 1.
cg::Font kvxThemeReportCodeFont();
cg::Font kvxThemeReportTitleFont();

// The chart settings supply their text font here; "HelveticaNeue" 12 until they do.
void kvxSetChartTextFontProvider(std::function<cg::Font()> provider);
