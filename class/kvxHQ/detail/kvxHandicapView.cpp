/*
 * Turns a dictionary of display values into titled entries chosen by the kind of security, then
 * lays them out as label pairs. UpdateData converts the source's price record and hands it to
 * updateWithValues, which fills ayContent and calls layoutContent; setFrame lays the same entries
 * out again for a new size. The layout reserves space from the foot upwards for index counts, the
 * suitability line and repo rows, and the grid shares what is left. Entry order matters, because
 * the repo rows are taken by position, while the index counts are found by title.
 */
#include "kvxHandicapView.h"

#include <algorithm>
#include <cmath>

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxDetailSupport.h"
#include "kvxFuctionListObj.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"

namespace {

// Cell i has title tag 8738 + i and value tag 17476 + i, so the two ranges stay apart for up to
// 8738 cells. The index count labels use 8732 to 8737, just below.
constexpr int64_t kTitleTagBase = 8738, kValueTagBase = 17476;

std::string handicapText(const ns::Dictionary& values, const char* key) { return kvxQuoteValueText(values, key); }

bool handicapShown(const std::string& text) { return !text.empty() && text != "--"; }

// The entry of the key with its title, or nothing when the values lack the key.
std::optional<ns::Dictionary> handicapEntry(const ns::Dictionary& values, const char* key, const std::string& title) {
  // A missing key gives no entry at all, so the cells after it move up and no gap is left.
  const ns::Dictionary* e = values.get(key).ifDictionary();
  if (!e) return std::nullopt;
  ns::Dictionary out = *e;
  out.set("kvxTitle", ns::Value(title));
  return out;
}

}  // namespace

// Works on the hex digits of the kind, with some small decimal kinds tested directly. 0x2101 is
// Hong Kong, 0x1100 an index because its last digit is 0, and 0x1101 an exchange stock. 0x2301
// fails the first test on its 3 and ends as Other, as does a kind of 0. The index test must
// precede the stock test, since 90 would fall through to Other and 0x466x kinds are recognised
// nowhere else.
kvxHandicapView::KindClass kvxHandicapView::classOf(int32_t t) {
  const int32_t H = t & 0xF000, S = t & 0x0F00, L = t & 0x000F;
  if (S != 0x300 && (H == 0x2000 || (t >= 110 && t <= 112))) return KindClass::HongKong;
  if (t == 16 || t == 32 || t == 90 || (H == 0x1000 && S != 0 && (L == 0 || L == 14)) || (t & 0xFFF0) == 0x4660)
    return KindClass::Index;
  if ((H == 0x1000 || t < 70 || t == 210 || t == 211) && t != 16 && t != 32 && t != 51 && t != 52 && L != 0 && L != 14)
    return KindClass::ExchangeStock;
  return KindClass::Other;
}

// The switch, the repo code and a kind of the form 0x12xx must all hold. Both the entries and the
// layout ask this, so the four extra entries and the four rows for them go together.
bool kvxHandicapView::isShenzhenRepo(const kvxStockInfo& stock) {
  return kvxFuctionListObj::getShareInstance()->bAddZYHGSZPanKou() && kvxIsRepoCode(stock.stockCode(), stock.stockType()) &&
         (stock.stockType() & 0xFF00) == 0x1200;
}

// The season is given by its last month: "6" gives "收益(二):". Another number gives the plain title.
std::string kvxHandicapView::seasonTitle(const std::string& season) {
  if (season.empty()) return "收益:";
  switch (ns::textIntValue(season)) {
    case 3: return "收益(一):";
    case 6: return "收益(二):";
    case 9: return "收益(三):";
    case 12: return "收益(四):";
    default: return "收益";
  }
}

void kvxHandicapView::initdata() {
  kvxHqBaseView::initdata();
  ayContent.clear();
  ayViews.clear();
  ayIndexView.clear();
}

// The record is converted with the panel's current security, before the source's is taken over.
// Without a record the update still runs on an empty dictionary and so removes the old entries. A
// source that is no quote view, or has no security, leaves the panel's own in place.
std::optional<bool> kvxHandicapView::UpdateData(ui::View& source) {
  const TNewPriceData* record = kvxDetailPriceRecordOf(source);
  auto* quote = dynamic_cast<kvxHqBaseView*>(&source);
  kvxStockInfoPtr sourceStock = quote ? quote->pStockInfo : nullptr;
  std::optional<ns::Dictionary> values;
  if (record) values = KVXPriceData::dealNewPriceData(record, pStockInfo);
  updateWithValues(values, sourceStock ? sourceStock : pStockInfo);
  return true;
}

