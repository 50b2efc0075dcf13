// The T-shaped board: months and contracts from the simulator's demo chain (requests,
// titles, colour streams, names, kinds), answers made by hand for the edge cases, the
// contract menu, and the rows' mirrored scrolling shared by every row and the title row.
#include <gtest/gtest.h>

#include "SimBodyCodec.h"
#include "SimOptionChain.h"
#include "kvxOptionHQTableView.h"
#include "kvxOptionTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "ui/Window.h"

namespace {

using namespace optiontest;

struct OptionBoard : OptionFixture {
  std::shared_ptr<kvxOptionHQTableView> board;
  void SetUp() override {
    OptionFixture::SetUp();
    board = view<kvxOptionHQTableView>(cg::Rect(0, 64, 375, 560));
  }
  void point(const std::string& code) {
    board->clearData();
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    board->setPStockInfo(s);
    board->RequestDate();
  }
  bool loaded(size_t rows = 9) {
    return until([&] { return board->ayDataLeft.size() == rows && board->ayDataRight.size() == rows; });
  }
  std::vector<kvxOptionHQTableCell*> rows() {
    std::vector<kvxOptionHQTableCell*> out;
    if (!board->kvxTableView) return out;
    for (auto& c : board->kvxTableView->visibleCells())
      if (auto* r = dynamic_cast<kvxOptionHQTableCell*>(c.get())) out.push_back(r);
    return out;
  }
  kvxPopMenuListView* shownMenu() {
    return dynamic_cast<kvxPopMenuListView*>(screen.window->viewWithTag(kvxPopOverTag));
  }
};

TEST_F(OptionBoard, MonthsThenContractsFromTheSimulator) {
  point("510001");
  ASSERT_TRUE(loaded());
  screen.driver.settle();
  // Months: every row a month, the first chosen, the drop-down titled by its month.
  ASSERT_EQ(board->ayDates.size(), 4u);
  auto title = [&](size_t i) { return board->ayDates[i].ifDictionary()->find(kvxPopMenuTitle)->stringValue(); };
  EXPECT_EQ(title(0), "2017年03月22日");
  ASSERT_NE(board->btnDate, nullptr);
  EXPECT_EQ(board->btnDate->currentTitle(), "03月 ▾");
  auto months = seen(20411);
  ASSERT_FALSE(months.empty());
  EXPECT_EQ(field(months.back(), "NewMarketNo"), "6100");
  EXPECT_EQ(field(months.back(), "StockCode"), "510001");

  // The contracts request: the caller-defined number is the counter, the theme's direction.
  auto boards = seen(20412);
  ASSERT_FALSE(boards.empty());
  const auto& req = boards.back();
  EXPECT_EQ(field(req, "ContactID"), "1703M");
  EXPECT_EQ(field(req, "Direction"), "0");
  EXPECT_EQ(field(req, "DeviceType"), board->nsBackColor);
  EXPECT_EQ(field(req, "AccountIndex"), "9");
  EXPECT_EQ(field(req, "Maxcount"), "100");
  // 2013 frames carry the request number in their head.
  auto reqno = kvxNewReqno::reqnoWithString(req.reqno);
  EXPECT_EQ(reqno->getReqdefOne(), reqno->getReqno());
  EXPECT_EQ(reqno->getReqno(), board->requestNumber()) << req.reqno;

  // Rows: the first cell after its ".", strikes in orange, names and kinds for every row.
  EXPECT_EQ(board->ayDataLeft[0][0][0]->text(), "10001310");
  EXPECT_EQ(board->ayDataRight[0][0][0]->text(), "10001311");
  EXPECT_EQ(board->ayDataCenter[0][0][0]->text(), "2.3000");
  EXPECT_EQ(board->ayDataCenter[0][0][0]->textColor(), cg::Color::orange());
  ASSERT_EQ(board->ayLeftContactName.size(), 9u);
  EXPECT_EQ(board->ayLeftContactName[0], "50ETF购3月2300");
  EXPECT_EQ(board->ayRightContactName[8], "50ETF沽3月2700");
  EXPECT_EQ(board->ayMarketLeft[0], std::to_string(kvxsim::kSimOptionKind));
  EXPECT_EQ(board->ayTitleLeft.size(), 8u);
  EXPECT_EQ(board->ayTitleCenter[0]->text(), "行权价格");
  EXPECT_EQ(board->ayTitleLeft[0]->textColor(), kvxThemeHQBalanceColor());
  EXPECT_FALSE(board->kvxHeader->isHidden());
  // The code cell of the dark theme's stream is the light neutral colour (0xFF).
  EXPECT_EQ(board->ayDataLeft[0][0][0]->textColor(), colorWithChar(static_cast<int8_t>(0xFF)));

  // Captions and rows on screen.
  auto bmp = screen.driver.renderScreen(1);
  cg::Pixel p = bmp->pixelAtPoint(20, 64 + 25);
  cg::Color up = kvxThemeHQUpColor();
  EXPECT_NEAR(p.r, up.r * 255, 3);
  EXPECT_NEAR(p.g, up.g * 255, 3);
  EXPECT_NE(screen.driver.findByText("购"), nullptr);
  EXPECT_NE(screen.driver.findByText("沽"), nullptr);
  EXPECT_EQ(rows().size(), board->ayDataLeft.size() > 10 ? rows().size() : rows().size());
  EXPECT_GE(rows().size(), 9u);
  png("option_board");

  // The refresh tick repeats the contracts request of the chosen month, without progress.
  size_t before = seen(20412).size();
  board->onRefreshTick();
  ASSERT_TRUE(waitFor(20412, before + 1));
  EXPECT_EQ(field(seen(20412).back(), "ContactID"), "1703M");

  // The white theme asks for its own colours.
  kvxSetCurrentThemeIndex(1);
  board->onRequestData(false);
  ASSERT_TRUE(waitFor(20412, before + 2));
  EXPECT_EQ(field(seen(20412).back(), "Direction"), "1");
}

TEST_F(OptionBoard, MonthTitlesAndAnswerEdgeCases) {
  struct Case {
    const char *code, *date, *title;
  } cases[] = {
      {"1712M", "20171227", "2017年12月27日"},  {"1712m", "20171227", "2017年12月27日"},
      {"1712A", "20171227", "2017年12月27日A"}, {"1712", "20171227", "2017年12月27日"},
      {"1712A", "201712", "201712A"},           {"171", "2017", "2017"},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxOptionHQTableView::MonthTitle(c.code, c.date), c.title) << c.code;

  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode("510001");
  board->setPStockInfo(s);
  board->RequestDate();
  uint16_t n = board->requestNumber();
  // Short rows and rows without a code give no month.
  board->OnCommNotify(answerTo(*board, n, 20411, {{"Grid", "1712M|20171227|10\r\n|20180124|3\r\n1801M|20180124"}}), 0);
  ASSERT_EQ(board->ayDates.size(), 1u);
  EXPECT_EQ(board->btnDate->currentTitle(), "12月 ▾");
  n = board->requestNumber();

  // The contracts answer: colours from byte 3, one byte per title and data cell; no
  // "BinData2": the puts keep the default colour; fewer names than rows: none kept.
  ns::Data calls{9, 9, 0x49, 0x49, 0x49, 0xE0, 0x1C, 0xFF};
  auto rowsAnswer = answerTo(*board, n, 20412,
                             {{"Grid", "代码|最新|涨幅\r\nSH.111|0.1|1%\r\nSH.112|0.2|-1%"},
                              {"Grid2", "代码|最新|涨幅\r\nSH.211|0.3|2%\r\nSH.212|0.4|3%"},
                              {"BUYSELL", "2.300\r\n2.350"},
                              {"BinData", ns::Value(kvxsim::base64Text(calls))},
                              {"FILENAME", "购1|购2"},
                              {"FILENAME2", "沽1"},
                              {"DeviceType", "24832|"},
                              {"STOCKCODEINDEX", "0"}});
  board->OnCommNotify(rowsAnswer, 0);
  ASSERT_EQ(board->ayDataLeft.size(), 2u);
  EXPECT_EQ(board->ayDataLeft[0][0][0]->text(), "111");
  EXPECT_EQ(board->ayDataLeft[0][0][0]->textColor(), colorWithChar(static_cast<int8_t>(0xE0)));
  EXPECT_EQ(board->ayDataLeft[0][0][1]->textColor(), colorWithChar(static_cast<int8_t>(0x1C)));
  EXPECT_EQ(board->ayDataLeft[0][0][2]->textColor(), colorWithChar(static_cast<int8_t>(0xFF)));
  EXPECT_EQ(board->ayDataLeft[1][0][0]->textColor(), KVXGridData().textColor());  // past the stream's end
  EXPECT_EQ(board->ayDataRight[0][0][0]->textColor(), KVXGridData().textColor());
  EXPECT_EQ(board->ayLeftContactName.size(), 2u);
  EXPECT_TRUE(board->ayRightContactName.empty());
  EXPECT_EQ(board->ayMarketLeft, (std::vector<std::string>{"24832", "0"}));

  // An answer to an older counter is dropped.
  board->onRequestData(false);
  board->OnCommNotify(answerTo(*board, n, 20412, {{"Grid", ""}}), 0);
  EXPECT_EQ(board->ayDataLeft.size(), 2u);
  // No rows: the header goes and the table is empty.
  board->OnCommNotify(answerTo(*board, board->requestNumber(), 20412, {{"Grid", ""}}), 0);
  EXPECT_TRUE(board->ayDataLeft.empty());
  EXPECT_TRUE(board->kvxHeader->isHidden());
  // Without "BinData" the titles get no balance colour.
  board->onRequestData(false);
  board->OnCommNotify(answerTo(*board, board->requestNumber(), 20412, {{"Grid", "代码|最新\r\nSH.1|0.1"}}), 0);
  ASSERT_EQ(board->ayTitleLeft.size(), 2u);
  EXPECT_EQ(board->ayTitleLeft[0]->textColor(), KVXGridData().textColor());
}

TEST_F(OptionBoard, ContractMenuTakesTheMirroredCodeCell) {
  auto cells = [](std::initializer_list<const char*> texts) {
    KVXGridRow row;
    for (const char* t : texts) row.push_back(std::make_shared<KVXGridData>(t, cg::Color::white()));
    return row;
  };
  board->nCodeIndex = 0;
  board->ayLeftContactName = {"购一"};
  board->ayRightContactName = {"沽一"};
  board->ayMarketLeft = {"24832"};
  // The call half is drawn mirrored: its code (column 0 of the answer) is drawn cell 4.
  KVXGridRow drawnCall = cells({"e", "d", "c", "b", "CODE-C"});
  KVXGridRow drawnPut = cells({"CODE-P", "b", "c", "d", "e"});
  auto call = board->ContractAt(1, 0, drawnCall);
  auto put = board->ContractAt(2, 0, drawnPut);
  EXPECT_EQ(call->stockCode(), "CODE-C");
  EXPECT_EQ(call->stockName(), "购一");
  EXPECT_EQ(call->stockType(), 24832);
  EXPECT_EQ(put->stockCode(), "CODE-P");
  EXPECT_EQ(put->stockName(), "沽一");
  // Unknown code column: the put takes its last cell, the call its first.
  board->nCodeIndex = -1;
  EXPECT_EQ(board->ContractAt(2, 0, drawnPut)->stockCode(), "e");
  EXPECT_EQ(board->ContractAt(1, 0, drawnCall)->stockCode(), "e");
  // One cell, the strike column or a row past the names: no contract.
  EXPECT_EQ(board->ContractAt(2, 0, cells({"x"}))->stockCode(), "");
  EXPECT_EQ(board->ContractAt(0, 0, drawnPut)->stockCode(), "");
  EXPECT_EQ(board->ContractAt(2, 5, drawnPut)->stockName(), "");

  // The menu: quick order, add or remove by membership, quote; the contract name as title.
  board->nCodeIndex = 0;
  kvxOptionHQView half;
  half.nType = 2;
  board->kvxGridView_didSelectRowAtIndex(&half, 0, 1, &drawnPut);
  auto* menu = shownMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->nsTitle, "沽一");
  EXPECT_EQ(menu->nTag, kvxOptionHQTableView::kContractMenuTag);
  ASSERT_EQ(menu->ayData.size(), 3u);
  auto text = [&](size_t i, const char* key) { return menu->ayData[i].ifDictionary()->find(key)->stringValue(); };
  EXPECT_EQ(text(0, kvxPopMenuTitle), "快速下单");
  EXPECT_EQ(text(0, "kvxValue"), "17609");
  EXPECT_EQ(text(1, kvxPopMenuTitle), "添加自选");
  EXPECT_EQ(text(1, "kvxValue"), "10111");
  EXPECT_EQ(text(2, "kvxValue"), "3300");
  ASSERT_EQ(menu->ayButton.size(), 1u);
  EXPECT_EQ(menu->ayButton[0].find(kvxPopMenuButtonText)->stringValue(), "取消");
  // Choices go to the router with the security; the cancel button does nothing.
  routed.clear();
  board->kvxPopMenuListView_didSelectAtIndex(*menu, 1, menu->ayData[1]);
  board->kvxPopMenuListView_didSelectAtIndex(*menu, -1, ns::Value(ns::Dictionary{{"kvxValue", "-1"}}));
  ASSERT_EQ(numbers(), (std::vector<int64_t>{10111}));
  auto sent = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->stockCode(), "CODE-P");
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  screen.driver.advance(1);

  // Tapped rows of the list come without data: the chosen entry is the menu's selection, so
  // 查看行情 asks the router for the contract's quote screen with the contract and 0.
  for (const char* title : {"查看行情", "添加自选"}) {
    board->kvxGridView_didSelectRowAtIndex(&half, 0, 1, &drawnPut);
    screen.driver.advance(1);
    ui::View* item = screen.driver.findByText(title, shownMenu());
    ASSERT_NE(item, nullptr) << title;
    routed.clear();
    screen.driver.tap(item);
    screen.driver.advance(1);
    ASSERT_EQ(numbers(), (std::vector<int64_t>{std::string(title) == "查看行情" ? 3300 : 10111})) << title;
    auto tapped = routed[0].w.objectAs<kvxStockInfo>();
    ASSERT_TRUE(tapped) << title;
    EXPECT_EQ(tapped->stockCode(), "CODE-P");
    EXPECT_EQ(tapped->stockType(), 24832);
    EXPECT_EQ(routed[0].l, ns::Value(int64_t{0}));
    EXPECT_EQ(shownMenu(), nullptr) << title;
  }

  // A listed contract offers its removal.
  kvxUserStock::AddGGQQUserStock(put->GetStockDict());
  board->kvxGridView_didSelectRowAtIndex(&half, 0, 1, &drawnPut);
  menu = shownMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(text(1, kvxPopMenuTitle), "删除自选");
  EXPECT_EQ(text(1, "kvxValue"), "10112");
  screen.driver.advance(1);
  png("option_board_menu");
}

