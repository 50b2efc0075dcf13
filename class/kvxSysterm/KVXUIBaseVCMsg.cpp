#include "KVXUIBaseVCMsg.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "KVXUIBaseViewController.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxRouterParts.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

// Nesting depth of the router: only a message sent from outside any handler can be a page's
// own request that no caller tagged.
int g_depth = 0;
struct Depth {
  Depth() { ++g_depth; }
  ~Depth() { --g_depth; }
};

// What the link OpenLink runs came to: decided once, by the payload's own handling (what its
// handler sends on does not change it); null outside OpenLink.
struct LinkReport {
  kvxLinkOutcome outcome = kvxLinkOutcome::Ran;
  bool decided = false;
};
LinkReport* g_linkReport = nullptr;
void reportLink(kvxLinkOutcome outcome) {
  if (!g_linkReport || g_linkReport->decided) return;
  g_linkReport->outcome = outcome;
  g_linkReport->decided = true;
}

// The photo picker waits for the user while the router keeps it.
ns::ObjectRef g_picker;

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isPageView(const ns::Value& v) {
  return kvxIsKindOfClass(v, "kvxBaseUIWebView") || kvxIsKindOfClass(v, "kvxHTTPWebView") ||
         kvxIsKindOfClass(v, "kvxWebView");
}

// A page link or address whose sender is a page view or a web screen: the page's request.
bool fromPage(int64_t msg, const ns::Value& lParam) {
  if (msg != 3100 && msg != 3102 && msg != 3230) return false;
  return isPageView(lParam) || kvxIsKindOfClass(lParam, "kvxWebViewController");
}

// An app link or push that carries a web address anywhere in its parameters.
bool carriesWebAddress(const std::string& params) {
  if (kvxIsWebAddress(kvxDecodedText(params))) return true;
  for (const auto& [k, v] : kvxParseParamList(params, true))
    if (kvxIsWebAddress(v.stringValue()) || kvxIsWebAddress(k)) return true;
  return false;
}

// The outside checks of a link payload. False when it must not run now (dropped, or waiting
// for the user's confirmation, after which `again` runs it).
bool payloadMayRun(const kvxLinkPayload& p, const std::function<void()>& again, bool confirmed) {
  kvxMsgOrigin origin = kvxCurrentMsgOrigin();
  if (origin == kvxMsgOrigin::Internal) return true;
  if (!kvxOutsideMayRun(origin, p.number)) {
    // A number no row takes is one this version does not know, whoever asks.
    const int64_t target = kvxPageLinkTarget(p.number).value_or(p.number);
    reportLink(kvxRouteKnows(p.number) || kvxRouteKnows(target) ? kvxLinkOutcome::Refused : kvxLinkOutcome::Unknown);
    return false;
  }
  if (kvxOriginLoadsNoWebAddress(origin) && p.params && carriesWebAddress(*p.params)) {
    kvxLogIf(kvxLogBitDump, std::string("router: a web address from ") + kvxMsgOriginName(origin) + " dropped");
    reportLink(kvxLinkOutcome::Refused);
    return false;
  }
  if (!confirmed && origin == kvxMsgOrigin::Page && kvxOutsideNeedsConfirm(p.number, p.params.value_or(""))) {
    reportLink(kvxLinkOutcome::Ran);  // the user decides
    kvxShowMessageBox(kvxOutsideConfirmText(p.number), "", {}, 3, [again, origin](int64_t index) {
      if (index != 0) return;
      kvxMsgOriginScope scope(origin);
      Depth depth;  // confirmed: what it sends on is this link's own handling
      again();
    });
    return false;
  }
  return true;
}

}  // namespace

// --- parameter texts ---

std::string kvxDecodedText(std::string_view text) { return kvxdecodeURLString(text).value_or(std::string(text)); }

std::string kvxTextOf(const ns::Value& value) { return value.isText() ? value.text() : std::string(); }

