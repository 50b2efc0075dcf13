#include "kvxUIBaseControlsView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport_test.h"
#include "kvxUICheckButton.h"
#include "kvxUILabel.h"
#include "kvxUITextField.h"
#include "kvxThemeIndex.h"
#include "kvxUITextView.h"

using kvxtest::Recorder;

namespace {
ns::Dictionary controlsViewItem(const char* kind, const std::string& property) {
  return ns::Dictionary{{"itemtype", kind}, {"itemproperty", property}};
}
ns::Dictionary controlsRow(const char* name, ns::Array items, const char* show = nullptr, const char* create = nullptr) {
  ns::Dictionary r{{"Image", name}, {"itemarray", std::move(items)}};
  if (show) r.set("Show", show);
  if (create) r.set("Create", create);
  return r;
}
ns::Dictionary controlsTable(ns::Array rows) { return ns::Dictionary{{"tablelist", std::move(rows)}}; }

struct SectionScreen : uitest::Screen {
  std::shared_ptr<Recorder> owner = std::make_shared<Recorder>();
  std::shared_ptr<kvxUIBaseControlsView> section;
  explicit SectionScreen(const ns::Dictionary& info, double width = 320) {
    section = kvxUIBaseControlsView::initWithFrame(cg::Rect(0, 0, width, 400));
    section->setTag(10000);
    section->setKvxdelegate(owner);
    window->addSubview(section);
    section->setTableinfo(info);
    driver.settle();
  }
  template <class T>
  T* control(int64_t tag) {
    return dynamic_cast<T*>(section->viewWithTag(tag));
  }
};
}  // namespace

TEST(FormSection, EmptyFrameBuildsNothingUntilItHasOne) {
  auto s = kvxUIBaseControlsView::initWithFrame(cg::Rect());
  s->setTableinfo(controlsTable({controlsRow("r0", {controlsViewItem("kvxlabel", "text=A")})}));
  EXPECT_TRUE(s->getAyCells().empty());
  s->setFrame(cg::Rect(0, 0, 320, 100));
  ASSERT_EQ(s->getAyCells().size(), 1u);
  EXPECT_EQ(s->frame().size.height, 44);  // the section fits its rows
}

TEST(FormSection, RowsKeepTheTagsOfTheirListPositions) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxlabel", "text=A")}),
                         controlsRow("r1", {controlsViewItem("kvxlabel", "text=B")}, nullptr, "0"),
                         controlsRow("r2", {controlsViewItem("kvxlabel", "text=C")}, "0"),
                         controlsRow("r3", {controlsViewItem("kvxlabel", "text=D"), controlsViewItem("kvxtextfield", "tag=1002")})}));
  const auto& cells = s.section->getAyCells();
  ASSERT_EQ(cells.size(), 3u);  // the row that is not created has no cell
  EXPECT_EQ(cells[0]->tag(), 10100);
  EXPECT_EQ(cells[1]->tag(), 10300);
  EXPECT_EQ(cells[2]->tag(), 10400);
  EXPECT_TRUE(cells[1]->isHidden());
  EXPECT_TRUE(s.control<kvxUILabel>(10301)->isHidden());  // controls of a hidden row are hidden too
  // The hidden row takes no height: the next row starts where it would have.
  EXPECT_EQ(cells[2]->frame().origin.y, 44);
  EXPECT_EQ(s.section->frame().size.height, 88);
  EXPECT_NE(s.control<kvxUITextField>(10402), nullptr);
  EXPECT_EQ(s.section->getkvxUIBaseViewWithTag("1002").get(), s.control<kvxUITextField>(10402));
  EXPECT_EQ(s.section->getkvxUIBaseViewWithTag(""), nullptr);
  EXPECT_EQ(s.section->getkvxUIBaseViewWithTag("9"), nullptr);
}

