#pragma once
// The news module's second helper category (NKDW) on the platform's views, labels, buttons,
// image views, attributed strings and strings: frame shortcuts, one-call factories (each
// view made with a zero frame, which the caller sets), attributed text and its size, and
// the short date and time texts of the dragon-tiger screens ("刚刚", "5分钟前", "今天 06:40",
// "昨天 21:05", "07-03 08:00", "2015-12-20 12:00").
//
// Dates are local: the device's time zone at the dispatch clock's now. Timestamps are
// whole seconds since 1970; a timestamp text is read as a 64-bit whole number (blanks
// before it skipped, reading stops at the first non-digit, no number counts as 0).
//
//   auto name = creatLabelTextColor(cg::Color::black(), cg::Font::systemFont(14), cg::Color::clear(), cg::TextAlignment::Left);
//   setX(*name, 15);
//   name->setText(distanceTimeWithBeforeTime(row["time"].integerValue()));
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Text.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/View.h"

// --- frame shortcuts: each setter changes only its own component ---
// In their own namespace, as the messaging screens' view helpers have functions of the
// same names and kinds; the using-declarations below let callers write width(view).
namespace nkdw {
double x(const ui::View& view);
void setX(ui::View& view, double v);
double y(const ui::View& view);
void setY(ui::View& view, double v);
double width(const ui::View& view);
void setWidth(ui::View& view, double v);
double height(const ui::View& view);
void setHeight(ui::View& view, double v);
double centerX(const ui::View& view);
void setCenterX(ui::View& view, double v);
double centerY(const ui::View& view);
void setCenterY(ui::View& view, double v);
}  // namespace nkdw
using nkdw::x;
using nkdw::setX;
using nkdw::y;
using nkdw::setY;
using nkdw::width;
using nkdw::setWidth;
using nkdw::height;
using nkdw::setHeight;
using nkdw::centerX;
using nkdw::setCenterX;
using nkdw::centerY;
using nkdw::setCenterY;

// --- factories ---
std::shared_ptr<ui::View> creatViewBackgroundColor(std::optional<cg::Color> color);
// The text reads "--" until the caller sets its own.
std::shared_ptr<ui::Label> creatLabelTextColor(const cg::Color& textColor, const cg::Font& font,
                                               std::optional<cg::Color> backgroundColor, cg::TextAlignment alignment);
// A custom button: the image for the normal state when given; title, its font and colour
// only for an effective title.
std::shared_ptr<ui::Button> creatButtonText(const std::optional<std::string>& title, const cg::Color& textColor,
                                            const cg::Font& font, std::optional<cg::Color> backgroundColor,
                                            const cg::ImagePtr& image, ui::ContentMode imageMode);
// The background stays clear whatever is passed, as every caller passes the clear colour.
std::shared_ptr<ui::ImageView> creatImageViewImage(const cg::ImagePtr& image, std::optional<cg::Color> backgroundColor,
                                                   ui::ContentMode imageMode);

// --- attributed text (ranges in UTF-16 units; a range past the end is cut to the text) ---
// The text with the font and the colour over the range.
cg::AttributedString attributeStr(std::string_view text, ns::Range range, const cg::Font& font, const cg::Color& color);
// The same with a paragraph line spacing over the whole text; absent for text that is not
// effective.
std::optional<cg::AttributedString> attributeStr(std::string_view text, ns::Range range, const cg::Font& font,
                                                 const cg::Color& color, int32_t lineSpacing);
// The size of the text's bounding box within the width and a height of 999, drawn with
// that line spacing, font and colour, the last visible line truncated; not rounded. Zero
// for text that is not effective.
cg::Size getText(std::string_view text, const cg::Font& font, double width, const cg::Color& color, double space);

// --- date and time texts ---
std::string dealTimes(std::string_view timestamp);              // "MM月dd日"
std::string dealTimesMouth(std::string_view timestamp);         // "MM-dd"
std::string dateWithString(std::string_view timestamp);         // "yyyy-MM-dd"
std::string dealTimesHour(std::string_view timestamp);          // "HH:mm"
std::string dealTimesMouthAndHour(std::string_view timestamp);  // "MM-dd HH:mm:ss"
std::string getCurrentDate();                                   // now as "MM-dd HH:mm:ss"
// "刚刚" up to 59 s (the future too), "%ld分钟前" up to 3599 s, "今天 HH:mm" within a day
// and the same day of the month, "昨天 HH:mm" for the day before (across a month's end
// too), then "MM-dd HH:mm" within 365 days in the current year, else "yyyy-MM-dd HH:mm".
std::string distanceTimeWithBeforeTime(int64_t timestamp);
// "HH:mm" within a day on the same day (the future too), then "MM-dd HH:mm" within 365 days
// in the current year, else "yyyy-MM-dd HH:mm".
std::string HandleDistanceTimeWithBeforeTime(int64_t timestamp);
// "yyyy-MM-dd HH:mm:ss" text: its "HH:mm" when it is today, else "%d 天前" with the
// calendar days since. A text without a date, or today's shorter than 16 characters, comes
// back unchanged.
std::string HandleTime(std::string_view dateTime);
// The text's "MM-dd HH:mm" when its year is the current one; otherwise (and for a text
// shorter than 16 characters) the text unchanged.
std::string HandleTimeYear(std::string_view dateTime);
// The weekday name of the text's leading "yyyy-MM-dd" ("周日" ... "周六"), alone with the
// flag, else put after the date: "2016-07-05 周二 09:03:07". A text without that date
// comes back unchanged.
std::string dataForWeek(std::string_view dateTime, bool week);
// Local midnight of "yyyy-MM-dd" in milliseconds since 1970; "0" when it does not parse.
std::string msForData(std::string_view date);
// "<Documents>/DataBase/<fileName>", the folder made when missing.
std::string getDBPath(std::string_view fileName);
