#pragma once
// The ID-card still shot: the camera stage with a shutter under the guide frame; one still,
// read by the recognition kit as a scan's frame is: what it read goes to the result editor
// (which sends the picture and the fields to the page), a still without a card is told and
// the camera stays for another.
//
// Promises: the still's completion hands over to the main queue.
#include <memory>
#include <string>

#include "kits/Camera.h"
#include "kvxIDCardCapture.h"

class CameraController : public kvxIDCardCaptureViewController {
 public:
  std::string className() const override { return "CameraController"; }
  void shutterCamera();
  // The same pixels tagged up, scale 1: the picture keeps the camera's landscape layout.
  static cg::ImagePtr fixOrientation(const cg::ImagePtr& image);

  std::shared_ptr<kits::CaptureStillImageOutput> stillImageOutput;
  std::shared_ptr<ui::Button> shutterButton;

 protected:
  cg::Rect guideFrame(double W, double H) override;
  void addOutputs(kits::CaptureSession& session) override;
  void afterBackButton() override;

 private:
  void deliver(const std::vector<uint8_t>& jpeg);
};
