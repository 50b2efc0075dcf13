#include "kvxHTTPWebView.h"

#include <algorithm>
#include <mutex>

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "foundation/ScriptLiteral.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "graphics/Context.h"
#include "kvxAppRoutes.h"
#include "kvxHTTPData.h"
#include "kvxHTTPServer.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxLocalService.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxUIColorPrivate.h"
#include "kvxUtility.h"
#include "kvxWebInterfaceObj.h"
#include "kvxlocalHTTPServer.h"
#include "net/HttpClient.h"
#include "net/LocalHost.h"
#include "ui/Window.h"
#include "web/HeadlessPage.h"

namespace {

bool g_browserHeadless = false;
std::shared_ptr<kvxUIWebViewProgressBar> g_progressBar;
std::vector<ns::Data> g_preloadAnchors;

bool browserStartsWithCI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && kvxEqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

bool browserContainsCI(std::string_view s, std::string_view needle) {
  return kvxFindIgnoringCase(s, needle) != std::string_view::npos;
}

std::string browserWithScheme(const std::string& url) {
  if (browserStartsWithCI(url, "http://") || browserStartsWithCI(url, "https://")) return url;
  return "http://" + url;
}

// Whether the field's value names a placeholder the caller may not be given: such a field
// is left out of the URL (a URL ends up in history, logs, the Referer and the page's own
// "location").
bool browserHasSecretPlaceholder(const std::string& text, kvxHTTPCaller caller) {
  for (size_t at = text.find("($"); at != std::string::npos; at = text.find("($", at + 2)) {
    size_t end = text.find(')', at);
    if (end == std::string::npos) break;
    if (!kvxHTTPData::isPageReadable(text.substr(at + 2, end - at - 2), caller)) return true;
  }
  return false;
}

// The RAII mark of a load the app itself starts (the engine asks the filter before
// loadRequest returns).
class BrowserAppLoad {
 public:
  explicit BrowserAppLoad(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~BrowserAppLoad() { flag_ = was_; }
  BrowserAppLoad(const BrowserAppLoad&) = delete;
  BrowserAppLoad& operator=(const BrowserAppLoad&) = delete;

 private:
  bool& flag_;
  bool was_;
};

std::string browserOriginOf(const std::string& url) {
  auto u = ns::URL::parse(url);
  if (!u || u->host.empty()) return {};
  std::string o = kvxLowercaseASCII(u->scheme) + "://" + kvxLowercaseASCII(u->host);
  if (u->port) o += ":" + std::to_string(*u->port);
  return o;
}

// Identifiers, dotted ("app.refresh") allowed: what a native caller may name as a page function.
bool browserIsScriptName(std::string_view s) {
  if (s.empty()) return false;
  bool start = true;
  for (char c : s) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    bool digit = c >= '0' && c <= '9';
    if (c == '.') {
      if (start) return false;
      start = true;
      continue;
    }
    if (!(letter || (digit && !start))) return false;
    start = false;
  }
  return !start;
}

// The configured placeholder sites ("kvxapp_placeholder_sites" of "kvxapphttp", "|"-separated
// URL prefixes).
std::vector<std::string> browserPlaceholderSites() {
  std::vector<std::string> out;
  for (auto& s : ns::componentsSeparatedByString(kvxTableString("kvxapphttp", "kvxapp_placeholder_sites", ""), "|"))
    if (!s.empty()) out.push_back(s);
  return out;
}

// A link of a headless page as an address: absolute ones as they are, a path from the page's
// own origin, others beside the page; a script or other scheme is not followed.
std::optional<std::string> webViewHeadlessLink(const std::string& pageURL, const std::string& href) {
  auto scheme = href.substr(0, std::min(href.find(':'), href.size()));
  if (href.find(':') != std::string::npos && href.find(':') < href.find('/')) {
    if (kvxEqualsIgnoringCase(scheme, "http") || kvxEqualsIgnoringCase(scheme, "https")) return href;
    return std::nullopt;
  }
  auto base = ns::URL::parse(pageURL);
  if (!base || base->host.empty()) return std::nullopt;
  std::string origin = base->scheme + "://" + base->host + (base->port ? ":" + std::to_string(*base->port) : "");
  if (!href.empty() && href[0] == '/') return origin + href;
  std::string dir = base->path.substr(0, base->path.rfind('/') + 1);
  return origin + (dir.empty() ? "/" : dir) + href;
}

// A tap on a linked entry of a page shown without the engine (its text stands in, taking no
// touches itself) follows the entry's link, as a tap in the engine's page would.
void followHeadlessLink(web::WebView& page, cg::Point at) {
  if (page.usesEngine()) return;
  for (const auto& v : page.subviews()) {
    auto text = std::dynamic_pointer_cast<web::HeadlessPageView>(v);
    if (!text || text->isHidden()) continue;
    const cg::Point p = page.convertPointToView(at, text.get());
    const auto& blocks = text->blocks();
    const auto& frames = text->blockFrames();
    for (size_t i = 0; i < blocks.size() && i < frames.size(); ++i) {
      if (blocks[i].href.empty() || !frames[i].contains(p)) continue;
      if (auto link = webViewHeadlessLink(page.URL(), blocks[i].href)) page.followLink(*link);
      return;
    }
  }
}

}  // namespace

// --- progress bar --------------------------------------------------------------------

kvxUIWebViewProgressBar::kvxUIWebViewProgressBar(const cg::Rect& frame) : ui::ProgressView(frame) {
  _tintColor = colorWithKvxRGBStr(kvxTableString("kvxapphttp", "kvxapp_http_progbarcolor", "0,0,255"));
  trackTintColor = cg::Color::clear();
  setBackgroundColor(cg::Color::clear());
  setUserInteractionEnabled(false);
}

std::shared_ptr<kvxUIWebViewProgressBar> kvxUIWebViewProgressBar::getShareInstance() {
  if (!g_progressBar) {
    g_progressBar = std::make_shared<kvxUIWebViewProgressBar>(cg::Rect());
    g_progressBar->placeBar();
  }
  return g_progressBar;
}

void kvxUIWebViewProgressBar::resetForTests() { g_progressBar.reset(); }

