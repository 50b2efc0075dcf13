/*
 * Records voice into a file and plays voice files, with one recorder and one player that are
 * created on demand and report to a weakly held delegate. record() settles the microphone
 * permission first and ends in startRecording, whose timer passes the input level to the delegate.
 * The finish and error callbacks release the recorder or player before they tell the delegate, so
 * the next use creates a new one. Recording and playback share currentAudioPath_ and the
 * process-wide AudioSession, whose category each side sets before it starts.
 */
#include "JQIMAudioHelper.h"

#include "JQIMFileHelper.h"
#include "JQIMStringHelper.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "kits/Photos.h"
#include "ui/Pasteboard.h"

namespace {
// The four characters as bytes, 0x61 0x61 0x63 0x20, read as one big-endian number: 0x61616320 is
// 1633772320.
constexpr uint32_t kFormatMPEG4AAC = 1633772320;  // 'aac '
constexpr const char* kOpenSettingsURL = "app-settings:";
}  // namespace

// The helper needs a shared owner, because it hands weak_from_this() to the recorder, the player,
// the alert and its closures; without one those pointers would be empty and nothing would come
// back.
std::shared_ptr<JQIMAudioHelper> JQIMAudioHelper::create(bool playVoiceByEarpiece) {
  std::shared_ptr<JQIMAudioHelper> h(new JQIMAudioHelper());
  if (playVoiceByEarpiece) {
    // Mode 1 goes with the play-and-record category and mode 0 with playback; changePlayMode keeps
    // the same pairing.
    h->playMode_ = 1;
    kits::AudioSession::sharedInstance().setCategory(kits::kAudioSessionCategoryPlayAndRecord);
  } else {
    kits::AudioSession::sharedInstance().setCategory(kits::kAudioSessionCategoryPlayback);
  }
  return h;
}

JQIMAudioHelper::~JQIMAudioHelper() {
  kits::ProximitySensor::setEnabled(false);
  // The observer is registered under this raw pointer, so it has to be removed before the object
  // is gone.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  timer_.cancel();
}

ns::Dictionary JQIMAudioHelper::getAudioSetting() {
  ns::Dictionary d;
  d.set("AVFormatIDKey", static_cast<int64_t>(kFormatMPEG4AAC));
  d.set("AVSampleRateKey", 8000);
  d.set("AVNumberOfChannelsKey", 1);
  d.set("AVLinearPCMBitDepthKey", 8);
  d.set("AVLinearPCMIsFloatKey", true);
  return d;
}

// Returns the same path until currentAudioPath_ is reset, so one recording keeps one file. The
// name has a form like "/audio/audioU1.mp4" for a UUID of U1 and is also what the delegate
// receives. Without a cache folder the result is empty and no path is stored.
std::string JQIMAudioHelper::currentAudioPath() {
  if (!currentAudioPath_ || currentAudioPath_->empty()) {
    recordFileName_ = "/audio/audio" + JQIMStringHelper::generateUUID().value_or("") + ".mp4";
    auto cache = JQIMFileHelper::imCacheFolder();
    if (!cache) return "";
    std::string path = ns::appendingPathComponent(*cache, *recordFileName_);
    JQIMFileHelper::creatDir(path);
    ns::logLine("file path:" + path);
    currentAudioPath_ = path;
  }
  return *currentAudioPath_;
}

// Gives an empty string, not a bare "//", when no path is set. Callers therefore read it before
// they reset currentAudioPath_.
std::string JQIMAudioHelper::pathText() const {
  // The file URL's resource specifier: "file:///a/b.mp4" without "file:".
  return currentAudioPath_ ? "//" + *currentAudioPath_ : std::string();
}

std::shared_ptr<kits::AudioRecorder> JQIMAudioHelper::audioRecorder() {
  if (!audioRecorder_) {
    std::string path = currentAudioPath();
    // Preset for the case of an empty path, where create is not called and cannot fill in an
    // error.
    std::string error = "no login user";
    auto r = path.empty() ? nullptr : kits::AudioRecorder::create(path, getAudioSetting(), &error);
    if (!r) {
      ns::logLine("创建录音机对象时发生错误，错误信息：" + error);
      // A recorder that can't be created is reported as a finished recording of length 0 without
      // success, so the delegate hears of it through its usual callback.
      if (auto d = delegate_.lock()) d->audioRecorderDidFinishRecording(pathText(), recordFileName_.value_or(""), 0, false);
      return nullptr;
    }
    r->setDelegate(weak_from_this());
    // tick() reads the level, which needs metering switched on.
    r->setMeteringEnabled(true);
    audioRecorder_ = r;
  }
  return audioRecorder_;
}

