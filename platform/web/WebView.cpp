#include "WebView.h"

#include <cmath>
#include <utility>

#include <algorithm>
#include <cctype>
#include <malloc.h>
#include <mutex>

#include "WebEngine.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "graphics/Context.h"
#include "foundation/Text.h"
#include "net/LocalHost.h"
#include "ui/ApplicationDelegate.h"
#include "ui/TextInput.h"

namespace web {

namespace {

double gSyncScriptTimeout = 5;

// The page's scroll view: offsets the program sets scroll the page; offsets the page
// reports are taken without scrolling it back.
class PageScrollView : public ui::ScrollView {
 public:
  explicit PageScrollView(std::function<void(cg::Point)> scrolled) : scrolled_(std::move(scrolled)) {}
  std::string className() const override { return "WKScrollView"; }
  bool fromPage = false;

 protected:
  void contentOffsetChanged() override {
    if (!fromPage && scrolled_) scrolled_(contentOffset());
  }

 private:
  std::function<void(cg::Point)> scrolled_;
};

// Passes what the keyboard types into the proxy field on to the page.
struct InputForwarder : ui::TextFieldDelegate {
  std::weak_ptr<WebView> view;
  bool textFieldShouldChangeCharacters(ui::TextField&, ns::Range, const std::string& replacement) override {
    if (auto v = view.lock(); v && !replacement.empty()) v->insertText(replacement);
    return false;
  }
  bool textFieldShouldReturn(ui::TextField&) override {
    if (auto v = view.lock()) v->pressReturn();
    return false;
  }
};

// Headless cookies: the list native code keeps when no engine runs.
std::mutex gCookieMutex;
std::vector<Cookie> gCookies;

}  // namespace

std::string ScriptCall::textArgument(size_t i) const {
  if (i >= arguments.size() || arguments[i].isNull()) return {};
  if (arguments[i].isText()) return arguments[i].stringValue();
  auto j = ns::toJson(arguments[i]);
  return j.text.value_or("");
}

CookieStore& CookieStore::shared() {
  static CookieStore s;
  return s;
}

bool CookieStore::setCookie(const Cookie& c) {
  if (c.name.empty() || c.domain.empty()) return false;
  if (WebView::engineAvailable()) return WebView::Page::setCookie(c);
  std::lock_guard l(gCookieMutex);
  std::erase_if(gCookies, [&](const Cookie& o) { return o.name == c.name && o.domain == c.domain && o.path == c.path; });
  gCookies.push_back(c);
  return true;
}

std::vector<Cookie> CookieStore::allCookies() {
  if (WebView::engineAvailable()) return WebView::Page::allCookies();
  std::lock_guard l(gCookieMutex);
  return gCookies;
}

void CookieStore::deleteAllCookies() {
  {
    std::lock_guard l(gCookieMutex);
    gCookies.clear();
  }
  if (WebView::engineAvailable()) WebView::Page::deleteAllCookies();
}

bool WebView::engineAvailable() { return Page::start(); }

std::string WebView::engineUserAgent() {
  return engineAvailable() ? Page::defaultUserAgent() : std::string("Mozilla/5.0 (Linux) kvxapp WebView");
}

double WebView::syncScriptTimeout() { return gSyncScriptTimeout; }
void WebView::setSyncScriptTimeout(double seconds) { gSyncScriptTimeout = seconds > 0 ? seconds : 5; }
namespace {
double gSnapshotScale = 1;
}  // namespace
double WebView::snapshotScale() { return gSnapshotScale; }
void WebView::setSnapshotScale(double scale) { gSnapshotScale = scale >= 1 && scale <= 4 ? scale : 1; }

bool WebView::waitFor(const std::function<bool()>& pred, double seconds) {
  return gcd::runMainLoopUntil(pred, gcd::seconds(seconds));
}

namespace {
std::vector<const WebView*>& engineViewList() {
  // Never destroyed: views a static keeps alive leave it during the exit.
  static auto* views = new std::vector<const WebView*>;
  return *views;
}
}  // namespace

std::vector<const WebView*> WebView::engineViews() { return engineViewList(); }

WebView::WebView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::white());
  scrollView_ = std::make_shared<PageScrollView>([this](cg::Point p) { pageScrolledByProgram(p); });
  scrollView_->setFrame(bounds());
  scrollView_->setBackgroundColor(std::nullopt);
  scrollView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  // Touches go to the page (as mouse events), not to the scroll view's own drags.
  scrollView_->setUserInteractionEnabled(false);
  addSubview(scrollView_);
}

