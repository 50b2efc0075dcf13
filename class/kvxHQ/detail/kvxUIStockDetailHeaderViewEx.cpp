/*
 * Lays out and refreshes a security's header: price at the left, industry block in the middle,
 * watch-list button at the right, figures below and optional strips under them. initdata builds
 * the views and listens for watch-list changes. setStockInfo passes the stock to the children and
 * ends in initViews, which derives the frames from the height left after the strips. updateContent
 * reads the shared quote dictionary and stops early when updateKindStrips refuses it. The block
 * row is placed from both initViews and updateContent, because its width depends on text that
 * comes with a quote.
 */
#include "kvxUIStockDetailHeaderViewEx.h"

#include <algorithm>

#include "KVXPriceData.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxPrivate.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxUserStock.h"

namespace {

constexpr unsigned kHeaderRightCorners = 10;  // top right and bottom right

kvxFuctionListObj& headerSwitches() { return *kvxFuctionListObj::getShareInstance(); }

ui::LabelPtr headerLabel(double size, cg::TextAlignment align) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setFont(kvxDetailFont(size));
  l->setTextAlignment(align);
  l->setAdjustsFontSizeToFitWidth(true);
  return l;
}

}  // namespace

// --- kvxNewPriceView ---

void kvxNewPriceView::initdata() {
  kvxHqBaseView::initdata();
  initViews();
}

// Each view is made only once, so later calls from setPStockInfo change nothing. The coloured bar
// is added before the two change labels, which keeps their text in front of it.
void kvxNewPriceView::initViews() {
  if (!lbPrice) {
    lbPrice = headerLabel(43, cg::TextAlignment::Center);
    lbPrice->setText("--");
    addSubview(lbPrice);
  }
  if (!viewBackColor) {
    viewBackColor = std::make_shared<ui::View>();
    addSubview(viewBackColor);
  }
  for (auto* l : {&lbRatio, &lbRange}) {
    if (*l) continue;
    *l = headerLabel(16, cg::TextAlignment::Left);
    (*l)->setText("--");
    addSubview(*l);
  }
}

void kvxNewPriceView::setFrame(const cg::Rect& frame) {
  // An empty frame is ignored and the earlier layout stays. Any other frame needs the children
  // from initViews.
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  // At a height of 80, y2 is 55.5: the price takes 2 to 52, the labels start at 55.5, and the bar
  // runs from 56 to exactly 80.
  const double W = bounds().size.width, H = bounds().size.height, y2 = H - 24.5;
  lbPrice->setFrame(cg::Rect(0, 2, W, H - 30));
  lbRatio->setFrame(cg::Rect(0, y2, W / 2, 24));
  lbRange->setFrame(cg::Rect(W / 2, y2, W / 2, 24));
  viewBackColor->setFrame(cg::Rect(0, y2 + 0.5, W, 24));
  SetCorner(*viewBackColor, kHeaderRightCorners, cg::Size(3, 3));
}

void kvxNewPriceView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  // The colour is fetched at each layout, not stored once at creation.
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
}

void kvxNewPriceView::setPStockInfo(const kvxStockInfoPtr& stock) {
  // Read before pStockInfo is replaced, since the old code decides whether the shown figures are
  // stale.
  const std::string earlier = pStockInfo ? pStockInfo->stockCode() : std::string();
  pStockInfo = stock;
  initViews();
  // Figures are blanked only on a change away from a known code, a null stock included. Setting
  // the same security again keeps them on screen until the next quote.
  if (!earlier.empty() && !ns::equalsIgnoreCase(earlier, stock ? stock->stockCode() : std::string())) {
    for (auto* l : {lbPrice.get(), lbRatio.get(), lbRange.get()}) l->setText("--");
    viewBackColor->setBackgroundColor(kvxThemeHQBalanceColor());
  }
}

void kvxNewPriceView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // The dictionary is shared and may hold another security's quote, which must not be shown here.
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  lbPrice->setText(kvxQuoteValueText(q, "Stock_NewPrice"));
  // Without a colour in the quote the label keeps its earlier one.
  if (auto c = kvxQuoteValueColor(q, "Stock_NewPrice")) lbPrice->setTextColor(*c);
  lbRatio->setText(kvxQuoteValueText(q, "Stock_UpDown"));
  lbRange->setText(kvxQuoteValueText(q, "Stock_PriceRange"));
  for (auto* l : {lbRatio.get(), lbRange.get()}) {
    l->setTextColor(cg::Color::white());
    l->setTextAlignment(cg::TextAlignment::Center);
  }
  // An unchanged price gives a grey bar. The two prices are compared as text, so they must be
  // formatted alike to count as equal.
  if (ns::equalsIgnoreCase(kvxQuoteValueText(q, "Stock_NewPrice"), kvxQuoteValueText(q, "Stock_YesTodayPrice")))
    viewBackColor->setBackgroundColor(cg::Color::rgb255(170, 170, 170));
  else if (auto c = kvxQuoteValueColor(q, "Stock_UpDown"))
    viewBackColor->setBackgroundColor(*c);
}

