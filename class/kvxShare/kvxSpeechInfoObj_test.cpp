/*
 * Drives the shared dictation object against the kit's test recogniser, which delivers results,
 * errors and refusals on request. Each test starts a recognition with record() as its completion
 * and compares the collected answers, both their number and their content. The fixture's property
 * list supplies the app id for the kit.
 */
#include "kvxSpeechInfoObj.h"

#include "kvxShareTestSupport_test.h"

namespace {

using sharetest::ShareFixture;

struct SpeechInfoTest : ShareFixture {
  std::vector<std::pair<std::optional<std::string>, int32_t>> answers;
  // Keeps each call in order, so a test can tell a missing answer from a doubled one.
  kvxSpeechInfoObj::Completion record() {
    return [this](const std::optional<std::string>& t, int32_t c) { answers.push_back({t, c}); };
  }
  // Mimics the kit's shape: the JSON is the key and 100 a value that onResults ignores.
  static ns::Array result(const std::string& json) {
    ns::Dictionary d;
    d.set(json, ns::Value(int64_t{100}));
    return {ns::Value(d)};
  }
};

TEST_F(SpeechInfoTest, TheRecogniserIsSetUpOnceWithItsValues) {
  auto info = kvxSpeechInfoObj::getShareInstance();
  EXPECT_EQ(info, kvxSpeechInfoObj::getShareInstance());
  // Two requests for the instance leave one entry, so the utility was created a single time.
  EXPECT_EQ(kits::SpeechUtility::createdWith(), (std::vector<std::string>{"appid=5a1b2c3d"}));
  auto asr = info->speechRecognizer();
  ASSERT_TRUE(asr);
  const std::pair<const char*, const char*> values[] = {
      {kits::kSpeechParamDomain, "iat"},        {kits::kSpeechParamSpeechTimeout, "5000"},
      {kits::kSpeechParamVadEos, "3000"},       {kits::kSpeechParamVadBos, "3000"},
      {kits::kSpeechParamNetTimeout, "10000"},  {kits::kSpeechParamSampleRate, "16000"},
      {kits::kSpeechParamLanguage, "zh_cn"},    {kits::kSpeechParamAccent, "mandarin"},
      {kits::kSpeechParamAsrPtt, "0"}};
  for (const auto& [key, value] : values) EXPECT_EQ(asr->parameterForKey(key), value) << key;
  info->startSpeechRecognizer(record());
  EXPECT_TRUE(asr->isListening());
  EXPECT_EQ(asr->parameterForKey(kits::kSpeechParamAudioSource), "1");
  EXPECT_EQ(asr->parameterForKey(kits::kSpeechParamResultType), "json");
  EXPECT_EQ(asr->parameterForKey(kits::kSpeechParamAsrAudioPath), "asr.pcm");
}

TEST_F(SpeechInfoTest, ResultsAreJoinedFromTheirWordsAndHandedOverAtTheLast) {
  auto info = kvxSpeechInfoObj::getShareInstance();
  info->startSpeechRecognizer(record());
  auto asr = info->speechRecognizer();
  asr->deliverForTesting(result(R"({"ws":[{"cw":[{"w":"上证"}]},{"cw":[{"w":"指"},{"w":"数"}]}]})"), false);
  EXPECT_TRUE(answers.empty());
  // An empty word adds nothing and does not end the recognition.
  asr->deliverForTesting(result(R"({"ws":[{"cw":[{"w":""}]}]})"), false);
  // This result waits in the recogniser until the stop delivers it as the last: 上证, 指 and 数 are
  // already collected, and 。 completes the text.
  asr->setResultForTesting(result(R"({"ws":[{"cw":[{"w":"。"}]}]})"));
  info->stopSpeechRecognizer();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].first, "上证指数。");
  EXPECT_EQ(answers[0].second, 0);
  // A new recognition starts from nothing.
  info->startSpeechRecognizer(record());
  asr->setResultForTesting(result(R"({"ws":[{"cw":[{"w":"深"}]}]})"));
  info->stopSpeechRecognizer();
  EXPECT_EQ(answers.back().first, "深");
}

TEST_F(SpeechInfoTest, ErrorsRefusalsAndCancelling) {
  auto info = kvxSpeechInfoObj::getShareInstance();
  // The recogniser is there before any start, because getShareInstance sets it up.
  auto asr = info->speechRecognizer();
  info->startSpeechRecognizer(record());
  asr->failForTesting(10118, "您好像没有说话哦");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].first, "发生错误：10118 您好像没有说话哦");
  EXPECT_EQ(answers[0].second, 10118);
  // Code 0 is the good end: no call from the error path.
  info->startSpeechRecognizer(record());
  asr->failForTesting(0, "");
  EXPECT_EQ(answers.size(), 1u);
  // A refusal is answered inside the start itself, so the second answer is there on the next line.
  asr->setRefuseStartForTesting(true);
  info->startSpeechRecognizer(record());
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].first, std::nullopt);
  EXPECT_EQ(answers[1].second, -1);
  asr->setRefuseStartForTesting(false);
  info->startSpeechRecognizer(record());
  // A result is pending at the cancel and an error follows it; neither may reach the completion,
  // so the count stays at 2.
  asr->setResultForTesting(result(R"({"ws":[{"cw":[{"w":"x"}]}]})"));
  info->cancelSpeechRecognizer();
  asr->failForTesting(3, "late");
  EXPECT_EQ(answers.size(), 2u);  // the completion went with the cancel
}

}  // namespace
