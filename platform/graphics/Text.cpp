/*
 * Stores attributed text, then measures, hit-tests and draws it with Pango and Cairo.
 * AttributedString keeps UTF-8 text plus a list of runs placed in UTF-16 units, where a later run
 * overrides an earlier one; two offset functions translate between those units and Pango's byte
 * indexes. TextLayout wraps a PangoLayout: its setters store a value and set a dirty flag, and
 * apply() passes the settings to Pango before results are read. The free functions at the end try
 * a quick measurement where one fits, else build a TextLayout, several of them through per-thread
 * caches.
 */
#include "Text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "Context.h"
#include "Image.h"
#include "TextInternal.h"
#include "TextMeasure.h"

namespace cg {

namespace {

// A double, so that dividing Pango's integer units keeps the fraction: 1536 units give 1.5, where
// integer division would give 1.
constexpr double kPango = PANGO_SCALE;

// Reads the sequence length from the lead byte alone: 0xE2 >> 4 is 14, so 3 bytes. A continuation
// byte or an invalid lead counts as 1, so the loops built on this move forward on bad input too.
size_t utf8SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 6) return 2;
  if ((c >> 4) == 14) return 3;
  if ((c >> 3) == 30) return 4;
  return 1;
}

size_t utf16Len(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    size_t l = utf8SeqLen(static_cast<unsigned char>(s[i]));
    // A four-byte sequence is a code point above U+FFFF, which UTF-16 writes as a surrogate pair.
    // An "a" followed by one emoji is 5 bytes here and 3 units.
    n += l == 4 ? 2 : 1;
    i += l;
  }
  return n;
}

// Pango rejects invalid UTF-8; outside text may carry it, so repair first.
std::string validUtf8(const std::string& s) {
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
  // Bytes that cannot be decoded become U+FFFD, which takes 3 bytes, so byte offsets into the
  // argument may not fit the returned string. GLib allocates the copy, hence the g_free below.
  gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

PangoAlignment toPango(TextAlignment a) {
  switch (a) {
    case TextAlignment::Center: return PANGO_ALIGN_CENTER;
    case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
    // Justified lands here too: Pango has no such alignment and takes justification as a separate
    // switch, which TextLayout::apply() sets.
    default: return PANGO_ALIGN_LEFT;
  }
}

// Pango colour channels run from 0 to 65535. Clamping comes first because a value outside 0 to 1
// would not fit the 16 bits; 0.5 gives 32767, as the cast drops the fraction.
guint16 c16(double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535); }

}  // namespace

// Walks from the start, so the cost grows with the index. An index inside a surrogate pair moves
// on past the whole character: in "a", emoji, "b", index 1 gives byte 1, while 2 and 3 both give
// byte 5. An index past the end gives the byte size.
size_t utf16ToByteOffset(const std::string& text, size_t index16) {
  size_t n = 0, i = 0;
  while (i < text.size() && n < index16) {
    size_t l = utf8SeqLen(static_cast<unsigned char>(text[i]));
    n += l == 4 ? 2 : 1;
    i += l;
  }
  // A sequence cut short at the end of the text would carry i beyond the last byte.
  return std::min(i, text.size());
}

// The reverse of utf16ToByteOffset. A byte offset inside a character counts that character in
// full: in "a", emoji, "b", byte 1 gives 1 and bytes 2 to 5 give 3.
size_t byteOffsetToUtf16(const std::string& text, size_t byteOffset) {
  size_t n = 0, i = 0;
  while (i < text.size() && i < byteOffset) {
    size_t l = utf8SeqLen(static_cast<unsigned char>(text[i]));
    n += l == 4 ? 2 : 1;
    i += l;
  }
  return n;
}

// --- AttributedString ------------------------------------------------------------

AttributedString::AttributedString(std::string text, TextAttributes whole, ParagraphStyle p)
    : text_(validUtf8(text)), paragraph_(p) {
  // Lengths are taken from the repaired text, since repair can change them. Empty text gets no
  // run, so zero-length runs do not enter the list.
  size_t len = length();
  if (len) runs_.push_back({0, len, whole});
}

// Counts by walking the whole text on each call, which is why the methods below keep the result in
// a local.
size_t AttributedString::length() const { return utf16Len(text_); }

void AttributedString::append(const std::string& text, const TextAttributes& attrs) {
  // Read before the text grows: the new run starts at the old end, and its length is the
  // difference in UTF-16 units after repair, not the byte size of the argument.
  size_t start = length();
  text_ += validUtf8(text);
  size_t len = length() - start;
  if (len) runs_.push_back({start, len, attrs});
}

void AttributedString::appendAttachment(std::shared_ptr<const TextAttachment> attachment) {
  TextAttributes a;
  a.attachment = std::move(attachment);
  // The placeholder is three bytes but one UTF-16 unit, so the attachment's run has length 1 and
  // the attachment occupies one index in the text.
  append("\xEF\xBF\xBC", a);
}

