#pragma once
// Records voice messages and plays voice files for one chat screen: the recorder with a
// level meter ten times a second, the player with loudspeaker and earpiece (also switched
// by the proximity sensor), and one listener. Recording starts only once the user has
// granted the microphone: while the permission request is unanswered nothing is recorded.
// Main thread only.
// The helper holds its listener weakly; the chat screen owns the helper.
// Example:
//   auto audio = JQIMAudioHelper::create(/*playVoiceByEarpiece=*/false);
//   audio->setDelegate(screen);  // screen: std::shared_ptr<JQIMAudioDelegate>
//   if (audio->canRecord()) audio->record();
//   audio->stopRecord();         // audioRecorderDidFinishRecording follows
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dispatch/Timer.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kits/Audio.h"
#include "ui/Alert.h"

// The listener; every operation is optional (the default does nothing).
class JQIMAudioDelegate {
 public:
  virtual ~JQIMAudioDelegate() = default;
  // path: the recording's file URL without "file:" ("///..."); fileName relative to the
  // user's cache folder.
  virtual void audioRecorderDidFinishRecording(const std::string& /*path*/, const std::string& /*fileName*/,
                                               float /*audioDuration*/, bool /*successfully*/) {}
  virtual void audioPowerChange(double /*level*/) {}
  virtual void audioPlayerDidFinishPlaying(bool /*successfully*/) {}
};

class JQIMAudioHelper : public kits::AudioRecorderDelegate,
                        public kits::AudioPlayerDelegate,
                        public ui::AlertViewDelegate,
                        public std::enable_shared_from_this<JQIMAudioHelper> {
 public:
  // playVoiceByEarpiece: the user's setting; mode 1 and play-and-record when on.
  static std::shared_ptr<JQIMAudioHelper> create(bool playVoiceByEarpiece = false);
  ~JQIMAudioHelper() override;

  void setDelegate(std::weak_ptr<JQIMAudioDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<JQIMAudioDelegate> delegate() const { return delegate_.lock(); }
  int64_t playMode() const { return playMode_; }
  void setPlayMode(int64_t m) { playMode_ = m; }
  const std::optional<std::string>& recordFileName() const { return recordFileName_; }
  void setRecordFileName(std::optional<std::string> n) { recordFileName_ = std::move(n); }
  // The file being recorded or played; made for a new recording when empty ("" without a
  // login user).
  std::string currentAudioPath();
  void setCurrentAudioPath(std::optional<std::string> p) { currentAudioPath_ = std::move(p); }
  // Made on first use; nullptr (and a failed recording reported) when it cannot be made.
  std::shared_ptr<kits::AudioRecorder> audioRecorder();
  std::shared_ptr<kits::AudioPlayer> audioPlayer();
  bool isMetering() const { return timer_.isValid(); }

  // True only when the user has granted the microphone; asks when not yet asked.
  bool canRecord();
  // Records once the microphone is granted (at once when it is, after the user's answer
  // when it is not yet known); shows the microphone alert when refused.
  void record();
  void pauseRecord();
  void resumeRecord() { record(); }
  void stopRecord();
  // True when a running or paused recording was stopped and its file deleted.
  bool cancel();
  bool isWaitingForPermission() const { return waitingForPermission_; }

  void play(const std::string& path) { play(path, 0); }
  void play(const std::string& path, int64_t mode);
  bool changePlayMode(int64_t mode);
  void pausePlay();
  void stopPlay();
  void routeChange(const ns::Notification& n);
  void sensorStateChange(const ns::Notification& n);
  void setAudioSession();
  static ns::Dictionary getAudioSetting();

  // The alert shown when the microphone is refused, if any.
  const ui::AlertViewPtr& microphoneAlert() const { return alert_; }

  void audioRecorderDidFinishRecording(kits::AudioRecorder& r, bool successfully) override;
  void audioRecorderEncodeErrorDidOccur(kits::AudioRecorder& r, const std::string& error) override;
  void audioPlayerDidFinishPlaying(kits::AudioPlayer& p, bool successfully) override;
  void audioPlayerDecodeErrorDidOccur(kits::AudioPlayer& p, const std::string& error) override;
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

 private:
  JQIMAudioHelper() = default;
  std::string pathText() const;
  void startRecording();
  void startMeter();
  void stopMeter();
  void tick();
  bool setCategory(const std::string& category, bool log);

  std::weak_ptr<JQIMAudioDelegate> delegate_;
  std::shared_ptr<kits::AudioRecorder> audioRecorder_;
  gcd::TimerSource timer_;
  std::optional<std::string> currentAudioPath_;
  std::optional<std::string> recordFileName_;
  std::shared_ptr<kits::AudioPlayer> audioPlayer_;
  int64_t playMode_ = 0;
  bool waitingForPermission_ = false;
  bool wantsRecording_ = false;
  ui::AlertViewPtr alert_;
};
