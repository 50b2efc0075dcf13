// The landscape chart title bar: its own pair titles, the Hong Kong-only VCM and CAS marks,
// the Q mark after a quote with suitability 1, quote values and the cursor reference price.
#include "KVXTimeTechTitleViewNew.h"

#include <cstring>

#include "KVXPriceData.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"

namespace {

using namespace qvtest;

// A title bar in a window, with a K-line chart that serves only as the carrier of the price record
// handed to UpdateData.
struct TechTitleTest : ::testing::Test {
  kvxtest::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<KVXTimeTechTitleViewNew> title;
  std::shared_ptr<kvxTechView> chart = kvxHqBaseView::create<kvxTechView>(cg::Rect(0, 0, 600, 250));
  void SetUp() override {
    for (const char* n : {"kvxHKVCMIcon.png", "kvxHKCASIcon.png", "kvxTitleQEx.png", "KVXArrow_Left.png"})
      writeBundleImage(bundle, n, cg::Color::rgb255(255, 160, 0), 12);
    // Both shared objects are reset so that switches and quotes of an earlier test don't reach
    // this one.
    kvxFuctionListObj::resetForTests();
    KVXPriceData::resetForTests();
    title = kvxHqBaseView::create<KVXTimeTechTitleViewNew>(cg::Rect(0, 0, 659, 45));
    screen.window->addSubview(title);
  }
  // Reset again at the end because one test turns the suitability switch off.
  void TearDown() override { kvxFuctionListObj::resetForTests(); }
  void quote(const char* code, uint32_t suitability) {
    // Zeroing the record first drops the previous quote's fields and leaves the code
    // zero-terminated after the copy, as long as it is shorter than szCode.
    std::memset(&chart->PriceData, 0, sizeof chart->PriceData);
    std::memcpy(chart->PriceData.szCode, code, std::strlen(code));
    chart->PriceData.lPreClosePrice = 10000;
    chart->PriceData.ulRepoSuitability = suitability;
    title->UpdateData(*chart);
  }
};

TEST_F(TechTitleTest, PairTitlesAndArrows) {
  EXPECT_EQ(title->lbChangeTitle->text(), "换");
  EXPECT_EQ(title->lbAvgTitle->text(), "额");
  EXPECT_EQ(title->lbMaxTitle->text(), "高");
  EXPECT_TRUE(title->btnLeft->imageForState(ui::ControlStateNormal));
}

TEST_F(TechTitleTest, VcmAndCasOnlyForHongKongKinds) {
  const struct {
    int32_t kind;
    bool shown;
  } cases[] = {{0x1101, false}, {110, true}, {112, true}, {0x2101, true}, {113, false}};
  for (const auto& c : cases) {
    title->pStockInfo = stock("00700", c.kind);
    // Each kind gets the same status, so only the kind can decide whether the marks show; 112 and
    // 113 lie on either side of the limit.
    title->setStockDetailInfo(c.kind, 0x2000 | 0x4000);
    EXPECT_EQ(!title->imageVCM->isHidden(), c.shown) << c.kind;
    EXPECT_EQ(!title->imageCAS->isHidden(), c.shown) << c.kind;
  }
}

TEST_F(TechTitleTest, QMarkAfterASuitableQuoteAndAMaskReportWhileTheSwitchIsOn) {
  title->pStockInfo = stock("600001", 0x1101);
  quote("600001", 1);
  EXPECT_EQ(title->nSuitableType, 1);
  EXPECT_TRUE(title->imageQ->isHidden());  // not before the mask report
  title->setStockDetailInfo(0x1101, 0);
  EXPECT_FALSE(title->imageQ->isHidden());
  // The quote resets nSuitableType to 0, but the image follows only with the report after it.
  quote("600001", 0);
  title->setStockDetailInfo(0x1101, 0);
  EXPECT_TRUE(title->imageQ->isHidden());
  kvxFuctionListObj::getShareInstance()->setBShowSuitable(false);
  // The record still says 1; with the switch off UpdateData doesn't read it and the type stays 0.
  quote("600001", 1);
  title->setStockDetailInfo(0x1101, 0);
  EXPECT_EQ(title->nSuitableType, 0);
  EXPECT_TRUE(title->imageQ->isHidden());
}

TEST_F(TechTitleTest, QuoteValuesOfItsOwnSecurityOnly) {
  title->pStockInfo = stock("600001", 0x1101);
  quote("600001", 0);
  EXPECT_EQ(title->lbCode->text(), "600001");
  const std::string price = title->lbNewPrice->text();
  EXPECT_FALSE(price.empty());
  // A marker text that no quote would produce: if it survives, UpdateData left the label alone.
  title->lbNewPrice->setText("kept");
  quote("000002", 0);
  EXPECT_EQ(title->lbNewPrice->text(), "kept");
  // Cursor mode holds against a new quote.
  title->setShowCursorData(true);
  // The bar's own code this time, so only cursor mode can be what holds the text.
  quote("600001", 0);
  EXPECT_EQ(title->lbNewPrice->text(), "kept");
}

TEST_F(TechTitleTest, CursorReferenceByChartKind) {
  title->setShowCursorData(true);
  // One price between two references: 10.20 is above 10.00, so the minute chart paints it up, and
  // below 10.50, so the K-line paints it down.
  const ns::Dictionary d{{"Stock_NewPrice", ns::Value("10.20")},
                         {"Stock_YesTodayPrice", ns::Value("10.00")},
                         {"kvxklineprecLOSE", ns::Value("10.50")},  // looked up without regard to case
                         {"Stock_HuanShou", ns::Value("1.20%")},
                         {"Stock_TransactionAmount", ns::Value("3.2亿")}};
  title->UpDateContent(d, true);
  EXPECT_EQ(title->lbNewPrice->textColor(), kvxThemeHQUpColor());
  title->UpDateContent(d, false);
  EXPECT_EQ(title->lbNewPrice->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(title->lbChangeValue->text(), "1.20%");
  EXPECT_EQ(title->lbAvgValue->text(), "3.2亿");
  EXPECT_EQ(title->lbAvgValue->textColor(), kvxThemeHQBalanceColor());
}

}  // namespace
