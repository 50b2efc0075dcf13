/*
 * Runs the screens of an app: controllers that load their view on first use, navigation and tab
 * containers with their bars, modal presentation and pop-overs. A container names its visible
 * child through appearanceChildren(), and the begin and end appearance calls travel down that
 * list. Code that swaps views therefore begins the transition on both the leaving and the arriving
 * controller, moves the views, then ends it on both. Sizes come from layoutContent(), which the
 * controller's own view calls in its layout pass. While a slide runs, flags on the controllers
 * make navigation requests queue and presentation requests drop, and the completion block clears
 * those flags.
 */
#include "ViewController.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "dispatch/Queue.h"
#include "foundation/Log.h"

namespace ui {

using cg::Rect;

// The view a controller makes for itself: it brackets its layout with the controller's
// layout callbacks and lets containers place their children.
class ControllerView : public View {
 public:
  ControllerView(const Rect& f, ViewController* owner) : View(f), owner_(owner) {}
  // Called when the controller dies or takes another view. The view can outlive it in a view tree,
  // and its next layout would then follow a dangling owner_.
  void detach() { owner_ = nullptr; }
  void layoutSubviews() override {
    if (!owner_) return;
    owner_->viewWillLayoutSubviews();
    owner_->layoutContent();
    owner_->viewDidLayoutSubviews();
  }

 private:
  // Not owned: the controller holds this view, so a strong pointer back would keep both alive.
  ViewController* owner_;
};

// --- bar items ---

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Action action, BarButtonItemStyle style) {
  auto i = std::make_shared<BarButtonItem>();
  i->title = std::move(title);
  i->action = std::move(action);
  i->style = style;
  return i;
}
std::shared_ptr<BarButtonItem> BarButtonItem::withImage(cg::ImagePtr image, Action action) {
  auto i = std::make_shared<BarButtonItem>();
  i->image = std::move(image);
  i->action = std::move(action);
  return i;
}
std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(ViewPtr view) {
  auto i = std::make_shared<BarButtonItem>();
  i->customView = std::move(view);
  return i;
}
std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item, Action action) {
  auto i = std::make_shared<BarButtonItem>();
  i->systemItem = item;
  i->action = std::move(action);
  // Only these five kinds get a title here; the two spaces are recognised by systemItem when the
  // bar lays itself out.
  switch (item) {
    case BarButtonSystemItem::Done: i->title = "Done"; break;
    case BarButtonSystemItem::Cancel: i->title = "Cancel"; break;
    case BarButtonSystemItem::Edit: i->title = "Edit"; break;
    case BarButtonSystemItem::Save: i->title = "Save"; break;
    case BarButtonSystemItem::Add: i->title = "+"; break;
    default: break;
  }
  return i;
}
std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  auto i = withSystemItem(BarButtonSystemItem::FixedSpace);
  // The bar shifts the next item by this width; a negative one pulls that item towards the bar's
  // edge.
  i->width = width;
  return i;
}
std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() { return withSystemItem(BarButtonSystemItem::FlexibleSpace); }

void BarButtonItem::press() {
  // A disabled item, a space or an item without an action ignores the press, whoever sends it.
  if (!enabled || isSpace() || !action) return;
  // The action may replace the bar's items and so drop the last reference to this one while it
  // still runs with *this. The item must be held by a shared_ptr.
  auto keep = std::static_pointer_cast<BarButtonItem>(shared_from_this());
  action(*this);
}

// --- window roots ---

namespace {
std::map<const Window*, ViewControllerPtr>& roots() {
  // Made on first use, so it does not depend on the order of static initialisation. The map owns
  // the root controllers; a window is only a key, compared by address.
  static std::map<const Window*, ViewControllerPtr> m;
  return m;
}

// The controller whose view a presentation covers: the top of the parent chain.
ViewController* hostOf(ViewController* vc) {
  while (auto p = vc->parentViewController()) vc = p.get();
  // A controller without a parent is its own host, which is how the callers tell that they need
  // not forward.
  return vc;
}

double statusBarHeight() {
  // The shorter side is the height whichever way the frame is turned: 320 x 20 and 20 x 480 both
  // give 20.
  auto f = Application::shared().statusBarFrame();
  return std::min(f.width(), f.height());
}

std::vector<std::weak_ptr<ViewController>> weakAll(const std::vector<ViewControllerPtr>& vcs) {
  // Order and length are kept, so a controller that has died by the time the list is locked shows
  // up as a null in its old place.
  return {vcs.begin(), vcs.end()};
}

// The navigation requests that wait while a transition runs (NavigationController::Op::kind).
enum QueuedNavOp : int { kNavOpPush = 1, kNavOpPop, kNavOpPopTo, kNavOpPopToRoot, kNavOpSet };
}  // namespace

// Drops the controllers without any appearance callbacks.
void resetControllersForTests() { roots().clear(); }

void setRootViewController(Window& w, const ViewControllerPtr& vc) {
  auto it = roots().find(&w);
  if (it != roots().end()) {
    // This copy keeps the old controller alive through its callbacks and the erase below.
    auto old = it->second;
    // Setting the same root again changes nothing, so it does not get a second round of appearance
    // callbacks.
    if (old == vc) return;
    old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    old->endAppearanceTransition();
    roots().erase(it);
  }
  // A null controller only clears the root.
  if (!vc) return;
  // Stored before view() is called, so a viewDidLoad that asks for the window's root already finds
  // this controller.
  roots()[&w] = vc;
  vc->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  w.setRootView(vc->view());
  // A root change is not animated, so will-appear and did-appear follow each other in the same
  // call.
  vc->beginAppearanceTransition(true, false);
  vc->endAppearanceTransition();
}

ViewControllerPtr rootViewController(const Window* w) {
  auto it = roots().find(w);
  return it == roots().end() ? nullptr : it->second;
}

// --- the view controller ---

ViewController::ViewController() = default;

ViewController::~ViewController() {
  // The view may still sit in a tree that holds it; after this its layout pass no longer calls
  // back here.
  if (auto* cv = dynamic_cast<ControllerView*>(view_.get())) cv->detach();
}

const ViewPtr& ViewController::view() {
  // Loads at most once. While loadView() runs, loading_ makes a nested call return whatever view_
  // holds at that moment, null included, instead of recursing. The first call must come after a
  // shared_ptr owns the controller, because shared_from_this() throws in a constructor.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    // For a loadView() override that sets no view.
    if (!view_) view_ = std::make_shared<ControllerView>(Screen::mainScreen().bounds(), this);
    view_->setViewControllerResponder(std::static_pointer_cast<Responder>(shared_from_this()));
    loading_ = false;
    // The view is set and linked into the responder chain by now, so both hooks can call view()
    // and get it back.
    viewLoadedInternal();
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(ViewPtr v) {
  // The old view may stay in use elsewhere, but its layout no longer belongs to this controller.
  if (auto* cv = dynamic_cast<ControllerView*>(view_.get())) cv->detach();
  view_ = std::move(v);
  // Inside a constructor no shared_ptr owns the controller yet, so the view is taken without the
  // responder link.
  if (view_ && !weak_from_this().expired())
    view_->setViewControllerResponder(std::static_pointer_cast<Responder>(shared_from_this()));
}

void ViewController::loadView() {
  view_ = std::make_shared<ControllerView>(Screen::mainScreen().bounds(), this);
}

void ViewController::setTitle(const std::string& t) {
  title_ = t;
  // Creates the item if there is none. Only the item on top of a navigation bar has a live changed
  // hook to rebuild that bar.
  auto& item = navigationItem();
  item->title = t;
  if (item->changed) item->changed();
  // A tab item not made yet needs nothing: tabBarItem() copies title_ when it creates one.
  if (tabBarItem_) tabBarItem_->title = t;
}

const NavigationItemPtr& ViewController::navigationItem() {
  // Created on demand with the title set so far; later setTitle() calls write to the same item.
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<NavigationItem>();
    navigationItem_->title = title_;
  }
  return navigationItem_;
}

const TabBarItemPtr& ViewController::tabBarItem() {
  if (!tabBarItem_) {
    tabBarItem_ = std::make_shared<TabBarItem>();
    tabBarItem_->title = title_;
  }
  return tabBarItem_;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
  return Application::shared().statusBarOrientation();
}

