// The K-line chart view's drawing pass, buttons, badges, indicator switching and cycle
// choice (its data side is kvxTechView.cpp, its touches kvxTechViewTouch.cpp).
#include <algorithm>
#include "kvxTechIds.h"
#include <cmath>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxAppRoutes.h"
#include "kvxFuctionListObj.h"
#include "kvxLogFile.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "kvxTechIndicators.h"
#include "kvxTechMASettingViewController.h"
#include "kvxTechSetting.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ViewController.h"

namespace {

// The chosen indicator is stored under this key as decimal text. The handler of the change
// notification reads the number back from the store and not from the message, so a sender has to
// store first and post afterwards.
constexpr const char* kTechViewLastKey = "kvxTechLastZhiBiao";
constexpr const char* kTechViewZhiBiaoNoti = "kvxTechZhiBiaoChangeNoti";
constexpr const char* kTechViewMANoti = "kvxTechMAChangeNoti";

// Hosts made from configuration, and the indicator choice that settings screens send by name.
[[maybe_unused]] const bool kTechViewClass =
    kvxRegisterClass("kvxTechView", "kvxHqBaseView", [] { return kvxHqBaseView::create<kvxTechView>(); });
// Lets a screen that knows the view only by name switch its indicator. A call without an argument
// is ignored, and a[0] is read only after that check.
[[maybe_unused]] const bool kTechViewChangeZhiBiao =
    kvxRegisterSelector("kvxTechView", "kvxChangeZhiBiao:", [](ns::Object& self, const ns::Array& a) {
      if (!a.empty()) static_cast<kvxTechView&>(self).kvxChangeZhiBiao(a[0].integerValue());
      return ns::Value();
    });

// The drawing pass measures titles with this same font to size their buttons, so a change here
// moves the rights button, the zoom buttons beside it and the parameter margins.
cg::Font techViewButtonFont() { return cg::Font("HelveticaNeue", 12); }

// "▾" smaller and raised by a quarter of its font's line height.
cg::AttributedString techViewButtonTitle(const std::string& text) {
  cg::AttributedString s;
  const std::string mark = "▾";
  // A byte position: the mark takes three bytes in UTF-8, so the tail starts at at + mark.size().
  // In "指标 ▾" the mark is found at 7 and the tail from 10 is empty. Only the first mark is made
  // small; a title without one stays plain.
  size_t at = text.find(mark);
  cg::Font small("HelveticaNeue", 9);
  cg::TextAttributes plain, markAttrs;
  plain.font = techViewButtonFont();
  plain.foregroundColor = kvxThemeTextColorForSectionSel();
  markAttrs = plain;
  markAttrs.font = small;
  markAttrs.baselineOffset = small.lineHeight() / 4;
  if (at == std::string::npos) {
    s.append(text, plain);
    return s;
  }
  s.append(text.substr(0, at), plain);
  s.append(mark, markAttrs);
  s.append(text.substr(at + mark.size()), plain);
  return s;
}

// Takes the switch as a member function pointer, so one null check serves them all: without the
// shared list every feature counts as off.
bool techViewSwitch(bool (kvxFuctionListObj::*sw)() const) {
  auto f = kvxFuctionListObj::getShareInstance();
  return f && ((*f).*sw)();
}

// Widens a 22-point button by 10 points on each side for the finger. The height is fixed at 42 (22
// + 2 x 10) whatever the button's own: (100, 50, 60, 22) gives (90, 40, 80, 42).
cg::Rect techViewTapRect(const cg::Rect& b) { return cg::Rect(b.origin.x - 10, b.origin.y - 10, b.size.width + 20, 42); }

// The prompt for a custom cycle's count.
class kvxTechCyclePrompt : public ns::Object, public ui::AlertViewDelegate {
 public:
  // Keeps the view only weakly, because the view owns the prompt through cyclePrompt_; a strong
  // pointer back would keep both alive for good. An answer that comes after the view is gone is
  // dropped.
  kvxTechCyclePrompt(std::weak_ptr<kvxHqBaseView> view, int64_t cycle) : view_(std::move(view)), cycle_(cycle) {}
  std::string className() const override { return "kvxTechCyclePrompt"; }
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override {
    if (index == alert.cancelButtonIndex()) return;
    auto v = std::static_pointer_cast<kvxTechView>(view_.lock());
    ui::TextField* field = alert.textFieldAtIndex(0);
    if (v && field) v->onEditCustomCycle(cycle_, field->text());
  }
  std::shared_ptr<ui::AlertView> alert;

 private:
  std::weak_ptr<kvxHqBaseView> view_;
  int64_t cycle_;
};

}  // namespace

// --- creation -----------------------------------------------------------------------------

