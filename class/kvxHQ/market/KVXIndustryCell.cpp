/*
 * Shows industry groups as a grid of tappable tiles, in a table cell and in a plain view that adds
 * a group header. Rows enter through setContentData, which finds each tile by tag and hands it one
 * dictionary; the tile fills its labels and its stock info, and a tap sends that stock info to the
 * router. Layout runs the same way: the container works out the tile frames, and the tile's
 * setFrame splits its own into text rows. Tiles and grid lines are looked up by tag before being
 * made, so creation and layout can be repeated. The selectors registered at the end let callers
 * build and set up both containers by name.
 */
#include "KVXIndustryCell.h"

#include <algorithm>
#include <cmath>

#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIViewPrivate.h"

namespace {

// The "value" text of a content entry; nullopt when missing.
std::optional<std::string> industryValue(const ns::Dictionary* d, std::string_view key) {
  if (!d) return std::nullopt;
  const ns::Value* v = d->find(key);
  if (!v) return std::nullopt;
  // An entry comes in two forms: a dictionary with the text under "value", or the bare text
  // itself. A bare number or other kind counts as missing.
  if (const ns::Dictionary* e = v->ifDictionary()) {
    const ns::Value* value = e->find("value");
    if (!value) return std::nullopt;
    return value->stringValue();
  }
  return v->isText() ? std::optional<std::string>(v->text()) : std::nullopt;
}

// Turns a missing or empty entry into "--", the same marker setContent tests for when it picks the
// unchanged colour.
std::string industryText(const ns::Dictionary* d, std::string_view key) {
  auto v = industryValue(d, key);
  return v && !v->empty() ? *v : std::string("--");
}

std::shared_ptr<ui::Label> industryLabel(double size) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font("HelveticaNeue", size));
  l->setTextAlignment(cg::TextAlignment::Center);
  l->setBackgroundColor(cg::Color::clear());
  l->setAdjustsFontSizeToFitWidth(true);
  return l;
}

void industryOpenMembers(KVXIndustryButton& tile) {
  kvxRouterOnMsg(kvxHQMoreMessage, ns::Value(tile.GetStockInfo()), ns::Value(ns::Dictionary{{"Action", "20199"}}));
}

// Adds the line of the tag once; later layouts only move it.
void industryPlaceLine(ui::View& parent, int64_t tag, const cg::Rect& frame) {
  // The line keeps its tag between layouts, so a repeated layout finds it here instead of stacking
  // a second one on top.
  ui::View* line = parent.viewWithTag(tag);
  if (!line) {
    auto made = std::make_shared<ui::View>();
    made->setTag(tag);
    parent.addSubview(made);
    line = made.get();
  }
  line->setFrame(frame);
  line->setBackgroundColor(kvxThemeBorderColorGrid());
}

}  // namespace

// Height of one text row in a tile, cut to whole points: three rows with the leading stock, two
// without. For height 70 and three rows the first generation gives 65 / 3 = 21, the second 60 / 3
// + 2 = 22.
int64_t kvxIndustryTileUnit(double height, bool hasTopStock, bool newGeneration) {
  const double rows = hasTopStock ? 3 : 2;
  if (newGeneration) return static_cast<int64_t>((height - 10) / rows) + 2;
  return static_cast<int64_t>((height - 5) / rows);
}

// --- tile -------------------------------------------------------------------------------

KVXIndustryButton::KVXIndustryButton(const cg::Rect& frame) : ui::Button(frame, ui::ButtonType::Custom) { initViews(); }

// Builds the labels without placing them; they get their frames in setFrame. The stock info is
// made once here and setContent rewrites it in place, so it exists before any content arrives.
void KVXIndustryButton::initViews() {
  lbIndustry = industryLabel(15);
  lbIndustry->setTextColor(kvxThemeTextColorLabel());
  lbRate = industryLabel(17);
  lbName = industryLabel(12);
  lbName->setText(std::string());
  lbLeadRange = industryLabel(12);
  lbDetail = industryLabel(12);
  lbDetail->setAdjustsFontSizeToFitWidth(false);
  lbDetail->setHidden(true);
  for (const auto& l : {lbIndustry, lbRate, lbName, lbLeadRange, lbDetail}) addSubview(l);
  pStockInfo = std::make_shared<kvxStockInfo>();
  setBackgroundColor(cg::Color::clear());
}

