/*
 * Shows the head of a security's detail page: one view with the price, its change, the watch-list
 * button and the industry block, and a second with four quote fields picked by the security's
 * type. In both, initdata builds the subviews and has to run before a security is set.
 * setPStockInfo then stores the security, and updateContent copies the values from the quote
 * shared through KVXPriceData. In the first view the type also decides the column widths, so a new
 * security lays it out again. Theme colours are read again at each layout.
 */
#include "KVXRateView.h"

#include <algorithm>
#include <cmath>

#include "KVXPriceData.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIStockDetailHeaderViewNew.h"

namespace {

// The label is added to the parent and also returned, so the caller can keep it for later updates.
// It starts in the neutral balance colour until a quote brings one.
ui::LabelPtr rateViewLabel(ui::View& parent, double size, cg::TextAlignment align, const std::string& text) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setFont(kvxDetailFont(size));
  l->setAdjustsFontSizeToFitWidth(true);
  l->setTextAlignment(align);
  l->setTextColor(kvxThemeHQBalanceColor());
  l->setText(text);
  parent.addSubview(l);
  return l;
}

// Expects a type already cut to 16 bits. Besides 16 and 32 it accepts 0x1nn0 and 0x1nnE with a
// second hex digit other than 0: 0x1100 passes, while 0x1101 and 0x1000 do not.
bool rateViewIsIndex(uint32_t t) {
  const uint32_t low = t & 0xF;
  return t == 16 || t == 32 || ((t & 0xF000) == 0x1000 && (t & 0x0F00) != 0 && (low == 0 || low == 0xE));
}

}  // namespace

// --- KVXRateView ---

bool KVXRateView::IsHSFamily(int32_t kind) {
  // Just the low 16 bits count. Type 0 is below 70, so a view without a security is treated as
  // part of this family too.
  const uint32_t t = static_cast<uint32_t>(kind) & 0xFFFF;
  return (t & 0xF000) == 0x1000 || t < 70 || t == 210 || t == 211;
}

bool KVXRateView::IsExchangeStock(int32_t kind) {
  // 51 and 52 are named because their last hex digits, 3 and 4, would let them through. 0x1101
  // passes; 0x1100 and 0 fail on the last digit 0.
  const uint32_t t = static_cast<uint32_t>(kind) & 0xFFFF, low = t & 0xF;
  return IsHSFamily(kind) && t != 16 && t != 32 && t != 51 && t != 52 && low != 0 && low != 0xE;
}

// The observers are registered under this address, so they must go before the object does.
KVXRateView::~KVXRateView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void KVXRateView::initdata() {
  kvxHqBaseView::initdata();
  // The price button marks the view as built, so a second call adds no second set of subviews.
  if (btnPrice) return;
  // Added first so that it lies beneath the price and its change; updateContent tints it when the
  // price moves.
  pViewBack = std::make_shared<ui::View>();
  pViewBack->setUserInteractionEnabled(false);
  pViewBack->setBackgroundColor(cg::Color::clear());
  addSubview(pViewBack);
  btnPrice = ui::Button::buttonWithType(ui::ButtonType::Custom);
  btnPrice->setBackgroundColor(cg::Color::clear());
  btnPrice->titleLabel()->setFont(kvxDetailFont(40));
  btnPrice->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  btnPrice->setTitle("--", ui::ControlStateNormal);
  btnPrice->setTitleColor(kvxThemeHQBalanceColor(), ui::ControlStateNormal);
  addSubview(btnPrice);
  pBtnUserStock = ui::Button::buttonWithType(ui::ButtonType::Custom);
  pBtnUserStock->setBackgroundColor(cg::Color::clear());
  pBtnUserStock->showsTouchWhenHighlighted = true;
  pBtnUserStock->addTarget(this, [this](ui::Control&, const ui::Event*) { OnUserStock(); }, ui::ControlEventTouchUpInside);
  addSubview(pBtnUserStock);
  pImageView = std::make_shared<ui::ImageView>();
  // The picture lies on top of the watch-list button, so it has to let touches through.
  pImageView->setUserInteractionEnabled(false);
  addSubview(pImageView);
  lbRatio = rateViewLabel(*this, 13, cg::TextAlignment::Center, "--");
  lbRange = rateViewLabel(*this, 13, cg::TextAlignment::Center, "--");
  pSepView = std::make_shared<ui::View>();
  addSubview(pSepView);
  pBtnBlock = ui::Button::buttonWithType(ui::ButtonType::Custom);
  pBtnBlock->setBackgroundColor(cg::Color::clear());
  pBtnBlock->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnBlock(); }, ui::ControlEventTouchUpInside);
  addSubview(pBtnBlock);
  lbBlockName = rateViewLabel(*this, 13, cg::TextAlignment::Center, "--");
  lbBlcokRange = rateViewLabel(*this, 13, cg::TextAlignment::Center, "--");
  // These two labels cover the block button and must not catch the taps meant for it.
  lbBlockName->setUserInteractionEnabled(false);
  lbBlcokRange->setUserInteractionEnabled(false);
  lbBlockCode = std::make_shared<ui::Label>();  // holds the code only; never framed
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.removeObserver(this);
  // The callbacks hold a weak reference, so a notification neither keeps the view alive nor
  // reaches one that is gone. shared_from_this needs an owning shared_ptr, so this cannot run from
  // the constructor.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  auto check = [weak](const ns::Notification&) {
    if (auto v = weak.lock()) static_cast<KVXRateView&>(*v).CheckUserStock();
  };
  nc.addObserver(this, check, "kvxUserStock");
  nc.addObserver(this, check, "kvxGGQQUserStock");
  CheckUserStock();
}

