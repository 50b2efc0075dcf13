/*
 * Builds views, attributed strings and short local-time texts from plain values, keeping no state
 * between calls. The time texts take two paths: timestamps are turned into an age plus day and
 * year numbers by nkdwDistance, or formatted directly, while date strings are cut by UTF-16
 * position and parsed only where a calendar day is needed. Most results therefore depend on the
 * current time and the device's time zone, and a text kept on screen goes stale.
 */
#include "NKDW.h"

#include <cmath>
#include <cstdio>

#include "KDWDate.h"
#include "KDWString.h"
#include "foundation/AppHome.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Value.h"

namespace {

int64_t nkdwTimestamp(std::string_view text) { return ns::textIntegerValue(text); }

std::string nkdwFormat(int64_t timestamp, const char* pattern) {
  return ns::formatDate(ns::Date{static_cast<double>(timestamp)}, pattern);
}

int64_t nkdwTruncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// fmt must hold exactly one %lld. A 64-bit number takes at most 20 characters, so the short
// suffixes used here fit the 64 bytes.
std::string nkdwNumber(const char* fmt, long long v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

struct NkdwDistance {
  int64_t d;       // now minus the timestamp, whole seconds
  int day, today;  // day of the month
  int year, thisYear;
};

// The clock is read once, so the age, today's day and this year belong to the same instant even
// when the call runs across midnight. Day and year come from formatting and reading back, "07"
// giving 7.
NkdwDistance nkdwDistance(int64_t timestamp) {
  const ns::Date now = ns::dateNow();
  const ns::Date then{static_cast<double>(timestamp)};
  NkdwDistance r;
  r.d = nkdwTruncate(now.secondsSince1970 - then.secondsSince1970);
  r.day = ns::textIntValue(ns::formatDate(then, "dd"));
  r.today = ns::textIntValue(ns::formatDate(now, "dd"));
  r.year = ns::textIntValue(ns::formatDate(then, "yyyy"));
  r.thisYear = ns::textIntValue(ns::formatDate(now, "yyyy"));
  return r;
}

// Each limit is the last whole second inside its span, to be compared with <=: 86399 is 86400 - 1,
// and 31535999 is 365 * 86400 - 1.
constexpr int64_t kNkdwMinute = 59, kNkdwHour = 3599, kNkdwDay = 86399, kNkdwTwoDays = 172799,
                  kNkdwYear = 31535999;

// The calendar year decides, not the age: a December item read in January shows its year although
// it is only weeks old.
std::string nkdwMonthDayOrYear(const NkdwDistance& r, int64_t timestamp) {
  return nkdwFormat(timestamp, r.year == r.thisYear ? "MM-dd HH:mm" : "yyyy-MM-dd HH:mm");
}

// The leading "yyyy-MM-dd" of a text at local midnight.
std::optional<ns::Date> nkdwLeadingDate(std::string_view text) {
  if (ns::utf16Length(text) < 10) return std::nullopt;
  return ns::parseDate(ns::utf16Substring(text, 0, 10), "yyyy-MM-dd");
}

// Local noon of a date's day, so that whole days between two of them divide evenly.
std::optional<ns::Date> nkdwNoon(ns::Date d) {
  ns::DateComponents c = ns::dateComponents(d);
  c.hour = 12;
  c.minute = c.second = c.millisecond = 0;
  return ns::dateFromComponents(c);
}

}  // namespace

// --- frame shortcuts ---------------------------------------------------------------------

namespace nkdw {

double x(const ui::View& view) { return view.frame().origin.x; }
void setX(ui::View& view, double v) {
  cg::Rect f = view.frame();
  f.origin.x = v;
  view.setFrame(f);
}
double y(const ui::View& view) { return view.frame().origin.y; }
void setY(ui::View& view, double v) {
  cg::Rect f = view.frame();
  f.origin.y = v;
  view.setFrame(f);
}
double width(const ui::View& view) { return view.frame().size.width; }
// The origin stays, so the centre moves. Set the size before the centre: a view at x 50 and 100
// wide is centred on 100, but narrowing it to 40 afterwards leaves its centre at 70.
void setWidth(ui::View& view, double v) {
  cg::Rect f = view.frame();
  f.size.width = v;
  view.setFrame(f);
}
double height(const ui::View& view) { return view.frame().size.height; }
void setHeight(ui::View& view, double v) {
  cg::Rect f = view.frame();
  f.size.height = v;
  view.setFrame(f);
}
double centerX(const ui::View& view) { return view.center().x; }
void setCenterX(ui::View& view, double v) {
  cg::Point c = view.center();
  c.x = v;
  view.setCenter(c);
}
double centerY(const ui::View& view) { return view.center().y; }
void setCenterY(ui::View& view, double v) {
  cg::Point c = view.center();
  c.y = v;
  view.setCenter(c);
}

}  // namespace nkdw

// --- factories ---------------------------------------------------------------------------

std::shared_ptr<ui::View> creatViewBackgroundColor(std::optional<cg::Color> color) {
  auto v = std::make_shared<ui::View>(cg::Rect());
  v->setBackgroundColor(std::move(color));
  return v;
}

std::shared_ptr<ui::Label> creatLabelTextColor(const cg::Color& textColor, const cg::Font& font,
                                               std::optional<cg::Color> backgroundColor, cg::TextAlignment alignment) {
  auto l = std::make_shared<ui::Label>(cg::Rect());
  l->setTextColor(textColor);
  l->setFont(font);
  l->setBackgroundColor(std::move(backgroundColor));
  l->setTextAlignment(alignment);
  l->setText("--");
  return l;
}

std::shared_ptr<ui::Button> creatButtonText(const std::optional<std::string>& title, const cg::Color& textColor,
                                            const cg::Font& font, std::optional<cg::Color> backgroundColor,
                                            const cg::ImagePtr& image, ui::ContentMode imageMode) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  if (image) b->setImage(image, ui::ControlStateNormal);
  // Without an effective title the font and colour are skipped too, so a caller that sets a title
  // later has to set both itself. The dereference below relies on this test turning away an absent
  // title.
  if (isEffective(title)) {
    b->setTitle(*title, ui::ControlStateNormal);
    b->titleLabel()->setFont(font);
    b->setTitleColor(textColor, ui::ControlStateNormal);
  }
  b->imageView()->setContentMode(imageMode);
  b->setBackgroundColor(std::move(backgroundColor));
  return b;
}

