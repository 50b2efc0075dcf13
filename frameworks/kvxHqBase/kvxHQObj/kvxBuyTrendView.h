#pragma once
// The small quote block beside the order fields of the order screens: a title bar with the
// market ("沪", "深", "港" or "--"), a warning or delisting mark ("警", "退"), the name, the
// price, change and change percentage, and the traded amount, above a minute chart of the
// day. The view itself never requests: its chart does, and after each applied answer the
// title is filled from the chart's price record. With quote push on, the security is
// subscribed once after the chart's first answer; switching requesting off suspends
// (cancels) the subscription and switching it on renews it.
//
// Main thread only.
//
//   auto block = kvxHqBaseView::create<kvxBuyTrendView>(cg::Rect(0, 0, 375, 220));
//   form->addSubview(block);
//   block->onSetViewRequest(true);
//   block->setPStockInfo(stock);
//   block->setStockInfo(stock, true);   // the chart asks; the title follows its answer
#include <cstdint>
#include <memory>

#include "kvxTrendView.h"
#include "ui/Controls.h"

class kvxBuyTrendView : public kvxHqBaseView, public kvxTrendOwnerDelegate {
 public:
  explicit kvxBuyTrendView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxBuyTrendView() override;
  std::string className() const override { return "kvxBuyTrendView"; }

  void initdata() override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setMarket(int32_t kind);
  // The label text of a kind: "沪", "深", "港" or "--".
  static std::string marketText(int32_t kind);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onSetViewRequest(bool request) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  std::optional<bool> didReceiveAutoPushData(const std::vector<std::string>& items) override;
  std::optional<bool> UpdateData(ui::View& sender);
  void onClearData() override;
  // Redraws the chart only.
  void setNeedsDisplay();
  void layoutSubviews() override;

  std::shared_ptr<kvxTrendView> pTrendView;
  std::shared_ptr<ui::View> pTitleBack, pTopLine, pBottomLine;
  std::shared_ptr<ui::Label> pLabelJS, pLabelMarket, pLabelName, pLabelData, pLabelMoney;
  int32_t nFXJS = -1;
  bool bSendAutoPush = false;

 private:
  // The chart's owner: it tells this view after each answer.
  struct ChartOwner;
  std::shared_ptr<ChartOwner> chartOwner_;
  void subscribe();
};
