/*
 * Builds and refreshes a row of tagged switch buttons from the shared tab bar profile and keeps
 * their checked state in step with the selection. Every refresh goes through setFrame, which finds
 * existing views by tag and reuses them, so it can run again after a theme or status notification.
 * Taps and selections by name meet in OnDealToolBarAtIndex, where the delegate may refuse.
 * nSelected_ and nPreSelectd_ are equal after an accepted switch and differ while the more panel
 * is open; OnHiddenMoreView relies on that difference.
 */
#include "KVXUIToolBarView.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "kvxAppRoutes.h"
#include "kvxThemeFont.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"

namespace {
// Weak, so registering a bar does not keep it alive; shareToolBar returns null once its owners let
// go.
std::weak_ptr<KVXUIToolBarView> g_toolBar;
[[maybe_unused]] const bool kUIToolBarViewReset = gcd::registerTestReset("KVXUIToolBarView", [] { g_toolBar.reset(); });
bool uiToolBarViewIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }
}  // namespace

std::string kvxStatusImageName(const std::string& name, int32_t status) {
  if (status <= 0) return name;
  // "home.png" with status 2 gives "home+2", without the extension. A name with no dot is kept
  // whole, since substr then runs to the end.
  return name.substr(0, name.find('.')) + "+" + std::to_string(status);
}

std::shared_ptr<KVXUIToolBarView> KVXUIToolBarView::shareToolBar() { return g_toolBar.lock(); }
void KVXUIToolBarView::setShareToolBar(const std::shared_ptr<KVXUIToolBarView>& bar) { g_toolBar = bar; }

KVXUIToolBarView::KVXUIToolBarView(const cg::Rect& frame) : KVXUIBaseView(cg::Rect()) {
  if (KVXCSystermConfig::currentShareClass()) nSelected_ = KVXCSystermConfig::currentShareClass()->nDefaultIndex();
  if (!KVXTabBarProfile::currentInstance()) KVXTabBarProfile::shareInstance()->LoadTabBarItem();
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.addObserver(this, [this](const ns::Notification& n) { OnHiddenMoreView(n.name); }, KVXNotifi_HiddenMoreView);
  nc.addObserver(this, [this](const ns::Notification&) { OnChangeTheme(); }, KVXNotifi_ChangeTheme);
  nc.addObserver(this, [this](const ns::Notification&) { ReloadToolBar(); }, KVXNotifi_ChangeTabBarStatus);
  // Comes last because the layout reads the profile loaded above. The default empty frame returns
  // at once, so the buttons then wait for the first real frame. A subclass's setFrame or setSwitch
  // is not reached from this constructor.
  setFrame(frame);
}

// The observers capture a raw this, so they must be gone before the object is.
KVXUIToolBarView::~KVXUIToolBarView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

size_t KVXUIToolBarView::entryCount() const {
  auto p = KVXTabBarProfile::currentInstance();
  return p ? p->ayTabBarItem.size() : 0;
}

kvxUISwitch* KVXUIToolBarView::buttonAt(int64_t index) {
  return dynamic_cast<kvxUISwitch*>(viewWithTag(kTagButton + index));
}

void KVXUIToolBarView::setChecked(int64_t index, bool checked) {
  // Also absorbs the initial nPreSelectd_ of -1, so callers can uncheck the previous tab without
  // testing for one.
  if (index < 0 || static_cast<size_t>(index) >= entryCount()) return;
  if (auto* b = buttonAt(index)) markChecked(*b, checked);
}

void KVXUIToolBarView::markChecked(kvxUISwitch& b, bool checked) {
  b.setChecked(checked);
  // The open tab's name in the profile's selected colour, the others in its plain one.
  auto* name = dynamic_cast<ui::Label*>(b.viewWithTag(b.tag() + 3072));
  auto p = KVXTabBarProfile::currentInstance();
  if (!name || !p) return;
  int32_t rgb = checked ? p->nDrawNameColorSel : p->nDrawNameColor;
  // A colour of 0 or less counts as unset and falls back to grey, so a profile cannot ask for pure
  // black here.
  name->setTextColor(rgb > 0 ? colorWithRGBULong(static_cast<uint64_t>(rgb)) : cg::Color::rgb255(183, 183, 183));
}

