#include "kvxMobileAppAppDelegate.h"

#include <cctype>
#include <cstdio>

#include "BDIUtilities.h"
#include "JQIMDBManager.h"
#include "JQIMMessage.h"
#include "JQIMOfficialAccountImpl.h"
#include "JQIMSDKManager.h"
#include "JQIMSDKConfig.h"
#include "JQMqttManager.h"
#include "JQThemeManager.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"
#include "kits/AddressBook.h"
#include "kits/Audio.h"
#include "kits/ChatKit.h"
#include "kits/CrashReport.h"
#include "kits/Location.h"
#include "kvxUISearchStockCodeVCEx.h"
#include "kvxUISysLoginViewController.h"
#include "kvxAppRoutes.h"
#include "kvxGCDDataSocket.h"
#include "kvxHTTPDataExten.h"
#include "kvxIDCardDemo.h"
#include "QuvelWebViewController.h"
#include "kvxVideoWitnessDemo.h"
#include "PLWASettings.h"
#include "kvxStockTradeViewController.h"
#include "kvxUITradeWithDrawViewController.h"
#include "kvxChangePWView.h"
#include "kvxRZRQTradeWithDrawView.h"
#include "kvxHKBuySellViewNew.h"
#include "kvxSBTradeBuySellViewNew.h"
#include "kvxStockBankCardViewController.h"
#include "kvxChaoGenKLineView.h"
#include "kvxChaogenSharePush.h"
#include "kvxOptionScreens.h"
#include "kvxUIUserStockViewController.h"
#include "kvxUITradeLogindViewController.h"
#include "kvxInitAppParams.h"
#include "kvxLogFile.h"
#include "kvxMenuViewController_iphone.h"
#include "kvxMoblieStockComm.h"
#include "kvxPushDataObj.h"
#include "kvxResourcePath.h"
#include "kvxScreenRoutes.h"
#include "kvxSettingInstall.h"
#include "kvxShareInstall.h"
#include "PLWAErWeiMaViewController.h"
#include "PLWAFinacingViewController.h"
#include "PLWAGGLDViewController.h"
#include "PLWAGraphicsView.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxlocalHTTPServer.h"

