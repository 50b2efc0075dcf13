// The engine behind web::WebView: WebKitGTK 4.1 in GTK offscreen windows, on the main
// thread, its GLib context served by the main run loop (gcd::setMainLoopPump).
//
// Pages talk to native code only through one message handler with reply, "kvxBridge",
// registered in a script world of our own: page scripts cannot reach it, so what it
// reports (the calling frame's origin, the raw text of a link) is the world's own reading
// and not the page's say. The page's world gets the named native functions as stubs that
// hand their call across by DOM events and return a Promise of the answer.
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "WebEngine.h"

#include "GlibPump.h"
#include "PeerCheckingProxy.h"
#include "WebEngineLibrary.h"
#include "dispatch/MainLoopPump.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/LogBits.h"
#include "net/LocalHost.h"
#include "net/ProxySettings.h"

namespace web {

namespace {

constexpr const char* kWorld = "kvx";
constexpr const char* kHandler = "kvxBridge";

// Runs in the bridge's world of every frame.
constexpr const char* kWorldScript = R"JS((function () {
  if (window.__kvxWorld) return;
  window.__kvxWorld = true;
  const top = window === window.top;
  const post = (m) => window.webkit.messageHandlers.kvxBridge.postMessage(m);
  document.addEventListener('kvx-call', (e) => {
    let d;
    try { d = JSON.parse(e.detail); } catch (_) { return; }
    const reply = (r) => document.dispatchEvent(new CustomEvent('kvx-reply', { detail: JSON.stringify(r) }));
    post({ kind: 'call', object: String(d.object), fn: String(d.fn), args: JSON.stringify(d.args || []),
           origin: location.origin, top: top })
      .then((r) => reply({ id: d.id, result: r === undefined ? null : r }),
            (err) => reply({ id: d.id, error: String(err && err.message || err) }));
  });
  // Each frame says its origin (as this world reads it): the engine's own navigation
  // decisions do not say which frame asked.
  if (!top) { post({ kind: 'frame', origin: location.origin }); return; }
  const hasScheme = (t) => /^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(t);
  // A link is followed once the click has passed the page's own handlers (it reaches the
  // window again as it bubbles): a handler that cancels it keeps the page where it is.
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || !e.target || !e.target.closest) return;
    const a = e.target.closest('a[href]');
    if (!a) return;
    window.addEventListener('click', (late) => { if (late === e) followLink(e, a); }, { once: true });
  }, true);
  const followLink = (e, a) => {
    if (e.defaultPrevented) return;
    const raw = a.getAttribute('href').trim();
    if (!raw || /^javascript:/i.test(raw)) return;
    const url = a.href;
    try {
      const u = new URL(url);
      if (u.hash && u.href.split('#')[0] === location.href.split('#')[0]) return;  // within the page
    } catch (_) {}
    e.preventDefault();
    // A target of its own asks for a new window; the answer says whether it opens here.
    const t = (a.getAttribute('target') || '').trim().toLowerCase();
    const own = t !== '' && t !== '_self' && t !== '_top' && t !== '_parent' && t !== window.name.toLowerCase();
    post({ kind: 'link', text: hasScheme(raw) ? raw : url, url: url, type: own ? 'window' : 'link',
           origin: location.origin }).then((ok) => {
      if (ok) location.href = url;
    }, () => {});
  };
  window.addEventListener('submit', (e) => {
    const f = e.target;
    if (e.defaultPrevented || !(f instanceof HTMLFormElement)) return;
    const post_ = (f.getAttribute('method') || 'get').toLowerCase() === 'post';
    const query = new URLSearchParams(new FormData(f)).toString();
    const raw = (f.getAttribute('action') || '').trim();
    let url = f.action;
    let text = raw && hasScheme(raw) ? raw : url;
    if (!post_) {
      try { const u = new URL(url); u.search = query; url = u.href; } catch (_) {}
      text = text.split('?')[0] + (query ? '?' + query : '');
    }
    e.preventDefault();
    post({ kind: 'link', text: text, url: url, type: 'form', method: post_ ? 'POST' : 'GET', body: post_ ? query : '',
           origin: location.origin })
      .then((ok) => { if (ok) HTMLFormElement.prototype.submit.call(f); }, () => {});
  }, true);
  let timer = 0;
  const geometry = () => {
    timer = 0;
    const d = document.documentElement;
    if (!d) return;
    post({ kind: 'geometry', x: window.scrollX, y: window.scrollY,
           w: Math.max(d.scrollWidth, window.innerWidth), h: Math.max(d.scrollHeight, window.innerHeight) });
  };
  const soon = () => { if (!timer) timer = setTimeout(geometry, 16); };
  window.addEventListener('scroll', soon, true);
  window.addEventListener('resize', soon);
  window.addEventListener('load', soon);
  // A picture or frame that arrives after the change that asked for it alters what the page
  // shows without touching a node: its load (or failure), caught on the way down, draws it.
  // A picture loaded is not yet decoded, and the engine draws one still decoding as nothing
  // (a snapshot too): it is drawn again once decoded.
  document.addEventListener('load', (e) => {
    soon();
    const t = e.target;
    if (t instanceof HTMLImageElement && t.decode) t.decode().then(soon, () => {});
  }, true);
  document.addEventListener('error', soon, true);
  document.addEventListener('input', soon, true);  // typed text changes no node
  const watch = () => {
    new MutationObserver(soon).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    soon();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch); else watch();
  const editable = (t) => !!t && (t.isContentEditable || t.tagName === 'TEXTAREA' ||
      (t.tagName === 'INPUT' && !/^(button|submit|reset|checkbox|radio|file|image|range|color|hidden)$/i.test(t.type)));
  document.addEventListener('focusin', (e) => post({ kind: 'focus', editable: editable(e.target) }), true);
  document.addEventListener('focusout', () => post({ kind: 'focus', editable: false }), true);
})();)JS";

// Runs in the page's world of every frame: the stubs of the native functions (NAMES).
constexpr const char* kPageScriptHead = R"JS((function () {
  const names = )JS";
constexpr const char* kPageScriptTail = R"JS(;
  let bridge = window.__kvxBridgeCall;
  if (!bridge) {
    const pending = new Map();
    let seq = 0;
    document.addEventListener('kvx-reply', (e) => {
      let d;
      try { d = JSON.parse(e.detail); } catch (_) { return; }
      const p = pending.get(d.id);
      if (!p) return;
      pending.delete(d.id);
      if (d.error !== undefined) p.reject(new Error(d.error)); else p.resolve(d.result);
    });
    bridge = (object, fn, args) => new Promise((resolve, reject) => {
      const id = ++seq;
      pending.set(id, { resolve, reject });
      let detail;
      try {
        detail = JSON.stringify({ id, object, fn, args: Array.prototype.map.call(args, (v) => v === undefined ? null : v) });
      } catch (err) { pending.delete(id); reject(err); return; }
      document.dispatchEvent(new CustomEvent('kvx-call', { detail }));
    });
    Object.defineProperty(window, '__kvxBridgeCall', { value: bridge });
  }
  for (const n of names) {
    const f = function () { return bridge(n[0], n[1], arguments); };
    if (n[0]) {
      if (typeof window[n[0]] !== 'object' || window[n[0]] === null) window[n[0]] = {};
      window[n[0]][n[1]] = f;
    } else {
      window[n[1]] = f;
    }
  }
})();)JS";

