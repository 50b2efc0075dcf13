// The program's entry point and the desktop host: the application delegate launches the
// app (start-up screen, then the tab bar of the shipped profile) in a phone-sized window
// showing the key window's rendering, with mouse presses and drags as touches and keyboard
// input as text for the first responder. By default the market simulator (the kvxsim
// program built beside this one; the program never links the test peer) runs as a child
// on a free loopback port and every channel (load balancing too) is pointed at it;
// --server HOST:PORT takes that server instead. The messaging demo servers (kvxIMDemo) run
// as children too unless --im-server / --im-http name others. --screenshot FILE waits for
// the main interface (at most 15 s) before the taps and the shot; with --headless no
// display is used. No child outlives the program (kvxChildServer).
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQIMHttpEngineServices.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXServerListDeal.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseVCMsg.h"
#include "kvxSelector.h"
#include "WZGuideViewController.h"
#include "ZRLNews.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"
#include "kits/RichText.h"
#include "kvxInitStockCode.h"
#include "kvxMainViewController.h"
#include "kvxMoblieStockComm.h"
#include "kvxMobileAppAppDelegate.h"
#include "ui/ApplicationDelegate.h"
#include "kvxMineViewController.h"
#include "kvxZXWebViewController.h"
#include "KVXIndexViewController.h"
#include "KVXUserStockDetailViewController.h"
#include "kvxQuoteSidePanels.h"
#include "kvxTextFieldEx.h"
#include "kvxChildServers.h"
#include "kvxIMDemo.h"
#include "JQIMChatScreens.h"
#include "JQIMScreens.h"
#include "ui/Controls.h"
#include "ui/TestDriver.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#ifdef KVX_HAVE_SDL
#include <SDL.h>
#endif

namespace {

struct Options {
  bool headless = false;
  std::string screenshot;
  double seconds = 0;  // with a display: quit after this long (0: run until closed)
  // Headless steps in order: 't' a tap (index into taps), 'k' text typed into the first
  // responder, 'w' seconds waited on the main loop (answers of the server come in).
  std::vector<std::pair<char, std::string>> steps;
  std::vector<cg::Point> taps;  // headless: tapped in order before the screenshot
  std::string server;           // HOST:PORT; empty: the in-process simulator
  bool guideSeen = false;       // this version's first-launch guide counts as seen
  std::string imServer;         // HOST:PORT of another XMPP server; empty: the demo server
  std::string imHttp;           // base URL of another messaging HTTP server; empty: the demo's
  std::string imAppType;        // "customer" or "service"; empty: the setting "kvxIMAppType"
  std::string dumpText;         // headless: the texts on screen at the end go to this file
  std::vector<std::pair<int64_t, std::string>> messages;  // headless: router messages sent before the taps
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--screenshot" && i + 1 < argc) {
      o.screenshot = argv[++i];
    } else if (a == "--tap" && i + 1 < argc) {
      double x = 0, y = 0;
      if (std::sscanf(argv[++i], "%lf,%lf", &x, &y) != 2) {
        std::fprintf(stderr, "kvxapp: --tap needs X,Y in points\n");
        return false;
      }
      o.taps.push_back({x, y});
      o.steps.push_back({'t', std::to_string(o.taps.size() - 1)});
    } else if (a == "--type" && i + 1 < argc) {
      o.steps.push_back({'k', argv[++i]});
    } else if (a == "--wait" && i + 1 < argc) {
      o.steps.push_back({'w', argv[++i]});
    } else if (a == "--server" && i + 1 < argc) {
      o.server = argv[++i];
      if (o.server.find(':') == std::string::npos) {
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
      o.imServer = argv[++i];
      if (o.imServer.find(':') == std::string::npos) {
        std::fprintf(stderr, "kvxapp: --im-server needs HOST:PORT\n");
        return false;
      }
    } else if (a == "--im-http" && i + 1 < argc) {
      o.imHttp = argv[++i];
      if (o.imHttp.rfind("http://", 0) != 0 && o.imHttp.rfind("https://", 0) != 0) {
        std::fprintf(stderr, "kvxapp: --im-http needs an http:// or https:// URL\n");
        return false;
      }
    } else if (a == "--im-app-type" && i + 1 < argc) {
      o.imAppType = argv[++i];
      if (o.imAppType != "customer" && o.imAppType != "service") {
        std::fprintf(stderr, "kvxapp: --im-app-type is customer or service\n");
        return false;
      }
    } else if (a == "--dump-text" && i + 1 < argc) {
      o.dumpText = argv[++i];
    } else if (a == "--guide-seen") {
      o.guideSeen = true;
    } else if (a == "--quit-after" && i + 1 < argc) {
      o.seconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: kvxapp [--headless] [--screenshot FILE] [--tap X,Y]... [--server HOST:PORT]\n"
                   "              [--guide-seen] [--quit-after SECONDS]\n"
                   "  --headless --screenshot FILE  render the main interface into FILE, no display\n"
                   "  --screenshot FILE             with a display: write FILE once the main interface is up\n"
                   "  --tap X,Y                     headless: tap the point (in points) before the screenshot\n"
                   "  --type TEXT                   headless: type into the focused field (after the taps before it)\n"
                   "  --wait SECONDS                headless: run that long (answers arrive) before the next step\n"
                   "  --server HOST:PORT            every channel at that server (default: the built-in simulator)\n"
                   "  --im-server HOST:PORT         the messaging (XMPP) server (default: the demo server)\n"
                   "  --im-http URL                 the messaging HTTP server, functions at URL/fn (default: the demo's)\n"
                   "  --im-app-type customer|service  the messaging app type (default: the setting kvxIMAppType)\n"
                   "  --dump-text FILE              headless: write the texts on screen at the end to FILE\n"
                   "  --guide-seen                  skip this version's first-launch guide\n"
                   "  --msg NUMBER[:PARAMETERS]     headless: send the router this message before the taps\n");
      return false;
    }
  }
  if (o.headless && o.screenshot.empty()) {
    std::fprintf(stderr, "kvxapp: --headless needs --screenshot FILE\n");
    return false;
  }
  return true;
}

