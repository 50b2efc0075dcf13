/*
 * Divides a frame into a price half and a field half, with the holding row, the rate grid and the
 * strips for certain kinds below, and fills them from the shared quote dictionary. setShowKeys
 * gives the field lists, setStockInfo the security, and initViews shares out the height by
 * holding, strips and key count. On a quote, the header's updateContent lets updateKindStrips
 * decide first and then has the child views read the dictionary themselves. Field buttons are
 * found again by tag instead of being stored. Watch-list taps change the stored list, and notices
 * bring the image into line, wherever the change came from.
 */
#include "kvxUIStockDetailHeaderViewNew.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BDIUtilities.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXPriceData.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxPrivate.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserStock.h"

namespace {

kvxFuctionListObj& newHeaderSwitches() { return *kvxFuctionListObj::getShareInstance(); }

ui::LabelPtr newHeaderLabel(ui::View& parent, double size) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setFont(kvxDetailFont(size));
  // The theme's colour until a quote colours it: the placeholder "--" reads on dark themes.
  l->setTextColor(kvxThemeHQBalanceColor());
  // Text wider than its slot shrinks instead of being cut, which matters for a long price at size
  // 43.
  l->setAdjustsFontSizeToFitWidth(true);
  l->setTextAlignment(cg::TextAlignment::Center);
  parent.addSubview(l);
  return l;
}

// The tag is how kvxQuoteViewNew finds the button again among its subviews, so it must be unique
// within the parent.
ui::ButtonPtr newHeaderButton(ui::View& parent, const std::string& title, int64_t tag) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setBackgroundColor(cg::Color::clear());
  b->titleLabel()->setFont(kvxDetailFont(14));
  b->setTitle(title, ui::ControlStateNormal);
  b->setTag(tag);
  parent.addSubview(b);
  return b;
}

bool newHeaderIsRepo(const kvxStockInfo& s) { return kvxIsRepoCode(s.stockCode(), s.stockType()) != 0; }

}  // namespace

// resumeTime is used for flag 98 only: "13:15" gives "熔断至13:15". Any flag not listed, 0 included,
// reads as a plain halt, so callers decide beforehand whether a status is to be shown.
std::string kvxDetailStatusText(int64_t flag, const std::string& resumeTime) {
  switch (flag) {
    case 4: return "波段性中断";
    case 99: return "熔断至闭市";
    case 98: return "熔断至" + resumeTime;
    default: return "停牌";
  }
}

void kvxDetailToggleWatchList(const kvxStockInfo& stock) {
  std::string market;
  // Without the menu the market name stays empty and the event is still sent.
  if (auto menu = KVXInitReportMarketMenu::getShareInstance()) market = menu->GetMarketNameByType(stock.stockType());
  // Read once, before the list changes. The event id and the branch below both depend on it, so a
  // stock already in the list is reported as cancelled and then removed; reading it again after
  // the change would give the opposite answer.
  const bool in = kvxDetailInWatchList(stock);
  ns::Dictionary params{{"name", ns::Value(stock.stockName())},
                        {"iid", ns::Value(stock.stockCode())},
                        {"market_id", ns::Value(market)}};
  BDIUtilities::shareInstance().sendBDIEvent(
      "MEvent", ns::Dictionary{{"id", ns::Value(in ? "hangqing_cancel_optional" : "hangqing_join_optional")},
                               {"params", ns::Value(std::move(params))}});
  const ns::Dictionary d = stock.GetStockDict();
  // Options live in a list of their own, so the kind picks the pair of calls.
  if (kvxDetailIsOption(stock.stockType())) {
    if (in)
      kvxUserStock::DelGGQQUserStock(d);
    else
      kvxUserStock::AddGGQQUserStock(d);
  } else {
    if (in)
      kvxUserStock::DelUserStock(d);
    else
      kvxUserStock::AddUserStock(d);
  }
}

// --- kvxPriceViewNew ---

kvxPriceViewNew::~kvxPriceViewNew() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// The views are built here and not in a constructor because buildViews() calls shared_from_this(),
// which needs a shared_ptr that already owns the object.
void kvxPriceViewNew::initdata() {
  kvxHqBaseView::initdata();
  buildViews();
}

