// The desktop window under a (virtual) display: SDL events become touches and text one by
// one, however fast they come; the window shows what the screen renders, at the host's
// scale, and reads it back.
#include "WindowHost.h"

#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/MainLoopPump.h"
#include "dispatch/Queue.h"
#include "kvx_testing.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/Layer.h"
#include "ui/Pasteboard.h"
#include "ui/Picker.h"
#include "ui/RichTextView.h"
#include "ui/TextInput.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

namespace {

[[maybe_unused]] const bool kResetUi = kvx::testing::registerReset("ui", [] { ui::Application::resetForTests(); });

// A key window with a button that counts its taps, a field and a panned area.
struct HostScreen {
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>(cg::Rect(20, 100, 100, 44));
  std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(cg::Rect(20, 200, 300, 36));
  std::shared_ptr<ui::View> pad = ui::View::make(cg::Rect(0, 300, 375, 200));
  std::shared_ptr<ui::PanGestureRecognizer> pan;
  int taps = 0;
  cg::Point panned;
  bool panEnded = false;

  HostScreen() {
    window->setBackgroundColor(cg::Color::white());
    button->setBackgroundColor(cg::Color::rgb255(230, 60, 50));
    button->setTitle("卖出", ui::ControlStateNormal);
    button->addTarget(this, [this](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
    window->addSubview(button);
    field->setFont(cg::Font("HelveticaNeue", 16));
    window->addSubview(field);
    pad->setBackgroundColor(cg::Color::rgb255(40, 90, 200));
    pan = std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& g) {
      panned = static_cast<ui::PanGestureRecognizer&>(g).translationInView(nullptr);
      panEnded = g.state() == ui::GestureState::Ended;
    });
    pad->addGestureRecognizer(pan);
    window->addSubview(pad);
    window->makeKeyAndVisible();
  }
};

int differingPixels(const cg::BitmapContext& a, const cg::BitmapContext& b, int& compared) {
  int differ = 0;
  compared = 0;
  const int w = static_cast<int>(a.size().width * a.scale()), h = static_cast<int>(a.size().height * a.scale());
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) {
      const cg::Pixel p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      ++compared;
      differ += std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2;
    }
  return differ;
}

}  // namespace

TEST(WindowHost, EveryPressAndReleaseIsATapEvenWithinOneFrame) {
  HostScreen s;
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  host.runFor(0.1);
  // Six quick taps, all queued before the host looks: six taps.
  for (int i = 0; i < 6; ++i) host.pushTap({70, 122});
  host.pump(0);
  EXPECT_EQ(s.taps, 6);
  // And spread over frames as a person taps.
  for (int i = 0; i < 4; ++i) {
    host.pushTap({70, 122});
    host.runFor(0.05);
  }
  EXPECT_EQ(s.taps, 10);
  // A press outside the button is no tap of it.
  host.pushTap({300, 122});
  host.pump(0);
  EXPECT_EQ(s.taps, 10);
}

TEST(WindowHost, ADragIsOneTouchThatMovesAndALongPressHolds) {
  HostScreen s;
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  host.pushDrag({300, 400}, {100, 410}, 0.2, 8);
  ASSERT_TRUE(host.runUntil([&] { return s.panEnded; }, 5));
  EXPECT_NEAR(s.panned.x, -200, 2);
  EXPECT_NEAR(s.panned.y, 10, 2);
  bool held = false;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::Began) held = true;
  });
  s.button->addGestureRecognizer(press);
  host.pushLongPress({70, 122}, 0.8);
  EXPECT_TRUE(host.runUntil([&] { return held; }, 5));
  // A press stays down while the host runs on (the press begins and does not end), moves
  // still down, and lifts where it went.
  held = false;
  bool ended = false;
  cg::Point moved, liftedAt;
  auto hold = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::Began) held = true;
    if (g.state() == ui::GestureState::Changed) moved = g.locationInView(nullptr);
    if (g.state() == ui::GestureState::Ended) ended = true, liftedAt = g.locationInView(nullptr);
  });
  s.button->removeGestureRecognizer(press.get());
  s.button->addGestureRecognizer(hold);
  host.pushPress({70, 122});
  EXPECT_TRUE(host.runUntil([&] { return held; }, 5));
  host.runFor(0.5);
  EXPECT_FALSE(ended);
  host.pushMove({160, 300});
  EXPECT_TRUE(host.runUntil([&] { return moved.y > 299; }, 5));
  EXPECT_NEAR(moved.x, 160, 1);
  EXPECT_FALSE(ended);
  host.pushLift();
  EXPECT_TRUE(host.runUntil([&] { return ended; }, 5));
  EXPECT_NEAR(liftedAt.x, 160, 1);
  EXPECT_NEAR(liftedAt.y, 300, 1);
}

