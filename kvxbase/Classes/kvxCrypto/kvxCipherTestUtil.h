#pragma once
// Byte-string helpers shared by the cipher tests.
//
// No state: any thread (hex() reports a bad text as a failure of the calling test).
//
//   auto key = kvxtest::hex("0123456789abcdeffedcba9876543210");
//   auto plain = kvxtest::randomBytes(1000, 7);  // the same bytes for the same seed
//   EXPECT_EQ(kvxtest::str(decrypt(encrypt(plain, key), key)), kvxtest::str(plain));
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
