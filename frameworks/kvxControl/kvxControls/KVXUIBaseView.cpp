/*
 * Gives views corner masks at layout, closes the keyboard when a touch ends and passes a back
 * request to the delegate. A separate tips view shows text in a label and paints a small pointer
 * below it. The string functions ask the configured resource bundle first and then the one named
 * "kvx", and mostly treat a result equal to its key as not found.
 */
#include "KVXUIBaseView.h"

#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxResourcePath.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIViewPrivate.h"
#include "ui/Layer.h"

KVXUIBaseView::KVXUIBaseView(const cg::Rect& frame) : ui::View(frame) {}

// A changed corner type takes effect at the next layout: non-zero sets a mask, zero removes the
// earlier one. With a zero corner size the mask is left as it is.
void KVXUIBaseView::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Size corner = kvxViewCornerSize();
  if (corner.width == 0 && corner.height == 0) return;
  // The corner type is the view mark of the view extensions (1 top left, 2 top right,
  // 4 bottom left, 8 bottom right; all bits every corner).
  uint64_t corners = getKvxCornerType(*this);
  if (corners != 0) SetCorner(*this, static_cast<unsigned>(corners & 0xF), corner);
  else layer()->setMask(nullptr);
}

void KVXUIBaseView::touchesEnded(const ui::TouchSet&, const ui::Event&) { OnCloseKeybord(this); }

// Walks the view and all its descendants depth first, and returns false whether or not a keyboard
// was closed. The size is read on each turn and the child held by its own pointer, as giving up
// focus may run code that changes the subviews.
bool KVXUIBaseView::OnCloseKeybord(ui::View* view) {
  if (!view) return false;
  if (view->isFirstResponder()) view->resignFirstResponder();
  for (size_t i = 0; i < view->subviews().size(); ++i) {
    ui::ViewPtr child = view->subviews()[i];
    OnCloseKeybord(child.get());
  }
  return false;
}

bool KVXUIBaseView::OnToolbarMenuClick(ui::Button*) { return false; }

void KVXUIBaseView::OnReturnBack() {
  if (auto d = pDelegate_.lock(); d && d->respondsToOnReturnBack()) d->OnReturnBack();
}

void kvxBaseViewUIView::removeAllToolBar() {
  // Takes the list out of the member first, so code run by a removal cannot disturb the loop;
  // clear() gives the moved-from member a known empty state.
  auto bars = std::move(ayToolBar_);
  ayToolBar_.clear();
  for (auto& bar : bars) bar->removeFromSuperview();
}

// --- tips view ---

cg::Font kvxTipsInfoView::labelFont() const {
  return cg::Font(kvxDefaultFontName, fFontSize_ > 0 ? fFontSize_ : kvxDefaultFontSize);
}

// The extra 30 leaves 15 points on each side of the centred text.
double kvxTipsInfoView::labelWidth() const { return kvxSizeWithFont(labelView_->text(), labelView_->font()).width + 30; }

void kvxTipsInfoView::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty()) return;
  ui::View::setFrame(frame);
  setBackgroundColor(cg::Color::clear());
  if (!labelView_) {
    cg::Rect r = bounds();
    r.origin.x += 5;
    labelView_ = std::make_shared<ui::Label>(r);
    labelView_->setBackgroundColor(clBackground_);
    labelView_->layer()->setCornerRadius(4.5);
    labelView_->setClipsToBounds(true);
    labelView_->setTextColor(clTextColor_);
    labelView_->setTextAlignment(cg::TextAlignment::Center);
    labelView_->setAdjustsFontSizeToFitWidth(true);
    labelView_->setFont(labelFont());
    addSubview(labelView_);
    return;
  }
  double w = labelWidth();
  labelView_->setFrame(cg::Rect((bounds().size.width - w) / 2, bounds().origin.y, w, bounds().size.height));
}