WebView::~WebView() {
  if (task_) net::HttpClient::shared().cancel(task_);
  const bool lastEnginePage = page_ && std::erase(engineViewList(), this) && engineViewList().empty();
  page_.reset();
  if (lastEnginePage) giveBackFreedMemory();
}

void WebView::giveBackFreedMemory() {
  // The engine's side of its pages is freed in many small blocks over the following moments;
  // the allocator keeps them for the process unless told. Once, a moment after the last page
  // (the latest last page: a timer dropped unrun leaves nothing waiting for it).
  static uint64_t latest = 0;
  const uint64_t mine = ++latest;
  gcd::after(gcd::seconds(1), gcd::mainQueue(), [mine] {
    if (mine != latest || !engineViewList().empty()) return;
    // The engine's context goes too, and its network process with it; the cookies stay.
    Page::releaseContext([] {
      if (!engineViewList().empty()) return;
      ::malloc_trim(0);
      // The engine's libraries stay mapped once a page ran: what they hold resident goes
      // too, off the main thread (the process's map is read whole).
      gcd::async(gcd::globalQueue(), [] { Page::releaseLibraryPages(); });
    });
  });
}

void WebView::setHeadless(bool h) {
  if (!page_) headless_ = h;
}

bool WebView::usesEngine() const { return !headless_ && engineAvailable(); }

WebView::Page* WebView::page() {
  if (page_) return page_.get();
  if (!usesEngine()) return nullptr;
  page_ = std::make_unique<Page>(*this);
  engineViewList().push_back(this);
  page_->resize(static_cast<int>(bounds().width()), static_cast<int>(bounds().height()));
  page_->installFunctions();
  return page_.get();
}

std::string WebView::userAgent() const {
  if (!customUserAgent.empty()) return customUserAgent;
  // The app may set the agent of every web view as the "UserAgent" default.
  if (auto set = ns::UserDefaults::standardUserDefaults()->stringForKey(kUserAgentDefaultsKey); set && !set->empty())
    return *set;
  return engineUserAgent();
}

std::string WebView::title() const {
  if (page_) return page_->title();
  std::string lower = html_;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto a = lower.find("<title>");
  if (a == std::string::npos) return {};
  auto b = lower.find("</title>", a);
  if (b == std::string::npos) return {};
  return html_.substr(a + 7, b - a - 7);
}

bool WebView::canGoBack() const { return page_ ? page_->canGoBack() : index_ > 0; }
bool WebView::canGoForward() const {
  return page_ ? page_->canGoForward() : index_ + 1 < static_cast<int64_t>(history_.size());
}
std::vector<std::string> WebView::backURLs() const {
  if (page_) return page_->backURLs();
  std::vector<std::string> out;
  for (int64_t i = 0; i < index_ && i < static_cast<int64_t>(history_.size()); ++i)
    out.push_back(history_[static_cast<size_t>(i)].url);
  return out;
}

bool WebView::isLoading() const { return page_ ? loading_ : (task_ != 0 || pendingLocal_); }
std::string WebView::URL() const {
  if (page_) return page_->uri();
  return index_ >= 0 ? history_[static_cast<size_t>(index_)].url : std::string();
}

void WebView::loadRequest(const URLRequest& r) { start(Entry{r, r.url, std::nullopt}, NavigationType::Other, true, std::nullopt); }

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  URLRequest r;
  r.url = baseURL.empty() ? "about:blank" : baseURL;
  start(Entry{r, r.url, html}, NavigationType::Other, true, std::nullopt);
}

namespace {
std::function<bool(const std::string&)>& appPageRule() {
  static std::function<bool(const std::string&)> rule;
  return rule;
}

std::function<bool(const std::string&)>& configuredServerRule() {
  static std::function<bool(const std::string&)> rule;
  return rule;
}

std::function<bool(const std::string&)>& routerLinkRule() {
  static std::function<bool(const std::string&)> rule;
  return rule;
}

std::function<bool(const std::string&)>& appRouteRule() {
  static std::function<bool(const std::string&)> rule;
  return rule;
}

bool isFileURL(const std::string& url) {
  auto colon = url.find(':');
  return colon != std::string::npos && ns::equalsIgnoreCase(url.substr(0, colon), "file");
}

// A page of this machine: a loopback host in any spelling, a name the resolver places here,
// or a file. (The view's own decisions wait for the resolver before they ask.)
bool localAddress(const std::string& url) {
  if (isFileURL(url)) return true;
  return net::hostLocalityOf(url) == net::HostLocality::Local;
}

std::function<WebView::AppPageScript()>& appPageScriptProvider() {
  static std::function<WebView::AppPageScript()> provider;
  return provider;
}
}  // namespace

