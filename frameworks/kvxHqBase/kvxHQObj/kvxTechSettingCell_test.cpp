// The settings row cell: controls and layout by type, the range check of an entry, the
// delete button while a deletable row is edited, and the focus request.
#include "kvxTechSettingCell.h"

#include <gtest/gtest.h>

#include "dispatch/Queue.h"
#include "kvxMessageLabel.h"
#include "kvxUITextField.h"
#include "ui/TestSupport_test.h"

namespace {

// Keeps the calls in order as short texts. The slider entry includes the row's nsEditValue and the
// switch entry its state, which shows that the model was already updated when the delegate was
// told.
struct CellDelegateLog : kvxTechSettingCellDelegate {
  std::vector<std::string> calls;
  void OnSliderControl(const kvxTechCellObjPtr& r) override { calls.push_back("slider " + r->nsEditValue); }
  void OnSwitchChanged(const kvxTechCellObjPtr& r) override { calls.push_back(r->switchOn ? "on" : "off"); }
  void OnDeleteMAObj(const kvxTechCellObjPtr&) override { calls.push_back("delete"); }
  void OnAddMAObj(const kvxTechCellObjPtr&) override { calls.push_back("add"); }
};

class TechCellTest : public ::testing::Test {
 protected:
  uitest::Screen screen;
  // Held by the fixture because the cell keeps only a weak pointer to its delegate; without this
  // owner no call would arrive.
  std::shared_ptr<CellDelegateLog> log = std::make_shared<CellDelegateLog>();

  // Builds a cell on a real window and forces its layout, since setContentDict only marks the
  // layout as needed. The expected frames in these tests follow from the default 320 by 44 size,
  // which leaves an inset area of 310 by 28 at (5, 8).
  std::shared_ptr<kvxTechSettingCell> cell(uint64_t type, const kvxTechCellObjPtr& row, double width = 320) {
    auto c = std::make_shared<kvxTechSettingCell>(ui::TableViewCellStyle::Default, "t", type);
    c->setFrame(cg::Rect(0, 0, width, 44));
    screen.window->addSubview(c);
    c->setKvxDelegate(log);
    c->setContentDict(row);
    c->layoutIfNeeded();
    return c;
  }
  static kvxTechCellObjPtr range(double lo, double hi, double value, bool deletable = false) {
    auto r = std::make_shared<kvxTechCellObj>();
    r->fSlideMinValue = lo, r->fSlideMaxValue = hi, r->fSlideValue = value;
    r->nsEditValue = std::to_string(static_cast<int>(value));
    r->bCanDelete = deletable;
    return r;
  }
  // Types the text into the entry and ends editing as the keyboard's return does.
  void enter(kvxTechSettingCell& c, const std::string& text) {
    // Beginning the edit first makes the slider hide or stay as it would for a user, so the end
    // call has a state to restore.
    c.textFieldDidBeginEditing(*c.textField);
    c.textField->setText(text);
    c.textFieldDidEndEditing(*c.textField);
  }
  // Whether a toast with the text is shown, in white.
  bool toastShown(const std::string& text) {
    for (auto* v : screen.driver.findAllByClass("kvxMessageLabel")) {
      auto* t = static_cast<kvxMessageLabel*>(v);
      // The colour is compared too, because the cell asks for white text explicitly.
      if (t->nsContent() == text && t->pTextColor() == cg::Color::white()) return true;
    }
    return false;
  }
};

TEST_F(TechCellTest, ControlsAndLayoutFollowTheTypeBits) {
  // 15: left label, entry, right label, slider.
  auto c = cell(15, range(5, 40, 12));
  ASSERT_TRUE(c->labelEdit && c->textField && c->labelEditRight && c->sliderView);
  EXPECT_FALSE(c->btnSwitch || c->segControl || c->btnMore || c->labelText);
  EXPECT_EQ(c->labelEdit->frame(), (cg::Rect{5, 8, 60, 28}));
  EXPECT_EQ(c->textField->frame(), (cg::Rect{70, 8, 60, 28}));
  // 140 is the start of 5, plus 65 for the left label, 65 for the entry and a gap of 5.
  EXPECT_EQ(c->labelEditRight->frame(), (cg::Rect{140, 8, 60, 28}));
  // 190 is 310 - 120, and the height of 23 is 28 less the 5 points left for the bound labels.
  EXPECT_EQ(c->sliderView->frame(), (cg::Rect{190, 8, 120, 23}));
  EXPECT_EQ(c->lbSliderMin->text(), "5");
  EXPECT_EQ(c->lbSliderMax->text(), "40");
  EXPECT_TRUE(c->btnDelete->isHidden());
  EXPECT_TRUE(c->btnClick->isHidden());

  // 389: mark room, left label, right label (wide without a slider), settings more button.
  auto list = cell(389, std::make_shared<kvxTechCellObj>());
  ASSERT_TRUE(list->btnMore && list->labelEditRight);
  EXPECT_EQ(list->labelEdit->frame().origin.x, 30);
  // With the mark the row starts at 30, so this label begins at 30 + 65 + 5 = 100.
  EXPECT_EQ(list->labelEditRight->frame(), (cg::Rect{100, 8, 150, 28}));
  EXPECT_EQ(list->btnMore->frame(), (cg::Rect{220, 8, 60, 28}));
  // The mark is centred in the full height of the cell: (44 - 20) / 2 = 12.
  EXPECT_EQ(list->imgSelected->frame(), (cg::Rect{5, 12, 20, 20}));
  EXPECT_TRUE(list->imgSelected->isHidden());
  list->setCellSelected(true);
  EXPECT_FALSE(list->imgSelected->isHidden());

  // 0: the text label fills the content; a button row shows its clear button.
  auto text = std::make_shared<kvxTechCellObj>();
  text->bButton = true;
  auto t = cell(0, text);
  ASSERT_TRUE(t->labelText);
  EXPECT_EQ(t->labelText->frame(), (cg::Rect{5, 8, 310, 28}));
  EXPECT_FALSE(t->btnClick->isHidden());
  // A real tap also proves that the button is wired to its handler and is not covered by another
  // control.
  screen.driver.tap(t->btnClick.get());
  EXPECT_EQ(log->calls.back(), "add");
}

TEST_F(TechCellTest, SegmentsAreFiftyEachWithinOneAndTwoHundred) {
  struct Case {
    size_t segments;
    double width;
  } cases[] = {{1, 100}, {3, 150}, {5, 200}, {6, 200}};
  for (const auto& k : cases) {
    auto r = std::make_shared<kvxTechCellObj>();
    for (size_t i = 0; i < k.segments; ++i) r->aySegItem.push_back("s" + std::to_string(i));
    r->nSegIndex = 1;
    auto c = cell(32, r);
    ASSERT_TRUE(c->segControl);
    EXPECT_EQ(c->segControl->numberOfSegments(), k.segments);
    EXPECT_EQ(c->segControl->frame().size.width, k.width) << k.segments;
    // Whatever its width, the control ends at 310: three segments start at 160, and five or six
    // start at 110.
    EXPECT_EQ(c->segControl->frame().origin.x + k.width, 310) << k.segments;
  }
}

TEST_F(TechCellTest, AnEntryOutsideTheRangeIsPutBackToTheBound) {
  struct Case {
    double lo, hi;
    std::string typed, stored, toast;
  } cases[] = {
      {1, 250, "300", "250", "数值区间: 1 - 250"},
      {2, 40, "0", "2", "数值区间: 2 - 40"},
      {1, 250, "99999999999999999999", "250", "数值区间: 1 - 250"},
      {1, 250, "30", "30", ""},
  };
  for (const auto& k : cases) {
    auto row = range(k.lo, k.hi, 20);
    // 14 is entry, right label and slider (2 + 4 + 8), with no left label.
    auto c = cell(14, row);
    // The log is shared by all the cases, so it is emptied before the count below.
    log->calls.clear();
    enter(*c, k.typed);
    EXPECT_EQ(row->nsEditValue, k.stored) << k.typed;
    EXPECT_EQ(c->textField->text(), k.stored) << k.typed;
    EXPECT_EQ(c->sliderView->value(), ns::textIntegerValue(k.stored)) << k.typed;
    // Exactly one call: moving the slider from code while the entry is corrected must not report a
    // second change.
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0], "slider " + k.stored);
    // The in-range case leaves toasts unchecked, as one from an earlier case may still be on
    // screen.
    if (!k.toast.empty()) {
      EXPECT_TRUE(toastShown(k.toast)) << k.typed;
    }
  }
}

