/*
 * Keeps one shared manager that drives the speech kit's recogniser and synthesiser and receives
 * their reports. voiceBroadcastManager makes it on first use and runs initRecognizer before
 * initSynthesizer, so the kit's utility is created before either instance is fetched. Screens then
 * start, pause and stop through thin calls that do nothing while the kit object is missing.
 * Reports come back through the on... methods: recognised JSON is reduced to text in lastResult_,
 * progress goes to a weakly held delegate, and completions are logged.
 */
#include "kvxVoiceBroadcastManager.h"

#include <mutex>

#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"

namespace {

std::shared_ptr<kvxVoiceBroadcastManager> g_voiceManager;
std::mutex g_voiceMutex;
bool g_voiceUtilityMade = false;
[[maybe_unused]] const bool kVoiceManagerReset =
    gcd::registerTestReset("kvxVoiceBroadcastManager", [] { kvxVoiceBroadcastManager::resetForTests(); });

std::string voiceResourceFolder() { return ns::Bundle::mainBundle()->resourcePath(); }

// The two paths are joined with ";", the shared file first and the voice's own file second.
// Whether the files exist is not checked.
std::string voiceResPath(const std::string& voice) {
  const std::string r = voiceResourceFolder();
  return r + "/tts64res/common.jet;" + r + "/tts64res/" + voice + ".jet";
}

}  // namespace

std::shared_ptr<kvxVoiceBroadcastManager> kvxVoiceBroadcastManager::voiceBroadcastManager() {
  // The lock covers the setup, so a second thread waits for a finished manager instead of seeing
  // one half set up. The mutex is not recursive: calling voiceBroadcastManager from the init
  // methods would deadlock.
  std::lock_guard<std::mutex> lock(g_voiceMutex);
  if (!g_voiceManager) {
    // Both init methods call shared_from_this, which throws unless a shared_ptr already owns the
    // object, so they cannot move into the constructor.
    auto m = std::make_shared<kvxVoiceBroadcastManager>();
    m->initRecognizer();
    m->initSynthesizer(kits::kSpeechTypeCloud);
    g_voiceManager = m;
  }
  return g_voiceManager;
}

void kvxVoiceBroadcastManager::resetForTests() {
  std::lock_guard<std::mutex> lock(g_voiceMutex);
  g_voiceManager.reset();
  g_voiceUtilityMade = false;
}

void kvxVoiceBroadcastManager::initRecognizer() {
  if (!speechRecognizer_) {
    if (!g_voiceUtilityMade) {
      g_voiceUtilityMade = true;
      kits::SpeechUtility::createUtility(
          "appid=" + ns::Bundle::mainBundle()->objectForInfoDictionaryKey("SpeechAPPID").stringValue());
    }
    speechRecognizer_ = kits::SpeechRecognizer::sharedInstance();
    speechRecognizer_->setParameter("", kits::kSpeechParamParams);
    speechRecognizer_->setParameter("iat", kits::kSpeechParamDomain);
  }
  auto self = std::static_pointer_cast<kvxVoiceBroadcastManager>(shared_from_this());
  speechRecognizer_->setDelegate(std::static_pointer_cast<kits::SpeechRecognizerDelegate>(self));
  auto& r = *speechRecognizer_;
  r.setParameter("30000", kits::kSpeechParamSpeechTimeout);
  r.setParameter("3000", kits::kSpeechParamVadBos);
  r.setParameter("3000", kits::kSpeechParamVadEos);
  r.setParameter("20000", kits::kSpeechParamNetTimeout);
  r.setParameter("16000", kits::kSpeechParamSampleRate);
  r.setParameter("zh_cn", kits::kSpeechParamLanguage);
  r.setParameter("mandarin", kits::kSpeechParamAccent);
  r.setParameter("1", kits::kSpeechParamAsrPtt);
}

void kvxVoiceBroadcastManager::initSynthesizer(const std::string& engineType) {
  // The voice and its files are set on the first call alone. A later call, as from an engine
  // change, keeps the voice picked with changeSpeechPerson, while speed, volume and pitch go back
  // to 50.
  if (!speechSynthesizer_) {
    speechSynthesizer_ = kits::SpeechSynthesizer::sharedInstance();
    speechSynthesizer_->setParameter("xiaoyan", kits::kSpeechParamVoiceName);
    kits::SpeechUtility::setParameter("tts", kits::kSpeechParamEngineMode);
    speechSynthesizer_->setParameter(voiceResPath("xiaoyan"), kits::kSpeechParamResPath);
  }
  auto self = std::static_pointer_cast<kvxVoiceBroadcastManager>(shared_from_this());
  speechSynthesizer_->setDelegate(std::static_pointer_cast<kits::SpeechSynthesizerDelegate>(self));
  auto& s = *speechSynthesizer_;
  s.setParameter("50", kits::kSpeechParamSpeed);
  s.setParameter("50", kits::kSpeechParamVolume);
  s.setParameter("50", kits::kSpeechParamPitch);
  s.setParameter("16000", kits::kSpeechParamSampleRate);
  s.setParameter("unicode", kits::kSpeechParamTextEncoding);
  s.setParameter(engineType, kits::kSpeechParamEngineType);
}

