#include "kvxAppWindow.h"

#include <chrono>

bool kvxWindowPerformer::alive() {
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return !host_.closeRequested() && (deadline_ <= 0 || now < deadline_);
}

// Each step's events are handled before the next step, as the window would get them.
void kvxWindowPerformer::tap(cg::Point p) {
  host_.pushTap(p);
  host_.pump(0);
}

void kvxWindowPerformer::drag(cg::Point from, cg::Point to, double seconds) {
  host_.pushDrag(from, to, seconds);
  host_.pump(0);
}

void kvxWindowPerformer::longPress(cg::Point p, double seconds) {
  host_.pushLongPress(p, seconds);
  host_.pump(0);
}

void kvxWindowPerformer::press(cg::Point p) {
  host_.pushPress(p);
  host_.pump(0);
}

void kvxWindowPerformer::move(cg::Point to, double seconds) {
  host_.pushMove(to, seconds);
  host_.pump(0);
}

void kvxWindowPerformer::lift() {
  host_.pushLift();
  host_.pump(0);
}

void kvxWindowPerformer::wheel(cg::Point p, double steps) {
  host_.pushWheel(p, steps);
  host_.pump(0);
}

void kvxWindowPerformer::type(const std::string& text) {
  if (!kvxKeyTakerShown()) host_.runUntil([] { return kvxKeyTakerShown(); }, 5);
  host_.pushText(text);
  host_.pump(0);
}

void kvxWindowPerformer::paste() {
  host_.pushPaste();
  host_.pump(0);
}

void kvxWindowPerformer::key(kvxAppStep::Key k) {
  using K = kvxAppStep::Key;
  if (k == K::Delete) host_.pushDelete();
  else host_.pushControlKey(k == K::SelectAll ? 'a' : k == K::Copy ? 'c' : k == K::Cut ? 'x' : 'v');
  host_.pump(0);
}

void kvxWindowPerformer::wait(double seconds) { host_.runFor(seconds); }

bool kvxWindowPerformer::screenshot(const std::string& path) { return host_.writePNG(path); }

std::shared_ptr<cg::Image> kvxWindowPerformer::picture() {
  auto px = host_.readPixels();
  return px ? px->makeImage() : nullptr;
}

// The window's own loop runs (its events, its redraws) until the screen is still; the last
// turn draws that screen before an output reads the window's pixels.
void kvxWindowPerformer::settleScreen(double capSeconds) {
  host_.runUntil([] { return kvxScreenStill(); }, capSeconds);
  host_.pump(0);
}
