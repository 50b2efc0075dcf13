#include "kvxUIPickerView.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxTimeSelectView.h"
#include "kvxUIDatePicker.h"
#include "kvxUISegment.h"

namespace {
class Rows : public kvxPickerViewDelegate {
 public:
  std::vector<std::vector<std::string>> rows{{"a", "b", "c"}};
  std::vector<std::pair<int64_t, int64_t>> selected, taps;
  std::optional<int64_t> numberOfComponentsInkvxPickerView(kvxUIPickerView&) override {
    return static_cast<int64_t>(rows.size());
  }
  int64_t kvxPickerView_numberOfRowsInComponent(kvxUIPickerView&, int64_t c) override {
    return static_cast<int64_t>(rows[static_cast<size_t>(c)].size());
  }
  std::optional<std::string> kvxPickerView_titleForRow(kvxUIPickerView&, int64_t r, int64_t c) override {
    const std::string& t = rows[static_cast<size_t>(c)][static_cast<size_t>(r)];
    if (t == "<none>") return std::nullopt;
    return t;
  }
  bool kvxPickerView_isSelectForRow(kvxUIPickerView&, int64_t r, int64_t c) override {
    return std::find(selected.begin(), selected.end(), std::pair{c, r}) != selected.end();
  }
  void kvxPickerView_didSelectRow(kvxUIPickerView&, int64_t r, int64_t c) override { taps.push_back({c, r}); }
};
}  // namespace

TEST(ValuePicker, ShrinksToFewRowsAndScrollsOverMany) {
  auto rows = std::make_shared<Rows>();
  auto p = kvxUIPickerView::init();
  p->setFrame(cg::Rect(0, 0, 200, 200));
  p->setPickerDelegate(rows);
  p->reloadAllComponents();
  EXPECT_EQ(p->frame().size.height, 110);
  EXPECT_FALSE(p->isScrollEnabled());
  rows->rows = {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};
  auto q = kvxUIPickerView::init();
  q->setFrame(cg::Rect(0, 0, 200, 200));
  q->setPickerDelegate(rows);
  q->reloadAllComponents();
  EXPECT_EQ(q->frame().size.height, 200);
  EXPECT_TRUE(q->isScrollEnabled());
  EXPECT_EQ(q->contentSize().height, 369);
}

TEST(ValuePicker, ComponentsStackAndTapsReportRowAndComponent) {
  uitest::Screen s;
  auto rows = std::make_shared<Rows>();
  rows->rows = {{"买入", "卖出"}, {"限价", "市价"}};
  auto p = kvxUIPickerView::init();
  p->setFrame(cg::Rect(0, 100, 300, 400));
  s.window->addSubview(p);
  p->setPickerDelegate(rows);
  p->reloadAllComponents();
  s.driver.settle();
  int64_t tags[] = {100000, 100001, 200000, 200001};
  double y = 1;
  for (int64_t t : tags) {
    auto* b = dynamic_cast<ui::Button*>(p->viewWithTag(t));
    ASSERT_NE(b, nullptr) << t;
    EXPECT_EQ(b->frame(), cg::Rect(5, y, 290, 35));
    y += 36;
  }
  auto* third = dynamic_cast<ui::Button*>(p->viewWithTag(200000));
  EXPECT_EQ(third->currentTitle(), "限价");
  s.driver.tap(third);
  ASSERT_EQ(rows->taps.size(), 1u);
  EXPECT_EQ(rows->taps[0], (std::pair<int64_t, int64_t>{1, 0}));
  // The highlight follows the delegate at the next reload only.
  EXPECT_EQ(third->backgroundColor(), cg::Color::clear());
  rows->selected = {{1, 0}};
  p->reloadAllComponents();
  EXPECT_NE(third->backgroundColor(), cg::Color::clear());
  // Without a delegate a reload hides everything.
  p->setPickerDelegate({});
  p->reloadAllComponents();
  for (const auto& v : p->subviews()) EXPECT_TRUE(v->isHidden());
}

TEST(DatePicker, BoundsButtonsAndReports) {
  struct Owner : ns::Object, kvxUIDatePickerDelegate {
    std::vector<double> dates;
    void kvxUIDatePicker_selectDate(kvxUIDatePicker&, double d) override { dates.push_back(d); }
  };
  uitest::Screen s;
  auto p = kvxUIDatePicker::init();
  auto owner = std::make_shared<Owner>();
  p->kvxdelegate = owner;
  double made = gcd::now();
  p->setFrame(cg::Rect(0, 300, 375, 256));
  s.window->addSubview(p);
  EXPECT_EQ(p->kvxDatePicker->minimumDate(), 0.0);
  EXPECT_EQ(p->kvxDatePicker->maximumDate(), made);
  p->setCurDate(-86400.0 * 10);
  EXPECT_EQ(p->kvxDatePicker->date(), 0);
  p->setCurDate(std::nullopt);
  EXPECT_EQ(p->kvxDatePicker->date(), made);
  EXPECT_TRUE(p->surebutton()->isHidden());
  EXPECT_EQ(p->kvxDatePicker->frame().size.height, 256);
  p->setShowBtn(true);
  EXPECT_EQ(p->kvxDatePicker->frame().size.height, 216);
  double g = (375 - 160) / 3.0;
  EXPECT_EQ(p->surebutton()->frame(), cg::Rect(std::floor(g), 221, 80, 30));
  EXPECT_EQ(p->cancelbutton()->frame().origin.x, std::floor(std::floor(g) + 80 + g));
  s.driver.settle();
  p->kvxDatePicker->userPickDate(made - 86400);
  s.driver.tap(p->surebutton());
  EXPECT_EQ(owner->dates, (std::vector<double>{made - 86400, made - 86400}));
  s.driver.tap(p->cancelbutton());
  EXPECT_TRUE(p->isHidden());
  EXPECT_EQ(owner->dates.size(), 2u);
  EXPECT_EQ(kvxUIDatePicker::initWithFrame(cg::Rect(0, 0, 10, 10))->kvxDatePicker, nullptr);
}

