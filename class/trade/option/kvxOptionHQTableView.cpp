/*
 * Turns server answers into the rows of the option board and turns taps into menus and commands.
 * RequestDate fetches the months; their answer goes through OnCommNotify to CreateTable, which
 * makes the table and sends the contract request through onRequestData. The contract answer goes
 * to dealReceiveData, which refills vectors that run in parallel by table row, and
 * cellForRowAtIndexPath later reads them by index. ayDataLeft alone sets the row count, so the
 * other vectors may be shorter and are bounds-checked where they are read. The two stored scroll
 * offsets keep reused rows lined up with the visible ones.
 */
#include "kvxOptionHQTableView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>

#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxUserStock.h"

namespace {

// False for a zero or negative width or height; setFrame ignores such rectangles.
bool boardRectUsable(const cg::Rect& r) { return r.size.width > 0 && r.size.height > 0; }

// A missing or empty field gives -1, which ContractAt reads as "column unknown" and answers with a
// fallback column.
int64_t boardIndexField(const kvxNewMSParse& a, const char* name) {
  auto v = a.GetByName(name);
  if (!v || v->empty()) return -1;
  return ns::textIntegerValue(*v);
}

std::vector<std::string> boardSplit(const std::string& s) { return ns::componentsSeparatedByString(s, "|"); }

// One colour per cell from the stream, as far as it reaches.
struct BoardColours {
  ns::Data bytes;
  // Reading starts at the third byte; the first two are not used as cell colours.
  size_t at = 2;
  bool present = false;
  // Uses up one byte per call, so cells must be built strictly in stream order. With no stream, or
  // past its end, it returns nullopt and boardRow sets no colour on that cell.
  std::optional<cg::Color> next() {
    if (!present || at >= bytes.size()) {
      ++at;
      return std::nullopt;
    }
    return colorWithChar(static_cast<int8_t>(bytes[at++]));
  }
};

BoardColours boardStream(const kvxNewMSParse& a, const char* name) {
  BoardColours c;
  if (auto raw = a.GetByName(name); raw && !raw->empty()) {
    // Set as soon as the field has text, even if decoding yields no bytes; next() then finds the
    // data exhausted and returns nullopt.
    c.present = true;
    c.bytes = a.GetNSDataBase64(name).value_or(ns::Data{});
  }
  return c;
}

// Builds one half's row and moves the shared colour position on by one byte per cell. Only the
// first cell's text goes through the "." separator helper; the others are taken as they come.
KVXGridRow boardRow(const std::vector<std::string>& cells, BoardColours& colours) {
  KVXGridRow row;
  for (size_t j = 0; j < cells.size(); ++j) {
    auto cell = std::make_shared<KVXGridData>();
    cell->setText(j == 0 ? GetStringAfterSeperator(cells[j], ".") : cells[j]);
    if (auto c = colours.next()) cell->setTextColor(*c);
    row.push_back(std::move(cell));
  }
  return row;
}

// Gives an empty string both for a value that is not a dictionary and for a missing key, so
// callers need only one emptiness check.
std::string boardText(const ns::Value& dict, const char* key) {
  if (const ns::Dictionary* d = dict.ifDictionary())
    if (const ns::Value* v = d->find(key)) return v->stringValue();
  return "";
}

}  // namespace

kvxOptionHQTableView::~kvxOptionHQTableView() = default;

void kvxOptionHQTableView::initdata() {
  kvxHqBaseView::initdata();
  registerOnQuoteChannel();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  // The frame given at creation was set before this object could be shared.
  setFrame(frame());
}

