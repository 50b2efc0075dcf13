/*
 * Turns special page links into native actions and gives screens a web view with token cookies,
 * confirmation boxes and a script function. onkvxWebURL sorts a link by its router host and
 * answers refused or go on. shouldStartLoadWithRequest asks the base class first, then tries the
 * placeholder rewrite, then stores cookies and last looks for a questionnaire score. Each clearing
 * method runs twice: once to ask, and again with confirmed set when the message box reports back.
 * The in-box request and its answer are matched by _nkvxReqNo, so ClearInBox and OnCommNotify must
 * build the key alike.
 */
#include "kvxWebView.h"

#include <algorithm>
#include <chrono>

#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "BDIUtilities.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxHTTPData.h"
#include "kvxHTTPDataExten.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxUIViewPrivate.h"
#include "kvxWebInterfaceObj.h"
#include "web/HeadlessPage.h"
#include "web/WebView.h"

namespace {

// A string shorter than the prefix is turned down before the compare. An empty prefix would match
// every link, so rewritePlaceholderSite relies on webViewListSetting dropping blank entries.
bool webViewStartsWithCI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && kvxEqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

// Dots allowed between identifiers: the page function a page names for its answer.
bool webViewIsFunctionName(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A digit may neither start the name nor follow a dot: "a1.b2" passes, "1a" and "a.1b" do not.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c == '.' ||
              (c >= '0' && c <= '9' && i > 0 && s[i - 1] != '.');
    if (!ok) return false;
  }
  return true;
}

void webViewDial(const std::string& number) {
  // The second argument is the number's length in UTF-16 units, not in bytes: "12345" is sent with
  // 5.
  kvxRouterOnMsg(3217, ns::Value(number), ns::Value(static_cast<int64_t>(ns::utf8ToUtf16(number).size())));
}

