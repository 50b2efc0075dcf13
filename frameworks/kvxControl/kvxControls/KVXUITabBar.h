#pragma once
// A self-drawn tab bar: a row of tab bar items laid out by the tab bar profile; the
// tapped item's icon bounces for a while.
//
// Main thread only; the bounce runs on main-queue timers and stops with the bar.
//
//   auto bar = std::make_shared<KVXUITabBar>(cg::Rect(0, 0, 320, 49));
//   bar->SetItemList(items);  // KVXUITabBarItem of the profile's entries
//   bar->setDelegate(owner);   // tabBarItemClicked on a tap
//   int64_t slot = bar->GetPointAtIndex(cg::Point(100, 20));  // -1 off every slot
#include <cstdint>
#include <memory>
#include <vector>

#include "KVXTabBarProfile.h"
#include "ui/ViewController.h"

class KVXUITabBar;

class KVXUITabBarDelegate {
 public:
  virtual ~KVXUITabBarDelegate() = default;
  virtual void tabBarItemClicked(KVXUITabBarItem& item) = 0;
};

class KVXUITabBar : public ui::TabBar {
 public:
  explicit KVXUITabBar(const cg::Rect& frame = cg::Rect());
  ~KVXUITabBar() override;
  std::string className() const override { return "KVXUITabBar"; }

  void SetItemList(std::vector<std::shared_ptr<KVXUITabBarItem>> items);
  const std::vector<std::shared_ptr<KVXUITabBarItem>>& ayItemList() const { return ayItemList_; }
  // maxDisplay when above 0 (at most the item count), else the item count.
  int64_t GetDisplayCount() const;
  // The first slot; the spacing between slots and the slot width come back through the
  // out-arguments. The free width is shared by the n slots' n + 1 gaps, so every slot
  // lies on the bar.
  cg::Rect InitDrawRect(int64_t* spacing, int64_t* width) const;
  // The slot under the point (bar coordinates), or -1.
  int64_t GetPointAtIndex(cg::Point p) const;
  void ChangeSelect(int64_t index);
  void UndoSelect();
  bool IsSelectTheSameItem() const { return selectIndex == preSelIndex; }

  void StartMovieTimer();
  void OnMoved();
  void EndMovieTimer();

  void drawRect(const cg::Rect& r) override;
  void layoutSubviews() override {}
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;

  void setDelegate(std::weak_ptr<KVXUITabBarDelegate> d) { delegate_ = std::move(d); }
  int64_t maxDisplay = 0, selectIndex = 0, preSelIndex = 0, moveClick = -1, moveOffset = 0;
  bool bMoveing = false, bDragged = false;
  cg::Point movingPoint;
  cg::Rect rectLogo;
  bool isMovieTimerRunning() const { return timerSerial_ != 0; }

 private:
  std::vector<std::shared_ptr<KVXUITabBarItem>> ayItemList_;
  std::weak_ptr<KVXUITabBarDelegate> delegate_;
  // A running step carries the serial it was scheduled with; 0 means no timer.
  uint64_t timerSerial_ = 0, nextSerial_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