// The demo server: kvxsim on a free port, ended with this program.
class ChildSimulator {
 public:
  void stop() { child_.stop(); }
  // The program: $KVX_SIM_PROGRAM, else tools/simulator/kvxsim of this build.
  static std::string program() {
    if (const char* p = std::getenv("KVX_SIM_PROGRAM"); p && *p) return p;
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "tools" / "simulator" / "kvxsim").string();
  }
  // Starts it and reads the address it listens on; empty on failure (said on stderr).
  std::string start() {
    const std::string prog = program();
    // The hybrid site shipped in the bundle is what the demo deployment delivers.
    const std::string site = ns::Bundle::mainBundle()->resourcePath() + "/kvx.bundle/site";
    if (!child_.start({prog, "0", "--site", site})) {
      std::fprintf(stderr, "kvxapp: cannot start %s (%s); use --server HOST:PORT\n", prog.c_str(),
                   child_.error().c_str());
      return {};
    }
    // "kvxsim listening on 127.0.0.1:PORT"
    const std::string line = child_.readFirstLine(5000);
    auto at = line.find("listening on ");
    if (at == std::string::npos) {
      child_.stop();
      std::fprintf(stderr, "kvxapp: the simulator did not start\n");
      return {};
    }
    std::string address = line.substr(at + 13);
    address.erase(address.find_last_not_of("\r\n ") + 1);
    return address;
  }

 private:
  kvxChildServer child_{"kvxsim"};
};

