/*
 * Checks views without any controller: geometry, the order of subviews and layers, lifecycle
 * hooks, coordinate conversion, hit testing and drawing. Small View subclasses count hooks or
 * override hit testing, so the tests can see when the framework calls them. Tree and geometry
 * changes are checked right after the call, while layout passes need the main queue to be drained
 * and drawing needs a render. Bitmaps are rendered at scale 1, so a pixel's position equals the
 * point in the view.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Gesture.h"
#include "View.h"
#include "Window.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "kvx_testing.h"
#include "TestSupport_test.h"

using namespace ui;
using cg::Point;
using cg::Rect;

namespace {

// Counts how often the framework calls each hook, so a test can tell a pass that was skipped or
// merged from one that ran.
class CountingView : public View {
 public:
  using View::View;
  int layouts = 0, draws = 0, willMove = 0, didMoveWindow = 0, removed = 0;
  void layoutSubviews() override { ++layouts; }
  void drawRect(const Rect&) override {
    ++draws;
    // The context is the current one only for the duration of the drawing call. The red square at
    // the origin gives the test a pixel that proves the drawing reached the bitmap.
    auto* c = cg::currentContext();
    c->setFillColor(cg::Color::red());
    c->fillRect(Rect(0, 0, 10, 10));
  }
  void willMoveToSuperview(View*) override { ++willMove; }
  void didMoveToWindow() override { ++didMoveWindow; }
  void removeFromSuperview() override {
    ++removed;
    // The base call does the actual removal; without it the view would be counted but stay in its
    // parent.
    View::removeFromSuperview();
  }
};
}  // namespace

TEST(ViewTree, GeometryFrameBoundsCenterTransform) {
  auto v = View::make(Rect(10, 20, 100, 50));
  EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
  // The centre is the origin plus half the size: 10 + 50 and 20 + 25.
  EXPECT_EQ(v->center(), (Point{60, 45}));
  v->setCenter({100, 100});
  EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));
  v->setBounds(Rect(0, 0, 40, 40));
  // A new size grows or shrinks around the centre, which stays at (100, 100): 100 - 20 gives the
  // origin 80.
  EXPECT_EQ(v->frame(), Rect(80, 80, 40, 40));
  v->setTransform(cg::AffineTransform::scale(2, 2));
  // The transform also works around the centre. The 40 point side shows as 80, so the frame starts
  // at 100 - 40 = 60, while the bounds keep the untransformed size.
  EXPECT_EQ(v->frame(), Rect(60, 60, 80, 80));
  EXPECT_EQ(v->bounds(), Rect(0, 0, 40, 40));
}

TEST(ViewTree, SubviewOrderTagsAndLayers) {
  auto root = View::make(Rect(0, 0, 100, 100));
  auto a = View::make(), b = View::make(), c = View::make();
  a->setTag(1);
  b->setTag(2);
  c->setTag(3);
  root->addSubview(a);
  root->addSubview(b);
  // Index 0 is the back, so c goes behind the two views added before it.
  root->insertSubview(c, 0);
  auto order = [&] {
    std::vector<int64_t> t;
    for (auto& s : root->subviews()) t.push_back(s->tag());
    return t;
  };
  // Lists the layers by the tag of the view each belongs to, so their order can be compared
  // directly with that of the subviews. The two must agree, as one decides drawing and the other
  // hit testing.
  auto layerOrder = [&] {
    std::vector<int64_t> t;
    for (auto& l : root->layer()->sublayers())
      for (auto& s : root->subviews())
        if (s->layer() == l) t.push_back(s->tag());
    return t;
  };
  EXPECT_EQ(order(), (std::vector<int64_t>{3, 1, 2}));
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(order(), (std::vector<int64_t>{1, 2, 3}));
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(order(), (std::vector<int64_t>{2, 1, 3}));
  // b is already a child, so this moves it instead of adding it twice: 2, 1, 3 without b is 1, 3,
  // and b above a gives 1, 2, 3.
  root->insertSubviewAbove(b, a.get());
  EXPECT_EQ(order(), (std::vector<int64_t>{1, 2, 3}));
  root->insertSubviewBelow(c, a.get());
  EXPECT_EQ(order(), (std::vector<int64_t>{3, 1, 2}));
  EXPECT_EQ(layerOrder(), order());
  auto deep = View::make();
  deep->setTag(42);
  b->addSubview(deep);
  // deep is a child of b, so the search has to go below the direct subviews.
  EXPECT_EQ(root->viewWithTag(42), deep.get());
  EXPECT_EQ(root->viewWithTag(7), nullptr);
  // Moving a view to another parent removes it from the first.
  a->addSubview(deep);
  EXPECT_TRUE(b->subviews().empty());
  EXPECT_EQ(deep->superview(), a);
  // Cycles are refused.
  deep->addSubview(root);
  // root holds a and a holds deep, so taking root in would close a loop; the call leaves the tree
  // as it was.
  EXPECT_EQ(root->superview(), nullptr);
  c->removeFromSuperview();
  EXPECT_EQ(order(), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(root->layer()->sublayers().size(), 2u);
}

TEST(ViewTree, LifecycleHooksLayoutAndDisplay) {
  gcd::TestClockScope clock;
  auto win = std::make_shared<Window>(Rect(0, 0, 320, 480));
  win->makeKeyAndVisible();
  auto v = std::make_shared<CountingView>(Rect(0, 0, 50, 50));
  win->addSubview(v);
  EXPECT_EQ(v->willMove, 1);
  EXPECT_EQ(v->didMoveWindow, 1);
  EXPECT_EQ(v->window(), win.get());
  // Adding the view only marks its layout as due; the pass itself runs from the main queue.
  gcd::drainMainQueue();
  EXPECT_EQ(v->layouts, 1);
  gcd::drainMainQueue();
  EXPECT_EQ(v->layouts, 1);  // nothing pending
  v->setNeedsLayout();
  v->setNeedsLayout();
  gcd::drainMainQueue();
  EXPECT_EQ(v->layouts, 2);  // coalesced
  v->setFrame(Rect(0, 0, 60, 50));
  gcd::drainMainQueue();
  // The width went from 50 to 60, and a changed size asks for layout by itself.
  EXPECT_EQ(v->layouts, 3);
  win->renderToBitmap(1);
  win->renderToBitmap(1);
  EXPECT_EQ(v->draws, 1);  // content is kept until it is invalid
  v->setNeedsDisplay();
  auto bmp = win->renderToBitmap(1);
  EXPECT_EQ(v->draws, 2);
  // The view sits at the window's origin, so (5, 5) falls into the 10 by 10 square it draws.
  EXPECT_EQ(bmp->pixelAt(5, 5), (cg::Pixel{255, 0, 0, 255}));
  v->removeFromSuperview();
  EXPECT_EQ(v->removed, 1);
  // The window hook fires on leaving as well as on entering, hence 2.
  EXPECT_EQ(v->didMoveWindow, 2);
  EXPECT_EQ(v->window(), nullptr);
}

TEST(ViewTree, AutoresizingDistributesChange) {
  auto root = View::make(Rect(0, 0, 100, 100));
  auto w = View::make(Rect(10, 10, 80, 20));
  w->setAutoresizingMask(FlexibleWidth);
  auto r = View::make(Rect(70, 50, 20, 20));
  r->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
  root->addSubview(w);
  root->addSubview(r);
  root->setFrame(Rect(0, 0, 200, 150));
  // root grows by 100 in width and 50 in height. The flexible width takes all 100, from 80 to 180,
  // and both side margins stay 10.
  EXPECT_EQ(w->frame(), Rect(10, 10, 180, 20));
  // Only the left and top margins give way: 70 + 100 and 50 + 50. The size, the right margin of 10
  // and the bottom margin of 30 are kept.
  EXPECT_EQ(r->frame(), Rect(170, 100, 20, 20));
}

TEST(ViewTree, ConvertsPointsAndRects) {
  auto win = std::make_shared<Window>(Rect(0, 0, 320, 480));
  auto a = View::make(Rect(10, 20, 200, 200));
  auto b = View::make(Rect(5, 5, 50, 50));
  win->addSubview(a);
  a->addSubview(b);
  // A null view stands for the window. Each step up adds the parent's origin: 1 + 5 + 10 = 16 and
  // 1 + 5 + 20 = 26.
  EXPECT_EQ(b->convertPointToView({1, 1}, nullptr), (Point{16, 26}));
  EXPECT_EQ(b->convertPointToView({1, 1}, a.get()), (Point{6, 6}));
  EXPECT_EQ(a->convertPointFromView({16, 26}, nullptr), (Point{6, 6}));
  EXPECT_EQ(b->convertRectToView(Rect(0, 0, 10, 10), win.get()), Rect(15, 25, 10, 10));
  // Scrolled content: bounds origin moves what the subviews show.
  a->setBounds(Rect(0, 100, 200, 200));
  // The bounds origin is subtracted on the way up: 0 + 5 - 100 + 20 = -75.
  EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (Point{15, -75}));
  auto other = View::make(Rect(100, 100, 10, 10));
  win->addSubview(other);
  // The two views share only the window, so the point goes through it: b's origin is at (15, -75),
  // less other's (100, 100).
  EXPECT_EQ(other->convertPointFromView({0, 0}, b.get()), (Point{-85, -175}));
}

TEST(HitTesting, SkipsHiddenTransparentAndNonInteractiveViews) {
  auto win = std::make_shared<Window>(Rect(0, 0, 320, 480));
  win->makeKeyAndVisible();
  auto back = View::make(Rect(0, 0, 200, 200));
  auto hidden = View::make(Rect(0, 0, 100, 100));
  auto clear = View::make(Rect(0, 0, 100, 100));
  auto inert = View::make(Rect(0, 0, 100, 100));
  auto inertChild = View::make(Rect(0, 0, 50, 50));
  win->addSubview(back);
  back->addSubview(hidden);
  back->addSubview(clear);
  back->addSubview(inert);
  inert->addSubview(inertChild);
  hidden->setHidden(true);
  // 0.005 counts as transparent and 0.02, further down, does not; the limit lies between the two.
  clear->setAlpha(0.005);
  inert->setUserInteractionEnabled(false);
  // The three front views cover (0,0)-(100,100), none of them takes the touch.
  EXPECT_EQ(win->hitTest({10, 10}, nullptr), back.get());
  inert->setUserInteractionEnabled(true);
  // Switching inert off had taken its child out of the search too; now the child, being in front,
  // wins.
  EXPECT_EQ(win->hitTest({10, 10}, nullptr), inertChild.get());
  // Inside inert but beyond its 50 point child.
  EXPECT_EQ(win->hitTest({70, 70}, nullptr), inert.get());
  clear->setAlpha(0.02);
  inert->setHidden(true);
  EXPECT_EQ(win->hitTest({10, 10}, nullptr), clear.get());
  // Outside a view's bounds its subviews are not hit, even when they stick out.
  auto out = View::make(Rect(150, 150, 100, 100));
  back->addSubview(out);
  // out reaches to 250, but back ends at 200, so the search never gets to out and the window
  // itself answers.
  EXPECT_EQ(win->hitTest({220, 220}, nullptr), win.get());
  EXPECT_EQ(win->hitTest({400, 10}, nullptr), nullptr);
}

namespace {
class WidePoint : public View {
 public:
  using View::View;
  // Negative insets enlarge the rectangle by 20 on every side, so touches just outside the view
  // still count.
  bool pointInside(Point p, const Event*) const override { return bounds().insetBy(-20, -20).contains(p); }
};
class Passthrough : public View {
 public:
  using View::View;
  View* hitTest(Point p, const Event* e) override {
    View* v = View::hitTest(p, e);
    // Gives up the touch only when the view itself was hit. Null lets the search go on to views
    // behind it, while its subviews are still found.
    return v == this ? nullptr : v;
  }
};
}  // namespace

TEST(HitTesting, OverridablePointInsideAndHitTest) {
  auto win = std::make_shared<Window>(Rect(0, 0, 320, 480));
  win->makeKeyAndVisible();
  auto wide = std::make_shared<WidePoint>(Rect(100, 100, 20, 20));
  win->addSubview(wide);
  // In the view's own coordinates this is (-10, -10), within the 20 points added around it.
  EXPECT_EQ(win->hitTest({90, 90}, nullptr), wide.get());
  auto pass = std::make_shared<Passthrough>(Rect(0, 0, 320, 480));
  auto inner = View::make(Rect(0, 0, 10, 10));
  win->addSubview(pass);
  pass->addSubview(inner);
  EXPECT_EQ(win->hitTest({90, 90}, nullptr), wide.get());
  EXPECT_EQ(win->hitTest({5, 5}, nullptr), inner.get());
}

TEST(Layers, CornerBorderMaskAndGradientRender) {
  auto v = View::make(Rect(0, 0, 40, 40));
  v->setBackgroundColor(cg::Color::blue());
  v->layer()->setCornerRadius(10);
  v->layer()->setBorderWidth(2);
  v->layer()->setBorderColor(cg::Color::red());
  auto bmp = v->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(0, 0).a, 0);                          // rounded corner is clear
  EXPECT_EQ(bmp->pixelAt(20, 20), (cg::Pixel{0, 0, 255, 255}));  // background
  EXPECT_EQ(bmp->pixelAt(20, 0), (cg::Pixel{255, 0, 0, 255}));   // border on top
  // Masks to bounds clips a subview at the rounded corner.
  auto sub = View::make(Rect(-10, -10, 60, 60));
  // Larger than v on all sides, so it would fill the corner pixel if nothing clipped it.
  sub->setBackgroundColor(cg::Color::green());
  v->addSubview(sub);
  v->setClipsToBounds(true);
  bmp = v->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(0, 0).a, 0);
  EXPECT_EQ(bmp->pixelAt(20, 20), (cg::Pixel{0, 255, 0, 255}));
  // A shape mask rounds only the chosen corners.
  auto m = View::make(Rect(0, 0, 40, 40));
  m->setBackgroundColor(cg::Color::black());
  auto shape = ShapeLayer::layer();
  shape->setFrame(m->bounds());
  // Only the top right corner is rounded; the top left pixel must stay opaque, which shows that
  // the mask follows its path and not just its frame.
  shape->path = cg::Path::roundedRect(m->bounds(), cg::CornerTopRight, {12, 12});
  m->layer()->setMask(shape);
  bmp = m->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(39, 0).a, 0);
  EXPECT_EQ(bmp->pixelAt(0, 0).a, 255);
  // Gradient layer ends; sublayer z order.
  auto g = View::make(Rect(0, 0, 100, 10));
  auto grad = GradientLayer::layer();
  grad->setFrame(g->bounds());
  grad->colors = {cg::Color::white(), cg::Color::black()};
  // Start and end are fractions of the layer's size, so this runs level from the left edge to the
  // right.
  grad->startPoint = {0, 0.5};
  grad->endPoint = {1, 0.5};
  g->layer()->addSublayer(grad);
  auto top = Layer::layer();
  top->setFrame(Rect(0, 0, 10, 10));
  top->setBackgroundColor(cg::Color::red());
  g->layer()->addSublayer(top);
  bmp = g->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(2, 5), (cg::Pixel{255, 0, 0, 255}));  // added last, drawn last
  // Drawn first from now on.
  top->setZPosition(-1);
  bmp = g->renderToBitmap(1);
  // x 12 lies beyond the 10 point red layer. An even fade from white has lost an eighth there, 255
  // * 0.875 = 223, just above the limit.
  EXPECT_GT(bmp->pixelAt(12, 5).r, 220);
  EXPECT_LT(bmp->pixelAt(98, 5).r, 10);
  // Pure red has no green, so any green here comes from the gradient lying on top.
  EXPECT_NE(bmp->pixelAt(2, 5).g, 0);  // gradient lies above the red layer
  // The order follows a z set after it was drawn, and a sublayer taken out.
  top->setZPosition(0);
  bmp = g->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(2, 5), (cg::Pixel{255, 0, 0, 255}));
  top->setZPosition(-1);
  bmp = g->renderToBitmap(1);
  EXPECT_NE(bmp->pixelAt(2, 5).g, 0);
  grad->removeFromSuperlayer();
  top->setZPosition(0);
  // Both layers have z 0 again, so the order of adding decides, and the gradient is now the later
  // one.
  g->layer()->addSublayer(grad);
  bmp = g->renderToBitmap(1);
  EXPECT_NE(bmp->pixelAt(2, 5).g, 0) << "the gradient added last lies above";
}

namespace {
// Widgets build their subviews in their constructors.
class Bar : public View {
 public:
  // No shared_ptr owns the view yet while its constructor runs, so adding children here must work
  // without one. The test then checks that the children find their parent once it is owned.
  explicit Bar(const Rect& f) : View(f) {
    for (int i = 0; i < 3; ++i) {
      auto b = View::make(Rect(i * 10.0, 0, 10, 10));
      b->setTag(100 + i);
      addSubview(b);
    }
    layer()->setCornerRadius(2);
  }
};
}  // namespace

TEST(ViewTree, SubviewsAddedWhileConstructing) {
  auto bar = std::make_shared<Bar>(Rect(0, 0, 30, 10));
  ASSERT_EQ(bar->subviews().size(), 3u);
  EXPECT_EQ(bar->viewWithTag(101)->superview(), bar);
  // The third child starts at x 20, so 1 becomes 21.
  EXPECT_EQ(bar->viewWithTag(102)->convertPointToView({1, 1}, bar.get()), (Point{21, 1}));
  EXPECT_EQ(bar->layer()->sublayers().size(), 3u);
}
