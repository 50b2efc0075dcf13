/*
 * Adds free functions to the platform's views, most of them thin steps over view, layer and
 * control calls. State that must outlast a call lives on the view itself: marks as text in the
 * associated store, title labels and shadow views as subviews found again by tag, rounded corners
 * as a layer mask. Sizes are taken from the bounds at the time of the call, so masks, shadows and
 * title strips have to be made again after a resize. Statistics and web panels are passed on by
 * selector name to whatever handler the view's class has.
 */
#include "kvxUIViewPrivate.h"

#include <algorithm>
#include <cmath>

#include "foundation/Text.h"
#include "device/Device.h"
#include "graphics/Context.h"
#include "kvxAssociated.h"
#include "kvxSelector.h"
#include "kvxSize.h"
#include "ui/Alert.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace {
constexpr const char* kCornerType = "kvx.view.cornerType";
constexpr const char* kIndex = "kvx.view.index";
constexpr const char* kName = "kvx.view.name";
constexpr const char* kUIViewPrivateTraceName = "kvx.view.traceName";

// Null is caught before description(), so a cleared mark reads back as absent and not as some text
// for null.
std::optional<std::string> describe(const ns::Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.description();
}
}  // namespace

// --- marks ---

void setKvxCornerType(ui::View& view, uint64_t corners) {
  // "%ld" of the mask: all bits set reads -1.
  kvxSetAssociated(&view, kCornerType, std::to_string(static_cast<int64_t>(corners)));
}
// Undoes the signed text of the setter: "-1" parses to -1 and casts back to all 64 bits set, and
// "9" gives 9. No mark gives 0, no corners.
uint64_t getKvxCornerType(const ui::View& view) {
  auto v = kvxGetAssociated(&view, kCornerType);
  return v ? static_cast<uint64_t>(ns::textIntegerValue(*v)) : 0;
}
void setKvxIndex(ui::View& view, int64_t index) { kvxSetAssociated(&view, kIndex, std::to_string(index)); }
int32_t getKvxIndex(const ui::View& view) {
  auto v = kvxGetAssociated(&view, kIndex);
  return v ? ns::textIntValue(*v) : 0;
}
void setKvxName(ui::View& view, const ns::Value& name) { kvxSetAssociated(&view, kName, describe(name)); }
std::optional<std::string> getKvxName(const ui::View& view) { return kvxGetAssociated(&view, kName); }
void setKvxTraceName(ui::View& view, const ns::Value& name) { kvxSetAssociated(&view, kUIViewPrivateTraceName, describe(name)); }
std::optional<std::string> getKvxTraceName(const ui::View& view) { return kvxGetAssociated(&view, kUIViewPrivateTraceName); }

void onSetViewRequest(ui::View& view, bool flag) {
  kvxperformSelector(&view, "DealWithStaticstic:", ns::Value(flag));
}

// --- positions ---

namespace {
// Climbs the superviews and adds up frame origins until it meets the ancestor, which counts as 0.
// With y origins 30, 200 and 50 and the scroll view at offset 100, the result is 30 + (200 - 100)
// + 50 = 180. An ancestor outside the chain is never met, so the sum then runs to the topmost
// view.
double windowPosition(const ui::View& view, const ui::View* ancestor, bool vertical) {
  if (&view == ancestor) return 0;
  cg::Rect f = view.frame();
  double own = vertical ? f.origin.y : f.origin.x;
  const ui::View* super = view.superviewPtr();
  if (!super) return own;
  double result = own + windowPosition(*super, ancestor, vertical);
  // The offset belongs to the parent, because scrolling moves the children and not the scroll
  // view. It is taken off even when that parent is the ancestor itself; the offset of the starting
  // view plays no part.
  if (auto* scroll = dynamic_cast<const ui::ScrollView*>(super)) {
    result -= vertical ? scroll->contentOffset().y : scroll->contentOffset().x;
  }
  return result;
}
}  // namespace

