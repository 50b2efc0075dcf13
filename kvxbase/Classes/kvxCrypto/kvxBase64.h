#pragma once
// Conversions of byte data: base64, single DES, the framework stream cipher under the
// framework's key text, RSA through the bundle's certificate, gzip/zlib inflation; and the
// protection of text values kept on the device.
//
// No state of its own: any thread (the key texts come from the settings stores, which lock).
//
//   std::string text = kvxbase64EncodedString(bytes);
//   std::optional<ns::Data> back = kvxdataFromBase64String(text);  // nullopt: no base64 in it
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

// Base64 (RFC 4648 alphabet). Characters outside the alphabet ("=", line breaks and blanks
// among them) are skipped. nullopt for empty input, non-ASCII text, text without any alphabet
// character, or a dangling last character (one character cannot carry a byte).
std::optional<ns::Data> kvxdataFromBase64String(std::string_view text);
// The same for a dynamic value: nullopt unless it is a text (nil and other types included).
std::optional<ns::Data> kvxdataFromBase64String(const ns::Value& value);
inline std::optional<ns::Data> kvxdataFromBase64String(const std::string& text) {
  return kvxdataFromBase64String(std::string_view(text));
}
inline std::optional<ns::Data> kvxdataFromBase64String(const char* text) {
  return kvxdataFromBase64String(std::string_view(text ? text : ""));
}
// Base64 with "=" padding, on one line.
std::string kvxbase64EncodedString(const ns::Data& data);

// DES-ECB with PKCS#7 padding; the key is the first 8 bytes of the key text's UTF-8 form,
// zero-filled. nullopt on any failure, wrong padding on decryption included.
std::optional<ns::Data> kvxDESEncrypt(const ns::Data& data, std::string_view key);
std::optional<ns::Data> kvxDESDecrypt(const ns::Data& data, std::string_view key);

// The framework stream cipher under the key text of the settings (its own inverse).
ns::Data kvxEncryptData(const ns::Data& data);
// The same under the key text followed by text.
ns::Data kvxEncryptData(const ns::Data& data, std::string_view text);

// RSA through the shared kvxRSASecurity: empty data gives empty data; nullopt when the keys
// are not loaded or the cipher fails.
std::optional<ns::Data> kvxRSAEncryptData(const ns::Data& data);
std::optional<ns::Data> kvxRSADecryptData(const ns::Data& data);

// Inflates a gzip or zlib stream. nullopt for empty input, a corrupt or truncated stream, or
// an expansion beyond the inflate limit of the settings.
std::optional<ns::Data> uncompressZippedData(const ns::Data& data);

// Protected form of a value kept on the device: base64 of DES-ECB under the storage key.
// nullopt for empty text or a cipher failure.
std::optional<std::string> kvxEncryptLocalString(std::string_view text);
// nullopt for text that is not a protected value (bad base64, bad padding, not UTF-8, empty).
std::optional<std::string> kvxDecryptLocalString(std::string_view text);
// The storage key text of the settings.
std::string kvxLocalStorageKey();

// True when bytes are well-formed UTF-8.
bool kvxIsUTF8(const uint8_t* bytes, size_t n);
