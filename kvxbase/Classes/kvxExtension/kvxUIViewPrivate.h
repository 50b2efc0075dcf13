#pragma once
// Extensions of the platform's views that the widgets and screens use everywhere: marks on any
// view (corner type, index, name, trace name), positions across scroll views, snapshots,
// rounded chosen corners, inset shadows, the phone-number sheet; button titles and colours
// for several states and multi-line titles; top and bottom alignment of label text; drawing
// a text into a rectangle with shrink-to-fit; the web view's script alert and confirm panels.
//
// Main thread only, like the views.
//
//   setKvxName(*label, ns::Value("price"));
//   double y = getkvxwindowy(*label, screen->view().get());  // scroll offsets taken off
//   SetCorner(*panel, corners, cg::Size(8, 8));               // the chosen corners rounded
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Text.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/View.h"

// Fixed values.
inline constexpr int64_t kvxInsetShadowTag = 2132;
inline constexpr int64_t kvxTitleExFirstTag = 4132;
inline constexpr const char* kvxTitleExFontName = "HelveticaNeue-Bold";
inline constexpr double kvxTitleExFontSize = 13;
inline constexpr double kvxDefaultFontSize = 15;

// --- view marks ---
// The corners the view rounds (corner mask bits; all bits for every corner).
void setKvxCornerType(ui::View& view, uint64_t corners);
uint64_t getKvxCornerType(const ui::View& view);
void setKvxIndex(ui::View& view, int64_t index);
int32_t getKvxIndex(const ui::View& view);
// "%@" of the value; a null value removes the mark.
void setKvxName(ui::View& view, const ns::Value& name);
std::optional<std::string> getKvxName(const ui::View& view);
void setKvxTraceName(ui::View& view, const ns::Value& name);
std::optional<std::string> getKvxTraceName(const ui::View& view);

// Calls the view's "DealWithStaticstic:" operation, when it has one, with the flag.
void onSetViewRequest(ui::View& view, bool flag);

// The view's position in the coordinates of an ancestor, scroll offsets taken off; the
// ancestor itself gives 0, a view without superview its frame origin.
double getkvxwindowy(const ui::View& view, const ui::View* ancestor);
double getkvxwindowx(const ui::View& view, const ui::View* ancestor);

// A snapshot of the view's bounds at the main screen's scale; the rectangle is not used.
cg::ImagePtr kvxGetCurrentScreenImage(ui::View& view, const cg::Rect& rect);
// The snapshot as it is (no blur; the level is not used).
cg::ImagePtr kvxBurryImage(ui::View& view, const cg::Rect& rect, double level);

// Masks the layer with the rounded rectangle of the current bounds; replaces an earlier
// mask and does not follow later size changes.
void SetCorner(ui::View& view, unsigned corners, cg::Size radii);

// An action sheet "拨打电话" with the text and "取消" in the key window; nothing for "".
std::shared_ptr<ui::ActionSheet> kvxShowPhoneList(ui::View& view, const std::string& text);

// The inset-shadow view over the view's bounds: a gradient from the colour to clear along
// each distinct direction among "top", "bottom", "left", "right" (others ignored).
ui::ViewPtr kvxCreateShadowViewWithRadius(const ui::View& view, double depth, const cg::Color& color,
                                          const std::vector<std::string>& directions);
// The same view, tagged 2132, added as a subview.
void kvxMakeInsetShadowWithRadius(ui::View& view, double depth, const cg::Color& color,
                                  const std::vector<std::string>& directions);
void kvxMakeInsetShadowWithRadius(ui::View& view, double depth, double alpha);
void kvxMakeInsetShadow(ui::View& view);

// --- buttons ---
void setKvxTitle(ui::Button& button, const std::string& title);  // normal, highlighted
void setAllStateTitle(ui::Button& button, const std::string& title);
void setKvxTitleColor(ui::Button& button, const cg::Color& color);
void setAllStateTitleColor(ui::Button& button, const cg::Color& color);
void setKvxBackgroundImage(ui::Button& button, cg::ImagePtr image);
void setKvxImage(ui::Button& button, cg::ImagePtr image);
// One label per "\r\n"-separated line, tagged 4132 + i, in equal strips of the bounds.
void setKvxTitleEx(ui::Button& button, const std::string& text);

// --- labels ---
// Pads the text with line breaks so that it sits at the top (bottom) of its lines.
void alignTop(ui::Label& label);
void alignBottom(ui::Label& label);

// --- text drawing ---
// Draws the text into the rectangle of the current context; when it does not fit, shrinks
// the font in proportion and centres it vertically. Returns the font drawn with.
cg::Font kvxDrawStringInRect(const std::string& text, const cg::Rect& rect, const cg::Font& font,
                             cg::LineBreakMode lineBreakMode, cg::TextAlignment alignment,
                             const cg::Color& textColor);

// --- web view script panels ---
// Hands the alert to the page layer's "kvxWebViewShowAlert:option:" of the web view.
void webView_runJavaScriptAlertPanelWithMessage(ui::View& webView, const std::string& message,
                                                const ns::Value& frame);
// The page layer's "kvxWebViewConfirm:option:" answer; no when it has none.
bool webView_runJavaScriptConfirmPanelWithMessage(ui::View& webView, const std::string& message,
                                                  const ns::Value& frame);