namespace {

constexpr const char* kPushUserKey = "PushUserCode";
constexpr const char* kWeChatIdDefault = "wx5f3a9c1e2b7d4a60";
constexpr const char* kPushAppKeyDefault = "kvxmobile";
constexpr uint64_t kLoginMasks[] = {0x40000, 0x10000, 0x9006F};
constexpr const char* kPriceWarnPage =
    "/plwa/msg/priceWarn.html&&secondtype=99&&secondtext=一键清除&&secondjsfuncname=cleanAll()";

std::function<int64_t()> g_unread;
[[maybe_unused]] const bool kMobileAppAppDelegateReset = gcd::registerTestReset("kvxMobileAppAppDelegate", [] { g_unread = nullptr; });

// The system settings, loaded on first need (events may come before the launch).
std::optional<ns::Array> arraySetting(const char* key) {
  KVXCSystermConfig::getShareClass();
  return KVXCSystermConfig::getArrayWithKey(key);
}

// The demo phone's position: the brokerage's head office.
constexpr const char* kDemoLocationDefault = "22.543096,114.057865,广东省,深圳市,福田区,深南大道6008号";

std::string setting(const char* key, const char* fallback) {
  KVXCSystermConfig::getShareClass();
  std::string v = KVXCSystermConfig::getStringWithKey(key).value_or("");
  return v.empty() ? fallback : v;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

double majorVersion() { return dev::systemVersionNumber(); }

// The text after "action:" up to "/?".
std::string actionNumberText(const std::string& link) {
  auto a = link.find("action:");
  if (a == std::string::npos) return {};
  a += 7;
  auto b = link.find("/?", a);
  return link.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

std::string partnerMarker() { return KVXAppObj::kvxPartnerLinkMarker(); }

// Allowed source applications: bundle-id prefixes (setting "kvxPartnerSourceApps"; by
// default the partner marker itself).
bool sourceAllowed(const std::string& source) {
  if (source.empty()) return false;
  std::vector<std::string> allowed;
  if (auto list = arraySetting("kvxPartnerSourceApps"))
    for (const ns::Value& v : *list)
      if (!v.stringValue().empty()) allowed.push_back(v.stringValue());
  if (allowed.empty()) allowed.push_back(partnerMarker());
  for (const auto& a : allowed)
    if (source.rfind(a, 0) == 0) return true;
  return false;
}

void send(int64_t msg, const ns::Value& w) { KVXUIBaseVCMsg::OnMsg(msg, w, ns::Value()); }

// The chat kits first, then the application object.
bool openChain(const std::string& url) {
  return kits::ChatKit::shared(kits::ChatKit::Which::WeChat).handleOpenURL(url) ||
         kits::ChatKit::shared(kits::ChatKit::Which::QQ).handleOpenURL(url) ||
         KVXAppObj::getShareInstance()->kvxHandleOpenURL(url);
}

}  // namespace

std::shared_ptr<kvxMobileAppAppDelegate> kvxMobileAppAppDelegate::make(std::shared_ptr<ui::Window> w) {
  kvxInitInstall();
  // The settings screens and the market menu screen the router makes by name.
  kvxSettingInstall();
  kvxMenuInstall();
  // The share entry point, the document viewer and the share card the router uses by name.
  kvxShareInstall();
  PLWAGraphicsView::registerByName();
  // The stock radar list and item pages the home screen and the router open by name.
  PLWAGGLDViewController::registerByName();
  // The first tab's screen, which the tab builder makes by name.
  PLWAFinacingViewController::registerByName();
  // The framework screens' "扫一扫" and the stock search's QR button open the brokerage scanner.
  PLWAErWeiMaViewController::install();
  // The camera shows the made-up demo card and the recognition kit reads it. The card's
  // frames are drawn when the camera first runs (a twentieth of a second): a start that never
  // opens the camera does not pay for them.
  kvxIDCardDemo::install();
  // The phone's address book holds the demo's contacts.
  kits::AddressBook::loadDemoBook();
  // The demo's user lets the chat's voice input use the microphone when it first asks.
  kits::AudioSession::sharedInstance().setPromptAnswer(true);
  // The phone's position (the location stand-in has no source of its own): the setting's.
  {
    const std::string at = setting("kvxDemoLocation", kDemoLocationDefault);
    auto place = kits::LocationManager::parsePosition(at);
    if (!place) {
      std::fprintf(stderr, "kvxapp: the setting kvxDemoLocation (%s) is no \"latitude,longitude,...\"; the default is used\n",
                   at.c_str());
      place = kits::LocationManager::parsePosition(kDemoLocationDefault);
    }
    kits::LocationManager::setDevicePosition(place);
  }
  // The video witness queues at the demo server (the brokerage services' address) and meets
  // a scripted agent.
  kvxVideoWitnessDemo::install(PLWASettings::stringValue(kPLWAConfigServiceURL));
  // The account-opening web screen (router 8810), the album picker (100) and the loading
  // animation (8801), made by name.
  kvxRegisterAccountOpeningScreens();
  // The screen folders' numbers in the router's table.
  kvxRegisterScreenRoutes();
  // The application object starts with the start-up parameters, then the page store's
  // extension hooks (they register once; the by-name entries again after a test's reset).
  KVXAppObj::setCreationHook([] {
    kvxInitAppParams();
    kvxHTTPDataExten::registerHooks();
    kvxRegisterTradeLoginScreens();
    kvxRegisterTradeHomeScreens();
    kvxRegisterTradeQueryScreens();
    kvxRegisterChangePWScreens();
    kvxRegisterTradeBankScreens();
    kvxRegisterTradeMarginScreens();
    kvxRegisterHKOrderForm();
    kvxRegisterSpecialTradeScreens();
    kvxRegisterUserStockScreens();
    kvxRegisterStockSearchScreens();
    kvxRegisterSysLoginScreens();
    kvxRegisterFollowTradeViews();
    kvxRegisterOptionScreens();
    kvxRegisterFollowTradeChartScreens();
  });
  kvxRegisterSelector("kvxMobileAppAppDelegate", "urlschme:options:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxMobileAppAppDelegate&>(self).urlschme(a.empty() ? std::string() : a[0].stringValue(),
                                                         a.size() > 1 ? a[1] : ns::Value());
    return ns::Value();
  });
  // The page router asks for the messaging screen by name, and keeps the one it made.
  kvxRegisterSelector("kvxMobileAppAppDelegate", "contr", [](ns::Object& self, const ns::Array&) {
    const auto& c = static_cast<kvxMobileAppAppDelegate&>(self).contr;
    return c ? ns::Value(std::static_pointer_cast<ns::Object>(c)) : ns::Value();
  });
  kvxRegisterSelector("kvxMobileAppAppDelegate", "setContr:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxMobileAppAppDelegate&>(self).contr = a.empty() ? nullptr : a[0].objectAs<ui::ViewController>();
    return ns::Value();
  });
  auto d = std::make_shared<kvxMobileAppAppDelegate>();
  d->window = std::move(w);
  return d;
}

