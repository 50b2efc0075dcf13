/*
 * Shows a K-line pane that can be scrolled and zoomed: a clear scroll view on top supplies only
 * offset and content width, and the pane below it does the drawing. New bars enter through
 * UpdateData, reloadView measures again, and drawRect turns the scroll offset into a first bar and
 * hands that to the pane. Scrolling, pinching and the zoom buttons change the offset or the cell
 * width and then ask for a redraw. Axis width, last start index and zoom-button flags live in one
 * shared kvxKlineObj, so hosts on the same screen stay in step. The price host derives from the
 * general one and replaces its buttons, pane settings and margins. Views must be made through
 * create(), because init() needs a shared owner.
 */
#include "kvxKlineVolScroollView.h"
#include "kvxTechIds.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "KVXCSystermConfig.h"
#include "dispatch/TestReset.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxAppRoutes.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxTechSetting.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {
// A function-local static is built on first use, so the lock exists even if another static
// initialiser asks for the shared object early.
std::mutex& klineObjLock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<kvxKlineObj>& klineObjShared() {
  static std::shared_ptr<kvxKlineObj> shared;
  return shared;
}
// One level for all hosts. It indexes kvxKlineWidthOfLevel(), and each new host puts it back to 4.
int16_t g_klineZoomLevel = 4;
// The pinch scale at which the last width step was taken. pinchStep() measures the next step from
// here.
double g_klineLastPinchScale = 1.0;
// Runs while statics are initialised. The value itself doesn't matter, only the registration it
// causes, which puts the shared object and both globals back between tests.
[[maybe_unused]] const bool kKlineObjReset = gcd::registerTestReset("kvxKlineObj", [] {
  kvxKlineObj::freeShareInstance();
  g_klineZoomLevel = 4;
  g_klineLastPinchScale = 1.0;
});

const cg::Font& klineHostTitleFont() {
  static const cg::Font f("HelveticaNeue", 12);
  return f;
}
}  // namespace

// Hands out a shared pointer, so a caller's object stays valid after freeShareInstance(). It is
// then no longer the one others get, which is why the methods below fetch it anew instead of
// keeping it.
std::shared_ptr<kvxKlineObj> kvxKlineObj::getShareInstance() {
  std::lock_guard<std::mutex> lock(klineObjLock());
  auto& s = klineObjShared();
  if (!s) s = std::make_shared<kvxKlineObj>();
  return s;
}

void kvxKlineObj::freeShareInstance() {
  std::lock_guard<std::mutex> lock(klineObjLock());
  klineObjShared().reset();
}

int16_t kvxKlineZoomLevel() { return g_klineZoomLevel; }
// Stores the level as given. The limits are applied by the next OnZoom().
void kvxSetKlineZoomLevel(int16_t level) { g_klineZoomLevel = level; }

// --- creation ---------------------------------------------------------------------------

kvxKlineVolScroollView::kvxKlineVolScroollView(const cg::Rect& frame) : ui::View(frame) {}

kvxKlineVolScroollView::~kvxKlineVolScroollView() = default;

std::shared_ptr<kvxKlineVolScroollView> kvxKlineVolScroollView::create(const cg::Rect& frame) {
  auto v = std::make_shared<kvxKlineVolScroollView>(frame);
  // Must come after make_shared: init() calls shared_from_this() and relies on virtual calls
  // reaching a derived class, and neither works from a constructor.
  v->init();
  return v;
}

// The order matters. The indicator is read before initSubView() passes it on, the scroll view is
// added after the pane so that it lies above it, and the buttons come last so that the scroll view
// doesn't cover them.
void kvxKlineVolScroollView::init() {
  ayTechValue.clear();
  // Every place here that changes ayTechValue also raises this number. Keep the two together when
  // adding another.
  ++barsVersion_;
  ayDrawTechValue.clear();
  ayPreTechValue.clear();
  auto store = kvxUserSaveDataObj::getShareInstance();
  auto last = store->getUserDataValueForKey("kvxTechLastZhiBiao");
  if (!last || last->empty()) {
    // With nothing stored, the volume indicator is both used and written back, so the next host
    // finds a value.
    store->setUserDataValue(std::to_string(kvxTechIdVOL), "kvxTechLastZhiBiao");
    KLineZhibiao_ = kvxTechIdVOL;
  } else {
    KLineZhibiao_ = ns::textIntegerValue(*last);
  }
  g_klineZoomLevel = 4;
  auto shared = kvxKlineObj::getShareInstance();
  shared->bTouchBtnZoomIn = false;
  shared->bUpdadtaLastStartindex = false;
  // getYAxisWidth() only ever lets this grow, so without the reset a new host would inherit the
  // widest axis seen before.
  shared->YAxisWidth = 0;
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  initSubView();

  klineVolScrollView = std::make_shared<ui::ScrollView>(bounds());
  klineVolScrollView->bounces = false;
  klineVolScrollView->showsHorizontalScrollIndicator = false;
  klineVolScrollView->showsVerticalScrollIndicator = false;
  klineVolScrollView->setBackgroundColor(cg::Color::clear());
  auto self = std::static_pointer_cast<kvxKlineVolScroollView>(shared_from_this());
  klineVolScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
  addSubview(klineVolScrollView);
  addTopSubBtn();

  // The view owns its recognisers and they own these callbacks. A strong pointer in the callback
  // would close the circle and the view would never be freed.
  std::weak_ptr<kvxKlineVolScroollView> weak = self;
  pinch_ = std::make_shared<ui::PinchGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto v = weak.lock()) v->scaleScrollView(g);
  });
  addGestureRecognizer(pinch_);
  press_ = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto v = weak.lock()) v->event_longPressAction(g);
  });
  press_->minimumPressDuration = 0.3;
  klineVolScrollView->addGestureRecognizer(press_);
  tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto v = weak.lock()) v->handleTapPress(g);
  });
  klineVolScrollView->addGestureRecognizer(tap_);
}

