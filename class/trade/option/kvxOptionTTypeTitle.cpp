/*
 * Shows a title picker for the underlying securities above the option quote table of the chosen
 * one. The screen asks its quote channel for action 20410, OnCommNotify() turns the grid into a
 * list of dictionaries, and the picker shows the entry at its current index. The first list, or a
 * choice from the picker's menu, hands the code to the table, which then loads its own data. Later
 * ticks repeat the request and renew the picker's list. The screen registers with the channel
 * while it is visible and leaves it on disappearing.
 */
#include "kvxOptionTTypeTitle.h"

#include <algorithm>
#include <utility>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOptionHQTableView.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"
#include "kvxUtility.h"

namespace {

// A field that is missing or empty gives -1, which the row reader treats as "no such column".
int64_t underlyingIndexField(const kvxNewMSParse& a, const char* name) {
  auto v = a.GetByName(name);
  if (!v || v->empty()) return -1;
  return ns::textIntegerValue(*v);
}

// Compares keys without regard to case, which a plain lookup may not do, and gives an empty text
// when no key fits.
std::string underlyingEntryText(const ns::Dictionary& d, const char* key) {
  for (const auto& [k, v] : d)
    if (ns::equalsIgnoreCase(k, key)) return v.stringValue();
  return "";
}

std::shared_ptr<ui::Label> underlyingLabel(double size, cg::TextAlignment align) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setTextAlignment(align);
  l->setFont(cg::Font("HelveticaNeue", size));
  l->setAdjustsFontSizeToFitWidth(true);
  return l;
}

}  // namespace

// A nullopt means the user has already been told why there is nothing to show. Only a negative
// error number sets stopRequests, and nothing here resets it; an empty list lets the ticks go on
// asking.
std::optional<ns::Array> kvxOptionUnderlyingRowsShown(const kvxNewMSParse& answer, bool& stopRequests) {
  if (answer.GetErrorNo() < 0) {
    stopRequests = true;
    kvxShowMessage(answer.GetErrorMessage());
    return std::nullopt;
  }
  ns::Array rows = kvxOptionUnderlyingRows(answer);
  if (rows.empty()) {
    kvxShowMessage("暂无相关标的数据!");
    return std::nullopt;
  }
  return rows;
}

// Builds one entry per grid row that has a code. Without a code column, or with fewer than two
// grid rows, the result is empty.
ns::Array kvxOptionUnderlyingRows(const kvxNewMSParse& answer) {
  ns::Array out;
  int64_t code = underlyingIndexField(answer, "StockCodeIndex"), name = underlyingIndexField(answer, "StockNameIndex");
  int64_t price = underlyingIndexField(answer, "NewPriceIndex"), change = underlyingIndexField(answer, "UpDownPIndex");
  auto grid = answer.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  if (code < 0 || grid.size() < 2) return out;
  // Covers both a column of -1 and a row shorter than the others, so a ragged grid yields missing
  // values instead of a read past the end.
  auto cell = [](const std::vector<std::string>& row, int64_t i) -> std::optional<std::string> {
    if (i < 0 || i >= static_cast<int64_t>(row.size())) return std::nullopt;
    return row[static_cast<size_t>(i)];
  };
  // Starts at 1, so the first grid row never becomes an entry.
  for (size_t r = 1; r < grid.size(); ++r) {
    auto c = cell(grid[r], code);
    // The code is what the table is later asked for, so a row without one cannot be used.
    if (!c || c->empty()) continue;
    std::string n = cell(grid[r], name) ? GetStringAfterSeperator(*cell(grid[r], name), ".") : "";
    std::string p = cell(grid[r], price).value_or("");
    std::string ch = cell(grid[r], change).value_or("");
    ns::Dictionary e;
    e.set("Stock_Code", *c);
    e.set("Stock_Name", n);
    // Missing values become "--", which kvxOptionChangeColor() recognises and gives the neutral
    // colour.
    e.set("Stock_NewPrice", p.empty() ? "--" : p);
    e.set("Stock_PriceRange", ch.empty() ? "--" : ch);
    // The name is stored a second time under the menu's title key, so the same array can be passed
    // to the popup menu as it is.
    e.set(kvxPopMenuTitle, n);
    out.push_back(ns::Value(std::move(e)));
  }
  return out;
}