// A wheel of thirty rows in the left half of a picker, which reports where it rests.
struct RestingWheel : ui::PickerViewDataSource, ui::PickerViewDelegate {
  std::vector<int64_t> rested;
  int64_t numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
  int64_t numberOfRowsInComponent(ui::PickerView&, int64_t) override { return 30; }
  std::optional<std::string> titleForRow(ui::PickerView&, int64_t r, int64_t) override { return std::to_string(r); }
  void didSelectRow(ui::PickerView&, int64_t r, int64_t) override { rested.push_back(r); }
};

void pushStamped(SDL_Event e, Uint32 timestamp) {
  e.common.timestamp = timestamp;
  SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0);
}

// A drag's events handled long after they were made (the machine was busy for the whole
// drag: all of them wait in the queue) turn a wheel as far as their own times say.
TEST(WindowHost, ADragHandledLateTurnsAWheelAtTheSpeedItWasMadeWith) {
  HostScreen s;
  auto rows = std::make_shared<RestingWheel>();
  auto wheel = std::make_shared<ui::PickerView>(cg::Rect(0, 440, 375, 216));
  wheel->setDataSource(rows);
  wheel->setPickerDelegate(rows);
  s.window->addSubview(wheel);
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  host.runFor(0.05);
  struct Case {
    const char* what;
    double dy, seconds;   // finger travel (up is negative) over 20 steps
    int64_t least, most;  // rows turned from row 10
  };
  const std::vector<Case> cases = {
      {"two rows in a second", -72, 1.0, 2, 2},
      {"three rows in a tenth of a second: it coasts on", -108, 0.1, 6, 19},
  };
  const cg::Point band{90, 440 + 108};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wheel->selectRow(10, 0);
    rows->rested.clear();
    // Made and ended before the host looks at any of it.
    const Uint32 start = SDL_GetTicks() - static_cast<Uint32>(c.seconds * 1000) - 5;
    auto at = [&](int i) { return host.windowPoint({band.x, band.y + c.dy * i / 20}); };
    auto ms = [&](int i) { return start + static_cast<Uint32>(std::lround(c.seconds * 1000 * i / 20)); };
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = static_cast<Sint32>(at(0).x);
    press.button.y = static_cast<Sint32>(at(0).y);
    pushStamped(press, ms(0));
    for (int i = 1; i <= 20; ++i) {
      SDL_Event move{};
      move.type = SDL_MOUSEMOTION;
      move.motion.state = SDL_BUTTON_LMASK;
      move.motion.x = static_cast<Sint32>(std::lround(at(i).x));
      move.motion.y = static_cast<Sint32>(std::lround(at(i).y));
      pushStamped(move, ms(i));
    }
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.state = SDL_RELEASED;
    release.button.y = static_cast<Sint32>(std::lround(at(20).y));
    pushStamped(release, ms(20));
    ASSERT_TRUE(host.runUntil([&] { return !rows->rested.empty(); }, 10));
    EXPECT_GE(rows->rested.back() - 10, c.least);
    EXPECT_LE(rows->rested.back() - 10, c.most);
  }
}

