/*
 * Shows an option quote home and a sortable option watch list, both fed by the shared quote
 * channel. Each view registers in initdata, sends action 60 from onRequestData under its own
 * request number, and takes the rows in OnCommNotify, which passes over answers that are not its
 * own. The subviews are built in setFrame, which needs the object to be held by a shared_ptr, so
 * initdata calls it again. Sort taps change the state that SortFields turns into request fields.
 * Row taps leave through KVXUIBaseVCMsg::OnMsg with a screen number.
 */
#include "kvxOptionHQMainView.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserStock.h"

namespace {

ns::Dictionary quoteHomeEntry(const char* title, const char* number) {
  ns::Dictionary d;
  d.set("kvxOptionTitle", title);
  d.set("kvxOptionFunID", number);
  return d;
}

// A value that is not a dictionary, or lacks the key, reads as empty text.
std::string quoteHomeText(const ns::Value& v, const char* key) {
  if (const ns::Dictionary* d = v.ifDictionary())
    if (const ns::Value* x = d->find(key)) return x->stringValue();
  return "";
}

}  // namespace

// --- quote home row ------------------------------------------------------------------------

kvxOptionTableCell::kvxOptionTableCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  // The line and the arrow are added once here; layoutSubviews gives them their place and look.
  pLineView = std::make_shared<ui::View>();
  contentView()->addSubview(pLineView);
  imgView = std::make_shared<ui::ImageView>();
  imgView->setBackgroundColor(cg::Color::clear());
  contentView()->addSubview(imgView);
}

// Colour and image are looked up at every layout, so a cell laid out again shows the current ones.
void kvxOptionTableCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  cg::Rect b = bounds();
  pLineView->setFrame(cg::Rect(b.origin.x, b.size.height - 1, b.size.width, 1));
  pLineView->setBackgroundColor(kvxThemeBorderColorGrid());
  auto img = imageKvxNamed("KVXArrow_RightSection.png");
  // An image that is missing or has no size hides the arrow, so a reused cell does not keep an old
  // one.
  if (img && img->size().width > 0 && img->size().height > 0) {
    cg::Size s = img->size();
    imgView->setImage(img);
    // The arrow ends 15 points from the right edge and is centred in height. An 8 by 14 image in a
    // 375 by 44 cell goes to x = 352, y = 15.
    imgView->setFrame(cg::Rect(b.size.width - s.width - 15, (b.size.height - s.height) / 2, s.width, s.height));
    imgView->setHidden(false);
  } else {
    imgView->setHidden(true);
  }
}

void kvxOptionTableCell::touchesBegan(const ui::TouchSet& t, const ui::Event& e) {
  contentView()->setBackgroundColor(kvxThemeHQTableSelectColor());
  ui::TableViewCell::touchesBegan(t, e);
}

// The first move takes the highlight off, so a drag over the rows does not leave them marked.
void kvxOptionTableCell::touchesMoved(const ui::TouchSet& t, const ui::Event& e) {
  contentView()->setBackgroundColor(kvxThemeHQReportCellColor());
  ui::TableViewCell::touchesMoved(t, e);
}

void kvxOptionTableCell::touchesCancelled(const ui::TouchSet& t, const ui::Event& e) {
  contentView()->setBackgroundColor(kvxThemeHQReportCellColor());
  ui::TableViewCell::touchesCancelled(t, e);
}

// The touch handlers here do not clear the highlight after a plain tap, so didSelectRowAtIndexPath
// calls this.
void kvxOptionTableCell::CancelSelected() { contentView()->setBackgroundColor(kvxThemeHQReportCellColor()); }

// --- quote home ------------------------------------------------------------------------------

kvxOptionHQMainView::~kvxOptionHQMainView() {
  // Ends the registration made in initdata, so the channel is not left with a view that is gone.
  unregisterFromQuoteChannel();
  ayData.clear();
  ayCellData.clear();
}

void kvxOptionHQMainView::initdata() {
  kvxHqBaseView::initdata();
  // Entry i belongs to table section i + 1, because section 0 holds the index quotes. The second
  // field is the screen number sent on a tap.
  ayCellData = {ns::Value(quoteHomeEntry("T型报价", "12032")), ns::Value(quoteHomeEntry("传统报价", "12033")),
                ns::Value(quoteHomeEntry("推荐合约", "12034"))};
  registerOnQuoteChannel();
  // The frame given at creation was set before this object could be shared.
  setFrame(frame());
}

