/*
 * Slides a centre view aside to uncover one of two panels, with their frames worked out in place()
 * from open_, the panel width and the side offsets. Opening and closing both go through slide(),
 * which changes open_ first and then runs place() at once or inside an animation. A serial number
 * lets a later slide cancel the completion of an earlier one. awayFromCenter_ spans the time from
 * the first opening to the settled return, so the delegate hears one of each however many slides
 * come between.
 */
#include "SideMenu.h"

#include <algorithm>

#include "Gesture.h"

namespace ui {

using cg::Rect;

SideMenuContainer::SideMenuContainer(ViewControllerPtr center, ViewControllerPtr left, ViewControllerPtr right)
    : center_(std::move(center)), left_(std::move(left)), right_(std::move(right)) {}

void SideMenuContainer::loadView() {
  ViewController::loadView();
  view()->setBackgroundColor(cg::Color::white());
  for (const auto& c : {left_, right_, center_})
    if (c) addChildViewController(c);
  // Only the centre's view goes in here; openSide() inserts a panel's view when it opens.
  if (center_) view()->addSubview(center_->view());
  shield_ = View::make(view()->bounds());
  shield_->setHidden(true);
  // Weak, because the container holds the shield and so its recogniser: a strong capture would
  // keep the container alive through itself.
  std::weak_ptr<SideMenuContainer> weak = std::static_pointer_cast<SideMenuContainer>(sharedSelf());
  shield_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto self = weak.lock()) self->closeSide(true);
  }));
  view()->addSubview(shield_);
  place();
}

void SideMenuContainer::setPanelWidth(double w) {
  panelWidth_ = w > 0 ? w : kDefaultPanelWidth;
  if (isViewLoaded()) place();
}

void SideMenuContainer::setSideOffset(SideMenuSide side, double offset, bool animated) {
  std::optional<double>* slot = side == SideMenuSide::Left ? &leftOffset_ : side == SideMenuSide::Right ? &rightOffset_ : nullptr;
  if (!slot) return;
  if (offset < 0) slot->reset();
  else *slot = offset;
  if (!isViewLoaded()) return;
  // While the side is shut its offset does not move the centre, so there is no slide to animate.
  if (animated && open_ == side) {
    View::animate(kSlideDuration, [this] { place(); }, nullptr);
  } else {
    place();
  }
}

std::optional<double> SideMenuContainer::sideOffset(SideMenuSide side) const {
  return side == SideMenuSide::Left ? leftOffset_ : side == SideMenuSide::Right ? rightOffset_ : std::nullopt;
}

std::vector<ViewControllerPtr> SideMenuContainer::appearanceChildren() const {
  std::vector<ViewControllerPtr> out;
  if (center_) out.push_back(center_);
  if (open_ == SideMenuSide::Left && left_) out.push_back(left_);
  if (open_ == SideMenuSide::Right && right_) out.push_back(right_);
  return out;
}

void SideMenuContainer::layoutContent() { place(); }

void SideMenuContainer::place() {
  Rect b = view()->bounds();
  // A panel's width: the container's less the side's offset when one is set.
  auto widthOf = [&](const std::optional<double>& off) {
    // In a container 375 wide, an offset of 30 slides the centre by 345; an offset over 375 is
    // held at 0 instead of turning the slide round.
    return off ? std::max(0.0, b.width() - *off) : panelWidth_;
  };
  const double leftWidth = widthOf(leftOffset_), rightWidth = widthOf(rightOffset_);
  double offset = open_ == SideMenuSide::Left ? leftWidth : open_ == SideMenuSide::Right ? -rightWidth : 0;
  // Frames change only when they differ: this runs inside the layout pass.
  auto put = [](const ViewPtr& v, const Rect& r) {
    if (v->frame() != r) v->setFrame(r);
  };
  if (center_) put(center_->view(), Rect(offset, 0, b.width(), b.height()));
  // Asking isViewLoaded() first keeps layout from loading a panel that has not been needed yet.
  // With an offset the panel fills the container and the centre lies over its far edge.
  if (left_ && left_->isViewLoaded())
    put(left_->view(), leftOffset_ ? b : Rect(0, 0, panelWidth_, b.height()));
  if (right_ && right_->isViewLoaded())
    put(right_->view(), rightOffset_ ? b : Rect(b.width() - panelWidth_, 0, panelWidth_, b.height()));
  if (shield_) {
    put(shield_, center_ ? center_->view()->frame() : b);
    shield_->setHidden(open_ == SideMenuSide::None);
    const auto& subs = view()->subviews();
    if (subs.empty() || subs.back() != shield_) view()->bringSubviewToFront(shield_.get());
  }
}

