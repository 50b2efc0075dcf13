/*
 * Shows a play box and decides on each tap whether to play the cached file or fetch it. The button
 * and the bubble's recogniser both lead to playVideo, which works on the message last given to
 * setMessage. The download flag on that message, not on the bubble, blocks a second fetch. Views
 * are built on first use by their accessors.
 */
#include "JQIMVideoMsgView.h"

#include "JQIMFileHelper.h"
#include "JQIMManager.h"
#include "JQIMSourceHelper.h"
#include "JQIMUIHelper.h"
#include "foundation/URL.h"
#include "kits/MoviePlayer.h"
#include "ui/Window.h"

cg::Size JQIMVideoMsgView::boxSize() { return cg::Size(0.4 * ui::Screen::mainScreen().bounds().width(), 110); }

const std::shared_ptr<ui::ImageView>& JQIMVideoMsgView::videoImageView() {
  if (!videoImageView_) {
    videoImageView_ = std::make_shared<ui::ImageView>(cg::Rect(cg::Point(0, 0), boxSize()));
    videoImageView_->setBackgroundColor(cg::Color(0, 0, 0, 0.8));
    videoImageView_->layer()->setCornerRadius(13);
    videoImageView_->setClipsToBounds(true);
    // Image views ignore touches by default, which would also cut off the play button inside.
    videoImageView_->setUserInteractionEnabled(true);
  }
  return videoImageView_;
}

const std::shared_ptr<ui::Button>& JQIMVideoMsgView::playButton() {
  if (!playButton_) {
    playButton_ = std::make_shared<ui::Button>();
    const cg::Size box = boxSize();
    // Centres the button: in a box of 150 by 110 it sits at (50, 30).
    playButton_->setFrame(cg::Rect((box.width - 50) / 2, (box.height - 50) / 2, 50, 50));
    playButton_->setImage(JQIMSourceHelper::getImage("im_icon_playVideo"), ui::ControlStateNormal);
    // The bubble owns the button, so the handler captures a bare this; a shared_ptr would form a
    // cycle and keep both alive.
    playButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { playVideo(); }, ui::ControlEventTouchUpInside);
  }
  return playButton_;
}

const std::shared_ptr<ui::ProgressView>& JQIMVideoMsgView::progressView() {
  if (!progressView_) progressView_ = std::make_shared<ui::ProgressView>(cg::Rect(0, 0, boxSize().width, 30));
  return progressView_;
}

// Bound to the screen in front at the first call and kept for the bubble's life, even if another
// screen comes forward later.
const std::shared_ptr<JQIMLayerUtils>& JQIMVideoMsgView::layerUtils() {
  if (!layerUtils_) {
    auto vc = JQIMUIHelper::getCurrentVC();
    layerUtils_ = vc ? std::make_shared<JQIMLayerUtils>(vc->view()) : std::make_shared<JQIMLayerUtils>();
  }
  return layerUtils_;
}

void JQIMVideoMsgView::drawView() {
  JQIMBaseMsgView::drawView();
  backgroundImageView()->addSubview(videoImageView());
  videoImageView()->addSubview(playButton());
}

void JQIMVideoMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  // Assigned before the null check, so a null message, or one that is not a media message, clears
  // the old one and playVideo then does nothing.
  videoMsg_ = std::dynamic_pointer_cast<JQIMMediaMessage>(msg);
  if (!msg) return;
  videoImageView()->setFrame(getMsgFrame(msg, boxSize()));
  // One recogniser for the bubble's life, whatever message it shows.
  if (!bubbleTap_) {
    bubbleTap_ = std::make_shared<ui::TapGestureRecognizer>();
    bubbleTap_->addTarget([this](ui::GestureRecognizer&) { playVideo(); });
    backgroundImageView()->addGestureRecognizer(bubbleTap_);
  }
}

void JQIMVideoMsgView::playVideo() {
  auto msg = videoMsg_;
  if (!msg || msg->isDownloading()) return;
  const std::string local = msg->localUrl().value_or("");
  // The announced size is checked too, so a partial file is not played: 1000 bytes of an announced
  // 2048 are fetched again.
  if (!local.empty() && JQIMFileHelper::fileIsExist(local, msg->fileSize().integerValue())) {
    play(ns::URL::fileURLWithPath(local).absoluteString());
    return;
  }
  videoImageView()->addSubview(progressView());
  // Set before the fetch starts, so that either ending clears it afterwards.
  msg->setIsDownloading(true);
  auto layer = layerUtils();
  layer->showLoading(true, std::string("视频下载中"));
  // The closures hold the message and the overlay, not the bubble, so the flag is cleared even if
  // the bubble has since been reused or destroyed.
  JQIMManager::shareInstance()->utilImpl()->fetchMessageFile(
      msg,
      [msg, layer](const JQIMMessageRef&) {
        // The next tap finds the file and plays it.
        layer->showLoading(false);
        msg->setIsDownloading(false);
      },
      [](int64_t, int64_t) {},
      [msg, layer](const std::string&) {
        layer->showLoading(false);
        msg->setIsDownloading(false);
      });
}

void JQIMVideoMsgView::play(const std::string& fileURL) {
  auto vc = JQIMUIHelper::getCurrentVC();
  // With no screen in front there is nothing to present from, and the tap has no effect.
  if (!vc) return;
  auto player = kits::MoviePlayerViewController::initWithContentURL(fileURL);
  player->moviePlayer().prepareToPlay();
  player->moviePlayer().setMovieSourceType(kits::MovieSourceType::File);
  kits::presentMoviePlayerViewControllerAnimated(*vc, player);
}
