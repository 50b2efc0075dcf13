// The home rows: the main functions and their taps, the section header, the morning-meeting
// audio and activity rows, and the wealth product's figures, marks and risk texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "PLWAButton.h"
#include "PLWAButtonSetting.h"
#include "PLWAFinacingCells.h"
#include "PLWAFinacingLCCell.h"
#include "PLWALayout.h"
#include "PLWASettings.h"
#include "PLWATestSupport_test.h"
#include "PLWATheme.h"
#include "kvxSelector.h"
#include "kvx_testing.h"
#include "ui/Layer.h"
#include "ui/TestDriver.h"

namespace {

using plwatest::RectsNear;

// Reads in binary so that pictures arrive byte for byte. A file that can't be opened gives an
// empty string and no failure here; the test that needs the content is the one to fail.
std::string plwaRowSource(const std::string& relative) {
  std::ifstream in(kvx::testing::sourceDir() / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The id is passed as text so that a test can also give one that is not a number, such as "abc".
// The default picture is among those the fixture writes into the bundle.
PLWAConfigItemDetailPtr plwaRowItem(const std::string& id, const std::string& title, const std::string& img = "plwa_func_news") {
  auto item = std::make_shared<PLWAConfigItemDetail>();
  item->setFuncId(ns::Value(id));
  item->setFuncType(ns::Value("1"));
  item->setTitle(ns::Value(title));
  item->setDefImg(ns::Value(img));
  return item;
}

// Gives the buttons in subview order, which need not be left to right after a refill. The pointers
// own nothing: once a refill has dropped a button, its pointer may be compared but not followed.
std::vector<PLWAButton*> plwaRowButtons(ui::View& strip) {
  std::vector<PLWAButton*> out;
  for (const auto& v : strip.subviews())
    if (auto* b = dynamic_cast<PLWAButton*>(v.get())) out.push_back(b);
  return out;
}

// Every test gets a new fixture, and with it a bundle filled from the source tree. The rows look
// pictures and colours up by name, so the files have to be written before refresh() and before a
// test builds its first row.
struct HomeCellsTest : ::testing::Test {
  kvxRegistryScope registry;
  plwatest::Bundle bundle;
  void SetUp() override {
    for (const char* file : {"PLWASettings.plist", "PLWAWhiteColor.strings", "PLWABlackColor.strings"})
      bundle.write(file, plwaRowSource(std::string("resources/") + file));
    for (const char* pic : {"icon_z", "icon_klq", "icon_jjfs", "hq_chyp_icon", "activeLeft", "activeRight", "plwa_func_news"})
      bundle.write(std::string("image/") + pic + "@2x.png", plwaRowSource(std::string("resources/image/") + pic + "@2x.png"));
    plwatest::Bundle::refresh();
  }
};

// --- main functions ------------------------------------------------------------------------

TEST_F(HomeCellsTest, FourItemsAQuarterOfTheWidthEachAndRefillsKeepFour) {
  plwatest::Screen screen;
  PLWAFinacingMainFlatCell cell;
  std::vector<PLWAConfigItemDetailPtr> items{plwaRowItem("1", "资讯"), plwaRowItem("2", "龙虎榜"), plwaRowItem("3", "搜股票"),
                                             plwaRowItem("4", "综合排名")};
  cell.setItems(items);
  // The second fill is the point of this test: a setItems that only added buttons would leave
  // eight.
  cell.setItems(items);
  auto buttons = plwaRowButtons(*cell.bgScrollView());
  ASSERT_EQ(buttons.size(), 4u);
  // A quarter of 375 is 93.75, so the buttons start at 0, 93.75, 187.5 and 281.25.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(RectsNear("button", "expected", buttons[i]->frame(), cg::Rect(93.75 * double(i), 0, 93.75, 128)));
  EXPECT_EQ(buttons[2]->tag(), 3);
  EXPECT_EQ(PLWAButtonSetting::normalTitle(*buttons[2]).value_or(""), "搜股票");
  EXPECT_EQ(PLWAButtonSetting::normalTitleColor(*buttons[2]), PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
  // The corner mark stays above the strip and takes its touches.
  EXPECT_TRUE(cell.cornerMark()->isUserInteractionEnabled());
  EXPECT_TRUE(RectsNear("mark", "expected", cell.cornerMark()->frame(), cg::Rect(0, 0, 30, 30)));
  // An empty list clears the strip. The corner mark belongs to the content view and not to the
  // strip, so it has to outlive this.
  cell.setItems({});
  EXPECT_TRUE(plwaRowButtons(*cell.bgScrollView()).empty());
  EXPECT_TRUE(cell.cornerMark()->superview());
}

TEST_F(HomeCellsTest, ATapReportsTheFirstItemOfItsNumber) {
  // Two items share the number 7, and "abc" and "0" both come to 0. All four still get a button of
  // their own: an equal tag must not merge them.
  PLWAFinacingMainFlatCell cell;
  std::vector<PLWAConfigItemDetailPtr> items{plwaRowItem("7", "甲"), plwaRowItem("abc", "乙"), plwaRowItem("7", "丙"),
                                             plwaRowItem("0", "丁")};
  cell.setItems(items);
  auto buttons = plwaRowButtons(*cell.bgScrollView());
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[1]->tag(), 0);  // a function number that is no number
  // No block: nothing happens.
  cell.selectItem(*buttons[0]);
  std::vector<std::string> heard;
  cell.setSelectedBlock([&](const PLWAConfigItemDetailPtr& item) { heard.push_back(item->title().stringValue()); });
  // Buttons 0 and 2 carry tag 7 and report 甲, the first 7; buttons 1 and 3 carry tag 0 and report
  // 乙, which comes before 丁. The size check also shows that a number found twice is reported once.
  struct Case {
    size_t button;
    const char* reported;
  } cases[] = {{0, "甲"}, {2, "甲"}, {1, "乙"}, {3, "乙"}};
  for (const auto& c : cases) {
    heard.clear();
    // selectItem is called directly, so this covers the lookup alone; the next test sends real
    // touches.
    cell.selectItem(*buttons[c.button]);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], c.reported);
  }
}

// An answer reloads the row while a finger is down on 龙虎榜: the tap reaches the new list's
// item of that number (its button stayed, with the new title).
TEST_F(HomeCellsTest, ATapUnderWayWhenTheRowIsFilledAgainReachesTheNewItem) {
  plwatest::Screen screen;
  auto cell = std::make_shared<PLWAFinacingMainFlatCell>();
  cell->setFrame(cg::Rect(0, 200, 375, 128));
  auto first = std::vector<PLWAConfigItemDetailPtr>{plwaRowItem("1", "资讯"), plwaRowItem("2", "龙虎榜"),
                                                    plwaRowItem("3", "搜股票"), plwaRowItem("4", "综合排名")};
  cell->setItems(first);
  screen.window->addSubview(cell);
  std::vector<PLWAConfigItemDetailPtr> heard;
  cell->setSelectedBlock([&](const PLWAConfigItemDetailPtr& item) { heard.push_back(item); });
  auto buttons = plwaRowButtons(*cell->bgScrollView());
  ASSERT_EQ(buttons.size(), 4u);
  screen.driver.settle();  // laid out: the strip takes touches
  // The second button is used because its centre is well clear of the corner mark, which would
  // swallow a touch on the first one's corner.
  auto touch = screen.driver.touchDown(ui::TestDriver::screenCenter(buttons[1]));
  auto next = std::vector<PLWAConfigItemDetailPtr>{plwaRowItem("1", "资讯"), plwaRowItem("2", "龙虎榜单"),
                                                   plwaRowItem("5", "新股"), plwaRowItem("4", "综合排名")};
  // The refill comes between touch down and touch up. Number 2 stays with a new title, 3 leaves
  // and 5 takes its column.
  cell->setItems(next);
  screen.driver.touchUp(touch);
  screen.driver.settle();
  ASSERT_EQ(heard.size(), 1u);
  // Compares pointers, not numbers: first[1] also has number 2, so only identity shows that the
  // tap was answered from the new list.
  EXPECT_EQ(heard[0], next[1]);
  auto now = plwaRowButtons(*cell->bgScrollView());
  ASSERT_EQ(now.size(), 4u);
  // The same object must still be there. A new button with the same tag would look right but would
  // not have the touch that began on the old one.
  EXPECT_EQ(now[1], buttons[1]);
  EXPECT_EQ(PLWAButtonSetting::normalTitle(*now[1]).value_or(""), "龙虎榜单");
  // The function that left took its button along; the new one has its own in its place.
  for (auto* b : now) EXPECT_NE(b->tag(), 3);
  // Looked up by tag, since a button added late may stand anywhere among the subviews. Its frame
  // must be the third column, 2 × 93.75 = 187.5.
  auto fresh = std::find_if(now.begin(), now.end(), [](PLWAButton* b) { return b->tag() == 5; });
  ASSERT_NE(fresh, now.end());
  EXPECT_TRUE(RectsNear("new", "expected", (*fresh)->frame(), cg::Rect(187.5, 0, 93.75, 128)));
}

TEST_F(HomeCellsTest, RowSizesOnTheScreenHeights) {
  // At heights 568 and 667 the rows take the first and the second figure of their scaled pair. The
  // values for 812 agree with the second figure times 812/667, fraction dropped: 128 gives 155.8
  // and so 155, 15 gives 18.3 and so 18.
  struct Case {
    plwatest::ScreenSize size;
    double main, image, gap, header, voice, iconY, activity, product;
  } cases[] = {
      {{320, 568, "568"}, 109, 42, 12, 37, 42, 12, 59, 93},
      {{375, 667, "667"}, 128, 50, 15, 44, 50, 16, 70, 110},
      {{375, 812, "812"}, 155, 60, 18, 53, 60, 21, 85, 133},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.name);
    // Has to come before any row is built, because the constructors read the screen's measures and
    // don't follow a later change.
    plwatest::useScreenSize(c.size);
    EXPECT_EQ(PLWAFinacingMainFlatCell::rowHeight(), c.main);
    PLWAFinacingMainFlatCell cell;
    cell.setItems({plwaRowItem("1", "资讯")});
    auto* b = plwaRowButtons(*cell.bgScrollView())[0];
    // The picture keeps the side the button was made with, though setItems then stretches the
    // button to a quarter of the width and the full row height.
    EXPECT_EQ(b->imgeFrame().size.width, c.image);
    EXPECT_EQ(b->imgTitleInterval(), c.gap);
    EXPECT_EQ(PLWAFinacingHeaderCell::rowHeight(), c.header);
    PLWAFinacingHeaderCell header;
    EXPECT_EQ(header.separator()->frame().origin.y, c.header - 1);
    EXPECT_EQ(PLWAFinacingVoiceCell::rowHeight(), c.voice);
    PLWAFinacingVoiceCell voice;
    // The icon is 18 high on every screen and centred: (42 - 18) / 2 = 12, (50 - 18) / 2 = 16 and
    // (60 - 18) / 2 = 21.
    EXPECT_EQ(voice.cellImgView()->frame().origin.y, c.iconY);
    EXPECT_EQ(PLWAFinacingActivityCell::rowHeight(), c.activity);
    EXPECT_EQ(PLWAFinacingLCCell::rowHeight(), c.product);
  }
}

