/*
 * Builds the label blocks of the news pages and holds a few helpers for names, identifiers,
 * screenshots and gestures. For each block one layout function works out the frames, and both the
 * view builder and the height function call it, so a height can be had without making views and
 * comes from the same arithmetic. Long content is cut into lines by WrapLines, which measures the
 * text, and the author tags follow the last line. Gaps and paddings depend on the shared
 * ZFontSize, so a height holds just for the screen it was worked out on. The gesture handlers keep
 * no state: they apply each change to the view and reset the recognizer.
 */
#include "ZCommon.h"

#include "kits/WebImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "JQImageHelper.h"
#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "graphics/Context.h"
#include "ui/Controls.h"
#include "ui/RotationGesture.h"
#include "ui/Window.h"

namespace {

// Scales a length to the screen's width. Gaps, paddings and the difference between the two font
// sizes go through it; the width, font size and line space a caller passes to blocks 1 and 2 are
// used as they are.
double zcS(double n) { return ZFontSize::shareZFontSize()->autoScaleW(n); }

float zcWidth(std::string_view text, double height, double fontSize) {
  return GetWidth_WithHeight(text, static_cast<float>(height), static_cast<float>(fontSize));
}

// One label of a block: its frame and text, and which kind it is.
enum class ZcKind { Content, Author, Tag };
struct ZcItem {
  cg::Rect frame;
  std::string text;
  ZcKind kind;
};
// What a layout function hands over: the labels in the order they are added, so a later one lies
// above an earlier one, and the height they take up.
struct ZcLayout {
  std::vector<ZcItem> items;
  double height = 0;
};

// Content with the author's outlined tag behind it. With a scale of 1, w 345, f 15, s 5, a content
// width of 200 and an author text of 44: aw is 50, 3 + 200 + 50 = 253 fits, so the tag stands at x
// 203 on the one line and the height is 15.
ZcLayout zcBlock1(std::string_view content, std::string_view author, double w, double f, double s) {
  ZcLayout out;
  const double g = zcS(3), p = zcS(6), fa = f - zcS(4);
  const double tw = zcWidth(content, f + 2, f);
  const bool hasAuthor = !author.empty();
  // Without an author both this width and the gap drop out, so content that fits w exactly still
  // stays on one line.
  const double aw = hasAuthor ? zcWidth(author, f, fa) + p : 0;
  if (w >= (hasAuthor ? g : 0) + tw + aw) {
    // The label takes the full width w and not the text's width, so the author's frame overlaps
    // it. The author is added after it and lies on top.
    out.items.push_back({cg::Rect(0, 0, w, f), std::string(content), ZcKind::Content});
    if (hasAuthor) out.items.push_back({cg::Rect(tw + g, 0, aw, f + 0.5), std::string(author), ZcKind::Author});
    out.height = f;
    return out;
  }
  auto lines = ZCommon::WrapLines(content, w, w, static_cast<float>(f), static_cast<float>(f + 2));
  // WrapLines gives no lines for empty content. This one empty line keeps lines.back() below valid
  // and gives the author a line to stand on.
  if (lines.empty()) lines.push_back({});
  double y = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Rows are f + s apart. After the loop y is the top of the last row, which the author's place
    // and the total height build on.
    y = static_cast<double>(k) * (f + s);
    out.items.push_back({cg::Rect(0, y, w, f),
                          std::string(content.substr(lines[k].begin, lines[k].end - lines[k].begin)),
                          ZcKind::Content});
  }
  if (hasAuthor) {
    const double lw = lines.back().width;
    // The tag joins the last line if it fits. With w 345 and aw 50, a last line of 260 needs 313
    // and puts the tag at x 263; a last line of 300 would need 353, so the tag starts a row of its
    // own.
    if (w >= g + aw + lw) {
      out.items.push_back({cg::Rect(g + lw, y, aw, f + 0.5), std::string(author), ZcKind::Author});
    } else {
      y += f + s;
      out.items.push_back({cg::Rect(0, y, aw, f + 0.5), std::string(author), ZcKind::Author});
    }
  }
  // The half point makes room for the author's label, which is f + 0.5 high. Two rows of 15 with a
  // space of 5 give 20 + 15 + 0.5 = 35.5. The one-line case above returns plain f.
  out.height = y + f + 0.5;
  return out;
}

