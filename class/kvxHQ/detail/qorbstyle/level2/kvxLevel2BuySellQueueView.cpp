/*
 * Shows the orders queued at the best ask and best bid, three volumes to a table row.
 * onRequestData asks for a stock's records, OnCommNotify copies the matching answer into the raw
 * buffers, and DealWithData turns these into rows and reloads the table. The table then calls back
 * for row counts, cells and headers. Two layouts share this path: side by side, with asks left,
 * bids right and a header above each, or vertical, where dataArraySell holds asks, four summary
 * rows and bids as one list. Without the level-2 right a purchase prompt can cover the table.
 */
#include "kvxLevel2BuySellQueueView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kvxLevel2RightObj.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"

namespace {

// orderQueue_ holds two records of equal size, the bid side first. Within a record this code reads
// the time at 0, the price at 13, the order count at 17 and the volumes from 21.
constexpr size_t kQueueBidBase = 0, kQueueAskBase = kvxLevelOrderQueueSize;

std::shared_ptr<ui::Label> qvLabel(cg::TextAlignment alignment, double size) {
  auto l = std::make_shared<ui::Label>(cg::Rect());
  l->setAdjustsFontSizeToFitWidth(true);
  l->setTextColor(kvxThemeTextColorLabel());
  l->setBackgroundColor(cg::Color::clear());
  l->setFont(cg::Font::named("HelveticaNeue", size));
  l->setTextAlignment(alignment);
  return l;
}

int32_t qvAt(const std::vector<uint8_t>& q, size_t at) { return kvxRecordI32(q.data(), at); }

// A side's order count as the record gives it, held to the 50 volumes an item has room for.
int32_t qvOrders(const std::vector<uint8_t>& q, size_t base) {
  // The clamp keeps a damaged or negative count from driving the volume loop outside the record.
  return std::clamp(qvAt(q, base + 17), 0, kvxOrderQueueMaxOrders);
}

std::string qvTime(int32_t hhmmss) {
  // 93005 becomes "09:30:05". Negative times show as midnight, and the remainders by 100 hold each
  // part to two digits.
  if (hhmmss < 0) hhmmss = 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (hhmmss / 10000) % 100, (hhmmss / 100) % 100, hhmmss % 100);
  return buf;
}

// Maps zero, negative values and the 2147483647 marker to 0, so the callers format them all in the
// same way.
int64_t qvVolumeOf(int64_t v) { return v <= 0 || v == 2147483647 ? 0 : v; }

}  // namespace

// --- header -------------------------------------------------------------------------------

void kvxBuySellQueueHeader::build() {
  // Both setFrame and setContext call this, so a header may get its text before its frame or the
  // other way round, and the labels are made once.
  if (lbTime) return;
  lbTime = qvLabel(cg::TextAlignment::Left, 12);
  lbPrice = qvLabel(cg::TextAlignment::Right, 17);
  lbTitle = qvLabel(cg::TextAlignment::Left, 23);
  lbAmount = qvLabel(cg::TextAlignment::Right, 13);
  lbCount = qvLabel(cg::TextAlignment::Right, 13);
  sepLine = std::make_shared<ui::View>(cg::Rect());
  sepLine->setBackgroundColor(kvxThemeBorderColor());
  // The casts give the list one element type; a braced list of label and view pointers would not
  // compile in this loop.
  for (auto v : {std::static_pointer_cast<ui::View>(lbTime), std::static_pointer_cast<ui::View>(lbPrice),
                 std::static_pointer_cast<ui::View>(lbTitle), std::static_pointer_cast<ui::View>(lbAmount),
                 std::static_pointer_cast<ui::View>(lbCount), sepLine})
    addSubview(v);
}

void kvxBuySellQueueHeader::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  build();
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  // The height is cut in thirds: time and price share the top one, the title takes the lower two
  // on the left, and amount and count stack beside it.
  lbTime->setFrame(cg::Rect(x, y, w / 2 - 5, h / 3));
  lbPrice->setFrame(cg::Rect(x + w / 2, y, w / 2 - 5, h / 3));
  lbTitle->setFrame(cg::Rect(x, y + h / 3, w / 2, 2 * h / 3));
  lbAmount->setFrame(cg::Rect(x + w / 2, y + h / 3, w / 2, h / 3));
  lbCount->setFrame(cg::Rect(x + w / 2, y + 2 * h / 3, w / 2, h / 3));
  sepLine->setFrame(cg::Rect(x, h - 1, w, 1));
}