TEST(WindowHost, TypedTextGoesToTheFirstResponderInOrder) {
  HostScreen s;
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  host.pushTap({170, 218});
  host.pump(0);
  ASSERT_TRUE(s.field->isFirstResponder());
  host.pushText("880001浦发");
  host.pushBackspace();
  host.pushText("x");
  host.pump(0);
  EXPECT_EQ(s.field->text(), "880001浦x");
}

TEST(WindowHost, TheWindowShowsWhatTheScreenRendersAtItsScale) {
  for (double scale : {1.0, 2.0}) {
    HostScreen s;
    desktop::WindowHost host;
    desktop::WindowOptions o;
    o.scale = scale;
    ASSERT_TRUE(host.open(o)) << host.error();
    EXPECT_DOUBLE_EQ(host.scale(), scale);
    s.field->setText("600000 浦发银行");
    host.runFor(0.1);
    auto shown = host.readPixels();
    ASSERT_TRUE(shown);
    EXPECT_EQ(cairo_image_surface_get_width(shown->surface()), static_cast<int>(375 * scale));
    EXPECT_EQ(cairo_image_surface_get_height(shown->surface()), static_cast<int>(667 * scale));
    // Pixel for pixel what the screen renders at that scale: nothing was resampled.
    auto rendered = ui::Application::shared().renderScreen(scale);
    int compared = 0;
    EXPECT_EQ(differingPixels(*shown, *rendered, compared), 0) << "scale " << scale;
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(shown->pixelAtPoint(70, 110), (cg::Pixel{230, 60, 50, 255}));
    EXPECT_EQ(shown->pixelAtPoint(200, 450), (cg::Pixel{40, 90, 200, 255}));
    const std::string png = (kvx::testing::appHome() / "window.png").string();
    EXPECT_TRUE(host.writePNG(png));
    if (auto pngFile = kvx::testing::pngPath("desktop-window-scale" + std::to_string(static_cast<int>(scale))))
      host.writePNG(*pngFile);
  }
}

TEST(WindowHost, ClosingTheWindowEndsThePump) {
  HostScreen s;
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  EXPECT_TRUE(host.pump(0));
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(host.pump(0));
  EXPECT_TRUE(host.closeRequested());
}

// A termination signal ends the loop however long the server stays silent: SDL only notes
// it for its next pump, and a loop waiting on the connection alone would not pump again.
TEST(WindowHost, ATerminationSignalEndsThePumpWhileTheServerIsSilent) {
  HostScreen s;
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
  if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) GTEST_SKIP() << "SDL left SIGTERM alone here";
  // Past the window's first events, so the wait is the long one.
  host.runFor(1.3);
  // Taken on this thread before raise returns: while the loop is not waiting.
  std::raise(SIGTERM);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(host.pump(20));
  EXPECT_TRUE(host.closeRequested());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15)) << "the signal waited for the server";
  // And again after the first: the handler stays.
  host.close();
  ASSERT_TRUE(host.open()) << host.error();
  host.runFor(1.3);
  std::raise(SIGTERM);
  EXPECT_FALSE(host.pump(20));
  host.close();
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN, true) << "the former handler is back";
}

