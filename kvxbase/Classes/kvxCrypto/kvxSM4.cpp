#include "kvxSM4.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "kvxAES.h"
#include "kvxCipherSettings.h"

namespace {

constexpr uint8_t kSbox[256] = {
    0xd6, 0x90, 0xe9, 0xfe, 0xcc, 0xe1, 0x3d, 0xb7, 0x16, 0xb6, 0x14, 0xc2, 0x28, 0xfb, 0x2c, 0x05,
    0x2b, 0x67, 0x9a, 0x76, 0x2a, 0xbe, 0x04, 0xc3, 0xaa, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9c, 0x42, 0x50, 0xf4, 0x91, 0xef, 0x98, 0x7a, 0x33, 0x54, 0x0b, 0x43, 0xed, 0xcf, 0xac, 0x62,
    0xe4, 0xb3, 0x1c, 0xa9, 0xc9, 0x08, 0xe8, 0x95, 0x80, 0xdf, 0x94, 0xfa, 0x75, 0x8f, 0x3f, 0xa6,
    0x47, 0x07, 0xa7, 0xfc, 0xf3, 0x73, 0x17, 0xba, 0x83, 0x59, 0x3c, 0x19, 0xe6, 0x85, 0x4f, 0xa8,
    0x68, 0x6b, 0x81, 0xb2, 0x71, 0x64, 0xda, 0x8b, 0xf8, 0xeb, 0x0f, 0x4b, 0x70, 0x56, 0x9d, 0x35,
    0x1e, 0x24, 0x0e, 0x5e, 0x63, 0x58, 0xd1, 0xa2, 0x25, 0x22, 0x7c, 0x3b, 0x01, 0x21, 0x78, 0x87,
    0xd4, 0x00, 0x46, 0x57, 0x9f, 0xd3, 0x27, 0x52, 0x4c, 0x36, 0x02, 0xe7, 0xa0, 0xc4, 0xc8, 0x9e,
    0xea, 0xbf, 0x8a, 0xd2, 0x40, 0xc7, 0x38, 0xb5, 0xa3, 0xf7, 0xf2, 0xce, 0xf9, 0x61, 0x15, 0xa1,
    0xe0, 0xae, 0x5d, 0xa4, 0x9b, 0x34, 0x1a, 0x55, 0xad, 0x93, 0x32, 0x30, 0xf5, 0x8c, 0xb1, 0xe3,
    0x1d, 0xf6, 0xe2, 0x2e, 0x82, 0x66, 0xca, 0x60, 0xc0, 0x29, 0x23, 0xab, 0x0d, 0x53, 0x4e, 0x6f,
    0xd5, 0xdb, 0x37, 0x45, 0xde, 0xfd, 0x8e, 0x2f, 0x03, 0xff, 0x6a, 0x72, 0x6d, 0x6c, 0x5b, 0x51,
    0x8d, 0x1b, 0xaf, 0x92, 0xbb, 0xdd, 0xbc, 0x7f, 0x11, 0xd9, 0x5c, 0x41, 0x1f, 0x10, 0x5a, 0xd8,
    0x0a, 0xc1, 0x31, 0x88, 0xa5, 0xcd, 0x7b, 0xbd, 0x2d, 0x74, 0xd0, 0x12, 0xb8, 0xe5, 0xb4, 0xb0,
    0x89, 0x69, 0x97, 0x4a, 0x0c, 0x96, 0x77, 0x7e, 0x65, 0xb9, 0xf1, 0x09, 0xc5, 0x6e, 0xc6, 0x84,
    0x18, 0xf0, 0x7d, 0xec, 0x3a, 0xdc, 0x4d, 0x20, 0x79, 0xee, 0x5f, 0x3e, 0xd7, 0xcb, 0x39, 0x48,
};

constexpr bool isPermutation() {
  bool seen[256] = {};
  for (uint8_t v : kSbox) {
    if (seen[v]) return false;
    seen[v] = true;
  }
  return true;
}
static_assert(isPermutation());

constexpr uint32_t kFK[4] = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};

constexpr std::array<uint32_t, 32> makeCK() {
  std::array<uint32_t, 32> ck{};
  for (int i = 0; i < 32; ++i) {
    uint32_t w = 0;
    for (int j = 0; j < 4; ++j) w = w << 8 | static_cast<uint8_t>((4 * i + j) * 7);
    ck[i] = w;
  }
  return ck;
}
constexpr std::array<uint32_t, 32> kCK = makeCK();
static_assert(kCK[0] == 0x00070e15 && kCK[31] == 0x646b7279);

