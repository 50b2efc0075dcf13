/*
 * Shows single trades as a table of time, price and volume and fetches them page by page.
 * requestData sends over the quote channel; OnCommNotify decodes the answer into ayDetailData_,
 * appends formatted rows to ayReortData_ and reloads the table, whose cells are filled from there.
 * Rows gather over several answers until onClearData, so kvxSortDetailRows both orders them and
 * drops repeats. Layout raises the page size nMaxCount, scrolling moves nStartPos, and answers to
 * non-automatic requests supply the total in valuecount.
 */
#include "kvxDetailView.h"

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
#include "kvxQuoteParse.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"

namespace {

// One trade takes 11 bytes: hour and minute at 0 and 1, price from 2, volume from 6, flag at 10.
constexpr size_t kTickSize = 11;

// Case-insensitive in ASCII, bytes otherwise (times and volume texts are ASCII with an
// arrow at most): < 0, 0, > 0.
int compareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part the shorter text is the smaller, so "09:30" comes before "09:30:05".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Pads but does not cut: 7 gives "07" and 123 stays "123". The buffer has room for any int with
// its sign.
std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::vector<kvxDetailValuePtr> kvxDecodeDetailRecords(const ns::Data& grid, const ns::Data* seconds, bool showSeconds) {
  std::vector<kvxDetailValuePtr> out;
  // A length that is not a whole number of records yields nothing at all: 22 bytes give two
  // trades, 23 give none.
  if (grid.empty() || grid.size() % kTickSize != 0) return out;
  size_t n = grid.size() / kTickSize;
  // The seconds come as a separate block with one byte per trade. If the counts differ, no byte
  // can be matched to its trade, and the whole block is ignored.
  bool withSeconds = seconds && seconds->size() == n;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = grid.data() + i * kTickSize;
    auto v = std::make_shared<kvxDetailValue>();
    v->nstime = twoDigits(p[0]) + ":" + twoDigits(p[1]);
    if (withSeconds) {
      // Filled even when seconds are not shown, because the row sort uses it as its key through
      // textRev.
      v->nstimeSec = v->nstime + ":" + twoDigits(static_cast<int8_t>((*seconds)[i]));
      if (showSeconds) v->nstime = v->nstimeSec;
    }
    // Passing through uint32_t keeps a price with the top bit set positive; widening the signed
    // value directly would turn it into a huge number.
    v->ulNewPrice = static_cast<uint64_t>(static_cast<uint32_t>(kvxRecordI32(p, 2)));
    v->nHand = kvxRecordI32(p, 6);
    v->nFlag = p[10];
    out.push_back(std::move(v));
  }
  return out;
}

// Orders rows from latest to earliest and removes repeats that arise when answers overlap. Works
// in place on the collected list, so it can be run again after each answer.
void kvxSortDetailRows(KVXGridRows& rows) {
  auto valid = [](const KVXGridRow& r) { return r.size() >= 3 && r[0] && r[2]; };
  // The comparison below dereferences the time and volume cells, so rows lacking either go first.
  // A missing price cell is allowed here, and setContentData checks for it.
  std::erase_if(rows, [&](const KVXGridRow& r) { return !valid(r); });
  // The time with its seconds when the answer had them, else the shown minute: without
  // seconds every key would be empty and the list would run by volume.
  auto key = [](const KVXGridRow& r) -> const std::string& {
    return r[0]->textRev().empty() ? r[0]->text() : r[0]->textRev();
  };
  // The volume text as second key brings repeats next to each other, which the pass below relies
  // on. Being stable, the sort leaves equal rows in order of arrival, older ones first.
  std::stable_sort(rows.begin(), rows.end(), [&](const KVXGridRow& a, const KVXGridRow& b) {
    int c = compareNoCase(key(a), key(b));
    if (c != 0) return c > 0;
    return compareNoCase(a[2]->text(), b[2]->text()) > 0;
  });
  KVXGridRows kept;
  kept.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // Of a run with the same time and volume text only the last row stays, which after the stable
    // sort is the one that arrived latest.
    if (i + 1 < rows.size() && key(rows[i]) == key(rows[i + 1]) && rows[i][2]->text() == rows[i + 1][2]->text())
      continue;
    // Moving out is possible because each row is compared only with its successor; a moved row is
    // not looked at again.
    kept.push_back(std::move(rows[i]));
  }
  rows = std::move(kept);
}

