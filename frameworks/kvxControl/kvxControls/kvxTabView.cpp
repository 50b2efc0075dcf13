/*
 * Keeps a scrolling strip of tabs, each with a close and a title button, and shows the active
 * tab's content view below it. ayTabViews and ayButtonViews run in parallel: entry i of one
 * belongs to entry i of the other, and that index is also stored on the views and buttons so that
 * a tap finds its tab. Adding, selecting and removing go through setActiveBarIndex for the strip
 * and setActiveViewIndex for the content. initdata has to run before them, since they use
 * tabbedBar and tabbedView unchecked.
 */
#include "kvxTabView.h"

#include <cmath>
#include <cstdio>

#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "kvxSelector.h"
#include "kvxSize.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIViewPrivate.h"

namespace {
constexpr double kStripHeight = 33;
constexpr double kGap = 45;

// Takes the zero-based index as it is, so the first unnamed tab is "标签0".
std::string defaultName(int64_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "标签%d", static_cast<int>(i));
  return buf;
}
}  // namespace

std::shared_ptr<kvxTabView> kvxTabView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<kvxTabView>();
  // The frame comes first because initdata lays out its parts from bounds().
  v->setFrame(frame);
  v->initdata();
  return v;
}

void kvxTabView::initdata() {
  cg::Rect b = bounds();
  tabbedBar = std::make_shared<ui::ScrollView>(cg::Rect(b.origin.x, b.origin.y, b.size.width, kStripHeight));
  tabbedBar->setAutoresizingMask(ui::FlexibleWidth);
  tabbedBar->setClipsToBounds(true);
  tabbedBar->alwaysBounceHorizontal = true;
  tabbedBar->showsHorizontalScrollIndicator = false;
  tabbedBar->showsVerticalScrollIndicator = false;
  auto config = KVXCSystermConfig::currentShareClass();
  if (config && config->biPadPureBg()) tabbedBar->setBackgroundColor(kvxColorFromText("66, 66, 66"));
  else if (auto img = kvxNamedImage("filetab-bg")) tabbedBar->setBackgroundColor(cg::Color::withPatternImage(img));

  shadowView = std::make_shared<ui::View>(cg::Rect(b.origin.x, b.origin.y, b.size.width, kStripHeight));
  shadowView->setAutoresizingMask(ui::FlexibleWidth);
  shadowView->setClipsToBounds(false);
  shadowView->layer()->setShadowColor(cg::Color::black());
  shadowView->layer()->setShadowOffset(cg::Size(0, 0));
  shadowView->layer()->setShadowOpacity(0.5);
  shadowView->layer()->setShadowRadius(6);
  // The view has no content to cast a shadow, so the shadow's shape comes from this path.
  shadowView->layer()->setShadowPath(cg::Path::rect(cg::Rect(0, 0, 1024, kStripHeight)));

  tabbedView = std::make_shared<ui::View>(
      cg::Rect(b.origin.x, b.origin.y + kStripHeight, b.size.width, b.size.height - kStripHeight));
  tabbedView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  tabbedView->addSubview(std::make_shared<ui::View>());

  // The order matters: the strip lies over the shadow view, and the shadow falls onto the content.
  addSubview(tabbedView);
  addSubview(shadowView);
  addSubview(tabbedBar);
  nActiveBarIndex = 0;
}

// The buttons are found by position, close first and title second, in the order AddViewToTab adds
// them. A subview inserted ahead of them would break both lookups.
ui::Button* kvxTabView::closeButtonOf(const ui::View& tab) const {
  return tab.subviews().empty() ? nullptr : dynamic_cast<ui::Button*>(tab.subviews()[0].get());
}

ui::Button* kvxTabView::titleButtonOf(const ui::View& tab) const {
  return tab.subviews().size() < 2 ? nullptr : dynamic_cast<ui::Button*>(tab.subviews()[1].get());
}

void kvxTabView::reportSwitch() {
  if (auto d = kvxdelegate_.lock()) d->kvxTabView_didSwitchItem(*this, nullptr);
}

