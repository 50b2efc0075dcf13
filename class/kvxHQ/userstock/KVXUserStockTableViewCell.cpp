/*
 * Draws one row of a quote table from a dictionary whose entries are either plain text or a
 * dictionary with "value" and "color". The constructor builds the views from a list of column
 * keys. setCellContent or setContent then fills them, works out whether the stock is up, flat or
 * down, and records which marks to show. layoutSubviews runs last and depends on what the fill
 * left behind: the stored dictionary, the mark flags and the code text. The free functions at the
 * top read values, directions and colours, and handle the dashed add button that a host can show.
 */
#include "KVXUserStockTableViewCell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxStockInfo.h"
#include "kvxUIImagePrivate.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxThemeIndex.h"

namespace {

// Button background for a flat row in setCellContent, where text in the same row uses the theme's
// balance colour instead.
const cg::Color kUserStockGrey = cg::Color::rgb255(170, 170, 170);
const cg::Color kUserStockCodeGrey = cg::Color::rgb255(153, 153, 153);

// Splits a column key at its first bar into data key and switch: "Range|2" gives "Range" and "2",
// while "Range" gives an empty switch. The fill methods treat an empty switch as colouring
// allowed.
std::pair<std::string, std::string> splitBarKey(const std::string& key) {
  size_t bar = key.find('|');
  if (bar == std::string::npos) return {key, ""};
  return {key.substr(0, bar), key.substr(bar + 1)};
}

bool sameIgnoringCase(std::string a, std::string b) {
  return ns::uppercaseString(a) == ns::uppercaseString(b);
}

cg::Color directionColour(int dir) {
  return dir > 0 ? kvxThemeHQUpColor() : dir < 0 ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
}

// True for kinds 110 to 112, or when bits 12 to 15 hold 2, so 0x2000 passes. It only decides how
// much width layoutSubviews reserves for the code before the marks.
bool isHKKindCode(int64_t kind) { return (kind >= 110 && kind <= 112) || ((kind >> 12) & 0xF) == 2; }

}  // namespace

// Accepts both shapes of a row entry. Anything that is neither a dictionary nor text gives an
// empty string, which the fill methods show as "--".
std::string kvxRowValue(const ns::Dictionary& row, const std::string& key) {
  const ns::Value& v = row.get(key);
  if (v.isDictionary()) return v.dictionary().get("value").text();
  if (v.isText()) return v.text();
  return {};
}

// An index gets an empty code, and that empty text is what makes layoutSubviews give the name the
// full row height.
std::string kvxShownStockCode(const std::string& code, int64_t kind) {
  return kvxIsIndexKind(static_cast<int32_t>(kind)) ? std::string() : code;
}

namespace {
std::string shownCode(const ns::Dictionary& row) {
  return kvxShownStockCode(kvxRowValue(row, "Code"), ns::textIntegerValue(kvxRowValue(row, "StockType")));
}
}  // namespace

// Gives a colour only when the entry is a dictionary carrying a colour object. Plain text entries
// give nullopt, so callers must handle its absence.
std::optional<cg::Color> kvxRowColour(const ns::Dictionary& row, const std::string& key) {
  const ns::Value& v = row.get(key);
  if (!v.isDictionary()) return std::nullopt;
  if (auto c = std::dynamic_pointer_cast<kvxColorObj>(v.dictionary().get("color").object())) return c->color;
  return std::nullopt;
}

// Returns 1, 0 or -1. Empty text, the placeholders and values within 0.000001 of zero are flat, so
// "-0.00" is not taken for a fall. Otherwise the first character decides: "-1.20" is down, while
// "1.20" and "+1.20" are both up.
int kvxChangeDirection(const std::string& change) {
  if (change.empty() || change == "-.-" || change == "--" || change == "0.00") return 0;
  if (std::fabs(ns::textDoubleValue(change)) < 0.000001) return 0;
  return change[0] == '-' ? -1 : 1;
}

// --- dashed outline ----------------------------------------------------------------------

