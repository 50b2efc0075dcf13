#include "SimFrame.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "security/SecRandom.h"

namespace kvxsim {

void putU16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t getU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

std::optional<Bytes> deflateFast(const Bytes& in) {
  if (in.empty()) return std::nullopt;
  Bytes out(in.size());
  uLongf len = static_cast<uLongf>(out.size());
  if (compress2(out.data(), &len, in.data(), static_cast<uLong>(in.size()), 1) != Z_OK || len == 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

std::optional<Bytes> inflateExact(const uint8_t* p, size_t n, size_t expected) {
  if (expected == 0 || n == 0) return std::nullopt;
  Bytes out(expected);
  uLongf len = static_cast<uLongf>(expected);
  uLong srcLen = static_cast<uLong>(n);
  int rc = uncompress2(out.data(), &len, p, &srcLen);
  if (rc != Z_OK || len != expected) return std::nullopt;
  return out;
}

Bytes fieldRecords2013(const Fields& fields) {
  Bytes b;
  for (const Field& f : fields) {
    size_t k = std::min<size_t>(f.key.size(), 0xFFFF);
    putU16(b, static_cast<uint16_t>(k));
    b.insert(b.end(), f.key.begin(), f.key.begin() + static_cast<std::ptrdiff_t>(k));
    putU32(b, static_cast<uint32_t>(f.value.size()));
    b.insert(b.end(), f.value.begin(), f.value.end());
  }
  return b;
}

std::optional<Bytes> fieldRecords2016(const Fields& fields) {
  Bytes b;
  for (const Field& f : fields) {
    if (f.key.size() > 255) return std::nullopt;
    b.push_back(static_cast<uint8_t>(f.key.size()));
    b.insert(b.end(), f.key.begin(), f.key.end());
    putU32(b, static_cast<uint32_t>(f.value.size()));
    b.insert(b.end(), f.value.begin(), f.value.end());
  }
  return b;
}

std::optional<Fields> parseRecords(const uint8_t* p, size_t n, bool wide, std::string* error) {
  Fields out;
  const size_t klen = wide ? 2 : 1;
  size_t at = 0;
  while (at < n) {
    if (n - at < klen + 4) {
      if (error) *error = "field record cut short at offset " + std::to_string(at);
      return std::nullopt;
    }
    size_t k = wide ? getU16(p + at) : p[at];
    if (n - at - klen - 4 < k) {
      if (error) *error = "field key runs past the body at offset " + std::to_string(at);
      return std::nullopt;
    }
    size_t v = getU32(p + at + klen + k);
    if (n - at - klen - 4 - k < v) {
      if (error) *error = "field value runs past the body at offset " + std::to_string(at);
      return std::nullopt;
    }
    Field f;
    f.key.assign(reinterpret_cast<const char*>(p + at + klen), k);
    const uint8_t* vp = p + at + klen + k + 4;
    f.value.assign(vp, vp + v);
    out.push_back(std::move(f));
    at += klen + 4 + k + v;
  }
  return out;
}

Bytes encode2013(uint16_t action, std::string_view reqno, const Bytes& token, const Fields& fields,
                 const CodecOptions& options) {
  Bytes body = fieldRecords2013(fields);
  uint32_t uncompressed = 0;
  if (options.compress && body.size() >= 513) {
    if (auto z = deflateFast(body)) {
      uncompressed = static_cast<uint32_t>(body.size());
      body = std::move(*z);
    }
  }
  Bytes encoded;
  if (!body.empty()) {
    auto e = encodeBody(body, options.encodeType, options.saltedBodies, options.ciphers, options.salt);
    if (!e) return {};
    encoded = std::move(*e);
  }
  size_t r = std::min<size_t>(reqno.size(), 0xFFFF);
  size_t t = std::min<size_t>(token.size(), 0xFFFF);
  Bytes f(kMagic2013, kMagic2013 + 2);
  putU32(f, 0);
  putU16(f, action);
  putU16(f, 0);
  putU16(f, static_cast<uint16_t>(r));
  f.insert(f.end(), reqno.begin(), reqno.begin() + static_cast<std::ptrdiff_t>(r));
  putU16(f, static_cast<uint16_t>(t));
  f.insert(f.end(), token.begin(), token.begin() + static_cast<std::ptrdiff_t>(t));
  putU32(f, uncompressed);
  f.insert(f.end(), encoded.begin(), encoded.end());
  uint32_t len = static_cast<uint32_t>(f.size() - kHeadLength);
  for (int i = 0; i < 4; ++i) f[2 + i] = static_cast<uint8_t>(len >> (8 * i));
  return f;
}

std::optional<Bytes> encode2016(uint16_t action, const Fields& fields, const Bytes& key,
                                const CodecOptions& options, std::optional<uint32_t> random) {
  if (key.size() != 32) return std::nullopt;
  auto records = fieldRecords2016(fields);
  if (!records) return std::nullopt;
  Bytes stream;
  uint8_t flag = 0;
  if (options.compress && records->size() >= 513) {
    if (auto z = deflateFast(*records)) {
      putU32(stream, static_cast<uint32_t>(records->size()));
      stream.insert(stream.end(), z->begin(), z->end());
      flag = 1;
    }
  }
  if (!flag) stream = std::move(*records);
  uint32_t word = 0;
  if (random) {
    word = *random;
  } else if (!sec::randomBytes(reinterpret_cast<uint8_t*>(&word), sizeof word)) {
    return std::nullopt;
  }
  Bytes head;
  putU32(head, word);
  putU32(head, crc32Of(stream.data(), stream.size()));
  head.push_back(flag);
  size_t inHead = std::min<size_t>(stream.size(), 22);
  head.insert(head.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(inHead));
  auto block = sm4Seal(key, head.data(), head.size());
  if (!block || block->empty()) return std::nullopt;
  Bytes f(kMagic2016, kMagic2016 + 2);
  putU32(f, 0);
  putU16(f, action);
  f.insert(f.end(), block->begin(), block->end());
  if (stream.size() > 22) {
    Bytes tail = rc4Variant(stream.data() + 22, stream.size() - 22, head.data(), head.size());
    f.insert(f.end(), tail.begin(), tail.end());
  }
  uint32_t len = static_cast<uint32_t>(f.size() - kHeadLength);
  for (int i = 0; i < 4; ++i) f[2 + i] = static_cast<uint8_t>(len >> (8 * i));
  return f;
}

Bytes emptyFrame(FrameKind kind) { return headOnly(kind, 0); }

Bytes headOnly(FrameKind kind, uint32_t length) {
  const uint8_t* m = kind == FrameKind::F2013 ? kMagic2013 : kMagic2016;
  Bytes f(m, m + 2);
  putU32(f, length);
  return f;
}

namespace {

void simFrameSetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<Message> decode2013(const uint8_t* unit, size_t n, const CodecOptions& options,
                                  std::string* error) {
  Message m;
  m.kind = FrameKind::F2013;
  if (n == 0) {
    m.empty = true;
    return m;
  }
  if (n < 6) return simFrameSetError(error, "2013 head cut short"), std::nullopt;
  m.action = getU16(unit);
  size_t r = getU16(unit + 4);
  if (n < 6 + r + 2) return simFrameSetError(error, "2013 request number runs past the frame"), std::nullopt;
  m.reqno.assign(reinterpret_cast<const char*>(unit + 6), r);
  size_t t = getU16(unit + 6 + r);
  if (n < 8 + r + t + 4) return simFrameSetError(error, "2013 token runs past the frame"), std::nullopt;
  m.token.assign(unit + 8 + r, unit + 8 + r + t);
  m.uncompressedLength = getU32(unit + 8 + r + t);
  const uint8_t* body = unit + 12 + r + t;
  size_t bodyLen = n - 12 - r - t;
  if (m.uncompressedLength > options.maxInflated)
    return simFrameSetError(error, "2013 uncompressed length " + std::to_string(m.uncompressedLength) +
                               " above the limit"),
           std::nullopt;
  Bytes plain;
  if (bodyLen > 0) {
    std::string why;
    auto decoded = decodeBody(body, bodyLen, options.encodeType, options.saltedBodies, options.ciphers, &why);
    if (!decoded) return simFrameSetError(error, "2013 body does not decode: " + why), std::nullopt;
    plain = std::move(*decoded);
  }
  if (m.uncompressedLength != 0) {
    m.compressed = true;
    auto inflated = inflateExact(plain.data(), plain.size(), m.uncompressedLength);
    if (!inflated) return simFrameSetError(error, "2013 body does not inflate to its length"), std::nullopt;
    plain = std::move(*inflated);
  }
  auto fields = parseRecords(plain.data(), plain.size(), true, error);
  if (!fields) return std::nullopt;
  m.fields = std::move(*fields);
  return m;
}

std::optional<Message> decode2016(const uint8_t* unit, size_t n, const Bytes& key,
                                  const CodecOptions& options, std::string* error) {
  Message m;
  m.kind = FrameKind::F2016;
  if (n == 0) {
    m.empty = true;
    return m;
  }
  if (key.size() != 32) return simFrameSetError(error, "no 2016 key"), std::nullopt;
  if (n < 2 + 16) return simFrameSetError(error, "2016 head block cut short"), std::nullopt;
  m.action = getU16(unit);
  size_t blockLen = std::min<size_t>(n - 2, 32);
  if (blockLen != 16 && blockLen != 32)
    return simFrameSetError(error, "2016 head block of " + std::to_string(blockLen) + " bytes"),
           std::nullopt;
  auto head = sm4Open(key, unit + 2, blockLen);
  if (!head || head->size() < 9 || head->size() > 31)
    return simFrameSetError(error, "2016 head block does not decrypt"), std::nullopt;
  uint32_t crc = getU32(head->data() + 4);
  uint8_t flag = (*head)[8];
  if (flag > 1) return simFrameSetError(error, "2016 compression flag " + std::to_string(flag)), std::nullopt;
  Bytes stream(head->begin() + 9, head->end());
  if (n > 34) {
    if (stream.size() != 22)
      return simFrameSetError(error, "2016 tail behind a head of fewer than 22 stream bytes"), std::nullopt;
    Bytes tail = rc4Variant(unit + 34, n - 34, head->data(), head->size());
    stream.insert(stream.end(), tail.begin(), tail.end());
  }
  if (crc32Of(stream.data(), stream.size()) != crc)
    return simFrameSetError(error, "2016 CRC-32 mismatch"), std::nullopt;
  Bytes plain;
  if (flag == 1) {
    m.compressed = true;
    if (stream.size() < 4) return simFrameSetError(error, "2016 compressed stream cut short"), std::nullopt;
    m.uncompressedLength = getU32(stream.data());
    if (m.uncompressedLength > options.maxInflated)
      return simFrameSetError(error, "2016 uncompressed length above the limit"), std::nullopt;
    auto inflated = inflateExact(stream.data() + 4, stream.size() - 4, m.uncompressedLength);
    if (!inflated) return simFrameSetError(error, "2016 stream does not inflate to its length"), std::nullopt;
    plain = std::move(*inflated);
  } else {
    plain = std::move(stream);
  }
  auto fields = parseRecords(plain.data(), plain.size(), false, error);
  if (!fields) return std::nullopt;
  m.fields = std::move(*fields);
  return m;
}

namespace {
constexpr size_t kKeptRoom = 256 * 1024;
}  // namespace

FrameReader::Status FrameReader::next(Cut& out, std::string* error) {
  if (broken_) return Status::Error;
  auto isMagic = [](const uint8_t* p) {
    return (p[0] == kMagic2013[0] && p[1] == kMagic2013[1]) ||
           (p[0] == kMagic2016[0] && p[1] == kMagic2016[1]);
  };
  size_t n = buf_.size() - start_;
  size_t p = 0;
  while (p + 1 < n && !isMagic(buf_.data() + start_ + p)) ++p;
  if (p + 1 >= n) {
    // No magic: everything but a last byte that may begin one is junk.
    size_t drop = n > 0 && (buf_.back() == kMagic2013[0] || buf_.back() == kMagic2016[0]) ? n - 1 : n;
    junk_ += drop;
    start_ += drop;
  } else {
    junk_ += p;
    start_ += p;
  }
  n = buf_.size() - start_;
  if (start_ > 65536 && start_ * 2 > buf_.size()) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
    if (buf_.capacity() > kKeptRoom && buf_.size() * 4 < buf_.capacity()) buf_.shrink_to_fit();
  }
  if (n < kHeadLength) return Status::NeedMore;
  const uint8_t* h = buf_.data() + start_;
  uint32_t len = getU32(h + 2);
  if (len > maxFrame_) {
    broken_ = true;
    simFrameSetError(error, "frame length " + std::to_string(len) + " above the limit " +
                        std::to_string(maxFrame_));
    return Status::Error;
  }
  if (n < kHeadLength + len) return Status::NeedMore;
  out.kind = h[0] == kMagic2013[0] ? FrameKind::F2013 : FrameKind::F2016;
  out.whole.assign(h, h + kHeadLength + len);
  out.unit.assign(h + kHeadLength, h + kHeadLength + len);
  start_ += kHeadLength + len;
  if (start_ == buf_.size()) {
    // A large frame's room goes with it: a connection that stays open keeps only what it uses.
    if (buf_.capacity() > kKeptRoom) Bytes().swap(buf_);
    else buf_.clear();
    start_ = 0;
  }
  return Status::Frame;
}

Bytes FrameReader::takeAll() {
  Bytes rest(buf_.begin() + static_cast<std::ptrdiff_t>(start_), buf_.end());
  buf_.clear();
  start_ = 0;
  return rest;
}

Bytes valueBytes(const ns::Value& v) {
  if (auto t = v.ifText()) return Bytes(t->begin(), t->end());
  if (auto d = v.ifData()) return *d;
  if (v.isNumber()) {
    std::string s = v.description();
    return Bytes(s.begin(), s.end());
  }
  if (auto rows = v.ifArray()) {
    std::string s;
    for (const ns::Value& row : *rows) {
      if (auto cells = row.ifArray()) {
        for (const ns::Value& c : *cells) {
          s += c.stringValue();
          s += '|';
        }
      } else {
        s += row.stringValue();
      }
      s += "\r\n";
    }
    return Bytes(s.begin(), s.end());
  }
  return {};
}

Fields fieldsOf(const ns::Dictionary& d) {
  Fields out;
  out.reserve(d.size());
  for (const auto& [k, v] : d) out.push_back({k, valueBytes(v)});
  return out;
}

ns::Dictionary dictionaryOf(const Fields& fields) {
  ns::Dictionary d;
  for (const Field& f : fields) d.set(f.key, std::string(f.value.begin(), f.value.end()));
  return d;
}

}  // namespace kvxsim