void kvxUIWebViewProgressBar::placeBar() {
  double width = ui::Screen::mainScreen().bounds().size.width;
  setFrame(cg::Rect(0, kvxStatusBarHeight() + 44, width, 1.5));
}

void kvxUIWebViewProgressBar::setProgress(double value, bool animated) {
  if (!animated && value <= progress()) return;
  ui::ProgressView::setProgress(value, false);
  setNeedsDisplay();
  if (value >= 1 && !animationTimerOn_) {
    animationTimerOn_ = true;
    uint64_t gen = ++timerGeneration_;
    std::weak_ptr<kvxUIWebViewProgressBar> weak = std::static_pointer_cast<kvxUIWebViewProgressBar>(shared_from_this());
    gcd::after(gcd::seconds(0.3), gcd::mainQueue(), [weak, gen] {
      auto bar = weak.lock();
      if (bar && bar->timerGeneration_ == gen && bar->animationTimerOn_) bar->hideWithFadeOut();
    });
  }
}

void kvxUIWebViewProgressBar::hideWithFadeOut() {
  setHidden(true);
  animationTimerOn_ = false;
  ++timerGeneration_;
}

void kvxUIWebViewProgressBar::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  cg::Rect fill = rect;
  fill.size.width = bounds().size.width * progress();
  ctx->setFillColor(_tintColor);
  ctx->fillRect(fill);
}

namespace {
void browserShowProgress() {
  auto bar = kvxUIWebViewProgressBar::getShareInstance();
  bar->setHidden(false);
  bar->setProgress(0, true);
  if (auto* w = ui::Application::shared().keyWindow()) {
    if (bar->superview().get() != w) w->addSubview(bar);
    w->bringSubviewToFront(bar.get());
  }
}
}  // namespace

// --- the browser ---------------------------------------------------------------------

web::URLRequest kvxLocalPageRequest(const std::string& url) {
  web::URLRequest r(url);
  if (kvxIsLocalPageURL(url)) r.headers.emplace_back(kvxPageSecretHeader, kvxLocalPageSecret());
  return r;
}

namespace {
// The app's pages' one way to the routes: kvxFetch(url, init) is fetch() with the page secret
// in its header for an address of the page's own origin, and without it for any other (an
// address from server data on another port of this host gets nothing). The secret is held
// in the closure only, and follows no redirect.
constexpr const char* kPageFetchScript = R"JS(
  const nativeFetch = window.fetch.bind(window);
  const NativeURL = window.URL, NativeHeaders = window.Headers, NativeRequest = window.Request;
  const kvxFetch = function (input, init) {
    const request = input instanceof NativeRequest ? input : null;
    let target;
    try { target = new NativeURL(request ? request.url : String(input), location.href); } catch (e) { return Promise.reject(e); }
    const options = Object.assign({}, init || {});
    if (target.origin === location.origin) {
      const headers = new NativeHeaders(options.headers || (request ? request.headers : undefined));
      headers.set(__KVX_NAME__, __KVX_SECRET__);
      options.headers = headers;
      options.redirect = 'error';
    }
    return nativeFetch(request || target.href, options);
  };
  Object.defineProperty(window, 'kvxFetch', { value: kvxFetch, writable: false, configurable: false });
)JS";

std::string browserPageFetchSource() {
  std::string s = kPageFetchScript;
  s = ns::replaceOccurrences(s, "__KVX_NAME__", ns::scriptStringLiteral(kvxPageSecretHeader, '"'));
  return ns::replaceOccurrences(s, "__KVX_SECRET__", ns::scriptStringLiteral(kvxLocalPageSecret(), '"'));
}
}  // namespace

void kvxRegisterWebNavigationRule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  web::WebView::setAppPageRule([](const std::string& url) { return kvxIsLocalPageURL(url); });
  web::WebView::setAppRouteRule([](const std::string& url) { return kvxIsLocalRouteURL(url); });
  web::WebView::setConfiguredServerRule([](const std::string& url) { return kvxIsConfiguredServerURL(url); });
  // The router's link forms name no host ("http://action:10061/?...", "http://tel:..."), in
  // any spelling a browser reads as one ("http://ACTION./x"): never looked up or loaded.
  web::WebView::setRouterLinkRule([](const std::string& url) { return kvxRouterHostOf(url) != kvxRouterHost::None; });
  // The services the system settings name (the news pages and site, the account-opening
  // site) and the origins whose pages the settings table trusts.
  kvxAddConfiguredServerSource([] {
    std::vector<std::string> out;
    auto config = KVXCSystermConfig::getShareClass();
    if (const ns::Dictionary* d = config ? config->pDict() : nullptr)
      for (const auto& [key, v] : *d)
        if (v.isText() && (browserStartsWithCI(v.text(), "http://") || browserStartsWithCI(v.text(), "https://")))
          out.push_back(v.text());
    for (auto& t : ns::componentsSeparatedByString(kvxTableString("kvxapphttp", "kvxapp_trusted_origins", ""), "|"))
      if (std::string o = ns::trimWhitespace(t); !o.empty()) out.push_back(o);
    return out;
  });
  web::WebView::setAppPageScript([] {
    static const std::string source = browserPageFetchSource();
    return web::WebView::AppPageScript{kvxLocalPageOrigins(), source};
  });
}

kvxHTTPWebView::kvxHTTPWebView(const cg::Rect& frame) : ui::View(frame) { kvxRegisterWebNavigationRule(); }

kvxHTTPWebView::~kvxHTTPWebView() {
  for (auto& p : _ayWebView) p->setDelegate({});
}

void kvxHTTPWebView::setHeadlessPages(bool headless) { g_browserHeadless = headless; }

void kvxHTTPWebView::setPreloadTrustAnchors(std::vector<ns::Data> anchors) { g_preloadAnchors = std::move(anchors); }

const std::string& kvxHTTPWebView::kvxUserAgent() {
  static std::string agent;
  if (agent.empty()) {
    std::string own = web::WebView::engineUserAgent();
    agent = kvxLowercaseASCII(own).find("lumivest") == std::string::npos ? "lumivest " + own : own;
  }
  return agent;
}