// --- kvxUIStockDetailHeaderViewEx ---

kvxUIStockDetailHeaderViewEx::~kvxUIStockDetailHeaderViewEx() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// Can run again: the block data is cleared, the observers are replaced and existing views are
// kept. The view must already be owned by a shared_ptr, because shared_from_this is called here,
// so this cannot run from a constructor.
void kvxUIStockDetailHeaderViewEx::initdata() {
  kvxDetailHeaderBase::initdata();
  nsBlockCode.clear();
  nsBlockName.clear();
  nsBlockRange.clear();
  auto& nc = ns::NotificationCenter::defaultCenter();
  // Removes earlier registrations first, or a second run would make each notification call
  // CheckUserStock twice.
  nc.removeObserver(this);
  // Held weakly, so the registration does not keep the view alive and a late notification finds
  // nothing to update.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  auto check = [weak](const ns::Notification&) {
    if (auto v = weak.lock()) static_cast<kvxUIStockDetailHeaderViewEx&>(*v).CheckUserStock();
  };
  nc.addObserver(this, check, "kvxUserStock");
  nc.addObserver(this, check, "kvxGGQQUserStock");

  if (!PriceView) {
    PriceView = kvxHqBaseView::create<kvxNewPriceView>();
    addSubview(PriceView);
  }
  if (!QuoteViewEx) {
    QuoteViewEx = kvxHqBaseView::create<KVXReportRateDetailView>();
    QuoteViewEx->setNNumberOfRow(3);
    addSubview(QuoteViewEx);
  }
  if (!pUserTradeStockView) {
    pUserTradeStockView = kvxHqBaseView::create<kvxUserTradeStockView>();
    addSubview(pUserTradeStockView);
  }
  if (!pImageView) {
    pImageView = std::make_shared<ui::ImageView>();
    pImageView->setBackgroundColor(cg::Color::clear());
    addSubview(pImageView);
  }
  if (!lbText) {
    lbText = headerLabel(12, cg::TextAlignment::Center);
    lbText->setTextColor(cg::Color::rgb255(90, 99, 108));
    addSubview(lbText);
  }
  // Added after the picture and the caption, so the clear button lies over both and takes the
  // taps.
  if (!btnUserStock) {
    btnUserStock = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnUserStock->setBackgroundColor(cg::Color::clear());
    btnUserStock->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnUserStock(); }, ui::ControlEventTouchUpInside);
    addSubview(btnUserStock);
  }
  if (!lbBlockInfo) {
    lbBlockInfo = headerLabel(12, cg::TextAlignment::Center);
    lbBlockInfo->setTextColor(cg::Color::white());
    // Goes under the price view, so PriceView must exist by now; the label starts 2 points inside
    // it and that edge stays covered.
    insertSubviewBelow(lbBlockInfo, PriceView.get());
  }
  if (!pBtnBlock) {
    pBtnBlock = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBtnBlock->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    pBtnBlock->titleLabel()->setFont(kvxDetailFont(12));
    pBtnBlock->setBackgroundColor(cg::Color::clear());
    pBtnBlock->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnBlock(); }, ui::ControlEventTouchUpInside);
    addSubview(pBtnBlock);
  }
  if (!imgArrow) {
    imgArrow = std::make_shared<ui::ImageView>();
    imgArrow->setBackgroundColor(cg::Color::clear());
    imgArrow->setImage(imageKvxNamed("kvxblockDetail.png"));
    addSubview(imgArrow);
  }
}

void kvxUIStockDetailHeaderViewEx::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
}

void kvxUIStockDetailHeaderViewEx::setShowKeys(const ns::Array& keys, const std::vector<std::string>& exchangeKeys,
                                               const std::string& stockType) {
  ayKeys = keys;
  ayExchangeKeys = exchangeKeys;
  // The exchange keys take effect at once, while ayKeys reaches QuoteView only in setStockInfo.
  // Call this first, then setStockInfo.
  QuoteViewEx->setShowKeys(ayExchangeKeys, stockType);
}

void kvxUIStockDetailHeaderViewEx::setShowKeys(const std::vector<std::string>& keys,
                                               const std::vector<std::string>& exchangeKeys, const std::string& stockType) {
  ns::Array a;
  for (const auto& k : keys) a.push_back(ns::Value(k));
  setShowKeys(a, exchangeKeys, stockType);
}

