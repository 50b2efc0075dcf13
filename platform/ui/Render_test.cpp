/*
 * Draws views to images and checks chosen pixels, so that dashes, gradients, rounded corners,
 * shadows and opacity are tested by their visible result. buildSample() fills a window with a
 * mixed screen, which the first test writes to a PNG, reads back and probes. The other two tests
 * render small view trees of their own without a window. The probe positions are worked out by
 * hand from the frames, so moving a view means moving its probes too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Controls.h"
#include "ScrollView.h"
#include "TestSupport_test.h"
#include "TextInput.h"
#include "kvx_testing.h"

using namespace ui;
using cg::Color;
using cg::Point;
using cg::Rect;

namespace {

LabelPtr label(const std::string& text, Rect frame, const cg::Font& font, Color color,
               cg::TextAlignment align = cg::TextAlignment::Left) {
  auto l = std::make_shared<Label>(frame);
  l->setText(text);
  l->setFont(font);
  l->setTextColor(color);
  l->setTextAlignment(align);
  return l;
}

// A quote screen as the framework's screens build it: title bar, segment bar, rows of
// stocks, a chart strip with a gradient and a dashed grid line, an order button, a field.
void buildSample(Window& w) {
  cg::Font regular("HelveticaNeue", 15), bold("HelveticaNeue-Bold", 17);
  auto title = View::make(Rect(0, 0, 375, 64));
  title->setBackgroundColor(Color::rgb255(34, 35, 36));
  w.addSubview(title);
  title->addSubview(label("自选股 Watch list", Rect(0, 20, 375, 44), bold, Color::white(), cg::TextAlignment::Center));

  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"分时", "日K", "周K", "月K"});
  seg->setFrame(Rect(15, 74, 345, 29));
  seg->setSelectedSegmentIndex(1);
  seg->segmentTintColor = Color::rgb255(255, 180, 21);
  w.addSubview(seg);

  struct Row {
    const char* name;
    const char* code;
    const char* price;
    const char* change;
    bool up;
  } rows[] = {{"贵州茅台", "600519", "1,689.00", "+2.35%", true},
              {"中国平安", "601318", "47.82", "-0.83%", false},
              {"腾讯控股", "00700", "368.40", "+1.12%", true},
              {"Apple Inc.", "AAPL", "189.25", "-0.42%", false}};
  // The rows start 10 points below the segment bar, which ends at 103. Four rows of 52 points end
  // at 321, clear of the chart at 330.
  double y = 113;
  for (auto& r : rows) {
    auto row = View::make(Rect(0, y, 375, 52));
    row->setBackgroundColor(Color::rgb255(249, 249, 249));
    w.addSubview(row);
    row->addSubview(label(r.name, Rect(15, 6, 150, 22), regular, Color::rgb255(34, 34, 34)));
    row->addSubview(label(r.code, Rect(15, 28, 150, 18), cg::Font("HelveticaNeue", 12), Color::gray()));
    // Rising prices are red and falling ones green, and the badge below uses the same colour as
    // its background.
    Color c = r.up ? Color::rgb255(255, 54, 49) : Color::rgb255(75, 179, 40);
    row->addSubview(label(r.price, Rect(170, 0, 90, 52), regular, c, cg::TextAlignment::Right));
    auto badge = label(r.change, Rect(280, 12, 80, 28), cg::Font("HelveticaNeue-Bold", 14), Color::white(),
                       cg::TextAlignment::Center);
    badge->setBackgroundColor(c);
    badge->layer()->setCornerRadius(4);
    badge->setClipsToBounds(true);
    row->addSubview(badge);
    // Half a point is one pixel at the scale of 2 used for the PNG, and 51.5 + 0.5 ends the line
    // exactly at the row's lower edge.
    auto line = View::make(Rect(15, 51.5, 360, 0.5));
    line->setBackgroundColor(Color::rgb255(220, 220, 220));
    row->addSubview(line);
    y += 52;
  }

  // Chart strip: a gradient band, a dashed grid line and a price path.
  auto chart = View::make(Rect(15, 330, 345, 120));
  chart->setBackgroundColor(Color::white());
  chart->layer()->setBorderWidth(1);
  chart->layer()->setBorderColor(Color::rgb255(204, 204, 204));
  chart->setTag(1001);
  w.addSubview(chart);
  auto grad = GradientLayer::layer();
  // Sublayer frames are in the chart's coordinates, so the band covers 430 to 450 on the screen
  // and the probes at 440 hit its middle.
  grad->setFrame(Rect(0, 100, 345, 20));
  grad->colors = {Color::yellow(), Color::blue()};
  grad->startPoint = {0, 0.5};
  grad->endPoint = {1, 0.5};
  chart->layer()->addSublayer(grad);
  auto dash = ShapeLayer::layer();
  dash->setFrame(chart->bounds());
  cg::Path grid;
  grid.moveTo({0, 60});
  grid.lineTo({345, 60});
  dash->path = grid;
  dash->fillColor.reset();
  dash->strokeColor = Color::black();
  dash->lineWidth = 2;
  dash->lineDashPattern = {6, 4};
  chart->layer()->addSublayer(dash);
  auto price = ShapeLayer::layer();
  price->setFrame(chart->bounds());
  cg::Path p;
  // The first segment falls from 80 to 72 over 31 points, so between x 3 and 18 the path stays
  // near 79 to 75 and keeps clear of the dash probes at 60. Twelve points 31 apart end at 341,
  // inside the chart's 345.
  double vals[] = {80, 72, 75, 60, 64, 48, 52, 40, 45, 30, 34, 22};
  for (int i = 0; i < 12; ++i) {
    if (i == 0)
      p.moveTo({0, vals[i]});
    else
      p.lineTo({i * 31.0, vals[i]});
  }
  price->path = p;
  // With no fill only the stroke is drawn, and the area between the prices and the line closing
  // the path stays empty.
  price->fillColor.reset();
  price->strokeColor = Color::rgb255(255, 54, 49);
  price->lineWidth = 1.5;
  chart->layer()->addSublayer(price);

  auto buy = std::make_shared<Button>(Rect(15, 465, 165, 44));
  buy->setTitle("买入 Buy", ControlStateNormal);
  buy->setTitleColor(Color::white(), ControlStateNormal);
  buy->setBackgroundColor(Color::rgb255(255, 54, 49));
  buy->layer()->setCornerRadius(12);
  buy->setClipsToBounds(true);
  buy->setTag(1002);
  w.addSubview(buy);
  auto sell = std::make_shared<Button>(Rect(195, 465, 165, 44));
  sell->setTitle("卖出 Sell", ControlStateNormal);
  sell->setTitleColor(Color::white(), ControlStateNormal);
  sell->setBackgroundColor(Color::rgb255(75, 179, 40));
  sell->layer()->setCornerRadius(12);
  sell->setClipsToBounds(true);
  w.addSubview(sell);

  auto field = std::make_shared<TextField>(Rect(15, 525, 250, 36));
  field->borderStyle = TextBorderStyle::RoundedRect;
  field->setPlaceholder("输入代码或拼音首字母");
  w.addSubview(field);
  auto sw = std::make_shared<Switch>(Rect(300, 527, 0, 0));
  sw->setOn(true);
  w.addSubview(sw);
  auto slider = std::make_shared<Slider>(Rect(15, 575, 345, 30));
  slider->setValue(0.6);
  w.addSubview(slider);

  auto tip = label("委托已提交，请稍候查询成交 (Order sent)", Rect(40, 615, 295, 40), regular, Color::white(),
                   cg::TextAlignment::Center);
  tip->setNumberOfLines(0);
  tip->setBackgroundColor(Color(0, 0, 0, 0.75));
  tip->layer()->setCornerRadius(8);
  tip->setClipsToBounds(true);
  tip->setAdjustsFontSizeToFitWidth(true);
  w.addSubview(tip);
}

}  // namespace

TEST(Render, SampleScreenToPngAndProbePixels) {
  uitest::Screen s;
  buildSample(*s.window);
  auto path = kvx::testing::appHome() / "ui_sample.png";
  // Stops the test if writing fails, so the probes below never read an image left by an earlier
  // run.
  ASSERT_TRUE(s.driver.writeScreenPNG(path.string(), 2));
  auto png = cg::Image::fromFile(path.string());
  ASSERT_TRUE(png);
  // A screen of 375 by 667 points at two pixels a point.
  EXPECT_EQ(png->pixelWidth(), 750);
  EXPECT_EQ(png->pixelHeight(), 1334);
  // Takes points and truncates to a pixel: 15.2 becomes 30.4 and then pixel 30, the first column
  // of the buy button.
  auto at = [&](double x, double y) { return png->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  // The dashed grid line of the chart (y 330 + 60): on over 0-6, off over 6-10.
  double ly = 390;
  // The chart starts at x 15 and the pattern repeats every 10 points, so 3 and 13 fall on dashes,
  // 8 and 18 in gaps. The wide limits leave room for smoothed edges.
  EXPECT_LT(at(15 + 3, ly).r, 60);
  EXPECT_GT(at(15 + 8, ly).r, 200);
  EXPECT_LT(at(15 + 13, ly).r, 60);
  EXPECT_GT(at(15 + 18, ly).r, 200);
  // The gradient band's ends: yellow on the left, blue on the right.
  cg::Pixel left = at(16, 440), right = at(358, 440);
  // The probes lie 1 and 343 points into a band of 345, just inside the chart's border, so the
  // colours are nearly but not exactly the end colours.
  EXPECT_GT(left.r, 230);
  EXPECT_GT(left.g, 230);
  EXPECT_LT(left.b, 30);
  EXPECT_LT(right.r, 30);
  EXPECT_GT(right.b, 220);
  // The rounded corner of the buy button shows the window behind it, its middle is red.
  EXPECT_EQ(at(15.2, 465.2), (cg::Pixel{255, 255, 255, 255}));
  // An exact match, so this point must stay clear of the button's title; it lies 5 points below
  // the top edge.
  EXPECT_EQ(at(60, 470), (cg::Pixel{255, 54, 49, 255}));
  // The title bar is dark and its title is drawn in white somewhere in the middle.
  EXPECT_EQ(at(5, 5), (cg::Pixel{34, 35, 36, 255}));
  // Counts bright samples over 175 by 26 points instead of testing single ones, so the result does
  // not hang on the exact shape or place of a glyph.
  int bright = 0;
  for (int x = 100; x < 275; ++x)
    for (int y2 = 30; y2 < 56; ++y2) bright += at(x, y2).r > 200;
  EXPECT_GT(bright, 50);
}

TEST(Render, RoundedViewAloneHasClearCorners) {
  auto v = View::make(Rect(0, 0, 60, 40));
  v->setBackgroundColor(Color::rgb255(0, 140, 220));
  v->layer()->setCornerRadius(10);
  auto path = (kvx::testing::appHome() / "rounded.png").string();
  ASSERT_TRUE(v->renderToPNG(path, 2));
  auto png = cg::Image::fromFile(path);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->pixelWidth(), 120);
  // No window lies behind the view here, so a cut corner has alpha 0 instead of showing white.
  EXPECT_EQ(png->pixelAt(0, 0).a, 0);
  EXPECT_EQ(png->pixelAt(119, 79).a, 0);
  EXPECT_EQ(png->pixelAt(60, 40), (cg::Pixel{0, 140, 220, 255}));
  // The top edge is opaque at its middle: a radius of 10 points rounds only the first and last 20
  // of the 120 pixels.
  EXPECT_EQ(png->pixelAt(60, 0).a, 255);
}

TEST(Render, ShadowsOpacityAndHiddenViews) {
  auto root = View::make(Rect(0, 0, 100, 100));
  auto card = View::make(Rect(20, 20, 40, 40));
  card->setBackgroundColor(Color::white());
  card->layer()->setShadowOpacity(1);
  card->layer()->setShadowOffset({10, 10});
  // With no blur and full opacity the shadow is a hard black square from 30 to 70. The point (65,
  // 65) lies in it but outside the card, which ends at 60, so its colour can be tested exactly.
  card->layer()->setShadowRadius(0);
  root->addSubview(card);
  auto ghost = View::make(Rect(0, 0, 10, 10));
  ghost->setBackgroundColor(Color::red());
  ghost->setHidden(true);
  root->addSubview(ghost);
  auto half = View::make(Rect(80, 0, 20, 20));
  half->setBackgroundColor(Color::black());
  half->setAlpha(0.5);
  root->addSubview(half);
  auto bmp = root->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(65, 65), (cg::Pixel{0, 0, 0, 255}));  // shadow below and right
  EXPECT_EQ(bmp->pixelAt(40, 40), (cg::Pixel{255, 255, 255, 255}));
  // The root has no background, so alpha 0 here shows that the hidden red view drew nothing.
  EXPECT_EQ(bmp->pixelAt(5, 5).a, 0);
  // Half of 255 is 127.5, so rounding either way is accepted.
  EXPECT_NEAR(bmp->pixelAt(90, 10).a, 128, 1);
}
