// The NKDW helpers: frame accessors, the factories, attributed text and its size, and the
// date and time texts on an injected clock and zone.
#include "NKDW.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "NewsTestSupport_test.h"
#include "dispatch/Clock.h"
#include "foundation/AppHome.h"

namespace {

// The cast comes before std::to_string because the overload for a double would write six decimals;
// a moment of 1467680587 seconds gives "1467680587", and any fraction is dropped.
std::string nkdwStamp(double seconds) { return std::to_string(static_cast<long long>(seconds)); }

// All steps act on one view that is never reset, so each expected frame carries the changes of the
// steps before it; inserting or reordering a step changes the expectations after it.
TEST(NKDW, FrameAccessorsChangeOneComponent) {
  ui::View v(cg::Rect(10, 20, 30, 40));
  EXPECT_EQ(x(v), 10);
  EXPECT_EQ(y(v), 20);
  EXPECT_EQ(width(v), 30);
  EXPECT_EQ(height(v), 40);
  // Centres are derived from the frame: 10 + 30 / 2 = 25 across and 20 + 40 / 2 = 40 down.
  EXPECT_EQ(centerX(v), 25);
  EXPECT_EQ(centerY(v), 40);
  struct Step {
    // A plain function pointer, so the table takes free functions of exactly this signature.
    void (*set)(ui::View&, double);
    double value;
    cg::Rect expected;
  };
  // The size setters leave the origin alone, while the centre setters move the origin and keep the
  // size: with a width of 10, a centre of 100 puts x at 100 - 5 = 95, and with a height of 4, a
  // centre of 50 puts y at 48.
  const Step steps[] = {
      {setX, 1, {1, 20, 30, 40}},       {setY, 2, {1, 2, 30, 40}},       {setWidth, 10, {1, 2, 10, 40}},
      {setHeight, 4, {1, 2, 10, 4}},    {setCenterX, 100, {95, 2, 10, 4}}, {setCenterY, 50, {95, 48, 10, 4}},
  };
  for (const auto& s : steps) {
    s.set(v, s.value);
    EXPECT_EQ(v.frame(), s.expected);
  }
}

TEST(NKDW, Factories) {
  auto view = creatViewBackgroundColor(cg::Color::red());
  EXPECT_EQ(view->frame(), cg::Rect());
  EXPECT_EQ(view->backgroundColor(), cg::Color::red());

  auto label = creatLabelTextColor(cg::Color::blue(), cg::Font::systemFont(13), cg::Color::white(),
                                   cg::TextAlignment::Center);
  // A new label already shows this placeholder until the caller sets a text.
  EXPECT_EQ(label->text(), "--");
  EXPECT_EQ(label->textColor(), cg::Color::blue());
  EXPECT_EQ(label->font(), cg::Font::systemFont(13));
  EXPECT_EQ(label->backgroundColor(), cg::Color::white());
  EXPECT_EQ(label->textAlignment(), cg::TextAlignment::Center);
  EXPECT_EQ(label->frame(), cg::Rect());

  auto image = cg::Image::withColor(cg::Color::green(), {10, 10});
  struct Case {
    std::optional<std::string> title;
    cg::ImagePtr image;
    // nullopt means that no title is set for the normal state, which differs from an empty title.
    std::optional<std::string> shownTitle;
  };
  // The empty text, a nil title and the two spellings of null a server text may carry all give a
  // button without a title. The image does not depend on the title: it is set or left null just as
  // passed in.
  const Case cases[] = {
      {"关注", image, "关注"},   {"(null)", image, std::nullopt}, {"<null>", nullptr, std::nullopt},
      {"", image, std::nullopt}, {std::nullopt, image, std::nullopt}, {"买入", nullptr, "买入"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.value_or("nil"));
    auto b = creatButtonText(c.title, cg::Color::red(), cg::Font::systemFont(15), cg::Color::black(), c.image,
                             ui::ContentMode::Center);
    EXPECT_EQ(b->buttonType(), ui::ButtonType::Custom);
    EXPECT_EQ(b->titleForState(ui::ControlStateNormal), c.shownTitle);
    EXPECT_EQ(b->imageForState(ui::ControlStateNormal), c.image);
    EXPECT_EQ(b->imageView()->contentMode(), ui::ContentMode::Center);
    EXPECT_EQ(b->backgroundColor(), cg::Color::black());
    // Title colour and font are compared just for rows with a title; the other rows promise
    // nothing about them.
    if (c.shownTitle) {
      EXPECT_EQ(b->titleColorForState(ui::ControlStateNormal), cg::Color::red());
      EXPECT_EQ(b->titleLabel()->font(), cg::Font::systemFont(15));
    }
  }

  // The red passed in does not become the background; the view is expected to be clear.
  auto iv = creatImageViewImage(image, cg::Color::red(), ui::ContentMode::ScaleAspectFit);
  EXPECT_EQ(iv->image(), image);
  EXPECT_EQ(iv->contentMode(), ui::ContentMode::ScaleAspectFit);
  EXPECT_EQ(iv->backgroundColor(), cg::Color::clear());
}

TEST(NKDW, AttributedTextAndItsSize) {
  cg::Font f = cg::Font::systemFont(14);
  // The range is a start and a length: 3 skips the two characters and the blank, and 4 covers
  // "5.2%". Index 0 lies outside it and must stay without a colour.
  auto s = attributeStr("涨幅 5.2%", ns::Range{3, 4}, f, cg::Color::red());
  EXPECT_EQ(s.string(), "涨幅 5.2%");
  EXPECT_EQ(s.attributesAt(3).foregroundColor, cg::Color::red());
  EXPECT_EQ(s.attributesAt(0).foregroundColor, std::nullopt);
  // A range past the end is cut to the text; one beyond it changes nothing.
  EXPECT_EQ(attributeStr("abc", ns::Range{1, 99}, f, cg::Color::red()).attributesAt(2).foregroundColor, cg::Color::red());
  auto beyond = attributeStr("abc", ns::Range{7, 2}, f, cg::Color::red());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(beyond.attributesAt(i).foregroundColor, std::nullopt);

  // With a line spacing as the last argument the result is optional: it holds a value for a real
  // text and is empty for a null-like or empty one, so a caller has to test it before use.
  auto spaced = attributeStr("abc", ns::Range{0, 3}, f, cg::Color::red(), 6);
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->paragraphStyle().lineSpacing, 6);
  EXPECT_FALSE(attributeStr("(null)", ns::Range{0, 3}, f, cg::Color::red(), 6));
  EXPECT_FALSE(attributeStr("", ns::Range{0, 0}, f, cg::Color::red(), 6));

