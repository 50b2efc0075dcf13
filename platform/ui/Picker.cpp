/*
 * Moves and draws the turning wheels of a date picker and a value picker. Both views pass their
 * touches to a PickerWheels, which moves one wheel at a time: a touch grabs it, a drag shifts it,
 * and the lift starts a timed spin to a row. When the wheel rests, the settled row goes back
 * through the host's callbacks, which change the date or the selection. The date picker derives
 * its rows from the current date; the value picker caches row counts from its data source. Both
 * draw with the same column routine.
 */
#include "Picker.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::Rect;

namespace {

constexpr double kWheelFrame = 1.0 / 60;
constexpr double kWheelRow = 36;
constexpr double kTapSlop = 4;        // a touch that wanders less is a tap on a row
constexpr double kWheelFriction = 4;  // per second: how fast a flick slows
constexpr double kFlickSpeed = 3;     // rows per second from which a lifted finger flicks
constexpr double kSpeedMemory = 0.03;  // seconds over which earlier steps still weigh in the speed
constexpr double kHeldStill = 0.1;     // seconds without moving before the lift: no flick

// Seconds between two event times, to the microsecond. Event times lie far from zero (a
// monotonic clock's), so their difference carries rounding noise that depends on where the
// clock stood; the same drag replayed later must give the same speed.
double secondsBetween(double from, double to) { return std::round((to - from) * 1e6) / 1e6; }
// The range of the year wheel and of the combined day wheel.
constexpr int kFirstYear = 1970, kLastYear = 2100;

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end, where it shifts no other month.
  y -= m <= 2;
  // Division truncates toward zero; the shift by 399 makes it round down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 gives the days before it: 0 for March, 31 for
  // April.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1 January 1970 the era is 4 and doe 135080, which
  // adds up to 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}
// The inverse of daysFromCivil, with the same March-based years.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, (146096 - 100 + 4 -
  // 1) / 365 gives 399; without the correction it would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 0 to 9 are March to December, 10 and 11 are January and February, which belong to the
  // next calendar year; hence the added year below.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
// 2000 is a leap year and 2100 is not. The clamp keeps the index inside the table for any month.
int daysInMonth(int y, int m) {
  static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : n[std::clamp(m, 1, 12) - 1];
}

// One wheel's rows around where it stands, the nearest in the band in black.
void drawWheelColumn(cg::Context& ctx, const Rect& b, double x, double w, double rowH, double pos,
                     int64_t rows, const std::function<std::optional<std::string>(int64_t)>& title,
                     const std::function<bool(int64_t)>& reachable) {
  // Where the top of a row sits when the wheel stands exactly on it.
  const double centreTop = b.height() / 2 - rowH / 2;
  const int64_t near = static_cast<int64_t>(std::lround(pos));
  // Half the visible rows and one more, for rows cut by the edges: height 216 with rows of 36
  // gives 4 to each side.
  const int64_t span = static_cast<int64_t>(std::ceil(b.height() / rowH / 2)) + 1;
  for (int64_t row = near - span; row <= near + span; ++row) {
    // The wheel does not wrap round: beyond its first and last row the space stays empty.
    if (row < 0 || row >= rows) continue;
    auto text = title(row);
    if (!text) continue;
    Label l(Rect(0, 0, w, rowH));
    l.setText(*text);
    l.setTextAlignment(cg::TextAlignment::Center);
    // A row height of 36 or more gets size 21; lower rows shrink the font with them, 30 giving
    // 17.4.
    l.setFont(cg::Font::systemFont(rowH >= 36 ? 21 : rowH * 0.58));
    bool inBand = row == near;
    l.setTextColor(!reachable(row) ? cg::Color::white(0.8) : inBand ? cg::Color::black() : cg::Color::gray());
    ctx.saveGState();
    // At position 4.25, row 4 is drawn 9 points above the centre and row 5 27 points below it.
    ctx.translateCTM(x, centreTop + (static_cast<double>(row) - pos) * rowH);
    l.drawRect(l.bounds());
    ctx.restoreGState();
  }
}

}  // namespace

// --- the wheels ---------------------------------------------------------------------

