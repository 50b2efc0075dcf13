/*
 * Runs dictation through the kit's shared recogniser and turns its delegate calls into calls of
 * one stored completion. A start empties the collected text, stores the completion and takes the
 * recogniser's delegate. Results then add their words until the last one hands the text over,
 * while a refused start or an error code answers through the same completion. The completion stays
 * stored after an answer, until the next start replaces it or a cancel drops it.
 */
#include "kvxSpeechInfoObj.h"

#include <mutex>

#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "kvxFormatFill.h"
#include "kvxLogFile.h"
#include "kvxVoiceBroadcastManager.h"

namespace {

std::mutex g_speechInfoMutex;
std::shared_ptr<kvxSpeechInfoObj> g_speechInfo;
// Kept outside the object, so a second instance does not create the kit's utility again.
bool g_speechInfoUtilityMade = false;
[[maybe_unused]] const bool kSpeechInfoReset = gcd::registerTestReset("kvxSpeechInfoObj", [] { kvxSpeechInfoObj::resetForTests(); });

}  // namespace

std::shared_ptr<kvxSpeechInfoObj> kvxSpeechInfoObj::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_speechInfoMutex);
  if (!g_speechInfo) {
    g_speechInfo = std::make_shared<kvxSpeechInfoObj>();
    g_speechInfo->nsRecoResult_.clear();
    // Has to follow make_shared, as the set-up calls shared_from_this. It runs under the lock,
    // which is not recursive, so it must not call getShareInstance.
    g_speechInfo->setupRecognizer();
  }
  return g_speechInfo;
}

void kvxSpeechInfoObj::resetForTests() {
  std::lock_guard<std::mutex> lock(g_speechInfoMutex);
  g_speechInfo.reset();
  g_speechInfoUtilityMade = false;
}

void kvxSpeechInfoObj::setupRecognizer() {
  if (!speechRecognizer_) {
    if (!g_speechInfoUtilityMade) {
      auto bundle = ns::Bundle::mainBundle();
      const std::string appId = bundle ? bundle->objectForInfoDictionaryKey("SpeechAPPID").stringValue() : std::string();
      kits::SpeechUtility::createUtility(kvxFillPlaceholders("appid=%@", {appId}));
      g_speechInfoUtilityMade = true;
    }
    speechRecognizer_ = kits::SpeechRecognizer::sharedInstance();
    speechRecognizer_->setParameter("", kits::kSpeechParamParams);
    speechRecognizer_->setParameter("iat", kits::kSpeechParamDomain);
  }
  speechRecognizer_->setDelegate(std::static_pointer_cast<kvxSpeechInfoObj>(shared_from_this()));
  speechRecognizer_->setParameter("5000", kits::kSpeechParamSpeechTimeout);
  speechRecognizer_->setParameter("3000", kits::kSpeechParamVadEos);
  speechRecognizer_->setParameter("3000", kits::kSpeechParamVadBos);
  speechRecognizer_->setParameter("10000", kits::kSpeechParamNetTimeout);
  speechRecognizer_->setParameter("16000", kits::kSpeechParamSampleRate);
  speechRecognizer_->setParameter("zh_cn", kits::kSpeechParamLanguage);
  speechRecognizer_->setParameter("mandarin", kits::kSpeechParamAccent);
  speechRecognizer_->setParameter("0", kits::kSpeechParamAsrPtt);
}

// An earlier recognition's completion is replaced here without being called.
void kvxSpeechInfoObj::startSpeechRecognizer(Completion completion) {
  nsRecoResult_.clear();
  compnetion_ = std::move(completion);
  if (!speechRecognizer_) setupRecognizer();
  speechRecognizer_->cancel();
  // The recogniser may have served someone else since: this object hears it again.
  speechRecognizer_->setDelegate(std::static_pointer_cast<kvxSpeechInfoObj>(shared_from_this()));
  speechRecognizer_->setParameter("1", kits::kSpeechParamAudioSource);
  speechRecognizer_->setParameter("json", kits::kSpeechParamResultType);
  speechRecognizer_->setParameter("asr.pcm", kits::kSpeechParamAsrAudioPath);
  if (!speechRecognizer_->startListening()) {
    ns::logIf(kvxLogBitDump, "启动识别服务失败，请稍后重试");
    // This answer comes before startSpeechRecognizer returns, so the caller must be ready for it
    // by then.
    if (compnetion_) compnetion_(std::nullopt, -1);
  }
}

void kvxSpeechInfoObj::stopSpeechRecognizer() {
  if (speechRecognizer_) speechRecognizer_->stopListening();
}

void kvxSpeechInfoObj::cancelSpeechRecognizer() {
  // Dropped before the kit is told, so whatever it still delivers finds no one to call.
  compnetion_ = nullptr;
  if (speechRecognizer_) speechRecognizer_->cancel();
}

std::optional<std::string> kvxSpeechInfoObj::stringFromJson(const std::optional<std::string>& json) {
  return kvxVoiceBroadcastManager::stringFromJson(json);
}

// The kit puts the JSON text in the keys of the first dictionary; the values are not read. An
// empty result adds no words, but if it is the last, the text so far is still handed over.
void kvxSpeechInfoObj::onResults(const ns::Array& results, bool isLast) {
  std::string json;
  if (!results.empty())
    if (const ns::Dictionary* first = results[0].ifDictionary())
      for (const auto& [key, value] : *first) json += key;
  const std::string piece = stringFromJson(json).value_or("");
  if (!piece.empty()) nsRecoResult_ += piece;
  if (isLast && compnetion_) compnetion_(nsRecoResult_, 0);
}

void kvxSpeechInfoObj::onCompleted(int32_t errorCode, const std::string& description) {
  if (errorCode == 0) {
    ns::logIf(kvxLogBitDump, "识别成功");
    // The text has already gone out with the last result, so answering here would call the
    // completion twice.
    return;
  }
  if (compnetion_)
    compnetion_(kvxFillPlaceholders("发生错误：%@ %@", {std::to_string(errorCode), description}), errorCode);
}
