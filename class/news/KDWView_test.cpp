// The KDW helpers on colours, labels, text views, buttons and images.
#include "KDWView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NewsTestSupport_test.h"
#include "graphics/Context.h"

namespace {

// The screen size is stored before ZFontSize is reset, so that nothing scaled afterwards still
// works from the previous screen. The function does not put the old screen back, so a test whose
// numbers depend on the scale sets its own screen first.
void kdwvtScreen(double w, double h) {
  dev::modifyFacts([w, h](dev::DeviceFacts& f) { f.screenSize = {w, h}; });
  ZFontSize::resetForTests();
}

// Components come from divisions such as 0x66 / 255, so they are compared within 1e-6 rather than
// for equality. Alpha counts too: a clear colour does not match an opaque one with the same red,
// green and blue.
bool kdwvtSameColor(const cg::Color& a, const cg::Color& b) {
  return std::fabs(a.r - b.r) < 1e-6 && std::fabs(a.g - b.g) < 1e-6 && std::fabs(a.b - b.b) < 1e-6 &&
         std::fabs(a.a - b.a) < 1e-6;
}

// A picture of two colours: the left (or top) half red, the other blue.
cg::ImagePtr kdwvtHalves(double w, double h, bool sideBySide) {
  cg::BitmapContext ctx({w, h}, 1, false);
  // The two rectangles meet at half the size without a gap: for 200 x 100 side by side, red covers
  // x from 0 to 100 and blue from 100 to 200.
  ctx.setFillColor(cg::Color::red());
  ctx.fillRect(sideBySide ? cg::Rect(0, 0, w / 2, h) : cg::Rect(0, 0, w, h / 2));
  ctx.setFillColor(cg::Color::blue());
  ctx.fillRect(sideBySide ? cg::Rect(w / 2, 0, w / 2, h) : cg::Rect(0, h / 2, w, h / 2));
  return ctx.makeImage();
}

// The wide limits leave room for small shifts from scaling. A half-and-half blend of red and blue,
// near 128 in both channels, passes neither check.
bool kdwvtRed(const cg::Pixel& p) { return p.r > 200 && p.g < 50 && p.b < 50; }
bool kdwvtBlue(const cg::Pixel& p) { return p.b > 200 && p.r < 50 && p.g < 50; }

TEST(KDWColor, HexTexts) {
  const cg::Color grey(0x66 / 255.0f, 0x66 / 255.0f, 0x7a / 255.0f, 1);
  // The table fixes the accepted form: white space around the text is ignored, then exactly six
  // digits must be left once the prefix is gone. "0X#66667a" passes and "#0X66667a" does not, so
  // "0X" comes off before "#" and neither is looked for again. Three-digit and eight-digit forms
  // give the clear colour.
  struct Case {
    const char* text;
    bool colour;  // else the clear colour
  } cases[] = {
      {"#66667a", true},   {"66667A", true},     {" 0X66667a ", true}, {"0x66667A\n", true},
      {"", false},         {"#fff", false},      {"fff", false},       {"#12345", false},
      {"12345", false},    {"#66667a80", false}, {"66667a80", false},  {"##66667a", false},
      {"0X#66667a", true}, {"#0X66667a", false},
  };
  for (const auto& c : cases) {
    cg::Color got = ColorWithHexString(c.text);
    EXPECT_TRUE(kdwvtSameColor(got, c.colour ? grey : cg::Color::clear())) << "'" << c.text << "'";
  }
  // A pair that does not read as hex counts as 0; the alpha is the caller's.
  EXPECT_TRUE(kdwvtSameColor(ColorWithHexString("GG6667", 0.5), cg::Color(0, 0x66 / 255.0f, 0x67 / 255.0f, 0.5)));
  EXPECT_TRUE(kdwvtSameColor(ColorWithHexString("f4ce46"), cg::Color::rgb255(0xf4, 0xce, 0x46)));
}

TEST(KDWLabel, NonEffectiveTextIsLeftAlone) {
  for (const char* text : {"", "(null)", "<null>"}) {
    // A fresh label for each text, so an attributed text found below can only come from the four
    // calls of this round.
    ui::Label label;
    label.setText(text);
    SetJustified(label);
    SetJustified_ParagraphSpace(label, 4);
    SetJustified_LineSpacing(label, 6, true);
    SetJustified_LineSpacing(label, 6, 1, 1, 2, 2, 1);
    EXPECT_FALSE(label.attributedText().has_value()) << text;
    EXPECT_EQ(label.text(), text);
  }
}

TEST(KDWLabel, JustifiedForms) {
  ui::Label label;
  label.setFont(cg::Font::systemFont(13));
  // Word wrapping is set first so that the change to tail truncation, checked at the end of this
  // block, is visible.
  label.setLineBreakMode(cg::LineBreakMode::WordWrap);
  label.setText("两行的说明文字");
  SetJustified_LineSpacing(label, 6, true);
  ASSERT_TRUE(label.attributedText());
  const auto& a = *label.attributedText();
  EXPECT_EQ(a.string(), "两行的说明文字");
  EXPECT_EQ(a.paragraphStyle().lineSpacing, 6);
  EXPECT_EQ(a.paragraphStyle().alignment, cg::TextAlignment::Justified);
  // The attribute has to be present and false; an absent underline would fail this comparison.
  EXPECT_EQ(a.attributesAt(0).underline, std::optional<bool>(false));
  EXPECT_EQ(a.attributesAt(0).font->pointSize(), 13);
  EXPECT_EQ(label.lineBreakMode(), cg::LineBreakMode::TruncateTail);

  SetJustified_LineSpacing(label, 4, false);
  EXPECT_EQ(label.attributedText()->paragraphStyle().alignment, cg::TextAlignment::Natural);
  SetJustified(label);
  // The label had spacing 4 before this call, so 3 is the value SetJustified brings itself, not
  // one left over.
  EXPECT_EQ(label.attributedText()->paragraphStyle().lineSpacing, 3);
  SetJustified_LineSpacing(label, 2, 5, 5, 10, 4, 2);
  const auto& p = label.attributedText()->paragraphStyle();
  EXPECT_EQ(p.lineSpacing, 2);
  EXPECT_EQ(p.firstLineHeadIndent, 10);
  EXPECT_EQ(p.headIndent, 4);
  EXPECT_EQ(p.alignment, cg::TextAlignment::Right);
}

TEST(KDWLabel, SetLabelText) {
  ui::Label label;
  // One colour is written with "#" and the other without; both must come out as ColorWithHexString
  // reads them.
  SetLabel_Text(label, "标题", 15, "#3b3a3e", "f4ce46", 4, 2, 1, 5);
  EXPECT_EQ(label.font().pointSize(), 15);  // unscaled
  EXPECT_TRUE(kdwvtSameColor(label.textColor(), ColorWithHexString("3b3a3e")));
  EXPECT_TRUE(kdwvtSameColor(*label.backgroundColor(), ColorWithHexString("f4ce46")));
  EXPECT_EQ(label.layer()->cornerRadius(), 4);
  EXPECT_TRUE(label.clipsToBounds());
  EXPECT_EQ(label.numberOfLines(), 2);
  EXPECT_EQ(label.textAlignment(), cg::TextAlignment::Center);
  ASSERT_TRUE(label.attributedText());
  EXPECT_EQ(label.attributedText()->paragraphStyle().lineSpacing, 5);
}

TEST(KDWLabel, ColourRangesOnlyWhenTheCountsMatch) {
  const cg::Color base = ColorWithHexString("66667a"), up = ColorWithHexString("de4332"),
                  down = ColorWithHexString("46a32d");
  ui::Label label;
  label.setText("涨幅+1.25%跌幅-0.40%");
  // Two ranges but one colour: no range is coloured, not even the first, yet the base colour and
  // the line spacing of 2 still apply to the whole text.
  SetTextMColor_BaseColor(label, base, 2, ns::Array{ns::Array{2, 6}, ns::Array{10, 6}}, {up});
  ASSERT_TRUE(label.attributedText());
  for (size_t i = 0; i < label.attributedText()->length(); ++i)
    EXPECT_TRUE(kdwvtSameColor(*label.attributedText()->attributesAt(i).foregroundColor, base)) << i;
  EXPECT_EQ(label.attributedText()->paragraphStyle().lineSpacing, 2);

  // The second range is given as texts, which must work like numbers. The text has 16 characters,
  // so a range of 99 from position 10 is cut to the 6 that remain, 10 to 15. The first range
  // covers 2 to 7, which is why 7 is coloured and 8 is not.
  SetTextMColor_BaseColor(label, base, 2, ns::Array{ns::Array{2, 6}, ns::Array{"10", "99"}}, {up, down});
  const auto& a = *label.attributedText();
  EXPECT_TRUE(kdwvtSameColor(*a.attributesAt(0).foregroundColor, base));
  EXPECT_TRUE(kdwvtSameColor(*a.attributesAt(2).foregroundColor, up));
  EXPECT_TRUE(kdwvtSameColor(*a.attributesAt(7).foregroundColor, up));
  EXPECT_TRUE(kdwvtSameColor(*a.attributesAt(8).foregroundColor, base));
  EXPECT_TRUE(kdwvtSameColor(*a.attributesAt(15).foregroundColor, down));  // cut to the text

  // No ranges: the base colour alone.
  SetTextMColor_BaseColor(label, base, 0, ns::Array{}, {});
  EXPECT_TRUE(kdwvtSameColor(*label.attributedText()->attributesAt(3).foregroundColor, base));
}

TEST(KDWLabel, SizesFollowTheirScale) {
  // A 414-point-wide screen of a height outside the phone list: width factor 1.104,
  // height factor 1, so the two scales part.
  kdwvtScreen(414, 896);
  ui::Label label;
  label.setText("价格12.50");
  // Sizes may be numbers or texts, one for each range. They follow the width factor, while
  // setFont_Size further down follows the height factor.
  SetTextMColor_BaseColor(label, cg::Color::black(), 0, ns::Array{ns::Array{0, 2}, ns::Array{2, 5}},
                          {cg::Color::red(), cg::Color::blue()}, ns::Array{20, "14.5"});
  const auto& a = *label.attributedText();
  EXPECT_EQ(a.attributesAt(0).font->pointSize(), 22);  // 20 x 1.104
  EXPECT_EQ(a.attributesAt(3).font->pointSize(), 16);  // 14.5 x 1.104
  // Font sizes that do not match the ranges: colours and sizes both left out.
  SetTextMColor_BaseColor(label, cg::Color::black(), 0, ns::Array{ns::Value(ns::Array{0, 2})}, {cg::Color::red()},
                          ns::Array{20, 30});
  EXPECT_TRUE(kdwvtSameColor(*label.attributedText()->attributesAt(0).foregroundColor, cg::Color::black()));

  setFont_Size(label, 20);
  EXPECT_EQ(label.font().pointSize(), 20);  // height-scaled: factor 1 here
  ui::Button button;
  setFont_Size(button, 20);
  EXPECT_EQ(button.titleLabel()->font().pointSize(), 20);
  kdwvtScreen(414, 736);
  setFont_Size(label, 16);
  // The helper that left 20 unscaled on the previous screen now enlarges 16, so the factor is
  // taken from the screen just set.
  EXPECT_EQ(label.font().pointSize(), 18);
}

TEST(KDWLabel, PrefixColourAndDashes) {
  ui::Label label;
  label.setText("12%");
  SetPrefixTextColor(label, cg::Color::red(), 4);
  // The prefix of 4 is longer than the three characters of "12%", so the label is left without an
  // attributed text instead of being coloured as far as it goes.
  EXPECT_FALSE(label.attributedText().has_value());
  SetPrefixTextColor(label, cg::Color::red(), 2);
  ASSERT_TRUE(label.attributedText());
  EXPECT_TRUE(kdwvtSameColor(*label.attributedText()->attributesAt(1).foregroundColor, cg::Color::red()));
  EXPECT_FALSE(label.attributedText()->attributesAt(2).foregroundColor.has_value());

  // The dashes replace an empty text; a label that has one keeps it.
  setTextWith__(label);
  EXPECT_EQ(label.text(), "12%");
  ui::Label empty;
  setTextWith__(empty);
  EXPECT_EQ(empty.text(), "--");
}

TEST(KDWTextView, LineSpacing) {
  ui::TextView view;
  view.setText("正文");
  // The view's own colour must be carried into the attributed text, where it is read back below.
  view.textColor = cg::Color::red();
  SetJustified_LineSpacing(view, 7);
  ASSERT_TRUE(view.attributedText());
  EXPECT_EQ(view.attributedText()->paragraphStyle().lineSpacing, 7);
  EXPECT_TRUE(kdwvtSameColor(*view.attributedText()->attributesAt(0).foregroundColor, cg::Color::red()));
}

TEST(KDWImage, ScalingSizes) {
  auto wide = cg::Image::withColor(cg::Color::red(), {200, 100});
  auto tall = cg::Image::withColor(cg::Color::red(), {50, 200});
  auto small = cg::Image::withColor(cg::Color::red(), {50, 50});
  // Width decides the scale. 200 x 100 is halved to 100 x 50, while 50 x 200, too tall for the
  // target, is doubled to width 100 and ends up 400 high, beyond the target height. A picture that
  // fits both ways is not enlarged.
  struct Case {
    cg::ImagePtr image;
    cg::Size target, result;
  } cases[] = {
      {wide, {100, 100}, {100, 50}},
      {tall, {100, 100}, {100, 400}},
      {small, {100, 100}, {50, 50}},
  };
  for (const auto& c : cases) {
    auto out = scaleFromImage(c.image, c.target);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), c.result);
  }
  EXPECT_EQ(scaleFromImage(small, {100, 100}), small);  // the same image
  // The sides are set independently here, so the proportions change; imageCompressWithImage keeps
  // them, 50 x 100 / 200 = 25.
  EXPECT_EQ(scaleToSize(wide, {30, 70})->size(), (cg::Size{30, 70}));
  EXPECT_EQ(imageCompressWithImage(wide, 50)->size(), (cg::Size{50, 25}));
  EXPECT_EQ(scaleFromImage(nullptr, {1, 1}), nullptr);
  auto jpeg = DataWithImage(wide, 0.8f);
  // The length is asserted first because the next lines index the data. A JPEG stream starts with
  // the bytes FF D8.
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
}

