/*
 * Decodes PNG, JPEG and GIF bytes into images over cairo surfaces, and encodes such surfaces back
 * to PNG or JPEG. A lookup by name tries candidate files in the main bundle; each goes through the
 * file loader, which passes its bytes to a decoder chosen by signature. Two caches lie on that
 * path, one by name and one by path and bytes, each under its own mutex; the two are not held
 * together, nor is either held while decoding. Variants are built as a fresh object whose fields
 * are set before it is handed out, and most share the source's surface by reference count.
 */
#include "Image.h"

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

#include "foundation/Bundle.h"

namespace cg {

namespace detail {
std::vector<std::pair<std::shared_ptr<Image>, double>> decodeGif(const std::vector<uint8_t>& data);
}

namespace {

// A read cursor over borrowed bytes: the vector must outlive the cairo call that reads through it.
struct ReadState {
  const std::vector<uint8_t>* data;
  size_t pos;
};

// All or nothing: with 10 bytes and pos at 8, a request for 4 fails and leaves pos alone. A
// truncated PNG thus ends as an error surface, which fromData turns into nullptr.
cairo_status_t readPng(void* closure, unsigned char* out, unsigned int len) {
  auto* st = static_cast<ReadState*>(closure);
  if (st->pos + len > st->data->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, st->data->data() + st->pos, len);
  st->pos += len;
  return CAIRO_STATUS_SUCCESS;
}

// cairo hands over the PNG in several pieces, so each call appends to the vector behind closure.
cairo_status_t writeVec(void* closure, const unsigned char* data, unsigned int len) {
  auto* v = static_cast<std::vector<uint8_t>*>(closure);
  v->insert(v->end(), data, data + len);
  return CAIRO_STATUS_SUCCESS;
}

struct JpegError {
  // Must stay the first member: jpegErrorExit gets a pointer to mgr and casts it to the whole
  // JpegError.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process. The jump
// lands in the setjmp branch of whichever codec function is running, which cleans up and reports
// failure.
void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  longjmp(err->jump, 1);
}
// With both message hooks empty nothing goes to stderr, and damage that libjpeg only warns about
// does not stop the decoding.
void jpegSilence(j_common_ptr, int) {}
void jpegNoOutput(j_common_ptr) {}

// Plain C-style so that longjmp skips no destructor.
cairo_surface_t* decodeJpeg(const uint8_t* data, size_t size) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegSilence;
  err.mgr.output_message = jpegNoOutput;
  // Volatile because both pointers change after setjmp: without it their values would be
  // indeterminate in the cleanup branch. Starting from null lets that branch run before either is
  // allocated.
  cairo_surface_t* volatile surface = nullptr;
  unsigned char* volatile row = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (surface) cairo_surface_destroy(surface);
    std::free(row);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Has to sit between reading the header, which sets a default output space, and starting the
  // decompression. A file whose colours libjpeg cannot convert to RGB takes the error jump.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  // At most 2^27 pixels, which is 512 MiB at 4 bytes each: 11000 x 11000 passes, 12000 x 12000 is
  // refused. The product is taken in 64 bits since two large JPEG sides overflow an int.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > (int64_t{1} << 27)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * 3));
  unsigned char* base = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
    // Packs three bytes into one native 32-bit word: 0x10, 0x20, 0x30 become 0xFF102030.
    for (int x = 0; x < w; ++x)
      out[x] = 0xFF000000u | (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  // The pixels were written behind cairo's back, so it must be told before it uses the surface.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// out is assigned only once compression has finished, so a failure leaves it as it was.
bool encodeJpeg(cairo_surface_t* s, int quality, std::vector<uint8_t>& out) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  if (w <= 0 || h <= 0) return false;
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  unsigned char* volatile mem = nullptr;
  unsigned long memSize = 0;
  unsigned char* volatile row = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    std::free(row);
    return false;
  }
  jpeg_create_compress(&cinfo);
  unsigned char* memOut = nullptr;
  jpeg_mem_dest(&cinfo, &memOut, &memSize);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and must precede jpeg_set_quality because it resets
  // the quantization tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * 3));
  unsigned char* base = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* in = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(cinfo.next_scanline) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = in[x];
      // The top byte of an RGB24 pixel is undefined in cairo, so it is not read as alpha.
      unsigned a = alpha ? (p >> 24) : 255;
      // Transparent parts become white, as on the platform's JPEG export of a clear image.
      auto comp = [&](unsigned c) {
        // c is premultiplied, so laying it over white only adds the uncovered share: half-covered
        // black (c 0, a 128) gives 127, a clear pixel 255. As c is at most a, the sum stays within
        // 255.
        return static_cast<unsigned char>(c + (255 - a));
      };
      row[x * 3] = comp((p >> 16) & 0xFF);
      row[x * 3 + 1] = comp((p >> 8) & 0xFF);
      row[x * 3 + 2] = comp(p & 0xFF);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  mem = memOut;
  // The buffer address and length are final only after jpeg_finish_compress, as libjpeg may have
  // moved the buffer while it grew.
  out.assign(memOut, memOut + memSize);
  jpeg_destroy_compress(&cinfo);
  std::free(mem);
  std::free(row);
  return true;
}

double scaleFromName(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
  if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
  return 1;
}

std::mutex gCacheMutex;
// The transparent comparator lets named() search with a string_view without building a string.
std::map<std::string, std::shared_ptr<Image>, std::less<>> gNamed;

}  // namespace

