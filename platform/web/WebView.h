#pragma once
// The web view surface the hybrid pages use. With a display it runs the web engine
// (WebKitGTK, offscreen, on the main thread): pages load, run their scripts, and show in
// the view's layer as a snapshot of what the engine drew. Without a display (or after
// setHeadless) it is headless: pages are fetched over the HTTP client and kept as text,
// scripts are answered only by a hook a test sets. Both say the same things to the
// delegate, in the same order.
//
// Promises: every delegate call, completion and native function runs on the main thread
// (completions posted on the main queue). Navigations the program starts (loads, reload,
// back, forward, followLink) ask the delegate before returning; navigations the page
// starts (links, forms, scripts, redirects) ask it when the engine decides. A page's call
// of a native function returns a Promise of the answer text: the engine has no
// synchronous call from a page into the program.
//
//   auto view = std::make_shared<web::WebView>(cg::Rect{0, 0, 375, 667});
//   view->setDelegate(browser);  // a web::WebViewDelegate
//   view->customUserAgent = "lumivest " + web::WebView::engineUserAgent();
//   view->addScriptFunction("MyWebView", "kvxCallNativeFuctionFromWeb", [](const web::ScriptCall& c) {
//     return bridge.call(c.textArgument(0), c.textArgument(1));  // optional text; nullopt is null
//   });
//   view->loadRequest({"http://localhost:8080/index.html"});
//   // page: const v = await MyWebView.kvxCallNativeFuctionFromWeb("reqlocal", "{}");
//   view->evaluateJavaScript("document.title", [](auto& result, auto& error) { ... });
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "net/HttpClient.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace ui {
class TextField;
class TextFieldDelegate;
}  // namespace ui

namespace web {

struct URLRequest {
  URLRequest() = default;
  URLRequest(std::string u) : url(std::move(u)) {}  // NOLINT: a URL reads as a request
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 60;
  // A page's navigation: the origin of the frame that asked ("https://kh.example:443", as
  // net::browserOriginOf writes it), read by the engine's own script world or, for the
  // engine's own decisions, the page's when every frame it holds is of its origin. Empty
  // when not known: the program's loads, and a page holding a frame of another origin.
  std::string frameOrigin;
};

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// code -999: the load was cancelled (stopLoading, or a newer navigation).
struct WebError {
  int64_t code = 0;
  std::string description;
  std::string url;
};
inline constexpr int64_t kWebErrorCancelled = -999;
// The navigation rule refused the program's load (a page of this machine that is neither an
// app page nor a configured server): nothing was asked of the address.
inline constexpr int64_t kWebErrorNotAllowed = 101;
// The user default whose text is every web view's agent (unless the view sets its own).
inline constexpr const char* kUserAgentDefaultsKey = "UserAgent";

class WebView;
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // The request's url is the link's text as the page wrote it when it has a scheme
  // ("http://tel:13800000000"), else the absolute URL. false: nothing loads.
  virtual bool shouldStartLoadWithRequest(WebView&, const URLRequest&, NavigationType) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void didFailLoadWithError(WebView&, const WebError&) {}
  // Each resource of a page (the page itself included): started, then finished or failed.
  virtual void webViewDidStartResource(WebView&, uint64_t /*id*/, const std::string& /*url*/) {}
  virtual void webViewDidFinishResource(WebView&, uint64_t /*id*/, bool /*failed*/) {}
  // The page's alert(); the page goes on once this returns.
  virtual void runJavaScriptAlert(WebView&, const std::string& /*message*/) {}
  // The page's confirm(): the page waits until answer is called (at once or later, once).
  virtual void runJavaScriptConfirm(WebView&, const std::string& /*message*/, std::function<void(bool)> answer) {
    answer(false);
  }
  // The page's prompt(): the page waits until answer is called (at once or later, once);
  // nullopt is the dismissed box, which the page sees as null.
  virtual void runJavaScriptTextInputPanel(WebView&, const std::string& /*message*/, const std::string& /*defaultText*/,
                                           std::function<void(std::optional<std::string>)> answer) {
    answer(std::nullopt);
  }
  // The first answer of a navigation arrived: the new page replaces the old one from here
  // (before its finish).
  virtual void webViewDidCommitLoad(WebView&) {}
  // A load that ended before its page committed (no server, an error status without the
  // engine, a cancel); by default told as any other failure.
  virtual void didFailProvisionalLoadWithError(WebView& view, const WebError& e) { didFailLoadWithError(view, e); }
  // A new window the page asks for (a link with a target of its own, window.open) after
  // shouldStartLoadWithRequest allowed it. nullopt (the default, not handled): it loads in
  // this view. A view: the request loads in that one instead, which this view keeps while
  // it lives; nullptr: nothing opens.
  virtual std::optional<std::shared_ptr<WebView>> createWebViewWithConfiguration(WebView&, const URLRequest&,
                                                                                 NavigationType) {
    return std::nullopt;
  }
};

