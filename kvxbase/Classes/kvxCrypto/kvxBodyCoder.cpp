#include "kvxBodyCoder.h"

#include <string.h>  // explicit_bzero

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "foundation/Log.h"
#include "foundation/LogBits.h"
#include "kvxCipherSettings.h"
#include "kvxRC4Zlib.h"
#include "kvxSM4.h"
#include "security/SecRandom.h"

std::atomic<kvxBodyCryptFn> kvxBodyRC4Crypt{&kvxRC4Crypt};

uint32_t kvxCrc32(const uint8_t* p, size_t n) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (n) {
    uInt part = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    crc = crc32(crc, p, part);
    p += part;
    n -= part;
  }
  return static_cast<uint32_t>(crc);
}

namespace {

std::atomic<bool> g_bEncode{true};
std::atomic<int16_t> g_protocol{2013};

// Salt bytes are 1..255: never 0, so the key stays a text of 32 characters. The words come
// from the secure source 64 at a time (one system call for 16 bodies instead of one each);
// each word is used once.
void drawSalt(uint8_t salt[4]) {
  struct Pool {
    uint32_t words[64];
    size_t next = 64;
  };
  thread_local Pool pool;
  if (pool.next + 4 > 64) {
    if (!sec::randomBytes(reinterpret_cast<uint8_t*>(pool.words), sizeof pool.words)) {
      std::random_device rd;
      for (auto& w : pool.words) w = rd();
    }
    pool.next = 0;
  }
  for (int k = 0; k < 4; ++k) {
    salt[k] = static_cast<uint8_t>(pool.words[pool.next] % 255 + 1);
    pool.words[pool.next++] = 0;
  }
}

inline uint8_t swapNibbles(uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); }
inline uint8_t crcByte(uint32_t crc, int k) { return static_cast<uint8_t>(crc >> (8 * k)); }

// Key material of the short-key form where SM4 takes it: the 8 key bytes, then zeros.
ns::Data shortKeyMaterial(const std::string& key) {
  ns::Data m(32, 0);
  std::memcpy(m.data(), key.data(), std::min<size_t>(key.size(), 8));
  return m;
}

void crypt(const std::string& key, const uint8_t* in, uint8_t* out, size_t n) {
  kvxBodyRC4Crypt.load()(key.c_str(), in, out, n);
}

// The checks of a salted body: the ciphertext and its length, and in key the key of its
// salt; nullptr when the body is too short, has a zero salt byte or its check bytes disagree.
const uint8_t* checkSalted(const uint8_t* bytes, size_t length, const kvxCipherSettings& settings, std::string& key,
                           size_t& n) {
  if (length <= 10) return nullptr;
  // The encoder never writes a zero salt byte; one would cut the key text short.
  for (int k = 0; k < 4; ++k)
    if (bytes[k] == 0) return nullptr;
  n = length - 10;
  const uint8_t* cipher = bytes + 7;
  const uint8_t crc0 = bytes[4] ^ settings.bodyMaskA;
  const uint8_t crc1a = swapNibbles(bytes[5]);
  const uint8_t crc2a = swapNibbles(bytes[6]);
  const uint8_t crc1b = bytes[7 + n] ^ settings.bodyMaskB;
  const uint8_t crc2b = bytes[8 + n] ^ settings.bodyMaskC;
  const uint8_t crc3 = bytes[9 + n] ^ settings.bodyMaskB;
  if (crc1a != crc1b || crc2a != crc2b) {
    ns::logIf(kvxLogBitError, std::string("crc1不一致 ") + std::to_string(crc1a) + "=" + std::to_string(crc1b) + " " +
                                  std::to_string(crc2a) + "=" + std::to_string(crc2b));
    return nullptr;
  }
  const uint32_t check = uint32_t{crc0} | uint32_t{crc1a} << 8 | uint32_t{crc2a} << 16 | uint32_t{crc3} << 24;
  const uint32_t crc = kvxCrc32(cipher, n);
  if (crc != check) {
    ns::logIf(kvxLogBitError, std::string("crc2不一致 ") + std::to_string(check & 0xFFFF) + "=" +
                                  std::to_string(crc & 0xFFFF) + " " + std::to_string(check >> 16) + "=" +
                                  std::to_string(crc >> 16));
    return nullptr;
  }
  key = settings.bodySaltedKey;
  for (int k = 0; k < 4; ++k) key[static_cast<size_t>(settings.bodySaltPositions[k])] = static_cast<char>(bytes[k]);
  return cipher;
}

// The check bytes of a salted body whose n bytes of ciphertext follow its 7-byte prefix:
// prefix[4..6] and the 3 bytes at tail.
void writeChecks(uint8_t* prefix, size_t n, uint8_t* tail, const kvxCipherSettings& settings) {
  const uint32_t crc = kvxCrc32(prefix + 7, n);
  prefix[4] = crcByte(crc, 0) ^ settings.bodyMaskA;
  prefix[5] = swapNibbles(crcByte(crc, 1));
  prefix[6] = swapNibbles(crcByte(crc, 2));
  tail[0] = crcByte(crc, 1) ^ settings.bodyMaskB;
  tail[1] = crcByte(crc, 2) ^ settings.bodyMaskC;
  tail[2] = crcByte(crc, 3) ^ settings.bodyMaskB;
}

}  // namespace

void kvxSetBodyEncodeForm(bool bEncode, int16_t protocol) {
  g_bEncode = bEncode;
  g_protocol = protocol;
}

bool kvxBodyIsSalted() { return g_bEncode.load() || g_protocol.load() == 2013; }