kvxMobileAppAppDelegate::kvxMobileAppAppDelegate() = default;

kvxMobileAppAppDelegate::~kvxMobileAppAppDelegate() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string kvxMobileAppAppDelegate::pushAppKey() { return setting("kvxPushAppKey", kPushAppKeyDefault); }

int64_t kvxMobileAppAppDelegate::imAppType() { return setting("kvxIMAppType", "customer") == "service" ? 0 : 1; }

int64_t kvxMobileAppAppDelegate::unreadTotal() {
  if (g_unread) return g_unread();
  auto db = JQIMDBManager::shareInstance();
  if (!db) return 0;
  int64_t total = 0;
  for (const auto& row : db->queryConverse())
    if (row) total += row->msgCount();
  return total;
}

void kvxMobileAppAppDelegate::setUnreadTotalProvider(std::function<int64_t()> provider) { g_unread = std::move(provider); }

void kvxMobileAppAppDelegate::setBadge(int64_t count) { ui::Application::shared().setApplicationIconBadgeNumber(count); }

// --- launch ---

bool kvxMobileAppAppDelegate::didFinishLaunchingWithOptions(ui::Application& app,
                                                            const std::optional<ns::Dictionary>& options) {
  kits::CrashReporter::shared().startWithModules({"crashReporter"});
  registerIM();
  createBDISDK();
  // The messaging module's screen the router opens: the stand-alone main screen for the
  // "service" app type, the root screen (conversation list) for the shipped customer type.
  contr = kvxCreateObjectAs<ui::ViewController>(imAppType() == 0 ? "JQIMMainViewController" : "JQIMRootViewController");
  navCtr = std::make_shared<kvxUINavigationController>();
  kits::ChatKit::shared(kits::ChatKit::Which::WeChat).registerApp(setting("kvxWeChatAppId", kWeChatIdDefault));
  app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
  ui::AppEvents::shared().setSharedURLCache({4194304, 33554432, std::nullopt});

  if (options) {
    const ns::Value* remote = options->find(ui::LaunchOptionsRemoteNotificationKey);
    const ns::Dictionary* payload = remote ? remote->ifDictionary() : nullptr;
    pushOptions = payload && payload->contains("aps") ? *payload : *options;
    // A launch URL reaches openURL after a launch that answers YES.
  }
  ns::setLogFlags(1);

  ns::Array appArray{ns::Value(ns::ObjectRef(window)), ns::Value(ns::ObjectRef(navCtr)),
                     ns::Value(std::static_pointer_cast<ns::Object>(shared_from_this())), ns::Value("3400")};
  auto appObj = KVXAppObj::getShareInstance();

  // The saved theme counts only when it was written by this version.
  std::string index = KVXCSystermConfig::getShareClass()->themeColor();
  if (auto saved = kvxLoadDictionaryPlist("BackgroundColorSet")) {
    std::string version = ns::Bundle::mainBundle()->shortVersionString();
    std::string soft = saved->get("SoftVersion").stringValue(), bg = saved->get("BgColorIndex").stringValue();
    if (!soft.empty() && ns::equalsIgnoreCase(soft, version) && !bg.empty()) index = bg;
  }
  ns::Array blackTitle{ns::Value(ns::textIntValue(index) <= 0 ? "1" : "0")};

  ns::Dictionary launch;
  launch.set("APP", ns::Value(appArray));
  launch.set("BlackTitle", ns::Value(blackTitle));
  if (pushOptions) launch.set("kvxPushInfo", ns::Value(*pushOptions));
  launch_.assign(launch);
  appObj->callService(launch, shared_from_this());

  kvxPushDataObj::getShareInstance()->kvxRegistPush();
  auto& center = ns::NotificationCenter::defaultCenter();
  center.addObserver(this, [this](const ns::Notification& n) { CheckUserLoginState(n); }, KVXNotifi_CheckUserLoginFail);
  if (majorVersion() >= 9) {
    ui::AppEvents::shared().setShortcutItems({{"kvxSearch", "搜索", "", 5, {}},
                                              {"kvxTrade", "交易", "", 0, {}},
                                              {"kvxUserStock", "自选股", "", 12, {}}});
    if (options && options->contains(ui::LaunchOptionsShortcutItemKey)) return false;
  }
  center.addObserver(this, [this](const ns::Notification& n) { imOpenWebView(n); }, "MESSAGE_ITEM_CLICK");
  // The messaging engine posts its count on its own queue; what it updates is on screen.
  center.addObserver(this, [this](const ns::Notification& n) {
    if (gcd::isMainThread()) return zhuanfa(&n);
    gcd::async(gcd::mainQueue(), [this, n] { zhuanfa(&n); });
  }, "SDK_MSGCOUNT_CHANGE");
  return true;
}

