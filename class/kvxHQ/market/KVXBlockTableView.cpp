/*
 * Turns a choice on the ranking bar into a ranking request and shows the answer as table rows.
 * setFrame builds the bar, the table and the drop-down list and picks the first ranking; a
 * selection is stored as text in strRequestData, onRequestData takes that text apart and sends it,
 * and OnCommNotify puts the answer into ayBlockData and reloads the section. The request counter
 * ties the two ends together, since it is raised before sending and compared on arrival. The
 * section and its row frames come from data, so setNkvxMarket has to run before anything can show.
 */
#include "KVXBlockTableView.h"

#include <algorithm>

#include "KVXInitReportMarketMenu.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "ui/Gesture.h"

namespace {

constexpr const char* kBlockSectionName = "涨幅榜";
constexpr int64_t kBlockBuyMessage = 3803, kBlockSellMessage = 3804;
constexpr int64_t kBlockOpenStockMessage = 12051, kBlockMenuListMessage = 12002;

}  // namespace

KVXBlockTableView::~KVXBlockTableView() = default;

// Needs an object already owned by a shared_ptr; before that shared_from_this throws, which is why
// setFrame checks first.
std::shared_ptr<KVXBlockTableView> KVXBlockTableView::selfBlock() {
  return std::static_pointer_cast<KVXBlockTableView>(shared_from_this());
}

void KVXBlockTableView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  initData();
}

void KVXBlockTableView::initData() {
  // A counter that is already set is kept, so running this again does not go back to numbers used
  // earlier.
  if (nkvxBlockReqno == 0) nkvxBlockReqno = kReqBase;
  centerCount = nonCenCount = 0;
  registerOnQuoteChannel();
}

void KVXBlockTableView::setNkvxMarket(int64_t market) {
  nkvxMarket_ = market;
  // The ten members are mere row numbers, "0" to "9", that the row helpers work from. The figures
  // come from ayBlockData when a row is about to show.
  ns::Array members;
  for (int i = 0; i < 10; ++i) members.push_back(ns::Value(std::to_string(i)));
  // The list is replaced, not extended, so there is one section at a time and it starts unfolded.
  data.clear();
  data.push_back(ns::Value(ns::Dictionary{{"open", "1"}, {"sectionName", kBlockSectionName}, {"memberList", members}}));
  if (pTableView) pTableView->reloadData();
}

void KVXBlockTableView::SetMenuID(const std::string& menuId) {
  pMenuDict.reset();
  // The id has to be set before GetMarketMenu, which reads it.
  nsMenuID = menuId;
  pMenuDict = GetMarketMenu();
}

std::optional<ns::Dictionary> KVXBlockTableView::GetMarketMenu() const {
  if (nsMenuID.empty()) return std::nullopt;
  return kvxMarketSubMenu(std::nullopt, nsMenuID);
}

// Builds the key by which the bar finds an entry: the fourth field, "#", then the entry's id. With
// nsFirstID "12" and the entry "12|name|x|5#7" the result is "5#7#12".
std::optional<std::string> KVXBlockTableView::GetnsMenuSelData() const {
  auto entry = kvxMarketSubMenu(pMenuDict, nsFirstID);
  if (!entry) return std::nullopt;
  auto f = ns::componentsSeparatedByString(entry->get("MenuData").stringValue(), "|");
  if (f.size() < 4) {
    ns::logIf(kvxLogBitErrorRecord, "板块排行: 菜单项过短 " + nsFirstID);
    return std::nullopt;
  }
  return f[3] + "#" + f[0];
}

