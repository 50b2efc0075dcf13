/*
 * Drives the report grid as a user and its owner would: pages are shown in a test window, taps and
 * drags go through the screen driver, and the results are read back from labels, drawing records
 * and a recording owner. The GridTest fixture holds the window, the owner and the grid, and its
 * show() is the usual first step of a test. Plain tests beside it cover the parts the grid relies
 * on: the shrinking cell font, the single-axis scroll view, the titles' sort codes and the base
 * grid's row arithmetic. Most positions follow from rows 51 high under a header 31 high.
 */
#include "KVXUIReportGridView.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "KVXUIHQINView.h"
#include "graphics/Text.h"
#include "device/Device.h"
#include "kvxControlsTestSupport.h"

namespace {

// Plays the grid's owner and writes down what it is told, so tests can check the calls and their
// order.
struct Owner : kvxGridViewDelegate {
  struct Select {
    int64_t row, clicknum;
    // The text is copied out, since the row pointer is only lent for the call.
    std::string firstText;
  };
  std::vector<Select> selects;
  std::vector<std::pair<int64_t, int64_t>> titles;  // column, sort code
  int nextRequests = 0, backRequests = 0;
  int64_t nextAnswer = 25;
  bool kvxGridView_didSelectRowAtIndex(KVXUIReportGridView*, int64_t row, int64_t clicknum,
                                       const KVXGridRow* data) override {
    // A null or empty row is recorded as an empty text.
    selects.push_back({row, clicknum, data && !data->empty() ? (*data)[0]->text() : ""});
    return true;
  }
  bool kvxGridView_didClickTitle(KVXUIReportGridView*, int64_t column, const KVXGridDataTitlePtr& t) override {
    titles.emplace_back(column, t->tag());
    return true;
  }
  std::optional<int64_t> kvxGridView_pageNextAtPage(KVXUIReportGridView*, int64_t) override {
    ++nextRequests;
    return nextAnswer;
  }
  std::optional<int64_t> kvxGridView_pageBackAtPage(KVXUIReportGridView*, int64_t) override {
    ++backRequests;
    return 1;
  }
};

// setTagValue() gives each title its sort code from its text, and without it the titles would not
// be set up for sorting. It reads the settings at that moment, so settings a test needs must be in
// place first.
KVXGridRow titleRow(std::initializer_list<const char*> texts) {
  KVXGridRow row;
  for (const char* t : texts) {
    auto title = std::make_shared<KVXGridDataTitle>(t);
    title->setTagValue();
    row.push_back(title);
  }
  return row;
}

// Rows of name, last price, change and code.
KVXGridRows stockRows(int n) {
  KVXGridRows rows;
  // Codes are "60" plus the row number, so row 0 has 600 and row 1 has 601. The code is the last
  // cell, where the grid looks for it when haveCode is on.
  for (int i = 0; i < n; ++i) {
    std::string s = std::to_string(i);
    rows.push_back({std::make_shared<KVXGridData>("Row " + s, cg::Color::white()),
                    std::make_shared<KVXGridData>(s + ".00", cg::Color::red()),
                    std::make_shared<KVXGridData>("+1.0%", cg::Color::red()),
                    std::make_shared<KVXGridData>("60" + s, cg::Color::white())});
  }
  return rows;
}

// The grid holds its owner weakly, so the fixture's shared pointer is what keeps the owner alive.
struct GridTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  std::shared_ptr<KVXUIReportGridView> grid;
  KVXGridRow titles = titleRow({"名称", "最新", "涨幅", "代码"});

