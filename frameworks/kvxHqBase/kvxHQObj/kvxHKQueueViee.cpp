/*
 * Turns one answer of the quote channel into twenty table rows of price levels with their brokers.
 * initdata builds the rows in pAyData and the table, and must run before the other steps find
 * anything to fill. A new stock clears the rows and sets bFirst; OnCommNotify then rewrites the
 * rows and reloads the table, which reads pAyData back through the delegate methods for heights,
 * cells and header. While bFirst is set, the height pass also sums into fTotalHeight, from which
 * OnCommNotify takes the first scroll position.
 */
#include "kvxHKQueueViee.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteFormat.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"

namespace {

// Keys of a row dictionary in pAyData. kKey holds the signed level as text, "-10" to "-1" for asks
// and "1" to "10" for bids; it ties a row to the answer's lines and to its place in the price
// record.
constexpr const char* kName = "kvxHKCellName";
constexpr const char* kPrice = "kvxHKCellPrice";
constexpr const char* kPriceColor = "kvxHKCellPriceColor";
constexpr const char* kTotal = "kvxHKCellTotal";
constexpr const char* kDataString = "kvxHKCellDataString";
constexpr const char* kKey = "kvxHKCellKey";
constexpr const char* kData = "kvxHKCellData";

// Anything but an array counts as no brokers, so such a row still gets the height of one line.
size_t brokerCount(const ns::Dictionary& row) {
  const ns::Value& v = row.get(kData);
  return v.isArray() ? v.array().size() : 0;
}

}  // namespace

// Either brace may be missing. "{1,AB|2,|,}" gives "AB" and "2": the second entry has nothing
// after its comma and falls back to its first part, the third has neither part and is dropped.
// Only the first comma splits, so "a,b,c" gives "b,c".
std::vector<std::string> kvxHKBrokerTexts(std::string_view list) {
  std::string_view s = list;
  if (!s.empty() && s.front() == '{') s.remove_prefix(1);
  if (!s.empty() && s.back() == '}') s.remove_suffix(1);
  std::vector<std::string> out;
  for (const std::string& entry : ns::componentsSeparatedByString(s, "|")) {
    if (entry.empty()) continue;
    size_t comma = entry.find(',');
    std::string first = entry.substr(0, comma);
    std::string second = comma == std::string::npos ? std::string() : entry.substr(comma + 1);
    std::string shown = second.empty() ? first : second;
    if (!shown.empty()) out.push_back(shown);
  }
  return out;
}

// Rounds up to whole lines of three and counts an empty level as one line: 0 and 3 brokers give
// 38, 4 give 76. kvxHKQueueCell::layoutSubviews divides the height by the same line count, so
// change both together.
double kvxHKQueueViee::rowHeightFor(size_t brokers) {
  return 38.0 * static_cast<double>(std::max<size_t>(1, (brokers + 2) / 3));
}

// --- companions ---------------------------------------------------------------------------

void kvxHKQueueVieeIn::setQueueData(const ns::Data& d) {
  // Zeroing first keeps the tail of a longer earlier record from showing behind a shorter new one;
  // bytes past kSize are cut, so data_ keeps its size.
  std::fill(data_.begin(), data_.end(), 0);
  std::copy_n(d.begin(), std::min(d.size(), kSize), data_.begin());
  setNeedsDisplay();
}

void kvxHKDataCellView::SetDataContent(const std::vector<std::string>& texts, int cols) {
  ayData = texts;
  nCols = std::max(1, cols);
  // Setting the unchanged frame again runs the grid layout below with the new texts and column
  // count.
  setFrame(frame());
}

// Lays the texts out row by row in equal cells. The widths leave a 5 point gap before, between and
// after the columns: 200 points in 3 columns give (200 - 20) / 3 = 60 each.
void kvxHKDataCellView::setFrame(const cg::Rect& f) {
  ui::Label::setFrame(f);
  int n = std::max(1, nCols);
  size_t count = ayData.size();
  size_t rows = std::max<size_t>(1, (count + static_cast<size_t>(n) - 1) / static_cast<size_t>(n));
  double W = bounds().size.width, H = bounds().size.height;
  double w = std::floor((W - (5.0 * n + 5)) / n);
  double h = std::floor((H - (5.0 * static_cast<double>(rows) + 5)) / static_cast<double>(rows));
  // Labels are only ever added; those beyond the current count are hidden below and used again
  // when the list grows.
  while (ayViews.size() < count) {
    auto l = std::make_shared<ui::Label>();
    l->setTag(4660 + static_cast<int64_t>(ayViews.size()));
    l->setFont(cg::Font("HelveticaNeue", 13));
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setTextColor(cg::Color::white());
    l->setAdjustsFontSizeToFitWidth(true);
    addSubview(l);
    ayViews.push_back(l);
  }
  for (size_t k = 0; k < ayViews.size(); ++k) {
    if (k >= count) {
      ayViews[k]->setHidden(true);
      continue;
    }
    size_t row = k / static_cast<size_t>(n), col = k % static_cast<size_t>(n);
    double y = row == 0 ? 5 : static_cast<double>(row) * (h + 5);
    ayViews[k]->setFrame(cg::Rect(5 + static_cast<double>(col) * (w + 5), y, w, h));
    ayViews[k]->setText(ayData[k]);
    ayViews[k]->setHidden(false);
  }
}

