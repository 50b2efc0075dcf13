/*
 * Shows the followed stocks in four columns: name, current price, follow price and gain ratio. The
 * list kept by kvxAttentionStock drives everything here: the placeholder rows, the codes sent with
 * a request, the push registration and the choice between table and empty view. Data goes from
 * onRequestData to the quote channel and comes back through OnCommNotify, which joins the answered
 * rows to the followed list and works out the ratio. dataArray and ayStockType describe the same
 * rows by index, so they have to be cleared and filled together.
 */
#include "KVXAttentionStockTableView.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXPriceData.h"
#include "foundation/DecimalNumber.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxAttentionStock.h"
#include "kvxAutoPushObj.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxStockInfo.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIImagePrivate.h"

namespace {

// One column's entry in a row: the text under "value", the colour under "color", boxed as an
// object so that an ns::Value can hold it.
ns::Value attenEntry(const std::string& text, const cg::Color& c) {
  return ns::Value(ns::Dictionary{{"value", ns::Value(text)},
                                  {"color", ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<kvxColorObj>(c)))}});
}

// Anything but text reads as an empty string, so callers need no check of their own.
std::string attenTextOf(const ns::Dictionary& d, const char* key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : std::string();
}

}  // namespace

// --- placeholder -------------------------------------------------------------------------

kvxEmptyAttenStock::kvxEmptyAttenStock(const cg::Rect& frame) : ui::View(frame) {
  pLblInfo = std::make_shared<ui::Label>();
  pLblInfo->setText("暂无关注股票");
  pLblInfo->setTextAlignment(cg::TextAlignment::Center);
  pLblInfo->setFont(cg::Font("HelveticaNeue", 16));
  pLblInfo->setBackgroundColor(cg::Color::clear());
  addSubview(pLblInfo);
  // The base constructor cannot reach this class's override, so the label gets its place and text
  // colour from this call, which has to come after the label is made.
  setFrame(frame);
}

void kvxEmptyAttenStock::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  if (frame.size.width <= 0 || frame.size.height <= 0 || !pLblInfo) return;
  cg::ImagePtr img = imageKvxNamed("kvxEmptyViewAdd.png");
  // The image is only measured, to keep the label below its space. Without an image the height
  // counts as 50, which puts the label's top at 10 + 65 + 50 + 10 = 135.
  double h = img && img->size().height > 0 ? img->size().height : 50;
  pLblInfo->setFrame(cg::Rect(0, 10 + 65 + h + 10, frame.size.width, 50));
  pLblInfo->setTextColor(kvxThemeTextColorLabel());
}

void kvxEmptyAttenStock::OnBtnAdd() { kvxRouterOnMsg(12057, ns::Value(), ns::Value()); }

// --- table -------------------------------------------------------------------------------

void KVXAttentionStockTableView::startRequests(bool request) {
  std::string list = kvxAttentionStock::GetNSAttentionStock();
  if (list.empty()) {
    // Nothing followed: requesting goes on all the same, and the request empties the rows.
    bRequest = request;
    // Works only once bRequest is set, as onRequestData returns at once while it is false.
    if (request) onRequestData(true);
    return;
  }
  setStockCode(list, request);
}

void KVXAttentionStockTableView::initDataArray() {
  // Placeholder rows from the followed list (not the watch list).
  dataArray.clear();
  ayStockType.clear();
  for (const auto& v : kvxAttentionStock::GetAttentionStockArray()) {
    const ns::Dictionary& d = v.dictionary();
    std::string kind = attenTextOf(d, "StockType");
    // The follow price and ratio columns are absent until an answer brings them.
    ns::Dictionary row{{"Name", ns::Value(ns::Dictionary{{"value", ns::Value(attenTextOf(d, "Name"))}})},
                       {"Code", ns::Value(ns::Dictionary{{"value", ns::Value(attenTextOf(d, "Code"))}})},
                       {"NewPrice", ns::Value(ns::Dictionary{{"value", ns::Value("--")}})},
                       {"StockType", ns::Value(kind)}};
    dataArray.push_back(ns::Value(std::move(row)));
    // A blank type is stored as "0" rather than skipped, which keeps the index in step with
    // dataArray.
    ayStockType.push_back(kind.empty() ? "0" : kind);
  }
}

