/*
 * Takes the application from the launch dictionary to the running main interface, through one
 * shared object. Making that object installs the handlers by which other layers reach it, then
 * create() loads shared data and makes the tab bar. callService keeps the launch dictionary, and
 * InitWithApp first puts up the start-up screen. kvxAppObjCallAppViewControl later marks the
 * start-up finished and schedules Test, which by default runs InitWithApp again with the kept
 * dictionary, now down the start number's branch. Links that arrive before Test wait in heldURL_.
 */
#include "KVXAppObj.h"
#include "kvxFuctionViewController.h"

#include "KVXUIBaseVCMsg.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXServerListDeal.h"
#include "KVXTabBarProfile.h"
#include "KVXUIBaseViewController.h"
#include "KVXUserInfoDeal.h"
#include "BDIUtilities.h"
#include "KVXUIBaseTabBarViewController.h"
#include "kvxUIFuctionListViewController.h"
#include "kvxCheckServerListView.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kvxHTTPData.h"
#include "kvxHttpStringExt.h"
#include "kvxKeyChain.h"
#include "kvxMainViewController.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxResourcePath.h"
#include "kvxTechSetting.h"
#include "kvxUpdate.h"
#include "kvxUserStock.h"
#include "WZGuideViewController.h"
#include "net/Reachability.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxGCDDataSocket.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxThemeIndex.h"
#include "kvxUserData.h"
#include "kvxlocalHTTPServer.h"
#include "ui/IdleTimer.h"
#include "ui/Window.h"

namespace {
std::shared_ptr<KVXAppObj> g_app;
std::function<void()> g_creationHook;
std::function<void(KVXAppObj&)> g_mainBuilder;
std::function<void()> g_localServerStarter;
// The reset drops the shared object and the interface builder. The creation hook and the server
// starter stay installed, so the next shared object runs the same hook.
[[maybe_unused]] const bool kAppObjReset = gcd::registerTestReset("KVXAppObj", [] {
  KVXAppObj::freeShareInstance();
  g_mainBuilder = nullptr;
});

// Goes down one layer per step, and a presented controller is followed before a container's own
// children. For a tab bar whose selected navigation controller has screen A on top, the steps are
// tab bar, navigation controller, A. An empty container is itself the answer.
ui::ViewControllerPtr topOf(ui::ViewControllerPtr vc) {
  // The bound ends the walk after 64 steps even if controllers refer to each other in a ring.
  for (int guard = 0; vc && guard < 64; ++guard) {
    if (auto p = vc->presentedViewController()) {
      vc = p;
    } else if (auto* nav = dynamic_cast<ui::NavigationController*>(vc.get())) {
      auto top = nav->topViewController();
      if (!top) return vc;
      vc = top;
    } else if (auto* tabs = dynamic_cast<ui::TabBarController*>(vc.get())) {
      auto sel = tabs->selectedViewController();
      if (!sel) return vc;
      vc = sel;
    } else if (auto* menu = dynamic_cast<ui::SideMenuContainer*>(vc.get())) {
      auto c = menu->centerViewController();
      if (!c) return vc;
      vc = c;
    } else {
      return vc;
    }
  }
  return vc;
}
}  // namespace

KVXAppObj::KVXAppObj() = default;

