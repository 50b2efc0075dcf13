#pragma once
// Text measurement, layout and drawing with pango: one-line sizes, bounding sizes within a
// box (wrapping by words or characters, truncation at the head, middle or tail), attributed
// text, and shrink-to-fit. Results depend only on the installed fonts. The measuring
// functions answer plain texts in one font from cached glyph advances without a layout
// (TextMeasure.h), to the same pango unit.
//
// Any thread: pango contexts and caches are per thread; a TextLayout or AttributedString is
// used by one thread at a time.
//
//   cg::Font f = cg::Font::systemFont(14);
//   cg::Size one = cg::sizeWithFont("浦发银行", f);
//   cg::TextLayout news("沪指午后翻红，券商板块领涨", f);
//   news.setWidth(120);
//   news.setMaxLines(2);
//   news.setLineBreakMode(cg::LineBreakMode::TruncateTail);
//   bool cut = news.isTruncated();
//   news.draw(ctx, cg::Point(15, 10), cg::Color::black());
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Color.h"
#include "Font.h"
#include "Geometry.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace cg {

class Context;

// Numbered as the platform numbers them.
enum class LineBreakMode { WordWrap = 0, CharWrap = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4, TruncateMiddle = 5 };
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double lineSpacing = 0;
  double minimumLineHeight = 0;
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

class Image;

// A picture inline with the text (the platform's text attachment): it takes the place of
// one object replacement character (U+FFFC). Its bounds are in points relative to the
// baseline, y up, as the platform measures them: (0, -6, 25, 25) reaches 6 below the
// baseline. The identifier is the caller's own tag for the picture.
struct TextAttachment {
  std::shared_ptr<Image> image;  // nullptr: the place stays empty
  Rect bounds;
  std::string accessibilityIdentifier;
  // The caller's own object for the place (a view a label puts there); the layout only
  // keeps the place for it (TextLayout::attachmentRects says where).
  std::any content;
};

enum class TextVerticalAlignment { Top = 0, Center = 1, Bottom = 2 };
// Bounds (relative to the baseline, y up) of an inline object of that size in a line of the
// font: its top at the font's ascender, its middle at the middle of ascender and descender,
// or its bottom at the descender.
Rect attachmentBoundsAlignedToFont(Size size, const Font& font, TextVerticalAlignment alignment);

// Attributes of a run; unset ones take the defaults of the whole text.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<double> baselineOffset;  // points, positive raises
  std::optional<double> kern;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
  std::shared_ptr<const TextAttachment> attachment;
  // The caller's own attributes by name (the platform's custom attribute keys), any value;
  // the layout ignores them. Later runs win per name.
  std::map<std::string, std::any> custom;
};

// Text with runs of attributes over UTF-16 ranges (as the platform counts).
class AttributedString {
 public:
  struct Run {
    size_t location = 0;
    size_t length = 0;
    TextAttributes attributes;
  };
  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes whole = {}, ParagraphStyle p = {});

  const std::string& string() const { return text_; }
  size_t length() const;  // UTF-16 units
  void append(const std::string& text, const TextAttributes& attrs = {});
  // Appends the text with its own runs.
  void append(const AttributedString& s) { replaceCharacters(length(), 0, s); }
  // Appends U+FFFC carrying the attachment.
  void appendAttachment(std::shared_ptr<const TextAttachment> attachment);
  // The attachments in text order, each with its UTF-16 index.
  std::vector<std::pair<size_t, std::shared_ptr<const TextAttachment>>> attachments() const;
  void addAttributes(const TextAttributes& attrs, size_t location, size_t length);
  void setParagraphStyle(const ParagraphStyle& p) { paragraph_ = p; }
  const ParagraphStyle& paragraphStyle() const { return paragraph_; }
  const std::vector<Run>& runs() const { return runs_; }
  // The attributes in effect at a UTF-16 index (later runs win).
  TextAttributes attributesAt(size_t index) const;
  // The value of a custom attribute at a UTF-16 index, nullptr when unset there.
  const std::any* customAttributeAt(const std::string& name, size_t index) const;
  void addCustomAttribute(const std::string& name, std::any value, size_t location, size_t length);

  // The text of a UTF-16 range (clamped to the text).
  std::string substring(size_t location, size_t length) const;
  AttributedString attributedSubstring(size_t location, size_t length) const;
  // Replaces a UTF-16 range (clamped) by the given text, whose characters carry only its
  // own attributes; runs after the range move by the change of length.
  void replaceCharacters(size_t location, size_t length, const AttributedString& with);
  void insert(size_t index, const AttributedString& s) { replaceCharacters(index, 0, s); }

 private:
  // Joins neighbouring runs of the same attributes.
  void coalesceRuns();
  std::string text_;
  std::vector<Run> runs_;
  ParagraphStyle paragraph_;
};

// A laid-out text. Width 0 or less means unlimited (one line unless the text has breaks).
class TextLayout {
 public:
  TextLayout(const std::string& text, const Font& font);
  TextLayout(const AttributedString& text, const Font& defaultFont);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  void setWidth(double w);
  // Height limit: lines that do not fit whole are dropped (the last kept one ellipsized
  // under a truncating mode).
  void setHeight(double h);
  // 0 means no limit.
  void setMaxLines(int n);
  void setLineBreakMode(LineBreakMode m);
  void setAlignment(TextAlignment a);