struct Engine {
  bool started = false;
  bool ok = false;
  // Made with the first page and let go a moment after the last: its network process (tens
  // of megabytes) lives as long as the context, whatever shows no page.
  WebKitWebContext* context = nullptr;
  std::string userAgent;
  WebKitCacheModel cacheModel = WEBKIT_CACHE_MODEL_WEB_BROWSER;
  int pages = 0;
  // The cookies while no context lives (the last one's, copied as it went, and those set
  // since): the hybrid pages' login sessions are session cookies, which an ephemeral
  // context takes with it.
  std::vector<SoupCookie*> kept;
  // Pages made and cookies changed from here: what a reading of the cookies may have missed.
  uint64_t changes = 0;
  // A new context gets the kept cookies before its pages load anything.
  bool seeding = false;
  std::vector<std::function<void()>> afterSeeding;
};

Engine& engine() {
  static Engine e;
  return e;
}

std::optional<ns::Value> jsToValue(JSCValue* v) {
  if (!v || jsc_value_is_undefined(v) || jsc_value_is_null(v)) return ns::Value();
  if (jsc_value_is_string(v)) {
    char* s = jsc_value_to_string(v);
    ns::Value out(std::string(s ? s : ""));
    g_free(s);
    return out;
  }
  char* json = jsc_value_to_json(v, 0);
  if (!json) {
    char* s = jsc_value_to_string(v);
    ns::Value out(std::string(s ? s : ""));
    g_free(s);
    return out;
  }
  ns::JsonReadOptions o;
  o.allowFragments = true;
  auto r = ns::parseJson(json, o);
  g_free(json);
  return r.value ? *r.value : ns::Value();
}

std::string jsString(JSCValue* obj, const char* prop) {
  JSCValue* p = jsc_value_object_get_property(obj, prop);
  std::string out;
  if (p && jsc_value_is_string(p)) {
    char* s = jsc_value_to_string(p);
    out = s ? s : "";
    g_free(s);
  }
  if (p) g_object_unref(p);
  return out;
}

double jsNumber(JSCValue* obj, const char* prop) {
  JSCValue* p = jsc_value_object_get_property(obj, prop);
  double d = p && jsc_value_is_number(p) ? jsc_value_to_double(p) : 0;
  if (p) g_object_unref(p);
  return std::isfinite(d) ? d : 0;
}

bool jsBool(JSCValue* obj, const char* prop) {
  JSCValue* p = jsc_value_object_get_property(obj, prop);
  bool b = p && jsc_value_to_boolean(p);
  if (p) g_object_unref(p);
  return b;
}

NavigationType navigationType(WebKitNavigationType t) {
  switch (t) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
    default: return NavigationType::Other;
  }
}

// Waits (bounded, pumping) for an asynchronous engine answer.
template <class T>
bool waitFilled(const std::shared_ptr<std::optional<T>>& slot, double seconds = 5) {
  return gcd::runMainLoopUntil([&] { return slot->has_value(); }, gcd::seconds(seconds));
}

}  // namespace

struct WebView::Page::Impl {
  WebView* owner = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitSettings* settings = nullptr;
  uint64_t nextResource = 1;
  bool loadFailed = false;
  bool snapshotPending = false;
  bool snapshotAgain = false;
  int width = 0, height = 0;
  uint64_t loadSeq = 0;
  std::vector<std::string> approved;  // pages' links the delegate allowed
  std::string programLoad;           // the program's latest load, until its decision
  std::string lastAllowed;           // the address of the latest navigation let through
  std::string committedUri;          // the page shown (the engine's address may be a refused one)
  bool provisionalFailed = false;
  // The peer-checking proxy refused the main resource's response (a name that came to
  // resolve here): the load that fails next was refused, not broken.
  bool peerRefused = false;
  std::string lastRefused;  // the engine names a refused redirect's address until the load ends
  std::string lastUri;  // kept for a reload once the web process is gone
  std::string title;  // read at each finished load: the engine's own title may come later
  std::vector<std::string> frameOrigins;  // origins of the page's frames since its commit
  WebView::AppPageScript appScript;       // the app's page script as installed
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  std::shared_ptr<WebViewDelegate> delegate() const { return owner->delegate_.lock(); }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
  static void onResourceStarted(WebKitWebView*, WebKitWebResource*, WebKitURIRequest*, gpointer);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
  static gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer);
  static void onPageMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  bool crashed = false;
  void registerHandler(const std::string& name);
  // The origin of the frame behind one of the engine's own decisions: the page's, when no
  // frame of another origin was seen in it; empty (unknown) otherwise.
  std::string decidingOrigin() const {
    auto page = net::browserOriginOf(committedUri);
    if (!page) return {};
    for (const auto& o : frameOrigins)
      if (o != *page) return {};
    return *page;
  }
};

