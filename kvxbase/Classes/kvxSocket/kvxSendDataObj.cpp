#include "kvxSendDataObj.h"

#include "dispatch/Clock.h"
#include "kvxNewReqno.h"

kvxSendDataObj::kvxSendDataObj() : sendTime_(kvxReqnoTimeStamp()), sendMonotonic_(gcd::monotonicNow()) {}

void kvxSendDataObj::setSendTime(double t) {
  // A send time set by hand moves the monotonic mark by the same amount.
  sendMonotonic_ += t - sendTime_;
  sendTime_ = t;
}

bool kvxSendDataObj::bIsTimeOut() const {
  if (fTimeOut_ < 0) return false;
  // Seconds as doubles of a clock counted in nanoseconds: the difference of two readings may
  // come out a hair under the span that passed, so a microsecond short counts as due.
  return gcd::monotonicNow() - sendMonotonic_ >= fTimeOut_ - 1e-6;
}
