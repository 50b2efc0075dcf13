// What a user feels, in the app as kvxapp starts it, against the demo server embedded in
// this process (kvxsim's functions on loopback, its market held at 14:30 of a trading day so
// that the minute chart has a day of points; every channel pointed at it) and the
// messaging demo servers as children when python3 has them:
// - a tap on a row of a quote home ranking to the detail screen with its minute chart
//   drawn (the answer shown in a rendered frame), beside the anchor of the same minute
//   chart alone, asking the same server in an empty window and drawn;
// - the resident memory with the quote home, a detail screen showing its day K-line and
//   the trade home open, beside the tab bar alone (and the process before the app, the
//   server included); and what one detail screen opened and closed leaves behind
//   (resident and heap growth, the quote channel's receivers, screens still alive);
// - the launch to the tab bar in this process, the servers already up.
// The app is process-wide (its objects and channels are singletons): it starts once, at
// the first benchmark, and the tab bar's figure is read then.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "JQIMChatScreens.h"
#include "JQIMChatViewController.h"
#include "JQIMHttpEngineServices.h"
#include "JQIMScreens.h"
#include "KVXAppObj.h"
#include "KVXHSStockTableView.h"
#include "KVXIndexViewController.h"
#include "KVXServerListDeal.h"
#include "KVXTimeTechView.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserStockDetailViewController.h"
#include "SimAppServices.h"
#include "SimFollowTrade.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimMoneyFlow.h"
#include "SimNews.h"
#include "SimNewsData.h"
#include "SimNewsPages.h"
#include "SimPageSite.h"
#include "SimPriceAlert.h"
#include "SimPricePanel.h"
#include "SimQuoteViews.h"
#include "SimRanking.h"
#include "SimServer.h"
#include "SimSettings.h"
#include "SimStockSearch.h"
#include "SimTradeAccounts.h"
#include "SimTradeBank.h"
#include "SimTradeHK.h"
#include "SimTradeMargin.h"
#include "SimTradeQueries.h"
#include "SimTradeRepo.h"
#include "SimTradeSpecial.h"
#include "SimTradeSuitability.h"
#include "SimTrend.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "graphics/Image.h"
#include "desktop/WindowHost.h"
#include "kvxBenchCheck.h"
#include "kvxBenchHome.h"
#include "kvxIMDemo.h"
#include "kvxInitStockCode.h"
#include "kvxAppRoutes.h"
#include "kvxMainViewController.h"
#include "kvxMineViewController.h"
#include "kvxMobileAppAppDelegate.h"
#include "kvxMoblieStockComm.h"
#include "kvxQuoteSidePanels.h"
#include "kvxResourcePath.h"
#include "kvxTechView.h"
#include "kvxTextFieldEx.h"
#include "kvxTrendView.h"
#include "kvxWebViewController.h"
#include "kvxZXWebViewController.h"
#include "ui/TestDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "web/WebTestPages.h"
#include "web/WebView.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The tab bar's items (points; the bar's centre line).
constexpr cg::Point kQuoteTab{93, 645}, kTradeTab{155, 645}, kInformationTab{217, 645};

double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapInUseMB() { return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The web engine's content and network processes this process started, and the resident
// memory of all its children (the engine's processes, the messaging demo servers), counted
// whole.
struct Children {
  int webProcesses = 0, networkProcesses = 0;
  double residentMB = 0;
};
Children childProcesses() {
  Children out;
  for (const web::testing::Child& child : web::testing::runningChildren()) {
    if (child.name.rfind("WebKitWebProces", 0) == 0) ++out.webProcesses;
    if (child.name.rfind("WebKitNetworkPr", 0) == 0) ++out.networkProcesses;
    std::ifstream statm(child.proc / "statm");
    long pages = 0, resident = 0;
    if (statm >> pages >> resident)
      out.residentMB +=
          static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  }
  return out;
}

// The resident part of the web engine's own libraries in this process (the engine, its
// script engine, the software GL it opens a display with): what stays mapped once it ran.
double engineLibrariesMB() {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool engine = false;
  double kB = 0;
  for (; std::getline(smaps, line);) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
      engine = line.find("webkit2gtk") != std::string::npos || line.find("javascriptcoregtk") != std::string::npos ||
               line.find("libLLVM") != std::string::npos || line.find("/dri/") != std::string::npos;
    } else if (engine && line.rfind("Rss:", 0) == 0) {
      kB += std::atof(line.c_str() + 4);
    }
  }
  return kB / 1024.0;
}

// This process's memory as the kernel counts it (/proc/self/smaps_rollup), in MB: resident
// (each page it maps counted whole: the figure of the goals), its proportional share (a page
// mapped by n processes counted 1/n), its private part (what its end would free), and the
// resident split into anonymous memory (heap, stacks, relocated library data) and file pages.
struct Rollup {
  double rss = 0, pss = 0, uss = 0, anonymous = 0, files = 0;
};
Rollup memoryRollup() {
  std::ifstream in("/proc/self/smaps_rollup");
  Rollup r;
  double privateClean = 0, privateDirty = 0, shmem = 0;
  for (std::string line; std::getline(in, line);) {
    auto field = [&](const char* name, double& into) {
      const size_t n = std::strlen(name);
      if (line.compare(0, n, name) == 0) into = std::atof(line.c_str() + n) / 1024.0;
    };
    field("Rss:", r.rss);
    field("Pss:", r.pss);
    field("Private_Clean:", privateClean);
    field("Private_Dirty:", privateDirty);
    field("Anonymous:", r.anonymous);
    field("Shmem:", shmem);  // not in every kernel's rollup
  }
  r.uss = privateClean + privateDirty;
  r.files = r.rss - r.anonymous - shmem;
  return r;
}

