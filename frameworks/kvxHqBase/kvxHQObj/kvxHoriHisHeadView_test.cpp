// The landscape quote header: the first column's code and marks, the marks by status mask,
// the day summary from a minute chart's head and cursor mode.
#include "kvxHoriHisHeadView.h"

#include <cstring>

#include "KVXPriceData.h"
#include "graphics/Text.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"

namespace {

using namespace qvtest;

struct HoriHeadTest : ::testing::Test {
  kvxtest::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<kvxHoriHisHeadView> head;
  // Mark images of distinct widths, so each mark is known by its width.
  void SetUp() override {
    int side = 10;
    for (const char* n : {"KVXRZRQIcon.png", "KVXFXJSIcon.png", "KVXHGTIcon.png", "KVXTongIcon@2x.png", "KVXSGTIcon.png",
                          "kvxTitleAHEx.png", "kvxHKVCMIcon.png", "kvxHKCASIcon.png"})
      writeBundleImage(bundle, n, cg::Color::rgb255(255, 160, 0),
                       std::string(n).find("@2x") != std::string::npos ? 2 * side++ : side++);
    KVXPriceData::resetForTests();
    head = kvxHqBaseView::create<kvxHoriHisHeadView>(cg::Rect(0, 0, 659, 45));
    head->pStockInfo = stock("600001", 0x1101);
    screen.window->addSubview(head);
  }
  // The shown marks, left to right, by width (10 融 11 警 12 沪 13 通 14 深 15 AH 16 VCM 17 CAS).
  std::vector<int> shownMarks() {
    std::vector<std::pair<double, int>> xs;
    for (auto* m : {head->imageView.get(), head->imageVCM.get(), head->imageAH.get(), head->imageGGT.get(),
                    head->imageSGT.get(), head->imageCAS.get()})
      if (!m->isHidden()) xs.push_back({m->frame().origin.x, static_cast<int>(std::lround(m->frame().size.width))});
    std::sort(xs.begin(), xs.end());
    std::vector<int> out;
    for (auto& [x, w] : xs) out.push_back(w);
    return out;
  }
};

TEST_F(HoriHeadTest, MarksByStatusMaskInPlacingOrder) {
  const struct {
    int32_t kind;
    uint64_t bits;
    std::vector<int> marks;
  } cases[] = {
      {0x1101, 0x4 | 0x10, {10}},                       // exclusive: first match
      {0x1101, 0x8000 | 0x100, {13}},                   // 通 hides 深
      {0x1101, 0x80 | 0x100 | 0x40, {12, 14, 15}},      // 沪 深 before A/H
      {0x1101, 0x2000 | 0x4000, {16, 17}},              // VCM and CAS on the bit alone
      {0x1101, 0, {}},
  };
  for (const auto& c : cases) {
    head->setStockDetailInfo(c.kind, c.bits);
    head->layoutIfNeeded();
    EXPECT_EQ(shownMarks(), c.marks) << std::hex << c.bits;
  }
}

TEST_F(HoriHeadTest, CodeAndMarksCentredInTheFirstColumn) {
  const cg::Font codeFont = head->lbCode->font();
  const double cw = cg::sizeWithFont("600001", codeFont).width;
  // No marks: the code alone, centred, nothing shrunk.
  head->setStockDetailInfo(0x1101, 0);
  head->layoutIfNeeded();
  const double col = 659.0 / 5;
  EXPECT_DOUBLE_EQ(head->lbCode->frame().origin.x, (col - cw) * 0.5);
  EXPECT_DOUBLE_EQ(head->lbCode->frame().size.width, cw);
  // 沪 and 深: room = 12 + 2 + 14 + 2 (only CAS, last of the list, counts its width alone);
  // the code label is cw + 2 wide.
  head->setStockDetailInfo(0x1101, 0x80 | 0x100);
  head->layoutIfNeeded();
  const double E = (col - (cw + 2) - 30) * 0.5;
  EXPECT_DOUBLE_EQ(head->lbCode->frame().origin.x, E);
  EXPECT_DOUBLE_EQ(head->imageGGT->frame().origin.x, E + cw + 2);
  EXPECT_DOUBLE_EQ(head->imageSGT->frame().origin.x, E + cw + 2 + 14);
  EXPECT_DOUBLE_EQ(head->imageGGT->frame().size.width, 12);
  // A narrow header (E <= 1): every mark shrinks by the same factor.
  head->setFrame(cg::Rect(0, 0, 200, 45));
  head->setStockDetailInfo(0x1101, 0x4 | 0x80 | 0x100 | 0x40 | 0x2000 | 0x4000);
  head->layoutIfNeeded();
  const double ratio = head->imageGGT->frame().size.width / 12;
  EXPECT_LT(ratio, 1);
  EXPECT_NEAR(head->imageCAS->frame().size.width / 17, ratio, 1e-9);
  EXPECT_NEAR(head->imageCAS->frame().size.height / 17, ratio, 1e-9);
}

struct HoriHeadChart : HoriHeadTest {
  std::shared_ptr<kvxTrendView> chart = kvxHqBaseView::create<kvxTrendView>(cg::Rect(0, 0, 600, 250));
  void setHead(int32_t preClose, int32_t open, int32_t low, int32_t high) {
    std::memcpy(chart->PriceData.szCode, "600001", 6);
    chart->PriceData.lPreClosePrice = preClose;
    chart->TrendHead.lPreClosePrice = preClose;
    chart->TrendHead.lOpenPrice = open;
    chart->TrendHead.lMinPrice = low;
    chart->TrendHead.lMaxPrice = high;
    chart->TrendHead.cDecimals = 2;
  }
  void addMinute(uint64_t price, uint64_t avg, int32_t volume) {
    auto v = std::make_shared<kvxTrendValue>();
    v->ulClosePrice = price;
    v->ulAvgPrice = avg;
    v->nTotal_h = volume;
    chart->ayTrendValues.push_back(v);
  }
};

TEST_F(HoriHeadChart, DaySummaryFromTheMinuteHead) {
  setHead(10000, 10100, 9900, 10500);
  addMinute(10200, 10150, 3000);
  head->UpdateData(*chart);
  EXPECT_EQ(head->lbNewPrice->text(), "10.20");
  EXPECT_EQ(head->lbNewPrice->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(head->lbRangeRatio->text(), "0.20  2.00%");
  EXPECT_EQ(head->lbMaxValue->text(), "10.50");
  EXPECT_EQ(head->lbMinValue->text(), "9.90");
  EXPECT_EQ(head->lbMinValue->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(head->lbOpenValue->text(), "10.10");
  EXPECT_EQ(head->lbChangeValue->text(), "10.15");
  EXPECT_EQ(head->lbCode->text(), "600001");

  // Cursor mode holds against a new answer.
  head->setShowCursorData(true);
  head->UpDateContent(ns::Dictionary{{"Stock_NewPrice", ns::Value("9.95")}, {"Stock_YesTodayPrice", ns::Value("10.00")},
                                     {"Stock_UpDown", ns::Value("-0.05")}, {"Stock_PriceRange", ns::Value("-0.50%")},
                                     {"Stock_Time", ns::Value("10:31")}, {"Stock_NowVolume", ns::Value("12")}},
                      true);
  head->UpdateData(*chart);
  EXPECT_EQ(head->lbNewPrice->text(), "9.95");
  EXPECT_EQ(head->lbNewPrice->textColor(), kvxThemeHQDownColor());
  EXPECT_EQ(head->lbRangeRatio->text(), "-0.05  -0.50%");
  EXPECT_EQ(head->lbAvgValue->text(), "10:31");
  // Outside cursor mode the cursor values are ignored.
  head->setShowCursorData(false);
  head->UpDateContent(ns::Dictionary{{"Stock_NewPrice", ns::Value("1.00")}}, true);
  EXPECT_EQ(head->lbNewPrice->text(), "9.95");
}

TEST_F(HoriHeadChart, WithoutMinutesOrPreviousClose) {
  const struct {
    int32_t preClose;
    std::string range;
  } cases[] = {{10000, "--  0.00%"}, {0, "--  --"}};
  for (const auto& c : cases) {
    chart->ayTrendValues.clear();
    setHead(c.preClose, 10100, 9900, 10500);
    head->UpdateData(*chart);
    EXPECT_EQ(head->lbNewPrice->text(), "--");
    EXPECT_EQ(head->lbRangeRatio->text(), c.range);
  }
}

TEST_F(HoriHeadChart, AnotherSecuritysAnswerChangesNothing) {
  setHead(10000, 10100, 9900, 10500);
  std::memcpy(chart->PriceData.szCode, "000002", 6);
  addMinute(10200, 10150, 3000);
  head->UpdateData(*chart);
  EXPECT_EQ(head->lbNewPrice->text(), "");
  EXPECT_EQ(head->lbMaxValue->text(), "--");
}

}  // namespace
