// The company finance panel against the simulator and by hand, and the value editor.
#include "kvxFinanceView.h"

#include <gtest/gtest.h>

#include "SimPricePanel.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxUIEditValueView.h"
#include "kvxUITextField.h"
#include "ui/ScrollView.h"

using namespace qvtest;

namespace {

class FinanceOwner : public kvxHqBaseViewDelegate {
 public:
  int redraws = 0;
  double height = 0;
  // Reads the height inside the callback, which shows that the panel has already laid itself out
  // when it tells its delegate. The cast holds because these tests attach the owner to finance
  // panels only.
  std::optional<bool> kvxhqViewNeedsDisplay(ui::View& v) override {
    ++redraws;
    height = static_cast<kvxFinanceView&>(v).GetFinaceViewHeight();
    return true;
  }
};

class FinanceTest : public SimTest {
 protected:
  std::shared_ptr<kvxFinanceView> finance(bool inlineMode = false) {
    auto f = kvxFinanceView::createWithScroll(cg::Rect(0, 0, 375, 300), inlineMode);
    screen.window->addSubview(f);
    return f;
  }
  // Carries the panel's current request number, so only a different action makes it foreign. Make
  // it after the request it should answer.
  std::shared_ptr<kvxNewMSParse> reply(kvxFinanceView& v, const std::string& grid, int action = 37) {
    return answer({{"Action", std::to_string(action)}, {"Reqno", kvxMakeReqno(v, v.requestNumber())}, {"Grid", grid}});
  }
};

class EditOwner : public kvxEditViewDelegate {
 public:
  std::vector<std::vector<ns::Dictionary>> edits;
  int begins = 0, ends = 0;
  std::optional<bool> kvxEditView_didEditValue(kvxUIEditValueView&, std::vector<ns::Dictionary>& rows) override {
    edits.push_back(rows);
    return true;
  }
  std::optional<bool> kvxEditView_shouldBeginEdit(kvxUIEditValueView&, ui::TextField&) override {
    ++begins;
    return true;
  }
  // Refuses to let editing end, yet the OK test expects the field to lose the keyboard all the
  // same.
  std::optional<bool> kvxEditView_shouldEndEdit(kvxUIEditValueView&, ui::TextField&) override {
    ++ends;
    return false;
  }
};

}  // namespace

TEST_F(FinanceTest, LinesOfAStockFromTheSimulator) {
  connectQuoteChannel();
  auto f = finance();
  auto owner = std::make_shared<FinanceOwner>();
  f->setKvxdelegate(owner);
  f->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 37));
  auto r = sim.requests(37)[0];
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "30");
  // A request seen by the simulator does not mean its answer has been handled; the callback does,
  // so the rows are read only after it.
  ASSERT_TRUE(until([&] { return owner->redraws > 0; }));
  auto lines = kvxsim::PricePanel::financeLines(*market.find("600001"));
  ASSERT_EQ(f->finaceInView()->ayData().size(), lines.size());
  EXPECT_EQ(owner->height, 30.0 * static_cast<double>(lines.size()) - 2);
  // The panel leaves one point on each side: 375 by 300 becomes 373 by 298.
  EXPECT_EQ(f->scrollView()->frame(), cg::Rect(1, 1, 373, 298));
  EXPECT_EQ(f->scrollView()->contentSize(), cg::Size(373, 30.0 * static_cast<double>(lines.size()) - 2));
  auto drawn = f->finaceInView()->layoutLines(f->finaceInView()->bounds());
  ASSERT_EQ(drawn.size(), lines.size());
  EXPECT_EQ(drawn[0].label, "每股收益");
  // Joining label and value with a colon must restore the line as sent, since the split removes
  // nothing but the first colon.
  EXPECT_EQ(drawn[5].label + ":" + drawn[5].value, lines[5]);
  auto ctx = drawRecorded(*f->finaceInView());
  EXPECT_TRUE(recordedText(*ctx, "每股净资产"));
  EXPECT_TRUE(recordedText(*ctx, "银行"));
  screen.driver.settle();
  writePng(screen.driver, "kvxFinanceView_stock");

  // An index has no lines.
  f->setStockInfo(stock("1A0001", 0x1100), true);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 37));
  ASSERT_TRUE(until([&] { return owner->redraws > 1; }));
  EXPECT_TRUE(f->finaceInView()->ayData().empty());
  ctx = drawRecorded(*f->finaceInView());
  EXPECT_TRUE(recordedText(*ctx, "暂无资讯内容"));
  // No lines still count as one row: 30 * 1 - 2 = 28.
  EXPECT_EQ(f->GetFinaceViewHeight(), 28);
}