bool kvxDetailIsShareCounted(int32_t kind) { return kvxIsShareCountKind(kind) || kvxIsHKKind(kind); }

// --- cell -------------------------------------------------------------------------------

kvxDetailViewCell::kvxDetailViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int64_t numOfLine)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), pFont_("HelveticaNeue", 14) {
  // At least one group is made even for a count of 0 or less, so the division by the group count
  // in layoutSubviews cannot be by zero.
  nNumbOfLine = static_cast<double>(std::max<int64_t>(1, numOfLine));
  for (int64_t i = 0; i < static_cast<int64_t>(nNumbOfLine); ++i) {
    Group g{std::make_shared<ui::Label>(), std::make_shared<ui::Label>(), std::make_shared<ui::Label>()};
    g.time->setTextAlignment(nNumbOfLine > 1 ? cg::TextAlignment::Right : cg::TextAlignment::Left);
    g.price->setTextAlignment(cg::TextAlignment::Center);
    g.count->setTextAlignment(cg::TextAlignment::Right);
    for (auto* l : {g.time.get(), g.price.get(), g.count.get()}) {
      l->setAdjustsFontSizeToFitWidth(true);
      l->setFont(pFont_);
    }
    contentView()->addSubview(g.time);
    contentView()->addSubview(g.price);
    contentView()->addSubview(g.count);
    ayViews_.push_back(std::move(g));
  }
}

// An empty optional keeps the current font.
void kvxDetailViewCell::setPFont(const std::optional<cg::Font>& f) {
  if (!f) return;
  pFont_ = *f;
  for (auto& g : ayViews_)
    for (auto* l : {g.time.get(), g.price.get(), g.count.get()}) l->setFont(pFont_);
}

// The labels take the cell's colour too, so that they do not stand out as patches when it changes.
void kvxDetailViewCell::setBackgroundColor(std::optional<cg::Color> c) {
  ui::TableViewCell::setBackgroundColor(c);
  for (auto& g : ayViews_)
    for (auto* l : {g.time.get(), g.price.get(), g.count.get()}) l->setBackgroundColor(c);
}

void kvxDetailViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  double W = bounds().size.width, H = bounds().size.height;
  int64_t n = static_cast<int64_t>(nNumbOfLine);
  // With W = 320 and two groups, w is floor((320 - 8 - 4) / 6) = 51. The second group starts at 2
  // + 160 = 162, and its volume is placed at min(162 + 110, 318 - 51) = 267, so it ends at 318.
  double w = std::floor((W - 2.0 * (n + 2) - 4.0 * (n - 1)) / 3 / n);
  for (int64_t i = 0; i < n && i < static_cast<int64_t>(ayViews_.size()); ++i) {
    double x = i == 0 ? 0 : 2.0 * i + W * i / n + 4.0 * (i - 1);
    ayViews_[i].time->setFrame(cg::Rect(x, 0, w, H));
    ayViews_[i].price->setFrame(cg::Rect(x + w + 4, 0, w, H));
    // The two 4-point gaps are not in w: the volume, right-aligned, would end past the
    // group (cut at the panel's edge); it ends 2 points inside instead.
    const double end = W * static_cast<double>(i + 1) / static_cast<double>(n) - 2;
    ayViews_[i].count->setFrame(cg::Rect(std::min(x + 2 * (w + 4), end - w), 0, w, H));
  }
}