ns::Dictionary kvxSplitParamList(std::string_view text, std::string_view separator, bool decode) {
  ns::Dictionary out;
  for (const std::string& piece : ns::componentsSeparatedByString(text, separator)) {
    if (piece.empty()) continue;
    size_t eq = piece.find('=');
    std::string key = eq == std::string::npos ? piece : piece.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : piece.substr(eq + 1);
    if (decode) {
      key = kvxDecodedText(key);
      value = kvxDecodedText(value);
    }
    out.set(key, ns::Value(value));
  }
  return out;
}

ns::Dictionary kvxParseParamList(std::string_view text, bool decode) {
  ns::Dictionary d = kvxSplitParamList(text, "&&", decode);
  if (d.empty()) d = kvxSplitParamList(text, "&", decode);
  return d;
}

std::optional<ns::Dictionary> GetDictFromParam(std::string_view text, bool decode) {
  if (text.empty()) return std::nullopt;
  if (size_t q = text.find('?'); q != std::string_view::npos) {
    text = text.substr(q + 1);
    if (text.empty()) return std::nullopt;
  }
  return kvxParseParamList(text, decode);
}

kvxLinkPayload kvxSplitLinkPayload(std::string_view payload) {
  kvxLinkPayload p;
  size_t q = payload.find('?');
  if (q == std::string_view::npos) {
    p.number = ns::textIntegerValue(payload);
    return p;
  }
  // The character before the "?" is the "/"; a payload that opens with "?" has no number.
  p.number = q == 0 ? 0 : ns::textIntegerValue(payload.substr(0, q - 1));
  p.params = std::string(payload.substr(q + 1));
  return p;
}

kvxPageLinkParams kvxReadPageLinkParams(const ns::Dictionary& params, int64_t fullScreenDefault,
                                        const std::string& currentURL, int64_t secondTypeMissing) {
  auto text = [&](std::string_view key) -> std::optional<std::string> {
    const ns::Value* v = kvxObjectForKey(params, key);
    if (!v) return std::nullopt;
    return v->stringValue();
  };
  auto firstNonEmpty = [&](std::initializer_list<std::string_view> keys) -> std::optional<std::string> {
    for (auto k : keys)
      if (auto v = text(k); v && !v->empty()) return v;
    return std::nullopt;
  };
  kvxPageLinkParams p;
  if (auto v = firstNonEmpty({"secondtype", "type"})) p.nSecondType = ns::textIntegerValue(*v);
  else if (!text("secondtype") && !text("type")) p.nSecondType = secondTypeMissing;
  if (auto v = firstNonEmpty({"firsttype"})) p.nFirstType = ns::textIntegerValue(*v);
  if (auto v = firstNonEmpty({"fullscreen"})) p.nFullScreen = ns::textIntegerValue(*v);
  else p.nFullScreen = fullScreenDefault;
  p.nsSecondURL = kvxEscapedAddress(firstNonEmpty({"secondurl", "secondjsfuncname", "secondsysfunction"}).value_or(""));
  p.nsFirstURL = kvxEscapedAddress(firstNonEmpty({"firsturl", "firstjsfuncname", "firstsysfunction"}).value_or(""));
  p.nsCurrenctURL = kvxEscapedAddress(currentURL);
  return p;
}

void kvxApplyPageLinkParams(const ns::ObjectRef& screen, const kvxPageLinkParams& p) {
  kvxTell(screen, "setNSecondType:", {ns::Value(p.nSecondType)});
  kvxTell(screen, "setNFirstType:", {ns::Value(p.nFirstType)});
  kvxTell(screen, "setNFullScreen:", {ns::Value(p.nFullScreen)});
  kvxTell(screen, "setNsSecondURL:", {ns::Value(p.nsSecondURL)});
  kvxTell(screen, "setNsFirstURL:", {ns::Value(p.nsFirstURL)});
  kvxTell(screen, "setNsCurrenctURL:", {ns::Value(p.nsCurrenctURL)});
}

// --- number sets ---

bool kvxIsMobileLoginNumber(int64_t n) {
  // The numbers of the mobile-number gate's row.
  for (const kvxRoute* r : kvxRoutesFor(n))
    if (r->login == kvxRouteLogin::Mobile && !r->run) return true;
  return false;
}

bool kvxIsOptionNumber(int64_t n) { return kvxAccountKindOf(n) == kvxAccountKind::Option; }