// Judges the menu by its first entry alone. An entry is a ranking when its fourth field has no "#"
// or a number of at least 1 after it, and the third field from the end is not "s"; so "5#7" is a
// ranking and "5#0" opens a sub-menu. out is written only when that sub-menu is found, yet the
// result is true either way, so a caller must set out beforehand.
bool KVXBlockTableView::IsHaveSubMenu(const ns::Dictionary& menu, ns::Dictionary* out) const {
  const ns::Value* list = menu.find("tradelist");
  if (!list || !list->ifArray() || list->ifArray()->empty()) return false;
  const ns::Dictionary* first = list->ifArray()->front().ifDictionary();
  if (!first) return false;
  auto f = ns::componentsSeparatedByString(first->get("MenuData").stringValue(), "|");
  if (f.size() < 4) return false;
  const std::string& p = f[3];
  const size_t hash = p.find('#');
  const int64_t n = hash == std::string::npos ? 0 : ns::textIntValue(p.substr(hash + 1));
  const bool listEntry = (hash == std::string::npos || n >= 1) && !ns::equalsIgnoreCase(f[f.size() - 3], "s");
  if (listEntry) return false;
  if (out)
    if (auto sub = kvxMarketSubMenu(pMenuDict, f[0])) *out = *sub;
  return true;
}

void KVXBlockTableView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxHqBaseView::setFrame(frame);
  // While the object is not yet owned by a shared_ptr, the frame is stored but no subviews are
  // made; they come with the next call.
  if (weak_from_this().expired()) return;
  auto self = selfBlock();
  const cg::Rect b = bounds();
  if (!pMarketView) {
    pMarketView = ui::View::make<kvxUINewMarketView>(cg::Rect(b.origin.x, b.origin.y, b.size.width, kBarHeight));
    pMarketView->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(self));
    addSubview(pMarketView);
  }
  // The menu is read again at every layout, so a menu that changed or arrived late is picked up
  // here.
  SetMenuID("4");
  nsMenuID = "4";
  const ns::Value* list = pMenuDict ? pMenuDict->find("tradelist") : nullptr;
  // A menu with a single entry counts as having nothing to choose from.
  const bool hasEntries = list && list->ifArray() && list->ifArray()->size() > 1;
  if (hasEntries) {
    pMarketView->SetMarketData(*pMenuDict);
    pMarketView->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, kBarHeight));
    // A selection made earlier survives a resize; OnDefaultMenu runs only while the bar has none.
    if (!pMarketView->currentSelection().empty()) {
      pMarketView->setSelBtIndex(pMarketView->currentSelection());
    } else {
      // Without nsFirstID the first entry is taken. With it, the bar gives the position, and an
      // entry that cannot be found leaves -1, so nothing is preselected.
      int64_t index = 0;
      if (!nsFirstID.empty()) {
        auto sel = GetnsMenuSelData();
        index = sel ? pMarketView->setSelBtIndex(*sel) : -1;
      }
      if (index >= 0) pMarketView->OnDefaultMenu(index);
    }
  } else {
    ns::logIf(kvxLogBitErrorRecord, "板块排行: 菜单\"4\"没有可选的排行");
  }
  pMarketView->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, kBarHeight));
  // A page lower than the bar gets a table of height 0 instead of a negative one.
  const cg::Rect tableFrame(b.origin.x, b.origin.y + kBarHeight, b.size.width, std::max(0.0, b.size.height - kBarHeight));
  kvxMarketPlaceTable(*this, pTableView, tableFrame, self, self);
  if (!pMenuView) {
    pMenuView = kvxUITableListView::initWithFrame(tableFrame);
    pMenuView->kvxdelegate = std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::View>(self));
    pMenuView->bLocalTitle = false;
    pMenuView->setHidden(true);
    addSubview(pMenuView);
  }
  pMenuView->setFrame(tableFrame);
  // setFrame runs many times, and without this check each run would add another pair of
  // recognizers.
  if (!swipeLeft) {
    auto swiped = kvxMarketSwipeToOwner(self);
    swipeLeft = addSwipe(2, swiped);
    swipeRight = addSwipe(1, swiped);
  }
}

void KVXBlockTableView::onSetViewRequest(bool request) {
  // The drop-down list keeps the page silent until a list entry is chosen.
  kvxHqBaseView::onSetViewRequest(pMenuView && !pMenuView->isHidden() ? false : request);
}

void KVXBlockTableView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  kvxHqBaseView::setStockInfo(stock, request && !(pMenuView && !pMenuView->isHidden()));
}

