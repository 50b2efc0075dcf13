#pragma once
// View controllers: view loading, the appearance cycle, navigation items and bar items,
// child controllers, modal presentation; the navigation and tab bar controllers and
// their bars; pop-overs.
//
// What is here: the bar items (BarItem, BarButtonItem, TabBarItem, NavigationItem), the
// ViewController, the NavigationBar and NavigationController (with its delegate), the TabBar
// and TabBarController (with its delegate), the PopoverController (with its delegate), and the
// window's root controller (setRootViewController).
//
// Promises:
// - Main queue only, where the screens run; nothing here locks.
// - view() loads the view on first use: loadView (a view the size of the screen unless
//   overridden), then viewDidLoad, once.
// - The appearance calls (viewWillAppear ... viewDidDisappear) come in pairs from the
//   containers and the presentations, and reach the children whose views are shown.
// - Animated transitions and presentations run on the dispatch clock (the view animation
//   blocks; 0.35 s a push or pop, 0.3 s a presentation); tests advance the test clock
//   (ui::TestDriver) instead of waiting. A navigation controller off screen changes its
//   stack at once, without animation. An animated pop changes the stack at once and starts
//   its appearance calls and slide on the next turn of the main queue, as the phone does:
//   the screen below has the last word on the bar over what the pop's caller set meanwhile.
// - A navigation controller runs one transition at a time: a push, pop or set asked for
//   while one is on screen is queued and runs when it ends, in order; the pops then return
//   nothing. A controller already on the stack is not pushed again (logged, ignored).
// - One presentation per controller: a present on a controller that already presents goes to
//   the presented one; a present while a presentation is still moving, or without a window, is
//   logged and ignored. The presenter holds the presented controller; the presented one holds
//   its presenter weakly, and a running animation holds both weakly.
//
//   auto nav = std::make_shared<ui::NavigationController>(home);
//   ui::setRootViewController(*window, nav);
//   nav->pushViewController(detail, true);     // detail's viewWillAppear now, viewDidAppear
//                                              // once the 0.35 s have passed
//   detail->presentViewController(sheet, true, [] { /* on screen */ });
//   sheet->dismissViewControllerAnimated(true);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controls.h"
#include "Gesture.h"
#include "View.h"
#include "Window.h"
#include "graphics/Image.h"

namespace ui {

class ViewController;
class NavigationController;
class TabBarController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

// --- bar items ---

class BarItem : public ns::Object {
 public:
  std::string title;
  cg::ImagePtr image;
  int64_t tag = 0;
  bool enabled = true;
};

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { None = -1, Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4,
                                 FlexibleSpace = 5, FixedSpace = 6, Compose = 7, Reply = 8,
                                 Action = 9, Search = 12, Refresh = 13, Stop = 14 };

class BarButtonItem : public BarItem {
 public:
  using Action = std::function<void(BarButtonItem&)>;
  std::string className() const override { return "UIBarButtonItem"; }
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, Action action = nullptr,
                                                   BarButtonItemStyle style = BarButtonItemStyle::Plain);
  static std::shared_ptr<BarButtonItem> withImage(cg::ImagePtr image, Action action = nullptr);
  static std::shared_ptr<BarButtonItem> withCustomView(ViewPtr view);
  static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = nullptr);
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);
  static std::shared_ptr<BarButtonItem> flexibleSpace();

  BarButtonItemStyle style = BarButtonItemStyle::Plain;
  BarButtonSystemItem systemItem = BarButtonSystemItem::None;
  double width = 0;  // fixed spaces and items of a set width
  ViewPtr customView;
  Action action;
  std::optional<cg::Color> tintColor;
  bool isSpace() const {
    return systemItem == BarButtonSystemItem::FixedSpace || systemItem == BarButtonSystemItem::FlexibleSpace;
  }
  // What a press does: nothing when disabled.
  void press();
};
using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

class TabBarItem : public BarItem {
 public:
  std::string className() const override { return "UITabBarItem"; }
  TabBarItem() = default;
  TabBarItem(std::string t, cg::ImagePtr img, cg::ImagePtr selected = nullptr)
      : selectedImage(std::move(selected)) {
    title = std::move(t);
    image = std::move(img);
  }
  cg::ImagePtr selectedImage;
  std::optional<std::string> badgeValue;
};
using TabBarItemPtr = std::shared_ptr<TabBarItem>;

