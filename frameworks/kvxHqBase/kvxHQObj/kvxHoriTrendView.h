#pragma once
// The minute chart of the landscape chart frame (and, with bHoriShow off, of the portrait
// chart panel): one kvxTrendView, the overlay bar or an option legend above it, and on its
// right a side panel fDetailWidth wide whose tab bar switches between the price panel with
// the order book, the tick list and the price distribution. The security's kind decides
// whether there is a side panel (exchange securities, stock options, Hong Kong shares other
// than connect-excluded ones, share-count kinds) and how the tabs are named; indexes get
// none. Only the chart and the shown panel ask the server; the price panel lives from the
// chart's price records.
//
// Main thread only. The host is the view's kvxdelegate (kvxHqBaseViewDelegate and
// kvxTrendOwnerDelegate); "kvxTimeTechTitleView:OnCloser:" and "kvxShowVerticalDetal:" go
// to it by name. Without a host every host call does nothing and showHorizenView answers NO.
//
//   auto hori = kvxHqBaseView::create<kvxHoriTrendView>();
//   hori->fDetailWidth = 150;
//   hori->setKvxdelegate(frameScreen);
//   hori->setFrame(cg::Rect(0, 0, 667, 375));
//   hori->setStockInfo(stock, true);          // chart asks 20109; tab 0 shows the book
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXSegmentView.h"
#include "kvxHqBaseView.h"

class kvxTrendView;
class kvxPriceView;
class kvxDetailView;
class kvxFenJiaView;
class kvxTrendOverlayView;
namespace ui {
class Label;
}

// The kinds that get a side panel, and the tab names of a kind now.
bool kvxHoriSidePanelKind(int32_t kind);
std::vector<std::string> kvxHoriTabItems(const kvxStockInfo& stock);

class kvxHoriTrendView : public kvxHqBaseView,
                         public kvxHqBaseViewDelegate,
                         public kvxTrendOwnerDelegate,
                         public kvxSegmentViewDelegate {
 public:
  explicit kvxHoriTrendView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxHoriTrendView() override;
  std::string className() const override { return "kvxHoriTrendView"; }

  void initdata() override;
  void CreatePriceView();
  void CreateDetailView();
  void CreateFenJiaView();
  void createFundFlowNew() {}
  void createBuysellQueueView() {}
  void resetTrendOrFundFlowFrame() {}
  void onRequestData(bool) override {}

  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void setPStockInfo(const kvxStockInfoPtr& stock);
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onSetViewRequest(bool request) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  // The overlay from the bar ("setStockInfoOverlay:"): kept, given to the chart, its overlay
  // emptied, and asked at once when an overlay was or is set.
  void setStockInfoOverlay(const kvxStockInfoPtr& stock);
  // From a host that sets the overlay itself: chart and bar take it, nothing is asked.
  void setPStockInfoOverlay(const kvxStockInfoPtr& stock);

  void doSelectAtIndex(int64_t index);
  void kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) override;
  void segmentAction(int64_t selectedIndex) { doSelectAtIndex(selectedIndex); }
  void toggleAction();
  std::optional<bool> OnSwitch() override;
  void requestDetailData();
  std::optional<bool> UpdateData(ui::View& sender) override;
  const TNewPriceData* GetNewPriceData() const;
  const TNewPriceDataEx* GetNewPriceDataEx() const;

  void OnLongPress(ui::GestureRecognizer& recogniser);
  void OnDoubleClick();
  std::optional<bool> kvxHqView_clickAction(ui::View& view, int64_t taps) override;
  std::optional<bool> showHorizenView(ui::View& view) override;
  std::optional<bool> kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) override;
  std::optional<bool> kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) override;
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View& view, bool show) override;
  void kvxShowVerticalDetal(const ns::Value& argument);

  // The number of tabs the next-tab cycle goes through.
  int64_t tabCount() const;

  bool bHoriShow = true;
  bool bShowLeftPriceInSide = false, bShowMaxMinPrice = false, bHiddenTime = false;
  int64_t kvxPriceStyle = 0;
  double fDetailWidth = 100;
  int64_t nCurIndex = 0;
  int32_t nMarketType = 0;
  double fVerticalFundFlowHeight = 0;
  std::shared_ptr<kvxTrendView> pTrendView;
  std::shared_ptr<KVXSegSectionView> pSegControl;
  std::shared_ptr<kvxPriceView> pPriceView;
  std::shared_ptr<kvxDetailView> pDetailView;
  std::shared_ptr<kvxFenJiaView> pFenJiaView;
  std::shared_ptr<ui::View> pBackView;
  std::shared_ptr<kvxTrendOverlayView> pOverlayView;
  std::shared_ptr<ui::Label> labelGGQQInfo;
  kvxStockInfoPtr pStockInfoOverlay;

 private:
  std::shared_ptr<kvxHoriTrendView> selfHori();
  std::shared_ptr<kvxTrendOwnerDelegate> hostOwner() const;
  void hostPerform(const char* selector, const ns::Value& first, const ns::Value& second, bool two);
  void setupPanel(kvxHqBaseView& panel);
  int32_t kind() const { return pStockInfo ? pStockInfo->stockType() : 0; }
  double lastCloseAt_ = -1;  // the double tap reaches the view twice (chart and recogniser)
};