  // Empty and null-like texts measure as zero in both directions, not as the height of one blank
  // line.
  EXPECT_EQ(getText("", f, 200, cg::Color::black(), 4), cg::Size(0, 0));
  EXPECT_EQ(getText("<null>", f, 200, cg::Color::black(), 4), cg::Size(0, 0));
  cg::Size one = getText("龙虎榜", f, 200, cg::Color::black(), 4);
  cg::TextAttributes black;
  black.font = f;
  black.foregroundColor = cg::Color::black();
  // The same text is built by hand with the font, the colour and the line spacing of 4 given to
  // getText, then measured in a box of 200 by 999. Equal results show that the helper adds no
  // style and no padding of its own.
  cg::AttributedString same("龙虎榜", black,
                            cg::ParagraphStyle{cg::TextAlignment::Natural, cg::LineBreakMode::TruncateTail, 0, 0, 4, 0});
  cg::Size measured = cg::boundingSize(same, f, {200, 999});
  EXPECT_GT(one.width, 0);
  EXPECT_LT(one.width, 200);
  // As measured, not rounded up.
  EXPECT_DOUBLE_EQ(one.width, measured.width);
  EXPECT_DOUBLE_EQ(one.height, measured.height);
  // To fit on two lines of 200, each of the 80 letters would have to be at most 5 wide, so the
  // text wraps further and must be taller than two single lines. The box height of 999 is the
  // upper limit.
  cg::Size two = getText(std::string(80, 'W'), f, 200, cg::Color::black(), 4);
  EXPECT_GT(two.height, 2 * one.height);
  EXPECT_LE(two.height, 999);
}

TEST(NKDW, FiveDateTextsOfOneMoment) {
  // The expected texts are wall-clock times in Shanghai, so the zone is set before the first
  // conversion.
  ns::setDeviceTimeZone("Asia/Shanghai");
  const std::string t = nkdwStamp(newsMoment(2016, 7, 5, 9, 3, 7));
  EXPECT_EQ(dealTimes(t), "07月05日");
  EXPECT_EQ(dealTimesMouth(t), "07-05");
  EXPECT_EQ(dateWithString(t), "2016-07-05");
  EXPECT_EQ(dealTimesHour(t), "09:03");
  EXPECT_EQ(dealTimesMouthAndHour(t), "07-05 09:03:07");
  // Blanks before the number, text after it, no number at all.
  EXPECT_EQ(dealTimesMouthAndHour("  " + t + "abc"), "07-05 09:03:07");
  // A text without a number reads as 0, which is 08:00 on 1 January 1970 in Shanghai.
  EXPECT_EQ(dateWithString("none"), "1970-01-01");
  // After 2038: read in 64 bits, not clamped to 2038-01-19.
  const std::string later = nkdwStamp(newsMoment(2040, 2, 29, 12, 0, 0));
  EXPECT_EQ(dateWithString(later), "2040-02-29");
  EXPECT_EQ(dealTimesMouthAndHour(later), "02-29 12:00:00");
  // getCurrentDate takes no argument, so the clock is replaced for the rest of this test.
  gcd::TestClockScope clock(newsMoment(2016, 7, 5, 9, 3, 7));
  EXPECT_EQ(getCurrentDate(), "07-05 09:03:07");
}

