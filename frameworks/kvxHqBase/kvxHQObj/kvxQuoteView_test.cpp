// The quote header: phone, fund and tablet strips, the values, the font shrink, the
// watch-list button and the industry button.
#include "kvxQuoteView.h"

#include <gtest/gtest.h>

#include <cstring>

#include "SimQuoteEncode.h"
#include "device/Device.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxUserStock.h"

using namespace qvtest;

namespace {

// Stands in for the host screen and records both button calls. Its add handler also writes the
// security to the watch list, which the picture change checked after the tap depends on.
class HeaderOwner : public kvxHqBaseViewDelegate {
 public:
  std::vector<kvxStockInfoPtr> added;
  std::vector<ns::Dictionary> blocks;
  std::optional<bool> kvxhqView_AddOrDelStockCode(ui::View&, const kvxStockInfoPtr& s) override {
    added.push_back(s);
    kvxUserStock::AddUserStock(s->GetStockDict());
    return true;
  }
  std::optional<bool> kvxHqView_OnBlcokClick(ui::View&, const ns::Dictionary& d) override {
    blocks.push_back(d);
    return true;
  }
};

class HeaderTest : public SimTest {
 protected:
  // The frame defaults to a phone strip, 375 by 60. The kind is set before the header is returned,
  // because the layout and the labels that exist depend on it.
  std::shared_ptr<kvxQuoteView> header(const kvxStockInfoPtr& s, const cg::Rect& frame = cg::Rect(0, 0, 375, 60)) {
    auto h = show<kvxQuoteView>(frame);
    h->setStockInfo(s, false);
    return h;
  }
  // Builds the record the simulator would send and copies its bytes into the struct, so tests can
  // alter single fields. The result of find is dereferenced unchecked, so the code must be one the
  // simulated market knows.
  TNewPriceData record(const std::string& code) {
    ns::Data rec = kvxsim::priceRecord(market.quote(*market.find(code)));
    TNewPriceData d;
    std::memcpy(&d, rec.data(), sizeof d);
    return d;
  }
};

}  // namespace

TEST(kvxQuoteView, KindGroups) {
  // The fund kinds checked are 113 to 116 and samples of 0x4600 to 0x460F. The neighbours 112, 117
  // and 0x4610 below pin the edges.
  for (int32_t k : {113, 114, 115, 116, 0x4600, 0x4604, 0x460F}) EXPECT_TRUE(kvxQuoteIsFundKind(k)) << k;
  for (int32_t k : {112, 117, 0x4610, 0x1106}) EXPECT_FALSE(kvxQuoteIsFundKind(k)) << k;
  // Both money-market kinds are also in the fund list above, so the narrower test picks among
  // funds.
  for (int32_t k : {116, 0x4604}) EXPECT_TRUE(kvxQuoteIsMoneyFundKind(k)) << k;
  for (int32_t k : {115, 0x4601, 0x1104}) EXPECT_FALSE(kvxQuoteIsMoneyFundKind(k)) << k;
  // A low byte of zero is not enough for an index: 0x1100 and 0x1F00 count, while 0x1000 and
  // 0x2000 do not.
  for (int32_t k : {16, 32, 90, 0x1100, 0x120E, 0x1F00}) EXPECT_TRUE(kvxQuoteIsIndexKind(k)) << k;
  for (int32_t k : {0x1101, 0x1000, 0x2000, 17}) EXPECT_FALSE(kvxQuoteIsIndexKind(k)) << k;
  for (int32_t k : {0x1101, 0x1202, 10, 69, 210, 211}) EXPECT_TRUE(kvxQuoteHasIndustryButton(k)) << k;
  for (int32_t k : {16, 32, 51, 52, 0x1100, 0x2101, 70}) EXPECT_FALSE(kvxQuoteHasIndustryButton(k)) << k;
}

