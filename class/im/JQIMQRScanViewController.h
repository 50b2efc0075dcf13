#pragma once
// "二维码扫描": reads a QR or bar code with the camera inside a 250 x 250 frame (the rest
// dimmed, a line sweeping the frame every 2 s) and sends a friend request to the account
// the code names. Only a valid account name is sent (anything else, a web address say, is
// treated as no code); the request's tip follows the engine's real state. The capture
// session is built each time the screen appears (on a global queue), runs while it shows
// and stops when it goes. Main thread; code reports arrive on the main queue.
//
//   nav->pushViewController(std::make_shared<JQIMQRScanViewController>(), true);
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kits/Camera.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class JQIMQRScanViewController : public ui::ViewController, public kits::CaptureMetadataOutputObjectsDelegate {
 public:
  static constexpr double kScanSide = 250;
  static constexpr double kSweepSeconds = 2;
  JQIMQRScanViewController();
  std::string className() const override { return "JQIMQRScanViewController"; }
  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::shared_ptr<kits::CaptureSession>& session() const { return session_; }
  const std::shared_ptr<kits::CaptureMetadataOutput>& output() const { return output_; }
  const std::shared_ptr<ui::ImageView>& scanView();
  const std::shared_ptr<ui::ImageView>& lineView() const { return lineView_; }
  const std::vector<std::shared_ptr<ui::View>>& overViews() const { return overViews_; }
  // The scan area: centred, 250 x 250.
  cg::Rect scanRect() const;
  // The area in the camera's normalised coordinates (axes swapped: the sensor is landscape).
  static cg::Rect rectOfInterestByScanViewRect(const cg::Rect& rect, const cg::Size& view);
  // The four dimming rectangles around the area: above, left, below, right.
  static std::vector<cg::Rect> overRects(const cg::Rect& rect, const cg::Size& view);
  void setOverView();
  void creatView(const cg::Rect& rect);
  void loopDrawLine();

  void captureOutput_didOutputMetadataObjects(const std::vector<kits::MetadataObject>& objects) override;

 private:
  void didBuildSession(std::shared_ptr<kits::CaptureSession> session,
                       std::shared_ptr<kits::CaptureMetadataOutput> output);
  void noCode();
  std::shared_ptr<kits::CaptureSession> session_;
  std::shared_ptr<kits::CaptureMetadataOutput> output_;
  std::shared_ptr<kits::CaptureVideoPreviewLayer> preview_;
  std::shared_ptr<ui::ImageView> scanView_, lineView_;
  std::vector<std::shared_ptr<ui::View>> overViews_;
  bool visible_ = false;
};