// A filled tag, the content after it and any number of author tags. With a scale of 1, w 345, f
// 15, a tag of 28, content of 200 and two authors of 28: the content starts at 31, the authors at
// 234 and 265, and 31 + 200 + 62 = 293 fits on one line.
ZcLayout zcBlock2(double w, std::string_view xt, std::string_view content, double f, double s,
                  const std::vector<std::string>& authors) {
  ZcLayout out;
  const double g = zcS(3), p = zcS(6), fs = f - zcS(4);
  const bool hasTag = !xt.empty();
  const double tagW = hasTag ? p + zcWidth(xt, f, fs) : 0;
  // Where the content starts on the first line; 0 without a tag, so no gap is left in front of it.
  const double o = hasTag ? tagW + g : 0;
  const double tw = zcWidth(content, f, f);
  std::vector<double> boxes;
  double all = 0;
  for (const auto& a : authors) {
    // A box is at least as wide as it is high, so a very short name still gets a square: 6 + 6 =
    // 12 becomes 15 when f is 15.
    boxes.push_back(std::max(p + zcWidth(a, f, fs), f));
    all += boxes.back() + g;
  }
  if (hasTag) out.items.push_back({cg::Rect(0, 0, tagW, f), std::string(xt), ZcKind::Tag});
  if (w >= o + tw + all) {
    out.items.push_back({cg::Rect(o, 0, tw, f), std::string(content), ZcKind::Content});
    double x = o + tw + g;
    for (size_t i = 0; i < authors.size(); ++i) {
      out.items.push_back({cg::Rect(x, 0, boxes[i], f), authors[i], ZcKind::Author});
      x += boxes[i] + g;
    }
    out.height = f;
    return out;
  }
  // The tag stands on the first line only, so that line is shorter by o and the following ones
  // have the full width.
  auto lines = ZCommon::WrapLines(content, w - o, w, static_cast<float>(f), static_cast<float>(f));
  if (lines.empty()) lines.push_back({});
  double y = 0, start = o;
  for (size_t k = 0; k < lines.size(); ++k) {
    // Keeps the start of the last line for the authors below. If the content has a single line,
    // that start is o and not 0.
    start = k == 0 ? o : 0;
    y = static_cast<double>(k) * (f + s);
    out.items.push_back({cg::Rect(start, y, lines[k].width, f),
                          std::string(content.substr(lines[k].begin, lines[k].end - lines[k].begin)),
                          ZcKind::Content});
  }
  // The authors go on right behind the last line's text. This needs the measured width of that
  // line, which WrapLines returns with it.
  double x = start + lines.back().width + g;
  for (size_t i = 0; i < authors.size(); ++i) {
    // A box that would pass the right edge begins a new row at 0. The gap behind a box isn't
    // counted, so one that ends exactly at w stays.
    if (x + boxes[i] > w) {
      x = 0;
      y += f + s;
    }
    out.items.push_back({cg::Rect(x, y, boxes[i], f), authors[i], ZcKind::Author});
    x += boxes[i] + g;
  }
  out.height = y + f + 0.5;
  return out;
}

// The measures of block 3. chips runs parallel to the topics it was made from, one frame for each,
// and the view builder relies on the shared index.
struct ZcTopicRow {
  double width = 0, fontSize = 0, headingWidth = 0, lineHeight = 0;
  std::vector<cg::Rect> chips;
  double height = 0;
};

