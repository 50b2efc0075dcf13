#pragma once
// Dictation: the shared wrapper of the speech kit's recogniser. It sets the recogniser up
// once (time-outs, sample rate, language and accent, no punctuation), starts and stops a
// recognition, joins the kit's JSON results into one text and hands it, with a code, to
// the completion of the current recognition: 0 with the text at the last result, -1 when
// the kit refuses to start, the kit's code with "发生错误：code text" on an error. Main
// queue only.
//
//   kvxSpeechInfoObj::getShareInstance()->startSpeechRecognizer([](auto text, int32_t code) { ... });
//   kvxSpeechInfoObj::getShareInstance()->stopSpeechRecognizer();   // the last result follows
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SpeechKit.h"
#include "foundation/Value.h"

class kvxSpeechInfoObj : public ns::Object, public kits::SpeechRecognizerDelegate {
 public:
  using Completion = std::function<void(const std::optional<std::string>& text, int32_t code)>;
  std::string className() const override { return "kvxSpeechInfoObj"; }
  static std::shared_ptr<kvxSpeechInfoObj> getShareInstance();
  static void resetForTests();

  void startSpeechRecognizer(Completion completion);
  void stopSpeechRecognizer();
  void cancelSpeechRecognizer();
  // The words of one result: "w" of every "cw" of every "ws".
  static std::optional<std::string> stringFromJson(const std::optional<std::string>& json);

  void onResults(const ns::Array& results, bool isLast) override;
  void onCompleted(int32_t errorCode, const std::string& description) override;

  std::shared_ptr<kits::SpeechRecognizer> speechRecognizer() const { return speechRecognizer_; }
  const std::string& nsRecoResult() const { return nsRecoResult_; }

 private:
  void setupRecognizer();
  std::shared_ptr<kits::SpeechRecognizer> speechRecognizer_;
  Completion compnetion_;
  std::string nsRecoResult_;
};
