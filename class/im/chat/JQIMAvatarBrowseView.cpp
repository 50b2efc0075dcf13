/*
 * Enlarges one picture over the whole screen, with zooming, saving and a tap to close. The
 * address, size and placeholder data have to be set before draw, which reads them once to build
 * the scroll view, start the load and run the opening animation. From then on gestures drive it: a
 * tap goes to tapImgViewHandle, a long press leads through the action sheet to saveTapHandler. The
 * spinner doubles as the busy mark, since neither the sheet nor a save starts while it turns.
 */
#include "JQIMAvatarBrowseView.h"

#include <algorithm>

#include "kits/AssetsLibrary.h"
#include "ui/Window.h"

namespace {
constexpr double kAvatarAnimation = 0.3;
}  // namespace

JQIMAvatarBrowseView::~JQIMAvatarBrowseView() {
  // Tests the member directly, because imgView() would create a view just to cancel its load.
  if (imgView_) kits::WebImage::cancelImageLoad(*imgView_);
}

const std::shared_ptr<ui::ImageView>& JQIMAvatarBrowseView::imgView() {
  if (!imgView_) imgView_ = std::make_shared<ui::ImageView>();
  return imgView_;
}

const std::shared_ptr<ui::ScrollView>& JQIMAvatarBrowseView::scrollView() {
  if (!scrollView_) scrollView_ = std::make_shared<ui::ScrollView>();
  return scrollView_;
}

const std::shared_ptr<ui::ActivityIndicatorView>& JQIMAvatarBrowseView::activityIndicatorView() {
  if (!activityIndicatorView_) {
    activityIndicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
    activityIndicatorView_->setFrame(cg::Rect(0, 0, 20, 20));
    // Centred in the bounds of the moment it is first asked for, so draw sets the full-screen
    // frame before using it.
    activityIndicatorView_->setCenter(cg::Point(bounds().midX(), bounds().midY()));
    addSubview(activityIndicatorView_);
  }
  return activityIndicatorView_;
}

// The view must already be owned by a shared_ptr, or shared_from_this fails. Each call adds
// another tap and press recogniser, so call it once per view.
void JQIMAvatarBrowseView::draw() {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double sw = screen.width(), sh = screen.height();
  setFrame(screen);
  setBackgroundColor(cg::Color::black());
  setAlpha(0);
  auto self = std::static_pointer_cast<JQIMAvatarBrowseView>(shared_from_this());
  std::weak_ptr<JQIMAvatarBrowseView> weak = self;
  // Without a size the picture is taken as square.
  const double w = width_ > 0 ? width_ : 1, h = height_ > 0 ? height_ : 1;
  auto scroll = scrollView();
  scroll->setFrame(cg::Rect(0, 0, sw, sh));
  scroll->setDelegate(self);
  scroll->maximumZoomScale = 3;
  // Lets a tall picture shrink until its whole height fits. On a 375 by 667 screen a 1:4 picture
  // is 1500 high and gets about 0.44, as 1500 * 0.44 is about 667; a square one would get 1.78 and
  // is held at 1.
  scroll->minimumZoomScale = std::min(w / h * sh / sw, 1.0);
  addSubview(scroll);
  const double l = h / w * sw;
  // Centres the picture vertically: a height of 1500 starts 416.5 points down, while a square one,
  // 375 high, gets -146, which leaves equal black bands above and below.
  offsetY_ = (l - sh) / 2;
  scroll->setContentSize(cg::Size(sw, l));
  scroll->setContentOffset(cg::Point(0, offsetY_));
  auto image = imgView();
  image->setFrame(cg::Rect(50, 100, 10, 10));
  scroll->addSubview(image);
  activityIndicatorView()->startAnimating();
  bringSubviewToFront(activityIndicatorView().get());
  kits::WebImage::setImageWithURL(image, url_, cg::Image::fromData(photoData_), [weak](cg::ImagePtr, const std::string&) {
    if (auto s = weak.lock()) s->activityIndicatorView()->stopAnimating();
  });
  // An address that cannot load ends at once (the placeholder stays).
  if (!kits::WebImage::isLoadableURL(url_)) activityIndicatorView()->stopAnimating();
  ui::View::animate(kAvatarAnimation, 0, ui::AnimationOptionCurveEaseOut, [self, sw, l] {
    self->imgView()->setFrame(cg::Rect(0, 0, sw, l));
    self->setAlpha(1);
  });
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapImgViewHandle();
  });
  tap->numberOfTapsRequired = 1;
  tap->numberOfTouchesRequired = 1;
  addGestureRecognizer(tap);
  image->setUserInteractionEnabled(true);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handleLongPress(g);
  });
  image->addGestureRecognizer(press);
}