double PickerWheels::position(int64_t c) const {
  // The wheel in motion has a fractional position; the others stand on the host's selection, where
  // -1 for no row is drawn as 0.
  if (c == column_) return pos_;
  return static_cast<double>(std::max<int64_t>(0, host_.selected(c)));
}

// Grabs the wheel under the finger. If that wheel is still spinning it is caught where it is, as
// pos_ is kept; for another wheel pos_ is taken from its selection.
void PickerWheels::began(cg::Point p, double t) {
  int64_t c = host_.columnAt(p.x);
  if (column_ >= 0 && c != column_) rest();  // a moving wheel stops where it is
  // A touch beside the wheels or on an empty one grabs nothing, and later moves are ignored
  // because column_ stays negative.
  if (c < 0 || host_.rows(c) <= 0) return;
  if (column_ != c) pos_ = position(c);
  motion_.cancel();
  spinning_ = false;
  column_ = c;
  // A drag is measured from these start values rather than summed from steps, so rounding does not
  // build up.
  startPos_ = pos_;
  startY_ = lastY_ = p.y;
  lastT_ = lastMovedT_ = t;
  velocity_ = 0;
  dragged_ = false;
}

// Ignored while a spin runs, as the timer owns pos_ then.
void PickerWheels::moved(cg::Point p, double t) {
  if (column_ < 0 || spinning_) return;
  // Once past the slop it stays a drag, even if the finger comes back to where it started.
  if (std::fabs(p.y - startY_) > kTapSlop) dragged_ = true;
  if (!dragged_) return;
  const double h = host_.rowHeight();
  const double last = static_cast<double>(host_.rows(column_) - 1);
  // Moving the finger up raises the row: 72 points up with rows of 36 is two rows on. If the last
  // row is 9 and the finger asks for 11, the wheel shows 10.
  double want = startPos_ - (p.y - startY_) / h;
  // Past the first or the last row the wheel follows at half the finger's pace.
  pos_ = want < 0 ? want * 0.5 : want > last ? last + (want - last) * 0.5 : want;
  // The speed comes from the events' own times, each step weighing by how long it took: a
  // finger that stops a moment before lifting has no speed left, whenever the events are
  // handled. Steps of one instant count with the next step.
  const double dt = secondsBetween(lastT_, t);
  // Leaves lastY_ and lastT_ alone, so the distance is not lost from the speed, and avoids
  // dividing by zero.
  if (dt <= 0) return host_.redraw();
  // A step of 16 ms weighs about 0.41 and one of 100 ms about 0.96, so a long step nearly replaces
  // the older speed.
  const double weight = 1 - std::exp(-dt / kSpeedMemory);
  velocity_ = weight * (-(p.y - lastY_) / h / dt) + (1 - weight) * velocity_;
  // Only vertical movement renews this time; ended uses it to see how long the finger was still.
  if (p.y != lastY_) lastMovedT_ = t;
  lastY_ = p.y;
  lastT_ = t;
  host_.redraw();
}

// The lift is handled as a last move, so its position counts and may itself turn a tap into a
// drag.
void PickerWheels::ended(cg::Point p, double t, double centreY) {
  if (column_ < 0 || spinning_) return;
  moved(p, t);
  const double last = static_cast<double>(host_.rows(column_) - 1);
  if (!dragged_) {
    // A tap on a row turns the wheel to it.
    double target = std::clamp(std::round(pos_ + (p.y - centreY) / host_.rowHeight()), 0.0, last);
    spinTo(target, 0.25, false);
    return;
  }
  // Held still before lifting, or let go at a walking pace: the wheel stops with the finger.
  double v = secondsBetween(lastMovedT_, t) > kHeldStill || std::fabs(velocity_) < kFlickSpeed ? 0 : velocity_;
  // A flick of 20 rows per second runs 20 / 4 = 5 rows further and takes ln(20) / 4 * 2, about 1.5
  // seconds. The target is a whole row within the wheel, so the spin ends exactly on one.
  double target = std::clamp(std::round(pos_ + v / kWheelFriction), 0.0, last);
  double duration = v != 0 ? std::clamp(std::log(std::fabs(v)) / kWheelFriction * 2, 0.25, 2.5) : 0.2;
  spinTo(target, duration, v != 0);
}

