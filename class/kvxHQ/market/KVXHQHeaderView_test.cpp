// The header row of index tiles: direction colours and arrows, the grey back colour, grid
// and strip layouts, the page indicator, "--" for missing texts and the tap hand-off.
#include "KVXHQHeaderView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kvxAppRoutes.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

// Builds a row in the shape the tiles read: the five texts as cells with "value", but StockType
// and StockCommMode as plain texts, since a cell there would read as 0.
ns::Value hqTile(const std::string& name, const std::string& code, const std::string& price, const std::string& change,
                 const std::string& rate, const std::string& kind = "4352") {
  auto cell = [](const std::string& v) { return ns::Value(ns::Dictionary{{"value", v}}); };
  return ns::Value(ns::Dictionary{{"Name", cell(name)},   {"Code", cell(code)},    {"NewPrice", cell(price)},
                                  {"Ratio", cell(change)}, {"Range", cell(rate)}, {"StockType", kind},
                                  {"StockCommMode", "2"}});
}

// Compares the three colour channels with a small tolerance; alpha is not looked at.
bool sameColour(const cg::Color& a, const cg::Color& b) {
  return std::abs(a.r - b.r) < 0.01 && std::abs(a.g - b.g) < 0.01 && std::abs(a.b - b.b) < 0.01;
}

// Writes a picture only if pngPath gives a path for the name; without one the tests run the same
// and leave no file.
void hqWritePng(ui::TestDriver& driver, const std::string& name) {
  if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
}

class HQHeaderViewTest : public ::testing::Test {
 protected:
  // The tap test's router handler captures local variables by reference, so it must be gone once
  // the test body has ended.
  void TearDown() override { kvxResetAppRoutesForTests(); }
  // Adds a row 375 wide and lays it out at once, so the tiles have frames when it returns. Further
  // rows in one test land on the same spot, above the earlier ones.
  std::shared_ptr<KVXHQHeaderView> place(int64_t count, bool back, bool arrow, int64_t type, double height) {
    auto row = std::make_shared<KVXHQHeaderView>("c", count, back, arrow, type, 0);
    row->setFrame(cg::Rect(0, 40, 375, height));
    screen.window->addSubview(row);
    screen.window->layoutIfNeeded();
    return row;
  }
  uitest::Screen screen;
};

// Runs the rules for direction through the visible result: colour, arrow and detail text.
TEST_F(HQHeaderViewTest, DirectionColoursAndArrows) {
  struct Case {
    const char* change;
    // "-0.00" and "-0" carry a minus sign but are zero, "0.000001" lies exactly on the tolerance,
    // and the empty text is shown as "--".
    int dir;
  } cases[] = {{"-0.00", 0}, {"-0", 0}, {"-.-", 0}, {"--", 0}, {"", 0}, {"0.000001", 0},
               {"12.5", 1},  {"+3", 1}, {"-0.01", -1}, {"-7", -1}};
  // All cases go through the same row, so each must also replace the colour and arrow left by the
  // one before.
  auto row = place(3, false, true, 0, 90);
  for (const auto& c : cases) {
    ns::Array content{hqTile("上证", "1A0001", "3000.00", c.change, "1%")};
    row->setContent(&content);
    auto* tile = row->tileWithTag(1000);
    const cg::Color want = c.dir == 0 ? kvxThemeHQBalanceColor() : c.dir < 0 ? kvxThemeHQDownColor() : kvxThemeHQUpColor();
    EXPECT_TRUE(sameColour(tile->lbRate->textColor(), want)) << c.change;
    const std::string prefix = c.dir > 0 ? "▲" : c.dir < 0 ? "▼" : "";
    EXPECT_EQ(tile->lbRate->text(), prefix + "3000.00") << c.change;
    EXPECT_EQ(tile->lbDetail->text(), std::string(*c.change ? c.change : "--") + "  1%") << c.change;
  }
  // Without arrows the price stands alone.
  auto plain = place(3, false, false, 0, 90);
  ns::Array content{hqTile("a", "b", "1", "2", "3")};
  plain->setContent(&content);
  EXPECT_EQ(plain->tileWithTag(1000)->lbRate->text(), "1");
}

// Two entries for three tiles: one unchanged, one down, and one left without content.
TEST_F(HQHeaderViewTest, BackColourModeGreyWhenUnchangedWithWhiteTexts) {
  auto row = place(3, true, true, 0, 90);
  ns::Array content{hqTile("上证", "1A0001", "3000", "0.00", "0.00%"), hqTile("深证", "2A01", "9", "-1", "-1%")};
  row->setContent(&content);
  auto* flat = row->tileWithTag(1000);
  EXPECT_TRUE(sameColour(*flat->backgroundColor(), colorWithKvxRGBStr(std::string_view("170,170,170"))));
  EXPECT_TRUE(sameColour(flat->lbRate->textColor(), cg::Color::white()));
  EXPECT_TRUE(sameColour(flat->lbDetail->textColor(), cg::Color::white()));
  EXPECT_TRUE(sameColour(*row->tileWithTag(1001)->backgroundColor(), kvxThemeHQDownColor()));
  // A tile beyond the content reads "--".
  EXPECT_EQ(row->tileWithTag(1002)->lbIndustry->text(), "--");
  EXPECT_EQ(row->tileWithTag(1002)->lbRate->text(), "--");
  hqWritePng(screen.driver, "hq_header_backcolour");
}

