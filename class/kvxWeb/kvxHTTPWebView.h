#pragma once
// The in-app browser: a plain view holding a stack of page views (one per opened page path),
// loading remote pages, pages of the local servers (with their check pair and the launch's
// page secret) and HTML text into them, running scripts in the top page, and passing every
// navigation of every page through its link filter: an https pre-load for the first https
// navigation, the browser's own stage, the owner's, a subclass's, then the final stage.
//
// Promises: main queue only. The pre-load's completion arrives on the main queue. The bridge
// names ("MyWebView", "onWebdataEncrypt") answer only pages of the local servers or of the
// configured trusted origins, and page links that run native functions ("http://action:",
// "http://tradeaction:") are taken only from such pages, asked by the page's own frame
// (web::URLRequest::frameOrigin); others are dropped and logged.
// Page views are never made before the first load; the browser keeps them until they are
// closed or it goes away.
//
//   auto browser = std::make_shared<kvxHTTPWebView>(cg::Rect{0, 64, 375, 603});
//   browser->initdata();
//   browser->setKvxDelegate(screen);                    // a kvxHTTPWebViewDelegate
//   browser->setLocalWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/kh/index.htm"));
//   browser->setWebURL("/news/list.htm?code=($stockcode)");  // placeholders filled
//   browser->OnReturnBack();                             // history, then the page stack
//   browser->kvxRunJavaScriptFromNative("refresh", ns::Value(ns::Dictionary{}));
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxAppRoutes.h"
#include "kvxSocketDataDelegate.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/View.h"
#include "web/WebView.h"

class kvxHTTPWebView;

// Filter result codes: 8 decided, 1 may load.
inline constexpr int32_t kvxFilterGoOn = 5, kvxFilterRefused = 10, kvxFilterDone = 0;
// What the user is told when the app does not open an address in its views (a listener of
// this machine that is neither an app page nor a configured server, a router host spelt
// otherwise).
inline constexpr const char* kvxPageNotAllowedText = kvxAddressNotOpenedText;

// What the owner of a browser hears. Every operation is optional (the defaults say
// "not implemented" where the browser asks).
class kvxHTTPWebViewDelegate {
 public:
  virtual ~kvxHTTPWebViewDelegate() = default;
  // Bottom pages going back must not close; nullopt: not implemented (0).
  virtual std::optional<uint64_t> kvxWebViewIsRoot(kvxHTTPWebView&) { return std::nullopt; }
  virtual void kvxWebViewCanGoBack(kvxHTTPWebView&) {}
  virtual void kvxWebView_withTitle(kvxHTTPWebView&, const std::string& /*title*/) {}
  virtual void kvxWebView_addSubView(kvxHTTPWebView&, web::WebView& /*page*/) {}
  virtual void kvxWebViewDidFinishLoad_fail(kvxHTTPWebView&, bool /*failed*/) {}
  // The owner's stage of the link filter; nullopt: not implemented.
  virtual std::optional<int32_t> kvxWebView_withMsg(kvxHTTPWebView&, const std::string& /*link*/,
                                                     const web::URLRequest&, web::NavigationType) {
    return std::nullopt;
  }
  virtual void webViewAddRefreshAction_tip(kvxHTTPWebView&, const std::string& /*result*/) {}
  virtual void kvxSetWebViewCookieWithRequest(const web::URLRequest&) {}
  // Of kvxWebView's owners.
  virtual std::optional<bool> kvxOnSwipe_andView(ui::SwipeGestureRecognizer&, kvxHTTPWebView&) { return std::nullopt; }
  virtual std::optional<bool> DealToolClick(kvxHTTPWebView&) { return std::nullopt; }
  virtual std::optional<bool> DoSendFXCP(int64_t /*score*/) { return std::nullopt; }
  virtual std::optional<bool> setRiskSign(const std::string& /*params*/) { return std::nullopt; }
};

// A page view: counts the resources of its loads for the progress bar and keeps where the
// last tap ended (the page keyboard places itself there).
class kvxUIWebView : public web::WebView {
 public:
  explicit kvxUIWebView(const cg::Rect& frame) : web::WebView(frame) {}
  std::string className() const override { return "kvxUIWebView"; }
  int32_t ntotals = 0, nreces = 0;
  cg::Point lastPoint, preEditPoint;
  // A page made again as it was: the addresses still to load, its history first, and where
  // it goes back to once the last has loaded.
  bool restoring = false;
  std::vector<std::string> restoreHistory, restoreQueue;  // all its addresses, those still to load
  std::optional<cg::Point> offsetAfterLoad;
  std::shared_ptr<ui::TapGestureRecognizer> tap;
};

