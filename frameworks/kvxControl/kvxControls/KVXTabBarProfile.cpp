/*
 * Loads the tab list and bar layout for the current theme and draws single tabs from them. A load
 * clears the shared profile, picks the theme's property list, turns its entry strings into page
 * items with a status from a separate file, then reads the layout numbers. Tab bar items copy
 * their colours and name flag from the profile when constructed, but look up widths and icon
 * styles each time they are measured or drawn. The profile should therefore be loaded before items
 * are made.
 */
#include "KVXTabBarProfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "KVXCSystermConfig.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxResourcePath.h"
#include "kvxSize.h"
#include "kvxThemeFont.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"

namespace {
std::shared_ptr<KVXTabBarProfile> g_profile;
// The constant exists for its initialiser, which registers the reset at program start so that a
// profile does not carry over between tests.
[[maybe_unused]] const bool kTabBarProfileReset = gcd::registerTestReset("KVXTabBarProfile", [] { g_profile.reset(); });

std::string upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, and bytes of non-ASCII UTF-8 text can be negative as
  // plain char.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

int32_t intOf(const ns::Dictionary& d, const char* key) {
  // A missing key reads 0, not the default set by DefaultValue: once entries have loaded, an
  // absent MaxDisplay turns -1 into 0.
  const ns::Value* v = d.find(key);
  return v ? static_cast<int32_t>(v->intValue()) : 0;
}

bool drawable(const cg::ImagePtr& img) { return img && img->size().width > 0 && img->size().height > 0; }
}  // namespace

std::shared_ptr<KVXTabBarProfile> KVXTabBarProfile::shareInstance() {
  if (!g_profile) g_profile = std::make_shared<KVXTabBarProfile>();
  return g_profile;
}
// Does not create the profile, so callers must handle null.
std::shared_ptr<KVXTabBarProfile> KVXTabBarProfile::currentInstance() { return g_profile; }
void KVXTabBarProfile::resetForTests() { g_profile.reset(); }

std::string kvxTabbarStatusFilePath() {
  return ns::homeDirectory() + "/Library/Documents/HttpServer/kvxSite/kvxTabbarStatusFile";
}

// Fields go by position, and missing trailing ones keep their defaults. "10005|a.png|b.png|More"
// gives id 0x10005, two images and the name More, with both rev fields empty and offset 0.
KVXPageInfoItemPtr KVXPageInfoItem::CreateByString(std::string_view text) {
  if (text.empty()) return nullptr;
  auto f = ns::componentsSeparatedByString(text, "|");
  if (f.empty()) return nullptr;
  auto item = std::make_shared<KVXPageInfoItem>();
  // Base 16 without a prefix: "10001" becomes 0x10001. Text with no leading hex digits gives 0.
  if (!f[0].empty()) item->nPageID = static_cast<uint32_t>(std::strtoul(f[0].c_str(), nullptr, 16));
  if (f.size() > 1 && !f[1].empty()) {
    item->nsImgNormal = f[1];
    item->ImgNormal = imageKvxNamed(f[1]);
  }
  if (f.size() > 2 && !f[2].empty()) {
    item->nsImgSelected = f[2];
    item->ImgSelected = imageKvxNamed(f[2]);
  }
  if (f.size() > 3 && !f[3].empty()) item->nsPageName = f[3];
  if (f.size() > 4) item->pRev1 = f[4];
  if (f.size() > 5) item->pRev2 = f[5];
  // The sixth field doubles as the background image name, but only when something precedes ".png".
  // A value such as "bg" stays plain text.
  if (item->pRev2.size() > 4 && item->pRev2.ends_with(".png")) item->ImgBackground = imageKvxNamed(item->pRev2);
  if (f.size() > 6) item->fYOffset = ns::textDoubleValue(f[6]);
  return item;
}

std::shared_ptr<KVXUITabBarItem> KVXPageInfoItem::CreateTabBarItem() const {
  auto item = std::make_shared<KVXUITabBarItem>("", nullptr);
  item->selectedImage = ImgSelected;
  item->backgroundImage = ImgBackground;
  // The item takes the highlight image held at this moment; a later reload does not change items
  // already made.
  if (auto p = KVXTabBarProfile::currentInstance()) item->hightImage = p->imgHight;
  return item;
}

// Resets the numbers only; the entries and the highlight image are cleared by LoadTabBarItem.
void KVXTabBarProfile::DefaultValue() {
  nDrawName = nAutoLayout = nSeperator = nHandleMove = nFixedIconWidth = nDrawIconStyle = nDrawSelectedStyle = 0;
  nDrawMiddleLine = nMarginHead = nMarginTail = nMarginHeadEx = nMarginTailEx = 0;
  nDrawNameColor = nDrawNameColorSel = nMaxDisplay = -1;
  nSeperatorColor = 0;
}

