/*
 * Shows a ranking, the watch list, the recent stocks or the members of a sector in one grid. A
 * menu entry or an opening screen fills in the action, parameter and sort order before the view
 * loads; viewDidLoad builds the views and sends the first request through RequestData. Later
 * choices in the market bar overwrite the same fields and go the same way, while watch and recent
 * lists are read afresh on each appearance and change notice. A tap on a sector row opens this
 * screen class again for the members, and other taps leave through the router.
 */
#include "kvxUIReportViewController_iphone.h"

#include <algorithm>
#include <functional>

#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "kvxLogFile.h"
#include "KVXPriceData.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxKeyChain.h"
#include "kvxMainViewController.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxToolbarMoreView.h"
#include "kvxTradeRouting.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserStock.h"

namespace {

constexpr int64_t kReportStockDetailMessage = 3300, kReportMenuListMessage = 12002, kReportEditWatchMessage = 3303;

std::vector<std::string> reportSplit(const std::string& text, const char* sep) {
  return ns::componentsSeparatedByString(text, sep);
}

// Actions whose rows are sectors and not single stocks. A tap on such a row opens a member list in
// openMemberList instead of the stock detail.
bool reportIsSectorList(const std::string& action) {
  return action == "20196" || action == "20640" || action == "20641" || action == "20642" || action == "20643";
}

// Both ends count: 20610 to 20613. These actions take the watch list's codes as their parameter,
// whatever the caller passed.
bool reportIsWatchAction(int64_t n) { return n >= 20610 && n <= 20613; }

// Creates the shared menu tree on first need, so a lookup can come before another screen has set
// it up.
std::optional<ns::Dictionary> reportSubMenu(const std::string& id) {
  auto tree = KVXInitReportMarketMenu::getShareInstance();
  if (!tree) tree = KVXInitReportMarketMenu::initShareInstance();
  return tree->GetSubMenuById(std::nullopt, id);
}

// The pointer reaches into the dictionary passed in, so that dictionary must outlive its use. Null
// means no menu, no list, or a value that is not an array.
const ns::Array* reportTradeList(const std::optional<ns::Dictionary>& menu) {
  const ns::Value* l = menu ? menu->find("tradelist") : nullptr;
  return l ? l->ifArray() : nullptr;
}

// The watch list's codes; an empty list is fetched so that the next request has them.
std::string reportWatchCodes() {
  // The text is taken before the download starts, so a call that finds the list empty still
  // returns an empty text.
  std::string codes = kvxUserStock::GetNSUserStock();
  if (codes.empty())
    if (auto shared = kvxUserStock::getShareClass()) shared->Download();
  return codes;
}

// Wraps the colour in an object so that it can travel inside a dictionary value.
ns::Value reportColourValue(const cg::Color& c) {
  return ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<kvxColorObj>(c)));
}

}  // namespace

kvxUIReportViewController_iphone::kvxUIReportViewController_iphone() = default;

