#include "JQIMImageBrowserView.h"

#include <algorithm>

#include "JQIMFileServerURL.h"
#include "JQIMStringHelper.h"
#include "foundation/Log.h"
#include "kits/AssetsLibrary.h"

namespace {

constexpr double kBrowserAnimation = 0.2;

double ratioOf(const cg::ImagePtr& image) {
  if (!image) return 0;
  const cg::Size s = image->size();
  return s.height > 0 ? s.width / s.height : 0;
}

bool notEmpty(const std::string& s) { return !JQIMStringHelper::isEmpty(ns::Value(s)); }

}  // namespace

std::shared_ptr<JQIMImageBrowserView> JQIMImageBrowserView::create(const cg::Rect& frame,
                                                                    const std::shared_ptr<ui::View>& contentView) {
  auto v = std::make_shared<JQIMImageBrowserView>(frame);
  v->contentView_ = contentView;
  v->build();
  return v;
}

JQIMImageBrowserView::~JQIMImageBrowserView() { kits::WebImage::cancelLoad(loadToken_); }

void JQIMImageBrowserView::build() {
  addSubview(layerView());
  addSubview(scrollView());
  setUserInteractionEnabled(true);
  std::weak_ptr<JQIMImageBrowserView> weak = std::static_pointer_cast<JQIMImageBrowserView>(shared_from_this());
  auto single = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->hide();
  });
  auto twice = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->doubleTap(g);
  });
  twice->numberOfTapsRequired = 2;
  twice->setDelegate(weak);
  single->requireGestureRecognizerToFail(twice);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->longPress(g);
  });
  press->minimumPressDuration = 1;
  addGestureRecognizer(single);
  addGestureRecognizer(twice);
  addGestureRecognizer(press);
}

const std::shared_ptr<ui::View>& JQIMImageBrowserView::layerView() {
  if (!layerView_) {
    auto content = contentView_.lock();
    const cg::Size size = content ? content->bounds().size : bounds().size;
    layerView_ = std::make_shared<ui::View>(cg::Rect(cg::Point(0, 0), size));
    layerView_->setBackgroundColor(cg::Color::black());
    layerView_->setAlpha(1);
  }
  return layerView_;
}

const std::shared_ptr<ui::ScrollView>& JQIMImageBrowserView::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<ui::ScrollView>(bounds());
    scrollView_->setBackgroundColor(cg::Color::clear());
    scrollView_->setContentSize(scrollView_->bounds().size);
    scrollView_->setMultipleTouchEnabled(true);
    scrollView_->minimumZoomScale = 1;
    scrollView_->maximumZoomScale = 2;
    scrollView_->setDelegate(std::static_pointer_cast<JQIMImageBrowserView>(shared_from_this()));
    scrollView_->addSubview(imageView());
  }
  return scrollView_;
}

const std::shared_ptr<ui::ImageView>& JQIMImageBrowserView::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ui::ImageView>();
    imageView_->setBackgroundColor(cg::Color::clear());
  }
  return imageView_;
}

const std::shared_ptr<JQIMProgressView>& JQIMImageBrowserView::progressView() {
  if (!progressView_) {
    progressView_ = std::make_shared<JQIMProgressView>(cg::Rect(0, 0, 50, 50));
    progressView_->setType(1);
  }
  return progressView_;
}

void JQIMImageBrowserView::show(const std::shared_ptr<ui::ImageView>& from) {
  auto content = contentView_.lock();
  if (!from || !from->image() || !content) return;
  fromView_ = from;
  const cg::Rect r = from->convertRectToView(from->bounds(), content.get());
  setFrame(r);
  scrollView()->setFrame(cg::Rect(0, 0, r.width(), r.height()));
  layerView()->setFrame(scrollView()->frame());
  const double q = ratioOf(from->image());
  imageView()->setImage(from->image());
  if (q > 0) imageView()->setFrame(cg::Rect(0, (r.height() - r.width() / q) / 2, r.width(), r.width() / q));
  content->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
  phase_ = Phase::Growing;
  auto self = std::static_pointer_cast<JQIMImageBrowserView>(shared_from_this());
  const cg::Size full = content->bounds().size;
  ui::View::animate(
      kBrowserAnimation,
      [self, full, q] {
        self->setFrame(cg::Rect(cg::Point(0, 0), full));
        self->scrollView()->setFrame(cg::Rect(cg::Point(0, 0), full));
        self->scrollView()->setContentSize(full);
        self->layerView()->setFrame(self->scrollView()->frame());
        if (q > 0) self->fitImage(q);
      },
      [self](bool) {
        // Closed while it grew: nothing more to show.
        if (self->phase_ != Phase::Growing) return;
        self->phase_ = Phase::Shown;
        self->loadImage();
      });
}

void JQIMImageBrowserView::fitImage(double q) {
  const cg::Size s = scrollView()->frame().size;
  const double h = s.width / q;
  imageView()->setFrame(cg::Rect(0, (s.height - h) / 2, s.width, h));
}

