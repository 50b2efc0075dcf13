#include "WindowHost.h"

#include <SDL.h>
#include <cairo.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "dispatch/Clock.h"
#include "dispatch/MainLoopPump.h"
#include "dispatch/Queue.h"
#include "ui/Layer.h"
#include "ui/Pasteboard.h"
#include "ui/RichTextView.h"
#include "ui/TextInput.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "X11Link.h"

namespace desktop {

using cg::Point;

namespace {

// Two presses this close in place and time count as repeated taps, as on the phone.
constexpr double kRepeatTapDistance = 40;
constexpr double kRepeatTapInterval = 0.35;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The windows that draw the screen, lowest first, the keyboard's last.
std::vector<ui::WindowPtr> screenWindows() {
  auto ws = ui::Application::shared().windows();
  if (ui::Window* kw = ui::Application::shared().keyboardWindow(); kw && !kw->isHidden())
    ws.push_back(std::static_pointer_cast<ui::Window>(kw->shared_from_this()));
  return ws;
}

// The window shows no alpha: its pixels read back are opaque, as the renderer's read gives them.
void makeOpaque(cairo_surface_t* s, int w, int h) {
  uint8_t* p = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(p + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
  }
}

// The length of the UTF-8 sequence that starts with this byte.
size_t utf8Length(unsigned char c) { return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4; }

// Other threads' word that they posted work to the main queue: a counter the loop waits on
// beside the window's connection. One write until the loop takes it.
struct Wake {
  int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::atomic<bool> pending{false};
  Wake() = default;
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;
  ~Wake() {
    if (fd >= 0) ::close(fd);
  }
  void post() {
    if (pending.exchange(true)) return;
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(fd, &one, sizeof one);
  }
  // Before the queue is drained: work posted after this wakes the next wait.
  void take() {
    uint64_t n = 0;
    while (::read(fd, &n, sizeof n) > 0) {
    }
    pending.store(false);
  }
};

// SIGINT and SIGTERM while the loop waits on X itself. SDL's handler only notes them for its
// next pump, which a loop waiting on the connection alone may not reach for as long as the
// server stays silent: ours runs the handler it replaced (SDL's, which notes them and puts
// itself back), puts itself back, and writes the wait's counter, so the wait ends and pumps.
volatile sig_atomic_t gQuitSignalled = 0;
std::atomic<int> gQuitWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// Zero (no handler) until a window's loop catches the signals.
struct sigaction gFormerInt, gFormerTerm;

void onQuitSignal(int sig);

// A handler that runs something (not the default, not ignoring).
bool runsHandler(const struct sigaction& a) { return a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN; }

void catchQuitSignal(int sig) {
  struct sigaction ours {};
  ours.sa_handler = onQuitSignal;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESTART;
  ::sigaction(sig, &ours, nullptr);
}

void onQuitSignal(int sig) {
  const int saved = errno;
  const struct sigaction& former = sig == SIGINT ? gFormerInt : gFormerTerm;
  if (runsHandler(former)) {
    if (former.sa_flags & SA_SIGINFO) {
      siginfo_t info{};
      info.si_signo = sig;
      former.sa_sigaction(sig, &info, nullptr);
    } else {
      former.sa_handler(sig);
    }
  }
  catchQuitSignal(sig);
  gQuitSignalled = 1;
  if (const int fd = gQuitWakeFd.load(); fd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(fd, &one, sizeof one);
  }
  errno = saved;
}

// Held while a window's loop waits on X: only a signal some handler already catches (SDL's,
// unless told to leave signals alone) is caught, and the handlers go back when it closes.
struct QuitSignals {
  bool caught = false;
  explicit QuitSignals(int wakeFd) {
    struct sigaction now {};
    if (::sigaction(SIGTERM, nullptr, &now) != 0 || !runsHandler(now) || now.sa_handler == onQuitSignal) return;
    gFormerTerm = now;
    if (::sigaction(SIGINT, nullptr, &gFormerInt) != 0) gFormerInt = {};
    gQuitWakeFd.store(wakeFd);
    catchQuitSignal(SIGTERM);
    if (runsHandler(gFormerInt)) catchQuitSignal(SIGINT);
    caught = true;
  }
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;
  ~QuitSignals() {
    if (!caught) return;
    ::sigaction(SIGTERM, &gFormerTerm, nullptr);
    if (runsHandler(gFormerInt)) ::sigaction(SIGINT, &gFormerInt, nullptr);
    gQuitWakeFd.store(-1);
  }
};

// A quit signal caught since the last look (SDL makes its quit event of it as it pumps).
bool quitSignalTaken() {
  if (!gQuitSignalled) return false;
  gQuitSignalled = 0;
  return true;
}

}  // namespace

struct WindowHost::Sdl {
  SDL_Window* window = nullptr;
  // The window's own pixels, where SDL gives them (X11 does): only the damaged boxes are
  // written and sent. Else a renderer, and the frame goes whole as a texture.
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  int windowWidth = 1, windowHeight = 1;
  Uint32 windowId = 0;
  Uint32 wakeEvent = static_cast<Uint32>(-1);
  // The dispatch clock's monotonic seconds when SDL's milliseconds were zero: an event's
  // time on the clock the views measure with.
  double ticksOrigin = 0;
  // Set while a wake event is queued: blocks posted meanwhile need no event of their own.
  std::shared_ptr<std::atomic<bool>> wakePending = std::make_shared<std::atomic<bool>>(false);
  // On X the loop waits itself, on the connection and on `wake` (where there is one): SDL's
  // wait reads the connection a dozen times a turn and is woken for posted work through the
  // X server.
  x11::Link x;
  std::shared_ptr<Wake> wake;
  std::unique_ptr<QuitSignals> quitSignals;
  // When the server last sent something: SDL finishes some changes a moment after (a focus
  // it confirms later), so for a while after it is asked again without an event.
  double xSpokeAt = -1e9;
  // The wait's descriptors: the connection, `wake`, then those of the main loop's pump.
  std::vector<pollfd> waitFds;
  // The frame last sent to the window (where the boxes go to X as they are).
  std::shared_ptr<cg::BitmapContext> shown;
};

WindowHost::WindowHost() = default;
WindowHost::~WindowHost() { close(); }

bool WindowHost::isOpen() const { return sdl_ && sdl_->window; }

bool WindowHost::open(const WindowOptions& options) {
  if (isOpen()) return true;
  error_.clear();
  // Started once and kept for the process: the X libraries SDL loads leave their buffers
  // behind when it unloads them, which the leak checker would count against each test.
  // An app window, not a game's: the screen saver and the screen lock stay the desktop's
  // (an environment setting of the same name still wins).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!started || !SDL_WasInit(SDL_INIT_VIDEO)) {
    error_ = started ? "the video subsystem is down" : SDL_GetError();
    return false;
  }
  // Nothing meant for an earlier window reaches this one.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  auto sdl = std::make_unique<Sdl>();
  // The window's own pixels, sent box by box: SDL would otherwise put them behind a texture
  // of its renderer (software GL under Xvfb) and send the whole window at every update.
  // The environment's setting still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  points_ = ui::Screen::mainScreen().bounds().size;
  const double wanted = options.scale > 0 ? options.scale : 0;
  // A display with a scale of its own (a HiDPI backend) gives a drawable larger than the
  // window; elsewhere the window is made as many pixels larger as the scale asks.
  const int w = static_cast<int>(std::lround(points_.width * (wanted > 0 ? wanted : 1)));
  const int h = static_cast<int>(std::lround(points_.height * (wanted > 0 ? wanted : 1)));
  sdl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  int ow = 0, oh = 0;
  // On X the frame's boxes go to the window as they are (no window surface to copy them
  // into first, no wait for the server to take each frame).
  if (sdl->window) sdl->x = x11::link(sdl->window);
  if (sdl->x.canPut()) {
    SDL_GetWindowSizeInPixels(sdl->window, &ow, &oh);
  } else if (sdl->window) {
    sdl->surface = SDL_GetWindowSurface(sdl->window);
    if (sdl->surface && sdl->surface->format->BytesPerPixel == 4) {
      ow = sdl->surface->w, oh = sdl->surface->h;
    } else {
      sdl->surface = nullptr;
      sdl->renderer = SDL_CreateRenderer(sdl->window, -1, 0);
      if (!sdl->renderer) sdl->renderer = SDL_CreateRenderer(sdl->window, -1, SDL_RENDERER_SOFTWARE);
      if (sdl->renderer && SDL_GetRendererOutputSize(sdl->renderer, &ow, &oh) != 0) ow = oh = 0;
    }
  }
  if ((!sdl->x.canPut() && !sdl->surface && !sdl->renderer) || ow <= 0 || oh <= 0) {
    error_ = SDL_GetError();
    sdl->x.release();
    if (sdl->renderer) SDL_DestroyRenderer(sdl->renderer);
    if (sdl->window) SDL_DestroyWindow(sdl->window);
    return false;
  }
  SDL_GetWindowSize(sdl->window, &sdl->windowWidth, &sdl->windowHeight);
  sdl->windowId = SDL_GetWindowID(sdl->window);
  scale_ = ow / points_.width;
  sdl->ticksOrigin = gcd::monotonicNow() - static_cast<double>(SDL_GetTicks64()) / 1000;
  if (sdl->x) {
    sdl->wake = std::make_shared<Wake>();
    if (sdl->wake->fd < 0) sdl->wake.reset();
  }
  if (sdl->wake) {
    sdl->quitSignals = std::make_unique<QuitSignals>(sdl->wake->fd);
    gcd::setMainQueueWakeHandler([wake = sdl->wake] { wake->post(); });
  } else if (sdl->wakeEvent = SDL_RegisterEvents(1); sdl->wakeEvent != static_cast<Uint32>(-1)) {
    // Work posted to the main queue from other threads (answers, timers) wakes the wait.
    gcd::setMainQueueWakeHandler([type = sdl->wakeEvent, pending = sdl->wakePending] {
      if (pending->exchange(true)) return;
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);
    });
  }
  SDL_StartTextInput();
  // The app's pasteboard is the desktop's clipboard while the window is open.
  ui::Pasteboard::setSystemClipboard(
      ui::Pasteboard::SystemClipboard{[]() -> std::optional<std::string> {
                                        if (!SDL_HasClipboardText()) return std::nullopt;
                                        char* text = SDL_GetClipboardText();
                                        if (!text) return std::nullopt;
                                        std::string out(text);
                                        SDL_free(text);
                                        if (out.empty()) return std::nullopt;
                                        return out;
                                      },
                                      [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
  sdl_ = std::move(sdl);
  closeRequested_ = false;
  dirty_ = true;
  compositor_.invalidate();
  return true;
}

void WindowHost::close() {
  if (!sdl_) return;
  gcd::setMainQueueWakeHandler(nullptr);
  ui::Pasteboard::setSystemClipboard(std::nullopt);
  SDL_StopTextInput();
  if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
  if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
  sdl_->x.release();
  if (sdl_->window) SDL_DestroyWindow(sdl_->window);
  sdl_.reset();
  touch_.reset();
}

Point WindowHost::screenPoint(int x, int y) const {
  return {x * points_.width / sdl_->windowWidth, y * points_.height / sdl_->windowHeight};
}

Point WindowHost::windowPoint(Point p) const {
  if (!sdl_) return p;
  return {p.x * sdl_->windowWidth / points_.width, p.y * sdl_->windowHeight / points_.height};
}

// --- events ---------------------------------------------------------------------------

void WindowHost::settle() {
  // Blocks may post more: a few rounds, as the run loop would turn.
  bool ran = false;
  // The wait has just served the pump (what its sources had ready ran): the queue alone.
  const bool served = std::exchange(pumpServed_, false);
  for (int i = 0; i < 10 && gcd::drainMainQueue(!served) > 0; ++i) ran = true;
  // With nothing run, no event and no layer changed since the last pass, the layout is as
  // that pass left it: the screen at rest is not walked again every turn.
  if (ran) ranSinceStill_ = true;
  if (ran || layoutDue_ || dirty_ || ui::Layer::visualChangeCount() != laidOutChanges_) {
    ui::runLayoutPass();
    laidOutChanges_ = ui::Layer::visualChangeCount();
    layoutDue_ = false;
  }
}

double WindowHost::eventTime(uint32_t sdlTimestamp) const {
  // SDL stamps its events in 32-bit milliseconds, which wrap: the event's age (negative for
  // one stamped ahead, as a planned drag may be) counts back from the 64-bit count.
  const auto ticks = static_cast<int64_t>(SDL_GetTicks64());
  const auto age = static_cast<int32_t>(static_cast<uint32_t>(ticks) - sdlTimestamp);
  return sdl_->ticksOrigin + static_cast<double>(ticks - age) / 1000;
}

void WindowHost::sendTouch(double time) {
  ui::Event e;
  e.timestamp = time;
  touch_->timestamp = e.timestamp;
  e.allTouches = {touch_};
  // The touch may end the last reference to the views it touched: keep it alive.
  auto keep = touch_;
  ui::Application::shared().sendEvent(e);
}

void WindowHost::touchBegan(Point p, double time) {
  // A press while one is down (its release went elsewhere): that one ends first.
  if (touch_) touchEnded(touch_->windowLocation, time);
  touch_ = std::make_shared<ui::Touch>();
  touch_->phase = ui::TouchPhase::Began;
  const bool near = std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) < kRepeatTapDistance;
  tapCount_ = near && time - lastTapTime_ < kRepeatTapInterval ? tapCount_ + 1 : 1;
  touch_->tapCount = tapCount_;
  touch_->windowLocation = touch_->previousWindowLocation = p;
  sendTouch(time);
}

void WindowHost::touchMoved(Point p, double time) {
  if (!touch_) return;
  Point origin{0, 0};
  if (auto w = touch_->window.lock()) origin = w->frame().origin;
  const Point local{p.x - origin.x, p.y - origin.y};
  if (local == touch_->windowLocation) return;
  touch_->previousWindowLocation = touch_->windowLocation;
  touch_->windowLocation = local;
  touch_->phase = ui::TouchPhase::Moved;
  sendTouch(time);
}

void WindowHost::touchEnded(Point p, double time) {
  if (!touch_) return;
  touchMoved(p, time);
  Point origin{0, 0};
  if (auto w = touch_->window.lock()) origin = w->frame().origin;
  touch_->previousWindowLocation = touch_->windowLocation;
  touch_->phase = ui::TouchPhase::Ended;
  lastTapPoint_ = {touch_->windowLocation.x + origin.x, touch_->windowLocation.y + origin.y};
  lastTapTime_ = time;
  sendTouch(time);
  touch_.reset();
}

namespace {
// The keyboard reaches whichever text input has the focus: a field, a plain text view or a
// rich-text view (the chat's input), each as its own keyboard would.
void typeInto(ui::Responder* r, const std::string& text) {
  if (auto* f = dynamic_cast<ui::TextField*>(r))
    f->insertText(text);
  else if (auto* t = dynamic_cast<ui::TextView*>(r))
    t->insertText(text);
  else if (auto* rich = dynamic_cast<ui::RichTextView*>(r))
    rich->insertText(text);
}
void deleteBackwardIn(ui::Responder* r) {
  if (auto* f = dynamic_cast<ui::TextField*>(r))
    f->deleteBackward();
  else if (auto* t = dynamic_cast<ui::TextView*>(r))
    t->deleteBackward();
  else if (auto* rich = dynamic_cast<ui::RichTextView*>(r))
    rich->deleteBackward();
}
// A field's return key ends it; a text view's makes a new line; a rich-text view's is its
// return key (the chat's send).
void pressReturnIn(ui::Responder* r) {
  if (auto* f = dynamic_cast<ui::TextField*>(r))
    f->pressReturn();
  else if (auto* t = dynamic_cast<ui::TextView*>(r))
    t->insertText("\n");
  else if (auto* rich = dynamic_cast<ui::RichTextView*>(r))
    rich->pressReturn();
}
}  // namespace

void WindowHost::handle(const void* event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  switch (e.type) {
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
      // Uncovered or resized: the window's pixels go again whole (a new surface after a resize).
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (sdl_->surface) sdl_->surface = SDL_GetWindowSurface(sdl_->window);
        compositor_.invalidate();
      }
      dirty_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        touchBegan(screenPoint(e.button.x, e.button.y), eventTime(e.common.timestamp));
      break;
    case SDL_MOUSEMOTION:
      if (touch_ && (e.motion.state & SDL_BUTTON_LMASK))
        touchMoved(screenPoint(e.motion.x, e.motion.y), eventTime(e.common.timestamp));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        touchEnded(screenPoint(e.button.x, e.button.y), eventTime(e.common.timestamp));
      break;
    case SDL_MOUSEWHEEL: {
      // The wheel zooms where a finger would pinch: at the pointer.
      double steps = e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      ui::Application::shared().sendScrollWheel(screenPoint(e.wheel.mouseX, e.wheel.mouseY), steps);
      break;
    }
    case SDL_TEXTINPUT:
      typeInto(ui::Responder::currentFirstResponder(), e.text.text);
      break;
    case SDL_KEYDOWN: {
      ui::Responder* r = ui::Responder::currentFirstResponder();
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      if (ctrl && e.key.keysym.sym == SDLK_v) ui::performEditKey(r, ui::EditKey::Paste);
      else if (ctrl && e.key.keysym.sym == SDLK_a) ui::performEditKey(r, ui::EditKey::SelectAll);
      else if (ctrl && e.key.keysym.sym == SDLK_c) ui::performEditKey(r, ui::EditKey::Copy);
      else if (ctrl && e.key.keysym.sym == SDLK_x) ui::performEditKey(r, ui::EditKey::Cut);
      else if (e.key.keysym.sym == SDLK_DELETE) ui::performEditKey(r, ui::EditKey::Delete);
      else if (e.key.keysym.sym == SDLK_BACKSPACE)
        deleteBackwardIn(r);
      else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
        pressReturnIn(r);
      break;
    }
    default:
      if (e.type == sdl_->wakeEvent) {
        sdl_->wakePending->store(false);
        return settle();
      }
      return;  // nothing of the screen's
  }
  // What the event did shows as layers changed (the frame is drawn for those alone).
  ranSinceStill_ = layoutDue_ = true;
  // What the event started runs before the next event, as between touches on the phone.
  settle();
}

