/*
 * Picks a field list for a security, builds a title button and a value button per field, and fills
 * them from the shared quote dictionary. ayData and ayKeys are parallel lists set by fillByKind or
 * setShowKeys; initViews turns them into titles_, values_ and lines_ in the same order, and
 * updateContent writes texts and colours by index. A change of kind or a new host list drops the
 * old cells, and new ones show "--" until the next updateContent. That call also decides
 * bIsAHStock, so it has to come before GetNeedHeight can count the A/H strip.
 */
#include "KVXReportRateDetailView.h"

#include <algorithm>
#include <cmath>

#include "KVXPriceData.h"
#include "KVXUIAHStockView.h"
#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxOptionBDStockView.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "ui/Layer.h"
#include "ui/Window.h"

namespace {

using RateField = KVXReportRateDetailView::Field;

// Entries fill the grid from left to right, then downwards, so reordering a list moves cells on
// screen.
const std::vector<RateField> kRateHKFields = {
    {"现量", "Stock_NowVolume"},    {"总量", "Stock_TradingVolume"}, {"均价", "Stock_AveragePrice"},
    {"量比", "Stock_VolumeRatio"},  {"今开", "Stock_StartPrice"},    {"昨收", "Stock_YesTodayPrice"},
    {"最高", "Stock_MaxPrice"},     {"最低", "Stock_MinPrice"},      {"委比", "Stock_WRange"},
    {"委差", "Stock_WCha"},         {"涨幅", "Stock_PriceRange"},    {"涨跌", "Stock_UpDown"}};
const std::vector<RateField> kRateHKShortFields = {
    {"最高", "Stock_MaxPrice"}, {"最低", "Stock_MinPrice"}, {"今开", "Stock_StartPrice"}, {"昨收", "Stock_YesTodayPrice"}};
const std::vector<RateField> kRateBreadthFields = {
    {"上涨数", "Stock_UpStocks"}, {"下跌数", "Stock_DownStocks"}, {"平盘数", "Stock_FlatStocks"}};
const std::vector<RateField> kRateFuturesFields = {
    {"最高", "Stock_MaxPrice"}, {"最低", "Stock_MinPrice"}, {"日增", "Stock_DayADD"},
    {"委比", "Stock_WRange"},   {"委差", "Stock_WCha"},     {"内盘", "Stock_NeiPan"},
    {"买价", "Stock_Buy1"},     {"卖价", "Stock_Sell1"},    {"外盘", "Stock_WaiPan"}};
const std::vector<RateField> kRateOuterFields = {
    {"现量", "Stock_NowVolume"},  {"总量", "Stock_TradingVolume"}, {"最高", "Stock_MaxPrice"},
    {"最低", "Stock_MinPrice"},   {"今开", "Stock_StartPrice"},    {"昨收", "Stock_YesTodayPrice"},
    {"涨幅", "Stock_PriceRange"}, {"涨跌", "Stock_UpDown"}};
const std::vector<RateField> kRateIndexFields = {
    {"成交额", "Stock_TransactionAmount"}, {"涨家数", "Stock_UpStocks"}, {"跌家数", "Stock_DownStocks"},
    {"平家数", "Stock_FlatStocks"},        {"最高", "Stock_MaxPrice"},   {"最低", "Stock_MinPrice"},
    {"今开", "Stock_StartPrice"},          {"昨收", "Stock_YesTodayPrice"}};
// "Optipn_YJL" is the display dictionary's own spelling.
const std::vector<RateField> kRateOptionFields = {
    {"行权方式", "Option_Type"},       {"期权种类", "Option_Kind"},  {"行权价格", "Option_XQPrice"},
    {"到期日", "Option_XQDate"},       {"剩余天数", "Option_RemaindDate"}, {"内在价值", "Option_NZJZ"},
    {"时间价值", "Option_SJJZ"},       {"溢价率", "Optipn_YJL"},     {"杠杆比率", "Option_GGBL"},
    {"合约单位", "Option_Unit"},       {"隐含波动率", "Option_BDL"}, {"Delta", "Option_Delta"},
    {"Gamma", "Option_Gamma"},         {"Rho", "Option_Rho"},        {"Theta", "Option_Theta"},
    {"Vega", "Option_Vega"}};
const std::vector<RateField> kRateStockFields = {
    {"最高", "Stock_MaxPrice"},          {"最低", "Stock_MinPrice"},        {"换手", "Stock_HuanShou"},
    {"成交额", "Stock_TransactionAmount"}, {"内盘", "Stock_NeiPan"},        {"外盘", "Stock_WaiPan"},
    {"量比", "Stock_VolumeRatio"},       {"成交量", "Stock_TradingVolume"}, {"市盈率", "Stock_PE"},
    {"市净率", "Stock_SJL"},             {"流通市值", "Stock_LiuTongPanMoney"}, {"总市值", "Stock_ZongGuBenMoney"}};

// Fetched again at each use, so a changed switch takes effect at the next layout, update or height
// query.
kvxFuctionListObj& rateSwitches() { return *kvxFuctionListObj::getShareInstance(); }

// The title the kind lists give a display key; empty when none does.
std::string rateTitleOfKey(const std::string& key) {
  // The first list holding the key decides, which matters where titles differ: Stock_TradingVolume
  // becomes "成交量" from the stock list, not "总量" from the Hong Kong one. The short Hong Kong list
  // can be left out because the full one has its keys with the same titles.
  for (const auto* list : {&kRateStockFields, &kRateIndexFields, &kRateHKFields, &kRateFuturesFields,
                           &kRateOuterFields, &kRateOptionFields, &kRateBreadthFields})
    for (const auto& f : *list)
      if (key == f.key) return f.name;
  return std::string();
}

// Both halves of a cell are buttons, so a tap on either reaches OnTap. Text shrinks to fit because
// the cell width follows from the view width and the cells per row, not from the text.
ui::ButtonPtr rateCellButton(const std::string& title, const cg::Font& font) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setBackgroundColor(cg::Color::clear());
  b->titleLabel()->setFont(font);
  b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  b->setTitle(title, ui::ControlStateNormal);
  return b;
}