// The views holding a page of the web engine, each as its address and the screens it
// is on (innermost first): what keeps the engine's processes alive.
std::string engineViewOwners() {
  std::string out;
  for (const web::WebView* view : web::WebView::engineViews()) {
    out += (out.empty() ? "" : "; ") + view->URL() + " in";
    for (const ui::Responder* r = view; r; r = r->nextResponder())
      if (dynamic_cast<const ui::ViewController*>(r)) out += " " + r->className();
    if (!view->window()) out += " (off the window)";
  }
  return out;
}

// Runs the main loop, with the layout pass, until the condition holds or the limit passes.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  return gcd::runMainLoopUntil(
      [&] {
        ui::runLayoutPass();
        return done();
      },
      limit);
}

// The app as kvxapp's start makes it, once for the process.
class UserFeltApp {
 public:
  static UserFeltApp* get(benchmark::State& state) {
    UserFeltApp*& app = instance();
    if (!app) {
      app = new UserFeltApp;  // lives to the process's end, as the app's singletons do
      if (!app->start()) std::fprintf(stderr, "userfelt_bench: %s\n", app->error.c_str());
    }
    if (!app->error.empty()) {
      state.SkipWithError(app->error.c_str());
      return nullptr;
    }
    return app;
  }

  // The channels' sockets and the messaging children end; the process ends after this
  // without static destructors (kvxapp's way: they would run under live socket threads).
  static void finish() {
    kvxMoblieStockComm::freeAllInstanceSocket();
    if (UserFeltApp* app = instance()) app->im_.stop();
  }

  std::shared_ptr<ui::Window> window;
  ui::TestDriver driver;
  double baseMB = 0, tabBarMB = 0, tabBarHeapMB = 0;
  // From the application's launch to the tab bar on the window (the start-up screen and its
  // count-down, the start-up requests), the servers already up.
  double launchSeconds = 0;
  std::string error;

