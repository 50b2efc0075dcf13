#include "KVXStockDetailTittleVeiw.h"

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxThemeColor.h"

namespace {

std::string titleVeiwWithoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

}  // namespace

KVXStockDetailTittleVeiw::KVXStockDetailTittleVeiw(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(kvxThemeBackgroundColorSection());
  auto make = [this](double size) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(cg::Font("HelveticaNeue", size));
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setTextColor(kvxThemeTextColorLabel());
    l->setBackgroundColor(cg::Color::clear());
    l->setAdjustsFontSizeToFitWidth(true);
    addSubview(l);
    return l;
  };
  lbName = make(18);
  lbCode = make(10);
  lbStatus = make(10);
  lbStatus->setTextColor(cg::Color::white());
  lbStatus->setBackgroundColor(kvxThemeHQUpColor());
  lbStatus->setHidden(true);
}

void KVXStockDetailTittleVeiw::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo_ = stock;
  lbName->setText(stock ? stock->stockName() : "");
  lbCode->setText(stock ? stock->stockCode() : "");
  setNeedsLayout();
}

void KVXStockDetailTittleVeiw::updateContent() {
  if (!pStockInfo_) return;
  const ns::Dictionary& d = KVXPriceData::stockDic();
  std::string code = titleVeiwWithoutBlanks(kvxQuoteValueText(d, "Stock_Code"));
  if (code.empty() || !ns::equalsIgnoreCase(code, titleVeiwWithoutBlanks(pStockInfo_->stockCode()))) return;
  std::string name = kvxQuoteValueText(d, "Stock_Name");
  if (!name.empty()) lbName->setText(name);
  lbCode->setText(pStockInfo_->stockCode());
  setNeedsLayout();
}

std::string KVXStockDetailTittleVeiw::statusMarkText(uint64_t s) {
  if (s & 0xC) return "融";
  if (s & 0x10) return "警";
  if (s & 0x20) return "退";
  if (s & 0x800) return "询";
  if (s & 0x1000) return "做";
  if (s & 0x400) return "网";
  if (s & 0x200) return "挂";
  return "";
}

void KVXStockDetailTittleVeiw::setStockDetailInfo(uint64_t kind, uint64_t status) {
  nStockType = kind;
  nStatus = status;
  std::string mark = statusMarkText(status);
  lbStatus->setText(mark);
  lbStatus->setHidden(mark.empty());
  setNeedsLayout();
}

void KVXStockDetailTittleVeiw::layoutSubviews() {
  ui::View::layoutSubviews();
  const cg::Rect b = bounds();
  // The bar's last 44 points hold the two lines (above them the status bar, if any).
  double top = std::max(0.0, b.size.height - 44);
  double half = 26;
  lbName->setFrame(cg::Rect(b.size.width * 0.25, top, b.size.width * 0.5, half));
  double cw = cg::sizeWithFont(lbCode->text(), lbCode->font()).width + 2;
  double mark = lbStatus->isHidden() ? 0 : 14;
  double x = (b.size.width - cw - (mark ? mark + 2 : 0)) / 2;
  lbCode->setFrame(cg::Rect(x, top + half, cw, 44 - half - 2));
  lbStatus->setFrame(cg::Rect(x + cw + 2, top + half + (44 - half - 2 - 14) / 2, mark, 14));
}