TEST(KDWImage, ScaleAndCrop) {
  // The larger of the two side ratios is the factor, and the overflow is split evenly. For 100 x
  // 50 into 300 x 300 the ratios are 3 and 6, so 600 x 300 is drawn and x starts at (300 - 600) /
  // 2 = -150.
  struct Geometry {
    cg::Size image, target;
    cg::Rect drawn;
  } rects[] = {
      {{200, 100}, {100, 100}, {-50, 0, 200, 100}},
      {{100, 200}, {100, 100}, {0, -50, 100, 200}},
      {{100, 100}, {100, 100}, {0, 0, 100, 100}},
      {{50, 50}, {100, 100}, {0, 0, 100, 100}},
      {{100, 50}, {300, 300}, {-150, 0, 600, 300}},
  };
  for (const auto& g : rects) EXPECT_EQ(scaleAndCropRect(g.image, g.target), g.drawn);

  // The middle of the picture shows: half of each colour.
  auto across = imageByScalingAndCroppingForSize(kdwvtHalves(200, 100, true), {100, 100});
  ASSERT_TRUE(across);
  EXPECT_EQ(across->size(), (cg::Size{100, 100}));
  // The seam at x = 100 of the source lands at 100 - 50 = 50, so 45 and 55 lie close on either
  // side of it and show that the crop is centred.
  EXPECT_TRUE(kdwvtRed(across->pixelAt(10, 50)));
  EXPECT_TRUE(kdwvtRed(across->pixelAt(45, 50)));
  EXPECT_TRUE(kdwvtBlue(across->pixelAt(55, 50)));
  EXPECT_TRUE(kdwvtBlue(across->pixelAt(90, 50)));
  auto down = imageByScalingAndCroppingForSize(kdwvtHalves(100, 200, false), {100, 100});
  // Red must stay on top, so this also catches a picture drawn upside down.
  EXPECT_TRUE(kdwvtRed(down->pixelAt(50, 10)));
  EXPECT_TRUE(kdwvtBlue(down->pixelAt(50, 90)));
}

}  // namespace