void kvxBuySellQueueHeader::setContext(const std::string& title, const std::string& nsTime, const std::string& price,
                                       const std::string& nsAmount, const std::string& nsCount,
                                       const cg::Color& priceColor) {
  build();
  lbTitle->setText(title);
  lbTime->setText(nsTime);
  lbPrice->setText(price);
  lbPrice->setTextColor(priceColor);
  lbAmount->setText(nsAmount);
  lbCount->setText(nsCount);
}

// --- cell ---------------------------------------------------------------------------------

kvxBuySellQueueCell::kvxBuySellQueueCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The loop goes over the addresses of the members, so that the new labels are stored in the cell
  // and not in copies.
  for (auto* l : {&lbFirst, &lbSecond, &lbThird, &lbFirstRight, &lbSecondRight, &lbThirdRight}) {
    *l = qvLabel(cg::TextAlignment::Center, 12);
    addSubview(*l);
  }
}

void kvxBuySellQueueCell::setFrame(const cg::Rect& frame) {
  ui::TableViewCell::setFrame(frame);
  if (!lbFirst) return;
  const cg::Rect b = bounds();
  // The vertical list uses the left three labels over the full width. Side by side, a cell 375
  // wide gives each trio 375 / 2 - 24 = 163.5, or 54.5 per label, and the right trio starts at
  // 199.5. The header view uses the same margins, so columns and headers line up.
  cg::Rect left = bVerticalShow ? b : cg::Rect(b.origin.x + 12, b.origin.y, b.size.width / 2 - 24, b.size.height);
  const double third = left.size.width / 3;
  lbFirst->setFrame(cg::Rect(left.origin.x, left.origin.y, third, left.size.height));
  lbSecond->setFrame(cg::Rect(left.origin.x + third, left.origin.y, third, left.size.height));
  lbThird->setFrame(cg::Rect(left.origin.x + 2 * third, left.origin.y, third, left.size.height));
  const bool right = !bVerticalShow;
  cg::Rect r(b.origin.x + b.size.width / 2 + 12, b.origin.y, b.size.width / 2 - 24, b.size.height);
  lbFirstRight->setFrame(cg::Rect(r.origin.x, r.origin.y, third, r.size.height));
  lbSecondRight->setFrame(cg::Rect(r.origin.x + third, r.origin.y, third, r.size.height));
  lbThirdRight->setFrame(cg::Rect(r.origin.x + 2 * third, r.origin.y, third, r.size.height));
  for (auto& l : {lbFirstRight, lbSecondRight, lbThirdRight}) l->setHidden(!right);
}

void kvxBuySellQueueCell::clearContent() {
  for (auto& l : {lbFirst, lbSecond, lbThird, lbFirstRight, lbSecondRight, lbThirdRight}) l->setText("");
  // Backgrounds are reset on the left trio alone because setContent colours no others.
  for (auto& l : {lbFirst, lbSecond, lbThird}) l->setBackgroundColor(cg::Color::clear());
}

