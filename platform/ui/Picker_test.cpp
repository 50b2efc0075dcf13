#include "Picker.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

TEST(DatePicker, BoundsClampWhatIsSet) {
  uitest::Screen screen;
  auto p = std::make_shared<ui::DatePicker>();
  p->datePickerMode = ui::DatePickerMode::Date;
  int changes = 0;
  p->addTarget(p.get(), [&](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
  p->setMinimumDate(1000.0);
  p->setMaximumDate(5000.0);
  EXPECT_EQ(p->date(), 5000.0);  // the test clock's now lies past the maximum
  struct Case { double set, expect; };
  for (auto c : std::vector<Case>{{10, 1000}, {3000, 3000}, {9e9, 5000}, {std::nan(""), 5000}}) {
    p->setDate(c.set);
    EXPECT_EQ(p->date(), c.expect) << c.set;
  }
  EXPECT_EQ(changes, 0);  // setting from code sends nothing
  p->userPickDate(-5);
  EXPECT_EQ(p->date(), 1000.0);
  EXPECT_EQ(changes, 1);
  p->userPickDate(-7);  // clamps to the same value: no change to report
  EXPECT_EQ(changes, 1);
  // A maximum below the minimum cannot leave an empty range.
  p->setMaximumDate(500.0);
  EXPECT_EQ(p->minimumDate(), 500.0);
  EXPECT_EQ(p->date(), 500.0);
}

struct Wheels : ui::PickerViewDataSource, ui::PickerViewDelegate {
  std::vector<std::pair<int64_t, int64_t>> picked;
  int64_t numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
  int64_t numberOfRowsInComponent(ui::PickerView&, int64_t c) override { return c == 0 ? 3 : 0; }
  std::optional<std::string> titleForRow(ui::PickerView&, int64_t r, int64_t) override { return std::to_string(r); }
  void didSelectRow(ui::PickerView&, int64_t r, int64_t c) override { picked.emplace_back(r, c); }
};

TEST(PickerView, RowsHeldInRangeAndSelectionReported) {
  uitest::Screen screen;
  auto w = std::make_shared<Wheels>();
  auto p = std::make_shared<ui::PickerView>();
  p->setDataSource(w);
  p->setPickerDelegate(w);
  EXPECT_EQ(p->numberOfComponents(), 2);
  p->selectRow(9, 0);
  EXPECT_EQ(p->selectedRowInComponent(0), 2);
  EXPECT_EQ(p->selectedRowInComponent(1), -1);
  p->userSelectRow(1, 0);
  p->userSelectRow(1, 1);  // an empty wheel selects nothing
  EXPECT_EQ(w->picked, (std::vector<std::pair<int64_t, int64_t>>{{1, 0}}));
  EXPECT_EQ(p->selectedRowInComponent(7), -1);
}

// Dark pixels (text) per band of rows: above the selection band, in it, below it.
std::array<int, 3> inkByBand(ui::View& v) {
  auto bmp = v.renderToBitmap(1);
  std::array<int, 3> ink{};
  const int h = static_cast<int>(bmp->size().height), width = static_cast<int>(bmp->size().width);
  const int band = h / 2 - 18;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < width; ++x) {
      auto px = bmp->pixelAt(x, y);
      if (px.a > 200 && px.r < 90 && px.g < 90 && px.b < 90) ++ink[y < band ? 0 : y < band + 36 ? 1 : 2];
    }
  return ink;
}

TEST(Pickers, TheChosenValueIsDrawnInTheSelectionBand) {
  uitest::Screen screen;
  auto date = std::make_shared<ui::DatePicker>(cg::Rect(0, 0, 320, 216));
  date->datePickerMode = ui::DatePickerMode::Date;
  date->setDate(1.7e9);
  auto ink = inkByBand(*date);
  EXPECT_GT(ink[1], 50);
  EXPECT_EQ(ink[0] + ink[2], 0);

  auto w = std::make_shared<Wheels>();
  auto wheel = std::make_shared<ui::PickerView>(cg::Rect(0, 0, 320, 216));
  wheel->setDataSource(w);
  wheel->setPickerDelegate(w);
  wheel->reloadAllComponents();
  wheel->selectRow(0, 0);
  ink = inkByBand(*wheel);
  EXPECT_GT(ink[1], 10);  // row 0 in black; rows 1 and 2 below it in grey
}

// A finger on the wheels, in the window: what the wheel comes to rest on and what it reports.
struct WheelOnScreen : uitest::Screen {
  std::shared_ptr<Wheels> rows = std::make_shared<Wheels>();
  std::shared_ptr<ui::PickerView> wheel = std::make_shared<ui::PickerView>(cg::Rect(0, 100, 320, 216));
  WheelOnScreen() {
    struct Many : Wheels {
      int64_t numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
      int64_t numberOfRowsInComponent(ui::PickerView&, int64_t) override { return 30; }
    };
    rows = std::make_shared<Many>();
    wheel->setDataSource(rows);
    wheel->setPickerDelegate(rows);
    window->addSubview(wheel);
    driver.settle();
  }
  // Screen point of the band's centre in a component (left or right half).
  cg::Point band(int64_t c) const { return {80 + 160 * static_cast<double>(c), 100 + 108}; }
};

TEST(PickerView, AWheelFollowsDragsTapsAndFlicksAndReportsWhereItRests) {
  WheelOnScreen s;
  auto at = s.band(0);
  struct Case {
    const char* what;
    double dy, seconds;  // finger travel (up is negative) and how long it takes
    bool tap;
    int64_t expect;      // row of component 0 afterwards
  };
  // Rows are 36 points: a slow drag up by two rows lands two rows on; a tap one row below
  // the band turns the wheel one row on; a quick flick carries past where the finger let go;
  // a drag down past the first row springs back to it.
  const std::vector<Case> cases = {
      {"slow drag", -72, 1.0, false, 2},
      {"tap below", 36, 0, true, 3},
      {"tap above", -36, 0, true, 2},
      {"drag back", 36, 1.0, false, 1},
      {"past the start", 300, 1.0, false, 0},
  };
  for (const auto& c : cases) {
    if (c.tap) s.driver.tapAt({at.x, at.y + c.dy});
    else s.driver.drag(at, {at.x, at.y + c.dy}, c.seconds, 20);
    s.driver.advance(3);  // the motion runs out on the test clock
    EXPECT_EQ(s.wheel->selectedRowInComponent(0), c.expect) << c.what;
  }
  EXPECT_EQ(s.wheel->selectedRowInComponent(1), 0);  // the other wheel never moved
  // Each rest on another row told the delegate once; the spring back to row 0 from row 1 too.
  std::vector<std::pair<int64_t, int64_t>> want{{2, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(s.rows->picked, want);

  // A flick: 100 points in a tenth of a second, then the wheel coasts on.
  s.rows->picked.clear();
  s.driver.drag(at, {at.x, at.y - 100}, 0.1, 5);
  int64_t atLift = s.wheel->selectedRowInComponent(0);
  EXPECT_EQ(atLift, 0);  // nothing is reported while it still turns
  EXPECT_TRUE(s.rows->picked.empty());
  EXPECT_TRUE(s.wheel->isMoving()) << "the wheel coasts after the lift";
  s.driver.advance(0.05);
  s.driver.advance(3);
  EXPECT_FALSE(s.wheel->isMoving());
  EXPECT_GT(s.wheel->selectedRowInComponent(0), 5);  // well past the 3 rows the finger moved
  ASSERT_EQ(s.rows->picked.size(), 1u);
  // A touch on the moving wheel stops it where it stands; held, the wheel counts as moving.
  s.driver.drag(at, {at.x, at.y - 150}, 0.1, 5);
  s.driver.advance(0.1);
  auto t = s.driver.touchDown(at);
  EXPECT_TRUE(s.wheel->isMoving());
  s.driver.touchUp(t);
  s.driver.advance(3);
  EXPECT_FALSE(s.wheel->isMoving());
  int64_t caught = s.wheel->selectedRowInComponent(0);
  s.driver.advance(3);
  EXPECT_EQ(s.wheel->selectedRowInComponent(0), caught);
  EXPECT_LT(caught, 29);
  if (auto pngFile = kvx::testing::pngPath("picker-wheel")) s.driver.writeScreenPNG(*pngFile);
}

// The rows a drag turns come from its events' times alone: the same drag replayed with the
// clock standing anywhere gives the same rows, and how long the finger rested before lifting
// decides whether the wheel coasts on.
TEST(PickerView, ADragTurnsTheSameRowsWhereverTheClockStands) {
  WheelOnScreen s;
  auto at = s.band(0);
  struct Case {
    const char* what;
    double dy, seconds;  // finger travel over 20 steps of equal time
    double rest;         // seconds between the last step and the lift
    int64_t expect;      // row afterwards, from row 10
  };
  const std::vector<Case> cases = {
      {"three rows a second, lifted at once", -108, 1.0, 0, 13},
      {"quick, then held still before the lift", -180, 0.2, 0.2, 15},
      {"quick, lifted a few milliseconds after the last step", -180, 0.5, 0.005, 17},
  };
  // Where the clock stands when the drag begins: its times lie far from zero, each time
  // somewhere else.
  const std::vector<double> clockMoves = {0, 0.000123457, 0.0375, 1.1, 17.25, 1234.5678901, 86399.999, 98765.4321};
  for (const auto& c : cases) {
    for (double move : clockMoves) {
      SCOPED_TRACE(std::string(c.what) + ", clock moved " + std::to_string(move));
      s.wheel->selectRow(10, 0);
      s.driver.advance(move);
      auto t = s.driver.touchDown(at);
      for (int i = 1; i <= 20; ++i) {
        s.driver.advance(c.seconds / 20);
        s.driver.touchMove(t, {at.x, at.y + c.dy * i / 20});
      }
      s.driver.advance(c.rest);
      s.driver.touchUp(t);
      s.driver.advance(3);
      EXPECT_EQ(s.wheel->selectedRowInComponent(0), c.expect);
    }
  }
}

TEST(DatePicker, ItsWheelsTurnTheDateAndStayInsideTheBounds) {
  uitest::Screen screen;
  auto p = std::make_shared<ui::DatePicker>(cg::Rect(0, 100, 330, 216));
  p->datePickerMode = ui::DatePickerMode::Date;
  p->timeZone = "UTC";
  std::vector<double> changed;
  p->addTarget(p.get(), [&](ui::Control& c, const ui::Event*) { changed.push_back(static_cast<ui::DatePicker&>(c).date()); },
               ui::ControlEventValueChanged);
  const double fri = 1797552000;  // 2026-12-18 00:00 UTC, a Friday
  p->setDate(fri + 3600);
  p->setMaximumDate(fri + 86400 * 2 + 3600);  // Sunday
  screen.window->addSubview(p);
  screen.driver.settle();
  auto text = [&] {
    std::time_t t = static_cast<std::time_t>(p->date());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    return std::string(b);
  };
  ASSERT_EQ(text(), "2026-12-18");
  EXPECT_EQ(p->titleOfRow(0, p->rowOfWheel(0)), "2026年");
  EXPECT_EQ(p->titleOfRow(2, p->rowOfWheel(2)), "18日");
  // A drag held still a moment before the finger lifts: the wheel stops with the finger, so
  // the rows turned are the distance's, whatever speed the steps had.
  auto heldDrag = [&](cg::Point from, cg::Point to) {
    auto t = screen.driver.touchDown(from);
    for (int i = 1; i <= 20; ++i) {
      screen.driver.advance(0.05);
      screen.driver.touchMove(t, {from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20});
    }
    screen.driver.advance(0.2);
    screen.driver.touchUp(t);
  };
  // Day wheel (the right third): drag down by three rows, to the 15th.
  cg::Point day{275, 208}, month{165, 208};
  heldDrag(day, {day.x, day.y + 108});
  screen.driver.advance(3);
  EXPECT_EQ(text(), "2026-12-15");
  // Up by ten rows: the 25th lies past the maximum, the wheel is held at Sunday the 20th.
  heldDrag(day, {day.x, day.y - 360});
  screen.driver.advance(3);
  EXPECT_EQ(text(), "2026-12-20");
  // A tap on the month above the band: November, same day, once the wheel has turned there.
  EXPECT_FALSE(p->isMoving());
  screen.driver.tapAt({month.x, month.y - 36});
  EXPECT_TRUE(p->isMoving());
  screen.driver.advance(1);
  EXPECT_FALSE(p->isMoving());
  EXPECT_EQ(text(), "2026-11-20");
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(p->date() - std::floor(p->date() / 86400) * 86400, 3600);  // the time of day is kept
  // The 31st of a month turned to one with 30 days is its last day.
  p->setMaximumDate(std::nullopt);
  p->setDate(1798675200 + 3600);  // 2026-12-31 01:00
  screen.driver.settle();
  screen.driver.tapAt({month.x, month.y - 36});
  screen.driver.advance(1);
  EXPECT_EQ(text(), "2026-11-30");
  if (auto pngFile = kvx::testing::pngPath("date-picker-wheels")) screen.driver.writeScreenPNG(*pngFile);
}

}  // namespace