// --- cell -------------------------------------------------------------------------------

kvxHKQueueCell::kvxHKQueueCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  auto label = [&](const cg::Color& c) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(cg::Font("HelveticaNeue", 15));
    l->setAdjustsFontSizeToFitWidth(true);
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setBackgroundColor(cg::Color::clear());
    l->setTextColor(c);
    contentView()->addSubview(l);
    return l;
  };
  lbName = label(cg::Color::yellow());
  lbPrice = label(cg::Color::white());
  lbAmount = label(cg::Color::white());
  lineView = std::make_shared<ui::View>();
  lineView->setBackgroundColor(colorWithKvxRGBStr("42,42,42"));
  contentView()->addSubview(lineView);
}

// Only the three fixed texts are set here. The broker labels are made and filled in layoutSubviews
// from pDictData_, so without the layout request a reused cell could keep showing its former
// brokers.
void kvxHKQueueCell::setContentData(const ns::Dictionary& row) {
  pDictData_ = row;
  lbName->setText(row.get(kName).stringValue());
  lbPrice->setText(row.get(kPrice).stringValue());
  lbAmount->setText(row.get(kTotal).stringValue());
  setNeedsLayout();
}

// Splits the width into sixths: one each for name, price and count, and the remaining half for
// three broker columns. At a width of 375, m is 62, the first broker label starts at 186 + 5 and
// each is (186 - 20) / 3, cut to 55, wide.
void kvxHKQueueCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  cg::Rect b = bounds();
  double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  double m = std::floor(W / 6);
  lbName->setFrame(cg::Rect(x, y, m, H));
  lbPrice->setFrame(cg::Rect(x + m - 8, y, m, H));
  lbAmount->setFrame(cg::Rect(x + 2 * m, y, m, H));
  std::vector<std::string> brokers;
  if (const ns::Array* a = pDictData_.get(kData).ifArray())
    for (const auto& v : *a) brokers.push_back(v.stringValue());
  size_t n = brokers.size();
  // Same line count as rowHeightFor. At its heights one line of brokers gets 28 points (38 - 10)
  // and two lines get 30 each (76 - 15, halved and cut).
  size_t r = std::max<size_t>(1, (n + 2) / 3);
  double h = std::floor((H - (5.0 * static_cast<double>(r) + 5)) / static_cast<double>(r));
  double w = std::floor((3 * m - 20) / 3);
  // The pool grows to the largest broker count this cell has shown; a shorter list hides the rest
  // instead of removing them.
  while (ayViews.size() < n) {
    auto l = std::make_shared<ui::Label>();
    l->setTag(4660 + static_cast<int64_t>(ayViews.size()));
    l->setFont(cg::Font("HelveticaNeue", 13));
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setTextColor(cg::Color::white());
    l->setBackgroundColor(cg::Color::clear());
    l->setAdjustsFontSizeToFitWidth(true);
    contentView()->addSubview(l);
    ayViews.push_back(l);
  }
  for (size_t k = 0; k < ayViews.size(); ++k) {
    if (k >= n) {
      ayViews[k]->setHidden(true);
      continue;
    }
    size_t row = k / 3, col = k % 3;
    double ly = row == 0 ? 5 : static_cast<double>(row) * (h + 5);
    ayViews[k]->setFrame(cg::Rect(std::floor(3 * m + x) + 5 + static_cast<double>(col) * (w + 5), ly, w, h));
    ayViews[k]->setText(brokers[k]);
    ayViews[k]->setHidden(false);
  }
  lineView->setFrame(cg::Rect(x + 10, H - 1, W - 10, 1));
}

// --- view -------------------------------------------------------------------------------

kvxHKQueueViee::kvxHKQueueViee(const cg::Rect& frame) : kvxHqBaseView(frame) {}

