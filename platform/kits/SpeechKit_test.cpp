/*
 * Drives the speech engines, the system synthesiser and the small system services through their
 * public calls and checks what their delegates or records hold afterwards. Outside events come
 * from the test itself: the ForTesting calls move a reading or end a listening session, and a test
 * clock releases the system synthesiser's words. The synthesiser and recogniser tests work on the
 * process-wide instances, so settings and delegates belong to objects that outlive one test body.
 */
#include "SpeechKit.h"

#include "dispatch/Clock.h"

#include <gtest/gtest.h>

#include "SystemServices.h"
#include "foundation/AppHome.h"
#include "ui/ApplicationDelegate.h"

#include <fstream>

namespace {

// One listener serves both engines. The two onCompleted overloads differ in their parameters, so a
// synthesiser end lands in ends and a recogniser end, which also has a description, in asrEnds.
struct SpeechListener : kits::SpeechSynthesizerDelegate, kits::SpeechRecognizerDelegate {
  std::vector<int32_t> progress;
  std::vector<int32_t> ends;
  std::vector<ns::Array> results;
  std::vector<std::pair<int32_t, std::string>> asrEnds;
  void onSpeakProgress(int32_t p, int32_t, int32_t) override { progress.push_back(p); }
  void onCompleted(int32_t code) override { ends.push_back(code); }
  void onResults(const ns::Array& r, bool) override { results.push_back(r); }
  void onCompleted(int32_t code, const std::string& d) override { asrEnds.push_back({code, d}); }
};

TEST(KitsSpeech, SettingsAreKeptByKeyAndTheParameterSetClearsThem) {
  auto tts = kits::SpeechSynthesizer::sharedInstance();
  tts->setParameter("50", kits::kSpeechParamSpeed);
  tts->setParameter("", kits::kSpeechParamParams);
  EXPECT_EQ(tts->parameterForKey(kits::kSpeechParamSpeed), "");
  tts->setParameter("xiaoyan", kits::kSpeechParamVoiceName);
  EXPECT_EQ(tts->parameterForKey(kits::kSpeechParamVoiceName), "xiaoyan");
  EXPECT_FALSE(tts->setParameter("x", ""));
  // The refused call just above leaves no entry, so the voice name is still the last one logged.
  EXPECT_EQ(tts->parameterLog().back(), "voice_name=xiaoyan");
}

TEST(KitsSpeech, ReadingReportsProgressPauseAndEnd) {
  // The engine holds its delegate weakly, so this local pointer is what keeps the listener alive
  // through the test.
  auto l = std::make_shared<SpeechListener>();
  auto tts = kits::SpeechSynthesizer::sharedInstance();
  tts->setDelegate(l);
  tts->startSpeaking("abcd");
  EXPECT_TRUE(tts->isSpeaking());
  tts->pauseSpeaking();
  EXPECT_TRUE(tts->isPaused());
  tts->resumeSpeaking();
  tts->advanceForTesting(50);
  tts->advanceForTesting(100);
  // Reaching 100 is reported as progress first and then ends the reading, so 100 stands here and
  // code 0 in ends.
  EXPECT_EQ(l->progress, (std::vector<int32_t>{50, 100}));
  EXPECT_EQ(l->ends, std::vector<int32_t>{0});
  EXPECT_FALSE(tts->isSpeaking());
  tts->stopSpeaking();  // not reading: no second end
  EXPECT_EQ(l->ends.size(), 1u);
}

TEST(KitsSpeech, ListeningEndsWithTheResultGivenOrNothing) {
  auto l = std::make_shared<SpeechListener>();
  auto asr = kits::SpeechRecognizer::sharedInstance();
  asr->setDelegate(l);
  EXPECT_TRUE(asr->startListening());
  // A second start is refused while the first session goes on; the stop below still ends that
  // session with its result.
  EXPECT_FALSE(asr->startListening());
  asr->setResultForTesting(ns::Array{ns::Value(ns::Dictionary{{"x", "1"}})});
  asr->stopListening();
  ASSERT_EQ(l->results.size(), 1u);
  asr->startListening();
  asr->cancel();
  EXPECT_EQ(l->results.size(), 1u);
  asr->startListening();
  asr->failForTesting(10118, "no speech");
  // Three sessions, three ends: the stop, the cancel and the failure. The cancel added an end but
  // no result, and index 2 is the failure.
  ASSERT_EQ(l->asrEnds.size(), 3u);
  EXPECT_EQ(l->asrEnds[2].first, 10118);
  EXPECT_FALSE(asr->isListening());
}

TEST(KitsSystemServices, RegistrationAndVibrationAreRecorded) {
  kits::RemoteNotifications::registerUserNotificationSettings(7);
  kits::RemoteNotifications::registerForRemoteNotifications();
  EXPECT_EQ(kits::RemoteNotifications::calls(), (std::vector<std::string>{"settings:7", "remote"}));
  // The second registration call takes no types; the 7 is read back from the settings recorded
  // just before it.
  EXPECT_EQ(ui::AppEvents::shared().remoteNotificationTypes(), 7u);
  kits::playSystemSound(kits::kSystemSoundVibrate);
  EXPECT_EQ(kits::playedSystemSounds(), std::vector<uint32_t>{4095});
}

struct PreviewListener : kits::DocumentPreviewDelegate {
  int ended = 0;
  void documentPreviewDidEnd(kits::DocumentPreviewController&) override { ++ended; }
};

TEST(KitsSystemServices, APreviewShowsAReadableFileAndEndsOnce) {
  auto l = std::make_shared<PreviewListener>();
  auto missing = std::make_shared<kits::DocumentPreviewController>(ns::temporaryDirectory() + "/none.pdf");
  EXPECT_FALSE(missing->presentPreviewAnimated(true));
  const std::string path = ns::temporaryDirectory() + "/doc.pdf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before the preview looks for it.
  std::ofstream(path) << "%PDF";
  // The controller must be owned by a shared_ptr, because presenting calls shared_from_this.
  auto p = std::make_shared<kits::DocumentPreviewController>(path);
  p->setDelegate(l);
  ASSERT_TRUE(p->presentPreviewAnimated(true));
  // One entry only: the missing file was turned down before it could be listed.
  EXPECT_EQ(kits::DocumentPreviewController::presented().size(), 1u);
  p->endPreview();
  p->endPreview();
  EXPECT_EQ(l->ended, 1);
}

}  // namespace

