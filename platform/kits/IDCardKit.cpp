/*
 * Answers camera frames from a script instead of recognising them. A frame passes through
 * detectAndRecognize, which takes the script and a frame index under the lock, asks the script if
 * the kit is prepared, records the call, then runs the handlers on the caller's thread. The mutex
 * guards the shared fields but is not held while a script or handler runs, so either may call back
 * into the kit.
 */
#include "kits/IDCardKit.h"

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"

namespace kits {

namespace {
[[maybe_unused]] const bool kIDCardKitReset = gcd::registerTestReset("kits idcard", [] { IDCardKit::resetForTesting(); });
}  // namespace

IDCardKit& IDCardKit::shared() {
  // Allocated once and never deleted, so work still queued at exit finds a live kit.
  static IDCardKit* kit = new IDCardKit();
  return *kit;
}

void IDCardKit::prepare(std::function<void()> completion) {
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = prepares_ == 0;
    ++prepares_;
    prepared_ = true;
  }
  if (first) ns::logLine("IDCardKit: no recognition engine here; frames are answered by the demo or a test");
  if (completion) gcd::async(gcd::globalQueue(), std::move(completion));
}

bool IDCardKit::isPrepared() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return prepared_;
}

void IDCardKit::detectAndRecognize(const SampleBuffer& frame, const cg::Rect& crop, const DetectHandler& detected,
                                   const RecognizeHandler& recognised) {
  Script script;
  size_t index = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    script = script_;
    // The index moves on for an unprepared or empty frame too: with answers {A, B}, one frame
    // before prepare uses up A and the next one after it gets B.
    index = index_++;
  }
  IDCardAnswer answer;
  // Unprepared, or a buffer that holds no frame: nothing is read.
  if (script && isPrepared() && frame.isValid() && frame.imageBuffer) answer = script(frame, index);
  Call call;
  call.crop = crop;
  if (frame.imageBuffer) {
    call.width = frame.imageBuffer->width();
    call.height = frame.imageBuffer->height();
    call.pixelFormat = frame.imageBuffer->pixelFormatType();
  }
  call.code = answer.code;
  call.points = answer.points.size();
  // A script that says recognised with code 0 still gives no result, since a card must first be
  // detected.
  call.recognised = answer.recognised && answer.code > 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  if (detected) detected(answer.code, answer.points);
  if (call.recognised && recognised) {
    IDCardResult result;
    // imageBuffer is set here: recognised needs a code above 0, which only a script run on a frame
    // with a buffer can give.
    result.image = frame.imageBuffer->image();
    result.items = std::move(answer.items);
    recognised(result);
  }
}

void IDCardKit::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  prepared_ = false;
  ++releases_;
}

void IDCardKit::setScriptForTesting(Script script) {
  auto& kit = shared();
  std::lock_guard<std::mutex> lock(kit.mutex_);
  kit.script_ = std::move(script);
  kit.index_ = 0;
}

void IDCardKit::setAnswersForTesting(std::vector<IDCardAnswer> answers) {
  setScriptForTesting([answers = std::move(answers)](const SampleBuffer&, size_t index) {
    return index < answers.size() ? answers[index] : IDCardAnswer{};
  });
}

std::vector<IDCardKit::Call> IDCardKit::callsForTesting() {
  auto& kit = shared();
  std::lock_guard<std::mutex> lock(kit.mutex_);
  return kit.calls_;
}

size_t IDCardKit::prepareCountForTesting() {
  auto& kit = shared();
  std::lock_guard<std::mutex> lock(kit.mutex_);
  return kit.prepares_;
}

size_t IDCardKit::releaseCountForTesting() {
  auto& kit = shared();
  std::lock_guard<std::mutex> lock(kit.mutex_);
  return kit.releases_;
}

void IDCardKit::resetForTesting() {
  auto& kit = shared();
  std::lock_guard<std::mutex> lock(kit.mutex_);
  kit.prepared_ = false;
  kit.script_ = nullptr;
  kit.index_ = kit.prepares_ = kit.releases_ = 0;
  kit.calls_.clear();
}

}  // namespace kits
