#pragma once
// A side-menu container: a centre controller (the tab bar) with a panel controller on
// either side that slides the centre aside when it opens. It reports which side is open
// (2 left, 4 right, 0 none), whether it counts as closed (no side open and no slide under
// way) and whether it ignores touches, and it closes a side on request. A tap on the
// centre while a side is open closes it. Slides run as view animations of kSlideDuration,
// so they finish on the dispatch clock.
//
// Main thread only; the container owns the centre and side controllers, its delegate is held
// weakly.
//
//   auto menu = std::make_shared<ui::SideMenuContainer>(tabBar, leftPanel, nullptr);
//   ui::setRootViewController(*window, menu);
//   menu->openSide(ui::SideMenuSide::Left, true);
//   menu->openSideValue();          // 2
//   menu->closeSide(true);          // closed once the slide ends
//   menu->setSideOffset(ui::SideMenuSide::Left, 30, true);   // 30 points of the centre stay
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ViewController.h"

namespace ui {

enum class SideMenuSide : int32_t { None = 0, Left = 2, Right = 4 };

// Told when a side is about to open (before its panel appears) and when the container is
// back on the centre (after the closing slide has ended).
class SideMenuContainerDelegate {
 public:
  virtual ~SideMenuContainerDelegate() = default;
  virtual void sideMenuWillOpenSide(SideMenuSide) {}
  virtual void sideMenuDidReturnToCenter() {}
};

class SideMenuContainer : public ViewController {
 public:
  static constexpr double kSlideDuration = 0.3;
  static constexpr double kDefaultPanelWidth = 280;

  SideMenuContainer(ViewControllerPtr center, ViewControllerPtr left, ViewControllerPtr right);
  std::string className() const override { return "SideMenuContainer"; }

  const ViewControllerPtr& centerViewController() const { return center_; }
  const ViewControllerPtr& leftViewController() const { return left_; }
  const ViewControllerPtr& rightViewController() const { return right_; }
  void setDelegate(std::weak_ptr<SideMenuContainerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<SideMenuContainerDelegate> delegate() const { return delegate_.lock(); }
  double panelWidth() const { return panelWidth_; }
  void setPanelWidth(double w);
  // How much of the centre stays visible beside an open side (0: the panel covers the
  // screen). A side with an offset gets a panel as wide as the container; without one the
  // panel is panelWidth() wide. Negative clears it.
  void setSideOffset(SideMenuSide side, double offset, bool animated);
  std::optional<double> sideOffset(SideMenuSide side) const;

  SideMenuSide openSideState() const { return open_; }
  // 0 none, 2 left, 4 right.
  int32_t openSideValue() const { return static_cast<int32_t>(open_); }
  bool isSliding() const { return sliding_; }
  bool isClosed() const { return open_ == SideMenuSide::None && !sliding_; }
  // Whether the container takes no touches (a slide under way, or switched off).
  bool ignoresTouches() { return sliding_ || (isViewLoaded() && !view()->isUserInteractionEnabled()); }

  // Opens a side that has a panel; nothing for a side without one.
  void openSide(SideMenuSide side, bool animated);
  // Closes whichever side is open.
  void closeSide(bool animated);

  void loadView() override;

 protected:
  std::vector<ViewControllerPtr> appearanceChildren() const override;
  void layoutContent() override;

 private:
  void place();
  // tell NO: closing on the way to the other side, the delegate hears only the opening.
  void closeSide(bool animated, bool tell);
  void returnedToCenter();
  // done runs once the slide has ended, unless a later slide took over.
  void slide(SideMenuSide to, bool animated, std::function<void(SideMenuContainer&)> done = nullptr);
  ViewControllerPtr center_, left_, right_;
  double panelWidth_ = kDefaultPanelWidth;
  std::optional<double> leftOffset_, rightOffset_;
  SideMenuSide open_ = SideMenuSide::None;
  bool sliding_ = false;
  bool awayFromCenter_ = false;  // the delegate was told of an opening
  uint64_t serial_ = 0;
  std::weak_ptr<SideMenuContainerDelegate> delegate_;
  ViewPtr shield_;  // over the centre while a side is open: a tap closes the side
};
using SideMenuContainerPtr = std::shared_ptr<SideMenuContainer>;

}  // namespace ui
