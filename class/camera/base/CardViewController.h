#pragma once
// The automatic ID-card scan: the camera stage with a moving scan line; every frame goes to
// the recognition kit with the guide frame's rectangle in frame pixels, the card outline the
// kit reports is drawn over the preview (one at a time), and once the kit has read the card
// the camera stops and the result editor opens with the kit's result.
//
// Promises: frames arrive on "VideoDataOutputQueue", one at a time (late ones dropped), and
// are handed to the kit there; drawing and navigation on the main queue; the editor is
// pushed once per scan, whatever frames were still on their way.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "kits/Camera.h"
#include "kits/IDCardKit.h"
#include "kvxIDCardCapture.h"

class CardViewController : public kvxIDCardCaptureViewController, public kits::CaptureVideoDataOutputSampleBufferDelegate {
 public:
  std::string className() const override { return "CardViewController"; }

  void captureOutput_didOutputSampleBuffer(kits::CaptureVideoDataOutput& output, const kits::SampleBuffer& sampleBuffer,
                                           kits::CaptureConnection& connection) override;
  void scananimation();
  void drawBorderRectWithBorderPoints(const std::vector<cg::Point>& points, bool onCardBorderLayer);
  cg::Point convertBorderPointsInImageToPreviewLayer(cg::Point point) const;
  // The crop rectangle (frame pixels) of the guide frame as last laid out.
  cg::Rect cropRect() const;

  std::shared_ptr<ui::ImageView> scanNetImageView;
  std::shared_ptr<ui::BasicAnimation> scanNetAnimation;
  std::shared_ptr<ui::ShapeLayer> cardBorderLayer;
  std::shared_ptr<kits::CaptureVideoDataOutput> videoDataOutput;
  gcd::QueuePtr videoDataOutputQueue;

 protected:
  cg::Rect guideFrame(double W, double H) override;
  void addOutputs(kits::CaptureSession& session) override;
  void restartOnAppear() override { scananimation(); }
  void willSetUp() override;
  void afterScanMarks() override { scananimation(); }
  void afterBackButton() override {}

 private:
  void pushEditor(const kits::IDCardResult& result);
  // What the frame queue needs of the layout, copied on the main queue.
  struct Geometry {
    double previewWidth = 0, previewHeight = 0;
    cg::Rect guide;
  };
  void keepGeometry();
  mutable std::mutex geometryMutex_;
  Geometry geometry_;
  std::atomic<bool> recognised_{false};
};
