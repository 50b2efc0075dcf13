// The program's entry point: the app (kvxAppSession: the demo servers as children, the
// screens, the launch) in a phone-sized desktop window, mouse presses and drags as touches
// and keyboard input as text for the first responder; or, with --headless, without a
// display. Either way the steps of the command line (taps, drags, long presses, typing,
// waits, screenshots, the texts on screen) run in order once the main interface is up (at
// most 60 s), the window's through its own SDL event queue. No child outlives the program.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "KVXUIBaseVCMsg.h"
#include "web/WebView.h"
#include "dispatch/Queue.h"
#include "dispatch/Clock.h"
#include "graphics/Font.h"
#include "kvxAppSession.h"
#include "kvxAppSteps.h"
#include "ui/View.h"

#ifdef KVX_HAVE_SDL
#include "kvxAppWindow.h"
#endif

// GCC names AddressSanitizer by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVX_APP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KVX_APP_ASAN)
// Under AddressSanitizer the app runs without the leak scan at exit, as its tests run it: the
// web engine, opened with the first page, would take the scan down (platform/web).
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

struct Options {
  bool headless = false;
  double seconds = 0;  // with a display: quit after this long (0: run until closed)
  std::string frameStats;  // with a display: the window's frames, a line a second
  std::vector<kvxAppStep> steps;
  kvxAppSettings app;
  std::vector<std::pair<int64_t, std::string>> messages;  // router messages sent before the steps
};

void usage() {
  std::fprintf(
      stderr,
      "usage: kvxapp [--headless] [STEP]... [--msg NUMBER[:PARAMETERS]]... [--server HOST:PORT]\n"
      "              [--guide-seen] [--quit-after SECONDS] [--frame-stats FILE]\n"
      "steps, in order, headless or in the window (points of the 375 x 667 screen):\n"
      "  --tap X,Y | @TEXT | X,@TEXT   a tap (@TEXT: in the middle of the view whose text is TEXT, once it shows;\n"
      "                                X,@TEXT: at x X level with it)\n"
      "  --drag X1,Y1,X2,Y2            a drag (0.3 s) from the first point to the second\n"
      "  --long-press X,Y[,SECONDS] | @TEXT  a press held 1 s (or SECONDS)\n"
      "  --press X,Y                   a finger put down there and kept down through the next steps\n"
      "  --move X,Y                    the finger of --press moved there, still down (0.3 s)\n"
      "  --lift                        the finger of --press taken away\n"
      "  --wheel X,Y,NOTCHES           the mouse wheel turned at X,Y (positive: away)\n"
      "  --paste                       the pasteboard's text into the focused field\n"
      "  --key ctrl+a|ctrl+c|ctrl+x|ctrl+v|delete  an edit key on the focused field (select all,\n"
      "                                copy, cut, paste; Delete)\n"
      "  --type TEXT                   typed into the focused field\n"
      "  --wait SECONDS                the app runs that long (answers arrive)\n"
      "  --wait-for TEXT               the app runs until a view on screen shows TEXT (at most 30 s)\n"
      "  --wait-gone TEXT | @TEXT      the app runs until no view on screen shows TEXT (at most 30 s;\n"
      "                                @TEXT: no view whose whole text is TEXT)\n"
      "  --wait-file FILE              the app runs until FILE exists (at most 30 s)\n"
      "  --wait-ink X,Y,WIDTH,HEIGHT   the app runs until that area of the screen holds ink (at most 30 s): a pane\n"
      "                                drawn from an answer, with no text to wait for\n"
      "  --within SECONDS              the step before (a wait, a tap or press at @TEXT) waits at most SECONDS\n"
      "                                instead of 30\n"

      "  --screenshot FILE             a PNG of the screen (in the window: its pixels)\n"
      "  --dump-text FILE              the texts on screen, one a line\n"
      "other options:\n"
      "  --headless                    no display; needs --screenshot FILE\n"
      "  --msg NUMBER[:PARAMETERS]     send the router this message before the steps\n"
      "  --server HOST:PORT            every channel at that server (default: the built-in simulator)\n"
      "  --im-server HOST:PORT         the messaging (XMPP) server (default: the demo server)\n"
      "  --im-http URL                 the messaging HTTP server, functions at URL/fn (default: the demo's)\n"
      "  --im-app-type customer|service  the messaging app type (default: the setting kvxIMAppType)\n"
      "  --guide-seen                  skip this version's first-launch guide\n"
      "  --quit-after SECONDS          with a display: quit after that long, or once the outputs are written\n"
      "  --frame-stats FILE            with a display: after the steps, a line a second added to FILE: the seconds\n"
      "                                since the start, the frames drawn into the window and the pixels sent;\n"
      "                                a file FILE.shot that appears names a PNG the window's pixels are written\n"
      "                                to (FILE.shot goes once the PNG is there)\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string error;
    if (kvxParseStep(argc, argv, i, o.steps, error)) {
      if (error.empty()) continue;
      std::fprintf(stderr, "kvxapp: %s\n", error.c_str());
      return false;
    }
    const std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--server" && i + 1 < argc) {
      o.app.server = argv[++i];
      if (o.app.server.find(':') == std::string::npos) {
        std::fprintf(stderr, "kvxapp: --server needs HOST:PORT\n");
        return false;
      }
    } else if (a == "--msg" && i + 1 < argc) {
      std::string m = argv[++i];
      const auto colon = m.find(':');
      const long long number = std::atoll(m.substr(0, colon).c_str());
      if (number <= 0) {
        std::fprintf(stderr, "kvxapp: --msg needs NUMBER[:PARAMETERS]\n");
        return false;
      }
      o.messages.emplace_back(number, colon == std::string::npos ? std::string() : m.substr(colon + 1));
    } else if (a == "--im-server" && i + 1 < argc) {
      o.app.imServer = argv[++i];
      if (o.app.imServer.find(':') == std::string::npos) {
        std::fprintf(stderr, "kvxapp: --im-server needs HOST:PORT\n");
        return false;
      }
    } else if (a == "--im-http" && i + 1 < argc) {
      o.app.imHttp = argv[++i];
      if (o.app.imHttp.rfind("http://", 0) != 0 && o.app.imHttp.rfind("https://", 0) != 0) {
        std::fprintf(stderr, "kvxapp: --im-http needs an http:// or https:// URL\n");
        return false;
      }
    } else if (a == "--im-app-type" && i + 1 < argc) {
      o.app.imAppType = argv[++i];
      if (o.app.imAppType != "customer" && o.app.imAppType != "service") {
        std::fprintf(stderr, "kvxapp: --im-app-type is customer or service\n");
        return false;
      }
    } else if (a == "--guide-seen") {
      o.app.guideSeen = true;
    } else if (a == "--quit-after" && i + 1 < argc) {
      o.seconds = std::atof(argv[++i]);
    } else if (a == "--frame-stats" && i + 1 < argc) {
      o.frameStats = argv[++i];
    } else {
      usage();
      return false;
    }
  }
  const bool shot = std::any_of(o.steps.begin(), o.steps.end(),
                                [](const kvxAppStep& s) { return s.kind == kvxAppStep::Kind::Screenshot; });
  if (o.headless && !shot) {
    std::fprintf(stderr, "kvxapp: --headless needs --screenshot FILE\n");
    return false;
  }
  return true;
}

