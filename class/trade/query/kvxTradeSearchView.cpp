/*
 * Turns a trade query's message number into a function number, requests one window of records and
 * shows the answer in a report grid. setNMsgType picks the list, setFrame creates the grid and
 * takes the page size from it, OnRequestData sends, and OnCommNotify sorts answers and hands list
 * data to fillList. Paging moves nStartIndex and goes through OnRequestData again. Operations run
 * beside the queries under their own request number; when an operation's answer is lost,
 * operationUnknown_ stays set until a list answer shows what became of it.
 */
#include "kvxTradeSearchView.h"
#include "kvxTradeFunctions.h"

#include "kvxTradeOutcomeCheck.h"

#include <algorithm>
#include <chrono>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "KVXUIReportGridView.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxKeyChain.h"
#include "kvxListDetailView.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxTradeOutcomeCheck.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"

namespace {

// Position lists: fillList colours their rows by the sign of the profit cell.
bool searchIsPosition(int64_t m) { return m == 3822 || m == 12342 || m == 15122 || m == 3933; }
// Withdraw lists: the request gets a "Direction" field, and fillList drops rows whose withdrawable
// cell is empty.
bool searchIsWithdraw(int64_t m) { return m == 3805 || m == 12340; }

cg::Color searchTextColour() { return kvxThemeIsWhite() ? cg::Color::black() : cg::Color::white(); }

// "r,g,b" of a setting; nullopt when it is not three numbers.
std::optional<cg::Color> searchSettingColour(const std::string& text) {
  auto parts = ns::componentsSeparatedByString(text, ",");
  // Parts after the third are ignored.
  if (parts.size() < 3) return std::nullopt;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    std::string t = ns::trimWhitespace(parts[static_cast<size_t>(i)]);
    // Only digits pass, so a sign, a decimal point or an empty part rejects the whole setting
    // instead of giving a half-read colour.
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    // Values above the range are capped: "12, 300, 7" becomes 12, 255, 7.
    v[i] = std::clamp(ns::textIntValue(t), 0, 255);
  }
  return cg::Color::rgb255(v[0], v[1], v[2]);
}

// The configured colour wins; without a configuration, or with a malformed setting, the theme's
// colour is used.
cg::Color searchDownColour() {
  if (auto config = KVXCSystermConfig::currentShareClass())
    if (auto c = searchSettingColour(config->defDownColor())) return *c;
  return kvxThemeHQDownColor();
}

// An index field: -1 when absent, empty or not a number.
int64_t searchIndex(kvxNewMSParse& a, const char* name) {
  auto v = a.GetByName(name);
  if (!v || v->empty()) return -1;
  return ns::textIntegerValue(*v);
}

}  // namespace

// The constructor is protected, so std::make_shared cannot reach it. Registration needs an owning
// shared_ptr and therefore comes after construction, not in the constructor.
std::shared_ptr<kvxTradeSearchView> kvxTradeSearchView::make() {
  auto list = std::shared_ptr<kvxTradeSearchView>(new kvxTradeSearchView());
  Register(list);
  return list;
}

// The state is reset before the list joins the channel, so no answer can meet indexes of an
// unprepared list. registered_ is set only when there is a channel to join.
void kvxTradeSearchView::Register(const std::shared_ptr<kvxTradeSearchView>& list) {
  list->initdata();
  if (auto trade = kvxMoblieStockComm::getShareInstance()) {
    trade->addObj(list);
    list->registered_ = true;
  }
}

kvxTradeSearchView::~kvxTradeSearchView() = default;

void kvxTradeSearchView::removeFromSuperview() {
  // The base unregisters the view from the channels on a phone; the flag follows.
  kvxBaseTradeView::removeFromSuperview();
  registered_ = false;
}

// Several message numbers can share one function: 3822 and 12342 both give "117". A number outside
// the table gives nullopt, which lets GetReqAction tell "no query" from a real function.
std::optional<std::string> kvxTradeSearchView::BuiltInAction(int64_t msg) {
  static constexpr std::pair<int64_t, int32_t> table[] = {
      {3805, 152},   {12340, 152},  {3810, 127},   {12363, 127},  {3821, 116},   {12360, 116},  {3822, 117},
      {12342, 117},  {3823, 113},   {12341, 113},  {3824, 114},   {12361, 114},  {3825, 122},   {12362, 122},
      {3826, 115},   {12383, 115},  {3827, 123},   {12381, 123},  {3828, 125},   {12382, 125},  {3829, 121},
      {12380, 121},  {3851, 511},   {3853, 651},   {3880, 463},   {3881, 631},   {4320, 652},   {12846, 652},
      {5808, 10125}, {12335, 5016}, {12336, 5014}, {12365, 7006}, {12366, 5013}, {12367, 5017}, {12384, 349},
      {12385, 5018}, {13220, 5001}, {50088, 5001}, {13848, 389}};
  // Every list's function is one of the table's reads: another does not compile.
  static_assert(std::all_of(std::begin(table), std::end(table),
                            [](const auto& e) { return kvxTradeFunctionIs(e.second, kvxTradeEffect::Query); }));
  for (const auto& [n, action] : table)
    if (n == msg) return std::to_string(action);
  return std::nullopt;
}

