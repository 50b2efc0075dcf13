// The stock radar: the row and its colours, the quote model on the simulator's quote channel
// and on answers made by hand, the list's paging against the simulator, and the item page.
#include <gtest/gtest.h>

#include <cmath>

#include "PLWAFinacingGGLDCell.h"
#include "PLWAGGLDDetailViewController.h"
#include "PLWAGGLDDetailViewModel.h"
#include "PLWAGGLDViewController.h"
#include "PLWAHomeTestSupport_test.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "kvxBase64.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxStockInfo.h"
#include "ui/ViewController.h"

namespace {

using namespace std::chrono_literals;
using plwatest::RectsNear;
using plwatest::until;

// A quote in the shape the model hands to its data block. All four values are text, the kind
// included, so the cell has to turn "4353" into a number itself.
ns::Dictionary plwaRadarQuote(const std::string& code, const std::string& name, const std::string& zdf,
                         const std::string& kind = "4353") {
  return ns::Dictionary{{"code", ns::Value(code)}, {"name", ns::Value(name)}, {"zdf", ns::Value(zdf)},
                        {"StockType", ns::Value(kind)}};
}

// A row as the list loader delivers it. The id is built from the code, so 600001 gets "GL600001";
// the name is left out because it comes from the quote.
ns::Dictionary plwaRadarItem(const std::string& code, const std::string& title = "主力资金连续三日净流入",
                        const std::string& dates = "2017-03-22 10:28") {
  return ns::Dictionary{{"id", ns::Value("GL" + code)}, {"stockcode", ns::Value(code)},
                        {"infotitle", ns::Value(title)}, {"dates", ns::Value(dates)}};
}

// Whether some pixel of the rectangle is near the colour.
bool plwaHasColour(const cg::BitmapContext& bmp, const cg::Rect& r, const cg::Color& c, double scale) {
  // Colour components run from 0 to 1 and pixels from 0 to 255; adding 0.5 before the cast rounds
  // to the nearest step.
  const int red = int(c.r * 255 + 0.5), green = int(c.g * 255 + 0.5), blue = int(c.b * 255 + 0.5);
  for (int y = int(r.origin.y * scale); y < int(r.maxY() * scale); ++y)
    for (int x = int(r.origin.x * scale); x < int(r.maxX() * scale); ++x) {
      // Samples the middle of each pixel and converts back to points: at scale 2, pixel 30 is read
      // at 15.25 points.
      cg::Pixel p = bmp.pixelAtPoint((x + 0.5) / scale, (y + 0.5) / scale);
      // Each channel may be off by up to 29, since the edges of drawn text blend with the
      // background and exact matches can be rare.
      if (std::abs(p.r - red) < 30 && std::abs(p.g - green) < 30 && std::abs(p.b - blue) < 30) return true;
    }
  return false;
}

struct RadarTest : plwahome::HomeSim {};

// --- the row -------------------------------------------------------------------------------

TEST_F(RadarTest, TheChangeIsColouredBySign) {
  plwatest::Screen screen;
  // The last three texts hold no number at all; they must fall back to the colour of an unchanged
  // price, and the text is still shown as it came.
  struct Case {
    const char* zdf;
    uint32_t colour;
  } cases[] = {{"+2.50%", PLWAColorTypeHQUPColor}, {"-0.80%", PLWAColorTypeHQDOWNColor},
               {"0.00%", PLWAColorTypeHQEQColor},  {"", PLWAColorTypeHQEQColor},
               {"%", PLWAColorTypeHQEQColor},      {"abc%", PLWAColorTypeHQEQColor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zdf);
    PLWAFinacingGGLDCell cell(ui::TableViewCellStyle::Default, "Cell");
    cell.setGGLCValueWithInfoData(plwaRadarItem("600001"), {ns::Value(plwaRadarQuote("600001", "海岳银行", c.zdf))});
    EXPECT_EQ(cell.zdfLabel()->text(), c.zdf);
    EXPECT_EQ(cell.zdfLabel()->textColor(), PLWAThemeColorOfType(c.colour));
    // The change follows the name, 10 points after it on a 375-point screen.
    EXPECT_NEAR(cell.zdfLabel()->frame().origin.x, cell.nameBtn()->frame().maxX() + 0.02667 * 375, 1e-6);
  }
  // A quote without "zdf" counts as no change and fails nothing.
  PLWAFinacingGGLDCell cell;
  // Removing the key is a different input from the empty text above: the cell then looks up a
  // value that isn't there.
  ns::Dictionary bare = plwaRadarQuote("600001", "海岳银行", "");
  bare.remove("zdf");
  cell.setGGLCValueWithInfoData(plwaRadarItem("600001"), {ns::Value(bare)});
  EXPECT_EQ(cell.zdfLabel()->text(), "");
  EXPECT_EQ(cell.zdfLabel()->textColor(), PLWAThemeColorOfType(PLWAColorTypeHQEQColor));
}

TEST_F(RadarTest, TheLastMatchingQuoteWinsAndTheTapOpensIt) {
  plwatest::Screen screen;
  auto cell = std::make_shared<PLWAFinacingGGLDCell>();
  cell->setFrame(cg::Rect(0, 100, 375, PLWAFinacingGGLDCell::rowHeight()));
  screen.window->addSubview(cell);
  // Before any quote matched the name does nothing.
  cell->setGGLCValueWithInfoData(plwaRadarItem("600001"), {});
  // The note and the time belong to the row, so they show without a quote.
  EXPECT_EQ(cell->contentLb()->text(), "主力资金连续三日净流入");
  EXPECT_EQ(cell->timeLb()->text(), "2017-03-22 10:28");
  cell->gotoHQDetail();
  EXPECT_TRUE(routed.empty());

  // Two quotes share the code 600001 but differ in name, change and kind, so the checks below can
  // tell which one was used. The one between them has another code and must be passed over.
  cell->setGGLCValueWithInfoData(plwaRadarItem("600001"), {ns::Value(plwaRadarQuote("600001", "海岳银行", "+1.00%")),
                                                      ns::Value(plwaRadarQuote("000001", "南粤银行", "-1.00%", "4609")),
                                                      ns::Value(plwaRadarQuote("600001", "海岳银行B", "+3.00%", "4354"))});
  EXPECT_EQ(cell->nameBtn()->titleForState(ui::ControlStateNormal).value_or(""), "海岳银行B");
  EXPECT_EQ(cell->zdfLabel()->text(), "+3.00%");
  // The kind shows that the whole dictionary of the third quote was kept, not just its name and
  // change; the tap reads from it.
  EXPECT_EQ(cell->hqDict().get("StockType").stringValue(), "4354");
  // The name button is as wide as its title.
  const cg::Size title = PLWAUtils::getSizeWithString("海岳银行B", cell->nameBtn()->titleLabel()->font());
  EXPECT_NEAR(cell->nameBtn()->frame().size.width, title.width, 1e-6);
  // Lets the layout finish first, so that the button has its final place when it is tapped.
  screen.driver.settle();
  screen.driver.tap(cell->nameBtn().get());
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12051);
  // The message carries the stock as an object in w, with the kind now a number, and an empty
  // array in l.
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), "600001");
  EXPECT_EQ(stock->stockName(), "海岳银行B");
  EXPECT_EQ(stock->stockType(), 4354);
  ASSERT_TRUE(routed[0].l.isArray());
  EXPECT_TRUE(routed[0].l.array().empty());

  // Reused for another stock whose quote has not come: no name, no change, no tap; a missing
  // note or time clears the line.
  cell->setGGLCValueWithInfoData(ns::Dictionary{{"stockcode", ns::Value("000002")}}, {});
  // The cell still holds the data of 600001 at this point. If anything of it stayed, the row of
  // 000002 would show a wrong name and its tap would open the wrong stock.
  EXPECT_EQ(cell->nameBtn()->titleForState(ui::ControlStateNormal).value_or(""), "");
  EXPECT_EQ(cell->zdfLabel()->text(), "");
  EXPECT_TRUE(cell->hqDict().empty());
  EXPECT_EQ(cell->contentLb()->text(), "");
  EXPECT_EQ(cell->timeLb()->text(), "");
  cell->gotoHQDetail();
  // Still the one message from the earlier tap, so this call sent nothing.
  EXPECT_EQ(routed.size(), 1u);
}

