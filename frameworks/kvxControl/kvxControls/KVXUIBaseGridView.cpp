/*
 * Lays out a grid of four areas, a corner, a header, a fixed left part and a scrolling centre, and
 * keeps them in step. Scroll callbacks go through SetContentScrollView, which moves the other
 * areas; the end of a gesture goes to setScrollViewEnd, which may ask for another page and show a
 * short tip. KVXUIScrollView holds a drag to one axis, armed when a gesture starts and released
 * when it ends. Create grids with initWithFrame, since the constructor makes no areas.
 */
#include "KVXUIBaseGridView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/Device.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "ui/Window.h"

namespace {

bool isPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }
double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }

}  // namespace

// ---- KVXUIScrollView ----

KVXUIScrollView::KVXUIScrollView(const cg::Rect& frame) : ui::ScrollView(frame) {
  directionalLockEnabled = true;
  delaysContentTouches = true;
}

void KVXUIScrollView::CatchStarPoint() {
  // orientationScroll is -1 while the axis is undecided, 1 for horizontal, 2 for vertical and 0
  // when both are free. The offset stored here is what the later movement is measured from.
  orientationScroll = -1;
  starPointScroll_ = contentOffset();
}

void KVXUIScrollView::ReleaseStarPoint() {
  // With 0, later offsets pass on both axes until the next CatchStarPoint.
  orientationScroll = 0;
  starPointScroll_ = contentOffset();
}

void KVXUIScrollView::SetStarPoint(cg::Point p) {
  // The axis is chosen once per gesture; a later call must not change it halfway.
  if (!singleScroll || orientationScroll != -1) return;
  // Distances are cut to whole points and a tie counts as vertical. A move of (5, 3) gives 1,
  // while (0.6, 0.2) becomes 0 against 0 and gives 2.
  auto dx = static_cast<int64_t>(std::fabs(p.x - starPointScroll_.x));
  auto dy = static_cast<int64_t>(std::fabs(p.y - starPointScroll_.y));
  orientationScroll = dx > dy ? 1 : 2;
}

cg::Point KVXUIScrollView::lockedOffset(cg::Point p) {
  // A negative x is cut off even when singleScroll is off; y has no such limit here.
  if (p.x < 0) p.x = 0;
  if (singleScroll) {
    // The first offset after the start picks the axis and is itself corrected. From (0, 100), a
    // move to (12, 104) picks horizontal and returns (12, 100).
    if (orientationScroll == -1) SetStarPoint(p);
    if (orientationScroll == 2) p.x = starPointScroll_.x;
    if (orientationScroll == 1) p.y = starPointScroll_.y;
  }
  return p;
}

void KVXUIScrollView::contentOffsetChanged() {
  // Drags move the offset from inside the platform scroll view; keep them on their axis.
  if (correcting_) return;
  cg::Point p = lockedOffset(contentOffset());
  if (p == contentOffset()) return;
  // Writing the offset may report a change again; the flag makes that nested call return at once.
  // The base setter is enough because p has already been through lockedOffset.
  correcting_ = true;
  ui::ScrollView::setContentOffset(p);
  correcting_ = false;
}

void KVXUIScrollView::setContentOffset(cg::Point p) { ui::ScrollView::setContentOffset(lockedOffset(p)); }

void KVXUIScrollView::setContentOffset(cg::Point p, bool animated) {
  ui::ScrollView::setContentOffset(lockedOffset(p), animated);
}

bool KVXUIScrollView::touchesShouldBegin(const ui::TouchSet& touches, const ui::Event&, ui::View* contentView) {
  // The content view learns of the finger at once (the cell view highlights its row).
  if (contentView && !touches.empty()) {
    // Only the first touch is handed on, and the result of the method does not depend on it.
    const ns::Value touch{ns::ObjectRef(touches.front())};
    kvxperformSelector(contentView, ns::Value("doTouchShouldBegin:"), touch);
  }
  return true;
}

// ---- KVXUIBaseGridView ----

KVXUIBaseGridView::KVXUIBaseGridView(const cg::Rect& frame) : ui::View(frame) {
  // Off the pad, widths come from the screen and not from this view's frame: a screen 320 wide
  // gives columns of 80.
  nLeftCellWidth = isPad() ? 120 : screenWidth() / 4;
  nDefaultCellWidth = isPad() ? 105 : screenWidth() / 4;
}

