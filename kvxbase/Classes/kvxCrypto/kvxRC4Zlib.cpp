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

namespace {

// One deflate and one inflate stream per thread, reset for every call: setting a stream up
// costs more than compressing a short body (deflate's level-1 state is about 270 KiB, its
// hash table zeroed), and bodies are compressed and inflated on the send path and the data
// queues for every frame. A reset stream writes the same bytes as a new one.
struct ZStreams {
  z_stream def{};
  z_stream inf{};
  bool defReady = false, infReady = false;
  ~ZStreams() {
    if (defReady) deflateEnd(&def);
    if (infReady) inflateEnd(&inf);
  }
  z_stream* deflater() {
    if (defReady) return deflateReset(&def) == Z_OK ? &def : nullptr;
    def = z_stream{};
    defReady = deflateInit(&def, 1) == Z_OK;
    return defReady ? &def : nullptr;
  }
  z_stream* inflater() {
    if (infReady) return inflateReset(&inf) == Z_OK ? &inf : nullptr;
    inf = z_stream{};
    infReady = inflateInit(&inf) == Z_OK;
    return infReady ? &inf : nullptr;
  }
};

ZStreams& streams() {
  thread_local ZStreams z;
  return z;
}

}  // namespace

bool kvxZlibCompress(uint8_t* out, size_t* outLength, const uint8_t* in, size_t inLength) {
  if (!out || !outLength || (!in && inLength)) return false;
  // Never longer than the input, and never beyond the room the caller has.
  size_t room = std::min(*outLength, inLength);
  if (room > std::numeric_limits<uInt>::max() || inLength > std::numeric_limits<uInt>::max()) return false;
  z_stream* z = streams().deflater();
  if (!z) return false;
  z->next_in = const_cast<Bytef*>(in);
  z->avail_in = static_cast<uInt>(inLength);
  z->next_out = out;
  z->avail_out = static_cast<uInt>(room);
  if (deflate(z, Z_FINISH) != Z_STREAM_END) return false;
  *outLength = static_cast<size_t>(z->total_out);
  return true;
}

bool kvxZlibUncompress(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t expectedLength,
                       size_t* actualLength) {
  if (!in || !out || inLength <= 0) return false;
  int64_t room = expectedLength > 0 ? expectedLength : inLength;
  if (static_cast<uint64_t>(room) > std::numeric_limits<uInt>::max() ||
      static_cast<uint64_t>(inLength) > std::numeric_limits<uInt>::max())
    return false;
  z_stream* z = streams().inflater();
  if (!z) return false;
  z->next_in = const_cast<Bytef*>(in);
  z->avail_in = static_cast<uInt>(inLength);
  z->next_out = out;
  z->avail_out = static_cast<uInt>(room);
  // Only a whole stream counts, as for zlib's uncompress (trailing input is not read).
  if (inflate(z, Z_FINISH) != Z_STREAM_END) return false;
  size_t produced = static_cast<size_t>(z->total_out);
  if (expectedLength > 0 ? static_cast<int64_t>(produced) != expectedLength : produced == 0) return false;
  if (actualLength) *actualLength = produced;
  return true;
}
