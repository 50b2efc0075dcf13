#pragma once
// The desktop host of the phone screen: an SDL2 window the size of the main screen that
// shows what the visible windows of ui::Application render, takes mouse presses and drags
// as touches and typed text, Backspace and Return as keyboard input for the first
// responder, and reads back the pixels it shows.
//
// Promises: main thread only; one host open at a time (SDL's video subsystem, once
// started, stays up for the process). Events are handled one by one in the order SDL queues them, whether a person or
// pushTap made them: every press and release pair is a touch of its own, even when several
// come within one frame, and the main queue and the layout pass run after each event, as a
// phone's run loop turns between touches. The screen is drawn again whenever an event, a
// main-queue block, a layer change or a running animation may have changed it, at the
// host's scale (the one asked for, else the display's own: the drawable's pixels per
// window unit), so nothing is resampled on the way to the window.
//
//   desktop::WindowHost host;
//   if (!host.open()) return fail(host.error());
//   host.runUntil([&] { return screenIsUp(); }, 15);
//   host.pushTap({187, 400});          // a press and a release, as SDL events
//   host.runFor(0.5);
//   host.writePNG("shot.png");         // what the window shows
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/MainLoopPump.h"
#include "graphics/Context.h"
#include "graphics/Geometry.h"
#include "ui/Layer.h"

namespace ui {
class Touch;
}

namespace desktop {

struct WindowOptions {
  std::string title = "kvxapp";
  // Pixels per point (the window is made that many times the screen's size); 0: what the
  // display gives a window of the screen's size.
  double scale = 0;
};

class WindowHost {
 public:
  WindowHost();
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the window; false without a display or a renderer (error() says why).
  bool open(const WindowOptions& options = {});
  void close();
  bool isOpen() const;
  const std::string& error() const { return error_; }
  // Pixels per point of what the window shows.
  double scale() const { return scale_; }

  // Waits for an event, handles every event queued, runs the main queue and draws the
  // screen when it may have changed. The wait lasts up to waitSeconds, less when a running
  // animation shows differently sooner (a line rolling 24 pixels a second wakes it 24 times):
  // a still screen sleeps until an event or a main-queue post wakes it. False once the window
  // was closed.
  bool pump(double waitSeconds = 0.016);
  // Pumps for that long (real time); false when the window was closed meanwhile.
  bool runFor(double seconds);
  // How long the screen shows what it shows now unless an event or posted work changes it:
  // 0 when it must be drawn, the time until a running animation moves to the next device
  // pixel (or colour step), `most` when nothing runs.
  double stillFor(double most);
  // Pumps until done() holds or the seconds have passed; returns done().
  bool runUntil(const std::function<bool()>& done, double seconds);
  bool closeRequested() const { return closeRequested_; }

  // Input as SDL events on the window's queue, points in the screen's coordinates. A tap
  // is a press and a release; a drag moves in steps over the seconds, pumping between
  // them, each step stamped with the time it was planned for; a long press holds for the
  // seconds. Text goes one character an event, a newline
  // as the return key.
  void pushTap(cg::Point p);
  void pushDrag(cg::Point from, cg::Point to, double seconds = 0.3, int steps = 10);
  void pushLongPress(cg::Point p, double seconds = 1.0);
  // The button goes down at the point and stays down until pushLift (which lets it go there);
  // pushMove takes it, still down, to another point in steps over the seconds.
  void pushPress(cg::Point p);
  void pushMove(cg::Point to, double seconds = 0.3, int steps = 10);
  void pushLift();
  void pushText(const std::string& utf8);
  void pushBackspace();
  void pushReturn();
  // The paste key (Ctrl+V): the pasteboard's text into the focused text input.
  void pushPaste();
  // Ctrl and a letter ('a' selects all, 'c' copies, 'x' cuts, 'v' pastes in a text input).
  void pushControlKey(char letter);
  // The Delete key: the selection, else the character after the caret.
  void pushDelete();
  // A mouse wheel turned steps notches (positive away from the user) with the pointer at p.
  void pushWheel(cg::Point p, double steps);
  // Where a point of the screen lies in the window's coordinates (SDL's mouse units).
  cg::Point windowPoint(cg::Point p) const;

