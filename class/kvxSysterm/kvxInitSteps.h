#pragma once
// What the start-up screen and the screenless start-up share of their step machine: the
// step counters, load balancing with the channels' restart, the connection data, the
// market menu tried once, and which failure notices end a data step. The owners keep their
// own step numbers past the menu, their time-outs and what they show. Main queue only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class kvxInitSteps {
 public:
  int32_t nInitStep() const { return nInitStep_; }
  int32_t nStepCount() const { return nStepCount_; }

 protected:
  // The channel bit of the load-balancing exchange.
  static constexpr int32_t kLoadBalancingBit = 8;

  // Runs the load-balancing exchange when an address is configured for it and returns
  // once it has ended (the main run loop runs meanwhile); the data channels then restart
  // on the balanced addresses. `starting` runs just before the exchange. False when there
  // is nothing to balance.
  static bool runLoadBalancing(const std::function<void()>& starting = {});
  // Balancing is over: step 2, the connection data, then step 3 with a fresh count.
  void openConnData();
  // One more try of the market-menu step (3). The first asks for the menu, after `arm`
  // has set the step's time-out, and answers true; a later try, or no menu object, moves
  // to step 4 with a fresh count and answers false.
  bool tryMarketMenu(const std::function<void()>& arm);
  // A connection failure notice ("KVXSysOnConnectFail_<bits>") of a data channel; the
  // balancing channel's own failures are the server list's business.
  static bool isDataChannelFailure(const std::string& what);
  void logStep(std::string_view what) const;

  int32_t nInitStep_ = 0;
  int32_t nStepCount_ = 0;
};
