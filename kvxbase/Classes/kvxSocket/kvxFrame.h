#pragma once
// The 2013 and 2016 frames as pure functions: request dictionaries to frame bytes, frame
// units (a frame without its magic and length) to answer units, the stream cutter that
// finds frames in a byte stream, and the channel token table. The data socket puts these
// on its connection; nothing here touches a socket.
//
// Pure functions and values owned by the caller: any thread (a data socket works on its own
// queue). The frame limits are atomic words (set under a lock); the token table has its lock.
//
//   kvxFrameCutter cutter;  // one per connection
//   auto r = cutter.receive(chunk, n, kvxMagic2013, [&](const uint8_t* f, size_t len) {
//     return handle(kvxRead2013Unit(f, len, decodeType));
//   });
//   if (r == kvxFrameCutter::Result::TooLong) closeTheConnection();
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

// Upper bounds on what a server may announce: the frame length field and the length of a
// body before compression. A frame beyond either is dropped and the connection closed.
struct kvxFrameLimits {
  uint64_t maxFrameLength = 16u * 1024 * 1024;
  uint64_t maxUncompressedLength = 16u * 1024 * 1024;
};
kvxFrameLimits kvxCurrentFrameLimits();
void kvxSetFrameLimits(const kvxFrameLimits& limits);
void kvxResetFrameLimits();

// The answer that ends a request whose answer frame came but could not be decoded.
inline constexpr int32_t kvxUndecodableAnswerErrorNo = -10002;
inline constexpr const char* kvxUndecodableAnswerMessage = "应答数据无法解码!";

// Magic bytes: DD 07 (2013) and E0 07 (2016); the keep-alive probe DD 07 00 00 00 00.
ns::Data JYData2013();
ns::Data JYData2016();
ns::Data JYHeadData2013();
inline constexpr std::array<uint8_t, 2> kvxMagic2013{0xDD, 0x07};
inline constexpr std::array<uint8_t, 2> kvxMagic2016{0xE0, 0x07};

// Compressed bodies start at this many bytes.
inline constexpr size_t kvxCompressThreshold = 513;

// What the writers take from a request besides its fields.
struct kvxBuiltFrame {
  bool ok = false;         // false: nothing to send (error says why)
  std::string error;
  ns::Data frame;
  uint16_t action = 0;
  bool resend = false;                  // "kvxIphoneReSend" above 0
  std::optional<double> writeTimeOut;   // "kvxtimeout" when not empty
  bool showProcess = false;             // "kvxshowprocess" is 1
  size_t fieldBytes = 0;                // body before compression and encoding
  bool compressed = false;
};

// The 2013 request frame. dict may change: the name rule stores the referred values.
kvxBuiltFrame kvxBuild2013Frame(ns::Dictionary& dict, std::string_view defaults, const ns::Data& token,
                                uint64_t encodeType);

// The head block cipher of the 2016 frame: key type 1 (handshake key) or 0 (session key);
// nullopt or empty when it cannot encrypt.
using kvxSM4EncryptFn = std::function<std::optional<ns::Data>(const ns::Data& head, int keyType)>;
using kvxSM4DecryptFn = std::function<std::optional<ns::Data>(const ns::Data& block)>;
// The random word of each head; the system's secure source unless a test sets one.
using kvxRandomWordFn = std::function<uint32_t()>;

kvxBuiltFrame kvxBuild2016Frame(ns::Dictionary& dict, std::string_view defaults, const ns::Data& token,
                                const kvxSM4EncryptFn& encrypt, const kvxRandomWordFn& random = {});

// Reading a unit (frame without magic and length).
enum class kvxUnitStatus {
  Answer,     // unit holds the answer unit for event 4
  KeepAlive,  // the 2013 keep-alive answer (function 46): activity only
  Dropped,    // nothing to deliver
  Close,      // a length beyond the limits: drop and close the connection
};
struct kvxReadUnit {
  kvxUnitStatus status = kvxUnitStatus::Dropped;
  ns::Data unit;
  uint16_t action = 0;
  std::optional<ns::Data> token;  // a new token for the channel (2013)
  std::string reason;             // why it was dropped
  bool errorAnswer = false;       // the unit is the synthetic undecodable-answer error
};
kvxReadUnit kvxRead2013Unit(const uint8_t* unit, size_t n, uint64_t decodeType,
                            const kvxFrameLimits& limits = kvxCurrentFrameLimits());
kvxReadUnit kvxRead2016Unit(const uint8_t* unit, size_t n, const kvxSM4DecryptFn& decrypt,
                            const kvxFrameLimits& limits = kvxCurrentFrameLimits());

// The RC4 variant of the 2016 tail (its own inverse). An empty key gives the data unchanged.
ns::Data kvxEncodeRC4(const ns::Data& data, const ns::Data& key);
void kvxEncodeRC4InPlace(uint8_t* data, size_t n, const uint8_t* key, size_t k);

// CRC-32 (ISO-HDLC, from an initial 0).
uint32_t kvxCRC32(const uint8_t* p, size_t n);

// The stream cutter: the receive buffer with its two lengths.
class kvxFrameCutter {
 public:
  enum class Result { Ok, TooLong, Stopped };
  // Returns false to stop: the buffer is dropped (the connection is going away).
  using FrameFn = std::function<bool(const uint8_t* frame, size_t n)>;

  // Appends the chunk and hands every complete frame (possibly empty) to onFrame, in order.
  // TooLong: a head announced more than maxFrameLength; the caller drops the connection.
  // Stopped: onFrame asked to stop.
  Result receive(const uint8_t* chunk, size_t n, const std::array<uint8_t, 2>& magic, const FrameFn& onFrame,
                 uint64_t maxFrameLength = kvxCurrentFrameLimits().maxFrameLength);
  void reset();
  size_t buffered() const { return buf_.size() - head_; }
  uint64_t recelen() const { return recelen_; }
  uint64_t receMax() const { return receMax_; }

  // The stream search over the buffered bytes: bytes up to the end of the head found, or 0
  // (junk removed when no head was found).
  size_t searchForTermWithPreBuffering(const std::array<uint8_t, 2>& magic, bool* found, uint64_t* datalen);

 private:
  void consume(size_t n);
  ns::Data buf_;
  size_t head_ = 0;
  uint64_t recelen_ = 0;
  uint64_t receMax_ = 0;
};

// The process-wide channel token table: channel bit ("%d") to the session token bytes.
class kvxChannelTokenTable {
 public:
  static kvxChannelTokenTable& shared();
  // The one lock all data sockets share.
  std::mutex& lock() { return mutex_; }
  ns::Data get(int32_t session);
  void set(int32_t session, const ns::Data& token);
  void clear();  // tests

 private:
  std::mutex mutex_;
  ns::Dictionary table_;
};

// A copy of the request for the dump: every field whose key contains "password" or
// "token" (any case) shows "******".
ns::Dictionary kvxMaskedRequestDump(const ns::Dictionary& dict);
