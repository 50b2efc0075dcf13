#include "kvxUIVCBaseView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxThemeIndex.h"
#include "kvxUIBaseControlsView.h"
#include "kvxUICheckButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUILabel.h"
#include "kvxUITextField.h"
#include "ui/TextInput.h"

namespace {
ns::Dictionary item(const char* kind, const std::string& property) {
  return ns::Dictionary{{"itemtype", kind}, {"itemproperty", property}};
}
ns::Dictionary row(const char* name, ns::Array items) {
  return ns::Dictionary{{"Image", name}, {"itemarray", std::move(items)}};
}
ns::Dictionary table(const std::string& property, ns::Array rows) {
  return ns::Dictionary{{"tableproperty", property}, {"tablelist", std::move(rows)}};
}
ns::Array oneRow(const std::string& label) {
  return ns::Array{row("r", {item("kvxlabel", "rect=,,100,|text=" + label)})};
}
void setScreen(double w, double h) {
  dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenSize = {w, h}; });
}

// The standard form of these tests: every kind of control addressed by its tag code.
ns::Array controlsForm() {
  return ns::Array{table(
      "layout=1|backgroundcolor=255,255,255",
      ns::Array{
          row("title", {item("kvxlabel", "tag=1|rect=,,200,|text=委托买入")}),
          row("account", {item("kvxcombox", "tag=2|rect=,,230,|listvalue=上海A股,深圳A股|listdata=SH,SZ|text=上海A股")}),
          row("code", {item("kvxtextfield", "tag=3|rect=,,230,|checkdata=1|placeholder=请输入证券代码")}),
          row("price", {item("kvxtextfieldex", "tag=4|rect=,,230,|text=10.25")}),
          row("agree", {item("kvxcheckbox", "tag=5|rect=,,200,|title=同意")}),
          row("submit", {item("kvxbutton", "tag=6|rect=20,,200,40|title=买入")}),
          row("start", {item("kvxcombox", "tag=7|rect=,,230,|type=listdate")}),
          row("hour", {item("kvxcombox", "tag=8|rect=,,230,|type=listhour")}),
      })};
}

struct UIVCBaseViewOwner : kvxtest::Recorder, kvxAddDelTextViewDelegate {
  void kvxAddDelTextView_onButtonClick(kvxAddDelTextView&, kvxUIButton&, int64_t type) override {
    log.push_back("stepper:" + std::to_string(type));
  }
};

std::shared_ptr<kvxUIVCBaseView> makeForm(uitest::Screen& s, const std::string& name, const cg::Rect& frame) {
  auto form = kvxUIVCBaseView::initWithFrame(frame);
  form->setTableConfig(name);
  s.window->addSubview(form);
  return form;
}
}  // namespace

TEST(kvxUIVCBaseView, BuildsOnlyOnceItHasASize) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxTestForm", ns::Array{table("", oneRow("a"))});
  auto form = kvxUIVCBaseView::init();
  form->setTableConfig("kvxTestForm");
  EXPECT_TRUE(form->tablelist.empty());
  EXPECT_EQ(form->getBaseControlsWithtableConfig("kvxTestForm"), nullptr);
  form->setFrame(cg::Rect(0, 0, 320, 400));
  ASSERT_EQ(form->tablelist.size(), 1u);
  EXPECT_EQ(form->tablelist[0]->tag(), 10000);
  EXPECT_EQ(form->tablelist[0]->frame().origin, cg::Point(5, 5));
  EXPECT_EQ(form->getBaseControlsWithtableConfig("kvxTestForm"), &form->tablelist);
}

TEST(kvxUIVCBaseView, SameNameKeepsTablesAndAnotherReplacesThem) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxFormA", ns::Array{table("", oneRow("a"))});
  bundle.plist("kvxFormB", ns::Array{table("", oneRow("b")), table("", oneRow("c"))});
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 320, 400));
  form->setTableConfig("kvxFormA");
  auto first = form->tablelist.at(0);
  first->setFrame(cg::Rect(7, 7, 100, first->frame().size.height));
  form->setTableConfig("kvxFormA");
  ASSERT_EQ(form->tablelist.size(), 1u);
  EXPECT_EQ(form->tablelist[0], first);
  EXPECT_EQ(first->frame().origin, cg::Point(7, 7));
  form->setTableConfig("kvxFormB");
  EXPECT_EQ(form->tablelist.size(), 2u);
  EXPECT_EQ(first->superviewPtr(), nullptr);
}

TEST(kvxUIVCBaseView, EmptyElementKeepsItsTableNumber) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxGap", ns::Array{table("", oneRow("a")), ns::Dictionary{}, table("", oneRow("c"))});
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 320, 400));
  form->setTableConfig("kvxGap");
  ASSERT_EQ(form->tablelist.size(), 2u);
  EXPECT_EQ(form->tablelist[1]->tag(), 30000);
}