namespace {

bool headlessAsked() {
  const char* off = std::getenv("KVX_WEB_HEADLESS");
  return off && *off && std::string(off) != "0";
}

bool displayThere() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace

void WebView::preloadEngine() {
  if (headlessAsked() || !displayThere()) return;
  gcd::async(gcd::globalQueue(), [] { openEngineLibrary(); });
}

bool WebView::Page::start() {
  Engine& e = engine();
  if (e.started) return e.ok;
  if (!gcd::isMainThread()) return false;
  e.started = true;
  if (headlessAsked()) {
    ns::logLine("web: KVX_WEB_HEADLESS is set; web views fetch pages headless, without scripts");
    return false;
  }
  if (!displayThere()) {
    ns::logLine("web: no display; web views fetch pages headless, without scripts");
    return false;
  }
  if (!openEngineLibrary()) {
    ns::logLine("web: web views fetch pages headless, without scripts");
    return false;
  }
  // The display's scale is what the engine draws at: pages at the screen's scale. One a
  // user set for the session stays.
  const char* userScale = std::getenv("GDK_SCALE");
  if (WebView::snapshotScale() > 1 && (!userScale || !*userScale))
    g_setenv("GDK_SCALE", std::to_string(static_cast<int>(std::ceil(WebView::snapshotScale() - 1e-9))).c_str(), TRUE);
  if (!gtk_init_check(nullptr, nullptr)) {
    ns::logLine("web: the display could not be opened; web views fetch pages headless, without scripts");
    return false;
  }
  WebKitSettings* s = webkit_settings_new();
  e.userAgent = webkit_settings_get_user_agent(s);
  g_object_unref(s);
  gcd::setMainLoopPump(glibMainLoopPump());
  e.ok = true;
  return true;
}

std::string WebView::Page::defaultUserAgent() { return engine().userAgent; }

namespace {

void freeCookies(std::vector<SoupCookie*>& cookies) {
  for (SoupCookie* c : cookies) soup_cookie_free(c);
  cookies.clear();
}

void seeded(GObject* src, GAsyncResult* res, gpointer data) {
  auto* list = static_cast<GList*>(data);
  GError* err = nullptr;
  if (!webkit_cookie_manager_replace_cookies_finish(WEBKIT_COOKIE_MANAGER(src), res, &err))
    ns::logLine(std::string("web: the cookies kept did not reach the engine (") + (err ? err->message : "?") + ")");
  if (err) g_error_free(err);
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  Engine& e = engine();
  e.seeding = false;
  auto loads = std::move(e.afterSeeding);
  e.afterSeeding.clear();
  for (auto& load : loads) load();
}

// The context of the pages, made when none lives. Nothing of the engine goes under the
// home folder; one context at a time, so one cookie store.
WebKitWebContext* liveContext() {
  Engine& e = engine();
  if (e.context) return e.context;
  e.context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(e.context, e.cacheModel);
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(e.context);
  // The engine's names go through the proxy that checks the address it connects to (DNS
  // rebinding); loopback spellings go direct. A system proxy, when on, is kept instead.
  const auto system = net::copySystemProxySettings();
  const bool systemProxy = system && system->httpEnable.value_or(0) > 0 && !system->httpProxy.empty();
  if (const uint16_t port = systemProxy ? 0 : PeerCheckingProxy::shared().port()) {
    static const char* const direct[] = {"localhost", "*.localhost", "127.0.0.0/8", "::1", nullptr};
    const std::string uri = "http://127.0.0.1:" + std::to_string(port);
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(uri.c_str(), direct);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  if (!e.kept.empty()) {
    // The list owns the cookies from here: the context's store is the one from now on.
    GList* list = nullptr;
    for (auto it = e.kept.rbegin(); it != e.kept.rend(); ++it) list = g_list_prepend(list, *it);
    e.kept.clear();
    e.seeding = true;
    webkit_cookie_manager_replace_cookies(webkit_website_data_manager_get_cookie_manager(data), list, nullptr, seeded,
                                          list);
  }
  return e.context;
}

// The engine's libraries: nothing of the app runs there while no page is shown. Only those
// that stay loaded as long as the process (the engine, opened once and never closed, with the
// speech voices it links; LLVM, which never unloads): a driver the GL loader may close could
// hand its range to new memory between the map's read and the release, which would then be
// zeroed.
bool isEngineLibrary(std::string_view path) {
  for (std::string_view part : {"/libwebkit2gtk-", "/libjavascriptcoregtk-", "/libLLVM", "/libflite"})
    if (path.find(part) != std::string_view::npos) return true;
  return false;
}
}  // namespace

size_t WebView::Page::releaseLibraryPages() {
  // Only mappings that are read-only, private and hold no page of their own, resident or
  // swapped out (nothing this process wrote, such as relocated data): dropping such a page
  // loses nothing, as when the kernel reclaims it under pressure.
  struct Range {
    uintptr_t begin = 0, end = 0;
    long residentKB = 0, anonymousKB = -1, swappedKB = -1, lockedKB = -1;
    bool candidate = false;
  };
  std::vector<Range> ranges;
  std::ifstream smaps("/proc/self/smaps");
  Range cur;
  auto close = [&] {
    if (cur.candidate && cur.residentKB > 0 && cur.anonymousKB == 0 && cur.swappedKB == 0 && cur.lockedKB == 0)
      ranges.push_back(cur);
  };
  for (std::string line; std::getline(smaps, line);) {
    const auto dash = line.find('-'), space = line.find(' ');
    if (dash != std::string::npos && space != std::string::npos && dash < space &&
        std::isxdigit(static_cast<unsigned char>(line[0]))) {
      close();
      cur = Range{};
      // start-end perms offset dev inode path
      std::istringstream in(line);
      std::string addresses, perms, offset, device, inode, path;
      in >> addresses >> perms >> offset >> device >> inode;
      std::getline(in >> std::ws, path);
      cur.begin = std::strtoull(addresses.c_str(), nullptr, 16);
      cur.end = std::strtoull(addresses.c_str() + dash + 1, nullptr, 16);
      cur.candidate = perms.size() == 4 && perms[0] == 'r' && perms[1] == '-' && perms[3] == 'p' &&
                      path.rfind('/', 0) == 0 && isEngineLibrary(path) && cur.end > cur.begin;
    } else if (cur.candidate) {
      auto field = [&](std::string_view name, long& into) {
        if (line.compare(0, name.size(), name) == 0) into = std::atol(line.c_str() + name.size());
      };
      field("Rss:", cur.residentKB);
      field("Anonymous:", cur.anonymousKB);
      field("Swap:", cur.swappedKB);
      field("Locked:", cur.lockedKB);
    }
  }
  close();
  size_t released = 0;
  for (const Range& r : ranges)
    if (::madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) == 0)
      released += static_cast<size_t>(r.residentKB) * 1024;
  return released;
}

void WebView::Page::clearCache(bool noCache) {
  Engine& e = engine();
  if (!e.ok) return;
  e.cacheModel = noCache ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER : WEBKIT_CACHE_MODEL_WEB_BROWSER;
  // A context let go took its cache with it.
  if (!e.context) return;
  webkit_web_context_clear_cache(e.context);
  webkit_web_context_set_cache_model(e.context, e.cacheModel);
}

namespace {
WebKitCookieManager* cookieManager() {
  WebKitWebsiteDataManager* dm = webkit_web_context_get_website_data_manager(engine().context);
  return webkit_website_data_manager_get_cookie_manager(dm);
}

SoupCookie* toSoup(const Cookie& c) {
  SoupCookie* sc = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(), c.path.c_str(), -1);
  if (c.expires) {
    GDateTime* t = g_date_time_new_from_unix_utc(static_cast<gint64>(*c.expires));
    soup_cookie_set_expires(sc, t);
    g_date_time_unref(t);
  }
  soup_cookie_set_secure(sc, c.secure);
  soup_cookie_set_http_only(sc, c.httpOnly);
  return sc;
}

Cookie fromSoup(SoupCookie* sc) {
  Cookie c;
  c.name = soup_cookie_get_name(sc);
  c.value = soup_cookie_get_value(sc);
  c.domain = soup_cookie_get_domain(sc);
  c.path = soup_cookie_get_path(sc);
  if (GDateTime* t = soup_cookie_get_expires(sc)) c.expires = static_cast<double>(g_date_time_to_unix(t));
  c.secure = soup_cookie_get_secure(sc);
  c.httpOnly = soup_cookie_get_http_only(sc);
  return c;
}

bool expired(const Cookie& c) { return c.expires && *c.expires <= static_cast<double>(g_get_real_time()) / 1e6; }

// The context's cookies, copied; nullopt when the engine did not answer.
void readCookies(std::function<void(std::optional<std::vector<SoupCookie*>>)> done) {
  auto* slot = new std::function<void(std::optional<std::vector<SoupCookie*>>)>(std::move(done));
  webkit_cookie_manager_get_all_cookies(
      cookieManager(), nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::function<void(std::optional<std::vector<SoupCookie*>>)>> done(
            static_cast<std::function<void(std::optional<std::vector<SoupCookie*>>)>*>(data));
        GError* err = nullptr;
        GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(src), res, &err);
        if (err) {
          g_error_free(err);
          g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
          (*done)(std::nullopt);
          return;
        }
        std::vector<SoupCookie*> out;
        for (GList* l = list; l; l = l->next) out.push_back(static_cast<SoupCookie*>(l->data));
        g_list_free(list);  // the cookies are the caller's now
        (*done)(std::move(out));
      },
      slot);
}
}  // namespace