TEST_F(HeaderTest, PhoneStripOfAStock) {
  writeBundleImage(bundle, "KVXNavAddStock.png", cg::Color::rgb255(0, 200, 0), 20);
  writeBundleImage(bundle, "KVXNavDelStock.png", cg::Color::rgb255(200, 0, 200), 20);
  // The list has to start empty, or the button could show the delete picture from the beginning.
  kvxUserStock::SaveUserStockArray(ns::Array{});
  auto h = header(stock("600001", 0x1101));
  TNewPriceData d = record("600001");
  // Prices are in thousandths, so 120 reads as 0.12. The last price and the change are set
  // together to keep the record consistent.
  d.lNewPrice = d.lPreClosePrice + 120;
  d.lUpDown = 120;
  h->setPriceData(&d, sizeof d);
  screen.driver.settle();

  // Geometry: u = 125, s = 24 (a 20-point image), v = 50.
  EXPECT_EQ(h->btnNewPriceValue->frame(), cg::Rect(0, 5, 101, 50.0 * 2 / 3));
  // The price takes two thirds of the 50-point height and the change row the last third, so this
  // row starts at 5 + 33.33 = 38.33.
  EXPECT_EQ(h->lblRatioValue->frame(), cg::Rect(0, 5 + 50.0 * 2 / 3, 101, 50.0 / 3));
  EXPECT_EQ(h->btnAddDelStock->frame(), cg::Rect(103, 20, 24, 24));
  // Here c = 71.43 + 5 = 76.43 and x3 = 226.43. The open value runs from 246.43 to 322.86, and the
  // industry button takes the remaining 52.14 points up to 375.
  double c = 4 * 125.0 / 7 + 5, x3 = 130 + 20 + c;
  EXPECT_EQ(h->lblTotal->frame(), cg::Rect(130, 5, 20, 50.0 / 3));
  EXPECT_EQ(h->BtnOpenPriceValue->frame(), cg::Rect(x3 + 20, 5, c, 50.0 / 3));
  EXPECT_EQ(h->BtnBlockValue->frame(), cg::Rect(x3 + 20 + c, 5, 375 - (x3 + 20 + c), 50));

  // Values.
  EXPECT_EQ(h->btnNewPriceValue->currentTitle(), kvxFormatPrice(d.lNewPrice, 2, 1000));
  EXPECT_EQ(h->btnNewPriceValue->currentTitleColor(), kvxThemeHQUpColor());
  char ratio[32];
  // Change and previous close share one unit, so the scale cancels and the raw integers can be
  // divided directly.
  std::snprintf(ratio, sizeof ratio, "%.2f", 100.0 * 120 / d.lPreClosePrice);
  EXPECT_EQ(h->lblRatioValue->text(), "0.12  " + std::string(ratio) + "%");
  EXPECT_EQ(h->lblTotalValue->text(), kvxFormatAmount(d.fTotalAmount));
  EXPECT_EQ(h->BtnPreColsePriceValue->currentTitle(), kvxFormatPrice(d.lPreClosePrice, 2, 1000));
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", d.cHour, d.cMinute);
  EXPECT_EQ(h->lblTimeValue->text(), time);
  EXPECT_FALSE(h->BtnBlockValue->isHidden());
  // The two characters take three bytes each in UTF-8, so six bytes cover the name and leave out
  // the change that follows it.
  EXPECT_EQ(h->BtnBlockValue->currentTitle().substr(0, 6), "银行");
  EXPECT_EQ(h->lblMaxPrice->textColor(), kvxThemeHQBalanceColor());

  // The add image while absent from the watch list; the owner adds it and the image changes.
  ASSERT_TRUE(h->btnAddDelStock->currentBackgroundImage());
  auto owner = std::make_shared<HeaderOwner>();
  h->setKvxdelegate(owner);
  auto bmp = screen.driver.renderScreen(1);
  // The probe lies 3 points inside the button's 24-point frame, clear of its blended edges.
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(106, 23, 18, 18), cg::Color::rgb255(0, 200, 0)));
  // The last price in the up colour.
  EXPECT_TRUE(hasColour(*bmp, h->btnNewPriceValue->frame(), kvxThemeHQUpColor()));
  writePng(screen.driver, "kvxQuoteView_stock");
  screen.driver.tap(h->btnAddDelStock.get());
  ASSERT_EQ(owner->added.size(), 1u);
  EXPECT_EQ(owner->added[0]->stockCode(), "600001");
  EXPECT_EQ(owner->added[0]->stockType(), 0x1101);
  // The pointers must differ, so a host that keeps or edits what it was given does not touch the
  // header's current security.
  EXPECT_NE(owner->added[0], h->GetCurrentStock());  // a new record
  bmp = screen.driver.renderScreen(1);
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(106, 23, 18, 18), cg::Color::rgb255(200, 0, 200)));

  // The industry button names the industry.
  screen.driver.tap(h->BtnBlockValue.get());
  // One tap must give one call, and its dictionary carries the industry's code and name from the
  // record.
  ASSERT_EQ(owner->blocks.size(), 1u);
  EXPECT_EQ(owner->blocks[0].get("kvxAction").text(), "20199");
  EXPECT_EQ(owner->blocks[0].get("kvxParams").text(), "BK0475");
  EXPECT_EQ(owner->blocks[0].get("kvxTitle").text(), "银行");
}

