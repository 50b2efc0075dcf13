/*
 * Shows a paged, sortable list of securities in a grid, asking the quote channel for one window of
 * rows at a time. setReqAction names the function to ask, onRequestData sends the request, and
 * OnCommNotify turns the answer into coloured cells and a parallel list of securities. Paging
 * moves startindex and keeps the distance in reqchange until an answer has reached the grid; a
 * title tap changes accountIndex or direction and asks again. An error with a message or an empty
 * answer clears the action, so nothing more is sent until setReqAction is called again. Picked
 * rows and block data go to the host through the delegate.
 */
#include "kvxReportListView.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "device/Device.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"

namespace {

constexpr const char* kReportListNoRows = "查无相应的排名数据!";

bool reportListIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

// Empty text gives no entries at all, which the empty() checks on the kinds and properties rely
// on.
std::vector<std::string> reportListSplitBar(const std::string& text) {
  if (text.empty()) return {};
  return ns::componentsSeparatedByString(text, "|");
}

// In these two types the first data row describes the block itself. It goes to the host and not
// into the grid, so kinds and grid rows are one apart.
bool reportListIsBlock(int64_t type) { return type == 5 || type == 6; }

// The router makes the list by name and reads its rows by name (the securities it passes
// on to the detail screen).
[[maybe_unused]] const bool kReportListClass =
    kvxRegisterClass("kvxReportListView", "kvxHqBaseView", [] { return kvxHqBaseView::create<kvxReportListView>(); });
[[maybe_unused]] const bool kReportListStockData =
    kvxRegisterSelector("kvxReportListView", "ayStockData", [](ns::Object& self, const ns::Array&) {
      return ns::Value(static_cast<kvxReportListView&>(self).ayStockData);
    });

}  // namespace

kvxReportListView::~kvxReportListView() = default;

void kvxReportListView::initdata() {
  kvxHqBaseView::initdata();
  reportView = KVXUIReportGridView::initWithFrame(bounds());
  addSubview(reportView);
  reportView->delegate = std::static_pointer_cast<kvxReportListView>(selfPtr());
  // Needs the grid made above; without one it returns at once and leaves maxcount and reqAdd
  // unread.
  takeGridCounts();
  direction = true;
  accountIndex = 0;
  reqchange = 0;
  pagecount = 0;
  // Positions count from 1, so 1 is the top of the list.
  startindex = 1;
  bFlag = true;
  valuecount = 0;
  reportView->setFixColCount(1);
  reportView->haveCode = true;
  reqAction_.clear();
  hasReqAction_ = false;
  registerOnQuoteChannel();
}

// Copies the window size and the paging step from the grid, with 20 rows while the grid has no
// count yet. It has to run again after changes that can alter the grid's row count.
void kvxReportListView::takeGridCounts() {
  if (!reportView) return;
  maxcount = reportView->rowCount > 0 ? reportView->rowCount : 20;
  reqAdd = reportView->reqAdd;
}

// An empty action switches requests off and also makes OnCommNotify ignore answers. Any call lets
// the "no codes" message appear once more.
void kvxReportListView::setReqAction(const std::string& action) {
  reqAction_ = action;
  hasReqAction_ = !action.empty();
  toldNoCodes_ = false;
}

void kvxReportListView::setNReportType(int64_t type) {
  if (type == nReportType_) return;
  nReportType_ = type;
  if (!reportView) return;
  // Drops the grid's row count for the new type. maxcount keeps its old value until setFrame or
  // setFixRowCount reads the counts again.
  reportView->rowCount = 0;
  reportView->nReportType = type;
}

void kvxReportListView::setFixRowCount(int32_t count) {
  fixRowCount_ = count;
  if (!reportView) return;
  reportView->setFixRowCount(count);
  takeGridCounts();
  reportView->redraw();
}

void kvxReportListView::setNsBackColor(const std::string& style) {
  nsBackColor = style;
  if (reportView) reportView->setBackBg(style);
}

void kvxReportListView::setCurrentIndex(int64_t row) {
  if (reportView) reportView->setCurIndexRow(row);
}

void kvxReportListView::setFrame(const cg::Rect& f) {
  kvxHqBaseView::setFrame(f);
  if (!reportView) return;
  reportView->setFrame(bounds());
  // The grid is laid out before its counts are read, so that takeGridCounts sees them after the
  // new frame has taken effect.
  reportView->layoutSubviews();
  if (KVXCSystermConfig::getBoolWithKey("kvxHQTableUseGrid")) reportView->setBGridLines(true);
  takeGridCounts();
}