void KVXUIToolBarView::setFrame(const cg::Rect& F) {
  if (F.isNull() || F.isEmpty()) return;
  KVXUIBaseView::setFrame(F);
  if (!pBackGroundView_) {
    pBackGroundView_ = std::make_shared<ui::ImageView>(bounds());
    pBackGroundView_->setImage(imageKvxNamed("KVXTabBarBG.png"));
    addSubview(pBackGroundView_);
  }
  pBackGroundView_->setFrame(bounds());
  auto p = KVXTabBarProfile::currentInstance();
  if (!p) return;
  if (uiToolBarViewIsPad()) {
    if (auto logo = imageKvxNamed("KVXLogo.png")) {
      auto* b = dynamic_cast<ui::Button*>(viewWithTag(kTagLogo));
      if (!b) {
        auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
        made->setTag(kTagLogo);
        made->showsTouchWhenHighlighted = true;
        made->setImage(logo, ui::ControlStateNormal);
        addSubview(made);
        b = made.get();
      }
      b->setFrame(cg::Rect(10, 0, logo->size().width, F.size.height));
    }
  }
  const auto count = static_cast<int64_t>(p->ayTabBarItem.size());
  int64_t n = p->nMaxDisplay > 0 ? std::min<int64_t>(p->nMaxDisplay, count) : count;
  if (n < 1) return;
  // Integer division: 320 wide with no margins and 5 tabs gives 64 each. The pad's 2 extra points
  // per tab can overrun the bar, which the end of the loop corrects.
  int64_t w0 = (static_cast<int64_t>(F.size.width - p->nMarginHead - p->nMarginTail)) / n;
  if (uiToolBarViewIsPad()) w0 += 2;
  double H = F.size.height;
  cg::Rect screen = cg::Rect(cg::Point(), cg::Size(dev::facts().screenSize.width, dev::facts().screenSize.height));
  // On a 375 by 812 screen the lowest 34 points stay free of buttons: a bar of 83 lays them out in
  // 49.
  if (F.size.height > 49 && screen.size.width == 375 && screen.size.height == 812) H = F.size.height - 34;
  double x = p->nMarginHead, w = static_cast<double>(w0);
  for (int64_t i = 0; i < n; ++i) {
    const auto& e = *p->ayTabBarItem[static_cast<size_t>(i)];
    int64_t t = kTagButton + i;
    cg::Rect r(x, 0, w, H);
    if (p->nDrawName == 0 && !uiToolBarViewIsPad()) {
      cg::Size s = e.ImgNormal ? e.ImgNormal->size() : cg::Size(w, H);
      // Without names the button shrinks to its image and is centred in the slot: a 30 by 30 image
      // in a 64 by 49 slot is inset by 17 and 9.5.
      r = cg::Rect(x + (w - s.width) / 2, (H - s.height) / 2, s.width, s.height);
    }
    // Must be read before CreateButton, which returns new and reused buttons alike; a new one
    // still has to be added as a subview.
    bool existed = viewWithTag(t) != nullptr;
    auto button = CreateButton(e, r, t);
    if (existed) setSwitch(*button, e);
    else addSubview(button);
    if (p->nSeperator != 0) {
      ui::View* sep = viewWithTag(t + 1024);
      if (!sep) {
        auto made = ui::View::make(cg::Rect());
        made->setTag(t + 1024);
        addSubview(made);
        sep = made.get();
      }
      sep->setFrame(cg::Rect(x + w - 1, 5, 1, H - 10));
      sep->setBackgroundColor(colorWithRGBULong(p->nSeperatorColor));
    }
    if (e.fYOffset > 0.000001) {
      cg::Point c = button->center();
      // CreateButton has just reset the frame, so the lift is applied once per layout and does not
      // build up over reloads.
      button->setCenter(cg::Point(c.x, c.y - e.fYOffset));
    }
    if (i == nSelected_) {
      // CreateButton leaves each button unchecked, so the selected one has to be marked again on
      // every layout.
      markChecked(*button, true);
      nPreSelectd_ = nSelected_;
    }
    x += static_cast<double>(w0);
    // Clips a slot that would cross the right edge. A 768-wide pad bar with 5 tabs and no margins
    // uses 155 per tab; the last starts at 620 and gets 148.
    w = x + static_cast<double>(w0) > F.size.width ? F.size.width - x : static_cast<double>(w0);
  }
}