// Places the labels from the tile's size. A null or empty frame is ignored and the previous layout
// stays. bHasTopStock is read here for both the row height and the visibility of the lead labels,
// so a change of the flag shows only after the next setFrame.
void KVXIndustryButton::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  ui::Button::setFrame(frame);
  const double w = frame.size.width, h = frame.size.height;
  const double u = static_cast<double>(kvxIndustryTileUnit(h, bHasTopStock, newGeneration()));
  // At height 70 with a leading stock the second generation puts the name at 5 to 27, the rate at
  // 27 to 43 and the lead row at 43 to 59. The first generation uses 0 to 26, 26 to 47 and 47 to
  // 68.
  if (newGeneration()) {
    lbIndustry->setFrame(cg::Rect(0, 5, w, u));
    lbRate->setFrame(cg::Rect(0, u + 5, w, 16));
  } else {
    lbIndustry->setFrame(cg::Rect(0, 0, w, u + 5));
    lbRate->setFrame(cg::Rect(0, u + 5, w, u));
  }
  // This sweep sees the lead labels before they have their new frames, so their hidden state is
  // set again from the flag below.
  for (const auto& v : subviews()) v->setHidden(v->frame().isEmpty());
  if (newGeneration()) {
    lbName->setFrame(cg::Rect(10, u + 21, w / 2 - 5, 16));
    lbLeadRange->setFrame(cg::Rect(w / 2 + 5, u + 21, w / 2 - 10, 16));
  } else {
    lbName->setFrame(cg::Rect(10, 2 * u + 5, w / 2 - 5, u));
    lbLeadRange->setFrame(cg::Rect(w / 2 + 5, 2 * u + 5, w / 2 - 10, u));
  }
  lbName->setHidden(!bHasTopStock);
  lbLeadRange->setHidden(!bHasTopStock);
  lbDetail->setHidden(true);
}

// Reads the theme colours again at each layout, so a theme change reaches the tile then. The rate
// and lead range colours depend on the data and are renewed only by setContent. The containers set
// just the border width; its colour comes from here.
void KVXIndustryButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  setBackgroundColor(cg::Color::clear());
  for (const auto& l : {lbIndustry, lbRate, lbName, lbLeadRange, lbDetail}) l->setBackgroundColor(cg::Color::clear());
  lbIndustry->setTextColor(kvxThemeTextColorLabel());
  lbName->setTextColor(kvxThemeTextColorLabel());
  lbDetail->setTextColor(kvxThemeTextColorLabel());
  layer()->setBorderColor(kvxThemeBorderColorGrid());
}

