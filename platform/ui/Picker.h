#pragma once
// The date picker (date, time, or both; bounded by a minimum and a maximum; locale and
// time zone) and the value picker with components and rows. Both are wheels a finger
// turns: a drag moves a column's rows, a flick carries on and slows on the dispatch
// clock, a tap on a row above or below the band turns it there; a column comes to rest on
// a row and only then is the new value reported.
//
// Main thread only; the data source and delegate are held weakly, and a wheel's motion stops
// with its picker.
//
//   auto picker = std::make_shared<ui::PickerView>();
//   picker->setDataSource(choices);      // a ui::PickerViewDataSource the screen owns
//   picker->setPickerDelegate(choices);  // didSelectRow once a wheel settles
//   picker->selectRow(2, 0);
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controls.h"
#include "dispatch/Timer.h"

namespace ui {

// The finger's part of a picker: where each column's rows stand (in rows, fractional while
// they move), the drag of one column, and the motion after the finger lifts.
class PickerWheels {
 public:
  struct Host {
    std::function<int64_t()> columns;
    std::function<int64_t(int64_t)> rows;
    std::function<int64_t(double x)> columnAt;  // -1: no column there
    std::function<double()> rowHeight;
    std::function<int64_t(int64_t)> selected;
    // The column came to rest on a row (the host clamps, selects and reports).
    std::function<void(int64_t column, int64_t row)> settled;
    std::function<void()> redraw;
    std::function<std::weak_ptr<void>()> owner;  // the motion stops with the picker
  };
  explicit PickerWheels(Host h) : host_(std::move(h)) {}
  // Where a column's rows stand: the selected row unless it is being moved.
  double position(int64_t column) const;
  bool isMoving() const { return column_ >= 0; }
  void began(cg::Point p, double t);
  void moved(cg::Point p, double t);
  void ended(cg::Point p, double t, double centreY);
  void cancelled();

 private:
  void spinTo(double target, double duration, bool decelerate);
  void rest();
  Host host_;
  int64_t column_ = -1;
  double pos_ = 0, startPos_ = 0, startY_ = 0, lastY_ = 0, lastT_ = 0, lastMovedT_ = 0, velocity_ = 0;
  bool dragged_ = false, spinning_ = false;
  gcd::TimerSource motion_;
};

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
 public:
  explicit DatePicker(const cg::Rect& frame = cg::Rect(0, 0, 320, 216));
  std::string className() const override { return "UIDatePicker"; }
  DatePickerMode datePickerMode = DatePickerMode::DateAndTime;
  // Seconds since 1970; what is set is held inside the bounds.
  double date() const { return date_; }
  void setDate(double d, bool animated = false);
  std::optional<double> minimumDate() const { return min_; }
  std::optional<double> maximumDate() const { return max_; }
  void setMinimumDate(std::optional<double> d);
  void setMaximumDate(std::optional<double> d);
  std::string locale = "zh_CN";
  std::string timeZone;  // empty: the system's
  int minuteInterval = 1;
  // The user turned a wheel: the value is set (clamped) and value changed is sent.
  void userPickDate(double d);
  void drawRect(const cg::Rect& r) override;
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;

  // The wheels of the mode: their number, rows, and the row each stands on for the date.
  int64_t numberOfWheels() const;
  int64_t rowsInWheel(int64_t w) const;
  int64_t rowOfWheel(int64_t w) const;
  std::string titleOfRow(int64_t w, int64_t row) const;
  // A wheel is held by a finger or still turning to the row it rests on.
  bool isMoving() const { return wheels_.isMoving(); }

 private:
  double clamp(double d) const;
  bool utc() const { return timeZone == "UTC" || timeZone == "GMT"; }
  // The date with wheel w turned to row (day held in its month), before the bounds.
  double dateWithRow(int64_t w, int64_t row) const;
  int64_t wheelAt(double x) const;
  double date_ = 0;
  std::optional<double> min_, max_;
  PickerWheels wheels_;
};

class PickerView;
class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int64_t numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int64_t numberOfRowsInComponent(PickerView&, int64_t component) = 0;
};
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::optional<std::string> titleForRow(PickerView&, int64_t /*row*/, int64_t /*component*/) { return std::nullopt; }
  virtual void didSelectRow(PickerView&, int64_t /*row*/, int64_t /*component*/) {}
  virtual std::optional<double> widthForComponent(PickerView&, int64_t) { return std::nullopt; }
  virtual std::optional<double> rowHeightForComponent(PickerView&, int64_t) { return std::nullopt; }
};

class PickerView : public View {
 public:
  explicit PickerView(const cg::Rect& frame = cg::Rect(0, 0, 320, 216));
  std::string className() const override { return "UIPickerView"; }
  void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); reloadAllComponents(); }
  void setPickerDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); setNeedsDisplay(); }
  int64_t numberOfComponents() const { return static_cast<int64_t>(selected_.size()); }
  int64_t numberOfRowsInComponent(int64_t c) const;
  void reloadAllComponents();
  void reloadComponent(int64_t c);
  // Out-of-range rows are held to the last row; -1 when the component has no rows.
  void selectRow(int64_t row, int64_t component, bool animated = false);
  int64_t selectedRowInComponent(int64_t c) const;
  bool showsSelectionIndicator = true;
  // The user settled a wheel on a row: selects it and tells the delegate.
  void userSelectRow(int64_t row, int64_t component);
  void drawRect(const cg::Rect& r) override;
  bool keepsTapsFromAncestors() const override { return true; }
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  double rowHeight() const;
  // A wheel is held by a finger or still turning to the row it rests on.
  bool isMoving() const { return wheels_.isMoving(); }
  // The x where each component starts, and its width (the delegate's widths, else equal).
  std::vector<std::pair<double, double>> componentSpans() const;

 private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int64_t> selected_, rows_;
  PickerWheels wheels_;
};

}  // namespace ui