// The centre knows the observer by this pointer, so the registration must end with the object. The
// flag skips the call when viewDidUnload has already done it.
kvxUIReportViewController_iphone::~kvxUIReportViewController_iphone() {
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<kvxUIReportViewController_iphone> kvxUIReportViewController_iphone::selfReport() {
  return std::static_pointer_cast<kvxUIReportViewController_iphone>(selfPtr());
}

// Ids 1, 2 and 12 set the report types 1, 2 and 4; another id leaves the type as the caller set
// it. The menu found is kept for the market bar.
void kvxUIReportViewController_iphone::SetMenuID(const std::string& menuId) {
  pMenuDict.reset();
  nsMenuID = menuId;
  if (menuId == "1") nReportType = 1;
  else if (menuId == "2") nReportType = 2;
  else if (menuId == "12") nReportType = 4;
  pMenuDict = GetMarketMenu();
}

std::optional<ns::Dictionary> kvxUIReportViewController_iphone::GetMarketMenu() const {
  if (nsMenuID.empty()) return std::nullopt;
  return reportSubMenu(nsMenuID);
}

// Fills the request fields from the first usable menu entry but sends nothing; viewDidLoad does
// that. MenuData is split at "|" into id, title, a field not read here, parameter#action and
// order. For example "7|Name|x|ABC#60|18" gives id 7, title Name, parameter ABC, action 60 and
// order 18.
void kvxUIReportViewController_iphone::RequestDefaultMenuData(const std::string& menuId, const std::string& showId) {
  if (menuId.empty()) return;
  SetMenuID(menuId);
  const ns::Array* list = reportTradeList(pMenuDict);
  if (!list || list->empty()) return;
  // A showId equal to the menu's own id counts as no choice, so the first usable entry is taken.
  const bool byId = !showId.empty() && !ns::equalsIgnoreCase(showId, menuId);
  std::vector<std::string> chosen;
  for (const auto& v : *list) {
    const ns::Dictionary* e = v.ifDictionary();
    const ns::Value* data = e ? e->find("MenuData") : nullptr;
    // An entry without MenuData, or with fewer than three fields, ends the whole search; a last
    // field of "F" just skips that entry.
    if (!data) return;
    auto f = reportSplit(data->stringValue(), "|");
    if (f.size() < 3) return;
    if (ns::equalsIgnoreCase(f.back(), "F")) continue;
    if (byId && !ns::equalsIgnoreCase(f[0], showId)) continue;
    chosen = std::move(f);
    break;
  }
  // When no entry matches, title and request fields stay as they were, but the menu id and report
  // type have already changed.
  if (chosen.empty()) return;
  nsCurrentID = chosen[0];
  if (chosen.size() > 4) nsOrdered = chosen[4];
  // Reached when neither the entry nor an earlier caller gave an order. RequestData halves the
  // number, so "18" becomes account index 9 and "0" stays 0.
  if (nsOrdered.empty()) nsOrdered = nReportType == 1 || nReportType == 5 ? "18" : "0";
  setTitle(chosen[1]);
  if (chosen.size() > 3) {
    auto p = reportSplit(chosen[3], "#");
    // Text without "#" leaves the action empty, and then viewDidLoad sends no first request. The
    // flag marks the parameter as set even when it is an empty text.
    nsReqParam = p.empty() ? std::string() : p[0];
    hasReqParam = true;
    nsReqAction = p.size() > 1 ? p[1] : std::string();
  }
}

void kvxUIReportViewController_iphone::setTitle(const std::string& title) { KVXUIBaseViewController::setTitle(title); }

// An action below 1 falls back to the stored one, and a missing parameter to the stored parameter
// if that is not empty. Type, order and lead go to the grid first, then the action, and the stock
// code comes last because that call asks for the data.
void kvxUIReportViewController_iphone::RequestData(int64_t action, const std::optional<std::string>& given) {
  if (!pReportGrid) return;
  int64_t n = action < 1 ? ns::textIntValue(nsReqAction) : action;
  std::optional<std::string> param = given;
  if (!param && hasReqParam && !nsReqParam.empty()) param = nsReqParam;
  pReportGrid->setNReportType(nReportType);
  if (nReportType == 5 || nReportType == 6) setVcShowType(*this, ns::Value("3"));
  else pReportGrid->setFixRowCount(0);
  // One number carries both values: 18 gives index 9 and, as 18 % 10 is not 0, a direction of
  // true. Zero also counts as true, and a direction set by the caller wins over both.
  const int64_t c = ns::textIntegerValue(nsOrdered);
  pReportGrid->accountIndex = c / 2;
  if (!nsLead.empty()) pReportGrid->nsLead = nsLead;
  pReportGrid->direction = !nsDirection.empty() ? ns::textIntValue(nsDirection) != 0 : (c == 0 || c % 10 != 0);
  // Three actions are served as 60, and the stored action is rewritten so that a later repeat uses
  // 60 as well. Type 2 then takes the recent stocks and type 1 the watch list; other types keep
  // their parameter.
  if (n == 60 || n == 89 || n == 20193) {
    nsReqAction = "60";
    n = 60;
    if (nReportType == 2) {
      param = kvxUserStock::GetNSRecentStock();
    } else if (nReportType == 1) {
      // A registered mobile with a trade login keeps its parameter; the list comes down.
      const bool keep = KVXCSystermConfig::getBoolWithKey("bRegistSucToDownload") &&
                        kvxKeyChain::load("com.kvx.logmobile").stringValue().size() > 1 &&
                        KVXUserInfoDeal::IsHaveTradeLogin(0x10000);
      // Keeping the parameter needs all three: the setting, a stored mobile longer than one
      // character, and a trade login. Otherwise the watch codes replace it.
      if (!keep) {
        param = reportWatchCodes();
      } else if (kvxUserStock::GetUserStockArray().empty()) {
        if (auto shared = kvxUserStock::getShareClass()) shared->Download();
      }
    }
  } else if (reportIsWatchAction(n)) {
    param = reportWatchCodes();
  }
  // Without a parameter no request goes out. An empty text is still a parameter and passes, which
  // lets an empty watch list reach the grid.
  if (!param) {
    ns::logIf(kvxLogBitErrorRecord, "排名列表: 没有请求参数 " + std::to_string(n));
    return;
  }
  // Only the text before the first "#" is the code, so "ABC#60" asks for ABC.
  const auto parts = reportSplit(*param, "#");
  const std::string code = parts.empty() ? std::string() : parts[0];
  // The bar finds its button by code#action#id. Watch actions leave the code part empty, as in
  // "#20610#5", because their codes are the user's list and not part of the menu.
  if (pMarketView && !pMarketView->isHidden())
    pMarketView->setSelBtIndex(reportIsWatchAction(n) ? "#" + std::to_string(n) + "#" + nsCurrentID
                                                      : code + "#" + std::to_string(n) + "#" + nsCurrentID);
  pReportGrid->setReqAction(std::to_string(n));
  pReportGrid->kvxShowNewType();
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(code);
  pReportGrid->setStockInfo(stock, true);
}

// Only the member lists, types 5 and 6, have a header. The heights belong to the three header
// views that LoadLayoutView chooses between: 80 for kind 2, 100 for other positive kinds and 60
// for the rest.
double kvxUIReportViewController_iphone::headerHeight() const {
  if (nReportType != 5 && nReportType != 6) return 0;
  const int64_t kind = ns::textIntegerValue(KVXCSystermConfig::getStringWithKey("kvxReportBlockType").value_or("0"));
  return kind == 2 ? 80 : kind > 0 ? 100 : 60;
}

void kvxUIReportViewController_iphone::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  // The flag prevents a second registration if the view is loaded again without an unload.
  if (!observing_) {
    observing_ = true;
    // The handlers hold a weak pointer, so the notification centre does not keep the screen alive.
    std::weak_ptr<kvxUIReportViewController_iphone> weak = selfReport();
    for (const char* name : {"kvxUserStock", "kvxRectStock"})
      ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification& n) {
        if (auto vc = weak.lock()) vc->OnUserStockChanged(n.name);
      }, name);
  }
  LoadLayoutView();
  // The layout has just added its views, which would otherwise lie over the tool bar.
  if (toolBar()) view()->bringSubviewToFront(toolBar().get());
  showLinkDownStrip(1);  // the list is not current while the quote channel is down
  if (!nsReqAction.empty()) {
    // Tells viewWillAppear that the first request is already out, so that it is not sent twice.
    bFirst = true;
    RequestData(ns::textIntValue(nsReqAction), hasReqParam ? std::optional<std::string>(nsReqParam) : std::nullopt);
  }
}

