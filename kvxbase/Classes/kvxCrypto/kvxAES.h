#pragma once
// AES (128, 192 and 256-bit keys) with block and feedback modes working on one block or one
// feedback segment per call, and the PKCS#7 padding helpers for 16-byte blocks.
//
// No shared state: any thread, one context per thread at a time.
//
//   KvxAES aes;
//   if (!kvxAESInit(&aes, kvxAES_CBC, 16, key, iv)) return;  // a 16, 24 or 32-byte key
//   ns::Data body = plain;
//   kvxPad16(body);
//   for (size_t i = 0; i < body.size(); i += 16) kvxAESEncrypt(&aes, body.data() + i);
//   kvxAESEnd(&aes);  // wipes the keys
#include <cstddef>
#include <cstdint>

#include "foundation/Value.h"

// Modes of KvxAES (bytes handled per call in brackets).
enum : int {
  kvxAES_ECB = 0,      // 16
  kvxAES_CBC = 1,      // 16
  kvxAES_CFB8 = 2,     // 1; 3 and 5: segments of 2 and 4 bytes
  kvxAES_CFB16 = 3,
  kvxAES_CFB32 = 5,
  kvxAES_FB8 = 10,     // feedback variant; 11 and 13: segments of 2 and 4 bytes
  kvxAES_FB16 = 11,
  kvxAES_FB32 = 13,
  kvxAES_OFB8 = 14,    // 15, 17, 21, 29: segments of 2, 4, 8, 16 bytes
  kvxAES_OFB16 = 15,
  kvxAES_OFB32 = 17,
  kvxAES_OFB64 = 21,
  kvxAES_OFB128 = 29,
};

struct KvxAES {
  int Nk = 0;     // key length in 32-bit words: 4, 6 or 8
  int Nr = 0;     // rounds: Nk + 6
  int mode = 0;
  uint32_t ek[60] = {};  // encryption round keys (little-endian words)
  uint32_t dk[60] = {};  // decryption round keys of the equivalent inverse cipher
  uint8_t reg[16] = {};  // feedback register
};

// keyBytes 16, 24 or 32: sets up ctx and returns 1; otherwise 0 and ctx is untouched.
int kvxAESInit(KvxAES* ctx, int mode, int keyBytes, const uint8_t* key, const uint8_t* iv);
// Sets the mode and clears the register; copies iv into it unless the mode is ECB or iv is null.
void kvxAESReset(KvxAES* ctx, int mode, const uint8_t* iv);
// Transforms buf in place by the mode (16 bytes, or the segment of a feedback mode). Returns
// the bytes shifted out of the register by a CFB-type call, most significant first, else 0.
uint32_t kvxAESEncrypt(KvxAES* ctx, uint8_t* buf);
uint32_t kvxAESDecrypt(KvxAES* ctx, uint8_t* buf);
// Wipes the key schedules and the register.
void kvxAESEnd(KvxAES* ctx);

// Bytes handled by one call in the given mode, 0 for an unknown mode.
int kvxAESSegmentBytes(int mode);

// PKCS#7 padding to a multiple of 16: appends n = 16 - (size mod 16) bytes of value n
// (a full block for data already a multiple of 16, empty data included).
void kvxPad16(ns::Data& buffer);

// Checks and removes PKCS#7 padding in place: the last byte n must be 1..16, not above length,
// and the last n bytes must all be n. On success *outLength = length - n, those bytes are
// cleared and true is returned; otherwise nothing changes and false is returned (the data
// did not decrypt).
bool kvxUnpad16(uint8_t* buffer, size_t* outLength, size_t length);
