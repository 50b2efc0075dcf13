/*
 * Laying out the page fills the market bar from the menu and selects an entry, whose sub-menu
 * supplies up to three rankings to request. Each request gets its section's next number and leaves
 * a rank record behind; the answer is matched by that number and fills the section's rows and
 * stock types. Table callbacks, row taps and the "more" button then read those rows and records.
 * The section index 0 to 2 ties all of these arrays together, so their order must stay the same
 * everywhere.
 */
#include "KVXFundFlowTableView.h"

#include <algorithm>

#include "KVXInitReportMarketMenu.h"
#include "kvxLogFile.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxMainViewController.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxTradeRouting.h"
#include "kvxUIReportViewController_iphone.h"
#include "kvxUserStock.h"
#include "ui/Gesture.h"

namespace {

constexpr const char* kFlowSectionNames[3] = {"今日明细", "今日增仓", "3日增仓"};
// The keys in dicType under which each section's stock types are kept, in the same section order
// as the names above.
constexpr const char* kFlowKindKeys[3] = {"RangType", "HSType", "RankType"};
constexpr int64_t kFlowBuyMessage = 3803, kFlowSellMessage = 3804, kFlowOpenStockMessage = 12051;

// For these four actions the request carries the user's own stock list instead of a code from the
// menu.
bool flowIsWatchAction(int64_t n) { return n >= 20610 && n <= 20613; }

}  // namespace

KVXFundFlowTableView::~KVXFundFlowTableView() = default;

// Works only while a shared_ptr owns the page; otherwise shared_from_this throws. That is why
// setFrame tests weak_from_this before calling it.
std::shared_ptr<KVXFundFlowTableView> KVXFundFlowTableView::selfFlow() {
  return std::static_pointer_cast<KVXFundFlowTableView>(shared_from_this());
}

// Differs from initData only in the case of one letter: this is the base class's hook, which runs
// the base part first and then the page's own reset.
void KVXFundFlowTableView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  initData();
}

void KVXFundFlowTableView::initData() {
  reqno_ = kReqBases;
  centerCount = nonCenCount = 0;
  data.clear();
  // Three empty records are put in at once because onRequestData assigns by index. An empty one
  // means that nothing has been requested yet.
  ayRankRequest = ns::Array(3, ns::Value(ns::Dictionary{}));
  dicType = ns::Dictionary{};
  setNkvxMarket(12004);
  registerOnQuoteChannel();
}

// Besides storing the number this rebuilds all three sections as open, so a section the user had
// closed opens again. The ten members "0" to "9" are only placeholders for rows; the quotes are
// kept in the arrays behind rowsOf.
void KVXFundFlowTableView::setNkvxMarket(int64_t market) {
  nkvxMarket_ = market;
  ns::Array members;
  for (int i = 0; i < 10; ++i) members.push_back(ns::Value(std::to_string(i)));
  data.clear();
  for (const char* name : kFlowSectionNames)
    data.push_back(ns::Value(ns::Dictionary{{"open", "1"}, {"sectionName", name}, {"memberList", members}}));
  if (pTableView) pTableView->reloadData();
}

void KVXFundFlowTableView::SetMenuID(const std::string& menuId) {
  pMenuDict.reset();
  nsMenuID = menuId;
  pMenuDict = GetMarketMenu();
}

std::optional<ns::Dictionary> KVXFundFlowTableView::GetMarketMenu() const {
  if (nsMenuID.empty()) return std::nullopt;
  return kvxMarketSubMenu(std::nullopt, nsMenuID);
}

// Turns the entry of nsFirstID into the text by which the bar knows its buttons: fields
// "42|a|b|18016#20196|c" give "18016#20196#42". With no such entry, or fewer than four fields, it
// returns nothing and setFrame falls back to the default.
std::optional<std::string> KVXFundFlowTableView::GetnsMenuSelData() const {
  auto entry = kvxMarketSubMenu(pMenuDict, nsFirstID);
  if (!entry) return std::nullopt;
  auto f = ns::componentsSeparatedByString(entry->get("MenuData").stringValue(), "|");
  if (f.size() <= 2 || f.size() < 4) return std::nullopt;
  return f[3] + "#" + f[0];
}

// The pointer leads into ayRankRequest, so don't hold it across onRequestData, which replaces the
// records.
const ns::Dictionary* KVXFundFlowTableView::rankRecord(size_t section) const {
  if (section >= ayRankRequest.size()) return nullptr;
  const ns::Dictionary* d = ayRankRequest[section].ifDictionary();
  return d && !d->empty() ? d : nullptr;
}

