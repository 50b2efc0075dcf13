/*
 * Requests one stock's figures and draws the rows of the answer as lines of text. Each request
 * takes a new number, and OnCommNotify drops answers of another function or number. Accepted rows
 * go to the inner view, initsubframe derives its height from their count, and only then is the
 * delegate told. The inner view keeps the rows as received and splits them at each draw, so there
 * is no second copy to keep in step. initdata creates that view and has to run before an answer is
 * handled.
 */
#include "kvxFinanceView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/ScrollView.h"

namespace {

constexpr double kFinanceRowHeight = 30;
constexpr size_t kFinanceMaxRows = 38;
constexpr const char* kFinanceNoContent = "暂无资讯内容";

cg::Font financeFont() { return cg::Font("HelveticaNeue", 14); }

}  // namespace

// --- drawing view -----------------------------------------------------------------------

kvxFinaceInView::kvxFinaceInView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(kvxThemeBackgroundColorHQ());
}

// The flag is set by the first rows that are not empty and is not reset here, so drawing tests the
// rows as well as the flag.
void kvxFinaceInView::setFinaceData(std::vector<std::vector<std::string>> rows) {
  ayData_ = std::move(rows);
  if (!ayData_.empty()) bHaveFinace_ = true;
}

void kvxFinaceInView::DrawBackground(cg::Context& ctx) {
  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  cg::Rect b = bounds();
  for (size_t i = 0; i < ayData_.size(); ++i)
    ctx.fillRect(cg::Rect(b.origin.x, b.origin.y + kFinanceRowHeight * static_cast<double>(i), b.size.width, kFinanceRowHeight));
}

std::vector<kvxFinaceInView::Line> kvxFinaceInView::layoutLines(const cg::Rect& rect) const {
  std::vector<Line> out;
  if (!bHaveFinace_ || ayData_.empty()) return out;
  // The height of one sample text stands for every line, which keeps all lines at the same offset
  // within their 30 points.
  double t = cg::sizeWithFont(kFinanceNoContent, financeFont()).height;
  double y = rect.origin.y;
  for (size_t i = 0; i < ayData_.size() && i < kFinanceMaxRows; ++i) {
    // A skipped row leaves no gap, since y moves only for lines that are kept. It still counts
    // towards the 38, because the limit is on the row index: one blank row among the first 38
    // leaves 37 lines.
    if (ayData_[i].empty() || ayData_[i][0].empty()) continue;
    const std::string& cell = ayData_[i][0];
    size_t colon = cell.find(':');
    Line l;
    // Only the first colon splits, so "时间:09:30" gives "时间" and "09:30". Without a colon substr
    // takes the whole cell as the label.
    l.label = cell.substr(0, colon);
    l.value = colon == std::string::npos ? std::string() : cell.substr(colon + 1);
    l.rect = cg::Rect(rect.origin.x + 5, y + std::round((kFinanceRowHeight - t) / 2), rect.size.width - 10, kFinanceRowHeight);
    out.push_back(std::move(l));
    y += kFinanceRowHeight;
  }
  return out;
}

void kvxFinaceInView::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  DrawBackground(*ctx);
  cg::Font font = financeFont();
  cg::Color colour = kvxThemeHQFixTextColor();
  std::vector<Line> lines = layoutLines(rect);
  // Rows that are all blank give no lines but are still rows: then nothing is written, not even
  // the "no content" text.
  if (lines.empty() && !(bHaveFinace_ && !ayData_.empty())) {
    cg::drawText(*ctx, kFinanceNoContent, cg::Point(rect.origin.x + 5, rect.origin.y + 5), font, colour);
    return;
  }
  for (const Line& l : lines) {
    cg::drawText(*ctx, l.label, l.rect, font, colour, cg::LineBreakMode::Clip, cg::TextAlignment::Left);
    cg::drawText(*ctx, l.value, l.rect, font, colour, cg::LineBreakMode::Clip, cg::TextAlignment::Right);
  }
}

// --- panel ------------------------------------------------------------------------------

