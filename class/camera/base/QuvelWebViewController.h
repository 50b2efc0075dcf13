#pragma once
// The account-opening web screen: the brokerage's account-opening pages in a web view with
// a thin progress bar under the navigation bar, back / close / contact-service items,
// swipe-from-the-left-edge back over page snapshots, pull-to-refresh, and a link filter
// through which the pages ask for native services ("http://action:<number>/?k=v&&k=v"):
// ID-card capture (automatic scan, still shot, album picture), the video witness, copying
// a text and switching to the chat app, the list of native numbers, closing the screen.
// Results go back to the page as page scripts run in its web view.
//
// Every web view of the process sends "<engine agent>/PLWA/ZEDO/<version>" once the view
// has loaded (the "UserAgent" default); every navigation decision empties the shared URL
// cache and sets its capacities to 0.
//
// Promises: main queue only, the refresh delay on the dispatch clock; native actions serve
// only pages of the account-opening hosts (the settings below: https, or http on
// loopback), others are refused and logged; texts from links and verdicts reach page
// scripts only as string literals; one action per link, chosen by the link's number.
//
//   auto page = std::make_shared<QuvelWebViewController>();
//   page->initWithUrl("/khweb/index.htm?channel=app");   // a path: on the site setting
//   auto nav = std::make_shared<QuvelWebViewNavigationViewController>();
//   nav->initWithRootViewController(page);
//   top->presentViewController(nav, false);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UQChatControllerAC.h"
#include "device/Location.h"
#include "foundation/Value.h"
#include "graphics/Image.h"
#include "kvxIDCardCapture.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ImagePickerController.h"
#include "ui/RefreshControl.h"
#include "ui/ViewController.h"
#include "web/WebView.h"

class CameraController;
class CardViewController;

// The settings (system settings) of the account-opening site: its base address, pages
// given as a path alone load from it and its host may use native actions; further hosts
// ("host" or "host:port", ";"-separated); the base address of the reward page.
inline constexpr const char* kQuvelSiteURLKey = "KHWebSiteURL";
inline constexpr const char* kQuvelHostsKey = "KHWebHosts";
inline constexpr const char* kQuvelRewardSiteKey = "KHRewardSiteURL";
inline constexpr const char* kQuvelSiteURLDefault = "https://kh.kvxmobile.example";
inline constexpr const char* kQuvelRewardSiteDefault = "https://www.kvxmobile.example";
inline constexpr const char* kQuvelRewardPath = "/m/wx/#!/dorvaniSkip/receiveAward.html";
// The page a container made without an address opens, on the site.
inline constexpr const char* kQuvelDefaultPagePath = "/khweb/index.htm?channel=app";
inline constexpr const char* kQuvelAppVersion = "2.1.007";
inline constexpr const char* kQuvelNetworkError = "网络异常,请检查您的网络";
inline constexpr const char* kQuvelLoadFailedNote = "页面加载失败，请检查网络后点击重试";
// Asked when 关闭 would leave the flow in the middle.
inline constexpr const char* kQuvelCloseQuestion = "确定退出开户吗？已完成的步骤会保留，下次进入可继续办理。";
// A page load that has not ended by then (the dispatch clock) fails with the notice above.
inline constexpr int kQuvelLoadTimeoutSeconds = 60;
// A page load whose site has not begun to answer by then (nothing committed: a site that
// took the request and is silent) fails the same way, long before the whole load's limit.
inline constexpr int kQuvelAnswerTimeoutSeconds = 10;

// The optional owner of the screen.
class QuvelWebViewControllerProtocol {
 public:
  virtual ~QuvelWebViewControllerProtocol() = default;
  // false: not implemented (the screen closes itself).
  virtual bool goBackLastViewController() { return false; }
};

class QuvelWebViewNavigationViewController : public ui::NavigationController {
 public:
  std::string className() const override { return "QuvelWebViewNavigationViewController"; }
  void loadView() override;
  void viewDidLoad() override;
};

