/*
 * Asks for the volume traded at every price with function 35 and draws the largest ones as a grid
 * of labels. OnCommNotify decodes the levels into rows, keeps all of them in fenjiaArray_ in the
 * reverse of the answer's order, hands them to the delegate and calls reloadFenJiaView. That
 * method ranks a copy by volume and rebuilds the labels from nothing. An answer that gives no rows
 * leaves the grid as it was, while onClearData empties it down to the header.
 */
#include "kvxFenJiaViewNew.h"

#include <algorithm>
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
#include "kvxTickRows.h"
#include "ui/Controls.h"

namespace {

// Four slots lie under the header in the first column and five in each of the other two: 4 + 5 +
// 5.
constexpr size_t kFenJiaNewSlots = 14;

// Reads the volume back from the cell's text, so the ranking uses the number already divided into
// lots. A short row, a null cell or a text such as "--" counts as 0.
int64_t fenJiaNewVolumeOf(const KVXGridRow& r) {
  return r.size() < 3 || !r[2] ? 0 : ns::textIntegerValue(r[2]->text());
}

}  // namespace

kvxFenJiaViewNew::kvxFenJiaViewNew(const cg::Rect& frame) : kvxHqBaseView(frame) {}

kvxFenJiaViewNew::~kvxFenJiaViewNew() = default;

void kvxFenJiaViewNew::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayData_.clear();
  fenjiaArray_.clear();
  fenjiaView_ = std::make_shared<ui::View>(bounds());
  fenjiaView_->setBackgroundColor(cg::Color::clear());
  addSubview(fenjiaView_);
  registerOnQuoteChannel();
}

void kvxFenJiaViewNew::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  if (fenjiaView_) fenjiaView_->setFrame(bounds());
}

void kvxFenJiaViewNew::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  nMessageBoxCount = 0;
  kvxHqBaseView::setStockInfo(stock, request);
}

void kvxFenJiaViewNew::onRequestData(bool show) {
  if (bRequest) {
    if (!pStockInfo || pStockInfo->stockCode().empty()) {
      ns::logIf(kvxLogBitError, "分价请求－－－股票代码有误！！！");
    } else {
      ns::Dictionary d;
      d.set("StockCode", pStockInfo->stockCode());
      d.set("StartPos", "0");
      d.set("MaxCount", "2000");
      d.set("AccountIndex", "2");
      d.set("NewMarketNo", std::to_string(pStockInfo->stockType()));
      bool hk = kvxTickIsHKSecurity(*pStockInfo);
      kvxTickAddHKFields(d, *pStockInfo, false);
      // Hong Kong asks for level 2 whatever the user's right; other securities depend on
      // kvxUseLevel2Quote.
      if (hk || kvxUseLevel2Quote(pStockInfo)) d.set("level", "2");
      d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
      if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("35", d, show);
    }
  }
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxFenJiaViewNew::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // A price record is optional here: its additions and the quote right count without one.
  if (auto stop = kvxTickTakeAnswerHead(*this, answer, 35, PriceData_, tNewDetailHead_, "分价", false)) return *stop;
  // Read only after the head step, which can change the kind from this same answer; the volume
  // unit below depends on it.
  int32_t stockKind = pStockInfo->stockType();

  ayData_.clear();
  std::string text = answer->GetByName("Grid").value_or("");
  if (!text.empty()) {
    auto grid = kvxdataFromBase64String(std::string_view(text));
    if (grid) ayData_ = kvxDecodeFenJiaRecords(*grid);
    if (ayData_.empty())
      ns::logLine("分价: malformed price levels (" +
                  (grid ? std::to_string(grid->size()) + " bytes" : std::string("not base64")) + ")");
  }

  // Repo volumes stay undivided. Others are divided by the hand size of the price record, or by
  // 100 while that is below 1, so 470000 becomes 4700.
  int64_t unit = kvxIsRepoKind(stockKind) ? 1 : PriceData_.lHandSize < 1 ? 100 : PriceData_.lHandSize;
  int64_t reference = tNewDetailHead_.lPreClosePrice;
  cg::Color flat = kvxThemeIsWhite() ? cg::Color::darkGray() : cg::Color::white();
  KVXGridRows rows;
  rows.reserve(ayData_.size());
  // The test comes before the decrement, so the unsigned index ends at 0 without wrapping and an
  // empty list is skipped.
  for (size_t i = ayData_.size(); i-- > 0;) {
    const kvxFenJiaData& d = *ayData_[i];
    int64_t p = static_cast<int64_t>(d.nPrice);
    cg::Color c = p > reference ? kvxThemeHQUpColor() : p < reference ? kvxThemeHQDownColor() : flat;
    // Prices are in thousandths: 10190 with two decimals reads "10.19".
    auto price = std::make_shared<KVXGridData>(kvxFormatPrice(p, tNewDetailHead_.cDecimals, 1000), c);
    // The blank middle cell keeps the volume at index 2, where the ranking and the layout look for
    // it.
    auto empty = std::make_shared<KVXGridData>("", c);
    auto volume = std::make_shared<KVXGridData>(kvxFormatPrice(static_cast<int64_t>(d.nCount), 0, unit), cg::Color::orange());
    rows.push_back(KVXGridRow{price, empty, volume});
  }
  if (fenjiaView_ && !rows.empty()) {
    fenjiaArray_ = std::move(rows);
    if (auto del = kvxdelegate()) del->updateFenjiaArray(*this, fenjiaArray_);
    reloadFenJiaView();
  }
  return 1;
}