void kvxBuySellQueueCell::setContent(const kvxQueueRow& row, bool bIsBuy) {
  cg::Color c = bIsBuy ? kvxThemeHQUpColor() : kvxThemeHQDownColor();
  // Mode 0 keeps the colour of the side, 1 forces up, 2 forces down, and 3 and 4 start from the
  // neutral label colour.
  if (bShowColorChage == 1) c = kvxThemeHQUpColor();
  else if (bShowColorChage == 2) c = kvxThemeHQDownColor();
  else if (bShowColorChage == 3 || bShowColorChage == 4) c = kvxThemeTextColorLabel();
  // Buy rows go to the right trio and return here, so the background below applies to the left
  // trio only. The vertical list passes false for all its rows, bids included, and tells them
  // apart by the colour mode.
  if (bIsBuy) {
    lbFirstRight->setText(row[0]), lbSecondRight->setText(row[1]), lbThirdRight->setText(row[2]);
    for (auto& l : {lbFirstRight, lbSecondRight, lbThirdRight}) l->setTextColor(c);
    return;
  }
  lbFirst->setText(row[0]), lbSecond->setText(row[1]), lbThird->setText(row[2]);
  for (auto& l : {lbFirst, lbSecond, lbThird}) l->setTextColor(c);
  // Mode 4 marks the rows that pair the title 卖一 or 买一 with its price: the title stays neutral and
  // the price stands out.
  if (bShowColorChage == 4) {
    lbFirst->setTextColor(kvxThemeTextColorLabel());
    lbThird->setTextColor(kvxThemeHQUpColor());
  }
  for (auto& l : {lbFirst, lbSecond, lbThird})
    l->setBackgroundColor(bShowBackGround ? kvxThemeBorderColor() : cg::Color::clear());
}

// --- the view -----------------------------------------------------------------------------

void kvxLevel2BuySellQueueView::initdata() {
  // Replaces the base set-up: requests stay off until the host turns them on.
  std::memset(&detailHead_, 0, sizeof detailHead_);
  std::memset(&priceData_, 0, sizeof priceData_);
  std::memset(&priceDataTen_, 0, sizeof priceDataTen_);
  // Zeroes the bytes but keeps the vector's length, which OnCommNotify relies on as its copy
  // limit.
  std::fill(orderQueue_.begin(), orderQueue_.end(), 0);
  tableView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  // The identifier must match the one cellForRowAtIndexPath asks for.
  tableView->registerClass<kvxBuySellQueueCell>("cellIdentifier");
  addSubview(tableView);
  sepLine = std::make_shared<ui::View>(cg::Rect());
  sepLine->setBackgroundColor(kvxThemeBorderColor());
  addSubview(sepLine);
  // Needs a shared_ptr that already owns the view, so this set-up can't run from a constructor.
  auto self = std::static_pointer_cast<kvxLevel2BuySellQueueView>(shared_from_this());
  tableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
}

void kvxLevel2BuySellQueueView::setBScrollForbidden(bool on) {
  // The flag does more than stop scrolling: numberOfRowsInSection also reads it to cut the list to
  // two rows for viewers without the level-2 right.
  bScrollForbidden = on;
  if (tableView) tableView->setScrollEnabled(!on);
}

void kvxLevel2BuySellQueueView::setFrame(const cg::Rect& frame) {
  // An empty frame is dropped before the base class sees it, so the last usable layout stays in
  // place.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  kvxHqBaseView::setFrame(frame);
  if (!tableView) return;
  // The side-by-side layout leaves 15 points free above the table and draws a line down the
  // middle; the vertical one needs neither.
  const double w = frame.size.width, h = frame.size.height, top = bVerticalShow ? 0 : 15;
  tableView->setFrame(cg::Rect(0, top, w, h - top));
  sepLine->setFrame(cg::Rect(w / 2, top, 1, h - top));
  sepLine->setHidden(bVerticalShow);
  if (bShowEmptyView) {
    creatEmptyLevel2RightView();
  } else {
    if (emptyView) emptyView->setHidden(true);
    tableView->setHidden(false);
  }
  // Reloading asks for the header again, and viewForHeaderInSection sizes it from the table's new
  // width.
  tableView->reloadData();
}