// Even a cancelled drag settles on the nearest row and is reported by rest; a spin already running
// is left to finish.
void PickerWheels::cancelled() {
  if (column_ < 0 || spinning_) return;
  spinTo(std::clamp(std::round(pos_), 0.0, static_cast<double>(host_.rows(column_) - 1)), 0.2, false);
}

// Animates pos_ to the target and then calls rest. The caller has to have grabbed a wheel and to
// pass a whole row.
void PickerWheels::spinTo(double target, double duration, bool decelerate) {
  spinning_ = true;
  const double start = pos_, t0 = gcd::monotonicNow();
  // Nothing to animate: the wheel settles within this call, so the host hears of it before spinTo
  // returns.
  if (start == target) {
    pos_ = target;
    rest();
    return;
  }
  // The timer's block uses this, which lives inside the host's view. Locking the owner on each
  // tick shows whether the view still exists and keeps it alive through the callbacks of that
  // tick.
  std::weak_ptr<void> owner = host_.owner();
  motion_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(kWheelFrame), gcd::seconds(kWheelFrame),
                             [this, owner, start, target, t0, duration, decelerate] {
                               auto alive = owner.lock();
                               if (!alive) return;
                               // Progress comes from the clock, not from counting ticks, so late
                               // ticks do not lengthen the spin.
                               double t = std::min(1.0, (gcd::monotonicNow() - t0) / duration);
                               double k = 3;
                               // A flick starts fast and slows down; the division makes the curve
                               // reach 1 at t = 1. Other turns ease in and out.
                               double f = decelerate ? (1 - std::exp(-k * t)) / (1 - std::exp(-k))
                                                     : t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
                               pos_ = t >= 1 ? target : start + (target - start) * f;
                               host_.redraw();
                               if (t >= 1) rest();
                             });
}

// Stops the moving wheel on the nearest row and reports it; without a moving wheel it only cancels
// the timer.
void PickerWheels::rest() {
  motion_.cancel();
  if (column_ < 0) return;
  int64_t c = column_;
  int64_t rows = host_.rows(c);
  int64_t row = std::clamp<int64_t>(std::lround(pos_), 0, std::max<int64_t>(0, rows - 1));
  // The state is cleared before settled is called, so the callback sees no wheel in motion and
  // position() reads the host's selection again.
  column_ = -1;
  spinning_ = false;
  host_.redraw();
  if (rows > 0) host_.settled(c, row);
}

// --- the date picker ----------------------------------------------------------------

DatePicker::DatePicker(const Rect& frame)
    : Control(frame),
      wheels_(PickerWheels::Host{
          [this] { return numberOfWheels(); },
          [this](int64_t w) { return rowsInWheel(w); },
          [this](double x) { return wheelAt(x); },
          [] { return kWheelRow; },
          [this](int64_t w) { return rowOfWheel(w); },
          [this](int64_t w, int64_t row) { userPickDate(dateWithRow(w, row)); },
          [this] { setNeedsDisplay(); },
          [this] { return std::weak_ptr<void>(weak_from_this().lock()); },
      }) {
  // Starts at the present whole second.
  date_ = std::floor(gcd::now());
  setBackgroundColor(cg::Color::white());
  ownDragAxes(DragAxisVertical);
}

double DatePicker::clamp(double d) const {
  // A date that is not finite leaves the current one in place.
  if (!std::isfinite(d)) d = date_;
  if (min_ && d < *min_) d = *min_;
  if (max_ && d > *max_) d = *max_;
  return d;
}

void DatePicker::setDate(double d, bool) {
  date_ = clamp(d);
  setNeedsDisplay();
}

// A minimum above the maximum pulls the maximum up with it: 200 over a maximum of 100 makes both
// 200. clamp relies on the limits never crossing.
void DatePicker::setMinimumDate(std::optional<double> d) {
  min_ = d;
  if (min_ && max_ && *max_ < *min_) max_ = min_;
  date_ = clamp(date_);
  setNeedsDisplay();
}

