#include "kvxShellUtilities.h"

#include "graphics/Context.h"
#include "ui/Window.h"

kvxPageDotsView::kvxPageDotsView(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(cg::Color::clear()); }

void kvxPageDotsView::setNumberOfPages(int64_t n) {
  numberOfPages_ = n;
  setNeedsDisplay();
}
void kvxPageDotsView::setCurrentPage(int64_t p) {
  currentPage_ = p;
  setNeedsDisplay();
}
void kvxPageDotsView::setCurrentPageColor(const cg::Color& c) {
  currentPageColor_ = c;
  setNeedsDisplay();
}
void kvxPageDotsView::setOtherPageColor(const cg::Color& c) {
  otherPageColor_ = c;
  setNeedsDisplay();
}
void kvxPageDotsView::setCurrentPageStrokeColor(const cg::Color& c) {
  currentPageStrokeColor_ = c;
  setNeedsDisplay();
}
void kvxPageDotsView::setOtherPageStrokeColor(const cg::Color& c) {
  otherPageStrokeColor_ = c;
  setNeedsDisplay();
}
void kvxPageDotsView::setSpacing(double s) {
  spacing_ = s;
  setNeedsDisplay();
}
void kvxPageDotsView::setLineWidth(double l) {
  lineWidth_ = l;
  setNeedsDisplay();
}
void kvxPageDotsView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  setNeedsDisplay();
}

void kvxPageDotsView::drawRect(const cg::Rect& rect) {
  if (numberOfPages_ < 2) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  const double h = frame().size.height, w = frame().size.width, l = lineWidth_, s = spacing_;
  const double n = static_cast<double>(numberOfPages_);
  const double d = h - 2 * l;
  const double total = 2 * l + n * d + (n - 1) * s;
  double x = alignment_ == 2 ? rect.size.width - total - d : w / 2 - total / 2;
  ctx->setLineWidth(l);
  for (int64_t i = 0; i < numberOfPages_; ++i) {
    const bool current = i == currentPage_;
    const double size = current ? h - l : d;
    const cg::Rect circle(x, current ? l / 2 : l, size, size);
    const cg::Rect inset(circle.origin.x + 0.5, circle.origin.y + 0.5, circle.size.width - 1, circle.size.height - 1);
    ctx->setFillColor(current ? currentPageColor_ : otherPageColor_);
    ctx->fillEllipseInRect(circle);
    ctx->setStrokeColor(current ? currentPageStrokeColor_ : otherPageStrokeColor_);
    ctx->strokeEllipseInRect(inset);
    x += current ? s + h - l : d + s;
  }
}

void kvxScrollInfoView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;  // null or empty: kept as it is
  kvxHqBaseView::setFrame(f);
}

void layoutstatusbar(ui::ViewController& vc) {
  vc.edgesForExtendedLayout = ui::RectEdgeNone;
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  auto view = vc.view();
  if (!view) return;
  cg::Rect f = view->frame();
  if (f.origin.y > 0) return;
  const double bar = ui::Application::shared().statusBarFrame().size.height;
  const double screenHeight = ui::Screen::mainScreen().bounds().size.height;
  if (f.size.height >= screenHeight) f.size.height -= bar;
  f.origin.y += bar;
  view->setFrame(f);
}

