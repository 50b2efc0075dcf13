#pragma once
// The minute chart of one past trading day over the landscape K-line screen: the landscape
// quote header, a past-day minute chart (function 20109 with "BeginDate") and the buttons
// "上一日" / "下一日". The K-line view that opened it is its kvxdelegate and is asked by name:
// "kvxStopRequest:" (NO while the user steps through days, YES when this view goes),
// "GetHisDate:direction:" (the adjacent bar's date, clamped to the loaded bars) and
// "kvxTimeTechTitleView:OnCloser:" (it removes this view). Every frame change asks for the
// shown day again. Main thread only.
//
//   auto his = kvxHqBaseView::create<kvxHoriHisTrendView>(screen->bounds());
//   his->setKvxdelegate(klineScreen);
//   container->addSubview(his);
//   his->setRequestDate("20170320", stock);
#include <memory>
#include <string>

#include "kvxHisTrendView.h"
#include "kvxHoriHisHeadView.h"

class kvxHoriHisTrendView : public kvxHqBaseView,
                            public kvxHqBaseViewDelegate,
                            public kvxTrendOwnerDelegate,
                            public kvxHisTrendDelegate {
 public:
  explicit kvxHoriHisTrendView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxHoriHisTrendView() override;
  std::string className() const override { return "kvxHoriHisTrendView"; }

  void setFrame(const cg::Rect& frame) override;
  void LoadLayoutView();
  void setRequestDate(const std::string& date, const kvxStockInfoPtr& stock);
  void OnPreDayBtn() { kvxUIHisTrendChanged(0); }
  void OnNextDayBtn() { kvxUIHisTrendChanged(1); }
  bool OnToolbarMenuClick(int64_t tag) override;
  std::optional<bool> kvxUIHisTrendChanged(int64_t direction) override;

  std::optional<bool> UpdateData(ui::View& view) override;
  std::optional<bool> kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) override;
  std::optional<bool> kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) override;
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View& view, bool show) override;
  // Weekday, line break and date of the shown day.
  std::string getWeekDayByDate() const;
  void OnLongPress(ui::GestureRecognizer& recogniser);
  // The header's close button: passed on to the owner.
  void kvxTimeTechTitleViewOnCloser(const ns::Value& view, const ns::Value& button);

  std::shared_ptr<kvxHoriHisHeadView> titleView;
  std::shared_ptr<kvxHisTrendView> pHisTrendView;
  std::string nsHisDate;
  ui::ButtonPtr btnPreDay, btnNextDay;

 private:
  std::shared_ptr<ns::Object> owner() const { return std::dynamic_pointer_cast<ns::Object>(kvxdelegate()); }
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
};