// May run many times: the bar and the swipe recognizers are made once and later calls only place
// them again. Empty frames are ignored, so nothing is built before the page has a size.
void KVXFundFlowTableView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxHqBaseView::setFrame(frame);
  if (weak_from_this().expired()) return;
  auto self = selfFlow();
  const cg::Rect b = bounds();
  const cg::Rect barFrame(b.origin.x, b.origin.y, b.size.width, kBarHeight);
  if (!pMarketView) {
    pMarketView = ui::View::make<kvxUINewMarketView>(barFrame);
    pMarketView->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(self));
    addSubview(pMarketView);
  }
  pMarketView->setFrame(barFrame);
  SetMenuID("13");
  nsMenuID = "13";
  const ns::Value* list = pMenuDict ? pMenuDict->find("tradelist") : nullptr;
  // At least two entries are needed, since the default below is index 1.
  if (list && list->ifArray() && list->ifArray()->size() > 1) {
    pMarketView->SetMarketData(*pMenuDict);
    pMarketView->setFrame(barFrame);
    // On a later layout the market already chosen is only marked again; the default is not opened
    // over it.
    if (!pMarketView->currentSelection().empty()) {
      pMarketView->setSelBtIndex(pMarketView->currentSelection());
    } else {
      std::optional<std::string> sel = nsFirstID.empty() ? std::nullopt : GetnsMenuSelData();
      // Without a first market the second entry is the page's default.
      const int64_t index = sel ? pMarketView->setSelBtIndex(*sel) : 1;
      // A negative index means the bar has no button for the wanted selection, and then no entry
      // is opened.
      if (index >= 0) pMarketView->OnDefaultMenu(index);
    }
  } else {
    ns::logIf(kvxLogBitErrorRecord, "资金流向: 菜单\"13\"没有可选的市场");
  }
  pMarketView->setFrame(barFrame);
  // A frame lower than the bar, such as 20 against 35, gives the table height 0 and not a negative
  // one.
  const cg::Rect tableFrame(b.origin.x, b.origin.y + kBarHeight, b.size.width, std::max(0.0, b.size.height - kBarHeight));
  kvxMarketPlaceTable(*this, pTableView, tableFrame, self, self);
  // swipeLeft stands for both recognizers. Without this test each layout would add another pair.
  if (!swipeLeft) {
    auto swiped = kvxMarketSwipeToOwner(self);
    swipeLeft = addSwipe(2, swiped);
    swipeRight = addSwipe(1, swiped);
  }
}

// Returns false for a selection it does not take: another bar, missing data, or an entry ruled out
// by its action and flag. Otherwise it marks the button and loads the three rankings of the
// entry's sub-menu.
std::optional<bool> KVXFundFlowTableView::kvxUIMarket_DidSelectMarket(kvxUIMarketView& bar, const ns::Dictionary& selection,
                                                                      const ns::Dictionary&) {
  if (&bar != pMarketView.get() || selection.empty()) return false;
  const auto param = ns::componentsSeparatedByString(selection.get("kvxParam").stringValue(), "#");
  const auto f = ns::componentsSeparatedByString(selection.get("kvxMenuData").stringValue(), "|");
  if (param.size() < 2 || f.size() < 2) return false;
  const std::string p = f.size() >= 4 ? f[3] : std::string();
  const std::string id = f.size() >= 3 ? f[0] : std::string();
  // Counted from the end: with five fields this is f[2], with four f[1].
  const std::string flag = f.size() >= 3 ? f[f.size() - 3] : std::string();
  const auto pp = ns::componentsSeparatedByString(p, "#");
  const int64_t n = pp.size() > 1 ? ns::textIntValue(pp[1]) : 0;
  // An entry passes if it has no action of its own or if its flag is "s". So "18016#20196" gives n
  // = 20196 and is taken only with the flag.
  if (!(n < 1 || ns::equalsIgnoreCase(flag, "s"))) return false;
  // The marked text must match the bar's own. For the own-stock actions the code is left out, as
  // in "#20610#42"; for others it is "18016#20196#42".
  pMarketView->setSelBtIndex(flowIsWatchAction(n) ? "#" + std::to_string(n) + "#" + id : p + "#" + id);
  auto sub = kvxMarketSubMenu(std::nullopt, id);
  const ns::Value* list = sub ? sub->find("tradelist") : nullptr;
  // With fewer than two entries the selection counts as handled but starts no request.
  if (!list || !list->ifArray() || list->ifArray()->size() <= 1) return true;
  ayMarketData.clear();
  for (const auto& v : *list->ifArray()) {
    const ns::Dictionary* e = v.ifDictionary();
    if (!e) continue;
    auto g = ns::componentsSeparatedByString(e->get("MenuData").stringValue(), "|");
    // Joins code, action and sort code: "18016#20196" and "18" become "18016#20196#18", which
    // onRequestData takes apart again. The position in the list decides the section.
    if (g.size() > 4) ayMarketData.push_back(g[3] + "#" + g[4]);
  }
  onRequestData(true);
  return true;
}