void sendMessages(const Options& o) {
  for (const auto& [number, params] : o.messages) {
    KVXUIBaseVCMsg::OnMsg(number, params.empty() ? ns::Value() : ns::Value(params), ns::Value());
    gcd::drainMainQueue();
    ui::runLayoutPass();
  }
}

// A bound for a start that hangs; a sanitized app among many on two busy cores took more than 15 s.
constexpr double kMainInterfaceSeconds = 60;

int runHeadless(const Options& o, kvxAppSession& app, double scale) {
  web::WebView::setSnapshotScale(scale);
  if (!app.start(o.app)) return 1;
  const bool up = gcd::runMainLoopUntil(
      [&] {
        ui::runLayoutPass();
        return app.mainInterfaceUp();
      },
      std::chrono::duration<double>(kMainInterfaceSeconds));
  if (!up) std::fprintf(stderr, "kvxapp: the main interface did not appear within %.0f s\n", kMainInterfaceSeconds);
  gcd::drainMainQueue();
  ui::runLayoutPass();
  sendMessages(o);
  kvxHeadlessPerformer performer(app.window(), scale);
  return kvxRunSteps(o.steps, performer, !o.messages.empty()) ? 0 : 1;
}

#ifdef KVX_HAVE_SDL
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int runWindow(const Options& o, kvxAppSession& app, double askedScale) {
  const double start = steadySeconds();
  // The app first: its start-up screen's count-down runs while the window opens (the
  // display's connection takes a tenth of a second and more); no page is made before the
  // main interface.
  if (!app.start(o.app)) return 1;
  desktop::WindowHost host;
  desktop::WindowOptions wo;
  wo.scale = askedScale;
  if (!host.open(wo)) {
    std::fprintf(stderr, "kvxapp: no window (%s); use --headless --screenshot FILE\n", host.error().c_str());
    return 1;
  }
  // Pages are drawn as sharp as the window shows them.
  web::WebView::setSnapshotScale(host.scale());
  if (!host.runUntil([&] { return app.mainInterfaceUp(); }, kMainInterfaceSeconds) && !host.closeRequested())
    std::fprintf(stderr, "kvxapp: the main interface did not appear within %.0f s\n", kMainInterfaceSeconds);
  sendMessages(o);
  kvxWindowPerformer performer(host);
  if (o.seconds > 0) performer.setDeadline(start + o.seconds);
  const bool ok = kvxRunSteps(o.steps, performer, !o.messages.empty());
  const bool outputs = std::any_of(o.steps.begin(), o.steps.end(), [](const kvxAppStep& s) {
    return s.kind == kvxAppStep::Kind::Screenshot || s.kind == kvxAppStep::Kind::DumpText;
  });
  // With a time limit, the outputs end the run; else the window stays until it is closed.
  if (o.seconds > 0 && outputs) return ok ? 0 : 1;
  // Each turn sleeps until an event, posted work or the next step of a running animation
  // (a still screen costs nothing), bounded by the time limit.
  auto left = [&] { return o.seconds > 0 ? start + o.seconds - steadySeconds() : 1.0; };
  FILE* stats = o.frameStats.empty() ? nullptr : std::fopen(o.frameStats.c_str(), "a");
  if (!o.frameStats.empty() && !stats) std::fprintf(stderr, "kvxapp: cannot write %s\n", o.frameStats.c_str());
  double statsAt = -1;
  // A reader of the figures (a benchmark) asks what the window shows while they were taken;
  // looked for with the line a second, so a window at rest wakes for nothing more.
  const std::string shotAsked = o.frameStats + ".shot";
  auto answerShot = [&] {
    std::error_code ec;
    if (!std::filesystem::exists(shotAsked, ec)) return;
    std::string png;
    std::getline(std::ifstream(shotAsked), png);
    // Written aside and renamed, so the reader never sees half a picture.
    if (!png.empty() && !(host.writePNG(png + ".part") && std::rename((png + ".part").c_str(), png.c_str()) == 0))
      std::fprintf(stderr, "kvxapp: could not write %s\n", png.c_str());
    std::filesystem::remove(shotAsked, ec);
  };
  while (host.pump(std::min(1.0, left())) && left() > 0) {
    if (stats && steadySeconds() - statsAt >= 1) {
      statsAt = steadySeconds();
      std::fprintf(stats, "%.3f %llu %llu\n", statsAt - start, static_cast<unsigned long long>(host.framesDrawn()),
                   static_cast<unsigned long long>(host.pixelsSent()));
      std::fflush(stats);
      answerShot();
    }
  }
  if (stats) std::fclose(stats);
  return ok ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // Everything the app makes under its home is the user's alone (chat databases with their
  // journals, preferences, caches), whatever umask it was started with.
  umask(077);
  // A clock KVX_CLOCK sets is anchored now, before the demo servers inherit it.
  gcd::setClockFromEnvironment();
  // No session bus and no helper to start one (a bare X server, Xvfb): the video's start would
  // still fork a child for the missing helper and read its pipe to the end, a read that twice
  // never ended and held the window's opening for good. Said here, before any thread, so that
  // every library sees it; a session that has a bus, or the helper, is left as it is.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && ::access("/usr/bin/dbus-launch", X_OK) != 0)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  // The fonts' set-up runs beside the demo servers' starts and the settings' reads: the start-up
  // screen's first measurements no longer wait for it.
  gcd::async(gcd::globalQueue(), [] { cg::Font::prepare(); });
  Options o;
  if (!parse(argc, argv, o)) return 2;
  kvxAppSession app;
  int rc = 1;
  if (o.headless) {
    rc = runHeadless(o, app, kvxAppSession::renderScale());
  } else {
#ifdef KVX_HAVE_SDL
    // KVX_SCALE, else the display's own scale.
    const char* asked = std::getenv("KVX_SCALE");
    rc = runWindow(o, app, asked && *asked ? kvxAppSession::renderScale() : 0);
#else
    std::fprintf(stderr, "kvxapp: built without SDL2; only --headless --screenshot FILE works\n");
#endif
  }
  // The channels' sockets and threads are process-wide: the process ends here, without
  // running the static destructors under live socket threads.
  app.stop();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(rc);
}