std::vector<std::pair<size_t, std::shared_ptr<const TextAttachment>>> AttributedString::attachments() const {
  std::vector<std::pair<size_t, std::shared_ptr<const TextAttachment>>> out;
  for (auto& r : runs_)
    if (r.attributes.attachment) out.emplace_back(r.location, r.attributes.attachment);
  // Runs are kept in order of precedence, not of position: replaceCharacters puts inserted runs
  // last, wherever they lie in the text. The stable sort keeps that precedence among runs with the
  // same location.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Adds a run on top of the existing ones and does not split or change them; the order of the list
// settles conflicts. A location at or past the end is ignored, and the length is cut to the text:
// with 5 units, location 3 and length 10 give a run of 2.
void AttributedString::addAttributes(const TextAttributes& attrs, size_t location, size_t len) {
  size_t total = length();
  if (location >= total) return;
  len = std::min(len, total - location);
  if (len) runs_.push_back({location, len, attrs});
}

// Merges the runs that cover the index, in list order, so a later run overrides just the fields it
// sets. If one run gives 0 to 5 a font and a later one underlines 2 to 4, index 3 has both. An
// index that no run covers returns empty attributes.
TextAttributes AttributedString::attributesAt(size_t index) const {
  TextAttributes out;
  for (auto& r : runs_) {
    if (index < r.location || index >= r.location + r.length) continue;
    const auto& a = r.attributes;
    if (a.font) out.font = a.font;
    if (a.foregroundColor) out.foregroundColor = a.foregroundColor;
    if (a.backgroundColor) out.backgroundColor = a.backgroundColor;
    if (a.baselineOffset) out.baselineOffset = a.baselineOffset;
    if (a.kern) out.kern = a.kern;
    if (a.underline) out.underline = a.underline;
    if (a.strikethrough) out.strikethrough = a.strikethrough;
    if (a.attachment) out.attachment = a.attachment;
    for (const auto& [name, value] : a.custom) out.custom[name] = value;
  }
  return out;
}

// The last covering run that holds the name wins, matching attributesAt. The pointer leads into
// the run list itself, so it must not be kept across a call that changes this string; it is null
// when nothing is found.
const std::any* AttributedString::customAttributeAt(const std::string& name, size_t index) const {
  const std::any* found = nullptr;
  for (auto& r : runs_) {
    if (index < r.location || index >= r.location + r.length) continue;
    if (auto it = r.attributes.custom.find(name); it != r.attributes.custom.end()) found = &it->second;
  }
  return found;
}

void AttributedString::addCustomAttribute(const std::string& name, std::any value, size_t location, size_t len) {
  TextAttributes a;
  a.custom[name] = std::move(value);
  addAttributes(a, location, len);
}

// Location and length are in UTF-16 units and are clamped, so a range past the end gives a shorter
// or empty string. Both ends are turned into byte offsets that fall between characters, so none is
// cut in half.
std::string AttributedString::substring(size_t location, size_t len) const {
  size_t total = length();
  location = std::min(location, total);
  len = std::min(len, total - location);
  size_t b = utf16ToByteOffset(text_, location);
  size_t e = utf16ToByteOffset(text_, location + len);
  return text_.substr(b, e - b);
}

AttributedString AttributedString::attributedSubstring(size_t location, size_t len) const {
  size_t total = length();
  location = std::min(location, total);
  len = std::min(len, total - location);
  AttributedString out;
  out.text_ = substring(location, len);
  out.paragraph_ = paragraph_;
  for (const auto& r : runs_) {
    // Cuts the run to the wanted range, then shifts it to the new start. A run over 2 to 8 with a
    // range from 5 to 15 keeps 5 to 8 and becomes location 0, length 3. Copying in list order
    // preserves which run wins.
    size_t s = std::max(r.location, location), e = std::min(r.location + r.length, location + len);
    if (s < e) out.runs_.push_back({s - location, e - s, r.attributes});
  }
  return out;
}

// Replaces a range of text and rebuilds the runs around it. An old run can leave a piece before
// the range, a piece after it, or both; a run wholly inside the range disappears with its text. An
// empty range makes this a plain insertion.
void AttributedString::replaceCharacters(size_t location, size_t len, const AttributedString& with) {
  size_t total = length();
  location = std::min(location, total);
  len = std::min(len, total - location);
  const size_t end = location + len;
  const size_t added = with.length();
  // Both byte offsets have to be taken while text_ still holds the old text, because location and
  // end are positions in it.
  size_t b = utf16ToByteOffset(text_, location);
  size_t e = utf16ToByteOffset(text_, end);
  text_.replace(b, e - b, with.text_);
  std::vector<Run> runs;
  runs.reserve(runs_.size() + with.runs_.size());
  for (auto& r : runs_) {
    const size_t rEnd = r.location + r.length;
    // The part before the range, and the part after it moved by the change of length.
    if (r.location < location) runs.push_back({r.location, std::min(rEnd, location) - r.location, r.attributes});
    if (rEnd > end) {
      size_t s = std::max(r.location, end);
      // Moves the tail by the change in length. Replacing 4 to 6 by five units under a run of 0 to
      // 10 leaves 0 to 4 and a piece at 6 - 2 + 5 = 9 of length 4; the inserted runs start at 4.
      runs.push_back({s - len + added, rEnd - s, r.attributes});
    }
  }
  for (const auto& r : with.runs_) runs.push_back({r.location + location, r.length, r.attributes});
  runs_ = std::move(runs);
  coalesceRuns();
}

namespace {

// Attachments are compared by pointer, so two separate attachment objects with equal contents
// count as different.
bool sameAttributes(const TextAttributes& a, const TextAttributes& b) {
  // Custom values cannot be compared: runs carrying any stay apart.
  return a.custom.empty() && b.custom.empty() && a.font == b.font && a.foregroundColor == b.foregroundColor &&
         a.backgroundColor == b.backgroundColor && a.baselineOffset == b.baselineOffset && a.kern == b.kern &&
         a.underline == b.underline && a.strikethrough == b.strikethrough && a.attachment == b.attachment;
}

}  // namespace

// Rebuilds the list while joining neighbours with equal attributes: three typed letters with runs
// at 0, 1 and 2, each of length 1, end as one run of length 3. The look-back limit keeps the work
// per run constant in a long list.
void AttributedString::coalesceRuns() {
  // Each key typed brings a run of the typing attributes: without joining them a text typed
  // key by key holds a run a character, and every layout and edit walks them all.
  constexpr size_t kLookBack = 8;
  std::vector<Run> out;
  out.reserve(runs_.size());
  for (auto& r : runs_) {
    bool joined = false;
    // An earlier run next to this one with the same attributes takes it in, when no run
    // between them covers its characters (their order decides who wins there).
    for (size_t back = 0; back < out.size() && back < kLookBack; ++back) {
      Run& o = out[out.size() - 1 - back];
      const size_t oEnd = o.location + o.length, rEnd = r.location + r.length;
      // The runs may touch at either end, as a run later in the list can lie earlier in the text.
      // Attachment runs stay apart, because attachments() reports one entry and one location for a
      // run.
      if ((oEnd == r.location || rEnd == o.location) && !r.attributes.attachment &&
          sameAttributes(o.attributes, r.attributes)) {
        o.location = std::min(o.location, r.location);
        o.length = std::max(oEnd, rEnd) - o.location;
        joined = true;
        break;
      }
      // Joining gives r the place of the earlier run in the list. If it passed a run that overlaps
      // it, that run would then win over r where r won before, so the search ends here.
      if (o.location < rEnd && r.location < oEnd) break;
    }
    if (!joined) out.push_back(std::move(r));
  }
  runs_ = std::move(out);
}

// The y value is measured upwards from the baseline to the lower edge of the box. With ascender
// 12, descender -4 and a height of 10, Top gives 2, Center gives 4 - 5 = -1, and Bottom gives -4.
Rect attachmentBoundsAlignedToFont(Size size, const Font& font, TextVerticalAlignment alignment) {
  const double ascender = font.ascender(), descender = font.descender();
  double y = 0;
  switch (alignment) {
    case TextVerticalAlignment::Top: y = ascender - size.height; break;
    case TextVerticalAlignment::Center: y = (ascender + descender) / 2 - size.height / 2; break;
    case TextVerticalAlignment::Bottom: y = descender; break;
  }
  return Rect(0, y, size.width, size.height);
}

// --- TextLayout ------------------------------------------------------------------

TextLayout::TextLayout(const std::string& text, const Font& font) : layout_(pango_layout_new(detail::pangoContext())) {
  std::string t = validUtf8(text);
  pango_layout_set_text(layout_, t.data(), static_cast<int>(t.size()));
  PangoFontDescription* d = detail::describe(font);
  // Pango copies the description, so ours is freed at once.
  pango_layout_set_font_description(layout_, d);
  pango_font_description_free(d);
}

TextLayout::TextLayout(const AttributedString& text, const Font& defaultFont)
    : layout_(pango_layout_new(detail::pangoContext())) {
  // No repair is needed here: the AttributedString constructor and append have already made the
  // text valid.
  const std::string& t = text.string();
  pango_layout_set_text(layout_, t.data(), static_cast<int>(t.size()));
  PangoFontDescription* d = detail::describe(defaultFont);
  pango_layout_set_font_description(layout_, d);
  pango_font_description_free(d);
  PangoAttrList* list = pango_attr_list_new();
  // The byte offset of every UTF-16 index, found in one pass over the text, not once a run.
  std::vector<guint> bytes;
  // For one or two runs a walk per lookup is cheap enough, and the table stays empty, which byteAt
  // takes as the sign to walk. For "a", emoji, "b" the table is 0, 1, 5, 5, 6, the same answers
  // utf16ToByteOffset gives.
  if (text.runs().size() > 2) {
    bytes.reserve(t.size() + 1);
    for (size_t i = 0; i < t.size();) {
      const size_t l = std::min(utf8SeqLen(static_cast<unsigned char>(t[i])), t.size() - i);
      bytes.push_back(static_cast<guint>(i));
      if (l == 4) bytes.push_back(static_cast<guint>(i + l));  // the second half of a pair
      i += l;
    }
    bytes.push_back(static_cast<guint>(t.size()));
  }
  auto byteAt = [&](size_t index16) {
    if (bytes.empty()) return static_cast<guint>(utf16ToByteOffset(t, index16));
    // Entries run from index 0 to the end of the text, so an index past the end maps to the end.
    return bytes[std::min(index16, bytes.size() - 1)];
  };
  for (auto& run : text.runs()) {
    guint s = byteAt(run.location);
    guint e = byteAt(run.location + run.length);
    auto add = [&](PangoAttribute* a) {
      a->start_index = s;
      a->end_index = e;
      // Takes ownership of the attribute and replaces attributes of its type where they overlap.
      // Since runs are added in list order, later ones win, as they do in attributesAt. The
      // indexes must be set first, because a new attribute covers the whole text.
      pango_attr_list_change(list, a);
    };
    const auto& a = run.attributes;
    if (a.font) {
      PangoFontDescription* fd = detail::describe(*a.font);
      add(pango_attr_font_desc_new(fd));
      pango_font_description_free(fd);
    }
    // Pango's foreground attribute holds a plain colour, so a pattern adds none, and the run takes
    // the source that draw() has set.
    if (a.foregroundColor && !a.foregroundColor->isPattern()) {
      const Color& c = *a.foregroundColor;
      add(pango_attr_foreground_new(c16(c.r), c16(c.g), c16(c.b)));
      // Pango reads an alpha of 0 as not set and would paint the text opaque, so a fully clear
      // colour is passed as 1 of 65535.
      add(pango_attr_foreground_alpha_new(std::max<guint16>(1, c16(c.a))));
    }
    if (a.backgroundColor) {
      const Color& c = *a.backgroundColor;
      add(pango_attr_background_new(c16(c.r), c16(c.g), c16(c.b)));
      add(pango_attr_background_alpha_new(std::max<guint16>(1, c16(c.a))));
    }
    if (a.baselineOffset) add(pango_attr_rise_new(static_cast<int>(*a.baselineOffset * kPango)));
    if (a.kern) add(pango_attr_letter_spacing_new(static_cast<int>(*a.kern * kPango)));
    // False is passed on explicitly as well, so a later run can take away an underline that an
    // earlier one set. The strikethrough line works the same way.
    if (a.underline) add(pango_attr_underline_new(*a.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE));
    if (a.strikethrough) add(pango_attr_strikethrough_new(*a.strikethrough));
    if (a.attachment) {
      // The attachment's place: a shape of its bounds (pango's y grows downwards from the
      // baseline), carrying the attachment for the drawing.
      const Rect& b = a.attachment->bounds;
      // Flips the upward bounds into Pango's downward ones: with origin y -4 and height 10 the top
      // is -(-4 + 10) = -6, so the shape reaches 6 above the baseline and 4 below it.
      PangoRectangle r{0, static_cast<int>(-(b.origin.y + b.size.height) * kPango),
                       static_cast<int>(b.size.width * kPango), static_cast<int>(b.size.height * kPango)};
      // The attribute owns this heap copy of the shared pointer. Pango copies and frees attributes
      // as it splits text into items, and the two callbacks give every copy a reference of its
      // own, so the attachment lives as long as the layout needs it.
      auto* keep = new std::shared_ptr<const TextAttachment>(a.attachment);
      add(pango_attr_shape_new_with_data(
          &r, &r, keep,
          [](gconstpointer p) -> gpointer {
            return new std::shared_ptr<const TextAttachment>(*static_cast<const std::shared_ptr<const TextAttachment>*>(p));
          },
          [](gpointer p) { delete static_cast<std::shared_ptr<const TextAttachment>*>(p); }));
    }
  }
  pango_layout_set_attributes(layout_, list);
  // The layout holds its own reference to the list, so ours is dropped.
  pango_attr_list_unref(list);
  const auto& p = text.paragraphStyle();
  alignment_ = p.alignment;
  mode_ = p.lineBreakMode;
  headIndent_ = p.headIndent;
  // Pango sees just the extra indent of the first line, because headIndent_ is handled outside it:
  // apply() takes it from the width and draw() adds it to x. With a first-line indent of 20 and a
  // head indent of 10, Pango gets 10.
  pango_layout_set_indent(layout_, static_cast<int>((p.firstLineHeadIndent - p.headIndent) * kPango));
  if (p.lineSpacing > 0) pango_layout_set_spacing(layout_, static_cast<int>(p.lineSpacing * kPango));
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

// Like the other setters, this leaves Pango untouched; the next query or draw runs apply() once
// for however many changes came before it. Zero or less means no width limit.
void TextLayout::setWidth(double w) {
  width_ = w;
  dirty_ = true;
}
void TextLayout::setHeight(double h) {
  height_ = h;
  dirty_ = true;
}
void TextLayout::setMaxLines(int n) {
  // Zero stands for no limit, and a negative count is taken as zero.
  maxLines_ = std::max(0, n);
  dirty_ = true;
}
void TextLayout::setLineBreakMode(LineBreakMode m) {
  mode_ = m;
  dirty_ = true;
}
void TextLayout::setAlignment(TextAlignment a) {
  alignment_ = a;
  dirty_ = true;
}

// Works in two passes. The text is first laid out without an ellipsis to learn how many lines it
// has and how many the limits allow; then, in a truncating mode, the ellipsis is switched on with
// that count. The result for other methods is keptLines_, the number of lines to measure and draw.
void TextLayout::apply() {
  if (!dirty_) return;
  dirty_ = false;
  double w = width_ > 0 ? std::max(0.0, width_ - headIndent_) : -1;
  // One clipped line does not wrap: it runs on and the drawing clips it.
  if (mode_ == LineBreakMode::Clip && maxLines_ == 1) w = -1;
  pango_layout_set_width(layout_, w > 0 ? static_cast<int>(w * kPango) : -1);
  pango_layout_set_alignment(layout_, toPango(alignment_));
  pango_layout_set_justify(layout_, alignment_ == TextAlignment::Justified);
  pango_layout_set_wrap(layout_, mode_ == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  // Settings from an earlier apply() are still in the layout, so ellipsis and height are cleared
  // first; otherwise the count below would be that of the shortened text.
  pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(layout_, -1);
  int total = pango_layout_get_line_count(layout_);
  // Lines allowed by the line limit and the height limit.
  int allowed = total;
  if (maxLines_ > 0) allowed = std::min(allowed, maxLines_);
  if (height_ > 0) {
    int fit = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      // Counts the lines whose lower edge fits the height. With lines of 20 and a height of 50 the
      // edges are 20, 40 and 60, so two fit. The small tolerance keeps a line that misses by
      // rounding.
      if ((logical.y + logical.height) / kPango > height_ + 0.01) break;
      ++fit;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    // At least one line is kept, even when the box is lower than a line, so a small frame still
    // shows text.
    allowed = std::min(allowed, std::max(fit, 1));
  }
  bool truncating = mode_ == LineBreakMode::TruncateHead || mode_ == LineBreakMode::TruncateMiddle ||
                    mode_ == LineBreakMode::TruncateTail;
  if (truncating && (allowed < total || (w > 0 && total == 1))) {
    PangoEllipsizeMode em = mode_ == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                            : mode_ == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                     : PANGO_ELLIPSIZE_END;
    pango_layout_set_ellipsize(layout_, em);
    // Pango reads a negative height as a number of lines per paragraph. Text with several
    // paragraphs can therefore still hold more lines than allowed, and the minimum taken at the
    // end covers that.
    pango_layout_set_height(layout_, -allowed);
    if (w <= 0) pango_layout_set_width(layout_, -1);
  }
  // Counted again, because the ellipsis may have left fewer lines than the first pass found.
  keptLines_ = std::min(allowed, pango_layout_get_line_count(layout_));
}

// Takes the widest kept line and the lower edge of the last kept one, so lines cut by a limit add
// nothing to the size.
Size TextLayout::size() {
  apply();
  double maxW = 0, bottom = 0;
  int n = 0;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    if (n >= keptLines_) break;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle lr;
    pango_layout_line_get_extents(line, nullptr, &lr);
    maxW = std::max(maxW, lr.width / kPango + (n == 0 ? 0 : 0));
    bottom = (logical.y + logical.height) / kPango;
    ++n;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  // With no limit on lines or height, the height is that of the whole layout rather than the edge
  // of the last line visited.
  if (maxLines_ == 0 && height_ <= 0) {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    bottom = logical.height / kPango;
  }
  int indent = pango_layout_get_indent(layout_);
  // The indents are added to the widest line, whichever it is: 100 wide with a head indent of 10
  // and a first-line indent of 20 gives 100 + 10 + 10 = 120.
  return {maxW + headIndent_ + std::max(0, indent) / kPango, bottom};
}

int TextLayout::lineCount() {
  apply();
  return keptLines_;
}

// Tells how many lines the text would take without the line and height limits. Without an ellipsis
// the layout still holds them all, as the limits act through keptLines_ alone.
int TextLayout::unlimitedLineCount() {
  apply();
  if (pango_layout_get_ellipsize(layout_) == PANGO_ELLIPSIZE_NONE) return pango_layout_get_line_count(layout_);
  // The ellipsis is removed on a copy, so the layout, and the line count that apply() stored for
  // it, stay as they are for drawing.
  PangoLayout* copy = pango_layout_copy(layout_);
  pango_layout_set_ellipsize(copy, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(copy, -1);
  if (width_ > 0) pango_layout_set_width(copy, static_cast<int>(std::max(0.0, width_ - headIndent_) * kPango));
  int n = pango_layout_get_line_count(copy);
  g_object_unref(copy);
  return n;
}

bool TextLayout::isTruncated() {
  apply();
  // Text can be lost in two ways: Pango put in an ellipsis, or whole lines lie beyond keptLines_
  // in a mode without one.
  return pango_layout_is_ellipsized(layout_) || keptLines_ < pango_layout_get_line_count(layout_);
}

double TextLayout::baseline() {
  apply();
  // This is the first line's baseline, measured down from the top of the layout.
  return pango_layout_get_baseline(layout_) / kPango;
}

// Pango reserves the space of a shape but draws no image, so draw() calls this after it has shown
// the line. The runs are walked from left to right from x, adding up their widths, and those with
// a shape attribute get their picture.
void TextLayout::drawAttachments(Context& ctx, PangoLayoutLine* line, double x, double baseline) {
  double runX = x;
  for (GSList* l = line->runs; l; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    PangoRectangle logical;
    pango_glyph_string_extents(run->glyphs, run->item->analysis.font, nullptr, &logical);
    for (GSList* e = run->item->analysis.extra_attrs; e; e = e->next) {
      auto* attr = static_cast<PangoAttribute*>(e->data);
      if (attr->klass->type != PANGO_ATTR_SHAPE) continue;
      auto* shape = reinterpret_cast<PangoAttrShape*>(attr);
      auto* keep = static_cast<const std::shared_ptr<const TextAttachment>*>(shape->data);
      // An attachment without an image leaves its gap empty.
      if (!keep || !*keep || !(*keep)->image) continue;
      const Rect& b = (*keep)->bounds;
      // One picture a replacement character: the run holds one glyph per character.
      for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
        double gx = runX;
        for (int k = 0; k < g; ++k) gx += run->glyphs->glyphs[k].geometry.width / kPango;
        // The bounds go up from the baseline while the page goes down: with a baseline of 100,
        // origin y -4 and height 10, the picture runs from 94 to 104.
        ctx.drawImage(*(*keep)->image, Rect(gx + b.origin.x, baseline - b.origin.y - b.size.height, b.size.width,
                                            b.size.height));
      }
    }
    // Runs without an attachment move the position on too, or later pictures would be placed too
    // far left.
    runX += logical.width / kPango;
  }
}

// Draws the kept lines with p as the top left corner of the text. The colour serves as the source
// for the text whose runs set no foreground of their own.
void TextLayout::draw(Context& ctx, Point p, const Color& c) {
  apply();
  cairo_t* cr = ctx.cairo();
  cairo_save(cr);
  ctx.beginDrawing();
  Color col = c;
  // The context's alpha is multiplied into a copy, leaving c as the caller gave it for recordText
  // at the end.
  col.a *= ctx.alpha();
  if (col.pattern)
    ctx.setFillColor(col), ctx.applyFillSource();
  else
    cairo_set_source_rgba(cr, col.r, col.g, col.b, col.a);
  double x = p.x + headIndent_;
  int n = 0;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    if (n >= keptLines_) break;
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    int baseline = pango_layout_iter_get_baseline(it);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    // Cairo shows a layout line with its baseline at the current point, so y is the baseline and
    // not the top. The line's logical x carries the alignment offset.
    cairo_move_to(cr, x + logical.x / kPango, p.y + baseline / kPango);
    pango_cairo_show_layout_line(cr, line);
    drawAttachments(ctx, line, x + logical.x / kPango, p.y + baseline / kPango);
    ++n;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  ctx.endDrawing();
  cairo_restore(cr);
  Size s = size();
  // The whole text is recorded, including what lies on lines that were not drawn, while the
  // rectangle is that of the kept lines.
  ctx.recordText(pango_layout_get_text(layout_), Rect(p, s), c);
}

// Describes the kept lines with positions relative to the top left of the layout and ranges in
// UTF-16 units. The methods for hit-testing, range rectangles and attachments build on it, and its
// call to apply() also serves them.
std::vector<TextLayout::Line> TextLayout::lines() {
  apply();
  std::vector<Line> out;
  const char* text = pango_layout_get_text(layout_);
  const std::string t = text ? text : "";
  int n = 0;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    if (n >= keptLines_) break;
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    const double baseline = pango_layout_iter_get_baseline(it) / kPango;
    Line l;
    l.origin = Point(headIndent_ + logical.x / kPango, baseline);
    l.width = logical.width / kPango;
    // Ascent and descent are distances from the baseline: a line from 0 to 20 with its baseline at
    // 15 has ascent 15 and descent 5.
    l.ascent = baseline - logical.y / kPango;
    l.descent = (logical.y + logical.height) / kPango - baseline;
    l.location = byteOffsetToUtf16(t, static_cast<size_t>(line->start_index));
    l.length = byteOffsetToUtf16(t, static_cast<size_t>(line->start_index + line->length)) - l.location;
    out.push_back(l);
    ++n;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return out;
}

std::optional<size_t> TextLayout::characterIndexAtPoint(Point p) {
  auto all = lines();
  for (size_t i = 0; i < all.size(); ++i) {
    const Rect r = all[i].rect();
    // The right and lower edges do not belong to a line, so a point on the edge shared by two
    // lines hits the lower one. A point beside the text hits nothing and gives nullopt.
    if (p.y < r.minY() || p.y >= r.maxY() || p.x < r.minX() || p.x >= r.maxX()) continue;
    return characterIndexInLine(i, p.x - r.minX());
  }
  return std::nullopt;
}

// Here x is measured from the line's own left edge. Unlike characterIndexAtPoint, a position left
// or right of the text still gives a character, so this suits a drag that leaves the line; nullopt
// means there is no such kept line.
std::optional<size_t> TextLayout::characterIndexInLine(size_t lineIndex, double x) {
  apply();
  if (lineIndex >= static_cast<size_t>(keptLines_)) return std::nullopt;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, static_cast<int>(lineIndex));
  if (!line) return std::nullopt;
  int index = 0, trailing = 0;
  // Pango measures from the line's own start (its alignment offset excluded).
  pango_layout_line_x_to_index(line, static_cast<int>(std::max(0.0, x) * kPango), &index, &trailing);
  const char* text = pango_layout_get_text(layout_);
  const std::string t = text ? text : "";
  const size_t end = static_cast<size_t>(line->start_index + line->length);
  // Keeps the byte index within this line before it is used to step back through the text.
  size_t at = std::min(static_cast<size_t>(std::max(index, line->start_index)), end);
  // A line's last position past its end belongs to the line's last character.
  if (at == end && end > static_cast<size_t>(line->start_index)) {
    const char* prev = g_utf8_find_prev_char(t.c_str() + line->start_index, t.c_str() + end);
    if (prev) at = static_cast<size_t>(prev - t.c_str());
  }
  return byteOffsetToUtf16(t, at);
}

// Gives one rectangle for a kept line that the range touches, as high as the line. Lines outside
// the range add nothing, and an empty range gives an empty list.
std::vector<Rect> TextLayout::rectsForRange(size_t location, size_t len) {
  std::vector<Rect> out;
  if (len == 0) return out;
  const char* text = pango_layout_get_text(layout_);
  const std::string t = text ? text : "";
  const int b = static_cast<int>(utf16ToByteOffset(t, location));
  const int e = static_cast<int>(utf16ToByteOffset(t, location + len));
  auto all = lines();
  for (size_t i = 0; i < all.size(); ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, static_cast<int>(i));
    // Cuts the byte range to this line; s >= f means they do not meet.
    const int s = std::max(b, line->start_index), f = std::min(e, line->start_index + line->length);
    if (s >= f) continue;
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(line, s, f, &ranges, &count);
    const Rect lr = all[i].rect();
    double minX = 0, maxX = 0;
    for (int k = 0; k < count; ++k) {
      double x0 = ranges[2 * k] / kPango, x1 = ranges[2 * k + 1] / kPango;
      // Text of mixed direction can give several ranges in one line. The rectangle spans from the
      // leftmost to the rightmost, including gaps between them.
      minX = k == 0 ? x0 : std::min(minX, x0);
      maxX = k == 0 ? x1 : std::max(maxX, x1);
    }
    g_free(ranges);
    // x ranges are measured from the layout's left edge.
    if (count > 0) out.emplace_back(headIndent_ + minX, lr.minY(), maxX - minX, lr.height());
  }
  return out;
}

// Returns an x for each UTF-16 index of the line plus one for its end, so the result can be
// indexed directly by caret position. For "a" and an emoji, 3 units, there are 4 entries. A line
// that is not kept gives an empty list.
std::vector<double> TextLayout::caretOffsets(size_t lineIndex) {
  apply();
  std::vector<double> out;
  if (lineIndex >= static_cast<size_t>(keptLines_)) return out;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, static_cast<int>(lineIndex));
  const char* text = pango_layout_get_text(layout_);
  if (!line || !text) return out;
  const char* p = text + line->start_index;
  const char* end = p + line->length;
  auto at = [&](const char* c, bool trailing) {
    int x = 0;
    pango_layout_line_index_to_x(line, static_cast<int>(c - text), trailing ? 1 : 0, &x);
    return x / kPango;
  };
  const char* last = nullptr;
  for (; p < end; p = g_utf8_next_char(p)) {
    const double x = at(p, false);
    out.push_back(x);
    // The second half of a surrogate pair repeats the offset of the first, which keeps the list in
    // step with UTF-16 indexes.
    if (g_utf8_get_char(p) > 0xFFFF) out.push_back(x);
    last = p;
  }
  // The end position is the trailing edge of the last character; an empty line has one caret at 0.
  out.push_back(last ? at(last, true) : 0.0);
  return out;
}