TEST_F(HeaderTest, ChangeRowEdgesAndTheIndustryChange) {
  auto h = header(stock("600001", 0x1101));
  // A zeroed record is the emptiest input: no last price, no previous close and no industry code.
  TNewPriceData d{};
  d.cDecimals = 2;
  h->setPriceData(&d, sizeof d);
  EXPECT_EQ(h->btnNewPriceValue->currentTitle(), "--");
  EXPECT_EQ(h->lblRatioValue->text(), "--  --%");
  EXPECT_TRUE(h->BtnBlockValue->isHidden());  // no industry code
  // A previous close of 0 gives no ratio (no division by zero).
  d.lNewPrice = 10500;
  // The change is still shown, 500 thousandths as 0.50, because only the ratio needs the previous
  // close, which is 0 here.
  d.lUpDown = 500;
  h->setPriceData(&d, sizeof d);
  EXPECT_EQ(h->lblRatioValue->text(), "0.50  --%");
  EXPECT_EQ(h->btnNewPriceValue->currentTitleColor(), kvxThemeHQUpColor());
  // A last price below 1 has a ratio of 0.
  d.lPreClosePrice = 10000;
  // The change stays at 500, which against 10000 would be 5.00%. The low last price alone forces
  // the ratio to 0.00% and leaves the change as it was.
  d.lNewPrice = -3;
  h->setPriceData(&d, sizeof d);
  EXPECT_EQ(h->lblRatioValue->text(), kvxFormatPrice(500, 2, 1000) + "  0.00%");
  // An industry change of -10000 is none.
  std::memcpy(d.szIndustryName, "\xd2\xf8\xd0\xd0", 4);  // 银行
  // The name arrives as GBK, two bytes a character, so its length is 4 although the expected title
  // holds six bytes of UTF-8 for it.
  d.nIndustryNameLen = 4;
  std::memcpy(d.szIndustryCode, "BK0475", 6);
  d.lIndustryChange = -10000;
  h->setPriceData(&d, sizeof d);
  EXPECT_EQ(h->BtnBlockValue->currentTitle(), "银行\r\n--%");
  // The placeholder replaces only the number. The colour still follows the sign of -10000.
  EXPECT_EQ(h->BtnBlockValue->currentTitleColor(), kvxThemeHQDownColor());
  // The industry change is in hundredths of a percent, so 123 reads as 1.23%.
  d.lIndustryChange = 123;
  h->setPriceData(&d, sizeof d);
  EXPECT_EQ(h->BtnBlockValue->currentTitle(), "银行\r\n1.23%");
  EXPECT_EQ(h->BtnBlockValue->currentTitleColor(), kvxThemeHQUpColor());
}

TEST_F(HeaderTest, IndexAmountIsAHundredTimesTheRecord) {
  auto h = header(stock("1A0001", 16));
  TNewPriceData d{};
  d.fTotalAmount = 12345.0f;
  h->setPriceData(&d, sizeof d);
  EXPECT_EQ(h->lblTotalValue->text(), kvxFormatAmount(1234500.0f));
  EXPECT_TRUE(h->BtnBlockValue->isHidden());
  // Kind 16 is outside the industry button group, yet a code in the record brings the button up.
  // Its absence hid the button just above.
  std::memcpy(d.szIndustryCode, "BK0001", 6);
  h->setPriceData(&d, sizeof d);
  EXPECT_FALSE(h->BtnBlockValue->isHidden());
}

