/*
 * Drives a refresh control from attach to release: scroll events place it and update its state,
 * the end of a drag may start a refresh, and endRefreshing() undoes what beginRefreshing() set up.
 * The base class runs the states, while its subclasses say where the control sits, how far it is
 * pulled and which inset it takes. insetTaken_ ties these together, because pull distances
 * discount it. The automatic footer has its own triggers and holds an inset while shown instead of
 * while refreshing. Controls must be owned by a shared_ptr before setup() runs.
 */
#include "ui/RefreshControl.h"

#include <algorithm>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Date.h"
#include "ui/Gesture.h"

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

// Calls shared_from_this() on both objects, so it cannot run from the constructor. Setting Idle
// rewrites the label, which is how a text changed while detached shows up.
void RefreshComponent::setup(ScrollView& scroll) {
  scroll_ = std::static_pointer_cast<ScrollView>(scroll.shared_from_this());
  if (stateLabel_->superviewPtr() != this) addSubview(stateLabel_);
  scroll.addSubview(std::static_pointer_cast<View>(shared_from_this()));
  place(scroll);
  setState(RefreshState::Idle);
  updateAlpha(&scroll);
}

// The refresh ends while scroll_ still points at the view, because endRefreshing() gives the inset
// back through it.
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

// The pull is divided by the height and clamped: 27 of a header's 54 points give 0.5, 80 give 1,
// and content scrolled the other way gives 0.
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
  switch (s) {
    case RefreshState::Idle: stateLabel_->setText(idleText); break;
    case RefreshState::Pulling: stateLabel_->setText(pullingText); break;
    case RefreshState::Refreshing: stateLabel_->setText(refreshingText); break;
    case RefreshState::NoMoreData: stateLabel_->setText(noMoreDataText); break;
  }
}

void RefreshComponent::beginRefreshing() {
  auto scroll = scroll_.lock();
  if (!scroll || isRefreshing()) return;
  // The state changes before the inset, so a scroll event raised by takeInset() finds the control
  // already refreshing and leaves its state alone.
  setState(RefreshState::Refreshing);
  updateAlpha(scroll.get());
  insetTaken_ = height_;
  takeInset(*scroll, insetTaken_);
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  // The state is checked again when the block runs, so a refresh ended in the meantime runs no
  // action. An empty std::function would throw if called.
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
  // Leaving the label alone while refreshing keeps a result text the owner has put there.
  if (isRefreshing() || !s.isDragging()) return;
  setState(pulledDistance(s) >= height_ ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshComponent::scrollViewDidEndDraggingAttached(ScrollView& s) {
  if (isRefreshing()) return;
  // The same limit as for Pulling: a header let go at 54 points starts, one at 53 goes back to
  // Idle.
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
  // Detaching must come before setup() overwrites scroll_, or the other scroll view would keep the
  // inset of a running refresh.
  if (auto* other = header->scrollView(); other && other != &scroll) header->detach();
  header->setup(scroll);
  return header;
}

void RefreshHeader::setLastUpdatedTimeLabelHidden(bool hidden) {
  timeLabel_->setHidden(hidden);
  // The state label's height depends on the time line: 54 points without it, 27 with it.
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
  // Days are compared as formatted dates, not as elapsed seconds, so 23:59 and 00:01 two minutes
  // later count as different days.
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
  // With no inset, an offset of -60 is a pull of 60. While refreshing, an inset of 54 and an
  // offset of -54 still give 54, as the control's own inset is taken out.
  return -(s.contentOffset().y + s.contentInset().top - insetTaken_);
}

void RefreshHeader::place(ScrollView& s) {
  setFrame(cg::Rect(0, -height_, s.bounds().size.width, height_));
  layoutLabels();
}

// Adds to the current inset, so the owner's own part survives. On start the offset is pinned to
// the new top: an inset going from 0 to 54 puts it at -54. On end it moves only if it lies above
// the top: -54 returns to 0, but a user who has scrolled to 200 stays there.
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
  // Detached, not only removed: an automatic footer gives its inset back.
  if (auto old = of(scroll); old && old != footer) old->detach();
  if (auto* other = footer->scrollView(); other && other != &scroll) footer->detach();
  footer->setup(scroll);
  return footer;
}

std::shared_ptr<RefreshFooter> RefreshFooter::attach(ScrollView& scroll, Action action) {
  if (auto old = of(scroll)) old->detach();
  auto f = std::make_shared<RefreshFooter>(std::move(action));
  f->setup(scroll);
  return f;
}

// The cast also matches a RefreshAutoFooter, so attaching either kind of footer finds one of the
// other kind.
std::shared_ptr<RefreshFooter> RefreshFooter::of(const ScrollView& scroll) {
  for (const auto& v : scroll.subviews())
    if (auto f = std::dynamic_pointer_cast<RefreshFooter>(v)) return f;
  return nullptr;
}

double RefreshFooter::pulledDistance(const ScrollView& s) const {
  // The content's end, or the view's height when the content is shorter.
  const double visible = s.bounds().size.height;
  // In a 500 point view without insets, 800 points of content need an offset of 344 for a pull of
  // 44. Content of 200 points counts as ending at 500, so it needs an offset of 44.
  const double end = std::max(s.contentSize().height, visible - s.contentInset().top) + s.contentInset().bottom - insetTaken_;
  return s.contentOffset().y + visible - end;
}

void RefreshFooter::place(ScrollView& s) {
  // Short content leaves this footer just below the visible area at rest, not right under the
  // content.
  const double y = std::max(s.contentSize().height, s.bounds().size.height - s.contentInset().top);
  setFrame(cg::Rect(0, y, s.bounds().size.width, height_));
  layoutLabels();
}

void RefreshFooter::takeInset(ScrollView& s, double amount) {
  cg::EdgeInsets in = s.contentInset();
  in.bottom += amount;
  s.setContentInset(in);
}

// --- automatic footer ---

RefreshAutoFooter::RefreshAutoFooter(Action action) : RefreshFooter(std::move(action)) {
  noMoreDataText = "已经全部加载完毕";
  auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
    if (g.state() == GestureState::Ended) tapped();
  });
  addGestureRecognizer(tap);
}