// Finds attachments through their shape attributes, as drawAttachments does, but returns
// rectangles with text indexes and includes attachments that have no image.
std::vector<std::pair<size_t, Rect>> TextLayout::attachmentRects() {
  std::vector<std::pair<size_t, Rect>> out;
  auto all = lines();
  const char* text = pango_layout_get_text(layout_);
  const std::string t = text ? text : "";
  for (size_t i = 0; i < all.size(); ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, static_cast<int>(i));
    for (GSList* l = line->runs; l; l = l->next) {
      auto* run = static_cast<PangoGlyphItem*>(l->data);
      for (GSList* e = run->item->analysis.extra_attrs; e; e = e->next) {
        auto* attr = static_cast<PangoAttribute*>(e->data);
        if (attr->klass->type != PANGO_ATTR_SHAPE) continue;
        auto* keep = static_cast<const std::shared_ptr<const TextAttachment>*>(reinterpret_cast<PangoAttrShape*>(attr)->data);
        if (!keep || !*keep) continue;
        const Rect& bounds = (*keep)->bounds;
        // One replacement character a glyph.
        for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
          // The cluster value is a byte offset within the item, so the item's own offset is added
          // to get a position in the whole text.
          const int byte = run->item->offset + run->glyphs->log_clusters[g];
          int x = 0;
          pango_layout_line_index_to_x(line, byte, false, &x);
          const double gx = all[i].origin.x + x / kPango;  // line-relative offsets
          out.emplace_back(byteOffsetToUtf16(t, static_cast<size_t>(byte)),
                           Rect(gx + bounds.origin.x, all[i].origin.y - bounds.origin.y - bounds.size.height,
                                bounds.size.width, bounds.size.height));
        }
      }
    }
  }
  // Runs within a line come in visual order, which differs from text order when directions are
  // mixed.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// --- functions -------------------------------------------------------------------

