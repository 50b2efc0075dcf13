// The five-day chart: its request and answer against the simulator, the day geometry of
// answers made by hand, the separators and dates it draws, the cursor time and its cache.
#include "kvxFiveTrendView.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "KVXCSystermConfig.h"
#include "SimTrend.h"
#include "foundation/AppHome.h"
#include "kvxThemeColor.h"
#include "kvxTrendTestSupport_test.h"
#include "kvx_test_png.h"

using namespace qvtest;
using trendtest::Head;
using trendtest::headText;
using trendtest::reply;

namespace {

class FiveTrendTest : public SimTest {
 protected:
  void TearDown() override {
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    KVXCSystermConfig::resetForTests();
    SimTest::TearDown();
  }
  std::shared_ptr<kvxFiveTrendView> five(const kvxStockInfoPtr& s, bool request, cg::Rect frame = cg::Rect(0, 0, 375, 260)) {
    auto v = show<kvxFiveTrendView>(frame);
    v->bShowTips = false;
    v->bIgnorTouch = true;
    v->bHiddenParams = true;
    v->setKvxdelegate(owner);
    v->onSetViewRequest(true);
    v->setStockInfo(s, request);
    return v;
  }
  // A full answer of `days` (dates "|"-joined) with n minutes each of 241 slots.
  void answerDays(kvxFiveTrendView& v, const std::string& dates, int maxCount, int n) {
    Head h;
    h.fresh = 1;
    h.low = 9800;
    h.high = 10200;
    std::vector<std::array<int32_t, 3>> recs;
    for (int i = 0; i < n; ++i) recs.push_back({10000 - h.low + (i % 241) - 120, 100, 1000 + (i % 7) * 100});
    v.OnCommNotify(reply(v, {{"NewMarketNo", "4353"}, {"ErrorNo", std::to_string(n)}, {"StartPos", "0"},
                             {"MaxCount", std::to_string(maxCount)}, {"BeginDate", "09:30|11:30|13:00|15:00|"},
                             {"EndDate", dates}, {"BinData", headText(h)}, {"Grid", trendtest::grid(recs)}},
                         1),
                   0);
  }
  std::shared_ptr<trendtest::Owner> owner = std::make_shared<trendtest::Owner>();
  kvxsim::Trend trend{sim, market};
};

// A drawn text inside the day block that starts at x.
bool fiveInBlock(const cg::DrawRecord& t, double x, double block) {
  return t.bounds.origin.x >= x - 1 && t.bounds.origin.x + t.bounds.size.width <= x + block + 1;
}

std::string fiveCacheFile(const std::string& name) { return ns::homeDirectory() + "/Library/Documents/Trend/5/" + name; }

}  // namespace

TEST_F(FiveTrendTest, AsksForFiveDaysAndNeverForAnOverlay) {
  auto v = five(stock("600001", 0x1101), false);
  v->pOverlayStockInfo = stock("1A0001", 0x1100);
  v->onRequestData(false);
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 4 * 241 + 62; }));
  auto reqs = sim.requests(20109);
  ASSERT_EQ(reqs.size(), 1u);  // no overlay request
  const auto& r = reqs[0];
  EXPECT_EQ(r.fields.get("stockcode").text(), "600001");
  EXPECT_FALSE(r.fields.contains("StockCode"));
  EXPECT_EQ(r.fields.get("begindate").text(), "-5");
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  EXPECT_EQ(kvxNewReqno::reqnoWithString(r.reqno)->getReqdefOne(), 1);
  EXPECT_EQ(v->nMaxCount, 1205);
  EXPECT_EQ(v->nDayCount, 241);
  EXPECT_EQ(v->trendEndDate, "20170316|20170317|20170320|20170321|20170322");
  EXPECT_TRUE(v->ayTrendValuesEx.empty());

  // The refresh asks from the last held minute with the held dates.
  market.setTime({20170322, 10, 32});
  v->OnRequestData(0, 0);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20109));
  auto again = sim.requests(20109)[1];
  EXPECT_EQ(again.fields.get("StartPos").text(), std::to_string(4 * 241 + 61));
  EXPECT_EQ(again.fields.get("EndDate").text(), v->trendEndDate);
  EXPECT_EQ(kvxNewReqno::reqnoWithString(again.reqno)->getReqdefOne(), 2);
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 4 * 241 + 63; }));

  // An answer of another counter or function is not taken.
  auto stale = reply(*v, {{"ErrorNo", "0"}, {"EndDate", "1|2"}}, 1, v->requestNumber() - 1);
  v->OnCommNotify(stale, 0);
  EXPECT_EQ(v->trendEndDate, "20170316|20170317|20170320|20170321|20170322");
}