void KVXFundFlowTableView::onRequestData(bool show) {
  // bNOFresh holds requests back while a row is swiped open, because an answer would reload the
  // section under the user's finger.
  if (ayMarketData.empty() || !bRequest || bNOFresh) return;
  auto channel = kvxMoblieStockComm::getSharehqInstance();
  if (!channel) return;
  std::string account = "0", direction = "1";
  for (size_t k = 0; k < 3; ++k) {
    // The sum is computed as int, so it cannot wrap to 0 by itself: 65533 goes to 65534, and from
    // there the section returns to its own base.
    reqno_[k] = reqno_[k] + 1 >= 65535 ? kReqBases[k] : static_cast<uint16_t>(reqno_[k] + 1);
    const std::string reqno = kvxMakeReqno(kvxReceiverKey(), reqno_[k]);
    // The counter has already moved on at this point, so a late answer for the previous market no
    // longer matches, even if this section now sends nothing.
    if (k >= ayMarketData.size()) continue;
    const auto parts = ns::componentsSeparatedByString(ayMarketData[k], "#");
    if (parts.size() < 2 || parts[1].empty()) continue;
    if (parts.size() >= 3 && !parts[2].empty()) {
      const int64_t v = ns::textIntValue(parts[2]);
      // Two sort codes share a column: 18 and 19 both give 9, and only the direction differs.
      account = std::to_string(v / 2);
      // The last digit as it stands, as the sector tables send it.
      direction = std::to_string(v % 10);
    }
    const std::string code = flowIsWatchAction(ns::textIntValue(parts[1])) ? kvxUserStock::GetNSUserStock() : parts[0];
    ns::Dictionary d = kvxMarketRankRequest(reqno, direction, account, code);
    // The record stays with its own section, so "more" and taps never read a neighbour's.
    ayRankRequest[k] = ns::Value(ns::Dictionary{{"Direction", direction}, {"AccountIndex", account}, {"StockCode", code},
                                                {"Action", parts[1]}, {"Name", kFlowSectionNames[k]}});
    // Sent after the record is stored, so the record is in place whenever the answer comes.
    channel->onSendDataAction(parts[1], d, show);
  }
}

// Returns 1 in every case, also for a null answer or one that matches none of the three counters;
// such answers change nothing.
std::optional<uint64_t> KVXFundFlowTableView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 1;
  for (size_t k = 0; k < 3; ++k) {
    if (!answer->IsIphoneKey(kvxReceiverKey(), reqno_[k])) continue;
    // A failed answer keeps the section's rows.
    if (const int32_t error = answer->GetErrorNo(); error < 0) {
      ns::logIf(kvxLogBitErrorRecord,
                std::string("资金流向: 应答出错 ") + kFlowSectionNames[k] + " " + std::to_string(error));
      return 1;
    }
    // ayStockType is shared and overwritten by each section's answer. The types are therefore
    // copied to dicType under the section's key, where stockForRow looks them up by row.
    GetHQRecevData(*answer, &rowsOf(k), &ayStockType);
    ns::Array kinds;
    for (const auto& t : ayStockType) kinds.push_back(ns::Value(t));
    dicType.set(kFlowKindKeys[k], ns::Value(std::move(kinds)));
    if (pTableView) pTableView->reloadSections({static_cast<int64_t>(k)}, ui::TableViewRowAnimation::None);
    return 1;
  }
  return 1;
}

void KVXFundFlowTableView::open(KVXHSHeaderView& header) {
  kvxMarketToggleSection(header, data, pTableView.get(), ui::TableViewRowAnimation::Fade);
}

void KVXFundFlowTableView::more(ui::Button& button) {
  // The section's own ranking in every market.
  const int64_t index = button.tag() - 100;
  if (index < 0) return;
  const ns::Dictionary* req = rankRecord(static_cast<size_t>(index));
  if (req) kvxMarketOpenMore(pStockInfo, *req);
}

