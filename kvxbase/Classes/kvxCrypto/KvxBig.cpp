/*
 * Big integers and fractions are arrays of 32-bit words, least significant first, in radix 2^32 or
 * in a power of a smaller base, and are worked on through one shared instance. That instance holds
 * the radix, the size limit, the scratch slots and an error code, so it must be set up before
 * numbers are made, and calls must not overlap in time. A typical operation fetches it through
 * live(), checks its operands, runs a magnitude routine on the bare words and lets setInt trim the
 * result and set its sign. Once an error is recorded live() yields null, so later arithmetic does
 * nothing and callers can test the code once after a run of calls. Text is read in a radix that
 * suits the text base and then converted to the working one.
 */
#include "KvxBig.h"

#include <string.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "KvxBigInternal.h"

using namespace kvxbig;

namespace {

// Owned here: kvxBigInitInstance replaces it and kvxBigCloseInstance deletes it, so pointers to
// the instance or its slots end with it.
KvxBigInstance* g_instance = nullptr;

// Digits of a magnitude in radix B: full words when B == 2^32.
template <bool Full>
inline uint32_t lo(uint64_t v, uint64_t B) {
  // Chosen at compile time, so radix 2^32 costs a cast or a shift instead of a 64-bit division. B
  // is ignored in that case, which lets magAdd pass 0 for it.
  if constexpr (Full) {
    (void)B;
    return static_cast<uint32_t>(v);
  } else {
    return static_cast<uint32_t>(v % B);
  }
}
template <bool Full>
inline uint64_t hi(uint64_t v, uint64_t B) {
  if constexpr (Full) {
    (void)B;
    return v >> 32;
  } else {
    return v / B;
  }
}

// z = a + b with la >= lb; returns the word count (not stripped). z may alias a or b.
template <bool Full>
uint32_t magAddT(const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb, uint32_t* z,
                 uint64_t B) {
  // The carry is 0 or 1, since two words below B plus 1 come to less than 2 * B. Each index is
  // read before it is written, which is what permits z to be an operand.
  uint64_t c = 0;
  uint32_t i = 0;
  for (; i < lb; ++i) {
    uint64_t s = static_cast<uint64_t>(a[i]) + b[i] + c;
    z[i] = lo<Full>(s, B);
    c = hi<Full>(s, B);
  }
  for (; i < la; ++i) {
    uint64_t s = static_cast<uint64_t>(a[i]) + c;
    z[i] = lo<Full>(s, B);
    c = hi<Full>(s, B);
  }
  // z needs room for la + 1 words when the top carries; addSub tests for that before calling.
  if (c) z[i++] = static_cast<uint32_t>(c);
  return i;
}

// z = a - b for a >= b in magnitude; returns la (not stripped).
template <bool Full>
uint32_t magSubT(const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb, uint32_t* z,
                 uint64_t B) {
  int64_t borrow = 0;
  for (uint32_t i = 0; i < la; ++i) {
    // Signed 64-bit arithmetic lets a word difference go below zero, and adding B once brings it
    // back in range. With a < b the last borrow would be lost, so callers order the operands with
    // magCompare first.
    int64_t t = static_cast<int64_t>(a[i]) - (i < lb ? static_cast<int64_t>(b[i]) : 0) - borrow;
    if (t < 0) {
      t += static_cast<int64_t>(B);
      borrow = 1;
    } else {
      borrow = 0;
    }
    z[i] = static_cast<uint32_t>(t);
  }
  return la;
}

uint32_t magAdd(const KvxBigInstance* m, const uint32_t* a, uint32_t la, const uint32_t* b,
                uint32_t lb, uint32_t* z) {
  // magAddT runs over the shorter operand first and then carries through the rest of the longer
  // one, so the longer must come first.
  if (la < lb) {
    std::swap(a, b);
    std::swap(la, lb);
  }
  return m->base == 0 ? magAddT<true>(a, la, b, lb, z, 0) : magAddT<false>(a, la, b, lb, z, m->base);
}

uint32_t magSub(const KvxBigInstance* m, const uint32_t* a, uint32_t la, const uint32_t* b,
                uint32_t lb, uint32_t* z) {
  // One template form serves both radices, because magSubT takes B as a number and does not use lo
  // or hi.
  return magSubT<true>(a, la, b, lb, z, radix(m));
}

// Multiplies the la words of a by the word k (k < 2^32 for full words, any uint32 for
// others), writing z; returns the word count. z may alias a.
uint32_t magMulWord(const KvxBigInstance* m, const uint32_t* a, uint32_t la, uint64_t k,
                    uint32_t* z) {
  uint64_t B = radix(m);
  uint64_t c = 0;
  uint32_t i = 0;
  if (m->base == 0) {
    for (; i < la; ++i) {
      uint64_t p = static_cast<uint64_t>(a[i]) * k + c;
      z[i] = static_cast<uint32_t>(p);
      c = p >> 32;
    }
  } else {
    for (; i < la; ++i) {
      uint64_t p = static_cast<uint64_t>(a[i]) * k + c;
      z[i] = static_cast<uint32_t>(p % B);
      c = p / B;
    }
  }
  // The carry left over is below k but can exceed one word. The packed radix B has B * B > 2^31,
  // so for factors up to 2^31 two extra words are enough; kvxBigMultiplyInt reserves exactly
  // those.
  while (c) {
    z[i++] = static_cast<uint32_t>(c % B);
    c /= B;
  }
  return i;
}

// Divides the la words of a by k (0 < k < 2^32), writing the quotient into z (may alias a);
// returns the remainder.
uint64_t magDivWord(const KvxBigInstance* m, const uint32_t* a, uint32_t la, uint64_t k,
                    uint32_t* z) {
  uint64_t B = radix(m);
  uint64_t r = 0;
  if (m->base == 0) {
    for (uint32_t i = la; i-- > 0;) {
      // r < k holds on entry to each step, so cur fits 64 bits and cur / k fits one word.
      uint64_t cur = (r << 32) | a[i];
      z[i] = static_cast<uint32_t>(cur / k);
      r = cur % k;
    }
  } else {
    for (uint32_t i = la; i-- > 0;) {
      unsigned __int128 cur = static_cast<unsigned __int128>(r) * B + a[i];
      z[i] = static_cast<uint32_t>(cur / k);
      r = static_cast<uint64_t>(cur % k);
    }
  }
  return r;
}

// Gives 0 for a value of zero, so zero is stored as an empty number.
uint32_t stripLen(const uint32_t* w, uint32_t n) {
  while (n > 0 && w[n - 1] == 0) --n;
  return n;
}

// Words beyond a number's length are kept at zero. putDigit depends on it, as it adds into words
// that it assumes are clear.
void clearWords(uint32_t* w, uint32_t from, uint32_t to) {
  if (to > from) std::memset(w + from, 0, (to - from) * sizeof(uint32_t));
}

// Sets the four radix fields together. Base 0 means full 32-bit words; other bases are raised to
// the highest power not above 2^31, and pack counts the digits per word. Base 10 gives 10^9 with
// pack 9. The caller must keep out base 1, for which the loop would not end.
void applyBase(KvxBigInstance* m, uint32_t base) {
  if (base == 0) {
    m->base = 0;
    m->pack = 1;
    m->base2 = 0;
    m->lg2b = 32;
    return;
  }
  uint64_t p = base;
  uint32_t pack = 1;
  while (p * base <= 0x80000000ull) {
    p *= base;
    ++pack;
  }
  m->base = static_cast<uint32_t>(p);
  m->pack = pack;
  // lg2b is the floor of log2(p) and base2 the matching power of two. For p = 10^9 they are 29 and
  // 2^29, and kvxBigBitLength divides by base2 to count bits in steps.
  uint32_t lg = 0;
  while ((2ull << lg) <= p) ++lg;
  m->lg2b = lg;
  m->base2 = 1u << lg;
}

// The text bases that pack k-bit digits straight into full words.
uint32_t packedBits(uint32_t ioBase) {
  switch (ioBase) {
    case 2: return 1;
    case 4: return 2;
    case 16: return 4;
    case 256: return 8;
    case 65536: return 16;
    default: return 0;
  }
}

// Plain arithmetic works on integers; a fraction sets kKvxBigErrFraction and the caller returns
// with its outputs untouched.
bool checkInt(KvxBigInstance* m, const KvxBig* x) {
  if (isFrac(x)) {
    kvxBigSetError(kKvxBigErrFraction);
    return false;
  }
  (void)m;
  return true;
}

// Equal signs add the magnitudes; unequal signs take the smaller magnitude from the larger and
// keep the larger one's sign. For 5 - 8, y counts as -8, the magnitudes give 8 - 5 = 3 and the
// result is -3. z may be x or y, so lengths and signs are read before z is written.
void addSub(const KvxBig* x, const KvxBig* y, KvxBig* z, bool subtract) {
  KvxBigInstance* m = live();
  if (!m || !x || !y || !z) return;
  if (!checkInt(m, x) || !checkInt(m, y)) return;
  bool sx = isNeg(x);
  bool sy = isNeg(y) != subtract;
  // Zero counts as positive, also when subtraction has just flipped its sign.
  if (isZero(y)) sy = false;
  uint32_t lx = nlen(x), ly = nlen(y), old = total(z);
  // One word is added for a possible carry, and it must fit z->cap before anything is written.
  uint32_t worst = (lx > ly ? lx : ly) + 1;
  if (worst > z->cap) {
    kvxBigSetError(kKvxBigErrOverflow);
    return;
  }
  uint32_t n;
  bool sign;
  if (sx == sy) {
    n = magAdd(m, x->w, lx, y->w, ly, z->w);
    sign = sx;
  } else if (magCompare(x->w, lx, y->w, ly) >= 0) {
    n = magSub(m, x->w, lx, y->w, ly, z->w);
    sign = sx;
  } else {
    n = magSub(m, y->w, ly, x->w, lx, z->w);
    sign = sy;
  }
  setInt(z, n, sign, old);
  // The nib limit is tested on the stripped length, so a reserved carry word that stays empty
  // raises no error. z has been written by then.
  if (m->check && nlen(z) > m->nib) kvxBigSetError(kKvxBigErrOverflow);
}

void addSubInt(const KvxBig* x, int32_t n, KvxBig* z, bool subtract) {
  KvxBigInstance* m = live();
  if (!m || !x || !z) return;
  // A small number on the stack; full words or the number base alike hold abs(n) in two words.
  uint32_t w[3] = {0, 0, 0};
  KvxBig t{0, 3, w};
  // The magnitude is at most 2^31, also for the lowest int32 value.
  kvxBigFromInt(n, &t);
  addSub(x, &t, z, subtract);
}

// Reads abs(x) into a scratch slot that is free for the caller's use as a work number.
KvxBig* work(KvxBigInstance* m, int slot, const KvxBig* x) {
  KvxBig* t = m->s[slot];
  kvxBigCopy(x, t);
  // The low 16 bits hold the word count, so the mask drops the sign bit.
  t->len &= 0xFFFFu;
  return t;
}

}  // namespace

