#pragma once
// Byte-string helpers shared by the cipher tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kvxCipherSettings.h"

namespace kvxtest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The bytes of a hexadecimal text; a malformed text fails the calling test.
inline Bytes hex(const std::string& h) {
  ns::Data d;
  EXPECT_TRUE(kvxHexDecode(h, d)) << h;
  return d;
}

inline std::string str(const Bytes& b) { return kvxHexString(b.data(), b.size()); }

inline Bytes randomBytes(size_t n, std::mt19937& rng) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

inline Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  return randomBytes(n, rng);
}

}  // namespace kvxtest