std::optional<bool> KVXBlockTableView::kvxUIMarket_DidSelectMarket(kvxUIMarketView& bar, const ns::Dictionary& selection,
                                                                   const ns::Dictionary&) {
  if (&bar != pMarketView.get() || selection.empty()) return false;
  const std::string param = selection.get("kvxParam").stringValue();
  auto f = ns::componentsSeparatedByString(selection.get("kvxMenuData").stringValue(), "|");
  // Checked before anything changes, so a rejected selection leaves the bar, the list and the
  // stored ranking as they were.
  if (ns::componentsSeparatedByString(param, "#").size() < 2 || f.size() < 2) {
    ns::logIf(kvxLogBitErrorRecord, "板块排行: 菜单项不全 " + param);
    return false;
  }
  // An entry that is too short yields empty texts here. An empty p has no "#", so without the "s"
  // flag it counts as a ranking.
  const std::string p = f.size() >= 4 ? f[3] : std::string();
  const std::string id = f.size() >= 3 ? f[0] : std::string();
  const std::string flag = f.size() >= 3 ? f[f.size() - 3] : std::string();
  const size_t hash = p.find('#');
  const int64_t n = hash == std::string::npos ? 0 : ns::textIntValue(p.substr(hash + 1));
  if ((hash == std::string::npos || n >= 1) && !ns::equalsIgnoreCase(flag, "s")) {
    pMarketView->setSelBtIndex(p + "#" + id);
    // A page its host keeps hidden stays silent: its host turns it on when it shows it.
    onSetViewRequest(!isHidden());
    if (f.size() > 4) {
      strTitle = f[1];
      // Joins the parts that onRequestData splits again: "A#3" and "5" become "A#3#5", which is
      // code A, function 3 and sort code 5.
      strRequestData = f[3] + "#" + f[4];
      onRequestData(true);
    }
    if (pMenuView) pMenuView->setHidden(true);
    return true;
  }
  // For numbers 20610 to 20613 the part before the first "#" is left out of the key: "5#20611"
  // with id 9 selects "#20611#9", while "5#0" selects "5#0#9". Such a number gets this far only
  // through the "s" flag.
  pMarketView->setSelBtIndex(n >= 20610 && n <= 20613 ? "#" + std::to_string(n) + "#" + id : p + "#" + id);
  if (pMenuView) {
    // If the sub-menu is not found, the list still opens, but empty, so entries of an earlier
    // sub-menu do not linger.
    ns::Array items;
    if (auto sub = kvxMarketSubMenu(pMenuDict, id))
      if (const ns::Value* l = sub->find("tradelist"); l && l->ifArray()) items = *l->ifArray();
    pMenuView->setAyListInfo(items);
    pMenuView->setHidden(false);
    pMenuView->reloadData();
  }
  // Covers the table's refreshes as well: with requests off, onRequestData returns at its first
  // line.
  onSetViewRequest(false);
  return true;
}

// The router gets the entry's id and its whole text. A text of fewer than four fields, or none at
// all, is sent with id "0".
std::optional<bool> KVXBlockTableView::kvxUITableListView_withMsgType(kvxUITableListView&, int64_t,
                                                                      const std::optional<std::string>& value) {
  const auto f = ns::componentsSeparatedByString(value.value_or(std::string()), "|");
  const std::string id = f.size() > 3 ? f[0] : "0";
  kvxRouterOnMsg(kBlockMenuListMessage, ns::Value(id), ns::Value(value.value_or(std::string())));
  return true;
}

