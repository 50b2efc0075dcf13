#include "TextMeasure.h"

#include <pango/pango.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>

#include "TextInternal.h"

namespace cg::detail {

namespace {

constexpr double kPango = PANGO_SCALE;
constexpr int32_t kUnsafe = INT32_MIN;
constexpr size_t kMaxFaces = 15;

// Characters that shape alone as they shape in a run, apart from pair kerning: no
// controls, tabs, marks, joiners, variation selectors, soft hyphens, right-to-left or
// complex scripts, and no pictographs (no face here has them: their boxes are drawn by
// rules of their own).
bool plainCharacter(char32_t c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F && c != 0xAD) || (c >= 0x2010 && c <= 0x2027) ||
         (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x23FF) ||
         (c >= 0x2460 && c <= 0x27BF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x3029) ||
         (c >= 0x3030 && c <= 0x3098) || (c >= 0x309B && c <= 0x312F) || (c >= 0x3190 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Space separators choose no face of their own: they take the face before them.
bool spaceCharacter(char32_t c) { return c == 0x20 || c == 0xA0 || c == 0x3000; }

// Wide characters: ideographs, kana and fullwidth forms, which no face here kerns; pairs
// of the others are shaped together once to learn their kerning.
bool wideCharacter(char32_t c) { return c >= 0x2E80; }

// The script a run of the character is shaped with: letters keep theirs, the rest take
// their neighbours'.
enum Script : uint8_t { kCommon = 0, kLatin = 1, kHan = 2 };
Script strongScript(char32_t c) {
  const GUnicodeScript s = g_unichar_get_script(c);
  switch (s) {
    case G_UNICODE_SCRIPT_LATIN: return kLatin;
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_HANGUL:
    case G_UNICODE_SCRIPT_BOPOMOFO: return kHan;
    default: return kCommon;
  }
}
PangoScript pangoScript(Script s) {
  return s == kLatin ? PANGO_SCRIPT_LATIN : s == kHan ? PANGO_SCRIPT_HAN : PANGO_SCRIPT_COMMON;
}

// An open-addressed table of 64-bit keys (never all ones), for the per-character look-ups of
// every measured text: a look-up is one short probe in one array, where a node map divided
// by a prime and chased a pointer. Grows at three quarters full; a grow moves the values.
template <class V>
class FlatTable {
 public:
  const V* find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = slotOf(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (slots_[i].key == kEmpty) return nullptr;
    }
  }
  // The key must not be there yet.
  void insert(uint64_t key, const V& value) {
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    size_t i = slotOf(key);
    while (slots_[i].key != kEmpty) i = (i + 1) & mask_;
    slots_[i].key = key;
    slots_[i].value = value;
    ++used_;
  }
  size_t size() const { return used_; }
  void clear() {
    slots_.clear();
    mask_ = 0;
    bits_ = 0;
    used_ = 0;
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  struct Slot {
    uint64_t key = kEmpty;
    V value{};
  };
  size_t slotOf(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_)) & mask_;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    bits_ = bits_ == 0 ? 8 : bits_ + 1;
    slots_.assign(size_t{1} << bits_, Slot{});
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const Slot& e : old)
      if (e.key != kEmpty) insert(e.key, e.value);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int bits_ = 0;
  size_t used_ = 0;
};

struct GlyphInfo {
  int32_t advance = 0;
  int32_t top = 0;     // logical extents, pango units from the baseline, y down
  int32_t bottom = 0;
  PangoGlyph glyph = 0;
};

// One font's faces (the fontset's fonts in the order pango picks them) and what was learnt
// of them.
struct FontCache {
  PangoFontset* fontset = nullptr;
  std::vector<PangoFont*> faces;
  std::vector<int> positions;  // each face's place in the fontset
  FlatTable<uint8_t> faceOf;
  FlatTable<GlyphInfo> glyphs;  // face, script, character
  FlatTable<int32_t> kerns;     // face, script, pair: the pair's change of width
  int32_t emptyLineHeight = 0;
  bool usable = false;

  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache() {
    for (PangoFont* f : faces) g_object_unref(f);
    if (fontset) g_object_unref(fontset);
  }
};

FontCache& cacheFor(const Font& font) {
  // The context first: made before the caches, it outlives their fonts at thread exit.
  PangoContext* ctx = pangoContext();
  static thread_local std::unordered_map<std::string, std::unique_ptr<FontCache>> caches;
  // The fonts asked last, found again without a key made and looked up: a list measures
  // its rows' texts in two or three fonts over and over.
  struct Recent {
    FontCache* cache = nullptr;
    std::string name;
    double size = 0;
  };
  static thread_local Recent recent[4];
  static thread_local size_t nextRecent = 0;
  for (const Recent& r : recent)
    if (r.cache && r.size == font.pointSize() && r.name == font.fontName()) return *r.cache;
  auto remember = [&](FontCache* c) {
    recent[nextRecent] = {c, font.fontName(), font.pointSize()};
    nextRecent = (nextRecent + 1) % std::size(recent);
  };
  std::string key = font.fontName();
  key += '\0';
  const double size = font.pointSize();
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  auto it = caches.find(key);
  if (it != caches.end()) {
    remember(it->second.get());
    return *it->second;
  }
  auto cache = std::make_unique<FontCache>();
  PangoFontDescription* d = describe(font);
  cache->fontset =
      pango_font_map_load_fontset(pango_context_get_font_map(ctx), ctx, d, pango_context_get_language(ctx));
  // An empty paragraph's line takes the height of the font's own metrics.
  PangoLayout* empty = pango_layout_new(ctx);
  pango_layout_set_font_description(empty, d);
  pango_layout_set_text(empty, "", 0);
  PangoRectangle logical;
  pango_layout_get_extents(empty, nullptr, &logical);
  cache->emptyLineHeight = logical.height;
  g_object_unref(empty);
  pango_font_description_free(d);
  cache->usable = cache->fontset != nullptr;
  if (caches.size() > 256) {
    caches.clear();
    for (Recent& r : recent) r = {};
  }
  FontCache& made = *caches.emplace(std::move(key), std::move(cache)).first->second;
  remember(&made);
  return made;
}

// Shapes one or two characters in a face into their glyphs and widths; false when the
// shaping does not give one glyph a character.
bool shapeInFace(PangoFont* face, Script script, const char* text, int length, int expected, int32_t* widths,
                 PangoGlyph* glyphs) {
  PangoAnalysis a{};
  a.font = face;
  a.level = 0;
  a.gravity = PANGO_GRAVITY_SOUTH;
  a.script = static_cast<guint8>(pangoScript(script));
  a.language = pango_context_get_language(pangoContext());
  PangoGlyphString* g = pango_glyph_string_new();
  pango_shape_with_flags(text, length, text, length, &a, g, PANGO_SHAPE_NONE);
  const bool ok = g->num_glyphs == expected;
  if (ok)
    for (int i = 0; i < expected; ++i) {
      widths[i] = g->glyphs[i].geometry.width;
      glyphs[i] = g->glyphs[i].glyph;
    }
  pango_glyph_string_free(g);
  return ok;
}

int utf8Encode(char32_t c, char* out) {
  return g_unichar_to_utf8(static_cast<gunichar>(c), out);
}

uint64_t glyphKey(uint8_t face, Script s, char32_t c) {
  return (static_cast<uint64_t>(face) << 32) | (static_cast<uint64_t>(s) << 24) | c;
}

// The glyph of a character in a face, shaped once; false when it does not shape alone.
bool glyphOf(FontCache& fc, uint8_t face, Script s, char32_t c, GlyphInfo& out) {
  const uint64_t key = glyphKey(face, s, c);
  if (const GlyphInfo* known = fc.glyphs.find(key)) {
    out = *known;
    return true;
  }
  char buf[8];
  const int n = utf8Encode(c, buf);
  int32_t w = 0;
  PangoGlyph g = 0;
  if (!shapeInFace(fc.faces[face], s, buf, n, 1, &w, &g)) return false;
  PangoRectangle logical;
  pango_font_get_glyph_extents(fc.faces[face], g, nullptr, &logical);
  out.advance = w;
  out.top = logical.y;
  out.bottom = logical.y + logical.height;
  out.glyph = g;
  fc.glyphs.insert(key, out);
  return true;
}

// The change of width two neighbours of one face take shaped together; kUnsafe when they
// do not shape as two glyphs of their own (a ligature).
int32_t kernOf(FontCache& fc, uint8_t face, Script s, char32_t a, char32_t b, PangoGlyph glyphA, int32_t advanceA,
               PangoGlyph glyphB, int32_t advanceB) {
  const uint64_t key = (static_cast<uint64_t>(face) << 48) | (static_cast<uint64_t>(s) << 44) |
                       (static_cast<uint64_t>(a) << 22) | b;
  if (const int32_t* known = fc.kerns.find(key)) return *known;
  char buf[16];
  int n = utf8Encode(a, buf);
  n += utf8Encode(b, buf + n);
  int32_t w[2];
  PangoGlyph g[2];
  int32_t k = kUnsafe;
  if (shapeInFace(fc.faces[face], s, buf, n, 2, w, g) && g[0] == glyphA && g[1] == glyphB && w[1] == advanceB)
    k = w[0] - advanceA;
  fc.kerns.insert(key, k);
  return k;
}

int faceIndex(FontCache& fc, char32_t c) {
  if (const uint8_t* known = fc.faceOf.find(c)) return *known;
  PangoFont* f = pango_fontset_get_font(fc.fontset, static_cast<guint>(c));
  if (!f) return -1;
  int index = -1;
  for (size_t i = 0; i < fc.faces.size(); ++i)
    if (fc.faces[i] == f) index = static_cast<int>(i);
  if (index < 0) {
    if (fc.faces.size() >= kMaxFaces) {
      g_object_unref(f);
      return -1;
    }
    // Its place in the font's list, which decides between two faces for a space.
    struct Find {
      PangoFont* font;
      int at = 0, found = -1;
    } find{f};
    pango_fontset_foreach(
        fc.fontset,
        [](PangoFontset*, PangoFont* font, gpointer data) -> gboolean {
          auto* s = static_cast<Find*>(data);
          if (font == s->font) s->found = s->at;
          ++s->at;
          return s->found >= 0;
        },
        &find);
    fc.faces.push_back(f);
    fc.positions.push_back(find.found >= 0 ? find.found : 1 << 20);
    index = static_cast<int>(fc.faces.size() - 1);
  } else {
    g_object_unref(f);
  }
  fc.faceOf.insert(c, static_cast<uint8_t>(index));
  return index;
}

// Break classes of numbers: pango keeps "12.5%", "(3,245)" and "$(1" together by rules
// that look past the pair.
bool numberClass(char32_t c) {
  switch (g_unichar_break_type(c)) {
    case G_UNICODE_BREAK_NUMERIC:
    case G_UNICODE_BREAK_INFIX_SEPARATOR:
    case G_UNICODE_BREAK_SYMBOL:
    case G_UNICODE_BREAK_CLOSE_PUNCTUATION:
    case G_UNICODE_BREAK_CLOSE_PARENTHESIS:
    case G_UNICODE_BREAK_PREFIX:
    case G_UNICODE_BREAK_POSTFIX:
    case G_UNICODE_BREAK_OPEN_PUNCTUATION:
    case G_UNICODE_BREAK_HYPHEN: return true;
    default: return false;
  }
}

// Whether a line may break between two neighbours of a text without spaces (bit 0), and
// whether pango would end the line with a hyphen there (bit 1): its rules there look at
// the pair alone.
uint8_t breaksBetween(char32_t a, char32_t b) {
  static thread_local FlatTable<uint8_t> pairs;
  const uint64_t key = (static_cast<uint64_t>(a) << 21) | b;
  if (const uint8_t* known = pairs.find(key)) return *known;
  char buf[16];
  int n = utf8Encode(a, buf);
  n += utf8Encode(b, buf + n);
  PangoLogAttr attrs[3];
  pango_get_log_attrs(buf, n, -1, pango_context_get_language(pangoContext()), attrs, 3);
  const uint8_t brk = static_cast<uint8_t>((attrs[1].is_line_break ? 1 : 0) | (attrs[1].break_inserts_hyphen ? 2 : 0));
  if (pairs.size() > (1u << 20)) pairs.clear();
  pairs.insert(key, brk);
  return brk;
}

struct Char {
  char32_t c = 0;
  uint8_t face = 0;
  Script script = kCommon;
  Script strong = kCommon;  // its own script, kCommon for a neutral character
  bool space = false;
  bool white = false;
  bool breakBefore = false;
  bool hyphen = false;  // a line ending before it ends with a hyphen
  int32_t advance = 0;
  int32_t kern = 0;  // with the next character
  PangoGlyph glyph = 0;
  int32_t top = 0, bottom = 0;
};

struct Line {
  int32_t width = 0;
  int32_t height = 0;
};

// Decodes a paragraph and gives each character its face, script, advance and kerning;
// false when it needs the full layout.
bool prepare(FontCache& fc, std::string_view para, std::vector<Char>& chars, bool& hasSpace, int32_t& maxKern) {
  chars.clear();
  hasSpace = false;
  maxKern = 0;
  const char* p = para.data();
  const char* end = p + para.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char(p);
    if (!plainCharacter(c)) return false;
    Char ch;
    ch.c = c;
    ch.space = spaceCharacter(c);
    // Ideographs and ASCII need no script lookup.
    ch.strong = c < 0x80 ? (g_ascii_isalpha(static_cast<gchar>(c)) ? kLatin : kCommon)
                : (c >= 0x4E00 && c <= 0x9FFF) ? kHan
                                               : strongScript(c);
    hasSpace = hasSpace || ch.space;
    chars.push_back(ch);
    p = g_utf8_next_char(p);
  }
  const size_t n = chars.size();
  // Faces: spaces take the face before them, leading ones the first face after them.
  int face = -1;
  for (auto& ch : chars) {
    if (ch.space) continue;
    face = faceIndex(fc, ch.c);
    if (face < 0) return false;
    ch.face = static_cast<uint8_t>(face);
  }
  if (face < 0 && n > 0) return false;  // only spaces
  // Scripts: neutral characters take the script before them, leading ones the first after.
  Script script = kCommon;
  for (auto& ch : chars) {
    if (ch.strong != kCommon) script = ch.strong;
    ch.script = ch.strong != kCommon ? ch.strong : script;
  }
  Script next = kCommon;
  for (size_t i = 0; i < n; ++i) {
    if (chars[i].strong != kCommon) break;
    if (next == kCommon)
      for (size_t j = i; j < n; ++j)
        if (chars[j].strong != kCommon) {
          next = chars[j].strong;
          break;
        }
    chars[i].script = next;
  }
  // With letters of two scripts, pango's runs may place a neutral character (a bracket or
  // a quote paired with one far away) otherwise than the neighbours do.
  bool mixed = false;
  for (size_t i = 1; i < n && !mixed; ++i)
    mixed = chars[i].strong != kCommon && chars[i].script != chars[0].script;
  // Spaces take the face before them, or the one after them when that comes first in the
  // font's list and the run of the script goes on; leading ones the first face after them.
  for (size_t i = 0; i < n;) {
    if (!chars[i].space) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && chars[j].space) ++j;
    int f = -1;
    if (i == 0) {
      f = chars[j].face;
    } else {
      f = chars[i - 1].face;
      if (mixed && j < n && chars[j].face != f) return false;
      if (j < n && chars[j].script == chars[i].script &&
          fc.positions[chars[j].face] < fc.positions[static_cast<size_t>(f)])
        f = chars[j].face;
    }
    for (size_t k = i; k < j; ++k) chars[k].face = static_cast<uint8_t>(f);
    i = j;
  }
  for (auto& ch : chars) {
    GlyphInfo g;
    if (!glyphOf(fc, ch.face, ch.script, ch.c, g)) return false;
    ch.advance = g.advance;
    ch.top = g.top;
    ch.bottom = g.bottom;
    ch.glyph = g.glyph;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    Char& a = chars[i];
    const Char& b = chars[i + 1];
    if (a.face != b.face || a.script != b.script || wideCharacter(a.c) || wideCharacter(b.c)) continue;
    const int32_t k = kernOf(fc, a.face, a.script, a.c, b.c, a.glyph, a.advance, b.glyph, b.advance);
    if (k == kUnsafe) return false;
    if (k != 0 && mixed && (a.strong == kCommon || b.strong == kCommon)) return false;
    a.kern = k;
    maxKern = std::max(maxKern, std::abs(k));
  }
  return true;
}