// Takes no touches, so a line lying over a cell does not swallow a tap.
ui::ViewPtr rateHairline() {
  auto v = std::make_shared<ui::View>();
  v->setUserInteractionEnabled(false);
  return v;
}

}  // namespace

// The order of the tests is part of the result: 0x2301 with blockReport set still gets the short
// Hong Kong list, while 0x4101 with it set gets the breadth fields instead of the futures ones.
std::vector<RateField> KVXReportRateDetailView::FieldsForKind(int32_t kind, bool blockReport) {
  // Only the low 16 bits classify. The later t >> 8 comparison relies on the higher bits being
  // cleared here.
  const uint32_t t = static_cast<uint32_t>(kind) & 0xFFFF;
  const bool hk = (t >= 110 && t <= 112) || (t & 0xF000) == 0x2000;
  // 110 to 112 are 0x6E to 0x70 and have no 0x300 bits, so they take the long list.
  if (hk) return (t & 0x0F00) == 0x0300 ? kRateHKShortFields : kRateHKFields;
  if ((t & 0xFFF0) == 0x4660 || blockReport) return kRateBreadthFields;
  // Sub-kind 0x600 is kept out: 0x4601 then fails the later tests as well and ends with the stock
  // list.
  if ((t & 0x0F00) != 0x0600 && ((t >= 70 && t <= 79) || (t & 0xF000) == 0x4000)) return kRateFuturesFields;
  if ((t >= 90 && t <= 109) || (t & 0xF000) == 0x5000) return kRateOuterFields;
  const uint32_t low = t & 0xF;
  // 0x1100 and 0x120E are indexes by their last hex digit, 0x1101 is not. 0x1000 has a zero
  // sub-kind, so it falls through to the stock list.
  if (t == 16 || t == 32 || ((t & 0xF000) == 0x1000 && (t & 0x0F00) != 0 && (low == 0 || low == 0xE)))
    return kRateIndexFields;
  if ((t >> 8) == 0x61) return kRateOptionFields;
  return kRateStockFields;
}

void KVXReportRateDetailView::initdata() {
  kvxHqBaseView::initdata();
  // Registered under this class's name, which is what makes the static_cast valid. A call without
  // arguments passes null on.
  kvxRegisterSelector(className(), "kvxSetOptionBDStock:", [](ns::Object& self, const ns::Array& a) {
    static_cast<KVXReportRateDetailView&>(self).kvxSetOptionBDStock(a.size() ? a.at(0).objectAs<kvxStockInfo>() : nullptr);
    return ns::Value();
  });
  kvxRegisterSelector(className(), "setOptionBDStock:", [](ns::Object& self, const ns::Array& a) {
    static_cast<KVXReportRateDetailView&>(self).setOptionBDStock(a.size() ? a.at(0).objectAs<kvxStockInfo>() : nullptr);
    return ns::Value();
  });
}