void kvxHandicapView::updateWithValues(const std::optional<ns::Dictionary>& given, const kvxStockInfoPtr& sourceStock) {
  const ns::Dictionary values = given.value_or(ns::Dictionary{});
  const std::string code = handicapText(values, "Stock_Code");
  // Letter case and blanks do not count in the comparison. Values without a code pass, so an empty
  // dictionary can clear the panel. The return comes before the first change, so a foreign
  // dictionary leaves entries and labels as they are.
  if (!code.empty() && pStockInfo &&
      ns::lowercaseString(kvxDetailWithoutBlanks(code)) != ns::lowercaseString(kvxDetailWithoutBlanks(pStockInfo->stockCode())))
    return;
  ayContent.clear();
  // The kind can change inside the same stock object, so it is compared with the one last noted,
  // not inferred from a new pointer.
  if (pStockInfo && nCurrentType != pStockInfo->stockType()) {
    clearAllViews();
    nCurrentType = pStockInfo->stockType();
  }
  // setPStockInfo drops the labels even when the security is the same one. After it the layout
  // makes new labels; existing ones are reused when no security is passed or when just the frame
  // changes.
  if (sourceStock) setPStockInfo(sourceStock);
  // Reset for each update, since only the index case sets it and the layout would otherwise
  // reserve a count row for another kind.
  nHSIndexStock = 0;
  if (!pStockInfo) {
    layoutContent();
    return;
  }
  auto add = [&](const char* key, const std::string& title) {
    if (auto e = handicapEntry(values, key, title)) ayContent.push_back(ns::Value(std::move(*e)));
  };
  const int32_t kind = pStockInfo->stockType();
  switch (classOf(kind)) {
    case KindClass::HongKong: {
      add("Stock_StartPrice", "今开:");
      add("Stock_YesTodayPrice", "昨收:");
      add("Stock_NowVolume", "现量:");
      add("Stock_TradingVolume", "总量:");
      add("Stock_VolumeRatio", "量比:");
      add("Stock_WRange", "委比:");
      const std::string prop = pStockInfo->stockProp();
      // The eighth character of the property string turns on the Shanghai connect rows, and the
      // ninth those for Shenzhen. The length is tested first because the string may be shorter.
      if (prop.size() >= 8 && prop[7] == '1') {
        if (handicapShown(handicapText(values, "Stock_HKHGTResidueValue"))) add("Stock_HKHGTResidueValue", "沪港通余额:");
        if (handicapShown(handicapText(values, "Stock_HKHGTStatus"))) add("Stock_HKHGTStatus", "额度状态(沪):");
      }
      if (prop.size() >= 9 && prop[8] == '1') {
        if (handicapShown(handicapText(values, "Stock_HKSGTResidueValue"))) add("Stock_HKSGTResidueValue", "深港通余额:");
        if (handicapShown(handicapText(values, "Stock_HKSGTStatus"))) add("Stock_HKSGTStatus", "额度状态(深):");
      }
      add("Stock_WCha", "委差:");
      // At most one reference price is shown: the closing one is used only when the first is empty
      // or "--".
      if (handicapShown(handicapText(values, "Stock_HKReferencePrice")))
        add("Stock_HKReferencePrice", "参考价:");
      else if (handicapShown(handicapText(values, "Stock_HKCloseReferencePrice")))
        add("Stock_HKCloseReferencePrice", "参考价:");
      break;
    }
    case KindClass::Index: {
      add("Stock_TradingVolume", "成交量:");
      add("Stock_YesTodayPrice", "昨收:");
      add("Stock_WBuy", "委买:");
      add("Stock_WSell", "委卖:");
      add("Stock_VolumeRatio", "量比:");
      add("Stock_HuanShou", "换手:");
      // The counts are found by key when the row is laid out, not by their position.
      add("Stock_UpStocks", "上涨个股:");
      add("Stock_DownStocks", "下跌个股:");
      add("Stock_FlatStocks", "平盘个股:");
      nHSIndexStock = 1;
      break;
    }
    case KindClass::ExchangeStock: {
      static const std::pair<const char*, const char*> kRows[] = {
          {"Stock_StartPrice", "今开:"}, {"Stock_YesTodayPrice", "昨收:"}, {"Stock_ZTPrice", "涨停:"},
          {"Stock_DTPrice", "跌停:"}, {"Stock_TransactionAmount", "成交额:"}, {"Stock_VolumeRatio", "量比:"},
          {"Stock_WaiPan", "外盘:"}, {"Stock_NeiPan", "内盘:"}, {"Stock_PE", "市盈(动):"},
          {"Stock_PEStatic", "市盈(静):"}, {"Stock_MeiGuJingZiChan", "净资产:"}, {"Stock_SJL", "市净率:"},
          {"Stock_ZongGuBen", "总股本:"}, {"Stock_ZongGuBenMoney", "总市值:"}, {"Stock_LiuTongPan", "流通股本:"},
          {"Stock_LiuTongPanMoney", "流通市值:"}};
      for (const auto& [key, title] : kRows) add(key, title);
      // Title and value come from different keys: Stock_Season picks the title, Stock_SeasonValue
      // supplies the number.
      add("Stock_SeasonValue", seasonTitle(handicapText(values, "Stock_Season")));
      // Zeroed first, so that a missing value or a closed switch does not keep the line of an
      // earlier update.
      nZYHGSuitableType = 0;
      const std::string suitable = handicapText(values, "Stock_ZYHGSuitableType");
      if (kvxFuctionListObj::getShareInstance()->bShowSuitable() && !suitable.empty())
        nZYHGSuitableType = ns::textIntegerValue(suitable);
      // These four must be added last, because layoutContent takes the last four entries for the
      // repo rows without looking at their titles.
      if (isShenzhenRepo(*pStockInfo)) {
        add("Stock_ZYHGPirce", "实时加权平均利率:");
        add("Stock_ZYHGZDRate", "加权平均利率涨跌BP:");
        add("Stock_ZYHGPreClose", "昨收盘加权平均利率:");
        add("Stock_ZYHGZJZDBP", "最近价涨跌BP:");
      }
      break;
    }
    case KindClass::Other: break;
  }
  layoutContent();
}

