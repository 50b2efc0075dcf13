#pragma once
// Stand-in of the analytics and recommendation kit. There is no analytics service behind
// it: each call is recorded in order, with what it was given, so the wrapper's reports can
// be checked, and nothing is collected or sent. Registration refuses settings that would
// skip the server's certificate check. Thread-safe (reports may come from any thread).
//
//   auto& kit = kits::AnalyticsKit::shared();
//   kit.bdiInit({{"appkey", key}, {"host", host}, {"port", "9090"}, {"scheme", "https"}, ...});
//   kit.userAction("MEvent", params);
//   kit.calls();   // {"bdiInit", settings}, {"userAction", {"MEvent", params}}
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace ui {
class View;
}

namespace kits {

class AnalyticsKit {
 public:
  struct Call {
    std::string name;  // the kit operation, as the kit names it ("bdiInit", "userAction", ...)
    ns::Array args;    // what it was given: texts, dictionaries, a view's class name
  };

  static AnalyticsKit& shared();
  static void resetForTests();

  // Starts the kit with the registration settings (texts). False, and not registered, when
  // the app key or host is missing or "tls_cert_bypass" asks to skip certificate checks.
  bool bdiInit(const ns::Dictionary& settings);
  bool registered() const;
  ns::Dictionary settings() const;

  void appDidBecomeActive();
  void appWillResignActive();
  // withApplication: whether the application object was handed over.
  void appWillEnterForeground(bool withApplication);
  void appDidEnterBackground(bool withApplication);
  void appWillTerminate(bool withApplication);

  // A page shown or hidden; view may be null, mark names the page ("" for none).
  void viewDidAppear(const ui::View* view, const std::string& mark);
  void viewDidDisappear(const ui::View* view, const std::string& mark);
  // An event; the kit's answer is whether it took it (always true here).
  bool userAction(const std::string& name, const ns::Dictionary& params);
  // A web view whose page events the kit follows.
  void jsControlForIOSBFDEventWithWebView(const ui::View& webView);

  std::vector<Call> calls() const;
  // The calls of one operation, in order.
  std::vector<Call> callsNamed(const std::string& name) const;
  void clearCalls();
  // Always false: no report reaches anyone.
  bool serviceAvailable() const { return false; }

 private:
  void record(std::string name, ns::Array args);
  mutable std::mutex mutex_;
  bool registered_ = false;
  ns::Dictionary settings_;
  std::vector<Call> calls_;
};

}  // namespace kits
