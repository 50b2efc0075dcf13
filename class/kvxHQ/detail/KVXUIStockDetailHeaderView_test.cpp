// The older detail header with its expand handle, its price and change strip and four-field
// row, and the block header with its breadth counts.
#include "KVXUIStockDetailHeaderView.h"

#include "kvxDetailTestSupport_test.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserStock.h"

namespace {

using namespace detailtest;

// Takes part in both delegate interfaces, so the header's run-time lookup finds the expand
// handler, and it records calls for the tests to count.
struct TapOwner : ns::Object, kvxHqBaseViewDelegate, kvxDetailHeaderDelegate {
  std::string className() const override { return "TapOwner"; }
  std::vector<bool> taps;
  std::vector<std::string> opened;
  void kvxDetailHeader_OnTapClicked(KVXUIStockDetailHeaderView&, bool expanded) override { taps.push_back(expanded); }
  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override {
    EXPECT_EQ(view, nullptr);
    // The type is written in decimal, so 0x4661 ends the text as 18017.
    opened.push_back(stock->stockCode() + "/" + stock->stockName() + "/" + std::to_string(stock->stockType()));
    return true;
  }
};

// Implements only the base delegate, so the header's lookup for the expand handler gives null.
struct QuietOwner : ns::Object, kvxHqBaseViewDelegate {
  std::string className() const override { return "QuietOwner"; }
};

// The key table holds five entries, so n may be at most 5.
ns::Array gridFields(size_t n) {
  const char* keys[] = {"Stock_MaxPrice", "Stock_MinPrice", "Stock_StartPrice", "Stock_YesTodayPrice", "Stock_PE"};
  ns::Array a;
  for (size_t i = 0; i < n; ++i)
    a.push_back(ns::Value(ns::Dictionary{{"name", ns::Value("T" + std::to_string(i))}, {"keyname", ns::Value(keys[i])}}));
  return a;
}

struct OlderHeaderTest : DetailFixture {
  std::shared_ptr<KVXUIStockDetailHeaderView> header;
  std::shared_ptr<TapOwner> owner = std::make_shared<TapOwner>();
  void SetUp() override {
    DetailFixture::SetUp();
    // Each picture has its own size, and the tests tell which one is shown by comparing sizes.
    qvtest::writeBundleImage(bundle, "kvxArrowDown.png", cg::Color::rgb255(0, 0, 255), 12);
    qvtest::writeBundleImage(bundle, "kvxArrowUp.png", cg::Color::rgb255(255, 128, 0), 14);
    qvtest::writeBundleImage(bundle, "KVXNavAddStock.png", cg::Color::rgb255(0, 0, 255), 20);
    qvtest::writeBundleImage(bundle, "KVXNavDelStock.png", cg::Color::rgb255(255, 128, 0), 22);
    header = kvxHqBaseView::create<KVXUIStockDetailHeaderView>(cg::Rect(0, 64, 375, 110));
    header->setKvxdelegate(owner);
    screen.window->addSubview(header);
  }
  // The frame comes last because the height of an open grid depends on the keys just set. A kind
  // equal to the previous one would leave the earlier fields in place.
  void open(const kvxStockInfoPtr& s, size_t fields, const std::string& kind) {
    header->setShowKeys({}, gridFields(fields), kind);
    header->setBShowUserStock(true);
    header->setStockInfo(s, true);
    header->setFrame(cg::Rect(0, 64, 375, 110 + (header->bExpand ? header->GetNeedHeight() : 0)));
  }
};

TEST_F(OlderHeaderTest, ArrowOnlyWithMoreFieldsThanARowAndTapFlipsIt) {
  open(detailStock("600001", 0x1101, "海岳银行"), 4, "HSTrend");
  EXPECT_TRUE(header->pImageView->isHidden());
  // The changed kind text is what lets the fifth field in; with "HSTrend" again the header would
  // keep four.
  open(detailStock("600001", 0x1101, "海岳银行"), 5, "HSTrend2");
  EXPECT_FALSE(header->pImageView->isHidden());
  EXPECT_EQ(header->pImageView->image()->size(), imageKvxNamed("kvxArrowDown.png")->size());
  // 110 less the strip's 60 and a margin of 10 leaves 40 for the grid, and the handle's 14 start
  // at 96.
  EXPECT_EQ(header->reportRateDetailView->frame(), cg::Rect(0, 60, 375, 40));
  EXPECT_EQ(header->pBackView->frame(), cg::Rect(0, 96, 375, 14));
  render();
  png("detail_old_collapsed");
  screen.driver.tap(header->pBackView.get());
  ASSERT_EQ(owner->taps, std::vector<bool>{true});
  EXPECT_TRUE(header->bExpand);
  EXPECT_TRUE(header->reportRateDetailView->bExpand);
  EXPECT_EQ(header->pImageView->image()->size(), imageKvxNamed("kvxArrowUp.png")->size());
  // The fifth field needs a second row, which adds 40.
  EXPECT_DOUBLE_EQ(header->GetNeedHeight(), 40);
  // The test plays the owner's part here and gives the header its new height of 150.
  header->setFrame(cg::Rect(0, 64, 375, 110 + header->GetNeedHeight()));
  render();
  png("detail_old_expanded");
  // A cell's tap comes through the grid by name.
  screen.driver.tap(header->reportRateDetailView->valueButton(0).get());
  // The second entry shows that a tap on a grid cell reaches the same OnTap() as a tap on the
  // handle.
  EXPECT_EQ(owner->taps.size(), 2u);
}

TEST_F(OlderHeaderTest, WithoutTheTapHandlerNothingChanges) {
  auto quiet = std::make_shared<QuietOwner>();
  header->setKvxdelegate(quiet);
  open(detailStock("600001", 0x1101), 5, "HSTrend");
  // Called directly, with an owner that lacks the expand handler; both the flag and the arrow must
  // stay as they were.
  header->OnTap();
  EXPECT_FALSE(header->bExpand);
  EXPECT_EQ(header->pImageView->image()->size(), imageKvxNamed("kvxArrowDown.png")->size());
}

TEST_F(OlderHeaderTest, BlockReportModeHidesTheHandleAndGrowsTheGrid) {
  header->setBBlockReportHeader(true);
  open(detailStock("BK0475", 0x4661, "银行板块"), 0, "");
  header->setBShowUserStock(false);
  // A new layout pass is needed for the mode to show in the frames: the grid gets 110 - 60 - 10 +
  // 5 = 45.
  header->setFrame(cg::Rect(0, 64, 375, 110));
  EXPECT_TRUE(header->pBackView->isHidden());
  EXPECT_DOUBLE_EQ(header->reportRateDetailView->frame().size.height, 45);
  EXPECT_DOUBLE_EQ(header->pLine->frame().origin.y, 110 - 14 + 5);
  // No keys were given, so these three breadth fields come from the grid's own block-report mode.
  EXPECT_EQ(header->reportRateDetailView->GetDataArray(), (std::vector<std::string>{"上涨数", "下跌数", "平盘数"}));
  EXPECT_TRUE(header->rateView->pBtnUserStock->isHidden());
}

TEST_F(OlderHeaderTest, RateViewWidthsIndustryAndFlash) {
  auto rate = show<KVXRateView>(cg::Rect(0, 300, 375, 60));
  rate->setPStockInfo(detailStock("600001", 0x1101));
  // 350 in whole numbers: two fifths, 140, go to the price while there is an industry column, and
  // three fifths, 210, without one.
  const int64_t U = 375 - 25;
  EXPECT_DOUBLE_EQ(rate->btnPrice->frame().size.width, static_cast<double>(U * 2 / 5));
  setQuote({{"Stock_Code", "600001"}, {"Stock_NewPrice", "10.50"}, {"Stock_IndustryCode", "BK0475"}, {"Stock_IndustryName", "银行"},
            {"Stock_IndustryPriceRange", "+1.2%"}});
  rate->updateContent();
  EXPECT_FALSE(rate->lbBlockName->isHidden());
  EXPECT_EQ(rate->lbBlockName->text(), "银行");
  screen.driver.tap(rate->pBtnBlock.get());
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 1193046);
  // A lower price flashes in the fall colour; the same text does not.
  setQuote({{"Stock_Code", "600001"}, {"Stock_NewPrice", "10.40"}});
  rate->updateContent();
  // From 10.50 to 10.40 is a fall, so the background starts at half strength and has faded out
  // after 0.6 seconds.
  EXPECT_EQ(rate->pViewBack->backgroundColor(), kvxThemeHQDownColor().withAlpha(0.5));
  screen.driver.advance(0.6);
  EXPECT_EQ(rate->pViewBack->backgroundColor(), kvxThemeHQDownColor().withAlpha(0));
  // The same quote once more must not start the flash again.
  rate->updateContent();
  EXPECT_EQ(rate->pViewBack->backgroundColor(), kvxThemeHQDownColor().withAlpha(0));
  // An index of kind 16 without an industry hides the column; "--" ignores taps.
  rate->setPStockInfo(detailStock("000016", 16));
  // A change of stock puts the price back to "--", so the old security's figure is not shown under
  // the new one.
  EXPECT_EQ(rate->btnPrice->currentTitle(), "--");
  EXPECT_DOUBLE_EQ(rate->btnPrice->frame().size.width, static_cast<double>(U * 3 / 5));
  setQuote({{"Stock_Code", "000016"}, {"Stock_NewPrice", "3000.00"}});
  rate->updateContent();
  EXPECT_TRUE(rate->lbBlockName->isHidden());
  // With no industry to open, the call must leave the one earlier route as the only one.
  rate->OnBtnBlock();
  EXPECT_EQ(routed.size(), 1u);
  // The block-list variant: no button, three fifths plus 20.
  rate->setBBlockReportHeader(true);
  rate->setFrame(rate->frame());
  EXPECT_TRUE(rate->pBtnUserStock->isHidden());
  EXPECT_DOUBLE_EQ(rate->pBtnUserStock->frame().size.width, 0);
  // 360 * 3 / 5 + 20 makes 236.
  EXPECT_DOUBLE_EQ(rate->btnPrice->frame().size.width, static_cast<double>((375 - 15) * 3 / 5 + 20));
  // The option list for an option.
  auto option = detailStock("10000873", 0x6101, "50ETF购");
  rate->setPStockInfo(option);
  rate->OnUserStock();
  // A negative index means not in the list, so the option must have gone to the option list and
  // not to the ordinary one.
  EXPECT_GE(kvxUserStock::IndexGGQQUserStock(option->GetStockDict()), 0);
  EXPECT_LT(kvxUserStock::IndexUserStock(option->GetStockDict()), 0);
  EXPECT_EQ(rate->pImageView->image()->size(), imageKvxNamed("KVXNavDelStock.png")->size());
}

