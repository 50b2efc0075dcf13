// Outside input of every shape into the decoders: each either fails or gives a bounded result,
// and none reads beyond what it was given (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kvxBase64.h"
#include "kvxBodyCoder.h"
#include "kvxRC4Zlib.h"
#include "kvxSM4.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(kvxGarbage, DecodersSurviveRandomInput) {
  std::mt19937 rng(31337);
  for (int i = 0; i < 3000; ++i) {
    const size_t n = rng() % 300;
    Bytes in(n);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    // Exact allocations, so the sanitizers see any overrun.
    Bytes exact(in);
    for (int type : {0, 1}) {
      auto body = kvxdecodeddata(exact.data(), exact.size(), type);
      if (body) {
        EXPECT_LE(body->size(), exact.size());
      }
    }
    auto sm4 = kvxDataDecodeSM4(Bytes(32, 7).data(), 32, exact);
    if (sm4) {
      EXPECT_LT(sm4->size(), exact.size());
    }
    std::string text(exact.begin(), exact.end());
    auto b64 = kvxdataFromBase64String(text);
    if (b64) {
      EXPECT_LE(b64->size(), text.size());
    }
    EXPECT_FALSE(kvxDecryptLocalString(text) && text.empty());
    auto inflated = uncompressZippedData(exact);
    if (inflated) {
      EXPECT_FALSE(inflated->empty() && exact.empty());
    }
    Bytes out(exact.size() + 1);
    kvxZlibUncompress(exact.data(), static_cast<int64_t>(exact.size()), out.data(), 0);
  }
}

TEST(kvxGarbage, Base64OfADynamicValue) {
  EXPECT_EQ(kvxdataFromBase64String(ns::Value("QUJD")), (Bytes{'A', 'B', 'C'}));
  EXPECT_FALSE(kvxdataFromBase64String(ns::Value()));
  EXPECT_FALSE(kvxdataFromBase64String(ns::Value(42)));
  EXPECT_FALSE(kvxdataFromBase64String(ns::Value(ns::Data{'Q', 'U', 'J', 'D'})));
}

}  // namespace
