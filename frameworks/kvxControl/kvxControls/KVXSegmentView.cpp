/*
 * Shows a row of buttons with an underline that slides to the selected one, and wraps such a row
 * in a themed bar. A tap runs btnAction, which stores the index, restyles the buttons and then
 * tells the delegate; inside the bar that delegate is the bar itself, which passes the index on
 * with itself as sender. Selecting from code restyles in the same way but tells no delegate.
 * btnArray and ayTitle run in parallel, and a button's tag is 100 plus its index. layoutSubviews
 * settles the frames before restyling, because the underline is placed from them.
 */
#include "KVXSegmentView.h"

#include <cmath>

#include "foundation/Text.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIViewPrivate.h"

KVXSegmentView::KVXSegmentView() : ui::View(cg::Rect()) {}

KVXSegmentView::~KVXSegmentView() { kvxDelegate_.reset(); }

std::shared_ptr<KVXSegmentView> KVXSegmentView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<KVXSegmentView>();
  v->setFrame(frame);
  return v;
}

std::shared_ptr<KVXSegmentView> KVXSegmentView::initWithFrame(const cg::Rect& frame,
                                                              const std::vector<std::string>& titles) {
  // makeButton calls shared_from_this, so the view must already be owned by a shared_ptr; that is
  // why the buttons are not made in the constructor.
  auto v = initWithFrame(frame);
  float w = titles.empty() ? 0.0f : static_cast<float>(frame.size.width) / static_cast<float>(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    v->btnArray.push_back(v->makeButton(titles[i], i, w));
    v->ayTitle.push_back(titles[i]);
  }
  v->selView = std::make_shared<ui::View>();
  // The underline lies over the buttons, so it must let touches through to them.
  v->selView->setUserInteractionEnabled(false);
  v->addSubview(v->selView);
  return v;
}

std::shared_ptr<ui::Button> KVXSegmentView::makeButton(const std::string& title, size_t i, double w) {
  auto b = std::make_shared<ui::Button>();
  b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  b->setFrame(cg::Rect(static_cast<double>(i) * w, 0, w, bounds().size.height));
  b->setTag(100 + static_cast<int64_t>(i));
  b->setTitle(title, ui::ControlStateNormal);
  // The view owns the button and the button owns this handler, so a strong pointer here would keep
  // the view alive for ever.
  std::weak_ptr<KVXSegmentView> weak = std::static_pointer_cast<KVXSegmentView>(shared_from_this());
  b->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
    if (auto s = weak.lock()) s->btnAction(static_cast<ui::Button&>(c));
  }, ui::ControlEventTouchUpInside);
  setBtnAttributes(*b, title);
  addSubview(b);
  return b;
}

// An empty list is ignored and the present buttons stay. An equal count reuses the buttons and any
// other count rebuilds them. The selected index is not changed, so after a shorter list it may lie
// past the end until another is set.
void KVXSegmentView::SetSegmentViewItems(const std::vector<std::string>& titles) {
  if (titles.empty()) return;
  bool keep = titles.size() == btnArray.size();
  if (!keep) {
    for (const auto& b : btnArray) b->removeFromSuperview();
    btnArray.clear();
  }
  ayTitle = titles;
  double w = bounds().size.width / static_cast<double>(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    std::shared_ptr<ui::Button> b;
    if (keep) {
      b = btnArray[i];
      b->setFrame(cg::Rect(static_cast<double>(i) * w, 0, w, bounds().size.height));
      b->setTitle(titles[i], ui::ControlStateNormal);
      setBtnAttributes(*b, titles[i]);
    } else {
      b = makeButton(titles[i], i, w);
      btnArray.push_back(b);
    }
    if (bSepLine) {
      b->layer()->setBorderWidth(0.5);
      b->layer()->setBorderColor(borderColor);
    }
  }
  // Rebuilt buttons were added above the underline and would cover it.
  if (selView) bringSubviewToFront(selView.get());
}

void KVXSegmentView::setCurrentSelected(uint64_t index) {
  currentSelected_ = index;
  updateBtnStates(index);
}

