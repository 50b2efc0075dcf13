// The arithmetic beneath SM2 beside OpenSSL on the same inputs: SM3 on 1 MiB, one scalar
// multiplication on the SM2 curve, one whole key-exchange computation of the initiator.
// Goals: SM3 within 1.5x of OpenSSL, a scalar multiplication within 4x.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

#include "KvxSM2.h"
#include "KvxSM3.h"
#include "kvxBenchCheck.h"

namespace {

std::vector<uint8_t> randomBytes(size_t n) {
  std::vector<uint8_t> v(n);
  RAND_bytes(v.data(), static_cast<int>(n));
  return v;
}

// OpenSSL's SM3 of the data: what both sides' rounds are compared with.
std::vector<uint8_t> opensslSM3(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(32);
  unsigned len = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sm3(), nullptr);
  return out;
}

void BM_SM3_1MiB_kvx(benchmark::State& state) {
  auto data = randomBytes(1 << 20);
  const auto want = opensslSM3(data);
  uint8_t out[32];
  for (auto _ : state) {
    kvxSM3Hash(data.data(), static_cast<uint32_t>(data.size()), out);
    benchmark::DoNotOptimize(out);
    if (!kvxbench::check(state, std::memcmp(out, want.data(), 32) == 0, "the hash differs from OpenSSL's")) break;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_SM3_1MiB_kvx);

void BM_SM3_1MiB_OpenSSL(benchmark::State& state) {
  auto data = randomBytes(1 << 20);
  const auto want = opensslSM3(data);
  uint8_t out[32];
  unsigned len = 0;
  for (auto _ : state) {
    const int ok = EVP_Digest(data.data(), data.size(), out, &len, EVP_sm3(), nullptr);
    benchmark::DoNotOptimize(out);
    if (!kvxbench::check(state, ok == 1 && len == 32 && std::memcmp(out, want.data(), 32) == 0, "no hash")) break;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_SM3_1MiB_OpenSSL);

// A scalar in [1, n - 1] and a point P = [j]G, both from OpenSSL, shared by both sides.
struct Inputs {
  uint8_t k[32], px[32], py[32];
  uint8_t kpx[32], kpy[32];  // [k]P, by OpenSSL: what the multiplications must give
  Inputs() {
    EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_sm2);
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM *a = BN_new(), *b = BN_new(), *x = BN_new(), *y = BN_new();
    BN_rand_range(a, EC_GROUP_get0_order(g));
    BN_rand_range(b, EC_GROUP_get0_order(g));
    EC_POINT* P = EC_POINT_new(g);
    EC_POINT_mul(g, P, b, nullptr, nullptr, ctx);
    EC_POINT_get_affine_coordinates(g, P, x, y, ctx);
    BN_bn2binpad(a, k, 32);
    BN_bn2binpad(x, px, 32);
    BN_bn2binpad(y, py, 32);
    EC_POINT* R = EC_POINT_new(g);
    EC_POINT_mul(g, R, nullptr, P, a, ctx);
    EC_POINT_get_affine_coordinates(g, R, x, y, ctx);
    BN_bn2binpad(x, kpx, 32);
    BN_bn2binpad(y, kpy, 32);
    EC_POINT_free(R);
    EC_POINT_free(P);
    BN_free(a);
    BN_free(b);
    BN_free(x);
    BN_free(y);
    BN_CTX_free(ctx);
    EC_GROUP_free(g);
  }
};

// The inputs as OpenSSL's numbers and point on its SM2 group, freed at the end of a benchmark.
struct OpenSSLInputs {
  Inputs in;
  EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_sm2);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* k = BN_bin2bn(in.k, 32, nullptr);
  BIGNUM* x = BN_bin2bn(in.px, 32, nullptr);
  BIGNUM* y = BN_bin2bn(in.py, 32, nullptr);
  EC_POINT* P = EC_POINT_new(g);
  OpenSSLInputs() { EC_POINT_set_affine_coordinates(g, P, x, y, ctx); }
  ~OpenSSLInputs() {
    EC_POINT_free(P);
    BN_free(k);
    BN_free(x);
    BN_free(y);
    BN_CTX_free(ctx);
    EC_GROUP_free(g);
  }
  OpenSSLInputs(const OpenSSLInputs&) = delete;
  OpenSSLInputs& operator=(const OpenSSLInputs&) = delete;
};

// Includes, like every SM2 call of the system, reading the curve and the Montgomery set-up.
void BM_SM2_ScalarMultiply_kvx(benchmark::State& state) {
  Inputs in;
  uint8_t ox[32], oy[32];
  kvxsm2::Curve curve = kvxsm2::sm2Curve();
  for (auto _ : state) {
    const bool ok = kvxsm2::multiply(curve, in.k, in.px, in.py, ox, oy);
    benchmark::DoNotOptimize(ox);
    if (!kvxbench::check(state, ok && std::memcmp(ox, in.kpx, 32) == 0 && std::memcmp(oy, in.kpy, 32) == 0,
                         "the product differs from OpenSSL's"))
      break;
  }
}
BENCHMARK(BM_SM2_ScalarMultiply_kvx);

