#pragma once
// The newer detail header at the top of the single-security screen: on the left a price
// panel (last price, change, change percent, a trading-status text while halted or under a
// circuit breaker, the watch-list button; the panel flashes on a price change), on the right
// a grid of two or four configured fields (one may be the industry block: a tap opens its
// member list), under both the user's position row when the security is held, then a
// full-width field grid four to a row, and at the bottom one kind strip (A/H pair, transfer
// market, option underlying, pledged repo).
//
// Every part reads the shared display dictionary and ignores an empty one or another
// security's. The header sends no request (the underlying strip asks for the underlying).
// Main thread only. The price panel observes "kvxUserStock" and "kvxGGQQUserStock", the
// position row "kvxRefreshTradeData", while they live.
//
//   auto header = kvxHqBaseView::create<kvxUIStockDetailHeaderViewNew>();
//   header->setShowKeys(entry->ayQuoteKeyEntries, entry->ayQuoteExchangeKeyEntries, "HSTrend");
//   header->setQuoteShowType(0);
//   header->setBShowUserStock(true);
//   header->setStockInfo(stock, true);
//   header->setFrame(cg::Rect(0, 0, 375, entry->fQuoteHeight));
//   header->updateContent();          // after each KVXPriceData::setStockDic
#include <cstdint>
#include <memory>
#include <string>

#include "KVXReportRateDetailView.h"
#include "KVXZYHGStockView.h"
#include "foundation/Value.h"
#include "kvxDetailHeaderBase.h"
#include "kvxHqBaseView.h"
#include "kvxUserTradeStockView.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

// The status text of a Stock_Flag (positive values): "波段性中断", "熔断至闭市",
// "熔断至%@" with the resume time, else "停牌".
std::string kvxDetailStatusText(int64_t flag, const std::string& resumeTime);

// Adds it when absent, removes it when present, reporting "hangqing_join_optional" or
// "hangqing_cancel_optional" with its name, code and market name first.
void kvxDetailToggleWatchList(const kvxStockInfo& stock);

class kvxPriceViewNew : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  ~kvxPriceViewNew() override;
  std::string className() const override { return "kvxPriceViewNew"; }
  void initdata() override;
  // Ignored for an empty or null rectangle.
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void setBShowUserStock(bool show);
  // Another code than the earlier one (case ignored) shows "--" again.
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void updateContent();
  void OnUserStock();
  void CheckUserStock();

  bool bShowUserStock = false;
  ui::ButtonPtr pBtnUserStock;
  ui::ImageViewPtr pImageView;
  ui::LabelPtr lbPrice, lbRatio, lbRange, lbStatus;
  int64_t nStockFlag = 0;
  ui::ViewPtr pViewBack;

 private:
  void buildViews();
};

class kvxQuoteViewNew : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxQuoteViewNew"; }
  void layoutSubviews() override;
  void initViews();
  void setAyKeys(const ns::Array& keys);
  void setNShowType(int64_t t) { nShowType = t; }
  // A new kind drops the cells of the old one.
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void updateContent();
  // Only the industry entry's hit button counts, with a block code other than "--".
  void OnButtonClick(int64_t tag);

  static constexpr int64_t kTitleTag = 4661, kValueTag = 4662, kHitTag = 4097;
  ui::ButtonPtr titleButton(size_t i) const;
  ui::ButtonPtr valueButton(size_t i) const;
  ui::ButtonPtr hitButton(size_t i) const;
  ui::ImageViewPtr arrowOf(size_t i) const;

  ns::Array ayKeys;
  std::string nsBlockCode, nsBlockName;
  int64_t nShowType = 0;
  int32_t nLastStockType = -1;
};

class kvxUIStockDetailHeaderViewNew : public kvxDetailHeaderBase {
 public:
  using kvxDetailHeaderBase::kvxDetailHeaderBase;
  std::string className() const override { return "kvxUIStockDetailHeaderViewNew"; }
  void initdata() override;
  void initViews() override;
  // A kind text equal to the last one (case ignored) keeps the lists.
  void setShowKeys(const ns::Array& keys, const ns::Array& exchangeKeys, const std::string& stockType);
  void setQuoteShowType(int64_t t);
  void setBShowUserStock(bool show);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void updateContent();
  double GetNeedHeight() const { return frame().size.height; }
  // The header's height for a held security, n full-width fields and the due strips, given
  // the price area's own height.
  static double HeightFor(double priceArea, bool held, size_t exchangeFields, int dueStrips);

  bool bShowUserStock = false;
  std::shared_ptr<kvxPriceViewNew> PriceView;
  std::shared_ptr<kvxQuoteViewNew> QuoteView;
  std::shared_ptr<KVXReportRateDetailView> QuoteViewEx;
  std::shared_ptr<kvxUserTradeStockViewNew> pUserTradeStockView;
  std::shared_ptr<KVXZYHGStockView> pZYHGStockView;
  ns::Array ayKeys, ayExchangeKeys;
  std::string nsStockType;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture;
};