// Fills the labels and the stock info that a tap sends. Null content resets the tile: "--" for the
// main texts, blank lead texts and stock type 0.
void KVXIndustryButton::setContent(const ns::Dictionary* content) {
  const std::string name = industryText(content, "Name"), code = industryText(content, "Code"),
                    price = industryText(content, "NewPrice"), ratio = industryText(content, "Ratio"),
                    range = industryText(content, "Range");
  lbIndustry->setText(name);
  cg::Color colour = kvxThemeHQUpColor();
  bool plus = true;
  // The sign is judged from Ratio, while the label shows Range: ratio "1.20" with range "1.20%"
  // gives "+1.20%", and a falling range keeps its own minus. "--" also starts with "-", so it must
  // be tested before the falling case.
  if (ns::equalsIgnoreCase(ratio, "--") || (!newGeneration() && ratio == "-.-")) {
    colour = kvxThemeHQBalanceColor();
    plus = false;
  } else if (ratio.starts_with("-") && ratio != "-.-") {
    // The second generation has no unchanged test for "-.-": it shows as a rise.
    colour = kvxThemeHQDownColor();
    plus = false;
  }
  lbRate->setText(plus ? "+" + range : range);
  lbRate->setTextColor(colour);
  lbDetail->setText(price + "  " + ratio);
  // The lead fields skip the "--" substitute, so a group without a leading stock shows blanks
  // there.
  lbName->setText(industryValue(content, "LeadStockName").value_or(std::string()));
  const std::string lead = industryValue(content, "LeadRange").value_or(std::string());
  lbLeadRange->setText(lead);
  if (ns::equalsIgnoreCase(lead, "--") || lead.starts_with("0.00%")) lbLeadRange->setTextColor(kvxThemeHQBalanceColor());
  else if (lead.starts_with("-")) lbLeadRange->setTextColor(kvxThemeHQDownColor());
  else lbLeadRange->setTextColor(kvxThemeHQUpColor());
  pStockInfo->setStockCode(code);
  pStockInfo->setStockName(name);
  // The type may arrive as text or as a number; without the entry it stays 0.
  int32_t kind = 0;
  if (content)
    if (const ns::Value* t = content->find("StockType"))
      kind = static_cast<int32_t>(t->isText() ? ns::textIntValue(t->text()) : t->integerValue());
  pStockInfo->setStockType(kind);
}

// --- first generation container ---------------------------------------------------------

KVXIndustryCell::KVXIndustryCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, int64_t totalCount,
                                 bool grid, bool hasTopStock)
    : ui::TableViewCell(style, reuseIdentifier), nTotalCount(totalCount), bUseGrid(!grid), bHasTopStock(hasTopStock) {
  setClipsToBounds(true);
  contentView()->setClipsToBounds(true);
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  initViews();
}

// Adds just the tiles whose tags are not there yet, so it can be called again when the count grows
// without disturbing existing tiles.
void KVXIndustryCell::initViews() {
  for (int64_t i = 0; i < nTotalCount; ++i) {
    if (contentView()->viewWithTag(kvxIndustryTileTag + i)) continue;
    auto t = std::make_shared<KVXIndustryButton>();
    t->bHasTopStock = bHasTopStock;
    t->setTag(kvxIndustryTileTag + i);
    t->setClipsToBounds(true);
    // The handler is kept by the tile it refers to, so it captures a raw pointer; a shared one
    // would make the tile own itself.
    KVXIndustryButton* raw = t.get();
    t->addTarget(this, [this, raw](ui::Control&, const ui::Event*) { OnBtnClicked(*raw); }, ui::ControlEventTouchUpInside);
    contentView()->addSubview(t);
  }
}

void KVXIndustryCell::setNTotalCount(int64_t n) {
  nTotalCount = n;
  initViews();
}

// Passes the flag to the existing tiles; initViews gives it to those made later. The tiles
// rearrange their labels at their next setFrame.
void KVXIndustryCell::setBHasTopStock(bool on) {
  bHasTopStock = on;
  for (int64_t i = 0; i < nTotalCount; ++i)
    if (auto* t = tile(i)) t->bHasTopStock = on;
}

// Gives null when no tile carries the tag, so callers check the result.
KVXIndustryButton* KVXIndustryCell::tile(int64_t index) {
  return contentView()->viewWithTagAs<KVXIndustryButton>(kvxIndustryTileTag + index);
}

void KVXIndustryCell::placeLine(int64_t tag, const cg::Rect& frame) { industryPlaceLine(*contentView(), tag, frame); }

void KVXIndustryCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (nCornerType != 0) {
    const cg::Size corner = kvxViewCornerSize();
    if (corner.width != 0 || corner.height != 0) SetCorner(*this, static_cast<unsigned>(nCornerType), corner);
  }
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  contentView()->setBackgroundColor(kvxThemeBackgroundColorHQ());
  contentView()->setFrame(bounds());
  const double W = bounds().size.width, H = bounds().size.height;
  // nNumberOfRow is the number of tiles across, with 3 used below 1. The row count rounds up: 7
  // tiles in 3 columns need (7 + 2) / 3 = 3 rows.
  const int64_t c = nNumberOfRow < 1 ? 3 : nNumberOfRow;
  const int64_t r = (nTotalCount + c - 1) / c;
  if (r <= 0) return;
  // Leaves a gap of 2 at both sides and between columns, 2 between rows, and 4 above and below.
  // Width 320 with 3 columns gives tiles of 104 at x 2, 108 and 214; height 152 with 2 rows gives
  // 71 at y 4 and 77.
  const double tw = static_cast<float>((W - 2.0 * static_cast<double>(c + 1)) / static_cast<double>(c));
  const double th = static_cast<float>((H - 2.0 * static_cast<double>(r - 1) - 8) / static_cast<double>(r));
  int64_t p = 0;
  for (int64_t j = 0; j < c; ++j)
    for (int64_t i = 0; i < r; ++i) {
      // Tiles are numbered along the rows but visited down the columns, and pos counts the visits
      // that found a tile. With 3 columns and 2 rows, tile 3 is visited second and gets pos 1. The
      // line tags are built from pos, not from the tile index.
      KVXIndustryButton* t = tile(j + c * i);
      if (!t) continue;
      const double x = 2.0 * static_cast<double>(j + 1) + tw * static_cast<double>(j);
      const double y = 4 + static_cast<double>(i) * (th + 2);
      t->setFrame(cg::Rect(x, y, tw, th));
      const int64_t pos = p++;
      // bUseGrid is the inverse of the constructor's grid argument: false gives each tile its own
      // border and no shared lines.
      if (!bUseGrid) {
        t->layer()->setBorderWidth(1);
        continue;
      }
      // Clears the border a tile may have from an earlier layout in the bordered form.
      t->layer()->setBorderWidth(0);
      // Lines start 2 left of the tile, so tw + 2 reaches the next column's line and tw + 4 in the
      // last column reaches the right edge: 212 + 108 = 320 in the example above.
      const double wl = j == c - 1 ? tw + 4 : tw + 2;
      if (i == 0) placeLine(kvxIndustryTopLineTag + pos, cg::Rect(x - 2, y, wl, 0.5));
      if (i == r - 1 && (r - 1) % c != 2) placeLine(kvxIndustryBottomLineTag + pos, cg::Rect(x - 2, y + th, wl, 0.5));
      if (r > 1 && i < r - 1 && i % c != 2) placeLine(kvxIndustryRowLineTag + pos, cg::Rect(x - 2, y + th, wl, 0.5));
      if ((j + 1) % c != 0)
        placeLine(kvxIndustryVLineTag + pos,
                  cg::Rect(tw * static_cast<double>(j + 1), th * static_cast<double>(i) + 4, 0.5, i == r - 1 ? th + 2 : th));
    }
}

// Rows match tiles by index. Null or empty input resets the tiles, a row without a tile is
// skipped, and a row that is not a dictionary resets its tile.
void KVXIndustryCell::setContentData(const ns::Array* rows) {
  if (!rows || rows->empty()) {
    for (int64_t i = 0; i < nTotalCount; ++i)
      if (auto* t = tile(i)) t->setContent(nullptr);
    return;
  }
  for (size_t i = 0; i < rows->size(); ++i)
    if (auto* t = tile(static_cast<int64_t>(i))) t->setContent((*rows)[i].ifDictionary());
}

void KVXIndustryCell::OnBtnClicked(KVXIndustryButton& t) { industryOpenMembers(t); }

// --- second generation container --------------------------------------------------------

KVXIndustryCellNew::KVXIndustryCellNew(int64_t totalCount, bool grid, bool hasTopStock)
    : nTotalCount(totalCount), bUseGrid(!grid), bHasTopStock(hasTopStock) {
  // The tiles and header are not made here: the header's delegate is taken from shared_from_this,
  // which works only once a shared_ptr owns the view. Call initViews after construction.
  setClipsToBounds(true);
}

