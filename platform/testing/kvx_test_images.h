#pragma once
// Tiny image files built in memory for tests that load pictures.
//
// No state: any thread.
//
//   auto gif = kvx::testing::makeGif(2, 2, {{0, 1, 2, 3}, {3, 2, 1, 0}}, {10, 10});
//   auto img = cg::Image::fromData(gif);  // two frames of 0.1 s
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx::testing {

// An animated GIF of w×h pixels, one frame per entry of `frames` (palette indices 0..3:
// red, green, blue, white), each shown for its delay in hundredths of a second. A clear
// code before every pixel keeps every code three bits wide, so no LZW table is needed.
inline std::vector<uint8_t> makeGif(int w, int h, const std::vector<std::vector<uint8_t>>& frames,
                                    const std::vector<int>& delaysCs) {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), 0, uint8_t(h), 0, 0x81, 0, 0};
  for (int c : {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}) g.push_back(uint8_t(c));
  for (std::size_t f = 0; f < frames.size(); ++f) {
    int d = delaysCs[f];
    for (int c : {0x21, 0xF9, 4, 0, d & 0xFF, d >> 8, 0, 0}) g.push_back(uint8_t(c));
    for (int c : {0x2C, 0, 0, 0, 0, w, 0, h, 0, 0}) g.push_back(uint8_t(c));
    g.push_back(2);
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int n = 0;
    auto put = [&](int code) {
      acc |= uint32_t(code) << n;
      n += 3;
      while (n >= 8) {
        bytes.push_back(uint8_t(acc & 0xFF));
        acc >>= 8;
        n -= 8;
      }
    };
    for (uint8_t px : frames[f]) {
      put(4);
      put(px);
    }
    put(5);
    if (n > 0) bytes.push_back(uint8_t(acc & 0xFF));
    g.push_back(uint8_t(bytes.size()));
    g.insert(g.end(), bytes.begin(), bytes.end());
    g.push_back(0);
  }
  g.push_back(0x3B);
  return g;
}

}  // namespace kvx::testing
