// The hot-topic cell and the my-news cell on the reference screen: their layouts, the
// texts and colours of each state, the chips of a reused cell, the taps with and without a
// delegate, and pictures of the states (written to KVX_PNG_DIR when it is set) probed for
// the colours that matter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "MyNewsCell.h"
#include "NewsTestSupport_test.h"
#include "ZhuTiCell.h"
#include "graphics/Context.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

// Sets up the screen that the expected frames are computed for, so it has to run before a cell is
// built or a height measured. The font sizes are reset after the facts have changed, so that they
// are worked out for the new screen.
void ncScreen(double w = 375, double h = 667) {
  dev::modifyFacts([=](dev::DeviceFacts& f) {
    f.screenSize = {w, h};
    f.screenScale = 2;
  });
  ZFontSize::resetForTests();
}

// Figures are passed as texts, the way the model holds them, and rates are fractions: "0.0512"
// shows as +5.12%. The title and both leading stocks are fixed, so a test overwrites just what it
// varies.
std::shared_ptr<ZNewsModel> ncTopic(const std::string& order, const std::string& wuri, const std::string& rise,
                                    const std::string& winRate) {
  auto m = std::make_shared<ZNewsModel>();
  m->setOrder(order);
  m->setWuriValue(wuri);
  m->setTitle("人工智能");
  m->setRise(rise);
  m->setWinRate(winRate);
  m->setLihaoName("浦发银行");
  m->setLihao("0.0512");
  m->setLihaoName2("万科A");
  m->setLihao2("-0.0123");
  return m;
}

// The colour of the attributed text at a UTF-16 index.
cg::Color ncColourAt(const ui::Label& label, size_t i) {
  // An ASSERT cannot be used in a function that returns a value. The failure is recorded here, and
  // the early return keeps the empty optional from being read; the clear colour then fails the
  // caller's comparison too.
  EXPECT_TRUE(label.attributedText().has_value()) << label.text();
  if (!label.attributedText()) return cg::Color::clear();
  return label.attributedText()->attributesAt(i).foregroundColor.value_or(cg::Color::clear());
}

// A null target view means window coordinates, which is what the pixel probes need.
cg::Rect ncOnScreen(const ui::View* v) { return v->convertRectToView(v->bounds(), nullptr); }

void ncPng(ui::TestDriver& driver, const std::string& name) {
  if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
}

// Pixels of a screen area (rendered at scale 1) near a colour.
size_t ncNear(const cg::BitmapContext& bmp, const cg::Rect& area, const char* hex, int tolerance = 30) {
  const cg::Color c = ColorWithHexString(hex);
  // Colour components run from 0 to 1 and pixels from 0 to 255. Rounding matters because a plain
  // cast could turn a product just below 222 into 221.
  const int r = static_cast<int>(std::lround(c.r * 255)), g = static_cast<int>(std::lround(c.g * 255)),
            b = static_cast<int>(std::lround(c.b * 255));
  // The edges are cut to whole pixels and the right and bottom ones are excluded. Each channel has
  // to lie within the tolerance by itself, so a pixel that is far off in one channel does not
  // count.
  size_t n = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      cg::Pixel p = bmp.pixelAt(x, y);
      if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) ++n;
    }
  return n;
}

// One shared list for the three operations, so a test can check the order of the calls and not
// just their number.
struct NcTopicSpy : ZhuTiCell_Delegate {
  std::vector<std::string> calls;
  void stock1Click(ZhuTiCell&) override { calls.push_back("stock1"); }
  void stock2Click(ZhuTiCell&) override { calls.push_back("stock2"); }
  void addClick(ZhuTiCell&) override { calls.push_back("add"); }
};

// Writes the index into the entry, so that a tap reported for the wrong chip shows up in the
// comparison.
struct NcNewsSpy : MyNewsCellDelegate {
  std::vector<std::string> calls;
  void MyNewsCellDelegate_StockClick(MyNewsCell&, int64_t index) override {
    calls.push_back("stock " + std::to_string(index));
  }
  void MyNewsCellDelegate_TopicClick(MyNewsCell&) override { calls.push_back("topic"); }
};

// The brokerage home implements only the stock operation.
struct NcStockOnlySpy : MyNewsCellDelegate {
  // The topic operation is not overridden, which compiles because the base class gives it a body;
  // a tap on the topic line then lands in that default.
  int stocks = 0;
  void MyNewsCellDelegate_StockClick(MyNewsCell&, int64_t) override { ++stocks; }
};