// The observers added in create() capture a raw this, so they must not outlive the object.
KVXAppObj::~KVXAppObj() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<KVXAppObj> KVXAppObj::getShareInstance() {
  if (!g_app) {
    // g_app is set before the hook, the handlers and create() run, so code they reach can ask for
    // the shared instance and get this object instead of making a second one.
    g_app = std::make_shared<KVXAppObj>();
    // The start-up parameters come before anything touches a channel or a screen.
    if (g_creationHook) g_creationHook();
    installUserinfoEnvironment();
    kvxCheckProxyMode();
    // The screens below this layer open numbers through the router.
    kvxSetRouterHandler([](int64_t msg, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnMsg(msg, w, l); });
    // The messaging screens keep their root on the application's delegate.
    kvxSetAppDelegateHandler([] { return g_app ? g_app->appDelegate() : nullptr; });
    // Their native links too, as the page's or the chat message's own.
    kvxSetLinkHandler([](const kvxNativeLink& link, kvxLinkCaller caller, const ns::Value& sender) {
      return KVXUIBaseVCMsg::OpenLink(link, caller == kvxLinkCaller::Page ? kvxMsgOrigin::Page : kvxMsgOrigin::Message,
                                      sender);
    });
    // The framework's own screens that the router and the tab pages make by name.
    kvxRegisterTabBarController();
    kvxRegisterFuctionListViewController();
    kvxRegisterFuctionViewController();
    kvxRegisterCheckServerListView();
    // The screen frame's bar hook moves the host's menu bar.
    kvxSetMenuBarHandler([](bool hidden, bool animated) {
      if (g_app) g_app->setMenuBarHidden(hidden, animated);
    });
    g_app->create();
  }
  return g_app;
}

void KVXAppObj::create() {
  kvxSetStartType(nStartType);
  fileList(ns::documentsDirectory());
  fileList(ns::libraryDirectory());
  // Copied before kvxUserStock is made further down, so the file is in place by then.
  kvxCopyDataBaseFromBundle("QPDT_iphone", "kvxUserStock.plist");
  auto& center = ns::NotificationCenter::defaultCenter();
  center.addObserver(
      this,
      [this](const ns::Notification& n) {
        // A notification that carries no Reachability object counts as status 0, not reachable.
        auto probe = n.object.objectAs<net::Reachability>();
        reachabilityChanged(probe ? probe->currentReachabilityStatus() : 0);
      },
      net::kKVXNetworkReachabilityChangedNotification);
  // The observer is added before the probe starts, so an early status change is not missed.
  startReachability();
  KVXCSystermConfig::initShareClass();
  kvxTechSetting::getInstance();
  KVXServerListDeal::getShareClass();
  kvxUpdate::getShareInstance();
  kvxUserStock::getShareClass();
  tabs_ = std::make_shared<KVXUIBaseTabBarViewController>();
  // A root set earlier is kept. Otherwise the object's own tab bar serves; tabs_ owns it, since
  // the root is only a weak reference.
  if (!rootTabBarController_.lock()) rootTabBarController_ = tabs_;
  ui::setIdleTimerDisabled(true);
  center.addObserver(this, [this](const ns::Notification& n) { kvxLoginStateChanged(n.object); },
                     KVXNotifi_ChangeLoginState);
  center.addObserver(this, [this](const ns::Notification& n) { OnOpenDocument(n); }, "KVXNotifi_OpenDocument");
}

std::shared_ptr<KVXAppObj> KVXAppObj::currentShareInstance() { return g_app; }

// Only the global reference goes, so the object lives on while others hold it. The next
// getShareInstance runs the whole set-up again, creation hook included.
void KVXAppObj::freeShareInstance() { g_app.reset(); }

void KVXAppObj::setSideMenuContainer(const std::shared_ptr<ui::SideMenuContainer>& menu) {
  sideMenu_ = menu;
  std::weak_ptr<ui::SideMenuContainer> weak = menu;
  // The handler stays installed after this call, so it holds the container weakly; once the
  // container is gone it reports a default state.
  kvxSetSidePanelHandler([weak] {
    kvxSidePanelState s;
    if (auto m = weak.lock()) {
      s.open = m->openSideValue();
      // A panel wrapped in a navigation controller is known by its screen.
      auto screenOf = [](const ui::ViewControllerPtr& vc) -> ui::ViewControllerPtr {
        auto* nav = dynamic_cast<ui::NavigationController*>(vc.get());
        if (!nav) return vc;
        // The first controller of the stack, not its top, stands for the panel, so pushing a
        // screen inside a panel does not change the answer. An empty stack gives nullptr.
        return nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
      };
      s.leftVC = screenOf(m->leftViewController());
      s.rightVC = screenOf(m->rightViewController());
    }
    return s;
  });
}

ui::ViewControllerPtr KVXAppObj::getTopViewController() const {
  auto* key = ui::Application::shared().keyWindow();
  return key ? topOf(ui::rootViewController(key)) : nullptr;
}