bool WindowHost::pump(double waitSeconds) {
  if (!isOpen()) return false;
  SDL_Event e;
  // Rounded up: woken before the animation's next step, the pump would find nothing to draw.
  const int ms = static_cast<int>(std::ceil(std::clamp(stillFor(waitSeconds), 0.0, 3600.0) * 1000));
  if (sdl_->wake) {
    // Pumped once, when there is something to take; the events taken without pumping again.
    if (waitOnX(ms)) {
      SDL_PumpEvents();
      while (isOpen() && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(&e);
    }
  } else if (SDL_WaitEventTimeout(&e, ms) != 0) {
    handle(&e);
    while (isOpen() && SDL_PollEvent(&e) != 0) handle(&e);
  }
  settle();
  if (screenMayHaveChanged()) draw();
  return !closeRequested_;
}

bool WindowHost::waitOnX(int ms) {
  auto& x = sdl_->x;
  // What SDL or the X library already holds, or a quit signal, is taken at once.
  if (quitSignalTaken()) return true;
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x.queued()) return true;
  x.flush();
  const double now = secondsNow();
  const bool recent = now - sdl_->xSpokeAt < 1;
  std::vector<pollfd>& fds = sdl_->waitFds;
  fds.assign({{x.fd(), POLLIN, 0}, {sdl_->wake->fd, POLLIN, 0}});
  int wait = recent ? std::min(ms, 250) : ms;
  // The pump's sources (the web engine's) wake this wait when they have something, and a
  // timer of theirs ends it.
  const auto pump = polledPump();
  if (pump) {
    const int most = pump->prepare(fds);
    if (most >= 0 && (wait < 0 || most < wait)) wait = most;
  }
  const int n = ::poll(fds.data(), fds.size(), wait);
  if (pump) {
    pump->dispatchPolled(fds.data() + 2, fds.size() - 2);
    pumpServed_ = true;
  }
  // Interrupted by a signal: SDL makes its quit event of it as it pumps.
  if (n < 0) return true;
  if (fds[1].revents != 0) sdl_->wake->take();
  if (quitSignalTaken()) return true;
  if (fds[0].revents != 0) {
    sdl_->xSpokeAt = secondsNow();
    return true;
  }
  return n == 0 && recent;
}

