// The minute chart's data: requests and merging against the simulator, answers made by hand,
// the cache file, and the clock and date helpers.
#include "kvxTrendView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "KVXCSystermConfig.h"
#include "SimTrend.h"
#include "foundation/AppHome.h"
#include "kvxJYLoginInfo.h"
#include "kvxTrendTestSupport_test.h"
#include "kvxZJAccountInfo.h"

using namespace qvtest;
using namespace trendtest;

namespace {

class TrendDataTest : public SimTest {
 protected:
  void TearDown() override {
    // Cache writes still running belong to this test's home.
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    SimTest::TearDown();
  }
  // The delegate and the request flag are set before the security, because setStockInfo with
  // request true asks at once and the owner must hear of the first answer. With request false
  // nothing is sent, but a cached day may still be read.
  std::shared_ptr<kvxTrendView> chart(const kvxStockInfoPtr& s, bool request = true) {
    auto v = show<kvxTrendView>(cg::Rect(0, 0, 375, 300));
    v->setKvxdelegate(owner);
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  // A full answer of 30 minutes, prices 100 + i above the base.
  void fill30(kvxTrendView& v) {
    Head h;
    // The reset flag makes the chart drop the minutes it holds, so a test can call this again and
    // is back at exactly 30.
    h.fresh = 1;
    v.OnCommNotify(reply(v, {{"NewMarketNo", "4353"}, {"ErrorNo", "30"}, {"StartPos", "0"}, {"MaxCount", "241"},
                             {"BeginDate", "09:30|11:30|13:00|15:00|"}, {"BinData", headText(h)}, {"Grid", grid(minutes(0, 30, [](int i) { return 100 + i; }))}},
                         1),
                   0);
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(v.ayTrendValues.size(), 30u);
  }
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  kvxsim::Trend trend{sim, market};
};

// Names are built as code, underscore, market number, such as 600001_4353.data.
std::string trendCacheFile(const std::string& name) {
  return ns::homeDirectory() + "/Library/Documents/Trend/" + name;
}

}  // namespace

TEST(kvxTrendHelpers, ClockTimeOfPositions) {
  // Two sessions of 120 minutes share one position at the break: 120 is 11:30, and 121 is already
  // 13:01, so 13:00 has none of its own. The last position is 120 + 120 = 240, and 241 gives an
  // empty text.
  const std::string day = "09:30|11:30|13:00|15:00|";
  struct Case {
    std::string periods;
    int64_t pos;
    const char* want;
  } cases[] = {{day, 0, "09:30"},   {day, 120, "11:30"},         {day, 121, "13:01"},
               {day, 240, "15:00"}, {day, 241, ""},              {"21:00|02:30|", 200, "00:20"},
               {"21:00|02:30|", 330, "02:30"}, {"09:30|", 3, ""}, {day, -1, ""}};
  // The night session runs over midnight: 21:00 plus 200 minutes is 24:20, shown as 00:20, and its
  // end 02:30 lies at 330. A start without an end and a negative position both give an empty text.
  for (const auto& c : cases) EXPECT_EQ(kvxTrendTimeOfPos(c.periods, 500, c.pos), c.want) << c.periods << " " << c.pos;
  // 13 * 60 + 5 = 785 minutes since midnight. Without the colon the result is 0.
  EXPECT_EQ(kvxTrendTimeData("13:05"), 785);
  EXPECT_EQ(kvxTrendTimeData("1305"), 0);
}

TEST(kvxTrendHelpers, WeekDayOfDates) {
  // Without a separator the eight digits are cut into year, month and day; with one, the text is
  // split at it. The weekday goes on a line of its own above the date.
  EXPECT_EQ(kvxTrendWeekDayByDate("20170324"), "星期五\r\n2017-03-24");
  EXPECT_EQ(kvxTrendWeekDayByDate("2017-03-26", "-"), "星期日\r\n2017-03-26");
  EXPECT_EQ(kvxTrendWeekDayByDate("2017-03", "-"), "2017-03");  // two parts: unchanged
  EXPECT_EQ(kvxTrendWeekDayByDate("201703"), "201703");
  // Eight digits are enough to be cut up and joined with dashes, but month 13 has no weekday, so
  // that line is left out.
  EXPECT_EQ(kvxTrendWeekDayByDate("20171399"), "2017-13-99");  // no weekday results
}

TEST(kvxTrendHelpers, CacheKindsCodesAndAverageLines) {
  // 80 and 89 are refused while 79 and 90 are accepted, which pins both ends of the range.
  for (int32_t k : {85, 80, 89, 0x8101}) EXPECT_FALSE(kvxTrendCacheKind(k)) << k;
  for (int32_t k : {0x1101, 79, 90, 0x2101}) EXPECT_TRUE(kvxTrendCacheKind(k)) << k;
  for (const char* c : {"600001", "HSI", "IF1703", "a.b_c-1"}) EXPECT_TRUE(kvxTrendSafeCacheCode(c)) << c;
  // The code becomes part of a file name, so separators, "..", blanks and characters outside ASCII
  // are refused. A single dot, as in "a.b_c-1", is fine.
  for (const char* c : {"", "..", "a..b", "../x", "a/b", "a b", "名字"}) EXPECT_FALSE(kvxTrendSafeCacheCode(c)) << c;
  // The answer depends on kind and code together: kind 0x1100 has the line for 1A0001 but not for
  // 1A0300.
  EXPECT_FALSE(kvxTrendHasAverageLine(16, "000300"));
  EXPECT_FALSE(kvxTrendHasAverageLine(0x1100, "1A0300"));
  EXPECT_TRUE(kvxTrendHasAverageLine(0x1100, "1A0001"));
  EXPECT_TRUE(kvxTrendHasAverageLine(0x1200, "2A01"));
  EXPECT_FALSE(kvxTrendHasAverageLine(0x5100, "HSI"));
  EXPECT_FALSE(kvxTrendHasAverageLine(0x2101, "HSCEI"));
  EXPECT_TRUE(kvxTrendHasAverageLine(0x1101, "600001"));
}

TEST_F(TrendDataTest, RequestsFromTheStartThenFromTheLastMinute) {
  auto v = chart(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 62; }));  // 09:30 .. 10:31
  auto r = sim.requests(20109)[0];
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  // With no minutes held there is no day to continue, so the first request carries no end date.
  EXPECT_FALSE(r.fields.contains("EndDate"));
  // This part of the request number tells the two sorts of request apart: 1 asks for the whole
  // day, 2 for what follows the minutes held.
  EXPECT_EQ(kvxNewReqno::reqnoWithString(r.reqno)->getReqdefOne(), 1);
  EXPECT_EQ(v->nMaxCount, 241);
  EXPECT_EQ(v->trendEndDate, "20170322");
  EXPECT_EQ(owner->maxCount, 241);
  EXPECT_GT(owner->updates, 0);

  // The clock moves a minute: the refresh asks from the last held minute and shows the new one.
  market.setTime({20170322, 10, 32});
  v->OnRequestData(0, 0);  // the channel's refresh tick
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20109));
  r = sim.requests(20109)[1];
  // 62 minutes are held, so the last has index 61. It is asked for again because it may have
  // changed since it was received.
  EXPECT_EQ(r.fields.get("StartPos").text(), "61");
  EXPECT_EQ(r.fields.get("EndDate").text(), "20170322");
  EXPECT_EQ(kvxNewReqno::reqnoWithString(r.reqno)->getReqdefOne(), 2);
  // The answer starts at 61 and brings two minutes, 10:31 and 10:32, so 61 + 2 = 63 are held.
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 63; }));
  auto want = trend.minutes(*market.find("600001"), market.now());
  ASSERT_EQ(want.size(), 63u);
  // The first minute, the one that was replaced and the one that was added.
  for (size_t i : {size_t(0), size_t(61), size_t(62)}) {
    EXPECT_EQ(v->ayTrendValues[i]->ulClosePrice, static_cast<uint64_t>(want[i].price)) << i;
    EXPECT_EQ(v->ayTrendValues[i]->nTotal_h, want[i].volume) << i;
  }
  // 09:30 plus 62 minutes.
  EXPECT_EQ(v->getstrTimeofPos(62), "10:32");
}