void WebView::setAppPageScript(std::function<AppPageScript()> provider) {
  appPageScriptProvider() = std::move(provider);
}

WebView::AppPageScript WebView::appPageScript() {
  const auto& p = appPageScriptProvider();
  return p ? p() : AppPageScript{};
}

void WebView::setAppPageRule(std::function<bool(const std::string& url)> isAppPage) {
  appPageRule() = std::move(isAppPage);
}

std::function<bool(const std::string&)> WebView::setConfiguredServerRule(
    std::function<bool(const std::string& url)> isConfigured) {
  return std::exchange(configuredServerRule(), std::move(isConfigured));
}

void WebView::setAppRouteRule(std::function<bool(const std::string& url)> isRoute) {
  appRouteRule() = std::move(isRoute);
}

bool WebView::appPageRuleAccepts(const std::string& url) {
  const auto& rule = appPageRule();
  return rule && rule(url);
}

void WebView::setRouterLinkRule(std::function<bool(const std::string& url)> isRouterLink) {
  routerLinkRule() = std::move(isRouterLink);
}

bool WebView::isRouterLink(const std::string& url) {
  const auto& rule = routerLinkRule();
  return rule && rule(url);
}

bool WebView::isAppRoute(const std::string& url) {
  const auto& rule = appRouteRule();
  return rule && rule(url);
}

bool WebView::localPeerAllowed(const std::string& url) {
  if (isFileURL(url)) return true;
  const auto& app = appPageRule();
  const auto& configured = configuredServerRule();
  if (!app && !configured) return true;
  return (app && app(url)) || (configured && configured(url));
}

WebView::ProgramLoad WebView::programMayLoad(const std::string& url, std::function<void()> whenKnown) {
  if (isAppRoute(url) || isRouterLink(url)) return ProgramLoad::Refused;
  if (isFileURL(url)) return ProgramLoad::Allowed;
  switch (net::hostLocalityOf(url, std::move(whenKnown))) {
    case net::HostLocality::Outside: return ProgramLoad::Allowed;
    case net::HostLocality::Pending: return ProgramLoad::Pending;
    case net::HostLocality::Local: break;
  }
  // Any other listener of this machine (another user's too) would show its page in the
  // app's chrome: only the app's own pages and its configured servers, literal or name.
  const auto& app = appPageRule();
  const auto& configured = configuredServerRule();
  if (!app && !configured) return ProgramLoad::Allowed;
  if (app && app(url)) return ProgramLoad::Allowed;
  return configured && configured(url) ? ProgramLoad::Allowed : ProgramLoad::Refused;
}

bool WebView::pageMayLeadTo(const std::string& from, const std::string& to) {
  if (isRouterLink(to)) return true;  // no view goes there: the app runs it
  if (!localAddress(to)) return true;
  // Within its own origin a page stays where the program put it.
  auto a = net::browserOriginOf(from), b = net::browserOriginOf(to);
  if (a && b && *a == *b) return true;
  auto isFile = [](const std::string& u) { return ns::equalsIgnoreCase(u.substr(0, 5), "file:"); };
  if (isFile(from) && isFile(to)) return true;  // the bundle's pages, which only the program opens
  const auto& rule = appPageRule();
  auto isApp = [&](const std::string& u) { return rule ? rule(u) : localAddress(u); };
  return isApp(from) && isApp(to);
}

