#pragma once
// The program's window front end: the steps done through the desktop window's own event
// queue (SDL events: presses, releases, motions, text), as a person's mouse and keyboard
// would, and the screenshots taken from the pixels the window shows.
#include "desktop/WindowHost.h"
#include "kvxAppSteps.h"

class kvxWindowPerformer : public kvxStepPerformer {
 public:
  explicit kvxWindowPerformer(desktop::WindowHost& host) : host_(host) {}
  void tap(cg::Point p) override;
  void drag(cg::Point from, cg::Point to, double seconds) override;
  void longPress(cg::Point p, double seconds) override;
  void press(cg::Point p) override;
  void move(cg::Point to, double seconds) override;
  void lift() override;
  void wheel(cg::Point p, double steps) override;
  void type(const std::string& text) override;
  void paste() override;
  void key(kvxAppStep::Key k) override;
  void wait(double seconds) override;
  bool screenshot(const std::string& path) override;
  std::shared_ptr<cg::Image> picture() override;
  void settleScreen(double capSeconds) override;
  bool alive() override;
  // The run ends there (seconds on the steady clock; 0: no end).
  void setDeadline(double steadySeconds) { deadline_ = steadySeconds; }

 private:
  desktop::WindowHost& host_;
  double deadline_ = 0;
};