// The one progress line under the title bar of every browser.
class kvxUIWebViewProgressBar : public ui::ProgressView {
 public:
  explicit kvxUIWebViewProgressBar(const cg::Rect& frame);
  std::string className() const override { return "kvxUIWebViewProgressBar"; }
  static std::shared_ptr<kvxUIWebViewProgressBar> getShareInstance();
  static void resetForTests();
  // Takes the value when animated or when it exceeds the current one (never back otherwise).
  void setProgress(double value, bool animated);
  void hideWithFadeOut();
  void placeBar();
  void drawRect(const cg::Rect& rect) override;
  bool hideTimerRunning() const { return animationTimerOn_; }
  cg::Color _tintColor;

 private:
  bool animationTimerOn_ = false;
  uint64_t timerGeneration_ = 0;
};

class kvxHTTPWebView : public ui::View, public web::WebViewDelegate, public kvxSocketDataDelegate {
 public:
  explicit kvxHTTPWebView(const cg::Rect& frame = cg::Rect());
  ~kvxHTTPWebView() override;
  std::string className() const override { return "kvxHTTPWebView"; }
  // The initial values, the shared progress bar (when "kvxapp_http_progbarshow" is above 0).
  virtual void initdata();

  void setKvxDelegate(std::weak_ptr<kvxHTTPWebViewDelegate> d) { kvxDelegate_ = std::move(d); }
  std::shared_ptr<kvxHTTPWebViewDelegate> kvxDelegate() const { return kvxDelegate_.lock(); }

  // --- loading ---
  virtual void setWebURL(const std::string& url);
  virtual void setLocalWebURL(const std::string& url);
  void LoadHtmlData(const std::string& html);
  // true: already dealt with the URL (a kept page moved to the top).
  bool setWebView(const std::string& url);
  void CreateWebView(const std::string& key);
  void setWebViewRequest(kvxUIWebView& page, const std::string& url);
  virtual void kvxSetNextUrl(bool) {}
  void RefreshWebView(int32_t index);

  // --- stack and navigation ---
  bool IsHaveWebView() const { return !_ayWebView.empty(); }
  const std::vector<std::shared_ptr<kvxUIWebView>>& GetAyWebViews() const { return _ayWebView; }
  const std::vector<std::string>& GetAyWebUrls() const { return _ayWebUrl; }
  std::shared_ptr<kvxUIWebView> getCurWebView() const;
  std::optional<std::string> getCurWebViewUrl() const;
  std::shared_ptr<kvxUIWebView> webViewWithURL(const std::string& url) const;
  bool canReturnBack();
  virtual bool OnReturnBack();
  void closeCurHTTPWebView();
  void closeAllHTTPWebView();
  void returnRootWebView() { returnRootWebViewEx(true); }
  void returnRootWebViewEx(bool runScript);
  bool closeHttpWebViewWithOut(const std::shared_ptr<kvxUIWebView>& keep);
  // A page of the stack given up: its key in the stack, the address it showed and where it
  // was scrolled to.
  struct KeptPage {
    std::string key, url;
    cg::Point offset;
    std::vector<std::string> back;  // the page's own history before it, the oldest first
  };
  // Gives up every page view (and with the last of them the web engine's process) and
  // answers what makes the stack again as it was; restorePages loads them anew, each through
  // its history (out of sight) to its address, and scrolls each back once loaded.
  std::vector<KeptPage> releasePages();
  void restorePages(const std::vector<KeptPage>& pages);
  void setFrame(const cg::Rect& f) override;
  void stopLoad();
  void scrollToTop();
  void setScrollEnable(bool on);
  std::string getWebTitle();
  virtual void webViewDidCloseActiveIndicator(web::WebView&) {}