TEST(kvxUIVCBaseView, PercentWidthsPlaceTablesSideBySide) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxSide", ns::Array{table("rect=,,50%,", oneRow("a")), table("rect=,,50%,", oneRow("b"))});
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 320, 400));
  form->setTableConfig("kvxSide");
  ASSERT_EQ(form->tablelist.size(), 2u);
  EXPECT_EQ(form->tablelist[0]->frame().origin.x, 5);
  EXPECT_EQ(form->tablelist[0]->frame().size.width, 155);
  EXPECT_EQ(form->tablelist[1]->frame().origin.x, 160);
  EXPECT_EQ(form->tablelist[1]->frame().size.width, 75);
}

TEST(kvxUIVCBaseView, StackedTablesStartBelowThePreviousOne) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxStack", ns::Array{table("layout=1", oneRow("a")), table("", oneRow("b"))});
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 320, 400));
  form->setTableConfig("kvxStack");
  ASSERT_EQ(form->tablelist.size(), 2u);
  cg::Rect a = form->tablelist[0]->frame(), b = form->tablelist[1]->frame();
  EXPECT_EQ(a, cg::Rect(5, 5, 310, 44));
  EXPECT_EQ(b.origin, cg::Point(5, a.origin.y + a.size.height + 5));
  EXPECT_EQ(form->getTableShowSize().height, b.origin.y + b.size.height);
}

TEST(kvxUIVCBaseView, CellHeightPercentOfTheTableUnlessTheFormSetsOne) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxRows", ns::Array{table("rect=,,,200|cellheight=25%", oneRow("a"))});
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 320, 400));
  form->setTableConfig("kvxRows");
  EXPECT_EQ(form->tablelist.at(0)->cellheight, 50);
  auto fixed = kvxUIVCBaseView::init();
  fixed->fCellHeight = 30;
  fixed->setTableConfig("kvxRows");
  fixed->setFrame(cg::Rect(0, 0, 320, 400));
  EXPECT_EQ(fixed->tablelist.at(0)->cellheight, 30);
}

TEST(kvxUIVCBaseView, MissingFileBuildsNothing) {
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 320, 400));
  form->setTableConfig("kvxNoSuchForm");
  EXPECT_TRUE(form->tablelist.empty());
  EXPECT_EQ(form->getViewWithTag(1), nullptr);
  EXPECT_FALSE(form->CheckInput());
}

TEST(kvxUIVCBaseView, ControlsByTagCode) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxControlsForm", controlsForm());
  uitest::Screen s;
  auto form = makeForm(s, "kvxControlsForm", cg::Rect(0, 20, 375, 600));
  form->setLabelText("委托卖出", 1);
  EXPECT_EQ(form->GetLabelText(1), "委托卖出");
  EXPECT_EQ(form->GetLabelText(3), std::nullopt);  // a text field, not a label

  form->setEditorText("600000", std::string("代码"), 3);
  EXPECT_EQ(form->GetEidtorText(3), "600000");
  form->setEditorText("10.30", std::nullopt, 4);
  EXPECT_EQ(form->GetEidtorText(4), "10.30");  // the stepper, not its inner field
  EXPECT_TRUE(std::dynamic_pointer_cast<kvxAddDelTextView>(form->getViewWithTag(4)));
  form->setEditorDotValue(3, 4);
  EXPECT_EQ(std::dynamic_pointer_cast<kvxAddDelTextView>(form->getViewWithTag(4))->textField->kvxdotvalue, 3);
  form->setEditorDotValue(-1, 4);
  EXPECT_EQ(std::dynamic_pointer_cast<kvxAddDelTextView>(form->getViewWithTag(4))->textField->kvxdotvalue, 3);

  form->setCheckBoxValue(true, 5);
  EXPECT_TRUE(form->getCheckBoxValue(5));
  form->setCheckBoxValue(false, 5);
  EXPECT_FALSE(form->getCheckBoxValue(5));
  EXPECT_FALSE(form->getCheckBoxValue(1));

  form->setButtonTitle("卖出", cg::Color::red(), ui::ControlStateNormal, 6);
  EXPECT_EQ(form->getButtonTitle(6, ui::ControlStateNormal), "卖出");
  EXPECT_EQ(form->getButtonTitle(1, ui::ControlStateNormal), std::nullopt);

  form->setComBoxData(std::vector<std::string>{"甲", "乙", "丙"}, std::vector<std::string>{"a", "b", "c"}, 2, 2);
  EXPECT_EQ(form->getComBoxSelctedIndex(2), 2);
  EXPECT_EQ(form->getComBoxText(2), "丙");
  form->setComBoxData(std::nullopt, std::nullopt, 1, 2);
  EXPECT_EQ(form->getComBoxSelctedIndex(2), -1);
  EXPECT_EQ(form->getComBoxText(2), "");
  EXPECT_EQ(form->getComBoxSelctedIndex(1), -1);  // a label
  EXPECT_EQ(form->getComBoxText(1), "");
  EXPECT_EQ(form->getComBoxText(999), "");
}