// The heading stands on the left and the chips flow to its right. With a scale of 1 on a 375-point
// screen the width is 345; chips of 70, 70, 58 and 58 start at 59, 135, 211 and 275. The next, 82
// wide, would end at 339 + 82 = 421, so it goes to x 59, y 27, and the height becomes 21 + 27 + 15
// = 63.
ZcTopicRow zcBlock3(const ZNewsModelArray& topics) {
  ZcTopicRow r;
  r.width = ui::Screen::mainScreen().bounds().width() - 2 * zcS(15);
  r.fontSize = zcS(12);
  r.headingWidth = zcS(59);
  r.lineHeight = zcS(21);
  double x = r.headingWidth, y = 0;
  for (const auto& t : topics) {
    // A null topic or one without a title still gets a chip with empty text; skipping it would
    // shift the frames against the topics.
    const std::string title = t ? t->title().value_or("") : std::string();
    const double bw = zcWidth(title, r.fontSize + 2, r.fontSize) + zcS(10);
    if (x + bw > r.width) {
      x = r.headingWidth;
      y += r.lineHeight + zcS(6);
    }
    r.chips.emplace_back(x, y, bw, r.lineHeight);
    x += bw + zcS(6);
  }
  r.height = r.lineHeight + y + zcS(15);
  return r;
}

// A tag whose thin border has the colour of its text. Both blocks draw their authors with it, and
// the frame must have been measured with the same font size.
std::shared_ptr<ui::Label> zcOutlined(const cg::Rect& frame, const std::string& text, double fontSize,
                                      const cg::Color& color) {
  auto l = KORDWEN::GetUILabel_X(frame.x(), frame.y(), frame.width(), frame.height(), fontSize, color, 1,
                                 cg::Color::clear(), 0, 1);
  l->setText(text);
  l->layer()->setBorderWidth(0.5);
  l->layer()->setBorderColor(color);
  return l;
}

}  // namespace

// --- wrapping ----------------------------------------------------------------------------

std::vector<ZCommon::Line> ZCommon::WrapLines(std::string_view text, double firstWidth, double width, float fontSize,
                                              float measureHeight) {
  // Fills each line with as many characters as fit and breaks between characters, not words. With
  // characters 15 wide, a first width of 50 and a width of 80, ten characters give lines of 3, 5
  // and 2, of widths 45, 75 and 30. The offsets are bytes, so for three-byte characters the first
  // line is 0 to 9.
  std::vector<Line> lines;
  auto next = [&](size_t at) {
    if (at >= text.size()) return text.size();
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // The top bits of the first byte of a UTF-8 character give its length: 0xE4 >> 4 is 14, so
    // three bytes. A byte that can't start a character counts as one, so the walk goes on, and the
    // min below keeps a cut-off character at the end of the text within bounds.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(text.size(), at + n);
  };
  size_t begin = 0;
  while (begin < text.size()) {
    const double limit = lines.empty() ? firstWidth : width;
    // Taken without looking at the limit. If a limit narrower than one character left the line
    // empty, begin would not move and the outer loop would not end.
    size_t end = next(begin);  // at least one character
    double lineWidth = GetWidth_WithHeight(text.substr(begin, end - begin), measureHeight, fontSize);
    while (end < text.size()) {
      const size_t more = next(end);
      // Measures the run from the line's start again and doesn't add up single widths, so the
      // value compared is the one the finished line has. A run exactly as wide as the limit still
      // fits.
      const double w = GetWidth_WithHeight(text.substr(begin, more - begin), measureHeight, fontSize);
      if (w > limit) break;
      end = more;
      lineWidth = w;
    }
    // lineWidth belongs to the characters kept, not to the one that was too wide. Lines join
    // without a gap, since the next begins where this one ends, so no byte of the text is lost.
    lines.push_back({begin, end, lineWidth});
    begin = end;
  }
  return lines;
}

// --- block 1 -----------------------------------------------------------------------------

