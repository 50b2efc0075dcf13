/*
 * Carries a withdrawal from the button to its outcome in three stages. The button checks the
 * selected row and stores the order in pending_, the box's first button moves it to sent_ and
 * sends it, and the end of the operation clears sent_ or uses it to look the order up. The
 * transfer-system list shares the checks, the box and the look-up, and replaces the function
 * numbers and the request.
 */
#include "kvxTradeWithDrawView.h"

#include "kvxNewMSParse.h"
#include "kvxTradeOutcomeCheck.h"

std::shared_ptr<kvxTradeWithDrawView> kvxTradeWithDrawView::make() {
  auto list = std::shared_ptr<kvxTradeWithDrawView>(new kvxTradeWithDrawView());
  Register(list);
  return list;
}

// Also used by OperationEnded, so a look-up filters the orders just as the list's own query does.
// 12341 gets no extra field, 12340 gets "Direction".
void kvxTradeWithDrawView::AddSearchInfo(ns::Dictionary& request) {
  if (nMsgType == 3805 || nMsgType == 12340) request.set("Direction", "1");
  if (nMsgType == 3907 || nMsgType == 13040) request.set("action_in", "1");
}

void kvxTradeWithDrawView::DealIndexData(kvxNewMSParse& answer) {
  auto v = answer.GetByName("ContactIndex");
  // With -1 no row passes the InRow test in AskWithdraw, so an answer that does not name the order
  // column cannot start a withdrawal.
  nContactIDIndex = v && !v->empty() ? ns::textIntegerValue(*v) : -1;
}

std::string kvxTradeWithDrawView::UnknownOperationText() const {
  return "撤单结果未知：网络中断前撤单可能已经提交，请勿重复撤单，连接恢复后将重新查询委托。";
}

// A known outcome only forgets the order. An unknown one starts a look-up, provided a withdrawal
// was sent.
void kvxTradeWithDrawView::OperationEnded(bool known) {
  if (known) sent_.reset();
  if (known || !sent_) return;
  kvxTradeOutcomeCheck::Target t;
  // The list's own function (today's or the withdrawable orders) knows the order.
  t.function = reqAction.empty() ? std::string("113") : reqAction;
  AddSearchInfo(t.fields);
  t.fields.set("tokentype", TokenType());
  t.msgType = nMsgType;
  t.withdrawal = true;
  t.unknownText = UnknownOperationText();
  // The contract number names the order; the list is read whole, so a row not found is
  // not there.
  t.verdict = [contact = sent_->contact](const kvxTradeListing& orders) {
    using Check = kvxTradeOutcomeCheck;
    auto row = Check::findRow(
        orders, [&](const Check::Row& r) { return orders.column(r, "ContactIndex", "合同号") == contact; });
    if (!row) return "当日委托中未找到该笔可撤委托（合同号" + contact + "）：撤单已生效或委托已成交。";
    std::string status = orders.column(*row, "StatusIndex", "状态");
    // A status such as 已撤 counts as withdrawn, while 已报 falls through to the text that allows
    // another try.
    if (status.find("撤") != std::string::npos) return "该笔委托已撤单（" + status + "）。";
    return "撤单未生效：该笔委托仍在当日委托中" + (status.empty() ? std::string() : "（" + status + "）") +
           "，可以重新撤单。";
  };
  // The verdict holds its own copy of the contract number, so clearing here is possible and one
  // lost answer starts one look-up.
  sent_.reset();
  kvxTradeOutcomeCheck::shared()->lookUp(std::move(t));
}