void kvxHTTPWebView::initdata() {
  _bGoBack = isAuthed = _bRequest = bNotDelete = bScalesPageToFit = bLoadFinished = bContentInsetAdjustNever = false;
  bounces = bnewviews = bblackground = true;
  strJsGoBack = "GoBackOnLoad();";
  _bShowProcess = kvxTableInt("kvxapphttp", "kvxapp_http_progbarshow", 1) > 0;
  if (_bShowProcess) {
    auto bar = kvxUIWebViewProgressBar::getShareInstance();
    if (auto* w = ui::Application::shared().keyWindow(); w && bar->superview().get() != w) w->addSubview(bar);
  }
}

std::shared_ptr<kvxUIWebView> kvxHTTPWebView::getCurWebView() const {
  return _ayWebView.empty() ? nullptr : _ayWebView.back();
}

std::optional<std::string> kvxHTTPWebView::getCurWebViewUrl() const {
  if (_ayWebUrl.empty()) return std::nullopt;
  return _ayWebUrl.back();
}

std::shared_ptr<kvxUIWebView> kvxHTTPWebView::webViewWithURL(const std::string& url) const {
  std::string u = browserWithScheme(url);
  for (size_t i = 0; i < _ayWebUrl.size(); ++i)
    if (_ayWebUrl[i] == u) return _ayWebView[i];
  return nullptr;
}

// --- loading ---

void kvxHTTPWebView::setWebURL(const std::string& url) {
  if (url.empty()) return;
  std::string u = browserWithScheme(url);
  if (setWebView(u)) return;
  if (auto top = getCurWebView()) setWebViewRequest(*top, u);
}

void kvxHTTPWebView::setLocalWebURL(const std::string& url) {
  if (url.empty()) return;
  setWebView(url);
  auto top = getCurWebView();
  if (!top) return;
  std::string u = url + (url.find('?') != std::string::npos ? "&" : "?") + "KVXREQUESTCRC=" + kvxHTTPServer::MD5(url);
  top->stopLoading();
  if (_bShowProcess) browserShowProgress();
  BrowserAppLoad mark(appLoad_);
  top->loadRequest(kvxLocalPageRequest(u));
}

void kvxHTTPWebView::LoadHtmlData(const std::string& html) {
  if (html.empty()) return;
  setWebView("http://loadhtmldata");
  if (auto top = getCurWebView()) top->loadHTMLString(html, "");
}

bool kvxHTTPWebView::setWebView(const std::string& url) {
  if (url.empty()) return false;
  std::string key = url;
  if (bnewviews) {
    key = url.substr(0, url.find('?'));
    auto it = std::find(_ayWebUrl.begin(), _ayWebUrl.end(), key);
    if (it != _ayWebUrl.end()) {
      size_t i = static_cast<size_t>(it - _ayWebUrl.begin());
      if (i + 1 == _ayWebUrl.size()) return false;
      if (bNotDelete) {
        auto page = _ayWebView[i];
        _ayWebView.erase(_ayWebView.begin() + static_cast<std::ptrdiff_t>(i));
        _ayWebUrl.erase(_ayWebUrl.begin() + static_cast<std::ptrdiff_t>(i));
        _ayWebView.push_back(page);
        _ayWebUrl.push_back(key);
        bringSubviewToFront(page.get());
        page->evaluateJavaScript("OnRefreshWebView();");
        reportTitle(*page);
        return true;
      }
      removePage(i, false);
    }
  } else if (getCurWebView()) {
    return false;
  }
  CreateWebView(key);
  return false;
}

void kvxHTTPWebView::removePage(size_t index, bool stop) {
  if (index >= _ayWebView.size()) return;
  auto page = _ayWebView[index];
  if (stop) page->stopLoading();
  page->setHidden(true);
  page->setDelegate({});
  page->removeFromSuperview();
  _ayWebView.erase(_ayWebView.begin() + static_cast<std::ptrdiff_t>(index));
  _ayWebUrl.erase(_ayWebUrl.begin() + static_cast<std::ptrdiff_t>(index));
}

void kvxHTTPWebView::CreateWebView(const std::string& key) {
  auto page = std::make_shared<kvxUIWebView>(bounds());
  if (g_browserHeadless) page->setHeadless(true);
  page->setDelegate(std::static_pointer_cast<web::WebViewDelegate>(selfRef()));
  page->customUserAgent = kvxUserAgent();
  page->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleHeight | ui::FlexibleBottomMargin);
  page->scrollView().bounces = bounces;
  std::weak_ptr<kvxUIWebView> weakPage = page;
  page->tap = std::make_shared<ui::TapGestureRecognizer>([weakPage](ui::GestureRecognizer& g) {
    auto p = weakPage.lock();
    if (!p) return;
    p->lastPoint = g.state() == ui::GestureState::Ended ? g.locationInView(p.get()) : cg::Point();
    if (g.state() == ui::GestureState::Ended) followHeadlessLink(*p, p->lastPoint);
  });
  page->tap->cancelsTouchesInView = false;
  page->addGestureRecognizer(page->tap);
  if (clBackground) {
    setBackgroundColor(*clBackground);
    page->setBackgroundColor(*clBackground);
    page->setOpaque(false);
  } else if (bblackground) {
    page->setBackgroundColor(cg::Color::black());
    page->setOpaque(false);
  }
  if (auto d = kvxDelegate()) d->kvxWebView_addSubView(*this, *page);
  addSubview(page);
  _ayWebView.push_back(page);
  _ayWebUrl.push_back(key);
  kvxMoblieStockComm::getSharehqInstance()->removeObj(std::static_pointer_cast<kvxSocketDataDelegate>(selfRef()));
  if (auto d = kvxDelegate()) d->kvxWebViewCanGoBack(*this);
}