struct ScriptMessage {
  std::string name;
  ns::Value body;
};

// A page's call of a native function.
struct ScriptCall {
  std::string object;  // "" for a plain function
  std::string function;
  ns::Array arguments;  // the page's arguments as JSON values (undefined is null)
  std::string origin;   // the calling page's origin ("http://127.0.0.1:8080", "null")
  bool mainFrame = true;
  // The argument's text: a text as it is, another value as its JSON, "" when missing.
  std::string textArgument(size_t i) const;
};
using NativeFunction = std::function<std::optional<std::string>(const ScriptCall&)>;

// The cookie store every web view shares (the engine's, or a list of its own when
// headless; while no page is up the engine's are kept in the process, and the engine gets
// them back with the next page). Calls wait for the engine (bounded) by running the main loop.
struct Cookie {
  std::string name, value, domain, path = "/";
  std::optional<double> expires;  // seconds since 1970; none: a session cookie
  bool secure = false;
  bool httpOnly = false;
};
class CookieStore {
 public:
  static CookieStore& shared();
  bool setCookie(const Cookie& c);
  std::vector<Cookie> allCookies();
  void deleteAllCookies();
};

class WebView : public ui::View {
 public:
  explicit WebView(const cg::Rect& frame = cg::Rect());
  ~WebView() override;
  std::string className() const override { return "WKWebView"; }

  // Whether views run the engine (a display is there and it started); false logs once why.
  static bool engineAvailable();
  // Opens the engine's libraries on a background queue when a display is there, so that
  // the first page does not wait for them (a tenth of a second); any thread.
  static void preloadEngine();
  // The engine's own user agent (a headless one without the engine).
  static std::string engineUserAgent();
  // The one navigation rule of every view, decided by the engine on the address it is
  // about to load (links, forms, scripts, redirects, new windows and frames alike): a page
  // leads a view to this machine (any spelling of a loopback host, any port, or a file:
  // page) only when the page is one of the app's own and so is the address. isAppPage names
  // the app's own pages; unset, every page of this machine counts. Loads the program starts
  // itself keep programMayLoad.
  static void setAppPageRule(std::function<bool(const std::string& url)> isAppPage);
  // Whether a page at from may lead a view to the address to (the rule above). A host
  // counts as this machine by its spelling or when the resolver says it is one of this
  // machine's addresses. The view's own decisions (the engine's, a headless link, the
  // program's loads) wait for the resolver's answer before they ask; asked before it, a
  // name counts by its spelling alone.
  static bool pageMayLeadTo(const std::string& from, const std::string& to);
  // Addresses no view loads as a document, whoever asks (the program's own loads, links,
  // redirects, frames, new windows): the app's bridge routes, which only a page's script
  // reaches. Each refusal is logged and counted.
  // Whether the app page rule names the address one of the app's own pages (false while
  // none is registered).
  static bool appPageRuleAccepts(const std::string& url);
  static void setAppRouteRule(std::function<bool(const std::string& url)> isRoute);
  // The app's router links ("http://action:10061/?..."): addresses that name no host. No
  // view loads one or asks the resolver for its host; a page's link there is told to the
  // delegate (which runs it) and goes nowhere; the program's load of one fails with
  // kWebErrorNotAllowed.
  static void setRouterLinkRule(std::function<bool(const std::string& url)> isRouterLink);
  static bool isRouterLink(const std::string& url);
  static bool isAppRoute(const std::string& url);
  // The program's configured servers (a channel's or a service's address, the demo
  // servers): the addresses of this machine besides the app's own pages that the program
  // may load, each matched by its exact host and port. Gives back the rule it replaces.
  static std::function<bool(const std::string& url)> setConfiguredServerRule(
      std::function<bool(const std::string& url)> isConfigured);
  // The rule of a view's load the program starts (its first load and any later one):
  // never a route, and this machine (a name of it, a name that resolves here, an address
  // literal of it: loopback, unspecified or an interface's address as the machine has them
  // now) only for an app page or a configured server; without either rule registered every
  // page of this machine passes. A refused load fails with kWebErrorNotAllowed. Pending:
  // the resolver has not answered yet (the load waits for it).
  enum class ProgramLoad { Allowed, Refused, Pending };
  static ProgramLoad programMayLoad(const std::string& url, std::function<void()> whenKnown = {});
  // Whether a view's load of url may be answered from this machine (an app page, a
  // configured server, or no rule registered): the headless fetch checks the address it
  // connects to against it, whatever the first lookup said.
  static bool localPeerAllowed(const std::string& url);
  // What the app gives its own pages: a script that runs first, in the page's own world, in
  // every frame whose origin is one of origins ("http://localhost:8080") and in no other
  // frame, in every view. The provider is asked when a view starts and before each load
  // the program starts, so origins that come later count from then on.
  struct AppPageScript {
    std::vector<std::string> origins;
    std::string source;
  };
  static void setAppPageScript(std::function<AppPageScript()> provider);
  static AppPageScript appPageScript();
  // The views holding a page of the engine now, oldest first (main thread): each keeps the
  // engine's content process it draws in alive.
  static std::vector<const WebView*> engineViews();
  // This view stays headless even with a display (before its first load).
  void setHeadless(bool h);
  bool usesEngine() const;

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  void loadRequest(const URLRequest& r);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void stopLoading();
  void reload();
  void goBack();
  void goForward();
  bool canGoBack() const;
  bool canGoForward() const;
  // The addresses a goBack would go through, the oldest first.
  std::vector<std::string> backURLs() const;
  bool isLoading() const;
  std::string URL() const;
  // The page's text (headless; empty with the engine) and its title.
  const std::string& html() const { return html_; }
  std::string title() const;
  // The agent sent: customUserAgent, else the "UserAgent" user default when set or
  // registered, else the engine's own.
  std::string customUserAgent;
  std::string userAgent() const;
  // A link in the page followed: asks the delegate with LinkClicked, then loads.
  void followLink(const std::string& url, NavigationType type = NavigationType::LinkClicked);

