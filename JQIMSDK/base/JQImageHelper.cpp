#include "JQImageHelper.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <numbers>

#include "JQFileHelper.h"
#include "JQRegex.h"
#include "JQStringHelper.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "graphics/Context.h"
#include "net/HttpClient.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace {

std::string without2x(const std::string& s) {
  return JQStringHelper::stringWithReplace(OptText(s), OptText("@2x"), OptText(""));
}

bool hasImageExtension(const std::string& p) {
  for (const char* ext : {".png", ".jpg", ".jpeg"})
    if (p.ends_with(ext)) return true;
  return false;
}

void renderView(cg::Context& ctx, ui::View& v, double extraY) {
  cg::Rect b = v.bounds();
  ctx.translateCTM(v.center().x, v.center().y);
  ctx.concatCTM(v.transform());
  ctx.translateCTM(-b.size.width * v.layer()->anchorPoint().x, -b.size.height * v.layer()->anchorPoint().y + extraY);
  v.layer()->renderInContext(ctx);
}

}  // namespace

cg::ImagePtr JQImageHelper::imageByName(const std::string& name) {
  if (!JQStringHelper::isNotEmpty(ns::Value(name))) return nullptr;
  if (auto img = cg::Image::named(without2x(name))) return img;
  std::string bundle = JQFileHelper::bundleFolder();
  auto entries = JQFileHelper::listFiles(bundle);
  if (!entries) return nullptr;
  for (const auto& e : *entries) {
    if (ns::pathExtension(e) != "bundle") continue;
    if (auto img = imageByName(name, bundle + "/" + e)) return img;
  }
  return nullptr;
}

cg::ImagePtr JQImageHelper::imageByName(const std::string& name, const std::string& folder) {
  if (!JQStringHelper::isNotEmpty(ns::Value(name)) || !JQStringHelper::isNotEmpty(ns::Value(folder))) return nullptr;
  std::error_code ec;
  std::string wanted = without2x(name);
  bool noDot = name.find('.') == std::string::npos;
  // The walk's paths are the folder's own text and the names below it; only a link can make
  // the resolved relative path another (it names its target), so only links are resolved
  // (each resolution reads every folder on the way).
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string& walked = it->path().native();
    std::error_code linkEc;
    std::string rel = !it->is_symlink(linkEc) && !linkEc && walked.starts_with(prefix)
                          ? walked.substr(prefix.size())
                          : std::filesystem::relative(it->path(), folder, ec).string();
    if (ec || !hasImageExtension(rel)) continue;
    std::string k = ns::lastPathComponent(rel);
    if (noDot) k = k.substr(0, k.find('.'));
    if (without2x(k) == wanted) return cg::Image::fromFile(folder + "/" + rel);
  }
  return nullptr;
}

cg::ImagePtr JQImageHelper::imageByUrl(const std::string& url) {
  if (!JQStringHelper::isNotEmpty(ns::Value(url))) return nullptr;
  struct Wait {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    net::HttpResult result;
  };
  auto w = std::make_shared<Wait>();
  net::HttpClientRequest req;
  req.url = url;
  req.timeoutSeconds = 30;
  net::HttpCallbacks cb;
  cb.onComplete = [w](const net::HttpResult& r) {
    std::lock_guard lock(w->mu);
    w->result = r;
    w->done = true;
    w->cv.notify_all();
  };
  auto id = net::HttpClient::shared().start(req, std::move(cb), gcd::createSerialQueue("JQImageHelper.fetch"));
  std::unique_lock lock(w->mu);
  if (!w->cv.wait_for(lock, std::chrono::seconds(35), [&] { return w->done; })) {
    lock.unlock();
    net::HttpClient::shared().cancel(id);
    return nullptr;
  }
  if (!w->result.ok() || w->result.response.status >= 400 || w->result.response.body.empty()) return nullptr;
  return cg::Image::fromData(w->result.response.body);
}

cg::ImagePtr JQImageHelper::imageByImage(const cg::ImagePtr& image, cg::Size size, bool isKeepScale) {
  if (!image) return nullptr;
  cg::BitmapContext ctx(size, image->scale(), false);
  cg::Size drawn = isKeepScale ? cg::Size{image->size().width * std::min(size.width / image->size().width,
                                                                          size.height / image->size().height),
                                          image->size().height * std::min(size.width / image->size().width,
                                                                           size.height / image->size().height)}
                               : size;
  ctx.drawImage(*image, {{(size.width - drawn.width) / 2, (size.height - drawn.height) / 2}, drawn});
  return ctx.makeImage();
}