TEST_F(FiveTrendTest, ThreeDaysSitAtTheLeftOfFiveBlocks) {
  auto v = five(stock("600001", 0x1101), false);
  answerDays(*v, "20170320|20170321|20170322", 723, 3 * 241);
  EXPECT_EQ(v->nDayCount, 241);
  EXPECT_EQ(v->nMaxCount, 1205);
  EXPECT_EQ(v->getstrTimeofPos(242), "09:31\r\n20170321");
  EXPECT_EQ(v->getstrTimeofPos(0), "09:30\r\n20170320");
  EXPECT_EQ(v->getstrTimeofPos(240), "15:00\r\n20170320");
  EXPECT_EQ(v->getstrTimeofPos(1000), "10:06");  // a block without a date: the time alone

  auto ctx = drawRecorded(*v);
  const cg::Rect& T = v->TrendDrawRect;
  const cg::Rect& V = v->VolDrawRect;
  std::vector<double> xs;
  for (const auto& r : ctx->recordsOf("stroke"))
    if (r.bounds.size.width < 1.5 && r.bounds.size.height >= T.size.height - 1 && r.bounds.origin.y <= T.origin.y + 1)
      xs.push_back(r.bounds.origin.x + r.bounds.size.width / 2);
  for (int k = 1; k <= 5; ++k) {
    double x = V.origin.x + k * 241 * T.size.width / 1204;
    EXPECT_TRUE(std::any_of(xs.begin(), xs.end(), [&](double a) { return std::fabs(a - x) < 0.6; })) << k;
  }
  // One date a block under the volume pane, centred in it.
  const double block = 241 * V.size.width / 1204;
  const char* dates[] = {"20170320", "20170321", "20170322"};
  for (int k = 0; k < 3; ++k) {
    const auto* t = recordedText(*ctx, dates[k]);
    ASSERT_TRUE(t) << dates[k];
    EXPECT_TRUE(fiveInBlock(*t, V.origin.x + k * block, block)) << dates[k];
    EXPECT_GE(t->bounds.origin.y, V.origin.y + V.size.height - 0.5);
  }
  // The pane split: the date row takes 10 points; without it the volume is a third.
  EXPECT_NEAR(V.size.height, (260 - 4 - 10) / 3.0, 0.01);
  v->bHiddenTime = true;
  drawRecorded(*v);
  EXPECT_NEAR(v->VolDrawRect.size.height, (260 - 4) / 3.0, 0.01);

  // The day line is broken at the block edges: slot 241 starts a new line.
  v->bHiddenTime = false;
  auto bmp = drawRecorded(*v);
  writePng(screen.driver, "trend_five_days");
  if (auto pngFile = kvx::testing::pngPath("trend_five_days_bitmap")) bmp->writePNG(*pngFile);
  // The right two fifths stay empty (no price line there).
  cg::Color line = kvxThemeTrendLineColor().value_or(kvxThemeHQBalanceColor());
  cg::Rect right(V.origin.x + 3.3 * block, T.origin.y + 3, 1.5 * block, T.size.height - 6);
  EXPECT_FALSE(hasColour(*bmp, cg::Rect(right.origin.x, T.origin.y + T.size.height / 2 - 20, right.size.width, 15), line));
}

TEST_F(FiveTrendTest, DatesSkipEmptyElementsAndAMissingListDrawsNone) {
  auto v = five(stock("600001", 0x1101), false);
  answerDays(*v, "20170320||20170322", 723, 2 * 241);
  EXPECT_EQ(v->nDayCount, 361);  // 723 over two days
  auto ctx = drawRecorded(*v);
  const cg::Rect& V = v->VolDrawRect;
  const double block = v->slotsPerDay() * V.size.width / (v->nMaxCount - 1);
  const auto* a = recordedText(*ctx, "20170320");
  const auto* b = recordedText(*ctx, "20170322");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(fiveInBlock(*a, V.origin.x, block));
  EXPECT_TRUE(fiveInBlock(*b, V.origin.x + block, block));

  answerDays(*v, "", 241, 30);
  EXPECT_EQ(v->nDayCount, 241);
  EXPECT_EQ(v->nMaxCount, 1205);
  ctx = drawRecorded(*v);
  for (const auto& t : recordedTexts(*ctx)) EXPECT_EQ(t.find("2017"), std::string::npos) << t;
}

TEST_F(FiveTrendTest, CachePerDayCountUnlessTheSettingIsZero) {
  auto v = five(stock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return v->ayTrendValues.size() == 4 * 241 + 62; }));
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  ASSERT_TRUE(std::filesystem::exists(fiveCacheFile("600001_4353.data")));
  EXPECT_FALSE(std::filesystem::exists(ns::homeDirectory() + "/Library/Documents/Trend/600001_4353.data"));

  // No settings loaded, loaded without the key, with an empty value: read. With 0: not.
  struct Case {
    std::optional<ns::Dictionary> settings;
    bool read;
  } cases[] = {{std::nullopt, true},
               {ns::Dictionary{{"other", 1}}, true},
               {ns::Dictionary{{"kvxHQDataCache", ""}}, true},
               {ns::Dictionary{{"kvxHQDataCache", "1"}}, true},
               {ns::Dictionary{{"kvxHQDataCache", 0}}, false},
               {ns::Dictionary{{"kvxHQDataCache", "0"}}, false}};
  for (const auto& c : cases) {
    if (c.settings) KVXCSystermConfig::getShareClass()->setPDict(c.settings);
    else KVXCSystermConfig::resetForTests();
    auto again = five(stock("600001", 0x1101), false);
    ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
    EXPECT_EQ(again->ayTrendValues.size(), c.read ? 4u * 241 + 62 : 0u);
    if (c.read) {
      EXPECT_EQ(again->trendEndDate, "20170316|20170317|20170320|20170321|20170322");
    }
    again->removeFromSuperview();
  }

  // Codes that may not name a file get none.
  auto odd = five(stock("../600001", 0x1101), false);
  EXPECT_EQ(odd->getTrendPath(), "");
  answerDays(*odd, "20170320", 241, 241);
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  EXPECT_FALSE(std::filesystem::exists(ns::homeDirectory() + "/Library/Documents/Trend/600001_4353.data"));
}