std::optional<int64_t> kvxTradeActionLoginType(int64_t n) {
  // The login of the number's gate in the router's table. The credit and options accounts'
  // gates leave out what needs the ordinary account (the credit function list, the logout
  // pages): a trade number of theirs (the hook's gate of both logins) that their gate leaves
  // out asks the ordinary login.
  bool ordinary = false, trade = false;
  for (const kvxRoute* r : kvxRoutesFor(n)) {
    if (r->run) continue;
    if (r->login == kvxRouteLogin::Margin) return 1;
    if (r->login == kvxRouteLogin::Option) return 8;
    if (r->login == kvxRouteLogin::Trade) ordinary = true;
    if (r->login == kvxRouteLogin::Both && r->part == kvxRouteHookPart) trade = true;
  }
  if (ordinary) return 0;
  const kvxAccountKind kind = kvxAccountKindOf(n);
  if (trade && (kind == kvxAccountKind::Credit || kind == kvxAccountKind::Option)) return 0;
  return std::nullopt;
}

bool kvxIsTradeActionDictNumber(int64_t n) {
  return n == 12310 || n == 12311 || n == 12340 || n == 12342 || n == 15120 || n == 15122;
}

// --- dispatch ---

void KVXUIBaseVCMsg::OnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
  if (g_depth == 0) {
    // A page link sent straight from a page view counts as the page's own request.
    const kvxMsgOrigin origin = kvxCurrentMsgOrigin();
    if (origin == kvxMsgOrigin::Internal && fromPage(msg, lParam))
      return OnMsgFrom(kvxMsgOrigin::Page, msg, wParam, lParam);
    // Sent inside an outside caller's scope (a page's native action, its confirmed box):
    // whatever the number, the check of that origin applies, not only to link payloads.
    if (origin != kvxMsgOrigin::Internal) return OnMsgFrom(origin, msg, wParam, lParam);
  }
  Depth depth;
  dispatch(msg, wParam, lParam);
}

void KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin origin, int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
  if (origin == kvxMsgOrigin::Internal) return OnMsg(msg, wParam, lParam);
  kvxMsgOriginScope scope(origin);
  // Link payloads are checked on the number they carry.
  if (msg != 3100 && msg != 3102) {
    if (!kvxOutsideMayRun(origin, msg)) return;
    if (msg == 3230 && !kvxRouterMayLoad(wParam.isDictionary() ? kvxTextOf(wParam["url"]) : kvxTextOf(wParam)))
      return;
    if (origin == kvxMsgOrigin::Page && kvxOutsideNeedsConfirm(msg, kvxTextOf(wParam))) {
      kvxShowMessageBox(kvxOutsideConfirmText(msg), "", {}, 3, [msg, wParam, lParam](int64_t index) {
        if (index != 0) return;
        kvxMsgOriginScope again(kvxMsgOrigin::Page);
        Depth depth;
        dispatch(msg, wParam, lParam);
      });
      return;
    }
  }
  Depth depth;
  dispatch(msg, wParam, lParam);
}

bool KVXUIBaseVCMsg::dispatch(int64_t n, const ns::Value& w, const ns::Value& l) {
  // The hook's shared instance, and with it the way out of messaging ("JQIMSDK_BACK_ACTION"),
  // exists from the first message on.
  (void)kvxUIBaseVCOtherMsg::getShareInstance();
  return kvxRouteRun(n, w, l);
}

kvxLinkOutcome KVXUIBaseVCMsg::OpenLink(const kvxNativeLink& link, kvxMsgOrigin origin, const ns::Value& sender) {
  if (!link.isLink) return kvxLinkOutcome::NotALink;
  if (link.payload.empty()) return kvxLinkOutcome::Unknown;
  LinkReport report;
  LinkReport* outer = g_linkReport;
  g_linkReport = &report;
  OnMsgFrom(origin, link.trade ? 3102 : 3100, ns::Value(link.payload), sender);
  g_linkReport = outer;
  return report.outcome;
}