void kvxPriceViewNew::buildViews() {
  // lbPrice marks the views as built. initdata, setFrame and setPStockInfo all call this, and only
  // the first call does the work.
  if (lbPrice) return;
  // Added before the labels so that it lies behind them; the price flash colours this view.
  pViewBack = std::make_shared<ui::View>();
  pViewBack->setUserInteractionEnabled(false);
  pViewBack->setBackgroundColor(cg::Color::clear());
  addSubview(pViewBack);
  lbPrice = newHeaderLabel(*this, 43);
  lbPrice->setText("--");
  lbRatio = newHeaderLabel(*this, 18);
  lbRange = newHeaderLabel(*this, 18);
  lbRatio->setText("--");
  lbRange->setText("--");
  lbStatus = newHeaderLabel(*this, 18);
  lbStatus->setText("停牌");
  lbStatus->setHidden(true);
  pBtnUserStock = ui::Button::buttonWithType(ui::ButtonType::Custom);
  pBtnUserStock->setBackgroundColor(cg::Color::clear());
  pBtnUserStock->addTarget(this, [this](ui::Control&, const ui::Event*) { OnUserStock(); }, ui::ControlEventTouchUpInside);
  addSubview(pBtnUserStock);
  pImageView = std::make_shared<ui::ImageView>();
  // The image is added after the button and lies over it, so it must let touches through for the
  // button to receive them.
  pImageView->setUserInteractionEnabled(false);
  addSubview(pImageView);
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.removeObserver(this);
  // The notification centre keeps the callback. A strong pointer in it would keep the view alive,
  // and the destructor that removes the observer would never run.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  auto check = [weak](const ns::Notification&) {
    if (auto v = weak.lock()) static_cast<kvxPriceViewNew&>(*v).CheckUserStock();
  };
  nc.addObserver(this, check, "kvxUserStock");
  nc.addObserver(this, check, "kvxGGQQUserStock");
  CheckUserStock();
}

void kvxPriceViewNew::setFrame(const cg::Rect& frame) {
  // An empty or null frame is ignored and the earlier layout stays.
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  buildViews();
  const double w = bounds().size.width, h = bounds().size.height;
  const double bw = bShowUserStock ? 40 : 0, m = bShowUserStock ? 4 : 6;
  // For 187.5 by 132 with the button shown, a = 187.5 - 4 - 40 = 143.5 and b = 120. The price is
  // 80 high from y = 2, and the row below starts at 84 and is 38 high. The change spans x 2 to
  // 65.75 and the percent 79.75 to 143.5.
  const double a = w - m - bw, b = h - 12;
  lbPrice->setFrame(cg::Rect(2, 2, a, 2 * b / 3));
  // A gap between the change and its percent: long option figures shrink to their halves and
  // would otherwise run together.
  const double gap = 8;
  lbRatio->setFrame(cg::Rect(2, 2 * b / 3 + 4, a / 2 - gap, b / 3 - 2));
  lbRange->setFrame(cg::Rect(a / 2 + gap, 2 * b / 3 + 4, a / 2 - gap, b / 3 - 2));
  // The status uses the same row as change and percent, across the full width, so updateContent
  // must never show both.
  lbStatus->setFrame(cg::Rect(2, 2 * b / 3 + 4, a + bw, b / 3 - 2));
  pBtnUserStock->setFrame(cg::Rect(a + 4, 2, bw, b));
  pBtnUserStock->setHidden(!bShowUserStock);
  // The frame takes the image's own size, centred across the button and beside the price. A
  // missing image gives a zero size.
  cg::ImagePtr img = pImageView->image();
  const double iw = img ? img->size().width : 0, ih = img ? img->size().height : 0;
  pImageView->setFrame(cg::Rect(a + 4 + (bw - iw) / 2, (2 * b / 3 - ih) / 2 + 2, iw, ih));
  pImageView->setHidden(!bShowUserStock);
  // The width is capped at the view's own; with the button shown the cap applies from a width of
  // 56 upwards.
  pViewBack->setFrame(cg::Rect(2, 2, std::min(w, 1.5 * a + bw - 2), b));
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  lbStatus->setTextColor(kvxThemeHQBalanceColor());
}

void kvxPriceViewNew::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  // Picks up a changed theme, but leaves the orange of a halt in place while the flag is positive.
  if (lbStatus && nStockFlag <= 0) lbStatus->setTextColor(kvxThemeHQBalanceColor());
}

