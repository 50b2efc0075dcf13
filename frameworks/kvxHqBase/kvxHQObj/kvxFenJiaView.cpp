/*
 * Requests and shows the quantity at each price of one security (function 35) as a two-column
 * table with a bar between the columns. Each accepted answer replaces the previous list: its
 * 8-byte records are decoded into ayData_, turned into coloured text cells in ayReortData_, then
 * sorted and, when scrolling is off, cut to a window of rows. The table callbacks read only
 * ayReortData_, and dMaxAmout, the greatest quantity of the list, scales the bars. Taps on the
 * header buttons change sortType and reorder the rows held without a new request. initdata() has
 * to run before answers can be displayed, since it creates the table.
 */
#include "kvxFenJiaView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxZJAccountInfo.h"

namespace {

// Either sign is enough, so a code starting with H or h counts even when the kind is not set. The
// empty check has to precede the look at the first character.
bool isHKSecurity(const kvxStockInfo& s) {
  int32_t k = s.stockType();
  const std::string& code = s.stockCode();
  return kvxIsHKKind(k) || (!code.empty() && (code[0] == 'H' || code[0] == 'h'));
}

double numberOf(const std::string& text) { return ns::textDoubleValue(text); }

}  // namespace

// Each record is a 32-bit price followed by a 32-bit quantity. A length that is not a multiple of
// 8 refuses the whole grid: 16 bytes give two records, 20 bytes none. The order of the records is
// kept.
std::vector<kvxFenJiaDataPtr> kvxDecodeFenJiaRecords(const ns::Data& grid) {
  std::vector<kvxFenJiaDataPtr> out;
  if (grid.empty() || grid.size() % 8 != 0) return out;
  out.reserve(grid.size() / 8);
  for (size_t at = 0; at < grid.size(); at += 8) {
    auto d = std::make_shared<kvxFenJiaData>();
    d->nPrice = kvxRecordU32(grid.data(), at);
    d->nCount = kvxRecordU32(grid.data(), at + 4);
    out.push_back(std::move(d));
  }
  return out;
}

// Chooses the rows around the price P by position, so the caller must have put the rows in their
// final order first. Prices are read back from the shown text; rows without a price cell are
// passed over.
KVXGridRows kvxFenJiaWindow(const KVXGridRows& R, double P) {
  int64_t n = static_cast<int64_t>(R.size());
  int64_t e = 0;
  bool below = false;
  for (int64_t i = 0; i < n; ++i) {
    const KVXGridRow& row = R[static_cast<size_t>(i)];
    if (row.empty() || !row[0]) continue;
    // e ends as the index of the last row priced at or above P. A match on row 0 alone gives 1
    // instead, because 0 has to keep meaning that no row matched.
    if (numberOf(row[0]->text()) >= P) e = i == 0 ? 1 : i;
    else below = true;
  }
  // Positions outside the table are skipped, which lets the loops below run over their ranges
  // without checking the ends themselves.
  auto at = [&](int64_t i, KVXGridRows& out) {
    if (i >= 0 && i < n) out.push_back(R[static_cast<size_t>(i)]);
  };
  KVXGridRows W;
  // At most four rows ahead of e are taken: e = 6 gives rows 2 to 5, e = 2 gives rows 0 and 1, and
  // e = 0 gives none.
  if (e > 3) {
    for (int64_t i = e - 4; i <= e - 1; ++i) at(i, W);
  } else if (e >= 1) {
    for (int64_t i = 0; i <= e - 1; ++i) at(i, W);
  }
  if (below) {
    for (int64_t i = e; i < n - e; ++i) at(i, W);
    return W;
  }
  KVXGridRows top;
  for (int64_t i = std::min<int64_t>(e, 9); i >= 0; --i) at(i, top);
  return top;
}

// --- cell -------------------------------------------------------------------------------

kvxFenJiaViewCell::kvxFenJiaViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  lbPrice = std::make_shared<ui::Label>();
  lbPrice->setTextAlignment(cg::TextAlignment::Left);
  lbCount = std::make_shared<ui::Label>();
  lbCount->setTextAlignment(cg::TextAlignment::Right);
  // This label never gets a text; it serves as the bar, sized and coloured in layoutSubviews().
  lbAmount = std::make_shared<ui::Label>();
  contentView()->addSubview(lbPrice);
  contentView()->addSubview(lbAmount);
  contentView()->addSubview(lbCount);
}

void kvxFenJiaViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  double W = bounds().size.width, H = bounds().size.height;
  // The columns are thirds rounded down, and the last takes the remainder: a width of 320 gives
  // 106, 106 and 108. With fPercent 0.5 the bar starts at 106 and is 53 wide. The max() calls keep
  // sizes from going negative, for example in rows lower than 10.
  double b = std::floor(W / 3);
  lbPrice->setFrame(cg::Rect(0, 0, b, H));
  lbAmount->setFrame(cg::Rect(b, 5, std::max(0.0, fPercent) * b, std::max(0.0, H - 10)));
  lbAmount->setBackgroundColor(kvxColorHQFenJiaPercent(-1));
  lbAmount->setHidden(fPercent <= 0);
  lbCount->setFrame(cg::Rect(2 * b, 0, std::max(0.0, W - 2 * b), H));
}

void kvxFenJiaViewCell::setPFont(const std::optional<cg::Font>& f) {
  if (!f) return;
  lbPrice->setFont(*f);
  lbCount->setFont(*f);
}

// The bar is left out, as it has a colour of its own that layoutSubviews() sets again each time.
void kvxFenJiaViewCell::setBackgroundColor(std::optional<cg::Color> c) {
  ui::TableViewCell::setBackgroundColor(c);
  if (lbPrice) lbPrice->setBackgroundColor(c);
  if (lbCount) lbCount->setBackgroundColor(c);
}

// --- view -------------------------------------------------------------------------------

kvxFenJiaView::kvxFenJiaView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

void kvxFenJiaView::initdata() {
  kvxHqBaseView::initdata();
  // Clearing by memset is valid only while both structures stay plain data; a member such as
  // std::string would be corrupted by it.
  std::memset(&head_, 0, sizeof head_);
  std::memset(&price_, 0, sizeof price_);
  tableView_ = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
  tableView_->separatorInset = cg::EdgeInsets{0, 0, 0, 0};
  tableView_->setBackgroundColor(kvxThemeBackgroundColorHQ());
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->setScrollEnabled(bScrollEnabled);
  addSubview(tableView_);
  // The table's delegate and data source are given as shared pointers to this view, and such a
  // pointer cannot be had while the constructor is still running.
  auto self = std::static_pointer_cast<kvxFenJiaView>(selfPtr());
  tableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  registerOnQuoteChannel();
}

// Before initdata() only the flag is kept, and initdata() applies it to the new table. The flag
// also decides how many rows are reported and whether the next answer is cut to a window.
void kvxFenJiaView::setBScrollEnabled(bool on) {
  bScrollEnabled = on;
  if (tableView_) tableView_->setScrollEnabled(on);
}

void kvxFenJiaView::setBGridLines(bool on) {
  bGridLines = on;
  if (tableView_)
    tableView_->separatorStyle = on ? ui::TableViewCellSeparatorStyle::SingleLine : ui::TableViewCellSeparatorStyle::None;
}

