#pragma once
// Arithmetic modulo the odd modulus of the arithmetic instance, in Montgomery form
// (a residue x*R mod n stands for x, R = 2^(32k) for a k-word modulus), with inverses,
// the Jacobi symbol and square roots. Full 32-bit words only.
//
// Over the one arithmetic instance (KvxBig.h): nothing is locked, one computation at a time.
//
//   KvxBig* p = kvxBigNew(0);
//   kvxBigFromText(p, kvxSM2CurveHex[0]);  // an instance with I/O base 16
//   if (kvxMontPrepare(p) == 0) return;    // even or too small
//   kvxMontToResidue(x, x);
//   kvxMontMultiply(x, x, w);              // w = x^2 as a residue
//   kvxMontReduce(w, w);                   // back to a plain number
#include <cstdint>

#include "KvxBig.h"

// Makes n the modulus; returns n' = -n^-1 mod 2^32, or 0 (error 19) for n <= 2 or even.
uint32_t kvxMontPrepare(const KvxBig* n);
void kvxMontToResidue(const KvxBig* x, KvxBig* y);
void kvxMontReduce(const KvxBig* x, KvxBig* y);
void kvxMontMultiply(const KvxBig* x, const KvxBig* y, KvxBig* w);
void kvxMontAdd(const KvxBig* x, const KvxBig* y, KvxBig* w);
void kvxMontSubtract(const KvxBig* x, const KvxBig* y, KvxBig* w);
void kvxMontNegate(const KvxBig* x, KvxBig* w);
void kvxMontHalve(const KvxBig* x, KvxBig* w);
void kvxMontMultiplyInt(const KvxBig* x, int32_t k, KvxBig* w);
// w = x / y; returns the gcd of y and n (1 on success, else w = 0).
int32_t kvxMontDivide(const KvxBig* x, const KvxBig* y, KvxBig* w);
// w[i] = 1 / x[i] for all m residues with one inversion; 1 on success.
int kvxMontMultiInverse(int m, KvxBig* const* x, KvxBig* const* w);
int kvxMontSqrt(const KvxBig* x, KvxBig* w);
void kvxMontLucas(const KvxBig* P, const KvxBig* r, KvxBig* vp, KvxBig* v);

int32_t kvxBigExtendedGcd(const KvxBig* x, const KvxBig* y, KvxBig* xd, KvxBig* yd, KvxBig* z);
int32_t kvxBigInverseMod(const KvxBig* x, const KvxBig* y, KvxBig* z);
int kvxBigJacobi(const KvxBig* a, const KvxBig* n);