// What the display server says wakes the wait: the pointer it moves into the window (nothing
// queued by SDL itself) is seen at the next pump; a window unmapped and mapped again is told
// to draw itself and draws all of it, which the server then shows.
TEST(WindowHost, TheServersEventsWakeThePumpAndAWindowShownAgainDrawsWhole) {
  HostScreen s;
  desktop::WindowHost host;
  desktop::WindowOptions o;
  o.scale = 1;
  ASSERT_TRUE(host.open(o)) << host.error();
  host.runFor(0.2);
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 256; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
  ASSERT_NE(window, nullptr);
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(window, &wx, &wy);
  // Out of the window and into it again, each told by the server alone.
  auto t0 = std::chrono::steady_clock::now();
  for (bool inside : {false, true}) {
    SDL_WarpMouseGlobal(inside ? wx + 200 : (wx > 5 ? wx - 5 : wx + 400), wy + 300);
    SDL_Window* const want = inside ? window : nullptr;
    while (SDL_GetMouseFocus() != want && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30))
      host.pump(30);
    EXPECT_EQ(SDL_GetMouseFocus(), want) << "the server's events did not reach the window (inside " << inside << ")";
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20))
      << "the server's events did not wake the pump";

  const uint64_t frames = host.framesDrawn(), sent = host.pixelsSent();
  SDL_HideWindow(window);
  SDL_ShowWindow(window);
  // Nothing of the screen changed: only the window's events can draw a frame.
  t0 = std::chrono::steady_clock::now();
  while (host.pixelsSent() - sent < 375u * 667u && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30))
    host.pump(5);
  EXPECT_GT(host.framesDrawn(), frames);
  EXPECT_GE(host.pixelsSent() - sent, 375u * 667u) << "the window was not drawn whole when shown again";
  auto shown = host.readPixels();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->pixelAtPoint(70, 110), (cg::Pixel{230, 60, 50, 255}));
  EXPECT_EQ(shown->pixelAtPoint(200, 450), (cg::Pixel{40, 90, 200, 255}));
}

namespace {
// Each return asked for: a field's and a rich-text view's go to their delegates.
struct ReturnCounter : ui::TextFieldDelegate, ui::RichTextViewDelegate {
  int returns = 0;
  bool textFieldShouldReturn(ui::TextField&) override { return ++returns, true; }
  // As the chat's input does: the return key sends, it adds no line.
  bool textViewShouldChangeText(ui::RichTextView&, ns::Range, const std::string& s) override {
    if (s != "\n") return true;
    ++returns;
    return false;
  }
};
}  // namespace

// The keyboard reaches a field, a plain text view and a rich-text view (the chat's input)
// alike: text, backspace and the return key, which each takes as its own keyboard does.
TEST(WindowHost, TheKeyboardReachesEveryKindOfTextInput) {
  HostScreen s;
  auto counter = std::make_shared<ReturnCounter>();
  s.field->setDelegate(counter);
  auto plain = std::make_shared<ui::TextView>(cg::Rect(20, 520, 300, 60));
  auto rich = std::make_shared<ui::RichTextView>(cg::Rect(20, 590, 300, 60));
  rich->setDelegate(counter);
  s.window->addSubview(plain);
  s.window->addSubview(rich);
  struct Case {
    const char* name;
    ui::View* view;
    std::function<std::string()> text;
    const char* after;
    int returns;
  };
  // The paste key (Ctrl+V) puts the pasteboard's text at the caret.
  ui::Pasteboard::generalPasteboard().setString("贴");
  const Case cases[] = {
      {"field", s.field.get(), [&] { return s.field->text(); }, "今天x贴", 1},
      {"text view", plain.get(), [&] { return plain->text(); }, "今天x\n贴", 0},
      {"rich-text view", rich.get(), [&] { return rich->text(); }, "今天x贴", 1},
  };
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    counter->returns = 0;
    const cg::Rect f = c.view->frame();
    host.pushTap({f.midX(), f.midY()});
    host.pump(0);
    ASSERT_TRUE(c.view->isFirstResponder());
    host.pushText("今天加仓");
    host.pushBackspace();
    host.pushBackspace();
    host.pushText("x\n");
    host.pushPaste();
    host.pump(0);
    EXPECT_EQ(c.text(), c.after);
    EXPECT_EQ(counter->returns, c.returns);
  }
}