void kvxMobileAppAppDelegate::registerIM() {
  JQIMNotificationCenter::shareInstance()->start();
  std::optional<std::string> previous = JQIMSDKManager::getLoginUserPuid();
  std::string decoder = kvxClassIsRegistered("JQIMQXXmppDecoder") ? "JQIMQXXmppDecoder" : "";
  JQIMSDKConfig::shareInstance()->setDataDecoder(decoder);
  std::weak_ptr<kvxMobileAppAppDelegate> weak = std::static_pointer_cast<kvxMobileAppAppDelegate>(shared_from_this());
  const std::string key = pushAppKey();
  JQIMSDKManager::start(key, imAppType(), [weak, key, previous](int64_t result, const std::string& text) {
    if (result != 0) return bindFailed(result, text);
    const std::optional<std::string> customer = ns::UserDefaults::standardUserDefaults()->stringForKey(kPushUserKey);
    JQIMSDKManager::bindingUser(key, customer, [weak, key, previous, customer](int64_t r, const std::string& why) {
      auto self = weak.lock();
      if (!self) return;
      if (r == 0) return self->bindSucceeded(previous);
      if (!customer || customer->empty()) return bindFailed(r, why);
      // The customer could not be bound (the platform knows no such user, has no key to
      // encrypt the code with, or did not answer): messaging still logs in, as the guest,
      // on every start. Only the platform's "no such user" forgets the customer.
      if (r == kJQIMUnknownPushUser) ns::UserDefaults::standardUserDefaults()->removeObjectForKey(kPushUserKey);
      ns::logLine("push binding of the customer failed (" + std::to_string(r) + " " + why +
                  "): logging in as the guest");
      JQIMSDKManager::bindingUser(key, std::nullopt, [weak, previous](int64_t again, const std::string& guestWhy) {
        auto s = weak.lock();
        if (!s) return;
        if (again == 0) return s->bindSucceeded(previous);
        bindFailed(again, guestWhy);
      });
    });
  });
  JQIMManager::shareInstance()->registerDelegate(std::static_pointer_cast<JQIMManagerDelegate>(weak.lock()));
  JQThemeManager::shareInstance()->setTheme("theme1");
  JQIMNotificationCenter::setBadgeHook([](int64_t n) { ui::Application::shared().setApplicationIconBadgeNumber(n); });
  setBadge(unreadTotal());
}

