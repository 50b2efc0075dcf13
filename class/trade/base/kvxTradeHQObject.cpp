/*
 * Carries a form's quote requests over the quote channel. Each send builds a new sender that
 * reports back to this object, and the sender's callbacks are passed on to the form through a weak
 * delegate. httpSend_ holds the current sender until the next send replaces it or freeData() drops
 * it.
 */
#include "kvxTradeHQObject.h"

#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"

std::shared_ptr<kvxTradeHQObject> kvxTradeHQObject::make() {
  auto o = std::shared_ptr<kvxTradeHQObject>(new kvxTradeHQObject());
  o->httpSend_ = std::make_shared<kvxHTTPSendData>();
  o->httpSend_->setKvxdelegate(o);
  return o;
}

kvxTradeHQObject::~kvxTradeHQObject() = default;

void kvxTradeHQObject::freeData() {
  // A second call finds no sender and does nothing; a later sendHQData builds a fresh one.
  if (!httpSend_) return;
  httpSend_->cancel();
  httpSend_->setKvxdelegate(nullptr);
  httpSend_.reset();
}

uint64_t kvxTradeHQObject::sendHQData(const std::string& action, ns::Dictionary sendvalue, double timeout) {
  if (action.empty()) return 0;
  const ns::Value* type = kvxObjectForKey(sendvalue, "WTAccountType");
  // Without an account type the caller's Reqno goes out as it came; with one it is rebuilt, the
  // type becoming its URL path.
  if (type && !type->stringValue().empty()) {
    const ns::Value* r = kvxObjectForKey(sendvalue, "Reqno");
    auto reqno = kvxNewReqno::reqnoWithString(r ? std::optional<std::string>(r->stringValue()) : std::nullopt);
    reqno->setURLPath(ns::Value(type->stringValue()));
    sendvalue.set("Reqno", reqno->getReqnoValue());
  }
  sendvalue.set("Action", action);
  // The sender of the previous request may still wait with its time-out armed: end it first.
  if (httpSend_) {
    httpSend_->cancel();
    httpSend_->setKvxdelegate(nullptr);
  }
  httpSend_ = std::make_shared<kvxHTTPSendData>();
  httpSend_->setKvxdelegate(std::static_pointer_cast<kvxTradeHQObject>(shared_from_this()));
  httpSend_->setSendData(std::move(sendvalue));
  return httpSend_->socketSendData(kvxMoblieStockComm::getSharehqInstance(), timeout);
}

std::optional<uint64_t> kvxTradeHQObject::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) {
  // A form already gone is skipped, and the sender still gets the same reply.
  if (auto d = kvxDelegate.lock()) d->OnCommNotify(answer, lParam);
  return 1;
}

std::optional<bool> kvxTradeHQObject::onSenddataError(const ns::Dictionary& sendData, int32_t type) {
  if (auto d = kvxDelegate.lock()) d->onSenddataError(sendData, type);
  return true;
}

std::optional<uint64_t> kvxTradeHQObject::OnRequestData(uint64_t wParam, uint64_t lParam) {
  if (auto d = kvxDelegate.lock()) d->OnRequestData(wParam, lParam);
  return 0;
}