// The texts of the views on screen, one a line, in the order of the view tree (labels,
// buttons' titles, text fields, text views); hidden views and what they hold are left out.
bool writeScreenTexts(const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  std::function<void(ui::View*)> walk = [&](ui::View* v) {
    if (v->isHidden() || v->alpha() <= 0) return;
    std::string text;
    if (auto* b = dynamic_cast<ui::Button*>(v)) {
      out << (b->currentTitle().empty() ? "" : b->currentTitle() + "\n");
      return;  // its title label is the title
    }
    if (auto* l = dynamic_cast<ui::Label*>(v)) text = l->text();
    else if (auto* f = dynamic_cast<ui::TextField*>(v)) text = f->text();
    else if (auto* t = dynamic_cast<ui::TextView*>(v)) text = t->text();
    else if (auto* r = dynamic_cast<kits::RichTextLabel*>(v)) text = r->attributedText().string();
    if (!text.empty()) out << text << "\n";
    for (const auto& s : v->subviews()) walk(s.get());
  };
  if (auto kw = ui::Application::shared().keyboardWindow(); kw && !kw->isHidden()) walk(kw);
  auto windows = ui::Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) walk(it->get());
  return static_cast<bool>(out);
}

// Runs what the main queue holds and the layout pass; true when anything ran.
bool settle() {
  size_t n = gcd::drainMainQueue();
  ui::runLayoutPass();
  return n > 0;
}

// The main interface is up: the tab bar is the window's root, or the first-launch guide
// (which comes first on a version's first run) is on screen.
bool mainInterfaceUp(const std::shared_ptr<ui::Window>& window) {
  if (std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(ui::rootViewController(window.get()))) return true;
  auto guide = WZGuideViewController::sharedGuide();
  return guide && guide->isViewLoaded() && guide->view()->window();
}

// Runs the main loop until the main interface is up or 15 s have passed.
bool waitForMainInterface(const std::shared_ptr<ui::Window>& window) {
  bool up = gcd::runMainLoopUntil(
      [&] {
        ui::runLayoutPass();
        return mainInterfaceUp(window);
      },
      std::chrono::seconds(15));
  if (!up) std::fprintf(stderr, "kvxapp: the main interface did not appear within 15 s\n");
  settle();
  return up;
}

bool writeScreenshot(const std::string& path) {
  auto bmp = ui::Application::shared().renderScreen();
  if (!bmp || !bmp->writePNG(path)) {
    std::fprintf(stderr, "kvxapp: could not write %s\n", path.c_str());
    return false;
  }
  std::printf("kvxapp: screenshot written to %s\n", path.c_str());
  return true;
}

#ifdef KVX_HAVE_SDL
// What the window shows, read back from the renderer (not a second rendering).
bool writeWindowPixels(SDL_Renderer* ren, const std::string& path) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(ren, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  bool ok = SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(s),
                                 cairo_image_surface_get_stride(s)) == 0;
  cairo_surface_mark_dirty(s);
  ok = ok && cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  std::printf(ok ? "kvxapp: window pixels written to %s\n" : "kvxapp: could not write %s\n", path.c_str());
  return ok;
}

