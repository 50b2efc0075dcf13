/*
 * Shows fund flow rankings under two menu strips, with a report list filling the rest of the
 * screen. A choice in the upper strip looks up that entry's submenu and fills the lower strip; a
 * choice in the lower strip sets the list's action, order and stock code and starts its request.
 * Both strips report to one callback, which tells them apart by address. Menu entries are texts
 * split by "|", whose field 3 holds a code and an action number joined by "#". The menu ids have
 * to be set before the view loads, since loading resolves the menu and then lays out the views.
 */
#include "kvxFundFlowsViewController.h"

#include <algorithm>

#include "KVXInitReportMarketMenu.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxUIColorPrivate.h"
#include "kvxUserStock.h"

namespace {

constexpr int64_t kFlowsDetailMessage = 3300, kFlowsMenuListMessage = 12002;

// Looks an entry up in the shared menu tree, which is created on first use. Without a parent the
// outline is not put back, as only a lookup under a parent moves it.
std::optional<ns::Dictionary> flowsSubMenu(const std::optional<ns::Dictionary>& parent, const std::string& id) {
  auto tree = KVXInitReportMarketMenu::getShareInstance();
  if (!tree) tree = KVXInitReportMarketMenu::initShareInstance();
  auto out = tree->GetSubMenuById(parent, id);
  // A lookup under a parent re-points the tree's outline; it is put back for the next one.
  if (parent && tree->pReportMenu()) tree->initMarketData(*tree->pReportMenu());
  return out;
}

// Returns a pointer into the given menu, so that dictionary must outlive it. Null stands for no
// menu, no "tradelist" key or a value that is not an array.
const ns::Array* flowsTradeList(const std::optional<ns::Dictionary>& menu) {
  const ns::Value* l = menu ? menu->find("tradelist") : nullptr;
  return l ? l->ifArray() : nullptr;
}

// Both ends count, so 20610 and 20613 match. For these actions the ranking uses the user's own
// stock list instead of the code in the menu entry.
bool flowsIsWatchAction(int64_t n) { return n >= 20610 && n <= 20613; }

}  // namespace

kvxFundFlowsViewController::kvxFundFlowsViewController() = default;

kvxFundFlowsViewController::~kvxFundFlowsViewController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// pMenuDict is cleared first and stays empty when the id is empty or finds nothing. viewDidLoad
// passes nsMenuID itself, which is a harmless self-assignment.
void kvxFundFlowsViewController::SetMenuID(const std::string& menuId) {
  pMenuDict.reset();
  nsMenuID = menuId;
  pMenuDict = GetMarketMenu();
}

std::optional<ns::Dictionary> kvxFundFlowsViewController::GetMarketMenu() const {
  if (nsMenuID.empty()) return std::nullopt;
  return flowsSubMenu(std::nullopt, nsMenuID);
}

// Builds the key by which the strip finds the entry of nsFirstID: field 3, "#", field 0. An entry
// "A|b|c|x#20196" gives "x#20196#A". Fewer than four fields give no key.
std::optional<std::string> kvxFundFlowsViewController::GetnsMenuSelData() const {
  auto entry = flowsSubMenu(pMenuDict, nsFirstID);
  if (!entry) return std::nullopt;
  auto f = ns::componentsSeparatedByString(entry->get("MenuData").stringValue(), "|");
  if (f.size() < 4) return std::nullopt;
  return f[3] + "#" + f[0];
}

void kvxFundFlowsViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  // Has to come before LoadLayoutView, which reads pMenuDict to fill the upper strip.
  if (!nsMenuID.empty()) SetMenuID(nsMenuID);
  LoadLayoutView();
}