ns::Data kvxencodeddata(const ns::Data& plain) { return kvxencodeddata(plain, 0); }

ns::Data kvxencodeddata(const ns::Data& plain, int encodeType) {
  const bool salted = kvxBodyIsSalted();
  if (kvxBodyCodesInPlace(encodeType)) {
    const size_t prefix = kvxBodyPrefixLength(salted);
    ns::Data out;
    out.reserve(prefix + plain.size() + (salted ? 3 : 0));
    out.resize(prefix);
    out.insert(out.end(), plain.begin(), plain.end());
    kvxencodeddataInPlace(out, prefix, encodeType, salted);
    return out;
  }
  // SM4, as the decoder expects it for type 1, so that such bodies can be read back.
  auto settings = kvxCurrentCipherSettings();
  const size_t L = plain.size();
  if (!salted) {
    std::string key = settings->bodyShortKey;
    ns::Data material = shortKeyMaterial(key);
    ns::Data out = *kvxSM4CBCEncrypt(material.data(), 32, plain);
    explicit_bzero(material.data(), material.size());
    explicit_bzero(key.data(), key.size());
    return out;
  }
  ns::Data out(L - L % 16 + 26);
  std::string key = settings->bodySaltedKey;
  uint8_t salt[4];
  drawSalt(salt);
  for (int k = 0; k < 4; ++k) {
    out[k] = salt[k];
    key[static_cast<size_t>(settings->bodySaltPositions[k])] = static_cast<char>(salt[k]);
  }
  auto cipher = kvxSM4CBCEncrypt(reinterpret_cast<const uint8_t*>(key.data()), 32, plain);
  // The key is always 32 bytes, so SM4 cannot refuse it.
  const size_t n = cipher->size();
  std::memcpy(out.data() + 7, cipher->data(), n);
  explicit_bzero(key.data(), key.size());
  writeChecks(out.data(), n, out.data() + 7 + n, *settings);
  return out;
}

std::optional<ns::Data> kvxdecodeddata(const uint8_t* bytes, size_t length) {
  return kvxdecodeddata(bytes, length, 0);
}

std::optional<ns::Data> kvxdecodeddata(const uint8_t* bytes, size_t length, int decodeType) {
  if (!bytes || length == 0) return std::nullopt;
  auto settings = kvxCurrentCipherSettings();
  if (!kvxBodyIsSalted()) {
    std::string key = settings->bodyShortKey;
    std::optional<ns::Data> out;
    if (decodeType == 1) {
      ns::Data material = shortKeyMaterial(key);
      out = kvxSM4CBCDecrypt(material.data(), 32, ns::Data(bytes, bytes + length));
      explicit_bzero(material.data(), material.size());
    } else {
      out.emplace(length);
      crypt(key, bytes, out->data(), length);
    }
    explicit_bzero(key.data(), key.size());
    return out;
  }
  std::string key;
  size_t n = 0;
  const uint8_t* cipher = checkSalted(bytes, length, *settings, key, n);
  if (!cipher) return std::nullopt;
  std::optional<ns::Data> out;
  if (decodeType == 1) {
    out = kvxSM4CBCDecrypt(reinterpret_cast<const uint8_t*>(key.data()), 32, ns::Data(cipher, cipher + n));
  } else {
    out.emplace(n);
    crypt(key, cipher, out->data(), n);
  }
  explicit_bzero(key.data(), key.size());
  return out;
}

void kvxencodeddataInPlace(ns::Data& buf, size_t at, int encodeType, bool salted) {
  (void)encodeType;  // the stream cipher for every type that codes in place
  auto settings = kvxCurrentCipherSettings();
  const size_t L = buf.size() - at;
  if (!salted) {
    std::string key = settings->bodyShortKey;
    crypt(key, buf.data() + at, buf.data() + at, L);
    explicit_bzero(key.data(), key.size());
    return;
  }
  uint8_t* prefix = buf.data() + at - 7;
  std::string key = settings->bodySaltedKey;
  uint8_t salt[4];
  drawSalt(salt);
  for (int k = 0; k < 4; ++k) {
    prefix[k] = salt[k];
    key[static_cast<size_t>(settings->bodySaltPositions[k])] = static_cast<char>(salt[k]);
  }
  crypt(key, buf.data() + at, buf.data() + at, L);
  explicit_bzero(key.data(), key.size());
  buf.resize(buf.size() + 3);
  writeChecks(buf.data() + at - 7, L, buf.data() + at + L, *settings);
}

bool kvxdecodeddataAppend(const uint8_t* bytes, size_t length, int decodeType, ns::Data& out) {
  if (!bytes || length == 0) return false;
  if (!kvxBodyCodesInPlace(decodeType)) {
    auto plain = kvxdecodeddata(bytes, length, decodeType);
    if (!plain || plain->empty()) return false;
    out.insert(out.end(), plain->begin(), plain->end());
    return true;
  }
  auto settings = kvxCurrentCipherSettings();
  if (!kvxBodyIsSalted()) {
    std::string key = settings->bodyShortKey;
    const size_t at = out.size();
    out.insert(out.end(), bytes, bytes + length);
    crypt(key, out.data() + at, out.data() + at, length);
    explicit_bzero(key.data(), key.size());
    return true;
  }
  std::string key;
  size_t n = 0;
  const uint8_t* cipher = checkSalted(bytes, length, *settings, key, n);
  if (!cipher) return false;
  const size_t at = out.size();
  out.insert(out.end(), cipher, cipher + n);
  crypt(key, out.data() + at, out.data() + at, n);
  explicit_bzero(key.data(), key.size());
  return true;
}
