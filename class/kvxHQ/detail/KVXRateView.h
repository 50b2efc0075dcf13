#pragma once
// The price and change strip of the older detail header: the last price in large type (it
// flashes in the rise or fall colour when it changes), the change and change rate, the
// watch-list button and, for Shanghai/Shenzhen securities, the industry column (name and
// change rate; a tap opens the industry's member list, 1193046 {"Action": "20199"}).
// KVXReportRateView is a four-field row of the same data (open, previous close, volumes; or
// high, low, turnover and amplitude).
//
// Both read the shared display dictionary and send no request; KVXRateView ignores another
// security's dictionary. Main thread only. KVXRateView observes "kvxUserStock" and
// "kvxGGQQUserStock" while it lives.
//
//   auto rate = kvxHqBaseView::create<KVXRateView>(cg::Rect(0, 0, 375, 60));
//   rate->setPStockInfo(stock);
//   rate->updateContent();            // after each KVXPriceData::setStockDic
#include <array>
#include <cstdint>
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class KVXRateView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  ~KVXRateView() override;
  std::string className() const override { return "KVXRateView"; }
  void initdata() override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setBBlockReportHeader(bool b) { bBlockReportHeader = b; }
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void updateContent();
  void OnUserStock();
  void CheckUserStock();
  void OnBtnBlock();

  // Shanghai/Shenzhen family, and the exchange stocks in it.
  static bool IsHSFamily(int32_t kind);
  static bool IsExchangeStock(int32_t kind);

  ui::ButtonPtr btnPrice, pBtnUserStock, pBtnBlock;
  ui::ViewPtr pViewBack, pSepView;
  ui::ImageViewPtr pImageView;
  ui::LabelPtr lbRatio, lbRange, lbBlockName, lbBlcokRange, lbBlockCode;
  bool bBlockReportHeader = false;

 private:
  void placeImage();
};

class KVXReportRateView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXReportRateView"; }
  void initdata() override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  // Ignored for an empty or null rectangle.
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void updateContent();

  struct Field {
    const char* title;
    const char* key;
  };
  static std::array<Field, 4> FieldsForKind(int32_t kind);

  std::array<ui::LabelPtr, 4> titles, values;
  std::array<std::string, 4> keys;
};