TEST_F(TrendDataTest, HongKongAndIndexAnswers) {
  auto hk = chart(stock("00801", 0x2101));
  ASSERT_TRUE(until([&] { return !hk->ayTrendValues.empty(); }));
  auto r = sim.requests(20109)[0];
  EXPECT_EQ(r.fields.get("level").text(), "2");
  // 09:30 to 12:00 is 150 minutes and 13:00 to 16:00 is 180; with the opening minute that makes
  // 331.
  EXPECT_EQ(hk->nMaxCount, 331);
  EXPECT_EQ(hk->trendTimes, "09:30|12:00|13:00|16:00|");
  EXPECT_FALSE(hk->pBtnNoRights->isHidden());
  EXPECT_EQ(kvxHKQuoteLevelCount(), 2);

  auto index = chart(stock("1A0001", 0x1100));
  ASSERT_TRUE(until([&] { return !index->ayTrendValues.empty(); }));
  // INT_MAX marks a minute without this value, so anything else means the answer supplied one.
  // nChiCangL below uses the same mark.
  EXPECT_NE(index->ayTrendValues.back()->nLead, INT_MAX);
  EXPECT_TRUE(index->pBtnNoRights->isHidden());
  auto futures = chart(stock("IF1703", 0x4101));
  ASSERT_TRUE(until([&] { return !futures->ayTrendValues.empty(); }));
  EXPECT_NE(futures->ayTrendValues.back()->nChiCangL, INT_MAX);
  EXPECT_LE(futures->nMinChiCangL, futures->nMaxChiCangL);
}

