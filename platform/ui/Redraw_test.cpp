// What a frame redraws: a tree rendered again unchanged gives the same pixels without
// drawing anything again, and every kind of change shows in the next frame.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Controls.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TestSupport_test.h"
#include "View.h"
#include "ViewController.h"

using namespace ui;
using cg::Color;
using cg::Rect;

namespace {

// A shape layer that counts its drawing.
class RedrawCountingShape : public ShapeLayer {
 public:
  void renderDynamicContent(cg::Context& ctx) override {
    ++drawn;
    ShapeLayer::renderDynamicContent(ctx);
  }
  int drawn = 0;
};

// A view that counts its drawing.
class RedrawCountingView : public View {
 public:
  using View::View;
  void drawRect(const Rect&) override {
    ++drawn;
    if (auto* c = cg::currentContext()) {
      c->setFillColor(Color::rgb255(20, 120, 220));
      c->fillRect(Rect(2, 2, 20, 10));
    }
  }
  int drawn = 0;
};

struct RedrawState {
  std::string text = "浦发银行 600000";
  Rect labelFrame = Rect(10.25, 20.5, 140, 18);
  Color background = Color::rgb255(240, 240, 240);
  double pathTop = 40;
  Color stroke = Color::blue();
  std::vector<Color> gradient = {Color::yellow(), Color::red()};
  bool badgeShown = true;
};

struct RedrawTree {
  std::shared_ptr<View> root;
  LabelPtr label;
  std::shared_ptr<RedrawCountingView> badge;
  std::shared_ptr<RedrawCountingShape> shape;
  std::shared_ptr<GradientLayer> band;

  explicit RedrawTree(const RedrawState& s) {
    root = View::make(Rect(0, 0, 200, 120));
    root->setBackgroundColor(s.background);
    label = std::make_shared<Label>(s.labelFrame);
    label->setFont(cg::Font("HelveticaNeue", 13));
    label->setText(s.text);
    label->setTextColor(Color::rgb255(255, 54, 49));
    root->addSubview(label);
    badge = std::make_shared<RedrawCountingView>(Rect(150.5, 5, 40, 16));
    badge->layer()->setCornerRadius(4);
    badge->setHidden(!s.badgeShown);
    root->addSubview(badge);
    shape = std::make_shared<RedrawCountingShape>();
    shape->setFrame(root->bounds());
    cg::Path p;
    p.moveTo({0, s.pathTop + 30});
    for (int i = 1; i <= 20; ++i) p.lineTo({i * 10.0, s.pathTop + (i % 3) * 15});
    shape->path = p;
    shape->fillColor.reset();
    shape->strokeColor = s.stroke;
    shape->lineWidth = 1.5;
    root->layer()->addSublayer(shape);
    band = GradientLayer::layer();
    band->setFrame(Rect(0, 100, 200, 20));
    band->colors = s.gradient;
    band->startPoint = {0, 0.5};
    band->endPoint = {1, 0.5};
    root->layer()->addSublayer(band);
  }
};

// A frame of the tree onto fresh pixels at scale 2.
std::shared_ptr<cg::BitmapContext> redrawFrame(View& root) {
  auto bmp = std::make_shared<cg::BitmapContext>(cg::Size(200, 120), 2);
  root.layer()->renderInContext(*bmp);
  return bmp;
}

bool redrawSamePixels(const cg::BitmapContext& a, const cg::BitmapContext& b) {
  cairo_surface_flush(a.surface());
  cairo_surface_flush(b.surface());
  const int h = cairo_image_surface_get_height(a.surface()), stride = cairo_image_surface_get_stride(a.surface());
  if (h != cairo_image_surface_get_height(b.surface()) || stride != cairo_image_surface_get_stride(b.surface()))
    return false;
  return std::memcmp(cairo_image_surface_get_data(a.surface()), cairo_image_surface_get_data(b.surface()),
                     static_cast<size_t>(h) * static_cast<size_t>(stride)) == 0;
}

}  // namespace

TEST(Redraw, AStillTreeIsNotDrawnAgainAndLooksTheSame) {
  uitest::Screen screen;
  RedrawTree t{RedrawState{}};
  auto first = redrawFrame(*t.root);
  EXPECT_EQ(t.badge->drawn, 1);
  EXPECT_EQ(t.shape->drawn, 1);
  auto second = redrawFrame(*t.root);  // keeps this frame
  const int kept = t.shape->drawn;
  for (int i = 0; i < 3; ++i) {
    auto again = redrawFrame(*t.root);
    EXPECT_TRUE(redrawSamePixels(*first, *again)) << "frame " << i;
  }
  EXPECT_TRUE(redrawSamePixels(*first, *second));
  EXPECT_EQ(t.shape->drawn, kept);  // the shape was not stroked again
  EXPECT_EQ(t.badge->drawn, 1);     // the view's content was kept all along
}

TEST(Redraw, EveryKindOfChangeShowsInTheNextFrame) {
  uitest::Screen screen;
  struct Case {
    const char* what;
    std::function<void(RedrawTree&)> change;
    std::function<void(RedrawState&)> expected;
  };
  const Case cases[] = {
      {"label text", [](RedrawTree& t) { t.label->setText("中国平安 601318"); },
       [](RedrawState& s) { s.text = "中国平安 601318"; }},
      {"label moved", [](RedrawTree& t) { t.label->setFrame(Rect(30.75, 60, 140, 18)); },
       [](RedrawState& s) { s.labelFrame = Rect(30.75, 60, 140, 18); }},
      {"label moved within a pixel", [](RedrawTree& t) { t.label->setFrame(Rect(30.3, 60.7, 140, 18)); },
       [](RedrawState& s) { s.labelFrame = Rect(30.3, 60.7, 140, 18); }},
      {"background", [](RedrawTree& t) { t.root->setBackgroundColor(Color::rgb255(10, 10, 40)); },
       [](RedrawState& s) { s.background = Color::rgb255(10, 10, 40); }},
      {"shape path field",
       [](RedrawTree& t) {
         cg::Path p;
         p.moveTo({0, 85});
         for (int i = 1; i <= 20; ++i) p.lineTo({i * 10.0, 55.0 + (i % 3) * 15});
         t.shape->path = p;
       },
       [](RedrawState& s) { s.pathTop = 55; }},
      {"shape colour field", [](RedrawTree& t) { t.shape->strokeColor = Color::green(); },
       [](RedrawState& s) { s.stroke = Color::green(); }},
      {"gradient colours field",
       [](RedrawTree& t) {
         t.band->colors = {Color::blue(), Color::white()};
       },
       [](RedrawState& s) {
         s.gradient = {Color::blue(), Color::white()};
       }},
      {"view hidden", [](RedrawTree& t) { t.badge->setHidden(true); }, [](RedrawState& s) { s.badgeShown = false; }},
  };
  for (const auto& c : cases) {
    RedrawTree t{RedrawState{}};
    for (int i = 0; i < 3; ++i) redrawFrame(*t.root);  // a kept frame
    c.change(t);
    auto after = redrawFrame(*t.root);
    RedrawState s;
    c.expected(s);
    RedrawTree fresh{s};
    EXPECT_TRUE(redrawSamePixels(*after, *redrawFrame(*fresh.root))) << c.what;
    // And the frame after that, kept again, still shows it.
    redrawFrame(*t.root);
    EXPECT_TRUE(redrawSamePixels(*after, *redrawFrame(*t.root))) << c.what;
  }
}

