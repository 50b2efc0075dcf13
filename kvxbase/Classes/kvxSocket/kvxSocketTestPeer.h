#pragma once
// Test peer of the data socket and simulator tests: a scripted loopback server on blocking
// sockets with its own reading and writing of the frames (nothing shared with the client's
// frame code), and a small channel that owns a data socket and routes answers to receivers.
//
// The peer's helpers run on the server's connection threads; a TestChannel's receivers are
// called on the main queue (its list is locked).
//
//   net::testing::LoopbackServer peer([](int fd) {
//     kvxtest::WireFrame f;
//     kvxtest::Request2013 r;
//     while (kvxtest::readFrame(fd, f) && kvxtest::parse2013(f.body, r)) {
//       kvxtest::Bytes a = kvxtest::answer2013(r.action, r.reqno, "", {{"ErrorNo", "0"}});
//       if (!net::testing::sendAll(fd, a.data(), a.size())) return;
//     }
//   });
//   auto channel = kvxtest::TestChannel::make(1, "127.0.0.1", peer.port());
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kvxBodyCoder.h"
#include "kvxGCDDataSocket.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSM4.h"
#include "SimFrame.h"
#include "foundation/Log.h"
#include "net/TestServers.h"

namespace kvxtest {

using Bytes = std::vector<uint8_t>;

inline uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void add16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
inline void add32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

inline bool readExactly(int fd, uint8_t* p, size_t n, int limitMs = 5000) {
  while (n > 0) {
    if (!net::testing::waitReadable(fd, limitMs)) return false;
    ssize_t k = ::recv(fd, p, n, 0);
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

// One frame off the wire: magic (2 bytes) and the bytes its length announces.
struct WireFrame {
  uint8_t magic[2] = {0, 0};
  Bytes body;
};
inline bool readFrame(int fd, WireFrame& f, int limitMs = 5000) {
  uint8_t head[6];
  if (!readExactly(fd, head, 6, limitMs)) return false;
  f.magic[0] = head[0], f.magic[1] = head[1];
  uint32_t n = le32(head + 2);
  if (n > (1u << 24)) return false;  // the peer trusts no length either
  f.body.assign(n, 0);
  return n == 0 || readExactly(fd, f.body.data(), n, limitMs);
}

struct Request2013 {
  uint16_t action = 0;
  std::string reqno;
  std::string token;
  std::vector<std::pair<std::string, std::string>> fields;
  bool compressed = false;
};
// A 2013 request: head fields, then the body decoded (type 0) and inflated.
inline bool parse2013(const Bytes& b, Request2013& r) {
  if (b.size() < 6) return false;
  size_t i = 0;
  r.action = le16(&b[0]);
  size_t R = le16(&b[4]);
  i = 6;
  if (b.size() < i + R + 2) return false;
  r.reqno.assign(reinterpret_cast<const char*>(&b[i]), R);
  i += R;
  size_t T = le16(&b[i]);
  i += 2;
  if (b.size() < i + T + 4) return false;
  r.token.assign(reinterpret_cast<const char*>(&b[i]), T);
  i += T;
  uint32_t L = le32(&b[i]);
  i += 4;
  auto body = kvxdecodeddata(b.data() + i, b.size() - i, 0);
  if (!body) return true;  // no fields (an empty body does not decode)
  Bytes plain = *body;
  if (L) {
    r.compressed = true;
    plain.assign(L, 0);
    uLongf dl = L;
    if (uncompress(plain.data(), &dl, body->data(), uLong(body->size())) != Z_OK || dl != L) return false;
  }
  for (size_t j = 0; j + 6 <= plain.size();) {
    size_t K = le16(&plain[j]);
    if (j + 6 + K > plain.size()) return false;
    size_t V = le32(&plain[j + 2 + K]);
    if (j + 6 + K + V > plain.size()) return false;
    r.fields.emplace_back(std::string(reinterpret_cast<const char*>(&plain[j + 2]), K),
                          std::string(reinterpret_cast<const char*>(&plain[j + 6 + K]), V));
    j += 6 + K + V;
  }
  return true;
}
inline std::string field(const Request2013& r, const std::string& k) {
  for (auto& [a, b] : r.fields)
    if (a == k) return b;
  return {};
}

// A 2013 answer frame; compress: deflate the body (as a server does for long answers).
inline Bytes answer2013(uint16_t action, const std::string& reqno, const std::string& token,
                        const std::vector<std::pair<std::string, std::string>>& fields, bool compress = false) {
  Bytes body;
  for (auto& [k, v] : fields) {
    add16(body, uint16_t(k.size()));
    body.insert(body.end(), k.begin(), k.end());
    add32(body, uint32_t(v.size()));
    body.insert(body.end(), v.begin(), v.end());
  }
  uint32_t L = 0;
  if (compress) {
    uLongf n = compressBound(uLong(body.size()));
    Bytes z(n);
    ::compress2(z.data(), &n, body.data(), uLong(body.size()), 6);
    z.resize(n);
    L = uint32_t(body.size());
    body = z;
  }
  Bytes enc = kvxencodeddata(body, 0);
  Bytes f{0xDD, 0x07, 0, 0, 0, 0};
  add16(f, action);
  add16(f, 0);
  add16(f, uint16_t(reqno.size()));
  f.insert(f.end(), reqno.begin(), reqno.end());
  add16(f, uint16_t(token.size()));
  f.insert(f.end(), token.begin(), token.end());
  add32(f, L);
  f.insert(f.end(), enc.begin(), enc.end());
  uint32_t len = uint32_t(f.size() - 6);
  std::memcpy(&f[2], &len, 4);
  return f;
}

// 2016: the head block under SM4 (key 32 bytes), tail under the RC4 variant keyed by the head
// (the simulator's own, so the two peers cannot drift apart on it).
inline void rc4(uint8_t* d, size_t n, const Bytes& key) {
  if (n == 0) return;
  Bytes out = kvxsim::rc4Variant(d, n, key.data(), key.size());
  std::memcpy(d, out.data(), n);
}
inline bool parse2016(const Bytes& b, const Bytes& key, uint16_t& action,
                      std::vector<std::pair<std::string, std::string>>& fields) {
  if (b.size() < 18) return false;
  action = le16(&b[0]);
  size_t end = b.size() < 34 ? b.size() : 34;
  auto head = kvxDataDecodeSM4(key.data(), 32, Bytes(b.begin() + 2, b.begin() + long(end)));
  if (!head || head->size() < 9) return false;
  Bytes stream(head->begin() + 9, head->end());
  Bytes tail(b.begin() + long(end), b.end());
  rc4(tail.data(), tail.size(), *head);
  stream.insert(stream.end(), tail.begin(), tail.end());
  if (uint32_t(crc32(0, stream.data(), uInt(stream.size()))) != le32(head->data() + 4)) return false;
  if ((*head)[8] == 1) {
    uLongf L = le32(stream.data());
    Bytes plain(L);
    if (uncompress(plain.data(), &L, stream.data() + 4, uLong(stream.size() - 4)) != Z_OK) return false;
    stream = plain;
  }
  for (size_t j = 0; j + 5 <= stream.size();) {
    size_t K = stream[j];
    size_t V = le32(&stream[j + 1 + K]);
    fields.emplace_back(std::string(reinterpret_cast<const char*>(&stream[j + 1]), K),
                        std::string(reinterpret_cast<const char*>(&stream[j + 5 + K]), V));
    j += 5 + K + V;
  }
  return true;
}
inline Bytes answer2016(uint16_t action, const std::vector<std::pair<std::string, std::string>>& fields,
                        const Bytes& key) {
  Bytes stream;
  for (auto& [k, v] : fields) {
    stream.push_back(uint8_t(k.size()));
    stream.insert(stream.end(), k.begin(), k.end());
    add32(stream, uint32_t(v.size()));
    stream.insert(stream.end(), v.begin(), v.end());
  }
  Bytes head{9, 8, 7, 6};
  add32(head, uint32_t(crc32(0, stream.data(), uInt(stream.size()))));
  head.push_back(0);
  size_t inHead = stream.size() < 22 ? stream.size() : 22;
  head.insert(head.end(), stream.begin(), stream.begin() + long(inHead));
  Bytes block = *kvxDataEncodedSM4(key.data(), 32, head);
  Bytes f{0xE0, 0x07, 0, 0, 0, 0};
  add16(f, action);
  f.insert(f.end(), block.begin(), block.end());
  Bytes tail(stream.begin() + long(inHead), stream.end());
  rc4(tail.data(), tail.size(), head);
  f.insert(f.end(), tail.begin(), tail.end());
  uint32_t len = uint32_t(f.size() - 6);
  std::memcpy(&f[2], &len, 4);
  return f;
}

// Receiver that records what reaches it on the main queue.
struct Receiver : kvxSocketDataDelegate {
  std::vector<std::shared_ptr<kvxNewMSParse>> answers;
  std::vector<int64_t> events;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) override {
    answers.push_back(a);
    return 1;
  }
  std::optional<uint64_t> OnRecvMessage(int64_t e, const ns::Data&) override {
    events.push_back(e);
    return 1;
  }
};

// The least of a channel: owns a data socket, routes answers by caller key.
class TestChannel : public kvxCommChannel, public kvxSocketDataDelegate,
                    public std::enable_shared_from_this<TestChannel> {
 public:
  static std::shared_ptr<TestChannel> make(int32_t session, const std::string& host, int32_t port) {
    auto c = std::make_shared<TestChannel>();
    c->session_ = session;
    c->socket = kvxGCDDataSocket::create(std::static_pointer_cast<kvxSocketDataDelegate>(c), session);
    c->socket->setHost(host, port);
    return c;
  }
  ~TestChannel() override {
    if (socket) socket->freeDataSocket();
  }
  void addObj(const std::shared_ptr<kvxSocketDataDelegate>& r) override {
    std::lock_guard<std::mutex> lock(m_);
    receivers_.push_back(r);
  }
  void removeObj(const std::shared_ptr<kvxSocketDataDelegate>& r) override {
    std::lock_guard<std::mutex> lock(m_);
    std::erase_if(receivers_, [&](auto& x) { return x == r; });
  }
  uint64_t onSendDataAction(const std::string& action, ns::Dictionary& dict, bool) override {
    dict.set("Action", action);
    return socket->onSendData(ns::Value(), "", dict);
  }
  int64_t getSession() const override { return session_; }
  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override {
    events.push_back(event);
    auto rs = receiversCopy();
    if (event != 4) {
      for (auto& r : rs) r->OnRecvMessage(event, data);
      return 1;
    }
    auto a = std::make_shared<kvxNewMSParse>();
    if (socket->bIs2016Protocol())
      a->setActionAns2016(data);
    else
      a->setActionAns2013(data);
    answers.push_back(a);
    int64_t key = kvxReqnoCallerKey(a->GetByName("Reqno").value_or(""));
    bool routed = false;
    for (auto& r : rs)
      if (r->kvxReceiverKey() == key) routed = true, r->OnCommNotify(a, session_);
    // An unknown key goes to every receiver (the one-shot request of the agreement is
    // registered under its own key, its request number names the agreement object).
    if (!routed)
      for (auto& r : rs) r->OnCommNotify(a, session_);
    return 1;
  }

  std::shared_ptr<kvxGCDDataSocket> socket;
  std::vector<int64_t> events;  // main queue
  std::vector<std::shared_ptr<kvxNewMSParse>> answers;

 private:
  std::vector<std::shared_ptr<kvxSocketDataDelegate>> receiversCopy() {
    std::lock_guard<std::mutex> lock(m_);
    return receivers_;
  }
  int32_t session_ = 0;
  std::mutex m_;
  std::vector<std::shared_ptr<kvxSocketDataDelegate>> receivers_;
};

// Counts, while it lives, the log lines that hold a text, with the channels' traces (bit
// 0x20) on; a line logged on another thread as it goes still finds its counter.
//   LogLinesWith deferrals("连接过于频繁");
//   EXPECT_EQ(deferrals.count(), 1);
class LogLinesWith {
 public:
  explicit LogLinesWith(std::string text) : count_(std::make_shared<std::atomic<int>>(0)) {
    ns::setLogFlags(ns::logFlags() | 0x20);
    ns::setLogSink([count = count_, text = std::move(text)](std::string_view line) {
      if (line.find(text) != std::string_view::npos) ++*count;
    });
  }
  ~LogLinesWith() { ns::setLogSink({}); }
  LogLinesWith(const LogLinesWith&) = delete;
  LogLinesWith& operator=(const LogLinesWith&) = delete;
  int count() const { return count_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> count_;
};

}  // namespace kvxtest