kvxFinanceView::kvxFinanceView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

kvxFinanceView::~kvxFinanceView() = default;

std::shared_ptr<kvxFinanceView> kvxFinanceView::createWithScroll(const cg::Rect& frame, bool insertToScroll) {
  auto v = std::make_shared<kvxFinanceView>(frame);
  // Must be set before initdata, which decides by it whether a scroll view is made.
  v->bInsertToScroll = insertToScroll;
  v->initdata();
  return v;
}

void kvxFinanceView::initdata() {
  kvxHqBaseView::initdata();
  // The checks for existing views let initdata run again without adding a second set.
  if (!bInsertToScroll && !scrollView_) {
    scrollView_ = std::make_shared<ui::ScrollView>();
    scrollView_->setBackgroundColor(kvxThemeBackgroundColorHQ());
    addSubview(scrollView_);
  }
  if (!kvxFinaceInView_) {
    kvxFinaceInView_ = std::make_shared<kvxFinaceInView>();
    if (bInsertToScroll) addSubview(kvxFinaceInView_);
    else scrollView_->addSubview(kvxFinaceInView_);
  }
  initsubframe();
  registerOnQuoteChannel();
}

void kvxFinanceView::initsubframe() {
  if (!kvxFinaceInView_) return;
  double w = bounds().size.width, h = bounds().size.height;
  // At least one row is counted, so an empty panel keeps 30 * 1 - 2 = 28 points for the "no
  // content" text.
  size_t n = std::max<size_t>(1, kvxFinaceInView_->ayData().size());
  double content = kFinanceRowHeight * static_cast<double>(n) - 2;
  if (scrollView_) {
    scrollView_->setFrame(cg::Rect(1, 1, w - 2, h - 2));
    scrollView_->setContentSize(cg::Size(w - 2, content));
  }
  kvxFinaceInView_->setFrame(cg::Rect(1, 1, w - 2, content));
}

void kvxFinanceView::onRequestData(bool show) {
  ns::logIf(kvxLogBitTrace, "请求财务数据");
  if (!bRequest) return;
  if (!pStockInfo || pStockInfo->stockCode().empty()) {
    ns::logIf(kvxLogBitTrace, "报价请求－－－股票代码有误！！！");
    return;
  }
  ns::Dictionary d;
  d.set("StockCode", pStockInfo->stockCode());
  d.set("StartPos", "0");
  d.set("MaxCount", "30");
  // Taking a new number makes answers to earlier requests fail isOwnAnswer. It is taken even if
  // there is no channel to send on.
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("37", d, show);
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxFinanceView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || answer->GetAction() != 37 || !isOwnAnswer(answer)) return 0;
  // An answer without "Grid" counts as one with no rows and clears the previous figures.
  kvxFinaceInView_->setFinaceData(answer->GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{}));
  // The height must be set before tellNeedsDisplay, because the delegate may read
  // GetFinaceViewHeight() during that call. The return value is 0 for handled and ignored answers
  // alike.
  initsubframe();
  setNeedsDisplay();
  tellNeedsDisplay();
  return 0;
}

void kvxFinanceView::onClearData() {
  kvxHqBaseView::onClearData();
  if (kvxFinaceInView_) kvxFinaceInView_->setFinaceData({});
}

double kvxFinanceView::GetFinaceViewHeight() const {
  return kvxFinaceInView_ ? kvxFinaceInView_->frame().size.height : 0;
}

void kvxFinanceView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  // Safe to reach before initdata: initsubframe returns at once while there is no inner view.
  initsubframe();
}

void kvxFinanceView::setNeedsDisplay() {
  ui::View::setNeedsDisplay();
  if (kvxFinaceInView_) kvxFinaceInView_->setNeedsDisplay();
}

void kvxFinanceView::drawRect(const cg::Rect& rect) {
  if (!kvxIsTablet()) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->fillRect(rect);
  ctx->setStrokeColor(kvxThemeHQHideGridColor());
  ctx->strokeRect(rect);
}
