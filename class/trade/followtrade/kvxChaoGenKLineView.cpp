/*
 * Shows the orders of a followed account on a chart, with a table of one day's orders below. The
 * screen creates the order-record view with its stock, phone and date; the first layout pass
 * creates the chart, whose bars set the span for the record request. The answer is grouped by day
 * for the chart and kept as a flat list for the table. Touching a day on the chart fills the table
 * from that list without a new request. The screen's three fields must be set before its first
 * layout, since they are copied only once.
 */
#include "kvxChaoGenKLineView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "ui/Controls.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"

namespace {

// Shared by the title row, the grid lines, the cells and the scroll offset, so text and lines stay
// aligned when it changes.
constexpr double kChaoGenRowHeight = 30;

// One text of the day table, centred in its column, 28 high, vertically centred on its row.
void chaoGenDrawCell(cg::Context& ctx, const std::string& text, double x, double rowTop, double width,
                     const cg::Color& colour) {
  static const cg::Font font = cg::Font::systemFont(14);
  // An empty text is measured as a space, so the cell still gets the height of a line.
  double h = cg::sizeWithFont(text.empty() ? std::string(" ") : text, font).height;
  // The box starts 1 below the row's top, plus half of what the text leaves of 28: a height of 17
  // gives 1 + 5.5 = 6.5. Taller text gets no negative shift.
  cg::Rect r(x, rowTop + (kChaoGenRowHeight - 28) / 2 + std::max(0.0, (28 - h) / 2), width, 28);
  cg::drawText(ctx, text, r, font, colour, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Center);
}

void chaoGenLine(cg::Context& ctx, double x1, double y1, double x2, double y2) {
  ctx.beginPath();
  ctx.moveToPoint(x1, y1);
  ctx.addLineToPoint(x2, y2);
  ctx.strokePath();
}

bool chaoGenStartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// --- grid --------------------------------------------------------------------------------

kvxDateView::kvxDateView(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(kvxThemeBackgroundColorHQ()); }

// Compares only the beginning, so "委买(实)" and "委买(模拟)" are coloured like "委买". Times, prices and
// cancelled orders fall through to the neutral colour.
cg::Color kvxDateView::CellColor(const std::string& cell) {
  if (chaoGenStartsWith(cell, "委买")) return kvxThemeHQUpColor();
  if (chaoGenStartsWith(cell, "委卖")) return kvxThemeHQDownColor();
  return kvxThemeHQBalanceColor();
}

void kvxDateView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  cg::Rect b = bounds();
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->fillRect(b);
  ctx->setStrokeColor(kvxThemeHQGridColor());
  ctx->setLineWidth(1);
  ctx->strokeRect(b);
  // At least one column, because cols divides below and colCount could be zero.
  int64_t cols = std::max<int64_t>(colCount, 1);
  for (int64_t i = 0; i <= cols; ++i) {
    // Keeps the outermost lines half a point inside the view, where their full width of 1 is
    // visible.
    double x = std::min(b.size.width - 0.5, std::max(0.5, b.size.width * static_cast<double>(i) / cols));
    chaoGenLine(*ctx, x, 0, x, b.size.height);
  }
  // One line more than there are rows, but at least seven, so a short day still shows an empty
  // grid. Ten rows give eleven lines, from 0 to 300.
  int64_t lines = std::max<int64_t>(rowCount + 1, 7);
  for (int64_t i = 0; i < lines; ++i) chaoGenLine(*ctx, 0, i * kChaoGenRowHeight, b.size.width, i * kChaoGenRowHeight);
  // Leaves 1 between columns for the grid line. A width of 320 with three columns gives 318 / 3 =
  // 106, with columns at 0, 107 and 214, and the last ends at 320.
  double w = (b.size.width - static_cast<double>(cols) + 1) / static_cast<double>(cols);
  for (size_t i = 0; i < ayData.size(); ++i) {
    // The cells come row by row: with three columns, index 7 is row 2, column 1.
    int64_t row = static_cast<int64_t>(i) / cols, col = static_cast<int64_t>(i) % cols;
    chaoGenDrawCell(*ctx, ayData[i], static_cast<double>(col) * (w + 1), static_cast<double>(row) * kChaoGenRowHeight, w,
                    CellColor(ayData[i]));
  }
}

