#include "ui/RefreshControl.h"

#include <algorithm>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Date.h"

namespace ui {

RefreshComponent::RefreshComponent(double height, Action action)
    : View(cg::Rect(0, 0, 0, height)), height_(height), action_(std::move(action)) {
  stateLabel_ = std::make_shared<Label>(cg::Rect(0, 0, 0, height));
  stateLabel_->setTextAlignment(cg::TextAlignment::Center);
  stateLabel_->setFont(cg::Font::systemFont(14));
  stateLabel_->setTextColor(cg::Color::rgb255(0x80, 0x80, 0x80));
  stateLabel_->setBackgroundColor(cg::Color::clear());
  setBackgroundColor(cg::Color::clear());
}

void RefreshComponent::setup(ScrollView& scroll) {
  scroll_ = std::static_pointer_cast<ScrollView>(scroll.shared_from_this());
  if (stateLabel_->superviewPtr() != this) addSubview(stateLabel_);
  scroll.addSubview(std::static_pointer_cast<View>(shared_from_this()));
  place(scroll);
  setState(RefreshState::Idle);
  updateAlpha(&scroll);
}

void RefreshComponent::detach() {
  auto scroll = scroll_.lock();
  if (isRefreshing()) endRefreshing();
  if (scroll && superviewPtr() == scroll.get()) removeFromSuperview();
  scroll_.reset();
}

void RefreshComponent::setAutomaticallyChangeAlpha(bool on) {
  autoAlpha_ = on;
  auto scroll = scroll_.lock();
  if (on) updateAlpha(scroll.get());
  else setAlpha(1);
}

void RefreshComponent::updateAlpha(const ScrollView* s) {
  if (!autoAlpha_) return;
  if (isRefreshing()) {
    setAlpha(1);
    return;
  }
  const double pulled = s ? pulledDistance(*s) : 0;
  setAlpha(std::clamp(pulled / height_, 0.0, 1.0));
}

void RefreshComponent::layoutLabels() { stateLabel_->setFrame(cg::Rect(0, 0, bounds().size.width, height_)); }

void RefreshComponent::setState(RefreshState s) {
  state_ = s;
  stateLabel_->setText(s == RefreshState::Idle ? idleText : s == RefreshState::Pulling ? pullingText : refreshingText);
}

void RefreshComponent::beginRefreshing() {
  auto scroll = scroll_.lock();
  if (!scroll || isRefreshing()) return;
  setState(RefreshState::Refreshing);
  updateAlpha(scroll.get());
  insetTaken_ = height_;
  takeInset(*scroll, insetTaken_);
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak] {
    auto self = std::dynamic_pointer_cast<RefreshComponent>(weak.lock());
    if (self && self->isRefreshing() && self->action_) self->action_();
  });
}

void RefreshComponent::endRefreshing() {
  auto scroll = scroll_.lock();
  if (!isRefreshing()) return;
  setState(RefreshState::Idle);
  if (scroll && insetTaken_ != 0) takeInset(*scroll, -insetTaken_);
  insetTaken_ = 0;
  if (scroll) place(*scroll);
  refreshEnded();
  updateAlpha(scroll.get());
}