class NavigationItem : public ns::Object {
 public:
  std::string className() const override { return "UINavigationItem"; }
  std::string title;
  std::optional<std::string> prompt;
  ViewPtr titleView;
  BarButtonItemPtr backBarButtonItem;
  bool hidesBackButton = false;
  std::vector<BarButtonItemPtr> leftBarButtonItems, rightBarButtonItems;
  BarButtonItemPtr leftBarButtonItem() const { return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems[0]; }
  BarButtonItemPtr rightBarButtonItem() const { return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems[0]; }
  void setLeftBarButtonItem(BarButtonItemPtr i) {
    leftBarButtonItems = i ? std::vector{i} : std::vector<BarButtonItemPtr>{};
    if (changed) changed();
  }
  void setRightBarButtonItem(BarButtonItemPtr i) {
    rightBarButtonItems = i ? std::vector{i} : std::vector<BarButtonItemPtr>{};
    if (changed) changed();
  }
  // Set by the bar showing the item; call it after changing the fields directly.
  std::function<void()> changed;
};
using NavigationItemPtr = std::shared_ptr<NavigationItem>;

enum RectEdge : unsigned { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4,
                           RectEdgeRight = 8, RectEdgeAll = 15 };
enum InterfaceOrientationMask : unsigned {
  InterfaceOrientationMaskPortrait = 1u << 1, InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
  InterfaceOrientationMaskLandscapeRight = 1u << 3, InterfaceOrientationMaskLandscapeLeft = 1u << 4,
  InterfaceOrientationMaskLandscape = (1u << 3) | (1u << 4), InterfaceOrientationMaskAll = 30,
  InterfaceOrientationMaskAllButUpsideDown = 26
};
enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen, Popover };
// How a presentation comes in (kept for the caller; every presentation slides up here).
enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

// --- the view controller ---

class ViewController : public Responder {
 public:
  ViewController();
  ~ViewController() override;
  std::string className() const override { return "UIViewController"; }
  template <class T = ViewController, class... A>
  static std::shared_ptr<T> make(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
  }
  ViewControllerPtr sharedSelf() { return std::static_pointer_cast<ViewController>(shared_from_this()); }

  // The view, loaded on first use (loadView, then viewDidLoad).
  const ViewPtr& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(ViewPtr v);
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // Releases the view when it is off screen (the older platforms' behaviour is not kept:
  // the view stays); subclasses drop caches.
  virtual void didReceiveMemoryWarning() {}

  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& t);
  const NavigationItemPtr& navigationItem();
  const TabBarItemPtr& tabBarItem();
  void setTabBarItem(TabBarItemPtr i) { tabBarItem_ = std::move(i); }
  bool hidesBottomBarWhenPushed = false;
  unsigned edgesForExtendedLayout = RectEdgeAll;
  bool extendedLayoutIncludesOpaqueBars = false;
  bool automaticallyAdjustsScrollViewInsets = true;
  bool wantsFullScreenLayout = false;
  cg::Size preferredContentSize;
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;

  // Rotation.
  virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskPortrait; }
  virtual bool shouldAutorotate() const { return true; }
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const { return InterfaceOrientation::Portrait; }
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation /*o*/, double /*duration*/) {}
  virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation /*o*/, double /*duration*/) {}
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) {}
  InterfaceOrientation interfaceOrientation() const;
  // Sends the rotation callbacks down the controller tree (the device turned).
  void rotateToInterfaceOrientation(InterfaceOrientation o, double duration = 0.3);

  // Containment.
  const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
  void addChildViewController(const ViewControllerPtr& c);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
  ViewControllerPtr parentViewController() const { return parent_.lock(); }
  // The nearest ancestor of each kind.
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;

  // Modal presentation.
  void presentViewController(const ViewControllerPtr& vc, bool animated, std::function<void()> completion = nullptr);
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
  ViewControllerPtr presentedViewController() const { return presented_; }
  ViewControllerPtr presentingViewController() const { return presenting_.lock(); }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  bool isMovingToParentViewController() const { return movingTo_; }
  bool isMovingFromParentViewController() const { return movingFrom_; }

  // The appearance cycle: containers call these around transitions; each controller
  // passes them on to the children whose views it shows.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  Appearance appearance() const { return appearance_; }
  bool isViewVisible() const { return appearance_ == Appearance::Appeared; }

  Responder* nextResponder() const override;

  // Runs viewWillLayoutSubviews / viewDidLayoutSubviews around the view's layout.
  void layoutViewIfNeeded();

 protected:
  // Children whose views are on screen while this controller's view is.
  virtual std::vector<ViewControllerPtr> appearanceChildren() const { return children_; }
  virtual void viewLoadedInternal() {}
  // Containers place their children's views and bars here, inside the layout pass of
  // their own view (between viewWillLayoutSubviews and viewDidLayoutSubviews).
  virtual void layoutContent() {}
  friend class ControllerView;
  friend class NavigationController;
  friend class TabBarController;
  bool movingTo_ = false, movingFrom_ = false;

 private:
  ViewPtr view_;
  std::string title_;
  NavigationItemPtr navigationItem_;
  TabBarItemPtr tabBarItem_;
  std::vector<ViewControllerPtr> children_;
  std::weak_ptr<ViewController> parent_;
  ViewControllerPtr presented_;
  std::weak_ptr<ViewController> presenting_;
  std::shared_ptr<View> presentationContainer_;
  bool beingPresented_ = false, beingDismissed_ = false, loading_ = false;
  Appearance appearance_ = Appearance::Disappeared;
  bool lastAnimated_ = false;
};

