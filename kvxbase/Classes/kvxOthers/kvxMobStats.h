#pragma once
// Usage statistics: page visits and named events of the application and of its pages,
// recorded in the documents database ".kvxMobStats.db" and uploaded in batches to the log
// server on the log channel (bit 0x10) with functions 41090 (settings) and 41091 (events).
// Pages record through links of the scheme "kvxmobstats" (kvxMobStatsHTML).
//
// Record from the main thread; the store's creation and the channel are guarded by locks,
// and the answers reach it on the main queue.
//
//   kvxMobStats::kvxTraceBegin("行情首页");
//   kvxMobStats::kvxTraceEvent("buy", "600000", ns::Dictionary{});
//   kvxMobStats::kvxTraceEnd("行情首页");
#include <cstdint>
#include <utility>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/Queue.h"
#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "kvxDataBase.h"

class kvxMobStats;

// An answer as the store reads it; the channel's answer object provides these operations.
class kvxMobStatsAnswer {
 public:
  virtual ~kvxMobStatsAnswer() = default;
  // Whether the answer belongs to that caller key and request number.
  virtual bool IsIphoneKey(int64_t key, int32_t reqno) const = 0;
  virtual int32_t GetAction() const = 0;
  virtual int32_t GetErrorNo() const = 0;
  // The field's text, ignoring the case of the name; empty when absent.
  virtual std::string GetByName(std::string_view name) const = 0;
};

// What the store needs of the log channel and of the application object. The application
// installs one that sends through the channel's one-shot sender; tests install a fake.
class kvxMobStatsChannel {
 public:
  virtual ~kvxMobStatsChannel() = default;
  // Lets the log channel set up its connection.
  virtual void onInitGCDDataSocket() {}
  // Sends the request with "Action" set to the action on the log channel; the answer (or
  // nothing, on a time-out) reaches delegate->OnCommNotify on the main queue. Non-zero when sent.
  virtual uint32_t socketSendData(double timeout, const std::string& action, const ns::Dictionary& sendData,
                                  std::weak_ptr<kvxMobStats> delegate) = 0;
  // The request-number string of a caller key and request number (the six-value form).
  virtual std::string makeReqno(int64_t key, int32_t reqno) const;
  // Status of the process-wide reachability monitor (0 none, 1 Wi-Fi, 2-5 mobile);
  // nullopt while there is no monitor.
  virtual std::optional<int64_t> currentReachabilityStatus() const { return std::nullopt; }
  // Creates and starts the monitor when the application has not yet.
  virtual void ensureReachabilityMonitor() {}
};

// The device description sent with the first upload of a session.
ns::Dictionary GetDeviceInfo();

class kvxMobStats : public ns::Object {
 public:
  std::string className() const override { return "kvxMobStats"; }
  ~kvxMobStats() override;

  static std::shared_ptr<kvxMobStats> getShareInstance();
  // The channel used by every store from now on (nullptr: nothing is sent).
  static void setChannel(std::shared_ptr<kvxMobStatsChannel> channel);
  static std::shared_ptr<kvxMobStatsChannel> channel();

  static void kvxSessionStarted(std::string_view analyticsId, std::string_view channelName);
  static void kvxTraceBegin(std::string_view pageName);
  static void kvxTraceEnd(std::string_view pageName);
  static void kvxTraceEvent(std::string_view eventId, std::string_view label, const ns::Dictionary& params);
  // The labels of the events to upload, joined by line feeds; fills the upload id list.
  static std::string kvxGetStatsUpDateData();
  // Deletes the events of the upload id list in the background; answers false.
  static bool kvxUpDateDataBase();

  void setupsendTimerWithTime(double seconds);
  void endsendTimer();
  void kvxUpdateData(bool withDeviceInfo);
  void kvxGetUpDateParams();
  uint32_t OnCommNotify(const kvxMobStatsAnswer* answer, int64_t lParam);
  uint32_t OnRequestData(int64_t wParam, int64_t lParam);

  // State, for the host and tests.
  ns::Dictionary dictParams() const;
  const ns::Dictionary& dictLocalData() const { return dictLocalData_; }
  std::vector<std::string> ayDataUpDate() const;
  std::optional<std::string> nsAnalysticID() const;
  uint16_t nkvxReqNo() const { return nkvxReqNo_; }
  bool bInitSucc() const { return bInitSucc_; }
  const std::shared_ptr<::kvxDataBase>& dataBase() const { return dataBase_; }
  bool isTimerRunning() const;

  // Tests: waits until the deletions handed to the background have run.
  void waitForDeletionsForTests();
  // Tests: drops the shared store (its timer stops) and the channel.
  static void resetForTests();

  kvxMobStats();

 private:
  void init();
  bool recordingOff() const;
  void record(const std::string& eventId, const std::string& label);
  std::string collect();
  void deleteUploaded(std::vector<std::string> ids);

  mutable std::mutex mu_;
  std::mutex uploadMu_;
  gcd::TimerSource _sendTimer;
  bool bInitSucc_ = false;
  uint16_t nkvxReqNo_ = 0;
  std::shared_ptr<::kvxDataBase> dataBase_;
  ns::Dictionary dictParams_;
  ns::Dictionary dictLocalData_;
  std::vector<std::string> ayDataUpDate_;
  std::optional<std::string> nsAnalysticID_;
  // Ids of the uploads under way, oldest first, by the request-number text their answers
  // echo. Uploads that never got an answer drop out once kMaxPendingUploads newer ones exist.
  static constexpr size_t kMaxPendingUploads = 16;
  std::vector<std::pair<std::string, std::vector<std::string>>> pendingUploads_;
  gcd::QueuePtr deleteQueue_;
};

// The page bridge: a page records by opening "kvxmobstats:" followed by a percent-encoded
// JSON object {"functionName": ..., "arguments": [...]}.
class kvxMobStatsHTML : public ns::Object {
 public:
  std::string className() const override { return "kvxMobStatsHTML"; }

  // True when the link was a statistics call (whatever it named).
  static bool kvxExecute(std::string_view url, ns::Object* webView);
  static std::optional<ns::Dictionary> jsonToDictionary(std::string_view json);

  void kvxTraceBegin(const ns::Array& arguments);
  void kvxTraceEnd(const ns::Array& arguments);
  void kvxTraceEvent(const ns::Array& arguments);
  void setLocation(const ns::Array& arguments);
  void getDeviceId(const ns::Array& arguments, ns::Object* webView);
};
