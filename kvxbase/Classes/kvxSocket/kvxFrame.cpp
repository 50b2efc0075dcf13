#include "kvxFrame.h"

#include "kvxLogFile.h"

#include <zlib.h>

#include <atomic>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxBodyCoder.h"
#include "kvxRC4Zlib.h"
#include "kvxWire.h"
#include "security/SecRandom.h"

namespace {

std::mutex g_limitsMutex;
kvxFrameLimits g_limits;

// Keys that never become field records of a 2013 frame.
constexpr const char* kSkip2013[] = {"ReqNo",         "Action",        "IntactToServer", "kvxIphoneReSend",
                                     "KVXREQUESTPARAM", "KVXREQUESTURL", "KVXREQUESTCRC",  "kvxhttpstring",
                                     "kvxtimeout",    "kvxshowprocess"};
constexpr const char* kSkip2016[] = {"kvxIphoneReSend", "KVXREQUESTPARAM", "KVXREQUESTURL", "KVXREQUESTCRC",
                                     "kvxhttpstring",   "kvxtimeout",      "kvxshowprocess", "Action"};

// Field names are ASCII; comparing them without ICU's full case folding keeps the writer
// cheap (a frame checks every key against a dozen names).
bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

template <size_t N>
bool skipped(const std::string& key, const char* const (&list)[N]) {
  for (const char* k : list)
    if (asciiEqualsIgnoreCase(key, k)) return true;
  return false;
}

// Exactly first, then without regard to case (the dictionary extensions' lookup).
const ns::Value* findKey(const ns::Dictionary& d, std::string_view key) {
  if (const ns::Value* v = d.find(key)) return v;
  for (const auto& [k, v] : d)
    if (asciiEqualsIgnoreCase(k, key)) return &v;
  return nullptr;
}

std::string textOf(const ns::Value* v) {
  if (!v || v->isNull()) return {};
  return v->stringValue();
}

// A text value as its UTF-8 bytes up to the first NUL, bytes as they are, others empty.
ns::Data valueBytes(const ns::Value& v) {
  if (v.isText()) {
    const std::string& s = v.text();
    size_t nul = s.find('\0');
    return kvxwire::textData(nul == std::string::npos ? std::string_view(s) : std::string_view(s).substr(0, nul));
  }
  if (v.isData()) return v.data();
  return {};
}

struct Common {
  uint16_t action = 0;
  bool resend = false;
  std::optional<double> timeout;
  bool showProcess = false;
};

Common readCommon(const ns::Dictionary& dict, std::string_view defaults) {
  Common c;
  std::string resend = textOf(findKey(dict, "kvxIphoneReSend"));
  c.resend = !resend.empty() && ns::textIntValue(resend) > 0;
  std::string action = textOf(findKey(dict, "Action"));
  if (action.empty()) action = ns::componentsSeparatedByString(defaults, "|").front();
  c.action = static_cast<uint16_t>(static_cast<uint32_t>(ns::textIntValue(action)));
  std::string timeout = textOf(findKey(dict, "kvxtimeout"));
  if (!timeout.empty()) c.timeout = ns::textDoubleValue(timeout);
  c.showProcess = ns::textIntValue(textOf(findKey(dict, "kvxshowprocess"))) == 1;
  return c;
}

// The value sent for one key, with the name rule applied ("($Name)" sends the field Name).
ns::Data fieldValue(ns::Dictionary& dict, const std::string& key, const ns::Value& value,
                    const std::vector<std::string>& defaults, size_t position) {
  ns::Value v = value;
  if (v.isNull()) v = ns::Value(position < defaults.size() ? defaults[position] : std::string());
  if (v.isText()) {
    const std::string& s = v.text();
    if (s.size() >= 3 && s.compare(0, 2, "($") == 0 && s.back() == ')') {
      std::string name = s.substr(2, s.size() - 3);
      if (const ns::Value* other = findKey(dict, name)) {
        ns::Value replaced = *other;
        dict.set(key, replaced);
        return valueBytes(replaced);
      }
    }
  }
  return valueBytes(v);
}

// Level-1 compression into a buffer of the body's own size; nullopt when it does not shrink.
std::optional<ns::Data> compress(const ns::Data& body) {
  if (body.size() < kvxCompressThreshold) return std::nullopt;
  ns::Data out(body.size());
  size_t outLen = out.size();
  if (!kvxZlibCompress(out.data(), &outLen, body.data(), body.size()) || outLen == 0) return std::nullopt;
  out.resize(outLen);
  return out;
}

std::optional<ns::Data> inflateExactly(const uint8_t* p, size_t n, uint64_t length) {
  ns::Data out(static_cast<size_t>(length));
  if (!kvxZlibUncompress(p, static_cast<int64_t>(n), out.data(), static_cast<int64_t>(length))) return std::nullopt;
  return out;
}

void putField2013(ns::Data& d, std::string_view key, const ns::Data& value) {
  kvxwire::putU16(d, static_cast<uint16_t>(key.size()));
  kvxwire::putBytes(d, key.data(), key.size());
  kvxwire::putU32(d, static_cast<uint32_t>(value.size()));
  kvxwire::putBytes(d, value.data(), value.size());
}

void putField2016(ns::Data& d, std::string_view key, const uint8_t* value, size_t n) {
  kvxwire::putU8(d, static_cast<uint8_t>(key.size()));
  kvxwire::putBytes(d, key.data(), key.size());
  kvxwire::putU32(d, static_cast<uint32_t>(n));
  kvxwire::putBytes(d, value, n);
}

uint32_t secureWord() {
  auto w = sec::randomWord();
  return w ? *w : 0;
}

}  // namespace