constexpr uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The round function's S-box and linear transform folded into four tables, one per byte.
using SM4Tables = std::array<std::array<uint32_t, 256>, 4>;
constexpr SM4Tables makeT() {
  SM4Tables t{};
  for (int i = 0; i < 256; ++i) {
    uint32_t s = kSbox[i];
    for (int k = 0; k < 4; ++k) {
      uint32_t b = s << (24 - 8 * k);
      t[k][i] = b ^ rotl(b, 2) ^ rotl(b, 10) ^ rotl(b, 18) ^ rotl(b, 24);
    }
  }
  return t;
}
constexpr SM4Tables kSM4T = makeT();

inline uint32_t roundT(uint32_t x) {
  return kSM4T[0][x >> 24] ^ kSM4T[1][(x >> 16) & 0xff] ^ kSM4T[2][(x >> 8) & 0xff] ^ kSM4T[3][x & 0xff];
}

inline uint32_t tauKey(uint32_t x) {
  uint32_t b = uint32_t{kSbox[x >> 24]} << 24 | uint32_t{kSbox[(x >> 16) & 0xff]} << 16 |
               uint32_t{kSbox[(x >> 8) & 0xff]} << 8 | kSbox[x & 0xff];
  return b ^ rotl(b, 13) ^ rotl(b, 23);
}

inline uint32_t loadBE(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
inline void storeBE(uint8_t* p, uint32_t w) {
  p[0] = static_cast<uint8_t>(w >> 24);
  p[1] = static_cast<uint8_t>(w >> 16);
  p[2] = static_cast<uint8_t>(w >> 8);
  p[3] = static_cast<uint8_t>(w);
}

// CBC in place over any whole number of blocks (the block function counts in int), keyed by the
// first 16 bytes of a 32-byte session key and starting from its last 16.
void cbcInPlace(const uint8_t* key, int mode, ns::Data& data) {
  uint8_t material[32];
  std::memcpy(material, key, 32);
  kvxSM4Context ctx;
  mode ? kvxSM4SetEncryptKey(&ctx, material) : kvxSM4SetDecryptKey(&ctx, material);
  constexpr size_t kChunk = size_t{1} << 20;
  for (size_t off = 0; off < data.size(); off += kChunk) {
    const size_t n = std::min(kChunk, data.size() - off);
    kvxSM4CryptCBC(&ctx, mode, static_cast<int>(n), material + 16, data.data() + off, data.data() + off);
  }
  explicit_bzero(material, sizeof material);
  explicit_bzero(&ctx, sizeof ctx);
}

std::optional<ns::Data> sessionEncrypt(const uint8_t* key, int keyLen, const ns::Data& data) {
  if (!key || keyLen != 32) return std::nullopt;
  // Room for the padding from the start: the copy is not made twice.
  ns::Data out;
  out.reserve(data.size() + 16 - data.size() % 16);
  out.assign(data.begin(), data.end());
  kvxPad16(out);
  cbcInPlace(key, 1, out);
  return out;
}

std::optional<ns::Data> sessionDecrypt(const uint8_t* key, int keyLen, const ns::Data& data) {
  if (!key || keyLen != 32) return std::nullopt;
  if (data.empty() || data.size() % 16) return std::nullopt;
  ns::Data out = data;
  cbcInPlace(key, 0, out);
  size_t plain = 0;
  if (!kvxUnpad16(out.data(), &plain, out.size())) return std::nullopt;
  out.resize(plain);
  return out;
}

using SessionCrypt = std::optional<ns::Data> (*)(const uint8_t*, int, const ns::Data&);

// With the handshake key (its copy wiped after use) or the first 32 bytes of the session key.
std::optional<ns::Data> withKey(SessionCrypt crypt, bool handshake, const ns::Data& data,
                                const ns::Data& sessionKey) {
  if (handshake) {
    ns::Data key = kvxSM4HandshakeKey();
    auto out = crypt(key.data(), static_cast<int>(key.size()), data);
    explicit_bzero(key.data(), key.size());
    return out;
  }
  if (sessionKey.size() < 32) return std::nullopt;
  return crypt(sessionKey.data(), 32, data);
}

}  // namespace