void kvxOptionHQMainView::setFrame(const cg::Rect& f) {
  kvxHqBaseView::setFrame(f);
  // Before a shared_ptr owns the view, shared_from_this below would throw. The frame is kept by
  // the base call, and initdata comes back here later.
  if (weak_from_this().expired()) return;
  // The table is built on the first call with an owner; later calls refresh its colour and size.
  if (!pTableView) {
    pTableView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
    pTableView->directionalLockEnabled = true;
    pTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    auto self = std::static_pointer_cast<kvxOptionHQMainView>(shared_from_this());
    pTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    pTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    addSubview(pTableView);
  }
  pTableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  pTableView->setFrame(bounds());
}

void kvxOptionHQMainView::onRequestData(bool show) {
  if (!bRequest) return;
  ns::Dictionary d;
  // The request number lets OnCommNotify tell this view's answers from others on the shared
  // channel.
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  d.set("AccountIndex", "9");
  d.set("Direction", "1");
  d.set("DeviceType", "0");
  d.set("Lead", "1");
  d.set("StartPos", "0");
  d.set("StockIndex", "1");
  d.set("NewMarketNo", "0");
  // The count matches the three codes in Grid and the 3 given to KVXHQHeaderView, so these change
  // together.
  d.set("MaxCount", "3");
  d.set("Grid", "1A0001,2A01,399006");
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("60", d, show);
}

// A missing answer returns 0. Answers for other views or with another action return 1 and leave
// the data as it is.
std::optional<uint64_t> kvxOptionHQMainView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (!isOwnAnswer(answer)) return 1;
  if (answer->GetAction() != 60) return 1;
  ayStockType.clear();
  GetHQRecevData(*answer, &ayData, &ayStockType);
  // The header does not exist until the table asks for section 0. An answer that comes earlier
  // stays in ayData, and cellForRowAtIndexPath hands it over then.
  if (pIndexHQView) pIndexHQView->setContent(&ayData);
  return 1;
}

ui::TableViewCellPtr kvxOptionHQMainView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  std::string id = "optioncell" + std::to_string(ip.section) + std::to_string(ip.row);
  // The header is kept in a member and returned each time instead of being taken from the reuse
  // queue, so OnCommNotify can update it directly.
  if (ip.section == 0) {
    if (!pIndexHQView) {
      pIndexHQView = std::make_shared<KVXHQHeaderView>(id, 3, false, false, 0, 0);
      pIndexHQView->setContent(&ayData);
    }
    // The tiles take the row's height, not the cell's first one.
    pIndexHQView->setFrame(cg::Rect(0, 0, t.bounds().size.width, 78));
    pIndexHQView->setNeedsLayout();
    pIndexHQView->layoutIfNeeded();
    return pIndexHQView;
  }
  auto cell = std::dynamic_pointer_cast<kvxOptionTableCell>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    cell = std::make_shared<kvxOptionTableCell>(id);
    cell->setBackgroundColor(cg::Color::clear());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  if (auto* label = cell->textLabel()) {
    label->setFont(kvxThemeReportContentFont(false));
    label->setTextColor(kvxThemeTextColorLabel());
    // Section 2 gives index 1, which is 传统报价. A section past the entries gets an empty title.
    size_t at = static_cast<size_t>(ip.section - 1);
    label->setText(at < ayCellData.size() ? quoteHomeText(ayCellData[at], "kvxOptionTitle") : "");
  }
  return cell;
}

// The index quotes row cannot be selected; the other rows go through as they are.
std::optional<ui::IndexPath> kvxOptionHQMainView::willSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.section == 0) return std::nullopt;
  return ip;
}

void kvxOptionHQMainView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  if (ip.section < 1) return;
  auto cell = t.cellForRowAtIndexPath(ip);
  // The highlight is removed before the message goes out, so the row is plain when the user comes
  // back.
  if (auto* option = dynamic_cast<kvxOptionTableCell*>(cell.get())) option->CancelSelected();
  else if (cell) cell->setSelected(false);
  size_t at = static_cast<size_t>(ip.section - 1);
  if (at >= ayCellData.size()) return;
  // The number is stored as text, so section 1 turns "12032" into message 12032.
  KVXUIBaseVCMsg::OnMsg(ns::textIntegerValue(quoteHomeText(ayCellData[at], "kvxOptionFunID")), ns::Value(""),
                        ns::Value(""));
}

// --- option watch list -----------------------------------------------------------------------