void kvxPriceViewNew::setBShowUserStock(bool show) {
  bShowUserStock = show;
  // Setting the same frame again redoes the layout with or without the button column. Before the
  // first real frame this does nothing, and the flag is read when that frame arrives.
  const cg::Rect f = frame();
  setFrame(f);
}

void kvxPriceViewNew::setPStockInfo(const kvxStockInfoPtr& stock) {
  buildViews();
  const std::string earlier = pStockInfo ? pStockInfo->stockCode() : std::string();
  pStockInfo = stock;
  // Codes are compared without regard to case. Going back to "--" also keeps the new security's
  // first price from flashing, because updateContent animates only when the label held something
  // else; otherwise it would be measured against the former security's price.
  if (!earlier.empty() && !ns::equalsIgnoreCase(earlier, stock ? stock->stockCode() : std::string()))
    for (auto* l : {lbPrice.get(), lbRatio.get(), lbRange.get()}) {
      l->setText("--");
      l->setTextColor(kvxThemeHQBalanceColor());
    }
  CheckUserStock();
}

void kvxPriceViewNew::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  // The dictionary is shared, so it may hold another security's quote. Everything below, the use
  // of pStockInfo for the key included, depends on this check having passed.
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get())) return;
  nStockFlag = ns::textIntegerValue(kvxQuoteValueText(q, "Stock_Flag"));
  // Status and change figures share one row: flag 0 shows change and percent, any other flag shows
  // the status in their place.
  lbStatus->setHidden(nStockFlag == 0);
  if (nStockFlag > 0) {
    lbStatus->setText(kvxDetailStatusText(nStockFlag, kvxQuoteValueText(q, "Stock_RDTime")));
    lbStatus->setTextColor(cg::Color::rgb255(255, 127, 0));
  }
  lbRatio->setHidden(nStockFlag != 0);
  lbRange->setHidden(nStockFlag != 0);

  std::string price = kvxQuoteValueText(q, "Stock_NewPrice");
  // A halted security may have no price today, so the previous close stands in for the
  // placeholder.
  if (!lbStatus->isHidden() && price == "--") price = kvxQuoteValueText(q, "Stock_YesTodayPrice");
  char key[96];
  // Code and kind run together: "600001" with kind 0x1101, which is 4353, gives "6000014353". The
  // kind keeps securities apart that have the same code.
  std::snprintf(key, sizeof key, "%s%d", pStockInfo->stockCode().c_str(), pStockInfo->stockType());
  // Written (a file written and synced) only when the kept price is another.
  auto defaults = ns::UserDefaults::standardUserDefaults();
  if (const ns::Value kept = defaults->objectForKey(key); !kept.isText() || kept.text() != price)
    defaults->setObject(ns::Value(price), key);

  const cg::Color priceColour = kvxQuoteValueColor(q, "Stock_NewPrice").value_or(kvxThemeHQBalanceColor());
  // The label itself remembers the last price. A move from 10.40 to 10.50 flashes in the up
  // colour, while a first price after "--" or an unchanged one does not flash.
  const std::string before = lbPrice->text();
  if (price != before && before != "--") {
    const cg::Color c =
        ns::textDoubleValue(price) > ns::textDoubleValue(before) ? kvxThemeHQUpColor() : kvxThemeHQDownColor();
    pViewBack->setBackgroundColor(c.withAlpha(0.1));
    // The animation can end after the view is gone, so the completion holds it weakly and gives up
    // if it cannot be locked.
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animate(
        0.5,
        [this, c] {
          lbPrice->setTextColor(cg::Color::white());
          pViewBack->setBackgroundColor(c.withAlpha(0.5));
        },
        [weak, c](bool) {
          auto v = weak.lock();
          if (!v) return;
          auto& self = static_cast<kvxPriceViewNew&>(*v);
          self.pViewBack->setBackgroundColor(c.withAlpha(0));
          // The colour is read afresh, since another quote may have arrived during the half
          // second. If the dictionary has moved to another security by then, the text colour is
          // left alone.
          const cg::Color end = kvxQuoteValueColor(KVXPriceData::stockDic(), "Stock_NewPrice").value_or(kvxThemeHQBalanceColor());
          if (kvxDetailQuoteIsOf(KVXPriceData::stockDic(), self.pStockInfo.get())) self.lbPrice->setTextColor(end);
        });
  }
  lbPrice->setText(price);
  lbPrice->setTextColor(priceColour);
  lbRatio->setText(kvxQuoteValueText(q, "Stock_UpDown"));
  lbRange->setText(kvxQuoteValueText(q, "Stock_PriceRange"));
  // A field without a colour of its own keeps the colour it had.
  if (auto c = kvxQuoteValueColor(q, "Stock_UpDown")) lbRatio->setTextColor(*c);
  if (auto c = kvxQuoteValueColor(q, "Stock_PriceRange")) lbRange->setTextColor(*c);
  lbRatio->setTextAlignment(cg::TextAlignment::Center);
  lbRange->setTextAlignment(cg::TextAlignment::Center);
}

