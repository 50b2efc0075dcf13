/*
 * Puts a droplist on a test screen, drives it with taps and typing, and checks what it shows,
 * stores and reports. A case builds the control from a property string, opens the list by a tap or
 * by doShowList, then reads the public state and the log that the recorder keeps as its delegate.
 * The log holds reports in order, so some cases compare a whole sequence or its tail. Cases about
 * masking, frames and property strings work on a bare control without a screen.
 */
#include "kvxUIDroplistView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport_test.h"

using kvxtest::Recorder;

namespace {
// Keeps the recorder alive for the length of the test, because the list holds its delegate weakly
// and would otherwise have nobody to report to.
struct ListScreen : uitest::Screen {
  std::shared_ptr<Recorder> owner = std::make_shared<Recorder>();
  std::shared_ptr<kvxUIDroplistView> list;
  explicit ListScreen(const std::string& property) {
    list = kvxUIDroplistView::initWithProperty(property);
    list->setKvxdelegate(owner);
    window->addSubview(list);
    driver.settle();
  }
  // Settles first so that the rows of a list just opened are laid out before the tap. A failed
  // assertion here leaves this helper but not the calling test.
  void tapRow(int64_t row) {
    driver.settle();
    auto cell = list->listView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_NE(cell, nullptr);
    driver.tap(cell.get());
  }
  // The tick is the content subview tagged -1001, shown or hidden per row. A missing cell counts
  // as not ticked.
  bool ticked(int64_t row) {
    auto cell = list->listView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    return cell && !cell->contentView()->viewWithTag(-1001)->isHidden();
  }
};
}  // namespace

TEST(Droplist, WithoutEntriesATapAsksForDataAndOpensNothing) {
  ListScreen s("placeholder=请选择");
  s.driver.tap(s.list->textbtn.get());
  EXPECT_FALSE(s.list->isListShown());
  EXPECT_EQ(s.owner->log, (std::vector<std::string>{"beginshow", "dataviewhide", "getdata"}));
}

TEST(Droplist, RowCountFollowsTheEntriesUpToTheMinimumShowNumber) {
  ListScreen s("listvalue=a,b,c,d,e,f,g,h,i,j");
  double row = s.list->fCellHeight();
  EXPECT_EQ(row, 30);
  s.driver.tap(s.list->dropbtn.get());
  ASSERT_TRUE(s.list->isListShown());
  // Ten entries against a minimum of 4 give 4 rows, so the list is 4 * 30 = 120 high and the
  // control, with its own row, 150.
  EXPECT_EQ(s.list->nShowListRow(), 4);
  EXPECT_EQ(s.list->listView->frame().size.height, 4 * row);
  EXPECT_EQ(s.list->frame().size.height, 5 * row);  // the control grows over what lies below
  EXPECT_EQ(s.list->fCellHeight(), row);
  s.driver.tap(s.list->textbtn.get());
  EXPECT_FALSE(s.list->isListShown());
  EXPECT_EQ(s.list->frame().size.height, row);

  s.list->setAyValue({"x", "y"});
  s.list->nMinShowNumber = 0;
  s.list->doShowList(1);
  // Two entries are fewer than 4, so the list shrinks to two rows instead of leaving blank ones.
  EXPECT_EQ(s.list->nShowListRow(), 2);
  EXPECT_EQ(s.list->nMinShowNumber, 4);  // stored as 4 at the open
}

TEST(Droplist, ChoosingARowSetsTextDataAndTellsTheDelegate) {
  ListScreen s("listvalue=上海A股,深圳A股|listdata=SH,SZ");
  s.driver.tap(s.list->textbtn.get());
  // Drops the reports of the opening, so that what remains comes from the choice alone.
  s.owner->log.clear();
  s.tapRow(1);
  EXPECT_FALSE(s.list->isListShown());
  EXPECT_EQ(s.list->text(), "深圳A股");
  EXPECT_EQ(s.list->nsData, "SZ");
  EXPECT_EQ(s.list->selectindex(), 1);
  EXPECT_EQ(s.list->getkvxUIBaseViewValue(), "深圳A股");
  ASSERT_FALSE(s.owner->log.empty());
  EXPECT_EQ(s.owner->log.back(), "select:1");
}

TEST(Droplist, SelectIndexOutsideTheEntriesChangesNothing) {
  ListScreen s("listvalue=a,b|listdata=1,2|text=a");
  s.list->setSelectindex(1);
  EXPECT_EQ(s.list->text(), "b");
  EXPECT_EQ(s.list->nsData, "2");
  // These indexes lie just outside the two entries, one on each side. The index itself is stored,
  // while text and data stay those of entry 1.
  for (int64_t i : {-1, 2}) {
    s.list->setSelectindex(i);
    EXPECT_EQ(s.list->selectindex(), i);
    EXPECT_EQ(s.list->text(), "b");
    EXPECT_EQ(s.list->nsData, "2");
  }
  // Selecting from code is silent; compare the row tap, which ends in a select report.
  EXPECT_TRUE(s.owner->log.empty());
}

