/*
 * Settles once, in loadView, where the picture comes from: the message's own image, else a
 * download from the file server, else nothing. The message must therefore be set before the view
 * loads, as a later setImageMessage changes nothing on screen. token_ ties the download to the
 * screen: it is nonzero only while a load may be running, and leaving or destroying the controller
 * cancels by it.
 */
#include "JQIMBrowserViewController.h"

#include "JQIMFileServerURL.h"
#include "foundation/Log.h"

JQIMBrowserViewController::~JQIMBrowserViewController() { kits::WebImage::cancelLoad(token_); }

const std::shared_ptr<JQIMProgressView>& JQIMBrowserViewController::progressView() {
  if (!progressView_) {
    progressView_ = std::make_shared<JQIMProgressView>(cg::Rect(0, 0, 50, 50));
    progressView_->setType(1);
  }
  return progressView_;
}

void JQIMBrowserViewController::loadView() {
  ui::ViewController::loadView();
  setTitle("查看图片");
  // Needs the controller to be owned by a shared_ptr already. The callbacks hold it weakly, since
  // the button belongs to the controller's own navigation item and a strong capture would keep
  // both alive.
  std::weak_ptr<JQIMBrowserViewController> weak = std::static_pointer_cast<JQIMBrowserViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle(
      "关闭",
      [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->close();
      },
      ui::BarButtonItemStyle::Bordered));
  photoView_ = kits::PhotoZoomView::create(view()->bounds());
  photoView_->setBackgroundColor(cg::Color::clear());
  photoView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  view()->addSubview(photoView_);
  if (!imageMessage_) return;
  if (auto picture = imageMessage_->originImage()) {
    photoView_->setImage(picture);
    return;
  }
  const std::string url = imageMessage_->realOriginUrl();
  if (!JQIMIsFileServerURL(url)) {
    ns::logLine("JQIMBrowserViewController: a picture off the file server is not loaded: " + JQIMLoggableURL(url));
    return;
  }
  auto ring = progressView();
  const cg::Rect b = view()->bounds();
  ring->setCenter(cg::Point(b.midX(), b.midY() - 64));
  view()->addSubview(ring);
  token_ = kits::WebImage::loadImage(
      url,
      [weak](cg::ImagePtr image, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // The load has ended, so viewWillDisappear and the destructor have nothing left to cancel.
        self->token_ = 0;
        self->progressView()->setHidden(true);
        self->photoView_->setImage(image);
      },
      [weak](int64_t received, int64_t expected) {
        // The casts keep the fraction: 50 of 200 bytes gives 0.25, where integer division would
        // give 0.
        if (auto self = weak.lock()) self->progressView()->setProgress(double(received) / double(expected));
      });
}

void JQIMBrowserViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  kits::WebImage::cancelLoad(token_);
  token_ = 0;
}

void JQIMBrowserViewController::close() {
  ui::ViewController* holder = navigationController();
  if (!holder) holder = this;
  holder->dismissViewControllerAnimated(true);
}
