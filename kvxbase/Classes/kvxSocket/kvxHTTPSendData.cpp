/*
 * Sends one request through a channel and holds it in a shared waiting list until an answer, a
 * timer, a connection event or a cancel ends it. A send fills in the request number, joins the
 * list and the channel's receivers, then either transmits at once or parks the request until event
 * 2 arrives. Whichever outcome comes first moves state_ from kWaiting to kDone under mutex_, and
 * later ones see that and return. Delegates, notifications and channel calls run with mutex_
 * released, since they may call back into the request.
 */
#include "kvxHTTPSendData.h"

#include <vector>

#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "kvxResourcePath.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"

namespace {
constexpr const char* kFinishLoad = "KVXNotifi_OnFinishLoad";

// Waiting requests stay alive here, whatever the channel does with its receivers, until
// they end (answer, time-out or connection failure).
std::mutex g_waitingMutex;
std::vector<std::shared_ptr<kvxHTTPSendData>> g_waiting;

void keepWaiting(std::shared_ptr<kvxHTTPSendData> r) {
  std::lock_guard<std::mutex> lock(g_waitingMutex);
  g_waiting.push_back(std::move(r));
}
// Hands the list's reference to the caller instead of dropping it here: the last reference runs
// the destructor, which calls the delegate, and that must not happen under g_waitingMutex. Null
// means the request was not listed, for instance because resetForTests had swapped the list out.
std::shared_ptr<kvxHTTPSendData> stopWaiting(const kvxHTTPSendData* r) {
  std::lock_guard<std::mutex> lock(g_waitingMutex);
  for (auto it = g_waiting.begin(); it != g_waiting.end(); ++it) {
    if (it->get() == r) {
      auto keep = std::move(*it);
      g_waiting.erase(it);
      return keep;
    }
  }
  return nullptr;
}

std::string fieldText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// Every test program that links the requests ends the waiting ones between tests: a request
// left waiting (a page file still being fetched when its test ended) and its channel hold
// each other, and once the waiting list is gone at exit nothing else reaches the pair.
const bool kHTTPSendDataReset = gcd::registerTestReset("kvxHTTPSendData", [] { kvxHTTPSendData::resetForTests(); });
}  // namespace

void kvxHTTPSendData::resetForTests() {
  std::vector<std::shared_ptr<kvxHTTPSendData>> old;
  {
    std::lock_guard<std::mutex> lock(g_waitingMutex);
    // Only the swap is done under the lock. cancel() reaches stopWaiting, which locks the same
    // non-recursive mutex, so calling it inside this block would deadlock.
    old.swap(g_waiting);
  }
  // Each leaves its channel too: a request owns its channel while the channel holds it among
  // its receivers, and with its time-out gone nothing else would ever end that pair.
  for (auto& r : old) r->cancel();
}

// Runs for requests that never went out as well; the channel passed is then null, because
// mobilestock_ is set only once a send passes its checks.
kvxHTTPSendData::~kvxHTTPSendData() {
  if (kvxdelegate_) kvxdelegate_->socketDeallocMobileStock(mobilestock_);
}

uint64_t kvxHTTPSendData::socketSendData(const std::shared_ptr<kvxCommChannel>& channel, double timeout,
                                         const std::string& action, const ns::Dictionary& sendData,
                                         const std::shared_ptr<kvxHTTPSendDataDelegate>& delegate) {
  ns::Dictionary dict = sendData;
  dict.set("Action", action);
  auto req = std::make_shared<kvxHTTPSendData>();
  req->setSendData(std::move(dict));
  req->setKvxdelegate(delegate);
  return req->socketSendData(channel, timeout);
}

double kvxHTTPSendData::timeoutFor(const ns::Dictionary& fields) {
  std::string text = fieldText(fields, "kvxtimeout");
  if (text.empty()) {
    bool page = !fieldText(fields, "kvxhttpstring").empty() && !fieldText(fields, "urlsession").empty();
    text = kvxTableString("kvxapphttp", page ? "kvxserver_pagedown_timeout" : "kvxserver_request_timeout", "30");
  }
  double seconds = text.empty() ? 30 : ns::textDoubleValue(text);
  // 0.001 s or less counts as unset. "2.5" gives 2.5, while a "kvxtimeout" of "0" gives 30 without
  // consulting the table, since only an empty one leads there.
  return seconds > 0.001 ? seconds : 30;
}

uint64_t kvxHTTPSendData::socketSendData(const std::shared_ptr<kvxCommChannel>& channel) {
  return socketSendData(channel, timeoutFor(sendData()));
}