// A non-zero number is decided first, so "1" reads "是". Text without a number is compared in lower
// case with the list of negatives: "False" reads "否". Whatever is not listed, the empty cell
// included, reads "是".
std::string kvxTradeSearchView::DrawText(const std::string& cell) {
  if (ns::textIntValue(cell) != 0) return "是";
  static const char* no[] = {"0", "否", "f", "false", "no", "n", "not", "不可撤"};
  std::string lower = ns::lowercaseString(cell);
  for (const char* n : no)
    if (lower == n) return "否";
  return "是";
}

// OnCommNotify relies on this list twice: to match an answer to the open operation, and to keep an
// operation's answer from being filled in as a list. A new function sent through SendOperation has
// to be added here, and the assertion accepts only functions that change state.
bool kvxTradeSearchView::IsOperationFunction(int32_t action) {
  static constexpr int32_t ops[] = {111, 120, 537, 343, 198, 401, 431, 383, 384, 385, 640, 386, 7017, 20270, 5405};
  static_assert(std::all_of(std::begin(ops), std::end(ops),
                            [](int32_t n) { return kvxTradeFunctionIs(n, kvxTradeEffect::ChangesState); }));
  return std::find(std::begin(ops), std::end(ops), action) != std::end(ops);
}

// Resets what belongs to one message number: function, window, pending step, column indexes and
// titles. The dates, the page size and the state of an open operation are left alone. With
// nStartIndex back at 0 the next answer is read as one that starts with the header row.
void kvxTradeSearchView::initdata() {
  reqAction.clear();
  nStartIndex = 0;
  reqchange = 0;
  nStockCodeIndex = nStockNameIndex = nAccountIndex = nDrawIndex = nYKIndex = nContactIndex = nMarketIndexx = -1;
  marketArray.clear();
  ayTitle.clear();
}

void kvxTradeSearchView::setNMsgType(int64_t type) {
  // Setting the same number again keeps the page and the titles. A different number must clear
  // reqAction, because GetReqAction leaves the old function in place when it finds none for the
  // new number.
  if (type != nMsgType) initdata();
  nMsgType = type;
}

void kvxTradeSearchView::setFrame(const cg::Rect& f) {
  // An empty frame is ignored, so the grid is first created, and the page size first read, with a
  // real size.
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  // The grid is inset by the border on each side so that it does not cover the border.
  double inset = layer() ? layer()->borderWidth() : 0;
  cg::Rect r(inset, inset, std::max(0.0, f.size.width - 2 * inset), std::max(0.0, f.size.height - 2 * inset));
  if (!pGridView) {
    pGridView = KVXUIReportGridView::initWithFrame(r);
    pGridView->setNGridType(1);
    pGridView->setBGridLines(true);
    if (kvxThemeIsWhite()) pGridView->setBackBg("1");
    addSubview(pGridView);
  }
  pGridView->setFrame(r);
  pGridView->layoutSubviews();
  if (emptyNote_) emptyNote_->setFrame(cg::Rect(r.origin.x, r.origin.y + 60, r.size.width, 50));
  // The window asked for follows the rows the grid reports for this frame. Until a grid reports
  // some, the default of 10 stays, so a request sent before setFrame uses that default.
  if (pGridView->rowCount > 0) nMaxCount = pGridView->rowCount;
  reqAdd = pGridView->reqAdd;
  // shared_from_this needs an owning shared_ptr, so setFrame must not be called on a list that was
  // not created through make or a like factory.
  pGridView->delegate = std::dynamic_pointer_cast<kvxTradeSearchView>(shared_from_this());
  watchColumns();
}

// Called on every setFrame. Without the grid's cell view it does nothing, and the next call tries
// again.
void kvxTradeSearchView::watchColumns() {
  auto* cells = pGridView ? pGridView->centerview.get() : nullptr;
  if (!cells) return;
  // The observers are added once; without the flag each new frame would add another pair.
  if (!watchingColumns_) {
    watchingColumns_ = true;
    // The observers live in a view that this list owns, so a strong pointer here would be a cycle
    // and keep the list alive for good.
    std::weak_ptr<kvxTradeSearchView> weak = std::static_pointer_cast<kvxTradeSearchView>(shared_from_this());
    auto place = [weak] {
      if (auto me = weak.lock()) me->placeColumnHint();
    };
    cells->addContentOffsetObserver([place](ui::ScrollView&, cg::Point, cg::Point) { place(); });
    // New rows can change the columns' total width without any scrolling, so the size is watched
    // as well as the offset.
    cells->addContentSizeObserver([place](ui::ScrollView&, cg::Size, cg::Size) { place(); });
  }
  placeColumnHint();
}

