/*
 * Adds, doubles and multiplies curve points on top of the Montgomery arithmetic, in affine or
 * Jacobian coordinates (x = X / Z^2, y = Y / Z^3). kvxEcInitCurve has to come first: it leaves the
 * modulus, the coefficients and the coordinate kind in the instance, where the other calls find
 * them. A point's state picks the formulas and lets steps with Z = 1 be skipped.
 * kvxEcPointMultiply ties the parts together: it tabulates odd multiples, normalises them in one
 * batch, then doubles and adds along a signed binary form of the scalar.
 */
#include "KvxEcPoint.h"

#include <string.h>

#include <cstdlib>
#include <cstring>

#include "KvxBigInternal.h"
#include "KvxMont.h"

using namespace kvxbig;

namespace {

constexpr size_t kHead = (sizeof(KvxBig) + 15) & ~size_t(15);

// The words behind the header are rounded up to 16 bytes: with nib = 8, 10 words take 40 bytes and
// occupy 48. Allocation and carve must use the same size, or neighbouring numbers overlap.
size_t numberBytes(const KvxBigInstance* m) {
  return kHead + (((m->nib + 2) * sizeof(uint32_t) + 15) & ~size_t(15));
}

// Lays a number of value 0 over p, relying on the caller's calloc for zeroed words. The number
// owns no memory: it goes away with its block and must not be passed to kvxBigFree.
void carve(const KvxBigInstance* m, unsigned char* p, KvxBig** out) {
  auto* b = reinterpret_cast<KvxBig*>(p);
  b->len = 0;
  b->cap = m->nib + 2;
  b->w = reinterpret_cast<uint32_t*>(p + kHead);
  *out = b;
}

// Scratch slot i of the curve code. Additions use 0 to 7, doublings 0 to 4 and rhs 8 and 9, so 10
// and 11 can hold values across such calls in kvxEcPointSet and kvxEcPointMultiply.
KvxBig* T(KvxBigInstance* m, int i) { return m->s[kEc0 + i]; }

void clearTemps(KvxBigInstance* m, int count) {
  for (int i = 0; i < count; ++i) kvxBigZero(T(m, i));
}

bool bigA(const KvxBigInstance* m) { return m->Asize == kKvxBigTooBig || m->Asize == -kKvxBigTooBig; }
bool bigB(const KvxBigInstance* m) { return m->Bsize == kKvxBigTooBig || m->Bsize == -kKvxBigTooBig; }

// out = x^3 + A x + B for the residue x; uses temps 8 and 9.
void rhs(KvxBigInstance* m, const KvxBig* x, KvxBig* out) {
  KvxBig* t = T(m, 8);
  KvxBig* u = T(m, 9);
  kvxMontMultiply(x, x, t);
  kvxMontMultiply(t, x, t);
  if (bigA(m)) {
    kvxMontMultiply(m->A, x, u);
    kvxMontAdd(t, u, t);
  } else if (m->Asize != 0) {
    kvxMontMultiplyInt(x, m->Asize, u);
    kvxMontAdd(t, u, t);
  }
  if (bigB(m)) {
    kvxMontAdd(t, m->B, t);
  } else if (m->Bsize != 0) {
    kvxMontMultiplyInt(m->one, m->Bsize, u);
    kvxMontAdd(t, u, t);
  }
  kvxBigCopy(t, out);
  kvxBigZero(t);
  kvxBigZero(u);
}

void setInfinity(KvxEcPoint* P) {
  kvxBigZero(P->X);
  kvxBigZero(P->Y);
  kvxBigZero(P->Z);
  P->state = kKvxEcInfinity;
}

// Integer form of a coefficient, or the too-big marker. A value just below p is tried as a
// negative: c = p - 3 fits no int, but p - c = 3 does, and the result -3 opens the short formula
// in kvxEcPointDouble.
int32_t smallSize(KvxBigInstance* m, const KvxBig* c, const KvxBig* p) {
  int32_t s = kvxBigToInt(c);
  if (s == kKvxBigTooBig) {
    KvxBig* t = T(m, 0);
    kvxBigCopy(c, t);
    kvxBigDivide(t, p, const_cast<KvxBig*>(p));
    kvxBigSubtract(p, t, t);
    int32_t d = kvxBigToInt(t);
    if (d < kKvxBigTooBig) s = -d;
    kvxBigZero(t);
  }
  return s;
}

// lambda = (3 x^2 + A) / (2 y), x3 = lambda^2 - 2 x, y3 = lambda (x - x3) - y; the caller has
// already dealt with y = 0. On y^2 = x^3 + x modulo 23, (1, 5) gives lambda = 4 / 10 = 5, x3 = 25
// - 2 = 0 and y3 = 5 - 5 = 0.
void doubleAffine(KvxBigInstance* m, KvxEcPoint* P) {
  KvxBig* lam = T(m, 0);
  KvxBig* num = T(m, 1);
  KvxBig* den = T(m, 2);
  KvxBig* x3 = T(m, 3);
  kvxMontMultiply(P->X, P->X, num);
  kvxMontMultiplyInt(num, 3, num);
  if (bigA(m)) {
    kvxMontAdd(num, m->A, num);
  } else if (m->Asize != 0) {
    kvxMontMultiplyInt(m->one, m->Asize, den);
    kvxMontAdd(num, den, num);
  }
  kvxMontAdd(P->Y, P->Y, den);
  if (kvxMontDivide(num, den, lam) != 1) {
    setInfinity(P);
    kvxBigSetError(kKvxBigErrCompositeModulus);
    clearTemps(m, 4);
    return;
  }
  kvxMontMultiply(lam, lam, x3);
  kvxMontSubtract(x3, P->X, x3);
  kvxMontSubtract(x3, P->X, x3);
  kvxMontSubtract(P->X, x3, num);
  kvxMontMultiply(lam, num, num);
  kvxMontSubtract(num, P->Y, P->Y);
  kvxBigCopy(x3, P->X);
  clearTemps(m, 4);
}

// U = X Z'^2 and S = Y Z'^3 from A's X and Y and B's Z (1 when B is normalised); t is scratch.
void crossScale(const KvxEcPoint* A, const KvxEcPoint* B, bool bNormalised, KvxBig* U, KvxBig* S, KvxBig* t) {
  // With Z = 1 the scaling is a plain copy and saves four multiplications, which is what the
  // normalised table in kvxEcPointMultiply gains per addition.
  if (bNormalised) {
    kvxBigCopy(A->X, U);
    kvxBigCopy(A->Y, S);
    return;
  }
  kvxMontMultiply(B->Z, B->Z, t);
  kvxMontMultiply(A->X, t, U);
  kvxMontMultiply(t, B->Z, t);
  kvxMontMultiply(A->Y, t, S);
}

// Q = Q + P for distinct points; returns 2 when they are equal (nothing done), else 1
// (0 when the result is infinity).
int addDistinct(KvxBigInstance* m, const KvxEcPoint* P, KvxEcPoint* Q) {
  if (m->coord == kKvxEcAffine) {
    KvxBig* lam = T(m, 0);
    KvxBig* dx = T(m, 1);
    KvxBig* dy = T(m, 2);
    KvxBig* x3 = T(m, 3);
    kvxMontSubtract(P->X, Q->X, dx);
    kvxMontSubtract(P->Y, Q->Y, dy);
    // Equal x leaves two cases: the same point, which needs the tangent and is handed back as 2
    // with Q untouched, or opposite points, whose sum is infinity.
    if (isZero(dx)) {
      bool same = isZero(dy);
      clearTemps(m, 4);
      if (same) return 2;
      setInfinity(Q);
      return 0;
    }
    if (kvxMontDivide(dy, dx, lam) != 1) {
      setInfinity(Q);
      kvxBigSetError(kKvxBigErrCompositeModulus);
      clearTemps(m, 4);
      return 0;
    }
    kvxMontMultiply(lam, lam, x3);
    kvxMontSubtract(x3, P->X, x3);
    kvxMontSubtract(x3, Q->X, x3);
    kvxMontSubtract(Q->X, x3, dx);
    kvxMontMultiply(lam, dx, dx);
    kvxMontSubtract(dx, Q->Y, Q->Y);
    kvxBigCopy(x3, Q->X);
    Q->state = kKvxEcNormalised;
    clearTemps(m, 4);
    return 1;
  }
  const bool n1 = P->state == kKvxEcNormalised, n2 = Q->state == kKvxEcNormalised;
  KvxBig* U1 = T(m, 0);
  KvxBig* U2 = T(m, 1);
  KvxBig* S1 = T(m, 2);
  KvxBig* S2 = T(m, 3);
  KvxBig* H = T(m, 4);
  KvxBig* R = T(m, 5);
  KvxBig* t = T(m, 6);
  KvxBig* H2 = T(m, 7);
  crossScale(P, Q, n2, U1, S1, t);
  crossScale(Q, P, n1, U2, S2, t);
  kvxMontSubtract(U2, U1, H);
  kvxMontSubtract(S2, S1, R);
  // U1 and U2 carry the same factor Z1^2 Z2^2, so H = 0 means equal x here too, and R then tells
  // equal points from opposite ones.
  if (isZero(H)) {
    bool same = isZero(R);
    clearTemps(m, 8);
    if (same) return 2;
    setInfinity(Q);
    return 0;
  }
  // Z3 = Z1 Z2 H
  if (n1 && n2) {
    kvxBigCopy(H, Q->Z);
  } else if (n1) {
    kvxMontMultiply(Q->Z, H, Q->Z);
  } else if (n2) {
    kvxMontMultiply(P->Z, H, Q->Z);
  } else {
    kvxMontMultiply(P->Z, Q->Z, t);
    kvxMontMultiply(t, H, Q->Z);
  }
  kvxMontMultiply(H, H, H2);             // H^2
  kvxMontAdd(U1, U2, t);                 // U1 + U2
  kvxMontMultiply(H2, t, t);             // H^2 (U1 + U2)
  kvxMontMultiply(H2, H, H2);            // H^3
  kvxMontMultiply(R, R, Q->X);           // R^2
  kvxMontSubtract(Q->X, t, Q->X);        // X3
  kvxMontSubtract(t, Q->X, t);
  kvxMontSubtract(t, Q->X, t);           // H^2 (U1 + U2) - 2 X3
  kvxMontMultiply(R, t, t);
  kvxMontAdd(S1, S2, S1);
  kvxMontMultiply(H2, S1, S1);           // H^3 (S1 + S2)
  kvxMontSubtract(t, S1, t);
  // The formula yields 2 Y3, so a halving modulo p finishes it.
  kvxMontHalve(t, Q->Y);
  Q->state = kKvxEcGeneral;
  clearTemps(m, 8);
  return 1;
}

}  // namespace

