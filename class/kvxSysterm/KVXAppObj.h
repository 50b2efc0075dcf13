#pragma once
// The application object: the root tab bar controller and the side-menu container around
// it (with the two side-panel switches), the top screen, the host's application delegate
// and the menu bar; and, for the start, the launch dictionary, the start-up screen, the
// connection data, the hand-over to the main interface, URL opening and the home-screen
// shortcuts. One shared instance; main queue only.
//
//   auto app = KVXAppObj::getShareInstance();     // runs the start-up parameters first
//   app->callService(launch, delegate);           // window, theme, start-up screen
//   app->setRootTabBarController(tabs);     // tab pages found by page id (kvxMainViewController)
//   app->setSideMenuContainer(menu);        // the side-panel state the screens read
//   app->getTopViewController();            // the screen on view
#include <cstdint>
#include <memory>
#include <string>

#include <functional>
#include <optional>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "KVXUIMessageBox.h"
#include "SystemServices.h"
#include "kvxLaunchDictionary.h"
#include "kvxSocketDataDelegate.h"
#include "ui/Alert.h"
#include "ui/SideMenu.h"
#include "ui/ViewController.h"

class KVXUIBaseTabBarViewController;
namespace ui {
class Window;
}

// Alert tags of the application object.
inline constexpr int64_t kvxDisclaimerAlertTag = 4660, kvxUpdateOptionalAlertTag = 34952,
                         kvxUpdateForcedAlertTag = 39321, kvxLogoutConfirmAlertTag = 4369;

class kvxCommRequestView;

