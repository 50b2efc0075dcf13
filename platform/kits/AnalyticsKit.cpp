/*
 * Records each kit call, with its arguments, in one shared in-memory list that can be read back
 * whole or by name. The reporting methods all go through record, which takes the mutex itself, so
 * none of them may hold it when calling. Registration is the one call that also judges its input
 * and keeps state besides the list.
 */
#include "AnalyticsKit.h"

#include <utility>

#include "dispatch/TestReset.h"
#include "ui/View.h"

namespace kits {

namespace {
[[maybe_unused]] const bool kAnalyticsKitReset =
    gcd::registerTestReset("kits analytics", [] { AnalyticsKit::resetForTests(); });
}  // namespace

AnalyticsKit& AnalyticsKit::shared() {
  static AnalyticsKit k;
  return k;
}

void AnalyticsKit::resetForTests() {
  auto& k = shared();
  // The fields are cleared one by one under the lock, because the shared object lives for the
  // whole process and references to it stay valid.
  std::lock_guard<std::mutex> lock(k.mutex_);
  k.registered_ = false;
  k.settings_ = ns::Dictionary();
  k.calls_.clear();
}

void AnalyticsKit::record(std::string name, ns::Array args) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({std::move(name), std::move(args)});
}

bool AnalyticsKit::bdiInit(const ns::Dictionary& settings) {
  // Recorded before the settings are judged, so refused attempts show up in the calls too. record
  // has released the mutex by the time it is locked again below.
  record("bdiInit", {ns::Value(settings)});
  const std::string bypass = settings.get("tls_cert_bypass").stringValue();
  // The app key and the host must both be non-empty, and the bypass text must not read as true:
  // "NO" passes and "YES" is refused.
  bool ok = !settings.get("appkey").stringValue().empty() && !settings.get("host").stringValue().empty() &&
            !ns::textBoolValue(bypass);
  std::lock_guard<std::mutex> lock(mutex_);
  // A refused call changes neither field, so an earlier successful registration and its settings
  // stay in force.
  if (ok) {
    registered_ = true;
    settings_ = settings;
  }
  return ok;
}

bool AnalyticsKit::registered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return registered_;
}

ns::Dictionary AnalyticsKit::settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returned by value, so the caller's dictionary does not depend on the lock once it is released.
  return settings_;
}

void AnalyticsKit::appDidBecomeActive() { record("appDidBecomeActive", {}); }
void AnalyticsKit::appWillResignActive() { record("appWillResignActive", {}); }
void AnalyticsKit::appWillEnterForeground(bool withApplication) {
  record("appWillEnterForeground", {ns::Value(withApplication)});
}
void AnalyticsKit::appDidEnterBackground(bool withApplication) {
  record("appDidEnterBackground", {ns::Value(withApplication)});
}
void AnalyticsKit::appWillTerminate(bool withApplication) { record("appWillTerminate", {ns::Value(withApplication)}); }

void AnalyticsKit::viewDidAppear(const ui::View* view, const std::string& mark) {
  // Only the class name is kept, so the record does not depend on how long the view lives. A
  // missing view is recorded as a null value, which keeps the mark at index 1 either way.
  record("viewDidAppear", {view ? ns::Value(view->className()) : ns::Value(), ns::Value(mark)});
}
void AnalyticsKit::viewDidDisappear(const ui::View* view, const std::string& mark) {
  record("viewDidDisappear", {view ? ns::Value(view->className()) : ns::Value(), ns::Value(mark)});
}

bool AnalyticsKit::userAction(const std::string& name, const ns::Dictionary& params) {
  record("userAction", {ns::Value(name), ns::Value(params)});
  return true;
}

void AnalyticsKit::jsControlForIOSBFDEventWithWebView(const ui::View& webView) {
  record("jsControlForIOSBFDEventWithWebView", {ns::Value(webView.className())});
}

std::vector<AnalyticsKit::Call> AnalyticsKit::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy taken under the lock: calls recorded later do not appear in it, and the caller can walk
  // it while other threads report.
  return calls_;
}

std::vector<AnalyticsKit::Call> AnalyticsKit::callsNamed(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}

void AnalyticsKit::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Forgets the calls only. Registration and settings stay, unlike with resetForTests.
  calls_.clear();
}

}  // namespace kits
