#pragma once
// The secure random source (the platform's SecRandomCopyBytes), random words and UUIDs.
// Any thread.
//
//   uint8_t key[32];
//   if (!sec::randomBytes(key, sizeof key)) return false;  // the source failed: no key
//   std::string id = sec::uuidString().value_or("");
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sec {

// Fills out with n bytes from the kernel's random source; false only when it fails.
bool randomBytes(uint8_t* out, size_t n);

// The next 32-bit word of the random source; absent only when the source fails.
std::optional<uint32_t> randomWord();

// A word uniformly distributed in [0, upperBound), without modulo bias (the platform's
// bounded generator); 0 for a bound of 0 or 1. Absent only when the source fails.
std::optional<uint32_t> randomUniform(uint32_t upperBound);

// A new random (version 4, variant 1) UUID in its canonical text: 8-4-4-4-12 upper-case
// hexadecimal digits with hyphens, 36 characters; absent when the source fails.
std::optional<std::string> uuidString();

}  // namespace sec