std::shared_ptr<RefreshAutoFooter> RefreshAutoFooter::attach(ScrollView& scroll, Action action) {
  // The old footer returns its inset before the new one adds its own, so the bottom inset stays at
  // 44 instead of growing to 88.
  if (auto old = RefreshFooter::of(scroll)) old->detach();
  auto f = std::make_shared<RefreshAutoFooter>(std::move(action));
  f->setup(scroll);
  f->holdInset(scroll, !f->isHidden());
  // The footer follows the content's end as rows come and go.
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(f);
  f->sizeObserver_ = scroll.addContentSizeObserver([weak](ScrollView& s, cg::Size, cg::Size) {
    if (auto self = std::dynamic_pointer_cast<RefreshAutoFooter>(weak.lock())) self->place(s);
  });
  return f;
}

std::shared_ptr<RefreshAutoFooter> RefreshAutoFooter::of(const ScrollView& scroll) {
  return std::dynamic_pointer_cast<RefreshAutoFooter>(RefreshFooter::of(scroll));
}

void RefreshAutoFooter::holdInset(ScrollView& s, bool hold) {
  // Makes repeated calls harmless: hiding twice takes the 44 points off once, not down to -44.
  if (hold == insetHeld_) return;
  insetHeld_ = hold;
  cg::EdgeInsets in = s.contentInset();
  in.bottom += hold ? height_ : -height_;
  s.setContentInset(in);
}

void RefreshAutoFooter::detach() {
  auto scroll = scroll_.lock();
  // Both steps need the scroll view, so they come before the base class clears scroll_.
  if (scroll) {
    holdInset(*scroll, false);
    if (sizeObserver_) scroll->removeContentSizeObserver(sizeObserver_);
  }
  sizeObserver_ = 0;
  if (isNoMoreData()) setState(RefreshState::Idle);
  RefreshFooter::detach();
}

void RefreshAutoFooter::setHidden(bool hidden) {
  RefreshFooter::setHidden(hidden);
  if (auto scroll = scroll_.lock()) holdInset(*scroll, !hidden);
}

void RefreshAutoFooter::endRefreshingWithNoMoreData() {
  // This must come before the mark, since endRefreshing() does nothing once the state is no longer
  // Refreshing.
  if (isRefreshing()) endRefreshing();
  if (scroll_.lock()) setState(RefreshState::NoMoreData);
}

void RefreshAutoFooter::resetNoMoreData() {
  if (isNoMoreData()) setState(RefreshState::Idle);
}

void RefreshAutoFooter::place(ScrollView& s) {
  setFrame(cg::Rect(0, s.contentSize().height, s.bounds().size.width, height_));
  layoutLabels();
}

void RefreshAutoFooter::tapped() {
  if (state() == RefreshState::Idle && !isHidden()) beginRefreshing();
}

void RefreshAutoFooter::scrollViewDidScrollAttached(ScrollView& s) {
  place(s);
  if (state() != RefreshState::Idle || isHidden()) return;
  const double visible = s.bounds().size.height;
  // Only a content taller than the view starts by scrolling; a shorter one by a pull.
  if (s.contentInset().top + s.contentSize().height <= visible) return;
  // The bottom inset includes the footer itself: with 800 points of content, a 500 point view and
  // an inset of 44, loading starts at offset 344, not at 300.
  if (s.contentOffset().y + visible >= s.contentSize().height + s.contentInset().bottom) beginRefreshing();
}

void RefreshAutoFooter::scrollViewDidEndDraggingAttached(ScrollView& s) {
  if (state() != RefreshState::Idle || isHidden()) return;
  // The opposite of the scroll handler's test, so a given content height starts by scrolling or by
  // a pull, not both. Content that exactly fills the view needs a pull.
  if (s.contentInset().top + s.contentSize().height > s.bounds().size.height) return;
  // At rest the offset is minus the top inset, so only an upward pull passes: with no inset, 10
  // starts a load and -30 does not.
  if (s.contentOffset().y > -s.contentInset().top) beginRefreshing();
}

}  // namespace ui