  // haveCode is set before any page is shown, because CreatePageData() reads it while splitting
  // the rows.
  GridTest() {
    grid = KVXUIReportGridView::initWithFrame(cg::Rect(0, 64, 375, 460));
    grid->delegate = owner;
    grid->haveCode = true;
    screen.window->addSubview(grid);
    screen.driver.settle();
  }
  // Puts the device facts back so that a change can't leak into the next test.
  ~GridTest() override { dev::resetForTests(); }
  // A shift other than 0 means that the owner moved the loaded window by that many rows.
  void show(const KVXGridRows& rows, int64_t shift = 0) {
    grid->CreatePageData(&rows, &titles, shift);
    screen.driver.settle();
  }
  // What the cell view draws: its drawing's records.
  std::vector<cg::DrawRecord> centreRecords() {
    auto* centre = grid->inCenterView().get();
    // The context is as big as the cell view, which covers just the rows on screen. Records
    // therefore exist only for those rows, in the view's own coordinates.
    cg::BitmapContext ctx(centre->bounds().size, 1);
    ctx.setRecording(true);
    // Drawing goes to the pushed context, so push and pop must stay paired around drawRect.
    cg::pushContext(&ctx);
    centre->drawRect(centre->bounds());
    cg::popContext();
    return ctx.records();
  }
  // A label of the view with that text, or nullptr.
  ui::Label* labelWithText(ui::View* root, const std::string& text) {
    // A view that isn't found and a view that isn't a label both end as nullptr.
    return dynamic_cast<ui::Label*>(screen.driver.findByText(text, root));
  }
};

}  // namespace

// A cell's text too wide for it shrinks until the whole of it stays on its one line: none of
// its characters wraps out of the cell.
TEST(KVXUIHQINCenterView, ATooWideCellTextShrinksUntilItIsOneLine) {
  const cg::Font base = cg::Font::named("HelveticaNeue", 18);
  std::vector<std::pair<std::string, double>> cases;
  // Four texts at 26 widths from 30 to 117.5 make 104 cases. None of the texts has a space, so a
  // word wrap would have to break inside the text.
  for (const char* text : {"0880001002", "A880001001", "12345678901234", "逆回购到期"})
    for (double width = 30; width <= 120; width += 3.5) cases.emplace_back(text, width);
  for (const auto& [text, width] : cases) {
    SCOPED_TRACE(text + " in " + std::to_string(width));
    const cg::Font font = kvxGridCellFont(text, base, width);
    EXPECT_EQ(cg::lineCount(text, font, width, cg::LineBreakMode::WordWrap), 1);
    // A text that already fits must keep its size; shrinking is for the others only.
    if (cg::sizeWithFont(text, base).width <= width) {
      EXPECT_EQ(font.pointSize(), base.pointSize());
    }
  }
}

TEST(KVXUIScrollView, TheFirstMovementChoosesTheAxis) {
  uitest::Screen screen;
  struct Case {
    cg::Point to;
    int64_t axis;
    cg::Point applied;
  };
  // The larger movement picks the axis, 1 for sideways and 2 for up and down, and the other
  // coordinate stays at 0. Equal movement, as in 7 and 7, goes to the vertical axis.
  for (const Case& c : {Case{{3, 10}, 2, {0, 10}}, Case{{10, 3}, 1, {10, 0}}, Case{{7, 7}, 2, {0, 7}}}) {
    auto s = std::make_shared<KVXUIScrollView>(cg::Rect(0, 0, 100, 100));
    s->setContentSize(cg::Size(400, 400));
    s->singleScroll = true;
    // The start point has to be caught before the offset moves, because the axis is chosen by the
    // movement since then.
    s->CatchStarPoint();
    s->setContentOffset(c.to);
    EXPECT_EQ(s->orientationScroll, c.axis);
    EXPECT_EQ(s->contentOffset(), c.applied);
    s->ReleaseStarPoint();
    // Releasing clears the axis, so the next drag chooses again.
    EXPECT_EQ(s->orientationScroll, 0);
  }
  auto s = std::make_shared<KVXUIScrollView>(cg::Rect(0, 0, 100, 100));
  s->setContentSize(cg::Size(400, 400));
  // Outside a single-axis drag both coordinates count, but x is held at 0 when it would go
  // negative.
  s->setContentOffset(cg::Point(-20, 30));
  EXPECT_EQ(s->contentOffset(), cg::Point(0, 30));
}