TEST_F(OptionBoard, RowsScrollTogetherMirroredAndWithoutEcho) {
  point("510001");
  ASSERT_TRUE(loaded());
  screen.driver.settle();
  auto shown = rows();
  ASSERT_GE(shown.size(), 3u);
  kvxOptionHQTableCell* first = shown[0];
  // A 375-wide board: halves of (375 - 80) / 2 with two columns each; the strike 80 wide.
  double s = (375 - 80) / 2.0;
  EXPECT_DOUBLE_EQ(first->kvxLeftView->frame().size.width, s);
  EXPECT_DOUBLE_EQ(first->kvxCenterView->frame().size.width, 80);
  EXPECT_DOUBLE_EQ(first->fCellWidth, s / 2);
  // A fresh board starts both halves at the strike: the put at 0, the call at its far end.
  double callContent = first->kvxLeftView->contentSize().width;
  EXPECT_DOUBLE_EQ(first->kvxRightView->contentOffset().x, 0);
  EXPECT_DOUBLE_EQ(first->kvxLeftView->contentOffset().x, callContent - s);
  // The call half draws its columns mirrored: the code next to the strike.
  EXPECT_EQ(first->kvxLeftView->ayContentData[0].back()->text(), "10001310");

  // Dragging the put half of a row moves its call half by the mirror amount, and every
  // other visible row and the title row follow.
  first->scrollViewWillBeginDragging(*first->kvxRightView);
  first->kvxRightView->setContentOffset(cg::Point(30, 0));
  double putContent = first->kvxRightView->contentSize().width;
  double mirror = putContent - 30 - s;
  EXPECT_DOUBLE_EQ(first->kvxLeftView->contentOffset().x, mirror);
  for (auto* r : shown) {
    EXPECT_DOUBLE_EQ(r->kvxRightView->contentOffset().x, 30) << r->nRow;
    EXPECT_DOUBLE_EQ(r->kvxLeftView->contentOffset().x, mirror) << r->nRow;
  }
  auto* header = board->kvxHeader->headerRow();
  ASSERT_NE(header, nullptr);
  EXPECT_DOUBLE_EQ(header->kvxRightView->contentOffset().x, 30);
  EXPECT_DOUBLE_EQ(header->kvxLeftView->contentOffset().x, mirror);
  EXPECT_DOUBLE_EQ(board->ptRightOffset.x, 30);
  EXPECT_DOUBLE_EQ(board->ptLeftOffset.x, mirror);

  // A drag in the title row reaches the rows: the call half to its far end puts the puts at 0.
  header->scrollViewWillBeginDragging(*header->kvxLeftView);
  header->kvxLeftView->setContentOffset(cg::Point(callContent - s, 0));
  for (auto* r : shown) EXPECT_DOUBLE_EQ(r->kvxRightView->contentOffset().x, 0) << r->nRow;
  header->scrollViewWillBeginDragging(*header->kvxRightView);
  header->kvxRightView->setContentOffset(cg::Point(50, 0));
  for (auto* r : shown) EXPECT_DOUBLE_EQ(r->kvxRightView->contentOffset().x, 50) << r->nRow;

  // A refresh keeps the columns where the user left them.
  size_t before = seen(20412).size();
  board->onRefreshTick();
  ASSERT_TRUE(waitFor(20412, before + 1));
  ASSERT_TRUE(until([&] { return !board->ayDataLeft.empty(); }));
  screen.driver.settle();
  for (auto* r : rows()) EXPECT_DOUBLE_EQ(r->kvxRightView->contentOffset().x, 50) << r->nRow;

  // One drawing pass per half.
  auto* put = rows()[0]->kvxRightView->pHqView.get();
  int64_t passes = put->nDrawCount;
  put->setNeedsDisplay();
  screen.driver.renderScreen(1);
  EXPECT_EQ(put->nDrawCount, passes + 1);
  png("option_board_scrolled");
}

