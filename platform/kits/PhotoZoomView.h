#pragma once
// The photo picker kit's zoomable photo view: a scroll view that shows one picture fitted
// to its size (aspect fit, centred) and zooms it from 1 to maximumZoomScale (3 unless set)
// with a pinch, keeping it centred while it is smaller than the view. Main thread.
//
//   auto photo = std::make_shared<kits::PhotoZoomView>(view()->bounds());
//   photo->setImage(picture);
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"

namespace kits {

class PhotoZoomView : public ui::ScrollView {
 public:
  static std::shared_ptr<PhotoZoomView> create(const cg::Rect& frame);
  explicit PhotoZoomView(const cg::Rect& frame) : ui::ScrollView(frame) {}
  std::string className() const override { return "PhotoZoomView"; }

  cg::ImagePtr image() const { return imageView_ ? imageView_->image() : nullptr; }
  void setImage(cg::ImagePtr image);
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  void layoutSubviews() override;

 private:
  class Zoomer;
  void build();
  void fit();
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<Zoomer> zoomer_;
};

}  // namespace kits
