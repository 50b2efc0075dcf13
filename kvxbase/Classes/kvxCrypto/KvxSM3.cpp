/*
 * Hashes a byte buffer held wholly in memory and builds two SM2 helpers on that hash. A hash call
 * owns one context on its stack and takes it through set-up, absorbing and finishing in that
 * order, so nothing is shared between calls. The user hash and the key derivation each lay out
 * their input in a heap buffer and pass it to the same public hash function. Their return codes
 * differ: the user hash gives 0 for success, the key derivation gives 1.
 */
#include "KvxSM3.h"

#include <string.h>

#include <cstdlib>
#include <cstring>

#include "KvxSM2Curve.h"

namespace {

constexpr uint32_t kIV[8] = {0x7380166F, 0x4914B2B9, 0x172442D7, 0xDA8A0600,
                             0xA96F30BC, 0x163138AA, 0xE38DEE4D, 0xB0FB0E4E};

inline uint32_t rotl(uint32_t x, unsigned n) {
  // A shift by 32 is undefined for a 32-bit word, so a count of 0 takes the branch without shifts.
  n &= 31;
  return n ? (x << n) | (x >> (32 - n)) : x;
}
inline uint32_t P0(uint32_t x) { return x ^ rotl(x, 9) ^ rotl(x, 17); }
inline uint32_t P1(uint32_t x) { return x ^ rotl(x, 15) ^ rotl(x, 23); }
inline uint32_t load32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Holds each round's constant already rotated by the round number modulo 32, worked out at compile
// time. Round 33, for example, uses the second base rotated left by 1.
struct RoundConstants {
  uint32_t t[64];
  constexpr RoundConstants() : t{} {
    for (unsigned j = 0; j < 64; ++j) {
      uint32_t base = j < 16 ? 0x79CC4519u : 0x7A879D8Au;
      unsigned n = j % 32;
      t[j] = n ? (base << n) | (base >> (32 - n)) : base;
    }
  }
};
constexpr RoundConstants kT;

// One round with the state words renamed instead of moved: the next round takes
// (D, A, B, C, H, E, F, G).
#define KVX_SM3_ROUND(A, B, C, D, E, F, G, H, j, FF, GG)         \
  do {                                                           \
    if ((j) >= 12) {                                             \
      const int e = (j) + 4;                                     \
      W[e] = P1(W[e - 16] ^ W[e - 9] ^ rotl(W[e - 3], 15)) ^     \
             rotl(W[e - 13], 7) ^ W[e - 6];                      \
    }                                                            \
    uint32_t a12 = rotl(A, 12);                                  \
    uint32_t ss1 = rotl(a12 + E + kT.t[j], 7);                   \
    uint32_t ss2 = ss1 ^ a12;                                    \
    uint32_t tt1 = FF(A, B, C) + D + ss2 + (W[j] ^ W[(j) + 4]);  \
    uint32_t tt2 = GG(E, F, G) + H + ss1 + W[j];                 \
    B = rotl(B, 9);                                              \
    F = rotl(F, 19);                                             \
    D = tt1;                                                     \
    H = P0(tt2);                                                 \
  } while (0)
#define KVX_SM3_F0(x, y, z) ((x) ^ (y) ^ (z))
#define KVX_SM3_FF1(x, y, z) (((x) & (y)) | ((x) & (z)) | ((y) & (z)))
// Picks the bit of y where x is 1 and the bit of z where x is 0, with one operation fewer than the
// and/or form.
#define KVX_SM3_GG1(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
// The renaming repeats every four rounds, so after eight each letter again stands for its own
// state word. That lets compress chain these groups and fold A to H back into V in plain order.
#define KVX_SM3_EIGHT(j, FF, GG)                              \
  KVX_SM3_ROUND(A, B, C, D, E, F, G, H, (j), FF, GG);         \
  KVX_SM3_ROUND(D, A, B, C, H, E, F, G, (j) + 1, FF, GG);     \
  KVX_SM3_ROUND(C, D, A, B, G, H, E, F, (j) + 2, FF, GG);     \
  KVX_SM3_ROUND(B, C, D, A, F, G, H, E, (j) + 3, FF, GG);     \
  KVX_SM3_ROUND(A, B, C, D, E, F, G, H, (j) + 4, FF, GG);     \
  KVX_SM3_ROUND(D, A, B, C, H, E, F, G, (j) + 5, FF, GG);     \
  KVX_SM3_ROUND(C, D, A, B, G, H, E, F, (j) + 6, FF, GG);     \
  KVX_SM3_ROUND(B, C, D, A, F, G, H, E, (j) + 7, FF, GG)

// Compresses one block given as 16 words into the state. The message expansion runs inside
// the rounds (word j + 4 before round j) so that both overlap; the expanded words are
// message data, not key material, and are not wiped per block.
void compress(uint32_t* V, const uint32_t* block) {
  // Round j reads W[j] and W[j + 4], so the last round, 63, needs W[67]. Words 16 to 67 are filled
  // from round 12 on, each just before its first use.
  uint32_t W[68];
  for (int j = 0; j < 16; ++j) W[j] = block[j];
  uint32_t A = V[0], B = V[1], C = V[2], D = V[3], E = V[4], F = V[5], G = V[6], H = V[7];
  KVX_SM3_EIGHT(0, KVX_SM3_F0, KVX_SM3_F0);
  KVX_SM3_EIGHT(8, KVX_SM3_F0, KVX_SM3_F0);
  KVX_SM3_EIGHT(16, KVX_SM3_FF1, KVX_SM3_GG1);
  KVX_SM3_EIGHT(24, KVX_SM3_FF1, KVX_SM3_GG1);
  KVX_SM3_EIGHT(32, KVX_SM3_FF1, KVX_SM3_GG1);
  KVX_SM3_EIGHT(40, KVX_SM3_FF1, KVX_SM3_GG1);
  KVX_SM3_EIGHT(48, KVX_SM3_FF1, KVX_SM3_GG1);
  KVX_SM3_EIGHT(56, KVX_SM3_FF1, KVX_SM3_GG1);
  V[0] ^= A;
  V[1] ^= B;
  V[2] ^= C;
  V[3] ^= D;
  V[4] ^= E;
  V[5] ^= F;
  V[6] ^= G;
  V[7] ^= H;
}

// The zeroed w[26] means that nothing has been absorbed yet, which is distinct from an absorbed
// empty message, where it is 1.
void sm3Init(KvxSM3Context* c) {
  std::memset(c, 0, sizeof(*c));
  std::memcpy(c->w, kIV, sizeof(kIV));
}

// Absorbs the whole message: compresses every full block and leaves the rest, with
// its 0x80 marker, pending.
void sm3Absorb(KvxSM3Context* c, const uint8_t* data, uint32_t length) {
  // Widened before the multiplication, because a 32-bit length times 8 can need 35 bits.
  uint64_t bits = static_cast<uint64_t>(length) * 8;
  c->w[8] = static_cast<uint32_t>(bits);
  c->w[9] = static_cast<uint32_t>(bits >> 32);
  uint32_t* block = c->w + 10;
  uint32_t full = length / 64;
  for (uint32_t b = 0; b < full; ++b) {
    const uint8_t* p = data + 64 * b;
    for (int j = 0; j < 16; ++j) block[j] = load32(p + 4 * j);
    compress(c->w, block);
  }
  uint32_t rest = length % 64;
  // Clearing the whole block first lets the tail be ORed in byte by byte and leaves zeros as
  // padding after the marker.
  std::memset(block, 0, 64);
  const uint8_t* p = data + 64 * full;
  for (uint32_t i = 0; i < rest; ++i) block[i / 4] |= uint32_t(p[i]) << (24 - 8 * (i % 4));
  // The marker goes right after the last message byte, in big-endian position. For "abc", rest is
  // 3, so block[0] becomes 0x61626380 and w[26] becomes 4.
  block[rest / 4] |= 0x80u << (24 - 8 * (rest % 4));
  c->w[26] = rest + 1;
}

void sm3Finish(KvxSM3Context* c, uint8_t* out) {
  uint32_t* block = c->w + 10;
  uint32_t pending = c->w[26] ? c->w[26] - 1 : 0;
  if (!c->w[26]) {
    std::memset(block, 0, 64);
    block[0] = 0x80000000u;
  } else if (pending > 55) {
    // The bit length takes bytes 56 to 63. With 55 pending bytes the marker sits at byte 55 and
    // everything fits; with 56 it would lie under the length, so this block is compressed as it is
    // and the length goes into a fresh zero block.
    compress(c->w, block);
    std::memset(block, 0, 64);
  }
  block[14] = c->w[9];
  block[15] = c->w[8];
  compress(c->w, block);
  for (int i = 0; i < 8; ++i) {
    out[4 * i] = static_cast<uint8_t>(c->w[i] >> 24);
    out[4 * i + 1] = static_cast<uint8_t>(c->w[i] >> 16);
    out[4 * i + 2] = static_cast<uint8_t>(c->w[i] >> 8);
    out[4 * i + 3] = static_cast<uint8_t>(c->w[i]);
  }
}

}  // namespace

