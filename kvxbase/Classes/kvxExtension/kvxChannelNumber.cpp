#include "kvxChannelNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Text.h"
#include "foundation/Value.h"
#include "kvxResourcePath.h"

namespace {

constexpr const char* kServerTable = "kvxappserver";

// 2^n cut toward zero to 32 bits; past the range it saturates as the phone's conversion does.
int32_t powerOfTwo(int64_t n) {
  if (n < 0) return 0;
  if (n >= 31) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::pow(2.0, static_cast<double>(n)));
}

int32_t cappedBit(int64_t index) {
  int64_t m = kvxMaxChannelCount();
  if (index >= m) index = m;
  return powerOfTwo(index);
}

}  // namespace

int32_t kvxMaxChannelCount() {
  int32_t n = kvxTableInt(kServerTable, "kvxserver_maxnum", 6);
  if (kvxTableInt(kServerTable, "kvxserver_3", 0) > 0) return std::max(n, 4);
  return n;
}

int32_t kvxChannelIndexOfBit(int32_t bit) {
  if (bit <= 0) return -1;
  int32_t index = 0;
  while (bit > 1) {
    bit >>= 1;
    ++index;
  }
  return index;
}

int32_t kvxChannelBitOfIndex(int64_t index) {
  if (index < 0) index = kvxTableInt(kServerTable, "kvxserver_httpReqLinkType", 2);
  return cappedBit(index);
}

int32_t kvxHttpServerChannelBit(int64_t index) {
  if (index < 0) {
    std::string start = kvxTableString(kServerTable, "kvxserver_httpStart", "2");
    for (const auto& part : ns::componentsSeparatedByString(start, "|")) {
      if (part.empty()) continue;
      index = ns::textIntValue(part);
      break;
    }
  }
  return cappedBit(index);
}

std::string kvxSessionKey(int32_t bit) {
  if (bit < 1) bit = kvxChannelBitOfIndex(-1);
  return "kvxsession_" + std::to_string(bit);
}
