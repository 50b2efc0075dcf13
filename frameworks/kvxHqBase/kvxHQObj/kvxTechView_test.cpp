// The K-line chart view's data side against the simulator's function 64 over loopback: the
// requests of every cycle, the decoding of answers, the merge, the day-K cache, and the
// refresh interval's restart of the quote channels.
#include "kvxTechView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "SimKLine.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxZJAccountInfo.h"

namespace {

using namespace std::chrono_literals;
using qvtest::answer;
using qvtest::stock;
using qvtest::until;

// googletest builds a fresh fixture for each test, so the owner's counters start from zero every
// time. The K-line simulator is constructed from the base class's sim and market, which exist by
// then because bases are built before members.
class KLineTest : public qvtest::SimTest {
 protected:
  void SetUp() override {
    qvtest::SimTest::SetUp();
    connectQuoteChannel();
  }
  // The delegate and the request switch are set before the security, because setting the security
  // is what sends the first request and the owner must already be there to hear of its answer.
  // With request false the switch is left alone, which the hand-made answers and the cache test
  // rely on.
  std::shared_ptr<kvxTechView> chart(const kvxStockInfoPtr& s, bool request = true) {
    auto v = show<kvxTechView>(cg::Rect(0, 0, 320, 300));
    v->setKvxdelegate(owner);
    if (request) v->onSetViewRequest(true);
    v->setStockInfo(s, true);
    return v;
  }
  // Needs at least one function 64 request to have arrived, since back() of an empty list is
  // undefined. The tests therefore wait for a request count before they call it.
  kvxsim::Request lastRequest() { return sim.requests(64).back(); }
  // Reads back the number the view put into its Reqno to tell its requests apart: cycle + 1 for
  // the first request of a cycle, 12306 for a refresh and 0 for an older page.
  static int64_t callerOf(const kvxsim::Request& r) { return kvxNewReqno::reqnoWithString(r.reqno)->getReqdefOne(); }
  // An absent field reads as "(none)", so a test can tell a field that was left out from one sent
  // empty.
  std::string field(const kvxsim::Request& r, const char* name) {
    const ns::Value* v = r.fields.find(name);
    return v ? v->stringValue() : "(none)";
  }

  // Records what the view reports. The status starts at -1, so a value of 0 or more proves that
  // the title callback arrived.
  struct Owner : kvxHqBaseViewDelegate {
    int updates = 0, names = 0;
    int64_t status = -1;
    std::optional<bool> UpdateData(ui::View&) override {
      ++updates;
      return true;
    }
    std::optional<bool> kvxHqView_setTitleStatus(ui::View&, int64_t bits, int32_t) override {
      status = bits;
      return true;
    }
    std::optional<bool> kvxhqView_setStockCode(ui::View*, const kvxStockInfoPtr&) override {
      ++names;
      return true;
    }
  };
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  kvxsim::KLine kline{sim, market};
};

TEST_F(KLineTest, RequestsOfEveryCycleAsOneTable) {
  auto v = chart(stock("600001", 0x1101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 64));
  // Two cycles ask for older pages in another form than for their first window. Cycle 9 starts
  // with index 9 and no Volume but pages with index 8 and Volume 1, while cycle 90 starts with
  // index 8 and Volume 120 but pages with index 90 and no Volume.
  struct Row {
    int64_t cycle;
    const char* index;
    const char* volume;
    const char* pagingIndex;
    const char* pagingVolume;
  } rows[] = {{0, "0", "(none)", "0", "(none)"}, {1, "1", "(none)", "1", "(none)"}, {2, "2", "(none)", "2", "(none)"},
              {3, "3", "(none)", "3", "(none)"}, {4, "4", "(none)", "4", "(none)"}, {5, "5", "(none)", "5", "(none)"},
              {6, "6", "(none)", "6", "(none)"}, {7, "7", "2", "7", "2"},           {8, "8", "3", "8", "3"},
              {9, "9", "(none)", "8", "1"},      {90, "8", "120", "90", "(none)"}};
  for (const auto& row : rows) {
    // Counted before the cycle changes, so that each wait below is for a request of this round: +1
    // is the first window, +2 the refresh, +3 the older page and +4 the refresh after paging.
    size_t before = sim.requestCount(64);
    v->kvxChangeCycle(row.cycle);
    ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 64)) << row.cycle;
    auto first = lastRequest();
    EXPECT_EQ(field(first, "StockIndex"), row.index) << row.cycle;
    EXPECT_EQ(field(first, "Volume"), row.volume) << row.cycle;
    EXPECT_EQ(field(first, "StartPos"), "0");
    EXPECT_EQ(callerOf(first), row.cycle + 1) << row.cycle;
    EXPECT_EQ(field(first, "BankDirection"), "0");
    EXPECT_EQ(field(first, "Direction"), "0");
    EXPECT_EQ(field(first, "AccountIndex"), "2");
    EXPECT_EQ(field(first, "StockNumIndex"), "1");
    EXPECT_EQ(field(first, "NewMarketNo"), std::to_string(0x1101));
    EXPECT_EQ(field(first, "level"), "(none)");
    // The window size is the view's own choice, so it is read from the first request instead of
    // being fixed here. The page from 300 must then ask for 300 more than this.
    int64_t need = ns::textIntegerValue(field(first, "MaxCount"));
    EXPECT_GT(need, 0);