bool WebView::Page::setCookie(const Cookie& c) {
  Engine& e = engine();
  if (!e.context) {
    // Kept for the next context: the same name, domain and path replace one kept, as the
    // engine's store does, and an expired one only deletes.
    std::erase_if(e.kept, [&](SoupCookie* k) {
      const bool same = c.name == soup_cookie_get_name(k) && c.domain == soup_cookie_get_domain(k) &&
                        c.path == soup_cookie_get_path(k);
      if (same) soup_cookie_free(k);
      return same;
    });
    if (!expired(c)) e.kept.push_back(toSoup(c));
    return true;
  }
  ++e.changes;
  SoupCookie* sc = toSoup(c);
  auto done = std::make_shared<std::optional<bool>>();
  auto* slot = new std::shared_ptr<std::optional<bool>>(done);
  webkit_cookie_manager_add_cookie(
      cookieManager(), sc, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* s = static_cast<std::shared_ptr<std::optional<bool>>*>(data);
        GError* err = nullptr;
        bool ok = webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(src), res, &err);
        if (err) g_error_free(err);
        **s = ok;
        delete s;
      },
      slot);
  soup_cookie_free(sc);
  return waitFilled(done) && **done;
}

std::vector<Cookie> WebView::Page::allCookies() {
  Engine& e = engine();
  std::vector<Cookie> out;
  if (!e.context) {
    for (SoupCookie* k : e.kept)
      if (Cookie c = fromSoup(k); !expired(c)) out.push_back(std::move(c));
    return out;
  }
  auto done = std::make_shared<std::optional<std::vector<Cookie>>>();
  readCookies([done](std::optional<std::vector<SoupCookie*>> cookies) {
    std::vector<Cookie> out;
    for (SoupCookie* sc : cookies.value_or(std::vector<SoupCookie*>{})) {
      out.push_back(fromSoup(sc));
      soup_cookie_free(sc);
    }
    *done = std::move(out);
  });
  waitFilled(done);
  return done->value_or(std::vector<Cookie>{});
}

void WebView::Page::deleteAllCookies() {
  Engine& e = engine();
  freeCookies(e.kept);
  if (!e.context) return;
  ++e.changes;
  WebKitWebsiteDataManager* dm = webkit_web_context_get_website_data_manager(e.context);
  auto done = std::make_shared<std::optional<bool>>();
  auto* slot = new std::shared_ptr<std::optional<bool>>(done);
  webkit_website_data_manager_clear(
      dm, WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* s = static_cast<std::shared_ptr<std::optional<bool>>*>(data);
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(src), res, nullptr);
        **s = true;
        delete s;
      },
      slot);
  waitFilled(done);
}

void WebView::Page::releaseContext(std::function<void()> then) {
  Engine& e = engine();
  auto keepIt = [then] {
    if (then) then();
  };
  if (e.seeding) {
    e.afterSeeding.push_back([then] { releaseContext(then); });
    return;
  }
  if (!e.context || e.pages > 0) return keepIt();
  const uint64_t writes = e.changes;
  WebKitWebContext* context = e.context;
  readCookies([then, keepIt, writes, context](std::optional<std::vector<SoupCookie*>> cookies) {
    Engine& e = engine();
    auto drop = [&] {
      if (cookies) freeCookies(*cookies);
    };
    // A page came meanwhile, or the engine did not answer (its cookies stay with it).
    if (!cookies || e.pages > 0 || e.context != context || e.seeding) {
      drop();
      return keepIt();
    }
    if (e.changes != writes) {  // a page or a change came while they were read: again
      drop();
      return releaseContext(then);
    }
    freeCookies(e.kept);
    e.kept = std::move(*cookies);
    e.context = nullptr;
    // Not inside the engine's answer: the context's end takes down what is answering.
    gcd::async(gcd::mainQueue(), [context, keepIt] {
      g_object_unref(context);
      keepIt();
    });
  });
}

// --- signals -------------------------------------------------------------------------

using Impl = WebView::Page::Impl;

namespace {
void onResourceFinished(WebKitWebResource* res, gpointer data);
void onResourceFailed(WebKitWebResource* res, GError*, gpointer data);
}  // namespace

