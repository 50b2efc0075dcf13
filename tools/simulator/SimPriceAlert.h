#pragma once
// The price alerts of the demo: the price-alert page (股价提醒) reads a security's quote and
// the alerts kept for it, and saves or clears them, through the local server's channel
// route. The alerts live as long as the simulator runs, or in a file given (keepIn), as a
// deployment keeps them across its restarts.
//   34110  "code" (required): "Code", "Name", "NewPrice", "PreClose", "UpDown", "Range"
//          (change in per cent, "%.2f%%"), "Decimals", and the alert kept: "Up" (price at or
//          above), "Down" (price at or below), "Rise" (change in per cent at or beyond, either
//          way), each "" when not set, "Saved" "1" once alerts are kept.
//          With "op" = "save": "up", "down" and "rise" (each empty or a positive number, at
//          most the security's decimals, "rise" at most two decimals and below 100) replace
//          the alert; with "op" = "clear" it goes. An unknown code answers -34110; a value
//          that is no such number, or "down" at or above "up", answers -34111 and keeps what
//          was kept.
// Thread-safe.
//
//   kvxsim::PriceAlerts alerts(sim, market);   // installs 34110
//   // a page asks /reqxml?Action=34110&code=600001&op=save&up=11.00
#include <map>
#include <mutex>
#include <string>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr int kSimPriceAlert = 34110;

struct SimAlert {
  std::string up, down, rise;
};

class PriceAlerts {
 public:
  PriceAlerts(Server& server, const Market& market);
  Answer answer(const Request& req);
  // The alert kept for a code; nothing set when none.
  SimAlert alertOf(const std::string& code) const;
  // Keeps the alerts in the file (a property list, written whole at each change) and takes
  // those it holds that still fit their security. A file that does not read is logged and
  // set aside; false when there is one and it did not read.
  bool keepIn(const std::string& path);

 private:
  void save();  // under mu_
  const Market& market_;
  mutable std::mutex mu_;
  std::map<std::string, SimAlert> alerts_;
  std::string file_;
  HandlerSet handlers_;  // last: removed before the rest goes
};

}  // namespace kvxsim
