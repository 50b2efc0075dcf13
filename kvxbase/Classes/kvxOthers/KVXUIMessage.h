#pragma once
// One window-style message between layers: a message number with two word parameters, two
// reserved words whose use the sender fixes, and two owned object parameters. The login
// gates keep one while a login runs and replay it afterwards.
//
// A plain record: one thread at a time (the router and the login gates use it on the main
// thread).
//
//   auto msg = std::make_shared<KVXUIMessage>();
//   msg->setM_nMsgType(12051);               // the message to replay after the login
//   msg->setPWParam(ns::Value(stockInfo));
#include <cstdint>

#include "foundation/Value.h"

class KVXUIMessage : public ns::Object {
 public:
  std::string className() const override { return "KVXUIMessage"; }

  uint64_t m_nMsgType() const { return m_nMsgType_; }
  void setM_nMsgType(uint64_t v) { m_nMsgType_ = v; }
  uint64_t m_wParam() const { return m_wParam_; }
  void setM_wParam(uint64_t v) { m_wParam_ = v; }
  uint64_t m_lParam() const { return m_lParam_; }
  void setM_lParam(uint64_t v) { m_lParam_ = v; }
  // A delegate reference kept here is a plain number: it does not own the delegate.
  uint64_t m_lRev1() const { return m_lRev1_; }
  void setM_lRev1(uint64_t v) { m_lRev1_ = v; }
  uint64_t m_lRev2() const { return m_lRev2_; }
  void setM_lRev2(uint64_t v) { m_lRev2_ = v; }

  // Owned: setting one releases the previous value; the record releases both when it goes.
  const ns::Value& pWParam() const { return pWParam_; }
  void setPWParam(ns::Value v) { pWParam_ = std::move(v); }
  const ns::Value& pLParam() const { return pLParam_; }
  void setPLParam(ns::Value v) { pLParam_ = std::move(v); }

 private:
  uint64_t m_nMsgType_ = 0;
  uint64_t m_wParam_ = 0;
  uint64_t m_lParam_ = 0;
  uint64_t m_lRev1_ = 0;
  uint64_t m_lRev2_ = 0;
  ns::Value pWParam_;
  ns::Value pLParam_;
};