void kvxTabView::AddViewToTab(const std::shared_ptr<ui::View>& view, const std::optional<std::string>& name) {
  if (!view) return;
  // Holds the tab view for the whole call, as the delegate or a content view may drop the last
  // other reference to it.
  auto keep = shared_from_this();
  // A view already in a tab is brought forward instead of being added twice. The delegate is told
  // even if that tab was active.
  if (int64_t at = GetViewIndex(view.get()); at >= 0) {
    if (at != nActiveBarIndex) {
      setActiveBarIndex(at);
      setActiveViewIndex(at);
    }
    reportSwitch();
    return;
  }
  ayTabViews.push_back(view);
  view->setFrame(tabbedView->bounds());
  int64_t i = static_cast<int64_t>(ayTabViews.size()) - 1;
  std::string title = name && !name->empty() ? *name : defaultName(i);
  setKvxIndex(*view, i);
  setKvxName(*view, title);
  view->setAutoresizesSubviews(true);

  // The tab's width follows its title: a 30-point title gives a tab 75 wide, and the next one
  // starts at 75 + 45 = 120.
  double w = kvxSizeWithFont(title, cg::Font::boldSystemFont(12)).width;
  double m = 0;
  if (!ayButtonViews.empty()) {
    cg::Rect last = ayButtonViews.back()->frame();
    m = last.origin.x + last.size.width + kGap;
  }
  auto tab = std::make_shared<ui::View>(cg::Rect(m, 0, w + 45, 28));
  setKvxIndex(*tab, i);
  // The buttons are owned by this view through the tab, so a strong capture in their handlers
  // would form a cycle.
  std::weak_ptr<kvxTabView> weak = std::static_pointer_cast<kvxTabView>(shared_from_this());

  auto close = std::make_shared<ui::Button>(cg::Rect(0, 1, 28, 28));
  close->setBackgroundImage(kvxNamedImage("close-on"), ui::ControlStateNormal);
  close->setBackgroundImage(kvxNamedImage("close-off"), ui::ControlStateHighlighted);
  close->setBackgroundImage(kvxNamedImage("close-off"), ui::ControlStateSelected);
  // The handler passes on the button rather than a captured index, because RemoveViewAtIndex
  // renumbers the tabs that remain.
  close->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
    if (auto s = weak.lock()) s->closeButtonAtIndex(static_cast<ui::Button&>(c));
  }, ui::ControlEventTouchUpInside);
  setKvxIndex(*close, i);
  tab->addSubview(close);

  auto titleButton = std::make_shared<ui::Button>(cg::Rect(23, 1, w + 16, 28));
  titleButton->titleLabel()->setFont(cg::Font("HelveticaNeue-Bold", 12));
  titleButton->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  titleButton->setTitleShadowColor(cg::Color::white(1, 0.55), ui::ControlStateNormal);
  titleButton->titleLabel()->setShadowOffset(cg::Size(0, 1));
  titleButton->setTitle(title, ui::ControlStateNormal);
  titleButton->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
    if (auto s = weak.lock()) s->selectButtonAtIndex(static_cast<ui::Button&>(c));
  }, ui::ControlEventTouchUpInside);
  setKvxIndex(*titleButton, i);
  tab->addSubview(titleButton);

  tabbedBar->addSubview(tab);
  ayButtonViews.push_back(tab);
  tabbedBar->setContentSize(cg::Size(tab->frame().origin.x + tab->frame().size.width, kStripHeight));

  // The two gradient images are made with the first tab, hidden when the last tab goes, and shown
  // again here when a tab is added to an empty strip.
  if (ayButtonViews.size() == 1) {
    if (leftCanc && rightCanc) {
      leftCanc->setHidden(false);
      rightCanc->setHidden(false);
    } else {
      auto li = kvxNamedImage("filetab-gradient-left");
      auto ri = kvxNamedImage("filetab-gradient-right");
      leftCanc = std::make_shared<ui::ImageView>(li ? li->stretchableImage(-44, 0) : nullptr);
      double lh = li ? li->size().height : 28;
      leftCanc->setFrame(cg::Rect(-45, 0, 45, lh));
      rightCanc = std::make_shared<ui::ImageView>(ri ? ri->stretchableImage(44, 0) : nullptr);
      double rh = ri ? ri->size().height : 28;
      rightCanc->setFrame(cg::Rect(45, 0, tabbedBar->bounds().size.width, rh));
      rightCanc->setAutoresizingMask(ui::FlexibleWidth);
      // Inserted at 0 to lie behind the tab already in the strip.
      tabbedBar->insertSubview(leftCanc, 0);
      tabbedBar->insertSubview(rightCanc, 0);
    }
  }
  // A new tab becomes the active one at once. This path does not call reportSwitch.
  setActiveViewIndex(static_cast<int64_t>(ayTabViews.size()) - 1);
  setActiveBarIndex(static_cast<int64_t>(ayButtonViews.size()) - 1);
}

