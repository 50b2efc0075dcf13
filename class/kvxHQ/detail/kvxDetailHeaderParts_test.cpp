// The option-underlying strip against the demo option chain: the underlying request once
// per contract, the rows read from its answer, the underlying's quote request and refresh,
// and the quote shown with its colours.
#include "kvxDetailTestSupport_test.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOptionBDStockView.h"

namespace {

using namespace detailtest;

// The demo chain's first call of its first underlying (510001), first month, lowest strike.
constexpr const char* kContract = "10001310";

struct UnderlyingStripTest : DetailFixture {
  std::shared_ptr<kvxOptionBDStockView> strip;
  void SetUp() override {
    DetailFixture::SetUp();
    kvxMoblieStockComm::getSharehqInstance()->onInitGCDDataSocket();
    strip = show<kvxOptionBDStockView>(cg::Rect(5, 172, 365, 20));
  }
  std::shared_ptr<kvxNewMSParse> reply(int32_t reqno, ns::Dictionary fields) {
    fields.set("Reqno", kvxMakeReqno(strip->kvxReceiverKey(), reqno));
    return qvtest::answer(fields);
  }
  static std::string reqnoValue(const kvxsim::Request& r) {
    return std::to_string(kvxNewReqno::reqnoWithString(r.reqno)->getReqno());
  }
};

TEST_F(UnderlyingStripTest, FindsTheUnderlyingOnceAndShowsItsQuote) {
  EXPECT_EQ(strip->pLabelTxt->text(), "标的物:");
  EXPECT_EQ(strip->pLabelTxtEx->text(), "");
  // Asked for even before the host turns requesting on; the quote waits for it.
  strip->setOptionContactCode(kContract);
  ASSERT_TRUE(until([&] { return sim.requestCount(20413) == 1; }));
  auto r = sim.requests(20413).at(0);
  EXPECT_EQ(r.fields.get("StockCode").stringValue(), kContract);
  EXPECT_EQ(reqnoValue(r), "10240") << r.reqno;
  ASSERT_TRUE(until([&] { return strip->pStockInfo != nullptr; }));
  EXPECT_EQ(strip->pStockInfo->stockCode(), "510001");
  EXPECT_FALSE(strip->pStockInfo->stockName().empty());
  EXPECT_EQ(sim.requestCount(60), 0u);

  strip->onSetViewRequest(true);
  strip->onRequestData(false);
  ASSERT_TRUE(until([&] { return sim.requestCount(60) >= 1; }));
  auto q = sim.requests(60).back();
  for (const auto& [k, v] : {std::pair{"Grid", "510001"}, std::pair{"NewMarketNo", "1"}, std::pair{"maxcount", "1"},
                             std::pair{"StockIndex", "1"}, std::pair{"DeviceType", "0"}, std::pair{"Lead", "1"},
                             std::pair{"StartPos", "0"}})
    EXPECT_EQ(q.field(k), v) << k;
  ASSERT_TRUE(until([&] { return strip->pLabelTxt->text().starts_with("标的物 : "); }));
  EXPECT_EQ(strip->pLabelTxt->text(), "标的物 : " + strip->pStockInfo->stockName());
  EXPECT_EQ(strip->pLabelTxt->textColor(), kvxThemeHQBalanceColor());
  EXPECT_TRUE(strip->pLabelTxtEx->text().ends_with("    "));
  EXPECT_NE(strip->pLabelTxtEx->text().find("%"), std::string::npos);
  screen.driver.settle();
  png("detail_option_underlying_strip");
  // The labels share the bounds inset by 6 and 2, left half and right half.
  EXPECT_EQ(strip->pLabelTxt->frame(), cg::Rect(6, 2, 176.5, 16));
  EXPECT_EQ(strip->pLabelTxtEx->frame(), cg::Rect(182.5, 2, 176.5, 16));

  // The same contract, in any case, and an empty code ask nothing more.
  strip->setOptionContactCode("10001310");
  strip->setOptionContactCode("");
  screen.driver.settle();
  EXPECT_EQ(sim.requestCount(20413), 1u);
  EXPECT_EQ(strip->optionContactCode(), kContract);
}

TEST_F(UnderlyingStripTest, ReadsEveryWideRowOfItsContract) {
  strip->setOptionContactCode("10002310");
  ASSERT_TRUE(until([&] { return strip->pStockInfo != nullptr; }));
  const std::string grid =
      "名称|合约|类型|行权价|标的|标的名称\r\n"
      "a|10002310|C|2.5\r\n"           // four columns: skipped
      "b|10009999|C|2.5|159009|x\r\n"  // another contract: skipped
      "c|10002310|C|2.5||无\r\n"       // no code: skipped
      "d|10002310|C|2.5|159001|Q";     // a one-character name is no name
  strip->OnCommNotify(reply(kvxOptionBDStockView::kUnderlyingReqno, {{"Action", "20413"}, {"Grid", grid}}), 0);
  ASSERT_TRUE(strip->pStockInfo);
  EXPECT_EQ(strip->pStockInfo->stockCode(), "159001");
  EXPECT_EQ(strip->pStockInfo->stockName(), "");
  // Another caller's or an older request number's answer is not the strip's.
  strip->OnCommNotify(reply(77, {{"Action", "20413"}, {"Grid", "d|10002310|C|2.5|159009|其他"}}), 0);
  EXPECT_EQ(strip->pStockInfo->stockCode(), "159001");
  // An error answer changes nothing.
  strip->OnCommNotify(reply(kvxOptionBDStockView::kUnderlyingReqno,
                            {{"Action", "20413"}, {"ErrorNo", "-1"}, {"Grid", "d|10002310|C|2.5|159009|其他"}}),
                      0);
  EXPECT_EQ(strip->pStockInfo->stockCode(), "159001");
}

TEST_F(UnderlyingStripTest, QuoteMatchedByCodeAndColouredByTheChange) {
  strip->setUnderlying(detailStock("510001", 0x1106));
  const struct {
    const char* code;
    const char* change;
    bool shown;
    cg::Color colour;
  } cases[] = {
      {"510001", "+0.012", true, kvxThemeHQUpColor()},  {"510 001", "-0.012", true, kvxThemeHQDownColor()},
      {"510001", "--", true, kvxThemeHQBalanceColor()}, {"510002", "-0.5", false, kvxThemeHQBalanceColor()},
      {"", "-0.5", false, kvxThemeHQBalanceColor()},
  };
  for (const auto& c : cases) {
    strip->pLabelTxtEx->setText("");
    // Without rows the shared display dictionary is read.
    setQuote({{"Code", c.code}, {"Name", "演示50ETF"}, {"NewPrice", "2.512"}, {"Ratio", c.change}, {"Range", "0.48%"}});
    strip->OnCommNotify(reply(strip->requestNumber(), {{"Action", "60"}}), 0);
    if (!c.shown) {
      EXPECT_EQ(strip->pLabelTxtEx->text(), "") << c.code;
      continue;
    }
    EXPECT_EQ(strip->pLabelTxt->text(), "标的物 : 演示50ETF") << c.code;
    EXPECT_EQ(strip->pLabelTxtEx->text(), std::string("2.512    ") + c.change + "    0.48%    ") << c.code;
    EXPECT_EQ(strip->pLabelTxtEx->textColor(), c.colour) << c.change;
  }
  // A decoded row comes before the shared dictionary.
  setQuote({{"Code", "510001"}, {"Name", "共享"}, {"Ratio", "+1"}});
  strip->OnCommNotify(reply(strip->requestNumber(), {{"Action", "60"},
                                                     {"Grid", "名称|代码|最新|涨跌|幅度\r\n行名|510001|2.600|-0.100|-3.70%"},
                                                     {"StockNameIndex", "0"},
                                                     {"StockCodeIndex", "1"},
                                                     {"NewPriceIndex", "2"},
                                                     {"UpDownIndex", "3"},
                                                     {"UpDownPIndex", "4"}}),
                      0);
  EXPECT_EQ(strip->pLabelTxt->text(), "标的物 : 行名");
  EXPECT_EQ(strip->pLabelTxtEx->textColor(), kvxThemeHQDownColor());
}

}  // namespace
