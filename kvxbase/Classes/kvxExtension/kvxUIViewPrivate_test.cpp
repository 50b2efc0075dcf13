/*
 * Exercises the view extensions through what they leave behind: marks read back, subviews found by
 * tag, layer frames, rendered pixels and recorded drawing calls. Tests that need something on
 * display build a screen and settle it before looking, while the text tests share a fixture that
 * makes a recording bitmap the current context. The web view test registers handlers under a fake
 * class name and takes them out again, so other tests start with none of them.
 */
#include "kvxUIViewPrivate.h"

#include <gtest/gtest.h>

#include "graphics/Context.h"
#include "kvxSelector.h"
#include "kvx_testing.h"
#include "ui/ScrollView.h"
#include "ui/TestSupport_test.h"

namespace {

using cg::Rect;

TEST(kvxUIViewPrivate, MarksReadBackAndDefault) {
  auto v = ui::View::make();
  EXPECT_EQ(getKvxCornerType(*v), 0u);
  EXPECT_EQ(getKvxIndex(*v), 0);
  EXPECT_FALSE(getKvxName(*v));
  EXPECT_FALSE(getKvxTraceName(*v));
  // All bits set is the hard case for the mark, as it is stored as the signed text "-1" and must
  // come back unchanged.
  setKvxCornerType(*v, ~uint64_t{0});
  setKvxIndex(*v, 3);
  setKvxName(*v, ns::Value("tab1"));
  // A number value is kept as its text, so the getter returns "42" and not a number.
  setKvxTraceName(*v, ns::Value(42));
  EXPECT_EQ(getKvxCornerType(*v), ~uint64_t{0});
  EXPECT_EQ(getKvxIndex(*v), 3);
  EXPECT_EQ(getKvxName(*v), "tab1");
  EXPECT_EQ(getKvxTraceName(*v), "42");
  setKvxCornerType(*v, cg::CornerTopLeft | cg::CornerBottomRight);
  // The two corner bits are 1 and 8, together 9.
  EXPECT_EQ(getKvxCornerType(*v), 9u);
}

TEST(kvxUIViewPrivate, PositionsAcrossScrollViews) {
  auto root = ui::View::make(Rect(0, 0, 320, 480));
  auto scroll = ui::View::make<ui::ScrollView>(Rect(0, 50, 320, 400));
  scroll->setContentSize({320, 2000});
  auto box = ui::View::make(Rect(5, 200, 300, 300));
  auto v = ui::View::make(Rect(10, 30, 20, 20));
  root->addSubview(scroll);
  scroll->addSubview(box);
  box->addSubview(v);
  // Adds y 30 + 200 + 50; root is the ancestor and adds nothing. For x it is 10 + 5 + 0.
  EXPECT_DOUBLE_EQ(getkvxwindowy(*v, root.get()), 280);
  EXPECT_DOUBLE_EQ(getkvxwindowx(*v, root.get()), 15);
  // Scrolling down by 100 moves the content up, so the same view now lies 100 higher.
  scroll->setContentOffset({0, 100});
  EXPECT_DOUBLE_EQ(getkvxwindowy(*v, root.get()), 180);
  EXPECT_DOUBLE_EQ(getkvxwindowy(*v, v.get()), 0);
  EXPECT_DOUBLE_EQ(getkvxwindowy(*v, box.get()), 30);
  // No ancestor of that name: the whole chain up to the top.
  auto stranger = ui::View::make();
  // Equals the result for root only because root's own origin is 0, 0; with another origin it
  // would be added in.
  EXPECT_DOUBLE_EQ(getkvxwindowy(*v, stranger.get()), 180);
}

TEST(kvxUIViewPrivate, MultiLineButtonTitles) {
  auto b = ui::View::make<ui::Button>(Rect(0, 0, 120, 50));
  b->setTitleColor(cg::Color::red(), ui::ControlStateNormal);
  // Three lines share a height of 50, and rounding down makes each strip 16 high, at y 0, 16 and
  // 32.
  setKvxTitleEx(*b, "one\r\ntwo\r\nthree");
  for (int i = 0; i < 3; ++i) {
    auto* l = b->viewWithTagAs<ui::Label>(kvxTitleExFirstTag + i);
    ASSERT_NE(l, nullptr) << i;
    EXPECT_EQ(l->frame(), Rect(0, 16.0 * i, 120, 16));
    EXPECT_EQ(l->font(), cg::Font("HelveticaNeue-Bold", 13));
    EXPECT_EQ(l->textColor(), cg::Color::red());
    EXPECT_TRUE(l->adjustsFontSizeToFitWidth());
  }
  EXPECT_EQ(b->viewWithTagAs<ui::Label>(kvxTitleExFirstTag)->text(), "one");
  // A shorter text reuses the first label and stretches it to the full height. The labels of lines
  // two and three are not touched, so the last one keeps its text and its old strip.
  setKvxTitleEx(*b, "single");
  auto* first = b->viewWithTagAs<ui::Label>(kvxTitleExFirstTag);
  EXPECT_EQ(first->text(), "single");
  EXPECT_EQ(first->frame(), Rect(0, 0, 120, 50));
  EXPECT_EQ(b->viewWithTagAs<ui::Label>(kvxTitleExFirstTag + 2)->text(), "three");
  EXPECT_EQ(b->viewWithTagAs<ui::Label>(kvxTitleExFirstTag + 2)->frame(), Rect(0, 32, 120, 16));
  // The lines live in labels of their own; the button's ordinary title is never set.
  EXPECT_EQ(b->titleForState(ui::ControlStateNormal), std::nullopt);
}

TEST(kvxUIViewPrivate, ButtonStates) {
  auto b = ui::View::make<ui::Button>(Rect(0, 0, 80, 30));
  setKvxTitle(*b, "buy");
  EXPECT_EQ(b->titleForState(ui::ControlStateHighlighted), "buy");
  // No disabled title has been set at this point, which is what makes the fallback visible.
  b->setEnabled(false);
  EXPECT_EQ(b->currentTitle(), "buy");  // the normal title stands in for the others
  setAllStateTitle(*b, "sell");
  setAllStateTitleColor(*b, cg::Color::blue());
  EXPECT_EQ(b->titleForState(ui::ControlStateSelected), "sell");
  EXPECT_EQ(b->titleColorForState(ui::ControlStateDisabled), cg::Color::blue());
  // Changes normal and highlighted only, so the disabled state has to keep the blue from the call
  // for all states.
  setKvxTitleColor(*b, cg::Color::green());
  EXPECT_EQ(b->titleColorForState(ui::ControlStateHighlighted), cg::Color::green());
  EXPECT_EQ(b->titleColorForState(ui::ControlStateDisabled), cg::Color::blue());
  auto img = cg::Image::withColor(cg::Color::red());
  setKvxImage(*b, img);
  setKvxBackgroundImage(*b, img);
  EXPECT_EQ(b->imageForState(ui::ControlStateNormal), img);
  EXPECT_EQ(b->backgroundImageForState(ui::ControlStateNormal), img);
}

TEST(kvxUIViewPrivate, InsetShadowsOncePerDirection) {
  auto v = ui::View::make(Rect(0, 0, 100, 40));
  // Four names come down to two layers: the second "top" is a repeat and "sideways" is no known
  // direction.
  kvxMakeInsetShadowWithRadius(*v, 4, cg::Color::black(), {"top", "top", "sideways", "right"});
  auto* shadow = v->viewWithTag(kvxInsetShadowTag);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->frame(), Rect(0, 0, 100, 40));
  const auto& layers = shadow->layer()->sublayers();
  ASSERT_EQ(layers.size(), 2u);
  std::vector<Rect> frames;
  for (auto& l : layers) {
    auto* g = dynamic_cast<ui::GradientLayer*>(l.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->colors.back(), cg::Color::clear());
    frames.push_back(g->frame());
  }
  // Searched for by frame and not by position, because each gradient is inserted at the bottom and
  // the layers therefore end up in reverse order.
  EXPECT_NE(std::find(frames.begin(), frames.end(), Rect(0, 0, 100, 4)), frames.end());
  // The right strip starts at 100 - 4 = 96 and runs the full height.
  EXPECT_NE(std::find(frames.begin(), frames.end(), Rect(96, 0, 4, 40)), frames.end());
  auto all = ui::View::make(Rect(0, 0, 50, 50));
  kvxMakeInsetShadow(*all);
  auto* s2 = all->viewWithTag(kvxInsetShadowTag);
  ASSERT_NE(s2, nullptr);
  ASSERT_EQ(s2->layer()->sublayers().size(), 4u);
  auto* g = dynamic_cast<ui::GradientLayer*>(s2->layer()->sublayers()[0].get());
  // The short form uses black at half opacity; the first colour is the one at the outer edge.
  EXPECT_DOUBLE_EQ(g->colors.front().a, 0.5);
}

