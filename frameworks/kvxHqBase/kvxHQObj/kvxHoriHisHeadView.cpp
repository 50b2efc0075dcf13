/*
 * Lays out the landscape header and fills its labels from one of two sources, chosen by
 * bShowCursorData. UpdateData reads a minute chart and UpDateContent a dictionary of ready texts;
 * each returns at once in the other's mode, so they do not overwrite each other. initdata must
 * have made the controls before layout or either update, which use them unchecked.
 * setStockDetailInfo picks the status marks and requests a layout, which measures, shrinks and
 * places them beside the code. Clicks travel to the kvxdelegate as named selectors.
 */
#include "kvxHoriHisHeadView.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"
#include "kvxUIImagePrivate.h"
#include "kvxUtility.h"

namespace {

// Lets a code padded with blanks equal the same code without them, and keeps the padding out of
// the measured width.
std::string hisHeadNoBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

cg::Color hisHeadColour(int c) {
  return c > 0 ? kvxThemeHQUpColor() : c < 0 ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
}

// Copies the field out byte by byte because offsets such as 38 are not aligned for a 32-bit read.
// The caller must keep offset plus the size of T inside the head, and T must be a plain value
// type.
template <class T>
T hisHeadField(const TNewTrendHead& head, size_t offset) {
  T v{};
  std::memcpy(&v, reinterpret_cast<const char*>(&head) + offset, sizeof v);
  return v;
}

}  // namespace

// The button keeps the action and runs it later, so whatever the action captures must live as long
// as the button can be pressed.
ui::ButtonPtr kvxLandscapeCloseButton(ui::View& owner, std::function<void()> action) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setImage(imageKvxNamed("KVXStockdetail_landscape_close"), ui::ControlStateNormal);
  b->setImage(imageKvxNamed("KVXStockdetail_landscape_close_down"), ui::ControlStateHighlighted);
  b->showsTouchWhenHighlighted = true;
  b->addTarget(&owner, [action = std::move(action)](ui::Control&, const ui::Event*) { action(); },
               ui::ControlEventTouchUpInside);
  owner.addSubview(b);
  return b;
}

ui::LabelPtr kvxHoriHisHeadView::CreateLabel(const ui::LabelPtr& given, double size, cg::TextAlignment alignment,
                                             const std::string& text) {
  if (given) return given;
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font("HelveticaNeue", size));
  l->setTextAlignment(alignment);
  l->setAdjustsFontSizeToFitWidth(true);
  l->setBackgroundColor(cg::Color::clear());
  l->setTextColor(kvxThemeTextColorLabel());
  if (!text.empty()) l->setText(text);
  addSubview(l);
  return l;
}

void kvxHoriHisHeadView::initdata() {
  kvxHqBaseView::initdata();
  // Creates a button only when the member is still empty, so a repeated initdata neither
  // duplicates it nor adds its action twice.
  auto button = [this](ui::ButtonPtr& b, ui::ContentMode mode, void (kvxHoriHisHeadView::*action)()) {
    if (b) return;
    b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setContentMode(mode);
    b->addTarget(this, [this, action](ui::Control&, const ui::Event*) { (this->*action)(); }, ui::ControlEventTouchUpInside);
    addSubview(b);
  };
  button(btnLeft, ui::ContentMode::Left, &kvxHoriHisHeadView::OnClickPreStock);
  button(btnRight, ui::ContentMode::Right, &kvxHoriHisHeadView::OnClickNextStock);
  // Marks start hidden and take no room until setStockDetailInfo gives them an image.
  for (auto* m : {&imageView, &imageVCM, &imageAH, &imageGGT, &imageSGT, &imageCAS}) {
    if (*m) continue;
    *m = std::make_shared<ui::ImageView>();
    (*m)->setHidden(true);
    addSubview(*m);
  }
  using A = cg::TextAlignment;
  // Passing each member in and storing the result back keeps existing labels, with their current
  // text, when initdata runs again.
  lbName = CreateLabel(lbName, 18, A::Center, "");
  lbName->setNumberOfLines(0);
  lbCode = CreateLabel(lbCode, 10, A::Center, "");
  lbNewPrice = CreateLabel(lbNewPrice, 25, A::Center, "");
  lbRangeRatio = CreateLabel(lbRangeRatio, 10, A::Center, "");
  // changeTitle() and avgTitle() are virtual. Called from here a derived class's titles apply;
  // called from this class's constructor they would not.
  const struct {
    ui::LabelPtr *title, *value;
    const char* text;
  } pairs[] = {{&lbMaxTitle, &lbMaxValue, "高"},       {&lbOpenTitle, &lbOpenValue, "开"},
               {&lbVolumeTitle, &lbVolumeValue, "量"}, {&lbMinTitle, &lbMinValue, "低"},
               {&lbChangeTitle, &lbChangeValue, changeTitle()}, {&lbAvgTitle, &lbAvgValue, avgTitle()}};
  for (const auto& p : pairs) {
    *p.title = CreateLabel(*p.title, 12, A::Center, p.text);
    *p.value = CreateLabel(*p.value, 12, A::Left, "--");
  }
  lbTime = CreateLabel(lbTime, 15, A::Right, "--");
  lbTime->setNumberOfLines(0);
  if (!btnClose) btnClose = kvxLandscapeCloseButton(*this, [this] { closed(); });
}

