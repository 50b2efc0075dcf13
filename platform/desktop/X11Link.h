#pragma once
// What the window's loop needs of the X connection under an SDL window, kept in a file of
// its own: the X headers' macros (None, Bool, Status, Window) would spill into any other
// file compiled with them.
//
// Promises: main thread only, as SDL's own use of the connection; without X (another
// video driver, or built without the X library) link() gives a link that is not there and
// the loop keeps to SDL's own wait and update.
//
//   auto x = x11::link(window);
//   if (x && !x.queued()) { x.flush(); poll({x.fd(), POLLIN}, ...); }
//   if (x.canPut()) { x.put(pixels, stride, width, height, boxes); x.flush(); }
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace desktop::x11 {

// A box of pixels: x, y, width, height.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

class Link {
 public:
  Link();
  Link(Link&&) noexcept;
  Link& operator=(Link&&) noexcept;
  ~Link();
  explicit operator bool() const { return display_ != nullptr; }
  // The connection's socket: readable when the server has sent something.
  int fd() const { return fd_; }
  // Events the X library has read and holds that SDL has not yet taken (reads nothing).
  bool queued() const;
  // Requests made since the last flush go to the server.
  void flush();
  // Whether the window takes 32-bit pixels as cairo lays them out (0xAARRGGBB in native
  // order, alpha ignored) without converting: a 24-bit colour window of that layout.
  bool canPut() const { return canPut_; }
  // Sends those boxes of an image of that layout into the window at the same place, each
  // within the image; the image may change as soon as this returns. A few pixels go with
  // the requests, and nothing waits for the server; many go through memory shared with the
  // server (where it offers that), waiting until it has taken them. Needs canPut().
  void put(const uint8_t* pixels, int stride, int width, int height, const std::vector<Box>& boxes);
  // The window's pixels as the server holds them, in that layout (what the alpha byte holds
  // is the server's), into an image of at least width x height; false when the server gives none (the window not
  // shown whole on the screen, or a refusal).
  bool read(uint8_t* to, int stride, int width, int height) const;
  // Before the window goes: frees what link() made at the server.
  void release();

 private:
  friend Link link(SDL_Window* window);
  struct Shared;
  // The shared image of the frame's size, made at the first put that needs one.
  Shared* sharedFor(int width, int height);
  void dropShared();
  void* display_ = nullptr;
  void* visual_ = nullptr;
  std::unique_ptr<Shared> shared_;
  bool sharedRefused_ = false;
  int fd_ = -1;
  unsigned long window_ = 0;
  void* gc_ = nullptr;
  bool canPut_ = false;
  // The number the next request had at the last flush.
  unsigned long flushedBefore_ = 0;
};

// Made once for a window, before its first frame; released before the window is destroyed.
Link link(SDL_Window* window);

}  // namespace desktop::x11
