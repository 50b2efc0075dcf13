/*
 * Listens for the keyboard notifications and lifts the host view when the edited input would sit
 * too low. A show or frame change works out the lift the first responder needs, a hide asks for
 * zero, and both go through one animated move. The lift and the host's resting y are kept in
 * between, so repeated notifications start from the resting place.
 */
#include "ui/KeyboardAvoider.h"

#include <algorithm>

#include "foundation/NotificationCenter.h"
#include "ui/Window.h"

namespace ui {

namespace {
double durationOf(const ns::Dictionary& info) {
  const ns::Value* v = info.find(KeyboardAnimationDurationUserInfoKey);
  return v ? std::max(0.0, v->doubleValue()) : 0.25;
}
}  // namespace

KeyboardAvoider::KeyboardAvoider(double topMargin) : margin_(topMargin) {
  auto& center = ns::NotificationCenter::defaultCenter();
  for (const char* name : {KeyboardWillShowNotification, KeyboardWillChangeFrameNotification})
    center.addObserver(this, [this](const ns::Notification& n) { keyboardChanged(keyboardFrame(n.userInfo), durationOf(n.userInfo)); },
                       name);
  center.addObserver(this, [this](const ns::Notification& n) { keyboardHidden(durationOf(n.userInfo)); },
                     KeyboardWillHideNotification);
}

// The observers capture a bare this, so they must not outlive the object.
KeyboardAvoider::~KeyboardAvoider() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void KeyboardAvoider::setHostView(const std::shared_ptr<View>& host) { host_ = host; }

void KeyboardAvoider::setInputsWhenKeyboardAppears(Inputs inputs) { inputs_ = std::move(inputs); }

void KeyboardAvoider::keyboardChanged(const cg::Rect& keyboard, double duration) {
  auto host = host_.lock();
  if (!host || !inputs_ || keyboard.isEmpty()) return;
  Window* window = host->window();
  if (!window) return;
  Responder* first = window->firstResponder();
  std::shared_ptr<View> editing;
  for (const auto& v : inputs_())
    if (v && v.get() == first) editing = v;
  if (!editing) return;
  // Taken only while unlifted; otherwise a lifted position would become the resting one.
  if (offset_ == 0) baseY_ = host->frame().origin.y;
  // Where the input would be with the host in place, in window (screen) points.
  const cg::Rect inWindow = editing->convertRectToView(editing->bounds(), nullptr);
  // Adding the lift back makes the result repeatable: with margin 10 and the keyboard at 451, a
  // bottom at 640 wants 199; once lifted it reads 441, and 441 + 199 wants 199 again, so nothing
  // moves.
  const double bottomInPlace = inWindow.maxY() + offset_;
  const double wanted = std::max(0.0, bottomInPlace + margin_ - keyboard.minY());
  if (wanted != offset_) moveTo(wanted, duration);
}

void KeyboardAvoider::keyboardHidden(double duration) {
  if (offset_ != 0) moveTo(0, duration);
}

void KeyboardAvoider::moveTo(double offset, double duration) {
  auto host = host_.lock();
  if (!host) return;
  // Stored before the animation, so it holds the target, not the position reached so far.
  offset_ = offset;
  cg::Rect f = host->frame();
  f.origin.y = baseY_ - offset;
  std::weak_ptr<View> weak = host;
  View::animate(duration, [weak, f] {
    if (auto h = weak.lock()) h->setFrame(f);
  });
}

}  // namespace ui