void KVXTabBarProfile::LoadTabBarItem() {
  // Clearing comes before the checks, so each early return leaves an empty profile with default
  // numbers, not the previous theme's tabs.
  imgHight.reset();
  ayTabBarItem.clear();
  DefaultValue();
  if (!KVXCSystermConfig::currentShareClass()) return;
  int32_t scheme = kvxCurrentThemeIndex();
  const char* name = scheme == 0 ? "kvxTabBarProfile" : scheme == 1 ? "kvxTabBarProfileForWhite" : nullptr;
  if (!name) return;
  auto dict = kvxLoadDictionaryPlist(name);
  if (!dict) return;
  const ns::Value* tabs = dict->find("kvxToolbar");
  // Without entries the layout keys are skipped too: a file holding only MaxDisplay 3 leaves
  // nMaxDisplay at -1.
  if (!tabs || !tabs->isArray() || tabs->array().empty()) return;

  ns::Dictionary statuses;
  // A status file that is absent or not a dictionary leaves this empty, and every tab then gets
  // status 0.
  if (auto v = ns::readPlistFile(kvxTabbarStatusFilePath()); v && v->isDictionary()) statuses = v->dictionary();
  const auto& entries = tabs->array();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].isDictionary()) continue;
    const ns::Value* text = entries[i].dictionary().find("kvxToolbarItem");
    if (!text) continue;
    auto item = KVXPageInfoItem::CreateByString(text->stringValue());
    if (!item) continue;
    // Keys count positions from 1, skipped elements included.
    const ns::Value* st = statuses.find("tab" + std::to_string(i + 1));
    // If the second of three elements is skipped, the third lands at index 1 here but still reads
    // "tab3".
    item->nStatus = st ? static_cast<int32_t>(st->intValue()) : 0;
    ayTabBarItem.push_back(item);
  }

  const auto& d = *dict;
  nDrawName = intOf(d, "DrawName");
  nDrawNameColor = intOf(d, "DrawNameColor");
  nDrawNameColorSel = intOf(d, "DrawNameColorSel");
  nAutoLayout = intOf(d, "AutoLayout");
  nMaxDisplay = intOf(d, "MaxDisplay");
  nSeperator = intOf(d, "ShowSeperator");
  if (const ns::Value* v = d.find("SeperatorColor"); v && !v->stringValue().empty())
    nSeperatorColor = colorToRGBULong(colorWithKvxRGBStr(v->stringValue()));
  if (const ns::Value* v = d.find("HightImage"); v && !v->stringValue().empty())
    imgHight = imageKvxNamed(v->stringValue());
  nHandleMove = intOf(d, "HandleMove");
  nFixedIconWidth = intOf(d, "FixedIconWidth");
  nDrawIconStyle = intOf(d, "DrawIconStyle");
  nDrawSelectedStyle = intOf(d, "DrawSelectedStyle");
  nDrawMiddleLine = intOf(d, "DrawMiddleLine");
  nMarginHead = intOf(d, "MarginHead");
  nMarginTail = intOf(d, "MarginTail");
  nMarginHeadEx = intOf(d, "MarginHeadEx");
  nMarginTailEx = intOf(d, "MarginTailEx");
}

