#pragma once
// The page router. Every screen, tool-bar button, menu item, page link, push detail and
// app link opens a screen or runs a function by sending one message, a number with two
// words, to OnMsg(number, wParam, lParam): wParam the parameters (a text, a dictionary, a
// security, a screen or null), lParam as a rule the sender (a screen or page view; for a
// few numbers an integer or a dictionary). The router looks the number up in its
// registration table (kvxRouterTable.h), where each part registers its numbers with the
// login they need and their handler, and walks the entries in a fixed order of parts: the
// two page-link payload paths (3100, 3102), the application hook (kvxUIBaseVCOtherMsg), the
// login gates, options, menu, quote, trade and settings parts, then its own rows. Each
// handler answers whether it took the message; translating handlers send the new number
// through the router again.
//
// Promises: main queue only; re-entrant (handlers and gates send further messages
// synchronously); it keeps no screen itself: screens it makes are handed to a navigation
// controller. Screens of the later layers are made and configured by class name through
// the name registry (kvxSelector.h): an unregistered class makes nothing and the message
// ends quietly. Messages from outside (pages, app links, pushed details) pass one
// allow-list first (kvxRouterAllowList.h).
//
//   KVXUIBaseVCMsg::OnMsg(3230, ns::Value("help/index.htm"), ns::Value(senderScreen));
//   KVXUIBaseVCMsg::OnMsg(3100, ns::Value("12100/?x=1"), ns::Value(webView));   // a page link
//   KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3100, ns::Value(payload), ns::Value());
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "kvxAppRoutes.h"
#include "kvxRouterAllowList.h"
#include "ui/ViewController.h"

// --- parameter texts ---

// A parameter list split at the separator: empty pieces skipped, each piece cut at its first
// "=" (a piece without one is a key with the empty value), a later key replacing an earlier
// one; keys and values percent-decoded when asked.
ns::Dictionary kvxSplitParamList(std::string_view text, std::string_view separator, bool decode);
// Pairs joined by "&&", else (no pair) by "&".
ns::Dictionary kvxParseParamList(std::string_view text, bool decode);
// GetDictFromParam:bDecode:: nullopt for an empty text, or for one whose part after its first
// "?" is empty; only that part is read when there is a "?".
std::optional<ns::Dictionary> GetDictFromParam(std::string_view text, bool decode = false);
// The percent-decoded text ("+" as a blank); the text itself when it does not decode.
std::string kvxDecodedText(std::string_view text);
// The text of a value that is a text; "" otherwise.
std::string kvxTextOf(const ns::Value& value);

// A link payload: "<number>/?<parameters>" or a bare number.
struct kvxLinkPayload {
  int64_t number = 0;
  std::optional<std::string> params;  // the text after the first "?", when there is one
};
kvxLinkPayload kvxSplitLinkPayload(std::string_view payload);

// The page-link parameter set of the web screens that page links open.
struct kvxPageLinkParams {
  int64_t nSecondType = 0, nFirstType = 0, nFullScreen = 0;
  std::string nsSecondURL, nsFirstURL, nsCurrenctURL;  // percent-escaped
};
// fullScreenDefault: 1 on the trade-action path, 0 elsewhere; secondTypeMissing: the second
// kind when neither "secondtype" nor "type" exists.
kvxPageLinkParams kvxReadPageLinkParams(const ns::Dictionary& params, int64_t fullScreenDefault,
                                        const std::string& currentURL, int64_t secondTypeMissing = 0);
// Sets the set on a web screen by name (setNSecondType:, ... setNsCurrenctURL:).
void kvxApplyPageLinkParams(const ns::ObjectRef& screen, const kvxPageLinkParams& p);

// --- number sets ---

// Numbers that need the mobile-number login before they run: those of its gate's row in the
// router's table (KVXUIBaseVCMsg.cpp).
bool kvxIsMobileLoginNumber(int64_t n);
// The options account's numbers (kvxAccountKind.h), which the option sub-dispatcher takes.
bool kvxIsOptionNumber(int64_t n);
// The trade login a trade-action payload needs, or nullopt for none.
std::optional<int64_t> kvxTradeActionLoginType(int64_t n);
// Whether the number runs as the application's link-page path sends it (the ones that skip
// the page and go on with their dictionary).
bool kvxIsTradeActionDictNumber(int64_t n);

// The tradeable-kind test of the order screens on a packed kind code.
bool kvxIsTradeableKind(int64_t kind);
// The Hong Kong connect kind test.
bool kvxIsHKTradeKind(int64_t kind);

// The trade account kind pages chose (10079): login type 0, 1 or 8.
int32_t kvxCurrentTradeAccountKind();
void kvxSetCurrentTradeAccountKind(int32_t kind);

// The number an old page number is translated to by the page-link translation (the number
// itself for those translated with their parameters only); nullopt when it has none.
std::optional<int64_t> kvxPageLinkTarget(int64_t number);