// A null out is handed back with nothing computed, and null data counts as the empty message
// whatever the length says. The digest is written only after all input has been read, so out may
// overlap data.
uint8_t* kvxSM3Hash(const uint8_t* data, uint32_t length, uint8_t* out) {
  if (!out) return out;
  if (!data) length = 0;
  KvxSM3Context c;
  sm3Init(&c);
  sm3Absorb(&c, data, length);
  sm3Finish(&c, out);
  // The context is dead after this point, so a plain memset could be optimised away.
  explicit_bzero(&c, sizeof(c));
  return out;
}

int kvxSM2UserHashOnCurve(const uint8_t* curveTable, const uint8_t* id, int idLen,
                          const uint8_t* x, int xLen, const uint8_t* y, int yLen, uint8_t* out) {
  // ENTL holds the identity's length in bits in two bytes.
  if (!curveTable || !out || xLen > 32 || yLen > 32 || xLen < 0 || yLen < 0 || idLen < 0 ||
      idLen > 8191 || (idLen > 0 && !id) || (xLen > 0 && !x) || (yLen > 0 && !y)) {
    return -1;
  }
  // 194 is 2 bytes of ENTL, 128 of curve table and 32 for each coordinate. The 8191 limit on idLen
  // keeps the bit count at 65528 or less, which fits two bytes.
  const size_t size = static_cast<size_t>(idLen) + 194;
  auto* buf = static_cast<uint8_t*>(std::calloc(1, size));
  if (!buf) return -1;
  const uint32_t bits = static_cast<uint32_t>(idLen) * 8;
  buf[0] = static_cast<uint8_t>(bits >> 8);
  buf[1] = static_cast<uint8_t>(bits);
  if (idLen) std::memcpy(buf + 2, id, static_cast<size_t>(idLen));
  uint8_t* p = buf + 2 + idLen;
  std::memcpy(p, curveTable, 128);
  p += 128;
  // Coordinates are right-aligned in their 32-byte fields, and the zeros from calloc supply the
  // missing leading bytes. A 31-byte x starts at p + 1.
  if (xLen) std::memcpy(p + (32 - xLen), x, static_cast<size_t>(xLen));
  p += 32;
  if (yLen) std::memcpy(p + (32 - yLen), y, static_cast<size_t>(yLen));
  kvxSM3Hash(buf, static_cast<uint32_t>(size), out);
  std::free(buf);
  return 0;
}

