/*
 * Turns HTML into a flat list of text blocks in one forward pass, then measures and paints that
 * list. headlessBlocks walks the string with an index: headlessReadTag parses a tag, the skip and
 * hidden checks jump over content, and a collector gathers text and ends a block at block-level
 * tags. headlessTitle reuses the collector on the title's content. The view stores the blocks in
 * setHTML and puts off layout until drawRect, which lays out again when the width differs from the
 * one last used; setHTML and setTopInset force that by storing -1 as the width.
 */
#include "HeadlessPage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "foundation/Utf8.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Text.h"

namespace web {
namespace {

// Lowers byte by byte, so the result is as long as the input. headlessSkipTo and headlessTitle
// rely on that: they find an offset in the lowered copy and use it on the original.
std::string headlessLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool headlessOneOf(std::string_view tag, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), tag) != names.end();
}

// Elements whose content is never text of the page.
bool headlessSkipped(std::string_view tag) {
  return headlessOneOf(tag, {"script", "style", "template", "iframe", "title", "svg", "object", "select",
                             "textarea"});
}

// These have no end tag, so the collector pushes no kind for them and the hidden check does not
// search for their end.
bool headlessVoid(std::string_view tag) {
  return headlessOneOf(tag, {"br", "img", "hr", "meta", "link", "input", "source", "wbr", "area", "base", "col",
                             "embed", "param", "track"});
}

// A tag not listed, such as span, leaves the current block running. br and hr are listed here and
// in headlessVoid: they end a block without opening one.
bool headlessBlockTag(std::string_view tag) {
  return headlessOneOf(tag, {"p", "div", "li", "ul", "ol", "dl", "dt", "dd", "h1", "h2", "h3", "h4", "h5", "h6",
                             "section", "header", "footer", "article", "nav", "main", "aside", "table", "tr",
                             "form", "blockquote", "pre", "hr", "br", "body", "figure", "figcaption", "button",
                             "label", "fieldset", "legend", "address", "details", "summary"});
}

HeadlessBlock::Kind headlessKindOf(std::string_view tag) {
  if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6') return HeadlessBlock::Kind::Heading;
  if (headlessOneOf(tag, {"li", "dt", "dd", "tr", "button"})) return HeadlessBlock::Kind::Item;
  return HeadlessBlock::Kind::Paragraph;
}

// Text with its character references decoded; an unknown or broken one stays as written.
std::string headlessDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    size_t semi = s.find(';', i);
    // A ';' more than 10 bytes on is taken as unrelated text. In "&#x4e2d;" the distance is 7, so
    // the reference is read.
    if (semi == std::string_view::npos || semi - i > 10) {
      out += '&';
      continue;
    }
    std::string_view name = s.substr(i + 1, semi - i - 1);
    std::optional<uint32_t> cp;
    if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      // "#x4e2d" loses "#x" and is read in base 16; "#36" loses "#" and is read in base 10, giving
      // '$'.
      std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t v = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                                                       : -1;
        // Tested before each multiplication, so v is at most 0x10FFFF * 16 + 15 afterwards and
        // cannot wrap 32 bits.
        if (d < 0 || v > 0x10FFFF) {
          ok = false;
          break;
        }
        v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      }
      if (ok) cp = v;
    } else {
      // Names match by exact case. nbsp becomes an ordinary space, so the collector collapses it
      // like any other.
      static const std::pair<std::string_view, uint32_t> kNamed[] = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}, {"middot", 0xB7},
          {"mdash", 0x2014}, {"ndash", 0x2013}, {"hellip", 0x2026}, {"rsaquo", 0x203A}, {"lsaquo", 0x2039},
          {"copy", 0xA9}, {"yen", 0xA5}};
      for (const auto& [n, v] : kNamed)
        if (name == n) cp = v;
    }
    if (!cp) {
      // Just the '&' is written and the scan goes on at the next byte, so a reference inside the
      // failed name still counts: "&a&lt;" gives "&a<".
      out += '&';
      continue;
    }
    // A reference to NUL stands for the replacement character, as in a browser.
    ns::appendUtf8(out, *cp == 0 ? 0xFFFD : *cp);
    i = semi;
  }
  return out;
}

