#pragma once
// Helpers shared by the big-number, Montgomery and curve code; not for other callers.
//
// Over the one arithmetic instance (KvxBig.h): nothing is locked, one computation at a time.
//
//   KvxBigInstance* m = kvxbig::live();  // null once an error is stored: return at once
//   if (!m || !kvxbig::room(m, z, kvxbig::nlen(x) + 1)) return;
//   if (kvxbig::isZero(x)) return kvxBigZero(z);
#include "KvxBig.h"

namespace kvxbig {

// Scratch slots. Those below kDouble have room for double-length values.
enum Slot : int {
  kMul = 0,
  kDivU,
  kDivV,
  kDivQ,
  kDivR,
  kRed,
  kText,
  kTextDen,
  kMadd,
  kRes,
  kWork,
  kDouble,  // first single-length slot
  kModulus = kDouble,
  kOne,
  kCurveA,
  kCurveB,
  kGcdA,
  kGcdB,
  kGcdU,
  kGcdV,
  kGcdT,
  kGcdQ,
  kGcdX,
  kJacA,
  kJacN,
  kJacT,
  kSqrt0,
  kSqrt1,
  kSqrt2,
  kSqrt3,
  kSqrt4,
  kSqrt5,
  kSqrt6,
  kMontDiv,
  kInvP,
  kInvT,
  kRand,
  kEc0,  // kEc0 .. kEc0 + kEcCount - 1 belong to the curve code
};
inline constexpr int kEcCount = 12;
static_assert(kEc0 + kEcCount == kKvxBigScratchSlots, "slot count");

inline uint32_t nlen(const KvxBig* x) { return x->len & 0xFFFFu; }
inline uint32_t dlen(const KvxBig* x) { return (x->len >> 16) & 0x7FFFu; }
inline uint32_t total(const KvxBig* x) { return nlen(x) + dlen(x); }
inline bool isNeg(const KvxBig* x) { return (x->len & 0x80000000u) != 0; }
inline bool isFrac(const KvxBig* x) { return dlen(x) != 0; }
inline bool isZero(const KvxBig* x) { return x->len == 0; }
inline uint64_t radix(const KvxBigInstance* m) { return m->base == 0 ? (1ull << 32) : m->base; }

// The current instance when it is active and holds no error, else null.
KvxBigInstance* live();
// Active instance with no error; stores 18 when there is an instance but it is inactive.
KvxBigInstance* liveOr18();
// True when n words fit in z (its room, and the word limit while the check is on);
// otherwise stores error 3.
bool room(KvxBigInstance* m, const KvxBig* z, uint32_t n);
// Strips leading zero words from the n words written, sets the integer length and sign,
// and clears the words between the new length and oldTotal.
void setInt(KvxBig* z, uint32_t n, bool negative, uint32_t oldTotal);
int magCompare(const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb);
// Magnitude division u / v (v top word non-zero, lu >= lv). q receives lu - lv + 1 words,
// r receives lv words; either may be null; outputs may alias the inputs, not each other.
void divMag(KvxBigInstance* m, const uint32_t* u, uint32_t lu, const uint32_t* v, uint32_t lv,
            uint32_t* q, uint32_t* r);
// Product of two magnitudes into t (la + lb words); t must not alias a or b.
void mulMag(KvxBigInstance* m, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb,
            uint32_t* t);

}  // namespace kvxbig