void WebView::followLink(const std::string& url, NavigationType type) {
  if (isAppRoute(url)) {
    // As the engine decides it: the delegate hears of the link, the view does not go.
    URLRequest r;
    r.url = url;
    r.frameOrigin = net::browserOriginOf(URL()).value_or("");
    askDelegate(r, type);
    ns::logLine("web: a load of an app route as a page refused");
    ++refusedNavigations_;
    return;
  }
  URLRequest r;
  r.url = url;
  r.frameOrigin = net::browserOriginOf(URL()).value_or("");  // the page's own link
  if (isRouterLink(url)) {
    askDelegate(r, type);  // the app runs it; nothing loads and no host is looked up
    return;
  }
  if (net::hostLocalityOf(url) == net::HostLocality::Pending) {
    // The delegate may take the link itself (the app's action links): then nothing loads
    // and the resolver need not be waited for. Otherwise the link goes once it answered.
    if (!askDelegate(r, type)) return;
    // A link or load asked meanwhile wins: a late answer must not take the view back.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    const uint64_t asked = ++programLoads_;
    net::hostLocalityOf(url, [weak, url, type, asked] {
      auto s = weak.lock();
      if (s && s->programLoads_ == asked) s->followLink(url, type);
    });
    return;
  }
  if (!pageMayLeadTo(URL(), url)) {
    ns::logLine("web: a page's navigation to this machine refused");
    ++refusedNavigations_;
    return;
  }
  start(Entry{r, url, std::nullopt}, type, true, std::nullopt);
}

void WebView::stopLoading() {
  if (page_) {
    page_->stop();
    return;
  }
  bool wasLoading = task_ != 0 || pendingLocal_;
  if (task_) net::HttpClient::shared().cancel(task_);
  task_ = 0;
  pendingLocal_ = false;
  ++generation_;
  if (wasLoading) fail(WebError{kWebErrorCancelled, "cancelled", URL()}, true);
}

void WebView::reload() {
  if (Page* p = page()) {
    std::string u = p->uri();
    if (u.empty() || !askDelegate(URLRequest(u), NavigationType::Reload)) return;
    p->approve(u, true);
    p->reload(userAgent());
    return;
  }
  if (index_ < 0) return;
  start(history_[static_cast<size_t>(index_)], NavigationType::Reload, false, index_);
}

void WebView::goBack() {
  if (Page* p = page()) {
    std::string u = p->backUri();
    if (!p->canGoBack() || !askDelegate(URLRequest(u), NavigationType::BackForward)) return;
    p->approve(u, true);
    p->goBack(userAgent());
    return;
  }
  if (canGoBack()) start(history_[static_cast<size_t>(index_ - 1)], NavigationType::BackForward, false, index_ - 1);
}

void WebView::goForward() {
  if (Page* p = page()) {
    std::string u = p->forwardUri();
    if (!p->canGoForward() || !askDelegate(URLRequest(u), NavigationType::BackForward)) return;
    p->approve(u, true);
    p->goForward(userAgent());
    return;
  }
  if (canGoForward()) start(history_[static_cast<size_t>(index_ + 1)], NavigationType::BackForward, false, index_ + 1);
}

namespace {
uint64_t gURLCacheClearsSeen = 0;
}  // namespace

bool WebView::askDelegate(const URLRequest& r, NavigationType t) {
  bool allowed = true;
  if (auto d = delegate_.lock()) allowed = d->shouldStartLoadWithRequest(*this, r, t);
  // Every decision, the engine's (page links) and the program's, before the load goes.
  if (allowed && page_) honourURLCacheClears();
  return allowed;
}

void WebView::honourURLCacheClears() {
  const ui::AppEvents& app = ui::AppEvents::shared();
  if (app.urlCacheClears() == gURLCacheClearsSeen) return;
  gURLCacheClearsSeen = app.urlCacheClears();
  const ui::URLCache& c = app.sharedURLCache();
  Page::clearCache(c.memoryCapacity == 0 && c.diskCapacity == 0);
}