int runWindow(const Options& o, const std::shared_ptr<ui::Window>& window) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "kvxapp: no display (%s); use --headless --screenshot FILE\n", SDL_GetError());
    return 1;
  }
  cg::Rect screen = ui::Screen::mainScreen().bounds();
  double scale = ui::Screen::mainScreen().scale();
  int pw = static_cast<int>(screen.width() * scale), ph = static_cast<int>(screen.height() * scale);
  SDL_Window* win = SDL_CreateWindow("kvxapp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     static_cast<int>(screen.width()), static_cast<int>(screen.height()),
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph) : nullptr;
  if (!tex) {
    std::fprintf(stderr, "kvxapp: cannot open the window (%s)\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // Work posted to the main queue from other threads wakes the event wait.
  Uint32 wakeEvent = SDL_RegisterEvents(1);
  gcd::setMainQueueWakeHandler([wakeEvent] {
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
  });
  SDL_StartTextInput();
  ui::TestDriver input;
  ui::TouchPtr touch;
  auto toPoint = [&](int x, int y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(win, &ww, &wh);
    return cg::Point{x * screen.width() / ww, y * screen.height() / wh};
  };
  auto firstTextInput = []() -> ui::Responder* { return ui::Responder::currentFirstResponder(); };
  bool dirty = true, running = true, shot = false;
  Uint32 start = SDL_GetTicks();
  while (running) {
    SDL_Event e;
    bool got = SDL_WaitEventTimeout(&e, 16) != 0;
    while (got) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT && !touch) touch = input.touchDown(toPoint(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (touch && (e.motion.state & SDL_BUTTON_LMASK)) input.touchMove(touch, toPoint(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (touch && e.button.button == SDL_BUTTON_LEFT) {
            input.touchMove(touch, toPoint(e.button.x, e.button.y));
            input.touchUp(touch);
            touch.reset();
          }
          break;
        case SDL_TEXTINPUT: {
          ui::Responder* r = firstTextInput();
          if (auto* f = dynamic_cast<ui::TextField*>(r)) f->insertText(e.text.text);
          else if (auto* t = dynamic_cast<ui::TextView*>(r)) t->insertText(e.text.text);
          break;
        }
        case SDL_KEYDOWN: {
          ui::Responder* r = firstTextInput();
          auto* f = dynamic_cast<ui::TextField*>(r);
          auto* t = dynamic_cast<ui::TextView*>(r);
          if (e.key.keysym.sym == SDLK_BACKSPACE) {
            if (f) f->deleteBackward();
            if (t) t->deleteBackward();
          } else if (e.key.keysym.sym == SDLK_RETURN) {
            if (f) f->pressReturn();
            if (t) t->insertText("\n");
          }
          break;
        }
        default: break;
      }
      dirty = true;
      got = SDL_PollEvent(&e) != 0;
    }
    if (settle()) dirty = true;
    if (dirty) {
      auto bmp = ui::Application::shared().renderScreen(scale);
      cairo_surface_t* s = bmp ? bmp->surface() : nullptr;
      if (s) {
        cairo_surface_flush(s);
        SDL_UpdateTexture(tex, nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, tex, nullptr, nullptr);
        SDL_RenderPresent(ren);
      }
      dirty = false;
      if (!o.screenshot.empty() && !shot && mainInterfaceUp(window)) shot = writeWindowPixels(ren, o.screenshot);
    }
    if (!o.screenshot.empty() && !shot && SDL_GetTicks() - start > 15000) {
      std::fprintf(stderr, "kvxapp: the main interface did not appear within 15 s\n");
      shot = writeWindowPixels(ren, o.screenshot);
    }
    if (o.seconds > 0 && SDL_GetTicks() - start > o.seconds * 1000) running = false;
    // With a time limit, the shot ends the run.
    if (o.seconds > 0 && shot) running = false;
  }
  gcd::setMainQueueWakeHandler(nullptr);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
#endif

}  // namespace

int run(const Options& o, ChildSimulator& sim, kvxIMDemo& im) {
  // The demo server, unless another server was named; its load balancing points back at it.
  std::string address = o.server;
  if (address.empty()) {
    address = sim.start();
    if (address.empty()) return 1;
    std::printf("kvxapp: simulator on %s\n", address.c_str());
  }
  // The messaging servers, before anything reads the engine's configuration.
  im.start(o.imServer, o.imHttp);
  {
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    // This run's app type over the shipped setting.
    if (!o.imAppType.empty()) d.set("kvxIMAppType", o.imAppType);
    // The news module's data service, detail pages and web site are the server's, unless
    // the settings name others (its API key is a setting too).
    for (const char* key : {"ZRLNewsBaseURL", "ZRLNewsPageServerURL", "ZRLNewsSiteURL"})
      if (const ns::Value* v = d.find(key); !v || !v->isText() || v->text().empty()) d.set(key, "http://" + address + "/");
    config->setPDict(d);
  }
  if (o.guideSeen)
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(ns::Bundle::mainBundle()->shortVersionString()),
                                                        "lanuchedVersion");

  auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  window->setBackgroundColor(cg::Color::white());
  // The messaging engine's uploads, profile, token and server history go over HTTP.
  JQIMInstallHttpServices();
  // The messaging screens the router and the application delegate make by name.
  JQIMRegisterChatScreens();
  JQIMRegisterScreens();
  auto delegate = kvxMobileAppAppDelegate::make(window);
  // The quotes tab: the quote home, whose setting keeps the watch list as its first page.
  kvxRegisterQuoteHomeScreens();
  // The stock detail screen a quote row opens (router 12051).
  kvxRegisterStockDetailScreens();
  // The side panels under and over its chart ("WuDangPosition" 1).
  kvxRegisterQuoteSidePanels();
  // The web page screens, the mine tab among them.
  kvxRegisterWebScreens();
  // The news module's root and hosts (router 10005 opens the root).
  ZRLRegisterScreens();
  // The information tab: the tab profile's page 0x10009, which no page builder makes.
  kvxMainViewController::setTabRootStandIn(0x10009, [] { return std::make_shared<kvxZXWebViewController>(); });
  // Command words in text fields, only while the developer setting is on.
  kvxInstallTextFieldCommands();
  // The application object runs the start-up parameters when it is made; the channels'
  // addresses are set after that, over any list saved by an earlier run.
  auto app = KVXAppObj::getShareInstance();
  // The side panels stay off as the start-up leaves them, unless KVX_SIDE_PANELS names
  // "left", "right" or "both"; pages open them with 10430/10431.
  if (const char* sides = std::getenv("KVX_SIDE_PANELS"); sides && *sides) {
    const std::string s = sides;
    app->bLeftPanelEnabled = s == "left" || s == "both";
    app->bRightPanelEnabled = s == "right" || s == "both";
  }
  auto servers = KVXServerListDeal::getShareClass();
  for (int32_t bit : {1, 2, 4, 16, 32}) servers->setAddressList(ns::Array{ns::Value(address)}, bit);
  servers->SetAllAddress(address);
  servers->SetJHAddress(address);
  ui::AppEvents::shared().setDelegate(delegate);
  ui::AppEvents::shared().launch(std::nullopt);
  settle();
  // The local stock-code table: downloaded once, then kept current by its changes.
  auto stockCodes = kvxInitStockCode::create();
  if (o.headless) {
    waitForMainInterface(window);
    for (const auto& [number, params] : o.messages) {
      KVXUIBaseVCMsg::OnMsg(number, params.empty() ? ns::Value() : ns::Value(params), ns::Value());
      settle();
    }
    ui::TestDriver input;
    for (const auto& [kind, arg] : o.steps) {
      if (kind == 't') {
        // What a user taps has been drawn: charts that place their buttons while drawing
        // (the K-line chart's zoom, rights and indicator buttons) have them in place.
        ui::Application::shared().renderScreen();
        input.tapAt(o.taps[static_cast<size_t>(std::atoi(arg.c_str()))]);
      } else if (kind == 'w') {
        gcd::runMainLoopUntil(
            [] {
              ui::runLayoutPass();
              return false;
            },
            std::chrono::milliseconds(static_cast<int64_t>(std::atof(arg.c_str()) * 1000)));
      } else {
        ui::View* focused = nullptr;
        input.forEachView(window.get(), [&](ui::View* v) {
          if (!focused && v->isFirstResponder()) focused = v;
        });
        if (focused) input.type(focused, arg);
      }
      settle();
    }
    // Lets what the taps started (fades, bounces) run their course before the shot.
    if (!o.taps.empty() || !o.messages.empty()) {
      gcd::runMainLoopFor(std::chrono::milliseconds(600));
      settle();
    }
    if (!o.dumpText.empty() && !writeScreenTexts(o.dumpText))
      std::fprintf(stderr, "kvxapp: could not write %s\n", o.dumpText.c_str());
    return writeScreenshot(o.screenshot) ? 0 : 1;
  }
#ifdef KVX_HAVE_SDL
  return runWindow(o, window);
#else
  std::fprintf(stderr, "kvxapp: built without SDL2; only --headless --screenshot FILE works\n");
  return 1;
#endif
}

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return 2;
  ChildSimulator sim;
  kvxIMDemo im;
  int rc = run(o, sim, im);
  // The channels' sockets and threads are process-wide: the process ends here, without
  // running the static destructors under live socket threads.
  kvxMoblieStockComm::freeAllInstanceSocket();
  im.stop();
  sim.stop();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(rc);
}
