/*
 * Draws the user's watch list as a table of quote rows, and provides a placeholder with an add
 * button for an empty list. ayUserStock holds the saved entries and decides the row count;
 * dataArray holds the rows drawn, and ayStockType holds the type of each, index for index. Rows
 * start as "--" placeholders built from the saved entries, and answers to action 60 then overwrite
 * the requested window. Scrolling, sort taps, pushes and list changes lead back to onRequestData,
 * which needs bRequest set and a list that isn't empty. Sorting is done by the server, so
 * dataArray may be in a different order from ayUserStock.
 */
#include "KVXUserStockTableView.h"

#include <algorithm>
#include <optional>
#include <set>

#include "KVXCSystermConfig.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxUIImagePrivate.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUserStock.h"

namespace {

// The spacer is the blank row right after the last stock. The strip height serves both the fixed
// title strip and the section header, whichever nShowInQuote selects.
constexpr double kWatchRowHeight = 51, kWatchSpacerHeight = 26, kWatchStripHeight = 30;

// The text after the first "." of a watch-list entry's field (the whole text without one).
std::string watchAfterDot(const std::string& s) {
  // Only the first dot counts: "a.b.c" gives "b.c", and "abc" comes back whole.
  size_t dot = s.find('.');
  return dot == std::string::npos ? s : s.substr(dot + 1);
}

// Wraps a text as {"value": text}, the nested form in which a row holds its columns, so
// placeholder rows and answered rows can be read alike through kvxRowValue.
ns::Value watchEntryValue(const std::string& text) { return ns::Value(ns::Dictionary{{"value", ns::Value(text)}}); }

// Saved entries without a name of their own (a default given as a bare code keeps its code
// there) take the name the quote answer gives, so the editor lists names. Saved without a
// change notice: the rows shown are the same.
void watchLearnNames(const ns::Array& rows) {
  std::optional<ns::Array> stored = kvxUserStock::GetUserStockArray(true);
  if (!stored) return;
  bool changed = false;
  for (const ns::Value& r : rows) {
    const ns::Dictionary* row = r.ifDictionary();
    if (!row) continue;
    const std::string code = watchAfterDot(kvxRowValue(*row, "Code"));
    const std::string name = watchAfterDot(kvxRowValue(*row, "Name"));
    // "--" is the placeholder for a value not known yet, and a name equal to the code says nothing
    // new. Storing either would not help the editor.
    if (code.empty() || name.empty() || name == code || name == "--") continue;
    for (ns::Value& e : *stored) {
      // Entries stored as bare text have no Name field to fill and stay as they are.
      if (!e.isDictionary()) continue;
      ns::Dictionary& d = e.mutableDictionary();
      const std::string own = d.get("Name").stringValue();
      // A name that is neither empty nor the code itself is kept. The loop goes on after a match,
      // so a code saved twice gets its name in both entries.
      if (d.get("Code").stringValue() != code || (!own.empty() && own != code)) continue;
      d.set("Name", name);
      changed = true;
    }
  }
  // Nothing is written unless a name was learnt, because this runs for each answer. A change
  // notice reaching OnUserStockChanged would reset the rows to "--" and send another request.
  if (changed) kvxUserStock::SaveUserStockArray(*stored, false);
}

}  // namespace

// --- empty placeholder -------------------------------------------------------------------

kvxEmptyUserStock::kvxEmptyUserStock(const cg::Rect& frame) : ui::View(frame) {
  pBtnAdd = std::make_shared<ui::Button>();
  pBtnAdd->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnAdd(); }, ui::ControlEventTouchUpInside);
  addSubview(pBtnAdd);
  pLblInfo = std::make_shared<ui::Label>();
  pLblInfo->setTextAlignment(cg::TextAlignment::Center);
  pLblInfo->setFont(cg::Font("HelveticaNeue", 16));
  pLblInfo->setBackgroundColor(cg::Color::clear());
  pLblInfo->setText("暂无股票,点击添加");
  addSubview(pLblInfo);
  // Runs last because the override places the button and label, which must exist by then. The base
  // constructor's handling of the frame can't reach the override.
  setFrame(frame);
}

