#include "Picker.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "dispatch/Clock.h"

namespace ui {

using cg::Rect;

DatePicker::DatePicker(const Rect& frame) : Control(frame) {
  date_ = std::floor(gcd::now());
  setBackgroundColor(cg::Color::white());
}

double DatePicker::clamp(double d) const {
  if (!std::isfinite(d)) d = date_;
  if (min_ && d < *min_) d = *min_;
  if (max_ && d > *max_) d = *max_;
  return d;
}

void DatePicker::setDate(double d, bool) {
  date_ = clamp(d);
  setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<double> d) {
  min_ = d;
  if (min_ && max_ && *max_ < *min_) max_ = min_;
  date_ = clamp(date_);
  setNeedsDisplay();
}

void DatePicker::setMaximumDate(std::optional<double> d) {
  max_ = d;
  if (min_ && max_ && *max_ < *min_) min_ = max_;
  date_ = clamp(date_);
  setNeedsDisplay();
}

void DatePicker::userPickDate(double d) {
  double before = date_;
  setDate(d);
  if (date_ != before) sendActionsForControlEvents(ControlEventValueChanged);
}

// Not the base drawRect: that marks the view as drawing nothing, and the layer would stay empty.
void DatePicker::drawRect(const Rect&) {
  auto* ctx = cg::currentContext();
  if (!ctx) return;
  std::time_t t = static_cast<std::time_t>(date_);
  std::tm tm{};
  if (timeZone == "UTC" || timeZone == "GMT") gmtime_r(&t, &tm);
  else localtime_r(&t, &tm);
  char buf[64];
  const char* fmt = datePickerMode == DatePickerMode::Time   ? "%H:%M"
                    : datePickerMode == DatePickerMode::Date ? "%Y-%m-%d"
                                                             : "%Y-%m-%d %H:%M";
  std::strftime(buf, sizeof buf, fmt, &tm);
  Rect b = bounds();
  ctx->setFillColor(cg::Color::white(0.93));
  ctx->fillRect(Rect(0, b.height() / 2 - 18, b.width(), 36));
  Label l(Rect(0, 0, b.width(), 36));
  l.setText(buf);
  l.setTextAlignment(cg::TextAlignment::Center);
  l.setFont(cg::Font::systemFont(21));
  // The label draws at its own origin: move it into the selection band.
  ctx->saveGState();
  ctx->translateCTM(0, b.height() / 2 - 18);
  l.drawRect(l.bounds());
  ctx->restoreGState();
}

PickerView::PickerView(const Rect& frame) : View(frame) { setBackgroundColor(cg::Color::white()); }

int64_t PickerView::numberOfRowsInComponent(int64_t c) const {
  return c >= 0 && c < numberOfComponents() ? rows_[static_cast<size_t>(c)] : 0;
}

void PickerView::reloadAllComponents() {
  auto ds = dataSource_.lock();
  int64_t n = ds ? std::max<int64_t>(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  selected_.resize(static_cast<size_t>(n), 0);
  rows_.assign(static_cast<size_t>(n), 0);
  for (int64_t c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int64_t c) {
  auto ds = dataSource_.lock();
  if (!ds || c < 0 || c >= numberOfComponents()) return;
  auto i = static_cast<size_t>(c);
  rows_[i] = std::max<int64_t>(0, ds->numberOfRowsInComponent(*this, c));
  selected_[i] = rows_[i] == 0 ? -1 : std::clamp<int64_t>(selected_[i], 0, rows_[i] - 1);
  setNeedsDisplay();
}

void PickerView::selectRow(int64_t row, int64_t c, bool) {
  if (c < 0 || c >= numberOfComponents()) return;
  auto i = static_cast<size_t>(c);
  selected_[i] = rows_[i] == 0 ? -1 : std::clamp<int64_t>(row, 0, rows_[i] - 1);
  setNeedsDisplay();
}

int64_t PickerView::selectedRowInComponent(int64_t c) const {
  return c >= 0 && c < numberOfComponents() ? selected_[static_cast<size_t>(c)] : -1;
}

void PickerView::userSelectRow(int64_t row, int64_t c) {
  selectRow(row, c);
  if (auto d = delegate_.lock())
    if (selectedRowInComponent(c) >= 0) d->didSelectRow(*this, selectedRowInComponent(c), c);
}

void PickerView::drawRect(const Rect&) {
  auto* ctx = cg::currentContext();
  auto d = delegate_.lock();
  if (!ctx || !d || selected_.empty()) return;
  Rect b = bounds();
  double w = b.width() / static_cast<double>(selected_.size());
  if (showsSelectionIndicator) {
    ctx->setFillColor(cg::Color::white(0.93));
    ctx->fillRect(Rect(0, b.height() / 2 - 18, b.width(), 36));
  }
  for (size_t c = 0; c < selected_.size(); ++c) {
    for (int64_t k = -2; k <= 2; ++k) {
      int64_t row = selected_[c] + k;
      if (row < 0 || row >= rows_[c]) continue;
      auto title = d->titleForRow(*this, row, static_cast<int64_t>(c));
      if (!title) continue;
      Label l(Rect(0, 0, w, 36));
      l.setText(*title);
      l.setTextAlignment(cg::TextAlignment::Center);
      l.setTextColor(k == 0 ? cg::Color::black() : cg::Color::gray());
      ctx->saveGState();
      ctx->translateCTM(w * static_cast<double>(c), b.height() / 2 - 18 + 36 * static_cast<double>(k));
      l.drawRect(l.bounds());
      ctx->restoreGState();
    }
  }
}

}  // namespace ui