// Reads the list directly and skips RequestData, so stored parameter and order play no part. Types
// other than 1 would get the recent stocks, which is why both callers check for 1 or 2 first.
void kvxUIReportViewController_iphone::requestWatchOrRecent() {
  if (!pReportGrid) return;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(nReportType == 1 ? kvxUserStock::GetNSUserStock() : kvxUserStock::GetNSRecentStock());
  pReportGrid->setReqAction("60");
  pReportGrid->setStockInfo(stock, true);
}

void kvxUIReportViewController_iphone::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  if (!pReportGrid) return;
  // The grid is switched on before anything is asked for; viewWillDisappear switches it off again.
  pReportGrid->onSetViewRequest(true);
  if (nReportType == 1 || nReportType == 2) {
    // Either list may have changed while another screen was in front, so it is sent again on each
    // appearance, the first included.
    requestWatchOrRecent();
  } else {
    if (!bFirst) pReportGrid->onRequestData(true);
    bFirst = false;
  }
}

void kvxUIReportViewController_iphone::viewWillDisappear(bool animated) {
  KVXUIBaseViewController::viewWillDisappear(animated);
  if (pReportGrid) pReportGrid->onSetViewRequest(false);
}

void kvxUIReportViewController_iphone::viewDidUnload() {
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
  // Clearing the flag lets a later viewDidLoad register again and keeps the destructor from
  // removing twice.
  observing_ = false;
}