namespace kvxbig {

// The common gate: null without an instance, before setup has finished, or after an error. Callers
// return at once on null.
KvxBigInstance* live() {
  KvxBigInstance* m = g_instance;
  return (m && m->active && m->error == 0) ? m : nullptr;
}

// Unlike live(), this records kKvxBigErrNoInstance when an instance exists but is not active, so a
// failed kvxBigNew can be told apart later.
KvxBigInstance* liveOr18() {
  KvxBigInstance* m = g_instance;
  if (!m || m->error) return nullptr;
  if (!m->active) {
    kvxBigSetError(kKvxBigErrNoInstance);
    return nullptr;
  }
  return m;
}

// n should be a stripped length. The capacity of z binds in every case, while the nib limit can be
// lifted by clearing m->check, as the text reader does for its intermediate values.
bool room(KvxBigInstance* m, const KvxBig* z, uint32_t n) {
  if (n > z->cap || (m->check && n > m->nib)) {
    kvxBigSetError(kKvxBigErrOverflow);
    return false;
  }
  return true;
}

// Last step of most operations: strips leading zero words, clears what the former value left above
// them and stores the sign. oldTotal must be taken before z is overwritten, or stale words could
// survive. Zero gets no sign bit, so there is one form of zero and comparing signs stays valid.
void setInt(KvxBig* z, uint32_t n, bool negative, uint32_t oldTotal) {
  n = stripLen(z->w, n);
  clearWords(z->w, n, oldTotal > z->cap ? z->cap : oldTotal);
  z->len = n;
  if (n && negative) z->len |= 0x80000000u;
}

// Leading zero words are ignored. After stripping, a longer number is the larger one, and equal
// lengths are settled at the highest word that differs.
int magCompare(const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
  la = stripLen(a, la);
  lb = stripLen(b, lb);
  if (la != lb) return la > lb ? 1 : -1;
  for (uint32_t i = la; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

// Schoolbook product into la + lb words of t. t must not overlap a or b, because it is zeroed
// first and filled while they are still being read. The result may have a zero top word.
void mulMag(KvxBigInstance* m, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb,
            uint32_t* t) {
  std::memset(t, 0, (la + lb) * sizeof(uint32_t));
  if (m->base == 0) {
    // Squaring is recognised by pointer, not by value. Each product a[i] * a[j] with i below j
    // occurs twice in a square, so computing it once saves nearly half the multiplications; up to
    // five words take the plain loop.
    if (a == b && la == lb && la > 5) {
      // Cross products once, doubled, then the squares.
      for (uint32_t i = 0; i < la; ++i) {
        uint64_t c = 0;
        for (uint32_t j = i + 1; j < la; ++j) {
          // At its largest this is (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1, so it just fits.
          uint64_t p = static_cast<uint64_t>(a[i]) * a[j] + t[i + j] + c;
          t[i + j] = static_cast<uint32_t>(p);
          c = p >> 32;
        }
        t[i + la] = static_cast<uint32_t>(c);
      }
      uint32_t n = 2 * la;
      uint32_t carry = 0;
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t v = t[i];
        // Doubling cannot carry out of the top word, since twice the cross products is less than
        // the full square, which fits n words.
        t[i] = (v << 1) | carry;
        carry = v >> 31;
      }
      uint64_t c = 0;
      for (uint32_t i = 0; i < la; ++i) {
        // The square of a[i] belongs at words 2i and 2i + 1, and the carry c passes from one pair
        // to the next.
        uint64_t p = static_cast<uint64_t>(a[i]) * a[i] + t[2 * i] + c;
        t[2 * i] = static_cast<uint32_t>(p);
        uint64_t q = (p >> 32) + t[2 * i + 1];
        t[2 * i + 1] = static_cast<uint32_t>(q);
        c = q >> 32;
      }
      return;
    }
    for (uint32_t i = 0; i < la; ++i) {
      uint64_t c = 0;
      uint64_t ai = a[i];
      for (uint32_t j = 0; j < lb; ++j) {
        uint64_t p = ai * b[j] + t[i + j] + c;
        t[i + j] = static_cast<uint32_t>(p);
        c = p >> 32;
      }
      t[i + lb] = static_cast<uint32_t>(c);
    }
    return;
  }
  uint64_t B = m->base;
  for (uint32_t i = 0; i < la; ++i) {
    uint64_t c = 0;
    for (uint32_t j = 0; j < lb; ++j) {
      uint64_t p = static_cast<uint64_t>(a[i]) * b[j] + t[i + j] + c;
      t[i + j] = static_cast<uint32_t>(p % B);
      c = p / B;
    }
    t[i + lb] = static_cast<uint32_t>(c);
  }
}

// Long division of magnitudes, estimating one quotient word at a time. It needs lu >= lv, lv >= 1
// and a nonzero top word in v. q receives lu - lv + 1 words and r receives lv words; either may be
// null. The operands are consumed before r is written, so r may be the same array as u, and both
// callers use that.
void divMag(KvxBigInstance* m, const uint32_t* u, uint32_t lu, const uint32_t* v, uint32_t lv,
            uint32_t* q, uint32_t* r) {
  const uint64_t B = radix(m);
  // The general loop looks at the two top words of the divisor, so a single word needs its own
  // path.
  if (lv == 1) {
    uint32_t* qq = m->s[kDivQ]->w;
    uint64_t rem = magDivWord(m, u, lu, v[0], qq);
    if (q) std::memcpy(q, qq, (lu) * sizeof(uint32_t));
    if (r) r[0] = static_cast<uint32_t>(rem);
    clearWords(qq, 0, lu);
    return;
  }
  uint32_t* un = m->s[kDivU]->w;
  uint32_t* vn = m->s[kDivV]->w;
  uint32_t* qq = m->s[kDivQ]->w;
  // Scaling both operands by d makes the divisor's top word at least about B / 2, which keeps the
  // quotient estimates close. For radix 2^32 and a top word of 0x10000000, d is 15 and the top
  // word becomes at least 0xF0000000. The quotient is unchanged by this; the remainder is scaled
  // by d.
  uint64_t d = B / (static_cast<uint64_t>(v[lv - 1]) + 1);
  std::memcpy(un, u, lu * sizeof(uint32_t));
  // The scaled dividend may need one word more than u, and the first estimate reads that word in
  // any case. The divisor keeps its length, because d * (top + 1) <= B.
  un[lu] = 0;
  std::memcpy(vn, v, lv * sizeof(uint32_t));
  if (d != 1) {
    uint32_t nu = magMulWord(m, un, lu, d, un);
    if (nu <= lu) un[lu] = 0;
    magMulWord(m, vn, lv, d, vn);
  }
  const uint64_t vt = vn[lv - 1], vs = vn[lv - 2];
  for (uint32_t j = lu - lv + 1; j-- > 0;) {
    uint64_t num = static_cast<uint64_t>(un[j + lv]) * B + un[j + lv - 1];
    // Estimates a quotient word from the top two words of the running remainder and the top word
    // of the divisor. The guess can be too large but not too small.
    uint64_t qhat = num / vt, rhat = num % vt;
    if (qhat >= B) {
      qhat = B - 1;
      rhat = num - qhat * vt;
    }
    // The second divisor word corrects the guess. With B = 10 for short, 412 / 59 starts at 41 / 5
    // = 8 with rhat 1; 72 > 12 gives 7 with rhat 6, then 63 > 62 gives 6 with rhat 11, and the
    // loop stops at the right digit. Stopping at rhat >= B also keeps rhat * B within 64 bits.
    while (rhat < B && qhat * vs > rhat * B + un[j + lv - 2]) {
      --qhat;
      rhat += vt;
    }
    uint64_t carry = 0;
    int64_t borrow = 0;
    for (uint32_t i = 0; i < lv; ++i) {
      // Multiplies and subtracts in one pass: carry belongs to the product qhat * vn, borrow to
      // the subtraction from un.
      uint64_t p = qhat * vn[i] + carry;
      carry = p / B;
      int64_t t = static_cast<int64_t>(un[i + j]) - static_cast<int64_t>(p % B) - borrow;
      if (t < 0) {
        t += static_cast<int64_t>(B);
        borrow = 1;
      } else {
        borrow = 0;
      }
      un[i + j] = static_cast<uint32_t>(t);
    }
    int64_t t = static_cast<int64_t>(un[j + lv]) - static_cast<int64_t>(carry) - borrow;
    if (t < 0) {
      // The estimate was one too large: add the divisor back.
      --qhat;
      // The final carry of this addition is dropped, as it cancels the borrow that made t
      // negative.
      uint64_t c = 0;
      for (uint32_t i = 0; i < lv; ++i) {
        uint64_t s = static_cast<uint64_t>(un[i + j]) + vn[i] + c;
        un[i + j] = static_cast<uint32_t>(s % B);
        c = s / B;
      }
      un[j + lv] = 0;
    } else {
      un[j + lv] = static_cast<uint32_t>(t);
    }
    qq[j] = static_cast<uint32_t>(qhat);
  }
  if (q) std::memcpy(q, qq, (lu - lv + 1) * sizeof(uint32_t));
  if (r) {
    if (d != 1) {
      // Undoes the scaling. The division by d is exact, so the returned remainder is zero and can
      // be ignored.
      magDivWord(m, un, lv, d, r);
    } else {
      std::memcpy(r, un, lv * sizeof(uint32_t));
    }
  }
  // Leaves the division slots zeroed, so no operand words linger between calls.
  clearWords(un, 0, lu + 1);
  clearWords(vn, 0, lv);
  clearWords(qq, 0, lu - lv + 1);
}

}  // namespace kvxbig

// ---- instance ----

KvxBigInstance* kvxBigInitInstance(int digits, uint32_t base) {
  if (g_instance) kvxBigCloseInstance();
  auto* m = new (std::nothrow) KvxBigInstance();
  if (!m) return nullptr;
  // Published before the checks below, because kvxBigSetError writes to g_instance.
  g_instance = m;
  m->errorOn = true;
  m->error = 0;
  if (base == 1 || base > 0x80000000u) {
    kvxBigSetError(kKvxBigErrBadBase);
    return m;
  }
  applyBase(m, base);
  int64_t nib;
  if (digits > 0) {
    // Rounds up to whole words and adds a spare: 100 digits in base 10, nine per word, give 12 + 1
    // = 13.
    nib = (static_cast<int64_t>(digits) + m->pack - 1) / m->pack + 1;
  } else {
    // Here 32 bytes in full words are 256 bits, giving 8 + 1 = 9 words.
    int64_t bits = 8 * -static_cast<int64_t>(digits);
    nib = (bits + m->lg2b - 1) / m->lg2b + 1;
  }
  if (nib < 2) nib = 2;
  // A length field has 16 bits for the word count, so a double-length product must stay within
  // 65535 words.
  if (2 * nib + 1 > 0xFFFF) {
    kvxBigSetError(kKvxBigErrTooBig);
    return m;
  }
  m->nib = static_cast<uint32_t>(nib);
  m->check = true;
  m->ioBase = 10;
  m->montForm = true;

  // The first kDouble slots can hold a full product; the rest have the same nib + 2 capacity as
  // numbers from kvxBigNew.
  const size_t dcap = 2 * m->nib + 2, scap = m->nib + 2;
  const size_t head = (sizeof(KvxBig) + 15) & ~size_t(15);
  // Header and words are each rounded up to 16 bytes, so every slot in the block starts aligned.
  auto slotBytes = [&](size_t cap) { return head + ((cap * sizeof(uint32_t) + 15) & ~size_t(15)); };
  size_t bytes = kDouble * slotBytes(dcap) + (kKvxBigScratchSlots - kDouble) * slotBytes(scap);
  m->block = static_cast<unsigned char*>(std::calloc(1, bytes));
  if (!m->block) {
    kvxBigSetError(kKvxBigErrNoMemory);
    return m;
  }
  m->blockSize = bytes;
  unsigned char* p = m->block;
  for (int i = 0; i < kKvxBigScratchSlots; ++i) {
    size_t cap = i < kDouble ? dcap : scap;
    auto* b = reinterpret_cast<KvxBig*>(p);
    b->len = 0;
    b->cap = static_cast<uint32_t>(cap);
    b->w = reinterpret_cast<uint32_t*>(p + head);
    m->s[i] = b;
    p += slotBytes(cap);
  }
  m->modulus = m->s[kModulus];
  m->one = m->s[kOne];
  m->A = m->s[kCurveA];
  m->B = m->s[kCurveB];
  // Set last, so live() refuses the instance until all slots are usable.
  m->active = true;
  return m;
}

// Wipes the scratch block before freeing it, since the slots may have held secret operands.
// Numbers from kvxBigNew are separate allocations and still have to be given to kvxBigFree.
void kvxBigCloseInstance() {
  KvxBigInstance* m = g_instance;
  if (!m) return;
  m->errorOn = false;
  m->active = false;
  if (m->block) {
    explicit_bzero(m->block, m->blockSize);
    std::free(m->block);
  }
  m->ndash = 0;
  delete m;
  g_instance = nullptr;
}

KvxBigInstance* kvxBigCurrentInstance() { return g_instance; }

// A later error replaces an earlier one. Without an instance the code has nowhere to go and is
// dropped.
void kvxBigSetError(int code) {
  KvxBigInstance* m = g_instance;
  if (m && m->errorOn) m->error = code;
}

int kvxBigErrorCode() { return g_instance ? g_instance->error : kKvxBigErrNoInstance; }

// Changes the radix for later work without touching stored numbers, whose words then read as
// another value; kvxBigChangeBase converts them. The nib limit and the slots keep the size chosen
// at setup.
void kvxBigSetBase(uint32_t base) {
  KvxBigInstance* m = g_instance;
  if (!m || m->error) return;
  if (base == 1 || base > 0x80000000u) {
    kvxBigSetError(kKvxBigErrBadBase);
    return;
  }
  applyBase(m, base);
}

void kvxBigSetIOBase(uint32_t base) {
  // Stored unchecked; the text readers reject 0 and values above 256.
  if (g_instance) g_instance->ioBase = base;
}

// ---- numbers ----

KvxBig* kvxBigNew(int32_t n) {
  KvxBigInstance* m = liveOr18();
  if (!m) return nullptr;
  // Two words above nib let an operand of full length through kvxBigMultiplyInt, which asks for lx
  // + 2.
  const size_t cap = m->nib + 2;
  const size_t head = (sizeof(KvxBig) + 15) & ~size_t(15);
  // Header and words share one allocation, so a single free releases both.
  auto* p = static_cast<unsigned char*>(std::calloc(1, head + cap * sizeof(uint32_t)));
  if (!p) {
    kvxBigSetError(kKvxBigErrNoMemory);
    return nullptr;
  }
  auto* x = reinterpret_cast<KvxBig*>(p);
  x->len = 0;
  x->cap = static_cast<uint32_t>(cap);
  x->w = reinterpret_cast<uint32_t*>(p + head);
  kvxBigFromInt(n, x);
  return x;
}

// For numbers from kvxBigNew; scratch slots and stack numbers are not separate heap blocks and
// must not come here.
void kvxBigFree(KvxBig* x) {
  if (!x) return;
  explicit_bzero(x->w, x->cap * sizeof(uint32_t));
  x->len = 0;
  std::free(x);
}

void kvxBigZero(KvxBig* x) {
  if (!x) return;
  clearWords(x->w, 0, total(x) > x->cap ? x->cap : total(x));
  x->len = 0;
}

void kvxBigFromUnsigned(uint32_t n, KvxBig* x) {
  KvxBigInstance* m = live();
  if (!m || !x) return;
  uint32_t old = total(x);
  if (m->base == 0) {
    x->w[0] = n;
    setInt(x, 1, false, old);
    return;
  }
  uint32_t i = 0;
  uint64_t v = n;
  // In base 10 the largest uint32, 4294967295, becomes the words 294967295 and 4. Zero skips the
  // loop and ends up with length 0.
  while (v) {
    x->w[i++] = static_cast<uint32_t>(v % m->base);
    v /= m->base;
  }
  setInt(x, i, false, old);
}

void kvxBigFromInt(int32_t n, KvxBig* x) {
  KvxBigInstance* m = live();
  if (!m || !x) return;
  // Negating as unsigned is defined for the lowest int32 too, giving 2147483648.
  uint32_t mag = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  kvxBigFromUnsigned(mag, x);
  if (n < 0) x->len |= 0x80000000u;
}

// Copies numerator and denominator words alike, so fractions work. A null x means zero. The check
// is against y's capacity alone, not the nib limit.
void kvxBigCopy(const KvxBig* x, KvxBig* y) {
  KvxBigInstance* m = live();
  if (!m || !y || x == y) return;
  if (!x) {
    kvxBigZero(y);
    return;
  }
  uint32_t n = total(x), old = total(y);
  if (n > y->cap) {
    kvxBigSetError(kKvxBigErrOverflow);
    return;
  }
  std::memcpy(y->w, x->w, n * sizeof(uint32_t));
  clearWords(y->w, n, old > y->cap ? y->cap : old);
  y->len = x->len;
}

void kvxBigNegate(const KvxBig* x, KvxBig* y) {
  KvxBigInstance* m = live();
  if (!m || !x || !y) return;
  kvxBigCopy(x, y);
  // Zero is left alone so that it does not pick up a sign.
  if (!isZero(y)) y->len ^= 0x80000000u;
}

// Clamps to plus or minus kKvxBigTooBig when the magnitude reaches that bound. Leaving the loop
// early also keeps v small enough for the next multiplication. It reads g_instance directly, so it
// still works after an error.
int32_t kvxBigToInt(const KvxBig* x) {
  KvxBigInstance* m = g_instance;
  if (!x || isZero(x) || !m) return 0;
  uint64_t B = radix(m);
  uint32_t n = nlen(x);
  uint64_t v = 0;
  for (uint32_t i = n; i-- > 0;) {
    v = v * B + x->w[i];
    if (v >= static_cast<uint64_t>(kKvxBigTooBig)) return isNeg(x) ? -kKvxBigTooBig : kKvxBigTooBig;
  }
  return isNeg(x) ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
}

int kvxBigCompare(const KvxBig* x, const KvxBig* y) {
  // A 0 also comes back for null operands and for fractions; the latter set the error code.
  if (!x || !y) return 0;
  if (isFrac(x) || isFrac(y)) {
    kvxBigSetError(kKvxBigErrFraction);
    return 0;
  }
  bool nx = isNeg(x), ny = isNeg(y);
  if (nx != ny) return nx ? -1 : 1;
  int c = magCompare(x->w, nlen(x), y->w, nlen(y));
  return nx ? -c : c;
}

// Zero and null count as positive, so the result is 1 or -1.
int kvxBigSign(const KvxBig* x) { return (x && isNeg(x)) ? -1 : 1; }

void kvxBigSetSign(int s, KvxBig* x) {
  if (!x) return;
  if (s < 0 && !isZero(x)) {
    x->len |= 0x80000000u;
  } else {
    x->len &= 0x7FFFFFFFu;
  }
}

void kvxBigAdd(const KvxBig* x, const KvxBig* y, KvxBig* z) { addSub(x, y, z, false); }
void kvxBigSubtract(const KvxBig* x, const KvxBig* y, KvxBig* z) { addSub(x, y, z, true); }
void kvxBigAddInt(const KvxBig* x, int32_t n, KvxBig* z) { addSubInt(x, n, z, false); }
void kvxBigSubtractInt(const KvxBig* x, int32_t n, KvxBig* z) { addSubInt(x, n, z, true); }

void kvxBigMultiply(const KvxBig* x, const KvxBig* y, KvxBig* z) {
  KvxBigInstance* m = live();
  if (!m || !x || !y || !z) return;
  if (!checkInt(m, x) || !checkInt(m, y)) return;
  uint32_t lx = nlen(x), ly = nlen(y);
  if (lx == 0 || ly == 0) {
    kvxBigZero(z);
    return;
  }
  // Judged on lx + ly, before it is known whether the top word is zero. kvxBigMultiplyAdd lifts
  // this limit for its intermediate product.
  if (m->check && lx + ly > m->nib) {
    kvxBigSetError(kKvxBigErrOverflow);
    return;
  }
  // The product is built in a slot because z may be x or y.
  KvxBig* t = m->s[kMul];
  if (lx + ly > t->cap) {
    kvxBigSetError(kKvxBigErrOverflow);
    return;
  }
  bool sign = isNeg(x) != isNeg(y);
  mulMag(m, x->w, lx, y->w, ly, t->w);
  uint32_t n = stripLen(t->w, lx + ly);
  if (!room(m, z, n)) {
    clearWords(t->w, 0, lx + ly);
    return;
  }
  uint32_t old = total(z);
  std::memcpy(z->w, t->w, n * sizeof(uint32_t));
  clearWords(t->w, 0, lx + ly);
  setInt(z, n, sign, old);
}

void kvxBigMultiplyInt(const KvxBig* x, int32_t n, KvxBig* z) {
  KvxBigInstance* m = live();
  if (!m || !x || !z) return;
  if (!checkInt(m, x)) return;
  if (n == 0 || isZero(x)) {
    kvxBigZero(z);
    return;
  }
  if (n == 1) {
    kvxBigCopy(x, z);
    return;
  }
  // Widening first makes the magnitude right for the lowest int32 as well.
  uint64_t k = n < 0 ? 0ull - static_cast<int64_t>(n) : static_cast<uint64_t>(n);
  uint32_t lx = nlen(x);
  if (lx + 2 > z->cap) {
    kvxBigSetError(kKvxBigErrOverflow);
    return;
  }
  bool sign = isNeg(x) != (n < 0);
  uint32_t old = total(z);
  uint32_t len = magMulWord(m, x->w, lx, k, z->w);
  setInt(z, len, sign, old);
  if (m->check && nlen(z) > m->nib) kvxBigSetError(kKvxBigErrOverflow);
}

// Truncating division: the quotient goes to z and the remainder replaces x, with x's sign. For x =
// -17 and y = 5, z becomes -3 and x becomes -2. Passing y as z asks for the remainder alone;
// passing x as z asks for the quotient alone.
void kvxBigDivide(KvxBig* x, const KvxBig* y, KvxBig* z) {
  KvxBigInstance* m = live();
  if (!m || !x || !y || !z) return;
  if (x == y) {
    kvxBigSetError(kKvxBigErrSameObject);
    return;
  }
  if (!checkInt(m, x) || !checkInt(m, y)) return;
  if (isZero(y)) {
    kvxBigSetError(kKvxBigErrDivByZero);
    return;
  }
  const bool wantQ = (y != z), wantR = (x != z);
  const bool sx = isNeg(x), sq = isNeg(x) != isNeg(y);
  uint32_t lx = nlen(x), ly = nlen(y);
  KvxBig* q = m->s[kDivR];  // quotient staging; divMag uses the other division slots
  uint32_t oldQ = total(q);
  uint32_t qlen = 0;
  // With qlen left at 0, the code below stores a zero quotient.
  if (magCompare(x->w, lx, y->w, ly) < 0) {
    // quotient 0, remainder x
  } else {
    uint32_t* r = wantR ? x->w : nullptr;
    divMag(m, x->w, lx, y->w, ly, q->w, r);
    qlen = lx - ly + 1;
    // divMag wrote ly remainder words over the dividend; the dividend words above them are cleared
    // here.
    if (wantR) setInt(x, ly, sx, lx);
  }
  if (wantQ) {
    uint32_t n = stripLen(q->w, qlen);
    if (!room(m, z, n)) {
      clearWords(q->w, 0, qlen > oldQ ? qlen : oldQ);
      return;
    }
    uint32_t old = total(z);
    std::memcpy(z->w, q->w, n * sizeof(uint32_t));
    setInt(z, n, sq, old);
  }
  clearWords(q->w, 0, qlen > oldQ ? qlen : oldQ);
  q->len = 0;
}

// Rounds toward zero and returns the remainder with the sign of x: -17 by 5 stores -3 and returns
// -2. z may be x, since the words are handled from the top down, or in the halving loop with the
// next word read before it is changed.
int32_t kvxBigDivideInt(const KvxBig* x, int32_t n, KvxBig* z) {
  KvxBigInstance* m = live();
  if (!m || !x || !z) return 0;
  if (!checkInt(m, x)) return 0;
  if (n == 0) {
    kvxBigSetError(kKvxBigErrDivByZero);
    return 0;
  }
  bool sx = isNeg(x), sq = isNeg(x) != (n < 0);
  uint64_t k = n < 0 ? 0ull - static_cast<int64_t>(n) : static_cast<uint64_t>(n);
  uint32_t lx = nlen(x), old = total(z);
  if (lx > z->cap) {
    kvxBigSetError(kKvxBigErrOverflow);
    return 0;
  }
  uint64_t r;
  if (m->base == 0 && k == 2) {
    r = lx ? (x->w[0] & 1u) : 0;
    for (uint32_t i = 0; i < lx; ++i) {
      uint32_t next = i + 1 < lx ? x->w[i + 1] : 0;
      z->w[i] = (x->w[i] >> 1) | (next << 31);
    }
  } else {
    r = magDivWord(m, x->w, lx, k, z->w);
  }
  setInt(z, lx, sq, old);
  // Fits, because r is below k and k is at most 2^31.
  int32_t rem = static_cast<int32_t>(r);
  return sx ? -rem : rem;
}

int32_t kvxBigRemainderInt(const KvxBig* x, int32_t n) {
  KvxBigInstance* m = live();
  if (!m || !x) return 0;
  if (!checkInt(m, x)) return 0;
  if (n == 0) {
    kvxBigSetError(kKvxBigErrDivByZero);
    return 0;
  }
  uint64_t k = n < 0 ? 0ull - static_cast<int64_t>(n) : static_cast<uint64_t>(n);
  uint64_t r;
  if (isZero(x)) {
    r = 0;
  } else if (m->base == 0 && (k == 2 || k == 8)) {
    // 2 and 8 divide 2^32, so the higher words add nothing and the low bits are the remainder: a
    // low word of 13 gives 13 & 7 = 5.
    r = x->w[0] & (k - 1);
  } else {
    const uint64_t B = radix(m);
    r = 0;
    for (uint32_t i = nlen(x); i-- > 0;) {
      // Running remainder from the top word down; no quotient is stored, so no slot is needed.
      r = static_cast<uint64_t>((static_cast<unsigned __int128>(r) * B + x->w[i]) % k);
    }
  }
  int32_t rem = static_cast<int32_t>(r);
  return isNeg(x) ? -rem : rem;
}

void kvxBigMultiplyAdd(const KvxBig* x, const KvxBig* y, const KvxBig* z, const KvxBig* w,
                       KvxBig* q, KvxBig* r) {
  KvxBigInstance* m = live();
  if (!m || !x || !y || !z || !w || !q || !r) return;
  if (w == r) {
    kvxBigSetError(kKvxBigErrSameObject);
    return;
  }
  if (!checkInt(m, x) || !checkInt(m, y) || !checkInt(m, z) || !checkInt(m, w)) return;
  if (isZero(w)) {
    kvxBigSetError(kKvxBigErrDivByZero);
    return;
  }
  KvxBig* t = m->s[kMadd];
  bool check = m->check;
  // The product may be longer than nib before the reduction by w, so the limit is off for this
  // step. It is restored before the error test, so that a failure does not leave it off.
  m->check = false;
  kvxBigMultiply(x, y, t);
  if (x != z && y != z && x != y) kvxBigAdd(t, z, t);
  m->check = check;
  if (m->error) return;
  // Passing w as q asks for the remainder alone; passing the same object as q and r asks for the
  // quotient alone.
  const bool wantQ = (w != q), wantR = (q != r);
  const bool st = isNeg(t), sq = isNeg(t) != isNeg(w);
  uint32_t lt = nlen(t), lw = nlen(w);
  KvxBig* qs = m->s[kDivR];
  uint32_t qlen = 0;
  // If t is smaller than w, t itself is the remainder, with all its words.
  uint32_t rlen = lt;
  if (magCompare(t->w, lt, w->w, lw) >= 0) {
    // The remainder overwrites the dividend in the slot, so q and r can be filled from staging
    // even when they are also inputs.
    divMag(m, t->w, lt, w->w, lw, qs->w, t->w);
    qlen = lt - lw + 1;
    rlen = lw;
  }
  bool ok = true;
  if (wantQ) {
    uint32_t n = stripLen(qs->w, qlen);
    if ((ok = room(m, q, n))) {
      uint32_t old = total(q);
      std::memcpy(q->w, qs->w, n * sizeof(uint32_t));
      setInt(q, n, sq, old);
    }
  }
  if (ok && wantR) {
    uint32_t n = stripLen(t->w, rlen);
    if (room(m, r, n)) {
      uint32_t old = total(r);
      std::memcpy(r->w, t->w, n * sizeof(uint32_t));
      setInt(r, n, st, old);
    }
  }
  clearWords(qs->w, 0, qlen);
  clearWords(t->w, 0, lt);
  t->len = 0;
}

// Multiplies or divides by a power of the radix: positive n moves words up, negative n drops the
// lowest ones. In full words, n = 1 is a shift by 32 bits. w may be x, hence memmove.
void kvxBigShiftWords(const KvxBig* x, int32_t n, KvxBig* w) {
  KvxBigInstance* m = live();
  if (!m || !x || !w) return;
  if (!checkInt(m, x)) return;
  uint32_t lx = nlen(x), old = total(w);
  bool sign = isNeg(x);
  if (n == 0 || lx == 0) {
    kvxBigCopy(x, w);
    return;
  }
  if (n > 0) {
    uint64_t nl = static_cast<uint64_t>(lx) + static_cast<uint32_t>(n);
    if (nl > w->cap || (m->check && nl > m->nib)) {
      kvxBigSetError(kKvxBigErrOverflow);
      return;
    }
    std::memmove(w->w + n, x->w, lx * sizeof(uint32_t));
    clearWords(w->w, 0, static_cast<uint32_t>(n));
    setInt(w, static_cast<uint32_t>(nl), sign, old);
    return;
  }
  uint32_t down = static_cast<uint32_t>(-static_cast<int64_t>(n));
  if (down >= lx) {
    kvxBigZero(w);
    return;
  }
  uint32_t nl = lx - down;
  std::memmove(w->w, x->w + down, nl * sizeof(uint32_t));
  // When w is x, the words above nl still hold the old value and must be cleared up to lx.
  setInt(w, nl, sign, old > lx ? old : lx);
}

int kvxBigBitLength(const KvxBig* x) {
  KvxBigInstance* m = live();
  if (!m || !x || isZero(x)) return 0;
  if (m->base == 0) {
    uint32_t n = nlen(x);
    uint32_t top = x->w[n - 1];
    // The top word is nonzero by the stripping rule, which __builtin_clz needs. Two words with a
    // top of 5 give 32 + 3 = 35.
    return static_cast<int>(32 * (n - 1) + (32 - __builtin_clz(top)));
  }
  KvxBig* t = work(m, kWork, x);
  int bits = 0;
  while (nlen(t) > 1) {
    // Each division removes exactly lg2b bits, as the value is still larger than base2. In base
    // 10, 10^9 has two words; dividing by 2^29 leaves 1, so the result is 29 + 1 = 30.
    kvxBigDivideInt(t, static_cast<int32_t>(m->base2), t);
    bits += static_cast<int>(m->lg2b);
  }
  uint32_t top = t->w[0];
  kvxBigZero(t);
  return bits + (top ? 32 - __builtin_clz(top) : 0);
}

void kvxBigPowerOfTwo(int32_t n, KvxBig* x) {
  KvxBigInstance* m = live();
  if (!m || !x) return;
  if (n < 0) {
    kvxBigSetError(kKvxBigErrNegativePower);
    return;
  }
  if (m->base == 0) {
    uint32_t words = static_cast<uint32_t>(n) / 32 + 1;
    if (!room(m, x, words)) return;
    uint32_t old = total(x);
    clearWords(x->w, 0, words);
    // For n = 70 this is bit 6 of the third word.
    x->w[words - 1] = 1u << (n % 32);
    setInt(x, words, false, old);
    return;
  }
  kvxBigFromInt(1, x);
  while (n > 0 && !m->error) {
    // 2^30 is the largest power of two that fits the int32 factor, so n = 40 is done as 2^30 and
    // then 2^10.
    int k = n > 30 ? 30 : n;
    kvxBigMultiplyInt(x, 1 << k, x);
    n -= k;
  }
}

// Tests the magnitude, so the sign has no effect. Bits above the top are 0, as is the answer for a
// negative n.
int kvxBigTestBit(const KvxBig* x, int32_t n) {
  KvxBigInstance* m = live();
  if (!m || !x || n < 0) return 0;
  if (m->base == 0) {
    uint32_t word = static_cast<uint32_t>(n) / 32;
    if (word >= nlen(x)) return 0;
    return (x->w[word] >> (n % 32)) & 1u;
  }
  KvxBig* t = work(m, kWork, x);
  while (n > 0 && !isZero(t)) {
    int k = n > 30 ? 30 : n;
    kvxBigDivideInt(t, 1 << k, t);
    n -= k;
  }
  int bit = kvxBigRemainderInt(t, 2) != 0;
  kvxBigZero(t);
  return bit;
}

void kvxBigFromBytes(int len, const uint8_t* bytes, KvxBig* x) {
  KvxBigInstance* m = live();
  if (!m || !x) return;
  if (len <= 0 || !bytes) {
    kvxBigZero(x);
    return;
  }
  // Leading zero bytes are skipped so that padding does not count against the capacity.
  int start = 0;
  while (start < len && bytes[start] == 0) ++start;
  uint32_t old = total(x);
  if (m->base == 0) {
    uint32_t nb = static_cast<uint32_t>(len - start);
    uint32_t words = (nb + 3) / 4;
    if (!room(m, x, words)) return;
    // The bytes are merged with OR, so old words have to go first.
    clearWords(x->w, 0, words);
    for (uint32_t i = 0; i < nb; ++i) {
      uint32_t pos = nb - 1 - i;  // byte significance
      x->w[pos / 4] |= static_cast<uint32_t>(bytes[start + i]) << (8 * (pos % 4));
    }
    setInt(x, words, false, old);
    return;
  }
  kvxBigZero(x);
  // The words are not bit aligned in this radix, so the value is built by x = x * 256 + byte and
  // stops at the first overflow.
  for (int i = start; i < len && !m->error; ++i) {
    kvxBigMultiplyInt(x, 256, x);
    kvxBigAddInt(x, bytes[i], x);
  }
}

// Writes abs(x) with the most significant byte first and returns the number of bytes. With justify
// the output is padded with zeros on the left to len. Without a positive len there is no limit, so
// the buffer must hold the whole number. A zero x returns 0 and leaves bytes as they were.
int kvxBigToBytes(int len, const KvxBig* x, uint8_t* bytes, bool justify) {
  KvxBigInstance* m = live();
  if (!m || !x || !bytes) return 0;
  if (!checkInt(m, x)) return 0;
  if (isZero(x) || (justify && len <= 0)) return 0;
  // Bytes of abs(x), least significant first, gathered in a work slot.
  const KvxBig* src = x;
  KvxBig* t = nullptr;
  uint32_t nbytes;
  if (m->base == 0) {
    uint32_t n = nlen(x);
    // Whole lower words plus the used bytes of the top one: two words with a top of 0x1FF, nine
    // bits, give 4 + 2 = 6.
    nbytes = 4 * (n - 1) + (32 - __builtin_clz(x->w[n - 1]) + 7) / 8;
  } else {
    // The length must be found before work() fills kWork, because kvxBigBitLength uses and zeroes
    // the same slot.
    nbytes = static_cast<uint32_t>((kvxBigBitLength(x) + 7) / 8);
    t = work(m, kWork, x);
  }
  if (len > 0 && nbytes > static_cast<uint32_t>(len)) {
    if (t) kvxBigZero(t);
    kvxBigSetError(kKvxBigErrTooBig);
    return 0;
  }
  uint32_t outLen = (justify && len > 0) ? static_cast<uint32_t>(len) : nbytes;
  if (justify) std::memset(bytes, 0, outLen);
  for (uint32_t i = 0; i < nbytes; ++i) {
    uint8_t b;
    if (m->base == 0) {
      b = static_cast<uint8_t>(src->w[i / 4] >> (8 * (i % 4)));
    } else {
      b = static_cast<uint8_t>(kvxBigDivideInt(t, 256, t));
    }
    bytes[outLen - 1 - i] = b;
  }
  if (t) kvxBigZero(t);
  return static_cast<int>(outLen);
}

// ---- text ----

namespace {

// Upper and lower case letters are alike up to base 16; above that, lower case follows upper case,
// so 'a' is 36. Base 64 has its own alphabet. kvxBigReadText turns down values not below the base.
int digitValue(unsigned char c, uint32_t ioBase) {
  if (ioBase == 64) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 255;
  }
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return ioBase <= 16 ? c - 'a' + 10 : c - 'a' + 36;
  return 255;
}

// Places digit d of the text base at digit position pos of t (pack digits per word).
bool putDigit(KvxBigInstance* m, KvxBig* t, uint32_t pos, uint32_t d, const uint64_t* powers) {
  uint32_t word = pos / m->pack;
  if (word >= t->cap) {
    kvxBigSetError(kKvxBigErrOverflow);
    return false;
  }
  // Adds into a word assumed to start at zero. In base 10 with nine digits per word, digit 7 at
  // position 11 adds 700 to the second word.
  t->w[word] += static_cast<uint32_t>(d * powers[pos % m->pack]);
  // The length grows for zero digits too, so the caller strips it afterwards.
  if (word + 1 > nlen(t)) t->len = (t->len & ~0xFFFFu) | (word + 1);
  return true;
}

// Writes numerator words num (nl) and denominator words den (dl) into f as a fraction or
// an integer, by the rules of kvxBigMakeFraction. Inputs are magnitudes.
void storeFraction(KvxBigInstance* m, const uint32_t* num, uint32_t nl, const uint32_t* den,
                   uint32_t dl, bool negative, KvxBig* f) {
  nl = stripLen(num, nl);
  dl = stripLen(den, dl);
  if (dl == 0) {
    kvxBigSetError(kKvxBigErrBadFraction);
    return;
  }
  uint32_t old = total(f);
  if (nl == 0) {
    kvxBigZero(f);
    return;
  }
  // A denominator of 1 makes it an ordinary integer, which the arithmetic functions accept.
  if (dl == 1 && den[0] == 1) {
    if (!room(m, f, nl)) return;
    std::memmove(f->w, num, nl * sizeof(uint32_t));
    setInt(f, nl, negative, old);
    return;
  }
  // A numerator of 1 is left out, so a numerator length of 0 beside a denominator means 1. 1/4
  // stores just the word 4, while 3/4 stores 3 and then 4.
  bool unitNum = (nl == 1 && num[0] == 1);
  uint32_t useN = unitNum ? 0 : nl;
  // The denominator length has 15 bits, between the numerator length and the sign bit.
  if (useN + dl > f->cap || (m->check && useN + dl > m->nib) || dl > 0x7FFF) {
    kvxBigSetError(kKvxBigErrBadFraction);
    return;
  }
  // The scratch text slots are free here; stage to allow aliasing.
  uint32_t* stage = m->s[kWork]->w;
  std::memcpy(stage, num, useN * sizeof(uint32_t));
  std::memcpy(stage + useN, den, dl * sizeof(uint32_t));
  std::memcpy(f->w, stage, (useN + dl) * sizeof(uint32_t));
  clearWords(stage, 0, useN + dl);
  clearWords(f->w, useN + dl, old > f->cap ? f->cap : old);
  f->len = useN | (dl << 16) | (negative ? 0x80000000u : 0);
}

}  // namespace

