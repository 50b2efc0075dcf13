/*
 * Paints button backgrounds into fresh bitmaps and keeps no state between calls. The public
 * methods differ only in the corner mask and the painting they hand over: plain segments and the
 * middle outline go straight to btnImageDraw, while selected end segments pass through
 * btnImageSelected, which fills twice.
 */
#include "BtnImage.h"

#include <functional>

#include "graphics/Context.h"
#include "ui/Window.h"

namespace {

constexpr double kBtnImageRadius = 4;

// The draw callback runs before this returns, so callers may capture their arguments by reference.
cg::ImagePtr btnImageDraw(const cg::Rect& rect, const std::function<void(cg::Context&, const cg::Rect&)>& draw) {
  const cg::Rect r(0, 0, rect.width(), rect.height());
  // A zero or negative width or height gives a null image and draw is not called, so callers must
  // accept null.
  if (r.width() <= 0 || r.height() <= 0) return nullptr;
  // The bitmap holds the rectangle times the screen's scale and draws in points.
  cg::BitmapContext ctx(r.size, ui::Screen::mainScreen().scale(), false);
  draw(ctx, r);
  return ctx.makeImage();
}

void btnImageFill(cg::Context& ctx, const cg::Rect& r, unsigned corners, const cg::Color& color) {
  ctx.setFillColor(color);
  // A mask of 0 takes the plain rectangle path, which is how the middle segment stays square.
  ctx.addPath(corners ? cg::Path::roundedRect(r, corners, cg::Size(kBtnImageRadius, kBtnImageRadius)) : cg::Path::rect(r));
  ctx.fillPath();
}

constexpr unsigned kBtnImageLeft = cg::CornerTopLeft | cg::CornerBottomLeft;
constexpr unsigned kBtnImageRight = cg::CornerTopRight | cg::CornerBottomRight;

cg::ImagePtr btnImageSelected(const cg::Rect& rect, unsigned corners, const cg::Color& color, const cg::Color& border) {
  return btnImageDraw(rect, [&](cg::Context& ctx, const cg::Rect& r) {
    // The border colour fills the whole shape first and the fill goes on top, so the order
    // matters. For 60 by 30 the second fill is 58 by 28 at (1, 1), leaving a 1-point rim on all
    // four sides.
    btnImageFill(ctx, r, corners, border);
    btnImageFill(ctx, cg::Rect(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2), corners, color);
  });
}

}  // namespace

cg::ImagePtr BtnImage::leftNormal(const cg::Rect& rect, const cg::Color& color) {
  return btnImageDraw(rect, [&](cg::Context& ctx, const cg::Rect& r) { btnImageFill(ctx, r, kBtnImageLeft, color); });
}

cg::ImagePtr BtnImage::leftSelect(const cg::Rect& rect, const cg::Color& color, const cg::Color& borderColor) {
  return btnImageSelected(rect, kBtnImageLeft, color, borderColor);
}

cg::ImagePtr BtnImage::middleNormal(const cg::Rect& rect, const cg::Color& color) {
  return btnImageDraw(rect, [&](cg::Context& ctx, const cg::Rect& r) { btnImageFill(ctx, r, 0, color); });
}

cg::ImagePtr BtnImage::middleSelect(const cg::Rect& rect, const cg::Color& color) {
  return btnImageDraw(rect, [&](cg::Context& ctx, const cg::Rect& r) {
    // The colour is used for the line alone; nothing fills the inside.
    ctx.setStrokeColor(color);
    ctx.strokeRect(r);
  });
}

cg::ImagePtr BtnImage::rightNormal(const cg::Rect& rect, const cg::Color& color) {
  return btnImageDraw(rect, [&](cg::Context& ctx, const cg::Rect& r) { btnImageFill(ctx, r, kBtnImageRight, color); });
}

cg::ImagePtr BtnImage::rightSelect(const cg::Rect& rect, const cg::Color& color, const cg::Color& borderColor) {
  return btnImageSelected(rect, kBtnImageRight, color, borderColor);
}
