#pragma once
// SM3 hash, the SM2 user hash Z and the SM3 key derivation function, on byte buffers.
//
// No shared state: any thread.
//
//   uint8_t digest[32];
//   kvxSM3Hash(data.data(), static_cast<uint32_t>(data.size()), digest);
//   uint8_t key[16];
//   if (!kvxSM3KDF(z, zLen, 16, key)) return;  // out of memory
#include <cstdint>

// The context of one hashing call; overwritten with zeros at its end.
struct KvxSM3Context {
  uint32_t w[27];  // 0-7 state, 8-9 bit length (low, high), 10-25 block, 26 pending + 1
};

// out = SM3(data), 32 bytes; returns out.
uint8_t* kvxSM3Hash(const uint8_t* data, uint32_t length, uint8_t* out);
// out = Z of the identity and public key (x, y) on the SM2 curve; 0, or -1 when a
// coordinate is longer than 32 bytes, the identity is too long or memory runs out.
int kvxSM2UserHash(const uint8_t* id, int idLen, const uint8_t* x, int xLen, const uint8_t* y,
                   int yLen, uint8_t* out);
// The same over the 128-byte table a, b, Gx, Gy of another curve.
int kvxSM2UserHashOnCurve(const uint8_t* curveTable, const uint8_t* id, int idLen,
                          const uint8_t* x, int xLen, const uint8_t* y, int yLen, uint8_t* out);
// out = the first kLen bytes of the key stream of z; 1, or 0 when memory runs out.
int kvxSM3KDF(const uint8_t* z, int zLen, int kLen, uint8_t* out);