struct HeadlessTag {
  std::string name;  // lower case, "" for none
  bool closing = false;
  bool selfClosing = false;
  std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case
  size_t end = 0;  // just past the '>'
  // The first of repeated attributes wins. One without a value gives a pointer to an empty string,
  // not null, which is how a bare "hidden" is found. The pointer is into this tag and must not
  // outlive it.
  const std::string* attribute(std::string_view n) const {
    for (const auto& [k, v] : attributes)
      if (k == n) return &v;
    return nullptr;
  }
};

// The tag starting at html[at] == '<'.
HeadlessTag headlessReadTag(std::string_view html, size_t at) {
  HeadlessTag t;
  size_t i = at + 1;
  if (i < html.size() && html[i] == '/') {
    t.closing = true;
    ++i;
  }
  size_t start = i;
  while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-')) ++i;
  t.name = headlessLower(html.substr(start, i - start));
  // Quoted values are consumed whole inside the loop, so a '>' between quotes does not end the
  // tag.
  while (i < html.size() && html[i] != '>') {
    unsigned char c = static_cast<unsigned char>(html[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c == '/') {
      // Set by a slash between attributes, not by one inside a value: <a href=/x/> takes "/x/" as
      // the value and stays open.
      t.selfClosing = true;
      ++i;
      continue;
    }
    size_t ns = i;
    while (i < html.size() && html[i] != '=' && html[i] != '>' && html[i] != '/' &&
           !std::isspace(static_cast<unsigned char>(html[i])))
      ++i;
    std::string name = headlessLower(html.substr(ns, i - ns));
    std::string value;
    while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        char q = html[i++];
        size_t vs = i;
        while (i < html.size() && html[i] != q) ++i;
        value = headlessDecode(html.substr(vs, i - vs));
        if (i < html.size()) ++i;
      } else {
        size_t vs = i;
        while (i < html.size() && html[i] != '>' && !std::isspace(static_cast<unsigned char>(html[i]))) ++i;
        value = headlessDecode(html.substr(vs, i - vs));
      }
    }
    if (!name.empty()) t.attributes.emplace_back(std::move(name), std::move(value));
    if (i == ns) ++i;  // never stalls on a stray character
  }
  t.end = i < html.size() ? i + 1 : html.size();
  return t;
}

// Just past the element's end tag ("</name" in any case), or the end of the text.
size_t headlessSkipTo(std::string_view html, size_t from, const std::string& name) {
  // The content is searched as raw text, not parsed, so markup inside a script's string literals
  // is passed over with it.
  std::string lower = headlessLower(html.substr(from));
  size_t at = lower.find("</" + name);
  if (at == std::string::npos) return html.size();
  size_t close = html.find('>', from + at);
  return close == std::string_view::npos ? html.size() : close + 1;
}

// "hidden" counts by its presence, whatever its value; aria-hidden needs the value "true".
bool headlessHidden(const HeadlessTag& t) {
  if (t.attribute("hidden")) return true;
  const std::string* aria = t.attribute("aria-hidden");
  return aria && headlessLower(*aria) == "true";
}

// Builds blocks from the calls headlessBlocks makes. text_ and href_ hold the block in progress,
// kinds_ one kind per open block element. open and close both flush, so "outer<p>inner</p>tail"
// gives three blocks.
class HeadlessCollector {
 public:
  void text(std::string_view raw) {
    for (char c : headlessDecode(raw)) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        // Works across calls, since it looks at what text_ already holds: "a " followed by " b"
        // gives "a b", and leading space is dropped.
        if (!text_.empty() && text_.back() != ' ') text_ += ' ';
      } else {
        // The block's kind is fixed at its first visible character, from the innermost open block
        // element.
        if (text_.empty()) kind_ = kinds_.empty() ? HeadlessBlock::Kind::Paragraph : kinds_.back();
        text_ += c;
      }
    }
  }
  void link(const std::string& href) {
    if (href_.empty()) href_ = href;
  }
  void open(std::string_view tag) {
    flush();
    if (!headlessVoid(tag)) kinds_.push_back(headlessKindOf(tag));
  }
  void close(std::string_view tag) {
    flush();
    // Pops the top kind without comparing names; an end tag that finds the stack empty just ends
    // the block.
    if (!kinds_.empty() && !headlessVoid(tag)) kinds_.pop_back();
  }
  void flush() {
    while (!text_.empty() && text_.back() == ' ') text_.pop_back();
    // A blank block adds nothing, yet href_ is cleared below all the same, so a link does not
    // carry over into the next block.
    if (!text_.empty()) blocks_.push_back({kind_, text_, href_});
    text_.clear();
    href_.clear();
  }
  std::vector<HeadlessBlock> take() {
    flush();
    return std::move(blocks_);
  }

 private:
  std::vector<HeadlessBlock> blocks_;
  std::vector<HeadlessBlock::Kind> kinds_;
  HeadlessBlock::Kind kind_ = HeadlessBlock::Kind::Paragraph;
  std::string text_, href_;
};

}  // namespace