  // --- scripts ---
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& script, bool decode = true);
  // nullopt for an empty or non-identifier name, or without a page.
  std::optional<std::string> kvxRunJavaScriptFromNative(const std::string& name, const ns::Value& data);
  // The page script boxes.
  static void kvxWebViewShowAlert(const std::string& message);
  static bool kvxWebViewConfirm(const std::string& message);

  // --- quote refresh ticks ---
  void onSetViewRequest(bool on) { _bRequest = on; }
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  void dealRefreshTimer();

  // --- the link filter ---
  bool shouldStartLoadWithRequest(web::WebView& page, const web::URLRequest& r, web::NavigationType t) override;
  virtual int32_t onPrekvxWebURL(web::WebView& page, const std::string& link, const web::URLRequest& r,
                                 web::NavigationType t);
  virtual int32_t onkvxWebURL(web::WebView&, const std::string&, const web::URLRequest&, web::NavigationType) {
    return kvxFilterGoOn;
  }
  virtual int32_t onfinishkvxWebURL(web::WebView& page, const std::string& link, const web::URLRequest& r,
                                    web::NavigationType t);
  // Whether a page at that URL (or origin) may use the bridge names and native page links:
  // pages of a running local server or of the trusted origins ("kvxapp_trusted_origins" of
  // "kvxapphttp", "|"-separated).
  static bool kvxIsTrustedPage(const std::string& url);
  // Navigations to this machine: a page's keep to the web views' rule (only the app's own
  // pages lead to the app's own pages); the app's own loads reach the local pages' host
  // only for a local page; false refuses (logged).
  bool mayNavigateToLocalHost(web::WebView& page, const web::URLRequest& r);
  // A local page's "/reqaction?action=..." navigation run as the native action; true when
  // it was one (the navigation is then dropped; one that another frame than the page
  // asked for is dropped without running).
  bool runLocalActionLink(web::WebView& page, const web::URLRequest& r);
  // The page a navigation comes from may run native links, and the frame that asked is that
  // page (the app's own loads aside; logged when not).
  bool pageMayRunNativeLinks(web::WebView& page, const web::URLRequest& r, const std::string& link);

  // --- page view events ---
  void webViewDidStartLoad(web::WebView& page) override;
  void webViewDidFinishLoad(web::WebView& page) override;
  void didFailLoadWithError(web::WebView& page, const web::WebError& e) override;
  void webViewDidStartResource(web::WebView& page, uint64_t id, const std::string& url) override;
  void webViewDidFinishResource(web::WebView& page, uint64_t id, bool failed) override;
  void runJavaScriptAlert(web::WebView& page, const std::string& message) override;
  void runJavaScriptConfirm(web::WebView& page, const std::string& message, std::function<void(bool)> answer) override;
  void webView_didReceive_totals(kvxUIWebView& page, int32_t finished, int32_t started);
  // "MyWebView" and "onWebdataEncrypt" in the page, when it is trusted.
  void addJSContextDeal(web::WebView& page);

  // The https pre-load's trust anchors (DER or PEM); empty: the system's store.
  static void setPreloadTrustAnchors(std::vector<ns::Data> anchors);
  // The agent every page view sends: "lumivest " and the engine's own.
  static const std::string& kvxUserAgent();
  // Tests: page views made from now on are headless.
  static void setHeadlessPages(bool headless);

  // State (names as the owners use them).
  bool _bGoBack = false, isAuthed = false, _bShowProcess = false, _bRequest = false;
  bool bounces = true, bnewviews = true, bblackground = true, bNotDelete = false;
  bool bScalesPageToFit = false, bLoadFinished = false, bContentInsetAdjustNever = false;
  std::string strJsGoBack = "GoBackOnLoad();";
  std::optional<cg::Color> clBackground;
  std::optional<web::URLRequest> riginRequest;
  // How many https pre-loads ran (for the owners' diagnostics and tests).
  int32_t preloadCount = 0;

 protected:
  std::shared_ptr<kvxHTTPWebView> selfRef() { return std::static_pointer_cast<kvxHTTPWebView>(shared_from_this()); }
  void removePage(size_t index, bool stop);
  void reportTitle(web::WebView& page);
  void runFilterStagesAfterFirst(web::WebView& page, const std::string& link, const web::URLRequest& r,
                                 web::NavigationType t);
  void startPreload(web::WebView& page, const web::URLRequest& r);
  void preloadFinished(const std::string& finalURL);
  // The next address of a page being made again loaded; false once it is whole (then shown
  // and scrolled back).
  bool continueRestore(kvxUIWebView& page);

  std::weak_ptr<kvxHTTPWebViewDelegate> kvxDelegate_;
  std::vector<std::shared_ptr<kvxUIWebView>> _ayWebView;
  std::vector<std::string> _ayWebUrl;
  // Set while the app itself starts a load of a page view.
  bool appLoad_ = false;
};

// Registers "kvxHTTPWebView", "kvxUIWebView" and the operations other layers call by name
// ("closeCurHTTPWebView", "kvxStringByEvaluatingJavaScriptFromString:", "getCurWebView").
void kvxRegisterHTTPWebView();

// Makes the local pages of the running servers the app's own pages of every web view's
// navigation rule (web::WebView::setAppPageRule), and gives the frames of their origins the
// page function kvxFetch (fetch() with the page secret in the "X-KVX-Page-Secret" header for
// the page's own origin only; web::WebView::setAppPageScript); idempotent, main thread.
void kvxRegisterWebNavigationRule();
// The app's load of the URL: a local page's carries the page secret in a request header.
web::URLRequest kvxLocalPageRequest(const std::string& url);
