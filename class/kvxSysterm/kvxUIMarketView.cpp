/*
 * Turns one level of the market menu into a scrollable row of buttons and reports taps to the
 * view's delegate. SetMarketData filters the entries and fills two parallel lists, ayBtn and
 * ayMarketData, where a button's tag minus kFirstTag is the index of its entry. The buttons appear
 * with the next setFrame, which sizes the scroll view and then calls the virtual layoutButtons. A
 * tap runs OnButton and OnDefaultMenu; marking goes through setSelBtIndex, which scrolls by the
 * step the last layout left in nWidth.
 */
#include "kvxUIMarketView.h"

#include <algorithm>

#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUISwitch.h"

namespace {

std::vector<std::string> marketFields(const ns::Value& entry) {
  const ns::Dictionary* d = entry.ifDictionary();
  const ns::Value* data = d ? d->find("MenuData") : nullptr;
  if (!data || !data->isText()) return {};
  return ns::componentsSeparatedByString(data->text(), "|");
}

// The size test comes first because back() on an empty list is undefined, and marketFields returns
// an empty list for a malformed entry.
bool marketEntryShown(const std::vector<std::string>& f) {
  return f.size() > 9 && !ns::equalsIgnoreCase(f.back(), "F");
}

}  // namespace

kvxUIMarketView::kvxUIMarketView(const cg::Rect& frame) : KVXUIBaseView(frame) {}

kvxUINewMarketView::kvxUINewMarketView(const cg::Rect& frame) : kvxUIMarketView(frame) { nWidth = 80; }

// Measures in the font makeButton gives the base strip's titles. The wide box leaves a menu title
// on one line; a narrow one could wrap it and report too small a width.
cg::Size kvxUIMarketView::sizeToContent(const std::string& text) {
  return cg::sizeWithFont(text, cg::Font("HelveticaNeue", 12), cg::Size(1500, 1500), cg::LineBreakMode::WordWrap);
}

std::shared_ptr<kvxUISwitch> kvxUIMarketView::makeButton(const std::string& title) {
  auto b = kvxUISwitch::init();
  b->switched = false;
  b->yestitle = b->notitle = title;
  b->showsTouchWhenHighlighted = true;
  b->yesImage = imageKvxNamed("KVXMarketButtonBackSmallH.png");
  b->noImage = imageKvxNamed("KVXMarketButtonBackSmall.png");
  b->pNormalColor = b->pUnCheckedColor = cg::Color::white();
  b->fontSize = 12;
  b->titleLabel()->setFont(cg::Font("HelveticaNeue", 12));
  b->setChecked(false);
  return b;
}

std::shared_ptr<kvxUISwitch> kvxUINewMarketView::makeButton(const std::string& title) {
  auto b = kvxUISwitch::init();
  b->switched = false;
  b->yestitle = b->notitle = title;
  b->showsTouchWhenHighlighted = true;
  b->yesImage = imageKvxNamed(nsHightLightImage);
  b->noImage = imageKvxNamed(nsNormalImage);
  b->bUnderLine = false;
  b->fontSize = 13;
  b->titleLabel()->setFont(cg::Font("HelveticaNeue", 13));
  b->setChecked(false);
  return b;
}

// Hidden entries are skipped in both lists at once, so tags stay consecutive: of A, a hidden B and
// C, C gets tag 1026 and index 1. A menu without a "tradelist" array leaves the strip empty.
void kvxUIMarketView::SetMarketData(const ns::Dictionary& menu) {
  for (const auto& b : ayBtn) b->removeFromSuperview();
  ayBtn.clear();
  ayMarketData.clear();
  const ns::Value* list = menu.find("tradelist");
  if (!list || !list->isArray()) return;
  for (const ns::Value& entry : list->array()) {
    auto f = marketFields(entry);
    if (!marketEntryShown(f)) continue;
    auto b = makeButton(f[1]);
    b->setTag(kFirstTag + static_cast<int64_t>(ayBtn.size()));
    ayBtn.push_back(b);
    ayMarketData.push_back(entry);
  }
}

void kvxUIMarketView::setUpScrollView(const cg::Rect& frame) {
  const cg::Rect inner(0, 0, frame.size.width, frame.size.height);
  if (!pScrollView) {
    pScrollView = ui::View::make<ui::ScrollView>(inner);
    pScrollView->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
    pScrollView->directionalLockEnabled = true;
    pScrollView->setBackgroundColor(cg::Color::clear());
    pScrollView->setContentSize(inner.size);
    addSubview(pScrollView);
  } else {
    pScrollView->setFrame(inner);
  }
  pScrollView->showsHorizontalScrollIndicator = true;
  pScrollView->showsVerticalScrollIndicator = false;
  pScrollView->alwaysBounceHorizontal = true;
  pScrollView->alwaysBounceVertical = false;
}

void kvxUIMarketView::addButtonIfNew(const std::shared_ptr<kvxUISwitch>& b) {
  // setFrame comes here again for buttons already in place; without this test each pass would add
  // another target and one tap would be reported several times.
  if (b->superview().get() == pScrollView.get()) return;
  // The strip owns the button through ayBtn, so a strong pointer to the strip in the button's
  // handler would form a cycle and neither would be freed.
  std::weak_ptr<kvxUIMarketView> self = std::static_pointer_cast<kvxUIMarketView>(shared_from_this());
  b->addTarget(this, [self, raw = b.get()](ui::Control&, const ui::Event*) {
    if (auto s = self.lock()) s->OnButton(raw);
  }, ui::ControlEventTouchUpInside);
  pScrollView->addSubview(b);
}