TEST(KVXGridDataTitle, SortCodesFromTheTableAndTheSettings) {
  const std::pair<const char*, int64_t> known[] = {{"名称", 7}, {"涨跌幅", 0}, {"振幅", 1}, {"总量", 2}, {"换手率", 6},
                                                   {"现价", 8}, {"净流入", 41}, {"增仓占比", 50}, {"排名", 60},
                                                   {"3日涨幅", 72}, {"10日涨幅", 73}};
  // Each of these texts must give its code with no settings entry for it, and having a code makes
  // the title enabled.
  for (const auto& [text, code] : known) {
    KVXGridDataTitle t(text);
    t.setTagValue();
    EXPECT_EQ(t.tag(), code) << text;
    EXPECT_TRUE(t.enabled()) << text;
  }
  KVXGridDataTitle other("市盈率");
  other.setTagValue();
  // -1 stands for a title that can't be sorted by, and such a title is disabled.
  EXPECT_EQ(other.tag(), -1);
  EXPECT_FALSE(other.enabled());

  KVXCSystermConfig::initShareClass();
  KVXCSystermConfig::getShareClass()->setPDict(
      ns::Dictionary{{"kvxReportOrder", ns::Dictionary{{"市盈率", "12"}, {"振幅", "30"}}}});
  // The code is worked out only by this call, so it has to be repeated after the settings change.
  other.setTagValue();
  EXPECT_EQ(other.tag(), 12);
  EXPECT_TRUE(other.enabled());
  KVXGridDataTitle amp("振幅");
  amp.setTagValue();
  // An entry in the settings wins over the built-in table, which gives 1 for this title.
  EXPECT_EQ(amp.tag(), 30);
}

TEST(KVXUIBaseGridView, RowArithmeticOnASmallPhone) {
  uitest::Screen screen;
  // The screen is made small before the grid is created, as the cell widths are checked right
  // after initWithFrame().
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenSize = {320, 480}; });
  auto grid = KVXUIBaseGridView::initWithFrame(cg::Rect(0, 0, 320, 460));
  EXPECT_EQ(grid->nDefaultCellWidth, 80);
  EXPECT_EQ(grid->nLeftCellWidth, 80);
  grid->layoutIfNeeded();
  // The cells have 460 - 31 = 429 points, and 429 / 51 = 8.41 leaves 8 whole rows. Three pages of
  // them make the 24 rows below.
  EXPECT_EQ(grid->nPageRow(), 8);
  EXPECT_EQ(grid->rowCount, 24);
  EXPECT_EQ(grid->reqAdd, 8);
  EXPECT_EQ(grid->szCenterViewSize(), cg::Size(320, 24 * 51));
  // The cells start one point inside the 80-point left column, at 79, and take the remaining 320 -
  // 79 = 241.
  EXPECT_EQ(grid->centerview->frame(), cg::Rect(79, 31, 241, 429));
  grid->nTopViewHeight = 0;
  // The height above is a plain field, so a layout pass has to be asked for before a zero height
  // is replaced by 41.
  grid->setNeedsLayout();
  grid->layoutIfNeeded();
  EXPECT_EQ(grid->nTopViewHeight, 41);
  // This test has no fixture to put the device facts back.
  dev::resetForTests();
}

TEST_F(GridTest, APageMovesTheCodeIntoTheFrozenColumn) {
  show(stockRows(5));
  // The corner has the name title, the header the two scrolling titles and no code title.
  ASSERT_EQ(grid->ayFixTitle.size(), 1u);
  ASSERT_EQ(grid->ayFixTitle[0].size(), 1u);
  EXPECT_EQ(grid->ayFixTitle[0][0]->text(), "名称");
  // Four titles less the frozen name and the code leave two.
  ASSERT_EQ(grid->ayGridTitle[0].size(), 2u);
  EXPECT_EQ(grid->ayGridTitle[0][1]->text(), "涨幅");
  EXPECT_EQ(grid->colCount(), 2);
  // On a phone two columns share three quarters of the screen, so each gets half of that.
  EXPECT_DOUBLE_EQ(grid->nDefaultCellWidth, 375 * 0.375);
  // Frozen part: the code in gray, then the name; the owner's row keeps its colour.
  const auto& fixed = grid->ayFixData[0];
  ASSERT_EQ(fixed.size(), 2u);
  EXPECT_EQ(fixed[0]->text(), "600");
  EXPECT_DOUBLE_EQ(fixed[0]->textColor().r, 0.5);  // the platform's gray
  EXPECT_DOUBLE_EQ(fixed[0]->textColor().b, 0.5);
  // ayData() shares its cells with the owner's rows, so white here proves that the gray went to a
  // copy.
  EXPECT_TRUE(kvxtest::sameRGB((*grid->ayData())[0][3]->textColor(), 255, 255, 255));
  EXPECT_EQ(fixed[1]->text(), "Row 0");
  // Shown as name over code.
  auto* name = labelWithText(grid->inLeftView().get(), "Row 0");
  auto* code = labelWithText(grid->inLeftView().get(), "600");
  ASSERT_TRUE(name && code);
  EXPECT_LT(name->frame().y(), code->frame().y());
  // Title labels carry four spaces after the text, so lookups by text need them too.
  EXPECT_TRUE(labelWithText(grid->inLeftTopView().get(), "名称    "));
  EXPECT_TRUE(labelWithText(grid->inTopView().get(), "最新    "));
  EXPECT_FALSE(labelWithText(grid->inTopView().get(), "代码    "));
  // The whole list is loaded: the cells can always be dragged a little.
  EXPECT_EQ(grid->rowCount, grid->nPageRow() + 1);
}