int64_t KVXTabBarProfile::GetTabItemIndexByName(std::string_view name) const {
  std::string want = upper(name);
  for (size_t i = 0; i < ayTabBarItem.size(); ++i) {
    const auto& e = ayTabBarItem[i];
    // Skipping unnamed entries makes a search for an empty name return -1 and not the first
    // unnamed tab.
    if (e->nsPageName.empty()) continue;
    if (upper(e->nsPageName) == want) return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t KVXTabBarProfile::GetTabItemIndexByID(uint32_t pageID) const {
  // Entries without a page name are still tabs with an id.
  for (size_t i = 0; i < ayTabBarItem.size(); ++i)
    if (ayTabBarItem[i]->nPageID == pageID) return static_cast<int64_t>(i);
  return -1;
}

KVXUITabBarItem::KVXUITabBarItem(std::string t, cg::ImagePtr img) : ui::TabBarItem(std::move(t), img) {
  unselectedImage = img;
  if (auto p = KVXTabBarProfile::currentInstance()) {
    // Both 0 and -1 keep the default white, so a missing key, which reads as 0, does not turn the
    // names black.
    if (p->nDrawNameColorSel > 0) selectedColor = colorWithRGBULong(static_cast<uint64_t>(p->nDrawNameColorSel));
    if (p->nDrawNameColor > 0) unselectedColor = colorWithRGBULong(static_cast<uint64_t>(p->nDrawNameColor));
    drawText = p->nDrawName != 0;
  }
}

int32_t KVXUITabBarItem::GetWidth() const {
  auto p = KVXTabBarProfile::currentInstance();
  // The comparison is strict: a fixed width of 10 with defaultWidth 12 gives 12.
  if (p && p->nFixedIconWidth > 10) return p->nFixedIconWidth;
  return defaultWidth >= 10 ? defaultWidth : 64;
}

// Style 3 stands the icon's bottom on the middle line, 2 on the name band, 1 puts its top at the
// slot's top, and other values centre it. In a 49-point slot with a 14-point name, a 30-point icon
// has 35 points free and starts at 2.5.
cg::Rect KVXUITabBarItem::IconRect(int32_t d, const cg::Rect& r, bool selected) const {
  const cg::ImagePtr& icon = selected ? selectedImage : unselectedImage;
  if (!icon) return cg::Rect();
  auto p = KVXTabBarProfile::currentInstance();
  const int32_t middle = p ? p->nDrawMiddleLine : 0, style = p ? p->nDrawIconStyle : 0;
  const cg::Size s = icon->size();
  // A drawn name takes the bottom of the slot: the icon is placed in what is left above it.
  const double band = drawText ? (selected ? selectFont : unselectFont) : 0;
  // A slot shorter than the name band counts as 0 free points, not a negative height.
  const double h = std::max(0.0, r.size.height - band);
  const double y = style == 3 ? r.origin.y + middle - s.height
                   : style == 2 ? r.origin.y + h - s.height
                   : style == 1 ? r.origin.y
                                : r.origin.y + (h - s.height) / 2;
  // The slot width is cut to whole points before centring: 75.8 counts as 75, which places a
  // 30-point icon 22.5 from the left.
  const double W = static_cast<double>(static_cast<int64_t>(r.size.width));
  return cg::Rect(r.origin.x + (W - s.width) / 2, y + d, s.width, s.height);
}

// Later layers cover earlier ones, so the order is background, highlight, icon, name. The offset d
// moves the icon down and the background up by the same amount; highlight and name stay where they
// are.
void KVXUITabBarItem::DrawInRect(int32_t d, const cg::Rect& r, bool selected) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  auto p = KVXTabBarProfile::currentInstance();
  const int32_t middle = p ? p->nDrawMiddleLine : 0;
  const int32_t selStyle = p ? p->nDrawSelectedStyle : 0;
  const double W = static_cast<int64_t>(r.size.width);
  auto draw = [&](const cg::ImagePtr& img, double y) {
    cg::Size s = img->size();
    ctx->drawImage(*img, cg::Rect(r.origin.x + (W - s.width) / 2, y, s.width, s.height));
  };
  if (drawable(backgroundImage)) draw(backgroundImage, r.origin.y + middle - d);
  if (selected && drawable(hightImage)) {
    double h = hightImage->size().height;
    // Style 3 hangs the highlight's top from the middle line, while the same number for an icon
    // places its bottom there.
    double y = selStyle == 3 ? r.origin.y + middle
               : selStyle == 2 ? r.origin.y + r.size.height - h
               : selStyle == 1 ? r.origin.y
                               : r.origin.y + (r.size.height - h) / 2;
    draw(hightImage, y);
  }
  const cg::ImagePtr& icon = selected ? selectedImage : unselectedImage;
  if (drawable(icon)) {
    const cg::Rect at = IconRect(d, r, selected);
    ctx->drawImage(*icon, at);
  }
  if (drawText) {
    int32_t f = selected ? selectFont : unselectFont;
    // The band is as high as the font size: 14 points in a 49-point slot start at 35, the space
    // IconRect leaves free.
    DrawTitle(cg::Rect(r.origin.x, r.origin.y + r.size.height - f, r.size.width, f),
              selected ? selectedColor : unselectedColor, f);
  }
}

void KVXUITabBarItem::DrawTitle(const cg::Rect& rect, std::optional<cg::Color> color, int32_t fontSize) {
  if (!drawText) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  cg::Color c = color.value_or(cg::Color::white());
  ctx->setLineWidth(3);
  ctx->setStrokeColor(c);
  ctx->setFillColor(c);
  // Sizes below 1 fall back to the default font size.
  cg::Font font(kvxDefaultFontName, fontSize < 1 ? kvxDefaultFontSize : fontSize);
  cg::Size s = kvxSizeWithFont(title, font, rect.size, cg::LineBreakMode::CharWrap);
  cg::Rect at = rect;
  // Centres the text vertically in whole points, and the cast cuts toward zero. Text 10 high in a
  // 14-point band gives 2 - 0.5 = 1.5, so it moves down by 1.
  at.origin.y += static_cast<int64_t>((rect.size.height - s.height) / 2 - 0.5);
  cg::drawText(*ctx, title, at, font, c, cg::LineBreakMode::CharWrap, cg::TextAlignment::Center);
}