std::shared_ptr<KVXUIBaseGridView> KVXUIBaseGridView::initWithFrame(const cg::Rect& frame) {
  auto v = std::make_shared<KVXUIBaseGridView>(frame);
  // Has to follow construction, because initdata calls shared_from_this and no shared_ptr owns the
  // object inside its constructor.
  v->initdata();
  return v;
}

void KVXUIBaseGridView::initdata() {
  // Runs on every call, whereas the areas below are made only if missing, so a repeated call
  // overwrites a header height set by the host.
  nTopViewHeight = nDefaultCellHeight_ * static_cast<double>(fixRowCount_) + 31;
  auto self = std::dynamic_pointer_cast<KVXUIBaseGridView>(shared_from_this());
  if (!topleftview) {
    topleftview = std::make_shared<ui::View>();
    topleftview->setBackgroundColor(cg::Color::clear());
    addSubview(topleftview);
  }
  if (!topview) {
    topview = std::make_shared<KVXUIScrollView>();
    // The header cannot be dragged and gets no delegate; it moves only when the centre moves it.
    topview->setScrollEnabled(false);
    topview->setBackgroundColor(cg::Color::clear());
    addSubview(topview);
  }
  if (!leftview) {
    leftview = std::make_shared<KVXUIScrollView>();
    leftview->showsHorizontalScrollIndicator = false;
    leftview->showsVerticalScrollIndicator = false;
    leftview->bounces = false;
    leftview->singleScroll = true;
    leftview->setDelegate(self);
    addSubview(leftview);
  }
  if (!centerview) {
    centerview = std::make_shared<KVXUIScrollView>();
    centerview->bounces = false;
    centerview->singleScroll = true;
    centerview->setDelegate(self);
    centerview->kvxDelegate = self;
    addSubview(centerview);
  }
}

void KVXUIBaseGridView::rowArithmetic() {
  if (nDefaultCellHeight_ < 20) nDefaultCellHeight_ = 20;
  // The height is derived only while it is zero or less. A later change of row height or fixed
  // rows leaves a positive header height as it is.
  if (nTopViewHeight <= 0) nTopViewHeight = nDefaultCellHeight_ * static_cast<double>(fixRowCount_) + 41;
  const double space = bounds().size.height - nTopViewHeight;
  // Rows that fit completely below the header, with any part row cut off.
  nPageRow_ = static_cast<int64_t>(space / nDefaultCellHeight_);
  // A count below 1 means that the host has not set one, so it is worked out from the space. With
  // 10 rows fitting, 1 fixed row and nReqPage 3, it becomes (10 - 1) * 3 = 27 and reqAdd 9.
  if (rowCount < 1) {
    if (nReqPage == 0) {
      rowCount = nPageRow_ - fixRowCount_;
      reqAdd = 0;
    } else {
      rowCount = (nPageRow_ - fixRowCount_) * nReqPage;
      reqAdd = rowCount / 3;
    }
    return;
  }
  reqAdd = nReqPage == 0 ? 0 : rowCount / 3;
  auto whole = static_cast<int64_t>(space);
  auto rowH = static_cast<int64_t>(nDefaultCellHeight_);
  // One more row covers the strip left at the bottom. With 410 points and rows of 40, 10 rows
  // leave 10 points, so 10 becomes 11; the next call leaves 11 alone because it exceeds nPageRow_.
  if (rowCount <= nPageRow_ && rowH > 0 && whole % rowH != 0) ++rowCount;
}

void KVXUIBaseGridView::setFrame(const cg::Rect& f) {
  View::setFrame(f);
  // Must come after the base call, since it reads the new bounds.
  rowArithmetic();
}

