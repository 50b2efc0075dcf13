// The pledged-repo strip and the Hong Kong status strip.
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cstring>

#include "KVXPriceData.h"
#include "KVXZYHGStockView.h"
#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxHKStatusView.h"
#include "kvxThemeColor.h"
#include "kvxSize.h"
#include "kvxUIImagePrivate.h"

namespace {

// The number in Chinese words ("七" for 7); the decimal text when ICU cannot spell it.
std::string repoSpellOut(int64_t n) {
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat* f = unum_open(UNUM_SPELLOUT, nullptr, 0, "zh_Hans", nullptr, &status);
  // The decimal text is set first, so a failure in opening, formatting or conversion simply leaves
  // it as the result.
  std::string out = std::to_string(n);
  if (U_SUCCESS(status)) {
    UChar buf[128];
    int32_t len = unum_formatInt64(f, n, buf, 128, nullptr, &status);
    char utf8[512];
    int32_t outLen = 0;
    // ICU returns the length the text needs even when the buffer is too small, so a length of 128
    // or more is not converted and the decimal text stays.
    if (U_SUCCESS(status) && len < 128) u_strToUTF8(utf8, sizeof utf8, &outLen, buf, len, &status);
    if (U_SUCCESS(status) && outLen > 0) out.assign(utf8, static_cast<size_t>(outLen));
  }
  if (f) unum_close(f);
  return out;
}

// The line with its value coloured where the value first occurs; plain when it does not.
cg::AttributedString repoLine(const std::string& line, const std::string& value, const cg::Color& colour,
                              const cg::Font& font, const cg::Color& textColour) {
  cg::TextAttributes whole;
  whole.font = font;
  whole.foregroundColor = textColour;
  cg::ParagraphStyle p;
  p.alignment = cg::TextAlignment::Center;
  cg::AttributedString a(line, whole, p);
  ns::Range r = ns::rangeOfString(line, value);
  // The 15-point head indent and the value colour are applied only to a line that holds its value.
  // For "回购期限：七天期" and "七天期" the colour starts after the colon and covers three characters; the
  // rest keeps the whole-line attributes.
  if (!r.found() || value.empty()) return a;
  p.headIndent = 15;
  a.setParagraphStyle(p);
  cg::TextAttributes c;
  c.foregroundColor = colour;
  a.addAttributes(c, r.location, r.length);
  return a;
}

// Drops the seconds from a clock text: "09:30:00" has 8 units and becomes "09:30", while "09:35"
// and other texts of up to 7 units pass unchanged.
std::string hkClock(std::string t) { return ns::utf16Length(t) > 7 ? ns::utf16Substring(t, 0, 5) : t; }

}  // namespace

// --- KVXZYHGStockView ---

void KVXZYHGStockView::initdata() {
  kvxHqBaseView::initdata();
  // The back view and both labels are made only when absent, so a repeated call adds no second set
  // of subviews. The back view must come first because the labels are added to it.
  if (!pBackView) {
    pBackView = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBackView->setBackgroundColor(kvxThemeBackgroundColorAHView(-1));
    addSubview(pBackView);
  }
  auto make = [this](ui::LabelPtr& l) {
    if (l) return;
    l = std::make_shared<ui::Label>();
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setTextColor(kvxThemeTextColorLabel());
    l->setFont(kvxDetailFont(13));
    l->setAdjustsFontSizeToFitWidth(true);
    pBackView->addSubview(l);
  };
  make(pLabelTxt);
  make(pLabelTxtEx);
}

void KVXZYHGStockView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  // Dereferences all three views, so initdata must have run before the first layout.
  kvxDetailLayoutTwoTextStrip(bounds(), *pBackView, *pLabelTxt, *pLabelTxtEx);
}

// A missing term stays "--" without a unit. Only a positive number is spelled out: "7" gives
// "七天期", but "0" keeps its digits and gives "0天期".
std::string KVXZYHGStockView::termText(const std::string& limitDays) {
  if (limitDays.empty() || limitDays == "--") return "--";
  int64_t n = ns::textIntegerValue(limitDays);
  return (n > 0 ? repoSpellOut(n) : limitDays) + "天期";
}