kvxFrameLimits kvxCurrentFrameLimits() {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  return g_limits;
}
void kvxSetFrameLimits(const kvxFrameLimits& limits) {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  g_limits = limits;
}
void kvxResetFrameLimits() { kvxSetFrameLimits(kvxFrameLimits{}); }

ns::Data JYData2013() { return ns::Data(kvxMagic2013.begin(), kvxMagic2013.end()); }
ns::Data JYData2016() { return ns::Data(kvxMagic2016.begin(), kvxMagic2016.end()); }
ns::Data JYHeadData2013() { return ns::Data{0xDD, 0x07, 0, 0, 0, 0}; }

uint32_t kvxCRC32(const uint8_t* p, size_t n) { return kvxCrc32(p, n); }

kvxBuiltFrame kvxBuild2013Frame(ns::Dictionary& dict, std::string_view defaults, const ns::Data& token,
                                uint64_t encodeType) {
  kvxBuiltFrame out;
  Common c = readCommon(dict, defaults);
  out.action = c.action;
  out.resend = c.resend;
  out.writeTimeOut = c.timeout;
  out.showProcess = c.showProcess;

  const ns::Value* rv = dict.find("ReqNo");
  if (!rv) rv = findKey(dict, "ReqNo");
  std::string reqno = textOf(rv);
  if (reqno.size() > 0xFFFF || token.size() > 0xFFFF) {
    out.error = "request number or token too long";
    return out;
  }

  ns::Data& f = out.frame;
  f.reserve(64 + reqno.size() + token.size());
  kvxwire::putBytes(f, kvxMagic2013.data(), 2);
  kvxwire::putU32(f, 0);
  kvxwire::putU16(f, c.action);
  kvxwire::putU16(f, 0);
  kvxwire::putU16(f, static_cast<uint16_t>(reqno.size()));
  kvxwire::putBytes(f, reqno.data(), reqno.size());
  kvxwire::putU16(f, static_cast<uint16_t>(token.size()));
  kvxwire::putBytes(f, token.data(), token.size());

  ns::Data body;
  std::vector<std::string> defs = ns::componentsSeparatedByString(defaults, "|");
  std::vector<std::string> keys = dict.keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    if (skipped(key, kSkip2013)) continue;
    ns::Value value = dict.get(key);
    putField2013(body, key, fieldValue(dict, key, value, defs, i));
  }
  out.fieldBytes = body.size();
  uint32_t uncompressed = 0;
  if (auto z = compress(body)) {
    uncompressed = static_cast<uint32_t>(body.size());
    body = std::move(*z);
    out.compressed = true;
  }
  kvxwire::putU32(f, uncompressed);
  ns::Data encoded = kvxencodeddata(body, static_cast<int>(encodeType));
  kvxwire::putBytes(f, encoded.data(), encoded.size());
  kvxwire::setU32(f, 2, static_cast<uint32_t>(f.size() - 6));
  out.ok = true;
  return out;
}

