/*
 * Makes sealed temporary SM2 keys, runs the initiator's side of the SM2 key exchange and
 * multiplies points by scalars. Work done here on a curve takes the process lock, then opens a
 * Session that owns the arithmetic instance and the numbers and points made in it. The temporary
 * scalar r leaves generateTempKey encrypted with AES under the sealing key, and keyExchange
 * decrypts it again. Multiplication on the SM2 curve itself goes to multiplyOnSM2Curve before this
 * lock is taken.
 */
#include "KvxSM2.h"

#include <string.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "KvxBig.h"
#include "KvxEcPoint.h"
#include "KvxSM2Curve.h"
#include "KvxSM2Point.h"
#include "KvxSM3.h"
#include "kvxAES.h"
#include "kvxSM2Settings.h"

namespace {

// The arithmetic instance is process-wide: computations must not overlap.
std::mutex g_sm2Lock;

// One computation: its own instance with the curve set up, and every number and point it
// makes, all zeroed and released at the end.
class Session {
 public:
  // The instance comes first, as the numbers are made in it, and base 16 before the hex text is
  // read. c.hex must hold p, a, b, n, gx, gy in that order; the curve is set up last because it
  // needs three of them.
  explicit Session(const kvxsm2::Curve& c) {
    kvxBigInitInstance(20, 0);
    kvxBigSetIOBase(16);
    p = num();
    a = num();
    b = num();
    n = num();
    gx = num();
    gy = num();
    KvxBig* all[6] = {p, a, b, n, gx, gy};
    for (int i = 0; i < 6; ++i) kvxBigFromText(all[i], c.hex[i]);
    kvxEcInitCurve(a, b, p, kKvxEcProjective);
  }
  ~Session() {
    for (KvxEcPoint* P : points_) kvxEcPointFree(P);
    for (KvxBig* x : numbers_) kvxBigFree(x);
    kvxBigCloseInstance();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  KvxBig* num() {
    KvxBig* x = kvxBigNew(0);
    if (x) numbers_.push_back(x);
    return x;
  }
  KvxEcPoint* point() {
    KvxEcPoint* P = kvxEcPointNew();
    if (P) points_.push_back(P);
    return P;
  }
  bool ok() const { return kvxBigErrorCode() == 0; }
  // 1 <= x <= n - 1
  bool scalarInRange(const KvxBig* x) const {
    return ok() && x && kvxBigSign(x) > 0 && kvxBigBitLength(x) > 0 && kvxBigCompare(x, n) < 0;
  }
  // Reads a coordinate or scalar of at most 32 bytes.
  KvxBig* fromBytes(const uint8_t* bytes, int len) {
    // The number is recorded in numbers_ even when null is returned, so the destructor still frees
    // it. Length 0 passes the checks with or without a pointer.
    KvxBig* x = num();
    if (len < 0 || len > 32 || (len > 0 && !bytes)) return nullptr;
    kvxBigFromBytes(len, bytes, x);
    return ok() ? x : nullptr;
  }
  // A point from affine coordinates given as bytes; null when off the curve.
  KvxEcPoint* pointFrom(const uint8_t* x, int xLen, const uint8_t* y, int yLen) {
    KvxBig* bx = fromBytes(x, xLen);
    KvxBig* by = fromBytes(y, yLen);
    KvxEcPoint* P = point();
    if (!bx || !by || !P) return nullptr;
    return kvxEcPointSet(bx, by, 0, P) == 1 && ok() ? P : nullptr;
  }
  // Affine coordinates of P as 32 bytes each.
  bool get(KvxEcPoint* P, uint8_t* x, uint8_t* y) {
    KvxBig* bx = num();
    KvxBig* by = num();
    std::memset(x, 0, 32);
    std::memset(y, 0, 32);
    // Infinity has no affine coordinates, so the outputs stay zero. Otherwise both are written at
    // a fixed 32 bytes, with leading zeros where the number is shorter.
    if (kvxEcPointIsInfinity(P) || kvxEcPointGet(P, bx, by) < 0) return false;
    kvxBigToBytes(32, bx, x, true);
    kvxBigToBytes(32, by, y, true);
    return ok();
  }
  // x-bar = 2^w + (x mod 2^w) with w = 127, from the 32-byte x.
  KvxBig* xbar(const uint8_t* x32) {
    uint8_t low[16];
    std::memcpy(low, x32 + 16, 16);
    // Taking x mod 2^127 drops bit 127 and adding 2^127 sets it, so setting the bit does both: a
    // first byte of 0x12 becomes 0x92, and 0x92 stays as it is. x32 must be the full 32 bytes,
    // big-endian.
    low[0] |= 0x80;
    KvxBig* v = num();
    kvxBigFromBytes(16, low, v);
    return v;
  }

  KvxBig *p, *a, *b, *n, *gx, *gy;

 private:
  std::vector<KvxBig*> numbers_;
  std::vector<KvxEcPoint*> points_;
};

}  // namespace

namespace kvxsm2 {

Curve sm2Curve() { return Curve{kvxSM2CurveHex, kvxSM2CurveTable}; }

bool isSM2Curve(const Curve& curve) {
  // A pointer match saves the text comparison. That comparison is exact, so the same values in
  // another letter case count as another curve.
  if (curve.hex == kvxSM2CurveHex) return true;
  for (int i = 0; i < 6; ++i)
    if (!curve.hex || !curve.hex[i] || std::strcmp(curve.hex[i], kvxSM2CurveHex[i]) != 0) return false;
  return true;
}

// Works in place on independent 16-byte blocks and adds no padding; length 0 succeeds and changes
// nothing. key must hold 16 bytes.
bool sealBlocks(const uint8_t* key, uint8_t* buf, size_t len, bool seal) {
  if (!key || (len % 16) != 0 || (len && !buf)) return false;
  KvxAES ctx;
  if (!kvxAESInit(&ctx, kvxAES_ECB, 16, key, nullptr)) return false;
  for (size_t i = 0; i < len; i += 16) {
    if (seal) {
      kvxAESEncrypt(&ctx, buf + i);
    } else {
      kvxAESDecrypt(&ctx, buf + i);
    }
  }
  kvxAESEnd(&ctx);
  return true;
}

bool generateTempKey(const Curve& curve, const uint8_t* sealKey, const uint8_t* fixedR,
                     uint8_t* x, uint8_t* y, uint8_t* sealed) {
  if (!sealKey || !x || !y || !sealed) return false;
  std::lock_guard<std::mutex> lock(g_sm2Lock);
  std::memset(x, 0, 32);
  std::memset(y, 0, 32);
  std::memset(sealed, 0, 32);
  bool done = false;
  {
    Session s(curve);
    KvxEcPoint* G = s.point();
    KvxBig* r = s.num();
    KvxEcPoint* RA = s.point();
    if (G && r && RA && kvxEcPointSet(s.gx, s.gy, 0, G) == 1) {
      if (fixedR) {
        kvxBigFromBytes(32, fixedR, r);
      } else {
        // Draws from 0 to n - 1 and repeats on 0; the ok() test ends the loop when the arithmetic
        // has failed, where r might stay 0 for ever.
        do {
          kvxBigRandomBelow(s.n, r);
        } while (s.ok() && kvxBigBitLength(r) == 0);
      }
      if (s.scalarInRange(r)) {
        kvxEcPointMultiply(r, G, RA);
        uint8_t rbytes[32] = {};
        if (s.get(RA, x, y) && kvxBigToBytes(32, r, rbytes, true) == 32) {
          // r is copied in plain and then encrypted in place; if that fails, the block below
          // clears it along with x and y.
          std::memcpy(sealed, rbytes, 32);
          done = sealBlocks(sealKey, sealed, 32, true);
        }
        explicit_bzero(rbytes, sizeof rbytes);
      }
    }
  }
  if (!done) {
    std::memset(x, 0, 32);
    std::memset(y, 0, 32);
    std::memset(sealed, 0, 32);
  }
  return done;
}

// Returns 0 on failure. x1, y1 is A's own temporary point and x2, y2 the one from B; xA, yA enters
// only through the hash ZA. S1 and SA may be null, and K too when kLen is 0.
int keyExchange(const Curve& curve, const uint8_t* sealKey, const uint8_t* x1, int x1Len,
                const uint8_t* y1, int y1Len, const uint8_t* xA, int xALen, const uint8_t* yA,
                int yALen, const uint8_t* dA, int dALen, const uint8_t* xB, int xBLen,
                const uint8_t* yB, int yBLen, const uint8_t* IDA, int IDALen,
                const uint8_t* IDB, int IDBLen, const uint8_t* x2, int x2Len,
                const uint8_t* y2, int y2Len, const uint8_t* sealed, int sealedLen, int kLen,
                uint8_t* K, uint8_t* S1, uint8_t* SA) {
  if (!sealKey || kLen < 0 || (kLen > 0 && !K)) return 0;
  // Decryption needs whole blocks, and 256 is the size of work.
  if (!sealed || sealedLen < 16 || sealedLen > 256 || sealedLen % 16 != 0) return 0;
  if (dALen <= 0 || dALen > 32 || !dA) return 0;
  std::lock_guard<std::mutex> lock(g_sm2Lock);

  // Z = xU || yU || ZA || ZB; the last two first.
  uint8_t z[128];
  if (kvxSM2UserHashOnCurve(curve.table, IDA, IDALen, xA, xALen, yA, yALen, z + 64) != 0 ||
      kvxSM2UserHashOnCurve(curve.table, IDB, IDBLen, xB, xBLen, yB, yBLen, z + 96) != 0) {
    return 0;
  }
  int result = 0;
  uint8_t x1b[32], y1b[32], x2b[32], y2b[32];
  uint8_t work[256];
  {
    Session s(curve);
    KvxEcPoint* RA = s.pointFrom(x1, x1Len, y1, y1Len);
    KvxEcPoint* RB = s.pointFrom(x2, x2Len, y2, y2Len);
    KvxEcPoint* PB = s.pointFrom(xB, xBLen, yB, yBLen);
    KvxBig* d = s.fromBytes(dA, dALen);
    KvxBig* r = s.num();
    KvxBig* t = s.num();
    KvxEcPoint* V = s.point();
    KvxEcPoint* U = s.point();
    // get writes both temporary points at full width, so a coordinate passed as 31 bytes enters
    // xbar and the hashes with its leading zero.
    if (RA && RB && PB && d && r && t && V && U && s.scalarInRange(d) && s.get(RA, x1b, y1b) &&
        s.get(RB, x2b, y2b)) {
      KvxBig* xbar1 = s.xbar(x1b);
      KvxBig* xbar2 = s.xbar(x2b);
      // rA is unsealed only here; the caller's copy stays sealed.
      std::memcpy(work, sealed, static_cast<size_t>(sealedLen));
      bool unsealed = sealBlocks(sealKey, work, static_cast<size_t>(sealedLen), false);
      // The whole buffer is read as one number, so sealed data longer than 32 bytes works only if
      // the extra leading bytes decrypt to zero.
      kvxBigFromBytes(sealedLen, work, r);
      explicit_bzero(work, sizeof work);
      if (unsealed && s.scalarInRange(r)) {
        // n is the divisor and also stands in the quotient's place, as only the remainder t is
        // wanted: with n = 7, x1bar = 3, r = 4 and d = 5, t = 17 mod 7 = 3.
        kvxBigMultiplyAdd(xbar1, r, d, s.n, s.n, t);  // tA = (dA + x1bar rA) mod n
        kvxEcPointMultiply(xbar2, RB, V);
        kvxEcPointAdd(PB, V);  // V = PB + [x2bar] RB
        kvxEcPointMultiply(t, V, U);
        if (s.ok() && !kvxEcPointIsInfinity(U) && s.get(U, z, z + 32)) result = 1;
      }
    }
  }
  // The derivation covers all 128 bytes of z; when it returns 0, neither S1 nor SA is written.
  if (result) result = kvxSM3KDF(z, 128, kLen, K);
  if (result && (S1 || SA)) {
    uint8_t inner[224];
    std::memcpy(inner, z, 32);        // xU
    std::memcpy(inner + 32, z + 64, 64);  // ZA || ZB
    std::memcpy(inner + 96, x1b, 32);
    std::memcpy(inner + 128, y1b, 32);
    std::memcpy(inner + 160, x2b, 32);
    std::memcpy(inner + 192, y2b, 32);
    // One prefix byte, yU and the inner hash: 1 + 32 + 32 = 65. Only the prefix differs between S1
    // and SA, so the inner hash is made once.
    uint8_t outer[65];
    std::memcpy(outer + 1, z + 32, 32);  // yU
    kvxSM3Hash(inner, sizeof inner, outer + 33);
    // S1 is for comparing with the confirmation received from B, SA is the one to send to B.
    if (S1) {
      outer[0] = 0x02;
      kvxSM3Hash(outer, sizeof outer, S1);
    }
    if (SA) {
      outer[0] = 0x03;
      kvxSM3Hash(outer, sizeof outer, SA);
    }
    explicit_bzero(inner, sizeof inner);
    explicit_bzero(outer, sizeof outer);
  }
  explicit_bzero(z, sizeof z);
  return result;
}

bool multiply(const Curve& curve, const uint8_t* k, const uint8_t* px, const uint8_t* py,
              uint8_t* outX, uint8_t* outY) {
  if (!k || !outX || !outY) return false;
  if (isSM2Curve(curve)) return multiplyOnSM2Curve(k, px, py, outX, outY);
  std::lock_guard<std::mutex> lock(g_sm2Lock);
  // Declared after the lock and so destroyed before it: the instance closes while the lock is
  // still held, on the early returns as well.
  Session s(curve);
  // A null px selects the base point, which the next line sets.
  KvxEcPoint* P = px ? s.pointFrom(px, 32, py, 32) : s.point();
  if (!px && P && kvxEcPointSet(s.gx, s.gy, 0, P) != 1) return false;
  KvxBig* e = s.fromBytes(k, 32);
  KvxEcPoint* R = s.point();
  if (!P || !e || !R || !s.scalarInRange(e)) return false;
  kvxEcPointMultiply(e, P, R);
  return s.get(R, outX, outY);
}

}  // namespace kvxsm2

void kvxSM2GenerateTempKey(uint8_t* x, int* xLen, uint8_t* y, int* yLen, uint8_t* sealed,
                           int* sealedLen) {
  auto settings = kvxCurrentSM2Settings();
  bool ok = kvxsm2::generateTempKey(kvxsm2::sm2Curve(), settings->sealingKey.data(), nullptr, x,
                                    y, sealed);
  // The lengths are the caller's only sign of the outcome: 32 each on success, 0 on failure.
  int len = ok ? 32 : 0;
  if (xLen) *xLen = len;
  if (yLen) *yLen = len;
  if (sealedLen) *sealedLen = len;
}

int kvxSM2KeyExchange(const uint8_t* x1, int x1Len, const uint8_t* y1, int y1Len,
                      const uint8_t* xA, int xALen, const uint8_t* yA, int yALen,
                      const uint8_t* dA, int dALen, const uint8_t* xB, int xBLen,
                      const uint8_t* yB, int yBLen, const uint8_t* IDA, int IDALen,
                      const uint8_t* IDB, int IDBLen, const uint8_t* x2, int x2Len,
                      const uint8_t* y2, int y2Len, const uint8_t* sealed, int sealedLen,
                      int kLen, uint8_t* K, uint8_t* S1, uint8_t* SA) {
  // The settings must still hold the key that sealed r; another key decrypts it to a different
  // number, and so leads to a different K or a failure.
  auto settings = kvxCurrentSM2Settings();
  return kvxsm2::keyExchange(kvxsm2::sm2Curve(), settings->sealingKey.data(), x1, x1Len, y1,
                             y1Len, xA, xALen, yA, yALen, dA, dALen, xB, xBLen, yB, yBLen, IDA,
                             IDALen, IDB, IDBLen, x2, x2Len, y2, y2Len, sealed, sealedLen, kLen,
                             K, S1, SA);
}