void kvxDetailViewCell::setContentData(const std::vector<const KVXGridRow*>& rows, const kvxDetailView& owner) {
  for (size_t i = 0; i < ayViews_.size(); ++i) {
    auto& g = ayViews_[i];
    // Cells are reused, so texts and colours are reset before the row is looked at; a group
    // without a row then stays blank and shows nothing of its former content.
    for (auto* l : {g.time.get(), g.price.get(), g.count.get()}) {
      l->setText("");
      l->setTextColor(kvxThemeHQBalanceColor());
    }
    if (i >= rows.size() || !rows[i]) continue;
    const KVXGridRow& r = *rows[i];
    ui::Label* labels[3] = {g.time.get(), g.price.get(), g.count.get()};
    for (size_t k = 0; k < 3 && k < r.size(); ++k) {
      if (!r[k]) continue;
      // With hiddenEquleTime on, a time marked as unchanged is left blank; the mark is set in
      // OnCommNotify.
      labels[k]->setText(k == 0 && owner.hiddenEquleTime && r[k]->cChanged() == 0 ? std::string() : r[k]->text());
      labels[k]->setTextColor(r[k]->textColor());
    }
  }
}

// --- view -------------------------------------------------------------------------------

kvxDetailView::kvxDetailView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

kvxDetailView::~kvxDetailView() = default;

void kvxDetailView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  // The zeroed price record also matters for the volumes: with lHandSize at 0, OnCommNotify falls
  // back to a default unit until a record brings one.
  std::memset(&head_, 0, sizeof head_);
  std::memset(&price_, 0, sizeof price_);
  tableView_ = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
  tableView_->separatorInset = cg::EdgeInsets{0, 0, 0, 0};
  tableView_->estimatedRowHeight = 0;
  tableView_->estimatedSectionHeaderHeight = 0;
  tableView_->estimatedSectionFooterHeight = 0;
  tableView_->setBackgroundColor(kvxThemeBackgroundColorHQ());
  addSubview(tableView_);
  auto self = std::static_pointer_cast<kvxDetailView>(selfPtr());
  tableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  // Comes last, when the records and the table are in place for an answer to use.
  registerOnQuoteChannel();
}

cg::Color kvxDetailView::timeColor() const {
  return kvxThemeIsWhite() ? cg::Color::darkGray() : kvxThemeHQBalanceColor();
}

void kvxDetailView::setBScrollEnabled(bool on) {
  bScrollEnabled = on;
  if (tableView_) tableView_->setScrollEnabled(on);
}

void kvxDetailView::setBGridLines(bool on) {
  bGridLines = on;
  if (tableView_)
    tableView_->separatorStyle = on ? ui::TableViewCellSeparatorStyle::SingleLine : ui::TableViewCellSeparatorStyle::None;
}

// Only a visible request empties the list first; a quiet one leaves the old rows standing until
// the answer is merged in.
void kvxDetailView::onRequestData(bool show) {
  if (bRequest && show) onClearData();
  requestData(false, static_cast<uint64_t>(nStartPos), show);
  kvxHqBaseView::onRequestData(show);
}

// Sends one page request and does nothing while requesting is off or no code is set. The last part
// of the request number, 44 for automatic and 45 for other requests, is read back in OnCommNotify
// to tell the two apart.
void kvxDetailView::requestData(bool automatic, uint64_t start, bool show) {
  if (!bRequest || !pStockInfo || pStockInfo->stockCode().empty()) return;
  ns::logIf(kvxLogBitTrace, "成交明细请求数据");
  ns::Dictionary d;
  d.set("StockCode", pStockInfo->stockCode());
  d.set("StartPos", std::to_string(start));
  d.set("MaxCount", std::to_string(nMaxCount));
  if (kvxUseLevel2Quote(pStockInfo)) d.set("level", "2");
  else d.set("Level", "1");
  d.set("AccountIndex", "1");
  d.set("NewMarketNo", std::to_string(pStockInfo->stockType()));
  setRequestNumber(1);
  d.set("Reqno", kvxMakeReqnoWithToken(kvxReceiverKey(), 1, 0, 0, automatic ? 44 : 45));
  // Without a channel the request is simply dropped; nothing is queued here.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("44", d, show);
}

void kvxDetailView::onRequestDataAutoPush(const std::vector<std::string>&) { requestData(true, 0, false); }

// The timer is a substitute for push, so it stays idle when bAutoPush is set. Like a push notice,
// it asks from position 0 and not from the page scrolled to.
void kvxDetailView::onRefreshTick() {
  if (bRequest && !bAutoPush) requestData(true, 0, false);
}

