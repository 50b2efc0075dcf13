// The rate grid, the A/H and third-board strips and the option-underlying strip that the
// detail header places.
#include <cmath>

#include "KVXPriceData.h"
#include "KVXReportRateDetailView.h"
#include "KVXUIAHStockView.h"
#include "kvxDetailSupport.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxOptionBDStockView.h"
#include "kvxThemeColor.h"

namespace {

ui::LabelPtr headerPartLabel(ui::View& parent, double size, cg::TextAlignment align) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setTextAlignment(align);
  l->setTextColor(kvxThemeTextColorLabel());
  l->setFont(kvxDetailFont(size));
  l->setAdjustsFontSizeToFitWidth(true);
  parent.addSubview(l);
  return l;
}

std::string headerPartOrDash(const std::string& s) { return s.empty() ? std::string("--") : s; }

}  // namespace

// --- KVXReportRateDetailView ---

void KVXReportRateDetailView::setNNumberOfRow(int64_t rows) {
  nNumberOfRow_ = rows < 1 ? 1 : rows;
  setNeedsLayout();
}

void KVXReportRateDetailView::setShowKeys(const std::vector<std::string>& keys, const std::string& stockType) {
  if (keys.empty() || (!stockType_.empty() && stockType_ == stockType)) return;
  stockType_ = stockType;
  keys_ = keys;
  rebuildCells();
}

void KVXReportRateDetailView::rebuildCells() {
  for (auto& c : cells) c->removeFromSuperview();
  cells.clear();
  for (size_t i = 0; i < keys_.size(); ++i) {
    cells.push_back(headerPartLabel(*this, 12, cg::TextAlignment::Center));
    cells.back()->setText("--");
  }
  setNeedsLayout();
}

void KVXReportRateDetailView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  for (auto& c : cells) c->setText("--");
}

void KVXReportRateDetailView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  if (cells.empty()) return;
  const int64_t rows = nNumberOfRow_;
  const int64_t cols = static_cast<int64_t>(std::ceil(static_cast<double>(cells.size()) / static_cast<double>(rows)));
  const double w = bounds().size.width / static_cast<double>(cols), h = bounds().size.height / static_cast<double>(rows);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int64_t r = static_cast<int64_t>(i) / cols, c = static_cast<int64_t>(i) % cols;
    cells[i]->setFrame(cg::Rect(w * static_cast<double>(c), h * static_cast<double>(r), w, h));
  }
}

void KVXReportRateDetailView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i]->setText(headerPartOrDash(kvxQuoteValueText(q, keys_[i])));
    if (auto c = kvxQuoteValueColor(q, keys_[i])) cells[i]->setTextColor(*c);
  }
}

// --- the line strips ---

void kvxDetailLineStrip::initdata() {
  kvxHqBaseView::initdata();
  if (pBackView) return;
  pBackView = ui::Button::buttonWithType(ui::ButtonType::Custom);
  addSubview(pBackView);
  pLabelTxt = headerPartLabel(*pBackView, 13, cg::TextAlignment::Center);
  pLabelTxtEx = headerPartLabel(*pBackView, 13, cg::TextAlignment::Center);
}

void kvxDetailLineStrip::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  kvxDetailLayoutTwoTextStrip(bounds(), *pBackView, *pLabelTxt, *pLabelTxtEx);
}

void KVXUIAHStockView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  nsAHCode = kvxQuoteValueText(q, "Stock_AHCode");
  const int32_t family = pStockInfo->stockType() & 0xF000;
  const std::string counterpart = family == 0x1000 ? "H股" : family == 0x2000 ? "A股" : "";
  pLabelTxt->setText(counterpart + " " + kvxQuoteValueText(q, "Stock_AHPrice") + " " + kvxQuoteValueText(q, "Stock_AHRatio"));
  pLabelTxt->setTextColor(kvxQuoteValueColor(q, "Stock_AHPrice").value_or(kvxThemeHQBalanceColor()));
  pLabelTxtEx->setText("溢价(A/H):" + kvxQuoteValueText(q, "Stock_AHValue"));
  if (auto c = kvxQuoteValueColor(q, "Stock_AHValue")) pLabelTxtEx->setTextColor(*c);
}

void kvxSBStockView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  pLabelTxt->setText("转让状态：" + kvxQuoteValueText(q, "SBStock_Status"));
  pLabelTxtEx->setText("转让类型：" + kvxQuoteValueText(q, "SBStock_Type"));
}

// --- kvxOptionBDStockView ---

void kvxOptionBDStockView::initdata() {
  kvxHqBaseView::initdata();
  bRequest = false;  // the host turns requesting on
  if (!pLabelTxt) pLabelTxt = headerPartLabel(*this, 13, cg::TextAlignment::Center);
}

void kvxOptionBDStockView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  pLabelTxt->setFrame(bounds());
}

void kvxOptionBDStockView::setOptionContactCode(const std::string& code) {
  if (code == nsOptionCode_) return;
  nsOptionCode_ = code;
  onRequestData(false);
}

void kvxOptionBDStockView::onRequestData(bool show) {
  if (!bRequest || nsOptionCode_.empty()) return;
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  d.set("StockCode", nsOptionCode_);
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20413", d, show);
}

void kvxOptionBDStockView::setUnderlying(const kvxStockInfoPtr& underlying) {
  if (!underlying) return;
  pStockInfo = underlying;
  pLabelTxt->setText(underlying->stockName().empty() ? underlying->stockCode()
                                                     : underlying->stockName() + "(" + underlying->stockCode() + ")");
  kvxDetailTellByName(kvxdelegate().get(), "kvxSetOptionBDStock:",
                      ns::Value(std::static_pointer_cast<ns::Object>(underlying)));
}