void kvxTechView::initViewParts() {
  // -1 means that the host chose no axis style: the drawing pass then leaves the pane's own style
  // alone.
  PKLineAxisStyle = ObjAxisStyle = -1;
  KLineCellWidth = 0;
  TechCursorPoint = cg::Point();
  TechCurIndex = -1;
  TechStartIndex = TechEndIndex = TechCount = 0;
  TechCursorDraw = false;
  bShowHisBtn = bSupportTechCursor = bShowTips = bShowTechParams = bSupportHisTrend = bSupportScale = bShowPriceBtn = true;

  // Made once, so a second set-up adds no second recogniser. The closure holds the view weakly,
  // since the view owns the recogniser.
  if (!pinchGestureRecognizer) {
    std::weak_ptr<kvxHqBaseView> weak = selfPtr();
    pinchGestureRecognizer = std::make_shared<ui::PinchGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto v = std::static_pointer_cast<kvxTechView>(weak.lock())) v->OnScale(g);
    });
    addGestureRecognizer(pinchGestureRecognizer);
  }

  auto& centre = ns::NotificationCenter::defaultCenter();
  // Dropping the old registrations first keeps a repeated set-up from handling each notification
  // twice.
  centre.removeObserver(this);
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  centre.addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto v = std::static_pointer_cast<kvxTechView>(weak.lock())) v->OnChangeZhiBiaoNoti(n);
      },
      kTechViewZhiBiaoNoti);
  centre.addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto v = std::static_pointer_cast<kvxTechView>(weak.lock())) v->OnChangeMASetting(n);
      },
      kTechViewMANoti);

  auto store = kvxUserSaveDataObj::getShareInstance();
  std::optional<std::string> last = store ? store->getUserDataValueForKey(kTechViewLastKey) : std::nullopt;
  if (last && !last->empty()) {
    setKLineZhibiao(ns::textIntValue(*last));
  } else {
    // With nothing stored, volume becomes the choice and is written back at once, so that a later
    // notification finds a number to read.
    setKLineZhibiao(kvxTechIdVOL);
    if (store) store->setUserDataValue(std::to_string(kvxTechIdVOL), kTechViewLastKey);
  }
  // 5 is bits 1 and 4: a price pane with an indicator pane below it and no separate volume pane.
  setTechMapNum(5);
  makeButtons();

  ayZhiBiao = GetTechObjArray();
  auto at = std::find(ayZhiBiao.begin(), ayZhiBiao.end(), KLineZhibiao_);
  // The index follows the stored indicator; one that is not in the list starts from entry 0.
  nObjIndex = at == ayZhiBiao.end() ? 0 : at - ayZhiBiao.begin();
  bTouchParams = true;
}

// The observers are registered under this address, so they have to go before the object does.
kvxTechView::~kvxTechView() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  if (pinchGestureRecognizer) removeGestureRecognizer(pinchGestureRecognizer.get());
}

std::shared_ptr<ui::Button> kvxTechView::makeButton(const std::string& title,
                                                    std::function<void(ui::Control*)> action) {
  auto b = std::make_shared<ui::Button>();
  b->titleLabel()->setFont(techViewButtonFont());
  b->setTitleColor(kvxThemeTextColorForSectionSel(), ui::ControlStateNormal);
  b->setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (!title.empty()) setButtonTitle(*b, title);
  // Without an action the button is just a label, as the cost-price one is.
  if (action)
    b->addTarget(this, [action](ui::Control& sender, const ui::Event*) { action(&sender); },
                 ui::ControlEventTouchUpInside);
  addSubview(b);
  return b;
}

namespace {
// Frames are set while drawing: the title and image inside are laid out at once, before
// the button itself is drawn (else it shows empty until something lays it out again).
void techViewPlace(ui::Button* b, const cg::Rect& frame) {
  if (!b) return;
  b->setFrame(frame);
  b->layoutIfNeeded();
}
}  // namespace

// Sets the same text in both forms; the attributed one carries the small raised mark.
void kvxTechView::setButtonTitle(ui::Button& b, const std::string& title) {
  b.setTitle(title, ui::ControlStateNormal);
  b.setAttributedTitle(techViewButtonTitle(title), ui::ControlStateNormal);
}

