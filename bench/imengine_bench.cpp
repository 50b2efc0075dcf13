// The messaging engine's receive road: 10,000 chat stanzas fed to the stream parser as wire
// bytes, read by the system-message and message modules, decoded, checked for duplicates,
// stored in a real SQLCipher store and delivered to a listener on the main queue (goal:
// under 1 s, with the receive pause at 0), beside the anchor of 10,000 plain inserts of the
// same messages into the same kind of store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "kvxBenchCheck.h"
#include "kvxBenchImStore.h"
#include "JQIMManager.h"
#include "XMLElement.h"
#include "dispatch/Queue.h"

namespace {

using namespace std::chrono_literals;

constexpr int kImengineCount = 10000;

const bool kImengineHome = kvxbench::useImStoreHome("kvximengine-");

std::string imengineWire(int round) {
  std::string s =
      "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' id='b' version='1.0'>";
  for (int i = 0; i < kImengineCount; ++i)
    s += "<message type='chat' from='bob@im.kvx.test/mobile' to='me@im.kvx.test/mobile' id='r" + std::to_string(round) +
         "-" + std::to_string(i) +
         "'><body>{\"from\":\"bob\",\"to\":\"me\",\"nickname\":\"Bob\",\"ext\":{},\"bodies\":[{\"type\":\"txt\","
         "\"msg\":\"hello " +
         std::to_string(i) + "\"}]}</body><request xmlns='urn:xmpp:receipts'/></message>";
  return s;
}

void imengineUser(int round) {
  (void)kImengineHome;
  JQIMDBManager::destroy();
  JQIMSDKHelper::setLoginUserName("bench" + std::to_string(round));
  JQIMSDKConfig::shareInstance()->setXmppDomain(std::string("im.kvx.test"));
  JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
}

class ImengineCounter : public JQIMManagerDelegate {
 public:
  int delivered = 0;
  bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveUserMessage; }
  void didReceiveUserMessage(const JQIMMessageRef&) override { ++delivered; }
};

void BM_ChatStanzasStoredAndDelivered(benchmark::State& state) {
  // Across repetitions too: each round's messages and user are new, else they are duplicates.
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    imengineUser(round);
    const std::string wire = imengineWire(round++);
    JQIMManager::resetForTests();
    auto im = JQIMManager::shareInstance();
    im->chatImpl()->setReceivePause(0);
    auto counter = std::make_shared<ImengineCounter>();
    im->registerDelegate(counter);
    auto system = im->userChatImpl();
    auto chat = im->chatImpl();
    xmpp::XMLStreamParser::Delegate d;
    d.onElement = [&](const xmpp::XMLElementRef& e) {
      chat->xmppStreamDidReceiveMessage(nullptr, e);
      system->xmppStreamDidReceiveMessage(nullptr, e);
    };
    xmpp::XMLStreamParser parser(std::move(d));
    state.ResumeTiming();
    for (size_t off = 0; off < wire.size(); off += 4096) parser.parseData(std::string_view(wire).substr(off, 4096));
    if (!kvxbench::check(state, gcd::runMainLoopUntil([&] { return counter->delivered == kImengineCount; }, 120s),
                         "not every message was delivered"))
      break;
    state.PauseTiming();
    gcd::runMainLoopFor(10ms);  // the conversation rows still queued
    // Delivered and stored: the round's 10,000 messages are in its user's store.
    const int64_t stored = kvxbench::storedMessages();
    state.ResumeTiming();
    if (!kvxbench::check(state, stored == kImengineCount, [&] {
          return std::to_string(stored) + " messages stored of " + std::to_string(kImengineCount);
        }))
      break;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kImengineCount);
}
BENCHMARK(BM_ChatStanzasStoredAndDelivered)->Unit(benchmark::kMillisecond)->Iterations(kvxbench::rounds(3));

void BM_PlainStoreInserts_Anchor(benchmark::State& state) {
  static int round = 1000000;
  JQIMMessageList msgs;
  for (int i = 0; i < kImengineCount; ++i) {
    auto m = std::make_shared<JQIMMessage>();
    m->setMessageId("a" + std::to_string(i));
    m->setFromUser("bob");
    m->setToUser("me");
    m->setSenderName("Bob");
    m->setText("hello " + std::to_string(i));
    m->setTime(JQIMDateHelper::formatDate(JQIMDateHelper::now(), kJQIMWireTimeFormat));
    msgs.push_back(m);
  }
  for (auto _ : state) {
    state.PauseTiming();
    imengineUser(round++);
    auto store = JQIMDBManager::shareInstance();
    if (!kvxbench::check(state, store != nullptr, "no store")) break;
    state.ResumeTiming();
    for (const auto& m : msgs) store->insertMsg(m);
    state.PauseTiming();
    const int64_t stored = kvxbench::storedMessages();
    state.ResumeTiming();
    if (!kvxbench::check(state, stored == kImengineCount, [&] {
          return std::to_string(stored) + " messages stored of " + std::to_string(kImengineCount);
        }))
      break;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kImengineCount);
}
BENCHMARK(BM_PlainStoreInserts_Anchor)->Unit(benchmark::kMillisecond)->Iterations(kvxbench::rounds(3));

}  // namespace