void kvxLevel2BuySellQueueView::creatEmptyLevel2RightView() {
  const cg::Size s = frame().size;
  // Built on first need and kept; later calls skip this block and just recolour, resize and show
  // it. It relies on frame() being current, so setFrame calls it after the base class has stored
  // the new frame.
  if (!emptyView) {
    emptyView = std::make_shared<ui::View>(cg::Rect());
    emptyTipButton = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
    const std::string lead = "您尚未开通level-2权限，请", buy = "立即购买";
    emptyTipButton->setTitle(lead + buy, ui::ControlStateNormal);
    emptyTipButton->setTitleColor(kvxThemeTextColorButton(), ui::ControlStateNormal);
    if (auto* t = emptyTipButton->titleLabel()) {
      t->setFont(cg::Font::systemFont(14));
      t->setNumberOfLines(0);
      t->setTextAlignment(cg::TextAlignment::Center);
    }
    cg::AttributedString title;
    cg::TextAttributes leadAttrs, buyAttrs;
    leadAttrs.foregroundColor = kvxThemeTextColorButton();
    leadAttrs.font = cg::Font::systemFont(14);
    buyAttrs.foregroundColor = kvxThemeTextColorForSectionSel();
    buyAttrs.font = cg::Font::systemFont(14);
    title.append(lead, leadAttrs);
    title.append(buy, buyAttrs);
    emptyTipButton->setAttributedTitle(title, ui::ControlStateNormal);
    // The view owns the prompt, its button and thereby this closure. A strong pointer would close
    // that circle and the view would not be released.
    std::weak_ptr<kvxLevel2BuySellQueueView> weak =
        std::static_pointer_cast<kvxLevel2BuySellQueueView>(shared_from_this());
    emptyTipButton->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto v = weak.lock()) v->OnLevel2Login();
    }, ui::ControlEventTouchUpInside);
    emptyView->addSubview(emptyTipButton);
    addSubview(emptyView);
  }
  emptyView->setBackgroundColor(kvxThemeBackgroundColor());
  emptyView->setFrame(cg::Rect(0, 0, s.width, s.height));
  // A button 30 high centred on the view: with a height of 200 it starts at 85.
  emptyTipButton->setFrame(cg::Rect(0, s.height / 2 - 15, s.width, 30));
  emptyView->setHidden(false);
  tableView->setHidden(true);
}

void kvxLevel2BuySellQueueView::OnLevel2Login() {
  auto d = kvxdelegate();
  // The delegate is reached by selector name, so renaming its method breaks the link without a
  // compile error. A missing delegate, or one that isn't an ns::Object, makes the tap do nothing.
  if (auto* o = dynamic_cast<ns::Object*>(d.get())) kvxperformSelector(o, ns::Value("OnLevel2Login:"), ns::Value());
}

void kvxLevel2BuySellQueueView::onSetViewRequest(bool request) {
  // Set before the base call so that anything it triggers, such as onRequestData, sees the new
  // value, and again afterwards so that the value holds whatever the base does.
  bRequest = request;
  kvxHqBaseView::onSetViewRequest(request);
  bRequest = request;
}

void kvxLevel2BuySellQueueView::onRequestData(bool show) {
  // Quietly sends nothing while requests are off or no stock code is set.
  if (!bRequest || !pStockInfo || pStockInfo->stockCode().empty()) return;
  registerOnQuoteChannel();
  ns::Dictionary d{{"StockCode", pStockInfo->stockCode()}, {"Level", "2"}, {"AccountIndex", "1"}};
  // Each request takes a fresh number, by which isOwnAnswer can later tell its answer from those
  // to earlier requests.
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20115", d, show);
}

