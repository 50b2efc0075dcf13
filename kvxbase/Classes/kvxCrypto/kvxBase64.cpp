#include "kvxBase64.h"

#include <string.h>  // explicit_bzero

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "kvxCipherSettings.h"
#include "kvxPlatformCipher.h"
#include "kvxRC4Zlib.h"
#include "kvxRSASecurity.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecode() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> kDecode = makeDecode();

// DES keyed by the key text's UTF-8 bytes in a zero-filled buffer, of which DES takes 8.
std::optional<ns::Data> desWithKey(std::optional<ns::Data> (*des)(const uint8_t*, const uint8_t*, size_t),
                                   const ns::Data& data, std::string_view key) {
  uint8_t k[8] = {};
  std::memcpy(k, key.data(), std::min<size_t>(key.size(), 8));
  auto out = des(k, data.data(), data.size());
  explicit_bzero(k, sizeof k);
  return out;
}

ns::Data streamCrypt(const ns::Data& data, const std::string& key) {
  ns::Data out(data.size());
  // The key text of the settings is never empty, so the cipher cannot refuse it.
  kvxRC4Crypt(key.c_str(), data.data(), out.data(), data.size());
  return out;
}

}  // namespace

std::optional<ns::Data> kvxdataFromBase64String(std::string_view text) {
  if (text.empty()) return std::nullopt;
  ns::Data out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int have = 0;
  size_t symbols = 0;
  for (unsigned char c : text) {
    if (c >= 0x80) return std::nullopt;
    int v = kDecode[c];
    if (v < 0) continue;
    ++symbols;
    acc = acc << 6 | static_cast<uint32_t>(v);
    if (++have == 4) {
      out.push_back(static_cast<uint8_t>(acc >> 16));
      out.push_back(static_cast<uint8_t>(acc >> 8));
      out.push_back(static_cast<uint8_t>(acc));
      acc = 0;
      have = 0;
    }
  }
  if (symbols == 0 || have == 1) return std::nullopt;
  if (have == 2) {
    out.push_back(static_cast<uint8_t>(acc >> 4));
  } else if (have == 3) {
    out.push_back(static_cast<uint8_t>(acc >> 10));
    out.push_back(static_cast<uint8_t>(acc >> 2));
  }
  return out;
}

std::optional<ns::Data> kvxdataFromBase64String(const ns::Value& value) {
  const std::string* text = value.ifText();
  if (!text) return std::nullopt;
  return kvxdataFromBase64String(std::string_view(*text));
}

std::string kvxbase64EncodedString(const ns::Data& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  if (size_t rest = data.size() - i) {
    uint32_t v = uint32_t{data[i]} << 16 | (rest == 2 ? uint32_t{data[i + 1]} << 8 : 0);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<ns::Data> kvxDESEncrypt(const ns::Data& data, std::string_view key) {
  return desWithKey(kvxplatform::desEcbEncrypt, data, key);
}

std::optional<ns::Data> kvxDESDecrypt(const ns::Data& data, std::string_view key) {
  return desWithKey(kvxplatform::desEcbDecrypt, data, key);
}

ns::Data kvxEncryptData(const ns::Data& data) {
  return streamCrypt(data, kvxCurrentCipherSettings()->streamKeyText);
}

ns::Data kvxEncryptData(const ns::Data& data, std::string_view text) {
  std::string key = kvxCurrentCipherSettings()->streamKeyText;
  // The key ends at its first NUL, as the cipher reads it.
  key.append(text.substr(0, text.find('\0')));
  ns::Data out = streamCrypt(data, key);
  explicit_bzero(key.data(), key.size());
  return out;
}

std::optional<ns::Data> kvxRSAEncryptData(const ns::Data& data) {
  if (data.empty()) return data;
  auto rsa = kvxRSASecurity::getShareInstance();
  if (!rsa->bSecurity()) return std::nullopt;
  return rsa->encryptWithPublicKey(data);
}

std::optional<ns::Data> kvxRSADecryptData(const ns::Data& data) {
  if (data.empty()) return data;
  auto rsa = kvxRSASecurity::getShareInstance();
  if (!rsa->bSecurity()) return std::nullopt;
  return rsa->decryptWithPrivateKey(data);
}

std::optional<ns::Data> uncompressZippedData(const ns::Data& data) {
  if (data.empty() || data.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
  const size_t limit = kvxCurrentCipherSettings()->inflateLimit;
  z_stream zs{};
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
  const size_t step = std::max<size_t>(data.size() / 2, 1);
  ns::Data out(std::min(limit, data.size() + step));
  bool done = false;
  while (!done) {
    if (zs.total_out >= out.size()) {
      if (out.size() >= limit) break;  // would grow beyond the limit: a bomb, or not ours
      out.resize(std::min(limit, out.size() + step));
    }
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - zs.total_out, std::numeric_limits<uInt>::max()));
    int rc = inflate(&zs, Z_SYNC_FLUSH);
    if (rc == Z_STREAM_END) {
      done = true;
    } else if (rc != Z_OK) {
      // Z_BUF_ERROR with input left and no room is handled by growing; with no input left
      // the stream is truncated.
      if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;
      break;
    }
  }
  const size_t produced = zs.total_out;
  if (inflateEnd(&zs) != Z_OK || !done) return std::nullopt;
  out.resize(produced);
  return out;
}

std::optional<std::string> kvxEncryptLocalString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string key = kvxLocalStorageKey();
  ns::Data plain(text.begin(), text.end());
  auto cipher = kvxDESEncrypt(plain, key);
  explicit_bzero(key.data(), key.size());
  explicit_bzero(plain.data(), plain.size());
  if (!cipher) return std::nullopt;
  return kvxbase64EncodedString(*cipher);
}

std::optional<std::string> kvxDecryptLocalString(std::string_view text) {
  auto cipher = kvxdataFromBase64String(text);
  if (!cipher || cipher->empty()) return std::nullopt;
  std::string key = kvxLocalStorageKey();
  auto plain = kvxDESDecrypt(*cipher, key);
  explicit_bzero(key.data(), key.size());
  if (!plain || plain->empty()) return std::nullopt;
  if (!kvxIsUTF8(plain->data(), plain->size())) return std::nullopt;
  return std::string(plain->begin(), plain->end());
}

std::string kvxLocalStorageKey() {
  // Built afresh on every call from the setting, one character after the other.
  std::string key;
  for (char c : kvxCurrentCipherSettings()->localStorageKey) key.push_back(c);
  return key;
}

bool kvxIsUTF8(const uint8_t* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    uint8_t c = s[i];
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}
