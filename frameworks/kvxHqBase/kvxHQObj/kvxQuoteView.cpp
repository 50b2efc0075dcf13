/*
 * Shows the price strip above a quote: it creates labels and buttons on demand, places them, and
 * fills them from TrendpriceData and techData_. setFrame picks the tablet or phone layout, and the
 * phone layout switches to a separate set of fund controls for fund kinds. setPriceData then leads
 * to UpdateLabelData, which writes text and colours into the controls that exist, so a null slot
 * is normal throughout. Taps on the add button and the industry button go out through the
 * delegate. Layout must come before data for the data to be seen, since updating creates no
 * controls.
 */
#include "kvxQuoteView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserStock.h"

namespace {

// The variable exists for its initialiser, which registers the creator function during static
// initialisation. Nothing reads the value, hence maybe_unused, but removing it would remove the
// registration.
[[maybe_unused]] const bool kQuoteViewClass =
    kvxRegisterClass("kvxQuoteView", "kvxPriceView", [] { return kvxHqBaseView::create<kvxQuoteView>(); });

constexpr const char* kQuoteAddImage = "KVXNavAddStock.png";
constexpr const char* kQuoteDelImage = "KVXNavDelStock.png";

cg::Font quoteFont(double size) { return cg::Font("HelveticaNeue", size); }
cg::Font quoteBold(double size) { return cg::Font("HelveticaNeue-Bold", size); }

// Both sides are widened to 64 bits, so 32-bit fields compare by value whatever their sign type.
// Against a reference of 1000, 1010 gives the up colour, 990 the down colour and 1000 the balance
// colour.
cg::Color quoteVs(int64_t v, int64_t ref) {
  return v > ref ? kvxThemeHQUpColor() : v < ref ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
}

void quoteSetTitle(ui::Button& b, const std::string& t, const cg::Color& c) {
  b.setTitle(t, ui::ControlStateNormal);
  b.setTitleColor(c, ui::ControlStateNormal);
}

}  // namespace

// Matches 113 to 116 and the sixteen codes 0x4600 to 0x460F; the mask drops the last hex digit
// before comparing.
bool kvxQuoteIsFundKind(int32_t c) { return (c >= 113 && c <= 116) || (c & 0xFFF0) == 0x4600; }
// Within the fund kinds, 116 and 0x4604 are the money funds. The fund test comes first because a
// last digit of 4 occurs in other kinds too.
bool kvxQuoteIsMoneyFundKind(int32_t c) { return kvxQuoteIsFundKind(c) && (c == 116 || (c & 0xF) == 4); }
// Apart from 16, 32 and 90, the second byte must be 0x11 to 0x1F and the last hex digit 0 or E. So
// 0x1200 and 0x121E match, while 0x1201 does not.
bool kvxQuoteIsIndexKind(int32_t c) {
  int hi = (c >> 8) & 0xFF;
  return c == 16 || c == 32 || c == 90 || (hi >= 0x11 && hi <= 0x1F && ((c & 0xF) == 0 || (c & 0xF) == 0xE));
}
// The unsigned cast makes negative codes huge, so they fail the below-70 test. Index kinds are
// taken out afterwards because they overlap the accepted ranges: 16 is below 70 and 0x1200 lies in
// the 0x1000 block.
bool kvxQuoteHasIndustryButton(int32_t c) {
  bool stock = (c & 0xF000) == 0x1000 || static_cast<uint32_t>(c) < 70 || c == 210 || c == 211;
  return stock && !kvxQuoteIsIndexKind(c) && c != 51 && c != 52;
}

// Creates no subviews; they appear with the first layout that finds a pStockInfo.
kvxQuoteView::kvxQuoteView(const cg::Rect& frame) : kvxPriceView(frame) {}

// Creates the label on the first call and afterwards returns the one in the slot. Text, font and
// alignment therefore apply only at creation, so laying out again does not overwrite a shown quote
// with the placeholder. Anything that must change with the kind has to be set on the result by the
// caller.
std::shared_ptr<ui::Label> kvxQuoteView::label(std::shared_ptr<ui::Label>& slot, const std::string& text,
                                               const cg::Font& font, cg::TextAlignment align) {
  if (!slot) {
    slot = std::make_shared<ui::Label>();
    slot->setText(text);
    slot->setFont(font);
    slot->setTextAlignment(align);
    slot->setBackgroundColor(cg::Color::clear());
    addSubview(slot);
  }
  return slot;
}

