// Throughput of the framework's own ciphers beside OpenSSL's on the same machine and inputs
// (read the ratios off the pairs), the 2013 body encoding and level-1 compression.
// OpenSSL's AES uses the processor's AES instructions where it has them; the framework's AES
// is table-driven, so compare with OPENSSL_ia32cap="~0x200000200000000" for like with like.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "kvxAES.h"
#include "kvxBenchCheck.h"
#include "kvxBodyCoder.h"
#include "kvxRC4Zlib.h"
#include "kvxSM4.h"

namespace {

// The Mersenne Twister gives the same bytes for the same seed, so two benchmarks that pass equal
// seeds work on equal data: seeds 1 and 2 give the ECB benchmarks one key and one plain text. A
// byte is the low 8 bits of one 32-bit draw.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// 1,048,576 bytes, a multiple of the 16-byte block, so the ECB runs need no padding.
constexpr size_t kMiB = 1u << 20;

// OpenSSL's ECB of `in` under the named cipher, without padding, in one pass: what the
// framework's rounds are compared with.
std::vector<uint8_t> opensslEcbOf(const char* name, const std::vector<uint8_t>& key, const uint8_t* in, size_t n,
                                  bool decrypt = false) {
  // One block of spare room for what an update may write beyond the input length; the resize below
  // cuts the vector to the length reported.
  std::vector<uint8_t> out(n + 16);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), nullptr, decrypt ? 0 : 1);
  // With padding on, decryption would hold back the last block for the final call, and 32 bytes in
  // would give 16 out. With it off, whole blocks come out of the update at once, so no final call
  // is made; n must therefore be a multiple of 16.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  // Stays 0 when the update fails without reporting a length. The result is then empty, which the
  // callers detect by its size before they compare bytes.
  int len = 0;
  EVP_CipherUpdate(ctx, out.data(), &len, in, static_cast<int>(n));
  out.resize(static_cast<size_t>(len));
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  return out;
}