TEST_F(GridTest, TappingAnEnabledTitleAsksTheOwnerToSort) {
  titles = titleRow({"名称", "最新", "市盈率", "代码"});
  show(stockRows(5));
  screen.driver.tap(labelWithText(grid->inTopView().get(), "最新    "));
  ASSERT_EQ(owner->titles.size(), 1u);
  // The column counts within the header, not within the owner's titles: this title is second in
  // the row but first after the frozen one, hence 0. 8 is its sort code.
  EXPECT_EQ(owner->titles[0], std::make_pair(int64_t{0}, int64_t{8}));
  // This title has no sort code, so the tap must leave the owner's list at one entry.
  screen.driver.tap(labelWithText(grid->inTopView().get(), "市盈率    "));
  EXPECT_EQ(owner->titles.size(), 1u);  // not sortable
}

TEST_F(GridTest, ScrollingTheCellsSidewaysMovesTheHeaderWithThem) {
  titles = titleRow({"名称", "最新", "涨幅", "总量", "总额", "换手", "振幅", "代码"});
  KVXGridRows rows;
  for (int i = 0; i < 20; ++i) {
    KVXGridRow r;
    for (int c = 0; c < 8; ++c) r.push_back(std::make_shared<KVXGridData>("c" + std::to_string(c), cg::Color::white()));
    rows.push_back(r);
  }
  show(rows);
  // Eight titles less the code and the frozen column.
  EXPECT_EQ(grid->colCount(), 6);
  auto centre = grid->centerview;
  cg::Point start = ui::TestDriver::screenCenter(centre.get());
  // 150 sideways against 4 down makes the drag horizontal, so the 4 points must be lost.
  screen.driver.drag(start, {start.x - 150, start.y + 4});
  // Leaves time for the movement to run out before the offset is read.
  screen.driver.advance(3);
  const double x = centre->contentOffset().x;
  EXPECT_GT(x, 50);
  EXPECT_EQ(centre->contentOffset().y, 0);  // the drag stays on its axis
  EXPECT_DOUBLE_EQ(grid->topview->contentOffset().x, x);
  EXPECT_EQ(grid->leftview->contentOffset().y, 0);
}

TEST_F(GridTest, VerticalScrollingMovesTheFrozenColumn) {
  show(stockRows(60));
  // 510 is ten rows. The frozen column has to follow by the same amount, while the header, which
  // only follows sideways, stays put.
  grid->centerview->setContentOffset(cg::Point(0, 510));
  EXPECT_EQ(grid->leftview->contentOffset().y, 510);
  EXPECT_EQ(grid->topview->contentOffset().y, 0);
  // The link works the other way as well: moving the frozen column takes the cells along.
  grid->leftview->setContentOffset(cg::Point(0, 102));
  EXPECT_EQ(grid->centerview->contentOffset().y, 102);
}

