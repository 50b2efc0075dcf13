/*
 * Builds one zoomable photo page and loads its picture off the main thread. create() wires up the
 * view tree, setModel() starts a load, and the result returns to showPicture(), which sizes the
 * image from the scroll view's frame. Layout calls showPicture() again while the page is unzoomed.
 * Once zoomed, scrollViewDidZoom() places the picture instead.
 */
#include "JQMMulBrowserCell.h"

#include <algorithm>
#include <cmath>

#include "JQIMRouterEvent.h"
#include "dispatch/Queue.h"

namespace {

// A page's own scroll view takes a drag only along an axis it can scroll (a zoomed or tall
// picture); any other drag goes to the pager around it, so an unzoomed page swipes on.
class PageScrollView : public ui::ScrollView {
 public:
  using ui::ScrollView::ScrollView;
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override {
    if (&g == panGestureRecognizer()) {
      const cg::Point tr = panGestureRecognizer()->translationInView(nullptr);
      const bool sideways = std::fabs(tr.x) >= std::fabs(tr.y);
      // The half point absorbs rounding: content 300 wide in bounds 300 wide cannot scroll
      // sideways. Equal x and y movement counts as sideways.
      const bool canX = contentSize().width > bounds().width() + 0.5;
      const bool canY = contentSize().height > bounds().height() + 0.5;
      if (sideways ? !canX : !canY) return false;
    }
    return ui::ScrollView::gestureRecognizerShouldBegin(g);
  }
};

}  // namespace

std::shared_ptr<JQMMulBrowserCell> JQMMulBrowserCell::create(const cg::Rect& frame) {
  auto cell = std::make_shared<JQMMulBrowserCell>(frame);
  // build() uses shared_from_this(), which needs an owning shared_ptr, so it cannot run in the
  // constructor.
  cell->build();
  return cell;
}

void JQMMulBrowserCell::build() {
  auto self = std::static_pointer_cast<JQMMulBrowserCell>(shared_from_this());
  std::weak_ptr<JQMMulBrowserCell> weak = self;
  scrollView_ = std::make_shared<PageScrollView>(bounds());
  scrollView_->setBackgroundColor(cg::Color::clear());
  scrollView_->setContentSize(bounds().size);
  scrollView_->setMultipleTouchEnabled(true);
  scrollView_->minimumZoomScale = 1;
  scrollView_->maximumZoomScale = 2;
  scrollView_->setDelegate(self);
  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setBackgroundColor(cg::Color::clear());
  scrollView_->addSubview(imageView_);
  contentView()->addSubview(scrollView_);
  // The handlers hold the cell weakly, so a recognizer never keeps it alive.
  auto single = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto c = weak.lock()) c->hide();
  });
  auto twice = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto c = weak.lock()) c->doubleTap(g);
  });
  twice->numberOfTapsRequired = 2;
  twice->setDelegate(weak);
  single->requireGestureRecognizerToFail(twice);
  addGestureRecognizer(single);
  addGestureRecognizer(twice);
}

void JQMMulBrowserCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  // Resetting the frame and content size now would undo the zoomed geometry.
  if (scrollView_->zoomScale() > 1) return;
  scrollView_->setFrame(bounds());
  scrollView_->setContentSize(bounds().size);
  if (auto image = imageView_->image()) showPicture(image);
}

void JQMMulBrowserCell::setModel(const JQIMPhotoModelRef& model) {
  model_ = model;
  scrollView_->setZoomScale(1, true);
  // Clears the old photo at once, so it does not show while the new one loads.
  imageView_->setImage(nullptr);
  if (!model) return;
  std::weak_ptr<JQMMulBrowserCell> weak = std::static_pointer_cast<JQMMulBrowserCell>(shared_from_this());
  gcd::async(gcd::globalQueue(), [weak, model] {
    auto picture = model->originImage();
    gcd::async(gcd::mainQueue(), [weak, model, picture] {
      auto self = weak.lock();
      // The page shows another photo now.
      if (!self || self->model_ != model) return;
      self->showPicture(picture);
    });
  });
}

void JQMMulBrowserCell::showPicture(const cg::ImagePtr& image) {
  imageView_->setImage(image);
  // A null image has already cleared the view; a zero width would divide by zero below.
  if (!image || image->size().width <= 0) return;
  const double w = scrollView_->frame().width();
  const double h = w * image->size().height / image->size().width;
  // On a 300 x 600 page, a 400 x 200 image becomes 300 x 150 at y 225. A 100 x 300 image becomes
  // 900 high, where centring would give y -150, so it is moved to 0 below.
  imageView_->setFrame(cg::Rect(0, (scrollView_->frame().height() - h) / 2, w, h));
  // A picture taller than the page scrolls within it.
  scrollView_->setContentSize(cg::Size(w, std::max(h, scrollView_->frame().height())));
  if (h > scrollView_->frame().height()) imageView_->setFrame(cg::Rect(0, 0, w, h));
}

void JQMMulBrowserCell::hide() { JQIMRouterEvent(*this, "JQIMImageBrowersHideNavBarEvent"); }

void JQMMulBrowserCell::doubleTap(ui::GestureRecognizer& g) {
  if (scrollView_->zoomScale() > 1) {
    scrollView_->setZoomScale(1, true);
    return;
  }
  const cg::Point p = g.locationInView(imageView_.get());
  const double m = scrollView_->maximumZoomScale;
  const double w = bounds().width() / m, h = bounds().height() / m;
  // The rect is in the image view's coordinates. With a 300 x 600 page and maximum 2, a tap at
  // (100, 80) asks for 150 x 300 from (25, -70).
  scrollView_->zoomToRect(cg::Rect(p.x - w / 2, p.y - h / 2, w, h), true);
}

void JQMMulBrowserCell::scrollViewDidZoom(ui::ScrollView& s) {
  const cg::Size content = s.contentSize();
  const double dx = s.bounds().width() > content.width ? (s.bounds().width() - content.width) / 2 : 0;
  const double dy = s.bounds().height() > content.height ? (s.bounds().height() - content.height) / 2 : 0;
  // Centres the picture along an axis where it is smaller than the page. Content 450 x 225 in
  // bounds 300 x 600 gives dx 0, dy 187.5 and centre (225, 300).
  imageView_->setCenter(cg::Point(dx + content.width / 2, dy + content.height / 2));
}