void WebView::start(const Entry& e, NavigationType type, bool addToHistory, std::optional<int64_t> moveTo) {
  auto self = std::static_pointer_cast<WebView>(shared_from_this());
  if (!e.html) {
    std::weak_ptr<WebView> later = self;
    const uint64_t asked = ++programLoads_;
    auto again = [later, e, type, addToHistory, moveTo, asked] {
      auto s = later.lock();
      if (s && s->programLoads_ == asked) s->start(e, type, addToHistory, moveTo);
    };
    switch (programMayLoad(e.request.url, again)) {
      case ProgramLoad::Pending: return;  // loads once the resolver answered, unless a newer load came meanwhile
      case ProgramLoad::Refused: {
        ns::logLine(isAppRoute(e.request.url)     ? "web: a load of an app route as a page refused"
                    : isRouterLink(e.request.url) ? "web: a router link is no page"
                                                  : "web: a load of this machine refused (not an app page)");
        ++refusedNavigations_;
        // Told as a failed load, after the caller's own call returned.
        WebError refused{kWebErrorNotAllowed, "not an address the app opens", e.request.url};
        gcd::async(gcd::mainQueue(), [later, refused] {
          if (auto s = later.lock()) s->fail(refused, true);
        });
        return;
      }
      case ProgramLoad::Allowed: break;
    }
  }
  if (!askDelegate(e.request, type)) return;
  if (Page* p = page()) {
    // The engine reports the start (and the cancel of a load it replaces) itself.
    loading_ = true;
    p->approve(e.url, true);
    p->load(e.request, e.html, userAgent());
    return;
  }
  stopLoading();
  if (addToHistory) {
    history_.resize(static_cast<size_t>(index_ + 1));
    history_.push_back(e);
    index_ = static_cast<int64_t>(history_.size()) - 1;
  } else if (moveTo) {
    index_ = *moveTo;
  }
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
  uint64_t gen = generation_;
  std::weak_ptr<WebView> weak = self;
  if (e.html || e.url == "about:blank") {
    httpStatus_ = 0;
    pendingLocal_ = true;
    std::string html = e.html.value_or("");
    std::string url = e.url;
    gcd::async(gcd::mainQueue(), [weak, gen, html, url] {
      auto s = weak.lock();
      if (!s || s->generation_ != gen) return;
      s->pendingLocal_ = false;
      s->commit();
      s->finish(html, url);
    });
    return;
  }
  net::HttpClientRequest req;
  req.method = e.request.method;
  req.url = e.request.url;
  for (auto& [k, v] : e.request.headers) req.headers.add(k, v);
  req.headers.set("User-Agent", userAgent());
  req.body.assign(e.request.body.begin(), e.request.body.end());
  req.timeoutSeconds = e.request.timeoutSeconds;
  // A browser: compressed pages (the local server's stored ones) arrive decoded.
  req.decodeContent = true;
  // The address connected to decides again, not only the first lookup: a name that has
  // come to resolve to this machine (DNS rebinding) reaches no local listener the rule
  // keeps out. Decided here, on the main thread, for the address as the rule reads it.
  const bool mayReachThisMachine = localPeerAllowed(e.request.url);
  req.mayConnect = [mayReachThisMachine](const sockaddr* a) { return mayReachThisMachine || !net::isLocalAddress(a); };
  net::HttpCallbacks cb;
  cb.onComplete = [weak, gen](const net::HttpResult& r) {
    auto s = weak.lock();
    if (!s || s->generation_ != gen) return;
    s->task_ = 0;
    if (!r.ok()) {
      if (r.error->code == net::kHttpErrorNotAllowed) {
        ns::logLine("web: a response from this machine refused (the name resolved here)");
        ++s->refusedNavigations_;
        s->fail(WebError{kWebErrorNotAllowed, r.error->description, s->URL()}, true);
        return;
      }
      s->fail(WebError{r.error->code, r.error->description, s->URL()}, true);
    } else {
      // An error status's body is drawn as a browser draws it; the load is still told as
      // failed, after its commit.
      s->httpStatus_ = r.response.status;
      s->commit();
      s->finish(std::string(r.response.body.begin(), r.response.body.end()), r.response.url);
    }
  };
  task_ = net::HttpClient::shared().start(std::move(req), std::move(cb));
}

