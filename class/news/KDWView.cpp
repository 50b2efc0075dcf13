/*
 * Styles labels, text views and buttons and makes resized images, through free functions that hold
 * no state of their own and take scaled font sizes from the shared ZFontSize. The functions that
 * set line spacing read the current text, build a new attributed text with one paragraph style and
 * install it, so text and font must be set before them, and ranges coloured earlier are lost.
 * SetPrefixTextColor instead adds to the attributed text already there. The image functions work
 * out a size or rectangle and leave the drawing to one helper, which gives null for a missing
 * image or an empty size.
 */
#include "KDWView.h"

#include <algorithm>
#include <cctype>

#include "KDWString.h"
#include "ZFontSize.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Text.h"

namespace {

// Numbers 0 to 4 are cast straight to the enum, so this range has to stay in step with its values;
// anything else, such as -1 or 5, becomes Left.
cg::TextAlignment kdwvAlignment(int64_t a) {
  return a >= 0 && a <= 4 ? static_cast<cg::TextAlignment>(a) : cg::TextAlignment::Left;
}

// Reads upper-case digits only, so the caller must convert the case first. "F4" gives 15 * 16 + 4
// = 244; one bad character makes the whole pair 0, not just its own digit.
int kdwvHexPair(std::string_view pair) {
  int v = 0;
  for (char c : pair) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return 0;  // a pair that does not read as hex counts as 0
    }
    v = v * 16 + d;
  }
  return v;
}

// Installs the label's text as attributed text under one paragraph style, underline off
// and tail truncation.
void kdwvInstall(ui::Label& label, const cg::ParagraphStyle& paragraph, std::optional<cg::Font> font) {
  cg::TextAttributes whole;
  whole.underline = false;
  if (font) whole.font = *font;
  // Only the plain characters are taken from the label, so colours of earlier ranges do not carry
  // over.
  cg::AttributedString text(label.text(), whole, paragraph);
  label.setLineBreakMode(cg::LineBreakMode::TruncateTail);
  label.setAttributedText(std::move(text));
}

cg::ParagraphStyle kdwvSpacing(double lineSpacing) {
  cg::ParagraphStyle p;
  p.lineSpacing = lineSpacing;
  p.lineBreakMode = cg::LineBreakMode::TruncateTail;
  return p;
}

cg::ImagePtr kdwvDraw(const cg::ImagePtr& image, cg::Size size, const cg::Rect& where) {
  // The form !(x > 0) also refuses NaN, which fails every comparison, along with zero and negative
  // sizes.
  if (!image || !(size.width > 0) || !(size.height > 0)) return nullptr;
  cg::BitmapContext ctx(size, 1, false);
  // The rectangle may reach outside the bitmap; what lies beyond the edges is lost, and
  // scaleAndCropRect relies on this for its crop.
  ctx.drawImage(*image, where);
  return ctx.makeImage();
}

void kdwvColorRanges(ui::Label& label, const cg::Color& base, double lineSpacing, const ns::Array& ranges,
                     const std::vector<cg::Color>& colors, const ns::Array* fontSizes) {
  cg::TextAttributes whole;
  whole.foregroundColor = base;
  whole.font = label.font();
  whole.underline = false;
  cg::ParagraphStyle p;
  p.lineSpacing = lineSpacing;
  p.lineBreakMode = cg::LineBreakMode::TruncateTail;
  cg::AttributedString text(label.text(), whole, p);
  const size_t length = text.length();
  // The lists are used together by index, so a difference in length drops all the ranges; the base
  // style is still installed below.
  const bool matched = !ranges.empty() && ranges.size() == colors.size() &&
                       (!fontSizes || fontSizes->size() == ranges.size());
  if (matched) {
    for (size_t i = 0; i < ranges.size(); ++i) {
      const ns::Value& r = ranges[i];
      int64_t location = r.at(0).integerValue(), count = r.at(1).integerValue();
      // The signs are checked before the casts, as a negative number would turn into a huge
      // size_t. A range that starts at or after the end is skipped, and the others still apply.
      if (location < 0 || count <= 0 || static_cast<size_t>(location) >= length) continue;
      // Comparing with the space left avoids the sum location + count, which could overflow. In a
      // text of 5, the range [3, 10] is cut to 2 characters.
      const size_t n = std::min(static_cast<size_t>(count), length - static_cast<size_t>(location));
      cg::TextAttributes a;
      a.foregroundColor = colors[i];
      if (fontSizes)
        a.font = cg::Font::systemFont(ZFontSize::shareZFontSize()->autoScaleW((*fontSizes)[i].doubleValue()));
      text.addAttributes(a, static_cast<size_t>(location), n);
    }
  }
  label.setLineBreakMode(cg::LineBreakMode::TruncateTail);
  label.setAttributedText(std::move(text));
}

}  // namespace

