/*
 * Shows one image fitted inside a scroll view and keeps it centred while it is pinched. At scale
 * 1, fit() sets the image view's frame and the content size; once a zoom changes the content size,
 * the Zoomer delegate moves the image view's centre instead.
 */
#include "PhotoZoomView.h"

#include <algorithm>

namespace kits {

// The view's own scroll delegate: the zoomed view and its centring.
class PhotoZoomView::Zoomer : public ui::ScrollViewDelegate {
 public:
  // A plain pointer back, since the view owns this delegate through zoomer_ and a shared one would
  // form a cycle.
  explicit Zoomer(PhotoZoomView* owner) : owner_(owner) {}
  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return owner_->imageView_.get(); }
  void scrollViewDidZoom(ui::ScrollView& s) override {
    const cg::Size c = s.contentSize();
    // Half the spare room, or 0 once the content is larger: in a 300-wide view, content of 200
    // gives dx 50 and centre 150, content of 500 gives centre 250.
    const double dx = std::max(0.0, (s.bounds().width() - c.width) / 2);
    const double dy = std::max(0.0, (s.bounds().height() - c.height) / 2);
    owner_->imageView_->setCenter(cg::Point(c.width / 2 + dx, c.height / 2 + dy));
  }

 private:
  PhotoZoomView* owner_;
};

std::shared_ptr<PhotoZoomView> PhotoZoomView::create(const cg::Rect& frame) {
  auto v = std::make_shared<PhotoZoomView>(frame);
  v->build();
  return v;
}

void PhotoZoomView::build() {
  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  addSubview(imageView_);
  zoomer_ = std::make_shared<Zoomer>(this);
  setDelegate(zoomer_);
  minimumZoomScale = 1;
  maximumZoomScale = 3;
  showsHorizontalScrollIndicator = false;
  showsVerticalScrollIndicator = false;
}

void PhotoZoomView::setImage(cg::ImagePtr image) {
  // Back to scale 1 first, because fit() computes the frame of an unzoomed picture.
  setZoomScale(1);
  imageView_->setImage(std::move(image));
  fit();
}

void PhotoZoomView::layoutSubviews() {
  ui::ScrollView::layoutSubviews();
  // Above scale 1 the frame and content size belong to the zoom, and fit() would overwrite them.
  if (zoomScale() <= 1) fit();
}

void PhotoZoomView::fit() {
  const cg::Size b = bounds().size;
  auto image = imageView_->image();
  if (!image || image->size().width <= 0 || image->size().height <= 0 || b.width <= 0) {
    imageView_->setFrame(cg::Rect(cg::Point(0, 0), b));
    setContentSize(b);
    return;
  }
  // The smaller ratio lets both sides fit: 400x200 in a 100x100 view gives min(0.25, 0.5), so
  // 100x50 placed at y 25.
  const double f = std::min(b.width / image->size().width, b.height / image->size().height);
  const cg::Size s(image->size().width * f, image->size().height * f);
  imageView_->setFrame(cg::Rect((b.width - s.width) / 2, (b.height - s.height) / 2, s.width, s.height));
  setContentSize(b);
}

}  // namespace kits