// Lays out the board and, on the first usable call, also builds the captions, month button and
// title row. Until then those members are null, which is why other methods test kvxHeader and
// btnDate before use.
void kvxOptionHQTableView::setFrame(const cg::Rect& f) {
  if (!boardRectUsable(f)) return;
  kvxHqBaseView::setFrame(f);
  // Building the subviews needs shared_from_this, which has no owner during construction. Such an
  // early call stores only the frame, and initdata repeats it later.
  if (weak_from_this().expired()) return;
  cg::Rect b = bounds();
  // The month button takes a fixed 100 in the middle and the captions share the rest: a width of
  // 375 gives s = 137.5, so the button starts at 137.5 and the right caption at 237.5.
  double w = b.size.width, s = (w - 100) / 2;
  if (!labelRenGou) {
    auto caption = [](const char* text, const cg::Color& back) {
      auto l = std::make_shared<ui::Label>();
      l->setBackgroundColor(back);
      l->setTextColor(cg::Color::white());
      l->setTextAlignment(cg::TextAlignment::Center);
      l->setFont(cg::Font("HelveticaNeue", 18));
      l->setText(text);
      return l;
    };
    labelRenGou = caption("购", kvxThemeHQUpColor());
    labelRenGu = caption("沽", kvxThemeHQDownColor());
    addSubview(labelRenGou);
    addSubview(labelRenGu);
    btnDate = std::make_shared<ui::Button>();
    btnDate->setBackgroundColor(kvxThemeHQReportCellColorOption());
    btnDate->setTitleColor(kvxThemeHQBalanceColor(), ui::ControlStateNormal);
    // The button belongs to the board, so a strong capture in its handler would form a cycle and
    // neither would be freed.
    std::weak_ptr<kvxOptionHQTableView> weak = std::static_pointer_cast<kvxOptionHQTableView>(shared_from_this());
    btnDate->addTarget(btnDate.get(), [weak](ui::Control&, const ui::Event*) {
      if (auto board = weak.lock()) board->OnSelectDate();
    }, ui::ControlEventTouchUpInside);
    addSubview(btnDate);
    kvxHeader = std::make_shared<kvxOptionListHeader>();
    kvxHeader->setHidden(true);
    kvxHeader->kvxDelegate = std::static_pointer_cast<kvxOptionScrollDelegate>(
        std::static_pointer_cast<kvxOptionHQTableView>(shared_from_this()));
    addSubview(kvxHeader);
  }
  labelRenGou->setFrame(cg::Rect(b.origin.x, b.origin.y, s, 50));
  btnDate->setFrame(cg::Rect(b.origin.x + s, b.origin.y, 100, 50));
  labelRenGu->setFrame(cg::Rect(b.origin.x + s + 100, b.origin.y, s, 50));
  kvxHeader->setFrame(cg::Rect(b.origin.x, b.origin.y + 50, w, 30));
  // Titles are handed over again on each layout. An empty title row is passed as no rows at all,
  // not as one row without cells.
  kvxHeader->setHeaderData(ayTitleCenter.empty() ? KVXGridRows{} : KVXGridRows{ayTitleCenter}, 0);
  kvxHeader->setHeaderData(ayTitleLeft.empty() ? KVXGridRows{} : KVXGridRows{ayTitleLeft}, 1);
  kvxHeader->setHeaderData(ayTitleRight.empty() ? KVXGridRows{} : KVXGridRows{ayTitleRight}, 2);
  kvxHeader->reloadData();
  // The table exists only after CreateTable. It fills what is left below the title row: with a
  // height of 603 and bounds starting at 0, top is 50 + 30 = 80 and the table is 523 high, never
  // below 0.
  if (kvxTableView) {
    double top = kvxHeader->frame().maxY();
    kvxTableView->setFrame(cg::Rect(b.origin.x, top, w, std::max(0.0, b.size.height - top)));
  }
}