std::shared_ptr<gcd::MainLoopPump> WindowHost::polledPump() const {
  auto pump = sdl_ && sdl_->wake ? gcd::mainLoopPump() : nullptr;
  return pump && pump->prepare && pump->dispatchPolled ? pump : nullptr;
}

bool WindowHost::runFor(double seconds) {
  const double end = secondsNow() + seconds;
  for (double now = secondsNow(); now < end; now = secondsNow())
    if (!pump(end - now)) return false;
  return !closeRequested_;
}

bool WindowHost::runUntil(const std::function<bool()>& done, double seconds) {
  const double end = secondsNow() + seconds;
  while (!done()) {
    const double now = secondsNow();
    if (now >= end || !pump(std::min(0.016, end - now))) return done();
  }
  return true;
}

// --- pushed input ---------------------------------------------------------------------

namespace {
// Presses and releases are stamped the same way, with the time given.
void pushButton(Uint32 window, Uint32 type, Point at, Uint32 timestamp) {
  SDL_Event e{};
  e.common.timestamp = timestamp;
  e.type = type;
  e.button.windowID = window;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(std::lround(at.x));
  e.button.y = static_cast<Sint32>(std::lround(at.y));
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0);
}
// A motion stamped with the time it was planned for (SDL's milliseconds): SDL_PushEvent
// would stamp it with the moment it is pushed.
void pushMotion(Uint32 window, Point at, Point from, Uint32 timestamp) {
  SDL_Event e{};
  e.common.timestamp = timestamp;
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window;
  e.motion.state = SDL_BUTTON_LMASK;
  e.motion.x = static_cast<Sint32>(std::lround(at.x));
  e.motion.y = static_cast<Sint32>(std::lround(at.y));
  e.motion.xrel = e.motion.x - static_cast<Sint32>(std::lround(from.x));
  e.motion.yrel = e.motion.y - static_cast<Sint32>(std::lround(from.y));
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0);
}
void pushKey(Uint32 window, SDL_Keycode key, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
}
}  // namespace

