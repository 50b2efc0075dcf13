/*
 * Builds a row of buttons from the text entries in ayData and places an indicator at the selected
 * one. setFrame does the building and placing, so entries and options must be set before it runs;
 * later calls reuse the buttons by tag. Taps and host calls both end in DealClickAtIndex, which
 * asks the delegate, updates the buttons, slides the indicator and then reports. Layout and clicks
 * share nDefaultSelectIndex, which is -1 after showNoSelection.
 */
#include "KVXTagView.h"

#include <algorithm>

#include "foundation/Text.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

// The frame given here reaches only the base class; no buttons exist until setFrame is called.
KVXTagView::KVXTagView(const cg::Rect& frame) : ui::View(frame) {}

cg::Font KVXTagView::titleFont() const {
  return cg::Font("HelveticaNeue", fFontSize > 0 ? fFontSize : kvxDefaultFontSize);
}

cg::Size KVXTagView::titleSize(const ui::Button& b) const {
  return kvxSizeWithFont(b.titleForState(ui::ControlStateNormal).value_or(""), titleFont());
}

void KVXTagView::setFrame(const cg::Rect& F) {
  // An empty frame is dropped before the base class sees it, so the bar keeps its former layout.
  if (F.size.width <= 0 || F.size.height <= 0) return;
  ui::View::setFrame(F);
  setBackgroundColor(clBackground.value_or(kvxThemeBackgroundColorTagView()));
  if (ayData.empty()) return;

  std::vector<std::vector<std::string>> entries;
  double S = 0;
  size_t f = 0;
  for (const auto& e : ayData) {
    entries.push_back(ns::componentsSeparatedByString(e, "|"));
    const auto& p = entries.back();
    // A non-empty fifth field is a fixed width, taken off before the rest is shared. In a bar of
    // 320 with three entries, one fixed at 80, the other two get (320 - 80) / 2 = 120 each.
    if (!e.empty() && p.size() >= 5 && !p[4].empty()) {
      S += ns::textDoubleValue(p[4]);
      ++f;
    }
  }
  size_t n = entries.size();
  // When every width is fixed, the plain remainder avoids a division by zero and serves only to
  // limit the indicator image.
  double dw = n > f ? (F.size.width - S) / static_cast<double>(n - f) : F.size.width - S;
  auto img = kvxNamedImage(nsSelectImage);
  selImageSize_ = img ? img->size() : cg::Size();
  cg::Size capped(std::min(selImageSize_.width, dw), selImageSize_.height);

  double x = 0;
  for (size_t j = 0; j < n; ++j) {
    const auto& p = entries[j];
    if (p.size() < 2) continue;
    bool fixed = !ayData[j].empty() && p.size() >= 5 && !p[4].empty();
    double w = fixed ? ns::textDoubleValue(p[4]) : dw;
    lastWidth_ = w;
    int64_t tag = ns::textIntegerValue(p[1]);
    std::shared_ptr<ui::Button> b;
    // Finding buttons by tag keeps a second layout from adding them again. Entries need distinct
    // tags, since two with the same one would share a button.
    for (const auto& sub : subviews())
      if (sub->tag() == tag && sub.get() != selectedSegmentLayer.get()) b = std::dynamic_pointer_cast<ui::Button>(sub);
    if (!b) {
      b = std::make_shared<ui::Button>();
      b->titleLabel()->setFont(titleFont());
      // The bar owns its buttons, so a strong reference in the handler would keep both alive for
      // ever. shared_from_this also requires that a shared_ptr owns the bar.
      std::weak_ptr<KVXTagView> weak = std::static_pointer_cast<KVXTagView>(shared_from_this());
      b->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
        if (auto s = weak.lock()) s->OnButtonClick(static_cast<ui::Button&>(c));
      }, ui::ControlEventTouchUpInside);
      addSubview(b);
      b->setTag(tag);
      ayButton.push_back(b);
    }
    if (p[0].size() >= 4 && p[0].compare(p[0].size() - 4, 4, ".png") == 0) setKvxBackgroundImage(*b, kvxNamedImage(p[0]));
    else setKvxTitle(*b, p[0]);
    b->setSelected(false);
    b->setTitleColor(clNormalText.value_or(kvxThemeTextColorTag()), ui::ControlStateNormal);
    b->setTitleColor(clSelText.value_or(kvxThemeTextColorTagSel()), ui::ControlStateSelected);
    if (static_cast<int64_t>(j) == nDefaultSelectIndex) b->setSelected(true);
    b->setFrame(cg::Rect(x, 1, w, F.size.height));
    x += w;
  }

  if (!selectedSegmentLayer) {
    selectedSegmentLayer = std::make_shared<ui::ImageView>();
    selectedSegmentLayer->setUserInteractionEnabled(false);
    addSubview(selectedSegmentLayer);
  }
  // Kept behind the buttons so that an indicator as large as a button does not cover its title.
  sendSubviewToBack(selectedSegmentLayer.get());
  if (bSelectAllBack || bUseImageSel) selectedSegmentLayer->setImage(img);
  else selectedSegmentLayer->setImage(kvxCreateImageWithColor(clSelText.value_or(kvxThemeTextColorTagSel())));

  int64_t k = nDefaultSelectIndex;
  cg::Rect r;
  if (k < 0 || k >= static_cast<int64_t>(ayButton.size())) {
    // An index of -1 puts the indicator left of the bar: with lastWidth_ 80 and an image 20 wide,
    // x is -80 + 30 = -50. Layout does not unhide it either.
    r = cg::Rect(lastWidth_ * static_cast<double>(k) + (lastWidth_ - capped.width) / 2, 0, capped.width, capped.height);
  } else {
    cg::Rect bf = ayButton[static_cast<size_t>(k)]->frame();
    if (bUseImageSel) r = cg::Rect(bf.midX() - capped.width / 2, 0, capped.width, capped.height);
    else if (bSelectAllBack) r = bf;
    else {
      double tw = titleSize(*ayButton[static_cast<size_t>(k)]).width;
      r = cg::Rect(bf.midX() - tw / 2, 0, tw, 2);
    }
  }
  r.origin.y = F.size.height - r.size.height;
  selectedSegmentLayer->setFrame(r);
}

