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
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterSupport.h"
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
  if (tradeIn(n, 15000, 15499) || n == 10407 || tradeIn(n, 3920, 3999)) {
    if (n != 3921 && n != 3999 && n != 15001 && n != 15499 && !kvxTradeLogin(n, w, l, 1)) return true;
    return OnTradeRZRQMsg(n, w, l);
  }
  if (kvxIsOptionNumber(n)) return OnTradeOptionMsg(n, w, l);
  if (ordinaryGated(n, true) && !kvxTradeLogin(n, w, l, 0)) return true;
  if (tradeIn(n, 4000, 4199) || tradeIn(n, 12701, 12899)) return OnTradeFundMsg(n, w, l);
  if (tradeIn(n, 3901, 3919) || tradeIn(n, 13001, 13099)) return OnTradeSBTradeMsg(n, w, l);
  if (tradeIn(n, 4300, 4350) || tradeIn(n, 14001, 14099)) return OnTradeETFMsg(n, w, l);
  if (tradeIn(n, 16001, 16499)) return OnTradeHKMsg(n, w, l);
  if (tradeIn(n, 13601, 13699)) return OnTradeZYHGMsg(n, w, l);
  if (tradeIn(n, 13801, 13899)) return OnTradeBJHGMsg(n, w, l);
  if (tradeIn(n, 13201, 13299)) return OnDZJYTradeMsg(n, w, l);

  switch (n) {
    case 3801:
    case 10401:
      kvxTradeLogin(n, w, l);
      return true;
    case 3802:
    case 10402:
      OnPageTradeLogout(w, l, false);
      return true;
    case 3803: case 3804: case 3805: case 3822: case 12310: case 12311: case 12319: case 12340: case 12342:
      tradeOrderScreen(n, w, l);
      return true;
    case 3807:
    case 12312: {
      std::string url = kvxParamURL(w);
      if (!url.empty()) {
        tradeWebPage(n, w, url, true);
        return true;
      }
      bool isNew = false;
      auto vc = kvxFindOrCreateViewController("kvxUIChangePWViewController", kvxPagePopover, "-2", &isNew, true);
      if (!vc) return true;
      tradeSetOptions(vc, w);
      kvxSetScreenMsgType(vc, n);
      if (isNew) kvxPushOnCurrent(vc, false);
      return true;
    }
    case 3808: case 3809: case 3811: case 12302: case 12330: case 12331: case 12332: {
      std::string url = kvxParamURL(w);
      if (!url.empty()) {
        tradeWebPage(n, w, url, true);
        return true;
      }
      auto vc = kvxMakeScreen("kvxStockBankCardViewController");
      if (!vc) return true;
      tradeSetOptions(vc, w);
      kvxSetScreenMsgType(vc, n);
      kvxSetScreenTitle(vc, "");
      kvxPushOnCurrent(vc, true);
      return true;
    }
    case 3810: case 3821: case 3824: case 3825: case 3881: case 12336: case 12360: case 12361: case 12362:
    case 12363: case 12366: case 12367:
      tradeQueryList(n, w);
      return true;
    case 3818:
    case 12250:
      tradeFunctionList(n);
      return true;
    case 3823:
    case 12341:
      tradeWithdrawal(n, w);
      return true;
    case 3826: case 3827: case 3828: case 3829: case 3880: case 12380: case 12381: case 12382: case 12383:
    case 12384: case 12385: case 13848: {
      // Without a page address the screen shows the number's own list.
      std::string url = kvxParamURL(w);
      bool isNew = false;
      auto vc = kvxFindOrCreateViewController("kvxTradeHisSearchViewController", kvxPagePopover, std::to_string(n),
                                              &isNew, false);
      if (!vc) return true;
      kvxSetScreenMsgType(vc, n);
      kvxTell(vc, "setStrURL:", {ns::Value(kvxDecodedText(url))});
      tradeSetOptions(vc, w);
      if (isNew) kvxPushOnCurrent(vc, false);
      return true;
    }
    case 3842:
    case 10403: {
      bool isNew = false;
      auto vc = kvxFindOrCreateViewController("kvxUIAddAccountViewController", kvxPagePopover, "10403", &isNew, false);
      if (!vc) return true;
      kvxSetScreenMsgType(vc, n);
      kvxTell(vc, "setMsgID:MsgInfo:LPARAM:", {ns::Value(n), w, l});
      if (isNew) kvxPushOnCurrent(vc, false);
      return true;
    }
    case 3844: case 3846: case 3849: case 3852: case 12540: case 12560: case 12561:
      tradeCustody(n, w, "kvxUIDFCGSearchViewController");
      return true;
    case 3845: case 3847: case 3848: case 3850: case 12510: case 12511: case 12512: case 12513:
      tradeCustody(n, w, "kvxUIDFCGBankDealerViewController");
      return true;
    case 3851:
    case 3853:
      return true;
    case 4799:
      tradeTabSwitch(w, l);
      return true;
    case 10405:
      KVXUserInfoDeal::SetTradeLogState(0, 1);
      kvxJYLoginInfo::SetLoginAllOut();
      return true;
    case 12318: {
      auto web = kvxMakeScreen("kvxWebViewController");
      if (!web) return true;
      kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
      kvxSetScreenMsgType(web, 12318);
      kvxSetScreenOption(web, w.isDictionary() ? w.dictionary() : ns::Dictionary());
      kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(kvxParamURL(w)))});
      kvxPushOnCurrent(web, true);
      return true;
    }
    case 12352: {
      kvxTradeScreenTarget s;
      s.cls = "kvxGuoZhaiTradeViewController";
      s.codeSelector = "setCurStockCode:";
      s.kindTest = kvxIsTradeableKind;
      s.msgNumber = 12352;
      s.refresh = kvxTradeScreenTarget::Refresh::None;
      kvxPlaceTradeScreen(s, w, l);
      return true;
    }
    case 12501: {
      auto list = kvxFindOrCreateOnCurrent("kvxUIFuctionListViewController", "12501", true, 12501);
      if (!list) return true;
      kvxTell(list, "setProfileName:", {ns::Value("KVXDFCGBankDealerSetting")});
      kvxTell(list, "SetTitle:", {ns::Value("多方存管")});
      return true;
    }
    case 13311:
      tradeBrokerageOrder(w, l);
      return true;
    default:
      return false;
  }
}

bool KVXUIBaseVCMsg::OnTradeFundMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  if (ordinaryGated(n, false) && !kvxTradeLogin(n, w, l, 0)) return true;
  if (n == 3801) {
    kvxTradeLogin(n, w, l, 0);
    return true;
  }
  static const std::pair<int64_t, int64_t> taken[] = {
      {4000, 4015}, {4020, 4025}, {4027, 4027}, {4030, 4030}, {4032, 4033}, {4035, 4046}, {4048, 4048},
      {4052, 4057}, {4063, 4065}, {4199, 4199}, {12710, 12715}, {12720, 12722}, {12750, 12752}, {12800, 12802},
      {12804, 12805}, {12822, 12825}, {12828, 12828}, {12840, 12841}, {12850, 12851}, {50102, 50104}};
  for (const auto& [lo, hi] : taken)
    if (tradeIn(n, lo, hi)) return true;
  if (tradeIn(n, 12770, 12774)) {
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
    return true;
  }
  return false;
}