void ViewController::rotateToInterfaceOrientation(InterfaceOrientation o, double duration) {
  // Read before the change, since after setStatusBarOrientation() this would return the new
  // orientation.
  auto from = interfaceOrientation();
  // Visits a controller, then its children, then what it presents, doing one step for the whole
  // tree before the next step starts.
  std::function<void(ViewController&, int)> each = [&](ViewController& vc, int step) {
    if (step == 0) vc.willRotateToInterfaceOrientation(o, duration);
    if (step == 1) vc.willAnimateRotationToInterfaceOrientation(o, duration);
    if (step == 2) vc.didRotateFromInterfaceOrientation(from);
    for (auto& c : vc.children_) each(*c, step);
    if (vc.presented_) each(*vc.presented_, step);
  };
  each(*this, 0);
  // Set between the passes: the will-rotate callbacks still see the old orientation, the
  // will-animate and did-rotate callbacks see the new one.
  Application::shared().setStatusBarOrientation(o);
  each(*this, 1);
  each(*this, 2);
}

void ViewController::addChildViewController(const ViewControllerPtr& c) {
  if (!c || c.get() == this) return;
  // Already a child here: returning keeps its place in children_ and avoids a second entry.
  if (c->parentViewController().get() == this) return;
  // A controller has one parent at a time, so it leaves the old one, with that parent's callbacks,
  // before it joins here.
  c->removeFromParentViewController();
  c->willMoveToParentViewController(this);
  children_.push_back(c);
  // children_ owns the child and parent_ is weak, so the pair forms no cycle.
  c->parent_ = sharedSelf();
}

void ViewController::removeFromParentViewController() {
  auto p = parent_.lock();
  if (!p) return;
  // The parent's list may hold the last strong reference; without this copy the erase below could
  // destroy the controller in the middle of its own method.
  auto keep = sharedSelf();
  auto& v = p->children_;
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
  // Cleared before the callback, which therefore already sees a controller without a parent.
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller asked for its own gets the one
  // around it, or null. The nearest one wins.
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto* n = dynamic_cast<NavigationController*>(p.get())) return n;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto* t = dynamic_cast<TabBarController*>(p.get())) return t;
  return nullptr;
}

Responder* ViewController::nextResponder() const {
  // The chain goes on at the view's superview, then the presenting controller, then the parent.
  // The result is a plain pointer and keeps nothing alive.
  if (view_ && view_->superview()) return view_->superview().get();
  if (auto p = presenting_.lock()) return p.get();
  return parent_.lock().get();
}

void ViewController::layoutViewIfNeeded() {
  // Does not load the view: with none there is nothing to lay out.
  if (view_) view_->layoutIfNeeded();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing) {
    // A repeated begin in the same direction stops here, for the children too. The opposite
    // direction is let through in the middle of a transition: Disappearing can turn back to
    // Appearing, which a cancelled edge pan relies on.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    // The state changes before the callback, so a nested call made from viewWillAppear finds it
    // already Appearing and returns.
    appearance_ = Appearance::Appearing;
    // Loads the view now, so viewDidLoad comes before the first viewWillAppear.
    view();
    // Kept for endAppearanceTransition(), which takes no argument but reports the same animated
    // flag.
    lastAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    lastAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // The list is built after the callback, so it reflects a stack or tab changed inside it. Parents
  // hear of the change before their children.
  for (auto& c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  // Finishes whichever direction was begun last. In a settled state nothing happens: after
  // Appearing has become Appeared, a second call takes the last branch and the children are not
  // asked either.
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(lastAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(lastAnimated_);
  } else {
    return;
  }
  for (auto& c : appearanceChildren()) c->endAppearanceTransition();
}

void ViewController::presentViewController(const ViewControllerPtr& vc, bool animated, std::function<void()> completion) {
  // A child covers its whole container, so the topmost parent presents: a controller inside a
  // navigation stack inside a tab bar hands the request to the tab bar controller.
  ViewController* host = hostOf(this);
  if (host != this) return host->presentViewController(vc, animated, std::move(completion));
  if (!vc || vc.get() == this) return;
  if (presented_) {
    // One presentation at a time per controller: the top one presents further.
    if (presented_->beingPresented_ || presented_->beingDismissed_) {
      ns::logLine("ui: present while a presentation is in progress: ignored");
      return;
    }
    return presented_->presentViewController(vc, animated, std::move(completion));
  }
  // A controller whose view is in no window presents in the key window.
  Window* w = view_ ? view_->window() : nullptr;
  if (!w) w = Application::shared().keyWindow();
  if (!w) {
    ns::logLine("ui: present without a window: ignored");
    return;
  }
  // The strong link runs from presenter to presented, the one back is weak. This holds the
  // presented controller until its dismissal finishes.
  presented_ = vc;
  vc->presenting_ = sharedSelf();
  vc->beingPresented_ = true;
  // An OverFullScreen controller leaves the presenter in sight, so the presenter gets no disappear
  // callbacks, and no appear callbacks at the dismissal.
  bool covers = vc->modalPresentationStyle != ModalPresentationStyle::OverFullScreen;
  auto v = vc->view();
  Rect b = w->bounds();
  // An animated presentation starts one window height down: in a 320 x 480 window the view begins
  // at y 480 and slides up to 0.
  v->setFrame(animated ? Rect(0, b.height(), b.width(), b.height()) : b);
  w->addSubview(v);
  vc->beginAppearanceTransition(true, animated);
  // The presenter's view stays in the window under the new one; only its appearance state changes.
  if (covers) beginAppearanceTransition(false, animated);
  // The animation on the presented view holds the completion: it holds the controllers
  // weakly (the presenter keeps the presented one), or a presentation still running when
  // its window goes would keep both alive for ever.
  auto finish = [weakSelf = std::weak_ptr<ViewController>(sharedSelf()), weakVc = std::weak_ptr<ViewController>(vc),
                 covers, completion](bool) {
    auto self = weakSelf.lock();
    auto vc = weakVc.lock();
    // With either controller gone there is nothing left to finish, and the completion is not
    // called.
    if (!self || !vc) return;
    vc->endAppearanceTransition();
    if (covers) self->endAppearanceTransition();
    // Cleared before the completion, which may therefore present or dismiss right away.
    vc->beingPresented_ = false;
    if (completion) completion();
  };
  if (animated)
    View::animate(0.3, [v, b] { v->setFrame(b); }, finish);
  else
    finish(true);
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  // Goes to the top of the parent chain, as presenting does, because presented_ is set there.
  ViewController* host = hostOf(this);
  if (host != this) return host->dismissViewControllerAnimated(animated, std::move(completion));
  if (!presented_) {
    // Sent to the presented controller: its presenter dismisses it.
    if (auto p = presenting_.lock()) return p->dismissViewControllerAnimated(animated, std::move(completion));
    // Nothing presented and no presenter: the request counts as done, so the completion still
    // runs.
    if (completion) completion();
    return;
  }
  // Holds the controller for the rest of this call, since an immediate finish drops presented_.
  auto vc = presented_;
  // The request is dropped together with its completion; it is not queued.
  if (vc->beingDismissed_ || vc->beingPresented_) {
    ns::logLine("ui: dismiss while a presentation is in progress: ignored");
    return;
  }
  // Whatever the presented controller presents goes with it.
  if (vc->presented_) vc->dismissViewControllerAnimated(false);
  // Raised only after the nested dismissal above, which would otherwise have worked on a
  // controller already marked as leaving.
  vc->beingDismissed_ = true;
  bool covers = vc->modalPresentationStyle != ModalPresentationStyle::OverFullScreen;
  vc->beginAppearanceTransition(false, animated);
  if (covers) beginAppearanceTransition(true, animated);
  auto v = vc->view();
  // Held by the animation on the presented view: weakly, as for the presentation.
  auto finish = [weakSelf = std::weak_ptr<ViewController>(sharedSelf()), weakVc = std::weak_ptr<ViewController>(vc),
                 weakV = std::weak_ptr<View>(v), covers, completion](bool) {
    auto self = weakSelf.lock();
    auto vc = weakVc.lock();
    auto v = weakV.lock();
    if (!self || !vc) return;
    // The view leaves the window before viewDidDisappear runs.
    if (v) v->removeFromSuperview();
    vc->endAppearanceTransition();
    if (covers) self->endAppearanceTransition();
    vc->beingDismissed_ = false;
    // Cleared after viewDidDisappear, so that callback can still find out who presented the
    // controller.
    vc->presenting_.reset();
    // Released before the completion, so the completion can present something else from the same
    // controller.
    if (self->presented_ == vc) self->presented_.reset();
    if (completion) completion();
  };
  if (animated) {
    Rect f = v->frame();
    // Slides down by its own height: a view 480 high that fills the window ends at y 480, just out
    // of sight.
    f.origin.y = f.height();
    View::animate(0.3, [v, f] { v->setFrame(f); }, finish);
  } else {
    finish(true);
  }
}

// --- navigation bar ---

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
  // Only set up here; the first rebuild() adds it to the bar.
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setTextAlignment(cg::TextAlignment::Center);
  titleLabel_->setFont(titleFont);
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items) {
  items_ = std::move(items);
  rebuild();
}
void NavigationBar::pushNavigationItem(NavigationItemPtr item) {
  if (!item) return;
  items_.push_back(std::move(item));
  rebuild();
}
void NavigationBar::popNavigationItem() {
  if (items_.empty()) return;
  items_.pop_back();
  rebuild();
}