// Gives nullptr when the index lies past the buttons, as it does with no buttons at all.
ui::Button* KVXSegmentView::GetCurrentSelBtn() const {
  return currentSelected_ < btnArray.size() ? btnArray[currentSelected_].get() : nullptr;
}

// Starts from the titles in ayTitle, not from what the buttons show at the moment.
void KVXSegmentView::reducedTitle() {
  for (size_t i = 0; i < btnArray.size() && i < ayTitle.size(); ++i) {
    setKvxTitle(*btnArray[i], ayTitle[i]);
    setBtnAttributes(*btnArray[i], ayTitle[i]);
  }
}

void KVXSegmentView::btnAction(ui::Button& button) {
  // The delegate may drop the last reference to this view, so it is held until the call returns.
  auto keep = shared_from_this();
  setCurrentSelected(static_cast<uint64_t>(button.tag() - 100));
  if (auto d = kvxDelegate_.lock()) d->kvxSegmentView_didSelectAtIndex(*this, static_cast<int64_t>(currentSelected_));
}

// Shares the width evenly, or by text width when the texts fit. With a width of 300 and texts of
// 40, 60 and 80, the 120 left over gives each button 40 more: 80, 100 and 120. If the texts
// together need the full width or more, the even shares stay.
void KVXSegmentView::layoutSubviews() {
  ui::View::layoutSubviews();
  if (btnArray.empty()) return;
  size_t n = btnArray.size();
  double W = bounds().size.width, H = bounds().size.height;
  float w = static_cast<float>(W) / static_cast<float>(n);
  std::vector<int64_t> widths;
  bool fitted = false;
  for (const auto& b : btnArray) {
    int64_t tw = static_cast<int64_t>(
        kvxSizeWithFont(b->titleForState(ui::ControlStateNormal).value_or(""), b->titleLabel()->font()).width);
    widths.push_back(tw);
    if (tw != static_cast<int64_t>(w)) fitted = true;
  }
  // Emptied on each pass, since its size tells the loop below whether fitted widths apply.
  ajustWidthArray.clear();
  double extra = 0;
  if (fitted) {
    double S = 0;
    for (int64_t x : widths) S += static_cast<double>(x);
    if (S < W) {
      ajustWidthArray = widths;
      extra = (W - S) / static_cast<double>(n);
    }
  }
  double right = 0;
  for (size_t i = 0; i < n; ++i) {
    auto& b = btnArray[i];
    b->setFrame(cg::Rect(static_cast<double>(i) * w, 0, w, H));
    if (ajustWidthArray.size() == n) {
      b->setFrame(cg::Rect(right, 0, static_cast<double>(ajustWidthArray[i]) + extra, H));
      // Each fitted button starts where the last one ended, as the widths differ.
      right = b->frame().origin.x + b->frame().size.width;
    }
    if (bSepLine) {
      b->layer()->setBorderWidth(0.5);
      b->layer()->setBorderColor(borderColor);
    }
  }
  // Must follow the frame changes, or the underline would stay at the old place.
  updateBtnStates(currentSelected_);
}

