// The sub-dispatchers of the other account kinds: margin (credit), the transfer system, Hong
// Kong connect, pledge and quoted repo, and stock options; the gates of the credit and options
// accounts and their logouts, the connect right's opening page and the pages of the shipped
// page table. The kinds' screens are the trade folder's rows
// (class/trade/base/kvxTradeKindRoutes.cpp).
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxFormatFill.h"
#include "kvxJYLoginInfo.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterParts.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxUIBaseVCOtherMsg.h"

bool KVXUIBaseVCMsg::OnTradeRZRQMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("trade", n, w, l);
}
bool KVXUIBaseVCMsg::OnTradeSBTradeMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("trade", n, w, l);
}
bool KVXUIBaseVCMsg::OnTradeHKMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("trade", n, w, l);
}
bool KVXUIBaseVCMsg::OnTradeZYHGMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("trade", n, w, l);
}
bool KVXUIBaseVCMsg::OnTradeBJHGMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("trade", n, w, l);
}
bool KVXUIBaseVCMsg::OnTradeOptionMsg(int64_t n, const ns::Value& w, const ns::Value& l) {
  kvxRouteRunPart("option", n, w, l);
  return true;
}

namespace {

using L = kvxRouteLogin;

kvxRouteEntry kindRow(kvxRouteNumbers numbers, const char* what, kvxRouteHandler run, L login = L::None,
                      kvxRouteOrder order = kvxRouteOrder::Trade, const char* part = "trade") {
  return kvxRouteEntry{std::move(numbers), order, login, part, what, std::move(run)};
}

std::string sbStockCode(const ns::Value& w) {
  if (auto stock = w.objectAs<kvxStockInfo>()) return stock->stockCode();
  std::optional<ns::Dictionary> d;
  if (w.isText()) d = GetDictFromParam(w.text());
  else if (const ns::Dictionary* given = w.ifDictionary()) d = *given;
  if (!d) return "";
  const ns::Value* code = d->find("stockcode");
  return code ? code->stringValue() : std::string();
}

// Hong Kong connect: an account without either connect right is offered the opening page
// (unless the app's check lets it through), whatever the number; else the trade folder's row
// after this one takes it.
bool hkRightsGate(int64_t, const ns::Value&, const ns::Value&) {
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  if (!login) return false;
  const ns::Value* sh = kvxObjectForKey(login->dictLoginInfo(), "ISHKACCOUNT");
  const ns::Value* sz = kvxObjectForKey(login->dictLoginInfo(), "ISHKSZACCOUNT");
  if (!sh || !sz || sh->stringValue().empty() || sz->stringValue().empty() ||
      ns::textIntegerValue(sh->stringValue()) >= 1 || ns::textIntegerValue(sz->stringValue()) >= 1)
    return false;
  auto checked = kvxperformSelector(kvxUIBaseVCOtherMsg::getShareInstance(), "OnCheckHKAccountRight");
  if (!checked || checked->integerValue() <= 0)
    KVXUIBaseVCMsg::OnMsg(3100, ns::Value(kvxAppHttpValue("kvxurl_hk_open")), ns::Value());
  return true;
}

}  // namespace

void kvxRegisterTradePageRoutes() {
  kvxRegisterRoutes({
      kvxRouteOpenTo(kindRow({13090, 13091}, "股转确认买卖 (the confirmed-trade page)",
                             kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value&) {
                               // The configured page text is filled as a template: the code comes from outside
                               // and is never read as a format.
                               std::string page = kvxFillPlaceholders(kvxAppHttpValue("kvxurl_gz_qrbuysell"),
                                                                      {sbStockCode(w), n == 13091 ? "1" : "0"});
                               KVXUIBaseVCMsg::OnMsg(3100, ns::Value(page), ns::Value());
                             })),
                     kvxOutsideAccess::Screen),
      kvxRouteOpenTo(
          kindRow({{16001, 16499}}, "港股通交易 (Hong Kong connect: the opening page without the right)", hkRightsGate),
          kvxOutsideAccess::Screen),
  });
}

void kvxRegisterMarginRoutes() {
  kvxRegisterRoutes({
      kindRow(kvxRouteNumbersOfKind(kvxAccountKind::Credit,
                                    [](int64_t n) { return n != 3921 && n != 3999 && n != 15001 && n != 15499; }),
              "the credit account's trade login", nullptr, L::Margin),
      kvxRouteOpenTo(kindRow({3999, 10407, 15499}, "退出信用 (a page logs the credit account out)",
                             kvxRouteTaking([](int64_t, const ns::Value& w, const ns::Value& l) {
                               KVXUIBaseVCMsg::OnPageTradeLogout(w, l, true);
                             })),
                     kvxOutsideAccess::PageFunction),
  });
}

void kvxRegisterOptionRoutes() {
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run, L login = L::None) {
    return kindRow(std::move(numbers), what, std::move(run), login, kvxRouteOrder::Option, "option");
  };
  kvxRegisterRoutes({
      row({{17606, 17997}}, "the options account's trade login", nullptr, L::Option),
      kvxRouteOpenTo(row({17998}, "退出期权 (log the options account out)",
                         kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
                           kvxShowMessageBox("确定退出个股期权账户？", "", {}, 3, [](int64_t index) {
                             if (index != 0) return;
                             KVXUserInfoDeal::SetTradeLogState(0, 64);
                             if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(true);
                           });
                         })),
                     kvxOutsideAccess::Screen),
  });
}