// Splits the setting at "|", trims each piece and drops the blank ones: "a | |b" gives "a" and
// "b". tokenCookieDomain calls front() on these entries unchecked, so none may be empty.
std::vector<std::string> webViewListSetting(std::string_view key, std::string_view def) {
  std::vector<std::string> out;
  for (auto& s : ns::componentsSeparatedByString(kvxTableString("kvxapphttp", key, def), "|")) {
    std::string t = ns::trimWhitespace(s);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

}  // namespace

// --- second stage ------------------------------------------------------------------------

std::string kvxBaseUIWebView::kvxNewsVendorPrefix() {
  return kvxTableString("kvxapphttp", "kvxapp_newsvendor_prefix", "http://news.lumivest-data.com/");
}

// kvxFilterRefused means only that the link does not load as a page: it is returned both after a
// native action and when the link is turned down. A news detail link is not refused by its own
// branch and still meets the router host check at the end.
int32_t kvxBaseUIWebView::onkvxWebURL(web::WebView& page, const std::string& link, const web::URLRequest& r,
                                      web::NavigationType) {
  // The lower-case copy serves matching only. Values handed on are cut from link itself, so their
  // letter case survives.
  const std::string lower = kvxLowercaseASCII(link);
  auto after = [&](std::string_view prefix) { return link.substr(prefix.size()); };
  const kvxRouterHost host = kvxRouterHostOf(link);
  // A branch for a router host needs both the host and this rest. A known host without a rest
  // falls through to the last check and is refused there.
  const auto rest = kvxRouterLinkRest(link, host);
  if (host == kvxRouterHost::Tel && rest) {
    webViewDial(*rest);
    return kvxFilterRefused;
  }
  const std::string vendor = kvxLowercaseASCII(kvxNewsVendorPrefix());
  bool newsDetail = false;
  // The rfind from position 0 is a starts-with test. An empty prefix would match every link, so an
  // empty setting switches the news branch off.
  if (!vendor.empty() && lower.rfind(vendor, 0) == 0)
    for (const char* part : {"lnews_pages", "newdetail", "yanbao_pages", "gonggao_pages"})
      newsDetail = newsDetail || lower.find(part) != std::string::npos;
  if (newsDetail) {
    // The marker keeps an article from being sent round in circles: the first pass hands the
    // marked address to the router and steps this page back, and a link that already carries the
    // marker skips both.
    if (lower.find("kvxredirect=1") == std::string::npos) {
      std::string again = link + "&kvxredirect=1";
      ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("1"), "detail");
      // The address travels as the value of url= inside another query, so it is encoded; its own
      // "&" and "?" would otherwise cut it short.
      kvxRouterOnMsg(3100, ns::Value("10061/?type=1&&fullscreen=1&&url=" + kvxencodeURLString(again)), ns::Value());
      page.goBack();
    }
  } else if (host == kvxRouterHost::BrowserOpen && rest) {
    // Only web addresses leave the app.
    ns::Dictionary arg{{"url", ns::Value(*rest)}};
    kvxWebInterfaceObj::getShareInstance()->dealWithBrowserOpen(ns::toJson(ns::Value(arg)).text.value_or("{}"));
    return kvxFilterRefused;
  } else if (lower.rfind("tel:", 0) == 0) {
    webViewDial(after("tel:"));
    return kvxFilterRefused;
  } else if (host == kvxRouterHost::Stock && rest) {
    std::string code = *rest;
    // Without this test an empty code would be padded to "000000" and open as a stock. Short codes
    // get leading zeros, "1" becoming "000001"; codes of six or more characters stay as they are.
    if (code.empty()) return kvxFilterRefused;
    while (code.size() < 6) code = "0" + code;
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockCode(code);
    kvxRouterOnMsg(3300, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
    return kvxFilterRefused;
  } else if ((host == kvxRouterHost::Action || host == kvxRouterHost::TradeAction) && rest) {
    const bool trade = host == kvxRouterHost::TradeAction;
    // This check stands before both uses below, the owner's risk parameters and the router call.
    // Moved further down, one of them would run for a page that fails it.
    if (rest->empty() || !pageMayRunNativeLinks(page, r, link)) return kvxFilterRefused;
    // Function 10021 goes to the owner instead of the router, with only the text after the first
    // "?": a rest ending in "?a=1&b=2" hands over "a=1&b=2", and one without "?" an empty string.
    if (ns::textIntValue(*rest) == 10021) {
      size_t q = rest->find('?');
      std::string params = q == std::string::npos ? std::string() : rest->substr(q + 1);
      if (auto d = kvxDelegate()) d->setRiskSign(params);
      return kvxFilterRefused;
    }
    auto self = selfRef();  // kept alive for the call
    kvxRouterOnMsg(trade ? 3102 : 3100, ns::Value(*rest), ns::Value(std::static_pointer_cast<ns::Object>(self)));
    return kvxFilterRefused;
  }
  if (host == kvxRouterHost::GetPhoneImage && rest) {
    KVXUIBaseVCMsg::OnMsg(100);
    return kvxFilterRefused;
  }
  // A router host spelt otherwise ("http://action/x", "http://ACTION.:1/") runs nothing and
  // is no page either.
  if (host != kvxRouterHost::None) {
    kvxLogIf(kvxLogBitTrace, "web: a router host not in the router's spelling refused");
    return kvxFilterRefused;
  }
  return kvxFilterGoOn;
}

// --- kvxWebView -------------------------------------------------------------------------

std::shared_ptr<kvxWebView> kvxWebView::make() {
  // The view is built in two steps, constructor and then initdata. Code that calls make_shared
  // itself must call initdata too, as kvxRegisterWebViews does for the base class.
  auto v = std::make_shared<kvxWebView>();
  v->initdata();
  if (kvxThemeIsWhite()) v->clBackground = kvxThemeBackgroundColorJY();
  return v;
}

std::shared_ptr<kvxWebView> kvxWebView::make(const cg::Rect& frame) {
  auto v = std::make_shared<kvxWebView>(frame);
  v->initdata();
  v->clBackground = kvxThemeBackgroundColorJY();
  return v;
}

kvxWebView::kvxWebView(const cg::Rect& frame) : kvxBaseUIWebView(frame) {}

kvxWebView::~kvxWebView() = default;

std::vector<std::string> kvxWebView::kvxTokenCookieDomains() {
  // An entry with a leading dot covers the bare domain and its subdomains in tokenCookieDomain; an
  // entry without one matches that single host.
  return webViewListSetting("kvxapp_token_cookie_domains", ".lumivest.com|.lumivest.cn|.lumivest-fund.com");
}

void kvxWebView::setWebURL(const std::string& url) {
  if (!url.empty()) nsURL = url;
  if (!webViewStartsWithCI(nsURL, "http://") && !webViewStartsWithCI(nsURL, "https://") && !nsURL.empty())
    nsURL = "http://" + nsURL;
  kvxBaseUIWebView::setWebURL(nsURL);
}

void kvxWebView::setLocalWebURL(const std::string& url) {
  // Text that does not parse as a URL is passed on unchanged. Unlike setWebURL, an empty argument
  // replaces the stored address and no scheme is added.
  auto u = ns::URL::parse(url);
  nsURL = u ? u->absoluteString() : url;
  kvxBaseUIWebView::setLocalWebURL(nsURL);
}

void kvxWebView::setBAddSwipe(bool on) {
  bAddSwipe = on;
  if (!on) return;
  // The view owns its recognizers, so their callback holds the view weakly; a strong pointer would
  // close a cycle and keep the view alive.
  std::weak_ptr<kvxWebView> weak = std::static_pointer_cast<kvxWebView>(selfRef());
  auto delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(std::static_pointer_cast<kvxWebView>(selfRef()));
  for (auto* slot : {&swipeLeft, &swipeRight}) {
    // A filled slot is kept, so turning swipes on twice does not attach a second pair of
    // recognizers.
    if (*slot) continue;
    auto g = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer& r) {
      if (auto s = weak.lock()) s->SwipeLeftOrRight(static_cast<ui::SwipeGestureRecognizer&>(r));
    });
    g->direction = slot == &swipeLeft ? ui::SwipeLeft : ui::SwipeRight;
    // The page still receives the touches that make up a swipe, so scrolling and tapping in it go
    // on working.
    g->cancelsTouchesInView = false;
    g->setDelegate(delegate);
    addGestureRecognizer(g);
    *slot = g;
  }
}