// Adds what follows the code's first four characters, except a lone "M" in either case. Code
// "1806A" with date "20180627" gives "2018年06月27日A"; with "1806M" the suffix is dropped. A date
// shorter than eight characters is shown unchanged before the suffix.
std::string kvxOptionHQTableView::MonthTitle(const std::string& code, const std::string& date) {
  std::string suffix = ns::utf16Length(code) >= 5 ? ns::substringFromIndex(code, 4) : "";
  if (ns::equalsIgnoreCase(suffix, "M")) suffix.clear();
  if (ns::utf16Length(date) >= 8)
    return ns::utf16Substring(date, 0, 4) + "年" + ns::utf16Substring(date, 4, 2) + "月" +
           ns::utf16Substring(date, 6, 2) + "日" + suffix;
  return date + suffix;
}

// Does nothing without an underlying that has a code, so setPStockInfo has to come first.
void kvxOptionHQTableView::RequestDate() {
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  d.set("NewMarketNo", "6100");
  d.set("StockCode", pStockInfo->stockCode());
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction(kvxTradeFn(20411), d, false);
}

// Runs for each month answer but makes the table only once; later calls refresh its frame and
// background and send a new contract request.
void kvxOptionHQTableView::CreateTable() {
  if (kvxHeader) kvxHeader->setHidden(false);
  cg::Rect b = bounds();
  double top = kvxHeader ? kvxHeader->frame().maxY() : b.origin.y;
  if (!kvxTableView) {
    kvxTableView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
    kvxTableView->directionalLockEnabled = true;
    kvxTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    auto self = std::static_pointer_cast<kvxOptionHQTableView>(shared_from_this());
    kvxTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    kvxTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    addSubview(kvxTableView);
  }
  kvxTableView->setFrame(cg::Rect(b.origin.x, top, b.size.width, std::max(0.0, b.size.height - top)));
  kvxTableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  // onRequestData returns at once while this is false, so it must be set before the call below.
  bRequest = true;
  onRequestData(false);
}

// Asks for the contracts of the selected month. Each guard returns silently: no table yet, no
// months, a selection out of range, no underlying, or a month without a code.
void kvxOptionHQTableView::onRequestData(bool show) {
  if (!bRequest || ayDates.empty() || nDateSelectIndex < 0 || nDateSelectIndex >= static_cast<int64_t>(ayDates.size()))
    return;
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  const ns::Value& entry = ayDates[static_cast<size_t>(nDateSelectIndex)];
  std::string code = boardText(entry, "kvxOptionTableSectionCode");
  if (code.empty()) return;
  std::string date = boardText(entry, "kvxOptionTableSectionDate");
  // Shows only the month on the button: "20180627" becomes "0627" after the first cut, then "06",
  // giving "06月 ▾". Dates of four characters or fewer leave the old title.
  if (ns::utf16Length(date) > 4 && btnDate)
    btnDate->setTitle(ns::utf16Substring(ns::substringFromIndex(date, 4), 0, 2) + "月 ▾", ui::ControlStateNormal);
  uint16_t n = nextRequestNumber();
  auto reqno = kvxNewReqno::reqnoWithString(kvxMakeReqno(*this, n));
  // The same number goes into the request string and into this field, so one call to
  // nextRequestNumber covers both.
  reqno->setReqdefOne(n);
  ns::Dictionary d;
  d.set("Reqno", reqno->getReqnoValue());
  d.set("StockCode", pStockInfo->stockCode());
  d.set("ContactID", code);
  d.set("NewMarketNo", "6100");
  d.set("StartPos", "0");
  d.set("Maxcount", "100");
  d.set("AccountIndex", "9");
  d.set("Direction", kvxCurrentThemeIndex() >= 1 ? "1" : "0");
  d.set("DeviceType", nsBackColor);
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20412", d, show);
}