bool JQIMAudioHelper::canRecord() {
  auto& session = kits::AudioSession::sharedInstance();
  // The first call in the undetermined state also asks the user; waitingForPermission_ prevents a
  // second request while that one is open.
  if (session.recordPermission() == kits::RecordPermission::Undetermined && !waitingForPermission_) {
    waitingForPermission_ = true;
    std::weak_ptr<JQIMAudioHelper> weak = weak_from_this();
    session.requestRecordPermission([weak](bool granted) {
      auto self = weak.lock();
      if (!self) return;
      self->waitingForPermission_ = false;
      // pauseRecord, stopRecord and cancel clear wantsRecording_, so an answer that comes after
      // one of them starts nothing.
      if (!self->wantsRecording_) return;
      self->wantsRecording_ = false;
      if (granted)
        self->startRecording();
      else
        self->record();  // shows the alert
    });
  }
  return session.recordPermission() == kits::RecordPermission::Granted;
}

void JQIMAudioHelper::record() {
  auto permission = kits::AudioSession::sharedInstance().recordPermission();
  if (permission == kits::RecordPermission::Undetermined) {
    // Asked, not answered: recording waits for the answer.
    wantsRecording_ = true;
    // wantsRecording_ is already set, so even an answer that arrives during this call would find
    // it.
    canRecord();
    return;
  }
  if (!canRecord()) {
    std::optional<std::string> cancelTitle;
    std::vector<std::string> others;
    // Below version 8 the alert has a single button that closes it. From 8 on "设置" follows the
    // cancel button and so has index 1, which clickedButtonAtIndex tests.
    if (dev::systemVersionNumber() < 8) {
      cancelTitle = "知道了";
    } else {
      cancelTitle = "取消";
      others = {"设置"};
    }
    alert_ = std::make_shared<ui::AlertView>("提示", "需要启用您的麦克风\n请启用麦克风-设置/隐私/麦克风", weak_from_this(),
                                             cancelTitle, others);
    alert_->show();
    return;
  }
  startRecording();
}

void JQIMAudioHelper::startRecording() {
  auto r = audioRecorder();
  // A recorder that is already running is left alone. A paused one is still held, so it passes
  // this check and record() continues with the same file.
  if (!r || r->isRecording()) return;
  setAudioSession();
  r->record();
  startMeter();
}

void JQIMAudioHelper::startMeter() {
  if (!timer_.isValid()) {
    // The helper owns the timer, so a strong capture would make a cycle and keep both alive.
    std::weak_ptr<JQIMAudioHelper> weak = weak_from_this();
    timer_ = gcd::TimerSource(gcd::mainQueue(), gcd::Duration::zero(), gcd::seconds(0.1), [weak] {
      if (auto self = weak.lock()) self->tick();
    });
  }
}

void JQIMAudioHelper::stopMeter() {
  timer_.cancel();
  // Replaced by an empty source so that isValid() in startMeter fails and the next recording gets
  // a new timer.
  timer_ = gcd::TimerSource();
}

void JQIMAudioHelper::tick() {
  if (!audioRecorder_) return;
  audioRecorder_->updateMeters();
  double power = audioRecorder_->averagePowerForChannel(0);
  // Maps decibels from -160 to 0 onto 0 to 1: -160 gives 0, -40 gives 0.00625 * 120 = 0.75, and 0
  // gives 1.
  if (auto d = delegate_.lock()) d->audioPowerChange(0.00625 * (power + 160.0));
}

// The recorder and the path stay, so a later record() goes on in the same file.
void JQIMAudioHelper::pauseRecord() {
  wantsRecording_ = false;
  if (!audioRecorder_ || !audioRecorder_->isRecording()) return;
  audioRecorder_->pause();
  stopMeter();
}

