#include "KvxSM2Point.h"

#include <string.h>

#include <cstring>

namespace {

using sm2pU64 = uint64_t;
using sm2pU128 = unsigned __int128;

// A field element in Montgomery form (x R mod p, R = 2^256), least significant word first.
struct sm2pFe {
  sm2pU64 w[4];
};
struct sm2pPoint {
  sm2pFe x, y, z;  // Jacobian: (x / z^2, y / z^3)
};

// p = 2^256 - 2^224 - 2^96 + 2^64 - 1. Its lowest word is all ones, so -1/p mod 2^64 is 1.
constexpr sm2pU64 kSm2pP[4] = {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFF00000000ull, 0xFFFFFFFFFFFFFFFFull,
                               0xFFFFFFFEFFFFFFFFull};
// The group order, big-endian.
constexpr uint8_t kSm2pN[32] = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x72, 0x03, 0xDF, 0x6B, 0x21, 0xC6,
                                0x05, 0x2B, 0x53, 0xBB, 0xF4, 0x09, 0x39, 0xD5, 0x41, 0x23};
constexpr uint8_t kSm2pB[32] = {0x28, 0xE9, 0xFA, 0x9E, 0x9D, 0x9F, 0x5E, 0x34, 0x4D, 0x5A, 0x9E,
                                0x4B, 0xCF, 0x65, 0x09, 0xA7, 0xF3, 0x97, 0x89, 0xF5, 0x15, 0xAB,
                                0x8F, 0x92, 0xDD, 0xBC, 0xBD, 0x41, 0x4D, 0x94, 0x0E, 0x93};
constexpr uint8_t kSm2pGx[32] = {0x32, 0xC4, 0xAE, 0x2C, 0x1F, 0x19, 0x81, 0x19, 0x5F, 0x99, 0x04,
                                 0x46, 0x6A, 0x39, 0xC9, 0x94, 0x8F, 0xE3, 0x0B, 0xBF, 0xF2, 0x66,
                                 0x0B, 0xE1, 0x71, 0x5A, 0x45, 0x89, 0x33, 0x4C, 0x74, 0xC7};
constexpr uint8_t kSm2pGy[32] = {0xBC, 0x37, 0x36, 0xA2, 0xF4, 0xF6, 0x77, 0x9C, 0x59, 0xBD, 0xCE,
                                 0xE3, 0x6B, 0x69, 0x21, 0x53, 0xD0, 0xA9, 0x87, 0x7C, 0xC6, 0x2A,
                                 0x47, 0x40, 0x02, 0xDF, 0x32, 0xE5, 0x21, 0x39, 0xF0, 0xA0};

// All ones when v is 0, else 0.
inline sm2pU64 sm2pZeroMask(sm2pU64 v) { return ((v | (0 - v)) >> 63) - 1; }

// r = (t4 t3 t2 t1 t0) - p when that is not negative, else the low four words.
inline void sm2pReduceOnce(sm2pFe& r, sm2pU64 t0, sm2pU64 t1, sm2pU64 t2, sm2pU64 t3, sm2pU64 t4) {
  sm2pU128 d = static_cast<sm2pU128>(t0) - kSm2pP[0];
  const sm2pU64 d0 = static_cast<sm2pU64>(d);
  d = static_cast<sm2pU128>(t1) - kSm2pP[1] - static_cast<sm2pU64>(d >> 127);
  const sm2pU64 d1 = static_cast<sm2pU64>(d);
  d = static_cast<sm2pU128>(t2) - kSm2pP[2] - static_cast<sm2pU64>(d >> 127);
  const sm2pU64 d2 = static_cast<sm2pU64>(d);
  d = static_cast<sm2pU128>(t3) - kSm2pP[3] - static_cast<sm2pU64>(d >> 127);
  const sm2pU64 d3 = static_cast<sm2pU64>(d);
  d = static_cast<sm2pU128>(t4) - static_cast<sm2pU64>(d >> 127);
  // Keep t when the subtraction borrowed past t4.
  const sm2pU64 keep = 0 - static_cast<sm2pU64>(d >> 127);
  r.w[0] = (t0 & keep) | (d0 & ~keep);
  r.w[1] = (t1 & keep) | (d1 & ~keep);
  r.w[2] = (t2 & keep) | (d2 & ~keep);
  r.w[3] = (t3 & keep) | (d3 & ~keep);
}