void kvxHTTPWebView::setWebViewRequest(kvxUIWebView& page, const std::string& urlIn) {
  std::string url = urlIn;
  const std::string check = kvxHTTPServer::MD5(urlIn);
  size_t q = url.find('?');
  std::string base = q == std::string::npos ? url : url.substr(0, q + 1);
  std::string query = q == std::string::npos ? std::string() : url.substr(q + 1);
  // Decided on the URL as it will load (a local URL that is no URL as written is
  // percent-encoded below).
  const bool local = kvxIsLocalPageURL(ns::URL::parse(url) ? url : kvxencodeURLString(url));
  bool placeholderSite = false;
  for (const auto& site : browserPlaceholderSites()) placeholderSite = placeholderSite || browserStartsWithCI(url, site);
  // Local values go only into pages of the local servers and of the configured sites; a
  // value the store keeps from pages (the trade password) goes into no URL at all, and
  // the tokens only into local pages.
  if (!query.empty() && (local || placeholderSite)) {
    ns::Dictionary fields = kvxNSMutableDictionarySeparatedByString(query, "&");
    const kvxHTTPCaller caller = local ? kvxHTTPCaller::LocalPage : kvxHTTPCaller::OtherPage;
    ns::Dictionary open;
    bool dropped = false;
    for (const auto& [k, v] : fields) {
      if (browserHasSecretPlaceholder(v.stringValue(), caller)) {
        dropped = true;
        continue;
      }
      open.set(k, v);
    }
    if (dropped) kvxLogIf(kvxLogBitTrace, "browser: secret placeholders left out of a page URL");
    fields = open;
    int64_t tokenType = -1;
    if (const ns::Value* t = kvxFindIgnoringCaseKey(fields, "tokentype"); t && !t->stringValue().empty())
      tokenType = ns::textIntValue(t->stringValue());
    ns::Dictionary filled;
    kvxHTTPData::replaceValue(filled, fields, tokenType);
    if (!filled.empty()) {
      url = base;
      bool first = true;
      for (const auto& [k, v] : filled) {
        url += (first ? "" : "&") + k + "=" + v.stringValue();
        first = false;
      }
    }
  }
  if (local) {
    std::string suffix = std::string(urlIn.find('?') != std::string::npos ? "&" : "?") + "KVXREQUESTCRC=" + check;
    if (!ns::URL::parse(url)) url = kvxencodeURLString(url);
    url += suffix;
  }
  page.stopLoading();
  if (_bShowProcess) browserShowProgress();
  bringSubviewToFront(&page);
  BrowserAppLoad mark(appLoad_);
  page.loadRequest(kvxLocalPageRequest(url));
}

void kvxHTTPWebView::RefreshWebView(int32_t index) {
  if (_ayWebView.empty()) return;
  if (index == -1) {
    for (size_t i = 0; i < _ayWebView.size(); ++i) setWebViewRequest(*_ayWebView[i], _ayWebUrl[i]);
    return;
  }
  size_t i = index >= 0 && static_cast<size_t>(index) < _ayWebView.size() ? static_cast<size_t>(index) : 0;
  setWebViewRequest(*_ayWebView[i], _ayWebUrl[i]);
}

// --- stack and navigation ---

void kvxHTTPWebView::reportTitle(web::WebView& page) {
  if (auto d = kvxDelegate()) d->kvxWebView_withTitle(*this, page.title());
}

bool kvxHTTPWebView::canReturnBack() {
  auto top = getCurWebView();
  if (!top) return false;
  if (top->canGoBack()) return true;
  uint64_t root = 0;
  if (auto d = kvxDelegate()) root = d->kvxWebViewIsRoot(*this).value_or(0);
  return bnewviews && _ayWebView.size() > root;
}

bool kvxHTTPWebView::OnReturnBack() {
  uint64_t root = 0;
  if (auto d = kvxDelegate()) root = d->kvxWebViewIsRoot(*this).value_or(0);
  kvxMoblieStockComm::getSharehqInstance()->removeObj(std::static_pointer_cast<kvxSocketDataDelegate>(selfRef()));
  auto top = getCurWebView();
  if (!top) return false;
  if (top->canGoBack()) {
    webViewDidCloseActiveIndicator(*top);
    BrowserAppLoad mark(appLoad_);
    top->goBack();
    return true;
  }
  if (root >= _ayWebView.size() || !bnewviews) return false;
  webViewDidCloseActiveIndicator(*top);
  _bGoBack = false;
  std::string js = top->stringByEvaluatingJavaScriptFromString("document.getElementById('GoBackOnLoad').value");
  if (!js.empty()) strJsGoBack = js;
  if (_ayWebView.size() > 1) {
    top->setHidden(true);
    top->setDelegate({});
    top->removeFromSuperview();
    _ayWebView.pop_back();
    _ayWebUrl.pop_back();
    if (auto d = kvxDelegate()) d->kvxWebViewCanGoBack(*this);
  } else {
    // The last page stays on screen while its owner closes the screen.
    _ayWebView.pop_back();
    _ayWebUrl.pop_back();
    if (auto d = kvxDelegate()) d->kvxWebViewCanGoBack(*this);
  }
  if (auto now = getCurWebView()) {
    _bGoBack = false;
    now->evaluateJavaScript(strJsGoBack);
    reportTitle(*now);
    return true;
  }
  return false;
}

void kvxHTTPWebView::closeCurHTTPWebView() {
  if (!bnewviews || _ayWebView.empty()) return;
  removePage(_ayWebView.size() - 1, false);
  if (auto d = kvxDelegate()) d->kvxWebViewCanGoBack(*this);
  if (auto now = getCurWebView()) {
    if (auto d = kvxDelegate()) d->kvxWebView_withTitle(*this, getWebTitle());
    _bGoBack = false;
    now->evaluateJavaScript(strJsGoBack);
  }
}

void kvxHTTPWebView::closeAllHTTPWebView() {
  while (!_ayWebView.empty()) removePage(_ayWebView.size() - 1, true);
}