void KVXUIBaseGridView::layoutSubviews() {
  // Read before rowArithmetic, which can fill in rowCount and would hide that it was unset.
  const bool first = rowCount < 1;
  rowArithmetic();
  cg::Size content(nDefaultCellWidth * static_cast<double>(colCount_),
                   nDefaultCellHeight_ * static_cast<double>(rowCount));
  if (first) {
    // On this path the content is at least as wide as the view, even with few or no columns.
    content.width = std::max(content.width, bounds().size.width);
    szCenterViewSize_ = content;
    if (centerview) centerview->setContentSize(content);
  } else {
    SetCenterViewSize(content);
  }
  const double W = bounds().size.width, H = bounds().size.height;
  const double L = nLeftCellWidth * static_cast<double>(fixColCount_);
  const double T = nTopViewHeight;
  if (topleftview) topleftview->setFrame(cg::Rect(0, 0, L, T));
  if (topview) {
    // Header and centre start one point inside the left part and are one point wider, so the right
    // edge still meets the view's. With W 320 and L 80 they run from 79 over 241 points to 320.
    topview->setFrame(cg::Rect(L - 1, 0, std::max(0.0, W - L + 1), T));
    topview->setContentSize(cg::Size(szCenterViewSize_.width, T));
  }
  if (leftview) {
    leftview->setFrame(cg::Rect(0, T, L, std::max(0.0, H - T)));
    leftview->setContentSize(cg::Size(L, szCenterViewSize_.height));
  }
  if (centerview) {
    centerview->setFrame(cg::Rect(L - 1, T, std::max(0.0, W - L + 1), std::max(0.0, H - T)));
    centerview->setContentSize(szCenterViewSize_);
  }
}

void KVXUIBaseGridView::setColCount(int64_t n) {
  // An unchanged count costs no layout; a changed one takes effect at the next layout pass, not on
  // return.
  if (n == colCount_) return;
  colCount_ = n;
  setNeedsLayout();
}

void KVXUIBaseGridView::setFixColCount(int64_t n) {
  if (n == fixColCount_) return;
  fixColCount_ = n;
  setNeedsLayout();
}

void KVXUIBaseGridView::setFixRowCount(int64_t n) {
  if (n == fixRowCount_) return;
  fixRowCount_ = n;
  setNeedsLayout();
}

void KVXUIBaseGridView::setNDefaultCellHeight(double h) {
  // Stored as given; rowArithmetic raises a value below 20 when it next runs.
  nDefaultCellHeight_ = h;
  setNeedsLayout();
}

void KVXUIBaseGridView::setBScrollEnable(bool b) {
  // The header is left out because its scrolling stays off in either case.
  bScrollEnable_ = b;
  if (leftview) leftview->setScrollEnabled(b);
  if (centerview) centerview->setScrollEnabled(b);
}

bool KVXUIBaseGridView::SetCenterViewSize(cg::Size s) {
  // Returns false when nothing changed. The size is remembered because layoutSubviews gives it to
  // the areas again.
  if (!centerview || s == szCenterViewSize_) return false;
  szCenterViewSize_ = s;
  centerview->setContentSize(s);
  // The header takes over only the width and the left part only the height; each keeps its other
  // dimension.
  if (topview) topview->setContentSize(cg::Size(s.width, topview->contentSize().height));
  if (leftview) leftview->setContentSize(cg::Size(leftview->contentSize().width, s.height));
  return true;
}

// ---- keeping the areas together ----

void KVXUIBaseGridView::SetScrollViewContent(ui::ScrollView& peer, cg::Point offset, cg::Size centreSize,
                                             bool flag) {
  cg::Point cur = peer.contentOffset();
  if (&peer == topview.get()) {
    // A peer already in place is left alone and does not flash its indicators.
    if (cur.x == offset.x) return;
    // The offset is scaled by the ratio of the frame widths. layoutSubviews gives header and
    // centre the same width, so 100 stays 100; a centre without width skips the division.
    double x = centreSize.width > 0 ? offset.x * peer.frame().size.width / centreSize.width : offset.x;
    // Naming the base class passes by the KVXUIScrollView setter and the axis lock in it.
    peer.ui::ScrollView::setContentOffset(cg::Point(x, cur.y));
  } else if (&peer == centerview.get() || &peer == leftview.get()) {
    if (cur.y == offset.y) return;
    double y = centreSize.height > 0 ? offset.y * peer.frame().size.height / centreSize.height : offset.y;
    // The plain offset setter: a peer's own deceleration must not be stopped.
    peer.ui::ScrollView::setContentOffset(cg::Point(cur.x, y));
  } else {
    return;
  }
  if (flag) peer.flashScrollIndicators();
}