class KVXAppObj : public ns::Object,
                  public kvxSocketDataDelegate,
                  public ui::AlertViewDelegate,
                  public KVXUIMessageBoxDelegate,
                  public kits::DocumentPreviewDelegate {
 public:
  KVXAppObj();
  ~KVXAppObj() override;
  std::string className() const override { return "KVXAppObj"; }
  static std::shared_ptr<KVXAppObj> getShareInstance();
  // The shared object if it exists (nullptr otherwise); never creates it.
  static std::shared_ptr<KVXAppObj> currentShareInstance();
  static void freeShareInstance();

  std::shared_ptr<ui::TabBarController> rootTabBarController() const { return rootTabBarController_.lock(); }
  void setRootTabBarController(const std::shared_ptr<ui::TabBarController>& tabs) { rootTabBarController_ = tabs; }

  // The container of the side panels; installs the side-panel state that every screen reads.
  std::shared_ptr<ui::SideMenuContainer> sideMenuContainer() const { return sideMenu_.lock(); }
  void setSideMenuContainer(const std::shared_ptr<ui::SideMenuContainer>& menu);
  // The process-wide side-panel switches (the start-up parameters leave both off).
  bool bLeftPanelEnabled = false;
  bool bRightPanelEnabled = false;

  // The screen on view: from the key window's root through presented controllers, the
  // selected tab, the side menu's centre and navigation tops; nullptr without a window.
  ui::ViewControllerPtr getTopViewController() const;

  // The host's application delegate (its messaging root screen is reached by name).
  ns::ObjectRef appDelegate() const { return appDelegate_.lock(); }
  void setAppDelegate(const ns::ObjectRef& delegate) { appDelegate_ = delegate; }

  // Shows or hides the host's menu bar ("menuBarView" of the launch dictionary): its top
  // edge at the window's height or that less its height; nothing when it is already there.
  void setMenuBarHidden(bool hidden, bool animated);
  bool menuBarHidden() const { return menuBarHidden_; }
  std::shared_ptr<ui::View> pMenuBarView() const { return menuBar_.lock(); }
  void setPMenuBarView(const std::shared_ptr<ui::View>& v) { menuBar_ = v; }

  // A page's file download (page action 10054): handed to the file request view.
  void kvxDownloadFile(const std::string& query, const ns::Value& web);
  void kvxDownloadFile(const std::string& query) { kvxDownloadFile(query, ns::Value()); }
  std::shared_ptr<kvxCommRequestView> pCommRequest();

  // --- service operations (KVXAppObjServices.cpp) ---
  // The start number of "APP" once the start-up has ended (not 3400).
  void kvxRunStartNumber(int64_t number);
  void kvxOpenIndexTrend();
  void kvxOpenOutFund();
  void kvxOpenMyStock();
  void kvxOpenZJLC();
  void kvxOpenZHPM();
  void kvxOpenTrade();
  void kvxSearchCode();
  void kvxBankCard();
  void kvxHqSetting();
  void kvxSetServer();
  void kvxResetComPass(const std::string& account);
  void kvxChangPW();
  void kvxUserInfoModify();
  void kvxQueryCC();
  void kvxQueryJG();
  void kvxAccount_ZJLC();
  void kvxFundChangeFindPWD();
  void kvxFHSet_ZJLC();
  void kvxFundOpenAccount();
  void kvxFenHongSet();
  void kvxFundQuery();
  void kvxOpenSysConfig();
  void kvxSoftVersion();
  void kvxInfoCenter();
  void kvxFundRG_ZJLC();
  void kvxFundSG_ZJLC();
  void kvxFundSH_ZJLC();
  void kvxTTF();
  void kvxTradeLogin();
  void kvxTradeLogOut();
  // 3300 with the security and {"View": the securities of items 1 to n-1}.
  void kvxSearchStockInfo(const ns::Value& stock, const ns::Array& list);
  void kvxGetUserStockData(int64_t count);
  void ShowMain();
  void showvc();
  void ShowWebInfo();
  void kvxOpenUserLogin() {}
  void kvxMessage_ZJLC() {}
  // The tab operations of the application object's delegate protocol.
  void kvxAppObj_didSelectItemByIndex(int64_t index, const ns::Value& options);
  void kvxAppObj_didSelectItemByPageType(int64_t pageType, const ns::Value& options);
  // "KVXNotifi_OpenDocument": the shared document screen opens the notification's file.
  void OnOpenDocument(const ns::Notification& n);
  // The document screen shared by the file request and the notification (made by name).
  static ui::ViewControllerPtr kvxSharedDocumentViewController();
  // Previews a local file; when the preview ends the file is deleted.
  bool kvxPreviewDocument(const std::string& path);
  std::shared_ptr<kits::DocumentPreviewController> pDocumentVC() const { return documentPreview_; }
  const std::string& nsFilePath() const { return nsFilePath_; }
  void documentPreviewDidEnd(kits::DocumentPreviewController& preview) override;
  // The push details key of a payload (or the launch dictionary's "kvxPushInfo"): 41048.
  void kvxGetPushDetailInfo(const std::optional<std::string>& att);

  // --- the start ---
  // Run once when the shared object is first made, before anything else (the start-up
  // library installs its start-up parameters here).
  static void setCreationHook(std::function<void()> hook);
  // The account layer's hooks to the settings and the user values (kvxUserinfoEnv); the
  // shared object installs them when it is made.
  static void installUserinfoEnvironment();
  // Keeps the launch dictionary ("APP" = [window, navigation controller, delegate, start
  // type], "BlackTitle", "JYACCOUNT", "ZJACCOUNT", "PhoneNum", "kvxPushInfo" ...) and the
  // delegate, then InitWithApp. The objects of "APP" are not owned: the host owns them.
  bool callService(const ns::Dictionary& launch, const ns::ObjectRef& delegate);
  ns::Dictionary launchDictionary() const { return launch_.dictionary(); }
  // Builds the interface from the launch dictionary: while the start-up runs, the start-up
  // screen (the class "KVXInitViewController" by name, OpenInit YES) on a black window;
  // afterwards the start number acts (3400: the tab bar, kvxAppObjStart). NO without a
  // usable "APP" (at least four items, window, navigation controller and host non-nil).
  bool InitWithApp(const ns::Dictionary& launch, const ns::ObjectRef& delegate);
  // The standalone start: the tab bar from the profile (the guide first on a version's
  // first run), the window's root, the analytics switch request (48137).
  void kvxAppObjStart(const std::shared_ptr<ui::NavigationController>& nav);
  // The start-up is still running (until the hand-over).
  bool getInitFlag() const { return !bInitFinished_; }
  void setInitFlag(bool running) { bInitFinished_ = !running; }
  // The main interface has been entered (Test ran).
  bool bInitApplication() const { return bInitApplication_; }
  int32_t nStartType = 0x10002;
  int32_t nUpdateSign = 0;
  std::string nsUpdateURL;
  const std::string& nsOrder_nsJyAccount() const { return jyAccount_; }
  std::shared_ptr<ui::Window> window() const { return window_.lock(); }
  // The framework's own tab bar controller, made with the object.
  std::shared_ptr<KVXUIBaseTabBarViewController> frameworkTabBar() const { return tabs_; }
  // The default tab: the settings' nDefaultIndex when 0 or more, else 0.
  static int64_t defaultTabIndex();
  // "kvxstartpage" of "kvxstartpageset" when non-zero, else -1.
  static int64_t getDefaultStartIndex();

  // Entering the main interface, once per process: the launch dictionary again (or the
  // builder set below), a held link, the device user, the disclaimer, the update check,
  // and 0.5 s later the advertisement page.
  void Test();
  // Shows the disclaimer once ("MZTK.txt" of the main bundle), remembered in "MZTKFlag".
  void showDisclaimer();
  void OpenADURL();

  // Starts the local HTTP servers of the pages: the one place the start-up starts them.
  static void StartLocalHTTPServers();
  // The servers' own start, installed once they exist (none: only the state is kept).
  static void setLocalHTTPServerStarter(std::function<void()> start);

  // --- reachability, login state, colour scheme, upgrade ---
  // The probe's status changed (0 not reachable); ignored while the start-up runs.
  void reachabilityChanged(int64_t status);
  static int64_t lastReachabilityStatus();
  // "KVXNotifi_ChangeLoginState": "<mask>|<state>".
  void kvxLoginStateChanged(const ns::Value& object);
  // Keeps the scheme per app version in "BackgroundColorSet" and applies it.
  static void InitThemeColor(int64_t index, bool force);
  // {"kvxUpdateTips", "kvxUpdateURL", "kvxUpdateSign"}: the optional (1) or forced prompt.
  void kvxUpdateVersion(const ns::Dictionary& info);
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;
  // The log-out confirmation box (kvxLogoutConfirmAlertTag): its first button logs the trade
  // logins out and says so; another only asks the app hook whether the logins are in place.
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  void OnLogoutConfirm(int64_t index);

  // --- files ---
  // Copies a folder of a resource bundle into the page store once and adds its files' CRC
  // values (the signed little-endian last four bytes) to the page store's CRC list.
  static void kvxCopyAjaxDataFromBundle(const std::string& bundle, const std::string& folder);
  static void kvxGetAjaxFileCrc(const std::string& folder, ns::Dictionary& crcs);
  // Copies one file of a resource bundle into the documents folder once.
  static void kvxCopyDataBaseFromBundle(const std::string& bundle, const std::string& fileName);
  // Marks the framework's items below the folder as excluded from backup.
  static void fileList(const std::string& folder);
  static bool addSkipBackupAttributeToItemAtPath(const std::string& path);
  // The extended attribute that carries the mark.
  static constexpr const char* kBackupExclusionAttribute = "user.kvx.excludedFromBackup";

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  // Starts the local HTTP servers, loads the server lists, creates the shared market-menu
  // object and the tab bar profile, loads the device user file and clears the trade login
  // state of the mask 0x9006F.
  static void InitConnData();
  // The hand-over from the start-up screen: keeps the advertisement address, marks the
  // framework initialised and, once per process, runs Test 0.3 s later.
  void kvxAppObjCallAppViewControl(const std::string& adURL);
  void kvxAppObjCallAppViewControl() { kvxAppObjCallAppViewControl(std::string()); }
  bool bInitFinished() const { return bInitFinished_; }
  const std::string& nsADURL() const { return nsADURL_; }
  // What builds the main interface at the switch in place of the launch dictionary's start
  // number (tests that only follow the hand-over); none: InitWithApp.
  static void setMainInterfaceBuilder(std::function<void(KVXAppObj&)> builder);
  // A URL that opened the app: other schemes (compared exactly) answer YES untouched; a
  // "kvx" link is held back until the main interface has been entered and handled once
  // then; partner links go to the delegate's "urlschme:options:"; "skinType" (else "ui")
  // forces the scheme and posts "KVXNotifi_ChangeTheme"; the payload goes to the router as
  // message 3100 (an outside link: the allow-list applies).
  bool kvxHandleOpenURL(const std::string& url);
  // The text that marks a partner application's link (setting "kvxPartnerLinkMarker").
  static std::string kvxPartnerLinkMarker();
  // Home-screen shortcuts: 3404 the watch list (12100), 3408 the search (3302), 3701 the
  // trade tab at its root.
  void kvxOpen3DTouch(int64_t number);

 private:
  void create();
  void startReachability();
  void applyLaunch(const ns::Dictionary& launch);
  void sendAnalyticsSwitch();
  std::weak_ptr<ui::TabBarController> rootTabBarController_;
  std::shared_ptr<KVXUIBaseTabBarViewController> tabs_;
  std::weak_ptr<ui::Window> window_;
  std::string jyAccount_;
  bool hadJyAccount_ = false;
  bool bInitApplication_ = false;
  bool testRan_ = false;
  bool tabsBuilt_ = false;
  std::weak_ptr<ui::SideMenuContainer> sideMenu_;
  std::weak_ptr<ns::Object> appDelegate_;
  bool menuBarHidden_ = false;
  kvxLaunchDictionary launch_;
  bool bInitFinished_ = false;
  bool switchScheduled_ = false;
  std::string nsADURL_;
  std::string heldURL_;
  std::weak_ptr<ui::View> menuBar_;
  std::optional<double> menuBarTop_;
  std::shared_ptr<kvxCommRequestView> commRequest_;
  std::shared_ptr<kits::DocumentPreviewController> documentPreview_;
  std::string nsFilePath_;
  bool firstLaunchEver_ = false;
};