// kvxMontPrepare must run first, because the conversions to residues need the modulus; with an
// error stored the curve fields stay as they were. A kind other than kKvxEcAffine, kKvxEcBest
// included, selects projective coordinates.
void kvxEcInitCurve(const KvxBig* A, const KvxBig* B, const KvxBig* p, int kind) {
  KvxBigInstance* m = live();
  if (!m || !A || !B || !p) return;
  kvxMontPrepare(p);
  if (m->error) return;
  m->Asize = smallSize(m, A, p);
  kvxMontToResidue(A, m->A);
  m->Bsize = smallSize(m, B, p);
  kvxMontToResidue(B, m->B);
  m->coord = (kind == kKvxEcAffine) ? kKvxEcAffine : kKvxEcProjective;
}

KvxEcPoint* kvxEcPointNew() {
  KvxBigInstance* m = liveOr18();
  if (!m) return nullptr;
  const size_t head = (sizeof(KvxEcPoint) + 15) & ~size_t(15);
  const size_t nb = numberBytes(m);
  auto* p = static_cast<unsigned char*>(std::calloc(1, head + 3 * nb));
  if (!p) {
    kvxBigSetError(kKvxBigErrNoMemory);
    return nullptr;
  }
  auto* P = reinterpret_cast<KvxEcPoint*>(p);
  carve(m, p + head, &P->X);
  carve(m, p + head + nb, &P->Y);
  carve(m, p + head + 2 * nb, &P->Z);
  P->state = kKvxEcInfinity;
  return P;
}

