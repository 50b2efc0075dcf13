/*
 * Imitates the phone's recorder, player and audio session without capturing or sounding anything:
 * time is measured on the monotonic clock. Stopping a recorder writes a silent MPEG-4 file as long
 * as the time recorded; a player reads that length back from the file's header and uses it to time
 * its own end. Delegates are held weakly and called on the main queue. The switches shared by all
 * objects sit behind one mutex, while the session's, recorders' and players' own fields have no
 * lock.
 */
#include "Audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <mutex>

#include "Photos.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"

namespace kits {
namespace {

// State that belongs to no single recorder or player; mu is held for every access to the other
// fields. The last player is held weakly, so being remembered here does not keep it alive.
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

// The recordings' format: AAC-LC, 8 kHz, mono, 1024 samples a frame; a movie clock of
// milliseconds.
constexpr uint32_t kRate = 8000;
// At 8000 samples a second one frame lasts 0.128 s.
constexpr uint32_t kFrameSamples = 1024;
constexpr uint32_t kMovieScale = 1000;
// One AAC-LC frame of silence for one channel.
constexpr uint8_t kSilentFrame[] = {0x21, 0x10, 0x04, 0x60, 0x8c, 0x1c};

// Appends numbers in big-endian order, as MPEG-4 boxes need them. u8 keeps only the low byte, so
// the wider writers can pass shifted values unmasked: u16(0x1234) writes 0x12, then 0x34.
struct BoxWriter {
  ns::Data out;
  void u8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) { u8(v >> 8), u8(v); }
  void u32(uint32_t v) { u16(v >> 16), u16(v); }
  // Copies exactly four characters and no terminator, so the text must have at least four.
  void tag(const char* t) { out.insert(out.end(), t, t + 4); }
  void zeros(size_t n) { out.insert(out.end(), n, 0); }
  void bytes(const ns::Data& d) { out.insert(out.end(), d.begin(), d.end()); }
  // The unity matrix of the movie and track headers.
  void matrix() {
    // 0x10000 is 1.0 in 16.16 fixed point; the last entry is 1.0 too, but in 2.30, hence
    // 0x40000000.
    for (uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) u32(v);
  }
};

ns::Data box(const char* type, const ns::Data& body) {
  BoxWriter w;
  // The size counts its own four bytes and the four of the type: the 20-byte body of ftyp gives
  // 28.
  w.u32(static_cast<uint32_t>(body.size() + 8));
  w.tag(type);
  w.bytes(body);
  return w.out;
}

ns::Data boxes(std::initializer_list<ns::Data> parts) {
  ns::Data out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An MPEG-4 descriptor: tag, one-byte length, body.
ns::Data descriptor(uint8_t tag, const ns::Data& body) {
  // A single length byte holds at most 127, since the high bit would announce a further one. The
  // largest body here, the ES descriptor's, has 25 bytes.
  ns::Data out{tag, static_cast<uint8_t>(body.size())};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Describes all frames as one chunk starting at chunkOffset, counted from the start of the file.
// Descriptors are built from the inside out because each one states the length of its body first.
ns::Data sampleTable(uint32_t frames, uint32_t chunkOffset) {
  BoxWriter esd;  // ES descriptor: id 1, AAC (0x40) audio stream, its decoder configuration
  esd.u16(1);
  esd.u8(0);
  BoxWriter dec;
  // 0x15 is stream type 5 (audio) shifted left by two, with the reserved lowest bit set.
  dec.u8(0x40), dec.u8(0x15), dec.u8(0), dec.u16(0), dec.u32(8000), dec.u32(8000);
  // Audio object type 2 (LC), frequency index 11 (8 kHz), one channel.
  dec.bytes(descriptor(0x05, {0x15, 0x88}));
  esd.bytes(descriptor(0x04, dec.out));
  esd.bytes(descriptor(0x06, {0x02}));
  BoxWriter esds;
  esds.u32(0);
  esds.bytes(descriptor(0x03, esd.out));
  BoxWriter mp4a;
  // The sample rate is 16.16 fixed point, so 8000 is shifted up by 16 bits; a rate above 65535
  // would not fit.
  mp4a.zeros(6), mp4a.u16(1), mp4a.zeros(8), mp4a.u16(1), mp4a.u16(16), mp4a.u32(0), mp4a.u32(kRate << 16);
  mp4a.bytes(box("esds", esds.out));
  BoxWriter stsd, stts, stsc, stsz, stco;
  stsd.u32(0), stsd.u32(1), stsd.bytes(box("mp4a", mp4a.out));
  // One entry covers every frame, as they all last 1024 samples.
  stts.u32(0), stts.u32(1), stts.u32(frames), stts.u32(kFrameSamples);
  stsc.u32(0), stsc.u32(1), stsc.u32(1), stsc.u32(frames), stsc.u32(1);
  // A size other than zero here applies to all frames, so no list of sizes follows.
  stsz.u32(0), stsz.u32(sizeof(kSilentFrame)), stsz.u32(frames);
  stco.u32(0), stco.u32(1), stco.u32(chunkOffset);
  return box("stbl", boxes({box("stsd", stsd.out), box("stts", stts.out), box("stsc", stsc.out),
                            box("stsz", stsz.out), box("stco", stco.out)}));
}

// Builds the whole header. Every field has a fixed width, so the result has the same size whatever
// the arguments are; silentAudioFile relies on that. The movie and track lengths are in
// milliseconds, the media length in samples.
ns::Data movie(uint32_t millis, uint32_t frames, uint32_t chunkOffset) {
  BoxWriter mvhd, tkhd, mdhd, hdlr, smhd, dref, url;
  // Rate 0x10000 and volume 0x100 both mean 1.0. The closing 2 is the next free track number,
  // after the only track, 1.
  mvhd.u32(0), mvhd.u32(0), mvhd.u32(0), mvhd.u32(kMovieScale), mvhd.u32(millis), mvhd.u32(0x10000), mvhd.u16(0x100);
  mvhd.zeros(10), mvhd.matrix(), mvhd.zeros(24), mvhd.u32(2);
  // Flags 7 mark the track as enabled and used in both the movie and its preview.
  tkhd.u32(7), tkhd.u32(0), tkhd.u32(0), tkhd.u32(1), tkhd.u32(0), tkhd.u32(millis), tkhd.zeros(8);
  tkhd.u16(0), tkhd.u16(1), tkhd.u16(0x100), tkhd.u16(0), tkhd.matrix(), tkhd.u32(0), tkhd.u32(0);
  // 0x55c4 is the packed language code "und", undetermined.
  mdhd.u32(0), mdhd.u32(0), mdhd.u32(0), mdhd.u32(kRate), mdhd.u32(frames * kFrameSamples), mdhd.u16(0x55c4);
  mdhd.u16(0);
  hdlr.u32(0), hdlr.u32(0), hdlr.tag("soun"), hdlr.zeros(12);
  for (char c : std::string_view("SoundHandler")) hdlr.u8(static_cast<uint8_t>(c));
  hdlr.u8(0);
  smhd.u32(0), smhd.u32(0);
  // Flag 1 says that the sound data is in this same file, so no address follows.
  url.u32(1);
  dref.u32(0), dref.u32(1), dref.bytes(box("url ", url.out));
  const ns::Data minf = box("minf", boxes({box("smhd", smhd.out), box("dinf", box("dref", dref.out)),
                                           sampleTable(frames, chunkOffset)}));
  const ns::Data mdia = box("mdia", boxes({box("mdhd", mdhd.out), box("hdlr", hdlr.out), minf}));
  return box("moov", boxes({box("mvhd", mvhd.out), box("trak", boxes({box("tkhd", tkhd.out), mdia}))}));
}

// Does not check bounds: the caller must know that four bytes exist at that position. The bytes
// are widened before the shift, so one of 0x80 or more does not run into the sign of an int.
uint32_t readU32(const ns::Data& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// The body [begin, end) of the first box of that type among the boxes in [from, to).
std::optional<std::pair<size_t, size_t>> findBox(const ns::Data& d, size_t from, size_t to, const char* type) {
  while (from + 8 <= to) {
    const uint32_t size = readU32(d, from);
    // A size below 8 could not cover its own header, and zero would keep the loop in place for
    // ever. This also ends the search at the special sizes 0 (to the end of the file) and 1
    // (64-bit size), and at a box that reaches past its parent.
    if (size < 8 || size > to - from) return std::nullopt;
    if (std::equal(type, type + 4, d.begin() + static_cast<std::ptrdiff_t>(from) + 4)) return std::pair{from + 8, from + size};
    from += size;
  }
  return std::nullopt;
}

// The variable exists only for its initializer, which registers the reset when the program starts.
const bool kAudioRegistered = gcd::registerTestReset("kits.audio", [] { AudioSession::resetForTesting(); });

}  // namespace

ns::Data silentAudioFile(double seconds) {
  const double length = std::max(0.0, seconds);
  const auto millis = static_cast<uint32_t>(std::llround(length * kMovieScale));
  // Rounded up so that the frames cover the whole length: 1 s is 7.8125 frames, so 8 are written,
  // lasting 1.024 s. The header still says 1000 ms, and that is what audioFileDuration returns.
  // Zero or negative seconds give a valid header and no frames.
  const auto frames = static_cast<uint32_t>(std::ceil(length * kRate / kFrameSamples));
  BoxWriter ftyp;
  ftyp.tag("M4A "), ftyp.u32(0), ftyp.tag("M4A "), ftyp.tag("isom"), ftyp.tag("mp42");
  const ns::Data head = box("ftyp", ftyp.out);
  // The movie comes before the frames, so its chunk offset is known once its size is.
  const size_t movieSize = movie(millis, frames, 0).size();
  ns::Data frameBytes;
  for (uint32_t i = 0; i < frames; ++i) frameBytes.insert(frameBytes.end(), std::begin(kSilentFrame), std::end(kSilentFrame));
  // The 8 skips the header of mdat, so the chunk offset points at the first frame itself.
  return boxes({head, movie(millis, frames, static_cast<uint32_t>(head.size() + movieSize + 8)), box("mdat", frameBytes)});
}

std::optional<double> audioFileDuration(const std::string& path) {
  auto data = ns::FileManager::contentsAtPath(path);
  if (!data) return std::nullopt;
  const ns::Data& d = *data;
  auto moov = findBox(d, 0, d.size(), "moov");
  if (!moov) return std::nullopt;
  auto mvhd = findBox(d, moov->first, moov->second, "mvhd");
  // Version 0: flags, two times, the time scale, the duration (32 bits each).
  if (!mvhd || mvhd->second - mvhd->first < 20 || d[mvhd->first] != 0) return std::nullopt;
  // Four bytes of version and flags and two 4-byte times come before the scale at 12; the duration
  // at 16 ends at byte 20, the length checked above.
  const uint32_t scale = readU32(d, mvhd->first + 12);
  if (scale == 0) return std::nullopt;
  return static_cast<double>(readU32(d, mvhd->first + 16)) / scale;
}

AudioSession& AudioSession::sharedInstance() {
  static AudioSession s;
  return s;
}

bool AudioSession::setCategory(const std::string& category, std::string* error) {
  // A set error leaves the earlier category in place. The caller may pass no error string.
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
  // An answer given in advance settles an open question on the spot, and the decision is kept for
  // later requests.
  if (permission_ == RecordPermission::Undetermined && promptAnswer_)
    permission_ = *promptAnswer_ ? RecordPermission::Granted : RecordPermission::Denied;
  if (permission_ == RecordPermission::Undetermined) {
    // Nobody has answered yet, so the handler waits until answerRecordPermissionForTesting gives
    // the answer.
    pending_.push_back(std::move(handler));
    return;
  }
  bool granted = permission_ == RecordPermission::Granted;
  // Even a known answer comes through the queue, so the handler never runs inside this call.
  gcd::async(gcd::mainQueue(), [handler = std::move(handler), granted] { handler(granted); });
}

void AudioSession::answerRecordPermissionForTesting(bool granted) {
  permission_ = granted ? RecordPermission::Granted : RecordPermission::Denied;
  // Taken out of the member first, so each handler is queued once; clear() then gives the
  // moved-from list a definite empty state.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& h : pending) gcd::async(gcd::mainQueue(), [h = std::move(h), granted] { h(granted); });
}

void AudioSession::resetForTesting() {
  AudioSession& s = sharedInstance();
  // Replacing the whole session also drops handlers still waiting for an answer, without calling
  // them.
  s = AudioSession();
  // Shared holds a mutex and cannot be assigned as a whole, so it is reset field by field; a field
  // added there needs its line here too.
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
  // Only the folder has to exist: the recording itself is first written by stop().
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
  // A second call must not touch resumedAt_, or the time since the first would be lost.
  if (recording_) return true;
  recording_ = true;
  started_ = true;
  resumedAt_ = gcd::monotonicNow();
  return true;
}

void AudioRecorder::pause() {
  if (!recording_) return;
  // Adds up the finished stretches: 2 s recorded, a pause of any length and 3 s more give a
  // currentTime of 5.
  accumulated_ += gcd::monotonicNow() - resumedAt_;
  recording_ = false;
}

double AudioRecorder::currentTime() const {
  return accumulated_ + (recording_ ? gcd::monotonicNow() - resumedAt_ : 0);
}

void AudioRecorder::stop() {
  // started_ stays set through a pause, so a paused recording can still be stopped and written.
  // Without a start, or on a second stop, no file is written and no delegate called.
  if (!started_) return;
  // Has to be read while recording_ is still set, or the running stretch would be missing.
  double seconds = currentTime();
  recording_ = false;
  started_ = false;
  bool ok = ns::writeFile(path_, silentAudioFile(seconds));
  accumulated_ = 0;
  // The file is written before this is queued, so the delegate can open it. The block keeps the
  // recorder alive until then, but not the delegate.
  gcd::async(gcd::mainQueue(), [d = delegate_, self = shared_from_this(), ok] {
    if (auto del = d.lock()) del->audioRecorderDidFinishRecording(*self, ok);
  });
}

bool AudioRecorder::deleteRecording() {
  if (recording_) return false;
  // A file that is not there counts as deleted.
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

// Ends the recording without writing a file; since started_ is cleared, a later stop() does
// nothing.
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
  // A file whose length cannot be read gets 0, and play() then sets no timer: it plays until it is
  // paused, stopped or ended by a test.
  p->duration_ = audioFileDuration(path).value_or(0);
  return p;
}

bool AudioPlayer::play() {
  if (!playing_) {
    playing_ = true;
    startedAt_ = gcd::monotonicNow();
    // Marks this stretch of playing so that older timers can tell they are out of date. Play,
    // pause at 4 s and play again on a 10 s file: run_ goes 1, 2, 3, the new timer waits 6 s, and
    // the first one finds 3 instead of 1 and returns.
    const uint64_t run = ++run_;
    // A file that tells its length ends there: the rest of it from here.
    if (duration_ > 0)
      gcd::after(std::chrono::duration<double>(std::max(0.0, duration_ - played_)), gcd::mainQueue(),
                 [weak = weak_from_this(), run] {
                   auto self = weak.lock();
                   if (!self || !self->playing_ || self->run_ != run) return;
                   // The state is back at the beginning before the delegate hears of it, so it may
                   // call play() again from there.
                   self->playing_ = false;
                   self->played_ = 0;
                   if (auto del = self->delegate_.lock()) del->audioPlayerDidFinishPlaying(*self, true);
                 });
  }
  std::lock_guard lock(shared().mu);
  shared().lastPlayer = weak_from_this();
  return true;
}

void AudioPlayer::pause() {
  if (playing_) played_ += gcd::monotonicNow() - startedAt_;
  playing_ = false;
  ++run_;
}

void AudioPlayer::stop() {
  // Unlike pause(), this goes back to the start. The delegate is not told, and the new run number
  // silences the pending timer.
  playing_ = false;
  played_ = 0;
  ++run_;
}

double AudioPlayer::currentTime() const { return played_ + (playing_ ? gcd::monotonicNow() - startedAt_ : 0); }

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
    // Compared before the new state is stored. The notification goes out only for a real change
    // while the sensor is enabled, but the state is kept in any case.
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
  // A plain switch, not a count: one end undoes any number of begins.
  shared().remote = false;
}

bool RemoteControl::isReceiving() {
  std::lock_guard lock(shared().mu);
  return shared().remote;
}

}  // namespace kits