TEST(ZhuTiCell, LayoutOnTheReferenceScreen) {
  ncScreen();
  // No model is set in this test, so the frames below are those the cell has right after it is
  // built.
  ZhuTiCell cell(ui::TableViewCellStyle::Default, "ZhuTiCell");
  // 18 above the card, the card's 105 and 5 below it.
  EXPECT_EQ(ZhuTiCell::rowHeight(), 128);
  EXPECT_EQ(cell.reuseIdentifier(), "ZhuTiCell");
  // The card is 345 x 105 at (15, 18); the circle centred in its height.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.circleView()->frame(), cg::Rect(10, 12.5, 80, 80));
  // Half of the 80 wide view, which makes it a circle.
  EXPECT_EQ(cell.circleView()->layer()->cornerRadius(), 40);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.wuriLabel()->frame(), cg::Rect(0, 23, 80, 17.5));
  // The texts start at 103 and run to the card's right edge: 345 - 103 = 242.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.titleLabel()->frame(), cg::Rect(103, 22, 242, 17.5));
  // This label and the win rate have the full width just until a model arrives; SetCellWithModel
  // then fits them to their texts.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.riseLabel()->frame(), cg::Rect(103, 27.5, 242, 11.5));
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.winRateLabel()->frame(), cg::Rect(103, 49.5, 242, 16));
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.stockView()->frame(), cg::Rect(103, 65.5, 242, 36));
  // The two stocks share the 242 in halves of 121.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.stockLabel2()->frame(), cg::Rect(121, 0, 121, 36));
  // Centred in the card's height, (105 - 30) / 2 = 37.5, and ending 16 before its right edge.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.addBTN()->frame(), cg::Rect(299, 37.5, 30, 30));
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.headImage()->frame(), cg::Rect(2, 7, 40, 26));
  EXPECT_TRUE(cell.addBTN()->imageForState(ui::ControlStateNormal));
  EXPECT_TRUE(cell.addBTN()->imageForState(ui::ControlStateSelected));
  ui::TestDriver driver;
  EXPECT_NE(driver.findByText("近5日上涨", &cell), nullptr);
}

// One cell takes all rows in turn, so the badge has to be switched both ways: a row that hides it
// follows rows that showed it. An order outside 1 to 3, an empty one, or a list that is not the
// ranking hides it.
TEST(ZhuTiCell, BadgeOnlyInTheRankingForTheFirstThree) {
  ncScreen();
  ZhuTiCell cell(ui::TableViewCellStyle::Default, "ZhuTiCell");
  const struct {
    const char* order;
    bool ranking;
    const char* badge;  // nullptr: hidden
  } cases[] = {{"1", true, "第一名"}, {"2", true, "第二名"}, {"3", true, "第三名"}, {"2", false, nullptr},
               {"4", true, nullptr},  {"4", false, nullptr}, {"0", true, nullptr},   {"", true, nullptr}};
  for (const auto& c : cases) {
    cell.SetCellWithModel(ncTopic(c.order, "0.1", "0", "0.5"), c.ranking);
    EXPECT_EQ(cell.headImage()->isHidden(), c.badge == nullptr) << c.order << " " << c.ranking;
    if (c.badge) {
      auto shown = cell.headImage()->image();
      auto want = KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", c.badge);
      // Both images are needed before their bytes can be read, so a picture that cannot be loaded
      // ends the test here.
      ASSERT_TRUE(shown && want) << c.badge;
      // Compared by content, so the same picture loaded twice as two objects still matches.
      EXPECT_EQ(shown->pngData(), want->pngData()) << c.order;
    }
  }
}