void kvxUIMarketView::setFrame(const cg::Rect& frame) {
  KVXUIBaseView::setFrame(frame);
  // The strip is made by its owner before it is shared; its buttons come with the first
  // frame it gets once it is.
  if (weak_from_this().expired()) return;
  setUpScrollView(frame);
  layoutButtons(frame);
}

void kvxUIMarketView::layoutButtons(const cg::Rect& frame) {
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  const double W = frame.size.width, H = frame.size.height;
  const int64_t n = static_cast<int64_t>(ayBtn.size());
  if (nWidth <= 9) nWidth = 90;
  // Few entries share the full width: three at 90 take 270 of 320, so the step becomes 320 / 3 =
  // 106. Six take 540, so the step stays 90 and the row scrolls.
  if (n > 0 && n * nWidth < W) nWidth = static_cast<int64_t>(W / static_cast<double>(n));
  double x = 4;
  for (const auto& b : ayBtn) {
    double width = std::max(static_cast<double>(nWidth - 2), sizeToContent(b->currentTitle()).width);
    b->setFrame(cg::Rect(x, (H - 30) / 2, width, 30));
    addButtonIfNew(b);
    // A title wider than its button raises the step for the buttons after it too: a measured 170.5
    // gives a step of 172 and a next button at least 170 wide.
    nWidth = static_cast<int64_t>(width) + 2;
    x += static_cast<double>(nWidth);
  }
  pScrollView->setContentSize(cg::Size(std::max(static_cast<double>(n * nWidth + 4), W), H));
}

void kvxUINewMarketView::layoutButtons(const cg::Rect& frame) {
  if (clBackColor) setBackgroundColor(*clBackColor);
  const double W = frame.size.width, H = frame.size.height;
  const int64_t n = static_cast<int64_t>(ayBtn.size());
  nWidth = 80;
  // Takes n + 1 gaps of 5 off before dividing, so the result can fall below 80: four entries in
  // 330 give (330 - 25) / 4 = 76. Titles are not measured here.
  if (n > 0 && 80 * n < W) nWidth = static_cast<int64_t>((W - static_cast<double>(5 * n + 5)) / static_cast<double>(n));
  double x = 4;
  for (const auto& b : ayBtn) {
    b->setFrame(cg::Rect(x, std::max(H - 30, 2.0), static_cast<double>(nWidth), 30));
    addButtonIfNew(b);
    x += static_cast<double>(nWidth + 5);
  }
  // Each layout returns to the start, so a mark that should stay in view has to be set after
  // setFrame.
  pScrollView->setContentOffset(cg::Point(0, 0), true);
  pScrollView->setContentSize(cg::Size(std::max(static_cast<double>((nWidth + 5) * n + 4), W), H));
}

// The key is kept even when no entry matches or the strip is still empty. An empty strip returns
// 0, the same value as a match on the first entry.
int64_t kvxUIMarketView::setSelBtIndex(const std::string& key) {
  if (!key.empty()) nsCurSel = key;
  if (ayMarketData.empty() || ayBtn.empty() || key.empty()) return 0;
  int64_t found = -1;
  for (size_t i = 0; i < ayMarketData.size(); ++i) {
    auto f = marketFields(ayMarketData[i]);
    if (f.size() < 3) return 0;
    // A parameter may hold a "#" itself, so the joined text is compared whole instead of splitting
    // the key.
    if (f.size() > 3 && f[3] + "#" + f[0] == key) {
      found = static_cast<int64_t>(i);
      if (i < ayBtn.size()) setBtHImage(ayBtn[i].get());
      break;
    }
  }
  const double F = frame().size.width;
  if (pScrollView) {
    // Scrolls once the entry's left edge, counted in steps, reaches the view's width, and puts
    // that edge mid-view: index 4 at step 90 in 320 gives 360 - 160 = 200, while index 2 at 180
    // goes back to 0.
    if (found >= 0 && F <= static_cast<double>(nWidth * found))
      pScrollView->setContentOffset(cg::Point(static_cast<double>(found * nWidth) - F / 2, 0), true);
    else
      pScrollView->setContentOffset(cg::Point(0, 0), true);
  }
  return found;
}

void kvxUIMarketView::setBtHImage(kvxUISwitch* button) {
  if (!button) return;
  button->setChecked(true);
  if (button->tag() == perBtTag) return;
  for (const auto& b : ayBtn)
    if (b.get() != button && b->checked) b->setChecked(false);
  perBtTag = button->tag();
}

void kvxUIMarketView::OnButton(kvxUISwitch* button) {
  if (button) OnDefaultMenu(button->tag() - kFirstTag);
}

void kvxUIMarketView::OnDefaultMenu(int64_t index) {
  // The sign is tested before the cast, since a negative index would turn into a huge size_t.
  if (index < 0 || static_cast<size_t>(index) >= ayMarketData.size()) return;
  const ns::Value& entry = ayMarketData[static_cast<size_t>(index)];
  auto f = marketFields(entry);
  if (f.size() <= 9) return;
  ns::Dictionary selection{{"kvxTitle", ns::Value(f[1])},
                           {"kvxParam", ns::Value(f[3])},
                           {"kvxMsgType", ns::Value(f[2])},
                           {"kvxMenuData", entry.dictionary().get("MenuData")}};
  if (auto* d = dynamic_cast<kvxUIMarketDelegate*>(pDelegate().get()))
    d->kvxUIMarket_DidSelectMarket(*this, selection, entry.dictionary());
}
