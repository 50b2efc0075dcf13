// The trade folder's rows of the other account kinds: the credit account's screens, the
// transfer system, Hong Kong connect, pledge and quoted repo, and stock options. Their gates
// (the kind's trade login) and logouts are the router's own rows.
#include "kvxTradeKindRoutes.h"

#include <functional>
#include <initializer_list>
#include <string>

#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxFormatFill.h"
#include "kvxJYLoginInfo.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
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
  // Runs for a reused screen as well, since one class serves both directions: a buy form opened by
  // 3903 and found again for 3904 has its flag turned to false here, before the number and the
  // refresh reach it.
  if (configure) configure(vc);
  kvxSetScreenMsgType(vc, n);
  // A new screen is pushed with everything set and gets no OnRequestData: from here; that message
  // is for reused ones.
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
  // No lookup is made, so asking twice for the same number makes and pushes two screens. Use
  // kindsReuseOrPush where an open screen should be taken again.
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
  // The credit order form is the shared stock order screen told to be of kind 1; this only fills
  // in the target and leaves the placing to kvxPlaceTradeScreen.
  kvxTradeScreenTarget s;
  s.cls = "kvxStockTradeViewController";
  s.kind = 1;
  s.kindTest = kvxIsTradeableKind;
  s.parseTextWParam = true;
  s.functionId = n;
  s.number = n;
  // functionId and number keep the number asked for, while msgNumber folds the variants into two:
  // 3922, 3924, 15010 and 15012 give 15010, and 3923, 3925, 15011 and 15013 give 15011. 15120, the
  // row's remaining number, stays itself.
  s.msgNumber = kindsOneOf(n, {3922, 3924, 15010, 15012})   ? 15010
                : kindsOneOf(n, {3923, 3925, 15011, 15013}) ? 15011
                                                            : n;
  s.configureNew = [](const ui::ViewControllerPtr& vc) {
    kvxTell(vc, "setNsPlistName:", {ns::Value("kvxRZRQTradeTagSetting")});
    // The type given here equals s.kind above, as it does for the other stock order forms: 2 and 5
    // for Hong Kong connect, 3 for the transfer system. Change the two together.
    kvxTell(vc, "setNStockTradeVCType:", {ns::Value(1)});
    kvxTell(vc, "setNsTitle:", {ns::Value("信用交易")});
    kindsTraceName(vc, "XY");
  };
  kvxPlaceTradeScreen(s, w, l);
}

void marginBankTransfer(int64_t n, const ns::Value& w) {
  // A URL in the parameters decides between two screens: with one the transfer runs on a web page,
  // without one on the app's own bank card screen.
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
  // Here w may be anything, so a value that is no dictionary gives empty options.
  kvxSetScreenOption(vc, w.isDictionary() ? w.dictionary() : ns::Dictionary());
  kvxSetScreenMsgType(vc, n);
  kvxSetScreenTitle(vc, "");
  kvxPushOnCurrent(vc, false);
}

