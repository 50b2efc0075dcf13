#pragma once
// Scalar multiplication on the SM2 recommended curve alone, with arithmetic made for its
// prime: four 64-bit words in Montgomery form, Jacobian points (a = -3), windows of four
// bits looked up without secret-dependent branches or addresses. The general curve
// arithmetic (KvxEcPoint) serves every other curve.
//
// Any thread: besides its constants (made once) it uses only the caller's buffers and its
// stack, not the arithmetic instance.
//
//   uint8_t px[32], py[32];
//   if (!kvxsm2::multiplyOnSM2Curve(privateKey, nullptr, nullptr, px, py)) return false;  // [d]G
//   uint8_t sx[32], sy[32];
//   kvxsm2::multiplyOnSM2Curve(privateKey, peerX, peerY, sx, sy);  // false when the peer is off the curve
#include <cstdint>

namespace kvxsm2 {

// [k]P for the 32-byte big-endian scalar and affine coordinates (P = G when px is null);
// false, with the outputs zeroed, for k outside [1, n - 1] or P off the curve.
bool multiplyOnSM2Curve(const uint8_t* k, const uint8_t* px, const uint8_t* py, uint8_t* outX,
                        uint8_t* outY);

}  // namespace kvxsm2
