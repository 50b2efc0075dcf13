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
    old.swap(g_waiting);
  }
  // Each leaves its channel too: a request owns its channel while the channel holds it among
  // its receivers, and with its time-out gone nothing else would ever end that pair.
  for (auto& r : old) r->cancel();
}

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
  return seconds > 0.001 ? seconds : 30;
}

uint64_t kvxHTTPSendData::socketSendData(const std::shared_ptr<kvxCommChannel>& channel) {
  return socketSendData(channel, timeoutFor(sendData()));
}

uint64_t kvxHTTPSendData::socketSendData(const std::shared_ptr<kvxCommChannel>& channel, double timeout) {
  ns::Dictionary dict;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sendData_.empty() || !channel || fieldText(sendData_, "Action").empty()) return 0;
    if (fieldText(sendData_, "Reqno").empty()) sendData_.set("Reqno", kvxMakeReqno(*this, 1));
    mobilestock_ = channel;
    state_ = kWaiting;
    dict = sendData_;
  }
  auto me = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  keepWaiting(me);
  channel->addObj(me);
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
  ns::NotificationCenter::defaultCenter().postNotificationName(kFinishLoad, ns::Value("ShowIndicator=1"));
  if (timeout <= 0.001) timeout = 30;
  std::weak_ptr<kvxHTTPSendData> weak = me;
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == kWaiting)
    // On the main queue with the answers and connection events, so the first of the three
    // is the one outcome.
    timer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(timeout), gcd::kOneShot, [weak] {
      if (auto self = weak.lock()) self->fail(0);
    });
  return sent;
}

std::optional<uint64_t> kvxHTTPSendData::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) {
  if (!answer) return 0;
  std::shared_ptr<kvxHTTPSendDataDelegate> delegate;
  std::shared_ptr<kvxCommChannel> channel;
  std::shared_ptr<kvxHTTPSendData> keep;
  ns::Dictionary fields;
  { std::lock_guard<std::recursive_mutex> sent(sendMutex_); }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kWaiting) return 0;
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
    if (!delegate->OnCommNotify(answer, lParam, fields)) delegate->OnCommNotify(answer, lParam);
  }
  if (channel) channel->removeObj(keep);
  return 1;
}

std::optional<uint64_t> kvxHTTPSendData::OnRecvMessage(int64_t event, const ns::Data&) {
  if (event == 16) fail(1);
  return 0;
}

void kvxHTTPSendData::fail(int32_t type) {
  std::shared_ptr<kvxHTTPSendDataDelegate> delegate;
  std::shared_ptr<kvxCommChannel> channel;
  std::shared_ptr<kvxHTTPSendData> keep;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kWaiting || !timer_.isValid() || timer_.isCancelled()) return;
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

void kvxHTTPSendData::cancel() {
  std::shared_ptr<kvxCommChannel> channel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kWaiting) return;
    state_ = kDone;
    timer_.cancel();
    channel = mobilestock_;
  }
  auto keep = stopWaiting(this);
  if (!keep) keep = std::static_pointer_cast<kvxHTTPSendData>(shared_from_this());
  if (channel) channel->removeObj(keep);
}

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