TEST(kvxUIVCBaseView, CheckInputStopsAtTheFirstFailingTable) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxControlsForm", controlsForm());
  uitest::Screen s;
  auto form = makeForm(s, "kvxControlsForm", cg::Rect(0, 20, 375, 600));
  EXPECT_FALSE(form->CheckInput());  // the code field is required and empty
  s.driver.advance(1);
  EXPECT_FALSE(KVXUIMessageBox::shownBoxes().empty());
  form->setEditorText("600000", std::nullopt, 3);
  EXPECT_TRUE(form->CheckInput());
}

TEST(kvxUIVCBaseView, RelaysReportsToItsDelegate) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxControlsForm", controlsForm());
  uitest::Screen s;
  auto owner = std::make_shared<UIVCBaseViewOwner>();
  auto form = makeForm(s, "kvxControlsForm", cg::Rect(0, 20, 375, 600));
  form->setKvxDelegate(owner);
  s.driver.settle();
  auto* button = dynamic_cast<kvxUIButton*>(form->getViewWithTag(6).get());
  ASSERT_NE(button, nullptr);
  s.driver.tap(button);
  EXPECT_NE(std::find(owner->log.begin(), owner->log.end(), "click"), owner->log.end());
  owner->log.clear();
  auto* field = dynamic_cast<kvxUITextField*>(form->getViewWithTag(3).get());
  s.driver.tap(field);
  s.driver.type(field, "6");
  EXPECT_NE(std::find(owner->log.begin(), owner->log.end(), "change:6"), owner->log.end());
}

TEST(kvxUIVCBaseView, KeyboardMovesTheFormOnlyWhenTheFieldWouldBeCovered) {
  uitest::Screen s;  // 667 high: the limit is 667 - 216 - 44 = 407
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 375, 667));
  s.window->addSubview(form);
  auto field = kvxUITextField::initWithProperty("rect=10,367,100,30");
  s.window->addSubview(field);
  field->setFrame(cg::Rect(10, 367, 100, 30));
  kvxPostKeyboardNotification(KVX_ShowKeyBoard, *field);
  s.driver.advance(1);
  EXPECT_EQ(form->frame().origin.y, 0);
  EXPECT_EQ(form->keyboardHeight, 0);
  field->setFrame(cg::Rect(10, 407, 100, 30));
  kvxPostKeyboardNotification(KVX_ShowKeyBoard, *field);
  s.driver.advance(1);
  EXPECT_EQ(form->keyboardHeight, 30);
  EXPECT_EQ(form->frame().origin.y, -30);
  kvxPostKeyboardNotification(KVX_HideKeyBoard, *field);
  s.driver.advance(1);
  EXPECT_EQ(form->frame().origin.y, 0);
  EXPECT_EQ(form->keyboardHeight, 0);
}

TEST(kvxUIVCBaseView, OpenListIsPulledInFromTheRightEdge) {
  setScreen(320, 568);
  uitest::Screen s;
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, 320, 568));
  s.window->addSubview(form);
  auto list = kvxUIDroplistView::initWithProperty("rect=200,10,100,30|listvalue=a,b");
  list->setFrame(cg::Rect(200, 10, 100, 30));
  list->listviewwidth = 160;
  form->addSubview(list);
  s.driver.settle();
  cg::Point p = *form->kvxDroplistView_point(*list, cg::Point());
  EXPECT_EQ(p.x, 160);
  ui::View* text = (list->droplistViewType & kvxDroplistEdit) ? static_cast<ui::View*>(list->textfield.get())
                                                              : static_cast<ui::View*>(list->textbtn.get());
  ASSERT_GT(text->frame().size.height, 0);
  EXPECT_EQ(p.y, 10 + std::trunc(text->frame().size.height));
}

