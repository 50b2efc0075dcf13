// The quote-field grid: the kind lists, the host's list, the heights it asks for, the strips
// shown only while expanded, and the industry title.
#include "KVXReportRateDetailView.h"

#include "KVXUIAHStockView.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxOptionBDStockView.h"
#include "ui/Window.h"

namespace {

using namespace detailtest;

std::vector<std::string> titlesOf(const std::vector<KVXReportRateDetailView::Field>& f) {
  std::vector<std::string> out;
  for (const auto& e : f) out.emplace_back(e.name);
  return out;
}

TEST(RateGridKinds, FieldListsByKindCode) {
  struct Case {
    int32_t kind;
    bool block;
    size_t count;
    const char* first;
  } cases[] = {
      {0x2101, false, 12, "现量"},   // Hong Kong
      {111, false, 12, "现量"},      // Hong Kong by number
      {0x2301, false, 4, "最高"},    // the Hong Kong short list
      {0x2301, true, 4, "最高"},     // Hong Kong keeps its list in block-report mode
      {0x4661, false, 3, "上涨数"},  // block index
      {0x1101, true, 3, "上涨数"},   // block-report mode
      {0x4101, false, 9, "最高"},    // futures
      {75, false, 9, "最高"},
      {0x4601, false, 12, "最高"},   // sub-kind 0x600 of the futures family: no futures list
      {90, false, 8, "现量"},        // outer market before index
      {0x5201, false, 8, "现量"},
      {16, false, 8, "成交额"},      // index
      {0x1100, false, 8, "成交额"},
      {0x120E, false, 8, "成交额"},
      {0x6101, false, 16, "行权方式"},  // option
      {0x1101, false, 12, "最高"},      // stock
      {0x1005, false, 12, "最高"},      // transfer market: the stock list
  };
  for (const auto& c : cases) {
    auto f = KVXReportRateDetailView::FieldsForKind(c.kind, c.block);
    ASSERT_FALSE(f.empty()) << std::hex << c.kind;
    EXPECT_EQ(f.size(), c.count) << std::hex << c.kind;
    EXPECT_STREQ(f[0].name, c.first) << std::hex << c.kind;
  }
  auto option = KVXReportRateDetailView::FieldsForKind(0x6101, false);
  EXPECT_STREQ(option[7].key, "Optipn_YJL");
  EXPECT_EQ(titlesOf(KVXReportRateDetailView::FieldsForKind(0x4661, false)),
            (std::vector<std::string>{"上涨数", "下跌数", "平盘数"}));
}

struct RateGridTest : DetailFixture {
  std::shared_ptr<KVXReportRateDetailView> grid;
  void SetUp() override {
    DetailFixture::SetUp();
    grid = kvxHqBaseView::create<KVXReportRateDetailView>();
    grid->setNNumberOfRow(4);
    grid->setNShowType(1);
    screen.window->addSubview(grid);
  }
  void place(double h) {
    grid->setFrame(cg::Rect(0, 100, 375, h));
    grid->layoutIfNeeded();
  }
};

TEST_F(RateGridTest, NeedHeightByRowsStyleAndStrip) {
  grid->setPStockInfo(detailStock("600001", 0x1101));
  EXPECT_EQ(grid->GetDataArray().size(), 12u);
  EXPECT_DOUBLE_EQ(grid->GetNeedHeight(), 80);
  grid->setNShowType(0);
  EXPECT_DOUBLE_EQ(grid->GetNeedHeight(), 23 * 2 + 5);
  // Four fields in four cells a row: 0 in style 1, 5 in style 0; the A/H strip adds 30.
  grid->setShowKeys(std::vector<std::string>{"Stock_MaxPrice", "Stock_MinPrice", "Stock_StartPrice", "Stock_YesTodayPrice"}, "HSTrend");
  EXPECT_DOUBLE_EQ(grid->GetNeedHeight(), 5);
  grid->setNShowType(1);
  EXPECT_DOUBLE_EQ(grid->GetNeedHeight(), 0);
  setQuote({{"Stock_Code", "600001"}, {"Stock_AH", "1"}});
  grid->updateContent();
  EXPECT_TRUE(grid->bIsAHStock);
  EXPECT_DOUBLE_EQ(grid->GetNeedHeight(), 30);
  grid->setNShowType(0);
  EXPECT_DOUBLE_EQ(grid->GetNeedHeight(), 35);
  // The host's titles come from the kind lists for bare keys.
  EXPECT_EQ(grid->GetDataArray(), (std::vector<std::string>{"最高", "最低", "今开", "昨收"}));
  // An option with its strip due; none without titles.
  auto option = kvxHqBaseView::create<KVXReportRateDetailView>();
  option->setNNumberOfRow(4);
  option->setNShowType(1);
  option->setPStockInfo(detailStock("10000873", 0x6101));
  EXPECT_DOUBLE_EQ(option->GetNeedHeight(), 40 * 3 + 30);
  auto empty = kvxHqBaseView::create<KVXReportRateDetailView>();
  EXPECT_DOUBLE_EQ(empty->GetNeedHeight(), 0);
}

TEST_F(RateGridTest, SameSecurityKeepsCellsAKindChangeRebuildsThem) {
  grid->setPStockInfo(detailStock("600001", 0x1101));
  place(160);
  auto first = grid->titleButton(0);
  ASSERT_TRUE(first);
  grid->setPStockInfo(detailStock("600001", 0x1101));  // the same again
  grid->setPStockInfo(detailStock("600001", 0x1101));
  EXPECT_EQ(grid->titleButton(0), first);
  auto strip = grid->pAHView;
  grid->setPStockInfo(detailStock("1A0001", 0x1100));
  place(160);
  EXPECT_EQ(grid->GetDataArray().size(), 8u);
  EXPECT_NE(grid->titleButton(0), first);
  EXPECT_EQ(grid->titleButton(0)->currentTitle(), "成交额");
  EXPECT_EQ(grid->pAHView, strip);  // the strips stay
  EXPECT_FALSE(grid->titleButton(8));
  // A host list stays for later securities.
  grid->setShowKeys(ns::Array{ns::Value(ns::Dictionary{{"name", ns::Value("甲")}, {"keyname", ns::Value("Stock_PE")}})}, "X");
  grid->setPStockInfo(detailStock("000001", 0x1201));
  EXPECT_EQ(grid->GetDataArray(), std::vector<std::string>{"甲"});
}

TEST_F(RateGridTest, CellsFramesValuesAndTheIndustryTitle) {
  grid->setShowKeys(ns::Array{ns::Value(ns::Dictionary{{"name", ns::Value("Stock_IndustryName")}, {"keyname", ns::Value("Stock_IndustryPriceRange")}}),
                              ns::Value(ns::Dictionary{{"name", ns::Value("最高")}, {"keyname", ns::Value("Stock_MaxPrice")}}),
                              ns::Value(ns::Dictionary{{"name", ns::Value("最低")}, {"keyname", ns::Value("Stock_MinPrice")}}),
                              ns::Value(ns::Dictionary{{"name", ns::Value("量比")}, {"keyname", ns::Value("Stock_VolumeRatio")}}),
                              ns::Value(ns::Dictionary{{"name", ns::Value("市盈率")}, {"keyname", ns::Value("Stock_PE")}})},
                   "HSTrend");
  grid->setPStockInfo(detailStock("600001", 0x1101));
  place(80);
  const double B = 375 / 4.0;
  EXPECT_EQ(grid->titleButton(1)->frame(), cg::Rect(B, 3, B, 20));
  EXPECT_EQ(grid->valueButton(4)->frame(), cg::Rect(0, 60, B, 20));
  const cg::Color red = cg::Color::rgb255(255, 0, 0);
  setQuote({{"Stock_Code", "600001"}, {"Stock_IndustryName", "银行"}, {"Stock_IndustryPriceRange", "+1.20%"}, {"Stock_MaxPrice", "10.60"}},
           {{"Stock_IndustryPriceRange", red}});
  grid->updateContent();
  EXPECT_EQ(grid->titleButton(0)->currentTitle(), "银行");
  EXPECT_EQ(grid->titleButton(0)->currentTitleColor(), red);
  EXPECT_EQ(grid->valueButton(1)->currentTitle(), "10.60");
  EXPECT_EQ(grid->valueButton(2)->currentTitle(), "");  // a missing key leaves the cell empty
  // Style 0: title beside value, left-aligned, a 5-point top margin.
  grid->setNShowType(0);
  grid->initViews();
  const double u = (80 - (3 * 2 + 3) - 10) / 2.0;
  EXPECT_EQ(grid->titleButton(4)->frame(), cg::Rect(0, 5 + u + 3, 0.4 * B, u));
  // A cell tap tells the host by name (here: nobody, so nothing happens).
  screen.driver.tap(grid->valueButton(0).get());
}

TEST_F(RateGridTest, StripsOnlyWhileExpanded) {
  grid->setPStockInfo(detailStock("600001", 0x1101));
  place(40);
  setQuote({{"Stock_Code", "600001"}, {"Stock_AH", "1"}, {"Stock_AHCode", "01601"}});
  grid->updateContent();
  ASSERT_TRUE(grid->pAHView);
  EXPECT_TRUE(grid->pAHView->isHidden());
  EXPECT_TRUE(grid->separatorLine()->isHidden());
  grid->setBExpand(true);
  place(40 + grid->GetNeedHeight());
  grid->updateContent();
  EXPECT_FALSE(grid->pAHView->isHidden());
  EXPECT_EQ(grid->pAHView->frame(), cg::Rect(15, 150 - 29, 345, 20));
  EXPECT_FALSE(grid->separatorLine()->isHidden());
  EXPECT_TRUE(grid->pSBStockView->isHidden());
  EXPECT_TRUE(grid->pBDStockView->isHidden());
  // An option's underlying strip shows once expanded.
  grid->setPStockInfo(detailStock("10000873", 0x6101));
  setQuote({{"Stock_Code", "10000873"}});
  grid->updateContent();
  place(40 + grid->GetNeedHeight());
  EXPECT_FALSE(grid->pBDStockView->isHidden());
  EXPECT_TRUE(grid->pAHView->isHidden());
  grid->setOptionBDStock(detailStock("10000873", 0x6101));
  EXPECT_EQ(grid->pBDStockView->optionContactCode(), "10000873");
}

TEST_F(RateGridTest, SmallTitlesWithQuoteShowStyleTwo) {
  kvxFuctionListObj::getShareInstance()->setNQuoteShowStyle(2);
  grid->setPStockInfo(detailStock("600001", 0x1101));
  place(40);
  const cg::Size main = ui::Screen::mainScreen().bounds().size;
  const bool big = (main.width == 375 && main.height == 667) || (main.width == 414 && main.height == 736);
  EXPECT_DOUBLE_EQ(grid->titleButton(0)->titleLabel()->font().pointSize(), big ? 12 : 10);
  EXPECT_DOUBLE_EQ(grid->valueButton(0)->titleLabel()->font().pointSize(), 14);
  kvxFuctionListObj::getShareInstance()->setNQuoteShowStyle(0);
}

}  // namespace