class QuvelWebViewController : public ui::ViewController,
                               public web::WebViewDelegate,
                               public ui::ImagePickerControllerDelegate,
                               public ui::GestureRecognizerDelegate,
                               public UQChatResultDelegate,
                               public kvxIDCardPageHost {
 public:
  QuvelWebViewController();
  ~QuvelWebViewController() override;
  std::string className() const override { return "QuvelWebViewController"; }
  void initWithUrl(const std::string& address);

  struct SnapShot {
    web::URLRequest request;
    ui::ViewPtr snapShotView;
  };

  std::string libraryType;
  std::shared_ptr<ui::AlertController> sheet;
  std::shared_ptr<ui::RefreshHeader> refreshContr;
  bool isSwipingBack = false;
  std::string url;
  const std::shared_ptr<web::WebView>& webView();
  cg::Color progressViewColor{24 / 255.0, 112 / 255.0, 210 / 255.0};
  std::shared_ptr<CameraController> cameraVC;
  std::shared_ptr<CardViewController> autoVC;
  ui::ImagePickerControllerPtr imagePickerController;
  std::weak_ptr<QuvelWebViewControllerProtocol> delegate;
  const ui::BarButtonItemPtr& customBackBarItem();
  const ui::BarButtonItemPtr& closeButtonItem();
  const ui::BarButtonItemPtr& connectButtonItem();
  const std::shared_ptr<ui::ProgressView>& progressView();
  std::shared_ptr<dev::LocationManager> locationMgr;
  std::vector<SnapShot> snapShotsArray;
  ui::ViewPtr currentSnapShotView, prevSnapShotView, swipingBackgoundView;
  std::shared_ptr<ui::PanGestureRecognizer> swipePanGesture;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void getNewAgent();
  void loadURL();
  void reloadWebView();
  const std::shared_ptr<ui::Button>& failedNote() const { return failedNote_; }
  void addCCEaseRefresh();
  void dropViewDidBeginRefreshing();
  void updateNavigationItems();
  void customBackItemClicked();
  void closeItemClicked();
  void connectItemClicked();
  void pushCurrentSnapshotViewWithRequest(const web::URLRequest& request);
  void startPopSnapshotView();
  void popSnapShotViewWithPanGestureDistance(double distance);
  void endPopSnapShotView();
  void swipePanGestureHandler(ui::PanGestureRecognizer& g);
  // The swipe runs beside the page's own scrolling.
  bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
    return true;
  }
  // The sheet's choice: 0 automatic scan, 1 still shot, 2 album.
  void captureChoice(int64_t index);

  // --- the web view's delegate ---
  bool shouldStartLoadWithRequest(web::WebView& view, const web::URLRequest& r, web::NavigationType t) override;
  void webViewDidStartLoad(web::WebView& view) override;
  void webViewDidCommitLoad(web::WebView& view) override;
  void webViewDidFinishLoad(web::WebView& view) override;
  void didFailLoadWithError(web::WebView& view, const web::WebError& e) override;
  void webViewDidStartResource(web::WebView& view, uint64_t id, const std::string& address) override;
  void webViewDidFinishResource(web::WebView& view, uint64_t id, bool failed) override;

  // "k=v&&k=v" (GetRequestPram2: "&") into pairs split at each pair's first "="; pairs
  // without "=" are skipped, a later key replaces an earlier one.
  static ns::Dictionary GetRequestPram(const std::string& text);
  static ns::Dictionary GetRequestPram2(const std::string& text);
  // The number of an action link ("http://action:10051/?..." gives "10051"): the digits
  // after "http://action:" up to "/" or "?"; nullopt for anything else.
  static std::optional<std::string> actionNumber(const std::string& link);
  // The start address: the address, the escaped device suffix and "&av=2.1.007".
  static std::string startAddress(const std::string& address, const std::string& model, const std::string& version,
                                  const std::string& carrier, const std::string& network);
  // A title over 10 characters: its first 9 and "…".
  static std::string shortTitle(const std::string& title);
  // Whether a page (or frame) at that address or origin may use the native actions.
  static bool pageMayUseActions(const std::string& pageURL);
  // The album picture's tag, the pixels kept.
  static cg::ImagePtr fixOrientation(const cg::ImagePtr& image);
  static std::vector<uint8_t> compressImageWith(const cg::Image& image, float width, float height);
  // The plug-in list's keys, sorted as numbers.
  static std::vector<std::string> pluginNumbers();

  void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                  const ui::ImagePickerMediaInfo& info) override;
  void ImageByOCR(const std::string& script) override;
  void jqChatDelegateResult(const std::string& result, const std::string& userId, bool isDone,
                            const std::string& statusCode) override;

  // Tests: the pages of containers made from now on load headless.
  static void setHeadlessPagesForTesting(bool headless);
  // Tests: every flow starts afresh.
  static void forgetProgressForTesting();
  // Tests: what memory holds of the flows is dropped, as at a new start (read from the home again).
  static void reloadProgressForTesting();
  // The capture screen the sheet pushed last, the call screen presented last (tests).
  std::weak_ptr<ui::ViewController> lastCapture, lastCall;
  // The question 关闭 asks in the middle of the flow (while it is shown).
  std::shared_ptr<ui::AlertController> closeQuestion;
  // Told when an album photo holds no ID card (while it is shown).
  std::shared_ptr<ui::AlertController> albumRefusal;

 private:
  bool actionLink(web::WebView& view, const web::URLRequest& r);
  void closeScreen();
  cg::Color barTint() const;
  void runScript(const std::string& script);
  cg::ImagePtr snapshotImage();
  std::shared_ptr<QuvelWebViewController> self();
  void loadEnded();
  void loadTimedOut(uint64_t load);

  std::shared_ptr<web::WebView> webView_;
  ui::BarButtonItemPtr back_, close_, connect_;
  std::shared_ptr<ui::ProgressView> progress_;
  // Over the page while its load failed (a white page says nothing); a tap loads again.
  std::shared_ptr<ui::Button> failedNote_;
  // The failure's toast: a retry takes it away with the note, so it never lies over the
  // page the retry loads.
  std::weak_ptr<ui::View> failedToast_;
  void showLoadFailed(bool show);
  // The load that failed: the engine may finish an error page of its own for it after.
  bool loadFailed_ = false;
  std::string pendingCaptureParams_;
  bool started_ = false;  // the start address is built
  bool loading_ = false;
  uint64_t loadNumber_ = 0;  // counts the page loads, so a time-out knows its own
  bool committed_ = false;   // the current load's site has begun to answer
  // The page last asked for (a step's link, the start): what the failure note's retry loads.
  std::optional<web::URLRequest> asked_;
  uint64_t resourcesStarted_ = 0, resourcesDone_ = 0;
  // The flow's progress, kept for this run of the app by start address: the page reached
  // and the results the pages were given (pictures, read fields, the witness verdict), run
  // again when their page loads again (返回 from a later step, or the flow opened again).
  std::string progressKey_;
  std::string captureSide_;  // the side the capture screen shown last takes
  void keepResult(const std::string& slot, const std::string& script);
  void pageShown(const std::string& address);
};

// Registers "QuvelWebViewController" (with "initWithUrl:"), "QuvelWebViewNavigationViewController",
// "LoadingGifManager" (class operation "sharedManager"; "show", "hide") and
// "PLWAUIImagePicker" ("setImageBase64:", "openPhontoFuntionWithPresentVC:") by name, as
// the page router makes them, and the video witness's call screen
// (kvxRegisterVideoWitnessScreens).
void kvxRegisterAccountOpeningScreens();