// Each notice concerns one type: the watch list type 1, the recent stocks type 2. Before the first
// layout there is no grid, and the notice is ignored.
void kvxUIReportViewController_iphone::OnUserStockChanged(const std::string& name) {
  if (!pReportGrid) return;
  if ((name == "kvxUserStock" && nReportType == 1) || (name == "kvxRectStock" && nReportType == 2)) requestWatchOrRecent();
}

// Can run repeatedly: each view is made once and only gets a new frame afterwards. With empty
// bounds it makes nothing, so the grid can still be null, and the other methods check for that.
void kvxUIReportViewController_iphone::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.isNull() || b.isEmpty()) return;
  auto self = selfReport();
  onSetKvxTitleView(nsTitle(), nReportType == 1 ? 321 : 257);
  const double T = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  const double G = headerHeight();
  const double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  const ns::Array* entries = reportTradeList(pMenuDict);
  // A menu with a single entry offers no choice, so the bar stays hidden and the list keeps its
  // space.
  const bool showBar = entries && entries->size() > 1;
  const bool barTop = nMarketPosition >= 1;
  double listTop = 2 * y + T + G;
  double listHeight = std::max(0.0, H - (T + kvxViewCornerSize().height) - G);
  // The bar costs the list its height in both positions, but only a bar at the top also moves the
  // list down. The height is held at zero or more for small bounds.
  if (showBar) {
    listHeight = std::max(0.0, listHeight - kMarketBarHeight);
    if (barTop) listTop += kMarketBarHeight;
  }
  const cg::Rect listFrame(x, listTop, W, listHeight);
  if (!pReportGrid) {
    pReportGrid = kvxHqBaseView::create<kvxReportListView>(listFrame);
    pReportGrid->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    // Half the order number, the same split as in RequestData: "18" gives "9".
    pReportGrid->nsDefautlOrderType = std::to_string(ns::textIntegerValue(nsOrdered) / 2);
    kvxBaseView()->addSubview(pReportGrid);
  }
  pReportGrid->setFrame(listFrame);
  // Lies exactly over the grid and stays hidden until a market with a submenu is chosen in the
  // bar.
  if (!pMenuView) {
    pMenuView = kvxUITableListView::initWithFrame(listFrame);
    pMenuView->setBackgroundColor(cg::Color::black());
    pMenuView->kvxdelegate = std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::ViewController>(self));
    pMenuView->bLocalTitle = false;
    pMenuView->setHidden(true);
    kvxBaseView()->addSubview(pMenuView);
  }
  pMenuView->setFrame(listFrame);
  const cg::Rect headerFrame(x, y + T, W, G);
  // The setting picks one of three header views. The view is made for every report type, but
  // outside the member lists its height is 0.
  const int64_t headerKind =
      ns::textIntegerValue(KVXCSystermConfig::getStringWithKey("kvxReportBlockType").value_or("0"));
  if (headerKind <= 0) {
    if (!pQuoteView) {
      pQuoteView = kvxHqBaseView::create<kvxBlockIndexInfo>(headerFrame);
      pQuoteView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
      pQuoteView->kvxBlockType = nReportType;
      kvxBaseView()->addSubview(pQuoteView);
    }
    pQuoteView->setFrame(headerFrame);
  } else if (headerKind == 2) {
    if (!pBlockHeaderEx) {
      pBlockHeaderEx = kvxHqBaseView::create<kvxBlockHeaderView>(headerFrame);
      kvxBaseView()->addSubview(pBlockHeaderEx);
    }
    pBlockHeaderEx->setFrame(headerFrame);
  } else {
    if (!pBlockHeader) {
      pBlockHeader = kvxHqBaseView::create<KVXUIStockDetailHeaderView>(headerFrame);
      pBlockHeader->setBBlockReportHeader(true);
      pBlockHeader->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
      kvxBaseView()->addSubview(pBlockHeader);
    }
    pBlockHeader->setFrame(headerFrame);
  }
  const cg::Rect barFrame(0, barTop ? y + T : H - kMarketBarHeight, W, kMarketBarHeight);
  if (!pMarketView) {
    pMarketView = ui::View::make<kvxUIMarketView>(barFrame);
    pMarketView->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(std::static_pointer_cast<KVXUIBaseViewController>(self)));
    kvxBaseView()->addSubview(pMarketView);
  }
  pMarketView->setFrame(barFrame);
  pMarketView->setHidden(!showBar);
  if (showBar) {
    // A visible bar implies that entries were found in pMenuDict, so the optional holds a value
    // here.
    pMarketView->SetMarketData(*pMenuDict);
    pMarketView->setFrame(barFrame);
  }
}

