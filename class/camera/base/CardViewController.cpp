#include "CardViewController.h"

#include <limits>

#include "ISIDReaderResultViewController.h"
#include "dispatch/Queue.h"

cg::Rect CardViewController::guideFrame(double W, double H) {
  if (H == 480) return cg::Rect(30, 70, 260, 338);
  scale1 = W / 320;
  const double s = scale1;
  if (H == 568) return cg::Rect(30, 80, 260 * s, 416 * s);
  return cg::Rect(30 * s, 80 * s, 260 * s, 416 * s);
}

void CardViewController::willSetUp() {
  recognised_ = false;
  cardBorderLayer.reset();
  scanNetImageView.reset();
}

void CardViewController::addOutputs(kits::CaptureSession& session) {
  videoDataOutput = std::make_shared<kits::CaptureVideoDataOutput>();
  videoDataOutput->setPixelFormatType(kits::kPixelFormat420YpCbCr8BiPlanarFullRange);
  videoDataOutput->alwaysDiscardsLateVideoFrames = true;
  videoDataOutputQueue = gcd::createSerialQueue("VideoDataOutputQueue");
  videoDataOutput->setSampleBufferDelegate(
      std::dynamic_pointer_cast<kits::CaptureVideoDataOutputSampleBufferDelegate>(shared_from_this()), videoDataOutputQueue);
  if (session.canAddOutput(videoDataOutput)) session.addOutput(videoDataOutput);
  if (auto c = videoDataOutput->connectionWithMediaType(kits::kMediaTypeVideo)) c->setEnabled(true);
}

void CardViewController::scananimation() {
  if (!borderView) return;
  if (scanNetImageView) scanNetImageView->removeFromSuperview();
  const cg::Rect g = borderView->bounds();
  scanNetImageView = std::make_shared<ui::ImageView>(cg::Rect(0, 0, g.width(), 241));
  scanNetImageView->setImage(cg::Image::named("scan_net"));
  borderView->addSubview(scanNetImageView);
  scanNetAnimation = std::make_shared<ui::BasicAnimation>("transform.translation.y");
  scanNetAnimation->byValue = ui::AnimValue(g.height() - 241);
  scanNetAnimation->duration = 1;
  // Without end (the stand-in's layers take an infinite count for that).
  scanNetAnimation->repeatCount = std::numeric_limits<double>::infinity();
  scanNetImageView->layer()->addAnimation(scanNetAnimation, "");
  keepGeometry();
}

void CardViewController::keepGeometry() {
  Geometry g;
  if (previewLayer) {
    g.previewWidth = previewLayer->frame().width();
    g.previewHeight = previewLayer->bounds().height();
  }
  if (borderView) g.guide = borderView->frame();
  std::lock_guard<std::mutex> lock(geometryMutex_);
  geometry_ = g;
}

cg::Rect CardViewController::cropRect() const {
  Geometry g;
  {
    std::lock_guard<std::mutex> lock(geometryMutex_);
    g = geometry_;
  }
  if (g.previewWidth <= 0) return cg::Rect();
  // The frame is landscape while the screen is portrait: its x axis runs down the screen.
  const double k = 720 / g.previewWidth;
  return cg::Rect(k * g.guide.minY(), k * (g.previewWidth - g.guide.maxX()), k * g.guide.height(), k * g.guide.width());
}

void CardViewController::captureOutput_didOutputSampleBuffer(kits::CaptureVideoDataOutput&, const kits::SampleBuffer& sampleBuffer,
                                                             kits::CaptureConnection&) {
  // Held for the call: the shared frame stays alive until the kit has answered.
  const kits::SampleBuffer frame = sampleBuffer;
  if (recognised_.load()) return;
  std::weak_ptr<CardViewController> weak = std::static_pointer_cast<CardViewController>(shared_from_this());
  kits::IDCardKit::shared().detectAndRecognize(
      frame, cropRect(),
      [weak](int64_t code, const std::vector<cg::Point>& points) {
        gcd::async(gcd::mainQueue(), [weak, code, points] {
          auto self = weak.lock();
          if (!self) return;
          if (self->cardBorderLayer) self->cardBorderLayer->removeFromSuperlayer();
          self->cardBorderLayer.reset();
          if (code > 0) self->drawBorderRectWithBorderPoints(points, true);
        });
      },
      [weak](const kits::IDCardResult& result) {
        auto self = weak.lock();
        if (!self || self->recognised_.exchange(true)) return;
        // Stopped here and now, so no further frame reaches the kit.
        if (auto session = self->sessionForFrames()) session->stopRunning();
        gcd::async(gcd::mainQueue(), [weak, result] {
          if (auto s = weak.lock()) s->pushEditor(result);
        });
      });
}

cg::Point CardViewController::convertBorderPointsInImageToPreviewLayer(cg::Point p) const {
  if (!previewLayer) return p;
  const double Wp = previewLayer->bounds().width(), Hp = previewLayer->bounds().height();
  return {Wp - p.y * Wp / 720, p.x * Hp / 1280};
}

void CardViewController::drawBorderRectWithBorderPoints(const std::vector<cg::Point>& points, bool onCardBorderLayer) {
  if (points.size() <= 3 || !previewLayer || !onCardBorderLayer) return;
  cg::Path path;
  path.moveTo(convertBorderPointsInImageToPreviewLayer(points[0]));
  for (int i = 1; i < 4; ++i) path.lineTo(convertBorderPointsInImageToPreviewLayer(points[static_cast<size_t>(i)]));
  path.close();
  auto layer = ui::ShapeLayer::layer();
  layer->setFrame(previewLayer->bounds());
  layer->path = path;
  layer->fillColor = std::nullopt;
  layer->setOpacity(1);
  layer->strokeColor = cg::Color::rgb255(0, 174, 255);
  cardBorderLayer = layer;
  previewLayer->addSublayer(layer);
}

void CardViewController::pushEditor(const kits::IDCardResult& result) {
  if (auto* nav = navigationController())
    ISIDReaderResultViewController::pushFor(*nav, result, positivePic(), webView(), pageHost());
}