// Does not release the recorder or the path itself; audioRecorderDidFinishRecording does, after it
// has read what the delegate needs.
void JQIMAudioHelper::stopRecord() {
  wantsRecording_ = false;
  if (audioRecorder_) audioRecorder_->stop();
  stopMeter();
}

// True only when a started recording was stopped and its file deleted. Recorder and path are then
// reset, so the next recording gets a new file.
bool JQIMAudioHelper::cancel() {
  wantsRecording_ = false;
  if (!audioRecorder_ || !audioRecorder_->isStarted()) return false;
  auto r = audioRecorder_;
  r->setDelegate({});  // a discarded recording reports nothing
  r->stop();
  if (!r->deleteRecording()) return false;
  ns::logLine("删除成功");
  stopMeter();
  audioRecorder_.reset();
  currentAudioPath_.reset();
  return true;
}

void JQIMAudioHelper::setAudioSession() {
  auto& s = kits::AudioSession::sharedInstance();
  // Playback may have left the session in its own category, which does not allow recording, so it
  // is set before every start.
  s.setCategory(kits::kAudioSessionCategoryPlayAndRecord);
  s.setActive(true);
}

// Duration, path and name are read before the reset that clears the path. The delegate comes last,
// after the session is deactivated, so a recording it starts from this callback is not undone by
// the cleanup.
void JQIMAudioHelper::audioRecorderDidFinishRecording(kits::AudioRecorder&, bool successfully) {
  auto duration = static_cast<float>(kits::MediaAsset::duration(currentAudioPath_.value_or("")));
  ns::logLine("录音完成!");
  std::string path = pathText();
  std::string name = recordFileName_.value_or("");
  currentAudioPath_.reset();
  audioRecorder_.reset();
  kits::AudioSession::sharedInstance().setActive(false);
  if (auto d = delegate_.lock()) d->audioRecorderDidFinishRecording(path, name, duration, successfully);
}

void JQIMAudioHelper::audioRecorderEncodeErrorDidOccur(kits::AudioRecorder&, const std::string&) {
  std::string path = pathText();
  std::string name = recordFileName_.value_or("");
  currentAudioPath_.reset();
  audioRecorder_.reset();
  stopMeter();
  if (auto d = delegate_.lock()) d->audioRecorderDidFinishRecording(path, name, 0, false);
}

std::shared_ptr<kits::AudioPlayer> JQIMAudioHelper::audioPlayer() {
  if (!audioPlayer_) {
    std::string error;
    auto p = kits::AudioPlayer::create(currentAudioPath_.value_or(""), &error);
    if (!p) {
      ns::logLine("初始化播放器过程发生错误,错误信息:" + error);
      if (auto d = delegate_.lock()) d->audioPlayerDidFinishPlaying(false);
      return nullptr;
    }
    // Zero extra loops: the file plays once.
    p->setNumberOfLoops(0);
    p->setDelegate(weak_from_this());
    p->prepareToPlay();
    audioPlayer_ = p;
    kits::AudioSession::sharedInstance().setActive(true);
    auto& nc = ns::NotificationCenter::defaultCenter();
    // Each new player passes here, so the earlier registration is removed first; otherwise one
    // sensor change would be handled several times.
    nc.removeObserver(this);
    std::weak_ptr<JQIMAudioHelper> weak = weak_from_this();
    nc.addObserver(
        this,
        [weak](const ns::Notification& n) {
          if (auto self = weak.lock()) self->sensorStateChange(n);
        },
        kits::kProximityStateDidChangeNotification);
  }
  return audioPlayer_;
}

void JQIMAudioHelper::play(const std::string& path, int64_t mode) {
  // Has to come before playMode_ is assigned, because it compares the new mode with the old one.
  changePlayMode(mode);
  playMode_ = mode;
  // With the same path the player is kept, so paused playback resumes. An unset path counts as
  // different.
  if (currentAudioPath_ != path) audioPlayer_.reset();  // a new file needs its own player
  currentAudioPath_ = path;
  kits::ProximitySensor::setEnabled(true);
  kits::RemoteControl::beginReceivingRemoteControlEvents();
  auto p = audioPlayer();
  if (p && !p->isPlaying()) p->play();
}