// A choice in the bar ends in one of two ways: an entry with a submenu shows that list over the
// grid, any other becomes the new request. Another bar, an empty selection or too few fields give
// false.
std::optional<bool> kvxUIReportViewController_iphone::kvxUIMarket_DidSelectMarket(kvxUIMarketView& bar,
                                                                                   const ns::Dictionary& selection,
                                                                                   const ns::Dictionary&) {
  if (&bar != pMarketView.get() || selection.empty() || !pReportGrid) return false;
  // Puts the grid back to its start, so the position reached in the old market does not carry
  // over.
  pReportGrid->setCurrentIndex(-1);
  pReportGrid->startindex = 1;
  pReportGrid->reqchange = -32768;
  const auto param = reportSplit(selection.get("kvxParam").stringValue(), "#");
  const auto f = reportSplit(selection.get("kvxMenuData").stringValue(), "|");
  if (param.size() < 2 || f.size() < 2) return false;
  const std::string p = f.size() >= 4 ? f[3] : std::string();
  const std::string id = f.size() >= 3 ? f[0] : std::string();
  // The flag is counted from the end: with eight fields it is f[5].
  const std::string flag = f.size() >= 3 ? f[f.size() - 3] : std::string();
  // Text such as "ABC#0" has a "#" but no action of 1 or more, which marks a submenu. Text without
  // "#" gives 0 as well, but opens a submenu only with the flag "s".
  const size_t hash = p.find('#');
  const int64_t n = hash == std::string::npos ? 0 : ns::textIntValue(p.substr(hash + 1));
  if ((hash != std::string::npos && n < 1) || ns::equalsIgnoreCase(flag, "s")) {
    pMarketView->setSelBtIndex(reportIsWatchAction(n) ? "#" + std::to_string(n) + "#" + id : p + "#" + id);
    ns::Array items;
    // The named copy keeps the submenu alive while the list pointer into it is read.
    const auto sub = reportSubMenu(id);
    if (const ns::Array* l = reportTradeList(sub)) items = *l;
    if (pMenuView) {
      pMenuView->setAyListInfo(items);
      pMenuView->setFrame(pReportGrid->frame());
      pMenuView->setHidden(false);
      pMenuView->reloadData();
    }
    return true;
  }
  // Entries with fewer than five fields carry no id or order; clearing stops the bar key from
  // using the previous market's id.
  nsCurrentID.clear();
  if (f.size() >= 5) {
    nsCurrentID = f[0];
    nsOrdered = f[4];
    const int64_t v = ns::textIntegerValue(nsOrdered);
    pReportGrid->accountIndex = v / 2;
    pReportGrid->direction = v % 10 != 0;
  }
  setTitle(selection.get("kvxTitle").stringValue());
  // The choice is stored as well as sent, so a later request without its own action or parameter
  // repeats this market.
  nsReqAction = param[1];
  nsReqParam = param[0];
  hasReqParam = true;
  RequestData(ns::textIntValue(nsReqAction), nsReqParam);
  // Hides a submenu that an earlier choice may have left over the grid.
  if (pMenuView) pMenuView->setHidden(true);
  return true;
}

