// The date sheet in both forms (what 确定 sends, what 取消 and the dim area do, the fades on
// the test clock, new rows clearing the choice) and the period chooser's buttons, on the
// reference screen.
#include "DateSelectView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WinnersTestSupport_test.h"

namespace {

// Keeps every reported date in order, so a test can check how many were sent as well as which.
struct DsvDelegate : DateSelectViewDelegate {
  std::vector<std::string> dates;
  void ConfirmSelect(const std::string& date) override { dates.push_back(date); }
};

// Records the title of the tapped button, which is how a host tells the three apart.
struct DsvChooserSpy : ZRLDateGapChooseViewDelegate {
  std::vector<std::string> taps;
  void DateGapChooseViewBtnDidClickWithView(ZRLDateGapChooseView&, ui::Button& b) override {
    taps.push_back(b.currentTitle());
  }
};

// Supplies a sheet of either form on the fixture's root view, with a delegate that outlives each
// call.
class DateSheet : public WinnersFixture {
 protected:
  std::shared_ptr<DateSelectView> sheet(bool calendar) {
    auto v = calendar ? DateSelectView::shareViewWithHeight(667, delegate, root->view().get())
                      : DateSelectView::sharePickerViewWithHeight(667, delegate, root->view().get());
    driver->settle();
    return v;
  }
  // 0.25 s is past the 0.2 s fade, so the sheet is fully open on return.
  void open(DateSelectView& v) {
    v.showOrHidden();
    driver->advance(0.25);
  }
  // The sheet holds its delegate weakly; this member is the owner that keeps it reachable during a
  // test.
  std::shared_ptr<DsvDelegate> delegate = std::make_shared<DsvDelegate>();
};

TEST_F(DateSheet, CalendarFormLaidOutClosedAndConfirmingToday) {
  auto v = sheet(true);
  EXPECT_TRUE(v->isHidden());
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_EQ(v->frame(), cg::Rect(0, 0, 375, 667));
  EXPECT_EQ(v->panelView()->frame(), cg::Rect(0, 667 - 244, 375, 244));
  EXPECT_EQ(v->titleLabel()->text(), "选择上榜日期");
  EXPECT_EQ(v->cancelLabel()->frame(), cg::Rect(15, 0, 56, 44));
  EXPECT_EQ(v->confirmLabel()->frame(), cg::Rect(375 - 15 - 56, 0, 56, 44));
  ASSERT_TRUE(v->datePicker());
  EXPECT_EQ(v->pickerView(), nullptr);
  EXPECT_EQ(v->datePicker()->frame(), cg::Rect(0, 44, 375, 200));
  EXPECT_EQ(DateSelectView::GetCurrentDateStr(), "2017-03-22");

  v->showOrHidden();
  EXPECT_FALSE(v->isHidden());
  // Halfway through the 0.2 s fade the presented opacity lies strictly between its ends. The next
  // step brings the total to 0.25 s, past the end.
  driver->advance(0.1);
  EXPECT_GT(v->layer()->presentationDouble("opacity"), 0);
  EXPECT_LT(v->layer()->presentationDouble("opacity"), 1);  // fading in over 0.2 s
  driver->advance(0.15);
  EXPECT_EQ(v->alpha(), 1);
  EXPECT_NEAR(v->layer()->presentationDouble("opacity"), 1, 1e-9);
  png("winners_date_sheet_calendar");
  driver->tap(v->confirmLabel());
  // The wheel was not turned, so it still holds the date given in build, which is today on the
  // test clock.
  EXPECT_EQ(delegate->dates, std::vector<std::string>{"2017-03-22"});
  // The date is sent before the closing fade ends, so the delegate is called while the sheet is
  // still on screen.
  EXPECT_FALSE(v->isHidden());  // fading out
  driver->advance(0.25);
  EXPECT_TRUE(v->isHidden());
  EXPECT_EQ(v->alpha(), 0);
}

// Both ways out share the same handler, so each is tried on the same sheet, reopened in between.
// The panel starts at y 423, which puts a tap at y 100 on the dim view.
TEST_F(DateSheet, CancelAndTheDimAreaSendNothing) {
  auto v = sheet(true);
  for (int k = 0; k < 2; ++k) {
    open(*v);
    ASSERT_TRUE(v->isOpen());
    if (k == 0) driver->tap(v->cancelLabel());
    else driver->tapAt({187, 100});  // the dim area above the panel
    driver->advance(0.25);
    EXPECT_TRUE(v->isHidden()) << k;
  }
  EXPECT_TRUE(delegate->dates.empty());
}

// The first call clears the hidden flag at once, so the second takes the closing branch although
// the fade-in has barely begun. Half a second leaves room for both fades.
TEST_F(DateSheet, ShowOrHiddenTwiceEndsClosed) {
  auto v = sheet(false);
  v->showOrHidden();
  v->showOrHidden();
  driver->advance(0.5);
  EXPECT_TRUE(v->isHidden());
  EXPECT_EQ(v->alpha(), 0);
}

TEST_F(DateSheet, ListFormSendsTheRowShownOrChosen) {
  auto v = sheet(false);
  ASSERT_TRUE(v->pickerView());
  EXPECT_EQ(v->datePicker(), nullptr);
  v->setPickerViewWithData({"2017-03-22", "2017-03-17"});
  EXPECT_EQ(v->pickerView()->numberOfRowsInComponent(0), 2);
  // At the reference width s(40) is 40 and s(24) is 24, so the sizes can be compared as plain
  // numbers.
  EXPECT_EQ(v->rowHeightForComponent(*v->pickerView(), 0), 40);
  EXPECT_EQ(v->widthForComponent(*v->pickerView(), 0), 375);
  EXPECT_EQ(v->titleForRow(*v->pickerView(), 1, 0), "2017-03-17");
  auto row = v->viewForRow(1);
  EXPECT_EQ(row->frame(), cg::Rect(0, 0, 375, 40));
  auto* label = dynamic_cast<ui::Label*>(row->subviews().front().get());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "2017-03-17");
  EXPECT_EQ(label->font().pointSize(), 24);