std::shared_ptr<kvxUISwitch> KVXUIToolBarView::CreateButton(const KVXPageInfoItem& e, const cg::Rect& r, int64_t t) {
  std::shared_ptr<kvxUISwitch> b;
  if (auto* v = dynamic_cast<kvxUISwitch*>(viewWithTag(t))) {
    b = std::static_pointer_cast<kvxUISwitch>(v->shared_from_this());
  } else {
    b = std::make_shared<kvxUISwitch>();
    b->setTag(t);
    // Added on creation only; adding it on reuse too would make one tap run the handler once per
    // reload.
    b->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnPageInfoItem(c); }, ui::ControlEventTouchUpInside);
  }
  b->setFrame(r);
  auto p = KVXTabBarProfile::currentInstance();
  const bool drawName = p && p->nDrawName != 0;
  b->yesImage = e.nsImgSelected.empty() || uiToolBarViewIsPad() ? imageKvxNamed("kvx_footbarselectbg.png")
                                                   : imageKvxNamed(kvxStatusImageName(e.nsImgSelected, e.nStatus));
  auto normal = imageKvxNamed(kvxStatusImageName(e.nsImgNormal, e.nStatus));
  if (!drawName && !uiToolBarViewIsPad()) {
    b->noImage = normal;
    b->setChecked(false);
    return b;
  }
  b->setChecked(false);
  b->showsTouchWhenHighlighted = true;
  // The height less 4 is split into units: three for the icon and, with names, one for the label.
  // At height 49 with names u is 11.25, so a 30 by 30 icon keeps its size at y 1.875 and the label
  // starts at 33.75.
  double u = (r.size.height - 4) / (drawName ? 4 : 3);
  double iw = 0, ih = 0;
  if (normal) {
    cg::Size s = normal->size();
    // Scaled to three units high, but never wider than the button or the image itself.
    iw = std::min({s.height > 0 ? s.width * 3 * u / s.height : 0.0, r.size.width, s.width});
    ih = std::min(3 * u, s.height);
  }
  double iy = (3 * u - ih) / 2;
  if (iy <= 0) iy = 2;
  auto* icon = dynamic_cast<ui::ImageView*>(b->viewWithTag(t + 2048));
  if (!icon) {
    auto made = std::make_shared<ui::ImageView>(cg::Rect());
    made->setTag(t + 2048);
    made->setBackgroundColor(cg::Color::clear());
    made->setUserInteractionEnabled(false);
    b->addSubview(made);
    icon = made.get();
  }
  icon->setImage(normal);
  icon->setFrame(cg::Rect((r.size.width - iw) / 2, iy, iw, ih));
  if (drawName && !uiToolBarViewIsPad() && !b->viewWithTag(t + 3072)) {
    auto label = std::make_shared<ui::Label>(cg::Rect(0, std::max(3 * u, iy + ih), r.size.width, u));
    label->setTag(t + 3072);
    label->setText(e.nsPageName);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setBackgroundColor(cg::Color::clear());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setFont(cg::Font(kvxDefaultBoldFontName, 12));
    label->setTextColor(cg::Color::rgb255(183, 183, 183));
    label->setUserInteractionEnabled(false);
    b->addSubview(label);
  }
  markChecked(*b, false);
  return b;
}

void KVXUIToolBarView::OnChangeTheme() {
  if (auto p = KVXTabBarProfile::currentInstance()) p->LoadTabBarItem();
  reload();
}

