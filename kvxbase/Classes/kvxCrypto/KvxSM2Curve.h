#pragma once
// The SM2 recommended 256-bit curve (a = p - 3, cofactor 1).
//
// Constants: any thread.
//
//   KvxBig* n = kvxBigNew(0);
//   kvxBigFromText(n, kvxSM2CurveHex[3]);  // the group order, with I/O base 16
//   kvxSM2UserHashOnCurve(kvxSM2CurveTable, id, idLen, px, 32, py, 32, za);  // the user hash
#include <cstdint>

// p, a, b, n, Gx, Gy as 64 capital hexadecimal digits each.
extern const char* const kvxSM2CurveHex[6];
// a, b, Gx, Gy, each as 32 big-endian bytes: the curve data of the user hash.
extern const uint8_t kvxSM2CurveTable[128];