// The chosen line goes out through the router with its first field as id, or "0" when it has three
// fields or fewer. The whole line follows as the second argument.
std::optional<bool> kvxUIReportViewController_iphone::kvxUITableListView_withMsgType(
    kvxUITableListView&, int64_t, const std::optional<std::string>& value) {
  const auto f = reportSplit(value.value_or(std::string()), "|");
  kvxRouterOnMsg(kReportMenuListMessage, ns::Value(f.size() > 3 ? f[0] : std::string("0")),
                 ns::Value(value.value_or(std::string())));
  return true;
}

// Has three results: no value means the row is not a sector and the caller goes on as for a stock,
// false means no screen could be had, and true means the member list is set up.
std::optional<bool> kvxUIReportViewController_iphone::openMemberList(const kvxStockInfoPtr& stock,
                                                                    const std::string& action) {
  if (!stock || !reportIsSectorList(action)) return std::nullopt;
  KVXUIBaseVCMsg::CheckCurrentViewContrllers("kvxUIReportViewController_iphone");
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxUIReportViewController_iphone", kvxPageQuote, "3", &isNew, false);
  auto report = std::dynamic_pointer_cast<kvxUIReportViewController_iphone>(vc);
  if (!report) return false;
  const bool sector = action == "20196";
  report->nReportType = sector ? 5 : 6;
  report->setPStockInfo(stock);
  // Sector action 20196 asks its members with 20199 as type 5. The others add 10 as type 6, so
  // 20640 becomes 20650.
  report->nsReqAction = sector ? "20199" : std::to_string(ns::textIntValue(action) + 10);
  report->nsReqParam = stock->stockCode();
  report->hasReqParam = true;
  report->setTitle(stock->stockName());
  // Pushed after all fields are set, because loading the view sends the request from them. A
  // screen that already existed is not pushed again.
  if (isNew) kvxPushOnCurrent(vc, false);
  return true;
}

// The action of the grid decides first whether the row is a sector. For a stock, a caller with a
// view passes the grid itself to the detail screen; one without a view passes the row list.
std::optional<bool> kvxUIReportViewController_iphone::kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) {
  if (!stock || !pReportGrid) return false;
  const std::string action = pReportGrid->reqAction();
  if (auto opened = openMemberList(stock, action)) return *opened;
  if (view) {
    kvxRouterOnMsg(kReportStockDetailMessage, ns::Value(stock), ns::Value(std::static_pointer_cast<ns::Object>(pReportGrid)));
    return true;
  }
  ns::Dictionary record{{"Code", ns::Dictionary{{"value", stock->stockCode()}}},
                        {"Name", ns::Dictionary{{"value", stock->stockName()}}},
                        {"StockType", std::to_string(stock->stockType())}};
  // The stock goes to the front of the grid's own rows, so that the list sent along contains it.
  pReportGrid->ayStockData.insert(pReportGrid->ayStockData.begin(), ns::Value(std::move(record)));
  kvxRouterOnMsg(kReportStockDetailMessage, ns::Value(stock), ns::Value(pReportGrid->ayStockData));
  return true;
}