TEST_F(GridTest, ATapSelectsTheRowAndTellsTheOwner) {
  show(stockRows(10));
  auto* centre = grid->inCenterView().get();
  // y is 122 in the cell view, and 122 / 51 = 2.39 falls in row 2.
  cg::Point row2 = centre->convertPointToView(cg::Point(40, 51 * 2 + 20), nullptr);
  screen.driver.tapAt(row2);
  ASSERT_EQ(owner->selects.size(), 1u);
  EXPECT_EQ(owner->selects[0].row, 2);
  EXPECT_EQ(owner->selects[0].clicknum, 1);
  EXPECT_EQ(owner->selects[0].firstText, "Row 2");
  // The grid remembers the row even though the cell view, checked next, has already let go of its
  // highlight.
  EXPECT_EQ(grid->curIndexRow(), 2);
  EXPECT_EQ(centre->curIndexRow, -1);  // quote style on a phone: the highlight only flashes
  screen.driver.advance(0.1);
  // Two taps at one place are reported with a clicknum of 2.
  screen.driver.tapAt(row2, 2);
  EXPECT_EQ(owner->selects.back().clicknum, 2);

  grid->setNGridType(1);
  // A pause keeps this tap from being counted together with the two before it.
  screen.driver.advance(1);
  cg::Point row4 = centre->convertPointToView(cg::Point(40, 51 * 4 + 20), nullptr);
  screen.driver.tapAt(row4);
  EXPECT_EQ(owner->selects.back().row, 4);
  EXPECT_EQ(centre->curIndexRow, 4);  // trade style keeps it
  EXPECT_EQ(grid->inLeftView()->curIndexRow, 4);

  // Tapping the frozen column reports the same way.
  auto* name = labelWithText(grid->inLeftView().get(), "Row 1");
  // The frozen column holds real labels, so it can be tapped by text, unlike the drawn cells.
  ASSERT_TRUE(name);
  screen.driver.advance(1);
  screen.driver.tap(name);
  EXPECT_EQ(owner->selects.back().row, 1);
  EXPECT_EQ(owner->selects.back().clicknum, 1);
}

TEST_F(GridTest, AFrozenDataRowIsReportedFromTheHeader) {
  grid->setFixRowCount(1);
  // The header needs room for the titles (31) and one frozen data row (51).
  grid->nTopViewHeight = 51 + 31;
  grid->setNeedsLayout();
  show(stockRows(6));
  EXPECT_EQ(grid->ayGridTitle.size(), 2u);
  // Row 0 went up into the header, so the scrolling part starts with row 1. Index 1 is the name,
  // because the code comes first.
  EXPECT_EQ(grid->ayFixData[0][1]->text(), "Row 1");
  auto* top = grid->inTopView().get();
  // Ten points above the header's lower edge lies in the frozen data row, below the titles.
  screen.driver.tapAt(top->convertPointToView(cg::Point(20, top->bounds().size.height - 10), nullptr));
  ASSERT_EQ(owner->selects.size(), 1u);
  EXPECT_EQ(owner->selects[0].row, 0);
  // The header reports such a tap with a clicknum of 3, which the grid passes on as a single tap.
  EXPECT_EQ(owner->selects[0].clicknum, 1);
  screen.driver.advance(1);
  auto* centre = grid->inCenterView().get();
  screen.driver.tapAt(centre->convertPointToView(cg::Point(40, 20), nullptr));
  // The first scrolling row is row 0 to the cell view. The grid adds the one frozen row, so the
  // owner hears 1.
  EXPECT_EQ(owner->selects.back().row, 1);
  EXPECT_EQ(owner->selects.back().firstText, "Row 1");
}

TEST_F(GridTest, DraggingToTheEndsRequestsPages) {
  // Set before show(), because CreatePageData() compares nPageCount with nReqPage. With pages
  // still to come it leaves rowCount at 24 instead of fitting it to the rows.
  grid->nPageCount = 40;
  grid->nValueCount = 1000;
  show(stockRows(static_cast<int>(grid->rowCount)));
  ASSERT_EQ(grid->rowCount, 24);  // three pages of eight rows
  auto centre = grid->centerview;
  // The farthest the cells can be scrolled down.
  const double D = centre->contentSize().height - centre->frame().size.height;

  // At the top of the very first page there is nothing to go back to, so the owner isn't asked and
  // only the tip changes.
  grid->scrollviewDidRequest(cg::Point(0, 0));
  EXPECT_EQ(owner->backRequests, 0);
  EXPECT_EQ(grid->labtip()->text(), "第一页");

  cg::Point start = ui::TestDriver::screenCenter(centre.get());
  screen.driver.drag(start, {start.x, start.y - 400}, 0.6, 20);
  screen.driver.advance(5);
  // The drag and its run-out must get past two thirds of the way, into the part where the next
  // page is asked for.
  EXPECT_GT(centre->contentOffset().y, 2.0 / 3.0 * D);
  // One drag, however many scroll steps it has, asks only once.
  EXPECT_EQ(owner->nextRequests, 1);
  EXPECT_EQ(grid->labtip()->text(), "当前第25～41,共1000条");
  EXPECT_TRUE(grid->labtip()->isHidden());  // shown only while its push animation runs

  // Near the last page the end of the drag reads "last page", even after asking.
  grid->indexStarPos = 980;
  grid->scrollviewDidRequest(cg::Point(0, D));
  EXPECT_EQ(owner->nextRequests, 2);
  EXPECT_EQ(grid->labtip()->text(), "最后一页");
  // With earlier rows in the list, a stop near the top now asks for the previous page.
  grid->indexStarPos = 30;
  grid->scrollviewDidRequest(cg::Point(0, 10));
  EXPECT_EQ(owner->backRequests, 1);
}