TEST_F(FinanceTest, AnswersAreCheckedAndLinesDrawnAtMostThirtyEight) {
  auto f = finance(true);
  EXPECT_FALSE(f->scrollView());
  EXPECT_EQ(f->finaceInView()->superview().get(), f.get());
  f->setStockInfo(stock("600001", 0x1101), false);
  // Moves on the request number without sending anything, so the replies made below match a
  // request.
  f->nextRequestNumber();
  // Before any answer: the "no content" text; an empty answer the same.
  auto ctx = drawRecorded(*f->finaceInView());
  EXPECT_EQ(recordedTexts(*ctx), std::vector<std::string>{"暂无资讯内容"});
  f->OnCommNotify(reply(*f, ""), 0);
  ctx = drawRecorded(*f->finaceInView());
  EXPECT_EQ(recordedTexts(*ctx), std::vector<std::string>{"暂无资讯内容"});
  EXPECT_EQ(f->GetFinaceViewHeight(), 28);

  // Another function or an older request: ignored.
  f->OnCommNotify(reply(*f, "A:1\r\n", 43), 0);
  // The number lies one above the panel's current one, so it matches no request made so far and
  // the rows stay empty.
  auto old = answer({{"Action", "37"}, {"Reqno", kvxMakeReqno(*f, f->requestNumber() + 1)}, {"Grid", "A:1\r\n"}});
  f->OnCommNotify(old, 0);
  EXPECT_TRUE(f->finaceInView()->ayData().empty());

  // A first row without ":" is all label; values keep later colons; empty rows take no space.
  f->OnCommNotify(reply(*f, "总览\r\n\r\n时间:09:30\r\n市值:12|x\r\n"), 0);
  auto lines = f->finaceInView()->layoutLines(cg::Rect(0, 0, 300, 200));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].label, "总览");
  EXPECT_EQ(lines[0].value, "");
  EXPECT_EQ(lines[1].label, "时间");
  EXPECT_EQ(lines[1].value, "09:30");
  // The "|" ends the first cell, and only the first cell of a row is drawn.
  EXPECT_EQ(lines[2].value, "12");
  // The blank second row took no space: the distance is 30 and not 60.
  EXPECT_NEAR(lines[1].rect.origin.y - lines[0].rect.origin.y, 30, 1e-9);
  EXPECT_EQ(lines[0].rect.origin.x, 5);
  // Five points are left free on both sides, so 300 becomes 290.
  EXPECT_EQ(lines[0].rect.size.width, 290);

  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "项" + std::to_string(i) + ":" + std::to_string(i) + "\r\n";
  f->OnCommNotify(reply(*f, forty), 0);
  EXPECT_EQ(f->finaceInView()->layoutLines(f->finaceInView()->bounds()).size(), 38u);
  // The height counts all 40 rows, 30 * 40 - 2 = 1198, although only 38 lines are drawn.
  EXPECT_EQ(f->GetFinaceViewHeight(), 30 * 40 - 2);
  ctx = drawRecorded(*f->finaceInView());
  // Numbering starts at 0, so 项37 is the thirty-eighth and last line.
  EXPECT_TRUE(recordedText(*ctx, "项37"));
  EXPECT_FALSE(recordedText(*ctx, "项38"));

  // Clearing empties the lines (the "had figures" flag stays): the "no content" text again.
  f->onClearData();
  EXPECT_TRUE(f->finaceInView()->bHaveFinace());
  EXPECT_TRUE(f->finaceInView()->ayData().empty());
  ctx = drawRecorded(*f->finaceInView());
  // The flag alone does not suppress the text; the rows have to be there too.
  EXPECT_EQ(recordedTexts(*ctx), std::vector<std::string>{"暂无资讯内容"});
}