TEST_F(RadarTest, WithoutTheChangeOnlyTheNameIsSet) {
  PLWAFinacingGGLDCell cell;
  // This is the mode the list screen uses; it has to be set before the values are handed over.
  cell.setIsShowZdf(false);
  // The frame is taken before filling, to show that the change label is neither written nor moved.
  // With the change shown, it would be placed after the name.
  const cg::Rect before = cell.zdfLabel()->frame();
  cell.setGGLCValueWithInfoData(plwaRadarItem("600001"), {ns::Value(plwaRadarQuote("600001", "海岳银行", "+2.50%"))});
  EXPECT_EQ(cell.nameBtn()->titleForState(ui::ControlStateNormal).value_or(""), "海岳银行");
  EXPECT_EQ(cell.zdfLabel()->text(), "");
  EXPECT_TRUE(RectsNear("after", "before", cell.zdfLabel()->frame(), before));
}

TEST_F(RadarTest, TheRowsLayoutAndColoursOnScreen) {
  plwatest::Screen screen;
  const double h = PLWAFinacingGGLDCell::rowHeight();
  EXPECT_DOUBLE_EQ(h, 140);  // 375 x 667
  struct Row {
    const char* code;
    const char* name;
    const char* zdf;
    uint32_t colour;
  } rows[] = {{"600001", "海岳银行", "+2.50%", PLWAColorTypeHQUPColor},
              {"000001", "南粤银行", "-0.80%", PLWAColorTypeHQDOWNColor},
              {"600002", "东江电力", "0.00%", PLWAColorTypeHQEQColor}};
  std::vector<std::shared_ptr<PLWAFinacingGGLDCell>> cells;
  for (size_t i = 0; i < 3; ++i) {
    auto cell = std::make_shared<PLWAFinacingGGLDCell>();
    // The rows are stacked without gaps, 140 points each, so they start at 80, 220 and 360.
    cell->setFrame(cg::Rect(0, 80 + h * double(i), 375, h));
    cell->setGGLCValueWithInfoData(plwaRadarItem(rows[i].code, std::string(rows[i].name) + "：机构密集调研，关注业绩拐点，管理层表示主营业务订单饱满",
                                            "2017-03-22 10:2" + std::to_string(i)),
                                   {ns::Value(plwaRadarQuote(rows[i].code, rows[i].name, rows[i].zdf))});
    screen.window->addSubview(cell);
    cells.push_back(cell);
  }
  // The card at 5 points from the sides, at the foot of the row; the name at 15 points.
  EXPECT_TRUE(RectsNear("card", "expected", cells[0]->bgView()->frame(), cg::Rect(5, h - 133, 365, 133)));
  EXPECT_NEAR(cells[0]->nameBtn()->frame().origin.x, 15, 1e-9);
  screen.driver.settle();
  // The scale has to be the same 2 that plwaHasColour gets below, or it would step through the
  // wrong pixels.
  auto bmp = screen.driver.renderScreen(2);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].zdf);
    // Label bounds are local to the label, while the picture covers the whole window, so they are
    // converted before the search.
    const cg::Rect label = cells[i]->zdfLabel()->convertRectToView(cells[i]->zdfLabel()->bounds(), screen.window.get());
    EXPECT_TRUE(plwaHasColour(*bmp, label, PLWAThemeColorOfType(rows[i].colour), 2));
    const cg::Rect name = cells[i]->nameBtn()->convertRectToView(cells[i]->nameBtn()->bounds(), screen.window.get());
    // The name keeps one fixed colour whichever way the price went.
    EXPECT_TRUE(plwaHasColour(*bmp, name, PLWATheme::colorWithHexString("#448EE5"), 2));
  }
  screen.png("plwa_radar_cells");
}