// Setting the same frame again repeats the grid layout, the grid-line setting and the reading of
// the counts.
void kvxReportListView::kvxShowNewType() { setFrame(frame()); }

cg::Rect kvxReportListView::getLeftTopViewFrame() const {
  return reportView ? reportView->getLeftTopViewFrame() : cg::Rect();
}

// Sends only while requests are on and an action is set, but calls the base class either way.
// Action 60 passes the security's code text as "Grid"; other actions pass it as "StockCode".
void kvxReportListView::onRequestData(bool show) {
  if (bRequest && hasReqAction_) {
    ns::Dictionary d;
    bool send = true;
    if (ns::textIntValue(reqAction_) == 60) {
      // With no codes there is nothing to ask for: the list is cleared and the message shown once,
      // so repeated refreshes do not bring it up again.
      if (pStockInfo && pStockInfo->stockCode().empty()) {
        onClearData();
        send = false;
        // An empty list is told as an empty answer is, not left blank.
        if (!std::exchange(toldNoCodes_, true)) showMessageBox(*this, kReportListNoRows, 1, 4660);
      } else if (pStockInfo) {
        setKvxValue(d, ns::Value(pStockInfo->stockCode()), "Grid");
        setKvxValue(d, ns::Value("1"), "StockIndex");
      }
    } else if (pStockInfo) {
      setKvxObject(d, ns::Value(pStockInfo->stockCode()), "StockCode");
    }
    if (send) {
      setKvxObject(d, ns::Value(std::to_string(pStockInfo ? pStockInfo->stockType() : 0)), "NewMarketNo");
      setKvxObject(d, ns::Value(std::to_string(startindex)), "StartPos");
      setKvxObject(d, ns::Value(std::to_string(maxcount)), "MaxCount");
      setKvxObject(d, ns::Value(std::to_string(accountIndex)), "AccountIndex");
      setKvxObject(d, ns::Value(direction ? "1" : "0"), "Direction");
      setKvxObject(d, ns::Value(nsBackColor), "DeviceType");
      // The default order 6 leads with "0" until the user sorts by a title.
      bool defaultLead = !nsDefautlOrderType.empty() && ns::textIntValue(nsDefautlOrderType) == 6 && !bMoveFirst &&
                         ns::textIntValue(nsDefautlOrderType) == accountIndex;
      // An explicit nsLead wins. Otherwise, with default order "6" and accountIndex 6, "0" is
      // sent; after a title tap bMoveFirst is true and it becomes "1".
      setKvxObject(d, nsLead.empty() ? ns::Value(defaultLead ? "0" : "1") : ns::Value(nsLead), "Lead");
      // Each request takes a new number, which the answer carries back for the ownership check in
      // OnCommNotify.
      setKvxObject(d, ns::Value(kvxMakeReqno(*this, nextRequestNumber())), "Reqno");
      ns::logIf(kvxLogBitTrace, "排名列表请求 " + reqAction_);
      if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction(reqAction_, d, show);
    }
  }
  kvxHqBaseView::onRequestData(show);
}

// A push only triggers a new request for the current window; the pushed codes are not used.
void kvxReportListView::onRequestDataAutoPush(const std::vector<std::string>&) { onRequestData(false); }

// Goes back to the first window and forgets the rows. The action, the sort column and the
// direction survive, so the next request asks for the same list.
void kvxReportListView::onClearData() {
  kvxHqBaseView::onClearData();
  reqchange = 0;
  pagecount = 0;
  startindex = 1;
  bFlag = true;
  valuecount = 0;
  ayStockData.clear();
  ayStockType.clear();
  if (reportView) {
    reportView->ClearGridData();
    reportView->redraw();
  }
}

void kvxReportListView::emptyGridPage() {
  if (!reportView) return;
  KVXGridRows none;
  KVXGridRow noTitles;
  // The grid gets the pending move along with the empty page. Clearing reqchange afterwards frees
  // the paging calls, which move the window only while it is 0.
  reportView->CreatePageData(&none, &noTitles, reqchange);
  reqchange = 0;
}

