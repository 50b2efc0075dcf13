#pragma once
// The usage-statistics store's channel: uploads go out on the log channel (bit 0x10) as
// one-shot requests, answers come back to the store on the main queue.
//
// Install it on the main thread at start-up; the sends go out from there.
//
//   kvxInstallMobStatsChannel();
//   kvxMobStats::kvxTraceEvent("buy", "600000", ns::Dictionary{});  // uploaded in a later batch
#include <memory>

#include "kvxMobStats.h"

class kvxMobStatsComm : public kvxMobStatsChannel {
 public:
  void onInitGCDDataSocket() override;
  uint32_t socketSendData(double timeout, const std::string& action, const ns::Dictionary& sendData,
                          std::weak_ptr<kvxMobStats> delegate) override;
  std::string makeReqno(int64_t key, int32_t reqno) const override;
  std::optional<int64_t> currentReachabilityStatus() const override;
  void ensureReachabilityMonitor() override;
};

// Makes the store send through the log channel from now on.
void kvxInstallMobStatsChannel();
