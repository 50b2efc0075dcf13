#pragma once
// Helpers shared by the tests of the SM2 arithmetic: hexadecimal text and byte strings, and
// numbers of the current arithmetic instance.
//
// On the test thread, over the one arithmetic instance.
//
//   kvxtest::Numbers num;                      // frees what it made
//   KvxBig* p = num(kvxSM2CurveHex[0]);        // with I/O base 16
//   EXPECT_EQ(kvxtest::hex(p).substr(0, 8), "fffffffe");
//   num.release();                             // before kvxBigCloseInstance()
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KvxBig.h"
#include "KvxBigInternal.h"

namespace kvxtest {

inline std::vector<uint8_t> unhex(const std::string& h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  }
  return out;
}

inline std::string tohex(const uint8_t* b, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}
inline std::string tohex(const std::vector<uint8_t>& b) { return tohex(b.data(), b.size()); }

// Signed lowercase hexadecimal text of x, read from its words (works while an error is stored).
inline std::string hex(const KvxBig* x) {
  uint32_t n = kvxbig::nlen(x);
  if (n == 0) return "0";
  char buf[16];
  std::string s = kvxbig::isNeg(x) ? "-" : "";
  snprintf(buf, sizeof buf, "%x", x->w[n - 1]);
  s += buf;
  for (uint32_t i = n - 1; i-- > 0;) {
    snprintf(buf, sizeof buf, "%08x", x->w[i]);
    s += buf;
  }
  return s;
}

// Numbers made by a test, freed at its end.
class Numbers {
 public:
  ~Numbers() {
    for (KvxBig* x : made_) kvxBigFree(x);
  }
  KvxBig* operator()(const char* text = "0") {
    KvxBig* x = kvxBigNew(0);
    made_.push_back(x);
    if (x && text) kvxBigFromText(x, text);
    return x;
  }
  void release() {
    for (KvxBig* x : made_) kvxBigFree(x);
    made_.clear();
  }

 private:
  std::vector<KvxBig*> made_;
};

}  // namespace kvxtest