// --- the start ---

void KVXAppObj::setCreationHook(std::function<void()> hook) { g_creationHook = std::move(hook); }
void KVXAppObj::setMainInterfaceBuilder(std::function<void(KVXAppObj&)> builder) { g_mainBuilder = std::move(builder); }

namespace {

constexpr uint64_t kTradeLoginMask = 0x9006F;
constexpr const char* kPartnerMarkerDefault = "com.brelo";


}  // namespace

bool KVXAppObj::callService(const ns::Dictionary& launch, const ns::ObjectRef& delegate) {
  ns::logIf(kvxLogBitTrace, "callService: withDelegate:");
  // Kept before the first InitWithApp, because Test passes the same dictionary in again after the
  // start-up.
  launch_.assign(launch);
  setAppDelegate(delegate);
  return InitWithApp(launch, delegate);
}

void KVXAppObj::applyLaunch(const ns::Dictionary& launch) {
  // "ZJACCOUNT" after a non-empty "JYACCOUNT" drops that entry.
  std::optional<std::string> jy;
  for (const auto& [key, value] : launch) {
    const ns::Array* items = value.ifArray();
    if (key == "BlackTitle") {
      int64_t v = items && !items->empty() ? (*items)[0].integerValue() : 1;
      // The value is inverted: [0] selects scheme 1, [1] selects scheme 0, and an entry without
      // items counts as 1.
      InitThemeColor(v < 1 ? 1 : 0, false);
    } else if (key == "JYACCOUNT") {
      std::string account = items && !items->empty() ? (*items)[0].stringValue() : std::string();
      jy = account;
    } else if (key == "ZJACCOUNT") {
      if (jy && !jy->empty()) jy.reset();
    } else if (ns::equalsIgnoreCase(key, "PhoneNum")) {
      // Only into the sealed key store, never the defaults or a log.
      if (!value.stringValue().empty()) kvxKeyChain::save("com.kvx.logmobile", ns::Value(value.stringValue()));
    } else if (ns::equalsIgnoreCase(key, "KelvamoAccount") || ns::equalsIgnoreCase(key, "KelvamoName")) {
      kvxHTTPData::getShareInstance()->setlocalValue(key, value.stringValue());
    } else if (key == "menuBarView") {
      setPMenuBarView(items && !items->empty() ? (*items)[0].objectAs<ui::View>() : nullptr);
    }
  }
  // The account is only noted during the walk and acted on here, since a later entry can still
  // drop it.
  if (jy && !jy->empty()) {
    // Only a change of account touches the trade login state. A first launch with "A" just stores
    // it, the repeat from Test or a launch with "a" counts as the same account, and "B" afterwards
    // makes the call.
    if (hadJyAccount_ && !ns::equalsIgnoreCase(jyAccount_, *jy)) KVXUserInfoDeal::SetTradeLogState(0, 1);
    jyAccount_ = *jy;
    hadJyAccount_ = true;
  }
}