void WebView::finish(const std::string& html, const std::string& url) {
  loading_ = false;
  if (!page_) {
    html_ = html;
    if (index_ >= 0 && !url.empty()) history_[static_cast<size_t>(index_)].url = url;
    setNeedsDisplay();
  }
  if (failedStatus()) return;
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

bool WebView::failedStatus() {
  if (httpStatus_ < 400) return false;
  fail(WebError{httpStatus_, "HTTP status " + std::to_string(httpStatus_), URL()}, false);
  return true;
}

void WebView::commit() {
  if (auto d = delegate_.lock()) d->webViewDidCommitLoad(*this);
}

void WebView::fail(const WebError& e, bool provisional) {
  loading_ = false;
  auto d = delegate_.lock();
  if (!d) return;
  if (provisional) d->didFailProvisionalLoadWithError(*this, e);
  else d->didFailLoadWithError(*this, e);
}

bool WebView::openNewWindow(const URLRequest& r, NavigationType t) {
  // The window another view would load for the page is the page's navigation all the same.
  if (!pageMayLeadTo(URL(), r.url)) {
    ns::logLine("web: a page's navigation to this machine refused");
    ++refusedNavigations_;
    return false;
  }
  auto d = delegate_.lock();
  if (!d) return true;
  std::optional<std::shared_ptr<WebView>> other = d->createWebViewWithConfiguration(*this, r, t);
  if (!other) return true;
  if (*other && other->get() != this) {
    newWindows_.push_back(*other);
    (*other)->loadRequest(r);
  }
  return false;
}

void WebView::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
  scripts_.push_back(script);
  if (!answerer_) {
    if (Page* p = page()) {
      p->evaluate(script, [completion](const std::optional<ns::Value>& r, const std::optional<std::string>& err) {
        if (completion) gcd::async(gcd::mainQueue(), [completion, r, err] { completion(r, err); });
      });
      return;
    }
  }
  std::optional<ns::Value> answer = answerer_ ? answerer_(script) : std::nullopt;
  if (!completion) return;
  gcd::async(gcd::mainQueue(), [completion, answer] {
    if (answer) completion(answer, std::nullopt);
    else completion(std::nullopt, std::string("no script engine answered"));
  });
}

namespace {
std::string answerText(const ns::Value& v) {
  if (v.isNull()) return {};
  if (v.isText()) return v.stringValue();
  return v.description();
}
}  // namespace

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  if (!answerer_) {
    if (Page* p = page()) {
      scripts_.push_back(script);
      auto state = std::make_shared<std::optional<std::string>>();
      p->evaluate(script, [state](const std::optional<ns::Value>& r, const std::optional<std::string>&) {
        *state = r ? answerText(*r) : std::string();
      });
      if (!waitFor([&] { return state->has_value(); }, gSyncScriptTimeout)) {
        ns::logLine("web: script timed out after " + std::to_string(gSyncScriptTimeout) + " s: " + script.substr(0, 80));
        return {};
      }
      return **state;
    }
  }
  scripts_.push_back(script);
  auto answer = answerer_ ? answerer_(script) : std::nullopt;
  if (!answer) return {};
  return answerText(*answer);
}

void WebView::callPageFunction(const std::string& name, const ns::Value& argument, ScriptCompletion completion) {
  auto json = ns::toJson(argument);
  Page* p = answerer_ ? nullptr : page();
  if (!p || !json) {
    std::string script = name + "(" + json.text.value_or("null") + ")";
    evaluateJavaScript(script, std::move(completion));
    return;
  }
  scripts_.push_back(name + "(" + *json.text + ")");
  p->callFunction(name, *json.text, [completion](const std::optional<ns::Value>& r, const std::optional<std::string>& err) {
    if (completion) gcd::async(gcd::mainQueue(), [completion, r, err] { completion(r, err); });
  });
}

void WebView::addScriptFunction(const std::string& object, const std::string& name, NativeFunction f) {
  functions_[{object, name}] = std::move(f);
  if (page_) page_->installFunctions();
}

void WebView::removeScriptFunction(const std::string& object, const std::string& name) {
  functions_.erase({object, name});
  if (page_) page_->installFunctions();
}

std::optional<std::string> WebView::callNative(const ScriptCall& c) {
  auto it = functions_.find({c.object, c.function});
  if (it == functions_.end() || !it->second) return std::nullopt;
  NativeFunction f = it->second;  // the function may remove itself
  return f(c);
}

void WebView::addScriptMessageHandler(const std::string& name, MessageHandler h) {
  handlers_[name] = std::move(h);
  if (page_) page_->registerHandler(name);
}
void WebView::removeScriptMessageHandler(const std::string& name) { handlers_.erase(name); }

bool WebView::postMessageFromPage(const std::string& name, const ns::Value& body) {
  if (!handlers_.count(name)) return false;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, name, body] {
    auto s = weak.lock();
    if (!s) return;
    auto it = s->handlers_.find(name);
    if (it != s->handlers_.end() && it->second) it->second(ScriptMessage{name, body});
  });
  return true;
}

// --- what the page shows -------------------------------------------------------------