  // Scripts. The completion runs on the main queue with the answer (null for undefined),
  // or an error text.
  using ScriptCompletion = std::function<void(const std::optional<ns::Value>& result, const std::optional<std::string>& error)>;
  void evaluateJavaScript(const std::string& script, ScriptCompletion completion = nullptr);
  // Waits for the answer, running the main loop, at most syncScriptTimeout() seconds;
  // the answer as text ("" for undefined, null, an error or the time-out, which logs).
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  static double syncScriptTimeout();
  static void setSyncScriptTimeout(double seconds);  // default 5
  // The pixels per point the engine draws pages at, so a screen drawn at that scale shows
  // them sharp (the display draws whole multiples: a fraction is rounded up, and the page
  // is shrunk to fit). The engine reads it once, when it starts: set it before the first
  // view loads. Default 1.
  static void setSnapshotScale(double scale);
  static double snapshotScale();
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  // Answers scripts in place of the engine; nothing set: the engine answers, or (headless)
  // scripts answer an error.
  void setScriptAnswerer(std::function<std::optional<ns::Value>(const std::string& script)> a) { answerer_ = std::move(a); }
  // Calls the page's function of that name with one argument and answers its result
  // (a Promise is awaited).
  void callPageFunction(const std::string& name, const ns::Value& argument, ScriptCompletion completion);

  // Native functions in every page of this view (and the current one): object "" puts
  // name on window, else window[object][name]. They return Promises of their answer.
  void addScriptFunction(const std::string& object, const std::string& name, NativeFunction f);
  void removeScriptFunction(const std::string& object, const std::string& name);
  // The native function installed under that name, or nullptr (a headless page calls it so).
  const NativeFunction* scriptFunction(const std::string& object, const std::string& name) const {
    auto it = functions_.find({object, name});
    return it == functions_.end() ? nullptr : &it->second;
  }

  using MessageHandler = std::function<void(const ScriptMessage&)>;
  // window.webkit.messageHandlers.NAME.postMessage(body) of the page's scripts.
  void addScriptMessageHandler(const std::string& name, MessageHandler h);
  void removeScriptMessageHandler(const std::string& name);
  // The page posts to a handler (as a page script would); false when no handler has the name.
  bool postMessageFromPage(const std::string& name, const ns::Value& body);

