/*
 * Fills row cells with hand-made quote dictionaries and checks what they then show: marks,
 * colours, button title, covering text and price flash. quoteRow makes the data and watchRow the
 * cell. Each test fills one cell several times, so a fill must also replace what the last one
 * left. The flash test depends on the order of its fills, because each is compared with the row
 * before it, and on a screen whose clock it moves by hand.
 */
#include "KVXUserStockTableViewCell.h"

#include <gtest/gtest.h>

#include "KVXPriceData.h"
#include "kvxFuctionListObj.h"
#include "kvxThemeColor.h"
#include "kvxUserStockTestSupport_test.h"

namespace {

using namespace std::chrono_literals;

// Sets no "color" entry, so the colours the tests expect must come from the change texts and the
// column switches.
ns::Value rowText(const std::string& text) { return ns::Value(ns::Dictionary{{"value", ns::Value(text)}}); }

// The column entries are wrapped dictionaries, while Stock_Prop and StockType are plain strings.
ns::Dictionary quoteRow(const std::string& code, const std::string& price, const std::string& ratio,
                        const std::string& range, const std::string& prop = "") {
  return ns::Dictionary{{"Name", rowText("名" + code)}, {"Code", rowText(code)},   {"NewPrice", rowText(price)},
                        {"Ratio", rowText(ratio)},     {"Range", rowText(range)}, {"TotalValue", rowText("1.2亿")},
                        {"Stock_Prop", ns::Value(prop)}, {"StockType", ns::Value("4353")}};
}

// The column order matters to the tests: ayLabels[1] is the price, ayLabels[2] the change, and the
// last label, Range, shares its place with the button.
std::shared_ptr<KVXUserStockTableViewCell> watchRow() {
  auto c = std::make_shared<KVXUserStockTableViewCell>("c", std::vector<std::string>{"Name", "NewPrice", "Ratio", "Range"},
                                                       false, true, false);
  c->bUserStock = true;
  c->setFrame(cg::Rect(0, 0, 375, 51));
  return c;
}

// The tolerance of 0.01 is about 2.5 steps of 255 per channel. Alpha is not compared, and a
// missing colour never matches.
bool sameColour(const std::optional<cg::Color>& a, const cg::Color& b) {
  return a && std::abs(a->r - b.r) < 0.01 && std::abs(a->g - b.g) < 0.01 && std::abs(a->b - b.b) < 0.01;
}

// Each mark hangs on a position in the property string, counted from 0: 3 or 4 sets bShowRZBD, 7
// bIsHGT, 8 bIsSGT, 9 the level letter and 13 bIsHSGGT. A string too short for a position leaves
// its mark off. A '0' at position 9 gives level 0, not the character, and the 'B' of one case must
// be gone in the next.
TEST(KVXUserStockTableViewCell, StockPropPositionsSetTheirMarks) {
  struct Case {
    const char* prop;
    bool rzbd, hgt, sgt, hsggt;
    char level;
  } cases[] = {
      {"", false, false, false, false, 0},
      {"0001", true, false, false, false, 0},
      {"00001", true, false, false, false, 0},
      {"00000001", false, true, false, false, 0},
      {"000000001", false, false, true, false, 0},
      {"000000000B", false, false, false, false, 'B'},
      {"00000001100001", false, true, true, true, 0},
      {"00000000000001", false, false, false, true, 0},
  };
  auto c = watchRow();
  for (const auto& k : cases) {
    c->setCellContent(quoteRow("600001", "10.00", "0.10", "1.00%", k.prop), "Range");
    EXPECT_EQ(c->bShowRZBD, k.rzbd) << k.prop;
    EXPECT_EQ(c->bIsHGT, k.hgt) << k.prop;
    EXPECT_EQ(c->bIsSGT, k.sgt) << k.prop;
    EXPECT_EQ(c->bIsHSGGT, k.hsggt) << k.prop;
    EXPECT_EQ(c->cSBLevel, k.level) << k.prop;
    // With both connects the connect mark of Shenzhen is not shown.
    if (k.hsggt) {
      EXPECT_FALSE(c->imgViewSGT->image()) << k.prop;
    }
  }
}

// The colour follows the change even when the title shows another column: "1.2亿" is on the up
// colour and gets no plus sign. Rising Range and Ratio texts gain a "+", zero does not. "--"
// counts as flat although it starts with a minus.
TEST(KVXUserStockTableViewCell, ButtonColourAndTitleFollowTheChange) {
  struct Case {
    const char *ratio, *range, *key, *title;
    int dir;  // 1 up, -1 down, 0 grey
  } cases[] = {
      {"-0.12", "-1.05%", "Range", "-1.05%", -1},
      {"0.35", "2.10%", "Range", "+2.10%", 1},
      {"0.35", "2.10%", "Ratio", "+0.35", 1},
      {"0.35", "2.10%", "TotalValue", "1.2亿", 1},
      {"0.00", "0.00%", "Range", "0.00%", 0},
      {"--", "--", "Range", "--", 0},
      {"", "", "Range", "", 0},
  };
  auto c = watchRow();
  for (const auto& k : cases) {
    c->setCellContent(quoteRow("600001", "10.00", k.ratio, k.range), k.key);
    EXPECT_EQ(c->btnStock->titleForState(ui::ControlStateNormal).value_or(""), k.title) << k.ratio << k.key;
    // A flat row has two greys: the button takes a fixed one, the labels the theme's balance
    // colour.
    cg::Color want = k.dir > 0 ? kvxThemeHQUpColor() : k.dir < 0 ? kvxThemeHQDownColor() : cg::Color::rgb255(170, 170, 170);
    EXPECT_TRUE(sameColour(c->btnStock->backgroundColor(), want)) << k.ratio << k.key;
    cg::Color label = k.dir > 0 ? kvxThemeHQUpColor() : k.dir < 0 ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
    EXPECT_TRUE(sameColour(c->ayLabels[1].second->textColor(), label)) << k.ratio;  // price
    EXPECT_TRUE(sameColour(c->ayLabels[2].second->textColor(), label)) << k.ratio;  // change
  }
  EXPECT_FALSE(c->btnStock->isHidden());
  // The cell is in no window, so layout is run by hand. After it the last column's label is hidden
  // and the button stands alone.
  c->layoutSubviews();
  EXPECT_TRUE(c->ayLabels.back().second->isHidden());
}

// The number after "|" in a column key picks the colouring. Switch 0 keeps the plain text colour,
// here in spite of a change of -0.12.
TEST(KVXUserStockTableViewCell, ColourSwitchesOfTheColumnKeys) {
  auto c = std::make_shared<KVXUserStockTableViewCell>("c", std::vector<std::string>{"Name", "NewPrice|0", "Ratio|2"},
                                                       false, true, false);
  auto row = quoteRow("600001", "10.00", "-0.12", "-1.05%");
  c->setCellContent(row, "Range");
  EXPECT_TRUE(sameColour(c->ayLabels[1].second->textColor(), kvxThemeTextColorLabel()));
  c->setContent(row);
  EXPECT_TRUE(sameColour(c->ayLabels[1].second->textColor(), kvxThemeTextColorLabel()));
  // The general fill: switch 2 takes the colour of the column's own sign.
  row.set("Ratio", rowText("0.50"));
  // With opposite signs the sources can be told apart: the price, without a switch, follows Ratio
  // "0.50" and is up, while "Range|2" follows its own "-1.00%" and is down.
  row.set("Range", rowText("-1.00%"));
  c->setShowColKeys({"Name", "NewPrice", "Range|2"});
  c->setContent(row);
  EXPECT_TRUE(sameColour(c->ayLabels[1].second->textColor(), kvxThemeHQUpColor()));
  EXPECT_TRUE(sameColour(c->ayLabels[2].second->textColor(), kvxThemeHQDownColor()));
}

TEST(KVXUserStockTableViewCell, NoDataShowsTheKeyTextAndClearsNameAndCode) {
  auto c = watchRow();
  // Filled first, so the empty texts below prove clearing and not just a fresh cell.
  c->setCellContent(quoteRow("600001", "10.00", "0.10", "1.00%"), "Range");
  EXPECT_EQ(c->lbStockCode->text(), "600001");
  c->setCellContent(std::nullopt, "暂无");
  EXPECT_FALSE(c->pLabelInfo->isHidden());
  EXPECT_EQ(c->pLabelInfo->text(), "暂无");
  EXPECT_EQ(c->lbStockName->text(), "");
  EXPECT_EQ(c->lbStockCode->text(), "");
  EXPECT_FALSE(c->CancelQuickSellShow());
  c->hideUtilityButtonsAnimated(true);
  c->HiddenQuickSell(true);
}

TEST(KVXUserStockTableViewCell, FlashesOnlyForTheSameCodeAtANewPrice) {
  uitest::Screen screen;
  // With the switch off no flash would run, so the test stops here instead of failing further
  // down.
  ASSERT_TRUE(kvxFuctionListObj::getShareInstance()->bUserCellColorFlush());
  auto c = watchRow();
  screen.window->addSubview(c);
  // The first fill has no earlier price to compare with, so nothing flashes.
  c->setCellContent(quoteRow("600001", "10.50", "0.10", "1.00%"), "Range");
  EXPECT_EQ(c->lastFlashImage, "");
  c->setCellContent(quoteRow("600001", "10.52", "0.12", "1.20%"), "Range");
  EXPECT_EQ(c->lastFlashImage, "kvxflushup");
  EXPECT_TRUE(c->bIsAnimation);
  EXPECT_FALSE(c->imgViewFlush->isHidden());
  // The fade takes a second; then the flash view goes away.
  screen.driver.advance(0.9);
  EXPECT_TRUE(c->bIsAnimation);
  // 0.9 and 0.2 make 1.1 seconds, just past the end of the fade.
  screen.driver.advance(0.2);
  EXPECT_FALSE(c->bIsAnimation);
  EXPECT_TRUE(c->imgViewFlush->isHidden());
  // The name outlasts the animation, so it is emptied by hand before each check that no flash ran.
  c->lastFlashImage.clear();
  c->setCellContent(quoteRow("000001", "9.00", "0.12", "1.20%"), "Range");  // another security
  EXPECT_EQ(c->lastFlashImage, "");
  // Compared with the 9.00 of the fill before, which did not flash but still became the new base.
  c->setCellContent(quoteRow("000001", "8.99", "0.12", "1.20%"), "Range");
  EXPECT_EQ(c->lastFlashImage, "kvxflushdown");
  // Lets the flash end, so that one still running cannot be why the next fill starts none.
  screen.driver.advance(1.1);
  c->lastFlashImage.clear();
  c->setCellContent(quoteRow("000001", "8.99", "0.12", "1.20%"), "Range");  // same price
  EXPECT_EQ(c->lastFlashImage, "");
}

}  // namespace
