#pragma once
// The record a channel keeps for every request sent and not yet answered.
//
// The channel fills it before it keeps it, and reads it under its table lock afterwards; the
// record itself is not locked.
//
//   auto obj = std::make_shared<kvxSendDataObj>();  // send time: now
//   obj->setAction("43");
//   obj->setFTimeOut(30);
//   if (obj->bIsTimeOut()) answerTimeOut();  // after 30 s on the monotonic clock
#include <string>

#include "foundation/Value.h"

class kvxSendDataObj : public ns::Object {
 public:
  kvxSendDataObj();
  std::string className() const override { return "kvxSendDataObj"; }

  const std::string& action() const { return action_; }
  void setAction(std::string a) { action_ = std::move(a); }
  double fTimeOut() const { return fTimeOut_; }
  void setFTimeOut(double t) { fTimeOut_ = t; }
  // Seconds of the day (UTC) when the request was sent, the clock of request numbers.
  double sendTime() const { return sendTime_; }
  void setSendTime(double t);

  // The loss count of the channel's socket when the request was written (-1: unknown), and
  // whether the socket keeps it to write it again after a reconnect.
  int64_t connection() const { return connection_; }
  void setConnection(int64_t n) { connection_ = n; }
  bool resend() const { return resend_; }
  void setResend(bool r) { resend_ = r; }
  // Whether the request was handed to a connection still being made (not yet established),
  // and the socket's count of established connections then: a connect that fails before
  // the count moves took the request with it unsent.
  bool handedWhileConnecting() const { return handedWhileConnecting_; }
  int64_t connectsAtHandOver() const { return connectsAtHandOver_; }
  void setHandOver(bool whileConnecting, int64_t connects) {
    handedWhileConnecting_ = whileConnecting;
    connectsAtHandOver_ = connects;
  }

  // NO without a time-out; otherwise whether fTimeOut seconds have passed. Elapsed time is
  // measured on the monotonic clock, so the turn of the day does not hide a time-out.
  bool bIsTimeOut() const;
  // When it was sent, on the monotonic dispatch clock.
  double sendMonotonic() const { return sendMonotonic_; }

 private:
  std::string action_;
  double fTimeOut_ = -1;
  double sendTime_ = 0;
  double sendMonotonic_ = 0;
  int64_t connection_ = -1;
  bool resend_ = false;
  bool handedWhileConnecting_ = false;
  int64_t connectsAtHandOver_ = -1;
};
