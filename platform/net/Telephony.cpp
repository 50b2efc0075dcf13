#include "Telephony.h"

#include <cstring>
#include <mutex>

namespace net {
namespace {

struct State {
  std::mutex mutex;
  std::optional<CarrierInfo> carrier;
  std::string radio;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

std::optional<CarrierInfo> subscriberCellularProvider() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().carrier;
}

std::string currentRadioAccessTechnology() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().radio;
}

int radioGenerationStatus(const std::string& t) {
  if (t.empty()) return 0;
  const char* g2[] = {kRadioAccessTechnologyGPRS, kRadioAccessTechnologyEdge, kRadioAccessTechnologyCDMA1x};
  const char* g3[] = {kRadioAccessTechnologyWCDMA,        kRadioAccessTechnologyHSDPA,
                      kRadioAccessTechnologyHSUPA,        kRadioAccessTechnologyCDMAEVDORev0,
                      kRadioAccessTechnologyCDMAEVDORevA, kRadioAccessTechnologyCDMAEVDORevB,
                      kRadioAccessTechnologyeHRPD};
  for (const char* n : g2)
    if (t == n) return 3;
  for (const char* n : g3)
    if (t == n) return 4;
  if (t == kRadioAccessTechnologyLTE) return 5;
  return 2;
}

void setSubscriberCellularProvider(std::optional<CarrierInfo> carrier) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().carrier = std::move(carrier);
}

void setCurrentRadioAccessTechnology(std::string technology) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().radio = std::move(technology);
}

void resetTelephonyForTesting() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().carrier.reset();
  state().radio.clear();
}

}  // namespace net