// Works as label() does: the title and font count only when the button is created. Targets are
// added by the caller, which must do so once, at creation.
std::shared_ptr<ui::Button> kvxQuoteView::button(std::shared_ptr<ui::Button>& slot, const std::string& title,
                                                 const cg::Font& font) {
  if (!slot) {
    slot = std::make_shared<ui::Button>();
    slot->setTitle(title, ui::ControlStateNormal);
    slot->titleLabel()->setFont(font);
    slot->setBackgroundColor(cg::Color::clear());
    addSubview(slot);
  }
  return slot;
}

// The base call comes first because both layouts measure bounds(). Every frame change places all
// the controls again.
void kvxQuoteView::setFrame(const cg::Rect& frame) {
  kvxPriceView::setFrame(frame);
  if (kvxIsTablet()) layoutSubviews_ipad();
  else layoutSubviews_iphone();
}

void kvxQuoteView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  kvxPriceView::setStockInfo(stock, request);
  // Setting the unchanged frame runs the layout again, as the new stock may need the other set of
  // controls.
  setFrame(frame());
}

// Places nothing; it only reapplies the theme colours, so a changed theme shows at the next layout
// pass. Tablets leave early and keep the fixed white and yellow their own layout gives the titles.
void kvxQuoteView::layoutSubviews() {
  kvxPriceView::layoutSubviews();
  if (kvxIsTablet()) return;
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  cg::Color balance = kvxThemeHQBalanceColor();
  for (auto* l : {&lblTotal, &lblStockName, &lblMaxPrice, &lblMinPrice, &lblOpenPrice, &lblTime, &lblPreColsePrice})
    if (*l) (*l)->setTextColor(balance);
}

// Shows or hides the stock controls as a group, skipping those not created. The loop holds
// addresses of the slots so that it can recognise the add button, which stays hidden under
// hasNoAddBtn_ even when the group is shown.
void kvxQuoteView::setStockHidden(bool hidden) {
  for (auto* b : {&btnNewPriceValue, &btnAddDelStock, &BtnMaxPriceValue, &BtnMinPriceValue, &BtnOpenPriceValue,
                  &BtnPreColsePriceValue, &BtnBlockValue})
    if (*b) (*b)->setHidden(hidden || (b == &btnAddDelStock && hasNoAddBtn_));
  for (auto* l : {&lblRatioValue, &lblMaxPrice, &lblMinPrice, &lblOpenPrice, &lblTime, &lblTimeValue, &lblTotal,
                  &lblTotalValue, &lblPreColsePrice, &lblStockName, &lblStockCode, &lblRatio, &lblRange, &lblRangeValue})
    if (*l) (*l)->setHidden(hidden);
}

// Counterpart for the fund controls. Showing the group also shows the net-value pair, so a money
// fund must hide that pair again afterwards.
void kvxQuoteView::setFundHidden(bool hidden) {
  for (auto* l : {&lbOutFundNameTitle, &lbOutFundName, &lbOutFundPriceTitle, &lbOutFundPrice, &lbOutFundValueTitle1,
                  &lbOutFundValue1, &lbOutFundValueTitle2, &lbOutFundValue2})
    if (*l) (*l)->setHidden(hidden);
  if (btnFundAddDelStock) btnFundAddDelStock->setHidden(hidden || hasNoAddBtn_);
}