// Four columns fit a phone's width; a list with more scrolls sideways, which nothing on screen
// told: the bar is the scroll indicator of the columns, always shown while they run over.
void kvxTradeSearchView::placeColumnHint() {
  auto* cells = pGridView ? pGridView->centerview.get() : nullptr;
  if (!cells) return;
  if (!columnHint_) {
    columnHint_ = std::make_shared<ui::View>();
    // The bar only indicates; touches must reach what lies under it.
    columnHint_->setUserInteractionEnabled(false);
    columnHint_->setBackgroundColor(kvxThemeIsWhite() ? cg::Color::white(0.45, 0.7) : cg::Color::white(0.75, 0.7));
    columnHint_->layer()->setCornerRadius(1);
    addSubview(columnHint_);
  }
  const double visible = cells->frame().size.width, content = cells->contentSize().width;
  // One point of tolerance keeps rounding in the layout from showing a bar. It also ensures that
  // content - visible is above zero in the division below.
  const bool over = !kvxIsPadIdiom() && visible > 0 && content > visible + 1;
  columnHint_->setHidden(!over);
  if (!over) return;
  // The bar has the same share of the visible width as that width has of the content: 360 visible
  // of 720 gives 180. The minimum of 16 keeps it visible on very wide lists.
  const double length = std::max(16.0, visible * visible / content);
  // The clamp holds the bar inside its track while the columns bounce past an end. With 360 of 720
  // and an offset of 180 this is 0.5, which moves the 180 long bar by 90.
  const double moved = std::clamp(cells->contentOffset().x / (content - visible), 0.0, 1.0);
  // The cells' frame is in the grid's coordinates, while the bar is a subview of this list, hence
  // the conversion.
  cg::Rect area = pGridView->convertRectToView(cells->frame(), this);
  columnHint_->setFrame(cg::Rect(area.origin.x + (visible - length) * moved, area.origin.y - 3, length, 2));
  bringSubviewToFront(columnHint_.get());
}

std::optional<std::string> kvxTradeSearchView::ConfiguredAction(int64_t msg) {
  auto configured = kvxActionTitle(msg);
  // A title equal to its own key "Action:<number>" means that the strings table has no entry, so
  // it counts as not configured.
  if (!configured || configured->empty() || *configured == "Action:" + std::to_string(msg)) return std::nullopt;
  return configured;
}

// These numbers ask for up to 1000 records at once in place of the grid's window.
bool kvxTradeSearchView::AsksWholeList(int64_t msg) const {
  static const int64_t whole[] = {50122, 50123, 50124, 50125, 50126, 50128, 50129, 50132, 50133, 50137};
  return std::find(std::begin(whole), std::end(whole), msg) != std::end(whole);
}

// A configured function goes before the built-in one. The result is also stored in reqAction,
// which OnCommNotify later compares with the answer's function.
std::string kvxTradeSearchView::GetReqAction(int64_t msg) {
  if (auto configured = ConfiguredAction(msg)) {
    reqAction = *configured;
    return reqAction;
  }
  // With neither source, reqAction keeps its value: a function set from outside survives, and an
  // empty one makes OnRequestData show the empty note.
  if (auto built = BuiltInAction(msg)) reqAction = *built;
  return reqAction;
}

// Sends the window at nStartIndex without changing it, so refreshing, paging, reconnecting and the
// query after an operation can all use it. Without a function nothing is sent and the empty note
// appears.
void kvxTradeSearchView::OnRequestData() {
  GetReqAction(nMsgType);
  if (reqAction.empty()) {
    showEmptyNote(true);
    return;
  }
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) return;
  ns::Dictionary d{{"MaxCount", AsksWholeList(nMsgType) ? std::string("1000") : std::to_string(nMaxCount)},
                   {"StartPos", std::to_string(nStartIndex)}};
  // A date goes into the request only when set. Dates outlive a change of message number, since
  // initdata does not clear them.
  if (!nsBeginDate.empty()) d.set("BeginDate", nsBeginDate);
  if (!nsEndDate.empty()) d.set("EndDate", nsEndDate);
  d.set("Reqno", kvxMakeReqno(*this, nextReqNo()));
  d.set("tokentype", TokenType());
  // The hook runs last, on a request that already holds the common fields.
  AddSearchInfo(d);
  // Promised after a lost operation: asked again as soon as the channel is back.
  if (trade->onSendDataAction(reqAction, d, false) == 0 && operationUnknown_) trade->askReconnect();
}

