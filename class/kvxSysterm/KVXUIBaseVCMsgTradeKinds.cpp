// The sub-dispatchers of the other account kinds: margin (credit), the transfer system, Hong
// Kong connect, pledge and quoted repo, and stock options.
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUserInfoDeal.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxFormatFill.h"
#include "kvxJYLoginInfo.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxTradeRouting.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserStock.h"

namespace {

bool kindsIn(int64_t n, int64_t lo, int64_t hi) { return n >= lo && n <= hi; }

bool kindsOneOf(int64_t n, std::initializer_list<int64_t> list) {
  for (int64_t x : list)
    if (x == n) return true;
  return false;
}

// A screen found with the open-screen lookup is reused (back on top when it was lower),
// else a new one is made. Reused ones are refreshed with the number.
void kindsReuseOrPush(const std::string& cls, int64_t n, const ns::Value& w, const ns::Value& l, bool lParamOptions,
                      bool parseText, const std::function<void(const ui::ViewControllerPtr&)>& configure) {
  auto vc = KVXUIBaseVCMsg::CheckCurrentViewContrllers(cls);
  bool isNew = !vc;
  if (isNew) vc = kvxMakeScreen(cls);
  if (!vc) return;
  if (lParamOptions)
    if (const ns::Dictionary* d = l.ifDictionary()) kvxSetScreenOption(vc, *d);
  kvxApplyTradeSecurity(vc, w, "setCurStockCode:", "stockcode", nullptr, parseText);
  if (configure) configure(vc);
  kvxSetScreenMsgType(vc, n);
  if (isNew) {
    kvxPushOnCurrent(vc, true);
    return;
  }
  // Found lower in the stack, the lookup took it out: it is shown again before the refresh,
  // so the user sees what was asked for.
  kvxBringBackOnTop(vc);
  kvxTell(vc, "OnRequestData:", {ns::Value(n)});
}

void kindsNewPushed(const char* cls, int64_t n) {
  auto vc = kvxMakeScreen(cls);
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxPushOnCurrent(vc, true);
}

void kindsTraceName(const ui::ViewControllerPtr& vc, const char* suffix) {
  setKvxVcTraceName(*vc, vc->className() + suffix);
}

// --- margin ---

void marginOrderScreen(int64_t n, const ns::Value& w, const ns::Value& l) {
  kvxTradeScreenTarget s;
  s.cls = "kvxStockTradeViewController";
  s.kind = 1;
  s.kindTest = kvxIsTradeableKind;
  s.parseTextWParam = true;
  s.functionId = n;
  s.number = n;
  s.msgNumber = kindsOneOf(n, {3922, 3924, 15010, 15012})   ? 15010
                : kindsOneOf(n, {3923, 3925, 15011, 15013}) ? 15011
                                                             : n;
  s.configureNew = [](const ui::ViewControllerPtr& vc) {
    kvxTell(vc, "setNsPlistName:", {ns::Value("kvxRZRQTradeTagSetting")});
    kvxTell(vc, "setNStockTradeVCType:", {ns::Value(1)});
    kvxTell(vc, "setNsTitle:", {ns::Value("信用交易")});
    kindsTraceName(vc, "XY");
  };
  kvxPlaceTradeScreen(s, w, l);
}

void marginBankTransfer(int64_t n, const ns::Value& w) {
  std::string url = kvxParamURL(w);
  if (!url.empty()) {
    auto web = kvxMakeScreen("kvxWebViewController");
    if (!web) return;
    kvxSetScreenMsgType(web, n);
    kvxSetScreenOption(web, w.dictionary());
    kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
    kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(url))});
    kvxPushOnCurrent(web, true);
    return;
  }
  auto vc = kvxMakeScreen("kvxStockBankCardViewController");
  if (!vc) return;
  kvxSetScreenOption(vc, w.isDictionary() ? w.dictionary() : ns::Dictionary());
  kvxSetScreenMsgType(vc, n);
  kvxSetScreenTitle(vc, "");
  kvxPushOnCurrent(vc, false);
}