// Three regions from left to right: price with ratio and add button, two columns of three title
// and value rows, then the industry button. Funds branch off before anything is placed. Without a
// stock nothing is created.
void kvxQuoteView::layoutSubviews_iphone() {
  if (!pStockInfo) return;
  if (kvxQuoteIsFundKind(kindCode())) {
    layoutOutFundSubviews_iphone();
    return;
  }
  // A previous fund may have left its controls visible, so the two groups are swapped on each
  // pass.
  setFundHidden(true);
  setStockHidden(false);
  cg::Rect b = bounds();
  double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  cg::Font F = quoteFont(kvxIsTablet() ? 18 : 13);
  cg::ImagePtr add = imageKvxNamed(kQuoteAddImage);
  double iw = add ? add->size().width : 0, ih = add ? add->size().height : 0;
  // The add button is a square 4 wider than its image, or 14 when the image is missing. Its width
  // is taken from the price column.
  double s = iw > 0 ? iw + 4 : 14;
  // Height is capped: at 60 or more, v is 50 and each of the three rows is 50 / 3 high. H has to
  // be above 10 for a positive height.
  double u = W / 3, v = std::min(H, 60.0) - 10, y0 = y + 5;

  button(btnNewPriceValue, "--", quoteBold(25))->setFrame(cg::Rect(x, y0, u - s, 2 * v / 3));
  btnNewPriceValue->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  label(lblRatioValue, "", F, cg::TextAlignment::Center)->setFrame(cg::Rect(x, y0 + 2 * v / 3, u - s, v / 3));
  lblRatioValue->setAdjustsFontSizeToFitWidth(true);
  if (hasNoAddBtn_) {
    if (btnAddDelStock) btnAddDelStock->setHidden(true);
  } else {
    if (!btnAddDelStock) {
      button(btnAddDelStock, "", F);
      btnAddDelStock->setBackgroundImage(add, ui::ControlStateNormal);
      // The button belongs to this view and keeps the handler, so a strong pointer here would form
      // a cycle and the view would never be freed. The target is added inside the creation branch,
      // since adding it on each layout would repeat the action on a tap.
      std::weak_ptr<kvxQuoteView> weak = std::static_pointer_cast<kvxQuoteView>(selfPtr());
      btnAddDelStock->addTarget(this, [weak](ui::Control&, const ui::Event*) {
        if (auto q = weak.lock()) q->OnAddOrDelStock();
      }, ui::ControlEventTouchUpInside);
    }
    btnAddDelStock->setFrame(cg::Rect(x + u - s + 2, y0 + (v - ih) / 2, s, s));
    btnAddDelStock->setHidden(false);
  }

  // Each column is a 20 wide title plus a value of width c. For a width of 375, u is 125 and c
  // about 76.4, which puts the columns at about 130 and 226.4.
  double c = 4 * u / 7 + 5, row = v / 3;
  double x2 = x + u + 5, x3 = x2 + 20 + c;
  auto title = [&](std::shared_ptr<ui::Label>& slot, const char* text, double lx, int r) {
    label(slot, text, F, cg::TextAlignment::Center)->setFrame(cg::Rect(lx, y0 + r * row, 20, row));
  };
  auto value = [&](std::shared_ptr<ui::Button>& slot, double vx, int r) {
    button(slot, "--", F)->setFrame(cg::Rect(vx, y0 + r * row, c, row));
    slot->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  };
  title(lblTotal, "额:", x2, 0);
  label(lblTotalValue, "--", F, cg::TextAlignment::Center)->setFrame(cg::Rect(x2 + 20, y0, c, row));
  title(lblMaxPrice, "高:", x2, 1);
  value(BtnMaxPriceValue, x2 + 20, 1);
  title(lblMinPrice, "低:", x2, 2);
  value(BtnMinPriceValue, x2 + 20, 2);
  title(lblOpenPrice, "开:", x3, 0);
  value(BtnOpenPriceValue, x3 + 20, 0);
  title(lblPreColsePrice, "收:", x3, 1);
  value(BtnPreColsePriceValue, x3 + 20, 1);
  title(lblTime, "时:", x3, 2);
  label(lblTimeValue, ":", F, cg::TextAlignment::Left)->setFrame(cg::Rect(x3 + 20, y0 + 2 * row, c, row));

  // The industry button gets what is left, 2W/7 - 55 when the bounds start at 0: about 52 for a
  // width of 375. The strip must be wider than 192.5 for this to be positive.
  double bx = x3 + 20 + c;
  if (!BtnBlockValue) {
    button(BtnBlockValue, "--\r\n--", quoteBold(kvxIsTablet() ? 25 : 14));
    // The title is two lines, name and change, so the label must allow two. UpdateLabelData fits
    // the font to the longer line.
    BtnBlockValue->titleLabel()->setNumberOfLines(2);
    BtnBlockValue->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    BtnBlockValue->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
    std::weak_ptr<kvxQuoteView> weak = std::static_pointer_cast<kvxQuoteView>(selfPtr());
    BtnBlockValue->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto q = weak.lock()) q->OnBtnBlock();
    }, ui::ControlEventTouchUpInside);
  }
  BtnBlockValue->setFrame(cg::Rect(bx, y0, W - bx, v));
  // Requests layoutSubviews, which gives newly created titles their theme colour. That method does
  // not call back here, so the two do not loop.
  setNeedsLayout();
  setNeedsDisplay();
}

