/*
 * Turns theme keys into colours, colour texts and one size by asking kvxColorFontManager, with
 * built-in defaults for a dark and a white theme. Most getters are single rows of the macros
 * below; those written out by hand add a fallback to another key, a picture or a fixed value.
 * Lookups take one of three paths: kvxColorWithKey fills in a default, direct reports a missing
 * value as nullopt, and colorText returns the text unparsed. A scheme of -1 stands for the current
 * theme throughout, and the forms without an argument pass it on.
 */
#include "kvxThemeColor.h"

#include "kvxUIImagePrivate.h"
#include "kvxUIColorPrivate.h"

#include "kvxColorFontManager.h"

namespace {

using M = kvxColorFontManager;

// Decides what counts as missing for the fallbacks in this file. Null and empty text are missing;
// a value of another kind is present, even an empty array, so code that needs array entries must
// check for them itself.
bool hasValue(const ns::Value& v) {
  if (v.isNull()) return false;
  if (v.isText()) return !v.text().empty();
  return true;
}

// Has no default, so the caller can tell a missing key from a set one and choose its own fallback.
// The check comes before the parse, so an empty text gives nullopt and not a colour.
std::optional<cg::Color> direct(std::string_view key, int scheme) {
  ns::Value v = M::kvxValueForKey(key, scheme);
  if (!hasValue(v)) return std::nullopt;
  return colorWithKvxRGBStr(v.stringValue());
}

// The theme's text is returned as it stands, without a check that it is a colour. The default
// depends on the scheme: for a missing "kvxGridColor" the result is "242,242,242" when the scheme
// is white and "43,43,43" otherwise. Note the parameter order, dark before white, which the macros
// share.
std::string colorText(std::string_view key, std::string_view dark, std::string_view white, int scheme) {
  ns::Value v = M::kvxValueForKey(key, scheme);
  if (hasValue(v)) return v.stringValue();
  return std::string(M::schemeIsWhite(scheme) ? white : dark);
}

}  // namespace

// Defines two overloads. The one without an argument calls the other with -1, so both share one
// key and one pair of defaults.
#define BOTH(name, key, dark, white)                                                      \
  cg::Color name(int scheme) { return M::kvxColorWithKey(key, dark, white, scheme); } \
  cg::Color name() { return name(-1); }
// Defines no overload without an argument; callers that want the current theme pass -1.
#define SCHEME(name, key, dark, white) \
  cg::Color name(int scheme) { return M::kvxColorWithKey(key, dark, white, scheme); }
// The parameter is unnamed because it isn't used: name(0) and name(1) give the same colour.
#define SCHEME_CURRENT(name, key, dark, white) \
  cg::Color name(int) { return M::kvxColorWithKey(key, dark, white, -1); }
#define PLAIN(name, key, dark, white) \
  cg::Color name() { return M::kvxColorWithKey(key, dark, white, -1); }
// Callers must test the result before using it, since no default stands behind these keys.
#define DIRECT_BOTH(name, key)                                         \
  std::optional<cg::Color> name(int scheme) { return direct(key, scheme); } \
  std::optional<cg::Color> name() { return direct(key, -1); }

// In each row the third argument is the dark default and the fourth the white one. The key is
// written out separately from the getter's name, and the two can differ, so renaming a getter must
// leave its key alone.
BOTH(kvxThemeBackgroundColor, "kvxBackgroundColor", "48,48,48", "249,249,249")
BOTH(kvxThemeBackgroundColorHQ, "kvxBackgroundColorHQ", "48,48,48", "249,249,249")
BOTH(kvxThemeBackgroundColorJY, "kvxBackgroundColorJY", "48,48,48", "249,249,249")
BOTH(kvxThemeBackgroundColorZX, "kvxBackgroundColorZX", "48,48,48", "249,249,249")
BOTH(kvxThemeBackgroundColorTitle, "kvxBackgroundColorTitle", "34,35,36", "35,38,52")

