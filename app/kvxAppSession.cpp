#include "kvxAppSession.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "JQIMChatScreens.h"
#include "JQIMDBManager.h"
#include "JQIMHttpEngineServices.h"
#include "JQIMScreens.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXIndexViewController.h"
#include "KVXServerListDeal.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUserStockDetailViewController.h"
#include "PLWAFinacingHomeViewModel.h"
#include "PLWASettings.h"
#include "QuvelWebViewController.h"
#include "WZGuideViewController.h"
#include "ZRLNews.h"
#include "ZRLWinnersScreens.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Pinyin.h"
#include "foundation/UserDefaults.h"
#include "kvxInitStockCode.h"
#include "kvxInitView.h"
#include "kvxMainViewController.h"
#include "kvxMineViewController.h"
#include "kvxMobileAppAppDelegate.h"
#include "kvxMoblieStockComm.h"
#include "kvxQuoteSidePanels.h"
#include "kvxTextFieldEx.h"
#include "kvxZXWebViewController.h"
#include "ui/ApplicationDelegate.h"
#include "ui/SideMenu.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "web/WebView.h"

std::string kvxAppSession::simulatorProgram() {
  if (const char* p = std::getenv("KVX_SIM_PROGRAM"); p && *p) return p;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "tools" / "simulator" / "kvxsim").string();
}

double kvxAppSession::renderScale() {
  if (const char* s = std::getenv("KVX_SCALE"); s && *s) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end != s && !*end && v >= 1 && v <= 4) return v;
    std::fprintf(stderr, "kvxapp: KVX_SCALE is a number from 1 to 4; drawing at the screen's scale\n");
  }
  return ui::Screen::mainScreen().scale();
}

// Starts kvxsim on a port kept for it; its address ("127.0.0.1:PORT"), or empty on failure
// (said on stderr). Its clients wait in the socket's queue while it starts.
std::string kvxAppSession::launchSimulator() {
  const std::string prog = simulatorProgram();
  // The hybrid site shipped in the bundle is what the demo deployment delivers.
  const std::string site = ns::Bundle::mainBundle()->resourcePath() + "/kvx.bundle/site";
  // What the user changes on the server (the news subscriptions) is kept under the home,
  // as a deployment keeps it across restarts.
  const std::string state = ns::homeDirectory() + "/kvxsim";
  std::error_code ec;
  std::filesystem::create_directories(state, ec);
  simPort_ = std::make_unique<net::ReservedLoopbackPort>();
  simArgv_ = {prog, "0", "--site", site, "--state", state, "--listen-fd", std::to_string(kvxChildListenFd)};
  if (!simPort_->port()) {
    std::fprintf(stderr, "kvxapp: no loopback socket for the simulator; use --server HOST:PORT\n");
    return {};
  }
  if (!startSimulator()) {
    std::fprintf(stderr, "kvxapp: cannot start %s (%s); use --server HOST:PORT\n", prog.c_str(), sim_.error().c_str());
    return {};
  }
  return "127.0.0.1:" + std::to_string(simPort_->port());
}

bool kvxAppSession::startSimulator() {
  kvxListeningSocket socket(simPort_ ? simPort_->port() : 0);
  return socket.fd() >= 0 && sim_.start(simArgv_, "", {}, socket.fd());
}

// Whether the started kvxsim serves: it says so in its first line ("kvxsim listening on
// 127.0.0.1:PORT"); false, said on stderr, when it ended first.
bool kvxAppSession::simulatorServes() {
  // A child that dies ends the read at once; the bound is for one that hangs, and a start
  // on a busy machine took more than 5 s.
  const std::string line = sim_.readFirstLine(30000);
  if (line.find("listening on ") != std::string::npos) {
    // Killed or crashed later: reaped, said so, and started again on its port; meanwhile the
    // screens say the channels are down, and they come back with it.
    sim_.keepRunning(
        [](const std::string& how, std::chrono::milliseconds again) {
          std::fprintf(stderr, "kvxapp: the simulator ended (%s); %s\n", how.c_str(),
                       kvxChildServer::restartText(again).c_str());
        },
        [this] { return startSimulator(); });
    return true;
  }
  sim_.stop();
  std::fprintf(stderr, "kvxapp: the simulator did not start\n");
  return false;
}

