/*
 * Builds a table row of quote tiles, fills it, lays it out and sends its taps to the router. A
 * tile turns one content dictionary into three labels, a direction colour and the stock record
 * that a tap hands on. The row creates its tiles once in the constructor; setContent refills them
 * by position and layoutSubviews places them, so content and size may arrive in either order. Tile
 * tags start at 1000 and tie the index in tiles_, the grid position and the column separator
 * together. The last content that was not empty is kept, because a tap sends it along with the
 * tile's record.
 */
#include "KVXHQHeaderView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIViewPrivate.h"

namespace {

// The clear background lets the tile's own colour show behind the texts when back colours are
// used.
std::shared_ptr<ui::Label> hqTileLabel(double size) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font("HelveticaNeue", size));
  l->setTextAlignment(cg::TextAlignment::Center);
  l->setBackgroundColor(cg::Color::clear());
  return l;
}

// A cell's "value" text; "--" when missing or empty.
std::string hqTileText(const ns::Dictionary* content, std::string_view key) {
  if (!content) return "--";
  const ns::Value* v = content->find(key);
  if (!v) return "--";
  std::string text;
  // Takes either a cell dictionary or a plain text or number. A dictionary without "value", or
  // with an empty one, leaves the text empty and so ends as "--".
  if (const ns::Dictionary* d = v->ifDictionary()) {
    if (const ns::Value* value = d->find("value")) text = value->stringValue();
  } else if (v->isText() || v->isNumber()) {
    text = v->stringValue();
  }
  return text.empty() ? "--" : text;
}

// Reads fields that come as plain text or number, such as StockType. A cell dictionary is not
// unpacked here and gives 0, as does a missing field.
int32_t hqPlainInt(const ns::Dictionary* content, std::string_view key) {
  if (!content) return 0;
  const ns::Value* v = content->find(key);
  if (!v) return 0;
  if (v->isText()) return ns::textIntValue(v->text());
  return v->isNumber() ? v->intValue() : 0;
}

// -1 down, 0 unchanged, 1 up.
int hqDirection(const std::string& change) {
  const std::string lower = ns::lowercaseString(change);
  // These placeholders begin with a minus sign and must not reach the sign test below, which would
  // read them as down.
  if (lower == "--" || lower == "-.-") return 0;
  // Zero is tested before the sign, so "-0.00" is unchanged and not down. The bound itself counts
  // as zero: "0.000001" gives 0. An empty text has no number and leaves here too, so change[0]
  // below always exists.
  if (std::fabs(ns::textDoubleValue(change)) <= 0.000001) return 0;
  return change[0] == '-' ? -1 : 1;
}

}  // namespace

// The labels are created here but get their places in setFrame, which the row calls from its
// layout.
KVXHQHeaderButton::KVXHQHeaderButton(const cg::Rect& frame) : ui::Button(frame) { initViews(); }

void KVXHQHeaderButton::initViews() {
  lbIndustry = hqTileLabel(15);
  lbIndustry->setTextColor(kvxThemeTextColorLabel());
  lbRate = hqTileLabel(17);
  lbRate->setAdjustsFontSizeToFitWidth(true);
  lbDetail = hqTileLabel(13);
  lbDetail->setAdjustsFontSizeToFitWidth(true);
  addSubview(lbIndustry);
  addSubview(lbRate);
  addSubview(lbDetail);
  // One record for the tile's whole life. setContent overwrites it in place, so whoever keeps the
  // pointer from GetStockInfo sees the next content as well.
  pStockInfo = std::make_shared<kvxStockInfo>();
  clDirection = kvxThemeHQBalanceColor();
}

