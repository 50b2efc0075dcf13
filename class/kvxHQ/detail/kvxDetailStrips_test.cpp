// The pledged-repo strip and the Hong Kong status strip.
#include "KVXZYHGStockView.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxHKStatusView.h"

namespace {

using namespace detailtest;

// The colour of the first character of the value in the label's attributed line.
std::optional<cg::Color> repoValueColour(const ui::Label& l, const std::string& value) {
  // A label without attributed text, or without the value in it, gives nullopt, which makes the
  // colour comparison fail instead of reading a wrong position.
  if (!l.attributedText()) return std::nullopt;
  ns::Range r = ns::rangeOfString(l.attributedText()->string(), value);
  if (!r.found()) return std::nullopt;
  return l.attributedText()->attributesAt(r.location).foregroundColor;
}

// The strip is bound to 131810, so a quote must carry that code to change its labels.
struct RepoStripTest : DetailFixture {
  std::shared_ptr<KVXZYHGStockView> strip;
  void SetUp() override {
    DetailFixture::SetUp();
    strip = show<KVXZYHGStockView>(cg::Rect(4, 100, 367, 24));
    strip->setStockInfo(detailStock("131810", 0x1203), false);
  }
};

TEST_F(RepoStripTest, TermSpelledOutAndColouredValues) {
  // limit and hold go into the quote; left and right are the full lines expected, and term and
  // days are the parts of them that must be coloured. The rows cover a spelled number, a missing
  // value on either side, and a zero that stays a digit.
  const struct {
    const char* limit;
    const char* hold;
    const char* left;
    const char* term;
    const char* right;
    const char* days;
  } cases[] = {
      {"7", "8", "回购期限：七天期", "七天期", "实际占款天数：8 天", "8 天"},
      {"14", "", "回购期限：十四天期", "十四天期", "实际占款天数：--", "--"},
      {"--", "--", "回购期限：--", "--", "实际占款天数：--", "--"},
      {"", "3", "回购期限：--", "--", "实际占款天数：3 天", "3 天"},
      {"0", "1", "回购期限：0天期", "0天期", "实际占款天数：1 天", "1 天"},
  };
  for (const auto& c : cases) {
    // Each row carries the strip's own code; without it updateContent would return early and the
    // labels would still show the row before.
    setQuote({{"Stock_Code", "131810"}, {"Stock_ZYHGLimitDays", c.limit}, {"Stock_ZYHGHoldDays", c.hold}});
    strip->updateContent();
    EXPECT_EQ(strip->pLabelTxt->text(), c.left) << c.limit;
    EXPECT_EQ(strip->pLabelTxtEx->text(), c.right) << c.hold;
    EXPECT_EQ(repoValueColour(*strip->pLabelTxt, c.term), kvxThemeHQBalanceColor()) << c.limit;
    EXPECT_EQ(repoValueColour(*strip->pLabelTxtEx, c.days), kvxThemeHQUpColor()) << c.hold;
  }
  // The last row left "0天期" behind, so the seven-day quote is set again for the picture and for
  // the check that follows.
  setQuote({{"Stock_Code", "131810"}, {"Stock_ZYHGLimitDays", "7"}, {"Stock_ZYHGHoldDays", "8"}});
  strip->updateContent();
  qvtest::writePng(screen.driver, "detail_repo_strip");
  // Another security's quote is ignored.
  setQuote({{"Stock_Code", "204001"}, {"Stock_ZYHGLimitDays", "1"}});
  // Had this quote been accepted, the term would now read "一天期".
  strip->updateContent();
  EXPECT_EQ(strip->pLabelTxt->text(), "回购期限：七天期");
}

struct HKStripTest : DetailFixture {
  std::shared_ptr<kvxHKStatusView> strip;
  TNewPriceData record{};
  void SetUp() override {
    DetailFixture::SetUp();
    // The icon file is written before the strip is shown, because initdata loads the image by name
    // when it builds the view.
    qvtest::writeBundleImage(bundle, "kvxHKStatusIcon.png", cg::Color::rgb255(255, 255, 0), 15);
    strip = show<kvxHKStatusView>(cg::Rect(0, 100, 375, 26));
    strip->setStockInfo(detailStock("00700", 0x2101), false);
  }
  // Puts the strip into an auction state through the raw bytes of the record: 'Y' at 489 gives
  // state 1 and 'Y' at 490 gives state 2. Clearing the record first keeps a flag of an earlier
  // call from lingering, and any other state leaves both unset.
  void setState(int state) {
    std::memset(&record, 0, sizeof record);
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    if (state == 1) bytes[489] = 'Y';
    if (state == 2) bytes[490] = 'Y';
    strip->setTNewPriceData(&record);
  }
  // Adds the strip's own code to the given texts, so UpDateContent accepts the result. The
  // dictionary is passed directly and the shared one is not touched.
  static ns::Dictionary quote(std::initializer_list<std::pair<const char*, std::string>> texts) {
    ns::Dictionary d{{"Stock_Code", quoteEntry("00700")}};
    for (const auto& [k, t] : texts) d.set(k, quoteEntry(t));
    return d;
  }
};

TEST_F(HKStripTest, LinesByAuctionState) {
  // The begin time has seconds and the end time has none, so the expected "09:30~09:35" covers
  // both the cut and the unchanged text.
  const ns::Dictionary cooling = quote({{"Stock_HKBeginTime", "09:30:00"}, {"Stock_HKEndTime", "09:35"},
                                        {"Stock_HKReferencePrice", "350.0"}, {"Stock_HKLowPrice", "315.0"},
                                        {"Stock_HKHighPrice", "385.0"}});
  setState(1);
  strip->UpDateContent(cooling);
  EXPECT_EQ(strip->labelInfo->text(), "冷静期 09:30~09:35 | 参考价 350.0 | 报价区间 315.0~385.0 ");
  strip->layoutIfNeeded();
  qvtest::writePng(screen.driver, "detail_hk_status_strip");

  const struct {
    const char* direction;
    const char* line;
  } auction[] = {
      {"N", "未匹配 1000股 | 参考价 351.0 | 报价区间 340.0~360.0 "},
      {"B", "未匹配 1000股买盘 | 参考价 351.0 | 报价区间 340.0~360.0 "},
      {"S", "未匹配 1000股卖盘 | 参考价 351.0 | 报价区间 340.0~360.0 "},
      {"", "未匹配 1000股 | 参考价 351.0 | 报价区间 340.0~360.0 "},
  };
  setState(2);
  // One record serves all four rows, as only the quote's direction varies; "N" and an empty
  // direction must give the same line.
  for (const auto& c : auction) {
    strip->UpDateContent(quote({{"Stock_HKMisMatchAmount", "1000"}, {"Stock_HKMisMatchDirection", c.direction},
                                {"Stock_HKCloseReferencePrice", "351.0"}, {"Stock_HKCloseLowPrice", "340.0"},
                                {"Stock_HKCloseHighPrice", "360.0"}}));
    EXPECT_EQ(strip->labelInfo->text(), c.line) << c.direction;
  }
  // Both flags: the closing auction wins.
  reinterpret_cast<uint8_t*>(&record)[489] = 'Y';
  // The strip holds its own copy, so the byte changed in the fixture's record counts only after it
  // is handed over again.
  strip->setTNewPriceData(&record);
  EXPECT_EQ(kvxHKAuctionState(&strip->record()), 2);

  setState(0);
  // The same quote produced a full line in state 1; now it must give an empty one, because the
  // record decides.
  strip->UpDateContent(cooling);
  EXPECT_EQ(strip->labelInfo->text(), "");
  // The icon alone sits centred.
  EXPECT_NEAR(strip->imgView->frame().origin.x, (375 - 15 - 2) / 2.0, 0.5);
}

TEST_F(HKStripTest, AnotherSecurityOrNoRecordChangesNothing) {
  setState(1);
  // State 1 with a matching code writes a line first, so the two rejected quotes below have
  // something they could wrongly overwrite.
  strip->UpDateContent(quote({{"Stock_HKBeginTime", "10:00"}}));
  const std::string line = strip->labelInfo->text();
  ns::Dictionary other{{"Stock_Code", quoteEntry("00005")}};
  strip->UpDateContent(other);
  EXPECT_EQ(strip->labelInfo->text(), line);
  strip->UpDateContent(ns::Dictionary{});
  EXPECT_EQ(strip->labelInfo->text(), line);
  strip->setTNewPriceData(nullptr);  // zero-filled copy
  EXPECT_EQ(kvxHKAuctionState(&strip->record()), 0);
}

}  // namespace
