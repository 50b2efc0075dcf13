/*
 * Turns plaintext into the bodies of the 2013 frames and back, and supplies the SM4,
 * stream-cipher, CRC-32 and base64 steps used for it. A CipherConfig is built from the defaults,
 * with or without a dictionary laid over them, and is checked as a whole before it is returned
 * from that overlay. encodeBody and decodeBody then derive a key from it, with or without a salt,
 * and run one of the two ciphers. For salted bodies the CRC-32 is taken over the ciphertext, so
 * decoding can refuse damage before it decrypts. The two functions mirror each other byte for byte
 * and must be changed together.
 */
#include "SimBodyCodec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "foundation/Plist.h"
#include "security/SecRandom.h"

namespace kvxsim {

CipherConfig defaultCipherConfig() {
  CipherConfig c;
  // A 32-bit constant in the first four bytes, little-endian as the devices store it.
  c.handshakeKey.assign(32, 0);
  // Shifting by 0, 8, 16 and 24 gives the bytes 16 08 13 20; the other 28 stay zero.
  const uint32_t handshake = 0x20130816u;
  for (int i = 0; i < 4; ++i) c.handshakeKey[static_cast<size_t>(i)] = static_cast<uint8_t>(handshake >> (8 * i));
  c.saltedKey = "58217630941285736019428375610492";
  c.saltPositions = {2, 9, 17, 26};
  c.shortKey = "73015928";
  c.maskA = 0x5B;
  c.maskB = 0xC6;
  c.maskC = 0x39;
  return c;
}

namespace {

// True for an empty string as well, so the callers test the length beside it.
bool digitsOnly(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Takes digits of either case, two to a byte: "aA" gives 0xAA. An odd length or any other
// character gives nullopt, while empty text gives empty bytes, which the length check on the
// handshake key then refuses.
std::optional<Bytes> fromHex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  auto digit = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  Bytes out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int h = digit(hex[i]), l = digit(hex[i + 1]);
    if (h < 0 || l < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(h << 4 | l));
  }
  return out;
}

void setError(std::string* error, std::string_view text) {
  if (error) error->assign(text);
}

}  // namespace

// Reports the first problem found. The code that builds the salted key indexes a 32-byte text by
// these positions without a check of its own, so the range test here is what keeps it in bounds.
// Positions must differ, or one salt byte would overwrite another.
std::string cipherConfigProblem(const CipherConfig& c) {
  if (c.handshakeKey.size() != 32) return "handshake key is not 32 bytes";
  if (c.saltedKey.size() != 32 || !digitsOnly(c.saltedKey)) return "salted key is not 32 digits";
  for (size_t k = 0; k < 4; ++k) {
    int p = c.saltPositions[k];
    if (p < 0 || p > 31) return "salt position out of range";
    for (size_t m = 0; m < k; ++m)
      if (c.saltPositions[m] == p) return "salt position repeated";
  }
  if (c.shortKey.size() != 8 || !digitsOnly(c.shortKey)) return "short key is not 8 digits";
  return {};
}