  // The page's scroll view: its offset and content size follow the page; an offset set
  // by the program scrolls the page.
  ui::ScrollView& scrollView() const { return *scrollView_; }
  // The last snapshot of the page drawn in the layer, and how many were taken.
  cg::ImagePtr pageSnapshot() const { return snapshot_; }
  uint64_t snapshotCount() const { return snapshotCount_; }
  // A snapshot is being taken, or asked for after it: what shows is not yet the page at rest.
  bool snapshotInFlight() const;
  void takeSnapshot();
  // Text for the page's focused field (what the keyboard types); Return presses Enter.
  void insertText(const std::string& text);
  void pressReturn();
  // The text field that is first responder while a page field has the focus, so typing
  // (the test driver's, the desktop host's) reaches the page.
  ui::TextField* textInputProxy() const;
  bool pageFieldFocused() const { return pageFieldFocused_; }

  // The HTTP status of the answer the page shown came with: 0 for a page of local text or
  // none yet. A page of an error status (400 or more) is drawn as a browser draws it, and
  // its load is then told as failed (after the commit, code = the status) instead of finished.
  int64_t httpStatus() const { return httpStatus_; }

  // How many navigations of its pages the navigation rule refused in this view.
  uint64_t refusedNavigations() const { return refusedNavigations_; }
  // Test support: ends the view's web process as a crash would.
  void terminateWebProcessForTesting();
  // Runs the main loop until pred holds or seconds of real time pass.
  static bool waitFor(const std::function<bool()>& pred, double seconds = 10);

  void setFrame(const cg::Rect& f) override;
  void setBounds(const cg::Rect& b) override;
  void drawRect(const cg::Rect& rect) override;
  void layoutSubviews() override;
  void didMoveToWindow() override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& t, const ui::Event& e) override;
  // A touch that moved farther than this (points) is a drag: it scrolls or pulls the page,
  // the page gets no more of its moves, and its lift (or a cancelled touch) releases the
  // button off the page, so the page takes no click from it; only a tap opens a link.
  static constexpr double kTapSlop = 10;

  struct Page;  // the engine's side (WebEngine.cpp)

 private:
  // The heap's freed pages back to the system, a moment after the last engine page went.
  static void giveBackFreedMemory();
  friend struct Page;
  struct Entry {
    URLRequest request;
    std::string url;
    std::optional<std::string> html;  // loaded from a string
  };
  void start(const Entry& e, NavigationType type, bool addToHistory, std::optional<int64_t> moveTo);
  // An error status's load, drawn: told as failed; false otherwise.
  bool failedStatus();
  void commit();
  void finish(const std::string& html, const std::string& url);
  void fail(const WebError& e, bool provisional);
  // A new window the delegate allowed: true when it is to load in this view.
  bool openNewWindow(const URLRequest& r, NavigationType t);
  bool askDelegate(const URLRequest& r, NavigationType t);
  // The shared URL cache emptied since the last load: the engine drops its cache too.
  static void honourURLCacheClears();
  Page* page();  // created on first use when the engine runs
  std::optional<std::string> callNative(const ScriptCall& c);
  void pageGeometry(double x, double y, double w, double h);
  void pageFocus(bool editable);
  void snapshotTaken(cg::ImagePtr img);
  void pageScrolledByProgram(cg::Point p);
  void sendMouse(const ui::TouchSet& t, int kind);
  void releaseOffPage();
  cg::Point touchStart_;
  bool touchDragged_ = false;

  std::weak_ptr<WebViewDelegate> delegate_;
  std::vector<Entry> history_;
  int64_t index_ = -1;
  std::string html_;
  net::HttpTaskId task_ = 0;
  bool pendingLocal_ = false;
  bool headless_ = false;
  bool loading_ = false;
  int64_t httpStatus_ = 0;
  uint64_t generation_ = 0;
  std::vector<std::string> scripts_;
  std::function<std::optional<ns::Value>(const std::string&)> answerer_;
  std::map<std::string, MessageHandler> handlers_;
  std::map<std::pair<std::string, std::string>, NativeFunction> functions_;
  std::unique_ptr<Page> page_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::TextField> inputProxy_;
  std::shared_ptr<ui::TextFieldDelegate> inputDelegate_;
  bool pageFieldFocused_ = false;
  uint64_t refusedNavigations_ = 0;
  uint64_t programLoads_ = 0;  // loads and links asked, so one waiting for the resolver yields to a newer
  cg::ImagePtr snapshot_;
  uint64_t snapshotCount_ = 0;
  std::vector<std::shared_ptr<WebView>> newWindows_;  // views the delegate gave for new windows
};

}  // namespace web