// Can be run again: each view is created once, while its frame is set on every run.
void kvxFundFlowsViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  // With no usable bounds nothing is created, so the views first appear on a run that has a real
  // size.
  if (b.isNull() || b.isEmpty()) return;
  auto self = std::static_pointer_cast<kvxFundFlowsViewController>(selfPtr());
  auto asBaseDelegate = std::static_pointer_cast<KVXUIBaseViewDelegate>(std::static_pointer_cast<KVXUIBaseViewController>(self));
  onSetKvxTitleView(nsTitle(), 257);
  // The title comes first because its height shifts both strips and the list.
  const double t = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  const double w = b.size.width;
  if (!pMarketView) {
    pMarketView = ui::View::make<kvxUINewMarketView>(cg::Rect(0, t, w, kStripHeight));
    pMarketView->setPDelegate(asBaseDelegate);
    kvxBaseView()->addSubview(pMarketView);
  }
  pMarketView->setFrame(cg::Rect(0, t, w, kStripHeight));
  if (!pSubMarketView) {
    pSubMarketView = ui::View::make<kvxUINewMarketView>(cg::Rect(0, t + kStripHeight, w, kStripHeight));
    pSubMarketView->clBackColor = colorWithKvxRGBStr("30,30,30");
    pSubMarketView->nsHightLightImage = "kvxSubMarket_On.png";
    pSubMarketView->nsNormalImage = "kvxSubMarket.png";
    pSubMarketView->setPDelegate(asBaseDelegate);
    kvxBaseView()->addSubview(pSubMarketView);
  }
  pSubMarketView->setFrame(cg::Rect(0, t + kStripHeight, w, kStripHeight));
  // The list takes what is left below the title and two strips. The height is held at 0 when the
  // bounds are shorter than those together.
  const cg::Rect listFrame(b.origin.x, b.origin.y + t + 2 * kStripHeight, w,
                           std::max(0.0, b.size.height - (t + 2 * kStripHeight)));
  if (!pReportList) {
    pReportList = kvxHqBaseView::create<kvxReportListView>(listFrame);
    pReportList->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    kvxBaseView()->addSubview(pReportList);
  }
  pReportList->setFrame(listFrame);
  const ns::Array* entries = flowsTradeList(pMenuDict);
  // A list with a single entry is treated like no list and ends in the log line.
  if (entries && entries->size() > 1) {
    pMarketView->SetMarketData(*pMenuDict);
    pMarketView->setFrame(cg::Rect(0, t, w, kStripHeight));
    // On a repeated layout the user's choice is only marked again, so the default entry does not
    // replace it.
    if (!pMarketView->currentSelection().empty()) {
      pMarketView->setSelBtIndex(pMarketView->currentSelection());
    } else {
      // Entry 0 is the default unless nsFirstID yields a key. The strip then returns the index for
      // that key, and a negative one means no entry is opened.
      int64_t index = 0;
      if (!nsFirstID.empty())
        if (auto sel = GetnsMenuSelData()) index = pMarketView->setSelBtIndex(*sel);
      if (index >= 0) pMarketView->OnDefaultMenu(index);
    }
  } else {
    ns::logIf(kvxLogBitErrorRecord, "资金流向: 菜单\"" + nsMenuID + "\"没有市场");
  }
  pMarketView->setFrame(cg::Rect(0, t, w, kStripHeight));
}

// Returns false for an empty selection or a strip that is neither of the two. True means the
// choice was passed on, even if the method called then finds too few fields and stops.
std::optional<bool> kvxFundFlowsViewController::kvxUIMarket_DidSelectMarket(kvxUIMarketView& strip,
                                                                             const ns::Dictionary& selection,
                                                                             const ns::Dictionary&) {
  if (selection.empty()) return false;
  if (&strip == pMarketView.get()) chooseMarket(selection);
  else if (&strip == pSubMarketView.get()) chooseRanking(selection);
  else return false;
  return true;
}

void kvxFundFlowsViewController::chooseMarket(const ns::Dictionary& selection) {
  const auto param = ns::componentsSeparatedByString(selection.get("kvxParam").stringValue(), "#");
  const auto f = ns::componentsSeparatedByString(selection.get("kvxMenuData").stringValue(), "|");
  if (param.size() < 2 || f.size() < 2) return;
  const std::string p = f.size() >= 4 ? f[3] : std::string();
  const std::string id = f.size() >= 3 ? f[0] : std::string();
  // The third field from the end, so its place depends on the length: with seven fields it is
  // f[4]. The size check keeps the index from going below zero.
  const std::string flag = f.size() >= 3 ? f[f.size() - 3] : std::string();
  const auto pp = ns::componentsSeparatedByString(p, "#");
  const int64_t n = pp.size() > 1 ? ns::textIntValue(pp[1]) : 0;
  // Goes on only for an entry without a positive action number or one flagged "s" in either case.
  // With "x#0" the number is 0 and it passes; "x#20196" passes only with the flag.
  if (!(n < 1 || ns::equalsIgnoreCase(flag, "s")) || !pMarketView) return;
  // Marks the entry by its key. For the user's own stocks the code part is left empty, as in
  // "#20610#" plus the id.
  pMarketView->setSelBtIndex(flowsIsWatchAction(n) ? "#" + std::to_string(n) + "#" + id : p + "#" + id);
  // Kept in a local because list below points into it.
  auto sub = flowsSubMenu(std::nullopt, id);
  const ns::Array* list = flowsTradeList(sub);
  if (list && list->size() > 1 && pSubMarketView) {
    pSubMarketView->SetMarketData(*sub);
    pSubMarketView->setFrame(pSubMarketView->frame());
    // Opens the first ranking, which is possible only once the strip has its new entries.
    pSubMarketView->OnDefaultMenu(0);
  }
  if (pSubMarketView) pSubMarketView->setFrame(pSubMarketView->frame());
}