std::vector<ui::ImageView*> kvxHoriHisHeadView::marksCounted() const {
  return {imageView.get(), imageAH.get(), imageGGT.get(), imageSGT.get(), imageVCM.get(), imageCAS.get()};
}

std::vector<ui::ImageView*> kvxHoriHisHeadView::marksPlaced() const {
  return {imageView.get(), imageGGT.get(), imageSGT.get(), imageAH.get(), imageVCM.get(), imageCAS.get()};
}

// Adds the widths of the shown marks and a gap of 2 after each one except in the last slot. With
// imageView and imageCAS both 12 wide the room is 12 + 2 + 12 = 26; imageView alone counts 14, as
// its gap stays.
double kvxHoriHisHeadView::markRoom() const {
  const auto marks = marksCounted();
  double m = 0;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i] || marks[i]->isHidden()) continue;
    m += marks[i]->frame().size.width + (i + 1 < marks.size() ? 2 : 0);
  }
  return m;
}

std::string kvxHoriHisHeadView::ownCode() const { return pStockInfo ? hisHeadNoBlanks(pStockInfo->stockCode()) : ""; }

void kvxHoriHisHeadView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  const cg::Rect B = bounds();
  const dev::Rect in = kvxCGRectInset(dev::Rect{B.origin.x, B.origin.y, B.size.width, B.size.height}, 0, 2);
  const cg::Rect R(in.x, in.y, in.width, in.height);
  const double col = R.size.width / 5, half = R.size.height * 0.5, low = R.size.height - half;
  // Without the arrow picture both sizes stay 0: the insets below are left alone and the name gets
  // the arrows' width.
  cg::Size arrow;
  if (auto img = imageKvxNamed("KVXArrow_Left.png")) arrow = img->size();
  const double aw = arrow.width, ah = arrow.height;

  double M = markRoom();
  const double cw = cg::sizeWithFont(ownCode(), lbCode->font()).width;
  // D is the width of the code, with a gap of 2 only when marks follow. E is the margin that
  // centres code and marks in the first column; it turns negative when they are wider than the
  // column.
  const double D = M > 0 ? cw + 2 : cw;
  double E = (col - D - M) * 0.5;
  if (M > 0 && E <= 1) {
    // Too narrow: the marks shrink so that code and marks fit the first column.
    const double k = M - std::fabs(E - 2);
    for (auto* m : marksCounted()) {
      // Width and height take the same factor, so a mark keeps its proportions. The gaps are not
      // scaled, which is why the room is measured again after the loop.
      const cg::Rect f = m->frame();
      if (f.size.width <= 0 || f.size.height <= 0) continue;
      m->setFrame(cg::Rect(f.origin.x, f.origin.y, f.size.width * k / M, f.size.height * k / M));
    }
    M = markRoom();
    E = (col - D - M) * 0.5;
  }
  // The two buttons share the upper half of the first column, so each arrow has a touch area far
  // larger than its picture.
  btnLeft->setFrame(cg::Rect(R.origin.x, R.origin.y, col / 2, half));
  btnRight->setFrame(cg::Rect(R.origin.x + col / 2, R.origin.y, col / 2, half));
  if (aw > 0) {
    const double top = (half - 1.5 * ah) * 0.5;
    // The insets push the pictures to the outer edges. With a column of 131.8 and an arrow 10
    // wide, the left inset is 10 - 65.9 + 7.5 = -48.4 and the right one +48.4.
    btnLeft->imageEdgeInsets = cg::EdgeInsets{top, aw - col / 2 + 7.5, 0, 0};
    btnRight->imageEdgeInsets = cg::EdgeInsets{top, col / 2 - aw - 7.5, 0, 0};
  }
  lbName->setFrame(cg::Rect(R.origin.x + aw + 7.5, R.origin.y, col - 2 * aw - 15, half));
  lbCode->setFrame(cg::Rect(E, R.origin.y + half, D, low));
  double x = E + D;
  // Hidden marks are skipped without advancing x, so the shown ones close up. Each is centred
  // vertically in the lower half.
  for (auto* m : marksPlaced()) {
    if (m->isHidden()) continue;
    const cg::Size s = m->frame().size;
    m->setFrame(cg::Rect(x, R.origin.y + half + (low - s.height) * 0.5, s.width, s.height));
    x += s.width + 2;
  }
  lbNewPrice->setFrame(cg::Rect(R.origin.x + col, R.origin.y, col, half));
  lbRangeRatio->setFrame(cg::Rect(R.origin.x + col, R.origin.y + half, col, half));
  // P is the width of one title and value pair: what remains after two columns, 70 for the time
  // and 55 for the close button, split in three. At width 659 it is (659 - 263.6 - 125) / 3, about
  // 90.1. Title, gap of 3 and value add up to exactly P.
  const double P = (R.size.width - 2 * col - 55 - 70) / 3, t = 0.2 * P, v = 0.8 * P - 3;
  const ui::LabelPtr rows[2][3][2] = {{{lbMaxTitle, lbMaxValue}, {lbOpenTitle, lbOpenValue}, {lbVolumeTitle, lbVolumeValue}},
                                      {{lbMinTitle, lbMinValue}, {lbChangeTitle, lbChangeValue}, {lbAvgTitle, lbAvgValue}}};
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 3; ++i) {
      const double px = R.origin.x + 2 * col + i * P, py = R.origin.y + r * half;
      rows[r][i][0]->setFrame(cg::Rect(px, py, t, half));
      rows[r][i][1]->setFrame(cg::Rect(px + t + 3, py, v, half));
    }
  lbTime->setFrame(cg::Rect(R.origin.x + 2 * col + 3 * P, R.origin.y, 70, R.size.height));
  btnClose->setFrame(cg::Rect(lbTime->frame().origin.x + 70, R.origin.y, 55, R.size.height));
}