void KVXAttentionStockTableView::setFrame(const cg::Rect& frame) {
  KVXUserStockTableView::setFrame(frame);
  // The empty view is sized in layoutSubviews, so a new frame has to ask for a layout.
  setNeedsLayout();
}

void KVXAttentionStockTableView::layoutSubviews() {
  KVXUserStockTableView::layoutSubviews();
  // The watch list's own empty-list button has no place here.
  removeAddButton();
  if (!pEmptyAView) {
    pEmptyAView = std::make_shared<kvxEmptyAttenStock>(bounds());
    addSubview(pEmptyAView);
  }
  pEmptyAView->setFrame(bounds());
  pEmptyAView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  // Judged by the followed list and not by dataArray: with three stocks followed and no rows yet,
  // the table stays uncovered.
  pEmptyAView->setHidden(!kvxAttentionStock::GetAttentionStockArray().empty());
  if (pEmptyView) pEmptyView->setHidden(true);
}

void KVXAttentionStockTableView::onSetViewRequest(bool request) {
  // Calls kvxHqBaseView by name, past KVXUserStockTableView, so that the channel and push
  // registration below use the followed list.
  kvxHqBaseView::onSetViewRequest(request);
  if (request) {
    registerOnQuoteChannel();
    if (kvxAutoPushSwitch.load() != 0)
      kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString(kvxAttentionStock::GetNSAttentionStock(), selfPtr());
  } else {
    unregisterFromQuoteChannel();
  }
}

void KVXAttentionStockTableView::onRequestData(bool show) {
  if (!bRequest) return;
  ns::Array followed = kvxAttentionStock::GetAttentionStockArray();
  if (followed.empty()) {
    dataArray.clear();
    ayStockType.clear();
    if (pTableView) pTableView->reloadData();
    return;
  }
  auto [account, direction] = sortFields();
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  d.set("AccountIndex", account);
  d.set("Direction", direction);
  d.set("DeviceType", "0");
  d.set("Lead", "1");
  d.set("StartPos", "0");
  d.set("StockIndex", "1");
  d.set("NewMarketNo", "0");
  // Starting at 0 and asking for as many rows as are followed (7 stocks give "7") covers the list
  // in one request, with no paging.
  d.set("MaxCount", std::to_string(followed.size()));
  d.set("Grid", kvxAttentionStock::GetNSAttentionStock());
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("60", d, show);
}

// Returns 0 for an answer that is not this table's, and 1 for one it has taken, even if no rows
// came of it.
std::optional<uint64_t> KVXAttentionStockTableView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !isOwnAnswer(answer)) return 0;
  dataArray.clear();
  ayStockType.clear();
  if (answer->GetAction() != 60) return 1;
  ns::Array rows;
  GetHQRecevData(*answer, &rows, &ayStockType);
  ns::Array followed = kvxAttentionStock::GetAttentionStockArray(true);
  for (auto& v : rows) {
    ns::Dictionary& row = v.mutableDictionary();
    std::string code = kvxRowValue(row, "Code");
    int64_t kind = ns::textIntegerValue(row.get("StockType").text());
    auto it = std::find_if(followed.begin(), followed.end(), [&](const ns::Value& f) {
      const ns::Dictionary& fd = f.dictionary();
      // The code alone does not identify a stock, so the type must agree too, compared as integers
      // and not as text.
      return attenTextOf(fd, "Code") == code && ns::textIntegerValue(attenTextOf(fd, "StockType")) == kind;
    });
    // An unmatched row stays, without the two added columns; erasing it would shift the later rows
    // against ayStockType.
    if (it == followed.end()) continue;
    std::string atten = attenTextOf(it->dictionary(), "attenPrice");
    row.set("attenPrice", attenEntry(atten, cg::Color::white()));
    // Exact decimals from the texts; a follow price of 0 (or no number) has no ratio.
    auto now = ns::DecimalNumber::fromText(kvxRowValue(row, "NewPrice"));
    auto base = ns::DecimalNumber::fromText(atten);
    std::optional<ns::DecimalNumber> ratio;
    // Multiplying before the rounding division keeps two decimals of the percentage itself: 4
    // against a follow price of 3 gives 100 / 3 = 33.33, where dividing first would leave 0.33 and
    // so 33.
    if (now && base && !base->isZero()) ratio = now->subtract(*base).multiply(100).divide(*base, 2);
    if (!ratio) {
      row.set("yingKuiLv", attenEntry("--", kvxColorForYingKuiLv(0)));
      continue;
    }
    std::string text = ratio->text();
    // The minus is dropped and the colour alone tells a loss: -3.25 is shown as "3.25%" in the
    // colour for -1.
    if (!text.empty() && text[0] == '-') text.erase(0, 1);
    row.set("yingKuiLv", attenEntry(text + "%", kvxColorForYingKuiLv(static_cast<float>(ratio->sign()))));
  }
  dataArray = std::move(rows);
  if (pTableView) pTableView->reloadData();
  setTitleShow();
  return 1;
}