// The break opportunities and white space of a prepared paragraph.
void markBreaks(std::string_view para, std::vector<Char>& chars, bool hasSpace) {
  const size_t n = chars.size();
  static thread_local std::vector<PangoLogAttr> attrs;
  if (!hasSpace) {
    for (size_t i = 1; i < n; ++i) {
      if (!numberClass(chars[i - 1].c) || !numberClass(chars[i].c)) {
        const uint8_t b = breaksBetween(chars[i - 1].c, chars[i].c);
        chars[i].breakBefore = (b & 1) != 0;
        chars[i].hyphen = (b & 2) != 0;
        continue;
      }
      // A run of number characters: asked whole, with a character either side.
      const size_t runStart = i - 1;
      size_t runEnd = i + 1;
      while (runEnd < n && numberClass(chars[runEnd].c)) ++runEnd;
      const size_t from = runStart > 0 ? runStart - 1 : 0, to = runEnd < n ? runEnd + 1 : n;
      std::string window;
      for (size_t k = from; k < to; ++k) {
        char buf[8];
        window.append(buf, static_cast<size_t>(utf8Encode(chars[k].c, buf)));
      }
      attrs.resize(to - from + 1);
      pango_get_log_attrs(window.data(), static_cast<int>(window.size()), -1,
                          pango_context_get_language(pangoContext()), attrs.data(), static_cast<int>(to - from + 1));
      for (size_t k = i; k < runEnd; ++k) {
        chars[k].breakBefore = attrs[k - from].is_line_break;
        chars[k].hyphen = attrs[k - from].break_inserts_hyphen;
      }
      i = runEnd - 1;
    }
    return;
  }
  attrs.resize(n + 1);
  pango_get_log_attrs(para.data(), static_cast<int>(para.size()), -1, pango_context_get_language(pangoContext()),
                      attrs.data(), static_cast<int>(n + 1));
  for (size_t i = 0; i < n; ++i) {
    chars[i].breakBefore = i > 0 && attrs[i].is_line_break;
    chars[i].hyphen = attrs[i].break_inserts_hyphen;
    chars[i].white = attrs[i].is_white;
  }
}