void kvxMobileAppAppDelegate::bindFailed(int64_t code, const std::string& text) {
  ns::logLine("messaging login failed: " + std::to_string(code) + " " + text);
  // A failure the engine reported itself (refused, timed out) is on the status head already;
  // one before the engine was asked (the platform's answer) is told there now, as a
  // connection failure, so the head offers its retry.
  auto im = JQIMManager::shareInstance();
  if (auto last = im->lastServerStatus(); last && last->statusCode() != 0) return;
  if (im->isConnecting() || im->isAuthenticate()) return;
  im->sendServerStatus(
      JQIMLoginManagerImpl::makeStatus(100, text.empty() ? "消息服务登录失败" : "消息服务登录失败：" + text));
}

void kvxMobileAppAppDelegate::bindSucceeded(const std::optional<std::string>& previous) {
  JQIMSDKManager::loadConversationsWithCountFromServer(nullptr);
  // The push channel, when the configuration turns it on; a broker that does not answer
  // leaves it off (logged only).
  if (JQIMSDKConfig::shareInstance()->openMqtt())
    JQMqttManager::shareInstance()->loginWithClientId("kvx-" + JQIMSDKManager::imUDID(), [](const mqtt::ErrorRef& e) {
      if (e) ns::logLine("push channel not connected: " + e->description);
    });
  // Preferences go up only for a user that changed during this launch.
  if (JQIMSDKManager::getLoginUserPuid() == previous) return;
  auto set = JQIMSDKUserSet::shareInstance();
  ns::Dictionary param;
  param.set("appkey", pushAppKey());
  JQIMManager::shareInstance()->uploadPushPreferences(JQIMSDKHelper::getLoginUserName(),
                                                      JQIMNotificationCenter::shareInstance()->cacheToken(),
                                                      set->isShowNotifyContent, set->isOpenSound, set->IsOpenHarassMode,
                                                      param, nullptr);
}

void kvxMobileAppAppDelegate::createBDISDK() { BDIUtilities::shareInstance().registerBDI(); }

// --- links ---

std::optional<bool> kvxMobileAppAppDelegate::openURL(ui::Application&, const std::string& url,
                                                     const ns::Dictionary& options) {
  sourceApp_ = options.get(ui::OpenURLOptionsSourceApplicationKey).stringValue();
  bool ok = openChain(url);
  ns::logIf(kvxLogBitTrace, "URL " + url + " isSuc " + std::to_string(ok ? 1 : 0));
  sourceApp_.clear();
  return ok;
}

std::optional<bool> kvxMobileAppAppDelegate::openURL_sourceApplication(ui::Application&, const std::string& url,
                                                                       const std::string& source, const ns::Value&) {
  sourceApp_ = source;
  urlschme(url, ns::Value());
  bool ok = true;
  // A partner link was handled just now: the chain would open it a second time.
  if (url.find(partnerMarker()) == std::string::npos) ok = openChain(url);
  ns::logIf(kvxLogBitTrace, "url " + url + " isSuc " + std::to_string(ok ? 1 : 0));
  sourceApp_.clear();
  return ok;
}