kvxOptionHQUserStockView::~kvxOptionHQUserStockView() {
  unregisterFromQuoteChannel();
  // The observer is registered under this pointer, so it has to be removed before the address
  // becomes invalid.
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void kvxOptionHQUserStockView::initdata() {
  kvxHqBaseView::initdata();
  // Requesting waits for the host to show the page.
  bRequest = false;
  setBackgroundColor(cg::Color::clear());
  nTickCount = 0;
  // Both counters start at a multiple of 3, so the first tap gives 100 % 3 = 1, the first sort
  // state.
  priceCount = rankCount = 99;
  rankType = 1000;
  priceType = 100;
  dataArray.clear();
  auto& centre = ns::NotificationCenter::defaultCenter();
  // A second initdata would otherwise leave two observers and handle each change twice.
  if (observing_) centre.removeObserver(this);
  // The observer holds the view weakly. A strong pointer would keep the view alive, and the
  // destructor that removes the observer would not run.
  std::weak_ptr<kvxOptionHQUserStockView> weak = std::static_pointer_cast<kvxOptionHQUserStockView>(shared_from_this());
  centre.addObserver(
      this,
      [weak](const ns::Notification&) {
        if (auto s = weak.lock()) s->OnUserStockChanged();
      },
      kvxGGQQUserStockNotification);
  observing_ = true;
  registerOnQuoteChannel();
  setFrame(frame());
}

// Names the row field shown in the third column. It has to agree with the title chosen in
// setTitleShow and the column in SortFields.
std::string kvxOptionHQUserStockView::thirdKey() const {
  return nTickCount == 1 ? "Ratio" : nTickCount == 2 ? "TotalValue" : "Range";
}

// Gives the sort column and direction for the request. A price sort wins over the third column,
// and with neither set the pair is 9 and 1. With nTickCount 1 and rankType 1002 the result is 10
// and 0, the direction shown as ↑.
std::pair<std::string, std::string> kvxOptionHQUserStockView::SortFields() const {
  if (priceType == 101) return {"8", "1"};
  if (priceType == 102) return {"8", "0"};
  std::string column = nTickCount == 1 ? "10" : nTickCount == 2 ? "4" : "0";
  if (rankType == 1001) return {column, "1"};
  if (rankType == 1002) return {column, "0"};
  return {"9", "1"};
}

void kvxOptionHQUserStockView::onRequestData(bool show) {
  if (!bRequest) return;
  ns::Array list = kvxUserStock::GetGGQQUserStockArray();
  // An empty watch list sends nothing, as there are no codes to ask for.
  if (list.empty()) return;
  auto [index, direction] = SortFields();
  ns::Dictionary d;
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  d.set("AccountIndex", index);
  d.set("Direction", direction);
  d.set("DeviceType", "0");
  d.set("Lead", "1");
  d.set("StartPos", "0");
  d.set("StockIndex", "1");
  d.set("NewMarketNo", "0");
  // Asks for as many rows as the list has codes, so one answer can bring them all.
  d.set("MaxCount", std::to_string(list.size()));
  d.set("Grid", kvxUserStock::GetNSGGQQUserStock());
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("60", d, show);
}

std::optional<uint64_t> kvxOptionHQUserStockView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (!isOwnAnswer(answer)) return 1;
  // Both lists are emptied together because ayStockType is read with the row index of dataArray.
  dataArray.clear();
  ayStockType.clear();
  if (answer->GetAction() == 60) {
    removeAddButton();
    GetHQRecevData(*answer, &dataArray, &ayStockType);
  }
  if (pTableView) pTableView->reloadData();
  // Runs after the data has changed, since the title row and the table's top depend on whether
  // there are rows.
  setTitleShow();
  setNeedsLayout();
  return 1;
}

void kvxOptionHQUserStockView::removeAddButton() { kvxRemoveAddStockButton(btnAddStock, borderlayer); }

// Goes by dataArray, so callers must empty it first if the button is to appear.
void kvxOptionHQUserStockView::showAddButtonIfEmpty() {
  if (!dataArray.empty()) return;
  kvxShowAddStockButton(*this, btnAddStock, borderlayer, [this] { OnClickAddUserStock(); });
}

void kvxOptionHQUserStockView::setTitleShow() {
  // The buttons and the table are made along with the title view, so this one check covers them.
  if (!pTitleView) return;
  auto titled = [](const std::string& text, int64_t type, int64_t down, int64_t up) {
    if (type == down) return text + "↓";
    if (type == up) return text + "↑";
    return text;
  };
  pBtnPrice->setTitle(titled("最新价", priceType, 101, 102), ui::ControlStateNormal);
  std::string third = nTickCount == 1 ? "涨跌额" : nTickCount == 2 ? "成交额" : "涨跌幅";
  pBtnWave->setTitle(titled(third, rankType, 1001, 1002), ui::ControlStateNormal);
  bool rows = !dataArray.empty();
  pTitleView->setHidden(!rows);
  if (pTableView) {
    // With rows the table starts below the 30-point title row; without them it fills the view. The
    // max keeps the height from going negative: a view 20 high would give -10 and gets 0.
    double top = rows ? 30 : 0;
    cg::Rect b = bounds();
    pTableView->setFrame(cg::Rect(0, top, b.size.width, std::max(0.0, b.size.height - top)));
  }
}