// Two halves, each with a title and a value column, and the add button at the far right. Money
// funds show other figures on the right and only the name on the left.
void kvxQuoteView::layoutOutFundSubviews_iphone() {
  setStockHidden(true);
  setFundHidden(false);
  bool money = kvxQuoteIsMoneyFundKind(kindCode());
  cg::Rect b = bounds();
  double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  cg::Font F = quoteFont(13);
  cg::Color titleColour = kvxThemeTextColorLabel();
  // A height of 60 gives d = 54 and two rows of e = 27.
  double d = std::min(H, 60.0) - 6, e = d / 2;
  double half = std::floor(W / 2), tw = half / 3, vw = 2 * half / 3 - 2;
  double lx = x + 5;
  // With its price row hidden, a money fund has the name alone in the middle third, 18 to 36 for d
  // = 54. Other funds use the upper row, 0 to 27.
  double nameY = money ? y + d / 3 : y, nameH = money ? d / 3 : e;
  label(lbOutFundNameTitle, "基金名称", F, cg::TextAlignment::Center)->setFrame(cg::Rect(lx, nameY, tw, nameH));
  label(lbOutFundName, "--", F, cg::TextAlignment::Left)->setFrame(cg::Rect(lx + tw, nameY, vw, nameH));
  lbOutFundName->setTextColor(cg::Color::yellow());
  lbOutFundName->setAdjustsFontSizeToFitWidth(true);
  label(lbOutFundPriceTitle, "基金净值", F, cg::TextAlignment::Center)->setFrame(cg::Rect(lx, y + e, tw, e));
  label(lbOutFundPrice, "--", F, cg::TextAlignment::Left)->setFrame(cg::Rect(lx + tw, y + e, vw, e));
  // Has to follow setFundHidden(false), which has just shown both labels.
  lbOutFundPriceTitle->setHidden(money);
  lbOutFundPrice->setHidden(money);
  // The 50 taken off the value column makes room for the add button. For a width of 375, half is
  // 187, the values are about 74.7 wide, and the button starts at 334 and is 27 wide when d is 54.
  double rx = x + 5 + half, valueWidth = 2 * half / 3 - 50;
  label(lbOutFundValueTitle1, "", F, cg::TextAlignment::Center)->setFrame(cg::Rect(rx, y, tw, e));
  label(lbOutFundValueTitle2, "", F, cg::TextAlignment::Center)->setFrame(cg::Rect(rx, y + e, tw, e));
  // Set outside label() because the same labels serve both fund types; the text passed at creation
  // would stick when the kind changes.
  lbOutFundValueTitle1->setText(money ? "万份收益" : "周涨幅");
  lbOutFundValueTitle2->setText(money ? "七日年化" : "月涨幅");
  label(lbOutFundValue1, "--", F, cg::TextAlignment::Left)->setFrame(cg::Rect(rx + tw, y, valueWidth, e));
  label(lbOutFundValue2, "--", F, cg::TextAlignment::Left)->setFrame(cg::Rect(rx + tw, y + e, valueWidth, e));
  for (auto* l : {&lbOutFundNameTitle, &lbOutFundPriceTitle, &lbOutFundValueTitle1, &lbOutFundValueTitle2})
    (*l)->setTextColor(titleColour);
  if (!hasNoAddBtn_) {
    double side = std::floor(d) / 2;
    if (!btnFundAddDelStock) {
      button(btnFundAddDelStock, "", F);
      btnFundAddDelStock->setBackgroundImage(imageKvxNamed(kQuoteAddImage), ui::ControlStateNormal);
      std::weak_ptr<kvxQuoteView> weak = std::static_pointer_cast<kvxQuoteView>(selfPtr());
      btnFundAddDelStock->addTarget(this, [weak](ui::Control&, const ui::Event*) {
        if (auto q = weak.lock()) q->OnAddOrDelStock();
      }, ui::ControlEventTouchUpInside);
    }
    // Centred on the full height H, not on the capped d, so it sits lower than the two rows in a
    // tall strip.
    btnFundAddDelStock->setFrame(cg::Rect(rx + tw + valueWidth + 5, y + (H - side) / 2, side, side));
  }
  setNeedsDisplay();
}