// a b / R mod p (word-by-word Montgomery multiplication).
void sm2pMul(sm2pFe& r, const sm2pFe& a, const sm2pFe& b) {
  sm2pU64 t0 = 0, t1 = 0, t2 = 0, t3 = 0, t4 = 0;
  for (int i = 0; i < 4; ++i) {
    const sm2pU64 bi = b.w[i];
    sm2pU128 c = static_cast<sm2pU128>(a.w[0]) * bi + t0;
    t0 = static_cast<sm2pU64>(c);
    c = static_cast<sm2pU128>(a.w[1]) * bi + t1 + static_cast<sm2pU64>(c >> 64);
    t1 = static_cast<sm2pU64>(c);
    c = static_cast<sm2pU128>(a.w[2]) * bi + t2 + static_cast<sm2pU64>(c >> 64);
    t2 = static_cast<sm2pU64>(c);
    c = static_cast<sm2pU128>(a.w[3]) * bi + t3 + static_cast<sm2pU64>(c >> 64);
    t3 = static_cast<sm2pU64>(c);
    sm2pU128 s = static_cast<sm2pU128>(t4) + static_cast<sm2pU64>(c >> 64);
    t4 = static_cast<sm2pU64>(s);
    const sm2pU64 t5 = static_cast<sm2pU64>(s >> 64);
    // m = t0; t + m p is divisible by 2^64.
    const sm2pU64 m = t0;
    c = static_cast<sm2pU128>(m) * kSm2pP[0] + t0;
    c = static_cast<sm2pU128>(m) * kSm2pP[1] + t1 + static_cast<sm2pU64>(c >> 64);
    t0 = static_cast<sm2pU64>(c);
    c = static_cast<sm2pU128>(m) * kSm2pP[2] + t2 + static_cast<sm2pU64>(c >> 64);
    t1 = static_cast<sm2pU64>(c);
    c = static_cast<sm2pU128>(m) * kSm2pP[3] + t3 + static_cast<sm2pU64>(c >> 64);
    t2 = static_cast<sm2pU64>(c);
    s = static_cast<sm2pU128>(t4) + static_cast<sm2pU64>(c >> 64);
    t3 = static_cast<sm2pU64>(s);
    t4 = t5 + static_cast<sm2pU64>(s >> 64);
  }
  sm2pReduceOnce(r, t0, t1, t2, t3, t4);
}

inline void sm2pSqr(sm2pFe& r, const sm2pFe& a) { sm2pMul(r, a, a); }

void sm2pAdd(sm2pFe& r, const sm2pFe& a, const sm2pFe& b) {
  sm2pU128 c = static_cast<sm2pU128>(a.w[0]) + b.w[0];
  const sm2pU64 t0 = static_cast<sm2pU64>(c);
  c = static_cast<sm2pU128>(a.w[1]) + b.w[1] + static_cast<sm2pU64>(c >> 64);
  const sm2pU64 t1 = static_cast<sm2pU64>(c);
  c = static_cast<sm2pU128>(a.w[2]) + b.w[2] + static_cast<sm2pU64>(c >> 64);
  const sm2pU64 t2 = static_cast<sm2pU64>(c);
  c = static_cast<sm2pU128>(a.w[3]) + b.w[3] + static_cast<sm2pU64>(c >> 64);
  const sm2pU64 t3 = static_cast<sm2pU64>(c);
  sm2pReduceOnce(r, t0, t1, t2, t3, static_cast<sm2pU64>(c >> 64));
}

