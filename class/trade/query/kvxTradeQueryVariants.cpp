/*
 * Turns message numbers into trade requests for four kinds of query list, all built on
 * kvxTradeSearchView. A list is created through make(), which registers it; GetReqAction then
 * picks the function and AddSearchInfo fills in the fields that tell apart numbers sharing one.
 * The chosen function is kept in reqAction, and a number without an entry leaves the earlier value
 * standing. Toolbar tags a list does not handle go on to the base class. The repo list's withdraw
 * runs in two passes, before and after the message box, with the chosen contract held in pending_
 * between them.
 */
#include "kvxTradeQueryVariants.h"
#include "dispatch/Clock.h"

#include <chrono>
#include <iterator>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "kvxNewMSParse.h"
#include "kvxStockInfo.h"
#include "kvxTradeHisSearchViewController.h"

namespace {

// Scans in order and returns the first match. Nullopt for an unknown number lets callers keep the
// function they already have.
std::optional<std::string> variantFind(const std::pair<int64_t, const char*>* table, size_t n, int64_t msg) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].first == msg) return std::string(table[i].second);
  return std::nullopt;
}

}  // namespace

// --- credit ----------------------------------------------------------------------------------

std::shared_ptr<kvxRZRQSearchView> kvxRZRQSearchView::make() {
  // The constructor is protected, which rules out std::make_shared here. Registering needs the
  // finished shared_ptr, so it cannot be done inside the constructor.
  auto list = std::shared_ptr<kvxRZRQSearchView>(new kvxRZRQSearchView());
  Register(list);
  return list;
}

std::optional<std::string> kvxRZRQSearchView::OwnAction(int64_t msg) {
  // Many numbers share a function: 3934, 15121, 3972 and 15120 all give 404, and AddSearchInfo
  // then marks 3972 and 15120 with a Direction.
  static const std::pair<int64_t, const char*> table[] = {
      {3932, "402"},  {15200, "402"}, {3933, "403"},  {15122, "403"}, {3934, "404"},  {15121, "404"}, {3972, "404"},
      {15120, "404"}, {3935, "405"},  {15201, "405"}, {3936, "406"},  {15210, "406"}, {3937, "407"},  {3971, "407"},
      {15208, "407"}, {3938, "408"},  {15209, "408"}, {3939, "411"},  {3960, "411"},  {15203, "411"}, {15219, "411"},
      {3940, "412"},  {15300, "412"}, {3941, "413"},  {15124, "413"}, {3975, "413"},  {15123, "413"}, {3942, "414"},
      {15205, "414"}, {3943, "415"},  {15215, "415"}, {15262, "415"}, {3944, "416"},  {15216, "416"}, {15263, "416"},
      {3945, "417"},  {15211, "417"}, {3946, "418"},  {15212, "418"}, {3947, "419"},  {15303, "419"}, {3948, "420"},
      {15125, "420"}, {3952, "426"},  {15202, "426"}, {3962, "433"},  {15302, "433"}, {3974, "434"},  {15304, "434"},
      {3966, "437"},  {15260, "437"}, {3967, "438"},  {3969, "441"},  {3968, "442"},  {15218, "442"}, {3970, "445"},
      {15221, "445"}, {3965, "446"},  {15305, "446"}, {3959, "448"},  {15206, "448"}, {3961, "454"},  {3957, "455"},
      {3958, "456"},  {3963, "463"},  {15301, "463"}, {15308, "465"}, {3973, "472"},  {15306, "474"}, {15307, "475"},
      {15220, "7101"}, {15309, "7102"}, {15310, "7103"}, {15033, "7107"}, {15261, "7113"}};
  return variantFind(table, std::size(table), msg);
}

// The sources are tried in a fixed order: the configured entry, then for 15203 the configuration's
// rzrqDRLS, then the table. With rzrqDRLS empty, 15203 falls through to the table's 411.
std::string kvxRZRQSearchView::GetReqAction(int64_t msg) {
  if (auto configured = ConfiguredAction(msg)) return reqAction = *configured;
  if (msg == 15203)
    if (auto config = KVXCSystermConfig::currentShareClass(); config && !config->rzrqDRLS().empty())
      return reqAction = config->rzrqDRLS();
  if (auto own = OwnAction(msg)) reqAction = *own;
  return reqAction;
}