// Returns 0 only for a null answer. Answers meant for another receiver or not matching the board's
// own request are dropped before their action is looked at, and still return 1.
std::optional<uint64_t> kvxOptionHQTableView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (kvxReqnoCallerKey(answer->GetByName("Reqno")) != kvxReceiverKey() || !isOwnAnswer(answer)) return 1;
  int32_t action = answer->GetAction();
  if (action == 20412) {
    dealReceiveData(*answer, nullptr, 0);
    return 1;
  }
  if (action != 20411) return 1;
  ayDates.clear();
  for (const auto& row : answer->GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{})) {
    // Short rows and rows without a code are skipped, since fields 0 to 2 are read below and
    // onRequestData cannot ask for a month without a code.
    if (row.size() < 3 || row[0].empty()) continue;
    ns::Dictionary e;
    e.set("kvxOptionTableSectionCode", row[0]);
    e.set("kvxOptionTableSectionDate", row[1]);
    e.set("kvxOptionTableSectionDayNum", row[2]);
    e.set(kvxPopMenuTitle, MonthTitle(row[0], row[1]));
    ayDates.push_back(ns::Value(std::move(e)));
  }
  // The list has just been replaced, so an old index could point to another month or past the end.
  // The reset must come before CreateTable, which requests the selected month.
  nDateSelectIndex = 0;
  CreateTable();
  return 1;
}

// Clears the parallel vectors together so that no row can pair with a leftover name or market. The
// table reads its row count from ayDataLeft, so callers reload it afterwards. Titles go only on
// request, and dealReceiveData rebuilds them when ayTitleLeft is empty.
void kvxOptionHQTableView::emptyRows(bool titles) {
  ayDataLeft.clear();
  ayDataRight.clear();
  ayDataCenter.clear();
  ayMarketLeft.clear();
  ayMarketRight.clear();
  ayLeftContactName.clear();
  ayRightContactName.clear();
  if (titles) {
    ayTitleLeft.clear();
    ayTitleCenter.clear();
    ayTitleRight.clear();
  }
}

// Replaces all rows with those of the answer. Section 0 also drops the titles, so they are rebuilt
// from the new grid. An empty grid hides the title row and leaves an empty table.
void kvxOptionHQTableView::dealReceiveData(const kvxNewMSParse& answer, const ns::Dictionary*, int64_t section) {
  emptyRows(section == 0);
  auto grid = answer.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  if (grid.empty()) {
    if (kvxHeader) kvxHeader->setHidden(true);
    if (kvxTableView) kvxTableView->reloadData();
    return;
  }
  if (kvxHeader) kvxHeader->setHidden(false);
  // Counts columns in the order the server sends them; ContractAt converts it for the mirrored
  // call half.
  nCodeIndex = boardIndexField(answer, "STOCKCODEINDEX");
  BoardColours calls = boardStream(answer, "BinData"), puts = boardStream(answer, "BinData2");

  std::string markets = answer.GetByName("NewMarketNo").value_or("");
  // DeviceType stands in when NewMarketNo is missing or empty.
  if (markets.empty()) markets = answer.GetByName("DeviceType").value_or("");
  // A blank entry becomes "0" instead of being skipped, because the list is indexed by table row
  // and a gap would shift every later entry.
  for (auto& m : boardSplit(markets)) ayMarketLeft.push_back(m.empty() ? "0" : m);

  // Row 0 is the title row; its cells use up one byte of each stream.
  const auto& header = grid[0];
  if (ayTitleLeft.empty()) {
    for (const auto& text : header) {
      auto cell = std::make_shared<KVXGridData>();
      cell->setText(text);
      if (calls.present) cell->setTextColor(kvxThemeHQBalanceColor());
      ayTitleLeft.push_back(cell);
    }
    ayTitleRight = ayTitleLeft;
    ayTitleCenter = {std::make_shared<KVXGridData>("行权价格", kvxThemeHQBalanceColor())};
    if (kvxHeader) {
      kvxHeader->setHeaderData({ayTitleCenter}, 0);
      kvxHeader->setHeaderData({ayTitleLeft}, 1);
      kvxHeader->setHeaderData({ayTitleRight}, 2);
      kvxHeader->reloadData();
    }
  }
  // Both streams must move past the title cells before any row is built. With ten columns the
  // first contract row starts at byte 2 + 10 = 12 and the second at 22. The put stream advances by
  // the call grid's title width as well.
  calls.at += header.size();
  puts.at += header.size();
  for (size_t i = 1; i < grid.size(); ++i) ayDataLeft.push_back({boardRow(grid[i], calls)});

  auto grid2 = answer.GetArrayByName("Grid2").value_or(kvxNewMSParse::Rows{});
  // Row 0 of this grid is skipped too; the put titles were copied from the call titles above.
  if (grid2.size() >= 2)
    for (size_t i = 1; i < grid2.size(); ++i) ayDataRight.push_back({boardRow(grid2[i], puts)});

  // Unlike the two grids, this one has no title row to skip: its row 0 is the strike beside the
  // first contract row.
  for (const auto& row : answer.GetArrayByName("BUYSELL").value_or(kvxNewMSParse::Rows{})) {
    KVXGridRow cells;
    for (const auto& text : row) cells.push_back(std::make_shared<KVXGridData>(text, cg::Color::orange()));
    ayDataCenter.push_back(KVXGridRows{cells});
  }

  // Accepts a name list only if it covers every row of its side. Three names for five rows are
  // dropped, and ContractAt then leaves the name unset. The row vectors must be filled first, as
  // their sizes are compared here.
  auto names = [](const std::optional<std::string>& text, size_t rows, std::vector<std::string>& out) {
    if (!text) return;
    auto parts = boardSplit(*text);
    if (!parts.empty() && parts.size() >= rows) out = parts;
  };
  names(answer.GetByName("FILENAME"), ayDataLeft.size(), ayLeftContactName);
  names(answer.GetByName("FILENAME2"), ayDataRight.size(), ayRightContactName);
  if (kvxTableView) kvxTableView->reloadData();
}