void kvxWebView::SwipeLeftOrRight(ui::SwipeGestureRecognizer& g) {
  if (auto d = kvxDelegate()) d->kvxOnSwipe_andView(g, *this);
}

// True means the button is dealt with; on false kvxWebViewController passes it to its base screen.
// The tags are the numbers after "|" in kvxWebViewController::ToolBarItems.
bool kvxWebView::OnToolbarMenuClick(ui::Button& button) {
  switch (button.tag()) {
    case 6818:
      if (auto d = kvxDelegate()) d->DealToolClick(*this);
      return true;
    case 6803:
      // Kind 5 is the in-box and kind 6 the favourites. For other kinds the button is still taken,
      // but nothing happens.
      if (nWebType == 5) ClearInBox(false);
      else if (nWebType == 6) ClearCollect(false);
      return true;
    case 1234: {
      auto nav = kvxCurrentNavController();
      if (!nav) return true;
      // The top screen is told before the pop, because afterwards topViewController() would be a
      // different screen.
      if (auto* top = dynamic_cast<KVXUIBaseViewController*>(nav->topViewController().get())) top->PopViewControllerDismiss();
      nav->popViewControllerAnimated(true);
      return true;
    }
    default:
      return false;
  }
}

// The tag comes back with the clicked box and is the only thing that tells the two questions
// apart, so it must match the numbers in KVXUIMessageBox_clickedButtonAtIndex.
void kvxWebView::askToClear(const std::string& question, int32_t tag, const std::string& title) {
  showMessageBox(*this, question, 3, tag,
                 std::static_pointer_cast<KVXUIMessageBoxDelegate>(std::static_pointer_cast<kvxWebView>(selfRef())), title,
                 "清空", "取消");
}

void kvxWebView::ClearCollect(bool confirmed) {
  if (!confirmed) {
    askToClear("确定清空收藏夹记录？ ", 4369, "清空收藏夹");
    return;
  }
  std::string file = kvxHttpfilePathSite("InfoCenterMyNews");
  // The folder may not exist before the first favourite is saved, so it is made before the file is
  // overwritten with nothing. The reload afterwards makes the page read the emptied list.
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
  ns::writeFile(file, std::string_view(), true);
  setWebURL("");
}

