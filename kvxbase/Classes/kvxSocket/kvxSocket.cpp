/*
 * Queues one-shot requests per channel and routes each answer back to the record that asked for
 * it. Sending only stores a record; a timer tick then hands it to the data socket, and later ticks
 * count its time-out down. The receiver key carried in an answer's Reqno finds the record in the
 * table, and the record compares the whole Reqno before it reports. State is copied or swapped out
 * under a lock first, so receivers are called with no lock of these classes held.
 */
#include "kvxSocket.h"

#include "KVXServerListDeal.h"
#include "dispatch/TestReset.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxChannelNumber.h"
#include "kvxFrame.h"
#include "kvxGCDDataSocket.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"

namespace {

// Guards the table alone; the state inside a kvxSocket has that object's own mutex_.
std::mutex g_socketTableMutex;
std::map<std::string, std::shared_ptr<kvxSocket>> g_socketTable;
const bool kSocketReset = gcd::registerTestReset("kvxSocket", [] { kvxSocket::freeShareInstance(); });

// A missing field reads as an empty string, so callers need no null check.
std::string socketFieldText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

std::string jsonOf(const kvxNewMSParse& a) { return kvxAnswerDumpJson(a); }

}  // namespace

// --- one request ----------------------------------------------------------------------

ns::Dictionary kvxSocketSendData::sendData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sendData_;
}
void kvxSocketSendData::setSendData(ns::Dictionary d) {
  std::lock_guard<std::mutex> lock(mutex_);
  sendData_ = std::move(d);
}
double kvxSocketSendData::timeout() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeout_;
}
void kvxSocketSendData::setTimeout(double t) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeout_ = t;
}
void kvxSocketSendData::setKvxdelegate(std::shared_ptr<kvxSocketDelegate> d) {
  std::lock_guard<std::mutex> lock(mutex_);
  kvxdelegate_ = std::move(d);
}
void kvxSocketSendData::setKvxGCDDataSocket(std::shared_ptr<kvxGCDDataSocket> s) {
  std::lock_guard<std::mutex> lock(mutex_);
  socket_ = std::move(s);
}

// The receiver is called after the lock is released, because it may call back into this record and
// the mutex is not recursive.
void kvxSocketSendData::report(const std::shared_ptr<kvxNewMSParse>& answer, int64_t kind) {
  std::shared_ptr<kvxSocketDelegate> d;
  ns::Dictionary data;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    d = kvxdelegate_;
    data = sendData_;
  }
  if (d) d->kvxSocketRecv(answer, answer ? 4 : 0, kind, data);
}

// The tick that writes the request counts too. With a time-out of 5, the first tick leaves 4 and
// writes, the fifth leaves 0 and still waits, and the sixth leaves -1 and reports 32.
int64_t kvxSocketSendData::onChechFlag() {
  double left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    timeout_ -= 1;
    left = timeout_;
  }
  int64_t result = 1;
  // The kReporting and kFinished states fall through with result 1, so a record whose answer is
  // being delivered is not timed out as well.
  int64_t flag = nflag_.load();
  if (flag == kNew)
    result = socketSendData();
  else if (flag == kWritten)
    result = left < 0 ? 32 : 1;
  if (result != 1) report(nullptr, result);
  return result;
}

int64_t kvxSocketSendData::socketSendData() {
  std::shared_ptr<kvxGCDDataSocket> s;
  ns::Dictionary d;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s = socket_;
    d = sendData_;
  }
  std::string action = socketFieldText(d, "Action");
  if (d.empty() || !s || action.empty()) return 8;
  // Set before the send, because the answer can arrive on another thread before onSendData
  // returns; storing it afterwards could turn kFinished back into kWritten.
  nflag_.store(kWritten);
  if (s->onSendData(ns::Value(), action, d) == 0) {
    nflag_.store(kFinished);
    return 8;
  }
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_OnFinishLoad", ns::Value("ShowIndicator=1"));
  return 1;
}

// Sends without waiting for a tick. Just a failure is reported here; after a successful write the
// outcome comes from the answer or the countdown.
void kvxSocketSendData::OnSendData() {
  int64_t r = socketSendData();
  if (r != 1) report(nullptr, r);
}