// Each button is made only while its pointer is null, so a repeated call keeps the existing ones.
// The draw-line and cost-price buttons exist only if their switch was on at that moment, which is
// why their users test for null.
void kvxTechView::makeButtons() {
  std::weak_ptr<kvxHqBaseView> weak = selfPtr();
  // Turns a member function into a button action that locks the view for each tap and does nothing
  // once the view is gone.
  auto call = [weak](void (kvxTechView::*fn)(ui::Control*)) {
    return [weak, fn](ui::Control* sender) {
      if (auto v = std::static_pointer_cast<kvxTechView>(weak.lock())) ((*v).*fn)(sender);
    };
  };
  if (!btnZoomIn) {
    btnZoomIn = makeButton("", call(&kvxTechView::onClickZoom));
    btnZoomIn->setImage(imageKvxNamed("KVXZoomIn.png"), ui::ControlStateNormal);
    btnZoomIn->setBackgroundColor(cg::Color::clear());
  }
  if (!btnZoomOut) {
    btnZoomOut = makeButton("", call(&kvxTechView::onClickZoom));
    btnZoomOut->setImage(imageKvxNamed("KVXZoomOut.png"), ui::ControlStateNormal);
    btnZoomOut->setBackgroundColor(cg::Color::clear());
  }
  if (!btnDrawLine && techViewSwitch(&kvxFuctionListObj::bTechDrawLine)) {
    btnDrawLine = makeButton("", call(&kvxTechView::onClickDrawLine));
    btnDrawLine->setTitle(std::string(), ui::ControlStateNormal);
    btnDrawLine->setImage(imageKvxNamed("kvxLineDraw.png"), ui::ControlStateNormal);
    btnDrawLine->setImage(imageKvxNamed("kvxLineDrawOn.png"), ui::ControlStateSelected);
    btnDrawLine->setEnabled(false);
    btnDrawLine->setHidden(true);
  }
  if (!btnSetUserPrice && techViewSwitch(&kvxFuctionListObj::bShowChiCangLine)) {
    btnSetUserPrice = makeButton("成本价", nullptr);
    btnSetUserPrice->layer()->setBorderColor(kvxThemeHQGridColor());
    btnSetUserPrice->layer()->setBorderWidth(0.5);
    btnSetUserPrice->setEnabled(false);
  }
  if (!btnChuQuan) {
    btnChuQuan = makeButton("不复权 ▾", call(&kvxTechView::OnChuQuan));
    btnChuQuan->setEnabled(false);
    btnChuQuan->setHidden(true);
  }
  if (!btnZhiBiao) {
    if (!btnCycle) {
      btnCycle = makeButton("设置", call(&kvxTechView::onClickCycle));
      btnCycle->layer()->setBorderColor(kvxThemeHQGridColor());
      btnCycle->layer()->setBorderWidth(0.5);
      btnCycle->setEnabled(false);
      btnCycle->setHidden(true);
    }
    btnZhiBiao = makeButton("指标 ▾", call(&kvxTechView::onClickZhiBiao));
    btnZhiBiao->setEnabled(false);
    btnZhiBiao->setHidden(true);
  }
}

// --- flags --------------------------------------------------------------------------------

void kvxTechView::setFLeftMarginOfParam(double margin) {
  // The margin works mainly as a switch: a value above 0 turns the title margin on, and the next
  // drawing pass replaces the number for the lower pane with the measured width of the indicator's
  // title. The value itself reaches only panes whose map bit is set.
  bLeftMarginOfParam = margin > 0;
  fLeftMarginOfParam = margin;
  if ((KLineMapNum_ & 2) && TechObjVol) TechObjVol->fLeftMarginOfParam = margin;
  if ((KLineMapNum_ & 4) && TechObjMACD) TechObjMACD->fLeftMarginOfParam = margin;
}

void kvxTechView::setBHiddenCycle(bool hidden) {
  bHiddenCycle = hidden;
  if (btnCycle) btnCycle->setHidden(hidden);
}

void kvxTechView::setBHiddenObj(bool hidden) {
  bHiddenObj = hidden;
  if (btnZhiBiao) btnZhiBiao->setHidden(hidden);
}

void kvxTechView::setBShowChuQuan(bool show) {
  bShowChuQuan = show;
  if (show && btnChuQuan) btnChuQuan->setHidden(false);
}

void kvxTechView::setUerPriceBtnShow(bool show) {
  // Showing takes effect at once; setBtnFrame sets the hidden state again from this flag and the
  // feature switch whenever the price pane is drawn.
  bShowPriceBtn = show;
  if (show && btnSetUserPrice) btnSetUserPrice->setHidden(false);
}

// --- value pass ---------------------------------------------------------------------------