void KVXIndustryCellNew::initViews() {
  for (int64_t i = 0; i < nTotalCount; ++i) {
    if (viewWithTag(kvxIndustryTileTag + i)) continue;
    auto t = std::make_shared<KVXIndustryButtonNew>();
    t->bHasTopStock = bHasTopStock;
    t->setTag(kvxIndustryTileTag + i);
    t->setClipsToBounds(true);
    KVXIndustryButton* raw = t.get();
    t->addTarget(this, [this, raw](ui::Control&, const ui::Event*) { OnBtnClicked(*raw); }, ui::ControlEventTouchUpInside);
    addSubview(t);
  }
  if (!headerView) {
    headerView = std::make_shared<KVXHSHeaderView>();
    // The delegate is set only at the header's creation, so a view not yet owned by a shared_ptr
    // at that moment gets a header that reports to nobody, and a later initViews does not change
    // that.
    if (!weak_from_this().expired())
      headerView->delegate = std::dynamic_pointer_cast<KVXHSHeaderDelegate>(shared_from_this());
    addSubview(headerView);
  }
}

KVXIndustryButton* KVXIndustryCellNew::tile(int64_t index) {
  return viewWithTagAs<KVXIndustryButton>(kvxIndustryTileTag + index);
}

void KVXIndustryCellNew::placeLine(int64_t tag, const cg::Rect& frame) { industryPlaceLine(*this, tag, frame); }

// Unlike the table cell, this takes its heights from fSectionHeight and fRowHeight, so the owner
// must set both before layout; the bounds supply just the origin and width. Columns are fixed at
// three.
void KVXIndustryCellNew::layoutSubviews() {
  ui::View::layoutSubviews();
  setBackgroundColor(clBackColor.value_or(kvxThemeBackgroundColorHQ()));
  layer()->setCornerRadius(fCornerRadius);
  const cg::Rect b = bounds();
  if (headerView) {
    headerView->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, std::max(0.0, fSectionHeight)));
    headerView->setHidden(fSectionHeight <= 0);
  }
  const int64_t r = (nTotalCount + 2) / 3;
  if (r <= 0) return;
  const double top = b.origin.y;
  const double tw = (b.size.width - 8) / 3;
  // fRowHeight covers all the tile rows together, without the header. With 152, two rows and a
  // header of 30, tiles are 71 high and start at y 34 and 107.
  const double th = (fRowHeight - 2.0 * static_cast<double>(r - 1) - 8) / static_cast<double>(r);
  int64_t p = 0;
  for (int64_t j = 0; j < 3; ++j)
    for (int64_t i = 0; i < r; ++i) {
      KVXIndustryButton* t = tile(j + 3 * i);
      if (!t) continue;
      const double x = 2.0 * static_cast<double>(j + 1) + tw * static_cast<double>(j);
      const double y = top + fSectionHeight + th * static_cast<double>(i) + 2.0 * static_cast<double>(i) + 4;
      t->setFrame(cg::Rect(x, y, tw, th));
      const int64_t pos = p++;
      if (!bUseGrid) {
        t->layer()->setBorderWidth(1);
        continue;
      }
      t->layer()->setBorderWidth(0);
      if (r > 1 && i < r - 1 && i % 3 != 2) placeLine(kvxIndustryRowLineTag + pos, cg::Rect(x, y + th - 1, tw, 0.5));
      if (j != 2)
        placeLine(kvxIndustryVLineTag + pos, cg::Rect(tw * static_cast<double>(j + 1) - 0.5, th * static_cast<double>(i), 0.5, th));
    }
}