// Called again, it keeps the existing pane and only passes on the indicator. On the first call the
// settings are copied over, so later changes to the host's fields reach the pane only where they
// are passed on again, as layout and drawing do.
void kvxKlineVolScroollView::initSubView() {
  if (TechObjMACD) {
    TechObjMACD->setKLineZhibiao(KLineZhibiao_);
    return;
  }
  TechObjMACD = kvxHqBaseView::create<kvxTechObjNew>(bounds());
  auto self = std::static_pointer_cast<kvxKlineVolScroollView>(shared_from_this());
  TechObjMACD->setTechView(std::static_pointer_cast<kvxTechObjNewDelegate>(self));
  TechObjMACD->fLeftMarginOfParam = fLeftMarginOfParam;
  TechObjMACD->bIsDrawParams = bIsDrawParams;
  TechObjMACD->bShowLeftInSide = bShowLeftInSide;
  TechObjMACD->setKLineZhibiao(KLineZhibiao_);
  TechObjMACD->KLineCycleStyle = 3;
  TechObjMACD->bSupportHisTxt = true;
  TechObjMACD->setKLineCellWidth(KLineCellWidth_);
  addSubview(TechObjMACD);
}

void kvxKlineVolScroollView::setPStockInfo(const std::shared_ptr<kvxStockInfo>& stock) {
  pStockInfo = stock;
  // A null stock is stored, but the pane keeps its previous price divisor.
  if (stock && TechObjMACD) TechObjMACD->lPriceDivisor = kvxPriceDivisor(stock->stockType());
}

// The host keeps the fraction while the pane gets whole units. Pinching from 6 goes to 6.8 and
// then 7.6, drawn as 6 and then 7; if the host rounded down too, it would stay at 6 for good.
void kvxKlineVolScroollView::setKLineCellWidth(double width) {
  KLineCellWidth_ = width;
  if (TechObjMACD) TechObjMACD->setKLineCellWidth(std::floor(width));
}

void kvxKlineVolScroollView::setKLineCycleStyle(int64_t cycle) {
  KLineCycleStyle_ = cycle;
  if (TechObjMACD) TechObjMACD->KLineCycleStyle = cycle;
}

// --- data ---------------------------------------------------------------------------------

void kvxKlineVolScroollView::UpdateData(const ns::Value& bars) {
  // Anything but an array leaves the current bars alone, whereas an empty array clears them. Items
  // that aren't kvxTechValue objects are skipped.
  if (!bars.isArray()) return;
  kvxTechValues list;
  for (const auto& v : bars.array())
    if (auto b = v.objectAs<kvxTechValue>()) list.push_back(b);
  UpdateData(list);
}

// The list replaces the old one as a whole. When the view stands at its left edge, the bars added
// since then are turned into an offset: from 200 to 350 bars at width 6 is 150 * 6 = 900.
// CacaculateDrawRect() applies it, so it must be set before reloadView().
void kvxKlineVolScroollView::UpdateData(const kvxTechValues& bars) {
  ayTechValue = bars;
  ++barsVersion_;
  if (bScroollTop && TechObjMACD) {
    // Both sizes are cast to signed first, as a shorter new list would otherwise wrap round to a
    // huge number instead of giving a negative one.
    const auto grown = static_cast<int64_t>(ayTechValue.size()) - static_cast<int64_t>(ayPreTechValue.size());
    // The bars that stood at the left edge stay there; the older ones lie to their left.
    bScroollViewLastScroollPostion = grown > 0 ? static_cast<double>(grown) * KLineCellWidth_ : 0;
  }
  reloadView();
}

void kvxKlineVolScroollView::onClearData() {
  ayTechValue.clear();
  ++barsVersion_;
  ayDrawTechValue.clear();
  ayPreTechValue.clear();
  TechStartIndex = 0;
  reloadView();
}