std::shared_ptr<ui::ImageView> creatImageViewImage(const cg::ImagePtr& image, std::optional<cg::Color>,
                                                   ui::ContentMode imageMode) {
  auto v = std::make_shared<ui::ImageView>(cg::Rect());
  v->setImage(image);
  v->setContentMode(imageMode);
  v->setBackgroundColor(cg::Color::clear());
  return v;
}

// --- attributed text ---------------------------------------------------------------------

cg::AttributedString attributeStr(std::string_view text, ns::Range range, const cg::Font& font,
                                  const cg::Color& color) {
  cg::AttributedString s{std::string(text)};
  const size_t length = s.length();
  // Testing the location first keeps length - location from wrapping below zero, and the
  // subtraction avoids adding location and length, which could overflow. With 5 units of text, the
  // range {3, 10} styles 2 units and {5, 1} styles none.
  if (range.location < length) {
    cg::TextAttributes a;
    a.font = font;
    a.foregroundColor = color;
    s.addAttributes(a, range.location, std::min(range.length, length - range.location));
  }
  return s;
}

std::optional<cg::AttributedString> attributeStr(std::string_view text, ns::Range range, const cg::Font& font,
                                                 const cg::Color& color, int32_t lineSpacing) {
  if (!isEffective(text)) return std::nullopt;
  cg::AttributedString s = attributeStr(text, range, font, color);
  // Starts from the string's present paragraph style, so only the spacing changes.
  cg::ParagraphStyle p = s.paragraphStyle();
  p.lineSpacing = lineSpacing;
  s.setParagraphStyle(p);
  return s;
}

// The size matches what is drawn only if the label uses the same font, spacing and width.
cg::Size getText(std::string_view text, const cg::Font& font, double width, const cg::Color& color, double space) {
  if (!isEffective(text)) return {0, 0};
  cg::TextAttributes a;
  a.font = font;
  a.foregroundColor = color;
  cg::ParagraphStyle p;
  p.lineSpacing = std::isfinite(space) && space > 0 ? space : 0;
  p.lineBreakMode = cg::LineBreakMode::TruncateTail;
  cg::AttributedString s(std::string(text), a, p);
  // A NaN, infinite, zero, negative or huge width is passed on as 0, so that it never reaches the
  // text layout; the spacing above is filtered in the same way.
  double w = std::isfinite(width) && width > 0 && width < 1e9 ? width : 0;
  return cg::boundingSize(s, font, {w, 999});
}

// --- date and time texts -----------------------------------------------------------------

std::string dealTimes(std::string_view timestamp) { return nkdwFormat(nkdwTimestamp(timestamp), "MM月dd日"); }
// As in its neighbours, the text becomes whole seconds and then local time: "1467680587" gives
// "07-05" at UTC+8. A text without a number is formatted as the start of 1970, not as an empty
// string.
std::string dealTimesMouth(std::string_view timestamp) { return nkdwFormat(nkdwTimestamp(timestamp), "MM-dd"); }
std::string dateWithString(std::string_view timestamp) { return nkdwFormat(nkdwTimestamp(timestamp), "yyyy-MM-dd"); }
std::string dealTimesHour(std::string_view timestamp) { return nkdwFormat(nkdwTimestamp(timestamp), "HH:mm"); }
std::string dealTimesMouthAndHour(std::string_view timestamp) {
  return nkdwFormat(nkdwTimestamp(timestamp), "MM-dd HH:mm:ss");
}
std::string getCurrentDate() { return ns::formatDate(ns::dateNow(), "MM-dd HH:mm:ss"); }