std::shared_ptr<ui::View> ZCommon::GetView_Content(std::string_view content, std::string_view author, double width,
                                                   double contentFontSize, double contentLineSpace,
                                                   const cg::Color& contentTextColor,
                                                   const cg::Color& authorTextColor) {
  const double f = contentFontSize;
  // The height is a placeholder until the layout is known; the last setFrame replaces it.
  auto view = std::make_shared<ui::View>(cg::Rect(0, 0, width, width));
  view->setBackgroundColor(cg::Color::clear());
  ZcLayout layout = zcBlock1(content, author, width, f, contentLineSpace);
  for (const auto& item : layout.items) {
    if (item.kind == ZcKind::Author) {
      // The same size zcBlock1 measured the author with; a different one here would no longer
      // match the frame.
      view->addSubview(zcOutlined(item.frame, item.text, f - zcS(4), authorTextColor));
      continue;
    }
    auto l = KORDWEN::GetUILabel_X(item.frame.x(), item.frame.y(), item.frame.width(), item.frame.height(), f,
                                   contentTextColor, 0, cg::Color::clear(), 0, 1);
    l->setText(item.text);
    view->addSubview(l);
  }
  // The view is zcS(20) higher than what GetViewHeight_Content returns for the same text, which is
  // the height of the rows alone.
  view->setFrame(cg::Rect(0, 0, width, layout.height + zcS(20)));
  return view;
}

double ZCommon::GetViewHeight_Content(std::string_view content, std::string_view author, double width,
                                      double contentFontSize, double contentLineSpace) {
  return zcBlock1(content, author, width, contentFontSize, contentLineSpace).height;
}

// --- block 2 -----------------------------------------------------------------------------

std::shared_ptr<ui::View> ZCommon::GetView_Width(double width, std::string_view xt, const cg::Color& xtBGColor,
                                                 std::string_view content, double contentFontSize,
                                                 double contentLineSpace, const cg::Color& contentTextColor,
                                                 const std::vector<std::string>& authors,
                                                 const cg::Color& authorTextColor) {
  // fs has to equal the size zcBlock2 measures the tag and the authors with, or their texts won't
  // match their boxes.
  const double f = contentFontSize, fs = f - zcS(4);
  ZcLayout layout = zcBlock2(width, xt, content, f, contentLineSpace, authors);
  auto view = std::make_shared<ui::View>(cg::Rect(0, 0, width, layout.height));
  view->setBackgroundColor(cg::Color::clear());
  for (const auto& item : layout.items) {
    const cg::Rect& r = item.frame;
    switch (item.kind) {
      case ZcKind::Tag: {
        auto l = KORDWEN::GetUILabel_X(r.x(), r.y(), r.width(), r.height(), fs, ColorWithHexString("ffffff"), 1,
                                       xtBGColor, 1, 1);
        l->setText(item.text);
        view->addSubview(l);
        break;
      }
      case ZcKind::Author: view->addSubview(zcOutlined(r, item.text, fs, authorTextColor)); break;
      case ZcKind::Content: {
        auto l = KORDWEN::GetUILabel_X(r.x(), r.y(), r.width(), r.height(), f, contentTextColor, 0,
                                       cg::Color::clear(), 0, 1);
        l->setText(item.text);
        view->addSubview(l);
        break;
      }
    }
  }
  return view;
}

double ZCommon::GetViewHeight_Width(double width, std::string_view xt, std::string_view content,
                                    double contentFontSize, double contentLineSpace,
                                    const std::vector<std::string>& authors) {
  // The layout's height unchanged; for this block the view has exactly the same height.
  return zcBlock2(width, xt, content, contentFontSize, contentLineSpace, authors).height;
}

// --- block 3 -----------------------------------------------------------------------------

std::shared_ptr<ui::View> ZCommon::GetView_SSZT_ZTArray(const ZNewsModelArray& topics) {
  ZcTopicRow row = zcBlock3(topics);
  auto view = std::make_shared<ui::View>(cg::Rect(0, 0, row.width, zcS(36)));
  auto heading = KORDWEN::GetUILabel_X(0, 0, row.headingWidth, row.lineHeight, row.fontSize,
                                       ColorWithHexString("6f6f6f"), 0, cg::Color::clear(), 0, 1);
  heading->setText("所属主题:");
  // Sets the heading apart from the chips, which are tagged with their index from 0 on.
  heading->setTag(999);
  view->addSubview(heading);
  for (size_t i = 0; i < row.chips.size(); ++i) {
    const cg::Rect& r = row.chips[i];
    auto chip = KORDWEN::GetUILabel_X(r.x(), r.y(), r.width(), r.height(), row.fontSize,
                                      ColorWithHexString("2E2E37"), 1, ColorWithHexString("f4ce46"), 0, 1);
    chip->setText(topics[i] ? topics[i]->title().value_or("") : std::string());
    // The tag is the topic's index in the list passed in, so a chip can be traced back to its
    // topic.
    chip->setTag(static_cast<int64_t>(i));
    view->addSubview(chip);
  }
  // Replaces the starting height with that of all the chip rows. With no topics it is zcS(21) +
  // zcS(15), the heading's line and the space below.
  view->setFrame(cg::Rect(0, 0, row.width, row.height));
  return view;
}

