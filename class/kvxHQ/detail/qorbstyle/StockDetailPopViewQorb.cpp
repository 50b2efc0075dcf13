#include "StockDetailPopViewQorb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteParse.h"
#include "kvxThemeColor.h"

namespace {

constexpr double kPopTickRowHeight = 25;
constexpr int64_t kPopTickFirstWindow = 100;
constexpr int64_t kPopTickStep = 70;

std::shared_ptr<ui::TableView> popTickTable(bool vertical) {
  auto t = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
  t->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  t->rowHeight = kPopTickRowHeight;
  t->setBackgroundColor(cg::Color::clear());
  t->showsHorizontalScrollIndicator = false;
  t->showsVerticalScrollIndicator = vertical;
  t->estimatedRowHeight = 0;
  t->estimatedSectionHeaderHeight = 0;
  t->estimatedSectionFooterHeight = 0;
  return t;
}

}  // namespace

int64_t kvxTickListMaxWindow() {
  int64_t n = ns::UserDefaults::standardUserDefaults()->integerForKey(kvxTickListMaxWindowKey);
  return n < kPopTickFirstWindow ? 2000 : n;
}

// --- cell -------------------------------------------------------------------------------

DetailTableViewCell::DetailTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier, bool h,
                                         const cg::Rect& frame)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), isHDetail(h), createdWidth_(frame.size.width) {
  setFrame(cg::Rect(0, 0, frame.size.width, kPopTickRowHeight));
  auto make = [&](cg::TextAlignment align) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(cg::Font::systemFont(11));
    l->setTextAlignment(align);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setBackgroundColor(cg::Color::clear());
    contentView()->addSubview(l);
    return l;
  };
  timeLabel = make(cg::TextAlignment::Left);
  timeLabel->setTextColor(kvxThemeTextColorLabel());
  priceLabel = make(cg::TextAlignment::Center);
  countLabel = make(cg::TextAlignment::Right);
  setBackgroundColor(isHDetail ? cg::Color::rgb255(35, 34, 43) : cg::Color::clear());
  layoutViews(frame);
}

void DetailTableViewCell::layoutViews(const cg::Rect& frame) {
  double u = (createdWidth_ - 12) / 6, t = frame.size.width / 3;
  if (isHDetail) {
    timeLabel->setFrame(cg::Rect(0, 0, t, 25));
    priceLabel->setFrame(cg::Rect(t, 0, t, 25));
    countLabel->setFrame(cg::Rect(2 * t, 0, t, 25));
  } else {
    timeLabel->setFrame(cg::Rect(5, 0, std::max(0.0, u), 25));
    priceLabel->setFrame(cg::Rect(u, 0, std::max(0.0, u), 25));
    countLabel->setFrame(cg::Rect(2 * u - 2, 0, std::max(0.0, u), 25));
  }
}

void DetailTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  layoutViews(bounds());
}

// --- view -------------------------------------------------------------------------------

StockDetailPopViewQorb::StockDetailPopViewQorb(const cg::Rect& frame) : kvxHqBaseView(frame) {
  style_.seconds = true;
  style_.hkFieldsNeedLogVolume = true;
  style_.neutralMark = " \u2212";
}

StockDetailPopViewQorb::~StockDetailPopViewQorb() = default;

void StockDetailPopViewQorb::initdata() {
  kvxHqBaseView::initdata();
  std::memset(&tNewDetailHead_, 0, sizeof tNewDetailHead_);
  std::memset(&PriceData_, 0, sizeof PriceData_);
  ayDetailData_.clear();
  ayReortData_.clear();
  nStartPos = 0;
  nMaxCount = kPopTickFirstWindow;
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  showNum = static_cast<int32_t>(std::ceil(frame().size.height / kPopTickRowHeight));
  layoutViewsWith(frame());
}

void StockDetailPopViewQorb::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  showNum = static_cast<int32_t>(std::ceil(frame.size.height / kPopTickRowHeight));
  layoutViewsWith(frame);
}

void StockDetailPopViewQorb::layoutViewsWith(const cg::Rect& f) {
  double w = f.size.width, h = f.size.height;
  if (!leftTable_) {
    // Made only once the view is owned (initdata): the tables hold it weakly.
    if (weak_from_this().expired()) return;
    leftTable_ = popTickTable(false);
    rightTable_ = popTickTable(true);
    sepLine_ = std::make_shared<ui::View>();
    sepLine_->setBackgroundColor(kvxThemeBorderColor());
    auto self = std::static_pointer_cast<StockDetailPopViewQorb>(selfPtr());
    for (auto& t : {leftTable_, rightTable_}) {
      t->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
      t->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
      addSubview(t);
    }
    addSubview(sepLine_);
  }
  leftTable_->setFrame(cg::Rect(0, 0, w / 2, h));
  rightTable_->setFrame(cg::Rect(w / 2, 0, w / 2, h));
  sepLine_->setFrame(cg::Rect(w / 2 - 0.5, 10, 1, std::max(0.0, h - 20)));
}