// The row order is a rule: asks run from 10 down to 1, then bids from 1 to 10, so the best ask is
// at index 9 with the best bid right below it. heightForRowAtIndexPath relies on this when it sums
// rows 0 to 8.
void kvxHKQueueViee::initdata() {
  kvxHqBaseView::initdata();
  setClipsToBounds(true);
  pAyData.clear();
  for (int k = 10; k >= 1; --k)
    pAyData.push_back(ns::Dictionary{{kName, "卖" + std::to_string(k)}, {kPrice, "--"}, {kTotal, "--"},
                                     {kDataString, "--"}, {kKey, "-" + std::to_string(k)}, {kData, ns::Array{}}});
  for (int k = 1; k <= 10; ++k)
    pAyData.push_back(ns::Dictionary{{kName, "买" + std::to_string(k)}, {kPrice, "--"}, {kTotal, "--"},
                                     {kDataString, "--"}, {kKey, std::to_string(k)}, {kData, ns::Array{}}});
  registerOnQuoteChannel();
  initsubframe();
}

void kvxHKQueueViee::initsubframe() {
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  fTotalHeight = 0;
  // The table is made once; later calls, from setFrame for instance, only fit it to the new
  // bounds.
  if (!pTableView_) {
    pTableView_ = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
    pTableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    pTableView_->sectionHeaderHeight = 35;
    pTableView_->setBackgroundColor(kvxThemeBackgroundColorHQ());
    addSubview(pTableView_);
    // The view is both delegate and data source, two separate bases, hence two casts of one shared
    // pointer.
    auto self = std::static_pointer_cast<kvxHKQueueViee>(selfPtr());
    pTableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    pTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  } else {
    pTableView_->setFrame(bounds());
  }
}

void kvxHKQueueViee::setFrame(const cg::Rect& f) {
  kvxHqBaseView::setFrame(f);
  // Before initdata has run there is no table to fit, and a frame change must not create one.
  if (pTableView_) initsubframe();
}

// The rows are cleared and bFirst is set before the base call, so whatever that call starts
// already works on the new stock's state.
void kvxHKQueueViee::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  onClearData();
  bFirst = true;
  kvxHqBaseView::setStockInfo(stock, request);
}

// Without bRequest or a stock code nothing is sent, but the base method still runs.
void kvxHKQueueViee::onRequestData(bool show) {
  ns::logIf(kvxLogBitTrace, "请求港股经纪商队列");
  if (bRequest) {
    if (!pStockInfo || pStockInfo->stockCode().empty()) {
      ns::logIf(kvxLogBitTrace, "港股经纪商请求----股票代码为空!!!!!");
    } else {
      ns::Dictionary d;
      d.set("StockCode", pStockInfo->stockCode());
      d.set("level", "2");
      d.set("MaxCount", "10");
      // Each request takes a fresh number.
      d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
      if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20183", d, show);
    }
  }
  kvxHqBaseView::onRequestData(show);
}

// Returns null for 0 and for levels beyond 10 on either side, as no row has such a key. The
// pointer goes into pAyData and is valid only until initdata rebuilds the vector.
ns::Dictionary* kvxHKQueueViee::GetIndexWithNum(int64_t key) {
  for (auto& row : pAyData)
    if (ns::textIntegerValue(row.get(kKey).stringValue()) == key) return &row;
  return nullptr;
}

// The record holds 8 bytes a level in table order, the price in the first 4: key -10 is at offset
// 0, -1 at 72, 1 at 80 and 10 at 152. The two formulas differ by one level because there is no key
// 0. A missing record or a key out of range leaves the price at 0.
void kvxHKQueueViee::SetPriceWithData(const ns::Data* ten, int64_t key, ns::Dictionary& row) {
  int32_t price = 0;
  if (ten && key != 0 && key >= -10 && key <= 10) {
    size_t offset = key < 0 ? static_cast<size_t>(8 * (key + 10)) : static_cast<size_t>(8 * (key + 9));
    // A shorter record fills the start of a zeroed one.
    uint8_t word[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i)
      if (offset + i < ten->size()) word[i] = (*ten)[offset + i];
    std::memcpy(&price, word, sizeof price);
  }
  row.set(kPrice, kvxFormatPrice(price, 3, 1000));
  row.set(kPriceColor, ns::Value(colorToRGBStr(kvxThemeHQBalanceColor())));
}