std::optional<uint64_t> kvxLevel2BuySellQueueView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer,
                                                                 int64_t) {
  // Only the answer to the latest own request.
  if (!answer || answer->GetAction() != 20115 || !isOwnAnswer(answer)) return 0;
  // The result 0 means the answer isn't for this view, 1 that it was taken. An error counts as
  // taken but leaves the records and rows as they were.
  if (answer->GetErrorNo() < 0) return 1;
  std::string kind = answer->GetByName("NewMarketNo").value_or("");
  if (kind.empty()) kind = answer->GetByName("stocktype").value_or("");
  // Has to come before the price fields: the kvxParseQuoteAddField call below takes the stock
  // type, and DealWithData picks its divisors by it.
  if (!kind.empty() && pStockInfo) pStockInfo->setStockType(ns::textIntValue(kind));
  std::string head = answer->GetByName("BinData").value_or("");
  if (!head.empty()) {
    std::memset(&detailHead_, 0, sizeof detailHead_);
    kvxParseDetailHeadField(&detailHead_, head);
  }
  std::string wt = answer->GetByName("WTAccount").value_or("");
  // An absent field keeps the values of the previous answer; a present one is parsed into a zeroed
  // record so that nothing old survives in it. QuoteAdd adds to this record and is therefore read
  // only together with it.
  if (!wt.empty()) {
    std::memset(&priceData_, 0, sizeof priceData_);
    kvxParsePriceData(&priceData_, wt);
    std::string add = answer->GetByName("QuoteAdd").value_or("");
    if (!add.empty()) kvxParseQuoteAddField(&priceData_, add, pStockInfo ? pStockInfo->stockType() : 0);
  }
  // Records cut to their sizes; shorter ones leave the rest zero.
  if (auto grid = answer->GetNSDataBase64("Grid"); grid && !grid->empty()) {
    std::fill(orderQueue_.begin(), orderQueue_.end(), 0);
    std::memcpy(orderQueue_.data(), grid->data(), std::min(grid->size(), orderQueue_.size()));
  }
  if (auto ten = answer->GetNSDataBase64("Level2Bin"); ten && !ten->empty()) {
    std::memset(&priceDataTen_, 0, sizeof priceDataTen_);
    std::memcpy(&priceDataTen_, ten->data(), std::min(ten->size(), sizeof priceDataTen_));
  }
  auto no = answer->GetByName("ANSWERNO");
  // An explicit count of 0 empties book and queue, even if this answer has just filled them, so
  // the check must follow the copies. A missing or empty ANSWERNO changes nothing.
  if (no && !no->empty() && ns::textIntValue(*no) == 0) {
    std::memset(&priceDataTen_, 0, sizeof priceDataTen_);
    std::fill(orderQueue_.begin(), orderQueue_.end(), 0);
  }
  DealWithData();
  return 1;
}

void kvxLevel2BuySellQueueView::DealWithData() {
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const int64_t lot = priceData_.lHandSize < 1 ? 100 : priceData_.lHandSize;
  // For 0x1103 the rows show single units while the summary still shows lots; for 0x1203 both show
  // single units. A lot size below 1 counts as 100, which also keeps the divisions valid.
  const int64_t rowDiv = kind == 0x1103 || kind == 0x1203 ? 1 : lot;
  const int64_t headDiv = kind == 0x1203 ? 1 : lot;
  // Index 9 is the best ask and index 10 the best bid in the ten-level record.
  const uint32_t ask1 = priceDataTen_.level[9].ulVolume, bid1 = priceDataTen_.level[10].ulVolume;
  auto side = [&](size_t base, uint32_t best) {
    std::vector<kvxQueueRow> rows;
    // A side without volume at its best price gets no rows, even if its queue record still holds
    // orders.
    if (best == 0) return rows;
    const int32_t n = qvOrders(orderQueue_, base);
    // Rounds up to whole rows: 7 orders need (7 + 2) / 3 = 3 rows, the last with one volume and
    // two empty cells. The maximum of 50 orders gives 17 rows.
    const int32_t count = std::min((n + 2) / 3, 17);
    for (int32_t k = 0; k < count; ++k) {
      kvxQueueRow row;
      for (int32_t s = 0; s < 3; ++s) {
        int32_t slot = 3 * k + s;
        if (slot >= n) continue;
        // Volumes are 4 bytes each, so slot 4 lies at base + 21 + 16 = base + 37. The division
        // drops odd shares: 250 at a lot of 100 shows as 2.
        int64_t v = qvVolumeOf(qvAt(orderQueue_, base + 21 + 4 * static_cast<size_t>(slot)));
        row[static_cast<size_t>(s)] = kvxFormatVolumeOrDash(static_cast<uint64_t>(v / rowDiv));
      }
      rows.push_back(row);
    }
    return rows;
  };
  dataArrayBuy = side(kQueueBidBase, bid1);
  dataArraySell = side(kQueueAskBase, ask1);
  if (bVerticalShow) {
    // Taken before the inserts below, since afterwards the array also holds the summary and the
    // bids. With a = 3 the asks are rows 0 to 2, the summary rows 3 to 6, and the bids start at
    // row 7.
    const size_t a = dataArraySell.size();
    auto priceOf = [&](size_t base, const TNewPriceDataTen::Level& l) {
      int64_t p = qvAt(orderQueue_, base + 13);
      // The queue record's own price comes first; the level record steps in when that is 0.
      // fillHeaders follows the same rule.
      if (p == 0) p = l.lPrice;
      return kvxFormatPrice(p, detailHead_.cDecimals, 1000);
    };
    auto lots = [&](uint32_t v) { return kvxFormatVolumeOrDash(static_cast<uint64_t>(qvVolumeOf(v) / headDiv)) + "手"; };
    std::vector<kvxQueueRow> best = {
        {"卖一", " ", priceOf(kQueueAskBase, priceDataTen_.level[9])},
        {lots(ask1), " ", std::to_string(qvOrders(orderQueue_, kQueueAskBase)) + "笔"},
        {"买一", " ", priceOf(kQueueBidBase, priceDataTen_.level[10])},
        {lots(bid1), " ", std::to_string(qvOrders(orderQueue_, kQueueBidBase)) + "笔"}};
    dataArraySell.insert(dataArraySell.end(), best.begin(), best.end());
    dataArraySell.insert(dataArraySell.end(), dataArrayBuy.begin(), dataArrayBuy.end());
    // cellForRowAtIndexPath subtracts the 2 again to find the first summary row, so both places
    // must change together.
    nIndexKey = static_cast<int64_t>(a) + 2;
    tableView->reloadData();
    const double h = bounds().size.height;
    const double above = std::trunc(static_cast<double>(a) * cellHeight());
    // Applies when the ask rows alone are taller than the view and the list has not been scrolled
    // yet, so that later answers don't pull it away from where the user left it. With a = 17, a
    // row height of 20 and a view of 200, the offset is (340 - 200) / 2 = 70.
    if (above > h && !bScrolled) {
      centring_ = true;
      tableView->setContentOffset(cg::Point(0, (static_cast<double>(a) * cellHeight() - h) / 2));
      centring_ = false;
      bScrolled = true;
    }
    return;
  }
  fillHeaders();
  tableView->reloadData();
}