// Builds the request for the list of underlyings, asking from position 0 for up to 100 rows. The
// request number is made from the caller, which lets the caller pick its own answer out of the
// channel's traffic.
ns::Dictionary kvxOptionUnderlyingRequest(const kvxSocketDataDelegate& caller, int32_t reqno) {
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(caller, reqno));
  d.set("stockcode", "6100");
  d.set("startpos", "0");
  d.set("maxcount", "100");
  d.set("direction", "1");
  d.set("accountindex", "2");
  return d;
}

cg::Color kvxOptionChangeColor(const std::string& change, bool title) {
  // "--" has to be tested before the minus sign, because it starts with one and would otherwise
  // take the falling colour.
  if (ns::equalsIgnoreCase(change, "--")) return kvxThemeHQBalanceColor();
  if (!change.empty() && change[0] == '-')
    return title ? kvxThemeHQTitleDownColor().value_or(kvxThemeHQDownColor()) : kvxThemeHQDownColor();
  return title ? kvxThemeHQTitleUpColor().value_or(kvxThemeHQUpColor()) : kvxThemeHQUpColor();
}

// --- picker -------------------------------------------------------------------------------

kvxOptionTTypeTitle::kvxOptionTTypeTitle(const cg::Rect& frame) : ui::View(frame) { build(); }

void kvxOptionTTypeTitle::build() {
  pLabelStockName = underlyingLabel(18, cg::TextAlignment::Center);
  pLabelStockName->setTextColor(cg::Color::white());
  pLabelStockName->setText("--");
  addSubview(pLabelStockName);
  pLabelDetailData = underlyingLabel(12, cg::TextAlignment::Center);
  pLabelDetailData->setText("-- --");
  pLabelDetailData->setTextColor(kvxThemeHQBalanceColor());
  addSubview(pLabelDetailData);
  imageView = std::make_shared<ui::ImageView>(imageKvxNamed("KVXArrow_Down.png"));
  addSubview(imageView);
  // The clear button is added last, so it lies over the labels and the arrow and receives taps
  // anywhere on them.
  btnDropList = std::make_shared<ui::Button>();
  btnDropList->setBackgroundColor(cg::Color::clear());
  btnDropList->addTarget(btnDropList.get(), [this](ui::Control&, const ui::Event*) { OnSelectStock(); },
                         ui::ControlEventTouchUpInside);
  addSubview(btnDropList);
}

// Keeps the selected position, not the selected stock, across a refresh. With index 3 and a new
// list of two entries the selection falls back to 0; with an empty list the "--" texts stay. The
// delegate is not told.
void kvxOptionTTypeTitle::setStockData(const ns::Array& entries) {
  ayStockData = entries;
  pLabelStockName->setText("--");
  pLabelDetailData->setText("-- --");
  bool valid = nCurrentSelect >= 0 && nCurrentSelect < static_cast<int64_t>(ayStockData.size());
  setSelectData(valid ? nCurrentSelect : 0);
}

// Gives nothing when the index lies outside the list or the element there is not a dictionary, so
// callers need no check of their own.
std::optional<ns::Dictionary> kvxOptionTTypeTitle::GetCurrentSelectData() const {
  if (nCurrentSelect < 0 || nCurrentSelect >= static_cast<int64_t>(ayStockData.size())) return std::nullopt;
  const ns::Dictionary* d = ayStockData[static_cast<size_t>(nCurrentSelect)].ifDictionary();
  return d ? std::optional<ns::Dictionary>(*d) : std::nullopt;
}

// Stores the index as given and relies on GetCurrentSelectData() to reject a bad one, in which
// case the old texts stay. It does not notify the delegate; only a choice from the menu does.
void kvxOptionTTypeTitle::setSelectData(int64_t index) {
  nCurrentSelect = index;
  if (auto entry = GetCurrentSelectData()) {
    std::string change = underlyingEntryText(*entry, "Stock_PriceRange");
    pLabelStockName->setText(underlyingEntryText(*entry, "Stock_Name"));
    pLabelDetailData->setText(underlyingEntryText(*entry, "Stock_NewPrice") + " " + change);
    pLabelDetailData->setTextColor(kvxOptionChangeColor(change, true));
  }
  setNeedsLayout();
  // Laid out at once because the arrow's place depends on the width of the new text.
  layoutSubviews();
}