namespace {

// Reports are kept as text in one list, so a single comparison checks both content and order. A
// range is written as offset/total: "2/4" is the word at offset 2 of a text of 4 units.
struct SystemVoiceListener : kits::SystemSpeechSynthesizerDelegate {
  std::vector<std::string> events;
  void didStartSpeechUtterance() override { events.push_back("start"); }
  void willSpeakRangeOfSpeechString(size_t at, size_t, size_t of) override {
    events.push_back(std::to_string(at) + "/" + std::to_string(of));
  }
  void didFinishSpeechUtterance() override { events.push_back("finish"); }
};

TEST(KitsSpeech, TheSystemSynthesiserCountsInUtf16AndFinishesAtTheEnd) {
  auto listener = std::make_shared<SystemVoiceListener>();
  kits::SystemSpeechSynthesizer s;
  s.setDelegate(listener);
  s.speakUtterance("上证指数", "zh-CN");
  EXPECT_TRUE(s.isSpeaking());
  EXPECT_TRUE(s.pauseSpeaking());
  EXPECT_FALSE(s.pauseSpeaking());
  EXPECT_TRUE(s.continueSpeaking());
  // The four characters take one UTF-16 unit each (they are 12 bytes in UTF-8), so offset 2 is the
  // third character and offset 4 is the end, which gives the finish and no range.
  s.advanceForTesting(2);
  s.advanceForTesting(4);
  EXPECT_FALSE(s.isSpeaking());
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "2/4", "finish"}));
  EXPECT_EQ(s.utterances().at(0).second, "zh-CN");
}

TEST(KitsSpeech, TheSystemSynthesiserReadsWordByWordOnTheClock) {
  gcd::TestClockScope clock;
  auto listener = std::make_shared<SystemVoiceListener>();
  kits::SystemSpeechSynthesizer s;
  s.setDelegate(listener);
  s.speakUtterance("上证 index 涨", "zh-CN");  // words at 0, 1, 3 and 9 of 10
  EXPECT_EQ(listener->events, std::vector<std::string>{"start"});
  // One word interval is 0.2 seconds, so each step of 200 ms releases one report. The first word
  // comes after a full interval, not together with the start.
  clock.advance(std::chrono::milliseconds(200));
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "0/10", "1/10"}));
  // Paused: the clock moves, the reading does not; continued: on from the next word.
  EXPECT_TRUE(s.pauseSpeaking());
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(listener->events.size(), 3u);
  EXPECT_TRUE(s.continueSpeaking());
  clock.advance(std::chrono::milliseconds(200));
  clock.advance(std::chrono::milliseconds(200));
  // The finish takes an interval of its own after the last word: four words and the finish need
  // five steps, two before the pause and three after it.
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "0/10", "1/10", "3/10", "9/10", "finish"}));
  EXPECT_FALSE(s.isSpeaking());

  // Stopped: no more reports, no finish.
  listener->events.clear();
  s.speakUtterance("一二三", "zh-CN");
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(s.stopSpeaking());
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "0/3"}));
  // A new utterance while reading replaces the old one's reports.
  listener->events.clear();
  s.speakUtterance("甲乙", "zh-CN");
  // Only 100 ms pass, less than one interval, so the first utterance is replaced before its first
  // word. It leaves a start and neither a range nor a finish.
  clock.advance(std::chrono::milliseconds(100));
  s.speakUtterance("丙", "zh-CN");
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"start", "start", "0/1", "finish"}));
}

TEST(KitsSpeech, WordsAreWideCharactersOrRunsOfOthers) {
  using W = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(kits::SystemSpeechSynthesizer::words(""), W{});
  // Spaces count in the offsets but belong to no word: "ab" begins at 2 and "c" at 6.
  EXPECT_EQ(kits::SystemSpeechSynthesizer::words("  ab  c"), (W{{2, 2}, {6, 1}}));
  // A wide character ends a run even without a space, so three units give three words.
  EXPECT_EQ(kits::SystemSpeechSynthesizer::words("a股b"), (W{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(kits::SystemSpeechSynthesizer::words("\U0002000B字"), (W{{0, 2}, {2, 1}}));  // a pair is one
}

TEST(KitsSpeech, ARefusingRecogniserDoesNotListen) {
  auto asr = kits::SpeechRecognizer::sharedInstance();
  asr->setRefuseStartForTesting(true);
  EXPECT_FALSE(asr->startListening());
  EXPECT_FALSE(asr->isListening());
}

}  // namespace