TEST_F(HomeCellsTest, TheHeaderRow) {
  PLWAFinacingHeaderCell cell;
  cell.titleLb()->setText("个股雷达");
  EXPECT_EQ(cell.titleLb()->text(), "个股雷达");
  EXPECT_EQ(cell.titleLb()->font().isBold(), true);
  EXPECT_NEAR(cell.titleLb()->frame().origin.x, 4 + 0.04 * 375, 1e-9);
  EXPECT_EQ(cell.moreHint()->currentTitle(), "更多");
  EXPECT_FALSE(cell.moreHint()->isEnabled());  // the row's tap is the owner's
  EXPECT_EQ(cell.accentBar()->backgroundColor(), PLWAThemeColorOfType(PLWAColorTypeMeGoldColor));
  // Centred in a row of 44: (44 - 20) / 2 = 12.
  EXPECT_TRUE(RectsNear("bar", "expected", cell.accentBar()->frame(), cg::Rect(0, 12, 4, 20)));
}

TEST_F(HomeCellsTest, TheAudioTitleRollsOnlyWhenTooWide) {
  plwatest::Screen screen;
  PLWAFinacingVoiceCell cell;
  EXPECT_EQ(cell.mainTitleLb()->text(), "晨会音频");
  EXPECT_EQ(cell.titleLb()->text(), "晨会音频");
  EXPECT_TRUE(cell.labelBgView()->clipsToBounds());
  // The constructor has already set a short title with rolling switched on, so the switch alone
  // must not start the animation.
  EXPECT_FALSE(cell.titleLb()->layer()->animationForKey(PLWALabel::kRollAnimationKey));
  cell.titleLb()->setText("晨会纪要：稳增长政策加码，关注基建与消费龙头，外资持续流入，蓝筹估值修复");
  auto rolling = cell.titleLb()->layer()->animationForKey(PLWALabel::kRollAnimationKey);
  ASSERT_TRUE(rolling);
  // The label itself grows past the strip, which is why the strip has to clip.
  EXPECT_GT(cell.titleLb()->frame().size.width, cell.labelBgView()->frame().size.width);
  // Going back to a short title must remove the animation, or a reused row would go on rolling a
  // text that fits.
  cell.titleLb()->setText("晨会纪要");
  EXPECT_FALSE(cell.titleLb()->layer()->animationForKey(PLWALabel::kRollAnimationKey));
}

