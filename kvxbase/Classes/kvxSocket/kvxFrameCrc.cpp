// The 2016 stream's CRC-32, computed both ways for every frame. zlib's byte-wise tables take
// about a cycle a byte; where the processor has carry-less multiplication the stream is
// folded 64 bytes at a time instead (the reflected polynomial's folding and Barrett
// reduction), and zlib does the short streams.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "kvxFrame.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVX_FRAME_CRC_FOLD 1
#endif

namespace {

uint32_t crcByZlib(uint32_t crc, const uint8_t* p, size_t n) {
  while (n) {
    const uInt part = static_cast<uInt>(n < (1u << 30) ? n : (1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, p, part));
    p += part;
    n -= part;
  }
  return crc;
}

#ifdef KVX_FRAME_CRC_FOLD

// Constants of the reflected polynomial 0xEDB88320, each (x^k mod P) reflected and shifted
// left by one: k = 4*128+32 and 4*128-32 fold 512 bits, 128+32 and 128-32 fold 128 bits,
// 64 folds the last 64; then floor(x^64 / P) and P themselves, reflected, for the reduction.
constexpr uint64_t kFold512Lo = 0x154442bd4, kFold512Hi = 0x1c6e41596;
constexpr uint64_t kFold128Lo = 0x1751997d0, kFold128Hi = 0x0ccaa009e;
constexpr uint64_t kFold64 = 0x163cd6124;
constexpr uint64_t kBarrettU = 0x1f7011641, kBarrettP = 0x1db710641;

__attribute__((target("pclmul,sse4.1"))) inline __m128i crcFold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// Byte selectors for the last partial block: 16 bytes from offset r move a register's bytes
// up by 16 - r (the top r bytes out), from offset 16 + r down by r with the top r selectors
// set (zeroed by a shuffle, taken from the other operand by a blend).
alignas(16) constexpr uint8_t kShift[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// The CRC register (not inverted) over n bytes, n at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t crcByFolding(uint32_t crc, const uint8_t* p, size_t n) {
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512Hi), static_cast<long long>(kFold512Lo));
  for (; n >= 64; p += 64, n -= 64) {
    x1 = crcFold(x1, k512, load(p));
    x2 = crcFold(x2, k512, load(p + 16));
    x3 = crcFold(x3, k512, load(p + 32));
    x4 = crcFold(x4, k512, load(p + 48));
  }
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128Hi), static_cast<long long>(kFold128Lo));
  x1 = crcFold(x1, k128, x2);
  x1 = crcFold(x1, k128, x3);
  x1 = crcFold(x1, k128, x4);
  for (; n >= 16; p += 16, n -= 16) x1 = crcFold(x1, k128, load(p));
  if (n) {
    // The last n bytes after the register's 16: its first n bytes fold onto the other 16 - n
    // followed by the tail (the 16 bytes that end the stream, already read ones blended out).
    // A byte loop here costs about as much as all the folding of a 200-byte stream.
    const __m128i down = load(kShift + 16 + n);
    const __m128i first = _mm_shuffle_epi8(x1, load(kShift + n));
    const __m128i rest = _mm_blendv_epi8(_mm_shuffle_epi8(x1, down), load(p + n - 16), down);
    x1 = crcFold(first, k128, rest);
  }

  // 128 bits to 64, then to 32 by Barrett reduction.
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x = _mm_xor_si128(_mm_clmulepi64_si128(x1, k128, 0x10), _mm_srli_si128(x1, 8));
  const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(kFold64));
  x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k64, 0x00));
  const __m128i up = _mm_set_epi64x(static_cast<long long>(kBarrettU), static_cast<long long>(kBarrettP));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), up, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), up, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool crcCanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}

#endif

}  // namespace

uint32_t kvxCRC32(const uint8_t* p, size_t n) {
  uint32_t crc = 0;
#ifdef KVX_FRAME_CRC_FOLD
  if (n >= 64 && crcCanFold()) return ~crcByFolding(~crc, p, n);
#endif
  return crcByZlib(crc, p, n);
}
