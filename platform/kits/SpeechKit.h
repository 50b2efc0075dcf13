#pragma once
// The speech synthesis and recognition kit. There is no speech engine on the desktop: the
// kit keeps the settings it is given by key, "reads" a text by reporting its progress when
// a test (or the host) advances it, and "listens" until stopped, when it ends with a result
// a test supplied or with nothing. The synthesiser and the recogniser are one per process;
// their delegates are held weakly and hear every report on the calling queue.
//
//   kits::SpeechUtility::createUtility("appid=123");
//   auto tts = kits::SpeechSynthesizer::sharedInstance();
//   tts->setDelegate(me);
//   tts->setParameter("50", kits::kSpeechParamSpeed);
//   tts->startSpeaking("上证指数");         // isSpeaking() now
//   tts->advanceForTesting(100);            // onSpeakProgress 100, then onCompleted 0
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kits {

// Parameter keys of both engines.
inline constexpr const char* kSpeechParamParams = "params";
inline constexpr const char* kSpeechParamDomain = "domain";
inline constexpr const char* kSpeechParamSpeechTimeout = "speech_timeout";
inline constexpr const char* kSpeechParamVadBos = "vad_bos";
inline constexpr const char* kSpeechParamVadEos = "vad_eos";
inline constexpr const char* kSpeechParamNetTimeout = "timeout";
inline constexpr const char* kSpeechParamSampleRate = "sample_rate";
inline constexpr const char* kSpeechParamLanguage = "language";
inline constexpr const char* kSpeechParamAccent = "accent";
inline constexpr const char* kSpeechParamAsrPtt = "asr_ptt";
inline constexpr const char* kSpeechParamVoiceName = "voice_name";
inline constexpr const char* kSpeechParamEngineMode = "engine_mode";
inline constexpr const char* kSpeechParamResPath = "tts_res_path";
inline constexpr const char* kSpeechParamSpeed = "speed";
inline constexpr const char* kSpeechParamVolume = "volume";
inline constexpr const char* kSpeechParamPitch = "pitch";
inline constexpr const char* kSpeechParamTextEncoding = "text_encoding";
inline constexpr const char* kSpeechParamEngineType = "engine_type";
inline constexpr const char* kSpeechParamAudioSource = "audio_source";
inline constexpr const char* kSpeechParamResultType = "result_type";
inline constexpr const char* kSpeechParamAsrAudioPath = "asr_audio_path";
// Engine types.
inline constexpr const char* kSpeechTypeCloud = "cloud";
inline constexpr const char* kSpeechTypeLocal = "local";
inline constexpr const char* kSpeechTypeAuto = "auto";

// The kit's application identity and engine start ("engine_mode=tts").
class SpeechUtility {
 public:
  static void createUtility(const std::string& params);
  static bool setParameter(const std::string& value, const std::string& key);
  static const std::vector<std::string>& createdWith();
  static std::map<std::string, std::string> parameters();
  static void resetForTests();
};

class SpeechSynthesizerDelegate {
 public:
  virtual ~SpeechSynthesizerDelegate() = default;
  virtual void onSpeakBegin() {}
  virtual void onBufferProgress(int32_t /*progress*/, const std::string& /*message*/) {}
  virtual void onSpeakProgress(int32_t /*progress*/, int32_t /*beginPos*/, int32_t /*endPos*/) {}
  virtual void onCompleted(int32_t /*errorCode*/) {}
};

class SpeechSynthesizer {
 public:
  static std::shared_ptr<SpeechSynthesizer> sharedInstance();
  static void resetForTests();
  void setDelegate(std::weak_ptr<SpeechSynthesizerDelegate> d) { delegate_ = std::move(d); }
  bool setParameter(const std::string& value, const std::string& key);
  std::string parameterForKey(const std::string& key) const;
  void startSpeaking(const std::string& text);
  void pauseSpeaking();
  void resumeSpeaking();
  void stopSpeaking();
  bool isSpeaking() const { return speaking_; }
  bool isPaused() const { return paused_; }
  const std::string& text() const { return text_; }
  // Every parameter change, in order ("key=value").
  const std::vector<std::string>& parameterLog() const { return log_; }
  // Tests: the reading has reached this percent; 100 ends it (errorCode 0).
  void advanceForTesting(int32_t percent);
  // Tests: the reading ends with this error.
  void failForTesting(int32_t errorCode);

 private:
  std::weak_ptr<SpeechSynthesizerDelegate> delegate_;
  std::map<std::string, std::string> params_;
  std::vector<std::string> log_;
  std::string text_;
  bool speaking_ = false, paused_ = false;
};

class SpeechRecognizerDelegate {
 public:
  virtual ~SpeechRecognizerDelegate() = default;
  // A result: an array of dictionaries (their keys are the result's text).
  virtual void onResults(const ns::Array& /*results*/, bool /*isLast*/) {}
  virtual void onCompleted(int32_t /*errorCode*/, const std::string& /*description*/) {}
};

class SpeechRecognizer {
 public:
  static std::shared_ptr<SpeechRecognizer> sharedInstance();
  static void resetForTests();
  void setDelegate(std::weak_ptr<SpeechRecognizerDelegate> d) { delegate_ = std::move(d); }
  bool setParameter(const std::string& value, const std::string& key);
  std::string parameterForKey(const std::string& key) const;
  const std::vector<std::string>& parameterLog() const { return log_; }
  // false while listening, or when a test made the kit refuse.
  bool startListening();
  void stopListening();
  void cancel();
  bool isListening() const { return listening_; }
  // Tests: what the next stop reports (nothing: ends with error 0 and no result).
  void setResultForTesting(ns::Array results) { result_ = std::move(results); }
  void failForTesting(int32_t errorCode, const std::string& description);
  void setRefuseStartForTesting(bool refuse) { refuseStart_ = refuse; }
  // Tests: a partial result while listening.
  void deliverForTesting(const ns::Array& results, bool isLast);

 private:
  void end(int32_t code, const std::string& description);
  bool refuseStart_ = false;
  std::weak_ptr<SpeechRecognizerDelegate> delegate_;
  std::map<std::string, std::string> params_;
  std::vector<std::string> log_;
  ns::Array result_;
  bool listening_ = false;
};

// The platform's own synthesiser (not the outside kit): reads an utterance with a voice of a
// language. On the desktop nothing is heard: the texts are recorded and the reading moves on
// by itself on the main queue's dispatch clock, one word (a CJK character, or a run of other
// non-space characters) every wordInterval seconds, with a range report before each word and
// the finish report after the last; pause holds it, continue goes on from there, stop ends it
// without a finish report. The start report comes at once. A test may also move the reading
// itself (advanceForTesting). One delegate, held weakly, told on the main queue.
class SystemSpeechSynthesizerDelegate {
 public:
  virtual ~SystemSpeechSynthesizerDelegate() = default;
  virtual void didStartSpeechUtterance() {}
  // The range (UTF-16 offset and length) about to be spoken, and the utterance's length.
  virtual void willSpeakRangeOfSpeechString(size_t /*location*/, size_t /*length*/, size_t /*utteranceLength*/) {}
  virtual void didFinishSpeechUtterance() {}
};

class SystemSpeechSynthesizer {
 public:
  SystemSpeechSynthesizer();
  ~SystemSpeechSynthesizer();
  SystemSpeechSynthesizer(const SystemSpeechSynthesizer&) = delete;
  SystemSpeechSynthesizer& operator=(const SystemSpeechSynthesizer&) = delete;

  void setDelegate(std::weak_ptr<SystemSpeechSynthesizerDelegate> d) { delegate_ = std::move(d); }
  // A new utterance replaces the one being read.
  void speakUtterance(const std::string& text, const std::string& language);
  bool pauseSpeaking();
  bool continueSpeaking();
  bool stopSpeaking();
  bool isSpeaking() const { return speaking_; }
  bool isPaused() const { return paused_; }
  // Seconds per word of the reading on the clock; 0 or less: only tests move it.
  double wordInterval = 0.2;
  // The UTF-16 offsets and lengths of the words of a text, in order.
  static std::vector<std::pair<size_t, size_t>> words(const std::string& text);
  // Every utterance spoken, with its language, in order.
  const std::vector<std::pair<std::string, std::string>>& utterances() const { return utterances_; }
  // Tests: the reading reaches this UTF-16 offset; at or past the end it finishes.
  void advanceForTesting(size_t location);

 private:
  void scheduleNextWord();
  void finish();
  std::weak_ptr<SystemSpeechSynthesizerDelegate> delegate_;
  std::vector<std::pair<std::string, std::string>> utterances_;
  std::vector<std::pair<size_t, size_t>> words_;
  size_t length_ = 0, nextWord_ = 0;
  uint64_t generation_ = 0;
  std::shared_ptr<int> alive_;
  bool speaking_ = false, paused_ = false;
};

}  // namespace kits