// Checks that the answer belongs to this view, this action and this security before changing
// anything. An answer without a code passes as long as it is the view's own.
std::optional<uint64_t> kvxDetailView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!isOwnAnswer(answer)) return 0;
  if (answer->GetAction() != 44) return 1;
  int64_t kindOfRequest = answerReqdef(*answer);
  if (kindOfRequest != 44 && kindOfRequest != 45) return 0;
  std::string code = answer->GetByName("stockcode").value_or("");
  if (!code.empty() && (!pStockInfo || !ns::equalsIgnoreCase(code, pStockInfo->stockCode()))) return 0;
  if (!pStockInfo) return 0;
  // The total is taken only from an answer for this security (another security's total
  // would bound the paging of this one); a total beyond 32 bits is held within them.
  if (kindOfRequest == 45)
    valuecount = std::clamp<int64_t>(ns::textIntegerValue(answer->GetByName("MaxCount").value_or("")), 0, INT32_MAX);

  std::string kind = answer->GetByName("NewMarketNo").value_or("");
  if (kind.empty()) kind = answer->GetByName("stocktype").value_or("");
  // The kind is updated before titles, unit and price divisor are worked out, since all three
  // depend on it. The change goes into the stock object itself and is seen by whoever shares it.
  if (!kind.empty()) pStockInfo->setStockType(ns::textIntValue(kind));

  std::string wt = answer->GetByName("WTAccount").value_or("");
  if (!wt.empty()) {
    // A record that fails to parse is logged, and the trades in the same answer are still
    // processed.
    if (!kvxParsePriceData(&price_, wt)) ns::logIf(kvxLogBitError, "成交明细: 行情记录有误 " + pStockInfo->stockCode());
    std::string add = answer->GetByName("QuoteAdd").value_or("");
    if (!add.empty()) kvxParseQuoteAddField(&price_, add, pStockInfo->stockType());
    tellUpdateData();
  }
  kvxParseDetailHeadField(&head_, answer->GetByName("BinData").value_or(""));

  // Only the decoded trades of the last answer are dropped. ayReortData_ is left alone, so the new
  // rows join those of earlier pages.
  ayDetailData_.clear();
  if (auto grid = answer->GetNSDataBase64("Grid")) {
    auto seconds = answer->GetNSDataBase64("Level2Bin");
    ayDetailData_ = kvxDecodeDetailRecords(*grid, seconds ? &*seconds : nullptr, bShowSeconds);
  }

  int32_t stockKind = pStockInfo->stockType();
  bool shares = kvxDetailIsShareCounted(stockKind);
  ayTitle_ = {std::make_shared<KVXGridDataTitle>("时"), std::make_shared<KVXGridDataTitle>("新"),
              std::make_shared<KVXGridDataTitle>(shares ? "量" : "手")};

  // A unit beyond 32 bits is no hand size; held within them so the k and m steps stay in range.
  int64_t unit = std::min<int64_t>(ns::textIntegerValue(answer->GetByName("Volume").value_or("")), INT32_MAX);
  // The unit is chosen in steps: the answer's own Volume, then the hand size from the price
  // record, then 1 for share-counted kinds or 100 for others.
  if (unit < 1) {
    unit = price_.lHandSize;
    if (unit < 1) unit = shares ? 1 : 100;
  }

  cg::Color tColor = timeColor();
  int32_t divisor = kvxPriceDivisor(stockKind);
  // Converted the same way as the trade price in the decoder, so both sides of the colour
  // comparison are unsigned.
  uint64_t reference = static_cast<uint32_t>(head_.lPreClosePrice);
  for (size_t i = 0; i < ayDetailData_.size(); ++i) {
    const auto& v = *ayDetailData_[i];
    auto time = std::make_shared<KVXGridData>(v.nstime, tColor);
    time->setTextRev(v.nstimeSec);
    // Marks the first trade of each run with the same shown time, in the order of the answer.
    time->setCChanged(i == 0 || v.nstime != ayDetailData_[i - 1]->nstime ? 1 : 0);

    cg::Color pColor = v.ulNewPrice > reference ? kvxThemeHQUpColor() : v.ulNewPrice < reference ? kvxThemeHQDownColor() : tColor;
    auto price = std::make_shared<KVXGridData>(
        kvxFormatPrice(static_cast<int64_t>(v.ulNewPrice), head_.cDecimals, divisor), pColor);

    int64_t volume = v.nHand;
    // Whole units only: 2550 with a unit of 100 gives 25. Share-counted kinds shorten large
    // volumes: with a unit of 1, 25000 becomes "25k" and 12500000 becomes "12m". Both limits are
    // exclusive, so exactly 10000 is still written out.
    int64_t n = volume / unit;
    std::string suffix;
    if (shares) {
      if (volume > 10000000) {
        n = volume / (unit * 1000000);
        suffix = "m";
      } else if (volume > 10000) {
        n = volume / (unit * 1000);
        suffix = "k";
      }
    }
    std::string number = kvxFormatPrice(n, 0, 1);
    // A volume below one unit divides to 0, as 50 does with a unit of 100. Should the price
    // formatter return dashes, they are replaced by a plain 0.
    if (number == "--") number = "0";
    std::string text = number + suffix;
    cg::Color vColor;
    if (v.nFlag == 1) {
      // With arrows on, the sign becomes part of the volume text that the sort compares, so trades
      // of equal size but different flag are not taken for repeats.
      if (bShowArrow) text += "↑";
      vColor = kvxThemeHQUpColor();
    } else if (v.nFlag == 2) {
      if (bShowArrow) text += "↓";
      vColor = kvxThemeHQDownColor();
    } else {
      if (bShowArrow) text += "\u2212";
      vColor = kvxThemeHQAxisTextColor();
    }
    auto count = std::make_shared<KVXGridData>(text, vColor);
    ayReortData_.push_back(KVXGridRow{time, price, count});
  }
  // Runs over the whole collected list, not just the new rows, since a refresh can bring trades
  // that are already there. The reload has to follow it, because the cells address rows by index.
  kvxSortDetailRows(ayReortData_);
  if (tableView_) tableView_->reloadData();
  return 1;
}