void kvxMobileAppAppDelegate::urlschme(const std::string& url, const ns::Value&) {
  if (url.find(partnerMarker()) == std::string::npos) return;
  if (!sourceAllowed(sourceApp_)) {
    kvxWriteLogFile("partner link from " + (sourceApp_.empty() ? std::string("an unknown application") : sourceApp_) +
                        " dropped",
                    true);
    ns::logLine("partner link dropped: source application not allowed");
    return;
  }
  auto open = url.find("openUrl=");
  if (open == std::string::npos) {
    ns::Dictionary params;
    if (auto u = ns::URL::parse(url))
      for (const auto& item : u->queryItems())
        if (item.value && !params.contains(item.name)) params.set(item.name, *item.value);
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockCode(params.get("stockCode").stringValue());
    int32_t type = ns::textIntValue(params.get("tradeType").stringValue());
    int64_t n = type == 1 ? 12311 : type == 0 ? 12310 : 0;
    if (n) KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, n, ns::Value(ns::ObjectRef(stock)), ns::Value());
    return;
  }
  std::string raw = url.substr(open);
  std::string decoded = ns::percentDecode(raw).value_or(raw);
  std::string param = raw;
  if (decoded.find('|') != std::string::npos) {
    std::string joined;
    for (char c : decoded) joined += c == '|' ? std::string("&&") : std::string(1, c);
    param = ns::percentEncodeQuery(joined);
  }
  int64_t n = ns::textIntValue(actionNumberText(decoded));
  // An outside link: the router's allow-list decides; the rest is logged and dropped.
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, n, ns::Value(param), ns::Value());
}

// --- notifications ---

void kvxMobileAppAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const ns::Data& token) {
  JQIMNotificationCenter::shareInstance()->didRegisterForRemoteNotification(token);
  if (auto hex = JQIMNotificationCenter::shareInstance()->cacheToken())
    kvxPushDataObj::getShareInstance()->setDeviceToken(*hex);
}

void kvxMobileAppAppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                                               const std::string& error) {
  if (ns::logEnabled(1))
    kvxWriteErrorRecord(__FILE__, __func__, __LINE__, "Error in registration. Error: " + error);
  JQIMNotificationCenter::shareInstance()->didFailToRegisterForRemoteNotification(std::nullopt, error);
}

void kvxMobileAppAppDelegate::didReceiveRemoteNotification(ui::Application& app, const ns::Dictionary& payload) {
  const ns::Value* aps = payload.find("aps");
  const ns::Dictionary* apsDict = aps ? aps->ifDictionary() : nullptr;
  if (apsDict && apsDict->contains("att")) {
    kvxMsgCount = apsDict->get("badge").stringValue();
    // The push object sets the payload's badge; the sum with the unread messages wins.
    kvxPushDataObj::getShareInstance()->kvxDidRecivePushData(payload);
    zhuanfa(nullptr);
    return;
  }
  kvxPushDataObj::getShareInstance()->kvxDidRecivePushData(payload);
  JQIMNotificationCenter::shareInstance()->didReceiveRemoteNotification(payload);
  (void)app;
  if (ui::AppEvents::shared().applicationState() == ui::ApplicationState::Active) return;
  notificationCustomePushViewController(nullptr, payload);
}

bool kvxMobileAppAppDelegate::kvxPushPageAllowed(const std::string& address) {
  auto u = ns::URL::parse(address);
  bool ok = false;
  if (u && lower(u->scheme) == "https" && !u->host.empty()) {
    std::string host = lower(u->host);
    if (auto hosts = arraySetting("kvxPushPageHosts"))
      for (const ns::Value& h : *hosts) {
        std::string allowed = lower(h.stringValue());
        if (allowed.empty()) continue;
        // The host itself or one of its subdomains.
        if (host == allowed ||
            (host.size() > allowed.size() && host.compare(host.size() - allowed.size(), allowed.size(), allowed) == 0 &&
             host[host.size() - allowed.size() - 1] == '.'))
          ok = true;
      }
  }
  if (!ok) ns::logLine("pushed page address dropped: not https on an allowed host");
  return ok;
}

void kvxMobileAppAppDelegate::openPushPage(const ns::Value& ext) {
  const ns::Dictionary* d = ext.ifDictionary();
  std::string address = d ? d->get("sdkurl").stringValue() : std::string();
  if (!kvxPushPageAllowed(address)) return;
  send(8805, ns::Value("secondtype=99&&fullscreen=1&&url=" + address));
}

