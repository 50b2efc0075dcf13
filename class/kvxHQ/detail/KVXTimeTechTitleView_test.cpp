// The compact landscape title bar: its row, the owner's period selector under it, quotes of
// its own security only and the close button told to the owner.
#include "KVXTimeTechTitleView.h"

#include "kvxDetailTestSupport_test.h"
#include "kvxSelector.h"

namespace {

using namespace detailtest;

// Both bases are needed: the delegate type to be set as the bar's owner, and ns::Object with its
// class name for the call by name.
struct CompactTitleOwner : ns::Object, kvxHqBaseViewDelegate {
  std::string className() const override { return "kvxCompactTitleTestOwner"; }
  int closes = 0;
};

struct CompactTitleTest : ::testing::Test {
  // Declared before the bar, so it is destroyed after it.
  kvxRegistryScope registry;
  uitest::Screen screen;
  std::shared_ptr<KVXTimeTechTitleView> bar;
  void SetUp() override {
    KVXPriceData::resetForTests();
    bar = kvxHqBaseView::create<KVXTimeTechTitleView>(cg::Rect(0, 0, 667, 70));
    bar->pStockInfo = detailStock("600001", 0x1101);
    screen.window->addSubview(bar);
  }
};

TEST_F(CompactTitleTest, RowAndPeriodSelectorLayout) {
  bar->segmentView = KVXSegSectionView::initWithFrame(cg::Rect(), {"日K", "周K"}, {});
  bar->addSubview(bar->segmentView);
  bar->layoutIfNeeded();
  // The width left for two columns is halved: (667 - 214 - 120) / 2 = 166.5, and the title takes
  // 0.3 of that, 49.95. The volume value therefore starts at 313.95 and the time title at 264 +
  // 166.5 + 15 = 445.5.
  const double c = static_cast<float>((667.0 - 214 - 120) * 0.5), t = 0.3 * c;
  EXPECT_EQ(bar->pBackView->frame(), cg::Rect(174, 2, 667 - 214, 26));
  EXPECT_NEAR(bar->lbMaxValue->frame().origin.x, 264 + t, 1e-9);
  EXPECT_NEAR(bar->lbMaxValue->frame().size.width, c - t, 1e-9);
  EXPECT_NEAR(bar->lbMinTitle->frame().origin.x, 264 + c + 15, 1e-9);
  EXPECT_EQ(bar->btnClose->frame(), cg::Rect(667 - 57, 0, 60, 30));
  // Five points are kept free on each side, and the height is what the 30-point row leaves of 70.
  EXPECT_EQ(bar->segmentView->frame(), cg::Rect(5, 30, 657, 40));
  EXPECT_EQ(bar->lbMaxTitle->text(), "成交:");
  EXPECT_EQ(bar->lbMinTitle->text(), "时间:");
}

TEST_F(CompactTitleTest, QuotesOfItsOwnSecurityOnly) {
  // The blank before the code and the blank and line break around the name check that both are
  // trimmed before comparing and showing.
  setQuote({{"Stock_Code", " 600001"}, {"Stock_Name", " 海岳银行\n"}, {"Stock_NewPrice", "10.20"},
            {"Stock_PriceRange", "2.00%"}, {"Stock_TradingVolume", "1.2万"}, {"Stock_Time", "10:31"}},
           {{"Stock_NewPrice", cg::Color::rgb255(230, 0, 0)}});
  bar->updateContent();
  EXPECT_EQ(bar->lbStockName->text(), "海岳银行");
  EXPECT_EQ(bar->lbNewPrice->text(), "10.20");
  EXPECT_EQ(bar->lbNewPrice->textColor(), cg::Color::rgb255(230, 0, 0));
  EXPECT_EQ(bar->lbRatioAndRange->text(), "2.00%");
  EXPECT_EQ(bar->lbMaxValue->text(), "1.2万");
  EXPECT_EQ(bar->lbMinValue->text(), "10:31");
  setQuote({{"Stock_Code", "000002"}, {"Stock_Name", "其他"}});
  bar->updateContent();
  EXPECT_EQ(bar->lbStockName->text(), "海岳银行");
  // A dictionary without any code counts as another security's, so the name stays.
  setQuote({{"Stock_Name", "无代码"}});
  bar->updateContent();
  EXPECT_EQ(bar->lbStockName->text(), "海岳银行");
}

TEST_F(CompactTitleTest, CloseButtonToldToTheOwner) {
  auto owner = std::make_shared<CompactTitleOwner>();
  // The first name must equal the owner's className(), or the call finds no handler.
  kvxRegisterSelector("kvxCompactTitleTestOwner", "kvxTimeTechTitleView:OnCloser:", [](ns::Object& self, const ns::Array& a) {
    // Counted only when both the bar and the button are passed.
    if (a.size() == 2) ++static_cast<CompactTitleOwner&>(self).closes;
    return ns::Value();
  });
  bar->closed();  // no owner: nothing
  bar->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(owner));
  bar->closed();
  EXPECT_EQ(owner->closes, 1);
}

}  // namespace