void KVXZYHGStockView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // Another security's quote leaves both lines as they were, since the shared dictionary may hold
  // a different stock.
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  const std::string term = termText(kvxQuoteValueText(q, "Stock_ZYHGLimitDays"));
  const std::string held = kvxQuoteValueText(q, "Stock_ZYHGHoldDays");
  const std::string days = held.empty() || held == "--" ? std::string("--") : held + " 天";
  // The left label's font and colour serve both lines; initdata gives the two labels the same
  // ones.
  const cg::Font f = pLabelTxt->font();
  const cg::Color text = pLabelTxt->textColor();
  pLabelTxt->setText("回购期限：" + term);
  // The attributed line is built from the text just set, so setText has to come first. Neither
  // label prefix contains its value, so the first occurrence that repoLine finds is the value
  // itself.
  pLabelTxt->setAttributedText(repoLine(pLabelTxt->text(), term, kvxThemeHQBalanceColor(), f, text));
  pLabelTxtEx->setText("实际占款天数：" + days);
  pLabelTxtEx->setAttributedText(repoLine(pLabelTxtEx->text(), days, kvxThemeHQUpColor(), f, text));
}

// --- kvxHKStatusView ---

void kvxHKStatusView::initdata() {
  kvxHqBaseView::initdata();
  setClipsToBounds(true);
  if (!imgView) {
    imgView = std::make_shared<ui::ImageView>();
    imgView->setImage(imageKvxNamed("kvxHKStatusIcon.png"));
    addSubview(imgView);
  }
  if (!labelInfo) {
    labelInfo = std::make_shared<ui::Label>();
    labelInfo->setBackgroundColor(cg::Color::clear());
    labelInfo->setTextColor(cg::Color::white());
    labelInfo->setFont(kvxDetailFont(13));
    labelInfo->setAdjustsFontSizeToFitWidth(true);
    addSubview(labelInfo);
  }
  // The record exists only from here on, so initdata must precede setTNewPriceData and
  // UpDateContent. Running it again keeps the subviews but replaces the held record with zeros.
  record_ = std::make_unique<TNewPriceData>();
  std::memset(record_.get(), 0, sizeof(TNewPriceData));
}

// Keeps a copy, so the caller's record may go away afterwards. The held record is cleared first;
// do not pass the strip's own record back in. The line on screen changes only with the next
// UpDateContent.
void kvxHKStatusView::setTNewPriceData(const TNewPriceData* record) {
  std::memset(record_.get(), 0, sizeof(TNewPriceData));
  if (record) std::memcpy(record_.get(), record, sizeof(TNewPriceData));
}

void kvxHKStatusView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeBackgroundColorHKStatusView(-1));
  placeForLine();
}

// Centres icon, gap and text as one group: 15 for the icon, 2 for the gap, then the text width. At
// a width of 375 an empty line puts the icon at (375 - 17) / 2 = 179, and a text 355 wide puts it
// at 1.5. The label then runs to the right edge.
void kvxHKStatusView::placeForLine() {
  const cg::Rect b = bounds();
  const double tw = kvxSizeWithFont(labelInfo->text(), labelInfo->font(), cg::Size(b.size.width - 20, b.size.height),
                                     cg::LineBreakMode::CharWrap)
                        .width;
  const cg::Rect i = kvxDetailInset(b, 0, 2);
  const double ix = i.origin.x + (i.size.width - tw - 15 - 2) / 2;
  imgView->setFrame(cg::Rect(ix, i.origin.y + (i.size.height - 15) / 2, 15, 15));
  labelInfo->setFrame(cg::Rect(ix + 17, i.origin.y, i.size.width - (ix + 17), i.size.height));
}

void kvxHKStatusView::UpDateContent(const ns::Dictionary& quote) {
  if (!kvxDetailQuoteIsOf(quote, pStockInfo.get())) return;
  auto v = [&](const char* key) { return kvxQuoteValueText(quote, key); };
  std::string line;
  // The record chooses the line and the quote only fills it in, so the record has to be set before
  // the quote arrives. The two states read separate price keys.
  switch (kvxHKAuctionState(record_.get())) {
    case 1:
      line = "冷静期 " + hkClock(v("Stock_HKBeginTime")) + "~" + hkClock(v("Stock_HKEndTime")) + " | 参考价 " +
             v("Stock_HKReferencePrice") + " | 报价区间 " + v("Stock_HKLowPrice") + "~" + v("Stock_HKHighPrice") + " ";
      break;
    case 2: {
      const std::string d = v("Stock_HKMisMatchDirection");
      // A direction other than "B" or "S" adds no word, so the line reads "股" and goes straight on
      // to the reference price.
      const std::string dir = d == "B" ? "买盘" : d == "S" ? "卖盘" : "";
      line = "未匹配 " + v("Stock_HKMisMatchAmount") + "股" + dir + " | 参考价 " + v("Stock_HKCloseReferencePrice") +
             " | 报价区间 " + v("Stock_HKCloseLowPrice") + "~" + v("Stock_HKCloseHighPrice") + " ";
      break;
    }
    default:
      break;
  }
  // Without an auction state the line is empty and clears the former one. The text width has
  // changed either way, so icon and label are placed again.
  labelInfo->setText(line);
  placeForLine();
}
