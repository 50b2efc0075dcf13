#include "X11Link.h"

#include <cstring>

#if KVX_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace desktop::x11 {

#if KVX_HAVE_X11
struct Link::Shared {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
};
#else
struct Link::Shared {};
#endif

Link::Link() = default;
Link::Link(Link&&) noexcept = default;
Link& Link::operator=(Link&&) noexcept = default;
Link::~Link() = default;

#if KVX_HAVE_X11
namespace {
// Whether the server lays a pixel of this depth in 32 bits.
// The one layout put takes as it is: cairo's 0xAARRGGBB, 24 bits of colour in 32.
constexpr int kDepth = 24;
constexpr unsigned long kRed = 0xFF0000, kGreen = 0xFF00, kBlue = 0xFF;
bool thirtyTwoBits(Display* d, int depth) {
  int n = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(d, &n);
  bool found = false;
  for (int i = 0; i < n && formats; ++i)
    if (formats[i].depth == depth) found = formats[i].bits_per_pixel == 32;
  if (formats) XFree(formats);
  return found;
}
// Boxes of more bytes than this go through shared memory: through the socket they cost the
// kernel a copy and its buffers, more than the wait for the server does.
constexpr size_t kSharedFrom = 64 * 1024;
// Set by the error handler while a read or an attach runs.
bool gRefused = false;
int noteRefusal(Display*, XErrorEvent*) {
  gRefused = true;
  return 0;
}
}  // namespace

Link link(SDL_Window* window) {
  Link l;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return l;
  Display* d = info.info.x11.display;
  l.fd_ = ConnectionNumber(d);
  if (l.fd_ < 0) return l;
  l.display_ = d;
  l.window_ = info.info.x11.window;
  XWindowAttributes a;
  if (l.window_ && XGetWindowAttributes(d, l.window_, &a) && a.visual &&
      (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) && a.depth == kDepth &&
      a.visual->red_mask == kRed && a.visual->green_mask == kGreen && a.visual->blue_mask == kBlue &&
      thirtyTwoBits(d, a.depth)) {
    l.gc_ = XCreateGC(d, l.window_, 0, nullptr);
    l.visual_ = a.visual;
    l.canPut_ = l.gc_ != nullptr;
  }
  return l;
}

bool Link::queued() const { return display_ && XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0; }

void Link::flush() {
  // Flushing reads the connection too: only when a request was made since the last.
  auto* d = static_cast<Display*>(display_);
  if (!d || XNextRequest(d) == flushedBefore_) return;
  XFlush(d);
  flushedBefore_ = XNextRequest(d);
}

void Link::put(const uint8_t* pixels, int stride, int width, int height, const std::vector<Box>& boxes) {
  if (!canPut_ || !pixels || width <= 0 || height <= 0) return;
  // The image describes the caller's pixels where they are: nothing is copied but into the
  // requests, and nothing of it is freed here.
  XImage image{};
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<uint8_t*>(pixels));
  image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = kDepth;
  image.bytes_per_line = stride;
  image.bits_per_pixel = 32;
  image.red_mask = kRed;
  image.green_mask = kGreen;
  image.blue_mask = kBlue;
  if (!XInitImage(&image)) return;
  auto* d = static_cast<Display*>(display_);
  auto inside = [&](const Box& b) {
    return b.x >= 0 && b.y >= 0 && b.w > 0 && b.h > 0 && b.x + b.w <= width && b.y + b.h <= height;
  };
  size_t bytes = 0;
  for (const Box& b : boxes)
    if (inside(b)) bytes += static_cast<size_t>(b.w) * static_cast<size_t>(b.h) * 4;
  if (Shared* sh = bytes >= kSharedFrom ? sharedFor(width, height) : nullptr) {
    XImage* to = sh->image;
    for (const Box& b : boxes) {
      if (!inside(b)) continue;
      for (int y = b.y; y < b.y + b.h; ++y)
        std::memcpy(to->data + static_cast<size_t>(y) * to->bytes_per_line + static_cast<size_t>(b.x) * 4,
                    pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(b.x) * 4,
                    static_cast<size_t>(b.w) * 4);
      XShmPutImage(d, window_, static_cast<GC>(gc_), to, b.x, b.y, b.x, b.y, static_cast<unsigned>(b.w),
                   static_cast<unsigned>(b.h), False);
    }
    // Taken by the server before the shared pixels are written again.
    XSync(d, False);
    flushedBefore_ = XNextRequest(d);
    return;
  }
  for (const Box& b : boxes) {
    if (!inside(b)) continue;
    XPutImage(d, window_, static_cast<GC>(gc_), &image, b.x, b.y, b.x, b.y, static_cast<unsigned>(b.w),
              static_cast<unsigned>(b.h));
  }
}

