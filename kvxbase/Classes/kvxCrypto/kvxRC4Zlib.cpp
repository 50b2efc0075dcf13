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
  // The table holds 1..256, but every use of an entry is modulo 256 (indices, sums, the
  // output byte), so each is kept as its low byte: 256 as 0, a signed key byte as its
  // unsigned one. A quarter of the table's size, and the key is walked without a division
  // for every entry (this runs for every request and answer body).
  uint8_t S[256];
  for (int i = 0; i < 256; ++i) S[i] = static_cast<uint8_t>(i + 1);
  uint8_t j = 0;
  size_t k = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + S[i] + static_cast<uint8_t>(key[k]));
    if (++k == keyLength) k = 0;
    std::swap(S[i], S[j]);
  }
  uint8_t i = 0;
  j = 0;
  for (size_t n = 0; n < length; ++n) {
    ++i;
    const uint8_t si = S[i];
    j = static_cast<uint8_t>(j + si);
    const uint8_t sj = S[j];
    S[i] = sj;
    S[j] = si;
    out[n] = static_cast<uint8_t>(in[n] ^ S[static_cast<uint8_t>(si + sj)]);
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