// Returns the number of characters consumed, excluding the newline that ends text in bases up to
// 60, or 0 on failure. Digits go straight into words, so the radix in force must match the text
// base; kvxBigFromText arranges that.
int kvxBigReadText(KvxBig* x, const char* text) {
  KvxBigInstance* m = live();
  if (!m || !x || !text) return 0;
  const uint32_t ioBase = m->ioBase;
  if (ioBase == 0 || ioBase > 256) {
    kvxBigSetError(kKvxBigErrBadTextBase);
    return 0;
  }
  size_t end = 0;
  while (text[end] && !(ioBase <= 60 && text[end] == '\n')) ++end;
  size_t consumed = end;
  size_t start = 0, stop = end;
  bool negative = false;
  if (ioBase <= 60) {
    // A slash at the very end has no denominator after it and is ignored, though it still counts
    // as consumed.
    if (stop > 0 && text[stop - 1] == '/') --stop;
    while (start < stop && (text[start] == ' ' || text[start] == '\t')) ++start;
    if (start < stop && text[start] == '-') {
      negative = true;
      ++start;
    }
    if (start < stop && text[start] == '+') ++start;
  }
  uint64_t powers[32];
  powers[0] = 1;
  for (uint32_t i = 1; i < m->pack && i < 32; ++i) powers[i] = powers[i - 1] * ioBase;

  KvxBig* den = m->s[kTextDen];
  kvxBigZero(x);
  kvxBigZero(den);
  bool haveSlash = false, haveDot = false;
  uint32_t pos = 0, dotDigits = 0;
  // Runs from the last character to the first, so pos is each digit's power of the text base
  // without knowing the length beforehand.
  for (size_t i = stop; i-- > start;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (ioBase == 64 && (c == '=' || c < '!')) continue;
    if (ioBase <= 60 && c == '/' && !haveSlash && !haveDot) {
      haveSlash = true;
      // The digits read so far belong to the denominator.
      std::memcpy(den->w, x->w, nlen(x) * sizeof(uint32_t));
      den->len = nlen(x);
      kvxBigZero(x);
      pos = 0;
      continue;
    }
    if (ioBase <= 60 && c == '.' && !haveSlash && !haveDot) {
      haveDot = true;
      // A point leaves the digits running on as one integer. "12.5" reads as 125 with one digit
      // after the point and becomes 125/10, which is not reduced; "7." stays an integer.
      dotDigits = pos;
      continue;
    }
    int d = digitValue(c, ioBase);
    if (d < 0 || static_cast<uint32_t>(d) >= ioBase) {
      kvxBigZero(x);
      kvxBigZero(den);
      kvxBigSetError(kKvxBigErrBadDigit);
      return 0;
    }
    if (!putDigit(m, x, pos++, static_cast<uint32_t>(d), powers)) return 0;
  }
  x->len = stripLen(x->w, nlen(x));
  if (haveSlash || (haveDot && dotDigits > 0)) {
    if (haveDot) {
      // Denominator: the text base to the count of digits after the point.
      if (!putDigit(m, den, dotDigits, 1, powers)) return 0;
    }
    uint32_t nl = nlen(x), dl = stripLen(den->w, nlen(den));
    bool check = m->check;
    // Numerator and denominator together may exceed nib in the reading radix; kvxBigFromText
    // checks each part itself.
    m->check = false;
    storeFraction(m, x->w, nl, den->w, dl, negative, x);
    m->check = check;
    kvxBigZero(den);
    if (m->error) return 0;
  } else if (negative && !isZero(x)) {
    x->len |= 0x80000000u;
  }
  return static_cast<int>(consumed);
}