gboolean Impl::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* d = static_cast<Impl*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The proxy's refusal is no page: the load fails as refused instead of showing its
    // empty answer.
    auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(rd);
    const char* at = response ? webkit_uri_response_get_uri(response) : nullptr;
    if (at && webkit_response_policy_decision_is_main_frame_main_resource(rd) &&
        webkit_uri_response_get_status_code(response) == 403 && PeerCheckingProxy::shared().takeRefusal(at)) {
      d->peerRefused = true;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* req = webkit_navigation_action_get_request(action);
  URLRequest r;
  // The engine's own parsed request: what it loads, whatever the link's text said.
  const char* uri = webkit_uri_request_get_uri(req);
  r.url = uri ? uri : "";
  const char* m = webkit_uri_request_get_http_method(req);
  r.method = m && *m ? m : "GET";
  r.frameOrigin = d->decidingOrigin();
  auto refuse = [&](const char* why) {
    ns::logLine(why);
    ++d->owner->refusedNavigations_;
    d->lastRefused = r.url;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  };
  // No view shows a route of the app's servers, whoever led it there.
  // The delegate may close the page when it takes a link: nothing of it is touched after.
  const std::shared_ptr<bool> living = d->alive;
  if (WebView::isAppRoute(r.url)) {
    // The delegate still hears of a page's link there (the app runs a page's action link
    // itself); the view does not go.
    if (!webkit_navigation_action_is_redirect(action)) {
      d->owner->askDelegate(r, navigationType(webkit_navigation_action_get_navigation_type(action)));
      if (!*living) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return refuse("web: a load of an app route as a page refused");
  }
  // A router link names no host: the delegate hears of a page's link (the app runs it),
  // the view does not go, and the resolver is never asked.
  if (WebView::isRouterLink(r.url)) {
    if (!webkit_navigation_action_is_redirect(action)) {
      d->owner->askDelegate(r, navigationType(webkit_navigation_action_get_navigation_type(action)));
      if (!*living) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // A name the resolver has not answered for: the decision waits for its answer.
  std::weak_ptr<bool> alive = d->alive;
  g_object_ref(decision);
  auto decideLater = [alive, decision, type, d] {
    if (alive.expired()) webkit_policy_decision_ignore(decision);
    else onDecidePolicy(nullptr, decision, type, d);
    g_object_unref(decision);
  };
  const bool redirect = webkit_navigation_action_is_redirect(action);
  if (net::hostLocalityOf(r.url) == net::HostLocality::Pending &&
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !redirect &&
      !d->owner->askDelegate(r, navigationType(webkit_navigation_action_get_navigation_type(action)))) {
    // The delegate took the link itself (the app's action links): nothing loads, and the
    // resolver need not be waited for.
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    return TRUE;
  }
  if (!*living) {
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    return TRUE;
  }
  if (net::hostLocalityOf(r.url, decideLater) == net::HostLocality::Pending) return TRUE;
  g_object_unref(decision);
  WebView::Page& page = *d->owner->page_;
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // The program's load of an app page carries the page secret in a header, which the engine
  // keeps on a redirect: one that leaves the page's origin goes nowhere.
  if (redirect && WebView::appPageRuleAccepts(d->lastAllowed) &&
      net::browserOriginOf(d->lastAllowed) != net::browserOriginOf(r.url))
    return refuse("web: a redirect leaving an app page's origin refused");
  const WebView::Page::Approval approval = newWindow ? WebView::Page::Approval::None : page.takeApproval(r.url);
  if (approval != WebView::Page::Approval::Program) {
    // A redirect is led by the address it leaves, anything else by the page shown.
    std::string from = redirect ? d->lastAllowed : d->committedUri;
    if (!WebView::pageMayLeadTo(from, r.url)) return refuse("web: a page's navigation to this machine refused");
  }
  if (approval != WebView::Page::Approval::None) {
    d->lastAllowed = r.url;
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (newWindow) {
    // A page's new window opens where the delegate says (in this view unless it has a view
    // of its own for it), once it agrees.
    webkit_policy_decision_ignore(decision);
    NavigationType t = navigationType(webkit_navigation_action_get_navigation_type(action));
    if (d->owner->askDelegate(r, t) && d->owner->openNewWindow(r, t)) {
      page.approve(r.url, false);
      webkit_web_view_load_uri(d->view, r.url.c_str());
    }
    return TRUE;
  }
  if (d->owner->askDelegate(r, navigationType(webkit_navigation_action_get_navigation_type(action)))) {
    d->lastAllowed = r.url;
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

void Impl::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* d = static_cast<Impl*>(data);
  WebView* owner = d->owner;
  if (const char* u = webkit_web_view_get_uri(d->view); u && *u) d->lastUri = u;
  if (event == WEBKIT_LOAD_STARTED) {
    d->loadFailed = false;
    d->provisionalFailed = false;
    d->peerRefused = false;
    ++d->loadSeq;
    owner->loading_ = true;
    if (auto del = d->delegate()) del->webViewDidStartLoad(*owner);
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    const char* u = webkit_web_view_get_uri(d->view);
    d->committedUri = u ? u : "";
    // The status the shown page came with (0 for local text or a file).
    owner->httpStatus_ = 0;
    if (WebKitWebResource* main = webkit_web_view_get_main_resource(d->view))
      if (WebKitURIResponse* response = webkit_web_resource_get_response(main))
        owner->httpStatus_ = static_cast<int64_t>(webkit_uri_response_get_status_code(response));
    d->lastRefused.clear();
    d->frameOrigins.clear();
    owner->commit();
  } else if (event == WEBKIT_LOAD_FINISHED) {
    if (d->loadFailed) return;
    uint64_t seq = d->loadSeq;
    std::weak_ptr<bool> alive = d->alive;
    owner->page_->evaluate("document.title", [d, seq, alive](const std::optional<ns::Value>& r, const std::optional<std::string>&) {
      if (alive.expired() || seq != d->loadSeq || d->loadFailed) return;
      d->title = r && r->isText() ? r->stringValue() : std::string();
      d->owner->loading_ = false;
      d->owner->page_->snapshot();
      if (d->owner->failedStatus()) return;
      if (auto del = d->delegate()) del->webViewDidFinishLoad(*d->owner);
    });
  }
}

gboolean Impl::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
  auto* d = static_cast<Impl*>(data);
  d->loadFailed = true;
  WebError e;
  bool cancelled = error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  e.code = cancelled ? kWebErrorCancelled : (error ? -std::abs(static_cast<int64_t>(error->code)) - 1000 : -1);
  e.description = error ? error->message : "load failed";
  e.url = uri ? uri : "";
  // A name that came to resolve to this machine: refused, as the views' rule refuses its
  // spellings (a tunnel's refusal reaches the engine as a failed connection).
  if (std::exchange(d->peerRefused, false) || (!cancelled && PeerCheckingProxy::shared().takeRefusal(e.url))) {
    e.code = kWebErrorNotAllowed;
    e.description = "not an address the app opens";
  }
  // Before the commit the old page still shows: the navigation failed provisionally.
  if (event != WEBKIT_LOAD_COMMITTED) d->provisionalFailed = true;
  d->owner->fail(e, event != WEBKIT_LOAD_COMMITTED);
  return TRUE;  // no engine error page
}

void Impl::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* d = static_cast<Impl*>(data);
  WebError e;
  e.code = -1005;
  e.description = reason == WEBKIT_WEB_PROCESS_CRASHED           ? "the web process crashed"
                  : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the web process ran out of memory"
                                                                      : "the web process was ended";
  e.url = d->owner->URL();
  d->loadFailed = true;
  d->crashed = true;
  ns::logLine("web: " + e.description + " (" + e.url + ")");
  d->owner->fail(e, false);
}

namespace {
struct ResourceTag {
  std::weak_ptr<bool> alive;
  Impl* impl;
  uint64_t id;
  bool done = false;
};

void resourceEnded(WebKitWebResource* res, bool failed) {
  auto* tag = static_cast<ResourceTag*>(g_object_get_data(G_OBJECT(res), "kvx-resource"));
  if (!tag || tag->done || tag->alive.expired()) return;
  tag->done = true;
  if (auto del = tag->impl->delegate()) del->webViewDidFinishResource(*tag->impl->owner, tag->id, failed);
}

void onResourceFinished(WebKitWebResource* res, gpointer) { resourceEnded(res, false); }
void onResourceFailed(WebKitWebResource* res, GError*, gpointer) { resourceEnded(res, true); }
}  // namespace

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void Impl::onResourceStarted(WebKitWebView*, WebKitWebResource* res, WebKitURIRequest* req, gpointer data) {
  auto* d = static_cast<Impl*>(data);
  auto* tag = new ResourceTag{d->alive, d, d->nextResource++};
  g_object_set_data_full(G_OBJECT(res), "kvx-resource", tag, [](gpointer p) { delete static_cast<ResourceTag*>(p); });
  g_signal_connect(res, "finished", G_CALLBACK(onResourceFinished), nullptr);
  g_signal_connect(res, "failed", G_CALLBACK(onResourceFailed), nullptr);
  if (auto del = d->delegate()) del->webViewDidStartResource(*d->owner, tag->id, webkit_uri_request_get_uri(req));
}
G_GNUC_END_IGNORE_DEPRECATIONS

namespace {
// The page waits until a confirm or prompt box is closed, and the delegate may answer at
// once (inside the signal) or later. The returned function takes the answer once (a set
// of the dialog's value) and, called with nullptr when the delegate returns, ends the
// signal's part: a box answered later is closed then; one answered inside is not, since
// the engine closes it itself when the signal returns.
std::function<void(std::function<void()>)> dialogAnswer(WebKitScriptDialog* dialog) {
  struct State {
    bool inside = true, done = false;
  };
  auto st = std::make_shared<State>();
  webkit_script_dialog_ref(dialog);
  return [dialog, st](std::function<void()> set) {
    if (!set) {
      st->inside = false;
      if (st->done) webkit_script_dialog_unref(dialog);
      return;
    }
    if (st->done) return;
    st->done = true;
    set();
    if (!st->inside) {
      webkit_script_dialog_close(dialog);
      webkit_script_dialog_unref(dialog);
    }
  };
}
}  // namespace

gboolean Impl::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* d = static_cast<Impl*>(data);
  std::string message = webkit_script_dialog_get_message(dialog);
  auto del = d->delegate();
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      if (del) del->runJavaScriptAlert(*d->owner, message);
      return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: {
      if (!del) {
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        return TRUE;
      }
      auto answered = dialogAnswer(dialog);
      del->runJavaScriptConfirm(*d->owner, message, [dialog, answered](bool yes) {
        answered([dialog, yes] { webkit_script_dialog_confirm_set_confirmed(dialog, yes); });
      });
      answered(nullptr);
      return TRUE;
    }
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
      if (!del) return TRUE;  // dismissed: null
      const char* def = webkit_script_dialog_prompt_get_default_text(dialog);
      auto answered = dialogAnswer(dialog);
      del->runJavaScriptTextInputPanel(*d->owner, message, def ? def : "", [dialog, answered](std::optional<std::string> text) {
        answered([dialog, text] {
          if (text) webkit_script_dialog_prompt_set_text(dialog, text->c_str());
        });
      });
      answered(nullptr);
      return TRUE;
    }
    default:
      return TRUE;  // leave-page questions: dismissed
  }
}