cg::Color kvxThemeBackgroundColorTitleTrend(int scheme) {
  // The presence test takes no scheme, while the read below it does. The defaults in that read
  // therefore serve a scheme that lacks the key although the current theme has it.
  if (!hasValue(M::kvxValueForKey("kvxViewBGColorTitle_Trend"))) return kvxThemeBackgroundColorTitle(scheme);
  return M::kvxColorWithKey("kvxViewBGColorTitle_Trend", "34,35,36", "35,38,52", scheme);
}
cg::Color kvxThemeBackgroundColorTitleTrend() { return kvxThemeBackgroundColorTitleTrend(-1); }

cg::Color kvxThemeBackgroundColorToolBarTrend(int scheme) {
  // Second link of a chain: without this key the getter asks for the trend title colour, which in
  // turn may fall back to the plain title colour. With both trend keys missing, the result is that
  // of "kvxBackgroundColorTitle".
  if (!hasValue(M::kvxValueForKey("kvxViewBGColorToolbarTrend"))) return kvxThemeBackgroundColorTitleTrend(scheme);
  return M::kvxColorWithKey("kvxViewBGColorToolbarTrend", "34,35,36", "93,151,91", scheme);
}
cg::Color kvxThemeBackgroundColorToolBarTrend() { return kvxThemeBackgroundColorToolBarTrend(-1); }

cg::Color kvxThemeBackgroundColorToolBar(int scheme) {
  // The picture is looked up by name alone and comes first, so once it loads neither the scheme
  // nor the theme key has an effect.
  if (auto img = imageKvxNamed("KVXTabBarBG.png")) return cg::Color::withPatternImage(img);
  return M::kvxColorWithKey("kvxViewBGColorToolbar", "34,35,36", "35,38,52", scheme);
}
cg::Color kvxThemeBackgroundColorToolBar() { return kvxThemeBackgroundColorToolBar(-1); }

// The editor background defaults to white in both schemes. It pairs with the editor text further
// down, which defaults to black in both, so change the two together to keep typed text readable.
BOTH(kvxThemeBackgroundColorEditor, "kvxBackgroundColorEdit", "255,255,255", "255,255,255")
BOTH(kvxThemeBackgroundColorTableJY, "kvxViewBGColorTableJY", "14,16,20", "249,249,249")
SCHEME(kvxThemeBackgroundColorJYHisTag, "kvxViewBGColorJYTagHis", "66,66,66", "120,120,120")
BOTH(kvxThemeBackgroundColorHQBlock, "kvxViewBGColorHQBlock", "48,48,48", "249,249,249")
BOTH(kvxThemeBackgroundColorSection, "kvxViewBGColorSection", "41,41,41", "241,241,241")
BOTH(kvxThemeBackgroundColorSectionSel, "kvxViewBGColorSectionSel", "60,60,60", "245,245,245")
SCHEME(kvxThemeBackgroundColorHKStatusView, "kvxViewBGColorHKStatus", "255,150,53", "255,150,53")
SCHEME(kvxThemeBackgroundColorAHView, "kvxViewBGColorAHView", "41,41,41", "247,247,247")
BOTH(kvxThemeBackgroundColorTagView, "kvxViewBGColorTag", "34,35,36", "46,52,67")
BOTH(kvxThemeBackgroundColorTagViewSel, "kvxViewBGColorTagSel", "34,35,36", "46,52,67")

BOTH(kvxThemeTextColorForSection, "kvxTextColorSection", "220,220,220", "41,41,41")
BOTH(kvxThemeTextColorForSectionSel, "kvxTextColorSectionSel", "220,220,220", "0,140,220")
BOTH(kvxThemeTextColorNormal, "kvxTextColorNormal", "255,255,255", "0,0,0")
BOTH(kvxThemeTextColorLabel, "kvxTextColorLabel", "255,255,255", "34,34,34")
BOTH(kvxThemeTextColorButton, "kvxTextColorButton", "255,255,255", "81,81,81")
BOTH(kvxThemeTextColorButtonSel, "kvxTextColorButtonSel", "56,117,197", "0,0,0")
BOTH(kvxThemeTextColorEditor, "kvxTextColorEditor", "0,0,0", "0,0,0")
BOTH(kvxThemeTextColorTag, "kvxTextColorTag", "255,255,255", "81,81,81")
BOTH(kvxThemeTextColorTagSel, "kvxTextColorTagSel", "255,255,255", "81,81,81")
SCHEME(kvxThemeTextColorTableSection, "kvxColorTableSection", "201,201,201", "81,81,81")
SCHEME(kvxThemeTextColorHQMore, "kvxTextColorHQMore", "255,255,255", "81,81,81")