// Seven tiles leave two places of the last grid row empty.
TEST_F(HQHeaderViewTest, SevenTilesInAGridMakeThreeRows) {
  const double H = 250;
  auto row = place(7, false, true, 0, H);
  ns::Array content;
  for (int i = 0; i < 7; ++i) content.push_back(hqTile("指数" + std::to_string(i), "C" + std::to_string(i), "10", i % 2 ? "-1" : "1", "1%"));
  row->setContent(&content);
  screen.window->layoutIfNeeded();
  // The 16 across are four gaps of 4 around three columns. The 16 down are the top, the bottom and
  // two gaps between three rows, so t is 78.
  const double w = (375.0 - 16) / 3, t = (H - 16) / 3;
  // Tags run along the rows, so steps of three stay in the first column.
  for (int tag : {1000, 1003, 1006}) {
    auto f = row->tileWithTag(tag)->frame();
    EXPECT_DOUBLE_EQ(f.origin.x, 4) << tag;
    EXPECT_DOUBLE_EQ(f.size.height, t) << tag;
  }
  // Two tiles of 78, two gaps of 4 and the top margin of 4 put the third row at 168.
  EXPECT_DOUBLE_EQ(row->tileWithTag(1006)->frame().origin.y, 2 * t + 8 + 4);
  EXPECT_DOUBLE_EQ(row->tileWithTag(1001)->frame().origin.x, w + 8);
  // No separator on the third column.
  EXPECT_FALSE(row->tileWithTag(1002)->pLineView);
  EXPECT_TRUE(row->tileWithTag(1000)->pLineView);
  hqWritePng(screen.driver, "hq_header_grid7");
}

// Four tiles are the smallest strip with a second page; three show no indicator.
TEST_F(HQHeaderViewTest, StripPagesByThree) {
  auto four = place(4, false, true, 1, 90);
  ASSERT_TRUE(four->scrollView && four->pageControl);
  EXPECT_EQ(four->pageControl->numberOfPages(), 2);
  EXPECT_FALSE(four->pageControl->isHidden());
  const double w = (375.0 - 16) / 3;
  // Four tiles and five gaps, about 498.7, which is wider than the row and so can scroll.
  EXPECT_DOUBLE_EQ(four->scrollView->contentSize().width, w * 4 + 4 * 5);
  ns::Array content;
  for (int i = 0; i < 4; ++i) content.push_back(hqTile("S" + std::to_string(i), "C" + std::to_string(i), "1", "1", "1%"));
  four->setContent(&content);
  hqWritePng(screen.driver, "hq_header_strip4");
  // Scrolls to the far end by code. No drag ends here, so the page indicator is updated by the
  // explicit call that follows.
  four->scrollView->setContentOffset(cg::Point(four->scrollView->contentSize().width - 375, 0));
  four->setPageControlShow();
  EXPECT_EQ(four->pageControl->currentPage(), 1);
  auto three = place(3, false, true, 1, 90);
  EXPECT_TRUE(three->pageControl->isHidden());
  // A count of 0 falls back to three tiles.
  EXPECT_EQ(std::make_shared<KVXHQHeaderView>("z", 0)->nTotalCount, 3);
}

// Taps the second tile before and after the row has content, then checks what null content leaves
// behind.
TEST_F(HQHeaderViewTest, TapSendsTheTileAndTheRowsSecurities) {
  std::vector<std::pair<int64_t, ns::Value>> sent;
  ns::Value wSent;
  kvxSetRouterHandler([&](int64_t m, const ns::Value& w, const ns::Value& l) {
    sent.push_back({m, l});
    wSent = w;
  });
  auto row = place(3, false, true, 0, 90);
  // An empty tile still sends its (empty) security.
  screen.driver.tap(row->tileWithTag(1001));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(wSent.objectAs<kvxStockInfo>()->stockCode(), "--");
  // The second entry has its own type, 4608, so the check below shows that the record comes from
  // the tapped tile and not from the first.
  ns::Array content{hqTile("上证", "1A0001", "1", "1", "1"), hqTile("深证", "2A01", "1", "1", "1", "4608")};
  row->setContent(&content);
  screen.driver.tap(row->tileWithTag(1001));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].first, 12051);
  auto stock = wSent.objectAs<kvxStockInfo>();
  EXPECT_EQ(stock->stockCode(), "2A01");
  EXPECT_EQ(stock->stockType(), 4608);
  EXPECT_EQ(stock->stockCommMode(), 2);
  // The list holds both rows of the content, not just the tapped one.
  EXPECT_EQ(sent[1].second.array().size(), 2u);
  // Empty content keeps the last securities.
  row->setContent(nullptr);
  EXPECT_EQ(row->sendStockArray.size(), 2u);
  auto records = KVXHQHeaderView::getSendStockArray(row->sendStockArray);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].objectAs<kvxStockInfo>()->stockName(), "深证");
}

}  // namespace