void KVXUIToolBarView::ReloadToolBar() {
  ns::Dictionary statuses;
  if (auto v = ns::readPlistFile(kvxTabbarStatusFilePath()); v && v->isDictionary()) statuses = v->dictionary();
  if (auto p = KVXTabBarProfile::currentInstance()) {
    for (size_t i = 0; i < p->ayTabBarItem.size(); ++i) {
      // Keys count from 1, so entry 0 reads "tab1". A missing key, or a file that can't be read as
      // a dictionary, resets the status to 0 and brings back the plain image.
      const ns::Value* st = statuses.find("tab" + std::to_string(i + 1));
      p->ayTabBarItem[i]->nStatus = st ? static_cast<int32_t>(st->intValue()) : 0;
    }
  }
  reload();
}

int64_t KVXUIToolBarView::GetTabItemIndexByName(std::string_view name) const {
  auto p = KVXTabBarProfile::currentInstance();
  return p ? p->GetTabItemIndexByName(name) : -1;
}
int64_t KVXUIToolBarView::GetTabItemIndexByID(uint32_t pageID) const {
  auto p = KVXTabBarProfile::currentInstance();
  return p ? p->GetTabItemIndexByID(pageID) : -1;
}
bool KVXUIToolBarView::OnDealToolBarByName(std::string_view name) {
  return OnDealToolBarAtIndex(GetTabItemIndexByName(name), ns::Value());
}

bool KVXUIToolBarView::OnDealToolBarAtIndex(int64_t k, const ns::Value& options) {
  if (k < 0) return false;
  bool ok = true;
  // No delegate, or one that answers nullopt, counts as consent. The delegate is asked before any
  // selection state changes, so a refusal leaves both indexes as they were.
  if (auto d = toolDelegate()) ok = d->didSelectItemAtIndex(k, options).value_or(true);
  if (!ok) {
    setChecked(k, false);
    return false;
  }
  if (k != nPreSelectd_) {
    nSelected_ = k;
    // Going from tab 0 to tab 2 unchecks 0, checks 2 and leaves both indexes at 2. nPreSelectd_
    // must move last, as it still names the button to uncheck.
    setChecked(nPreSelectd_, false);
    setChecked(k, true);
    nPreSelectd_ = k;
  } else {
    setChecked(k, true);
  }
  return true;
}

void KVXUIToolBarView::OnPageInfoItem(ui::Control& button) {
  int64_t k = button.tag() - kTagButton;
  // Emptied before the delegate runs and refilled at the end from the navigation controller
  // current by then. The more entry returns early and leaves the list empty.
  kvxCurrentNavScreens().clear();
  if (k < 0) {
    OnDealToolBarAtIndex(k, ns::Value());
    return;
  }
  auto p = KVXTabBarProfile::currentInstance();
  if (p && static_cast<size_t>(k) < p->ayTabBarItem.size()) {
    uint32_t page = p->ayTabBarItem[static_cast<size_t>(k)]->nPageID;
    if (page == kPageMore) {
      auto d = toolDelegate();
      if (d && d->respondsToDidSelectMoreView()) {
        setChecked(nPreSelectd_, false);
        // The more button stands chosen while its panel is open (the panel's close undoes it).
        setChecked(k, true);
        // nPreSelectd_ keeps the tab that was open. This is set before the delegate call, so a
        // hide notification sent during that call already sees the two differ.
        nSelected_ = k;
        d->didSelectMoreView();
      }
      return;
    }
    // Popping to the root depends on the selection being accepted; a refused tap leaves the
    // navigation stack alone.
    if (OnDealToolBarAtIndex(k, ns::Value()) && (page == 0x10001 || page == 0x10016)) {
      if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(true);
    }
  } else {
    OnDealToolBarAtIndex(k, ns::Value());
  }
  if (auto nav = kvxCurrentNavController()) kvxCurrentNavScreens() = nav->viewControllers();
}

void KVXUIToolBarView::OnHiddenMoreView(const std::string& name) {
  if (name != KVXNotifi_HiddenMoreView) return;
  // With tab 1 open and the more entry at 4, the indexes are 1 and 4, so button 1 is checked again
  // and 4 unchecked. Equal indexes mean there is no mark to move.
  if (nPreSelectd_ != nSelected_) {
    setChecked(nPreSelectd_, true);
    setChecked(nSelected_, false);
  }
}
