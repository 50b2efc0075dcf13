#pragma once
// SM4 block cipher (128-bit block and key, 32 rounds) with its key schedule and CBC mode, and
// the session cipher built on it: SM4-CBC under 32 bytes of key material (key 16, IV 16) with
// PKCS#7 padding.
//
// No shared state: any thread, one context per thread at a time.
//
//   auto sealed = kvxDataEncodedSM4(material.data(), 32, plain);  // key 16 + IV 16
//   auto opened = sealed ? kvxDataDecodeSM4(material.data(), 32, *sealed) : std::nullopt;
#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/Value.h"

struct kvxSM4Context {
  int mode = 0;          // 1 encrypt, 0 decrypt
  uint32_t sk[32] = {};  // round keys
};

void kvxSM4SetEncryptKey(kvxSM4Context* ctx, const uint8_t key[16]);
void kvxSM4SetDecryptKey(kvxSM4Context* ctx, const uint8_t key[16]);
void kvxSM4KeySchedule(const uint8_t key[16], uint32_t rk[32]);
void kvxSM4CryptBlock(const uint32_t rk[32], const uint8_t in[16], uint8_t out[16]);
// CBC over length bytes (a multiple of 16; false, and nothing done, otherwise). iv holds the
// last ciphertext block afterwards. out may be in.
bool kvxSM4CryptCBC(kvxSM4Context* ctx, int mode, int length, uint8_t iv[16], const uint8_t* in,
                    uint8_t* out);
// ECB over whole blocks with the context's round keys (false unless length is a multiple of 16).
bool kvxSM4CryptECB(const kvxSM4Context* ctx, size_t length, const uint8_t* in, uint8_t* out);

// Session encryption: nullopt unless keyLen is 32. The result is padded to the next multiple
// of 16 (1 to 16 bytes added).
std::optional<ns::Data> kvxDataEncodedSM4(const uint8_t* key, int keyLen, const ns::Data& data);
// Session decryption: nullopt unless keyLen is 32, the length is a multiple of 16 and the
// padding is sound.
std::optional<ns::Data> kvxDataDecodeSM4(const uint8_t* key, int keyLen, const ns::Data& data);

// The free-function forms that the 2013 body encoding uses (same behaviour).
std::optional<ns::Data> kvxSM4CBCEncrypt(const uint8_t* key, int keyLen, const ns::Data& data);
std::optional<ns::Data> kvxSM4CBCDecrypt(const uint8_t* key, int keyLen, const ns::Data& data);

// Key choice of an agreement (kvxSM2Object forwards its currentStatus and dataSecrectKey):
// key type 1 takes the handshake key of the settings, any other type the session key (its
// first 32 bytes; nullopt when it holds fewer).
std::optional<ns::Data> kvxEncodeSM4(const ns::Data& data, int keyType, const ns::Data& dataSecrectKey);
// Status 0 (agreement not done) takes the handshake key, any other status the session key.
// Empty data gives nullopt.
std::optional<ns::Data> kvxDecodeSM4(const ns::Data& data, int currentStatus, const ns::Data& dataSecrectKey);

// The handshake key material of the settings (32 bytes).
ns::Data kvxSM4HandshakeKey();