// Returns true on every path, so the result does not tell whether the labels were changed.
std::optional<bool> kvxHoriHisHeadView::UpdateData(ui::View& view) {
  if (bShowCursorData) return true;
  auto* chart = dynamic_cast<kvxTrendView*>(&view);
  const TNewPriceData* record = chart ? chart->GetNewPriceData() : nullptr;
  if (!record) return true;
  auto dict = KVXPriceData::dealNewPriceData(record, pStockInfo);
  // Stored before the code is compared, and emptied when the record gives no dictionary, so values
  // of an earlier record do not linger there.
  KVXPriceData::setStockDic(dict ? *dict : ns::Dictionary());
  if (!dict) return true;
  const std::string code = hisHeadNoBlanks(kvxQuoteValueText(*dict, "Stock_Code"));
  // A record of another security is dropped, so its prices never appear under this header's name.
  if (code.empty() || !ns::equalsIgnoreCase(code, ownCode())) return true;
  const TNewTrendHead& head = *chart->GetNewTrendHead();
  // The reference for every colour, the change and the ratio in this method.
  const int64_t base = hisHeadField<int32_t>(head, 16);
  const int digits = hisHeadField<uint8_t>(head, 24);
  auto price = [digits](int64_t v) { return kvxFormatPrice(v, digits, 1000); };
  auto colour = [base](int64_t v) { return hisHeadColour(v > base ? 1 : v < base ? -1 : 0); };
  auto show = [&](ui::Label& l, int64_t v) {
    l.setText(price(v));
    l.setTextColor(colour(v));
  };
  const cg::Color balance = kvxThemeHQBalanceColor();
  lbName->setText(pStockInfo ? pStockInfo->stockName() : "");
  lbName->setTextColor(balance);
  lbCode->setText(pStockInfo ? pStockInfo->stockCode() : "");
  lbCode->setTextColor(balance);
  // Null while the chart holds no minutes; price and average then show "--" and the volume is
  // formatted from 0.
  const kvxTrendValuePtr last = chart->ayTrendValues.empty() ? nullptr : chart->ayTrendValues.back();
  const int64_t now = last ? static_cast<int64_t>(last->ulClosePrice) : 0;
  if (last) {
    show(*lbNewPrice, now);
  } else {
    lbNewPrice->setText("--");
    lbNewPrice->setTextColor(balance);
  }
  show(*lbMaxValue, hisHeadField<int32_t>(head, 38));
  show(*lbMinValue, hisHeadField<int32_t>(head, 26));
  show(*lbOpenValue, hisHeadField<int32_t>(head, 20));
  lbVolumeValue->setText(kvxFormatSignedVolume(last ? last->nTotal_h : 0));
  lbVolumeValue->setTextColor(balance);
  // A price of 0 is treated as no price yet, giving a change of 0 and 0.00% instead of a fall of
  // 100%. With base 20000 and now 20500 the change is 500 and the ratio 500 * 100 / 20000 = 2.50%.
  const std::string change = now != 0 ? price(now - base) : price(0);
  std::string ratio = "--";
  // A zero reference keeps "--" and avoids the division.
  if (base != 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%%", now != 0 ? static_cast<double>(now - base) * 100 / static_cast<double>(base) : 0.0);
    ratio = buf;
  }
  lbRangeRatio->setText(change + "  " + ratio);
  lbRangeRatio->setTextColor(last ? colour(now) : balance);
  if (last) {
    // The names mislead here: lbChangeValue holds the average price and lbAvgValue the time of the
    // last minute, matching the titles 均 and 时 that this class supplies.
    show(*lbChangeValue, static_cast<int64_t>(last->ulAvgPrice));
  } else {
    lbChangeValue->setText("--");
    lbChangeValue->setTextColor(balance);
  }
  // The size is made signed before subtracting, so an empty chart passes -1 and not a huge number.
  lbAvgValue->setText(chart->getstrTimeofPos(static_cast<int64_t>(chart->ayTrendValues.size()) - 1));
  lbAvgValue->setTextColor(balance);
  // The date text comes from the owner. If it is no ns::Object or gives no result, the label keeps
  // its former text.
  if (auto owner = std::dynamic_pointer_cast<ns::Object>(kvxdelegate())) {
    if (auto week = kvxperformSelector(owner.get(), ns::Value("getWeekDayByDate"))) lbTime->setText(week->stringValue());
  }
  lbTime->setTextColor(kvxQuoteValueColor(*dict, "Stock_Time").value_or(balance));
  return true;
}

