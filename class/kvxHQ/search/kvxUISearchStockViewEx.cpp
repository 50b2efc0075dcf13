/*
 * Draws the stock search view: a table filled from a search answer, a hot-list answer or the saved
 * pick history, with an optional pair of tabs to choose between the last two. Each source ends in
 * refreshUI, which replaces pStockArray, the list that the table callbacks and the add buttons
 * index by row. pStockInfoData keeps the tab's own list, so a search does not overwrite it.
 * Requests leave through the shared quote channel and their answers come back to OnCommNotify.
 * initdata has to run before the first setFrame, because layout uses the tabs and table it
 * creates.
 */
#include "kvxUISearchStockViewEx.h"

#include <algorithm>

#include "BDIUtilities.h"
#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXUIMessageBox.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxGCDDataSocket.h"
#include "kvxLinkWatch.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserStock.h"

namespace {

// Used as the tabs' height, as the table's top offset while they show, and negated as the y that
// parks them above the view's top edge.
constexpr double kSearchTabHeight = 45;
// These must equal the tag= numbers in the property strings in initdata; OnSwitchBtn tells the
// tabs apart by them.
constexpr int64_t kSearchHotTag = 4660, kSearchHisTag = 4661;

// Splits at each bar and keeps empty pieces, so parallel lists stay aligned by position: "a||b"
// gives "a", "", "b", and "a|" gives "a", "". An empty string gives no pieces at all, not one
// empty piece.
std::vector<std::string> kvxSearchSplit(const std::string& s) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t bar = s.find('|', start);
    out.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// A field that is absent and one that is empty look the same to callers, which lets the fallback
// chains below test just empty().
std::string kvxSearchField(const kvxNewMSParse& a, const char* name) { return a.GetByName(name).value_or(""); }

ns::Dictionary kvxSearchStockDict(const kvxStockInfo& s) { return s.GetStockDict(); }

// Options and other stocks are kept in separate watch lists, so the message type decides which one
// is searched; both lookups give -1 for a stock that is not there.
bool kvxSearchOnWatchList(const kvxStockInfo& s, int64_t msgType) {
  ns::Dictionary d = kvxSearchStockDict(s);
  return (kvxIsOptionsSearch(msgType) ? kvxUserStock::IndexGGQQUserStock(d) : kvxUserStock::IndexUserStock(d)) != -1;
}

}  // namespace

bool kvxIsOptionsSearch(int64_t msgType) { return kvxAccountKindOf(msgType) == kvxAccountKind::Option; }

// Builds the colours and pictures once for a scheme, so that the rows can share one read-only set
// instead of looking them up for each cell.
std::shared_ptr<const kvxSearchRowColours> kvxSearchRowColours::of(int scheme) {
  auto c = std::make_shared<kvxSearchRowColours>();
  c->back = kvxThemeBackgroundColorHQ(scheme);
  c->balance = kvxThemeHQBalanceColor(scheme);
  c->grid = kvxThemeBorderColorGrid(scheme);
  c->cell = kvxThemeHQReportCellColor(scheme);
  c->cellEx = kvxThemeHQReportCellColorEx(scheme);
  c->clearText = kvxThemeHQFixYAxiColor(scheme).value_or(kvxThemeTextColorLabel(scheme));
  // The add picture is white, made for the dark title bar; on the rows (white or dark) it is
  // drawn in the mid grey the rows' secondary texts use.
  c->addImage = imageKvxNamed("KVXNavAddStock.png");
  // If either the picture or its tinted copy can't be had, addImage keeps what it held before.
  if (c->addImage)
    if (auto ink = c->addImage->tinted(cg::Color::rgb255(153, 153, 153))) c->addImage = ink;
  c->delImage = imageKvxNamed("KVXNavDelStock.png");
  return c;
}

// --- cell ---------------------------------------------------------------------------------