  std::shared_ptr<ui::TabBarController> tabs() const {
    return std::dynamic_pointer_cast<ui::TabBarController>(ui::rootViewController(window.get()));
  }
  std::shared_ptr<ui::NavigationController> quoteNav() const {
    auto t = tabs();
    if (!t) return nullptr;
    for (const auto& c : t->viewControllers())
      if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(c))
        if (!nav->viewControllers().empty() &&
            std::dynamic_pointer_cast<KVXIndexViewController>(nav->viewControllers().front()))
          return nav;
    return nullptr;
  }
  std::shared_ptr<KVXUserStockDetailViewController> detail() const {
    auto nav = quoteNav();
    return nav ? std::dynamic_pointer_cast<KVXUserStockDetailViewController>(nav->topViewController()) : nullptr;
  }
  void tap(cg::Point p) {
    // What a user taps has been drawn (as kvxapp's headless taps do).
    ui::Application::shared().renderScreen();
    driver.tapAt(p);
  }

  // The first ranking row of the shown market page on screen: its centre, once the page
  // shows rows.
  bool rankingRowPoint(cg::Point& at) {
    bool found = false;
    driver.forEachView(window.get(), [&](ui::View* v) {
      auto* page = dynamic_cast<KVXHSStockTableView*>(v);
      if (found || !page || !page->window() || page->isHidden() || !page->pTableView) return;
      auto& table = *page->pTableView;
      for (int64_t s = 0; s < table.numberOfSections() && !found; ++s) {
        if (table.numberOfRowsInSection(s) == 0) continue;
        // A section of quote rows answered by a ranking.
        auto rec = page->tableConfig.dictionaryAtIndex(s);
        if (!rec || rec->nSectionType != 0 || rec->ayContent.empty() || rec->requestField("Action") != "20401") continue;
        const cg::Rect r = table.rectForRowAtIndexPath({s, 0});
        const cg::Point p = table.convertPointToView(cg::Point(r.midX(), r.midY()), nullptr);
        if (p.y > 64 && p.y < 600) {
          at = p;
          found = true;
        }
      }
    });
    return found;
  }

  // The quote tab shown with a ranking row on screen.
  bool showQuoteHome(cg::Point& row) {
    tap(kQuoteTab);
    return pumpUntil([&] { return rankingRowPoint(row); }, 15s);
  }

  // Taps the row (the screen drawn before); true once the detail screen's minute chart
  // holds its answer and a frame has been drawn with it. The tap to the drawn frame is
  // timed into *seconds.
  // The main thread's CPU seconds of the three steps: the tap handled (the screen made and
  // its requests sent), the wait for the minute chart's answer, the frame drawn.
  struct TapSteps {
    double tap = 0, wait = 0, frame = 0;
  };
  bool openDetailFromRow(cg::Point row, double* seconds = nullptr, TapSteps* steps = nullptr) {
    ui::Application::shared().renderScreen();
    const auto t0 = Clock::now();
    const double c0 = threadCpuSeconds();
    driver.tapAt(row);
    const double c1 = threadCpuSeconds();
    const bool drawn = pumpUntil([&] {
      auto d = detail();
      auto page = d ? d->currentPage() : nullptr;
      return page && page->pTrendView && !page->pTrendView->ayTrendValues.empty();
    });
    const double c2 = threadCpuSeconds();
    ui::Application::shared().renderScreen();
    if (seconds) *seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (steps) *steps = {c1 - c0, c2 - c1, threadCpuSeconds() - c2};
    return drawn;
  }
  static double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }

  // The back button; true once the quote home is back on top and the screen has slid out.
  bool closeDetail() {
    auto d = detail();
    if (!d) return true;
    opened_.push_back(d);
    ui::View* back = driver.findByTag(KVXUIBaseTitleView::kTagBack, d->view().get());
    if (!back) return false;
    d.reset();
    // A screen still sliding in takes no touch: the back is tapped once it is in place, as a
    // person would.
    if (!pumpUntil([&] {
          auto nav = quoteNav();
          return nav && !nav->isTransitioning();
        }))
      return false;
    ui::Application::shared().renderScreen();
    driver.tap(back);
    return pumpUntil([&] {
      auto nav = quoteNav();
      return nav && nav->viewControllers().size() == 1 && !nav->isTransitioning() && rankingRowPoint(ignored_);
    });
  }
  // The detail screens closed so far that are still alive once the main loop has run a
  // little (a closed screen is freed when its slide-out ends).
  size_t closedScreensAlive() {
    pumpUntil([] { return false; }, 1000ms);
    size_t alive = 0;
    for (const auto& w : opened_) alive += !w.expired();
    return alive;
  }

 private:
  static UserFeltApp*& instance() {
    static UserFeltApp* app = nullptr;
    return app;
  }

  // kvxsim's set of functions, on a market of its own at a fixed time.
  struct DemoServer {
    kvxsim::Market market;
    kvxsim::Server server;
    kvxsim::QuoteViews quoteViews{server, market};
    kvxsim::PricePanel pricePanel{server, market};
    kvxsim::AppServices appServices{server};
    kvxsim::Settings settings{server};
    kvxsim::KLine kline{server, market};
    kvxsim::FollowTrade followTrade{server, market, kline};
    kvxsim::Rankings rankings{server, market};
    kvxsim::MoneyFlow moneyFlow{server, market};
    kvxsim::Trend trend{server, market};
    kvxsim::TradeAccounts tradeAccounts{server};
    kvxsim::TradeQueries tradeQueries{server, tradeAccounts};
    kvxsim::TradeBank tradeBank{server, tradeAccounts};
    kvxsim::TradeHK tradeHK{server, tradeAccounts, market};
    kvxsim::TradeRepo tradeRepo{server, tradeAccounts};
    kvxsim::TradeMargin tradeMargin{server, tradeAccounts};
    kvxsim::TradeSpecial tradeSpecial{server, tradeAccounts};
    kvxsim::TradeSuitability tradeSuitability{server, tradeAccounts};
    kvxsim::StockSearch stockSearch{server};
    kvxsim::News news{server};
    kvxsim::NewsData newsData{server, market};
    kvxsim::PriceAlerts priceAlerts{server, market};
    kvxsim::NewsPages newsPages{server};
    explicit DemoServer(const std::string& site) {
      market.setTime({20170322, 14, 30});
      tradeAccounts.priceFrom(&market);
      kvxsim::TradeQueries::seedOpenOrders(tradeAccounts, kvxsim::simOrderSession());
      kvxsim::TradeQueries::seedCreditHoldings(tradeAccounts);
      kvxsim::TradeBank::seedCreditOrders(tradeAccounts, kvxsim::simOrderSession());
      kvxsim::TradeHK::seedHoldings(tradeAccounts);
      server.onFunction(255, kvxsim::pageSiteHandler(site));
      // The record of requests would grow by every request of the run.
      server.setRecording(false);
    }
    bool start() {
      if (!server.start()) return false;
      kvxsim::LoadBalancing lb;
      lb.server = lb.serverMr = server.address();
      lb.serverName = "Demo";
      lb.beginDate = "20161208";
      lb.updateSign = "0";
      server.setLoadBalancing(lb);
      return true;
    }
  };
  std::unique_ptr<DemoServer> sim_;
  kvxIMDemo im_;
  std::shared_ptr<kvxMobileAppAppDelegate> delegate_;
  std::shared_ptr<kvxInitStockCode> stockCodes_;
  std::vector<std::weak_ptr<KVXUserStockDetailViewController>> opened_;
  cg::Point ignored_;

  bool start() {
    kvxbench::benchHome("kvx-userfelt-bench-");
    ns::setLogFlags(0);
    sim_ = std::make_unique<DemoServer>(ns::Bundle::mainBundle()->resourcePath() + "/kvx.bundle/site");
    if (!sim_->start()) return fail("the demo server did not start: " + sim_->server.lastError());
    const std::string address = sim_->server.address();
    im_.start("", "");
    // A user past the first launch: the guide seen and the disclaimer read.
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(ns::Bundle::mainBundle()->shortVersionString()),
                                                        "lanuchedVersion");
    kvxSaveDictionaryPlist(ns::Dictionary{{"NeedMZTKFlag", "1"}}, "MZTKFlag");

    baseMB = residentMB();
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(cg::Color::white());
    JQIMInstallHttpServices();
    JQIMRegisterChatScreens();
    JQIMRegisterScreens();
    delegate_ = kvxMobileAppAppDelegate::make(window);
    kvxRegisterQuoteHomeScreens();
    kvxRegisterStockDetailScreens();
    kvxRegisterQuoteSidePanels();
    kvxRegisterWebScreens();
    kvxMainViewController::setTabRootStandIn(0x10009, [] { return std::make_shared<kvxZXWebViewController>(); });
    kvxInstallTextFieldCommands();
    KVXAppObj::getShareInstance();
    auto servers = KVXServerListDeal::getShareClass();
    for (int32_t bit : {1, 2, 4, 16, 32}) servers->setAddressList(ns::Array{ns::Value(address)}, bit);
    servers->SetAllAddress(address);
    servers->SetJHAddress(address);
    ui::AppEvents::shared().setDelegate(delegate_);
    const auto launched = Clock::now();
    ui::AppEvents::shared().launch(std::nullopt);
    ui::runLayoutPass();
    stockCodes_ = kvxInitStockCode::create();
    if (!pumpUntil([&] { return std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(tabs()) != nullptr; }, 15s))
      return fail("the tab bar did not come within 15 s");
    launchSeconds = std::chrono::duration<double>(Clock::now() - launched).count();
    // The tab bar drawn and what its first page asked for answered.
    gcd::runMainLoopFor(1000ms);
    ui::Application::shared().renderScreen();
    tabBarMB = residentMB();
    tabBarHeapMB = heapInUseMB();
    return true;
  }
  bool fail(const std::string& why) {
    error = why;
    return false;
  }
};