void kvxKlineVolScroollView::reloadView() {
  // Measuring happens at once and drawing later, so callers can use the new geometry straight
  // away.
  CacaculateDrawRect();
  setNeedsDisplay();
}

// --- layout and window ----------------------------------------------------------------------

void kvxKlineVolScroollView::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  // Has to follow the base call, since it reads the new frame and bounds.
  CacaculateDrawRect();
}

void kvxKlineVolScroollView::layoutSubviews() {
  ui::View::layoutSubviews();
  setZhibiaoChuquanText();
}

// Returns the widest axis any host has reported, so that their plots begin at the same x. If one
// pane needs 42 and another 30, the second also gets 42 once the first has reported. Unless labels
// are drawn inside the plot, the result is at least 35.
int64_t kvxKlineVolScroollView::getYAxisWidth() {
  auto shared = kvxKlineObj::getShareInstance();
  if (TechObjMACD) {
    const double own = static_cast<double>(TechObjMACD->getYAxisWidth());
    if (own >= shared->YAxisWidth) shared->YAxisWidth = own;
  }
  const double floor = bShowLeftInSide ? 0 : 35;
  return static_cast<int64_t>(std::max(shared->YAxisWidth, floor));
}

// Works out every size that scrolling and drawing rely on: pane, scroll area, bars per page and
// content width. It does nothing for an empty frame or before both subviews exist.
void kvxKlineVolScroollView::CacaculateDrawRect() {
  const cg::Rect f = frame();
  if (f.isNull() || f.isEmpty() || !TechObjMACD || !klineVolScrollView) return;
  const double W = static_cast<double>(getYAxisWidth());
  const double h = f.size.height;
  klineVolScrollView->setFrame(cg::Rect(W, 0, f.size.width - W, h));
  TechObjMACD->setFrame(bounds());
  TechObjMACD->YAxisWidth = W;
  TechObjMACD->KLineAxisStyle = axisStyle_;
  // Once the indicator button has been measured, its width takes precedence over the fixed margin.
  TechObjMACD->fLeftMarginOfParam = fLeftZhibiaoTextWith > 0 ? fLeftZhibiaoTextWith : fLeftMarginOfParam;
  TechObjMACD->bShowLeftInSide = bShowLeftInSide;
  // There is no context to paint on here; the call is made for the geometry. The settings above go
  // in first and getKlineDrawRect() is read afterwards.
  TechObjMACD->drawBackGround(bounds(), 1.0, nullptr);
  KLineDrawRect = TechObjMACD->getKlineDrawRect();
  const double cell = std::floor(KLineCellWidth_);
  // A plot 300 wide with cell width 6.8 counts as 300 / 6 = 50 bars. A cell below 1 gives 0 bars
  // instead of a division by zero.
  TechDrawNum = cell > 0 ? static_cast<int64_t>(std::floor(KLineDrawRect.size.width / cell)) : 0;
  const double scrollW = std::floor(klineVolScrollView->bounds().size.width);
  // The content uses the exact cell width: 200 bars at 6.8 make 1360. It is never narrower than
  // the scroll view, so a short list simply doesn't scroll.
  const double content =
      ayTechValue.empty() ? scrollW : std::max(scrollW, std::floor(static_cast<double>(ayTechValue.size()) * KLineCellWidth_));
  klineVolScrollView->setContentSize(cg::Size(content, h));
  // Until the user moves the chart, every layout puts it back on the newest bars. After that the
  // offset is left alone, except for the one jump that keeps the place when bars were added on the
  // left.
  if (!bHaveMoved) {
    scrollsToBottomAnimated(false);
  } else if (bScroollViewLastScroollPostion > 0 && content > bScroollViewLastScroollPostion && bScroollTop) {
    const double restore = bScroollViewLastScroollPostion;
    // Cleared before the offset is set, so the jump is made once and later layouts don't repeat
    // it.
    bScroollViewLastScroollPostion = 0;
    klineVolScrollView->setContentOffset(cg::Point(restore, 0), false);
  }
}

// The "bottom" is the right-hand end, where the newest bars are. If the content fits, nothing
// moves.
void kvxKlineVolScroollView::scrollsToBottomAnimated(bool animated) {
  if (!klineVolScrollView) return;
  const double over = klineVolScrollView->contentSize().width - klineVolScrollView->bounds().size.width;
  if (over > 0) klineVolScrollView->setContentOffset(cg::Point(over, 0), animated);
}