// Restyles every button for selected index k and moves the underline below button k. An index past
// the end deselects them all and leaves the underline where it was.
void KVXSegmentView::updateBtnStates(uint64_t k) {
  double n = static_cast<double>(btnArray.size());
  for (size_t i = 0; i < btnArray.size(); ++i) {
    auto& b = btnArray[i];
    std::string title = b->titleForState(ui::ControlStateNormal).value_or("");
    if (i != k) {
      b->titleLabel()->setFont(normalFont);
      b->setSelected(false);
      // With no colour set, the button keeps the background it has.
      if (color) b->setBackgroundColor(*color);
      setBtnAttributes(*b, title);
      continue;
    }
    b->setSelected(true);
    if (selectedColor) b->setBackgroundColor(*selectedColor);
    b->titleLabel()->setFont(selectedFont);
    cg::Rect bf = b->frame();
    // Before the first layout a button may have no size, so the underline waits for the next pass.
    if (bf.size.width <= 0 || bf.size.height <= 0 || !selView) continue;
    std::string selTitle = b->titleForState(ui::ControlStateSelected).value_or(title);
    double tw = kvxSizeWithFont(selTitle, selectedFont).width;
    double bw = bf.size.width;
    // The underline is wider than the text when there is room. With 2 buttons of 160 and a text of
    // 30 it is 30 + (160 - 60) / 3, about 63. With 3 buttons of 100 and a text of 40 the sum gives
    // 35, so the minimum of 42 applies.
    double u = tw + (bw - n * tw) / (n + 1);
    if (u < std::trunc(tw) + 2) u = std::trunc(tw) + 2;
    // Centred on the button, 2 high, and raised by the border width so that the border does not
    // run through it.
    cg::Rect r(bf.origin.x + (bw - u) / 2, bf.origin.y + bf.size.height - 2 - b->layer()->borderWidth(), u, 2);
    if (u > bw) {
      r.size.width = bw - 5;
      r.origin.x += 2;
    }
    cg::Rect now = selView->frame();
    // The first placement is set directly; otherwise the underline would grow out of an empty
    // frame during the animation.
    if (now.size.width <= 0 || now.size.height <= 0) selView->setFrame(r);
    ui::View::beginAnimations("kvxSegmentUnderline");
    ui::View::setAnimationDuration(0.2);
    selView->setFrame(r);
    ui::View::commitAnimations();
    selView->setBackgroundColor(selTextolor);
    setBtnAttributes(*b, title);
  }
}

void KVXSegmentView::setColor(std::optional<cg::Color> c) {
  color = std::move(c);
  for (size_t i = 0; i < btnArray.size(); ++i) {
    // The selected button keeps its own colour, so changing the normal one does not hide the
    // selection.
    if (i == currentSelected_) {
      if (selectedColor) btnArray[i]->setBackgroundColor(*selectedColor);
    } else if (color) {
      btnArray[i]->setBackgroundColor(*color);
    }
  }
}

void KVXSegmentView::setTextColor(const cg::Color& c) {
  textColor = c;
  for (const auto& b : btnArray) b->setTitleColor(c, ui::ControlStateNormal);
}

void KVXSegmentView::setSelTextolor(const cg::Color& c) {
  selTextolor = c;
  for (const auto& b : btnArray) b->setTitleColor(c, ui::ControlStateSelected);
  // The underline shares the colour of the selected title.
  if (selView) selView->setBackgroundColor(c);
}

void KVXSegmentView::setTextFont(const cg::Font& f) {
  normalFont = f;
  // The selected font follows the size of f, or 15 when f has none. The loop below gives f to
  // every button, so the selected one gets selectedFont back only at the next updateBtnStates.
  selectedFont = cg::Font("HelveticaNeue", f.pointSize() > 0 ? f.pointSize() : 15);
  for (const auto& b : btnArray) b->titleLabel()->setFont(f);
}

void KVXSegmentView::setBorderWidth(double w) {
  borderWidth = w;
  layer()->setBorderWidth(w);
  for (const auto& s : sepArray) s->layer()->setBorderWidth(w);
}

void KVXSegmentView::setBorderColor(const cg::Color& c) {
  borderColor = c;
  layer()->setBorderColor(c);
  for (const auto& s : sepArray) s->setBackgroundColor(c);
}

// Shows the marker character smaller and raised within the title. It has to run again whenever a
// title changes.
void KVXSegmentView::setBtnAttributes(ui::Button& button, const std::string& title) {
  size_t at = title.find(kvxSegmentMarker);
  if (at == std::string::npos) {
    // Clears the styled text that an earlier title with the marker may have left.
    button.setAttributedTitle(std::nullopt, ui::ControlStateNormal);
    return;
  }
  cg::Font small("HelveticaNeue", 9);
  cg::AttributedString a(title);
  cg::TextAttributes marker;
  marker.font = small;
  marker.baselineOffset = small.lineHeight() * 0.5 * 0.5;
  // The range counts UTF-16 units while find gives a byte offset: after "行情" the offset is 6 but
  // the position is 2.
  a.addAttributes(marker, ns::utf16Length(title.substr(0, at)), 1);
  button.setAttributedTitle(a, ui::ControlStateNormal);
}

// --- section bar ---------------------------------------------------------------------