namespace {

// The font a measurement without a layout can use for the whole attributed text: one font
// throughout, no attribute that moves or widens characters, a style that needs no indent
// or justification; nullopt otherwise.
std::optional<Font> plainFont(const AttributedString& text, const Font& defaultFont) {
  const ParagraphStyle& p = text.paragraphStyle();
  // These styles depend on what a plain measurement does not model, so the text goes through a
  // full layout.
  if (p.firstLineHeadIndent != p.headIndent || p.alignment == TextAlignment::Justified ||
      p.lineBreakMode == LineBreakMode::CharWrap)
    return std::nullopt;
  std::optional<Font> font;
  size_t covered = 0;
  for (const auto& run : text.runs()) {
    const auto& a = run.attributes;
    // Colours, underline and strikethrough pass, as they do not change how wide the characters
    // are.
    if (a.kern || a.baselineOffset || a.attachment) return std::nullopt;
    if (!a.font) continue;
    if (font && !(*font == *a.font)) return std::nullopt;
    font = a.font;
    // Runs of one font covering the text from its start without gaps.
    if (run.location > covered) return std::nullopt;
    covered = std::max(covered, run.location + run.length);
  }
  if (!font) return defaultFont;
  // An uncovered tail is drawn in the default font, so it is accepted just when both fonts are the
  // same.
  if (covered < text.length() && !(*font == defaultFont)) return std::nullopt;
  return font;
}

bool truncatingMode(LineBreakMode m) {
  return m == LineBreakMode::TruncateHead || m == LineBreakMode::TruncateMiddle || m == LineBreakMode::TruncateTail;
}

// Texts laid out once per text, font and box: a label measured for its layout and drawn
// for its frame, a row measured for its height and drawn again when it scrolls back, asks
// the same layout. Per thread, as the pango context the layouts belong to; a full cache
// starts over. The key holds the font, the box and the modes before the text itself.
struct LaidOut {
  std::unique_ptr<TextLayout> layout;  // null when only the size was asked and measured quickly
  Size size;
  // Serves as a flag: -1 means the size has not been stored yet, and the functions that fill an
  // entry set it to 0.
  int lines = -1;
};
constexpr size_t kLaidOutLimit = 2048;

// Builds one byte string from the fields. The kind letter keeps the callers' entries apart, since
// they store different things for the same text. The doubles go in as raw bytes, so sizes have to
// match exactly to share an entry. The zero byte ends the font name, the following fields have
// fixed sizes and the text comes last, so two different sets of fields do not run together into
// one key.
std::string layoutKey(char kind, const std::string& text, const Font& font, double w, double h, int mode, int align,
                      int lines = 0) {
  std::string key;
  key.reserve(text.size() + font.fontName().size() + 52);
  key.push_back(kind);
  key += font.fontName();
  key.push_back('\0');
  for (double v : {font.pointSize(), w, h}) key.append(reinterpret_cast<const char*>(&v), sizeof v);
  key.push_back(static_cast<char>(mode));
  key.push_back(static_cast<char>(align));
  key.append(reinterpret_cast<const char*>(&lines), sizeof lines);
  key += text;
  return key;
}

std::unordered_map<std::string, LaidOut>& laidOutTexts() {
  // The thread's pango context first: made before the cache, it outlives its layouts.
  static thread_local PangoContext* const context = detail::pangoContext();
  (void)context;
  static thread_local std::unordered_map<std::string, LaidOut> cache;
  // The cache may be emptied on entry, so a reference to an entry must not be used after another
  // call to this function.
  if (cache.size() >= kLaidOutLimit) cache.clear();
  return cache;
}

// Kept apart from laidOutTexts because these layouts are handed out: with shared ownership, a
// caller's layout survives when the cache is emptied.
std::unordered_map<std::string, std::shared_ptr<TextLayout>>& sharedLayouts() {
  static thread_local PangoContext* const context = detail::pangoContext();
  (void)context;
  static thread_local std::unordered_map<std::string, std::shared_ptr<TextLayout>> cache;
  if (cache.size() >= kLaidOutLimit) cache.clear();
  return cache;
}

}  // namespace