void kvxTipsInfoView::setText(const std::string& text) {
  text_ = text;
  if (!labelView_) return;
  labelView_->setText(text);
  double w = labelWidth();
  // Text wider than the view would give a negative x: at 200 points, a 220-point label would start
  // at -10 and is put at 1.
  double x = std::max(1.0, (bounds().size.width - w) / 2);
  labelView_->setFrame(cg::Rect(x, bounds().origin.y, w, bounds().size.height - 5));
  setNeedsDisplay();
}

void kvxTipsInfoView::setBackColor(const cg::Color& color) {
  clBackground_ = color;
  if (!labelView_) return;
  labelView_->setBackgroundColor(color);
  labelView_->layer()->setBorderWidth(0);
}

void kvxTipsInfoView::setClTextColor(const cg::Color& color) {
  clTextColor_ = color;
  if (labelView_) labelView_->setTextColor(color);
}

void kvxTipsInfoView::setFFontSize(double size) {
  fFontSize_ = size;
  if (labelView_) labelView_->setFont(labelFont());
}

void kvxTipsInfoView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  // In a 200 by 40 view the tip is at (100, 40) and the base runs from 94 to 106 at height 33.
  // After setText the label ends at 35 and so overlaps the base.
  double mid = bounds().size.width / 2, bottom = bounds().size.height;
  ctx->beginPath();
  ctx->moveToPoint(mid, bottom);
  ctx->addLineToPoint(mid - 6, bottom - 7);
  ctx->addLineToPoint(mid + 6, bottom - 7);
  ctx->closePath();
  ctx->setFillColor(clBackground_);
  ctx->setStrokeColor(clBackground_);
  ctx->drawPath(cg::PathDrawingMode::FillStroke);
}

// --- strings tables ---

namespace {

struct Bundles {
  std::shared_ptr<ns::Bundle> framework;  // the configured bundle, else the fall-back one
  std::shared_ptr<ns::Bundle> fallback;
};

Bundles bundles() {
  Bundles b;
  auto main = ns::Bundle::mainBundle();
  if (!main) return b;
  b.fallback = main->subBundle("kvx");
  b.framework = main->subBundle(kvxResourceBundleName());
  if (!b.framework) b.framework = b.fallback;
  return b;
}

std::optional<std::string> lookup(const std::shared_ptr<ns::Bundle>& bundle, std::string_view key,
                                  std::string_view table) {
  if (!bundle) return std::nullopt;
  return bundle->stringForKey(key, table);
}

// Yields no value when both bundles lack the key, but the key itself when there is no fall-back
// bundle left to ask.
std::optional<std::string> titleLookup(const std::string& key) {
  Bundles b = bundles();
  if (!b.framework) return key;
  if (auto v = lookup(b.framework, key, "kvxLocalizable"); v && *v != key) return v;
  if (!b.fallback) return key;
  if (auto v = lookup(b.fallback, key, "kvxLocalizable"); v && *v != key) return v;
  return std::nullopt;
}

std::string appHttpLookup(const std::string& key) {
  Bundles b = bundles();
  if (!b.framework) return key;
  if (auto v = lookup(b.framework, key, "kvxapphttp"); v && *v != key) return *v;
  if (!b.fallback) return key;
  // Unlike titleLookup, this takes the fall-back result even if it equals the key, so callers get
  // a string in every case.
  if (auto v = lookup(b.fallback, key, "kvxapphttp")) return *v;
  return key;
}

}  // namespace

std::optional<std::string> kvxFunctionTitle(int64_t nFunction) {
  return titleLookup("Fuction:" + std::to_string(nFunction));
}

std::optional<std::string> kvxActionTitle(int64_t nAction) { return titleLookup("Action:" + std::to_string(nAction)); }

std::string kvxAppHttpString(std::string_view key) {
  std::string k(key);
  std::string suffix = kvxVersionSuffix();
  // An entry for the key plus version suffix wins. An empty result, or one that echoes the
  // suffixed key in any letter case, counts as missing and leads to the plain key.
  if (!suffix.empty()) {
    std::string suffixed = k + suffix;
    std::string v = appHttpLookup(suffixed);
    if (!v.empty() && !ns::equalsIgnoreCase(v, suffixed)) return v;
  }
  return appHttpLookup(k);
}