// --- day table ---------------------------------------------------------------------------

kvxDataScrollView::kvxDataScrollView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(kvxThemeBackgroundColorHQ());
}

// Like the other setters it only stores and marks the view; the values reach the inner grid when
// drawRect runs.
void kvxDataScrollView::setAyData(std::vector<std::string> cells) {
  ayData = std::move(cells);
  setNeedsDisplay();
}
void kvxDataScrollView::setNsDate(const std::string& date) {
  nsDate = date;
  setNeedsDisplay();
}
void kvxDataScrollView::setColCount(int64_t n) {
  colCount = n;
  setNeedsDisplay();
}
void kvxDataScrollView::setRowCount(int64_t n) {
  rowCount = n;
  setNeedsDisplay();
}

// Draws the fixed title row and also builds and fills the scrolling grid beneath it. The grid part
// runs even without a drawing context.
void kvxDataScrollView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  cg::Rect b = bounds();
  if (ctx) {
    ctx->setFillColor(kvxThemeBackgroundColorHQ());
    ctx->fillRect(b);
    // Title row: a one-row, three-column grid.
    ctx->setStrokeColor(kvxThemeHQGridColor());
    ctx->setLineWidth(1);
    ctx->strokeRect(cg::Rect(0.5, 0.5, b.size.width - 1, kChaoGenRowHeight - 1));
    // Leaves 2 at either side: at a width of 320 each column gets 316 / 3, about 105.3.
    double w = (b.size.width - 4) / 3;
    for (int i = 1; i < 3; ++i) chaoGenLine(*ctx, 2 + i * w, 0, 2 + i * w, kChaoGenRowHeight);
    const std::string titles[] = {nsDate, "委托类型", "价格"};
    for (int i = 0; i < 3; ++i) chaoGenDrawCell(*ctx, titles[i], 2 + i * w, 0, w, kvxThemeTextColorLabel());
  }
  // Made once; later passes only move and refill it, which keeps the scroll view and its grid as
  // the same objects.
  if (!pScrollView) {
    pScrollView = std::make_shared<ui::ScrollView>();
    pScrollView->showsHorizontalScrollIndicator = false;
    pScrollView->showsVerticalScrollIndicator = true;
    pScrollView->canCancelContentTouches = false;
    pScrollView->pagingEnabled = true;
    addSubview(pScrollView);
    pDateView = std::make_shared<kvxDateView>();
    pScrollView->addSubview(pDateView);
  }
  pScrollView->setFrame(cg::Rect(0, kChaoGenRowHeight, b.size.width, std::max(0.0, b.size.height - kChaoGenRowHeight)));
  // ShowDateMSG adds three cells for each record, so the division gives whole rows.
  int64_t rows = static_cast<int64_t>(ayData.size()) / 3;
  pDateView->ayData = ayData;
  pDateView->colCount = 3;
  pDateView->rowCount = rows;
  // The content is at least seven rows high, matching the least number of grid lines: two records
  // still give 7 * 30 = 210.
  cg::Size grid(b.size.width, static_cast<double>(std::max<int64_t>(rows, 7)) * kChaoGenRowHeight);
  pDateView->setFrame(cg::Rect(cg::Point(), grid));
  // The fields were assigned directly, which does not mark the grid for drawing by itself.
  pDateView->setNeedsDisplay();
  pScrollView->setContentSize(grid);
}

// --- order-record view -------------------------------------------------------------------

kvxChaoGenKLineView::kvxChaoGenKLineView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

kvxChaoGenKLineView::~kvxChaoGenKLineView() = default;