namespace detail {
// The view a bar shows for an item: its custom view or a button that presses it, in the
// item's tint, else the bar's (`barTint`), else the system blue.
ViewPtr viewForItem(const BarButtonItemPtr& item, const std::optional<cg::Color>& barTint) {
  // The item's own view is returned, not a copy, so it keeps its size, state and handlers.
  if (item->customView) return item->customView;
  auto b = std::make_shared<Button>();
  if (item->image) b->setImage(item->image, ControlStateNormal);
  if (!item->title.empty()) b->setTitle(item->title, ControlStateNormal);
  b->setTitleColor(item->tintColor.value_or(barTint.value_or(cg::Color::rgb255(0, 122, 255))), ControlStateNormal);
  b->setTitleColor(cg::Color::gray(), ControlStateDisabled);
  // Copied once: a later change to item->enabled shows at the next rebuild, though press() checks
  // the item itself.
  b->setEnabled(item->enabled);
  // Held weakly, so a tap on a button that outlives its item does nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  b->addTarget(b.get(), [weak](Control&, const Event*) {
    if (auto i = weak.lock()) i->press();
  }, ControlEventTouchUpInside);
  b->sizeToFit();
  return b;
}

// A bar's background (its image, or its tint) and the hairline at lineY (or the shadow image there).
void drawBarBackground(cg::Context& ctx, const Rect& b, const cg::ImagePtr& background,
                       const std::optional<cg::Color>& tint, const cg::ImagePtr& shadow, double lineY) {
  if (background) {
    ctx.drawImage(*background, b);
  } else {
    ctx.setFillColor(tint.value_or(cg::Color::white(0.97)));
    ctx.fillRect(b);
  }
  // Half a point high. The navigation bar passes its height less 0.5, so 43.5 for a bar of 44, and
  // the tab bar passes 0 for a line along its top.
  Rect line(0, lineY, b.width(), 0.5);
  if (shadow) {
    ctx.drawImage(*shadow, line);
  } else {
    ctx.setFillColor(cg::Color::white(0.7));
    ctx.fillRect(line);
  }
}
}  // namespace detail

