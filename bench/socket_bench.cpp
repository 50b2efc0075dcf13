// Frames of the data socket: encode + decode of 2013 and 2016 frames beside their anchors
// (the same bodies through zlib and the body cipher alone), the answer object reading a
// 64 KiB answer unit beside a plain scan of its bytes, the stream cutter, and a round trip
// over loopback on one data socket.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <random>

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvxBenchCheck.h"
#include "kvxBodyCoder.h"
#include "kvxCipherSettings.h"
#include "kvxFrame.h"
#include "kvxGCDDataSocket.h"
#include "kvxNewMSParse.h"
#include "kvxRC4Zlib.h"
#include "kvxSM4.h"
#include "kvxWire.h"
#include "net/TestServers.h"

namespace {

std::string payload(size_t n, bool compressible) {
  std::string s(n, 'a');
  if (!compressible) {
    std::mt19937 rng(7);
    for (char& c : s) c = char(33 + rng() % 94);  // printable: text values stop at a NUL
  } else {
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 % 13));
  }
  return s;
}

ns::Dictionary request(size_t n, bool compressible) {
  return ns::Dictionary{{"Action", "300"}, {"Reqno", "1=1=0=0=0=1.000"}, {"body", payload(n, compressible)}};
}

// The field records the frames carry for request(): what the anchors compress and encipher.
ns::Data fieldBytes2013(size_t n, bool compressible) {
  ns::Data d;
  std::string v = payload(n, compressible);
  kvxwire::putU16(d, 4);
  kvxwire::putBytes(d, "body", 4);
  kvxwire::putU32(d, uint32_t(v.size()));
  kvxwire::putBytes(d, v.data(), v.size());
  return d;
}
ns::Data fieldBytes2016(size_t n, bool compressible) {
  ns::Data d;
  std::string r = "1=1=0=0=0=1.000", v = payload(n, compressible);
  kvxwire::putU8(d, 5);
  kvxwire::putBytes(d, "Reqno", 5);
  kvxwire::putU32(d, uint32_t(r.size()));
  kvxwire::putBytes(d, r.data(), r.size());
  kvxwire::putU8(d, 4);
  kvxwire::putBytes(d, "body", 4);
  kvxwire::putU32(d, uint32_t(v.size()));
  kvxwire::putBytes(d, v.data(), v.size());
  return d;
}

// zlib at the frames' level and threshold, on streams set up once and reset for each body
// (the cost of compression itself, without the library's set-up): the compressed length,
// 0 when the body stays as it is (below 513 bytes, or it does not shrink).
struct AnchorZlib {
  z_stream def{}, inf{};
  AnchorZlib() {
    deflateInit(&def, 1);
    inflateInit(&inf);
  }
  ~AnchorZlib() {
    deflateEnd(&def);
    inflateEnd(&inf);
  }
  size_t deflateBody(const ns::Data& in, ns::Data& out) {
    if (in.size() < kvxCompressThreshold) return 0;
    deflateReset(&def);
    def.next_in = const_cast<Bytef*>(in.data());
    def.avail_in = uInt(in.size());
    def.next_out = out.data();
    def.avail_out = uInt(in.size());
    return deflate(&def, Z_FINISH) == Z_STREAM_END ? size_t(def.total_out) : 0;
  }
  void inflateBody(const uint8_t* z, size_t n, ns::Data& out) {
    inflateReset(&inf);
    inf.next_in = const_cast<Bytef*>(z);
    inf.avail_in = uInt(n);
    inf.next_out = out.data();
    inf.avail_out = uInt(out.size());
    benchmark::DoNotOptimize(inflate(&inf, Z_FINISH));
  }
};

// Where the request's body value sits in the unit read back from its frame (found once; the
// rounds then compare those bytes with the request's), or npos.
size_t bodyAt(const ns::Data& unit, const std::string& body) {
  const void* hit = memmem(unit.data(), unit.size(), body.data(), body.size());
  return hit ? size_t(static_cast<const uint8_t*>(hit) - unit.data()) : std::string::npos;
}

// The unit read back holds the request's body at `at`, the same size as the first round's.
bool unitHoldsBody(const kvxReadUnit& u, size_t at, size_t size, const std::string& body) {
  return u.status == kvxUnitStatus::Answer && at != std::string::npos && u.unit.size() == size &&
         std::memcmp(u.unit.data() + at, body.data(), body.size()) == 0;
}