void kvxEmptyUserStock::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  // Without a usable size there is nothing to centre in; a later call with a real frame does the
  // placing.
  if (frame.size.width <= 0 || frame.size.height <= 0 || !pBtnAdd) return;
  double W = frame.size.width;
  cg::ImagePtr img = imageKvxNamed("kvxEmptyViewAdd.png");
  // If the image can't be loaded, a 200 by 50 text button takes its place. With a width of 320 its
  // left edge is (320 - 200) / 2 = 60, and the label below starts at 75 + 50 + 10 = 135.
  cg::Size s = img && img->size().width > 0 ? img->size() : cg::Size(200, 50);
  pBtnAdd->setFrame(cg::Rect((W - s.width) / 2, 75, s.width, s.height));
  if (img && img->size().width > 0) {
    pBtnAdd->setImage(img, ui::ControlStateNormal);
    // Clears the text title that an earlier pass without the image may have set, so it isn't drawn
    // along with the image.
    pBtnAdd->setTitle("", ui::ControlStateNormal);
  } else {
    pBtnAdd->setTitle("点击添加自选股", ui::ControlStateNormal);
    pBtnAdd->titleLabel()->setFont(cg::Font::boldSystemFont(18));
    pBtnAdd->setTitleColor(kvxThemeTextColorButton(), ui::ControlStateNormal);
  }
  pLblInfo->setFrame(cg::Rect(0, 75 + s.height + 10, W, 50));
  pLblInfo->setTextColor(kvxThemeTextColorLabel());
}

void kvxEmptyUserStock::OnBtnAdd() { kvxRouterOnMsg(12057, ns::Value(), ns::Value()); }

// --- table -------------------------------------------------------------------------------

KVXUserStockTableView::~KVXUserStockTableView() {
  // The observer's closure holds a bare this, so it must be gone before the object is.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  unregisterFromQuoteChannel();
}

void KVXUserStockTableView::initdata() {
  kvxHqBaseView::initdata();
  nTickCount = 0;
  // 99 is a multiple of 3, so the first tap in watchSortTap leaves remainder 1 and starts the
  // cycle at descending. The types 1000 and 100 mean that no sort is set.
  priceCount = 99;
  rankCount = 99;
  rankType = 1000;
  priceType = 100;
  setBackgroundColor(cg::Color::clear());
  // The saved list is loaded and turned into rows before the table gets its data source, since the
  // row count and the cells are read from these arrays.
  ayUserStock = kvxUserStock::GetUserStockArray();
  initDataArray();
  pTableView = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
  pTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  pTableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  pTableView->directionalLockEnabled = true;
  addSubview(pTableView);
  auto self = std::static_pointer_cast<KVXUserStockTableView>(selfPtr());
  pTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  pTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  auto& nc = ns::NotificationCenter::defaultCenter();
  // Removing first keeps a single observer if initdata runs again; two would rebuild the list and
  // send the request twice per change.
  nc.removeObserver(this, "kvxUserStock");
  nc.addObserver(this, [this](const ns::Notification& n) { OnUserStockChanged(n); }, "kvxUserStock");
  registerOnQuoteChannel();
}

void KVXUserStockTableView::initDataArray() {
  dataArray.clear();
  ayStockType.clear();
  for (const auto& e : ayUserStock) {
    // A bare code (the settings' default list stored as it is) stands for itself.
    ns::Dictionary bare;
    // bare is declared outside this condition because d may refer to it for the rest of the pass.
    if (e.isText()) bare = ns::Dictionary{{"Code", e}, {"Name", e}, {"StockType", ns::Value("0")}};
    const ns::Dictionary& d = e.isText() ? bare : e.dictionary();
    // The type may be saved as text or as a number. Both become text here, so 4 and "4" end up the
    // same in ayStockType.
    std::string kind = d.get("StockType").isText() ? d.get("StockType").text()
                                                   : std::to_string(d.get("StockType").integerValue());
    ns::Dictionary row{{"Name", watchEntryValue(watchAfterDot(d.get("Name").text()))},
                       {"Code", watchEntryValue(watchAfterDot(d.get("Code").text()))},
                       {"NewPrice", watchEntryValue("--")},
                       {"Ratio", watchEntryValue("--")},
                       {"StockType", ns::Value(kind)},
                       {"Stock_Prop", ns::Value("")}};
    dataArray.push_back(ns::Value(std::move(row)));
    // Pushed together with the row, which keeps the two arrays the same length; openDetailOfRow
    // and getSendStockArray look up the type by row index.
    ayStockType.push_back(kind);
  }
}

void KVXUserStockTableView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (request && bAutoPush)
    kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString(kvxUserStock::GetNSUserStock(), selfPtr());
}