void NavigationBar::rebuild() {
  // Item views are thrown away and made again in a fixed order: title view, back button, left
  // items, right items. layoutSubviews() walks itemViews_ by index in that same order, so the two
  // must change together.
  for (auto& v : itemViews_) v->removeFromSuperview();
  itemViews_.clear();
  auto top = topItem();
  if (!titleLabel_->superview()) addSubview(titleLabel_);
  titleLabel_->setFont(titleFont);
  titleLabel_->setTextColor(titleColor);
  titleLabel_->setText(top ? top->title : "");
  // The label stays a subview when the item has a view for its title; it is hidden rather than
  // removed.
  titleLabel_->setHidden(top && top->titleView);
  if (!top) {
    setNeedsLayout();
    return;
  }
  // Weak, because an item can outlive the bar. shared_from_this() means the bar must be owned by a
  // shared_ptr before it gets items.
  std::weak_ptr<View> weakBar = std::static_pointer_cast<View>(shared_from_this());
  // Only the top item is hooked: a change to its title then rebuilds the bar at once. Items below
  // are read again when they come to the top.
  top->changed = [weakBar] {
    if (auto b = weakBar.lock()) static_cast<NavigationBar*>(b.get())->rebuild();
  };
  if (top->titleView) {
    itemViews_.push_back(top->titleView);
    addSubview(top->titleView);
  }
  // The back button needs a second item on the stack, and left items of the screen's own take its
  // place. layoutSubviews() repeats this test to know whether itemViews_ holds one.
  if (top->leftBarButtonItems.empty() && !top->hidesBackButton && backItem()) {
    auto back = backItem();
    // The item below decides the wording: its back item's title if it has one, else its own title.
    // A screen titled List gives "< List".
    std::string t = back->backBarButtonItem ? back->backBarButtonItem->title : back->title;
    auto b = std::make_shared<Button>();
    // A back item given an empty title is a bare arrow; without one, an untitled screen's is
    // the platform's word in the app's language (Chinese): "返回".
    const bool bare = back->backBarButtonItem && t.empty();
    b->setTitle(bare ? std::string("<") : "< " + (t.empty() ? std::string("返回") : t), ControlStateNormal);
    b->setTitleColor(tintColor().value_or(cg::Color::rgb255(0, 122, 255)), ControlStateNormal);
    b->setTag(-1);
    b->addTarget(this, [this](Control&, const Event*) {
      if (onBack) onBack();
    }, ControlEventTouchUpInside);
    b->sizeToFit();
    // At least a finger wide: a bare arrow alone is a target of a few points.
    if (b->frame().width() < 44) {
      // With the label at the left, the added width goes to the right of the arrow instead of
      // pushing it towards the middle.
      b->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
      b->setFrame(Rect(b->frame().origin, cg::Size(44, b->frame().height())));
    }
    itemViews_.push_back(b);
    addSubview(b);
  }
  for (auto& i : top->leftBarButtonItems) {
    // A space is room, not a button.
    auto v = i->isSpace() ? std::make_shared<View>() : detail::viewForItem(i, tintColor());
    v->setTag(v->tag() == 0 ? 1 : v->tag());
    itemViews_.push_back(v);
    addSubview(v);
  }
  // The first right item ends up outermost, because layoutSubviews() places them from the right
  // edge inwards.
  for (auto& i : top->rightBarButtonItems) {
    auto v = i->isSpace() ? std::make_shared<View>() : detail::viewForItem(i, tintColor());
    itemViews_.push_back(v);
    addSubview(v);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

void NavigationBar::layoutSubviews() {
  auto top = topItem();
  Rect b = bounds();
  // The free room between the two sides: each placed view moves its edge inwards by its width and
  // a gap of 8.
  double left = 8, right = b.width() - 8;
  size_t idx = 0;
  bool hasBack = top && top->leftBarButtonItems.empty() && !top->hidesBackButton && backItem();
  // The title view, when there is one, is itemViews_[0] and is placed last, once the room is
  // known.
  if (top && top->titleView) ++idx;
  auto place = [&](const ViewPtr& v, bool onLeft) {
    cg::Size s = v->frame().size;
    // A view without a width, such as a custom view not sized yet, is asked what it needs.
    if (s.width <= 0) s = v->sizeThatFits({100, 44});
    // No height counts as 30, and nothing is taller than the bar. In a bar of 44 a height of 30
    // gives y 7.
    s.height = std::min(s.height > 0 ? s.height : 30.0, b.height());
    double y = (b.height() - s.height) / 2;
    if (onLeft) {
      v->setFrame(Rect(left, y, s.width, s.height));
      left += s.width + 8;
    } else {
      v->setFrame(Rect(right - s.width, y, s.width, s.height));
      right -= s.width + 8;
    }
  };
  if (hasBack && idx < itemViews_.size()) place(itemViews_[idx++], true);
  // A fixed space moves the next item by its width (a negative one pulls it outwards).
  auto placeItem = [&](const BarButtonItemPtr& item, bool onLeft) {
    // A space takes up an index as well, because rebuild() stored a plain view for it.
    const ViewPtr& v = itemViews_[idx++];
    if (!item->isSpace()) return place(v, onLeft);
    // A flexible space has no width of its own here and so moves nothing. For a fixed one: in a
    // bar 320 wide the right edge starts at 312, and a first right space of -16 asks for 328 but
    // is held at 320.
    const double w = item->systemItem == BarButtonSystemItem::FixedSpace ? item->width : 0;
    v->setFrame(Rect(onLeft ? left : right, 0, 0, 0));
    // Never past the bar's own edges.
    if (onLeft) left = std::max(0.0, left + w);
    else right = std::min(b.width(), right - w);
  };
  if (top) {
    // The items' vectors can be edited without a rebuild, so the index is also checked against the
    // views that exist.
    for (size_t i = 0; i < top->leftBarButtonItems.size() && idx < itemViews_.size(); ++i)
      placeItem(top->leftBarButtonItems[i], true);
    for (size_t i = 0; i < top->rightBarButtonItems.size() && idx < itemViews_.size(); ++i)
      placeItem(top->rightBarButtonItems[i], false);
  }
  // The title stays centred on the bar, narrowed to keep clear of the buttons; one too wide
  // for the centred room moves off centre into the whole room between them before it is cut.
  double half = std::max(0.0, std::min(b.width() / 2 - left, right - b.width() / 2));
  // With 320 of width, left at 70 and right at 300, half is min(90, 140) = 90, and the title gets
  // 70 to 250.
  Rect titleRect(b.width() / 2 - half, 0, 2 * half, b.height());
  if (!(top && top->titleView) && !titleLabel_->text().empty()) {
    // Rounded up, so a fraction of a point does not cut the last character.
    const double wanted = std::ceil(titleLabel_->sizeThatFits({1e6, b.height()}).width);
    const double room = std::max(0.0, right - left);
    // Continuing those numbers: a title 200 wide exceeds 180 and the room is 230, so it keeps its
    // 200. Centred it would start at 60, and the clamp moves it to 70, giving 70 to 270. As w is
    // at most the room, the clamp's lower bound cannot pass its upper one.
    if (wanted > 2 * half && room > 2 * half) {
      const double w = std::min(wanted, room);
      titleRect = Rect(std::clamp(b.width() / 2 - w / 2, left, right - w), 0, w, b.height());
    }
  }
  titleLabel_->setFrame(titleRect);
  if (top && top->titleView) {
    cg::Size s = top->titleView->frame().size;
    // Centred at its own size first; only a title view wider than the centred room is narrowed to
    // fit it.
    top->titleView->setCenter({b.width() / 2, b.height() / 2});
    if (s.width > 2 * half && half > 0) top->titleView->setFrame(Rect(titleRect.minX(), (b.height() - s.height) / 2, 2 * half, s.height));
  }
}

void NavigationBar::drawRect(const Rect&) {
  auto* ctx = cg::currentContext();
  // Without a current context there is nothing to draw into.
  if (!ctx) return;
  Rect b = bounds();
  detail::drawBarBackground(*ctx, b, backgroundImage, barTintColor, shadowImage, b.height() - 0.5);
}

// --- navigation controller ---

// Begins only for touches that start at the left edge.
class EdgePanGestureRecognizer : public PanGestureRecognizer {
 public:
  using PanGestureRecognizer::PanGestureRecognizer;
  // In points from the left side of the recogniser's view.
  double edge = 24;
  void touchesBegan(const TouchSet& t, const Event& e) override {
    // Failing at once leaves a touch that starts further in to the content below. The first touch
    // decides, and one exactly at the edge distance still counts.
    if (!t.empty() && view() && t[0]->locationInView(view()).x > edge) {
      fail();
      return;
    }
    PanGestureRecognizer::touchesBegan(t, e);
  }
};

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const ViewControllerPtr& root) {
  // Stored without a parent link, which needs a shared_ptr to this controller; loadView() makes it
  // a child later.
  if (root) stack_.push_back(root);
}

void NavigationController::initWithRootViewController(const ViewControllerPtr& root) {
  if (!root) return;
  setViewControllers({root}, false);
}

void NavigationController::loadView() {
  auto v = std::make_shared<ControllerView>(Screen::mainScreen().bounds(), this);
  v->setBackgroundColor(cg::Color::white());
  // Set before anything below runs, so that view() and isViewLoaded() already answer with this
  // view while the stack is adopted.
  setView(v);
  bar_ = std::make_shared<NavigationBar>(Rect(0, statusBarHeight(), v->bounds().width(), 44));
  // The bar and the gesture belong to this controller, so their handlers hold it weakly to avoid a
  // cycle.
  std::weak_ptr<ViewController> weak = sharedSelf();
  bar_->onBack = [weak] {
    if (auto s = weak.lock()) static_cast<NavigationController*>(s.get())->popViewControllerAnimated(true);
  };
  v->addSubview(bar_);
  popGesture_ = std::make_shared<EdgePanGestureRecognizer>([weak](GestureRecognizer& g) {
    if (auto s = weak.lock()) static_cast<NavigationController*>(s.get())->handleEdgePan(static_cast<PanGestureRecognizer&>(g));
  });
  v->addGestureRecognizer(popGesture_);
  // The stack given at construction joins now that there is a view for it.
  auto initial = std::move(stack_);
  // A moved-from vector has no specified content, and the child callbacks below may read the
  // stack.
  stack_.clear();
  for (auto& c : initial) addChildViewController(c);
  stack_ = initial;
  if (auto top = topViewController()) top->view();  // its viewDidLoad may set up its items
  std::vector<NavigationItemPtr> items;
  for (auto& c : stack_) items.push_back(c->navigationItem());
  bar_->setItems(items);
  if (auto top = topViewController()) {
    top->view()->setFrame(contentFrameFor(*top));
    // The content goes under the bar, which must stay visible and tappable where the two overlap.
    v->insertSubviewBelow(top->view(), bar_.get());
  }
}

NavigationBar* NavigationController::navigationBar() {
  // The bar is made in loadView(), so asking for it loads the view.
  view();
  return bar_.get();
}

PanGestureRecognizer* NavigationController::interactivePopGestureRecognizer() {
  view();
  return popGesture_.get();
}

ViewControllerPtr NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (auto p = presentedViewController()) return p;
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

std::vector<ViewControllerPtr> NavigationController::appearanceChildren() const {
  // Only the top of the stack is on screen; the controllers under it hear nothing until they are
  // uncovered.
  if (auto top = topViewController()) return {top};
  return {};
}

Rect NavigationController::contentFrameFor(const ViewController& vc) const {
  // Works before the view is loaded too, without loading it. The cast is needed because view() is
  // not const.
  Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Screen::mainScreen().bounds();
  double top = 0;
  if (bar_ && !barHidden_) {
    // Content runs under the bar only when the bar is translucent and the controller extends its
    // top edge. Otherwise, with the bar from 20 to 64 in a 320 x 480 view, the content is 416 high
    // from y 64. A hidden bar gives the full height.
    bool under = bar_->translucent && (vc.edgesForExtendedLayout & RectEdgeTop);
    if (!under) top = bar_->frame().maxY();
  }
  return Rect(0, top, b.width(), std::max(0.0, b.height() - top));
}

void NavigationController::layoutContent() { layoutBars(); }

void NavigationController::layoutBars() {
  if (!bar_) return;
  Rect b = view()->bounds();
  bar_->setFrame(Rect(0, statusBarHeight(), b.width(), 44));
  bar_->setHidden(barHidden_);
  // During a slide the animation owns the frames; finishTransition() sets the final one.
  if (!transitioning_)
    if (auto top = topViewController()) top->view()->setFrame(contentFrameFor(*top));
}

void NavigationController::setNavigationBarHidden(bool h, bool animated) {
  (void)animated;
  // Makes sure the bar exists before it is hidden or shown. The change takes effect at once,
  // animated or not.
  view();
  barHidden_ = h;
  layoutBars();
}

void NavigationController::pushViewController(const ViewControllerPtr& vc, bool animated) {
  if (!vc) return;
  // A controller can be on the stack only once. A queued push meets this test again when it runs,
  // against the stack of that moment.
  if (std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) {
    ns::logLine("ui: push of a controller already on the stack: ignored");
    return;
  }
  if (transitioning_) {
    queued_.push_back({kNavOpPush, animated, vc, {}});
    return;
  }
  auto s = stack_;
  s.push_back(vc);
  transition(std::move(s), animated, true);
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
  if (transitioning_) {
    queued_.push_back({kNavOpPop, animated, nullptr, {}});
    // Null means that nothing has been popped yet, even though the request waits in the queue.
    return nullptr;
  }
  // The root stays: with one controller or none there is nothing to pop.
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  auto s = stack_;
  s.pop_back();
  transition(std::move(s), animated, false);
  return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& vc, bool animated) {
  if (transitioning_) {
    queued_.push_back({kNavOpPopTo, animated, vc, {}});
    return {};
  }
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  if (it == stack_.end()) {
    ns::logLine("ui: pop to a controller not on the stack: ignored");
    return {};
  }
  // Everything above the target. If the target is already on top this is empty, and no transition
  // starts.
  std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
  if (popped.empty()) return {};
  transition(std::vector<ViewControllerPtr>(stack_.begin(), it + 1), animated, false);
  return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (transitioning_) {
    queued_.push_back({kNavOpPopToRoot, animated, nullptr, {}});
    return {};
  }
  if (stack_.empty()) return {};
  // Named with its class, so an override of popToViewController() in a subclass is not run for
  // this request as well.
  return NavigationController::popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated) {
  vcs.erase(std::remove(vcs.begin(), vcs.end(), nullptr), vcs.end());
  if (transitioning_) {
    queued_.push_back({kNavOpSet, animated, nullptr, std::move(vcs)});
    return;
  }
  // Picks the direction of the slide. From A, B, C to A, B the new top was already there, so it
  // looks like a pop; to A, D it is new, so it looks like a push. An empty list is tested first
  // because back() needs an element.
  bool push = vcs.empty() || std::find(stack_.begin(), stack_.end(), vcs.back()) == stack_.end();
  transition(std::move(vcs), animated, push);
}

// Changes the stack, the children and the bar's items at once, so callers see the new state
// straight away; startTransition() then moves the views. Controllers that leave remain children
// until their slide has ended, since the children list is what keeps them alive.
void NavigationController::transition(std::vector<ViewControllerPtr> newStack, bool animated, bool isPush) {
  if (!isViewLoaded()) {
    stack_ = std::move(newStack);
    return;  // loadView adopts the stack
  }
  auto from = topViewController();
  auto to = newStack.empty() ? nullptr : newStack.back();
  // Children follow the stack.
  for (auto& c : stack_)
    if (std::find(newStack.begin(), newStack.end(), c) == newStack.end()) {
      // Set before the callback, so the controller can tell in it that it is leaving the stack.
      c->movingFrom_ = true;
      c->willMoveToParentViewController(nullptr);
    }
  auto old = stack_;
  stack_ = newStack;
  for (auto& c : stack_)
    if (std::find(old.begin(), old.end(), c) == old.end()) {
      c->movingTo_ = true;
      addChildViewController(c);
    }
  std::vector<NavigationItemPtr> items;
  for (auto& c : stack_) items.push_back(c->navigationItem());
  bar_->setItems(items);

  // The same controller stays on top, as when only those below it changed: no slide and no
  // appearance callbacks, and the ones dropped leave their parent now.
  if (from == to) {
    for (auto& c : old)
      if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) c->removeFromParentViewController();
    return;
  }
  bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
  // Off screen there is nothing to watch, and the change completes within this call.
  if (!onScreen) animated = false;
  if (animated && !isPush) {
    // As on the phone, an animated pop's move begins on the next turn: what its caller does
    // in the same turn (the bar shown again for the screen below, say) comes before that
    // screen's viewWillAppear, which has the last word on its bar. Touches and requests wait
    // meanwhile as during the slide.
    transitioning_ = true;
    gcd::async(gcd::mainQueue(),
               [weak = std::weak_ptr<ViewController>(sharedSelf()), from = std::weak_ptr<ViewController>(from),
                to = std::weak_ptr<ViewController>(to), old = weakAll(old)] {
                 auto keep = weak.lock();
                 // The navigation controller went away during the wait, so the move is dropped.
                 if (!keep) return;
                 auto* self = static_cast<NavigationController*>(keep.get());
                 std::vector<ViewControllerPtr> gone;
                 for (auto& c : old) gone.push_back(c.lock());
                 // Lowered because startTransition() decides afresh whether to animate and raises
                 // the flag again itself.
                 self->transitioning_ = false;
                 self->startTransition(from.lock(), to.lock(), gone, true, false);
               });
    return;
  }
  startTransition(from, to, old, animated, isPush);
}