TEST_F(HeaderTest, LongAmountsShrinkTheValueFontBetweenNineAndThirteen) {
  auto h = header(stock("600001", 0x1101));
  struct Case {
    float amount;
  } cases[] = {{1.0f}, {123456789.0f * 100}, {9.9e15f}};
  for (const auto& c : cases) {
    TNewPriceData d{};
    d.fTotalAmount = c.amount;
    // Sizes 9 and 13 are expected to leave the button at 13, so each round starts from 13.
    // Otherwise a size fitted to the amount before could still be in place.
    h->BtnMaxPriceValue->titleLabel()->setFont(cg::Font("HelveticaNeue", 13));
    h->setPriceData(&d, sizeof d);
    std::string text = kvxFormatAmount(c.amount);
    // Texts under nine UTF-16 units are expected at 13 without being measured.
    double fitted = ns::utf16Length(text) >= 9 ? std::min(13.0, h->CheckFontSize(text)) : 13;
    double applied = h->BtnMaxPriceValue->titleLabel()->font().pointSize();
    if (fitted > 9 && fitted < 13) EXPECT_EQ(applied, fitted) << text;
    else EXPECT_EQ(applied, 13) << text;
    EXPECT_GE(h->CheckFontSize(text), 9);
    EXPECT_LE(h->CheckFontSize(text), 13);
  }
  // A text far too long fits at no size: 9, and 9 is not applied.
  EXPECT_EQ(h->CheckFontSize(std::string(60, '8')), 9);
  EXPECT_EQ(h->CheckFontSize("1"), 13);
}