std::vector<HeadlessBlock> headlessBlocks(std::string_view html) {
  HeadlessCollector out;
  size_t i = 0;
  // Each turn moves i forward, even for a lone '<', so the loop ends on any input.
  while (i < html.size()) {
    size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) {
      out.text(html.substr(i));
      break;
    }
    out.text(html.substr(i, lt - i));
    if (html.substr(lt, 4) == "<!--") {
      size_t end = html.find("-->", lt + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    if (lt + 1 < html.size() && (html[lt + 1] == '!' || html[lt + 1] == '?')) {
      size_t end = html.find('>', lt);
      i = end == std::string_view::npos ? html.size() : end + 1;
      continue;
    }
    HeadlessTag t = headlessReadTag(html, lt);
    i = t.end;
    if (t.name.empty()) {
      if (!t.closing) out.text("<");  // a "<" that opens no tag is text
      // headlessReadTag has scanned on to the next '>', so the index goes back to just after the
      // '<'. Without this "1 < 2 and 3 > 2" would lose " 2 and 3 >".
      if (!t.closing) i = lt + 1;
      continue;
    }
    if (t.closing) {
      if (headlessBlockTag(t.name)) out.close(t.name);
      continue;
    }
    if (headlessSkipped(t.name)) {
      if (!t.selfClosing) i = headlessSkipTo(html, i, t.name);
      continue;
    }
    // A void or self-closed element has no content to pass over, so it goes on below: a hidden br
    // still ends the block.
    if (headlessHidden(t) && !headlessVoid(t.name) && !t.selfClosing) {
      // Past the matching end tag, counting nested elements of the same name.
      int depth = 1;
      while (depth > 0 && i < html.size()) {
        size_t next = html.find('<', i);
        if (next == std::string_view::npos) {
          i = html.size();
          break;
        }
        HeadlessTag inner = headlessReadTag(html, next);
        i = inner.end > next ? inner.end : next + 1;
        if (inner.name != t.name || inner.selfClosing) continue;
        // For <div hidden><div>no</div>no</div> depth goes 1, 2, 1, 0, and reading resumes after
        // the last tag.
        depth += inner.closing ? -1 : 1;
      }
      continue;
    }
    if (t.name == "a")
      if (const std::string* href = t.attribute("href")) out.link(*href);
    if (headlessBlockTag(t.name)) {
      out.open(t.name);
      // A self-closed block element pushes and pops its kind at once, so the text after it keeps
      // the outer element's kind.
      if (headlessVoid(t.name) || t.selfClosing) out.close(t.name);
    }
  }
  return out.take();
}

std::string headlessTitle(std::string_view html) {
  std::string lower = headlessLower(html);
  size_t a = lower.find("<title");
  if (a == std::string::npos) return "";
  size_t open = lower.find('>', a);
  if (open == std::string::npos) return "";
  size_t b = lower.find("</title", open);
  std::string_view raw = html.substr(open + 1, (b == std::string::npos ? html.size() : b) - open - 1);
  // Used for its decoding and white-space collapsing. With no open call the whole title lands in
  // one block, or in none when it is blank.
  HeadlessCollector c;
  c.text(raw);
  auto blocks = c.take();
  return blocks.empty() ? "" : blocks.front().text;
}

// --- the view ---

namespace {

constexpr double kHeadlessMargin = 16;

cg::Font headlessFont(HeadlessBlock::Kind k) {
  switch (k) {
    case HeadlessBlock::Kind::Heading:
      return cg::Font::boldSystemFont(18);
    case HeadlessBlock::Kind::Item:
      return cg::Font::systemFont(16);
    case HeadlessBlock::Kind::Paragraph:
      break;
  }
  return cg::Font::systemFont(15);
}

// Space above and below the block's text.
double headlessPad(HeadlessBlock::Kind k) { return k == HeadlessBlock::Kind::Item ? 13 : k == HeadlessBlock::Kind::Heading ? 10 : 5; }

}  // namespace

HeadlessPageView::HeadlessPageView(const cg::Rect& frame) : ui::View(frame) {
  // A page's own ground, whatever the view behind it shows (a dark theme's colour).
  setBackgroundColor(cg::Color::white());
  setUserInteractionEnabled(false);
}

void HeadlessPageView::setHTML(std::string_view html) {
  blocks_ = headlessBlocks(html);
  // The title leads unless the page opens with it.
  std::string title = headlessTitle(html);
  // Compares the text and not the kind, so a first paragraph equal to the title also keeps the
  // title from being added.
  if (!title.empty() && (blocks_.empty() || blocks_.front().text != title))
    blocks_.insert(blocks_.begin(), HeadlessBlock{HeadlessBlock::Kind::Heading, title, ""});
  // No layout has this width, so the next drawRect measures again; until then blockFrames still
  // describes the old blocks.
  laidOutWidth_ = -1;
  setNeedsDisplay();
}

void HeadlessPageView::setTopInset(double inset) {
  if (inset == topInset_) return;
  topInset_ = inset;
  laidOutWidth_ = -1;
  setNeedsDisplay();
}

void HeadlessPageView::layoutBlocks(double width) {
  frames_.clear();
  double y = topInset_ + 8;
  // The last 16 leave room for the arrow of linked items. At width 375 the text spans 16 to 343
  // and the arrow starts at 351. The floor of 1 keeps a narrow view from asking for a negative
  // width.
  const double textWidth = std::max(1.0, width - 2 * kHeadlessMargin - 16);
  for (const auto& b : blocks_) {
    cg::Size s = cg::sizeWithFont(b.text, headlessFont(b.kind), cg::Size(textWidth, 1e6), cg::LineBreakMode::WordWrap);
    double h = s.height + 2 * headlessPad(b.kind);
    // One frame per block at the same index; drawRect pairs them that way.
    frames_.push_back(cg::Rect(0, y, width, h));
    y += h;
  }
  laidOutWidth_ = width;
}

void HeadlessPageView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  const double width = bounds().width();
  if (width != laidOutWidth_) layoutBlocks(width);
  const cg::Color text = cg::Color::rgb255(34, 34, 34);
  const cg::Color quiet = cg::Color::rgb255(90, 93, 100);
  const cg::Color link = cg::Color::rgb255(214, 65, 19);
  const cg::Color rule = cg::Color::rgb255(226, 228, 232);
  // Must equal the width used in layoutBlocks, or the text would wrap differently from the heights
  // measured there.
  const double textWidth = std::max(1.0, width - 2 * kHeadlessMargin - 16);
  for (size_t i = 0; i < blocks_.size() && i < frames_.size(); ++i) {
    const HeadlessBlock& b = blocks_[i];
    const cg::Rect& f = frames_[i];
    // Frames run downward, so once one starts below the view the rest do too.
    if (f.origin.y > bounds().height()) break;
    // A linked paragraph is marked by colour, a linked item by the arrow below; a heading looks
    // the same with or without a link.
    cg::Color colour = b.kind == HeadlessBlock::Kind::Paragraph ? (b.href.empty() ? quiet : link) : text;
    cg::drawText(*ctx, b.text, cg::Rect(kHeadlessMargin, f.origin.y + headlessPad(b.kind), textWidth, f.size.height),
                 headlessFont(b.kind), colour);
    if (b.kind != HeadlessBlock::Kind::Item) continue;
    if (!b.href.empty())
      cg::drawText(*ctx, "›", cg::Point(width - kHeadlessMargin - 8, f.origin.y + headlessPad(b.kind)),
                   headlessFont(b.kind), cg::Color::rgb255(179, 182, 189));
    ctx->setFillColor(rule);
    // A one-point line inside the bottom of the item's frame, from the left margin to the view's
    // right edge.
    ctx->fillRect(cg::Rect(kHeadlessMargin, f.maxY() - 1, width - kHeadlessMargin, 1));
  }
}

}  // namespace web