// The mirror of setMinimumDate: a maximum below the minimum pulls the minimum down.
void DatePicker::setMaximumDate(std::optional<double> d) {
  max_ = d;
  if (min_ && max_ && *max_ < *min_) min_ = max_;
  date_ = clamp(date_);
  setNeedsDisplay();
}

// The event is sent only if the clamped date differs. Turning to a row past the limit while
// standing on the limit sends nothing, and the redraw puts the wheel back on the date's row.
void DatePicker::userPickDate(double d) {
  double before = date_;
  setDate(d);
  if (date_ != before) sendActionsForControlEvents(ControlEventValueChanged);
}

namespace {
std::tm brokenDown(double when, bool utc) {
  // Rounds down before 1970 too: -0.5 belongs to second -1, while a bare cast would give 0.
  std::time_t t = static_cast<std::time_t>(std::floor(when));
  std::tm tm{};
  if (utc) gmtime_r(&t, &tm);
  else localtime_r(&t, &tm);
  return tm;
}
double composed(std::tm tm, bool utc, double fraction) {
  // Lets mktime work out daylight saving for the new date; the flag copied from the old date could
  // be wrong after a change of month.
  tm.tm_isdst = -1;
  std::time_t t = utc ? timegm(&tm) : std::mktime(&tm);
  return static_cast<double>(t) + fraction;
}
int64_t localDay(double when, bool utc) {
  // Goes through the calendar fields so that the day is that of the picker's zone; dividing the
  // seconds by 86400 would count UTC days.
  std::tm tm = brokenDown(when, utc);
  return daysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
}  // namespace

// Date: year, month, day. Time and count-down: hour, minute. Date and time: day, hour, minute.
int64_t DatePicker::numberOfWheels() const {
  return datePickerMode == DatePickerMode::Date || datePickerMode == DatePickerMode::DateAndTime ? 3 : 2;
}

int64_t DatePicker::rowsInWheel(int64_t w) const {
  std::tm tm = brokenDown(date_, utc());
  // An interval of zero or less counts as one minute, which also protects the divisions below.
  const int step = std::max(1, minuteInterval);
  switch (datePickerMode) {
    case DatePickerMode::Date:
      if (w == 0) return kLastYear - kFirstYear + 1;
      if (w == 1) return 12;
      // The day wheel changes its length with the date's month and year, from 28 to 31 rows.
      return daysInMonth(tm.tm_year + 1900, tm.tm_mon + 1);
    case DatePickerMode::DateAndTime:
      if (w == 0) return daysFromCivil(kLastYear, 12, 31) - daysFromCivil(kFirstYear, 1, 1) + 1;
      // An interval of 15 gives four rows: 0, 15, 30 and 45.
      return w == 1 ? 24 : 60 / step;
    default: return w == 0 ? 24 : 60 / step;
  }
}

// The row on which the date stands, counted as dateWithRow counts rows; the two must change
// together.
int64_t DatePicker::rowOfWheel(int64_t w) const {
  std::tm tm = brokenDown(date_, utc());
  const int step = std::max(1, minuteInterval);
  switch (datePickerMode) {
    case DatePickerMode::Date:
      return w == 0 ? tm.tm_year + 1900 - kFirstYear : w == 1 ? tm.tm_mon : tm.tm_mday - 1;
    case DatePickerMode::DateAndTime:
      if (w == 0) return localDay(date_, utc()) - daysFromCivil(kFirstYear, 1, 1);
      // Minute 37 with an interval of 15 stands on row 2, shown as 30; the date itself is not
      // rounded.
      return w == 1 ? tm.tm_hour : tm.tm_min / step;
    default: return w == 0 ? tm.tm_hour : tm.tm_min / step;
  }
}

// Gives the date that results from turning one wheel to a row. The fields of the other wheels, the
// seconds and the fraction are carried over; only a day too large for the new month is reduced.
// The result is not clamped to the limits.
double DatePicker::dateWithRow(int64_t w, int64_t row) const {
  std::tm tm = brokenDown(date_, utc());
  const double fraction = date_ - std::floor(date_);
  const int step = std::max(1, minuteInterval);
  auto setDay = [&](int y, int m, int d) {
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = std::min(d, daysInMonth(y, m));  // 31 March to February: its last day
  };
  bool dayWheel = datePickerMode == DatePickerMode::Date;
  bool timeWheel = !dayWheel && (datePickerMode != DatePickerMode::DateAndTime || w > 0);
  if (dayWheel) {
    int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
    if (w == 0) y = kFirstYear + static_cast<int>(row);
    else if (w == 1) m = static_cast<int>(row) + 1;
    else d = static_cast<int>(row) + 1;
    setDay(y, m, d);
  } else if (!timeWheel) {
    int y, m, d;
    // Row 0 is 1 January 1970, the same origin as in rowOfWheel.
    civilFromDays(daysFromCivil(kFirstYear, 1, 1) + row, y, m, d);
    setDay(y, m, d);
  } else {
    // With a day wheel in front, hour and minute are wheels 1 and 2; shifted down by one, they
    // match the time-only modes.
    int64_t tw = datePickerMode == DatePickerMode::DateAndTime ? w - 1 : w;
    if (tw == 0) tm.tm_hour = static_cast<int>(row);
    else tm.tm_min = static_cast<int>(row) * step;
  }
  return composed(tm, utc(), fraction);
}

std::string DatePicker::titleOfRow(int64_t w, int64_t row) const {
  char buf[64];
  const int step = std::max(1, minuteInterval);
  // Any locale that begins with "zh" gets the Chinese forms.
  const bool zh = locale.rfind("zh", 0) == 0;
  switch (datePickerMode) {
    case DatePickerMode::Date:
      if (w == 0) std::snprintf(buf, sizeof buf, zh ? "%d年" : "%d", kFirstYear + static_cast<int>(row));
      else if (w == 1) std::snprintf(buf, sizeof buf, zh ? "%d月" : "%02d", static_cast<int>(row) + 1);
      else std::snprintf(buf, sizeof buf, zh ? "%d日" : "%02d", static_cast<int>(row) + 1);
      return buf;
    case DatePickerMode::DateAndTime:
      if (w == 0) {
        int y, m, d;
        int64_t day = daysFromCivil(kFirstYear, 1, 1) + row;
        civilFromDays(day, y, m, d);
        static const char* zhWeek[] = {"周四", "周五", "周六", "周日", "周一", "周二", "周三"};
        static const char* enWeek[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
        // The tables therefore begin with Thursday; day 4, 5 January 1970, gives "Mon". The second
        // modulo keeps the index from going negative.
        int64_t wd = ((day % 7) + 7) % 7;  // 1970-01-01 was a Thursday
        if (zh) std::snprintf(buf, sizeof buf, "%d月%d日 %s", m, d, zhWeek[wd]);
        else std::snprintf(buf, sizeof buf, "%s %02d-%02d", enWeek[wd], m, d);
        return buf;
      }
      std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(w == 1 ? row : row * step));
      return buf;
    default:
      std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(w == 0 ? row : row * step));
      return buf;
  }
}