    v->onRequestData(false);  // the refresh
    ASSERT_TRUE(sim.waitForRequests(before + 2, 10s, 64));
    EXPECT_EQ(callerOf(lastRequest()), 12306);
    EXPECT_EQ(field(lastRequest(), "StockIndex"), row.index);

    v->OnMovess(300);
    ASSERT_TRUE(sim.waitForRequests(before + 3, 10s, 64));
    auto page = lastRequest();
    EXPECT_EQ(field(page, "StartPos"), "300");
    EXPECT_EQ(field(page, "MaxCount"), std::to_string(300 + need));
    EXPECT_EQ(field(page, "StockIndex"), row.pagingIndex) << row.cycle;
    EXPECT_EQ(field(page, "Volume"), row.pagingVolume) << row.cycle;
    EXPECT_EQ(callerOf(page), 0);
    // A refresh after paging asks the older page again.
    v->onRequestData(false);
    ASSERT_TRUE(sim.waitForRequests(before + 4, 10s, 64));
    EXPECT_EQ(field(lastRequest(), "StartPos"), "300");
  }
  kvxTechSetting::getInstance()->setNKLineChuQuan(2);
  v->kvxChangeCycle(0);
  // Polled instead of waited for by count: until the new request arrives, the last one is still
  // that of cycle 90 with the earlier setting.
  ASSERT_TRUE(until([&] { return field(lastRequest(), "BankDirection") == "2"; }));
}

TEST_F(KLineTest, HongKongAndLevelTwoForms) {
  kvxZJAccountInfo acc;
  acc.setNsAccount("HK001");
  acc.setGgt_rights("3");
  acc.setGgt_rightsEndDate("20171231");
  ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer({{"FundAccount", "F0"}}), "", &acc, 0));
  auto account = kvxCurrentLoginAccount();
  ASSERT_TRUE(account);
  auto v = chart(stock("00801", 0x2101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 64));
  auto r = lastRequest();
  EXPECT_EQ(field(r, "level"), "2");
  EXPECT_EQ(field(r, "Account"), account->nsAccount());
  EXPECT_EQ(field(r, "Ggt_rights"), "3");
  EXPECT_EQ(field(r, "Ggt_rightsEndDate"), "20171231");
  v->OnMovess(10);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 64));
  // An older page leaves out both the level and the account fields, although the first window of
  // the same Hong Kong security carried them.
  EXPECT_EQ(field(lastRequest(), "level"), "(none)");
  EXPECT_EQ(field(lastRequest(), "Account"), "(none)");
  // A code beginning "H" counts as Hong Kong whatever its kind.
  v->setStockInfo(stock("HSI", 0x5100), true);
  ASSERT_TRUE(sim.waitForRequests(3, 10s, 64));
  EXPECT_EQ(field(lastRequest(), "Account"), "HK001");
  kvxJYLoginInfo::SetLoginAllOut();

  // With this right a mainland security asks for level 2 as well, where the table test expects no
  // level field. It still gets no account fields.
  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  v->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(sim.waitForRequests(4, 10s, 64));
  EXPECT_EQ(field(lastRequest(), "level"), "2");
  EXPECT_EQ(field(lastRequest(), "Account"), "(none)");
}