// Without an underlying, RequestDate and onRequestData return early, so nothing is requested until
// a new one is set.
void kvxOptionHQTableView::clearData() {
  setPStockInfo(nullptr);
  emptyRows(true);
  if (kvxTableView) kvxTableView->reloadData();
}

// The delegate, background and selection style are set once when a row is made. Everything that
// depends on the index is set on every call, because a reused row still carries another row's
// state.
ui::TableViewCellPtr kvxOptionHQTableView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<kvxOptionHQTableCell>(t.dequeueReusableCellWithIdentifier("OptioncellIdentifier"));
  if (!cell) {
    cell = std::make_shared<kvxOptionHQTableCell>("OptioncellIdentifier");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setKvxDelegate(shared_from_this());
    cell->setBackgroundColor(kvxThemeBackgroundColorHQ());
  }
  size_t row = static_cast<size_t>(ip.row);
  cell->setNSection(ip.section);
  cell->setNRow(ip.row);
  // A scroll view can report a negative offset while it bounces at its edge; clamping keeps a
  // newly shown row from starting out shifted.
  if (ptLeftOffset.x < 0) ptLeftOffset.x = 0;
  if (ptRightOffset.x < 0) ptRightOffset.x = 0;
  cell->setScrollOffset(ptLeftOffset, 0);
  cell->setScrollOffset(ptRightOffset, 1);
  cell->fCellWidth = fCellWidth;
  // One row without cells, for a side with fewer entries than ayDataLeft. Setting it explicitly
  // also wipes what a reused row showed before.
  static const KVXGridRows kEmptyRow{KVXGridRow{}};
  cell->setCellDataLeft(row < ayDataLeft.size() ? ayDataLeft[row] : kEmptyRow);
  cell->setCellDataCenter(row < ayDataCenter.size() ? ayDataCenter[row] : kEmptyRow);
  cell->setCellDataRight(row < ayDataRight.size() ? ayDataRight[row] : kEmptyRow);
  return cell;
}

