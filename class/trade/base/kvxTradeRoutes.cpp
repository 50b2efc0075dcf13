// The trade folder's numbers in the router's table: the ordinary account's screens, the funds,
// and (kvxTradeKindRoutes.cpp) the credit account's, the other trade kinds' and the options'
// screens. The router asks each number's gate (its account kind's trade login) before these
// rows; the logins, logouts and the trade tab switch are the router's own rows. Screens are
// made by class name.
#include "kvxTradeRoutes.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "device/Device.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxTradeKindRoutes.h"
#include "kvxTradeRouting.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

void tradeSetOptions(const ui::ViewControllerPtr& vc, const ns::Value& w) {
  if (const ns::Dictionary* d = w.ifDictionary()) kvxSetScreenOption(vc, *d);
}

// The page at the address on a web screen of the class, without its toolbar, the parameters
// its options.
void tradeWebPage(int64_t n, const ns::Value& w, const std::string& address, const char* cls = "kvxWebViewController") {
  auto web = kvxMakeScreen(cls);
  if (!web) return;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  tradeSetOptions(web, w);
  kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(address))});
  kvxPushOnCurrent(web, true);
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
    tradeWebPage(n, w, url, "kvxWebTradeWithDrawViewController");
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
  tradeWebPage(n, w, url, "kvxWebTradeWithDrawViewController");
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
    tradeWebPage(n, w, url);
    return;
  }
  kvxFindOrCreateOnCurrent(cls, "-2", false, n);
}