std::vector<kvxHTTPWebView::KeptPage> kvxHTTPWebView::releasePages() {
  std::vector<KeptPage> kept;
  for (size_t i = 0; i < _ayWebView.size(); ++i) {
    const auto& page = _ayWebView[i];
    if (page->restoring && !page->restoreHistory.empty()) {
      // Given up again before it was whole: kept as it was to be.
      std::vector<std::string> back = page->restoreHistory;
      std::string url = back.back();
      back.pop_back();
      kept.push_back({_ayWebUrl[i], url, page->offsetAfterLoad.value_or(cg::Point()), back});
      continue;
    }
    // A page still on its way has shown nothing yet: its own address is the one asked for.
    std::string url = page->URL();
    kept.push_back(
        {_ayWebUrl[i], url.empty() ? _ayWebUrl[i] : url, page->scrollView().contentOffset(), page->backURLs()});
  }
  closeAllHTTPWebView();
  return kept;
}

void kvxHTTPWebView::restorePages(const std::vector<KeptPage>& pages) {
  for (const auto& kept : pages) {
    if (kept.key.empty()) continue;
    CreateWebView(kept.key);
    auto page = getCurWebView();
    if (!page) return;
    if (kept.offset.x != 0 || kept.offset.y != 0) page->offsetAfterLoad = kept.offset;
    // Pages of text have no address to load again.
    for (const auto& u : kept.back)
      if (!u.empty() && u.rfind("about:", 0) != 0) page->restoreQueue.push_back(u);
    page->restoreQueue.push_back(kept.url);
    page->restoreHistory = page->restoreQueue;
    page->restoring = true;
    // Its history passes out of sight: the page shows once it is at its own address.
    if (page->restoreQueue.size() > 1) page->setHidden(true);
    if (_bShowProcess) browserShowProgress();
    continueRestore(*page);
  }
  if (auto top = getCurWebView()) bringSubviewToFront(top.get());
}

bool kvxHTTPWebView::continueRestore(kvxUIWebView& page) {
  if (page.restoreQueue.empty()) {
    page.restoring = false;
    page.restoreHistory.clear();
    if (page.isHidden()) {
      page.setHidden(false);
      page.takeSnapshot();
    }
    if (page.offsetAfterLoad) {
      page.scrollView().setContentOffset(*page.offsetAfterLoad);
      page.offsetAfterLoad.reset();
    }
    return false;
  }
  const std::string next = page.restoreQueue.front();
  page.restoreQueue.erase(page.restoreQueue.begin());
  BrowserAppLoad mark(appLoad_);
  page.loadRequest(kvxLocalPageRequest(next));
  return true;
}

void kvxHTTPWebView::returnRootWebViewEx(bool runScript) {
  while (_ayWebView.size() > 1) removePage(_ayWebView.size() - 1, false);
  _bGoBack = false;
  if (auto d = kvxDelegate()) d->kvxWebViewCanGoBack(*this);
  auto now = getCurWebView();
  if (!now) return;
  if (runScript) now->evaluateJavaScript(strJsGoBack);
  reportTitle(*now);
}

bool kvxHTTPWebView::closeHttpWebViewWithOut(const std::shared_ptr<kvxUIWebView>& keep) {
  if (_ayWebView.empty()) return false;
  if (!keep) {
    closeAllHTTPWebView();
    return false;
  }
  bool found = false;
  for (size_t i = _ayWebView.size(); i-- > 0;) {
    if (_ayWebView[i] == keep) {
      found = true;
      continue;
    }
    removePage(i, false);
  }
  return found;
}

void kvxHTTPWebView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  for (auto& p : _ayWebView) {
    p->setFrame(bounds());
    p->scrollView().bounces = bounces;
  }
}

void kvxHTTPWebView::stopLoad() {
  if (auto top = getCurWebView()) top->stopLoading();
}

void kvxHTTPWebView::scrollToTop() {
  auto top = getCurWebView();
  if (!top) return;
  top->scrollView().setContentOffset(cg::Point(0, 0), false);
}

void kvxHTTPWebView::setScrollEnable(bool on) {
  if (auto top = getCurWebView()) top->scrollView().setScrollEnabled(on);
}

std::string kvxHTTPWebView::getWebTitle() {
  auto top = getCurWebView();
  return top ? top->title() : std::string();
}

// --- scripts ---

std::optional<std::string> kvxHTTPWebView::kvxStringByEvaluatingJavaScriptFromString(const std::string& script,
                                                                                   bool decode) {
  auto top = getCurWebView();
  if (script.empty() || !top) return std::nullopt;
  std::string s = decode ? kvxdecodeURLString(script).value_or(script) : script;
  std::string result = top->stringByEvaluatingJavaScriptFromString(s);
  if (script.find("webkitTextSizeAdjust") != std::string::npos) {
    std::string file = kvxHttpfilePathSite("kvxFontSize");
    ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
    ns::writeFile(file, script, true);
  }
  return result;
}

std::optional<std::string> kvxHTTPWebView::kvxRunJavaScriptFromNative(const std::string& name, const ns::Value& data) {
  if (name.empty()) return std::nullopt;
  if (!browserIsScriptName(name)) {
    kvxLogIf(kvxLogBitTrace, "browser: a page function name that is not an identifier refused");
    return std::nullopt;
  }
  auto top = getCurWebView();
  if (!top) return std::nullopt;
  std::string json = ns::toJson(data, true).text.value_or("");
  return top->stringByEvaluatingJavaScriptFromString("kvxCallWebFuctionFromNative(" + name + "," + json + ")");
}

void kvxHTTPWebView::kvxWebViewShowAlert(const std::string& message) {
  kvxShowMessageBoxEx(message, kvxMsgBoxDefaultTitle, {kvxMsgBoxDefaultOK}, kvxMsgBoxDefaultType, {}, false, nullptr,
                      false);
}

bool kvxHTTPWebView::kvxWebViewConfirm(const std::string& message) {
  auto state = std::make_shared<std::optional<int64_t>>();
  auto box = kvxShowMessageBox(message, kvxMsgBoxDefaultTitle, {kvxMsgBoxDefaultOK, kvxMsgBoxDefaultCancel}, 3,
                               [state](int64_t index) { *state = index; });
  if (!box) return false;
  // The page waits for its answer; the run loop goes on so the box stays usable.
  while (!state->has_value() && box->superview())
    gcd::runMainLoopUntil([&] { return state->has_value() || !box->superview(); }, gcd::seconds(0.01));
  return state->has_value() && **state == 0;
}