void kvxShowAddStockButton(ui::View& host, ui::ButtonPtr& button, std::shared_ptr<kvxDashedOutlineView>& outline,
                           std::function<void()> onTap) {
  // Leaves 50 points on each side and centres a height of 43: a host of 320 by 100 gives x 50, y
  // 28.5 and width 220. The max keeps the width from going negative in a narrow host.
  const double W = host.bounds().size.width, H = host.bounds().size.height;
  const cg::Rect r(50, (H - 43) / 2, std::max(0.0, W - 100), 43);
  // The views are built only while the caller's pointer is empty. Later calls just move them, and
  // the tap handler from the first call stays in use.
  if (!button) {
    button = std::make_shared<ui::Button>();
    button->setTag(KVXUserStockTableViewCell::kAddButtonTag);
    button->setTitle("+添加自选股", ui::ControlStateNormal);
    button->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
    button->addTarget(
        &host, [onTap = std::move(onTap)](ui::Control&, const ui::Event*) { onTap(); }, ui::ControlEventTouchUpInside);
    outline = std::make_shared<kvxDashedOutlineView>();
    // The outline goes in before the button so that the button lies on top of it.
    host.addSubview(outline);
    host.addSubview(button);
  }
  button->setFrame(r);
  if (outline) outline->setFrame(r);
}

// Both pointers belong to the caller and are cleared after the views leave their parent. The next
// kvxShowAddStockButton therefore builds a new pair with a new handler.
void kvxRemoveAddStockButton(ui::ButtonPtr& button, std::shared_ptr<kvxDashedOutlineView>& outline) {
  if (button) button->removeFromSuperview();
  if (outline) outline->removeFromSuperview();
  button.reset();
  outline.reset();
}

kvxDashedOutlineView::kvxDashedOutlineView(const cg::Rect& frame, double inset) : ui::View(frame), fInset(inset) {
  setBackgroundColor(cg::Color::clear());
  setUserInteractionEnabled(false);
}

void kvxDashedOutlineView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  cg::Rect b = bounds();
  ctx->setStrokeColor(cg::Color::gray());
  ctx->setLineWidth(0.5);
  ctx->setLineDash(0, {5, 2});
  // The line is centred on the rectangle's edge, so half a point is kept free at top and bottom to
  // stay inside the bounds. A height of 40 gives a rectangle from 0.5 to 39.5.
  ctx->strokeRect(cg::Rect(b.origin.x + fInset, b.origin.y + 0.5, std::max(0.0, b.size.width - 2 * fInset),
                           std::max(0.0, b.size.height - 1)));
}

// --- row ---------------------------------------------------------------------------------

KVXUserStockTableViewCell::KVXUserStockTableViewCell(const std::string& reuseIdentifier)
    : KVXUserStockTableViewCell(reuseIdentifier, {"Name", "NewPrice", "Range"}, false, true, false) {}

KVXUserStockTableViewCell::KVXUserStockTableViewCell(const std::string& reuseIdentifier, std::vector<std::string> colKeys,
                                                     bool useSep, bool haveCode, bool countryFlag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier),
      ayShowKeys(std::move(colKeys)),
      bHaveCode(haveCode),
      bHaveCountryFlag(countryFlag),
      bUseSepLine(useSep) {
  // Has to come after the members are set, because initViews reads the column keys and the code
  // and separator switches.
  initViews();
}

ui::LabelPtr KVXUserStockTableViewCell::makeColumnLabel() const {
  auto l = std::make_shared<ui::Label>();
  l->setFont(kvxThemeReportContentFont(false));
  l->setTextAlignment(cg::TextAlignment::Right);
  l->setBackgroundColor(cg::Color::clear());
  l->setTextColor(kvxThemeTextColorLabel());
  l->setAdjustsFontSizeToFitWidth(true);
  l->setNumberOfLines(0);
  return l;
}