void sm2pSub(sm2pFe& r, const sm2pFe& a, const sm2pFe& b) {
  sm2pU128 d = static_cast<sm2pU128>(a.w[0]) - b.w[0];
  sm2pU64 t[4];
  t[0] = static_cast<sm2pU64>(d);
  for (int i = 1; i < 4; ++i) {
    d = static_cast<sm2pU128>(a.w[i]) - b.w[i] - static_cast<sm2pU64>(d >> 127);
    t[i] = static_cast<sm2pU64>(d);
  }
  // Add p back when it borrowed.
  const sm2pU64 mask = 0 - static_cast<sm2pU64>(d >> 127);
  sm2pU128 c = 0;
  for (int i = 0; i < 4; ++i) {
    c = static_cast<sm2pU128>(t[i]) + (kSm2pP[i] & mask) + static_cast<sm2pU64>(c >> 64);
    r.w[i] = static_cast<sm2pU64>(c);
  }
}

// r = mask ? a : b, for a mask of all ones or zero.
inline void sm2pSelect(sm2pFe& r, sm2pU64 mask, const sm2pFe& a, const sm2pFe& b) {
  for (int i = 0; i < 4; ++i) r.w[i] = (a.w[i] & mask) | (b.w[i] & ~mask);
}
inline void sm2pSelect(sm2pPoint& r, sm2pU64 mask, const sm2pPoint& a, const sm2pPoint& b) {
  sm2pSelect(r.x, mask, a.x, b.x);
  sm2pSelect(r.y, mask, a.y, b.y);
  sm2pSelect(r.z, mask, a.z, b.z);
}

bool sm2pEqual(const sm2pFe& a, const sm2pFe& b) {
  sm2pU64 d = 0;
  for (int i = 0; i < 4; ++i) d |= a.w[i] ^ b.w[i];
  return d == 0;
}

// Big-endian bytes to words; false when the value is not below p.
bool sm2pFromBytes(sm2pFe& r, const uint8_t* b) {
  for (int i = 0; i < 4; ++i) {
    sm2pU64 v = 0;
    for (int j = 0; j < 8; ++j) v = v << 8 | b[(3 - i) * 8 + j];
    r.w[i] = v;
  }
  for (int i = 3; i >= 0; --i) {
    if (r.w[i] != kSm2pP[i]) return r.w[i] < kSm2pP[i];
  }
  return false;
}
void sm2pToBytes(uint8_t* b, const sm2pFe& a) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) b[(3 - i) * 8 + j] = static_cast<uint8_t>(a.w[i] >> (56 - 8 * j));
}

struct sm2pConstants {
  sm2pFe r2;   // R^2 mod p: into Montgomery form
  sm2pFe one;  // R mod p
  sm2pFe b;    // the curve's b
  sm2pPoint g;
};

const sm2pConstants& sm2pK() {
  static const sm2pConstants k = [] {
    sm2pConstants c{};
    // R mod p = 2^224 + 2^96 - 2^64 + 1.
    c.one.w[0] = 1, c.one.w[1] = 0x00000000FFFFFFFFull, c.one.w[2] = 0, c.one.w[3] = 0x0000000100000000ull;
    // R^2 mod p by doubling R mod p 256 times.
    c.r2 = c.one;
    for (int i = 0; i < 256; ++i) sm2pAdd(c.r2, c.r2, c.r2);
    sm2pFe v;
    sm2pFromBytes(v, kSm2pB);
    sm2pMul(c.b, v, c.r2);
    sm2pFromBytes(v, kSm2pGx);
    sm2pMul(c.g.x, v, c.r2);
    sm2pFromBytes(v, kSm2pGy);
    sm2pMul(c.g.y, v, c.r2);
    c.g.z = c.one;
    return c;
  }();
  return k;
}