// --- refresh ticks ---

std::optional<uint64_t> kvxHTTPWebView::OnRequestData(uint64_t, uint64_t) {
  if (!_bRequest) return 0;
  std::weak_ptr<kvxHTTPWebView> weak = selfRef();
  gcd::async(gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->dealRefreshTimer();
  });
  return 1;
}

void kvxHTTPWebView::dealRefreshTimer() {
  auto top = getCurWebView();
  if (!top || top->isLoading()) return;
  top->evaluateJavaScript("dealRefreshTimer();");
}

// --- trust ---

bool kvxHTTPWebView::kvxIsTrustedPage(const std::string& url) {
  std::string origin = browserOriginOf(url);
  if (origin.empty()) return false;
  if (kvxWebInterfaceObj::callerOfOrigin(origin) == kvxHTTPCaller::LocalPage) return true;
  for (auto& t : ns::componentsSeparatedByString(kvxTableString("kvxapphttp", "kvxapp_trusted_origins", ""), "|")) {
    std::string o = kvxLowercaseASCII(ns::trimWhitespace(t));
    while (!o.empty() && o.back() == '/') o.pop_back();
    if (!o.empty() && o == origin) return true;
  }
  return false;
}

bool kvxHTTPWebView::pageMayRunNativeLinks(web::WebView& page, const web::URLRequest& r, const std::string& link) {
  // The frame that asked must be the trusted page itself: a frame of another site inside it
  // is not, nor an asker the engine cannot name. The app's own loads are its choice.
  const bool asker = appLoad_ || (!r.frameOrigin.empty() && net::browserOriginOf(page.URL()) == r.frameOrigin);
  if (asker && kvxIsTrustedPage(page.URL())) return true;
  kvxLogIf(kvxLogBitTrace, "browser: a native page link from an untrusted page dropped: " + link.substr(0, link.find('?')));
  return false;
}

void kvxHTTPWebView::addJSContextDeal(web::WebView& page) {
  if (!kvxIsTrustedPage(page.URL())) {
    page.removeScriptFunction("MyWebView", "kvxCallNativeFuctionFromWeb");
    page.removeScriptFunction("", "onWebdataEncrypt");
    return;
  }
  page.addScriptFunction("MyWebView", "kvxCallNativeFuctionFromWeb", [](const web::ScriptCall& c) -> std::optional<std::string> {
    if (!kvxIsTrustedPage(c.origin)) return std::nullopt;
    return kvxWebInterfaceObj::getShareInstance()->kvxCallNativeFuctionFromWeb(c.textArgument(0), c.textArgument(1),
                                                                                c.origin);
  });
  page.addScriptFunction("", "onWebdataEncrypt", [](const web::ScriptCall& c) -> std::optional<std::string> {
    if (!kvxIsTrustedPage(c.origin)) return std::nullopt;
    return kvxEncryptData(c.textArgument(0)).value_or("");
  });
}

// --- the link filter ---

bool kvxHTTPWebView::mayNavigateToLocalHost(web::WebView& page, const web::URLRequest& r) {
  if (!appLoad_) {
    // A page's navigation: the rule every web view keeps (the engine decides it again on
    // the address it loads).
    if (web::WebView::pageMayLeadTo(page.URL(), r.url)) return true;
    kvxLogIf(kvxLogBitTrace, "browser: a page's navigation to this machine refused");
    return false;
  }
  // The app's own load: the host of the app's pages (whose frames get kvxFetch) only for a
  // local page.
  auto host = net::browserHostOf(r.url);
  const bool cookieHost = host && (*host == "localhost" || (host->size() > 10 && host->compare(host->size() - 10, 10, ".localhost") == 0));
  if (!cookieHost || kvxIsLocalPageURL(r.url)) return true;
  kvxLogIf(kvxLogBitTrace, "browser: a load of the local host refused (not a local page)");
  return false;
}

bool kvxHTTPWebView::runLocalActionLink(web::WebView& page, const web::URLRequest& r) {
  if (!kvxIsLocalPageURL(r.url) || !kvxIsLocalPageURL(page.URL())) return false;
  auto u = ns::URL::parse(r.url);
  if (!u || kvxLowercaseASCII(u->path).rfind("/reqaction", 0) != 0) return false;
  if (!appLoad_ && (r.frameOrigin.empty() || net::browserOriginOf(page.URL()) != r.frameOrigin)) {
    // Another site's frame inside the local page (or an asker the engine cannot name).
    kvxLogIf(kvxLogBitTrace, "browser: a local action link of another frame dropped");
    return true;
  }
  // A local page's action link ("/reqaction?action=12001" in a frame): the route itself
  // takes only POSTs of the page's own origin, so the browser runs the action here.
  std::string action, message;
  for (const auto& item : u->queryItems()) {
    if (kvxEqualsIgnoringCase(item.name, "action")) {
      action = item.value.value_or("");
      continue;
    }
    if (kvxEqualsIgnoringCase(item.name, kvxPageSecretName) || kvxEqualsIgnoringCase(item.name, "KVXREQUESTCRC")) continue;
    if (!message.empty()) message += "&&";
    message += item.name + "=" + item.value.value_or("");
  }
  kvxMessageManagerCenter(action, message);
  return true;
}

bool kvxHTTPWebView::shouldStartLoadWithRequest(web::WebView& page, const web::URLRequest& r, web::NavigationType t) {
  if (!mayNavigateToLocalHost(page, r)) return false;
  if (runLocalActionLink(page, r)) return false;
  std::string scheme = r.url.substr(0, r.url.find(':'));
  if (kvxEqualsIgnoringCase(scheme, "https") && !isAuthed) {
    startPreload(page, r);
    return false;
  }
  std::string link = r.url;
  if (!link.empty() && link.back() == '/') link.pop_back();
  int32_t code = onPrekvxWebURL(page, link, r, t);
  if (code & 8) return code & 1;
  if (auto d = kvxDelegate()) {
    if (auto c = d->kvxWebView_withMsg(*this, link, r, t); c && (*c & 8)) return *c & 1;
  }
  code = onkvxWebURL(page, link, r, t);
  if (code & 8) return code & 1;
  code = onfinishkvxWebURL(page, link, r, t);
  if (code & 1) {
    webViewDidCloseActiveIndicator(page);
    return true;
  }
  return false;
}