double ZCommon::GetHeight_SSZT_ZTArray(const ZNewsModelArray& topics) { return zcBlock3(topics).height; }

// --- names and identifiers ---------------------------------------------------------------

std::string ZCommon::GetCountryForKey(std::string_view key) {
  static const std::pair<const char*, const char*> kCountries[] = {
      {"usa", "美国"},        {"canada", "加拿大"},   {"korea", "韩国"},       {"new", "新西兰"},
      {"japan", "日本"},      {"uk", "英国"},         {"south", "南非"},       {"european", "欧洲"},
      {"greece", "希腊"},     {"france", "法国"},     {"germany", "德国"},     {"singapore", "新加坡"},
      {"china", "中国"},      {"hong", "香港"},       {"italy", "意大利"},     {"russia", "俄罗斯"},
      {"australia", "澳大利亚"}, {"brazil", "巴西"},  {"indea", "印度"},       {"spain", "西班牙"},
      {"switzerland", "瑞士"}, {"taiwan", "台湾"},
  };
  // The comparison is exact and minds upper and lower case: "usa" gives 美国, while "USA" runs
  // through the table and ends at 未知国家. A new key has to be entered just as the callers write it.
  for (const auto& [k, name] : kCountries)
    if (key == k) return name;
  return "未知国家";
}

std::string ZCommon::GetID_1_ID(std::string_view identifier, std::string_view type) {
  return std::string(identifier) + "?type=" + std::string(type);
}

// The same form as GetID_1_ID with the number written in decimal: "12" and 3 give "12?type=3", as
// "12" and "3" do there. The two must stay alike for their identifiers to match.
std::string ZCommon::GetID_2_ID(std::string_view identifier, int32_t type) {
  return std::string(identifier) + "?type=" + std::to_string(type);
}

// --- screenshot and orientation ----------------------------------------------------------

ns::Data ZCommon::dataWithScreenshotInPNGFormat() {
  const cg::Size screen = ui::Screen::mainScreen().bounds().size;
  const auto orientation = ui::Application::shared().statusBarOrientation();
  // An unknown orientation counts as portrait, so the size isn't swapped, and the switch below
  // turns nothing for it.
  const bool portrait = orientation == ui::InterfaceOrientation::Portrait ||
                        orientation == ui::InterfaceOrientation::PortraitUpsideDown ||
                        orientation == ui::InterfaceOrientation::Unknown;
  // The bounds are taken as those of the upright screen: 375 x 667 becomes a 667 x 375 picture in
  // landscape. The turns below use this swapped size.
  const cg::Size size = portrait ? screen : cg::Size{screen.height, screen.width};
  cg::BitmapContext ctx(size, ui::Screen::mainScreen().scale(), false);
  for (const auto& window : ui::Application::shared().windows()) {
    // Each window sets up its own coordinates. Without the save here and the restore at the end of
    // the pass, the next window would be drawn with this one's moves added.
    ctx.saveGState();
    const cg::Point c = window->center();
    // Goes to the window's centre, applies its transform there and steps back by the anchor point,
    // so that drawing starts at the window's corner. For an untransformed 375 x 667 window centred
    // on the screen with its anchor in the middle, the two moves cancel out.
    ctx.translateCTM(c.x, c.y);
    ctx.concatCTM(window->transform());
    const cg::Rect b = window->bounds();
    const cg::Point anchor = window->layer()->anchorPoint();
    ctx.translateCTM(-b.width() * anchor.x, -b.height() * anchor.y);
    switch (orientation) {
      case ui::InterfaceOrientation::PortraitUpsideDown:
        ctx.rotateCTM(std::numbers::pi);
        ctx.translateCTM(-size.width, -size.height);
        break;
      case ui::InterfaceOrientation::LandscapeLeft:
        ctx.rotateCTM(-std::numbers::pi / 2);
        // size is already swapped, so its height is the window's width, 375. The window's point
        // (x, y) lands at (y, 375 - x), which fills the 667 x 375 picture; without the shift it
        // would lie outside. The other landscape case sends it to (667 - y, x).
        ctx.translateCTM(-size.height, 0);
        break;
      case ui::InterfaceOrientation::LandscapeRight:
        ctx.rotateCTM(std::numbers::pi / 2);
        ctx.translateCTM(0, -size.width);
        break;
      default: break;
    }
    // Brings pending layout up to date first, since the layer is drawn as it stands.
    window->layoutIfNeeded();
    window->layer()->renderInContext(ctx);
    ctx.restoreGState();
  }
  return ctx.pngData();
}