void kvxPriceViewNew::OnUserStock() {
  if (!pStockInfo) return;
  kvxDetailToggleWatchList(*pStockInfo);
  // The observers react to the list's notices as well; this call makes the image right by the time
  // the tap handler returns.
  CheckUserStock();
}

void kvxPriceViewNew::CheckUserStock() {
  // Can be reached before the views exist. With no security the image is the one for adding. Only
  // the image changes here, so its frame stays as the last setFrame computed it from the image of
  // that time.
  if (!pImageView) return;
  const bool in = pStockInfo && kvxDetailInWatchList(*pStockInfo);
  pImageView->setImage(imageKvxNamed(in ? "KVXNavDelStock.png" : "KVXNavAddStock.png"));
}

// --- kvxQuoteViewNew ---

ui::ButtonPtr kvxQuoteViewNew::titleButton(size_t i) const {
  // A null result means the button has not been made yet, which is how initViews decides to create
  // it. Titles are spaced by 10, values by 1000 and hit areas by 1. The three tag series must not
  // meet, because all are buttons and the first match is returned.
  for (const auto& v : subviews())
    if (v->tag() == kTitleTag + 10 * static_cast<int64_t>(i)) return std::dynamic_pointer_cast<ui::Button>(v);
  return nullptr;
}
ui::ButtonPtr kvxQuoteViewNew::valueButton(size_t i) const {
  for (const auto& v : subviews())
    if (v->tag() == kValueTag + 1000 * static_cast<int64_t>(i)) return std::dynamic_pointer_cast<ui::Button>(v);
  return nullptr;
}
ui::ButtonPtr kvxQuoteViewNew::hitButton(size_t i) const {
  for (const auto& v : subviews())
    if (v->tag() == kHitTag + static_cast<int64_t>(i)) return std::dynamic_pointer_cast<ui::Button>(v);
  return nullptr;
}
ui::ImageViewPtr kvxQuoteViewNew::arrowOf(size_t i) const {
  auto hit = hitButton(i);
  if (!hit) return nullptr;
  // The arrow has no tag; the first image view inside the hit button is taken for it.
  for (const auto& v : hit->subviews())
    if (auto img = std::dynamic_pointer_cast<ui::ImageView>(v)) return img;
  return nullptr;
}

void kvxQuoteViewNew::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  // Every layout pass places the buttons again, so a new size needs no other call.
  initViews();
}

