#pragma once
// Picture operations of the messaging library: scaling to a width, limiting to the screen,
// redrawing upright, tinting a shape, capturing part of a view and a video thumbnail.
// Threads: screenshotWithRect reads a view, so main thread only; captureVideoImage works
// in the background and answers on the main queue; the rest keep no state (any thread).
// Example:
//   cg::ImagePtr fitted = JQIMImageHelper::compressImage(photo, 720);
//   ns::Data jpeg = JQIMImageHelper().imageCompressForWidth(photo, 720);
//   cg::ImagePtr tinted = JQIMImageHelper::imageMaskedWithColor(cg::Color{0.2, 0.4, 0.8, 1}, icon);
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

namespace ui {
class View;
}

class JQIMImageHelper {
 public:
  // JPEG (quality 0.6) of the picture scaled to the width.
  ns::Data imageCompressForWidth(const cg::ImagePtr& image, double targetWidth) const;
  static cg::ImagePtr compressImage(const cg::ImagePtr& image, double targetWidth);
  // Pictures higher than the screen in pixels are scaled to the screen's pixel width + 200.
  static cg::ImagePtr compressImage(const cg::ImagePtr& image);
  // See JQImageHelper::fixOrientation (orientation numbers of the platform).
  static cg::ImagePtr fixOrientation(const cg::ImagePtr& image, int32_t orientation);
  // The picture's shape (its alpha) filled with the colour; the picture itself for an
  // absent colour.
  static cg::ImagePtr imageMaskedWithColor(const std::optional<cg::Color>& color, const cg::ImagePtr& image);
  static cg::ImagePtr screenshotWithRect(const cg::Rect& rect, const std::shared_ptr<ui::View>& view);
  // A 240 x 320 picture of the frame at one second (empty when none can be taken); the
  // callback runs on the main queue.
  static void captureVideoImage(const std::string& path, std::function<void(cg::ImagePtr)> callBack);
};
