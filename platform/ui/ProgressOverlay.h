#pragma once
// The progress overlay the screens report busy states, results and errors with: a dark
// rounded panel in the middle of the key window with a mark (a spinner while busy, a cross
// for an error, a tick for a success) over the status text. An error or a success goes by
// itself after a time that grows with the text (1.5 to 5 s); a busy state stays until
// dismissed. One overlay at a time: a new status replaces the shown one. Touches pass
// through to the screen below.
//
// Promises: main thread only; its timers are on the dispatch clock; it holds no screen.
//
//   ui::ProgressOverlay::showErrorWithStatus("身份证信息不能为空!");
//   ui::ProgressOverlay::showWithStatus("请稍候...");
//   ui::ProgressOverlay::dismiss();
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

namespace ui {

class ProgressOverlay : public View {
 public:
  enum class Kind { Busy, Error, Success };
  std::string className() const override { return "ProgressOverlay"; }

  static void showWithStatus(const std::string& status);
  static void showErrorWithStatus(const std::string& status);
  static void showSuccessWithStatus(const std::string& status);
  static void dismiss();
  // The overlay on screen now, or nullptr.
  static std::shared_ptr<ProgressOverlay> current();
  static bool isVisible() { return current() != nullptr; }
  // How long an error or a success with this text stays.
  static double displayDurationForString(const std::string& status);

  Kind kind() const { return kind_; }
  const std::string& status() const { return status_; }
  View* panel() const { return panel_.get(); }
  Label* statusLabel() const { return label_.get(); }

  ProgressOverlay(Kind kind, const std::string& status);
  void layoutSubviews() override;
  View* hitTest(cg::Point p, const Event* e) override;

 private:
  static void show(Kind kind, const std::string& status);
  Kind kind_;
  std::string status_;
  std::shared_ptr<View> panel_, mark_;
  std::shared_ptr<Label> label_;
  uint64_t serial_ = 0;
};

}  // namespace ui
