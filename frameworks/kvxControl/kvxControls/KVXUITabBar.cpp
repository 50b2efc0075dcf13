/*
 * Lays out, draws and hit-tests a row of items and animates the tapped one. InitDrawRect supplies
 * the slot geometry to both drawRect and GetPointAtIndex, so drawing and tapping agree. A touch
 * moves the selection, then either enters drag mode or, with a live delegate, starts a chain of
 * one-shot timers whose steps advance moveOffset and redraw.
 */
#include "KVXUITabBar.h"

#include <chrono>

#include "dispatch/Queue.h"
#include "graphics/Context.h"
#include "kvxUIImagePrivate.h"
#include "ui/Gesture.h"

namespace {
// Offsets handed to DrawInRect, indexed by moveOffset % 17; the modulus must match the table's
// length.
constexpr int kBounce[17] = {0, -1, -2, -3, -4, -5, -6, -5, -4, -3, -2, -1, 0, 1, 2, 1, 0};
}

KVXUITabBar::KVXUITabBar(const cg::Rect& frame) : ui::TabBar(frame) {}
KVXUITabBar::~KVXUITabBar() { *alive_ = false; }

void KVXUITabBar::SetItemList(std::vector<std::shared_ptr<KVXUITabBarItem>> items) {
  ayItemList_ = std::move(items);
  setNeedsDisplay();
}

int64_t KVXUITabBar::GetDisplayCount() const {
  auto n = static_cast<int64_t>(ayItemList_.size());
  return maxDisplay > 0 && maxDisplay <= n ? maxDisplay : n;
}

cg::Rect KVXUITabBar::InitDrawRect(int64_t* spacing, int64_t* width) const {
  auto p = KVXTabBarProfile::currentInstance();
  int64_t head = p ? p->nMarginHead : 0, tail = p ? p->nMarginTail : 0;
  int64_t n = GetDisplayCount();
  int64_t w = p && p->nFixedIconWidth >= 10 ? p->nFixedIconWidth : 64;
  // On a 320-wide bar with no margins, four 64-wide slots leave 64 for 5 gaps: s is 12 and the
  // slots start at 12, 88, 164 and 240. An empty bar divides by 1, not 0.
  int64_t freeWidth = (static_cast<int64_t>(bounds().size.width) - head - tail) - n * w;
  int64_t s = freeWidth > 0 ? freeWidth / (n + 1) : 0;
  if (spacing) *spacing = s;
  if (width) *width = w;
  return cg::Rect(static_cast<double>(head + s), 0, static_cast<double>(w), bounds().size.height);
}

int64_t KVXUITabBar::GetPointAtIndex(cg::Point pt) const {
  int64_t s = 0, w = 0;
  cg::Rect first = InitDrawRect(&s, &w);
  auto p = KVXTabBarProfile::currentInstance();
  double head = p ? p->nMarginHead : 0;
  int64_t n = std::min<int64_t>(GetDisplayCount(), static_cast<int64_t>(ayItemList_.size()));
  for (int64_t i = 0; i < n; ++i) {
    double x = first.origin.x + static_cast<double>(i * (w + s));
    // The first match wins, so neighbours split the gap between them; y is not tested. With slots
    // at 12 and 88, width 64 and spacing 12, x = 81 gives 0 and x = 82 gives 1.
    if (pt.x > head && pt.x < x + static_cast<double>(w) + static_cast<double>(s) / 2) return i;
  }
  return -1;
}

void KVXUITabBar::ChangeSelect(int64_t index) {
  if (index == selectIndex) return;
  preSelIndex = selectIndex;
  selectIndex = index;
  setNeedsDisplay();
}

void KVXUITabBar::UndoSelect() {
  selectIndex = preSelIndex;
  setNeedsDisplay();
}

void KVXUITabBar::drawRect(const cg::Rect& r) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  if (auto bg = imageKvxNamed("KVXTabBarBG.png")) ctx->drawImage(*bg, r);
  int64_t s = 0, w = 0;
  cg::Rect first = InitDrawRect(&s, &w);
  if (auto logo = imageKvxNamed("KVXLogo.png")) {
    cg::Size ls = logo->size();
    rectLogo = cg::Rect(10, first.size.height > ls.height ? first.size.height - ls.height : 0, ls.width, ls.height);
    ctx->drawImage(*logo, rectLogo);
  }
  int64_t n = std::min<int64_t>(GetDisplayCount(), static_cast<int64_t>(ayItemList_.size()));
  for (int64_t i = 0; i < n; ++i) {
    auto& item = ayItemList_[static_cast<size_t>(i)];
    if (!item) continue;
    cg::Rect slot = first;
    slot.origin.x += static_cast<double>(i * (w + s));
    item->drawRect = slot;
    if (i == selectIndex && bMoveing && bDragged) slot.origin.x = movingPoint.x;
    int32_t offset = i == moveClick && moveOffset > 0 ? kBounce[moveOffset % 17] : 0;
    item->DrawInRect(offset, slot, i == selectIndex);
  }
}

void KVXUITabBar::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (ayItemList_.empty() || touches.empty()) return;
  int64_t hit = GetPointAtIndex((*touches.begin())->locationInView(this));
  if (hit < 0) return;
  // Saved even when the same item is hit, which makes IsSelectTheSameItem true, and before the
  // delegate runs, so that it can call UndoSelect.
  preSelIndex = selectIndex;
  selectIndex = moveClick = hit;
  setNeedsDisplay();
  auto p = KVXTabBarProfile::currentInstance();
  if (p && p->nHandleMove != 0) {
    bDragged = true;
    bMoveing = false;
    return;
  }
  if (auto d = delegate_.lock()) {
    moveOffset = 0;
    StartMovieTimer();
    d->tabBarItemClicked(*ayItemList_[static_cast<size_t>(hit)]);
  }
}

void KVXUITabBar::StartMovieTimer() {
  EndMovieTimer();
  uint64_t serial = timerSerial_ = ++nextSerial_;
  std::weak_ptr<bool> alive = alive_;
  gcd::after(std::chrono::milliseconds(50), gcd::mainQueue(), [this, serial, alive] {
    // Expiry is tested first because the block holds a raw this. A different serial means the
    // timer was ended or restarted meanwhile.
    if (alive.expired() || timerSerial_ != serial) return;
    OnMoved();
  });
}

void KVXUITabBar::OnMoved() {
  EndMovieTimer();
  ++moveOffset;
  setNeedsDisplay();
  // Steps 1 to 50 reschedule and step 51 stops: three rounds of the 17 offsets, about 2.5 seconds.
  if (moveOffset <= 50) StartMovieTimer();
  else moveOffset = 0;
}

void KVXUITabBar::EndMovieTimer() { timerSerial_ = 0; }