TEST(ZhuTiCell, TextsAndColoursOfTheFigures) {
  ncScreen();
  ZhuTiCell cell(ui::TableViewCellStyle::Default, "ZhuTiCell");
  const cg::Color red = ColorWithHexString("de4332"), green = ColorWithHexString("46a32d"),
                  grey = ColorWithHexString("808080");
  // Five-day rise: red from 0 up.
  cell.SetCellWithModel(ncTopic("1", "0", "12", "0.6"), true);
  // Zero counts as a rise, so the circle is red and the text has no sign.
  EXPECT_EQ(cell.wuriLabel()->text(), "0.00%");
  EXPECT_EQ(*cell.circleView()->backgroundColor(), red);
  cell.SetCellWithModel(ncTopic("1", "-0.035", "12", "0.6"), true);
  EXPECT_EQ(cell.wuriLabel()->text(), "3.50%");  // a fall: its size under "近5日下跌"
  EXPECT_EQ(cell.wuriCaption()->text(), "近5日下跌");
  EXPECT_EQ(*cell.circleView()->backgroundColor(), green);
  // Back to a rise on the cell that just showed a fall: the caption and the colour must be set for
  // every model, not just for falls.
  cell.SetCellWithModel(ncTopic("1", "0.1234", "12", "0.6"), true);
  EXPECT_EQ(cell.wuriLabel()->text(), "12.34%");
  EXPECT_EQ(cell.wuriCaption()->text(), "近5日上涨");

  // The change of rank: the number coloured, the words grey.
  const struct {
    const char* rise;
    const char* text;
    // Position and length of the number in UTF-16 units. In "上升12名" the two words before it take 0
    // and 1, the number 2 and 3, and the grey unit word is at 4. A fall drops its minus sign, so
    // "-3" takes a single place.
    size_t numberAt, numberLength;
    cg::Color number;
  } ranks[] = {{"12", "上升12名", 2, 2, red}, {"-3", "下降3名", 2, 1, green}};
  for (const auto& r : ranks) {
    cell.SetCellWithModel(ncTopic("1", "0", r.rise, "0.6"), true);
    EXPECT_EQ(cell.riseLabel()->text(), r.text);
    EXPECT_EQ(ncColourAt(*cell.riseLabel(), 0), grey) << r.rise;
    for (size_t i = 0; i < r.numberLength; ++i) EXPECT_EQ(ncColourAt(*cell.riseLabel(), r.numberAt + i), r.number) << r.rise;
    EXPECT_EQ(ncColourAt(*cell.riseLabel(), r.numberAt + r.numberLength), grey) << r.rise;
  }
  cell.SetCellWithModel(ncTopic("1", "0", "0", "0.6"), true);
  EXPECT_EQ(cell.riseLabel()->text(), "排名不变");
  // The row before left an attributed text on this label. An unchanged rank must replace it with a
  // plain one, or the old colours would stay.
  EXPECT_FALSE(cell.riseLabel()->attributedText().has_value());
  EXPECT_EQ(cell.riseLabel()->textColor(), grey);
  // It follows the title's text, 12 after it.
  const float titleW = GetWidth_WithHeight("人工智能", 20, 17);
  EXPECT_NEAR(cell.riseLabel()->frame().x(), 103 + titleW + 12, 1e-3);
  // The width shrinks by as much as the start moves right, so the label still ends at 103 + 242 =
  // 345.
  EXPECT_NEAR(cell.riseLabel()->frame().width(), 242 - titleW - 12, 1e-3);

  // The win rate, as wide as its text and 6 more.
  EXPECT_EQ(cell.winRateLabel()->text(), "胜率: 60.00%");
  EXPECT_NEAR(cell.winRateLabel()->frame().width(), GetWidth_WithHeight("胜率: 60.00%", 20, 12) + 6, 1e-3);
  EXPECT_LT(cell.winRateLabel()->frame().width(), 242);
  EXPECT_EQ(cell.winRateLabel()->frame().x(), 103);
}

TEST(ZhuTiCell, LeadingStocksShownOnlyWithEffectiveValues) {
  ncScreen();
  ZhuTiCell cell(ui::TableViewCellStyle::Default, "ZhuTiCell");
  const cg::Color red = ColorWithHexString("de4332"), green = ColorWithHexString("46a32d"),
                  grey = ColorWithHexString("808080");
  // A value of "0" is a real figure and is shown, in grey and without a sign. An empty, null-like
  // or unset value, or a name that is empty or unset, hides the label.
  const struct {
    std::optional<std::string> name, value;
    const char* text;  // nullptr: hidden
    cg::Color rest;
  } cases[] = {
      {"X", "0.0512", "X   +5.12%", red},   {"X", "-0.035", "X   -3.50%", green}, {"X", "0", "X   0.00%", grey},
      {"X", "", nullptr, grey},            {"X", "<null>", nullptr, grey},      {"X", "(null)", nullptr, grey},
      {"X", std::nullopt, nullptr, grey},  {"", "0.1", nullptr, grey},          {std::nullopt, "0.1", nullptr, grey},
  };
  for (const auto& c : cases) {
    // Both stocks get the same name and value, so one row checks that the two labels follow the
    // same rule.
    auto m = ncTopic("1", "0", "0", "0.5");
    m->setLihaoName(c.name);
    m->setLihao(c.value);
    m->setLihaoName2(c.name);
    m->setLihao2(c.value);
    cell.SetCellWithModel(m, false);
    for (ui::Label* l : {cell.stockLabel1(), cell.stockLabel2()}) {
      EXPECT_EQ(l->isHidden(), c.text == nullptr) << c.name.value_or("-") << " " << c.value.value_or("-");
      // The text of a hidden label is left open; just its hidden state is required.
      if (!c.text) continue;
      EXPECT_EQ(l->text(), c.text);
      EXPECT_EQ(ncColourAt(*l, 0), grey);
      // The name is one character and three blanks follow it, so index 4 is the first character of
      // the figure.
      EXPECT_EQ(ncColourAt(*l, 4), c.rest) << c.text;
    }
  }
  // Shown again once the value is there; the follow button follows isAdd.
  auto m = ncTopic("1", "0", "0", "0.5");
  m->setIsAdd(true);
  cell.SetCellWithModel(m, false);
  // The last rows of the table left both labels hidden, so this shows that they come back when the
  // cell is reused.
  EXPECT_FALSE(cell.stockLabel1()->isHidden());
  EXPECT_EQ(cell.stockLabel2()->text(), "万科A   -1.23%");
  EXPECT_TRUE(cell.addBTN()->isSelected());
  m->setIsAdd(false);
  cell.SetCellWithModel(m, false);
  EXPECT_FALSE(cell.addBTN()->isSelected());
}