// Takes titles, cells, the stock type and up to three counts, in that order. When a block header
// exists they are turned into named price values; the plain quote view gets the array as it came.
std::optional<bool> kvxUIReportViewController_iphone::kvxBlockIndexInfo_updateInfo(ui::View*, const ns::Array& info) {
  if (pBlockHeader || pBlockHeaderEx) {
    if (info.size() < 3) return false;
    const ns::Array* titles = info[0].ifArray();
    const ns::Array* cells = info[1].ifArray();
    // Titles and cells are paired by index, so lists of different length are refused.
    if (!titles || !cells || titles->empty() || titles->size() != cells->size()) return false;
    static const std::pair<const char*, const char*> kPrefixes[] = {
        {"最新", "Stock_NewPrice"}, {"涨跌", "Stock_UpDown"},     {"幅度", "Stock_PriceRange"},
        {"换手", "Stock_HuanShou"}, {"开盘", "Stock_StartPrice"}, {"最高", "Stock_MaxPrice"},
        {"最低", "Stock_MinPrice"}, {"昨收", "Stock_YesTodayPrice"}, {"名称", "Stock_Name"}};
    ns::Dictionary dict;
    for (size_t i = 0; i < titles->size(); ++i) {
      auto title = (*titles)[i].objectAs<KVXGridData>();
      auto cell = (*cells)[i].objectAs<KVXGridData>();
      if (!title || !cell) continue;
      std::string key;
      // The last cell is the code whatever its title says; the others are matched by the start of
      // the title, so "最新价" becomes Stock_NewPrice. Unknown titles are dropped.
      if (i + 1 == titles->size()) {
        key = "Stock_Code";
      } else if (!title->text().empty()) {
        for (const auto& [prefix, k] : kPrefixes)
          if (title->text().rfind(prefix, 0) == 0) {
            key = k;
            break;
          }
      }
      if (key.empty()) continue;
      dict.set(key, ns::Dictionary{{kvxValueKey, cell->text()}, {kvxColorKey, reportColourValue(cell->textColor())}});
    }
    auto stock = std::dynamic_pointer_cast<kvxStockInfo>(pStockInfo());
    if (!stock) {
      stock = std::make_shared<kvxStockInfo>();
      setPStockInfo(stock);
    }
    // A kind of 0, as text that is not a number would give, leaves the stock's type alone.
    if (const int64_t kind = ns::textIntegerValue(info[2].stringValue()); kind >= 1) stock->setStockType(static_cast<int32_t>(kind));
    const cg::Color colours[] = {kvxThemeHQUpColor(), kvxThemeHQDownColor(), kvxThemeHQBalanceColor()};
    const char* counts[] = {"Stock_UpStocks", "Stock_DownStocks", "Stock_FlatStocks"};
    // The counts are optional from the end: an array of five values sets up and down but not flat.
    for (size_t i = 0; i < 3; ++i)
      if (info.size() > 3 + i)
        dict.set(counts[i], ns::Dictionary{{kvxValueKey, info[3 + i].stringValue()}, {kvxColorKey, reportColourValue(colours[i])}});
    KVXPriceData::setStockDic(dict);
    if (pBlockHeader) {
      // Passed without a request, since the values have just arrived; the header only has to show
      // them.
      pBlockHeader->setStockInfo(stock, false);
      pBlockHeader->updateContent();
    }
    if (pBlockHeaderEx) {
      pBlockHeaderEx->setStockInfo(stock, false);
      pBlockHeaderEx->updateContent();
    }
  }
  if (pQuoteView) pQuoteView->kvxBlockIndexInfo_updateInfo(nullptr, info);
  return true;
}

void kvxUIReportViewController_iphone::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  // The base shows a bottom tool bar on the tablet only; the phone has the tab bar.
  if (kvxIsPadIdiom()) CreateToolBar();
}

// The base makes the bar first, because the items are then placed into it. With the setting off
// there is no bar at all.
void kvxUIReportViewController_iphone::CreateToolBar() {
  auto cfg = KVXCSystermConfig::currentShareClass();
  if (!cfg || !cfg->bShowbottomTool()) return;
  KVXUIBaseViewController::CreateToolBar();
  kvxUIBarButtonItem::GetToolBarItemByKey(nReportType == 1 ? "KVXToolUserStock" : "",
                                          std::static_pointer_cast<kvxToolbarMenuTarget>(selfPtr()), toolBar().get());
}

// Works as a switch: a panel found by its tag is removed, otherwise a new one is added. Without
// configured entries nothing happens, and the watch list has its own set of entries.
void kvxUIReportViewController_iphone::OnMoreToggle() {
  auto cfg = KVXCSystermConfig::currentShareClass();
  if (!cfg || !cfg->pDict()) return;
  std::vector<std::string> entries;
  if (const ns::Value* v = cfg->pDict()->find(nReportType == 1 ? "KVXToolbarMoreUserStock" : "KVXToolbarMoreHQ"))
    if (const ns::Array* a = v->ifArray())
      for (const auto& e : *a) entries.push_back(e.stringValue());
  if (entries.empty()) return;
  if (auto* shown = view()->viewWithTag(kMorePanelTag)) {
    shown->removeFromSuperview();
    return;
  }
  auto more = std::make_shared<kvxToolbarMoreView>(kvxBaseView() ? kvxBaseView()->frame() : view()->bounds());
  more->setTag(kMorePanelTag);
  more->nPosition = 1;
  more->SetAyGridCell(entries);
  more->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfPtr()));
  view()->addSubview(more);
}