// Empties the three cell vectors together: initViews grows them by the size of titles_ alone and
// reads lines_ at 2 * i, so a leftover in one would pair lines with the wrong cells. ayData and
// ayKeys stay as they are.
void KVXReportRateDetailView::removeCells() {
  for (auto* list : {&titles_, &values_}) {
    for (auto& b : *list) b->removeFromSuperview();
    list->clear();
  }
  for (auto& l : lines_) l->removeFromSuperview();
  lines_.clear();
  // Whatever else a host added goes too; the strips stay.
  const std::vector<ui::ViewPtr> all = subviews();
  // Walks a copy, since removing a view changes the list of subviews.
  for (const auto& v : all) {
    ui::View* raw = v.get();
    if (raw == pAHView.get() || raw == pSBStockView.get() || raw == pBDStockView.get()) continue;
    if (raw == pBottomLine_.get() || raw == pSepLine_.get()) continue;
    v->removeFromSuperview();
  }
}

// Rebuilds both lists together, so index i means the same field in each. Without a security the
// kind counts as 0, which gives the stock list.
void KVXReportRateDetailView::fillByKind() {
  ayData.clear();
  ayKeys.clear();
  for (const auto& f : FieldsForKind(pStockInfo ? pStockInfo->stockType() : 0, bBlockReportHeader)) {
    ayData.emplace_back(f.name);
    ayKeys.emplace_back(f.key);
  }
}

void KVXReportRateDetailView::setPStockInfo(const kvxStockInfoPtr& stock) {
  if (!stock) return;
  // hasStock_ ensures that the first security given here is applied even if pStockInfo already
  // held an equal one.
  if (pStockInfo && hasStock_ && ns::equalsIgnoreCase(pStockInfo->stockCode(), stock->stockCode()) &&
      pStockInfo->stockType() == stock->stockType())
    return;
  // Has to be compared before pStockInfo is replaced. Another code of the same kind keeps its
  // buttons, and their old values stay until updateContent.
  const bool kindChanged = !hasStock_ || !pStockInfo || pStockInfo->stockType() != stock->stockType();
  pStockInfo = stock;
  hasStock_ = true;
  if (pAHView) pAHView->setPStockInfo(stock);
  if (kindChanged) removeCells();
  // A non-empty ayKeysExchange marks a host list in force. A change of kind then still rebuilds
  // the cells, but from the unchanged ayData.
  if (ayKeysExchange.empty()) fillByKind();
  initViews();
}

void KVXReportRateDetailView::setShowKeys(const ns::Array& keys, const std::string& stockType) {
  bool changed = true;
  if (!stockType.empty()) {
    changed = nsStockType.empty() || !ns::equalsIgnoreCase(nsStockType, stockType);
    nsStockType = stockType;
  }
  // After a list for "HSTrend", a second one for "hstrend" stops here. An empty stockType leaves
  // changed true, so such a list is taken each time.
  if (keys.empty() || !changed) return;
  ayKeysExchange.clear();
  removeCells();
  ayData.clear();
  ayKeys.clear();
  // An entry that is not a dictionary is dropped from all three lists alike, which keeps the
  // indexes matched. If none is left, ayKeysExchange stays empty and the next new security brings
  // back its kind's list.
  for (const auto& e : keys) {
    const ns::Dictionary* d = e.ifDictionary();
    if (!d) continue;
    ayData.push_back(d->get("name").stringValue());
    ayKeys.push_back(d->get("keyname").stringValue());
    ayKeysExchange.push_back(e);
  }
  // The new cells appear only with the layout pass; until then updateContent finds values_ empty
  // and writes no cell.
  setNeedsLayout();
}

// Wraps bare keys as host entries, so the kind-text test of the other overload applies here too. A
// key without a known title still gets a cell, with an empty title.
void KVXReportRateDetailView::setShowKeys(const std::vector<std::string>& keys, const std::string& stockType) {
  ns::Array entries;
  for (const auto& k : keys)
    entries.push_back(ns::Value(ns::Dictionary{{"keyname", ns::Value(k)}, {"name", ns::Value(rateTitleOfKey(k))}}));
  setShowKeys(entries, stockType);
}

