#pragma once
// The paired K-line view: a K-line chart view (it loads the bars, pages older ones, answers
// the hosts' owner operations) holding the price host over the lower host, two thirds and
// one third of its height. It is both hosts' layout owner and keeps their scroll offsets,
// content sizes, bar widths, flags and cross-hairs in step: a scroll, pinch or zoom of one
// moves the other, a long press on either shows the cross-hair on both at the same bar.
// Main queue only.
//
//   auto pair = kvxHqBaseView::create<kvxHoriTechViewView>(cg::Rect(0, 0, 568, 280));
//   pair->setIsHorizon(true);
//   pair->setKvxdelegate(screen);
//   pair->onSetViewRequest(true);
//   pair->setStockInfo(stock, true);       // bars arrive in both hosts
#include <cstdint>
#include <memory>
#include <string>

#include "kvxKlineVolScroollView.h"
#include "kvxTechView.h"

class kvxHoriTechViewView : public kvxTechView, public kvxKlineScroollViewDelegate {
 public:
  explicit kvxHoriTechViewView(const cg::Rect& frame = cg::Rect()) : kvxTechView(frame) {}
  std::string className() const override { return "kvxHoriTechViewView"; }

  void initdata() override;
  void initSubView();
  void setIsHorizon(bool horizon);
  bool isHorizon() const { return isHorizon_; }
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;

  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void kvxChangeZhiBiao(int64_t number) override;
  void changeKLineCycleStyle();
  void kvxChangeCycle();
  void onClearData() override;
  void UpdateData(const kvxTechValues& bars);
  // The bar date next to (1), before (0) or at (other) the lower host's cross-hair bar, which
  // moves there; "" for another view or outside the bars.
  std::string GetHisDate(const ui::View& view, int64_t direction);
  void onTechDataChanged() override;

  void kvxKlineScrollViewDidScroolled(ui::ScrollView& scroll, bool together) override;
  void kvxKlineClickShowCross(bool show, cg::Point point, int64_t crossStart, ui::ScrollView& scroll) override;
  void kvxChangeScrollViewCellWdith(double width, ui::ScrollView& scroll) override;
  void kvxDrawLineSetScrollViewEnableScrolled(bool enabled, ui::ScrollView& scroll) override;
  void kvxKlineUpdateBscroolToP(bool top) override;
  void kvxKlineUpdateBhaveMoved(bool moved) override;

  std::shared_ptr<kvxKlineScroollView> klineScroolView;
  std::shared_ptr<kvxKlineVolScroollView> klineVolScroolView;

 private:
  // The host of a scroll view, and the other one.
  kvxKlineVolScroollView* hostOf(const ui::ScrollView& s) const;
  kvxKlineVolScroollView* otherOf(const ui::ScrollView& s) const;
  // Hides the chart view's own panes and buttons.
  void forEachOwnView();
  bool isHorizon_ = false;
  bool syncing_ = false;
};