// Returns one layout for equal arguments on this thread. Callers share the object, so a setter
// called on it would change the result for other holders and for later lookups under the same key.
std::shared_ptr<TextLayout> sharedTextLayout(const std::string& text, const Font& font, double width, double height,
                                             int maxLines, LineBreakMode mode, TextAlignment align) {
  std::shared_ptr<TextLayout>& entry = sharedLayouts()[layoutKey('l', text, font, width, height, static_cast<int>(mode),
                                                                 static_cast<int>(align), maxLines)];
  if (!entry) {
    entry = std::make_shared<TextLayout>(text, font);
    entry->setAlignment(align);
    entry->setWidth(width);
    if (height > 0) entry->setHeight(height);
    entry->setMaxLines(maxLines);
    entry->setLineBreakMode(mode);
  }
  return entry;
}

std::optional<std::vector<double>> caretOffsetsOnOneLine(const std::string& text, const Font& font) {
  return detail::quickCaretOffsets(text, font);
}

Size sizeWithFont(const std::string& text, const Font& font) {
  if (text.empty()) return {0, 0};
  // The quick measurement is tried before the cache, so texts it can handle need no key and take
  // up no entry.
  if (auto quick = detail::quickMeasure(text, font, {})) return quick->size;
  auto& cache = laidOutTexts();
  LaidOut& entry = cache[layoutKey('s', text, font, 0, 0, 0, 0)];
  if (entry.lines < 0) {
    TextLayout l(text, font);
    entry.size = l.size();
    entry.lines = 0;
  }
  return entry.size;
}

