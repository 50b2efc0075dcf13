#include "kvxIdentifyCodeView.h"

#include <gtest/gtest.h>

#include <set>

#include "kvxCircleView.h"
#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "ui/Layer.h"

namespace {
bool allOf(const std::string& s, const std::string& chars) { return s.find_first_not_of(chars) == std::string::npos; }
const std::string kDigits = "0123456789";
const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

class Slices : public ns::Object, public kvxCircleViewDataSource {
 public:
  std::vector<double> values;
  std::vector<uint64_t> asked;
  uint64_t numberOfSlicesInPieView(kvxCircleView&) override { return values.size(); }
  double kvxCircleView_valueForSliceAtIndex(kvxCircleView&, uint64_t i) override {
    asked.push_back(i);
    return values[i];
  }
};
}  // namespace

TEST(VerificationCode, DefaultCodeIsFiveLettersOrDigits) {
  uitest::Screen s;
  auto v = kvxIdentifyCodeView::initWithFrame(cg::Rect(20, 100, 100, 40));
  EXPECT_FALSE(v->isValid("abcde"));  // nothing drawn yet
  s.window->addSubview(v);
  std::set<char> seen;
  for (int i = 0; i < 200; ++i) {
    std::string c = v->makeCode();
    ASSERT_EQ(c.size(), 5u);
    ASSERT_TRUE(allOf(c, kDigits + kLetters)) << c;
    seen.insert(c.begin(), c.end());
  }
  EXPECT_GT(seen.size(), 55u);  // all 62 kinds turn up, none of the punctuation between
  ASSERT_TRUE(v->renderToBitmap(1));
  ASSERT_TRUE(v->nsCode);
  EXPECT_EQ(v->nsCode->size(), 5u);
}

TEST(VerificationCode, DigitsOnlyOfTheGivenLength) {
  auto v = kvxIdentifyCodeView::initWithFrame(cg::Rect(0, 0, 100, 40), 4, true);
  for (int i = 0; i < 50; ++i) {
    std::string c = v->makeCode();
    ASSERT_EQ(c.size(), 4u);
    ASSERT_TRUE(allOf(c, kDigits)) << c;
  }
}

TEST(VerificationCode, ValidationIgnoresCaseAndFollowsEveryRedraw) {
  uitest::Screen s;
  auto v = kvxIdentifyCodeView::initWithFrame(cg::Rect(20, 100, 120, 40));
  v->clBackground = cg::Color::rgb255(240, 240, 240);
  s.window->addSubview(v);
  ASSERT_TRUE(s.driver.renderScreen(1));
  ASSERT_TRUE(v->nsCode);
  std::string first = *v->nsCode;
  EXPECT_TRUE(v->isValid(ns::lowercaseString(first)));
  EXPECT_TRUE(v->isValid(ns::uppercaseString(first)));
  EXPECT_FALSE(v->isValid(""));
  // A tap draws a new code; some redraw soon differs from the first.
  bool changed = false;
  for (int i = 0; i < 5 && !changed; ++i) {
    s.driver.tap(v.get());
    ASSERT_TRUE(s.driver.renderScreen(1));
    changed = *v->nsCode != first;
  }
  EXPECT_TRUE(changed);
  EXPECT_TRUE(kvxtest::sameRGB(*v->backgroundColor(), 240, 240, 240));
  EXPECT_TRUE(v->isValid(*v->nsCode));
}

TEST(VerificationCode, TooSmallAViewDrawsWithoutScattering) {
  EXPECT_EQ(kvxIdentifyCodeView::jitter(7, 0.5), 0);
  EXPECT_EQ(kvxIdentifyCodeView::jitter(7, -3), 0);
  EXPECT_EQ(kvxIdentifyCodeView::jitter(7, 3.9), 1);
  EXPECT_EQ(kvxIdentifyCodeView::jitter(7, 1), 0);
  auto v = kvxIdentifyCodeView::initWithFrame(cg::Rect(0, 0, 12, 8));
  ASSERT_TRUE(v->renderToBitmap(1));
  ASSERT_TRUE(v->nsCode);
  EXPECT_EQ(v->nsCode->size(), 5u);
  auto none = kvxIdentifyCodeView::initWithFrame(cg::Rect(0, 0, 40, 20), 0, false);
  ASSERT_TRUE(none->renderToBitmap(1));
  EXPECT_EQ(none->nsCode, "");
}

TEST(RingChart, Geometry) {
  kvxCircleView c(cg::Rect(0, 0, 200, 120));
  EXPECT_EQ(c.fPieRadius, 50);
  EXPECT_EQ(c.fPieCenter, cg::Point(100, 60));
  EXPECT_EQ(c.labelFont.pointSize(), 5);
  EXPECT_EQ(c.pieView->frame(), cg::Rect(0, 0, 200, 120));
  EXPECT_EQ(c.nSelectSliceIndex, -1);
  kvxCircleView big(cg::Rect(0, 0, 400, 400));
  EXPECT_EQ(big.labelFont.pointSize(), 19);
  kvxCircleView given(cg::Rect(0, 0, 200, 120), cg::Point(50, 50), 30);
  EXPECT_EQ(given.fPieRadius, 30);
  EXPECT_EQ(given.fPieCenter, cg::Point(50, 50));
}

TEST(RingChart, ReloadAsksEveryValueOnce) {
  kvxCircleView c(cg::Rect(0, 0, 200, 120));
  c.nSelectSliceIndex = 2;
  c.reloadData();  // no data source: nothing asked, selection kept
  EXPECT_EQ(c.nSelectSliceIndex, 2);
  auto src = std::make_shared<Slices>();
  src->values = {1, 2.5, 3};
  c.kvxDataSource = src;
  c.reloadData();
  EXPECT_EQ(c.nSelectSliceIndex, -1);
  EXPECT_EQ(src->asked, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_DOUBLE_EQ(c.total, 6.5);
}

TEST(RingChart, EmptyTotalFollowsTheLabelSwitchOnSliceLayers) {
  kvxCircleView c(cg::Rect(0, 0, 200, 120));
  auto src = std::make_shared<Slices>();
  src->values = {0, 0};
  c.kvxDataSource = src;
  std::vector<std::shared_ptr<ui::Layer>> labels;
  for (int i = 0; i < 2; ++i) {
    auto slice = std::make_shared<ui::Layer>();
    labels.push_back(std::make_shared<ui::Layer>());
    slice->addSublayer(labels.back());
    c.pieView->layer()->addSublayer(slice);
  }
  c.bShowLabel = false;
  c.reloadData();
  for (auto& l : labels) EXPECT_TRUE(l->isHidden());
  c.bShowLabel = true;
  c.reloadData();
  for (auto& l : labels) EXPECT_FALSE(l->isHidden());
}