gboolean Impl::onBridgeMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* d = static_cast<Impl*>(data);
  WebView* owner = d->owner;
  std::string kind = jsString(value, "kind");
  JSCContext* ctx = jsc_value_get_context(value);
  auto answer = [&](JSCValue* v) {
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  };
  if (kind == "call") {
    ScriptCall c;
    c.object = jsString(value, "object");
    c.function = jsString(value, "fn");
    c.origin = jsString(value, "origin");
    c.mainFrame = jsBool(value, "top");
    auto args = ns::parseJson(jsString(value, "args"));
    if (args.value && args.value->isArray()) c.arguments = args.value->array();
    std::shared_ptr<bool> alive = d->alive;
    std::optional<std::string> r = owner->callNative(c);
    if (!*alive) return TRUE;
    answer(r ? jsc_value_new_string(ctx, r->c_str()) : jsc_value_new_null(ctx));
    return TRUE;
  }
  if (kind == "frame") {
    // Kept until the next commit: a frame gone still counted (stricter, never looser).
    const std::string o = net::browserOriginOf(jsString(value, "origin")).value_or("null");
    if (std::find(d->frameOrigins.begin(), d->frameOrigins.end(), o) == d->frameOrigins.end())
      d->frameOrigins.push_back(o);
    answer(jsc_value_new_null(ctx));
    return TRUE;
  }
  if (kind == "link") {
    URLRequest r;
    r.url = jsString(value, "text");
    r.frameOrigin = net::browserOriginOf(jsString(value, "origin")).value_or("");
    r.method = jsString(value, "method");
    if (r.method.empty()) r.method = "GET";
    r.body = jsString(value, "body");
    std::string type = jsString(value, "type");
    NavigationType t = type == "form" ? NavigationType::FormSubmitted : NavigationType::LinkClicked;
    std::shared_ptr<bool> alive = d->alive;
    bool ok = owner->askDelegate(r, t);
    if (!*alive) return TRUE;
    if (ok && type == "window") {
      URLRequest w;
      w.url = jsString(value, "url");
      ok = owner->openNewWindow(w, t);
      if (!*alive) return TRUE;
    }
    if (ok) owner->page_->approve(jsString(value, "url"), false);
    answer(jsc_value_new_boolean(ctx, ok));
    return TRUE;
  }
  if (kind == "geometry") {
    owner->pageGeometry(jsNumber(value, "x"), jsNumber(value, "y"), jsNumber(value, "w"), jsNumber(value, "h"));
  } else if (kind == "focus") {
    owner->pageFocus(jsBool(value, "editable"));
  }
  answer(jsc_value_new_null(ctx));
  return TRUE;
}

namespace {
struct HandlerTag {
  Impl* impl;
  std::string name;
};
}  // namespace

void Impl::onPageMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  // window.webkit.messageHandlers.NAME.postMessage from the page's own world.
  auto* tag = static_cast<HandlerTag*>(data);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  auto body = jsToValue(webkit_javascript_result_get_js_value(result));
  G_GNUC_END_IGNORE_DEPRECATIONS
  tag->impl->owner->postMessageFromPage(tag->name, body.value_or(ns::Value()));
}

void Impl::registerHandler(const std::string& name) {
  if (!webkit_user_content_manager_register_script_message_handler(content, name.c_str())) return;
  auto* tag = new HandlerTag{this, name};
  g_signal_connect_data(content, ("script-message-received::" + name).c_str(), G_CALLBACK(onPageMessage), tag,
                        [](gpointer p, GClosure*) { delete static_cast<HandlerTag*>(p); }, GConnectFlags(0));
}

WebView::Page::Page(WebView& owner) : impl(std::make_unique<Impl>()) {
  Impl& d = *impl;
  d.owner = &owner;
  d.content = webkit_user_content_manager_new();
  d.settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(d.settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(d.settings, FALSE);
  ++engine().pages;
  ++engine().changes;
  d.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", liveContext(), "settings", d.settings,
                                        "user-content-manager", d.content, nullptr));
  g_object_ref_sink(d.view);
  webkit_user_content_manager_register_script_message_handler_with_reply(d.content, kHandler, kWorld);
  g_signal_connect(d.content, "script-message-with-reply-received::kvxBridge", G_CALLBACK(Impl::onBridgeMessage), &d);
  g_signal_connect(d.view, "decide-policy", G_CALLBACK(Impl::onDecidePolicy), &d);
  g_signal_connect(d.view, "load-changed", G_CALLBACK(Impl::onLoadChanged), &d);
  g_signal_connect(d.view, "load-failed", G_CALLBACK(Impl::onLoadFailed), &d);
  g_signal_connect(d.view, "web-process-terminated", G_CALLBACK(Impl::onWebProcessTerminated), &d);
  g_signal_connect(d.view, "resource-load-started", G_CALLBACK(Impl::onResourceStarted), &d);
  g_signal_connect(d.view, "script-dialog", G_CALLBACK(Impl::onScriptDialog), &d);
  for (auto& [name, h] : owner.handlers_) d.registerHandler(name);
  d.window = gtk_offscreen_window_new();
  gtk_container_add(GTK_CONTAINER(d.window), GTK_WIDGET(d.view));
  gtk_widget_show_all(d.window);
}

WebView::Page::~Page() {
  Impl& d = *impl;
  *d.alive = false;
  g_signal_handlers_disconnect_by_data(d.view, &d);
  g_signal_handlers_disconnect_by_data(d.content, &d);
  g_signal_handlers_disconnect_matched(d.content, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(Impl::onPageMessage), nullptr);
  webkit_web_view_stop_loading(d.view);
  gtk_widget_destroy(d.window);
  g_object_unref(d.view);
  g_object_unref(d.content);
  g_object_unref(d.settings);
  --engine().pages;
}