// The visible half of a stack change. `old` is the stack before the change and may contain nulls
// where a controller died in the meantime; `to` is null when the new stack is empty.
void NavigationController::startTransition(const ViewControllerPtr& from, const ViewControllerPtr& to,
                                           const std::vector<ViewControllerPtr>& old, bool animated, bool isPush) {
  // Asked again because the controller may have left the screen while an animated pop waited for
  // its turn.
  bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
  if (!onScreen) animated = false;
  if (to) {
    if (auto d = delegate()) d->willShowViewController(*this, *to, animated);
  }
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  // Computed after viewWillAppear and the delegate's call, since either may show or hide the bar
  // and so change the content's frame.
  Rect content = to ? contentFrameFor(*to) : Rect();
  double w = view()->bounds().width();
  if (to) {
    auto tv = to->view();
    Rect start = content;
    // The lower screen moves a third as far as the upper one. At a width of 320 a push brings the
    // new view from 320 to 0 and sends the old one to about -107; a pop runs the same paths
    // backwards.
    if (animated) start.origin.x = isPush ? w : -w / 3;
    tv->setFrame(start);
    view()->insertSubviewBelow(tv, bar_.get());
  }
  auto finish = [this, animated](const ViewControllerPtr& from, const ViewControllerPtr& to,
                                 const std::vector<ViewControllerPtr>& old) {
    // Only controllers no longer on the stack leave the parent: after a push the old top is still
    // on it and stays a child.
    if (from && std::find(stack_.begin(), stack_.end(), from) == stack_.end()) from->removeFromParentViewController();
    for (auto& c : old)
      if (c && c != from && std::find(stack_.begin(), stack_.end(), c) == stack_.end()) c->removeFromParentViewController();
    finishTransition(from, to, animated);
  };
  if (animated) {
    // From here until finishTransition(), pushes and pops are queued.
    transitioning_ = true;
    View::animate(kTransitionDuration, [&] {
      if (to) to->view()->setFrame(content);
      if (from) {
        Rect f = from->view()->frame();
        f.origin.x = isPush ? -w / 3 : w;
        from->view()->setFrame(f);
      }
    }, [weak = std::weak_ptr<ViewController>(sharedSelf()), from = std::weak_ptr<ViewController>(from),
        to = std::weak_ptr<ViewController>(to), old = weakAll(old), finish](bool) {
      // The animations on the controllers' views hold this completion: holding them (or the
      // navigation controller) strongly would keep them all alive for ever when the window
      // goes before the animation ends. Until then the children list keeps them.
      auto keep = weak.lock();
      // The reference taken above also keeps `this` valid inside finish, which captured it as a
      // plain pointer.
      if (!keep) return;
      std::vector<ViewControllerPtr> gone;
      for (auto& c : old) gone.push_back(c.lock());
      finish(from.lock(), to.lock(), gone);
    });
  } else {
    finish(from, to, old);
  }
}

