/*
 * Connects the usage-statistics store to the log channel in both directions. An upload is handed
 * to the one-shot sender with a Forward as its receiver; when the answer arrives, Forward wraps it
 * in an Answer and passes it to the store. The store is held weakly along the way, so an
 * outstanding upload does not prolong its life. The reachability monitor is process-wide and
 * shared with the channels.
 */
#include "kvxMobStatsComm.h"

#include "kvxGCDDataSocket.h"
#include "kvxHTTPSendData.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "net/Reachability.h"

namespace {

constexpr int32_t kLogChannel = 0x10;

class Answer : public kvxMobStatsAnswer {
 public:
  explicit Answer(std::shared_ptr<kvxNewMSParse> a) : a_(std::move(a)) {}
  bool IsIphoneKey(int64_t key, int32_t reqno) const override { return a_->IsIphoneKey(key, reqno); }
  int32_t GetAction() const override { return a_->GetAction(); }
  int32_t GetErrorNo() const override { return a_->GetErrorNo(); }
  // A missing field reads as an empty string, so the store cannot tell it from an empty one.
  std::string GetByName(std::string_view name) const override { return a_->GetByName(name).value_or(""); }

 private:
  std::shared_ptr<kvxNewMSParse> a_;
};

// Hands the answer of one upload to the store.
class Forward : public kvxHTTPSendDataDelegate {
 public:
  explicit Forward(std::weak_ptr<kvxMobStats> s) : stats_(std::move(s)) {}
  using kvxHTTPSendDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t lParam) override {
    auto s = stats_.lock();
    // The store may have gone while the request was out; the answer is then dropped.
    if (!s || !a) return 0;
    // Lives on the stack for this one call, so the store must not keep the pointer.
    Answer answer(a);
    return s->OnCommNotify(&answer, lParam);
  }
  std::optional<bool> onSenddataError(const ns::Dictionary&, int32_t) override { return true; }

 private:
  std::weak_ptr<kvxMobStats> stats_;
};

}  // namespace

void kvxMobStatsComm::onInitGCDDataSocket() { kvxMoblieStockComm::getShareInstance(kLogChannel)->onInitGCDDataSocket(); }

uint32_t kvxMobStatsComm::socketSendData(double timeout, const std::string& action, const ns::Dictionary& sendData,
                                         std::weak_ptr<kvxMobStats> delegate) {
  auto channel = kvxMoblieStockComm::getShareInstance(kLogChannel);
  // Reduces the sender's result to 1 or 0, so the return value shows success and is no request
  // handle.
  return kvxHTTPSendData::socketSendData(channel, timeout, action, sendData,
                                         std::make_shared<Forward>(std::move(delegate))) != 0;
}

std::string kvxMobStatsComm::makeReqno(int64_t key, int32_t reqno) const { return kvxMakeReqno(key, reqno); }

std::optional<int64_t> kvxMobStatsComm::currentReachabilityStatus() const {
  auto r = kvxReachabilityMonitor();
  // No monitor is nullopt, distinct from status 0, which the channel's send path treats as no
  // network.
  if (!r) return std::nullopt;
  return r->currentReachabilityStatus();
}

void kvxMobStatsComm::ensureReachabilityMonitor() {
  // A monitor that is already set stays in place, so repeated calls do not replace it.
  if (kvxReachabilityMonitor()) return;
  auto r = net::Reachability::reachabilityForInternetConnection();
  r->startNotifier();
  kvxSetReachabilityMonitor(r);
}

void kvxInstallMobStatsChannel() { kvxMobStats::setChannel(std::make_shared<kvxMobStatsComm>()); }
