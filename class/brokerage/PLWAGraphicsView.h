#pragma once
// The picture card of a share: a title, a time line, the body text and a QR code of the
// app's share address, drawn off screen and turned into a picture (down to 10 points below
// the QR code) that the router's share-card message hands to the share panel. Made, filled,
// rendered once and dropped, on the main thread.
//
//   auto card = std::make_shared<PLWAGraphicsView>(window->bounds());
//   card->viewContent(params);               // "title", "time", "content"
//   ns::Data jpeg = card->graphicsJPEGData(1.0);
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "ui/Controls.h"

class PLWAGraphicsView : public ui::View {
 public:
  explicit PLWAGraphicsView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "PLWAGraphicsView"; }
  // Makes the class and its operations known by name (the router's share card).
  static void registerByName();
  // The address in the QR code: the setting "kvxShareCardQRURL", else the default share
  // address "kvxDefaultShareURL".
  static std::string qrAddress();

  void viewContent(const ns::Dictionary& content);
  // (0, 0, width, bottom of the QR code + 10).
  cg::Rect graphicsView();
  // The card as a picture at the screen's scale.
  cg::ImagePtr graphicsImage();
  ns::Data graphicsJPEGData(double quality);

  ui::ImageView* qrCodeImageView() const { return qrCodeImageView_.get(); }
  ui::Label* contextText() const { return contextText_.get(); }
  ui::Label* titleText() const { return titleText_.get(); }
  ui::Label* timeText() const { return timeText_.get(); }
  void layoutSubviews() override;

 private:
  void createViewForXib();
  std::shared_ptr<ui::ImageView> qrCodeImageView_;
  std::shared_ptr<ui::Label> contextText_, titleText_, timeText_;
};

// A QR code of the text, one module per `module` points with a quiet zone of four modules;
// nullptr when the text cannot be encoded.
cg::ImagePtr PLWAQRCodeImage(const std::string& text, double module);