void addLine(const std::vector<Char>& chars, size_t from, size_t to, bool wrapped, std::vector<Line>& lines) {
  int32_t width = 0, top = 0, bottom = 0;
  for (size_t i = from; i < to; ++i) {
    width += chars[i].advance;
    if (i + 1 < to) width += chars[i].kern;
    top = i == from ? chars[i].top : std::min(top, chars[i].top);
    bottom = i == from ? chars[i].bottom : std::max(bottom, chars[i].bottom);
  }
  // A wrapped line's final space takes no width.
  if (wrapped && to > from && chars[to - 1].white) width -= chars[to - 1].advance;
  lines.push_back({width, bottom - top});
}

// Breaks a prepared paragraph into lines of at most `avail` pango units (negative:
// unlimited) as pango's word-char wrapping does; false where the greedy rules might not
// give pango's answer.
bool breakLines(const std::vector<Char>& chars, int32_t avail, int32_t maxKern, std::vector<Line>& lines) {
  const size_t n = chars.size();
  if (avail < 0) {
    addLine(chars, 0, n, false, lines);
    return true;
  }
  // Widths within this distance of the limit could go either way with kerning at the end.
  const int32_t margin = maxKern > 0 ? maxKern + 1 : -1;
  size_t s = 0;
  while (s < n) {
    int64_t w = 0;
    size_t best = 0;
    bool done = false;
    for (size_t p = s + 1; p <= n; ++p) {
      w += chars[p - 1].advance + chars[p - 1].kern;
      if (p == n) {
        if (w <= avail) {
          if (avail - w <= margin) return false;
          addLine(chars, s, n, false, lines);
          done = true;
        } else if (chars[n - 1].white && w - chars[n - 1].advance <= avail) {
          return false;  // an overhanging final space
        } else if (w - avail <= margin) {
          return false;
        }
        break;
      }
      if (!chars[p].breakBefore) continue;
      // A hyphen would widen the line by its own width: the layout's business.
      if (chars[p].hyphen) return false;
      const int64_t f = chars[p - 1].white ? w - chars[p - 1].advance : w;
      if (f > avail) {
        if (f - avail <= margin) return false;
        break;
      }
      if (avail - f <= margin) return false;
      if (w > avail) return false;  // the space before the break overhangs
      best = p;
    }
    if (done) return true;
    // No break that fits: pango retries by characters or lets the word run over.
    if (best == 0) return false;
    addLine(chars, s, best, true, lines);
    s = best;
  }
  return true;
}

}  // namespace