// Returns 1 solely for an answer it has reported, which tells kvxSocket to drop the record. Event
// 16 returns 0, as its caller has already taken the record out of the table.
std::optional<uint64_t> kvxSocketSendData::OnRecvMessage(int64_t event, const ns::Data& data) {
  if (event == 16) {
    nflag_.store(kReporting);
    report(nullptr, 16);
    nflag_.store(kFinished);
    return 0;
  }
  if (event != 4 || data.empty()) return 0;
  auto a = std::make_shared<kvxNewMSParse>();
  a->setActionAns2013(data);
  // The table key names only the record, so the full request number is compared as well; on a
  // mismatch the record goes on waiting.
  if (a->GetByName("Reqno").value_or("") != socketFieldText(sendData(), "Reqno")) return 0;
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_OnFinishLoad");
  nflag_.store(kReporting);
  report(a, 4);
  nflag_.store(kFinished);
  if (ns::logEnabled(0x08)) ns::logLine("kvxSocket 接收数据如下:" + jsonOf(*a) + "\r\n");
  return 1;
}

// --- the shared connections -----------------------------------------------------------

std::shared_ptr<kvxSocket> kvxSocket::initWithSessionIndex(int32_t index) {
  auto s = std::make_shared<kvxSocket>();
  // Needs an object already owned by a shared_ptr, since it uses shared_from_this; a constructor
  // could not do this.
  s->OnSetSessionIndex(index);
  return s;
}

kvxSocket::~kvxSocket() {
  socketTimer_.cancel();
  if (socket_) {
    // Detached first, so that closing the connection does not call back into an object being
    // destroyed.
    socket_->setDelegate({});
    socket_->freeDataSocket();
  }
}

std::shared_ptr<kvxSocket> kvxSocket::getShareInstance(int32_t index) {
  std::string key = kvxSessionKey(kvxChannelBitOfIndex(index));
  {
    std::lock_guard<std::mutex> lock(g_socketTableMutex);
    if (auto it = g_socketTable.find(key); it != g_socketTable.end()) return it->second;
  }
  // Built outside the table lock, because this also connects. If two threads get here together,
  // emplace keeps the first instance, and the other is destroyed after the lock is released.
  auto s = initWithSessionIndex(index);
  std::lock_guard<std::mutex> lock(g_socketTableMutex);
  auto [it, inserted] = g_socketTable.emplace(key, s);
  return it->second;
}

void kvxSocket::freeShareInstance() {
  // Outlives the locked block, so the table's references are dropped, and any destructors run,
  // without the table mutex held.
  std::map<std::string, std::shared_ptr<kvxSocket>> old;
  {
    std::lock_guard<std::mutex> lock(g_socketTableMutex);
    old.swap(g_socketTable);
  }
}

bool kvxSocket::OnSendData(int32_t index, ns::Dictionary data, std::shared_ptr<kvxSocketDelegate> delegate,
                           double timeout) {
  return getShareInstance(index)->onSendData(std::move(data), std::move(delegate), timeout);
}

void kvxSocket::OnSetSessionIndex(int32_t index) {
  nSessionIndex_ = index;
  // Without an address neither the connection nor the timer starts; onSendData tries again while
  // there is no data socket.
  if (setStockHostPort()) {
    if (auto s = dataSocket()) s->onConnect();
    startTimeout();
  }
}

std::string kvxSocket::getTransTypeHost() const {
  return kvxHostAdd(KVXServerListDeal::getShareClass()->GetAddressInfo(kvxChannelBitOfIndex(nSessionIndex_)));
}

// A port in the address wins, then the one from the server list, then 7778, so the result is above
// 0.
int32_t kvxSocket::getTransTypePort() const {
  auto book = KVXServerListDeal::getShareClass();
  int32_t bit = kvxChannelBitOfIndex(nSessionIndex_);
  int32_t port = kvxHostPort(book->GetAddressInfo(bit));
  if (port < 1) port = book->GetPortInfo(bit);
  if (port <= 0) port = 7778;
  return port;
}

bool kvxSocket::setStockHostPort() {
  std::string host = getTransTypeHost();
  int32_t port = getTransTypePort();
  if (host.empty() || port == 0) {
    ns::logIf(kvxLogBitComm, "通道" + std::to_string(nSessionIndex_) + "=\r\nerr=请检查配置文件配置的地址和端口;Add=" +
                                 host + ";Port=" + std::to_string(static_cast<uint32_t>(port)) + ";");
    return false;
  }
  std::shared_ptr<kvxGCDDataSocket> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Created once; later calls keep the socket and just set its host and port.
    if (!socket_)
      socket_ = kvxGCDDataSocket::create(std::static_pointer_cast<kvxSocket>(shared_from_this()),
                                         kvxChannelBitOfIndex(nSessionIndex_));
    s = socket_;
  }
  s->setHost(host, port);
  return true;
}