// The title's strip is an opaque, whole-point place of the table's colour (all a step of the
// rolling redraws), which lets the selection's colour through while the row shows selected.
TEST_F(HomeCellsTest, TheAudioTitlesStripIsOpaqueButShowsTheSelection) {
  plwatest::Screen screen;
  PLWAFinacingVoiceCell cell;
  const cg::Rect strip = cell.labelBgView()->frame();
  // Checks all four numbers, since one fractional edge is enough for a blended border. At 375
  // points they come to 127, 0, 208 and 50.
  for (double v : {strip.origin.x, strip.origin.y, strip.size.width, strip.size.height})
    EXPECT_EQ(v, std::round(v)) << "strip " << strip.origin.x << "," << strip.origin.y << " " << strip.size.width;
  // The strip ends at 335 and the limit is 375 - 33 = 342.
  EXPECT_LE(cell.labelBgView()->frame().maxX(), PLWAScreenWidth() - 33);  // the disclosure indicator's room
  const cg::Color row = PLWAThemeColorOfType(PLWAColorTypeBgColor);
  EXPECT_EQ(cell.labelBgView()->backgroundColor(), row);
  // Highlighting has to switch the strip as selecting does, or the title would sit in a patch of
  // the plain row colour while a finger is down.
  cell.setHighlighted(true);
  EXPECT_EQ(cell.labelBgView()->backgroundColor(), cg::Color::clear());
  cell.setHighlighted(false);
  EXPECT_EQ(cell.labelBgView()->backgroundColor(), row);
  cell.setSelected(true);
  EXPECT_EQ(cell.labelBgView()->backgroundColor(), cg::Color::clear());
  cell.setSelected(false);
  // Set only after the row is deselected, so the strip starts from the row's colour. It shows that
  // the strip follows what is displayed and not the bare highlighted flag.
  cell.selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell.setHighlighted(true);  // no selection shows: the strip stays
  EXPECT_EQ(cell.labelBgView()->backgroundColor(), row);
}