// a^(p - 2): the inverse of a non-zero element (the exponent is public: plain square and
// multiply over its bits).
void sm2pInvert(sm2pFe& r, const sm2pFe& a) {
  // p - 2, most significant word first.
  constexpr sm2pU64 e[4] = {0xFFFFFFFEFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFF00000000ull,
                            0xFFFFFFFFFFFFFFFDull};
  sm2pFe x = sm2pK().one;
  for (int i = 0; i < 4; ++i)
    for (int bit = 63; bit >= 0; --bit) {
      sm2pSqr(x, x);
      if ((e[i] >> bit) & 1) sm2pMul(x, x, a);
    }
  r = x;
}

// 2P with a = -3 (3M + 5S).
void sm2pDouble(sm2pPoint& r, const sm2pPoint& p) {
  sm2pFe delta, gamma, beta, alpha, t0, t1;
  sm2pSqr(delta, p.z);
  sm2pSqr(gamma, p.y);
  sm2pMul(beta, p.x, gamma);
  sm2pSub(t0, p.x, delta);
  sm2pAdd(t1, p.x, delta);
  sm2pMul(alpha, t0, t1);
  sm2pAdd(t0, alpha, alpha);
  sm2pAdd(alpha, t0, alpha);  // 3 (x - delta)(x + delta)
  // z3 = (y + z)^2 - gamma - delta
  sm2pAdd(t0, p.y, p.z);
  sm2pSqr(t0, t0);
  sm2pSub(t0, t0, gamma);
  sm2pSub(r.z, t0, delta);
  // x3 = alpha^2 - 8 beta
  sm2pAdd(beta, beta, beta);
  sm2pAdd(beta, beta, beta);  // 4 beta
  sm2pSqr(t0, alpha);
  sm2pAdd(t1, beta, beta);
  sm2pSub(r.x, t0, t1);
  // y3 = alpha (4 beta - x3) - 8 gamma^2
  sm2pSub(t0, beta, r.x);
  sm2pMul(t0, alpha, t0);
  sm2pSqr(gamma, gamma);
  sm2pAdd(gamma, gamma, gamma);
  sm2pAdd(gamma, gamma, gamma);
  sm2pAdd(gamma, gamma, gamma);
  sm2pSub(r.y, t0, gamma);
}

// P + Q for P != +-Q, neither at infinity (11M + 5S).
void sm2pAddPoints(sm2pPoint& r, const sm2pPoint& p, const sm2pPoint& q) {
  sm2pFe z1z1, z2z2, u1, u2, s1, s2, h, i, j, rr, v, t;
  sm2pSqr(z1z1, p.z);
  sm2pSqr(z2z2, q.z);
  sm2pMul(u1, p.x, z2z2);
  sm2pMul(u2, q.x, z1z1);
  sm2pMul(s1, p.y, q.z);
  sm2pMul(s1, s1, z2z2);
  sm2pMul(s2, q.y, p.z);
  sm2pMul(s2, s2, z1z1);
  sm2pSub(h, u2, u1);
  sm2pAdd(i, h, h);
  sm2pSqr(i, i);
  sm2pMul(j, h, i);
  sm2pSub(rr, s2, s1);
  sm2pAdd(rr, rr, rr);
  sm2pMul(v, u1, i);
  // x3 = r^2 - J - 2V
  sm2pSqr(t, rr);
  sm2pSub(t, t, j);
  sm2pSub(t, t, v);
  sm2pSub(t, t, v);
  // z3 = ((z1 + z2)^2 - z1z1 - z2z2) H
  sm2pFe z;
  sm2pAdd(z, p.z, q.z);
  sm2pSqr(z, z);
  sm2pSub(z, z, z1z1);
  sm2pSub(z, z, z2z2);
  sm2pMul(r.z, z, h);
  // y3 = r (V - x3) - 2 S1 J
  sm2pSub(v, v, t);
  sm2pMul(v, rr, v);
  sm2pMul(s1, s1, j);
  sm2pAdd(s1, s1, s1);
  sm2pSub(r.y, v, s1);
  r.x = t;
}

