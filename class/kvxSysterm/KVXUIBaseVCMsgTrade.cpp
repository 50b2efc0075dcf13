// The trade step: the trade-login gates of the account kinds, the hand-over to their
// sub-dispatchers, and the ordinary account's own screens. Screens of the trade layers are
// made and told by class name.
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
  auto vc = kvxFindOrCreateViewController(cls, kvxPagePopover, std::to_string(n), &isNew, false);
  if (!vc) return;
  kvxSetScreenOption(vc, w.isDictionary() ? w.dictionary() : ns::Dictionary());
  kvxSetScreenMsgType(vc, n);
  if (isNew) {
    kvxPushOnCurrent(vc, false);
  } else {
    kvxTell(vc, "LoadLayoutView");
    if (auto view = kvxTell(vc, "pSearchView")) kvxTell(*view, "OnRequestData");
  }
}

namespace {

bool tradeIn(int64_t n, int64_t lo, int64_t hi) { return n >= lo && n <= hi; }

// The ordinary trade-login gate's numbers; the fund handler does not exempt 4799.
bool ordinaryGated(int64_t n, bool exempt4799) {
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

std::optional<ns::Dictionary> tradeParamDict(const ns::Value& w) {
  if (const ns::Dictionary* d = w.ifDictionary()) return *d;
  return std::nullopt;
}

void tradeSetOptions(const ui::ViewControllerPtr& vc, const ns::Value& w) {
  if (const ns::Dictionary* d = w.ifDictionary()) kvxSetScreenOption(vc, *d);
}

ui::ViewControllerPtr tradeWebPage(int64_t n, const ns::Value& w, const std::string& address, bool options) {
  auto web = kvxMakeScreen("kvxWebViewController");
  if (!web) return nullptr;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  if (options) tradeSetOptions(web, w);
  kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(address))});
  kvxPushOnCurrent(web, true);
  return web;
}

void tradeFunctionList(int64_t n) {
  auto nav = kvxCurrentNavController();
  if (auto* k = dynamic_cast<kvxUINavigationController*>(nav.get()); k && k->nPageID() == kvxPageTrade) {
    nav->popToRootViewControllerAnimated(true);
    return;
  }
  auto list = kvxFindOrCreateOnCurrent("kvxUIFuctionListViewController", "12250", false, n);
  if (!list) return;
  kvxTell(list, "setProfileName:", {ns::Value("kvxUITradeListSetting")});
  kvxTell(list, "SetTitle:", {ns::Value("委托交易")});
}

void tradeQueryList(int64_t n, const ns::Value& w) {
  std::string url = kvxParamURL(w);
  if (url.empty()) {
    kvxOpenQueryListScreen("kvxUITradeSearchViewController", n, w);
    return;
  }
  const ns::Value* dateType = w.dictionary().find("datetype");
  if (!dateType || ns::textIntValue(dateType->stringValue()) < 1) {
    auto web = kvxMakeScreen("kvxWebTradeWithDrawViewController");
    if (!web) return;
    kvxSetScreenMsgType(web, n);
    kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
    tradeSetOptions(web, w);
    kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(url))});
    kvxPushOnCurrent(web, true);
    return;
  }
  auto history = kvxMakeScreen("kvxTradeHisSearchViewController");
  if (!history) return;
  kvxSetScreenMsgType(history, n);
  tradeSetOptions(history, w);
  kvxTell(history, "setStrURL:", {ns::Value(kvxDecodedText(url))});
  kvxPushOnCurrent(history, false);
}

void tradeWithdrawal(int64_t n, const ns::Value& w) {
  std::string url = kvxParamURL(w);
  if (url.empty()) {
    bool isNew = false;
    auto vc = kvxFindOrCreateViewController("kvxUITradeWithDrawViewController", kvxPagePopover, std::to_string(n),
                                            &isNew, false);
    if (!vc) return;
    kvxSetScreenMsgType(vc, n);
    if (isNew) {
      kvxPushOnCurrent(vc, false);
    } else if (auto view = kvxTell(vc, "pWithDrawView")) {
      kvxTell(*view, "OnRequestData");
    }
    return;
  }
  auto web = kvxMakeScreen("kvxWebTradeWithDrawViewController");
  if (!web) return;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  tradeSetOptions(web, w);
  kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(url))});
  kvxPushOnCurrent(web, true);
}