// Sets TechStartIndex, the first bar to draw: mode 0 takes the newest page, mode 1 the left edge,
// and any other value follows the zoom buttons or the scroll offset. The return value is the start
// of the newest page, or 0, and not the index chosen. Without bars or a usable width the earlier
// index stays.
int64_t kvxKlineVolScroollView::CalculateDrawIndex(int64_t mode) {
  const cg::Rect f = frame();
  if (f.isNull() || f.isEmpty() || KLineCellWidth_ <= 0 || ayTechValue.empty()) return 0;
  const auto N = static_cast<int64_t>(ayTechValue.size());
  const int64_t D = TechDrawNum;
  auto shared = kvxKlineObj::getShareInstance();
  if (mode == 1) {
    bScroollTop = true;
    if (auto d = kvxDelegate()) d->kvxKlineUpdateBscroolToP(true);
    TechStartIndex = 0;
    // UpdateData() compares its new list with this copy to see how many bars were added while the
    // view stood at the left edge.
    ayPreTechValue = ayTechValue;
    if (auto owner = horiTechObj()) owner->OnMovess(N);
    return 0;
  }
  // With 200 bars and 50 to a page this is 150; with 30 bars it is 0.
  const int64_t S0 = std::max<int64_t>(0, N - std::min(N, D));
  if (mode == 0) {
    TechStartIndex = S0;
  } else if (shared->bTouchBtnZoomIn) {
    const int64_t L = shared->TechLastStartIndex;
    if (L > 0) {
      // The shift is applied once per button press. Redraws, and other hosts sharing the object,
      // then reuse the stored index; otherwise each redraw would move the chart again.
      if (!shared->bUpdadtaLastStartindex) {
        TechStartIndex = L + nRoominoutObjIndex;
        shared->TechLastStartIndex = TechStartIndex;
        shared->bUpdadtaLastStartindex = true;
      } else {
        TechStartIndex = shared->TechLastStartIndex;
      }
      // Keeps a full page in view: with 200 bars and 60 to a page the start can't go past 140.
      if (N >= D && TechStartIndex > N - D) {
        TechStartIndex = N - D;
        shared->TechLastStartIndex = TechStartIndex;
      }
    }
  } else {
    const double cell = std::floor(KLineCellWidth_);
    // The distance still hidden on the right. With content 1200, offset 600 and a view 300 wide it
    // is 300, or 50 bars of width 6, so 200 bars at 50 to a page start at 200 - 50 - 50 = 100.
    // Less than 1 counts as the right-hand end.
    const double R = std::floor(klineVolScrollView->contentSize().width - klineVolScrollView->contentOffset().x -
                                klineVolScrollView->bounds().size.width);
    int64_t start = S0;
    if (R >= 1 && cell > 0) start = std::max<int64_t>(0, N - D - static_cast<int64_t>(std::floor(R / cell)));
    TechStartIndex = start;
    // Saved as the starting point for the next press of a zoom button.
    shared->TechLastStartIndex = start;
  }
  // OnZoom() uses this to bring the same bar back to the right-hand edge after a width change.
  lastDrawIndex = TechStartIndex + D - 1;
  return S0;
}

// --- scrolling ------------------------------------------------------------------------------

void kvxKlineVolScroollView::scrollViewDidScroll(ui::ScrollView& s) {
  const double x = s.contentOffset().x;
  if (x > 0)
    if (auto d = kvxDelegate()) d->kvxKlineScrollViewDidScroolled(s, true);
  // Any offset other than 0 ends the left-edge state, and the delegate is told only when it
  // changes.
  if (x != 0 && bScroollTop) {
    bScroollTop = false;
    if (auto d = kvxDelegate()) d->kvxKlineUpdateBscroolToP(false);
  }
  // Offset 0 counts as the left edge only after the user has moved the chart. Before that it may
  // just mean that nothing has been scrolled yet or that the list is short.
  const int64_t mode = (bScroollTop || (x <= 0 && bHaveMoved)) ? 1 : 2;
  CalculateDrawIndex(mode);
  setNeedsDisplay();
}

void kvxKlineVolScroollView::tellMoved() {
  // From here on CacaculateDrawRect() no longer pulls the chart to the newest bars, and nothing in
  // these methods sets it back.
  bHaveMoved = true;
  if (auto d = kvxDelegate()) d->kvxKlineUpdateBhaveMoved(true);
}

void kvxKlineVolScroollView::scrollViewWillBeginDragging(ui::ScrollView& s) {
  tellMoved();
  // Leaves zoom-button mode, so that the start index follows the finger again instead of the
  // stored index.
  ResetInitData();
  // With bouncing off, a drag that starts at the left edge may not change the offset, so the edge
  // is handled here rather than left to scrollViewDidScroll().
  if (s.contentOffset().x <= 0) {
    CalculateDrawIndex(1);
    setNeedsDisplay();
  }
}

void kvxKlineVolScroollView::scrollViewDidEndDecelerating(ui::ScrollView& s) {
  if (s.contentOffset().x <= 0) {
    CalculateDrawIndex(1);
    setNeedsDisplay();
    return;
  }
  CalculateDrawIndex(2);
  setNeedsDisplay();
  if (auto d = kvxDelegate()) d->kvxKlineScrollViewDidScroolled(s, true);
  reloadView();
}