Size sizeWithFont(const std::string& text, const Font& font, Size constrained, LineBreakMode mode) {
  if (text.empty()) return {0, 0};
  Size s;
  detail::QuickRequest q;
  q.width = constrained.width;
  q.height = constrained.height;
  q.truncating = truncatingMode(mode);
  // Wrapping between characters is not asked of the quick measurement and goes to the full layout.
  if (auto quick = mode == LineBreakMode::CharWrap ? std::nullopt : detail::quickMeasure(text, font, q)) {
    s = quick->size;
  } else {
    auto& cache = laidOutTexts();
    LaidOut& entry =
        cache[layoutKey('b', text, font, constrained.width, constrained.height, static_cast<int>(mode), 0)];
    if (entry.lines < 0) {
      TextLayout l(text, font);
      l.setWidth(constrained.width);
      l.setHeight(constrained.height);
      l.setLineBreakMode(mode);
      entry.size = l.size();
      entry.lines = 0;
    }
    s = entry.size;
  }
  // A word that cannot be broken, or a trailing space, may measure wider than the box, so the
  // width is held to it. A width of zero or less means no limit.
  if (constrained.width > 0) s.width = std::min(s.width, constrained.width);
  return s;
}

// Measures through plainFont and the quick path when the attributes allow it, and otherwise lays
// the text out in full; that layout is not cached, as the cache keys do not describe attributes.
Size boundingSize(const AttributedString& text, const Font& defaultFont, Size constrained) {
  if (text.string().empty()) return {0, 0};
  if (auto font = plainFont(text, defaultFont)) {
    const ParagraphStyle& p = text.paragraphStyle();
    detail::QuickRequest q;
    q.width = constrained.width;
    q.height = constrained.height;
    q.lineSpacing = p.lineSpacing;
    q.headIndent = p.headIndent;
    q.truncating = truncatingMode(p.lineBreakMode);
    if (auto quick = detail::quickMeasure(text.string(), *font, q)) return quick->size;
  }
  TextLayout l(text, defaultFont);
  l.setWidth(constrained.width);
  l.setHeight(constrained.height);
  return l.size();
}

