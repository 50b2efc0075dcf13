#pragma once
// The history-trend screen: the minute chart of one past trading day of one security, under
// the security's title, with the day's date and weekday, six values (latest, high, change %,
// open, low, change) and the buttons "上一日" / "下一日". The K-line view that opened it
// (its delegate, called by name) gives the neighbouring dates through "GetHisDate:direction:"
// and stops its own refresh ("kvxStopRequest:" NO) while the screen browses; the screen's
// end restarts it ("kvxStopRequest:" YES). The router makes it by name for its messages
// 3400 and 12053 and tells it "setNMsgType:", "setKvxdelegate:", "setNsHisDate:" and
// "setRequestDate:pStock_:".
//
// Main thread only. Built on the platform's view controller: the title bar is the
// framework's KVXUIBaseTitleView (type 1, back), the content the whole view.
//
//   auto vc = kvxCreateObjectAs<ui::ViewController>("kvxUIHisTrendViewController");
//   kvxperformSelector(vc, "setKvxdelegate:", ns::Value(klineView));
//   kvxperformSelector(vc, "setNsHisDate:", ns::Value("20170320"));
//   nav->pushViewController(vc, true);
//   kvxperformSelector(vc, "setRequestDate:pStock_:", ns::Value("20170320"), ns::Value(stock));
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseView.h"
#include "kvxHisTrendView.h"
#include "ui/ViewController.h"

class KVXStockDetailTittleVeiw;

// True once the screen is in the name registry (at start-up). The router refers to it so the
// screen is linked into every program that routes to it.
bool kvxUIHisTrendViewControllerRegistered();

class kvxUIHisTrendViewController : public ui::ViewController,
                                    public kvxHqBaseViewDelegate,
                                    public kvxTrendOwnerDelegate,
                                    public kvxHisTrendDelegate,
                                    public KVXUIBaseViewDelegate {
 public:
  kvxUIHisTrendViewController();
  ~kvxUIHisTrendViewController() override;
  std::string className() const override { return "kvxUIHisTrendViewController"; }

  void viewWillAppear(bool animated) override;
  void LoadLayoutView();
  void setRequestDate(const std::string& date, const kvxStockInfoPtr& stock);
  std::shared_ptr<ui::Label> CreateLabel(const std::shared_ptr<ui::Label>& label, double fontSize,
                                         cg::TextAlignment alignment, const std::string& text);
  void CreateToolBar() {}
  void OnPreDayBtn() { kvxUIHisTrendChanged(0); }
  void OnNextDayBtn() { kvxUIHisTrendChanged(1); }
  void OnToolbarMenuClick(int64_t tag);
  std::optional<bool> kvxUIHisTrendChanged(int64_t direction) override;
  std::optional<bool> UpdateData(ui::View& view) override;
  std::optional<bool> kvxHqView_SetCursorData(ui::View& view, const ns::Dictionary& values) override;
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View& view, bool show) override;
  std::optional<bool> kvxHqView_setTitleStatus(ui::View& view, int64_t bits, int32_t kind) override;
  static int CompareValue(uint64_t a, uint64_t b) { return a > b ? 1 : a < b ? -1 : 0; }
  void OnLongPress(ui::GestureRecognizer& recogniser);
  bool respondsToOnReturnBack() const override { return true; }
  void OnReturnBack() override;

  int64_t nMsgType() const { return nMsgType_; }
  void setNMsgType(int64_t n) { nMsgType_ = n; }
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { kvxdelegate_ = std::move(d); }
  std::shared_ptr<ns::Object> kvxdelegate() const { return kvxdelegate_.lock(); }
  const kvxStockInfoPtr& pStockInfo() const { return pStockInfo_; }

  std::shared_ptr<kvxHisTrendView> pHisTrendView;
  std::string nsHisDate;
  std::shared_ptr<KVXUIBaseTitleView> kvxTitleView;
  std::shared_ptr<KVXStockDetailTittleVeiw> titleView;
  std::shared_ptr<ui::Label> lbDate;
  std::shared_ptr<ui::View> viewLine1, viewLine2;
  std::shared_ptr<ui::Label> lbTitleNewPrice, lbValueNewPrice, lbTitleMax, lbValueMax, lbTitleRange, lbValueRange;
  std::shared_ptr<ui::Label> lbTitleOpen, lbValueOpen, lbTitleMin, lbValueMin, lbTitleRatio, lbValueRatio;
  std::shared_ptr<ui::Button> btnPreDay, btnNextDay;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress;

 private:
  void fillDateLabel(const cg::Color& colour);
  std::shared_ptr<kvxUIHisTrendViewController> selfRef();
  int64_t nMsgType_ = 0;
  std::weak_ptr<ns::Object> kvxdelegate_;
  kvxStockInfoPtr pStockInfo_;
};