void KVXIndustryCellNew::setContentData(const ns::Array* rows) {
  if (!rows || rows->empty()) {
    for (int64_t i = 0; i < nTotalCount; ++i)
      if (auto* t = tile(i)) t->setContent(nullptr);
    return;
  }
  for (size_t i = 0; i < rows->size(); ++i)
    if (auto* t = tile(static_cast<int64_t>(i))) t->setContent((*rows)[i].ifDictionary());
}

// Makes the header first if initViews has not run. Header and "more" button get the same tag, so
// the owner can tell the group from either callback. setOpen is called only when the state
// differs.
void KVXIndustryCellNew::setGropName(const std::string& name, bool open, int64_t tag) {
  if (!headerView) initViews();
  headerView->setGroupName(name);
  headerView->setTag(tag);
  if (headerView->open() != open) headerView->setOpen(open);
  headerView->btnMore->setTag(tag);
}

// Passes the header's event on to the owner, which is held weakly; once the owner is gone the
// event is dropped.
void KVXIndustryCellNew::open(KVXHSHeaderView& header) {
  if (auto d = kvxDelegate.lock()) d->open(header);
}

void KVXIndustryCellNew::more(ui::Button& button) {
  if (auto d = kvxDelegate.lock()) d->more(button);
}

void KVXIndustryCellNew::OnBtnClicked(KVXIndustryButton& t) { industryOpenMembers(t); }

// --- names ------------------------------------------------------------------------------

void kvxRegisterIndustryCells() {
  kvxRegisterClass("KVXIndustryCell", "UITableViewCell", [] {
    return std::static_pointer_cast<ns::Object>(
        std::make_shared<KVXIndustryCell>(ui::TableViewCellStyle::Default, std::string()));
  });
  // The cast is to a reference, so calling a selector on an object of another class throws
  // std::bad_cast.
  auto cell = [](ns::Object& o) -> KVXIndustryCell& { return dynamic_cast<KVXIndustryCell&>(o); };
  auto arg = [](const ns::Array& a) { return a.empty() ? ns::Value() : a.at(0); };
  kvxRegisterSelector("KVXIndustryCell", "setNTotalCount:", [cell, arg](ns::Object& o, const ns::Array& a) {
    cell(o).setNTotalCount(arg(a).integerValue());
    return ns::Value();
  });
  // The argument is the initialiser's grid flag: YES draws bordered tiles.
  kvxRegisterSelector("KVXIndustryCell", "setBGrid:", [cell, arg](ns::Object& o, const ns::Array& a) {
    cell(o).setBUseGrid(!arg(a).boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXIndustryCell", "setBTopStock:", [cell, arg](ns::Object& o, const ns::Array& a) {
    cell(o).setBHasTopStock(arg(a).boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("KVXIndustryCell", "setCornerType:", [cell, arg](ns::Object& o, const ns::Array& a) {
    // Just stores the value; the corners are applied at the next layoutSubviews.
    cell(o).nCornerType = arg(a).integerValue();
    return ns::Value();
  });
  kvxRegisterSelector("KVXIndustryCell", "setContentData:", [cell, arg](ns::Object& o, const ns::Array& a) {
    // Held in a local because ifArray returns a pointer into the value, which must live until
    // setContentData returns.
    ns::Value v = arg(a);
    cell(o).setContentData(v.ifArray());
    return ns::Value();
  });
  kvxRegisterClass("KVXIndustryCellNew", "UIView", [] {
    auto v = std::make_shared<KVXIndustryCellNew>();
    // Runs after make_shared, so the header can already take this view as its delegate.
    v->initViews();
    return std::static_pointer_cast<ns::Object>(v);
  });
  auto view = [](ns::Object& o) -> KVXIndustryCellNew& { return dynamic_cast<KVXIndustryCellNew&>(o); };
  // Both selector names lead to the same handler.
  for (const char* sel : {"setContent:", "setContentData:"})
    kvxRegisterSelector("KVXIndustryCellNew", sel, [view, arg](ns::Object& o, const ns::Array& a) {
      ns::Value v = arg(a);
      view(o).setContentData(v.ifArray());
      return ns::Value();
    });
}