void KVXReportRateDetailView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  initViews();
}

// Can be run repeatedly: only missing cells are created, then all are framed and coloured anew.
// setPStockInfo calls it directly, possibly before the view has a frame, hence the fallback width
// of 320.
void KVXReportRateDetailView::initViews() {
  const cg::Rect b = bounds();
  const bool empty = b.isEmpty() || b.isNull();
  const double W = empty ? 320 : b.size.width, H = b.size.height;
  const size_t N = ayData.size();
  int64_t n = nNumberOfRow < 1 ? 3 : nNumberOfRow;
  // There are never more columns than fields: two fields at four a row give n = 2, each half the
  // width. The lower bound of 1 keeps the divisions below valid when there are no fields.
  n = std::max<int64_t>(1, std::min<int64_t>(n, static_cast<int64_t>(N)));
  // Rounds up: 5 fields at 4 a row give (5 + 3) / 4 = 2 rows.
  const int64_t r = N ? (static_cast<int64_t>(N) + n - 1) / n : 0;
  const double B = W / static_cast<double>(n);
  const bool above = nShowType == 1;
  double u = 40, d = 0;
  if (!above) {
    if (empty || r == 0) {
      u = 23;
    } else {
      d = 5;
      // Beside-style rows share the height that is left, where the other style keeps 40 a row: H =
      // 80 with 2 rows gives (80 - 9 - 10) / 2 = 30.5. The branch above has already caught r == 0,
      // which would divide by zero.
      u = (H - (3.0 * static_cast<double>(r) + 3) - 10) / static_cast<double>(r);
    }
  }
  double titleSize = 14;
  if (rateSwitches().nQuoteShowStyle() == 2) {
    const cg::Size s = ui::Screen::mainScreen().bounds().size;
    const bool bigPhone = (s.width == 375 && s.height == 667) || (s.width == 414 && s.height == 736);
    titleSize = bigPhone ? 12 : 10;
  }
  const cg::Color border = kvxThemeBorderColor();
  // Each new cell adds exactly two lines, which is what the 2 * i indexing below depends on.
  while (titles_.size() < N) {
    const size_t i = titles_.size();
    auto t = rateCellButton(ayData[i], kvxDetailFont(titleSize));
    auto v = rateCellButton("--", kvxDetailFont(14));
    for (auto* cell : {t.get(), v.get()})
      cell->addTarget(this, [this](ui::Control&, const ui::Event*) { OnTap(); }, ui::ControlEventTouchUpInside);
    addSubview(t);
    addSubview(v);
    titles_.push_back(t);
    values_.push_back(v);
    for (int k = 0; k < 2; ++k) {
      lines_.push_back(rateHairline());
      addSubview(lines_.back());
    }
  }
  for (size_t i = 0; i < N; ++i) {
    const int64_t k = static_cast<int64_t>(i) / n, c = static_cast<int64_t>(i) % n;
    const double x = static_cast<double>(c) * B, kk = static_cast<double>(k);
    auto& t = titles_[i];
    auto& v = values_[i];
    // Font and colours are set again on each pass, so a changed theme or quote style reaches
    // existing cells.
    t->titleLabel()->setFont(kvxDetailFont(titleSize));
    t->setTitleColor(kvxHQTextColorOfTitle(-1), ui::ControlStateNormal);
    ui::View& top = *lines_[2 * i];
    ui::View& side = *lines_[2 * i + 1];
    if (above) {
      // At width 375 with four a row, B is 93.75: title 1 sits at (93.75, 3), and the value of
      // cell 4, first in row 1, at y = 40 + 20 = 60.
      t->setFrame(cg::Rect(x, d + kk * u + 3, B, u / 2));
      v->setFrame(cg::Rect(x, d + kk * u + u / 2, B, u / 2));
      for (auto* cell : {t.get(), v.get()}) {
        cell->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
        cell->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
        cell->contentVerticalAlignment = ui::ContentVerticalAlignment::Top;
      }
      top.setFrame(cg::Rect(x, d + kk * u, static_cast<double>(n) * B, 0.5));
      // With nNumberOfRow below the field count the dividers take the full row height and join
      // from row to row; otherwise the single row's divider is 2 points shorter.
      side.setFrame(cg::Rect(x + B, d + kk * u, 0.5, nNumberOfRow < static_cast<int64_t>(N) ? u : u - 2));
      top.setHidden(false);
      side.setHidden(false);
    } else {
      // Rows are 3 points apart: with u = 30.5, row 1 starts at 5 + 30.5 + 3 = 38.5.
      t->setFrame(cg::Rect(x, d + kk * u + 3 * kk, 0.4 * B, u));
      v->setFrame(cg::Rect(x + 0.4 * B, d + kk * u + 3 * kk, 0.6 * B - 3, u));
      for (auto* cell : {t.get(), v.get()}) {
        cell->titleLabel()->setTextAlignment(cg::TextAlignment::Left);
        cell->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
      }
      // Hidden, not removed, so nShowType can change without rebuilding cells.
      top.setHidden(true);
      side.setHidden(true);
    }
    top.setBackgroundColor(border);
    side.setBackgroundColor(border);
  }
  if (!pBottomLine_) {
    pBottomLine_ = rateHairline();
    addSubview(pBottomLine_);
  }
  pBottomLine_->setFrame(cg::Rect(0, H - 0.5, W, 0.5));
  pBottomLine_->setBackgroundColor(border);
  pBottomLine_->setHidden(!above || N == 0);
  layoutStrips(W, H);
}