// Views are added from back to front: the flash image first, behind the texts, and the button and
// message label after the columns they may cover.
void KVXUserStockTableViewCell::initViews() {
  ui::View* content = contentView();
  // With the option off at this point the image is never created, and flash() returns early for
  // the whole life of this row.
  if (kvxFuctionListObj::getShareInstance()->bUserCellColorFlush()) {
    imgViewFlush = std::make_shared<ui::ImageView>();
    imgViewFlush->setHidden(true);
    content->addSubview(imgViewFlush);
  }
  lbStockName = std::make_shared<ui::Label>();
  lbStockName->setFont(kvxThemeHQLeftFont(false));
  lbStockName->setTextAlignment(bHaveCode ? cg::TextAlignment::Left : cg::TextAlignment::Center);
  if (!bHaveCode) lbStockName->setNumberOfLines(0);
  lbStockName->setTextColor(kvxThemeTextColorLabel());
  lbStockName->setAdjustsFontSizeToFitWidth(true);
  lbStockName->setBackgroundColor(cg::Color::clear());
  content->addSubview(lbStockName);
  lbStockCode = std::make_shared<ui::Label>();
  lbStockCode->setFont(kvxThemeReportCodeFont());
  lbStockCode->setTextAlignment(cg::TextAlignment::Left);
  lbStockCode->setBackgroundColor(cg::Color::clear());
  content->addSubview(lbStockCode);
  for (auto* slot : {&imgView, &imageViewEx, &imgViewHGT, &imgViewSGT, &imgCountyrFlag}) {
    *slot = std::make_shared<ui::ImageView>();
    content->addSubview(*slot);
  }
  // Slot 0 always holds the name label. Other methods rely on this and start at index 1 when they
  // clear, replace or place the data columns.
  ayLabels.clear();
  ayLabels.emplace_back("Name", lbStockName);
  for (const auto& k : ayShowKeys) {
    // The name already has its label, so {"Name", "NewPrice", "Range"} leads to three entries in
    // ayLabels, not four.
    if (sameIgnoringCase(k, "Name")) continue;
    auto l = makeColumnLabel();
    content->addSubview(l);
    ayLabels.emplace_back(k, l);
  }
  btnStock = std::make_shared<ui::Button>();
  btnStock->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  btnStock->titleLabel()->setFont(kvxThemeReportContentFont(true));
  btnStock->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  btnStock->layer()->setCornerRadius(2.3);
  btnStock->setHidden(true);
  // The delegate is locked at the moment of the tap, so a tap after the delegate has gone does
  // nothing.
  btnStock->addTarget(this, [this](ui::Control& c, const ui::Event*) {
    if (auto d = kvxDelegate.lock()) d->OnChange(c);
  }, ui::ControlEventTouchUpInside);
  content->addSubview(btnStock);
  pLabelInfo = std::make_shared<ui::Label>();
  pLabelInfo->setBackgroundColor(kvxThemeBackgroundColor());
  pLabelInfo->setTextAlignment(cg::TextAlignment::Center);
  pLabelInfo->setFont(cg::Font("HelveticaNeue", 16));
  pLabelInfo->setTextColor(cg::Color::darkGray());
  pLabelInfo->setHidden(true);
  content->addSubview(pLabelInfo);
  if (bUseSepLine) {
    pSepLineView = std::make_shared<ui::View>();
    content->addSubview(pSepLineView);
  }
  setBackgroundColor(stripeColour());
}

// Replaces the data columns and keeps the name label. An empty list is ignored, so the row keeps
// its present columns. The new labels stay blank until the next fill.
void KVXUserStockTableViewCell::setShowColKeys(const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  ayShowKeys = keys;
  // The old labels must leave the view tree before resize drops them from the list, or they would
  // stay on screen with no way to reach them.
  for (size_t i = 1; i < ayLabels.size(); ++i) ayLabels[i].second->removeFromSuperview();
  ayLabels.resize(1);
  for (const auto& k : ayShowKeys) {
    if (sameIgnoringCase(k, "Name")) continue;
    auto l = makeColumnLabel();
    // Index 0 puts the new labels behind the existing views, so the button and the message label
    // still cover them.
    contentView()->insertSubview(l, 0);
    ayLabels.emplace_back(k, l);
  }
  setNeedsLayout();
}

cg::Color KVXUserStockTableViewCell::stripeColour() const {
  return nRowIndex % 2 ? kvxThemeHQReportCellColorEx() : kvxThemeHQReportCellColor();
}