void kvxTechView::CalculateValue() {
  const cg::Font& font = kvxTechSetting::getInstance()->drawTxtFont();
  for (kvxTechObj* p : {TechObjPKLine.get(), TechObjVol.get(), TechObjMACD.get()}) {
    if (!p || p->isHidden()) continue;
    // Has to come before the range is read, since this pass produces MaxValue and MinValue.
    p->CalculateValue();
    // The bound with the larger magnitude stands for the widest label, measured with a minus sign
    // in front so that negative values fit too. For a range of -12.5 to 8.3 the text of 12.5 is
    // measured behind a "-".
    double m = std::max(std::fabs(p->MaxValue), std::fabs(p->MinValue));
    // No range yet (the set-up's markers): nothing to make room for. Only the price and
    // volume panes were exempt, so an indicator pane without bars widened the column to
    // the marker's text for good.
    // Values beyond 32 bits are a range all the same.
    if (p->MinValue == kvxTechNoValue) m = 0;
    double w = cg::sizeWithFont("-" + p->getValueString(m), font).width;
    // The maximum over the visible panes and the width so far: in this loop the column can widen
    // but never shrink.
    YAxisWidth = std::max(YAxisWidth, w);
  }
  // Without parameters, or with the labels inside the plot, no column is reserved. This follows
  // the loop so that it overrides whatever was measured.
  if (!bShowTechParams || bShowLeftInSide) YAxisWidth = 0;
  // The panes share one width, so that a bar stands at the same x in each of them.
  forEachPane([this](kvxTechObj& p) { p.YAxisWidth = YAxisWidth; });
  cg::Rect f = frame();
  KLineDrawRect = cg::Rect(f.origin.x, f.origin.y + 24, f.size.width, f.size.height);
  double x = f.origin.x, y = f.origin.y, w = f.size.width, h = f.size.height;
  // Only maps 1 and 5 get their backgrounds here; drawRect works out the bands of the other maps.
  if (KLineMapNum_ == 1) {
    if (TechObjPKLine) TechObjPKLine->drawBackGround(cg::Rect(x, y, w, h), 1);
  } else if (KLineMapNum_ == 5) {
    if (TechObjPKLine) TechObjPKLine->drawBackGround(cg::Rect(x, y, w, 2 * h / 3), 1);
    if (TechObjMACD) TechObjMACD->drawBackGround(cg::Rect(x, y + 2 * h / 3, w, h / 3), 1);
  }
}

// --- drawing pass -------------------------------------------------------------------------