kvxBuiltFrame kvxBuild2016Frame(ns::Dictionary& dict, std::string_view defaults, const ns::Data& token,
                                const kvxSM4EncryptFn& encrypt, const kvxRandomWordFn& random) {
  kvxBuiltFrame out;
  Common c = readCommon(dict, defaults);
  out.action = c.action;
  out.resend = c.resend;
  out.writeTimeOut = c.timeout;
  out.showProcess = c.showProcess;

  ns::Data fields;
  if (!token.empty()) putField2016(fields, "IntactToServer", token.data(), token.size());
  std::vector<std::string> defs = ns::componentsSeparatedByString(defaults, "|");
  std::vector<std::string> keys = dict.keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    if (skipped(key, kSkip2016)) continue;
    if (key.size() > 255) {
      // The 2016 record has one byte for the key length.
      ns::logIf(0x02, "2016 frame: field key longer than 255 bytes left out");
      continue;
    }
    ns::Value value = dict.get(key);
    ns::Data v = fieldValue(dict, key, value, defs, i);
    putField2016(fields, key, v.data(), v.size());
  }
  out.fieldBytes = fields.size();

  ns::Data stream;
  uint8_t flag = 0;
  if (auto z = compress(fields)) {
    kvxwire::putU32(stream, static_cast<uint32_t>(fields.size()));
    kvxwire::putBytes(stream, z->data(), z->size());
    flag = 1;
    out.compressed = true;
  } else {
    stream = std::move(fields);
  }

  ns::Data head;
  kvxwire::putU32(head, random ? random() : secureWord());
  kvxwire::putU32(head, kvxCRC32(stream.data(), stream.size()));
  kvxwire::putU8(head, flag);
  size_t inHead = stream.size() < 22 ? stream.size() : 22;
  kvxwire::putBytes(head, stream.data(), inHead);

  std::optional<ns::Data> block = encrypt ? encrypt(head, c.action == 16 ? 1 : 0) : std::nullopt;
  if (!block || block->empty()) {
    out.error = "head block could not be encrypted";
    return out;
  }

  ns::Data& f = out.frame;
  f.reserve(8 + block->size() + stream.size());
  kvxwire::putBytes(f, kvxMagic2016.data(), 2);
  kvxwire::putU32(f, 0);
  kvxwire::putU16(f, c.action);
  kvxwire::putBytes(f, block->data(), block->size());
  if (stream.size() > 22) {
    size_t at = f.size();
    kvxwire::putBytes(f, stream.data() + 22, stream.size() - 22);
    kvxEncodeRC4InPlace(f.data() + at, stream.size() - 22, head.data(), head.size());
  }
  kvxwire::setU32(f, 2, static_cast<uint32_t>(f.size() - 6));
  out.ok = true;
  return out;
}

namespace {

// The head of a 2013 answer unit with its request number, no token and no body length,
// followed by the error fields: the request's receiver learns that its answer was lost.
ns::Data undecodableAnswer(uint16_t action, const uint8_t* reqno, size_t R) {
  ns::Data u;
  kvxwire::putU16(u, action);
  kvxwire::putU16(u, 0);
  kvxwire::putU16(u, static_cast<uint16_t>(R));
  kvxwire::putBytes(u, reqno, R);
  kvxwire::putU16(u, 0);
  kvxwire::putU32(u, 0);
  putField2013(u, "ErrorNo", kvxwire::textData(std::to_string(kvxUndecodableAnswerErrorNo)));
  putField2013(u, "ErrorMessage", kvxwire::textData(kvxUndecodableAnswerMessage));
  return u;
}

}  // namespace