TEST(Redraw, AnAnimatingTreeIsDrawnEveryFrame) {
  uitest::Screen screen;
  RedrawTree t{RedrawState{}};
  for (int i = 0; i < 3; ++i) redrawFrame(*t.root);
  auto fade = std::make_shared<BasicAnimation>("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.0;
  fade->duration = 1;
  t.label->layer()->addAnimation(fade, "fade");
  auto early = redrawFrame(*t.root);
  screen.driver.advance(0.5);
  auto middle = redrawFrame(*t.root);
  EXPECT_FALSE(redrawSamePixels(*early, *middle));
  screen.driver.advance(0.6);  // ended and removed: the label is back at full opacity
  auto ended = redrawFrame(*t.root);
  RedrawTree fresh{RedrawState{}};
  EXPECT_TRUE(redrawSamePixels(*ended, *redrawFrame(*fresh.root)));
}

TEST(Redraw, AFrameInAnotherPlaceOrStateIsDrawn) {
  uitest::Screen screen;
  RedrawTree t{RedrawState{}};
  for (int i = 0; i < 3; ++i) redrawFrame(*t.root);
  const int kept = t.shape->drawn;
  // Shifted: drawn again, at the new place.
  cg::BitmapContext shifted(cg::Size(200, 120), 2);
  shifted.translateCTM(5, 5);
  t.root->layer()->renderInContext(shifted);
  EXPECT_EQ(t.shape->drawn, kept + 1);
  // A recording context sees every primitive (the layers' kept content among them).
  cg::BitmapContext recorded(cg::Size(200, 120), 2);
  recorded.setRecording(true);
  t.root->layer()->renderInContext(recorded);
  EXPECT_FALSE(recorded.recordsOf("image").empty());
  // Half transparent: drawn through the state's alpha.
  cg::BitmapContext faint(cg::Size(200, 120), 2);
  faint.setAlpha(0.5);
  const int before = t.shape->drawn;
  t.root->layer()->renderInContext(faint);
  EXPECT_EQ(t.shape->drawn, before + 1);
}

TEST(Redraw, ALabelRedrawnInPlaceShowsOnlyItsNewText) {
  uitest::Screen screen;
  auto l = std::make_shared<Label>(Rect(0, 0, 120, 20));
  l->setFont(cg::Font("HelveticaNeue", 14));
  l->setTextColor(Color::black());
  l->setText("WWWWWWWWWW");
  auto before = std::make_shared<cg::BitmapContext>(cg::Size(120, 20), 2);
  l->layer()->renderInContext(*before);
  l->setText("i");
  cg::BitmapContext after(cg::Size(120, 20), 2);
  l->layer()->renderInContext(after);
  // The right half held ink before and is clear now: the kept pixels were cleared.
  int inkBefore = 0, inkAfter = 0;
  for (int x = 120; x < 240; ++x)
    for (int y = 0; y < 40; ++y) {
      inkBefore += before->pixelAt(x, y).a > 0;
      inkAfter += after.pixelAt(x, y).a > 0;
    }
  EXPECT_GT(inkBefore, 50);
  EXPECT_EQ(inkAfter, 0);
}

TEST(Redraw, ALabelsLayoutFollowsItsTextFontAndWidth) {
  auto l = std::make_shared<Label>(Rect(0, 0, 200, 20));
  l->setFont(cg::Font("HelveticaNeue", 14));
  l->setText("600000");
  const double narrow = l->textSize().width;
  l->setText("600000 浦发银行");
  const double wide = l->textSize().width;
  EXPECT_GT(wide, narrow);
  EXPECT_FALSE(l->isTruncated());
  l->setFont(cg::Font("HelveticaNeue", 28));
  EXPECT_GT(l->textSize().width, wide);
  l->setFrame(Rect(0, 0, 40, 20));
  EXPECT_TRUE(l->isTruncated());
  EXPECT_LE(l->textSize().width, 40 + 1e-6);
  l->setFrame(Rect(0, 0, 400, 40));
  EXPECT_FALSE(l->isTruncated());
  l->setNumberOfLines(0);
  l->setFrame(Rect(0, 0, 60, 200));
  EXPECT_GT(l->displayedLineCount(), 1);
}

// A screen laid out inside an animation block (a pushed screen's first layout) grows its
// labels from nothing: frames shown on the way must not become the label's content.
TEST(Redraw, AViewDrawnWhileItsSizeAnimatesShowsItsWholeContentAtTheEnd) {
  uitest::Screen screen;
  RedrawState plain;
  RedrawTree reference{plain};
  auto expected = redrawFrame(*reference.root);
  struct Case {
    const char* what;
    Rect from;
  };
  for (const Case& c : {Case{"from nothing", Rect()}, Case{"from a sliver", Rect(10, 20, 6, 3)},
                        Case{"from larger", Rect(0, 0, 190, 60)}}) {
    RedrawTree t{plain};
    t.label->setFrame(c.from);
    redrawFrame(*t.root);
    View::animate(0.3, [&] { t.label->setFrame(plain.labelFrame); });
    // The frames a window shows on the way.
    for (int i = 0; i < 6; ++i) {
      redrawFrame(*t.root);
      screen.driver.advance(0.05);
    }
    screen.driver.advance(0.1);
    EXPECT_TRUE(redrawSamePixels(*redrawFrame(*t.root), *expected)) << c.what;
  }
}

// --- the screen compositor: drawn again only where layers changed ----------------------

namespace {

std::shared_ptr<cg::BitmapContext> composite(ScreenCompositor& c, View& root,
                                             std::vector<ScreenCompositor::Box>& damage) {
  return c.render({root.layer().get()}, cg::Size(200, 120), 2, damage);
}

// The same frame to the eye: an edge drawn near a box's margin may be antialiased a level or
// two apart from one drawn in a whole frame.
bool compositedLikeFresh(const cg::BitmapContext& a, const cg::BitmapContext& b) {
  cairo_surface_t *sa = a.surface(), *sb = b.surface();
  cairo_surface_flush(sa);
  cairo_surface_flush(sb);
  const int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
  if (w != cairo_image_surface_get_width(sb) || h != cairo_image_surface_get_height(sb)) return false;
  const int strideA = cairo_image_surface_get_stride(sa), strideB = cairo_image_surface_get_stride(sb);
  const unsigned char *pa = cairo_image_surface_get_data(sa), *pb = cairo_image_surface_get_data(sb);
  for (int y = 0; y < h; ++y) {
    const unsigned char *ra = pa + static_cast<size_t>(y) * strideA, *rb = pb + static_cast<size_t>(y) * strideB;
    for (int i = 0; i < w * 4; ++i)
      if (std::abs(ra[i] - rb[i]) > 2) return false;
  }
  return true;
}

int64_t damagedArea(const std::vector<ScreenCompositor::Box>& damage) {
  int64_t area = 0;
  for (const auto& d : damage) area += int64_t{d.width()} * d.height();
  return area;
}

}  // namespace

TEST(ScreenCompositor, EveryChangeShowsAsAFreshFrameWouldAndOnlyItsPlaceIsDrawn) {
  uitest::Screen screen;
  struct Case {
    const char* what;
    std::function<void(RedrawTree&)> change;
    std::function<void(RedrawState&)> expected;
    bool small;  // the damage is a part of the frame only
  };
  const Case cases[] = {
      {"label text", [](RedrawTree& t) { t.label->setText("中国平安 601318"); },
       [](RedrawState& s) { s.text = "中国平安 601318"; }, true},
      {"label moved", [](RedrawTree& t) { t.label->setFrame(Rect(30.75, 60, 140, 18)); },
       [](RedrawState& s) { s.labelFrame = Rect(30.75, 60, 140, 18); }, true},
      {"label moved within a pixel", [](RedrawTree& t) { t.label->setFrame(Rect(30.3, 60.7, 140, 18)); },
       [](RedrawState& s) { s.labelFrame = Rect(30.3, 60.7, 140, 18); }, true},
      {"background", [](RedrawTree& t) { t.root->setBackgroundColor(Color::rgb255(10, 10, 40)); },
       [](RedrawState& s) { s.background = Color::rgb255(10, 10, 40); }, false},
      {"shape colour field", [](RedrawTree& t) { t.shape->strokeColor = Color::green(); },
       [](RedrawState& s) { s.stroke = Color::green(); }, false},
      {"gradient colours field",
       [](RedrawTree& t) {
         t.band->colors = {Color::blue(), Color::white()};
       },
       [](RedrawState& s) {
         s.gradient = {Color::blue(), Color::white()};
       },
       true},
      {"view hidden", [](RedrawTree& t) { t.badge->setHidden(true); }, [](RedrawState& s) { s.badgeShown = false; },
       true},
      {"view removed", [](RedrawTree& t) { t.badge->removeFromSuperview(); },
       [](RedrawState& s) { s.badgeShown = false; }, true},
  };
  const int64_t whole = 400 * 240;
  for (const auto& c : cases) {
    RedrawTree t{RedrawState{}};
    ScreenCompositor compositor;
    std::vector<ScreenCompositor::Box> damage;
    composite(compositor, *t.root, damage);
    EXPECT_EQ(damagedArea(damage), whole) << c.what << ": the first frame is drawn whole";
    composite(compositor, *t.root, damage);
    EXPECT_TRUE(damage.empty()) << c.what << ": nothing changed, nothing drawn";
    const int badgeDrawn = t.badge->drawn;
    c.change(t);
    auto after = composite(compositor, *t.root, damage);
    RedrawState s;
    c.expected(s);
    RedrawTree fresh{s};
    EXPECT_TRUE(compositedLikeFresh(*after, *redrawFrame(*fresh.root))) << c.what;
    EXPECT_FALSE(damage.empty()) << c.what;
    if (c.small) {
      EXPECT_LT(damagedArea(damage), whole / 2) << c.what;
    }
    EXPECT_EQ(t.badge->drawn, badgeDrawn) << c.what << ": an unchanged view's content is not drawn again";
    composite(compositor, *t.root, damage);
    EXPECT_TRUE(damage.empty()) << c.what << ": drawn once";
  }
}

// A frame walks only the trees that changed, and a box is drawn from the last opaque
// background that fills it: under a translucent view, across a clip at a fraction of a pixel,
// with views moved between superviews, hidden, and fields of a shape changed unannounced,
// each frame is what a fresh render shows.
TEST(ScreenCompositor, ChangesDeepInAStillTreeShowAsAFreshFrameWould) {
  uitest::Screen screen;
  auto root = View::make(Rect(0, 0, 200, 120));
  root->setBackgroundColor(Color::white());
  auto back = View::make(Rect(0, 0, 200, 120));
  back->setBackgroundColor(Color::rgb255(30, 60, 200));
  root->addSubview(back);
  auto stripes = ShapeLayer::layer();
  // Low in the frame: a box a stroke reaches is drawn another way.
  stripes->setFrame(Rect(0, 90, 200, 30));
  cg::Path zigzag;
  zigzag.moveTo({0, 5});
  for (int i = 1; i <= 20; ++i) zigzag.lineTo({i * 10.0, 5.0 + (i % 2) * 20});
  stripes->path = zigzag;
  stripes->fillColor.reset();
  stripes->strokeColor = Color::rgb255(250, 200, 0);
  stripes->lineWidth = 3;
  back->layer()->addSublayer(stripes);
  auto group = View::make(Rect(5, 5, 90, 60));
  group->setAlpha(0.6);
  root->addSubview(group);
  auto panelA = View::make(Rect(0, 0, 90, 60));
  panelA->setBackgroundColor(Color::rgb255(220, 30, 30));
  group->addSubview(panelA);
  auto labelA = std::make_shared<Label>(Rect(4, 20, 80, 18));
  labelA->setFont(cg::Font("HelveticaNeue", 13));
  labelA->setText("600000");
  panelA->addSubview(labelA);
  auto clipper = View::make(Rect(100.3, 10.6, 90.4, 50.2));
  clipper->setClipsToBounds(true);
  root->addSubview(clipper);
  auto panelB = View::make(Rect(-10, -10, 200, 80));
  panelB->setBackgroundColor(Color::rgb255(20, 160, 60));
  clipper->addSubview(panelB);
  auto labelB = std::make_shared<Label>(Rect(10, 30, 100, 18));
  labelB->setFont(cg::Font("HelveticaNeue", 13));
  labelB->setText("浦发银行");
  panelB->addSubview(labelB);
  auto holder = View::make(Rect(20, 80, 160, 30));
  root->addSubview(holder);
  auto mover = View::make(Rect(4, 4, 30, 20));
  mover->setBackgroundColor(Color::rgb255(250, 250, 0));
  holder->addSubview(mover);
  auto dot = Layer::layer();
  dot->setFrame(Rect(120, 5, 10, 10));
  dot->setBackgroundColor(Color::black());
  holder->layer()->addSublayer(dot);

  ScreenCompositor compositor;
  std::vector<ScreenCompositor::Box> damage;
  composite(compositor, *root, damage);
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"a label under a translucent view", [&] { labelA->setText("600036 招商银行"); }},
      {"a label inside a clip at a fraction of a pixel", [&] { labelB->setText("工商银行"); }},
      {"a view moved to another superview",
       [&] {
         mover->removeFromSuperview();
         panelB->addSubview(mover);
       }},
      {"the moved view moved again in its new superview", [&] { mover->setFrame(Rect(60, 2, 30, 20)); }},
      {"its superview moved", [&] { panelB->setFrame(Rect(-14, -6, 200, 80)); }},
      {"a view hidden", [&] { holder->setHidden(true); }},
      {"a view shown", [&] { holder->setHidden(false); }},
      {"a shape's path field, the rest still",
       [&] {
         cg::Path flat;
         flat.moveTo({0, 10});
         flat.lineTo({200, 14});
         stripes->path = flat;
       }},
      {"a view taken out", [&] { group->removeFromSuperview(); }},
      {"a layer taken out", [&] { dot->removeFromSuperlayer(); }},
  };
  for (const auto& [what, change] : steps) {
    // Still frames first: the trees are passed over.
    composite(compositor, *root, damage);
    EXPECT_TRUE(damage.empty()) << what << ": nothing changed, nothing drawn";
    change();
    auto after = composite(compositor, *root, damage);
    EXPECT_FALSE(damage.empty()) << what;
    EXPECT_TRUE(compositedLikeFresh(*after, *redrawFrame(*root))) << what;
  }
}

