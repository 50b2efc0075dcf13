/*
 * Looks page and event keys up in a plist loaded when the shared instance is made, and keeps the
 * list of pages now open. Adding or removing a page changes that list first; only a real change
 * goes on to the static begin or end call, which tells the test observer and sends nothing
 * anywhere. The list has its own lock, apart from the one that guards making and dropping the
 * instance.
 */
#include "kvxStatisticsObj.h"

#include <algorithm>

#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "kvxResourcePath.h"

namespace {

std::mutex g_statisticsMakeMutex;
std::shared_ptr<kvxStatisticsObj> g_statistics;
std::function<void(const std::string&)> g_statisticsObserver;
[[maybe_unused]] const bool kStatisticsReset =
    gcd::registerTestReset("kvxStatisticsObj", [] { kvxStatisticsObj::resetForTests(); });

// Each missing step gives nullopt: no key, no plist data, no such table, a table that is not a
// dictionary, or a key the table lacks. With key "quote" and table "kvxTracePageName" it returns a
// copy of that table's "quote" entry.
std::optional<ns::Value> statisticsLookup(const std::optional<ns::Dictionary>& data, const char* table,
                                          const std::optional<std::string>& key) {
  if (!key || !data || data->empty()) return std::nullopt;
  const ns::Value* t = data->find(table);
  const ns::Dictionary* d = t ? t->ifDictionary() : nullptr;
  const ns::Value* v = d ? d->find(*key) : nullptr;
  if (!v) return std::nullopt;
  return *v;
}

void statisticsReport(const std::string& what) {
  if (g_statisticsObserver) g_statisticsObserver(what);
}

}  // namespace

std::shared_ptr<kvxStatisticsObj> kvxStatisticsObj::getShareInstance() {
  std::lock_guard<std::mutex> l(g_statisticsMakeMutex);
  if (!g_statistics) {
    g_statistics = std::make_shared<kvxStatisticsObj>();
    g_statistics->pDictData = kvxLoadDictionaryPlist("kvxStatisticsObj");
  }
  return g_statistics;
}

// An instance a caller still holds lives on; the next getShareInstance makes a new one with an
// empty page list and reads the plist again.
void kvxStatisticsObj::resetForTests() {
  std::lock_guard<std::mutex> l(g_statisticsMakeMutex);
  g_statistics.reset();
  g_statisticsObserver = nullptr;
}

void kvxStatisticsObj::setReportObserverForTests(std::function<void(const std::string&)> observer) {
  g_statisticsObserver = std::move(observer);
}

std::optional<ns::Value> kvxStatisticsObj::GetPageNameWithKey(const std::optional<std::string>& key) const {
  return statisticsLookup(pDictData, "kvxTracePageName", key);
}

std::optional<ns::Value> kvxStatisticsObj::GetEventDataWithKey(const std::optional<std::string>& key) const {
  return statisticsLookup(pDictData, "kvxTraceEvent", key);
}

void kvxStatisticsObj::kvxAddBeginPage(const std::string& key) {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (std::find(pages_.begin(), pages_.end(), key) != pages_.end()) return;
    pages_.push_back(key);
  }
  // Called after mu_ is released, so an observer may call ayStatistics without deadlocking.
  kvxBeginPageView(key);
}

void kvxStatisticsObj::kvxRemoveBeginPage(const std::string& key) {
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = std::find(pages_.begin(), pages_.end(), key);
    if (it == pages_.end()) return;
    pages_.erase(it);
  }
  kvxEndPageView(key);
}

std::vector<std::string> kvxStatisticsObj::ayStatistics() const {
  std::lock_guard<std::mutex> l(mu_);
  return pages_;
}

void kvxStatisticsObj::kvxBeginPageView(const std::string& key) {
  (void)getShareInstance()->GetPageNameWithKey(key);  // the report itself is empty
  statisticsReport("begin:" + key);
}

void kvxStatisticsObj::kvxEndPageView(const std::string& key) {
  (void)getShareInstance()->GetPageNameWithKey(key);
  statisticsReport("end:" + key);
}

std::optional<ns::Dictionary> kvxStatisticsObj::kvxTrackEvent(const ns::Dictionary& event) {
  if (event.get("eventname").stringValue().empty()) return std::nullopt;
  ns::Dictionary params;
  // Name and label are dropped in any letter case, so {"eventname": "buy", "EVENTLABEL": "l",
  // "code": "600000"} leaves only code. An event with a name alone gives an empty dictionary, not
  // nullopt.
  for (const auto& [k, v] : event)
    if (!ns::equalsIgnoreCase(k, "eventname") && !ns::equalsIgnoreCase(k, "eventlabel")) params.set(k, v);
  return params;
}

void kvxStatisticsObj::kvxStartStatistics(const std::string&, const std::string&) {}
void kvxStatisticsObj::kvxSetLogEnable(bool) {}
void kvxStatisticsObj::kvxTrackEvent(const std::string&, const std::string&, const ns::Dictionary&) {}
void kvxStatisticsObj::kvxSetExceptionReportEnabled(bool) {}
void kvxStatisticsObj::kvxSetSignalReportEnabled(bool) {}