void kvxFenJiaView::onRequestData(bool show) {
  ns::logIf(kvxLogBitTrace, "分价请求数据");
  if (!bRequest) return;
  if (!pStockInfo || pStockInfo->stockCode().empty()) {
    ns::logIf(kvxLogBitError, "分价请求－－－股票代码有误！！！");
    return;
  }
  ns::Dictionary d;
  d.set("StockCode", pStockInfo->stockCode());
  // The list is not paged: every request starts at 0 and asks for up to 2000 records.
  d.set("StartPos", "0");
  d.set("MaxCount", "2000");
  d.set("AccountIndex", "1");
  d.set("NewMarketNo", std::to_string(pStockInfo->stockType()));
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  // This test comes first, so these securities always ask for level 2 and carry the account
  // fields, whatever kvxUseLevel2Quote() would say.
  if (isHKSecurity(*pStockInfo)) {
    kvxAddHKAccountFields(d);
    d.set("level", "2");
  } else if (kvxUseLevel2Quote(pStockInfo)) {
    d.set("level", "2");
  }
  // Without a channel instance nothing is sent, yet the base class is still called.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("35", d, show);
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxFenJiaView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // 0 means the answer is not for this view. Own answers return 1 even when they carry another
  // action or no security is set, but then nothing is changed.
  if (!isOwnAnswer(answer)) return 0;
  if (answer->GetAction() != 35) return 1;
  if (!pStockInfo) return 1;
  // The kind is taken anew from the answer, with "NewMarketNo" preferred over "stocktype". It must
  // be settled before the lines below, as the price divisor, the added quote fields and the key of
  // the saved close all depend on it.
  pStockInfo->setStockType(0);
  std::string kind = answer->GetByName("NewMarketNo").value_or("");
  if (kind.empty()) kind = answer->GetByName("stocktype").value_or("");
  if (!kind.empty()) pStockInfo->setStockType(ns::textIntValue(kind));
  int32_t stockKind = pStockInfo->stockType();

  std::string wt = answer->GetByName("WTAccount").value_or("");
  // A record that cannot be parsed is only logged, and the rest of the answer is still used.
  // "QuoteAdd" is applied after it because both write into price_.
  if (!wt.empty() && !kvxParsePriceData(&price_, wt))
    ns::logIf(kvxLogBitError, "分价: 行情记录有误 " + pStockInfo->stockCode());
  std::string add = answer->GetByName("QuoteAdd").value_or("");
  if (!add.empty()) kvxParseQuoteAddField(&price_, add, stockKind);
  // At this point only price_ and the kind come from the new answer; head_ and the rows are still
  // those of the previous one.
  tellUpdateData();
  kvxParseDetailHeadField(&head_, answer->GetByName("BinData").value_or(""));

  ayData_.clear();
  if (auto grid = answer->GetNSDataBase64("Grid")) ayData_ = kvxDecodeFenJiaRecords(*grid);

  ayTitle_ = {std::make_shared<KVXGridDataTitle>("价格"), std::make_shared<KVXGridDataTitle>("数量 ")};
  dMaxAmout = 0;
  ayReortData_.clear();

  // The unit is the answer's "Volume", else the hand size from price_, and at least 1, so the
  // division below can never be by zero. With no "Volume" and a hand size of 100, a quantity of
  // 5000 shows as 50 and one of 99 as 0.
  int64_t unit = ns::textIntegerValue(answer->GetByName("Volume").value_or(""));
  if (unit < 1) unit = price_.lHandSize;
  if (unit < 2) unit = 1;

  int32_t divisor = kvxPriceDivisor(stockKind);
  // Going through uint32_t keeps the reference in the same range as the 32-bit record prices. A
  // negative signed value widened directly would turn into a huge number.
  uint64_t reference = static_cast<uint32_t>(head_.lPreClosePrice);
  cg::Color flat = kvxThemeIsWhite() ? cg::Color::darkGray() : cg::Color::white();
  // Walks from the last record to the first. The index is unsigned, so it is tested before being
  // decremented and the loop ends after 0 without wrapping.
  for (size_t i = ayData_.size(); i-- > 0;) {
    const auto& d = *ayData_[i];
    cg::Color c = d.nPrice > reference ? kvxThemeHQUpColor() : d.nPrice < reference ? kvxThemeHQDownColor() : flat;
    auto price = std::make_shared<KVXGridData>(kvxFormatPrice(static_cast<int64_t>(d.nPrice), head_.cDecimals, divisor), c);
    uint64_t q = d.nCount / static_cast<uint64_t>(unit);
    auto count = std::make_shared<KVXGridData>(kvxFormatVolume(q), cg::Color::orange());
    // The plain number is kept beside the formatted text, and both sorting by quantity and the bar
    // length read it from here.
    count->setTextRev(std::to_string(q));
    // The maximum is taken over the full list, before any cut, so a bar may be scaled by a row
    // that is not displayed.
    dMaxAmout = std::max(dMaxAmout, static_cast<double>(q));
    ayReortData_.push_back(KVXGridRow{price, count});
  }

  // The previous close the detail screen's price header saved ("%@%d": code and kind).
  double previous =
      ns::UserDefaults::standardUserDefaults()->objectForKey(pStockInfo->stockCode() + std::to_string(stockKind)).doubleValue();
  // Sorting has to precede the cut, because the window picks rows by position. Without sorting
  // support the rows stay in reverse record order.
  if (bSupportSort) kvxSortData();
  if (!bScrollEnabled) ayReortData_ = kvxFenJiaWindow(ayReortData_, previous);
  if (tableView_) tableView_->reloadData();
  return 1;
}

