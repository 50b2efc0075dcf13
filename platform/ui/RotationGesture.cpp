/*
 * Turns the direction of the line between two live touches into a rotation by subtracting a stored
 * base angle. The second touch sets that base, moves measure against it, and setRotation shifts it
 * so that later moves continue from the given value. The gesture state decides whether a move may
 * still begin the gesture or only update it.
 */
#include "RotationGesture.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

// A turn smaller than this is still a touch at rest.
constexpr double kRotgThreshold = 0.05;

// Keeps a turn continuous where atan2 jumps: a base of 3.1 and an angle of -3.1 differ by -6.2,
// which becomes about 0.08.
double rotgWrap(double a) {
  while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
  while (a < -std::numbers::pi) a += 2 * std::numbers::pi;
  return a;
}

}  // namespace

bool RotationGestureRecognizer::angle(double& out) const {
  const TouchSet live = liveTouches();
  if (live.size() < 2) return false;
  out = std::atan2(live[1]->windowLocation.y - live[0]->windowLocation.y,
                   live[1]->windowLocation.x - live[0]->windowLocation.x);
  return true;
}

void RotationGestureRecognizer::setRotation(double r) {
  double a;
  if (angle(a)) base_ = a - r;
  rotation_ = r;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event& e) {
  if (numberOfTouches() > 2) {
    // An extra finger rules out a gesture not yet begun, but one under way carries on.
    if (state() == GestureState::Possible) fail();
    return;
  }
  double a;
  if (numberOfTouches() == 2 && state() == GestureState::Possible && angle(a)) {
    base_ = a;
    rotation_ = 0;
    lastTime_ = e.timestamp;
  }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event& e) {
  double a;
  if (!angle(a)) return;
  const double r = rotgWrap(a - base_);
  const double dt = e.timestamp - lastTime_;
  if (dt > 0) velocity_ = (r - rotation_) / dt;
  lastTime_ = e.timestamp;
  if (state() == GestureState::Possible) {
    if (std::fabs(r) < kRotgThreshold) return;
    // The first reported value is the whole turn from the base, threshold included.
    rotation_ = r;
    setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    rotation_ = r;
    setState(GestureState::Changed);
  }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  if (state() == GestureState::Possible) {
    if (numberOfTouches() == 0) fail();
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Ended);
  }
}

void RotationGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { failOrCancel(); }

void RotationGestureRecognizer::reset() {
  base_ = 0;
  rotation_ = 0;
  velocity_ = 0;
}

}  // namespace ui