void kvxWebView::ClearInBox(bool confirmed) {
  if (!confirmed) {
    askToClear("确定清空收件箱？ ", 4370, "清空收件箱");
    return;
  }
  auto channel = kvxMoblieStockComm::getShareInstance(static_cast<int32_t>(_nSessionType));
  if (!channel) return;
  // The view joins the channel before it sends, so that it is already a receiver when the answer
  // arrives. leaveChannels undoes this.
  channel->addObj(std::static_pointer_cast<kvxSocketDataDelegate>(selfRef()));
  // Request numbers run from 1 to 65534 and then start at 1 again. The initial 0 is not sent from
  // here, so it stands for no request yet.
  _nkvxReqNo = _nkvxReqNo < 65534 ? _nkvxReqNo + 1 : 1;
  ns::Dictionary d{{"Reqno", ns::Value(kvxNewReqno::key(kvxReceiverKey(), _nkvxReqNo))}, {"id", ns::Value("!")}};
  channel->onSendDataAction("41047", d, true);
}

// Call this while something still holds the view: it passes its own shared pointer to the
// channels, which can no longer be had in the destructor. The owning screen therefore calls it
// from its own destructor and from CleanWebURL.
void kvxWebView::leaveChannels() {
  auto me = std::static_pointer_cast<kvxSocketDataDelegate>(selfRef());
  // The page's own channel (the in-box requests) and the quote channel (its page requests).
  for (int32_t bit : {static_cast<int32_t>(_nSessionType), 1})
    if (auto channel = kvxMoblieStockComm::getInstance(bit)) channel->removeObj(me);
}

void kvxWebView::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  // Only button 0 goes on to clear; any other answer leaves the data as it is.
  if (index != 0) return;
  if (box.tag() == 4370) ClearInBox(true);
  else if (box.tag() == 4369) ClearCollect(true);
}

std::optional<uint64_t> kvxWebView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // Returns 0 for an answer that is not this view's and 1 for one it has taken. The key uses the
  // latest request number, so a late answer to an earlier clearing is passed over.
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), _nkvxReqNo)) return 0;
  if (!answer->IsAction("41047")) return 1;
  std::string message = answer->GetErrorMessage();
  if (!message.empty()) kvxShowMessageWithTitle(message, "清空收件箱");
  // Message and reload are independent: an answer may show a text and still reload the page. Only
  // a negative error number stops the reload.
  if (answer->GetErrorNo() >= 0) setWebURL("");
  return 1;
}

bool kvxWebView::OnReturnBack() {
  // On a page of kind 8 a chart lying over it closes before the page history moves, one chart for
  // each step back. The return straight after the removal also ends the walk over the list that
  // was just changed.
  if (nWebType == 8) {
    for (const auto& v : subviews()) {
      if (v->className() != "kvxChaoGenKLineView") continue;
      v->removeFromSuperview();
      return true;
    }
  }
  return kvxBaseUIWebView::OnReturnBack();
}

void kvxWebView::layoutSubviews() {
  kvxBaseUIWebView::layoutSubviews();
  // Colours are set at each layout rather than once, so a changed theme shows after the next
  // layout pass.
  setBackgroundColor(kvxThemeBackgroundColorJY());
  if (getKvxCornerType(*this)) SetCorner(*this, ~0u, kvxViewCornerSize());
  if (auto top = getCurWebView()) top->setBackgroundColor(kvxThemeBackgroundColorJY());
}

// --- navigation ---