void NavigationController::finishTransition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated) {
  bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
  // After a push the covered view leaves the tree too, and startTransition() inserts it again when
  // a pop uncovers it.
  if (from && from != topViewController() && from->isViewLoaded()) from->view()->removeFromSuperview();
  // The second test ends a disappearance that was begun on screen even if the navigation
  // controller has left it since.
  if (onScreen || (from && from->appearance() != Appearance::Disappeared)) {
    if (from) from->endAppearanceTransition();
  }
  if (to) to->endAppearanceTransition();
  if (from) from->movingFrom_ = from->movingTo_ = false;
  if (to) to->movingFrom_ = to->movingTo_ = false;
  // Lowered after the appearance callbacks, so a push made in viewDidAppear at the end of an
  // animated slide is queued and runs from runQueued() below.
  transitioning_ = false;
  if (to) {
    // layoutBars() left this frame alone during the slide, so a bar or size change made meanwhile
    // is caught up here.
    to->view()->setFrame(contentFrameFor(*to));
    if (auto d = delegate()) d->didShowViewController(*this, *to, animated);
  }
  updateBottomBar();
  // Last, because a queued request may start the next transition at once.
  runQueued();
}

void NavigationController::runQueued() {
  // A subclass already saw these requests when they came in: they run here as this class
  // runs them, not through the subclass's operations a second time.
  while (!transitioning_ && !queued_.empty()) {
    Op op = std::move(queued_.front());
    // Removed before it runs, since running it can come back here through finishTransition(). With
    // two animated pushes waiting, the first raises transitioning_ and ends the loop; the second
    // runs when that slide finishes.
    queued_.erase(queued_.begin());
    switch (op.kind) {
      case kNavOpPush: NavigationController::pushViewController(op.vc, op.animated); break;
      case kNavOpPop: NavigationController::popViewControllerAnimated(op.animated); break;
      case kNavOpPopTo: NavigationController::popToViewController(op.vc, op.animated); break;
      case kNavOpPopToRoot: NavigationController::popToRootViewControllerAnimated(op.animated); break;
      case kNavOpSet: setViewControllers(std::move(op.vcs), op.animated); break;
    }
  }
}

void NavigationController::updateBottomBar() {
  // Whether the tab bar shows depends on the controllers in this stack.
  if (auto* t = tabBarController()) t->updateTabBarVisibility();
}

void NavigationController::handleEdgePan(PanGestureRecognizer& g) {
  double w = view()->bounds().width();
  double dx = g.translationInView(view().get()).x;
  switch (g.state()) {
    case GestureState::Began: {
      // Without a screen to go back to, or during another transition, interactiveFrom_ stays empty
      // and the later states of this drag are ignored.
      if (transitioning_ || stack_.size() < 2) return;
      interactiveFrom_ = stack_.back();
      interactiveTo_ = stack_[stack_.size() - 2];
      // Holds back pushes and pops while the finger is down.
      transitioning_ = true;
      // Both begin now; the release either ends them or turns both round.
      interactiveFrom_->beginAppearanceTransition(false, true);
      interactiveTo_->beginAppearanceTransition(true, true);
      auto tv = interactiveTo_->view();
      Rect c = contentFrameFor(*interactiveTo_);
      c.origin.x = -w / 3;
      tv->setFrame(c);
      // Under the leaving view, which uncovers it as it is dragged to the right.
      view()->insertSubviewBelow(tv, interactiveFrom_->view().get());
      break;
    }
    case GestureState::Changed: {
      if (!interactiveFrom_) return;
      // A drag back past the start stops at 0, so the top view does not leave its place to the
      // left.
      double x = std::clamp(dx, 0.0, w);
      Rect f = interactiveFrom_->view()->frame();
      f.origin.x = x;
      interactiveFrom_->view()->setFrame(f);
      Rect t = interactiveTo_->view()->frame();
      // At a width of 300 the lower view starts at -100, is at -50 when the finger has moved 150,
      // and reaches 0 at the full width.
      t.origin.x = -w / 3 + x / 3;
      interactiveTo_->view()->setFrame(t);
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      if (!interactiveFrom_) return;
      auto from = interactiveFrom_, to = interactiveTo_;
      // Cleared before any callback runs, so nothing still sees a drag in progress.
      interactiveFrom_.reset();
      interactiveTo_.reset();
      // Released past half the width, or moving right faster than 500 points a second, the pop
      // goes through. A cancelled gesture goes back however far it got.
      bool complete = g.state() == GestureState::Ended && (dx > w / 2 || g.velocityInView(view().get()).x > 500);
      if (complete) {
        transitioning_ = false;
        // The stack changes now; the views are already where a pop leaves them.
        auto s = stack_;
        s.pop_back();
        // The steps of transition() done by hand, without a slide: flag and callback first, then
        // the stack, the bar, the delegate and the parent link.
        from->movingFrom_ = true;
        from->willMoveToParentViewController(nullptr);
        stack_ = s;
        std::vector<NavigationItemPtr> items;
        for (auto& c : stack_) items.push_back(c->navigationItem());
        bar_->setItems(items);
        if (auto d = delegate()) d->willShowViewController(*this, *to, true);
        from->removeFromParentViewController();
        finishTransition(from, to, true);
      } else {
        // Cancelled: the top stays; its will-disappear is answered by an appear.
        from->beginAppearanceTransition(true, true);
        // Still Appearing from the start of the drag, so this turns it to Disappearing and the end
        // below reports viewDidDisappear.
        to->beginAppearanceTransition(false, true);
        to->view()->removeFromSuperview();
        from->view()->setFrame(contentFrameFor(*from));
        to->endAppearanceTransition();
        from->endAppearanceTransition();
        transitioning_ = false;
        // Requests that came in during the drag run now, on the unchanged stack.
        runQueued();
      }
      break;
    }
    default: break;
  }
}

// --- tab bar ---

TabBar::TabBar(const Rect& frame) : View(frame) {}

void TabBar::setItems(std::vector<TabBarItemPtr> items) {
  items_ = std::move(items);
  // The selection survives a new list only if the same item is in it.
  if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_.reset();
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    auto b = std::make_shared<Button>();
    // viewWithTag() looks at the button itself before its subviews, so this tag must differ from
    // the badge's -7.
    b->setTag(static_cast<int64_t>(1000 + i));
    // The index matches items_ because the buttons are made again with every new list.
    b->addTarget(this, [this, i](Control&, const Event*) {
      if (onSelect) onSelect(i);
    }, ControlEventTouchUpInside);
    buttons_.push_back(b);
    addSubview(b);
  }
  refresh();
}

void TabBar::setSelectedItem(TabBarItemPtr i) {
  selected_ = std::move(i);
  refresh();
}

void TabBar::refresh() {
  for (size_t i = 0; i < items_.size() && i < buttons_.size(); ++i) {
    auto& item = items_[i];
    auto& b = buttons_[i];
    // Compared by identity: two items with equal titles are still different tabs.
    bool sel = item == selected_;
    b->setTitle(item->title, ControlStateNormal);
    b->setTitleColor(sel ? selectedTintColor : unselectedTintColor, ControlStateNormal);
    b->titleLabel()->setFont(cg::Font::systemFont(10));
    // A selected item without an image for that state keeps its normal one.
    auto img = sel && item->selectedImage ? item->selectedImage : item->image;
    b->setImage(img, ControlStateNormal);
    b->setSelected(sel);
    b->setEnabled(item->enabled);
    // The badge: a red label at the image's top right.
    View* badge = b->viewWithTag(-7);
    if (item->badgeValue) {
      if (!badge) {
        auto l = std::make_shared<Label>();
        l->setTag(-7);
        l->setBackgroundColor(cg::Color::red());
        l->setTextColor(cg::Color::white());
        l->setFont(cg::Font::systemFont(11));
        l->setTextAlignment(cg::TextAlignment::Center);
        // Half the usual badge height of 16, which makes its ends round.
        l->layer()->setCornerRadius(8);
        l->setClipsToBounds(true);
        b->addSubview(l);
        badge = l.get();
      }
      auto* l = static_cast<Label*>(badge);
      l->setText(*item->badgeValue);
      // Text plus 8 points of padding, at least 16: text 14 wide gives 22, text 5 wide gives 16.
      double w = std::max(16.0, l->sizeThatFits({100, 16}).width + 8);
      l->setFrame(Rect(b->bounds().width() / 2 + 6, 2, *item->badgeValue == "" ? 10 : w, *item->badgeValue == "" ? 10 : 16));
    } else if (badge) {
      badge->removeFromSuperview();
    }
  }
  setNeedsLayout();
  setNeedsDisplay();
}