// Overrides that still need these fields must call this version. For 10422 the stored identifier
// goes into both mobile fields; when the keychain has none, both are left out.
void kvxTradeSearchView::AddSearchInfo(ns::Dictionary& request) {
  if (searchIsWithdraw(nMsgType)) request.set("Direction", "0");
  if (nMsgType == 10422)
    if (ns::Value id = kvxKeyChain::loadEx("com.kvx.uniqueid", false); !id.isNull() && !id.stringValue().empty()) {
      request.set("Mobile_tel", id.stringValue());
      request.set("MobileCode", id.stringValue());
    }
}

// The request is taken by value because the request number is added to it. Without a channel the
// call returns before any state changes, so no operation is left open.
void kvxTradeSearchView::SendOperation(const std::string& function, ns::Dictionary request) {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) return;
  // Kept apart from the latest query's number, so a list request sent meanwhile does not shut out
  // the operation's answer. Only one number is held; OperationOutstanding tells whether it is
  // still in use. It is stored before sending, so an answer is recognised however early it comes.
  operationReqNo_ = nextReqNo();
  operationUnknown_ = false;
  request.set("Reqno", kvxMakeReqno(*this, operationReqNo_));
  trade->onSendDataAction(function, request, false);
}

std::string kvxTradeSearchView::UnknownOperationText() const {
  return "操作结果未知：网络中断前请求可能已经提交，请勿重复操作，连接恢复后将重新查询。";
}

void kvxTradeSearchView::requeryLater() {
  // The weak pointer lets the list go during the wait; the timer then does nothing.
  std::weak_ptr<kvxTradeSearchView> weak = std::dynamic_pointer_cast<kvxTradeSearchView>(shared_from_this());
  gcd::after(std::chrono::milliseconds(kOperationTimerMs), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->OnRequestData();
  });
}

// The flag is not cleared here but when fillList gets a list answer, so if this query is lost too,
// the next connection asks again.
std::optional<uint64_t> kvxTradeSearchView::OnRecvMessage(int64_t event, const ns::Data&) {
  // Connected again after an operation's answer was lost: the list tells what happened.
  if (event == 2 && operationUnknown_) OnRequestData();
  return 0;
}

// Returns 0 for an answer that belongs to someone else and 1 for one dealt with here. The order
// matters: the operation's own outcome first, then errors, then operation messages and side
// requests, and list data last.
std::optional<uint64_t> kvxTradeSearchView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  int32_t action = a.GetAction();
  // All three must hold: a known operation function, an open operation and its request number.
  // Otherwise the answer has to match the latest request.
  bool operation = IsOperationFunction(action) && operationReqNo_ != 0 && a.IsIphoneKey(kvxReceiverKey(), operationReqNo_);
  if (!operation && !a.IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
  int32_t error = a.GetErrorNo();
  if (operation) {
    // Closed before the hooks run, so OperationEnded can start another operation without its new
    // number being wiped afterwards.
    operationReqNo_ = 0;
    if (error == kvxErrorNetDown && kvxAnswerNotSent(a)) {
      // Never sent: nothing happened at the server and nothing is looked up.
      OperationEnded(true);
      kvxShowMessage(a.GetErrorMessage());
      return 1;
    }
    if (error == kvxErrorNetDown || error == kvxErrorTimeOut) {
      // The request may have reached the counter: never reported as done, never re-sent.
      operationUnknown_ = true;
      kvxShowMessage(UnknownOperationText());
      OperationEnded(false);
      // Asking the list brings the channel back; its answer tells what happened.
      OnRequestData();
      return 1;
    }
    // A refusal by the server is a known outcome too; its error is shown further down.
    OperationEnded(true);
  }
  if (error < 0) {
    // The look-up of the lost operation tells of the session end and asks for the login:
    // its box stays the one shown.
    if (IsExitError(error) && operationUnknown_ && kvxTradeOutcomeCheck::shared()->pending()) {
      // Cleared because the session has ended: a later connection must not set off the list query
      // by itself.
      operationUnknown_ = false;
      OnNeedLoginOut();
      return 1;
    }
    // No message here, because the user was already told when the operation's answer was lost.
    if (operationUnknown_ && (error == kvxErrorNetDown || error == kvxErrorTimeOut)) {
      // Still unreachable: the list is asked again once the channel is back.
      if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->askReconnect();
      return 1;
    }
    kvxShowMessage(a.GetErrorMessage());
    if (IsExitError(error)) OnNeedLoginOut();
    return 1;
  }
  // Tested by function, not by the operation flag, so an operation's answer that matched the
  // latest request number also ends here and never reaches the grid.
  if (IsOperationFunction(action)) {
    std::string message = a.GetErrorMessage();
    if (!message.empty()) kvxShowMessage(message);
    // The list on screen is from before the operation, so it is asked for again after the delay.
    requeryLater();
    return 1;
  }
  // 376 and 377 are steps of a subclass's side request; the hooks they call are empty in this
  // class.
  if (action == 376) {
    DealOtherRequest(a);
    return 1;
  }
  if (action == 377) {
    std::string message = a.GetErrorMessage();
    if (!message.empty()) kvxShowMessage(message);
    SendOtherRequest();
    return 1;
  }
  // There is no return here: the same answer may also be the list's own data and goes on to the
  // checks below.
  if (kvxIsPadIdiom() && action == 387) SendOtherRequest();
  // An answer with another function than the list's is consumed but must not replace the rows.
  if (reqAction.empty() || action != ns::textIntValue(reqAction)) return 1;
  // For 199 the message is shown in addition to the rows, not in place of them.
  if (action == 199) {
    std::string message = a.GetErrorMessage();
    if (!message.empty()) kvxShowMessage(message);
  }
  fillList(a);
  return 1;
}