void StockDetailPopViewQorb::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  nMessageBoxCount = 0;
  kvxHqBaseView::setStockInfo(stock, request);
}

void StockDetailPopViewQorb::onRequestData(bool show) {
  if (bRequest) request();
  kvxHqBaseView::onRequestData(show);
}

void StockDetailPopViewQorb::request() {
  kvxTickSendRequest(*this, nStartPos, nMaxCount, style_, false);
}

std::optional<uint64_t> StockDetailPopViewQorb::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (answer->GetAction() == 44) {
    // The vertical panel's answers (20 ticks) would otherwise replace this view's window.
    if (!isOwnAnswer(answer)) return 0;
    if (answer->GetErrorNo() < 0) return 0;
    if (!pStockInfo) return 1;
    int32_t stockKind = kvxTickTakeKind(*answer, *pStockInfo);
    std::string wt = answer->GetByName("WTAccount").value_or("");
    if (!wt.empty()) {
      if (!kvxParsePriceData(&PriceData_, wt))
        ns::logIf(kvxLogBitError, "分笔明细: 行情记录有误 " + pStockInfo->stockCode());
      if (kvxTickHKBlocked(stockKind, PriceData_)) return 1;
    }
    kvxParseDetailHeadField(&tNewDetailHead_, answer->GetByName("BinData").value_or(""));
    ayReortData_ = kvxTickAnswerRows(*answer, tNewDetailHead_, PriceData_, stockKind, style_, ayDetailData_, "分笔明细");
  }
  if (leftTable_) leftTable_->reloadData();
  if (rightTable_) rightTable_->reloadData();
  return 1;
}

int64_t StockDetailPopViewQorb::numberOfRowsInSection(ui::TableView& t, int64_t) {
  int64_t n = static_cast<int64_t>(ayReortData_.size());
  if (&t == leftTable_.get()) return n;
  return n > showNum ? n - showNum : 0;
}

ui::TableViewCellPtr StockDetailPopViewQorb::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<DetailTableViewCell>(t.dequeueReusableCellWithIdentifier("cellIdentifier"));
  if (!cell) {
    // The cell's columns are sixths of the whole page: a half of it holds time, price and
    // volume (sixths of the table's own half would crowd them into its left half).
    cell = std::make_shared<DetailTableViewCell>(ui::TableViewCellStyle::Default, "cellIdentifier", false, bounds());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  int64_t r = ip.row + (&t == leftTable_.get() ? 0 : showNum);
  cell->timeLabel->setText("");
  cell->priceLabel->setText("");
  cell->countLabel->setText("");
  if (r >= 0 && r < static_cast<int64_t>(ayReortData_.size())) {
    const KVXGridRow& row = ayReortData_[static_cast<size_t>(r)];
    if (row.size() >= 3 && row[0] && row[1] && row[2]) {
      cell->timeLabel->setText(row[0]->textRev() == "0" ? std::string() : row[0]->text());
      cell->priceLabel->setText(row[1]->text());
      cell->priceLabel->setTextColor(row[1]->textColor());
      cell->countLabel->setText(row[2]->text());
      cell->countLabel->setTextColor(row[2]->textColor());
    }
  }
  return cell;
}

void StockDetailPopViewQorb::scrollViewDidScroll(ui::ScrollView& s) {
  if (syncing_ || !leftTable_ || !rightTable_) return;
  ui::ScrollView* other = &s == leftTable_.get() ? static_cast<ui::ScrollView*>(rightTable_.get())
                          : &s == rightTable_.get() ? static_cast<ui::ScrollView*>(leftTable_.get())
                                                    : nullptr;
  if (!other) return;
  syncing_ = true;
  other->setContentOffset(cg::Point(0, s.contentOffset().y));
  syncing_ = false;
}

void StockDetailPopViewQorb::scrollViewDidEndDragging(ui::ScrollView& s, bool) {
  auto* table = dynamic_cast<ui::TableView*>(&s);
  if (!table) return;
  // n counts the whole list: the right column's own rows end one screen earlier.
  int64_t n = static_cast<int64_t>(ayReortData_.size());
  double y = s.contentOffset().y;
  if (n >= nMaxCount && y > 0) {
    int64_t k = table == leftTable_.get() ? showNum : 2 * static_cast<int64_t>(showNum);
    if (static_cast<int64_t>(y / kPopTickRowHeight) + k + 1 >= n) {
      int64_t grown = std::min(nMaxCount + kPopTickStep, kvxTickListMaxWindow());
      if (grown <= nMaxCount) return;  // the window is at its bound
      nStartPos = 0;
      nMaxCount = grown;
      bRequest = false;
      request();
    }
    return;
  }
  if (y <= 20) {
    nStartPos = 0;
    nMaxCount = kPopTickFirstWindow;
    bRequest = true;
  }
}
