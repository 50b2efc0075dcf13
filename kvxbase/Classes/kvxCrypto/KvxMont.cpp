/*
 * Keeps numbers modulo an odd n as residues x * 2^(32 k) mod n, k being the word count of n, so
 * that a product is reduced by multiplications and shifts instead of a division. kvxMontPrepare
 * stores n with its derived constants; the residue calls go through withModulus and give up when
 * no modulus is set. Values enter by kvxMontToResidue and leave by kvxMontReduce. Inverses and
 * square roots drop to plain numbers for the gcd and the Jacobi symbol. Intermediate values sit in
 * named slots of the instance, so nested calls must use different slots.
 */
#include "KvxMont.h"

#include <cstring>
#include <utility>

#include "KvxBigInternal.h"

using namespace kvxbig;

namespace {

constexpr uint32_t kStackWords = 32;  // moduli up to 1024 bits use stack buffers

// The instance when a modulus is set; error 20 otherwise.
KvxBigInstance* withModulus() {
  KvxBigInstance* m = live();
  if (!m) return nullptr;
  if (isZero(m->modulus)) {
    kvxBigSetError(kKvxBigErrNoModulus);
    return nullptr;
  }
  return m;
}

void putWords(KvxBig* w, const uint32_t* src, uint32_t k) {
  uint32_t old = total(w);
  if (w->w != src) std::memcpy(w->w, src, k * sizeof(uint32_t));
  setInt(w, k, false, old);
}

// Words 0..k-1 of a residue (zero above its length); false when it does not fit in k words.
inline bool fits(const KvxBig* x, uint32_t k) { return nlen(x) <= k; }

// Returns the borrow out of the top word. A negative difference wraps in 64 bits and sets bit 63:
// 0 - 1 leaves the word 0xFFFFFFFF and borrow 1. r may be a or b, as each word is read before it
// is written.
uint32_t subWords(uint32_t* r, const uint32_t* a, const uint32_t* b, uint32_t k) {
  uint64_t borrow = 0;
  for (uint32_t i = 0; i < k; ++i) {
    uint64_t d = static_cast<uint64_t>(a[i]) - b[i] - borrow;
    r[i] = static_cast<uint32_t>(d);
    borrow = (d >> 63) & 1u;
  }
  return static_cast<uint32_t>(borrow);
}

uint32_t addWords(uint32_t* r, const uint32_t* a, const uint32_t* b, uint32_t k) {
  uint64_t c = 0;
  for (uint32_t i = 0; i < k; ++i) {
    uint64_t s = static_cast<uint64_t>(a[i]) + b[i] + c;
    r[i] = static_cast<uint32_t>(s);
    c = s >> 32;
  }
  return static_cast<uint32_t>(c);
}

int cmpWords(const uint32_t* a, const uint32_t* b, uint32_t k) {
  for (uint32_t i = k; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

// Word-serial Montgomery reduction of t (2k + 1 words, the top one zero) into out (k words).
void redc(const KvxBigInstance* m, uint32_t* t, uint32_t k, uint32_t* out) {
  const uint32_t* n = m->modulus->w;
  const uint32_t nd = m->ndash;
  uint32_t over = 0;
  for (uint32_t i = 0; i < k; ++i) {
    // ndash is -1/n modulo 2^32, so adding mi * n makes the lowest remaining word zero, and k
    // rounds clear k words. For n = 3 and t = 1, mi is 0x55555555, the sum is 2^32 and the result
    // is 1.
    uint32_t mi = t[i] * nd;
    uint64_t c = 0;
    for (uint32_t j = 0; j < k; ++j) {
      uint64_t p = static_cast<uint64_t>(mi) * n[j] + t[i + j] + c;
      t[i + j] = static_cast<uint32_t>(p);
      c = p >> 32;
    }
    uint64_t s = static_cast<uint64_t>(t[i + k]) + c + over;
    t[i + k] = static_cast<uint32_t>(s);
    over = static_cast<uint32_t>(s >> 32);
  }
  uint32_t* r = t + k;
  // For t below n * 2^(32 k) the value here is below 2n, so one subtraction is enough. over stands
  // for a bit above the k words, and the ignored borrow cancels it.
  if (over || cmpWords(r, n, k) >= 0) subWords(r, r, n, k);
  std::memcpy(out, r, k * sizeof(uint32_t));
}

// out = a * b * R^-1 mod n for a, b of at most k words.
void montMulWords(const KvxBigInstance* m, const uint32_t* a, const uint32_t* b, uint32_t k,
                  uint32_t* t, uint32_t* out) {
  std::memset(t, 0, (2 * k + 1) * sizeof(uint32_t));
  for (uint32_t i = 0; i < k; ++i) {
    uint64_t c = 0;
    uint64_t ai = a[i];
    if (!ai) continue;
    for (uint32_t j = 0; j < k; ++j) {
      uint64_t p = ai * b[j] + t[i + j] + c;
      t[i + j] = static_cast<uint32_t>(p);
      c = p >> 32;
    }
    // Row i is the first to reach word i + k, so the carry can be stored without adding. A skipped
    // zero word leaves the 0 from the memset there.
    t[i + k] = static_cast<uint32_t>(c);
  }
  redc(m, t, k, out);
}

// The checks and scratch words every residue-to-residue step shares: op writes the k words of the
// result for operands already known to fit in k words.
template <class Op>
void wordwise(const KvxBig* x, const KvxBig* y, KvxBig* w, Op op) {
  // The result goes to separate words first, so w may be x or y. op reads k words of each operand
  // whatever its length, which relies on zeros above the length. The null checks come before op,
  // so the callers' lambdas can dereference their pointers.
  KvxBigInstance* m = withModulus();
  if (!m || !x || !y || !w) return;
  const uint32_t k = nlen(m->modulus);
  if (!fits(x, k) || !fits(y, k)) {
    kvxBigSetError(kKvxBigErrOverflow);
    return;
  }
  uint32_t r[kStackWords + 1];
  uint32_t* o = k <= kStackWords ? r : m->s[kWork]->w;
  op(m, k, o);
  putWords(w, o, k);
}

}  // namespace

uint32_t kvxMontPrepare(const KvxBig* n) {
  KvxBigInstance* m = live();
  if (!m || !n) return 0;
  // The same modulus again keeps the constants already derived from it.
  if (!isZero(m->modulus) && kvxBigCompare(n, m->modulus) == 0) return m->ndash;
  if (m->base != 0 || isFrac(n) || isNeg(n) || isZero(n) || (nlen(n) == 1 && n->w[0] <= 2) ||
      (n->w[0] & 1u) == 0) {
    kvxBigSetError(kKvxBigErrBadModulus);
    return 0;
  }
  // Inverse of the low word modulo 2^32 by Newton's iteration (exact for odd words).
  uint32_t n0 = n->w[0], inv = n0;
  // An odd word is its own inverse modulo 8, which gives 3 correct bits, and each pass doubles
  // them: 6, 12, 24, 48. Five passes therefore cover 32 bits. For 3 the inverse is 0xAAAAAAAB and
  // ndash becomes 0x55555555.
  for (int i = 0; i < 5; ++i) inv *= 2u - n0 * inv;
  m->ndash = 0u - inv;
  m->nmod8 = n0 & 7u;
  // The modulus must be in place before the conversion of 1 below, which reads it from the
  // instance.
  kvxBigCopy(n, m->modulus);
  KvxBig* one = m->s[kMontDiv];
  kvxBigFromInt(1, one);
  kvxMontToResidue(one, m->one);
  kvxBigZero(one);
  return m->error ? 0 : m->ndash;
}

void kvxMontToResidue(const KvxBig* x, KvxBig* y) {
  KvxBigInstance* m = withModulus();
  if (!m || !x || !y) return;
  if (isFrac(x)) {
    kvxBigSetError(kKvxBigErrFraction);
    return;
  }
  KvxBig* t = m->s[kRes];
  const KvxBig* n = m->modulus;
  kvxBigCopy(x, t);
  bool check = m->check;
  m->check = false;
  // Reducing before the shift keeps the shifted number within 2k words, longer than a normal
  // number may be, hence the length check is off meanwhile. With n = 23 and x = -1 the remainder
  // becomes 22, and 22 * 2^32 mod 23 is 11.
  kvxBigDivide(t, n, const_cast<KvxBig*>(n));  // remainder only
  if (isNeg(t)) kvxBigAdd(t, n, t);
  kvxBigShiftWords(t, static_cast<int32_t>(nlen(n)), t);
  kvxBigDivide(t, n, const_cast<KvxBig*>(n));
  m->check = check;
  kvxBigCopy(t, y);
  kvxBigZero(t);
}

void kvxMontReduce(const KvxBig* x, KvxBig* y) {
  KvxBigInstance* m = withModulus();
  if (!m || !x || !y) return;
  if (isFrac(x)) {
    kvxBigSetError(kKvxBigErrFraction);
    return;
  }
  const uint32_t k = nlen(m->modulus);
  KvxBig* t = m->s[kRed];
  uint32_t lx = nlen(x);
  if (lx > 2 * k) {
    // Outside the reduction's range: bring it below n first.
    KvxBig* u = m->s[kRes];
    kvxBigCopy(x, u);
    u->len &= 0x7FFFFFFFu;
    kvxBigDivide(u, m->modulus, m->modulus);
    std::memset(t->w, 0, (2 * k + 1) * sizeof(uint32_t));
    std::memcpy(t->w, u->w, nlen(u) * sizeof(uint32_t));
    kvxBigZero(u);
  } else {
    std::memset(t->w, 0, (2 * k + 1) * sizeof(uint32_t));
    std::memcpy(t->w, x->w, lx * sizeof(uint32_t));
  }
  // The reduction works on the absolute value. The sign is read before y is written, because y may
  // be x.
  bool negative = isNeg(x);
  uint32_t out[kStackWords];
  uint32_t* o = k <= kStackWords ? out : m->s[kWork]->w;
  redc(m, t->w, k, o);
  std::memset(t->w, 0, (2 * k + 1) * sizeof(uint32_t));
  putWords(y, o, k);
  if (negative && !isZero(y)) kvxMontNegate(y, y);
}

void kvxMontMultiply(const KvxBig* x, const KvxBig* y, KvxBig* w) {
  KvxBigInstance* m = withModulus();
  if (!m || !x || !y || !w) return;
  if (isZero(x) || isZero(y)) {
    kvxBigZero(w);
    return;
  }
  const uint32_t k = nlen(m->modulus);
  if (k <= kStackWords && fits(x, k) && fits(y, k) && !isNeg(x) && !isNeg(y)) {
    uint32_t t[2 * kStackWords + 1];
    uint32_t out[kStackWords];
    montMulWords(m, x->w, y->w, k, t, out);
    putWords(w, out, k);
    return;
  }
  KvxBig* p = m->s[kMadd];
  bool check = m->check;
  // The full product may exceed the normal length until kvxMontReduce has shortened it, so the
  // check is off just for this step.
  m->check = false;
  kvxBigMultiply(x, y, p);
  m->check = check;
  kvxMontReduce(p, w);
  kvxBigZero(p);
}

void kvxMontAdd(const KvxBig* x, const KvxBig* y, KvxBig* w) {
  wordwise(x, y, w, [&](const KvxBigInstance* m, uint32_t k, uint32_t* o) {
    uint32_t c = addWords(o, x->w, y->w, k);
    // The carry matters when n fills its top word. With n = 2^32 - 5 and both operands n - 1, the
    // sum leaves the word 2^32 - 12 and carry 1; subtracting n wraps to 2^32 - 7, which is n - 2.
    if (c || cmpWords(o, m->modulus->w, k) >= 0) subWords(o, o, m->modulus->w, k);
  });
}

void kvxMontSubtract(const KvxBig* x, const KvxBig* y, KvxBig* w) {
  wordwise(x, y, w, [&](const KvxBigInstance* m, uint32_t k, uint32_t* o) {
    // A borrow means the difference went below zero, and adding n wraps it back: modulo 23, 3 - 5
    // becomes 21.
    if (subWords(o, x->w, y->w, k)) addWords(o, o, m->modulus->w, k);
  });
}

void kvxMontNegate(const KvxBig* x, KvxBig* w) {
  if (x && w && isZero(x)) {  // -0 is 0, not n
    if (withModulus()) kvxBigZero(w);
    return;
  }
  wordwise(x, x, w, [&](const KvxBigInstance* m, uint32_t k, uint32_t* o) {
    subWords(o, m->modulus->w, x->w, k);
  });
}

void kvxMontHalve(const KvxBig* x, KvxBig* w) {
  wordwise(x, x, w, [&](const KvxBigInstance* m, uint32_t k, uint32_t* o) {
    std::memcpy(o, x->w, k * sizeof(uint32_t));
    uint32_t top = 0;
    // An odd value is made even by adding the odd n: modulo 23, half of 5 is 28 / 2 = 14. The
    // carry of that sum becomes the top bit after the shift.
    if (o[0] & 1u) top = addWords(o, o, m->modulus->w, k);
    for (uint32_t i = 0; i < k; ++i) {
      uint32_t next = i + 1 < k ? o[i + 1] : top;
      o[i] = (o[i] >> 1) | (next << 31);
    }
  });
}

void kvxMontMultiplyInt(const KvxBig* x, int32_t k, KvxBig* w) {
  KvxBigInstance* m = withModulus();
  if (!m || !x || !w) return;
  if (k == 0 || isZero(x)) {
    kvxBigZero(w);
    return;
  }
  int64_t a = k < 0 ? -static_cast<int64_t>(k) : k;
  if (a <= 6) {
    KvxBig* t = m->s[kMontDiv];
    switch (a) {
      case 1: kvxBigCopy(x, w); break;
      case 2: kvxMontAdd(x, x, w); break;
      case 3: kvxMontAdd(x, x, t); kvxMontAdd(t, x, w); break;
      case 4: kvxMontAdd(x, x, t); kvxMontAdd(t, t, w); break;
      case 5: kvxMontAdd(x, x, t); kvxMontAdd(t, t, t); kvxMontAdd(t, x, w); break;
      case 6: kvxMontAdd(x, x, t); kvxMontAdd(t, x, t); kvxMontAdd(t, t, w); break;
    }
    kvxBigZero(t);
  } else {
    KvxBig* t = m->s[kRes];
    bool check = m->check;
    m->check = false;
    // Only the most negative int gets here. Its absolute value 2^31 is no int32_t, so it is
    // applied as 2^16 times 2^15.
    if (a > 0x7FFFFFFF) {
      kvxBigMultiplyInt(x, 1 << 16, t);
      kvxBigMultiplyInt(t, 1 << 15, t);
    } else {
      kvxBigMultiplyInt(x, static_cast<int32_t>(a), t);
    }
    kvxBigDivide(t, m->modulus, m->modulus);
    m->check = check;
    kvxBigCopy(t, w);
    kvxBigZero(t);
  }
  if (k < 0) kvxMontNegate(w, w);
}

int32_t kvxMontDivide(const KvxBig* x, const KvxBig* y, KvxBig* w) {
  KvxBigInstance* m = withModulus();
  if (!m || !x || !y || !w) return 0;
  if (x == y) {
    kvxBigSetError(kKvxBigErrSameObject);
    return 0;
  }
  KvxBig* t = m->s[kMontDiv];
  // The gcd needs the plain value of y. A gcd other than 1 is returned to the caller with w set to
  // 0, which is how the point code notices a composite modulus.
  kvxMontReduce(y, t);
  int32_t g = kvxBigInverseMod(t, m->modulus, t);
  if (g != 1) {
    kvxBigZero(t);
    kvxBigZero(w);
    return g;
  }
  kvxMontToResidue(t, t);
  kvxMontMultiply(x, t, w);
  kvxBigZero(t);
  return m->error ? 0 : 1;
}

int kvxMontMultiInverse(int mcount, KvxBig* const* x, KvxBig* const* w) {
  KvxBigInstance* m = withModulus();
  if (!m) return 0;
  if (mcount == 0) return 1;
  if (mcount < 0 || !x || !w) return 0;
  if (x == w) {
    kvxBigSetError(kKvxBigErrSameObject);
    return 0;
  }
  if (mcount == 1) {
    // A zero residue has no inverse: report it rather than pass 0 off as one.
    if (isZero(x[0])) {
      kvxBigZero(w[0]);
      return 0;
    }
    return kvxMontDivide(m->one, x[0], w[0]) == 1 ? 1 : 0;
  }
  // Running products allow a single inversion for the whole list. For a, b, c the array w holds 1,
  // a, ab, and inv is 1/(abc). Then w[2] = ab * inv = 1/c, w[1] = a * c * inv = 1/b, and w[0] = cb
  // * inv = 1/a, with t collecting the factors from the end.
  kvxBigCopy(m->one, w[0]);
  kvxBigCopy(x[0], w[1]);
  for (int i = 2; i < mcount; ++i) kvxMontMultiply(w[i - 1], x[i - 1], w[i]);
  KvxBig* inv = m->s[kInvP];
  KvxBig* t = m->s[kInvT];
  kvxMontMultiply(w[mcount - 1], x[mcount - 1], inv);
  if (isZero(inv)) {
    kvxBigSetError(kKvxBigErrDivByZero);
    return 0;
  }
  // The first pass gives the plain value, the second divides by 2^(32 k) once more. The inverse of
  // that already carries the factor 2^(32 k), so it is a residue without another conversion.
  kvxMontReduce(inv, inv);
  kvxMontReduce(inv, inv);
  if (kvxBigInverseMod(inv, m->modulus, inv) != 1) {
    kvxBigZero(inv);
    kvxBigSetError(kKvxBigErrDivByZero);
    return 0;
  }
  kvxBigCopy(x[mcount - 1], t);
  kvxMontMultiply(w[mcount - 1], inv, w[mcount - 1]);
  for (int i = mcount - 2; i >= 1; --i) {
    kvxMontMultiply(w[i], t, w[i]);
    kvxMontMultiply(w[i], inv, w[i]);
    kvxMontMultiply(t, x[i], t);
  }
  kvxMontMultiply(t, inv, w[0]);
  kvxBigZero(inv);
  kvxBigZero(t);
  return m->error ? 0 : 1;
}

// Gives V_r in v and, on request, V_(r-1) in vp, for V_0 = 2, V_1 = P and V_(j+1) = P V_j -
// V_(j-1).
void kvxMontLucas(const KvxBig* P, const KvxBig* r, KvxBig* vp, KvxBig* v) {
  KvxBigInstance* m = withModulus();
  if (!m || !P || !r || !v) return;
  KvxBig* two = m->s[kSqrt0];
  KvxBig* A = m->s[kSqrt1];
  KvxBig* Bv = m->s[kSqrt2];
  KvxBig* e = m->s[kSqrt3];
  kvxMontAdd(m->one, m->one, two);
  const bool writeVp = vp && vp != v;
  if (isZero(r)) {
    kvxBigCopy(two, v);
    if (writeVp) kvxBigZero(vp);
    kvxBigZero(two);
    return;
  }
  if (nlen(r) == 1 && r->w[0] == 1) {
    if (writeVp) kvxBigCopy(two, vp);
    kvxBigCopy(P, v);
    kvxBigZero(two);
    return;
  }
  kvxBigCopy(r, e);
  e->len &= 0x7FFFFFFFu;
  kvxBigSubtractInt(e, 1, e);
  kvxBigCopy(two, A);
  kvxBigCopy(P, Bv);
  // A and Bv hold V_j and V_(j+1), where j is the part of r - 1 read so far. For P = 3 and r = 4
  // the bits 1, 1 take (2, 3) to (3, 7) and then to (18, 47), which are V_3 and V_4.
  for (int i = kvxBigBitLength(e); i-- > 0 && !m->error;) {
    if (kvxBigTestBit(e, i)) {
      kvxMontMultiply(A, Bv, A);
      kvxMontSubtract(A, P, A);
      kvxMontMultiply(Bv, Bv, Bv);
      kvxMontSubtract(Bv, two, Bv);
    } else {
      kvxMontMultiply(A, Bv, Bv);
      kvxMontSubtract(Bv, P, Bv);
      kvxMontMultiply(A, A, A);
      kvxMontSubtract(A, two, A);
    }
  }
  if (writeVp) kvxBigCopy(A, vp);
  kvxBigCopy(Bv, v);
  kvxBigZero(two);
  kvxBigZero(A);
  kvxBigZero(Bv);
  kvxBigZero(e);
}

int kvxMontSqrt(const KvxBig* x, KvxBig* w) {
  KvxBigInstance* m = withModulus();
  if (!m || !x || !w) return 0;
  if (isZero(x)) {
    kvxBigZero(w);
    return 1;
  }
  KvxBig* a = m->s[kJacA];  // the plain value; kvxBigJacobi works on its own slots
  kvxMontReduce(x, a);
  if (nlen(a) == 1 && (a->w[0] == 1 || a->w[0] == 4)) {
    kvxBigFromInt(a->w[0] == 1 ? 1 : 2, a);
    kvxMontToResidue(a, w);
    kvxBigZero(a);
    return m->error ? 0 : 1;
  }
  KvxBig* plain = m->s[kInvT];
  kvxBigCopy(a, plain);
  kvxBigZero(a);
  int ok = 0;
  // Without a square root the result is 0 and w is cleared, so the exponentiations below run for
  // squares only.
  if (kvxBigJacobi(plain, m->modulus) != 1) {
    kvxBigZero(w);
    kvxBigZero(plain);
    return 0;
  }
  KvxBig* e = m->s[kInvP];
  if ((m->nmod8 & 3u) == 3u) {
    // w = x^((n+1)/4), right-to-left.
    KvxBig* base = m->s[kSqrt1];
    KvxBig* acc = m->s[kSqrt2];
    // Modulo 23 the exponent is 6: the root of 2 is 2^6 = 64 = 18, and 18^2 = 324 = 2.
    kvxBigAddInt(m->modulus, 1, e);
    kvxBigDivideInt(e, 4, e);
    kvxBigCopy(x, base);
    kvxBigCopy(m->one, acc);
    int bits = kvxBigBitLength(e);
    for (int i = 0; i < bits && !m->error; ++i) {
      if (kvxBigTestBit(e, i)) kvxMontMultiply(acc, base, acc);
      if (i + 1 < bits) kvxMontMultiply(base, base, base);
    }
    kvxBigCopy(acc, w);
    kvxBigZero(base);
    kvxBigZero(acc);
    ok = 1;
  } else {
    // Lucas sequence method: smallest t with (t^2 x - 4 / n) = -1.
    KvxBig* txr = m->s[kSqrt4];
    KvxBig* four = m->s[kSqrt5];
    KvxBig* P = m->s[kSqrt6];
    int32_t t = 1;
    for (; t < 1000 && !m->error; ++t) {
      kvxMontMultiplyInt(x, t * t, txr);
      kvxMontMultiplyInt(m->one, 4, four);
      kvxMontSubtract(txr, four, P);
      kvxMontReduce(P, plain);
      if (kvxBigJacobi(plain, m->modulus) == -1) break;
    }
    // txr still holds t^2 x for the t that ended the search. The Lucas value at (n - 1) / 4 is a
    // root of t^2 x, so it is divided by t. For n = 13 and x = 3, t = 2 is found, P = 12 - 2 = 10,
    // V_3 = 970 = 8, and 8 / 2 = 4 is the root.
    kvxMontMultiplyInt(m->one, 2, four);
    kvxMontSubtract(txr, four, P);
    kvxBigSubtractInt(m->modulus, 1, e);
    kvxBigDivideInt(e, 4, e);
    kvxMontLucas(P, e, nullptr, w);
    if (t > 1) {
      kvxBigFromInt(t, four);
      kvxMontToResidue(four, four);
      kvxMontDivide(w, four, P);
      kvxBigCopy(P, w);
    }
    kvxBigZero(txr);
    kvxBigZero(four);
    kvxBigZero(P);
    ok = m->error ? 0 : 1;
  }
  kvxBigZero(e);
  kvxBigZero(plain);
  return ok && !m->error ? 1 : 0;
}

// Before and after each step u |x| = a and v |x| = b hold modulo |y|, so when b reaches 0, a is
// the gcd and u the cofactor. For 10 and 23 the pairs (a, u) run (10, 1), (23, 0), (10, 1), (3,
// -2), (1, 7).
int32_t kvxBigExtendedGcd(const KvxBig* x, const KvxBig* y, KvxBig* xd, KvxBig* yd, KvxBig* z) {
  KvxBigInstance* m = live();
  if (!m || !x || !y) return 0;
  if (isFrac(x) || isFrac(y)) {
    kvxBigSetError(kKvxBigErrFraction);
    return 0;
  }
  KvxBig* a = m->s[kGcdA];
  KvxBig* b = m->s[kGcdB];
  KvxBig* u = m->s[kGcdU];
  KvxBig* v = m->s[kGcdV];
  KvxBig* t = m->s[kGcdT];
  KvxBig* q = m->s[kGcdQ];
  const bool xneg = isNeg(x);
  kvxBigCopy(x, a);
  a->len &= 0x7FFFFFFFu;
  kvxBigCopy(y, b);
  b->len &= 0x7FFFFFFFu;
  kvxBigFromInt(1, u);
  kvxBigZero(v);
  bool check = m->check;
  m->check = false;
  KvxBig* w3 = m->s[kGcdX];
  // One Euclid step on the big numbers: (a, b) = (b, a mod b), (u, v) = (v, u - q v).
  auto divisionStep = [&] {
    kvxBigDivide(a, b, q);
    kvxBigMultiply(q, v, t);
    kvxBigSubtract(u, t, t);
    std::swap(a, b);
    std::swap(u, v);
    std::swap(v, t);
  };
  // (p, r) = (A p + B r, C p + D r) for word cofactors.
  auto apply = [&](KvxBig*& pp, KvxBig*& rr, int64_t A, int64_t B, int64_t C, int64_t D) {
    kvxBigMultiplyInt(pp, static_cast<int32_t>(A), t);
    kvxBigMultiplyInt(rr, static_cast<int32_t>(B), q);
    kvxBigAdd(t, q, t);
    kvxBigMultiplyInt(pp, static_cast<int32_t>(C), q);
    kvxBigMultiplyInt(rr, static_cast<int32_t>(D), w3);
    kvxBigAdd(q, w3, q);
    std::swap(pp, t);
    std::swap(rr, q);
  };
  while (!isZero(b) && !m->error) {
    const int bits = kvxBigBitLength(a);
    // Short numbers gain nothing from word cofactors, and a smaller a only needs the exchange that
    // a division with quotient 0 performs.
    if (m->base != 0 || bits <= 62 || kvxBigCompare(a, b) < 0) {
      divisionStep();
      continue;
    }
    // Lehmer: run Euclid on the leading 31 bits of a and b (at the same position) while
    // the quotients from both ends of the uncertainty agree, collecting word cofactors.
    const uint32_t shift = static_cast<uint32_t>(bits - 31);
    auto top = [&](const KvxBig* v) -> int64_t {
      uint32_t wi = shift / 32, bit = shift % 32;
      uint64_t lo = wi < nlen(v) ? v->w[wi] : 0;
      uint64_t hi = wi + 1 < nlen(v) ? v->w[wi + 1] : 0;
      return static_cast<int64_t>(((hi << 32) | lo) >> bit) & 0x7FFFFFFF;
    };
    int64_t ah = top(a), bh = top(b);
    int64_t A = 1, B = 0, C = 0, D = 1;
    while (bh + C > 0 && bh + D > 0) {
      // The cut-off low bits leave each leading part uncertain by less than one unit. A quotient
      // is taken only when both extremes give the same one, so the collected cofactors match the
      // steps of the full numbers.
      int64_t q1 = (ah + A) / (bh + C), q2 = (ah + B) / (bh + D);
      if (q1 != q2) break;
      int64_t T = A - q1 * C;
      A = C;
      C = T;
      T = B - q1 * D;
      B = D;
      D = T;
      T = ah - q1 * bh;
      ah = bh;
      bh = T;
    }
    // No quotient was certain, so a full division has to make the progress, or the loop would
    // repeat unchanged.
    if (B == 0) {
      divisionStep();
      continue;
    }
    apply(a, b, A, B, C, D);
    apply(u, v, A, B, C, D);
  }
  // u * |x| = a (mod |y|); fold in the sign of x and bring the cofactor into [0, |y|).
  if (xneg) kvxBigNegate(u, u);
  KvxBig* ay = w3;
  kvxBigCopy(y, ay);
  ay->len &= 0x7FFFFFFFu;
  if (!isZero(ay)) {
    kvxBigDivide(u, ay, ay);
    if (isNeg(u)) kvxBigAdd(u, ay, u);
  }
  m->check = check;
  int32_t g = kvxBigToInt(a);
  if (!m->error) {
    if (yd && xd != yd) {
      if (isZero(ay)) {
        kvxBigZero(yd);
      } else {
        // yd = (gcd - x*xd) / y
        KvxBig* nx = q;
        // x is still read here, so xd, which may be the same object, is written afterwards.
        kvxBigNegate(x, nx);
        m->check = false;
        kvxBigMultiplyAdd(nx, u, a, y, yd, yd);
        m->check = check;
      }
    }
    if (xd) kvxBigCopy(u, xd);
    if (z && z != xd && z != yd) kvxBigCopy(a, z);
  }
  kvxBigZero(a);
  kvxBigZero(b);
  kvxBigZero(u);
  kvxBigZero(v);
  kvxBigZero(t);
  kvxBigZero(q);
  kvxBigZero(ay);
  return g;
}

// One object for the three outputs makes kvxBigExtendedGcd store only the cofactor of x: for 10
// modulo 23 it is 7, as 70 = 3 * 23 + 1. The gcd is returned, and z is an inverse only when that
// is 1.
int32_t kvxBigInverseMod(const KvxBig* x, const KvxBig* y, KvxBig* z) {
  return kvxBigExtendedGcd(x, y, z, z, z);
}

int kvxBigJacobi(const KvxBig* a, const KvxBig* n) {
  KvxBigInstance* m = live();
  if (!m || !a || !n) return 0;
  if (isZero(a) || isNeg(n) || isZero(n) || kvxBigRemainderInt(n, 2) == 0) return 0;
  KvxBig* A = m->s[kJacA];
  KvxBig* N = m->s[kJacN];
  int s = 1;
  kvxBigCopy(a, A);
  if (isNeg(A)) {
    A->len &= 0x7FFFFFFFu;
    if (kvxBigRemainderInt(n, 4) == 3) s = -1;
  }
  kvxBigCopy(n, N);
  // s collects the sign. Removing a factor 2 flips it when N is 3 or 5 modulo 8; exchanging the
  // two flips it when both are 3 modulo 4. For 8 over 13, three halvings flip it three times, A is
  // 1, and the result is -1.
  while (!isZero(A) && !m->error) {
    while (kvxBigRemainderInt(A, 2) == 0) {
      kvxBigDivideInt(A, 2, A);
      int n8 = kvxBigRemainderInt(N, 8);
      if (n8 == 3 || n8 == 5) s = -s;
    }
    if (kvxBigCompare(A, N) < 0) {
      std::swap(A, N);
      if (kvxBigRemainderInt(A, 4) == 3 && kvxBigRemainderInt(N, 4) == 3) s = -s;
    }
    // Both are odd here, so the difference is even and can be halved at once under the same sign
    // rule.
    kvxBigSubtract(A, N, A);
    kvxBigDivideInt(A, 2, A);
    int n8 = kvxBigRemainderInt(N, 8);
    if (n8 == 3 || n8 == 5) s = -s;
  }
  // N has become the gcd of a and n; a common factor makes the symbol 0.
  int result = (nlen(N) == 1 && N->w[0] == 1) ? s : 0;
  kvxBigZero(A);
  kvxBigZero(N);
  return result;
}