void kvxMobileAppAppDelegate::notificationCustomePushViewController(const ns::ObjectRef&, const ns::Dictionary& message) {
  const ns::Value* type = message.find("stateActionType");
  if (!type || !type->isText() || type->stringValue() != "custom") return;
  const ns::Value* ext = message.find("stateActionExt");
  openPushPage(ext ? *ext : ns::Value());
}

void kvxMobileAppAppDelegate::didReceiveLocalNotification(ui::Application&, const ns::Dictionary& userInfo) {
  JQIMNotificationCenter::shareInstance()->didReceiveLocalNotification(userInfo);
}

void kvxMobileAppAppDelegate::didReceiveServerStatus(int64_t statusCode) {
  if (statusCode != 0) return;
  ns::Dictionary p;
  p.set("role", "customer");
  auto im = JQIMManager::shareInstance();
  im->loadConversationsWithCountFromServer(p, nullptr);
  // The followed service accounts are stored with their answer, which only a logged-in
  // engine gets: the message centre asks when it appears, and one that appeared before the
  // login (the servers still starting) would leave them unasked until it appears again.
  im->officialAccountImpl()->searchAttentionOfficialAccounts(nullptr);
  // So are the groups: until their list is stored, a group's unread messages are in no
  // badge, which jumps when the message centre first asks for them.
  im->roomImpl()->getGroupList();
}

void kvxMobileAppAppDelegate::zhuanfa(const ns::Notification* n) {
  int64_t count = 0;
  if (!n || (n->object.isText() && n->object.stringValue() == "query")) {
    count = unreadTotal();
  } else {
    // The engine posts the new total as decimal text.
    std::string total = n->userInfo.empty() ? n->object.stringValue() : std::string();
    if (const ns::Value* v = n->userInfo.find("count")) total = v->stringValue();
    else if (!n->userInfo.empty()) total = n->userInfo.begin()->second.stringValue();
    count = ns::textIntValue(total);
  }
  int64_t sum = count + ns::textIntValue(kvxMsgCount);
  setBadge(sum);
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(sum), "Notreading");
  ns::NotificationCenter::defaultCenter().postNotificationName(kvxGetPushMessage);
  // The title bars' and the home's message badges show the new number at once.
  ns::NotificationCenter::defaultCenter().postNotificationName("REFRESH_MESSAGE_NUMBER");
}

void kvxMobileAppAppDelegate::imOpenWebView(const ns::Notification& n) {
  ns::Value info = n.object;
  if (auto rich = info.objectAs<JQIMSrvRichItem>()) {
    // A card's address is what the sender of the message wrote: checked as a pushed page's.
    const std::string address = rich->url.value_or("");
    if (!kvxPushPageAllowed(address)) return;
    send(10061, ns::Value("fullscreen=1&&url=" + address));
    return;
  }
  const ns::Dictionary* d = info.ifDictionary();
  if (!d && !n.userInfo.empty()) d = &n.userInfo;
  if (!d) return;
  if (const ns::Value* msg = d->find("msg"); msg && msg->isText() && msg->stringValue() == "股价预警") {
    kvxMsgCount = "0";
    zhuanfa(nullptr);
    send(10061, ns::Value(std::string("fullscreen=1&&url=") + kPriceWarnPage));
    return;
  }
  if (d->get("actionType").stringValue() == "custom") {
    const ns::Value* ext = d->find("actionExt");
    openPushPage(ext ? *ext : ns::Value());
  }
}

// --- lost login ---

void kvxMobileAppAppDelegate::CheckUserLoginState(const ns::Notification& n) {
  if (n.name != KVXNotifi_CheckUserLoginFail) return;
  if (!bShowAlert) {
    auto alert = std::make_shared<ui::AlertView>(KVXCSystermConfig::getShareClass()->strMainTitle(), n.object.stringValue(),
                                                 std::static_pointer_cast<ui::AlertViewDelegate>(
                                                     std::static_pointer_cast<kvxMobileAppAppDelegate>(shared_from_this())),
                                                 std::string("确定"));
    alert->setTag(kvxLoginFailAlertTag);
    alert->show();
    bShowAlert = true;
  }
  for (uint64_t mask : kLoginMasks) KVXUserInfoDeal::SetTradeLogState(0, mask);
  if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
}

