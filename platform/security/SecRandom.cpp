/*
 * Everything here draws on one loop over the kernel's getrandom: words take four bytes of it,
 * bounded numbers take words, and UUIDs take sixteen bytes. A failed draw passes up as false or
 * nullopt, so no value is built from a partial fill.
 */
#include "security/SecRandom.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

namespace sec {

bool randomBytes(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    // May return fewer bytes than asked, so each pass resumes at done.
    ssize_t r = ::getrandom(out + done, n - done, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

std::optional<uint32_t> randomWord() {
  std::array<uint8_t, 4> b{};
  if (!randomBytes(b.data(), b.size())) return std::nullopt;
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

std::optional<uint32_t> randomUniform(uint32_t upperBound) {
  // Also keeps a zero bound out of the modulo below.
  if (upperBound < 2) return 0u;
  // Words below 2^32 mod upperBound would make the low results more likely; draw again.
  const uint32_t floor = static_cast<uint32_t>(-upperBound) % upperBound;
  for (;;) {
    auto w = randomWord();
    if (!w) return std::nullopt;
    // For a bound of 3, floor is 1: only word 0 is redrawn, leaving 4294967295 words, a multiple
    // of 3.
    if (*w >= floor) return *w % upperBound;
  }
}

std::optional<std::string> uuidString() {
  std::array<uint8_t, 16> b{};
  if (!randomBytes(b.data(), b.size())) return std::nullopt;
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);  // variant 1 (RFC 4122)
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(kDigits[b[i] >> 4]);
    s.push_back(kDigits[b[i] & 0x0f]);
  }
  return s;
}

}  // namespace sec