void kvxOptionTTypeTitle::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Rect b = bounds();
  double s = kvxStatusBarHeight();
  // Divides the height below the status bar into thirds. At a height of 64 with a status bar of
  // 20, e is about 14.7: the name runs from 20 to 49.3 and the detail line from 42 to 64, so the
  // two frames overlap by half a third.
  double e = (b.size.height - s) / 3;
  pLabelStockName->setFrame(cg::Rect(b.origin.x, b.origin.y + s, b.size.width, 2 * e));
  pLabelDetailData->setFrame(cg::Rect(b.origin.x, b.origin.y + s + 1.5 * e, b.size.width, 1.5 * e));
  if (auto img = imageView->image()) {
    // The detail text is centred, so its right edge is half its width past the middle. In a view
    // 200 wide with a text of 60, the arrow starts at 100 + 30 + 8 = 138.
    double t = cg::sizeWithFont(pLabelDetailData->text(), pLabelDetailData->font()).width;
    cg::Size is = img->size();
    imageView->setFrame(cg::Rect(b.size.width / 2 + t / 2 + 8, b.origin.y + s + (b.size.height - s - is.height) / 2,
                                 is.width, is.height));
  }
  btnDropList->setFrame(cg::Rect(b.origin.x, b.origin.y + s, b.size.width, b.size.height - s));
}

void kvxOptionTTypeTitle::OnSelectStock() {
  if (ayStockData.empty()) return;
  // The anchor is given in window coordinates, since the menu is not placed inside this view.
  cg::Rect anchor(getkvxwindowx(*btnDropList, nullptr), getkvxwindowy(*btnDropList, nullptr),
                  btnDropList->frame().size.width, btnDropList->frame().size.height);
  // The menu gets a weak reference to the picker, so the picker must be owned by a shared_ptr for
  // the choice to come back.
  kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, weak_from_this(), ayStockData, nCurrentSelect, 120, 44, 15);
}

void kvxOptionTTypeTitle::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index, const ns::Value&) {
  // The list can be replaced while the menu is open, so the index is checked against the present
  // one.
  if (index < 0 || index >= static_cast<int64_t>(ayStockData.size())) return;
  // The selection has to be stored before the delegate is called, because the screen reads it back
  // from the picker instead of using the entry passed along.
  setSelectData(index);
  if (auto d = kvxdelegate.lock())
    if (auto entry = GetCurrentSelectData()) d->kvxOptionTTypeTitle_didSelectWithData(*this, *entry);
}

// --- underlying board screen ------------------------------------------------------------------

kvxOptionTTypeViewController::~kvxOptionTTypeViewController() = default;

// The picker and the table are made before the request goes out, so the first answer finds them in
// place.
void kvxOptionTTypeViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  auto me = std::dynamic_pointer_cast<kvxOptionTTypeViewController>(shared_from_this());
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(me);
  OnRequestTTypeData();
}

// Can run again: the two views are created once, and further calls only set their frames. Without
// a base view or with an empty area it creates nothing, which is why other methods test titleView
// and listView.
void kvxOptionTTypeViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  onSetKvxTitleView(std::string(), 257);
  auto title = kvxTitleView();
  cg::Rect tf = title ? title->frame() : cg::Rect(0, 0, bounds.size.width, 64);
  base->setBackgroundColor(kvxThemeBackgroundColorTitle());
  auto me = std::dynamic_pointer_cast<kvxOptionTTypeViewController>(shared_from_this());
  if (!titleView) {
    titleView = std::make_shared<kvxOptionTTypeTitle>();
    titleView->setKvxdelegate(std::static_pointer_cast<kvxOptionTTypeTitleDelegate>(me));
    base->addSubview(titleView);
  }
  // Leaves 60 points free on both sides of the title bar, so the picker's button does not cover
  // what sits there.
  titleView->setFrame(cg::Rect(tf.origin.x + 60, tf.origin.y, tf.size.width - 120, tf.size.height));
  double top = tf.maxY();
  if (!listView) {
    listView = kvxHqBaseView::create<kvxOptionHQTableView>();
    base->addSubview(listView);
  }
  listView->setFrame(cg::Rect(bounds.origin.x, top, bounds.size.width, std::max(0.0, bounds.size.height - top)));
  // The picker overlaps the title bar, so it is raised after it; in the opposite order the bar
  // would cover the picker and take its taps.
  if (title) base->bringSubviewToFront(title.get());
  base->bringSubviewToFront(titleView.get());
}

void kvxOptionTTypeViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  if (listView) listView->onSetViewRequest(true);
  auto me = std::dynamic_pointer_cast<kvxOptionTTypeViewController>(shared_from_this());
  // Needed besides the call in viewDidLoad(), because viewDidDisappear() takes the screen off the
  // channel and coming back must put it on again.
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(me);
}

void kvxOptionTTypeViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  if (listView) listView->onSetViewRequest(false);
  auto me = std::dynamic_pointer_cast<kvxOptionTTypeViewController>(shared_from_this());
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->removeObj(me);
}

// The first load and the later ticks use the same request number, so OnCommNotify() handles both
// alike.
void kvxOptionTTypeViewController::OnRequestTTypeData() {
  ns::Dictionary d = kvxOptionUnderlyingRequest(*this, kvxOptionUnderlyingFirstLoad);
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20410", d, false);
}

std::optional<uint64_t> kvxOptionTTypeViewController::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // Accepts only an answer to this screen's own request number and action 20410; anything else is
  // ignored with the same return value.
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), kvxOptionUnderlyingFirstLoad) || answer->GetAction() != 20410)
    return 1;
  auto shown = kvxOptionUnderlyingRowsShown(*answer, bStopHqRequest);
  if (!shown) return 1;
  ns::Array rows = std::move(*shown);
  // Read before setStockData() replaces the list. The table is given its stock only when the
  // picker had no data before, so a refresh does not reload it.
  bool had = titleView && titleView->isHaveData();
  if (titleView) titleView->setStockData(rows);
  if (!had) kvxSetOptionHQListStockCode();
  return 1;
}

std::optional<uint64_t> kvxOptionTTypeViewController::OnRequestData(uint64_t, uint64_t) {
  // The channel's tick may come on its own queue.
  std::weak_ptr<kvxOptionTTypeViewController> weak =
      std::dynamic_pointer_cast<kvxOptionTTypeViewController>(shared_from_this());
  // The block holds the screen weakly, so a tick does not keep a closed screen alive. The stop
  // flag is tested when the block runs, which also catches an error that arrived in the meantime.
  gcd::async(gcd::mainQueue(), [weak] {
    if (auto s = weak.lock(); s && !s->bStopHqRequest) s->OnRequestTTypeData();
  });
  return 1;
}

// Points the table at the picker's current entry. If the table already shows that code, compared
// without regard to case, nothing is reloaded and its contents stay.
void kvxOptionTTypeViewController::kvxSetOptionHQListStockCode() {
  if (!titleView || !listView) return;
  auto entry = titleView->GetCurrentSelectData();
  if (!entry) return;
  std::string code = underlyingEntryText(*entry, "Stock_Code");
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(code);
  if (!listView->pStockInfo || listView->pStockInfo->stockCode().empty() ||
      !ns::equalsIgnoreCase(listView->pStockInfo->stockCode(), code)) {
    // The old rows are dropped before the new stock is set and requested, so they are not left on
    // show under another underlying.
    listView->clearData();
    listView->setPStockInfo(stock);
    listView->RequestDate();
  }
}

std::optional<bool> kvxOptionTTypeViewController::kvxOptionTTypeTitle_didSelectWithData(kvxOptionTTypeTitle&,
                                                                                        const ns::Dictionary&) {
  kvxSetOptionHQListStockCode();
  return true;
}

void kvxOptionTTypeViewController::OnToolbarMenuClick(ui::Button& button) {
  if (button.tag() == 3302) KVXUIBaseVCMsg::OnMsg(12035, ns::Value(""), ns::Value());
}

void kvxRegisterOptionUnderlyingScreens() {
  kvxRegisterClass("kvxOptionTTypeViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxOptionTTypeViewController>(); });
}