// Recolours at once, because a reused row may move between an even and an odd position.
void KVXUserStockTableViewCell::setNRowIndex(int64_t row) {
  nRowIndex = row;
  setBackgroundColor(stripeColour());
}

// Starts from a clean state, since a reused row still carries the marks of its previous stock.
// Each mark is then read from a fixed position in the "Stock_Prop" text, and layoutSubviews places
// the views by the flags set here.
void KVXUserStockTableViewCell::applyMarks(const ns::Dictionary& d) {
  for (auto* v : {imgView.get(), imageViewEx.get(), imgViewHGT.get(), imgViewSGT.get()}) {
    v->setImage(nullptr);
    v->setBackgroundColor(cg::Color::clear());
  }
  bShowRZBD = bShowFXJS = bShowTSZL = bIsHGT = bIsSGT = bIsHSGGT = bIsGGT = false;
  cSBLevel = 0;
  std::string prop = d.get("Stock_Prop").text();
  // Positions past the end read as '\0', which matches no test, so a short or empty property text
  // simply gives fewer marks.
  auto at = [&](size_t i) { return i < prop.size() ? prop[i] : '\0'; };
  if (at(3) == '1' || at(4) == '1') {
    bShowRZBD = true;
    imageViewEx->setImage(imageKvxNamed("KVXRZRQIcon@2x.png"));
  }
  if (at(5) == '1') {
    bShowFXJS = true;
    imageViewEx->setImage(imageKvxNamed("KVXFXJSIcon@2x.png"));
  }
  if (at(6) == '1') {
    bShowTSZL = true;
    imageViewEx->setImage(imageKvxNamed("KVXTSZLIcon@2x.png"));
  }
  if (at(7) == '1') {
    bIsHGT = true;
    imgViewHGT->setImage(imageKvxNamed("KVXHGTIcon@2x.png"));
  }
  if (at(8) == '1') {
    bIsSGT = true;
    imgViewSGT->setImage(imageKvxNamed("KVXSGTIcon@2x.png"));
  }
  // Several tests share imageViewEx, and the last match wins. With "000100000B" position 3 sets
  // its icon first, then the level 'B' replaces it, and cSBLevel makes layoutSubviews use the
  // wider frame.
  char level = at(9);
  const char* levelImage = level == 'B' ? "kvxSBLW.png" : level == 'O' ? "kvxSBXQ.png" : level == 'P' ? "kvxSBXZ.png"
                                        : level == 'T' ? "kvxSBGP.png" : nullptr;
  if (levelImage) {
    cSBLevel = level;
    imageViewEx->setImage(imageKvxNamed(levelImage));
  }
  // This mark stands in for the two before it: it takes over the first image view and empties the
  // second, whatever positions 7 and 8 said.
  if (at(13) == '1') {
    bIsHSGGT = true;
    imgViewHGT->setImage(imageKvxNamed("KVXTongIcon@2x.png"));
    imgViewSGT->setImage(nullptr);
  }
}

// Compares the new price with the one from the previous fill, in whole hundredths: 10.25 then
// 10.50 is 1025 against 1050 and flashes up. Equal values show nothing.
void KVXUserStockTableViewCell::flash(const ns::Dictionary& d) {
  if (!imgViewFlush || !kvxFuctionListObj::getShareInstance()->bUserCellColorFlush()) return;
  std::string code = kvxRowValue(d, "Code");
  int64_t v = static_cast<int64_t>(ns::textDoubleValue(kvxRowValue(d, "NewPrice")) * 100);
  // There is no flash without an earlier price, while one is still fading, or when the row now
  // shows another stock. The code check keeps a reused row from comparing prices of two
  // securities.
  if (!bIsAnimation && nPreviewValue != 0 && !code.empty() && sameIgnoringCase(code, strStockCode)) {
    const char* name = v > nPreviewValue ? "kvxflushup" : v < nPreviewValue ? "kvxflushdown" : nullptr;
    if (name) {
      bIsAnimation = true;
      lastFlashImage = name;
      imgViewFlush->setImage(imageKvxNamed(name));
      imgViewFlush->setHidden(false);
      imgViewFlush->setAlpha(1);
      // The completion block may run after the row is destroyed, so it checks the weak pointer
      // before touching any member.
      std::weak_ptr<ns::Object> weak = shared_from_this();
      ui::View::animate(1.0, [flush = imgViewFlush] { flush->setAlpha(0); }, [weak, this](bool) {
        if (!weak.lock()) return;
        imgViewFlush->setHidden(true);
        bIsAnimation = false;
      });
    }
  }
  // Stored even when nothing flashed, so the next fill compares with the latest price and not with
  // the last one that flashed.
  if (!code.empty()) strStockCode = code;
  nPreviewValue = v;
}