TEST_F(KLineTest, DayBarsDecodeWithTheFactorAmountsAndYears) {
  auto s = stock("1A0001", 0x1100);  // an index: volume factor 100
  auto v = chart(s);
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty(); }));
  auto want = kline.bars(*market.find("1A0001"), 0, 0, 0);
  // The answer holds at most MaxCount bars, so the view has the smaller of what it asked for and
  // what the market has.
  int64_t asked = ns::textIntegerValue(field(sim.requests(64)[0], "MaxCount"));
  ASSERT_EQ(static_cast<int64_t>(v->ayTechValue.size()), std::min<int64_t>(asked, static_cast<int64_t>(want.size())));
  // The view holds the newest bars, so the comparison starts this far into the full history. With
  // 500 bars in the market and 200 held, held bar 0 is compared with market bar 300.
  size_t off = want.size() - v->ayTechValue.size();
  for (size_t i = 0; i < v->ayTechValue.size(); ++i) {
    const auto& b = *v->ayTechValue[i];
    const auto& w = want[off + i];
    ASSERT_EQ(b.ulTime, w.recordTime()) << i;
    EXPECT_EQ(b.nClosePrice, w.close);
    EXPECT_EQ(b.nVolume, 100);
    EXPECT_EQ(b.ulTotal_h, static_cast<double>(w.volume / 100 * 100));
    // Amounts lose their low digits on the way, so the expected value is cut the same way. An
    // amount of 123456789 becomes 1234 after the two divisions and the cast, and comes back as
    // 123400000.
    EXPECT_EQ(b.nTotalMoney, 100.0 * static_cast<int32_t>(w.amount / 100 / 1000) * 1000);
    // Years count from 1900: a date of 20170322 gives 2017 - 1900 = 117.
    EXPECT_EQ(b.uYear, w.date / 10000 - 1900);
  }
  // The price before the first held bar is the close of the bar just outside the window. When the
  // window reaches the start of the history there is no such bar, and 0 is expected.
  EXPECT_EQ(v->GetFirstDayPrice(), off > 0 ? want[off - 1].close : 0);
  EXPECT_EQ(v->TechObjPKLine->lDiv, 1000);  // the head's power
  EXPECT_EQ(s->stockName(), "上证指数");
  EXPECT_EQ(owner->names, 1);
  EXPECT_GE(owner->updates, 1);
  EXPECT_GE(owner->status, 0);
  // The panes computed over the new bars.
  EXPECT_FALSE(v->TechObjPKLine->ayParamsValue.empty());
  EXPECT_FALSE(v->TechObjMACD->ayParamsValue.empty());
}