void kvxUIStockDetailHeaderViewEx::setStockInfo(const kvxStockInfoPtr& stock, bool /*request*/) {
  pStockInfo = stock;
  PriceView->setPStockInfo(stock);
  // initdata does not make QuoteView, so it is tested for null wherever it is used.
  if (QuoteView) {
    QuoteView->setAyKeys(ayKeys);
    QuoteView->setPStockInfo(stock);
  }
  QuoteViewEx->setPStockInfo(stock);
  pUserTradeStockView->pStockInfo = stock;
  setKindStripsStock(stock);
  // Comes last because the frames depend on the new stock's kind and on whether it is held.
  initViews();
}

void kvxUIStockDetailHeaderViewEx::initViews() {
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, W = b.size.width, Hb = b.size.height;
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const bool exchange = kvxDetailIsExchangeStock(kind);
  const bool thirdBoard = kvxDetailIsThirdBoard(kind), option = kvxDetailIsOption(kind);
  auto& sw = headerSwitches();
  const bool held = pStockInfo && kvxJYLoginInfo::IsTradeStockInfo(pStockInfo->stockCode());

  // A is the height left for the price and figures once the shown strips are taken off. With a
  // height of 200, a held stock that also has the AH strip leaves 200 - 25 - 23 = 152.
  double A = Hb;
  if (held) A -= 25;
  if (bIsAHStock && sw.bShowAH()) A -= 23;
  if (thirdBoard && sw.bShowGZ()) A -= 23;
  if (option && sw.bShowGGQQBDStock()) A -= 23;

  for (auto* v : {static_cast<ui::View*>(lbBlockInfo.get()), static_cast<ui::View*>(pBtnBlock.get()),
                  static_cast<ui::View*>(imgArrow.get())})
    v->setHidden(!exchange);

  // The button column takes 80 points and the price and block columns share the rest: a width of
  // 320 gives 120 each. With A at 152, 55% is 83.6, so Ph is capped at 80.
  const double Pw = (W - 80) / 2, Ph = std::min(A * 0.55, 80.0);
  PriceView->setFrame(cg::Rect(0, 0, Pw, Ph));
  QuoteViewEx->setFrame(kvxDetailInset(cg::Rect(x, y + Ph, W, A - Ph - 2), 2, 0));
  if (QuoteView) QuoteView->setFrame(kvxDetailInset(cg::Rect(x, y + Ph, W, A - Ph - 2), 2, 0));
  pUserTradeStockView->setFrame(kvxDetailInset(cg::Rect(x, y + A - 5, W, 20), 5, 0));
  pUserTradeStockView->setHidden(!held);

  layoutBlockRow(Pw, Ph);

  // The same r and yb as in layoutBlockRow, so change both together. With Ph at 80, r is about
  // 18.7 and the row ends 2 points above the price view's bottom.
  const double r = (Ph - 15) / 3 - 3, yb = y + Ph - r - 2, xb = x + Pw;
  btnUserStock->setFrame(cg::Rect(xb + Pw, y, 80, Ph));
  const cg::Rect I = kvxDetailInset(btnUserStock->frame(), 2, 5);
  cg::ImagePtr add = imageKvxNamed("kvxHeaderAddUserStock.png");
  // The add picture sets the frame for both states, since CheckUserStock swaps the image without a
  // new layout. A missing picture gives a zero size. The 25 points taken off the height leave room
  // for the caption.
  const double iw = add ? add->size().width : 0, ih = add ? add->size().height : 0;
  pImageView->setFrame(cg::Rect(I.origin.x + (I.size.width - iw) / 2, I.origin.y + (I.size.height - 25 - ih) / 2, iw, ih));
  lbText->setFrame(cg::Rect(I.origin.x, yb - 5, I.size.width, 18));
  CheckUserStock();

  // The holding strip sits at y + A - 5; an extra strip shown with it goes below it instead
  // of over it.
  const double extraY = y + A - 10 + (held ? 25 : 0);
  layoutKindStrips(kvxDetailInset(cg::Rect(x, extraY, W, 28), 4, 5), kvxThemeBackgroundColorAHView(-1),
                   kvxThemeHQDetailHeaderBackgroundcolor(-1));
}