void kvxRZRQSearchView::AddSearchInfo(ns::Dictionary& request) {
  // 3975 shares 413 with 3941 and 15124, and this field is what sets its request apart.
  if (nMsgType == 3972 || nMsgType == 15120 || nMsgType == 3975) request.set("Direction", "1");
}

bool kvxRZRQSearchView::OnToolbarMenuClick(int64_t tag) {
  // The tag counts as handled even when the selected row has no stock code cell; then no message
  // is sent, and the base class does not see the tap either.
  if (tag == 3923) {
    KVXGridRow row = SelectedRow();
    if (InRow(nStockCodeIndex, row)) {
      auto info = std::make_shared<kvxStockInfo>();
      info->setStockCode(CellText(row, nStockCodeIndex));
      KVXUIBaseVCMsg::OnMsg(3923, ns::Value(ns::ObjectRef(info)), ns::Value());
    }
    return true;
  }
  return kvxTradeSearchView::OnToolbarMenuClick(tag);
}

// --- transfer-system quotes ------------------------------------------------------------------

std::shared_ptr<kvxSBTradeSearchView> kvxSBTradeSearchView::make() {
  auto list = std::shared_ptr<kvxSBTradeSearchView>(new kvxSBTradeSearchView());
  Register(list);
  return list;
}

std::string kvxSBTradeSearchView::GetReqAction(int64_t msg) {
  if (msg == 3909 || msg == 13020) reqAction = "199";
  return reqAction;
}

// An unset value is left out, but an empty one is still sent: the quote type "" goes out as an
// empty YXMMLB.
void kvxSBTradeSearchView::AddSearchInfo(ns::Dictionary& request) {
  request.set("WTACCOUNTTYPE", "SBACCOUNT");
  if (nsStock) request.set("StockCode", *nsStock);
  if (nsHQType) request.set("YXMMLB", *nsHQType);
}

// --- multi-bank depository -------------------------------------------------------------------

std::shared_ptr<kvxDFCGSearchView> kvxDFCGSearchView::make() {
  auto list = std::shared_ptr<kvxDFCGSearchView>(new kvxDFCGSearchView());
  Register(list);
  return list;
}

std::string kvxDFCGSearchView::GetReqAction(int64_t msg) {
  static const std::pair<int64_t, const char*> table[] = {{3844, "194"}, {12540, "194"}, {3846, "197"}, {3852, "197"},
                                                          {12561, "197"}, {3849, "341"}, {12560, "341"}, {3851, "511"},
                                                          {3853, "651"}};
  if (auto own = variantFind(table, std::size(table), msg)) reqAction = *own;
  return reqAction;
}

void kvxDFCGSearchView::AddSearchInfo(ns::Dictionary& request) {
  // 12561 also uses 197 but gets no dates here; only these two numbers are bound to the current
  // day.
  if (nMsgType == 3846 || nMsgType == 3852) {
    // An injected clock wins over the system's, so a test can fix the day. Both dates come from
    // one reading and cannot straddle midnight.
    double t = now ? now() : gcd::now();
    std::string today = kvxTradeHisSearchViewController::StringWithNSDate(t, false);
    request.set("BeginDate", today);
    request.set("EndDate", today);
  }
  if (nMsgType == 3849) request.set("FUNDACCOUNT", " ");
}

bool kvxDFCGSearchView::OnToolbarMenuClick(int64_t tag) {
  // Needs no selected row and sends no fields of its own.
  if (tag == 6817) {
    SendOperation("343", ns::Dictionary{});
    return true;
  }
  return kvxTradeSearchView::OnToolbarMenuClick(tag);
}

// --- quoted repo -----------------------------------------------------------------------------

std::shared_ptr<kvxBJHGSearchView> kvxBJHGSearchView::make() {
  auto list = std::shared_ptr<kvxBJHGSearchView>(new kvxBJHGSearchView());
  Register(list);
  return list;
}