void kvxTechView::drawRect(const cg::Rect& r) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  KLineDrawRect = cg::Rect(x, y + 24, w, h);
  // Settles the visible window while keeping the position. It has to precede the panes, which are
  // handed TechStartIndex and TechEndIndex below.
  CalculateDrawIndex(1);

  bool price = TechObjPKLine && !TechObjPKLine->isHidden();
  bool obj = TechObjMACD && !TechObjMACD->isHidden();
  bool vol = TechObjVol && !TechObjVol->isHidden();
  // Cleared on each pass, so that a pane missing from the map leaves an empty rectangle; the
  // empty-chart text relies on that to fall back to the whole view.
  priceRect_ = objRect_ = cg::Rect();
  if (KLineMapNum_ == 1) {
    priceRect_ = cg::Rect(x, y, w, h);
  } else if (KLineMapNum_ == 5) {
    // The extra point makes the price pane overlap the next one, so no gap shows at the seam. With
    // a height of 300 price covers 0 to 201 and the indicator starts at 200.
    priceRect_ = cg::Rect(x, y, w, 2 * h / 3 + 1);
    objRect_ = cg::Rect(x, y + 2 * h / 3, w, h / 3);
  } else {
    // Maps with the volume pane: price, volume and indicator share the height 2:1:1.
    int bands = (KLineMapNum_ & 1 ? 2 : 0) + (KLineMapNum_ & 2 ? 1 : 0) + (KLineMapNum_ & 4 ? 1 : 0);
    // Example with map 7 and a height of 400: 4 bands of 100, price from 0 to 201, volume from 200
    // and indicator from 300. A map without any of the bits takes the full height as its unit,
    // which also avoids a division by 0.
    double unit = bands > 0 ? h / bands : h, top = y;
    if (KLineMapNum_ & 1) priceRect_ = cg::Rect(x, top, w, 2 * unit + 1), top += 2 * unit;
    if (KLineMapNum_ & 2) objRect_ = cg::Rect(x, top, w, unit), top += unit;
    // Overwrites the volume band set above when both bits are present, so objRect_ is always the
    // lowest band. The volume rectangle is then derived from it, one band higher.
    if (KLineMapNum_ & 4) objRect_ = cg::Rect(x, top, w, unit);
  }
  // The pane that carries the indicator button, the rights button and their margins: the indicator
  // if visible, otherwise volume.
  kvxTechObj* lower = obj ? TechObjMACD.get() : vol ? TechObjVol.get() : nullptr;
  if (obj && vol && TechObjVol) {
    // The volume band sits above the indicator band.
    cg::Rect volRect(x, objRect_.origin.y - objRect_.size.height, w, objRect_.size.height);
    TechObjVol->bIsDrawParams = bShowTechParams;
    TechObjVol->bShowLeftInSide = bShowLeftInSide;
    TechObjVol->drawBackGround(volRect, 1, ctx);
    TechObjVol->KLineCycleStyle = KLineCycleStyle;
    if (TechObjVol->setDrawcursor(TechCursorDraw, TechCursorPoint, TechCurIndex, TechStartIndex, TechEndIndex))
      TechObjVol->drawKLine(1, ctx);
  }

  // Rights button at the right of the indicator band (left of the view without one).
  int64_t mode = static_cast<int64_t>(kvxTechSetting::getInstance()->nKLineChuQuan());
  // The button names the adjustment in force; any mode other than 1 and 2 reads as unadjusted.
  std::string rights = mode == 1 ? "前复权 ▾" : mode == 2 ? "后复权 ▾" : "不复权 ▾";
  double rw = cg::sizeWithFont(rights, techViewButtonFont()).width;
  // The indicator pane's parameter line stops short of it.
  if (lower) lower->fRightMarginOfParam = bShowChuQuan && btnChuQuan ? rw + 4 : 0;

  double objX = 0, objY = 0, objW = 0;
  if (lower) {
    kvxTechObj& p = *lower;
    std::string name = p.techName;
    std::string title = name + " ▾ ";
    if (btnZhiBiao) setButtonTitle(*btnZhiBiao, title);
    // This width is used twice: as the parameter line's left margin and, further down, as the
    // button's width. With the switch off both are 0.
    fLeftMarginOfParam = bLeftMarginOfParam ? cg::sizeWithFont(title, techViewButtonFont()).width : 0;
    p.fLeftMarginOfParam = fLeftMarginOfParam;
    p.bIsDrawParams = bShowTechParams;
    p.bShowLeftInSide = bShowLeftInSide;
    p.bShowMaxMin = bShowMaxMin;
    p.bShowObj = bShowObj;
    if (ObjAxisStyle != -1) p.KLineAxisStyle = ObjAxisStyle;
    p.drawBackGround(objRect_, 1, ctx);
    p.KLineCycleStyle = KLineCycleStyle;
    if (p.setDrawcursor(TechCursorDraw, TechCursorPoint, TechCurIndex, TechStartIndex, TechEndIndex)) p.drawKLine(1, ctx);
    // The button starts right of the value-axis column, or at the pane's edge when the labels lie
    // inside the plot.
    objX = objRect_.origin.x + (bShowLeftInSide ? 0 : YAxisWidth);
    objY = objRect_.origin.y;
    objW = objRect_.size.width;
    if (btnZhiBiao) {
      techViewPlace(btnZhiBiao.get(), cg::Rect(objX, objY + 2, fLeftMarginOfParam, 22));
      rcObjEx = techViewTapRect(btnZhiBiao->frame());
      btnZhiBiao->setHidden(bHiddenObj || bShowObj);
    }
  } else if (btnZhiBiao) {
    btnZhiBiao->setHidden(bHiddenObj || bShowObj || isFund());
  }

  // Without a lower pane the rights button is parked outside the view: a width of 50 puts it at x
  // -250, ending at -200. Its tap rectangle goes with it and so cannot be hit.
  double rx = lower ? objRect_.origin.x + objW - rw : -rw - 200;
  double ry = lower ? objY + 2 : -200;
  if (btnChuQuan) {
    setButtonTitle(*btnChuQuan, rights);
    techViewPlace(btnChuQuan.get(), cg::Rect(rx, ry, rw, 22));
  }
  rcChuQuanEx = techViewTapRect(cg::Rect(rx, ry, rw, 22));
  if (!bIgnorTouch && !bZoomInPricePane) {
    // Placed from the rights button: with rx at 300 the zoom buttons cover 215 to 245 and 255 to
    // 285. Widened by 10 on each side, their tap rectangles share the strip from 245 to 255, where
    // the order of the hit tests decides.
    cg::Rect in(rx - 85, ry - 4, 30, 30);
    techViewPlace(btnZoomIn.get(), in);
    techViewPlace(btnZoomOut.get(), cg::Rect(in.origin.x + 40, in.origin.y, 30, 30));
    rcZoomIn = in.insetBy(-10, -10);
    rcZoomOut = cg::Rect(in.origin.x + 40, in.origin.y, 30, 30).insetBy(-10, -10);
  }

  if (price) {
    kvxTechObj& p = *TechObjPKLine;
    p.bIsDrawParams = bShowTechParams;
    p.bShowLeftInSide = bShowLeftInSide;
    p.bShowMaxMin = bShowMaxMin;
    p.bSupportHisTxt = !bIgnorTouch;
    // In the price pane this flag follows the cost-price button and not the view's own bShowObj.
    // setBtnFrame hides the button by the same condition, so the two have to change together.
    p.bShowObj = techViewSwitch(&kvxFuctionListObj::bShowChiCangLine) && bShowPriceBtn;
    if (PKLineAxisStyle != -1) p.KLineAxisStyle = PKLineAxisStyle;
    // Its parameter line stops short of the settings (and draw-line) buttons at its right.
    const bool settings = !bHiddenCycle && !isFund();
    const bool drawLine = btnDrawLine && techViewSwitch(&kvxFuctionListObj::bTechDrawLine);
    // 88 and 49 are the distances of the draw-line and settings buttons from the right edge in
    // setBtnFrame, plus a gap of 2. The larger one covers both buttons, as settings lies to the
    // right of draw-line.
    p.fRightMarginOfParam = drawLine ? 88 + 2 : settings ? 49 + 2 : 0;
    p.drawBackGround(priceRect_, 1, ctx);
    if (p.setDrawcursor(TechCursorDraw, TechCursorPoint, TechCurIndex, TechStartIndex, TechEndIndex)) {
      p.KLineCycleStyle = KLineCycleStyle;
      p.drawKLine(1, ctx);
      bool tablet = dev::facts().idiom == dev::InterfaceIdiom::Pad;
      if (isFund() && tablet) p.onDrawOutFundParams_ipadAdd(&PriceData, techHead, isMoneyFund(), *ctx);
    }
    // Comes after the axis style is applied above, because the zoom buttons' position may depend
    // on that style.
    setBtnFrame(priceRect_);
  }

  // Drawn after the panes, so that the tips lie over the bars and not under them.
  if (TechCursorDraw) {
    onDrawTips(r);
    if (bShowHisBtn) onDrawHisBtn(priceRect_, ctx);
  }

  // Saves and restores the context, so that the badge's fill colour does not leak into what is
  // drawn next.
  auto badge = [&](const cg::Rect& box, const std::string& text) {
    ctx->saveGState();
    ctx->setFillColor(kvxThemeHQCursorBackColor());
    ctx->beginPath();
    ctx->addPath(cg::Path::roundedRect(box, 2.5));
    ctx->fillPath();
    const cg::Font& font = kvxTechSetting::getInstance()->drawTxtFont();
    cg::Rect t = box;
    // Centres the line in an 18-point box and lifts it by one: a line height of 14 gives an offset
    // of 1.
    t.origin.y += (18 - font.lineHeight()) / 2 - 1;
    cg::drawText(*ctx, text, t, font, cg::Color::white(), cg::LineBreakMode::Clip, cg::TextAlignment::Center);
    ctx->restoreGState();
  };
  if (bShowObj && (vol || obj)) {
    // The badge takes the place of the indicator button, so the button shown earlier in this pass
    // is hidden again.
    if (btnZhiBiao) btnZhiBiao->setHidden(true);
    rcObj = cg::Rect(priceRect_.origin.x + YAxisWidth, priceRect_.maxY() + 4, 50, 18);
    std::string name = nObjIndex >= 0 && nObjIndex < static_cast<int64_t>(ayZhiBiao.size())
                           ? kvxIndicatorName(ayZhiBiao[static_cast<size_t>(nObjIndex)])
                           : "成交量";
    badge(rcObj, name);
  }
  if (bShowTechParams && bShowChuQuan) {
    // KLineDrawRect begins 24 points below the view's top, so taking off 23 puts the badge 1 point
    // below that top.
    rcChuQuan = cg::Rect(KLineDrawRect.maxX() - 40, KLineDrawRect.minY() - 23, 40, 21);
    // The badge names the opposite of the state in force, unlike the rights button, which names
    // the current one.
    badge(rcChuQuan, mode == 0 ? "复权" : "不复权");
  }
  drawUserPrice(*ctx);
  if (ayTechValue.empty() && !emptyText_.empty()) {
    // An empty grid would look like a chart still loading: it says why there is none.
    const cg::Font font = cg::Font::systemFont(14);
    cg::Rect box = priceRect_.size.height > 0 ? priceRect_ : r;
    // The width is held at 0 or more, since a view narrower than the two 8-point margins would
    // make it negative.
    cg::Rect line(box.origin.x + 8, box.midY() - font.lineHeight() / 2, std::max(0.0, box.size.width - 16),
                  font.lineHeight());
    cg::drawText(*ctx, emptyText_, line, font, cg::Color::white(0.6), cg::LineBreakMode::Clip,
                 cg::TextAlignment::Center);
  }
}