// Column indexes are read afresh from every answer, and a field that is missing gives -1, so no
// index of an earlier answer is applied to new rows.
void kvxTradeSearchView::fillList(kvxNewMSParse& a) {
  int64_t stockIndex = searchIndex(a, "StockIndex");
  // "StockIndex" wins; "StockCodeIndex" counts only when the first gives no usable index.
  nStockCodeIndex = stockIndex >= 0 ? stockIndex : searchIndex(a, "StockCodeIndex");
  nStockNameIndex = searchIndex(a, "StockNameIndex");
  nDrawIndex = searchIndex(a, "DrawIndex");
  nAccountIndex = searchIndex(a, "AccountIndex");
  nYKIndex = searchIndex(a, "YKIndex");
  nContactIndex = searchIndex(a, "ContactIndex");
  nMarketIndexx = searchIndex(a, "MARKETINDEX");
  // Placed after the indexes are read and before a row uses them, so a subclass can still change
  // them here.
  DealIndexData(a);
  // A list answer shows the present state, which settles a lost operation.
  operationUnknown_ = false;
  // Only the first window carries the header row, so later windows keep the titles already held.
  if (nStartIndex == 0) ayTitle.clear();
  marketArray.clear();
  cg::Color titleColour = kvxThemeIsWhite() ? cg::Color::black() : kvxThemeTextColorLabel();
  cg::Color textColour = nMsgType == 10422 ? cg::Color::rgb255(48, 48, 48) : searchTextColour();
  bool position = searchIsPosition(nMsgType);
  KVXGridRows rows;
  auto grid = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  for (size_t r = 0; r < grid.size(); ++r) {
    const auto& cells = grid[r];
    if (r == 0 && nStartIndex == 0) {
      for (const auto& c : cells) {
        auto t = std::make_shared<KVXGridDataTitle>(c);
        t->setTextColor(titleColour);
        ayTitle.push_back(t);
      }
      continue;
    }
    // Rows may be shorter than an index suggests; every cell reached by index is checked with this
    // first.
    auto in = [&](int64_t i) { return i >= 0 && i < static_cast<int64_t>(cells.size()); };
    if (searchIsWithdraw(nMsgType) && nDrawIndex > 0 && in(nDrawIndex) && cells[static_cast<size_t>(nDrawIndex)].empty())
      continue;
    cg::Color rowColour = kvxThemeHQBalanceColor();
    // A leading "-" takes the down colour and all else the up colour, so "0.00" counts as up. A
    // row without the profit cell keeps the balance colour.
    if (position && nYKIndex > 0 && in(nYKIndex))
      rowColour = cells[static_cast<size_t>(nYKIndex)].rfind("-", 0) == 0 ? searchDownColour() : kvxThemeHQUpColor();
    // Comes after the skip above, so a dropped row leaves no market behind.
    if (in(nMarketIndexx)) marketArray.push_back(cells[static_cast<size_t>(nMarketIndexx)]);
    KVXGridRow row;
    for (size_t i = 0; i < cells.size(); ++i) {
      std::string text = static_cast<int64_t>(i) == nDrawIndex ? DrawText(cells[i]) : cells[i];
      // In position lists the first column keeps the plain text colour; only the columns after it
      // show the profit colour.
      row.push_back(std::make_shared<KVXGridData>(text, position && i > 0 ? rowColour : textColour));
    }
    rows.push_back(std::move(row));
  }
  if (!pGridView) return;
  // The upper bound keeps the multiplication by three below well inside 64 bits, and a negative
  // count becomes 0.
  valuecount = std::clamp<int64_t>(ns::textIntegerValue(a.GetByName("MaxCount").value_or("")), 0, INT32_MAX);
  pGridView->nValueCount = valuecount;
  // A grid page is a third of the window, rounded up in total: 100 records with a window of 30
  // give (300 + 29) / 30 = 10 pages.
  pGridView->nPageCount = nMaxCount == 0 ? 1 : (valuecount * 3 + nMaxCount - 1) / nMaxCount;
  // Without the field the grid keeps its column limit.
  if (auto hide = a.GetByName("HideSegmentIndex"); hide && !hide->empty()) pGridView->nMaxColNum = ns::textIntegerValue(*hide);
  // 0 and 1 both stand for the first record; 0 is the form that also brings the header row.
  int64_t m = nStartIndex == 0 ? 1 : nStartIndex;
  int64_t p = nMaxCount / 3;
  // With a window of 30, p is 10: start 1 gives page 1, start 21 gives (21 + 9) / 10 = 3. A window
  // below 3 makes p zero and counts as page 1.
  pGridView->nCurPage = p == 0 ? 1 : (m + p - 1) / p;
  pGridView->indexStarPos = m;
  pGridView->CreatePageData(&rows, &ayTitle, reqchange);
  // The grid has been given the shift, so pageTo may take the next step.
  reqchange = 0;
  // An empty later window does not prove that the list is empty, so the note is tied to the first
  // one.
  showEmptyNote(rows.empty() && nStartIndex == 0);
  if (auto config = KVXCSystermConfig::currentShareClass(); config && config->bSelectFirstRow() && !rows.empty())
    pGridView->setSelectRow(0);
}