// The same three controls are tapped with no delegate, with one that records the calls and with
// one that implements nothing.
TEST(ZhuTiCell, TapsReachTheDelegateOnlyWhenOneIsSet) {
  ncScreen();
  uitest::Screen screen;
  auto cell = std::make_shared<ZhuTiCell>(ui::TableViewCellStyle::Default, "ZhuTiCell");
  cell->setFrame({0, 100, 375, 128});
  screen.window->addSubview(cell);
  cell->SetCellWithModel(ncTopic("2", "0.05", "-3", "0.6"), true);
  // The cell has to be in the window and laid out before the driver can tap its labels.
  screen.driver.settle();
  // No delegate: nothing happens.
  screen.driver.tap(cell->stockLabel1());
  screen.driver.tap(cell->addBTN());
  auto spy = std::make_shared<NcTopicSpy>();
  cell->setDelegate(spy);
  screen.driver.tap(cell->stockLabel1());
  // Half a second passes between the taps, so that each one stands by itself.
  screen.driver.advance(0.5);
  screen.driver.tap(cell->stockLabel2());
  screen.driver.advance(0.5);
  screen.driver.tap(cell->addBTN());
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"stock1", "stock2", "add"}));
  // A delegate with none of the operations: nothing, no failure.
  auto none = std::make_shared<ZhuTiCell_Delegate>();
  cell->setDelegate(none);
  screen.driver.advance(0.5);
  screen.driver.tap(cell->stockLabel1());
  // The spy that was replaced must hear nothing more: its list stays at three entries.
  EXPECT_EQ(spy->calls.size(), 3u);
}

TEST(ZhuTiCell, PicturesOfItsStates) {
  ncScreen();
  uitest::Screen screen;
  struct Row {
    std::shared_ptr<ZNewsModel> model;
    bool ranking;
  };
  // The order is 3, but the row is shown with ranking off, so it must not get the third badge.
  auto followed = ncTopic("3", "0.0821", "0", "0.4567");
  followed->setIsAdd(true);
  auto fallen = ncTopic("5", "-0.035", "-3", "0.3");
  // An empty value for the second stock, so the picture also contains a row with one stock hidden.
  fallen->setLihao2("");
  std::vector<Row> rows = {{ncTopic("1", "0.1234", "12", "0.6"), true}, {fallen, true}, {followed, false}};
  std::vector<std::shared_ptr<ZhuTiCell>> cells;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto cell = std::make_shared<ZhuTiCell>(ui::TableViewCellStyle::Default, "ZhuTiCell");
    // The rows are stacked without gaps from 40 down: 40, 168 and 296.
    cell->setFrame({0, 40 + 128.0 * static_cast<double>(i), 375, 128});
    cell->SetCellWithModel(rows[i].model, rows[i].ranking);
    screen.window->addSubview(cell);
    cells.push_back(cell);
  }
  screen.driver.settle();
  ncPng(screen.driver, "news_topic_cells");
  // Rendered at scale 1, so that one point is one pixel, as ncNear expects.
  auto bmp = screen.driver.renderScreen(1);
  // The circles: red, green, red.
  const char* circles[] = {"de4332", "46a32d", "de4332"};
  for (size_t i = 0; i < cells.size(); ++i) {
    cg::Rect c = ncOnScreen(cells[i]->circleView());
    // The probe is a strip of 30 by 10 near the top of the circle, above the percentage that
    // starts at 23. Five points below the top the circle is about 2 * sqrt(40 * 40 - 35 * 35) = 38
    // wide, so the strip lies inside it. More than 200 of its 300 pixels must have the colour.
    EXPECT_GT(ncNear(*bmp, cg::Rect(c.minX() + 25, c.minY() + 5, 30, 10), circles[i], 12), 200u) << i;
    // The win rate's pale red band; the title's black text.
    EXPECT_GT(ncNear(*bmp, ncOnScreen(cells[i]->winRateLabel()), "de4332", 60), 5u) << i;
  }
  // The badge of the first (gold) shows over the card's corner; the third row (subscribed
  // list) has none.
  cg::Rect badge = ncOnScreen(cells[0]->headImage());
  EXPECT_GT(ncNear(*bmp, badge, "f0b020", 40), 60u);
  // A hidden view keeps its frame, so the place of the badge can still be probed, and not one
  // pixel of the colour may be there.
  EXPECT_EQ(ncNear(*bmp, ncOnScreen(cells[2]->headImage()), "c4783a", 40), 0u);
  // The green fall digit of the second row's rank change.
  EXPECT_GT(ncNear(*bmp, ncOnScreen(cells[1]->riseLabel()), "46a32d", 60), 3u);
  // The follow button: a red ring, then the followed grey disc.
  EXPECT_GT(ncNear(*bmp, ncOnScreen(cells[0]->addBTN()), "de4332", 40), 30u);
  // A filled disc covers far more of the 30 by 30 button than a ring does, so its minimum is five
  // times as high.
  EXPECT_GT(ncNear(*bmp, ncOnScreen(cells[2]->addBTN()), "a6a6a6", 30), 150u);
}

// --- the my-news cell --------------------------------------------------------------------