// Needs no screen, as the field table is chosen from the kind alone. 0x1100 and 0x1101 differ by
// one and still get different third fields.
TEST(ReportRateViewKinds, FourFieldsByKind) {
  struct Case {
    int32_t kind;
    const char* second;
    const char* third;
  } cases[] = {{0x2101, "昨  收", "总  手"}, {0x4101, "前  结", "总  手"}, {0x4661, "昨  收", "总  手"},
               {0x5201, "昨  收", "总  手"}, {0x1100, "最高", "振幅"},     {0x1101, "最高", "换手率"}};
  for (const auto& c : cases) {
    auto f = KVXReportRateView::FieldsForKind(c.kind);
    // The kind is printed in hex on failure, to match the table above.
    EXPECT_STREQ(f[1].title, c.second) << std::hex << c.kind;
    EXPECT_STREQ(f[2].title, c.third) << std::hex << c.kind;
  }
}

// --- block header ---

TEST_F(OlderHeaderTest, BlockHeaderCountsCodeCheckAndTap) {
  auto block = show<kvxBlockHeaderView>(cg::Rect(0, 300, 375, 90));
  block->setKvxdelegate(owner);
  block->pStockInfo = detailStock("BK0475", 0x4661, "银行板块");
  setQuote({{"Stock_Code", "BK0475"}, {"Stock_NewPrice", "1234.56"}, {"Stock_PriceRange", "+1.02%"}, {"Stock_UpStocks", "18"},
            {"Stock_DownStocks", "5"}, {"Stock_FlatStocks", "2"}});
  block->updateContent();
  // Offset 0 is the rise column's title and offset 1 the fall column's value, hence the "5"
  // expected below.
  auto* t0 = block->pBackView->viewWithTagAs<ui::Label>(kvxBlockHeaderView::kTitleTag);
  auto* v1 = block->pBackView->viewWithTagAs<ui::Label>(kvxBlockHeaderView::kValueTag + 1);
  ASSERT_TRUE(t0 && v1);
  EXPECT_EQ(t0->text(), "上涨个股:");
  EXPECT_EQ(v1->text(), "5");
  EXPECT_EQ(block->labelNewPrice->currentTitle(), "1234.56");
  render();
  png("detail_block_header");
  // Another block's quote is ignored; one without counts leaves them empty.
  setQuote({{"Stock_Code", "BK0478"}, {"Stock_NewPrice", "9.99"}});
  block->updateContent();
  // The price of BK0478 must not replace the one already shown for BK0475.
  EXPECT_EQ(block->labelNewPrice->currentTitle(), "1234.56");
  setQuote({{"Stock_Code", "BK0475"}, {"Stock_NewPrice", "1235.00"}});
  block->updateContent();
  // The matching quote has no counts: the old "5" is cleared, while the title, which comes from
  // the header's own list, stays.
  EXPECT_EQ(v1->text(), "");
  EXPECT_EQ(t0->text(), "上涨个股:");
  // A tap on the counters or on a button opens the block's chart.
  screen.driver.tap(t0);
  screen.driver.tap(block->labelRange.get());
  // Exactly two for two taps: the one on the button must not also count as a touch on the header.
  ASSERT_EQ(owner->opened.size(), 2u);
  EXPECT_EQ(owner->opened[0], "BK0475/银行板块/" + std::to_string(0x4661));
  auto quiet = std::make_shared<QuietOwner>();
  block->setKvxdelegate(quiet);
  block->OpenIndexTrend();  // no handler: nothing
  EXPECT_EQ(owner->opened.size(), 2u);
}

}  // namespace