TEST_F(HomeCellsTest, TheActivityRowIsFixed) {
  PLWAFinacingActivityCell cell;
  EXPECT_EQ(cell.contentLb()->text(), "有福同享：跟我一起瓜分这25万话费吧！");
  EXPECT_EQ(cell.contentLb()->numberOfLines(), 2);
  EXPECT_TRUE(cell.leftImgView()->image());
  EXPECT_TRUE(cell.rightImgView()->image());
  // The picture comes to about x = 318 and y = 11.5; the 0.02667 margin makes x fractional, hence
  // a comparison with tolerance.
  EXPECT_TRUE(RectsNear("right", "expected", cell.rightImgView()->frame(),
                        cg::Rect(375 - 47 - 0.02667 * 375, (70 - 47) / 2.0, 47, 47)));
}

// --- wealth products -----------------------------------------------------------------------

TEST_F(HomeCellsTest, TheYieldIsCutToTwoDecimals) {
  // The cut goes downwards, not towards zero: -1.234 gives -1.24. "0.57" guards the arithmetic, as
  // 0.57 × 100 is slightly below 57 in a double and a plain floor would show 0.56. An empty value
  // and a text that is no number both read as zero.
  struct Case {
    ns::Value rate;
    const char* text;
  } cases[] = {{ns::Value("5.678"), "5.67%"}, {ns::Value("0.57"), "0.57%"}, {ns::Value("-1.234"), "-1.24%"},
               {ns::Value(), "0.00%"},        {ns::Value(4.85), "4.85%"},  {ns::Value("abc"), "0.00%"}};
  for (const auto& c : cases) EXPECT_EQ(PLWAFinacingLCCell::yieldText(c.rate), c.text) << c.rate.description();
  // The "%" is drawn smaller than the figures.
  auto text = PLWAFinacingLCCell::yieldAttributedText("5.67%");
  // In "5.67%" index 0 is a figure and index 4 the percent sign. Both fonts are asserted first
  // because the next lines dereference them.
  ASSERT_TRUE(text.attributesAt(0).font && text.attributesAt(4).font);
  EXPECT_LT(text.attributesAt(4).font->pointSize(), text.attributesAt(0).font->pointSize());
  EXPECT_TRUE(text.attributesAt(0).font->isBold());
}