void KVXTagView::OnButtonClick(ui::Button& button) {
  int64_t index = -1;
  for (size_t i = 0; i < ayButton.size(); ++i)
    if (ayButton[i].get() == &button) index = static_cast<int64_t>(i);
  DealClickAtIndex(index);
}

void KVXTagView::showNoSelection() {
  for (auto& b : ayButton) {
    b->setSelected(false);
    b->titleLabel()->setFont(titleFont());
  }
  nPreSelectIndex = nDefaultSelectIndex;
  nDefaultSelectIndex = -1;
  if (selectedSegmentLayer) selectedSegmentLayer->setHidden(true);
}

bool KVXTagView::DealClickAtIndex(int64_t a) {
  // The delegate may drop the last outside reference to the bar during its callbacks; this one
  // lasts until the method returns.
  auto keep = shared_from_this();
  // Stored before the delegate is asked, so after a veto it equals nDefaultSelectIndex.
  nPreSelectIndex = nDefaultSelectIndex;
  bool valid = a >= 0 && a < static_cast<int64_t>(ayButton.size());
  ui::Button* button = valid ? ayButton[static_cast<size_t>(a)].get() : nullptr;
  auto d = delegate_.lock();
  if (d)
    if (auto ok = d->kvxTagView_willSelectOnClick(*this, button, nDefaultSelectIndex); ok && !*ok) return false;
  for (size_t i = 0; i < ayButton.size(); ++i) {
    ayButton[i]->setSelected(static_cast<int64_t>(i) == a);
    ayButton[i]->titleLabel()->setFont(titleFont());
  }
  // An index outside the buttons keeps the old number and leaves the indicator alone, though all
  // buttons were just unselected; the delegate then receives a null button.
  if (valid) nDefaultSelectIndex = a;
  if (selectedSegmentLayer && button) {
    selectedSegmentLayer->setHidden(false);
    cg::Rect bf = button->frame();
    cg::Size size(std::min(selImageSize_.width, bf.size.width), std::min(selImageSize_.height, bounds().size.height));
    if (bSelectAllBack && !bUseImageSel) size = cg::Size(bf.size.width, bounds().size.height);
    else if (!bSelectAllBack && !bUseImageSel) size = cg::Size(titleSize(*button).width, 2);
    ui::View::beginAnimations("kvxTagSelect");
    ui::View::setAnimationDuration(0.2);
    selectedSegmentLayer->setFrame(
        cg::Rect(bf.midX() - size.width / 2, bounds().size.height - size.height, size.width, size.height));
    ui::View::commitAnimations();
  }
  if (d) d->kvxTagView_OnButtonClick(*this, button, nDefaultSelectIndex);
  return true;
}