// Returns 0 when the request is refused, 1 when the connect wait has taken charge of it, and
// otherwise the channel's own result. The object must be owned by a shared_ptr, because
// shared_from_this is used.
uint64_t kvxHTTPSendData::socketSendData(const std::shared_ptr<kvxCommChannel>& channel, double timeout) {
  ns::Dictionary dict;
  double wait = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sendData_.empty() || !channel || fieldText(sendData_, "Action").empty()) return 0;
    if (fieldText(sendData_, "Reqno").empty()) sendData_.set("Reqno", kvxMakeReqno(*this, 1));
    mobilestock_ = channel;
    state_ = kWaiting;
    dict = sendData_;
    wait = connectWait_;
  }
  auto me = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  // Listed and registered before anything is sent, because the answer may arrive before the send
  // returns.
  keepWaiting(me);
  channel->addObj(me);
  if (timeout <= 0.001) timeout = 30;
  if (wait > 0) {
    std::weak_ptr<kvxHTTPSendData> weak = me;
    {
      // Waiting before the channel is asked: its event 2 may come before the answer does.
      std::lock_guard<std::mutex> lock(mutex_);
      awaiting_ = true;
      awaitTimeout_ = timeout;
      timer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(wait), gcd::kOneShot, [weak] {
        if (auto self = weak.lock()) self->finish(1, true);
      });
    }
    // The load starts now for the page, whichever way the request goes.
    ns::NotificationCenter::defaultCenter().postNotificationName(kFinishLoad, ns::Value("ShowIndicator=1"));
    // mutex_ must be free here: an event 2 delivered from inside this call runs sendAwaited, which
    // locks it.
    const bool comes = channel->awaitConnection();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Already sent on event 2 (or ended) meanwhile: that was its one way out.
      if (!awaiting_ || comes) return 1;
      // There is no connection to wait for, so the request goes now. Clearing the flag keeps a
      // later event 2 from sending it a second time.
      awaiting_ = false;
      timer_.cancel();
    }
    uint64_t sent = transmit(channel, std::move(dict), timeout, false);
    // The start of the load was posted before the channel was asked, so a refusal has to post its
    // end. The delegate is not called; the returned 0 tells the caller.
    if (sent == 0) ns::NotificationCenter::defaultCenter().postNotificationName(kFinishLoad);
    return sent;
  }
  return transmit(channel, std::move(dict), timeout, true);
}

uint64_t kvxHTTPSendData::transmit(const std::shared_ptr<kvxCommChannel>& channel, ns::Dictionary dict, double timeout,
                                   bool announce) {
  // Declared before the locks so that it outlives them: after a refusal this may be the last
  // reference, and the mutexes are members of the object.
  auto me = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  bool showProcess = ns::textIntValue(fieldText(dict, "kvxshowprocess")) > 0;
  std::unique_lock<std::recursive_mutex> sending(sendMutex_);
  uint64_t sent = channel->onSendDataAction(fieldText(dict, "Action"), dict, showProcess);
  {
    // The channel may rewrite the request number (the trade head adds its token slot); the
    // answer carries the number as sent.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string sentReqno = fieldText(dict, "Reqno");
    if (!sentReqno.empty()) sendData_.set("Reqno", sentReqno);
  }
  sending.unlock();
  if (sent == 0) {
    channel->removeObj(me);
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = kDone;
    stopWaiting(this);
    return 0;
  }
  if (announce) ns::NotificationCenter::defaultCenter().postNotificationName(kFinishLoad, ns::Value("ShowIndicator=1"));
  std::weak_ptr<kvxHTTPSendData> weak = me;
  std::lock_guard<std::mutex> lock(mutex_);
  // sendMutex_ is already free, so an answer may have ended the request by now; a timer armed then
  // would run for nothing.
  if (state_ == kWaiting)
    // On the main queue with the answers and connection events, so the first of the three
    // is the one outcome.
    timer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(timeout), gcd::kOneShot, [weak] {
      if (auto self = weak.lock()) self->fail(0);
    });
  return sent;
}

// Reached on each event 2, but only the first one after parking finds awaiting_ set. Clearing it
// under the lock is what limits the request to one send.
void kvxHTTPSendData::sendAwaited() {
  ns::Dictionary dict;
  std::shared_ptr<kvxCommChannel> channel;
  std::shared_ptr<kvxHTTPSendDataDelegate> delegate;
  double timeout = 30;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kWaiting || !awaiting_) return;
    awaiting_ = false;
    timer_.cancel();
    dict = sendData_;
    channel = mobilestock_;
    delegate = kvxdelegate_;
    timeout = awaitTimeout_;
  }
  auto keep = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  if (channel && transmit(channel, std::move(dict), timeout, false) != 0) return;
  // Refused after all (the connection went again at once): the asker has nobody else to
  // hear it from.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = kDone;
  }
  stopWaiting(this);
  ns::NotificationCenter::defaultCenter().postNotificationName(kFinishLoad);
  if (delegate) delegate->onSenddataError(fieldsForDelegate(), 1);
}