// Adds its own reference, so a maker that created the surface must still drop the one it holds. A
// scale that is not positive becomes 1, which keeps size() from dividing by zero.
Image::Image(cairo_surface_t* surface, double scale)
    : surface_(cairo_surface_reference(surface)), scale_(scale > 0 ? scale : 1) {}
Image::~Image() { cairo_surface_destroy(surface_); }

std::shared_ptr<Image> Image::fromData(const std::vector<uint8_t>& data, double scale) {
  static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  cairo_surface_t* s = nullptr;
  if (data.size() >= 8 && std::memcmp(data.data(), pngSig, 8) == 0) {
    ReadState st{&data, 0};
    s = cairo_image_surface_create_from_png_stream(readPng, &st);
    // cairo reports failure through an error surface rather than null, and that surface has to be
    // released too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return nullptr;
    }
  } else if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    s = decodeJpeg(data.data(), data.size());
    if (!s) return nullptr;
  } else if (data.size() >= 6 && std::memcmp(data.data(), "GIF8", 4) == 0) {
    auto frames = detail::decodeGif(data);
    if (frames.empty()) return nullptr;
    // A GIF of one frame becomes a still image: no frames, duration or delays.
    if (frames.size() == 1) return std::make_shared<Image>(frames[0].first->surface(), scale);
    std::vector<std::shared_ptr<Image>> imgs;
    std::vector<double> delays;
    double total = 0;
    for (auto& [f, d] : frames) {
      // Wrapped anew to carry the requested scale; the pixels are shared with the decoded frame.
      imgs.push_back(std::make_shared<Image>(f->surface(), scale));
      delays.push_back(d);
      total += d;
    }
    // animated() takes just the sum, so the delays are added afterwards: 0.1, 0.1 and 0.3 give a
    // duration of 0.5. It drops null frames, but none are null here, so delays and frames match by
    // index.
    auto img = animated(std::move(imgs), total);
    img->delays_ = std::move(delays);
    return img;
  } else {
    return nullptr;
  }
  auto img = std::make_shared<Image>(s, scale);
  // The image now holds its own reference; this releases the one from creation.
  cairo_surface_destroy(s);
  return img;
}

namespace {

// The pictures decoded from files, by path and the file's bytes: a screen opened again shows
// the same icons, and decoding them was a sixth of its making. The file is read each time
// (a file written since is decoded afresh); only the decoding is saved. Images do not change
// once made, so one decoded picture serves every caller. The last kDecodedBytes of pixels
// and files.
struct DecodedFile {
  std::vector<uint8_t> data;
  std::shared_ptr<Image> image;
  // The cost charged to gDecodedTotal, kept so that removal subtracts exactly the same amount.
  size_t bytes = 0;
  std::list<std::string>::iterator use;
};
constexpr size_t kDecodedBytes = 32u << 20;
// Guards the map, the list and the total, which change together: each path in the list has one map
// entry, whose use points back at its list node.
std::mutex gDecodedMutex;
std::unordered_map<std::string, DecodedFile> gDecoded;
std::list<std::string> gDecodedUse;  // most recent first
size_t gDecodedTotal = 0;

// Counts the frames as well, since an animated image's own surface covers only one of them.
size_t pixelBytes(const Image& image) {
  auto of = [](const Image& i) {
    return static_cast<size_t>(std::max(0, i.pixelWidth())) * static_cast<size_t>(std::max(0, i.pixelHeight())) * 4;
  };
  size_t n = of(image);
  for (const auto& f : image.frames())
    if (f) n += of(*f);
  return n;
}

// The caller holds gDecodedMutex. The list node goes first because its iterator is stored in the
// map entry; it is invalid afterwards.
void forgetDecodedLocked(std::unordered_map<std::string, DecodedFile>::iterator it) {
  gDecodedTotal -= it->second.bytes;
  gDecodedUse.erase(it->second.use);
  gDecoded.erase(it);
}

}  // namespace

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  {
    std::lock_guard<std::mutex> lock(gDecodedMutex);
    if (auto it = gDecoded.find(path); it != gDecoded.end()) {
      if (it->second.data == data) {
        // splice moves the node without invalidating iterators, so the stored use remains right.
        gDecodedUse.splice(gDecodedUse.begin(), gDecodedUse, it->second.use);
        return it->second.image;
      }
      forgetDecodedLocked(it);
    }
  }
  auto image = fromData(data, scaleFromName(path));
  if (!image) return image;
  const size_t bytes = pixelBytes(*image) + data.size();
  // Pictures costing over 8 MiB are returned but not kept, so one of them cannot push out most of
  // the others.
  if (bytes > kDecodedBytes / 4) return image;
  std::lock_guard<std::mutex> lock(gDecodedMutex);
  // Another thread may have stored this path while the lock was released for decoding. Without the
  // removal emplace would keep the old entry, and the list and total would no longer match the
  // map.
  if (auto it = gDecoded.find(path); it != gDecoded.end()) forgetDecodedLocked(it);
  // Drops the least recently used until the new one fits.
  while (!gDecodedUse.empty() && gDecodedTotal + bytes > kDecodedBytes)
    forgetDecodedLocked(gDecoded.find(gDecodedUse.back()));
  // The list node comes first, as the map entry stores an iterator to it.
  gDecodedUse.push_front(path);
  gDecoded.emplace(path, DecodedFile{std::move(data), image, bytes, gDecodedUse.begin()});
  gDecodedTotal += bytes;
  return image;
}