// --- colours -----------------------------------------------------------------------------

cg::Color ColorWithHexString(std::string_view hex) { return ColorWithHexString(hex, 1); }

cg::Color ColorWithHexString(std::string_view hex, double alpha) {
  std::string s = removeWhiteSpacesFromString(hex);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which bytes of non-ASCII text can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s.size() < 6) return cg::Color::clear();
  // The order of the two prefixes matters: "0X#F4CE46" loses both and is read, while "#0XF4CE46"
  // loses only the "#", keeps eight characters and gives the clear colour.
  if (s.rfind("0X", 0) == 0) s.erase(0, 2);
  if (s.rfind("#", 0) == 0) s.erase(0, 1);
  if (s.size() != 6) return cg::Color::clear();
  // Takes the pair at the given position to the range 0 to 1, in single precision before it is
  // widened: "F4" is 244 / 255, about 0.957.
  auto component = [&](size_t at) {
    return static_cast<double>(static_cast<float>(kdwvHexPair(std::string_view(s).substr(at, 2))) / 255.0f);
  };
  return cg::Color(component(0), component(2), component(4), alpha);
}

// --- labels ------------------------------------------------------------------------------

void SetJustified(ui::Label& label) {
  if (!isEffective(label.text())) return;
  kdwvInstall(label, kdwvSpacing(3), std::nullopt);
}

void SetJustified_ParagraphSpace(ui::Label& label, int64_t paragraphSpacing) {
  // The toolkit's paragraph style has no paragraph spacing; these labels hold one
  // paragraph, where it shows nothing.
  (void)paragraphSpacing;
  SetJustified(label);
}

void SetJustified_LineSpacing(ui::Label& label, float lineSpacing, bool isAlignmentJustified) {
  if (!isEffective(label.text())) return;
  cg::ParagraphStyle p = kdwvSpacing(lineSpacing);
  if (isAlignmentJustified) p.alignment = cg::TextAlignment::Justified;
  // The label's own font goes into the attributes, so a size set before this call is kept;
  // SetJustified passes no font.
  kdwvInstall(label, p, label.font());
}

void SetJustified_LineSpacing(ui::Label& label, double lineSpacing, double paragraphSpacing,
                              double paragraphSpacingBefore, double firstLineHeadIndent, double headIndent,
                              int64_t textAlignment) {
  if (!isEffective(label.text())) return;
  (void)paragraphSpacing;  // one paragraph: see SetJustified_ParagraphSpace
  (void)paragraphSpacingBefore;
  cg::ParagraphStyle p = kdwvSpacing(lineSpacing);
  p.firstLineHeadIndent = firstLineHeadIndent;
  p.headIndent = headIndent;
  p.alignment = kdwvAlignment(textAlignment);
  kdwvInstall(label, p, std::nullopt);
}

void SetLabel_Text(ui::Label& label, const std::string& text, float fontSize, std::string_view textColorHex,
                   std::string_view backgroundColorHex, float cornerRadius, int64_t numberOfLines,
                   int64_t textAlignment, int64_t lineSpacing) {
  // Font and text come first because the last step reads both back from the label to build the
  // attributed text.
  label.setFont(cg::Font::systemFont(fontSize));
  label.setText(text);
  label.setTextColor(ColorWithHexString(textColorHex));
  label.setBackgroundColor(ColorWithHexString(backgroundColorHex));
  label.layer()->setCornerRadius(cornerRadius);
  label.setClipsToBounds(true);
  label.setTextAlignment(kdwvAlignment(textAlignment));
  // The count is limited before it is narrowed to int: a negative one becomes 0 and a very large
  // one INT32_MAX, where a bare cast could change the value.
  label.setNumberOfLines(static_cast<int>(std::clamp<int64_t>(numberOfLines, 0, INT32_MAX)));
  // A text that is not effective ends this step early, so such a label keeps the plain text and
  // settings from above.
  SetJustified_LineSpacing(label, static_cast<float>(lineSpacing), false);
}

void setFont_Size(ui::Label& label, float designSize) {
  label.setFont(cg::Font::systemFont(ZFontSize::shareZFontSize()->getFontSize(designSize)));
}

void SetPrefixTextColor(ui::Label& label, const cg::Color& color, int64_t count) {
  // Starting from a copy of the attributed text keeps line spacing and colours set earlier; the
  // plain text serves only when there is none.
  cg::AttributedString text = label.attributedText() ? *label.attributedText() : cg::AttributedString(label.text());
  // The negative case is tested first, since the cast would make it huge. A count equal to the
  // length is allowed and colours the whole text.
  if (count < 0 || text.length() < static_cast<size_t>(count)) return;
  cg::TextAttributes a;
  a.foregroundColor = color;
  text.addAttributes(a, 0, static_cast<size_t>(count));
  label.setAttributedText(std::move(text));
}