namespace {
// RFC 7231's User-Agent: products ("name" or "name/version") and comments ("(...)"),
// separated by blanks; what the engine checks before it takes an agent.
bool engineTakesAgent(const std::string& ua) {
  auto tokenChar = [](unsigned char c) {
    return c > 32 && c < 127 && !std::strchr("()<>@,;:\\\"/[]?={}", c);
  };
  size_t i = 0, n = ua.size();
  if (n == 0) return false;
  while (i < n) {
    if (ua[i] == '(') {
      int depth = 0;
      for (; i < n; ++i) {
        if (ua[i] == '(') ++depth;
        else if (ua[i] == ')' && --depth == 0) break;
      }
      if (i == n) return false;
      ++i;
    } else {
      size_t start = i;
      while (i < n && tokenChar(static_cast<unsigned char>(ua[i]))) ++i;
      if (i == start) return false;
      if (i < n && ua[i] == '/') {
        size_t v = ++i;
        while (i < n && tokenChar(static_cast<unsigned char>(ua[i]))) ++i;
        if (i == v) return false;
      }
    }
    if (i == n) break;
    if (ua[i] != ' ' && ua[i] != '\t') return false;
    while (i < n && (ua[i] == ' ' || ua[i] == '\t')) ++i;
  }
  return true;
}

// The engine takes only agents of the header's grammar ("a/1 b/2 (c)") and overrides any
// User-Agent header with its own: one outside it ("…Safari/605.1.15/PLWA/ZEDO/2.1") leaves
// the engine's agent in place. The app's own agent is such a one at every start, so it is
// said once and only in the general trace.
void setAgent(WebKitSettings* settings, const std::string& ua) {
  if (engineTakesAgent(ua)) {
    webkit_settings_set_user_agent(settings, ua.c_str());
    return;
  }
  static bool told = false;
  if (!told) ns::logIf(kvxLogBitTrace, "web: the engine takes no agent outside the header's grammar; it sends its own");
  told = true;
}
}  // namespace

void WebView::Page::load(const URLRequest& r, const std::optional<std::string>& html, const std::string& userAgent) {
  setAgent(impl->settings, userAgent);
  {
    // Origins that came since the view started (a server started later) count from here.
    WebView::AppPageScript now = WebView::appPageScript();
    if (now.origins != impl->appScript.origins || now.source != impl->appScript.source) installFunctions();
  }
  if (engine().seeding) {
    // A new context is given the cookies kept first: the load would go without them.
    engine().afterSeeding.push_back([this, alive = std::weak_ptr<bool>(impl->alive), r, html, userAgent] {
      if (!alive.expired()) load(r, html, userAgent);
    });
    return;
  }
  if (html) {
    webkit_web_view_load_html(impl->view, html->c_str(), r.url == "about:blank" ? nullptr : r.url.c_str());
    return;
  }
  WebKitURIRequest* req = webkit_uri_request_new(r.url.c_str());
  if (SoupMessageHeaders* h = webkit_uri_request_get_http_headers(req))
    for (auto& [k, v] : r.headers) soup_message_headers_replace(h, k.c_str(), v.c_str());
  webkit_web_view_load_request(impl->view, req);
  g_object_unref(req);
}

void WebView::Page::stop() { webkit_web_view_stop_loading(impl->view); }
void WebView::Page::reload(const std::string& ua) {
  setAgent(impl->settings, ua);
  if (impl->crashed) {
    // A new web process for the page the old one showed.
    impl->crashed = false;
    std::string u = uri();
    webkit_web_view_load_uri(impl->view, u.c_str());
    return;
  }
  webkit_web_view_reload(impl->view);
}
void WebView::Page::goBack(const std::string& ua) {
  setAgent(impl->settings, ua);
  webkit_web_view_go_back(impl->view);
}
void WebView::Page::goForward(const std::string& ua) {
  setAgent(impl->settings, ua);
  webkit_web_view_go_forward(impl->view);
}
void WebView::Page::approve(const std::string& url, bool byProgram) {
  if (byProgram) {
    impl->programLoad = url;  // a newer load of the program replaces an older one
    return;
  }
  impl->approved.push_back(url);
  if (impl->approved.size() > 8) impl->approved.erase(impl->approved.begin());
}

WebView::Page::Approval WebView::Page::takeApproval(const std::string& url) {
  // The engine may normalise what it was given ("http://host" to "http://host/").
  auto same = [&](const std::string& a) { return !a.empty() && (a == url || a + "/" == url); };
  if (same(impl->programLoad)) {
    impl->programLoad.clear();
    return Approval::Program;
  }
  auto& a = impl->approved;
  for (auto it = a.begin(); it != a.end(); ++it) {
    if (same(*it)) {
      a.erase(it);
      return Approval::Page;
    }
  }
  return Approval::None;
}

std::string WebView::Page::backUri() const {
  WebKitBackForwardListItem* i = webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(impl->view));
  return i ? webkit_back_forward_list_item_get_uri(i) : "";
}

std::string WebView::Page::forwardUri() const {
  WebKitBackForwardListItem* i = webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(impl->view));
  return i ? webkit_back_forward_list_item_get_uri(i) : "";
}

bool WebView::Page::canGoBack() const { return webkit_web_view_can_go_back(impl->view); }
bool WebView::Page::canGoForward() const { return webkit_web_view_can_go_forward(impl->view); }
std::vector<std::string> WebView::Page::backURLs() const {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(impl->view);
  GList* back = webkit_back_forward_list_get_back_list(list);
  const int n = static_cast<int>(g_list_length(back));
  g_list_free(back);
  std::vector<std::string> out;
  for (int i = n; i >= 1; --i)
    if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, -i))
      if (const char* u = webkit_back_forward_list_item_get_uri(item)) out.emplace_back(u);
  return out;
}
std::string WebView::Page::uri() const {
  // A load that failed before its commit leaves the page shown before it.
  const char* u = webkit_web_view_get_uri(impl->view);
  if (!impl->committedUri.empty() && (impl->provisionalFailed || (u && impl->lastRefused == u))) return impl->committedUri;
  return u && *u ? std::string(u) : impl->lastUri;
}
std::string WebView::Page::title() const {
  const char* t = webkit_web_view_get_title(impl->view);
  return t && *t ? std::string(t) : impl->title;
}

namespace {
struct ScriptTag {
  std::weak_ptr<bool> alive;
  WebView::Page::Completion done;
};

void scriptDone(GObject* src, GAsyncResult* res, gpointer data, bool call) {
  std::unique_ptr<ScriptTag> tag(static_cast<ScriptTag*>(data));
  GError* err = nullptr;
  JSCValue* v = call ? webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err)
                     : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, &err);
  if (tag->alive.expired() || !tag->done) {
    if (v) g_object_unref(v);
    if (err) g_error_free(err);
    return;
  }
  if (err) {
    std::string msg = err->message;
    g_error_free(err);
    tag->done(std::nullopt, msg);
    return;
  }
  auto value = jsToValue(v);
  if (v) g_object_unref(v);
  tag->done(value, std::nullopt);
}
}  // namespace

void WebView::Page::evaluate(const std::string& script, Completion done) {
  auto* tag = new ScriptTag{impl->alive, std::move(done)};
  webkit_web_view_evaluate_javascript(
      impl->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) { scriptDone(src, res, data, false); }, tag);
}