// The window's root controller: its view fills the window and it appears with it.
void setRootViewController(Window& w, const ViewControllerPtr& vc);
ViewControllerPtr rootViewController(const Window* w);

// --- navigation bar ---

class NavigationBar : public View {
 public:
  explicit NavigationBar(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UINavigationBar"; }
  const std::vector<NavigationItemPtr>& items() const { return items_; }
  void setItems(std::vector<NavigationItemPtr> items);
  void pushNavigationItem(NavigationItemPtr item);
  void popNavigationItem();
  NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
  NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
  std::optional<cg::Color> barTintColor;
  bool translucent = true;
  cg::ImagePtr backgroundImage, shadowImage;
  cg::Font titleFont = cg::Font::boldSystemFont(17);
  cg::Color titleColor = cg::Color::black();
  // The back button pressed (the navigation controller pops).
  std::function<void()> onBack;
  void layoutSubviews() override;
  void drawRect(const cg::Rect& r) override;
  cg::Size sizeThatFits(cg::Size s) const override { return {s.width, 44}; }
  // Views built for the top item (for tests and the host): the title label and buttons.
  Label* titleLabel() const { return titleLabel_.get(); }

 private:
  void rebuild();
  std::vector<NavigationItemPtr> items_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<ViewPtr> itemViews_;
};

// --- navigation controller ---

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
  virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

class NavigationController : public ViewController {
 public:
  NavigationController();
  explicit NavigationController(const ViewControllerPtr& root);
  std::string className() const override { return "UINavigationController"; }
  // Sets the root after construction (for subclasses built without one).
  void initWithRootViewController(const ViewControllerPtr& root);

  static constexpr double kTransitionDuration = 0.35;
  virtual void pushViewController(const ViewControllerPtr& vc, bool animated);
  virtual ViewControllerPtr popViewControllerAnimated(bool animated);
  virtual std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& vc, bool animated);
  virtual std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);
  void setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated = false);
  const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
  ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  ViewControllerPtr visibleViewController() const;
  // A transition (push, pop or interactive pop) is on screen; requests made meanwhile
  // run when it ends, in order.
  bool isTransitioning() const { return transitioning_; }

  NavigationBar* navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool h, bool animated = false);
  bool isToolbarHidden() const { return true; }

  void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  // The swipe from the left edge that pops the top controller.
  PanGestureRecognizer* interactivePopGestureRecognizer();

  void loadView() override;
  // The frame the top controller's view gets.
  cg::Rect contentFrameFor(const ViewController& vc) const;

 protected:
  std::vector<ViewControllerPtr> appearanceChildren() const override;
  void layoutContent() override;

 private:
  struct Op {
    int kind;  // 1 push, 2 pop, 3 pop to, 4 pop to root, 5 set
    bool animated;
    ViewControllerPtr vc;
    std::vector<ViewControllerPtr> vcs;
  };
  void transition(std::vector<ViewControllerPtr> newStack, bool animated, bool isPush);
  // The appearance calls and the slide of a transition whose stack is already set.
  void startTransition(const ViewControllerPtr& from, const ViewControllerPtr& to,
                       const std::vector<ViewControllerPtr>& old, bool animated, bool isPush);
  void finishTransition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated);
  void runQueued();
  void layoutBars();
  void handleEdgePan(PanGestureRecognizer& g);
  void updateBottomBar();

  std::vector<ViewControllerPtr> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<PanGestureRecognizer> popGesture_;
  std::shared_ptr<GestureRecognizerDelegate> edgeFilter_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  std::vector<Op> queued_;
  bool transitioning_ = false;
  bool barHidden_ = false;
  // Interactive pop in progress.
  ViewControllerPtr interactiveFrom_, interactiveTo_;
  friend class TabBarController;
  friend class EdgePanFilter;
};
using NavigationControllerPtr = std::shared_ptr<NavigationController>;

