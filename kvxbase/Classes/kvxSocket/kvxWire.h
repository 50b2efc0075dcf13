#pragma once
// Little-endian reading and writing of frame fields. The reader never reads past its
// bytes: every read checks first, and a short read gives 0 and marks the reader failed.
//
// Pure functions and a reader over the caller's bytes: any thread.
//
//   ns::Data d;
//   kvxwire::putU16(d, 2013);
//   kvxwire::Reader r(d.data(), d.size());
//   uint16_t protocol = r.u16();
//   uint32_t more = r.u32();  // 0, and r.failed(): only two bytes were there
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace kvxwire {

inline ns::Data textData(std::string_view s) { return ns::Data(s.begin(), s.end()); }

inline void putU8(ns::Data& d, uint8_t v) { d.push_back(v); }
inline void putU16(ns::Data& d, uint16_t v) {
  d.push_back(uint8_t(v));
  d.push_back(uint8_t(v >> 8));
}
inline void putU32(ns::Data& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
}
inline void setU32(ns::Data& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (8 * i));
}
inline void putBytes(ns::Data& d, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  d.insert(d.end(), b, b + n);
}
inline uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t remaining() const { return n_ - pos_; }
  size_t position() const { return pos_; }
  bool has(size_t k) const { return remaining() >= k; }
  bool failed() const { return failed_; }
  const uint8_t* ptr() const { return p_ + pos_; }
  void skip(size_t k) {
    if (!has(k)) {
      failed_ = true;
      pos_ = n_;
    } else {
      pos_ += k;
    }
  }
  uint8_t peekU8() const { return has(1) ? p_[pos_] : 0; }
  uint16_t peekU16() const { return has(2) ? getU16(p_ + pos_) : 0; }
  uint8_t u8() {
    uint8_t v = peekU8();
    skip(1);
    return v;
  }
  uint16_t u16() {
    uint16_t v = peekU16();
    skip(2);
    return v;
  }
  uint32_t u32() {
    uint32_t v = has(4) ? getU32(p_ + pos_) : 0;
    skip(4);
    return v;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace kvxwire
