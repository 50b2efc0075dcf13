/*
 * Turns a font name and point size into Pango font descriptions and vertical text metrics. Weight,
 * slant and family list are all worked out from substrings of the name, then combined by
 * detail::describe. The metric getters go through metricsOf, which measures with that description
 * once per thread and then answers from a cache. The Pango context behind it is also per thread,
 * so this code takes no locks.
 */
#include "Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "TextInternal.h"

namespace cg {

namespace {

std::string lower(std::string_view s) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which UTF-8 bytes
  // can be where char is signed.
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

struct Metrics {
  double ascent, descent, cap, x;
};

}  // namespace

Font::Font(std::string name, double pointSize) : name_(std::move(name)), size_(pointSize) {
  if (name_.empty()) name_ = "HelveticaNeue";
  // Written as a negated test so that NaN falls back to 15 too, along with zero and negative
  // sizes.
  if (!(size_ > 0)) size_ = 15;
}

Font Font::systemFont(double size) { return Font(".SFUIText", size); }
Font Font::boldSystemFont(double size) { return Font(".SFUIText-Bold", size); }
Font Font::systemFont(double size, FontWeight w) {
  switch (w) {
    case FontWeight::Light: return Font(".SFUIText-Light", size);
    case FontWeight::Medium: return Font(".SFUIText-Medium", size);
    case FontWeight::Semibold: return Font(".SFUIText-Semibold", size);
    case FontWeight::Bold: return Font(".SFUIText-Bold", size);
    default: return Font(".SFUIText", size);
  }
}

std::string Font::familyName() const {
  // Cuts at the first dash: ".SFUIText-Bold" gives ".SFUIText", while a name without a dash is
  // returned whole.
  auto dash = name_.find('-');
  std::string fam = dash == std::string::npos ? name_ : name_.substr(0, dash);
  if (fam == "HelveticaNeue") return "Helvetica Neue";
  return fam;
}

FontWeight Font::weight() const {
  std::string n = lower(name_);
  // Must come before the "bold" test, because "semibold" contains "bold" and would otherwise be
  // reported as Bold.
  if (has(n, "semibold")) return FontWeight::Semibold;
  if (has(n, "bold") || has(n, "heavy") || has(n, "black")) return FontWeight::Bold;
  if (has(n, "medium")) return FontWeight::Medium;
  if (has(n, "light") || has(n, "thin")) return FontWeight::Light;
  return FontWeight::Regular;
}
bool Font::isBold() const { return weight() >= FontWeight::Semibold; }
bool Font::isItalic() const {
  std::string n = lower(name_);
  return has(n, "italic") || has(n, "oblique");
}
bool Font::isMonospace() const {
  std::string n = lower(name_);
  return has(n, "courier") || has(n, "menlo") || has(n, "mono");
}

std::string Font::fontconfigFamilies() const {
  std::string n = lower(name_);
  // The first match wins, so a monospace name never reaches the later tests. Each list names a
  // second family for characters the first one lacks.
  if (isMonospace()) return "DejaVu Sans Mono,WenQuanYi Micro Hei";
  if (has(n, "heiti") || has(n, "pingfang") || has(n, "hiragino") || has(n, "songti"))
    return "WenQuanYi Micro Hei,DejaVu Sans";
  if (has(n, "times") || has(n, "georgia") || has(n, "serif"))
    return "DejaVu Serif,WenQuanYi Micro Hei";
  return "DejaVu Sans,WenQuanYi Micro Hei";
}

namespace {
Metrics metricsOf(const Font& f) {
  // Name and size are a sufficient key because describe derives everything from those two. Entries
  // stay until the thread ends, so many distinct sizes make the map grow.
  static thread_local std::map<std::pair<std::string, double>, Metrics> cache;
  auto key = std::make_pair(f.fontName(), f.pointSize());
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PangoFontDescription* d = detail::describe(f);
  PangoFontMetrics* m = pango_context_get_metrics(detail::pangoContext(), d, pango_language_from_string("en"));
  Metrics r{};
  // Pango reports integers in 1/PANGO_SCALE units; with a scale of 1024, 14336 becomes 14.
  r.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
  r.descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
  pango_font_metrics_unref(m);
  // Cap and x heights from the ink of "H" and "x" in the face.
  PangoLayout* l = pango_layout_new(detail::pangoContext());
  pango_layout_set_font_description(l, d);
  PangoRectangle ink;
  pango_layout_set_text(l, "H", -1);
  // Asks for the ink box, since the logical box has the height of the line whatever the letter.
  pango_layout_get_extents(l, &ink, nullptr);
  r.cap = ink.height / double(PANGO_SCALE);
  pango_layout_set_text(l, "x", -1);
  pango_layout_get_extents(l, &ink, nullptr);
  r.x = ink.height / double(PANGO_SCALE);
  g_object_unref(l);
  pango_font_description_free(d);
  cache[key] = r;
  return r;
}
}  // namespace

double Font::ascender() const { return metricsOf(*this).ascent; }
// Negative, below the baseline: a descent of 4 gives -4, whereas lineHeight adds the positive
// value, so 14 and 4 make 18.
double Font::descender() const { return -metricsOf(*this).descent; }
double Font::lineHeight() const {
  auto m = metricsOf(*this);
  return m.ascent + m.descent;
}
void Font::prepare() {
  // fontconfig's configuration and its caches, and cairo's faces, are process-wide: a first
  // layout of Latin and Chinese text here loads them for every thread's later context.
  PangoLayout* l = pango_layout_new(detail::pangoContext());
  PangoFontDescription* d = detail::describe(Font::systemFont(Font::systemFontSize()));
  pango_layout_set_font_description(l, d);
  pango_layout_set_text(l, "Aa 0.5% 行情", -1);
  PangoRectangle ink;
  // Pango lays text out lazily; asking for the extents is what forces the fonts to load.
  pango_layout_get_extents(l, &ink, nullptr);
  pango_font_description_free(d);
  g_object_unref(l);
}
double Font::capHeight() const { return metricsOf(*this).cap; }
double Font::xHeight() const { return metricsOf(*this).x; }

namespace detail {

PangoContext* pangoContext() {
  struct Holder {
    PangoFontMap* map = nullptr;
    PangoContext* ctx = nullptr;
    ~Holder() {
      // The context is released before the font map it was created from.
      if (ctx) g_object_unref(ctx);
      if (map) g_object_unref(map);
    }
  };
  static thread_local Holder h;
  if (!h.ctx) {
    h.map = pango_cairo_font_map_new();
    h.ctx = pango_font_map_create_context(h.map);
    cairo_font_options_t* o = cairo_font_options_create();
    // Hinting and position rounding are off so that advances stay fractional and scale evenly with
    // the size.
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(h.ctx, o);
    cairo_font_options_destroy(o);
    // Selects Chinese forms for Han characters that several languages share.
    pango_context_set_language(h.ctx, pango_language_from_string("zh-cn"));
    pango_context_set_round_glyph_positions(h.ctx, FALSE);
  }
  return h.ctx;
}

// The caller owns the result and must free it with pango_font_description_free.
PangoFontDescription* describe(const Font& f) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, f.fontconfigFamilies().c_str());
  int w = static_cast<int>(f.weight());
  // Weights from 600 up all become Pango's bold; lower values pass through unchanged.
  pango_font_description_set_weight(d, w >= 600 ? PANGO_WEIGHT_BOLD : static_cast<PangoWeight>(w));
  if (f.isItalic()) pango_font_description_set_style(d, PANGO_STYLE_OBLIQUE);
  // An absolute size bypasses the font map's resolution: 15 stays 15 units, where a point size at
  // 96 dpi would become 20.
  pango_font_description_set_absolute_size(d, f.pointSize() * PANGO_SCALE);
  return d;
}

}  // namespace detail
}  // namespace cg