// Places the buttons that belong to the price pane and refreshes their tap rectangles. It runs
// inside the drawing pass, so switches and flags that changed since the last one take effect here.
void kvxTechView::setBtnFrame(const cg::Rect& p) {
  if (bIgnorTouch || bZoomInPricePane) {
    // Above the price pane's time labels when it carries them.
    double bottom = p.origin.y + p.size.height;
    if (bZoomInPricePane && TechObjPKLine && (TechObjPKLine->KLineAxisStyle & 1))
      bottom = std::min(bottom, TechObjPKLine->KLineDrawRect.maxY() - 2);
    // Two buttons of 30 with a gap of 10, ending 10 points before the edge: for a pane of 320 x
    // 200 they start at x 240 and 280, y 170.
    cg::Rect in(p.origin.x + p.size.width - 80, bottom - 30, 30, 30);
    techViewPlace(btnZoomIn.get(), in);
    cg::Rect out(in.origin.x + 40, in.origin.y, 30, 30);
    techViewPlace(btnZoomOut.get(), out);
    rcZoomIn = in.insetBy(-10, -10);
    rcZoomOut = out.insetBy(-10, -10);
  }
  cg::Rect set(p.maxX() - 49, p.origin.y, 49, 22);
  techViewPlace(btnCycle.get(), set);
  rcSetting = cg::Rect(set.origin.x - 10, p.origin.y - 10, 69, 42);
  // Ends one point before the settings button: with a right edge at 320 it covers 232 to 270 and
  // settings 271 to 320. drawRect's right margin for the parameter line repeats these distances.
  cg::Rect line(p.maxX() - 88, p.origin.y, 38, 22);
  if (btnDrawLine) {
    techViewPlace(btnDrawLine.get(), line);
    btnDrawLine->setHidden(!techViewSwitch(&kvxFuctionListObj::bTechDrawLine));
  }
  rcDrawLine = cg::Rect(line.origin.x - 10, p.origin.y - 10, 58, 42);
  cg::Rect cost(p.origin.x + YAxisWidth, p.origin.y, 49, 22);
  if (btnSetUserPrice) {
    techViewPlace(btnSetUserPrice.get(), cost);
    btnSetUserPrice->setHidden(!(techViewSwitch(&kvxFuctionListObj::bShowChiCangLine) && bShowPriceBtn));
  }
  rcUserPrice = cg::Rect(cost.origin.x - 10, p.origin.y - 10, 69, 42);
  // Funds get no settings button, whatever the host's flag says.
  if (btnCycle) btnCycle->setHidden(bHiddenCycle || isFund());
}