// The rows pin the order of the choices: under 60 seconds or in the future, under an hour in whole
// minutes, today, yesterday, the same year, and finally the text with its year. Rows sit on both
// sides of a limit, such as 59 and 60 seconds; 3599 seconds is cut to 59 minutes, not rounded to
// 60.
TEST(NKDW, DistanceTimeTable) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  struct Case {
    double now, then;
    const char* text;
  };
  // Shared by most rows; those about the end of a month or of a leap year bring their own present.
  const double now = newsMoment(2016, 7, 5, 10, 0, 0);
  const Case cases[] = {
      {now, now - 30, "刚刚"},
      {now, now - 59, "刚刚"},
      {now, now + 500, "刚刚"},
      {now, now - 60, "1分钟前"},
      {now, now - 3599, "59分钟前"},
      {now, newsMoment(2016, 7, 5, 9, 15, 0), "45分钟前"},
      {now, newsMoment(2016, 7, 5, 6, 40, 0), "今天 06:40"},
      {now, newsMoment(2016, 7, 4, 21, 5, 0), "昨天 21:05"},
      {now, newsMoment(2016, 7, 4, 9, 0, 0), "昨天 09:00"},
      {now, newsMoment(2016, 7, 3, 22, 0, 0), "07-03 22:00"},
      {now, newsMoment(2016, 7, 3, 8, 0, 0), "07-03 08:00"},
      {now, newsMoment(2016, 3, 1, 12, 0, 0), "03-01 12:00"},
      {now, newsMoment(2015, 12, 20, 12, 0, 0), "2015-12-20 12:00"},
      {newsMoment(2016, 7, 1, 8, 0, 0), newsMoment(2016, 6, 30, 23, 0, 0), "昨天 23:00"},
      {newsMoment(2016, 3, 1, 8, 0, 0), newsMoment(2016, 2, 29, 20, 0, 0), "昨天 20:00"},
      // 365 days ago lies in the same (leap) year and is still shown with its year.
      {newsMoment(2016, 12, 31, 10, 0, 0), newsMoment(2016, 1, 1, 10, 0, 0), "2016-01-01 10:00"},
      {newsMoment(2016, 12, 31, 10, 0, 0), newsMoment(2016, 1, 1, 10, 0, 1), "01-01 10:00"},
      {now, 0, "1970-01-01 08:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Built anew in each pass, so every row is read against its own present.
    gcd::TestClockScope clock(c.now);
    EXPECT_EQ(distanceTimeWithBeforeTime(static_cast<int64_t>(c.then)), c.text);
  }
  // The clocks of the rows ended with their passes, so the calls below get one of their own.
  gcd::TestClockScope clock(now);
  EXPECT_FALSE(distanceTimeWithBeforeTime(INT64_MIN).empty() && distanceTimeWithBeforeTime(INT64_MAX).empty());
}

// Unlike the table above, this helper uses no relative words: a moment of today, earlier or later,
// shows just its time, other days of the year add month and day, and another year adds the year
// even when only 12 hours lie between.
TEST(NKDW, HandleDistanceTimeTable) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  struct Case {
    double now, then;
    const char* text;
  };
  const double now = newsMoment(2016, 7, 5, 10, 0, 0);
  const Case cases[] = {
      {now, newsMoment(2016, 7, 5, 6, 40, 0), "06:40"},
      {now, newsMoment(2016, 7, 5, 20, 0, 0), "20:00"},  // later today
      {now, newsMoment(2016, 7, 4, 21, 5, 0), "07-04 21:05"},
      {now, newsMoment(2016, 7, 6, 9, 0, 0), "07-06 09:00"},  // tomorrow
      {now, newsMoment(2015, 12, 20, 12, 0, 0), "2015-12-20 12:00"},
      {newsMoment(2017, 1, 1, 8, 0, 0), newsMoment(2016, 12, 31, 20, 0, 0), "2016-12-31 20:00"},
      {newsMoment(2016, 12, 31, 10, 0, 0), newsMoment(2016, 1, 1, 10, 0, 0), "2016-01-01 10:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    gcd::TestClockScope clock(c.now);
    EXPECT_EQ(HandleDistanceTimeWithBeforeTime(static_cast<int64_t>(c.then)), c.text);
  }
}