void kvxHandicapView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  clearAllViews();
}

// Removes the labels and forgets them too: a slot left set would make fixedLabel update a label
// that is no longer in the view. The entries in ayContent are kept, so a layout can follow at
// once.
void kvxHandicapView::clearAllViews() {
  ayViews.clear();
  ayIndexView.clear();
  const auto views = subviews();  // a copy: removing changes the list
  for (const auto& v : views) {
    v->setHidden(true);
    v->removeFromSuperview();
  }
  lbUpTitle = lbUpValue = lbDownTitle = lbDownValue = lbFlatTitle = lbFlatValue = nullptr;
  lbZYHGTitle = nullptr;
  for (int k = 0; k < 4; ++k) lbTitle[k] = lbValue[k] = nullptr;
}

ui::LabelPtr kvxHandicapView::CreateLabel(const cg::Rect& frame, const std::string& text, const cg::Font& font,
                                          cg::TextAlignment alignment, int64_t tag) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setBackgroundColor(cg::Color(0, 0, 0, 0));
  label->setAdjustsFontSizeToFitWidth(true);
  label->setFont(font);
  label->setText(text);
  label->setTextAlignment(alignment);
  label->setTextColor(kvxThemeHQFixTextColor());
  // A tag of 0 means none; the suitability and repo labels are reached through their slots
  // instead.
  if (tag > 0) label->setTag(tag);
  return label;
}

// Makes the slot's label on first use and afterwards moves and refills the same one, showing it
// again if an earlier layout hid it. The tag counts only at creation. Colour is left to the
// caller, which sets it on the returned label.
ui::LabelPtr kvxHandicapView::fixedLabel(ui::LabelPtr& slot, const cg::Rect& frame, const std::string& text,
                                         const cg::Font& font, cg::TextAlignment alignment, int64_t tag) {
  if (!slot) {
    slot = CreateLabel(frame, text, font, alignment, tag);
    addSubview(slot);
    ayIndexView.push_back(slot);
  } else {
    slot->setFrame(frame);
    slot->setFont(font);
    slot->setTextAlignment(alignment);
  }
  slot->setText(text);
  slot->setHidden(false);
  return slot;
}

void kvxHandicapView::setFrame(const cg::Rect& frame) {
  // An empty frame is dropped whole, so the panel keeps its last usable size and layout.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  kvxHqBaseView::setFrame(frame);
  layoutContent();
}