// Places name and code, the large price, and three groups of two rows. There is no add button,
// turnover, previous close or industry button here, so those slots stay null unless something else
// fills them.
void kvxQuoteView::layoutSubviews_ipad() {
  if (!pStockInfo) return;
  setFundHidden(true);
  setStockHidden(false);
  cg::Rect b = bounds();
  double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  bool pad = kvxIsTablet();
  double x1 = x + 5, c = W / 6, g = std::min(H, 80.0) - 10, t = g / 3;
  cg::Font F2 = quoteFont(pad ? 18 : 10);
  // The name block is W / 6 wide and the price 5W / 24. Each later group is 3q wide, one part
  // title and two parts value. A width of 768 gives c = 128, k = 160 and q = 53, so a group
  // advances by 159.
  double k = std::floor(5 * W / 24), q = std::floor(k / 3);
  label(lblStockName, "--", quoteBold(pad ? 28 : 12), cg::TextAlignment::Center)->setFrame(cg::Rect(x1, y, c, 2 * t));
  lblStockName->setTextColor(cg::Color::yellow());
  lblStockName->setAdjustsFontSizeToFitWidth(true);
  label(lblStockCode, "--", F2, cg::TextAlignment::Center)->setFrame(cg::Rect(x1, y + 2 * t, c, t));
  lblStockCode->setTextColor(cg::Color::white());
  button(btnNewPriceValue, "--", quoteBold(pad ? 25 : 16))->setFrame(cg::Rect(x1 + c, y, k, g));
  double rowH = g / 2, col = x1 + c + k;
  auto title = [&](std::shared_ptr<ui::Label>& slot, const char* text, double tx, int r) {
    label(slot, text, F2, cg::TextAlignment::Left)->setFrame(cg::Rect(tx, y + r * rowH, q, rowH));
    slot->setTextColor(cg::Color::white());
  };
  title(lblRatio, "涨跌", col, 0);
  title(lblRange, "幅度", col, 1);
  label(lblRatioValue, "", F2, cg::TextAlignment::Center)->setFrame(cg::Rect(col + q, y, 2 * q, rowH));
  label(lblRangeValue, "", F2, cg::TextAlignment::Center)->setFrame(cg::Rect(col + q, y + rowH, 2 * q, rowH));
  // Moves on by a whole group; the frames above were computed from the old col, so the order of
  // these lines fixes the columns.
  col += 3 * q;
  title(lblMaxPrice, "最高", col, 0);
  title(lblMinPrice, "最低", col, 1);
  button(BtnMaxPriceValue, "--", F2)->setFrame(cg::Rect(col + q, y, 2 * q, rowH));
  button(BtnMinPriceValue, "--", F2)->setFrame(cg::Rect(col + q, y + rowH, 2 * q, rowH));
  col += 3 * q;
  title(lblOpenPrice, "开盘", col, 0);
  title(lblTime, "时间", col, 1);
  button(BtnOpenPriceValue, "--", F2)->setFrame(cg::Rect(col + q, y, 2 * q, rowH));
  label(lblTimeValue, "", F2, cg::TextAlignment::Center)->setFrame(cg::Rect(col + q, y + rowH, 2 * q, rowH));
  lblTimeValue->setTextColor(cg::Color::white());
  setNeedsDisplay();
}