void kvxFenJiaViewNew::onClearData() {
  kvxHqBaseView::onClearData();
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayData_.clear();
  // The rows go too, so the redraw leaves just the header and the separators.
  fenjiaArray_.clear();
  reloadFenJiaView();
}

void kvxFenJiaViewNew::reloadFenJiaView() {
  if (!fenjiaView_) return;
  // Iterates over a copy, because removing a view changes the parent's list.
  std::vector<ui::ViewPtr> old = fenjiaView_->subviews();
  for (auto& v : old) v->removeFromSuperview();
  double H = fenjiaView_->bounds().size.height, W = bounds().size.width;
  RowHeight = (H - 10) / 5;
  cg::Font font = kvxTickPaneFont();
  // Each of the three columns is split into a price half and a volume half. A width of 310 gives u
  // = 50 and labels 45 wide; max keeps a very narrow pane from giving a negative width.
  double u = (W - 10) / 6, l = std::max(0.0, u - 5);
  auto label = [&](double x, double gridRow, const std::string& text, const cg::Color& colour, cg::TextAlignment align,
                   bool shrink) {
    auto lb = std::make_shared<ui::Label>(cg::Rect(x, gridRow * RowHeight + 3, l, RowHeight));
    lb->setFont(font);
    lb->setText(text);
    lb->setTextColor(colour);
    lb->setTextAlignment(align);
    lb->setBackgroundColor(cg::Color::clear());
    lb->setAdjustsFontSizeToFitWidth(shrink);
    fenjiaView_->addSubview(lb);
  };
  cg::Color grey = cg::Color::rgb255(102, 102, 102);
  label(5, 0, "价", grey, cg::TextAlignment::Left, false);
  label(u, 0, "量", grey, cg::TextAlignment::Right, false);
  for (double x : {2 * u, 4 * u}) {
    auto line = std::make_shared<ui::View>(cg::Rect(x, 10, 1, std::max(0.0, 5 * RowHeight - 10)));
    line->setBackgroundColor(kvxThemeBorderColorGrid());
    fenjiaView_->addSubview(line);
  }

  // Sorting a copy keeps fenjiaArray_ in the order the delegate was given. Equal volumes stay in
  // that order too.
  KVXGridRows sorted = fenjiaArray_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const KVXGridRow& a, const KVXGridRow& b) { return fenJiaNewVolumeOf(a) > fenJiaNewVolumeOf(b); });
  for (size_t i = 0; i < sorted.size() && i < kFenJiaNewSlots; ++i) {
    const KVXGridRow& r = sorted[i];
    // A skipped row still uses up its slot, which stays blank.
    if (r.size() < 3 || !r[0] || !r[2]) continue;
    // Slot 3 is the last row of the first column, slot 4 the top of the second, slot 9 the top of
    // the third and slot 13 its last row.
    double column = i < 4 ? 0 : i < 9 ? 1 : 2;
    double gridRow = i < 4 ? static_cast<double>(i + 1) : i < 9 ? static_cast<double>(i - 4) : static_cast<double>(i - 9);
    label(2 * column * u + 5, gridRow, r[0]->text(), r[0]->textColor(), cg::TextAlignment::Left, true);
    label((2 * column + 1) * u, gridRow, kvxFormatSignedVolume(fenJiaNewVolumeOf(r)), kvxThemeHQBalanceColor(),
          cg::TextAlignment::Right, true);
  }
}