// 4799: a tab page behind the login its wParam names.
void tradeTabSwitch(const ns::Value& w, const ns::Value& l) {
  int64_t asked = ns::textIntegerValue(w.stringValue());
  int64_t type = asked == 8 || asked == 1 || asked == 16 ? asked : 0;
  if (!KVXUIBaseVCMsg::kvxTradeLogin(4799, w, l, type)) return;
  auto tabs = KVXAppObj::getShareInstance()->rootTabBarController();
  if (!tabs) return;
  int64_t index = ns::textIntegerValue(l.stringValue());
  const auto& items = KVXTabBarProfile::shareInstance()->ayTabBarItem;
  int32_t page = kvxPageHome;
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

void tradeOrderScreen(int64_t n, const ns::Value& w, const ns::Value& l) {
  kvxTradeScreenTarget s;
  s.cls = "kvxStockTradeViewController";
  s.kind = 0;
  s.kindTest = kvxIsTradeableKind;
  s.msgNumber = n;
  s.padWidth = 490;
  s.padHeight = 640;
  s.configureNew = [](const ui::ViewControllerPtr& vc) {
    kvxTell(vc, "setNStockTradeVCType:", {ns::Value(0)});
    kvxTell(vc, "setNsPlistName:", {ns::Value("kvxStockTradeTagSetting")});
  };
  kvxPlaceTradeScreen(s, w, l);
}

void tradeBrokerageOrder(const ns::Value& w, const ns::Value& l) {
  auto top = kvxCurrentNavController() ? kvxCurrentNavController()->topViewController() : nullptr;
  ui::ViewControllerPtr vc;
  bool isNew = false;
  if (kvxIsKindOfClass(top.get(), "PLWAStockTradeViewController")) {
    vc = top;
  } else {
    KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxStockTradeViewController");
    vc = kvxMakeScreen("PLWAStockTradeViewController");
    if (!vc) return;
    isNew = true;
    kvxTell(vc, "setNsPlistName:", {ns::Value("kvxStockTradeTagSetting")});
  }
  tradeSetOptions(vc, l);
  kvxApplyTradeSecurity(vc, w, "setNsStockCode:", "stockcode", kvxIsTradeableKind, false);
  kvxSetScreenMsgType(vc, 13311);
  if (kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, cg::Size(490, 640));
    return;
  }
  kvxTell(vc, "setBHiddenTagView:", {ns::Value(true)});
  if (isNew) kvxPushOnCurrent(vc, true);
  else kvxTell(vc, "OnRequestData:", {ns::Value(int64_t{13311})});
}

// Custody query and dealer screens: a web page with an address, else the screen.
void tradeCustody(int64_t n, const ns::Value& w, const char* cls) {
  std::string url = kvxParamURL(w);
  if (!url.empty()) {
    tradeWebPage(n, w, url, true);
    return;
  }
  kvxFindOrCreateOnCurrent(cls, "-2", false, n);
}

void tradeChangePassword(int64_t n, const ns::Value& w, const ns::Value&) {
  std::string url = kvxParamURL(w);
  if (!url.empty()) {
    tradeWebPage(n, w, url, true);
    return;
  }
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxUIChangePWViewController", kvxPagePopover, "-2", &isNew, true);
  if (!vc) return;
  tradeSetOptions(vc, w);
  kvxSetScreenMsgType(vc, n);
  if (isNew) kvxPushOnCurrent(vc, false);
}

void tradeBankTransfer(int64_t n, const ns::Value& w, const ns::Value&) {
  std::string url = kvxParamURL(w);
  if (!url.empty()) {
    tradeWebPage(n, w, url, true);
    return;
  }
  auto vc = kvxMakeScreen("kvxStockBankCardViewController");
  if (!vc) return;
  tradeSetOptions(vc, w);
  kvxSetScreenMsgType(vc, n);
  kvxSetScreenTitle(vc, "");
  kvxPushOnCurrent(vc, true);
}