void kvxQuoteView::setPriceData(const void* data, int32_t len) {
  kvxPriceView::setPriceData(data, len);
  // Done before UpdateLabelData, which reads the name back from pStockInfo. OnAddOrDelStock also
  // passes that name on.
  if (pStockInfo) pStockInfo->setStockName(kvxPriceDataName(&TrendpriceData));
  if (BtnBlockValue) BtnBlockValue->setHidden(!kvxQuoteHasIndustryButton(kindCode()));
  UpdateLabelData();
}

// Finds a size, 13 at most by its starting font and 9 at least, at which the text fits about a
// sixth of the strip. Both divisions drop fractions: a width of 375 gives 125, then 62, plus 5, so
// 67.
double kvxQuoteView::CheckFontSize(const std::string& text) const {
  double width = std::floor(static_cast<double>(static_cast<int64_t>(bounds().size.width / 3) / 2)) + 5;
  double size = cg::shrinkFontSizeToFit(text, quoteFont(13), width, 9);
  return size < 9 ? 9 : size;
}

// Joins the price change and the percentage. The zero price is tested first, so a record with
// neither price nor previous close shows zeros instead of "--".
std::string kvxQuoteView::ratioText() const {
  const TNewPriceData& d = TrendpriceData;
  int dec = d.cDecimals;
  if (d.lNewPrice == 0) return kvxFormatPrice(0, dec, 1000) + "  " + kvxFormatPrice(0, dec, 1000) + "%";
  std::string change = kvxFormatPrice(d.lUpDown, dec, 1000);
  // Without a previous close there is no ratio to show (it would divide by zero).
  if (d.lPreClosePrice == 0) return change + "  --%";
  // The difference is taken in 64 bits so that it cannot overflow. For example, 10500 against
  // 10000 gives 5, printed as "5.00" with two decimals. A negative price counts as ratio 0.
  double ratio = d.lNewPrice < 1 ? 0
                                 : 100.0 * static_cast<double>(static_cast<int64_t>(d.lNewPrice) - d.lPreClosePrice) /
                                       static_cast<double>(d.lPreClosePrice);
  char buf[64];
  // The clamp bounds the precision taken from the record, so the text always fits buf.
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(dec, 0, 9), ratio);
  return change + "  " + buf + "%";
}

// A negative index from the user's stock list means the stock is not in it and gives the add
// image. A null button is accepted, which the fund update relies on when no button was created.
void kvxQuoteView::refreshAddDelImage(ui::Button* b) {
  if (!b || !pStockInfo) return;
  bool absent = kvxUserStock::IndexUserStock(pStockInfo->GetStockDict()) < 0;
  b->setBackgroundImage(imageKvxNamed(absent ? kQuoteAddImage : kQuoteDelImage), ui::ControlStateNormal);
}

