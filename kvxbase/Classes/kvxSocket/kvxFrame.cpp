#include "kvxFrame.h"

#include "kvxLogFile.h"

#include <zlib.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <forward_list>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxBodyCoder.h"
#include "kvxRC4Zlib.h"
#include "kvxWire.h"
#include "security/SecRandom.h"

namespace {

// Read for every frame: two words read without a lock (a reader racing a change may see one
// limit old and the other new, each a limit that was set).
std::mutex g_limitsMutex;
std::atomic<uint64_t> g_maxFrameLength{kvxFrameLimits{}.maxFrameLength};
std::atomic<uint64_t> g_maxUncompressedLength{kvxFrameLimits{}.maxUncompressedLength};

// Keys that never become field records of a 2013 frame.
constexpr std::string_view kSkip2013[] = {"ReqNo",           "Action",        "IntactToServer", "kvxIphoneReSend",
                                          "KVXREQUESTPARAM", "KVXREQUESTURL", "KVXREQUESTCRC",  "kvxhttpstring",
                                          "kvxtimeout",      "kvxshowprocess"};
constexpr std::string_view kSkip2016[] = {"kvxIphoneReSend", "KVXREQUESTPARAM", "KVXREQUESTURL",  "KVXREQUESTCRC",
                                          "kvxhttpstring",   "kvxtimeout",      "kvxshowprocess", "Action"};

// Field names are ASCII; comparing them without ICU's full case folding keeps the writer
// cheap (a frame checks every key against a dozen names).
bool asciiFoldedEqual(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}
// The length test inline: most keys differ from each name in length.
inline bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && asciiFoldedEqual(a, b);
}