// The tests run from the youngest age to the oldest, each relying on the earlier ones having
// failed. At 07-05 09:00, a timestamp of 07-04 21:05 is 42900 s old: past the hour, within a day,
// but 4 is not 5, so it becomes "昨天 21:05".
std::string distanceTimeWithBeforeTime(int64_t timestamp) {
  const NkdwDistance r = nkdwDistance(timestamp);
  // A future timestamp has a negative age and ends here, so the steps below see 60 s or more and
  // the minute count starts at 1.
  if (r.d <= kNkdwMinute) return "刚刚";
  if (r.d <= kNkdwHour) return nkdwNumber("%lld分钟前", static_cast<long long>(r.d / 60));
  bool yesterdayTest = false;
  if (r.d <= kNkdwDay) {
    // Equal day numbers can only mean today here, as the age is under 24 hours; over longer spans
    // the number alone could belong to another month.
    if (r.day == r.today) return "今天 " + nkdwFormat(timestamp, "HH:mm");
    yesterdayTest = true;
  } else if (r.d <= kNkdwTwoDays) {
    yesterdayTest = r.day != r.today;
  }
  if (yesterdayTest) {
    if (r.today - r.day == 1 || (r.today == 1 && r.day - r.today >= 11)) return "昨天 " + nkdwFormat(timestamp, "HH:mm");
    // Reached for example by 07-03 10:00 seen at 07-05 09:00: 47 hours old, yet two calendar days
    // back.
    return nkdwFormat(timestamp, "MM-dd HH:mm");
  }
  if (r.d <= kNkdwYear) return nkdwMonthDayOrYear(r, timestamp);
  // The year can appear within the current year as well: on 31 December of a leap year, midnight
  // of 1 January is at least 365 days back.
  return nkdwFormat(timestamp, "yyyy-MM-dd HH:mm");
}

std::string HandleDistanceTimeWithBeforeTime(int64_t timestamp) {
  const NkdwDistance r = nkdwDistance(timestamp);
  // Both conditions are needed: at 09:00, an item from 21:05 the evening before is under a day old
  // but must show its date.
  if (r.d <= kNkdwDay && r.day == r.today) return nkdwFormat(timestamp, "HH:mm");
  if (r.d <= kNkdwYear) return nkdwMonthDayOrYear(r, timestamp);
  return nkdwFormat(timestamp, "yyyy-MM-dd HH:mm");
}

std::string HandleTime(std::string_view dateTime) {
  auto day = nkdwLeadingDate(dateTime);
  if (!day) return std::string(dateTime);
  auto then = nkdwNoon(*day);
  auto today = nkdwNoon(ns::dateNow());
  if (!then || !today) return std::string(dateTime);
  // Counts calendar days, not 24-hour spans: 23:50 seen at 00:10 is 1 day ago. Rounding absorbs
  // clock changes, where noon to noon lasts 23 or 25 hours (0.96 or 1.04 days).
  const int64_t days = nkdwTruncate(std::round((today->secondsSince1970 - then->secondsSince1970) / 86400));
  // Units 11 to 15 hold "HH:mm", hence the minimum of 16.
  if (days == 0) return ns::utf16Length(dateTime) >= 16 ? ns::utf16Substring(dateTime, 11, 5) : std::string(dateTime);
  return nkdwNumber("%lld 天前", static_cast<long long>(days));
}

std::string HandleTimeYear(std::string_view dateTime) {
  if (ns::utf16Length(dateTime) < 16) return std::string(dateTime);
  // Only the first four units are compared and nothing is parsed, so the text must begin with its
  // year. The result is the 11 units from position 5: "2016-07-05 09:03:07" gives "07-05 09:03".
  if (ns::utf16Substring(dateTime, 0, 4) != ns::utf16Substring(CurrentDate(), 0, 4)) return std::string(dateTime);
  return ns::utf16Substring(dateTime, 5, 11);
}

std::string dataForWeek(std::string_view dateTime, bool week) {
  static const char* const kNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  auto day = nkdwLeadingDate(dateTime);
  if (!day) return std::string(dateTime);
  const int weekday = ns::dateComponents(*day).weekday;
  // Weekdays count from 1 for Sunday, so 3 picks kNames[2], "周二". The check keeps the index inside
  // the seven names.
  if (weekday < 1 || weekday > 7) return std::string(dateTime);
  const std::string name = kNames[weekday - 1];
  if (week) return name;
  // The rest from position 10 still begins with its own space, so none is added after the name.
  return ns::utf16Substring(dateTime, 0, 10) + " " + name + ns::substringFromIndex(dateTime, 10);
}

std::string msForData(std::string_view date) {
  auto d = ns::parseDate(date, "yyyy-MM-dd");
  if (!d) return "0";
  // The result depends on the time zone: "2016-07-05" at UTC+8 gives "1467648000000".
  return nkdwNumber("%lld", static_cast<long long>(nkdwTruncate(d->secondsSince1970 * 1000)));
}

std::string getDBPath(std::string_view fileName) {
  const std::string folder = ns::appendingPathComponent(ns::documentsDirectory(), "DataBase");
  // Only the folder is made here, so that a file can be created at the returned path; the file
  // itself is left to the caller.
  if (!ns::FileManager::fileExists(folder)) ns::FileManager::createDirectory(folder, true);
  return ns::appendingPathComponent(folder, fileName);
}
