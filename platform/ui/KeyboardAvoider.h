#pragma once
// The keyboard-avoidance helper: keeps the input being edited above the keyboard. When the
// keyboard is about to show (or change) and the first responder is one of the inputs it was
// told about, it moves the host view up just enough that the input's bottom edge lies the
// top margin above the keyboard; when the keyboard hides it puts the host view back. The
// inputs are asked for at each appearance, so a screen can name those it shows now.
//
// Promises: main thread only; the move runs in an animation of the keyboard's own duration
// (on the dispatch clock); it stops observing when it goes.
//
//   avoider_ = std::make_unique<ui::KeyboardAvoider>(10);
//   avoider_->setHostView(view());
//   avoider_->setInputsWhenKeyboardAppears([this] { return std::vector<ui::ViewPtr>{nameText, idText}; });
#include <functional>
#include <memory>
#include <vector>

#include "graphics/Geometry.h"
#include "ui/View.h"

namespace ui {

class KeyboardAvoider {
 public:
  explicit KeyboardAvoider(double topMargin = 10);
  ~KeyboardAvoider();
  KeyboardAvoider(const KeyboardAvoider&) = delete;
  KeyboardAvoider& operator=(const KeyboardAvoider&) = delete;

  // The view that moves (a screen's view); held weakly.
  void setHostView(const std::shared_ptr<View>& host);
  using Inputs = std::function<std::vector<std::shared_ptr<View>>()>;
  void setInputsWhenKeyboardAppears(Inputs inputs);
  double topMargin() const { return margin_; }
  // How far the host view is moved up now (0 when in place).
  double offset() const { return offset_; }

 private:
  void keyboardChanged(const cg::Rect& keyboard, double duration);
  void keyboardHidden(double duration);
  void moveTo(double offset, double duration);
  double margin_;
  std::weak_ptr<View> host_;
  Inputs inputs_;
  double offset_ = 0, baseY_ = 0;
};

}  // namespace ui