// Gives null if the row does not exist or its "Code" cell has no value, so callers must check. A
// missing or empty type does not prevent the stock: it just keeps its default type.
kvxStockInfoPtr KVXFundFlowTableView::stockForRow(size_t section, int64_t row) const {
  const ns::Array& rows = section == 0 ? ayJRMXData : section == 1 ? ayJRZCData : ay3RZCData;
  if (section > 2 || row < 0 || row >= static_cast<int64_t>(rows.size())) return nullptr;
  const ns::Dictionary* d = rows[static_cast<size_t>(row)].ifDictionary();
  if (!d) return nullptr;
  const ns::Value* code = d->find("Code");
  if (!code || !code->isDictionary() || code->dictionary().empty() || !code->dictionary().contains("value")) return nullptr;
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockName(kvxMarketCellValue(*d, "Name"));
  s->setStockCode(kvxMarketCellValue(*d, "Code"));
  if (const ns::Value* kinds = dicType.find(kFlowKindKeys[section]); kinds && kinds->ifArray() &&
                                                                      static_cast<size_t>(row) < kinds->ifArray()->size()) {
    const std::string kind = (*kinds->ifArray())[static_cast<size_t>(row)].stringValue();
    if (!kind.empty()) s->setStockType(static_cast<int32_t>(ns::textIntValue(kind)));
  }
  return s;
}

// The section and row are looked up at the moment of the tap. For a cell the table no longer
// shows, the stock stays null and is passed on like that.
void KVXFundFlowTableView::swipeButtonTriggered(ui::TableViewCell& cell, int64_t index) {
  kvxStockInfoPtr stock;
  if (pTableView)
    if (auto ip = pTableView->indexPathForCell(&cell); ip && ip->section >= 0 && ip->section <= 2)
      stock = stockForRow(static_cast<size_t>(ip->section), ip->row);
  kvxMarketSwipeButton(cell, index, stock, kFlowBuyMessage, kFlowSellMessage);
}

void KVXFundFlowTableView::HiddenQuickSell(ui::TableViewCell& asking) {
  kvxMarketHideOtherQuickSell(pTableView.get(), asking);
}

// Counts the rows received, not the placeholder members, so a section is empty until its first
// answer. Closing a section acts through the row height instead.
int64_t KVXFundFlowTableView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section > 2) return 0;
  return static_cast<int64_t>(rowsOf(static_cast<size_t>(section)).size());
}

std::optional<double> KVXFundFlowTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return kvxMarketMemberRowHeight(data, ip);
}

ui::ViewPtr KVXFundFlowTableView::viewForHeaderInSection(ui::TableView& table, int64_t section) {
  return kvxMarketSectionHeader(headers_, table, data, section, std::static_pointer_cast<KVXHSHeaderDelegate>(selfFlow()));
}

// Headers are entered as the table asks for them, so this is null for a section not shown yet.
KVXHSHeaderView* KVXFundFlowTableView::headerForSection(int64_t section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second.get();
}

// Supplies only the cell; the quotes are put in by willDisplayCell, which reads the section's
// current rows.
ui::TableViewCellPtr KVXFundFlowTableView::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return kvxMarketMemberRow(cells_, data, ip, pTableView,
                            std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::View>(selfFlow())));
}

void KVXFundFlowTableView::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& ip) {
  if (ip.section < 0 || ip.section > 2) return;
  const ns::Array& rows = rowsOf(static_cast<size_t>(ip.section));
  // An index beyond the rows gives a null row, which is handed on instead of reading past the
  // array.
  const ns::Dictionary* row = ip.row >= 0 && ip.row < static_cast<int64_t>(rows.size())
                                  ? rows[static_cast<size_t>(ip.row)].ifDictionary() : nullptr;
  kvxShowSwipeQuoteRow(cell, "Range", row);
}

// The order of the checks decides what a tap does: it first closes an open quick-sell row and does
// nothing else, then tries the member list for the section's action, and only if that declines
// opens the detail screen.
void KVXFundFlowTableView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (kvxMarketTapClosesQuickSell(table, ip)) return;
  if (ip.section < 0 || ip.section > 2) return;
  const size_t section = static_cast<size_t>(ip.section);
  auto stock = stockForRow(section, ip.row);
  if (!stock) return;
  const ns::Dictionary* req = rankRecord(section);
  // Without a record the action is empty, and the tap is still offered to openMemberList before
  // the detail screen.
  const std::string action = req ? req->get("Action").stringValue() : std::string();
  if (kvxUIReportViewController_iphone::openMemberList(stock, action).has_value()) return;
  kvxRouterOnMsg(kFlowOpenStockMessage, ns::Value(stock), ns::Value(rowsOf(section)));
}

void KVXFundFlowTableView::scrollViewDidScroll(ui::ScrollView& sv) {
  kvxMarketFollowTopInset(sv);
}

void kvxRegisterFundFlowTableView() { kvxRegisterMarketTablePage<KVXFundFlowTableView>("KVXFundFlowTableView", 0); }