void kvxQuoteViewNew::initViews() {
  if (ayKeys.empty()) return;
  const double w = bounds().size.width, h = bounds().size.height;
  const bool oneColumn = nShowType == 1;
  const double margin = oneColumn ? 10 : 6, cw = oneColumn ? w : w / 2;
  // The height is shared between two rows: four fields in two columns, or two in one. For 187.5 by
  // 132 in two columns, rh = (132 - 8 - 12) / 2 = 56. Field 3 is column 1, row 1, so top = 62, its
  // title lies at x 93.75, y 64 and its value at y 92, each 28 high.
  const double rh = (h - 8 - 2 * margin) / 2, half = rh / 2;
  for (size_t i = 0; i < ayKeys.size(); ++i) {
    const int64_t c = oneColumn ? 0 : static_cast<int64_t>(i % 2), r = oneColumn ? static_cast<int64_t>(i) : static_cast<int64_t>(i / 2);
    const double top = margin + rh * static_cast<double>(r), x = cw * static_cast<double>(c);
    auto title = titleButton(i);
    if (!title) {
      // Created without text; updateContent supplies the title, since for the industry field it
      // comes from the quote.
      title = newHeaderButton(*this, "", kTitleTag + 10 * static_cast<int64_t>(i));
      title->setTitleColor(kvxHQTextColorOfTitle(-1), ui::ControlStateNormal);
    }
    auto value = valueButton(i);
    if (!value) {
      value = newHeaderButton(*this, "--", kValueTag + 1000 * static_cast<int64_t>(i));
      value->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    }
    auto hit = hitButton(i);
    if (!hit) {
      // Made after the title and the value so that it lies above them and gets the tap.
      hit = newHeaderButton(*this, "", kHitTag + static_cast<int64_t>(i));
      // The handler keeps the tag by value, and OnButtonClick works out the field from it.
      const int64_t tag = hit->tag();
      hit->addTarget(this, [this, tag](ui::Control&, const ui::Event*) { OnButtonClick(tag); },
                     ui::ControlEventTouchUpInside);
      auto arrow = std::make_shared<ui::ImageView>();
      arrow->setImage(imageKvxNamed("kvxArrowBlockMore.png"));
      arrow->setUserInteractionEnabled(false);
      arrow->setHidden(true);
      hit->addSubview(arrow);
      // Stays hidden until a quote names an industry, so ordinary fields never respond to taps.
      hit->setHidden(true);
    }
    if (oneColumn) {
      title->setFrame(cg::Rect(0, top + 2, w / 3 - 5, rh));
      title->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
      title->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
      value->setFrame(cg::Rect(w / 3 + 5, top + 2, 2 * w / 3, rh));
    } else {
      const double rr = static_cast<double>(r);
      title->setFrame(cg::Rect(cw * static_cast<double>(c), top + 2 * rr, cw, half));
      title->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
      title->contentVerticalAlignment = ui::ContentVerticalAlignment::Top;
      value->setFrame(cg::Rect(cw * static_cast<double>(c), top + 2 * rr + half, cw, half));
    }
    hit->setFrame(cg::Rect(x + 5, top - 1, cw - 10, rh - 2));
  }
}

void kvxQuoteViewNew::setAyKeys(const ns::Array& keys) {
  ayKeys = keys;
  initViews();
}

void kvxQuoteViewNew::setPStockInfo(const kvxStockInfoPtr& stock) {
  const int32_t kind = stock ? stock->stockType() : 0;
  // Another kind throws away all buttons, and initViews below makes new ones with "--". Within one
  // kind the buttons are reused and keep their texts until the next quote. No security counts as
  // kind 0.
  if (kind != nLastStockType) {
    // A copy, because removing a view changes the list being walked.
    const std::vector<ui::ViewPtr> all = subviews();
    for (const auto& v : all) v->removeFromSuperview();
  }
  nLastStockType = kind;
  pStockInfo = stock;
  initViews();
}

void kvxQuoteViewNew::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get()) || ayKeys.empty()) return;
  for (size_t i = 0; i < ayKeys.size(); ++i) {
    const ns::Dictionary* e = ayKeys[i].ifDictionary();
    auto title = titleButton(i), value = valueButton(i), hit = hitButton(i);
    // Skips an entry that is not a dictionary and one whose buttons have not been laid out yet;
    // the others are still filled.
    if (!e || !title || !value || !hit) continue;
    const std::string key = e->get("keyname").stringValue(), name = e->get("name").stringValue();
    value->setTitle(kvxQuoteValueText(q, key), ui::ControlStateNormal);
    if (auto c = kvxQuoteValueColor(q, key)) value->setTitleColor(*c, ui::ControlStateNormal);
    // An entry with this name is a marker, not a caption: its title is the quote's industry name,
    // and it alone gets the tap area and the arrow.
    if (name != "Stock_IndustryName") {
      title->setTitle(name, ui::ControlStateNormal);
      continue;
    }
    const std::string industry = kvxQuoteValueText(q, "Stock_IndustryName");
    title->setTitle(industry, ui::ControlStateNormal);
    hit->setHidden(industry.empty());
    auto arrow = arrowOf(i);
    if (!arrow) continue;
    arrow->setHidden(industry.empty());
    const cg::Rect hb = hit->bounds();
    const double tw = kvxSizeWithFont(industry, hit->titleLabel()->font()).width;
    // The title is centred, so its right end is at (width + text) / 2, and the arrow follows 3
    // points later. With width 83.75 and text 40 that is 64.875. Text 80 wide would give 84.875,
    // beyond the edge, so the arrow moves back to 75.75.
    double ax = (hb.size.width + tw) / 2 + 3;
    if (ax >= hb.size.width) ax = hb.size.width - 8;
    arrow->setFrame(cg::Rect(ax, (hb.size.height - 10) / 2, 6, 10));
  }
  // Cleared first, so a quote without an industry leaves no earlier block behind for a tap to
  // open.
  nsBlockCode.clear();
  nsBlockName.clear();
  if (std::string c = kvxQuoteValueText(q, "Stock_IndustryCode"); !c.empty()) nsBlockCode = c;
  if (std::string n = kvxQuoteValueText(q, "Stock_IndustryName"); !n.empty()) nsBlockName = n;
}

