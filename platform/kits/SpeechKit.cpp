/*
 * Plays the part of speech output and input by keeping state and calling weakly held delegates; no
 * sound is made or read in this code. SpeechSynthesizer and SpeechRecognizer are shared instances
 * moved along by explicit calls, including the ones for tests. SystemSpeechSynthesizer instead
 * steps through the words of its text with a chain of main-queue timers. A generation number ties
 * each timer to the utterance and the run it was set for, so starting, pausing, continuing,
 * stopping or finishing makes a pending timer do nothing.
 */
#include "SpeechKit.h"

#include <algorithm>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Text.h"

namespace kits {
namespace {

struct SpeechKitState {
  std::vector<std::string> created;
  std::map<std::string, std::string> params;
  std::shared_ptr<SpeechSynthesizer> tts;
  std::shared_ptr<SpeechRecognizer> asr;
};
SpeechKitState& speechKit() {
  static SpeechKitState s;
  return s;
}
[[maybe_unused]] const bool kSpeechKitReset = gcd::registerTestReset("kits::SpeechKit", [] {
  SpeechUtility::resetForTests();
  SpeechSynthesizer::resetForTests();
  SpeechRecognizer::resetForTests();
});

// The "params" key clears every setting before it takes its own value.
bool speechSetParam(std::map<std::string, std::string>& params, std::vector<std::string>& log,
                    const std::string& value, const std::string& key) {
  // An empty key is refused before anything changes, so it neither clears the settings nor reaches
  // the log.
  if (key.empty()) return false;
  if (key == kSpeechParamParams) params.clear();
  params[key] = value;
  // The log is not cleared with the settings: setting "a" and then the "params" key leaves one
  // entry in the map but two in the log, in call order.
  log.push_back(key + "=" + value);
  return true;
}

// An unset key and a key set to an empty value both give an empty string.
std::string speechGetParam(const std::map<std::string, std::string>& params, const std::string& key) {
  auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

}  // namespace

void SpeechUtility::createUtility(const std::string& params) { speechKit().created.push_back(params); }
// Unlike the per-object setters, this writes no log and gives the "params" key no clearing effect.
bool SpeechUtility::setParameter(const std::string& value, const std::string& key) {
  if (key.empty()) return false;
  speechKit().params[key] = value;
  return true;
}
const std::vector<std::string>& SpeechUtility::createdWith() { return speechKit().created; }
std::map<std::string, std::string> SpeechUtility::parameters() { return speechKit().params; }
void SpeechUtility::resetForTests() {
  speechKit().created.clear();
  speechKit().params.clear();
}

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizer::sharedInstance() {
  auto& s = speechKit();
  if (!s.tts) s.tts = std::make_shared<SpeechSynthesizer>();
  return s.tts;
}
// Drops the shared reference alone: a caller still holding the old object keeps it, while
// sharedInstance() makes a new one.
void SpeechSynthesizer::resetForTests() { speechKit().tts.reset(); }

bool SpeechSynthesizer::setParameter(const std::string& value, const std::string& key) {
  return speechSetParam(params_, log_, value, key);
}
std::string SpeechSynthesizer::parameterForKey(const std::string& key) const { return speechGetParam(params_, key); }

// Starting during speech replaces the text without an onCompleted for the earlier one. The flags
// are set before the delegate is called, so it sees the new state.
void SpeechSynthesizer::startSpeaking(const std::string& text) {
  text_ = text;
  speaking_ = true;
  paused_ = false;
  if (auto d = delegate_.lock()) d->onSpeakBegin();
}
void SpeechSynthesizer::pauseSpeaking() {
  if (speaking_) paused_ = true;
}
void SpeechSynthesizer::resumeSpeaking() { paused_ = false; }
void SpeechSynthesizer::stopSpeaking() {
  if (!speaking_) return;
  speaking_ = paused_ = false;
  if (auto d = delegate_.lock()) d->onCompleted(0);
}

void SpeechSynthesizer::advanceForTesting(int32_t percent) {
  if (!speaking_) return;
  percent = std::clamp(percent, 0, 100);
  // The end is counted in bytes of the UTF-8 text and rounded down: 10 bytes at 55 percent give 5.
  // It may therefore fall inside a multi-byte character.
  const int32_t end = static_cast<int32_t>(text_.size() * static_cast<size_t>(percent) / 100);
  if (auto d = delegate_.lock()) d->onSpeakProgress(percent, 0, end);
  if (percent == 100) {
    speaking_ = paused_ = false;
    if (auto d = delegate_.lock()) d->onCompleted(0);
  }
}

// Reports the error even when nothing is being spoken.
void SpeechSynthesizer::failForTesting(int32_t errorCode) {
  speaking_ = paused_ = false;
  if (auto d = delegate_.lock()) d->onCompleted(errorCode);
}

std::shared_ptr<SpeechRecognizer> SpeechRecognizer::sharedInstance() {
  auto& s = speechKit();
  if (!s.asr) s.asr = std::make_shared<SpeechRecognizer>();
  return s.asr;
}
void SpeechRecognizer::resetForTests() { speechKit().asr.reset(); }

bool SpeechRecognizer::setParameter(const std::string& value, const std::string& key) {
  return speechSetParam(params_, log_, value, key);
}
std::string SpeechRecognizer::parameterForKey(const std::string& key) const { return speechGetParam(params_, key); }

bool SpeechRecognizer::startListening() {
  if (listening_ || refuseStart_) return false;
  listening_ = true;
  return true;
}
// A waiting result goes out as the last one before the completion, and is then cleared so that the
// next session does not deliver it again. cancel() drops it undelivered.
void SpeechRecognizer::stopListening() {
  if (!listening_) return;
  if (!result_.empty())
    if (auto d = delegate_.lock()) d->onResults(result_, true);
  result_.clear();
  end(0, "");
}
void SpeechRecognizer::cancel() {
  if (!listening_) return;
  result_.clear();
  end(0, "");
}
void SpeechRecognizer::deliverForTesting(const ns::Array& results, bool isLast) {
  if (!listening_) return;
  if (auto d = delegate_.lock()) d->onResults(results, isLast);
}
void SpeechRecognizer::failForTesting(int32_t errorCode, const std::string& description) {
  end(errorCode, description);
}
// Listening is switched off before the delegate hears of it, so startListening() called from
// onCompleted is not refused as already running.
void SpeechRecognizer::end(int32_t code, const std::string& description) {
  listening_ = false;
  if (auto d = delegate_.lock()) d->onCompleted(code, description);
}

// The token's lifetime is that of the object; timers hold it weakly to learn whether the object
// still exists.
SystemSpeechSynthesizer::SystemSpeechSynthesizer() : alive_(std::make_shared<int>(0)) {}
SystemSpeechSynthesizer::~SystemSpeechSynthesizer() = default;

// Splits the text into (start, length) ranges in UTF-16 units, leaving out white space: "ab 中文"
// gives (0,2), (3,1) and (4,1).
std::vector<std::pair<size_t, size_t>> SystemSpeechSynthesizer::words(const std::string& text) {
  std::vector<std::pair<size_t, size_t>> out;
  const std::u16string u = ns::utf8ToUtf16(text);
  auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x3000; };
  // CJK and other wide scripts read one character a word.
  auto isWide = [](char16_t c) { return c >= 0x2E80; };
  size_t i = 0;
  while (i < u.size()) {
    // Tested before isWide, because the ideographic space 0x3000 also lies in the wide range and
    // would otherwise become a word.
    if (isSpace(u[i])) {
      ++i;
      continue;
    }
    const size_t begin = i;
    // Surrogates lie above 0x2E80 too, so an emoji outside the basic plane lands here and makes
    // one word of length 2.
    if (isWide(u[i])) {
      ++i;
      if (i < u.size() && u[i] >= 0xDC00 && u[i] <= 0xDFFF) ++i;  // the pair's second half
    } else {
      while (i < u.size() && !isSpace(u[i]) && !isWide(u[i])) ++i;
    }
    out.emplace_back(begin, i - begin);
  }
  return out;
}

// The new generation silences the timer of an utterance still running, which gets no finish call.
// The first word is announced one interval after the start, not at once.
void SystemSpeechSynthesizer::speakUtterance(const std::string& text, const std::string& language) {
  ++generation_;
  utterances_.emplace_back(text, language);
  length_ = ns::utf16Length(text);
  words_ = words(text);
  nextWord_ = 0;
  speaking_ = true;
  paused_ = false;
  if (auto d = delegate_.lock()) d->didStartSpeechUtterance();
  scheduleNextWord();
}

void SystemSpeechSynthesizer::scheduleNextWord() {
  // With an interval of zero or less no timer is set, and the utterance moves on by
  // advanceForTesting alone.
  if (wordInterval <= 0 || !speaking_ || paused_) return;
  std::weak_ptr<int> alive = alive_;
  const uint64_t gen = generation_;
  gcd::after(gcd::seconds(wordInterval), gcd::mainQueue(), [this, alive, gen] {
    // The token must be tested first: the other conditions read members, which are gone once the
    // object is destroyed.
    if (alive.expired() || gen != generation_ || !speaking_ || paused_) return;
    // The end takes a tick of its own: three words finish on the fourth tick, and a text without
    // words on the first.
    if (nextWord_ >= words_.size()) {
      finish();
      return;
    }
    const auto [at, len] = words_[nextWord_++];
    if (auto d = delegate_.lock()) d->willSpeakRangeOfSpeechString(at, len, length_);
    scheduleNextWord();
  });
}

void SystemSpeechSynthesizer::finish() {
  ++generation_;
  speaking_ = paused_ = false;
  if (auto d = delegate_.lock()) d->didFinishSpeechUtterance();
}

bool SystemSpeechSynthesizer::pauseSpeaking() {
  if (!speaking_ || paused_) return false;
  paused_ = true;
  // Voids the pending tick. Without this, a quick pause and continue would leave two timer chains
  // running; as it is, the next word waits a full interval after continuing.
  ++generation_;
  return true;
}
bool SystemSpeechSynthesizer::continueSpeaking() {
  if (!paused_) return false;
  paused_ = false;
  ++generation_;
  scheduleNextWord();
  return true;
}
// Ends without telling the delegate, unlike finish().
bool SystemSpeechSynthesizer::stopSpeaking() {
  if (!speaking_) return false;
  ++generation_;
  speaking_ = paused_ = false;
  return true;
}
void SystemSpeechSynthesizer::advanceForTesting(size_t location) {
  if (!speaking_) return;
  // Words starting at or before the location count as spoken, so the timers go on after them: for
  // "ab 中文", location 3 makes (4,1) the next word. A location at or past the length finishes the
  // utterance.
  if (location < length_) {
    while (nextWord_ < words_.size() && words_[nextWord_].first <= location) ++nextWord_;
    if (auto d = delegate_.lock()) d->willSpeakRangeOfSpeechString(location, 1, length_);
    return;
  }
  finish();
}

}  // namespace kits
