#pragma once
// The facade for page-view and event statistics: page keys and event keys map to the names
// configured in the dictionary plist "kvxStatisticsObj" ("kvxTracePageName",
// "kvxTraceEvent"). No analytics service stands behind it, so the reports are empty; the
// open pages are still tracked so that a page is begun once and ended only when open.
// One shared instance, made once (thread-safe); its page list is guarded.
//
//   kvxStatisticsObj::getShareInstance()->kvxAddBeginPage("quote");     // begun once
//   kvxStatisticsObj::getShareInstance()->kvxRemoveBeginPage("quote");  // ended when open
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

class kvxStatisticsObj : public ns::Object {
 public:
  std::string className() const override { return "kvxStatisticsObj"; }
  static std::shared_ptr<kvxStatisticsObj> getShareInstance();
  static void resetForTests();

  std::optional<ns::Value> GetPageNameWithKey(const std::optional<std::string>& key) const;
  std::optional<ns::Value> GetEventDataWithKey(const std::optional<std::string>& key) const;
  void kvxAddBeginPage(const std::string& key);
  void kvxRemoveBeginPage(const std::string& key);
  std::vector<std::string> ayStatistics() const;

  static void kvxBeginPageView(const std::string& key);
  static void kvxEndPageView(const std::string& key);
  // The parameters that would be reported (none without a non-empty "eventname").
  static std::optional<ns::Dictionary> kvxTrackEvent(const ns::Dictionary& event);
  static void kvxStartStatistics(const std::string& appKey, const std::string& channelID);
  static void kvxSetLogEnable(bool enable);
  static void kvxTrackEvent(const std::string& eventID, const std::string& label, const ns::Dictionary& options);
  static void kvxSetExceptionReportEnabled(bool enable);
  static void kvxSetSignalReportEnabled(bool enable);

  // Tests: hears every page begun and ended ("begin:<key>", "end:<key>").
  static void setReportObserverForTests(std::function<void(const std::string&)> observer);

  std::optional<ns::Dictionary> pDictData;

 private:
  mutable std::mutex mu_;
  std::vector<std::string> pages_;
};