TEST(ScreenCompositor, AnAnimatingLayerIsDrawnEachFrameWithinItsPlace) {
  uitest::Screen screen;
  RedrawTree t{RedrawState{}};
  ScreenCompositor compositor;
  std::vector<ScreenCompositor::Box> damage;
  composite(compositor, *t.root, damage);
  auto slide = std::make_shared<BasicAnimation>("position");
  slide->fromValue = cg::Point(80, 29.5);
  slide->toValue = cg::Point(120, 29.5);
  slide->duration = 1;
  t.label->layer()->addAnimation(slide, "slide");
  composite(compositor, *t.root, damage);
  screen.driver.advance(0.5);
  auto middle = composite(compositor, *t.root, damage);
  ASSERT_FALSE(damage.empty());
  // The label's band only: its rows, not the frame's.
  for (const auto& d : damage) EXPECT_LE(d.height(), 2 * 18 + 4);
  // As a fresh render of the same moment shows it.
  EXPECT_TRUE(compositedLikeFresh(*middle, *redrawFrame(*t.root)));
  screen.driver.advance(0.6);
  auto ended = composite(compositor, *t.root, damage);
  RedrawTree fresh{RedrawState{}};
  EXPECT_TRUE(compositedLikeFresh(*ended, *redrawFrame(*fresh.root)));
}