TEST(Droplist, TickMarksTheRowWhoseDataMatches) {
  // Both titles are equal, so the data value alone can tell the rows apart: entry 1 carries 002
  // and row 1 gets the tick.
  ListScreen s("listvalue=张三,张三|listdata=001,002");
  s.list->setSelectindex(1);
  s.list->doShowList(1);
  s.driver.settle();
  EXPECT_FALSE(s.ticked(0));
  EXPECT_TRUE(s.ticked(1));
  // Ignored suffixes: the row less one character against the text less two.
  s.list->setAyValue({"10.0.0.1:80"});
  s.list->setAyData({"x"});
  // Without a data value the match has to come from the shown text.
  s.list->nsData.reset();
  s.list->setText("10.0.0.1:8080");
  s.list->nsIgnore = "3";
  s.list->nsIgnoreEx = "1";
  s.list->doShowList(1);
  s.driver.settle();
  EXPECT_TRUE(s.ticked(0));
}

TEST(Droplist, DisabledListIgnoresTaps) {
  ListScreen s("listvalue=a,b|enabled=0");
  s.driver.tap(s.list->textbtn.get());
  EXPECT_FALSE(s.list->isListShown());
  // Opening from code puts rows on the screen in spite of the disabled state, so the row tap is
  // tested separately from the title tap.
  s.list->doShowList(1);
  s.tapRow(0);
  EXPECT_EQ(s.list->text(), "");
}

TEST(Droplist, DateModeAsksForThePickerAfterTheCloseNotifications) {
  ListScreen s("type=listdate|listvalue=a,b");
  // Writes the keyboard notifications into the delegate's log, which makes their order relative to
  // the delegate calls checkable.
  kvxtest::KeyboardNotes notes(&s.owner->log);
  s.driver.tap(s.list->textbtn.get());
  EXPECT_FALSE(s.list->isListShown());
  // The text field's and the list's close notifications, then the picker.
  EXPECT_EQ(s.owner->log,
            (std::vector<std::string>{"beginshow", "KVX_HideKeyBoard", "KVX_HideKeyBoard", "dataviewhide", "dataview"}));
}

TEST(Droplist, DelegateMayHostTheList) {
  ListScreen s("listvalue=a,b,c");
  // The recorder now accepts the list. Hosting is asked for again at each open, so the second
  // doShowList goes back to the control's own list once the answer changes.
  s.owner->takeList = true;
  s.list->doShowList(1);
  EXPECT_TRUE(s.list->nShowSuper);
  EXPECT_EQ(s.list->frame().size.height, 30);  // the control stays one row high
  s.owner->takeList = false;
  s.list->doShowList(1);
  EXPECT_FALSE(s.list->nShowSuper);
}

TEST(Droplist, Masking) {
  auto acct = kvxUIDroplistView::initWithProperty("type=listsecure|text=12345678901");
  // Of the eleven characters the ninth and tenth are masked and the last stays readable.
  EXPECT_EQ(acct->textbtn->currentTitle(), "12345678**1");
  auto server = kvxUIDroplistView::initWithProperty("password=2|text=1");
  // The stored value is one less than the property: 2 gives 1 here, and 1 gives 0 below.
  EXPECT_EQ(server->nServerSecu, 1);
  // The first and last dotted groups stay. 10.20 has no group between them and localhost has no
  // dots, so both come back unchanged.
  EXPECT_EQ(server->securetext("192.168.1.10"), "192.***.***.10");
  EXPECT_EQ(server->securetext("10.20"), "10.20");
  EXPECT_EQ(server->securetext("localhost"), "localhost");
  EXPECT_EQ(server->securetext(""), "");
  // "password" comes after "text": the initial text shows unmasked.
  auto late = kvxUIDroplistView::initWithProperty("text=12345678901|password=1");
  EXPECT_EQ(late->textbtn->currentTitle(), "12345678901");
  EXPECT_EQ(late->nServerSecu, 0);
  EXPECT_EQ(late->securetext("12345678901"), "12345678**1");
}