int kvxBigFromText(KvxBig* x, const char* text) {
  KvxBigInstance* m = g_instance;
  if (!m || m->error || !x || !text) return 0;
  if (m->ioBase == 0 || m->ioBase > 256) {
    kvxBigSetError(kKvxBigErrBadTextBase);
    return 0;
  }
  if (!m->active) {
    kvxBigSetError(kKvxBigErrNoInstance);
    return 0;
  }
  // The radix is switched while reading, so all four fields are saved and put back before any
  // error return below.
  const uint32_t saveBase = m->base, savePack = m->pack, saveB2 = m->base2, saveLg = m->lg2b;
  uint32_t bits = packedBits(m->ioBase);
  if (bits) {
    applyBase(m, 0);
    // Text bases that are packed by bits fill a full word exactly: base 16 puts 8 digits in each.
    // applyBase set pack to 1, so this has to come after it.
    m->pack = 32 / bits;
  } else {
    applyBase(m, m->ioBase);
  }
  const uint32_t readBase = m->base;
  KvxBig* t = m->s[kText];
  bool check = m->check;
  m->check = false;
  int n = kvxBigReadText(t, text);
  m->check = check;
  if (!m->error && (nlen(t) > m->nib || dlen(t) > m->nib)) kvxBigSetError(kKvxBigErrOverflow);
  m->base = saveBase;
  m->pack = savePack;
  m->base2 = saveB2;
  m->lg2b = saveLg;
  if (m->error) {
    kvxBigZero(t);
    return 0;
  }
  // Runs with the working radix restored, since x must come out in it. If the reading radix was
  // the same, this is a plain copy.
  kvxBigChangeBase(t, readBase, x);
  kvxBigZero(t);
  return m->error ? 0 : n;
}