namespace {

// Another program on the display (Tk through python3) that owns the clipboard with a text
// until it is killed; it says "owned" once it does.
struct ClipboardPeer {
  pid_t pid = 0;
  ~ClipboardPeer() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  static const char* script() {
    return "import sys, tkinter\n"
           "r = tkinter.Tk(); r.withdraw()\n"
           "r.clipboard_clear(); r.clipboard_append(sys.argv[1]); r.update()\n"
           "print('owned', flush=True); r.mainloop()\n";
  }
};

bool havePythonTk() { return std::system("python3 -c 'import tkinter' >/dev/null 2>&1") == 0; }

}  // namespace

// Where there is a display the app's pasteboard is the desktop's clipboard: what another
// program copied is pasted by Ctrl+V, what the app copies the other program reads; with
// the window closed the pasteboard is the app's own again.
TEST(WindowHost, ThePasteboardIsTheDesktopsClipboard) {
  if (!havePythonTk()) GTEST_SKIP() << "python3 with tkinter is needed for another program's clipboard";
  HostScreen s;
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  auto& board = ui::Pasteboard::generalPasteboard();

  // Another program copies; the app's field takes it with Ctrl+V.
  ClipboardPeer owner;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  owner.pid = ::fork();
  if (owner.pid == 0) {
    ::dup2(out[1], 1);
    ::execlp("python3", "python3", "-c", ClipboardPeer::script(), "外面复制的600000", nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  char ready[16] = {};
  ASSERT_GT(::read(out[0], ready, sizeof ready - 1), 0) << "the other program did not take the clipboard";
  ::close(out[0]);
  const int64_t before = board.changeCount();
  host.pushTap({s.field->frame().midX(), s.field->frame().midY()});
  host.pushPaste();
  host.pump(0);
  EXPECT_EQ(s.field->text(), "外面复制的600000");
  EXPECT_EQ(board.string(), std::optional<std::string>("外面复制的600000"));
  EXPECT_GT(board.changeCount(), before) << "another program's copy is a change";

  // The app copies; the other program reads it.
  board.setString("复制到桌面");
  std::string read;
  std::FILE* p = ::popen((std::string("python3 -c \"") + "import tkinter; r = tkinter.Tk(); r.withdraw(); "
                                                         "print(r.clipboard_get(), end='')\"")
                             .c_str(),
                         "r");
  ASSERT_TRUE(p);
  // The other program waits for this one to answer for its selection: the host pumps meanwhile.
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    char buf[256];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) read.append(buf, n);
    ended = true;
  });
  for (int i = 0; i < 3000 && !ended; ++i) host.pump(0.01);
  reader.join();
  ::pclose(p);
  EXPECT_EQ(read, "复制到桌面");

  host.close();
  board.setString("只在应用里");
  EXPECT_EQ(board.string(), std::optional<std::string>("只在应用里"));
}

namespace {
// A red square on the white window sliding right by `pixels` points in `seconds`, at an even
// speed; the pump's turns and the frames drawn until it ends.
struct Slide {
  int pumps = 0;
  uint64_t frames = 0;
  bool crisp = true;  // every frame read during the slide showed the square's edge whole
};
Slide slideSquare(desktop::WindowHost& host, ui::Window& window, double pixels, double seconds) {
  auto square = ui::View::make(cg::Rect(10.3, 540, 40, 40));
  square->setBackgroundColor(cg::Color::rgb255(230, 60, 50));
  window.addSubview(square);
  host.runFor(0.05);
  auto move = std::make_shared<ui::BasicAnimation>("position");
  move->fromValue = square->center();
  move->toValue = cg::Point(square->center().x + pixels, square->center().y);
  move->duration = seconds;
  bool ended = false;
  move->onStop = [&](bool) { ended = true; };
  square->layer()->addAnimation(move, "slide");
  Slide out;
  const uint64_t f0 = host.framesDrawn();
  while (!ended && out.pumps < 1000) {
    host.pump(1.0);
    ++out.pumps;
    if (out.pumps % 8 == 0 && !ended) {
      // Across the square's row only its red and the window's white: drawn at whole pixels
      // (at rest, where it ends, its edges fall within pixels).
      auto shown = host.readPixels();  // which may run the block that ends the slide
      for (int x = 0; shown && !ended && x < 375; ++x) {
        const cg::Pixel p = shown->pixelAtPoint(x + 0.5, 560.5);
        out.crisp = out.crisp && (p == cg::Pixel{230, 60, 50, 255} || p == cg::Pixel{255, 255, 255, 255});
      }
    }
  }
  out.frames = host.framesDrawn() - f0;
  square->removeFromSuperview();
  return out;
}
}  // namespace