// Returns the font's own size when the text already fits, when it is empty or when there is no
// width. The result does not go below the minimum, so at that size the text can still be too wide.
double shrinkFontSizeToFit(const std::string& text, const Font& font, double width, double minimumSize) {
  double size = font.pointSize();
  if (width <= 0 || text.empty()) return size;
  double w = sizeWithFont(text, font).width;
  if (w <= width) return size;
  // A minimum above the font's size would otherwise enlarge the text.
  minimumSize = std::min(minimumSize, size);
  // Width grows almost linearly with size: start from the ratio, then step down.
  double s = std::floor(size * width / w * 2) / 2;
  s = std::max(s, minimumSize);
  while (s > minimumSize && sizeWithFont(text, font.withSize(s)).width > width) s = std::max(minimumSize, s - 0.5);
  return s;
}

int lineCount(const std::string& text, const Font& font, double width, LineBreakMode mode) {
  if (text.empty()) return 0;
  if (mode != LineBreakMode::CharWrap) {
    detail::QuickRequest q;
    q.width = width;
    if (auto quick = detail::quickMeasure(text, font, q)) return quick->lines;
  }
  TextLayout l(text, font);
  l.setWidth(width);
  // Modes other than CharWrap are counted as WordWrap, because an ellipsis or clipping would
  // change how many lines the text has.
  l.setLineBreakMode(mode == LineBreakMode::CharWrap ? mode : LineBreakMode::WordWrap);
  return l.lineCount();
}