void KVXHQHeaderButton::setFrame(const cg::Rect& frame) {
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  ui::Button::setFrame(frame);
  const double w = frame.size.width, h = frame.size.height;
  lbIndustry->setFrame(cg::Rect(0, 0, w, h / 3));
  lbRate->setFrame(cg::Rect(0, h / 3 + 3, w, h / 3));
  lbDetail->setFrame(cg::Rect(5, 2 * h / 3 + 3, std::max(0.0, w - 10), h / 3 - 3));
  if (bUseBackColor) lbDetail->setTextColor(cg::Color::white());
  // The third column has no separator at its right edge.
  if ((tag() - 999) % 3 != 0) {
    if (!pLineView) {
      pLineView = std::make_shared<ui::View>();
      addSubview(pLineView);
    }
    pLineView->setBackgroundColor(kvxThemeHQGridColor());
    pLineView->setFrame(cg::Rect(w - 0.5, 0, 0.5, h));
  }
}

// The change text ("Ratio") alone decides the direction; the rate ("Range") is just shown. With
// arrows on, price "9", change "-1" and rate "-1%" read "▼9" and "-1  -1%" in the down colour.
// nullptr turns all texts into "--", which counts as unchanged.
void KVXHQHeaderButton::setContent(const ns::Dictionary* content) {
  const std::string name = hqTileText(content, "Name"), code = hqTileText(content, "Code"),
                    price = hqTileText(content, "NewPrice"), change = hqTileText(content, "Ratio"),
                    rate = hqTileText(content, "Range");
  lbIndustry->setText(name);
  const int dir = hqDirection(change);
  cg::Color colour = dir == 0 ? kvxThemeHQBalanceColor() : dir < 0 ? kvxThemeHQDownColor() : kvxThemeHQUpColor();
  cg::Color text = colour;
  if (bUseBackColor) {
    // White text needs a visible background, so an unchanged tile takes a fixed grey here instead
    // of the theme's colour for unchanged texts. clDirection then holds that grey.
    cg::Color back = dir == 0 ? colorWithKvxRGBStr(std::string_view("170,170,170")) : colour;
    setBackgroundColor(back);
    colour = back;
    text = cg::Color::white();
  }
  clDirection = colour;
  std::string shown = price;
  if (bShowArrow && dir > 0) shown = "▲" + price;
  if (bShowArrow && dir < 0) shown = "▼" + price;
  lbRate->setText(shown);
  lbRate->setTextColor(text);
  if (lbArrow) lbArrow->setTextColor(text);
  lbDetail->setText(change + "  " + rate);
  if (!bUseBackColor) lbDetail->setTextColor(text);
  else lbDetail->setTextColor(cg::Color::white());
  if (bUseBackColor) lbIndustry->setTextColor(cg::Color::white());
  // A missing code is stored as "--", the same text the tile shows, and a tap on such a tile sends
  // it.
  pStockInfo->setStockCode(code);
  pStockInfo->setStockName(name);
  pStockInfo->setStockType(hqPlainInt(content, "StockType"));
  pStockInfo->setStockCommMode(hqPlainInt(content, "StockCommMode"));
}

KVXHQHeaderView::KVXHQHeaderView(const std::string& reuseIdentifier, int64_t totalCol, bool useBackColor,
                                 bool showArrow, int64_t showType, double cornerRadius)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier),
      nTotalCount(totalCol < 1 ? 3 : totalCol),
      nShowType(showType),
      bUseBackColor(useBackColor),
      bShowArrow(showArrow),
      fCornerRadius(cornerRadius) {
  setClipsToBounds(true);
  contentView()->setClipsToBounds(true);
  // Must stay in the constructor's body: it reads the count, the display type and the two flags
  // set in the initialiser list.
  initViews();
}

