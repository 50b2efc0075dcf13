#pragma once
// The date picker (date, time, or both; bounded by a minimum and a maximum; locale and
// time zone) and the value picker with components and rows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controls.h"

namespace ui {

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

 private:
  double clamp(double d) const;
  double date_ = 0;
  std::optional<double> min_, max_;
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

 private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int64_t> selected_, rows_;
};

}  // namespace ui