template <size_t N>
bool skipped(const std::string& key, const std::string_view (&list)[N]) {
  for (std::string_view k : list)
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

// A text value as its UTF-8 bytes up to the first NUL, bytes as they are, others empty; a
// view of the value itself.
std::string_view valueView(const ns::Value& v) {
  if (const std::string* s = v.ifText()) {
    size_t nul = s->find('\0');
    return nul == std::string::npos ? std::string_view(*s) : std::string_view(*s).substr(0, nul);
  }
  if (const ns::Data* d = v.ifData()) return {reinterpret_cast<const char*>(d->data()), d->size()};
  return {};
}

struct Common {
  uint16_t action = 0;
  bool resend = false;
  std::optional<double> timeout;
  bool showProcess = false;
};

Common readCommon(const ns::Dictionary& dict, std::string_view defaults) {
  // The four keys found in one pass, each as findKey finds it: the exact key, else the
  // first that differs only in case.
  constexpr std::string_view names[] = {"kvxIphoneReSend", "Action", "kvxtimeout", "kvxshowprocess"};
  const ns::Value* exact[4] = {};
  const ns::Value* folded[4] = {};
  for (const auto& [k, v] : dict) {
    for (size_t i = 0; i < 4; ++i) {
      if (k == names[i]) {
        exact[i] = &v;
      } else if (!folded[i] && asciiEqualsIgnoreCase(k, names[i])) {
        folded[i] = &v;
      }
    }
  }
  // Each value as textOf gives it: a text value viewed where it is, others made into text.
  std::string made[4];
  auto text = [&](size_t i) -> std::string_view {
    const ns::Value* v = exact[i] ? exact[i] : folded[i];
    if (!v || v->isNull()) return {};
    if (const std::string* s = v->ifText()) return *s;
    return made[i] = v->stringValue();
  };
  Common c;
  std::string_view resend = text(0);
  c.resend = !resend.empty() && ns::textIntValue(resend) > 0;
  std::string_view action = text(1);
  std::string fromDefaults;
  if (action.empty()) action = fromDefaults = ns::componentsSeparatedByString(defaults, "|").front();
  c.action = static_cast<uint16_t>(static_cast<uint32_t>(ns::textIntValue(action)));
  std::string_view timeout = text(2);
  if (!timeout.empty()) c.timeout = ns::textDoubleValue(timeout);
  c.showProcess = ns::textIntValue(text(3)) == 1;
  return c;
}

// One field record to write: views of the key and of the bytes sent.
struct Field {
  std::string_view key;
  std::string_view value;
};

// The calling thread's working memory for frames, kept between them and found once per frame:
// a thread-local object of a shared library is a call to find (two for one that is destroyed
// with the thread, its guard and itself), and inlined the compiler would find it again after
// each call out rather than keep its address.
struct ThreadMemory {
  std::vector<Field> fields;  // views of a request's fields
  ns::Data kept[2];           // streams on their way through zlib (Scratch)
  ns::Data head;              // the 2016 head block's input
  ns::Data decoded;           // a deciphered body on its way into the inflater
};
__attribute__((noinline)) ThreadMemory* makeThreadMemory() {
  thread_local ThreadMemory m;  // destroyed when the thread ends
  return &m;
}
__attribute__((noinline)) ThreadMemory& threadMemory() {
  thread_local ThreadMemory* m = nullptr;  // nothing to destroy: no guard
  if (__builtin_expect(m == nullptr, 0)) m = makeThreadMemory();
  return *m;
}

// The list of field views, emptied for each frame: the views are used up before the builder
// calls out (cipher, random word), so one list serves every frame.
std::vector<Field>& fieldScratch(ThreadMemory& m) {
  if (m.fields.capacity() > 256) std::vector<Field>().swap(m.fields);
  m.fields.clear();
  return m.fields;
}

// Appends the fields of a request in the dictionary's order, without the skipped keys, with
// the name rule applied ("($Name)" sends the field Name and stores it under the field's own
// key). The values are views of the dictionary's own values (a replaced value is viewed where it
// is stored), or of spare for the defaults text that stands in for a null value.
template <size_t N>
void collectFields(ns::Dictionary& dict, std::string_view defaults, const std::string_view (&skip)[N],
                   std::forward_list<std::string>& spare, bool keyLimit255, std::vector<Field>& fields) {
  fields.reserve(fields.size() + dict.size());
  std::optional<std::vector<std::string>> defs;
  size_t position = 0;
  for (auto it = dict.begin(); it != dict.end(); ++it, ++position) {
    const std::string& key = it->first;
    if (skipped(key, skip)) continue;
    if (keyLimit255 && key.size() > 255) {
      // The 2016 record has one byte for the key length.
      ns::logIf(kvxLogBitError, "2016 frame: field key longer than 255 bytes left out");
      continue;
    }
    const std::string* text = it->second.ifText();
    std::string_view value;
    if (it->second.isNull()) {
      if (!defs) defs = ns::componentsSeparatedByString(defaults, "|");
      text = &spare.emplace_front(position < defs->size() ? (*defs)[position] : std::string());
      value = *text;
    } else {
      value = valueView(it->second);
    }
    if (text && text->size() >= 3 && text->compare(0, 2, "($") == 0 && text->back() == ')') {
      std::string name = text->substr(2, text->size() - 3);
      if (const ns::Value* other = findKey(dict, name)) {
        ns::Value replaced = *other;
        // Setting a present key replaces its value in place: the iterator stays valid.
        dict.set(key, std::move(replaced));
        value = valueView(it->second);
      }
    }
    fields.push_back(Field{key, value});
  }
}

size_t fieldsLength(const std::vector<Field>& fields, size_t keyWidth) {
  size_t n = 0;
  for (const Field& f : fields) n += keyWidth + f.key.size() + 4 + f.value.size();
  return n;
}

// Writes one record at p (room for keyWidth + key + 4 + n bytes); keyWidth 2 (2013) or 1
// (2016). Returns the end.
uint8_t* writeRecord(uint8_t* p, std::string_view key, const void* value, size_t n, size_t keyWidth) {
  p[0] = static_cast<uint8_t>(key.size());
  if (keyWidth == 2) p[1] = static_cast<uint8_t>(key.size() >> 8);
  p += keyWidth;
  std::memcpy(p, key.data(), key.size());
  p += key.size();
  const uint32_t v = static_cast<uint32_t>(n);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  p += 4;
  if (n) std::memcpy(p, value, n);
  return p + n;
}

// Writes the records at p (room for fieldsLength bytes).
uint8_t* writeFields(uint8_t* p, const std::vector<Field>& fields, size_t keyWidth) {
  for (const Field& f : fields) p = writeRecord(p, f.key, f.value.data(), f.value.size(), keyWidth);
  return p;
}

// Appends the records to d, growing it once.
void appendFields(ns::Data& d, const std::vector<Field>& fields, size_t keyWidth, size_t length) {
  const size_t at = d.size();
  d.resize(at + length);
  writeFields(d.data() + at, fields, keyWidth);
}

// Working memory of the calling thread for bodies on their way through zlib: kept between
// frames up to kKeep bytes (grown, never zeroed again), beyond that made for the one frame.
class Scratch {
 public:
  Scratch(ns::Data& k, size_t n) {
    if (n > kKeep) {
      own_.resize(n);
      p_ = own_.data();
      return;
    }
    if (k.size() < n) k.resize(std::max(n, size_t{4096}));
    p_ = k.data();
  }
  uint8_t* data() { return p_; }

 private:
  static constexpr size_t kKeep = 1u << 20;
  ns::Data own_;
  uint8_t* p_ = nullptr;
};

// Level-1 compression of n bytes into out (room n): the compressed length, 0 when it does
// not shrink or the body is below the threshold.
size_t compressInto(const uint8_t* in, size_t n, uint8_t* out) {
  if (n < kvxCompressThreshold) return 0;
  size_t outLen = n;
  if (!kvxZlibCompress(out, &outLen, in, n)) return 0;
  return outLen;
}

void putField2013(ns::Data& d, std::string_view key, const ns::Data& value) {
  kvxwire::putU16(d, static_cast<uint16_t>(key.size()));
  kvxwire::putBytes(d, key.data(), key.size());
  kvxwire::putU32(d, static_cast<uint32_t>(value.size()));
  kvxwire::putBytes(d, value.data(), value.size());
}

// One 2016 record appended, the data grown once.
void putField2016(ns::Data& d, std::string_view key, const uint8_t* value, size_t n) {
  const size_t at = d.size();
  d.resize(at + 1 + key.size() + 4 + n);
  writeRecord(d.data() + at, key, value, n, 1);
}

// The RC4 variant from in to out (the same or apart): the 2016 tail is enciphered on its way
// into the frame and deciphered on its way into the stream, without a copy first.
void rc4Variant(const uint8_t* in, uint8_t* out, size_t n, const uint8_t* key, size_t k);

// The head block's input, kept between frames (the cipher takes a whole ns::Data).
ns::Data& headScratch(ThreadMemory& m) {
  m.head.clear();
  return m.head;
}

uint32_t secureWord() {
  auto w = sec::randomWord();
  return w ? *w : 0;
}

}  // namespace