kvxUISearchStockTableCellEx::kvxUISearchStockTableCellEx(const std::string& reuseIdentifier, int64_t row,
                                                         std::function<void(int64_t)> action, bool hideAddBtn, int scheme)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier),
      nBtnTag(row + kvxSearchAddBtnTagBase),
      bHidenAddBtn(hideAddBtn),
      nShowScheme(scheme),
      kvxAction(std::move(action)) {
  marketLabel = std::make_shared<ui::Label>();
  marketLabel->setTag(4368);
  marketLabel->setTextColor(cg::Color::white());
  marketLabel->setBackgroundColor(cg::Color::rgb255(27, 145, 211));
  marketLabel->setTextAlignment(cg::TextAlignment::Center);
  marketLabel->setFont(cg::Font::systemFont(9));
  marketLabel->setAdjustsFontSizeToFitWidth(true);
  codeLabel = std::make_shared<ui::Label>();
  codeLabel->setTag(4369);
  codeLabel->setBackgroundColor(cg::Color::clear());
  codeLabel->setFont(kvxThemeHQLeftFont(false));
  nameLabel = std::make_shared<ui::Label>();
  nameLabel->setTag(4370);
  nameLabel->setBackgroundColor(cg::Color::clear());
  nameLabel->setFont(kvxThemeHQLeftFont(false));
  bottomLine = std::make_shared<ui::View>();
  bottomLine->setTag(4371);
  for (const ui::ViewPtr& v : {ui::ViewPtr(marketLabel), ui::ViewPtr(codeLabel), ui::ViewPtr(nameLabel), ui::ViewPtr(bottomLine)})
    contentView()->addSubview(v);
  // With hideAddBtn set, addButton stays null for the cell's whole life, which is why later uses
  // test it first.
  if (!bHidenAddBtn) {
    addButton = std::make_shared<ui::ImageView>();
    // The tag carries the row number: base + 3 stands for row 3, and OnBtnAddOrDelStock subtracts
    // the base again. It is fixed at construction, so a cell must not be reused for a different
    // row.
    addButton->setTag(nBtnTag);
    addButton->setUserInteractionEnabled(true);
    // The slot reaches past the row's right edge: the round image keeps its shape, whole
    // inside the row, instead of being stretched over the slot.
    addButton->setContentMode(ui::ContentMode::ScaleAspectFit);
    // A tap on the image is the button: the row is not picked.
    addButton->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
      if (!kvxAction || !addButton || addButton->isHidden()) return;
      // The action and tag are copied so that the delayed call does not touch the cell. The delay
      // lets this touch finish before the action runs, which reloads the very table the cell sits
      // in.
      auto action = kvxAction;
      int64_t tag = nBtnTag;
      gcd::after(gcd::seconds(0.001), gcd::mainQueue(), [action, tag] { action(tag); });
    }));
    contentView()->addSubview(addButton);
  }
  setBackgroundColor(kvxThemeBackgroundColorHQ(nShowScheme));
}

// Fills the row in one of two forms. The clear-history entry, known by its special code, hides the
// stock labels and the button and uses the base cell's own text label, centred; a stock does the
// reverse. Both forms set every hidden flag, since a reused cell may have shown the other one
// before.
void kvxUISearchStockTableCellEx::SetContentText(const kvxStockInfo& stock, std::optional<bool> onList) {
  bClearRow = stock.stockCode() == kvxRecentClearCode;
  marketLabel->setHidden(bClearRow);
  codeLabel->setHidden(bClearRow);
  nameLabel->setHidden(bClearRow);
  if (addButton) addButton->setHidden(bClearRow);
  if (bClearRow) {
    textLabel()->setText(stock.stockName());
    textLabel()->setTextAlignment(cg::TextAlignment::Center);
    textLabel()->setFont(cg::Font("HelveticaNeue", 14));
    textLabel()->setTextColor(colours ? colours->clearText
                                      : kvxThemeHQFixYAxiColor(nShowScheme).value_or(kvxThemeTextColorLabel(nShowScheme)));
    return;
  }
  // Wipes the clear-history caption that a reused cell may still hold, or it would show through
  // behind the stock labels.
  textLabel()->setText("");
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  marketLabel->setText(menu ? menu->GetMarketNameByType(stock.stockType()) : std::string());
  codeLabel->setText(stock.stockCode());
  nameLabel->setText(stock.stockName());
  if (addButton) {
    // A cell that was given no shared set builds its own here, as the button pictures come from
    // it.
    if (!colours) colours = kvxSearchRowColours::of(nShowScheme);
    bOnList = onList.value_or(kvxSearchOnWatchList(stock, nMsgType));
    addButton->setImage(bOnList ? colours->delImage : colours->addImage);
  }
  setNeedsLayout();
}

// Colours set here last until the next layoutSubviews, which puts the scheme's balance colour back
// on both labels.
void kvxUISearchStockTableCellEx::SetContentTextColor(const cg::Color& code, const cg::Color& name) {
  codeLabel->setTextColor(code);
  nameLabel->setTextColor(name);
}

void kvxUISearchStockTableCellEx::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  cg::Rect b = bounds();
  double w = b.size.width, h = b.size.height;
  // Centres the 12-point badge: in a row 40 high it starts at y 14.
  marketLabel->setFrame(cg::Rect(10, (h - 12) / 2, 20, 12));
  codeLabel->setFrame(cg::Rect(40, 0, 90, h));
  // The name gets two thirds of the width beyond 150. In a row 320 wide that is about 113, so it
  // ends near 253, clear of the button slot that starts at 278. The max keeps the width from going
  // negative in rows narrower than 150.
  nameLabel->setFrame(cg::Rect(140, 0, std::max(0.0, (w - 150) * 2 / 3), h));
  bottomLine->setFrame(cg::Rect(0, h - 0.5, w, 0.5));
  if (!colours) colours = kvxSearchRowColours::of(nShowScheme);
  bottomLine->setBackgroundColor(colours->grid);
  if (addButton) addButton->setFrame(cg::Rect(w - 42, (h - 30) / 2, 44, 30));
  // Every layout draws code and name in the balance colour of the scheme.
  codeLabel->setTextColor(colours->balance);
  nameLabel->setTextColor(colours->balance);
  // The clear-history caption is centred over the full row, so its label must span the bounds;
  // this comes after the base layout, which may place that label itself.
  if (bClearRow) textLabel()->setFrame(b);
}