void kvxRegisterRouterParts() {
  kvxRegisterEarlyRoutes();
  kvxRegisterHookRoutes();
  kvxRegisterOptionRoutes();
  kvxRegisterMenuRoutes();
  kvxRegisterTradeRoutes();
  kvxRegisterOwnRoutes();
  kvxRegisterStartRoutes();
}

void kvxRegisterEarlyRoutes() {
  using L = kvxRouteLogin;
  using O = kvxRouteOrder;
  using M = KVXUIBaseVCMsg;
  using A = kvxOutsideAccess;
  kvxRegisterRoutes({
      kvxRouteOpenTo({{3101},
                      O::Early,
                      L::None,
                      "menu",
                      "功能中心 (the function hub)",
                      [](int64_t n, const ns::Value& w, const ns::Value& l) { return M::OnMenuActionMsg(n, w, l); }},
                     A::Screen),
      kvxRouteOpenTo({{3413, 1964},
                      O::Early,
                      L::None,
                      "ajax",
                      "back (3413), an address (1964)",
                      [](int64_t n, const ns::Value& w, const ns::Value& l) { return M::OnMsgAjax(n, w, l) != 0; }},
                     A::PageFunction),
      // What a page link's payload does on the spot (OnAjaxAction: the progress overlay, a
      // download, the badge, the system browser): no message of its own, only what pages may ask.
      kvxRouteOpenTo({{10049, 10054, 10071, 10330},
                      O::Early,
                      L::None,
                      "link",
                      "a page link's own function (in its payload)",
                      nullptr},
                     A::PageFunction),
      {{3102},
       O::Early,
       L::None,
       "link",
       "a trade page-link payload",
       [](int64_t, const ns::Value& w, const ns::Value& l) {
         M::tradeActionPayload(w, l, false);
         return true;
       }},
      {{3100},
       O::Early,
       L::None,
       "link",
       "a page-link payload",
       [](int64_t, const ns::Value& w, const ns::Value& l) {
         M::actionPayload(w, l, false);
         return true;
       }},
      // Every number goes past the application's hook, asked by name; its own numbers are
      // registered in its part.
      {{{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}},
       O::Hook,
       L::None,
       "app",
       "the application's hook (by name)",
       [](int64_t n, const ns::Value& w, const ns::Value& l) {
         auto r = kvxperformClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", {ns::Value(n), w, l});
         return r && r->integerValue() != 0;
       }},
      // The numbers that ask for the mobile number first: quote pages, the watch list's
      // upload, download and merge, the finance centre, the price alert, the trade numbers
      // but the trade logout, the recommendation and validity pages.
      {{{3209, 3211},
        {3224, 3225},
        3228,
        {3304, 3306},
        3308,
        3606,
        3701,
        {3800, 3801},
        {3803, 4800},
        {5807, 5808},
        5817,
        {10103, 10105},
        {12301, 20099}},
       O::MobileGate,
       L::Mobile,
       "login",
       "the mobile-number login",
       nullptr},
      // Of the menu-action block only 3101 does something; the others end here.
      {{{3101, 3199}},
       O::MenuAction,
       L::None,
       "menu",
       "nothing (the menu-action block)",
       [](int64_t n, const ns::Value& w, const ns::Value& l) {
         M::OnMenuActionMsg(n, w, l);
         return true;
       }},
  });
}

bool KVXUIBaseVCMsg::OnMenuActionMsg(int64_t msg, const ns::Value&, const ns::Value&) {
  if (msg != 3101) return false;
  if (auto hub = kvxMakeScreen("KvxViewController"))
    if (auto nav = kvxCurrentNavController()) nav->pushViewController(hub, true);
  return true;
}

int64_t KVXUIBaseVCMsg::OnMsgAjax(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
  if (msg == 3413) {
    OnMsg(3599, ns::Value(), ns::Value());
    return 1;
  }
  if (msg == 1964) {
    ns::Value url;
    if (auto d = GetDictFromParam(kvxTextOf(wParam)))
      if (const ns::Value* u = d->find("url")) url = ns::Value(kvxDecodedText(u->stringValue()));
    OnMsg(3230, url, lParam);
    return 1;
  }
  return 0;
}