void kvxFundFlowsViewController::chooseRanking(const ns::Dictionary& selection) {
  const std::string paramText = selection.get("kvxParam").stringValue();
  const auto param = ns::componentsSeparatedByString(paramText, "#");
  const auto f = ns::componentsSeparatedByString(selection.get("kvxMenuData").stringValue(), "|");
  if (param.size() < 2 || f.size() < 2 || !pReportList) return;
  const std::string p = f.size() >= 4 ? f[3] : std::string();
  std::string id;
  // With fewer than five fields the id stays empty and the list keeps the order settings of the
  // previous ranking.
  if (f.size() >= 5) {
    id = f[0];
    const int64_t s = ns::textIntegerValue(f[4]);
    pReportList->accountIndex = s / 2;
    pReportList->direction = s % 10 != 0;
  }
  const auto pp = ns::componentsSeparatedByString(p, "#");
  const int64_t n = pp.size() > 1 ? ns::textIntValue(pp[1]) : 0;
  std::string code = param[0];
  if (flowsIsWatchAction(n)) {
    // The user's own list replaces the menu's code. When it is empty a download is started, and
    // the method carries on with the empty code.
    code = kvxUserStock::GetNSUserStock();
    if (code.empty())
      if (auto shared = kvxUserStock::getShareClass()) shared->Download();
  }
  if (pSubMarketView)
    pSubMarketView->setSelBtIndex(flowsIsWatchAction(n) ? "#" + std::to_string(n) + "#" + id : paramText + "#" + id);
  // Clears the selected row and returns to the first row, so that the position in the previous
  // ranking does not carry over to the new one.
  pReportList->setCurrentIndex(-1);
  pReportList->startindex = 1;
  pReportList->reqchange = -32768;
  setTitle(selection.get("kvxTitle").stringValue());
  pReportList->setReqAction(param[1]);
  pReportList->kvxShowNewType();
  // A new stock object for each choice, so an object handed out earlier is not changed. It is
  // passed on last, after action, order and start row are in place.
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(code);
  pReportList->onSetViewRequest(true);
  pReportList->setStockInfo(stock, true);
}

std::optional<bool> kvxFundFlowsViewController::kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) {
  if (!view || !stock) return false;
  // The report list itself goes along as the second payload, so the receiver can reach the list
  // the stock was tapped in.
  kvxRouterOnMsg(kFlowsDetailMessage, ns::Value(stock), ns::Value(std::static_pointer_cast<ns::Object>(pReportList)));
  return true;
}

std::optional<bool> kvxFundFlowsViewController::kvxUITableListView_withMsgType(kvxUITableListView&, int64_t,
                                                                               const std::optional<std::string>& value) {
  // An absent value is read as empty text. With more than three fields, as in "A|b|c|d", the first
  // payload is "A", otherwise "0"; the second is the whole text in both cases.
  const auto f = ns::componentsSeparatedByString(value.value_or(std::string()), "|");
  kvxRouterOnMsg(kFlowsMenuListMessage, ns::Value(f.size() > 3 ? f[0] : std::string("0")),
                 ns::Value(value.value_or(std::string())));
  return true;
}

// Makes the screen available by class name, with its two ids set through named selectors. It has
// to run before anything asks for the screen by that name.
void kvxRegisterFundFlowsScreen() {
  const char* cls = "kvxFundFlowsViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] {
    return std::static_pointer_cast<ns::Object>(std::make_shared<kvxFundFlowsViewController>());
  });
  // Only stores the id. The menu is looked up in viewDidLoad, so an id set after that has no
  // effect until SetMenuID is called.
  kvxRegisterSelector(cls, "setNsMenuID:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxFundFlowsViewController&>(o).nsMenuID = a.empty() ? std::string() : a.at(0).stringValue();
    return ns::Value();
  });
  // Read during layout, and only while the upper strip has no selection yet.
  kvxRegisterSelector(cls, "setNsFirstID:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxFundFlowsViewController&>(o).nsFirstID = a.empty() ? std::string() : a.at(0).stringValue();
    return ns::Value();
  });
}