void TabBar::layoutSubviews() {
  if (buttons_.empty()) return;
  // The tabs share the width equally: five in 320 points are 64 wide, and a badge starts at 32 + 6
  // = 38 in its button.
  double w = bounds().width() / static_cast<double>(buttons_.size());
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, bounds().height()));
    // refresh() placed the badge from the button's width at that time, which may since have
    // changed, so x is set again.
    if (View* badge = buttons_[i]->viewWithTag(-7)) {
      Rect f = badge->frame();
      f.origin.x = w / 2 + 6;
      badge->setFrame(f);
    }
  }
}

void TabBar::drawRect(const Rect&) {
  auto* ctx = cg::currentContext();
  if (!ctx) return;
  Rect b = bounds();
  detail::drawBarBackground(*ctx, b, backgroundImage, barTintColor, shadowImage, 0);
  if (selectionIndicatorImage && selected_ && !items_.empty()) {
    auto it = std::find(items_.begin(), items_.end(), selected_);
    double w = b.width() / static_cast<double>(items_.size());
    // The indicator covers the selected tab's whole cell: the third of five in 320 points starts
    // at 128.
    ctx->drawImage(*selectionIndicatorImage, Rect(w * static_cast<double>(it - items_.begin()), 0, w, b.height()));
  }
}

// --- tab bar controller ---

TabBarController::TabBarController() = default;

void TabBarController::loadView() {
  auto v = std::make_shared<ControllerView>(Screen::mainScreen().bounds(), this);
  v->setBackgroundColor(cg::Color::white());
  setView(v);
  Rect b = v->bounds();
  bar_ = std::make_shared<TabBar>(Rect(0, b.height() - kTabBarHeight, b.width(), kTabBarHeight));
  bar_->onSelect = [this](size_t i) { userSelected(i); };
  v->addSubview(bar_);
  auto c = std::move(controllers_);
  // The controllers given before loading are taken out and passed in again, so they go through the
  // loaded path of setViewControllers() with the bar in place.
  controllers_.clear();
  setViewControllers(std::move(c));
}

TabBar* TabBarController::tabBar() {
  view();
  return bar_.get();
}

size_t TabBarController::tabCount() const {
  // Above kMaxTabs controllers, the last tab stands for all that did not get one.
  return controllers_.size() > kMaxTabs ? kMaxTabs : controllers_.size();
}

NavigationController* TabBarController::moreNavigationController() {
  // Made only when the tabs overflow. Its root is a plain controller that serves as the bottom of
  // that stack.
  if (!more_) {
    auto root = std::make_shared<ViewController>();
    root->setTitle("More");
    more_ = std::make_shared<NavigationController>(root);
    more_->tabBarItem()->title = "More";
  }
  return more_.get();
}

ViewControllerPtr TabBarController::tabController(size_t tab) const {
  // From here the last tab means the More stack, not the controller at that index.
  if (controllers_.size() > kMaxTabs && tab == kMaxTabs - 1) return more_;
  return tab < controllers_.size() ? controllers_[tab] : nullptr;
}

ViewControllerPtr TabBarController::selectedViewController() const {
  // The chosen controller itself, even when it is shown inside the More stack;
  // appearanceChildren() names the container instead.
  return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

std::vector<ViewControllerPtr> TabBarController::appearanceChildren() const {
  size_t tab = std::min(selected_, kMaxTabs - 1);
  // With an overflow, every index from kMaxTabs - 1 up leads to the More stack; otherwise index
  // and tab are the same.
  if (auto c = tabController(controllers_.size() > kMaxTabs ? tab : selected_)) return {c};
  return {};
}

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> vcs, bool) {
  vcs.erase(std::remove(vcs.begin(), vcs.end(), nullptr), vcs.end());
  if (!isViewLoaded()) {
    controllers_ = std::move(vcs);
    return;
  }
  // Taken before controllers_ changes, because afterwards the selected index may mean another
  // controller.
  auto oldShown = appearanceChildren();
  bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
  for (auto& c : oldShown) {
    // Off screen the children get no callbacks here; this controller's own next appearance passes
    // them down.
    if (onScreen) c->beginAppearanceTransition(false, false);
    if (c->isViewLoaded()) c->view()->removeFromSuperview();
    if (onScreen) c->endAppearanceTransition();
  }
  // A controller in both lists leaves and joins again, so its parent callbacks run either way.
  for (auto& c : controllers_) c->removeFromParentViewController();
  controllers_ = std::move(vcs);
  for (auto& c : controllers_) addChildViewController(c);
  std::vector<TabBarItemPtr> items;
  for (size_t i = 0; i < tabCount(); ++i) {
    if (controllers_.size() > kMaxTabs && i == kMaxTabs - 1) {
      moreNavigationController();
      items.push_back(more_->tabBarItem());
    } else {
      items.push_back(controllers_[i]->tabBarItem());
    }
  }
  bar_->setItems(items);
  // The selection is kept by position, not by controller, and falls back to the first tab when the
  // list got shorter.
  if (selected_ >= controllers_.size()) selected_ = 0;
  if (controllers_.empty()) return;
  size_t tab = std::min(selected_, tabCount() - 1);
  bar_->setSelectedItem(items[tab]);
  auto shown = appearanceChildren();
  for (auto& c : shown) {
    // Framed before it is inserted; the height leaves out the tab bar unless that is hidden.
    c->view()->setFrame(Rect(0, 0, view()->bounds().width(), view()->bounds().height() - (bar_->isHidden() ? 0 : kTabBarHeight)));
    view()->insertSubviewBelow(c->view(), bar_.get());
    if (onScreen) {
      c->beginAppearanceTransition(true, false);
      c->endAppearanceTransition();
    }
  }
  updateTabBarVisibility();
}

void TabBarController::setSelectedIndex(size_t i) {
  if (i >= controllers_.size()) return;
  if (!isViewLoaded()) {
    // Only remembered; loadView() shows this tab when the view is first asked for.
    selected_ = i;
    return;
  }
  show(i);
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& vc) {
  auto it = std::find(controllers_.begin(), controllers_.end(), vc);
  if (it != controllers_.end()) setSelectedIndex(static_cast<size_t>(it - controllers_.begin()));
}

void TabBarController::userSelected(size_t tab) {
  auto target = tabController(tab);
  if (!target) return;
  if (auto d = delegate())
    if (!d->shouldSelectViewController(*this, *target)) return;
  size_t currentTab = std::min(selected_, tabCount() - 1);
  if (tab == currentTab) {
    // A second tap on the selected tab goes back to its stack's root.
    if (auto* nav = dynamic_cast<NavigationController*>(target.get())) nav->popToRootViewControllerAnimated(true);
  } else {
    // A tab number can be used as an index: the two agree for the tabs before More, and show()
    // treats kMaxTabs - 1 as the More tab itself.
    show(tab);
  }
  if (auto d = delegate()) d->didSelectViewController(*this, *target);
}

void TabBarController::show(size_t index) {
  // Must come before selected_ changes, since appearanceChildren() reads it.
  auto oldShown = appearanceChildren();
  auto old = oldShown.empty() ? nullptr : oldShown[0];
  size_t tab = controllers_.size() > kMaxTabs ? std::min(index, kMaxTabs - 1) : index;
  selected_ = index;
  auto now = tabController(tab);
  if (controllers_.size() > kMaxTabs && index >= kMaxTabs - 1 && more_) {
    auto root = more_->viewControllers().empty() ? nullptr : more_->viewControllers().front();
    // A controller without a tab of its own is put on top of the More stack's root. Index kMaxTabs
    // - 1, which a tap on More passes, ends at the root alone.
    if (root) more_->setViewControllers({root, controllers_[index]});
    if (index == kMaxTabs - 1 && root) more_->setViewControllers({root});
  }
  bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
  // Moving between two controllers inside the More stack keeps the same container, so only that
  // stack changes and no appearance callbacks are sent from here.
  if (old != now) {
    if (onScreen && old) old->beginAppearanceTransition(false, false);
    if (onScreen && now) now->beginAppearanceTransition(true, false);
    // Between the begin and the end calls: the old view leaves the tree before the new one goes in
    // under the bar.
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    if (now) {
      view()->insertSubviewBelow(now->view(), bar_.get());
    }
    if (onScreen && old) old->endAppearanceTransition();
    if (onScreen && now) now->endAppearanceTransition();
  }
  if (tab < bar_->items().size()) bar_->setSelectedItem(bar_->items()[tab]);
  // Also gives the newly shown view its frame, through layoutContent().
  updateTabBarVisibility();
}