std::optional<QuickResult> quickMeasure(std::string_view text, const Font& font, const QuickRequest& request) {
  if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  FontCache& fc = cacheFor(font);
  if (!fc.usable) return std::nullopt;
  const double w = request.width > 0 ? std::max(0.0, request.width - request.headIndent) : -1;
  const int32_t avail = w > 0 ? static_cast<int32_t>(w * kPango) : -1;
  static thread_local std::vector<Char> chars;
  static thread_local std::vector<Line> lines;
  lines.clear();
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    const std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (para.empty()) {
      lines.push_back({0, fc.emptyLineHeight});
    } else {
      bool hasSpace = false;
      int32_t maxKern = 0;
      if (!prepare(fc, para, chars, hasSpace, maxKern)) return std::nullopt;
      markBreaks(para, chars, hasSpace);
      if (!breakLines(chars, avail, maxKern, lines)) return std::nullopt;
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  const int total = static_cast<int>(lines.size());
  const int32_t spacing = request.lineSpacing > 0 ? static_cast<int32_t>(request.lineSpacing * kPango) : 0;
  int allowed = total;
  if (request.maxLines > 0) allowed = std::min(allowed, request.maxLines);
  if (request.height > 0) {
    int fit = 0;
    int64_t y = 0;
    for (const Line& l : lines) {
      if ((y + l.height) / kPango > request.height + 0.01) break;
      ++fit;
      y += l.height + spacing;
    }
    allowed = std::min(allowed, std::max(fit, 1));
  }
  // A cut text under a truncating mode ends in an ellipsis: the layout's business.
  if (request.truncating && allowed < total) return std::nullopt;
  int32_t maxW = 0;
  int64_t bottom = 0;
  for (int i = 0; i < allowed; ++i) {
    maxW = std::max(maxW, lines[static_cast<size_t>(i)].width);
    bottom += lines[static_cast<size_t>(i)].height + (i > 0 ? spacing : 0);
  }
  QuickResult r;
  r.size = {maxW / kPango + request.headIndent, bottom / kPango};
  r.lines = allowed;
  r.unlimitedLines = total;
  return r;
}

std::optional<std::vector<double>> quickCaretOffsets(std::string_view text, const Font& font) {
  if (text.find('\n') != std::string_view::npos ||
      !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return std::nullopt;
  std::vector<double> out;
  if (text.empty()) {
    out.push_back(0);
    return out;
  }
  FontCache& fc = cacheFor(font);
  if (!fc.usable) return std::nullopt;
  static thread_local std::vector<Char> chars;
  bool hasSpace = false;
  int32_t maxKern = 0;
  if (!prepare(fc, text, chars, hasSpace, maxKern)) return std::nullopt;
  out.reserve(chars.size() * 2 + 1);
  int64_t x = 0;
  for (const Char& ch : chars) {
    out.push_back(x / kPango);
    if (ch.c > 0xFFFF) out.push_back(x / kPango);
    x += ch.advance + ch.kern;
  }
  out.push_back(x / kPango);
  return out;
}

}  // namespace cg::detail
