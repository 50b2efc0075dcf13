// The recognition kit stand-in: prepare's completion on the global queue, answers from a
// script with the call recorded, nothing read before prepare or after release.
#include "kits/IDCardKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "dispatch/Queue.h"
#include "graphics/Context.h"

using namespace std::chrono_literals;

namespace {

// A flat grey frame of the given size; the content does not matter, as the scripts here do not
// look at it.
kits::SampleBuffer grey(int w, int h) {
  kits::SampleBuffer s;
  s.imageBuffer = kits::PixelBuffer::fromImage(*cg::Image::withColor(cg::Color::rgb255(128, 128, 128), cg::Size(w, h)), w, h);
  return s;
}

// Collects what the handlers of one or more frames were told; results grows only when a frame is
// recognised, so its size counts recognitions.
struct Heard {
  std::vector<int64_t> codes;
  std::vector<size_t> points;
  std::vector<kits::IDCardResult> results;
};

// The handlers capture heard by reference, which holds because they run before detectAndRecognize
// returns. No waiting is needed after a call.
void run(kits::SampleBuffer frame, Heard& heard, cg::Rect crop = cg::Rect(180, 67.5, 936, 585)) {
  kits::IDCardKit::shared().detectAndRecognize(
      frame, crop,
      [&](int64_t code, const std::vector<cg::Point>& p) {
        heard.codes.push_back(code);
        heard.points.push_back(p.size());
      },
      [&](const kits::IDCardResult& r) { heard.results.push_back(r); });
}

TEST(KitsIDCard, PrepareCompletesOnTheGlobalQueue) {
  std::atomic<bool> done{false};
  std::string label;
  kits::IDCardKit::shared().prepare([&] {
    label = gcd::currentQueueLabel();
    // done is set last: the waiting thread reads label only after seeing it, so the string is not
    // read while it is being written.
    done = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done.load(); }, 5s));
  EXPECT_NE(label, gcd::mainQueue()->label());
  EXPECT_TRUE(kits::IDCardKit::shared().isPrepared());
  EXPECT_EQ(kits::IDCardKit::prepareCountForTesting(), 1u);
}

TEST(KitsIDCard, FramesAreAnsweredFromTheScriptAndRecorded) {
  const std::vector<cg::Point> corners = {{232, 90}, {1088, 90}, {1088, 630}, {232, 630}};
  kits::IDCardKit::setAnswersForTesting({
      {0, {}, false, {}},
      {1, corners, false, {}},
      {2, {{1, 1}, {2, 2}}, false, {}},
      {1, corners, true, {{"kCardItem1", "示例"}, {"kCardItem0", "110101199001011234"}}},
  });
  Heard heard;
  // Before prepare nothing is read.
  run(grey(1280, 720), heard);
  EXPECT_EQ(heard.codes, std::vector<int64_t>{0});
  kits::IDCardKit::shared().prepare(nullptr);
  // The frame before prepare used up an index, so the answers are set again to start from 0.
  kits::IDCardKit::setAnswersForTesting({
      {0, {}, false, {}},
      {1, corners, false, {}},
      {2, {{1, 1}, {2, 2}}, false, {}},
      {1, corners, true, {{"kCardItem1", "示例"}, {"kCardItem0", "110101199001011234"}}},
  });
  heard = {};
  // Five frames against four answers: the fifth runs past the list and gets the empty answer, code
  // 0 with no points.
  for (int i = 0; i < 5; ++i) run(grey(1280, 720), heard);
  EXPECT_EQ(heard.codes, (std::vector<int64_t>{0, 1, 2, 1, 0}));
  EXPECT_EQ(heard.points, (std::vector<size_t>{0, 4, 2, 4, 0}));
  ASSERT_EQ(heard.results.size(), 1u);
  EXPECT_EQ(heard.results[0].items.at("kCardItem1"), "示例");
  ASSERT_TRUE(heard.results[0].image);
  EXPECT_EQ(heard.results[0].image->pixelWidth(), 1280);
  auto calls = kits::IDCardKit::callsForTesting();
  // One frame before prepare plus five after it. calls[0] is the unprepared one, so calls[4] is
  // the fourth answer, the recognised one.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[1].crop, cg::Rect(180, 67.5, 936, 585));
  EXPECT_EQ(calls[1].width, 1280);
  EXPECT_EQ(calls[1].pixelFormat, kits::kPixelFormat420YpCbCr8BiPlanarFullRange);
  EXPECT_TRUE(calls[4].recognised);
  // A buffer without a frame reads nothing; after release nothing either.
  kits::SampleBuffer empty;
  // This script finds a card in whatever it is shown, so the zeros below must come from the kit
  // not asking it.
  kits::IDCardKit::setScriptForTesting([&](const kits::SampleBuffer&, size_t) { return kits::IDCardAnswer{1, corners, true, {}}; });
  heard = {};
  run(empty, heard);
  kits::IDCardKit::shared().release();
  run(grey(64, 36), heard);
  EXPECT_EQ(heard.codes, (std::vector<int64_t>{0, 0}));
  EXPECT_TRUE(heard.results.empty());
  EXPECT_EQ(kits::IDCardKit::releaseCountForTesting(), 1u);
  EXPECT_FALSE(kits::IDCardKit::shared().isPrepared());
}

}  // namespace
