/*
 * Turns a 1-based start position into a row of stock tiles and moves that position with swipes.
 * onRequestData() numbers a request, sends it and starts a cache read; live answers come in
 * through OnCommNotify() and cached ones through readParse(), and both end in dealParse(), which
 * fills the tiles. curindex ties the steps together, as it is the position asked for and also the
 * name of the cache file. countindex comes from the answers and tells checkData() where to wrap.
 * Tiles are made by layoutSubviews() and found by tag, so rows arriving before the first layout
 * have nowhere to go.
 */
#include "kvxReportPage.h"

#include <cmath>

#include "device/Device.h"
#include "foundation/AppHome.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxHqAnswerCache.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "ui/Controls.h"
#include "ui/Layer.h"

namespace {

constexpr const char* kReportPageFolder = "Library/Documents/ReportPage";

bool reportPageIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

// The "--" text doubles as the mark of an unfilled tile: getStockCode() compares against it, so
// the two must change together.
std::shared_ptr<ui::Label> reportPageLabel() {
  auto l = std::make_shared<ui::Label>();
  l->setTextAlignment(cg::TextAlignment::Center);
  l->setBackgroundColor(cg::Color::clear());
  l->setAdjustsFontSizeToFitWidth(true);
  l->setText("--");
  l->setTextColor(cg::Color::black());
  return l;
}

// Cells of a "|"-terminated row (the empty part after the last "|" not counted).
std::vector<std::string> reportPageCells(const std::string& row) {
  auto parts = ns::componentsSeparatedByString(row, "|");
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

// Byte 255 is -1 once cast to int8_t and means black, as does a position past the end of the
// table, so a short colour table gives plain text instead of an out-of-range read.
cg::Color reportPageColour(const ns::Data& colours, size_t at) {
  if (at >= colours.size()) return cg::Color::black();
  int8_t code = static_cast<int8_t>(colours[at]);
  return code == -1 ? cg::Color::black() : colorWithChar(code);
}

}  // namespace

// --- tile -------------------------------------------------------------------------------

kvxReportPageCell::kvxReportPageCell(const cg::Rect& frame) : ui::View(frame) {
  nameLabel = reportPageLabel();
  codeLabel = reportPageLabel();
  priceLabel = reportPageLabel();
  ratioLabel = reportPageLabel();
  rangeLabel = reportPageLabel();
  for (auto* l : {&nameLabel, &codeLabel, &priceLabel, &ratioLabel, &rangeLabel}) addSubview(*l);
}

// Splits the tile into an upper row of two thirds of the height and a lower row of one third, in
// whole points through integer division. For a 160 x 60 tile, c = 54, e = 36 and v = 18, so the
// lower row starts at 38 and ends at 56. Across, f = 76 for the two upper labels and u = 50 for
// the three lower ones, which start at 2, 54 and 106.
void kvxReportPageCell::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Rect b = bounds();
  double x = b.origin.x, y = b.origin.y;
  double c = std::floor(b.size.height - 6);
  double e = static_cast<double>(static_cast<int64_t>(2 * c) / 3);
  double f = std::floor((b.size.width - 8) / 2);
  double u = static_cast<double>(static_cast<int64_t>(2 * f) / 3);
  double v = static_cast<double>(static_cast<int64_t>(c) / 3);
  bool pad = reportPageIsPad();
  nameLabel->setFrame(cg::Rect(x + 2, y, f, e));
  nameLabel->setFont(cg::Font("HelveticaNeue-Bold", pad ? 20 : 15));
  priceLabel->setFrame(cg::Rect(x + 4 + f, y, f, e));
  priceLabel->setFont(cg::Font("HelveticaNeue-Bold", pad ? 21 : 17));
  cg::Font small("HelveticaNeue", pad ? 18 : 13);
  codeLabel->setFrame(cg::Rect(x + 2, y + e + 2, u, v));
  ratioLabel->setFrame(cg::Rect(x + 4 + u, y + e + 2, u, v));
  rangeLabel->setFrame(cg::Rect(x + 6 + 2 * u, y + e + 2, u, v));
  for (auto* l : {&codeLabel, &ratioLabel, &rangeLabel}) (*l)->setFont(small);
}

