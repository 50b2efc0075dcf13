#include "Audio.h"

#include <atomic>
#include <mutex>

#include "Photos.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"

namespace kits {
namespace {

struct Shared {
  std::mutex mu;
  double power = -160;
  std::optional<std::string> recorderError;
  std::weak_ptr<AudioPlayer> lastPlayer;
  bool proximityEnabled = false;
  bool proximityClose = false;
  bool remote = false;
};
Shared& shared() {
  static Shared s;
  return s;
}

// An MPEG-4 file-type box and nothing else: no sound was captured.
const ns::Data kPlaceholder = {0, 0, 0, 20, 'f', 't', 'y', 'p', 'M', '4', 'A', ' ',
                               0, 0, 0, 0,  'M', '4', 'A', ' '};

const bool kAudioRegistered = gcd::registerTestReset("kits.audio", [] { AudioSession::resetForTesting(); });

}  // namespace

AudioSession& AudioSession::sharedInstance() {
  static AudioSession s;
  return s;
}

bool AudioSession::setCategory(const std::string& category, std::string* error) {
  if (categoryError_) {
    if (error) *error = *categoryError_;
    return false;
  }
  category_ = category;
  return true;
}

bool AudioSession::setActive(bool active, std::string*) {
  active_ = active;
  return true;
}

void AudioSession::requestRecordPermission(std::function<void(bool)> handler) {
  if (permission_ == RecordPermission::Undetermined) {
    pending_.push_back(std::move(handler));
    return;
  }
  bool granted = permission_ == RecordPermission::Granted;
  gcd::async(gcd::mainQueue(), [handler = std::move(handler), granted] { handler(granted); });
}

void AudioSession::answerRecordPermissionForTesting(bool granted) {
  permission_ = granted ? RecordPermission::Granted : RecordPermission::Denied;
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& h : pending) gcd::async(gcd::mainQueue(), [h = std::move(h), granted] { h(granted); });
}

void AudioSession::resetForTesting() {
  AudioSession& s = sharedInstance();
  s = AudioSession();
  std::lock_guard lock(shared().mu);
  shared().power = -160;
  shared().recorderError.reset();
  shared().lastPlayer.reset();
  shared().proximityEnabled = false;
  shared().proximityClose = false;
  shared().remote = false;
}

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path, const ns::Dictionary& settings,
                                                     std::string* error) {
  {
    std::lock_guard lock(shared().mu);
    if (shared().recorderError) {
      if (error) *error = *shared().recorderError;
      return nullptr;
    }
  }
  if (!ns::FileManager::isDirectory(ns::deletingLastPathComponent(path))) {
    if (error) *error = "The folder of the recording does not exist: " + path;
    return nullptr;
  }
  auto r = std::make_shared<AudioRecorder>();
  r->path_ = path;
  r->settings_ = settings;
  return r;
}

bool AudioRecorder::record() {
  if (recording_) return true;
  recording_ = true;
  started_ = true;
  resumedAt_ = gcd::monotonicNow();
  return true;
}

void AudioRecorder::pause() {
  if (!recording_) return;
  accumulated_ += gcd::monotonicNow() - resumedAt_;
  recording_ = false;
}

double AudioRecorder::currentTime() const {
  return accumulated_ + (recording_ ? gcd::monotonicNow() - resumedAt_ : 0);
}

void AudioRecorder::stop() {
  if (!started_) return;
  double seconds = currentTime();
  recording_ = false;
  started_ = false;
  bool ok = ns::writeFile(path_, kPlaceholder);
  if (ok) MediaAsset::setDurationForTesting(path_, seconds);
  accumulated_ = 0;
  gcd::async(gcd::mainQueue(), [d = delegate_, self = shared_from_this(), ok] {
    if (auto del = d.lock()) del->audioRecorderDidFinishRecording(*self, ok);
  });
}

bool AudioRecorder::deleteRecording() {
  if (recording_) return false;
  return !ns::FileManager::fileExists(path_) || ns::FileManager::removeItem(path_);
}

double AudioRecorder::averagePowerForChannel(int) const {
  std::lock_guard lock(shared().mu);
  return metering_ ? shared().power : -160;
}

void AudioRecorder::setAveragePowerForTesting(double decibels) {
  std::lock_guard lock(shared().mu);
  shared().power = decibels;
}

void AudioRecorder::failEncodingForTesting(const std::string& error) {
  recording_ = false;
  started_ = false;
  gcd::async(gcd::mainQueue(), [d = delegate_, self = shared_from_this(), error] {
    if (auto del = d.lock()) del->audioRecorderEncodeErrorDidOccur(*self, error);
  });
}

void AudioRecorder::setCreationErrorForTesting(std::optional<std::string> error) {
  std::lock_guard lock(shared().mu);
  shared().recorderError = std::move(error);
}

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::string& path, std::string* error) {
  bool dir = false;
  if (path.empty() || !ns::FileManager::fileExists(path, &dir) || dir) {
    if (error) *error = "The file cannot be opened: " + path;
    return nullptr;
  }
  auto p = std::make_shared<AudioPlayer>();
  p->path_ = path;
  return p;
}

bool AudioPlayer::play() {
  playing_ = true;
  std::lock_guard lock(shared().mu);
  shared().lastPlayer = weak_from_this();
  return true;
}

void AudioPlayer::finishForTesting(bool successfully) {
  playing_ = false;
  gcd::async(gcd::mainQueue(), [d = delegate_, self = shared_from_this(), successfully] {
    if (auto del = d.lock()) del->audioPlayerDidFinishPlaying(*self, successfully);
  });
}

void AudioPlayer::failDecodingForTesting(const std::string& error) {
  playing_ = false;
  gcd::async(gcd::mainQueue(), [d = delegate_, self = shared_from_this(), error] {
    if (auto del = d.lock()) del->audioPlayerDecodeErrorDidOccur(*self, error);
  });
}

std::shared_ptr<AudioPlayer> AudioPlayer::lastPlayerForTesting() {
  std::lock_guard lock(shared().mu);
  return shared().lastPlayer.lock();
}

void ProximitySensor::setEnabled(bool on) {
  std::lock_guard lock(shared().mu);
  shared().proximityEnabled = on;
}

bool ProximitySensor::isEnabled() {
  std::lock_guard lock(shared().mu);
  return shared().proximityEnabled;
}

bool ProximitySensor::state() {
  std::lock_guard lock(shared().mu);
  return shared().proximityClose;
}

void ProximitySensor::setStateForTesting(bool close) {
  bool post;
  {
    std::lock_guard lock(shared().mu);
    post = shared().proximityEnabled && shared().proximityClose != close;
    shared().proximityClose = close;
  }
  if (post) {
    gcd::async(gcd::mainQueue(), [] {
      ns::NotificationCenter::defaultCenter().postNotificationName(kProximityStateDidChangeNotification);
    });
  }
}

void RemoteControl::beginReceivingRemoteControlEvents() {
  std::lock_guard lock(shared().mu);
  shared().remote = true;
}

void RemoteControl::endReceivingRemoteControlEvents() {
  std::lock_guard lock(shared().mu);
  shared().remote = false;
}

bool RemoteControl::isReceiving() {
  std::lock_guard lock(shared().mu);
  return shared().remote;
}

}  // namespace kits