void kvxDetailView::onClearData() {
  kvxHqBaseView::onClearData();
  std::memset(&head_, 0, sizeof head_);
  ayDetailData_.clear();
  ayReortData_.clear();
  ayTitle_.clear();
  if (tableView_) tableView_->reloadData();
}

void kvxDetailView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  if (!tableView_) return;
  tableView_->setFrame(bounds());
  tableView_->setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (bGridLines) tableView_->separatorColor = kvxThemeHQReportSepColor();
  if (fCellHeight > 0) {
    int64_t fit = static_cast<int64_t>(bounds().size.height / fCellHeight);
    // The page size only grows: a taller view raises it so that one page fills the height, and a
    // smaller one leaves it as it is.
    nMaxCount = std::max(nMaxCount, fit);
  }
  int64_t n = std::max<int64_t>(1, nNumOfLine);
  // Rounds up to a multiple of the group count, so that a full page leaves no table row partly
  // filled: 25 with two groups becomes 26.
  if (nMaxCount % n != 0) nMaxCount += n - nMaxCount % n;
  if (nNumOfLine >= 2) {
    for (int64_t k = 1; k < nNumOfLine; ++k) {
      // Each divider is found again by its own tag, so repeated layouts move the existing lines
      // instead of adding new ones.
      int64_t tag = 39266 + k - 1;
      ui::View* line = viewWithTag(tag);
      if (!line) {
        auto v = std::make_shared<ui::View>();
        v->setTag(tag);
        v->setBackgroundColor(kvxThemeBorderColorGrid());
        addSubview(v);
        // The raw pointer is used after v goes out of scope; the line lives on as a subview.
        line = v.get();
      }
      double x = bounds().origin.x + static_cast<double>(k) * bounds().size.width / static_cast<double>(nNumOfLine);
      line->setFrame(cg::Rect(x, 15, 1, std::max(0.0, bounds().size.height - 30)));
    }
  }
}