// Number 15121 stands for three screens, chosen by the parameters: no URL opens the app's own
// withdrawal list, a URL with a datetype of 1 or more the history screen, and a URL without that a
// web page.
void marginWithdrawal(const ns::Value& w) {
  const ns::Dictionary* params = w.ifDictionary();
  std::string url = kvxParamURL(w);
  if (url.empty()) {
    // An open withdrawal screen may be found, and isNew tells which case it is: a new one has to
    // be pushed, a found one is only told to load its layout again with the options just set.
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
  // A missing datetype, or "0", fails the test and goes on to the web page; "1" or "2" opens the
  // history.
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

// Picks the credit numbers that open the query screen, as the filter of the query row. The gaps
// matter: 3934 lies between {3932, 3933} and {3935, 3938} and gives false, as it belongs to the
// withdrawal row; 3964 is left out for the password row in the same way.
bool marginSearchNumber(int64_t n) {
  // Each pair is a first and a last number, both included, so a single number is written twice, as
  // in {3952, 3952}.
  static const std::pair<int64_t, int64_t> ranges[] = {{3932, 3933},   {3935, 3938},   {3942, 3946},   {3952, 3952},
                                                       {3957, 3961},   {3966, 3969},   {3971, 3971},   {3973, 3973},
                                                       {15122, 15122}, {15200, 15203}, {15205, 15206}, {15208, 15212},
                                                       {15215, 15216}, {15218, 15218}, {15220, 15220}, {15260, 15263}};
  for (const auto& [lo, hi] : ranges)
    if (kindsIn(n, lo, hi)) return true;
  return false;
}

// --- options ---

void optionOrderScreen(int64_t n, const ns::Value& w, const ns::Value& l) {
  // The options order numbers share this one handler, which picks a class by number. The defaults
  // set first hold for the position and exercise forms; the quick and opening forms each override
  // one of them.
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
    // With the rows registered below, only 17618 and 17619 get this far.
    s.cls = "kvxOptionExerciseViewController";
  }
  kvxPlaceTradeScreen(s, w, l);
}

void optionQuoteScreen(int64_t n) {
  auto nav = kvxCurrentNavController();
  auto top = nav ? nav->topViewController() : nullptr;
  // A quotes screen already on top stays, and is only given the number and told to refresh.
  if (kvxIsKindOfClass(top.get(), "kvxOptionMainViewController")) {
    kvxSetScreenMsgType(top, n);
    kvxTell(top, "OnRequestData:", {ns::Value(n)});
    return;
  }
  // Called for its effect, with the result dropped: a quotes screen lower in the stack is taken
  // out, so the new one made next does not become a second.
  KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxOptionMainViewController");
  auto vc = kvxMakeScreen("kvxOptionMainViewController");
  if (!vc) return;
  kvxTell(vc, "setNsPlistName:", {ns::Value("kvxGGQQQuoteTagSetting")});
  kvxTell(vc, "setNsTitle:", {ns::Value("个股期权")});
  kindsTraceName(vc, "");
  kvxPushOnCurrent(vc, true);
}

// Hong Kong connect's order forms (16001-16016); the router's row before this one offers an
// account without the connect right the opening page. Every other connect number ends here.
bool hkRoute(int64_t n, const ns::Value& w, const ns::Value&) {
  if (!kindsIn(n, 16001, 16016)) return true;
  // Six of the sixteen numbers open a form; the others, 16002 to 16009, 16013 and 16015, fall
  // through and do nothing.
  if (kindsOneOf(n, {16001, 16010, 16011, 16012, 16014, 16016})) {
    // 16016 alone sells odd lots. It uses the same screen class with kind 5 in place of 2, its own
    // tag settings and title, and the tag view hidden.
    const bool oddLot = n == 16016;
    kvxTradeScreenTarget s;
    s.cls = "kvxStockTradeViewController";
    s.kind = oddLot ? 5 : 2;
    s.kindTest = kvxIsHKTradeKind;
    // Options from l are switched off and an empty value is passed in its place below, so whatever
    // the caller put in l does not reach the form.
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

using L = kvxRouteLogin;

// Every screen of an account kind may be opened from outside, behind the logins its gates ask.
kvxRouteEntry kindRow(kvxRouteNumbers numbers, const char* what, kvxRouteHandler run, L login = L::None,
                      kvxRouteOrder order = kvxRouteOrder::Trade, const char* part = "trade") {
  // Builds one row and opens it to outside callers at screen level. The defaults suit the trade
  // rows, and L::None leaves the login to the router's gate rows; the options rows give their own
  // order and part.
  return kvxRouteOpenTo(kvxRouteEntry{std::move(numbers), order, login, part, what, std::move(run)},
                        kvxOutsideAccess::Screen);
}

// Answers true without doing anything, so a number with no screen still counts as handled.
bool kindNothing(int64_t, const ns::Value&, const ns::Value&) { return true; }

kvxRouteHandler kindPushed(const char* cls) {
  // The lambda keeps the bare pointer cls, so pass only string literals, which live as long as the
  // program.
  return kvxRouteTaking([cls](int64_t n, const ns::Value&, const ns::Value&) { kindsNewPushed(cls, n); });
}

}  // namespace

void kvxRegisterMarginScreenRoutes() {
  // A range of numbers needs inner braces of its own: {{3922, 3925}, {15010, 15013}, 15120} is
  // nine numbers, while {3921, 15001} is just two.
  kvxRegisterRoutes({
      kindRow({3921, 15001}, "融资融券 (the credit function list)",
              kvxRouteTaking([](int64_t n, const ns::Value&, const ns::Value&) {
                auto list = kvxFindOrCreateOnCurrent("kvxUIFuctionListViewController", std::to_string(n), false, n);
                if (!list) return;
                // The list is already pushed by now; its profile and title come after, so the
                // screen has to accept both once it is shown.
                kvxTell(list, "setProfileName:", {ns::Value("kvxUIRZRQTradeListSetting")});
                kvxTell(list, "SetTitle:", {ns::Value("融资融券")});
              })),
      kindRow({{3922, 3925}, {15010, 15013}, 15120}, "信用交易 (the credit order form)",
              kvxRouteTaking(marginOrderScreen)),
      kindRow({3926, 3927, 15014, 15015}, "买券还券 (buy or sell to repay)",
              kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value& l) {
                kindsReuseOrPush("kvxRZRQBuySellReturnViewController", n, w, l, true, false, nullptr);
              })),
      kindRow({3931, 3934, 3941, 3948, 3972, 3975, {15123, 15125}}, "信用撤单 (credit withdrawals)",
              kvxRouteTaking([](int64_t n, const ns::Value&, const ns::Value&) {
                kvxFindOrCreateOnCurrent("kvxUIRZRQWithDrawViewController", "-2", false, n);
              })),
      kindRow(kvxRouteNumbersOfKind(kvxAccountKind::Credit, marginSearchNumber), "信用查询 (a credit query)",
              kvxRouteTaking([](int64_t n, const ns::Value&, const ns::Value&) {
                kvxFindOrCreateOnCurrent("kvxUIRZRQSearchViewController", "-2", false, n);
              })),
      kindRow({3950, 3951, 3953, 15003, {15100, 15102}}, "信用转账 (the credit bank transfer)",
              kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value&) { marginBankTransfer(n, w); })),
      kindRow({3964, 15018}, "信用改密 (change the credit password)",
              kvxRouteTaking([](int64_t n, const ns::Value&, const ns::Value&) {
                kvxFindOrCreateOnCurrent("kvxUIRZRQChangePWViewController", std::to_string(n), true, n);
              })),
      kindRow({15121}, "信用撤单 (the credit withdrawal list)",
              kvxRouteTaking([](int64_t, const ns::Value& w, const ns::Value&) { marginWithdrawal(w); })),
  });
}