void TabBarController::updateTabBarVisibility() {
  if (!bar_) return;
  bool hide = false;
  auto shown = appearanceChildren();
  if (!shown.empty())
    if (auto* nav = dynamic_cast<NavigationController*>(shown[0].get())) {
      auto& s = nav->viewControllers();
      // Any controller above the root can hide the bar, and it stays hidden while that controller
      // is covered by others. The root's own flag is not read.
      for (size_t i = 1; i < s.size(); ++i) hide = hide || s[i]->hidesBottomBarWhenPushed;
    }
  bar_->setHidden(hide);
  // The content gains or gives up the bar's height, so it is laid out again in the same step.
  layoutContent();
}

void TabBarController::layoutContent() {
  if (!bar_) return;
  Rect b = view()->bounds();
  bar_->setFrame(Rect(0, b.height() - kTabBarHeight, b.width(), kTabBarHeight));
  for (auto& c : appearanceChildren())
    c->view()->setFrame(Rect(0, 0, b.width(), b.height() - (bar_->isHidden() ? 0 : kTabBarHeight)));
}

// --- pop-overs ---

PopoverController::PopoverController(ViewControllerPtr content) : content_(std::move(content)) {}

PopoverController::~PopoverController() {
  // A pop-over released while showing takes its window off the screen; the content gets no
  // disappear callbacks this way.
  if (window_) window_->setHidden(true);
}

cg::Rect PopoverController::contentFrame() const { return box_ ? box_->frame() : Rect(); }

void PopoverController::presentPopoverFromRect(const Rect& rect, View* view, unsigned arrows, bool animated) {
  if (!content_ || !view) return;
  // Presenting again moves the pop-over: the old window is dismissed first, with its callbacks.
  if (visible_) dismissPopoverAnimated(false);
  Rect screen = Screen::mainScreen().bounds();
  // First to the coordinates of the view's window, then to those of the screen, which the
  // pop-over's own window fills.
  Rect anchor = view->convertRectToView(rect, nullptr);
  if (auto* w = view->window()) anchor.origin = w->convertPointToWindow(anchor.origin, nullptr);
  // Falls through from the size set here to the content's preferred size to 320 x 480, and is then
  // cut to the screen.
  cg::Size size = popoverContentSize;
  if (size.width <= 0 || size.height <= 0) size = content_->preferredContentSize;
  if (size.width <= 0 || size.height <= 0) size = {320, 480};
  size.width = std::min(size.width, screen.width());
  size.height = std::min(size.height, screen.height());
  const double arrowLen = 13;
  struct Choice { PopoverArrowDirection dir; Rect frame; };
  // The upper bound is kept at 0 or more, because std::clamp needs its bounds in order.
  auto clampX = [&](double x) { return std::clamp(x, 0.0, std::max(0.0, screen.width() - size.width)); };
  auto clampY = [&](double y) { return std::clamp(y, 0.0, std::max(0.0, screen.height() - size.height)); };
  // In order of preference. The direction is the way the arrow points, so an up arrow puts the box
  // below the anchor.
  std::vector<Choice> choices = {
      {PopoverArrowDirectionUp, Rect(clampX(anchor.midX() - size.width / 2), anchor.maxY() + arrowLen, size.width, size.height)},
      {PopoverArrowDirectionDown, Rect(clampX(anchor.midX() - size.width / 2), anchor.minY() - arrowLen - size.height, size.width, size.height)},
      {PopoverArrowDirectionLeft, Rect(anchor.maxX() + arrowLen, clampY(anchor.midY() - size.height / 2), size.width, size.height)},
      {PopoverArrowDirectionRight, Rect(anchor.minX() - arrowLen - size.width, clampY(anchor.midY() - size.height / 2), size.width, size.height)},
  };
  // Used when no allowed side has room: under the anchor, pushed back onto the screen, even if
  // that covers the anchor.
  Choice pick{PopoverArrowDirectionUnknown, Rect(clampX(anchor.midX() - size.width / 2), clampY(anchor.maxY()), size.width, size.height)};
  // The first allowed side that fits wins. On a 320 x 480 screen, a 200 x 200 box for an anchor
  // from y 400 to 444 would run from 457 to 657 below it; above it runs from 187 to 387, so the
  // arrow points down.
  for (auto& c : choices) {
    if (!(arrows & c.dir)) continue;
    if (c.frame.minX() >= 0 && c.frame.minY() >= 0 && c.frame.maxX() <= screen.width() && c.frame.maxY() <= screen.height()) {
      pick = c;
      break;
    }
  }
  arrow_ = pick.dir;
  window_ = std::make_shared<Window>(screen);
  // Over ordinary windows and just under the status bar.
  window_->setWindowLevel(WindowLevelStatusBar - 1);
  window_->setBackgroundColor(cg::Color::clear());
  auto overlay = std::make_shared<View>(screen);
  // The recogniser hangs off window_, which this object owns, so a strong reference would be a
  // cycle.
  std::weak_ptr<ns::Object> weak = shared_from_this();
  overlay->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto s = weak.lock()) static_cast<PopoverController*>(s.get())->touchOutside();
  }));
  // Added before the box and so behind it: a tap inside the box goes to the content, and one
  // elsewhere reaches the overlay and dismisses.
  window_->addSubview(overlay);
  box_ = std::make_shared<View>(pick.frame);
  box_->setBackgroundColor(cg::Color::white());
  box_->layer()->setCornerRadius(8);
  box_->setClipsToBounds(true);
  window_->addSubview(box_);
  auto cv = content_->view();
  cv->setFrame(box_->bounds());
  box_->addSubview(cv);
  window_->makeKeyAndVisible();
  visible_ = true;
  // The box appears at once; `animated` is only passed on to the content's callbacks.
  content_->beginAppearanceTransition(true, animated);
  content_->endAppearanceTransition();
}

void PopoverController::presentPopoverFromBarButtonItem(const BarButtonItemPtr& item, unsigned arrows, bool animated) {
  if (!item) return;
  View* anchorView = item->customView.get();
  // A custom view counts only while it is in a window; otherwise its position on screen is unknown
  // and the corner below is used.
  if (anchorView && anchorView->window()) {
    presentPopoverFromRect(anchorView->bounds(), anchorView, arrows, animated);
    return;
  }
  // Items without a view of their own anchor at the top right, where bars put them.
  auto* key = Application::shared().keyWindow();
  if (!key) return;
  // In a window 320 wide this is the 44 x 44 square from x 270, right under the status bar.
  Rect r(key->bounds().width() - 50, statusBarHeight(), 44, 44);
  presentPopoverFromRect(r, key, arrows, animated);
}

void PopoverController::dismissPopoverAnimated(bool animated) {
  if (!visible_) return;
  // Lowered first, so a dismissal made from one of the content's callbacks returns at once.
  visible_ = false;
  content_->beginAppearanceTransition(false, animated);
  // Taken out of the box, so the content can be shown again in the new box of a later
  // presentation.
  if (content_->isViewLoaded()) content_->view()->removeFromSuperview();
  content_->endAppearanceTransition();
  if (window_) window_->setHidden(true);
  window_.reset();
  box_.reset();
}

void PopoverController::touchOutside() {
  if (!visible_) return;
  // The delegate may drop its last reference to the pop-over in either call, and this method still
  // uses the object afterwards.
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  if (d && !d->popoverControllerShouldDismissPopover(*this)) return;
  dismissPopoverAnimated(true);
  // Told only after a tap outside; a dismissal made by code does not notify the delegate.
  if (d) d->popoverControllerDidDismissPopover(*this);
}

}  // namespace ui
