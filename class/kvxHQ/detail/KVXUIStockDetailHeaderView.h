#pragma once
// The older detail header: the price and change strip (KVXRateView) over the quote-field
// grid, with a thin handle and its arrow under the grid. A tap on the header flips the grid
// between one row and all its rows, when the delegate takes kvxDetailHeader_OnTapClicked;
// the delegate then gives the header its new height (GetNeedHeight). In block-report mode
// (the header of a block's member list) the handle is hidden and the grid shows breadth
// fields.
//
// kvxBlockHeaderView is the block and index header of that list: the block's value, its
// change percent and the rise, fall and flat counts of its members; a tap opens the block's
// own chart through the delegate (kvxhqView_setStockCode).
//
// Both read the shared display dictionary and ignore an empty one or another security's;
// neither sends a request. Main thread only.
//
//   auto header = kvxHqBaseView::create<KVXUIStockDetailHeaderView>();
//   header->setKvxdelegate(owner);     // also a kvxDetailHeaderDelegate
//   header->setShowKeys({}, entry->ayQuoteExchangeKeyEntries, "HSTrend");
//   header->setBShowUserStock(true);
//   header->setStockInfo(stock, true);
//   header->setFrame(cg::Rect(0, 0, 375, 60 + 40 + 10 + (expanded ? header->GetNeedHeight() : 0)));
#include <memory>
#include <string>

#include "KVXRateView.h"
#include "KVXReportRateDetailView.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

class KVXUIStockDetailHeaderView;

// What an owner of the older header implements to take its expand taps.
class kvxDetailHeaderDelegate {
 public:
  virtual ~kvxDetailHeaderDelegate() = default;
  virtual void kvxDetailHeader_OnTapClicked(KVXUIStockDetailHeaderView& header, bool expanded) = 0;
};

class KVXUIStockDetailHeaderView : public kvxHqBaseView, public kvxHqBaseViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXUIStockDetailHeaderView"; }
  void initdata() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  // The first list is not used; a kind text equal to the last one (case ignored) keeps the grid's.
  void setShowKeys(const ns::Array& keys, const ns::Array& exchangeKeys, const std::string& stockType);
  void setBShowUserStock(bool show);
  void setBBlockReportHeader(bool b);
  void setBExpand(bool e);
  double GetNeedHeight() const { return reportRateDetailView ? reportRateDetailView->GetNeedHeight() : 0; }
  void updateContent();
  // The rate view and the grid redraw too.
  void setNeedsDisplay();
  void onSetViewRequest(bool request) override;
  void kvxSetOptionBDStock(const kvxStockInfoPtr& underlying);
  // Ignored for an empty or null rectangle.
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void initViews();
  void OnTap();

  std::shared_ptr<KVXRateView> rateView;
  std::shared_ptr<KVXReportRateDetailView> reportRateDetailView;
  bool bExpand = false, bBlockReportHeader = false, bShowUserStock = false;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture;
  ui::ViewPtr pBackView, pLine;
  ui::ImageViewPtr pImageView;
  std::string nsStockType;
};

class kvxBlockHeaderView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxBlockHeaderView"; }
  void initdata() override;
  // Ignored for an empty or null rectangle.
  void setFrame(const cg::Rect& frame) override;
  void updateContent();
  void OnClick() { OpenIndexTrend(); }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void OpenIndexTrend();

  static constexpr int64_t kTitleTag = 5170, kValueTag = 10340;
  ui::ViewPtr pBackView;
  ui::ButtonPtr labelNewPrice, labelRange;
  ns::Array ayData;
};