std::optional<uint64_t> kvxReportListView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !hasReqAction_) return 0;
  if (!isOwnAnswer(answer)) return 0;
  // The action may have been changed since the request went out, so the function number is checked
  // as well.
  if (answer->GetAction() != ns::textIntValue(reqAction_)) return 0;

  std::string message = answer->GetErrorMessage();
  // Both a negative number and a text are needed. An error without a text falls through to the
  // grid check below.
  if (answer->GetErrorNo() < 0 && !message.empty()) {
    setReqAction("");
    emptyGridPage();
    kvxShowMessage(message);
    return 0;
  }
  auto grid = answer->GetArrayByName("Grid");
  if (!grid || grid->empty()) {
    // Clearing the action and turning view requests off keeps pushes from asking again and
    // repeating the message.
    setReqAction("");
    emptyGridPage();
    onSetViewRequest(false);
    showMessageBox(*this, kReportListNoRows, 1, 4660);
    return 0;
  }
  const auto& rows = *grid;

  ayStockData.clear();
  KVXGridRow titles;
  KVXGridRows cellRows;
  ns::Data colours = answer->GetNSDataBase64("BinData").value_or(ns::Data{});
  // Titles and cells are built only when colour bytes came along. Without them ayStockData stays
  // empty and the grid gets an empty page.
  if (!colours.empty()) {
    // The first two bytes are not colours. With three columns the titles use bytes 2 to 4 and the
    // first data row bytes 5 to 7.
    size_t at = 2;
    // Takes one byte per cell in reading order, so every cell must call it, even one that is not
    // shown, or later colours shift. Cells beyond the last byte keep their default colour.
    auto nextColour = [&](KVXGridData& cell) {
      if (at < colours.size()) cell.setTextColor(colorWithChar(static_cast<int8_t>(colours[at])));
      ++at;
    };
    for (const auto& text : rows[0]) {
      auto t = std::make_shared<KVXGridDataTitle>(text);
      nextColour(*t);
      // The tag has to be set before the comparison with accountIndex that finds the sorted
      // column.
      t->setTagValue();
      if (t->tag() == accountIndex) {
        t->setOrder(direction ? 1 : 2);
        t->setText(text + (direction ? "↓" : "↑"));
      }
      titles.push_back(t);
    }

    int64_t nameIndex = std::max(0, answer->GetIntByName("stocknameindex"));
    int64_t codeIndex = answer->GetIntByName("stockcodeindex");
    // A negative index means the last column of the first data row: with five cells, column 4.
    if (codeIndex < 0) codeIndex = rows.size() > 1 ? static_cast<int64_t>(rows[1].size()) - 1 : 0;

    std::string kinds = answer->GetByName("NewMarketNo").value_or("");
    if (kinds.empty()) kinds = answer->GetByName("DeviceType").value_or("");
    ayStockType = reportListSplitBar(kinds);
    ayStockProp = reportListSplitBar(answer->GetByName("stockprop").value_or(""));
    bool block = reportListIsBlock(nReportType_);
    // Drops the block's own property so the rest line up with the grid rows. ayStockType keeps its
    // first entry, and kindOfGridRow makes up for that.
    if (block && !ayStockProp.empty()) ayStockProp.erase(ayStockProp.begin());

    for (size_t j = 1; j < rows.size(); ++j) {
      KVXGridRow cells;
      ns::Dictionary entry;
      for (size_t c = 0; c < rows[j].size(); ++c) {
        auto cell = std::make_shared<KVXGridData>();
        nextColour(*cell);
        std::string text = rows[j][c];
        if (static_cast<int64_t>(c) == nameIndex) {
          text = GetStringAfterSeperator(text, ".");
          entry.set("Name", text);
        }
        if (static_cast<int64_t>(c) == codeIndex) entry.set("Code", text);
        // The text is moved away here, so the name and the code must be taken from it first.
        cell->setText(std::move(text));
        cells.push_back(std::move(cell));
      }
      // Hands the block's row to the host as titles, cells and kind, followed by the extra values.
      // The row is then skipped, so the second data row becomes grid row 0.
      if (block && j == 1) {
        if (auto host = kvxdelegate()) {
          ns::Array info;
          ns::Array titleCells, rowCells;
          for (const auto& t : titles) titleCells.push_back(ns::Value(std::static_pointer_cast<ns::Object>(t)));
          for (const auto& c : cells) rowCells.push_back(ns::Value(std::static_pointer_cast<ns::Object>(c)));
          info.push_back(ns::Value(std::move(titleCells)));
          info.push_back(ns::Value(std::move(rowCells)));
          info.push_back(ns::Value(ayStockType.empty() ? std::string() : ayStockType[0]));
          for (const char* name : {"Price", "Volume", "ContactID"}) {
            std::string v = answer->GetByName(name).value_or("");
            // Empty values are left out, so a value's position after the kind depends on which
            // ones before it were present.
            if (!v.empty()) info.push_back(ns::Value(v));
          }
          host->kvxBlockIndexInfo_updateInfo(nullptr, info);
        }
        continue;
      }
      // Kinds count from the first data row, block row included, hence j - 1. A missing kind
      // becomes 0.
      entry.set("StockType", std::to_string(j - 1 < ayStockType.size() ? ns::textIntValue(ayStockType[j - 1]) : 0));
      cellRows.push_back(std::move(cells));
      // Added together with the cells, so one index serves both lists when a row is picked.
      ayStockData.push_back(ns::Value(std::move(entry)));
    }
  }

  // Runs before bFlag is cleared below, so the host can tell a first load or a user's request from
  // a later refresh.
  if (!cellRows.empty())
    if (auto host = kvxdelegate()) host->kvxGetAllGridData(*this, cellRows, bFlag);

  if (reportView) {
    // A total beyond 32 bits is held within them, so the page arithmetic cannot overflow.
    valuecount = std::clamp<int64_t>(ns::textIntegerValue(answer->GetByName("MaxCount").value_or("")), 0, INT32_MAX);
    // A page is a third of a window, rounded up: 101 rows with maxcount 20 give (303 + 19) / 20 =
    // 16.
    pagecount = maxcount > 0 ? (valuecount * 3 + maxcount - 1) / maxcount : 0;
    reportView->nValueCount = valuecount;
    reportView->nPageCount = pagecount;
    // With maxcount 20 a page is 6 rows, so start 1 is page 1 and start 7 is page 2. The minimum
    // of 1 prevents a division by zero for windows under three rows.
    int64_t per = std::max<int64_t>(1, maxcount / 3);
    reportView->nCurPage = (startindex + per - 1) / per;
    reportView->indexStarPos = startindex;
    reportView->ayStockType = ayStockType;
    reportView->ayStockProp = ayStockProp;
    reportView->CreatePageData(&cellRows, &titles, reqchange);
    bFlag = false;
    // Cleared only after the grid has used the distance; from here the next page move is accepted.
    reqchange = 0;
  }
  return 0;
}