// A touch that ends inside the button's frame runs the add or delete action and returns before the
// base class sees it, so the row is not picked. Touches elsewhere, and rows whose button is hidden
// or missing, go on to the base class.
void kvxUISearchStockTableCellEx::touchesEnded(const ui::TouchSet& touches, const ui::Event& e) {
  if (addButton && !addButton->isHidden() && kvxAction && !touches.empty()) {
    // The point is taken in contentView because the button's frame is in that view's coordinates.
    cg::Point p = touches.front()->locationInView(contentView());
    if (addButton->frame().contains(p)) {
      auto action = kvxAction;
      int64_t tag = nBtnTag;
      gcd::after(gcd::seconds(0.001), gcd::mainQueue(), [action, tag] { action(tag); });
      return;
    }
  }
  ui::TableViewCell::touchesEnded(touches, e);
}

// --- view ---------------------------------------------------------------------------------

kvxUISearchStockViewEx::~kvxUISearchStockViewEx() = default;

// Creates the subviews and joins the quote channel. It calls shared_from_this, so the view must
// already be owned by a shared_ptr; this work can't move into the constructor.
void kvxUISearchStockViewEx::initdata() {
  kvxHqBaseView::initdata();
  registerOnQuoteChannel();
  // Remembers that an unregister is owed; removeFromSuperview pays it once, even if it is called
  // again.
  registered_ = true;
  nShowScheme = -1;
  pBtnHotSearch = kvxUISwitch::initWithProperty("tag=4660|notitle=热门搜索|yestitle=热门搜索|textalignment=center|font=17|");
  pBtnHisSearch = kvxUISwitch::initWithProperty("tag=4661|notitle=历史搜索|yestitle=历史搜索|textalignment=center|font=17|");
  for (const auto& tab : {pBtnHotSearch, pBtnHisSearch}) {
    tab->setHidden(true);
    // The view owns the tab and the tab owns this handler, so a strong pointer here would form a
    // cycle and the view would never be freed.
    std::weak_ptr<kvxUISearchStockViewEx> weak = std::static_pointer_cast<kvxUISearchStockViewEx>(shared_from_this());
    int64_t tag = tab.get() == pBtnHotSearch.get() ? kSearchHotTag : kSearchHisTag;
    tab->addTarget(this, [weak, tag](ui::Control&, const ui::Event*) {
      if (auto v = weak.lock()) v->OnSwitchBtn(tag);
    }, ui::ControlEventTouchUpInside);
    addSubview(tab);
  }
  pContentView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
  pContentView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  pContentView->rowHeight = 40;
  addSubview(pContentView);
  // A search that finds nothing says so; the list alone would stay blank.
  pNoResultLabel = std::make_shared<ui::Label>();
  pNoResultLabel->setText(std::string(kNoResultText));
  pNoResultLabel->setTextAlignment(cg::TextAlignment::Center);
  pNoResultLabel->setFont(cg::Font::systemFont(15));
  pNoResultLabel->setBackgroundColor(cg::Color::clear());
  // The label lies over the table, so it must let touches through to the list beneath.
  pNoResultLabel->setUserInteractionEnabled(false);
  pNoResultLabel->setHidden(true);
  addSubview(pNoResultLabel);
  pContentView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(
      std::static_pointer_cast<kvxUISearchStockViewEx>(shared_from_this())));
  pContentView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(
      std::static_pointer_cast<kvxUISearchStockViewEx>(shared_from_this())));
}

// Leaves the quote channel before the base class detaches the view. The channel is joined again
// only by another initdata.
void kvxUISearchStockViewEx::removeFromSuperview() {
  if (registered_) unregisterFromQuoteChannel();
  registered_ = false;
  kvxHqBaseView::removeFromSuperview();
}

// Tabs need a non-options search and a HQSearchWithButton setting of 1 or more. A missing
// configuration or key means no tabs, and the view then falls back to the history list whenever
// there is no search text.
bool kvxUISearchStockViewEx::showsTabs() const {
  if (kvxIsOptionsSearch(nMsgType)) return false;
  auto config = KVXCSystermConfig::getShareClass();
  const ns::Dictionary* d = config ? config->pDict() : nullptr;
  const ns::Value* v = d ? d->find("HQSearchWithButton") : nullptr;
  return v && ns::textIntegerValue(v->stringValue()) >= 1;
}

// Options picks have a file of their own, so reading, recording and clearing all follow the
// current nMsgType.
std::string kvxUISearchStockViewEx::historyFile() const {
  return kvxIsOptionsSearch(nMsgType) ? kvxHisStockPlistGGQQ : kvxHisStockPlist;
}

