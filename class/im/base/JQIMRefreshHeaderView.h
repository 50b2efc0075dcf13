#pragma once
// The strip above the first row of a chat's message table that loads older history when
// the user pulls the table down. It watches the table's content offset; a pull past the
// top while the finger drags and no load runs starts one: the spinner turns, the tip reads
// "加载中...", a top inset of 40 keeps the strip in sight and the owner's block is called.
// Without more history the pull only shows "无更多历史数据". The owner reports back with
// setHaveMoreHistoryData and ends every load with endRefresh (the inset goes back to zero
// in 0.3 s on the animation clock). The header stops observing when it goes. Main thread.
//
//   auto header = JQIMRefreshHeaderView::initWithScrollView(table, [weak](JQIMRefreshHeaderView& h) {
//     loadOlder([&h](bool more) {
//       h.setHaveMoreHistoryData(more);
//       h.endRefresh();
//     });
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"

class JQIMRefreshHeaderView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kEndDuration = 0.3;
  using BeginLoadMoreBlock = std::function<void(JQIMRefreshHeaderView&)>;

  // Frame (0, -40, scroll view width, 40), added to the scroll view, observing its offset.
  static std::shared_ptr<JQIMRefreshHeaderView> initWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView,
                                                                   BeginLoadMoreBlock beginLoadMoreBlock);
  JQIMRefreshHeaderView();
  ~JQIMRefreshHeaderView() override;
  std::string className() const override { return "JQIMRefreshHeaderView"; }

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  bool haveMoreHistoryData() const { return haveMoreHistoryData_; }
  void setHaveMoreHistoryData(bool more) { haveMoreHistoryData_ = more; }
  void endRefresh();
  // The trigger; key paths other than "contentOffset" are ignored.
  void observeValueForKeyPath(const std::string& keyPath, ui::ScrollView& scrollView, cg::Point oldOffset,
                              cg::Point newOffset);

  // Made on first use.
  const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView();
  const std::shared_ptr<ui::Label>& tipLabel();
  const std::shared_ptr<ui::Label>& noDataLabel();

  void layoutSubviews() override;

 private:
  std::weak_ptr<ui::ScrollView> scrollView_;
  BeginLoadMoreBlock beginLoadMoreBlock_;
  bool haveMoreHistoryData_ = true;
  int64_t observerToken_ = 0;
  std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
  std::shared_ptr<ui::Label> tipLabel_, noDataLabel_;
};