void KVXReportRateDetailView::layoutStrips(double W, double H) {
  auto& sw = rateSwitches();
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  // The strips share one frame, as GetNeedHeight reserves room for just one. Expanded with H =
  // 150, it starts at 121 and ends 9 points above the bottom.
  const double y = bExpand ? H - 29 : bounds().origin.y;
  const cg::Rect frame(15, y, std::max(W - 30, 0.0), 20);
  const cg::Color back = kvxThemeHQDetailHeaderBackgroundcolor(-1);
  // A strip whose switch has not been on is never created, so the other methods test these
  // pointers for null.
  if (sw.bShowAH()) {
    if (!pAHView) {
      pAHView = kvxHqBaseView::create<KVXUIAHStockView>();
      pAHView->setBackgroundColor(back);
      pAHView->layer()->setBorderWidth(0.5);
      pAHView->layer()->setBorderColor(kvxThemeBorderColor());
      pAHView->layer()->setCornerRadius(2);
      // Needed at creation, because the grid's setPStockInfo passes a security only to an A/H
      // strip that already exists.
      pAHView->setPStockInfo(pStockInfo);
      addSubview(pAHView);
    }
    pAHView->setFrame(frame);
    pAHView->setHidden(!(bIsAHStock && bExpand));
  }
  if (sw.bShowGZ()) {
    if (!pSBStockView) {
      pSBStockView = kvxHqBaseView::create<kvxSBStockView>();
      pSBStockView->setBackgroundColor(back);
      pSBStockView->setPStockInfo(pStockInfo);
      addSubview(pSBStockView);
    }
    pSBStockView->setFrame(frame);
    pSBStockView->setHidden(!(kvxDetailIsThirdBoard(kind) && bExpand));
  }
  if (sw.bShowGGQQBDStock()) {
    if (!pBDStockView) {
      pBDStockView = kvxHqBaseView::create<kvxOptionBDStockView>();
      pBDStockView->setBackgroundColor(back);
      // Makes this grid the strip's delegate, so the strip's messages by name arrive at the
      // selectors registered in initdata; kvxSetOptionBDStock hands its one on to the host.
      pBDStockView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
      addSubview(pBDStockView);
    }
    pBDStockView->setFrame(frame);
    pBDStockView->setHidden(!(kvxDetailIsOption(kind) && bExpand));
  }
  bool anyShown = false;
  // Has to follow the visibility settings above. A strip that was not created counts as hidden.
  for (ui::View* s : {static_cast<ui::View*>(pAHView.get()), static_cast<ui::View*>(pSBStockView.get()),
                      static_cast<ui::View*>(pBDStockView.get())})
    anyShown = anyShown || (s && !s->isHidden());
  if (!pSepLine_) {
    pSepLine_ = rateHairline();
    addSubview(pSepLine_);
  }
  pSepLine_->setFrame(cg::Rect(0, y - 6, W, 1));
  pSepLine_->setBackgroundColor(kvxThemeBorderColor());
  pSepLine_->setHidden(!anyShown);
}

