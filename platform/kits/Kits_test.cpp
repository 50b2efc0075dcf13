/*
 * Runs the audio, media, photo and location kits through their delegates and completions. A test
 * typically starts an operation, runs the main loop until a flag or count changes, and drains the
 * queue where it must show that nothing more arrives. Tests about length or delay swap in a test
 * clock and move it by hand. The kits keep shared state, set through static and ForTesting calls,
 * and the order of those calls decides what is reported.
 */
#include <gtest/gtest.h>

#include "Audio.h"
#include "Location.h"
#include "Photos.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"

using namespace std::chrono_literals;

namespace {

// Counts the finishes instead of flagging them, so a second one would show; ok keeps the success
// flag of the last.
struct RecorderListener : kits::AudioRecorderDelegate {
  int finished = 0;
  bool ok = false;
  void audioRecorderDidFinishRecording(kits::AudioRecorder&, bool s) override {
    ++finished;
    ok = s;
  }
  void audioRecorderEncodeErrorDidOccur(kits::AudioRecorder&, const std::string&) override {}
};

TEST(KitsAudio, PermissionIsAnsweredOnlyWhenTheUserAnswers) {
  auto& session = kits::AudioSession::sharedInstance();
  std::optional<bool> answer;
  session.requestRecordPermission([&](bool g) { answer = g; });
  // Draining first gives an answer that comes too early the chance to arrive; without it the check
  // would pass just because nothing had run yet.
  gcd::drainMainQueue();
  EXPECT_FALSE(answer);
  EXPECT_EQ(session.pendingPermissionRequests(), 1u);
  session.answerRecordPermissionForTesting(false);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return answer.has_value(); }, 2s));
  EXPECT_FALSE(*answer);
  // A known answer comes without asking again.
  std::optional<bool> second;
  session.requestRecordPermission([&](bool g) { second = g; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return second.has_value(); }, 2s));
  EXPECT_FALSE(*second);
}

// Records 2 s, pauses for 5 s and records 1.5 s more; the 3.5 s expected at the end shows that the
// pause is left out and that a second record() continues the same recording.
TEST(KitsAudio, RecordingLastsTheTimeItRanAndWritesAFile) {
  gcd::TestClockScope clock;
  std::string path = ns::documentsDirectory() + "/rec.mp4";
  std::string error;
  auto rec = kits::AudioRecorder::create(path, {}, &error);
  ASSERT_TRUE(rec) << error;
  auto listener = std::make_shared<RecorderListener>();
  rec->setDelegate(listener);
  rec->record();
  gcd::useTestClock().advance(2s);
  rec->pause();
  gcd::useTestClock().advance(5s);
  rec->record();
  gcd::useTestClock().advance(1500ms);
  rec->stop();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return listener->finished == 1; }, 2s));
  EXPECT_TRUE(listener->ok);
  EXPECT_TRUE(ns::FileManager::fileExists(path));
  EXPECT_DOUBLE_EQ(kits::MediaAsset::duration(path), 3.5);
}

// Both players of the test below report to one of these, so a finish from the endless one would
// push the count past 1.
struct PlayerListener : kits::AudioPlayerDelegate {
  int finished = 0;
  void audioPlayerDidFinishPlaying(kits::AudioPlayer&, bool) override { ++finished; }
  void audioPlayerDecodeErrorDidOccur(kits::AudioPlayer&, const std::string&) override {}
};

TEST(KitsAudio, TheProgramsAnswerToThePromptSettlesTheFirstRequest) {
  auto& session = kits::AudioSession::sharedInstance();
  // The answer is set before the request, so the request is settled without a test having to
  // answer it.
  session.setPromptAnswer(true);
  std::optional<bool> answer;
  session.requestRecordPermission([&](bool g) { answer = g; });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return answer.has_value(); }, 2s));
  EXPECT_TRUE(*answer);
  EXPECT_EQ(session.recordPermission(), kits::RecordPermission::Granted);
  EXPECT_EQ(session.pendingPermissionRequests(), 0u);
}