// Without a page address the screen shows the number's own list.
void tradeHistoryList(int64_t n, const ns::Value& w, const ns::Value&) {
  std::string url = kvxParamURL(w);
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxTradeHisSearchViewController", kvxPagePopover, std::to_string(n), &isNew,
                                          false);
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxTell(vc, "setStrURL:", {ns::Value(kvxDecodedText(url))});
  tradeSetOptions(vc, w);
  if (isNew) kvxPushOnCurrent(vc, false);
}

void tradeAddAccount(int64_t n, const ns::Value& w, const ns::Value& l) {
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxUIAddAccountViewController", kvxPagePopover, "10403", &isNew, false);
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxTell(vc, "setMsgID:MsgInfo:LPARAM:", {ns::Value(n), w, l});
  if (isNew) kvxPushOnCurrent(vc, false);
}

}  // namespace

// --- shared rules ---

bool kvxIsTradeableKind(int64_t k) {
  if (k == 0) return true;
  bool family = (k & 0xF000) == 0x1000 || k < 70 || k == 210 || k == 211;
  bool excluded = k == 16 || k == 32 || k == 51 || k == 52;
  int64_t low = k & 0xF;
  return family && !excluded && low != 0 && low != 14;
}

bool kvxIsHKTradeKind(int64_t k) {
  if (k == 0) return true;
  return (k & 0xF00) != 0x300 && (k == 110 || k == 111 || k == 112 || (k & 0xF000) == 0x2000);
}

std::string kvxParamURL(const ns::Value& w) {
  const ns::Dictionary* d = w.ifDictionary();
  if (!d) return "";
  const ns::Value* u = d->find("url");
  return u ? u->stringValue() : std::string();
}

void kvxPushOnCurrent(const ui::ViewControllerPtr& vc, bool hideBottomBar) {
  if (!vc) return;
  if (hideBottomBar) SetHidesBottomBarWhenPushed(*vc, true);
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
}

ui::ViewControllerPtr kvxFindOrCreateOnCurrent(const std::string& cls, const std::string& showType, bool reuse,
                                               int64_t msgNumber, bool* isNewOut) {
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController(cls, kvxPagePopover, showType, &isNew, reuse);
  if (isNewOut) *isNewOut = isNew;
  if (!vc) return nullptr;
  kvxSetScreenMsgType(vc, msgNumber);
  if (isNew) kvxPushOnCurrent(vc, false);
  return vc;
}

void kvxBringBackOnTop(const ui::ViewControllerPtr& vc) {
  auto nav = kvxLookupNavController();
  if (!vc || !nav) return;
  const auto& stack = nav->viewControllers();
  if (std::find(stack.begin(), stack.end(), vc) == stack.end()) nav->pushViewController(vc, true);
}

void kvxApplyTradeSecurity(const ui::ViewControllerPtr& vc, const ns::Value& wParam, const std::string& codeSelector,
                           const std::string& dictKey, const std::function<bool(int64_t)>& kindTest, bool parseText) {
  if (auto stock = wParam.objectAs<kvxStockInfo>()) {
    if (!stock->stockCode().empty() && (!kindTest || kindTest(stock->stockType())))
      kvxTell(vc, codeSelector, {ns::Value(stock->stockCode())});
    return;
  }
  std::optional<ns::Dictionary> dict = tradeParamDict(wParam);
  if (!dict && parseText && wParam.isText()) dict = GetDictFromParam(wParam.text());
  if (!dict) return;
  if (const ns::Value* code = dict->find(dictKey); code && !code->stringValue().empty())
    kvxTell(vc, codeSelector, {ns::Value(code->stringValue())});
  kvxSetScreenOption(vc, *dict);
}