void JQIMAvatarBrowseView::tapImgViewHandle() {
  // closing_ keeps further taps from starting a second closing animation while the first runs.
  if (isTwiceTaping_ || closing_) return;
  closing_ = true;
  auto self = std::static_pointer_cast<JQIMAvatarBrowseView>(shared_from_this());
  const cg::Point offset = scrollView()->contentOffset();
  ui::View::animate(
      kAvatarAnimation, 0, ui::AnimationOptionCurveEaseOut,
      [self, offset] {
        // The picture lies in the scroll view's content, so adding the offset makes it shrink to
        // the same screen spot, (50, 100), that it grew from.
        self->imgView()->setFrame(cg::Rect(offset.x + 50, offset.y + 100, 10, 10));
        self->setAlpha(0);
      },
      [self](bool) { self->removeFromSuperview(); });
}

void JQIMAvatarBrowseView::handleLongPress(ui::GestureRecognizer& g) {
  // Began comes once per press; acting on later states too would open more sheets.
  if (g.state() != ui::GestureState::Began || activityIndicatorView()->isAnimating()) return;
  sheet_ = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<JQIMAvatarBrowseView>(shared_from_this()),
                                             std::string("取消"), std::nullopt, std::vector<std::string>{"保存到手机"});
  sheet_->showInView(this);
}

void JQIMAvatarBrowseView::clickedButtonAtIndex(ui::ActionSheet&, int64_t index) {
  if (index == 0) saveTapHandler();
}

void JQIMAvatarBrowseView::saveTapHandler() {
  if (activityIndicatorView()->isAnimating()) return;
  activityIndicatorView()->startAnimating();
  std::weak_ptr<JQIMAvatarBrowseView> weak = std::static_pointer_cast<JQIMAvatarBrowseView>(shared_from_this());
  // Held weakly, so closing the view during a save is allowed and the result is then dropped.
  kits::writeImageToSavedPhotosAlbum(imgView()->image(), [weak](const std::optional<kits::AssetError>& error) {
    if (auto s = weak.lock()) s->imageSavedToPhotosAlbum(error ? std::optional<std::string>(error->description) : std::nullopt);
  });
}

void JQIMAvatarBrowseView::imageSavedToPhotosAlbum(const std::optional<std::string>& error) {
  activityIndicatorView()->stopAnimating();
  if (error)
    alert_ = std::make_shared<ui::AlertView>("失败", "请在iphone的“设置-隐私-照片”选项中，允许访问你的手机相册",
                                             std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
  else
    alert_ = std::make_shared<ui::AlertView>("恭喜", "成功保存到手机", std::weak_ptr<ui::AlertViewDelegate>(),
                                             std::string("确定"));
  alert_->show();
}

void JQIMAvatarBrowseView::scrollViewDidZoom(ui::ScrollView& s) {
  const cg::Size content = s.contentSize();
  const cg::Rect frame = s.frame();
  // Along an axis where the content is smaller than the frame the picture stays at the scroll
  // view's centre; otherwise it moves to the middle of the content. A square at scale 2 on a 375
  // by 667 screen is 750 each way, so its centre becomes (375, 375).
  cg::Point c = s.center();
  if (content.width > frame.width()) c.x = content.width / 2;
  if (content.height > frame.height()) c.y = content.height / 2;
  imgView()->setCenter(c);
}