void KVXRateView::setPStockInfo(const kvxStockInfoPtr& stock) {
  const std::string earlier = pStockInfo ? pStockInfo->stockCode() : std::string();
  pStockInfo = stock;
  // Setting the same code again, whatever its letter case, keeps the shown values, so a refresh
  // does not blink. The first security has nothing to clear.
  if (!earlier.empty() && !ns::equalsIgnoreCase(earlier, stock ? stock->stockCode() : std::string())) {
    // "--" also tells updateContent that there is no earlier price, so the first price of the new
    // security does not flash as a rise or fall.
    btnPrice->setTitle("--", ui::ControlStateNormal);
    lbRatio->setText("--");
    lbRange->setText("--");
    const int32_t t = stock ? stock->stockType() : 0;
    if (IsHSFamily(t) && t != 51 && t != 52) {
      // With "--" as its code the block button ignores taps until the new security's industry
      // arrives.
      lbBlockCode->setText("--");
      lbBlockName->setText("--");
      lbBlcokRange->setText("--");
    }
  }
  CheckUserStock();
  // The column widths depend on the security's type, so the present frame is applied once more.
  setFrame(frame());
}

void KVXRateView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  // Before initdata there are no subviews to place.
  if (!btnPrice) return;
  const double W = bounds().size.width, H = bounds().size.height;
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const bool exchange = IsExchangeStock(kind), block = bBlockReportHeader;
  // Whole points are used, so fractions are cut off. At a width of 375 without the report header U
  // is 350, and the price gets 140 for an exchange stock or 210 otherwise. With the header U is
  // 360, giving 144 or 236.
  const int64_t U = static_cast<int64_t>(block ? W - 15 : W - 25);
  const int64_t P = exchange ? U * 2 / 5 : U * 3 / 5 + (block ? 20 : 0);
  const double Pd = static_cast<double>(P);
  btnPrice->setFrame(cg::Rect(5, 5, Pd, H - 10));
  const double bw = block ? 0 : 60;
  pBtnUserStock->setFrame(cg::Rect(Pd + 5, 0, bw, H));
  pBtnUserStock->setHidden(block);
  pImageView->setHidden(block);
  // Has to follow the button's frame, which it centres the picture in, and come before the change
  // labels, which start to the right of the picture.
  placeImage();
  const cg::Rect img = pImageView->frame();
  const double xr = img.origin.x + (block ? 0 : img.size.width) + 5;
  // At a width of 375 an exchange stock gets 350 / 5 + 7 = 77. For other types the column takes up
  // to two fifths of U but stops at the view's right edge.
  const double F = exchange ? static_cast<double>(U / 5 + 7) : std::min(W - xr, static_cast<double>(U * 2 / 5));
  // Two rows share the height less three gaps of 5: above, between and below.
  const double h = (H - 15) / 2;
  lbRatio->setFrame(cg::Rect(xr, 5, F, h));
  lbRange->setFrame(cg::Rect(xr, 5 + h + 5, F, h));
  pSepView->setFrame(cg::Rect(0.75 * W, 5, 0.5, H - 10));
  pSepView->setHidden(block);
  // The tinted area spans the price, the watch-list button and the change column, and is cut at
  // the view's width. In the example above that is 77 + 140 + 60 - 5 = 272.
  const double R = std::min(F + Pd + bw - 5, W);
  pViewBack->setFrame(kvxDetailInset(cg::Rect(5, 0, R, H), 10, 5));
  // The industry column starts 10 points right of the separator and reuses the width and row
  // height of the change labels.
  const double x = 0.75 * W + 10;
  pBtnBlock->setFrame(cg::Rect(x, 0, F, H));
  lbBlockName->setFrame(cg::Rect(x, 5, F, h));
  lbBlcokRange->setFrame(cg::Rect(x, 5 + h + 5, F, h));
}