void KVXHQHeaderView::initViews() {
  ui::View* parent = contentView();
  if (nShowType == 1) {
    scrollView = std::make_shared<ui::ScrollView>();
    scrollView->pagingEnabled = true;
    scrollView->showsHorizontalScrollIndicator = false;
    contentView()->addSubview(scrollView);
    pageControl = std::make_shared<ui::PageControl>();
    pageControl->setBackgroundColor(cg::Color::clear());
    pageControl->setUserInteractionEnabled(false);
    contentView()->addSubview(pageControl);
    parent = scrollView.get();
  }
  for (int64_t i = 0; i < nTotalCount; ++i) {
    auto tile = std::make_shared<KVXHQHeaderButton>();
    // The tag is the index in tiles_ plus 1000. tileWithTag relies on that, and so does the
    // separator rule in the tile's setFrame.
    tile->setTag(1000 + i);
    tile->bUseBackColor = bUseBackColor;
    tile->bShowArrow = bShowArrow;
    // Comes after the two flags, since they decide how the placeholder texts are coloured.
    tile->setContent(nullptr);
    // The tap handler holds a plain pointer. A shared one would make the tile own itself through
    // its own handler and never be freed; tiles_ keeps it alive instead.
    KVXHQHeaderButton* raw = tile.get();
    tile->addTarget(this, [this, raw](ui::Control&, const ui::Event*) { OnBtnClick(*raw); }, ui::ControlEventTouchUpInside);
    parent->addSubview(tile);
    tiles_.push_back(tile);
  }
}

// The layout also asks for places that have no tile. Seven tiles in three columns make nine
// places, and tags 1007 and 1008 give nullptr.
KVXHQHeaderButton* KVXHQHeaderView::tileWithTag(int64_t tag) const {
  const int64_t i = tag - 1000;
  if (i < 0 || i >= static_cast<int64_t>(tiles_.size())) return nullptr;
  return tiles_[static_cast<size_t>(i)].get();
}

// Fills by position, and tiles past the end of the content, or facing an entry that is not a
// dictionary, show "--". Empty or null content clears the tiles but leaves sendStockArray as it
// was.
void KVXHQHeaderView::setContent(const ns::Array* content) {
  const bool any = content && !content->empty();
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const ns::Dictionary* d = any && i < content->size() ? (*content)[i].ifDictionary() : nullptr;
    tiles_[i]->setContent(d);
  }
  if (any) sendStockArray = *content;
}

// Converts content dictionaries to stock records. Entries that are not dictionaries are dropped,
// so positions in the result can differ from those in the content.
ns::Array KVXHQHeaderView::getSendStockArray(const ns::Array& content) {
  ns::Array out;
  for (const auto& entry : content) {
    const ns::Dictionary* d = entry.ifDictionary();
    if (!d) continue;
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockName(hqTileText(d, "Name"));
    s->setStockCode(hqTileText(d, "Code"));
    s->setStockType(hqPlainInt(d, "StockType"));
    out.push_back(ns::Value(s));
  }
  return out;
}

void KVXHQHeaderView::OnBtnClick(KVXHQHeaderButton& tile) {
  // The list goes out as the content dictionaries, not as the records that getSendStockArray
  // makes.
  kvxRouterOnMsg(kvxHQOpenStockMessage, ns::Value(tile.GetStockInfo()), ns::Value(sendStockArray));
}

void KVXHQHeaderView::setPageControlShow() {
  if (!scrollView || !pageControl) return;
  const double width = scrollView->bounds().size.width, x = scrollView->contentOffset().x;
  // The last page is seldom a full page wide, so its end is tested first. Four tiles in a width of
  // 375 make a strip of about 498.7 that scrolls by 123.7; dividing that by 367 would give page 0,
  // while this branch gives page 1.
  if (width + x >= scrollView->contentSize().width) {
    pageControl->setCurrentPage(pageControl->numberOfPages() - 1);
  } else if (width - 8 > 0) {
    pageControl->setCurrentPage(static_cast<int64_t>(x / (width - 8)));
  }
}

void KVXHQHeaderView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  // While the strip still glides its offset is not final; scrollViewDidEndDecelerating then sets
  // the page.
  if (!willDecelerate) setPageControlShow();
}