TEST_F(TrendDataTest, OverlayRequestAndAnswer) {
  // Created without a request, so that the overlay is in place before the first round is sent and
  // that round asks for both securities.
  auto v = chart(stock("600001", 0x1101), false);
  v->pOverlayStockInfo = stock("1A0001", 0x1100);
  v->onRequestData(false);
  ASSERT_TRUE(until([&] { return !v->ayTrendValuesEx.empty() && !v->ayTrendValues.empty(); }));
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20109));
  auto reqs = sim.requests(20109);
  // Either request may have been recorded first, so the overlay's is found by its code.
  auto overlay = reqs[0].fields.get("StockCode").text() == "1A0001" ? reqs[0] : reqs[1];
  auto no = kvxNewReqno::reqnoWithString(overlay.reqno);
  // The overlay has a mark of its own, distinct from the 1 and 2 of the chart's own requests, so
  // its answer goes to ayTrendValuesEx and not to ayTrendValues.
  EXPECT_EQ(no->getReqdefOne(), 4661);
  EXPECT_EQ(v->pOverlayStockInfo->stockName(), "上证指数");
  EXPECT_NE(v->GetNewTrendHeadOverlay()->lPreClosePrice, 0);
  // The pair of scales puts both on one percentage scale.
  auto [a, b] = v->getScalSize();
  // At least one factor stays 1; the security it belongs to serves as the reference for the other.
  EXPECT_TRUE(a == 1 || b == 1);
}

TEST_F(TrendDataTest, StaleCountersAreDroppedAndTheCounterWraps) {
  auto v = chart(stock("600001", 0x1101), false);
  v->setRequestNumber(5);
  fill30(*v);
  // fill30 replies to the current counter, and what is read here is the value the chart accepts.
  uint16_t now = v->requestNumber();
  Head h;
  // Carries the counter before the current one. For a current value of 1 that would be 0, so 2 is
  // used as the mismatch.
  auto stale = reply(*v, {{"ErrorNo", "1"}, {"StartPos", "0"}, {"BinData", headText(h)}, {"Grid", grid({{1, 1, 1}})}}, 1,
                     now == 1 ? 2 : now - 1);
  v->OnCommNotify(stale, 0);
  // The dropped answer held one record for position 0, so any count other than 30 would show that
  // it had been applied.
  EXPECT_EQ(v->ayTrendValues.size(), 30u);
  v->setRequestNumber(0xFFFE);
  v->onRequestData(false);
  // One step from 0xFFFE leads to 1, so neither 0xFFFF nor 0 is used on the way round.
  EXPECT_EQ(v->requestNumber(), 1);
}

