#pragma once
// The brokerage screens' table with pull-down refresh and optional pull-up loading, and a
// time-out that ends the refresh when no answer comes: a pull-down calls the block with 1,
// a pull-up with 0, and either starts the time-out (15 seconds unless set otherwise) unless
// one runs already; endRefresh (the owner's answer, or the time-out) ends both controls'
// refreshing and cancels it. The header ("下拉刷新数据", "释放刷新数据", "服务器正在狂奔 ...")
// fades in with the pull and shows no time line; the footer ("上拉刷新数据") is made the first
// time pull-up is allowed. Each control is made once and kept while detached.
//
// Promises: main queue only; the time-out runs on the dispatch clock and acts once; the
// controls and the time-out hold the table weakly.
//
//   auto table = PLWARefreshTableView::initWithFrame(frame, [weak](int64_t down) {
//     if (auto s = weak.lock()) down ? s->reload() : s->loadMore();
//   });
//   table->setIsAllowPullUP(true);
//   ...                                // the answer came
//   table->endRefresh();
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dispatch/Timer.h"
#include "ui/RefreshControl.h"
#include "ui/TableView.h"

class PLWARefreshTableView : public ui::TableView {
 public:
  static constexpr const char* kIdleDownText = "下拉刷新数据";
  static constexpr const char* kIdleUpText = "上拉刷新数据";
  static constexpr const char* kPullingText = "释放刷新数据";
  static constexpr const char* kRefreshingText = "服务器正在狂奔 ...";
  using PullBlock = std::function<void(int64_t isPullDown)>;

  // The table (no separators) with its header attached.
  static std::shared_ptr<PLWARefreshTableView> initWithFrame(const cg::Rect& frame, PullBlock pullDownBlock);
  explicit PLWARefreshTableView(const cg::Rect& frame = cg::Rect()) : ui::TableView(frame) {}
  ~PLWARefreshTableView() override;
  std::string className() const override { return "PLWARefreshTableView"; }

  bool isAllowPullDOWN() const { return isAllowPullDOWN_; }
  // True attaches the kept header, false detaches it.
  void setIsAllowPullDOWN(bool allow);
  bool isAllowPullUP() const { return isAllowPullUP_; }
  // True attaches a footer (made the first time), false detaches it.
  void setIsAllowPullUP(bool allow);
  void startTimer();
  void timeoutEndRefresh();
  void endRefresh();

  int64_t refreshTimeout() const { return refreshTimeout_; }
  void setRefreshTimeout(int64_t seconds) { refreshTimeout_ = seconds; }
  bool isTimeOutTimerRunning() const { return timeOutTimer_.isValid(); }
  const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
  const std::shared_ptr<ui::RefreshFooter>& footer() const { return footer_; }
  const PullBlock& pullRefreshBlock() const { return pullRefreshBlock_; }
  void setPullRefreshBlock(PullBlock b) { pullRefreshBlock_ = std::move(b); }

 private:
  void pulled(int64_t isPullDown);
  bool isAllowPullDOWN_ = false, isAllowPullUP_ = false;
  int64_t refreshTimeout_ = 15;
  gcd::TimerSource timeOutTimer_;
  std::shared_ptr<ui::RefreshHeader> header_;
  std::shared_ptr<ui::RefreshFooter> footer_;
  PullBlock pullRefreshBlock_;
};
