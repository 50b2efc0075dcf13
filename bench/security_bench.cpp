// The platform's digests and ciphers on libcrypto: each round's output checked against
// libcrypto's own one-shot answer for the same input (digests) or its length and the way
// back (ciphers).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "kvxBenchCheck.h"
#include "security/Cipher.h"
#include "security/Digest.h"

namespace {

// The buffer starts at the largest digest size libcrypto knows and is cut to the length
// `EVP_Digest` reports: 32 bytes for SHA-256, 16 for MD5.
sec::Bytes opensslDigest(const EVP_MD* md, const sec::Bytes& data) {
  sec::Bytes out(EVP_MAX_MD_SIZE);
  unsigned n = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &n, md, nullptr);
  out.resize(n);
  return out;
}

// `alg` and `md` must name the same algorithm, or the first round stops the run. The expected
// digest is computed once, before the timing starts.
void digest(benchmark::State& state, sec::DigestAlgorithm alg, const EVP_MD* md) {
  const sec::Bytes data(static_cast<size_t>(state.range(0)), 0x5a);
  const sec::Bytes want = opensslDigest(md, data);
  for (auto _ : state) {
    const sec::Bytes d = sec::digest(alg, data.data(), data.size());
    benchmark::DoNotOptimize(d.data());
    // This comparison is timed too, but it covers at most 32 bytes whatever the input size.
    if (!kvxbench::check(state, d == want, "the digest differs from libcrypto's")) break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha256(benchmark::State& state) { digest(state, sec::DigestAlgorithm::SHA256, EVP_sha256()); }
BENCHMARK(BM_Sha256)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Md5(benchmark::State& state) { digest(state, sec::DigestAlgorithm::MD5, EVP_md5()); }
BENCHMARK(BM_Md5)->Arg(64)->Arg(1 << 20);

// Padded to whole blocks of `block` bytes (PKCS#7 always adds at least one byte).
size_t padded(size_t n, size_t block) { return (n / block + 1) * block; }

// The first argument is the input size and the second the key length in bytes: 32 selects AES-256,
// 16 AES-128. Each round must reproduce the first cipher text, which holds only while the default
// options give the same output for the same key and input.
void BM_AesCbcEncrypt(benchmark::State& state) {
  const sec::Bytes key(static_cast<size_t>(state.range(1)), 0x11);
  const sec::Bytes data(static_cast<size_t>(state.range(0)), 0x5a);
  const auto first = sec::encrypt(sec::CipherAlgorithm::AES, key, data);
  for (auto _ : state) {
    auto r = sec::encrypt(sec::CipherAlgorithm::AES, key, data);
    benchmark::DoNotOptimize(r.data.data());
    // A 64-byte input is already whole blocks, so padding adds one more: (64 / 16 + 1) * 16 = 80
    // bytes. The comparison with the first cipher text lies inside the timed loop and grows with
    // the input.
    if (!kvxbench::check(state, r.ok() && r.data.size() == padded(data.size(), 16) && r.data == first.data,
                         "the cipher text is not the padded input's"))
      break;
  }
  // One decryption outside the timing is enough: every round that passed gave these same bytes, so
  // the way back holds for them as well.
  const auto back = sec::decrypt(sec::CipherAlgorithm::AES, key, first.data);
  kvxbench::check(state, back.ok() && back.data == data, "the cipher text does not decrypt to the input");
  // Throughput counts the input bytes, without the padding.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AesCbcEncrypt)->Args({64, 32})->Args({4096, 32})->Args({1 << 20, 32})->Args({1 << 20, 16});

// Encryption happens once before the loop, so the rounds time decryption and the comparison with
// the plain text. The key is 32 bytes at both sizes.
void BM_AesCbcDecrypt(benchmark::State& state) {
  const sec::Bytes key(32, 0x11);
  const sec::Bytes plain(static_cast<size_t>(state.range(0)), 0x5a);
  const auto enc = sec::encrypt(sec::CipherAlgorithm::AES, key, plain);
  for (auto _ : state) {
    auto r = sec::decrypt(sec::CipherAlgorithm::AES, key, enc.data);
    benchmark::DoNotOptimize(r.data.data());
    if (!kvxbench::check(state, r.ok() && r.data == plain, "the input did not come back")) break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_AesCbcDecrypt)->Arg(4096)->Arg(1 << 20);

// DES takes an 8-byte key and works on 8-byte blocks, so 64 bytes of input become 72 and 4096
// become 4104. ECB uses no IV, so equal inputs give equal cipher texts.
void BM_DesEcbEncrypt(benchmark::State& state) {
  const sec::Bytes key(8, 0x11);
  const sec::Bytes data(static_cast<size_t>(state.range(0)), 0x5a);
  sec::CipherOptions ecb;
  ecb.mode = sec::CipherMode::ECB;
  const auto first = sec::encrypt(sec::CipherAlgorithm::DES, key, data, ecb);
  for (auto _ : state) {
    auto r = sec::encrypt(sec::CipherAlgorithm::DES, key, data, ecb);
    benchmark::DoNotOptimize(r.data.data());
    if (!kvxbench::check(state, r.ok() && r.data.size() == padded(data.size(), 8) && r.data == first.data,
                         "the cipher text is not the padded input's"))
      break;
  }
  // The way back needs the same options as the encryption; leaving out `ecb` would fall back to
  // the default mode.
  const auto back = sec::decrypt(sec::CipherAlgorithm::DES, key, first.data, ecb);
  kvxbench::check(state, back.ok() && back.data == data, "the cipher text does not decrypt to the input");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DesEcbEncrypt)->Arg(64)->Arg(4096);

}  // namespace