// The coordinates can depend on a secret scalar, so they are wiped first, with a call the compiler
// may not drop ahead of the free. One free covers the three numbers, which lie inside the point's
// block.
void kvxEcPointFree(KvxEcPoint* P) {
  if (!P) return;
  explicit_bzero(P->X->w, P->X->cap * sizeof(uint32_t));
  explicit_bzero(P->Y->w, P->Y->cap * sizeof(uint32_t));
  explicit_bzero(P->Z->w, P->Z->cap * sizeof(uint32_t));
  std::free(P);
}

bool kvxEcPointIsInfinity(const KvxEcPoint* P) { return P && P->state == kKvxEcInfinity; }

// x and y are compared as pointers: one object passed twice asks for the square root, while two
// objects of equal value are checked as a full point. A null coordinate gives infinity and returns
// 1, even with no modulus set.
int kvxEcPointSet(const KvxBig* x, const KvxBig* y, int bit, KvxEcPoint* P) {
  KvxBigInstance* m = live();
  if (!P) return 0;
  if (!x || !y) {
    setInfinity(P);
    return 1;
  }
  if (!m || isZero(m->modulus)) return 0;
  auto inField = [&](const KvxBig* v) {
    return !isFrac(v) && !isNeg(v) && kvxBigCompare(v, m->modulus) < 0;
  };
  if (!inField(x) || (x != y && !inField(y))) {
    setInfinity(P);
    return 0;
  }
  KvxBig* r = T(m, 10);
  KvxBig* t = T(m, 11);
  kvxMontToResidue(x, P->X);
  rhs(m, P->X, r);
  int ok = 0;
  if (x == y) {
    if (kvxMontSqrt(r, P->Y)) {
      // Parity has to be taken from the plain value: modulo 23 the residue of 1 is 2^32 mod 23 =
      // 12, which is even. The other root p - y has the opposite parity because p is odd.
      kvxMontReduce(P->Y, t);
      if (static_cast<int>(kvxBigRemainderInt(t, 2) != 0) != (bit & 1)) kvxMontNegate(P->Y, P->Y);
      ok = 1;
    }
  } else {
    kvxMontToResidue(y, P->Y);
    kvxMontMultiply(P->Y, P->Y, t);
    ok = kvxBigCompare(t, r) == 0;
  }
  kvxBigZero(r);
  kvxBigZero(t);
  if (!ok || m->error) {
    setInfinity(P);
    return 0;
  }
  kvxBigCopy(m->one, P->Z);
  P->state = kKvxEcNormalised;
  return 1;
}