void kvxLevel2BuySellQueueView::fillHeaders() {
  // Data may arrive before the table has asked for its header. In that case nothing is written
  // here, and viewForHeaderInSection calls this again once both headers exist; they are created
  // together, so one test covers both.
  if (!headerLeft) return;
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const int64_t lot = priceData_.lHandSize < 1 ? 100 : priceData_.lHandSize;
  const int64_t headDiv = kind == 0x1203 ? 1 : lot;
  const int32_t prev = detailHead_.lPreClosePrice;
  auto one = [&](kvxBuySellQueueHeader& h, const char* title, size_t base, const TNewPriceDataTen::Level& l) {
    int64_t p = qvAt(orderQueue_, base + 13);
    if (p == 0) p = l.lPrice;
    cg::Color c = p > prev ? kvxThemeHQUpColor() : p < prev ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
    // A side without volume shows 0 orders whatever its queue record says, in step with the empty
    // rows DealWithData gives it.
    int32_t orders = l.ulVolume == 0 ? 0 : qvOrders(orderQueue_, base);
    h.setContext(title, qvTime(qvAt(orderQueue_, base)), kvxFormatPrice(p, detailHead_.cDecimals, 1000),
                 kvxFormatVolumeOrDash(static_cast<uint64_t>(qvVolumeOf(l.ulVolume) / headDiv)) + "手",
                 std::to_string(orders) + "笔", c);
  };
  one(*headerLeft, "卖一", kQueueAskBase, priceDataTen_.level[9]);
  one(*headerRight, "买一", kQueueBidBase, priceDataTen_.level[10]);
}

int64_t kvxLevel2BuySellQueueView::numberOfRowsInSection(ui::TableView&, int64_t) {
  // This fixed count holds whatever data is present, so cellForRowAtIndexPath has to check its row
  // against the arrays.
  if (bScrollForbidden && kvxLevel2RightObj::kvxIsLevel2Right() <= 0) return 2;
  if (bVerticalShow) return static_cast<int64_t>(dataArraySell.size());
  // The longer side sets the count; the shorter one leaves its half of the remaining rows blank.
  return static_cast<int64_t>(std::max(dataArrayBuy.size(), dataArraySell.size()));
}

