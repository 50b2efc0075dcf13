/*
 * Reads and writes a repo form's controls by tag, reacts to edits of its code field and sends its
 * order. An order goes in two steps: send stores it with its function names and starts the list
 * query, and the callback then numbers the request and passes it to the trade connection. When an
 * answer is lost, the stored order and list function are what the lookup works from, so they have
 * to stay as send left them until then.
 */
#include "kvxRepoFormCommon.h"

#include "foundation/Text.h"
#include "kvxBaseTradeView.h"
#include "KVXUIMessageBox.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxUIProgressView.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"

ui::View* kvxRepoControl(const kvxRepoControls& controls, int64_t tag) {
  auto it = controls.find(tag);
  return it == controls.end() ? nullptr : it->second.get();
}

std::string kvxRepoTextOf(const kvxRepoControls& controls, int64_t tag) {
  ui::View* v = kvxRepoControl(controls, tag);
  if (auto* f = dynamic_cast<kvxUITextField*>(v)) return f->text();
  if (auto* l = dynamic_cast<ui::Label*>(v)) return l->text();
  if (auto* d = dynamic_cast<kvxUIDroplistView*>(v)) return d->getkvxUIBaseViewValue();
  return "";
}

void kvxRepoSetTextOf(const kvxRepoControls& controls, int64_t tag, const std::string& text) {
  ui::View* v = kvxRepoControl(controls, tag);
  if (auto* f = dynamic_cast<kvxUITextField*>(v)) f->setText(text);
  else if (auto* l = dynamic_cast<ui::Label*>(v)) l->setText(text);
  else if (auto* d = dynamic_cast<kvxUIDroplistView*>(v)) d->setText(text);
}

void kvxRepoCodeEdited(kvxBaseTradeView& form, std::string& curCode, const std::string& fieldText,
                       const std::string& text) {
  if (text.empty()) {
    form.ClearData();
    return;
  }
  if (ns::utf16Length(fieldText) == 6) {
    // Compared without regard to case: retyping abc123 as ABC123 keeps the loaded data, and
    // curCode keeps its earlier spelling.
    if (ns::uppercaseString(fieldText) != ns::uppercaseString(curCode)) {
      curCode = fieldText;
      form.ClearDataWithOutCode();
    }
  } else {
    curCode.clear();
    form.ClearDataWithOutCode();
  }
  // Runs even when the code did not change, so entering the same six characters again still
  // refreshes the form.
  if (ns::utf16Length(text) == 6) form.OnRefresh();
}

bool kvxRepoOrderSend::send(kvxBaseTradeView& form, kvxSentOrder order, std::string listFunction, std::string function,
                            ns::Dictionary request) {
  if (list_.waiting()) return false;
  order_ = std::move(order);
  listFunction_ = std::move(listFunction);
  function_ = std::move(function);
  // The sender is a member of the form: alive while the form is.
  list_.start(form.shared_from_this(), order_, listFunction_, {}, std::move(request), [this, &form](ns::Dictionary d) {
    kvxUIProgressView::hidden();
    d.set("Reqno", kvxMakeReqno(form, form.nextReqNo()));
    if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(function_, d, false);
  });
  return true;
}

bool kvxRepoOrderSend::lost(const kvxNewMSParse& answer, int64_t msgType) const {
  const int32_t error = answer.GetErrorNo();
  // Any other error number means an answer did arrive; false leaves showing it to the caller.
  if (error != kvxErrorNetDown && error != kvxErrorTimeOut) return false;
  if (kvxAnswerNotSent(answer)) kvxShowMessage(kvxOrderNotSentMessage(answer.GetErrorMessage()));
  else kvxLookUpLostOrder(order_, listFunction_, {}, msgType);
  return true;
}