// The window draws a moving layer when it reaches the next pixel and no faster than the
// display shows, at whole pixels; between frames, and on a still screen, the pump sleeps
// until the next step, an event or posted work.
TEST(WindowHost, AnAnimationWakesThePumpOnlyForThePixelsItMoves) {
  HostScreen s;
  desktop::WindowHost host;
  desktop::WindowOptions o;
  o.scale = 1;
  ASSERT_TRUE(host.open(o)) << host.error();
  host.runFor(0.1);
  // 30 pixels in a second: a turn and a frame a pixel at most (the readings' turns besides),
  // where a pump every 16 ms turned 60 times.
  const Slide slow = slideSquare(host, *s.window, 30, 1.0);
  EXPECT_LE(slow.pumps, 30 + 8);
  EXPECT_LE(slow.frames, 30u + 4);
  EXPECT_GE(slow.frames, 2u);
  EXPECT_TRUE(slow.crisp);
  // 300 pixels in a third of a second: no more than the display's 60 frames a second.
  const Slide fast = slideSquare(host, *s.window, 300, 1.0 / 3);
  EXPECT_LE(fast.frames, 20u + 4);
  EXPECT_GE(fast.frames, 2u);
  EXPECT_TRUE(fast.crisp);

  // Still: a pump draws nothing, and sleeps until work posted from another thread wakes it.
  host.runFor(0.05);
  const uint64_t still = host.framesDrawn();
  EXPECT_TRUE(host.pump(0.05));
  EXPECT_EQ(host.framesDrawn(), still);
  std::atomic<bool> ran{false};
  std::thread poster([&] { gcd::async(gcd::mainQueue(), [&] { ran = true; }); });
  const auto t0 = std::chrono::steady_clock::now();
  while (!ran && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) host.pump(30);
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(25)) << "the post did not wake the pump";
}

// Another library's event source on the main thread (the web engine's) that gives its
// descriptors: a still screen sleeps on them as on the server, a descriptor that becomes
// ready is served by the same wait, and its timer ends the wait. Without them the loop turns
// every frame to ask it.
TEST(WindowHost, APumpsDescriptorsAndTimersWakeTheWaitOfAStillScreen) {
  HostScreen s;
  desktop::WindowHost host;
  ASSERT_TRUE(host.open()) << host.error();
  int p[2] = {-1, -1};
  ASSERT_EQ(::pipe(p), 0);
  struct Fake {
    int fd = -1, timeoutMs = -1, prepared = 0, polled = 0, served = 0, asked = 0;
  };
  auto f = std::make_shared<Fake>();
  f->fd = p[0];
  auto pump = std::make_shared<gcd::MainLoopPump>();
  pump->dispatchReady = [f] { return ++f->asked, false; };
  pump->waitAtMost = [](gcd::Duration) {};
  pump->wake = [] {};
  pump->prepare = [f](std::vector<pollfd>& fds) {
    ++f->prepared;
    fds.push_back({f->fd, POLLIN, 0});
    return f->timeoutMs;
  };
  pump->dispatchPolled = [f](const pollfd* fds, size_t n) {
    ++f->polled;
    ASSERT_EQ(n, 1u);
    if (fds[0].revents & POLLIN) {
      char c = 0;
      if (::read(f->fd, &c, 1) == 1) ++f->served;
    }
  };
  gcd::setMainLoopPump(pump);
  struct Removed {
    int* fds;
    ~Removed() {
      gcd::setMainLoopPump(nullptr);
      ::close(fds[0]), ::close(fds[1]);
    }
  } removed{p};

  // Still (the window's first events past), the wait is as long as it is asked to be.
  EXPECT_TRUE(host.runUntil([&] { return host.stillFor(5) >= 5; }, 30)) << "the loop turns for the pump";
  // Ready before the wait: served by it, not by a later turn, and not asked again in the
  // same turn.
  ASSERT_EQ(::write(p[1], "x", 1), 1);
  const int served = f->served, asked = f->asked;
  EXPECT_TRUE(host.pump(30));
  EXPECT_EQ(f->served, served + 1);
  EXPECT_EQ(f->asked, asked);
  // Its timer bounds the wait (a pump of 30 s returns on it), and each wait it took part in
  // was dispatched.
  f->timeoutMs = 20;
  const int prepared = f->prepared;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(host.pump(30));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20)) << "the pump's timer did not end the wait";
  EXPECT_GT(f->prepared, prepared);
  EXPECT_EQ(f->prepared, f->polled);
}