TEST(kvxUIViewPrivate, ChosenCornersAreRoundedOnScreen) {
  uitest::Screen s;
  auto v = ui::View::make(Rect(20, 100, 200, 120));
  v->setBackgroundColor(cg::Color::red());
  s.window->addSubview(v);
  SetCorner(*v, cg::CornerTopLeft | cg::CornerBottomRight, {30, 30});
  s.driver.settle();
  auto path = (kvx::testing::appHome() / "corners.png").string();
  ASSERT_TRUE(s.driver.writeScreenPNG(path, 1));
  auto shot = s.driver.renderScreen(1);
  // Takes points relative to the view's corner at 20, 100. It captures the picture by reference,
  // so after the second rendering below it reads the new one.
  auto at = [&](double x, double y) { return shot->pixelAtPoint(20 + x, 100 + y); };
  const cg::Pixel red{255, 0, 0, 255}, white{255, 255, 255, 255};
  // With radius 30 the arc's centre is at 30, 30. The point 2, 2 is about 39.6 away from it and so
  // cut off, while 15, 15 is about 21.2 away and stays red.
  EXPECT_EQ(at(2, 2), white);       // rounded
  EXPECT_EQ(at(197, 117), white);   // rounded
  EXPECT_EQ(at(197, 2), red);       // square
  EXPECT_EQ(at(2, 117), red);       // square
  EXPECT_EQ(at(100, 60), red);
  EXPECT_EQ(at(15, 15), red);       // inside the curve
  // Growing the view later leaves the mask as it was made.
  v->setFrame(Rect(20, 100, 260, 120));
  s.driver.settle();
  shot = s.driver.renderScreen(1);
  // The view is now 260 wide, but the mask still ends at 200, so x = 230 is hidden and x = 190
  // still shows.
  EXPECT_EQ(at(230, 60), white);
  EXPECT_EQ(at(190, 60), red);
}

