#pragma once
// The scrollable K-line hosts: one chart pane (kvxTechObjNew) of K-line bars inside a
// horizontally scrolling area whose content is the bar count times the bar width. The
// scroll offset decides which bars the pane draws; until the user moves, the newest bars
// stand at the right edge. At the left edge the host asks its owner chart view for older
// bars (OnMovess: with the count held) and keeps the same bars in view when they arrive. It
// zooms along a table of bar widths by its buttons and in 0.8-point steps by pinching, and
// shows a cross-hair while a finger is held (a tap hides it, a tap on the lower pane steps
// the indicator). kvxKlineVolScroollView is the lower host (volume or an indicator, with its
// indicator, rights and zoom buttons), kvxKlineScroollView the price host above it (price
// bars, settings, line drawing and cost-price buttons, the full cross-hair with labels).
//
// The host neither loads nor calculates: its owner (horiTechObj, a K-line chart view) loads
// bars and hands them over with UpdateData, which tells the pane they changed (bars changed
// in ayTechValue without it keep the lines of the list before while the count and the newest
// bar stay); the pane calculates over all of them on the first redraw after. The layout
// owner (kvxDelegate, the paired view) keeps two hosts in step. What every host shares
// (zoom-button mode, the widest value-axis width) is kvxKlineObj's. Main queue only.
//
//   auto lower = kvxKlineVolScroollView::create(cg::Rect(0, 200, 480, 100));
//   lower->setHoriTechObj(chartView);           // OnMovess:, GetZhibiaoArray, ...
//   lower->setKvxDelegate(pair);                // kvxKlineScroollViewDelegate, not retained
//   lower->UpdateData(chartView->ayTechValue);  // newest bars at the right
//   lower->OnZoom(false);                       // one step wider
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kvxTechIds.h"
#include "kvxTechObj.h"
#include "kvxTechValue.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ScrollView.h"

class kvxTechView;
class kvxStockInfo;

// The state every host shares; one process-wide instance.
class kvxKlineObj : public ns::Object {
 public:
  std::string className() const override { return "kvxKlineObj"; }
  static std::shared_ptr<kvxKlineObj> getShareInstance();
  static void freeShareInstance();
  bool bTouchBtnZoomIn = false;
  bool bUpdadtaLastStartindex = false;
  int64_t TechLastStartIndex = 0;
  double YAxisWidth = 0;
};

// The zoom level all hosts share (4 whenever a host is made) and its table of bar widths:
// level i is i + 1 points, levels 0 to 29.
int16_t kvxKlineZoomLevel();
void kvxSetKlineZoomLevel(int16_t level);
inline constexpr int16_t kvxKlineZoomLevels = 30;
inline double kvxKlineWidthOfLevel(int64_t level) { return static_cast<double>(level + 1); }

// The layout owner's operations; all optional.
class kvxKlineScroollViewDelegate {
 public:
  virtual ~kvxKlineScroollViewDelegate() = default;
  virtual void kvxKlineScrollViewDidScroolled(ui::ScrollView& /*scroll*/, bool /*together*/) {}
  virtual void kvxKlineClickShowCross(bool /*show*/, cg::Point /*point*/, int64_t /*crossStart*/,
                                      ui::ScrollView& /*scroll*/) {}
  virtual void kvxChangeScrollViewCellWdith(double /*width*/, ui::ScrollView& /*scroll*/) {}
  virtual void kvxDrawLineSetScrollViewEnableScrolled(bool /*enabled*/, ui::ScrollView& /*scroll*/) {}
  virtual void kvxKlineUpdateBscroolToP(bool /*top*/) {}
  virtual void kvxKlineUpdateBhaveMoved(bool /*moved*/) {}
};

class kvxKlineVolScroollView : public ui::View, public ui::ScrollViewDelegate, public kvxTechObjNewDelegate {
 public:
  explicit kvxKlineVolScroollView(const cg::Rect& frame = cg::Rect());
  ~kvxKlineVolScroollView() override;
  std::string className() const override { return "kvxKlineVolScroollView"; }
  // Made and set up (pane, scroll view, buttons, recognisers).
  static std::shared_ptr<kvxKlineVolScroollView> create(const cg::Rect& frame = cg::Rect());
  virtual void init();
  void initSubView();

  // --- data ---
  void UpdateData(const kvxTechValues& bars);
  void UpdateData(const ns::Value& bars);  // anything but an array of bars is ignored
  const kvxTechValues& kvxTechObjNewAyValue(kvxTechObjNew&) override { return ayTechValue; }
  ns::Value kvxTechObjNewAyValueTime(kvxTechObjNew&) override { return ns::Value(); }
  uint64_t kvxTechObjNewBarsVersion(kvxTechObjNew&) override { return barsVersion_; }
  void onClearData();
  void reloadView();

  // --- layout and window ---
  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;
  void CacaculateDrawRect();
  int64_t CalculateDrawIndex(int64_t mode);
  void scrollsToBottomAnimated(bool animated);
  int64_t getYAxisWidth();
  int64_t getGapWidth() const { return gapWidth; }
  int64_t getTechStartIndex() const { return TechStartIndex; }
  int64_t getTechDrawNum() const { return TechDrawNum; }

  // --- scrolling ---
  void scrollViewDidScroll(ui::ScrollView& s) override;
  void scrollViewWillBeginDragging(ui::ScrollView& s) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override;