// --- buttons ------------------------------------------------------------------------------

void kvxTechView::ownerPerform(const char* selector, const ns::Value& first, const ns::Value* second) {
  auto d = kvxdelegate();
  // The owner is known here by its delegate interface; operations sent by name need an ns::Object,
  // so an owner that is none is skipped, as is a missing one.
  auto* target = dynamic_cast<ns::Object*>(d.get());
  if (!target) return;
  // An owner without the operation is simply not told.
  if (second)
    kvxperformSelector(target, selector, first, *second);
  else
    kvxperformSelector(target, selector, first);
}

void kvxTechView::onClickCycle(ui::Control*) {
  // The static runs this once, on the first tap and ahead of the creation by name, which can only
  // find a registered class.
  [[maybe_unused]] static const bool registered = kvxTechMASettingViewControllerRegistered();
  auto screen = kvxCreateObjectAs<ui::ViewController>("kvxTechMASettingViewController");
  auto nav = kvxCurrentNavController();
  if (!screen || !nav) {
    ns::logIf(kvxLogBitTrace, "K线: 指标设置界面尚未提供");
    return;
  }
  kvxperformSelector(screen.get(), "setNViewType:", ns::Value(2));
  screen->hidesBottomBarWhenPushed = true;
  nav->pushViewController(screen, true);
}

// The owner gets the button itself and decides what the tap does; nothing in the chart changes
// here.
void kvxTechView::onClickZhiBiao(ui::Control*) { ownerPerform("kvxDealTechZhiBiao:", ns::Value(ns::ObjectRef(btnZhiBiao))); }
void kvxTechView::OnChuQuan(ui::Control*) { ownerPerform("kvxDealTechChuQuan:", ns::Value(ns::ObjectRef(btnChuQuan))); }
void kvxTechView::onClickUserPrice(ui::Control*) {
  ownerPerform("kvxDealTechSetUserPrice:", ns::Value(ns::ObjectRef(btnSetUserPrice)));
}

void kvxTechView::onClickDrawLine(ui::Control*) {
  if (!btnDrawLine) return;
  // Toggled before the owner is told, so the button it receives already shows the new state. The
  // pane's drawing rectangle goes along as text, a zero one without a price pane.
  setDrawLineBtnSelected(!btnDrawLine->isSelected());
  cg::Rect r = TechObjPKLine ? TechObjPKLine->getDrawRect() : cg::Rect();
  ns::Value frameText(ui::stringFromRect(r));
  ownerPerform("kvxDealTechDrawLine:withFrame:", ns::Value(ns::ObjectRef(btnDrawLine)), &frameText);
}

void kvxTechView::setDrawLineBtnSelected(bool selected) {
  if (!btnDrawLine) return;
  btnDrawLine->setSelected(selected);
  // The normal image is swapped as well, so the picture is right even where the selected-state
  // image is not the one shown.
  btnDrawLine->setImage(imageKvxNamed(selected ? "kvxLineDrawOn.png" : "kvxLineDraw.png"), ui::ControlStateNormal);
}

// --- indicators ---------------------------------------------------------------------------

void kvxTechView::kvxChangeZhiBiao(int64_t number) {
  // The value pass comes before the redraw, because another indicator brings another range and
  // perhaps a wider axis. The choice is neither stored nor announced here.
  setKLineZhibiao(number);
  CalculateValue();
  setNeedsDisplay();
}