TEST(kvxUIViewPrivate, SnapshotOfTheBounds) {
  auto v = ui::View::make(Rect(0, 0, 30, 20));
  v->setBackgroundColor(cg::Color::blue());
  // The tiny rectangle and the level are there to show that neither has an effect: the picture
  // covers the full 30 by 20 and keeps its plain colour.
  auto img = kvxBurryImage(*v, Rect(0, 0, 1, 1), 5);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->size(), (cg::Size{30, 20}));
  EXPECT_EQ(img->scale(), ui::Screen::mainScreen().scale());
  EXPECT_EQ(img->pixelAt(3, 3), (cg::Pixel{0, 0, 255, 255}));
}

TEST(kvxUIViewPrivate, PhoneListSheet) {
  // The sheet opens in the key window, so a screen has to exist before it is shown.
  uitest::Screen s;
  auto v = ui::View::make(Rect(0, 0, 10, 10));
  EXPECT_EQ(kvxShowPhoneList(*v, ""), nullptr);
  auto sheet = kvxShowPhoneList(*v, "95555");
  ASSERT_NE(sheet, nullptr);
  s.driver.settle();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->title, "拨打电话");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  auto* number = s.driver.findByText("95555");
  ASSERT_NE(number, nullptr);
  s.driver.tap(number);
  // Lets time pass after the tap, so that the sheet has closed before it is checked.
  s.driver.advance(1.0);
  EXPECT_FALSE(sheet->isVisible());
}

TEST(kvxUIViewPrivate, LabelAlignment) {
  ui::Label top(Rect(0, 0, 200, 100));
  top.setFont(cg::Font("HelveticaNeue", 15));
  top.setNumberOfLines(3);
  top.setText("short");
  // One of three lines is used, so two lines are added, each a line break followed by a space. At
  // the bottom the same two go in front, with the space first.
  alignTop(top);
  EXPECT_EQ(top.text(), "short\n \n ");
  ui::Label bottom(Rect(0, 0, 200, 100));
  bottom.setNumberOfLines(3);
  bottom.setText("short");
  alignBottom(bottom);
  EXPECT_EQ(bottom.text(), " \n \nshort");
  ui::Label unlimited(Rect(0, 0, 200, 100));
  // Zero stands for no limit on lines. There is then no fixed height to fill, and the text must
  // stay as it was.
  unlimited.setNumberOfLines(0);
  unlimited.setText("short");
  alignTop(unlimited);
  EXPECT_EQ(unlimited.text(), "short");
}

// Makes a recording bitmap of 300 by 100 the current context for each test. The destructor takes
// it off the stack before the member is destroyed, so no later drawing can reach a dead context.
struct DrawFixture : ::testing::Test {
  cg::BitmapContext ctx{{300, 100}, 1};
  DrawFixture() {
    ctx.setRecording(true);
    cg::pushContext(&ctx);
  }
  ~DrawFixture() override { cg::popContext(); }
  cg::Rect textBounds() {
    auto r = ctx.recordsOf("text");
    return r.empty() ? Rect() : r.back().bounds;
  }
};

