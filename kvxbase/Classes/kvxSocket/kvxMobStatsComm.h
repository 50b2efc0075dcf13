#pragma once
// The usage-statistics store's channel: uploads go out on the log channel (bit 0x10) as
// one-shot requests, answers come back to the store on the main queue.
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