// Gives the first row and the number of rows to ask for, taken from what is on screen. With 40
// entries and rows 12 to 20 visible it returns {12, 9}; if at least as many rows are visible as
// there are entries, it returns {0, count}. The count of visible rows can include the three extra
// rows below the stocks.
std::pair<long, long> KVXUserStockTableView::requestWindow() const {
  long count = static_cast<long>(ayUserStock.size());
  std::set<long> rows;
  if (pTableView)
    for (const auto& ip : pTableView->indexPathsForVisibleRows()) rows.insert(static_cast<long>(ip.row));
  // Before the table has laid out any rows, the first 15 are asked for so that the opening screen
  // can fill.
  if (rows.empty()) return {0, 15};
  if (static_cast<long>(rows.size()) >= count) return {0, count};
  return {*rows.begin(), static_cast<long>(rows.size())};
}

std::pair<std::string, std::string> KVXUserStockTableView::sortFields() const {
  // The price sort is tested first, but the two don't compete: watchSortTap clears one when it
  // sets the other. Descending sends "1" and ascending "0", for example 1002 with nTickCount 1
  // gives {"10", "0"}.
  if (priceType == 101 || priceType == 102) return {"8", priceType == 101 ? "1" : "0"};
  if (rankType == 1001 || rankType == 1002) {
    std::string direction = rankType == 1001 ? "1" : "0";
    switch (nTickCount) {
      case 0: return {"0", direction};
      case 1: return {"10", direction};
      case 2: return {"4", direction};
      default: return {"9", "1"};
    }
  }
  return {"9", "1"};
}

void KVXUserStockTableView::onRequestData(bool show) {
  if (!bRequest || ayUserStock.empty()) return;
  auto [start, max] = requestWindow();
  auto [account, direction] = sortFields();
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  d.set("AccountIndex", account);
  d.set("Direction", direction);
  d.set("DeviceType", "0");
  d.set("Lead", "1");
  d.set("StartPos", std::to_string(start));
  d.set("StockIndex", "1");
  d.set("NewMarketNo", "1");
  d.set("MaxCount", std::to_string(max));
  // The whole list goes with each request, even though only a window of rows is wanted, because
  // the server sorts across all entries.
  d.set("Grid", kvxUserStock::GetNSUserStock());
  // The server counts "StartPos" from 1 (0 taking the first row): its answer's first row is
  // row StartPos - 1 of the list.
  nStartPos = std::max<long>(0, start - 1);
  nMaxCount = max;
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("60", d, show);
}

void KVXUserStockTableView::onRequestDataAutoPush(const std::vector<std::string>& items) {
  // The pushed items aren't merged into the rows here; a push leads to a fresh request for the
  // visible window, without the show flag.
  if (bRequest) onRequestData(false);
  kvxHqBaseView::onRequestDataAutoPush(items);
}

// Returns 0 for an answer that isn't this view's own and 1 for one that is, including an own
// answer with another action, which is otherwise ignored.
std::optional<uint64_t> KVXUserStockTableView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !isOwnAnswer(answer)) return 0;
  if (answer->GetAction() != 60) return 1;
  removeAddButton();
  ns::Array rows;
  std::vector<std::string> kinds;
  GetHQRecevData(*answer, &rows, &kinds);
  for (size_t i = 0; i < rows.size(); ++i) {
    // A missing or empty type becomes "0", the same default that initDataArray gives a bare code.
    std::string kind = i < kinds.size() && !kinds[i].empty() ? kinds[i] : "0";
    // Places the answer at the window remembered by onRequestData: with nStartPos 11, three rows
    // replace rows 11, 12 and 13, and the others keep their contents.
    size_t at = static_cast<size_t>(nStartPos) + i;
    if (at < dataArray.size()) {
      dataArray[at] = rows[i];
      if (at < ayStockType.size()) ayStockType[at] = kind;
    } else {
      // Beyond the rows held (the list shrank meanwhile): appended, never out of range.
      dataArray.push_back(rows[i]);
      ayStockType.push_back(kind);
    }
  }
  watchLearnNames(rows);
  if (pTableView) pTableView->reloadData();
  setTitleShow();
  return 1;
}

void KVXUserStockTableView::removeAddButton() { kvxRemoveAddStockButton(btnAddStock, borderlayer); }

void KVXUserStockTableView::showAddButtonIfEmpty() {
  if (!ayUserStock.empty()) return;
  kvxShowAddStockButton(*this, btnAddStock, borderlayer, [this] { OnClickAddUserStock(); });
}

void KVXUserStockTableView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  setNeedsLayout();
}