std::optional<CipherConfig> cipherConfigFrom(const ns::Dictionary& dict, const CipherConfig& base,
                                             std::string* error) {
  // All changes go to a copy, so a refusal halfway leaves base untouched and no partly applied
  // settings get out.
  CipherConfig c = base;
  // "<key> <what it is not>", written straight into the caller's text.
  auto fail = [&](std::string_view key, std::string_view why) -> std::optional<CipherConfig> {
    if (error) error->assign(key).append(" ").append(why);
    return std::nullopt;
  };
  // A missing key counts as success and keeps the value from base; only a present value of another
  // type fails.
  auto text = [&](const char* key, std::string& out) {
    const ns::Value* v = dict.find(key);
    if (!v) return true;
    if (!v->isText()) return false;
    out = v->text();
    return true;
  };
  if (!text(kSimSaltedKey, c.saltedKey)) return fail(kSimSaltedKey, "is not text");
  if (!text(kSimShortKey, c.shortKey)) return fail(kSimShortKey, "is not text");
  if (const ns::Value* v = dict.find(kSimHandshakeKey)) {
    auto bytes = v->isText() ? fromHex(v->text()) : std::nullopt;
    if (!bytes) return fail(kSimHandshakeKey, "is not hexadecimal text");
    c.handshakeKey = std::move(*bytes);
  }
  // Same rule for lists of integers. The range is tested on the 64-bit value before store narrows
  // it, so 256 is refused as a mask instead of becoming 0. Elements stored before a bad one do no
  // harm, because the copy is then dropped.
  auto integers = [&](const char* key, size_t count, int64_t max, auto&& store) {
    const ns::Value* v = dict.find(key);
    if (!v) return true;
    if (!v->isArray() || v->count() != count) return false;
    for (size_t i = 0; i < count; ++i) {
      const ns::Value& e = v->at(i);
      if (!e.isInteger() || e.integerValue() < 0 || e.integerValue() > max) return false;
      store(i, e.integerValue());
    }
    return true;
  };
  if (!integers(kSimSaltPositions, 4, 31, [&](size_t i, int64_t x) { c.saltPositions[i] = static_cast<int>(x); }))
    return fail(kSimSaltPositions, "is not 4 integers from 0 to 31");
  uint8_t* masks[3] = {&c.maskA, &c.maskB, &c.maskC};
  if (!integers(kSimMasks, 3, 255, [&](size_t i, int64_t x) { *masks[i] = static_cast<uint8_t>(x); }))
    return fail(kSimMasks, "is not 3 integers from 0 to 255");
  // Lengths, digits and repeated positions are judged here, on the merged result. An unsound base
  // is therefore refused even when the dictionary is empty.
  if (std::string problem = cipherConfigProblem(c); !problem.empty()) {
    setError(error, problem);
    return std::nullopt;
  }
  return c;
}

// An unreadable file and a list whose top value is no dictionary give the same error, which names
// the path.
std::optional<CipherConfig> readCipherConfig(const std::string& path, std::string* error) {
  auto v = ns::readPlistFile(path);
  const ns::Dictionary* d = v ? v->ifDictionary() : nullptr;
  if (!d) {
    setError(error, path + " is no property list holding a dictionary");
    return std::nullopt;
  }
  return cipherConfigFrom(*d, defaultCipherConfig(), error);
}

namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One CBC run for both directions, with OpenSSL's default PKCS#7 padding. The context is freed on
// every return by its deleter.
std::optional<Bytes> sm4(bool seal, const uint8_t key[16], const uint8_t iv[16], const uint8_t* p,
                         size_t n) {
  // OpenSSL takes int lengths, so n and the added padding must stay below INT32_MAX.
  if (n > static_cast<size_t>(INT32_MAX) - 32) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_sm4_cbc(), nullptr, key, iv, seal ? 1 : 0) != 1)
    return std::nullopt;
  // Sealing can grow the data by up to a whole block: 16 bytes become 32. The real length is set
  // at the end.
  Bytes out(n + 16);
  int len = 0, last = 0;
  // Empty input skips the update, so a null p is never handed over; when sealing, the final call
  // then writes one block of padding alone.
  if (n && EVP_CipherUpdate(ctx.get(), out.data(), &len, p, static_cast<int>(n)) != 1) return std::nullopt;
  // When opening, this is the step that fails on unsound padding.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + len, &last) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(len + last));
  return out;
}

}  // namespace

std::optional<Bytes> sm4Seal(const Bytes& material, const uint8_t* p, size_t n) {
  if (material.size() != 32) return std::nullopt;
  return sm4(true, material.data(), material.data() + 16, p, n);
}

std::optional<Bytes> sm4Open(const Bytes& material, const uint8_t* p, size_t n) {
  // Sealed data holds at least one padding block, so zero length cannot be valid.
  if (material.size() != 32 || n == 0 || n % 16) return std::nullopt;
  return sm4(false, material.data(), material.data() + 16, p, n);
}