// Has to split the width as drawRect does: with day and time at width 320, the day takes 0 to 160,
// the hour up to 240 and the minute the rest. The right edge itself still belongs to the last
// wheel, thanks to the min.
int64_t DatePicker::wheelAt(double x) const {
  double w = bounds().width();
  if (w <= 0 || x < 0 || x > w) return -1;
  if (datePickerMode == DatePickerMode::DateAndTime) return x < w / 2 ? 0 : x < w * 3 / 4 ? 1 : 2;
  int64_t n = numberOfWheels();
  return std::min<int64_t>(n - 1, static_cast<int64_t>(x / (w / static_cast<double>(n))));
}

void DatePicker::touchesBegan(const TouchSet& ts, const Event& e) {
  Control::touchesBegan(ts, e);
  if (isEnabled() && !ts.empty()) wheels_.began(ts.front()->locationInView(this), e.timestamp);
}
void DatePicker::touchesMoved(const TouchSet& ts, const Event& e) {
  Control::touchesMoved(ts, e);
  if (isEnabled() && !ts.empty()) wheels_.moved(ts.front()->locationInView(this), e.timestamp);
}
void DatePicker::touchesEnded(const TouchSet& ts, const Event& e) {
  Control::touchesEnded(ts, e);
  // Not tied to isEnabled: a drag under way when the control is disabled still comes to rest on a
  // row.
  if (!ts.empty()) wheels_.ended(ts.front()->locationInView(this), e.timestamp, bounds().height() / 2);
}
void DatePicker::touchesCancelled(const TouchSet& ts, const Event& e) {
  Control::touchesCancelled(ts, e);
  wheels_.cancelled();
}