void KVXUserStockTableView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  if (!pTableView) return;
  cg::Rect b = bounds();
  // With nShowInQuote 0 the titles are a separate view above the table, so the table starts 30
  // lower. Otherwise they are the table's own section header and the table fills the bounds.
  if (nShowInQuote == 0) {
    setTitleShow();
    pTableView->setFrame(cg::Rect(0, kWatchStripHeight, b.size.width, std::max(0.0, b.size.height - kWatchStripHeight)));
  } else {
    pTableView->setFrame(b);
  }
  pTableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  showAddButtonIfEmpty();
}

void KVXUserStockTableView::OnUserStockChanged(const ns::Notification&) {
  // Taken down before the list is read again; if the list turns out empty, the layout pass
  // requested below puts the button back.
  removeAddButton();
  ayUserStock = kvxUserStock::GetUserStockArray();
  dataArray.clear();
  ayStockType.clear();
  if (!ayUserStock.empty()) {
    initDataArray();
    if (pTableView) pTableView->reloadData();
    // 0 and 99 are both multiples of 3, so the next tap on this header starts at descending again.
    rankCount = 0;
    rankType = 1000;
    onRequestData(false);
  } else {
    if (pTableView) pTableView->reloadData();
    // layoutSubviews calls showAddButtonIfEmpty, which is how the add button appears after the
    // last stock is removed.
    setNeedsLayout();
  }
}

std::string KVXUserStockTableView::makeChangeTitle(const std::string& title, int type) {
  if (type == 101 || type == 1001) return title + "↓";
  if (type == 102 || type == 1002) return title + "↑";
  return title;
}

ui::ButtonPtr KVXUserStockTableView::stripButton(const cg::Rect& r, const std::string& title,
                                                 ui::ContentHorizontalAlignment align, bool price) {
  auto b = std::make_shared<ui::Button>(r);
  b->setTitle(title, ui::ControlStateNormal);
  b->setTitleColor(kvxThemeTextColorTag(), ui::ControlStateNormal);
  b->titleLabel()->setFont(cg::Font("HelveticaNeue", 14));
  b->contentHorizontalAlignment = align;
  b->setBackgroundColor(cg::Color::clear());
  // The price flag selects which of the two sort cycles the button advances. The name and code
  // header passes true as well, so it shares the price sort.
  b->addTarget(this, [this, price](ui::Control&, const ui::Event*) { price ? priceRank() : rank(); },
               ui::ControlEventTouchUpInside);
  return b;
}

void KVXUserStockTableView::setTitleShow() {
  if (nShowInQuote != 0) {
    // In this mode the titles come from viewForHeaderInSection, which builds them anew, so a
    // reload is what brings them up to date.
    if (pTableView) pTableView->reloadData();
    return;
  }
  double W = bounds().size.width, w = W / 3;
  std::string wave = nTickCount == 1 ? "涨跌额" : nTickCount == 2 ? "成交额" : "涨跌幅";
  // The strip is built once. Frames, colours and the two sortable titles are set again on each
  // call, so they follow size, theme and sort changes.
  if (!pTitleView) {
    pTitleView = std::make_shared<ui::View>();
    pSepLine = std::make_shared<ui::View>();
    pTitleView->addSubview(pSepLine);
    pBtnName = stripButton(cg::Rect(), " 名称代码", ui::ContentHorizontalAlignment::Left, true);
    pBtnPrice = stripButton(cg::Rect(), "当前价", ui::ContentHorizontalAlignment::Center, true);
    pBtnWave = stripButton(cg::Rect(), wave, ui::ContentHorizontalAlignment::Center, false);
    for (const auto& b : {pBtnName, pBtnPrice, pBtnWave}) pTitleView->addSubview(b);
    addSubview(pTitleView);
  }
  pTitleView->setFrame(cg::Rect(0, 0, W, kWatchStripHeight));
  pTitleView->setBackgroundColor(kvxThemeBackgroundColorTagView());
  pSepLine->setFrame(cg::Rect(0, kWatchStripHeight - 1, W, 1));
  pSepLine->setBackgroundColor(kvxThemeHQGridColor());
  // With W 375, w is 125: the name button covers 10 to 115, the price button 140 to 245 and the
  // last one 265 to 370. The max keeps widths from going negative on a very narrow view.
  pBtnName->setFrame(cg::Rect(10, 0, std::max(0.0, w - 20), kWatchStripHeight - 1));
  pBtnPrice->setFrame(cg::Rect(w + 15, 0, std::max(0.0, w - 20), kWatchStripHeight - 1));
  pBtnWave->setFrame(cg::Rect(2 * w + 15, 0, std::max(0.0, w - 20), kWatchStripHeight - 1));
  pBtnPrice->setTitle(makeChangeTitle("当前价", priceType), ui::ControlStateNormal);
  pBtnWave->setTitle(makeChangeTitle(wave, rankType), ui::ControlStateNormal);
}