// The label comes without a frame or a superview; the caller supplies both.
std::shared_ptr<ui::Label> kvxTradeEmptyNote() {
  auto note = std::make_shared<ui::Label>();
  note->setText("查无记录!");
  note->setTextAlignment(cg::TextAlignment::Center);
  note->setFont(cg::Font::named("HelveticaNeue", 16));
  note->setTextColor(kvxThemeTextColorLabel());
  note->setBackgroundColor(cg::Color::clear());
  return note;
}

void kvxTradeSearchView::showEmptyNote(bool empty) {
  if (!bShowsEmptyNote) return;
  if (!emptyNote_) {
    // The label is created only when a list first turns out empty; hiding a note that never
    // existed needs no work.
    if (!empty) return;
    emptyNote_ = kvxTradeEmptyNote();
    const cg::Rect b = bounds();
    emptyNote_->setFrame(cg::Rect(0, 60, b.size.width, 50));
    addSubview(emptyNote_);
  }
  emptyNote_->setHidden(!empty);
}

// --- paging ----------------------------------------------------------------------------------

std::optional<int64_t> kvxTradeSearchView::pageTo(int64_t wanted) {
  // reqchange stays set until fillList uses it, so a step whose answer failed is repeated here for
  // the same window.
  if (reqchange != 0) {
    // A step is still on its way: ask for it again rather than move further.
    OnRequestData();
    return nStartIndex;
  }
  int64_t s = nStartIndex == 0 ? 1 : nStartIndex;
  // The shift is counted from 1-based positions: from 11 back to 1 it is -10, although nStartIndex
  // then becomes 0.
  int64_t shift = (wanted < 2 ? 1 : wanted) - s;
  // Already at the edge: no request is sent.
  if (shift == 0) return nStartIndex;
  nStartIndex = wanted < 2 ? 0 : wanted;
  // Set before the request goes out, as fillList hands it to the grid together with the new rows.
  reqchange = shift;
  OnRequestData();
  return nStartIndex;
}

std::optional<int64_t> kvxTradeSearchView::kvxGridView_pageRefreshAtPage(KVXUIReportGridView*, int64_t) {
  OnRequestData();
  return nStartIndex;
}

std::optional<int64_t> kvxTradeSearchView::kvxGridView_pageBackAtPage(KVXUIReportGridView*, int64_t) {
  int64_t s = nStartIndex == 0 ? 1 : nStartIndex;
  return pageTo(s - reqAdd);
}

std::optional<int64_t> kvxTradeSearchView::kvxGridView_pageNextAtPage(KVXUIReportGridView*, int64_t) {
  int64_t s = nStartIndex == 0 ? 1 : nStartIndex;
  // The last window starts at valuecount - nMaxCount + 1: with 100 records and a window of 30 that
  // is 71, so from 65 a step of 10 stops at 71. With fewer records than the window the result
  // falls below 2, and pageTo treats it as the first.
  return pageTo(std::min(s + reqAdd, valuecount - nMaxCount + 1));
}

// --- rows and buttons ------------------------------------------------------------------------

KVXGridRow kvxTradeSearchView::SelectedRow() const {
  if (!pGridView) return {};
  return pGridView->kvxGetCurrent().value_or(KVXGridRow{});
}

int64_t kvxTradeSearchView::SelectedRowIndex() const { return pGridView ? pGridView->curIndexRow() : -1; }

// An index outside the row, -1 included, or a null cell gives an empty string, so callers can pass
// an unset index unchecked.
std::string kvxTradeSearchView::CellText(const KVXGridRow& row, int64_t index) {
  if (!InRow(index, row) || !row[static_cast<size_t>(index)]) return {};
  return row[static_cast<size_t>(index)]->text();
}