  // Size of the laid-out lines kept, in points (fractions kept).
  Size size();
  int lineCount();
  // Lines before the height and line limits.
  int unlimitedLineCount();
  bool isTruncated();
  // The baseline of the first line from the top.
  double baseline();
  // Draws with the top-left of the layout box at p, in colour c (run colours win).
  void draw(Context& ctx, Point p, const Color& c);

  // One laid-out line, in layout coordinates (top-left of the layout box, y down).
  struct Line {
    Point origin;         // where the line starts, on its baseline
    double width = 0;     // typographic width
    double ascent = 0;    // above the baseline
    double descent = 0;   // below the baseline, positive
    size_t location = 0;  // its characters, UTF-16
    size_t length = 0;
    Rect rect() const { return Rect(origin.x, origin.y - ascent, width, ascent + descent); }
  };
  // The lines kept (after the height and line limits).
  std::vector<Line> lines();
  // The UTF-16 index of the character under the point; nullopt beside or between lines.
  std::optional<size_t> characterIndexAtPoint(Point p);
  // The UTF-16 index of the character of a kept line at an offset from the line's start
  // (clamped into the line); nullopt for a line that does not exist.
  std::optional<size_t> characterIndexInLine(size_t line, double x);
  // The rectangles a UTF-16 range covers, one a line it touches.
  std::vector<Rect> rectsForRange(size_t location, size_t length);
  // Where each UTF-16 boundary of a kept line lies, from the line's own start (its
  // alignment offset excluded): line length + 1 offsets, the first before its first
  // character, the last after its last (a surrogate pair's inner boundary at the pair's
  // start); empty for a line that does not exist. One layout answers every piece's width:
  // offsets[end] - offsets[start].
  std::vector<double> caretOffsets(size_t line);
  // Where each attachment of the kept lines lies: its UTF-16 index and its rectangle.
  std::vector<std::pair<size_t, Rect>> attachmentRects();

  PangoLayout* pangoLayout() { return layout_; }

 private:
  void apply();
  void drawAttachments(Context& ctx, PangoLayoutLine* line, double x, double baseline);
  PangoLayout* layout_;
  double width_ = 0, height_ = 0;
  int maxLines_ = 0;
  LineBreakMode mode_ = LineBreakMode::WordWrap;
  TextAlignment alignment_ = TextAlignment::Natural;
  double headIndent_ = 0;
  bool dirty_ = true;
  int keptLines_ = 0;
};

// One-line size (the platform's sizeWithFont:).
Size sizeWithFont(const std::string& text, const Font& font);
// Bounding size within a box (sizeWithFont:constrainedToSize:lineBreakMode:): wraps at the
// box width; only whole lines within the box height are counted.
Size sizeWithFont(const std::string& text, const Font& font, Size constrained, LineBreakMode mode);
Size boundingSize(const AttributedString& text, const Font& defaultFont, Size constrained);
// Shrinks the font until the one-line text fits the width, not below minimumSize.
// Returns the size used.
double shrinkFontSizeToFit(const std::string& text, const Font& font, double width, double minimumSize);
// Lines the text takes within the width.
int lineCount(const std::string& text, const Font& font, double width, LineBreakMode mode);
// Where each UTF-16 boundary of a one-paragraph text lies on its unwrapped line, as
// TextLayout::caretOffsets(0) answers, from the measuring cache without a layout; nullopt
// for a text that needs one (a line break, characters outside the plain set, ligatures).
std::optional<std::vector<double>> caretOffsetsOnOneLine(const std::string& text, const Font& font);

// A plain text laid out in a box (width and height 0: no limit; maxLines 0: any number),
// shared: the same text, font, box and modes give the same layout, so views made again
// with the texts of the ones before (a screen opened once more) lay none of them out
// again. Per thread, as the pango context the layouts belong to; kept until the thread's
// cache starts over (a holder keeps its own). Measure and draw it; do not change it.
std::shared_ptr<TextLayout> sharedTextLayout(const std::string& text, const Font& font, double width, double height,
                                             int maxLines, LineBreakMode mode, TextAlignment align);

// Drawing (NSString drawing): returns the size drawn.
Size drawText(Context& ctx, const std::string& text, Point p, const Font& font, const Color& color);
Size drawText(Context& ctx, const std::string& text, const Rect& r, const Font& font, const Color& color,
              LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment align = TextAlignment::Left);
Size drawAttributed(Context& ctx, const AttributedString& text, const Rect& r, const Font& defaultFont);
// One line at a point, shrinking to the width first (the platform's
// drawAtPoint:forWidth:withFont:minFontSize:actualFontSize:lineBreakMode:baselineAdjustment:).
Size drawTextFitting(Context& ctx, const std::string& text, Point p, double width, const Font& font,
                     double minFontSize, const Color& color, LineBreakMode mode, double* actualFontSize = nullptr);

// UTF-16 index to a byte offset in UTF-8 text (clamped to the end).
size_t utf16ToByteOffset(const std::string& text, size_t index16);
// Byte offset in UTF-8 text to its UTF-16 index (clamped to the end).
size_t byteOffsetToUtf16(const std::string& text, size_t byteOffset);

}  // namespace cg
