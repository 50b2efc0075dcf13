// The trade step: the trade-login gates of the account kinds, the trade login and logouts,
// the trade tab, and what the trade folder's screen rows share (placing a trade screen).
// The screens' rows are the trade folder's (class/trade/base/kvxTradeRoutes.cpp).
#include <algorithm>

#include "KVXAppObj.h"
#include "KVXTabBarProfile.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUserInfoDeal.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterParts.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxTradeRouting.h"
#include "kvxUIViewControllerPrivate.h"

void kvxOpenQueryListScreen(const std::string& cls, int64_t n, const ns::Value& w) {
  bool isNew = false;
  // The number is the show type, which tells query lists of the same class apart.
  auto vc = kvxFindOrCreateViewController(cls, kvxPagePopover, std::to_string(n), &isNew, false);
  if (!vc) return;
  // Parameters that are not a dictionary are replaced by an empty one.
  kvxSetScreenOption(vc, w.isDictionary() ? w.dictionary() : ns::Dictionary());
  kvxSetScreenMsgType(vc, n);
  if (isNew) {
    kvxPushOnCurrent(vc, false);
  } else {
    // A screen that already exists is laid out first, then its search view is asked for fresh
    // data.
    kvxTell(vc, "LoadLayoutView");
    if (auto view = kvxTell(vc, "pSearchView")) kvxTell(*view, "OnRequestData");
  }
}

namespace {

bool tradeIn(int64_t n, int64_t lo, int64_t hi) { return n >= lo && n <= hi; }

// The ordinary trade-login gate's numbers; the fund handler does not exempt 4799.
bool ordinaryGated(int64_t n, bool exempt4799) {
  // 3802 is left out because logging out must not ask for a login first. The cases below exempt
  // more numbers, among them 3801, the trade login itself.
  if (!(tradeIn(n, 12301, 20099) || (tradeIn(n, 3800, 4800) && n != 3802))) return false;
  switch (n) {
    case 3801: case 3818: case 3841: case 3842: case 4000: case 4199:
      return false;
    case 4799:
      return !exempt4799;
    default:
      return true;
  }
}

// Text parameters give nullopt here; kvxApplyTradeSecurity parses them itself when its caller
// allows that.
std::optional<ns::Dictionary> tradeParamDict(const ns::Value& w) {
  if (const ns::Dictionary* d = w.ifDictionary()) return *d;
  return std::nullopt;
}

void tradeSetOptions(const ui::ViewControllerPtr& vc, const ns::Value& w) {
  if (const ns::Dictionary* d = w.ifDictionary()) kvxSetScreenOption(vc, *d);
}

// 4799: a tab page behind the login its wParam names.
void tradeTabSwitch(const ns::Value& w, const ns::Value& l) {
  int64_t asked = ns::textIntegerValue(w.stringValue());
  // Login types 8, 1 and 16 are accepted; any other text asks for the ordinary login, type 0.
  int64_t type = asked == 8 || asked == 1 || asked == 16 ? asked : 0;
  // Nothing moves until the login answers true, so the user stays on the present tab meanwhile.
  if (!KVXUIBaseVCMsg::kvxTradeLogin(4799, w, l, type)) return;
  auto tabs = KVXAppObj::getShareInstance()->rootTabBarController();
  if (!tabs) return;
  int64_t index = ns::textIntegerValue(l.stringValue());
  const auto& items = KVXTabBarProfile::shareInstance()->ayTabBarItem;
  int32_t page = kvxPageHome;
  // The index comes from the message, so a negative one, one past the end or an empty slot falls
  // back to the home page. The sign is tested before the cast to size_t, which would turn -1 into
  // a huge number.
  if (index >= 0 && static_cast<size_t>(index) < items.size() && items[static_cast<size_t>(index)])
    page = static_cast<int32_t>(items[static_cast<size_t>(index)]->nPageID);
  auto nav = kvxMainViewController::getNavController(page);
  if (nav) nav->popToRootViewControllerAnimated(false);
  kvxMainViewController::didSelectNavController(page, ns::Value(int64_t{0}));
  if (nav)
    if (auto top = nav->topViewController()) {
      std::erase(g_ayOpenedVC, top);
      g_ayOpenedVC.push_back(top);
    }
}

}  // namespace

// --- shared rules ---