TEST_F(KLineTest, StockPropFlagsAndRightsModes) {
  auto s = stock("600001", 0x1101);
  auto v = chart(s);
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty(); }));
  std::string prop = s->stockProp();
  // Keeps the comparison below from reading past the end of the string, which has to supply nine
  // bytes. They are expected at byte 238 of the price record.
  ASSERT_GE(prop.size(), 9u);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&v->GetNewPriceData()) + 238, prop.data(), 9), 0);

  // Around the ex-rights date: raw bars step down, forward-adjusted ones do not.
  const auto* inst = market.find("600001");
  int32_t ex = kline.exRightsDate(*inst);
  ASSERT_NE(ex, 0);
  // The last argument selects raw bars (0), forward-adjusted (1) or back-adjusted (2). Before the
  // ex-rights date a raw close is the forward one times the factor; from that date on raw and
  // forward agree, and the back-adjusted close is the one scaled up.
  auto raw = kline.bars(*inst, 0, 0, 0), fwd = kline.bars(*inst, 0, 0, 1), back = kline.bars(*inst, 0, 0, 2);
  size_t at = 0;
  while (raw[at].date < ex) ++at;
  EXPECT_EQ(raw[at - 1].close, static_cast<int32_t>(std::lround(fwd[at - 1].close * kvxsim::KLine::kExRightsFactor)));
  EXPECT_EQ(raw[at].close, fwd[at].close);
  EXPECT_EQ(back[at].close, raw[at - 1].close == 0 ? 0 : static_cast<int32_t>(std::lround(fwd[at].close * kvxsim::KLine::kExRightsFactor)));
  kvxTechSetting::getInstance()->setNKLineChuQuan(1);
  v->OnMovess(0);
  size_t n = sim.requestCount(64);
  v->kvxChangeCycle(0);
  ASSERT_TRUE(sim.waitForRequests(n + 1, 10s, 64));
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty() && v->ayTechValue.back()->nClosePrice == fwd.back().close; }));
}

TEST_F(KLineTest, PagingJoinsOlderBarsInFrontAndARefreshReplacesTheLastBar) {
  auto v = chart(stock("600002", 0x1101));
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty(); }));
  size_t held = v->ayTechValue.size();
  uint32_t oldest = v->ayTechValue.front()->ulTime;
  // Starting the page at the number of bars held asks for what lies just beyond the oldest one.
  v->OnMovess(static_cast<int64_t>(held));
  ASSERT_TRUE(until([&] { return v->ayTechValue.size() > held; }));
  EXPECT_LT(v->ayTechValue.front()->ulTime, oldest);
  // Strictly rising times show that the two pieces were joined in the right order and that no bar
  // appears twice at the seam.
  for (size_t i = 1; i < v->ayTechValue.size(); ++i) ASSERT_LT(v->ayTechValue[i - 1]->ulTime, v->ayTechValue[i]->ulTime);

  // Later in the day the last bar has grown; the refresh replaces it.
  double lastVolume = v->ayTechValue.back()->ulTotal_h;
  size_t count = v->ayTechValue.size();
  market.setTime({20170322, 14, 0});
  // After paging, a refresh would ask for the older page again, whose answer could not be relied
  // on to carry today's bar. Going back to position 0 asks for the newest window.
  v->nStartPos = 0;
  v->onRequestData(false);
  ASSERT_TRUE(until([&] { return v->ayTechValue.back()->ulTotal_h > lastVolume; }));
  EXPECT_EQ(v->ayTechValue.size(), count);
}

TEST_F(KLineTest, MinuteBarsOfEveryMinuteCycle) {
  auto v = chart(stock("600003", 0x1101));
  const auto* inst = market.find("600003");
  for (int64_t cycle : {9, 1, 2, 3, 4, 90, 8}) {
    v->kvxChangeCycle(cycle);
    // Follows the table of requests: cycle 90 travels as index 8 with 120 minutes and cycle 8 as
    // index 8 with 3, so the expected bars have to be built from the index and minutes sent, not
    // from the cycle.
    int sent = cycle == 90 ? 8 : cycle == 9 ? 9 : static_cast<int>(cycle);
    int n = cycle == 90 ? 120 : cycle == 8 ? 3 : 0;
    auto want = kline.bars(*inst, sent, n, 0);
    // Waiting for the exact time of the last bar tells this cycle's answer from the one before.
    // Such a time carries no year: 3221000 is 22 March, 10:00, and dividing by 10000 leaves 322.
    ASSERT_TRUE(until([&] { return !v->ayTechValue.empty() && v->ayTechValue.back()->ulTime == want.back().recordTime(); }))
        << cycle;
    // MMDDhhmm: the latest bar ends at the market clock.
    EXPECT_EQ(v->ayTechValue.back()->ulTime / 10000, 322u) << cycle;
  }
}