// Takes the price view's size as arguments, so updateContent can place the row again for new text
// without a full layout.
void kvxUIStockDetailHeaderViewEx::layoutBlockRow(double Pw, double Ph) {
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y;
  const std::string T = nsBlockName + "  " + nsBlockRange + "  ";
  const double tw = kvxSizeWithFont(T, lbBlockInfo->font(), cg::Size(Pw, 12), cg::LineBreakMode::CharWrap).width;
  const double r = (Ph - 15) / 3 - 3, yb = y + Ph - r - 2, xb = x + Pw;
  const bool exchange = pStockInfo && kvxDetailIsExchangeStock(pStockInfo->stockType());
  lbBlockInfo->setText(T);
  lbBlockInfo->setFrame(cg::Rect(xb - 2, yb, tw + 15, r));
  SetCorner(*lbBlockInfo, kHeaderRightCorners, cg::Size(3, 3));
  lbBlockInfo->setBackgroundColor(kvxCurrentThemeIndex() != 0 ? cg::Color::rgb255(150, 150, 150)
                                                               : cg::Color::rgb255(18, 18, 18));
  // Without a block code the text is only blanks, so the label stays hidden even for an exchange
  // stock.
  lbBlockInfo->setHidden(!exchange || nsBlockCode.empty());
  pBtnBlock->setFrame(cg::Rect(xb, y, Pw, Ph));
  // Sits inside the label's right end: the label ends at xb + tw + 13 and the arrow at xb + tw +
  // 8, which is why the label is 15 wider than its text.
  imgArrow->setFrame(cg::Rect(xb - 2 + tw + 15 - 9, yb + (r - 6.5) / 2, 4, 6.5));
  pBtnBlock->setHidden(!exchange);
  imgArrow->setHidden(!exchange);
}

void kvxUIStockDetailHeaderViewEx::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // pStockInfo is used without a test below, so this call must return false when there is no
  // stock.
  if (!updateKindStrips(q)) return;
  const int32_t t = pStockInfo->stockType();
  PriceView->updateContent();
  if (QuoteView) QuoteView->updateContent();
  QuoteViewEx->updateContent();
  pUserTradeStockView->updateContent();
  if (pAHView) pAHView->updateContent();

  const uint32_t ut = static_cast<uint32_t>(t);
  // Wider than the "HSTrend" test of the layout configuration: codes ending in 0 or 14, and 16 and
  // 32, pass here too.
  if (((ut & 0xF000) == 0x1000 || ut < 70 || ut == 210 || ut == 211) && ut != 51 && ut != 52) {
    const std::string code = kvxDetailWithoutBlanks(kvxQuoteValueText(q, "Stock_IndustryCode"));
    if (code.empty()) return;  // the block row keeps what it showed
    nsBlockCode = code;
    nsBlockName = kvxQuoteValueText(q, "Stock_IndustryName");
    nsBlockRange = kvxQuoteValueText(q, "Stock_IndustryPriceRange");
    // Reuses the size initViews gave the price view, so a layout must come before the first quote.
    const cg::Rect pf = PriceView->frame();
    layoutBlockRow(pf.size.width, pf.size.height);
    // Must follow layoutBlockRow, which sets the label's visibility by its own rule. The button
    // and arrow keep the state set there.
    lbBlockInfo->setHidden(false);
  } else {
    nsBlockCode.clear();
    nsBlockName.clear();
    nsBlockRange.clear();
    lbBlockInfo->setText("    ");
  }
}

void kvxUIStockDetailHeaderViewEx::OnBtnBlock() { kvxDetailOpenBlock(nsBlockCode, nsBlockName); }

// Options have a watch list of their own, so the kind picks the list. A negative index means the
// security is not in it, which makes the tap an add; otherwise it is a removal.
void kvxUIStockDetailHeaderViewEx::OnBtnUserStock() {
  if (!pStockInfo) return;
  const ns::Dictionary d = pStockInfo->GetStockDict();
  if (kvxDetailIsOption(pStockInfo->stockType())) {
    if (kvxUserStock::IndexGGQQUserStock(d) < 0)
      kvxUserStock::AddGGQQUserStock(d);
    else
      kvxUserStock::DelGGQQUserStock(d);
  } else {
    if (kvxUserStock::IndexUserStock(d) < 0)
      kvxUserStock::AddUserStock(d);
    else
      kvxUserStock::DelUserStock(d);
  }
  // Refreshes the button directly, without waiting for a notification.
  CheckUserStock();
}

void kvxUIStockDetailHeaderViewEx::CheckUserStock() {
  // The observers are registered before these two views are made, so a call may come too early.
  if (!pImageView || !lbText) return;
  const bool in = pStockInfo && kvxDetailInWatchList(*pStockInfo);
  pImageView->setImage(imageKvxNamed(in ? "kvxHeaderDelUserStock.png" : "kvxHeaderAddUserStock.png"));
  // The caption names what a tap will do, not the present state: remove when listed, add when not.
  lbText->setText(in ? "删自选" : "加自选");
}