TEST(NKDW, TimeTextsOfDateTimeTexts) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  gcd::TestClockScope clock(newsMoment(2016, 7, 5, 10, 0, 0));
  // Days are counted by calendar date, not by 24 hours: 23:59 of the evening before is about ten
  // hours back and still "1 天前". The span of 366 contains 29 February 2016, a future date counts
  // negative, and a text without both date and time comes back unchanged.
  const std::pair<const char*, const char*> handle[] = {
      {"2016-07-05 09:03:07", "09:03"}, {"2016-07-04 23:59:00", "1 天前"}, {"2016-06-05 09:00:00", "30 天前"},
      {"2015-07-05 09:00:00", "366 天前"}, {"2016-07-07 09:00:00", "-2 天前"}, {"2016-07-05", "2016-07-05"},
      {"garbage text here", "garbage text here"}, {"", ""},
  };
  for (const auto& [in, out] : handle) EXPECT_EQ(HandleTime(in), out) << in;
  // Within the current year the year and the seconds are cut off; a text of another year or one
  // too short comes back whole.
  const std::pair<const char*, const char*> year[] = {
      {"2016-07-05 09:03:07", "07-05 09:03"}, {"2015-07-05 09:03:07", "2015-07-05 09:03:07"},
      {"2016-07", "2016-07"}, {"", ""},
  };
  for (const auto& [in, out] : year) EXPECT_EQ(HandleTimeYear(in), out) << in;
}

TEST(NKDW, WeekdayNames) {
  ns::setDeviceTimeZone("Asia/Shanghai");
  struct Case {
    const char* text;
    // True asks for the weekday alone; false puts it between the date and the time.
    bool week;
    const char* out;
  };
  // What follows the date does not disturb the weekday, as "2016-07-09 x" shows, while an
  // impossible month or a date without a year returns the input itself.
  const Case cases[] = {
      {"2016-07-05 09:03:07", true, "周二"},
      {"2016-07-05 09:03:07", false, "2016-07-05 周二 09:03:07"},
      {"2016-07-10", true, "周日"},
      {"2016-07-10", false, "2016-07-10 周日"},
      {"2016-07-09 x", true, "周六"},
      {"2016-07-11", true, "周一"},
      {"2016-13-01", true, "2016-13-01"},
      {"07-05", false, "07-05"},
  };
  for (const auto& c : cases) EXPECT_EQ(dataForWeek(c.text, c.week), c.out) << c.text;
}

TEST(NKDW, MillisecondsOfADate) {
  // The row with nullptr is passed over by the loop; its value is computed below from the same
  // date. Midnight of 1 January 1970 in Shanghai lies 8 hours before the epoch: -8 * 3600 * 1000 =
  // -28800000. Unreadable dates give "0".
  const std::pair<const char*, const char*> cases[] = {
      {"2016-07-05", nullptr}, {"1970-01-01", "-28800000"}, {"2016-7-5x", "0"}, {"", "0"}};
  ns::setDeviceTimeZone("Asia/Shanghai");
  EXPECT_EQ(msForData("2016-07-05"), std::to_string(static_cast<long long>(newsMoment(2016, 7, 5, 0, 0, 0)) * 1000));
  for (const auto& [in, out] : cases) {
    if (out) {
      EXPECT_EQ(msForData(in), out) << in;
    }
  }
  // The zone changes between two calls, so it has to be read each time: with Shanghai still in
  // effect the result would be 57600000.
  ns::setDeviceTimeZone("UTC");
  EXPECT_EQ(msForData("1970-01-02"), "86400000");
}

TEST(NKDW, DatabasePathMakesItsFolderOnce) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(ns::documentsDirectory()) / "DataBase";
  // The test needs a home without this folder; were it there already, the check that the helper
  // creates it would prove nothing, so the test stops here.
  ASSERT_FALSE(fs::exists(folder));
  const std::string first = getDBPath("winners.db");
  EXPECT_EQ(first, (folder / "winners.db").string());
  EXPECT_TRUE(fs::is_directory(folder));
  // The marker file shows that the second call leaves an existing folder and its contents alone.
  // The temporary stream closes at the end of the statement, so the file is on disk before that
  // call.
  std::ofstream(folder / "keep") << "x";
  EXPECT_EQ(getDBPath("winners.db"), first);
  EXPECT_TRUE(fs::exists(folder / "keep"));
}

}  // namespace