void KVXBlockTableView::onRequestData(bool show) {
  if (strRequestData.empty() || !bRequest || bNOFresh) return;
  // The text reads code, function, sort code. Without a "#" both code and action stay empty, and
  // the check on action ends the request.
  const auto parts = ns::componentsSeparatedByString(strRequestData, "#");
  const std::string code = parts.size() >= 2 ? parts[0] : std::string();
  const std::string action = parts.size() >= 2 ? parts[1] : std::string();
  if (action.empty()) {
    ns::logIf(kvxLogBitErrorRecord, "板块排行: 排行没有功能号 " + strRequestData);
    return;
  }
  std::string account = "0", direction = "1";
  if (parts.size() >= 3 && !parts[2].empty()) {
    // Sort code 13 gives column 6 and direction 3; sort code 7 gives column 3 and direction 7.
    const int64_t s = ns::textIntValue(parts[2]);
    account = std::to_string(s / 2);
    // The code's last digit as it stands (not the 0/1 of the ranking list screen).
    direction = std::to_string(s % 10);
  }
  // Returning here leaves the counter and ayRankRequest untouched, so an answer still on its way
  // to the previous request is accepted.
  auto channel = kvxMoblieStockComm::getSharehqInstance();
  if (!channel) return;
  ayRankRequest.clear();
  // The first number sent after a fresh start is 1025. Going back at 0xFFFE keeps the counter
  // clear of 0, which initData takes as not yet set.
  nkvxBlockReqno = nkvxBlockReqno >= 0xFFFE ? kReqBase : static_cast<uint16_t>(nkvxBlockReqno + 1);
  ns::Dictionary d = kvxMarketRankRequest(kvxMakeReqno(kvxReceiverKey(), nkvxBlockReqno), direction, account, code);
  // Kept for more(), which opens the full ranking from these same values.
  ayRankRequest.push_back(ns::Value(ns::Dictionary{
      {"Direction", direction}, {"AccountIndex", account}, {"StockCode", code}, {"Action", action}, {"Name", strTitle}}));
  channel->onSendDataAction(action, d, show);
}

std::optional<uint64_t> KVXBlockTableView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // 0 means that the answer was not for this page, or was overtaken by a newer request; 1 means
  // that it was dealt with, errors included.
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxBlockReqno)) return 0;
  // A failed answer has no rows: the rows shown before stay.
  if (const int32_t error = answer->GetErrorNo(); error < 0) {
    ns::logIf(kvxLogBitErrorRecord, "板块排行: 应答出错 " + std::to_string(error));
    return 1;
  }
  // Rows and security types are filled together and belong to each other by index.
  GetHQRecevData(*answer, &ayBlockData, &ayStockType);
  ns::Array kinds;
  for (const auto& k : ayStockType) kinds.push_back(ns::Value(k));
  // A copy of the types for stockForRow, which looks them up by row number.
  dicType.set("RangType", ns::Value(std::move(kinds)));
  // Before setNkvxMarket the table has no section 0 to reload; the rows are kept and show once it
  // has one.
  if (pTableView && !data.empty()) pTableView->reloadSections({0}, ui::TableViewRowAnimation::None);
  return 1;
}

void KVXBlockTableView::open(KVXHSHeaderView& header) {
  kvxMarketToggleSection(header, data, pTableView.get(), ui::TableViewRowAnimation::None);
}

void KVXBlockTableView::more(ui::Button& button) {
  // The section's own index in every market (the one section's button must open the list).
  const int64_t index = button.tag() - 100;
  if (index < 0 || index >= static_cast<int64_t>(ayRankRequest.size())) return;
  const ns::Dictionary* req = ayRankRequest[static_cast<size_t>(index)].ifDictionary();
  if (req) kvxMarketOpenMore(pStockInfo, *req);
}

ns::Array KVXBlockTableView::getSendStockArray(const ns::Array& rows) const {
  ns::Array out;
  size_t i = 0;
  for (const auto& v : rows) {
    const ns::Dictionary* d = v.ifDictionary();
    if (!d) continue;
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockName(kvxMarketCellValue(*d, "Name"));
    s->setStockCode(kvxMarketCellValue(*d, "Code"));
    // A row without a matching type keeps the type of a new kvxStockInfo.
    if (i < ayStockType.size()) s->setStockType(static_cast<int32_t>(ns::textIntValue(ayStockType[i])));
    out.push_back(ns::Value(s));
    ++i;
  }
  return out;
}