// --- zoom -----------------------------------------------------------------------------------

void kvxKlineVolScroollView::setButtonAlpha(ui::Button* b, bool enabled) {
  // The price host makes no zoom buttons, so null is normal here.
  if (!b) return;
  b->setEnabled(enabled);
  b->setAlpha(enabled ? 1.0 : 0.5);
}

void kvxKlineVolScroollView::OnZoom(bool zoomIn) {
  tellMoved();
  // Must come before the flags below, because it clears bTouchBtnZoomIn, the very flag that this
  // press sets.
  ResetInitData();
  auto shared = kvxKlineObj::getShareInstance();
  shared->bTouchBtnZoomIn = true;
  shared->bUpdadtaLastStartindex = false;
  int16_t level = g_klineZoomLevel;
  if (zoomIn) {
    --level;
    if (level <= 0) {
      level = 0;
      setButtonAlpha(btnZoomIn.get(), false);
    }
    setButtonAlpha(btnZoomOut.get(), true);
  } else {
    ++level;
    if (level >= kvxKlineZoomLevels - 1) {
      level = kvxKlineZoomLevels - 1;
      setButtonAlpha(btnZoomOut.get(), false);
    }
    setButtonAlpha(btnZoomIn.get(), true);
  }
  // The buttons work from level 3 up to the last one. A lower level left by a pinch or by
  // kvxSetKlineZoomLevel() is raised to 3.
  if (level < 3) level = 3;
  g_klineZoomLevel = level;
  const double old = KLineCellWidth_;
  const double width = std::clamp(std::floor(kvxKlineWidthOfLevel(level)), bKlineMinScallWidth, bKlineMaxScallWidth);
  setKLineCellWidth(width);
  // Bars per page, plot width and content size must match the new cell width before they are used
  // below.
  CacaculateDrawRect();
  const double drawW = KLineDrawRect.size.width;
  const int64_t before = old >= 1 ? static_cast<int64_t>(drawW / std::floor(old)) : 0;
  const int64_t after = static_cast<int64_t>(drawW / width);
  // Half the change in visible bars, so the middle of the chart stays put. On a plot 300 wide,
  // going from 6 to 5 shows 60 bars instead of 50, giving -5: a page starting at 100 now starts at
  // 95, and both are centred on 125.
  nRoominoutObjIndex = (before - after) / 2;
  if (clickRommInoutAcion) clickRommInoutAcion(nRoominoutObjIndex);
  // At a limit the whole width may not change. The callback above has still been told, but there
  // is nothing to scroll or redraw.
  if (std::floor(old) == width) return;
  if (auto d = kvxDelegate()) d->kvxChangeScrollViewCellWdith(width, *klineVolScrollView);
  if (old > 0) {
    const double N = static_cast<double>(ayTechValue.size());
    // Puts bar lastDrawIndex at the right-hand edge. With 200 bars of width 5, a view 300 wide and
    // last bar 149, that is 1000 - 300 - 5 * 51 = 445, so the view ends at 745 = 149 * 5.
    const double x = klineVolScrollView->contentSize().width - klineVolScrollView->bounds().size.width -
                     width * (N - static_cast<double>(lastDrawIndex));
    klineVolScrollView->setContentOffset(cg::Point(std::max(0.0, x), 0), false);
  }
  reloadView();
}

void kvxKlineVolScroollView::scaleScrollView(ui::GestureRecognizer& g) {
  auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&g);
  if (!pinch || !klineVolScrollView) return;
  const size_t touches = g.numberOfTouches();
  double centre = 0;
  const bool live = g.state() == ui::GestureState::Began || g.state() == ui::GestureState::Changed;
  // Touch positions are asked for only while two fingers are down, as the second one doesn't exist
  // otherwise. In other states the centre stays 0.
  if (live && touches == 2)
    centre = (g.locationOfTouch(0, klineVolScrollView.get()).x + g.locationOfTouch(1, klineVolScrollView.get()).x) / 2;
  pinchStep(g.state(), pinch->scale(), pinch->velocity(), touches, centre);
}