// All cells are checked before the first label changes, so a tile never mixes two securities. The
// code is taken from the last cell, not from cell 4, which matters when dealParse() passes a whole
// raw row with more than five cells. ratioLabel shows the change and rangeLabel the change ratio.
void kvxReportPageCell::setData(const KVXGridRow& cells, uint32_t kind) {
  if (cells.size() < 5) return;
  for (const auto& c : cells)
    if (!c) return;
  nStockType = kind;
  nameLabel->setText(cells[0]->text());
  codeLabel->setText(cells.back()->text());
  priceLabel->setText(cells[3]->text());
  priceLabel->setTextColor(cells[3]->textColor());
  ratioLabel->setText(cells[1]->text());
  ratioLabel->setTextColor(cells[1]->textColor());
  rangeLabel->setText(cells[2]->text());
  rangeLabel->setTextColor(cells[2]->textColor());
}

// Gives an empty string while the tile still has its placeholder; touchesEnded() relies on that to
// ignore taps on unfilled tiles.
std::string kvxReportPageCell::getStockCode() const {
  const std::string& t = codeLabel->text();
  return t == "--" ? std::string() : t;
}

std::string kvxReportPageCell::getStockName() const { return nameLabel->text(); }

// --- page -------------------------------------------------------------------------------

kvxReportPage::~kvxReportPage() = default;

void kvxReportPage::initdata() {
  kvxHqBaseView::initdata();
  if (auto image = imageKvxNamed("kvxReportBG.png")) setBackgroundColor(cg::Color::withPatternImage(image));
  else setBackgroundColor(colorWithKvxRGBStr("237, 237, 237"));
  // 0 stands for no position yet; onRequestData() raises it to 1 before it is sent or used in a
  // cache path.
  curindex = 0;
  cellCount_ = 2;
  registerOnQuoteChannel();
}

// Null when no tile with that tag exists, for example before layout or for a row beyond the
// laid-out tiles; callers have to check.
kvxReportPageCell* kvxReportPage::cellAt(int32_t index) {
  return dynamic_cast<kvxReportPageCell*>(viewWithTag(kCellTag + index));
}

// Creates missing tiles and only moves existing ones, so a repeated layout keeps the texts already
// shown. At a width of 320 with two tiles, w is 160 and the tiles start at 2 and 162.
void kvxReportPage::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  cg::Rect b = bounds();
  int32_t n = cellCount();
  double w = std::floor(b.size.width / n);
  for (int32_t i = 0; i < n; ++i) {
    kvxReportPageCell* cell = cellAt(i);
    if (!cell) {
      auto made = std::make_shared<kvxReportPageCell>();
      made->setTag(kCellTag + i);
      made->setBackgroundColor(cg::Color::clear());
      addSubview(made);
      cell = made.get();
    }
    cell->setFrame(cg::Rect(b.origin.x + 2 + i * w, b.origin.y, w, b.size.height));
  }
}

// Lays out at once instead of waiting for the next pass, so that the tiles for the new count exist
// before an answer to the request below can arrive. A count below 1 is stored as given, but
// cellCount() reads it as 2.
void kvxReportPage::setCellCount(int32_t count) {
  cellCount_ = count;
  setNeedsLayout();
  layoutSubviews();
  onRequestData(true);
}