void kvxMobileAppAppDelegate::didDismissWithButtonIndex(ui::AlertView& alert, int64_t index) {
  if (alert.tag() == kvxLoginFailAlertTag && index == 0) bShowAlert = false;
}

// --- shortcuts ---

void kvxMobileAppAppDelegate::performActionForShortcutItem(ui::Application&, const ui::ShortcutItem& item,
                                                           std::function<void(bool)>) {
  int64_t n = 0;
  if (ns::equalsIgnoreCase(item.type, "kvxUserStock")) n = 3404;
  else if (ns::equalsIgnoreCase(item.type, "kvxTrade")) n = 3701;
  else if (ns::equalsIgnoreCase(item.type, "kvxSearch")) n = 3408;
  if (n) KVXAppObj::getShareInstance()->kvxOpen3DTouch(n);
}

// --- life cycle ---

void kvxMobileAppAppDelegate::applicationWillResignActive(ui::Application&) {
  BDIUtilities::shareInstance().applicationState(false, 2);
}

void kvxMobileAppAppDelegate::applicationDidEnterBackground(ui::Application&) {
  BDIUtilities::shareInstance().applicationState(true, 4);
  ns::logIf(kvxLogBitTrace, "当前切换到断网模式");
  kvxlocalHTTPServer::stopShareInstance();
  kvxMoblieStockComm::freeAllInstanceSocket();
  int64_t total = unreadTotal();
  JQIMManager::shareInstance()->syncUserMsgCountToServer(total, nullptr);
  setBadge(total + ns::textIntValue(kvxMsgCount));
  // The push channel keeps trying to come back while in the background.
  JQMqttManager::applicationDidEnterBackground();
}

void kvxMobileAppAppDelegate::applicationWillEnterForeground(ui::Application&) {
  BDIUtilities::shareInstance().applicationState(true, 3);
  kvxCheckProxyMode();
  kvxlocalHTTPServer::stopShareInstance();
  kvxlocalHTTPServer::starShareInstance();
  kvxMoblieStockComm::getAllInstance();
  // The reachability watch comes with the application object's own issue; once it exists
  // its object is posted here again (kKVXNetworkReachabilityChangedNotification).
  ns::NotificationCenter::defaultCenter().postNotificationName(kvxGetPushMessage);
  auto top = KVXAppObj::getShareInstance()->getTopViewController();
  auto* screen = dynamic_cast<KVXUIBaseViewController*>(top.get());
  if (!screen) return;
  int64_t m = screen->nMsgType();
  // Screens of the trading ranges keep what they show.
  bool trading = (m >= 12301 && m <= 20099) || (m >= 3800 && m <= 4800 && m != 3802);
  if (!trading) screen->viewWillAppear(false);
}

void kvxMobileAppAppDelegate::applicationDidBecomeActive(ui::Application&) {
  BDIUtilities::shareInstance().applicationState(false, 1);
  JQMqttManager::applicationDidBecomeActive();
}

void kvxMobileAppAppDelegate::applicationWillTerminate(ui::Application&) {
  BDIUtilities::shareInstance().applicationState(true, 5);
}

std::optional<uint32_t> kvxMobileAppAppDelegate::supportedInterfaceOrientationsForWindow(ui::Application&, ui::Window*) {
  return dev::facts().idiom == dev::InterfaceIdiom::Pad ? ui::InterfaceOrientationMaskLandscape
                                                        : ui::InterfaceOrientationMaskPortrait;
}

// Keyboards of other applications are never used.
bool kvxMobileAppAppDelegate::shouldAllowExtensionPointIdentifier(ui::Application&, const std::string&) { return false; }