bool kvxIsTradeableKind(int64_t k) {
  // A kind of 0 passes without further tests. Otherwise it must belong to a listed group, not be
  // one of four exceptions, and not end in hex digit 0 or 14. For example 0x1001 passes, 62 (0x3E)
  // fails on its last digit, and 51 fails as an exception.
  if (k == 0) return true;
  bool family = (k & 0xF000) == 0x1000 || k < 70 || k == 210 || k == 211;
  bool excluded = k == 16 || k == 32 || k == 51 || k == 52;
  int64_t low = k & 0xF;
  return family && !excluded && low != 0 && low != 14;
}

bool kvxIsHKTradeKind(int64_t k) {
  if (k == 0) return true;
  // Kinds 110 to 112 and the 0x2000 group pass, except where the third hex digit is 3: 0x2101
  // passes and 0x2301 does not.
  return (k & 0xF00) != 0x300 && (k == 110 || k == 111 || k == 112 || (k & 0xF000) == 0x2000);
}

std::string kvxParamURL(const ns::Value& w) {
  const ns::Dictionary* d = w.ifDictionary();
  if (!d) return "";
  const ns::Value* u = d->find("url");
  return u ? u->stringValue() : std::string();
}

// A false hideBottomBar leaves the screen's own setting alone and does not force the bar to show.
// Without a current controller nothing is pushed.
void kvxPushOnCurrent(const ui::ViewControllerPtr& vc, bool hideBottomBar) {
  if (!vc) return;
  if (hideBottomBar) SetHidesBottomBarWhenPushed(*vc, true);
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
}

ui::ViewControllerPtr kvxFindOrCreateOnCurrent(const std::string& cls, const std::string& showType, bool reuse,
                                               int64_t msgNumber, bool* isNewOut) {
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController(cls, kvxPagePopover, showType, &isNew, reuse);
  // The caller's flag is written before the null check, so it is set even when no screen comes
  // back.
  if (isNewOut) *isNewOut = isNew;
  if (!vc) return nullptr;
  kvxSetScreenMsgType(vc, msgNumber);
  // A reused screen gets the new message number but no second push.
  if (isNew) kvxPushOnCurrent(vc, false);
  return vc;
}

void kvxBringBackOnTop(const ui::ViewControllerPtr& vc) {
  auto nav = kvxLookupNavController();
  if (!vc || !nav) return;
  const auto& stack = nav->viewControllers();
  // A screen found anywhere in the stack is left in its place, so the same screen is not put there
  // twice.
  if (std::find(stack.begin(), stack.end(), vc) == stack.end()) nav->pushViewController(vc, true);
}

void kvxApplyTradeSecurity(const ui::ViewControllerPtr& vc, const ns::Value& wParam, const std::string& codeSelector,
                           const std::string& dictKey, const std::function<bool(int64_t)>& kindTest, bool parseText) {
  // A stock object supplies the code and nothing else, and the function returns without setting
  // options. A kind that fails kindTest leaves the screen's code untouched, while an empty
  // kindTest accepts every kind.
  if (auto stock = wParam.objectAs<kvxStockInfo>()) {
    if (!stock->stockCode().empty() && (!kindTest || kindTest(stock->stockType())))
      kvxTell(vc, codeSelector, {ns::Value(stock->stockCode())});
    return;
  }
  std::optional<ns::Dictionary> dict = tradeParamDict(wParam);
  if (!dict && parseText && wParam.isText()) dict = GetDictFromParam(wParam.text());
  if (!dict) return;
  // The kind test is not applied to a dictionary. The whole dictionary then becomes the screen's
  // options, even if it holds no code.
  if (const ns::Value* code = dict->find(dictKey); code && !code->stringValue().empty())
    kvxTell(vc, codeSelector, {ns::Value(code->stringValue())});
  kvxSetScreenOption(vc, *dict);
}