std::optional<std::string> kvxWebView::tokenCookieDomain(const std::string& url) {
  auto u = ns::URL::parse(url);
  // Tokens travel only to https hosts of the configured domains.
  if (!u || !kvxEqualsIgnoringCase(u->scheme, "https") || u->host.empty()) return std::nullopt;
  std::string host = kvxLowercaseASCII(u->host);
  for (const auto& d : kvxTokenCookieDomains()) {
    std::string dom = kvxLowercaseASCII(d);
    std::string bare = dom.front() == '.' ? dom.substr(1) : dom;
    // The dot is part of the compared suffix: with ".site.test", the hosts "site.test" and
    // "a.site.test" match but "mysite.test" does not. The entry is returned with its dot, in lower
    // case.
    if (host == bare || (host.size() > dom.size() && host.compare(host.size() - dom.size(), dom.size(), dom) == 0 &&
                         dom.front() == '.'))
      return dom;
  }
  return std::nullopt;
}

void kvxWebView::setTokenCookies(const std::string& url) {
  auto domain = tokenCookieDomain(url);
  if (!domain) return;
  // One hour ahead, in seconds since the epoch. The time is worked out again for each navigation
  // that gets this far, so browsing keeps the cookie alive.
  const double expires =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + 3600;
  // Without a login or a "user_token" entry the token stays empty, and the cookie is still written
  // with that empty value.
  std::string token;
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0))
    if (const ns::Value* v = kvxFindIgnoringCaseKey(login->dictLoginInfo(), "user_token")) token = v->stringValue();
  web::Cookie c;
  c.name = "user_token";
  c.value = token;
  c.domain = *domain;
  c.expires = expires;
  c.secure = true;
  web::CookieStore::shared().setCookie(c);
  ns::Value mobile = kvxKeyChain::load("com.kvx.logmobile");
  // The same cookie object is reused, so the second cookie takes over the domain, expiry and
  // Secure flag set above. It is written only when the key chain holds a text that is not empty.
  if (mobile.isText() && !mobile.text().empty()) {
    c.name = "mobilecode";
    c.value = mobile.text();
    web::CookieStore::shared().setCookie(c);
  }
}

// True means that a different address was loaded in place of the link, so the caller must refuse
// the original. False leaves the link untouched.
bool kvxWebView::rewritePlaceholderSite(const std::string& link) {
  bool site = false;
  for (const auto& prefix : webViewListSetting("kvxapp_placeholder_sites", ""))
    site = site || webViewStartsWithCI(link, prefix);
  if (!site) return false;
  size_t q = link.find('?');
  if (q == std::string::npos) return false;
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  auto store = kvxHTTPData::getShareInstance();
  ns::Dictionary pairs;
  bool anyPlaceholder = false;
  for (const std::string& pair : ns::componentsSeparatedByString(link.substr(q + 1), "&")) {
    // Only pairs with exactly one "=" reach the rewritten link; "flag" and "a=b=c" are dropped
    // from it.
    if (pair.empty() || std::count(pair.begin(), pair.end(), '=') != 1) continue;
    size_t eq = pair.find('=');
    std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
    size_t at = value.find("($");
    if (at == std::string::npos) {
      pairs.set(key, ns::Value(value));
      continue;
    }
    anyPlaceholder = true;
    bool keep = true;
    for (bool first = true; at != std::string::npos; first = false) {
      size_t end = value.find(')', at);
      if (end == std::string::npos) {
        // An opening "($" without its ")" drops the whole pair when it is the first placeholder.
        // After a filled one, the pair is kept with the rest of its text as written.
        keep = !first;
        break;
      }
      // For "x($user)y" at is 1 and end is 7, so the name is the 4 characters from position 3,
      // "user".
      std::string name = value.substr(at + 2, end - at - 2);
      std::string filled;
      // This site is not ours: secret names stay out of its links.
      if (kvxHTTPData::isPageReadable(name, kvxHTTPCaller::OtherPage)) {
        auto ext = kvxHTTPDataExten::getlocalValueExten(name, login.get());
        // A value from the extension wins if it is not empty, then the store is asked. A name that
        // neither knows, or that such a page may not read, is filled with nothing while its key
        // stays in the link.
        filled = ext && !ext->empty() ? *ext : store->getlocalValue(name).value_or("");
      }
      value = kvxReplaceAllIgnoringCase(value, value.substr(at, end - at + 1), filled);
      // The search goes on behind the text just filled in, so a value that itself contains "($" is
      // not expanded in this pass.
      at = value.find("($", at + filled.size());
    }
    if (keep) pairs.set(key, ns::Value(value));
  }
  // A link without placeholders loads as it is. That is also how the rewritten address gets
  // through when it comes back to shouldStartLoadWithRequest.
  if (!anyPlaceholder) return false;
  std::string url = link.substr(0, q) + "?";
  bool first = true;
  for (const auto& [k, v] : pairs) {
    url += (first ? "" : "&") + kvxLowercaseASCII(k) + "=" + v.stringValue();
    first = false;
  }
  setWebURL(url);
  return true;
}