// True means the click is dealt with, even when no box appears, as with no selected row or an
// operation still outstanding. False is returned only for a row that holds no order.
bool kvxTradeWithDrawView::AskWithdraw(bool needAccount) {
  KVXGridRow row = SelectedRow();
  if (row.empty()) return true;
  if (!InRow(nContactIDIndex, row)) return true;
  if (needAccount && !InRow(nAccountIndex, row)) return true;
  // The check applies only if the answer has such a column; without one the row goes on to the
  // confirmation.
  if (InRow(nDrawIndex, row) && CellText(row, nDrawIndex) != "是") {
    showMessageBox(*this, "该委托不可撤!", 0, 0, {}, "撤单提示", "", "", true);
    return true;
  }
  std::string contact = CellText(row, nContactIDIndex);
  if (contact.empty() || contact == "查无记录!") return false;
  if (OperationOutstanding()) return true;
  // What is withdrawn is fixed now: the list may refresh while the box is open.
  int64_t at = SelectedRowIndex();
  Pending p{contact, CellText(row, nAccountIndex), ""};
  // The market comes from a list parallel to the rows, hence the bounds check. Left empty, it
  // keeps "WTACCOUNTTYPE" out of the request.
  if (at >= 0 && at < static_cast<int64_t>(marketArray.size())) p.market = marketArray[static_cast<size_t>(at)];
  pending_ = p;
  auto self = std::dynamic_pointer_cast<kvxTradeWithDrawView>(shared_from_this());
  showMessageBox(*this, WithdrawQuestion(row, nContactIDIndex), 3, static_cast<int32_t>(kWithdrawBoxTag), self,
                 "撤单提示", "", "", true);
  return true;
}

bool kvxTradeWithDrawView::OnToolbarMenuClick(int64_t tag) {
  if (tag == 6807 && AskWithdraw(false)) return true;
  return kvxTradeSearchView::OnToolbarMenuClick(tag);
}

void kvxTradeWithDrawView::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() != kWithdrawBoxTag) return;
  if (index == 0) OnWithDraw();
  // Any button ends this confirmation, so a second report from the same box finds no order to
  // send.
  pending_.reset();
}

void kvxTradeWithDrawView::OnWithDraw() {
  // Order number and account suffice; the withdrawable flag was checked when the box opened.
  if (!pending_ || pending_->contact.empty() || pending_->account.empty() || OperationOutstanding()) return;
  Pending p = *pending_;
  pending_.reset();
  // Set before sending, because OperationEnded reads it to know which order was lost.
  sent_ = p;
  // Account A880001001 and order 5002 give ",A880001001,5002;".
  ns::Dictionary d{{"CommBatchEntrustInfo", "," + p.account + "," + p.contact + ";"}};
  if (!p.market.empty()) d.set("WTACCOUNTTYPE", p.market);
  SendOperation("120", std::move(d));
}

// --- the transfer system's list ------------------------------------------------------------

std::shared_ptr<kvxSBTradeWithDrawView> kvxSBTradeWithDrawView::make() {
  auto list = std::shared_ptr<kvxSBTradeWithDrawView>(new kvxSBTradeWithDrawView());
  Register(list);
  return list;
}

// 3907 gives 179 and 3910 gives 347; a number in neither group leaves reqAction as it was.
std::string kvxSBTradeWithDrawView::GetReqAction(int64_t msg) {
  if (msg == 3907 || msg == 3908 || msg == 13040 || msg == 13041) reqAction = "179";
  else if (ListsTrades(msg)) reqAction = "347";
  return reqAction;
}

bool kvxSBTradeWithDrawView::OnToolbarMenuClick(int64_t tag) {
  // Here the row must have an account column too. If the row holds no order, the parent's handler
  // repeats the check with the same result and passes the tag on to the base list.
  if (tag == 6807 && AskWithdraw(true)) return true;
  return kvxTradeWithDrawView::OnToolbarMenuClick(tag);
}

void kvxSBTradeWithDrawView::OnWithDraw() {
  if (!pending_ || pending_->contact.empty() || OperationOutstanding()) return;
  // Copied before pending_ is cleared. This request carries the order number alone, so an empty
  // account does not stop it.
  std::string contact = pending_->contact;
  sent_ = pending_;
  pending_.reset();
  SendOperation("198", ns::Dictionary{{"ContactID", contact}});
}