// The keystream depends on the key and the position, not on the data, so the same call encrypts
// and decrypts.
Bytes rc4Variant(const uint8_t* data, size_t n, const uint8_t* key, size_t keyLen) {
  Bytes out(n);
  // An empty key must leave here, as the key schedule takes a remainder by keyLen.
  if (n == 0 || keyLen == 0) {
    if (n) std::memcpy(out.data(), data, n);
    return out;
  }
  int s[256];
  // Standard RC4 starts from 0..255. Here the entry 256 acts as 0 in the sums and in the final
  // mask. With a first key byte of '7' (55), the first round gives j = 0 + 1 + 55 = 56 and swaps
  // s[0] with s[56], leaving 57 and 1.
  for (int i = 0; i < 256; ++i) s[i] = i + 1;
  int j = 0;
  for (int i = 0; i < 256; ++i) {
    j = (j + s[i] + key[static_cast<size_t>(i) % keyLen]) & 255;
    std::swap(s[i], s[j]);
  }
  int i = 0;
  j = 0;
  for (size_t k = 0; k < n; ++k) {
    i = (i + 1) % 256;
    j = (j + s[i]) % 256;
    std::swap(s[i], s[j]);
    int t = (s[i] + s[j]) % 256;
    out[k] = static_cast<uint8_t>(data[k] ^ (s[t] & 0xFF));
  }
  return out;
}

uint32_t crc32Of(const uint8_t* p, size_t n) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (n) {
    // zlib takes a uInt length, narrower than size_t on 64-bit platforms, so long data goes in
    // parts of at most 1 GiB with the running CRC carried over.
    uInt part = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    crc = crc32(crc, p, part);
    p += part;
    n -= part;
  }
  return static_cast<uint32_t>(crc);
}

namespace {

// Its own inverse, so encoding and decoding share it: 0x6E becomes 0xE6 and back. The cast drops
// the bits that the shift pushes above the byte.
uint8_t swapNibbles(uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); }
uint8_t byteOf(uint32_t v, int k) { return static_cast<uint8_t>(v >> (8 * k)); }

// Salt bytes are 1..255: a zero would end the key text early on the client's side.
Salt freshSalt() {
  uint32_t r[4] = {};
  // If the system's random source fails, std::random_device fills all four words instead.
  if (!sec::randomBytes(reinterpret_cast<uint8_t*>(r), sizeof r)) {
    std::random_device rd;
    for (auto& w : r) w = rd();
  }
  Salt s;
  // The remainder is 0 to 254, so adding 1 gives 1 to 255: 254 becomes 255, and 255 becomes 1.
  for (size_t k = 0; k < 4; ++k) s[k] = static_cast<uint8_t>(r[k] % 255 + 1);
  return s;
}

// With the default positions the salt bytes at 2 and 9 fall into the SM4 key half and those at 17
// and 26 into the IV half, so a new salt changes both.
Bytes saltedKeyText(const CipherConfig& c, const uint8_t salt[4]) {
  Bytes key(c.saltedKey.begin(), c.saltedKey.end());
  for (size_t k = 0; k < 4; ++k) key[static_cast<size_t>(c.saltPositions[k])] = salt[k];
  return key;
}

// SM4 of the short-key form: the 8 key bytes, then 24 zero bytes (zero IV).
Bytes shortKeyMaterial(const CipherConfig& c) {
  Bytes m(32, 0);
  std::memcpy(m.data(), c.shortKey.data(), std::min<size_t>(c.shortKey.size(), 8));
  return m;
}

void wipe(Bytes& b) {
  // Volatile writes keep the compiler from dropping the clearing of a buffer that is about to be
  // freed.
  volatile uint8_t* p = b.data();
  for (size_t i = 0; i < b.size(); ++i) p[i] = 0;
}

}  // namespace