// The second argument has two uses. With data it names the column shown on the button, optionally
// with a switch after a bar. Without data it is the message shown across the whole row.
void KVXUserStockTableViewCell::setCellContent(const std::optional<ns::Dictionary>& d, const std::string& key) {
  pLabelInfo->setHidden(d.has_value());
  lbStockName->setText("");
  lbStockCode->setText("");
  if (!d) {
    // layoutSubviews reads the stock kind from this dictionary, so the previous stock must not
    // remain in it.
    pDataDict = ns::Dictionary();
    for (auto* v : {imgView.get(), imageViewEx.get(), imgViewHGT.get(), imgViewSGT.get()}) v->setImage(nullptr);
    for (size_t i = 1; i < ayLabels.size(); ++i) ayLabels[i].second->setText("");
    btnStock->setHidden(true);
    pLabelInfo->setText(key);
    return;
  }
  pDataDict = *d;
  applyMarks(*d);
  std::string ratio = kvxRowValue(*d, "Ratio");
  // The whole row follows the sign of "Ratio", even when that column is not shown.
  int dir = kvxChangeDirection(ratio);
  cg::Color rowColour = directionColour(dir);
  flash(*d);
  for (const auto& [colKey, label] : ayLabels) {
    auto [dataKey, sw] = splitBarKey(colKey);
    // A switch of 0 turns colouring off: "NewPrice|0" keeps the plain text colour, while
    // "NewPrice" and "NewPrice|1" may take the row colour.
    bool colourOn = sw.empty() || ns::textDoubleValue(sw) > 0;
    std::string text = kvxRowValue(*d, dataKey);
    if (text.empty()) text = "--";
    if (sameIgnoringCase(dataKey, "Name")) {
      label->setText(text);
      lbStockCode->setText(shownCode(*d));
      continue;
    }
    label->setText(text);
    // Only price columns take the row colour here, and "Range" does so only when nsSection is also
    // "Range". Other columns stay plain whatever their switch says.
    bool takesRow = dataKey == "NewPrice" || dataKey == "Ratio" || (dataKey == "Range" && nsSection == "Range");
    label->setTextColor(colourOn && takesRow ? rowColour : kvxThemeTextColorLabel());
  }
  auto [dataKey, flag] = splitBarKey(key);
  btnStock->setHidden(false);
  std::string title = kvxRowValue(*d, dataKey);
  // A non-zero switch makes the button use the colour delivered with the value. Otherwise its
  // background follows the row's direction.
  if (!flag.empty() && ns::textDoubleValue(flag) != 0) {
    if (auto c = kvxRowColour(*d, dataKey)) btnStock->setBackgroundColor(*c);
  } else if (dir == 0) {
    btnStock->setBackgroundColor(kUserStockGrey);
  } else if (dir < 0) {
    btnStock->setBackgroundColor(kvxThemeHQDownColor());
  } else {
    btnStock->setBackgroundColor(kvxThemeHQUpColor());
    // Gives rises a sign to match the minus of falls: "1.25" becomes "+1.25", and text that
    // already starts with a plus is left alone.
    if ((key == "Ratio" || key == "Range") && !title.empty() && title[0] != '+') title = "+" + title;
  }
  btnStock->setTitle(title, ui::ControlStateNormal);
  setNeedsLayout();
}

