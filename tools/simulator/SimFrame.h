#pragma once
// The server's own reading and writing of the 2013 and 2016 frames. Written apart from the
// client's socket code on purpose: a misreading of the layout in one is not repeated in the
// other, so tests between the two catch it. Nothing here trusts a length from the wire.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SimBodyCodec.h"
#include "foundation/Value.h"

namespace kvxsim {

using Bytes = ns::Data;

enum class FrameKind { F2013, F2016 };

inline constexpr uint8_t kMagic2013[2] = {0xDD, 0x07};
inline constexpr uint8_t kMagic2016[2] = {0xE0, 0x07};
inline constexpr size_t kHeadLength = 6;  // magic and u32 length
inline constexpr size_t kDefaultLimit = 16u << 20;

// One field record, in wire order (duplicates kept).
struct Field {
  std::string key;
  Bytes value;
};
using Fields = std::vector<Field>;

struct CodecOptions {
  int encodeType = 0;               // 2013 body encoding (0 stream cipher, 1 SM4)
  bool saltedBodies = true;         // 2013 bodies in the salted form (see encodeBody)
  CipherConfig ciphers = defaultCipherConfig();
  std::optional<Salt> salt;         // fixed salt of the 2013 bodies written (tests)
  bool compress = true;             // bodies of 513 bytes and more at level 1
  size_t maxFrame = kDefaultLimit;  // largest length field accepted
  size_t maxInflated = kDefaultLimit;
};

// A decoded frame of either kind.
struct Message {
  FrameKind kind = FrameKind::F2013;
  uint16_t action = 0;
  std::string reqno;  // 2013: from the head
  Bytes token;        // 2013: from the head
  Fields fields;
  bool compressed = false;
  uint32_t uncompressedLength = 0;
  bool empty = false;  // a frame with nothing behind its head (the keep-alive probe)
};

// Little-endian helpers.
void putU16(Bytes& b, uint16_t v);
void putU32(Bytes& b, uint32_t v);
uint16_t getU16(const uint8_t* p);
uint32_t getU32(const uint8_t* p);

// zlib at level 1 into a buffer of the input's size; nullopt when it does not fit.
std::optional<Bytes> deflateFast(const Bytes& in);
// Inflates to exactly expected bytes; nullopt otherwise.
std::optional<Bytes> inflateExact(const uint8_t* p, size_t n, size_t expected);

// Field records: u16 key length in the 2013 body, u8 in the 2016 stream.
Bytes fieldRecords2013(const Fields& fields);
// nullopt when a key is longer than 255 bytes.
std::optional<Bytes> fieldRecords2016(const Fields& fields);
// Parses records up to the end; nullopt (with error) when one runs past it.
std::optional<Fields> parseRecords(const uint8_t* p, size_t n, bool wide, std::string* error);

// Whole frames, magic included. Empty when the body cannot be enciphered.
Bytes encode2013(uint16_t action, std::string_view reqno, const Bytes& token, const Fields& fields,
                 const CodecOptions& options);
// key: 32 bytes of SM4 key material for the head block. random: the head's random word
// (fresh from the secure source when absent). nullopt when the head cannot be encrypted.
std::optional<Bytes> encode2016(uint16_t action, const Fields& fields, const Bytes& key,
                                const CodecOptions& options,
                                std::optional<uint32_t> random = std::nullopt);
// The six-byte head alone: the keep-alive probe, or an empty answer.
Bytes emptyFrame(FrameKind kind);
// A head that announces length bytes and carries none of them (for tests of limits).
Bytes headOnly(FrameKind kind, uint32_t length);

// Units: the bytes after magic and length.
std::optional<Message> decode2013(const uint8_t* unit, size_t n, const CodecOptions& options,
                                  std::string* error);
std::optional<Message> decode2016(const uint8_t* unit, size_t n, const Bytes& key,
                                  const CodecOptions& options, std::string* error);

// Cuts frames from a byte stream. Bytes before a magic are skipped and counted as junk; a
// length above the limit is an error after which the stream is useless.
class FrameReader {
 public:
  explicit FrameReader(size_t maxFrame = kDefaultLimit) : maxFrame_(maxFrame) {}
  void append(const uint8_t* p, size_t n) { buf_.insert(buf_.end(), p, p + n); }
  enum class Status { Frame, NeedMore, Error };
  struct Cut {
    FrameKind kind = FrameKind::F2013;
    Bytes unit;   // after magic and length
    Bytes whole;  // magic, length and unit
  };
  Status next(Cut& out, std::string* error);
  size_t junk() const { return junk_; }
  size_t buffered() const { return buf_.size() - start_; }
  // The largest length field it takes; a longer one is an error at the head.
  void setMaxFrame(size_t n) { maxFrame_ = n; }
  // Takes everything buffered (the stream changes hands, to the HTTP reader for instance).
  Bytes takeAll();

 private:
  Bytes buf_;
  size_t start_ = 0;
  size_t junk_ = 0;
  size_t maxFrame_;
  bool broken_ = false;
};

// Field values of an answer: text and data as they are, numbers in their "%@" text,
// arrays of arrays as grid text (cells ended by "|", rows by CR LF), other kinds empty.
Bytes valueBytes(const ns::Value& v);
Fields fieldsOf(const ns::Dictionary& d);
// Request fields as a dictionary of texts (later duplicates win).
ns::Dictionary dictionaryOf(const Fields& fields);

}  // namespace kvxsim