bool KVXAppObj::InitWithApp(const ns::Dictionary& launch, const ns::ObjectRef& delegate) {
  if (launch.empty()) {
    ns::logIf(kvxLogBitTrace, "APP not Find");
    return false;
  }
  const ns::Value* app = launch.find("APP");
  const ns::Array* items = app ? app->ifArray() : nullptr;
  // Items 0 to 3 are read below, so fewer than four are refused.
  if (!items || items->size() <= 3) {
    ns::logIf(kvxLogBitTrace, "APP not Find");
    return false;
  }
  // The scheme and the stored entries first; the account rule once the whole dictionary
  // has been visited.
  setPMenuBarView(nullptr);
  // The old menu bar and its stored top go before applyLaunch, which may set a new bar; a
  // dictionary without "menuBarView" leaves none.
  menuBarTop_.reset();
  applyLaunch(launch);
  // The dictionary's entries have been applied by now, and a false return from here on does not
  // undo them.
  auto window = (*items)[0].objectAs<ui::Window>();
  if (!window) {
    ns::logIf(kvxLogBitTrace, "window == NULL");
    return false;
  }
  window->setBackgroundColor(cg::Color::black());
  auto hostNav = (*items)[1].objectAs<ui::NavigationController>();
  if (!hostNav) {
    ns::logIf(kvxLogBitTrace, "navigationController == NULL");
    return false;
  }
  // This item only has to be non-null. The delegate that is kept comes from callService's own
  // argument.
  if ((*items)[2].isNull()) {
    ns::logIf(kvxLogBitTrace, "app == NULL");
    return false;
  }
  window_ = window;
  kvxSetHostNavController(hostNav);
  (void)delegate;
  // Until the hand-over sets bInitFinished_, a call that gets this far ends with a new start-up
  // screen, and the start number is not looked at.
  if (!bInitFinished_) {
    auto screen = kvxCreateObjectAs<ui::ViewController>("KVXInitViewController");
    if (!screen) return false;
    ui::setRootViewController(*window, screen);
    window->makeKeyAndVisible();
    kvxperformSelector(screen, ns::Value("OpenInit:"), ns::Value(true));
    return true;
  }
  const std::string startText = (*items)[3].stringValue();
  if (startText.empty()) return false;
  const int64_t start = ns::textIntegerValue(startText);
  if (auto cur = kvxCurrentNavController()) {
    // Asked for only when already loaded, so that a view is not brought into being just to be
    // removed.
    if (cur->isViewLoaded()) cur->view()->removeFromSuperview();
    kvxSetCurrentNavController(nullptr);
  }
  if (start == 3400) {
    kvxAppObjStart(hostNav);
    return true;
  }
  // Embedded: the host keeps its root; the start numbers' services come later.
  if (tabs_ && tabs_->viewControllers().empty()) {
    // Pages are built only while the tab bar has none, so a further launch keeps them. Unlike
    // kvxAppObjStart, this branch leaves the window's root alone and does not set tabsBuilt_.
    tabs_->setViewControllers(kvxMainViewController::makeTabBarViewController());
    tabs_->setDelegate(std::static_pointer_cast<KVXUIBaseTabBarViewController>(tabs_));
    tabs_->didSelectItemByIndex(defaultTabIndex(), ns::Value());
    tabs_->nDefaultIndex = static_cast<int32_t>(defaultTabIndex());
  }
  // Set after the tab selection and before the start number, so the host's controller is the
  // current one when the number acts.
  kvxSetCurrentNavController(hostNav);
  kvxRunStartNumber(start);
  return true;
}

int64_t KVXAppObj::defaultTabIndex() {
  auto cfg = KVXCSystermConfig::currentShareClass();
  return cfg && cfg->nDefaultIndex() >= 0 ? cfg->nDefaultIndex() : 0;
}

int64_t KVXAppObj::getDefaultStartIndex() {
  auto d = kvxLoadDictionaryPlist("kvxstartpageset");
  int64_t v = d ? d->get("kvxstartpage").integerValue() : 0;
  return v != 0 ? v : -1;
}