double getkvxwindowy(const ui::View& view, const ui::View* ancestor) { return windowPosition(view, ancestor, true); }
double getkvxwindowx(const ui::View& view, const ui::View* ancestor) { return windowPosition(view, ancestor, false); }

// --- snapshots and corners ---

cg::ImagePtr kvxGetCurrentScreenImage(ui::View& view, const cg::Rect&) {
  // A bitmap that could not be made yields a null image, so callers have to test the result.
  auto bitmap = view.renderToBitmap(ui::Screen::mainScreen().scale());
  return bitmap ? bitmap->makeImage() : nullptr;
}

cg::ImagePtr kvxBurryImage(ui::View& view, const cg::Rect& rect, double) { return kvxGetCurrentScreenImage(view, rect); }

void SetCorner(ui::View& view, unsigned corners, cg::Size radii) {
  auto mask = ui::ShapeLayer::layer();
  cg::Rect b = view.bounds();
  // The mask uses the layer's own coordinates, hence bounds and not frame.
  mask->setFrame(b);
  mask->path = cg::Path::roundedRect(b, corners, radii);
  view.layer()->setMask(mask);
}

std::shared_ptr<ui::ActionSheet> kvxShowPhoneList(ui::View&, const std::string& text) {
  if (text.empty()) return nullptr;
  // No delegate is attached here; the sheet is returned so that the caller can go on working with
  // it.
  auto sheet = std::make_shared<ui::ActionSheet>("拨打电话", std::weak_ptr<ui::ActionSheetDelegate>(), "取消",
                                                 std::nullopt, std::vector<std::string>{text});
  sheet->showInView(ui::Application::shared().keyWindow());
  return sheet;
}

// --- inset shadows ---

ui::ViewPtr kvxCreateShadowViewWithRadius(const ui::View& view, double d, const cg::Color& color,
                                          const std::vector<std::string>& directions) {
  cg::Size s = view.bounds().size;
  auto shadow = ui::View::make(cg::Rect(0, 0, s.width, s.height));
  shadow->setBackgroundColor(cg::Color::clear());
  shadow->setOpaque(false);
  // Names are made distinct first, because a second gradient over the same edge would darken it.
  // The order of first appearance is kept.
  std::vector<std::string> distinct;
  for (const auto& name : directions)
    if (std::find(distinct.begin(), distinct.end(), name) == distinct.end()) distinct.push_back(name);
  for (const auto& name : distinct) {
    // Each strip is d deep and starts with the full colour at the outer edge, fading inwards. For
    // "right" on a view 100 wide with d = 4, the strip begins at x = 96 and its start point is its
    // right side.
    auto g = ui::GradientLayer::layer();
    g->colors = {color, cg::Color::clear()};
    if (name == "top") {
      g->setFrame(cg::Rect(0, 0, s.width, d));
      g->startPoint = {0.5, 0};
      g->endPoint = {0.5, 1};
    } else if (name == "bottom") {
      g->setFrame(cg::Rect(0, s.height - d, s.width, d));
      g->startPoint = {0.5, 1};
      g->endPoint = {0.5, 0};
    } else if (name == "left") {
      g->setFrame(cg::Rect(0, 0, d, s.height));
      g->startPoint = {0, 0.5};
      g->endPoint = {1, 0.5};
    } else if (name == "right") {
      g->setFrame(cg::Rect(s.width - d, 0, d, s.height));
      g->startPoint = {1, 0.5};
      g->endPoint = {0, 0.5};
    } else {
      continue;
    }
    // Inserting at index 0 puts each new gradient below the earlier ones, so where strips cross in
    // a corner the first named direction lies on top.
    shadow->layer()->insertSublayer(g, 0);
  }
  return shadow;
}

void kvxMakeInsetShadowWithRadius(ui::View& view, double depth, const cg::Color& color,
                                  const std::vector<std::string>& directions) {
  // Every call adds one more shadow view and leaves earlier ones alone, so replacing a shadow
  // means removing the tagged subview first.
  auto shadow = kvxCreateShadowViewWithRadius(view, depth, color, directions);
  shadow->setTag(kvxInsetShadowTag);
  view.addSubview(shadow);
}