void kvxTabView::setActiveBarIndex(int64_t index) {
  // An index out of range is ignored here, whereas setActiveViewIndex falls back to the last view.
  if (index < 0 || index >= static_cast<int64_t>(ayButtonViews.size())) return;
  nActiveBarIndex = index;
  // Gives every tab the inactive look first, so the previously active one needs no separate
  // handling.
  for (const auto& tab : ayButtonViews) {
    if (auto* c = closeButtonOf(*tab)) {
      c->setBackgroundImage(kvxNamedImage("close-off"), ui::ControlStateNormal);
      c->setBackgroundImage(kvxNamedImage("close-on"), ui::ControlStateHighlighted);
      c->setBackgroundImage(kvxNamedImage("close-on"), ui::ControlStateSelected);
    }
    if (auto* t = titleButtonOf(*tab)) {
      t->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
      t->setTitleShadowColor(cg::Color::black().withAlpha(0.5), ui::ControlStateNormal);
    }
  }
  auto& active = ayButtonViews[static_cast<size_t>(index)];
  if (auto* c = closeButtonOf(*active)) {
    c->setBackgroundImage(kvxNamedImage("close-on"), ui::ControlStateNormal);
    c->setBackgroundImage(kvxNamedImage("close-off"), ui::ControlStateHighlighted);
    c->setBackgroundImage(kvxNamedImage("close-off"), ui::ControlStateSelected);
  }
  if (auto* t = titleButtonOf(*active)) t->setTitleShadowColor(cg::Color::white(1, 0.55), ui::ControlStateNormal);
  cg::Rect af = active->frame();
  // The block captures locals by reference, so it has to run before this method returns.
  animate(0.3, [&] {
    if (leftCanc) {
      cg::Rect l = leftCanc->frame();
      // The left image ends where the active tab begins and the right one starts where it ends,
      // leaving the tab itself uncovered. For a tab at x = 120 the left image runs from -2048 for
      // 2168 points. The 2048 keeps the outer end out of sight when the strip bounces.
      leftCanc->setFrame(cg::Rect(-2048, l.origin.y, af.origin.x + 2048, l.size.height));
    }
    if (rightCanc) {
      cg::Rect r = rightCanc->frame();
      double width = std::trunc(tabbedBar->contentSize().width + 2048) - bounds().size.width;
      rightCanc->setFrame(cg::Rect(af.origin.x + af.size.width, r.origin.y, width, r.size.height));
    }
    double right = af.origin.x + af.size.width;
    cg::Point off = tabbedBar->contentOffset();
    double visible = tabbedBar->bounds().size.width;
    // Scrolls just far enough to show the tab's right edge: with right = 400 and 320 points
    // visible, the offset becomes 80.
    if (right > off.x + visible) tabbedBar->setContentOffset(cg::Point(right - visible, off.y));
    else if (right < off.x) tabbedBar->setContentOffset(cg::Point(af.origin.x, off.y));
  });
}

void kvxTabView::setActiveViewIndex(int64_t index) {
  if (ayTabViews.empty()) return;
  if (index < 0 || index >= static_cast<int64_t>(ayTabViews.size())) index = static_cast<int64_t>(ayTabViews.size()) - 1;
  auto keep = shared_from_this();
  nActiveViewIndex = index;
  auto view = ayTabViews[static_cast<size_t>(index)];
  view->setAlpha(0);
  // Adding puts the new view last, after the one on show, which gives the order the cross-fade
  // below relies on.
  tabbedView->addSubview(view);
  view->setFrame(tabbedView->bounds());
  // A copy of the list, so removing the old view below neither changes it nor frees a view still
  // in use.
  auto subs = tabbedView->subviews();
  animate(0.3, [&] {
    if (!subs.empty()) subs[0]->setAlpha(0);
    if (subs.size() >= 2) subs[1]->setAlpha(1);
  });
  // Leaves a single subview behind, so the next switch again finds the outgoing view at 0.
  if (subs.size() >= 2 && subs[0] != view) subs[0]->removeFromSuperview();
  // With one subview, the view was already on show or nothing was there before it. The block above
  // has then faded it to 0, and this brings it back.
  if (subs.size() == 1) view->setAlpha(1);
  // Sent on each activation, including when the same view is activated again.
  kvxperformSelector(view.get(), "OnRequestData");
}

void kvxTabView::selectButtonAtIndex(ui::Button& titleButton) {
  auto keep = shared_from_this();
  int64_t index = getKvxIndex(titleButton);
  // A tap on the active tab switches nothing but is still reported.
  if (index != nActiveBarIndex) {
    setActiveBarIndex(index);
    setActiveViewIndex(index);
  }
  reportSwitch();
}

void kvxTabView::closeButtonAtIndex(ui::Button& closeButton) {
  if (ayButtonViews.empty()) return;
  auto keep = shared_from_this();
  int64_t index = getKvxIndex(closeButton);
  // Told before the removal, while the tab is still in both arrays.
  if (auto d = kvxdelegate_.lock()) d->kvxTabView_didCloseItem(*this, nullptr);
  RemoveViewAtIndex(index);
}