void kvxTechView::onNextZhiBiao() {
  if (ayZhiBiao.empty()) return;
  auto at = std::find(ayZhiBiao.begin(), ayZhiBiao.end(), KLineZhibiao_);
  // Catches up with an indicator switched elsewhere. If the current one is not in the list, the
  // step goes on from the last known index.
  if (at != ayZhiBiao.end()) nObjIndex = at - ayZhiBiao.begin();
  // Wraps at the end: with 5 entries index 3 goes to 4, and 4 goes to 0. A negative index also
  // restarts at 0.
  nObjIndex = nObjIndex + 1 >= static_cast<int64_t>(ayZhiBiao.size()) || nObjIndex < 0 ? 0 : nObjIndex + 1;
  int64_t n = ayZhiBiao[static_cast<size_t>(nObjIndex)];
  if (btnZhiBiao) setButtonTitle(*btnZhiBiao, kvxIndicatorName(static_cast<int>(n)) + " ▾ ");
  auto owner = std::dynamic_pointer_cast<kvxTechOwnerDelegate>(kvxdelegate());
  // Tests whether the owner answered at all, not what it answered: even false means it has taken
  // over. Only an owner without the operation leaves the switch to the view.
  if (owner && owner->kvxChangeZhiBiao(n)) return;
  kvxChangeZhiBiao(n);
}

void kvxTechView::OnChangeZhiBiaoNoti(const ns::Notification& n) {
  if (!ns::equalsIgnoreCase(n.name, kTechViewZhiBiaoNoti)) return;
  // The view's own announcement is skipped, so that it does not switch a second time.
  if (n.object.isObject() && n.object.object().get() == static_cast<ns::Object*>(this)) return;
  auto store = kvxUserSaveDataObj::getShareInstance();
  std::optional<std::string> last = store ? store->getUserDataValueForKey(kTechViewLastKey) : std::nullopt;
  if (last && !last->empty()) kvxChangeZhiBiao(ns::textIntValue(*last));
}

void kvxTechView::OnChangeMASetting(const ns::Notification&) { setNeedsDisplay(); }

// --- cycles -------------------------------------------------------------------------------

void kvxTechView::kvxChangeCycle(int64_t c, ui::View* picker) {
  if (c == 7 || c == 8) {
    auto tech = kvxTechSetting::getInstance();
    uint64_t count = c == 7 ? tech->nTechCustomDay() : tech->nTechCustomMin();
    auto prompt = std::make_shared<kvxTechCyclePrompt>(selfPtr(), c);
    auto alert = std::make_shared<ui::AlertView>(kvxCycleName(static_cast<int>(c)), "", prompt, std::string("取消"),
                                                 std::vector<std::string>{"确定"});
    alert->alertViewStyle = ui::AlertViewStyle::PlainTextInput;
    if (auto* field = alert->textFieldAtIndex(0)) {
      // Shows the count now in use, so confirming without an edit requests the same cycle again.
      field->setText(std::to_string(count));
      field->keyboardType = ui::KeyboardType::NumberPad;
    }
    // The prompt holds the alert and the view holds the prompt, so both outlive this call. A new
    // prompt replaces the previous one.
    prompt->alert = alert;
    cyclePrompt_ = prompt;
    alert->show();
    return;
  }
  if (c == 200) {
    if (picker) picker->setHidden(true);
    // Clears first, so that the reload starts from an empty bar list as a first request.
    onClearData();
    onRequestData(true);
    return;
  }
  if (c == KLineCycleStyle) return;
  kvxChangeCycle(c);
}

void kvxTechView::onEditCustomCycle(int64_t c, const std::string& text) {
  if (c != 7 && c != 8) return;
  std::string t(ns::trimWhitespace(text));
  // The number pad does not keep other text from being pasted, so anything but digits is refused:
  // "-5", "1.5" and an empty answer change nothing. The unsigned char matters, as isdigit is
  // undefined for negative values.
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; })) return;
  int64_t n = ns::textIntegerValue(t);
  // Counts beyond a year of days or minutes are no cycle the server can build.
  if (n < 1 || n > 100000) return;
  auto tech = kvxTechSetting::getInstance();
  if (c == 7)
    tech->setNTechCustomDay(static_cast<uint64_t>(n));
  else
    tech->setNTechCustomMin(static_cast<uint64_t>(n));
  // A failed save is only logged; the new count stays set in memory and is still requested.
  if (!tech->SaveData()) ns::logIf(kvxLogBitError, "K线: 自定义周期未能保存");
  KLineCycleStyle = -1;  // the same custom cycle with a new count is a change
  // The overload without a picker; the other one would open the prompt again for 7 and 8.
  kvxChangeCycle(c);
}