// The entry of the table at index d, reading every entry.
void sm2pLookup(sm2pPoint& r, const sm2pPoint* table, unsigned d) {
  r = table[0];
  for (unsigned i = 1; i < 16; ++i) sm2pSelect(r, sm2pZeroMask(static_cast<sm2pU64>(i ^ d)), table[i], r);
}

}  // namespace

namespace kvxsm2 {

bool multiplyOnSM2Curve(const uint8_t* k, const uint8_t* px, const uint8_t* py, uint8_t* outX,
                        uint8_t* outY) {
  std::memset(outX, 0, 32);
  std::memset(outY, 0, 32);
  // 1 <= k <= n - 1, without branches on the scalar's bytes.
  unsigned any = 0, borrow = 0;
  for (int i = 31; i >= 0; --i) {
    any |= k[i];
    borrow = (static_cast<unsigned>(k[i]) - kSm2pN[i] - borrow) >> 31;
  }
  if (any == 0 || borrow == 0) return false;

  const sm2pConstants& c = sm2pK();
  sm2pPoint p;
  if (px) {
    sm2pFe x, y;
    if (!py || !sm2pFromBytes(x, px) || !sm2pFromBytes(y, py)) return false;
    sm2pMul(p.x, x, c.r2);
    sm2pMul(p.y, y, c.r2);
    p.z = c.one;
    // y^2 = x^3 - 3x + b
    sm2pFe lhs, rhs, t;
    sm2pSqr(lhs, p.y);
    sm2pSqr(rhs, p.x);
    sm2pMul(rhs, rhs, p.x);
    sm2pAdd(t, p.x, p.x);
    sm2pAdd(t, t, p.x);
    sm2pSub(rhs, rhs, t);
    sm2pAdd(rhs, rhs, c.b);
    if (!sm2pEqual(lhs, rhs)) return false;
  } else {
    p = c.g;
  }

  // table[i] = [i]P for 1..15; table[0] holds P as a stand-in that is never used.
  sm2pPoint table[16];
  table[0] = table[1] = p;
  sm2pDouble(table[2], p);
  for (int i = 3; i < 16; ++i) sm2pAddPoints(table[i], table[i - 1], p);

  // Four bits at a time from the top. For k below n the running point is [m]P with 16m
  // below n, so it never meets the table's point or its negative: the only special cases
  // are the point at infinity before the first non-zero digit and a zero digit, both
  // taken by selection.
  sm2pPoint r = p, q, sum;
  sm2pU64 atInfinity = ~sm2pU64{0};
  for (int nibble = 0; nibble < 64; ++nibble) {
    if (nibble) {
      for (int d = 0; d < 4; ++d) sm2pDouble(r, r);
    }
    const unsigned digit = (k[nibble / 2] >> (nibble % 2 ? 0 : 4)) & 0x0F;
    sm2pLookup(q, table, digit);
    sm2pAddPoints(sum, r, q);
    const sm2pU64 zeroDigit = sm2pZeroMask(digit);
    sm2pSelect(sum, zeroDigit, r, sum);
    sm2pSelect(r, atInfinity, q, sum);
    atInfinity &= zeroDigit;
  }

  sm2pFe zi, zi2, x, y;
  sm2pInvert(zi, r.z);
  sm2pSqr(zi2, zi);
  sm2pMul(x, r.x, zi2);
  sm2pMul(y, r.y, zi2);
  sm2pMul(y, y, zi);
  // Out of Montgomery form: times 1.
  sm2pFe plainOne{{1, 0, 0, 0}};
  sm2pMul(x, x, plainOne);
  sm2pMul(y, y, plainOne);
  sm2pToBytes(outX, x);
  sm2pToBytes(outY, y);
  explicit_bzero(table, sizeof table);
  explicit_bzero(&r, sizeof r);
  explicit_bzero(&q, sizeof q);
  explicit_bzero(&sum, sizeof sum);
  return true;
}

}  // namespace kvxsm2