void kvxUISearchStockViewEx::colourTabs() {
  for (const auto& tab : {pBtnHotSearch, pBtnHisSearch}) {
    tab->setBackgroundColor(tab->checked ? kvxThemeBackgroundColorSectionSel(nShowScheme) : kvxThemeBackgroundColorSection(nShowScheme));
    tab->setKvxTitleColor(tab->checked ? kvxThemeTextColorButtonSel(nShowScheme) : kvxThemeTextColorButton(nShowScheme));
  }
}

// Places the table under the tabs, or at the top when they are absent or slid away. In a view 400
// high it gets top 45 and height 355 with tabs showing, otherwise top 0 and height 400. It reads
// bHidenSwitch, so callers must set that flag first.
void kvxUISearchStockViewEx::layoutList(bool) {
  cg::Rect b = bounds();
  double top = showsTabs() && !bHidenSwitch ? kSearchTabHeight : 0;
  pContentView->setFrame(cg::Rect(0, top, b.size.width, std::max(0.0, b.size.height - top)));
  if (pNoResultLabel) {
    pNoResultLabel->setFrame(cg::Rect(0, top + 20, b.size.width, 30));
    pNoResultLabel->setTextColor(kvxThemeTextColorLabel(nShowScheme));
  }
}

// Lays everything out and, on the first frame with a real size, also picks the starting tab.
// Frames with no width or height are ignored, so an early empty frame does not use up that
// first-time step.
void kvxUISearchStockViewEx::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxHqBaseView::setFrame(f);
  setBackgroundColor(kvxThemeBackgroundColorHQ(nShowScheme));
  // Colours and images of the rows: read again on every layout (a theme change lays out).
  colours_ = kvxSearchRowColours::of(nShowScheme);
  bool tabs = showsTabs();
  pBtnHotSearch->setHidden(!tabs);
  pBtnHisSearch->setHidden(!tabs);
  if (tabs) {
    double half = f.size.width / 2;
    // While a search has the tabs slid away, a new layout must keep them above the edge rather
    // than bring them back.
    pBtnHotSearch->setFrame(cg::Rect(0, bHidenSwitch ? -kSearchTabHeight : 0, half, kSearchTabHeight));
    pBtnHisSearch->setFrame(cg::Rect(half, bHidenSwitch ? -kSearchTabHeight : 0, f.size.width - half, kSearchTabHeight));
    for (const auto& tab : {pBtnHotSearch, pBtnHisSearch}) {
      tab->bUnderLine = true;
      tab->nsUnderLineColor = "255,0,0";
    }
  }
  layoutList(false);
  if (!created_) {
    created_ = true;
    if (tabs) {
      // The first layout opens on history if any is saved and otherwise on the hot list. A file
      // that can't be read counts as empty.
      bool empty = kvxLoadArrayPlist(historyFile()).value_or(ns::Array{}).empty();
      pBtnHotSearch->setChecked(empty);
      pBtnHisSearch->setChecked(!empty);
      colourTabs();
      if (empty) {
        OnRequestHotStock();
        return;
      }
    }
  }
  // Without tabs, or with the history tab picked, every layout reads the history file again and
  // refills the table.
  if (!tabs || pBtnHisSearch->checked) OnGetHisStock();
}

// Exactly one tab ends up checked: any tag other than the history one loads the hot list.
void kvxUISearchStockViewEx::OnSwitchBtn(int64_t tag) {
  pBtnHotSearch->setChecked(tag == kSearchHotTag);
  pBtnHisSearch->setChecked(tag == kSearchHisTag);
  colourTabs();
  if (tag == kSearchHisTag) OnGetHisStock();
  else OnRequestHotStock();
}

// Slides the tabs in or out and resizes the table within the same animation, so no gap opens
// between them. With no tabs, or no change of state, it just stores the flag.
void kvxUISearchStockViewEx::ShowOrHiddenSwitchBtn(bool hide) {
  if (!showsTabs() || bHidenSwitch == hide) {
    bHidenSwitch = hide;
    return;
  }
  bHidenSwitch = hide;
  ui::View::beginAnimations("hideSelectionView");
  ui::View::setAnimationDuration(0.2);
  double y = hide ? -kSearchTabHeight : 0;
  pBtnHotSearch->setFrame(cg::Rect(pBtnHotSearch->frame().origin.x, y, pBtnHotSearch->frame().size.width, kSearchTabHeight));
  pBtnHisSearch->setFrame(cg::Rect(pBtnHisSearch->frame().origin.x, y, pBtnHisSearch->frame().size.width, kSearchTabHeight));
  layoutList(true);
  ui::View::commitAnimations();
}