// Contact number, code and name are found by index; direction, quantity and price by their column
// titles. Parts without text are left out along with their separators.
std::string kvxTradeSearchView::WithdrawQuestion(const KVXGridRow& row, int64_t contactIndex) const {
  auto titled = [&](std::initializer_list<const char*> titles) {
    // The leftmost matching column decides, whatever the order of the titles passed in.
    for (size_t i = 0; i < ayTitle.size(); ++i)
      for (const char* t : titles)
        if (ayTitle[i] && ayTitle[i]->text() == t) return CellText(row, static_cast<int64_t>(i));
    return std::string();
  };
  std::string text = "确定要对该委托进行撤单处理么?\r\n";
  if (std::string contact = CellText(row, contactIndex); !contact.empty()) text += "\r\n合同号:" + contact;
  const std::string code = CellText(row, nStockCodeIndex), name = CellText(row, nStockNameIndex);
  // With both parts the line reads name(code); with one, just that one.
  if (!code.empty() || !name.empty())
    text += "\r\n证券:" + (name.empty() ? code : code.empty() ? name : name + "(" + code + ")");
  const std::string side = titled({"买卖", "买卖方向", "操作"}), volume = titled({"委托数量"}),
                    price = titled({"委托价格"});
  // Direction, quantity and price join as in "买入 100 @ 10.50"; a separator is added only when
  // something stands before it.
  std::string order = side;
  if (!volume.empty()) order += (order.empty() ? "" : " ") + volume;
  if (!price.empty()) order += (order.empty() ? "" : " @ ") + price;
  if (!order.empty()) text += "\r\n委托:" + order;
  return text;
}

// The array refers to the title objects of ayTitle themselves, not to copies.
ns::Array kvxTradeSearchView::TitleArray() const {
  ns::Array titles;
  for (const auto& t : ayTitle) titles.push_back(ns::Value(ns::ObjectRef(t)));
  return titles;
}

bool kvxTradeSearchView::kvxGridView_didSelectRowAtIndex(KVXUIReportGridView*, int64_t, int64_t clicknum,
                                                         const KVXGridRow* gridData) {
  // A double tap opens the detail; a single tap goes to the host, if it is still there and row
  // data came along.
  if (clicknum == 2 && pGridView) {
    ShowRowDetail();
  } else if (clicknum == 1 && gridData) {
    if (auto d = searchDelegate.lock()) d->DealSelectRow(*gridData, nStockCodeIndex);
  }
  return true;
}

// The selected row is read once at the start. Actions on a security check that its code column
// lies in the row, and send nothing otherwise, yet still count as handled.
bool kvxTradeSearchView::OnToolbarMenuClick(int64_t tag) {
  KVXGridRow row = SelectedRow();
  auto stockOf = [&](bool withName) {
    auto info = std::make_shared<kvxStockInfo>();
    info->setStockCode(CellText(row, nStockCodeIndex));
    if (withName && !CellText(row, nStockNameIndex).empty()) info->setStockName(CellText(row, nStockNameIndex));
    return info;
  };
  switch (tag) {
    case 3300:
      if (InRow(nStockCodeIndex, row))
        KVXUIBaseVCMsg::OnMsg(3300, ns::Value(ns::ObjectRef(stockOf(true))),
                              ns::Value(ns::Dictionary{{"View", ns::Value(ns::ObjectRef(pGridView))},
                                                       {"CodeIndex", std::to_string(nStockCodeIndex)},
                                                       {"NameIndex", std::to_string(nStockNameIndex)}}));
      return true;
    case 3333:
      if (InRow(nContactIndex, row)) onRequestZQ(CellText(row, nContactIndex));
      return true;
    // Both tags go out as message 12311.
    case 3804:
    case 12311:
      if (InRow(nStockCodeIndex, row)) KVXUIBaseVCMsg::OnMsg(12311, ns::Value(ns::ObjectRef(stockOf(false))), ns::Value());
      return true;
    case 6802:
      OnRequestData();
      return true;
    case 6808:
      return ShowRowDetail();
    case 6809:
      if (!pGridView) return false;
      // A tablet turns the page; a phone moves the selection by one row and renews the open
      // detail. Both step tags return false even after acting.
      if (kvxIsPadIdiom()) kvxGridView_pageBackAtPage(pGridView.get(), 0);
      else if (OnGridPreStock(*pGridView)) refreshInlineDetail();
      return false;
    case 6810:
      if (!pGridView) return false;
      if (kvxIsPadIdiom()) kvxGridView_pageNextAtPage(pGridView.get(), 0);
      else if (OnGridNextStock(*pGridView)) refreshInlineDetail();
      return false;
    case 6817:
      OnSendGuiJi();
      return true;
    case 13012:
    case 13013:
      if (InRow(nStockCodeIndex, row)) KVXUIBaseVCMsg::OnMsg(tag, ns::Value(ns::ObjectRef(stockOf(false))), ns::Value());
      return true;
    case 15401:
      if (InRow(nStockCodeIndex, row)) KVXUIBaseVCMsg::OnMsg(15401, ns::Value(CellText(row, nStockCodeIndex)), ns::Value());
      return true;
    default:
      return false;
  }
}