void kvxFenJiaView::onClearData() {
  kvxHqBaseView::onClearData();
  std::memset(&head_, 0, sizeof head_);
  ayData_.clear();
  ayReortData_.clear();
  // With scrolling on, the emptied table still reports enough rows to fill its height, and they
  // are drawn blank.
  if (tableView_) tableView_->reloadData();
}

// Reorders the rows in place: 2 is rising price, 3 falling and 4 rising quantity, and every other
// value falling price. A missing cell counts as 0. The sort is stable, so rows with equal keys
// keep the order they had before the call.
void kvxFenJiaView::kvxSortData() {
  auto priceOf = [](const KVXGridRow& r) { return r.empty() || !r[0] ? 0.0 : numberOf(r[0]->text()); };
  auto volumeOf = [](const KVXGridRow& r) { return r.size() < 2 || !r[1] ? 0.0 : numberOf(r[1]->textRev()); };
  switch (sortType) {
    case 2:
      std::stable_sort(ayReortData_.begin(), ayReortData_.end(),
                       [&](const KVXGridRow& a, const KVXGridRow& b) { return priceOf(a) < priceOf(b); });
      break;
    case 3:
      std::stable_sort(ayReortData_.begin(), ayReortData_.end(),
                       [&](const KVXGridRow& a, const KVXGridRow& b) { return volumeOf(a) > volumeOf(b); });
      break;
    case 4:
      std::stable_sort(ayReortData_.begin(), ayReortData_.end(),
                       [&](const KVXGridRow& a, const KVXGridRow& b) { return volumeOf(a) < volumeOf(b); });
      break;
    default:
      std::stable_sort(ayReortData_.begin(), ayReortData_.end(),
                       [&](const KVXGridRow& a, const KVXGridRow& b) { return priceOf(a) > priceOf(b); });
      break;
  }
  if (tableView_) tableView_->reloadData();
}

// Steps through 0, 1, 2 and back to 0; coming from a quantity order it returns to 0. Values 0 and
// 1 both sort by falling price and differ only in the mark in the title.
void kvxFenJiaView::OnSortByPrice() {
  sortType = sortType == 0 ? 1 : sortType == 1 ? 2 : 0;
  kvxSortData();
}

void kvxFenJiaView::OnSortByAmount() {
  if (sortType == 0) sortType = 3;
  else if (sortType == 3) sortType = 4;
  else if (sortType == 4) sortType = 0;
  kvxSortData();
}

std::string kvxFenJiaView::priceTitle() const {
  if (!bSupportSort) return "价格";
  // The arrow appears only while this column's order was chosen; otherwise the dots show that it
  // can be tapped.
  return std::string("价格") + (sortType == 1 ? "↓" : sortType == 2 ? "↑" : "⋮");
}

std::string kvxFenJiaView::volumeTitle() const {
  if (!bSupportSort) return "数量 ";
  return std::string("数量 ") + (sortType == 3 ? "↓" : sortType == 4 ? "↑" : "⋮");
}

void kvxFenJiaView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  if (!tableView_) return;
  tableView_->setFrame(bounds());
  // Theme colours are read again at each layout, so a changed theme shows after the next one.
  tableView_->setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (bGridLines) tableView_->separatorColor = kvxThemeHQReportSepColor();
}

