/*
 * Shows a picture message inside the chat bubble and opens the viewer on a tap. setMessage sizes
 * the bubble through displaySize, reshapes the mask, then takes the thumbnail from the message or
 * starts a load, with the placeholder for the remaining cases. Both successful paths end in
 * showThumb, which attaches the mask. imgMsg_ ties these steps together: the load's callback
 * compares against it and showPic reads from it.
 */
#include "JQIMImageMsgView.h"

#include <utility>

#include "JQIMFileServerURL.h"
#include "JQIMImageBrowserView.h"
#include "JQIMSourceHelper.h"
#include "foundation/Log.h"
#include "kits/WebImage.h"
#include "ui/Window.h"

namespace {

constexpr const char* kImagePlaceholder = "im_icon_imageDefault";

}  // namespace

std::shared_ptr<ui::Layer> JQIMImageMsgView::makeMaskLayer() {
  auto mask = ui::Layer::layer();
  mask->setContentsScale(ui::Screen::mainScreen().scale());
  return mask;
}

void JQIMImageMsgView::shapeMask(ui::Layer& mask, bool isSender, cg::Size size) {
  auto outline = JQIMSourceHelper::getImage(isSender ? "im_bg_chat_sendMsg" : "im_bg_chat_reciveMsg");
  if (outline) {
    // Stretched where the bubble's own background is (half the width, 0.7 of
    // the height, whole points): the masked picture then has the bubble's
    // outline, and no seam shows where the parts meet. A quarter of the width
    // would fall inside this picture's rounded corner and slant the edge.
    const cg::Size s = outline->size();
    // The cast drops fractions: a 45 x 35 outline gets caps of 22 and 24.
    outline = outline->stretchableImage(static_cast<int>(s.width * 0.5), static_cast<int>(s.height * 0.7));
  }
  mask.setContents(outline);
  mask.setFrame(cg::Rect(cg::Point(0, 0), size));
}

const std::shared_ptr<ui::ImageView>& JQIMImageMsgView::thumbImageView() {
  if (!thumbImageView_) {
    thumbImageView_ = std::make_shared<ui::ImageView>();
    thumbImageView_->setClipsToBounds(true);
  }
  return thumbImageView_;
}

const std::shared_ptr<ui::Layer>& JQIMImageMsgView::maskLayer() {
  if (!maskLayer_) maskLayer_ = makeMaskLayer();
  return maskLayer_;
}

void JQIMImageMsgView::drawView() {
  JQIMBaseMsgView::drawView();
  // Placed inside the bubble's background, so the thumbnail's frame starts at 0, 0 and a tap on it
  // reaches the recogniser attached there.
  backgroundImageView()->addSubview(thumbImageView());
}

// On a screen 375 wide the limit is 150, so a 600 x 400 picture becomes 150 x 100, while a 100 x
// 80 one keeps its size. The width alone is limited; a narrow, tall picture keeps its full height.
// A message that is not a picture also gets the placeholder's size.
cg::Size JQIMImageMsgView::displaySize(const JQIMMessage& msg) {
  double w = 0, h = 0;
  if (const auto* img = dynamic_cast<const JQIMImageMessage*>(&msg)) {
    w = img->imageWidth();
    h = img->imageHeight();
  }
  if (h == 0) {
    const auto placeholder = JQIMSourceHelper::getImage(kImagePlaceholder);
    const cg::Size s = placeholder ? placeholder->size() : cg::Size();
    w = s.width;
    h = s.height;
  }
  const double most = 0.4 * ui::Screen::mainScreen().bounds().width();
  if (w > most) return cg::Size(most, h * most / w);
  return cg::Size(w, h);
}

// Goes through displaySize just as setMessage does, so the row and the bubble agree; a shown
// height of 100 gives 130.
double JQIMImageMsgView::heightForRow(const JQIMMessage& msg) { return displaySize(msg).height + 16 + 14; }

void JQIMImageMsgView::showThumb(const cg::ImagePtr& image) {
  auto& view = thumbImageView();
  view->setImage(image);
  // The frame already has the bubble's size, so the picture fills it whole and the mask cuts its
  // edge.
  view->setContentMode(ui::ContentMode::ScaleToFill);
  view->layer()->setMask(maskLayer());
}

void JQIMImageMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  // Assigned before the null check: a null message clears the old one, so a late load no longer
  // matches and a tap opens nothing.
  imgMsg_ = std::dynamic_pointer_cast<JQIMImageMessage>(msg);
  if (!msg) return;
  getMsgFrame(msg, displaySize(*msg));
  const cg::Size bubble = backgroundImageView()->frame().size;
  auto& view = thumbImageView();
  view->setFrame(cg::Rect(cg::Point(0, 0), bubble));
  auto& mask = maskLayer();
  // A layer used as a mask may not have a superlayer. The mask is also taken off the thumbnail,
  // because a reused bubble may have to show the uncut placeholder next; showThumb puts it back.
  if (mask->superlayer()) mask->removeFromSuperlayer();
  view->layer()->setMask(nullptr);
  shapeMask(*mask, msg->isSender(), bubble);
  // One recogniser for the bubble's life, whatever message it shows.
  if (!tap_) {
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget([this](ui::GestureRecognizer&) { showPic(); });
    backgroundImageView()->addGestureRecognizer(tap_);
  }
  backgroundImageView()->setUserInteractionEnabled(true);
  // A load for the message shown before must not land here.
  kits::WebImage::cancelImageLoad(*view);
  // A thumbnail already on the message is shown at once, without a request.
  if (imgMsg_ && imgMsg_->thumbImage()) {
    showThumb(imgMsg_->thumbImage());
    return;
  }
  view->setContentMode(ui::ContentMode::Center);
  const auto placeholder = JQIMSourceHelper::getImage(kImagePlaceholder);
  const std::string url = imgMsg_ ? imgMsg_->realThumbUrl() : std::string();
  // The address is checked before any request is made. A message that is not a picture ends here
  // too, without a log line.
  if (!imgMsg_ || !JQIMIsFileServerURL(url)) {
    if (imgMsg_) ns::logLine("JQIMImageMsgView: thumbnail not from the file server, not loaded: " + JQIMLoggableURL(url));
    view->setImage(placeholder);
    return;
  }
  // The callback holds the bubble weakly and the message strongly: a bubble that has gone is not
  // kept alive, yet the thumbnail still reaches its message.
  std::weak_ptr<JQIMImageMsgView> weak = std::static_pointer_cast<JQIMImageMsgView>(shared_from_this());
  auto loading = imgMsg_;
  kits::WebImage::setImageWithURL(
      view, url, placeholder,
      [weak, loading](cg::ImagePtr image, const std::string&) {
        if (!image) return;
        loading->setThumbImage(image);
        auto self = weak.lock();
        // If the bubble went from message A to B during A's load, A keeps the picture and the
        // bubble stays with B.
        if (self && self->imgMsg_ == loading) self->showThumb(image);
      },
      nullptr, kits::WebImage::kRetryFailed);
}

void JQIMImageMsgView::showPic() {
  auto msg = imgMsg_;
  ui::Window* window = ui::Application::shared().keyWindow();
  if (!msg || !window) return;
  auto content = std::static_pointer_cast<ui::View>(window->shared_from_this());
  auto browser = JQIMImageBrowserView::create(window->bounds(), content);
  // The message's stored address is tested, not the built one, so a message without one yields an
  // empty string and the fallback below can take effect.
  const std::string origin = msg->remoteUrl().value_or("").empty() ? std::string() : msg->realOriginUrl();
  const std::string thumb = msg->remoteThumbUrl().value_or("").empty() ? std::string() : msg->realThumbUrl();
  browser->setOrgImagUrl(origin);
  browser->setOrgImage(msg->originImage());
  browser->setThubImage(msg->thumbImage());
  browser->setThubImageUrl(thumb);
  // Without a full picture's address the viewer loads the thumbnail's.
  if (!origin.empty()) {
    browser->setOrgImagUrl(origin);
  } else if (!thumb.empty()) {
    browser->setOrgImagUrl(thumb);
  }
  browser->show(thumbImageView());
}