KVXSegSectionView::~KVXSegSectionView() {
  kvxDelegate_.reset();
  ayItems.clear();
}

std::shared_ptr<KVXSegSectionView> KVXSegSectionView::initWithFrame(const cg::Rect& frame,
                                                                    const std::vector<std::string>& items,
                                                                    std::weak_ptr<kvxSegmentViewDelegate> delegate) {
  auto v = std::make_shared<KVXSegSectionView>();
  v->setFrame(frame);
  v->ayItems = items;
  v->kvxdelegate = std::move(delegate);
  v->setup();
  return v;
}

// Builds the inner control once; later calls do nothing. It needs shared ownership for
// shared_from_this, so initWithFrame calls it after make_shared.
void KVXSegSectionView::setup() {
  if (segControl) return;
  // Starts with an empty frame and gets its size in layoutSubviews, so no underline is placed
  // before then.
  segControl = KVXSegmentView::initWithFrame(cg::Rect(), ayItems);
  segControl->setBorderWidth(0);
  segControl->setTextFont(cg::Font("HelveticaNeue", 15));
  segControl->setBackgroundColor(cg::Color::clear());
  // The caller's delegate is kept here while the bar takes the delegate place in the control, so
  // taps pass through the bar.
  kvxDelegate_ = kvxdelegate;
  segControl->setKvxDelegate(std::static_pointer_cast<KVXSegSectionView>(shared_from_this()));
  // Comes after the font is set, so that the first button ends up with the selected font.
  segControl->setCurrentSelected(0);
  addSubview(segControl);
}

void KVXSegSectionView::SetSegmentViewItems(const std::vector<std::string>& titles) {
  // Stored even without a control, because setup builds the buttons from ayItems.
  ayItems = titles;
  if (!segControl) return;
  if (pBordColor) segControl->setBorderColor(*pBordColor);
  segControl->SetSegmentViewItems(titles);
}

int64_t KVXSegSectionView::getCurrentIndex() const {
  return segControl ? static_cast<int64_t>(segControl->currentSelected()) : -1;
}

// Moves the selection without telling the delegate; only a tap does that.
void KVXSegSectionView::setCurrentSelect(int64_t index) {
  if (!segControl) return;
  segControl->setSelTextolor(kvxColorFromText("255,180,21"));
  segControl->setCurrentSelected(static_cast<uint64_t>(index));
}

ui::Button* KVXSegSectionView::GetCurrentSelBtn() const { return segControl ? segControl->GetCurrentSelBtn() : nullptr; }

void KVXSegSectionView::setFontSize(double size) {
  if (segControl) segControl->setTextFont(cg::Font("HelveticaNeue", size > 0 ? size : 15));
}

// Only sets the flag; the separator borders are drawn at the next layout or change of items.
void KVXSegSectionView::setBSepLine(bool b) {
  bSepLine = b;
  if (segControl) segControl->bSepLine = b;
}

void KVXSegSectionView::kvxSegmentView_didSelectAtIndex(ui::View& sender, int64_t index) {
  // Answers its own control only, and replaces the sender so that the delegate sees the bar.
  if (&sender != segControl.get()) return;
  if (auto d = kvxDelegate_.lock()) d->kvxSegmentView_didSelectAtIndex(*this, index);
}

// Applies the colours on every pass, so a change of theme shows at the next layout. Colours set on
// the bar win over the theme, and colours set directly on segControl are overwritten here.
void KVXSegSectionView::layoutSubviews() {
  ui::View::layoutSubviews();
  setBackgroundColor(cg::Color::clear());
  if (!segControl) return;
  segControl->setFrame(cg::Rect(0, 0, bounds().size.width, bounds().size.height));
  segControl->setColor(clBackColor.value_or(kvxThemeBackgroundColorSection()));
  segControl->setSelectedColor(clBackColorSel.value_or(kvxThemeBackgroundColorSectionSel()));
  segControl->setTextColor(kvxThemeTextColorForSection());
  segControl->setSelTextolor(kvxColorFromText("255,180,21"));
  segControl->setBorderColor(pBordColor.value_or(kvxThemeBorderColorGrid()));
}