// A tap on a ranking row to the detail screen's minute chart drawn; the screen is closed
// (untimed) after each.
void BM_TapRankingRowToDrawnMinuteChart(benchmark::State& state) {
  auto* app = UserFeltApp::get(state);
  if (!app) return;
  cg::Point row;
  if (!kvxbench::check(state, app->showQuoteHome(row), "no ranking row on the quote home")) return;
  UserFeltApp::TapSteps sum;
  for (auto _ : state) {
    double seconds = 0;
    UserFeltApp::TapSteps steps;
    if (!kvxbench::check(state, app->openDetailFromRow(row, &seconds, &steps), "the minute chart was not drawn"))
      return;
    state.SetIterationTime(seconds);
    sum.tap += steps.tap;
    sum.wait += steps.wait;
    sum.frame += steps.frame;
    if (!kvxbench::check(state, app->closeDetail(), "the detail screen did not close")) return;
    if (!kvxbench::check(state, app->rankingRowPoint(row), "the ranking row went away")) return;
  }
  // The main thread's CPU a tap (ms): handling the tap, while waiting for the answer, the frame.
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["main_tap_ms"] = sum.tap / n * 1e3;
  state.counters["main_wait_ms"] = sum.wait / n * 1e3;
  state.counters["main_frame_ms"] = sum.frame / n * 1e3;
  state.counters["main_cpu_ms"] = (sum.tap + sum.wait + sum.frame) / n * 1e3;
  state.counters["closed_screens_alive"] = static_cast<double>(app->closedScreensAlive());
}

// Anchor: the minute chart alone, for the same security, asking the same server and drawn
// in a window of its own.
void BM_AnchorMinuteChartAloneAskedAndDrawn(benchmark::State& state) {
  auto* app = UserFeltApp::get(state);
  if (!app) return;
  cg::Point row;
  if (!kvxbench::check(state, app->showQuoteHome(row), "no ranking row on the quote home")) return;
  if (!kvxbench::check(state, app->openDetailFromRow(row), "the minute chart was not drawn")) return;
  auto stock = app->detail()->currentStock();
  if (!kvxbench::check(state, app->closeDetail(), "the detail screen did not close")) return;
  auto own = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 290));
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto chart = kvxHqBaseView::create<kvxTrendView>(own->bounds());
    own->addSubview(chart);
    chart->onSetViewRequest(true);
    chart->setStockInfo(stock, true);
    if (!kvxbench::check(state, pumpUntil([&] { return !chart->ayTrendValues.empty(); }), "no minute answer")) return;
    own->renderToBitmap(ui::Screen::mainScreen().scale());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    chart->removeFromSuperview();
  }
}

// The README's app (tools/run-app.sh: build-app/app/kvxapp beside this build, else this
// build's kvxapp; KVX_LAUNCH_APP names another), started as a user starts it, its demo
// servers included, on a home of its own past its first start: from the start of the
// process to its main interface up (the texts on screen written, once the tab bar is the
// window's root). In the window when there is a display (run under xvfb-run -a), headless
// otherwise. Goal: the start-up screen's one-second count-down + 0.5 s.
std::string launchProgram() {
  if (const char* p = std::getenv("KVX_LAUNCH_APP"); p && *p) return p;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto readme = self.parent_path().parent_path().parent_path() / "build-app" / "app" / "kvxapp";
  if (std::filesystem::exists(readme, ec)) return readme.string();
  return (self.parent_path().parent_path() / "app" / "kvxapp").string();
}

// Starts the app with args (args[0] the program) in home, its own settings of `own` (NAME=value)
// replacing the environment's, stdout dropped and stderr into log; its pid, or 0 with *why.
pid_t spawnApp(std::vector<std::string> args, const std::vector<std::string>& own, const std::string& log,
               std::string* why) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = own;
  for (char** e = environ; *e; ++e) {
    const std::string_view var(*e);
    const bool replaced = std::any_of(own.begin(), own.end(), [&](const std::string& o) {
      return var.substr(0, var.find('=') + 1) == std::string_view(o).substr(0, o.find('=') + 1);
    });
    if (!replaced) env.push_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) return pid;
  *why = "cannot start " + args[0] + ": " + std::strerror(spawned);
  return 0;
}

