#pragma once
// Pull-to-refresh for a scroll view: a header above the content that, pulled down past its
// height and let go, starts refreshing and runs its action; a footer below the content that
// does the same when the content is pulled up past its end (load more). Each shows its state
// in a label; the owner ends the refreshing when the work is done (the inset it took is
// given back). The action runs on the main queue after the drag that started it, never
// inside it; a refreshing control does not start again.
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
#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"

namespace ui {

enum class RefreshState { Idle, Pulling, Refreshing };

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
  // The texts of the states (idle, pulled far enough, refreshing).
  std::string idleText, pullingText, refreshingText;
  ScrollView* scrollView() const { return scroll_.lock().get(); }

 protected:
  RefreshComponent(double height, Action action);
  void setup(ScrollView& scroll);
  void setState(RefreshState s);
  // How far the content is pulled past this control's edge (positive when pulled).
  virtual double pulledDistance(const ScrollView& s) const = 0;
  virtual void place(ScrollView& s) = 0;
  // The inset edge this control takes while refreshing.
  virtual void takeInset(ScrollView& s, double amount) = 0;
  void scrollViewDidScrollAttached(ScrollView& s) override;
  void scrollViewDidEndDraggingAttached(ScrollView& s) override;

  double height_;
  Action action_;
  std::weak_ptr<ScrollView> scroll_;
  std::shared_ptr<Label> stateLabel_;
  RefreshState state_ = RefreshState::Idle;
  double insetTaken_ = 0;
};

class RefreshHeader : public RefreshComponent {
 public:
  explicit RefreshHeader(Action action);
  std::string className() const override { return "RefreshHeader"; }
  // A header on the scroll view (one a scroll view: an earlier one is replaced).
  static std::shared_ptr<RefreshHeader> attach(ScrollView& scroll, Action action);
  static std::shared_ptr<RefreshHeader> of(const ScrollView& scroll);

 protected:
  double pulledDistance(const ScrollView& s) const override;
  void place(ScrollView& s) override;
  void takeInset(ScrollView& s, double amount) override;
};

class RefreshFooter : public RefreshComponent {
 public:
  explicit RefreshFooter(Action action);
  std::string className() const override { return "RefreshFooter"; }
  static std::shared_ptr<RefreshFooter> attach(ScrollView& scroll, Action action);
  static std::shared_ptr<RefreshFooter> of(const ScrollView& scroll);

 protected:
  double pulledDistance(const ScrollView& s) const override;
  void place(ScrollView& s) override;
  void takeInset(ScrollView& s, double amount) override;
};

}  // namespace ui