// Reuses the screen on top if it fits, or makes a new one, fills it in and then shows or refreshes
// it. Returns null when the class cannot be made.
ui::ViewControllerPtr kvxPlaceTradeScreen(const kvxTradeScreenTarget& s, const ns::Value& w, const ns::Value& l) {
  auto nav = kvxCurrentNavController();
  ui::ViewControllerPtr top = nav ? nav->topViewController() : nullptr;
  // Trade screens of one class serve several kinds. A top screen with another kind, or with no
  // answer to the question, is treated as absent so that a new one is made.
  if (top && s.kind && kvxIsKindOfClass(top.get(), "kvxStockTradeViewController")) {
    auto kind = kvxTell(top, "nStockTradeVCType");
    if (!kind || kind->integerValue() != *s.kind) top = nullptr;
  }
  ui::ViewControllerPtr vc;
  bool isNew = false;
  if (top && kvxIsKindOfClass(top.get(), s.cls)) {
    vc = top;
  } else {
    // The lookup takes an older one lower in the stack out of it.
    KVXUIBaseVCMsg::CheckCurrentViewContrllers(s.cls);
    vc = kvxMakeScreen(s.cls);
    if (!vc) return nullptr;
    isNew = true;
    // The new screen's own setup runs before the options, code and number, so those can override
    // what it sets.
    if (s.configureNew) s.configureNew(vc);
  }
  if (s.optionsFromLParam) tradeSetOptions(vc, l);
  kvxApplyTradeSecurity(vc, w, s.codeSelector, s.dictKey, s.kindTest, s.parseTextWParam);
  kvxSetScreenMsgType(vc, s.msgNumber);
  if (s.functionId) kvxTell(vc, "setNFuctionID:", {ns::Value(*s.functionId)});
  // The popover returns at once, with no push and no refresh request. A missing height is passed
  // as 0.
  if (s.padWidth && kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, cg::Size(*s.padWidth, s.padHeight.value_or(0)));
    return vc;
  }
  if (isNew) {
    kvxPushOnCurrent(vc, true);
  } else if (s.refresh == kvxTradeScreenTarget::Refresh::WithNumber) {
    // A request number of 0 means none was given, and the message number is used instead.
    kvxTell(vc, "OnRequestData:", {ns::Value(s.number ? s.number : s.msgNumber)});
  } else if (s.refresh == kvxTradeScreenTarget::Refresh::NoArgument) {
    kvxTell(vc, "onRequestData");
  }
  return vc;
}

// --- the trade step ---

bool KVXUIBaseVCMsg::OnTradeMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  // Option numbers leave here before the "trade" rows are consulted. OnTradeFundMsg has no such
  // step and runs the rows directly.
  if (kvxIsOptionNumber(n)) return OnTradeOptionMsg(n, w, l);
  return kvxRouteRunPart("trade", n, w, l);
}

bool KVXUIBaseVCMsg::OnTradeFundMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("trade", n, w, l);
}

void kvxRegisterTradeRoutes() {
  using L = kvxRouteLogin;
  using A = kvxOutsideAccess;
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run, L login = L::None,
                A outside = A::Dropped) {
    return kvxRouteOpenTo(kvxRouteEntry{std::move(numbers), kvxRouteOrder::Trade, login, "trade", what, std::move(run)},
                          outside);
  };
  // The credit account's gate first: its numbers ask its own login.
  kvxRegisterMarginRoutes();
  // The first row has no handler, just the login it requires, so it acts as a gate for the rows
  // after it. It takes the numbers from 3800 to 20099 whose account kind has login type 0. 4799 is
  // exempt because its own row asks for the login named in the message.
  kvxRegisterRoutes({
      // The ordinary trade login before the ordinary account's numbers (the credit account's
      // and the options' ask their own).
      row(kvxRouteNumbersWhere(
              3800, 20099,
              [](int64_t n) { return ordinaryGated(n, true) && kvxAccountKindLoginType(kvxAccountKindOf(n)) == 0; }),
          "the ordinary trade login", nullptr, L::Trade),
      row({3801, 10401}, "交易登录 (the trade login)",
          kvxRouteTaking(
              [](int64_t n, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::kvxTradeLogin(n, w, l); }),
          L::None, A::Screen),
      row({3802, 10402}, "退出交易 (a page logs the account out)",
          kvxRouteTaking(
              [](int64_t, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnPageTradeLogout(w, l, false); }),
          L::None, A::PageFunction),
      row({4799}, "交易 tab (a tab page behind the login it names)",
          kvxRouteTaking([](int64_t, const ns::Value& w, const ns::Value& l) { tradeTabSwitch(w, l); }), L::Own,
          A::Screen),
      row({10405}, "退出交易 (log the ordinary account out)",
          kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
            // Logging out takes both calls: one clears login bit 1, the other drops the stored
            // login information. Number 10090 does the same for "quittrade".
            KVXUserInfoDeal::SetTradeLogState(0, 1);
            kvxJYLoginInfo::SetLoginAllOut();
          }),
          L::None, A::Screen),
  });
  // The page rows are added last, so that the gates registered above come before them.
  kvxRegisterTradePageRoutes();
}
