// The holding strip (values, colours, the refresh against the simulator) and the field grid.
#include "kvxUserTradeStockView.h"

#include "KVXInitReportMarketMenu.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxNewQuoteView.h"

namespace {

using namespace detailtest;

struct HoldingStripTest : DetailFixture {
  std::shared_ptr<kvxUserTradeStockView> strip;
  void SetUp() override {
    DetailFixture::SetUp();
    strip = show<kvxUserTradeStockView>(cg::Rect(5, 100, 365, 20));
    strip->setStockInfo(detailStock("600001", 0x1101), false);
  }
};

TEST_F(HoldingStripTest, ServerFigureUntilAPriceThenOwnProfit) {
  logIn({holding("600001", "1000", "10", "-12.00")});
  strip->DealWithData();
  EXPECT_EQ(strip->lbCCValue->text(), "1000股");
  EXPECT_EQ(strip->lbCBValue->text(), "10元");
  // No price yet: the server's text, and not in the loss colour its sign would suggest.
  EXPECT_EQ(strip->lbYKValue->text(), "-12.00");
  EXPECT_EQ(strip->lbYKValue->textColor(), kvxThemeHQBalanceColor());

  const struct {
    const char* price;
    const char* text;
    cg::Color colour;
  } cases[] = {
      {"10.5", "500.00元", kvxThemeHQUpColor()},
      {"9.8", "-200.00元", kvxThemeHQDownColor()},
      {"10.00", "0.00元", kvxThemeHQBalanceColor()},
  };
  for (const auto& c : cases) {
    setQuote({{"Stock_Code", "600001"}, {"Stock_NewPrice", c.price}});
    strip->updateContent();
    EXPECT_EQ(strip->lbYKValue->text(), c.text) << c.price;
    EXPECT_EQ(strip->lbYKValue->textColor(), c.colour) << c.price;
  }
  setQuote({{"Stock_Code", "600001"}, {"Stock_NewPrice", "10.5"}});
  strip->updateContent();
  qvtest::writePng(screen.driver, "detail_holding_strip");
  auto bmp = render();
  EXPECT_TRUE(qvtest::hasColour(*bmp, strip->convertRectToView(strip->lbYKValue->frame(), screen.window.get()), kvxThemeHQUpColor()));
}

TEST_F(HoldingStripTest, NotHeldOrNoTradeShowLeavesValues) {
  logIn({holding("000002", "500", "22.10", "1.00")});
  strip->DealWithData();
  EXPECT_EQ(strip->lbCCValue->text(), "");
  logIn({holding("600001", "1000", "10", "5")});
  kvxUserinfoEnvironment().userValue = [](std::string_view) { return std::optional<std::string>("0"); };
  strip->DealWithData();
  EXPECT_EQ(strip->lbCCValue->text(), "");
  // The holdings notice refills it once the display switch is on.
  kvxUserinfoEnvironment().userValue = [](std::string_view) { return std::optional<std::string>("1"); };
  kvxJYLoginInfo::setTradeStockData(login->ayTradeStockData());
  EXPECT_EQ(strip->lbCCValue->text(), "1000股");
}

TEST_F(HoldingStripTest, RefreshAsksTheServerAndShowsItsHolding) {
  logIn();
  strip->OnRefreshData();  // before the start-up data object: nothing
  EXPECT_EQ(sim.requestCount(117), 0u);
  auto menu = KVXInitReportMarketMenu::initShareInstance();
  screen.driver.tap(strip->btnRefresh.get());
  ASSERT_TRUE(until([&] { return !strip->lbCCValue->text().empty(); }));
  EXPECT_EQ(sim.requestCount(117), 1u);
  EXPECT_EQ(sim.requests(117).at(0).fields.get("Account").stringValue(), kvxsim::kSimDemoAccount);
  EXPECT_EQ(strip->lbCCValue->text(), "1000股");
  EXPECT_EQ(strip->lbCBValue->text(), "9.85元");
  KVXInitReportMarketMenu::freeShareInstance();
}

// --- field grid ---

struct FieldGridTest : DetailFixture {
  std::shared_ptr<kvxNewQuoteView> grid;
  static ns::Array keys(int n) {
    const char* names[] = {"Stock_PE", "Stock_HuanShou", "Stock_MaxPrice", "Stock_MinPrice", "Stock_NowVolume"};
    ns::Array a;
    for (int i = 0; i < n; ++i) a.push_back(ns::Value(ns::Dictionary{{"keyname", ns::Value(names[i])}, {"name", ns::Value(std::string("T") + std::to_string(i))}}));
    return a;
  }
  void SetUp() override {
    DetailFixture::SetUp();
    grid = show<kvxNewQuoteView>(cg::Rect(0, 100, 300, 88));
  }
};

TEST_F(FieldGridTest, TagsAndAThirdRowBelowTheHeight) {
  grid->setAyKeys(keys(5));
  const double h = (88 - 28) / 2.0, c = 150, t = 30;
  for (int i = 0; i < 5; ++i) {
    auto* title = grid->viewWithTag(4661 + 10 * i);
    auto* value = grid->viewWithTag(4662 + 1000 * i);
    ASSERT_TRUE(title && value) << i;
    EXPECT_EQ(title->frame(), cg::Rect(c * (i % 2), 14 + h * (i / 2), t, h)) << i;
    EXPECT_EQ(value->frame(), cg::Rect(c * (i % 2) + t, 14 + h * (i / 2), c - t - 5, h)) << i;
  }
  EXPECT_DOUBLE_EQ(grid->viewWithTag(4661 + 40)->frame().origin.y, 14 + 2 * h);
}

TEST_F(FieldGridTest, ValuesTitlesAndTheIndustryTitle) {
  ns::Array k = keys(2);
  k[1].mutableDictionary().set("name", ns::Value("Stock_IndustryName"));
  grid->setAyKeys(k);
  grid->setPStockInfo(detailStock("600001", 0x1101));
  setQuote({{"Stock_Code", "600001"}, {"Stock_PE", "12.3"}, {"Stock_HuanShou", "1.2%"}, {"Stock_IndustryName", "银行"}},
           {{"Stock_HuanShou", cg::Color::rgb255(0, 255, 0)}});
  grid->updateContent();
  auto* v0 = grid->viewWithTagAs<ui::Button>(4662);
  auto* t1 = grid->viewWithTagAs<ui::Button>(4671);
  EXPECT_EQ(v0->currentTitle(), "12.3");
  EXPECT_EQ(grid->viewWithTagAs<ui::Button>(4661)->currentTitle(), "T0");
  EXPECT_EQ(t1->currentTitle(), "银行");
  EXPECT_EQ(t1->currentTitleColor(), cg::Color::rgb255(0, 255, 0));
  // Another security's quote changes nothing.
  setQuote({{"Stock_Code", "000002"}, {"Stock_PE", "99"}});
  grid->updateContent();
  EXPECT_EQ(v0->currentTitle(), "12.3");
}

TEST_F(FieldGridTest, ButtonsRebuiltOnlyOnAKindChange) {
  grid->setAyKeys(keys(2));
  grid->setPStockInfo(detailStock("600001", 0x1101));
  ui::View* first = grid->viewWithTag(4662);
  grid->setPStockInfo(detailStock("600002", 0x1101));
  EXPECT_EQ(grid->viewWithTag(4662), first);
  grid->setPStockInfo(detailStock("00700", 0x2101));
  ASSERT_TRUE(grid->viewWithTag(4662));
  EXPECT_NE(grid->viewWithTag(4662), first);
  grid->setPStockInfo(nullptr);  // ignored
  EXPECT_EQ(grid->pStockInfo->stockCode(), "00700");
}

}  // namespace
