// The screen scaler on the phone and tablet screens: factors, rounding half to even,
// factors frozen at first use while two operations follow the screen.
#include "ZFontSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "NewsTestSupport_test.h"

namespace {

// Changes the simulated main screen only. A scaler that already exists keeps its stored factors,
// so a test that wants new ones must reset the instance after this call.
void zfsScreen(double w, double h) {
  dev::modifyFacts([w, h](dev::DeviceFacts& f) { f.screenSize = {w, h}; });
}

TEST(ZFontSize, FactorsAndSizesOfEachScreen) {
  struct Op {
    int kind;  // 0 autoScaleW, 1 getFontSize, 2 autoScaleWNotiPad, 3 autoScaleHAndiPad, 4 autoScaleH
    double in, out;
  };
  struct Case {
    double w, h, scaleW, scaleH;
    std::vector<Op> ops;
  };
  // The factors are the expected quotients, and each operation lists kind, input and result. At
  // 320 x 480, getFontSize(14) is 14 * 480 / 667 = 10.07, so 10. At 768 x 1024 the height is no
  // phone height: getFontSize(15) stays 15, while autoScaleHAndiPad(10) gives 10 * 1024 / 667 =
  // 15.35, so 15.
  const Case cases[] = {
      {320, 480, 320.0 / 375, 480.0 / 667, {{1, 14, 10}, {0, 15, 13}, {2, 10, 9}, {3, 10, 7}}},
      {320, 568, 320.0 / 375, 568.0 / 667, {{0, 15, 13}, {1, 15, 13}, {1, 12, 10}, {4, 12, 10}}},
      {375, 667, 1, 1, {{0, 14.6, 15}, {0, 12.5, 12}, {0, 13.5, 14}, {1, 12.5, 12}, {1, 13.5, 14}, {2, 12.5, 12}}},
      {414, 736, 414.0 / 375, 736.0 / 667, {{0, 10, 11}, {1, 16, 18}, {2, 10, 11}, {3, 10, 11}}},
      {768, 1024, 768.0 / 375, 1, {{0, 10, 20}, {1, 15, 15}, {2, 10, 10}, {3, 10, 15}}},
      {375, 812, 1, 1, {{0, 10, 10}, {1, 15, 15}, {3, 10, 12}, {2, 10, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    zfsScreen(c.w, c.h);
    // The order matters: the screen is set first, then the old instance is dropped, then the next
    // call builds one from the new screen. The reset destroys the old object, so the pointer is
    // fetched again in every round.
    ZFontSize::resetForTests();
    ZFontSize* s = ZFontSize::shareZFontSize();
    EXPECT_NEAR(s->autoSizeScaleW(), c.scaleW, 1e-12);
    EXPECT_NEAR(s->autoSizeScaleH(), c.scaleH, 1e-12);
    for (const auto& op : c.ops) {
      double got = op.kind == 0   ? s->autoScaleW(op.in)
                   : op.kind == 1 ? static_cast<double>(s->getFontSize(static_cast<float>(op.in)))
                   : op.kind == 2 ? s->autoScaleWNotiPad(op.in)
                   : op.kind == 3 ? s->autoScaleHAndiPad(op.in)
                                  : s->autoScaleH(op.in);
      EXPECT_EQ(got, op.out) << "operation " << op.kind << " of " << op.in;
    }
  }
}

TEST(ZFontSize, HalfwayGoesToTheEvenNeighbour) {
  // Both 12.5 and 13.5 lie exactly half-way and go to the even side, 12 and 14. 12.51 is past the
  // half and goes up to 13.
  const std::pair<double, double> cases[] = {{12.5, 12}, {13.5, 14}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {12.51, 13}, {0, 0}};
  for (const auto& [product, rounded] : cases) EXPECT_EQ(ZFontSize::roundedPoints(product), rounded) << product;
}

// The rounding is the one of formatting with "%.0f" and reading back with strtof, over
// halves, near-halves, negatives, products of the scale factors and sizes past a float's.
TEST(ZFontSize, RoundingEqualsTheFormattedNumberReadBack) {
  auto formatted = [](double v) {
    // Large enough for 1e300, which "%.0f" prints with 301 digits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return static_cast<double>(std::strtof(buf, nullptr));
  };
  // Edge values: 0.49999999999999994 must give 0, though adding 0.5 and taking the floor would
  // give 1. 16777217 has no float of its own and becomes 16777216. 3.40282356e38 still rounds to
  // the largest float, while 3.4028236e38 becomes infinity.
  std::vector<double> values = {0.5,           -0.5,         2.5,           -3.5,     1e15 + 0.5,   0.49999999999999994,
                                -0.0,          8388609.5,    16777217,      33554435, 3.4028234e38, 3.4028235e38,
                                3.40282356e38, 3.4028236e38, -3.4028236e38, 1e300};
  for (double scale : {320.0 / 375, 414.0 / 375, 768.0 / 375, 568.0 / 667, 736.0 / 667})
    for (int n = 0; n <= 2000; ++n) values.push_back(scale * n / 4);
  // A fixed start value gives the same sequence on every run. It must not be zero, because the
  // shifts and xors would then yield only zeros.
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The top 53 bits form a fraction below 1, scaled by 2 to the power 0 to 139, so some values
    // exceed the float range. The lowest bit picks the sign.
    values.push_back(std::ldexp(static_cast<double>(x >> 11), -53 + static_cast<int>(x % 140)) * (x & 1 ? -1 : 1));
  }
  for (double v : values) {
    const double got = ZFontSize::roundedPoints(v), want = formatted(v);
    // The sign is compared separately because -0.0 == 0.0 holds: -0.5 must round to negative zero,
    // as the text "-0" reads back.
    EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want)) << v << ": " << got << " against " << want;
  }
}

TEST(ZFontSize, FactorsFrozenAtFirstUse) {
  zfsScreen(375, 667);
  ZFontSize* s = ZFontSize::shareZFontSize();
  zfsScreen(320, 568);
  EXPECT_EQ(ZFontSize::shareZFontSize(), s);
  EXPECT_EQ(s->autoScaleW(15), 15);
  EXPECT_EQ(s->getFontSize(15), 15);
  EXPECT_EQ(s->autoScaleH(15), 15);
  // These two read the screen of the moment.
  EXPECT_EQ(s->autoScaleWNotiPad(15), 13);
  EXPECT_EQ(s->autoScaleHAndiPad(15), 13);
  zfsScreen(768, 1024);
  EXPECT_EQ(s->autoScaleWNotiPad(15), 15);
  EXPECT_EQ(s->autoScaleHAndiPad(10), 15);
  // The factors are settable properties.
  s->setAutoSizeScaleW(2);
  EXPECT_EQ(s->autoScaleW(7), 14);
}

TEST(ZFontSize, OneInstanceForConcurrentFirstCalls) {
  std::vector<ZFontSize*> seen(8);
  std::vector<std::thread> threads;
  // The vector already has its full size, so each thread writes its own element without a lock,
  // and the joins come before the elements are read.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = ZFontSize::shareZFontSize(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<ZFontSize*>(seen.begin(), seen.end()).size(), 1u);
}

}  // namespace