void marginWithdrawal(const ns::Value& w) {
  const ns::Dictionary* params = w.ifDictionary();
  std::string url = kvxParamURL(w);
  if (url.empty()) {
    bool isNew = false;
    auto vc = kvxFindOrCreateViewController("kvxUIRZRQWithDrawViewController", kvxPagePopover, "15121", &isNew, false);
    if (!vc) return;
    kvxSetScreenOption(vc, params ? *params : ns::Dictionary());
    kvxSetScreenMsgType(vc, 15121);
    if (isNew) kvxPushOnCurrent(vc, false);
    else kvxTell(vc, "LoadLayoutView");
    return;
  }
  const ns::Value* dateType = params->find("datetype");
  if (dateType && ns::textIntValue(dateType->stringValue()) >= 1) {
    auto history = kvxMakeScreen("kvxTradeHisSearchViewController");
    if (!history) return;
    kvxSetScreenMsgType(history, 15121);
    kvxSetScreenOption(history, *params);
    kvxTell(history, "setStrURL:", {ns::Value(kvxDecodedText(url))});
    kvxPushOnCurrent(history, false);
    return;
  }
  auto web = kvxMakeScreen("kvxWebTradeWithDrawViewController");
  if (!web) return;
  kvxSetScreenMsgType(web, 15121);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenOption(web, *params);
  kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(url))});
  kvxPushOnCurrent(web, true);
}

bool marginSearchNumber(int64_t n) {
  static const std::pair<int64_t, int64_t> ranges[] = {
      {3932, 3933}, {3935, 3938}, {3942, 3946}, {3952, 3952}, {3957, 3961}, {3966, 3969}, {3971, 3971},
      {3973, 3973}, {15122, 15122}, {15200, 15203}, {15205, 15206}, {15208, 15212}, {15215, 15216},
      {15218, 15218}, {15220, 15220}, {15260, 15263}};
  for (const auto& [lo, hi] : ranges)
    if (kindsIn(n, lo, hi)) return true;
  return false;
}

// --- transfer system ---

std::string sbStockCode(const ns::Value& w) {
  if (auto stock = w.objectAs<kvxStockInfo>()) return stock->stockCode();
  std::optional<ns::Dictionary> d;
  if (w.isText()) d = GetDictFromParam(w.text());
  else if (const ns::Dictionary* given = w.ifDictionary()) d = *given;
  if (!d) return "";
  const ns::Value* code = d->find("stockcode");
  return code ? code->stringValue() : std::string();
}

// --- options ---

void optionOrderScreen(int64_t n, const ns::Value& w, const ns::Value& l) {
  kvxTradeScreenTarget s;
  s.codeSelector = "setCurStockCode:";
  s.msgNumber = n;
  s.refresh = kvxTradeScreenTarget::Refresh::NoArgument;
  s.dictKey = "optioncode";
  s.kindTest = kvxIsTradeableKind;
  if (n == 17609) {
    s.cls = "kvxOptionQuickTradeViewController";
    s.kindTest = nullptr;
  } else if (kindsOneOf(n, {17610, 17612, 17616})) {
    s.cls = "kvxOptionOpenViewController";
    s.dictKey = "stockcode";
  } else if (kindsOneOf(n, {17611, 17613, 17617})) {
    s.cls = "kvxOptionPositionViewController";
  } else {
    s.cls = "kvxOptionExerciseViewController";
  }
  kvxPlaceTradeScreen(s, w, l);
}

void optionQuoteScreen(int64_t n) {
  auto nav = kvxCurrentNavController();
  auto top = nav ? nav->topViewController() : nullptr;
  if (kvxIsKindOfClass(top.get(), "kvxOptionMainViewController")) {
    kvxSetScreenMsgType(top, n);
    kvxTell(top, "OnRequestData:", {ns::Value(n)});
    return;
  }
  KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxOptionMainViewController");
  auto vc = kvxMakeScreen("kvxOptionMainViewController");
  if (!vc) return;
  kvxTell(vc, "setNsPlistName:", {ns::Value("kvxGGQQQuoteTagSetting")});
  kvxTell(vc, "setNsTitle:", {ns::Value("个股期权")});
  kindsTraceName(vc, "");
  kvxPushOnCurrent(vc, true);
}

}  // namespace

bool KVXUIBaseVCMsg::OnTradeRZRQMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  if (n == 3921 || n == 15001) {
    auto list = kvxFindOrCreateOnCurrent("kvxUIFuctionListViewController", std::to_string(n), false, n);
    if (!list) return true;
    kvxTell(list, "setProfileName:", {ns::Value("kvxUIRZRQTradeListSetting")});
    kvxTell(list, "SetTitle:", {ns::Value("融资融券")});
    return true;
  }
  if (kindsIn(n, 3922, 3925) || kindsIn(n, 15010, 15013) || n == 15120) {
    marginOrderScreen(n, w, l);
    return true;
  }
  if (kindsOneOf(n, {3926, 3927, 15014, 15015})) {
    kindsReuseOrPush("kvxRZRQBuySellReturnViewController", n, w, l, true, false, nullptr);
    return true;
  }
  if (kindsOneOf(n, {3931, 3934, 3941, 3948, 3972, 3975}) || kindsIn(n, 15123, 15125)) {
    kvxFindOrCreateOnCurrent("kvxUIRZRQWithDrawViewController", "-2", false, n);
    return true;
  }
  if (marginSearchNumber(n)) {
    kvxFindOrCreateOnCurrent("kvxUIRZRQSearchViewController", "-2", false, n);
    return true;
  }
  if (kindsOneOf(n, {3950, 3951, 3953, 15003}) || kindsIn(n, 15100, 15102)) {
    marginBankTransfer(n, w);
    return true;
  }
  if (n == 3964 || n == 15018) {
    kvxFindOrCreateOnCurrent("kvxUIRZRQChangePWViewController", std::to_string(n), true, n);
    return true;
  }
  if (n == 15121) {
    marginWithdrawal(w);
    return true;
  }
  if (n == 3999 || n == 10407 || n == 15499) {
    OnPageTradeLogout(w, l, true);
    return true;
  }
  return false;
}