bool kvxWebView::shouldStartLoadWithRequest(web::WebView& page, const web::URLRequest& r, web::NavigationType t) {
  if (!kvxBaseUIWebView::shouldStartLoadWithRequest(page, r, t)) return false;
  std::string link = r.url;
  if (!link.empty() && link.back() == '/') link.pop_back();
  const std::string lower = kvxLowercaseASCII(link);
  if (rewritePlaceholderSite(link)) return false;
  // Cookies are stored before the load is allowed, so that the request can carry them. They go by
  // the untouched r.url, not by link with its last slash removed.
  setTokenCookies(r.url);
  if (tag() == 1122) {
    // Lower-casing ASCII keeps the length, so a position found in lower is valid in link.
    // "?sum=42" gives the score 42; with nothing after "sum=" the link loads as a normal page,
    // while a link with a score does not load.
    size_t at = lower.find("sum=");
    if (at != std::string::npos && at + 4 < lower.size()) {
      int64_t score = ns::textIntValue(link.substr(at + 4));
      if (auto d = kvxDelegate(); d && d->DoSendFXCP(score)) {
        if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(false);
      }
      return false;
    }
  }
  return true;
}

// Order counts: in ["a", "accounttype=1", "b"] the key "a" is looked up without a login and "b"
// with the login of type 1. Keys without a value are left out of the result instead of being
// returned empty.
ns::Dictionary kvxWebView::localConstValues(const ns::Array& keys) {
  std::shared_ptr<kvxJYLoginInfo> login;
  ns::Dictionary result;
  for (const auto& k : keys) {
    std::string key = k.stringValue();
    if (key.find("accounttype") != std::string::npos) {
      login = kvxJYLoginInfo::GetCurJYLoginInfo(ns::textIntValue(ns::replaceOccurrences(key, "accounttype=", "")));
      continue;
    }
    if (auto v = kvxHTTPDataExten::getlocalValueExten(key, login.get())) result.set(key, ns::Value(*v));
  }
  return result;
}

void kvxWebView::webViewDidStartLoad(web::WebView& page) {
  kvxBaseUIWebView::webViewDidStartLoad(page);
  BDIUtilities::shareInstance().jsWithWebView(page, page.URL());
}

namespace {

// How far down from the page's top views drawn above it cover it (a title bar floating over
// the page): the page's own CSS leaves that room, the text stand-in must too.
double webViewCoveredTop(const ui::View& page) {
  double covered = 0;
  const ui::View* child = &page;
  for (auto parent = page.superview(); parent; child = parent.get(), parent = parent->superview()) {
    bool above = false;
    for (const auto& v : parent->subviews()) {
      // Subviews are listed from back to front, so only those after the page's own branch are
      // drawn above it. The walk repeats this at each parent up to the top, since a bar may belong
      // to an outer view.
      if (v.get() == child) {
        above = true;
        continue;
      }
      if (!above || v->isHidden()) continue;
      cg::Rect r = v->convertRectToView(v->bounds(), &page);
      // Counts only a view that crosses the page's top edge and overlaps it sideways. One reaching
      // from -20 to 44 in page coordinates covers 44; a bar that ends exactly at 0 covers nothing.
      if (r.minY() <= 0 && r.maxY() > covered && r.maxX() > 0 && r.minX() < page.bounds().width())
        covered = r.maxY();
    }
  }
  // At most half the page is given up: an overlay covering all of a 600 high page yields 300, so
  // some text stays in view.
  return std::min(covered, page.bounds().height() / 2);
}

// Without the engine nothing draws the page: its text stands in, so the screen is not an
// empty rectangle (scripts do not run, so what they would fill stays as the page wrote it).
void webViewShowHeadlessText(web::WebView& page) {
  if (page.usesEngine()) return;
  std::shared_ptr<web::HeadlessPageView> text;
  for (const auto& v : page.subviews())
    if (auto t = std::dynamic_pointer_cast<web::HeadlessPageView>(v)) text = t;
  if (!text) {
    text = std::make_shared<web::HeadlessPageView>(page.bounds());
    text->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    page.addSubview(text);
  }
  text->setFrame(page.bounds());
  text->setTopInset(webViewCoveredTop(page));
  text->setHTML(page.html());
}

}  // namespace