void kvxReportPage::onRequestData(bool show) {
  if (bRequest) {
    // Also catches a position that checkData() took below 1, for example 2 - 2 = 0.
    if (curindex < 1) curindex = 1;
    ns::Dictionary d;
    setKvxObject(d, ns::Value(std::to_string(curindex)), "StartPos");
    setKvxObject(d, ns::Value(std::to_string(cellCount())), "MaxCount");
    setKvxObject(d, ns::Value("9"), "AccountIndex");
    setKvxObject(d, ns::Value("0"), "Direction");
    setKvxObject(d, ns::Value("1"), "DeviceType");
    setKvxObject(d, ns::Value("1"), "Lead");
    setKvxObject(d, ns::Value("1"), "NewMarketNo");
    setKvxObject(d, ns::Value(kvxMakeReqno(*this, nextRequestNumber())), "Reqno");
    if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20401", d, show);
    // Has to follow nextRequestNumber() above, because readParse() remembers the current request
    // number and drops its result if that has moved on.
    readParse();
  }
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxReportPage::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !isOwnAnswer(answer)) return 0;
  // Set before parsing, so even a live answer without usable rows keeps the slower cached one off
  // the screen.
  liveShownFor_ = requestNumber();
  return static_cast<uint64_t>(dealParse(answer, false));
}

// Returns 0 only when the grid text holds no non-empty line, otherwise 1, whether or not a tile
// changed. isRead marks an answer that came from the cache and must not be written back.
int32_t kvxReportPage::dealParse(const std::shared_ptr<kvxNewMSParse>& answer, bool isRead) {
  // Other functions, and an empty (missing or unreadable) cache file, show nothing.
  if (!answer || answer->GetAction() != 20401) return 1;
  int32_t result = 1;
  auto rawGrid = answer->GetNSData("Grid");
  auto rawBin = answer->GetNSData("BinData");
  bool hasGrid = rawGrid && !rawGrid->empty();
  // The total is taken whenever a grid is present, even without colours, and from cached answers
  // too, so swipes can wrap before the live answer comes. A missing or negative count becomes 0.
  if (hasGrid) countindex = std::max(0, ns::textIntValue(answer->GetByName("MaxCount").value_or("")));
  if (hasGrid && rawBin && !rawBin->empty()) {
    std::string text = answer->GetByNameUnicode("Grid").value_or("");
    std::vector<std::string> rows;
    for (auto& r : ns::componentsSeparatedByString(text, "\r\n"))
      if (!r.empty()) rows.push_back(std::move(r));
    if (rows.empty()) {
      result = 0;
    } else {
      ns::Data colours = answer->GetNSDataBase64("BinData").value_or(ns::Data{});
      // The first line holds titles; just their number is used, to skip their colour bytes.
      size_t titleCount = reportPageCells(rows[0]).size();
      std::string kindText = answer->GetByName("NewMarketNo").value_or("");
      // The per-row stock types come from NewMarketNo, or from DeviceType when that is empty; a
      // row with no entry gets type 0.
      if (kindText.empty()) kindText = answer->GetByName("DeviceType").value_or("");
      std::vector<std::string> kinds = kindText.empty() ? std::vector<std::string>{} : ns::componentsSeparatedByString(kindText, "|");
      // A missing index counts as column 0.
      auto indexOf = [&](const char* name) {
        std::string v = answer->GetByName(name).value_or("");
        return v.empty() ? 0 : ns::textIntValue(v);
      };
      int32_t idx[5] = {indexOf("StockNameIndex"), indexOf("UpDownIndex"), indexOf("UpDownPIndex"),
                        indexOf("NewPriceIndex"), indexOf("StockCodeIndex")};
      bool indexMode = true;
      for (size_t i = 1; i < rows.size(); ++i) {
        auto cells = reportPageCells(rows[i]);
        if (cells.empty()) continue;
        size_t n = cells.size();
        // Colour bytes are one flat run: two leading bytes, one per title, then one per cell, row
        // after row. With five titles, the first data row starts at 2 + 5 + 0 = 7 and the second,
        // at five cells a row, at 12. The sum assumes that earlier rows had as many cells as this
        // one.
        size_t base = 2 + titleCount + (i - 1) * n;
        auto cellOf = [&](size_t c) { return std::make_shared<KVXGridData>(cells[c], reportPageColour(colours, base + c)); };
        // One index outside the row switches to raw order, and indexMode stays false for the rows
        // after it. Raw cells then go to setData() by position.
        if (indexMode)
          for (int32_t k : idx)
            if (k < 0 || static_cast<size_t>(k) >= n) indexMode = false;
        KVXGridRow shown;
        if (indexMode) {
          for (int32_t k : idx) shown.push_back(cellOf(static_cast<size_t>(k)));
        } else {
          for (size_t c = 0; c < n; ++c) shown.push_back(cellOf(c));
        }
        if (kvxReportPageCell* tile = cellAt(static_cast<int32_t>(i - 1))) {
          uint32_t kind = i - 1 < kinds.size() ? static_cast<uint32_t>(ns::textIntValue(kinds[i - 1])) : 0;
          tile->setData(shown, kind);
        }
      }
    }
  }
  // Runs for live answers with no grid as well, but not for other functions, which returned at the
  // top.
  if (!isRead) kvxHqCacheWrite(answer, kvxHqCachePath(kReportPageFolder, curindex));
  return result;
}

