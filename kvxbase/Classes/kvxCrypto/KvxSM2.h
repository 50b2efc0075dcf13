#pragma once
// The client's side (initiator A) of the SM2 key exchange: its temporary key pair and the
// shared key with the confirmation values. Byte strings are big-endian with a length; the
// values produced are 32 bytes, left-padded with zeros. Each call sets up and closes its own
// arithmetic instance; calls are serialised.
//
//   uint8_t x[32], y[32], sealed[32];
//   int xLen = 0, yLen = 0, sealedLen = 0;
//   kvxSM2GenerateTempKey(x, &xLen, y, &yLen, sealed, &sealedLen);
//   if (xLen == 0) return;  // no key could be made: no agreement
#include <cstddef>
#include <cstdint>

// x, y: the temporary public key RA; sealed: rA sealed with the sealing key (AES-128 ECB).
// Each buffer takes 32 bytes and each length comes back as 32, or 0 when no key could be
// made (no secure random words, for instance).
void kvxSM2GenerateTempKey(uint8_t* x, int* xLen, uint8_t* y, int* yLen, uint8_t* sealed,
                           int* sealedLen);

// Steps A4 to A10: K (kLen bytes), and S1 and SA (32 bytes each, skipped when null).
// Returns 1, or 0 when an input is malformed (lengths, scalars out of [1, n - 1], points off
// the curve), U is the point at infinity or a hash cannot be computed.
int kvxSM2KeyExchange(const uint8_t* x1, int x1Len, const uint8_t* y1, int y1Len,
                      const uint8_t* xA, int xALen, const uint8_t* yA, int yALen,
                      const uint8_t* dA, int dALen, const uint8_t* xB, int xBLen,
                      const uint8_t* yB, int yBLen, const uint8_t* IDA, int IDALen,
                      const uint8_t* IDB, int IDBLen, const uint8_t* x2, int x2Len,
                      const uint8_t* y2, int y2Len, const uint8_t* sealed, int sealedLen,
                      int kLen, uint8_t* K, uint8_t* S1, uint8_t* SA);

// The same computations on any curve given like the SM2 one, with an explicit sealing key;
// for the worked examples of the standard, the responder's side in tests and benchmarks.
namespace kvxsm2 {

struct Curve {
  const char* const* hex;  // p, a, b, n, Gx, Gy as hexadecimal texts
  const uint8_t* table;    // a, b, Gx, Gy as 32 bytes each
};
Curve sm2Curve();
// The curve's values are those of the SM2 recommended curve (its own arithmetic serves it).
bool isSM2Curve(const Curve& curve);

// Seals (or unseals) len bytes, a multiple of 16, in place under the 16-byte key.
bool sealBlocks(const uint8_t* key, uint8_t* buf, size_t len, bool seal);

// fixedR: a given rA (32 bytes) instead of a random one.
bool generateTempKey(const Curve& curve, const uint8_t* sealKey, const uint8_t* fixedR,
                     uint8_t* x, uint8_t* y, uint8_t* sealed);

int keyExchange(const Curve& curve, const uint8_t* sealKey, const uint8_t* x1, int x1Len,
                const uint8_t* y1, int y1Len, const uint8_t* xA, int xALen, const uint8_t* yA,
                int yALen, const uint8_t* dA, int dALen, const uint8_t* xB, int xBLen,
                const uint8_t* yB, int yBLen, const uint8_t* IDA, int IDALen,
                const uint8_t* IDB, int IDBLen, const uint8_t* x2, int x2Len,
                const uint8_t* y2, int y2Len, const uint8_t* sealed, int sealedLen, int kLen,
                uint8_t* K, uint8_t* S1, uint8_t* SA);

// [k]P on the curve for 32-byte values (P = G when px is null); false for k outside
// [1, n - 1] or P off the curve.
bool multiply(const Curve& curve, const uint8_t* k, const uint8_t* px, const uint8_t* py,
              uint8_t* outX, uint8_t* outY);

}  // namespace kvxsm2