void WindowHost::pushTap(Point p) {
  if (!isOpen()) return;
  const Point w = windowPoint(p);
  const Uint32 now = SDL_GetTicks();
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONDOWN, w, now);
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONUP, w, now);
}

void WindowHost::pushDrag(Point from, Point to, double seconds, int steps) {
  if (!isOpen()) return;
  steps = std::max(1, steps);
  Point last = windowPoint(from);
  // Each step carries the time it was planned for, so a late pump (a busy machine) changes
  // nothing of the drag's speed; the finger lifts with the last step.
  const Uint32 start = SDL_GetTicks();
  Uint32 at = start;
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONDOWN, last, start);
  for (int i = 1; i <= steps; ++i) {
    runFor(seconds / steps);
    const double f = static_cast<double>(i) / steps;
    const Point step = windowPoint({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    at = start + static_cast<Uint32>(std::lround(seconds * 1000 * f));
    pushMotion(sdl_->windowId, step, last, at);
    last = step;
  }
  pump(0);
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONUP, last, at);
}

void WindowHost::pushLongPress(Point p, double seconds) {
  if (!isOpen()) return;
  const Point w = windowPoint(p);
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONDOWN, w, SDL_GetTicks());
  runFor(seconds);
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONUP, w, SDL_GetTicks());
}