TEST(Segment, TapsChooseTheOtherSideOnly) {
  uitest::Screen s;
  auto seg = kvxUISegment::initWithFrame(cg::Rect(20, 100, 200, 40));
  s.window->addSubview(seg);
  s.driver.settle();
  int changes = 0;
  seg->addTarget(nullptr, [&](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
  EXPECT_EQ(seg->lblOn->font().pointSize(), 20);
  EXPECT_EQ(seg->lblOff->font().pointSize(), 16);
  s.driver.tap(seg->lblOn.get());
  EXPECT_EQ(changes, 0);  // already chosen
  s.driver.tapAt({20 + 100 + 2, 120});  // the gap between the labels
  EXPECT_FALSE(seg->isOn());
  s.driver.tap(seg->lblOff.get());
  EXPECT_TRUE(seg->isOn());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(seg->lblOff->font().pointSize(), 20);
  seg->setOn(true);
  EXPECT_EQ(changes, 2);  // the same state still reports
  seg->setSegmentProperties(ns::Dictionary{{"titlefonton", "18"}, {"titlebackon", "255,0,0"}});
  EXPECT_EQ(seg->fLineSepWidth, 0);
  EXPECT_EQ(seg->lblOff->font().pointSize(), 18);
  EXPECT_EQ(seg->lblOn->frame().maxX(), seg->lblOff->frame().origin.x);
  seg->layoutSubviews();
  EXPECT_EQ(seg->lblOff->frame().origin.x, 100);
}

TEST(TimeSelect, PresetSliderAndConfirm) {
  struct Host : ui::View, kvxTimeSelectDelegeta {
    std::vector<std::string> got;
    void kvxTimeSelectView_didClickOK(kvxTimeSelectView&, const std::string& m) override { got.push_back(m); }
  };
  uitest::Screen s;
  auto host = std::make_shared<Host>();
  auto v = kvxTimeSelectView::initWithFrame(s.window->bounds(), host);
  s.window->addSubview(v);
  s.driver.settle();
  EXPECT_EQ(v->lbTime->text(), "30");
  EXPECT_EQ(v->pSlider->value(), 30);
  s.driver.tap(v->btnOK.get());
  EXPECT_EQ(host->got, std::vector<std::string>{"30"});
  v->pSlider->setValue(59.7);
  v->OnSlider(*v->pSlider);
  EXPECT_EQ(v->lbTime->text(), "59");
  s.driver.tap(v->btnOK.get());
  EXPECT_EQ(host->got.back(), "59");

  kvxUserSaveDataObj::getShareInstance()->setUserDataValue(std::string("150"), kvxUserLoginTimeValue);
  v->setFrame(s.window->bounds());
  EXPECT_EQ(v->lbTime->text(), "150");
  EXPECT_EQ(v->pSlider->value(), 120);
  auto lonely = kvxTimeSelectView::initWithFrame(s.window->bounds());
  lonely->OnBtnOK();  // no host: nothing happens
}

TEST(ValuePicker, RowsWithoutTitleAreLeftOutAndTheOthersKeepTheirNumbers) {
  uitest::Screen s;
  auto rows = std::make_shared<Rows>();
  rows->rows = {{"一", "<none>", "三"}};
  rows->selected = {{0, 2}};
  auto p = kvxUIPickerView::init();
  p->setFrame(cg::Rect(0, 100, 300, 400));
  s.window->addSubview(p);
  p->setPickerDelegate(rows);
  p->reloadAllComponents();
  s.driver.settle();
  EXPECT_EQ(p->frame().size.height, 37 * 2 - 1);
  auto* second = dynamic_cast<ui::Button*>(p->viewWithTag(100001));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->currentTitle(), "三");  // moved up into the gap
  EXPECT_NE(second->backgroundColor(), cg::Color::clear());  // the delegate's row 2 is marked
  s.driver.tap(second);
  ASSERT_EQ(rows->taps.size(), 1u);
  EXPECT_EQ(rows->taps[0], (std::pair<int64_t, int64_t>{0, 2}));  // reported as the delegate's row
}