// --- the quote model ---------------------------------------------------------------------

std::shared_ptr<kvxNewMSParse> plwaRadarAnswer(const ns::Dictionary& fields) {
  ns::Dictionary upper;
  // Keys are stored in upper case, so the tests may write "Grid" or "UPDOWNPINDEX" and the decoder
  // finds both.
  for (auto& [k, v] : fields) upper.set(ns::uppercaseString(k), v);
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(upper));
  return a;
}

TEST_F(RadarTest, TheQuoteRequestOnTheSimulatorsChannel) {
  connectQuoteChannel();
  // The watch list has 600001 before 000001, while the request below names them the other way
  // round; the sent text therefore shows which list sets the order. 600002 is watched but not
  // asked for, and 999999 is asked for but not watched, so neither may be sent.
  watch({{"600002", "4353"}, {"600001", "4353"}, {"000001", "4609"}});
  std::vector<ns::Array> heard;
  auto model = PLWAGGLDDetailViewModel::initWithDataBlock([&](const ns::Array& q) { heard.push_back(q); });
  model->requestStockCodeWithCodes({"000001", "600001", "999999"});
  ASSERT_TRUE(until([&] { return !heard.empty(); }));
  // 60 is the function number, so other traffic on the channel isn't counted.
  auto sent = sim.requests(60);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("Grid"), "600001|4353,000001|4609");  // watch-list order
  for (const auto& [k, v] : std::vector<std::pair<const char*, const char*>>{
           {"DeviceType", "0"}, {"Lead", "1"}, {"StockIndex", "1"}, {"NewMarketNo", "1"}, {"MaxCount", "15"}})
    EXPECT_EQ(sent[0].field(k), v) << k;
  ASSERT_EQ(heard[0].size(), 2u);
  EXPECT_EQ(heard[0][0]["code"].stringValue(), "600001");
  EXPECT_EQ(heard[0][0]["name"].stringValue(), "海岳银行");
  EXPECT_EQ(heard[0][0]["StockType"].stringValue(), "4353");
  EXPECT_EQ(heard[0][1]["code"].stringValue(), "000001");
  // Only the percent sign is checked, because the figure itself is the simulator's.
  EXPECT_NE(heard[0][1]["zdf"].stringValue().find('%'), std::string::npos);

  // No row stock in the watch list: the default security.
  model->requestStockCodeWithCodes({"300001"});
  ASSERT_TRUE(until([&] { return heard.size() == 2; }));
  EXPECT_EQ(sim.requests(60).back().field("Grid"), "159001|4614");

  // The model's end takes its forwarder off the channel: a late answer reaches nobody.
  std::weak_ptr<PLWAGGLDDetailViewModel> weak = model;
  model->requestStockCode();
  model.reset();
  EXPECT_TRUE(weak.expired());
  // Waits until the third request has reached the simulator. Without this the unchanged count
  // below would prove nothing, as no answer could have been on its way yet.
  ASSERT_TRUE(sim.waitForRequests(3, 5s, 60));
  settleAWhile();
  // The two answers from before the reset, and no third.
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(RadarTest, TheCounterAndOlderAnswers) {
  std::vector<ns::Array> heard;
  auto model = PLWAGGLDDetailViewModel::initWithDataBlock([&](const ns::Array& q) { heard.push_back(q); });
  // Two steps below the top, so that three requests cover both the last number and the wrap. 0 and
  // 65535 are skipped.
  model->setNkvxHqReq(65532);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    model->requestStockCode();
    seen.push_back(model->nkvxHqReq());
  }
  EXPECT_EQ(seen, (std::vector<int>{65533, 65534, 1}));
  // Lines are parted by CR LF and cells by a bar, and the first line is the header. The name and
  // the code carry a prefix up to a dot, which must be gone in the quote.
  const std::string grid = "名称|最新|幅度|代码\r\nS.海岳银行|10.10|+1.00%|SH.600001";
  auto answerOf = [&](int reqno, const char* action = "60") {
    // A request number is made of the receiver's key and the counter, and an answer has to match
    // in both.
    return plwaRadarAnswer({{"Action", ns::Value(action)},
                       {"Reqno", ns::Value(kvxMakeReqno(model->receiverKey(), reqno))},
                       {"Grid", ns::Value(grid)},
                       {"NewMarketNo", ns::Value("4353")}});
  };
  // A null answer is allowed and is simply not taken.
  EXPECT_EQ(model->OnCommNotify(nullptr, 1), 0u);
  EXPECT_EQ(model->OnCommNotify(answerOf(65534), 1), 0u);  // an older request's
  // The counter is the current one here, but the key is one too high, so the key alone must be
  // enough to turn the answer down.
  auto stranger = plwaRadarAnswer({{"Action", ns::Value("60")}, {"Reqno", ns::Value(kvxMakeReqno(model->receiverKey() + 1, 1))}});
  EXPECT_EQ(model->OnCommNotify(stranger, 1), 0u);
  EXPECT_TRUE(heard.empty());
  // The return value and the block are separate matters: the match decides the 1, the function
  // number decides whether a list is decoded.
  EXPECT_EQ(model->OnCommNotify(answerOf(1, "61"), 1), 1u);  // ours, another function: taken, no list
  EXPECT_TRUE(heard.empty());
  // The same number is accepted again after the answer for function 61, so taking an answer
  // doesn't use the number up.
  EXPECT_EQ(model->OnCommNotify(answerOf(1), 1), 1u);
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_EQ(heard[0].size(), 1u);
  EXPECT_EQ(heard[0][0]["code"].stringValue(), "600001");  // the last column, after its "."
  EXPECT_EQ(heard[0][0]["name"].stringValue(), "海岳银行");
  EXPECT_EQ(heard[0][0]["zdf"].stringValue(), "+1.00%");
  EXPECT_EQ(heard[0][0]["StockType"].stringValue(), "4353");
}