bool KVXUIBaseVCMsg::OnTradeSBTradeMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  if (kindsOneOf(n, {13010, 13011, 13014, 13015, 13040})) {
    kvxTradeScreenTarget s;
    s.cls = "kvxStockTradeViewController";
    s.kind = 3;
    s.kindTest = kvxIsTradeableKind;
    s.functionId = n;
    s.number = n;
    s.msgNumber = n == 13014 ? 13010 : n == 13015 ? 13011 : n;
    s.configureNew = [](const ui::ViewControllerPtr& vc) {
      kvxTell(vc, "setNsPlistName:", {ns::Value("kvxSBTradeTagSetting")});
      kvxTell(vc, "setNStockTradeVCType:", {ns::Value(3)});
      kvxTell(vc, "setNsTitle:", {ns::Value("股转交易")});
      kindsTraceName(vc, "XY");
    };
    kvxPlaceTradeScreen(s, w, l);
    return true;
  }
  if (kindsIn(n, 3901, 3907) || kindsOneOf(n, {13012, 13013, 13016, 13017})) {
    bool buy = kindsOneOf(n, {3901, 3903, 3905, 13012, 13016});
    kindsReuseOrPush("kvxUISBTradeBuySellViewController", n, w, l, false, true, [buy](const ui::ViewControllerPtr& vc) {
      kvxTell(vc, "setBBuyFlag:", {ns::Value(buy)});
    });
    return true;
  }
  if (kindsOneOf(n, {3908, 3910, 13041, 13042})) {
    kindsNewPushed("kvxUISBTradeWithDrawViewController", n);
    return true;
  }
  if (n == 3909 || n == 13020) {
    kindsNewPushed("kvxUISBTradeHQSelectViewController", n);
    return true;
  }
  if (n == 13090 || n == 13091) {
    // The configured page text is filled as a template: the code comes from outside and is
    // never read as a format.
    std::string page = kvxFillPlaceholders(kvxAppHttpValue("kvxurl_gz_qrbuysell"),
                                           {sbStockCode(w), n == 13091 ? "1" : "0"});
    OnMsg(3100, ns::Value(page), ns::Value());
    return true;
  }
  return false;
}

bool KVXUIBaseVCMsg::OnTradeHKMsg(int64_t n, const ns::Value& w, const ns::Value&) {
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0)) {
    const ns::Value* sh = kvxObjectForKey(login->dictLoginInfo(), "ISHKACCOUNT");
    const ns::Value* sz = kvxObjectForKey(login->dictLoginInfo(), "ISHKSZACCOUNT");
    if (sh && sz && !sh->stringValue().empty() && !sz->stringValue().empty() &&
        ns::textIntegerValue(sh->stringValue()) < 1 && ns::textIntegerValue(sz->stringValue()) < 1) {
      auto checked = kvxperformSelector(kvxUIBaseVCOtherMsg::getShareInstance(), "OnCheckHKAccountRight");
      if (!checked || checked->integerValue() <= 0)
        OnMsg(3100, ns::Value(kvxAppHttpValue("kvxurl_hk_open")), ns::Value());
      return true;
    }
  }
  if (!kindsIn(n, 16001, 16016)) return true;
  if (kindsOneOf(n, {16001, 16010, 16011, 16012, 16014, 16016})) {
    const bool oddLot = n == 16016;
    kvxTradeScreenTarget s;
    s.cls = "kvxStockTradeViewController";
    s.kind = oddLot ? 5 : 2;
    s.kindTest = kvxIsHKTradeKind;
    s.optionsFromLParam = false;
    s.functionId = n;
    s.msgNumber = n;
    s.configureNew = [oddLot](const ui::ViewControllerPtr& vc) {
      kvxTell(vc, "setNsPlistName:", {ns::Value(oddLot ? "kvxHKSGTradeTagSetting" : "kvxHKTradeTagSetting")});
      kvxTell(vc, "setNStockTradeVCType:", {ns::Value(oddLot ? 5 : 2)});
      kvxTell(vc, "setNsTitle:", {ns::Value(oddLot ? "零股卖出" : "港股通交易")});
      if (oddLot) kvxTell(vc, "setBHiddenTagView:", {ns::Value(true)});
    };
    kvxPlaceTradeScreen(s, w, ns::Value());
  }
  return true;
}

