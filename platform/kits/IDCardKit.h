#pragma once
// The ID-card recognition kit as the account-opening capture uses it: prepare, detect and
// recognise one camera frame within a crop rectangle, release. There is no recognition
// engine on the desktop: what the kit "reads" in each frame is what a script says (a test's
// list of answers, or the demo's function of the frame); without one it finds no card. It
// records what each call was given (the crop, the frame's size and format, the code it gave)
// and never keeps or logs what it read.
//
// Promises: prepare's completion runs once, on the global queue; the handlers of a frame run
// on the calling queue, the detection handler first, before detectAndRecognize returns; a
// frame is recognised at most once. Thread-safe.
//
//   kits::IDCardKit::shared().prepare([] { gcd::async(gcd::mainQueue(), [] { setUpCamera(); }); });
//   // on the frame queue:
//   kits::IDCardKit::shared().detectAndRecognize(frame, crop,
//       [](int64_t code, const std::vector<cg::Point>& corners) { /* code >= 1: a card */ },
//       [](const kits::IDCardResult& result) { /* result.items["kCardItem0"] ... */ });
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "kits/Camera.h"

namespace kits {

// What the kit read: the frame in which it read the card, and the items by the kit's keys
// ("kCardItem0" the number, "kCardItem1" the name ... "kCardItem15" the issuing authority).
struct IDCardResult {
  cg::ImagePtr image;
  std::map<std::string, std::string> items;
};

// One scripted answer to a frame: the detection code and corner points (frame pixels, in
// order around the card), and, when recognised, the items.
struct IDCardAnswer {
  int64_t code = 0;
  std::vector<cg::Point> points;
  bool recognised = false;
  std::map<std::string, std::string> items;
};

class IDCardKit {
 public:
  static IDCardKit& shared();

  void prepare(std::function<void()> completion);
  bool isPrepared() const;
  using DetectHandler = std::function<void(int64_t code, const std::vector<cg::Point>& points)>;
  using RecognizeHandler = std::function<void(const IDCardResult& result)>;
  void detectAndRecognize(const SampleBuffer& frame, const cg::Rect& crop, const DetectHandler& detected,
                          const RecognizeHandler& recognised);
  void release();

  // Tests and the demo. A script answers each frame (index counts the frames since the
  // script was set); nullptr: no card is ever found.
  using Script = std::function<IDCardAnswer(const SampleBuffer& frame, size_t index)>;
  static void setScriptForTesting(Script script);
  // The answers in turn; after the last, no card.
  static void setAnswersForTesting(std::vector<IDCardAnswer> answers);

  struct Call {
    cg::Rect crop;
    int width = 0, height = 0;
    uint32_t pixelFormat = 0;
    int64_t code = 0;
    size_t points = 0;
    bool recognised = false;
  };
  static std::vector<Call> callsForTesting();
  static size_t prepareCountForTesting();
  static size_t releaseCountForTesting();
  static void resetForTesting();

 private:
  mutable std::mutex mutex_;
  bool prepared_ = false;
  Script script_;
  size_t index_ = 0, prepares_ = 0, releases_ = 0;
  std::vector<Call> calls_;
};

}  // namespace kits