// oldBase is the packed radix, such as 10^9, with 0 for full words, and not the text base. Old
// words 5 and 1 in radix 10^9 become 1 * 10^9 + 5.
void kvxBigChangeBase(const KvxBig* x, uint32_t oldBase, KvxBig* y) {
  KvxBigInstance* m = live();
  if (!m || !x || !y) return;
  if (oldBase == m->base) {
    kvxBigCopy(x, y);
    return;
  }
  // Horner over the old digits, numerator and denominator apart.
  const uint64_t oldB = oldBase == 0 ? (1ull << 32) : oldBase;
  KvxBig* acc[2] = {m->s[kGcdA], m->s[kGcdB]};
  const uint32_t nl = nlen(x), dl = dlen(x);
  const uint32_t* parts[2] = {x->w, x->w + nl};
  const uint32_t lens[2] = {nl, dl};
  for (int p = 0; p < 2; ++p) {
    KvxBig* a = acc[p];
    kvxBigZero(a);
    if (p == 1 && dl == 0) break;
    if (p == 0 && nl == 0 && dl != 0) {
      // An omitted numerator stands for 1 and must be made explicit before the fraction is stored
      // again.
      kvxBigFromInt(1, a);
      continue;
    }
    for (uint32_t i = lens[p]; i-- > 0 && !m->error;) {
      if (oldB > 0x7FFFFFFFull) {
        // 2^32 does not fit the int32 factor, so it is applied as 2^16 twice.
        kvxBigMultiplyInt(a, 1 << 16, a);
        kvxBigMultiplyInt(a, 1 << 16, a);
      } else {
        kvxBigMultiplyInt(a, static_cast<int32_t>(oldB), a);
      }
      uint32_t d = parts[p][i];
      // A 32-bit digit can need three words: in radix 46341, whose square is 2147488281, values
      // above that square take a third.
      uint32_t tw[3] = {0, 0, 0};
      KvxBig tb{0, 3, tw};
      kvxBigFromUnsigned(d, &tb);
      kvxBigAdd(a, &tb, a);
    }
  }
  if (!m->error) {
    if (dl == 0) {
      bool neg = isNeg(x);
      kvxBigCopy(acc[0], y);
      kvxBigSetSign(neg ? -1 : 1, y);
    } else {
      storeFraction(m, acc[0]->w, nlen(acc[0]), acc[1]->w, nlen(acc[1]), isNeg(x), y);
    }
  }
  kvxBigZero(acc[0]);
  kvxBigZero(acc[1]);
}