void Frame2013(benchmark::State& state, bool compressible) {
  const size_t n = size_t(state.range(0));
  ns::Dictionary d = request(n, compressible);
  const std::string body = payload(n, compressible);
  ns::setLogFlags(0);
  const kvxBuiltFrame first = kvxBuild2013Frame(d, "", {}, 0);
  const kvxReadUnit back = kvxRead2013Unit(first.frame.data() + 6, first.frame.size() - 6, 0);
  const size_t at = bodyAt(back.unit, body);
  for (auto _ : state) {
    kvxBuiltFrame f = kvxBuild2013Frame(d, "", {}, 0);
    kvxReadUnit u = kvxRead2013Unit(f.frame.data() + 6, f.frame.size() - 6, 0);
    benchmark::DoNotOptimize(u.unit.data());
    if (!kvxbench::check(state, unitHoldsBody(u, at, back.unit.size(), body),
                         "the unit read back is not the request's"))
      break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

// The anchor of a 2013 frame: deflate and inflate of its field bytes, and the salted body
// cipher alone (the stream cipher both ways and the CRC-32 of its check, both ways), on
// buffers and zlib streams made once.
void Anchor2013(benchmark::State& state, bool compressible) {
  const size_t n = size_t(state.range(0));
  ns::Data body = fieldBytes2013(n, compressible);
  ns::Data z(body.size()), plain(body.size()), cipher(body.size());
  std::string key = kvxCurrentCipherSettings()->bodySaltedKey;
  AnchorZlib zlib;
  for (auto _ : state) {
    size_t zn = zlib.deflateBody(body, z);
    const uint8_t* b = zn ? z.data() : body.data();
    size_t bn = zn ? zn : body.size();
    kvxRC4Crypt(key.c_str(), b, cipher.data(), bn);
    benchmark::DoNotOptimize(kvxCrc32(cipher.data(), bn));
    benchmark::DoNotOptimize(kvxCrc32(cipher.data(), bn));
    kvxRC4Crypt(key.c_str(), cipher.data(), zn ? z.data() : plain.data(), bn);
    if (zn) zlib.inflateBody(z.data(), zn, plain);
    benchmark::DoNotOptimize(plain.data());
    if (!kvxbench::check(state, std::memcmp(plain.data(), body.data(), body.size()) == 0,
                         "the fields did not come back"))
      break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void Frame2016(benchmark::State& state, bool compressible) {
  const size_t n = size_t(state.range(0));
  ns::Data key(32, 0x21);
  ns::Dictionary d = request(n, compressible);
  auto enc = [&](const ns::Data& h, int t) { return kvxEncodeSM4(h, t, key); };
  auto dec = [&](const ns::Data& b) { return kvxDecodeSM4(b, 3, key); };
  auto word = [] { return 1u; };
  const std::string body = payload(n, compressible);
  const kvxBuiltFrame first = kvxBuild2016Frame(d, "", {}, enc, word);
  const kvxReadUnit back = kvxRead2016Unit(first.frame.data() + 6, first.frame.size() - 6, dec);
  const size_t at = bodyAt(back.unit, body);
  for (auto _ : state) {
    kvxBuiltFrame f = kvxBuild2016Frame(d, "", {}, enc, word);
    kvxReadUnit u = kvxRead2016Unit(f.frame.data() + 6, f.frame.size() - 6, dec);
    benchmark::DoNotOptimize(u.unit.data());
    if (!kvxbench::check(state, unitHoldsBody(u, at, back.unit.size(), body),
                         "the unit read back is not the request's"))
      break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

// The anchor of a 2016 frame: deflate and inflate of its field bytes, the head block under
// SM4 both ways and the tail through the RC4 variant both ways, on buffers made once.
void Anchor2016(benchmark::State& state, bool compressible) {
  const size_t n = size_t(state.range(0));
  ns::Data key(32, 0x21);
  ns::Data body = fieldBytes2016(n, compressible);
  ns::Data z(body.size()), plain(body.size()), tail(body.size());
  ns::Data head(31, 0x5A);
  AnchorZlib zlib;
  const ns::Data headBack = *kvxDecodeSM4(*kvxEncodeSM4(head, 0, key), 3, key);
  for (auto _ : state) {
    size_t zn = zlib.deflateBody(body, z);
    const uint8_t* s = zn ? z.data() : body.data();
    size_t sn = zn ? zn + 4 : body.size();
    auto block = kvxEncodeSM4(head, 0, key);
    auto back = kvxDecodeSM4(*block, 3, key);
    benchmark::DoNotOptimize(back->data());
    size_t tn = sn > 22 ? sn - 22 : 0;
    std::memcpy(tail.data(), s + (sn - tn) - (zn ? 4 : 0), tn);
    kvxEncodeRC4InPlace(tail.data(), tn, head.data(), head.size());
    kvxEncodeRC4InPlace(tail.data(), tn, head.data(), head.size());
    if (zn) zlib.inflateBody(z.data(), zn, plain);
    benchmark::DoNotOptimize(tail.data());
    // The head block and the tail back as they were, the fields inflated again.
    const bool same = *back == headBack && std::memcmp(tail.data(), s + (sn - tn) - (zn ? 4 : 0), tn) == 0 &&
                      (!zn || std::memcmp(plain.data(), body.data(), body.size()) == 0);
    if (!kvxbench::check(state, same, "the fields did not come back")) break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

// Random bodies of 64 KiB try compression and go uncompressed; text bodies compress.
BENCHMARK_CAPTURE(Frame2013, random, false)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Anchor2013, random, false)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Frame2013, text, true)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Anchor2013, text, true)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Frame2016, random, false)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Anchor2016, random, false)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Frame2016, text, true)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Anchor2016, text, true)->Arg(200)->Arg(64 * 1024);

// A 64 KiB answer unit: a head, a dozen fields and a grid of 1,000 rows.
ns::Data answerUnit() {
  ns::Data u;
  std::string reqno = "1=1=0=0=0=1.000";
  kvxwire::putU16(u, 300);
  kvxwire::putU16(u, 0);
  kvxwire::putU16(u, uint16_t(reqno.size()));
  kvxwire::putBytes(u, reqno.data(), reqno.size());
  kvxwire::putU16(u, 0);
  kvxwire::putU32(u, 0);
  auto field = [&](const std::string& k, const std::string& v) {
    kvxwire::putU16(u, uint16_t(k.size()));
    kvxwire::putBytes(u, k.data(), k.size());
    kvxwire::putU32(u, uint32_t(v.size()));
    kvxwire::putBytes(u, v.data(), v.size());
  };
  field("ErrorNo", "0");
  field("ErrorMessage", "ok");
  field("Token", "T0123456789abcdef");
  for (int i = 0; i < 9; ++i) field("Field" + std::to_string(i), "value " + std::to_string(i * 1234567));
  std::string grid = "code|name|last|change|volume|amount|\r\n";
  for (int r = 0; grid.size() < 64 * 1024 - 512 || r < 1000; ++r) {
    char row[96];
    std::snprintf(row, sizeof row, "%06d|name%05d|%d.%02d|%+d.%02d|%d|%d|\r\n", 600000 + r, r, 10 + r % 90, r % 100,
                  r % 7 - 3, r % 100, 1000 + r * 37, 100000 + r * 991);
    grid += row;
    if (r >= 999 && grid.size() >= 64 * 1024 - 512) break;
  }
  field("Grid", grid);
  return u;
}

void AnswerRead64K(benchmark::State& state) {
  ns::Data u = answerUnit();
  for (auto _ : state) {
    kvxNewMSParse p;
    p.setActionAns2013(u);
    const int32_t error = p.GetErrorNo();
    const std::string message = p.GetErrorMessage(), token = p.GetToken();
    const auto grid = p.GetByName("Grid");
    benchmark::DoNotOptimize(grid);
    if (!kvxbench::check(state,
                         error == 0 && message == "ok" && token == "T0123456789abcdef" && grid && grid->size() > 60000,
                         "the answer's fields were not read"))
      break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(u.size()));
}

// The anchor: one plain pass over the same bytes (the row breaks found with memchr).
void AnswerScanAnchor64K(benchmark::State& state) {
  ns::Data u = answerUnit();
  for (auto _ : state) {
    size_t rows = 0;
    const uint8_t* p = u.data();
    const uint8_t* end = p + u.size();
    while (const void* hit = std::memchr(p, '\n', size_t(end - p))) {
      ++rows;
      p = static_cast<const uint8_t*>(hit) + 1;
    }
    benchmark::DoNotOptimize(rows);
    if (!kvxbench::check(state, rows >= 1001, "the grid's rows were not found")) break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(u.size()));
}

// The grid cut into rows and cells (what a list screen does with it).
void AnswerGridRows64K(benchmark::State& state) {
  ns::Data u = answerUnit();
  kvxNewMSParse p;
  p.setActionAns2013(u);
  for (auto _ : state) {
    auto rows = p.GetArrayByName("Grid");
    benchmark::DoNotOptimize(rows);
    if (!kvxbench::check(state, rows && rows->size() >= 1000 && rows->back().size() >= 6, "the grid was not cut"))
      break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(u.size()));
}
BENCHMARK(AnswerRead64K);
BENCHMARK(AnswerScanAnchor64K);
BENCHMARK(AnswerGridRows64K);

// The reader alone on a cut stream: what the receive loop costs per frame.
void Cutter(benchmark::State& state) {
  ns::Data frame{0xDD, 0x07};
  uint32_t n = uint32_t(state.range(0));
  for (int i = 0; i < 4; ++i) frame.push_back(uint8_t(n >> (8 * i)));
  frame.resize(6 + n, 'x');
  ns::Data stream;
  for (int i = 0; i < 64; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
  kvxFrameCutter c;
  size_t frames = 0, want = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += 1400) {
      size_t k = std::min<size_t>(1400, stream.size() - at);
      c.receive(stream.data() + at, k, kvxMagic2013, [&](const uint8_t*, size_t) { return ++frames, true; });
    }
    want += 64;
    if (!kvxbench::check(state, frames == want, "the cutter lost frames")) break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(Cutter)->Arg(200)->Arg(64 * 1024);

// Loopback: one channel, one request in flight, answered by an echoing peer.
struct Owner : kvxSocketDataDelegate {
  std::atomic<int> connected{0}, answers{0};
  std::optional<uint64_t> OnRecvMessage(int64_t e, const ns::Data&) override {
    if (e == 2) connected++;
    if (e == 4) answers++;
    return 1;
  }
};

void LoopbackRoundTrip(benchmark::State& state) {
  ns::setLogFlags(0);
  g_nConnectMode.store(1);
  net::testing::LoopbackServer server([](int fd) {
    std::vector<uint8_t> buf;
    uint8_t tmp[65536];
    while (net::testing::waitReadable(fd, 10000)) {
      ssize_t k = ::recv(fd, tmp, sizeof tmp, 0);
      if (k <= 0) return;
      buf.insert(buf.end(), tmp, tmp + k);
      // Echo every complete frame back as the answer (its head and body unchanged).
      while (buf.size() >= 6) {
        uint32_t n = buf[2] | buf[3] << 8 | buf[4] << 16 | uint32_t(buf[5]) << 24;
        if (buf.size() < 6 + n) break;
        if (n > 0) net::testing::sendAll(fd, buf.data(), 6 + n);
        buf.erase(buf.begin(), buf.begin() + 6 + n);
      }
    }
  });
  auto owner = std::make_shared<Owner>();
  auto s = kvxGCDDataSocket::create(owner, 1);
  s->setHost("127.0.0.1", server.port());
  s->onConnect();
  if (!kvxbench::check(state,
                       gcd::runMainLoopUntil([&] { return owner->connected.load() > 0; }, std::chrono::seconds(5)),
                       "no connection")) {
    s->freeDataSocket();
    g_nConnectMode.store(0);
    return;
  }
  int want = 0;
  for (auto _ : state) {
    ns::Dictionary d{{"Action", "300"}, {"Reqno", "1=1=0=0=0=1.000"}, {"q", "quote"}};
    s->onSendData(ns::Value(), "", d);
    ++want;
    if (!kvxbench::check(state,
                         gcd::runMainLoopUntil([&] { return owner->answers.load() >= want; }, std::chrono::seconds(5)),
                         "the answer did not come"))
      break;
  }
  state.SetItemsProcessed(state.iterations());
  s->freeDataSocket();
  g_nConnectMode.store(0);
}
BENCHMARK(LoopbackRoundTrip)->UseRealTime();

}  // namespace