// Normalises P in place, which changes its form but not the point. y may be null or the same
// object as x; it is then not stored, yet its lowest bit is still returned.
int kvxEcPointGet(KvxEcPoint* P, KvxBig* x, KvxBig* y) {
  KvxBigInstance* m = live();
  if (!m || !P || !x) return -1;
  if (P->state == kKvxEcInfinity) {
    kvxBigZero(x);
    if (y && y != x) kvxBigZero(y);
    return 0;
  }
  if (!kvxEcPointNormalise(P)) return -1;
  kvxMontReduce(P->X, x);
  KvxBig* t = T(m, 11);
  kvxMontReduce(P->Y, t);
  int bit = kvxBigRemainderInt(t, 2) != 0;
  if (y && y != x) kvxBigCopy(t, y);
  kvxBigZero(t);
  return m->error ? -1 : bit;
}

int kvxEcPointNormalise(KvxEcPoint* P) {
  KvxBigInstance* m = live();
  if (!m || !P) return 0;
  if (P->state != kKvxEcGeneral || m->coord == kKvxEcAffine) return 1;
  KvxBig* inv = T(m, 0);
  KvxBig* t = T(m, 1);
  if (kvxMontDivide(m->one, P->Z, inv) != 1) {
    setInfinity(P);
    kvxBigSetError(kKvxBigErrCompositeModulus);
    clearTemps(m, 2);
    return 0;
  }
  kvxMontMultiply(inv, inv, t);
  kvxMontMultiply(P->X, t, P->X);
  kvxMontMultiply(t, inv, t);
  kvxMontMultiply(P->Y, t, P->Y);
  kvxBigCopy(m->one, P->Z);
  P->state = kKvxEcNormalised;
  clearTemps(m, 2);
  return m->error ? 0 : 1;
}