// Starts a search for the text, or returns to the tab's list when the text is empty. searchText_
// is stored first because a connection watch compares against it to tell whether its search is
// still the wanted one.
void kvxUISearchStockViewEx::RequestStock(const std::string& text) {
  searchText_ = text;
  // Drops the watch of the previous search before this one may start its own.
  unsentWatch_.reset();
  if (text.empty()) {
    ShowOrHiddenSwitchBtn(false);
    // History is read again from its file, while the hot list is shown from pStockInfoData without
    // a new request.
    if (!showsTabs() || pBtnHisSearch->checked) OnGetHisStock();
    else refreshUI(pStockInfoData);
    return;
  }
  sendSearch(text, false);
}

// Sends one search and, if the link was not up, watches the connection for its fate. again marks
// the second sending made after a connect; it keeps a request that still isn't written from being
// resent in a loop.
void kvxUISearchStockViewEx::sendSearch(const std::string& text, bool again) {
  ns::Dictionary d;
  d.set("Reqno", ns::Value(kvxMakeReqno(*this, nextRequestNumber())));
  d.set("StockCode", ns::Value(text));
  d.set("Account", ns::Value("1"));
  d.set("NewMarketNo", ns::Value(kvxIsOptionsSearch(nMsgType) ? "24832" : "0"));
  auto ch = kvxMoblieStockComm::getSharehqInstance();
  if (!ch) return;
  // Asked while the channel is not connected, the request is either not written or waits in
  // the socket for the connect being made, and is lost with it when that connect fails: no
  // answer but the time-out would come. Both are watched; a connect made sends only the one
  // not written again (the other goes out on it by itself).
  auto socket = ch->dataSocket();
  const bool connected = socket && socket->isConnected();
  // A zero result means the request was not written. Together with connected it decides whether a
  // watch is needed: written on a live link, the answer is simply awaited in OnCommNotify.
  const bool written = ch->onSendDataAction("32", d, false) != 0;
  if (written && connected) return;
  std::weak_ptr<kvxUISearchStockViewEx> weak = std::static_pointer_cast<kvxUISearchStockViewEx>(shared_from_this());
  unsentWatch_ = kvxLinkWatch::start(ch->getSession(), [weak, text, again, written](kvxLinkWatch::Outcome o) {
    auto s = weak.lock();
    if (!s || s->searchText_ != text) return;  // the text changed meanwhile
    if (o == kvxLinkWatch::Outcome::Connected) {
      // Three cases once connected: not written on the first try is sent again; written earlier is
      // left alone, or it would go out twice; not written on the second try is given up.
      if (!written && !again) s->sendSearch(text, true);
      return;
    }
    // When the connect fails, the search ends like one without results. refreshUI has to come
    // first, because it hides the label that is shown below.
    s->refreshUI(std::vector<kvxStockInfoPtr>{});
    s->ShowOrHiddenSwitchBtn(false);
    if (s->pNoResultLabel) {
      s->pNoResultLabel->setHidden(false);
      s->bringSubviewToFront(s->pNoResultLabel.get());
    }
  });
}

// Empties the table at once, so the previous tab's rows don't stay on screen while the answer is
// awaited. The rows come later through OnCommNotify under action 20191.
void kvxUISearchStockViewEx::OnRequestHotStock() {
  pStockInfoData.clear();
  refreshUI(pStockInfoData);
  ns::Dictionary d;
  d.set("Reqno", ns::Value(kvxMakeReqno(*this, nextRequestNumber())));
  d.set("Direction", ns::Value("1"));
  d.set("Lead", ns::Value("1"));
  d.set("Maxcount", ns::Value("10"));
  d.set("AccountIndex", ns::Value("0"));
  d.set("startpos", ns::Value("1"));
  d.set("NewMarketNo", ns::Value("1"));
  d.set("StockCode", ns::Value("1101,1201,1206,120B"));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20191", d, false);
}

// Rebuilds the list from the history file, newest pick first, as RecordHistoryIn puts each pick at
// the front. Entries that are not dictionaries are skipped.
void kvxUISearchStockViewEx::OnGetHisStock() {
  pStockInfoData.clear();
  for (const ns::Value& v : kvxLoadArrayPlist(historyFile()).value_or(ns::Array{})) {
    if (!v.isDictionary()) continue;
    const ns::Dictionary& d = v.dictionary();
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(d.get("Code").stringValue());
    s->setStockName(d.get("Name").stringValue());
    s->setStockType(static_cast<int32_t>(ns::textIntegerValue(d.get("StockType").stringValue())));
    // Property and mode are set only when saved, so an entry without them keeps the defaults of
    // kvxStockInfo.
    if (std::string p = d.get("StockProp").stringValue(); !p.empty()) s->setStockProp(p);
    if (std::string m = d.get("StockCommMode").stringValue(); !m.empty())
      s->setStockCommMode(static_cast<int32_t>(ns::textIntegerValue(m)));
    pStockInfoData.push_back(std::move(s));
  }
  // The clear-history row is a stock entry with a reserved code, placed last. It is added only
  // when there is something to clear; the cell and the row pick both recognise it by that code.
  if (!pStockInfoData.empty()) {
    auto clear = std::make_shared<kvxStockInfo>();
    clear->setStockCode(std::string(kvxRecentClearCode));
    clear->setStockName(std::string("清除搜索历史"));
    pStockInfoData.push_back(std::move(clear));
  }
  refreshUI(pStockInfoData);
}