// Returns 0 for an answer that is not taken and 1 for the one that ends the request. Passing
// through sendMutex_ first makes an answer on another thread wait until transmit has stored the
// number as sent, which the comparison needs.
std::optional<uint64_t> kvxHTTPSendData::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) {
  if (!answer) return 0;
  std::shared_ptr<kvxHTTPSendDataDelegate> delegate;
  std::shared_ptr<kvxCommChannel> channel;
  std::shared_ptr<kvxHTTPSendData> keep;
  ns::Dictionary fields;
  { std::lock_guard<std::recursive_mutex> sent(sendMutex_); }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kWaiting || awaiting_) return 0;
    if (answer->GetByName("Reqno").value_or("") != fieldText(sendData_, "Reqno")) return 0;
    timer_.cancel();
    state_ = kDone;
    delegate = kvxdelegate_;
    channel = mobilestock_;
  }
  keep = stopWaiting(this);
  if (!keep) keep = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  fields = fieldsForDelegate();
  ns::NotificationCenter::defaultCenter().postNotificationName(kFinishLoad);
  if (delegate) {
    // The optional itself is tested: any value from the three-argument form, even 0, counts as
    // handled, and only nullopt falls back to the two-argument form.
    if (!delegate->OnCommNotify(answer, lParam, fields)) delegate->OnCommNotify(answer, lParam);
  }
  if (channel) channel->removeObj(keep);
  return 1;
}

std::optional<uint64_t> kvxHTTPSendData::OnRecvMessage(int64_t event, const ns::Data&) {
  if (event == 16) fail(1);
  if (event == 2) sendAwaited();
  return 0;
}

void kvxHTTPSendData::finish(int32_t type, bool waitOver) {
  std::shared_ptr<kvxHTTPSendDataDelegate> delegate;
  std::shared_ptr<kvxCommChannel> channel;
  std::shared_ptr<kvxHTTPSendData> keep;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kWaiting) return;
    // The connect-wait timer may end only a request that is still parked: if its block was queued
    // just as event 2 sent the request, awaiting_ is false and nothing happens. Other failures
    // need a live timer, either the wait's or the time-out's.
    if (waitOver ? !awaiting_ : (!timer_.isValid() || timer_.isCancelled())) return;
    awaiting_ = false;
    state_ = kDone;
    timer_.cancel();
    delegate = kvxdelegate_;
    channel = mobilestock_;
  }
  keep = stopWaiting(this);
  if (!keep) keep = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  ns::NotificationCenter::defaultCenter().postNotificationName(kFinishLoad);
  if (delegate) delegate->onSenddataError(fieldsForDelegate(), type);
  if (channel && keep) channel->removeObj(keep);
}

void kvxHTTPSendData::cancel() { end(false); }

bool kvxHTTPSendData::end(bool onlyAwaiting) {
  std::shared_ptr<kvxCommChannel> channel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kWaiting || (onlyAwaiting && !awaiting_)) return false;
    awaiting_ = false;
    state_ = kDone;
    timer_.cancel();
    channel = mobilestock_;
  }
  auto keep = stopWaiting(this);
  if (!keep) keep = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  if (channel) channel->removeObj(keep);
  return true;
}

// Works on a copy, so "kvxOptionData" reaches the delegate without entering sendData_. It locks
// mutex_ itself, so callers must have released it.
ns::Dictionary kvxHTTPSendData::fieldsForDelegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  ns::Dictionary d = sendData_;
  if (!optionData_.isNull()) d.set("kvxOptionData", optionData_);
  return d;
}

ns::Dictionary kvxHTTPSendData::sendData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sendData_;
}
// Replaces the "Reqno" too. On a waiting request that breaks the match with its answer, so the
// fields belong in place before the send.
void kvxHTTPSendData::setSendData(ns::Dictionary d) {
  std::lock_guard<std::mutex> lock(mutex_);
  sendData_ = std::move(d);
}
std::shared_ptr<kvxHTTPSendDataDelegate> kvxHTTPSendData::kvxdelegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return kvxdelegate_;
}
void kvxHTTPSendData::setKvxdelegate(std::shared_ptr<kvxHTTPSendDataDelegate> d) {
  std::lock_guard<std::mutex> lock(mutex_);
  kvxdelegate_ = std::move(d);
}
std::shared_ptr<kvxCommChannel> kvxHTTPSendData::mobilestock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mobilestock_;
}
int32_t kvxHTTPSendData::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}
// Read once at the start of a send, so a change does not alter a wait already running. Negative
// values become 0.
void kvxHTTPSendData::setConnectWait(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  connectWait_ = seconds > 0 ? seconds : 0;
}
bool kvxHTTPSendData::awaitingConnection() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == kWaiting && awaiting_;
}
bool kvxHTTPSendData::cancelAwaitingConnection() { return end(true); }