// Returns null for a row outside the last answer and for one whose "Code" cell has no "value". A
// tap on such a row opens nothing.
kvxStockInfoPtr KVXBlockTableView::stockForRow(int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(ayBlockData.size())) return nullptr;
  const ns::Dictionary* d = ayBlockData[static_cast<size_t>(row)].ifDictionary();
  if (!d) return nullptr;
  const ns::Value* code = d->find("Code");
  if (!code || !code->isDictionary() || !code->dictionary().contains("value")) return nullptr;
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockName(kvxMarketCellValue(*d, "Name"));
  s->setStockCode(kvxMarketCellValue(*d, "Code"));
  if (const ns::Value* kinds = dicType.find("RangType"); kinds && kinds->ifArray() &&
                                                         static_cast<size_t>(row) < kinds->ifArray()->size())
    s->setStockType(static_cast<int32_t>(ns::textIntValue((*kinds->ifArray())[static_cast<size_t>(row)].stringValue())));
  return s;
}

void KVXBlockTableView::swipeButtonTriggered(ui::TableViewCell& cell, int64_t index) {
  kvxStockInfoPtr stock;
  // The row is looked up when the button is pressed, as a reload may have moved the cell. A cell
  // the table no longer knows leaves stock null.
  if (pTableView)
    if (auto ip = pTableView->indexPathForCell(&cell); ip && ip->section == 0) stock = stockForRow(ip->row);
  kvxMarketSwipeButton(cell, index, stock, kBlockBuyMessage, kBlockSellMessage);
}

void KVXBlockTableView::HiddenQuickSell(ui::TableViewCell& asking) {
  kvxMarketHideOtherQuickSell(pTableView.get(), asking);
}

// Section 0 counts the rows of the last answer, not the ten members, and is empty before the first
// one. Folding does not change this count.
int64_t KVXBlockTableView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section == 0) return static_cast<int64_t>(ayBlockData.size());
  if (section < 0 || section >= static_cast<int64_t>(data.size())) return 0;
  const ns::Value* members = data[static_cast<size_t>(section)].dictionary().find("memberList");
  return members && members->ifArray() ? static_cast<int64_t>(members->ifArray()->size()) : 0;
}

std::optional<double> KVXBlockTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return kvxMarketMemberRowHeight(data, ip);
}

ui::ViewPtr KVXBlockTableView::viewForHeaderInSection(ui::TableView& table, int64_t section) {
  return kvxMarketSectionHeader(headers_, table, data, section, std::static_pointer_cast<KVXHSHeaderDelegate>(selfBlock()));
}

// Null until the table has asked for that section's header.
KVXHSHeaderView* KVXBlockTableView::headerForSection(int64_t section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second.get();
}

ui::TableViewCellPtr KVXBlockTableView::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return kvxMarketMemberRow(cells_, data, ip, pTableView,
                            std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::View>(selfBlock())));
}

// Fills in the figures each time a row appears, because the cells in cells_ are built from data
// and not from the answer.
void KVXBlockTableView::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& ip) {
  if (ip.section != 0) return;
  const ns::Dictionary* row = ip.row >= 0 && ip.row < static_cast<int64_t>(ayBlockData.size())
                                  ? ayBlockData[static_cast<size_t>(ip.row)].ifDictionary() : nullptr;
  kvxShowSwipeQuoteRow(cell, "Range", row);
}

void KVXBlockTableView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Comes first, so that a tap which closes an open quick-sell row does not also open a security.
  if (kvxMarketTapClosesQuickSell(table, ip)) return;
  if (ip.section != 0) return;
  if (auto stock = stockForRow(ip.row)) kvxRouterOnMsg(kBlockOpenStockMessage, ns::Value(stock), ns::Value(ayBlockData));
}

void KVXBlockTableView::scrollViewDidScroll(ui::ScrollView& sv) {
  kvxMarketFollowTopInset(sv);
}

void kvxRegisterBlockTableView() { kvxRegisterMarketTablePage<KVXBlockTableView>("KVXBlockTableView", 0); }