kvxFrameLimits kvxCurrentFrameLimits() {
  kvxFrameLimits l;
  l.maxFrameLength = g_maxFrameLength.load(std::memory_order_acquire);
  l.maxUncompressedLength = g_maxUncompressedLength.load(std::memory_order_acquire);
  return l;
}
void kvxSetFrameLimits(const kvxFrameLimits& limits) {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  g_maxFrameLength.store(limits.maxFrameLength, std::memory_order_release);
  g_maxUncompressedLength.store(limits.maxUncompressedLength, std::memory_order_release);
}
void kvxResetFrameLimits() { kvxSetFrameLimits(kvxFrameLimits{}); }

ns::Data JYData2013() { return ns::Data(kvxMagic2013.begin(), kvxMagic2013.end()); }
ns::Data JYData2016() { return ns::Data(kvxMagic2016.begin(), kvxMagic2016.end()); }
ns::Data JYHeadData2013() { return ns::Data{0xDD, 0x07, 0, 0, 0, 0}; }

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

  std::forward_list<std::string> spare;
  ThreadMemory& memory = threadMemory();
  std::vector<Field>& fields = fieldScratch(memory);
  collectFields(dict, defaults, kSkip2013, spare, false, fields);
  const size_t bodyLen = fieldsLength(fields, 2);
  out.fieldBytes = bodyLen;
  const int type = static_cast<int>(encodeType);
  const bool salted = kvxBodyIsSalted();

  ns::Data& f = out.frame;
  // A body that stays uncompressed is known to the byte; a compressed one only afterwards.
  const size_t headRoom = 18 + reqno.size() + token.size();
  f.reserve(headRoom + (bodyLen < kvxCompressThreshold ? kvxBodyPrefixLength(salted) + bodyLen + 3 : 0));
  kvxwire::putBytes(f, kvxMagic2013.data(), 2);
  kvxwire::putU32(f, 0);
  kvxwire::putU16(f, c.action);
  kvxwire::putU16(f, 0);
  kvxwire::putU16(f, static_cast<uint16_t>(reqno.size()));
  kvxwire::putBytes(f, reqno.data(), reqno.size());
  kvxwire::putU16(f, static_cast<uint16_t>(token.size()));
  kvxwire::putBytes(f, token.data(), token.size());

  if (!kvxBodyCodesInPlace(type)) {
    // SM4 bodies change length: built apart and encoded by the general form.
    ns::Data body;
    appendFields(body, fields, 2, bodyLen);
    uint32_t uncompressed = 0;
    ns::Data z(body.size());
    if (size_t zn = compressInto(body.data(), body.size(), z.data())) {
      uncompressed = static_cast<uint32_t>(body.size());
      z.resize(zn);
      body = std::move(z);
      out.compressed = true;
    }
    kvxwire::putU32(f, uncompressed);
    ns::Data encoded = kvxencodeddata(body, type);
    kvxwire::putBytes(f, encoded.data(), encoded.size());
  } else {
    // The body is built where it is sent and enciphered there: one buffer, sized once.
    const size_t prefix = kvxBodyPrefixLength(salted);
    const size_t headLen = f.size() + 4;
    std::optional<Scratch> plain;
    size_t zn = 0;
    if (bodyLen >= kvxCompressThreshold) {
      plain.emplace(memory.kept[0], bodyLen);
      writeFields(plain->data(), fields, 2);
      Scratch z(memory.kept[1], bodyLen);
      zn = compressInto(plain->data(), bodyLen, z.data());
      if (zn) {
        f.reserve(headLen + prefix + zn + 3);
        kvxwire::putU32(f, static_cast<uint32_t>(bodyLen));
        f.resize(headLen + prefix);
        kvxwire::putBytes(f, z.data(), zn);
        out.compressed = true;
      }
    }
    if (!zn) {
      f.reserve(headLen + prefix + bodyLen + 3);
      kvxwire::putU32(f, 0);
      f.resize(headLen + prefix);
      if (plain)
        kvxwire::putBytes(f, plain->data(), bodyLen);
      else
        appendFields(f, fields, 2, bodyLen);
    }
    kvxencodeddataInPlace(f, headLen + prefix, type, salted);
  }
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

  std::forward_list<std::string> spare;
  ThreadMemory& memory = threadMemory();
  std::vector<Field>& fields = fieldScratch(memory);
  fields.reserve(dict.size() + 1);
  if (!token.empty())
    fields.push_back(Field{"IntactToServer", {reinterpret_cast<const char*>(token.data()), token.size()}});
  collectFields(dict, defaults, kSkip2016, spare, true, fields);
  const size_t fieldsLen = fieldsLength(fields, 1);
  out.fieldBytes = fieldsLen;

  // The stream (the field bytes, or their length and the compressed bytes) is made in the
  // thread's working memory: its CRC and first bytes go into the head before the tail is sent.
  Scratch plain(memory.kept[0], fieldsLen);
  writeFields(plain.data(), fields, 1);
  Scratch packed(memory.kept[1], fieldsLen + 4);
  const uint8_t* stream = plain.data();
  size_t streamLen = fieldsLen;
  uint8_t flag = 0;
  if (size_t zn = compressInto(plain.data(), fieldsLen, packed.data() + 4)) {
    for (int i = 0; i < 4; ++i) packed.data()[i] = static_cast<uint8_t>(fieldsLen >> (8 * i));
    stream = packed.data();
    streamLen = zn + 4;
    flag = 1;
    out.compressed = true;
  }

  // The head is the tail's key as well; the caller's cipher must not build a frame itself
  // (as with the stream's working memory above).
  ns::Data& head = headScratch(memory);
  kvxwire::putU32(head, random ? random() : secureWord());
  kvxwire::putU32(head, kvxCRC32(stream, streamLen));
  kvxwire::putU8(head, flag);
  size_t inHead = streamLen < 22 ? streamLen : 22;
  kvxwire::putBytes(head, stream, inHead);

  std::optional<ns::Data> block = encrypt ? encrypt(head, c.action == 16 ? 1 : 0) : std::nullopt;
  if (!block || block->empty()) {
    out.error = "head block could not be encrypted";
    return out;
  }

  ns::Data& f = out.frame;
  const size_t tail = streamLen > 22 ? streamLen - 22 : 0;
  f.resize(8 + block->size() + tail);
  uint8_t* p = f.data();
  std::memcpy(p, kvxMagic2016.data(), 2);
  kvxwire::setU32(f, 2, static_cast<uint32_t>(f.size() - 6));
  p[6] = static_cast<uint8_t>(c.action);
  p[7] = static_cast<uint8_t>(c.action >> 8);
  std::memcpy(p + 8, block->data(), block->size());
  if (tail) rc4Variant(stream + 22, p + 8 + block->size(), tail, head.data(), head.size());
  out.ok = true;
  return out;
}