bool KVXUIBaseVCMsg::OnTradeZYHGMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  bool gated = (kindsIn(n, 12301, 20099) || (kindsIn(n, 3800, 4800) && n != 3802)) && n != 13601;
  if (gated && !kvxTradeLogin(n, w, l, 0)) return true;
  if (kindsIn(n, 13610, 13615)) kindsNewPushed("kvxUITradeZYHGTradeViewController", n);
  else if (kindsIn(n, 13660, 13665)) kindsNewPushed("kvxUITradeZYHGSearchViewController", n);
  return true;
}

bool KVXUIBaseVCMsg::OnTradeBJHGMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  bool gated = (kindsIn(n, 12301, 20099) || (kindsIn(n, 3800, 4800) && n != 3802)) && n != 13801;
  if (gated && !kvxTradeLogin(n, w, l, 0)) return true;
  if (n == 13810) kindsNewPushed("kvxUITradeBJHGViewController", n);
  else if (kindsIn(n, 13840, 13850) || n == 13860 || n == 13861) kindsNewPushed("kvxUITradeBJHGSearchViewController", n);
  return true;
}

bool KVXUIBaseVCMsg::OnTradeOptionMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  if (kindsIn(n, 17606, 17997) && !kvxTradeLogin(n, w, l, 8)) return true;
  auto stock = w.objectAs<kvxStockInfo>();
  switch (n) {
    case 10110: {
      auto vc = kvxFindOrCreateOnCurrent("kvxUserStockEditViewController", "10110", false, 10110);
      if (vc) kvxSetScreenTitle(vc, "编辑股票期权自选");
      return true;
    }
    case 10111:
      if (stock) kvxUserStock::AddGGQQUserStock(stock->GetStockDict());
      return true;
    case 10112:
      if (stock && kvxUserStock::IndexGGQQUserStock(stock->GetStockDict()) >= 0)
        kvxUserStock::DelGGQQUserStock(stock->GetStockDict());
      return true;
    case 10113:
      kvxUserStock::UploadGGQQUserStock(true);
      return true;
    case 10114:
      kvxUserStock::DownloadGGQQUserStock();
      return true;
    case 10115:
      kvxUserStock::MergerGGQQUserStock();
      return true;
    case 10120:
    case 17603:
    case 17653:
      optionQuoteScreen(n);
      return true;
    case 12032: {
      auto nav = kvxCurrentNavController();
      auto top = nav ? nav->topViewController() : nullptr;
      if (kvxIsKindOfClass(top.get(), "kvxOptionTTypeViewController")) return true;
      CheckCurrentViewContrllers("kvxOptionTTypeViewController");
      if (auto vc = kvxMakeScreen("kvxOptionTTypeViewController")) kvxPushOnCurrent(vc, true);
      return true;
    }
    case 12033:
      OnMsg(3100, ns::Value("10061/?fullscreen=1&&url=jy/ggqq/ggqq_ctbj.html&&secondtype=9"), ns::Value());
      return true;
    case 12034:
      OnMsg(3100, ns::Value("10061/?fullscreen=1&&url=jy/ggqq/ggqq_tjhy.html&&secondtype=9"), ns::Value());
      return true;
    case 12035: {
      auto vc = kvxMakeScreen("kvxUISearchStockCodeVCEx");
      if (!vc) return true;
      kvxSetScreenMsgType(vc, 12035);
      kvxSetScreenTitle(vc, "合约查询");
      kvxPushOnCurrent(vc, true);
      return true;
    }
    case 17609: case 17610: case 17611: case 17612: case 17613: case 17616: case 17617: case 17618: case 17619:
      optionOrderScreen(n, w, l);
      return true;
    case 17620:
    case 17621:
    case 17622:
    case 17623:
      // The options lists of the day (the options query page links them).
      kvxOpenQueryListScreen("kvxOptionSearchViewController", n, w);
      return true;
    case 17998:
      kvxShowMessageBox("确定退出个股期权账户？", "", {}, 3, [](int64_t index) {
        if (index != 0) return;
        KVXUserInfoDeal::SetTradeLogState(0, 64);
        if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(true);
      });
      return true;
    default:
      return true;
  }
}