void JQIMImageBrowserView::loadImage() {
  double q = 0;
  if (orgImage_) {
    imageView()->setImage(orgImage_);
    q = ratioOf(orgImage_);
  } else {
    if (thubImage_) {
      imageView()->setImage(thubImage_);
      q = ratioOf(thubImage_);
    }
    std::string url = notEmpty(orgImagUrl_) ? orgImagUrl_ : notEmpty(thubImageUrl_) ? thubImageUrl_ : std::string();
    if (!url.empty() && !JQIMIsFileServerURL(url)) {
      ns::logLine("JQIMImageBrowserView: a picture off the file server is not loaded: " + JQIMLoggableURL(url));
      url.clear();
    }
    loadingURL_ = url;
    if (!url.empty()) {
      auto ring = progressView();
      ring->setCenter(cg::Point(bounds().midX(), bounds().midY()));
      if (!ring->superviewPtr()) addSubview(ring);
      cancelLoad();
      std::weak_ptr<JQIMImageBrowserView> weak = std::static_pointer_cast<JQIMImageBrowserView>(shared_from_this());
      loadToken_ = kits::WebImage::loadImage(
          url,
          [weak](cg::ImagePtr image, const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            self->loadToken_ = 0;
            self->removeRing();
            if (!image) return;
            self->imageView()->setImage(image);
            const double ratio = ratioOf(image);
            if (ratio > 0) self->fitImage(ratio);
          },
          [weak](int64_t received, int64_t expected) {
            if (auto self = weak.lock())
              self->progressView()->setProgress(static_cast<float>(received) / static_cast<float>(expected));
          });
    }
  }
  if (q > 0) fitImage(q);
}

void JQIMImageBrowserView::removeRing() {
  if (progressView_ && progressView_->superviewPtr()) progressView_->removeFromSuperview();
}

void JQIMImageBrowserView::cancelLoad() {
  kits::WebImage::cancelLoad(loadToken_);
  loadToken_ = 0;
}

void JQIMImageBrowserView::hide() {
  if (phase_ == Phase::Shrinking || phase_ == Phase::Removed) return;
  removeRing();
  auto content = contentView_.lock();
  cg::Rect r = frame();
  if (fromView_ && content) r = fromView_->convertRectToView(fromView_->bounds(), content.get());
  phase_ = Phase::Shrinking;
  // No picture of the load may arrive once the browser goes.
  cancelLoad();
  auto self = std::static_pointer_cast<JQIMImageBrowserView>(shared_from_this());
  ui::View::animate(
      kBrowserAnimation,
      [self, r] {
        self->scrollView()->setFrame(r);
        self->layerView()->setFrame(self->scrollView()->frame());
        self->imageView()->setFrame(cg::Rect(cg::Point(0, 0), r.size));
      },
      [self](bool) {
        self->phase_ = Phase::Removed;
        self->removeFromSuperview();
        self->cancelLoad();
      });
}

void JQIMImageBrowserView::doubleTap(ui::GestureRecognizer& g) {
  auto s = scrollView();
  if (s->zoomScale() > 1) {
    s->setZoomScale(1, true);
    return;
  }
  const cg::Point p = g.locationInView(imageView().get());
  const double m = s->maximumZoomScale;
  const double w = bounds().width() / m, h = bounds().height() / m;
  s->zoomToRect(cg::Rect(p.x - w / 2, p.y - h / 2, w, h), true);
}

void JQIMImageBrowserView::scrollViewDidZoom(ui::ScrollView& s) {
  const cg::Size content = s.contentSize();
  const double dx = std::max(0.0, (s.bounds().width() - content.width) / 2);
  const double dy = std::max(0.0, (s.bounds().height() - content.height) / 2);
  imageView()->setCenter(cg::Point(content.width / 2 + dx, content.height / 2 + dy));
}

void JQIMImageBrowserView::longPress(ui::GestureRecognizer& g) {
  if (g.state() != ui::GestureState::Began) return;
  sheet_ = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<JQIMImageBrowserView>(shared_from_this()),
                                             std::string("取消"), std::nullopt, std::vector<std::string>{"保存到相册"});
  sheet_->showInView(this);
}

void JQIMImageBrowserView::clickedButtonAtIndex(ui::ActionSheet&, int64_t index) {
  if (index != 0) return;
  auto image = imageView()->image();
  std::make_shared<kits::AssetsLibrary>()->writeImageToSavedPhotosAlbum(
      image, [](const std::string&, const std::optional<kits::AssetError>& error) {
        // A failed write shows nothing.
        if (error) return;
        auto alert = std::make_shared<ui::AlertView>("保存成功", "", std::weak_ptr<ui::AlertViewDelegate>(),
                                                     std::string("确定"));
        alert->show();
      });
}