BOTH(kvxThemeBorderColor, "kvxBorderColor", "48,48,48", "232,232,232")
BOTH(kvxThemeBorderColorLabel, "kvxBorderColorLabel", "48,48,48", "232,232,232")
BOTH(kvxThemeBorderColorEditor, "kvxBorderColorEditor", "48,48,48", "232,232,232")
BOTH(kvxThemeBorderColorGrid, "kvxBorderColorGrid", "43,43,43", "204,204,204")

std::string kvxThemeGridColorString(int scheme) { return colorText("kvxGridColor", "43,43,43", "242,242,242", scheme); }
std::string kvxThemeGridColorString() { return kvxThemeGridColorString(-1); }
std::optional<std::string> kvxStringWithThemeSubFix(std::string_view) { return std::nullopt; }

// The theme's list replaces the built-in one as a whole and is not padded: a theme with two
// entries yields two colours. Callers must not count on seven.
std::vector<cg::Color> kvxThemeHQParamColors(int scheme) {
  ns::Value v = M::kvxValueForKey("kvxHQParamsColors", scheme);
  std::vector<cg::Color> out;
  // An array without entries is treated like a missing key, so the result is never empty.
  if (v.isArray() && !v.array().empty()) {
    for (const auto& e : v.array()) out.push_back(colorWithKvxRGBStr(e.stringValue()));
    return out;
  }
  // These colours don't depend on the scheme, and their order is the order of the result.
  for (unsigned long rgb : {0xFFFFFFul, 0xFFFF00ul, 0xFF00FFul, 0x00FF00ul, 0x0000FFul, 0xFF8400ul, 0x00E600ul})
    out.push_back(colorWithRGBULong(rgb));
  return out;
}
std::vector<cg::Color> kvxThemeHQParamColors() { return kvxThemeHQParamColors(-1); }

// The up and down rows in this group serve other getters too: the volume colours and
// kvxColorForYingKuiLv fall back on them or return them, so a new default there shows up in those
// places as well.
BOTH(kvxThemeHQHideGridColor, "kvxHQHideGridColor", "96,96,96", "220,220,220")
BOTH(kvxThemeHQGridColor, "kvxHQGridColor", "43,43,43", "220,220,220")
BOTH(kvxThemeHQBalanceColor, "kvxHQBalanceColor", "255,255,255", "0,0,0")
BOTH(kvxThemeHQUpColor, "kvxHQUpColor", "255,0,0", "255,54,49")
BOTH(kvxThemeHQDownColor, "kvxHQDownColor", "0,255,0", "75,179,40")
BOTH(kvxThemeHQKLineUpColor, "kvxHQKLineUpColor", "255,60,60", "255,54,49")
BOTH(kvxThemeHQKLineDownColor, "kvxHQKLineDownColor", "0,228,255", "75,179,40")
BOTH(kvxThemeHQCursorColor, "kvxHQCursorColor", "255,255,255", "85,85,85")
BOTH(kvxThemeHQFixTextColor, "kvxHQFixTextColor", "207,207,207", "85,85,85")
BOTH(kvxThemeHQAxisTextColor, "kvxHQAxisTextColor", "255,255,0", "85,85,85")
BOTH(kvxThemeHQTipBackColor, "kvxHQTipBackColor", "0,0,0", "241,241,241")
BOTH(kvxThemeHQTitleBackColor, "kvxHQTitleBackColor", "41,41,41", "241,241,241")
DIRECT_BOTH(kvxThemeHQTitleUpColor, "kvxHQTitleUpColor")
DIRECT_BOTH(kvxThemeHQTitleDownColor, "kvxHQTItleDownColor")
BOTH(kvxThemeHQTableSelectColor, "kvxTableSelectColor", "56,56,56", "215,215,215")
BOTH(kvxThemeHQCursorBackColor, "kvxHQCursorBackColor", "48,48,48", "35,120,220")
BOTH(kvxThemeHQCursorTextColor, "kvxHQCursorTextColor", "255,255,0", "255,255,255")
BOTH(kvxThemeHQReportCellColor, "kvxHQReportCellColor", "48,48,48", "255,255,255")
BOTH(kvxThemeHQReportCellColorEx, "kvxHQReportCellColorEx", "44,44,44", "249,249,249")
BOTH(kvxThemeHQReportCellColorOption, "kvxHQReportCellColorOption", "44,44,44", "249,249,249")
SCHEME(kvxThemeHQReportSepColorEx, "kvxHQReportSepColor", "41,41,41", "220,220,220")
cg::Color kvxThemeHQReportSepColor() { return kvxThemeHQReportSepColorEx(-1); }
// These rows have no default texts. The extern getter among them is written out by hand because it
// has only the form with a scheme.
DIRECT_BOTH(kvxThemeHQFixYAxiColor, "kvxHQFixYAxiColor")
DIRECT_BOTH(kvxThemeTrendLineColor, "kvxTrendLineColor")
std::optional<cg::Color> kvxTHemeTrendLineExternColor(int scheme) { return direct("kvxTrendLineColorExtern", scheme); }
DIRECT_BOTH(kvxThemeTrendGradientColor, "kvxTrendGradientColor")
DIRECT_BOTH(kvxThemeTrendGradientColorEx, "kvxTrendGradientColorEx")