TEST_F(HeaderTest, MoneyMarketAndOtherFunds) {
  writeBundleImage(bundle, "KVXNavAddStock.png", cg::Color::rgb255(0, 200, 0), 20);
  auto h = header(stock("511001", 116));
  // The simulator's money fund, shown as an open-end money-market fund.
  TNewPriceData d = record("511001");
  // With four decimals 10000 means 1.0000.
  d.cDecimals = 4;
  d.lNewPrice = 10000;
  d.lPreClosePrice = 10000;
  TNewKLineHead head{};
  head.cDecimals = 4;
  head.lWord42 = 6123;   // income per ten thousand units
  head.lWord46 = 27100;  // seven-day yield
  // The head goes in before the price record, and the labels are read after both have arrived.
  h->setTechHeadData(&head, sizeof head);
  h->setPriceData(&d, sizeof d);
  screen.driver.settle();
  EXPECT_EQ(h->lbOutFundValueTitle1->text(), "万份收益");
  EXPECT_EQ(h->lbOutFundValueTitle2->text(), "七日年化");
  EXPECT_TRUE(h->lbOutFundPrice->isHidden());
  EXPECT_TRUE(h->lbOutFundPriceTitle->isHidden());
  EXPECT_EQ(h->lbOutFundValue1->text(), "0.6123");
  // The yield is divided by 10000: 27100 gives 2.71%.
  EXPECT_EQ(h->lbOutFundValue2->text(), "2.71%");
  EXPECT_EQ(h->lbOutFundValue2->textColor(), kvxThemeHQAxisTextColor());
  // Labels are made on demand, so one never created is as good as one created and hidden.
  EXPECT_TRUE(!h->btnNewPriceValue || h->btnNewPriceValue->isHidden());
  EXPECT_EQ(h->lbOutFundName->text(), "现金宝货币");
  ASSERT_TRUE(h->btnFundAddDelStock);
  auto bmp = screen.driver.renderScreen(1);
  EXPECT_TRUE(hasColour(*bmp, h->btnFundAddDelStock->frame(), cg::Color::rgb255(0, 200, 0)));
  writePng(screen.driver, "kvxQuoteView_money_fund");

  // Placed at y = 80, below the first strip, so the two do not overlap in the window.
  auto other = header(stock("501001", 115), cg::Rect(0, 80, 375, 60));
  d = TNewPriceData{};
  d.cDecimals = 4;
  d.lPreClosePrice = 10000;
  d.lNewPrice = 11050;
  // The week and month changes are in hundredths of a percent, unlike the yield in the same head:
  // -150 gives -1.50% and 420 gives 4.20%.
  head.lWord34 = -150;
  head.lWord38 = 420;
  other->setTechHeadData(&head, sizeof head);
  other->setPriceData(&d, sizeof d);
  EXPECT_EQ(other->lbOutFundValueTitle1->text(), "周涨幅");
  EXPECT_EQ(other->lbOutFundValueTitle2->text(), "月涨幅");
  EXPECT_FALSE(other->lbOutFundPrice->isHidden());
  EXPECT_EQ(other->lbOutFundPrice->text(), "1.1050");
  EXPECT_EQ(other->lbOutFundPrice->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(other->lbOutFundValue1->text(), "-1.50%");
  EXPECT_EQ(other->lbOutFundValue2->text(), "4.20%");
  EXPECT_EQ(other->lbOutFundName->text(), "--");  // the record carries no name

  // Without the add button: hidden on the phone strip, never made in the fund strip.
  auto bare = show<kvxQuoteView>(cg::Rect(0, 160, 375, 60));
  // Set before setStockInfo, which lays the strip out and has to know by then whether a button is
  // wanted.
  bare->setHasNoAddBtn(true);
  bare->setStockInfo(stock("511002", 0x4604), false);
  bare->setPriceData(&d, sizeof d);
  EXPECT_FALSE(bare->btnFundAddDelStock);
  auto plain = show<kvxQuoteView>(cg::Rect(0, 240, 375, 60));
  plain->setHasNoAddBtn(true);
  plain->setStockInfo(stock("600001", 0x1101), false);
  EXPECT_TRUE(!plain->btnAddDelStock || plain->btnAddDelStock->isHidden());
}

TEST_F(HeaderTest, TabletStripShowsNameAndCode) {
  // The idiom must change before the header exists, since it decides which strip is laid out. The
  // fixture's guard puts the old facts back afterwards.
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.idiom = dev::InterfaceIdiom::Pad;
    f.screenSize = {768, 1024};
  });
  auto h = header(stock("600001", 0x1101), cg::Rect(0, 0, 768, 80));
  TNewPriceData d = record("600001");
  h->setPriceData(&d, sizeof d);
  ASSERT_TRUE(h->lblStockName);
  EXPECT_EQ(h->lblStockName->text(), "海岳银行");
  EXPECT_EQ(h->lblStockCode->text(), "600001");
  // The name takes two thirds of a 70-point height, 46.67. The price then starts at 5 + 128 = 133.
  EXPECT_EQ(h->lblStockName->frame(), cg::Rect(5, 0, 128, 140.0 / 3));
  EXPECT_EQ(h->btnNewPriceValue->frame(), cg::Rect(133, 0, 160, 70));
  EXPECT_EQ(h->lblRatio->text(), "涨跌");
  EXPECT_EQ(h->lblRange->text(), "幅度");
  // The pointer stays null here: this strip does not make the button at all, so code that uses it
  // must check first.
  EXPECT_FALSE(h->btnAddDelStock);
  writePng(screen.driver, "kvxQuoteView_tablet");
}

TEST_F(HeaderTest, SeparatorsAreDrawnBesideTheButtons) {
  auto h = header(stock("600001", 0x1101));
  TNewPriceData d = record("600001");
  h->setPriceData(&d, sizeof d);
  auto ctx = drawRecorded(*h);
  auto fills = ctx->recordsOf("fill");
  // The order is fixed: the line after the add button, the line after the open value, then the
  // bottom line at 60 - 1 = 59. Positions are compared with a tolerance because column widths are
  // fractions.
  ASSERT_EQ(fills.size(), 3u);
  cg::Rect add = h->btnAddDelStock->frame(), open = h->BtnOpenPriceValue->frame();
  EXPECT_NEAR(fills[0].bounds.origin.x, add.origin.x + add.size.width + 1, 0.01);
  EXPECT_NEAR(fills[1].bounds.origin.x, open.origin.x + open.size.width + 1, 0.01);
  EXPECT_NEAR(fills[2].bounds.origin.y, 59, 0.01);
  for (const auto& f : fills) EXPECT_EQ(f.color, kvxThemeHQGridColor());
  EXPECT_TRUE(recordedTexts(*ctx).empty());  // the panel's grid does not run
}
