/*
 * Drives the followed-stocks table from its two sources of rows: the stored list, which fills it
 * before an answer comes, and the function 60 answer, which brings the prices the ratio is worked
 * out from. Follows are written through kvxAttentionStock, then a table is put on the test window.
 * One test asks over the simulated connection, while the colour test hands its own answers to
 * OnCommNotify so that it can choose the prices.
 */
#include "KVXAttentionStockTableView.h"

#include <gtest/gtest.h>

#include "foundation/DecimalNumber.h"
#include "kvxAttentionStock.h"
#include "kvxThemeColor.h"
#include "kvxUserData.h"
#include "kvxUserStockTestSupport_test.h"
#include "kvx_test_queues.h"

namespace {

using namespace ustest;

struct FollowTableTest : UserStockFixture {
  void SetUp() override {
    UserStockFixture::SetUp();
    // The store reads as empty for a number of ten characters or fewer; this one has eleven.
    kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  }
  void follow(const std::string& code, int32_t kind, const std::string& price) {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    s->setStockName(code);
    s->setStockType(kind);
    kvxAttentionStock::AddAttentionStock(*s, price, "2017-03-20", std::nullopt);
  }
  std::shared_ptr<KVXAttentionStockTableView> show() {
    auto t = kvxHqBaseView::create<KVXAttentionStockTableView>(cg::Rect(0, 64, 375, 500));
    screen.window->addSubview(t);
    t->setFrame(cg::Rect(0, 64, 375, 500));
    screen.window->layoutIfNeeded();
    return t;
  }
  // The pointer leads into the table's dataArray, so it holds only until the rows are next
  // replaced. Null for an absent code lets a wait poll it.
  static const ns::Dictionary* rowOf(const KVXAttentionStockTableView& t, const std::string& code) {
    for (const auto& r : t.dataArray)
      if (kvxRowValue(r.dictionary(), "Code") == code) return &r.dictionary();
    return nullptr;
  }
};

TEST_F(FollowTableTest, NothingFollowedShowsThePlaceholderAndAsksNothing) {
  connect();
  auto t = show();
  qvtest::SentActions sent;
  t->startRequests(true);
  // The counts are read after the main queue has caught up, so a request that startRequests queued
  // there would show.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(sent.count(60), 0u);
  EXPECT_EQ(sim.requestCount(60), 0u);
  ASSERT_TRUE(t->pEmptyAView);
  EXPECT_FALSE(t->pEmptyAView->isHidden());
  EXPECT_EQ(t->pEmptyAView->pLblInfo->text(), "暂无关注股票");
  EXPECT_EQ(t->pTableView->numberOfRowsInSection(0), 0);
}

TEST_F(FollowTableTest, AsksForTheWholeListAndWorksTheRatioOutExactly) {
  follow("600001", 0x1101, "10.00");
  follow("600002", 0x1101, "0");
  follow("600003", 0x1101, "1.00");
  connect();
  auto t = show();
  // Before the answer the rows are the followed ones.
  ASSERT_EQ(t->dataArray.size(), 3u);
  // Followed last, so first in the newest-first order.
  EXPECT_EQ(kvxRowValue(t->dataArray[0].dictionary(), "Code"), "600003");
  t->startRequests(true);
  ASSERT_TRUE(until([&] { return rowOf(*t, "600001") && rowOf(*t, "600001")->contains("yingKuiLv"); }));
  auto req = sim.requests(60).at(0).fields;
  EXPECT_EQ(req.get("StartPos").text(), "0");
  EXPECT_EQ(req.get("MaxCount").text(), "3");
  EXPECT_EQ(req.get("Grid").text(), kvxAttentionStock::GetNSAttentionStock());
  EXPECT_TRUE(t->pEmptyAView->isHidden());
  const ns::Dictionary& r1 = *rowOf(*t, "600001");
  auto now = ns::DecimalNumber::fromText(kvxRowValue(r1, "NewPrice"));
  ASSERT_TRUE(now);
  // Same order of steps as ratioText: the difference times 100, then divided with two decimals.
  // The row's text carries no minus, as its colour tells the loss, so the sign is cut from the
  // expected text too.
  auto want = now->subtract(ns::DecimalNumber(10)).multiply(100).divide(ns::DecimalNumber(10), 2)->text();
  if (want[0] == '-') want.erase(0, 1);
  EXPECT_EQ(kvxRowValue(r1, "yingKuiLv"), want + "%");
  EXPECT_EQ(kvxRowValue(r1, "attenPrice"), "10.00");
  // A follow price of 0 has no ratio.
  EXPECT_EQ(kvxRowValue(*rowOf(*t, "600002"), "yingKuiLv"), "--");
}

TEST_F(FollowTableTest, RatioColourAndTextFollowTheSign) {
  follow("600001", 0x1101, "10.00");
  auto t = show();
  t->bRequest = true;
  struct Case {
    const char *price, *text;
    int sign;
  } cases[] = {{"8.75", "12.5%", -1}, {"12.00", "20%", 1}, {"11.999", "19.99%", 1}, {"10.00", "0%", 0}};
  for (const auto& c : cases) {
    t->onRequestData(false);
    // Three columns and one row; the zero-based stockcodeindex 2 points at the code column, and
    // 4353 is the 0x1101 the stock was followed with. The Reqno is taken after onRequestData so
    // that it belongs to the current request.
    std::string grid = std::string("名称|最新|代码|\r\nS.海岳|") + c.price + "|600001|";
    auto a = qvtest::answer({{"Action", ns::Value("60")}, {"Reqno", ns::Value(kvxMakeReqno(*t, t->requestNumber()))},
                             {"Grid", ns::Value(grid)}, {"NewMarketNo", ns::Value("4353")}, {"stockcodeindex", ns::Value("2")}});
    ASSERT_EQ(t->OnCommNotify(a, 0), 1u);
    ASSERT_EQ(t->dataArray.size(), 1u);
    const ns::Dictionary& r = t->dataArray[0].dictionary();
    EXPECT_EQ(kvxRowValue(r, "yingKuiLv"), c.text) << c.price;
    auto colour = kvxRowColour(r, "yingKuiLv");
    ASSERT_TRUE(colour) << c.price;
    // Only the sign goes in: 8.75 against 10.00 is a 12.5% loss, shown without its minus and
    // coloured as -1.
    cg::Color want = kvxColorForYingKuiLv(static_cast<float>(c.sign));
    EXPECT_NEAR(colour->r, want.r, 0.01) << c.price;
    EXPECT_NEAR(colour->g, want.g, 0.01) << c.price;
  }
  // A row no longer followed carries neither.
  kvxAttentionStock::DelAttentionStock(*qvtest::stock("600001", 0x1101));
  // The list is empty by now, so asking again must also clear the row left by the last answer.
  t->onRequestData(false);
  EXPECT_TRUE(t->dataArray.empty());
}

}  // namespace