void WebView::Page::callFunction(const std::string& name, const std::string& jsonArgument, Completion done) {
  auto* tag = new ScriptTag{impl->alive, std::move(done)};
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&b, "{sv}", "n", g_variant_new_string(name.c_str()));
  g_variant_builder_add(&b, "{sv}", "j", g_variant_new_string(jsonArgument.c_str()));
  const char* body =
      "const f = window[n];"
      "if (typeof f !== 'function') throw new Error('no page function ' + n);"
      "return await f(JSON.parse(j));";
  webkit_web_view_call_async_javascript_function(
      impl->view, body, -1, g_variant_builder_end(&b), nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) { scriptDone(src, res, data, true); }, tag);
}

void WebView::Page::installFunctions() {
  Impl& d = *impl;
  ns::Array names;
  for (auto& [key, f] : d.owner->functions_) names.push_back(ns::Array{ns::Value(key.first), ns::Value(key.second)});
  std::string pageScript = std::string(kPageScriptHead) + ns::toJson(ns::Value(names)).text.value_or("[]") + kPageScriptTail;
  webkit_user_content_manager_remove_all_scripts(d.content);
  WebKitUserScript* ws = webkit_user_script_new_for_world(kWorldScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(d.content, ws);
  webkit_user_script_unref(ws);
  WebKitUserScript* ps = webkit_user_script_new(pageScript.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(d.content, ps);
  webkit_user_script_unref(ps);
  installAppPageScript();
  // The page on screen gets the new names at once.
  if (!uri().empty()) evaluate(pageScript, nullptr);
}

void WebView::Page::installAppPageScript() {
  Impl& d = *impl;
  d.appScript = WebView::appPageScript();
  if (d.appScript.source.empty()) return;
  for (const std::string& origin : d.appScript.origins) {
    auto o = net::browserOriginOf(origin);
    auto host = net::browserHostOf(origin);
    if (!o || !host) continue;
    // The engine's pattern names a host, never a port: the script itself checks the whole
    // origin before it does anything, so another port of the host gets nothing.
    const std::string scheme = o->substr(0, o->find(':'));
    const std::string pattern = scheme + "://" + (host->find(':') != std::string::npos ? "[" + *host + "]" : *host) + "/*";
    const char* allow[] = {pattern.c_str(), nullptr};
    const std::string source = "(function () {\n  const own = " + ns::toJson(ns::Value(*o)).text.value_or("\"\"") +
                               ";\n  const here = location.protocol + '//' + location.hostname + ':' + (location.port || " +
                               "(location.protocol === 'https:' ? '443' : '80'));\n  if (here !== own) return;\n" +
                               d.appScript.source + "\n})();";
    WebKitUserScript* as = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(d.content, as);
    webkit_user_script_unref(as);
  }
}

void WebView::Page::resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == impl->width && height == impl->height) return;
  impl->width = width;
  impl->height = height;
  gtk_widget_set_size_request(GTK_WIDGET(impl->view), width, height);
  gtk_window_resize(GTK_WINDOW(impl->window), width, height);
}

bool WebView::Page::snapshotPending() const { return impl->snapshotPending || impl->snapshotAgain; }

void WebView::Page::snapshot() {
  Impl& d = *impl;
  if (d.snapshotPending) {
    d.snapshotAgain = true;  // the page changed while one was taken
    return;
  }
  d.snapshotPending = true;
  struct Tag {
    std::weak_ptr<bool> alive;
    Impl* impl;
  };
  auto* tag = new Tag{d.alive, &d};
  webkit_web_view_get_snapshot(
      d.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<Tag> t(static_cast<Tag*>(data));
        GError* err = nullptr;
        cairo_surface_t* s = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (err) g_error_free(err);
        if (t->alive.expired()) {
          if (s) cairo_surface_destroy(s);
          return;
        }
        Impl& d = *t->impl;
        d.snapshotPending = false;
        if (s) {
          cg::ImagePtr img;
          // At the display's scale: the view's pixels a point, which an image surface shows
          // in its width.
          double sx = gtk_widget_get_scale_factor(GTK_WIDGET(d.view));
          if (cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE && d.width > 0)
            sx = static_cast<double>(cairo_image_surface_get_width(s)) / d.width;
          if (!(sx >= 1)) sx = 1;
          // The image keeps the scale; its pixels are drawn as pixels.
          cairo_surface_set_device_scale(s, 1, 1);
          if (cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE) {
            img = std::make_shared<cg::Image>(s, sx);
          } else {
            // Copied into an image surface, which the layer draws.
            cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(d.width * sx),
                                                               static_cast<int>(d.height * sx));
            cairo_t* cr = cairo_create(copy);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            img = std::make_shared<cg::Image>(copy, sx);
            cairo_surface_destroy(copy);
          }
          cairo_surface_destroy(s);
          d.owner->snapshotTaken(std::move(img));
        }
        if (d.snapshotAgain) {
          d.snapshotAgain = false;
          d.owner->page_->snapshot();
        }
      },
      tag);
}

void WebView::Page::scrollTo(double x, double y) {
  evaluate("window.scrollTo(" + std::to_string(x) + "," + std::to_string(y) + ")", nullptr);
}

void WebView::Page::mouse(int kind, double x, double y) {
  GtkWidget* w = GTK_WIDGET(impl->view);
  GdkWindow* win = gtk_widget_get_window(w);
  if (!win) return;
  GdkDisplay* display = gtk_widget_get_display(w);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkEvent* ev = gdk_event_new(kind == 0 ? GDK_BUTTON_PRESS : kind == 1 ? GDK_MOTION_NOTIFY : GDK_BUTTON_RELEASE);
  if (kind == 1) {
    ev->motion.window = GDK_WINDOW(g_object_ref(win));
    ev->motion.time = GDK_CURRENT_TIME;
    ev->motion.x = x;
    ev->motion.y = y;
    ev->motion.x_root = x;
    ev->motion.y_root = y;
    ev->motion.state = GDK_BUTTON1_MASK;
  } else {
    ev->button.window = GDK_WINDOW(g_object_ref(win));
    ev->button.time = GDK_CURRENT_TIME;
    ev->button.x = x;
    ev->button.y = y;
    ev->button.x_root = x;
    ev->button.y_root = y;
    ev->button.button = 1;
    ev->button.state = kind == 2 ? GDK_BUTTON1_MASK : 0;
  }
  gdk_event_set_device(ev, pointer);
  if (kind == 0) gtk_widget_grab_focus(w);
  gtk_widget_event(w, ev);
  gdk_event_free(ev);
}

void WebView::Page::insertText(const std::string& text) {
  webkit_web_view_execute_editing_command_with_argument(impl->view, "InsertText", text.c_str());
}

void WebView::Page::pressReturn() {
  GtkWidget* w = GTK_WIDGET(impl->view);
  GdkWindow* win = gtk_widget_get_window(w);
  if (!win) return;
  GdkDevice* kb = gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(w)));
  for (GdkEventType t : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* ev = gdk_event_new(t);
    ev->key.window = GDK_WINDOW(g_object_ref(win));
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.keyval = GDK_KEY_Return;
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gtk_widget_get_display(w)), GDK_KEY_Return, &keys, &n) && n > 0)
      ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(ev, kb);
    gtk_widget_event(w, ev);
    gdk_event_free(ev);
  }
}

void WebView::Page::registerHandler(const std::string& name) { impl->registerHandler(name); }

void WebView::Page::terminate() { webkit_web_view_terminate_web_process(impl->view); }

}  // namespace web