void WindowHost::pushPress(Point p) {
  if (!isOpen()) return;
  if (held_) pushLift();
  held_ = windowPoint(p);
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONDOWN, *held_, SDL_GetTicks());
}

void WindowHost::pushMove(Point to, double seconds, int steps) {
  if (!isOpen() || !held_) return;
  steps = std::max(1, steps);
  const Point from = *held_, end = windowPoint(to);
  const Uint32 start = SDL_GetTicks();
  for (int i = 1; i <= steps; ++i) {
    runFor(seconds / steps);
    const double f = static_cast<double>(i) / steps;
    const Point step{from.x + (end.x - from.x) * f, from.y + (end.y - from.y) * f};
    pushMotion(sdl_->windowId, step, *held_, start + static_cast<Uint32>(std::lround(seconds * 1000 * f)));
    held_ = step;
  }
  pump(0);
}

void WindowHost::pushLift() {
  if (!isOpen() || !held_) return;
  pushButton(sdl_->windowId, SDL_MOUSEBUTTONUP, *held_, SDL_GetTicks());
  held_.reset();
}

void WindowHost::pushText(const std::string& text) {
  if (!isOpen()) return;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      // A keyboard sends no text for its return key, only the key.
      pushKey(sdl_->windowId, SDLK_RETURN, SDL_SCANCODE_RETURN);
      ++i;
      continue;
    }
    const size_t n = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = sdl_->windowId;
    std::memcpy(e.text.text, text.data() + i, n);
    SDL_PushEvent(&e);
    i += n;
  }
}