cg::Color kvxThemeHQBuyVolumeColor(int scheme) {
  // Uses direct because kvxColorWithKey would fill in a default and hide that the key is missing.
  // The scheme applies to this key only; the fallback reads the current theme's up colour.
  if (auto c = direct("kvxHQBuyVolumeColor", scheme)) return *c;
  return kvxThemeHQUpColor();
}
cg::Color kvxThemeHQSellVolumeColor(int scheme) {
  // Mirrors the buy colour, with the current theme's down colour as the fallback.
  if (auto c = direct("kvxHQSellVolumeColor", scheme)) return *c;
  return kvxThemeHQDownColor();
}

BOTH(kvxThemeJYReportCellColor, "kvxJYReportCellColor", "48,48,48", "255,255,255")
BOTH(kvxThemeJYReportCellColorEx, "kvxJYReportCellColorEx", "46,46,46", "249,249,249")
BOTH(kvxThemeJYGridColor, "kvxJYGridColor", "43,43,43", "220,220,220")
BOTH(kvxThemeJYToolbarBgColor, "kvxJYToolbarBgColor", "58,58,58", "157,157,157")
BOTH(kvxThemeJYTitleBackColor, "kvxJYTitleBackColor", "41,41,41", "220,220,220")
BOTH(kvxJYTableSelectColor, "kvxJYTableSelectColor", "56,56,56", "215,215,215")

cg::Color kvxColorForYingKuiLv(float ratio) {
  if (ratio > 0) return kvxThemeHQUpColor();
  if (ratio < 0) return kvxThemeHQDownColor();
  // Reached for zero and also for NaN, for which both comparisons above are false. Components run
  // from 0 to 1, so 2/3 is 170 of 255.
  return cg::Color(2.0 / 3, 2.0 / 3, 2.0 / 3, 1);
}