void KVXAppObj::kvxAppObjStart(const std::shared_ptr<ui::NavigationController>& nav) {
  auto defaults = ns::UserDefaults::standardUserDefaults();
  // The first launch ever stays the first for this process (the guide runs this again).
  if (!defaults->boolForKey("everLaunched")) {
    // Written at once, so on the pass after the guide the stored value is already true; the member
    // is what still marks the first launch and holds back the push payload.
    defaults->setBool(true, "everLaunched");
    firstLaunchEver_ = true;
  }
  const bool firstLaunch = firstLaunchEver_;
  auto window = window_.lock();
  if (!tabs_ || !window) return;
  const int64_t index = defaultTabIndex();
  auto self = std::static_pointer_cast<KVXAppObj>(shared_from_this());
  tabs_->setDelegate(std::static_pointer_cast<KVXUIBaseTabBarViewController>(tabs_));
  // The pass after the guide, or an earlier embedded start, leaves pages behind; then only the
  // default tab is selected again.
  if (tabsBuilt_ || !tabs_->viewControllers().empty()) {
    tabs_->didSelectItemByIndex(index, ns::Value());
    tabs_->nDefaultIndex = static_cast<int32_t>(index);
  } else {
    tabs_->setViewControllers(kvxMainViewController::makeTabBarViewController());
    tabs_->didSelectItemByIndex(index, ns::Value());
    tabs_->nDefaultIndex = static_cast<int32_t>(index);
    tabsBuilt_ = true;
  }
  rootTabBarController_ = tabs_;
  const std::string version = ns::Bundle::mainBundle()->shortVersionString();
  const std::string seen = defaults->stringForKey("lanuchedVersion").value_or("");
  // The guide is for devices other than the pad, when no version or a different one is stored:
  // "2.0" stored and "2.1" running shows it, "2.0" running does not. The key is only read here, so
  // the pass after the guide gets beyond this point once it matches the running version.
  if (dev::facts().idiom != dev::InterfaceIdiom::Pad && (seen.empty() || !ns::equalsIgnoreCase(seen, version))) {
    std::weak_ptr<KVXAppObj> weak = self;
    std::weak_ptr<ui::NavigationController> weakNav = nav;
    WZGuideViewController::showWithcompletion_([weak, weakNav] {
      gcd::async(gcd::mainQueue(), [weak, weakNav] {
        auto again = weak.lock();
        if (!again) return;
        // The old servers and sockets go before new ones are started, and the start is repeated
        // last, when both are back.
        kvxlocalHTTPServer::stopShareInstance();
        kvxMoblieStockComm::freeAllInstanceSocket();
        StartLocalHTTPServers();
        kvxMoblieStockComm::getAllInstance();
        again->kvxAppObjStart(weakNav.lock());
      });
    });
    // The window's root, the push details and the analytics request are left to the pass after the
    // guide, so they are not done twice.
    return;
  }
  ui::ViewControllerPtr root = tabs_;
  // Either side switch on wraps the tab bar in the side-menu container.
  if (bLeftPanelEnabled || bRightPanelEnabled) {
    // The container is held only weakly here. A later start reuses it while something else keeps
    // it alive and builds a new one otherwise.
    auto menu = sideMenu_.lock();
    if (!menu) {
      tabs_->initSideViewController(bLeftPanelEnabled, bRightPanelEnabled);
      menu = std::make_shared<ui::SideMenuContainer>(tabs_, tabs_->pLeftNav, tabs_->pRightNav);
      if (tabs_->pLeftNav) menu->setSideOffset(ui::SideMenuSide::Left, KVXUIBaseTabBarViewController::kLeftSideOffset, false);
      if (tabs_->pRightNav) menu->setSideOffset(ui::SideMenuSide::Right, KVXUIBaseTabBarViewController::kRightSideOffset, false);
      menu->setDelegate(tabs_);
      setSideMenuContainer(menu);
    }
    root = menu;
  }
  ui::setRootViewController(*window, root);
  window->makeKeyAndVisible();
  // The launch push payload opens on later launches only.
  if (!firstLaunch) kvxGetPushDetailInfo(std::nullopt);
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  if (auto cur = kvxCurrentNavController())
    if (auto* top = dynamic_cast<KVXUIBaseViewController*>(cur->topViewController().get())) {
      // The tab was selected before the window got its root, so the screen's appearance call is
      // made here by hand.
      top->ShowHelperImageView();
      top->viewWillAppear(false);
    }
  sendAnalyticsSwitch();
}

void KVXAppObj::sendAnalyticsSwitch() {
  std::weak_ptr<KVXAppObj> weak = std::static_pointer_cast<KVXAppObj>(shared_from_this());
  gcd::async(gcd::globalQueue(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto comm = kvxMoblieStockComm::getShareInstance();
    if (!comm) return;
    // Registered before the request goes out, so the answer to 48137 cannot come ahead of its
    // listener, OnCommNotify.
    comm->addObj(self);
    ns::Dictionary none;
    comm->onSendDataAction("48137", none, false);
  });
}