void tradeChangePassword(int64_t n, const ns::Value& w, const ns::Value&) {
  std::string url = kvxParamURL(w);
  if (!url.empty()) {
    tradeWebPage(n, w, url);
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
    tradeWebPage(n, w, url);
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

// A part without its leading prefix; nullopt when the part is shorter than the prefix.
std::optional<std::string> tradeAfterPrefix(const std::string& part, std::string_view prefix) {
  if (ns::utf16Length(part) < prefix.size()) return std::nullopt;
  return ns::substringFromIndex(part, prefix.size());
}

// The follow-trade K-line of "mobilecode_bz=..&stockcode=..&date=..": whether it was one.
bool tradeFollowKLine(const ns::Value& a) {
  auto parts = ns::componentsSeparatedByString(kvxTextOf(a), "&");
  if (parts.size() != 3) return false;
  auto phone = tradeAfterPrefix(parts[0], "mobilecode_bz=");
  auto code = tradeAfterPrefix(parts[1], "stockcode=");
  auto date = tradeAfterPrefix(parts[2], "date=");
  // A part too short for its prefix is not a follow-trade request: nothing is cut out of range.
  if (!phone || !code || !date) return false;
  auto vc = kvxMakeScreen("kvxUIChaoGenKlineViewController");
  if (!vc) return true;
  kvxTell(vc, "setNsBZPhone:", {ns::Value(*phone)});
  kvxTell(vc, "setNsStockCode:", {ns::Value(*code)});
  kvxTell(vc, "setNsDate:", {ns::Value(ns::replaceOccurrences(*date, "-", ""))});
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
  return true;
}

}  // namespace

void kvxRegisterTradeScreenRoutes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Every trade screen may be opened from outside, behind the trade logins its gates ask.
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run) {
    return kvxRouteOpenTo(
        kvxRouteEntry{std::move(numbers), kvxRouteOrder::Trade, kvxRouteLogin::None, "trade", what, std::move(run)},
        kvxOutsideAccess::Screen);
  };
  auto nothing = [](int64_t, const ns::Value&, const ns::Value&) { return true; };
  // The credit account's screens first, then the funds, the other kinds and the ordinary
  // account's screens, each past the router's gate of its numbers.
  kvxRegisterMarginScreenRoutes();
  kvxRegisterRoutes({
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
          kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value& l) {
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
  kvxRegisterTradeKindScreenRoutes();
  kvxRegisterRoutes({
      // The follow-trade chart (class/trade/followtrade), in the application hook's part: a
      // text that is not a follow-trade request leaves the number to the router's next rows.
      kvxRouteOpenTo({{3226},
                      kvxRouteOrder::Hook,
                      kvxRouteLogin::None,
                      kvxRouteHookPart,
                      "跟投 K 线 (follow-trade chart)",
                      [](int64_t, const ns::Value& w, const ns::Value&) { return tradeFollowKLine(w); }},
                     kvxOutsideAccess::Screen),
      row({3803, 3804, 3805, 3822, 12310, 12311, 12319, 12340, 12342}, "委托 (the order form)",
          kvxRouteTaking(tradeOrderScreen)),
      row({3807, 12312}, "修改密码 (change the password)", kvxRouteTaking(tradeChangePassword)),
      row({3808, 3809, 3811, 12302, 12330, 12331, 12332}, "银证转账 (the bank transfer)",
          kvxRouteTaking(tradeBankTransfer)),
      row({3810, 3821, 3824, 3825, 3881, 12336, 12360, 12361, 12362, 12363, 12366, 12367}, "查询 (a query list)",
          kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value&) { tradeQueryList(n, w); })),
      row({3818, 12250}, "委托交易 (the trade function list)",
          kvxRouteTaking([](int64_t n, const ns::Value&, const ns::Value&) { tradeFunctionList(n); })),
      row({3823, 12341}, "撤单 (withdraw orders)",
          kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value&) { tradeWithdrawal(n, w); })),
      row({3826, 3827, 3828, 3829, 3880, 12380, 12381, 12382, 12383, 12384, 12385, 13848}, "历史查询 (a history list)",
          kvxRouteTaking(tradeHistoryList)),
      row({3842, 10403}, "添加账户 (add an account)", kvxRouteTaking(tradeAddAccount)),
      row({3844, 3846, 3849, 3852, 12540, 12560, 12561}, "多方存管查询 (custody queries)",
          kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value&) {
            tradeCustody(n, w, "kvxUIDFCGSearchViewController");
          })),
      row({3845, 3847, 3848, 3850, 12510, 12511, 12512, 12513}, "多方存管 (the custody dealer)",
          kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value&) {
            tradeCustody(n, w, "kvxUIDFCGBankDealerViewController");
          })),
      row({3851, 3853}, "nothing (no custody screen for these)", nothing),
      row({12318}, "交易页 (a trade page)", kvxRouteTaking([](int64_t, const ns::Value& w, const ns::Value&) {
            auto web = kvxMakeScreen("kvxWebViewController");
            if (!web) return;
            kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
            kvxSetScreenMsgType(web, 12318);
            kvxSetScreenOption(web, w.isDictionary() ? w.dictionary() : ns::Dictionary());
            kvxTell(web, "setWebURL:", {ns::Value(kvxLocalHttpUrl(kvxParamURL(w)))});
            kvxPushOnCurrent(web, true);
          })),
      row({12352}, "国债逆回购 (the treasury repo form)",
          kvxRouteTaking([](int64_t, const ns::Value& w, const ns::Value& l) {
            kvxTradeScreenTarget s;
            s.cls = "kvxGuoZhaiTradeViewController";
            s.codeSelector = "setCurStockCode:";
            s.kindTest = kvxIsTradeableKind;
            s.msgNumber = 12352;
            s.refresh = kvxTradeScreenTarget::Refresh::None;
            kvxPlaceTradeScreen(s, w, l);
          })),
      row({12501}, "多方存管 (the custody function list)",
          kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
            auto list = kvxFindOrCreateOnCurrent("kvxUIFuctionListViewController", "12501", true, 12501);
            if (!list) return;
            kvxTell(list, "setProfileName:", {ns::Value("KVXDFCGBankDealerSetting")});
            kvxTell(list, "SetTitle:", {ns::Value("多方存管")});
          })),
      row({13311}, "委托 (the brokerage order form)",
          kvxRouteTaking([](int64_t, const ns::Value& w, const ns::Value& l) { tradeBrokerageOrder(w, l); })),
  });
  kvxRegisterOptionScreenRoutes();
}