void KVXUIBaseGridView::SetContentScrollView(ui::ScrollView& s, bool flag) {
  if (!centerview) return;
  // Peers report their own scrolling back; those reports are this same move.
  if (syncing_) return;
  syncing_ = true;
  cg::Point offset = s.contentOffset();
  // This is the visible frame, not the content size, as SetScrollViewContent compares frames.
  cg::Size centreSize = centerview->frame().size;
  if (&s == centerview.get()) {
    if (topview) SetScrollViewContent(*topview, offset, centreSize, flag);
    if (leftview) SetScrollViewContent(*leftview, offset, centreSize, flag);
  } else if (&s == leftview.get()) {
    // The header need not follow here, because the centre keeps its x when the left part moves it.
    SetScrollViewContent(*centerview, offset, centreSize, flag);
  }
  syncing_ = false;
  // Called after the flag is cleared, when all areas have their new offsets.
  areasDidScroll();
}

void KVXUIBaseGridView::scrollViewDidScroll(ui::ScrollView& s) {
  if (isArea(s)) SetContentScrollView(s, false);
}

void KVXUIBaseGridView::scrollViewDidEndScrollingAnimation(ui::ScrollView& s) {
  if (isArea(s)) SetContentScrollView(s, false);
}

void KVXUIBaseGridView::scrollViewWillBeginDragging(ui::ScrollView& s) {
  if (!isArea(s)) return;
  bCenterpDraging_ = true;
  // Arms the axis lock before the areas are moved, so the offset at the start of the drag is the
  // reference.
  if (auto* k = dynamic_cast<KVXUIScrollView*>(&s)) k->CatchStarPoint();
  SetContentScrollView(s, false);
}

void KVXUIBaseGridView::scrollViewWillBeginDecelerating(ui::ScrollView& s) {
  if (!isArea(s)) return;
  // Deceleration counts as a new start: the axis is undecided again and measured from the current
  // offset.
  if (auto* k = dynamic_cast<KVXUIScrollView*>(&s)) k->CatchStarPoint();
  SetContentScrollView(s, false);
}

void KVXUIBaseGridView::scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) {
  if (!isArea(s)) return;
  kvxLogIf(kvxLogBitDump, "scrollViewDidEndDragging");
  // If the view still glides, scrollViewDidEndDecelerating finishes the gesture instead, so paging
  // is not asked for while it moves.
  if (!decelerate) setScrollViewEnd(s, true);
}

void KVXUIBaseGridView::scrollViewDidEndDecelerating(ui::ScrollView& s) {
  if (!isArea(s)) return;
  kvxLogIf(kvxLogBitDump, "scrollViewDidEndDecelerating");
  setScrollViewEnd(s, false);
}

void KVXUIBaseGridView::setScrollViewEnd(ui::ScrollView& s, bool flag) {
  // The page hooks called further down could release the grid, and members are still used after
  // them.
  auto keep = shared_from_this();
  SetContentScrollView(s, flag);
  if (labtip_) labtip_->setHidden(true);
  cg::Point offset = s.contentOffset();
  // Only a changed vertical offset leads to a page request, so a purely horizontal drag never
  // loads rows.
  if (offset.y != fLastOffsetY) {
    fLastOffsetY = offset.y;
    scrollviewDidRequest(offset);
  }
  bCenterpDraging_ = false;
  if (auto* k = dynamic_cast<KVXUIScrollView*>(&s)) k->ReleaseStarPoint();
}

// ---- paging ----

