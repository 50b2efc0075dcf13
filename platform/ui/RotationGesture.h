#pragma once
// The two-finger rotation recogniser: begins once the line between two touches has turned
// by more than a small threshold, then reports the angle turned since it began (radians,
// clockwise positive on the screen) until a finger lifts. The handler may set the rotation
// back to 0 to read the turn step by step.
//
// Main thread only; the view owns the recogniser, the recogniser its action.
//
//   auto turn = std::make_shared<ui::RotationGestureRecognizer>([](ui::GestureRecognizer& g) {
//     auto& r = static_cast<ui::RotationGestureRecognizer&>(g);
//     view->setTransform(view->transform().rotated(r.rotation()));
//     r.setRotation(0);
//   });
//   view->addGestureRecognizer(turn);
#include <string>

#include "Gesture.h"

namespace ui {

class RotationGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UIRotationGestureRecognizer"; }
  double rotation() const { return rotation_; }
  // Takes the current angle as the given rotation from here on.
  void setRotation(double r);
  double velocity() const { return velocity_; }
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  void reset() override;

 private:
  // The angle of the line from the first to the second live touch; false without two.
  bool angle(double& out) const;
  double base_ = 0;  // the angle that counts as rotation 0
  double rotation_ = 0;
  double velocity_ = 0;
  double lastTime_ = 0;
};

}  // namespace ui
