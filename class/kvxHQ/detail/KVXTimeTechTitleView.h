#pragma once
// The older, compact landscape title bar: one row of name, price, ratio, volume and time
// with a close button, above the period selector its owner supplies (segmentView). It reads
// the shared display dictionary on updateContent and ignores another security's. The close
// button reaches the owner by name ("kvxTimeTechTitleView:OnCloser:" with the bar and the
// button). Main thread only.
//
//   auto bar = kvxHqBaseView::create<KVXTimeTechTitleView>(cg::Rect(0, 0, 667, 70));
//   bar->segmentView = periods;            // laid out under the row
//   bar->pStockInfo = stock;
//   bar->updateContent();                  // after KVXPriceData::setStockDic
#include <memory>
#include <string>

#include "KVXSegmentView.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class KVXTimeTechTitleView : public kvxHqBaseView, public kvxHqBaseViewDelegate, public kvxSegmentViewDelegate {
 public:
  explicit KVXTimeTechTitleView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  std::string className() const override { return "KVXTimeTechTitleView"; }

  void initdata() override;
  void layoutSubviews() override;
  void updateContent();
  void closed();

  ui::LabelPtr lbStockName, lbNewPrice, lbDeal, lbRatioAndRange;
  ui::LabelPtr lbMaxTitle, lbMaxValue, lbMinTitle, lbMinValue, lbAvgTitle, lbAvgValue, lbOpenTitle, lbOpenValue;
  ui::ButtonPtr btnClose;
  ui::ViewPtr pBackView;
  std::shared_ptr<KVXSegSectionView> segmentView;
};