void RefreshComponent::scrollViewDidScrollAttached(ScrollView& s) {
  place(s);
  updateAlpha(&s);
  if (isRefreshing() || !s.isDragging()) return;
  setState(pulledDistance(s) >= height_ ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshComponent::scrollViewDidEndDraggingAttached(ScrollView& s) {
  if (isRefreshing()) return;
  if (pulledDistance(s) >= height_) beginRefreshing();
  else setState(RefreshState::Idle);
}

// --- header ---

RefreshHeader::RefreshHeader(Action action) : RefreshComponent(kHeaderHeight, std::move(action)) {
  idleText = "下拉可以刷新";
  pullingText = "松开立即刷新";
  refreshingText = "正在刷新数据中...";
  timeLabel_ = std::make_shared<Label>();
  timeLabel_->setTextAlignment(cg::TextAlignment::Center);
  timeLabel_->setFont(cg::Font::systemFont(12));
  timeLabel_->setTextColor(cg::Color::rgb255(0x80, 0x80, 0x80));
  timeLabel_->setBackgroundColor(cg::Color::clear());
  timeLabel_->setHidden(true);
  addSubview(timeLabel_);
  showTime();
}

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ScrollView& scroll, const std::shared_ptr<RefreshHeader>& header) {
  if (!header) return nullptr;
  if (auto old = of(scroll); old && old != header) old->removeFromSuperview();
  if (auto* other = header->scrollView(); other && other != &scroll) header->detach();
  header->setup(scroll);
  return header;
}

void RefreshHeader::setLastUpdatedTimeLabelHidden(bool hidden) {
  timeLabel_->setHidden(hidden);
  layoutLabels();
}

void RefreshHeader::layoutLabels() {
  const double w = bounds().size.width;
  if (timeLabel_->isHidden()) {
    stateLabel_->setFrame(cg::Rect(0, 0, w, height_));
    return;
  }
  // The state over the time, each half the height.
  stateLabel_->setFrame(cg::Rect(0, 0, w, height_ / 2));
  timeLabel_->setFrame(cg::Rect(0, height_ / 2, w, height_ / 2));
}

void RefreshHeader::refreshEnded() {
  lastUpdated_ = gcd::now();
  showTime();
}

void RefreshHeader::showTime() {
  if (lastUpdated_ <= 0) {
    timeLabel_->setText("最后更新：无记录");
    return;
  }
  const ns::Date then{lastUpdated_};
  const bool today = ns::formatDate(then, "yyyy-MM-dd") == ns::formatDate(ns::Date{gcd::now()}, "yyyy-MM-dd");
  timeLabel_->setText("最后更新：" + (today ? "今天 " + ns::formatDate(then, "HH:mm") : ns::formatDate(then, "MM-dd HH:mm")));
}

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ScrollView& scroll, Action action) {
  if (auto old = of(scroll)) old->removeFromSuperview();
  auto h = std::make_shared<RefreshHeader>(std::move(action));
  h->setup(scroll);
  return h;
}

std::shared_ptr<RefreshHeader> RefreshHeader::of(const ScrollView& scroll) {
  for (const auto& v : scroll.subviews())
    if (auto h = std::dynamic_pointer_cast<RefreshHeader>(v)) return h;
  return nullptr;
}

double RefreshHeader::pulledDistance(const ScrollView& s) const {
  return -(s.contentOffset().y + s.contentInset().top - insetTaken_);
}

void RefreshHeader::place(ScrollView& s) {
  setFrame(cg::Rect(0, -height_, s.bounds().size.width, height_));
  layoutLabels();
}

void RefreshHeader::takeInset(ScrollView& s, double amount) {
  cg::EdgeInsets in = s.contentInset();
  in.top += amount;
  s.setContentInset(in);
  // Shown while refreshing, gone after.
  if (amount > 0) s.setContentOffset(cg::Point{s.contentOffset().x, -in.top});
  else if (s.contentOffset().y < -in.top) s.setContentOffset(cg::Point{s.contentOffset().x, -in.top});
}

// --- footer ---

RefreshFooter::RefreshFooter(Action action) : RefreshComponent(kFooterHeight, std::move(action)) {
  idleText = "点击或上拉加载更多";
  pullingText = "松开立即加载更多";
  refreshingText = "正在加载更多的数据...";
}

std::shared_ptr<RefreshFooter> RefreshFooter::attach(ScrollView& scroll, const std::shared_ptr<RefreshFooter>& footer) {
  if (!footer) return nullptr;
  if (auto old = of(scroll); old && old != footer) old->removeFromSuperview();
  if (auto* other = footer->scrollView(); other && other != &scroll) footer->detach();
  footer->setup(scroll);
  return footer;
}

std::shared_ptr<RefreshFooter> RefreshFooter::attach(ScrollView& scroll, Action action) {
  if (auto old = of(scroll)) old->removeFromSuperview();
  auto f = std::make_shared<RefreshFooter>(std::move(action));
  f->setup(scroll);
  return f;
}

std::shared_ptr<RefreshFooter> RefreshFooter::of(const ScrollView& scroll) {
  for (const auto& v : scroll.subviews())
    if (auto f = std::dynamic_pointer_cast<RefreshFooter>(v)) return f;
  return nullptr;
}

double RefreshFooter::pulledDistance(const ScrollView& s) const {
  // The content's end, or the view's height when the content is shorter.
  const double visible = s.bounds().size.height;
  const double end = std::max(s.contentSize().height, visible - s.contentInset().top) + s.contentInset().bottom - insetTaken_;
  return s.contentOffset().y + visible - end;
}

void RefreshFooter::place(ScrollView& s) {
  const double y = std::max(s.contentSize().height, s.bounds().size.height - s.contentInset().top);
  setFrame(cg::Rect(0, y, s.bounds().size.width, height_));
  layoutLabels();
}

void RefreshFooter::takeInset(ScrollView& s, double amount) {
  cg::EdgeInsets in = s.contentInset();
  in.bottom += amount;
  s.setContentInset(in);
}

}  // namespace ui
