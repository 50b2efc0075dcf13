#include "kvxCipherSettings.h"

#include "kvxSettingsStore.h"

namespace {

kvxsettings::Store<kvxCipherSettings> g_cipherSettings;

bool allDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool validSettings(const kvxCipherSettings& s) {
  if (s.sm4HandshakeKey.size() != 32) return false;
  if (s.bodySaltedKey.size() != 32 || !allDigits(s.bodySaltedKey)) return false;
  for (size_t k = 0; k < s.bodySaltPositions.size(); ++k) {
    int p = s.bodySaltPositions[k];
    if (p < 0 || p >= 32) return false;
    for (size_t m = 0; m < k; ++m)
      if (s.bodySaltPositions[m] == p) return false;
  }
  if (s.bodyShortKey.size() != 8 || !allDigits(s.bodyShortKey)) return false;
  // A NUL would cut the key text short (the stream cipher reads keys up to the first NUL).
  if (s.streamKeyText.empty() || s.streamKeyText.find('\0') != std::string::npos) return false;
  if (s.localStorageKey.empty()) return false;
  if (s.rsaPassphrase.find('\0') != std::string::npos) return false;
  return s.inflateLimit > 0;
}

}  // namespace

kvxCipherSettings kvxCipherSettingsDefaults() {
  kvxCipherSettings s;
  // The handshake key of the servers: a 32-bit constant in the first four bytes (in the
  // little-endian order of the devices), the rest zero.
  const uint32_t handshake = 0x20130816u;
  s.sm4HandshakeKey.assign(32, 0);
  for (int i = 0; i < 4; ++i) s.sm4HandshakeKey[i] = static_cast<uint8_t>(handshake >> (8 * i));
  s.bodySaltedKey = "58217630941285736019428375610492";
  s.bodySaltPositions = {2, 9, 17, 26};
  s.bodyShortKey = "73015928";
  s.bodyMaskA = 0x5B;
  s.bodyMaskB = 0xC6;
  s.bodyMaskC = 0x39;
  s.streamKeyText = "9f3e7a1c5b2d8e4f0a6c3b9d7e1f2a5c";
  s.localStorageKey = "kvx7Lk#2vQx9kvz#Pq7M";
  s.rsaPassphrase = "kvx@2013";
  s.inflateLimit = size_t{64} << 20;
  return s;
}

namespace {

// Overrides s with the keys present in dict; false when a present key is misshapen.
bool applyDictionary(kvxCipherSettings& s, const ns::Dictionary& dict) {
  auto text = [&](const char* key, std::string& out) {
    const ns::Value* v = dict.find(key);
    if (!v) return true;
    if (!v->isText()) return false;
    out = v->text();
    return true;
  };
  if (!text(kKvxBodySaltedKey, s.bodySaltedKey) || !text(kKvxBodyShortKey, s.bodyShortKey) ||
      !text(kKvxStreamKeyText, s.streamKeyText) || !text(kKvxLocalStorageKey, s.localStorageKey) ||
      !text(kKvxRSAPassphrase, s.rsaPassphrase))
    return false;
  if (const ns::Value* v = dict.find(kKvxSM4HandshakeKey)) {
    if (!v->isText() || !kvxHexDecode(v->text(), s.sm4HandshakeKey)) return false;
  }
  if (const ns::Value* v = dict.find(kKvxBodySaltPositions)) {
    if (!v->isArray() || v->count() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
      if (!v->at(i).isInteger()) return false;
      int64_t p = v->at(i).integerValue();
      if (p < 0 || p > 31) return false;
      s.bodySaltPositions[i] = static_cast<int>(p);
    }
  }
  if (const ns::Value* v = dict.find(kKvxBodyMasks)) {
    if (!v->isArray() || v->count() != 3) return false;
    uint8_t* masks[3] = {&s.bodyMaskA, &s.bodyMaskB, &s.bodyMaskC};
    for (size_t i = 0; i < 3; ++i) {
      const ns::Value& m = v->at(i);
      if (!m.isInteger() || m.integerValue() < 0 || m.integerValue() > 255) return false;
      *masks[i] = static_cast<uint8_t>(m.integerValue());
    }
  }
  if (const ns::Value* v = dict.find(kKvxInflateLimit)) {
    if (!v->isInteger() || v->integerValue() <= 0) return false;
    s.inflateLimit = static_cast<size_t>(v->integerValue());
  }
  return validSettings(s);
}

}  // namespace

std::shared_ptr<const kvxCipherSettings> kvxCurrentCipherSettings() {
  return g_cipherSettings.current(
      [] { return kvxsettings::loadFromBundle(kvxCipherSettingsDefaults(), applyDictionary); });
}

bool kvxSetCipherSettings(const kvxCipherSettings& settings) {
  if (!validSettings(settings)) return false;
  g_cipherSettings.set(settings);
  return true;
}

bool kvxApplyCipherSettings(const ns::Dictionary& dict) {
  kvxCipherSettings s = *kvxCurrentCipherSettings();
  return applyDictionary(s, dict) && kvxSetCipherSettings(s);
}

void kvxResetCipherSettings() { g_cipherSettings.reset(); }

std::string kvxHexString(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

bool kvxHexDecode(std::string_view hex, ns::Data& out) {
  if (hex.size() % 2) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  ns::Data bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  out = std::move(bytes);
  return true;
}