class KVXUIBaseVCMsg {
 public:
  // --- dispatch ---
  static void OnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // A message from outside: the allow-list of its origin decides whether it runs.
  static void OnMsgFrom(kvxMsgOrigin origin, int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // A native link of a caller from outside (kvxAppRoutes.h): its payload as that origin's
  // message 3100 or 3102, with what it came to (a confirmation asked counts as run).
  static kvxLinkOutcome OpenLink(const kvxNativeLink& link, kvxMsgOrigin origin, const ns::Value& sender);
  // The short message: only 100 (a photo for the page on view) does anything.
  static void OnMsg(int64_t msg);
  static bool OnMenuActionMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static int64_t OnMsgAjax(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);

  // Every UTF-16 unit in 0x4E01..0x9FFE (YES for an empty text); at least one such unit.
  static bool isChinese(std::string_view text);
  static bool includeChinese(std::string_view text);
  static void StarProcess() {}
  static void StopProcess() {}
  static void SetLock() {}
  static void OnJYLockTimer() {}

  // --- the parts (YES: taken): each runs the number through its entries of the table ---
  static bool OnAjaxAction(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnMenuMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnSysMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // The quote side: market menus, report lists, quote pages, the watch-list detail.
  static bool OnHQMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // The trade step: the trade-login gates, then the account kinds' sub-dispatchers.
  static bool OnTradeMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnTradeFundMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnTradeETFMsg(int64_t, const ns::Value&, const ns::Value&) { return true; }
  static bool OnDZJYTradeMsg(int64_t, const ns::Value&, const ns::Value&) { return true; }
  static bool OnTradeRZRQMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnTradeSBTradeMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnTradeHKMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnTradeZYHGMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnTradeBJHGMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // Always YES.
  static bool OnTradeOptionMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // A page asks to log a trade account out and go on (ordinary form 3802/10402, margin form
  // 3999/10407/15499). One logout per 3 seconds, whichever form.
  static void OnPageTradeLogout(const ns::Value& wParam, const ns::Value& lParam, bool margin);
  static void resetPageTradeLogoutForTests();
  // The router's own rows: 3230 (opening an address) and the framework's default screens and
  // functions (KVXUIBaseVCMsgOwn.cpp); NO for a number it has no row for.
  static bool OnOwnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static bool OnOwnTableMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
    return OnOwnMsg(msg, wParam, lParam);
  }

  // --- login gates ---
  // YES when the gate took the message (a login page is open, or the hook took it).
  static bool SystermLogin(int64_t msg, const ns::Value& wParam, const ns::Value& lParam,
                           const ns::ObjectRef& delegate, bool isServer);
  static bool SystermLogin(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
    return SystermLogin(msg, wParam, lParam, nullptr, false);
  }
  // YES when the login of that type is in place and the caller may go on.
  static bool kvxTradeLogin(int64_t msg, const ns::Value& wParam, const ns::Value& lParam, int64_t loginType,
                            const ns::ObjectRef& delegate);
  static bool kvxTradeLogin(int64_t msg, const ns::Value& wParam, const ns::Value& lParam, int64_t loginType) {
    return kvxTradeLogin(msg, wParam, lParam, loginType, nullptr);
  }
  static bool kvxTradeLogin(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
    return kvxTradeLogin(msg, wParam, lParam, 0, nullptr);
  }
  // Whether the logged-in bits stand for the login type (16: ordinary or margin).
  static bool IsLoginTypeIn(int64_t loginType);

  // --- open screens ---
  // The open screen of the class on the current stack (or the open side panel's), moved to
  // the end of the screen history; taken out of its stack when it was not the top.
  static ui::ViewControllerPtr CheckCurrentViewContrllers(std::string_view className);
  static void CheckWebViewControllers(int64_t webType);
  static ui::ViewControllerPtr GetSameClassViewController(std::string_view className);
  // Push respecting full screen and the side panels; always 1.
  static int32_t kvxPushViewContrller(const ui::ViewControllerPtr& vc, bool animated, int32_t fullScreen);
  // Presents the screen as a form sheet from p (from the end of what p's top screen already
  // presents).
  static void IPadPushViewController(const ui::ViewControllerPtr& presenter, const ui::ViewControllerPtr& vc);
  static void IPadPopViewControllerEx(const ui::ViewControllerPtr& p, bool animated, std::function<void()> completion);
  static void IPadPopViewController(const ui::ViewControllerPtr& p, bool animated) {
    IPadPopViewControllerEx(p, animated, nullptr);
  }
  static void IPadPopViewController(const ui::ViewControllerPtr& p, std::function<void()> completion) {
    IPadPopViewControllerEx(p, true, std::move(completion));
  }
  static void IPadPopViewController(const ui::ViewControllerPtr& p) { IPadPopViewControllerEx(p, true, nullptr); }

 private:
  friend void kvxRegisterEarlyRoutes();
  friend void kvxRegisterOwnRoutes();
  // Whether a part took the number.
  static bool dispatch(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  static void actionPayload(const ns::Value& wParam, const ns::Value& lParam, bool confirmed);
  static void tradeActionPayload(const ns::Value& wParam, const ns::Value& lParam, bool confirmed);
  static void openAddress(const ns::Value& wParam, const ns::Value& lParam);
};