int64_t kvxDetailView::numberOfRowsInSection(ui::TableView& t, int64_t) {
  int64_t count = static_cast<int64_t>(ayReortData_.size());
  int64_t fit = fCellHeight > 0 ? static_cast<int64_t>(t.bounds().size.height / fCellHeight) : 0;
  // A short list is padded with one row more than fits, so the table covers its full height;
  // cellForRowAtIndexPath gives the surplus rows empty content.
  if (count < fit) return fit + 1;
  if (nNumOfLine < 2) return count;
  // With two groups, 7 trades give 3 + 1 = 4 table rows, the last one half filled.
  return count / nNumOfLine + count % nNumOfLine;
}

ui::TableViewCellPtr kvxDetailView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // The identifier contains section and row, so a reused cell comes back to its own place. Group
  // count, font and background are set only on creation.
  std::string id = "cellIdentifier:" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<kvxDetailViewCell>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    cell = std::make_shared<kvxDetailViewCell>(ui::TableViewCellStyle::Default, id, std::max<int64_t>(1, nNumOfLine));
    cell->setBackgroundColor(backgroundColor());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setPFont(pDrawFont);
  }
  std::vector<const KVXGridRow*> rows;
  int64_t n = std::max<int64_t>(1, nNumOfLine);
  for (int64_t i = 0; i < n; ++i) {
    // Trades run across the groups first, then down: with two groups, table row 3 shows trades 6
    // and 7. An index past the end becomes a null pointer, which setContentData leaves blank.
    int64_t r = ip.row * n + i;
    rows.push_back(r < static_cast<int64_t>(ayReortData_.size()) ? &ayReortData_[static_cast<size_t>(r)] : nullptr);
  }
  // The pointers lead into ayReortData_ and are used within this call only; the next answer may
  // move the rows.
  cell->setContentData(rows, *this);
  return cell;
}

ui::ViewPtr kvxDetailView::viewForHeaderInSection(ui::TableView& t, int64_t) {
  double W = t.bounds().size.width;
  auto v = std::make_shared<ui::View>(cg::Rect(0, 0, W, fTopCellHeight));
  v->setBackgroundColor(kvxThemeBackgroundColorHQ());
  double third = W / 3;
  cg::TextAlignment aligns[3] = {cg::TextAlignment::Left, cg::TextAlignment::Center, cg::TextAlignment::Right};
  // The titles are made in OnCommNotify, so before the first answer and after clearing the header
  // has just its background and line.
  for (size_t i = 0; i < ayTitle_.size() && i < 3; ++i) {
    // The outer columns keep 2 points from the edges: at a width of 300 the titles start at 2, 100
    // and 200, and the last one ends at 298.
    double x = i == 0 ? 2 : third * static_cast<double>(i);
    double width = i == 2 ? third - 2 : third;
    auto l = std::make_shared<ui::Label>(cg::Rect(x, 0, width, fTopCellHeight - 2));
    l->setText(ayTitle_[i]->text());
    l->setTextAlignment(aligns[i]);
    l->setFont(pDrawFont);
    l->setTextColor(kvxThemeHQFixTextColor());
    l->setBackgroundColor(cg::Color::clear());
    v->addSubview(l);
  }
  auto line = std::make_shared<ui::View>(cg::Rect(0, fTopCellHeight - 0.5, W, 0.5));
  line->setBackgroundColor(kvxThemeBorderColorGrid());
  v->addSubview(line);
  return v;
}

void kvxDetailView::scrollViewDidEndDecelerating(ui::ScrollView& s) {
  int64_t start = nStartPos + reqAdd;
  // Keeps the start near the last page: with a total of 500 and a page of 50, a step from 440 to
  // 490 exceeds 450 and is set to 451. When the total is smaller than a page, the result is
  // negative and the next line raises it to 0.
  if (start > valuecount - nMaxCount) start = valuecount - nMaxCount + 1;
  if (start < 0) start = 0;
  // Has to be taken before nStartPos is overwritten; it holds the step really made after limiting,
  // 11 in the case above.
  reqchange = start - nStartPos;
  nStartPos = start;
  // Asks only when the list rests within 5 points of its end. Calling requestData directly skips
  // the clearing in onRequestData, so the new page is added to the rows already shown.
  if (s.contentOffset().y >= s.contentSize().height - s.bounds().size.height - 5)
    requestData(false, static_cast<uint64_t>(nStartPos), true);
}