// Takes plain numbers, so the zoom rule doesn't depend on a live recogniser. Each accepted step
// changes the width by 0.8: at slow speed a scale of 1.1 does nothing, 1.2 takes a step, and the
// next needs about 1.35.
void kvxKlineVolScroollView::pinchStep(ui::GestureState state, double scale, double velocity, size_t touches,
                                       double centreX) {
  ResetInitData();
  if (state == ui::GestureState::Began) g_klineLastPinchScale = 1.0;
  const double delta = scale - g_klineLastPinchScale;
  // A fast pinch needs a larger step, so one flick does not jump many widths.
  const double need = std::fabs(velocity) > 3 ? 0.5 : 0.15;
  // The last scale isn't updated here, so small movements add up until they are enough for a step.
  if (std::fabs(delta) < need) return;
  tellMoved();
  g_klineLastPinchScale = scale;
  if (touches != 2) return;
  const double old = KLineCellWidth_;
  const double width = std::clamp(old + (delta > 0 ? 0.8 : -0.8), 4.0, 300.0);
  setKLineCellWidth(width);
  CacaculateDrawRect();
  // How far the point between the fingers moves when the cells change. At 600 with widths 6 and
  // 6.8 it goes to 680, so the offset grows by 80 and the same bar stays under the fingers. At a
  // width limit the shift is 0.
  const double shift = std::fabs(centreX - (centreX / old) * width);
  cg::Point o = klineVolScrollView->contentOffset();
  o.x = std::max(0.0, delta > 0 ? o.x + shift : o.x - shift);
  klineVolScrollView->setContentOffset(o, false);
  if (auto d = kvxDelegate()) {
    d->kvxKlineScrollViewDidScroolled(*klineVolScrollView, true);
    d->kvxChangeScrollViewCellWdith(width, *klineVolScrollView);
  }
  reloadView();
  const double whole = std::floor(width);
  // Brings the button level in line with the pinched width, so that the next press continues from
  // there. The first level with the same whole width wins; without a match the level stays as it
  // was.
  if (whole <= kvxKlineZoomLevels)
    for (int16_t i = 0; i < kvxKlineZoomLevels; ++i)
      if (std::floor(kvxKlineWidthOfLevel(i)) == whole) {
        g_klineZoomLevel = i;
        break;
      }
}

// --- drawing and buttons ----------------------------------------------------------------------

void kvxKlineVolScroollView::preparePane() {
  auto& p = *TechObjMACD;
  // The pane's parameter text starts after the indicator button, whose width was measured in
  // setZhibiaoChuquanText().
  p.fLeftMarginOfParam = fLeftZhibiaoTextWith;
  p.bIsDrawParams = bIsDrawParams;
  p.bShowMaxMin = bShowMaxMin;
  p.bShowObj = bShowObj;
}

void kvxKlineVolScroollView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->fillRect(bounds());
  if (!TechObjMACD || TechObjMACD->isHidden()) return;
  // Goes before preparePane(), which reads the text width measured here.
  setZhibiaoChuquanText();
  preparePane();
  auto& p = *TechObjMACD;
  p.bShowLeftInSide = bShowLeftInSide;
  p.YAxisWidth = static_cast<double>(std::max<int64_t>(0, getYAxisWidth()));
  p.KLineWidth = std::floor(KLineCellWidth_ - static_cast<double>(gapWidth));
  p.setKLineCellWidth(std::floor(KLineCellWidth_));
  p.KLineAxisStyle = axisStyle_;
  p.drawBackGround(p.frame(), 1.0, ctx);
  p.KLineCycleStyle = KLineCycleStyle_;
  // Measures again now that the pane has its final settings. CalculateDrawIndex() depends on the
  // page size and content width from this call, so the two can't be swapped.
  CacaculateDrawRect();
  CalculateDrawIndex(2);
  p.resetKlineStartLocationStartIndex(TechStartIndex, TechDrawNum, ayDrawTechValue);
  // crossStart counts from the first visible bar and the pane wants a position in the whole list:
  // bar 12 of a page starting at 100 is 112.
  p.setDrawCursor(bShowCorss, crossStart + TechStartIndex);
  p.drawKLine(1.0, ctx);
  // Drawn last so that the cross lies over the bars.
  if (bShowCorss) reloadDrawCrossLineWithPoint(crossPoint, ctx, crossStart);
}

std::shared_ptr<ui::Button> kvxKlineVolScroollView::makeTopButton() {
  auto b = std::make_shared<ui::Button>();
  b->setTitleColor(kvxThemeTextColorForSectionSel(), ui::ControlStateNormal);
  b->setBackgroundColor(kvxThemeBackgroundColorHQ());
  b->titleLabel()->setFont(klineHostTitleFont());
  addSubview(b);
  return b;
}

// The handlers capture this directly. The host holds the buttons, so a strong pointer to it would
// form a cycle. The click callbacks may be unset and are checked on each tap.
void kvxKlineVolScroollView::addTopSubBtn() {
  btnZhiBiaoView = makeTopButton();
  btnZhiBiaoView->addTarget(this, [this](ui::Control& c, const ui::Event*) {
    if (clickZhibiao) clickZhibiao(static_cast<ui::Button&>(c));
  }, ui::ControlEventTouchUpInside);
  btnChuQuanView = makeTopButton();
  btnChuQuanView->addTarget(this, [this](ui::Control& c, const ui::Event*) {
    if (clickChuquan) clickChuquan(static_cast<ui::Button&>(c));
  }, ui::ControlEventTouchUpInside);
  btnZoomOut = makeTopButton();
  btnZoomOut->setImage(imageKvxNamed("KVXZoomOut.png"), ui::ControlStateNormal);
  btnZoomOut->addTarget(this, [this](ui::Control&, const ui::Event*) { OnZoom(false); }, ui::ControlEventTouchUpInside);
  btnZoomIn = makeTopButton();
  btnZoomIn->setImage(imageKvxNamed("KVXZoomIn.png"), ui::ControlStateNormal);
  btnZoomIn->addTarget(this, [this](ui::Control&, const ui::Event*) { OnZoom(true); }, ui::ControlEventTouchUpInside);
  setZhibiaoChuquanText();
}