TEST(kvxUIEditValueView, LayoutOkCopiesVisibleFieldsCancelHides) {
  uitest::Screen screen;
  auto editor = std::make_shared<kvxUIEditValueView>();
  auto owner = std::make_shared<EditOwner>();
  editor->arrayData = {ns::Dictionary{{"title", "成本价"}, {"value", "10.00"}},
                       ns::Dictionary{{"title", "数量"}, {"value", "300"}}};
  editor->titleTip = "设置成本";
  // Rows and delegate are set before the frame, because setting the frame is what lays out the
  // editor, and without them it shows nothing.
  editor->setDelegate(owner);
  screen.window->addSubview(editor);
  editor->setFrame(cg::Rect(0, 0, 375, 667));
  // b = 250, m = 32 * 2 + 30 + 30 = 124.
  EXPECT_EQ(editor->backView()->frame(), cg::Rect(62.5, (667 - 124) / 2.0, 250, 124));
  // The rows start below the 30-point title and take 2 * 32 = 64 points. That fits the screen, so
  // scrolling stays off.
  EXPECT_EQ(editor->container()->frame(), cg::Rect(0, 30, 250, 64));
  EXPECT_FALSE(editor->container()->isScrollEnabled());
  auto* title = editor->viewWithTagAs<ui::Label>(kvxUIEditValueView::kTitleTag);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "设置成本");
  EXPECT_FALSE(title->isHidden());
  // Views are found by a base tag plus the row index. Row 1 starts at 32, which puts its label at
  // 34.
  auto* label1 = editor->viewWithTagAs<ui::Label>(kvxUIEditValueView::kLabelTag + 1);
  ASSERT_TRUE(label1);
  EXPECT_EQ(label1->frame(), cg::Rect(5, 34, 120, 20));
  auto* field0 = editor->viewWithTagAs<kvxUITextField>(kvxUIEditValueView::kFieldTag);
  auto* field1 = editor->viewWithTagAs<kvxUITextField>(kvxUIEditValueView::kFieldTag + 1);
  ASSERT_TRUE(field0 && field1);
  // The field ends at 128 + 117 = 245, five points short of the box's right edge.
  EXPECT_EQ(field0->frame(), cg::Rect(128, 4, 117, 20));
  EXPECT_EQ(field0->text(), "10.00");
  auto* line = editor->viewWithTag(kvxUIEditValueView::kSeparatorTag + 1);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->frame(), cg::Rect(5, 60, 240, 1));
  auto* ok = editor->viewWithTagAs<ui::Button>(kvxUIEditValueView::kOKTag);
  auto* cancel = editor->viewWithTagAs<ui::Button>(kvxUIEditValueView::kCancelTag);
  ASSERT_TRUE(ok && cancel);
  // Two buttons share 250 less three gaps of 5, so each is 235 / 2 = 117.5 wide. The top is 124 -
  // 30 - 5 = 89.
  EXPECT_EQ(ok->frame(), cg::Rect(5, 89, 117.5, 30));
  EXPECT_EQ(cancel->frame(), cg::Rect(250 - 5 - 117.5, 89, 117.5, 30));
  EXPECT_EQ(ok->currentTitle(), "确定");
  EXPECT_EQ(cancel->currentTitle(), "取消");
  writePng(screen.driver, "kvxUIEditValueView_editor");

  // OK copies the visible fields; a hidden one keeps its row's value. The editor stays.
  screen.driver.type(field0, "5");
  EXPECT_EQ(owner->begins, 1);
  // The new text must not reach the result: the field is hidden before OK, so row 1 keeps its 300.
  field1->setText("999");
  field1->setHidden(true);
  screen.driver.tap(ok);
  ASSERT_EQ(owner->edits.size(), 1u);
  // Compared with the field's own text rather than a fixed string, so it does not matter where the
  // typed "5" lands; the next check makes sure that something changed.
  EXPECT_EQ(owner->edits[0][0].get("value").text(), field0->text());
  EXPECT_NE(field0->text(), "10.00");
  EXPECT_EQ(owner->edits[0][1].get("value").text(), "300");
  EXPECT_FALSE(editor->isHidden());
  EXPECT_FALSE(field0->isFirstResponder());  // the keyboard went away
  EXPECT_GE(owner->ends, 1);

  screen.driver.tap(cancel);
  EXPECT_TRUE(editor->isHidden());
  // Cancel hides the editor without reporting, so the count stays at the one edit from OK.
  EXPECT_EQ(owner->edits.size(), 1u);
}

TEST(kvxUIEditValueView, WithoutRowsOrDelegateNothingIsShownAndManyRowsScroll) {
  uitest::Screen screen;
  auto editor = std::make_shared<kvxUIEditValueView>();
  screen.window->addSubview(editor);
  editor->setFrame(cg::Rect(0, 0, 300, 400));
  // With neither rows nor delegate the box is hidden and no container is made at all.
  EXPECT_TRUE(editor->backView()->isHidden());
  EXPECT_FALSE(editor->container());

  auto owner = std::make_shared<EditOwner>();
  editor->setDelegate(owner);
  for (int i = 0; i < 20; ++i) editor->arrayData.push_back(ns::Dictionary{{"title", "t"}, {"value", std::to_string(i)}});
  editor->setFrame(cg::Rect(0, 0, 300, 300));  // 32 * 20 + 30 does not fit
  ASSERT_TRUE(editor->container());
  EXPECT_TRUE(editor->container()->isScrollEnabled());
  // The content is 20 * 32 = 640 high, more than the screen, so the box is cut to fit and the rows
  // scroll. The width is 200 for a frame of 300, as it was 250 for 375.
  EXPECT_EQ(editor->container()->contentSize(), cg::Size(200, 640));
  EXPECT_LE(editor->backView()->frame().size.height, 300);
  auto* title = editor->viewWithTagAs<ui::Label>(kvxUIEditValueView::kTitleTag);
  ASSERT_TRUE(title);
  // No titleTip was set, so the title label exists but stays hidden.
  EXPECT_TRUE(title->isHidden());
  // The same size again rebuilds nothing; a new size lays out again with the same views.
  auto* field = editor->viewWithTag(kvxUIEditValueView::kFieldTag + 3);
  editor->setFrame(cg::Rect(0, 0, 300, 300));
  editor->setFrame(cg::Rect(0, 0, 320, 300));
  // The same pointer shows that the field was kept and only moved. Code holding a field across a
  // resize relies on that.
  EXPECT_EQ(editor->viewWithTag(kvxUIEditValueView::kFieldTag + 3), field);
}
