#pragma once
// Wiping of buffers that held secrets (keys, passwords, decrypted items).
//
// No state: any thread; the buffer is the caller's.
//
//   std::vector<uint8_t> pin(entered.begin(), entered.end());
//   send(pin);
//   sec::wipeSecret(pin);  // zeroed and emptied
#include <cstdint>
#include <vector>

namespace sec {

// Overwrites the bytes in a way the compiler may not drop, then empties the buffer.
void wipeSecret(std::vector<uint8_t>& bytes);

}  // namespace sec