void kvxKlineVolScroollView::setZhibiaoChuquanText() {
  // Returns at once in the price host, which has no indicator button. The other three buttons are
  // made together with that one, so they need no check of their own.
  if (!btnZhiBiaoView || !TechObjMACD) return;
  const std::string mark = "▾";
  const std::string name = TechObjMACD->techName;
  const std::string title = name.empty() ? "指标 " + mark : name + " " + mark + " ";
  btnZhiBiaoView->setTitle(title, ui::ControlStateNormal);
  const cg::Size ts = cg::sizeWithFont(title, klineHostTitleFont());
  double x = KLineDrawRect.origin.x != 0 ? KLineDrawRect.origin.x : (bShowLeftInSide ? 0 : fLeftMarginOfParam);
  btnZhiBiaoView->setFrame(cg::Rect(x, 5, ts.width, ts.height));
  // Read by CacaculateDrawRect() and preparePane() to keep the pane's text clear of the button.
  fLeftZhibiaoTextWith = ts.width + 2;

  const uint64_t mode = kvxTechSetting::getInstance()->nKLineChuQuan();
  const std::string rights = mode == 1 ? "前复权 " + mark : mode == 2 ? "后复权 " + mark : "除权 " + mark + " ";
  btnChuQuanView->setTitle(rights, ui::ControlStateNormal);
  const cg::Size rs = cg::sizeWithFont(rights, klineHostTitleFont());
  const double W = bounds().size.width;
  // Placed from right to left, each from the one before. In a view 375 wide with a title of 50,
  // this button starts at 323, zoom out at 288 and zoom in at 253.
  btnChuQuanView->setFrame(cg::Rect(W - 2 - rs.width, 5, rs.width, rs.height));
  btnZoomOut->setFrame(cg::Rect(btnChuQuanView->frame().minX() - 5 - 30, 0, 30, 30));
  btnZoomIn->setFrame(cg::Rect(btnZoomOut->frame().minX() - 35, 0, 30, 30));
}

void kvxKlineVolScroollView::kvxChangeZhiBiao(int64_t number) {
  KLineZhibiao_ = number;
  // The pane must switch first, because the button title is taken from its techName. The choice
  // isn't written to the stored last indicator here.
  if (TechObjMACD) TechObjMACD->setKLineZhibiao(number);
  setZhibiaoChuquanText();
  reloadView();
}

// Drops the zoom-button state, for all hosts, and hides the cross. The bars and the scroll
// position are kept.
void kvxKlineVolScroollView::ResetInitData() {
  auto shared = kvxKlineObj::getShareInstance();
  shared->bTouchBtnZoomIn = false;
  shared->bUpdadtaLastStartindex = false;
  setShowCross(false);
}

// --- the price host -------------------------------------------------------------------------

std::shared_ptr<kvxKlineScroollView> kvxKlineScroollView::create(const cg::Rect& frame) {
  auto v = std::make_shared<kvxKlineScroollView>(frame);
  v->init();
  return v;
}

void kvxKlineScroollView::init() {
  // The base picks the stored indicator of the lower pane, so it has to run first and be
  // overridden afterwards. Its call to addTopSubBtn() already reaches the version of this class.
  kvxKlineVolScroollView::init();
  KLineZhibiao_ = kvxTechIdPriceMA;
  axisStyle_ = 3;
  fLeftMarginOfParam = 0;
  if (TechObjMACD) {
    TechObjMACD->setKLineZhibiao(kvxTechIdPriceMA);
    // The pane copied the margin when it was created, so changing the host's field alone wouldn't
    // reach it.
    TechObjMACD->fLeftMarginOfParam = 0;
  }
}