TEST_F(KLineTest, MalformedAnswers) {
  // Turns on the log line that is searched for below.
  setKvxLogFlags(1);
  auto s = stock("600004", 0x1101);
  kline.setMalformed(kvxsim::KLine::Malformed::GridNotMultiple);
  auto v = chart(s);
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty(); }));
  std::ifstream log(kvxLogFilePath());
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("K线数据解析错误"), std::string::npos);

  kline.setMalformed(kvxsim::KLine::Malformed::ShortChiCangL);
  v->kvxChangeCycle(0);
  // The shortened ChiCangL runs out before the last bar, which is left with an amount of 0, while
  // the first bar still has its own. Both ends are checked, so an answer that lost every amount
  // would fail.
  ASSERT_TRUE(until([&] { return v->requestNumber() > 0 && !v->ayTechValue.empty() && v->ayTechValue.back()->nTotalMoney == 0; }));
  EXPECT_NE(v->ayTechValue.front()->nTotalMoney, 0);

  // Without a head the price scale stays as it was (a minute cycle: no cached day answer).
  kline.setMalformed(kvxsim::KLine::Malformed::None);
  v->kvxChangeCycle(1);
  // Tells minute bars from day bars by size. A minute time is at most 12312359, while a day such
  // as 20170322 lies above 20000000, so the wait cannot be met by the day bars shown before.
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty() && v->ayTechValue.back()->ulTime < 20000000; }));
  // Sets a scale of 100 by hand, so that the check below can see whether an answer without BinData
  // touched it.
  v->TechObjPKLine->setDiv(2, 1);
  kline.setMalformed(kvxsim::KLine::Malformed::NoBinData);
  // Taken before the refresh goes out. The bars may look the same after the answer, so the owner's
  // next update is the sign that it was handled.
  int updates = owner->updates;
  v->onRequestData(false);
  ASSERT_TRUE(until([&] { return owner->updates > updates; }));
  EXPECT_EQ(v->TechObjPKLine->lDiv, 100);

  // An error answer still updates what it carries.
  kline.setMalformed(kvxsim::KLine::Malformed::ErrorWithFields);
  v->kvxChangeCycle(2);
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty() && v->ayTechValue.back()->ulTime < 20000000; }));
  kline.setMalformed(kvxsim::KLine::Malformed::None);
}

