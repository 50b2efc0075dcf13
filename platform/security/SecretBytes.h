#pragma once
// Wiping of buffers that held secrets (keys, passwords, decrypted items).
#include <cstdint>
#include <vector>

namespace sec {

// Overwrites the bytes in a way the compiler may not drop, then empties the buffer.
void wipeSecret(std::vector<uint8_t>& bytes);

}  // namespace sec