int64_t KVXAttentionStockTableView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(dataArray.size());
}

ui::ViewPtr KVXAttentionStockTableView::viewForHeaderInSection(ui::TableView& t, int64_t) {
  if (nShowInQuote == 0) return nullptr;
  // Four equal columns, the right-aligned ones cut short to leave a gap: at a width of 360, d is
  // 90 and the price title runs from 90 to 155.
  double d = t.bounds().size.width / 4;
  auto v = std::make_shared<ui::View>(cg::Rect(0, 0, 4 * d, 30));
  v->setBackgroundColor(kvxThemeBackgroundColorSection());
  cg::Color title = kvxCurrentThemeIndex() == 1 ? cg::Color::black() : cg::Color::gray();
  // An action of 1 sorts through priceRank, 2 through rank, and 0 leaves the title without a
  // response to taps.
  auto add = [&](const cg::Rect& r, const std::string& text, int64_t tag, ui::ContentHorizontalAlignment a, int action) {
    auto b = std::make_shared<ui::Button>(r);
    b->setTag(tag);
    b->setTitle(text, ui::ControlStateNormal);
    b->setTitleColor(title, ui::ControlStateNormal);
    b->titleLabel()->setFont(cg::Font::systemFont(14));
    b->contentHorizontalAlignment = a;
    if (action == 1) b->addTarget(this, [this](ui::Control&, const ui::Event*) { priceRank(); }, ui::ControlEventTouchUpInside);
    if (action == 2) b->addTarget(this, [this](ui::Control&, const ui::Event*) { rank(); }, ui::ControlEventTouchUpInside);
    v->addSubview(b);
  };
  add(cg::Rect(12, 0, d, 30), "名称", 4667, ui::ContentHorizontalAlignment::Left, 1);
  add(cg::Rect(d, 0, d - 25, 30), "当前价", 4668, ui::ContentHorizontalAlignment::Right, 1);
  add(cg::Rect(2 * d, 0, d - 25, 30), "关注价", 0, ui::ContentHorizontalAlignment::Right, 0);
  // The title is made from rankType when the header is built, so a changed sort shows once the
  // header is built again.
  add(cg::Rect(3 * d, 0, d - 20, 30), makeChangeTitle("盈亏率", rankType), 0, ui::ContentHorizontalAlignment::Right, 2);
  return v;
}

ui::TableViewCellPtr KVXAttentionStockTableView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // The keys follow the order of the header's titles; change both together.
  auto cell = rowCell(t, ip, {"Name", "NewPrice", "attenPrice", "yingKuiLv"});
  size_t row = static_cast<size_t>(ip.row);
  // OnCommNotify can clear dataArray before the table counts its rows again, so the index is
  // checked, and a cell without a row is blanked.
  if (row < dataArray.size()) {
    cell->setNsSection("yingKuiLv|1");
    cell->setCellContent(dataArray[row].dictionary(), "yingKuiLv|1");
  } else {
    cell->setCellContent(std::nullopt, "");
  }
  cell->setNeedsLayout();
  return cell;
}

void KVXAttentionStockTableView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  openDetailOfRow(t, ip, false);
}