TEST_F(GridTest, WithoutAnOwnerAPageRequestAnswersMinusOne) {
  // Only the grid's weak link is dropped; the owner itself lives on in the fixture.
  grid->delegate.reset();
  EXPECT_EQ(grid->OnPageNext(), -1);
  EXPECT_EQ(grid->OnPageBack(), -1);
  EXPECT_EQ(grid->OnPageRefresh(), -1);
}

TEST_F(GridTest, AShiftedPageKeepsTheRowsInPlaceAndClearsTheSelection) {
  grid->nPageCount = 40;
  grid->nValueCount = 1000;
  show(stockRows(24));
  grid->centerview->setContentOffset(cg::Point(0, 900));
  grid->setCurIndexRow(5);
  show(stockRows(24), 8);
  EXPECT_EQ(grid->curIndexRow(), -1);
  // Eight rows of 51 are taken off the offset, which leaves 492, so the rows being read stay where
  // they were.
  EXPECT_EQ(grid->centerview->contentOffset().y, 900 - 8 * 51);
  EXPECT_EQ(grid->leftview->contentOffset().y, 900 - 8 * 51);
  grid->setCurIndexRow(3);
  // A page with shift 0 is a refresh in place: the selection and the offset both survive it.
  show(stockRows(24), 0);
  EXPECT_EQ(grid->curIndexRow(), 3);
  EXPECT_EQ(grid->centerview->contentOffset().y, 900 - 8 * 51);
  grid->dataupdataOffset(8);
  // Another eight rows take 492 down to 84.
  EXPECT_EQ(grid->centerview->contentOffset().y, 900 - 16 * 51);
  // 20 rows are 1020 points, far more than the 84 left, so the offset stops at 0.
  grid->dataupdataOffset(20);
  EXPECT_EQ(grid->centerview->contentOffset().y, 0);  // never above the top
}

TEST_F(GridTest, WalkingTheListWraps) {
  // Before the first page there are no rows to walk.
  EXPECT_FALSE(grid->kvxGetNextStock());
  show(stockRows(3));
  EXPECT_EQ(grid->kvxGetPreStock()->at(0)->text(), "Row 2");  // no selection: the last row
  EXPECT_EQ(grid->kvxGetNextStock()->at(0)->text(), "Row 0");  // past the end: the first
  EXPECT_EQ(grid->kvxGetNextStock()->at(0)->text(), "Row 1");
  EXPECT_EQ(grid->kvxGetCurrent()->at(0)->text(), "Row 1");
  grid->ClearGridData();
  // Clearing also drops the selection, which is why kvxGetCurrent() has no row to give.
  EXPECT_EQ(grid->curIndexRow(), -1);
  EXPECT_FALSE(grid->kvxGetCurrent());
}