ui::TableViewCellPtr kvxLevel2BuySellQueueView::cellForRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<kvxBuySellQueueCell>(tv.dequeueReusableCellWithIdentifier("cellIdentifier", ip));
  if (!cell) cell = std::make_shared<kvxBuySellQueueCell>(ui::TableViewCellStyle::Default, "cellIdentifier");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->setBackgroundColor(tableView->backgroundColor().value_or(kvxThemeBackgroundColorHQ()));
  // A reused cell still carries the texts of its former row, and the code below may fill one side
  // or none.
  cell->clearContent();
  const size_t r = static_cast<size_t>(ip.row);
  cell->bVerticalShow = bVerticalShow;
  if (bVerticalShow) {
    // Held at 0 for the time before DealWithData has set nIndexKey.
    const size_t a = static_cast<size_t>(std::max<int64_t>(nIndexKey - 2, 0));
    cell->bShowBackGround = r >= a && r <= a + 3;
    // With a = 3, rows 0 to 2 are asks in the down colour, 3 and 5 title and price, 4 and 6 volume
    // and order count in the neutral colour, and from 7 on bids in the up colour.
    cell->bShowColorChage = r < a ? 2 : r > a + 3 ? 1 : (r == a + 1 || r == a + 3) ? 3 : 4;
    if (r < dataArraySell.size()) cell->setContent(dataArraySell[r], false);
  } else {
    cell->bShowBackGround = false;
    cell->bShowColorChage = 0;
    if (r < dataArrayBuy.size()) cell->setContent(dataArrayBuy[r], true);
    if (r < dataArraySell.size()) cell->setContent(dataArraySell[r], false);
  }
  cell->setNeedsLayout();
  return cell;
}

std::optional<double> kvxLevel2BuySellQueueView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  // DealWithData multiplies the same cellHeight() by the row count to work out its offset, so the
  // rows have to stay equally high.
  return cellHeight();
}

std::optional<double> kvxLevel2BuySellQueueView::heightForHeaderInSection(ui::TableView&, int64_t) {
  // A height of 0 goes with the null view that viewForHeaderInSection returns in the vertical
  // layout, where the summary rows take the headers' place.
  return bVerticalShow ? 0.0 : headerHeight();
}

ui::ViewPtr kvxLevel2BuySellQueueView::viewForHeaderInSection(ui::TableView& tv, int64_t) {
  if (bVerticalShow) return nullptr;
  const double w = tv.bounds().size.width, h = headerHeight();
  // The box and its two headers are made once and reused; frames and colour are set on each call,
  // so a new table width is picked up.
  if (!headerBox_) {
    headerBox_ = std::make_shared<ui::View>(cg::Rect());
    headerLeft = std::make_shared<kvxBuySellQueueHeader>(cg::Rect());
    headerRight = std::make_shared<kvxBuySellQueueHeader>(cg::Rect());
    headerBox_->addSubview(headerLeft);
    headerBox_->addSubview(headerRight);
  }
  headerBox_->setBackgroundColor(kvxThemeBackgroundColorHQ());
  headerBox_->setFrame(cg::Rect(0, 0, w, h));
  headerLeft->setFrame(cg::Rect(12, 0, w / 2 - 24, h));
  headerRight->setFrame(cg::Rect(w / 2 + 12, 0, w / 2 - 24, h));
  // Fills in the current records at once, as the last answer may have come before the headers
  // existed.
  fillHeaders();
  return headerBox_;
}

void kvxLevel2BuySellQueueView::scrollViewDidScroll(ui::ScrollView&) {
  // Any scroll of the vertical list ends the automatic centring.
  bScrolled = false;
  // Side by side the flag stays false, so a later switch to the vertical layout still gets its
  // automatic position once.
  if (bVerticalShow) bScrolled = true;
}