// Not the base drawRect: that marks the view as drawing nothing, and the layer would stay empty.
void DatePicker::drawRect(const Rect&) {
  auto* ctx = cg::currentContext();
  if (!ctx) return;
  Rect b = bounds();
  ctx->setFillColor(cg::Color::white(0.93));
  // The band is painted before the rows so that it lies behind their text.
  ctx->fillRect(Rect(0, b.height() / 2 - kWheelRow / 2, b.width(), kWheelRow));
  ctx->saveGState();
  ctx->clipToRect(b);
  const int64_t n = numberOfWheels();
  for (int64_t w = 0; w < n; ++w) {
    double x0, width;
    if (datePickerMode == DatePickerMode::DateAndTime) {
      x0 = w == 0 ? 0 : w == 1 ? b.width() / 2 : b.width() * 3 / 4;
      width = w == 0 ? b.width() / 2 : b.width() / 4;
    } else {
      width = b.width() / static_cast<double>(n);
      x0 = width * static_cast<double>(w);
    }
    drawWheelColumn(
        *ctx, b, x0, width, kWheelRow, wheels_.position(w), rowsInWheel(w),
        [&](int64_t row) { return std::optional<std::string>(titleOfRow(w, row)); },
        [&](int64_t row) {
          // A row is reachable if the limits would not move its date, judged with the other wheels
          // as they stand. With a minimum of 15 March and the date on 20 March, the row for
          // February is drawn pale.
          double d = dateWithRow(w, row);
          return clamp(d) == d;
        });
  }
  ctx->restoreGState();
}

// --- the value picker ---------------------------------------------------------------

PickerView::PickerView(const Rect& frame)
    : View(frame),
      wheels_(PickerWheels::Host{
          [this] { return numberOfComponents(); },
          [this](int64_t c) { return numberOfRowsInComponent(c); },
          [this](double x) -> int64_t {
            // Components may leave room at the sides; a touch there gives -1, which grabs no
            // wheel.
            auto spans = componentSpans();
            for (size_t c = 0; c < spans.size(); ++c)
              if (x >= spans[c].first && x < spans[c].first + spans[c].second) return static_cast<int64_t>(c);
            return -1;
          },
          [this] { return rowHeight(); },
          [this](int64_t c) { return selectedRowInComponent(c); },
          [this](int64_t c, int64_t row) {
            // Only a wheel that came to rest on another row tells the delegate.
            if (row != selectedRowInComponent(c)) userSelectRow(row, c);
          },
          [this] { setNeedsDisplay(); },
          [this] { return std::weak_ptr<void>(weak_from_this().lock()); },
      }) {
  setBackgroundColor(cg::Color::white());
  ownDragAxes(DragAxisVertical);
}

int64_t PickerView::numberOfRowsInComponent(int64_t c) const {
  return c >= 0 && c < numberOfComponents() ? rows_[static_cast<size_t>(c)] : 0;
}