namespace {

// The deciphered body of a compressed answer on its way into the inflater: per thread,
// kept between frames (cleared, not freed) unless it grew beyond a megabyte.
ns::Data& decodedScratch(ThreadMemory& m) {
  if (m.decoded.capacity() > (1u << 20)) ns::Data().swap(m.decoded);
  return m.decoded;
}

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
  // The head's token is the channel's whatever becomes of the body.
  if (T > 0) out.token = ns::Data(token, token + T);
  if (L > limits.maxUncompressedLength) {
    out.status = kvxUnitStatus::Close;
    out.reason = "uncompressed length beyond the limit";
    return out;
  }
  const size_t headLen = r.position();
  const int type = static_cast<int>(decodeType);
  auto fail = [&](const char* why) {
    ns::logIf(kvxLogBitError, why);
    out.status = kvxUnitStatus::Answer;
    out.errorAnswer = true;
    out.unit = undecodableAnswer(out.action, reqno, R);
    return out;
  };
  if (L == 0) {
    // The answer unit is the head followed by the plain body, deciphered where it stays.
    out.unit.reserve(headLen + r.remaining());
    out.unit.assign(unit, unit + headLen);
    if (!kvxdecodeddataAppend(r.ptr(), r.remaining(), type, out.unit)) return fail("数据解密失败");
  } else {
    ns::Data& z = decodedScratch(threadMemory());
    z.clear();
    if (!kvxdecodeddataAppend(r.ptr(), r.remaining(), type, z)) return fail("数据解密失败");
    out.unit.resize(headLen + L);
    std::memcpy(out.unit.data(), unit, headLen);
    if (!kvxZlibUncompress(z.data(), static_cast<int64_t>(z.size()), out.unit.data() + headLen, L))
      return fail("数据解压失败");
  }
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
  ThreadMemory& memory = threadMemory();
  ns::Data& block = headScratch(memory);
  block.assign(unit + 2, unit + blockEnd);
  std::optional<ns::Data> head = decrypt(block);
  if (!head || head->size() < 9) {
    out.reason = "head block does not decrypt";
    return out;
  }
  uint32_t crc = kvxwire::getU32(head->data() + 4);
  uint8_t flag = (*head)[8];
  // An uncompressed stream is the answer unit itself; a compressed one is inflated into it.
  ns::Data& stream = flag == 1 ? decodedScratch(memory) : out.unit;
  stream.clear();
  const size_t tail = n > 34 ? n - 34 : 0;
  const size_t inHead = head->size() - 9;
  stream.reserve(inHead + tail + 16);
  stream.resize(inHead + tail);
  std::memcpy(stream.data(), head->data() + 9, inHead);
  if (tail) rc4Variant(unit + 34, stream.data() + inHead, tail, head->data(), head->size());
  // Every return gives out itself (built where the caller receives it, never copied).
  auto drop = [&](const char* why) {
    out.unit.clear();
    out.reason = why;
  };
  if (kvxCRC32(stream.data(), stream.size()) != crc) {
    ns::logIf(kvxLogBitTrace, "crc校验失败");
    drop("CRC-32 mismatch");
    return out;
  }
  if (stream.empty()) {
    drop("empty stream");
    return out;
  }
  if (flag == 1) {
    if (stream.size() < 4) {
      drop("compressed stream without its length");
      return out;
    }
    uint32_t L = kvxwire::getU32(stream.data());
    if (L > limits.maxUncompressedLength) {
      out.status = kvxUnitStatus::Close;
      out.reason = "uncompressed length beyond the limit";
      return out;
    }
    out.unit.reserve(size_t{L} + 16);
    out.unit.resize(L);
    if (!kvxZlibUncompress(stream.data() + 4, static_cast<int64_t>(stream.size() - 4), out.unit.data(), L)) {
      // The request number is inside the lost stream: the request ends by its time-out.
      ns::logIf(kvxLogBitError, "数据解压失败");
      drop("inflation failed");
      return out;
    }
  }
  char digits[8];
  const size_t nd = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, out.action).ptr - digits);
  putField2016(out.unit, "Action", reinterpret_cast<const uint8_t*>(digits), nd);
  out.status = kvxUnitStatus::Answer;
  return out;
}

