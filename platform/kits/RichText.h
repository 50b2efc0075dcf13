#pragma once
// The rich-text label component the messaging bubbles show their texts with: tappable
// highlighted runs (a colour, a pressed background and an action), inline views as
// attachments sized and aligned to a font, a layout made once for a container and reused
// for measuring and showing, and a label that draws a layout and hands taps on a
// highlighted run to the run's action.
//
// Promises: main thread only (the label's display is synchronous here; the asynchronous
// flag is kept for callers); a layout never changes after it is made; text is shown as it
// comes (no markup is read); a tap runs an action only when it begins and ends on the same
// highlighted run, and a touch that starts elsewhere climbs the responder chain as usual.
//
//   cg::AttributedString text("见 www.kvx.test", attrs);
//   kits::setTextHighlight(text, 2, 12, blue, cg::Color::white(0, 0.22),
//                          [](ui::View&, const cg::AttributedString& t, size_t at, size_t n, cg::Rect) {
//                            open(t.substring(at, n));
//                          });
//   text.append(kits::attachmentStringWithContent(faceView, ui::ContentMode::Center, {23, 23},
//                                                 cg::Font::systemFont(16), cg::TextVerticalAlignment::Center));
//   auto layout = kits::RichTextLayout::layoutWithContainer({{240, 1e9}}, text);
//   label->setTextLayout(layout);
//   label->setFrame({10, 10, layout->textBoundingSize().width, layout->textBoundingSize().height});
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Text.h"
#include "ui/View.h"

namespace kits {

// A tappable run: the action is given the label, the whole text, the run's UTF-16 range
// and the rectangle of the run's first line in the label.
struct RichTextHighlight {
  using TapAction = std::function<void(ui::View& containerView, const cg::AttributedString& text, size_t location,
                                       size_t length, cg::Rect rect)>;
  std::optional<cg::Color> pressedBackgroundColor;
  TapAction tapAction;
};
using RichTextHighlightPtr = std::shared_ptr<const RichTextHighlight>;

// The custom attribute that carries a highlight (its value is a RichTextHighlightPtr).
inline constexpr const char* kRichTextHighlightAttributeName = "RichTextHighlight";

// Colours the range and makes it one highlighted run with the pressed background and action.
void setTextHighlight(cg::AttributedString& text, size_t location, size_t length, std::optional<cg::Color> color,
                      std::optional<cg::Color> pressedBackgroundColor, RichTextHighlight::TapAction tapAction);
// The highlight at a UTF-16 index with the range of its run; nullptr where none is.
RichTextHighlightPtr textHighlightAt(const cg::AttributedString& text, size_t index, size_t* location = nullptr,
                                     size_t* length = nullptr);

// One attachment character that holds a view of the size, placed in the line as the
// alignment to the font says; the label shows the view there (content mode set on it).
cg::AttributedString attachmentStringWithContent(const ui::ViewPtr& content, ui::ContentMode contentMode, cg::Size size,
                                                 const cg::Font& alignToFont, cg::TextVerticalAlignment alignment);
// The view an attachment holds, nullptr for a picture attachment.
ui::ViewPtr attachmentContentView(const cg::TextAttachment& attachment);

// Where a text is laid out: a width (0 or less: unlimited) and a height, inset; rows
// beyond the maximum (0: none) are dropped.
struct RichTextContainer {
  cg::Size size;
  cg::EdgeInsets insets;
  int maximumNumberOfRows = 0;
  // Unset: the text's paragraph style says.
  std::optional<cg::LineBreakMode> lineBreakMode;
};

// A text laid out in a container, once. Coordinates are the container's (insets included).
class RichTextLayout {
 public:
  // Runs without a font take the platform's default (the system font of 12 points).
  static std::shared_ptr<RichTextLayout> layoutWithContainer(const RichTextContainer& container,
                                                             const cg::AttributedString& text);
  ~RichTextLayout();
  RichTextLayout(const RichTextLayout&) = delete;
  RichTextLayout& operator=(const RichTextLayout&) = delete;

  const cg::AttributedString& text() const { return text_; }
  const RichTextContainer& container() const { return container_; }
  // The laid-out lines with the insets (fractions kept); 0 x 0 for an empty text.
  cg::Size textBoundingSize() const { return bounding_; }
  std::vector<cg::TextLayout::Line> lines() const;
  std::optional<size_t> characterIndexAtPoint(cg::Point p) const;
  std::vector<cg::Rect> rectsForRange(size_t location, size_t length) const;
  std::vector<std::pair<size_t, cg::Rect>> attachmentRects() const;
  // Draws with the container's origin at p; runs without a colour take the given one.
  void draw(cg::Context& ctx, cg::Point p, const cg::Color& color) const;

 private:
  RichTextLayout(const RichTextContainer& container, const cg::AttributedString& text);
  cg::Point shift() const { return cg::Point(container_.insets.left, container_.insets.top); }
  RichTextContainer container_;
  cg::AttributedString text_;
  std::unique_ptr<cg::TextLayout> layout_;
  cg::Size bounding_;
};
using RichTextLayoutPtr = std::shared_ptr<RichTextLayout>;

// Shows a layout (or lays its own text out in its bounds), the attachment views in their
// places, and runs the action of a highlighted run tapped.
class RichTextLabel : public ui::View {
 public:
  explicit RichTextLabel(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "RichTextLabel"; }

  // A layout made by the caller, shown as it is; the label's own text settings then do not apply.
  void setTextLayout(RichTextLayoutPtr layout);
  const RichTextLayoutPtr& textLayout() const { return layout_; }
  // Laid out in the label's bounds with its settings (again when they change).
  void setAttributedText(const cg::AttributedString& text);
  void setText(const std::string& text);
  const cg::AttributedString& attributedText() const;

  const cg::Font& font() const { return font_; }
  void setFont(const cg::Font& f);
  const cg::Color& textColor() const { return textColor_; }
  void setTextColor(const cg::Color& c);
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  cg::LineBreakMode lineBreakMode() const { return mode_; }
  void setLineBreakMode(cg::LineBreakMode m);
  cg::TextVerticalAlignment textVerticalAlignment() const { return vertical_; }
  void setTextVerticalAlignment(cg::TextVerticalAlignment a);
  bool displaysAsynchronously = false;

  // The highlighted run a touch holds now (pressed), if any.
  std::optional<std::pair<size_t, size_t>> pressedRange() const { return pressed_; }
  // Where the layout's origin sits in the label (vertical alignment applied).
  cg::Point textOrigin() const;

  void setFrame(const cg::Rect& f) override;
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;
  cg::Size sizeThatFits(cg::Size size) const override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) override;

 private:
  RichTextLayoutPtr ownLayout(double width) const;
  void relayout();
  void placeAttachments();
  std::optional<std::pair<size_t, size_t>> highlightRangeAt(cg::Point p, RichTextHighlightPtr* highlight) const;
  RichTextLayoutPtr layout_;
  bool ownText_ = false;
  cg::AttributedString text_;
  cg::Font font_ = cg::Font::systemFont(17);
  cg::Color textColor_ = cg::Color::black();
  int lines_ = 1;
  cg::LineBreakMode mode_ = cg::LineBreakMode::TruncateTail;
  cg::TextVerticalAlignment vertical_ = cg::TextVerticalAlignment::Center;
  std::vector<ui::ViewPtr> attachmentViews_;
  std::optional<std::pair<size_t, size_t>> pressed_;
  RichTextHighlightPtr pressedHighlight_;
  bool tracking_ = false;
};
using RichTextLabelPtr = std::shared_ptr<RichTextLabel>;

}  // namespace kits
