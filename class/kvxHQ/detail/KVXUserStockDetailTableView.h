#pragma once
// One page of the stock detail screen: the price header over the chart panel, for the
// security the screen hands it. The page keeps the list being paged through (its own copy)
// and reports quote views that received data to the screen.
//
//   auto page = kvxHqBaseView::create<KVXUserStockDetailTableView>(frame);
//   page->setCurrentStockArray(rows);
//   page->setKvxdelegate(screen);
//   page->setStockInfo(stock, true);
//   page->onSetViewRequest(true);     // only the visible page refreshes
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "KVXBottomOperateView.h"
#include "KVXTimeTechView.h"
#include "kvxTrendView.h"
#include "KVXUIStockDetailHeaderView.h"
#include "kvxUIStockDetailHeaderViewEx.h"
#include "kvxUIStockDetailHeaderViewNew.h"

class KVXUserStockDetailTableView : public kvxHqBaseView,
                                    public kvxHqBaseViewDelegate,
                                    public kvxBottomOperateViewDelegate,
                                    public kvxDetailHeaderDelegate {
 public:
  static constexpr double kHeaderHeight = 150;
  static constexpr double kChartHeight = 292;
  static constexpr double kBarHeight = 44;
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXUserStockDetailTableView"; }

  void initdata() override;
  void layoutSubviews() override;
  void setCurrentStockArray(const ns::Array& rows) { ayStocks = rows; }
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void onSetViewRequest(bool request) override;
  void ClearData();
  void scrollToTop() {}
  void SetDefaultSelect() {
    if (pTimeTechView) pTimeTechView->setSegment(0);
  }

  // Header and chart report their data here: the header follows each answer, the screen
  // learns the kind code.
  std::optional<bool> UpdateData(ui::View& view) override;

  std::shared_ptr<kvxUIStockDetailHeaderViewEx> pHeaderView;
  // The header of the configuration's type for the kind: 2 the newer header, 1 the older one
  // with its expand handle, else pHeaderView. Made on first use; the others stay hidden.
  std::shared_ptr<kvxUIStockDetailHeaderViewNew> pHeaderViewNew;
  std::shared_ptr<KVXUIStockDetailHeaderView> pHeaderViewOld;
  int64_t nHeaderType = 0;
  double fHeaderPriceHeight = 0;
  ui::View* activeHeader() const;
  // The height the active header needs now (the newer one grows with the position row, the
  // due strip and its grid rows; the older one with its expansion).
  double headerHeight() const;
  void kvxDetailHeader_OnTapClicked(KVXUIStockDetailHeaderView& header, bool expanded) override;
  // Buy (12310), sell (12311) and the other actions go to the router with the security.
  void OnBottomOperateButtonClick(ui::Button& button) override;

  // "WuDangPosition" 1: the side panel's tap opens the pop panel over the chart at its page;
  // closing it gives the side panel its requests back.
  static constexpr double kDefaultVerticalPriceHeight = 180;
  void kvxShowVerticalDetal(int64_t index);
  void kvxCloseVerticalDetail();
  double verticalPriceHeight() const;
  std::shared_ptr<kvxHqBaseView> kvxStockPopView;

  std::shared_ptr<KVXTimeTechView> pTimeTechView;
  std::shared_ptr<KVXBottomOperateView> pBottomView;
  // The panel's minute chart.
  std::shared_ptr<kvxTrendView> pTrendView;
  ns::Array ayStocks;
};

void kvxRegisterStockDetailTableView();