kvxReadUnit kvxRead2013Unit(const uint8_t* unit, size_t n, uint64_t decodeType, const kvxFrameLimits& limits) {
  kvxReadUnit out;
  kvxwire::Reader r(unit, n);
  if (!r.has(6)) {
    out.reason = "unit shorter than its head";
    return out;
  }
  out.action = r.u16();
  r.skip(2);
  size_t R = r.u16();
  const uint8_t* reqno = r.ptr();
  r.skip(R);
  size_t T = r.u16();
  const uint8_t* token = r.ptr();
  r.skip(T);
  uint32_t L = r.u32();
  if (r.failed()) {
    out.reason = "unit shorter than its head";
    return out;
  }
  if (out.action == 46) {
    out.status = kvxUnitStatus::KeepAlive;
    return out;
  }
  if (L > limits.maxUncompressedLength) {
    out.status = kvxUnitStatus::Close;
    out.reason = "uncompressed length beyond the limit";
    return out;
  }
  size_t headLen = r.position();
  std::optional<ns::Data> body = kvxdecodeddata(r.ptr(), r.remaining(), static_cast<int>(decodeType));
  if (!body || body->empty()) {
    ns::logIf(0x02, "数据解密失败");
    out.status = kvxUnitStatus::Answer;
    out.errorAnswer = true;
    out.unit = undecodableAnswer(out.action, reqno, R);
    return out;
  }
  if (L != 0) {
    auto plain = inflateExactly(body->data(), body->size(), L);
    if (!plain) {
      ns::logIf(0x02, "数据解压失败");
      out.status = kvxUnitStatus::Answer;
      out.errorAnswer = true;
      out.unit = undecodableAnswer(out.action, reqno, R);
      return out;
    }
    body = std::move(plain);
  }
  if (T > 0) out.token = ns::Data(token, token + T);
  out.unit.reserve(headLen + body->size());
  out.unit.assign(unit, unit + headLen);
  out.unit.insert(out.unit.end(), body->begin(), body->end());
  out.status = kvxUnitStatus::Answer;
  return out;
}

kvxReadUnit kvxRead2016Unit(const uint8_t* unit, size_t n, const kvxSM4DecryptFn& decrypt,
                            const kvxFrameLimits& limits) {
  kvxReadUnit out;
  if (n < 3 || !decrypt) {
    out.reason = "unit shorter than its head";
    return out;
  }
  out.action = kvxwire::getU16(unit);
  size_t blockEnd = n < 34 ? n : 34;
  std::optional<ns::Data> head = decrypt(ns::Data(unit + 2, unit + blockEnd));
  if (!head || head->size() < 9) {
    out.reason = "head block does not decrypt";
    return out;
  }
  uint32_t crc = kvxwire::getU32(head->data() + 4);
  uint8_t flag = (*head)[8];
  ns::Data stream(head->begin() + 9, head->end());
  if (n > 34) {
    size_t at = stream.size();
    stream.insert(stream.end(), unit + 34, unit + n);
    kvxEncodeRC4InPlace(stream.data() + at, n - 34, head->data(), head->size());
  }
  if (kvxCRC32(stream.data(), stream.size()) != crc) {
    ns::logIf(0x08, "crc校验失败");
    out.reason = "CRC-32 mismatch";
    return out;
  }
  if (stream.empty()) {
    out.reason = "empty stream";
    return out;
  }
  if (flag == 1) {
    if (stream.size() < 4) {
      out.reason = "compressed stream without its length";
      return out;
    }
    uint32_t L = kvxwire::getU32(stream.data());
    if (L > limits.maxUncompressedLength) {
      out.status = kvxUnitStatus::Close;
      out.reason = "uncompressed length beyond the limit";
      return out;
    }
    auto plain = inflateExactly(stream.data() + 4, stream.size() - 4, L);
    if (!plain) {
      // The request number is inside the lost stream: the request ends by its time-out.
      ns::logIf(0x02, "数据解压失败");
      out.reason = "inflation failed";
      return out;
    }
    stream = std::move(*plain);
  }
  std::string digits = std::to_string(out.action);
  putField2016(stream, "Action", reinterpret_cast<const uint8_t*>(digits.data()), digits.size());
  out.unit = std::move(stream);
  out.status = kvxUnitStatus::Answer;
  return out;
}