TEST_F(TrendDataTest, MergeReplacesTheMinuteAtStartAndAppends) {
  auto v = chart(stock("600001", 0x1101), false);
  fill30(*v);
  // The minutes rise by one from 100, so the last one, at index 29, has the largest volume: 100 +
  // 29.
  EXPECT_EQ(v->nMaxVol, 129);
  Head h;
  // StartPos 29 and two records: minute 29 replaced, minute 30 added.
  v->OnCommNotify(reply(*v, {{"ErrorNo", "2"}, {"StartPos", "29"}, {"BinData", headText(h)},
                             {"Grid", grid({{500, INT_MAX, 7}, {600, 60, 8000}})}},
                        2),
                  0);
  ASSERT_EQ(v->ayTrendValues.size(), 31u);
  // Records hold offsets from a base of 9900. Minute 28 lies before the start position and keeps
  // its old offset, 128.
  EXPECT_EQ(v->ayTrendValues[28]->ulClosePrice, 9900u + 128);
  EXPECT_EQ(v->ayTrendValues[29]->ulClosePrice, 9900u + 500);
  EXPECT_EQ(v->ayTrendValues[29]->ulAvgPrice, 0u);  // INT_MAX average: none
  EXPECT_EQ(v->ayTrendValues[30]->ulAvgPrice, 9960u);
  // The maximum follows the merged minutes: 8000 from the new record replaces 129.
  EXPECT_EQ(v->nMaxVol, 8000);
  // A "StartPos" beyond the minutes held appends (held 31, so at 31).
  v->OnCommNotify(reply(*v, {{"ErrorNo", "1"}, {"StartPos", "500"}, {"BinData", headText(h)}, {"Grid", grid({{1, 1, 1}})}}, 2), 0);
  EXPECT_EQ(v->ayTrendValues.size(), 32u);
  v->OnCommNotify(reply(*v, {{"ErrorNo", "1"}, {"StartPos", "-4"}, {"BinData", headText(h)}, {"Grid", grid({{2, 2, 2}})}}, 2), 0);
  // A negative start counts as 0, and the minutes held from there on give way to the single new
  // record, so 32 become 1.
  ASSERT_EQ(v->ayTrendValues.size(), 1u);
  EXPECT_EQ(v->ayTrendValues[0]->ulClosePrice, 9902u);
  // A reset flag empties the minutes before the records are applied.
  fill30(*v);
  h.fresh = 1;
  v->OnCommNotify(reply(*v, {{"ErrorNo", "2"}, {"StartPos", "29"}, {"BinData", headText(h)}, {"Grid", grid({{3, 3, 3}, {4, 4, 4}})}}, 2), 0);
  // After the reset nothing is held, so position 29 lies beyond the end and the two records land
  // at 0 and 1. Without the reset there would be 31.
  ASSERT_EQ(v->ayTrendValues.size(), 2u);
  EXPECT_EQ(v->ayTrendValues[1]->ulClosePrice, 9904u);
  // Without "BinData" no minutes are added.
  v->OnCommNotify(reply(*v, {{"ErrorNo", "1"}, {"StartPos", "2"}, {"Grid", grid({{5, 5, 5}})}}, 2), 0);
  EXPECT_EQ(v->ayTrendValues.size(), 2u);
}