bool JQIMAudioHelper::setCategory(const std::string& category, bool log) {
  std::string error;
  if (kits::AudioSession::sharedInstance().setCategory(category, &error)) return true;
  if (log) ns::logLine(error);
  return false;
}

// Comparing modes is not enough, since recording and the proximity sensor change the category
// without touching playMode_. Example: after a recording the category is play-and-record while
// playMode_ is still 0; a call with mode 0 then switches back to playback. If nothing has to
// change, the result is true.
bool JQIMAudioHelper::changePlayMode(int64_t mode) {
  const std::string& current = kits::AudioSession::sharedInstance().category();
  if (mode != playMode_) {
    playMode_ = mode;
    return setCategory(mode == 1 ? kits::kAudioSessionCategoryPlayAndRecord : kits::kAudioSessionCategoryPlayback,
                       true);
  }
  if (current == kits::kAudioSessionCategoryPlayAndRecord && mode == 0)
    return setCategory(kits::kAudioSessionCategoryPlayback, true);
  if (current == kits::kAudioSessionCategoryPlayback && mode == 1)
    return setCategory(kits::kAudioSessionCategoryPlayAndRecord, true);
  return true;
}

void JQIMAudioHelper::pausePlay() {
  if (audioPlayer_ && audioPlayer_->isPlaying()) audioPlayer_->pause();
}

void JQIMAudioHelper::stopPlay() {
  if (!audioPlayer_ || !audioPlayer_->isPlaying()) return;
  kits::ProximitySensor::setEnabled(false);
  // Stopped before the session is deactivated below, since deactivation is meant for a session
  // without running audio.
  audioPlayer_->stop();
  kits::RemoteControl::endReceivingRemoteControlEvents();
  kits::AudioSession::sharedInstance().setActive(false);
  audioPlayer_.reset();
}

void JQIMAudioHelper::routeChange(const ns::Notification& n) {
  const ns::Value& reason = n.userInfo.get(kits::kAudioSessionRouteChangeReasonKey);
  const ns::Value& previous = n.userInfo.get(kits::kAudioSessionRouteChangePreviousRouteKey);
  // Both conditions must hold, and only the first entry of the previous route is looked at.
  if (reason.integerValue() == 2 && previous.at(0).stringValue() == kits::kAudioSessionPortHeadphones) pausePlay();
}

void JQIMAudioHelper::sensorStateChange(const ns::Notification&) {
  // Mode 1 already uses the play-and-record category, so only mode 0 follows the sensor:
  // play-and-record while something is near, playback once it is gone. playMode_ stays 0
  // throughout.
  if (playMode_ != 0) return;
  setCategory(kits::ProximitySensor::state() ? kits::kAudioSessionCategoryPlayAndRecord
                                             : kits::kAudioSessionCategoryPlayback,
              false);
}

void JQIMAudioHelper::audioPlayerDidFinishPlaying(kits::AudioPlayer&, bool successfully) {
  kits::ProximitySensor::setEnabled(false);
  ns::logLine("音乐播放完成...");
  kits::AudioSession::sharedInstance().setActive(false);
  // Released before the delegate is told, so a play() call from its callback builds a new player
  // instead of finding the finished one.
  audioPlayer_.reset();
  if (auto d = delegate_.lock()) d->audioPlayerDidFinishPlaying(successfully);
}

// Reaches the delegate as a finished playback without success, the same way as a player that could
// not be created.
void JQIMAudioHelper::audioPlayerDecodeErrorDidOccur(kits::AudioPlayer&, const std::string&) {
  kits::AudioSession::sharedInstance().setActive(false);
  audioPlayer_.reset();
  if (auto d = delegate_.lock()) d->audioPlayerDidFinishPlaying(false);
}

void JQIMAudioHelper::clickedButtonAtIndex(ui::AlertView&, int64_t index) {
  // Only the second button, "设置", leads on; the cancel button at index 0 just closes the alert.
  if (index != 1 || dev::systemVersionNumber() < 8) return;
  // The platform always opens its own settings page; the stand-in learns the scheme here.
  auto& opener = ui::URLOpener::shared();
  if (!opener.canOpenURL(kOpenSettingsURL)) opener.registerScheme("app-settings");
  opener.openURL(kOpenSettingsURL);
}