void kvxOptionHQUserStockView::setFrame(const cg::Rect& f) {
  kvxHqBaseView::setFrame(f);
  // As on the quote home, building waits until a shared_ptr owns the view, because the delegates
  // are taken from it.
  if (weak_from_this().expired()) return;
  double W = bounds().size.width;
  // Built once, as setFrame is called again with each new size. The sort buttons' handlers are
  // attached here, so a second build would add second buttons.
  if (!pTitleView) {
    pTitleView = std::make_shared<ui::View>();
    addSubview(pTitleView);
    pSepLine = std::make_shared<ui::View>();
    pTitleView->addSubview(pSepLine);
    auto make = [this](const char* title, cg::TextAlignment align) {
      auto b = std::make_shared<ui::Button>();
      b->setTitle(title, ui::ControlStateNormal);
      b->setTitleColor(kvxThemeTextColorTag(), ui::ControlStateNormal);
      if (auto* l = b->titleLabel()) {
        l->setFont(cg::Font("HelveticaNeue", 14));
        l->setTextAlignment(align);
      }
      pTitleView->addSubview(b);
      return b;
    };
    pBtnName = make(" 期权名称", cg::TextAlignment::Left);
    pBtnName->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    pBtnPrice = make("最新价", cg::TextAlignment::Center);
    pBtnPrice->setTag(kPriceTitleTag);
    pBtnPrice->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSortPrice(); }, ui::ControlEventTouchUpInside);
    pBtnWave = make("涨跌幅", cg::TextAlignment::Center);
    pBtnWave->setTag(kWaveTitleTag);
    pBtnWave->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSortWave(); }, ui::ControlEventTouchUpInside);
    pTableView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
    pTableView->directionalLockEnabled = true;
    pTableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    auto self = std::static_pointer_cast<kvxOptionHQUserStockView>(shared_from_this());
    pTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    pTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    addSubview(pTableView);
  }
  pTitleView->setFrame(cg::Rect(0, 0, W, 30));
  pTitleView->setBackgroundColor(kvxThemeHQTitleBackColor());
  pSepLine->setFrame(cg::Rect(0, 29.5, W, 0.5));
  pSepLine->setBackgroundColor(kvxThemeBorderColorGrid());
  // Each title takes a third of the width less 20 points. At 375 wide that is 105, which puts the
  // titles at 10 to 115, 140 to 245 and 265 to 370.
  double bw = W / 3 - 20;
  pBtnName->setFrame(cg::Rect(10, 0, bw, 30));
  pBtnPrice->setFrame(cg::Rect(W / 3 + 15, 0, bw, 30));
  pBtnWave->setFrame(cg::Rect(2 * W / 3 + 15, 0, bw, 30));
  pTableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  // Sets the table's frame too, so it must follow the creation of the table.
  setTitleShow();
  showAddButtonIfEmpty();
}

// Taps go round in three: count 100 gives 101 with ↓, 101 gives 102 with ↑, and 102 gives 100,
// which is no price sort.
void kvxOptionHQUserStockView::OnSortPrice() {
  ++priceCount;
  int64_t r = priceCount % 3;
  priceType = r == 1 ? 101 : r == 2 ? 102 : 100;
  rankType = 1000;
  // Clears the other column's sort and puts its counter back to 99, so one sort is in force at a
  // time and the next tap there starts with ↓.
  rankCount = 99;
  setTitleShow();
  onRequestData(false);
}

// The same cycle for the third column, with 1001 for ↓ and 1002 for ↑. The server sorts, so the
// new state is sent with a request.
void kvxOptionHQUserStockView::OnSortWave() {
  ++rankCount;
  int64_t r = rankCount % 3;
  rankType = r == 1 ? 1001 : r == 2 ? 1002 : 1000;
  priceType = 100;
  priceCount = 99;
  setTitleShow();
  onRequestData(false);
}

// Switches the third column between the Range and Ratio fields, both already in the rows, so no
// request is needed. A sort on that column uses the new field from the next request on.
void kvxOptionHQUserStockView::OnChange(ui::Control&) {
  nTickCount = nTickCount == 0 ? 1 : 0;
  setTitleShow();
  if (pTableView) pTableView->reloadData();
}