TEST(FormSection, SeparatorsAndSeparatorRows) {
  SectionScreen s(controlsTable({controlsRow("first", {controlsViewItem("kvxlabel", "text=A")}),
                         controlsRow("kvxline1", {controlsViewItem("kvxline", "height=8")}),
                         controlsRow("KVXLine2", {controlsViewItem("kvxline", "text=x")}),
                         controlsRow("last", {controlsViewItem("kvxlabel", "text=B")})}));
  const auto& cells = s.section->getAyCells();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_TRUE(cells[0]->separator()->isHidden());  // the row at index 0 never shows one
  EXPECT_FALSE(cells[3]->separator()->isHidden());
  EXPECT_EQ(cells[1]->frame().size.height, 8);
  EXPECT_EQ(cells[2]->frame().size.height, 2);
  EXPECT_EQ(cells[3]->frame().origin.y, 44 + 8 + 2);

  // When index 0 has no name, the first cell (index 1) does show a line.
  SectionScreen t(controlsTable({ns::Dictionary{{"Image", ""}}, controlsRow("second", {controlsViewItem("kvxlabel", "text=A")})}));
  ASSERT_EQ(t.section->getAyCells().size(), 1u);
  EXPECT_FALSE(t.section->getAyCells()[0]->separator()->isHidden());
}

TEST(FormSection, ControlsFlowLeftToRightInTheRow) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxtextfield", "rect=,,100,"), controlsViewItem("kvxunknown", "rect=,,100,"),
                                    controlsViewItem("kvxtextfield", "rect=,,100,")}),
                         controlsRow("r1", {controlsViewItem("kvxbutton", "title=OK|height=50")}),
                         controlsRow("r2", {controlsViewItem("kvxlabel", "text=价格")})}));
  auto* a = s.control<kvxUITextField>(10101);
  auto* b = s.control<kvxUITextField>(10103);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(s.section->viewWithTag(10102), nullptr);  // an unknown kind creates nothing
  EXPECT_EQ(a->frame(), cg::Rect(5, 7, 100, 30));
  EXPECT_EQ(b->frame(), cg::Rect(110, 7, 100, 30));
  // A control higher than the row sits at the top and makes the row as high.
  auto* btn = s.control<kvxUIButton>(10201);
  ASSERT_TRUE(btn);
  EXPECT_EQ(btn->frame().origin.y, 0);
  EXPECT_EQ(s.section->getAyCells()[1]->frame().size.height, 50);
  EXPECT_EQ(btn->valuebtn->currentTitleColor(), cg::Color::white());
  // A label gets three quarters of the row and sits in its middle.
  auto* l = s.control<kvxUILabel>(10301);
  EXPECT_EQ(l->frame().size.height, 33);
  EXPECT_EQ(l->frame().origin.y, 5.5);
}

TEST(FormSection, RebuildKeepsTypedTextUnlessReloaded) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxtextfield", "text=1|tag=1"), controlsViewItem("kvxcombox", "text=A")})}));
  auto* f = s.control<kvxUITextField>(10101);
  auto* d = s.control<kvxUIDroplistView>(10102);
  f->setText("typed");
  d->setText("B");
  s.section->setFrame(cg::Rect(0, 0, 300, 400));  // a new width: rebuilt without reload
  EXPECT_EQ(f->text(), "typed");
  EXPECT_EQ(s.control<kvxUITextField>(10101), f);  // reused, not made again
  s.section->OnRefreshView();
  EXPECT_EQ(f->text(), "1");
  EXPECT_EQ(d->text(), "B");  // drop lists keep their properties on reload
}

TEST(FormSection, ButtonCheckShowsThePlaceholderAndStopsTheClick) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxtextfield", "tag=1|checkdata=1|placeholder=请输入数量")}),
                         controlsRow("r1", {controlsViewItem("kvxbutton", "tag=2|title=下单|checkdata=1")})}));
  auto* btn = s.control<kvxUIButton>(10201);
  s.driver.tap(btn->valuebtn.get());
  auto box = kvxtest::topBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_nsContent(), "请输入数量");
  EXPECT_EQ(s.owner->log, std::vector<std::string>{"keyboardDidHide"});
  kvxtest::pressBox(s.driver, box, 0);
  EXPECT_EQ(kvxtest::topBox(), nullptr);
  s.owner->log.clear();
  s.control<kvxUITextField>(10101)->setText("100");
  s.driver.tap(btn->valuebtn.get());
  EXPECT_EQ(s.owner->log, (std::vector<std::string>{"keyboardDidHide", "click"}));
}