TEST_F(GridTest, TenThousandRowsMakeOnlyTheVisibleCells) {
  show(stockRows(10000));
  EXPECT_EQ(grid->rowCount, 10000);
  EXPECT_EQ(grid->centerview->contentSize().height, 10000 * 51);
  auto centre = grid->inCenterView();
  auto left = grid->inLeftView();
  // Kept for the comparison after scrolling: the number of label views must depend on the viewport
  // and not on the list.
  const size_t made = left->madeViewCount();
  EXPECT_LT(made, 100u);
  // The view holds the viewport's rows rounded up plus one, which is less than two rows more than
  // the viewport.
  EXPECT_LE(centre->frame().size.height, grid->centerview->frame().size.height + 2 * 51);

  grid->centerview->setContentOffset(cg::Point(0, 5000 * 51 + 10));
  screen.driver.settle();
  // 255010 / 51 = 5000.2, so row 5000 is the first one, cut by ten points at the top.
  EXPECT_EQ(centre->firstRow, 5000);
  EXPECT_EQ(left->madeViewCount(), made);  // views are reused, not added
  EXPECT_TRUE(labelWithText(left.get(), "Row 5000"));
  EXPECT_FALSE(labelWithText(left.get(), "Row 0"));
  // nDrawnCells is counted while drawing, so the screen has to be rendered before it is read.
  auto bitmap = screen.driver.renderScreen(1);
  EXPECT_LE(centre->nDrawnCells, (centre->shownRowCount()) * 2);
  EXPECT_GT(centre->nDrawnCells, 0);

  // A tap there reports the list row.
  cg::Point p = centre->convertPointToView(cg::Point(40, 51 + 20), nullptr);
  screen.driver.tapAt(p);
  ASSERT_FALSE(owner->selects.empty());
  EXPECT_EQ(owner->selects.back().row, 5001);
  EXPECT_EQ(owner->selects.back().firstText, "Row 5001");
}

TEST_F(GridTest, RendersToPNG) {
  grid->setBGridLines(true);
  show(stockRows(30));
  grid->setCurIndexRow(1);
  grid->setNGridType(1);
  // setCurIndexRow() only stores the row, so the highlight needs this redraw to appear.
  grid->redraw();
  screen.driver.settle();
  auto bitmap = screen.driver.renderScreen(1);
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(bitmap->writePNG((kvx::testing::appHome() / "report_grid.png").string()));
  // The highlighted row has the selection colour, other rows the alternating cell colours.
  const cg::Pixel sel = bitmap->pixelAtPoint(370, 64 + 31 + 51 + 25);
  const cg::Pixel plain = bitmap->pixelAtPoint(370, 64 + 31 + 51 * 2 + 25);
  EXPECT_FALSE(sel == plain);
}

TEST_F(GridTest, StatusMarksFollowTheCode) {
  KVXCSystermConfig::initShareClass();
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"MarketIcon", true}});
  // One string for each row, matched by index. They are set before show(), as CreatePageData()
  // hands them to the left view.
  grid->ayStockProp = {"0001000000", "000000000T", "01", "0000000100000"};
  show(stockRows(4));
  auto* left = grid->inLeftView().get();
  const int64_t stride = left->colCount() + 2;
  auto mark = [&](int64_t row, int64_t m) {
    // A mark's tag is built from its row and number. With one frozen column the stride is 3, so
    // mark 3 of row 3 is kTagBase + 9 + 3000 + 1.
    return dynamic_cast<ui::ImageView*>(screen.driver.findByTag(KVXUIHQINLeftView::kTagBase + row * stride + m * 1000 + 1, left));
  };
  auto* code0 = labelWithText(left, "600");
  ASSERT_TRUE(code0 && mark(0, 1));
  EXPECT_FALSE(mark(0, 1)->isHidden());
  EXPECT_EQ(mark(0, 1)->frame().size.width, 14);
  // The mark stands to the right of where the code begins.
  EXPECT_GT(mark(0, 1)->frame().x(), code0->frame().x());
  // Marks that don't apply still exist but are hidden, so they are tested with isHidden() rather
  // than for null.
  EXPECT_TRUE(mark(0, 2)->isHidden());
  EXPECT_FALSE(mark(1, 1)->isHidden());
  EXPECT_EQ(mark(1, 1)->frame().size.width, 25);  // the letter mark
  EXPECT_TRUE(mark(2, 1)->isHidden());             // too short for any mark
  EXPECT_TRUE(mark(3, 1)->isHidden());
  EXPECT_FALSE(mark(3, 3)->isHidden());            // position 8
  EXPECT_TRUE(mark(3, 4)->isHidden());
}