TEST_F(RadarTest, GridDecoding) {
  // In the first case no index is sent, so the name comes from column 0 and the code from column
  // 2; "SZ.000001" becomes "000001", while a cell without a prefix stays whole. The second case
  // turns the columns round and sends the indexes 0 and 1, so the last-column rule must not apply.
  // The last two must give no rows.
  struct Case {
    const char* what;
    ns::Dictionary fields;
    std::vector<std::pair<std::string, std::string>> codeName;  // per row
  } cases[] = {
      {"no name index: column 0; no code index: the last",
       {{"Grid", ns::Value("名称|最新|代码\r\nS.海岳银行|10.10|SZ.000001\r\n南粤银行|9.12|600001")}},
       {{"000001", "海岳银行"}, {"600001", "南粤银行"}}},
      {"indexes given",
       {{"Grid", ns::Value("代码|名称|幅度\r\n600001|海岳银行|+1.00%")}, {"stockcodeindex", ns::Value("0")},
        {"stocknameindex", ns::Value("1")}},
       {{"600001", "海岳银行"}}},
      {"header only", {{"Grid", ns::Value("名称|代码")}}, {}},
      {"no grid", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ns::Array rows;
    std::vector<std::string> types;
    PLWAGGLDDetailViewModel::GetHQRecevData(*plwaRadarAnswer(c.fields), &rows, &types);
    // Has to stop the test on a mismatch, because the loop below indexes the expected list by the
    // decoded rows.
    ASSERT_EQ(rows.size(), c.codeName.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]["Code"]["value"].stringValue(), c.codeName[i].first);
      EXPECT_EQ(rows[i]["Name"]["value"].stringValue(), c.codeName[i].second);
    }
  }
  // "BinData": two bytes, then one a cell, the header's included; a cell past its end has no
  // colour, and without it no cell has one.
  const ns::Data bytes{0, 0, 1, 2, 3, 0xE0, 0x1C};  // header 3 cells, then 2 of the row's 3
  ns::Array rows;
  std::vector<std::string> types;
  // Skipping two bytes and the header's three leaves offsets 5 and 6 for the row's first two
  // cells; the third would need offset 7, one past the end of the seven bytes. The price index 9
  // lies beyond the three columns and must do no harm.
  PLWAGGLDDetailViewModel::GetHQRecevData(
      *plwaRadarAnswer({{"Grid", ns::Value("名称|幅度|代码\r\n海岳银行|+1.00%|600001")},
                   {"UPDOWNPINDEX", ns::Value("1")},
                   {"NewPriceIndex", ns::Value("9")},
                   {"BinData", ns::Value(kvxbase64EncodedString(bytes))},
                   {"NewMarketNo", ns::Value("4353|4609")}}),
      &rows, &types);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]["Name"].dictionary().contains("color"));
  // "Range" is the key of the change column, which the answer places at index 1.
  EXPECT_TRUE(rows[0]["Range"].dictionary().contains("color"));
  EXPECT_FALSE(rows[0]["Code"].dictionary().contains("color"));
  // The kinds are split at the bar on their own, so there can be more of them than rows, as here
  // with two kinds for one row.
  EXPECT_EQ(types, (std::vector<std::string>{"4353", "4609"}));
  // The same arrays are passed in again, still filled. One row afterwards, not two, shows that the
  // decoder replaces the old contents instead of adding to them.
  PLWAGGLDDetailViewModel::GetHQRecevData(*plwaRadarAnswer({{"Grid", ns::Value("名称|代码\r\n海岳银行|600001")}}), &rows, &types);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0]["Name"].dictionary().contains("color"));
  // A header-only answer still calls the block, with nothing.
  std::vector<ns::Array> heard;
  auto model = PLWAGGLDDetailViewModel::initWithDataBlock([&](const ns::Array& q) { heard.push_back(q); });
  // Sets the counter by hand, so that an answer numbered 4 counts as the latest with no request
  // sent.
  model->setNkvxHqReq(4);
  EXPECT_EQ(model->OnCommNotify(plwaRadarAnswer({{"Action", ns::Value("60")},
                                            {"Reqno", ns::Value(kvxMakeReqno(model->receiverKey(), 4))},
                                            {"Grid", ns::Value("名称|代码")}}),
                                1),
            1u);
  // Being called with an empty array matters to the list screen, which replaces its stored quotes
  // with whatever the block receives.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].empty());
}