// Rows that open a screen stand before the wider rows that do nothing, because their ranges
// overlap: 13610 is in the pledge-repo form's row and also in {13601, 13699}. Put a new screen's
// row above the wide one. 13848 is in neither quoted-repo row, which leaves it to the history
// list.
void kvxRegisterTradeKindScreenRoutes() {
  kvxRegisterRoutes({
      // The transfer system.
      // The older numbers of the priced orders (3901, 3902 limit, 3905, 3906 fixed price) are
      // the newer ones' twins: the same form, kind of price and title.
      kindRow({3901, 3902, 3905, 3906, 13010, 13011, 13014, 13015, 13040}, "股转交易 (the transfer-system order form)",
              kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value& l) {
                const int64_t twin = n == 3901 ? 13010 : n == 3902 ? 13011 : n == 3905 ? 13014 : n == 3906 ? 13015 : n;
                kvxTradeScreenTarget s;
                s.cls = "kvxStockTradeViewController";
                s.kind = 3;
                s.kindTest = kvxIsTradeableKind;
                s.functionId = twin;
                s.number = twin;
                // A fixed-price order takes two steps: 3905 becomes twin 13014, which stays the
                // functionId and number, while msgNumber becomes 13010. A limit order takes one:
                // 3902 becomes 13011 and keeps it in all three.
                s.msgNumber = twin == 13014 ? 13010 : twin == 13015 ? 13011 : twin;
                s.configureNew = [](const ui::ViewControllerPtr& vc) {
                  kvxTell(vc, "setNsPlistName:", {ns::Value("kvxSBTradeTagSetting")});
                  kvxTell(vc, "setNStockTradeVCType:", {ns::Value(3)});
                  kvxTell(vc, "setNsTitle:", {ns::Value("股转交易")});
                  kindsTraceName(vc, "XY");
                };
                kvxPlaceTradeScreen(s, w, l);
              })),
      // 3903 and 3904 are the agreed buy and sell under their older numbers.
      kindRow({3903, 3904, 13012, 13013, 13016, 13017}, "股转买卖 (transfer-system buy or sell)",
              kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value& l) {
                // These are the three buying numbers; the row's other three, 3904, 13013 and
                // 13017, sell.
                bool buy = kindsOneOf(n, {3903, 13012, 13016});
                kindsReuseOrPush(
                    "kvxUISBTradeBuySellViewController", n, w, l, false, true,
                    [buy](const ui::ViewControllerPtr& vc) { kvxTell(vc, "setBBuyFlag:", {ns::Value(buy)}); });
              })),
      // 3907 lists the orders that can still be withdrawn (its list asks for those alone).
      kindRow({3907, 3908, 3910, 13041, 13042}, "股转撤单 (transfer-system withdrawals)",
              kindPushed("kvxUISBTradeWithDrawViewController")),
      kindRow({3909, 13020}, "股转行情 (transfer-system quotes)", kindPushed("kvxUISBTradeHQSelectViewController")),
      // ETF and block trades have no screens: their numbers end here.
      kindRow({{4300, 4350}, {14001, 14099}}, "nothing (ETF numbers without a screen)", kindNothing),
      kindRow({{13201, 13299}}, "nothing (block-trade numbers without a screen)", kindNothing),
      // Hong Kong connect: an account without the right is offered the opening page first.
      kindRow({{16001, 16499}}, "港股通交易 (Hong Kong connect's order forms)", hkRoute),
      // Pledge repo.
      // The pledge-repo forms with a title and an operation; 13614 and 13615 have none.
      kindRow({{13610, 13613}}, "质押回购 (the pledge-repo form)", kindPushed("kvxUITradeZYHGTradeViewController")),
      // The pledge-repo lists with a title and a query of their own; 13663 and 13665 have none.
      kindRow({13660, 13661, 13662, 13664}, "质押回购查询 (a pledge-repo query)",
              kindPushed("kvxUITradeZYHGSearchViewController")),
      kindRow({{13601, 13699}}, "nothing (a pledge-repo number without a screen or list of its own)", kindNothing),
      // Quoted repo.
      kindRow({13810}, "报价回购 (the quoted-repo form)", kindPushed("kvxUITradeBJHGViewController")),
      // The quoted-repo lists with a title; 13848, the past orders, is the history list of the
      // trade part; 13850 has neither title nor list.
      kindRow({{13840, 13847}, 13849, 13860, 13861}, "报价回购查询 (a quoted-repo query)",
              kindPushed("kvxUITradeBJHGSearchViewController")),
      kindRow({{13801, 13847}, {13849, 13899}}, "nothing (a quoted-repo number without a screen or list of its own)",
              kindNothing),
  });
}