// One start to the main interface; the seconds, or a negative number when it did not come
// (the reason in *why).
double launchToMainInterface(const std::string& program, const std::string& home, std::string* why) {
  const std::string texts = home + "/launch-texts.txt", shot = home + "/launch.png";
  std::filesystem::remove(texts);
  const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  std::vector<std::string> args{program, "--guide-seen", "--dump-text", texts, "--screenshot", shot};
  if (display) args.insert(args.end(), {"--quit-after", "60"});
  else args.insert(args.begin() + 1, "--headless");
  const auto t0 = Clock::now();
  const pid_t pid =
      spawnApp(std::move(args), {"KVX_APP_HOME=" + home, "KVX_BUNDLE_DIR=" + ns::Bundle::mainBundle()->resourcePath()},
               home + "/launch.log", why);
  if (pid == 0) return -1;
  double seconds = -1;
  int status = 0;
  bool ended = false;
  while (Clock::now() - t0 < 60s) {
    if (std::filesystem::exists(texts)) {
      seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      break;
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(500us);
  }
  if (!ended) {
    // The screenshot ends the run; the window's own limit ends a hung one.
    if (seconds < 0) ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
  }
  std::ifstream in(texts);
  const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The home tab's page is what the tab bar shows first: its first screen's parts (the dump
  // holds what is on screen only).
  if (seconds >= 0 && (shown.find("晨会音频") == std::string::npos || shown.find("综合排名") == std::string::npos)) {
    *why = "the main interface showed no home page (see " + home + "/launch.log)";
    return -1;
  }
  if (seconds < 0) *why = "the main interface did not come within 60 s (see " + home + "/launch.log)";
  return seconds;
}

void BM_LaunchReadmeAppToMainInterface(benchmark::State& state) {
  const std::string program = launchProgram();
  // benchHome points this process's home there too: the app of the other benchmarks keeps its own.
  const char* before = std::getenv("KVX_APP_HOME");
  const std::string kept = before ? before : "";
  const auto home = kvxbench::benchHome("kvx-userfelt-launch-");
  if (kept.empty()) ::unsetenv("KVX_APP_HOME");
  else ::setenv("KVX_APP_HOME", kept.c_str(), 1);
  std::string why;
  // The first start in the home (the disclaimer, the files made) is not the one measured.
  if (!kvxbench::check(state, launchToMainInterface(program, home.string(), &why) >= 0, why)) return;
  for (auto _ : state) {
    const double seconds = launchToMainInterface(program, home.string(), &why);
    if (!kvxbench::check(state, seconds >= 0, why)) break;
    state.SetIterationTime(seconds);
  }
  state.SetLabel(program);
}

// The resident memory with the quote home, a detail screen on its day K-line and the trade
// home open, beside the tab bar alone; then what 20 detail screens opened and closed leave.
void BM_ResidentMemoryQuoteDetailKLineTrade(benchmark::State& state) {
  auto* app = UserFeltApp::get(state);
  if (!app) return;
  for (auto _ : state) {
    app->tap(kTradeTab);
    pumpUntil([] { return false; }, 1500ms);
    cg::Point row;
    if (!kvxbench::check(state, app->showQuoteHome(row), "no ranking row on the quote home")) return;
    if (!kvxbench::check(state, app->openDetailFromRow(row), "the minute chart was not drawn")) return;
    auto panel = app->detail()->currentPage()->pTimeTechView;
    panel->setSegment(panel->bFiveDays ? 2 : 1);
    if (!kvxbench::check(state, pumpUntil([&] { return panel->pTech && !panel->pTech->ayTechValue.empty(); }),
                         "the day K-line did not come"))
      return;
    ui::Application::shared().renderScreen();
    state.counters["open_MB"] = residentMB();
    state.counters["tabbar_MB"] = app->tabBarMB;
    state.counters["before_app_MB"] = app->baseMB;
    state.counters["launch_to_tabbar_s"] = app->launchSeconds;
    state.counters["open_heap_MB"] = heapInUseMB();
    state.counters["tabbar_heap_MB"] = app->tabBarHeapMB;
    panel.reset();
    if (!kvxbench::check(state, app->closeDetail(), "the detail screen did not close")) return;

    // One cycle first: the process-wide objects a detail screen makes are made by then.
    if (!kvxbench::check(state, !(!app->openDetailFromRow(row) || !app->closeDetail()), "open and close failed"))
      return;
    const size_t aliveBefore = app->closedScreensAlive();
    auto quote = kvxMoblieStockComm::gethqInstance();
    const size_t receivers = quote ? quote->receiverCount() : 0;
    const double rss = residentMB(), heap = heapInUseMB();
    constexpr int kCycles = 20;
    for (int i = 0; i < kCycles; ++i)
      if (!kvxbench::check(state, !(!app->openDetailFromRow(row) || !app->closeDetail()), "open and close failed"))
        return;
    const size_t aliveAfter = app->closedScreensAlive();
    state.counters["cycle_rss_MB"] = (residentMB() - rss) / kCycles;
    state.counters["cycle_heap_MB"] = (heapInUseMB() - heap) / kCycles;
    state.counters["closed_screens_alive_gained"] = static_cast<double>(aliveAfter) - static_cast<double>(aliveBefore);
    state.counters["quote_receivers_gained"] =
        static_cast<double>(quote ? quote->receiverCount() : 0) - static_cast<double>(receivers);
  }
}

double cpuSeconds(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The app's window (SDL on the display; run under xvfb-run -a), opened once: what the
// window at rest costs is read from it.
desktop::WindowHost* appWindow(benchmark::State& state) {
  static desktop::WindowHost* host = nullptr;
  if (!host) {
    host = new desktop::WindowHost;  // kept to the process's end with the app
    if (!host->open()) {
      kvxbench::check(state, false, "no window: " + host->error() + " (run under xvfb-run -a)");
      delete host;
      host = nullptr;
    }
  }
  return host;
}

// A second of the window at rest on a screen: the main thread's CPU (the manual time, and
// main_cpu_% of a core), the whole process's (the demo server's threads included), the
// frames sent to the window and how much of the window they covered. The screen must stay up through the second.
template <class Shown>
void windowAtRest(benchmark::State& state, desktop::WindowHost& host, Shown shown, bool mustMove) {
  host.runFor(1.5);  // the screen's first frames and answers
  double mainTotal = 0, processTotal = 0;
  uint64_t framesTotal = 0;
  const uint64_t sentBefore = host.pixelsSent();
  for (auto _ : state) {
    const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), p0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const uint64_t f0 = host.framesDrawn();
    const bool open = host.runFor(1.0);
    const double main = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0, process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
    const uint64_t frames = host.framesDrawn() - f0;
    state.SetIterationTime(main);
    mainTotal += main, processTotal += process, framesTotal += frames;
    if (!kvxbench::check(state, open && shown(), "the screen went away") ||
        !kvxbench::check(state, !mustMove || frames > 0, "the window showed nothing moving"))
      break;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["main_cpu_%"] = mainTotal / n * 100;
  state.counters["process_cpu_%"] = processTotal / n * 100;
  state.counters["frames_per_s"] = static_cast<double>(framesTotal) / n;
  // Of the window's pixels, the share sent a second (1: the whole window once a second).
  const double windowPixels = 375 * 667 * host.scale() * host.scale();
  state.counters["window_sent_per_s"] = static_cast<double>(host.pixelsSent() - sentBefore) / n / windowPixels;
}

// Every process's line in /proc: its name (the kernel's, cut at 15 characters), parent and
// CPU seconds (user and system).
struct Process {
  std::string name;
  pid_t parent = 0;
  double seconds = 0;
};
std::map<pid_t, Process> processes() {
  std::map<pid_t, Process> procs;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = e.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime.
    std::istringstream rest(line.substr(close + 2));
    std::string state, skip;
    Process p;
    unsigned long long utime = 0, stime = 0;
    rest >> state >> p.parent;
    for (int i = 0; i < 9; ++i) rest >> skip;
    if (!(rest >> utime >> stime)) continue;
    p.name = line.substr(open + 1, close - open - 1);
    p.seconds = static_cast<double>(utime + stime) / tick;
    procs[static_cast<pid_t>(std::stol(pid))] = std::move(p);
  }
  return procs;
}

// The CPU seconds of a process and of every process under it.
double treeCpuSeconds(pid_t root) {
  const auto procs = processes();
  double total = 0;
  for (const auto& [pid, p] : procs) {
    pid_t at = pid;
    for (int depth = 0; depth < 16 && at > 1 && at != root; ++depth) {
      auto up = procs.find(at);
      at = up == procs.end() ? 0 : up->second.parent;
    }
    if (at == root) total += p.seconds;
  }
  return total;
}

// The last line of the app's --frame-stats file: its seconds, frames drawn, pixels sent.
struct FrameStats {
  double seconds = -1;
  unsigned long long frames = 0, pixels = 0;
};
FrameStats lastFrameStats(const std::string& file) {
  std::ifstream in(file);
  FrameStats last, line;
  for (std::string text; std::getline(in, text);) {
    std::istringstream fields(text);
    if (fields >> line.seconds >> line.frames >> line.pixels) last = line;
  }
  return last;
}

// Whether a process whose parent is root has the name.
bool childNamed(pid_t root, const std::string& name) {
  for (const auto& [pid, p] : processes())
    if (p.parent == root && p.name == name) return true;
  return false;
}

// What the app's window shows, asked of it (--frame-stats FILE: FILE.shot names the PNG it
// writes): of its middle, between the title bar and the tab bar, the share of pixels that
// stand apart from the commonest colour (a blank page has none); -1 when no picture came.
double windowMiddleInk(pid_t app, const std::string& stats, const std::filesystem::path& png) {
  std::error_code ec;
  std::filesystem::remove(png, ec);
  const std::string ask = stats + ".shot";
  std::ofstream(ask + ".part") << png.string() << "\n";
  std::filesystem::rename(ask + ".part", ask, ec);
  for (const auto t0 = Clock::now();
       !std::filesystem::exists(png, ec) && Clock::now() - t0 < 20s && ::waitpid(app, nullptr, WNOHANG) == 0;)
    std::this_thread::sleep_for(20ms);
  auto img = std::filesystem::exists(png, ec) ? cg::Image::fromFile(png.string()) : nullptr;
  if (!img || img->pixelWidth() <= 0) return -1;
  const double scale = img->pixelWidth() / 375.0;
  std::vector<cg::Pixel> px;
  for (double y = 100; y < 600; y += 2)
    for (double x = 0; x < 375; x += 2)
      px.push_back(img->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale)));
  std::map<uint32_t, size_t> counts;
  for (const auto& p : px) ++counts[uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b];
  const uint32_t common =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  const int r = static_cast<int>(common >> 16), g = static_cast<int>(common >> 8 & 255),
            b = static_cast<int>(common & 255);
  const auto apart = std::count_if(px.begin(), px.end(), [&](const cg::Pixel& p) {
    return std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b) > 60;
  });
  return static_cast<double>(apart) / static_cast<double>(px.size());
}