// An answer for another stock is refused before anything is cleared, so a late one for the
// previous stock leaves the current rows alone. The codes are compared without regard to case.
std::optional<uint64_t> kvxHKQueueViee::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!isOwnAnswer(answer)) return 0;
  if (answer->GetAction() != 20183) return 1;
  std::string code = answer->GetByName("StockCode").value_or("");
  if (!pStockInfo || code.empty() || !ns::equalsIgnoreCase(code, pStockInfo->stockCode())) return 0;
  // Levels the answer does not list stay at "--", their price included, since prices are filled in
  // only for levels with a line in the grid.
  onClearData();
  std::optional<ns::Data> ten = answer->GetNSDataBase64("Level2Bin");
  std::string grid = answer->GetByNameUnicode("Grid").value_or("");
  // A line "-1:{12,AB|34}" fills the row with key -1: brokers "AB" and "34", total "2". If a level
  // comes twice, the later line wins.
  for (const std::string& line : ns::componentsSeparatedByString(grid, "\r\n")) {
    if (line.empty()) continue;
    size_t colon = line.find(':');
    // A row without ":" names no level and lists nobody: skipped.
    if (colon == std::string::npos || colon == 0) continue;
    ns::Dictionary* row = GetIndexWithNum(ns::textIntegerValue(line.substr(0, colon)));
    if (!row) continue;
    SetPriceWithData(ten ? &*ten : nullptr, ns::textIntegerValue(row->get(kKey).stringValue()), *row);
    ns::Array brokers;
    for (auto& b : kvxHKBrokerTexts(std::string_view(line).substr(colon + 1))) brokers.push_back(ns::Value(b));
    // The count must be taken before the next line moves the list away.
    row->set(kTotal, brokers.empty() ? std::string("--") : std::to_string(brokers.size()));
    row->set(kData, std::move(brokers));
  }
  if (bFirst) fTotalHeight = 0;
  if (pTableView_) {
    pTableView_->reloadData();
    // The reload summed the rows above the best ask: they go above the top. Set once the
    // table knows its new content, so the offset is not cut to the old one.
    if (bFirst) pTableView_->setContentOffset(cg::Point(0, fTotalHeight));
  }
  // Cleared only after the offset is set; from here on the height pass stops summing and later
  // answers leave the scroll position alone.
  bFirst = false;
  return 1;
}

void kvxHKQueueViee::onClearData() {
  for (auto& row : pAyData) {
    row.set(kPrice, "--");
    row.set(kTotal, "--");
    row.set(kDataString, "--");
    row.set(kData, ns::Array{});
  }
  kvxHqBaseView::onClearData();
}

// Besides the height, this adds up rows 0 to 8, asks 10 to 2, while bFirst is set. With no brokers
// in any of them the sum is 9 x 38 = 342; four brokers in one of them make it 380. The sum needs
// the rows to be asked for from 0 upwards.
std::optional<double> kvxHKQueueViee::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  size_t r = static_cast<size_t>(std::max<int64_t>(0, ip.row));
  double h = rowHeightFor(r < pAyData.size() ? brokerCount(pAyData[r]) : 0);
  if (bFirst) {
    // Each pass over the rows starts the sum again, so a table that asks twice is not off.
    if (ip.row == 0) fTotalHeight = 0;
    if (ip.row <= 8) fTotalHeight += h;
  }
  return h;
}

ui::TableViewCellPtr kvxHKQueueViee::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // The identifier carries section and row, so a dequeued cell comes back to the position it was
  // made for and its pool of broker labels already suits that level.
  std::string id = "cellId" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<kvxHKQueueCell>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    cell = std::make_shared<kvxHKQueueCell>(ui::TableViewCellStyle::Default, id);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kvxThemeBackgroundColorHQ());
  }
  // Reused cells are filled again each time, as the row may have changed since; a row outside
  // pAyData still returns a cell, without new content.
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(pAyData.size())) cell->setContentData(pAyData[static_cast<size_t>(ip.row)]);
  return cell;
}

ui::ViewPtr kvxHKQueueViee::viewForHeaderInSection(ui::TableView& t, int64_t) {
  double W = t.bounds().size.width;
  auto v = std::make_shared<ui::View>(cg::Rect(0, 0, W, 35));
  v->setBackgroundColor(kvxThemeBackgroundColorSection());
  const char* titles[4] = {"档位", "价格", "总量", "经纪商"};
  for (int i = 0; i < 4; ++i) {
    // Columns start at the same sixths as in the cells, and the last title takes the remaining
    // half: at 360 points they start at 0, 60, 120 and 180, the last one 180 wide.
    double x = W * i / 6;
    double width = i < 3 ? W / 6 : W - x;
    auto b = std::make_shared<ui::Button>(cg::Rect(x, 0, width, 35));
    b->setTitle(std::string(titles[i]), ui::ControlStateNormal);
    b->titleLabel()->setFont(cg::Font::systemFont(14));
    b->setTitleColor(kvxThemeIsWhite() ? cg::Color::black() : cg::Color::gray(), ui::ControlStateNormal);
    v->addSubview(b);
  }
  return v;
}
