#pragma once
// The framework's stream cipher (an RC4 variant whose table holds 1..256) and the zlib
// helpers around request and answer bodies. Caller-owned buffers; nothing of one call carries
// over to the next (the zlib helpers reuse one stream per thread, reset for every call).
//
//   kvxRC4Crypt(keyText.c_str(), body.data(), body.data(), body.size());  // the same call undoes it
//   std::vector<uint8_t> packed(body.size());
//   size_t n = packed.size();
//   if (!kvxZlibCompress(packed.data(), &n, body.data(), body.size())) ...  // send it as it is
#include <cstddef>
#include <cstdint>

// Enciphers or deciphers length bytes (the same call does both; out may be in). key is a
// NUL-terminated text of at least one byte; false, and nothing written, for a missing or
// empty key.
bool kvxRC4Crypt(const char* key, const uint8_t* in, uint8_t* out, size_t length);

// Compresses at level 1 into out. *outLength is the room in out on entry; the result may be
// no longer than inLength. True on success with *outLength the compressed length; false when
// it does not fit or zlib fails (the caller then sends the data as it is).
bool kvxZlibCompress(uint8_t* out, size_t* outLength, const uint8_t* in, size_t inLength);

// Expands a zlib stream into out. With expectedLength > 0, out holds expectedLength bytes and
// the expansion must be exactly that long; with expectedLength <= 0, out holds inLength bytes
// and the expansion must not be empty. *actualLength (when given) receives the expanded length.
bool kvxZlibUncompress(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t expectedLength,
                       size_t* actualLength = nullptr);