TEST_F(TrendDataTest, MalformedAnswersKeepTheChart) {
  auto v = chart(stock("600001", 0x1101), false);
  fill30(*v);
  Head h;
  // "ErrorNo" carries the number of records and "Grid" their bytes in base64, 12 for each record.
  // The count must fit the bytes before any record is read; 2147483647 * 12, for one, does not fit
  // into 32 bits.
  struct Case {
    const char* what;
    std::string count, gridText;
  } cases[] = {
      {"count above the records", "3", grid({{1, 1, 1}, {2, 2, 2}})},
      {"huge count", "2147483647", grid({{1, 1, 1}})},
      {"negative count", "-1", grid({{1, 1, 1}})},
      {"not a multiple of 12", "1", kvxsim::simBase64(ns::Data(13, 1))},
      {"not base64", "1", "%%%%"},
  };
  for (const auto& c : cases) {
    // Both sorts of answer are tried, since a whole day and a continuation must each leave the 30
    // minutes alone.
    for (int def : {1, 2}) {
      v->OnCommNotify(reply(*v, {{"ErrorNo", c.count}, {"StartPos", "0"}, {"BinData", headText(h)}, {"Grid", c.gridText},
                                 {"BeginDate", "09:30|11:30|"}},
                            def),
                      0);
      EXPECT_EQ(v->ayTrendValues.size(), 30u) << c.what << " " << def;
      EXPECT_EQ(v->trendTimes, "09:30|11:30|") << c.what;  // the other fields still apply
      // A marker, so that the next round proves the periods were written again and not merely left
      // over.
      v->trendTimes = "x";
    }
  }
}

TEST_F(TrendDataTest, FieldsOfTheAnswer) {
  auto v = chart(stock("600001", 0x1101), false);
  Head h;
  h.fresh = 1;
  v->OnCommNotify(reply(*v, {{"ErrorNo", "3"}, {"StartPos", "0"}, {"MaxCount", "1"}, {"BinData", headText(h)},
                             {"Grid", grid(minutes(0, 3, [](int i) { return i; }))}, {"Lead", words({5, -7})},
                             {"ChiCangL", words({300, 100, 200})}, {"StockProp", "ABCDEFGHIJKL"},
                             {"BeginDate", "09:30|11:30|13:00|14:00|"},
                             {"WTAccount", kvxsim::wtAccountText(market.quote(*market.find("600001")))}},
                        1),
                  0);
  // The "MaxCount" of 1 is not taken over and the chart stays at 241, although the four times sent
  // here span only 120 + 60 + 1 = 181. The owner is told the same number.
  EXPECT_EQ(v->nMaxCount, 241);
  EXPECT_EQ(owner->maxCount, 241);
  EXPECT_EQ(v->nDayCount, 241);
  EXPECT_EQ(v->ayTrendValues[0]->nLead, 5);
  EXPECT_EQ(v->ayTrendValues[1]->nLead, -7);
  // Only two "Lead" words came for three minutes, so the third keeps the mark for no value. The
  // words are signed, as the -7 shows.
  EXPECT_EQ(v->ayTrendValues[2]->nLead, INT_MAX);
  // The bounds are searched over all three words; the smallest is in the middle.
  EXPECT_EQ(v->nMinChiCangL, 100);
  EXPECT_EQ(v->nMaxChiCangL, 300);
  // The price record takes the first 10 of the 12 letters, at byte 238, while the security below
  // keeps the full text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v->GetNewPriceData()) + 238, 10), "ABCDEFGHIJ");
  EXPECT_EQ(v->pStockInfo->stockProp(), "ABCDEFGHIJKL");
  EXPECT_EQ(v->trendTimes, "09:30|11:30|13:00|14:00|");
  // The name of the price record became the security's, and the owner heard of it once.
  EXPECT_EQ(v->pStockInfo->stockName(), "海岳银行");
  ASSERT_EQ(owner->names.size(), 1u);
  v->OnCommNotify(reply(*v, {{"ErrorNo", "0"}, {"WTAccount", kvxsim::wtAccountText(market.quote(*market.find("600001")))}}, 2), 0);
  // The same name again is no change, so the owner is not called a second time.
  EXPECT_EQ(owner->names.size(), 1u);
}