void PickerView::reloadAllComponents() {
  auto ds = dataSource_.lock();
  int64_t n = ds ? std::max<int64_t>(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  // Columns that remain keep their selection, while row counts start at zero. Both arrays are
  // sized before reloadComponent, which checks its index and writes into them.
  selected_.resize(static_cast<size_t>(n), 0);
  rows_.assign(static_cast<size_t>(n), 0);
  for (int64_t c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int64_t c) {
  auto ds = dataSource_.lock();
  if (!ds || c < 0 || c >= numberOfComponents()) return;
  auto i = static_cast<size_t>(c);
  rows_[i] = std::max<int64_t>(0, ds->numberOfRowsInComponent(*this, c));
  // Row 7 of a column that shrank to 5 rows becomes 4; an empty column has -1, and once it has
  // rows again it starts at 0.
  selected_[i] = rows_[i] == 0 ? -1 : std::clamp<int64_t>(selected_[i], 0, rows_[i] - 1);
  setNeedsDisplay();
}

// Clamps like a reload does, and does not tell the delegate; userSelectRow does that.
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
  // Reads the selection back, so the delegate gets the row after clamping, and hears nothing for
  // an empty column.
  if (auto d = delegate_.lock())
    if (selectedRowInComponent(c) >= 0) d->didSelectRow(*this, selectedRowInComponent(c), c);
}

// The first component's height serves for all. Heights of 1 or less are refused, since drags and
// drawing divide by this value.
double PickerView::rowHeight() const {
  auto d = delegate_.lock();
  if (d && numberOfComponents() > 0)
    if (auto h = d->rowHeightForComponent(const_cast<PickerView&>(*this), 0); h && *h > 1) return *h;
  return kWheelRow;
}

std::vector<std::pair<double, double>> PickerView::componentSpans() const {
  std::vector<std::pair<double, double>> spans;
  const size_t n = selected_.size();
  if (n == 0) return spans;
  const double full = bounds().width();
  auto d = delegate_.lock();
  // Equal shares unless the delegate gives a positive width for a component.
  std::vector<double> widths(n, full / static_cast<double>(n));
  double sum = 0;
  for (size_t c = 0; c < n; ++c) {
    if (d)
      if (auto w = d->widthForComponent(const_cast<PickerView&>(*this), static_cast<int64_t>(c)); w && *w > 0) widths[c] = *w;
    sum += widths[c];
  }
  // Components narrower than the picker stand centred in it, as a phone's do.
  double x = std::max(0.0, (full - sum) / 2);
  // In a picker 320 wide, two components of 100 start at 60 and 160. If together they are wider
  // than the picker they start at 0, and drawRect clips the rest.
  for (size_t c = 0; c < n; ++c) {
    spans.emplace_back(x, widths[c]);
    x += widths[c];
  }
  return spans;
}

void PickerView::touchesBegan(const TouchSet& ts, const Event& e) {
  if (!ts.empty()) wheels_.began(ts.front()->locationInView(this), e.timestamp);
}
void PickerView::touchesMoved(const TouchSet& ts, const Event& e) {
  if (!ts.empty()) wheels_.moved(ts.front()->locationInView(this), e.timestamp);
}
void PickerView::touchesEnded(const TouchSet& ts, const Event& e) {
  if (!ts.empty()) wheels_.ended(ts.front()->locationInView(this), e.timestamp, bounds().height() / 2);
}
void PickerView::touchesCancelled(const TouchSet&, const Event&) { wheels_.cancelled(); }

void PickerView::drawRect(const Rect&) {
  auto* ctx = cg::currentContext();
  auto d = delegate_.lock();
  // Titles come from the delegate, so without one nothing is drawn, not even the band.
  if (!ctx || !d || selected_.empty()) return;
  Rect b = bounds();
  const double rowH = rowHeight();
  if (showsSelectionIndicator) {
    ctx->setFillColor(cg::Color::white(0.93));
    ctx->fillRect(Rect(0, b.height() / 2 - rowH / 2, b.width(), rowH));
  }
  ctx->saveGState();
  ctx->clipToRect(b);
  auto spans = componentSpans();
  for (size_t c = 0; c < selected_.size(); ++c) {
    const auto comp = static_cast<int64_t>(c);
    // Uses the cached row count, so drawing asks the delegate for titles but not the data source
    // for counts. Every row counts as reachable here.
    drawWheelColumn(
        *ctx, b, spans[c].first, spans[c].second, rowH, wheels_.position(comp), rows_[c],
        [&](int64_t row) { return d->titleForRow(*this, row, comp); }, [](int64_t) { return true; });
  }
  ctx->restoreGState();
}

}  // namespace ui