int kvxEcPointsNormalise(int count, KvxBig* const* work, KvxEcPoint* const* P) {
  KvxBigInstance* m = live();
  if (!m) return 0;
  if (m->coord == kKvxEcAffine) return 1;
  if (count > 64 || count < 0 || !work || !P) return 0;
  if (count == 0) return 1;
  KvxBig* zs[64];
  // Infinity and normalised points take part as 1: a Z of zero would turn the common product to
  // zero and fail the whole batch.
  for (int i = 0; i < count; ++i) zs[i] = P[i]->state == kKvxEcGeneral ? P[i]->Z : m->one;
  if (!kvxMontMultiInverse(count, zs, work)) return 0;
  KvxBig* t = T(m, 0);
  for (int i = 0; i < count; ++i) {
    if (P[i]->state != kKvxEcGeneral) continue;
    kvxMontMultiply(work[i], work[i], t);
    kvxMontMultiply(P[i]->X, t, P[i]->X);
    kvxMontMultiply(t, work[i], t);
    kvxMontMultiply(P[i]->Y, t, P[i]->Y);
    kvxBigCopy(m->one, P[i]->Z);
    P[i]->state = kKvxEcNormalised;
  }
  kvxBigZero(t);
  return m->error ? 0 : 1;
}

void kvxEcPointCopy(const KvxEcPoint* P, KvxEcPoint* Q) {
  if (!P || !Q || P == Q) return;
  kvxBigCopy(P->X, Q->X);
  kvxBigCopy(P->Y, Q->Y);
  kvxBigCopy(P->Z, Q->Z);
  Q->state = P->state;
}

void kvxEcPointNegate(KvxEcPoint* P) {
  if (!P || P->state == kKvxEcInfinity || isZero(P->Y)) return;
  kvxMontNegate(P->Y, P->Y);
}

