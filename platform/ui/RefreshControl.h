#pragma once
// Pull-to-refresh for a scroll view: a header above the content that, pulled down past its
// height and let go, starts refreshing and runs its action; a footer below the content that
// does the same when the content is pulled up past its end (load more). Each shows its state
// in a label; the owner ends the refreshing when the work is done (the inset it took is
// given back). The action runs on the main queue after the drag that started it, never
// inside it; a refreshing control does not start again. With automaticallyChangeAlpha the
// control fades in as it is pulled (fully shown while refreshing). The header can show the
// time of its last finished refresh under its state ("最后更新：今天 09:30"); that line is
// hidden unless asked for. A control made once can be detached and attached again (the
// same control, its texts kept).
//
// The automatic footer (RefreshAutoFooter) loads more by itself: it sits right under the
// content, the scroll view keeps its height as bottom inset while it is shown, and it
// starts when the content is taller than the view and is scrolled to show the whole
// footer, when a drag ends pulling a shorter content up, or on a tap. After a load that
// found nothing more it shows "已经全部加载完毕" and starts no more until reset; hidden, it
// takes no inset and starts nothing.
//
// Promises: main queue only; the control holds its scroll view weakly and its action as
// given (an action that captures its owner should capture it weakly).
//
//   auto header = ui::RefreshHeader::attach(page.scrollView(), [weak] {
//     if (auto s = weak.lock()) s->reload();
//   });
//   ...                                   // the user pulls: header->isRefreshing()
//   header->stateLabel()->setText(text);  // a result text shown while refreshing
//   header->endRefreshing();
//
//   auto footer = ui::RefreshAutoFooter::attach(table, [weak] { if (auto s = weak.lock()) s->nextPage(); });
//   ...                                   // the page came: footer->endRefreshing();
//   ...                                   // an empty page: footer->endRefreshingWithNoMoreData();
//   footer->resetNoMoreData();            // a new first page
#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"

namespace ui {

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

class RefreshComponent : public View, public ScrollViewAttachment {
 public:
  using Action = std::function<void()>;
  static constexpr double kHeaderHeight = 54, kFooterHeight = 44;

  RefreshState state() const { return state_; }
  bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
  // Starts refreshing as if pulled (nothing while refreshing); the action follows on the
  // main queue.
  void beginRefreshing();
  void endRefreshing();
  const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }
  // The texts of the states (idle, pulled far enough, refreshing, nothing more to load).
  std::string idleText, pullingText, refreshingText, noMoreDataText;
  ScrollView* scrollView() const { return scroll_.lock().get(); }
  // Takes the control off its scroll view (ending a refresh and giving back its inset).
  virtual void detach();
  // The alpha follows the pull: 0 at rest, 1 once pulled its whole height and while refreshing.
  bool automaticallyChangeAlpha() const { return autoAlpha_; }
  void setAutomaticallyChangeAlpha(bool on);

 protected:
  RefreshComponent(double height, Action action);
  void setup(ScrollView& scroll);
  void setState(RefreshState s);
  void updateAlpha(const ScrollView* s);
  virtual void layoutLabels();
  // How far the content is pulled past this control's edge (positive when pulled).
  virtual double pulledDistance(const ScrollView& s) const = 0;
  virtual void place(ScrollView& s) = 0;
  // The inset edge this control takes while refreshing.
  virtual void takeInset(ScrollView& s, double amount) = 0;
  void scrollViewDidScrollAttached(ScrollView& s) override;
  void scrollViewDidEndDraggingAttached(ScrollView& s) override;
  // A refresh just ended (the header notes the time).
  virtual void refreshEnded() {}

  double height_;
  Action action_;
  std::weak_ptr<ScrollView> scroll_;
  std::shared_ptr<Label> stateLabel_;
  RefreshState state_ = RefreshState::Idle;
  double insetTaken_ = 0;
  bool autoAlpha_ = false;
};

class RefreshHeader : public RefreshComponent {
 public:
  explicit RefreshHeader(Action action);
  std::string className() const override { return "RefreshHeader"; }
  // A header on the scroll view (one a scroll view: an earlier one is replaced).
  static std::shared_ptr<RefreshHeader> attach(ScrollView& scroll, Action action);
  // The given header (made before, perhaps detached since) on the scroll view.
  static std::shared_ptr<RefreshHeader> attach(ScrollView& scroll, const std::shared_ptr<RefreshHeader>& header);
  static std::shared_ptr<RefreshHeader> of(const ScrollView& scroll);

  // The line with the time of the last finished refresh ("最后更新：无记录" before any).
  const std::shared_ptr<Label>& lastUpdatedTimeLabel() const { return timeLabel_; }
  bool isLastUpdatedTimeLabelHidden() const { return timeLabel_->isHidden(); }
  void setLastUpdatedTimeLabelHidden(bool hidden);
  // Seconds since 1970 of the last finished refresh; 0 before any.
  double lastUpdatedTime() const { return lastUpdated_; }

 protected:
  double pulledDistance(const ScrollView& s) const override;
  void place(ScrollView& s) override;
  void takeInset(ScrollView& s, double amount) override;
  void layoutLabels() override;
  void refreshEnded() override;

 private:
  void showTime();
  std::shared_ptr<Label> timeLabel_;
  double lastUpdated_ = 0;
};

class RefreshFooter : public RefreshComponent {
 public:
  explicit RefreshFooter(Action action);
  std::string className() const override { return "RefreshFooter"; }
  static std::shared_ptr<RefreshFooter> attach(ScrollView& scroll, Action action);
  static std::shared_ptr<RefreshFooter> attach(ScrollView& scroll, const std::shared_ptr<RefreshFooter>& footer);
  static std::shared_ptr<RefreshFooter> of(const ScrollView& scroll);

 protected:
  double pulledDistance(const ScrollView& s) const override;
  void place(ScrollView& s) override;
  void takeInset(ScrollView& s, double amount) override;
};

class RefreshAutoFooter : public RefreshFooter {
 public:
  explicit RefreshAutoFooter(Action action);
  std::string className() const override { return "RefreshAutoFooter"; }
  // A new automatic footer on the scroll view (an earlier footer of either kind goes).
  static std::shared_ptr<RefreshAutoFooter> attach(ScrollView& scroll, Action action);
  static std::shared_ptr<RefreshAutoFooter> of(const ScrollView& scroll);

  bool isNoMoreData() const { return state() == RefreshState::NoMoreData; }
  // Ends a load (or, idle, just marks it) with nothing more to load.
  void endRefreshingWithNoMoreData();
  // From nothing more to load back to idle.
  void resetNoMoreData();
  // Hidden: the inset is given back and nothing starts; shown again, both come back.
  void setHidden(bool hidden) override;
  void detach() override;

 protected:
  void place(ScrollView& s) override;
  // The inset is held while the footer is shown, not while it refreshes.
  void takeInset(ScrollView&, double) override {}
  void scrollViewDidScrollAttached(ScrollView& s) override;
  void scrollViewDidEndDraggingAttached(ScrollView& s) override;

 private:
  void holdInset(ScrollView& s, bool hold);
  void tapped();
  bool insetHeld_ = false;
  int64_t sizeObserver_ = 0;
};

}  // namespace ui