// Shows a new list; no value and an empty vector both give a blank table. It hides the no-result
// label, so code that wants the label must show it after this call. The watch list is marked stale
// so that the reload reads it afresh.
void kvxUISearchStockViewEx::refreshUI(const std::optional<std::vector<kvxStockInfoPtr>>& stocks) {
  pStockArray = stocks.value_or(std::vector<kvxStockInfoPtr>{});
  if (pNoResultLabel) pNoResultLabel->setHidden(true);
  if (!colours_) colours_ = kvxSearchRowColours::of(nShowScheme);
  watchListRead_ = false;
  pContentView->reloadData();
}

// Turns a search answer into stocks. BinData alternates code and name: "A1|One|B2|Two" gives four
// pieces and two stocks. Halving the number of pieces drops an odd one at the end, such as the
// empty piece after a trailing bar.
std::vector<kvxStockInfoPtr> kvxUISearchStockViewEx::StocksOfSearchAnswer(const kvxNewMSParse& a, bool withPropAndMode) {
  std::vector<std::string> pieces = kvxSearchSplit(kvxSearchField(a, "BinData"));
  size_t count = pieces.size() / 2;
  // The market kinds come from NewMarketNo if filled; failing that, a single stock takes stockType
  // and several take DeviceType.
  std::string oneKind = kvxSearchField(a, "NewMarketNo");
  if (oneKind.empty()) oneKind = kvxSearchField(a, count == 1 ? "stockType" : "DeviceType");
  std::vector<std::string> kinds = kvxSearchSplit(oneKind);
  std::vector<std::string> props = kvxSearchSplit(kvxSearchField(a, "StockProp"));
  // Modes have their own fallback order: CommMode, then NewMarketNo, then stockType.
  std::string modeText = kvxSearchField(a, "CommMode");
  if (modeText.empty()) {
    modeText = kvxSearchField(a, "NewMarketNo");
    if (modeText.empty()) modeText = kvxSearchField(a, "stockType");
  }
  std::vector<std::string> modes = kvxSearchSplit(modeText);
  std::vector<kvxStockInfoPtr> out;
  // A stock without a matching kind is left out: three code and name pairs with two kinds give two
  // stocks.
  size_t n = std::min(count, kinds.size());
  for (size_t i = 0; i < n; ++i) {
    auto s = std::make_shared<kvxStockInfo>();
    const std::string& code = pieces[2 * i];
    const std::string& name = pieces[2 * i + 1];
    s->setStockCode(code);
    s->setStockName(name.empty() ? code : name);
    s->setStockType(static_cast<int32_t>(ns::textIntegerValue(kinds[i])));
    if (withPropAndMode) {
      // Props and modes may be shorter than the list; unlike kinds they don't limit it, and the
      // stocks past their end keep the defaults.
      if (i < props.size() && !props[i].empty()) s->setStockProp(props[i]);
      if (i < modes.size()) s->setStockCommMode(static_cast<int32_t>(ns::textIntegerValue(modes[i])));
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Turns the hot-list grid into stocks. Row 0 is skipped, so a grid of one row or none gives an
// empty list, and kinds entry r - 1 belongs to grid row r. An empty row is passed over without
// shifting that pairing.
std::vector<kvxStockInfoPtr> kvxUISearchStockViewEx::StocksOfHotAnswer(const kvxNewMSParse& a) {
  std::vector<kvxStockInfoPtr> out;
  auto grid = a.GetArrayByName("Grid");
  if (!grid || grid->size() <= 1) return out;
  std::string kindText = kvxSearchField(a, "NewMarketNo");
  if (kindText.empty()) kindText = kvxSearchField(a, "DeviceType");
  std::vector<std::string> kinds = kvxSearchSplit(kindText);
  auto codeIndex = a.GetByName("stockcodeindex");
  auto nameIndex = a.GetByName("stocknameindex");
  for (size_t r = 1; r < grid->size(); ++r) {
    const auto& row = (*grid)[r];
    if (row.empty()) continue;
    // Without a column index in the answer, the code is taken from the last column of row 1 and
    // the name from column 0. An index outside the row gives an empty string instead of reading
    // past its end.
    int64_t ci = codeIndex && !codeIndex->empty() ? ns::textIntegerValue(*codeIndex)
                                                  : static_cast<int64_t>((*grid)[1].size()) - 1;
    int64_t ni = nameIndex && !nameIndex->empty() ? ns::textIntegerValue(*nameIndex) : 0;
    std::string code = ci >= 0 && static_cast<size_t>(ci) < row.size() ? row[ci] : std::string();
    std::string cell = ni >= 0 && static_cast<size_t>(ni) < row.size() ? row[ni] : std::string();
    std::string name = cell;
    // Takes the name out of a dotted cell: "a.b" gives "b", while "a.b.c" and "a.b.c.d" both give
    // "c". A cell without a dot is used whole.
    if (size_t dot = cell.find('.'); dot != std::string::npos) {
      name = cell.substr(dot + 1);
      if (size_t second = name.find('.'); second != std::string::npos) {
        size_t third = name.find('.', second + 1);
        name = name.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
      }
    }
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    s->setStockName(name);
    s->setStockType(static_cast<int32_t>(r - 1 < kinds.size() ? ns::textIntegerValue(kinds[r - 1]) : 0));
    out.push_back(std::move(s));
  }
  return out;
}

// Routes answers to this view's own requests by action number; returns 1 when it used the answer
// and 0 when it did not.
std::optional<uint64_t> kvxUISearchStockViewEx::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !isOwnAnswer(answer)) return 0;
  int32_t action = answer->GetAction();
  if (action == 32) {
    refreshUI(StocksOfSearchAnswer(*answer, true));
    // Results push the tabs away to make room; an empty answer brings them back.
    ShowOrHiddenSwitchBtn(!pStockArray.empty());
    if (pStockArray.empty() && pNoResultLabel) {
      pNoResultLabel->setHidden(false);
      bringSubviewToFront(pNoResultLabel.get());
    }
    return 1;
  }
  if (action == 20191) {
    // The hot list is stored as well as shown, so clearing the search text can bring it back
    // without asking again.
    pStockInfoData = StocksOfHotAnswer(*answer);
    refreshUI(pStockInfoData);
    return 1;
  }
  return 0;
}

// Finds the stock's place in the saved search history, not in the watch list, comparing codes
// alone. Gives -1 for an invalid stock or one not found.
int64_t kvxUISearchStockViewEx::IndexUserStock(const kvxStockInfo& stock) const {
  if (!stock.isVaildStock()) return -1;
  auto list = kvxLoadArrayPlist(historyFile()).value_or(ns::Array{});
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].isDictionary() && list[i].dictionary().get("Code").stringValue() == stock.stockCode()) return static_cast<int64_t>(i);
  return -1;
}