void WebView::setFrame(const cg::Rect& f) {
  cg::Size old = bounds().size;
  ui::View::setFrame(f);
  if (page_ && (old.width != f.width() || old.height != f.height())) {
    page_->resize(static_cast<int>(f.width()), static_cast<int>(f.height()));
    page_->snapshot();
  }
}

void WebView::setBounds(const cg::Rect& b) {
  cg::Size old = bounds().size;
  ui::View::setBounds(b);
  if (page_ && (old.width != b.width() || old.height != b.height())) {
    page_->resize(static_cast<int>(b.width()), static_cast<int>(b.height()));
    page_->snapshot();
  }
}

void WebView::layoutSubviews() {
  scrollView_->setFrame(bounds());
  if (inputProxy_) inputProxy_->setFrame({0, 0, 1, 1});
}

void WebView::didMoveToWindow() {
  if (page_ && window()) page_->snapshot();
}

void WebView::drawRect(const cg::Rect&) {
  if (!snapshot_) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->drawImage(*snapshot_, cg::Rect{0, 0, snapshot_->size().width, snapshot_->size().height});
}

bool WebView::snapshotInFlight() const { return page_ && page_->snapshotPending(); }

void WebView::takeSnapshot() {
  if (page_) page_->snapshot();
}

void WebView::snapshotTaken(cg::ImagePtr img) {
  if (!img) return;
  snapshot_ = std::move(img);
  ++snapshotCount_;
  setNeedsDisplay();
}

void WebView::pageGeometry(double x, double y, double w, double h) {
  auto* sv = static_cast<PageScrollView*>(scrollView_.get());
  sv->fromPage = true;
  sv->setContentSize({w, h});
  if (sv->contentOffset().x != x || sv->contentOffset().y != y) sv->setContentOffset({x, y});
  sv->fromPage = false;
  if (window() && !isHidden() && page_) page_->snapshot();
}

void WebView::pageScrolledByProgram(cg::Point p) {
  if (page_) page_->scrollTo(p.x, p.y);
}

// --- input ---------------------------------------------------------------------------

void WebView::sendMouse(const ui::TouchSet& t, int kind) {
  if (!page_ || t.empty()) return;
  cg::Point p = t.front()->locationInView(this);
  page_->mouse(kind, p.x, p.y);
}

void WebView::releaseOffPage() {
  // Outside the page no element is hit: the press ends without a click on the element it
  // began on.
  if (page_) page_->mouse(2, -1000, -1000);
}

void WebView::touchesBegan(const ui::TouchSet& t, const ui::Event&) {
  touchDragged_ = false;
  if (!t.empty()) touchStart_ = t.front()->locationInView(this);
  sendMouse(t, 0);
}

void WebView::touchesMoved(const ui::TouchSet& t, const ui::Event&) {
  if (touchDragged_ || t.empty()) return;
  const cg::Point p = t.front()->locationInView(this);
  // Past the slop the page sees no more of the move: a held button dragged over a link
  // would start the engine's own drag of it, which takes the next presses for a while.
  if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kTapSlop) {
    touchDragged_ = true;
    return;
  }
  sendMouse(t, 1);
}

void WebView::touchesEnded(const ui::TouchSet& t, const ui::Event&) {
  if (touchDragged_) releaseOffPage();
  else sendMouse(t, 2);
  touchDragged_ = false;
}

void WebView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  releaseOffPage();
  touchDragged_ = false;
}

void WebView::insertText(const std::string& text) {
  if (page_ && !text.empty()) page_->insertText(text);
}

void WebView::pressReturn() {
  if (page_) page_->pressReturn();
}

ui::TextField* WebView::textInputProxy() const { return inputProxy_.get(); }

void WebView::pageFocus(bool editable) {
  pageFieldFocused_ = editable;
  if (!inputProxy_) {
    inputProxy_ = std::make_shared<ui::TextField>(cg::Rect{0, 0, 1, 1});
    inputProxy_->setAlpha(0);
    auto fwd = std::make_shared<InputForwarder>();
    fwd->view = std::static_pointer_cast<WebView>(shared_from_this());
    inputDelegate_ = fwd;
    inputProxy_->setDelegate(inputDelegate_);
    addSubview(inputProxy_);
  }
  if (editable) inputProxy_->becomeFirstResponder();
  else if (inputProxy_->isFirstResponder()) inputProxy_->resignFirstResponder();
}

void WebView::terminateWebProcessForTesting() {
  if (page_) page_->terminate();
}

}  // namespace web