// What the recorder writes is an MPEG-4 audio file of silent frames as long as the press; a
// player of it ends at its length (pauses not counted); a file of another kind plays on.
TEST(KitsAudio, ARecordingIsASilentAudioFileThatPlaysToItsEnd) {
  gcd::TestClockScope clock;
  const std::string path = ns::documentsDirectory() + "/held.mp4";
  std::string error;
  auto rec = kits::AudioRecorder::create(path, {}, &error);
  ASSERT_TRUE(rec) << error;
  auto recorded = std::make_shared<RecorderListener>();
  rec->setDelegate(recorded);
  rec->record();
  gcd::useTestClock().advance(2500ms);
  rec->stop();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return recorded->finished == 1; }, 2s));
  auto bytes = ns::FileManager::contentsAtPath(path);
  ASSERT_TRUE(bytes);
  const std::string text(bytes->begin(), bytes->end());
  // An MPEG-4 file opens with a box: four bytes of size, then the type ftyp and the major brand,
  // which is why the text is read from offset 4.
  EXPECT_EQ(text.substr(4, 8), "ftypM4A ");
  for (const char* box : {"moov", "mvhd", "mp4a", "esds", "stsz", "stco", "mdat"})
    EXPECT_NE(text.find(box), std::string::npos) << box;
  // 2.5 s of 1024-sample frames at 8 kHz: 20 frames of 6 bytes at the end.
  EXPECT_EQ(text.substr(text.size() - 20 * 6 - 8, 8).substr(4), "mdat");
  // The length is not simply the frame count: 20 frames of 1024 samples at 8 kHz would be 2.56 s,
  // and the file must still say 2.5.
  EXPECT_DOUBLE_EQ(kits::audioFileDuration(path).value_or(0), 2.5);
  EXPECT_DOUBLE_EQ(kits::MediaAsset::duration(path), 2.5);

  auto player = kits::AudioPlayer::create(path, &error);
  ASSERT_TRUE(player) << error;
  EXPECT_DOUBLE_EQ(player->duration(), 2.5);
  auto played = std::make_shared<PlayerListener>();
  player->setDelegate(played);
  player->play();
  gcd::useTestClock().advance(1s);
  player->pause();
  // Five seconds pass while paused. If they counted, the player would be past its 2.5 s and have
  // finished, and currentTime would not stay at 1.
  gcd::useTestClock().advance(5s);
  gcd::drainMainQueue();
  EXPECT_EQ(played->finished, 0);
  EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
  player->play();
  // 1 + 1.4 = 2.4 s is just short of the end; the 200 ms after it bring 2.6 s, past 2.5, and the
  // finish is due.
  gcd::useTestClock().advance(1400ms);
  gcd::drainMainQueue();
  EXPECT_TRUE(player->isPlaying());
  gcd::useTestClock().advance(200ms);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return played->finished == 1; }, 2s));
  EXPECT_FALSE(player->isPlaying());

  const std::string other = ns::documentsDirectory() + "/other.mp4";
  // Five bytes of text hold no audio boxes, so no duration is found, yet a player is still made
  // for the file.
  ASSERT_TRUE(ns::writeFile(other, std::string_view("voice")));
  EXPECT_FALSE(kits::audioFileDuration(other));
  auto endless = kits::AudioPlayer::create(other, &error);
  ASSERT_TRUE(endless);
  endless->setDelegate(played);
  endless->play();
  gcd::useTestClock().advance(60s);
  gcd::drainMainQueue();
  EXPECT_TRUE(endless->isPlaying());
  EXPECT_EQ(played->finished, 1);
}

// Creation fails up front with an empty pointer: the folder must exist before recording and the
// file before playing.
TEST(KitsAudio, RecorderNeedsAnExistingFolderAndPlayerAReadableFile) {
  std::string error;
  EXPECT_FALSE(kits::AudioRecorder::create(ns::documentsDirectory() + "/missing/x.mp4", {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(kits::AudioPlayer::create(ns::documentsDirectory() + "/none.mp4", &error));
}

TEST(KitsMedia, ExportCopiesOnlyWhenItCompletes) {
  std::string in = ns::documentsDirectory() + "/v.mov";
  ASSERT_TRUE(ns::writeFile(in, std::string_view("movie")));
  EXPECT_EQ(kits::MediaAsset::exportPresetsCompatibleWithAsset(in).front(), kits::kExportPresetHighestQuality);
  EXPECT_TRUE(kits::MediaAsset::exportPresetsCompatibleWithAsset(in + ".missing").empty());
  std::atomic<int> status{-1};
  // The same export is run twice with only this outcome changed, so it alone explains why the
  // first run leaves no file and the second copies the movie.
  kits::MediaAsset::setExportOutcomeForTesting(kits::ExportStatus::Failed);
  kits::MediaAsset::exportAsynchronously(in, in + ".mp4", kits::kExportPresetHighestQuality, kits::kFileTypeMPEG4,
                                         true, [&](kits::ExportStatus s, const std::string&) { status = int(s); });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return status != -1; }, 2s));
  EXPECT_EQ(status, 4);
  EXPECT_FALSE(ns::FileManager::fileExists(in + ".mp4"));
  // Put back to the unanswered value; otherwise the next wait would end at once on the first
  // export's 4.
  status = -1;
  kits::MediaAsset::setExportOutcomeForTesting(kits::ExportStatus::Completed);
  kits::MediaAsset::exportAsynchronously(in, in + ".mp4", kits::kExportPresetHighestQuality, kits::kFileTypeMPEG4,
                                         true, [&](kits::ExportStatus s, const std::string&) { status = int(s); });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return status != -1; }, 2s));
  EXPECT_EQ(status, 3);
  EXPECT_EQ(ns::readFileText(in + ".mp4"), "movie");
}