// Caught before the base sees it; all other buttons keep the base's handling.
void kvxUIReportViewController_iphone::OnToolbarMenuClick(ui::Button& button) {
  // The more button opens this screen's own panel.
  if (button.tag() == 3310) {
    OnMoreToggle();
    return;
  }
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// The code is read from the last cell of the grid's current row, the same place the header data
// keeps it. Without a current row the command is still sent, with a stock that has no code.
void kvxUIReportViewController_iphone::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  if (!data) return;
  auto stock = std::make_shared<kvxStockInfo>();
  if (pReportGrid)
    if (auto row = pReportGrid->kvxGetCurStock(); row && !row->empty() && row->back()) stock->setStockCode(row->back()->text());
  kvxRouterOnMsg(data->cmdid, ns::Value(stock), ns::Value());
}

void kvxUIReportViewController_iphone::OnBtnEditUserStock() {
  kvxRouterOnMsg(kReportEditWatchMessage, ns::Value(), ns::Value());
}

// Makes the screen reachable by class and selector name, so that others can create and fill it
// without its header. The setters store values and send nothing, so they belong before the view
// loads.
void kvxRegisterReportListScreen() {
  const char* cls = "kvxUIReportViewController_iphone";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] {
    return std::static_pointer_cast<ns::Object>(std::make_shared<kvxUIReportViewController_iphone>());
  });
  using VC = kvxUIReportViewController_iphone;
  // A call without arguments reads as an empty text.
  auto text = [](const ns::Array& a) { return a.empty() ? std::string() : a.at(0).stringValue(); };
  // The cast relies on the selector being registered under this class name. Every method added
  // this way returns an empty value.
  auto reg = [cls](const char* sel, std::function<void(VC&, const ns::Array&)> fn) {
    kvxRegisterSelector(cls, sel, [fn](ns::Object& o, const ns::Array& a) {
      fn(static_cast<VC&>(o), a);
      return ns::Value();
    });
  };
  reg("RequestDefaultMenuData:", [text](VC& vc, const ns::Array& a) { vc.RequestDefaultMenuData(text(a)); });
  reg("RequestDefaultMenuData:andShowID:", [text](VC& vc, const ns::Array& a) {
    vc.RequestDefaultMenuData(text(a), a.size() > 1 ? a.at(1).stringValue() : std::string());
  });
  reg("setNReportType:", [](VC& vc, const ns::Array& a) { vc.nReportType = a.empty() ? 0 : a.at(0).integerValue(); });
  reg("setPStockInfo:", [](VC& vc, const ns::Array& a) { vc.setPStockInfo(a.empty() ? nullptr : a.at(0).object()); });
  reg("setNsReqAction:", [text](VC& vc, const ns::Array& a) { vc.nsReqAction = text(a); });
  // Also sets the flag, so an empty parameter given on purpose counts as given.
  reg("setNsReqParam:", [text](VC& vc, const ns::Array& a) {
    vc.nsReqParam = text(a);
    vc.hasReqParam = true;
  });
  reg("setNsLead:", [text](VC& vc, const ns::Array& a) { vc.nsLead = text(a); });
  reg("setNsOrdered:", [text](VC& vc, const ns::Array& a) { vc.nsOrdered = text(a); });
  reg("setNsDirection:", [text](VC& vc, const ns::Array& a) { vc.nsDirection = text(a); });
  reg("setNMarketPosition:", [](VC& vc, const ns::Array& a) { vc.nMarketPosition = a.empty() ? 0 : a.at(0).integerValue(); });
  reg("SetMenuID:", [text](VC& vc, const ns::Array& a) { vc.SetMenuID(text(a)); });
  reg("OnMore", [](VC& vc, const ns::Array&) { vc.OnMoreToggle(); });
  reg("OnBtnEditUserStock:", [](VC& vc, const ns::Array&) { vc.OnBtnEditUserStock(); });
  // Registered directly because it has to return a value, which the helper does not do. Before the
  // grid exists the answer is an empty array.
  kvxRegisterSelector(cls, "ayStockData", [](ns::Object& o, const ns::Array&) {
    auto& vc = static_cast<VC&>(o);
    return vc.pReportGrid ? ns::Value(vc.pReportGrid->ayStockData) : ns::Value(ns::Array{});
  });
}
