#pragma once
// The pull-up footer of a list that loads more rows: a 40-point strip kept right under the
// last row of its scroll view. A drag past the end of the content (any pull upwards when
// the content is shorter than the view) while more data exists and no load runs starts
// one: the spinner turns, "正在加载..." shows, a bottom inset of 40 keeps the strip in sight
// and the owner's block is called with the footer. The owner ends every load with
// endRefresh (the inset goes back in 0.3 s on the animation clock), having set
// haveMoreData NO first when the last page came; the strip then reads "无更多数据". It
// observes the scroll view's content size and offset until it goes. Main thread.
//
//   auto footer = JQIMRefreshFooterView::initWithScrollView(table, [weak](JQIMRefreshFooterView& f) {
//     loadPage([&f](bool more) {
//       f.setHaveMoreData(more);
//       f.endRefresh();
//     });
//   });
//   footer->setHaveMoreData(true);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"

class JQIMRefreshFooterView : public ui::View {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kEndDuration = 0.3;
  using BeginLoadMoreBlock = std::function<void(JQIMRefreshFooterView&)>;

  static std::shared_ptr<JQIMRefreshFooterView> initWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView,
                                                                   BeginLoadMoreBlock beginLoadMoreBlock);
  JQIMRefreshFooterView() = default;
  ~JQIMRefreshFooterView() override;
  std::string className() const override { return "JQIMRefreshFooterView"; }

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  bool haveMoreData() const { return haveMoreData_; }
  void setHaveMoreData(bool more) { haveMoreData_ = more; }
  void endRefresh();

  std::shared_ptr<ui::ActivityIndicatorView> indicatorView();
  std::shared_ptr<ui::Label> tipLabel();
  std::shared_ptr<ui::Label> textLabel();

  void layoutSubviews() override;

 private:
  void contentSizeChanged(cg::Size size);
  void contentOffsetChanged(ui::ScrollView& scrollView, cg::Point offset);
  std::weak_ptr<ui::ScrollView> scrollView_;
  BeginLoadMoreBlock beginLoadMoreBlock_;
  bool haveMoreData_ = false;
  int64_t offsetToken_ = 0, sizeToken_ = 0;
  double tipWidth_ = 0;
  // The subviews belong to the footer's tree; these only find them.
  std::weak_ptr<ui::ActivityIndicatorView> indicatorView_;
  std::weak_ptr<ui::Label> tipLabel_, textLabel_;
};