std::optional<uint64_t> KVXAppObj::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // 0 leaves other actions' answers alone; an answer to 48137 gives 1 even when its content is
  // unusable.
  if (!answer || answer->GetAction() != 48137) return 0;
  // A malformed or missing answer leaves analytics as it is.
  std::string text = answer->GetByName("RESPONSEMSG").value_or("");
  if (text.empty()) return 1;
  auto parsed = ns::parseJson(text);
  if (!parsed || !parsed.value->isDictionary()) return 1;
  const ns::Value& results = (*parsed.value)["results"];
  // Only the text "1" acts, as in {"results": {"isCollectData": "1"}}. Another value does not
  // switch collection off.
  if (const std::string* flag = results["isCollectData"].ifText(); flag && *flag == "1")
    BDIUtilities::shareInstance().setOpenBDI(true);
  return 1;
}

void KVXAppObj::StartLocalHTTPServers() {
  // The configured servers (an empty registry is filled first), then the router's by-name
  // entry for the pages' local addresses.
  kvxlocalHTTPServer::starShareInstance();
  kvxRegisterLocalHTTPServerSelectors();
  // Runs last, after the configured servers and the router's entry have been dealt with.
  if (g_localServerStarter) g_localServerStarter();
}

void KVXAppObj::setLocalHTTPServerStarter(std::function<void()> start) { g_localServerStarter = std::move(start); }

void KVXAppObj::InitConnData() {
  StartLocalHTTPServers();
  KVXServerListDeal::getShareClass();
  KVXInitReportMarketMenu::initShareInstance();
  KVXTabBarProfile::shareInstance()->LoadTabBarItem();
  KVXUserInfoDeal::SaveAndLoadLogin(true, 0);
  // Comes after the login load, so the clearing has the last word on the bits of the mask.
  KVXUserInfoDeal::SetTradeLogState(0, kTradeLoginMask);
}

void KVXAppObj::kvxAppObjCallAppViewControl(const std::string& adURL) {
  nsADURL_ = adURL;
  // Set at once rather than in Test, so an InitWithApp call during the 0.3 s wait already takes
  // the start number's branch.
  bInitFinished_ = true;
  // A repeated call still replaces the address, which OpenADURL reads only when its turn comes,
  // but it schedules no second Test.
  if (switchScheduled_) return;
  switchScheduled_ = true;
  std::weak_ptr<KVXAppObj> weak = std::static_pointer_cast<KVXAppObj>(shared_from_this());
  // The platform's interval is the single-precision 0.3.
  gcd::after(gcd::seconds(static_cast<double>(0.3f)), gcd::mainQueue(), [weak] {
    if (auto self = weak.lock()) self->Test();
  });
}

void KVXAppObj::Test() {
  if (testRan_) return;
  // Set before the work, so a call that comes back here from one of the steps below returns at
  // once.
  testRan_ = true;
  if (g_mainBuilder) g_mainBuilder(*this);
  else InitWithApp(launch_.dictionary(), appDelegate());
  // Must be set before the held link is handled, or kvxHandleOpenURL would just hold the link
  // again.
  bInitApplication_ = true;
  if (!heldURL_.empty()) {
    // The link is moved out and the member emptied first, so the handler works on its own copy and
    // the link is not handled twice.
    std::string held = std::move(heldURL_);
    heldURL_.clear();
    kvxHandleOpenURL(held);
  }
  KVXUserInfoDeal::SaveAndLoadLogin(true, 0);
  showDisclaimer();
  kvxUpdate::getShareInstance()->CheckUpdate();
  if (auto menu = KVXInitReportMarketMenu::getShareInstance()) menu->RequestLocation();
  std::weak_ptr<KVXAppObj> weak = std::static_pointer_cast<KVXAppObj>(shared_from_this());
  gcd::after(gcd::seconds(0.5), gcd::mainQueue(), [weak] {
    if (auto self = weak.lock()) self->OpenADURL();
  });
}

