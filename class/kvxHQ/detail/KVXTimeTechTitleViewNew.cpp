/*
 * Fills the landscape title bar's labels and marks from a chart's price record or its cursor
 * dictionary. UpdateData turns the sender's record into a display dictionary, publishes it through
 * KVXPriceData, and copies the texts only if the code in it is the bar's own. The same pass leaves
 * nSuitableType behind, which setStockDetailInfo reads to choose the Q image, so the mark follows
 * a quote only at the next mask report.
 */
#include "KVXTimeTechTitleViewNew.h"


#include "KVXPriceData.h"
#include "KVXStockDetailTittleVeiw.h"
#include "foundation/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxHoriTechView.h"
#include "kvxHoriTrendView.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

namespace {

// Removes blanks only; tabs and line breaks stay. It lets a code such as " 600001" compare equal
// to "600001".
std::string techTitleNoBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

// A text of the dictionary looked up without regard to case.
std::string techTitleTextNoCase(const ns::Dictionary& d, const std::string& key) {
  // The exact key is tried first; the scan over all entries is paid for only on a miss.
  if (const ns::Value* v = d.find(key)) return v->stringValue();
  for (const auto& [k, v] : d)
    if (ns::equalsIgnoreCase(k, key)) return v.stringValue();
  return "";
}

}  // namespace

void KVXTimeTechTitleViewNew::initdata() {
  kvxHoriHisHeadView::initdata();
  setKvxImage(*btnLeft, imageKvxNamed("KVXArrow_Left.png"));
  setKvxImage(*btnRight, imageKvxNamed("KVXArrow_Right.png"));
  // Guarded so that a repeated initdata adds no second image view.
  if (!imageQ) {
    imageQ = std::make_shared<ui::ImageView>();
    imageQ->setHidden(true);
    addSubview(imageQ);
  }
}

std::vector<ui::ImageView*> KVXTimeTechTitleViewNew::marksCounted() const {
  auto v = kvxHoriHisHeadView::marksCounted();
  // Appended last, as in marksPlaced, so the base's marks keep their positions.
  v.push_back(imageQ.get());
  return v;
}

std::vector<ui::ImageView*> KVXTimeTechTitleViewNew::marksPlaced() const {
  auto v = kvxHoriHisHeadView::marksPlaced();
  v.push_back(imageQ.get());
  return v;
}

bool KVXTimeTechTitleViewNew::showsHKMarks() const {
  return pStockInfo && KVXStockDetailTittleVeiw::isHKKind(pStockInfo->stockType());
}

void KVXTimeTechTitleViewNew::setStockDetailInfo(int64_t kind, uint64_t status) {
  // Only 1 selects the Q image. It is chosen before the base call, so that Q is settled when the
  // base handles the marks.
  if (imageQ) chooseMark(*imageQ, nSuitableType == 1 ? "kvxTitleQEx.png" : "");
  kvxHoriHisHeadView::setStockDetailInfo(kind, status);
}

std::optional<bool> KVXTimeTechTitleViewNew::UpdateData(ui::View& sender) {
  // In cursor mode the record is dropped whole: labels and shared dictionary both stay.
  if (bShowCursorData) return true;
  const TNewPriceData* record = nullptr;
  if (auto* trend = dynamic_cast<kvxTrendView*>(&sender)) record = trend->GetNewPriceData();
  else if (auto* tech = dynamic_cast<kvxTechView*>(&sender)) record = &tech->PriceData;
  else if (auto* hori = dynamic_cast<kvxHoriTrendView*>(&sender)) record = hori->GetNewPriceData();
  else if (auto* page = dynamic_cast<kvxHoriTechView*>(&sender)) record = page->GetNewPriceData();
  auto dict = record ? KVXPriceData::dealNewPriceData(record, pStockInfo) : std::nullopt;
  // Published before the code is compared, and empty when there is no record, so the shared
  // dictionary never keeps an earlier record's values.
  KVXPriceData::setStockDic(dict ? *dict : ns::Dictionary());
  if (!dict) return true;
  const ns::Dictionary& d = *dict;
  const std::string code = techTitleNoBlanks(kvxQuoteValueText(d, "Stock_Code"));
  // A record without a code or of another security leaves the labels and nSuitableType as they
  // were.
  if (code.empty() || !ns::equalsIgnoreCase(code, ownCode())) return true;
  lbName->setText(ns::trimWhitespaceAndNewlines(kvxQuoteValueText(d, "Stock_Name")));
  lbCode->setText(code);
  lbCode->setTextColor(kvxThemeHQBalanceColor());
  auto show = [&d](ui::Label& l, const char* key) {
    l.setText(kvxQuoteValueText(d, key));
    // Without a colour in the dictionary the label keeps its last one.
    if (auto c = kvxQuoteValueColor(d, key)) l.setTextColor(*c);
  };
  show(*lbNewPrice, "Stock_NewPrice");
  lbRangeRatio->setText(kvxQuoteValueText(d, "Stock_UpDown") + "  " + kvxQuoteValueText(d, "Stock_PriceRange"));
  if (auto c = kvxQuoteValueColor(d, "Stock_PriceRange")) lbRangeRatio->setTextColor(*c);
  show(*lbMaxValue, "Stock_MaxPrice");
  show(*lbMinValue, "Stock_MinPrice");
  show(*lbOpenValue, "Stock_StartPrice");
  show(*lbVolumeValue, "Stock_TradingVolume");
  show(*lbChangeValue, "Stock_HuanShou");
  show(*lbAvgValue, "Stock_TransactionAmount");
  show(*lbTime, "Stock_Time");
  // Cleared first: with the switch off or the key absent, the previous quote's value must not
  // survive.
  nSuitableType = 0;
  if (kvxFuctionListObj::getShareInstance()->bShowSuitable()) {
    std::string suitable;
    for (const auto& [k, v] : d)
      if (ns::equalsIgnoreCase(k, "Stock_ZYHGSuitableType"))
        suitable = v.isDictionary() ? v.dictionary().get(kvxValueKey).stringValue() : v.stringValue();
    if (!suitable.empty()) nSuitableType = ns::textIntegerValue(suitable);
  }
  return true;
}

std::string KVXTimeTechTitleViewNew::cursorReference(const ns::Dictionary& d, bool trend) const {
  return techTitleTextNoCase(d, trend ? "Stock_YesTodayPrice" : "kvxKLinePreClose");
}

void KVXTimeTechTitleViewNew::cursorTail(const ns::Dictionary& d, bool, const cg::Color&) {
  // The amount stands in the average's label here, so the average colour passed in is not used.
  const cg::Color balance = kvxThemeHQBalanceColor();
  const struct {
    ui::Label* label;
    const char* key;
  } plain[] = {{lbVolumeValue.get(), "Stock_NowVolume"},
               {lbChangeValue.get(), "Stock_HuanShou"},
               {lbAvgValue.get(), "Stock_TransactionAmount"},
               {lbTime.get(), "Stock_Time"}};
  for (const auto& p : plain) {
    p.label->setText(d.get(p.key).stringValue());
    p.label->setTextColor(balance);
  }
}
