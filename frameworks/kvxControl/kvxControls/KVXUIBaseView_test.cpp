#include "KVXUIBaseView.h"
#include "kvxUIViewPrivate.h"

#include <gtest/gtest.h>

#include "kvxColorFontManager.h"
#include "kvxControlsTestSupport.h"
#include "kvxResourcePath.h"
#include "kvxSize.h"
#include "ui/TextInput.h"

namespace {

struct BackDelegate : KVXUIBaseViewDelegate {
  bool responds = true;
  int backs = 0;
  bool respondsToOnReturnBack() const override { return responds; }
  void OnReturnBack() override { ++backs; }
};

}  // namespace

TEST(KVXUIBaseView, TapClosesKeyboardDeepInTheTree) {
  uitest::Screen screen;
  auto view = std::make_shared<KVXUIBaseView>(cg::Rect(0, 0, 375, 600));
  auto mid = ui::View::make(cg::Rect(0, 0, 375, 300));
  auto inner = ui::View::make(cg::Rect(0, 0, 375, 100));
  auto field = std::make_shared<ui::TextField>(cg::Rect(10, 10, 200, 30));
  inner->addSubview(field);
  mid->addSubview(inner);
  view->addSubview(mid);
  screen.window->addSubview(view);
  screen.driver.type(field.get(), "12");
  ASSERT_TRUE(field->isFirstResponder());
  screen.driver.tapAt(cg::Point(300, 500));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(view->nsStockCode(), "");
}

TEST(KVXUIBaseView, ReturnBackGoesToDelegateThatAnswersIt) {
  KVXUIBaseView view;
  view.OnReturnBack();  // no delegate: nothing
  auto d = std::make_shared<BackDelegate>();
  view.setPDelegate(d);
  view.OnReturnBack();
  d->responds = false;
  view.OnReturnBack();
  EXPECT_EQ(d->backs, 1);
  EXPECT_FALSE(view.OnToolbarMenuClick(nullptr));
}

TEST(KVXUIBaseView, CornerRoundingByTheme) {
  {
    kvxtest::Bundle bundle;  // corner size zero: an existing mask stays
    KVXUIBaseView view(cg::Rect(0, 0, 100, 100));
    view.layer()->setMask(std::make_shared<ui::Layer>());
    view.layoutSubviews();
    EXPECT_TRUE(view.layer()->mask());
  }
  kvxColorFontManager::resetShareInstanceForTests();
  kvxtest::Bundle bundle;
  bundle.plist("kvxColorFontFileBlack", ns::Dictionary{{"kvxViewCornerSize", "4,4"}});
  KVXUIBaseView view(cg::Rect(0, 0, 100, 100));
  view.layer()->setMask(std::make_shared<ui::Layer>());
  view.layoutSubviews();
  EXPECT_FALSE(view.layer()->mask());  // no corner type: mask removed
  setKvxCornerType(view, ~uint64_t{0});
  view.layoutSubviews();
  auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view.layer()->mask());
  ASSERT_TRUE(mask && mask->path);
}

TEST(kvxBaseViewUIView, RemembersAndRemovesToolBars) {
  auto base = std::make_shared<kvxBaseViewUIView>(cg::Rect(0, 0, 375, 667));
  auto a = ui::View::make(cg::Rect(0, 600, 375, 49)), b = ui::View::make(cg::Rect(0, 0, 375, 44));
  base->addSubview(a);
  base->addSubview(b);
  base->addToolBar(a);
  base->addToolBar(b);
  EXPECT_EQ(base->GetAyToolBar().size(), 2u);
  base->removeAllToolBar();
  EXPECT_TRUE(base->GetAyToolBar().empty());
  EXPECT_FALSE(a->superview());
  EXPECT_FALSE(b->superview());
}

TEST(kvxTipsInfoView, LabelMadeOnFirstFrameAndCentred) {
  kvxTipsInfoView tips(cg::Rect(0, 0, 0, 0));
  EXPECT_FALSE(tips.labelView());
  tips.setFFontSize(0);
  tips.setFrame(cg::Rect(0, 0, 100, 30));
  ASSERT_TRUE(tips.labelView());
  EXPECT_EQ(tips.labelView()->frame().origin.x, 5);
  EXPECT_EQ(tips.labelView()->font().pointSize(), 15);
  // Find a text about 80 points wide in the label's font.
  std::string text;
  while (kvxSizeWithFont(text + "0", tips.labelView()->font()).width <= 80) text += "0";
  tips.setText(text);
  double w = kvxSizeWithFont(text, tips.labelView()->font()).width + 30;
  ASSERT_GT(w, 100);
  EXPECT_EQ(tips.labelView()->frame().origin.x, 1);
  EXPECT_DOUBLE_EQ(tips.labelView()->frame().size.width, w);
  EXPECT_EQ(tips.labelView()->frame().size.height, 25);
  tips.setBackColor(cg::Color::red());
  EXPECT_EQ(tips.labelView()->backgroundColor(), cg::Color::red());
  // The arrow under the bubble is drawn in the bubble's colour.
  auto bmp = tips.renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(50, 27).r, 255);
  EXPECT_EQ(bmp->pixelAt(40, 27).a, 0);
}

TEST(kvxFunctionTitle, TablesOfBothBundles) {
  kvxtest::Bundle bundle;
  bundle.table("kvxLocalizable", "\"Fuction:3001\" = \"自选股\";\n\"Action:7\" = \"Action:7\";\n", "kvx_iphone");
  bundle.table("kvxLocalizable", "\"Fuction:3002\" = \"行情\";\n");
  EXPECT_EQ(kvxFunctionTitle(3001), "自选股");
  EXPECT_EQ(kvxFunctionTitle(3002), "行情");  // from the fall-back bundle
  EXPECT_EQ(kvxFunctionTitle(3003), std::nullopt);
  EXPECT_EQ(kvxActionTitle(7), std::nullopt);  // a value equal to its key is no title
}

TEST(kvxFunctionTitle, NoBundleGivesTheKey) {
  kvxtest::Bundle bundle;
  EXPECT_EQ(kvxFunctionTitle(3001), "Fuction:3001");
  EXPECT_EQ(kvxAppHttpString("home"), "home");
}

TEST(kvxAppHttpString, VersionSuffixFirst) {
  kvxtest::Bundle bundle;
  bundle.table("kvxapphttp", "\"home_v2\" = \"http://v2/\";\n\"about\" = \"http://about/\";\n\"blank\" = \"\";\n");
  kvxSetVersionSuffix("_v2");
  EXPECT_EQ(kvxAppHttpString("home"), "http://v2/");
  EXPECT_EQ(kvxAppHttpString("about"), "http://about/");
  EXPECT_EQ(kvxAppHttpString("missing"), "missing");
  EXPECT_EQ(kvxAppHttpString("blank"), "");
  kvxSetVersionSuffix("");
  EXPECT_EQ(kvxAppHttpString("home"), "home");
}

TEST(kvxFunctionTitle, ShippedTable) {
  ns::Bundle::resetForTests();
  kvxResetResourceCachesForTests();
  EXPECT_EQ(kvxFunctionTitle(3300), "行情");
  EXPECT_EQ(kvxAppHttpString("kvxapp_httpsep"), "&&");
}