std::shared_ptr<ZNewsModel> ncStock(const char* name, std::optional<std::string> price,
                                    std::optional<std::string> change) {
  auto s = std::make_shared<ZNewsModel>();
  s->setStockName(std::string(name));
  // A stock reuses the model class of the topics: its price travels in the field that holds a
  // topic's five-day rise, and its change in the one for the win rate. Passing nullopt leaves a
  // figure unset.
  s->setWuriValue(std::move(price));
  s->setWinRate(std::move(change));
  return s;
}

// Takes at most five stocks, the length of the name table; a larger count would read past its end.
// Without stocks the model still gets a list, an empty one, to which a test can add.
std::shared_ptr<ZNewsModel> ncNews(const std::string& title, const std::string& content, size_t stocks) {
  auto m = std::make_shared<ZNewsModel>();
  m->setTitle(title);
  m->setContent(content);
  m->setTag("人工智能");
  m->setTime("10:25");
  auto arr = std::make_shared<ZNewsModelArray>();
  const char* names[] = {"浦发银行", "万科A", "平安银行", "招商银行", "中国平安"};
  // Even indexes rise and odd ones fall, so the first two chips differ in colour.
  for (size_t i = 0; i < stocks; ++i) arr->push_back(ncStock(names[i], "10.5", i % 2 ? "-0.0123" : "0.0256"));
  m->setArr(arr);
  return m;
}

const char* kNcTwoLines = "芯片板块午后拉升，多只个股涨停，资金持续流入半导体产业链上下游企业。";
// The sentence is repeated without line breaks, so the number of rows depends on wrapping at the
// given width and not on n alone.
std::string ncLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "人工智能应用加速落地，算力需求持续增长，产业链公司订单饱满。";
  return s;
}

TEST(MyNewsCell, HeightsOfTitlesAbstractsAndStocks) {
  ncScreen();
  // The texts are 12 in from either side of the screen: 375 - 24 = 351.
  const double TW = 375 - 24;
  const double one = GetTextHeight_Width("我们", TW, 15, 6);
  const std::string two = kNcTwoLines;
  // The table below relies on this abstract taking more than one row and fewer than three. These
  // checks stop the test if the installed font wraps it differently, before the expected heights
  // become meaningless.
  ASSERT_LT(GetTextHeight_Width(two, TW, 14, 6), 3 * GetTextHeight_Width("我们", TW, 14, 6));
  ASSERT_GT(GetTextHeight_Width(two, TW, 14, 6), 1.5 * GetTextHeight_Width("我们", TW, 14, 6));
  const double twoH = GetTextHeight_Width(two, TW, 14, 6);
  const std::string four = ncLines(3);  // well past three rows
  const double longTitleH = GetTextHeight_Width(ncLines(1) + ncLines(1), TW, 15, 6);
  ASSERT_GT(longTitleH, one + 5);
  const struct {
    std::string title, content;
    size_t stocks;
    double titleH, contentH;
    bool cut;
    // Left at 0 in the rows with a cut abstract, whose height is checked from the stored parts
    // instead.
    double cellH;
  } cases[] = {
      // A one-line title is 17; two stocks add 56 to the 88.
      {"芯片股午后拉升", two, 2, 17, twoH, false, 17 + twoH + 144},
      {"芯片股午后拉升", two, 0, 17, twoH, false, 17 + twoH + 88},
      // An abstract past three rows: three rows of its helper's line, 3 less.
      {"芯片股午后拉升", four, 3, 17, 3 * GetTextHeight_Width("我们", TW, 14, 6), true, 0},
      {"芯片股午后拉升", four, 0, 17, 3 * GetTextHeight_Width("我们", TW, 14, 6), true, 0},
      // A two-line title keeps its measured height.
      {ncLines(1) + ncLines(1), two, 1, longTitleH, twoH, false, longTitleH + twoH + 144},
  };
  for (const auto& c : cases) {
    auto m = ncNews(c.title, c.content, c.stocks);
    // Writes the title height, the abstract height, the row height and the length of the shown
    // abstract into the model; the cell itself is not needed for it.
    MyNewsCell::SetCellHeight(m);
    EXPECT_NEAR(m->title_H(), c.titleH, 1e-3) << c.title;
    EXPECT_NEAR(m->content_H(), c.contentH, 1e-3) << c.content;
    // num counts UTF-16 units, so the length it is compared with must be counted the same way.
    const int64_t len = static_cast<int64_t>(ns::utf16Length(c.content));
    if (c.cut) {
      // Where the cut falls depends on the font, so only its limits are fixed: something is shown,
      // but not everything.
      EXPECT_LT(m->num(), len);
      EXPECT_GT(m->num(), 0);
      // The extra for stocks is 144 - 88 = 56 however many there are, and the three-row case takes
      // 3 off the sum.
      EXPECT_NEAR(m->cell_H(), m->title_H() + m->content_H() + (c.stocks ? 144 : 88) - 3, 1e-3);
    } else {
      EXPECT_EQ(m->num(), len);
      EXPECT_NEAR(m->cell_H(), c.cellH, 1e-3);
    }
  }
}

