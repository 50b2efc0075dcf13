/*
 * Makes stretchable backgrounds, plain colour pictures and view snapshots. A missing picture or an
 * empty area gives nullptr, so results need a check before use; the colour makers all end in
 * PLWAImageWithColorAndSize.
 */
#include "PLWAImageAdditions.h"

#include "graphics/Context.h"
#include "ui/Layer.h"
#include "ui/View.h"

cg::ImagePtr PLWAImageInputImageWithType(int64_t type) {
  const char* name = type == 0 ? "bg_Input_White" : type == 1 ? "bg_Input_Gray" : nullptr;
  if (!name) return nullptr;
  auto image = cg::Image::named(name);
  return image ? image->resizableImage(cg::EdgeInsets{0, 10, 3, 9}) : nullptr;
}

cg::ImagePtr PLWAImageButtonImageWithName(std::string_view name) {
  auto image = cg::Image::named(name);
  return image ? image->resizableImage(cg::EdgeInsets{0, 5, 0, 5}) : nullptr;
}

cg::ImagePtr PLWAImageWithColor(const cg::Color& color) { return PLWAImageWithColorAndSize(color, {1, 1}); }

cg::ImagePtr PLWAImageWithColorAndSize(const cg::Color& color, cg::Size size) {
  if (size.width <= 0 || size.height <= 0) return nullptr;
  cg::BitmapContext ctx(size, 1, false);
  ctx.setFillColor(color);
  ctx.fillRect(cg::Rect(0, 0, size.width, size.height));
  return ctx.makeImage();
}

cg::ImagePtr PLWAImageSolidColorImageWithSize(cg::Size size, const cg::Color& color) {
  return PLWAImageWithColorAndSize(color, size);
}

cg::ImagePtr PLWAImageWithView(ui::View& view) {
  const cg::Rect f = view.frame();
  if (f.width() <= 0 || f.height() <= 0) return nullptr;
  // Layout comes before drawing, so that subviews of a view not yet shown have their frames.
  view.layoutTreeIfNeeded();
  cg::BitmapContext ctx(f.size, 1, false);
  // The layer draws in its superlayer's coordinates; the picture starts at its frame.
  ctx.translateCTM(-f.x(), -f.y());
  // With a frame at (30, 40), the shift above puts the view's corner at (0, 0) of the bitmap.
  view.layer()->renderInContext(ctx);
  return ctx.makeImage();
}