void kvxOptionHQUserStockView::OnClickAddUserStock() { KVXUIBaseVCMsg::OnMsg(12035, ns::Value(""), ns::Value("")); }

void kvxOptionHQUserStockView::OnUserStockChanged() {
  removeAddButton();
  std::string codes = kvxUserStock::GetNSGGQQUserStock();
  if (!codes.empty()) {
    // With codes left, the base class is given the new list, and the old rows stay until they are
    // replaced.
    setStockCode(codes, true);
    return;
  }
  // An answer still on its way for the old list must not bring its rows back.
  nextRequestNumber();
  dataArray.clear();
  ayStockType.clear();
  if (pTableView) pTableView->reloadData();
  setTitleShow();
  showAddButtonIfEmpty();
}

int64_t kvxOptionHQUserStockView::numberOfRowsInSection(ui::TableView&, int64_t) {
  // Three rows follow the stocks, and an empty list has none at all. Five stocks give 8 rows: 0 to
  // 4 are stocks, row 5 is 26 high, and rows 6 and 7 are 51 high without content.
  return dataArray.empty() ? 0 : static_cast<int64_t>(dataArray.size()) + 3;
}

std::optional<double> kvxOptionHQUserStockView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return ip.row == static_cast<int64_t>(dataArray.size()) ? 26.0 : 51.0;
}

ui::TableViewCellPtr kvxOptionHQUserStockView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // The row number is part of the id, so a reused cell returns to its row and the index set at
  // creation stays right.
  std::string id = "cellId" + std::to_string(ip.section) + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<KVXUserStockTableViewCell>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    cell = std::make_shared<KVXUserStockTableViewCell>(id, std::vector<std::string>{"Name", "NewPrice", "Range"},
                                                       KVXCSystermConfig::getBoolWithKey("kvxHQTableUseGrid"), false, false);
    cell->setNRowIndex(ip.row);
    cell->bUserStock = true;
    cell->kvxDelegate = std::static_pointer_cast<KVXUserStockTableViewCellDelegate>(
        std::static_pointer_cast<kvxOptionHQUserStockView>(shared_from_this()));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(cg::Color::clear());
  }
  size_t row = static_cast<size_t>(ip.row);
  // The rows after the last stock get no content.
  if (row < dataArray.size())
    if (const ns::Dictionary* d = dataArray[row].ifDictionary()) cell->setCellContent(*d, thirdKey());
  return cell;
}

void kvxOptionHQUserStockView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<KVXUserStockTableViewCell>(t.cellForRowAtIndexPath(ip));
  // If the tap closed an open quick sell, it is used up and no quote screen opens.
  if (cell && cell->CancelQuickSellShow()) return;
  size_t row = static_cast<size_t>(ip.row);
  // The extra rows below the stocks are tappable too, but have no data behind them.
  if (row >= dataArray.size()) return;
  const ns::Dictionary* d = dataArray[row].ifDictionary();
  if (!d || kvxRowValue(*d, "Code").empty()) return;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockName(kvxRowValue(*d, "Name"));
  stock->setStockCode(kvxRowValue(*d, "Code"));
  if (row < ayStockType.size() && !ayStockType[row].empty())
    stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(ayStockType[row])));
  // The next screen gets the whole list with the tapped stock. Each kind is added to a copy of its
  // row, so dataArray stays as received, and a row without a kind is passed on unchanged.
  ns::Array rows;
  for (size_t i = 0; i < dataArray.size(); ++i) {
    const ns::Dictionary* rd = dataArray[i].ifDictionary();
    if (rd && i < ayStockType.size() && !ayStockType[i].empty()) {
      ns::Dictionary withKind = *rd;
      withKind.set("StockType", ayStockType[i]);
      rows.push_back(ns::Value(std::move(withKind)));
    } else {
      rows.push_back(dataArray[i]);
    }
  }
  KVXUIBaseVCMsg::OnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value(std::move(rows)));
  if (cell) cell->CancelSelected();
}

// Registers both pages under their class names. The factories go through kvxHqBaseView::create, as
// the views rely on shared ownership.
void kvxRegisterOptionQuotePages() {
  kvxRegisterClass("kvxOptionHQMainView", "kvxHqBaseView", [] { return kvxHqBaseView::create<kvxOptionHQMainView>(); });
  kvxRegisterClass("kvxOptionHQUserStockView", "kvxHqBaseView",
                   [] { return kvxHqBaseView::create<kvxOptionHQUserStockView>(); });
}