void kvxQuoteViewNew::OnButtonClick(int64_t tag) {
  // Undoes the tag given in initViews. The range check covers a key list that has become shorter
  // since the button was made.
  const int64_t i = tag - kHitTag;
  if (i < 0 || i >= static_cast<int64_t>(ayKeys.size())) return;
  const ns::Dictionary* e = ayKeys[static_cast<size_t>(i)].ifDictionary();
  if (!e || e->get("name").stringValue() != "Stock_IndustryName") return;
  kvxDetailOpenBlock(nsBlockCode, nsBlockName);
}

// --- kvxUIStockDetailHeaderViewNew ---

void kvxUIStockDetailHeaderViewNew::initdata() {
  kvxDetailHeaderBase::initdata();
  if (!tapGesture) {
    tapGesture = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer&) {});
    addGestureRecognizer(tapGesture);
  }
  // Each child is made only if absent, so running this again adds no second copy.
  if (!PriceView) {
    PriceView = kvxHqBaseView::create<kvxPriceViewNew>();
    addSubview(PriceView);
  }
  if (!QuoteView) {
    QuoteView = kvxHqBaseView::create<kvxQuoteViewNew>();
    addSubview(QuoteView);
  }
  if (!pUserTradeStockView) {
    pUserTradeStockView = kvxHqBaseView::create<kvxUserTradeStockViewNew>();
    pUserTradeStockView->setHidden(true);
    addSubview(pUserTradeStockView);
  }
  if (!QuoteViewEx) {
    QuoteViewEx = kvxHqBaseView::create<KVXReportRateDetailView>();
    // initViews and HeightFor allow 40 points for every four keys, so this 4 has to change
    // together with theirs.
    QuoteViewEx->setNNumberOfRow(4);
    QuoteViewEx->setNShowType(1);
    QuoteViewEx->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
    addSubview(QuoteViewEx);
  }
}

double kvxUIStockDetailHeaderViewNew::HeightFor(double priceArea, bool held, size_t n, int dueStrips) {
  // The reverse of the division in initViews, and both must use the same amounts. A price area of
  // 120 with a holding, six keys and one strip needs 120 + 25 + 29 + 2 * 40 = 254; initViews takes
  // the same parts from 254 and gets 120 back.
  return priceArea + (held ? 25 : 0) + 29.0 * dueStrips + 40.0 * static_cast<double>((n + 3) / 4);
}