TEST_F(KLineTest, HandMadeAnswers) {
  auto s = stock("600005", 0x1101);
  // Requests stay off, and answers are handed straight to OnCommNotify. Each check can therefore
  // follow its call without waiting.
  auto v = chart(s, false);
  // Packs each record as six 32-bit numbers, lowest byte first, 24 bytes in all. The date 20170320
  // is 0x0133C650 and goes out as 50 C6 33 01.
  auto grid = [](std::vector<std::array<uint32_t, 6>> rows) {
    ns::Data d;
    for (const auto& r : rows)
      for (uint32_t x : r)
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(x >> (8 * i)));
    return kvxbase64EncodedString(d);
  };
  // Builds an answer that the view takes for its own: the Reqno carries its receiver key and its
  // current request number. A counterBack of 1 names the request before, which makes the answer
  // stale.
  auto reply = [&](ns::Dictionary f, int counterBack = 0) {
    f.set("Action", "64");
    f.set("Reqno", kvxMakeReqnoWithToken(v->kvxReceiverKey(), v->requestNumber() - counterBack, 0, 0, 12306));
    return answer(f);
  };
  // Volume factor 0 reads as 1; 100 scales; a record with a zero price is dropped; a partial
  // record is ignored.
  ns::Data half(12, 7);
  std::string g = grid({{20170320, 10, 12, 9, 11, 5}, {20170321, 11, 0, 9, 11, 5}, {20170322, 11, 13, 10, 12, 6}});
  // Three records of 24 bytes and 12 bytes more make 84, so three whole records are read. The
  // middle one has a zero price, which leaves two bars.
  auto bytes = *kvxdataFromBase64String(g);
  bytes.insert(bytes.end(), half.begin(), half.end());
  v->OnCommNotify(reply({{"Grid", kvxbase64EncodedString(bytes)}, {"Volume", "0"}, {"price", kvxbase64EncodedString(ns::Data{117, 117, 117})}}), 0);
  ASSERT_EQ(v->ayTechValue.size(), 2u);
  EXPECT_EQ(v->ayTechValue[0]->ulTotal_h, 5);
  EXPECT_EQ(v->ayTechValue[0]->uYear, 117);
  // A stale counter is dropped.
  v->OnCommNotify(reply({{"Grid", grid({{20170323, 1, 1, 1, 1, 1}})}}, 1), 0);
  EXPECT_EQ(v->ayTechValue.size(), 2u);
  // No years in the answer: the held bar of the same time lends its year, else the newest.
  v->OnCommNotify(reply({{"Grid", grid({{20170322, 11, 13, 10, 12, 900}, {20170323, 12, 14, 11, 13, 100}})}, {"Volume", "100"}}), 0);
  // The view held 20170320 and 20170322. The answer's 20170322 replaces the held bar, with 900 *
  // 100 = 90000 as its volume, and 20170323 is added behind it, so there are three bars and not
  // four.
  ASSERT_EQ(v->ayTechValue.size(), 3u);
  EXPECT_EQ(v->ayTechValue[1]->ulTime, 20170322u);
  EXPECT_EQ(v->ayTechValue[1]->ulTotal_h, 90000);
  EXPECT_EQ(v->ayTechValue[2]->ulTime, 20170323u);
  EXPECT_EQ(v->ayTechValue[2]->uYear, 117);
  // A head whose power would overflow keeps the scale.
  v->TechObjPKLine->setDiv(3, 2);
  ns::Data head(34, 0);
  // The second byte is the power of ten of the price scale. A 12 is refused and the 1000 set by
  // hand stays, while the 4 tried next gives 10000.
  head[0] = 2, head[1] = 12;
  v->OnCommNotify(reply({{"BinData", "600005|" + kvxbase64EncodedString(head)}}), 0);
  EXPECT_EQ(v->TechObjPKLine->lDiv, 1000);
  head[1] = 4;
  v->OnCommNotify(reply({{"BinData", "600005|" + kvxbase64EncodedString(head)}}), 0);
  EXPECT_EQ(v->TechObjPKLine->lDiv, 10000);
  // An answer without "Grid" keeps the bars.
  v->OnCommNotify(reply({{"contactid", "1234"}}), 0);
  EXPECT_EQ(v->ayTechValue.size(), 3u);
  // The contactid is also the indicator pane's first day price, and it is taken although the
  // answer has no bars.
  EXPECT_EQ(v->TechObjMACD->nFirstDayPrice, 1234);
  // A null answer must yield a value of 0. An empty optional would become 1 here and fail the
  // check.
  EXPECT_FALSE(v->OnCommNotify(nullptr, 0).value_or(1));

  // The cursor's bar and the history dates.
  v->TechCurIndex = 1;
  EXPECT_EQ(v->GetCurIndexTechValue()->ulTime, 20170322u);
  // Each call moves the cursor one bar, older for 0 and newer for 1, and stops at the ends. From
  // bar 1 the dates run 20170320, 20170320 again at the front, then 20170322, 20170323, and
  // 20170323 again at the back.
  EXPECT_EQ(v->GetHisDate(*v, 0), "20170320");
  EXPECT_EQ(v->GetHisDate(*v, 0), "20170320");
  EXPECT_EQ(v->GetHisDate(*v, 1), "20170322");
  EXPECT_EQ(v->GetHisDate(*v, 1), "20170323");
  EXPECT_EQ(v->GetHisDate(*v, 1), "20170323");
  ui::View other;
  // A request made for some other view gets no date.
  EXPECT_EQ(v->GetHisDate(other, 0), "");
}

