#pragma once
// The server's own ciphers: the 2013 body encoding (salted and short-key forms, stream cipher
// or SM4), the SM4-CBC session cipher of the 2016 head block, the stream cipher, CRC-32 and
// base64. SM4 and base64 come from OpenSSL, CRC-32 from zlib; the key material comes from the
// server's own configuration, whose defaults are the values of the deployed clients.
//
// Written apart from the client's crypto code and linking none of it: tests pin both sides
// to the same bodies worked out by hand, so a mistake in a salt position, a mask, a key or the
// padding shows up as a failed vector instead of agreeing with itself over loopback.
//
//   kvxsim::CipherConfig c = kvxsim::defaultCipherConfig();
//   Bytes body = kvxsim::encodeBody(plain, 0, true, c);            // what a 2013 frame carries
//   auto back = kvxsim::decodeBody(body.data(), body.size(), 0, true, c, &error);
//
// Nothing here keeps state between calls; every function is safe from any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace kvxsim {

using Bytes = ns::Data;
using Salt = std::array<uint8_t, 4>;

struct CipherConfig {
  // SM4 key material of the key agreement (function 16) and of 2016 frames before it:
  // key 16 bytes, IV 16 bytes.
  Bytes handshakeKey;
  // Salted 2013 bodies: 32 decimal digits; the four salt bytes replace the digits at
  // saltPositions, and the text is the stream-cipher key or the SM4 material.
  std::string saltedKey;
  std::array<int, 4> saltPositions{};
  // Unsalted 2013 bodies: 8 decimal digits (SM4 takes them followed by 24 zero bytes).
  std::string shortKey;
  // Masks of the check bytes of salted bodies.
  uint8_t maskA = 0, maskB = 0, maskC = 0;
};

// The values the deployed clients use.
CipherConfig defaultCipherConfig();

// Keys of the configuration dictionary (a property list; the same names as the client's
// cipher configuration, so one deployment file can set both peers). Binary values are
// hexadecimal text.
inline constexpr const char* kSimHandshakeKey = "kvxSM4HandshakeKey";
inline constexpr const char* kSimSaltedKey = "kvxBodySaltedKey";
inline constexpr const char* kSimSaltPositions = "kvxBodySaltPositions";  // 4 integers 0..31
inline constexpr const char* kSimShortKey = "kvxBodyShortKey";
inline constexpr const char* kSimMasks = "kvxBodyMasks";  // 3 integers: A, B, C

// base with the keys present in dict applied; nullopt (with error) when a present value is
// misshapen. Other keys are ignored.
std::optional<CipherConfig> cipherConfigFrom(const ns::Dictionary& dict, const CipherConfig& base,
                                             std::string* error);
// The defaults with a property-list file's keys applied.
std::optional<CipherConfig> readCipherConfig(const std::string& path, std::string* error);
// Empty when the configuration is sound, otherwise what is wrong with it.
std::string cipherConfigProblem(const CipherConfig& c);

// SM4-CBC with PKCS#7 padding under 32 bytes of material (key 16, IV 16). Seal adds 1 to 16
// bytes; open refuses lengths that are no multiple of 16 and unsound padding. nullopt also
// for material of another length.
std::optional<Bytes> sm4Seal(const Bytes& material, const uint8_t* p, size_t n);
std::optional<Bytes> sm4Open(const Bytes& material, const uint8_t* p, size_t n);

// The framework's stream cipher: an RC4 variant whose table holds 1..256, key bytes repeated;
// its own inverse. An empty key leaves the data as it is.
Bytes rc4Variant(const uint8_t* data, size_t n, const uint8_t* key, size_t keyLen);

// CRC-32 (zlib's, from 0) of any length.
uint32_t crc32Of(const uint8_t* p, size_t n);

// A 2013 body. salted: the form with salt and check bytes (the client's encode flag on, or
// protocol 2013); otherwise the ciphertext alone under the short key. encodeType 1 is SM4,
// any other the stream cipher. salt: fixed salt bytes (1..255; tests), fresh when absent.
// nullopt only when SM4 fails or a fixed salt holds a zero.
std::optional<Bytes> encodeBody(const Bytes& plain, int encodeType, bool salted,
                                const CipherConfig& c, std::optional<Salt> salt = std::nullopt);
// nullopt (with error) for a salted body under 10 bytes, a zero salt byte, check bytes that
// disagree or ciphertext that does not decrypt. A salted body of exactly 10 bytes under the
// stream cipher is the empty plaintext.
std::optional<Bytes> decodeBody(const uint8_t* p, size_t n, int encodeType, bool salted,
                                const CipherConfig& c, std::string* error);

// Standard base64 with padding, no line breaks.
std::string base64Text(const Bytes& b);

}  // namespace kvxsim
