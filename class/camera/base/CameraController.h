#pragma once
// The ID-card still shot: the camera stage with a shutter under the guide frame; one still,
// redrawn to 702 x 540 and sent to the page as getImage(<Base64>, <side>), then the screen
// pops itself. No recognition and no editor on this road.
//
// Promises: the still's completion hands over to the main queue; the script's arguments are
// escaped string literals, so a quote in the page's side text cannot break out of them.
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
  // The script that hands a still to the page.
  static std::string pageScript(const std::string& base64, const std::string& side);

  std::shared_ptr<kits::CaptureStillImageOutput> stillImageOutput;
  std::shared_ptr<ui::Button> shutterButton;

 protected:
  cg::Rect guideFrame(double W, double H) override;
  void addOutputs(kits::CaptureSession& session) override;
  void afterBackButton() override;

 private:
  void deliver(const std::vector<uint8_t>& jpeg);
};
