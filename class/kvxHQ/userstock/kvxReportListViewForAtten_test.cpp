#include "kvxReportListViewForAtten.h"

#include <gtest/gtest.h>

#include "kvxUserData.h"
#include "kvxUserStockTestSupport_test.h"

namespace {

using namespace ustest;
using namespace std::chrono_literals;

struct AttenListTest : UserStockFixture {};

TEST_F(AttenListTest, PagesAskByTheMobileNumberAndNeverByMarket) {
  connect();
  kvxUserData::getShareClass()->setNsMobileCode("13800000000");
  auto list = kvxHqBaseView::create<kvxReportListViewForAtten>(cg::Rect(0, 0, 375, 500));
  screen.window->addSubview(list);
  list->setReqAction("60");
  list->accountIndex = 8;  // a sort the base list would send
  list->onSetViewRequest(true);
  list->setStockInfo(nullptr, true);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 60));
  auto r = sim.requests(60).back();
  EXPECT_EQ(r.exactField("MOBILECODE"), "13800000000");
  EXPECT_FALSE(r.fields.find("NewMarketNo"));
  EXPECT_FALSE(r.fields.find("AccountIndex"));
  EXPECT_FALSE(r.fields.find("StockCode"));
  EXPECT_EQ(r.field("StartPos"), "1");
  EXPECT_EQ(r.field("MaxCount"), "20");
  // The server answers with the user's list.
  ASSERT_TRUE(until([&] { return list->reportView && list->reportView->ayData() && !list->reportView->ayData()->empty(); }));

  // A security with an empty code clears the list and sends nothing.
  auto empty = std::make_shared<kvxStockInfo>();
  empty->setStockCode(std::string());
  size_t before = sim.requestCount(60);
  list->setStockInfo(empty, true);
  EXPECT_TRUE(list->ayStockData.empty());
  // A security with a code asks for its row.
  auto one = std::make_shared<kvxStockInfo>();
  one->setStockCode(std::string("600001"));
  list->setStockInfo(one, true);
  ASSERT_TRUE(sim.waitForRequests(before + 1, 5s, 60));
  auto last = sim.requests(60).back();
  EXPECT_EQ(last.field("Grid"), "600001");
  EXPECT_EQ(last.field("StockIndex"), "1");
  EXPECT_EQ(sim.requestCount(60), before + 1);
  list->removeFromSuperview();
}

}  // namespace