void kvxWebView::didFailLoadWithError(web::WebView& page, const web::WebError& e) {
  kvxBaseUIWebView::didFailLoadWithError(page, e);
  // A status of 400 or more came with a body that the page now holds.
  if (e.code >= 400 && e.code < 600 && !page.html().empty()) webViewShowHeadlessText(page);
}

void kvxWebView::webViewDidFinishLoad(web::WebView& page) {
  kvxBaseUIWebView::webViewDidFinishLoad(page);
  webViewShowHeadlessText(page);
  BDIUtilities::shareInstance().jsWithWebView(page, page.URL());
  // The page view lives on across addresses, so a function added for one page must be taken away
  // when the next one is not trusted.
  if (!kvxIsTrustedPage(page.URL())) {
    page.removeScriptFunction("", "yormCallLocalConstFromApp");
  } else {
    std::weak_ptr<web::WebView> weakPage = std::static_pointer_cast<web::WebView>(page.shared_from_this());
    page.addScriptFunction("", "yormCallLocalConstFromApp", [weakPage](const web::ScriptCall& c) -> std::optional<std::string> {
      // The origin is checked again at each call, because the caller's address can differ from the
      // one that was checked when the load finished.
      if (!kvxIsTrustedPage(c.origin)) return std::nullopt;
      // Argument 1 holds the keys and argument 2 the name of the page function to answer. Anything
      // but an array as argument 1 counts as no keys.
      ns::Array keys = c.arguments.size() > 1 && c.arguments[1].isArray() ? c.arguments[1].array() : ns::Array();
      ns::Dictionary result = localConstValues(keys);
      std::string fn = c.textArgument(2);
      auto p = weakPage.lock();
      // The answer goes out twice: to the named page function, if the name is well formed and the
      // page still exists, and as JSON in the return value.
      if (p && webViewIsFunctionName(fn)) p->callPageFunction(fn, ns::Value(result), nullptr);
      return ns::toJson(ns::Value(result)).text;
    });
  }
  // Comes last, so that a page's javaCallback can already use the function added above.
  page.evaluateJavaScript("javaCallback()");
}

// --- names ---

void kvxRegisterWebViews() {
  kvxRegisterHTTPWebView();
  kvxRegisterClass("kvxBaseUIWebView", "kvxHTTPWebView", [] {
    auto v = std::make_shared<kvxBaseUIWebView>();
    v->initdata();
    return v;
  });
  kvxRegisterClass("kvxWebView", "kvxBaseUIWebView", [] { return kvxWebView::make(); });
  // The cast to a reference throws std::bad_cast when a selector is run on an object of another
  // class.
  auto as = [](ns::Object& o) -> kvxWebView& { return dynamic_cast<kvxWebView&>(o); };
  kvxRegisterSelector("kvxWebView", "setBAddSwipe:", [as](ns::Object& o, const ns::Array& a) {
    as(o).setBAddSwipe(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxWebView", "setNWebType:", [as](ns::Object& o, const ns::Array& a) {
    as(o).nWebType = a.empty() ? 0 : static_cast<int32_t>(a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxWebView", "nsURL", [as](ns::Object& o, const ns::Array&) { return ns::Value(as(o).nsURL); });
  // Only stores the address. A later setWebURL with an empty text loads it.
  kvxRegisterSelector("kvxWebView", "setNsURL:", [as](ns::Object& o, const ns::Array& a) {
    as(o).nsURL = a.empty() ? std::string() : a[0].stringValue();
    return ns::Value();
  });
}