void kvxEncodeRC4InPlace(uint8_t* data, size_t n, const uint8_t* key, size_t k) {
  if (k == 0 || n == 0) return;
  // The table holds 1..256; all indexes stay in 0..255 by masking (values are never negative).
  int S[256];
  for (int i = 0; i < 256; ++i) S[i] = i + 1;
  int j = 0;
  size_t ki = 0;
  for (int i = 0; i < 256; ++i) {
    j = (j + S[i] + key[ki]) & 255;
    if (++ki == k) ki = 0;
    std::swap(S[i], S[j]);
  }
  int i = 0;
  j = 0;
  for (size_t m = 0; m < n; ++m) {
    i = (i + 1) & 255;
    j = (j + S[i]) & 255;
    std::swap(S[i], S[j]);
    data[m] ^= static_cast<uint8_t>(S[(S[i] + S[j]) & 255] & 0xFF);
  }
}

ns::Data kvxEncodeRC4(const ns::Data& data, const ns::Data& key) {
  ns::Data out = data;
  kvxEncodeRC4InPlace(out.data(), out.size(), key.data(), key.size());
  return out;
}

// --- stream cutter ----------------------------------------------------------------------

void kvxFrameCutter::reset() {
  buf_.clear();
  head_ = 0;
  recelen_ = 0;
  receMax_ = 0;
}

void kvxFrameCutter::consume(size_t n) {
  head_ += n;
  if (head_ >= buf_.size()) {
    buf_.clear();
    head_ = 0;
  } else if (head_ > 65536 && head_ * 2 > buf_.size()) {
    buf_.erase(buf_.begin(), buf_.begin() + long(head_));
    head_ = 0;
  }
}

size_t kvxFrameCutter::searchForTermWithPreBuffering(const std::array<uint8_t, 2>& magic, bool* found,
                                                     uint64_t* datalen) {
  *found = false;
  *datalen = 0;
  size_t N = buffered();
  const uint8_t* p = buf_.data() + head_;
  if (N < 6) return 0;
  if (N == 6) {
    if (p[0] == magic[0] && p[1] == magic[1]) {
      *found = true;
      *datalen = kvxwire::getU32(p + 2);
    }
    return 0;
  }
  for (size_t i = 0; i + 7 <= N; ++i) {
    if (p[i] == magic[0] && p[i + 1] == magic[1]) {
      *found = true;
      *datalen = kvxwire::getU32(p + i + 2);
      return i + 6;
    }
  }
  consume(N - 5);
  return 0;
}

kvxFrameCutter::Result kvxFrameCutter::receive(const uint8_t* chunk, size_t n, const std::array<uint8_t, 2>& magic,
                                               const FrameFn& onFrame, uint64_t maxFrameLength) {
  if (n == 0) return Result::Ok;
  buf_.insert(buf_.end(), chunk, chunk + n);
  while (buffered() > 0) {
    if (recelen_ == 0) {
      bool found = false;
      uint64_t len = 0;
      size_t k = searchForTermWithPreBuffering(magic, &found, &len);
      if (k == 0) break;
      if (len > maxFrameLength) {
        reset();
        return Result::TooLong;
      }
      receMax_ = len;
      consume(k);
      recelen_ = std::min<uint64_t>(buffered(), receMax_);
      if (buffered() < receMax_) {
        recelen_ = buffered();
        break;
      }
    } else if (buffered() < receMax_) {
      recelen_ = buffered();
      break;
    }
    // Deliver one frame.
    size_t len = static_cast<size_t>(receMax_);
    const uint8_t* p = buf_.data() + head_;
    if (onFrame && !onFrame(p, len)) {
      reset();
      return Result::Stopped;
    }
    consume(len);
    recelen_ = 0;
    receMax_ = 0;
  }
  return Result::Ok;
}

// --- token table --------------------------------------------------------------------------

kvxChannelTokenTable& kvxChannelTokenTable::shared() {
  static kvxChannelTokenTable* table = new kvxChannelTokenTable();
  return *table;
}

ns::Data kvxChannelTokenTable::get(int32_t session) {
  std::lock_guard<std::mutex> lock(mutex_);
  const ns::Value* v = table_.find(std::to_string(session));
  return v ? v->data() : ns::Data();
}

void kvxChannelTokenTable::set(int32_t session, const ns::Data& token) {
  std::lock_guard<std::mutex> lock(mutex_);
  table_.set(std::to_string(session), token);
}

void kvxChannelTokenTable::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  table_.clear();
}

ns::Dictionary kvxMaskedRequestDump(const ns::Dictionary& dict) { return kvxMaskedDumpCopy(dict); }