// Goes through the PNG bytes and back, so each call costs an encoding and a decoding on top of the
// drawing.
cg::ImagePtr ZCommon::imageWithScreenShot() { return cg::Image::fromData(dataWithScreenshotInPNGFormat()); }

void ZCommon::SDImageCache_removeImageForStr(const std::string& key) { kits::WebImage::removeImage(key); }

cg::ImagePtr ZCommon::fixOrientation(const cg::ImagePtr& image, int32_t orientation) {
  return JQImageHelper::fixOrientation(image, orientation);
}

// --- gestures ----------------------------------------------------------------------------

void ZCommon::addGestureRecognizerToView(ui::View& view) {
  // Each closure is handed to the recognizer whose type it casts to, which is what makes the
  // static_cast valid. Every call adds three more recognizers, so a view should get them once.
  view.addGestureRecognizer(std::make_shared<ui::RotationGestureRecognizer>(
      [](ui::GestureRecognizer& g) { rotateView(static_cast<ui::RotationGestureRecognizer&>(g)); }));
  view.addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>(
      [](ui::GestureRecognizer& g) { pinchView(static_cast<ui::PinchGestureRecognizer&>(g)); }));
  view.addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(
      [](ui::GestureRecognizer& g) { panView(static_cast<ui::PanGestureRecognizer&>(g)); }));
}

namespace {
// The handlers act while a gesture starts or moves; its end and its cancelling leave the view
// where the last change put it.
bool zcActive(const ui::GestureRecognizer& g) {
  return g.state() == ui::GestureState::Began || g.state() == ui::GestureState::Changed;
}
}  // namespace

void ZCommon::rotateView(ui::RotationGestureRecognizer& gesture) {
  ui::View* v = gesture.view();
  if (!v || !zcActive(gesture)) return;
  v->setTransform(v->transform().rotated(gesture.rotation()));
  // The recognizer adds up its angle from the last reset, and the view's transform already holds
  // what was applied. Without the reset, readings of 0.1 and then 0.3 would turn the view by 0.4
  // instead of 0.3.
  gesture.setRotation(0);
}

void ZCommon::pinchView(ui::PinchGestureRecognizer& gesture) {
  ui::View* v = gesture.view();
  if (!v || !zcActive(gesture)) return;
  v->setTransform(v->transform().scaled(gesture.scale(), gesture.scale()));
  // Back to 1, not 0, because scales multiply. Without it, readings of 1.2 and then 1.5 would
  // enlarge the view 1.8 times.
  gesture.setScale(1);
}

void ZCommon::panView(ui::PanGestureRecognizer& gesture) {
  ui::View* v = gesture.view();
  if (!v || !zcActive(gesture)) return;
  ui::View* parent = v->superview().get();
  // Measured in the superview because the centre is given in its coordinates. In the view's own,
  // which the other two gestures turn and scale, the view would not follow the finger.
  const cg::Point t = gesture.translationInView(parent);
  const cg::Point c = v->center();
  v->setCenter({c.x + t.x, c.y + t.y});
  // The movement is now part of the centre, so it is set to zero, in the same coordinates it was
  // read in; otherwise the next change would add it again.
  gesture.setTranslation({0, 0}, parent);
}