// On the test clock, at noon and one second before midnight in Shanghai: the day the
// picker starts on is the clock's day.
TEST(kvxUIVCBaseView, DatePickerStartsTodayAndWritesBack) {
  struct Case {
    double now;  // 2026-03-10 12:00:00 and 23:59:59 +08:00
  } cases[] = {{1773115200}, {1773158399}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    kvxtest::Bundle bundle;
    bundle.plist("kvxControlsForm", controlsForm());
    uitest::Screen s;  // runs on the test clock
    s.clock->setNow(c.now);
    auto form = makeForm(s, "kvxControlsForm", cg::Rect(0, 20, 375, 600));
    auto date = std::dynamic_pointer_cast<kvxUIDroplistView>(form->getViewWithTag(7));
    ASSERT_TRUE(date);
    date->setText("2026121");  // seven characters: no value
    form->kvxDroplistViewWithDataview(*date);
    ASSERT_TRUE(form->kvxDatePicker);
    auto& picker = *form->kvxDatePicker;
    EXPECT_EQ(date->text(), "20260310");
    EXPECT_EQ(picker.locale, "zh_Hans_CN");
    EXPECT_EQ(picker.timeZone, "Asia/Shanghai");
    EXPECT_EQ(picker.datePickerMode, ui::DatePickerMode::Date);
    ASSERT_TRUE(picker.minimumDate());
    EXPECT_EQ(*picker.minimumDate(), c.now);
    EXPECT_FALSE(picker.maximumDate());
    picker.userPickDate(c.now - 5 * 86400);  // before today: held at the minimum
    EXPECT_EQ(date->text(), "20260310");
    picker.userPickDate(c.now + 3 * 86400);
    EXPECT_EQ(date->text(), "20260313");
    EXPECT_EQ(picker.frame().origin.y + picker.frame().size.height, ui::Screen::mainScreen().bounds().size.height);
    form->kvxDroplistViewWithDataviewHide(*date);
    EXPECT_TRUE(picker.isHidden());
  }
}

TEST(kvxUIVCBaseView, DatePickerLimits) {
  struct Case {
    bool monthAgo, tomorrow, todayEnd;
    double minFromNow;
  } cases[] = {{true, false, false, -2592000}, {false, true, false, 86400}, {true, true, true, -2592000}};
  const double now = 1773158399;  // 2026-03-10 23:59:59 +08:00
  kvxtest::Bundle bundle;
  bundle.plist("kvxControlsForm", controlsForm());
  uitest::Screen s;  // runs on the test clock
  s.clock->setNow(now);
  auto form = makeForm(s, "kvxControlsForm", cg::Rect(0, 20, 375, 600));
  for (const auto& c : cases) {
    form->isAMonthAgo = c.monthAgo;
    form->isTomorrowBegin = c.tomorrow;
    form->isTodayEnd = c.todayEnd;
    ui::DatePicker picker;
    form->setMinAndMaxDatefor(picker);
    EXPECT_EQ(*picker.minimumDate(), now + c.minFromNow);
    EXPECT_EQ(picker.maximumDate().has_value(), c.todayEnd);
  }
}

TEST(kvxUIVCBaseView, HourListReadsOnlyFiveCharacters) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxControlsForm", controlsForm());
  uitest::Screen s;
  auto form = makeForm(s, "kvxControlsForm", cg::Rect(0, 20, 375, 600));
  auto hour = std::dynamic_pointer_cast<kvxUIDroplistView>(form->getViewWithTag(8));
  ASSERT_TRUE(hour);
  hour->setText("9:30");
  form->kvxDroplistViewWithDataview(*hour);
  EXPECT_EQ(hour->text(), ns::formatDate(ns::dateNow(), "HH:mm", "Asia/Shanghai"));
  EXPECT_EQ(form->kvxDatePicker->datePickerMode, ui::DatePickerMode::Time);
  hour->setText("09:30");
  form->kvxDroplistViewWithDataview(*hour);
  EXPECT_EQ(ns::formatDate(ns::Date{form->kvxDatePicker->date()}, "HH:mm", "Asia/Shanghai"), "09:30");
}

TEST(kvxUIVCBaseView, TabletHourListStillShowsADatePicker) {
  kvxtest::setTablet();
  kvxtest::Bundle bundle;
  bundle.plist("kvxControlsForm", controlsForm());
  uitest::Screen s;
  auto host = std::make_shared<ui::View>(cg::Rect(0, 0, 768, 1024));
  s.window->addSubview(host);
  auto form = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 20, 700, 900));
  form->setTableConfig("kvxControlsForm");
  form->setKvxDelegate(host);
  host->addSubview(form);
  auto hour = std::dynamic_pointer_cast<kvxUIDroplistView>(form->getViewWithTag(8));
  ASSERT_TRUE(hour);
  form->kvxDroplistViewWithDataview(*hour);
  ASSERT_TRUE(form->kvxDateSheet);
  auto* picker = s.driver.find<kvxFormDatePicker>(form->kvxDateSheet.get());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->datePickerMode, ui::DatePickerMode::Date);
  EXPECT_EQ(picker->frame(), cg::Rect(0, 0, 280, 300));
  double when = ns::dateNow().secondsSince1970 + 86400 * 2;
  picker->userPickDate(when);
  EXPECT_EQ(hour->text(), ns::formatDate(ns::Date{when}, "HH:mm", "Asia/Shanghai"));
}