std::shared_ptr<Image> Image::named(std::string_view name) {
  if (name.empty()) return nullptr;
  {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto it = gNamed.find(name);
    if (it != gNamed.end()) return it->second;
  }
  auto bundle = ns::Bundle::mainBundle();
  if (!bundle) return nullptr;
  std::string n(name);
  std::string base = n, type = "png";
  // Splits at the last dot: "a.b.jpg" gives base "a.b" and type "jpg", while "icon" keeps type
  // "png".
  auto dot = n.rfind('.');
  if (dot != std::string::npos) {
    base = n.substr(0, dot);
    type = n.substr(dot + 1);
  }
  std::shared_ptr<Image> found;
  for (const char* sub : {"", "image", "images"}) {
    // Within a folder the order is @2x, plain, @3x, and a folder is exhausted before the next is
    // tried. A file that is found but does not decode is passed over.
    for (std::string cand : {base + "@2x", base, base + "@3x"}) {
      auto p = bundle->pathForResource(cand, type, sub);
      if (p) {
        found = fromFile(*p);
        if (found) break;
      }
    }
    if (found) break;
  }
  // Misses are not remembered, so an unknown name searches the bundle again on each call.
  if (found) {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gNamed[n] = found;
  }
  return found;
}

// Images that callers still hold stay alive; only the caches' own references go.
void Image::resetCache() {
  {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gNamed.clear();
  }
  std::lock_guard<std::mutex> lock(gDecodedMutex);
  gDecoded.clear();
  gDecodedUse.clear();
  gDecodedTotal = 0;
}

std::shared_ptr<Image> Image::withColor(const Color& c, Size size, double scale) {
  // Fractions are cut off, but at least one pixel remains: a side of 0.3 at scale 2 would
  // otherwise be 0.
  int w = std::max(1, static_cast<int>(size.width * scale)), h = std::max(1, static_cast<int>(size.height * scale));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto img = std::make_shared<Image>(s, scale);
  cairo_surface_destroy(s);
  return img;
}

int Image::pixelWidth() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int Image::pixelHeight() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }
bool orientationSwapsSides(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
         o == ImageOrientation::RightMirrored;
}

Size Image::size() const {
  // Stored 3 x 2 pixels at scale 2 are 1.5 x 1 points, and 1 x 1.5 when tagged Right.
  const Size stored{pixelWidth() / scale_, pixelHeight() / scale_};
  return orientationSwapsSides(orientation_) ? Size{stored.height, stored.width} : stored;
}

namespace {
// A pixel of an ARGB32 (premultiplied) or RGB24 surface with straight components.
Pixel straightPixel(uint32_t p, bool alpha) {
  const unsigned a = alpha ? (p >> 24) : 255;
  const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  if (a == 255) return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
  // Clear pixels have no colour to recover, and the division below needs a nonzero alpha.
  if (a == 0) return {};
  // Undoes the premultiplication, rounding to nearest: c 64 at a 128 gives (16320 + 64) / 128 =
  // 128.
  auto un = [a](unsigned c) { return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
  return {un(r), un(g), un(b), static_cast<uint8_t>(a)};
}
}  // namespace

Pixel Image::pixelAt(int x, int y) const {
  // Outside the picture the answer is a clear pixel, which a caller cannot tell from a stored one.
  if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
  // Completes any pending cairo drawing before the memory is read directly.
  cairo_surface_flush(surface_);
  const unsigned char* base = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  uint32_t p = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride)[x];
  return straightPixel(p, cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32);
}