namespace {
// One tap on a sort header: the counter's remainder after 3 picks descending (base + 1),
// ascending (base + 2) or none (base); a set sort resets the other one.
void watchSortTap(int& count, int& type, int base, int& otherCount, int& otherType, int otherBase) {
  // Starting from 99, the taps give 100, 101 and 102 with remainders 1, 2 and 0: descending,
  // ascending, then no sort.
  ++count;
  int r = count % 3;
  type = r == 0 ? base : base + r;
  if (type != base) {
    otherType = otherBase;
    // Puts the other header back to the start of its cycle, so its next tap sorts descending
    // whatever it showed before.
    otherCount = 99;
  }
}
}  // namespace

void KVXUserStockTableView::priceRank() {
  watchSortTap(priceCount, priceType, 100, rankCount, rankType, 1000);
  onRequestData(false);
}

void KVXUserStockTableView::rank() {
  watchSortTap(rankCount, rankType, 1000, priceCount, priceType, 100);
  onRequestData(false);
}

void KVXUserStockTableView::OnChange(ui::Control&) {
  // Switches between 0 and 1; a value of 2 also goes back to 0.
  nTickCount = nTickCount <= 0 ? 1 : 0;
  setTitleShow();
  if (pTableView) pTableView->reloadData();
}

ns::Array KVXUserStockTableView::getSendStockArray(ns::Array rows) const {
  // rows is a copy, so dataArray keeps its contents. The types come from ayStockType, and rows
  // with an empty type keep the one they have.
  for (size_t i = 0; i < rows.size() && i < ayStockType.size(); ++i)
    if (!ayStockType[i].empty() && rows[i].isDictionary()) rows[i].mutableDictionary().set("StockType", ayStockType[i]);
  return rows;
}

void KVXUserStockTableView::OnClickAddUserStock() { kvxRouterOnMsg(12057, ns::Value(), ns::Value()); }

std::string KVXUserStockTableView::switchKey() const {
  // Names the field shown in the switchable column. It has to agree with the titles in
  // setTitleShow and viewForHeaderInSection and with the sort field picked in sortFields, all of
  // which depend on nTickCount.
  return nTickCount == 1 ? "Ratio" : nTickCount == 2 ? "TotalValue" : "Range";
}

int64_t KVXUserStockTableView::numberOfRowsInSection(ui::TableView&, int64_t) {
  // Below the stocks come a spacer, the add row and a blank row: 5 entries give 8 rows, with the
  // add button in row 6. An empty list has no rows, and the separate add button is shown instead.
  return ayUserStock.empty() ? 0 : static_cast<int64_t>(ayUserStock.size()) + 3;
}

std::optional<double> KVXUserStockTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return ip.row == static_cast<int64_t>(dataArray.size()) ? kWatchSpacerHeight : kWatchRowHeight;
}

std::optional<double> KVXUserStockTableView::heightForHeaderInSection(ui::TableView&, int64_t) {
  return nShowInQuote == 0 ? 0.0 : kWatchStripHeight;
}

ui::ViewPtr KVXUserStockTableView::viewForHeaderInSection(ui::TableView& t, int64_t) {
  if (nShowInQuote == 0) return nullptr;
  double q = t.bounds().size.width / 4;
  auto v = std::make_shared<ui::View>(cg::Rect(0, 0, 4 * q, kWatchStripHeight));
  v->setBackgroundColor(kvxThemeBackgroundColorSection());
  auto add = [&](const cg::Rect& r, const std::string& title, bool price) {
    // Only the first column starts left of 10, so it alone is aligned left.
    auto b = stripButton(r, title, r.origin.x < 10 ? ui::ContentHorizontalAlignment::Left : ui::ContentHorizontalAlignment::Right,
                         price);
    b->titleLabel()->setFont(kvxThemeReportTitleFont());
    b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    v->addSubview(b);
  };
  std::string wave = nTickCount == 2 ? "成交额" : nTickCount == 1 ? "涨跌额" : "涨幅";
  add(cg::Rect(5, 0, q, kWatchStripHeight), "名称代码", true);
  add(cg::Rect(q, 0, q - 10, kWatchStripHeight), makeChangeTitle("最新价", priceType), true);
  add(cg::Rect(2 * q + 5, 0, q - 12.5, kWatchStripHeight), "涨跌额", true);
  add(cg::Rect(3 * q, 0, q - 5, kWatchStripHeight), makeChangeTitle(wave, rankType), false);
  return v;
}