TEST_F(HomeCellsTest, TheMinimumPurchase) {
  // The unit changes at 10000 (万) and is 亿 at 100000000. Decimals appear only when the division
  // leaves a rest: 10000 gives 1万, 15000 gives 1.50万. An empty amount counts as 0.
  struct Case {
    ns::Value amount;
    const char* text;
  } cases[] = {{ns::Value("1000"), "1000元起购"},
               {ns::Value("10000"), "1万元起购"},
               {ns::Value("15000"), "1.50万元起购"},
               {ns::Value("100000000"), "1亿元起购"},
               {ns::Value(), "0元起购"}};
  for (const auto& c : cases) EXPECT_EQ(PLWAFinacingLCCell::minMoneyText(c.amount), c.text);
}

TEST_F(HomeCellsTest, StateMarksAndRiskTexts) {
  // A state can only be read together with its kind: unfeatured state 2 has no icon for kind 2 but
  // icon_klq.png for kind 3. Being featured brings out that icon for kind 1 in state 0 and for
  // kind 2 in state 2, yet changes nothing for kind 3 in state 0. The odd states -1, 9 and 12
  // check the fallback.
  struct Icon {
    int64_t kind, state;
    bool featured;
    const char* icon;
  } icons[] = {
      {1, 0, false, ""},  {1, 0, true, "icon_klq.png"}, {1, 1, true, "icon_klq.png"}, {1, 8, false, ""},
      {1, 3, false, "icon_jjfs.png"}, {1, 4, true, "icon_jjfs.png"}, {1, 5, true, ""}, {1, -1, false, "icon_jjfs.png"},
      {1, 9, false, "icon_jjfs.png"}, {2, 1, false, "icon_klq.png"}, {2, 2, false, ""}, {2, 2, true, "icon_klq.png"},
      {2, 5, true, ""}, {2, 3, false, "icon_jjfs.png"}, {2, 12, false, "icon_jjfs.png"}, {3, 1, false, "icon_klq.png"},
      {3, 2, false, "icon_klq.png"}, {3, 0, true, "icon_jjfs.png"}, {3, 3, true, ""}, {4, 1, true, ""}};
  for (const auto& c : icons)
    EXPECT_EQ(PLWAFinacingLCCell::stateImageName(c.kind, c.state, c.featured), c.icon)
        << c.kind << "/" << c.state << "/" << c.featured;
  // Kinds 1 and 2 count levels from 0, kind 3 from 1 with "无" at the bottom, so level 2 is 中等风险
  // for kind 2 but 低风险 for kind 3. Unlisted levels differ as well: 9 falls to 低风险 for kind 2 and
  // to "--" for kind 3.
  struct Risk {
    int64_t kind, level;
    const char* text;
  } risks[] = {{1, 0, "低风险"},   {1, 1, "中低风险"}, {2, 2, "中等风险"}, {2, 3, "中高风险"}, {1, 4, "高风险"},
               {2, 9, "低风险"},   {3, 1, "无"},       {3, 2, "低风险"},   {3, 3, "中低风险"}, {3, 4, "中等风险"},
               {3, 5, "中高风险"}, {3, 6, "高风险"},   {3, 7, "无"},       {3, 9, "--"},       {3, 0, "--"},
               {4, 1, "--"},       {0, 2, "--"}};
  for (const auto& c : risks) EXPECT_EQ(PLWAFinacingLCCell::riskText(c.kind, c.level), c.text) << c.kind << "/" << c.level;
}

