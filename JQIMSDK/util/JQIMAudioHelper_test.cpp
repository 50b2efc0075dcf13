/*
 * Drives one audio helper against simulated permission answers, recorder power, proximity and
 * time, and checks what reaches the listener and the shared audio session. The fixture stores a
 * login user and attaches a recording listener, then a test grants or refuses the microphone,
 * moves the test clock or runs the main loop, and only then looks at results. The audio session,
 * proximity sensor and preference store are shared by the whole process, so a test must set the
 * state it depends on.
 */
#include "JQIMAudioHelper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "JQIMCacheHelper.h"
#include "JQIMFileHelper.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "device/Device.h"
#include "kits/Photos.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"
#include "kvx_testing.h"

namespace {

using namespace std::chrono_literals;

// The initializer of this constant does the registering. The refused-microphone test expects
// exactly one opened URL, so addresses opened earlier must not carry over.
const bool kAudioHelperReset = kvx::testing::registerReset("JQIMUtil.audio", [] {
  ui::Application::resetForTests();
  ui::URLOpener::resetForTests();
});

// Keeps callbacks in order of arrival, so a test can check how many came as well as what they
// held.
struct Listener : JQIMAudioDelegate {
  struct Finish {
    std::string path, name;
    float duration;
    bool ok;
  };
  std::vector<Finish> finished;
  std::vector<double> levels;
  std::vector<bool> played;
  void audioRecorderDidFinishRecording(const std::string& p, const std::string& n, float d, bool ok) override {
    finished.push_back({p, n, d, ok});
  }
  void audioPowerChange(double level) override { levels.push_back(level); }
  void audioPlayerDidFinishPlaying(bool ok) override { played.push_back(ok); }
};

struct AudioFixture : ::testing::Test {
  // Declared first, so the test clock is in place before the helper is built and is torn down
  // after it.
  gcd::TestClockScope clock;
  // The fixture must own the listener: the helper's weak reference would expire at once and
  // callbacks would be lost.
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  std::shared_ptr<JQIMAudioHelper> audio = JQIMAudioHelper::create();
  void SetUp() override {
    // Without this user a recording has no path and is reported as failed.
    JQIMCacheHelper::setValue(ns::Value("me"), kJQIMUserNameKey);
    audio->setDelegate(listener);
  }
  void advance(gcd::Duration d) { gcd::useTestClock().advance(d); }
};

TEST_F(AudioFixture, RecordingWaitsForThePermissionAnswer) {
  audio->record();
  gcd::drainMainQueue();
  EXPECT_TRUE(audio->isWaitingForPermission());
  // The getter creates the recorder on demand and may return null, hence the guard. What matters
  // is that nothing is recording yet.
  EXPECT_FALSE(audio->audioRecorder() && audio->audioRecorder()->isRecording());
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(true);
  // The answer takes effect through the main loop, so the test runs it until the flag clears, for
  // two seconds at most.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !audio->isWaitingForPermission(); }, 2s));
  ASSERT_TRUE(audio->audioRecorder());
  EXPECT_TRUE(audio->audioRecorder()->isRecording());
  EXPECT_EQ(kits::AudioSession::sharedInstance().category(), kits::kAudioSessionCategoryPlayAndRecord);
}

TEST_F(AudioFixture, RefusedMicrophoneShowsTheAlertAndRecordsNothing) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "10.3"; });
  audio->record();
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(false);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return audio->microphoneAlert() != nullptr; }, 2s));
  auto alert = audio->microphoneAlert();
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message, "需要启用您的麦克风\n请启用麦克风-设置/隐私/麦克风");
  // A refusal is shown only through the alert; it is not reported as a finished recording.
  EXPECT_TRUE(listener->finished.empty());
  EXPECT_FALSE(audio->isMetering());
  // Index 1 is the settings button, as the titles below confirm, and pressing it opens one URL.
  audio->clickedButtonAtIndex(*alert, 1);
  ASSERT_EQ(ui::URLOpener::shared().openedURLs().size(), 1u);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "设置");
}

// Runs two recordings on the same helper, because the second must get its own file name instead of
// reusing the first.
TEST_F(AudioFixture, TwoRecordingsGiveTwoFilesWithDurationsAndLevels) {
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(true);
  kits::AudioRecorder::setAveragePowerForTesting(-80);
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) {
    audio->record();
    advance(0ms);
    // Only this step adds to the duration, which must come out as 1.5 seconds.
    advance(1500ms);
    audio->stopRecord();
    // The finish callback may come after stopRecord returns, so each pass waits for its own entry:
    // one on the first pass, two on the second.
    ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->finished.size() == size_t(i + 1); }, 2s));
    const auto& f = listener->finished.back();
    EXPECT_TRUE(f.ok);
    EXPECT_FLOAT_EQ(f.duration, 1.5f);
    EXPECT_EQ(f.name.rfind("/audio/audio", 0), 0u);
    EXPECT_EQ(f.path.rfind("///", 0), 0u);
    // The reported path starts with three slashes; dropping two leaves an absolute file path, so
    // "///a/b" becomes "/a/b".
    EXPECT_TRUE(ns::FileManager::fileExists(f.path.substr(2)));
    EXPECT_NE(f.path.find(*JQIMFileHelper::imCacheFolder() + "/audio/audio"), std::string::npos);
    names.push_back(f.name);
  }
  EXPECT_NE(names[0], names[1]);
  ASSERT_FALSE(listener->levels.empty());
  // An average power of -80 must reach the listener as level 0.5.
  EXPECT_DOUBLE_EQ(listener->levels.front(), 0.5);
  // Ten levels a second over 1.5 seconds is about 15 for one recording, so two recordings pass
  // this bound with room to spare.
  EXPECT_GE(listener->levels.size(), 15u);
  EXPECT_FALSE(audio->isMetering());
}