std::string kvxBJHGSearchView::GetReqAction(int64_t msg) {
  static const std::pair<int64_t, const char*> table[] = {
      {13840, "387"}, {13841, "387"}, {50023, "387"}, {50024, "387"}, {13842, "388"}, {13843, "388"}, {13860, "388"},
      {50025, "388"}, {50026, "388"}, {50027, "388"}, {13861, "394"}, {50028, "394"}};
  if (auto own = variantFind(table, std::size(table), msg)) reqAction = *own;
  return reqAction;
}

// 387 serves four numbers; the two stop screens are told from the two order screens by this field.
void kvxBJHGSearchView::AddSearchInfo(ns::Dictionary& request) {
  if (nMsgType == 13841 || nMsgType == 50024) request.set("Direction", "1");
}

void kvxBJHGSearchView::DealIndexData(kvxNewMSParse& answer) {
  auto index = [&](const char* name) {
    // A missing or empty entry becomes -1 and not 0, because 0 is a real column. The indexes are
    // set again from each answer, as the columns may differ.
    auto v = answer.GetByName(name);
    return v && !v->empty() ? ns::textIntegerValue(*v) : int64_t{-1};
  };
  nContactIndex = index("ContactIndex");
  nBeginIndex = index("DateIndex");
  nDrawIndex = index("DrawIndex");
}

bool kvxBJHGSearchView::OnToolbarMenuClick(int64_t tag) {
  // Returns false although the tap is handled: at this point only the box has been opened and
  // nothing has been sent.
  if (tag == 6807) {
    OnWithDraw(false);
    return false;
  }
  return kvxTradeSearchView::OnToolbarMenuClick(tag);
}

// The first pass checks the row and opens the box, the second sends the request. It returns true
// only when a request was sent.
bool kvxBJHGSearchView::OnWithDraw(bool confirmed) {
  if (!confirmed) {
    KVXGridRow row = SelectedRow();
    if (row.empty() || !InRow(nContactIndex, row)) return false;
    // An answer that names no such column skips this check; where the column exists, anything but
    // 是 stops the withdraw.
    if (InRow(nDrawIndex, row) && CellText(row, nDrawIndex) != "是") {
      kvxShowMessage("该委托不可操作!");
      return false;
    }
    if (OperationOutstanding()) return false;
    // The contract is fixed now: the list may refresh while the box is open.
    pending_ = std::make_pair(CellText(row, nContactIndex), CellText(row, nBeginIndex));
    auto self = std::dynamic_pointer_cast<kvxBJHGSearchView>(shared_from_this());
    showMessageBox(*this, "确定要对该委托进行处理吗？", 3, 4369, self, "", "", "", true);
    return false;
  }
  // Checked again because another operation may have started while the box was open.
  if (!pending_ || pending_->first.empty() || OperationOutstanding()) return false;
  // The pair is copied, so contact and date remain valid after the reset. Clearing it before
  // sending means one confirmation can send only one request.
  auto [contact, date] = *pending_;
  pending_.reset();
  ns::Dictionary d{{"ContactID", contact}};
  std::string function;
  // 383 needs the contract alone, 384 adds the date, and 385 adds the date and a Direction: 13840
  // sends "1", 13843 sends "0".
  if (nMsgType == 13841 || nMsgType == 50024) {
    function = "383";
  } else if (nMsgType == 13842 || nMsgType == 50025) {
    function = "384";
    d.set("BeginDate", date);
  } else if (nMsgType == 13840 || nMsgType == 50023 || nMsgType == 13843 || nMsgType == 50026) {
    function = "385";
    d.set("BeginDate", date);
    d.set("Direction", nMsgType == 13840 || nMsgType == 50023 ? "1" : "0");
  } else {
    // The list's remaining numbers, such as 50028, have no operation: the stored contract is
    // already dropped and nothing is sent.
    return false;
  }
  SendOperation(function, std::move(d));
  return true;
}

// Answers only to its own box, known by tag 4369. Button 0 confirms; whatever the choice, the
// stored contract is dropped afterwards, so a cancelled one cannot be sent later.
void kvxBJHGSearchView::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() != 4369) return;
  if (index == 0) OnWithDraw(true);
  pending_.reset();
}
