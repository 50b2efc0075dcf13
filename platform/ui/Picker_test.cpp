#include "Picker.h"

#include <gtest/gtest.h>

#include <array>

#include "TestSupport_test.h"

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

}  // namespace