TEST_F(TrendDataTest, HongKongRightsButtonFollowsTheLoginsRights) {
  auto v = chart(stock("00801", 0x2101), false);
  kvxZJAccountInfo acc;
  acc.setNsAccount("HK001");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F0"}}), "", &acc, 0));
  auto account = kvxCurrentLoginAccount();
  ASSERT_TRUE(account);
  // The rights alone do not hide the button; the account also needs a logged volume.
  account->setNLogVolume(1);
  // The account is picked up when a request is made, so it has to be logged in and prepared before
  // this call.
  v->onRequestData(false);  // takes the account
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20109));
  EXPECT_EQ(sim.requests(20109)[0].fields.get("Account").text(), account->nsAccount());
  ASSERT_TRUE(until([&] { return !v->ayTrendValues.empty(); }));
  EXPECT_EQ(account->Ggt_rights(), "1");
  EXPECT_TRUE(v->pBtnNoRights->isHidden());  // rights 1 and a logged volume
  // The login is reached through static functions and would outlast this test. Logging out also
  // means that the hidden button below cannot be due to this account.
  kvxJYLoginInfo::SetLoginAllOut();

  // Outside the connect: no rights button.
  v->setStockInfo(stock("08001", 0x2301), true);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20109));
  ASSERT_TRUE(until([&] { return !v->ayTrendValues.empty(); }));
  EXPECT_TRUE(v->pBtnNoRights->isHidden());
}

TEST_F(TrendDataTest, FullAnswersAreCachedAndShownAgain) {
  auto v = chart(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 62; }));
  // The number in the name is the market in decimal: 0x1101 is 4353.
  std::string file = trendCacheFile("600001_4353.data");
  // The file is written on another queue after the minutes are shown, so the test waits for the
  // work to finish and for the file to exist.
  ASSERT_TRUE(until([&] { return kvxTrendView::pendingCacheWork() == 0 && std::filesystem::exists(file); }));
  EXPECT_EQ(v->getTrendPath(), file);

  // Python's plistlib reads the same fields back.
  std::string cmd = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                    "print(*(d[k].decode() for k in ('STOCKCODE', 'ERRORNO', 'MAXCOUNT')))\" '" + file + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // A Python without the module skips the test. Any other failure leaves its message in out,
    // where the comparison below reports it.
    if (::pclose(p) != 0 && out.find("No module") != std::string::npos) GTEST_SKIP() << "no plistlib";
  }
  // The count in the file is the 62 minutes received, not the 241 the day has room for.
  EXPECT_EQ(out, "600001 62 241\n");

  // A new chart of the same security shows the cached day at once (nothing asked here).
  auto again = chart(stock("600001", 0x1101), false);
  ASSERT_TRUE(until([&] { return again->ayTrendValues.size() == 62; }));
  EXPECT_EQ(again->nMaxCount, 241);
  // Still the one request of the first chart, so the 62 minutes of the second came from the file.
  EXPECT_EQ(sim.requests(20109).size(), 1u);

  // An incremental answer is not full: the file keeps the full one.
  auto before = std::filesystem::last_write_time(file);
  market.setTime({20170322, 10, 33});
  v->onRequestData(false);
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 64; }));
  // A write caused by the continuation would still be pending here; it must have had its chance
  // before the file time is compared.
  until([] { return kvxTrendView::pendingCacheWork() == 0; });
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
}