TEST_F(HomeCellsTest, AFillSetsEverythingAnewAndTheFeaturedIdsAreASetting) {
  plwatest::Screen screen;
  // Read before the setting is changed further down; P10001, used in the first fill, has to be in
  // this list for the icon check to hold.
  EXPECT_EQ(PLWAFinacingLCCell::featuredProductIds(), (std::vector<std::string>{"P10001", "P10003", "F20003", "B30002"}));
  auto cell = std::make_shared<PLWAFinacingLCCell>();
  cell->setFrame(cg::Rect(0, 100, 375, PLWAFinacingLCCell::rowHeight()));
  screen.window->addSubview(cell);
  // A row never filled shows a dash, unlike one filled without a rate, which shows 0.00% as
  // checked at the end.
  EXPECT_EQ(cell->incomValueLabel()->text(), "--");
  EXPECT_EQ(cell->incomLabel()->text(), "近3个月收益率");
  EXPECT_EQ(cell->productNameLabel()->numberOfLines(), 2);
  EXPECT_FALSE(cell->productNameLabel()->adjustsFontSizeToFitWidth());
  // Numbers arrive as text. Kind 1, state 1 and a featured id lead to icon_klq.png, and risk 2 of
  // kind 1 to 中等风险.
  cell->setCellDataWithData(ns::Dictionary{{"product_name", ns::Value("示范稳健增利1号")},
                                           {"product_id", ns::Value("P10001")},
                                           {"month_growth_rate", ns::Value("4.85")},
                                           {"min_participate", ns::Value("10000")},
                                           {"product_type_home", ns::Value("1")},
                                           {"product_status", ns::Value("1")},
                                           {"product_risktype", ns::Value("2")}});
  EXPECT_EQ(cell->productNameLabel()->text(), "示范稳健增利1号");
  EXPECT_EQ(cell->productCodeLabel()->text(), "P10001");
  ASSERT_TRUE(cell->incomValueLabel()->attributedText());
  EXPECT_EQ(cell->incomValueLabel()->attributedText()->string(), "4.85%");
  EXPECT_EQ(cell->incomValueLabel()->textColor(), PLWAThemeColorOfType(PLWAColorTypeHQUPColor));
  EXPECT_EQ(cell->minMoneyLabel()->text(), "1万元起购");
  EXPECT_EQ(cell->riskLabel()->text(), "中等风险");
  EXPECT_EQ(cell->stateImageName(), "icon_klq.png");  // featured, open
  EXPECT_TRUE(cell->stateImageView()->image());
  screen.driver.settle();
  screen.png("plwa_home_product_cell");

  // The same row for another product: nothing of the first stays.
  PLWASettings::setValue(kPLWAFeaturedProductIds, ns::Value(ns::Array{}));
  // Most keys are left out on purpose: each missing one must write its own default over the first
  // product's value. Skipping absent keys would leave P10001 and 4.85% standing under the new
  // name.
  cell->setCellDataWithData(ns::Dictionary{{"product_name", ns::Value("示范收益凭证")}, {"product_type_home", ns::Value("4")}});
  EXPECT_EQ(cell->productCodeLabel()->text(), "");
  EXPECT_EQ(cell->incomValueLabel()->attributedText()->string(), "0.00%");
  EXPECT_EQ(cell->minMoneyLabel()->text(), "0元起购");
  EXPECT_EQ(cell->riskLabel()->text(), "--");
  EXPECT_EQ(cell->stateImageName(), "");
  // The picture is checked besides its name, since clearing the name alone would leave the old
  // mark on screen.
  EXPECT_FALSE(cell->stateImageView()->image());
}

}  // namespace