void SideMenuContainer::openSide(SideMenuSide side, bool animated) {
  const ViewControllerPtr& panel = side == SideMenuSide::Left ? left_ : side == SideMenuSide::Right ? right_ : nullptr;
  if (!panel || open_ == side) return;
  // Switching sides, or opening again while the centre slides back, never shows the
  // centre between: the delegate hears one opening and one return.
  if (open_ != SideMenuSide::None) closeSide(false, false);
  // Still set when crossing from the other side or reopening during the closing slide, so the
  // delegate is not told twice.
  if (!awayFromCenter_) {
    awayFromCenter_ = true;
    if (auto d = delegate_.lock()) d->sideMenuWillOpenSide(side);
  }
  // Loads the view if need be, so that shield_ exists before it is used below.
  view();
  bool onScreen = appearance() == Appearance::Appeared;
  if (onScreen) panel->beginAppearanceTransition(true, animated);
  view()->insertSubviewBelow(panel->view(), center_ ? center_->view().get() : shield_.get());
  slide(side, animated);
  if (onScreen) panel->endAppearanceTransition();
}

void SideMenuContainer::closeSide(bool animated) { closeSide(animated, true); }

void SideMenuContainer::closeSide(bool animated, bool tell) {
  if (open_ == SideMenuSide::None) return;
  // Picked before slide() resets open_, which is what tells the two panels apart.
  ViewControllerPtr panel = open_ == SideMenuSide::Left ? left_ : right_;
  bool onScreen = appearance() == Appearance::Appeared;
  if (onScreen && panel) panel->beginAppearanceTransition(false, animated);
  std::weak_ptr<ViewController> weak = panel;
  // Once back on the centre: the panel leaves the container. A side opened again
  // meanwhile keeps its panel, and the centre never showed.
  slide(SideMenuSide::None, animated, [weak, tell](SideMenuContainer& s) {
    if (s.open_ != SideMenuSide::None) return;
    if (auto p = weak.lock(); p && p->isViewLoaded()) p->view()->removeFromSuperview();
    if (tell) s.returnedToCenter();
  });
  if (onScreen && panel) panel->endAppearanceTransition();
}

void SideMenuContainer::returnedToCenter() {
  if (!awayFromCenter_) return;
  // Cleared before the call, so a delegate that opens a side from inside it is told of a new
  // opening.
  awayFromCenter_ = false;
  if (auto d = delegate_.lock()) d->sideMenuDidReturnToCenter();
}

void SideMenuContainer::slide(SideMenuSide to, bool animated, std::function<void(SideMenuContainer&)> done) {
  open_ = to;
  // Each slide takes a new number, even an unanimated one, so the completion of a slide still
  // running finds a mismatch and neither clears sliding_ nor runs its done.
  uint64_t serial = ++serial_;
  if (!animated) {
    sliding_ = false;
    place();
    if (done) done(*this);
    return;
  }
  sliding_ = true;
  std::weak_ptr<SideMenuContainer> weak = std::static_pointer_cast<SideMenuContainer>(sharedSelf());
  View::animate(kSlideDuration, [this] { place(); }, [weak, serial, done = std::move(done)](bool) {
    auto self = weak.lock();
    if (!self || self->serial_ != serial) return;  // a later slide took over
    self->sliding_ = false;
    if (done) done(*self);
  });
}

}  // namespace ui
