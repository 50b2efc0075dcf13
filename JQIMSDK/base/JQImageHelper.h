#pragma once
// The base library's image utilities: images by name in the bundle and its ".bundle"
// folders, fetched from a URL, resized, turned upright, captured from views or the screen,
// turned grey or made of one colour. Images carry no orientation here, so the operations
// that need one take it (the platform's numbers: up 0, down 1, left 2, right 3, then the
// mirrored four).
// Threads: imageByView and imageByCaptureScreen read views, so main thread only;
// imageByUrl blocks until the fetch ends, so never on the main thread; the rest keep no
// state and may be called from any thread.
// Example:
//   cg::ImagePtr icon = JQImageHelper::imageByName("chat_send");
//   cg::ImagePtr small = JQImageHelper::imageByImage(icon, cg::Size(24, 24));
//   cg::ImagePtr grey = JQImageHelper::grayImage(small);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

namespace ui {
class View;
}

enum JQImageOrientation : int32_t {
  JQImageOrientationUp = 0, JQImageOrientationDown = 1, JQImageOrientationLeft = 2, JQImageOrientationRight = 3,
  JQImageOrientationUpMirrored = 4, JQImageOrientationDownMirrored = 5, JQImageOrientationLeftMirrored = 6,
  JQImageOrientationRightMirrored = 7,
};

class JQImageHelper {
 public:
  // The named lookup (every "@2x" removed), then the ".bundle" folders of the bundle.
  static cg::ImagePtr imageByName(const std::string& name);
  // The first .png/.jpg/.jpeg below the folder whose name (without its extension when
  // the name has none, "@2x" removed) equals the name.
  static cg::ImagePtr imageByName(const std::string& name, const std::string& folder);
  // Fetched synchronously (call it off the main thread); nullptr on any failure.
  static cg::ImagePtr imageByUrl(const std::string& url);
  static cg::ImagePtr imageByImage(const cg::ImagePtr& image, cg::Size size, bool isKeepScale = true);
  // An upright copy of pixels stored in the orientation; the same image when it is up.
  // The result has the displayed size (width and height swapped for the left and right
  // orientations).
  static cg::ImagePtr fixOrientation(const cg::ImagePtr& image, int32_t orientation);
  static cg::ImagePtr defaultLaunchImage(int32_t interfaceOrientation);
  // The suffix of the launch image for the main screen's pixel size ("" when not listed).
  static std::string launchImageSuffix(int32_t interfaceOrientation);
  static cg::ImagePtr imageByView(const std::shared_ptr<ui::View>& view);
  static cg::ImagePtr imageByCaptureScreen();
  // Premultiplied ARGB pixels, row after row; nullopt for no image.
  static std::optional<std::vector<uint8_t>> bitmapFromImage(const cg::ImagePtr& image);
  static cg::ImagePtr grayImage(const cg::ImagePtr& image);
  static cg::ImagePtr imageByColor(const cg::Color& color, cg::Size size);
  static cg::ImagePtr roundRectImageByColor(const cg::Color& color, cg::Size size);
};