// The values arrive as formatted text and are parsed only to choose colours. Text that is not a
// number, such as "--", parses as 0 and is coloured as that price.
void kvxHoriHisHeadView::UpDateContent(const ns::Dictionary& d, bool trend) {
  if (!bShowCursorData) return;
  const double ref = std::strtod(cursorReference(d, trend).c_str(), nullptr);
  auto colour = [ref](const std::string& v) { return hisHeadColour(CompareValue(std::strtod(v.c_str(), nullptr), ref)); };
  auto show = [&](ui::Label& l, const char* key) {
    l.setText(d.get(key).stringValue());
    l.setTextColor(colour(d.get(key).stringValue()));
  };
  show(*lbNewPrice, "Stock_NewPrice");
  lbRangeRatio->setText(d.get("Stock_UpDown").stringValue() + "  " + d.get("Stock_PriceRange").stringValue());
  // Coloured by the new price against the reference, not by the sign of the change text, so it
  // matches the price above it.
  lbRangeRatio->setTextColor(colour(d.get("Stock_NewPrice").stringValue()));
  show(*lbMaxValue, "Stock_MaxPrice");
  show(*lbMinValue, "Stock_MinPrice");
  show(*lbOpenValue, "Stock_StartPrice");
  cursorTail(d, trend, colour(d.get("Stock_AveragePrice").stringValue()));
}

std::string kvxHoriHisHeadView::cursorReference(const ns::Dictionary& d, bool) const {
  return d.get("Stock_YesTodayPrice").stringValue();
}