void KVXHQHeaderView::scrollViewDidEndDecelerating(ui::ScrollView&) { setPageControlShow(); }

void KVXHQHeaderView::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double W = bounds().size.width, H = bounds().size.height;
  setBackgroundColor(clBackground.value_or(kvxThemeBackgroundColorHQ()));
  contentView()->setFrame(bounds());
  contentView()->setBackgroundColor(cg::Color::clear());
  if (nShowType == 1 && scrollView) {
    // The delegate is set here and not in the constructor, because shared_from_this works only
    // once a shared_ptr owns the row. built_ keeps this to the first layout.
    if (!built_) {
      scrollView->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
      built_ = true;
    }
    scrollView->setFrame(bounds());
    pageControl->setFrame(cg::Rect((W - 100) / 2, H - 6, 100, 5));
    // Rounds up: 3 tiles make one page, 4 make two. A single page hides the indicator below.
    pageControl->setNumberOfPages((nTotalCount + 2) / 3);
    pageControl->pageIndicatorTintColor = cg::Color(0.5, 0.5, 0.5, 0.5);
    pageControl->currentPageIndicatorTintColor = kvxThemeIsWhite() ? cg::Color(0, 0, 0, 0.5) : cg::Color(1, 1, 1, 0.7);
    pageControl->setHidden(nTotalCount < 4);
  }
  const cg::Size corner = kvxViewCornerSize();
  if (nCornerType != 0 && (corner.width != 0 || corner.height != 0))
    SetCorner(*this, static_cast<unsigned>(nCornerType), corner);
  // Three tiles and four gaps of 4 points fill the width: 375 gives tiles of about 119.7. The
  // strip uses the same tile width.
  const double w = (W - 16) / 3;
  // The strip puts all its tiles in one line, so c is the tile count and r below becomes 1. The
  // grid has 3 columns and rounds the rows up: 7 tiles make 3.
  const int64_t c = nShowType == 1 ? nTotalCount : 3;
  if (nShowType == 1 && scrollView) scrollView->setContentSize(cg::Size(w * c + 4 * (c + 1), H));
  const int64_t r = std::max<int64_t>(1, (nTotalCount + c - 1) / c);
  // Takes off 4 points above, 4 below and 4 between rows. A height of 250 with 3 rows gives (250 -
  // 8 - 8) / 3 = 78.
  const double t = (H - 8 - 4 * static_cast<double>(r - 1)) / static_cast<double>(r);
  size_t placed = 0;
  for (int64_t j = 0; j < c; ++j) {
    for (int64_t i = 0; i < r; ++i) {
      // Tags run along the rows although the loops run down the columns: column 1, row 2 is 1000 +
      // 1 + 6 = 1007.
      KVXHQHeaderButton* tile = tileWithTag(1000 + j + 3 * i);
      if (!tile) continue;
      const double x = w * static_cast<double>(j) + 4 * static_cast<double>(j + 1);
      const double y = t * static_cast<double>(i) + 4 * static_cast<double>(i) + 4;
      tile->setFrame(cg::Rect(x, y, w, t));
      if (!bUseBackColor && r > 1 && i < r - 1) {
        // placed counts the tiles already laid out, so a tile meets the same separator tag in
        // every layout. The line is found by that tag and moved instead of being added again.
        const int64_t sepTag = 2001 + static_cast<int64_t>(placed);
        ui::View* sep = tile->superview() ? tile->superview()->viewWithTag(sepTag) : nullptr;
        if (!sep && i % 3 < 2) {
          auto made = std::make_shared<ui::View>();
          made->setTag(sepTag);
          if (tile->superview()) tile->superview()->addSubview(made);
          separators_.push_back(made);
          sep = made.get();
        }
        if (sep) {
          sep->setBackgroundColor(kvxThemeBorderColor());
          sep->setFrame(cg::Rect(x, y + t - 0.5, w, 0.5));
        }
      }
      ++placed;
    }
  }
}