void KVXRateView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  if (lbBlockName) lbBlockName->setTextColor(kvxThemeTextColorLabel());
  if (pSepView) pSepView->setBackgroundColor(kvxThemeBorderColor());
}

// Centres the picture at its own size in the button's slot: 24 by 24 in a height of 44 sits 18
// from the slot's left and 10 from the top. Without an image the frame has no size.
void KVXRateView::placeImage() {
  cg::ImagePtr img = pImageView->image();
  const double iw = img ? img->size().width : 0, ih = img ? img->size().height : 0;
  const double slot = bBlockReportHeader ? 0 : 60;
  const cg::Rect b = pBtnUserStock->frame();
  pImageView->setFrame(cg::Rect(b.origin.x + (slot - iw) / 2, (bounds().size.height - ih) / 2, iw, ih));
}

// Runs on a new security, after a toggle and on both watch-list notifications. Without a security
// the "add" picture shows. The picture is placed again because the two may differ in size.
void KVXRateView::CheckUserStock() {
  if (!pImageView) return;
  const bool in = pStockInfo && kvxDetailInWatchList(*pStockInfo);
  pImageView->setImage(imageKvxNamed(in ? "KVXNavDelStock.png" : "KVXNavAddStock.png"));
  placeImage();
}

void KVXRateView::OnUserStock() {
  if (!pStockInfo) return;
  kvxDetailToggleWatchList(*pStockInfo);
  CheckUserStock();
}

void KVXRateView::OnBtnBlock() {
  const std::string code = lbBlockCode->text();
  // No industry is known yet, so there is no page to open.
  if (code.empty() || code == "--") return;
  // The block is passed on as a security of its own, made from the code and, where there is one,
  // the name.
  auto block = std::make_shared<kvxStockInfo>();
  block->setStockCode(code);
  if (!lbBlockName->text().empty()) block->setStockName(lbBlockName->text());
  KVXUIBaseVCMsg::OnMsg(1193046, ns::Value(std::static_pointer_cast<ns::Object>(block)),
                        ns::Value(ns::Dictionary{{"Action", "20199"}}));
}

void KVXRateView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // The quote is shared, so it may belong to another security; in that case the shown values stay.
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  // The old title is read before it is overwritten further down, since the comparison needs both
  // prices.
  const std::string p = kvxQuoteValueText(q, "Stock_NewPrice"), o = btnPrice->currentTitle();
  const cg::Color shown = kvxQuoteValueColor(q, "Stock_NewPrice").value_or(kvxThemeHQBalanceColor());
  // The texts are compared first and the numbers then give the direction: "10.00" followed by
  // "10.02" flashes in the up colour, followed by "9.98" in the down colour. An unchanged text
  // does not flash.
  if (p != o && o != "--") {
    const cg::Color c = ns::textDoubleValue(p) > ns::textDoubleValue(o) ? kvxThemeHQUpColor() : kvxThemeHQDownColor();
    pViewBack->setBackgroundColor(c.withAlpha(0.1));
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animate(
        0.5,
        [this, c] {
          btnPrice->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
          pViewBack->setBackgroundColor(c.withAlpha(0.5));
        },
        [weak, c](bool) {
          auto v = weak.lock();
          if (!v) return;
          auto& self = static_cast<KVXRateView&>(*v);
          self.pViewBack->setBackgroundColor(c.withAlpha(0));
          // The quote may have changed during the half second, so the final colour comes from the
          // one current now, and just if it still belongs to the shown security.
          const ns::Dictionary& now = KVXPriceData::stockDic();
          if (kvxDetailQuoteIsOf(now, self.pStockInfo.get()))
            self.btnPrice->setTitleColor(kvxQuoteValueColor(now, "Stock_NewPrice").value_or(kvxThemeHQBalanceColor()),
                                         ui::ControlStateNormal);
        });
  }
  btnPrice->setTitle(p, ui::ControlStateNormal);
  btnPrice->setTitleColor(shown, ui::ControlStateNormal);
  lbRatio->setText(kvxQuoteValueText(q, "Stock_UpDown"));
  lbRange->setText(kvxQuoteValueText(q, "Stock_PriceRange"));
  // A value without a colour of its own keeps the one the label already has.
  if (auto c = kvxQuoteValueColor(q, "Stock_UpDown")) lbRatio->setTextColor(*c);
  if (auto c = kvxQuoteValueColor(q, "Stock_PriceRange")) lbRange->setTextColor(*c);

  const int32_t t = pStockInfo->stockType();
  const std::string code = kvxDetailWithoutBlanks(kvxQuoteValueText(q, "Stock_IndustryCode"));
  // A code of nothing but blanks counts as no industry. The two labels are then hidden and keep
  // their old texts.
  const bool industry = IsHSFamily(t) && t != 51 && t != 52 && !code.empty();
  if (industry) {
    lbBlockCode->setText(code);
    lbBlockName->setText(kvxQuoteValueText(q, "Stock_IndustryName"));
    lbBlcokRange->setText(kvxQuoteValueText(q, "Stock_IndustryPriceRange"));
    if (auto c = kvxQuoteValueColor(q, "Stock_IndustryPriceRange")) lbBlcokRange->setTextColor(*c);
  }
  lbBlockName->setHidden(!industry);
  lbBlcokRange->setHidden(!industry);
}