TEST_F(KLineTest, TheDayCacheIsWrittenForTheFirstDayAnswerOnlyAndReadBack) {
  auto s = stock("600006", 0x1101);
  auto v = chart(s);
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty(); }));
  std::string path = v->getTechPath();
  EXPECT_EQ(path, ns::homeDirectory() + "/Library/Documents/Tech/600006_" + std::to_string(0x1101) + ".data");
  // An empty block run synchronously on the cache queue acts as a fence: the write queued by the
  // answer is finished before the file is looked for.
  gcd::sync(kvxTechCacheQueue(), [] {});
  ASSERT_TRUE(ns::FileManager::fileExists(path));
  // With the file gone, any later write shows itself by bringing it back. Neither the refresh nor
  // the 5-minute request may do so.
  ns::FileManager::removeItem(path);
  size_t n = sim.requestCount(64);
  v->onRequestData(false);  // a refresh (12306)
  ASSERT_TRUE(sim.waitForRequests(n + 1, 10s, 64));
  v->kvxChangeCycle(1);      // a first 5-minute request (2)
  ASSERT_TRUE(sim.waitForRequests(n + 2, 10s, 64));
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty() && v->ayTechValue.back()->ulTime < 20000000; }));
  // The fence matters most before a check that something is absent, as a write still waiting in
  // the queue would otherwise go unnoticed.
  gcd::sync(kvxTechCacheQueue(), [] {});
  EXPECT_FALSE(ns::FileManager::fileExists(path));
  // Returning to the day cycle sends a first day request again, and its answer writes the file
  // that the next view reads.
  v->kvxChangeCycle(0);
  ASSERT_TRUE(until([&] { return ns::FileManager::fileExists(path); }));
  gcd::sync(kvxTechCacheQueue(), [] {});

  // A view that takes no answers shows the cached bars.
  auto cached = chart(stock("600006", 0x1101), false);
  // This view was made with requests off, so its bars can come only from the file.
  ASSERT_TRUE(until([&] { return !cached->ayTechValue.empty(); }));
  EXPECT_EQ(cached->ayTechValue.back()->ulTime, v->ayTechValue.back()->ulTime);

  // A cache read still under way when the cycle changes is not applied to the new bars.
  for (int round = 0; round < 5; ++round) {
    cached->kvxChangeCycle(0);
    cached->kvxChangeCycle(1);
    // The order counts: first the read finishes on the cache queue, then the main queue runs
    // whatever the read handed over. The other way round, a late result could arrive after the
    // check.
    gcd::sync(kvxTechCacheQueue(), [] {});
    gcd::drainMainQueue();
    EXPECT_TRUE(cached->ayTechValue.empty());
  }

  // Codes that are no plain file names are not cached.
  for (const char* code : {"../600006", "60/06", "..", "a b", ""}) {
    // Setting the member directly changes the security without a request or a cache read, which is
    // enough to test the path alone. An empty path means that nothing is cached.
    cached->pStockInfo = stock(code, 0x1101);
    EXPECT_EQ(cached->getTechPath(), "") << code;
  }
  // Letters, digits, dash, underscore and a dot inside the name are accepted.
  cached->pStockInfo = stock("A-1_2.x", 0x1101);
  EXPECT_NE(cached->getTechPath(), "");
}

