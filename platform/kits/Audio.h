#pragma once
// Audio session, recorder, player, proximity sensor and remote-control events. There is no
// microphone or speaker behind them: a recording writes a silent MPEG-4 audio file (AAC,
// 8 kHz, mono) as long as it ran on the dispatch clock; a player "plays" any readable file
// until it is stopped or a test finishes it, and such a file to its end; the microphone
// permission is answered by a test, or by the answer the program gives for its user. Every
// report comes on the main queue.
//
// Main thread for the session, recorders and players (their timers are on the dispatch clock);
// the test settings are kept under a lock. Delegates are held weakly.
//
//   auto& session = kits::AudioSession::sharedInstance();
//   session.requestRecordPermission([](bool granted) { if (!granted) showMicHint(); });
//   std::string why;
//   auto rec = kits::AudioRecorder::create(voicePath, {}, &why);  // nullptr with why
//   rec->setDelegate(chat);  // told on the main queue when the file is written
//   rec->record();
//   rec->stop();
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kits {

inline constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
inline constexpr const char* kAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";
inline constexpr const char* kAudioSessionRouteChangePreviousRouteKey = "AVAudioSessionRouteChangePreviousRouteKey";
inline constexpr const char* kAudioSessionPortHeadphones = "Headphones";
inline constexpr const char* kProximityStateDidChangeNotification = "UIDeviceProximityStateDidChangeNotification";

enum class RecordPermission { Undetermined, Denied, Granted };

class AudioSession {
 public:
  static AudioSession& sharedInstance();

  bool setCategory(const std::string& category, std::string* error = nullptr);
  const std::string& category() const { return category_; }
  bool setActive(bool active, std::string* error = nullptr);
  bool isActive() const { return active_; }

  RecordPermission recordPermission() const { return permission_; }
  // Asks the user once; the handler runs on the main queue when the user has answered
  // (at once, later on the main queue, when the answer is already known).
  void requestRecordPermission(std::function<void(bool granted)> handler);
  size_t pendingPermissionRequests() const { return pending_.size(); }

  // Tests: the user's answer to the pending and every later request.
  void answerRecordPermissionForTesting(bool granted);
  // What the user answers the prompt with when it comes (nobody is there to be asked): the
  // first request settles the permission.
  void setPromptAnswer(std::optional<bool> granted) { promptAnswer_ = granted; }
  // Tests: a category change fails with this error until cleared.
  void setCategoryErrorForTesting(std::optional<std::string> error) { categoryError_ = std::move(error); }
  static void resetForTesting();

 private:
  std::string category_ = "AVAudioSessionCategorySoloAmbient";
  bool active_ = false;
  RecordPermission permission_ = RecordPermission::Undetermined;
  std::vector<std::function<void(bool)>> pending_;
  std::optional<std::string> categoryError_;
  std::optional<bool> promptAnswer_;
};

// A silent MPEG-4 audio file of that many seconds (AAC-LC frames of silence); the length
// the file's movie header gives, to the millisecond; none for anything else.
ns::Data silentAudioFile(double seconds);
std::optional<double> audioFileDuration(const std::string& path);

class AudioRecorder;
class AudioRecorderDelegate {
 public:
  virtual ~AudioRecorderDelegate() = default;
  virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) = 0;
  virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& recorder, const std::string& error) = 0;
};

class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
 public:
  // nullptr with the error when the file cannot be created where asked.
  static std::shared_ptr<AudioRecorder> create(const std::string& path, const ns::Dictionary& settings,
                                               std::string* error);
  const std::string& path() const { return path_; }
  const ns::Dictionary& settings() const { return settings_; }
  void setDelegate(std::weak_ptr<AudioRecorderDelegate> d) { delegate_ = std::move(d); }
  void setMeteringEnabled(bool on) { metering_ = on; }
  bool isMeteringEnabled() const { return metering_; }

  bool record();
  void pause();
  // Writes the file and reports the finish on the main queue.
  void stop();
  bool isRecording() const { return recording_; }
  // Recording or paused: started and not yet stopped.
  bool isStarted() const { return started_; }
  bool deleteRecording();
  double currentTime() const;

  void updateMeters() {}
  // Decibels, -160 to 0 (tests set the level the "microphone" hears).
  double averagePowerForChannel(int channel) const;
  static void setAveragePowerForTesting(double decibels);
  // Tests: the encoder fails now.
  void failEncodingForTesting(const std::string& error);
  // Tests: the next recorders cannot be created.
  static void setCreationErrorForTesting(std::optional<std::string> error);

 private:
  std::string path_;
  ns::Dictionary settings_;
  std::weak_ptr<AudioRecorderDelegate> delegate_;
  bool metering_ = false;
  bool recording_ = false;
  bool started_ = false;
  double accumulated_ = 0;
  double resumedAt_ = 0;
};

class AudioPlayer;
class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
  virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const std::string& error) = 0;
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  // nullptr with the error when the file cannot be read.
  static std::shared_ptr<AudioPlayer> create(const std::string& path, std::string* error);
  const std::string& path() const { return path_; }
  void setDelegate(std::weak_ptr<AudioPlayerDelegate> d) { delegate_ = std::move(d); }
  void setNumberOfLoops(int n) { loops_ = n; }
  int numberOfLoops() const { return loops_; }
  bool prepareToPlay() { return true; }
  bool play();
  void pause();
  void stop();
  bool isPlaying() const { return playing_; }
  // The file's length in seconds when it tells one (0 otherwise).
  double duration() const { return duration_; }
  double currentTime() const;

  // Tests: the end of the file is reached, or decoding fails (reported on the main queue).
  void finishForTesting(bool successfully);
  void failDecodingForTesting(const std::string& error);
  // The player that played last (tests drive it).
  static std::shared_ptr<AudioPlayer> lastPlayerForTesting();

 private:
  std::string path_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
  int loops_ = 0;
  bool playing_ = false;
  double duration_ = 0;
  double played_ = 0;     // seconds before the last start
  double startedAt_ = 0;  // dispatch clock of the last start
  uint64_t run_ = 0;      // tells the end of one run from a later one's
};

// The proximity sensor: posts kProximityStateDidChangeNotification on the main queue when
// its state changes while it is enabled.
class ProximitySensor {
 public:
  static void setEnabled(bool on);
  static bool isEnabled();
  static bool state();  // true: close to the user
  static void setStateForTesting(bool close);
};

// Remote-control events (headset buttons): whether the app takes them.
class RemoteControl {
 public:
  static void beginReceivingRemoteControlEvents();
  static void endReceivingRemoteControlEvents();
  static bool isReceiving();
};

}  // namespace kits