void kvxHTTPWebView::runFilterStagesAfterFirst(web::WebView& page, const std::string& link, const web::URLRequest& r,
                                               web::NavigationType t) {
  if (auto d = kvxDelegate()) d->kvxWebView_withMsg(*this, link, r, t);
  onkvxWebURL(page, link, r, t);
  onfinishkvxWebURL(page, link, r, t);
  webViewDidCloseActiveIndicator(page);
}

int32_t kvxHTTPWebView::onPrekvxWebURL(web::WebView& page, const std::string& link, const web::URLRequest& r,
                                       web::NavigationType t) {
  const auto action = kvxRouterLinkRest(link, kvxRouterHost::Action);
  if (!action) return kvxFilterGoOn;
  if (!pageMayRunNativeLinks(page, r, link)) return kvxFilterRefused;
  const std::string& rest = *action;
  std::string params, numberText = rest;
  if (size_t q = rest.find('?'); q != std::string::npos) {
    params = rest.substr(q + 1);
    numberText = q == 0 ? std::string() : rest.substr(0, q - 1);
  }
  const int64_t number = ns::textIntValue(numberText);
  auto parsed = [&] {
    return kvxNSMutableDictionarySeparatedByString(params, kvxTableString("kvxapphttp", "kvxapp_httpsep", "&&"), true);
  };
  switch (number) {
    case 1901: {
      ns::Dictionary d = parsed();
      std::string file = kvxHttpfilePathSite("kvxTabbarStatusFile");
      ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
      ns::writePlistFile(file, ns::Value(d));
      ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_ChangeTabBarStatus", ns::Value(params));
      if (const ns::Value* u = kvxFindIgnoringCaseKey(d, "url"); u && !u->stringValue().empty()) {
        web::URLRequest inner(u->stringValue());
        inner.frameOrigin = r.frameOrigin;  // the same frame's link
        runFilterStagesAfterFirst(page, u->stringValue(), inner, t);
      }
      return kvxFilterRefused;
    }
    case 1964: {
      // The page asking to close is still inside its own navigation: closed once that is over.
      std::weak_ptr<kvxHTTPWebView> weak = selfRef();
      gcd::async(gcd::mainQueue(), [weak] {
        if (auto self = weak.lock()) self->closeCurHTTPWebView();
      });
      return kvxFilterGoOn;
    }
    case 3413: {
      ns::Dictionary d = parsed();
      const ns::Value* content = kvxFindIgnoringCaseKey(d, "content");
      if (!content || content->stringValue().empty()) return kvxFilterGoOn;
      const ns::Value* title = kvxFindIgnoringCaseKey(d, "title");
      std::weak_ptr<kvxHTTPWebView> weak = selfRef();
      std::weak_ptr<web::WebView> weakPage = std::static_pointer_cast<web::WebView>(page.shared_from_this());
      kvxShowMessageBoxAnimated(content->stringValue(), title ? title->stringValue() : std::string(),
                                {kvxMsgBoxDefaultOK, kvxMsgBoxDefaultCancel}, 3,
                                [weak, weakPage, t, asker = r.frameOrigin](int64_t index) {
                                  auto s = weak.lock();
                                  auto p = weakPage.lock();
                                  if (index != 0 || !s || !p) return;
                                  const std::string again = "http://action:3413/?";
                                  web::URLRequest confirmed(again);
                                  confirmed.frameOrigin = asker;  // the same frame's link, confirmed
                                  s->runFilterStagesAfterFirst(*p, again, confirmed, t);
                                },
                                true);
      return kvxFilterRefused;
    }
    case 8802: {
      ns::Dictionary d = kvxNSMutableDictionarySeparatedByString(params, "&", true);
      const ns::Value* result = kvxFindIgnoringCaseKey(d, "result");
      if (auto del = kvxDelegate()) del->webViewAddRefreshAction_tip(*this, result ? result->stringValue() : std::string());
      return kvxFilterGoOn;
    }
    case 10077:
      _bRequest = true;
      kvxMoblieStockComm::getSharehqInstance()->addObj(std::static_pointer_cast<kvxSocketDataDelegate>(selfRef()));
      return kvxFilterGoOn;
    default:
      (void)r;
      return kvxFilterGoOn;
  }
}

int32_t kvxHTTPWebView::onfinishkvxWebURL(web::WebView& page, const std::string& link, const web::URLRequest&,
                                          web::NavigationType t) {
  if (kvxRouterHostOf(link) != kvxRouterHost::None || browserStartsWithCI(link, "tel:")) return kvxFilterRefused;
  bool jump = false;
  if (size_t hash = link.find('#'); hash != std::string::npos) {
    std::string before = link.substr(0, hash);
    jump = page.URL().rfind(before, 0) == 0;
  }
  // Only a local page's link to a local page is opened again as one (with its values and
  // the secret); mayNavigateToLocalHost already refused every other way to the local host.
  if (!jump && !browserContainsCI(link, "&KVXREQUESTCRC=") && !browserContainsCI(link, "?KVXREQUESTCRC=") &&
      kvxIsLocalPageURL(link) && kvxIsLocalPageURL(page.URL())) {
    webViewDidCloseActiveIndicator(page);
    // Opened once the engine is done deciding about this navigation.
    std::weak_ptr<kvxHTTPWebView> weak = selfRef();
    gcd::async(gcd::mainQueue(), [weak, link] {
      if (auto s = weak.lock()) s->setWebURL(link);
    });
    return kvxFilterDone;
  }
  if (t == web::NavigationType::BackForward) _bGoBack = true;
  return kvxFilterGoOn;
}

// --- the https pre-load ---

