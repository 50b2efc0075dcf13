#pragma once
// The attached strips under the detail header, each a one-line quote view filled from the
// shared display dictionary (a dictionary of another security is ignored):
// - KVXUIAHStockView: the other listing of an A/H pair, its price, change and premium;
// - kvxSBStockView: the third-board strip, the transfer state and type.
// Main thread only; neither sends a request.
//
//   auto ah = kvxHqBaseView::create<KVXUIAHStockView>(cg::Rect(4, 175, 367, 18));
//   ah->setPStockInfo(stock);
//   ah->updateContent();
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

// What both strips share: a framed background and two halves of text.
class kvxDetailLineStrip : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  void initdata() override;
  void layoutSubviews() override;
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  virtual void updateContent() = 0;

  ui::ButtonPtr pBackView;
  ui::LabelPtr pLabelTxt, pLabelTxtEx;
};

class KVXUIAHStockView : public kvxDetailLineStrip {
 public:
  using kvxDetailLineStrip::kvxDetailLineStrip;
  std::string className() const override { return "KVXUIAHStockView"; }
  // Left: the counterpart ("H股" for a mainland listing, "A股" for a Hong Kong one), its price
  // and change; right: "溢价(A/H):%@".
  void updateContent() override;
  std::string nsAHCode;
};

class kvxSBStockView : public kvxDetailLineStrip {
 public:
  using kvxDetailLineStrip::kvxDetailLineStrip;
  std::string className() const override { return "kvxSBStockView"; }
  // "转让状态：%@" and "转让类型：%@".
  void updateContent() override;
};