// --- the list ----------------------------------------------------------------------------

struct RadarListTest : RadarTest {
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<PLWAGGLDViewController> list;
  void open(plwatest::Screen& screen) {
    list = std::make_shared<PLWAGGLDViewController>();
    // The list is the root of a navigation controller because a tapped row pushes its detail page
    // there; without one the tap would lead nowhere.
    nav = std::make_shared<ui::NavigationController>(list);
    nav->setNavigationBarHidden(true, false);  // as the news root shows it, under its own header
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
  }
  std::vector<std::string> radarTargets() {
    std::vector<std::string> out;
    // Each list request in the order it was made, as "page/size"; page 1 with ten rows reads
    // "1/10".
    for (const auto& r : requests(kvxsim::kSimRadarListPath)) out.push_back(r.value("page") + "/" + r.value("size"));
    return out;
  }
};

TEST_F(RadarListTest, PagesOfTenPulledDownAndUp) {
  // Connected before the screen opens, since the list sends its quote request as soon as the first
  // rows arrive.
  connectQuoteChannel();
  plwatest::Screen screen;
  // Six stocks are watched but the first page has rows for five of them; 600005 has to stay out of
  // the quote request.
  watch({{"600001", "4353"}, {"000001", "4609"}, {"600002", "4353"}, {"600003", "4353"}, {"600004", "4353"},
         {"600005", "4353"}});
  open(screen);
  // Both parts are awaited because the quotes are asked for only after the rows have come, so rows
  // alone don't mean that names are there.
  ASSERT_TRUE(until([&] { return list->homeViewModel()->ggldRespond() && !list->myStockDataArray().empty(); }));
  EXPECT_EQ(list->size(), 10);
  EXPECT_EQ(list->myTableView()->numberOfRowsInSection(0), 10);
  // Ten rows of five stocks: each code once in the quote request, in the watch list's order.
  EXPECT_EQ(list->rowCodes(), (std::vector<std::string>{"600001", "000001", "600002", "600003", "600004"}));
  EXPECT_EQ(sim.requests(60).back().field("Grid"), "600001|4353,000001|4609,600002|4353,600003|4353,600004|4353");
  // Pulled up on a full page: the next page (two rows), which replaces the list.
  list->pulled(0);
  // Ten rows are a full page for size 10, so page_ goes from 0 to 1, and the two rows of that page
  // take the place of the ten.
  ASSERT_TRUE(until([&] { return list->homeViewModel()->ggldRespond()->size() == 2; }));
  EXPECT_EQ(list->page(), 1);
  // Pulled up on a page of two: the same page again; pulled down: page 0.
  list->pulled(0);
  // Two rows are fewer than ten, so page 1 is asked for once more. The rows would look the same
  // either way, which is why the requests are counted instead.
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimRadarListPath).size() == 3; }));
  list->pulled(1);
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimRadarListPath).size() == 4; }));
  // Only page 0 has ten rows, so the size shows that the pull-down has been answered.
  ASSERT_TRUE(until([&] { return list->homeViewModel()->ggldRespond()->size() == 10; }));
  // Each of the four list answers leads to a quote request of its own, including the repeated
  // page.
  ASSERT_TRUE(sim.waitForRequests(4, 5s, 60));
  // Ten rows but five quotes, one for each distinct stock.
  ASSERT_TRUE(until([&] { return list->myStockDataArray().size() == 5; }));
  EXPECT_EQ(radarTargets(), (std::vector<std::string>{"0/10", "1/10", "1/10", "0/10"}));
  EXPECT_EQ(list->page(), 0);
  screen.driver.settle();
  // The rows show the names of the quotes, not the change.
  auto cells = screen.driver.findAllByClass("PLWAFinacingGGLDCell");
  ASSERT_FALSE(cells.empty());
  auto* first = static_cast<PLWAFinacingGGLDCell*>(cells[0]);
  // The name is there although the change label is empty: the list switches off the change only.
  EXPECT_FALSE(first->nameBtn()->titleForState(ui::ControlStateNormal).value_or("").empty());
  EXPECT_EQ(first->zdfLabel()->text(), "");
  screen.png("plwa_radar_list");
}