// Holds the page weakly, so a pending read does not keep a closed page alive. The position is
// compared as well as the request number, since a swipe changes curindex before the next request
// is numbered.
void kvxReportPage::readParse() {
  std::weak_ptr<kvxReportPage> weak = std::static_pointer_cast<kvxReportPage>(selfPtr());
  uint16_t forRequest = requestNumber();
  int32_t forIndex = curindex;
  kvxHqCacheRead(kvxHqCachePath(kReportPageFolder, curindex), [weak, forRequest, forIndex](std::shared_ptr<kvxNewMSParse> cached) {
    auto self = weak.lock();
    // Only while that request is still the current one and its live answer is not shown.
    if (!self || self->requestNumber() != forRequest || self->curindex != forIndex || self->liveShownFor_ == forRequest)
      return;
    self->dealParse(cached, true);
  });
}

std::string kvxReportPage::getTrendPath() const {
  return ns::homeDirectory() + "/" + kReportPageFolder + "/20401.data";
}

// Moves curindex by one group. With 10 entries and two tiles, 9 + 2 = 11 is not below 10, so next
// goes to 1; previous from 1 goes to 11 - 2 = 9. While countindex is still 0, next stays at 1 and
// previous gives -1, which onRequestData() raises to 1.
int32_t kvxReportPage::checkData(double d) {
  int32_t step = cellCount();
  if (d > 0) {
    curindex = curindex + step < countindex ? curindex + step : 1;
    return 1;
  }
  if (curindex <= 1) curindex = countindex + 1;
  curindex -= step;
  return 0;
}

void kvxReportPage::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (!touches.empty() && touches.front()) beginPoint = touches.front()->locationInView(this);
}

void kvxReportPage::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.size() != 1 || !touches.front() || touches.front()->tapCount > 1) return;
  cg::Point end = touches.front()->locationInView(this);
  // Positive when the finger moved left, which means the next group. Travel of exactly 10 points
  // or less counts as a tap.
  double d = beginPoint.x - end.x;
  if (d > 10 || d < -10) {
    // Comes before the transition, whose side depends on the result, and before the request, which
    // sends the new curindex.
    int32_t next = checkData(d);
    auto t = std::make_shared<ui::Transition>();
    t->type = ui::TransitionType::Push;
    t->subtype = next == 1 ? ui::TransitionSubtype::FromRight : ui::TransitionSubtype::FromLeft;
    t->duration = 0.5;
    layer()->addAnimation(t, "animationID");
    onRequestData(true);
    return;
  }
  for (int32_t i = 0; i < cellCount(); ++i) {
    kvxReportPageCell* tile = cellAt(i);
    // Both the tile frame and the touch point are in the page's coordinates, so they compare
    // directly.
    if (!tile || !tile->frame().contains(end)) continue;
    std::string code = tile->getStockCode();
    if (code.empty()) return;
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockCode(code);
    stock->setStockName(tile->getStockName());
    stock->setStockType(static_cast<int32_t>(tile->getStockType()));
    if (auto host = kvxdelegate()) host->kvxhqView_setStockCode(this, stock);
    return;
  }
}
