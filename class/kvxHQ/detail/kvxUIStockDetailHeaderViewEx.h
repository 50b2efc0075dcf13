#pragma once
// The field-grid price header at the top of the single-security screen. Its top band holds
// the large price with change and ratio (kvxNewPriceView), the security's industry block
// (a tap opens the block's member list through the router, 1193046 {"Action": "20199"})
// and the watch-list button ("加自选" / "删自选"). Below the band sit the rate grid and the
// optional strips: the user's holding, the A/H pair, the third board and an option's
// underlying, each shown by kind and feature switch.
//
// Every part is a quote view that sends no request (the underlying strip excepted, which
// asks for the underlying of an option): values come from the shared display dictionary,
// and a dictionary of another security changes nothing. Main thread only. The header
// observes "kvxUserStock" and "kvxGGQQUserStock" while it lives.
//
//   auto header = kvxHqBaseView::create<kvxUIStockDetailHeaderViewEx>();
//   header->setShowKeys(entry->GetQuoteKeys(), entry->GetQuoteExchangeKeys(), "HSTrend");
//   header->setStockInfo(stock, true);
//   header->setFrame(cg::Rect(0, 0, 375, entry->fQuoteHeight));
//   header->updateContent();          // after each KVXPriceData::setStockDic
#include <memory>
#include <string>
#include <vector>

#include "KVXReportRateDetailView.h"
#include "kvxDetailHeaderBase.h"
#include "kvxHqBaseView.h"
#include "kvxNewQuoteView.h"
#include "kvxUserTradeStockView.h"
#include "ui/Controls.h"

// The price block: price, change and ratio on a plate coloured by the change.
class kvxNewPriceView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxNewPriceView"; }
  void initdata() override;
  void initViews();
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  // Another code than the earlier one shows "--" on a balance-coloured plate.
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void updateContent();

  ui::LabelPtr lbPrice, lbRatio, lbRange;
  ui::ViewPtr viewBackColor;
};

class kvxUIStockDetailHeaderViewEx : public kvxDetailHeaderBase {
 public:
  using kvxDetailHeaderBase::kvxDetailHeaderBase;
  ~kvxUIStockDetailHeaderViewEx() override;
  std::string className() const override { return "kvxUIStockDetailHeaderViewEx"; }

  void initdata() override;
  void layoutSubviews() override;
  void initViews() override;
  void setShowKeys(const ns::Array& keys, const std::vector<std::string>& exchangeKeys, const std::string& stockType);
  void setShowKeys(const std::vector<std::string>& keys, const std::vector<std::string>& exchangeKeys,
                   const std::string& stockType);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void updateContent();
  void OnBtnBlock();
  void OnBtnUserStock();
  void CheckUserStock();
  double GetNeedHeight() const { return frame().size.height; }

  std::shared_ptr<kvxNewPriceView> PriceView;
  std::shared_ptr<kvxNewQuoteView> QuoteView;  // a slot the owner may fill
  std::shared_ptr<KVXReportRateDetailView> QuoteViewEx;
  std::shared_ptr<kvxUserTradeStockView> pUserTradeStockView;
  ui::ButtonPtr pBtnBlock, btnUserStock;
  ui::LabelPtr lbBlockInfo, lbText;
  ui::ImageViewPtr imgArrow, pImageView;
  ns::Array ayKeys;
  std::vector<std::string> ayExchangeKeys;
  std::string nsBlockCode, nsBlockName, nsBlockRange;

 private:
  // Steps 7 and 8 of the layout: the block plate, its button and the arrow for a band of
  // price width pw and height ph.
  void layoutBlockRow(double pw, double ph);
};