void BM_SM2_ScalarMultiply_OpenSSL(benchmark::State& state) {
  OpenSSLInputs o;
  EC_GROUP* g = o.g;
  BN_CTX* ctx = o.ctx;
  BIGNUM* k = o.k;
  EC_POINT* P = o.P;
  EC_POINT* R = EC_POINT_new(g);
  uint8_t out[65];
  for (auto _ : state) {
    const int ok = EC_POINT_mul(g, R, nullptr, P, k, ctx);
    // The affine result, as the other side gives it.
    const size_t n = EC_POINT_point2oct(g, R, POINT_CONVERSION_UNCOMPRESSED, out, sizeof out, ctx);
    benchmark::DoNotOptimize(out);
    if (!kvxbench::check(state, ok == 1 && n == 65 && std::memcmp(out + 1, o.in.kpx, 32) == 0, "no product")) break;
  }
  EC_POINT_free(R);
}
BENCHMARK(BM_SM2_ScalarMultiply_OpenSSL);

// Steps A4 to A10 with K, S1 and SA: three point checks, two scalar multiplications, the user
// hashes and the derivation.
void BM_SM2_KeyExchange_kvx(benchmark::State& state) {
  const uint8_t sealKey[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  kvxsm2::Curve curve = kvxsm2::sm2Curve();
  auto dA = randomBytes(32), rA = randomBytes(32), dB = randomBytes(32), rB = randomBytes(32);
  for (auto* v : {&dA, &rA, &dB, &rB}) (*v)[0] &= 0x7F;  // below n
  uint8_t xA[32], yA[32], x1[32], y1[32], xB[32], yB[32], x2[32], y2[32], sealed[32];
  kvxsm2::multiply(curve, dA.data(), nullptr, nullptr, xA, yA);
  kvxsm2::multiply(curve, dB.data(), nullptr, nullptr, xB, yB);
  kvxsm2::multiply(curve, rB.data(), nullptr, nullptr, x2, y2);
  kvxsm2::generateTempKey(curve, sealKey, rA.data(), x1, y1, sealed);
  const uint8_t ida[] = "client@kvx", idb[] = "1234567812345678";
  uint8_t K[32], S1[32], SA[32];
  for (auto _ : state) {
    int ok = kvxsm2::keyExchange(curve, sealKey, x1, 32, y1, 32, xA, 32, yA, 32, dA.data(), 32, xB, 32, yB, 32, ida, 10,
                                 idb, 16, x2, 32, y2, 32, sealed, 32, 32, K, S1, SA);
    benchmark::DoNotOptimize(K);
    if (!kvxbench::check(state, ok, "exchange failed")) break;
  }
}
BENCHMARK(BM_SM2_KeyExchange_kvx);

// The same work done with OpenSSL's building blocks: two scalar multiplications with an addition,
// point checks, and the SM3 hashes of the user hashes, the derivation and S1 and SA.
void BM_SM2_KeyExchange_OpenSSLEquivalent(benchmark::State& state) {
  OpenSSLInputs o;
  EC_GROUP* g = o.g;
  BN_CTX* ctx = o.ctx;
  BIGNUM* k = o.k;
  EC_POINT* P = o.P;
  EC_POINT* V = EC_POINT_new(g);
  EC_POINT* U = EC_POINT_new(g);
  std::vector<uint8_t> z(210, 1), kdf(132, 2), inner(224, 3), outer(65, 4);
  uint8_t out[65], h[32];
  unsigned len;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(EC_POINT_is_on_curve(g, P, ctx));
    int ok = EC_POINT_mul(g, V, nullptr, P, k, ctx);
    ok &= EC_POINT_add(g, V, V, P, ctx);
    ok &= EC_POINT_mul(g, U, nullptr, V, k, ctx);
    ok &= EC_POINT_point2oct(g, U, POINT_CONVERSION_UNCOMPRESSED, out, sizeof out, ctx) == 65;
    for (int i = 0; i < 2; ++i) EVP_Digest(z.data(), z.size(), h, &len, EVP_sm3(), nullptr);
    EVP_Digest(kdf.data(), kdf.size(), h, &len, EVP_sm3(), nullptr);
    EVP_Digest(inner.data(), inner.size(), h, &len, EVP_sm3(), nullptr);
    for (int i = 0; i < 2; ++i) EVP_Digest(outer.data(), outer.size(), h, &len, EVP_sm3(), nullptr);
    benchmark::DoNotOptimize(h);
    if (!kvxbench::check(state, ok == 1 && len == 32, "the equivalent work failed")) break;
  }
  EC_POINT_free(V);
  EC_POINT_free(U);
}
BENCHMARK(BM_SM2_KeyExchange_OpenSSLEquivalent);

}  // namespace