void SetTextMColor_BaseColor(ui::Label& label, const cg::Color& base, double lineSpacing, const ns::Array& ranges,
                             const std::vector<cg::Color>& colors) {
  kdwvColorRanges(label, base, lineSpacing, ranges, colors, nullptr);
}

void SetTextMColor_BaseColor(ui::Label& label, const cg::Color& base, double lineSpacing, const ns::Array& ranges,
                             const std::vector<cg::Color>& colors, const ns::Array& fontSizes) {
  kdwvColorRanges(label, base, lineSpacing, ranges, colors, &fontSizes);
}

void setTextWith__(ui::Label& label) {
  // Only a text of no characters is replaced; a single space stays as it is.
  if (label.text().empty()) label.setText("--");
}

// --- text view and button ----------------------------------------------------------------

void SetJustified_LineSpacing(ui::TextView& view, float lineSpacing) {
  // Colour and font are copied from the view into the new text. Unlike the label forms, this one
  // has no test for an effective text, so an empty view also gets the style.
  cg::TextAttributes whole;
  whole.foregroundColor = view.textColor;
  whole.font = view.font();
  cg::ParagraphStyle p;
  p.lineSpacing = lineSpacing;
  view.setAttributedText(cg::AttributedString(view.text(), whole, p));
}

void setFont_Size(ui::Button& button, float designSize) {
  if (ui::Label* title = button.titleLabel())
    title->setFont(cg::Font::systemFont(ZFontSize::shareZFontSize()->getFontSize(designSize)));
}

// --- images ------------------------------------------------------------------------------

cg::ImagePtr scaleFromImage(const cg::ImagePtr& image, cg::Size size) {
  if (!image) return nullptr;
  const cg::Size s = image->size();
  // An image that fits is returned as the same object, not a copy. This test also keeps a zero
  // width out of the division below.
  if (s.width <= 0 || s.height <= 0 || (s.width <= size.width && s.height <= size.height)) return image;
  // The width alone sets the factor: 400 x 300 for a target of 200 x 100 gives 0.5 and an image of
  // 200 x 150.
  const double factor = size.width / s.width;
  const cg::Size out{s.width * factor, s.height * factor};
  return kdwvDraw(image, out, cg::Rect({0, 0}, out));
}

cg::ImagePtr scaleToSize(const cg::ImagePtr& image, cg::Size size) {
  // Width and height are stretched separately, so the aspect ratio changes when the target's
  // differs.
  return kdwvDraw(image, size, cg::Rect({0, 0}, size));
}

cg::Rect scaleAndCropRect(cg::Size image, cg::Size target) {
  if (image == target || image.width <= 0 || image.height <= 0) return cg::Rect({0, 0}, target);
  const double wf = target.width / image.width, hf = target.height / image.height;
  // The larger factor covers the target both ways. For 100 x 50 into 60 x 60 the factors are 0.6
  // and 1.2, so the image is drawn at 120 x 60 from x = -30, and 30 points are cut on each side.
  const double scale = std::max(wf, hf);
  const cg::Size drawn{image.width * scale, image.height * scale};
  cg::Point origin{0, 0};
  if (wf > hf) origin.y = (target.height - drawn.height) * 0.5;
  if (hf > wf) origin.x = (target.width - drawn.width) * 0.5;
  return cg::Rect(origin, drawn);
}

cg::ImagePtr imageByScalingAndCroppingForSize(const cg::ImagePtr& image, cg::Size target) {
  if (!image) return nullptr;
  return kdwvDraw(image, target, scaleAndCropRect(image->size(), target));
}

cg::ImagePtr imageCompressWithImage(const cg::ImagePtr& image, double width) {
  if (!image || image->size().width <= 0) return nullptr;
  // The height follows the width: 200 x 100 at width 50 becomes 50 x 25. The check above keeps the
  // divisor positive, and a width of 0 or less ends as null in kdwvDraw.
  const cg::Size out{width, image->size().height * width / image->size().width};
  return kdwvDraw(image, out, cg::Rect({0, 0}, out));
}

ns::Data DataWithImage(const cg::ImagePtr& image, float ratio) {
  if (!image) return {};
  // A quality outside the range is moved to the nearer end, so 1.5 counts as 1.
  return image->jpegData(std::clamp(static_cast<double>(ratio), 0.0, 1.0));
}