void kvxMakeInsetShadowWithRadius(ui::View& view, double depth, double alpha) {
  kvxMakeInsetShadowWithRadius(view, depth, cg::Color(0, 0, 0, alpha), {"top", "bottom", "left", "right"});
}

void kvxMakeInsetShadow(ui::View& view) { kvxMakeInsetShadowWithRadius(view, 3, 0.5); }

// --- buttons ---

namespace {
constexpr unsigned kAllStates[] = {ui::ControlStateNormal, ui::ControlStateDisabled, ui::ControlStateHighlighted,
                                   ui::ControlStateSelected};
}

void setKvxTitle(ui::Button& button, const std::string& title) {
  button.setTitle(title, ui::ControlStateNormal);
  button.setTitle(title, ui::ControlStateHighlighted);
}
void setAllStateTitle(ui::Button& button, const std::string& title) {
  for (unsigned s : kAllStates) button.setTitle(title, s);
}
// Colours set earlier for the disabled and selected states stay: after blue for all states and
// green here, a disabled button is still blue.
void setKvxTitleColor(ui::Button& button, const cg::Color& color) {
  button.setTitleColor(color, ui::ControlStateNormal);
  button.setTitleColor(color, ui::ControlStateHighlighted);
}
void setAllStateTitleColor(ui::Button& button, const cg::Color& color) {
  for (unsigned s : kAllStates) button.setTitleColor(color, s);
}
void setKvxBackgroundImage(ui::Button& button, cg::ImagePtr image) {
  button.setBackgroundImage(std::move(image), ui::ControlStateNormal);
}
void setKvxImage(ui::Button& button, cg::ImagePtr image) { button.setImage(std::move(image), ui::ControlStateNormal); }

void setKvxTitleEx(ui::Button& button, const std::string& text) {
  std::vector<std::string> lines = ns::componentsSeparatedByString(text, "\r\n");
  // At least 1, as it divides the height below.
  size_t n = lines.empty() ? 1 : lines.size();
  cg::Rect b = button.bounds();
  // Rounded down to whole points so that the strips start on whole points relative to the bounds.
  // A height of 50 with three lines gives 16 each and leaves 2 points free at the bottom.
  double lineHeight = std::floor(b.height() / static_cast<double>(n));
  cg::Font font(kvxTitleExFontName, kvxTitleExFontSize);
  cg::TextAlignment alignment = button.titleLabel()->textAlignment();
  cg::Color color = button.titleColorForState(ui::ControlStateNormal).value_or(button.currentTitleColor());
  for (size_t i = 0; i < lines.size(); ++i) {
    cg::Rect frame(b.x(), b.y() + static_cast<double>(i) * lineHeight, b.width(), lineHeight);
    int64_t tag = kvxTitleExFirstTag + static_cast<int64_t>(i);
    ui::Label* label = nullptr;
    // A subview with the right tag that is not a label leaves the pointer null, and the search
    // goes on.
    for (auto& sub : button.subviews())
      if (sub->tag() == tag && (label = dynamic_cast<ui::Label*>(sub.get()))) break;
    if (!label) {
      auto made = ui::View::make<ui::Label>(frame);
      made->setBackgroundColor(cg::Color::clear());
      made->setAdjustsFontSizeToFitWidth(true);
      made->setTag(tag);
      button.addSubview(made);
      // The raw pointer stays valid after the local shared pointer ends, because the button now
      // holds the label.
      label = made.get();
    }
    label->setFrame(frame);
    label->setFont(font);
    label->setTextAlignment(alignment);
    label->setTextColor(color);
    label->setText(lines[i]);
  }
}

// --- labels ---

