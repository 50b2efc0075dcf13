// Message model: body encoding, stanza building and serialising, stanza parsing and
// decoding of one text message.
#include <benchmark/benchmark.h>

#include "JQIMDataDecoder.h"
#include "JQIMDataEncoder.h"
#include "JQIMModelContext.h"
#include "XMLElement.h"

namespace {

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
  for (auto _ : state) benchmark::DoNotOptimize(JQIMDataEncoder::encodeMsgToJsonString(*m));
}
BENCHMARK(BM_EncodeBody);

void BM_EncodeStanzaText(benchmark::State& state) {
  setUp();
  auto m = sample();
  for (auto _ : state) benchmark::DoNotOptimize(JQIMXmppEncoder::encodeMsgToXml(*m)->XMLString());
}
BENCHMARK(BM_EncodeStanzaText);

void BM_ParseAndDecodeStanza(benchmark::State& state) {
  setUp();
  auto stanza = JQIMXmppEncoder::encodeMsgToXml(*sample());
  stanza->addAttribute("from", "alice@d/phone");
  std::string text = stanza->XMLString();
  JQIMQXXmppDecoder dec;
  for (auto _ : state) benchmark::DoNotOptimize(dec.decodeXmlMsg(xmpp::XMLElement::parse(text)));
}
BENCHMARK(BM_ParseAndDecodeStanza);

}  // namespace
