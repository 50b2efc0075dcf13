#include <benchmark/benchmark.h>

#include "security/Cipher.h"
#include "security/Digest.h"

static void BM_Sha256(benchmark::State& state) {
  const sec::Bytes data(static_cast<size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sec::digest(sec::DigestAlgorithm::SHA256, data.data(), data.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(4096)->Arg(1 << 20);

static void BM_Md5(benchmark::State& state) {
  const sec::Bytes data(static_cast<size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sec::digest(sec::DigestAlgorithm::MD5, data.data(), data.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(1 << 20);

static void BM_AesCbcEncrypt(benchmark::State& state) {
  const sec::Bytes key(static_cast<size_t>(state.range(1)), 0x11);
  const sec::Bytes data(static_cast<size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    auto r = sec::encrypt(sec::CipherAlgorithm::AES, key, data);
    benchmark::DoNotOptimize(r.data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AesCbcEncrypt)->Args({64, 32})->Args({4096, 32})->Args({1 << 20, 32})->Args({1 << 20, 16});

static void BM_AesCbcDecrypt(benchmark::State& state) {
  const sec::Bytes key(32, 0x11);
  const auto enc = sec::encrypt(sec::CipherAlgorithm::AES, key,
                                sec::Bytes(static_cast<size_t>(state.range(0)), 0x5a));
  for (auto _ : state) {
    auto r = sec::decrypt(sec::CipherAlgorithm::AES, key, enc.data);
    benchmark::DoNotOptimize(r.data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AesCbcDecrypt)->Arg(4096)->Arg(1 << 20);

static void BM_DesEcbEncrypt(benchmark::State& state) {
  const sec::Bytes key(8, 0x11);
  const sec::Bytes data(static_cast<size_t>(state.range(0)), 0x5a);
  sec::CipherOptions ecb;
  ecb.mode = sec::CipherMode::ECB;
  for (auto _ : state) {
    auto r = sec::encrypt(sec::CipherAlgorithm::DES, key, data, ecb);
    benchmark::DoNotOptimize(r.data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DesEcbEncrypt)->Arg(64)->Arg(4096);