bool kvxAppSession::start(const kvxAppSettings& o) {
  // What the app makes under its home is the user's alone (databases and their journals,
  // preferences), whatever umask it was started with.
  umask(077);
  // The start-up screen's picture, read while the servers start and the screens register.
  kvxInitView::prepareLaunchPicture();
  // The demo server, unless another server was named; its load balancing points back at it.
  // Nothing waits for the servers to come up before the launch: their sockets are made here.
  std::string address = o.server;
  const bool simulator = address.empty();
  if (simulator) {
    address = launchSimulator();
    if (address.empty()) return false;
    std::printf("kvxapp: simulator on %s\n", address.c_str());
  }
  // The messaging servers start beside it.
  im_.launch(o.imServer, o.imHttp);
  started_ = true;
  // The brokerage home's configuration, information and stock radar services and the
  // wealth site are the demo server's HTTP routes too.
  for (const char* key : {kPLWAConfigServiceURL, kPLWAInfoServiceURL, kPLWAStockInfoServiceURL, kPLWAWealthSiteURL})
    PLWASettings::setValue(key, ns::Value("http://" + address));
  // So are the news module's data service, detail pages and web site, and the account-opening
  // site with its reward page, unless the settings name others (the API user and key are
  // shipped settings).
  {
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    for (const char* key : {"ZRLNewsBaseURL", "ZRLNewsPageServerURL", "ZRLNewsSiteURL", kQuvelSiteURLKey, kQuvelRewardSiteKey})
      if (const ns::Value* v = d.find(key); !v || !v->isText() || v->text().empty()) d.set(key, "http://" + address + "/");
    config->setPDict(d);
  }
  if (!o.imAppType.empty()) {
    // This run's app type over the shipped setting.
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    d.set("kvxIMAppType", o.imAppType);
    config->setPDict(d);
  }
  if (o.guideSeen)
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(ns::Bundle::mainBundle()->shortVersionString()),
                                                        "lanuchedVersion");

  window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  window_->setBackgroundColor(cg::Color::white());
  // The messaging engine's uploads, profile, token and server history go over HTTP.
  JQIMInstallHttpServices();
  // The messaging screens the router and the application delegate make by name.
  JQIMRegisterChatScreens();
  JQIMRegisterScreens();
  delegate_ = kvxMobileAppAppDelegate::make(window_);
  // The quotes tab: the quote home, whose setting keeps the watch list as its first page.
  kvxRegisterQuoteHomeScreens();
  // The stock detail screen a quote row opens (router 12051).
  kvxRegisterStockDetailScreens();
  // The side panels under and over its chart ("WuDangPosition" 1).
  kvxRegisterQuoteSidePanels();
  // The web page screens, the mine tab among them.
  kvxRegisterWebScreens();
  // The dragon-tiger list (router 10000) and the screens it opens by name.
  ZRLWinnersRegisterScreens();
  // The news module (router 10005) and its hosts, made by name.
  ZRLRegisterScreens();
  // The information tab: the tab profile's page 0x10009, which no page builder makes.
  kvxMainViewController::setTabRootStandIn(0x10009, [] { return std::make_shared<kvxZXWebViewController>(); });
  // Command words in text fields, only while the developer setting is on.
  kvxInstallTextFieldCommands();
  // The messaging servers' addresses, before anything reads the engine's configuration (the
  // application object's start-up and the launch do; the registrations above do not).
  im_.finish();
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
  // A server named by the user keeps every channel, whatever its load balancing lists.
  if (!simulator) servers->pinAddress(address);
  ui::AppEvents::shared().setDelegate(delegate_);
  // The broker listening (it binds its own port, started a while ago); the python servers
  // are not waited for: the messaging login waits in their sockets' queues, and what it
  // lists is asked for once it has logged in, whenever that is.
  im_.confirm();
  ui::AppEvents::shared().launch(std::nullopt);
  gcd::drainMainQueue();
  ui::runLayoutPass();
  // The start-up screen counts down; meanwhile the servers are known to have come up (the
  // load balancing at the launch was answered unless the simulator ended).
  if (simulator && !simulatorServes()) {
    stop();
    return false;
  }
  // The home's banner pictures of the last run, decoded while the start-up screen counts down.
  PLWAFinacingHomeViewModel::prepareStoredBannerPictures();
  // The web engine's libraries, opened for the first page while nothing needs them.
  web::WebView::preloadEngine();
  // The local stock-code table: downloaded once, then kept current by its changes.
  stockCodes_ = kvxInitStockCode::create();
  // The name-spelling converters, made in the background: the first contact or friend list
  // a user opens does not wait a fifth of a second for them.
  gcd::async(gcd::globalQueue(), [] { ns::prepareLatinSpelling(); });
  return true;
}

void kvxAppSession::stop() {
  if (!started_) return;
  started_ = false;
  // A quit ends the application as the phone's does: told first (an open chat counts its
  // messages read), and what that queued for the messaging store written before the end.
  ui::AppEvents::shared().terminate();
  gcd::drainMainQueue();
  if (auto store = JQIMDBManager::shareInstance()) gcd::sync(store->queue(), [] {});
  // The channels' sockets and threads are process-wide.
  kvxMoblieStockComm::freeAllInstanceSocket();
  // Every child told first, so that they end side by side.
  im_.terminate();
  sim_.terminate();
  im_.stop();
  sim_.stop();
}

bool kvxAppSession::mainInterfaceUp() const {
  if (!window_) return false;
  auto root = ui::rootViewController(window_.get());
  // With side panels on, the tab bar is the centre of the side menu.
  if (auto menu = std::dynamic_pointer_cast<ui::SideMenuContainer>(root)) root = menu->centerViewController();
  if (std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(root)) return true;
  auto guide = WZGuideViewController::sharedGuide();
  return guide && guide->isViewLoaded() && guide->view()->window();
}