void KVXUIBaseVCMsg::OnMsg(int64_t msg) {
  if (msg != 100) return;
  auto nav = kvxCurrentNavController();
  auto picker = kvxCreateObject("PLWAUIImagePicker");
  if (!picker) return;
  auto last = nav && !nav->viewControllers().empty() ? nav->viewControllers().back() : nullptr;
  if (kvxIsKindOfClass(last.get(), "kvxWebViewController")) {
    std::weak_ptr<ui::ViewController> page = last;
    g_picker = picker;
    kvxTell(picker, "setImageBase64:", {ns::Value(kvxMakeBlock([page](const ns::Array& a) {
              if (auto* web = dynamic_cast<KVXUIBaseViewController*>(page.lock().get()))
                web->kvxStringByEvaluatingJavaScriptFromString("setPhoneImageData(\"" + a.at(0).stringValue() + "\")");
              g_picker.reset();
              return ns::Value();
            }))});
  }
  kvxTell(picker, "openPhontoFuntionWithPresentVC:", {nav ? ns::Value(nav) : ns::Value()});
}

bool KVXUIBaseVCMsg::isChinese(std::string_view text) {
  for (char16_t u : ns::utf8ToUtf16(text))
    if (u < 19969 || u > 40958) return false;
  return true;
}

bool KVXUIBaseVCMsg::includeChinese(std::string_view text) {
  for (char16_t u : ns::utf8ToUtf16(text))
    if (u >= 19969 && u <= 40958) return true;
  return false;
}

// --- page-link payloads ---

void KVXUIBaseVCMsg::actionPayload(const ns::Value& wParam, const ns::Value& lParam, bool confirmed) {
  std::string payload = kvxTextOf(wParam);
  kvxLinkPayload p = kvxSplitLinkPayload(payload);
  if (!payloadMayRun(p, [wParam, lParam] { actionPayload(wParam, lParam, true); }, confirmed)) return;
  // What the payload's handlers send on reports nothing of this link.
  LinkReport* report = std::exchange(g_linkReport, nullptr);
  kvxLinkOutcome outcome = kvxLinkOutcome::Ran;
  if (!OnAjaxAction(3100, wParam, lParam)) {
    if (p.number == 0) {
      outcome = kvxLinkOutcome::Unknown;  // not numeric: nobody handles it
    } else {
      const ns::Value params = p.params && !p.params->empty() ? ns::Value(*p.params) : ns::Value();
      Depth depth;  // as OnMsg inside this message's handling
      if (!dispatch(p.number, params, lParam)) outcome = kvxLinkOutcome::Unknown;
    }
  }
  g_linkReport = report;
  reportLink(outcome);
}

void KVXUIBaseVCMsg::tradeActionPayload(const ns::Value& wParam, const ns::Value& lParam, bool confirmed) {
  std::string payload = kvxTextOf(wParam);
  kvxLinkPayload p = kvxSplitLinkPayload(payload);
  std::string params = p.params.value_or("");
  if (!payloadMayRun(p, [wParam, lParam] { tradeActionPayload(wParam, lParam, true); }, confirmed)) return;
  reportLink(kvxLinkOutcome::Ran);
  const int64_t n = p.number;
  if (n == 0) return;  // not numeric: nobody handles it
  if (kvxIsMobileLoginNumber(n) && SystermLogin(3102, wParam, lParam)) return;
  if (auto type = kvxTradeActionLoginType(n); type && !kvxTradeLogin(3102, wParam, lParam, *type)) return;

  ns::Dictionary dict = kvxParseParamList(params, false);
  for (auto& [k, v] : dict) v = ns::Value(kvxDecodedText(v.stringValue()));
  const ns::Value* urlKey = kvxObjectForKey(dict, "url");
  std::string address = kvxAppHttpValue(urlKey ? urlKey->stringValue() : "");
  if (kvxIsTradeActionDictNumber(n) || address.empty()) {
    OnMsg(n, dict.empty() ? ns::Value() : ns::Value(dict), lParam);
    return;
  }
  kvxPageLinkParams link = kvxReadPageLinkParams(dict, 1, address);
  const ns::Value* dateType = dict.find("datetype");
  if (!dateType || ns::textIntValue(dateType->stringValue()) < 1) {
    if (!kvxRouterMayLoad(address)) return;
    auto page = kvxMakeScreen("kvxWebInfoContentViewController");
    if (!page) return;
    kvxTell(page, "setNHasToolbar:", {ns::Value(0)});
    kvxApplyPageLinkParams(page, link);
    kvxTell(page, "setDictWebParams:", {ns::Value(dict)});
    kvxSetScreenOption(page, dict);
    kvxSetScreenMsgType(page, 3102);
    kvxTell(page, "setWebURL:", {ns::Value(kvxEscapedAddress(kvxLocalHttpUrl(address)))});
    kvxPushViewContrller(page, true, static_cast<int32_t>(link.nFullScreen));
    return;
  }
  auto history = kvxMakeScreen("kvxTradeHisSearchViewController");
  if (!history) return;
  kvxSetScreenMsgType(history, n);
  kvxSetScreenOption(history, dict);
  kvxTell(history, "setStrURL:", {ns::Value(kvxDecodedText(address))});
  if (link.nFullScreen != 0) SetHidesBottomBarWhenPushed(*history, true);
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(history, true);
}

