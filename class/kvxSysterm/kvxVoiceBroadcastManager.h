#pragma once
// The process-wide owner of the speech kit's synthesiser (the document read-aloud bar) and
// recogniser (dictation): fixed settings, the switch between on-device, online and
// automatic voices, the voice with its on-device resource files, and the reading progress
// handed to a delegate. Made once under a one-time guard; the screens call it on the main
// thread; the kit's reports are passed on in the thread they arrive on.
//
//   auto m = kvxVoiceBroadcastManager::voiceBroadcastManager();
//   m->setDelegate(bar);                       // blackWithProgress: from the reading
//   m->changeSpeechTypeLocalOrCloud("local");  // "local", "cloud", "auto" exactly
//   m->startSpeechWithContent(text);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "SpeechKit.h"
#include "foundation/Value.h"

class SpeechSynthesizerProgressDelegate {
 public:
  virtual ~SpeechSynthesizerProgressDelegate() = default;
  // nullopt: the operation is not implemented.
  virtual std::optional<bool> blackWithProgress(int32_t /*progress*/) { return std::nullopt; }
};

class kvxVoiceBroadcastManager : public ns::Object,
                                 public kits::SpeechSynthesizerDelegate,
                                 public kits::SpeechRecognizerDelegate {
 public:
  std::string className() const override { return "kvxVoiceBroadcastManager"; }
  static std::shared_ptr<kvxVoiceBroadcastManager> voiceBroadcastManager();
  static void resetForTests();

  void setDelegate(std::weak_ptr<SpeechSynthesizerProgressDelegate> d) { delegate_ = std::move(d); }

  void initRecognizer();
  // Engine type: kits::kSpeechTypeCloud, Local or Auto.
  void initSynthesizer(const std::string& engineType);

  void startRecord();
  void stopRecord();
  void cancleRecord();
  bool isRecord() const;

  void startSpeechWithContent(const std::string& text);
  void pauseSpeech();
  void resumeSpeech();
  void stopSpeech();
  bool isSpeech() const;
  void changeSpeechPerson(const std::string& voiceName);
  void changeSpeechTypeLocalOrCloud(const std::string& type);
  // The words of a recognition result ("ws" → "cw" → "w"); "" when not JSON; nullopt for nullopt.
  static std::optional<std::string> stringFromJson(const std::optional<std::string>& json);
  // The last recognised text (handed on to no one).
  const std::string& lastResult() const { return lastResult_; }

  std::shared_ptr<kits::SpeechRecognizer> speechRecognizer() const { return speechRecognizer_; }
  std::shared_ptr<kits::SpeechSynthesizer> speechSynthesizer() const { return speechSynthesizer_; }

  // The kit's reports.
  void onResults(const ns::Array& results, bool isLast) override;
  void onCompleted(int32_t errorCode, const std::string& description) override;
  void onCompleted(int32_t errorCode) override;
  void onSpeakProgress(int32_t progress, int32_t beginPos, int32_t endPos) override;

 private:
  std::weak_ptr<SpeechSynthesizerProgressDelegate> delegate_;
  std::shared_ptr<kits::SpeechRecognizer> speechRecognizer_;
  std::shared_ptr<kits::SpeechSynthesizer> speechSynthesizer_;
  std::string lastResult_;
};