void kvxUIStockDetailHeaderViewNew::initViews() {
  const cg::Rect bd = bounds();
  const double x = bd.origin.x, y = bd.origin.y, W = bd.size.width, H = bd.size.height;
  auto& sw = newHeaderSwitches();
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const bool held = pStockInfo && kvxJYLoginInfo::IsTradeStockInfo(pStockInfo->stockCode());
  const bool transfer = kvxDetailIsThirdBoard(kind), option = kvxDetailIsOption(kind);
  const bool repo = pStockInfo && newHeaderIsRepo(*pStockInfo);
  double avail = held ? H - 25 : H;
  // Each strip that applies to the security and is switched on costs the upper band 29 points.
  // bIsAHStock belongs to this sum, so the band is right only if the layout runs again after that
  // flag changes.
  for (bool due : {bIsAHStock && sw.bShowAH(), transfer && sw.bShowGZ(), option && sw.bShowGGQQBDStock(),
                   repo && sw.bShowZYHG()})
    if (due) avail -= 29;
  const size_t n = ayExchangeKeys.size();
  const double rows = static_cast<double>((n + 3) / 4), gridH = 40 * rows;
  avail -= gridH;

  PriceView->setFrame(cg::Rect(0, 0, W / 2, avail));
  QuoteView->setFrame(cg::Rect(x + W / 2, y, W / 2, avail));
  // Starts 5 points above the end of the band. With avail = 120 and y = 0 it covers 115 to 135.
  pUserTradeStockView->setFrame(cg::Rect(x + 5, y + avail - 5, W - 10, 20));
  pUserTradeStockView->setHidden(!held);
  // The grid follows the holding, or takes its place when there is none: 135 or 115 in that
  // example. With two rows after a holding it ends at 215, and the strip covers 222 to 242 of the
  // 254.
  const double t = held ? pUserTradeStockView->frame().maxY() : y + avail - 5;
  QuoteViewEx->setFrame(cg::Rect(x, t, W, gridH));
  QuoteViewEx->setHidden(rows == 0);

  const cg::Rect strip(x + 5, t + gridH + 7, W - 10, 20);
  const cg::Color back = kvxThemeHQDetailHeaderBackgroundcolor(-1);
  layoutKindStrips(strip, back, back);
  if (sw.bShowZYHG()) {
    if (!pZYHGStockView) {
      pZYHGStockView = kvxHqBaseView::create<KVXZYHGStockView>();
      pZYHGStockView->setBackgroundColor(back);
      // The strip is first made during a layout, often after setStockInfo has run, so it takes the
      // current security here; later ones reach it through setStockInfo.
      pZYHGStockView->pStockInfo = pStockInfo;
      addSubview(pZYHGStockView);
    }
    pZYHGStockView->setFrame(strip);
    pZYHGStockView->setHidden(!repo);
  }
}

void kvxUIStockDetailHeaderViewNew::setShowKeys(const ns::Array& keys, const ns::Array& exchangeKeys,
                                                const std::string& stockType) {
  // The type stands for its field lists: the same type again, in any letter case, returns before
  // the new lists are looked at. An empty type skips this test, so the lists are always taken and
  // the stored type stays.
  if (!stockType.empty()) {
    const bool same = !nsStockType.empty() && ns::equalsIgnoreCase(nsStockType, stockType);
    nsStockType = stockType;
    if (same) return;
  }
  ayKeys = keys;
  // The number of these keys sets the grid's height, which initViews works out at its next run.
  ayExchangeKeys = exchangeKeys;
  QuoteView->setAyKeys(ayKeys);
  QuoteViewEx->setShowKeys(ayExchangeKeys, stockType);
}

void kvxUIStockDetailHeaderViewNew::setQuoteShowType(int64_t t) { QuoteView->setNShowType(t); }

void kvxUIStockDetailHeaderViewNew::setBShowUserStock(bool show) {
  bShowUserStock = show;
  PriceView->setBShowUserStock(show);
}

// Hands the security to the children; the request argument is not used here.
void kvxUIStockDetailHeaderViewNew::setStockInfo(const kvxStockInfoPtr& stock, bool /*request*/) {
  pStockInfo = stock;
  PriceView->setPStockInfo(stock);
  // Keys go in before the security, because a change of kind makes QuoteView rebuild its buttons
  // from the keys it holds.
  QuoteView->setAyKeys(ayKeys);
  QuoteView->setPStockInfo(stock);
  QuoteViewEx->setShowKeys(ayExchangeKeys, nsStockType);
  QuoteViewEx->setPStockInfo(stock);
  pUserTradeStockView->pStockInfo = stock;
  setKindStripsStock(stock);
  // The repo strip exists only once a layout has run with its switch on. Its visibility is settled
  // at once, without waiting for the next layout.
  if (pZYHGStockView) {
    pZYHGStockView->pStockInfo = stock;
    pZYHGStockView->setHidden(!(stock && newHeaderIsRepo(*stock)));
  }
}

void kvxUIStockDetailHeaderViewNew::updateContent() {
  // A false result ends the update before any of the children below is touched, and the use of
  // pStockInfo in the last line relies on that.
  if (!updateKindStrips(KVXPriceData::stockDic())) return;
  auto& sw = newHeaderSwitches();
  PriceView->updateContent();
  QuoteView->updateContent();
  QuoteViewEx->updateContent();
  pUserTradeStockView->updateContent();
  if (pAHView) pAHView->updateContent();
  // The switch is asked again, so a strip made earlier is no longer filled once the feature is
  // off.
  if (sw.bShowZYHG() && pZYHGStockView && newHeaderIsRepo(*pStockInfo)) pZYHGStockView->updateContent();
}
