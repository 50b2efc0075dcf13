#pragma once
// Test helper: hexadecimal text to bytes (white space ignored).
//
// No state: any thread.
//
//   auto key = sec::testhex::fromHex("0123 4567 89ab cdef");  // 8 bytes
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sec::testhex {

inline std::vector<uint8_t> fromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  int hi = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

}  // namespace sec::testhex