namespace {

void rc4Variant(const uint8_t* in, uint8_t* out, size_t n, const uint8_t* key, size_t k) {
  if (k == 0 || n == 0) {
    if (n && in != out) std::memmove(out, in, n);
    return;
  }
  // The table holds 1..256; all indexes stay in 0..255 by masking (values are never negative).
  // Each step reads the entry the next step starts from before storing its own swap, and keeps
  // the swapped value when the swap wrote that entry: the chain through j waits on one load
  // less a step (about a fifth of the time, keyed and streamed alike).
  uint32_t S[257];
  for (uint32_t i = 0; i < 256; ++i) S[i] = i + 1;
  S[256] = 0;  // read (and not used) after the last step of the key
  uint32_t j = 0;
  size_t ki = 0;
  uint32_t a = S[0];
  for (uint32_t i = 0; i < 256; ++i) {
    j = (j + a + key[ki]) & 255;
    if (++ki == k) ki = 0;
    const uint32_t b = S[j];
    const uint32_t next = S[i + 1];
    S[i] = b;
    S[j] = a;
    if (__builtin_expect(j != i + 1, 1)) a = next;
  }
  uint32_t i = 1;
  j = 0;
  a = S[1];
  for (size_t m = 0; m < n; ++m) {
    j = (j + a) & 255;
    const uint32_t b = S[j];
    const uint32_t i1 = (i + 1) & 255;
    const uint32_t next = S[i1];
    S[i] = b;
    S[j] = a;
    out[m] = in[m] ^ static_cast<uint8_t>(S[(a + b) & 255]);
    if (__builtin_expect(j != i1, 1)) a = next;
    i = i1;
  }
}

}  // namespace

void kvxEncodeRC4InPlace(uint8_t* data, size_t n, const uint8_t* key, size_t k) { rc4Variant(data, data, n, key, k); }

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
