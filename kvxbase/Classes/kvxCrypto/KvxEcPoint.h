#pragma once
// Points of y^2 = x^3 + A x + B over the prime field of the instance's modulus, with the
// operations the SM2 computations need. Coordinates are Montgomery residues.
//
// Over the one arithmetic instance (KvxBig.h) and one curve at a time: nothing is locked.
//
//   kvxEcInitCurve(a, b, p, kKvxEcProjective);  // numbers of the instance
//   KvxEcPoint* G = kvxEcPointNew();
//   if (kvxEcPointSet(gx, gy, 0, G) != 1) return;  // off the curve
//   KvxEcPoint* R = kvxEcPointNew();
//   kvxEcPointMultiply(k, G, R);
//   kvxEcPointGet(R, x, y);  // affine coordinates
//   kvxEcPointFree(R);
//   kvxEcPointFree(G);
#include <cstdint>

#include "KvxBig.h"

enum : int {
  kKvxEcGeneral = 0,     // projective, Z meaningful
  kKvxEcNormalised = 1,  // Z = 1: X, Y are the affine coordinates
  kKvxEcInfinity = 2,
};

enum : int {
  kKvxEcProjective = 0,
  kKvxEcAffine = 1,
  kKvxEcBest = 2,
};

struct KvxEcPoint {
  int state;
  KvxBig* X;
  KvxBig* Y;
  KvxBig* Z;
};

void kvxEcInitCurve(const KvxBig* A, const KvxBig* B, const KvxBig* p, int kind);
KvxEcPoint* kvxEcPointNew();
void kvxEcPointFree(KvxEcPoint* P);
bool kvxEcPointIsInfinity(const KvxEcPoint* P);
// P = (x, y) when on the curve (1). x == y: y is the square root with lowest bit `bit`.
// Returns 0 for coordinates outside [0, p) or off the curve; P is then the point at infinity.
int kvxEcPointSet(const KvxBig* x, const KvxBig* y, int bit, KvxEcPoint* P);
// Affine coordinates as plain numbers; returns the lowest bit of y, 0 at infinity, -1 on failure.
int kvxEcPointGet(KvxEcPoint* P, KvxBig* x, KvxBig* y);
int kvxEcPointNormalise(KvxEcPoint* P);
int kvxEcPointsNormalise(int m, KvxBig* const* work, KvxEcPoint* const* P);
void kvxEcPointCopy(const KvxEcPoint* P, KvxEcPoint* Q);
void kvxEcPointNegate(KvxEcPoint* P);
// Q = Q + P: 2 when a doubling was done, 1 for an addition, 0 when the result is infinity.
int kvxEcPointAdd(KvxEcPoint* P, KvxEcPoint* Q);
int kvxEcPointSubtract(KvxEcPoint* P, KvxEcPoint* Q);
void kvxEcPointDouble(KvxEcPoint* P);
// R = e P; returns the count of point additions and subtractions used.
int kvxEcPointMultiply(const KvxBig* e, const KvxEcPoint* P, KvxEcPoint* R);