std::vector<Pixel> Image::pixelsIn(int x0, int y0, int x1, int y1) const {
  std::vector<Pixel> out;
  if (!surface_) return out;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, pixelWidth()), y1 = std::min(y1, pixelHeight());
  // Must come before the resize, where a negative difference would turn into a huge size_t.
  if (x1 <= x0 || y1 <= y0) return out;
  cairo_surface_flush(surface_);
  const unsigned char* base = cairo_image_surface_get_data(surface_);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface_));
  const bool alpha = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32;
  out.resize(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0));
  Pixel* to = out.data();
  for (int y = y0; y < y1; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (int x = x0; x < x1; ++x) *to++ = straightPixel(row[x], alpha);
  }
  return out;
}

// The base of most variants. A new field of Image has to be copied here, or those variants lose
// it.
std::shared_ptr<Image> Image::copyShared() const {
  auto img = std::make_shared<Image>(surface_, scale_);
  img->capInsets_ = capInsets_;
  img->resizable_ = resizable_;
  img->resizingMode_ = resizingMode_;
  img->renderingMode_ = renderingMode_;
  img->orientation_ = orientation_;
  img->frames_ = frames_;
  img->duration_ = duration_;
  img->delays_ = delays_;
  return img;
}

std::shared_ptr<Image> Image::resizableImage(const EdgeInsets& caps, ImageResizingMode mode) const {
  auto img = copyShared();
  img->capInsets_ = caps;
  img->resizable_ = true;
  img->resizingMode_ = mode;
  return img;
}

std::shared_ptr<Image> Image::stretchableImage(int leftCap, int topCap) const {
  Size s = size();
  EdgeInsets in;
  in.left = leftCap;
  in.top = topCap;
  // A width of 21 with leftCap 10 leaves right = 10 and one point between. A cap of 0 leaves both
  // sides 0, so that whole axis stretches; a cap wider than the picture is held at 0 on the far
  // side.
  in.right = leftCap > 0 ? std::max(0.0, s.width - leftCap - 1) : 0;
  in.bottom = topCap > 0 ? std::max(0.0, s.height - topCap - 1) : 0;
  return resizableImage(in, ImageResizingMode::Stretch);
}

std::shared_ptr<Image> Image::withRenderingMode(ImageRenderingMode m) const {
  auto img = copyShared();
  img->renderingMode_ = m;
  return img;
}

std::shared_ptr<Image> Image::tinted(const Color& c) const {
  if (!surface_ || pixelWidth() <= 0 || pixelHeight() <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  // Only the alpha of the picture counts as the mask, so an RGB24 picture becomes a solid block of
  // the colour.
  cairo_mask_surface(cr, surface_, 0, 0);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  auto img = std::make_shared<Image>(s, scale_);
  cairo_surface_destroy(s);
  // The rendering mode is not carried over: the result starts as Automatic.
  img->capInsets_ = capInsets_;
  img->resizable_ = resizable_;
  img->resizingMode_ = resizingMode_;
  img->orientation_ = orientation_;
  return img;
}

std::shared_ptr<Image> Image::withOrientation(ImageOrientation o, double scale) const {
  auto img = copyShared();
  // The scale is replaced, not inherited: with the default argument a picture of scale 2 comes
  // back at scale 1, twice as large in points.
  img->scale_ = scale > 0 ? scale : 1;
  img->orientation_ = o;
  return img;
}

std::shared_ptr<Image> Image::animated(std::vector<std::shared_ptr<Image>> frames, double duration) {
  std::vector<std::shared_ptr<Image>> valid;
  for (auto& f : frames)
    if (f) valid.push_back(f);
  if (valid.empty()) return nullptr;
  // The first frame that is not null supplies the still picture, scale, insets and orientation of
  // the whole.
  auto img = valid.front()->copyShared();
  img->frames_ = std::move(valid);
  img->duration_ = duration;
  return img;
}

std::vector<uint8_t> Image::pngData() const {
  std::vector<uint8_t> out;
  if (!surface_ || pixelWidth() == 0) return out;
  cairo_surface_write_to_png_stream(surface_, writeVec, &out);
  return out;
}

std::vector<uint8_t> Image::jpegData(double quality) const {
  std::vector<uint8_t> out;
  if (!surface_) return out;
  cairo_surface_flush(surface_);
  // 0.5 becomes 50; the call below raises 0 to 1, so the encoder gets 1 to 100.
  int q = static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100);
  if (!encodeJpeg(surface_, std::max(1, q), out)) out.clear();
  return out;
}

bool Image::writePNG(const std::string& path) const {
  auto data = pngData();
  // Checked before the file is opened, so an image without pixels does not truncate an existing
  // file.
  if (data.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

}  // namespace cg