TEST(Droplist, EditableModeCutsToTheTextLength) {
  // No text length is given, and the limit in effect is six characters.
  ListScreen s("type=listedit|listvalue=a");
  ASSERT_FALSE(s.list->textfield->isHidden());
  s.driver.type(s.list->textfield.get(), "12345");
  EXPECT_TRUE(s.list->textfield->isFirstResponder());
  // The sixth character fills the field, which then gives up the keyboard; after five it still had
  // it.
  s.driver.type(s.list->textfield.get(), "6");
  EXPECT_FALSE(s.list->textfield->isFirstResponder());
  EXPECT_EQ(s.list->text(), "123456");
  // Focus was lost at the limit, so it is taken back before the paste. Nine characters arrive in
  // one change and the first six are kept.
  s.list->textfield->becomeFirstResponder();
  s.list->textfield->setText("");
  s.list->textfield->replaceRange({0, 0}, "987654321");  // pasted at once
  EXPECT_EQ(s.list->text(), "987654");
  EXPECT_EQ(s.list->textfield->text(), "987654");
  // The cut text is reported, then the list closes and the field gives up the keyboard.
  auto tail = std::vector<std::string>(s.owner->log.end() - 3, s.owner->log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"change:987654", "dataviewhide", "focus:987654"}));
}

TEST(Droplist, FrameRuleAndPlaceholder) {
  auto d = kvxUIDroplistView::initWithProperty("rect=10,20%|placeholder=请选择");
  // The y value is 20 percent of 44, compared with a tolerance because it is a floating-point
  // product.
  EXPECT_NEAR(d->frame().origin.y, 8.8, 1e-9);
  EXPECT_EQ(d->frame().origin.x, 10);
  EXPECT_EQ(d->frame().size.height, 30);
  EXPECT_EQ(d->textbtn->currentTitle(), "请选择");
  EXPECT_EQ(d->textbtn->currentTitleColor(), cg::Color::gray());
  auto e = kvxUIDroplistView::initWithProperty("");
  EXPECT_EQ(e->frame(), cg::Rect(5, 7, kvxScreenWidth() - 20, 30));
  auto f = kvxUIDroplistView::initWithProperty("checkdata=1");
  // With the check on and nothing chosen the control fails it; a hidden control passes, so a form
  // is not held up by a field the user cannot see.
  EXPECT_EQ(f->onCheckdata(), false);
  f->setHidden(true);
  EXPECT_EQ(f->onCheckdata(), true);
}

TEST(Droplist, DeletionNeedsConfirmationAndLeavesTheEntryToTheDelegate) {
  ListScreen s("listvalue=6001234567,6009876543|dropdelete=1|title=资金账号");
  s.list->doShowList(1);
  s.driver.settle();
  auto cell = s.list->listView->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
  ASSERT_TRUE(cell && cell->accessoryView);
  s.driver.tap(cell->accessoryView.get());
  auto box = kvxtest::topBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_nType(), 3);
  EXPECT_EQ(box->m_nsTitle(), "删除资金账号");
  EXPECT_EQ(box->m_nsContent(), "确定要删除 资金账号: 6009876543的信息记录么？");
  // Answer 1 cancels and leaves the list open; answer 0 further down confirms and closes it.
  kvxtest::pressBox(s.driver, box, 1);
  EXPECT_TRUE(s.list->isListShown());
  s.list->doDeleteData(7);  // a tag past the end means the last entry
  kvxtest::pressBox(s.driver, kvxtest::topBox(), 0);
  EXPECT_FALSE(s.list->isListShown());
  EXPECT_EQ(s.owner->log.back(), "delete:1");
  // Confirming only reports index 1. Both entries are still there, and removing one is up to the
  // delegate.
  EXPECT_EQ(s.list->ayValue()->size(), 2u);
}

TEST(Droplist, PropertyStringsResetOnlyModeTextAndData) {
  auto d = kvxUIDroplistView::initWithProperty("type=listsecure|text=abc|title=账号|listvalue=a,b|dropdelete=1");
  d->setSelectindex(1);
  // No listdata was given, so the titles double as data and entry 1 yields b.
  EXPECT_EQ(d->nsData, "b");
  d->setProperty("placeholder=请选择");
  // A non-empty string without a type gives mode 0, not the 1 that a new control starts with.
  EXPECT_EQ(d->droplistViewType, 0);
  EXPECT_EQ(d->text(), "");
  EXPECT_EQ(d->nsData, std::nullopt);
  EXPECT_EQ(d->title, "账号");  // kept
  EXPECT_TRUE(d->droplistdel);
  EXPECT_EQ(d->ayValue()->size(), 2u);
  // An empty string only applies the enabled flag and the default frame.
  d->setEnabled(false);
  d->setProperty("");
  EXPECT_FALSE(d->enabled());
  EXPECT_EQ(d->frame(), cg::Rect(5, 7, kvxScreenWidth() - 20, 30));
  EXPECT_EQ(d->droplistViewType, 0);
}