// Brings the other rows to the offset one half was scrolled to. The source is left out because it
// is already there, and setScrollOffset tells no one, so the calls do not come back here.
std::optional<bool> kvxOptionHQTableView::kvxDidScrollCell(cg::Point offset, int64_t type, kvxOptionHQTableCell* source) {
  if (kvxTableView) {
    int64_t section = source ? source->nSection : 0;
    for (int64_t r = 0; r < static_cast<int64_t>(ayDataLeft.size()); ++r) {
      auto* row = dynamic_cast<kvxOptionHQTableCell*>(
          kvxTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(r, section)).get());
      if (row && row != source) row->setScrollOffset(offset, type);
    }
  }
  // Remembered for rows that are not on screen now; cellForRowAtIndexPath applies it when they
  // appear. Other types change neither offset.
  if (type == 0) ptLeftOffset = offset;
  else if (type == 1) ptRightOffset = offset;
  // Only a scroll that names its source row is passed on to the title row. The null source handed
  // over keeps this from being repeated.
  if (source && kvxHeader) kvxHeader->kvxDidScrollCell(offset, type, nullptr);
  return true;
}

void kvxOptionHQTableView::OnSelectDate() {
  if (ayDates.empty() || !btnDate) return;
  // The anchor is in window coordinates, while the size comes from the button's own frame.
  cg::Rect anchor(getkvxwindowx(*btnDate, nullptr), getkvxwindowy(*btnDate, nullptr), btnDate->frame().size.width,
                  btnDate->frame().size.height);
  kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, weak_from_this(), ayDates, nDateSelectIndex, 120, 44, 15);
}

// Always returns an object, with an empty code and type 0 when no code is found. That covers the
// strike column, a drawn row of fewer than two cells and an empty code cell.
kvxStockInfoPtr kvxOptionHQTableView::ContractAt(int64_t halfType, int64_t row, const KVXGridRow& drawn) const {
  auto stock = std::make_shared<kvxStockInfo>();
  const KVXGridData* codeCell = nullptr;
  std::string name;
  if ((halfType == 1 || halfType == 2) && drawn.size() >= 2) {
    int64_t count = static_cast<int64_t>(drawn.size());
    int64_t at;
    // The call half is drawn mirrored, so its index is turned round: with ten columns and code
    // column 8, a put reads cell 8 and a call reads 10 - 1 - 8 = 1. If the column is unknown or
    // out of range, both sides use the last server column, which is cell 9 for a put and cell 0
    // for a call.
    if (nCodeIndex >= 0 && nCodeIndex < count)
      at = halfType == 2 ? nCodeIndex : std::max<int64_t>(count - 1 - nCodeIndex, 0);
    else
      at = halfType == 2 ? count - 1 : 0;
    codeCell = drawn[static_cast<size_t>(at)].get();
    const auto& names = halfType == 2 ? ayRightContactName : ayLeftContactName;
    if (row >= 0 && row < static_cast<int64_t>(names.size())) name = names[static_cast<size_t>(row)];
  }
  int32_t kind = 0;
  // The market list is shared by both halves, so a put and a call in the same row get the same
  // kind.
  if (row >= 0 && row < static_cast<int64_t>(ayMarketLeft.size()))
    kind = static_cast<int32_t>(ns::textIntegerValue(ayMarketLeft[static_cast<size_t>(row)]));
  if (codeCell && !codeCell->text().empty()) {
    stock->setStockCode(codeCell->text());
    stock->setStockType(kind);
  } else {
    stock->setStockCode(std::string());
    stock->setStockType(0);
  }
  if (!name.empty()) stock->setStockName(name);
  return stock;
}

// Each entry carries the command number as text and the security object itself, so the selection
// handler needs no lookup of the tapped row. Whether the security is already on the watch list
// decides between the remove and the add entry.
ns::Array kvxOptionHQTableView::ContractMenuEntries(const kvxStockInfoPtr& stock) {
  auto entry = [&](const char* title, const char* value) {
    ns::Dictionary d;
    d.set(kvxPopMenuTitle, title);
    d.set("kvxValue", value);
    d.set("kvxOptionTableSectionCode", ns::Value(std::static_pointer_cast<ns::Object>(stock)));
    return ns::Value(std::move(d));
  };
  bool listed = kvxUserStock::IndexGGQQUserStock(stock->GetStockDict()) >= 0;
  return {entry("快速下单", "17609"), listed ? entry("删除自选", "10112") : entry("添加自选", "10111"),
          entry("查看行情", "3300")};
}