  // The pixels the window shows now (drawn first when anything changed), read back from
  // the renderer; nullptr when closed.
  std::shared_ptr<cg::BitmapContext> readPixels();
  bool writePNG(const std::string& path);
  // How many times the screen was drawn into the window, and the pixels sent for it (only
  // what changed is drawn and sent).
  uint64_t framesDrawn() const { return frames_; }
  uint64_t pixelsSent() const { return pixelsSent_; }

 private:
  struct Sdl;
  // On X: waits up to `ms` for the connection or posted work; true when SDL has events to
  // pump (or may, a moment after the server spoke).
  bool waitOnX(int ms);
  // The main loop's pump when that wait takes in its descriptors and timers, else nullptr.
  std::shared_ptr<gcd::MainLoopPump> polledPump() const;
  void handle(const void* sdlEvent);
  // Touches carry their SDL event's time, not the time they are handled: a drag handled
  // late (a busy machine) keeps the speed it was made with.
  double eventTime(uint32_t sdlTimestamp) const;
  void touchBegan(cg::Point p, double time);
  void touchMoved(cg::Point p, double time);
  void touchEnded(cg::Point p, double time);
  void sendTouch(double time);
  cg::Point screenPoint(int x, int y) const;
  bool screenMayHaveChanged();
  // Finds the layers whose animations run (moving_), again only when code ran or a layer
  // changed since the last search.
  void findMoving();
  // The layers of the windows that show the screen, lowest first: asked several times a
  // turn, found again only after a layer changed (a window made, shown, hidden, gone or
  // moved to another level moves the counter).
  const std::vector<ui::Layer*>& screenTrees() const;
  mutable std::vector<ui::Layer*> screenTrees_;
  mutable uint64_t screenTreesAt_ = 0;
  // The screen's running animations as they show now (ui::Layer::animatedTreeSignature of
  // each moving layer).
  std::optional<uint64_t> animationSignature();
  // The same of the moving layers' animations sampled at a time ahead; nullopt when one
  // cannot be sampled (a group, a transition).
  std::optional<uint64_t> animationSignatureAt(double time) const;
  // The time until the moving layers' animations show differently, `most` at the longest;
  // `from` when they do by then (the next frame is not drawn sooner).
  double untilAnimationsMove(double most, double from) const;
  void draw();
  void settle();

  std::unique_ptr<Sdl> sdl_;
  // The screen's last frame, drawn again where layers changed; only that part is sent.
  ui::ScreenCompositor compositor_;
  std::string error_;
  double scale_ = 1;
  cg::Size points_;
  bool closeRequested_ = false;
  // The screen must be drawn (opened, uncovered, resized).
  bool dirty_ = true;
  // An event was handled: the layout pass runs.
  bool layoutDue_ = true;
  // Set by a wait that served the main loop's pump, taken by the next settle.
  bool pumpServed_ = false;
  // The windows' trees the last frame drew.
  std::vector<ui::Layer*> drawnTrees_;
  uint64_t drawnChanges_ = 0;
  uint64_t laidOutChanges_ = 0;
  // The outermost layers with running animations, found at change count movingAt_; whether
  // main-queue work ran since; whether a layer draws content whose fields changed since its
  // last drawing (the screen is then drawn once more whatever animates).
  std::vector<std::weak_ptr<ui::Layer>> moving_;
  uint64_t movingAt_ = ~uint64_t{0};
  // The windows' trees that search walked, and the layers it met whose content follows fields
  // set without a call: after code ran with no layer changed, only those are asked again.
  std::vector<ui::Layer*> movingTrees_;
  std::vector<std::weak_ptr<ui::Layer>> fields_;
  bool ranSinceStill_ = true;
  bool drawsAfresh_ = false;
  double drawnAt_ = -1e9;  // when the last frame was drawn (steady seconds)
  uint64_t frames_ = 0;
  std::optional<uint64_t> drawnSignature_;  // of the last frame drawn
  // The signature the turn's check found, at change count foundAt_: the frame drawn right
  // after it signs with it instead of walking the moving trees again.
  std::optional<std::optional<uint64_t>> foundSignature_;
  uint64_t foundAt_ = 0;
  uint64_t pixelsSent_ = 0;
  std::shared_ptr<ui::Touch> touch_;
  cg::Point lastTapPoint_{-1e9, -1e9};
  double lastTapTime_ = -1e9;
  int tapCount_ = 0;
  // Where the button a press put down is held (window pixels).
  std::optional<cg::Point> held_;
};

}  // namespace desktop