TEST_F(RadarListTest, SevenRowsAskForTheSamePageAndATapOpensTheItem) {
  plwatest::Screen screen;
  open(screen);
  ASSERT_TRUE(until([&] { return list->homeViewModel()->ggldRespond().has_value(); }));
  // Seven rows put in by hand stand for a page that isn't full. As 7 is below 10, the pull-up must
  // ask for page 0 again, giving "0/10" twice.
  list->homeViewModel()->setGgldRespond(ns::Array(7, ns::Value(plwaRadarItem("600001"))));
  list->pulled(0);
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimRadarListPath).size() == 2; }));
  EXPECT_EQ(radarTargets(), (std::vector<std::string>{"0/10", "0/10"}));
  // The answer's ten rows replace the seven, so the id read next is one the simulator knows.
  ASSERT_TRUE(until([&] { return list->homeViewModel()->ggldRespond()->size() == 10; }));
  screen.driver.settle();
  const std::string id = (*list->homeViewModel()->ggldRespond())[0]["id"].stringValue();
  // Calls the table's delegate method directly, so the test doesn't depend on where the row is
  // drawn.
  list->didSelectRowAtIndexPath(*list->myTableView(), ui::IndexPath::forRow(0, 0));
  screen.driver.settle();
  auto detail = std::dynamic_pointer_cast<PLWAGGLDDetailViewController>(nav->topViewController());
  // Stops here if the pushed page has another type, since the next line uses the pointer.
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed);
  // The id of the tapped row must be the one that ends the request's path, and it is asked for
  // once.
  ASSERT_TRUE(until([&] { return requests(std::string(kvxsim::kSimRadarItemPath) + id).size() == 1; }));
}

