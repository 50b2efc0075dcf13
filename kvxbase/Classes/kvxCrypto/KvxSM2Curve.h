#pragma once
// The SM2 recommended 256-bit curve (a = p - 3, cofactor 1).
#include <cstdint>

// p, a, b, n, Gx, Gy as 64 capital hexadecimal digits each.
extern const char* const kvxSM2CurveHex[6];
// a, b, Gx, Gy, each as 32 big-endian bytes: the curve data of the user hash.
extern const uint8_t kvxSM2CurveTable[128];