// Signs the view up for answers from the trade channel. registered_ remembers it, so that
// removeFromSuperview takes out only what was put in.
void kvxChaoGenKLineView::initdata() {
  kvxHqBaseView::initdata();
  if (auto trade = kvxMoblieStockComm::getShareInstance()) {
    trade->addObj(selfPtr());
    registered_ = true;
  }
}

void kvxChaoGenKLineView::removeFromSuperview() {
  // The channels hold their receivers: leaving the screen lets both go.
  if (registered_)
    if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->removeObj(selfPtr());
  // Makes a second call harmless for the trade channel: the screen's destructor calls this method
  // too, possibly after the view has already left.
  registered_ = false;
  if (pTechView) pTechView->unregisterFromQuoteChannel();
  kvxHqBaseView::removeFromSuperview();
}

void kvxChaoGenKLineView::drawRect(const cg::Rect& rect) {
  kvxHqBaseView::drawRect(rect);
  layoutParts();
}

// Runs from both layoutSubviews and drawRect, so each part is created only if it is still missing,
// while the frames are set on each pass.
void kvxChaoGenKLineView::layoutParts() {
  cg::Rect b = bounds();
  double W = b.size.width;
  if (!pTitle) {
    pTitle = std::make_shared<ui::Label>();
    pTitle->setTag(kTagTitle);
    pTitle->setBackgroundColor(kvxThemeBackgroundColorHQ());
    pTitle->setTextColor(kvxThemeTextColorLabel());
    pTitle->setTextAlignment(cg::TextAlignment::Center);
    pTitle->setNumberOfLines(1);
    pTitle->setAdjustsFontSizeToFitWidth(true);
    addSubview(pTitle);
  }
  pTitle->setFrame(cg::Rect((W - 160) / 2, 0, 160, 30));
  if (!pCheDanButton) {
    pCheDanButton = std::make_shared<ui::Button>();
    pCheDanButton->setTag(kTagCheDan);
    if (cg::ImagePtr bg = imageKvxNamed("KVX_hqbtn.png"))
      pCheDanButton->setBackgroundImage(bg, ui::ControlStateNormal);
    else
      pCheDanButton->setBackgroundColor(kvxThemeBackgroundColorHQBlock());
    // The chart is created further down, so on the first pass it is null here and the title is
    // "隐藏撤单", as if cancelled orders were shown.
    pCheDanButton->setTitle(pTechView && !pTechView->bCheDan() ? "显示撤单" : "隐藏撤单", ui::ControlStateNormal);
    pCheDanButton->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
    pCheDanButton->titleLabel()->setFont(cg::Font::systemFont(12));
    pCheDanButton->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtn(kTagCheDan); },
                             ui::ControlEventTouchUpInside);
    addSubview(pCheDanButton);
  }
  pCheDanButton->setFrame(cg::Rect(W - 70, 5, 65, 25));
  pCheDanButton->layoutIfNeeded();  // made inside a drawing pass: its title is placed now
  if (!pTechView) {
    pTechView = kvxHqBaseView::create<kvxChaoGenTechView>(cg::Rect(0, 35, W, 200));
    // Both delegates are handed over as pointers that share this view's ownership while pointing
    // at its interface part. This needs the view to be held by a shared pointer already.
    auto self = std::static_pointer_cast<kvxChaoGenKLineView>(selfPtr());
    pTechView->setKvxdelegate(std::shared_ptr<kvxHqBaseViewDelegate>(self, static_cast<kvxHqBaseViewDelegate*>(self.get())));
    pTechView->setKvxChaoGenDelegate(
        std::shared_ptr<kvxChaoGenTechDelegate>(self, static_cast<kvxChaoGenTechDelegate*>(self.get())));
    addSubview(pTechView);
    // Switches the chart's requests on before it gets the stock; UpdateData switches them off once
    // the bars are there.
    pTechView->onSetViewRequest(true);
    // Delivers the stock that setStockInfo could only store while there was no chart.
    if (pStockInfo) pTechView->setStockInfo(pStockInfo, true);
  }
  pTechView->setFrame(cg::Rect(0, 35, W, 200));
  if (!pScrollView) {
    pScrollView = std::make_shared<kvxDataScrollView>();
    pScrollView->setColCount(3);
    pScrollView->setRowCount(5);
    pScrollView->setNsDate(nsDate);
    addSubview(pScrollView);
  }
  // Starts 5 below the chart, which ends at 35 + 200 = 235. A view lower than 240 gives the table
  // no height instead of a negative one.
  pScrollView->setFrame(cg::Rect(0, 240, W, std::max(0.0, b.size.height - 240)));
  pScrollView->setNeedsDisplay();  // its grid is laid out when it draws
}