// Frames in which only animations move walk only the animating trees again: each still shows
// what a fresh render of that moment shows, when a layer slides out past what its superlayer
// covered, fades out of sight and back, animates inside another that animates, or is met by
// a change made between frames; and a frame with nothing moving or changed draws nothing.
TEST(ScreenCompositor, FramesWhereOnlyAnimationsMoveShowAsAFreshRenderWould) {
  uitest::Screen screen;
  // One second from one place to another, or as given.
  auto animate = [](View& v, const char* key, AnimValue from, AnimValue to, double seconds = 1, bool back = false) {
    auto a = std::make_shared<BasicAnimation>(key);
    a->fromValue = from;
    a->toValue = to;
    a->duration = seconds;
    a->autoreverses = back;
    v.layer()->addAnimation(a, key);
  };
  struct Case {
    const char* what;
    std::function<void(View& box, View& dot)> start;
    std::function<void(View& box, View& dot)> between;  // after the second frame, if any
  } cases[] = {
      {"out past its superlayer",
       [&](View&, View& dot) { animate(dot, "position", cg::Point(15, 15), cg::Point(150, 90)); }, nullptr},
      {"faded out and back", [&](View&, View& dot) { animate(dot, "opacity", 1.0, 0.0, 0.5, true); }, nullptr},
      {"inside another animating",
       [&](View& box, View& dot) {
         animate(box, "position", cg::Point(50, 40), cg::Point(90, 60));
         animate(dot, "position", cg::Point(15, 15), cg::Point(45, 25));
       },
       nullptr},
      {"a change between frames",
       [&](View&, View& dot) { animate(dot, "position", cg::Point(15, 15), cg::Point(45, 25)); },
       [](View& box, View&) { box.setBackgroundColor(Color::rgb255(30, 160, 90)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = View::make(Rect(0, 0, 200, 120));
    root->setBackgroundColor(Color::white());
    auto box = View::make(Rect(20, 20, 60, 40));
    box->setBackgroundColor(Color::rgb255(40, 90, 200));
    root->addSubview(box);
    auto dot = View::make(Rect(10, 10, 10, 10));
    dot->setBackgroundColor(Color::rgb255(230, 60, 50));
    box->addSubview(dot);
    auto beside = View::make(Rect(120, 10, 50, 20));
    beside->setBackgroundColor(Color::rgb255(250, 200, 40));
    root->addSubview(beside);
    ScreenCompositor compositor;
    std::vector<ScreenCompositor::Box> damage;
    composite(compositor, *root, damage);
    c.start(*box, *dot);
    for (int i = 0; i < 12; ++i) {
      if (i == 2 && c.between) c.between(*box, *dot);
      // Drawn whole by the tree itself: a second compositor would leave its own marks in
      // the layers.
      auto frame = composite(compositor, *root, damage);
      EXPECT_TRUE(compositedLikeFresh(*frame, *redrawFrame(*root))) << "frame " << i;
      screen.driver.advance(0.1);
    }
    screen.driver.advance(1);
    composite(compositor, *root, damage);
    dot->layer()->removeAllAnimations();
    box->layer()->removeAllAnimations();
    auto rest = composite(compositor, *root, damage);
    EXPECT_TRUE(compositedLikeFresh(*rest, *redrawFrame(*root)));
    composite(compositor, *root, damage);
    EXPECT_TRUE(damage.empty()) << "a frame with nothing moving drew " << damagedArea(damage) << " pixels";
  }
}

// A box drawn from the opaque layer that covers it shows what is drawn after that layer's
// tree as a fresh render does: a layer above it, a border of a superlayer, a layer sliding
// over it, a clipping superlayer that holds it, a scaled layer beside it, and a window over
// it.
TEST(ScreenCompositor, ABoxDrawnFromItsCoverShowsWhatLiesAboveTheCover) {
  uitest::Screen screen;
  auto slide = [](View& v, cg::Point from, cg::Point to) {
    auto a = std::make_shared<BasicAnimation>("position");
    a->fromValue = from;
    a->toValue = to;
    a->duration = 1;
    v.layer()->addAnimation(a, "position");
  };
  struct Case {
    const char* what;
    // Given the root and the holder of the panel (the cover the dot moves over).
    std::function<void(View& root, View& holder)> add;
  } cases[] = {
      {"a layer above the cover",
       [](View& root, View&) {
         auto badge = View::make(Rect(40, 30, 30, 20));
         badge->setBackgroundColor(Color::rgb255(250, 200, 40));
         root.addSubview(badge);
       }},
      {"a border of a superlayer",
       [](View&, View& holder) {
         holder.layer()->setBorderWidth(24);
         holder.layer()->setBorderColor(Color::rgb255(20, 20, 20));
       }},
      {"a layer sliding over it",
       [&](View& root, View&) {
         auto bar = View::make(Rect(0, 0, 12, 40));
         bar->setBackgroundColor(Color::rgb255(30, 160, 90));
         root.addSubview(bar);
         slide(*bar, cg::Point(-10, 45), cg::Point(190, 45));
       }},
      {"a clipping superlayer holding it", [](View&, View& holder) { holder.setClipsToBounds(true); }},
      {"a scaled layer beside it, over it",
       [](View&, View& holder) {
         auto tag = View::make(Rect(50.5, 30.25, 40, 16));
         tag->setBackgroundColor(Color::rgb255(120, 40, 160));
         tag->setTransform(cg::AffineTransform::scale(1.5, 1.25));
         holder.addSubview(tag);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = View::make(Rect(0, 0, 200, 120));
    root->setBackgroundColor(Color::white());
    auto holder = View::make(Rect(10, 10, 180, 100));
    root->addSubview(holder);
    auto panel = View::make(Rect(10, 10, 160, 80));
    panel->setBackgroundColor(Color::rgb255(40, 90, 200));
    holder->addSubview(panel);
    auto dot = View::make(Rect(10, 10, 12, 12));
    dot->setBackgroundColor(Color::rgb255(230, 60, 50));
    panel->addSubview(dot);
    c.add(*root, *holder);
    ScreenCompositor compositor;
    std::vector<ScreenCompositor::Box> damage;
    composite(compositor, *root, damage);
    slide(*dot, cg::Point(16, 16), cg::Point(140, 60));
    for (int i = 0; i < 12; ++i) {
      auto frame = composite(compositor, *root, damage);
      EXPECT_TRUE(compositedLikeFresh(*frame, *redrawFrame(*root))) << "frame " << i;
      screen.driver.advance(0.1);
    }
  }
  // A window over it, translucent where the dot moves: drawn over the cover's tree.
  auto root = View::make(Rect(0, 0, 200, 120));
  root->setBackgroundColor(Color::white());
  auto panel = View::make(Rect(20, 20, 160, 80));
  panel->setBackgroundColor(Color::rgb255(40, 90, 200));
  root->addSubview(panel);
  auto dot = View::make(Rect(10, 10, 12, 12));
  dot->setBackgroundColor(Color::rgb255(230, 60, 50));
  panel->addSubview(dot);
  auto over = View::make(Rect(0, 0, 200, 120));
  auto dim = View::make(Rect(0, 40, 200, 80));
  dim->setBackgroundColor(Color::rgb255(0, 0, 0, 0.4));
  over->addSubview(dim);
  const std::vector<Layer*> trees{root->layer().get(), over->layer().get()};
  ScreenCompositor compositor;
  std::vector<ScreenCompositor::Box> damage;
  compositor.render(trees, cg::Size(200, 120), 2, damage);
  slide(*dot, cg::Point(16, 16), cg::Point(140, 60));
  for (int i = 0; i < 12; ++i) {
    auto frame = compositor.render(trees, cg::Size(200, 120), 2, damage);
    auto fresh = redrawFrame(*root);
    over->layer()->renderInContext(*fresh);
    EXPECT_TRUE(compositedLikeFresh(*frame, *fresh)) << "a window over it, frame " << i;
    screen.driver.advance(0.1);
  }
}

namespace {
// A row that draws only its separator at the bottom and a mark at its right end.
class SeparatedRow : public View {
 public:
  using View::View;
  void drawRect(const Rect&) override {
    if (auto* c = cg::currentContext()) {
      c->setFillColor(Color::rgb255(200, 200, 200));
      c->fillRect(Rect(0, bounds().height() - 1, bounds().width(), 1));
      c->setFillColor(Color::rgb255(20, 120, 220));
      c->fillRect(Rect(170, 18, 8, 8));
    }
  }
};

struct RollingRow {
  std::shared_ptr<View> root;
  LabelPtr line;
  explicit RollingRow(double lineX) {
    root = View::make(Rect(0, 0, 200, 120));
    root->setBackgroundColor(Color::white());
    auto row = std::make_shared<SeparatedRow>(Rect(0, 30, 200, 50));
    root->addSubview(row);
    auto strip = View::make(Rect(20, 15, 120, 20));
    strip->setClipsToBounds(true);
    row->addSubview(strip);
    // As wide as its text: not a whole number of pixels.
    line = std::make_shared<Label>(Rect(lineX, 0, 300.3, 20));
    line->setFont(cg::Font("HelveticaNeue", 13));
    line->setText("晨会音频 今日要点 市场回顾 热点板块 资金流向 晨会音频");
    strip->addSubview(line);
  }
};
}  // namespace

// The rolling line moves at whole pixels: each frame shows it as the same line drawn afresh
// at rest where that frame has it (its pixels copied one for one, not squeezed into its
// fractional width), over a row that draws only a separator and a mark beside the strip.
TEST(ScreenCompositor, ARollingLineAFractionOfAPixelWideShowsAsDrawnAfreshWhereItStands) {
  uitest::Screen screen;
  RollingRow t(0);
  ScreenCompositor compositor;
  std::vector<ScreenCompositor::Box> damage;
  composite(compositor, *t.root, damage);
  const cg::Point c = t.line->center();
  auto roll = std::make_shared<BasicAnimation>("position");
  roll->fromValue = c;
  roll->toValue = cg::Point(c.x - 180.3, c.y);
  roll->duration = 6;
  roll->timing = TimingFunction::easeInEaseOut();
  roll->autoreverses = true;
  roll->repeatCount = std::numeric_limits<double>::infinity();
  t.line->layer()->addAnimation(roll, "move-layer");
  composite(compositor, *t.root, damage);
  double at = 0;
  for (double when : {0.7, 1.9, 3.05, 5.5, 8.25}) {
    screen.driver.advance(when - at);
    at = when;
    auto frame = composite(compositor, *t.root, damage);
    ASSERT_FALSE(damage.empty()) << when;
    // Where the frame puts the line: its left edge at a whole device pixel (scale 2).
    const cg::Point p = std::get<cg::Point>(*t.line->layer()->presentationValue("position"));
    const double left = std::round(2 * (20 + p.x - 300.3 / 2)) / 2 - 20;
    RollingRow still(left);
    ScreenCompositor fresh;
    std::vector<ScreenCompositor::Box> whole;
    EXPECT_TRUE(compositedLikeFresh(*frame, *composite(fresh, *still.root, whole))) << "at " << when << " s";
  }
}

// A clip to bounds softens no edge past the pixels its rectangle touches: what changes inside
// damages those alone (so an opaque clipping strip at whole pixels covers all a step of the
// line inside it redraws), at whole and at fractional places alike.
TEST(ScreenCompositor, AChangeInsideAClippingViewDamagesOnlyThePixelsTheClipTouches) {
  uitest::Screen screen;
  struct Case {
    Rect place;
    ScreenCompositor::Box pixels;  // at scale 2
  } cases[] = {
      {Rect(20, 40, 100, 20), {40, 80, 240, 120}},
      {Rect(20.3, 40.55, 100.4, 20.2), {40, 81, 242, 122}},
      // A thousandth of a pixel off (a row under a 0.001-point header): drawn on the pixel.
      {Rect(20, 40.0005, 100, 20), {40, 80, 240, 120}},
  };
  for (const auto& [place, pixels] : cases) {
    SCOPED_TRACE(place.y());
    auto root = View::make(Rect(0, 0, 200, 120));
    root->setBackgroundColor(Color::white());
    auto strip = View::make(place);
    strip->setClipsToBounds(true);
    strip->setBackgroundColor(Color::rgb255(245, 245, 245));
    root->addSubview(strip);
    auto line = std::make_shared<Label>(Rect(0, 0, 600, 20));
    line->setFont(cg::Font("HelveticaNeue", 13));
    line->setText("晨会音频 今日要点 市场回顾 热点板块 资金流向 晨会音频 今日要点");
    strip->addSubview(line);
    ScreenCompositor compositor;
    std::vector<ScreenCompositor::Box> damage;
    composite(compositor, *root, damage);
    for (double x : {-37.0, -38.5, -40.25}) {  // the rolling line's steps
      line->setFrame(Rect(x, 0, 600, 20));
      auto after = composite(compositor, *root, damage);
      ASSERT_FALSE(damage.empty());
      for (const auto& d : damage) {
        EXPECT_GE(d.x0, pixels.x0);
        EXPECT_LE(d.x1, pixels.x1);
        EXPECT_GE(d.y0, pixels.y0);
        EXPECT_LE(d.y1, pixels.y1);
      }
      EXPECT_TRUE(compositedLikeFresh(*after, *redrawFrame(*root))) << x;
    }
  }
}

namespace {

// A screen of its own colour with a heading at its top left and rows of text under it.
ViewControllerPtr compositedScreen(const std::string& heading, const Color& background) {
  auto vc = std::make_shared<ViewController>();
  vc->setTitle(heading);
  auto v = vc->view();
  v->setBackgroundColor(background);
  for (int i = 0; i < 8; ++i) {
    auto row = std::make_shared<Label>(Rect(12, 8 + i * 44, 300, 20));
    row->setFont(cg::Font("HelveticaNeue", 15));
    row->setText(i == 0 ? heading : heading + " 第" + std::to_string(i) + "行");
    v->addSubview(row);
  }
  return vc;
}

}  // namespace

// Back pressed again while the last transition still runs (after a push, after a pop): every
// frame the compositor gives, and the one it rests on, is the frame a whole render gives.
TEST(ScreenCompositor, TransitionsOneOverAnotherShowAsAWholeRenderWould) {
  struct Case {
    const char* what;
    bool firstIsPush;
    double secondAfter;  // seconds into the first transition
  };
  const Case cases[] = {
      {"pop during a push", true, 0.1},
      {"pop during a pop", false, 0.1},
      {"pop during a pop, at once", false, 1.0 / 60},
      {"pop during a pop, near its end", false, 0.3},
  };
  for (const auto& c : cases) {
    uitest::Screen screen;
    auto list = compositedScreen("币种", Color::rgb255(250, 250, 250));
    auto query = compositedScreen("资金查询", Color::rgb255(235, 245, 255));
    auto login = compositedScreen("交易登录", Color::rgb255(255, 240, 230));
    auto nav = std::make_shared<NavigationController>(list);
    setRootViewController(*screen.window, nav);
    nav->pushViewController(query, false);
    if (!c.firstIsPush) nav->pushViewController(login, false);
    screen.driver.settle();
    const cg::Size size = Screen::mainScreen().bounds().size;
    ScreenCompositor compositor;
    std::vector<ScreenCompositor::Box> damage;
    auto frame = [&] {
      screen.driver.settle();
      return compositor.render({screen.window->layer().get()}, size, 1, damage);
    };
    frame();
    if (c.firstIsPush) nav->pushViewController(login, true);
    else nav->popViewControllerAnimated(true);
    double t = 0;
    bool secondDone = false;
    int bad = 0;
    for (int i = 0; i < 45; ++i) {
      if (!secondDone && t >= c.secondAfter - 1e-9) {
        nav->popViewControllerAnimated(true);
        secondDone = true;
      }
      auto shown = frame();
      if (!compositedLikeFresh(*shown, *screen.driver.renderScreen(1)) && bad++ == 0)
        ADD_FAILURE() << c.what << ": frame " << i << " at " << t << " s differs from a whole render";
      screen.driver.advance(1.0 / 30);
      t += 1.0 / 30;
    }
    EXPECT_FALSE(nav->isTransitioning()) << c.what;
    EXPECT_EQ(nav->topViewController(), c.firstIsPush ? query : list) << c.what;
    auto rest = frame();
    EXPECT_TRUE(compositedLikeFresh(*rest, *screen.driver.renderScreen(1))) << c.what << ": at rest";
    EXPECT_EQ(bad, 0) << c.what << ": frames that differ";
  }
}

// A screen laid out inside a transition that another one interrupted: its grid's column,
// drawn by the view itself, starts from a speck at the top left (a few thousandths of a
// point for a column of 94 by 561). A frame drawn then, and every frame after it, shows
// what a whole render shows; a change after the transition shows.
TEST(ScreenCompositor, AColumnGrowingFromASpeckLeavesEveryNextFrameDrawn) {
  uitest::Screen screen;
  auto root = View::make(Rect(0, 0, 375, 667));
  root->setBackgroundColor(Color::rgb255(46, 46, 46));
  auto status = std::make_shared<Label>(Rect(10, 630, 300, 20));
  status->setFont(cg::Font("HelveticaNeue", 13));
  status->setText("资金查询");
  root->addSubview(status);
  auto scroller = View::make(Rect(0, 64, 93.75, 528));
  scroller->setClipsToBounds(true);
  root->addSubview(scroller);
  auto column = std::make_shared<RedrawCountingView>(Rect(0, 0, 93.75, 561));
  column->setBackgroundColor(Color::rgb255(46, 46, 46));
  scroller->addSubview(column);
  for (const double speck : {0.0022, 0.0024, 0.0026}) {
    SCOPED_TRACE(speck);
    ScreenCompositor compositor;
    std::vector<ScreenCompositor::Box> damage;
    auto frame = [&] { return compositor.render({root->layer().get()}, cg::Size(375, 667), 1, damage); };
    auto fresh = [&] {
      auto bmp = std::make_shared<cg::BitmapContext>(cg::Size(375, 667), 1);
      root->layer()->renderInContext(*bmp);
      return bmp;
    };
    frame();
    auto grow = std::make_shared<BasicAnimation>("bounds");
    grow->fromValue = Rect(0, 0, speck, speck * 561 / 93.75);
    grow->toValue = Rect(0, 0, 93.75, 561);
    grow->duration = 0.35;
    column->layer()->addAnimation(grow, "grow");
    for (int i = 0; i <= 24; ++i) {
      auto shown = frame();
      EXPECT_EQ(cairo_surface_status(shown->surface()), CAIRO_STATUS_SUCCESS) << "frame " << i;
      EXPECT_TRUE(compositedLikeFresh(*shown, *fresh())) << "frame " << i;
      screen.driver.advance(1.0 / 60);
    }
    status->setText(status->text() == "币种" ? "资金查询" : "币种");
    auto after = frame();
    EXPECT_FALSE(damage.empty());
    EXPECT_TRUE(compositedLikeFresh(*after, *fresh())) << "a change after the transition";
  }
}

// A banner of pictures twice the size they are shown at slides by its scroll offset: each
// frame moves the pictures drawn once at their shown size (never more than half a pixel off
// a fresh render while they move), and at rest the frame is what drawing them directly gives.
TEST(ScreenCompositor, PicturesShownSmallerSlideAsTheyWereDrawnAndRestAsDrawnDirectly) {
  uitest::Screen screen;
  auto picture = [](const Color& c) {
    cg::BitmapContext bmp(cg::Size(750, 320), 1);
    bmp.setFillColor(c);
    bmp.fillRect(Rect(0, 0, 750, 320));
    bmp.setFillColor(Color::white());
    for (int i = 0; i < 12; ++i) bmp.fillRect(Rect(20 + i * 60, 40 + i * 18, 31, 7));
    return bmp.makeImage();
  };
  const std::vector<cg::ImagePtr> pictures{picture(Color::rgb255(200, 40, 40)), picture(Color::rgb255(40, 120, 200)),
                                           picture(Color::rgb255(40, 160, 80))};
  auto root = View::make(Rect(0, 0, 375, 300));
  root->setBackgroundColor(Color::white());
  auto banner = std::make_shared<ScrollView>(Rect(0, 20.5, 375, 160));
  banner->setClipsToBounds(true);
  root->addSubview(banner);
  std::vector<std::shared_ptr<ImageView>> views;
  for (int i = 0; i < 3; ++i) {
    auto v = std::make_shared<ImageView>(Rect(i * 375.0, 0, 375, 160));
    v->setImage(pictures[i]);
    banner->addSubview(v);
    views.push_back(v);
  }
  banner->setContentOffset(cg::Point(375, 0));
  ScreenCompositor compositor;
  std::vector<ScreenCompositor::Box> damage;
  auto frame = [&] { return compositor.render({root->layer().get()}, cg::Size(375, 300), 2, damage); };
  auto fresh = [&] {
    auto bmp = std::make_shared<cg::BitmapContext>(cg::Size(375, 300), 2);
    root->layer()->renderInContext(*bmp);
    return bmp;
  };
  // The pictures drawn straight where the rest leaves them (the middle one shown).
  auto direct = [&](int shown) {
    auto bmp = std::make_shared<cg::BitmapContext>(cg::Size(375, 300), 2);
    bmp->setFillColor(Color::white());
    bmp->fillRect(Rect(0, 0, 375, 300));
    bmp->drawImage(*pictures[shown], Rect(0, 20.5, 375, 160));
    return bmp;
  };
  EXPECT_TRUE(compositedLikeFresh(*frame(), *direct(1)));
  View::animate(0.3, [&] { banner->setContentOffset(cg::Point(750, 0)); });
  for (int i = 0; i < 17; ++i) {
    screen.driver.advance(1.0 / 60);
    auto shown = frame();
    ASSERT_FALSE(damage.empty()) << "frame " << i;
    // Half a pixel off at most: each row of a fresh render found within a pixel sideways.
    auto whole = fresh();
    int off = 0;
    for (int y = 41; y < 361; y += 16)
      for (int x = 2; x < 748; x += 3) {
        const cg::Pixel p = shown->pixelAt(x, y);
        bool near = false;
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const cg::Pixel q = whole->pixelAt(x + dx, y);
          near = std::abs(p.r - q.r) <= 40 && std::abs(p.g - q.g) <= 40 && std::abs(p.b - q.b) <= 40;
        }
        off += near ? 0 : 1;
      }
    EXPECT_EQ(off, 0) << "frame " << i;
  }
  screen.driver.advance(0.1);
  EXPECT_TRUE(compositedLikeFresh(*frame(), *direct(2))) << "at rest";
  // Handed from view to view (a banner that loops): each picture shows as drawn directly,
  // whether made for this view or found made for another.
  for (int turn = 1; turn <= 3; ++turn) {
    for (int i = 0; i < 3; ++i) views[i]->setImage(pictures[(i + turn) % 3]);
    EXPECT_TRUE(compositedLikeFresh(*frame(), *direct((2 + turn) % 3))) << "handed on " << turn;
  }
}

// A shape at rest is laid over the frame from pixels it was drawn into once: wherever it
// stands within a device pixel, and after it moved, the frame is what stroking and filling it
// there gives, and what a fresh tree gives.
TEST(Redraw, AShapeAtRestLooksAsStrokingItInPlaceDoes) {
  uitest::Screen screen;
  cg::Path p;
  p.moveTo({4, 60});
  for (int i = 1; i <= 30; ++i) p.lineTo({4 + i * 6.0, 30 + (i % 4) * 12 + (i % 7) * 2.5});
  p.lineTo({184, 100});
  p.close();
  auto tree = [&](cg::Point at) {
    auto root = View::make(Rect(0, 0, 200, 120));
    root->setBackgroundColor(Color::rgb255(240, 240, 240));
    auto shape = ShapeLayer::layer();
    shape->setFrame(Rect(at.x, at.y, 190, 110));
    shape->path = p;
    shape->fillColor = Color::rgb255(255, 54, 49).withAlpha(0.3);
    shape->strokeColor = Color::blue();
    shape->lineWidth = 1.5;
    shape->lineJoin = cg::LineJoin::Round;
    root->layer()->addSublayer(shape);
    return std::make_pair(root, shape);
  };
  auto stroked = [&](cg::Point at) {
    auto bmp = std::make_shared<cg::BitmapContext>(cg::Size(200, 120), 2);
    bmp->setFillColor(Color::rgb255(240, 240, 240));
    bmp->fillRect(Rect(0, 0, 200, 120));
    bmp->translateCTM(at.x, at.y);
    bmp->setFillColor(Color::rgb255(255, 54, 49).withAlpha(0.3));
    bmp->beginPath();
    bmp->addPath(p);
    bmp->fillPath();
    bmp->setStrokeColor(Color::blue());
    bmp->setLineWidth(1.5);
    bmp->setLineJoin(cg::LineJoin::Round);
    bmp->beginPath();
    bmp->addPath(p);
    bmp->strokePath();
    return bmp;
  };
  for (const cg::Point at : {cg::Point{5, 5}, cg::Point{5.5, 4}, cg::Point{5.25, 4.75}, cg::Point{6.1, 3.3}}) {
    auto [root, shape] = tree({5, 5});
    for (int i = 0; i < 3; ++i) redrawFrame(*root);
    shape->setPosition({at.x + 95, at.y + 55});
    for (int i = 0; i < 2; ++i) {
      auto frame = redrawFrame(*root);
      EXPECT_TRUE(compositedLikeFresh(*frame, *stroked(at))) << at.x << "," << at.y << " frame " << i;
      EXPECT_TRUE(redrawSamePixels(*frame, *redrawFrame(*tree(at).first))) << at.x << "," << at.y;
    }
  }
}

// A damaged box no stroked path reaches is drawn in the frame itself, clipped to the box:
// the frame is what a fresh render gives, and the box beside the path is drawn as before.
TEST(ScreenCompositor, ABoxNoStrokeReachesIsDrawnInTheFrameAsAFreshFrameWould) {
  uitest::Screen screen;
  struct Far {
    std::shared_ptr<View> root;
    LabelPtr top, low;
    std::shared_ptr<GradientLayer> band;
    std::shared_ptr<ShapeLayer> tick;
  };
  auto make = [](const std::string& top, const std::string& low, const std::vector<Color>& band) {
    Far f;
    f.root = View::make(Rect(0, 0, 200, 120));
    f.root->setBackgroundColor(Color::white());
    f.band = GradientLayer::layer();
    f.band->setFrame(Rect(0, 0, 200, 30));
    f.band->colors = band;
    f.root->layer()->addSublayer(f.band);
    f.top = std::make_shared<Label>(Rect(8.25, 6.3, 120, 16));
    f.top->setFont(cg::Font("HelveticaNeue", 13));
    f.top->setText(top);
    f.top->setTextColor(Color::rgb255(255, 54, 49));
    f.root->addSubview(f.top);
    f.low = std::make_shared<Label>(Rect(110.5, 98.75, 80, 16));
    f.low->setFont(cg::Font("HelveticaNeue", 11));
    f.low->setText(low);
    f.root->addSubview(f.low);
    f.tick = ShapeLayer::layer();
    f.tick->setFrame(Rect(0, 0, 200, 120));
    cg::Path p;
    p.moveTo({120, 96});
    for (int i = 1; i <= 10; ++i) p.lineTo({120 + i * 7.0, 90 - (i % 3) * 4.5});
    f.tick->path = p;
    f.tick->fillColor.reset();
    f.tick->strokeColor = Color::blue();
    f.root->layer()->addSublayer(f.tick);
    return f;
  };
  const std::vector<Color> warm{Color::yellow(), Color::red()}, cold{Color::blue(), Color::white()};
  struct Case {
    const char* what;
    std::function<void(Far&)> change;
    std::string top, low;
    std::vector<Color> band;
  };
  const Case cases[] = {
      {"a label far from the path", [](Far& f) { f.top->setText("中国平安 601318"); }, "中国平安 601318", "10.37",
       warm},
      {"a band far from the path", [&](Far& f) { f.band->colors = cold; }, "浦发银行 600000", "10.37", cold},
      {"a label beside the path", [](Far& f) { f.low->setText("-2.45%"); }, "浦发银行 600000", "-2.45%", warm},
  };
  for (const auto& c : cases) {
    Far f = make("浦发银行 600000", "10.37", warm);
    ScreenCompositor compositor;
    std::vector<ScreenCompositor::Box> damage;
    composite(compositor, *f.root, damage);
    composite(compositor, *f.root, damage);
    c.change(f);
    auto after = composite(compositor, *f.root, damage);
    EXPECT_FALSE(damage.empty()) << c.what;
    EXPECT_LT(damagedArea(damage), 400 * 240 / 2) << c.what;
    Far fresh = make(c.top, c.low, c.band);
    EXPECT_TRUE(compositedLikeFresh(*after, *redrawFrame(*fresh.root))) << c.what;
  }
}

// A view that cannot show in a frame (beside a clipping view, as the pages beside a pager's
// shown page are, or past the frame's edge) is not drawn for it; it is drawn in the first
// frame that shows any of it, and that frame looks as a fresh tree drawn there does.
TEST(Redraw, AViewIsDrawnOnlyOnceAFrameShowsIt) {
  struct Case {
    const char* what;
    bool clipped;  // inside a clipping strip of the left half
    double hiddenX, shownX;
    int drawnHidden;
  } cases[] = {
      {"beside a clipping view", true, 102, 60.5, 0},
      {"past the frame's edge", false, 230, 150.25, 0},
      {"a sliver inside the frame", false, 199, 150.25, 1},
      {"a sliver inside the clipping view", true, 99, 60.5, 1},
  };
  uitest::Screen screen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&](double x, std::shared_ptr<RedrawCountingView>& view) {
      auto root = View::make(Rect(0, 0, 200, 120));
      root->setBackgroundColor(Color::rgb255(240, 240, 240));
      auto strip = View::make(Rect(0, 0, 100, 120));
      strip->setClipsToBounds(true);
      root->addSubview(strip);
      view = std::make_shared<RedrawCountingView>(Rect(x, 30, 40, 16));
      (c.clipped ? strip : root)->addSubview(view);
      return root;
    };
    std::shared_ptr<RedrawCountingView> view;
    auto root = make(c.hiddenX, view);
    redrawFrame(*root);
    EXPECT_EQ(view->drawn, c.drawnHidden);
    view->setFrame(Rect(c.shownX, 30, 40, 16));
    auto shown = redrawFrame(*root);
    EXPECT_EQ(view->drawn, 1);
    std::shared_ptr<RedrawCountingView> freshView;
    auto fresh = make(c.shownX, freshView);
    EXPECT_TRUE(redrawSamePixels(*shown, *redrawFrame(*fresh)));
  }
}

namespace {
// Rows of text, each asked for through the table's pool.
struct RedrawRows : ui::TableViewDataSource {
  std::vector<std::string> rows{"浦发银行 10.52", "平安银行 12.07", "万科A 8.91", "招商银行 33.10"};
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(rows.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    auto c = t.dequeueReusableCellWithIdentifier("row", ip);
    c->textLabel()->setText(rows[static_cast<size_t>(ip.row)]);
    return c;
  }
};
}  // namespace

// A screen configured anew with what it already shows (a table reloaded with the same rows,
// the same text, colour or title set again) draws nothing; a reload that changes one row
// draws that row, its cells stay where they are, and the frame is what a fresh one shows.
TEST(ScreenCompositor, WhatAScreenAlreadyShowsSetAgainDrawsNothing) {
  uitest::Screen screen;
  auto root = View::make(Rect(0, 0, 200, 120));
  root->setBackgroundColor(Color::white());
  auto rows = std::make_shared<RedrawRows>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 200, 90));
  table->rowHeight = 22;
  table->setDataSource(rows);
  root->addSubview(table);
  auto button = std::make_shared<ui::Button>(Rect(0, 90, 100, 30));
  button->setTitle("买入", ui::ControlStateNormal);
  button->setTitleColor(Color::rgb255(230, 60, 50), ui::ControlStateNormal);
  root->addSubview(button);
  auto label = std::make_shared<ui::Label>(Rect(100, 90, 100, 30));
  label->setText("持仓 1200");
  label->setTextColor(Color::rgb255(40, 90, 200));
  root->addSubview(label);
  table->reloadData();
  root->layoutIfNeeded();
  button->layoutIfNeeded();

  ScreenCompositor compositor;
  std::vector<ScreenCompositor::Box> damage;
  composite(compositor, *root, damage);
  composite(compositor, *root, damage);
  ASSERT_TRUE(damage.empty());
  const auto cells = table->visibleCells();
  ASSERT_EQ(cells.size(), 4u);

  table->reloadData();
  label->setText("持仓 1200");
  label->setTextColor(Color::rgb255(40, 90, 200));
  root->setBackgroundColor(Color::white());
  button->setTitle("买入", ui::ControlStateNormal);
  root->layoutIfNeeded();
  button->layoutIfNeeded();
  composite(compositor, *root, damage);
  EXPECT_EQ(damagedArea(damage), 0) << "what the screen showed already was drawn again";
  EXPECT_EQ(table->visibleCells(), cells);
  for (auto& c : cells) EXPECT_EQ(c->superview().get(), table.get());

  rows->rows[2] = "万科A 9.02";
  table->reloadData();
  root->layoutIfNeeded();
  auto after = composite(compositor, *root, damage);
  EXPECT_GT(damagedArea(damage), 0);
  EXPECT_LE(damagedArea(damage), int64_t{200 * 2} * 23 * 2) << "more than the changed row was drawn";
  EXPECT_TRUE(compositedLikeFresh(*after, *redrawFrame(*root)));
  EXPECT_EQ(table->visibleCells(), cells);
  // Fewer rows: the cell not asked for again leaves the table.
  rows->rows.pop_back();
  table->reloadData();
  EXPECT_EQ(table->visibleCells().size(), 3u);
  int attached = 0;
  for (auto& v : table->subviews()) attached += std::dynamic_pointer_cast<ui::TableViewCell>(v) != nullptr;
  EXPECT_EQ(attached, 3);
  after = composite(compositor, *root, damage);
  EXPECT_TRUE(compositedLikeFresh(*after, *redrawFrame(*root)));
}