void BM_SM4_ECB_kvx(benchmark::State& state) {
  auto key = randomBytes(16, 1);
  auto in = randomBytes(kMiB, 2);
  std::vector<uint8_t> out(kMiB);
  kvxSM4Context ctx;
  kvxSM4SetEncryptKey(&ctx, key.data());
  // Computed once, before the timed loop: the input is not changed and the output goes to a buffer
  // of its own, so one reference serves all rounds.
  const auto want = opensslEcbOf("SM4-ECB", key, in.data(), in.size());
  for (auto _ : state) {
    kvxSM4CryptECB(&ctx, in.size(), in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    // The size is tested first so that memcmp does not read past the end of a short reference.
    if (!kvxbench::check(state, want.size() == kMiB && std::memcmp(out.data(), want.data(), kMiB) == 0,
                         "the cipher text differs from OpenSSL's"))
      break;
  }
  // The library divides this total by the measured time to give bytes per second; 100 iterations
  // count as 104,857,600 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_SM4_ECB_kvx);

// The cipher and its key schedule are set up before the loop, as on the framework's side, so the
// rounds time the enciphering. ECB carries nothing from one block to the next, so the context can
// be used again without a new init. The 16-byte key fits both ciphers named by the callers.
void opensslEcb(benchmark::State& state, const char* name) {
  auto key = randomBytes(16, 1);
  auto in = randomBytes(kMiB, 2);
  std::vector<uint8_t> out(kMiB + 16);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  for (auto _ : state) {
    int n = 0;
    const int ok = EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    benchmark::DoNotOptimize(out.data());
    // Without padding the output is as long as the input, so a shorter count means that blocks
    // were held back or the call failed.
    if (!kvxbench::check(state, ok == 1 && n == static_cast<int>(kMiB), "nothing enciphered")) break;
  }
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}

void BM_SM4_ECB_openssl(benchmark::State& state) { opensslEcb(state, "SM4-ECB"); }
BENCHMARK(BM_SM4_ECB_openssl);

// In place, round after round: each round's first and last blocks are compared with
// OpenSSL's of what they held before it.
void aes128Ecb(benchmark::State& state, uint32_t (*crypt)(KvxAES*, uint8_t*), bool decrypt) {
  auto key = randomBytes(16, 1);
  auto buf = randomBytes(kMiB, 2);
  KvxAES ctx;
  // One context, set up once, serves whichever of the two directions the caller passes in as
  // crypt.
  kvxAESInit(&ctx, kvxAES_ECB, 16, key.data(), nullptr);
  for (auto _ : state) {
    uint8_t before[32];
    // The loop below overwrites buf, so the two blocks must be saved first. The last one starts at
    // 1,048,576 - 16 = 1,048,560.
    std::memcpy(before, buf.data(), 16);
    std::memcpy(before + 16, buf.data() + kMiB - 16, 16);
    // One call a block, 65,536 calls a round. The output of this round is the input of the next,
    // so the data differs from round to round and a reference made before the loop would not do.
    for (size_t off = 0; off < buf.size(); off += 16) crypt(&ctx, buf.data() + off);
    benchmark::DoNotOptimize(buf.data());
    // This runs inside the timed round, but on 2 blocks against the 65,536 just processed, so it
    // adds little to the measured time.
    const auto want = opensslEcbOf("AES-128-ECB", key, before, 32, decrypt);
    // ECB treats blocks independently, so the two saved blocks can lie side by side in the
    // reference: bytes 0 to 15 belong to the start of buf, bytes 16 to 31 to its end.
    const bool same = want.size() == 32 && std::memcmp(buf.data(), want.data(), 16) == 0 &&
                      std::memcmp(buf.data() + kMiB - 16, want.data() + 16, 16) == 0;
    if (!kvxbench::check(state, same, "the blocks differ from OpenSSL's")) break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}

// The flag must agree with the function passed, since it sets the direction of the OpenSSL
// reference.
void BM_AES128_ECB_kvx(benchmark::State& state) { aes128Ecb(state, kvxAESEncrypt, false); }
BENCHMARK(BM_AES128_ECB_kvx);

// Decryption runs its own round loop over the inverse tables.
void BM_AES128_ECB_kvx_decrypt(benchmark::State& state) { aes128Ecb(state, kvxAESDecrypt, true); }
BENCHMARK(BM_AES128_ECB_kvx_decrypt);

void BM_AES128_ECB_openssl(benchmark::State& state) { opensslEcb(state, "AES-128-ECB"); }
BENCHMARK(BM_AES128_ECB_openssl);

// The standard's million-iteration vector, checked once per run.
void BM_SM4_MillionIterationVector(benchmark::State& state) {
  // Used both as the key and as the first plain text.
  const uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                           0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  const uint8_t expect[16] = {0x59, 0x52, 0x98, 0xc7, 0xc6, 0xfd, 0x27, 0x1f,
                              0x04, 0x02, 0xf8, 0x04, 0xc3, 0x3d, 0x3f, 0x66};
  kvxSM4Context ctx;
  kvxSM4SetEncryptKey(&ctx, key);
  for (auto _ : state) {
    uint8_t block[16];
    std::memcpy(block, key, 16);
    // The block is enciphered in place, so each output is the next input and an error in one step
    // carries through to the final comparison.
    for (int i = 0; i < 1000000; ++i) kvxSM4CryptBlock(ctx.sk, block, block);
    if (!kvxbench::check(state, std::memcmp(block, expect, 16) == 0, "SM4 million-iteration vector differs")) break;
  }
}
// Pinned to one iteration, which is already a million block operations; otherwise the library
// would choose the number of repeats itself.
BENCHMARK(BM_SM4_MillionIterationVector)->Unit(benchmark::kMillisecond)->Iterations(1);

// Encodes and decodes with the same type, which must match for the body to come back. Both
// directions fall within one round, yet the round counts as 4096 bytes, so the throughput is that
// of the whole trip.
void bodyRoundTrip(benchmark::State& state, int type) {
  auto body = randomBytes(4096, 3);
  for (auto _ : state) {
    auto encoded = kvxencodeddata(body, type);
    auto decoded = kvxdecodeddata(encoded.data(), encoded.size(), type);
    benchmark::DoNotOptimize(decoded);
    // The decoded result is tested before it is dereferenced, so a failed decode ends the
    // benchmark with the error.
    if (!kvxbench::check(state, decoded && *decoded == body, "the body did not come back")) break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 4096));
}
void BM_Body2013_4KiB_stream(benchmark::State& state) { bodyRoundTrip(state, 0); }
void BM_Body2013_4KiB_sm4(benchmark::State& state) { bodyRoundTrip(state, 1); }
BENCHMARK(BM_Body2013_4KiB_stream);
BENCHMARK(BM_Body2013_4KiB_sm4);

// What the SM4 body costs at the least with OpenSSL: SM4-CBC both ways and the CRC-32.
void BM_Body2013_4KiB_sm4_opensslBaseline(benchmark::State& state) {
  // Seed 3, as in bodyRoundTrip, so both sides carry the same body.
  auto body = randomBytes(4096, 3);
  // Bytes 0 to 15 are the key and bytes 16 to 31 the initial vector.
  auto key = randomBytes(32, 4);
  // Padding adds a full block to a body that is already a multiple of 16, so the cipher text is
  // 4112 bytes. Decrypting that may need one block more, 4128, which is exactly this size.
  std::vector<uint8_t> enc(4096 + 32), dec(4096 + 32);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "SM4-CBC", nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    int n1 = 0, n2 = 0, m1 = 0, m2 = 0;
    // Repeated each round because the final call ends a message and CBC must start again from the
    // initial vector. The key set-up is thus part of the measured time.
    EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), key.data() + 16);
    EVP_EncryptUpdate(ctx, enc.data(), &n1, body.data(), 4096);
    // Appends the padding block after the n1 bytes already written: n1 is 4096 and n2 is 16.
    EVP_EncryptFinal_ex(ctx, enc.data() + n1, &n2);
    benchmark::DoNotOptimize(crc32(0, enc.data(), static_cast<uInt>(n1 + n2)));
    EVP_DecryptInit_ex(ctx, cipher, nullptr, key.data(), key.data() + 16);
    EVP_DecryptUpdate(ctx, dec.data(), &m1, enc.data(), n1 + n2);
    // Checks and removes the padding. The update kept back the last block, so m1 is 4096 and m2 is
    // 0.
    EVP_DecryptFinal_ex(ctx, dec.data() + m1, &m2);
    benchmark::DoNotOptimize(dec.data());
    if (!kvxbench::check(state, m1 + m2 == 4096 && std::memcmp(dec.data(), body.data(), 4096) == 0,
                         "the body did not come back"))
      break;
  }
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 4096));
}
BENCHMARK(BM_Body2013_4KiB_sm4_opensslBaseline);