namespace {
// Counts the whole lines left free: the height of all permitted lines less the height the wrapped
// text takes, divided by one line. One line of text in a three-line label gives 2. With
// numberOfLines 0 the box has no height, so the result is not positive and the callers add
// nothing.
int alignPadding(const ui::Label& label) {
  double one = kvxSizeWithFont(label.text(), label.font()).height;
  // Text that measures no height would make the division below one by zero.
  if (one <= 0) return 0;
  double box = one * label.numberOfLines();
  double used = kvxSizeWithFont(label.text(), label.font(), {label.frame().width(), box}, label.lineBreakMode()).height;
  return static_cast<int>((box - used) / one);
}
}  // namespace

void alignTop(ui::Label& label) {
  int k = alignPadding(label);
  std::string text = label.text();
  // The space gives each added line some content, so that it is not a bare line break.
  for (int i = 0; i < k; ++i) text += "\n ";
  if (k > 0) label.setText(text);
}

void alignBottom(ui::Label& label) {
  int k = alignPadding(label);
  std::string text = label.text();
  for (int i = 0; i < k; ++i) text = " \n" + text;
  if (k > 0) label.setText(text);
}

// --- text drawing ---

cg::Font kvxDrawStringInRect(const std::string& text, const cg::Rect& rect, const cg::Font& font,
                             cg::LineBreakMode lineBreakMode, cg::TextAlignment alignment, const cg::Color& textColor) {
  // May be null when nothing is being drawn; the font is still worked out and returned, so the
  // function can also be used just to learn the size.
  cg::Context* ctx = cg::currentContext();
  // Before system version 7 the text goes into the rectangle with the given font and is never
  // shrunk.
  if (dev::systemVersionNumber() < 7) {
    if (ctx) cg::drawText(*ctx, text, rect, font, textColor, lineBreakMode, alignment);
    return font;
  }
  cg::Size measured = cg::sizeWithFont(text, font);
  if (measured.width <= rect.width() && measured.height <= rect.height()) {
    if (ctx) cg::drawText(*ctx, text, rect, font, textColor, lineBreakMode, alignment);
    return font;
  }
  // The tighter of the two ratios wins, so both dimensions fit. Text twice as wide as the
  // rectangle but low enough gives 0.5, turning 20 points into 10. A measured size of 0 counts as
  // 1 to avoid dividing by zero.
  double s = std::min(measured.width > 0 ? rect.width() / measured.width : 1.0,
                      measured.height > 0 ? rect.height() / measured.height : 1.0);
  double size = font.pointSize() * s;
  // A rectangle without width or height brings the size to 0, which is no usable font size, so the
  // default steps in.
  cg::Font shrunk = font.withSize(size > 0 ? size : kvxDefaultFontSize);
  // Measured again with the new font, since the placement needs the real size and not the scaled
  // estimate.
  cg::Size t = kvxSizeWithFont(text, shrunk);
  double y = rect.y() + (rect.height() - t.height) / 2;
  double x = rect.x();
  if (alignment == cg::TextAlignment::Center) x += (rect.width() - t.width) / 2;
  else if (alignment == cg::TextAlignment::Right) x += rect.width() - t.width;
  // Drawn from a point, so the alignment is already worked into x, and the line break mode has no
  // effect on this path.
  if (ctx) cg::drawText(*ctx, text, cg::Point{x, y}, shrunk, textColor);
  return shrunk;
}

// --- web view panels ---

void webView_runJavaScriptAlertPanelWithMessage(ui::View& webView, const std::string& message, const ns::Value& frame) {
  kvxperformSelector(&webView, "kvxWebViewShowAlert:option:", ns::Value(message), frame);
}

bool webView_runJavaScriptConfirmPanelWithMessage(ui::View& webView, const std::string& message,
                                                  const ns::Value& frame) {
  // No handler means no answer, which counts as a refusal.
  auto answer = kvxperformSelector(&webView, "kvxWebViewConfirm:option:", ns::Value(message), frame);
  return answer && answer->boolValue();
}