void kvxEcPointDouble(KvxEcPoint* P) {
  KvxBigInstance* m = live();
  if (!m || !P || P->state == kKvxEcInfinity) return;
  // A point with y = 0 has a vertical tangent, so its double is infinity; the affine formula would
  // have to divide by zero.
  if (isZero(P->Y)) {
    setInfinity(P);
    return;
  }
  if (m->coord == kKvxEcAffine) {
    doubleAffine(m, P);
    return;
  }
  const bool norm = P->state == kKvxEcNormalised;
  KvxBig* M = T(m, 0);
  KvxBig* S = T(m, 1);
  KvxBig* t1 = T(m, 2);
  KvxBig* t2 = T(m, 3);
  KvxBig* Y2 = T(m, 4);
  if (!bigA(m) && m->Asize == -3) {
    // 3 (X - Z^2)(X + Z^2)
    const KvxBig* z2 = m->one;
    if (!norm) {
      kvxMontMultiply(P->Z, P->Z, t2);
      z2 = t2;
    }
    kvxMontSubtract(P->X, z2, t1);
    // z2 may be t2 itself, so the difference above has to be taken before this line overwrites t2.
    kvxMontAdd(P->X, z2, t2);
    kvxMontMultiply(t1, t2, M);
    kvxMontMultiplyInt(M, 3, M);
  } else {
    kvxMontMultiply(P->X, P->X, M);
    kvxMontMultiplyInt(M, 3, M);
    if (bigA(m) || m->Asize != 0) {
      if (norm) {
        kvxBigCopy(m->one, t1);
      } else {
        kvxMontMultiply(P->Z, P->Z, t1);
        kvxMontMultiply(t1, t1, t1);
      }
      if (bigA(m)) {
        kvxMontMultiply(t1, m->A, t1);
      } else {
        kvxMontMultiplyInt(t1, m->Asize, t1);
      }
      kvxMontAdd(M, t1, M);
    }
  }
  kvxMontMultiply(P->Y, P->Y, Y2);  // Y^2
  kvxMontMultiply(P->X, Y2, S);
  kvxMontMultiplyInt(S, 4, S);      // S = 4 X Y^2
  // S has already used the old X, and Z' needs the old Y; that is why Z comes before X, and Y is
  // written last.
  if (norm) {
    kvxMontAdd(P->Y, P->Y, P->Z);
  } else {
    kvxMontMultiply(P->Y, P->Z, P->Z);
    kvxMontAdd(P->Z, P->Z, P->Z);   // Z' = 2 Y Z
  }
  kvxMontMultiply(M, M, P->X);
  kvxMontSubtract(P->X, S, P->X);
  kvxMontSubtract(P->X, S, P->X);   // X' = M^2 - 2S
  kvxMontSubtract(S, P->X, S);
  kvxMontMultiply(M, S, S);         // M (S - X')
  kvxMontMultiply(Y2, Y2, Y2);
  kvxMontMultiplyInt(Y2, 8, Y2);    // 8 Y^4
  kvxMontSubtract(S, Y2, P->Y);
  P->state = kKvxEcGeneral;
  clearTemps(m, 5);
}

int kvxEcPointAdd(KvxEcPoint* P, KvxEcPoint* Q) {
  KvxBigInstance* m = live();
  if (!m || !P || !Q) return 0;
  if (P == Q) {
    kvxEcPointDouble(Q);
    return Q->state == kKvxEcInfinity ? 0 : 2;
  }
  if (Q->state == kKvxEcInfinity) {
    kvxEcPointCopy(P, Q);
    return Q->state == kKvxEcInfinity ? 0 : 1;
  }
  if (P->state == kKvxEcInfinity) return 1;
  int r = addDistinct(m, P, Q);
  // addDistinct left Q as it was, so doubling Q gives P + Q.
  if (r == 2) {
    kvxEcPointDouble(Q);
    return Q->state == kKvxEcInfinity ? 0 : 2;
  }
  return Q->state == kKvxEcInfinity ? 0 : r;
}

// Adds -P by negating P for the length of the call and negating it back, p - (p - Y) = Y. The same
// object is caught first, since negating P would change Q as well.
int kvxEcPointSubtract(KvxEcPoint* P, KvxEcPoint* Q) {
  if (!P || !Q) return 0;
  if (P == Q) {
    setInfinity(Q);
    return 0;
  }
  kvxEcPointNegate(P);
  int r = kvxEcPointAdd(P, Q);
  kvxEcPointNegate(P);
  return r;
}