ui::ViewControllerPtr kvxPlaceTradeScreen(const kvxTradeScreenTarget& s, const ns::Value& w, const ns::Value& l) {
  auto nav = kvxCurrentNavController();
  ui::ViewControllerPtr top = nav ? nav->topViewController() : nullptr;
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
    if (s.configureNew) s.configureNew(vc);
  }
  if (s.optionsFromLParam) tradeSetOptions(vc, l);
  kvxApplyTradeSecurity(vc, w, s.codeSelector, s.dictKey, s.kindTest, s.parseTextWParam);
  kvxSetScreenMsgType(vc, s.msgNumber);
  if (s.functionId) kvxTell(vc, "setNFuctionID:", {ns::Value(*s.functionId)});
  if (s.padWidth && kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, cg::Size(*s.padWidth, s.padHeight.value_or(0)));
    return vc;
  }
  if (isNew) {
    kvxPushOnCurrent(vc, true);
  } else if (s.refresh == kvxTradeScreenTarget::Refresh::WithNumber) {
    kvxTell(vc, "OnRequestData:", {ns::Value(s.number ? s.number : s.msgNumber)});
  } else if (s.refresh == kvxTradeScreenTarget::Refresh::NoArgument) {
    kvxTell(vc, "onRequestData");
  }
  return vc;
}

// --- the trade step ---

bool KVXUIBaseVCMsg::OnTradeMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  if (kvxIsOptionNumber(n)) return OnTradeOptionMsg(n, w, l);
  return kvxRouteRunPart("trade", n, w, l);
}

bool KVXUIBaseVCMsg::OnTradeFundMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("trade", n, w, l);
}