int64_t kvxFenJiaView::numberOfRowsInSection(ui::TableView& t, int64_t) {
  // With a height of 300 and cells of 30, ten rows fit: 3 prices report 11 rows, 40 report 40.
  // With scrolling off it is 9, however many prices there are. A cell height of 0 must not reach
  // the division.
  int64_t fit = fCellHeight > 0 ? static_cast<int64_t>(t.bounds().size.height / fCellHeight) : 0;
  int64_t count = static_cast<int64_t>(ayReortData_.size());
  if (!bScrollEnabled) return std::max<int64_t>(0, fit - 1);
  return count < fit ? fit + 1 : count;
}

ui::TableViewCellPtr kvxFenJiaView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<kvxFenJiaViewCell>(t.dequeueReusableCellWithIdentifier("cellIdentifier"));
  if (!cell) {
    cell = std::make_shared<kvxFenJiaViewCell>(ui::TableViewCellStyle::Default, "cellIdentifier");
    cell->setBackgroundColor(backgroundColor());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setPFont(pDrawFont);
  }
  cell->bGridLines = bGridLines;
  // Rows beyond the data are the blank fillers. Texts and bar have to be reset because the cell
  // may have shown a price before it was reused.
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(ayReortData_.size())) {
    cell->lbPrice->setText("");
    cell->lbCount->setText("");
    cell->fPercent = 0;
  } else {
    const KVXGridRow& r = ayReortData_[static_cast<size_t>(ip.row)];
    if (r.size() >= 2 && r[0] && r[1]) {
      cell->lbPrice->setText(r[0]->text());
      cell->lbPrice->setTextColor(r[0]->textColor());
      cell->lbCount->setText(r[1]->text());
      cell->lbCount->setTextColor(r[1]->textColor());
      // The share lies between 0 and 1, since dMaxAmout is the greatest of these quantities: 50
      // against 200 gives 0.25. When all quantities are 0 the check avoids dividing by zero.
      cell->fPercent = bShowPercent && dMaxAmout > 0 ? static_cast<double>(ns::textIntegerValue(r[1]->textRev())) / dMaxAmout : 0;
    }
  }
  // fPercent takes effect only in layoutSubviews(), so without this a reused cell could keep the
  // bar of its former row.
  cell->setNeedsLayout();
  return cell;
}

ui::ViewPtr kvxFenJiaView::viewForHeaderInSection(ui::TableView& t, int64_t) {
  double W = t.bounds().size.width;
  auto v = std::make_shared<ui::View>(cg::Rect(0, 0, W, fTopCellHeight));
  v->setBackgroundColor(kvxThemeBackgroundColorHQ());
  // The button handlers hold the view weakly: they do not keep it alive, and a tap after it is
  // gone does nothing.
  std::weak_ptr<kvxFenJiaView> weak = std::static_pointer_cast<kvxFenJiaView>(selfPtr());
  auto button = [&](const cg::Rect& r, const std::string& title, ui::ContentHorizontalAlignment align, bool price) {
    auto b = std::make_shared<ui::Button>(r);
    b->setTitle(title, ui::ControlStateNormal);
    b->setTitleColor(kvxThemeHQFixTextColor(), ui::ControlStateNormal);
    b->titleLabel()->setFont(pDrawFont);
    b->contentHorizontalAlignment = align;
    b->setBackgroundColor(cg::Color::clear());
    b->addTarget(this, [weak, price](ui::Control&, const ui::Event*) {
      if (auto self = weak.lock()) price ? self->OnSortByPrice() : self->OnSortByAmount();
    }, ui::ControlEventTouchUpInside);
    v->addSubview(b);
  };
  // The titles are computed as the header is built, so the sort marks match sortType at that
  // moment. Both buttons end 2 above the bottom, leaving room for the half-point line.
  button(cg::Rect(2, 0, W / 2, fTopCellHeight - 2), priceTitle(), ui::ContentHorizontalAlignment::Left, true);
  button(cg::Rect(W / 2, 0, W / 2 - 2, fTopCellHeight - 2), volumeTitle(), ui::ContentHorizontalAlignment::Right, false);
  auto line = std::make_shared<ui::View>(cg::Rect(0, fTopCellHeight - 0.5, W, 0.5));
  line->setBackgroundColor(kvxThemeBorderColorGrid());
  v->addSubview(line);
  return v;
}