void kvxVoiceBroadcastManager::startRecord() {
  if (speechRecognizer_) speechRecognizer_->startListening();
}
void kvxVoiceBroadcastManager::stopRecord() {
  if (speechRecognizer_) speechRecognizer_->stopListening();
}
void kvxVoiceBroadcastManager::cancleRecord() {
  if (speechRecognizer_) speechRecognizer_->cancel();
}
bool kvxVoiceBroadcastManager::isRecord() const { return speechRecognizer_ && speechRecognizer_->isListening(); }

void kvxVoiceBroadcastManager::startSpeechWithContent(const std::string& text) {
  if (!speechSynthesizer_) return;
  // Stops a running reading first, so the new text replaces it.
  if (speechSynthesizer_->isSpeaking()) speechSynthesizer_->stopSpeaking();
  speechSynthesizer_->startSpeaking(text);
}
void kvxVoiceBroadcastManager::pauseSpeech() {
  if (speechSynthesizer_) speechSynthesizer_->pauseSpeaking();
}
void kvxVoiceBroadcastManager::resumeSpeech() {
  if (speechSynthesizer_) speechSynthesizer_->resumeSpeaking();
}
void kvxVoiceBroadcastManager::stopSpeech() {
  if (speechSynthesizer_) speechSynthesizer_->stopSpeaking();
}
bool kvxVoiceBroadcastManager::isSpeech() const { return speechSynthesizer_ && speechSynthesizer_->isSpeaking(); }

// Name and resource path change together; with the name alone, the path would still point to the
// previous voice's file.
void kvxVoiceBroadcastManager::changeSpeechPerson(const std::string& voiceName) {
  if (!speechSynthesizer_) return;
  speechSynthesizer_->setParameter(voiceName, kits::kSpeechParamVoiceName);
  speechSynthesizer_->setParameter(voiceResPath(voiceName), kits::kSpeechParamResPath);
}

// The match is exact. Any other text, such as "Local" or "", leaves the engine and its settings
// untouched.
void kvxVoiceBroadcastManager::changeSpeechTypeLocalOrCloud(const std::string& type) {
  if (type == "local") initSynthesizer(kits::kSpeechTypeLocal);
  else if (type == "cloud") initSynthesizer(kits::kSpeechTypeCloud);
  else if (type == "auto") initSynthesizer(kits::kSpeechTypeAuto);
}

// Appends the words in order with no separator, taking every entry of a "cw" list and not just the
// first. Parts of the wrong type are skipped, so {"ws":[{"cw":[{"w":1},{"w":"a"}]},7]} gives "a".
std::optional<std::string> kvxVoiceBroadcastManager::stringFromJson(const std::optional<std::string>& json) {
  if (!json) return std::nullopt;
  auto parsed = ns::parseJson(*json);
  if (!parsed) return std::string();
  std::string out;
  const ns::Value& root = *parsed.value;
  const ns::Array* ws = root["ws"].ifArray();
  if (!ws) return out;
  for (const ns::Value& w : *ws) {
    const ns::Array* cw = w["cw"].ifArray();
    if (!cw) continue;
    for (const ns::Value& c : *cw)
      if (const std::string* word = c["w"].ifText()) out += *word;
  }
  return out;
}

// The JSON arrives in the keys of the first dictionary, so the values are ignored. Each report
// replaces lastResult_ instead of adding to it, and one without a first dictionary leaves the old
// text.
void kvxVoiceBroadcastManager::onResults(const ns::Array& results, bool) {
  if (results.empty()) return;
  const ns::Dictionary* first = results[0].ifDictionary();
  if (!first) return;
  std::string text;
  for (const auto& [key, value] : *first) text += key;
  lastResult_ = stringFromJson(text).value_or("");
}

void kvxVoiceBroadcastManager::onCompleted(int32_t errorCode, const std::string& description) {
  // Returns before the messages are put together when logging at this level is off.
  if (!ns::logEnabled(4)) return;
  ns::logIf(kvxLogBitDump, "onCompleted:");
  if (errorCode != 0) ns::logIf(kvxLogBitDump, "发生错误：" + std::to_string(errorCode) + " " + description);
  else ns::logIf(kvxLogBitDump, "识别成功");
  ns::logIf(kvxLogBitDump, "errorCode:" + std::to_string(errorCode) + " " + description);
}

void kvxVoiceBroadcastManager::onCompleted(int32_t errorCode) {
  if (errorCode != 0) ns::logIf(kvxLogBitDump, "错误码:" + std::to_string(errorCode));
}

void kvxVoiceBroadcastManager::onSpeakProgress(int32_t progress, int32_t, int32_t) {
  // Locking keeps the delegate alive during the call; one already destroyed is passed over.
  if (auto d = delegate_.lock()) d->blackWithProgress(progress);
}