TEST_F(AudioFixture, CancelDiscardsOnlyARunningRecording) {
  // With nothing recorded yet, cancelling has nothing to discard and returns false.
  EXPECT_FALSE(audio->cancel());
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(true);
  audio->record();
  advance(500ms);
  // Read before cancelling: afterwards this call could make a new path, and the missing-file check
  // would then prove nothing.
  std::string path = audio->currentAudioPath();
  EXPECT_TRUE(audio->cancel());
  // Gives a finish callback already queued on the main queue the chance to arrive before the
  // listener is checked.
  gcd::drainMainQueue();
  EXPECT_FALSE(ns::FileManager::fileExists(path));
  EXPECT_TRUE(listener->finished.empty());
  EXPECT_FALSE(audio->isMetering());
}

TEST_F(AudioFixture, NoLoginUserReportsAFailedRecordingOnce) {
  // A null value removes the user stored by SetUp. The microphone is still granted, so the failure
  // comes from the missing user.
  JQIMCacheHelper::setValue(ns::Value(), kJQIMUserNameKey);
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(true);
  audio->record();
  // Checked without running the main loop, so the failure must be reported before record returns.
  ASSERT_EQ(listener->finished.size(), 1u);
  EXPECT_FALSE(listener->finished[0].ok);
  EXPECT_EQ(listener->finished[0].duration, 0);
}

TEST_F(AudioFixture, PlaybackModesAndProximity) {
  std::string file = ns::documentsDirectory() + "/v.mp4";
  ASSERT_TRUE(ns::writeFile(file, std::string_view("voice")));
  // Creating an earpiece helper already changes the shared session's category, so the check after
  // play proves that playing switched it back.
  auto earpiece = JQIMAudioHelper::create(true);
  EXPECT_EQ(earpiece->playMode(), 1);
  EXPECT_EQ(kits::AudioSession::sharedInstance().category(), kits::kAudioSessionCategoryPlayAndRecord);

  audio->play(file);  // always the loudspeaker
  EXPECT_EQ(audio->playMode(), 0);
  EXPECT_EQ(kits::AudioSession::sharedInstance().category(), kits::kAudioSessionCategoryPlayback);
  EXPECT_TRUE(kits::ProximitySensor::isEnabled());
  EXPECT_TRUE(kits::RemoteControl::isReceiving());
  ASSERT_TRUE(audio->audioPlayer()->isPlaying());
  // A near sensor moves the sound to the earpiece category and a far one returns it to the
  // loudspeaker. Both changes are waited for on the main loop.
  kits::ProximitySensor::setStateForTesting(true);
  ASSERT_TRUE(gcd::runMainLoopUntil(
      [] { return kits::AudioSession::sharedInstance().category() == kits::kAudioSessionCategoryPlayAndRecord; }, 2s));
  kits::ProximitySensor::setStateForTesting(false);
  ASSERT_TRUE(gcd::runMainLoopUntil(
      [] { return kits::AudioSession::sharedInstance().category() == kits::kAudioSessionCategoryPlayback; }, 2s));

  // Ends playback by hand, since the file holds only the text "voice"; finishing must also switch
  // the proximity sensor off.
  audio->audioPlayer()->finishForTesting(true);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->played.size() == 1; }, 2s));
  EXPECT_TRUE(listener->played[0]);
  EXPECT_FALSE(kits::ProximitySensor::isEnabled());

  // Stopping while nothing plays changes nothing.
  kits::AudioSession::sharedInstance().setActive(true);
  // The session was made active just before, so a deactivation by this call would show.
  audio->stopPlay();
  EXPECT_TRUE(kits::AudioSession::sharedInstance().isActive());

  audio->play(file + ".missing");
  // A missing file is reported as failed before play returns, as the second entry after the normal
  // finish.
  ASSERT_EQ(listener->played.size(), 2u);
  EXPECT_FALSE(listener->played[1]);
}

TEST_F(AudioFixture, RouteChangeToNoHeadphonesPauses) {
  std::string file = ns::documentsDirectory() + "/v.mp4";
  ASSERT_TRUE(ns::writeFile(file, std::string_view("voice")));
  audio->play(file);
  ns::Notification n;
  n.userInfo.set(kits::kAudioSessionRouteChangeReasonKey, 2);
  n.userInfo.set(kits::kAudioSessionRouteChangePreviousRouteKey, ns::Array{ns::Value("Headphones")});
  // Calls the handler directly instead of posting the notification, so the player can be checked
  // at once.
  audio->routeChange(n);
  EXPECT_FALSE(audio->audioPlayer()->isPlaying());
}

TEST(JQIMAudioHelper, RecorderSettings) {
  auto s = JQIMAudioHelper::getAudioSetting();
  // The count catches a setting added or dropped, including the two not compared by value.
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(s["AVFormatIDKey"], ns::Value(int64_t(1633772320)));
  EXPECT_EQ(s["AVSampleRateKey"], ns::Value(8000));
  EXPECT_EQ(s["AVNumberOfChannelsKey"], ns::Value(1));
}

}  // namespace