void kvxChaoGenKLineView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  // The first layout pass with a size makes the parts (and so asks for the bars): a screen
  // that is laid out but not yet drawn still loads. Later frames only move them.
  if (pTechView || (bounds().size.width > 0 && bounds().size.height > 0)) layoutParts();
}

// Before the chart exists the stock is only stored. A null keeps the previous stock but still
// makes an existing chart ask again.
void kvxChaoGenKLineView::setStockInfo(const kvxStockInfoPtr& stock, bool) {
  if (stock) pStockInfo = stock;
  if (pTechView && pStockInfo) {
    pTechView->setStockInfo(pStockInfo, false);
    pTechView->onRequestData(false);
  }
}

kvxStockInfoPtr kvxChaoGenKLineView::GetCurrentStock() const {
  return pTechView ? pTechView->GetCurrentStock() : pStockInfo;
}

// The chart reports here when it has data; another view gets false. The first and last bar then
// set the span of the record request, so records can only be asked for after the bars.
std::optional<bool> kvxChaoGenKLineView::UpdateData(ui::View& view) {
  if (!pTechView || &view != pTechView.get()) return false;
  if (auto s = pTechView->GetCurrentStock()) {
    if (pTitle) pTitle->setText(s->stockCode() + " (" + s->stockName() + ")");
  }
  const auto& bars = pTechView->ayTechValue;
  if (!bars.empty()) {
    // Removes the slashes, so a time text such as 2016/12/08 goes out as 20161208.
    auto day = [&](const kvxTechValuePtr& v) { return ns::replaceOccurrences(pTechView->getTimeString(v->ulTime), "/", ""); };
    Request(day(bars.front()), day(bars.back()));
  }
  // The chart is not refreshed afterwards.
  pTechView->onSetViewRequest(false);
  return true;
}

// Sends nothing without a trade channel. With no stock the code goes out as an empty text, so the
// key is present either way.
void kvxChaoGenKLineView::Request(const std::string& beginDate, const std::string& endDate) {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) return;
  auto stock = GetCurrentStock();
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextRequestNumber())},
                   {"begindate", beginDate},
                   {"enddate", endDate},
                   {"MobileCode_BZ", nsBZPhone},
                   {"StockCode", stock ? stock->stockCode() : std::string()}};
  trade->onSendDataAction(kvxTradeFn(kvxFnFollowKLine), d, false);
}

