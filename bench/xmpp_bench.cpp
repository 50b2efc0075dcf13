// The XMPP stream against prosody on loopback: one whole login (connect, STARTTLS, SCRAM,
// bind) beside its anchor, the same stream opened only as far as TLS and the features
// (the handshake to the same port); and 10,000 incoming chat stanzas parsed from the
// wire bytes and handed to a listener, beside the parser alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ProsodyTestServer.h"
#include "XMLElement.h"
#include "XMPPStream.h"
#include "dispatch/Queue.h"
#include "kvxBenchCheck.h"

namespace {

using namespace std::chrono_literals;

class Waiter : public xmpp::XMPPStreamDelegate {
 public:
  bool connected = false, authenticated = false, failed = false;
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr&) override { connected = true; }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr&) override { authenticated = true; }
  void xmppStreamDidNotAuthenticate(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef&) override { failed = true; }
  void xmppStreamDidDisconnect(const xmpp::XMPPStreamPtr&, const std::optional<xmpp::XMPPError>&) override {
    failed = true;
  }
};

xmpp::ProsodyTestServer* server(benchmark::State& state) {
  auto* s = xmpp::ProsodyTestServer::shared();
  static bool user = s->running() && s->registerUser("bench", "pw");
  if (!user) state.SkipWithError("prosody is not available");
  return s;
}

void openStream(benchmark::State& state, bool login) {
  auto* s = server(state);
  if (!s->running()) return;
  for (auto _ : state) {
    auto stream = xmpp::XMPPStream::create();
    auto w = std::make_shared<Waiter>();
    stream->addDelegate(w, gcd::mainQueue());
    stream->setHostName("127.0.0.1");
    stream->setHostPort(s->port());
    stream->setMyJID(xmpp::XMPPJID::jidWithUser("bench", s->domain(), "mobile"));
    xmpp::XMPPSecurityPolicy p;
    p.anchorCertificates = {s->caCertificate()};
    stream->setSecurityPolicy(p);
    stream->connectWithTimeout(10);
    gcd::runMainLoopUntil([&] { return w->connected || w->failed; }, 10s);
    if (login && w->connected) {
      stream->authenticateWithPassword("pw");
      gcd::runMainLoopUntil([&] { return w->authenticated || w->failed; }, 10s);
    }
    if (!kvxbench::check(state, login ? w->authenticated : w->connected, "the stream did not get there")) break;
    state.PauseTiming();
    stream->disconnect();
    gcd::runMainLoopUntil([&] { return stream->isDisconnected(); }, 10s);
    state.ResumeTiming();
  }
}

void BM_XmppTlsFeatures_Anchor(benchmark::State& state) { openStream(state, false); }
BENCHMARK(BM_XmppTlsFeatures_Anchor)->Unit(benchmark::kMillisecond);

void BM_XmppLoginScram(benchmark::State& state) { openStream(state, true); }
BENCHMARK(BM_XmppLoginScram)->Unit(benchmark::kMillisecond);

std::string chatStanzas(size_t n) {
  std::string s =
      "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' id='b' version='1.0'>";
  for (size_t i = 0; i < n; ++i)
    s += "<message type='chat' from='bob@im.kvx.test/mobile' to='alice@im.kvx.test/mobile' id='m" + std::to_string(i) +
         "'><body>{\"from\":\"bob\",\"bodies\":[{\"type\":\"txt\",\"msg\":\"hello " + std::to_string(i) +
         "\"}]}</body><request xmlns='urn:xmpp:receipts'/></message>";
  return s;
}

// A listener that counts the chat messages handed to it.
class CountingListener : public xmpp::XMPPStreamDelegate {
 public:
  size_t messages = 0;
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    if (m && m->name() == "message") ++messages;
  }
};

// Parsed in 4 KiB pieces as the socket hands them over; each stanza to a listener. Every
// round must deliver all 10,000 (the anchor: parse all 10,000 message elements).
void parseChat(benchmark::State& state, bool toListener) {
  const std::string wire = chatStanzas(10000);
  auto listener = std::make_shared<CountingListener>();
  size_t delivered = 0, want = 0;
  for (auto _ : state) {
    xmpp::XMLStreamParser::Delegate d;
    d.onElement = [&](const xmpp::XMLElementRef& e) {
      if (toListener) listener->xmppStreamDidReceiveMessage(nullptr, e);
      else if (e && e->name() == "message") ++listener->messages;
      ++delivered;
    };
    xmpp::XMLStreamParser parser(std::move(d));
    for (size_t off = 0; off < wire.size(); off += 4096) parser.parseData(std::string_view(wire).substr(off, 4096));
    want += 10000;
    if (!kvxbench::check(state, listener->messages == want && delivered == want, [&] {
          return std::to_string(listener->messages) + " messages delivered of " + std::to_string(want);
        }))
      break;
  }
  benchmark::DoNotOptimize(delivered);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}

void BM_ChatStanzasParsed_Anchor(benchmark::State& state) { parseChat(state, false); }
BENCHMARK(BM_ChatStanzasParsed_Anchor)->Unit(benchmark::kMillisecond);

void BM_ChatStanzasToListener(benchmark::State& state) { parseChat(state, true); }
BENCHMARK(BM_ChatStanzasToListener)->Unit(benchmark::kMillisecond);

}  // namespace