int kvxSM2UserHash(const uint8_t* id, int idLen, const uint8_t* x, int xLen, const uint8_t* y,
                   int yLen, uint8_t* out) {
  return kvxSM2UserHashOnCurve(kvxSM2CurveTable, id, idLen, x, xLen, y, yLen, out);
}

int kvxSM3KDF(const uint8_t* z, int zLen, int kLen, uint8_t* out) {
  // Nothing requested counts as success, and this is decided before the pointers are looked at, so
  // they may be null here.
  if (kLen <= 0) return 1;
  if (zLen < 0 || (zLen > 0 && !z) || !out) return 0;
  const size_t size = static_cast<size_t>(zLen) + 4;
  auto* buf = static_cast<uint8_t*>(std::malloc(size));
  if (!buf) return 0;
  // z is copied once and only the four counter bytes behind it change between rounds. The copy
  // also means that out may overlap z.
  if (zLen) std::memcpy(buf, z, static_cast<size_t>(zLen));
  // The counter starts at 1 and is appended big-endian. For kLen 40, counter 1 gives 32 bytes and
  // counter 2 the remaining 8.
  uint32_t ct = 1;
  int done = 0;
  uint8_t digest[32];
  while (done < kLen) {
    buf[zLen] = static_cast<uint8_t>(ct >> 24);
    buf[zLen + 1] = static_cast<uint8_t>(ct >> 16);
    buf[zLen + 2] = static_cast<uint8_t>(ct >> 8);
    buf[zLen + 3] = static_cast<uint8_t>(ct);
    kvxSM3Hash(buf, static_cast<uint32_t>(size), digest);
    int take = kLen - done < 32 ? kLen - done : 32;
    std::memcpy(out + done, digest, static_cast<size_t>(take));
    done += take;
    ++ct;
  }
  explicit_bzero(digest, sizeof(digest));
  // Must come before the free, since the buffer holds a copy of z.
  explicit_bzero(buf, size);
  std::free(buf);
  return 1;
}
