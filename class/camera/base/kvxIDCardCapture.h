#pragma once
// The camera stage the two ID-card capture screens share (the automatic scan and the still
// shot): the recognition kit prepared before set-up, a 1280 x 720 session with the preview
// (aspect fit, 16:9 of the screen's width, 1.2 times as tall on a screen 812 points high),
// the guide frame with its corner marks over the preview, the dimming mask with a hole over
// the guide frame, the instruction turned down the frame's right side, the silhouette of the
// side asked for, the back button, tap-to-focus, and the teardown when the screen has gone.
// Results go to the account-opening page: a script run in its web view, or handed to the
// container that opened the capture.
//
// Promises: views and layers on the main queue; the session starts and stops on one serial
// background queue, so a start and a stop never cross; the session reference is cleared on
// the main queue after the stop, and only while the screen is away. Nothing it reads from
// the card is logged or stored.
//
//   auto scan = std::make_shared<CardViewController>();   // or CameraController
//   scan->setWebView(container->webView());
//   scan->setPositivePic("1");                             // the page link's "type"
//   scan->setPageHost(container);                          // a kvxIDCardPageHost
//   container->navigationController()->pushViewController(scan, false);
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Geometry.h"
#include "kits/Camera.h"
#include "kits/IDCardKit.h"
#include "dispatch/Queue.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/Layer.h"
#include "ui/ViewController.h"
#include "web/WebView.h"

// The container of the account-opening pages, as the capture screens hand results to it.
class kvxIDCardPageHost {
 public:
  virtual ~kvxIDCardPageHost() = default;
  // Runs the capture's script in the container's page.
  virtual void ImageByOCR(const std::string& script) = 0;
};

// A JavaScript string literal (in the given quotes) whose value is the text, escaped by the
// one rule set of ns::scriptStringLiteral (foundation/ScriptLiteral.h).
std::string kvxJSStringLiteral(const std::string& text, char quote = '\'');
// The picture redrawn into exactly width x height (stretched, scale 1) as JPEG.
std::vector<uint8_t> kvxCompressImage(const cg::Image& image, double width, double height, double quality);
// The recognition kit's read of a whole picture (a still shot, an album photo) as one
// 1280 x 720 frame: what it read, or nullopt when it found no card there.
std::optional<kits::IDCardResult> kvxRecognizeIDCardPicture(const cg::Image& picture);
// Told when a picture holds no card the kit can read.
inline constexpr const char* kvxIDCardNotFoundText = "未识别到身份证，请确保证件四角完整、字迹清晰后重试";
// Whether the side text asks for the national-emblem side ("1"); anything else is the portrait side.
inline bool kvxIsEmblemSide(const std::string& positivePic) { return positivePic == "1"; }
// Told on the main queue each time a capture screen appears, with the side it asks for: the
// demo camera (kvxIDCardDemo) then shows the card that side up. One hook a process; an
// empty function removes it.
void kvxSetIDCardSideHook(std::function<void(bool emblemSide)> hook);

class kvxIDCardCaptureViewController : public ui::ViewController {
 public:
  ~kvxIDCardCaptureViewController() override;

  void setWebView(std::shared_ptr<web::WebView> v) { webView_ = std::move(v); }
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  void setPositivePic(std::string side) { positivePic_ = std::move(side); }
  const std::string& positivePic() const { return positivePic_; }
  void setPageHost(std::weak_ptr<kvxIDCardPageHost> host) { host_ = std::move(host); }
  std::shared_ptr<kvxIDCardPageHost> pageHost() const { return host_.lock(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void setupAVCapture();
  void setupBorderView();
  void setupScanView();
  void drawShapeLayer();
  void setupTipTitle();
  void updateTitleLabel();
  void changeOrientation(const std::string& side);
  // The same pixels tagged "right" (shown a quarter turn clockwise), scale 1.
  static cg::ImagePtr fixOrientation90(const cg::ImagePtr& image);
  void setupOtherThings();
  void focus();
  void goBack();

  // State, for the screen's own use and for tests.
  double scale1 = 0;
  cg::Rect sRect;
  std::shared_ptr<ui::View> borderView;
  std::shared_ptr<ui::ShapeLayer> maskWithHole;
  std::shared_ptr<ui::ImageView> IDCardImage;
  std::shared_ptr<ui::Label> tipTitle;
  std::shared_ptr<ui::Button> backButton;
  std::shared_ptr<kits::CaptureVideoPreviewLayer> previewLayer;
  std::shared_ptr<kits::CaptureSession> captureSession() const;
  bool isSettingUp() const { return preparing_; }

  // The main screen's size the stage lays out for.
  static cg::Size screenSize();
  // The instruction for a side.
  static std::string instructionFor(const std::string& side);

 protected:
  // The guide frame of this screen on a screen of this size (scale1 set where it applies).
  virtual cg::Rect guideFrame(double W, double H) = 0;
  // The session's outputs (frames or stills) and what the overlay adds after the back button.
  virtual void addOutputs(kits::CaptureSession& session) = 0;
  virtual void afterBackButton() {}
  virtual void restartOnAppear() {}
  // A fresh set-up begins (the old overlay is gone).
  virtual void willSetUp() {}
  // After the corner marks are in the guide view.
  virtual void afterScanMarks() {}
  void startSessionInBackground();
  static gcd::QueuePtr sessionQueue();
  // The session as the frame queue sees it (the same object, under a lock).
  std::shared_ptr<kits::CaptureSession> sessionForFrames() const;

 private:
  void teardownOverlay();
  std::shared_ptr<web::WebView> webView_;
  std::string positivePic_;
  std::weak_ptr<kvxIDCardPageHost> host_;
  mutable std::mutex sessionMutex_;
  std::shared_ptr<kits::CaptureSession> session_;
  std::vector<std::shared_ptr<ui::View>> overlayViews_;
  std::vector<std::shared_ptr<ui::Layer>> overlayLayers_;
  std::shared_ptr<ui::GestureRecognizer> tap_;
  bool visible_ = false, preparing_ = false;
};