TEST_F(RadarListTest, TheNewsRootMakesTheListByName) {
  // The names are unknown until this has run, so it has to come before both lookups.
  PLWAGGLDViewController::registerByName();
  auto made = kvxCreateObjectAs<ui::ViewController>("PLWAGGLDViewController");
  EXPECT_TRUE(std::dynamic_pointer_cast<PLWAGGLDViewController>(made));
  // The class operation takes its arguments as an array, with the id as the first entry.
  auto detail = kvxperformClassSelector("PLWAGGLDDetailViewController", "initWithInfoId:", {ns::Value("GL60000101")});
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->objectAs<PLWAGGLDDetailViewController>());
}

// --- the item page -----------------------------------------------------------------------

TEST(PLWAGGLDDetail, MarkupCleanUp) {
  // The function is static and works on plain text, so no simulator or screen is needed. In the
  // second text both links have the same opening tag, which is why removing every copy of it
  // clears both; in the fourth the closing tags differ from the first tag and therefore stay.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<u><a href=\"http://action:12051/?stockcode=600001\" class=\"stock\">海岳银行</a></u>今日获主力资金净流入。",
       "海岳银行今日获主力资金净流入。"},
      {"前言<u><a href=\"x\">甲</a></u>中<a href=\"x\">乙</a></u>后", "前言甲中乙后"},  // every copy of the first tag
      {"1 > 0 且 <b>加粗</b>", "1 > 0 且 <b>加粗</b>"},  // ">" first: only the first two removals
      {"<p>一</p><p>二</p>", "一</p>二</p>"},              // only the first tag, every copy of it
      {"没有标记", "没有标记"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PLWAGGLDDetailViewController::cleanContent(c.in), c.out) << c.in;
}