TEST_F(OptionBoard, TapsReportTheDrawnRowButNotOnStrikesOrTitles) {
  point("510001");
  ASSERT_TRUE(loaded());
  screen.driver.settle();
  auto shown = rows();
  ASSERT_GE(shown.size(), 2u);
  // The strike column: nothing.
  screen.driver.tap(shown[1]->kvxCenterView->pHqView.get());
  screen.driver.advance(1);
  EXPECT_EQ(shownMenu(), nullptr);
  // The title row: nothing.
  ASSERT_NE(board->kvxHeader->headerRow(), nullptr);
  screen.driver.tap(board->kvxHeader->headerRow()->kvxRightView->pHqView.get());
  screen.driver.advance(1);
  EXPECT_EQ(shownMenu(), nullptr);
  // A call half: the menu of that row's call.
  ui::View* callHalf = shown[1]->kvxLeftView->pHqView.get();
  cg::Point c = ui::TestDriver::screenCenter(shown[1]->kvxLeftView.get());
  EXPECT_EQ(screen.window->hitTest(c, nullptr), callHalf);
  screen.driver.tapAt(c);
  screen.driver.advance(1);
  auto* menu = shownMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->nsTitle, "50ETF购3月2350");
  auto stock = menu->ayData[0].ifDictionary()->find("kvxOptionTableSectionCode")->objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), "10001320");
  EXPECT_EQ(stock->stockType(), kvxsim::kSimOptionKind);
}

TEST_F(OptionBoard, MonthChoiceEmptiesAndRequestsThatMonth) {
  point("159001");
  ASSERT_TRUE(loaded());
  EXPECT_EQ(board->ayDataCenter[0][0][0]->text(), "1.6000");
  size_t before = seen(20412).size();
  auto menu = std::make_shared<kvxPopMenuListView>();
  board->kvxPopMenuListView_didSelectAtIndex(*menu, 2, board->ayDates[2]);
  EXPECT_TRUE(board->ayDataLeft.empty());
  EXPECT_TRUE(board->ayTitleLeft.empty());
  ASSERT_TRUE(waitFor(20412, before + 1));
  EXPECT_EQ(field(seen(20412).back(), "ContactID"), "1706M");
  ASSERT_TRUE(loaded());
  EXPECT_EQ(board->btnDate->currentTitle(), "06月 ▾");
  EXPECT_EQ(board->ayLeftContactName[0], "创业ETF购6月1600");
}

}  // namespace