void kvxHandicapView::layoutContent() {
  const cg::Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  const cg::Font titleFont = kvxDetailFont(14), valueFont = kvxDetailFont(14);
  const cg::Rect g = kvxDetailInset(b, 5, 5);
  const double gx = g.origin.x, gw = g.size.width, top = g.origin.y + 7;
  // The height still free, measured from top. Each part below takes its share off the lower end,
  // so the order of the steps fixes the order on screen.
  double room = g.size.height - 14;
  int64_t n = static_cast<int64_t>(ayContent.size());
  auto entryText = [&](int64_t i) {
    // An index out of range reads as empty text. The repo rows pass -1 on purpose when an entry is
    // lacking.
    if (i < 0 || i >= static_cast<int64_t>(ayContent.size())) return std::string();
    return ayContent[static_cast<size_t>(i)].dictionary().get(kvxValueKey).stringValue();
  };
  auto entryTitle = [&](int64_t i) {
    if (i < 0 || i >= static_cast<int64_t>(ayContent.size())) return std::string();
    return ayContent[static_cast<size_t>(i)].dictionary().get("kvxTitle").stringValue();
  };
  auto entryColour = [&](int64_t i) -> std::optional<cg::Color> {
    if (i < 0 || i >= static_cast<int64_t>(ayContent.size())) return std::nullopt;
    auto c = ayContent[static_cast<size_t>(i)].dictionary().get(kvxColorKey).objectAs<kvxColorObj>();
    return c ? std::optional<cg::Color>(c->color) : std::nullopt;
  };

  // 1. The index's counts, in one row at the foot.
  std::vector<int64_t> grid;
  // Holds indices into ayContent, not entries, so parts can take entries out of the grid without
  // disturbing the list or its numbering.
  for (int64_t i = 0; i < n; ++i) grid.push_back(i);
  if (nHSIndexStock == 1) {
    auto countOf = [&](const char* title) {
      for (int64_t i = 0; i < n; ++i)
        if (entryTitle(i) == title) {
          // Erases by value: the index i itself leaves the grid, wherever it stands. The titles
          // searched for must match those given in updateWithValues exactly.
          std::erase(grid, i);
          return entryText(i);
        }
      return std::string();
    };
    const std::string up = countOf("上涨个股:"), down = countOf("下跌个股:"), flat = countOf("平盘个股:");
    const double w = std::ceil(cg::sizeWithFont("上涨个股:", titleFont).width);
    // A third of the width for each count, less its title: with 360 points and a title of 70, the
    // value gets 50. The row starts 20 points above the end of the free height, and 30 are then
    // taken off, which leaves a gap of 10 below the grid.
    const double v = gw / 3 - w, y = top + room - 20;
    double x = gx;
    auto pair = [&](ui::LabelPtr& t, ui::LabelPtr& val, const char* title, const std::string& text, int64_t tt, int64_t vt,
                    const cg::Color& colour) {
      fixedLabel(t, cg::Rect(x, y, w, 30), title, titleFont, cg::TextAlignment::Right, tt)->setTextColor(kvxThemeHQFixTextColor());
      x += w;
      fixedLabel(val, cg::Rect(x, y, v, 30), text, valueFont, cg::TextAlignment::Center, vt)->setTextColor(colour);
      x += v;
    };
    pair(lbUpTitle, lbUpValue, "上涨个股:", up, 8737, 8736, kvxThemeHQUpColor());
    pair(lbDownTitle, lbDownValue, "下跌个股:", down, 8735, 8734, kvxThemeHQDownColor());
    pair(lbFlatTitle, lbFlatValue, "平盘个股:", flat, 8733, 8732, kvxThemeHQBalanceColor());
    room -= 30;
  } else {
    for (auto* l : {&lbUpTitle, &lbUpValue, &lbDownTitle, &lbDownValue, &lbFlatTitle, &lbFlatValue})
      if (*l) (*l)->setHidden(true);
  }
  // Counted again, because the index counts may have left the grid.
  n = static_cast<int64_t>(grid.size());

  // 2. The suitability line.
  auto& sw = *kvxFuctionListObj::getShareInstance();
  if (sw.bShowSuitable() && nZYHGSuitableType > 0 && classOf(nCurrentType) == KindClass::ExchangeStock) {
    // Any positive type takes the 20 points, though only 1 and 2 have a text.
    room -= 20;
    const char* text = nZYHGSuitableType == 1   ? "* 仅合格投资者可以认购和交易"
                       : nZYHGSuitableType == 2 ? "* 仅合格投资者中的机构投资者可以认购和交易"
                                                : "";
    fixedLabel(lbZYHGTitle, cg::Rect(gx, top + room, gw, 20), text, titleFont, cg::TextAlignment::Left, 0)
        ->setTextColor(kvxThemeHQBalanceColor());
  } else if (lbZYHGTitle) {
    lbZYHGTitle->setHidden(true);
  }

  // 3. The pledged repo's four rows, the last four entries.
  if (pStockInfo && classOf(nCurrentType) == KindClass::ExchangeStock && isShenzhenRepo(*pStockInfo)) {
    // The four repo rows and the grid rows above them share the height equally. With 21 entries, m
    // is 17, which makes 9 grid rows and 13 in all; 260 points then give q = 20 and leave 180 for
    // the grid.
    const int64_t m = n > 3 ? n - 4 : n;
    const double q = room / (static_cast<double>((m + 1) / 2) + 4);
    room -= 4 * q;
    for (int k = 0; k < 4; ++k) {
      const double y = top + room + k * q;
      // With fewer than four entries the upper rows stay blank: for n = 2, k = 0 and 1 give
      // negative places, and k = 2 and 3 show entries 0 and 1.
      const int64_t at = n - 4 + k;
      const int64_t e = at >= 0 && at < n ? grid[static_cast<size_t>(at)] : -1;
      fixedLabel(lbTitle[k], cg::Rect(gx, y, gw / 2, q), entryTitle(e), titleFont, cg::TextAlignment::Left, 0)
          ->setTextColor(kvxThemeHQFixTextColor());
      fixedLabel(lbValue[k], cg::Rect(gx + gw / 2, y, gw / 2, q), entryText(e), valueFont, cg::TextAlignment::Right, 0)
          ->setTextColor(kvxThemeHQBalanceColor());
    }
    // The entries just shown leave the end of the grid, so they do not appear twice.
    n = std::max<int64_t>(0, n - 4);
    grid.resize(static_cast<size_t>(n));
  } else {
    for (int k = 0; k < 4; ++k) {
      if (lbTitle[k]) lbTitle[k]->setHidden(true);
      if (lbValue[k]) lbValue[k]->setHidden(true);
    }
  }

  // 4. The grid, two entries a row.
  const int64_t rows = std::max<int64_t>(1, (n + 1) / 2);
  // Two cells with 20 points between them, each half title and half value: a width of 360 gives
  // cells of 170 and labels of 85.
  const double c = (gw - 20) / 2, t = c / 2;
  // Three points separate the rows, so 9 rows in 180 points are (180 - 24) / 9, about 17.3, high.
  const double rh = (room - 3.0 * static_cast<double>(rows - 1)) / static_cast<double>(rows);
  for (int64_t i = 0; i < n; ++i) {
    const int64_t e = grid[static_cast<size_t>(i)];
    const double x = (i % 2 == 0) ? gx : gx + c + 20, y = top + static_cast<double>(i / 2) * (rh + 3);
    auto place = [&](int64_t tag, const cg::Rect& frame, const std::string& text, const cg::Font& font,
                     cg::TextAlignment alignment, const cg::Color& colour) {
      ui::LabelPtr label;
      // A label is found by the tag of its place in the grid, not by its entry, so a cell keeps
      // its label when other entries move into it.
      for (const auto& l : ayViews)
        if (l->tag() == tag) label = l;
      if (!label) {
        label = CreateLabel(frame, text, font, alignment, tag);
        addSubview(label);
        ayViews.push_back(label);
      }
      label->setFrame(frame);
      label->setText(text);
      label->setTextColor(colour);
      label->setHidden(false);
    };
    place(kTitleTagBase + i, cg::Rect(x, y, t, rh), entryTitle(e), titleFont, cg::TextAlignment::Left, kvxThemeHQFixTextColor());
    place(kValueTagBase + i, cg::Rect(x + t, y, t, rh), entryText(e), valueFont, cg::TextAlignment::Right,
          entryColour(e).value_or(kvxThemeHQFixTextColor()));
  }
  // 5. Labels of cells no longer filled.
  for (size_t k = static_cast<size_t>(2 * n); k < ayViews.size(); ++k) ayViews[k]->setHidden(true);
}

// Makes the panel reachable by name: two methods that take their arguments as an array, and a
// factory. It has to run before the class is looked up by its name.
void kvxRegisterHandicapView() {
  kvxRegisterSelector("kvxHandicapView", "UpdateData:", [](ns::Object& o, const ns::Array& a) {
    // An argument that is missing or no view is ignored here, whereas setPStockInfo below then
    // sets a null security. The cast of the receiver is unchecked, so these handlers may run only
    // on a kvxHandicapView.
    if (auto v = a.empty() ? nullptr : std::dynamic_pointer_cast<ui::View>(a[0].object()))
      static_cast<kvxHandicapView&>(o).UpdateData(*v);
    return ns::Value();
  });
  kvxRegisterSelector("kvxHandicapView", "setPStockInfo:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxHandicapView&>(o).setPStockInfo(a.empty() ? nullptr : std::dynamic_pointer_cast<kvxStockInfo>(a[0].object()));
    return ns::Value();
  });
  kvxRegisterClass("kvxHandicapView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxHandicapView>());
  });
}