void kvxHTTPWebView::startPreload(web::WebView& page, const web::URLRequest& r) {
  riginRequest = r;
  ++preloadCount;
  if (auto d = kvxDelegate()) d->kvxSetWebViewCookieWithRequest(r);
  net::HttpClientRequest req;
  req.url = r.url;
  req.method = r.method;
  for (auto& [k, v] : r.headers) req.headers.add(k, v);
  req.headers.set("User-Agent", kvxUserAgent());
  req.timeoutSeconds = r.timeoutSeconds;
  for (const auto& a : g_preloadAnchors) req.anchorCertificates.push_back(a);
  std::weak_ptr<kvxHTTPWebView> weak = selfRef();
  net::HttpCallbacks cb;
  cb.onComplete = [weak](const net::HttpResult& result) {
    auto s = weak.lock();
    if (!s) return;
    if (!result.ok()) {
      kvxLogIf(kvxLogBitTrace, "browser: https pre-load failed: " + result.error->description);
      return;
    }
    s->preloadFinished(result.response.url);
  };
  net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::mainQueue());
  page.stopLoading();
}

void kvxHTTPWebView::preloadFinished(const std::string& finalURL) {
  isAuthed = true;
  auto top = getCurWebView();
  std::string current = top ? top->URL() : std::string();
  if (top && browserStartsWithCI(current, "http:")) {
    top->reload();
    return;
  }
  setWebURL(!finalURL.empty() ? finalURL : (riginRequest ? riginRequest->url : std::string()));
}

// --- page view events ---

void kvxHTTPWebView::webViewDidStartLoad(web::WebView& page) {
  bLoadFinished = false;
  if (_bShowProcess) browserShowProgress();
  addJSContextDeal(page);
  // Headless pages report no resources: the page is its one resource.
  if (!page.usesEngine()) webViewDidStartResource(page, 0, page.URL());
}

void kvxHTTPWebView::webViewDidFinishLoad(web::WebView& page) {
  addJSContextDeal(page);
  if (auto* p = dynamic_cast<kvxUIWebView*>(&page); p && p->restoring) {
    // A page being made again: the next address of its history, or the page whole.
    if (continueRestore(*p)) return;
  }
  bLoadFinished = true;
  if (getCurWebView().get() == &page) reportTitle(page);
  if (auto d = kvxDelegate()) d->kvxWebViewCanGoBack(*this);
  if (_bGoBack) {
    _bGoBack = false;
    page.evaluateJavaScript(strJsGoBack);
  }
  webViewDidCloseActiveIndicator(page);
  if (!page.usesEngine()) webViewDidFinishResource(page, 0, false);
}

void kvxHTTPWebView::didFailLoadWithError(web::WebView& page, const web::WebError& e) {
  bLoadFinished = true;
  if (auto* p = dynamic_cast<kvxUIWebView*>(&page); p && !page.usesEngine()) p->ntotals = p->nreces = 0;
  if (e.code == web::kWebErrorCancelled) return;
  kvxLogIf(kvxLogBitTrace, "browser: page load failed: " + e.description);
  if (e.code == web::kWebErrorNotAllowed) kvxWebViewShowAlert(kvxPageNotAllowedText);
  // A page of its history that no longer loads does not stop the page being made again.
  if (auto* p = dynamic_cast<kvxUIWebView*>(&page); p && p->restoring && continueRestore(*p)) return;
  webViewDidCloseActiveIndicator(page);
  if (auto d = kvxDelegate()) d->kvxWebViewDidFinishLoad_fail(*this, true);
  _bGoBack = false;
}

void kvxHTTPWebView::webViewDidStartResource(web::WebView& page, uint64_t, const std::string&) {
  if (auto* p = dynamic_cast<kvxUIWebView*>(&page)) ++p->ntotals;
}

void kvxHTTPWebView::webViewDidFinishResource(web::WebView& page, uint64_t, bool) {
  auto* p = dynamic_cast<kvxUIWebView*>(&page);
  if (!p) return;
  ++p->nreces;
  webView_didReceive_totals(*p, p->nreces, p->ntotals);
}

void kvxHTTPWebView::webView_didReceive_totals(kvxUIWebView& page, int32_t finished, int32_t started) {
  if (_bShowProcess && started > 0)
    kvxUIWebViewProgressBar::getShareInstance()->setProgress(static_cast<double>(finished) / started, false);
  if (finished == started) {
    page.ntotals = page.nreces = 0;
    if (auto d = kvxDelegate()) d->kvxWebViewDidFinishLoad_fail(*this, false);
  }
}

void kvxHTTPWebView::runJavaScriptAlert(web::WebView&, const std::string& message) { kvxWebViewShowAlert(message); }

void kvxHTTPWebView::runJavaScriptConfirm(web::WebView&, const std::string& message, std::function<void(bool)> answer) {
  answer(kvxWebViewConfirm(message));
}

// --- names ---

void kvxRegisterHTTPWebView() {
  kvxRegisterClass("kvxHTTPWebView", "UIView", [] {
    auto v = std::make_shared<kvxHTTPWebView>();
    v->initdata();
    return v;
  });
  kvxRegisterClass("kvxUIWebView", "WKWebView", [] { return std::make_shared<kvxUIWebView>(cg::Rect()); });
  auto as = [](ns::Object& o) -> kvxHTTPWebView& { return dynamic_cast<kvxHTTPWebView&>(o); };
  kvxRegisterSelector("kvxHTTPWebView", "closeCurHTTPWebView", [as](ns::Object& o, const ns::Array&) {
    as(o).closeCurHTTPWebView();
    return ns::Value();
  });
  kvxRegisterSelector("kvxHTTPWebView", "getCurWebView", [as](ns::Object& o, const ns::Array&) {
    auto top = as(o).getCurWebView();
    return top ? ns::Value(std::static_pointer_cast<ns::Object>(top)) : ns::Value();
  });
  kvxRegisterSelector("kvxHTTPWebView", "kvxStringByEvaluatingJavaScriptFromString:", [as](ns::Object& o, const ns::Array& a) {
    auto r = as(o).kvxStringByEvaluatingJavaScriptFromString(a.empty() ? std::string() : a[0].stringValue());
    return r ? ns::Value(*r) : ns::Value();
  });
  kvxRegisterSelector("kvxHTTPWebView", "setWebURL:", [as](ns::Object& o, const ns::Array& a) {
    as(o).setWebURL(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });
}