// Fills the row as plain columns without the button. Unlike setCellContent, it lets the switch
// alone decide the colour of each data column, and it lays the row out before returning.
void KVXUserStockTableViewCell::setContent(const ns::Dictionary& d) {
  pDataDict = d;
  lbStockName->setText("");
  lbStockCode->setText("");
  imgCountyrFlag->setImage(nullptr);
  applyMarks(d);
  std::string ratio = kvxRowValue(d, "Ratio");
  int dir;
  if (!ratio.empty()) {
    dir = (ratio == "-.-" || ratio == "--" || std::fabs(ns::textDoubleValue(ratio)) < 0.000001) ? 0
          : ratio[0] == '-'                                                                  ? -1
                                                                                             : 1;
  } else {
    std::string range = kvxRowValue(d, "Range");
    // Used when "Ratio" is empty. Placeholders are matched by prefix, so "-.-%" also counts as
    // flat and its leading minus is not read as a fall.
    dir = (range.empty() || range.rfind("-.-", 0) == 0 || range.rfind("--", 0) == 0) ? 0 : range[0] == '-' ? -1 : 1;
  }
  cg::Color rowColour = directionColour(dir);
  flash(d);
  for (const auto& [colKey, label] : ayLabels) {
    auto [dataKey, sw] = splitBarKey(colKey);
    std::string text = kvxRowValue(d, dataKey);
    if (text.empty()) text = "--";
    label->setText(text);
    if (sameIgnoringCase(dataKey, "Name")) {
      lbStockCode->setText(shownCode(d));
      continue;
    }
    // Without a switch the column takes the row colour, as with 1. Below 1 it stays plain, and 2
    // makes it follow its own sign: "Range|2" with "-0.15" is coloured as down even in a row whose
    // "Ratio" is up.
    double n = sw.empty() ? 1 : ns::textDoubleValue(sw);
    if (n == 2) {
      int own = (text == "-.-" || text == "-.-%" || text == "--") ? 0 : text[0] == '-' ? -1 : 1;
      label->setTextColor(directionColour(own));
    } else if (n < 1) {
      label->setTextColor(kvxThemeTextColorLabel());
    } else {
      label->setTextColor(rowColour);
    }
  }
  btnStock->setHidden(true);
  setNeedsLayout();
  layoutIfNeeded();
}

void KVXUserStockTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  double W = bounds().size.width, H = bounds().size.height;
  if (imgViewFlush) imgViewFlush->setFrame(bounds());
  int64_t n = static_cast<int64_t>(ayShowKeys.size());
  if (n < 1) n = 3;
  double x0 = 5;
  // Shares the width among n columns with n + 1 gaps of 5. At width 320 with three columns, 300
  // remains and each gets 100. A country flag takes 30 more, leaving 90 each, and the name starts
  // at 35.
  double usable = W - 5.0 * static_cast<double>(n + 1);
  if (bHaveCountryFlag) {
    usable -= 30;
    x0 = 35;
  }
  double c = usable / static_cast<double>(n);
  double nameH = lbStockName->font().lineHeight(), codeH = lbStockCode->font().lineHeight();
  // Top of the block formed by name and code, so that the two lines together sit in the middle of
  // the row.
  double t = (H - nameH - codeH) / 2;
  if (bHaveCountryFlag) {
    imgCountyrFlag->setFrame(cg::Rect(5, t + 3, 25, 16));
    imgCountyrFlag->setHidden(false);
  } else {
    imgCountyrFlag->setHidden(true);
    imgCountyrFlag->setImage(nullptr);
  }
  // A row without a code (an index) centres its name.
  if (bHaveCode && !lbStockCode->text().empty()) {
    lbStockName->setFrame(cg::Rect(x0, t, std::max(0.0, c - 8), nameH));
    lbStockCode->setFrame(cg::Rect(x0, t + nameH + 1, std::max(0.0, c - 5), codeH));
  } else {
    lbStockName->setFrame(cg::Rect(x0, 0, std::max(0.0, c - 8), H));
    lbStockCode->setFrame(cg::Rect(x0, 0, 0, 0));
  }
  // Marks after the widest code of the market.
  int64_t kind = ns::textIntegerValue(pDataDict.get("StockType").text());
  double mx = x0 + cg::sizeWithFont(isHKKindCode(kind) ? "H00600" : "600600", lbStockCode->font()).width + 7;
  // Centres the 14-point marks on the code line.
  double my = t + nameH + 1 + (codeH - 14) / 2;
  if (bShowRZBD || bShowFXJS || bShowTSZL || cSBLevel) {
    double w = cSBLevel ? 25 : 14;
    imageViewEx->setFrame(cg::Rect(mx, my, w, 14));
    // Each mark shown moves the next one along by its own width plus 3, so 14 leads to 17 and 25
    // to 28. Absent marks leave no gap.
    mx += w + 3;
  } else {
    imageViewEx->setFrame(cg::Rect());
  }
  if (bIsGGT) {
    imgView->setFrame(cg::Rect(mx, my, 14, 14));
    mx += 17;
  }
  if (bIsHGT || bIsHSGGT) {
    imgViewHGT->setFrame(cg::Rect(mx, my, 14, 14));
    mx += 17;
  }
  // Needs no condition: applyMarks leaves this view without an image when it has nothing to show.
  imgViewSGT->setFrame(cg::Rect(mx, my, 14, 14));
  for (size_t i = 1; i < ayLabels.size(); ++i) {
    const auto& label = ayLabels[i].second;
    bool last = i + 1 == ayLabels.size();
    // With width 320, three columns and no flag, the middle column starts at 105. The last one
    // ignores this value and is set against the right edge, at 215.
    double x = static_cast<double>(i) * (c + 5) + (bHaveCountryFlag ? 25 : 0);
    // In this mode the button takes the place of the last label. It is at most 100 wide and keeps
    // 9 points free above and below, so a row of 50 gives it a height of 32.
    if (last && bUserStock) {
      label->setHidden(true);
      double b = std::min(c, 100.0);
      btnStock->setFrame(cg::Rect(W - b - 5, 9, b, std::max(0.0, H - 18)));
    } else {
      label->setHidden(false);
      label->setFrame(cg::Rect(last ? W - c - 5 : x, 5, std::max(0.0, c), std::max(0.0, H - 10)));
    }
  }
  if (pSepLineView) {
    pSepLineView->setFrame(cg::Rect(0, H - 1, W, 1));
    pSepLineView->setBackgroundColor(kvxThemeBorderColorGrid());
  }
  lbStockCode->setTextColor(kUserStockCodeGrey);
  lbStockName->setTextColor(kvxThemeTextColorLabel());
  // Any layout restores the stripe, which also ends a touch highlight that is still showing.
  setBackgroundColor(stripeColour());
  pLabelInfo->setFrame(bounds());
  pLabelInfo->setBackgroundColor(kvxThemeHQReportCellColor());
  // The button is looked up by its tag in the content view, so this step does nothing in rows that
  // have none.
  if (ui::View* add = contentView()->viewWithTag(kAddButtonTag)) {
    add->setFrame(cg::Rect(30, 4, std::max(0.0, W - 60), std::max(0.0, H - 8)));
    add->setHidden(false);
    for (const auto& sub : add->subviews())
      if (auto dashed = std::dynamic_pointer_cast<kvxDashedOutlineView>(sub)) dashed->setFrame(add->bounds());
  }
}

void KVXUserStockTableViewCell::CancelSelected() { setBackgroundColor(stripeColour()); }

// Shows the highlight at first contact. A move or a cancelled touch takes it off again.
void KVXUserStockTableViewCell::touchesBegan(const ui::TouchSet& touches, const ui::Event& e) {
  setBackgroundColor(kvxThemeHQTableSelectColor());
  ui::TableViewCell::touchesBegan(touches, e);
}
void KVXUserStockTableViewCell::touchesMoved(const ui::TouchSet& touches, const ui::Event& e) {
  CancelSelected();
  ui::TableViewCell::touchesMoved(touches, e);
}
// The highlight is kept after a completed tap, until CancelSelected, a new row index or the next
// layout restores the stripe.
void KVXUserStockTableViewCell::touchesEnded(const ui::TouchSet& touches, const ui::Event& e) {
  ui::TableViewCell::touchesEnded(touches, e);
}
void KVXUserStockTableViewCell::touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) {
  CancelSelected();
  ui::TableViewCell::touchesCancelled(touches, e);
}