std::optional<bool> kvxOptionHQTableView::kvxGridView_didSelectRowAtIndex(ui::View* sender, int64_t row, int64_t,
                                                                          const KVXGridRow* gridData) {
  // A sender that is not a drawing view counts as type 0, the strike, and so yields a security
  // without a code.
  auto* half = dynamic_cast<kvxOptionHQView*>(sender);
  int64_t type = half ? half->nType : 0;
  kvxStockInfoPtr stock = ContractAt(type, row, gridData ? *gridData : KVXGridRow{});
  ns::Dictionary cancel;
  cancel.set(kvxPopMenuButtonText, "取消");
  cancel.set(kvxPopMenuButtonTag, "-1");
  cancel.set(kvxPopMenuButtonColor, "0,169,248");
  // The tag tells the shared selection callback that this is the contract menu and not the month
  // list; -1 means no entry is preselected.
  contractMenu = kvxPopMenuListView::kvxPopMenuListViewShowWithPosition(
      2, weak_from_this(), ContractMenuEntries(stock), -1, bounds().size.width - 80, 45, 14, stock->stockName(),
      kContractMenuTag, {cancel});
  return true;
}

void kvxOptionHQTableView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index,
                                                               const ns::Value& data) {
  if (menu.nTag == kContractMenuTag) {
    // A negative index that comes with data is a button such as cancel, so nothing is sent.
    if (index < 0 && !data.isNull()) return;
    // A row of the list comes without data: the chosen entry is the menu's selection.
    const ns::Value entry = data.isNull() ? menu.GetCurrentSelectData() : data;
    std::string value = boardText(entry, "kvxValue");
    if (value == "-1" || value.empty()) return;
    ns::Value stock;
    if (const ns::Dictionary* d = entry.ifDictionary())
      if (const ns::Value* s = d->find("kvxOptionTableSectionCode")) stock = *s;
    // The entry's text value is the message number, for example "17609" becomes 17609, and the
    // security goes along as its argument.
    KVXUIBaseVCMsg::OnMsg(ns::textIntegerValue(value), stock, ns::Value(int64_t{0}));
    return;
  }
  if (index < 0 || index >= static_cast<int64_t>(ayDates.size())) return;
  nDateSelectIndex = index;
  // The old month's rows and titles go before the request is sent, so they are not shown under the
  // new month while the answer is pending. nDateSelectIndex must already be set, as onRequestData
  // reads it.
  emptyRows(true);
  if (kvxTableView) kvxTableView->reloadData();
  onRequestData(false);
}

// Makes the board available by class name and lets callers that know only an ns::Object reach
// three of its methods by selector name.
void kvxRegisterOptionBoard() {
  const char* cls = "kvxOptionHQTableView";
  kvxRegisterClass(cls, "kvxHqBaseView", [] { return kvxHqBaseView::create<kvxOptionHQTableView>(); });
  // The cast is unchecked, so these handlers may be called only on objects of the registered
  // class.
  auto board = [](ns::Object& o) -> kvxOptionHQTableView& { return static_cast<kvxOptionHQTableView&>(o); };
  kvxRegisterSelector(cls, "clearData", [=](ns::Object& o, const ns::Array&) {
    board(o).clearData();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "RequestDate", [=](ns::Object& o, const ns::Array&) {
    board(o).RequestDate();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setPStockInfo:", [=](ns::Object& o, const ns::Array& a) {
    // A call without arguments clears the underlying.
    board(o).setPStockInfo(a.empty() ? nullptr : a[0].objectAs<kvxStockInfo>());
    return ns::Value();
  });
}