// Stores the two magnitudes with a combined sign and does not reduce them, so 2/4 keeps 2 and 4.
void kvxBigMakeFraction(const KvxBig* n, const KvxBig* d, KvxBig* f) {
  KvxBigInstance* m = live();
  if (!m || !n || !d || !f) return;
  if (d == f) {
    kvxBigSetError(kKvxBigErrSameObject);
    return;
  }
  if (!checkInt(m, n) || !checkInt(m, d)) return;
  bool negative = isNeg(n) != isNeg(d);
  storeFraction(m, n->w, nlen(n), d->w, nlen(d), negative, f);
}

// The fraction's sign goes with the numerator; kvxBigDenominator gives a positive value.
void kvxBigNumerator(const KvxBig* f, KvxBig* n) {
  KvxBigInstance* m = live();
  if (!m || !f || !n) return;
  if (!isFrac(f)) {
    kvxBigCopy(f, n);
    return;
  }
  bool negative = isNeg(f);
  uint32_t nl = nlen(f), dl = dlen(f);
  if (nl == 0) {
    kvxBigFromInt(negative ? -1 : 1, n);
    return;
  }
  if (!room(m, n, nl)) return;
  uint32_t old = total(n);
  if (n != f) std::memcpy(n->w, f->w, nl * sizeof(uint32_t));
  // When n is f, the denominator words that follow the numerator must be cleared too.
  setInt(n, nl, negative, n == f ? nl + dl : old);
}

void kvxBigDenominator(const KvxBig* f, KvxBig* d) {
  KvxBigInstance* m = live();
  if (!m || !f || !d) return;
  if (!isFrac(f)) {
    kvxBigFromInt(1, d);
    return;
  }
  uint32_t nl = nlen(f), dl = dlen(f);
  if (!room(m, d, dl)) return;
  uint32_t old = total(d);
  // d may be f, in which case the denominator slides down over the numerator and the ranges can
  // overlap.
  std::memmove(d->w, f->w + nl, dl * sizeof(uint32_t));
  setInt(d, dl, false, d == f ? nl + dl : old);
}