// A thread keeps the heights it measured: an item measured again, in any order, at another
// width and back, gets what an item measured first on a thread of its own gets (a new
// thread keeps nothing yet), and texts split otherwise between title and abstract are
// other items.
TEST(MyNewsCell, HeightsKeptPerTextsAndWidth) {
  struct Item {
    std::string title, content;
    size_t stocks;
  };
  // The first two items give the same characters when title and abstract are joined; one character
  // merely moves from the title to the abstract. A store that used the joined text as its key
  // would mix them up. The last two have an empty title and an empty abstract.
  const Item items[] = {
      {"芯片股午后拉升", kNcTwoLines, 2},
      {"芯片股午后拉", std::string("升") + kNcTwoLines, 2},
      {ncLines(1) + ncLines(1), ncLines(3), 0},
      {"", ncLines(3), 1},
      {ncLines(3), "", 0},
  };
  struct Heights {
    double title, content, cell;
    int32_t num;
    // Compares the doubles exactly, with no tolerance: a kept height has to be the very value a
    // first measurement gives.
    bool operator==(const Heights&) const = default;
  };
  // Builds a new model for each measurement, so a result cannot come from heights left in an old
  // one.
  auto measure = [](const Item& i) {
    auto m = ncNews(i.title, i.content, i.stocks);
    MyNewsCell::SetCellHeight(m);
    return Heights{m->title_H(), m->content_H(), m->cell_H(), m->num()};
  };
  // The first width comes back after another, so a height kept for 375 must survive the measuring
  // at 320.
  const double widths[] = {375, 320, 375};
  std::vector<std::vector<Heights>> fresh;
  for (double w : widths) {
    ncScreen(w, 667);
    fresh.emplace_back();
    for (const Item& i : items) {
      Heights h{};
      // The thread is joined at once, so h is complete when it is read and the screen facts do not
      // change while it measures.
      std::thread([&] { h = measure(i); }).join();
      fresh.back().push_back(h);
    }
  }
  // These two checks make sure that the data can reveal a mix-up: were the results equal across
  // items or widths, a wrongly reused height would go unnoticed.
  EXPECT_NE(fresh[0][0], fresh[0][1]);
  EXPECT_NE(fresh[0][2], fresh[1][2]);
  // Both rounds run on the thread of the test. The first goes through the items forwards and the
  // second backwards, from item 4 to item 0, so a result that depended on the order would differ.
  for (int round = 0; round < 2; ++round)
    for (size_t w = 0; w < std::size(widths); ++w) {
      ncScreen(widths[w], 667);
      for (size_t k = 0; k < std::size(items); ++k) {
        const size_t i = round ? std::size(items) - 1 - k : k;
        EXPECT_EQ(measure(items[i]), fresh[w][i]) << "width " << widths[w] << ", item " << i << ", round " << round;
      }
    }
}