void KVXAppObj::OpenADURL() {
  // The hand-over overload without an address stores an empty string, which ends here.
  if (nsADURL_.empty()) return;
  // The address is the start picture's link from the information server the app is
  // configured with: opened as the app's own page.
  KVXUIBaseVCMsg::OnMsg(3100, ns::Value("10061/?fullscreen=1&&url=" + nsADURL_), ns::Value());
}

void KVXAppObj::showDisclaimer() {
  auto flag = kvxLoadDictionaryPlist("MZTKFlag");
  if (flag && flag->get("NeedMZTKFlag").boolValue()) return;
  std::string text;
  if (auto path = ns::Bundle::mainBundle()->pathForResource("MZTK", "txt")) {
    std::ifstream in(*path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!text.empty()) {
    auto alert = std::make_shared<ui::AlertView>("免责条款", text,
                                                 std::static_pointer_cast<ui::AlertViewDelegate>(
                                                     std::static_pointer_cast<KVXAppObj>(shared_from_this())),
                                                 std::nullopt, std::vector<std::string>{"确定"});
    alert->setTag(kvxDisclaimerAlertTag);
    alert->show();
  }
  // Saved without waiting for the button, and also when there was no text to show.
  kvxSaveDictionaryPlist(ns::Dictionary{{"NeedMZTKFlag", "1"}}, "MZTKFlag");
}

std::string KVXAppObj::kvxPartnerLinkMarker() {
  std::string marker = KVXCSystermConfig::getStringWithKey("kvxPartnerLinkMarker").value_or("");
  // An empty setting must not become the marker: searching for an empty string succeeds at
  // position 0 in every link, and all of them would go to the delegate.
  return marker.empty() ? kPartnerMarkerDefault : marker;
}

bool KVXAppObj::kvxHandleOpenURL(const std::string& url) {
  // The scheme is compared exactly: "KVX://" is another application's.
  auto colon = url.find(':');
  if (colon == std::string::npos || url.substr(0, colon) != "kvx") return true;
  if (!bInitApplication_) {
    // There is one slot, so a second link before Test replaces the first.
    heldURL_ = url;
    return true;
  }
  auto parts = ns::componentsSeparatedByString(url, "://");
  // "kvx:10061" has no "://", splits into one part and is dropped here. This also guarantees that
  // the find for the payload below succeeds.
  if (parts.size() < 2) return true;
  if (url.find(kvxPartnerLinkMarker()) != std::string::npos) {
    kvxperformSelector(appDelegate(), ns::Value("urlschme:options:"), ns::Value(url), ns::Value());
    return true;
  }
  const std::string payload = url.substr(url.find("://") + 3);
  const auto q = payload.find('?');
  const std::string query = q == std::string::npos ? payload : payload.substr(q + 1);
  if (!query.empty()) {
    // "&&" is tried first, so a value that contains a single "&" stays whole; the single separator
    // is used only when the first split yields nothing.
    ns::Dictionary params = kvxNSMutableDictionarySeparatedByString(query, "&&", false);
    if (params.empty()) params = kvxNSMutableDictionarySeparatedByString(query, "&", false);
    std::string skin = params.get("skinType").stringValue();
    if (skin.empty()) skin = params.get("ui").stringValue();
    if (!params.empty() && !skin.empty()) {
      // The scheme is applied before the notification goes out, so observers that read it find the
      // new one.
      InitThemeColor(ns::textIntValue(skin), true);
      ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeTheme, ns::Value(payload));
    }
  }
  // The payload is routed in full, whether or not it carried a scheme. The AppLink origin is what
  // marks it as coming from outside, so plain OnMsg cannot stand in here.
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3100, ns::Value(payload), ns::Value());
  return true;
}

void KVXAppObj::kvxOpen3DTouch(int64_t number) {
  switch (number) {
    case 3404:
      KVXUIBaseVCMsg::OnMsg(12100, ns::Value(), ns::Value());
      break;
    case 3408:
      KVXUIBaseVCMsg::OnMsg(3302, ns::Value(), ns::Value());
      break;
    case 3701:
      // The tab is switched first, so the controller asked for next is the one that is current
      // after the switch.
      kvxSelectTabPage(kvxPageTrade);
      if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
      break;
    default:
      break;
  }
}