TEST(FormSection, InputCheckStopsAtTheFirstFailureAndHiddenRowsPass) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxcheckbox", "tag=5|checkdata=1|title=同意")}),
                         controlsRow("r1", {controlsViewItem("kvxtextfield", "tag=6|checkdata=1")}, "0")}));
  EXPECT_FALSE(s.section->OnCheckData());
  EXPECT_EQ(kvxtest::topBox(), nullptr);  // a check box has no message
  s.control<kvxUICheckButton>(10101)->setkvxUIBaseViewValue("1");
  EXPECT_TRUE(s.section->OnCheckData());  // the empty field is in a hidden row
  EXPECT_TRUE(kvxUIBaseControlsView::initWithFrame(cg::Rect())->OnCheckData());
}

TEST(FormSection, RelaysReportsToItsDelegate) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxtextfield", "tag=1"), controlsViewItem("kvxcheckbox", "tag=2|title=x|rect=,,40,")})}));
  s.driver.type(s.control<kvxUITextField>(10101), "7");
  s.driver.tap(s.control<kvxUICheckButton>(10102));
  // A tap on the check box leaves the field editing.
  std::vector<std::string> want = {"begin:", "change:7", "checked:1"};
  EXPECT_EQ(s.owner->log, want);
}

TEST(FormSection, DetailListBuildsTwoColumnsWithOneBackgroundPerRow) {
  uitest::Screen scr;
  auto s = kvxUIBaseControlsView::initWithFrame(cg::Rect(0, 0, 320, 300));
  s->bDetailShow = true;
  s->setNRadius(0);
  s->bAutoCalcul = false;
  s->setListViewData({"a", "b", "c"}, {"1", "2"});
  EXPECT_TRUE(s->getAyCells().empty());
  s->setListViewData({"证券代码", "证券名称"}, {"600000", "浦发银行"});
  ASSERT_EQ(s->getAyCells().size(), 2u);
  EXPECT_EQ(s->getAyCells()[1]->cellname, "kvxlistdetail1");
  auto* value = dynamic_cast<kvxUITextView*>(s->viewWithTag(102));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), kvxThemeIsWhite() ? " 600000" : "600000");  // the white scheme pads it
  s->setListViewData({"600036", "招商银行"});
  EXPECT_EQ(value->text(), "600036");
  s->OnRefreshView();
  s->setFrame(cg::Rect(0, 0, 300, 300));
  for (const auto& cell : s->getAyCells()) {
    int backs = 0;
    for (const auto& v : cell->subviews()) backs += v->tag() == 34697;
    EXPECT_EQ(backs, 1);
  }
}

TEST(FormSection, ATouchOnARowClosesTheKeyboard) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxtextfield", "tag=1|rect=,,100,")})}));
  s.driver.tapAt({300, 22});  // the row, right of the field
  EXPECT_EQ(s.owner->log, std::vector<std::string>{"keyboardDidHide"});
}

TEST(FormSection, ClosingPassesSpareTheGivenView) {
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxtextfield", "tag=1|rect=,,100,"), controlsViewItem("kvxcombox", "tag=2|listvalue=a,b")}),
                         controlsRow("r1", {controlsViewItem("kvxcombox", "tag=3|listvalue=c,d")})}));
  auto* f = s.control<kvxUITextField>(10101);
  auto* d1 = s.control<kvxUIDroplistView>(10102);
  auto* d2 = s.control<kvxUIDroplistView>(10201);
  s.driver.tap(f);
  ASSERT_TRUE(f->isFirstResponder());
  s.section->doHiddenDroplist(nullptr);
  EXPECT_FALSE(f->isFirstResponder());
  d1->doShowList(1);
  d2->doShowList(1);
  s.section->doHiddenDroplistEx(d1);  // every list in the cells is closed, the spared one included
  EXPECT_FALSE(d1->isListShown());
  EXPECT_FALSE(d2->isListShown());
}

TEST(FormSection, TabletRowsAre35High) {
  kvxtest::setTablet();
  SectionScreen s(controlsTable({controlsRow("r0", {controlsViewItem("kvxtextfield", "tag=1")}), controlsRow("r1", {controlsViewItem("kvxlabel", "text=x")})}));
  EXPECT_EQ(s.section->cellheight, 35);
  EXPECT_EQ(s.section->frame().size.height, 70);
  auto* f = s.control<kvxUITextField>(10101);
  EXPECT_EQ(f->frame().origin.y, 2.5);  // 30 high, centred in 35
}