TEST(MyNewsCell, LayoutFromTheStoredHeights) {
  ncScreen();
  MyNewsCell cell(ui::TableViewCellStyle::Default, "MyNewsCell");
  EXPECT_TRUE(cell.deleteBtn()->isHidden());
  auto m = ncNews("芯片股午后拉升", kNcTwoLines, 2);
  // Has to come before SetCellWithModel, which places the views from the heights stored in the
  // model.
  MyNewsCell::SetCellHeight(m);
  cell.SetCellWithModel(m);
  const double ch = m->content_H();
  // 18 above and the 10 of the band below make the 28, so this view ends exactly where the band
  // begins.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.sup()->frame(), cg::Rect(12, 18, 351, m->cell_H() - 28));
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.title()->frame(), cg::Rect(0, 0, 351, 17));
  EXPECT_EQ(cell.title()->numberOfLines(), 1);
  // The title's 17 and a gap of 15 give 32.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.content()->frame(), cg::Rect(0, 32, 351, ch));  // 50 in the row
  EXPECT_EQ(cell.content()->attributedText()->paragraphStyle().lineSpacing, 6);
  // Another gap of 15 follows the abstract: 32 + 15 = 47.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.stockSup()->frame(), cg::Rect(0, 47 + ch, 351, 41));
  ASSERT_EQ(cell.stockSup()->subviews().size(), 2u);
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.stockSup()->subviews()[0]->frame(), cg::Rect(0, 0, 110, 41));
  // The second chip starts after the 110 of the first and a gap of 15.
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.stockSup()->subviews()[1]->frame(), cg::Rect(125, 0, 110, 41));
  // The tag is the position of the stock in the list.
  EXPECT_EQ(cell.stockSup()->subviews()[1]->tag(), 1);
  EXPECT_NEAR(cell.topic()->frame().y(), 47 + ch + 41, 1e-3);
  EXPECT_NEAR(cell.deleteBtn()->frame().y(), 47 + ch + 41, 1e-3);
  EXPECT_TRUE(cell.deleteBtn()->isHidden());
  EXPECT_PRED_FORMAT2(uitest::RectsNear, cell.line()->frame(), cg::Rect(0, m->cell_H() - 10, 375, 10));
  // The topic line: the topic's name blue, the rest grey.
  EXPECT_EQ(cell.topic()->text(), "人工智能    10:25");
  // The name has four characters, so index 3 is its last and index 4 the first blank after it.
  EXPECT_EQ(ncColourAt(*cell.topic(), 3), ColorWithHexString("2a86d7"));
  EXPECT_EQ(ncColourAt(*cell.topic(), 4), ColorWithHexString("a6a6a6"));

  // Without stocks the topic line follows the abstract; a cut abstract moves up by 3.
  auto bare = ncNews("芯片股午后拉升", kNcTwoLines, 0);
  MyNewsCell::SetCellHeight(bare);
  cell.SetCellWithModel(bare);
  EXPECT_EQ(cell.stockSup()->frame().height(), 0);
  // The cell showed two chips just before; an item without stocks must remove them.
  EXPECT_TRUE(cell.stockSup()->subviews().empty());
  // This is 56 higher than with stocks, the chips' 41 and their gap of 15, which is the same 56 by
  // which the row height shrinks.
  EXPECT_NEAR(cell.topic()->frame().y(), 32 + ch, 1e-3);
  auto cut = ncNews("芯片股午后拉升", ncLines(3), 1);
  MyNewsCell::SetCellHeight(cut);
  cell.SetCellWithModel(cut);
  // The title's 17, the gap of 15, the abstract, another 15, and then the 3 that a cut abstract
  // takes off; the row height is reduced by the same 3, so the parts still fit.
  EXPECT_NEAR(cell.stockSup()->frame().y(), 17 + 15 + cut->content_H() + 15 - 3, 1e-3);
  // A two-line title: no line limit, a line spacing of 6.
  auto tall = ncNews(ncLines(1) + ncLines(1), kNcTwoLines, 0);
  MyNewsCell::SetCellHeight(tall);
  cell.SetCellWithModel(tall);
  EXPECT_EQ(cell.title()->numberOfLines(), 0);
  EXPECT_EQ(cell.title()->attributedText()->paragraphStyle().lineSpacing, 6);
  EXPECT_NEAR(cell.title()->frame().height(), tall->title_H(), 1e-3);
}

TEST(MyNewsCell, ChipsByNumberOfStocksAndTheirValues) {
  ncScreen();
  MyNewsCell cell(ui::TableViewCellStyle::Default, "MyNewsCell");
  // Three chips with two gaps of 15 fill the width: (351 - 30) / 3 = 107. The third starts at 2 *
  // (107 + 15) = 244 and ends at 351.
  const double third = (351 - 30) / 3.0;
  const struct {
    // stocks is the length of the list and chips the number shown: with four or five stocks the
    // first row still holds three.
    size_t stocks, chips;
    double width;
  } cases[] = {{1, 1, 110}, {2, 2, 110}, {3, 3, third}, {4, 3, third}, {5, 3, third}};
  for (const auto& c : cases) {
    auto m = ncNews("芯片股午后拉升", kNcTwoLines, c.stocks);
    MyNewsCell::SetCellHeight(m);
    cell.SetCellWithModel(m);
    ASSERT_EQ(cell.stockSup()->subviews().size(), c.chips) << c.stocks;
    for (size_t i = 0; i < c.chips; ++i) {
      const auto& chip = cell.stockSup()->subviews()[i];
      EXPECT_NEAR(chip->frame().width(), c.width, 1e-3);
      EXPECT_NEAR(chip->frame().x(), static_cast<double>(i) * (c.width + 15), 1e-3);
    }
  }
  // Reused: three chips, then an item of one stock leaves exactly one.
  auto one = ncNews("芯片股午后拉升", kNcTwoLines, 1);
  MyNewsCell::SetCellHeight(one);
  cell.SetCellWithModel(one);
  ASSERT_EQ(cell.stockSup()->subviews().size(), 1u);

  // The values: a rise on red with its plus sign, a fall and a stock still without
  // figures on green.
  const struct {
    // A change of zero is green here and has no sign, unlike the leading stocks of the topic cell,
    // where zero is grey. Empty and unset figures both read as zero.
    std::optional<std::string> price, change;
    const char* text;
    const char* colour;
  } values[] = {{"10.5", "0.0256", "10.50(+2.56%)", "de4332"},
                {"8.1", "-0.0123", "8.10(-1.23%)", "46a32d"},
                {"", "", "0.00(0.00%)", "46a32d"},
                {std::nullopt, std::nullopt, "0.00(0.00%)", "46a32d"},
                {"9", "0", "9.00(0.00%)", "46a32d"}};
  ui::TestDriver driver;
  const ui::View* first = nullptr;
  for (const auto& v : values) {
    auto m = ncNews("芯片股午后拉升", kNcTwoLines, 0);
    // The stock is added through the list the model returns, so it must be in place before the
    // height is measured, or the row would be laid out without chips.
    m->Arr()->push_back(ncStock("浦发银行", v.price, v.change));
    MyNewsCell::SetCellHeight(m);
    cell.SetCellWithModel(m);
    ASSERT_EQ(cell.stockSup()->subviews().size(), 1u);
    auto* chip = cell.stockSup()->subviews()[0].get();
    // A refreshed quote shows on the chip already there (its texts changed, no views made).
    if (!first) first = chip;
    EXPECT_EQ(chip, first) << v.text;
    EXPECT_EQ(*chip->backgroundColor(), ColorWithHexString(v.colour)) << v.text;
    EXPECT_NE(driver.findByText(v.text, chip), nullptr) << v.text;
    EXPECT_NE(driver.findByText("浦发银行", chip), nullptr);
  }
}

