#pragma once
// The title bar of the landscape chart frame: the landscape quote header's layout with the
// arrows drawn (previous / next security), 换 and 额 in place of 均 and 时, and a seventh mark
// (Q, a qualified-investor bond). Its values come from the shared display dictionary of a
// chart's price record; while a cross-hair moves, from the chart's cursor dictionary,
// compared with "Stock_YesTodayPrice" (minute chart) or "kvxKLinePreClose" (K-line).
// VCM and CAS show only for Hong Kong kinds. Main thread only.
//
//   auto title = kvxHqBaseView::create<KVXTimeTechTitleViewNew>(cg::Rect(0, 0, 659, 45));
//   title->setKvxdelegate(frame);          // "kvxTimeTechTitleView:OnCloser:", ...ChangeStock:
//   title->pStockInfo = stock;
//   title->UpdateData(chart);              // a chart answered
#include <string>

#include "kvxHoriHisHeadView.h"

class KVXTimeTechTitleViewNew : public kvxHoriHisHeadView {
 public:
  explicit KVXTimeTechTitleViewNew(const cg::Rect& frame = cg::Rect()) : kvxHoriHisHeadView(frame) {}
  std::string className() const override { return "KVXTimeTechTitleViewNew"; }

  void initdata() override;
  std::optional<bool> UpdateData(ui::View& sender) override;
  void setStockDetailInfo(int64_t kind, uint64_t status) override;

  ui::ImageViewPtr imageQ;
  int64_t nSuitableType = 0;

 protected:
  std::vector<ui::ImageView*> marksCounted() const override;
  std::vector<ui::ImageView*> marksPlaced() const override;
  const char* changeTitle() const override { return "换"; }
  const char* avgTitle() const override { return "额"; }
  bool showsHKMarks() const override;
  std::string cursorReference(const ns::Dictionary& values, bool trend) const override;
  void cursorTail(const ns::Dictionary& values, bool trend, const cg::Color& avgColour) override;
};