SCHEME(kvxColorHQFenJiaPercent, "kvxFenJiaPercentColor", "61,61,61", "180,180,180")
SCHEME_CURRENT(kvxHQTextColorOfTitle, "kvxHQTextOfTitleColor", "207,207,207", "102,102,102")
SCHEME_CURRENT(kvxThemeKLineMaxMinTextColor, "kvxKLineMaxMinValueColor", "43,103,194", "43,103,194")
SCHEME_CURRENT(kvxThemeHQDetailHeaderBackgroundcolor, "kvxHQDetailHeaderBackgroundColor", "28,28,28", "249,249,249")
SCHEME_CURRENT(kvxThemeHQDetailHeaderBorderColor, "", "", "")
SCHEME_CURRENT(kvxHQTableSectionBackgroundColor, "kvxHQTableSectionBackgroundColor", "32,32,32", "249,249,249")
SCHEME_CURRENT(kvxThemeHQTechLineDrawColor, "kvxHQTechLineDrawColor", "255,31,245", "255,31,245")
SCHEME_CURRENT(kvxThemeHQChiCangLienColor, "kvxHQChiCangLineColor", "255,131,59", "255,131,59")
// The unfilled-gap band lies behind no bar (no later bar reaches into it), so it is opaque.
SCHEME(kvxThemeKLineGapBgColor, "kvxKLineGapBgColor", "74,64,38", "255,238,204")
SCHEME(kvxThemeKLineGapTextColor, "kvxKLineGapTextColor", "232,184,80", "196,116,0")

std::string kvxHQFundFlowZLInColor(int s) { return colorText("kvxHQFundFlowZLInColor", "255,49,47", "255,49,47", s); }
// The four fund flow texts pass the same default for dark and white, so the scheme matters only
// for the theme lookup. A change of default must be made in both places.
std::string kvxHQFundFlowZLOutColor(int s) { return colorText("kvxHQFundFlowZLOutColor", "63,178,67", "63,178,67", s); }
std::string kvxHQFundFlowSHInColor(int s) { return colorText("kvxHQFundFlowSHInColor", "255,140,55", "255,140,55", s); }
std::string kvxHQFundFlowSHOutColor(int s) {
  return colorText("kvxHQFundFlowSHOutColor", "176,217,81", "176,217,81", s);
}
// These take no scheme and read the current theme. As with the texts above, both defaults in a row
// are equal.
PLAIN(kvxHQFundFlowZLColor, "kvxHQFundFlowZLColor", "233,0,34", "233,0,34")
PLAIN(kvxHQFundFlowDHColor, "kvxHQFundFlowDHColor", "187,96,51", "187,96,51")
PLAIN(kvxHQFundFlowSHColor, "kvxHQFundFlowSHColor", "0,164,61", "0,164,61")
PLAIN(kvxHQFundFlowDWColor, "kvxHQFundFlowDWColor", "102,102,102", "102,102,102")

SCHEME(kvxThemePopMenuListBackgroundColor, "", "255,255,255", "255,255,255")
SCHEME(kvxThemePopMenuListBackgroundColorSel, "", "255,255,255", "255,255,255")
SCHEME(kvxThemePopMenuListTextColor, "", "0,0,0", "0,0,0")
SCHEME(kvxThemePopMenuListTextColorSelected, "", "0,171,242", "0,171,242")
SCHEME(kvxThemePopMenuListBorderColor, "", "0,171,242", "0,171,242")
SCHEME(kvxThemePopMenuListSeporterColor, "", "240,240,240", "240,240,240")
SCHEME(kvxThemePopMenuListTitleBackColor, "", "255,255,255", "255,255,255")
SCHEME(kvxThemePopMenuListTitleTextColor, "", "121,121,121", "121,121,121")
SCHEME(kvxThemePopMenuListBottomBackColor, "", "220,220,220", "220,220,220")
SCHEME(kvxHQWudangTitleBuyColor, "", "255,124,45", "255,124,45")
SCHEME(kvxHQWudangTitleSellColor, "", "0,171,242", "0,171,242")

cg::Size kvxViewCornerSize() {
  std::string text = M::kvxValueForKey("kvxViewCornerSize").stringValue();
  if (text.empty()) return {};
  auto comma = text.find(',');
  // Exactly one comma is accepted: "4" and "4,4,4" both give the zero size.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return {};
  // The comma splits the text into width and height, so "6,8" becomes a width of 6 and a height of
  // 8.
  double w = ns::textDoubleValue(std::string_view(text).substr(0, comma));
  double h = ns::textDoubleValue(std::string_view(text).substr(comma + 1));
  // Both sides must pass; "5,0" gives the zero size, not a size with one side missing.
  if (w > 0.1 && h > 0.1) return {w, h};
  return {};
}
