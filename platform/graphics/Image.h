#pragma once
// Images: decoded pixels (premultiplied ARGB, as cairo keeps them) with a scale (2 for a
// "@2x" file), cap insets for stretching, optional animation frames and an orientation tag
// (how the stored pixels are turned for showing: a re-tagged copy shares the pixels, its size
// in points is the shown one, and drawing honours it; pixelAt, pngData and jpegData keep the
// stored pixels). Bad input from a file or the network gives nullptr, never a crash.
//
// Any thread: an image does not change once made, and the cache of named images is locked.
//
//   auto icon = cg::Image::named("KVXNavDelStockTrade");  // also @2x / @3x, ".png" added
//   if (!icon) return;                                    // nullptr when the bundle has none
//   auto bubble = icon->resizableImage(cg::EdgeInsets(10, 10, 10, 10));  // the caps keep their size
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Color.h"
#include "Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace cg {

enum class ImageResizingMode { Tile, Stretch };
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };
// Numbered as the platform numbers them. Right: shown turned a quarter turn clockwise (a
// portrait photo of a phone's back camera); Left: a quarter turn anticlockwise; Down: half a
// turn; the mirrored ones are those flipped left to right after the turn.
enum class ImageOrientation : int32_t {
  Up = 0, Down = 1, Left = 2, Right = 3, UpMirrored = 4, DownMirrored = 5, LeftMirrored = 6, RightMirrored = 7
};
// Whether the tag turns the picture a quarter turn (its shown width is the stored height).
bool orientationSwapsSides(ImageOrientation o);

// An RGBA pixel with straight (not premultiplied) components, 0 to 255.
struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

class Image {
 public:
  // Takes a reference of the surface (an ARGB32 or RGB24 image surface).
  Image(cairo_surface_t* surface, double scale);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Decodes PNG, JPEG or GIF (by signature; an animated GIF gives an animated image with
  // its frame delays). nullptr for anything else or a damaged file.
  static std::shared_ptr<Image> fromData(const std::vector<uint8_t>& data, double scale = 1);
  // Scale 2 (3) when the file name ends in "@2x" ("@3x") before the extension. The file is
  // read each time; the picture decoded before from the same path and bytes is given again.
  static std::shared_ptr<Image> fromFile(const std::string& path);
  // The platform's named lookup in the main bundle: name, name@2x, name@3x, with ".png"
  // added when the name has no extension; also under the bundle's "image" folder.
  // Cached by name until resetCache(), which also forgets the pictures fromFile keeps.
  static std::shared_ptr<Image> named(std::string_view name);
  static void resetCache();
  // A plain image of a colour.
  static std::shared_ptr<Image> withColor(const Color& c, Size size = {1, 1}, double scale = 1);

  // Size in points as shown: pixels divided by the scale, the sides swapped for a quarter turn.
  Size size() const;
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;
  Pixel pixelAt(int x, int y) const;
  // The pixels of a rectangle (device pixels, clipped to the picture), row by row: one read
  // of the surface where a pixelAt per pixel flushes it each time.
  std::vector<Pixel> pixelsIn(int x0, int y0, int x1, int y1) const;

  // Copy with cap insets; the middle stretches (or tiles), the caps keep their size.
  std::shared_ptr<Image> resizableImage(const EdgeInsets& capInsets,
                                        ImageResizingMode mode = ImageResizingMode::Stretch) const;
  // The older form: leftCapWidth and topCapHeight, the stretched middle one point wide.
  std::shared_ptr<Image> stretchableImage(int leftCapWidth, int topCapHeight) const;
  const EdgeInsets& capInsets() const { return capInsets_; }
  bool isResizable() const { return resizable_; }
  ImageResizingMode resizingMode() const { return resizingMode_; }
  std::shared_ptr<Image> withRenderingMode(ImageRenderingMode m) const;
  // The picture in one colour: every pixel c at the picture's own coverage (how a template
  // picture is drawn). Same size, scale, insets and orientation; animation frames are not
  // kept. nullptr for an image without pixels.
  std::shared_ptr<Image> tinted(const Color& c) const;
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  // The same pixels (shared, not copied) with another scale and orientation tag.
  std::shared_ptr<Image> withOrientation(ImageOrientation o, double scale = 1) const;
  ImageOrientation imageOrientation() const { return orientation_; }

  // An animated image: its frames and the whole duration.
  static std::shared_ptr<Image> animated(std::vector<std::shared_ptr<Image>> frames, double duration);
  const std::vector<std::shared_ptr<Image>>& frames() const { return frames_; }
  double duration() const { return duration_; }
  // Each frame's delay in seconds (GIF); empty for evenly spread frames.
  const std::vector<double>& frameDelays() const { return delays_; }

  std::vector<uint8_t> pngData() const;
  // quality 0 to 1.
  std::vector<uint8_t> jpegData(double quality) const;
  bool writePNG(const std::string& path) const;

  cairo_surface_t* surface() const { return surface_; }

 private:
  std::shared_ptr<Image> copyShared() const;
  cairo_surface_t* surface_ = nullptr;
  double scale_ = 1;
  EdgeInsets capInsets_;
  bool resizable_ = false;
  ImageResizingMode resizingMode_ = ImageResizingMode::Stretch;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
  ImageOrientation orientation_ = ImageOrientation::Up;
  std::vector<std::shared_ptr<Image>> frames_;
  double duration_ = 0;
  std::vector<double> delays_;
};
using ImagePtr = std::shared_ptr<Image>;

}  // namespace cg