// Salted layout: 4 salt bytes, 3 check bytes, the ciphertext, 3 check bytes. For a CRC of
// 0x287C6EDA under the default masks, the front bytes are DA^5B = 81, 6E swapped = E6 and 7C
// swapped = C7; the tail is 6E^C6 = A8, 7C^39 = 45 and 28^C6 = EE.
std::optional<Bytes> encodeBody(const Bytes& plain, int encodeType, bool salted, const CipherConfig& c,
                                std::optional<Salt> fixedSalt) {
  if (!salted) {
    if (encodeType == 1) {
      Bytes m = shortKeyMaterial(c);
      auto out = sm4Seal(m, plain.data(), plain.size());
      wipe(m);
      return out;
    }
    return rc4Variant(plain.data(), plain.size(), reinterpret_cast<const uint8_t*>(c.shortKey.data()),
                      c.shortKey.size());
  }
  Salt salt = fixedSalt ? *fixedSalt : freshSalt();
  // Only a fixed salt can fail here. Zero is refused because decodeBody would reject the body.
  for (uint8_t s : salt)
    if (s == 0) return std::nullopt;
  Bytes key = saltedKeyText(c, salt.data());
  std::optional<Bytes> cipher = encodeType == 1 ? sm4Seal(key, plain.data(), plain.size())
                                                : rc4Variant(plain.data(), plain.size(), key.data(), key.size());
  wipe(key);
  if (!cipher) return std::nullopt;
  const size_t n = cipher->size();
  const uint32_t crc = crc32Of(cipher->data(), n);
  Bytes out;
  out.reserve(n + 10);
  out.insert(out.end(), salt.begin(), salt.end());
  out.push_back(byteOf(crc, 0) ^ c.maskA);
  out.push_back(swapNibbles(byteOf(crc, 1)));
  out.push_back(swapNibbles(byteOf(crc, 2)));
  out.insert(out.end(), cipher->begin(), cipher->end());
  // CRC bytes 1 and 2 are written a second time under masks; bytes 0 and 3 travel once.
  out.push_back(byteOf(crc, 1) ^ c.maskB);
  out.push_back(byteOf(crc, 2) ^ c.maskC);
  out.push_back(byteOf(crc, 3) ^ c.maskB);
  return out;
}

std::optional<Bytes> decodeBody(const uint8_t* p, size_t n, int encodeType, bool salted, const CipherConfig& c,
                                std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Bytes> {
    setError(error, why);
    return std::nullopt;
  };
  if (!salted) {
    if (encodeType == 1) {
      Bytes m = shortKeyMaterial(c);
      auto out = sm4Open(m, p, n);
      wipe(m);
      if (!out) return fail("short-key SM4 body does not decrypt");
      return out;
    }
    // This form has no check bytes, so any input decodes without an error, even under a different
    // key.
    return rc4Variant(p, n, reinterpret_cast<const uint8_t*>(c.shortKey.data()), c.shortKey.size());
  }
  // Must come before the reads below and the subtraction, which would wrap around for a shorter
  // body.
  if (n < 10) return fail("salted body shorter than its 10 salt and check bytes");
  for (size_t k = 0; k < 4; ++k)
    if (p[k] == 0) return fail("salted body with a zero salt byte");
  const size_t len = n - 10;
  const uint8_t* cipher = p + 7;
  const uint8_t* end = p + 7 + len;
  // The two CRC bytes that travel twice must agree before the full CRC is rebuilt from both ends.
  if (swapNibbles(p[5]) != (end[0] ^ c.maskB) || swapNibbles(p[6]) != (end[1] ^ c.maskC))
    return fail("salted body check bytes disagree");
  const uint32_t check = uint32_t{static_cast<uint8_t>(p[4] ^ c.maskA)} | uint32_t{swapNibbles(p[5])} << 8 |
                         uint32_t{swapNibbles(p[6])} << 16 | uint32_t{static_cast<uint8_t>(end[2] ^ c.maskB)} << 24;
  if (crc32Of(cipher, len) != check) return fail("salted body CRC-32 mismatch");
  Bytes key = saltedKeyText(c, p);
  std::optional<Bytes> out;
  // A correct CRC does not guarantee success: sm4Open still refuses an empty ciphertext, a partial
  // block or unsound padding.
  if (encodeType == 1)
    out = sm4Open(key, cipher, len);
  else
    out = rc4Variant(cipher, len, key.data(), key.size());
  wipe(key);
  if (!out) return fail("salted SM4 body does not decrypt");
  return out;
}

std::string base64Text(const Bytes& b) {
  std::string out;
  // EVP_EncodeBlock takes an int length: encode in parts of whole 3-byte groups.
  constexpr size_t kPart = 3u << 20;
  // Each part but the last is a multiple of 3 bytes, so "=" padding can occur only at the very end
  // and the pieces join into one valid text.
  for (size_t at = 0; at < b.size(); at += kPart) {
    size_t n = std::min(kPart, b.size() - at);
    // The extra byte is for the terminating zero that EVP_EncodeBlock writes. For n = 4 the buffer
    // is 9 bytes and the text 8.
    std::string piece((n + 2) / 3 * 4 + 1, '\0');
    int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(piece.data()), b.data() + at, static_cast<int>(n));
    piece.resize(static_cast<size_t>(std::max(len, 0)));
    out += piece;
  }
  return out;
}

}  // namespace kvxsim