// Puts the stock at the front of a history file and removes its older entries. It uses no view
// state, so it can run after the view has gone.
void kvxUISearchStockViewEx::RecordHistoryIn(const std::string& file, const kvxStockInfo& stock) {
  ns::Array list = kvxLoadArrayPlist(file).value_or(ns::Array{});
  const bool byType = kvxUserStock::getShareClass() ? kvxUserStock::getShareClass()->bUseNewUserStock() : true;
  // Removes entries that are not dictionaries and earlier picks of the same stock. When types
  // count, a saved type of 0 matches any type: picking X of type 5 removes X of type 0 and of type
  // 5 but keeps X of type 7.
  std::erase_if(list, [&](const ns::Value& v) {
    if (!v.isDictionary()) return true;
    const ns::Dictionary& d = v.dictionary();
    if (d.get("Code").stringValue() != stock.stockCode()) return false;
    if (!byType) return true;
    int64_t t = ns::textIntegerValue(d.get("StockType").stringValue());
    return t == 0 || t == stock.stockType();
  });
  while (list.size() >= kvxSearchHistoryMax) list.pop_back();
  // The list was first cut to one below kvxSearchHistoryMax, dropping the oldest from the end, so
  // this insert can't push it over the limit.
  list.insert(list.begin(), ns::Value(stock.GetStockDict()));
  kvxSaveArrayPlist(list, file);
}

// The owner is held weakly and may be gone; then nobody is told.
void kvxUISearchStockViewEx::tellBeginScroll() {
  if (auto o = searchOwner.lock()) o->kvxSearchStockBeginScroll();
}

void kvxUISearchStockViewEx::scrollViewWillBeginDragging(ui::ScrollView&) { tellBeginScroll(); }

int64_t kvxUISearchStockViewEx::numberOfRowsInSection(ui::TableView&, int64_t) { return static_cast<int64_t>(pStockArray.size()); }