// --- tab bar ---

class TabBar : public View {
 public:
  explicit TabBar(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UITabBar"; }
  const std::vector<TabBarItemPtr>& items() const { return items_; }
  void setItems(std::vector<TabBarItemPtr> items);
  TabBarItemPtr selectedItem() const { return selected_; }
  void setSelectedItem(TabBarItemPtr i);
  cg::ImagePtr backgroundImage, shadowImage, selectionIndicatorImage;
  std::optional<cg::Color> barTintColor;
  cg::Color selectedTintColor = cg::Color::rgb255(0, 122, 255);
  cg::Color unselectedTintColor = cg::Color::gray();
  bool translucent = true;
  std::function<void(size_t index)> onSelect;
  void layoutSubviews() override;
  void drawRect(const cg::Rect& r) override;
  void refresh();

 private:
  std::vector<TabBarItemPtr> items_;
  TabBarItemPtr selected_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
 public:
  TabBarController();
  std::string className() const override { return "UITabBarController"; }
  static constexpr double kTabBarHeight = 49;
  static constexpr size_t kMaxTabs = 5;

  void setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated = false);
  const std::vector<ViewControllerPtr>& viewControllers() const { return controllers_; }
  size_t selectedIndex() const { return selected_; }
  void setSelectedIndex(size_t i);
  ViewControllerPtr selectedViewController() const;
  void setSelectedViewController(const ViewControllerPtr& vc);
  // Holds the controllers beyond the fourth when there are more than five.
  NavigationController* moreNavigationController();
  TabBar* tabBar();
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  // Hides the bar while the selected stack's top asks for it.
  void updateTabBarVisibility();

 protected:
  std::vector<ViewControllerPtr> appearanceChildren() const override;
  void layoutContent() override;

 private:
  void userSelected(size_t tab);
  void show(size_t index);
  ViewControllerPtr tabController(size_t tab) const;  // the controller shown for a tab
  size_t tabCount() const;
  std::vector<ViewControllerPtr> controllers_;
  size_t selected_ = 0;
  std::shared_ptr<TabBar> bar_;
  std::shared_ptr<NavigationController> more_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};
using TabBarControllerPtr = std::shared_ptr<TabBarController>;

// --- pop-overs ---

enum PopoverArrowDirection : unsigned { PopoverArrowDirectionUp = 1, PopoverArrowDirectionDown = 2,
                                        PopoverArrowDirectionLeft = 4, PopoverArrowDirectionRight = 8,
                                        PopoverArrowDirectionAny = 15, PopoverArrowDirectionUnknown = ~0u };

class PopoverController;
class PopoverControllerDelegate {
 public:
  virtual ~PopoverControllerDelegate() = default;
  virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
  virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

class PopoverController : public ns::Object {
 public:
  explicit PopoverController(ViewControllerPtr content);
  ~PopoverController() override;
  std::string className() const override { return "UIPopoverController"; }
  const ViewControllerPtr& contentViewController() const { return content_; }
  cg::Size popoverContentSize;
  std::vector<ViewPtr> passthroughViews;
  void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }
  // rect is in view's coordinates.
  void presentPopoverFromRect(const cg::Rect& rect, View* view, unsigned arrowDirections, bool animated);
  void presentPopoverFromBarButtonItem(const BarButtonItemPtr& item, unsigned arrowDirections, bool animated);
  void dismissPopoverAnimated(bool animated);
  bool isPopoverVisible() const { return visible_; }
  PopoverArrowDirection popoverArrowDirection() const { return arrow_; }
  // Where the content sits on screen.
  cg::Rect contentFrame() const;
  // A touch outside the content: asks the delegate, then dismisses.
  void touchOutside();

 private:
  ViewControllerPtr content_;
  std::weak_ptr<PopoverControllerDelegate> delegate_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<View> box_;
  bool visible_ = false;
  PopoverArrowDirection arrow_ = PopoverArrowDirectionUnknown;
};

// Tests: forget the window roots.
void resetControllersForTests();

}  // namespace ui
