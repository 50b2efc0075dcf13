/*
 * Checks the followed-stock store and its ratio helpers directly, without a table or connection.
 * The store tests add, update and delete records, then compare the codes in stored and
 * newest-first order, since both orders are relied on. The ratio tests sit on the tier edges,
 * where one wrong comparison would pick the neighbouring face or message.
 */
#include "kvxAttentionStock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kvxResourcePath.h"
#include "kvxUserData.h"

namespace {

const kvxStockInfo& attentionStock(const std::string& code, int32_t kind = 4353) {
  // The function returns a reference, so the static vector holds on to each stock; without it the
  // object would die at the return.
  static std::vector<std::shared_ptr<kvxStockInfo>> kept;
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode(code);
  s->setStockName("名" + code);
  s->setStockType(kind);
  kept.push_back(s);
  return *s;
}

struct AttentionTest : ::testing::Test {
  // Eleven digits count as registered; with fewer, the list reads below would come back empty.
  void SetUp() override { kvxUserData::getShareClass()->setNsMobileCode("13800138000"); }
  static std::string codes(const ns::Array& list) {
    std::string out;
    for (const auto& v : list) out += (out.empty() ? "" : ",") + v.dictionary().get("Code").text();
    return out;
  }
};

TEST_F(AttentionTest, FollowingAgainKeepsOneNewerRecordAndBlanksDoNotMatter) {
  kvxAttentionStock::AddAttentionStock(attentionStock("600001"), "10.00", "2017-03-20", std::nullopt);
  kvxAttentionStock::AddAttentionStock(attentionStock("000001", 4609), "9.00", "2017-03-21", std::string("5%"));
  kvxAttentionStock::AddAttentionStock(attentionStock(" 600001"), "11.00", "2017-03-22", std::nullopt);
  // The third add replaced the first record despite its leading blank and went to the end, behind
  // 000001. The stored code keeps its blank.
  EXPECT_EQ(codes(kvxAttentionStock::GetAttentionStockArray(true)), "000001, 600001");
  EXPECT_EQ(kvxAttentionStock::GetAttentionStockArray()[0].dictionary().get("attenPrice").text(), "11.00");
  EXPECT_EQ(kvxAttentionStock::GetNSAttentionStock(), " 600001|4353,000001|4609");
  EXPECT_EQ(kvxAttentionStock::GetNSAttentionStock(false), " 600001,000001");
  // Position 1 in the stored order; in the newest-first list the same record is at 0.
  EXPECT_EQ(kvxAttentionStock::IndexAttentionStock(attentionStock("600 001")), 1);
  EXPECT_EQ(kvxAttentionStock::IndexAttentionStock(attentionStock("")), -1);
  // Only the code is compared: this stock has the default kind 4353, while the record was stored
  // with 4609.
  kvxAttentionStock::updateAttentionStock(attentionStock("000001"), std::string("-3.5%"));
  EXPECT_EQ(kvxAttentionStock::GetAttentionStockArray(true)[0].dictionary().get("YingKuiL").text(), "-3.5%");
  kvxAttentionStock::DelAttentionStock(attentionStock("600001"));
  EXPECT_EQ(codes(kvxAttentionStock::GetAttentionStockArray()), "000001");
}

TEST_F(AttentionTest, WithoutAMobileNumberTheListReadsEmptyAndTheFileIsKept) {
  kvxAttentionStock::AddAttentionStock(attentionStock("600001"), "10.00", "2017-03-20", std::nullopt);
  // An empty number and one of ten digits, just under the limit.
  for (const char* number : {"", "1380013800"}) {
    kvxUserData::getShareClass()->setNsMobileCode(number);
    EXPECT_TRUE(kvxAttentionStock::GetAttentionStockArray().empty()) << number;
    EXPECT_EQ(kvxAttentionStock::GetNSAttentionStock(), "") << number;
    // Loads the plist itself, past the registered-number check, to show that the record is still
    // there.
    EXPECT_EQ(kvxLoadArrayPlist("kvxAttentionStock").value_or(ns::Array{}).size(), 1u) << number;
  }
  kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  EXPECT_EQ(codes(kvxAttentionStock::GetAttentionStockArray()), "600001");
}

TEST_F(AttentionTest, RatioTiersPickFaceAndMessage) {
  // The edges matter most: "-0%" takes a smiling face, as its number is 0, but a loss message, as
  // its text starts with a minus. "-100.5%" lies below the last tier and gives neither.
  struct Case {
    const char *ratio, *image, *message;
  } cases[] = {
      {"-0.5%", "kvxCry1", "目前您已亏损0.5%，革命的道路上出现一丝曙光，注意风险!"},
      {"0%", "kvxSmile1", "目前您已盈利0%，嫉妒羡慕恨啊!"},
      {"-0%", "kvxSmile1", "目前您已亏损0%，革命的道路上出现一丝曙光，注意风险!"},
      {"10%", "kvxSmile2", "目前您已盈利10%，做一个徘徊在牛A和牛C之间的人!"},
      {"-10%", "kvxCry2", "目前您已亏损10%，在山顶上站岗有我们小散陪你不寂寞!"},
      {"49.99%", "kvxSmile3", "目前您已盈利49.99%，股神啊，快来救救我们小散户!"},
      {"100%", "kvxSmile5", "目前您已盈利100%，幸福像花儿一样啊!"},
      {"-50%", "kvxCry4", "目前您已亏损50%，跌了一半多，还有人比我更惨的吗?"},
      {"-80%", "kvxCry5", "目前您已亏损80%，老天，要涨五倍以上才能回本，这辈子还有木有希望?"},
      {"-100.5%", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kvxAttentionStock::getAttentionImageWithYingkuilv(c.ratio, false), c.image) << c.ratio;
    EXPECT_EQ(kvxAttentionStock::getAttentionStringWithYingkuilv(std::string(c.ratio)), c.message) << c.ratio;
  }
  EXPECT_EQ(kvxAttentionStock::getAttentionImageWithYingkuilv("5%", true), "kvxSmile1_small");
  // No ratio is shown as "--" and takes the tier of 0.
  EXPECT_EQ(kvxAttentionStock::getAttentionStringWithYingkuilv(std::nullopt), "目前您已盈利--，嫉妒羡慕恨啊!");
}

TEST_F(AttentionTest, CutsAndRatiosAreExactDecimals) {
  EXPECT_EQ(kvxAttentionStock::notRounding(12.999, 2), "12.99");
  EXPECT_EQ(kvxAttentionStock::notRounding(4.35, 2), "4.35");
  // Cut toward zero, so the loss gets smaller; rounding down would give -4.57.
  EXPECT_EQ(kvxAttentionStock::notRounding(-4.567, 2), "-4.56");
  EXPECT_EQ(kvxAttentionStock::notRounding(2.50, 2), "2.5");
  EXPECT_EQ(kvxAttentionStock::notRounding("3.00", 2), "3");
  EXPECT_EQ(kvxAttentionStock::ratioText("11.999", "10.00"), "19.99%");
  // 8.77 less 10 is -1.23, times 100 is -123, divided by 10 is -12.3; no zero is added to fill the
  // second decimal.
  EXPECT_EQ(kvxAttentionStock::ratioText("8.77", "10"), "-12.3%");
  EXPECT_EQ(kvxAttentionStock::ratioText("8.77", "0"), "--");
  EXPECT_EQ(kvxAttentionStock::ratioText("--", "10"), "--");
}

}  // namespace