  // Untouched: the first row, which becomes the choice.
  open(*v);
  driver->tap(v->confirmLabel());
  EXPECT_EQ(delegate->dates, std::vector<std::string>{"2017-03-22"});
  EXPECT_EQ(v->selected(), "2017-03-22");
  driver->advance(0.25);

  // Moved to the second row.
  open(*v);
  // Stands for a turn by the user, which reaches didSelectRow and sets selected_; the sheet's own
  // selectRow call leaves it empty, as checked further down.
  v->pickerView()->userSelectRow(1, 0);
  EXPECT_EQ(v->selected(), "2017-03-17");
  driver->tap(v->confirmLabel());
  EXPECT_EQ(delegate->dates.back(), "2017-03-17");
  driver->advance(0.25);

  // Rows of another list: the earlier choice is not confirmed for them.
  v->setPickerViewWithData({"2017-02-28", "2017-02-27"});
  EXPECT_EQ(v->selected(), "");
  EXPECT_EQ(v->pickerView()->selectedRowInComponent(0), 0);
  open(*v);
  driver->tap(v->confirmLabel());
  EXPECT_EQ(delegate->dates.back(), "2017-02-28");
}

// Covers the three ways to end up without ten characters: no fallback row, a row of eight
// characters and a row that is itself empty. In each the sheet must still close.
TEST_F(DateSheet, NothingToSendOnlyCloses) {
  struct Case {
    std::vector<std::string> rows;
    const char* why;
  };
  const Case cases[] = {{{}, "no rows"}, {{"2017-3-2"}, "shorter than ten characters"}, {{""}, "an empty row"}};
  for (const auto& c : cases) {
    // A new sheet for each case, so no choice or open state carries over; the delegate is shared
    // and must stay empty throughout.
    auto v = sheet(false);
    v->setPickerViewWithData(c.rows);
    open(*v);
    v->confirmDateClick();
    driver->advance(0.25);
    EXPECT_TRUE(v->isHidden()) << c.why;
    EXPECT_TRUE(delegate->dates.empty()) << c.why;
  }
  // A longer text sends its first ten characters; without a delegate nothing goes.
  auto v = sheet(false);
  v->setPickerViewWithData({"2017-03-22 15:00"});
  v->confirmDateClick();
  EXPECT_EQ(delegate->dates, std::vector<std::string>{"2017-03-22"});
  // An empty weak pointer fails to lock, so the same row that was just sent adds nothing and the
  // count stays at 1.
  v->setDelegate({});
  v->confirmDateClick();
  EXPECT_EQ(delegate->dates.size(), 1u);
}

// Checks the title rules (none, too few, too many), then the layout, then the taps.
TEST_F(DateSheet, PeriodChooserButtons) {
  struct Case {
    std::vector<std::string> titles;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{}, {"一个月", "三个月", "半年"}},
      {{"当天", "一个月"}, {}},
      {{"当天", "三个月", "半年", "一年"}, {"当天", "三个月", "半年"}},
  };
  for (const auto& c : cases) {
    ZRLDateGapChooseView chooser(cg::Rect(0, 0, 100, 90), c.titles);
    std::vector<std::string> shown;
    // With two titles no button is made and all three accessors give nullptr, so the list of shown
    // titles stays empty.
    for (ui::Button* b : {chooser.topButton(), chooser.middleButton(), chooser.bottomButton()})
      if (b) shown.push_back(b->currentTitle());
    EXPECT_EQ(shown, c.shown);
  }
  auto chooser = std::make_shared<ZRLDateGapChooseView>(cg::Rect(20, 100, 100, 90), std::vector<std::string>{});
  ASSERT_TRUE(chooser->topButton());
  // Height 90 gives buttons of (90 - 1.5) / 3 = 29.5, each starting 30 below the one before. The
  // frames are relative to the panel, so the chooser's own origin of (20, 100) does not appear in
  // them.
  EXPECT_EQ(chooser->topButton()->frame(), cg::Rect(0, 0.5, 100, 29.5));
  EXPECT_EQ(chooser->middleButton()->frame(), cg::Rect(0, 30.5, 100, 29.5));
  EXPECT_EQ(chooser->bottomButton()->frame(), cg::Rect(0, 60.5, 100, 29.5));
  EXPECT_FALSE(chooser->middleButton()->isSelected());
  root->view()->addSubview(chooser);
  driver->settle();
  driver->tap(chooser->middleButton());  // no delegate: ignored
  auto spy = std::make_shared<DsvChooserSpy>();
  chooser->setDelegate(spy);
  driver->tap(chooser->bottomButton());
  // The earlier tap on the middle button came before the spy was set, so only the bottom title is
  // recorded.
  EXPECT_EQ(spy->taps, std::vector<std::string>{"半年"});
  EXPECT_FALSE(chooser->isHidden());  // the host hides it
  EXPECT_EQ(chooser->bottomButton()->currentTitle(), "半年");
}

}  // namespace
