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
//   ah->OnBtnClick();                 // opens the counterpart listing
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class KVXUIAHStockView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXUIAHStockView"; }
  void initdata() override;
  void layoutSubviews() override;
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  // The counterpart ("H股" for a mainland listing, "A股" for a Hong Kong one), its price and
  // change, and "溢价(A/H):%@".
  void updateContent();
  // The counterpart's detail screen (12051); nothing without its code.
  void OnBtnClick();

  ui::ButtonPtr pBackView;
  ui::LabelPtr pLabelType, pLabelPrice, pLabelRatio, pLabelValue;
  std::string nsAHCode;
};

class kvxSBStockView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxSBStockView"; }
  void initdata() override;
  void layoutSubviews() override;
  void setPStockInfo(const kvxStockInfoPtr& stock) { pStockInfo = stock; }
  // A preferred share (the property text's 19th character '1'): its value date, put and
  // conversion terms and coupon rate; any other: "转让状态：%@" and "转让类型：%@".
  void updateContent();
  // "yyyy-mm-dd" of a yyyymmdd number text; "--" for an empty text.
  static std::string valueDateText(const std::string& yyyymmdd);

  ui::ButtonPtr pBackView;
  ui::LabelPtr pLabelTxt, pLabelTxtEx;
};