void kvxReportListView::sendPageRequest() {
  bFlag = true;
  onRequestData(true);
}

std::optional<int64_t> kvxReportListView::kvxGridView_pageRefreshAtPage(KVXUIReportGridView*, int64_t) {
  sendPageRequest();
  return startindex;
}

// Moves back by reqAdd but not above 1: from 5 with a step of 20 the start becomes 1 and reqchange
// -4. At the top nothing is sent. While a move still awaits its answer, the request is repeated
// without moving again.
std::optional<int64_t> kvxReportListView::kvxGridView_pageBackAtPage(KVXUIReportGridView*, int64_t) {
  if (reqchange == 0) {
    int64_t from = startindex;
    int64_t to = std::max<int64_t>(1, startindex - reqAdd);
    reqchange = to - from;
    startindex = to;
    if (reqchange == 0) return startindex;
  }
  sendPageRequest();
  return startindex;
}

std::optional<int64_t> kvxReportListView::kvxGridView_pageNextAtPage(KVXUIReportGridView*, int64_t) {
  if (reqchange == 0) {
    int64_t from = startindex;
    // The last window starts at valuecount - maxcount + 1: with 100 rows and 20 per window that is
    // 81, so a step of 20 from 75 moves only 6. For a list shorter than a window the value falls
    // below 1 and is raised to 1 below.
    int64_t to = std::min(startindex + reqAdd, valuecount - maxcount + 1);
    to = std::max<int64_t>(1, to);
    reqchange = to - from;
    startindex = to;
    if (reqchange == 0) return startindex;
  }
  sendPageRequest();
  return startindex;
}

// Tapping the sorted title flips the direction; another title becomes the sort column with
// direction true. startindex is not reset, so the new order is shown from the same position.
bool kvxReportListView::kvxGridView_didClickTitle(KVXUIReportGridView*, int64_t, const KVXGridDataTitlePtr& title) {
  if (!title) return false;
  if (title->tag() == accountIndex) {
    direction = !direction;
  } else {
    accountIndex = title->tag();
    direction = true;
  }
  bFlag = true;
  bMoveFirst = true;
  onRequestData(true);
  return true;
}

// Maps a grid row to its kind. In block lists the first kind belongs to the block, so grid row 0
// reads entry 1. A negative row or one beyond the kinds gives no value.
std::optional<std::string> kvxReportListView::kindOfGridRow(int64_t row) const {
  if (row < 0) return std::nullopt;
  size_t at = static_cast<size_t>(row);
  if (reportListIsBlock(nReportType_) && at + 1 < ayStockType.size()) ++at;
  if (at >= ayStockType.size()) return std::nullopt;
  return ayStockType[at];
}

