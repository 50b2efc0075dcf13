#pragma once
// Encoding of 2013 frame bodies. Encode type 1 enciphers with SM4-CBC, any other type with the
// framework's stream cipher. The salted form carries four random salt bytes that enter the
// key and a masked CRC-32 check; the short-key form is the ciphertext alone.
//
// The form and the stream cipher are atomic values: any thread may encode and decode, as the
// channels' queues do.
//
//   ns::Data wire = kvxencodeddata(plain, 0);  // the stream cipher, salted by default
//   auto back = kvxdecodeddata(wire.data(), wire.size(), 0);
//   if (!back) return;  // the check bytes disagreed: drop the frame
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/Value.h"

// The start-up parameters that choose the form (the body encode flag and the protocol
// number); the start-up parameters object forwards its values here. Defaults: on, 2013.
void kvxSetBodyEncodeForm(bool bEncode, int16_t protocol);
// True when bodies are salted: always, unless the encode flag is off and the protocol is not 2013.
bool kvxBodyIsSalted();

// Encodes a plaintext body. Never fails.
ns::Data kvxencodeddata(const ns::Data& plain, int encodeType);
ns::Data kvxencodeddata(const ns::Data& plain);

// Decodes a body. nullopt for a missing or empty body, a salted body of 10 bytes or fewer,
// check bytes that disagree, or ciphertext that does not decrypt: the frame is then dropped.
std::optional<ns::Data> kvxdecodeddata(const uint8_t* bytes, size_t length, int decodeType);
std::optional<ns::Data> kvxdecodeddata(const uint8_t* bytes, size_t length);

// The in-place forms, for the frame writers and readers, which build bodies in their own
// buffers: the same bytes as the forms above, without a buffer of their own. Only the
// stream cipher works in place (SM4 bodies change length: encode type 1 takes the forms
// above). salted is kvxBodyIsSalted(), read once by the caller for the whole body.
inline bool kvxBodyCodesInPlace(int encodeType) { return encodeType != 1; }
// Bytes an encoded body has before the ciphertext: 7 salted (salt and check), 0 otherwise.
inline size_t kvxBodyPrefixLength(bool salted) { return salted ? 7 : 0; }
// buf[at - prefix, at) is room for the prefix and buf[at, end) the plain body: enciphers the
// body in place, fills the prefix and appends the 3 trailing check bytes of a salted body.
void kvxencodeddataInPlace(ns::Data& buf, size_t at, int encodeType, bool salted);
// Appends the decoded body to out. False, and out as it was, where kvxdecodeddata gives
// nullopt or an empty body.
bool kvxdecodeddataAppend(const uint8_t* bytes, size_t length, int decodeType, ns::Data& out);

// zlib's CRC-32 of n bytes; any n (zlib counts in 32 bits, so long inputs go in parts).
uint32_t kvxCrc32(const uint8_t* p, size_t n);

// The stream cipher of the bodies (key text up to its first NUL; out may be in).
using kvxBodyCryptFn = bool (*)(const char* key, const uint8_t* in, uint8_t* out, size_t length);
extern std::atomic<kvxBodyCryptFn> kvxBodyRC4Crypt;