// Expects at least four columns: time, kind, price and the mark for real or simulated. A shorter
// row gives null, which OnCommNotify skips.
std::shared_ptr<kvxShareData> kvxChaoGenKLineView::RecordOfRow(const std::vector<std::string>& row) {
  if (row.size() <= 3) return nullptr;
  auto r = std::make_shared<kvxShareData>();
  const std::string& when = row[0];
  // Column 0 is the date (8 digits) and the time (hhmm) run together.
  if (ns::utf16Length(when) > 8) {
    // "201612080935" gives the date 20161208 and the time 09:35. A text of eight characters or
    // fewer leaves both empty.
    r->nsDate = ns::substringToIndex(when, 8);
    std::string t = ns::substringFromIndex(when, 8);
    r->nsTime = ns::utf16Length(t) >= 2 ? ns::substringToIndex(t, 2) + ":" + ns::substringFromIndex(t, 2) : t + ":";
  }
  const std::string& kind = row[1];
  // Another kind leaves the type text empty, though the mark in column 3 can still be appended to
  // it.
  if (kind == "1") {
    r->nsWTType = "委买";
    r->Color = cg::Color::red();
  } else if (kind == "2") {
    r->nsWTType = "委卖";
    r->Color = cg::Color::green();
  } else if (kind == "3") {
    r->nsWTType = "撤单";
    r->Color = cg::Color::white();
  }
  // Appended after the kind: "1" in both columns gives "委买(实)", which CellColor still recognises
  // by its beginning.
  if (row[3] == "1") r->nsWTType += "(实)";
  else if (row[3] == "2") r->nsWTType += "(模拟)";
  r->nsPrice = row[2];
  return r;
}

// Returns 0 for an answer that is not this view's and 1 for one it has dealt with, including
// errors and other actions. Only an accepted grid replaces the stored records.
std::optional<uint64_t> kvxChaoGenKLineView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !isOwnAnswer(answer)) return 0;
  // An error leaves the earlier records in place and shows its message, if it has one.
  if (answer->GetErrorNo() < 0) {
    std::string message = answer->GetErrorMessage();
    if (!message.empty()) kvxShowMessage(message);
    return 1;
  }
  int32_t action = answer->GetAction();
  if (action != 41335 && action != 41104) return 1;
  auto rows = answer->GetArrayByName("Grid");
  // Row 0 holds the titles, so a single row means no records, and the earlier ones are kept.
  if (rows && rows->size() > 1) {
    ayGridData.clear();
    ns::Dictionary byTime;
    for (size_t i = 0; i < rows->size(); ++i) {
      auto r = RecordOfRow((*rows)[i]);
      if (!r) continue;
      // The title row goes into this flat list as well; only the grouping by day leaves it out.
      ayGridData.push_back(r);
      if (i == 0) continue;  // the column titles
      // Looks the day up again after adding it, so that list points to the array stored in the
      // dictionary and the record is appended there.
      ns::Value* list = byTime.find(r->nsDate);
      if (!list) {
        byTime.set(r->nsDate, ns::Value(ns::Array{}));
        list = byTime.find(r->nsDate);
      }
      list->mutableArray().push_back(ns::Value(r));
    }
    // Handed over complete, so the chart gets the new days in one step and keeps none of the old.
    if (pTechView) pTechView->ayDataByTime = std::move(byTime);
  }
  if (pTechView) {
    pTechView->setNeedsDisplay();
    if (pTechView->TechObjPKLine) pTechView->TechObjPKLine->setNeedsDisplay();
  }
  // Shows the day the screen was opened with. If no date was given the table stays as it is until
  // a day is touched.
  ShowDateMSG(nsDate);
  return 1;
}

void kvxChaoGenKLineView::TouchBuySaleMap(const std::string& date) { ShowDateMSG(date); }

// Filters the flat list and keeps its order. A day without records empties the table but still
// puts its date in the title; an empty date changes nothing.
void kvxChaoGenKLineView::ShowDateMSG(const std::string& date) {
  if (date.empty() || !pScrollView) return;
  std::vector<std::string> cells;
  for (const auto& r : ayGridData)
    if (r->nsDate == date) {
      cells.push_back(r->nsTime);
      cells.push_back(r->nsWTType);
      cells.push_back(r->nsPrice);
    }
  pScrollView->setAyData(std::move(cells));
  pScrollView->setNsDate(date);
}

