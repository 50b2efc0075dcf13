// Message model: body encoding, stanza building and serialising, stanza parsing and
// decoding of one text message.
#include <benchmark/benchmark.h>

#include "JQIMDataDecoder.h"
#include "JQIMDataEncoder.h"
#include "JQIMModelContext.h"
#include "XMLElement.h"
#include "kvxBenchCheck.h"

namespace {

// Times one text message on its way out, as a JSON body and as stanza text, and on its way back
// from stanza text to a message. Domain, channels and login name sit in the shared
// JQIMModelContext, so each benchmark calls setUp() before it encodes or decodes and does not
// depend on which one ran first.
void setUp() {
  JQIMModelContext::Settings s;
  s.xmppDomain = "d";
  s.channels = {{"chat", 1}};
  s.loginUserName = "me";
  JQIMModelContext::shareInstance().setSettings(s);
}

std::shared_ptr<JQIMMessage> sample() {
  auto m = std::make_shared<JQIMMessage>();
  m->setFromUser("alice");
  m->setToUser("me");
  m->setIsSender(true);
  m->setText("A message of ordinary length, with some 中文 text in it.");
  m->setExtValue("k", "v");
  return m;
}

void BM_EncodeBody(benchmark::State& state) {
  setUp();
  auto m = sample();
  for (auto _ : state) {
    auto body = JQIMDataEncoder::encodeMsgToJsonString(*m);
    benchmark::DoNotOptimize(body);
    if (!kvxbench::check(state, body && body->find("中文") != std::string::npos, "the body lost the text")) break;
  }
}
BENCHMARK(BM_EncodeBody);

void BM_EncodeStanzaText(benchmark::State& state) {
  setUp();
  auto m = sample();
  for (auto _ : state) {
    auto stanza = JQIMXmppEncoder::encodeMsgToXml(*m);
    const std::string text = stanza ? stanza->XMLString() : std::string();
    benchmark::DoNotOptimize(text);
    // rfind with position 0 is a starts-with test. A missing stanza gives empty text and fails
    // here.
    if (!kvxbench::check(state, text.rfind("<message", 0) == 0 && text.find("<body>") != std::string::npos,
                         [&] { return "no message stanza: " + text; }))
      break;
  }
}
BENCHMARK(BM_EncodeStanzaText);

void BM_ParseAndDecodeStanza(benchmark::State& state) {
  setUp();
  auto stanza = JQIMXmppEncoder::encodeMsgToXml(*sample());
  // The sender is added by hand as a full address; the decoder must cut "alice@d/phone" down to
  // "alice" for the check below to pass.
  stanza->addAttribute("from", "alice@d/phone");
  std::string text = stanza->XMLString();
  JQIMQXXmppDecoder dec;
  const auto want = sample()->text();
  for (auto _ : state) {
    auto m = dec.decodeXmlMsg(xmpp::XMLElement::parse(text));
    benchmark::DoNotOptimize(m);
    if (!kvxbench::check(state, m && m->text() == want && m->fromUser() == "alice", "the stanza did not decode")) break;
  }
}
BENCHMARK(BM_ParseAndDecodeStanza);

}  // namespace