TEST_F(TechCellTest, TheSliderWritesWholeNumbersAndTheSwitchItsState) {
  auto row = range(1, 250, 20);
  auto c = cell(14, row);
  // Setting the value from code sends no event, so the handler is called by hand in place of a
  // drag.
  c->sliderView->setValue(37.8);
  c->OnSliderControl();
  EXPECT_EQ(c->textField->text(), "37");
  EXPECT_EQ(row->fSlideValue, 37);
  EXPECT_EQ(log->calls.back(), "slider 37");
  // Typing does not move the slider.
  c->textField->setText("99");
  // Still 37.8 and not 37: the handler rounds down the text and the model but leaves the slider
  // where it was.
  EXPECT_EQ(c->sliderView->value(), 37.8);

  auto sw = std::make_shared<kvxTechCellObj>();
  // 17 is left label and switch (1 + 16).
  auto s = cell(17, sw);
  ASSERT_TRUE(s->btnSwitch);
  s->btnSwitch->setOn(true);
  s->OnSwitchChanged();
  EXPECT_TRUE(sw->switchOn);
  EXPECT_EQ(log->calls.back(), "on");
}

TEST_F(TechCellTest, ADeletableRowShowsDeleteWhileEditing) {
  for (bool deletable : {true, false}) {
    auto c = cell(14, range(1, 250, 10, deletable));
    c->textFieldDidBeginEditing(*c->textField);
    // Delete and slider swap places: a deletable row shows the button and hides the slider with
    // its bound labels, and any other row keeps the slider.
    EXPECT_EQ(c->btnDelete->isHidden(), !deletable);
    EXPECT_EQ(c->sliderView->isHidden(), deletable);
    EXPECT_EQ(c->lbSliderMax->isHidden(), deletable);
    if (deletable) {
      screen.driver.tap(c->btnDelete.get());
      EXPECT_EQ(log->calls.back(), "delete");
    }
    // Ending the edit brings the slider back in both cases, even after delete was tapped, because
    // this delegate only logs the call and removes nothing.
    c->textFieldDidEndEditing(*c->textField);
    EXPECT_TRUE(c->btnDelete->isHidden());
    EXPECT_FALSE(c->sliderView->isHidden());
  }
}

TEST_F(TechCellTest, TheFocusRequestOpensTheKeyboardOnTheNextTurn) {
  auto row = range(1, 250, 1, true);
  row->bFirstResign = true;
  auto c = cell(14, row);
  // Not focused yet: setContentDict only queues the request on the main queue, which has not run
  // since.
  EXPECT_FALSE(c->textField->isFirstResponder());
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return c->textField->isFirstResponder(); }, std::chrono::milliseconds(500)));
  // The flag is used up, so showing the same row again would not open the keyboard a second time.
  EXPECT_FALSE(row->bFirstResign);
}

}  // namespace