void kvxRegisterOptionScreenRoutes() {
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run, L login = L::None) {
    return kindRow(std::move(numbers), what, std::move(run), login, kvxRouteOrder::Option, "option");
  };
  // A close form's row: the order button's title, the holdings' "optionside", the order's
  // direction, the covered flag and the side of the quote it asks (kvxOptionPositionView).
  auto closeRow = [&row](int64_t n, const char* button, const char* side, const char* direction, const char* covered,
                         const char* quoteSide) {
    // row is captured by reference, so closeRow may be called only while this function runs and
    // must not be kept in a handler that runs later.
    kvxRouteEntry e = row({n}, "期权委托 (an options order form)", kvxRouteTaking(optionOrderScreen));
    // A close form opens through the same handler as the other order forms; what sets it apart
    // travels in the row's settings. 17617, for one, carries optionside "2", direction "B",
    // covered "1" and quoteside "1".
    e.settings = ns::Dictionary{{"button", ns::Value(button)},
                                {"optionside", ns::Value(side)},
                                {"direction", ns::Value(direction)},
                                {"covered", ns::Value(covered)},
                                {"quoteside", ns::Value(quoteSide)}};
    return e;
  };
  auto withStock = [](void (*fn)(const kvxStockInfo&)) {
    // fn is a plain function pointer, so the lambdas given to withStock, and to run below, cannot
    // capture anything.
    return kvxRouteTaking([fn](int64_t, const ns::Value& w, const ns::Value&) {
      // A w that holds no stock is passed over in silence, and the watch list stays unchanged.
      if (auto stock = w.objectAs<kvxStockInfo>()) fn(*stock);
    });
  };
  auto run = [](void (*fn)()) { return kvxRouteTaking([fn](int64_t, const ns::Value&, const ns::Value&) { fn(); }); };
  // The last row takes the Option kind with no filter, so it has to stay below the rows that open
  // something.
  kvxRegisterRoutes({
      row({10110}, "编辑股票期权自选 (edit the options watch list)",
          kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
            auto vc = kvxFindOrCreateOnCurrent("kvxUserStockEditViewController", "10110", false, 10110);
            if (vc) kvxSetScreenTitle(vc, "编辑股票期权自选");
          })),
      row({10111}, "加入期权自选 (add to the options watch list)",
          withStock([](const kvxStockInfo& s) { kvxUserStock::AddGGQQUserStock(s.GetStockDict()); })),
      row({10112}, "删除期权自选 (remove from the options watch list)", withStock([](const kvxStockInfo& s) {
            // An index below 0 means the contract is not on the list, and the delete call is then
            // left out.
            if (kvxUserStock::IndexGGQQUserStock(s.GetStockDict()) >= 0)
              kvxUserStock::DelGGQQUserStock(s.GetStockDict());
          })),
      row({10113}, "上传期权自选 (upload it)", run([] { kvxUserStock::UploadGGQQUserStock(true); })),
      row({10114}, "下载期权自选 (download it)", run([] { kvxUserStock::DownloadGGQQUserStock(); })),
      row({10115}, "合并期权自选 (merge it)", run([] { kvxUserStock::MergerGGQQUserStock(); })),
      row({10120, 17603, 17653}, "个股期权 (the options quotes)",
          kvxRouteTaking([](int64_t n, const ns::Value&, const ns::Value&) { optionQuoteScreen(n); })),
      row({12032}, "T 型报价 (the T quote)", kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
            auto nav = kvxCurrentNavController();
            auto top = nav ? nav->topViewController() : nullptr;
            // A T quote already on top is left as it is, with no refresh, unlike the options
            // quotes above.
            if (kvxIsKindOfClass(top.get(), "kvxOptionTTypeViewController")) return;
            KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxOptionTTypeViewController");
            if (auto vc = kvxMakeScreen("kvxOptionTTypeViewController")) kvxPushOnCurrent(vc, true);
          })),
      row({12033}, "策略报价 (the strategy page)", kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
            // No screen is made here: the page goes back through the router's message entry as
            // number 3100, with its address as text.
            KVXUIBaseVCMsg::OnMsg(3100, ns::Value("10061/?fullscreen=1&&url=jy/ggqq/ggqq_ctbj.html&&secondtype=9"),
                                  ns::Value());
          })),
      row({12034}, "推荐合约 (the recommended contracts page)",
          kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
            KVXUIBaseVCMsg::OnMsg(3100, ns::Value("10061/?fullscreen=1&&url=jy/ggqq/ggqq_tjhy.html&&secondtype=9"),
                                  ns::Value());
          })),
      row({12035}, "合约查询 (the contract search)", kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) {
            auto vc = kvxMakeScreen("kvxUISearchStockCodeVCEx");
            if (!vc) return;
            kvxSetScreenMsgType(vc, 12035);
            kvxSetScreenTitle(vc, "合约查询");
            kvxPushOnCurrent(vc, true);
          })),
      row({17609, 17610, 17612, 17616, 17618, 17619}, "期权委托 (an options order form)",
          kvxRouteTaking(optionOrderScreen)),
      // The forms closing a position: what each sends and its button say, as the form reads them.
      closeRow(17611, "买入平仓", "1", "B", "0", "0"),
      closeRow(17613, "卖出平仓", "0", "S", "0", "1"),
      closeRow(17617, "备兑平仓", "2", "B", "1", "1"),
      row({{17620, 17625}}, "期权查询 (the options lists: the day's, the money)",
          kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value&) {
            // The same class shows the lists of all six numbers, 17620 to 17625, and gets n to
            // tell them apart.
            kvxOpenQueryListScreen("kvxOptionSearchViewController", n, w);
          })),
      // Every other options number ends here.
      row(kvxRouteNumbersOfKind(kvxAccountKind::Option), "nothing (an options number without a screen)", kindNothing),
  });
}
