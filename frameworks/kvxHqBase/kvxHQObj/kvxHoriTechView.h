#pragma once
// The K-line page of the landscape chart frame: the paired K-line view filling the page, a
// hidden K-line chart view that keeps the indicator choice and reloads with the rights mode,
// the line-drawing overlay (made on the first draw-line press) and, while open, the one-day
// history chart of a tapped day. It answers the charts' operations by name (indicator and
// rights menus, line drawing) and passes cursor, title status, updates and closing on to its
// owner (the frame). Main thread only.
//
//   auto tech = kvxHqBaseView::create<kvxHoriTechView>();
//   tech->setKvxdelegate(frame);
//   tech->setKLineCycleStyle(5);
//   tech->setFrame(cg::Rect(0, 45, 659, 284));
//   tech->setStockInfo(stock, true);
#include <cstdint>
#include <memory>
#include <string>

#include "kvxHoriHisTrendView.h"
#include "kvxHoriTechViewView.h"
#include "kvxLineDrawView.h"
#include "kvxPopMenuListView.h"

class kvxHoriTechView : public kvxHqBaseView,
                        public kvxHqBaseViewDelegate,
                        public kvxTrendOwnerDelegate,
                        public kvxTechOwnerDelegate,
                        public kvxPopMenuListViewDelegate {
 public:
  static constexpr int64_t kZhiBiaoMenuTag = 39048, kChuQuanMenuTag = 39049;
  explicit kvxHoriTechView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxHoriTechView() override;
  std::string className() const override { return "kvxHoriTechView"; }

  void setFrame(const cg::Rect& frame) override;
  void onSetViewRequest(bool request) override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void setKLineCycleStyle(int64_t cycle);
  int64_t KLineCycleStyle() const { return KLineCycleStyle_; }
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  const TNewPriceData* GetNewPriceData() const;
  void kvxStopRequest(bool request);
  std::string GetHisDate(int64_t direction);

  std::optional<bool> kvxChangeZhiBiao(int64_t number) override;
  void kvxDealTechZhiBiao(ui::Button& button);
  void kvxDealTechChuQuan(ui::Button& button);
  void kvxDealTechDrawLine(ui::Button& button, const std::string& rect);
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;

  std::optional<bool> UpdateData(ui::View& view) override;
  std::optional<bool> kvxHqView_clickAction(ui::View& view, int64_t taps) override;
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View& view, bool show) override;
  std::optional<bool> kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) override;
  std::optional<bool> kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) override;
  std::optional<bool> kvxhqView_RequestHisTrend(ui::View& view, const kvxStockInfoPtr& stock,
                                                const std::string& date) override;
  // From the frame: mode 1 or more moves the hidden chart's cursor there, else hides it.
  void kvxTechCursor(cg::Point p, int64_t mode);
  // The history chart's close button.
  void closeHisTrend();

  std::shared_ptr<kvxHoriTechViewView> pHoriTechView;
  std::shared_ptr<kvxTechView> pTechView;
  std::shared_ptr<kvxLineDrawView> pLineDrawView;
  std::shared_ptr<kvxHoriHisTrendView> horiHisTrend;

 private:
  void showMenu(ui::Button& button, const ns::Array& entries, int64_t selected, int64_t tag, int64_t position);
  void ownerPerform(const char* selector, const ns::Value& first, const ns::Value& second);
  void announceZhiBiao(int64_t number);
  int64_t KLineCycleStyle_ = 5;
};