// In a minute chart the pair shows the time under the cursor and lbTime the owner's date.
// Otherwise the pair shows the amount and lbTime the record's own time. avgColour is already
// worked out against cursorReference by the caller.
void kvxHoriHisHeadView::cursorTail(const ns::Dictionary& d, bool trend, const cg::Color& avgColour) {
  const cg::Color balance = kvxThemeHQBalanceColor();
  lbChangeValue->setText(d.get("Stock_AveragePrice").stringValue());
  lbChangeValue->setTextColor(avgColour);
  lbVolumeValue->setText(d.get("Stock_NowVolume").stringValue());
  lbVolumeValue->setTextColor(balance);
  if (trend) {
    lbAvgValue->setText(d.get("Stock_Time").stringValue());
    if (auto owner = std::dynamic_pointer_cast<ns::Object>(kvxdelegate())) {
      if (auto week = kvxperformSelector(owner.get(), ns::Value("getWeekDayByDate"))) lbTime->setText(week->stringValue());
    }
  } else {
    lbAvgValue->setText(d.get("Stock_TransactionAmount").stringValue());
    lbTime->setText(d.get("Stock_Time").stringValue());
  }
  lbAvgValue->setTextColor(balance);
  lbTime->setTextColor(balance);
}

// The order of the tests is the priority, as only one of these marks can show. Status 0x14 has
// bits 0x10 and 0x4 set and yields the first image, not the second.
std::string kvxHoriHisHeadView::statusMarkImage(uint64_t s) {
  if (s & 0xC) return "KVXRZRQIcon.png";
  if (s & 0x10) return "KVXFXJSIcon.png";
  if (s & 0x20) return "KVXTSZLIcon.png";
  if (s & 0x800) return "kvxSBXQ.png";
  if (s & 0x1000) return "kvxSBXZ.png";
  if (s & 0x400) return "kvxSBLW.png";
  if (s & 0x200) return "kvxSBGP.png";
  return "";
}

// An image that cannot be loaded hides the mark just as an empty name does. Taking the image's own
// size also undoes a shrink left by an earlier layout; the origin is set by the next one.
void kvxHoriHisHeadView::chooseMark(ui::ImageView& v, const std::string& image) {
  cg::ImagePtr img = image.empty() ? nullptr : imageKvxNamed(image);
  v.setImage(img);
  v.setHidden(!img);
  if (img) v.setFrame(cg::Rect(v.frame().origin, img->size()));
}

// Unlike the marks in statusMarkImage, these are mostly independent: 0x180 shows both KVXHGTIcon
// and KVXSGTIcon, while 0x8180 shows only the one that replaces them.
void kvxHoriHisHeadView::setStockDetailInfo(int64_t /*kind*/, uint64_t status) {
  const bool hk = showsHKMarks();
  chooseMark(*imageView, statusMarkImage(status));
  chooseMark(*imageVCM, hk && (status & 0x2000) ? "kvxHKVCMIcon.png" : "");
  chooseMark(*imageAH, status & 0x40 ? "kvxTitleAHEx.png" : "");
  // 通 takes the place of 沪 and hides 深.
  chooseMark(*imageGGT, status & 0x8000 ? "KVXTongIcon@2x.png" : status & 0x80 ? "KVXHGTIcon.png" : "");
  chooseMark(*imageSGT, !(status & 0x8000) && (status & 0x100) ? "KVXSGTIcon.png" : "");
  chooseMark(*imageCAS, hk && (status & 0x4000) ? "kvxHKCASIcon.png" : "");
  // Mark widths decide where the code stands, so a changed set needs a new layout and not just a
  // redraw.
  setNeedsLayout();
}

// A null second sends the one-argument form. The pointer is read only during the call, so it may
// point to a local value.
void kvxHoriHisHeadView::ownerPerform(const char* selector, const ns::Value& first, const ns::Value* second) {
  auto owner = std::dynamic_pointer_cast<ns::Object>(kvxdelegate());
  if (!owner) return;
  if (second) {
    kvxperformSelector(owner.get(), ns::Value(selector), first, *second);
  } else {
    kvxperformSelector(owner.get(), ns::Value(selector), first);
  }
}

void kvxHoriHisHeadView::closed() {
  const ns::Value button(std::static_pointer_cast<ns::Object>(std::static_pointer_cast<ui::View>(btnClose)));
  // shared_from_this() needs the header to be held by a shared_ptr, so a header built on the stack
  // must not reach this call.
  ownerPerform("kvxTimeTechTitleView:OnCloser:", ns::Value(std::static_pointer_cast<ns::Object>(shared_from_this())), &button);
}

// Selectors are matched by their text, so the spelling must stay equal to the owner's; a corrected
// name here alone would leave the arrows without effect.
void kvxHoriHisHeadView::OnClickPreStock() { ownerPerform("kvxTimteTechTitleViewChangeStock:", ns::Value(false), nullptr); }
void kvxHoriHisHeadView::OnClickNextStock() { ownerPerform("kvxTimteTechTitleViewChangeStock:", ns::Value(true), nullptr); }