// The sign of e moves into R, and the windows then run over its absolute value. After the copy
// only R is read, so R may be P itself.
int kvxEcPointMultiply(const KvxBig* e, const KvxEcPoint* P, KvxEcPoint* R) {
  KvxBigInstance* m = live();
  if (!m || !e || !P || !R) return 0;
  if (isFrac(e)) {
    kvxBigSetError(kKvxBigErrFraction);
    return 0;
  }
  if (isZero(e) || P->state == kKvxEcInfinity) {
    setInfinity(R);
    return 0;
  }
  kvxEcPointCopy(P, R);
  if (isNeg(e)) kvxEcPointNegate(R);
  if (nlen(e) == 1 && e->w[0] == 1) return 0;

  // Table of the odd multiples P, 3P, .., 15P, with the work numbers of the normalisation.
  constexpr int kTable = 8;
  const size_t ph = (sizeof(KvxEcPoint) + 15) & ~size_t(15);
  const size_t nb = numberBytes(m);
  const size_t one = ph + 3 * nb;
  const size_t bytes = kTable * one + kTable * nb;
  auto* block = static_cast<unsigned char*>(std::calloc(1, bytes));
  if (!block) {
    kvxBigSetError(kKvxBigErrNoMemory);
    return 0;
  }
  KvxEcPoint* Tb[kTable];
  KvxBig* work[kTable];
  for (int i = 0; i < kTable; ++i) {
    unsigned char* p = block + i * one;
    Tb[i] = reinterpret_cast<KvxEcPoint*>(p);
    carve(m, p + ph, &Tb[i]->X);
    carve(m, p + ph + nb, &Tb[i]->Y);
    carve(m, p + ph + 2 * nb, &Tb[i]->Z);
    Tb[i]->state = kKvxEcInfinity;
    carve(m, block + kTable * one + i * nb, &work[i]);
  }
  KvxBig* ae = m->s[kEc0 + 10];  // abs(e)
  KvxBig* h = m->s[kEc0 + 11];   // 3 abs(e)
  kvxBigCopy(e, ae);
  ae->len &= 0x7FFFFFFFu;
  kvxBigMultiplyInt(ae, 3, h);

  kvxEcPointCopy(R, Tb[0]);
  // Tb[7] serves as 2P while Tb[1] to Tb[6] grow from 3P to 13P, and only then becomes 13P + 2P =
  // 15P. The odd multiple v P thus lies at index v / 2: 5P at Tb[2].
  kvxEcPointCopy(R, Tb[7]);
  kvxEcPointDouble(Tb[7]);
  for (int i = 1; i < 7; ++i) {
    kvxEcPointCopy(Tb[i - 1], Tb[i]);
    kvxEcPointAdd(Tb[7], Tb[i]);
  }
  kvxEcPointAdd(Tb[6], Tb[7]);
  kvxEcPointsNormalise(kTable, work, Tb);

  setInfinity(R);
  int adds = 0;
  // Signed digits -1, 0 or 1 from the bits of 3 abs(e) minus those of abs(e), where position j
  // weighs 2^(j-1). For 7, 10101 less 00111 gives 1, 0, 0, -1 at positions 4 to 1, which is 8 - 1.
  // Position 0 is left out: both numbers have the same parity, so its digit is 0.
  auto digit = [&](int j) { return kvxBigTestBit(h, j) - kvxBigTestBit(ae, j); };
  for (int i = kvxBigBitLength(h) - 1; i >= 1 && !m->error;) {
    int d = digit(i);
    int b = 1, z = 0, v = 0;
    if (d != 0) {
      int r = d, last = d;
      bool exceeded = false;
      for (int j = i - 1; j >= 1; --j) {
        last = digit(j);
        ++b;
        r = 2 * r + last;
        if (r > 15 || r < -15) {
          exceeded = true;
          break;
        }
      }
      // A nonzero digit that broke the limit of 15 is taken back. For 17 the digits 1 0 0 0 1
      // reach 17, step back to 8, and the last digit opens a window of its own.
      if (exceeded && (r & 1)) {
        r = last == 1 ? (r - 1) / 2 : (r + 1) / 2;
        --b;
      }
      // Trailing zeros become doublings after the addition, so v is odd and in the table. For 20
      // the window ends as 5 * 4: three doublings, add 5P, two more doublings.
      while (r % 2 == 0) {
        r /= 2;
        ++z;
        --b;
      }
      v = r;
    }
    for (int k = 0; k < b; ++k) kvxEcPointDouble(R);
    if (v > 0) {
      kvxEcPointAdd(Tb[v / 2], R);
      ++adds;
    } else if (v < 0) {
      kvxEcPointSubtract(Tb[(-v) / 2], R);
      ++adds;
    }
    for (int k = 0; k < z; ++k) kvxEcPointDouble(R);
    i -= b + z;
  }
  kvxBigZero(ae);
  kvxBigZero(h);
  explicit_bzero(block, bytes);
  std::free(block);
  return adds;
}