TEST(KitsMedia, PhotoLibraryKnowsOnlyItsAssets) {
  kits::PhotoLibrary::addAssetForTesting("assets-library://a", {1, 2, 3});
  EXPECT_EQ(kits::PhotoLibrary::assetForURL("assets-library://a"), (kits::Bytes{1, 2, 3}));
  kits::AssetError e;
  EXPECT_FALSE(kits::PhotoLibrary::assetForURL("assets-library://b", &e));
  EXPECT_FALSE(e.description.empty());
}

TEST(KitsLocation, GeocoderFindsTheNearestPlaceAndIgnoresALookupWhileBusy) {
  kits::Placemark p;
  p.coordinate = {31.23, 121.47};
  p.locality = "上海市";
  kits::Geocoder::addPlacemarkForTesting(p);
  // Holding keeps the first lookup unfinished, so the second one surely meets a busy geocoder.
  kits::Geocoder::setHoldForTesting(true);
  kits::Geocoder g;
  int calls = 0;
  std::vector<kits::Placemark> got;
  // About 0.0014 degrees from the place added above, inside the geocoder's limit of 0.01.
  g.reverseGeocodeLocation({31.231, 121.471}, [&](const auto& places, const auto&) {
    ++calls;
    got = places;
  });
  EXPECT_TRUE(g.isGeocoding());
  g.reverseGeocodeLocation({0, 0}, [&](const auto&, const auto&) { ++calls; });
  kits::Geocoder::releaseHeldForTesting();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return calls > 0; }, 2s));
  // The wait ends at the first call, so the queue is drained to let a stray second one be counted.
  gcd::drainMainQueue();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].addressDictionary().get("City").stringValue(), "上海市");
  EXPECT_FALSE(g.isGeocoding());
}

TEST(KitsLocation, OnlyUpdatingManagersAndShowingMapsReport) {
  // One object listens to both the manager and the map, with separate counts, so a report from the
  // wrong source would show.
  struct L : kits::LocationManagerDelegate, kits::MapViewDelegate {
    int fixes = 0, mapFixes = 0;
    void locationManagerDidUpdateLocations(kits::LocationManager&, const std::vector<kits::Coordinate>&) override {
      ++fixes;
    }
    void mapViewDidUpdateUserLocation(kits::MapView&, kits::Coordinate) override { ++mapFixes; }
  };
  auto l = std::make_shared<L>();
  auto m = kits::LocationManager::create();
  m->setDelegate(l);
  // Not updating yet, so this location reaches nobody; only the one after startUpdatingLocation
  // counts. The map is tried the same way, before and after it shows the user.
  kits::LocationManager::deliverLocationForTesting({1, 2});
  m->startUpdatingLocation();
  kits::LocationManager::deliverLocationForTesting({1, 2});
  auto map = std::make_shared<kits::MapView>(cg::Rect{0, 0, 100, 100});
  map->setDelegate(l);
  map->deliverUserLocationForTesting({1, 2});
  map->setShowsUserLocation(true);
  map->deliverUserLocationForTesting({1, 2});
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return l->fixes == 1 && l->mapFixes == 1; }, 2s));
  gcd::drainMainQueue();
  EXPECT_EQ(l->fixes, 1);
  EXPECT_EQ(l->mapFixes, 1);
}