TEST_F(KLineTest, FundsShowThePricePaneOnly) {
  // Neither a delegate nor a request is involved: the number of panes follows from the kind of the
  // security alone.
  auto v = kvxHqBaseView::create<kvxTechView>(cg::Rect(0, 0, 320, 300));
  EXPECT_EQ(v->KLineMapNum(), 5);
  v->setStockInfo(stock("000099", 0x4604), false);
  EXPECT_EQ(v->KLineMapNum(), 1);
  EXPECT_EQ(v->TechObjPKLine->kLineOutFund, 2);
  EXPECT_TRUE(v->TechObjMACD->isHidden());
  // Both fund kinds leave one pane but are told apart by kLineOutFund: 2 for 0x4604 and 1 for 113.
  // An ordinary stock must set it back to 0 and bring the other panes back.
  v->setStockInfo(stock("000098", 113), false);
  EXPECT_EQ(v->TechObjPKLine->kLineOutFund, 1);
  v->setStockInfo(stock("600001", 0x1101), false);
  EXPECT_EQ(v->KLineMapNum(), 5);
  EXPECT_EQ(v->TechObjPKLine->kLineOutFund, 0);
  EXPECT_FALSE(v->TechObjMACD->isHidden());
}

TEST_F(KLineTest, TheIntervalKeyRestartsTheChannelsAndThePlainSetterDoesNot) {
  auto ch = kvxMoblieStockComm::getSharehqInstance();
  g_nRequestTimer.store(0);
  kvxSetRefreshSetting(0);
  // The test can show a restart only if the timer is stopped at the outset, hence the interval of
  // 0 above.
  ASSERT_FALSE(ch->isRefreshTimerRunning());
  auto t = kvxTechSetting::getInstance();
  g_nRequestTimer.store(3);
  t->setNRequestTimer(3);
  // Nothing should happen here, so the wait is short: it runs its full 100 ms whenever the test
  // passes.
  EXPECT_FALSE(until([&] { return ch->isRefreshTimerRunning(); }, 100ms));
  // The same value as the plain setter stored, but set through the key path, which is what
  // restarts the channels.
  EXPECT_TRUE(t->setValueForKeyPath(ns::Value(3), "_nRequestTimer"));
  EXPECT_TRUE(until([&] { return ch->isRefreshTimerRunning(); }));
  EXPECT_EQ(kvxRefreshSetting(), 3);

  auto v = chart(stock("600007", 0x1101));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 64));
  v->kvxStopRequest(false);
  EXPECT_FALSE(v->bRequest);
  t->setNRequestTimer(0);
  v->kvxStopRequest(true);
  EXPECT_FALSE(v->bRequest);  // without a refresh interval the switch is left alone
}

}  // namespace

namespace {

TEST_F(KLineTest, AnAnswerComputesTheShownPanesOnceAndAHiddenOneNot) {
  auto v = chart(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return !v->ayTechValue.empty(); }));
  // Seven panes bring the volume pane into being and five hide it again. The object remains, so
  // its passes can still be counted.
  v->setTechMapNum(7);
  v->setTechMapNum(5);  // the volume pane made, then out of sight
  ASSERT_TRUE(v->TechObjVol && v->TechObjVol->isHidden());
  ASSERT_TRUE(v->TechObjPKLine && v->TechObjMACD);
  // The counts are taken after the first answer and the changes of layout, which may have computed
  // panes too. What is added later belongs to the one refresh.
  const uint64_t price = v->TechObjPKLine->indicatorPasses(), volume = v->TechObjVol->indicatorPasses(),
                 indicator = v->TechObjMACD->indicatorPasses();
  const int updates = owner->updates;
  v->onRequestData(false);  // the refresh
  ASSERT_TRUE(until([&] { return owner->updates > updates; }));
  EXPECT_EQ(v->TechObjPKLine->indicatorPasses(), price + 1);
  EXPECT_EQ(v->TechObjMACD->indicatorPasses(), indicator + 1);
  EXPECT_EQ(v->TechObjVol->indicatorPasses(), volume);
}

}  // namespace