TEST_F(DrawFixture, TextThatFitsKeepsItsFont) {
  cg::Font f("HelveticaNeue", 15);
  auto used = kvxDrawStringInRect("fits", Rect(10, 10, 200, 40), f, cg::LineBreakMode::TruncateTail,
                                  cg::TextAlignment::Left, cg::Color::black());
  EXPECT_EQ(used, f);
  // One record shows that the text was drawn exactly once, on the path without shrinking.
  ASSERT_EQ(ctx.recordsOf("text").size(), 1u);
  EXPECT_EQ(ctx.recordsOf("text")[0].text, "fits");
}

TEST_F(DrawFixture, TooWideTextShrinksAndCentresVertically) {
  cg::Font f("HelveticaNeue", 20);
  cg::Size one = cg::sizeWithFont("600038", f);
  // Half the measured width and ample height, so that the width alone decides the scale: 0.5 times
  // 20 points gives 10.
  Rect box(10, 10, one.width / 2, 60);
  auto used = kvxDrawStringInRect("600038", box, f, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Left,
                                  cg::Color::black());
  EXPECT_NEAR(used.pointSize(), 10, 1e-9);
  EXPECT_EQ(used.fontName(), "HelveticaNeue");
  cg::Size shrunk = cg::sizeWithFont("600038", used);
  auto r = ctx.recordsOf("text");
  ASSERT_EQ(r.size(), 1u);
  // Left alignment starts at the left edge; the line sits in the middle of the box.
  EXPECT_NEAR(r[0].bounds.x(), 10, 1.5);
  double mid = r[0].bounds.y() + r[0].bounds.height() / 2;
  // The middle of the box is 10 + 60 / 2 = 40. Half a text height is allowed either way, because
  // the recorded bounds need not match the measured line exactly.
  EXPECT_NEAR(mid, 40, shrunk.height / 2);
  // Centre and right alignment move it.
  ctx.clearRecords();
  // The earlier records are cleared first, so index 0 is this call's text. Right alignment adds
  // the width left over in the box to x.
  kvxDrawStringInRect("600038", box, f, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Right, cg::Color::black());
  EXPECT_GT(ctx.recordsOf("text")[0].bounds.x(), 10 + (box.width() - shrunk.width) - 1.5);
}

// Handlers are looked up by class name, so this name ties the view to the ones registered below
// and keeps them away from ordinary views.
class FakeWebView : public ui::View {
 public:
  std::string className() const override { return "kvxTestWebView"; }
};

TEST(kvxUIViewPrivate, WebPanelsGoToThePageLayer) {
  FakeWebView web;
  // Asked before anything is registered, which covers the case where no handler answers.
  EXPECT_FALSE(webView_runJavaScriptConfirmPanelWithMessage(web, "ok?", ns::Value()));
  std::string shown;
  // The handler writes to a local by reference, so it has to be unregistered before the test ends.
  kvxRegisterSelector("kvxTestWebView", "kvxWebViewShowAlert:option:", [&](ns::Object&, const ns::Array& a) {
    shown = a.at(0).text();
    return ns::Value();
  });
  // Answers yes to one message only, which shows that the message arrives as the first argument
  // and that the handler's answer is passed back.
  kvxRegisterSelector("kvxTestWebView", "kvxWebViewConfirm:option:",
                      [](ns::Object&, const ns::Array& a) { return ns::Value(a.at(0).text() == "ok?"); });
  webView_runJavaScriptAlertPanelWithMessage(web, "hello", ns::Value());
  EXPECT_EQ(shown, "hello");
  EXPECT_TRUE(webView_runJavaScriptConfirmPanelWithMessage(web, "ok?", ns::Value()));
  EXPECT_FALSE(webView_runJavaScriptConfirmPanelWithMessage(web, "no?", ns::Value()));
  kvxUnregisterSelector("kvxTestWebView", "kvxWebViewShowAlert:option:");
  kvxUnregisterSelector("kvxTestWebView", "kvxWebViewConfirm:option:");

  // Views that record statistics answer DealWithStaticstic:.
  bool recorded = false;
  kvxRegisterSelector("kvxTestWebView", "DealWithStaticstic:", [&](ns::Object&, const ns::Array& a) {
    recorded = a.at(0).boolValue();
    return ns::Value();
  });
  onSetViewRequest(web, true);
  EXPECT_TRUE(recorded);
  kvxUnregisterSelector("kvxTestWebView", "DealWithStaticstic:");
  onSetViewRequest(web, false);  // nothing answers: nothing happens
}

}  // namespace