  // --- zoom ---
  // YES: the zoom-in button (narrower bars), NO: the zoom-out button.
  void OnZoom(bool zoomIn);
  void scaleScrollView(ui::GestureRecognizer& pinch);
  // One pinch event: its state, scale, speed, touch count and centre in content x.
  void pinchStep(ui::GestureState state, double scale, double velocity, size_t touches, double centreX);

  // --- drawing and buttons ---
  void drawRect(const cg::Rect& rect) override;
  virtual void addTopSubBtn();
  virtual void setZhibiaoChuquanText();
  void kvxChangeZhiBiao(int64_t number);
  void ResetInitData();

  // --- cross-hair and tips (kvxKlineVolScroollViewCross.cpp) ---
  void setShowCross(bool show);
  void event_longPressAction(ui::GestureRecognizer& press);
  // A press at the point of the scroll view (content coordinates) while it begins or moves.
  void longPressAt(cg::Point inScroll);
  void handleTapPress(ui::GestureRecognizer& tap);
  // A tap at the point in host coordinates.
  void tapAt(cg::Point p);
  void reloadDrawCrossLineWithPoint(cg::Point p, cg::Context* ctx, int64_t index);
  // The tips of the cross-hair bar; empty when none are sent.
  ns::Dictionary cursorTips();
  void onDrawTips();

  // --- owners ---
  std::shared_ptr<kvxTechView> horiTechObj() const { return horiTechObj_.lock(); }
  void setHoriTechObj(const std::shared_ptr<kvxTechView>& owner) { horiTechObj_ = owner; }
  std::shared_ptr<kvxKlineScroollViewDelegate> kvxDelegate() const { return kvxDelegate_.lock(); }
  void setKvxDelegate(std::weak_ptr<kvxKlineScroollViewDelegate> d) { kvxDelegate_ = std::move(d); }
  void setPStockInfo(const std::shared_ptr<kvxStockInfo>& stock);
  int64_t KLineZhibiao() const { return KLineZhibiao_; }
  double KLineCellWidth() const { return KLineCellWidth_; }
  void setKLineCellWidth(double width);
  void setKLineCycleStyle(int64_t cycle);
  int64_t KLineCycleStyle() const { return KLineCycleStyle_; }

  std::shared_ptr<kvxTechObjNew> TechObjMACD;
  std::shared_ptr<ui::ScrollView> klineVolScrollView;
  kvxTechValues ayTechValue, ayDrawTechValue, ayPreTechValue;
  int64_t gapWidth = 1;
  double bKlineMinScallWidth = 4.0, bKlineMaxScallWidth = 300.0;
  int64_t TechStartIndex = 0, TechDrawNum = 0, lastDrawIndex = 0;
  int64_t nRoominoutObjIndex = 0, nZhibiaoObjIndex = 0;
  cg::Rect KLineDrawRect, rcCursorTime;
  double bScroollViewLastScroollPostion = 0;
  bool bHaveMoved = false, bScroollTop = false;
  bool bShowCorss = false;
  cg::Point crossPoint;
  int64_t crossStart = 0;
  bool bIsDrawParams = false, bShowMaxMin = false, bShowObj = false;
  bool bShowLeftInSide = true;
  double fLeftMarginOfParam = 45.0, fLeftZhibiaoTextWith = 0;
  bool bShowPriceBtn = false;
  std::shared_ptr<ui::Button> btnZhiBiaoView, btnChuQuanView, btnZoomIn, btnZoomOut;
  std::function<void(ui::Button&)> clickZhibiao, clickChuquan;
  std::function<void(int64_t)> clickRommInoutAcion;
  std::shared_ptr<kvxStockInfo> pStockInfo;

 protected:
  // The price host draws the horizontal line and the labels; the lower host the vertical line only.
  virtual bool drawsFullCross() const { return false; }
  // The pane's switches for a redraw.
  virtual void preparePane();
  void setButtonAlpha(ui::Button* b, bool enabled);
  std::shared_ptr<ui::Button> makeTopButton();
  void tellMoved();
  int64_t KLineZhibiao_ = kvxTechIdVOL;
  double KLineCellWidth_ = 4.0;
  int64_t KLineCycleStyle_ = 0;
  int64_t axisStyle_ = 2;

 private:
  std::weak_ptr<kvxTechView> horiTechObj_;
  std::weak_ptr<kvxKlineScroollViewDelegate> kvxDelegate_;
  std::shared_ptr<ui::PinchGestureRecognizer> pinch_;
  std::shared_ptr<ui::LongPressGestureRecognizer> press_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  uint64_t barsVersion_ = 1;  // one more with every bar list given or cleared
};

// The price host: the price pane (1900), its settings, line-drawing and cost-price buttons,
// the full cross-hair and the cost-price line.
class kvxKlineScroollView : public kvxKlineVolScroollView {
 public:
  explicit kvxKlineScroollView(const cg::Rect& frame = cg::Rect()) : kvxKlineVolScroollView(frame) {}
  std::string className() const override { return "kvxKlineScroollView"; }
  static std::shared_ptr<kvxKlineScroollView> create(const cg::Rect& frame = cg::Rect());
  void init() override;
  void addTopSubBtn() override;
  void setZhibiaoChuquanText() override {}
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;
  void setBShowPriceBtn(bool show);
  void onClickCycle();
  void onClickDrawLine();
  void setDrawLineBtnSelected(bool selected);
  void drawUserPrice(cg::Context& ctx);

  std::shared_ptr<ui::Button> btnCycle, btnDrawLine, btnSetUserPrice;

 protected:
  bool drawsFullCross() const override { return true; }
  void preparePane() override;
};