// Draws without a box, so lines break just where the text itself breaks them. The finished layout
// stays in the cache and is reused for the next draw of the same text and font.
Size drawText(Context& ctx, const std::string& text, Point p, const Font& font, const Color& color) {
  if (text.empty()) return {};
  LaidOut& entry = laidOutTexts()[layoutKey('d', text, font, 0, 0, 0, 0)];
  if (!entry.layout) {
    entry.layout = std::make_unique<TextLayout>(text, font);
    entry.size = entry.layout->size();
    entry.lines = 0;
  }
  // The colour is passed at drawing time and is not part of the key, so one layout serves
  // different colours.
  entry.layout->draw(ctx, p, color);
  return entry.size;
}

Size drawText(Context& ctx, const std::string& text, const Rect& r, const Font& font, const Color& color,
              LineBreakMode mode, TextAlignment align) {
  if (text.empty() || r.isNull()) return {};
  // The width and height are in the key but the origin is not, so a text that moves, as in
  // scrolling, finds its layout again.
  LaidOut& entry = laidOutTexts()[layoutKey('r', text, font, r.width(), r.height(), static_cast<int>(mode),
                                            static_cast<int>(align))];
  if (!entry.layout) {
    entry.layout = std::make_unique<TextLayout>(text, font);
    entry.layout->setWidth(r.width());
    entry.layout->setHeight(r.height());
    entry.layout->setLineBreakMode(mode);
    entry.layout->setAlignment(align);
    // Asking for the size runs apply(), so the cached layout is ready to draw.
    entry.size = entry.layout->size();
    entry.lines = 0;
  }
  cairo_save(ctx.cairo());
  entry.layout->draw(ctx, r.origin, color);
  cairo_restore(ctx.cairo());
  return entry.size;
}

Size drawAttributed(Context& ctx, const AttributedString& text, const Rect& r, const Font& defaultFont) {
  if (text.string().empty()) return {};
  TextLayout l(text, defaultFont);
  l.setWidth(r.width());
  l.setHeight(r.height());
  // Black is the base colour for characters whose runs set no foreground.
  l.draw(ctx, r.origin, Color::black());
  return l.size();
}

// Shrinks the font until the text fits the width or the minimum is reached, then draws one line.
// The size used is stored in actual unless that is null, and the drawn size is returned.
Size drawTextFitting(Context& ctx, const std::string& text, Point p, double width, const Font& font,
                     double minFontSize, const Color& color, LineBreakMode mode, double* actual) {
  double s = shrinkFontSizeToFit(text, font, width, minFontSize);
  if (actual) *actual = s;
  Font f = font.withSize(s);
  TextLayout l(text, f);
  l.setWidth(width);
  l.setMaxLines(1);
  // One line has nowhere to wrap to, so the wrapping modes become Clip; together with the limit of
  // one line, apply() then lets the line run on past the width. Truncating modes stay and put in
  // an ellipsis when the smallest size is still too wide.
  l.setLineBreakMode(mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap ? LineBreakMode::Clip : mode);
  // Baselines stay where the original font would put them.
  double dy = font.ascender() - f.ascender();
  l.draw(ctx, {p.x, p.y + dy}, color);
  return l.size();
}

}  // namespace cg