// Content drawn from fields set without a call (a shape's colour): set by a block, it shows in
// the next frame, also under a layer that keeps a finished animation; a block that changes
// nothing draws no frame.
TEST(WindowHost, AShapesFieldSetByABlockShowsAndABlockChangingNothingDrawsNothing) {
  HostScreen s;
  desktop::WindowHost host;
  desktop::WindowOptions o;
  o.scale = 1;
  ASSERT_TRUE(host.open(o)) << host.error();
  auto shape = std::make_shared<ui::ShapeLayer>();
  shape->setFrame(cg::Rect(200, 520, 60, 60));
  shape->path = cg::Path::rect(cg::Rect(0, 0, 60, 60));
  shape->fillColor = cg::Color::rgb255(200, 30, 30);
  s.window->layer()->addSublayer(shape);
  auto held = ui::View::make(cg::Rect(20, 520, 60, 60));
  auto inner = std::make_shared<ui::ShapeLayer>();
  inner->setFrame(held->bounds());
  inner->path = cg::Path::rect(cg::Rect(0, 0, 60, 60));
  inner->fillColor = cg::Color::rgb255(200, 30, 30);
  held->layer()->addSublayer(inner);
  auto kept = std::make_shared<ui::BasicAnimation>("opacity");
  kept->fromValue = 1.0;
  kept->toValue = 1.0;
  kept->duration = 0.05;
  kept->removedOnCompletion = false;
  kept->fillMode = ui::FillMode::Forwards;
  held->layer()->addAnimation(kept, "kept");
  s.window->addSubview(held);
  host.runFor(0.3);
  auto runBlock = [&](std::function<void()> block) {
    bool ran = false;
    gcd::async(gcd::mainQueue(), [&ran, block] {
      block();
      ran = true;
    });
    const auto t0 = std::chrono::steady_clock::now();
    while (!ran && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) host.pump(1);
    host.pump(0.05);
    return ran;
  };
  const uint64_t still = host.framesDrawn();
  ASSERT_TRUE(runBlock([] {}));
  EXPECT_EQ(host.framesDrawn(), still) << "a block that changed nothing drew a frame";
  ASSERT_TRUE(runBlock([&] { shape->fillColor = cg::Color::rgb255(30, 160, 60); }));
  EXPECT_GT(host.framesDrawn(), still);
  auto shown = host.readPixels();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->pixelAtPoint(230, 550), (cg::Pixel{30, 160, 60, 255}));
  ASSERT_TRUE(runBlock([&] { inner->fillColor = cg::Color::rgb255(30, 60, 160); }));
  shown = host.readPixels();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->pixelAtPoint(50, 550), (cg::Pixel{30, 60, 160, 255}));
}
