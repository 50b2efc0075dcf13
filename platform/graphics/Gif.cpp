// GIF decoding: every frame composed onto the logical screen (with the frame's disposal
// and transparency), and each frame's delay. Damaged data ends the decoding with the
// frames read so far, or nothing.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Image.h"

namespace cg::detail {

namespace {

// Reads bytes in order and stops at the end: a read beyond it gives 0 and clears ok, which then
// stays cleared, so a caller may make several reads and test ok once.
struct Reader {
  const uint8_t* p;
  size_t n, i = 0;
  bool ok = true;
  uint8_t u8() {
    if (i >= n) {
      ok = false;
      return 0;
    }
    return p[i++];
  }
  uint16_t u16() {
    uint16_t lo = u8();
    // Low byte first; the separate statements fix the order of the two reads.
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  void skip(size_t k) {
    if (i + k > n) {
      ok = false;
      i = n;
    } else {
      i += k;
    }
  }
  // Concatenated data sub-blocks.
  std::vector<uint8_t> blocks() {
    std::vector<uint8_t> out;
    while (ok) {
      // Each sub-block is a length byte and that many bytes, and length 0 ends the chain. A block
      // cut short is dropped, but those before it are still returned.
      uint8_t len = u8();
      if (len == 0 || !ok) break;
      if (i + len > n) {
        ok = false;
        break;
      }
      out.insert(out.end(), p + i, p + i + len);
      i += len;
    }
    return out;
  }
};

// Expands LZW codes into palette indexes, stopping at the given number of pixels. Input that runs
// out keeps what was decoded, so out can be shorter than asked; an impossible code gives false.
bool lzwDecode(const std::vector<uint8_t>& in, int minCode, size_t pixels, std::vector<uint8_t>& out) {
  if (minCode < 2 || minCode > 8) return false;
  const int clear = 1 << minCode, end = clear + 1;
  std::vector<uint16_t> prefix(4096);
  std::vector<uint8_t> suffix(4096), stack(4097);
  // With minCode 2 the literals are 0 to 3, clear is 4, end is 5, the first free entry is 6 and
  // codes start 3 bits wide. old is the previous code, or -1 straight after a clear.
  int size = minCode + 1, next = end + 1, old = -1;
  uint8_t first = 0;
  uint32_t bits = 0;
  int nbits = 0;
  size_t pos = 0;
  for (int c = 0; c < clear; ++c) suffix[c] = static_cast<uint8_t>(c);
  out.clear();
  out.reserve(pixels);
  while (out.size() < pixels) {
    while (nbits < size) {
      if (pos >= in.size()) return !out.empty();
      bits |= static_cast<uint32_t>(in[pos++]) << nbits;
      nbits += 8;
    }
    int code = static_cast<int>(bits & ((1u << size) - 1));
    bits >>= size;
    nbits -= size;
    if (code == clear) {
      size = minCode + 1;
      next = end + 1;
      old = -1;
      continue;
    }
    if (code == end) break;
    if (old == -1) {
      if (code >= clear) return false;
      out.push_back(static_cast<uint8_t>(code));
      first = static_cast<uint8_t>(code);
      old = code;
      continue;
    }
    int in_code = code, sp = 0;
    if (code > next) return false;
    // The code names the entry about to be made: the previous string plus that string's first
    // index. After literal 1, code 6 gives 1, 1. The extra index is stacked first so that it comes
    // out last.
    if (code == next) {
      stack[sp++] = first;
      code = old;
    }
    // Prefixes lead from the last index back to the first; the stack turns them round.
    while (code >= clear) {
      if (sp >= 4096) return false;
      stack[sp++] = suffix[code];
      code = prefix[code];
    }
    first = suffix[code];
    stack[sp++] = first;
    while (sp > 0 && out.size() < pixels) out.push_back(stack[--sp]);
    if (next < 4096) {
      prefix[next] = static_cast<uint16_t>(old);
      suffix[next] = first;
      ++next;
      // Codes widen as soon as the table fills their width, from 3 to 4 bits when next reaches 8.
      // At 12 bits the width stays, and a full table is used as it is until a clear.
      if (next == (1 << size) && size < 12) ++size;
    }
    old = in_code;
  }
  return true;
}

}  // namespace

// Frames and delays (seconds) of a GIF; empty when the data is no GIF or is damaged
// before the first frame.
std::vector<std::pair<std::shared_ptr<Image>, double>> decodeGif(const std::vector<uint8_t>& data) {
  std::vector<std::pair<std::shared_ptr<Image>, double>> frames;
  if (data.size() < 13 || std::memcmp(data.data(), "GIF8", 4) != 0) return frames;
  Reader r{data.data(), data.size()};
  r.skip(6);
  int W = r.u16(), H = r.u16();
  uint8_t flags = r.u8();
  uint8_t bgIndex = r.u8();
  r.u8();
  // Checked before the canvas is allocated: 2^26 pixels take 256 MiB at four bytes each.
  if (!r.ok || W <= 0 || H <= 0 || static_cast<int64_t>(W) * H > (int64_t{1} << 26)) return frames;
  std::vector<uint32_t> global;
  if (flags & 0x80) {
    int count = 2 << (flags & 7);
    for (int k = 0; k < count; ++k) {
      uint32_t c = 0xFF000000u | (r.u8() << 16);
      c |= r.u8() << 8;
      c |= r.u8();
      global.push_back(c);
    }
  }
  (void)bgIndex;
  std::vector<uint32_t> canvas(static_cast<size_t>(W) * H, 0), saved;
  double delay = 0.1;
  int transparent = -1, disposal = 0;
  while (r.ok) {
    uint8_t block = r.u8();
    if (!r.ok || block == 0x3B) break;
    if (block == 0x21) {
      uint8_t label = r.u8();
      if (label == 0xF9) {
        auto ext = r.blocks();
        if (ext.size() >= 4) {
          disposal = (ext[0] >> 2) & 7;
          int d = ext[1] | (ext[2] << 8);
          // Browsers treat very short delays as 0.1 s; so does the platform.
          delay = d <= 1 ? 0.1 : d / 100.0;
          transparent = (ext[0] & 1) ? ext[3] : -1;
        }
      } else {
        r.blocks();
      }
      continue;
    }
    if (block != 0x2C) break;
    int fx = r.u16(), fy = r.u16(), fw = r.u16(), fh = r.u16();
    uint8_t ff = r.u8();
    std::vector<uint32_t> local;
    if (ff & 0x80) {
      int count = 2 << (ff & 7);
      for (int k = 0; k < count; ++k) {
        uint32_t c = 0xFF000000u | (r.u8() << 16);
        c |= r.u8() << 8;
        c |= r.u8();
        local.push_back(c);
      }
    }
    int minCode = r.u8();
    auto lzw = r.blocks();
    // A cut inside the pixel data goes on with the whole sub-blocks read, so the last frame may be
    // only partly painted.
    if (!r.ok && lzw.empty()) break;
    const auto& pal = local.empty() ? global : local;
    std::vector<uint8_t> idx;
    if (fw <= 0 || fh <= 0 || !lzwDecode(lzw, minCode, static_cast<size_t>(fw) * fh, idx)) break;
    // Copied before the frame is painted, since disposal 3 brings back what was there before it.
    if (disposal == 3) saved = canvas;
    bool interlaced = ff & 0x40;
    std::vector<int> rows(fh);
    if (interlaced) {
      int k = 0;
      // Four passes: 8 rows are stored in the order 0, 4, 2, 6, 1, 3, 5, 7.
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < fh; y += (start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)) rows[k++] = y;
    } else {
      for (int y = 0; y < fh; ++y) rows[y] = y;
    }
    for (size_t k = 0; k < idx.size(); ++k) {
      int y = fy + rows[k / fw], x = fx + static_cast<int>(k % fw);
      if (x < 0 || y < 0 || x >= W || y >= H) continue;
      int c = idx[k];
      // A skipped pixel keeps what the canvas already holds, so earlier frames show through.
      if (c == transparent || c >= static_cast<int>(pal.size())) continue;
      canvas[static_cast<size_t>(y) * W + x] = pal[c];
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    unsigned char* base = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Copied row by row because cairo's stride may be wider than W * 4. Canvas pixels are opaque
    // or zero, so they already are the premultiplied values that ARGB32 holds.
    for (int y = 0; y < H; ++y) std::memcpy(base + static_cast<size_t>(y) * stride, &canvas[static_cast<size_t>(y) * W], W * 4);
    cairo_surface_mark_dirty(s);
    frames.push_back({std::make_shared<Image>(s, 1), delay});
    cairo_surface_destroy(s);
    // Disposal before the next frame.
    if (disposal == 2) {
      for (int y = std::max(0, fy); y < std::min(H, fy + fh); ++y)
        for (int x = std::max(0, fx); x < std::min(W, fx + fw); ++x) canvas[static_cast<size_t>(y) * W + x] = 0;
    } else if (disposal == 3 && !saved.empty()) {
      canvas = saved;
    }
    // A control extension applies to one image; the next image without its own gets these
    // defaults.
    transparent = -1;
    disposal = 0;
    delay = 0.1;
  }
  return frames;
}

}  // namespace cg::detail
