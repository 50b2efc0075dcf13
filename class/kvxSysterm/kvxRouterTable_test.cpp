// The router's registration table: the start numbers' rows, entries a higher layer adds, the
// ranges of a test. The whole table, with the screen folders' rows, is tested with the app's
// registration (app/kvxMobileApp/kvxScreenRoutes_test.cpp).
#include "kvxRouterTable.h"

#include <gtest/gtest.h>

#include <memory>

#include "KVXUIBaseVCMsg.h"

namespace {

TEST(kvxRouterTable, AStartNumberRowSaysWhatItOpensAndIsNeverWalked) {
  const auto& starts = kvxRegisteredStartRoutes();
  ASSERT_GT(starts.size(), 30u);
  for (size_t i = 0; i < starts.size(); ++i) {
    const kvxRoute& r = starts[i];
    SCOPED_TRACE("start " + std::to_string(r.first) + " " + r.handler);
    EXPECT_EQ(r.part, kvxRouteStartPart);
    EXPECT_EQ(r.first, r.last);
    EXPECT_TRUE(r.run);
    if (i) {
      EXPECT_LT(starts[i - 1].last, r.first) << "one row a start number";
    }
    // What it opens is a number the router answers.
    if (r.opens) {
      EXPECT_FALSE(kvxRoutesFor(r.opens).empty()) << r.opens;
    }
    for (const kvxRoute* walked : kvxRoutesFor(r.first)) EXPECT_NE(walked->part, kvxRouteStartPart);
  }
  ASSERT_NE(kvxStartRouteFor(3831), nullptr);
  EXPECT_EQ(kvxStartRouteFor(3831)->opens, 3807);
  EXPECT_EQ(kvxStartRouteFor(12051), nullptr);
  EXPECT_FALSE(kvxRouteRunStart(12051, ns::Value()));
}

TEST(kvxRouterTable, AHigherLayerAddsNumbersAndAnUntakenOnePassesOn) {
  // Rows stay registered for the program's life: each run takes numbers nobody else has, and
  // its handlers keep what they record alive.
  static int64_t next = 987654;
  const int64_t n = next;
  next += 2;
  auto ran = std::make_shared<std::vector<std::string>>();
  kvxRegisterRoutes({{{n},
                      kvxRouteOrder::Added,
                      kvxRouteLogin::None,
                      "test",
                      "declines",
                      [ran](int64_t, const ns::Value&, const ns::Value&) {
                        ran->push_back("declines");
                        return false;
                      }},
                     {{{n, n + 1}},
                      kvxRouteOrder::Added,
                      kvxRouteLogin::None,
                      "test",
                      "takes",
                      [ran, n](int64_t m, const ns::Value& w, const ns::Value&) {
                        ran->push_back("takes " + std::to_string(m - n) + " " + w.stringValue());
                        return true;
                      }}});
  KVXUIBaseVCMsg::OnMsg(n, ns::Value("x"), ns::Value());
  KVXUIBaseVCMsg::OnMsg(n + 1, ns::Value("y"), ns::Value());
  EXPECT_EQ(*ran, (std::vector<std::string>{"declines", "takes 0 x", "takes 1 y"}));
  EXPECT_TRUE(kvxRouteRunPart("test", n + 1, ns::Value("z"), ns::Value()));
  EXPECT_FALSE(kvxRouteRunPart("own", n + 1, ns::Value("z"), ns::Value()));
}

TEST(kvxRouterTable, NumbersWhereMakesRanges) {
  auto ranges = kvxRouteNumbersWhere(1, 10, [](int64_t n) { return n != 4 && n != 5 && n != 10; });
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].first, 1);
  EXPECT_EQ(ranges[0].last, 3);
  EXPECT_EQ(ranges[1].first, 6);
  EXPECT_EQ(ranges[1].last, 9);
  EXPECT_TRUE(kvxRouteNumbersWhere(1, 3, [](int64_t) { return false; }).empty());
}

}  // namespace