// Fills the stock controls from TrendpriceData, or hands fund kinds to UpdateLabelDataOutFund. It
// can run at any time after data or list changes, as each control is tested before use.
void kvxQuoteView::UpdateLabelData() {
  int32_t kind = kindCode();
  if (kvxQuoteIsFundKind(kind)) {
    UpdateLabelDataOutFund();
    return;
  }
  const TNewPriceData& d = TrendpriceData;
  int dec = d.cDecimals;
  // Index kinds have their amount multiplied by 100 before formatting; other kinds are formatted
  // as received.
  float amount = kvxQuoteIsIndexKind(kind) ? d.fTotalAmount * 100 : d.fTotalAmount;
  std::string amountText = kvxFormatAmount(amount);
  std::string high = kvxFormatPrice(d.lMaxPrice, dec, 1000), low = kvxFormatPrice(d.lMinPrice, dec, 1000);
  // Both tests start at nine UTF-16 units, one written as >= 9 and the other as > 8. The smaller
  // result is kept, so the value cells share one size.
  double size = 13;
  if (ns::utf16Length(amountText) >= 9) size = std::min(size, CheckFontSize(amountText));
  if (ns::utf16Length(high) > 8) size = std::min(size, CheckFontSize(high));
  if (size > 9 && size < 13) {
    cg::Font f = quoteFont(size);
    if (lblTotalValue) lblTotalValue->setFont(f);
    for (auto* b : {&BtnPreColsePriceValue, &BtnMaxPriceValue, &BtnMinPriceValue, &BtnOpenPriceValue})
      if (*b) (*b)->titleLabel()->setFont(f);
  }
  if (lblStockName && pStockInfo) lblStockName->setText(pStockInfo->stockName().empty() ? "--" : pStockInfo->stockName());
  if (lblStockCode && pStockInfo) lblStockCode->setText(pStockInfo->stockCode().empty() ? "--" : pStockInfo->stockCode());

  int64_t prev = d.lPreClosePrice;
  cg::Color priceColour = quoteVs(d.lNewPrice, prev);
  if (btnNewPriceValue) {
    // Only this cell takes its divisor from the kind; the other price cells pass 1000.
    std::string last = kvxFormatPrice(d.lNewPrice, dec, kvxPriceDivisor(kind));
    quoteSetTitle(*btnNewPriceValue, last.empty() ? "--" : last, priceColour);
  }
  // The image depends on the user's list, so it is looked up again on each update, including the
  // one after a tap.
  if (btnAddDelStock && !hasNoAddBtn_) refreshAddDelImage(btnAddDelStock.get());
  if (lblRatioValue) {
    lblRatioValue->setText(ratioText());
    lblRatioValue->setTextColor(priceColour);
  }
  if (lblTotalValue) {
    lblTotalValue->setText(amountText);
    lblTotalValue->setTextColor(cg::Color::orange());
  }
  if (BtnPreColsePriceValue) quoteSetTitle(*BtnPreColsePriceValue, kvxFormatPrice(prev, dec, 1000), kvxThemeHQBalanceColor());
  if (BtnMaxPriceValue) quoteSetTitle(*BtnMaxPriceValue, high, quoteVs(d.lMaxPrice, prev));
  if (BtnMinPriceValue) quoteSetTitle(*BtnMinPriceValue, low, quoteVs(d.lMinPrice, prev));
  if (BtnOpenPriceValue)
    quoteSetTitle(*BtnOpenPriceValue, kvxFormatPrice(d.lOpenPrice, dec, 1000), quoteVs(d.lOpenPrice, prev));
  if (lblTimeValue) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d", d.cHour, d.cMinute);
    lblTimeValue->setText(t);
    lblTimeValue->setTextColor(kvxThemeHQFixTextColor());
  }
  if (BtnBlockValue) {
    std::string code = kvxPriceDataIndustryCode(&TrendpriceData);
    if (!code.empty()) {
      int32_t change = d.lIndustryChange == -10000 ? 0 : d.lIndustryChange;
      std::string name = kvxPriceDataIndustryName(&TrendpriceData), value = kvxFormatPrice(change, 2, 100) + "%";
      quoteSetTitle(*BtnBlockValue, name + "\r\n" + value, quoteVs(d.lIndustryChange, 0));
      // Two lines, each shrunk to the button's width (the label shrinks single lines only).
      cg::Font bold = quoteBold(kvxIsTablet() ? 25 : 14);
      // Leaves a margin of 2. Until the button has a frame the width is negative and the font is
      // left alone. Both fits start from the full-size bold font, so the text can grow again when
      // a shorter name arrives.
      double width = BtnBlockValue->bounds().size.width - 2;
      if (width > 0) {
        double fitted = std::min(cg::shrinkFontSizeToFit(name, bold, width, 6), cg::shrinkFontSizeToFit(value, bold, width, 6));
        BtnBlockValue->titleLabel()->setFont(bold.withSize(fitted));
      }
      BtnBlockValue->setHidden(false);
    } else {
      // Without an industry code OnBtnBlock would do nothing, so the button is not offered.
      BtnBlockValue->setHidden(true);
    }
  }
  setNeedsDisplay();
}