bool kvxReportListView::kvxGridView_didSelectRowAtIndex(KVXUIReportGridView*, int64_t row, int64_t clicknum,
                                                       const KVXGridRow* gridData) {
  // Only a single click on a row with a first and a last cell counts, because the name and the
  // code are read from those two.
  if (clicknum != 1 || !gridData || gridData->empty() || !gridData->front() || !gridData->back()) return false;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockName(gridData->front()->text());
  stock->setStockCode(gridData->back()->text());
  // Lists with columns after the code (a sector's leading member) name the code by index.
  if (row >= 0 && static_cast<size_t>(row) < ayStockData.size())
    if (const ns::Dictionary* entry = ayStockData[static_cast<size_t>(row)].ifDictionary())
      if (std::string code = entry->get("Code").stringValue(); !code.empty() && code != gridData->back()->text())
        for (const auto& cell : *gridData)
          if (cell && cell->text() == code) {
            // The code is replaced only when a cell of the row shows it, so a stored entry that
            // does not match the row cannot change the pick.
            stock->setStockCode(code);
            break;
          }
  if (auto kind = kindOfGridRow(row); kind && !kind->empty()) stock->setStockType(ns::textIntValue(*kind));
  if (auto host = kvxdelegate()) host->kvxhqView_setStockCode(this, stock);
  return true;
}

void kvxReportListView::kvxGridView_showEditUserStockButton(KVXUIReportGridView*, bool show) {
  if (auto host = kvxdelegate()) host->kvxGridView_showEditUserStockButton(*this, show);
}

// Reduces a row to its first cell, the kind if known, and its last cell, so callers should read
// the code from the back. An empty row means no security; no value at all means no grid. The
// callers check reportView first.
std::optional<KVXGridRow> kvxReportListView::stepResult(const std::optional<KVXGridRow>& cells) {
  if (!cells || cells->empty()) return KVXGridRow{};
  KVXGridRow out{cells->front()};
  if (auto kind = kindOfGridRow(reportView->curIndexRow())) out.push_back(std::make_shared<KVXGridData>(*kind, cg::Color::white()));
  out.push_back(cells->back());
  return out;
}

std::optional<KVXGridRow> kvxReportListView::kvxGetPreStock() {
  if (!reportView) return std::nullopt;
  // The grid steps before stepResult runs, so curIndexRow there already names the new row and the
  // kind matches it.
  auto r = stepResult(reportView->kvxGetPreStock());
  if (reportListIsPad()) reportView->setSelectRow(reportView->curIndexRow());
  return r;
}

std::optional<KVXGridRow> kvxReportListView::kvxGetNextStock() {
  if (!reportView) return std::nullopt;
  auto r = stepResult(reportView->kvxGetNextStock());
  if (reportListIsPad()) reportView->setSelectRow(reportView->curIndexRow());
  return r;
}

std::optional<KVXGridRow> kvxReportListView::kvxGetCurStock() {
  if (!reportView) return std::nullopt;
  return stepResult(reportView->kvxGetCurStock());
}

std::optional<KVXGridRow> kvxReportListView::kvxGetCurrent() {
  if (!reportView) return std::nullopt;
  return stepResult(reportView->kvxGetCurrent());
}

void kvxReportListView::OnMoveUpOrDown(const std::shared_ptr<ui::GestureRecognizer>& recogniser) {
  auto host = kvxdelegate();
  // The call goes by name, so the host must be an ns::Object; with no host or another kind of host
  // nothing happens.
  if (auto* object = dynamic_cast<ns::Object*>(host.get()))
    kvxperformSelector(object, ns::Value("OnMoveUpOrDown:"), ns::Value(std::static_pointer_cast<ns::Object>(recogniser)));
}

// The question doubles as a hook: each time it is asked, the first gesture is passed to the host,
// and both gestures are allowed to go on.
bool kvxReportListView::gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
    const std::shared_ptr<ui::GestureRecognizer>& first, const std::shared_ptr<ui::GestureRecognizer>&) {
  OnMoveUpOrDown(first);
  return true;
}

void kvxReportListView::drawRect(const cg::Rect& rect) {
  // Only the tablet draws a background and frame here.
  if (!reportListIsPad()) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->fillRect(rect);
  ctx->setStrokeColor(kvxThemeHQHideGridColor());
  ctx->setLineWidth(1);
  ctx->strokeRect(bounds());
  // A 2-point line centred 1 point from the right edge lies wholly inside the view; centred on the
  // edge, half of it would be cut off.
  ctx->setLineWidth(2);
  ctx->beginPath();
  ctx->moveToPoint(bounds().size.width - 1, 0);
  ctx->addLineToPoint(bounds().size.width - 1, bounds().size.height);
  ctx->strokePath();
}
