/*
 * Waits for the first decisive link state of one channel and reports it once. The notification
 * handler checks the entries and passes session and flag to onLinkState, which drops other
 * channels and undecided states. The observer holds the watch weakly, so whoever holds the
 * returned pointer decides how long it listens.
 */
#include "kvxLinkWatch.h"

#include <utility>

#include "dispatch/Queue.h"
#include "kvxGCDDataSocket.h"

std::optional<kvxLinkWatch::Outcome> kvxLinkWatch::outcomeOfFlag(int64_t flag) {
  // The reconnect bit rides on the state it was asked in.
  switch (flag & ~int64_t{kvxGCDDataSocket::kReconnect}) {
    case kvxGCDDataSocket::kConnected: return Outcome::Connected;
    case kvxGCDDataSocket::kFailed:
    case kvxGCDDataSocket::kNoAddress: return Outcome::Failed;
    default: return std::nullopt;
  }
}

std::shared_ptr<kvxLinkWatch> kvxLinkWatch::start(int64_t sessionBit, std::function<void(Outcome)> done) {
  std::shared_ptr<kvxLinkWatch> w(new kvxLinkWatch());
  w->session_ = sessionBit;
  w->done_ = std::move(done);
  std::weak_ptr<kvxLinkWatch> weak = w;
  w->token_ = ns::NotificationCenter::defaultCenter().addObserverForName(
      kvxSocketLinkstate, ns::Value(), gcd::mainQueue(), [weak](const ns::Notification& n) {
        const ns::Dictionary* d = n.object.ifDictionary();
        if (!d) return;
        const ns::Value* s = d->find("session");
        const ns::Value* f = d->find("sessionflag");
        if (!s || !f) return;
        if (auto self = weak.lock()) self->onLinkState(s->integerValue(), f->integerValue());
      });
  return w;
}

std::shared_ptr<kvxLinkWatch> kvxLinkWatch::sendWatched(int64_t sessionBit, const std::function<uint64_t()>& send,
                                                        std::function<void(Outcome)> done) {
  // Listening starts before the send; the other way round, a connect failing in between would go
  // unnoticed.
  auto w = start(sessionBit, std::move(done));
  if (send() == 0) return w;
  w->cancel();  // written: its answer comes the usual way
  return nullptr;
}

kvxLinkWatch::~kvxLinkWatch() { cancel(); }

// May be called repeatedly: the token and the callback are emptied, and the destructor comes
// through here as well.
void kvxLinkWatch::cancel() {
  if (token_) ns::NotificationCenter::defaultCenter().removeObserver(token_);
  token_ = {};
  done_ = nullptr;
}

void kvxLinkWatch::onLinkState(int64_t session, int64_t flag) {
  if (session != session_ || !done_) return;
  auto outcome = outcomeOfFlag(flag);
  if (!outcome) return;
  // The callback is moved out first because cancel() empties done_. It runs last, when the watch
  // has already stopped, so it may release or replace the watch.
  auto done = std::move(done_);
  cancel();
  done(*outcome);
}