ui::TableViewCellPtr kvxUISearchStockViewEx::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // The row is part of the reuse identifier, so a cell comes back only for the row its button tag
  // was built with. A shared identifier would make the button act on the wrong stock.
  const std::string id = "kvxSearchStockCell" + std::to_string(ip.row);
  auto cell = std::dynamic_pointer_cast<kvxUISearchStockTableCellEx>(t.dequeueReusableCellWithIdentifier(id));
  if (!cell) {
    std::weak_ptr<kvxUISearchStockViewEx> weak = std::static_pointer_cast<kvxUISearchStockViewEx>(shared_from_this());
    cell = std::make_shared<kvxUISearchStockTableCellEx>(id, ip.row, [weak](int64_t tag) {
      if (auto v = weak.lock()) v->OnBtnAddOrDelStock(tag);
    }, bHidenAddBtn, nShowScheme);
  }
  // A reused cell may date from another message type or scheme, so these are set each time, before
  // SetContentText reads them.
  cell->nMsgType = nMsgType;
  cell->nShowScheme = nShowScheme;
  if (!colours_) colours_ = kvxSearchRowColours::of(nShowScheme);
  cell->colours = colours_;
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= pStockArray.size()) return cell;
  const kvxStockInfo& s = *pStockArray[static_cast<size_t>(ip.row)];
  // The watch list is read once per reload and each row is looked up in that copy, rather than
  // fetching the list again for every row.
  if (!watchListRead_) {
    watchList_ = kvxIsOptionsSearch(nMsgType) ? kvxUserStock::GetGGQQUserStockArray(true)
                                              : kvxUserStock::GetUserStockArray(true);
    watchListRead_ = true;
  }
  cell->SetContentText(s, kvxUserStock::IndexUserStockIn(watchList_, s.GetStockDict()) != -1);
  // Stock rows alternate, even ones in cell and odd ones in cellEx; the clear-history row takes
  // the plain colour wherever it falls.
  cg::Color back = cell->bClearRow ? colours_->cell : ip.row % 2 ? colours_->cellEx : colours_->cell;
  cell->setBackgroundColor(back);
  cell->contentView()->setBackgroundColor(back);
  return cell;
}

// Handles a picked row: the clear-history row asks for confirmation, and a stock is offered to the
// delegate and then recorded in the history.
void kvxUISearchStockViewEx::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= pStockArray.size()) return;
  kvxStockInfoPtr stock = pStockArray[static_cast<size_t>(ip.row)];
  if (!stock->isVaildStock()) return;
  if (stock->stockCode() == kvxRecentClearCode) {
    t.deselectRowAtIndexPath(ip, true);
    tellBeginScroll();
    std::weak_ptr<kvxUISearchStockViewEx> weak = std::static_pointer_cast<kvxUISearchStockViewEx>(shared_from_this());
    kvxShowMessageBox("是否清空历史搜索记录?", "", {}, 3, [weak](int64_t index) {
      auto v = weak.lock();
      // Only button index 0 clears. The reload afterwards finds an empty file, so the
      // clear-history row disappears too.
      if (!v || index != 0) return;
      kvxSaveArrayPlist(ns::Array{}, v->historyFile());
      v->OnGetHisStock();
    });
    return;
  }
  auto owner = kvxdelegate();
  // The router takes the stock when there is no delegate or the delegate returns false.
  if (!owner || !owner->kvxhqView_setStockCode(this, stock)) kvxRouterOnMsg(3300, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
  // Recorded even when the pick closed the screen: the view may be gone by then.
  gcd::async(gcd::mainQueue(), [file = historyFile(), stock] { RecordHistoryIn(file, *stock); });
}

// Reports a watch-list change under the given event id, with the stock's name, code and market
// name; the market name is empty when there is no market menu.
void kvxSendOptionalEvent(const std::string& id, const kvxStockInfo& stock) {
  auto menu = KVXInitReportMarketMenu::getShareInstance();
  ns::Dictionary params{{"name", ns::Value(stock.stockName())},
                        {"iid", ns::Value(stock.stockCode())},
                        {"market_id", ns::Value(menu ? menu->GetMarketNameByType(stock.stockType()) : std::string())}};
  BDIUtilities::shareInstance().sendBDIEvent("MEvent", ns::Dictionary{{"id", ns::Value(id)}, {"params", ns::Value(params)}});
}

// Toggles the stock behind a tapped button. The call arrives a moment after the tap, when the list
// may already be another one, so the row is checked against the current pStockArray. The test
// against the base comes before the cast to size_t, where a negative row would turn into a huge
// one.
void kvxUISearchStockViewEx::OnBtnAddOrDelStock(int64_t tag) {
  if (tag < kvxSearchAddBtnTagBase) return;
  size_t row = static_cast<size_t>(tag - kvxSearchAddBtnTagBase);
  if (row >= pStockArray.size()) return;
  const kvxStockInfo& s = *pStockArray[row];
  if (!s.isVaildStock()) return;
  ns::Dictionary d = s.GetStockDict();
  // Options go to their own watch list and send no event; other stocks report the change before it
  // is made.
  if (kvxIsOptionsSearch(nMsgType)) {
    if (kvxUserStock::IndexGGQQUserStock(d) == -1) kvxUserStock::AddGGQQUserStock(d);
    else kvxUserStock::DelGGQQUserStock(d);
  } else if (kvxUserStock::IndexUserStock(d) == -1) {
    kvxSendOptionalEvent("join_optional", s);
    kvxUserStock::AddUserStock(d);
  } else {
    kvxSendOptionalEvent("cancel_optional", s);
    kvxUserStock::DelUserStock(d);
  }
  // The copy of the watch list is now out of date; dropping it before the reload makes the rows
  // show the switched picture.
  watchListRead_ = false;
  pContentView->reloadData();
}