// Also returns true when there is nothing to show, so the tag counts as handled.
bool kvxTradeSearchView::ShowRowDetail() {
  if (!pGridView) return true;
  ns::Dictionary index{{"StockCodeIndex", std::to_string(nStockCodeIndex)},
                       {"StockNameIndex", std::to_string(nStockNameIndex)}};
  if (kvxIsPadIdiom() || nMsgType == 10422) return OnDetail(*pGridView, TitleArray(), index);
  KVXGridRow row = SelectedRow();
  if (pGridView->ayGriddata.empty() || row.empty()) return true;
  if (!inlineDetail_) {
    inlineDetail_ = std::make_shared<kvxListDetailView>();
    inlineDetail_->kvxdelegate = shared_from_this();
  }
  // The detail view is reused, and it is added only when not on screen, so a second call just
  // renews its data.
  if (!inlineDetail_->superview()) addSubview(inlineDetail_);
  inlineDetail_->setFrame(bounds());
  // Titles and cells are cut by the same rule, so they stay paired.
  inlineDetail_->SetDetailData(shownColumns(ayTitle), shownColumns(row));
  if (auto host = delegate.lock()) {
    auto config = KVXCSystermConfig::currentShareClass();
    auto entries = host->kvxTradeToolBarEntries().value_or(std::vector<std::string>{});
    host->onSetToolBarBtn(DetailToolEntries(entries, config && config->bGPAndZJ()), true);
  }
  return true;
}

// Only the values change between rows; the titles already set remain.
void kvxTradeSearchView::refreshInlineDetail() {
  if (inlineDetail_ && inlineDetail_->superview()) inlineDetail_->SetDetailData(shownColumns(SelectedRow()));
}

// A limit of zero or less means none, and a row within the limit is returned whole. With a limit
// of 8, a row of 11 cells keeps the first 8.
KVXGridRow kvxTradeSearchView::shownColumns(const KVXGridRow& row) const {
  // Columns from the grid's limit on carry codes for requests (side, market): the detail
  // leaves them out as the grid does.
  if (!pGridView || pGridView->nMaxColNum <= 0 || row.size() <= static_cast<size_t>(pGridView->nMaxColNum)) return row;
  return KVXGridRow(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(pGridView->nMaxColNum));
}

bool kvxTradeSearchView::CloseInlineDetail() {
  if (!inlineDetail_ || !inlineDetail_->superview()) return false;
  // The view is only detached; inlineDetail_ keeps it for the next row.
  inlineDetail_->removeFromSuperview();
  if (auto host = delegate.lock()) host->onSetToolBarBtn(std::nullopt, false);
  return true;
}

// 343 here and 7017 below are both in IsOperationFunction's list, without which OnCommNotify would
// not match their answers to the open operation.
void kvxTradeSearchView::OnSendGuiJi() { SendOperation("343", ns::Dictionary{{"MONEYTYPE", "0"}}); }

void kvxTradeSearchView::onRequestZQ(const std::string& contactID) {
  SendOperation("7017", ns::Dictionary{{"ContactID", contactID}});
}

// --- registration ----------------------------------------------------------------------------

void kvxRegisterTradeQueryViewSelectors(const char* cls) {
  // The cast is unchecked, so the class name registered must belong to a kvxTradeSearchView or a
  // class derived from it.
  auto list = [](ns::Object& o) -> kvxTradeSearchView& { return static_cast<kvxTradeSearchView&>(o); };
  kvxRegisterSelector(cls, "setNMsgType:", [list](ns::Object& o, const ns::Array& a) {
    list(o).setNMsgType(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "OnRequestData", [list](ns::Object& o, const ns::Array&) {
    list(o).OnRequestData();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "onSetViewRequest:", [list](ns::Object& o, const ns::Array& a) {
    // A missing or false argument sends nothing.
    if (!a.empty() && a[0].boolValue()) list(o).OnRequestData();
    return ns::Value();
  });
  // The inline detail's way back.
  kvxRegisterSelector(cls, "setToolBarBtn", [list](ns::Object& o, const ns::Array&) {
    if (auto host = list(o).delegate.lock()) host->onSetToolBarBtn(std::nullopt, false);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsBeginDate:", [list](ns::Object& o, const ns::Array& a) {
    // A call without an argument clears the date, and OnRequestData then leaves the field out.
    list(o).nsBeginDate = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsEndDate:", [list](ns::Object& o, const ns::Array& a) {
    list(o).nsEndDate = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
}