std::shared_ptr<KVXUserStockTableViewCell> KVXUserStockTableView::rowCell(ui::TableView& t, const ui::IndexPath& ip,
                                                                         const std::vector<std::string>& keys) {
  // Each row index has its own reuse identifier.
  std::string id = "cellId" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<KVXUserStockTableViewCell>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    bool grid = KVXCSystermConfig::getBoolWithKey("kvxHQTableUseGrid");
    cell = std::make_shared<KVXUserStockTableViewCell>(id, keys, grid, true, false);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  cell->setNRowIndex(ip.row);
  cell->bUserStock = true;
  cell->kvxDelegate = std::static_pointer_cast<KVXUserStockTableView>(selfPtr());
  return cell;
}

ui::TableViewCellPtr KVXUserStockTableView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = rowCell(t, ip, {"Name", "NewPrice", "Ratio", "Range"});
  // A reused cell may still carry the add button. With 5 entries row 6 is the add row; after two
  // more are added, row 6 shows a stock and the old button has to go.
  if (ui::View* old = cell->contentView()->viewWithTag(KVXUserStockTableViewCell::kAddButtonTag)) old->removeFromSuperview();
  size_t row = static_cast<size_t>(ip.row);
  // Both sizes are checked because an answer may have appended rows, leaving dataArray longer than
  // the saved list.
  if (row < ayUserStock.size() && row < dataArray.size()) {
    cell->setCellContent(dataArray[row].dictionary(), switchKey());
  } else {
    cell->setCellContent(std::nullopt, "");
    if (row == ayUserStock.size() + 1) {
      auto add = std::make_shared<ui::Button>();
      add->setTag(KVXUserStockTableViewCell::kAddButtonTag);
      add->setTitle("+添加自选股", ui::ControlStateNormal);
      add->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
      add->addTarget(this, [this](ui::Control&, const ui::Event*) { OnClickAddUserStock(); }, ui::ControlEventTouchUpInside);
      add->addSubview(std::make_shared<kvxDashedOutlineView>(cg::Rect(), 30));
      cell->contentView()->addSubview(add);
    }
  }
  cell->setNeedsLayout();
  return cell;
}

// Returns false only for a row beyond the data, which lets didSelectRowAtIndexPath go on to test
// for the add row. A stock row without a code returns true, so the tap ends there and nothing
// opens.
bool KVXUserStockTableView::openDetailOfRow(ui::TableView& t, const ui::IndexPath& ip, bool withMode) {
  size_t row = static_cast<size_t>(ip.row);
  if (row >= dataArray.size()) return false;
  const ns::Dictionary& d = dataArray[row].dictionary();
  std::string code = kvxRowValue(d, "Code");
  if (code.empty()) return true;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockName(kvxRowValue(d, "Name"));
  stock->setStockCode(code);
  if (row < ayStockType.size() && !ayStockType[row].empty())
    stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(ayStockType[row])));
  if (withMode) {
    stock->setStockCommMode(static_cast<int32_t>(ns::textIntegerValue(d.get("StockCommMode").text())));
    std::string prop = d.get("Stock_Prop").text();
    // An empty or one-character property is not passed on, which covers the empty one that
    // initDataArray puts into placeholder rows.
    if (prop.size() > 1) stock->setStockProp(prop);
  }
  // The list goes along with the picked stock in the order shown, each row carrying its type from
  // ayStockType.
  kvxRouterOnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value(getSendStockArray(dataArray)));
  if (auto cell = std::dynamic_pointer_cast<KVXUserStockTableViewCell>(t.cellForRowAtIndexPath(ip))) cell->CancelSelected();
  return true;
}

void KVXUserStockTableView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  if (openDetailOfRow(t, ip, true)) return;
  if (static_cast<size_t>(ip.row) == ayUserStock.size() + 1) OnClickAddUserStock();
}

void KVXUserStockTableView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  // If the list is still gliding, the visible rows aren't final yet; scrollViewDidEndDecelerating
  // then sends the request, so one scroll leads to one request for the rows where it stopped.
  if (!willDecelerate) onRequestData(true);
}

void KVXUserStockTableView::scrollViewDidEndDecelerating(ui::ScrollView&) { onRequestData(true); }
