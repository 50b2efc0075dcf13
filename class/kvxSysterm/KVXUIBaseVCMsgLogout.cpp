// A local page asks to log a trade account out and then go somewhere: optionally after the
// user's confirmation, the account kind's login state is cleared, the trade screens are left,
// the push service is told, and the follow-up address is opened. One logout runs per three
// seconds, whichever form asked.
#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxPrivate.h"
#include "kvxPushDataObj.h"
#include "kvxRouterSupport.h"

namespace {

// Raised when a request passes the login check and lowered by a timer three seconds later, not by
// the end of the logout. A cancelled confirmation therefore holds off the next request too.
bool g_pageLogoutBusy = false;
// The two forms' confirmation or final notice is on screen.
bool g_pageLogoutNotice[2] = {false, false};

// Everything the logout needs after the confirmation box has closed. The defaults, account type 0
// with bit 1, are those of the ordinary form without a known login type.
struct PageLogoutRequest {
  bool margin = false;
  std::string context, address;
  int64_t accountType = 0;
  int32_t bit = 1;
  // Filled for the ordinary form only; the margin form leaves it unset and never reads it.
  std::optional<std::vector<std::shared_ptr<kvxJYLoginInfo>>> accounts;
  ns::Value lParam;
};

// A missing key and an empty value both give an empty string, so callers test only for empty.
std::string pageLogoutValue(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(d, key);
  return v ? kvxDecodedText(v->stringValue()) : std::string();
}

// A native link goes back through the router as 3102 or 3100, any other address as 3230. Without
// an address only a notice is shown, and the unconfirmed one also holds off its form until it is
// closed.
void pageLogoutFollowUp(const PageLogoutRequest& r, bool confirmed) {
  if (const kvxNativeLink link = kvxParseNativeLink(r.address); link.isLink) {
    KVXUIBaseVCMsg::OnMsg(link.trade ? 3102 : 3100, ns::Value(link.payload), ns::Value());
  } else if (!r.address.empty()) {
    KVXUIBaseVCMsg::OnMsg(3230, ns::Value(r.address), r.lParam);
  } else if (confirmed) {
    kvxShowMessage("交易账号已登出");
  } else {
    const int form = r.margin ? 1 : 0;
    g_pageLogoutNotice[form] = true;
    kvxShowMessageBox("交易账号已登出", "", {}, 1, [form](int64_t) { g_pageLogoutNotice[form] = false; });
  }
}

void pageLogoutSelectFirstTab() {
  if (!kvxIsPadIdiom()) return;
  if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController())
    kvxTell(tabs, "OnDealToolBarAtIndex:options_:", {ns::Value(0), ns::Value(int64_t{0})});
}

void pageLogoutRun(const PageLogoutRequest& r, bool confirmed) {
  // The pop is animated only when no address follows, so it does not run against the screen that
  // the follow-up opens.
  const bool animated = r.address.empty();
  if (r.margin) {
    KVXUserInfoDeal::SetTradeLogState(0, r.bit);
    KVXUserInfoDeal::SetTradeLogState(0, 32);
    if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(animated);
    pageLogoutSelectFirstTab();
    kvxJYLoginInfo::SetLoginOutAccountWithType(1);
  } else {
    // With two or more accounts of this kind the login bits stay set; with none, one or no list
    // they are cleared.
    if (!r.accounts || r.accounts->size() < 2) {
      KVXUserInfoDeal::SetTradeLogState(0, r.bit);
      // Bit 32 goes with bit 8: login type 2 clears both.
      if (r.bit == 8) KVXUserInfoDeal::SetTradeLogState(0, 32);
    }
    if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(animated);
    pageLogoutSelectFirstTab();
    // Only account type 0 is signed out of the push service. The current login must be read here,
    // before the registry call below lets it go.
    if (r.accountType == 0)
      if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0))
        kvxPushDataObj::getShareInstance()->kvxRequestSignOutTrade(login->nsAccount());
    // Both variants leave the login registry: without a confirmation the account stayed
    // current while its login state was gone.
    kvxJYLoginInfo::SetLoginOutAccountWithType(r.accountType);
  }
  // Comes last, so the address opens on the stack as the pop left it and with the login state
  // already changed.
  pageLogoutFollowUp(r, confirmed);
}

}  // namespace

void KVXUIBaseVCMsg::resetPageTradeLogoutForTests() {
  g_pageLogoutBusy = false;
  g_pageLogoutNotice[0] = g_pageLogoutNotice[1] = false;
}

void KVXUIBaseVCMsg::OnPageTradeLogout(const ns::Value& wParam, const ns::Value& lParam, bool margin) {
  PageLogoutRequest r;
  r.margin = margin;
  r.lParam = lParam;
  ns::Dictionary params;
  if (const ns::Dictionary* d = wParam.ifDictionary()) params = *d;
  else if (auto d = GetDictFromParam(kvxTextOf(wParam))) params = *d;
  r.context = pageLogoutValue(params, "context");
  r.address = pageLogoutValue(params, "url");
  // A script call serves as the address when no url is given: jsfuncname=reload%28%29 becomes
  // jsfuncname=reload() and is sent with 3230.
  if (r.address.empty()) {
    std::string js = pageLogoutValue(params, "jsfuncname");
    if (!js.empty()) r.address = "jsfuncname=" + js;
  }
  const ns::Value* typeValue = kvxObjectForKey(params, "logintype");
  const std::string typeText = typeValue ? typeValue->stringValue() : std::string();
  const int64_t type = ns::textIntegerValue(typeText);
  if (margin) {
    r.accountType = 1;
    // Types 1, 8 and 9 have bits of their own; the rest fall back to 8, so "3", "12" and an empty
    // text all give 8. The account type stays 1 for each of them.
    r.bit = typeText.empty() || type < 1 || type > 9 ? 8 : type == 1 ? 1 : type == 8 ? 64 : type == 9 ? 32 : 8;
  } else if (type == 9) {
    r.accountType = 9, r.bit = 32;
  } else if (type == 8) {
    r.accountType = 8, r.bit = 64;
  } else if (type == 2) {
    r.accountType = 1, r.bit = 8;
  }

  // The login check comes before the flag is raised, so a request without a login does not start
  // the three seconds.
  if (!KVXUserInfoDeal::IsHaveTradeLogin(r.bit) || g_pageLogoutBusy) return;
  g_pageLogoutBusy = true;
  gcd::after(gcd::seconds(3), gcd::mainQueue(), [] { g_pageLogoutBusy = false; });
  if (!margin) r.accounts = kvxJYLoginInfo::GetAccountListByType(r.accountType);

  const int form = margin ? 1 : 0;
  if (g_pageLogoutNotice[form]) return;
  if (r.context.empty()) {
    pageLogoutRun(r, false);
    return;
  }
  g_pageLogoutNotice[form] = true;
  // The request is captured by value because the box is answered after this function has returned.
  // Index 0 confirms; another index only lowers the notice flag.
  kvxShowMessageBox(r.context, "", {}, margin ? 1 : 3, [r, form](int64_t index) {
    g_pageLogoutNotice[form] = false;
    if (index == 0) pageLogoutRun(r, true);
  });
}