// The README's app at rest on a tab reached by taps: rounds of 4 s reading the CPU of the app
// and its children from /proc and the window's frames from its --frame-stats lines.
// `moves`: something on the tab moves (every round draws); else the tab shows a web page (its
// engine's content process is the app's child) that, still, draws nothing. After each round's
// figures the app writes a picture of its window: the tab's middle must not be blank.
void windowAtRest(benchmark::State& state, std::vector<std::string> taps, bool moves) {
  const char* display = std::getenv("DISPLAY");
  if (!kvxbench::check(state, !(!display || !*display), "no display (run under xvfb-run -a)")) return;
  const std::string program = launchProgram();
  // A first start on a home of its own each time (the disclaimer's tap closes the disclaimer).
  static int runs = 0;
  const auto home = kvxbench::benchHome("kvx-userfelt-rest-" + std::to_string(++runs) + "-");
  const std::string stats = (home / "frames.txt").string();
  std::vector<std::string> args{program, "--guide-seen", "--tap", "187,400", "--wait", "2"};
  args.insert(args.end(), taps.begin(), taps.end());
  args.insert(args.end(), {"--frame-stats", stats, "--quit-after", "600"});
  std::string why;
  const pid_t pid = spawnApp(std::move(args),
                             {"KVX_APP_HOME=" + home.string(),
                              "KVX_BUNDLE_DIR=" + ns::Bundle::mainBundle()->resourcePath(), "SDL_VIDEODRIVER=x11"},
                             (home / "rest.log").string(), &why);
  if (!kvxbench::check(state, pid != 0, why)) return;
  auto stop = [&] {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  };
  // The steps done, the tab settles (its answers, the banner's pictures, the page) before the
  // rounds.
  const auto t0 = Clock::now();
  while (lastFrameStats(stats).seconds < 0 && Clock::now() - t0 < 60s && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(50ms);
  if (lastFrameStats(stats).seconds < 0) {
    stop();
    return state.SkipWithError(("the app's window did not come up (see " + home.string() + "/rest.log)").c_str());
  }
  // At rest means after the tab's first answers: the home's first quote refresh, its news and
  // its pictures land within the first seconds, and would be counted as the screen's rest.
  std::this_thread::sleep_for(8s);
  // The page's content process starts with the page.
  for (const auto t1 = Clock::now(); !moves && !childNamed(pid, "WebKitWebProces") && Clock::now() - t1 < 60s;)
    std::this_thread::sleep_for(100ms);
  if (!moves && !childNamed(pid, "WebKitWebProces")) {
    stop();
    return state.SkipWithError("the tab's page is not the web engine's (no content process)");
  }
  double cpuTotal = 0, wallTotal = 0;
  unsigned long long framesTotal = 0, pixelsTotal = 0;
  double statsSeconds = 0;
  int round = 0;
  for (auto _ : state) {
    const double c0 = treeCpuSeconds(pid);
    const auto w0 = Clock::now();
    const FrameStats f0 = lastFrameStats(stats);
    std::this_thread::sleep_for(4s);
    const FrameStats f1 = lastFrameStats(stats);
    const double cpu = treeCpuSeconds(pid) - c0, wall = std::chrono::duration<double>(Clock::now() - w0).count();
    state.SetIterationTime(cpu);
    cpuTotal += cpu, wallTotal += wall;
    framesTotal += f1.frames - f0.frames, pixelsTotal += f1.pixels - f0.pixels;
    statsSeconds += f1.seconds - f0.seconds;
    if (!kvxbench::check(state, ::waitpid(pid, nullptr, WNOHANG) == 0, "the app ended (see its rest.log)") ||
        !kvxbench::check(state, f1.seconds > f0.seconds, "the app wrote no frame line in the round") ||
        !kvxbench::check(state, !moves || f1.frames > f0.frames,
                         "the window drew no frame in the round: the rolling line did not move") ||
        !kvxbench::check(state, moves || childNamed(pid, "WebKitWebProces"), "the page's content process ended"))
      break;
    // What the round measured is the tab drawn: its picture, taken after the round's figures.
    const double ink = windowMiddleInk(pid, stats, home / ("round-" + std::to_string(++round) + ".png"));
    if (!kvxbench::check(state, ink >= 0.02, [&] {
          return ink < 0 ? std::string("the app wrote no picture of its window")
                         : "the window's middle is blank (" + std::to_string(ink * 100) + " % ink)";
        }))
      break;
  }
  stop();
  state.counters["app_cpu_%"] = wallTotal > 0 ? cpuTotal / wallTotal * 100 : 0;
  state.counters["frames_per_s"] = statsSeconds > 0 ? static_cast<double>(framesTotal) / statsSeconds : 0;
  // Of the window's pixels (375 x 667 points at the display's scale 1), the share sent a second.
  state.counters["window_sent_per_s"] =
      statsSeconds > 0 ? static_cast<double>(pixelsTotal) / statsSeconds / (375.0 * 667.0) : 0;
  state.SetLabel(program);
}

// The home tab at rest in the README's app (the optimised kvxapp of build-app/, else this
// build's; KVX_LAUNCH_APP names another) in its own window, SDL on the display it is given (run
// under xvfb-run -a): its morning-meeting line rolls, the banner turns its pages. Each round
// of 4 s (a page of the banner's) reads the CPU of the app and of its children (the demo servers) from /proc, and the
// frames the window drew and the pixels it sent from the app's --frame-stats lines (goal: under
// 1 % of a core; no more frames than the rolling line moves pixels). A round in which the window
// drew nothing fails: the line stopped, or the window is not the app's.
void BM_WindowAtRestHomeTab(benchmark::State& state) { windowAtRest(state, {"--tap", "31,645"}, true); }

// The 资讯 tab, a web page of the engine's, still: the window's loop sleeps on the engine's
// descriptors and timers (goal: under 1 % of a core, app and children, its content process
// included).
void BM_WindowAtRestNewsTab(benchmark::State& state) {
  windowAtRest(state, {"--tap", "217,645", "--wait", "3"}, false);
}

// A stock's detail screen receiving its quotes (goal: under 2 % of a core).
void BM_WindowAtRestStockDetail(benchmark::State& state) {
  auto* app = UserFeltApp::get(state);
  desktop::WindowHost* host = app ? appWindow(state) : nullptr;
  if (!host) return;
  cg::Point row;
  if (!kvxbench::check(state, app->showQuoteHome(row), "no ranking row on the quote home") ||
      !kvxbench::check(state, app->openDetailFromRow(row), "the minute chart was not drawn"))
    return;
  windowAtRest(
      state, *host, [&] { return app->detail() != nullptr; }, false);
  app->closeDetail();
}

// A user's journey: the trade tab, a detail screen on its day K-line, the information tab's
// page drawn by the web engine (with a display), then back on the quote home: the resident
// memory of the app (also counted proportionally and privately, and split into anonymous
// memory and file pages) and of its children, and the web processes still alive on a quote
// screen, which shows no page (none is the goal; the app under 200 MB resident); then the
// information tab's page again, loaded and drawn.
void BM_JourneyMemoryBackOnTheQuotes(benchmark::State& state) {
  auto* app = UserFeltApp::get(state);
  if (!app) return;
  for (auto _ : state) {
    app->tap(kTradeTab);
    pumpUntil([] { return false; }, 1500ms);
    cg::Point row;
    if (!kvxbench::check(state, app->showQuoteHome(row), "no ranking row on the quote home")) return;
    if (!kvxbench::check(state, app->openDetailFromRow(row), "the minute chart was not drawn")) return;
    auto panel = app->detail()->currentPage()->pTimeTechView;
    panel->setSegment(panel->bFiveDays ? 2 : 1);
    if (!kvxbench::check(state, pumpUntil([&] { return panel->pTech && !panel->pTech->ayTechValue.empty(); }),
                         "the day K-line did not come"))
      return;
    ui::Application::shared().renderScreen();
    panel.reset();
    if (!kvxbench::check(state, app->closeDetail(), "the detail screen did not close")) return;
    app->tap(kInformationTab);
    // The information tab's column page: with a display the web engine starts its process
    // for it (headless pages start none).
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (!kvxbench::check(state, !(display && !pumpUntil([] { return childProcesses().webProcesses > 0; }, 20s)),
                         "the information tab's page started no web process"))
      return;
    pumpUntil([] { return false; }, 2000ms);
    ui::Application::shared().renderScreen();
    state.counters["info_web_processes"] = childProcesses().webProcesses;
    state.counters["info_app_MB"] = residentMB();
    const double engineAtInfo = engineLibrariesMB();
    // A chat: the adviser's conversation from the message centre, read, and closed.
    KVXUIBaseVCMsg::OnMsg(5813, ns::Value(), ns::Value());
    auto conversationRow = [&]() -> ui::View* {
      auto nav = kvxCurrentNavController();
      ui::View* row =
          nav && !nav->isTransitioning() ? app->driver.findByText("投资顾问王明", app->window.get()) : nullptr;
      return row && row->window() ? row : nullptr;
    };
    // The list fills as the messaging login answers: its rows settle first.
    if (!kvxbench::check(state, pumpUntil([&] { return conversationRow() != nullptr; }, 20s),
                         "the message centre listed no conversation"))
      return;
    pumpUntil([] { return false; }, 1000ms);
    // The chat screen whose view is in the window, at rest.
    auto shownChat = [&]() -> JQIMChatViewController* {
      JQIMChatViewController* chat = nullptr;
      app->driver.forEachView(app->window.get(), [&](ui::View* v) {
        if (auto* c = dynamic_cast<JQIMChatViewController*>(v->nextResponder()); c && !chat && v->window()) chat = c;
      });
      auto* nav = chat ? chat->navigationController() : nullptr;
      return nav && !nav->isTransitioning() ? chat : nullptr;
    };
    ui::View* conversation = conversationRow();
    if (!kvxbench::check(state, conversation != nullptr, "the conversation left the list")) return;
    app->tap(conversation->convertPointToView(cg::Point(conversation->bounds().midX(), conversation->bounds().midY()),
                                              nullptr));
    if (!kvxbench::check(state, pumpUntil([&] { return shownChat() != nullptr; }, 15s),
                         "the conversation did not open"))
      return;
    pumpUntil([] { return false; }, 1000ms);
    ui::Application::shared().renderScreen();
    // Back out of the chat and of the message centre (its own navigation inside the screen
    // the tab pushed).
    shownChat()->navigationController()->popToRootViewControllerAnimated(false);
    if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
    pumpUntil([] { return false; }, 500ms);
    if (!kvxbench::check(state, app->showQuoteHome(row), "the quote home did not come back")) return;
    // The engine ends a process once no page needs it, and the heap's freed pages and the
    // engine libraries' resident pages go back a moment after: all given their moment.
    pumpUntil([] { return childProcesses().webProcesses == 0; }, 5s);
    pumpUntil([] { return childProcesses().networkProcesses == 0; }, 3s);
    pumpUntil([] { return false; }, 1500ms);
    pumpUntil([&] { return engineLibrariesMB() < engineAtInfo / 2; }, 3s);
    const Children children = childProcesses();
    state.counters["quotes_web_processes"] = children.webProcesses;
    state.counters["quotes_network_processes"] = children.networkProcesses;
    state.counters["quotes_engine_views"] = static_cast<double>(web::WebView::engineViews().size());
    state.counters["engine_libs_MB"] = engineLibrariesMB();
    if (const std::string owners = engineViewOwners(); !owners.empty())
      std::fprintf(stderr, "userfelt_bench: web views alive on the quote home: %s\n", owners.c_str());
    const Rollup rollup = memoryRollup();
    state.counters["journey_app_MB"] = residentMB();
    state.counters["journey_pss_MB"] = rollup.pss;
    state.counters["journey_uss_MB"] = rollup.uss;
    state.counters["journey_anon_MB"] = rollup.anonymous;
    state.counters["journey_files_MB"] = rollup.files;
    state.counters["journey_children_MB"] = children.residentMB;
    state.counters["journey_heap_MB"] = heapInUseMB();
    if (const char* out = std::getenv("KVX_BENCH_SMAPS")) {
      // The whole map for a breakdown by mapping (docs/benchmarks.md).
      std::ifstream in("/proc/self/smaps");
      std::ofstream(out) << in.rdbuf();
    }

    // The information tab again: its page comes back as before, drawn by the engine.
    const auto again = Clock::now();
    app->tap(kInformationTab);
    // Loaded and drawn since: the snapshot taken at the load's start is still blank.
    std::map<const web::WebView*, uint64_t> shotsAtLoaded;
    auto pageDrawn = [&] {
      for (const web::WebView* v : web::WebView::engineViews()) {
        if (!v->window() || v->isLoading() || !v->pageSnapshot()) continue;
        auto [at, first] = shotsAtLoaded.emplace(v, v->snapshotCount());
        if (!first && v->snapshotCount() > at->second) return true;
      }
      return false;
    };
    if (!kvxbench::check(
            state, !(display && !pumpUntil([&] { return childProcesses().webProcesses > 0 && pageDrawn(); }, 20s)),
            "the information tab's page did not come back"))
      return;
    state.counters["info_again_s"] = std::chrono::duration<double>(Clock::now() - again).count();
    state.counters["info_again_app_MB"] = residentMB();
    if (const char* dir = std::getenv("KVX_PNG_DIR"); dir && *dir) {
      ui::Application::shared().renderScreen();
      app->driver.writeScreenPNG(std::string(dir) + "/userfelt_information_again.png");
    }
    if (!kvxbench::check(state, app->showQuoteHome(row), "the quote home did not come back")) return;
  }
}

}  // namespace

BENCHMARK(BM_WindowAtRestHomeTab)->UseManualTime()->Iterations(kvxbench::rounds(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowAtRestNewsTab)->UseManualTime()->Iterations(kvxbench::rounds(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowAtRestStockDetail)->UseManualTime()->Iterations(kvxbench::rounds(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentMemoryQuoteDetailKLineTrade)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JourneyMemoryBackOnTheQuotes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapRankingRowToDrawnMinuteChart)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorMinuteChartAloneAskedAndDrawn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchReadmeAppToMainInterface)
    ->UseManualTime()
    ->Iterations(kvxbench::rounds(5))
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const int rc = kvxbench::runBenchmarks(argc, argv);
  UserFeltApp::finish();
  kvxbench::removeBenchHomes();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(rc);
}
