// The quote screens' rows of the router's table: the quotes tab's market menus and report
// lists, the quote pages, the service telephone, the watch-list detail screen, the stock
// search and the historical trend; the watch list's editor and its upload, download and
// merge, the ranking lists, a page's stock search and market menu item; the quote home.
#include "kvxQuoteRoutes.h"

#include <algorithm>

#include "BDIUtilities.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "device/Device.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxFormatFill.h"
#include "kvxLogFile.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxTradeRouting.h"
#include "kvxUIHisTrendViewController.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "kvxUserStock.h"
#include "kvxHttpStringExt.h"
#include "ui/Pasteboard.h"
#include "ui/SideMenu.h"

namespace {

// 3400 and 12053 make the history-trend screen by name: it is linked and registered.
[[maybe_unused]] const bool kHQMsgHisTrendScreen = kvxUIHisTrendViewControllerRegistered();

// A quote-side web page, as its row gives it. Pop-over sizes on a tablet: kind 0 view width
// - 200 by view height, 1 600 by 650, 2 view width - 400 by view height.
struct HQWebPage {
  // Looked up with kvxAppHttpValue when the page is opened, not at registration, so the address
  // follows the configuration of that moment.
  const char* key;
  // Chooses how the configured value becomes an address: true sends it through kvxLocalHttpUrl,
  // false through kvxConfiguredWebAddress. A pushed page goes through kvxLocalHttpUrl whatever
  // this says.
  bool local;
  const char* title;
  int64_t webType;
  bool toolbarOff;
  int32_t page;
  // A kind for hqPadSize, read only when the device is a tablet.
  int padSize;
  bool pushed = false;  // the configured address is a template the pushed text fills
};

// Measures the view of the screen on top at the moment of the call. With a top view of 1024 by
// 768, kind 0 gives 824 by 768 and kind 2 gives 624 by 768, while kind 1 does not depend on the
// view.
cg::Size hqPadSize(int kind) {
  auto top = kvxCurrentTopScreen();
  cg::Size view = top ? top->view()->frame().size : cg::Size();
  switch (kind) {
    case 1: return cg::Size(600, 650);
    case 2: return cg::Size(view.width - 400, view.height);
    // Kind 0 lands here together with any value that has no case of its own.
    default: return cg::Size(view.width - 200, view.height);
  }
}

// Looks the web screen up under the message number as its show type, so the twin numbers 3208 and
// 10319 do not share one. Title, type and address are set on a found screen as well as on a new
// one, and before either is shown.
void hqShowWebPage(int64_t n, const HQWebPage& p, const std::string& address) {
  bool isNew = false;
  auto web = kvxFindOrCreateViewController("kvxWebViewController", p.page, std::to_string(n), &isNew, true);
  if (!web) return;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNWebType:", {ns::Value(p.webType)});
  // Sent only to switch the toolbar off; a page with toolbarOff false leaves the screen's own
  // setting alone.
  if (p.toolbarOff) kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenTitle(web, p.title);
  kvxTell(web, "setWebURL:", {ns::Value(address)});
  // A tablet shows the screen as a pop-over whether it is new or found, and the return keeps it
  // from being pushed on the stack as well.
  if (kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(web, hqPadSize(p.padSize));
    return;
  }
  // A found screen is not pushed a second time; it has just been given its new address.
  if (isNew)
    if (auto nav = kvxCurrentNavController()) nav->pushViewController(web, true);
}

// The page of the number; a pushed detail fills its configured address as a template with
// the first two parts of the pushed text, never read as a format.
void hqOpenWebPage(int64_t n, const HQWebPage& page, const ns::Value& w) {
  std::string value = kvxAppHttpValue(page.key);
  // Pages that are not pushed ignore the message's value: their address comes from the
  // configuration alone.
  if (!page.pushed) {
    hqShowWebPage(n, page, page.local ? kvxLocalHttpUrl(value) : kvxConfiguredWebAddress(value));
    return;
  }
  // The text "7|2|x" gives the parts 7, 2 and x, and the third is dropped; "abc" gives a single
  // part and opens nothing. An empty configured address also ends here, since there would be no
  // template to fill.
  auto parts = ns::componentsSeparatedByString(kvxTextOf(w), "|");
  if (kvxTextOf(w).empty() || parts.size() < 2 || value.empty()) return;
  std::string filled = kvxFillPlaceholders(value, {parts[0], parts[1]});
  if (filled.empty()) return;
  std::string address = kvxLocalHttpUrl(filled);
  kvxLogIf(kvxLogBitTrace, "router: push detail " + address);
  hqShowWebPage(n, page, address);
}

// Erasing before appending keeps a screen from standing in the history twice: with A, B, C in the
// list, moving A leaves B, C, A. A null screen changes nothing, so callers may pass the top of a
// stack unchecked.
void hqMoveToHistoryEnd(const ui::ViewControllerPtr& vc) {
  if (!vc) return;
  std::erase(g_ayOpenedVC, vc);
  g_ayOpenedVC.push_back(vc);
}

// Both sides are lowered, so "|S|" is found in "x|s|y" too. The answer is only yes or no because
// positions in the lowered text need not fit the original.
bool hqContainsIgnoringCase(const std::string& text, std::string_view part) {
  return ns::lowercaseString(text).find(ns::lowercaseString(part)) != std::string::npos;
}

// Answers false only when the login gate has taken over. The other paths answer true, even those
// that open nothing, so the router counts the message as taken. The menu data, from the sender or
// from the menu table, decides between a menu screen and a report list.
bool hqMarketMenu(int64_t n, const ns::Value& w, const ns::Value& l) {
  // A null id means the quotes tab itself: its stack goes back to the root and the tab is
  // selected. An empty text is not null and goes on as a menu id.
  if (w.isNull()) {
    auto nav = kvxMainViewController::getNavController(kvxPageQuote);
    if (nav) nav->popToRootViewControllerAnimated(false);
    kvxMainViewController::didSelectNavController(kvxPageQuote, ns::Value(int64_t{0}));
    // The pop above has already run without animation, so the top screen read here is the root,
    // not the screen that was showing.
    if (nav) hqMoveToHistoryEnd(nav->topViewController());
    return true;
  }
  const std::string menuId = w.stringValue();
  // The sender's own menu data wins; the menu table is asked only when that text is empty.
  std::string data = kvxTextOf(l);
  if (data.empty())
    if (auto sub = KVXInitReportMarketMenu::initShareInstance()->GetSubMenuById(std::nullopt, menuId))
      data = sub->get("MenuData").stringValue();
  // Only menu 1 passes the login gate. The gate stands before the test for empty data, so login is
  // asked for even if this menu turns out to have nothing to open.
  if (menuId == "1") {
    auto config = KVXCSystermConfig::getShareClass();
    if (config->bUserStockNeedLogin() && KVXUIBaseVCMsg::SystermLogin(n, w, l)) return false;
  }
  if (data.empty()) return true;
  bool isNew = false;
  // Tested before the report lists, so data holding both marks opens a menu. The menu id serves as
  // show type, which gives different menus different screens.
  if (hqContainsIgnoringCase(data, "|S|")) {
    auto menu = kvxFindOrCreateViewController("kvxMenuViewController_iphone", kvxPagePopover, menuId, &isNew, false);
    if (!menu) return true;
    kvxSetScreenMsgType(menu, n);
    kvxTell(menu, "setNsMenuID:", {ns::Value(menuId)});
    if (isNew) kvxPushOnCurrent(menu, false);
    return true;
  }
  // The show type separates two sorts of report list: "7|沪深|3201|4352#20196|1" gives 2 and
  // "8|港股|3201|8448#8449|1" gives 1. The closing bar in the searched text keeps a longer number
  // that merely starts with 20196 from matching.
  const char* showType = hqContainsIgnoringCase(data, "#20196|") ? "2" : "1";
  auto report =
      kvxFindOrCreateViewController("kvxUIReportViewController_iphone", kvxPagePopover, showType, &isNew, false);
  if (!report) return true;
  kvxSetScreenMsgType(report, n);
  // Sent to a found list too: the screen is looked up by show type, not by menu id, so this is
  // what makes it load the menu now asked for.
  kvxTell(report, "RequestDefaultMenuData:", {ns::Value(menuId)});
  if (isNew) kvxPushOnCurrent(report, false);
  return true;
}

// Takes the number from the message, or the configured service number when there is none. A
// KVXUIBaseViewController on top offers it in its phone list; otherwise the system is given a
// "tel:" address.
void hqDial(const ns::Value& w) {
  std::string number = kvxTextOf(w);
  if (number.empty())
    number = KVXCSystermConfig::getStringWithKey(KVXUIBaseViewController::kServicePhoneKey).value_or("");
  // Without a navigation controller, or with a top screen of another class, the cast leaves top
  // null and the "tel:" path is taken.
  auto nav = kvxCurrentNavController();
  auto top = std::dynamic_pointer_cast<KVXUIBaseViewController>(nav ? nav->topViewController() : nullptr);
  if (top) {
    top->OnShowPhoneList(number);
    return;
  }
  // Every reserved character is escaped, as the dial sheet does: a number from a page cannot
  // add to the address.
  ui::URLOpener::shared().openURL("tel:" + kvxencodeURLStringEx(number));
}

// Asks the holder for its rows and accepts nothing but an array. Any other answer becomes an empty
// list, which makes hqWatchListDetail build its own one-entry list.
ns::Array hqStockData(const ns::Value& holder) {
  if (auto data = kvxTell(holder, "ayStockData"); data && data->isArray()) return data->array();
  return {};
}

// Runs in stages: the settings and the security are checked, a security of unknown kind is sent
// off to have its market found, the stack to show on is chosen, the stock list is built, and the
// new detail screen takes the place of an earlier one.
void hqWatchListDetail(const ns::Value& w, const ns::Value& l) {
  auto config = KVXCSystermConfig::getShareClass();
  const ns::Dictionary* settings = config->pDict();
  const ns::Value* showType = settings ? settings->find("FenShiShowType") : nullptr;
  auto stock = w.objectAs<kvxStockInfo>();
  // The setting must read as the number 2 and the message must carry a security with a code. The
  // test for an empty code also protects the look at code[0] further down.
  if (!showType || showType->stringValue().empty() || ns::textIntegerValue(showType->stringValue()) != 2 || !stock ||
      stock->stockCode().empty())
    return;
  const std::string code = stock->stockCode();
  // A stock type below 1 is not enough for the detail screen when a dictionary came along or the
  // code starts with H. The market is asked for and this call ends; the answer comes back as a new
  // 12051 whose security has its type, so it passes this branch. "600001" of type 0 without a
  // dictionary goes straight on.
  if (stock->stockType() < 1 && (l.isDictionary() || code[0] == 'H' || code[0] == 'h')) {
    // Without a dictionary there is no account type to pass: the empty one is sent.
    std::string accountType = l.isDictionary() ? l.dictionary().get("wtaccounttype").stringValue() : std::string();
    KVXInitReportMarketMenu::initShareInstance()->RequestStockForMarket(code, accountType);
    return;
  }
  config->setBWudangOnly(true);
  std::shared_ptr<ui::NavigationController> target = kvxCurrentNavController();
  // With panel 2 or 4 open the detail goes on that panel's stack, if it has one, and the side menu
  // closes. Any other value keeps the current stack.
  int32_t side = kvxSidePanel().open;
  if (side == 2 || side == 4) {
    if (auto panel = kvxSidePanelNavController(side)) target = panel;
    if (auto menu = KVXAppObj::getShareInstance()->sideMenuContainer()) menu->closeSide(true);
  }
  if (!target) return;
  auto existing = KVXUIBaseVCMsg::CheckCurrentViewContrllers("KVXUserStockDetailViewController");
  // A copy of the stack. It is edited below and handed back in one step, so the old detail leaves
  // and the new one enters in the same transition, and a return before that point sets no changed
  // list.
  std::vector<ui::ViewControllerPtr> list = target->viewControllers();
  auto detail = kvxMakeScreen("KVXUserStockDetailViewController");
  if (!detail) return;
  setVcShowKind(*detail, kvxPagePopover);
  // Has to come before the list and the security are given below, or it would wipe them.
  kvxTell(detail, "ClearData");
  ns::Array stocks;
  // The list may come as an array, as a dictionary whose "View" is an array or a view holding the
  // rows, or as the report list view itself. Anything else leaves it empty.
  if (l.isArray()) {
    stocks = l.array();
  } else if (const ns::Dictionary* d = l.ifDictionary()) {
    ns::Value view = d->get("View");
    stocks = view.isArray() ? view.array() : hqStockData(view);
  } else if (kvxIsKindOfClass(l, "kvxReportListView")) {
    stocks = hqStockData(l);
  }
  // The detail screen gets at least one entry: the security alone, in the shape of a list row,
  // with code and name nested under "value" and the type as plain text. A missing name is set to
  // empty on the security itself, so the sender's object changes too.
  if (stocks.empty()) {
    if (!stock->stockNameValue()) stock->setStockName("");
    ns::Dictionary entry;
    entry.set("Code", ns::Value(ns::Dictionary{{"value", ns::Value(code)}}));
    entry.set("Name", ns::Value(ns::Dictionary{{"value", ns::Value(stock->stockName())}}));
    entry.set("StockType", ns::Value(std::to_string(stock->stockType())));
    stocks.push_back(ns::Value(std::move(entry)));
  }
  kvxTell(detail, "setStockArray:", {ns::Value(stocks)});
  kvxTell(detail, "setPStockInfo:", {w});
  // The earlier detail leaves both the stack copy and the opened-screens history; otherwise the
  // history would keep a screen that is no longer on the stack.
  if (existing) {
    std::erase(list, existing);
    std::erase(g_ayOpenedVC, existing);
  }
  list.push_back(detail);
  hqMoveToHistoryEnd(detail);
  // Set before the stack changes because, as on iOS, the flag counts at the moment the screen is
  // pushed.
  SetHidesBottomBarWhenPushed(*detail, true);
  target->setViewControllers(list, true);
  // On a 375 by 812 screen a tab bar taller than 49 points is put back against the bottom edge
  // after the stack change: a bar 83 high gets y = 812 - 83 = 729. Other screen sizes are left
  // alone.
  const dev::Size screen = dev::facts().screenSize;
  if (screen.width == 375 && screen.height == 812)
    if (auto* tabs = target->tabBarController())
      if (auto* bar = tabs->tabBar(); bar && bar->frame().size.height > 49) {
        cg::Rect f = bar->frame();
        f.origin.y = screen.height - f.size.height;
        bar->setFrame(f);
      }
}

void hqStockSearch(int64_t n) {
  kvxUserData::getShareClass()->setBNeedShowLock(false);
  // The event is reported before the screen is made, so a search request counts even when no
  // screen comes of it.
  ns::Dictionary params{{"id", ns::Value("yorm_search")},
                        {"params", ns::Value(ns::Dictionary{{"name", ns::Value("个股查询")}})}};
  BDIUtilities::shareInstance().sendBDIEvent("MEvent", params);
  auto vc = kvxMakeScreen("kvxUISearchStockCodeVCEx");
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxSetScreenTitle(vc, "个股查询");
  kvxPushOnCurrent(vc, true);
}

// Takes its values as a dictionary or as a parameter text such as
// "kvxHisDate=20170322&&kvxStock=600001". A text that cannot be parsed becomes null, and like a
// number it ends the call before a screen is made.
void hqHistoricalTrend(int64_t n, const ns::Value& w) {
  ns::Value params = w;
  if (w.isText()) params = GetDictFromParam(w.text()) ? ns::Value(*GetDictFromParam(w.text())) : ns::Value();
  const ns::Dictionary* d = params.ifDictionary();
  if (!d) return;
  ns::Value date = d->get("kvxHisDate"), delegate = d->get("kvxDelegate"), given = d->get("kvxStock");
  // A code given as text is wrapped in a new security that carries nothing but the code; a
  // security object is passed on as it is. With neither, the screen still opens and the request
  // gets a null stock.
  ns::Value stock;
  if (given.isText()) {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(given.text());
    stock = ns::Value(s);
  } else if (given.objectAs<kvxStockInfo>()) {
    stock = given;
  }
  auto vc = kvxMakeScreen("kvxUIHisTrendViewController");
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxTell(vc, "setKvxdelegate:", {delegate});
  kvxTell(vc, "setNsHisDate:", {ns::Value(date.stringValue())});
  if (kvxIsPadIdiom()) kvxShowPopoverFromTop(vc, cg::Size(500, 600));
  else kvxPushOnCurrent(vc, true);
  // Sent last, when the screen already has its delegate and date and has been shown.
  kvxTell(vc, "setRequestDate:pStock_:", {date, stock});
}

// A missing key and an empty value both read as empty text, so callers cannot tell them apart.
std::string quoteText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// The number is the show type, so 3303 and 10100 look for separate editors. A found editor only
// has its type and title set again.
void quoteEditWatchList(int64_t n) {
  bool isNew = false;
  auto vc =
      kvxFindOrCreateViewController("kvxUserStockEditViewController", kvxPagePopover, std::to_string(n), &isNew, false);
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxSetScreenTitle(vc, "编辑自选");
  if (isNew) kvxPushOnCurrent(vc, false);
}

// The search screen keeps the sender as its LPARAM and hides its add button. Text that does not
// parse into a dictionary opens nothing.
void quoteStockSearch(const ns::Value& w, const ns::Value& sender) {
  std::string text = kvxTextOf(w);
  // Drops a single trailing question mark, so "a=1?" is parsed as "a=1"; without this the mark
  // would become part of the last value.
  if (!text.empty() && text.back() == '?') text.pop_back();
  auto d = GetDictFromParam(text);
  if (!d) return;
  auto vc = kvxMakeScreen("kvxUISearchStockCodeVCEx");
  if (!vc) return;
  // The screen carries 12057, the number of the ordinary stock search, although the message that
  // leads here is 10063.
  kvxSetScreenMsgType(vc, 12057);
  kvxTell(vc, "setLParam:", {sender});
  kvxTell(vc, "setBHidenAddBtn:", {ns::Value(1)});
  kvxSetScreenTitle(vc, "个股查询");
  if (const ns::Value* js = d->find("JsFuncName"))
    kvxTell(vc, "setNsURL:", {ns::Value(kvxFillPlaceholders("JsFuncName=%@", {js->stringValue()}))});
  kvxPushOnCurrent(vc, true);
}

// Decodes the text before splitting it, so escaped separators count as separators. Without a menu
// item, 12002 is sent an empty text rather than null, and so does not fall into its return to the
// quotes root.
void quoteMarketMenuItem(const ns::Value& w) {
  auto d = GetDictFromParam(kvxDecodedText(kvxTextOf(w))).value_or(ns::Dictionary());
  KVXUIBaseVCMsg::OnMsg(12002, ns::Value(quoteText(d, "hqmenuitem")), ns::Value());
}

// The "Action" picks one of three set-ups: 20199 for the report list of one security, 20620 with
// market 13 for the money-flow screen, anything else for a general ranking. An LPARAM that is no
// dictionary reads as one with every value empty and ends in the general ranking.
void quoteRankingList(const ns::Value& w, const ns::Value& l) {
  auto stock = w.objectAs<kvxStockInfo>();
  ns::Dictionary d = l.isDictionary() ? l.dictionary() : ns::Dictionary();
  auto get = [&](const char* key) { return quoteText(d, key); };
  // Lowered for the comparisons only; the general ranking passes the "Action" on as it was
  // written.
  const std::string action = ns::lowercaseString(get("Action"));
  bool isNew = false;
  ui::ViewControllerPtr vc;
  if (action == "20199") {
    KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxUIReportViewController_iphone");
    vc = kvxFindOrCreateViewController("kvxUIReportViewController_iphone", kvxPagePopover, "2", &isNew, false);
    if (!vc) return;
    kvxTell(vc, "setNReportType:", {ns::Value(5)});
    kvxTell(vc, "setPStockInfo:", {w});
    kvxTell(vc, "setNsReqAction:", {ns::Value("20199")});
    std::string code = stock ? stock->stockCode() : std::string(), name = stock ? stock->stockName() : std::string();
    kvxTell(vc, "setNsReqParam:", {ns::Value(code)});
    // The doubled backslashes keep \r\n as four ordinary characters in the title, as in
    // 银行\r\nBK001, and not as a line break.
    kvxSetScreenTitle(vc, kvxFillPlaceholders("%@\\r\\n%@", {name, code}));
  } else if (action == "20620" && ns::textIntegerValue(get("Market")) == 13) {
    KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxFundFlowsViewController");
    vc = kvxFindOrCreateViewController("kvxFundFlowsViewController", kvxPagePopover, "2", &isNew, false);
    if (!vc) return;
    kvxTell(vc, "setNsMenuID:", {ns::Value(get("Market"))});
    kvxTell(vc, "setNsFirstID:", {ns::Value(get("HQMenuID"))});
    kvxSetScreenTitle(vc, get("Name"));
  } else {
    vc = kvxFindOrCreateViewController("kvxUIReportViewController_iphone", kvxPagePopover,
                                       action == "20196" ? "2" : "1", &isNew, false);
    if (!vc) return;
    kvxSetScreenMsgType(vc, 1193046);
    kvxTell(vc, "setNsReqAction:", {ns::Value(get("Action"))});
    // The security's own code goes before the dictionary's "StockCode", which counts only when
    // there is no security or its code is empty.
    std::string param = stock && !stock->stockCode().empty() ? stock->stockCode() : get("StockCode");
    // Always given: a list without a code (a home section's whole-market ranking) asks
    // with an empty one rather than not at all.
    kvxTell(vc, "setNsReqParam:", {ns::Value(param)});
    if (!get("Lead").empty()) kvxTell(vc, "setNsLead:", {ns::Value(get("Lead"))});
    kvxSetScreenTitle(vc, get("Name"));
    // The account index is doubled on its way to the screen: "3" is sent as "6".
    kvxTell(vc, "setNsOrdered:", {ns::Value(std::to_string(2 * ns::textIntegerValue(get("AccountIndex"))))});
    kvxTell(vc, "setNsDirection:", {ns::Value(get("Direction"))});
  }
  if (isNew) kvxPushOnCurrent(vc, false);
}

// Makes a new screen for each message instead of looking for an earlier one, so two messages put
// two quote homes on the stack.
void quoteHome() {
  auto vc = kvxMakeScreen("KVXIndexViewController");
  if (!vc) return;
  kvxTell(vc, "setNTitleType:", {ns::Value(257)});
  SetHidesBottomBarWhenPushed(*vc, true);
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
}

}  // namespace