// --- KVXReportRateView ---

std::array<KVXReportRateView::Field, 4> KVXReportRateView::FieldsForKind(int32_t kind) {
  // The checks run from special to general, and a type that matches none gets the stock list with
  // volume and turnover. The four entries fill the view row by row: two on top, two below.
  const uint32_t t = static_cast<uint32_t>(kind) & 0xFFFF;
  const bool hk = (t >= 110 && t <= 112) || (t & 0xF000) == 0x2000;
  const bool outer = (t >= 90 && t <= 109) || (t & 0xF000) == 0x5000;
  const bool block = (t & 0xFFF0) == 0x4660;
  // The second hex digit 6 is ruled out, so 0x4660 counts as a block and shows "昨  收", while
  // 0x4101 or 75 is a future and shows "前  结".
  const bool futures = (t & 0x0F00) != 0x0600 && ((t >= 70 && t <= 79) || (t & 0xF000) == 0x4000);
  if (outer || hk || block || futures)
    return {{{"今  开", "Stock_StartPrice"},
             {futures && !block ? "前  结" : "昨  收", "Stock_YesTodayPrice"},
             {"总  手", "Stock_TradingVolume"},
             {"现  手", "Stock_NowVolume"}}};
  if (rateViewIsIndex(t))
    return {{{"成交额", "Stock_TransactionAmount"},
             {"最高", "Stock_MaxPrice"},
             {"振幅", "Stock_VibrationAmplitude"},
             {"最低", "Stock_MinPrice"}}};
  return {{{"成交量", "Stock_TradingVolume"}, {"最高", "Stock_MaxPrice"}, {"换手率", "Stock_HuanShou"}, {"最低", "Stock_MinPrice"}}};
}

void KVXReportRateView::initdata() {
  kvxHqBaseView::initdata();
  // The first title marks the labels as built.
  if (titles[0]) return;
  // Names for the top row until a security is set; the bottom row stays blank until then.
  const char* first[4] = {"今开", "昨收", "", ""};
  for (size_t i = 0; i < 4; ++i) {
    titles[i] = rateViewLabel(*this, 13, cg::TextAlignment::Left, first[i]);
    titles[i]->setAdjustsFontSizeToFitWidth(false);
    values[i] = rateViewLabel(*this, 13, cg::TextAlignment::Left, "--");
    values[i]->setAdjustsFontSizeToFitWidth(false);
    values[i]->setTextColor(kvxThemeTextColorLabel());
  }
}

void KVXReportRateView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  // Without a security the former titles and keys stay in place.
  if (!stock) return;
  const auto fields = FieldsForKind(stock->stockType());
  for (size_t i = 0; i < 4; ++i) {
    titles[i]->setText(fields[i].title);
    keys[i] = fields[i].key;
  }
}

void KVXReportRateView::setFrame(const cg::Rect& frame) {
  // An empty frame is ignored, so the last usable layout is kept.
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  // The titles stand at fixed places while the values follow the view's width. At 144 wide, 0.6 *
  // 144 = 86.4 puts the second value exactly under its title.
  const double w = 0.6 * bounds().size.width;
  const cg::Rect tf[4] = {{0, 15, 86.4, 15}, {86.4, 15, 57.6, 15}, {0, 50, 86.4, 15}, {86.4, 50, 57.6, 15}};
  const cg::Rect vf[4] = {{0, 30, w, 16}, {w, 30, w, 16}, {0, 65, w, 16}, {w, 65, w, 16}};
  for (size_t i = 0; i < 4; ++i) {
    titles[i]->setFrame(tf[i]);
    values[i]->setFrame(vf[i]);
  }
}

void KVXReportRateView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  for (auto& t : titles) t->setTextColor(kvxHQTextColorOfTitle(-1));
}

void KVXReportRateView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // Before the first quote the labels keep their "--".
  if (q.empty()) return;
  for (size_t i = 0; i < 4; ++i) {
    // The keys are empty until setPStockInfo has run, so there is nothing to look up yet.
    if (keys[i].empty()) continue;
    values[i]->setText(kvxQuoteValueText(q, keys[i]));
    if (auto c = kvxQuoteValueColor(q, keys[i])) values[i]->setTextColor(*c);
  }
}