// --- the quote screens' rows (the quote folder registers them) ---

bool KVXUIBaseVCMsg::OnHQMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("quote", n, w, l);
}

// --- the router's own table ---

bool KVXUIBaseVCMsg::OnOwnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
  return kvxRouteRunPart("own", msg, wParam, lParam);
}

void KVXUIBaseVCMsg::openAddress(const ns::Value& wParam, const ns::Value& lParam) {
  std::string address = wParam.isDictionary() ? kvxTextOf(wParam["url"]) : kvxTextOf(wParam);
  if (address.empty()) return;
  if (const kvxNativeLink link = kvxParseNativeLink(address); link.isLink)
    return OnMsg(link.trade ? 3102 : 3100, ns::Value(link.payload), lParam);
  if (auto tel = kvxRouterLinkRest(address, kvxRouterHost::Tel))
    return OnMsg(3217, ns::Value(*tel), ns::Value(static_cast<int64_t>(ns::utf16Length(*tel))));
  if (!kvxRouterMayLoad(address)) return;
  if (kvxIsKindOfClass(lParam, "kvxBaseUIWebView")) {
    auto parts = ns::componentsSeparatedByString(address, "=");
    if (startsWith(lower(address), "jsfuncname=") && parts.size() >= 2) {
      kvxTell(lParam, "kvxStringByEvaluatingJavaScriptFromString:", {ns::Value(kvxDecodedText(parts[1]))});
    } else {
      kvxTell(lParam, "setWebURL:", {ns::Value(kvxLocalHttpUrl(address))});
    }
    return;
  }
  // A web address always gets a screen of its own: looking for one to reuse would take an
  // open web screen out of its stack for nothing.
  if (!startsWith(address, "http://")) {
    auto nav = kvxLookupNavController();
    if (auto found = CheckCurrentViewContrllers("kvxWebViewController");
        found && ns::textIntValue(getVcShowType(*found).value_or("")) != -3) {
      kvxTell(found, "setNHasToolbar:", {ns::Value(1)});
      kvxTell(found, "setNWebType:", {ns::Value(8)});
      kvxTell(found, "CleanWebURL");
      kvxTell(found, "setWebURL:", {ns::Value(kvxLocalHttpUrl(address))});
      // Found below the top, the lookup took it out of its stack: it comes back on top so
      // that the page loads where the user sees it.
      if (nav) {
        const auto& stack = nav->viewControllers();
        if (std::find(stack.begin(), stack.end(), found) == stack.end()) nav->pushViewController(found, true);
      }
      return;
    }
  }
  auto web = kvxMakeScreen("kvxWebViewController");
  if (!web) return;
  if (wParam.isDictionary()) kvxTell(web, "setDictWebParams:", {wParam});
  kvxTell(web, "setNHasToolbar:", {ns::Value(1)});
  kvxTell(web, "setNWebType:", {ns::Value(8)});
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(web, true);
  kvxTell(web, "setWebURL:", {ns::Value(startsWith(address, "http://") ? address : kvxLocalHttpUrl(address))});
}