TEST_F(GridTest, SortMarksOnlyOnSortableTitlesNotYetSorted) {
  KVXCSystermConfig::initShareClass();
  KVXCSystermConfig::getShareClass()->setNsOrderIconString("⇅");
  titles = titleRow({"名称", "振幅", "市盈率", "涨幅↓", "代码"});
  // These rows have four cells under five titles, so no cell stands in the code's column and the
  // rows are shown without a code.
  show(stockRows(3));
  auto* top = grid->inTopView().get();
  auto markOf = [&](const char* title) -> ui::Label* {
    auto* l = labelWithText(top, std::string(title) + "    ");
    if (!l) return nullptr;
    // The mark is a label inside the title's own label, so it is looked for among the subviews.
    for (const auto& sv : l->subviews())
      if (auto* m = dynamic_cast<ui::Label*>(sv.get())) return m;
    return nullptr;
  };
  ASSERT_TRUE(markOf("振幅"));
  EXPECT_FALSE(markOf("振幅")->isHidden());
  EXPECT_EQ(markOf("振幅")->text(), "⇅");
  // No sort code, so no mark.
  EXPECT_TRUE(markOf("市盈率")->isHidden());
  ASSERT_TRUE(markOf("涨幅↓"));
  // This title already ends in an arrow that shows the order, so the mark is hidden.
  EXPECT_TRUE(markOf("涨幅↓")->isHidden());
}

TEST_F(GridTest, AWideCellTextShrinksInsteadOfBeingCut) {
  KVXGridRows rows = stockRows(2);
  // Changed before show(); the text is far wider than the 140.625 points of a cell.
  rows[0][1]->setText("12345678901234567890.00");
  show(rows);
  auto* centre = grid->inCenterView().get();
  bool found = false;
  for (const auto& r : centreRecords()) {
    if (r.op != "text" || r.text.find("1234567890") == std::string::npos) continue;
    found = true;
    // The drawn text has to fit the cell's width and, below, start inside row 0.
    EXPECT_LE(r.bounds.size.width, centre->cellWidth);
    EXPECT_LT(r.bounds.y(), 51);
  }
  // Without this the test would pass even if the text were never drawn.
  EXPECT_TRUE(found);
}

TEST_F(GridTest, APositionColumnCountsFromTheFirstLoadedRow) {
  grid->indexStarPos = 41;
  // Switched on before show(), so the page is laid out with the position column.
  grid->inLeftView()->setHaveIndex(true);
  show(stockRows(3));
  auto* left = grid->inLeftView().get();
  // Row 0 shows indexStarPos itself and row 2 shows 41 + 2. The labels put a space before the
  // number.
  ASSERT_TRUE(labelWithText(left, " 41"));
  ASSERT_TRUE(labelWithText(left, " 43"));
  EXPECT_EQ(labelWithText(left, " 41")->frame(), cg::Rect(0, 0, 17, 51));
  // The name starts two points after the 17-point position column.
  EXPECT_EQ(labelWithText(left, "Row 0")->frame().x(), 19);
}

// The first column's text sits level with the row's other cells: as a name over its code
// in a quote list, alone in a trade list without the code column (it sat above the middle).
TEST_F(GridTest, TheFirstColumnIsLevelWithTheRowsOtherCells) {
  for (bool code : {true, false}) {
    SCOPED_TRACE(code);
    // Both settings are changed before show(), so the second round lays the same grid out again
    // without a code.
    grid->haveCode = code;
    grid->setNGridType(code ? 0 : 1);
    if (!code) titles = titleRow({"合同号", "证券代码", "证券名称", "买卖"});
    KVXGridRows rows = stockRows(2);
    if (!code)
      for (auto& r : rows) r.pop_back();
    show(rows);
    auto* left = grid->inLeftView().get();
    auto* first = labelWithText(left, "Row 1");
    ASSERT_TRUE(first);
    // Row 1 runs from 51 to 102, so its middle is 76.5.
    const double rowMiddle = 51 * 1.5;
    if (code) {
      auto* codeLabel = labelWithText(left, "601");
      ASSERT_TRUE(codeLabel);
      // The two labels count as one block, from the top of the name to the bottom of the code, and
      // the block's middle is compared.
      EXPECT_NEAR((first->frame().minY() + codeLabel->frame().maxY()) / 2, rowMiddle, 1);
    } else {
      EXPECT_NEAR(first->frame().midY(), rowMiddle, 1);
    }
    // The centre's cells of that row: their boxes are centred in the row.
    bool found = false;
    for (const auto& r : centreRecords())
      if (r.op == "text" && r.text == "1.00") {
        found = true;
        EXPECT_NEAR(r.bounds.midY(), rowMiddle, 1);
      }
    EXPECT_TRUE(found);
  }
}
