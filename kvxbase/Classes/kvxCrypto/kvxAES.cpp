/*
 * Runs AES on one buffer at a time, in place, in ECB, CBC and several feedback modes. The field,
 * S-box and round tables are derived from one another at compile time, so their order of
 * definition matters. Initialisation fills the context with the round counts, feedback register
 * and both key schedules; each encrypt or decrypt call then picks its path from the stored mode
 * and, outside ECB, updates the register. Calls on one context must therefore follow the order of
 * the data, and a reset starts a new message under the same key.
 */
#include "kvxAES.h"

#include <string.h>  // explicit_bzero

#include <array>
#include <cstring>

namespace {

// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x + 1; logarithms to the base 3.
struct GfTables {
  // Zero has no logarithm; log[0] just stays 0, so users of the table must handle a zero operand
  // themselves.
  std::array<uint8_t, 256> log{};
  std::array<uint8_t, 256> exp{};
};

// Multiplies by x: a bit shifted out of the top is reduced by XOR with 0x1B, so 0x80 becomes 0x1B.
constexpr uint8_t xtime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

constexpr GfTables makeGf() {
  GfTables t;
  uint8_t x = 1;
  // The powers of 3 run through all 255 nonzero bytes before repeating, so this loop fills every
  // logarithm except that of 0.
  for (int i = 0; i < 255; ++i) {
    t.exp[i] = x;
    t.log[x] = static_cast<uint8_t>(i);
    x = static_cast<uint8_t>(x ^ xtime(x));  // x * 3
  }
  t.exp[255] = t.exp[0];
  return t;
}
constexpr GfTables kGf = makeGf();

// Adds logarithms modulo 255. For 3 * 2 they are 1 and 25, and exp[26] is 6.
constexpr uint8_t gmul(uint8_t a, uint8_t b) {
  if (!a || !b) return 0;
  return kGf.exp[(kGf.log[a] + kGf.log[b]) % 255];
}

constexpr uint8_t rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

struct SBoxes {
  std::array<uint8_t, 256> fwd{};
  std::array<uint8_t, 256> inv{};
};

constexpr SBoxes makeSBoxes() {
  SBoxes s;
  for (int i = 0; i < 256; ++i) {
    // The inverse of a has logarithm 255 - log a. For 1 that is 255, which the modulo brings back
    // to 0. Zero has no inverse and is mapped to 0, giving S-box entry 0x63.
    uint8_t b = i ? kGf.exp[(255 - kGf.log[i]) % 255] : 0;  // multiplicative inverse
    uint8_t v = static_cast<uint8_t>(b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63);
    s.fwd[i] = v;
    s.inv[v] = static_cast<uint8_t>(i);
  }
  return s;
}
constexpr SBoxes kS = makeSBoxes();

// n must be 1 to 31, which is why the table builders handle k = 0 separately.
constexpr uint32_t rotl32(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

using Table = std::array<std::array<uint32_t, 256>, 4>;

// Little-endian words: byte 0 of a column in the low bits.
constexpr Table makeForward() {
  Table t{};
  for (int i = 0; i < 256; ++i) {
    uint8_t s = kS.fwd[i];
    // Merges the S-box and MixColumns for one byte of row 0; table k is the same word rotated for
    // row k. For i = 0 the S-box gives 0x63, so the word is 0xA56363C6 and table 1 holds
    // 0x6363C6A5.
    uint32_t w = uint32_t{gmul(s, 2)} | uint32_t{s} << 8 | uint32_t{s} << 16 | uint32_t{gmul(s, 3)} << 24;
    for (int k = 0; k < 4; ++k) t[k][i] = k ? rotl32(w, 8 * k) : w;
  }
  return t;
}

constexpr Table makeInverse() {
  Table t{};
  for (int i = 0; i < 256; ++i) {
    uint8_t s = kS.inv[i];
    uint32_t w = uint32_t{gmul(s, 14)} | uint32_t{gmul(s, 9)} << 8 | uint32_t{gmul(s, 13)} << 16 |
                 uint32_t{gmul(s, 11)} << 24;
    for (int k = 0; k < 4; ++k) t[k][i] = k ? rotl32(w, 8 * k) : w;
  }
  return t;
}

constexpr Table kTe = makeForward();
constexpr Table kTd = makeInverse();
// Ten entries are enough: a 16-byte key uses the most, with i reaching 40 and 40 / 4 - 1 being
// index 9.
constexpr uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

static_assert(kS.fwd[0x00] == 0x63 && kS.fwd[0x53] == 0xED && kS.inv[0x63] == 0x00);

inline uint32_t aesLoad32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void store32(uint8_t* p, uint32_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
  p[2] = static_cast<uint8_t>(w >> 16);
  p[3] = static_cast<uint8_t>(w >> 24);
}
inline uint8_t b(uint32_t w, int k) { return static_cast<uint8_t>(w >> (8 * k)); }

uint32_t subWord(uint32_t w) {
  return uint32_t{kS.fwd[b(w, 0)]} | uint32_t{kS.fwd[b(w, 1)]} << 8 | uint32_t{kS.fwd[b(w, 2)]} << 16 |
         uint32_t{kS.fwd[b(w, 3)]} << 24;
}

// Works on a bare key word. The kTd tables can't be applied directly here, since they also include
// the inverse S-box.
uint32_t invMixColumn(uint32_t w) {
  uint8_t a[4] = {b(w, 0), b(w, 1), b(w, 2), b(w, 3)};
  uint8_t o[4];
  for (int r = 0; r < 4; ++r)
    o[r] = static_cast<uint8_t>(gmul(a[r], 14) ^ gmul(a[(r + 1) & 3], 11) ^ gmul(a[(r + 2) & 3], 13) ^
                                gmul(a[(r + 3) & 3], 9));
  return aesLoad32(o);
}

// Reads Nk and Nr from the context, so they must be set beforehand.
void expandKey(KvxAES* ctx, const uint8_t* key) {
  const int nk = ctx->Nk, total = 4 * (ctx->Nr + 1);
  for (int i = 0; i < nk; ++i) ctx->ek[i] = aesLoad32(key + 4 * i);
  for (int i = nk; i < total; ++i) {
    uint32_t t = ctx->ek[i - 1];
    if (i % nk == 0) {
      t = subWord((t >> 8) | (t << 24)) ^ kRcon[i / nk - 1];  // RotWord toward the low end
    } else if (nk == 8 && i % nk == 4) {
      t = subWord(t);
    }
    ctx->ek[i] = ctx->ek[i - nk] ^ t;
  }
  // Equivalent inverse cipher: round keys in reverse, InvMixColumns on the inner ones.
  for (int r = 0; r <= ctx->Nr; ++r)
    for (int c = 0; c < 4; ++c) {
      // The decryption tables mix a column before the round key is added, so inner keys must be
      // mixed as well. The first and last keys meet unmixed data and are only moved: with 10
      // rounds, dk[0..3] is ek[40..43].
      uint32_t w = ctx->ek[4 * (ctx->Nr - r) + c];
      ctx->dk[4 * r + c] = (r == 0 || r == ctx->Nr) ? w : invMixColumn(w);
    }
}

// Both directions run the same rounds over their own tables; a column takes its bytes from the
// columns after it going forward and from those before it going back.
template <bool Inverse>
void cryptBlock(const uint32_t* rk, int nr, uint8_t* blk) {
  const Table& T = Inverse ? kTd : kTe;
  const std::array<uint8_t, 256>& S = Inverse ? kS.inv : kS.fwd;
  // Indices wrap modulo 4, so a step of 3 is a step back by one.
  constexpr int d = Inverse ? 3 : 1;
  uint32_t s[4] = {aesLoad32(blk) ^ rk[0], aesLoad32(blk + 4) ^ rk[1], aesLoad32(blk + 8) ^ rk[2],
                   aesLoad32(blk + 12) ^ rk[3]};
  auto round = [&](int i) {
    return T[0][b(s[i], 0)] ^ T[1][b(s[(i + d) & 3], 1)] ^ T[2][b(s[(i + 2 * d) & 3], 2)] ^
           T[3][b(s[(i + 3 * d) & 3], 3)] ^ rk[i];
  };
  for (int r = 1; r < nr; ++r) {
    rk += 4;
    // Each new column reads bytes from all four old ones, so all are computed before s is
    // overwritten.
    uint32_t t0 = round(0), t1 = round(1), t2 = round(2), t3 = round(3);
    s[0] = t0, s[1] = t1, s[2] = t2, s[3] = t3;
  }
  rk += 4;
  // The final round has no column mixing and so uses the plain S-box instead of the merged tables.
  auto last = [&](int i) {
    return (uint32_t{S[b(s[i], 0)]} | uint32_t{S[b(s[(i + d) & 3], 1)]} << 8 |
            uint32_t{S[b(s[(i + 2 * d) & 3], 2)]} << 16 | uint32_t{S[b(s[(i + 3 * d) & 3], 3)]} << 24) ^
           rk[i];
  };
  store32(blk, last(0));
  store32(blk + 4, last(1));
  store32(blk + 8, last(2));
  store32(blk + 12, last(3));
  s[0] = s[1] = s[2] = s[3] = 0;
}

void encryptBlock(const KvxAES* ctx, uint8_t* blk) { cryptBlock<false>(ctx->ek, ctx->Nr, blk); }
void decryptBlock(const KvxAES* ctx, uint8_t* blk) { cryptBlock<true>(ctx->dk, ctx->Nr, blk); }

enum class Kind { None, Ecb, Cbc, Cfb, Fb, Ofb };

// Derives the segment size from the mode number: 2, 3 and 5 give 1, 2 and 4 bytes, as do 10, 11
// and 13, while 14 to 29 reach 16. An unlisted mode gives 0 and Kind::None, for which run leaves
// the buffer unchanged.
Kind kindOf(int mode, int* seg) {
  switch (mode) {
    case 0: *seg = 16; return Kind::Ecb;
    case 1: *seg = 16; return Kind::Cbc;
    case 2: case 3: case 5: *seg = mode - 1; return Kind::Cfb;
    case 10: case 11: case 13: *seg = mode - 9; return Kind::Fb;
    case 14: case 15: case 17: case 21: case 29: *seg = mode - 13; return Kind::Ofb;
    default: *seg = 0; return Kind::None;
  }
}

// Shared by both directions of the CFB-type modes.
uint32_t feedback(KvxAES* ctx, uint8_t* buf, int s, bool encrypt, bool variant) {
  uint32_t shifted = 0;
  for (int j = 0; j < s; ++j) shifted = shifted << 8 | ctx->reg[j];
  uint8_t t[16];
  std::memcpy(t, ctx->reg, 16);
  encryptBlock(ctx, t);
  std::memmove(ctx->reg, ctx->reg + s, static_cast<size_t>(16 - s));
  for (int j = 0; j < s; ++j) {
    uint8_t cipher;
    if (encrypt) {
      buf[j] ^= t[j];
      cipher = buf[j];
    } else {
      // The ciphertext has to be saved before the XOR replaces it with plaintext, as the register
      // needs it.
      cipher = buf[j];
      buf[j] ^= t[j];
    }
    ctx->reg[16 - s + j] = variant ? static_cast<uint8_t>(cipher ^ t[16 - s + j]) : cipher;
  }
  std::memset(t, 0, sizeof t);
  return shifted;
}

uint32_t run(KvxAES* ctx, uint8_t* buf, bool encrypt) {
  if (!ctx || !buf) return 0;
  int s = 0;
  switch (kindOf(ctx->mode, &s)) {
    case Kind::Ecb:
      encrypt ? encryptBlock(ctx, buf) : decryptBlock(ctx, buf);
      return 0;
    case Kind::Cbc:
      if (encrypt) {
        for (int j = 0; j < 16; ++j) buf[j] ^= ctx->reg[j];
        encryptBlock(ctx, buf);
        std::memcpy(ctx->reg, buf, 16);
      } else {
        uint8_t old[16];
        // Decryption overwrites buf, so its ciphertext goes into the register first, and the
        // previous register value is kept for the XOR afterwards.
        std::memcpy(old, ctx->reg, 16);
        std::memcpy(ctx->reg, buf, 16);
        decryptBlock(ctx, buf);
        for (int j = 0; j < 16; ++j) buf[j] ^= old[j];
        std::memset(old, 0, sizeof old);
      }
      return 0;
    case Kind::Cfb:
      return feedback(ctx, buf, s, encrypt, false);
    case Kind::Fb:
      return feedback(ctx, buf, s, encrypt, true);
    case Kind::Ofb:
      // The whole encrypted register feeds the next call even when fewer than 16 bytes are used.
      // Both directions are the same operation.
      encryptBlock(ctx, ctx->reg);
      for (int j = 0; j < s; ++j) buf[j] ^= ctx->reg[j];
      return 0;
    case Kind::None:
      break;
  }
  return 0;
}

}  // namespace

int kvxAESInit(KvxAES* ctx, int mode, int keyBytes, const uint8_t* key, const uint8_t* iv) {
  // A refused call returns before writing anything to the context.
  if (!ctx || !key || (keyBytes != 16 && keyBytes != 24 && keyBytes != 32)) return 0;
  ctx->Nk = keyBytes / 4;
  // Gives 10, 12 or 14 rounds for 16, 24 or 32 key bytes.
  ctx->Nr = ctx->Nk + 6;
  kvxAESReset(ctx, mode, iv);
  expandKey(ctx, key);
  return 1;
}

// Leaves the key schedules alone. With a null iv the register starts as zeros; otherwise 16 bytes
// are read from iv, except in ECB mode.
void kvxAESReset(KvxAES* ctx, int mode, const uint8_t* iv) {
  if (!ctx) return;
  ctx->mode = mode;
  std::memset(ctx->reg, 0, sizeof ctx->reg);
  if (mode != kvxAES_ECB && iv) std::memcpy(ctx->reg, iv, 16);
}

uint32_t kvxAESEncrypt(KvxAES* ctx, uint8_t* buf) { return run(ctx, buf, true); }
uint32_t kvxAESDecrypt(KvxAES* ctx, uint8_t* buf) { return run(ctx, buf, false); }

void kvxAESEnd(KvxAES* ctx) {
  if (!ctx) return;
  explicit_bzero(ctx->ek, sizeof ctx->ek);
  explicit_bzero(ctx->dk, sizeof ctx->dk);
  explicit_bzero(ctx->reg, sizeof ctx->reg);
}

int kvxAESSegmentBytes(int mode) {
  int s = 0;
  kindOf(mode, &s);
  return s;
}

void kvxPad16(ns::Data& buffer) {
  // Ranges from 1 to 16: 5 bytes get eleven bytes of value 11, and a full 16-byte buffer gets
  // another 16, so there is always padding to remove.
  const size_t n = 16 - buffer.size() % 16;
  buffer.insert(buffer.end(), n, static_cast<uint8_t>(n));
}

bool kvxUnpad16(uint8_t* buffer, size_t* outLength, size_t length) {
  if (!buffer || !outLength || length == 0) return false;
  const size_t n = buffer[length - 1];
  // The check against length keeps length - n from wrapping below zero in the loop. On failure
  // neither the buffer nor outLength is changed.
  if (n < 1 || n > 16 || n > length) return false;
  for (size_t i = length - n; i < length; ++i)
    if (buffer[i] != n) return false;
  // Removed padding is cleared in place; for 16 bytes ending in eleven 11s, bytes 5 to 15 become
  // zero and the length reported is 5.
  std::memset(buffer + length - n, 0, n);
  *outLength = length - n;
  return true;
}