void kvxTabView::RemoveViewAtIndex(int64_t i) {
  if (i < 0 || i >= static_cast<int64_t>(ayButtonViews.size()) || i >= static_cast<int64_t>(ayTabViews.size())) return;
  auto keep = shared_from_this();
  int64_t k;
  if (i == nActiveBarIndex && ayTabViews.size() >= 2) {
    // Switches to a neighbour while the indices are still the old ones; k is that neighbour's
    // index after the erase. Removing active tab 2 shows tab 1 and k is 1; removing active tab 0
    // shows tab 1, which then becomes 0.
    setActiveViewIndex(i == 0 ? 1 : i - 1);
    k = i == 0 ? 0 : i - 1;
  } else {
    // Keeps the same tab active: with tab 3 active, removing tab 1 gives k = 2, while removing a
    // later tab leaves the index as it is.
    k = nActiveBarIndex > i ? nActiveBarIndex - 1 : nActiveBarIndex;
  }
  ayButtonViews[static_cast<size_t>(i)]->removeFromSuperview();
  ayTabViews[static_cast<size_t>(i)]->removeFromSuperview();
  ayButtonViews.erase(ayButtonViews.begin() + i);
  ayTabViews.erase(ayTabViews.begin() + i);
  if (ayButtonViews.empty()) {
    if (leftCanc) leftCanc->setHidden(true);
    if (rightCanc) rightCanc->setHidden(true);
    // With no tabs left there is nothing to activate, and no switch is reported.
    return;
  }
  double x = 0;
  // Closes the gap and renumbers, since taps rely on the stored index. Widths of 75 and 90 put the
  // tabs at x = 0 and 120, and a third one at 255.
  for (size_t j = 0; j < ayButtonViews.size(); ++j) {
    auto& tab = ayButtonViews[j];
    int64_t idx = static_cast<int64_t>(j);
    setKvxIndex(*tab, idx);
    if (auto* c = closeButtonOf(*tab)) setKvxIndex(*c, idx);
    if (auto* t = titleButtonOf(*tab)) setKvxIndex(*t, idx);
    double w = tab->frame().size.width;
    animate(0.3, [&] { tab->setFrame(cg::Rect(x, 0, w, 29)); });
    x += w + kGap;
  }
  for (size_t j = 0; j < ayTabViews.size(); ++j) setKvxIndex(*ayTabViews[j], static_cast<int64_t>(j));
  cg::Rect last = ayButtonViews.back()->frame();
  tabbedBar->setContentSize(cg::Size(last.origin.x + last.size.width, kStripHeight));
  setActiveViewIndex(k);
  setActiveBarIndex(k);
  reportSwitch();
}

void kvxTabView::RemoveAllViews() {
  auto keep = shared_from_this();
  // Works from the last tab back, so no remaining tab needs a new index, and goes through
  // closeButtonAtIndex so that the delegate hears of the closes.
  while (!ayButtonViews.empty()) {
    size_t before = ayButtonViews.size();
    if (auto* c = closeButtonOf(*ayButtonViews.back())) closeButtonAtIndex(*c);
    if (ayButtonViews.size() == before) break;  // a tab without its buttons cannot be closed
  }
  ayButtonViews.clear();
  ayTabViews.clear();
}

// Compares by identity and returns -1 for a view that is in no tab, null included.
int64_t kvxTabView::GetViewIndex(const ui::View* view) const {
  for (size_t i = 0; i < ayTabViews.size(); ++i)
    if (ayTabViews[i].get() == view) return static_cast<int64_t>(i);
  return -1;
}

// The pointer is borrowed: ayTabViews owns the view, and removing the tab may free it.
ui::View* kvxTabView::GetActiveTabView() const {
  if (ayTabViews.empty() || nActiveBarIndex < 0 || nActiveBarIndex >= static_cast<int64_t>(ayTabViews.size()))
    return nullptr;
  return ayTabViews[static_cast<size_t>(nActiveBarIndex)].get();
}

// More than a query: the first view that answers yes to the selector is made active and the switch
// is reported. A view that gives no answer counts as a no.
bool kvxTabView::IsExistType(int64_t msgType) {
  auto keep = shared_from_this();
  for (size_t i = 0; i < ayTabViews.size(); ++i) {
    auto answer = kvxperformSelector(ayTabViews[i].get(), "isEqualMsgType:", ns::Value(msgType));
    if (!answer || !answer->boolValue()) continue;
    int64_t idx = static_cast<int64_t>(i);
    if (idx != nActiveBarIndex) {
      setActiveBarIndex(idx);
      setActiveViewIndex(idx);
    }
    reportSwitch();
    return true;
  }
  return false;
}
