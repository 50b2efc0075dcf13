// Typing into the chat's input bar with a long message: one key (a character typed at the
// end of a 5,000-character message, then taken back) handled by the bar and the window laid
// out and drawn on the 375 x 667 screen, as each key reaches the screen; beside the anchor,
// the same key in a plain text field holding the same message.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "JQIMToolBar.h"
#if KVX_BENCH_WINDOW
#include <cstdlib>

#include "desktop/WindowHost.h"
#endif
#include "kvxBenchCheck.h"
#include "kvxBenchInk.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "ui/RichTextView.h"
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

// The chat's input bar at the foot of the screen's window, its input taking the keys.
struct ChatBarScreen {
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  std::shared_ptr<NoSend> none = std::make_shared<NoSend>();
  std::shared_ptr<JQIMToolBar> bar = JQIMToolBar::create(cg::Rect(0, 617, 375, 50), 0);
  std::shared_ptr<ui::RichTextView> input;
  ChatBarScreen() {
    inputBenchScreen();
    window->makeKeyAndVisible();
    bar->setDelegate(none);
    window->addSubview(bar);
    input = bar->input();
    input->becomeFirstResponder();
  }
  ~ChatBarScreen() {
    input->resignFirstResponder();
    window->setHidden(true);
  }
};

void BM_ChatInputKeyInLongMessage(benchmark::State& state) {
  ChatBarScreen screen;
  auto& window = screen.window;
  auto& input = screen.input;
  // Typed once so the bar grew as a user's typing makes it grow.
  input->insertText(longMessage());
  gcd::drainMainQueue();
  keyFrames(
      state, *window, [&] { input->insertText("涨"); }, [&] { input->deleteBackward(); },
      [&] { return static_cast<int>(input->length()); });
  state.counters["characters"] = static_cast<double>(input->length());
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
  if (!kvxbench::check(state, host.open({"chatinput_bench", 1}), [&] { return "no window: " + host.error(); })) return;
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
    kvxbench::noteCheck();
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

// The message typed one key at a time into an empty chat input, each key with its layout
// pass and frame, as a user types it: the whole message a round, the last keys' time beside
// it (a key's cost must not grow with what was typed before it). Pasting puts the message in
// at once; typing leaves it as the keys made it, and that is what each key after meets.
// Argument 0: the long message of Chinese and Latin words; 1: one Latin letter held down (a
// line with no place to break, which pango lays out in time growing with the square of it).
// KVX_BENCH_KEYS types fewer keys (CI's smoke run).
void BM_ChatInputTypedKeyByKey(benchmark::State& state) {
  inputBenchScreen();
  const char* smoke = std::getenv("KVX_BENCH_KEYS");
  const size_t keys =
      smoke && *smoke ? std::min<size_t>(kMessageCharacters, std::strtoul(smoke, nullptr, 10)) : kMessageCharacters;
  std::vector<std::string> typed;  // the message's characters, one a key
  const std::string message = state.range(0) == 0 ? longMessage() : std::string(kMessageCharacters, 'a');
  for (size_t i = 0; i < message.size() && typed.size() < keys;) {
    size_t len = 1;
    while (i + len < message.size() && (static_cast<unsigned char>(message[i + len]) & 0xC0) == 0x80) ++len;
    typed.push_back(message.substr(i, len));
    i += len;
  }
  const std::string whole = message.substr(0, [&] {
    size_t n = 0;
    for (const std::string& k : typed) n += k.size();
    return n;
  }());
  const size_t lastKeys = std::max<size_t>(1, keys / 10);
  double lastKeysSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto screen = std::make_unique<ChatBarScreen>();
    auto& window = screen->window;
    auto& input = screen->input;
    window->layoutTreeIfNeeded();
    benchmark::DoNotOptimize(window->renderToBitmap(1));
    state.ResumeTiming();
    std::shared_ptr<cg::BitmapContext> frame;
    auto lastStart = std::chrono::steady_clock::now();
    for (size_t k = 0; k < typed.size(); ++k) {
      if (k == typed.size() - lastKeys) lastStart = std::chrono::steady_clock::now();
      input->insertText(typed[k]);
      gcd::drainMainQueue();
      window->layoutTreeIfNeeded();
      frame = window->renderToBitmap(1);
    }
    lastKeysSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - lastStart).count();
    // Every key reached the text, in order, and the last frame shows the input.
    if (!kvxbench::check(state, input->length() == keys && input->text() == whole,
                         [&] {
                           return "the keys left " + std::to_string(input->length()) + " of " + std::to_string(keys) +
                                  " characters";
                         }) ||
        !kvxbench::check(state, frame != nullptr, "no frame") ||
        !kvxBenchCheckInk(state, *frame, 0.005, 3, "the input's frame"))
      break;
    state.PauseTiming();
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["last_key_ms"] = lastKeysSeconds * 1000 / static_cast<double>(lastKeys);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys));
}
BENCHMARK(BM_ChatInputTypedKeyByKey)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

// A key and its take-back in a plain input (a field or a text view) holding the text.
template <class Input>
void plainInputKeys(benchmark::State& state, const std::shared_ptr<Input>& input, const std::string& text) {
  inputBenchScreen();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  window->addSubview(input);
  input->becomeFirstResponder();
  input->insertText(text);
  gcd::drainMainQueue();
  keyFrames(
      state, *window, [&] { input->insertText("涨"); }, [&] { input->deleteBackward(); },
      [&] {
        int n = 0;  // characters: the bytes that start one
        for (unsigned char c : input->text()) n += (c & 0xC0) != 0x80;
        return n;
      });
  input->resignFirstResponder();
  window->setHidden(true);
}

void BM_PlainFieldKeyInLongMessage(benchmark::State& state) {
  plainInputKeys(state, std::make_shared<ui::TextField>(cg::Rect(45, 625, 240, 34)), longMessage());
}
BENCHMARK(BM_PlainFieldKeyInLongMessage)->Unit(benchmark::kMillisecond);

// The same key in a plain multi-line text view (a signature's, a form's) holding the message
// (argument 0) or a line of one letter held down (1).
void BM_TextViewKeyInLongMessage(benchmark::State& state) {
  auto view = std::make_shared<ui::TextView>(cg::Rect(20, 400, 335, 120));
  view->setFont(cg::Font::systemFont(15));
  plainInputKeys(state, view, state.range(0) == 0 ? longMessage() : std::string(kMessageCharacters, 'a'));
}
BENCHMARK(BM_TextViewKeyInLongMessage)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

}  // namespace