std::shared_ptr<kvxGCDDataSocket> kvxSocket::dataSocket() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return socket_;
}

// True means queued, not written: a failed write reaches the delegate later as kind 8.
bool kvxSocket::onSendData(ns::Dictionary data, std::shared_ptr<kvxSocketDelegate> delegate, double timeout) {
  if (!dataSocket() && setStockHostPort()) {
    if (auto s = dataSocket()) s->onConnect();
    startTimeout();
  }
  auto s = dataSocket();
  if (!s) return false;
  // Zero or less selects the configured value for this index, such as kvxserver_timeout_0 for
  // index 0.
  if (timeout <= 0)
    timeout = kvxTableInt("kvxappserver", "kvxserver_timeout_" + std::to_string(nSessionIndex_), 10);
  auto rec = std::make_shared<kvxSocketSendData>();
  data.set("Reqno", kvxMakeReqno(*rec, 1));
  rec->setSendData(std::move(data));
  rec->setTimeout(timeout);
  rec->setKvxdelegate(std::move(delegate));
  rec->setKvxGCDDataSocket(s);
  // Stored last, because a tick may pick the record up as soon as it is in the table.
  std::lock_guard<std::mutex> lock(mutex_);
  aySendData_[std::to_string(rec->kvxReceiverKey())] = rec;
  return true;
}

void kvxSocket::startTimeout() {
  // The timer is a member, so a strong pointer in its handler would keep this object alive through
  // itself.
  std::weak_ptr<kvxSocket> weak = std::static_pointer_cast<kvxSocket>(shared_from_this());
  std::lock_guard<std::mutex> lock(mutex_);
  socketTimer_ = gcd::TimerSource(gcd::globalQueue(), gcd::seconds(1), gcd::seconds(1), [weak] {
    if (auto self = weak.lock()) self->doTimeout();
  });
}

void kvxSocket::endTimeout() {
  gcd::TimerSource old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(socketTimer_);
  }
  old.cancel();
}

bool kvxSocket::isChecking() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return socketTimer_.isValid() && !socketTimer_.isCancelled();
}

// Works on a copy of the table, since a check may call a receiver that queues a new request, which
// takes mutex_ and changes the map. Such a request waits for the next tick.
void kvxSocket::doTimeout() {
  std::vector<std::pair<std::string, std::shared_ptr<kvxSocketSendData>>> records;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    records.assign(aySendData_.begin(), aySendData_.end());
  }
  for (auto& [key, rec] : records) {
    // Any other result is final and already reported, so the record can go.
    if (rec->onChechFlag() == 1) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    aySendData_.erase(key);
  }
}

std::optional<uint64_t> kvxSocket::OnRecvMessage(int64_t event, const ns::Data& data) {
  if (event == 4) {
    kvxNewMSParse a;
    a.setActionAns2013(data);
    if (ns::logEnabled(0x04))
      ns::logLine("通道" + std::to_string(nSessionIndex_) + "=Action=" + std::to_string(a.GetAction()) +
                  ";RecvDataJson:\r\n" + jsonOf(a) + "\r\n********************************");
    std::string key = std::to_string(kvxReqnoCallerKey(a.GetByName("Reqno").value_or("")));
    std::shared_ptr<kvxSocketSendData> rec;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (auto it = aySendData_.find(key); it != aySendData_.end()) rec = it->second;
    }
    // A reported record is done with: it leaves the table at once.
    if (rec && rec->OnRecvMessage(4, data) == 1u) {
      std::lock_guard<std::mutex> lock(mutex_);
      aySendData_.erase(key);
    }
    return 1;
  }
  if (event == 16) {
    endTimeout();
    ns::logIf(kvxLogBitDump, "服务器连接失败!");
    std::map<std::string, std::shared_ptr<kvxSocketSendData>> all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Emptied before reporting, so a request queued by a receiver meanwhile does not enter the
      // map being walked.
      all.swap(aySendData_);
    }
    for (auto& [k, rec] : all) rec->OnRecvMessage(16, {});
  }
  return 0;
}

size_t kvxSocket::sendRecordCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return aySendData_.size();
}