cg::ImagePtr JQImageHelper::fixOrientation(const cg::ImagePtr& image, int32_t o) {
  if (!image || o == JQImageOrientationUp || o < 0 || o > 7) return image;
  // The pixels as stored, W x H; the upright picture is w x h.
  double W = image->size().width, H = image->size().height;
  bool sideways = o == JQImageOrientationLeft || o == JQImageOrientationRight || o == JQImageOrientationLeftMirrored ||
                  o == JQImageOrientationRightMirrored;
  double w = sideways ? H : W, h = sideways ? W : H;
  // Drawing here runs with y pointing down, so the quarter turns go the other way round.
  cg::AffineTransform t;
  switch (o) {
    case JQImageOrientationDown:
    case JQImageOrientationDownMirrored: t = t.translated(w, h).rotated(std::numbers::pi); break;
    case JQImageOrientationLeft:
    case JQImageOrientationLeftMirrored: t = t.translated(0, h).rotated(-std::numbers::pi / 2); break;
    case JQImageOrientationRight:
    case JQImageOrientationRightMirrored: t = t.translated(w, 0).rotated(std::numbers::pi / 2); break;
    default: break;
  }
  switch (o) {
    case JQImageOrientationUpMirrored:
    case JQImageOrientationDownMirrored: t = t.translated(W, 0).scaled(-1, 1); break;
    case JQImageOrientationLeftMirrored:
    case JQImageOrientationRightMirrored: t = t.translated(W, 0).scaled(-1, 1); break;
    default: break;
  }
  cg::BitmapContext ctx({w, h}, image->scale(), false);
  ctx.concatCTM(t);
  ctx.drawImage(*image, {{0, 0}, {W, H}});
  return ctx.makeImage();
}

std::string JQImageHelper::launchImageSuffix(int32_t o) {
  dev::Size px = dev::screenPixelSize();
  auto is = [&](double a, double b) { return std::lround(px.width) == a && std::lround(px.height) == b; };
  if (is(640, 1136)) return "-700-568h@2x.png";
  if (is(750, 1334)) return "-800-667h@2x.png";
  if (is(1242, 2208)) return (o == 3 || o == 4) ? "-800-Landscape-736h@3x.png" : "-800-Portrait-736h@3x.png";
  if (is(640, 960)) return "-700@2x.png";
  return "";
}

cg::ImagePtr JQImageHelper::defaultLaunchImage(int32_t o) { return imageByName("LaunchImage" + launchImageSuffix(o)); }

cg::ImagePtr JQImageHelper::imageByView(const std::shared_ptr<ui::View>& view) {
  if (!view) return nullptr;
  cg::BitmapContext ctx(view->frame().size, ui::Screen::mainScreen().scale(), false);
  renderView(ctx, *view, dev::systemVersionNumber() >= 7 ? -20 : 0);
  return ctx.makeImage();
}

cg::ImagePtr JQImageHelper::imageByCaptureScreen() {
  cg::BitmapContext ctx(ui::Screen::mainScreen().bounds().size, ui::Screen::mainScreen().scale(), false);
  for (const auto& w : ui::Application::shared().windows()) {
    ctx.saveGState();
    renderView(ctx, *w, dev::systemVersionNumber() < 7 ? -20 : 0);
    ctx.restoreGState();
  }
  return ctx.makeImage();
}

std::optional<std::vector<uint8_t>> JQImageHelper::bitmapFromImage(const cg::ImagePtr& image) {
  if (!image) return std::nullopt;
  cg::BitmapContext ctx(image->size(), image->scale(), false);
  ctx.drawImage(*image, {{0, 0}, image->size()});
  cairo_surface_t* s = ctx.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s), width = cairo_image_surface_get_width(s),
      height = cairo_image_surface_get_height(s);
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) out.insert(out.end(), data + y * stride, data + y * stride + width * 4);
  return out;
}

cg::ImagePtr JQImageHelper::grayImage(const cg::ImagePtr& image) {
  if (!image) return nullptr;
  cg::BitmapContext ctx(image->size(), image->scale(), false);
  ctx.drawImage(*image, {{0, 0}, image->size()});
  cairo_surface_t* s = ctx.surface();
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s), width = cairo_image_surface_get_width(s),
      height = cairo_image_surface_get_height(s);
  for (int y = 0; y < height; ++y) {
    auto* px = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = px[x];
      uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // Premultiplied channels stay premultiplied: the weighted sum never exceeds alpha.
      uint32_t l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
      px[x] = (a << 24) | (l << 16) | (l << 8) | l;
    }
  }
  cairo_surface_mark_dirty(s);
  return ctx.makeImage();
}

cg::ImagePtr JQImageHelper::imageByColor(const cg::Color& color, cg::Size size) {
  return cg::Image::withColor(color, size, 1);
}

cg::ImagePtr JQImageHelper::roundRectImageByColor(const cg::Color& color, cg::Size size) {
  auto fill = imageByColor(color, size);
  cg::Size whole{std::floor(size.width), std::floor(size.height)};
  cg::BitmapContext ctx(whole, 1, false);
  ctx.addPath(cg::Path::roundedRect({{0, 0}, whole}, 2.5));
  ctx.clip();
  ctx.drawImage(*fill, {{0, 0}, whole});
  return ctx.makeImage();
}