TEST_F(TrendDataTest, CacheIsSkippedWhenOffAndForSomeKindsAndCodes) {
  // Settings loaded with "kvxHQDataCache" off: nothing is read, answers are still written.
  auto first = chart(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return first->ayTrendValues.size() == 62; }));
  // The file has to be complete before the setting changes, or an empty chart would prove nothing.
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  auto config = KVXCSystermConfig::getShareClass();
  // The setting is looked up when a chart reads, so the same file is passed over with 0 and shown
  // again with 1 below.
  config->setPDict(ns::Dictionary{{"kvxHQDataCache", 0}});
  auto again = chart(stock("600001", 0x1101), false);
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  EXPECT_TRUE(again->ayTrendValues.empty());
  config->setPDict(ns::Dictionary{{"kvxHQDataCache", 1}});
  auto third = chart(stock("600001", 0x1101), false);
  ASSERT_TRUE(until([&] { return third->ayTrendValues.size() == 62; }));
  // The configuration is shared by the whole process, so the dictionary set here must not reach
  // later tests.
  KVXCSystermConfig::resetForTests();

  // Kind 85 answers are never written; a code of outside origin with ".." names no file.
  auto v = chart(stock("600001", 85), false);
  Head h;
  h.fresh = 1;
  v->OnCommNotify(reply(*v, {{"NewMarketNo", "85"}, {"ErrorNo", "1"}, {"StartPos", "0"}, {"BinData", headText(h)},
                             {"Grid", grid({{1, 1, 1}})}},
                        1),
                  0);
  // The next answer carries market 4353, a kind that is cached, so only the code can be the reason
  // that no file is written.
  v->pStockInfo->setStockCode("../../evil");
  v->OnCommNotify(reply(*v, {{"NewMarketNo", "4353"}, {"ErrorNo", "1"}, {"StartPos", "0"}, {"BinData", headText(h)},
                             {"Grid", grid({{1, 1, 1}})}},
                        1),
                  0);
  EXPECT_EQ(v->getTrendPath(), "");
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  // The name the kind 85 answer would have been given.
  EXPECT_FALSE(std::filesystem::exists(trendCacheFile("600001_85.data")));
  size_t files = 0;
  // Two steps up from the Trend folder would put the file straight into Library, so the whole home
  // is searched and not just the cache folder.
  for (auto& e : std::filesystem::recursive_directory_iterator(ns::homeDirectory())) files += e.path().filename() == "evil_4353.data";
  EXPECT_EQ(files, 0u);
}

TEST_F(TrendDataTest, CursorValues) {
  auto v = chart(stock("600001", 0x1101), false);
  // Without minutes there is nothing under the cursor and the result is empty.
  EXPECT_FALSE(v->GetCurrentTendData());
  fill30(*v);
  v->TrendCurIndex = 1000;
  auto d = v->GetCurrentTendData();
  ASSERT_TRUE(d);
  // The call writes the corrected index back: 1000 is beyond the 30 minutes and becomes 29. A
  // negative index becomes 0, as the end of the test shows.
  EXPECT_EQ(v->TrendCurIndex, 29);
  EXPECT_EQ(d->get("Stock_Time").text(), "09:59");
  // Prices are held in thousandths here: 10029 is 10.029, rounded to two places.
  EXPECT_EQ(d->get("Stock_NewPrice").text(), "10.03");  // 9900 + 129
  EXPECT_EQ(d->get("Stock_YesTodayPrice").text(), "10.00");
  // (10029 - 10000) / 10000 is 0.29 percent, taken from the unrounded price; the shown 10.03 would
  // give 0.30.
  EXPECT_EQ(d->get("Stock_PriceRange").text(), "0.29%");
  EXPECT_EQ(d->get("Stock_MaxPrice").text(), "10.10");
  EXPECT_EQ(d->get("Stock_MinPrice").text(), "9.90");
  EXPECT_EQ(d->get("Stock_TradingVolume").text(), "129");
  EXPECT_TRUE(d->contains("Stock_NowVolume"));
  EXPECT_FALSE(d->contains("Stock_PriceAdd"));
  v->TrendCurIndex = -3;
  v->GetCurrentTendData();
  EXPECT_EQ(v->TrendCurIndex, 0);
}

TEST_F(TrendDataTest, ALiveAnswerBeforeTheCacheReadWins) {
  auto first = chart(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return first->ayTrendValues.size() == 62; }));
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  // The read is on its queue; a live answer reaches the chart first and the older file is
  // not applied over it.
  auto v = chart(stock("600001", 0x1101), false);
  // No wait between creating the chart and this answer: the cached day is applied on the main
  // thread later, so the order the test needs is certain only if nothing runs in between.
  Head h;
  h.fresh = 1;
  v->OnCommNotify(reply(*v, {{"ErrorNo", "5"}, {"StartPos", "0"}, {"MaxCount", "241"}, {"BinData", headText(h)},
                             {"Grid", grid(minutes(0, 5, [](int i) { return i; }))}},
                        1),
                  0);
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  // Had the file been applied afterwards, there would be 62 minutes.
  EXPECT_EQ(v->ayTrendValues.size(), 5u);
}