void Link::dropShared() {
  if (!shared_ || !display_) return;
  auto* d = static_cast<Display*>(display_);
  XShmDetach(d, &shared_->segment);
  XSync(d, False);
  shmdt(shared_->segment.shmaddr);
  shared_->image->data = nullptr;
  XDestroyImage(shared_->image);
  shared_.reset();
}

Link::Shared* Link::sharedFor(int width, int height) {
  auto* d = static_cast<Display*>(display_);
  if (shared_ && shared_->image->width == width && shared_->image->height == height) return shared_.get();
  dropShared();
  if (sharedRefused_ || !XShmQueryExtension(d)) return nullptr;
  auto sh = std::make_unique<Shared>();
  sh->image = XShmCreateImage(d, static_cast<Visual*>(visual_), static_cast<unsigned>(kDepth), ZPixmap, nullptr,
                              &sh->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!sh->image || sh->image->bits_per_pixel != 32) {
    if (sh->image) XDestroyImage(sh->image);
    sharedRefused_ = true;
    return nullptr;
  }
  sh->segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(sh->image->bytes_per_line) * height, IPC_CREAT | 0600);
  void* at = sh->segment.shmid >= 0 ? shmat(sh->segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  bool ok = at != reinterpret_cast<void*>(-1);
  if (ok) {
    sh->segment.shmaddr = sh->image->data = static_cast<char*>(at);
    sh->segment.readOnly = False;
    // A server on another machine refuses the segment: noted, not the end of the process.
    XSync(d, False);
    gRefused = false;
    auto* before = XSetErrorHandler(noteRefusal);
    ok = XShmAttach(d, &sh->segment) && (XSync(d, False), !gRefused);
    XSetErrorHandler(before);
  }
  // Gone as soon as both sides let go of it, whatever ends the process.
  if (sh->segment.shmid >= 0) shmctl(sh->segment.shmid, IPC_RMID, nullptr);
  if (!ok) {
    if (at != reinterpret_cast<void*>(-1)) shmdt(at);
    sh->image->data = nullptr;
    XDestroyImage(sh->image);
    sharedRefused_ = true;
    return nullptr;
  }
  shared_ = std::move(sh);
  return shared_.get();
}

bool Link::read(uint8_t* to, int stride, int width, int height) const {
  if (!canPut_ || !to || width <= 0 || height <= 0) return false;
  auto* d = static_cast<Display*>(display_);
  // Only a window shown whole has pixels of its own to give (with no compositor, those
  // of what covers it; under a test's server nothing does).
  XWindowAttributes a, r;
  ::Window child = 0;
  int rx = 0, ry = 0;
  if (!XGetWindowAttributes(d, window_, &a) || a.map_state != IsViewable || a.width < width || a.height < height ||
      !XGetWindowAttributes(d, a.root, &r) || !XTranslateCoordinates(d, window_, a.root, 0, 0, &rx, &ry, &child) ||
      rx < 0 || ry < 0 || rx + width > r.width || ry + height > r.height)
    return false;
  // A refusal would end the process by the default handler: noted instead, for this read.
  XSync(d, False);
  gRefused = false;
  auto* before = XSetErrorHandler(noteRefusal);
  XImage* image =
      XGetImage(d, window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  XSync(d, False);
  XSetErrorHandler(before);
  const bool ok = image && !gRefused && image->bits_per_pixel == 32 && image->width >= width && image->height >= height;
  if (ok) {
    for (int y = 0; y < height; ++y)
      std::memcpy(to + static_cast<size_t>(y) * stride, image->data + static_cast<size_t>(y) * image->bytes_per_line,
                  static_cast<size_t>(width) * 4);
  }
  if (image) XDestroyImage(image);
  return ok;
}

void Link::release() {
  auto* d = static_cast<Display*>(display_);
  dropShared();
  if (d && gc_) XFreeGC(d, static_cast<GC>(gc_));
  gc_ = nullptr;
  canPut_ = false;
  display_ = nullptr;
}
#else
Link link(SDL_Window*) { return {}; }
bool Link::read(uint8_t*, int, int, int) const { return false; }
void Link::release() {}
bool Link::queued() const { return false; }
void Link::flush() {}
void Link::put(const uint8_t*, int, int, int, const std::vector<Box>&) {}
Link::Shared* Link::sharedFor(int, int) { return nullptr; }
void Link::dropShared() {}
#endif

}  // namespace desktop::x11