// The price comes from TrendpriceData, but the two figures on the right come from techData_, so
// they follow that header and not the price record.
void kvxQuoteView::UpdateLabelDataOutFund() {
  const TNewPriceData& d = TrendpriceData;
  const TNewKLineHead& h = techData_;
  cg::Color priceColour = quoteVs(d.lNewPrice, d.lPreClosePrice);
  if (lbOutFundName) {
    std::string name = pStockInfo ? pStockInfo->stockName() : std::string();
    lbOutFundName->setText(name.empty() ? "--" : name);
  }
  if (lbOutFundPrice) {
    std::string p = kvxFormatPrice(d.lNewPrice, d.cDecimals, 10000);
    lbOutFundPrice->setText(p.empty() ? "--" : p);
    lbOutFundPrice->setTextColor(priceColour);
  }
  // This choice must match the titles set in layoutOutFundSubviews_iphone. Money funds read
  // lWord42 and lWord46 with a divisor of 10000, other funds lWord34 and lWord38 with 100;
  // changing one side alone would put figures under the wrong titles.
  if (kvxQuoteIsMoneyFundKind(kindCode())) {
    if (lbOutFundValue1) {
      lbOutFundValue1->setText(kvxFormatPrice(h.lWord42, h.cDecimals, 10000));
      lbOutFundValue1->setTextColor(kvxThemeHQBalanceColor());
    }
    if (lbOutFundValue2) {
      lbOutFundValue2->setText(kvxFormatPrice(h.lWord46, 2, 10000) + "%");
      lbOutFundValue2->setTextColor(kvxThemeHQAxisTextColor());
    }
  } else {
    if (lbOutFundValue1) {
      lbOutFundValue1->setText(kvxFormatPrice(h.lWord34, 2, 100) + "%");
      lbOutFundValue1->setTextColor(priceColour);
    }
    if (lbOutFundValue2) {
      lbOutFundValue2->setText(kvxFormatPrice(h.lWord38, 2, 100) + "%");
      lbOutFundValue2->setTextColor(priceColour);
    }
  }
  refreshAddDelImage(btnFundAddDelStock.get());
  setNeedsDisplay();
}

// The delegate gets a new object holding just code, name and type, so changes it makes there do
// not reach pStockInfo. The update afterwards looks the stock up again and swaps the button image
// if the list has changed by then.
void kvxQuoteView::OnAddOrDelStock() {
  if (auto d = kvxdelegate(); d && pStockInfo) {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(pStockInfo->stockCode());
    s->setStockName(pStockInfo->stockName());
    s->setStockType(pStockInfo->stockType());
    d->kvxhqView_AddOrDelStockCode(*this, s);
  }
  UpdateLabelData();
}

// Needs both an industry code and a delegate. kvxTitle is added only when there is a name, so the
// receiver has to cope without it.
void kvxQuoteView::OnBtnBlock() {
  std::string code = kvxPriceDataIndustryCode(&TrendpriceData);
  if (code.empty()) return;
  auto d = kvxdelegate();
  if (!d) return;
  ns::Dictionary params{{"kvxParams", code}, {"kvxAction", "20199"}};
  std::string name = kvxPriceDataIndustryName(&TrendpriceData);
  if (!name.empty()) params.set("kvxTitle", name);
  d->kvxHqView_OnBlcokClick(*this, params);
}

// Draws the grid lines: a vertical one just right of the add button and of the open-price column,
// and one along the bottom edge.
void kvxQuoteView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  cg::Rect b = bounds();
  ctx->setFillColor(kvxThemeHQGridColor());
  for (const auto* v : {btnAddDelStock.get(), BtnOpenPriceValue.get()}) {
    // Hidden controls keep their old frames, so they are skipped; in the phone's fund layout this
    // leaves only the bottom line.
    if (!v || v->isHidden()) continue;
    cg::Rect f = v->frame();
    if (f.size.width <= 0 || f.size.height <= 0) continue;
    ctx->fillRect(cg::Rect(f.origin.x + f.size.width + 1, b.origin.y, 1, b.size.height));
  }
  // Starts 1 above the lower edge so that the line falls inside the bounds.
  ctx->fillRect(cg::Rect(b.origin.x, b.origin.y + b.size.height - 1, b.size.width, 1));
}
