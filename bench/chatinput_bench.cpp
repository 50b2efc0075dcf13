// Typing into the chat's input bar with a long message: one key (a character typed at the
// end of a 5,000-character message, then taken back) handled by the bar and the window laid
// out and drawn on the 375 x 667 screen, as each key reaches the screen; beside the anchor,
// the same key in a plain text field holding the same message.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>

#include "JQIMToolBar.h"
#if KVX_BENCH_WINDOW
#include <cstdlib>

#include "desktop/WindowHost.h"
#endif
#include "kvxBenchCheck.h"
#include "kvxBenchInk.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "ui/TextInput.h"
#include "ui/Window.h"

namespace {

constexpr size_t kMessageCharacters = 5000;

// A message of Chinese and Latin text with spaces and figures, as a long chat message is.
std::string longMessage() {
  const std::string words = "今天大盘震荡走高，券商板块领涨 600000 volume up 3.5%，关注成交量变化与北向资金的动向。";
  std::string out;
  size_t n = 0;
  while (n < kMessageCharacters) {
    for (size_t i = 0; i < words.size() && n < kMessageCharacters;) {
      const unsigned char c = static_cast<unsigned char>(words[i]);
      const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      out.append(words, i, len);
      i += len;
      ++n;
    }
  }
  return out;
}

void inputBenchScreen() {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
}

// One key and its frame, then the key taken back (its own frame) so the text stays as long.
// `length` gives the text's characters: the key must make the message one longer, and the
// first frame must show the bar drawn.
template <class Type, class Erase, class Length>
void keyFrames(benchmark::State& state, ui::Window& window, Type type, Erase erase, Length length) {
  window.layoutTreeIfNeeded();
  benchmark::DoNotOptimize(window.renderToBitmap(1));
  for (auto _ : state) {
    type();
    window.layoutTreeIfNeeded();
    auto frame = window.renderToBitmap(1);
    benchmark::DoNotOptimize(frame);
    if (!kvxbench::check(state, frame != nullptr, "no frame") ||
        !kvxBenchCheckInk(state, *frame, 0.005, 3, "the input's frame"))
      break;
    state.PauseTiming();
    if (length() != kMessageCharacters + 1) {
      state.ResumeTiming();
      state.SkipWithError(("the key left " + std::to_string(length()) + " characters").c_str());
      break;
    }
    erase();
    window.layoutTreeIfNeeded();
    benchmark::DoNotOptimize(window.renderToBitmap(1));
    gcd::drainMainQueue();
    if (length() != kMessageCharacters) {
      state.ResumeTiming();
      state.SkipWithError("the key was not taken back");
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

class NoSend : public JQIMToolBarDelegate {
 public:
  void sendTxt(const std::string&) override {}
  void keyBoardShow(double, double) override {}
  void keyBoardHide(double, double) override {}
};

void BM_ChatInputKeyInLongMessage(benchmark::State& state) {
  inputBenchScreen();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto none = std::make_shared<NoSend>();
  auto bar = JQIMToolBar::create(cg::Rect(0, 617, 375, 50), 0);
  bar->setDelegate(none);
  window->addSubview(bar);
  auto input = bar->input();
  input->becomeFirstResponder();
  // Typed once so the bar grew as a user's typing makes it grow.
  input->insertText(longMessage());
  gcd::drainMainQueue();
  keyFrames(
      state, *window, [&] { input->insertText("涨"); }, [&] { input->deleteBackward(); },
      [&] { return static_cast<int>(input->length()); });
  state.counters["characters"] = static_cast<double>(input->length());
  input->resignFirstResponder();
  window->setHidden(true);
}
BENCHMARK(BM_ChatInputKeyInLongMessage)->Unit(benchmark::kMillisecond);

#if KVX_BENCH_WINDOW
// The key as the window takes it: an SDL text event for the chat's input, handled with the
// main queue and the layout pass after it, and the frame drawn into the window; then
// Backspace the same way, untimed.
void BM_ChatInputKeyInTheWindow(benchmark::State& state) {
  inputBenchScreen();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  desktop::WindowHost host;
  if (!host.open({"chatinput_bench", 1})) {
    state.SkipWithError(("no window: " + host.error()).c_str());
    return;
  }
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto none = std::make_shared<NoSend>();
  auto bar = JQIMToolBar::create(cg::Rect(0, 617, 375, 50), 0);
  bar->setDelegate(none);
  window->addSubview(bar);
  auto input = bar->input();
  input->becomeFirstResponder();
  input->insertText(longMessage());
  host.pump(0);
  uint64_t frames = host.framesDrawn();
  for (auto _ : state) {
    host.pushText("涨");
    host.pump(0);
    state.PauseTiming();
    if (input->length() != kMessageCharacters + 1 || host.framesDrawn() == frames) {
      state.ResumeTiming();
      state.SkipWithError(input->length() != kMessageCharacters + 1 ? "the key did not reach the input"
                                                                    : "the key drew no frame");
      break;
    }
    host.pushBackspace();
    host.pump(0);
    frames = host.framesDrawn();
    if (input->length() != kMessageCharacters) {
      state.ResumeTiming();
      state.SkipWithError("Backspace did not take the key back");
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
  input->resignFirstResponder();
  window->setHidden(true);
  host.close();
}
BENCHMARK(BM_ChatInputKeyInTheWindow)->Unit(benchmark::kMillisecond);
#endif

void BM_PlainFieldKeyInLongMessage(benchmark::State& state) {
  inputBenchScreen();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto field = std::make_shared<ui::TextField>(cg::Rect(45, 625, 240, 34));
  window->addSubview(field);
  field->becomeFirstResponder();
  field->insertText(longMessage());
  gcd::drainMainQueue();
  keyFrames(
      state, *window, [&] { field->insertText("涨"); }, [&] { field->deleteBackward(); },
      [&] {
        int n = 0;  // characters: the bytes that start one
        for (unsigned char c : field->text()) n += (c & 0xC0) != 0x80;
        return n;
      });
  field->resignFirstResponder();
  window->setHidden(true);
}
BENCHMARK(BM_PlainFieldKeyInLongMessage)->Unit(benchmark::kMillisecond);

}  // namespace
