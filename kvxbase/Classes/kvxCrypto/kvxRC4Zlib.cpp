#include "kvxRC4Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

bool kvxRC4Crypt(const char* key, const uint8_t* in, uint8_t* out, size_t length) {
  if (!key || !*key) return false;
  if (length == 0) return true;
  if (!in || !out) return false;
  const size_t keyLength = std::strlen(key);
  int32_t S[256];
  int32_t K[256];
  for (int i = 0; i < 256; ++i) {
    S[i] = i + 1;
    K[i] = static_cast<int8_t>(key[static_cast<size_t>(i) % keyLength]);
  }
  // Low 8 bits, so key bytes above 0x7F (negative as signed bytes) keep j in range.
  int32_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = (j + S[i] + K[i]) & 0xFF;
    std::swap(S[i], S[j]);
  }
  int32_t i = 0;
  j = 0;
  for (size_t n = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + S[i]) & 0xFF;
    std::swap(S[i], S[j]);
    int32_t t = (S[i] + S[j]) & 0xFF;
    out[n] = static_cast<uint8_t>(in[n] ^ (S[t] & 0xFF));
  }
  return true;
}

bool kvxZlibCompress(uint8_t* out, size_t* outLength, const uint8_t* in, size_t inLength) {
  if (!out || !outLength || (!in && inLength)) return false;
  // Never longer than the input, and never beyond the room the caller has.
  size_t room = std::min(*outLength, inLength);
  if (room > std::numeric_limits<uLong>::max()) return false;
  std::memset(out, 0, room);
  uLongf produced = static_cast<uLongf>(room);
  int rc = compress2(out, &produced, in, static_cast<uLong>(inLength), 1);
  if (rc != Z_OK) return false;
  *outLength = produced;
  return true;
}

bool kvxZlibUncompress(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t expectedLength,
                       size_t* actualLength) {
  if (!in || !out || inLength <= 0) return false;
  int64_t room = expectedLength > 0 ? expectedLength : inLength;
  if (static_cast<uint64_t>(room) > std::numeric_limits<uLong>::max() ||
      static_cast<uint64_t>(inLength) > std::numeric_limits<uLong>::max())
    return false;
  std::memset(out, 0, static_cast<size_t>(room));
  uLongf produced = static_cast<uLongf>(room);
  int rc = uncompress(out, &produced, in, static_cast<uLong>(inLength));
  if (rc != Z_OK) return false;
  if (expectedLength > 0 ? static_cast<int64_t>(produced) != expectedLength : produced == 0) return false;
  if (actualLength) *actualLength = produced;
  return true;
}