// The title names what the next press will do: once cancelled orders are shown it reads "隐藏撤单".
void kvxChaoGenKLineView::OnBtn(int64_t tag) {
  if (tag != kTagCheDan || !pTechView || !pCheDanButton) return;
  bool show = !pTechView->bCheDan();
  pTechView->bShowCheDan(show);
  pCheDanButton->setTitle(show ? "隐藏撤单" : "显示撤单", ui::ControlStateNormal);
}

// --- screen ------------------------------------------------------------------------------

kvxUIChaoGenKlineViewController::~kvxUIChaoGenKlineViewController() {
  // The channels hold the view as a receiver, so releasing it here would not be enough to end its
  // registration.
  if (pKLineView) pKLineView->removeFromSuperview();
}

void kvxUIChaoGenKlineViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

// Called on load and again on each appearance. It does nothing until the base view has a size; the
// first call after that builds the view, and later ones only adjust it.
void kvxUIChaoGenKlineViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  if (!base) return;
  cg::Rect b = base->bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  // Set before the frame is worked out, because the content starts at the title's lower edge.
  onSetKvxTitleView(std::string("委托记录"), 1);
  double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  // With a base 568 high and a title ending at 44, the content gets 524. A title that reaches
  // below the base gives 0.
  cg::Rect frame(b.origin.x, top, b.size.width, std::max(0.0, b.maxY() - top));
  if (!pKLineView) {
    pKLineView = kvxHqBaseView::create<kvxChaoGenKLineView>(frame);
    // Set before the first layout pass, which creates the K-line with the stock. Without a
    // code the screen shows a fixed security rather than nothing.
    auto stock = std::make_shared<kvxStockInfo>();
    if (!nsStockCode.empty()) {
      stock->setStockCode(nsStockCode);
    } else {
      stock->setStockCode(kDefaultCode);
      stock->setStockName(kDefaultName);
      stock->setStockType(kDefaultKind);
    }
    // Copied only while the view is being created; changing the screen's fields later does not
    // reach it.
    pKLineView->nsBZPhone = nsBZPhone;
    pKLineView->nsDate = nsDate;
    // There is no chart yet, so this only stores the stock, and the first layout pass hands it on.
    pKLineView->setStockInfo(stock, false);
    base->addSubview(pKLineView);
  }
  pKLineView->setFrame(frame);
  if (const auto& layer = pKLineView->layer()) layer->setBorderColor(kvxThemeBorderColor());
}

void kvxUIChaoGenKlineViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

unsigned kvxUIChaoGenKlineViewController::supportedInterfaceOrientations() const {
  return ui::InterfaceOrientationMaskPortrait;
}

void kvxUIChaoGenViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxUIChaoGenViewController::LoadLayoutView() {
  if (view()) view()->setAlpha(0.5);
}

// Makes both screens available by class name, and the first one's fields by selector, so a caller
// can create and fill it without knowing its type. It has to run before a number asks for the
// screen.
void kvxRegisterFollowTradeChartScreens() {
  kvxRegisterClass("kvxUIChaoGenKlineViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIChaoGenKlineViewController>(); });
  kvxRegisterClass("kvxUIChaoGenViewController", "UIViewController",
                   [] { return std::make_shared<kvxUIChaoGenViewController>(); });
  // Registers one text setter per field through a member pointer. A call without an argument
  // empties the field, and a value that is not a string is stored as its description.
  auto text = [](const char* sel, std::string kvxUIChaoGenKlineViewController::*field) {
    kvxRegisterSelector("kvxUIChaoGenKlineViewController", sel, [field](ns::Object& self, const ns::Array& a) {
      static_cast<kvxUIChaoGenKlineViewController&>(self).*field = a.empty() ? std::string() : a[0].description();
      return ns::Value();
    });
  };
  text("setNsStockCode:", &kvxUIChaoGenKlineViewController::nsStockCode);
  text("setNsBZPhone:", &kvxUIChaoGenKlineViewController::nsBZPhone);
  text("setNsDate:", &kvxUIChaoGenKlineViewController::nsDate);
}