void KVXUIBaseGridView::scrollviewDidRequest(cg::Point offset) {
  // An nReqPage of 0 turns paging and its tips off.
  if (nReqPage == 0 || !centerview) return;
  const double W = bounds().size.width, H = bounds().size.height;
  if (!labtip_) {
    labtip_ = std::make_shared<ui::Label>();
    labtip_->layer()->setCornerRadius(5);
    labtip_->layer()->setBorderWidth(0.5);
    labtip_->layer()->setBorderColor(kvxThemeBorderColor());
    labtip_->setBackgroundColor(kvxThemeBackgroundColor());
    labtip_->setTextColor(kvxThemeTextColorLabel());
    labtip_->setFont(cg::Font(kvxDefaultFontName, 14));
    labtip_->setTextAlignment(cg::TextAlignment::Center);
    labtip_->setAdjustsFontSizeToFitWidth(true);
    labtip_->setHidden(true);
    addSubview(labtip_);
  }
  labtip_->setFrame(cg::Rect((W - 150) / 2, H - 35, 150, 30));

  const double y = offset.y;
  // D is the farthest the centre can scroll. With content 1200 and a frame of 300 it is 900:
  // stopping beyond 600 asks for the next page, stopping below 300 for the previous one if there
  // is one or no page count is known, and in between nothing is asked.
  const double D = centerview->contentSize().height - centerview->frame().size.height;
  bool requested = false;
  int64_t first = 0;
  if (y > 2.0 / 3.0 * D) {
    first = OnPageNext();
    requested = true;
  } else if (y < 1.0 / 3.0 * D && (indexStarPos > 1 || nPageCount == 0)) {
    first = OnPageBack();
    requested = true;
  }

  // Chosen after the page hooks have run, so the tests see whatever they changed. The first-page
  // text wins over the last-page text, and that over the range.
  std::string tip;
  if (y <= 0 && indexStarPos <= 1) {
    tip = "第一页";
  } else if (nValueCount >= 1 && y >= D && indexStarPos + rowCount >= nValueCount) {
    tip = "最后一页";
  } else if (rowCount >= 1 && requested && nPageCount >= 2) {
    // A first row below 1 counts as 1. With first 41, rowCount 60, reqAdd 20 and 500 values, the
    // tip names 41 to 41 + 60 - 20 = 81.
    int64_t from = first > 1 ? first : 1;
    int64_t to = std::min(from + rowCount - reqAdd, nValueCount);
    char buf[128];
    std::snprintf(buf, sizeof buf, "当前第%lld～%lld,共%lld条", static_cast<long long>(from),
                  static_cast<long long>(to), static_cast<long long>(nValueCount));
    tip = buf;
  }
  if (tip.empty()) return;
  labtip_->setText(tip);
  bringSubviewToFront(labtip_.get());
  auto t = std::make_shared<ui::Transition>();
  t->type = ui::TransitionType::Push;
  t->subtype = ui::TransitionSubtype::FromTop;
  t->duration = 0.6;
  // The grid is its own animation delegate: animationDidStart shows the hidden label and
  // animationDidStop hides it, so the tip lasts as long as the transition.
  t->delegate = std::dynamic_pointer_cast<ui::AnimationDelegate>(shared_from_this());
  labtip_->layer()->addAnimation(t, "animationTipID");
}

void KVXUIBaseGridView::animationDidStart(ui::Animation&) {
  if (labtip_) labtip_->setHidden(false);
}

void KVXUIBaseGridView::animationDidStop(ui::Animation&, bool) {
  if (labtip_) labtip_->setHidden(true);
}

void KVXUIBaseGridView::dataupdataOffset(int64_t n) {
  if (nReqPage == 0 || !centerview) return;
  // Kept at zero or more because std::clamp below needs its upper limit not to be under the lower
  // one.
  const double D = std::max(0.0, centerview->contentSize().height - centerview->frame().size.height);
  const double y = centerview->contentOffset().y;
  double ny;
  if (n < -rowCount)
    ny = 0;
  else if (n > rowCount)
    ny = D;
  else
    ny = y - static_cast<double>(n) * nDefaultCellHeight_;
  // Keeps the result inside the content. With rows 30 high, y 900 and n 20 the offset becomes 900
  // - 600 = 300, while y 300 would give -300 and ends at 0.
  ny = std::clamp(ny, 0.0, D);
  bCenterpDraging_ = false;
  // A lock still on the horizontal axis would pull the new y back to the stored one, so it is
  // released before the offset is written.
  centerview->ReleaseStarPoint();
  // The header keeps its own vertical offset: its content is only the header's height.
  for (auto* area : {centerview.get(), leftview.get()}) {
    if (!area) continue;
    // Both areas get the same y directly and each keeps its own x.
    area->ui::ScrollView::setContentOffset(cg::Point(area->contentOffset().x, ny));
  }
  areasDidScroll();
}