void BM_ZlibCompressLevel1_64KiB(benchmark::State& state) {
  // Text-like input: field records repeat their names.
  std::vector<uint8_t> in;
  std::mt19937 rng(4);
  // A record is a name, six digits and a semicolon, such as 13 bytes for "price=". The loop may
  // run past 65,536 by part of a record, and the resize after it trims the input to the exact
  // size, perhaps in mid-record.
  while (in.size() < 65536) {
    const char* names[] = {"code=", "name=", "price=", "volume=", "time="};
    for (const char* c = names[rng() % 5]; *c; ++c) in.push_back(static_cast<uint8_t>(*c));
    for (int i = 0; i < 6; ++i) in.push_back(static_cast<uint8_t>('0' + rng() % 10));
    in.push_back(';');
  }
  in.resize(65536);
  std::vector<uint8_t> out(in.size());
  for (auto _ : state) {
    // Passed by address: it goes in as the room in the buffer and is read afterwards as the
    // compressed length. It is set anew each round, or the next call would be offered only the
    // previous result's size.
    size_t n = out.size();
    const bool ok = kvxZlibCompress(out.data(), &n, in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    if (!kvxbench::check(state, ok && n > 0 && n < in.size() / 2, "did not compress")) break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_ZlibCompressLevel1_64KiB);

}  // namespace