// The flag makes later calls return at once, so start-up and each test fixture may call this
// without adding the rows twice.
void kvxRegisterQuoteScreenRoutes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Turns a function without an answer into a handler that answers true, so a message counts as
  // taken even if the function returned early. It takes a plain function pointer, so the lambdas
  // given to it cannot capture anything.
  auto done = [](void (*fn)(int64_t, const ns::Value&, const ns::Value&)) -> kvxRouteHandler {
    return [fn](int64_t n, const ns::Value& w, const ns::Value& l) {
      fn(n, w, l);
      return true;
    };
  };
  // A quote screen outside callers may open, unless the row says otherwise.
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run,
                kvxOutsideAccess outside = kvxOutsideAccess::Screen) {
    return kvxRouteOpenTo(
        kvxRouteEntry{std::move(numbers), kvxRouteOrder::Quote, kvxRouteLogin::None, "quote", what, std::move(run)},
        outside);
  };
  using A = kvxOutsideAccess;
  // A page function of the application hook's part behind both logins.
  auto hook = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run) {
    return kvxRouteOpenTo(kvxRouteEntry{std::move(numbers), kvxRouteOrder::Hook, kvxRouteLogin::Both, kvxRouteHookPart,
                                        what, std::move(run)},
                          A::PageFunction);
  };
  // A market menu by its id, as 12002 with the id.
  auto menu = [&](kvxRouteNumbers numbers, const char* id) {
    // The handler drops the sender's own values and passes on nothing but the id. It keeps the
    // bare pointer for as long as the route lives, so the id must be a string literal.
    kvxRouteEntry e = row(std::move(numbers), "行情菜单 (a market menu, as 12002 with its id)",
                          [id](int64_t, const ns::Value&, const ns::Value&) {
                            KVXUIBaseVCMsg::OnMsg(12002, ns::Value(std::string(id)), ns::Value());
                            return true;
                          });
    e.settings = ns::Dictionary{{"menu", ns::Value(id)}};
    return e;
  };
  auto page = [&](kvxRouteNumbers numbers, HQWebPage p) {
    // The row is captured by value, but its key and title are still pointers, so they have to be
    // literals that outlive the registration.
    kvxRouteEntry e =
        row(std::move(numbers), "资讯页 (互动社区, 投资快递, 收件箱, 收藏夹, a pushed detail)",
            kvxRouteTaking([p](int64_t n, const ns::Value& w, const ns::Value&) { hqOpenWebPage(n, p, w); }));
    e.settings = ns::Dictionary{{"title", ns::Value(p.title)}};
    return e;
  };
  // Numbers grouped in one row share a handler, which is still told the number that was sent; that
  // is how twin numbers end up with different show types.
  kvxRegisterRoutes({
      // The older quote-tab numbers and their twins: each the market menu id it stands for.
      menu({3202, 12100}, "1"),
      menu({3203, 12001}, "12"),
      menu({3204, 12003}, "2"),
      menu({3205, 12009}, "9"),
      menu({3206, 12013}, "4"),
      menu({3213, 12005}, "6"),
      menu({3214, 12006}, "7"),
      menu({3220, 12004}, "3"),
      menu({3250, 12015}, "10"),
      menu({12007}, "11"),
      menu({12008}, "8"),
      menu({12011}, "14"),
      menu({12014}, "13"),
      page({3208, 10319}, {"kvxurl_hudong", false, "互动社区", 2, true, kvxPageHome, 0}),
      page({3209, 10414}, {"kvxurl_tzkd_main", true, "投资快递", 3, false, kvxPagePopover, 1}),
      page({3210, 10415}, {"kvxurl_inbox", true, "收件箱", 5, false, kvxPagePopover, 2}),
      page({3211, 10416}, {"kvxurl_collect", true, "收藏夹", 6, false, kvxPagePopover, 2}),
      page({3216}, {"kvxurl_pushinfo", true, "详细信息", 5, true, kvxPagePopover, 0, true}),
      // A market menu that asked for the mobile number first is not taken.
      row({3201, 12002}, "行情菜单 (a market menu or report list)", hqMarketMenu),
      row({3212, 12050}, "综合排名 (the ranking menu)", done([](int64_t n, const ns::Value&, const ns::Value&) {
            // Both numbers use the fixed show type 12002, so 3212 and 12050 look for the same
            // ranking menu instead of one each.
            bool isNew = false;
            auto menu =
                kvxFindOrCreateViewController("kvxMenuViewController_iphone", kvxPagePopover, "12002", &isNew, true);
            if (!menu) return;
            kvxSetScreenMsgType(menu, n);
            kvxSetScreenTitle(menu, "综合排名");
            if (isNew) kvxPushOnCurrent(menu, false);
          })),
      row({3217}, "拨打电话 (the service telephone)",
          done([](int64_t, const ns::Value& w, const ns::Value&) { hqDial(w); }), A::PageFunction),
      row({3300, 12051}, "个股详情 (the watch-list detail)",
          done([](int64_t, const ns::Value& w, const ns::Value& l) { hqWatchListDetail(w, l); })),
      row({3302, 12057}, "个股查询 (the stock search)",
          done([](int64_t n, const ns::Value&, const ns::Value&) { hqStockSearch(n); })),
      row({3400, 12053}, "历史分时 (the historical trend)",
          done([](int64_t n, const ns::Value& w, const ns::Value&) { hqHistoricalTrend(n, w); })),
      row({3311, 3312, 12052, 12055}, "nothing (handled by the screen that sends it)",
          [](int64_t, const ns::Value&, const ns::Value&) { return true; }),
      row({3303, 10100}, "编辑自选 (edit the watch list)",
          done([](int64_t n, const ns::Value&, const ns::Value&) { quoteEditWatchList(n); })),
      row({3304, 10103}, "上传自选 (upload the watch list)",
          done([](int64_t, const ns::Value&, const ns::Value&) { kvxUserStock::UploadUserStock(true); }),
          A::PageFunction),
      row({3305, 10104}, "下载自选 (download the watch list)",
          done([](int64_t, const ns::Value&, const ns::Value&) { kvxUserStock::DownloadUserStock(); }),
          A::PageFunction),
      row({3306, 10105}, "合并自选 (merge the watch list)",
          done([](int64_t, const ns::Value&, const ns::Value&) { kvxUserStock::MergerUserStock(); }), A::PageFunction),
      row({10063}, "个股查询 (a stock search for the page)",
          done([](int64_t, const ns::Value& w, const ns::Value& l) { quoteStockSearch(w, l); }), A::PageFunction),
      row({10075}, "行情菜单 (a market menu item)",
          done([](int64_t, const ns::Value& w, const ns::Value&) { quoteMarketMenuItem(w); })),
      row({1193046}, "排名列表 (a ranking list)",
          done([](int64_t, const ns::Value& w, const ns::Value& l) { quoteRankingList(w, l); })),
      // The watch list on the server: the application hook's part asks the mobile number
      // and the trade login before the quote part's rows below could run.
      hook({3304, 10103}, "上传自选 (upload the watch list)",
           done([](int64_t, const ns::Value&, const ns::Value&) { kvxUserStock::UploadUserStock(true); })),
      hook({3305, 10104}, "下载自选 (download the watch list)",
           done([](int64_t, const ns::Value&, const ns::Value&) { kvxUserStock::DownloadUserStock(); })),
      hook({3306, 10105}, "合并自选 (merge the watch list)",
           done([](int64_t, const ns::Value&, const ns::Value&) { kvxUserStock::MergerUserStock(); })),
      // The quote home over the current screen, in the application hook's part.
      kvxRouteOpenTo({{10601, 100001},
                      kvxRouteOrder::Hook,
                      kvxRouteLogin::None,
                      kvxRouteHookPart,
                      "行情 (the quote home)",
                      done([](int64_t, const ns::Value&, const ns::Value&) { quoteHome(); })},
                     A::Screen),
  });
}