// Two of the buttons depend on feature switches and stay null when these are off, so every later
// use checks for null.
void kvxKlineScroollView::addTopSubBtn() {
  btnCycle = makeTopButton();
  btnCycle->setTitle("设置", ui::ControlStateNormal);
  btnCycle->layer()->setBorderWidth(0.5);
  btnCycle->layer()->setBorderColor(kvxThemeHQGridColor());
  btnCycle->addTarget(this, [this](ui::Control&, const ui::Event*) { onClickCycle(); }, ui::ControlEventTouchUpInside);
  auto f = kvxFuctionListObj::getShareInstance();
  if (f && f->bTechDrawLine()) {
    btnDrawLine = makeTopButton();
    btnDrawLine->setTitle("", ui::ControlStateNormal);
    btnDrawLine->setImage(imageKvxNamed("kvxLineDraw.png"), ui::ControlStateNormal);
    btnDrawLine->setImage(imageKvxNamed("kvxLineDrawOn.png"), ui::ControlStateSelected);
    btnDrawLine->addTarget(this, [this](ui::Control&, const ui::Event*) { onClickDrawLine(); }, ui::ControlEventTouchUpInside);
  }
  if (f && f->bShowChiCangLine()) {
    btnSetUserPrice = makeTopButton();
    btnSetUserPrice->setTitle("成本价", ui::ControlStateNormal);
    btnSetUserPrice->layer()->setBorderWidth(0.5);
    btnSetUserPrice->layer()->setBorderColor(kvxThemeHQGridColor());
  }
}

void kvxKlineScroollView::layoutSubviews() {
  kvxKlineVolScroollView::layoutSubviews();
  const double W = bounds().size.width;
  // Laid out from the right: at a width of 300 the settings button covers 249 to 298 and the line
  // button 208 to 246.
  if (btnCycle) btnCycle->setFrame(cg::Rect(W - 51, 0, 49, 22));
  if (btnDrawLine) btnDrawLine->setFrame(cg::Rect(W - 92, 0, 38, 22));
  if (btnSetUserPrice) {
    btnSetUserPrice->setFrame(cg::Rect(0, 0, 49, 22));
    btnSetUserPrice->setHidden(!bShowPriceBtn);
  }
}

void kvxKlineScroollView::setBShowPriceBtn(bool show) {
  bShowPriceBtn = show;
  // Equals the width of the price button, so the pane's text starts to the right of it.
  if (show) fLeftMarginOfParam = 49;
  if (btnSetUserPrice) btnSetUserPrice->setHidden(!show);
  setNeedsLayout();
}

void kvxKlineScroollView::onClickCycle() {
  auto screen = kvxCreateObjectAs<ui::ViewController>("kvxTechMASettingViewController");
  auto nav = kvxCurrentNavController();
  if (!screen || !nav) return;
  // The screen is created by name and its type isn't known here, so the value is passed by
  // selector, and before the push so that it is in place when the screen appears.
  kvxperformSelector(screen.get(), "setNViewType:", ns::Value(2));
  screen->hidesBottomBarWhenPushed = true;
  nav->pushViewController(screen, true);
}

void kvxKlineScroollView::onClickDrawLine() {
  if (!btnDrawLine) return;
  // The button and the scroll lock change even when there is no owner to tell. Only the message
  // below needs the owner and its delegate.
  setDrawLineBtnSelected(!btnDrawLine->isSelected());
  ResetInitData();
  auto owner = horiTechObj();
  if (!owner || !TechObjMACD) return;
  auto* target = dynamic_cast<ns::Object*>(owner->kvxdelegate().get());
  if (target)
    kvxperformSelector(target, "kvxDealTechDrawLine:withFrame:", ns::Value(ns::ObjectRef(btnDrawLine)),
                       ns::Value(ui::stringFromRect(TechObjMACD->getDrawRect())));
}

void kvxKlineScroollView::setDrawLineBtnSelected(bool selected) {
  if (btnDrawLine) {
    btnDrawLine->setSelected(selected);
    btnDrawLine->setImage(imageKvxNamed(selected ? "kvxLineDrawOn.png" : "kvxLineDraw.png"), ui::ControlStateNormal);
  }
  // Scrolling is switched off while lines are drawn, since a drag could otherwise move the chart
  // as well. The delegate is told even if the button was never made.
  if (auto d = kvxDelegate()) d->kvxDrawLineSetScrollViewEnableScrolled(!selected, *klineVolScrollView);
}

void kvxKlineScroollView::preparePane() {
  auto& p = *TechObjMACD;
  // The price host has no indicator button, so the fixed margin is used. The last two settings are
  // fixed here and ignore the host's own bShowMaxMin and bShowObj.
  p.fLeftMarginOfParam = fLeftMarginOfParam;
  p.bIsDrawParams = bIsDrawParams;
  p.bShowMaxMin = false;
  p.bShowObj = true;
}

void kvxKlineScroollView::drawRect(const cg::Rect& rect) {
  // The base goes first, so the cost line lies over the bars and can use the geometry the pane has
  // just worked out.
  kvxKlineVolScroollView::drawRect(rect);
  if (cg::Context* ctx = cg::currentContext()) drawUserPrice(*ctx);
}

void kvxKlineScroollView::drawUserPrice(cg::Context& ctx) {
  if (pStockInfo && TechObjMACD) kvxDrawUserPriceLine(ctx, *pStockInfo, *TechObjMACD);
}
