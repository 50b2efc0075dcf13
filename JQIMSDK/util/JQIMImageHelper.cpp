/*
 * Draws pictures into fresh bitmap contexts and returns the results as new images, leaving the
 * input untouched. The JPEG and screen-limit operations both go through the scaling to a width.
 * Drawing happens on the calling thread, except for the video thumbnail, which is made on a global
 * queue and handed to the main queue.
 */
#include "JQIMImageHelper.h"

#include <cairo.h>

#include "JQImageHelper.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "graphics/Context.h"
#include "kits/Photos.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/Window.h"

ns::Data JQIMImageHelper::imageCompressForWidth(const cg::ImagePtr& image, double targetWidth) const {
  auto scaled = compressImage(image, targetWidth);
  if (!scaled) return {};
  auto bytes = scaled->jpegData(0.6);
  return ns::Data(bytes.begin(), bytes.end());
}

cg::ImagePtr JQIMImageHelper::compressImage(const cg::ImagePtr& image, double targetWidth) {
  // The width is a divisor below, so zero must be refused here. Example: 1000 x 500 at target 200
  // gives 200 / 1000 * 500 = 100.
  if (!image || image->size().width <= 0 || targetWidth <= 0) return nullptr;
  double h = targetWidth / image->size().width * image->size().height;
  cg::BitmapContext ctx({targetWidth, h}, 1, false);
  ctx.drawImage(*image, {{0, 0}, {targetWidth, h}});
  return ctx.makeImage();
}

cg::ImagePtr JQIMImageHelper::compressImage(const cg::ImagePtr& image) {
  if (!image) return nullptr;
  auto facts = dev::facts();
  // The height alone decides. On a 375 x 667 screen at scale 2 the limit is 1334: a height of 1334
  // returns the same picture, 1400 is redrawn 375 * 2 + 200 = 950 wide.
  if (image->size().height > facts.screenSize.height * facts.screenScale)
    return compressImage(image, facts.screenSize.width * facts.screenScale + 200);
  return image;
}

cg::ImagePtr JQIMImageHelper::fixOrientation(const cg::ImagePtr& image, int32_t orientation) {
  return JQImageHelper::fixOrientation(image, orientation);
}

cg::ImagePtr JQIMImageHelper::imageMaskedWithColor(const std::optional<cg::Color>& color, const cg::ImagePtr& image) {
  if (!image || !color) return image;
  cg::BitmapContext ctx(image->size(), image->scale(), false);
  ctx.drawImage(*image, {{0, 0}, image->size()});
  // Keep the picture's coverage, take the colour: the IN operator does exactly that.
  cairo_t* cr = ctx.cairo();
  cairo_save(cr);
  // The default operator would colour the whole rectangle. The save and restore around it keep the
  // operator from outlasting the fill.
  cairo_set_operator(cr, CAIRO_OPERATOR_IN);
  cairo_set_source_rgba(cr, color->r, color->g, color->b, color->a);
  cairo_paint(cr);
  cairo_restore(cr);
  return ctx.makeImage();
}

cg::ImagePtr JQIMImageHelper::screenshotWithRect(const cg::Rect& rect, const std::shared_ptr<ui::View>& view) {
  if (!view || rect.size.width <= 0 || rect.size.height <= 0) return nullptr;
  cg::BitmapContext ctx(rect.size, ui::Screen::mainScreen().scale(), false);
  ctx.saveGState();
  // Moves the wanted corner to the context's origin: with a rect starting at y 20, view row 45
  // lands on row 25.
  ctx.translateCTM(-rect.origin.x, -rect.origin.y);
  view->layer()->renderInContext(ctx);
  ctx.restoreGState();
  return ctx.makeImage();
}

void JQIMImageHelper::captureVideoImage(const std::string& path, std::function<void(cg::ImagePtr)> callBack) {
  gcd::async(gcd::globalQueue(), [path, callBack = std::move(callBack)] {
    auto frame = kits::MediaAsset::copyImageAtTime(path, 30.0 / 30.0);
    cg::BitmapContext ctx({240, 320}, 1, false);
    // The frame is stretched to fill, whatever its aspect. Without a frame the blank context still
    // becomes a picture, so the callback is answered either way.
    if (frame) ctx.drawImage(*frame, {{0, 0}, {240, 320}});
    auto thumb = ctx.makeImage();
    gcd::async(gcd::mainQueue(), [callBack, thumb] {
      if (callBack) callBack(thumb);
    });
  });
}
