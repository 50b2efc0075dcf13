#include "PLWARefreshTableView.h"

#include "dispatch/Queue.h"

std::shared_ptr<PLWARefreshTableView> PLWARefreshTableView::initWithFrame(const cg::Rect& frame, PullBlock pullDownBlock) {
  auto table = std::make_shared<PLWARefreshTableView>(frame);
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table->refreshTimeout_ = 15;
  table->pullRefreshBlock_ = std::move(pullDownBlock);
  std::weak_ptr<PLWARefreshTableView> weak = table;
  table->header_ = std::make_shared<ui::RefreshHeader>([weak] {
    if (auto t = weak.lock()) t->pulled(1);
  });
  table->header_->idleText = kIdleDownText;
  table->header_->pullingText = kPullingText;
  table->header_->refreshingText = kRefreshingText;
  table->header_->setLastUpdatedTimeLabelHidden(true);
  ui::RefreshHeader::attach(*table, table->header_);
  table->header_->setAutomaticallyChangeAlpha(true);
  return table;
}

PLWARefreshTableView::~PLWARefreshTableView() { timeOutTimer_.cancel(); }

void PLWARefreshTableView::pulled(int64_t isPullDown) {
  if (pullRefreshBlock_) pullRefreshBlock_(isPullDown);
  startTimer();
}

void PLWARefreshTableView::setIsAllowPullDOWN(bool allow) {
  isAllowPullDOWN_ = allow;
  if (!header_) return;
  if (allow) ui::RefreshHeader::attach(*this, header_);
  else header_->detach();
}

void PLWARefreshTableView::setIsAllowPullUP(bool allow) {
  isAllowPullUP_ = allow;
  if (!allow) {
    if (auto attached = ui::RefreshFooter::of(*this)) attached->detach();
    return;
  }
  if (ui::RefreshFooter::of(*this)) return;
  if (!footer_) {
    std::weak_ptr<PLWARefreshTableView> weak = std::static_pointer_cast<PLWARefreshTableView>(shared_from_this());
    footer_ = std::make_shared<ui::RefreshFooter>([weak] {
      if (auto t = weak.lock()) t->pulled(0);
    });
    footer_->idleText = kIdleUpText;
    footer_->pullingText = kPullingText;
    footer_->refreshingText = kRefreshingText;
  }
  ui::RefreshFooter::attach(*this, footer_);
}

void PLWARefreshTableView::startTimer() {
  if (timeOutTimer_.isValid()) return;
  std::weak_ptr<PLWARefreshTableView> weak = std::static_pointer_cast<PLWARefreshTableView>(shared_from_this());
  const auto interval = gcd::seconds(static_cast<double>(refreshTimeout_));
  timeOutTimer_ = gcd::TimerSource(gcd::mainQueue(), interval, interval, [weak] {
    if (auto t = weak.lock()) t->timeoutEndRefresh();
  });
}

void PLWARefreshTableView::timeoutEndRefresh() { endRefresh(); }

void PLWARefreshTableView::endRefresh() {
  if (header_) header_->endRefreshing();
  if (footer_) footer_->endRefreshing();
  timeOutTimer_ = gcd::TimerSource();
}
