#pragma once
// The secure random source (the platform's SecRandomCopyBytes).
#include <cstddef>
#include <cstdint>

namespace sec {

// Fills out with n bytes from the kernel's random source; false only when it fails.
bool randomBytes(uint8_t* out, size_t n);

}  // namespace sec