void WindowHost::pushBackspace() {
  if (isOpen()) pushKey(sdl_->windowId, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
}
void WindowHost::pushReturn() {
  if (isOpen()) pushKey(sdl_->windowId, SDLK_RETURN, SDL_SCANCODE_RETURN);
}
void WindowHost::pushWheel(cg::Point p, double steps) {
  if (!isOpen()) return;
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = sdl_->windowId;
  e.wheel.timestamp = SDL_GetTicks();
  e.wheel.y = static_cast<Sint32>(steps);
  e.wheel.preciseY = static_cast<float>(steps);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  const cg::Point w = windowPoint(p);
  e.wheel.mouseX = static_cast<Sint32>(w.x);
  e.wheel.mouseY = static_cast<Sint32>(w.y);
  SDL_PushEvent(&e);
}

void WindowHost::pushPaste() { pushControlKey('v'); }

void WindowHost::pushControlKey(char letter) {
  if (!isOpen() || letter < 'a' || letter > 'z') return;
  pushKey(sdl_->windowId, SDLK_a + (letter - 'a'), static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a')),
          KMOD_LCTRL);
}

void WindowHost::pushDelete() {
  if (isOpen()) pushKey(sdl_->windowId, SDLK_DELETE, SDL_SCANCODE_DELETE);
}

// --- drawing --------------------------------------------------------------------------

namespace {
constexpr double kFrameSeconds = 0.016;

// Every layer under l (l, masks included) whose content follows fields set without a call.
void collectFields(const std::shared_ptr<ui::Layer>& l, std::vector<std::weak_ptr<ui::Layer>>& fields) {
  if (l->hasDynamicContent()) fields.push_back(l);
  if (auto m = l->mask()) collectFields(m, fields);
  for (auto& s : l->sublayers()) collectFields(s, fields);
}

void collectMoving(const std::shared_ptr<ui::Layer>& l, std::vector<std::weak_ptr<ui::Layer>>& moving, bool& afresh,
                   std::vector<std::weak_ptr<ui::Layer>>& fields) {
  if (l->isHidden()) return;
  auto mask = l->mask();
  if (l->hasAnimations() || (mask && !mask->treeIsStill())) {
    // Its signature covers what is under it (stillness included: fields changed under it
    // make it move).
    collectFields(l, fields);
    if (!l->treeIsStill()) moving.push_back(l);
    return;
  }
  if (l->opacity() <= 0) return;
  if (l->hasDynamicContent()) fields.push_back(l);
  if (l->dynamicContentChanged()) afresh = true;
  for (auto& s : l->sublayers()) collectMoving(s, moving, afresh, fields);
}

// The values the animations of the layer and of those under it give at the time, signed.
bool signAnimationsAt(const ui::Layer& l, double time, double scale, uint64_t& h) {
  if (l.isHidden()) return true;
  bool known = true;
  l.forEachAnimation([&](const std::string&, const std::shared_ptr<ui::Animation>& anim) {
    if (!known || !anim) return;
    const std::string& path = anim->keyPath();
    auto model = l.valueForKey(path);
    auto v = model ? anim->valueAt(anim->progressAt(time), *model) : std::nullopt;
    if (!v) {
      known = false;
      return;
    }
    h = (h ^ ui::Layer::animatedValueSignature(path.substr(0, path.find('.')), *v, scale)) * 1099511628211ull;
  });
  if (!known) return false;
  if (auto m = l.mask(); m && !signAnimationsAt(*m, time, scale, h)) return false;
  for (auto& s : l.sublayers())
    if (!signAnimationsAt(*s, time, scale, h)) return false;
  return true;
}
}  // namespace

const std::vector<ui::Layer*>& WindowHost::screenTrees() const {
  const uint64_t count = ui::Layer::visualChangeCount();
  if (screenTreesAt_ == count) return screenTrees_;
  screenTreesAt_ = count;
  screenTrees_.clear();
  for (auto& w : screenWindows()) screenTrees_.push_back(w->layer().get());
  return screenTrees_;
}

void WindowHost::findMoving() {
  const uint64_t count = ui::Layer::visualChangeCount();
  std::vector<ui::Layer*> trees = screenTrees();
  if (movingAt_ == count && trees == movingTrees_) {
    if (!ranSinceStill_) return;
    // Code ran and changed no layer: what the last search found stands unless content drawn
    // from fields set without a call (a shape's path, a gradient's colours) changed, and only
    // those layers are asked, not every layer of the windows (a block runs several times a
    // second at rest, for each answer and timer).
    const bool fieldsChanged = std::any_of(fields_.begin(), fields_.end(), [](const auto& weak) {
      auto l = weak.lock();
      return l && l->dynamicContentChanged();
    });
    if (!fieldsChanged) {
      ranSinceStill_ = false;
      return;
    }
  }
  ranSinceStill_ = false;
  movingAt_ = count;
  movingTrees_ = std::move(trees);
  moving_.clear();
  fields_.clear();
  for (auto& w : screenWindows()) collectMoving(w->layer(), moving_, drawsAfresh_, fields_);
}

std::optional<uint64_t> WindowHost::animationSignature() {
  findMoving();
  uint64_t h = 0;
  for (auto& weak : moving_) {
    auto l = weak.lock();
    auto s = l ? l->animatedTreeSignature(scale_) : std::nullopt;
    if (!s) return std::nullopt;
    h = h * 1099511628211ull ^ *s;
  }
  return h;
}

std::optional<uint64_t> WindowHost::animationSignatureAt(double time) const {
  uint64_t h = 1469598103934665603ull;
  for (auto& weak : moving_) {
    auto l = weak.lock();
    if (!l || !signAnimationsAt(*l, time, scale_, h)) return std::nullopt;
  }
  return h;
}

bool WindowHost::screenMayHaveChanged() {
  foundSignature_.reset();
  // Code that ran (an event, a main-queue block) changed the screen only where it changed a
  // layer or the windows that show, or set fields of content drawn afresh.
  if (dirty_ || ui::Layer::visualChangeCount() != drawnChanges_ || screenTrees() != drawnTrees_) return true;
  findMoving();
  if (drawsAfresh_) return true;
  // Only animations move: a frame that would show them as the last one did, to the device
  // pixel, is not drawn (a line rolling slowly needs a frame a pixel it moves).
  if (moving_.empty()) return false;
  auto now = animationSignature();
  foundSignature_ = now;
  foundAt_ = ui::Layer::visualChangeCount();
  return !now || !drawnSignature_ || *now != *drawnSignature_;
}

double WindowHost::stillFor(double most) {
  if (!isOpen() || most <= 0) return 0;
  // Another library's events (the web engine's) are served only as the loop turns, unless
  // the wait takes in their descriptors; a test clock moves animations in steps of its own.
  if (gcd::testClockActive() || (gcd::hasMainLoopPump() && !polledPump())) return std::min(most, kFrameSeconds);
  // No more frames than the display shows: the next one a frame's time after the last.
  const double paced = std::clamp(drawnAt_ + kFrameSeconds - secondsNow(), 0.0, most);
  if (dirty_ || ui::Layer::visualChangeCount() != drawnChanges_ || screenTrees() != drawnTrees_) return paced;
  findMoving();
  if (drawsAfresh_) return paced;
  if (moving_.empty()) return most;
  return std::max(paced, untilAnimationsMove(most, paced));
}

double WindowHost::untilAnimationsMove(double most, double from) const {
  // Sampled ahead, 2 ms apart through a frame's time and then up to 50 ms apart (a step
  // longer than that could pass over a pixel's move and back, at a turn) for a second at
  // most, and the first step that shows differently narrowed to a millisecond. Nothing is
  // drawn before `from` (a frame's time after the last): the samples start there.
  const double now = gcd::monotonicNow(), horizon = std::min(most, 1.0);
  const auto at0 = animationSignatureAt(now);
  if (!at0) return std::min(most, kFrameSeconds);
  const double first = std::min(std::max(from, 0.002), horizon);
  double quiet = 0;
  for (double ahead = first;; ahead += ahead < kFrameSeconds ? 0.002 : std::min(ahead / 2, 0.05)) {
    ahead = std::min(ahead, horizon);
    const auto s = animationSignatureAt(now + ahead);
    if (!s) return std::min(most, kFrameSeconds);
    if (*s != *at0 && ahead == first) return ahead;
    if (*s != *at0) {
      double moved = ahead;
      while (moved - quiet > 0.001) {
        const double mid = (quiet + moved) / 2;
        const auto m = animationSignatureAt(now + mid);
        if (m && *m == *at0) quiet = mid;
        else moved = mid;
      }
      return moved;
    }
    quiet = ahead;
    if (ahead >= horizon) return horizon;
  }
}

void WindowHost::draw() {
  // The screen's trees, laid out, composited where they changed.
  std::vector<ui::Layer*> trees;
  auto windows = screenWindows();
  for (auto& w : windows) {
    w->layoutTreeIfNeeded();
    trees.push_back(w->layer().get());
  }
  drawnTrees_ = trees;
  // Nothing changed since the check found it (the layout above changed no layer): the same.
  drawnSignature_ =
      foundSignature_ && foundAt_ == ui::Layer::visualChangeCount() ? *foundSignature_ : animationSignature();
  foundSignature_.reset();
  std::vector<ui::ScreenCompositor::Box> damage;
  auto bmp = compositor_.render(trees, points_, scale_, damage);
  // What rendering changed (a layer drawing its content) belongs to this frame; content
  // drawn afresh is drawn now.
  drawnChanges_ = ui::Layer::visualChangeCount();
  dirty_ = false;
  drawsAfresh_ = false;
  drawnAt_ = secondsNow();
  cairo_surface_t* s = bmp ? bmp->surface() : nullptr;
  if (!s || damage.empty()) return;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* pixels = cairo_image_surface_get_data(s);
  sdl_->shown = bmp;
  if (sdl_->x.canPut()) {
    std::vector<x11::Box> boxes;
    for (auto& d : damage) {
      const int x0 = std::max(0, d.x0), y0 = std::max(0, d.y0), x1 = std::min(d.x1, w), y1 = std::min(d.y1, h);
      if (x1 <= x0 || y1 <= y0) continue;
      boxes.push_back({x0, y0, x1 - x0, y1 - y0});
      pixelsSent_ += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
    }
    sdl_->x.put(pixels, stride, w, h, boxes);
    sdl_->x.flush();
    ++frames_;
    return;
  }
  if (sdl_->surface) {
    // Only the damaged boxes: written into the window's pixels and sent.
    SDL_Surface* ws = sdl_->surface;
    std::vector<SDL_Rect> rects;
    // The frame's pixels are the window's as they are (the window shows no alpha): copied.
    const bool sameLayout =
        ws->format->format == SDL_PIXELFORMAT_ARGB8888 || ws->format->format == SDL_PIXELFORMAT_RGB888;
    if (SDL_MUSTLOCK(ws)) SDL_LockSurface(ws);
    for (auto& d : damage) {
      const int x0 = std::max(0, d.x0), y0 = std::max(0, d.y0);
      const int x1 = std::min({d.x1, w, ws->w}), y1 = std::min({d.y1, h, ws->h});
      if (x1 <= x0 || y1 <= y0) continue;
      const uint8_t* from = pixels + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * 4;
      uint8_t* to =
          static_cast<uint8_t*>(ws->pixels) + static_cast<size_t>(y0) * ws->pitch + static_cast<size_t>(x0) * 4;
      if (sameLayout) {
        for (int y = y0; y < y1; ++y, from += stride, to += ws->pitch)
          std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 4);
      } else {
        SDL_ConvertPixels(x1 - x0, y1 - y0, SDL_PIXELFORMAT_ARGB8888, from, stride, ws->format->format, to, ws->pitch);
      }
      rects.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
      pixelsSent_ += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(sdl_->window, rects.data(), static_cast<int>(rects.size()));
    ++frames_;
    return;
  }
  if (!sdl_->texture || sdl_->textureWidth != w || sdl_->textureHeight != h) {
    if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
    sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    sdl_->textureWidth = w;
    sdl_->textureHeight = h;
    if (!sdl_->texture) return;
  }
  SDL_UpdateTexture(sdl_->texture, nullptr, pixels, stride);
  pixelsSent_ += static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  SDL_RenderClear(sdl_->renderer);
  SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
  SDL_RenderPresent(sdl_->renderer);
  ++frames_;
}

std::shared_ptr<cg::BitmapContext> WindowHost::readPixels() {
  if (!isOpen()) return nullptr;
  settle();
  if (screenMayHaveChanged() || (!sdl_->texture && !sdl_->surface && !sdl_->shown) || frames_ == 0) draw();
  if (sdl_->x.canPut()) {
    // The window's pixels as the server shows them; where it gives none (the window not on
    // the screen whole), the frame last sent, all of it, without alpha as the window shows.
    cairo_surface_t* from = sdl_->shown ? sdl_->shown->surface() : nullptr;
    if (!from) return nullptr;
    cairo_surface_flush(from);
    const int w = cairo_image_surface_get_width(from), h = cairo_image_surface_get_height(from);
    auto out = std::make_shared<cg::BitmapContext>(cg::Size(w / scale_, h / scale_), scale_, true);
    cairo_surface_t* s = out->surface();
    cairo_surface_flush(s);
    if (cairo_image_surface_get_width(s) < w || cairo_image_surface_get_height(s) < h) return nullptr;
    uint8_t* dst = cairo_image_surface_get_data(s);
    const int ds = cairo_image_surface_get_stride(s);
    if (!sdl_->x.read(dst, ds, w, h)) {
      const uint8_t* src = cairo_image_surface_get_data(from);
      const int fs = cairo_image_surface_get_stride(from);
      for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * ds, src + static_cast<size_t>(y) * fs, static_cast<size_t>(w) * 4);
    }
    makeOpaque(s, w, h);
    cairo_surface_mark_dirty(s);
    return out;
  }
  if (sdl_->surface) {
    // The window's own pixels, as last sent.
    SDL_Surface* ws = sdl_->surface;
    auto out = std::make_shared<cg::BitmapContext>(cg::Size(ws->w / scale_, ws->h / scale_), scale_, true);
    cairo_surface_t* s = out->surface();
    cairo_surface_flush(s);
    if (cairo_image_surface_get_width(s) < ws->w || cairo_image_surface_get_height(s) < ws->h) return nullptr;
    if (SDL_MUSTLOCK(ws)) SDL_LockSurface(ws);
    const bool ok = SDL_ConvertPixels(ws->w, ws->h, ws->format->format, ws->pixels, ws->pitch, SDL_PIXELFORMAT_ARGB8888,
                                      cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s)) == 0;
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    if (ok) makeOpaque(s, ws->w, ws->h);
    cairo_surface_mark_dirty(s);
    return ok ? out : nullptr;
  }
  int w = 0, h = 0;
  if (!sdl_->texture || SDL_GetRendererOutputSize(sdl_->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  // A presented back buffer may be gone: the frame is laid down again and read before it
  // is shown, so the pixels are those of the window's last frame.
  SDL_RenderClear(sdl_->renderer);
  SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
  auto out = std::make_shared<cg::BitmapContext>(cg::Size(w / scale_, h / scale_), scale_, true);
  cairo_surface_t* s = out->surface();
  cairo_surface_flush(s);
  if (cairo_image_surface_get_width(s) < w || cairo_image_surface_get_height(s) < h) return nullptr;
  const bool ok = SDL_RenderReadPixels(sdl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s)) == 0;
  cairo_surface_mark_dirty(s);
  SDL_RenderPresent(sdl_->renderer);
  return ok ? out : nullptr;
}

bool WindowHost::writePNG(const std::string& path) {
  auto px = readPixels();
  return px && px->writePNG(path);
}

}  // namespace desktop
