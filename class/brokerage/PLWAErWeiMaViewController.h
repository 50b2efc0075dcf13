#pragma once
// The full-screen QR scanner: the camera's picture under a dimmed frame with a 250-point
// window, corner marks, a moving scan line, the title "扫一扫", the hint
// "将二维码放入框内，即可自动扫描" and a back button. It hands the first code the camera reads
// (anywhere in the picture: the window only guides the user) to the result block, once, and
// stops the camera; the opener pops it. Without a camera (or with access refused) it shows
// the overlay alone and the back button still works. The framework screens' "扫一扫" and
// the stock search's QR button open it through KVXUIBaseViewController's scanner factory
// (install()).
//
// Promises: the codes arrive on the serial queue "ScanQRCodeQueue", and the result block is
// called there (openers move to the main queue themselves), at most once per camera run
// and never after back. Everything else runs on the main queue. The navigation
// controller's swipe-back is off while the scanner is shown and back as it was when the
// scanner leaves.
//
//   auto scanner = std::make_shared<PLWAErWeiMaViewController>();
//   scanner->setResultBlocks([weak](const std::string& text) {
//     gcd::async(gcd::mainQueue(), [weak, text] { if (auto s = weak.lock()) s->scanned(text); });
//   });
//   scanner->hidesBottomBarWhenPushed = true;
//   nav->pushViewController(scanner, false);
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "kits/Camera.h"

class PLWAErWeiMaViewController : public KVXUIBaseViewController, public kits::CaptureMetadataOutputObjectsDelegate {
 public:
  static constexpr double kWindowSide = 250;
  static constexpr double kDimAlpha = 0.3;
  static constexpr const char* kQueueLabel = "ScanQRCodeQueue";
  using ResultBlock = std::function<void(const std::string& text)>;

  PLWAErWeiMaViewController() = default;
  ~PLWAErWeiMaViewController() override;
  std::string className() const override { return "PLWAErWeiMaViewController"; }
  // Installs the scanner as the framework screens' scanner factory.
  static void install();

  void setResultBlocks(ResultBlock block);
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Opens the camera; false (the error logged) when there is none or access is refused.
  bool startReading();
  void stopReading();
  bool isReading() const;
  // One run of the scan line from the window's top edge to its bottom.
  void borderMove();
  void back(ui::Button& button);
  void captureOutput_didOutputMetadataObjects(const std::vector<kits::MetadataObject>& objects) override;

  const std::shared_ptr<kits::CaptureSession>& captureSession() const { return captureSession_; }
  const std::shared_ptr<kits::CaptureVideoPreviewLayer>& videoPreviewLayer() const { return videoPreviewLayer_; }
  const std::shared_ptr<ui::View>& lineView() const { return lineView_; }
  // The scan window in the base view's coordinates.
  cg::Rect scanWindow() const;

 private:
  void drawOverlay();
  void switchSwipeBack(bool on);
  void restoreSwipeBack();

  mutable std::mutex mutex_;  // the session and the block: the reading queue meets the main one
  std::shared_ptr<kits::CaptureSession> captureSession_;
  std::shared_ptr<kits::CaptureVideoPreviewLayer> videoPreviewLayer_;
  ResultBlock resultBlocks_;
  std::shared_ptr<ui::View> lineView_;
  gcd::QueuePtr readingQueue_;
  std::weak_ptr<ui::NavigationController> swipeNav_;
  std::optional<bool> swipeWasEnabled_;
  bool lineRunning_ = false;
};