void KVXReportRateDetailView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  auto& sw = rateSwitches();
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  // Cleared first, so neither a switched-off strip nor a quote without the entry keeps the last
  // security's state.
  bIsAHStock = false;
  if (sw.bShowAH()) {
    const ns::Value* ah = kvxObjectForKey(q, "Stock_AH");
    // The flag sits as text inside the entry's dictionary: "1" marks an A/H pair, while "0", a
    // missing entry or one that is not a dictionary does not.
    bIsAHStock = ah && ah->isDictionary() && ns::textIntegerValue(ah->dictionary().get(kvxValueKey).stringValue()) > 0;
    if (pAHView) pAHView->setHidden(!(bIsAHStock && bExpand));
  }
  if (bIsAHStock && pAHView) pAHView->updateContent();
  if (pSBStockView) {
    pSBStockView->setHidden(!(kvxDetailIsThirdBoard(kind) && bExpand));
    pSBStockView->updateContent();
  }
  if (pBDStockView) pBDStockView->setHidden(!(kvxDetailIsOption(kind) && bExpand));
  // The second bound covers a list whose cells have not been laid out yet.
  for (size_t i = 0; i < ayData.size() && i < values_.size(); ++i) {
    const std::string& key = ayKeys[i];
    const std::optional<cg::Color> colour = kvxQuoteValueColor(q, key);
    values_[i]->setTitle(kvxQuoteValueText(q, key), ui::ControlStateNormal);
    if (colour) values_[i]->setTitleColor(*colour, ui::ControlStateNormal);
    // Here the title is itself a display key: the cell shows the industry's name, say "银行", above
    // its value "+1.20%", both in the value's colour. ayData keeps the key, so later updates find
    // it again.
    if (ayData[i] == "Stock_IndustryName") {
      titles_[i]->setTitle(kvxQuoteValueText(q, "Stock_IndustryName"), ui::ControlStateNormal);
      if (colour) titles_[i]->setTitleColor(*colour, ui::ControlStateNormal);
    } else {
      titles_[i]->setTitle(ayData[i], ui::ControlStateNormal);
    }
  }
}

double KVXReportRateDetailView::GetNeedHeight() const {
  const size_t N = ayData.size();
  if (N == 0) return 0;
  const int64_t n = nNumberOfRow < 1 ? 3 : nNumberOfRow;
  // Counts the rows beyond the first. 12 fields at 4 a row give m = 2, so 80 points in style 1 and
  // 23 * 2 + 5 = 51 in style 0.
  const int64_t m = (static_cast<int64_t>(N) + n - 1) / n - 1;
  double h = nShowType == 1 ? 40.0 * static_cast<double>(m) : 23.0 * static_cast<double>(m) + 5;
  auto& sw = rateSwitches();
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  // Added once even if several conditions hold, and regardless of bExpand, so a collapsed host can
  // ask before it grows. 16 option fields at 4 a row in style 1 need 40 * 3 + 30 = 150.
  if ((bIsAHStock && sw.bShowAH()) || (kvxDetailIsThirdBoard(kind) && sw.bShowGZ()) ||
      (kvxDetailIsOption(kind) && sw.bShowGGQQBDStock()))
    h += 30;
  return h;
}

void KVXReportRateDetailView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (pBDStockView) pBDStockView->onSetViewRequest(request);
}

void KVXReportRateDetailView::OnTap() {
  kvxDetailTellByName(kvxdelegate().get(), "OnTap:", ns::Value());
}

void KVXReportRateDetailView::kvxSetOptionBDStock(const kvxStockInfoPtr& underlying) {
  kvxDetailTellByName(kvxdelegate().get(), "kvxSetOptionBDStock:",
                      ns::Value(std::static_pointer_cast<ns::Object>(underlying)));
}

// A null or non-option security hides the strip and stops its requests. An option with an empty
// code shows it but leaves the contact code unchanged.
void KVXReportRateDetailView::setOptionBDStock(const kvxStockInfoPtr& stock) {
  if (!pBDStockView) return;
  const bool option = stock && kvxDetailIsOption(stock->stockType());
  pBDStockView->setHidden(!option);
  pBDStockView->onSetViewRequest(option);
  if (option && !stock->stockCode().empty()) pBDStockView->setOptionContactCode(stock->stockCode());
}
