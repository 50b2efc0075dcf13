/*
 * Checks the manager through the kit objects' recorded parameters and test hooks: the settings,
 * the engine switch, reading with progress, and the text taken from recognition results. The tests
 * use the process-wide manager, so what one of them sets would reach the next without a reset
 * between them.
 */
#include "kvxVoiceBroadcastManager.h"

#include <gtest/gtest.h>

#include "foundation/Bundle.h"

namespace {

struct VoiceProgressBar : SpeechSynthesizerProgressDelegate {
  std::vector<int32_t> seen;
  std::optional<bool> blackWithProgress(int32_t p) override {
    seen.push_back(p);
    return true;
  }
};

TEST(VoiceBroadcastManager, TheSettingsTableReachesTheKit) {
  auto m = kvxVoiceBroadcastManager::voiceBroadcastManager();
  ASSERT_EQ(m, kvxVoiceBroadcastManager::voiceBroadcastManager());
  const std::string res = ns::Bundle::mainBundle()->resourcePath();
  auto asr = m->speechRecognizer();
  auto tts = m->speechSynthesizer();
  ASSERT_TRUE(asr && tts);
  const std::vector<std::pair<std::string, std::string>> recogniser = {
      {"domain", "iat"},         {"speech_timeout", "30000"}, {"vad_bos", "3000"}, {"vad_eos", "3000"},
      {"timeout", "20000"},      {"sample_rate", "16000"},    {"language", "zh_cn"}, {"accent", "mandarin"},
      {"asr_ptt", "1"}};
  for (const auto& [k, v] : recogniser) EXPECT_EQ(asr->parameterForKey(k), v) << k;
  const std::vector<std::pair<std::string, std::string>> synthesiser = {
      {"voice_name", "xiaoyan"}, {"speed", "50"}, {"volume", "50"}, {"pitch", "50"}, {"sample_rate", "16000"},
      {"text_encoding", "unicode"}, {"engine_type", "cloud"},
      {"tts_res_path", res + "/tts64res/common.jet;" + res + "/tts64res/xiaoyan.jet"}};
  for (const auto& [k, v] : synthesiser) EXPECT_EQ(tts->parameterForKey(k), v) << k;
  // voiceBroadcastManager ran twice above, yet the utility was created once.
  ASSERT_EQ(kits::SpeechUtility::createdWith().size(), 1u);
  // rfind from position 0 is a prefix test; the id itself comes from the bundle and is not
  // compared.
  EXPECT_EQ(kits::SpeechUtility::createdWith()[0].rfind("appid=", 0), 0u);
  EXPECT_EQ(kits::SpeechUtility::parameters()["engine_mode"], "tts");
}

TEST(VoiceBroadcastManager, EngineTypesAreExactAndVoicesBringTheirResources) {
  auto m = kvxVoiceBroadcastManager::voiceBroadcastManager();
  auto tts = m->speechSynthesizer();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"local", "local"}, {"Local", "local"}, {"cloud", "cloud"}, {"CLOUD", "cloud"}, {"auto", "auto"}, {"", "auto"}};
  // The order of the rows matters: "Local", "CLOUD" and "" match no engine, so each expects the
  // one set by the row before it.
  for (const auto& [asked, engine] : cases) {
    m->changeSpeechTypeLocalOrCloud(asked);
    EXPECT_EQ(tts->parameterForKey("engine_type"), engine) << asked;
  }
  // A voice without a resource file is still set; finding the file is the kit's affair.
  m->changeSpeechPerson("nobody");
  EXPECT_EQ(tts->parameterForKey("voice_name"), "nobody");
  EXPECT_NE(tts->parameterForKey("tts_res_path").find("/tts64res/nobody.jet"), std::string::npos);
}

TEST(VoiceBroadcastManager, ReadingAndProgress) {
  auto m = kvxVoiceBroadcastManager::voiceBroadcastManager();
  // The manager holds the bar weakly, so this pointer has to live to the end of the readings.
  auto bar = std::make_shared<VoiceProgressBar>();
  m->setDelegate(bar);
  m->startSpeechWithContent("上证指数");
  EXPECT_TRUE(m->isSpeech());
  m->startSpeechWithContent("深证成指");  // the first reading stops first
  EXPECT_EQ(m->speechSynthesizer()->text(), "深证成指");
  m->speechSynthesizer()->advanceForTesting(40);
  m->pauseSpeech();
  EXPECT_TRUE(m->speechSynthesizer()->isPaused());
  m->resumeSpeech();
  // Reaching 100 ends the reading, so isSpeech is false below without a stopSpeech.
  m->speechSynthesizer()->advanceForTesting(100);
  EXPECT_EQ(bar->seen, (std::vector<int32_t>{40, 100}));
  EXPECT_FALSE(m->isSpeech());
  m->startRecord();
  EXPECT_TRUE(m->isRecord());
  m->cancleRecord();
  EXPECT_FALSE(m->isRecord());
}

TEST(VoiceBroadcastManager, RecognitionTextFromJson) {
  const std::string two = R"({"ws":[{"cw":[{"w":"上证"}]},{"cw":[{"w":"指数"}]}]})";
  EXPECT_EQ(kvxVoiceBroadcastManager::stringFromJson(two), "上证指数");
  // The inputs cover text that is not JSON, a "ws" of the wrong type, a number where a word or an
  // entry belongs, and an array as root; the usable words survive.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", ""}, {"", ""}, {R"({"ws":"x"})", ""}, {R"({"ws":[{"cw":[{"w":1},{"w":"a"}]},7]})", "a"}, {"[]", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(kvxVoiceBroadcastManager::stringFromJson(in), out) << in;
  EXPECT_EQ(kvxVoiceBroadcastManager::stringFromJson(std::nullopt), std::nullopt);
  // A result from the kit: the keys of its first dictionary are the text.
  auto m = kvxVoiceBroadcastManager::voiceBroadcastManager();
  m->startRecord();
  // The JSON is the dictionary's key, and "0" is a value onResults ignores. The result is set
  // between start and stop, and read after the stop.
  m->speechRecognizer()->setResultForTesting(ns::Array{ns::Value(ns::Dictionary{{two, "0"}})});
  m->stopRecord();
  EXPECT_EQ(m->lastResult(), "上证指数");
}

}  // namespace