void kvxRegisterTradeRoutes() {
  using L = kvxRouteLogin;
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run, L login = L::None) {
    return kvxRouteEntry{std::move(numbers), kvxRouteOrder::Trade, login, "trade", what, std::move(run)};
  };
  auto done = [](std::function<void(int64_t, const ns::Value&, const ns::Value&)> fn) -> kvxRouteHandler {
    return [fn](int64_t n, const ns::Value& w, const ns::Value& l) {
      fn(n, w, l);
      return true;
    };
  };
  auto nothing = [](int64_t, const ns::Value&, const ns::Value&) { return true; };
  // The credit account first: its numbers ask its own login.
  kvxRegisterMarginRoutes();
  kvxRegisterRoutes({
      // The ordinary trade login before the ordinary account's numbers (the credit account's
      // and the options' ask their own).
      row(kvxRouteNumbersWhere(
              3800, 20099,
              [](int64_t n) { return ordinaryGated(n, true) && kvxAccountKindLoginType(kvxAccountKindOf(n)) == 0; }),
          "the ordinary trade login", nullptr, L::Trade),
      // Funds: these numbers have no screen of their own; they end here.
      row({12774}, "nothing (the graded-fund form has no tab for it)", nothing),
      row({{4000, 4015},
           {4020, 4025},
           4027,
           4030,
           {4032, 4033},
           {4035, 4046},
           4048,
           {4052, 4057},
           {4063, 4065},
           4199,
           {12710, 12715},
           {12720, 12722},
           {12750, 12752},
           {12800, 12802},
           {12804, 12805},
           {12822, 12825},
           12828,
           {12840, 12841},
           {12850, 12851}},
          "nothing (a fund number without a screen)", nothing),
      // The graded-fund form's tabs: buy, sell, withdraw, positions; 12774 has no tab.
      row({{12770, 12773}}, "分级基金 (the graded-fund order form)",
          done([](int64_t n, const ns::Value& w, const ns::Value& l) {
            kvxTradeScreenTarget s;
            s.cls = "kvxStockTradeViewController";
            s.kind = 4;
            s.kindTest = kvxIsTradeableKind;
            s.msgNumber = n;
            s.configureNew = [](const ui::ViewControllerPtr& vc) {
              kvxTell(vc, "setNStockTradeVCType:", {ns::Value(4)});
              kvxTell(vc, "setBHiddenTagView:", {ns::Value(true)});
              kvxTell(vc, "setNsTitle:", {ns::Value("分级基金")});
              kvxTell(vc, "setNsPlistName:", {ns::Value("kvxFundFJTradeTagSetting")});
            };
            kvxPlaceTradeScreen(s, w, l);
          })),
  });
  kvxRegisterTradeKindRoutes();
  // The ordinary account's rows, past the other kinds' parts.
  kvxRegisterRoutes({
      row({3801, 10401}, "交易登录 (the trade login)",
          done([](int64_t n, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::kvxTradeLogin(n, w, l); })),
      row({3802, 10402}, "退出交易 (a page logs the account out)",
          done(
              [](int64_t, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnPageTradeLogout(w, l, false); })),
      row({3803, 3804, 3805, 3822, 12310, 12311, 12319, 12340, 12342}, "委托 (the order form)", done(tradeOrderScreen)),
      row({3807, 12312}, "修改密码 (change the password)", done(tradeChangePassword)),
      row({3808, 3809, 3811, 12302, 12330, 12331, 12332}, "银证转账 (the bank transfer)", done(tradeBankTransfer)),
      row({3810, 3821, 3824, 3825, 3881, 12336, 12360, 12361, 12362, 12363, 12366, 12367}, "查询 (a query list)",
          done([](int64_t n, const ns::Value& w, const ns::Value&) { tradeQueryList(n, w); })),
      row({3818, 12250}, "委托交易 (the trade function list)",
          done([](int64_t n, const ns::Value&, const ns::Value&) { tradeFunctionList(n); })),
      row({3823, 12341}, "撤单 (withdraw orders)",
          done([](int64_t n, const ns::Value& w, const ns::Value&) { tradeWithdrawal(n, w); })),
      row({3826, 3827, 3828, 3829, 3880, 12380, 12381, 12382, 12383, 12384, 12385, 13848}, "历史查询 (a history list)",
          done(tradeHistoryList)),
      row({3842, 10403}, "添加账户 (add an account)", done(tradeAddAccount)),
      row({3844, 3846, 3849, 3852, 12540, 12560, 12561}, "多方存管查询 (custody queries)",
          done([](int64_t n, const ns::Value& w, const ns::Value&) {
            tradeCustody(n, w, "kvxUIDFCGSearchViewController");
          })),
      row({3845, 3847, 3848, 3850, 12510, 12511, 12512, 12513}, "多方存管 (the custody dealer)",
          done([](int64_t n, const ns::Value& w, const ns::Value&) {
            tradeCustody(n, w, "kvxUIDFCGBankDealerViewController");
          })),
      row({3851, 3853}, "nothing (no custody screen for these)", nothing),
      row({4799}, "交易 tab (a tab page behind the login it names)",
          done([](int64_t, const ns::Value& w, const ns::Value& l) { tradeTabSwitch(w, l); }), L::Own),
      row({10405}, "退出交易 (log the ordinary account out)", done([](int64_t, const ns::Value&, const ns::Value&) {
            KVXUserInfoDeal::SetTradeLogState(0, 1);
            kvxJYLoginInfo::SetLoginAllOut();
          })),
      row({12318}, "交易页 (a trade page)", done([](int64_t, const ns::Value& w, const ns::Value&) {
            auto web = kvxMakeScreen("kvxWebViewController");
            if (!web) return;
            kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
            kvxSetScreenMsgType(web, 12318);
            kvxSetScreenOption(web, w.isDictionary() ? w.dictionary() : ns::Dictionary());
            kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(kvxParamURL(w)))});
            kvxPushOnCurrent(web, true);
          })),
      row({12352}, "国债逆回购 (the treasury repo form)", done([](int64_t, const ns::Value& w, const ns::Value& l) {
            kvxTradeScreenTarget s;
            s.cls = "kvxGuoZhaiTradeViewController";
            s.codeSelector = "setCurStockCode:";
            s.kindTest = kvxIsTradeableKind;
            s.msgNumber = 12352;
            s.refresh = kvxTradeScreenTarget::Refresh::None;
            kvxPlaceTradeScreen(s, w, l);
          })),
      row({12501}, "多方存管 (the custody function list)", done([](int64_t, const ns::Value&, const ns::Value&) {
            auto list = kvxFindOrCreateOnCurrent("kvxUIFuctionListViewController", "12501", true, 12501);
            if (!list) return;
            kvxTell(list, "setProfileName:", {ns::Value("KVXDFCGBankDealerSetting")});
            kvxTell(list, "SetTitle:", {ns::Value("多方存管")});
          })),
      row({13311}, "委托 (the brokerage order form)",
          done([](int64_t, const ns::Value& w, const ns::Value& l) { tradeBrokerageOrder(w, l); })),
  });
}