TEST(KitsLocation, ThePositionTextIsReadOrRefused) {
  struct Case {
    const char* text;
    bool read;
    double latitude, longitude;
    // Null where the text names no city; it is compared as an empty string.
    const char* city;
  };
  // The refused texts cover a latitude over 90, a longitude over 180, words for numbers, fewer
  // than two parts and more than six. An empty third part is allowed, so the city still comes from
  // the fourth.
  const Case cases[] = {
      {"22.543096,114.057865,广东省,深圳市,福田区,深南大道6008号", true, 22.543096, 114.057865, "深圳市"},
      {"31.23,121.47", true, 31.23, 121.47, nullptr},
      {"31.23,121.47,,上海市", true, 31.23, 121.47, "上海市"},
      {"91,0", false, 0, 0, nullptr},
      {"0,181", false, 0, 0, nullptr},
      {"north,east", false, 0, 0, nullptr},
      {"31.23", false, 0, 0, nullptr},
      {"1,2,3,4,5,6,7", false, 0, 0, nullptr},
      {"", false, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    auto p = kits::LocationManager::parsePosition(c.text);
    ASSERT_EQ(p.has_value(), c.read) << c.text;
    if (!p) continue;
    EXPECT_DOUBLE_EQ(p->coordinate.latitude, c.latitude) << c.text;
    EXPECT_DOUBLE_EQ(p->coordinate.longitude, c.longitude) << c.text;
    EXPECT_EQ(p->locality.value_or(""), c.city ? c.city : "") << c.text;
  }
}

// The device's position reaches a starting manager and a map that starts showing the user,
// once the question is answered and after the fix's time; the geocoder knows its place. A
// refusal gives nothing.
TEST(KitsLocation, TheDevicePositionIsFoundOnceAllowed) {
  struct L : kits::LocationManagerDelegate, kits::MapViewDelegate {
    std::vector<kits::Coordinate> fixes, mapFixes;
    void locationManagerDidUpdateLocations(kits::LocationManager&, const std::vector<kits::Coordinate>& c) override {
      fixes.insert(fixes.end(), c.begin(), c.end());
    }
    void mapViewDidUpdateUserLocation(kits::MapView&, kits::Coordinate c) override { mapFixes.push_back(c); }
  };
  gcd::TestClockScope clock;
  // The location state is shared by the whole program, so both kits are cleared first; a place
  // left by another test could otherwise answer the lookup below.
  kits::LocationManager::resetForTesting();
  kits::Geocoder::resetForTesting();
  kits::LocationManager::setDevicePosition(kits::LocationManager::parsePosition("22.5,114.0,广东省,深圳市,福田区,深南大道"));
  auto l = std::make_shared<L>();
  auto m = kits::LocationManager::create();
  m->setDelegate(l);
  // The position must be set by now: the request is granted because there is one. Starting must
  // come after the grant, as a manager started without permission schedules no fix.
  m->requestWhenInUseAuthorization();
  EXPECT_EQ(kits::LocationManager::authorizationStatus(), kits::AuthorizationStatus::WhenInUse);
  m->startUpdatingLocation();
  auto map = std::make_shared<kits::MapView>(cg::Rect{0, 0, 100, 100});
  map->setDelegate(l);
  map->setShowsUserLocation(true);
  // At 400 ms nothing may have arrived; at 600 ms both reports have, which puts the delay of the
  // fix between the two.
  clock.advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(l->fixes.empty());
  clock.advance(std::chrono::milliseconds(200));
  ASSERT_EQ(l->fixes.size(), 1u);
  ASSERT_EQ(l->mapFixes.size(), 1u);
  EXPECT_EQ(l->mapFixes[0], (kits::Coordinate{22.5, 114.0}));
  kits::Geocoder g;
  std::vector<kits::Placemark> got;
  // No place was added to the geocoder, so the one it finds is the device's own, about 0.00014
  // degrees away.
  g.reverseGeocodeLocation({22.5001, 114.0001}, [&](const auto& places, const auto&) { got = places; });
  clock.advance(std::chrono::milliseconds(0));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].addressDictionary().get("Thoroughfare").stringValue(), "深南大道");

  // Refused: neither reports.
  kits::LocationManager::resetForTesting();
  kits::LocationManager::setDevicePosition(kits::LocationManager::parsePosition("22.5,114.0"));
  // Set before the request, which only settles an undecided status, so the refusal stands and
  // neither the manager nor the map schedules a fix.
  kits::LocationManager::setAuthorizationStatusForTesting(kits::AuthorizationStatus::Denied);
  auto refused = std::make_shared<L>();
  auto m2 = kits::LocationManager::create();
  m2->setDelegate(refused);
  m2->requestWhenInUseAuthorization();
  m2->startUpdatingLocation();
  auto map2 = std::make_shared<kits::MapView>(cg::Rect{0, 0, 100, 100});
  map2->setDelegate(refused);
  map2->setShowsUserLocation(true);
  clock.advance(std::chrono::seconds(2));
  EXPECT_TRUE(refused->fixes.empty());
  EXPECT_TRUE(refused->mapFixes.empty());
  kits::LocationManager::resetForTesting();
  kits::Geocoder::resetForTesting();
}

}  // namespace