void kvxSM4KeySchedule(const uint8_t key[16], uint32_t rk[32]) {
  uint32_t k[4];
  for (int i = 0; i < 4; ++i) k[i] = loadBE(key + 4 * i) ^ kFK[i];
  for (int i = 0; i < 32; ++i) {
    uint32_t next = k[0] ^ tauKey(k[1] ^ k[2] ^ k[3] ^ kCK[i]);
    rk[i] = next;
    k[0] = k[1], k[1] = k[2], k[2] = k[3], k[3] = next;
  }
  explicit_bzero(k, sizeof k);
}

void kvxSM4SetEncryptKey(kvxSM4Context* ctx, const uint8_t key[16]) {
  ctx->mode = 1;
  kvxSM4KeySchedule(key, ctx->sk);
}

void kvxSM4SetDecryptKey(kvxSM4Context* ctx, const uint8_t key[16]) {
  ctx->mode = 0;
  kvxSM4KeySchedule(key, ctx->sk);
  for (int i = 0; i < 16; ++i) std::swap(ctx->sk[i], ctx->sk[31 - i]);
}

void kvxSM4CryptBlock(const uint32_t rk[32], const uint8_t in[16], uint8_t out[16]) {
  uint32_t x0 = loadBE(in), x1 = loadBE(in + 4), x2 = loadBE(in + 8), x3 = loadBE(in + 12);
  for (int i = 0; i < 32; i += 4) {
    x0 ^= roundT(x1 ^ x2 ^ x3 ^ rk[i]);
    x1 ^= roundT(x2 ^ x3 ^ x0 ^ rk[i + 1]);
    x2 ^= roundT(x3 ^ x0 ^ x1 ^ rk[i + 2]);
    x3 ^= roundT(x0 ^ x1 ^ x2 ^ rk[i + 3]);
  }
  storeBE(out, x3);
  storeBE(out + 4, x2);
  storeBE(out + 8, x1);
  storeBE(out + 12, x0);
}

bool kvxSM4CryptCBC(kvxSM4Context* ctx, int mode, int length, uint8_t iv[16], const uint8_t* in,
                    uint8_t* out) {
  if (!ctx || !iv || length < 0 || length % 16 || (length && (!in || !out))) return false;
  uint8_t block[16];
  for (int off = 0; off < length; off += 16) {
    if (mode) {
      for (int j = 0; j < 16; ++j) block[j] = static_cast<uint8_t>(in[off + j] ^ iv[j]);
      kvxSM4CryptBlock(ctx->sk, block, out + off);
      std::memcpy(iv, out + off, 16);
    } else {
      uint8_t saved[16];
      std::memcpy(saved, in + off, 16);
      kvxSM4CryptBlock(ctx->sk, saved, block);
      for (int j = 0; j < 16; ++j) out[off + j] = static_cast<uint8_t>(block[j] ^ iv[j]);
      std::memcpy(iv, saved, 16);
    }
  }
  explicit_bzero(block, sizeof block);
  return true;
}

bool kvxSM4CryptECB(const kvxSM4Context* ctx, size_t length, const uint8_t* in, uint8_t* out) {
  if (!ctx || length % 16 || (length && (!in || !out))) return false;
  for (size_t off = 0; off < length; off += 16) kvxSM4CryptBlock(ctx->sk, in + off, out + off);
  return true;
}

std::optional<ns::Data> kvxDataEncodedSM4(const uint8_t* key, int keyLen, const ns::Data& data) {
  return sessionEncrypt(key, keyLen, data);
}
std::optional<ns::Data> kvxDataDecodeSM4(const uint8_t* key, int keyLen, const ns::Data& data) {
  return sessionDecrypt(key, keyLen, data);
}
std::optional<ns::Data> kvxSM4CBCEncrypt(const uint8_t* key, int keyLen, const ns::Data& data) {
  return sessionEncrypt(key, keyLen, data);
}
std::optional<ns::Data> kvxSM4CBCDecrypt(const uint8_t* key, int keyLen, const ns::Data& data) {
  return sessionDecrypt(key, keyLen, data);
}

ns::Data kvxSM4HandshakeKey() { return kvxCurrentCipherSettings()->sm4HandshakeKey; }

std::optional<ns::Data> kvxEncodeSM4(const ns::Data& data, int keyType, const ns::Data& dataSecrectKey) {
  return withKey(sessionEncrypt, keyType == 1, data, dataSecrectKey);
}

std::optional<ns::Data> kvxDecodeSM4(const ns::Data& data, int currentStatus, const ns::Data& dataSecrectKey) {
  if (data.empty()) return std::nullopt;
  return withKey(sessionDecrypt, currentStatus == 0, data, dataSecrectKey);
}