TEST_F(RadarTest, TheItemPageAsksOnceAndShowsTheItem) {
  const auto& item = brokerage.radarItems()[0];
  for (const auto& size : {plwatest::kScreenSizes[0], plwatest::ScreenSize{375, 667, "375x667"},
                           plwatest::ScreenSize{414, 736, "414x736"}}) {
    SCOPED_TRACE(size.name);
    plwatest::useScreenSize(size);
    plwatest::Screen screen;
    // The record is shared by all three passes, so it is emptied to let each pass count its own
    // request.
    sim.httpRoutes().clearRecord();
    auto page = PLWAGGLDDetailViewController::initWithInfoId(item.id);
    // The request goes out before the screen is shown.
    ASSERT_TRUE(until([&] { return !page->model()->infoTitle().empty(); }));
    // Read before the page gets a window, so the single request found here comes from making the
    // page, not from showing it.
    auto sent = sim.httpRoutes().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, std::string(kvxsim::kSimRadarItemPath) + item.id);
    auto nav = std::make_shared<ui::NavigationController>(page);
    nav->setNavigationBarHidden(true, false);  // the brokerage screens draw their own header
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
    EXPECT_EQ(page->navBarView()->titleLabel()->text(), "个股雷达");
    EXPECT_TRUE(page->navBarView()->rightButton()->isHidden());
    // The title's top depends on the screen's height: 21 points at 568, 25 at 667 and 27 at 736.
    const double y = size.height == 568 ? 21 : size.height == 667 ? 25 : 27;
    EXPECT_DOUBLE_EQ(page->titleLb()->frame().origin.y, y);
    EXPECT_EQ(page->titleLb()->numberOfLines(), 2);
    EXPECT_FALSE(page->titleLb()->adjustsFontSizeToFitWidth());
    EXPECT_EQ(page->titleLb()->text(), item.infotitle);
    EXPECT_EQ(page->dateLb()->text(), item.dates);
    EXPECT_EQ(page->authorLb()->text(), item.media);
    const std::string shown = page->myTextView()->text();
    // No opening bracket may be left, so the markup of this item is fully removed before it is
    // shown.
    EXPECT_EQ(shown.find('<'), std::string::npos) << shown;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the stock's name.
    EXPECT_EQ(shown.rfind(market.find(item.stockcode)->name, 0), 0u);
    EXPECT_FALSE(page->myTextView()->isScrollEnabled());
    // The text view doesn't scroll itself; the page around it does, and its content ends exactly
    // at the foot of the text. A lower value would cut off the end of a long item.
    EXPECT_NEAR(page->contentView()->contentSize().height, page->myTextView()->frame().maxY(), 1e-6);
    if (size.height == 667) {
      auto bmp = screen.driver.renderScreen(2);
      const cg::Rect author = page->authorLb()->convertRectToView(page->authorLb()->bounds(), screen.window.get());
      // The colour is looked for in the drawn picture, at the same scale of 2 used to render it.
      EXPECT_TRUE(plwaHasColour(*bmp, author, cg::Color::rgb255(35, 79, 135), 2));
      screen.png("plwa_radar_detail");
    }
  }
}

TEST_F(RadarTest, AnUnknownItemLeavesThePageEmpty) {
  plwatest::Screen screen;
  auto page = PLWAGGLDDetailViewController::initWithInfoId("nope");
  auto nav = std::make_shared<ui::NavigationController>(page);
  ui::setRootViewController(*screen.window, nav);
  // The fields are empty before any reply too, so the test first makes sure that the request went
  // out and then leaves time for the answer; only after that do the empty texts say something.
  ASSERT_TRUE(until([&] { return sim.httpRoutes().requestCount() == 1; }));
  settleAWhile();
  EXPECT_EQ(page->titleLb()->text(), "");
  EXPECT_EQ(page->myTextView()->text(), "");
}

}  // namespace