TEST(MyNewsCell, TapsByIndexAndOnTheTopicLine) {
  ncScreen();
  uitest::Screen screen;
  auto cell = std::make_shared<MyNewsCell>(ui::TableViewCellStyle::Default, "MyNewsCell");
  auto m = ncNews("芯片股午后拉升", kNcTwoLines, 3);
  MyNewsCell::SetCellHeight(m);
  // The frame uses the measured height, so SetCellHeight runs first.
  cell->setFrame({0, 60, 375, m->cell_H()});
  screen.window->addSubview(cell);
  cell->SetCellWithModel(m);
  screen.driver.settle();
  screen.driver.tap(cell->stockSup()->subviews()[1].get());  // no delegate yet
  auto spy = std::make_shared<NcNewsSpy>();
  cell->setDelegate(spy);
  // Tapped out of order, so the reported index must come from the chip itself; a count of taps
  // would give 0, 1, 2.
  for (size_t i : {2u, 0u, 1u}) {
    screen.driver.advance(0.5);
    screen.driver.tap(cell->stockSup()->subviews()[i].get());
  }
  screen.driver.advance(0.5);
  screen.driver.tap(cell->topic());
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"stock 2", "stock 0", "stock 1", "topic"}));
  // A delegate without the topic operation: the tap does nothing.
  auto stocksOnly = std::make_shared<NcStockOnlySpy>();
  cell->setDelegate(stocksOnly);
  screen.driver.advance(0.5);
  screen.driver.tap(cell->topic());
  screen.driver.advance(0.5);
  // The stock tap after the ignored topic tap shows that this delegate is connected, so the
  // silence before it came from the operation that was not implemented.
  screen.driver.tap(cell->stockSup()->subviews()[0].get());
  EXPECT_EQ(stocksOnly->stocks, 1);
}

TEST(MyNewsCell, PicturesOfItsStates) {
  ncScreen();
  uitest::Screen screen;
  std::vector<std::shared_ptr<ZNewsModel>> items = {ncNews("芯片股午后拉升", kNcTwoLines, 2),
                                                    ncNews("算力需求持续增长", ncLines(3), 4),
                                                    ncNews("券商板块异动", kNcTwoLines, 0)};
  // Replaces the second stock with one without figures before the heights are measured and the
  // cell is filled, to get its green chip into the picture.
  items[0]->Arr()->at(1) = ncStock("万科A", "", "");
  double y = 20;
  std::vector<std::shared_ptr<MyNewsCell>> cells;
  for (auto& m : items) {
    MyNewsCell::SetCellHeight(m);
    auto cell = std::make_shared<MyNewsCell>(ui::TableViewCellStyle::Default, "MyNewsCell");
    cell->setFrame({0, y, 375, m->cell_H()});
    cell->SetCellWithModel(m);
    screen.window->addSubview(cell);
    cells.push_back(cell);
    // The rows differ in height, so each starts where the one before it ends.
    y += m->cell_H();
  }
  screen.driver.settle();
  ncPng(screen.driver, "news_mynews_cells");
  auto bmp = screen.driver.renderScreen(1);
  // The first row: a red chip and a green one without figures; the second three chips.
  const auto& first = cells[0]->stockSup()->subviews();
  // A chip of 110 by 41 has 4510 pixels; asking for 2000 leaves room for its texts.
  EXPECT_GT(ncNear(*bmp, ncOnScreen(first[0].get()), "de4332", 12), 2000u);
  EXPECT_GT(ncNear(*bmp, ncOnScreen(first[1].get()), "46a32d", 12), 2000u);
  EXPECT_EQ(cells[1]->stockSup()->subviews().size(), 3u);
  // Each row ends with its grey band; the topic's name is blue.
  for (auto& c : cells) {
    // The band is 375 by 10, so 3750 pixels. The tolerance is only 4 because white is 10 away from
    // this grey in each channel and would count as a match with the default of 30.
    EXPECT_GT(ncNear(*bmp, ncOnScreen(c->line()), "f5f5f5", 4), 3000u);
    EXPECT_GT(ncNear(*bmp, ncOnScreen(c->topic()), "2a86d7", 60), 5u);
  }
}

}  // namespace
