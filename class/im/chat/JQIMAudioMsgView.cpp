/*
 * Shows a voice message as a bubble with a length and a speaker picture, and passes taps on as
 * play or stop events. setMessage lets the base class size and place the bubble, arranges the
 * label and speaker inside it, then has fetchIfMissing look for the file. playAudio flips the
 * playing mark on the message, matches the animation to it and raises the event; the sound itself
 * is left to whoever handles that event. The marks on the message decide what a reused bubble
 * does.
 */
#include "JQIMAudioMsgView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "JQIMFileHelper.h"
#include "JQIMManager.h"
#include "JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "foundation/Value.h"
#include "ui/Window.h"

namespace {

// Rounds down, so 10.9 gives 10; zero, a negative length and NaN all give 0.
int64_t wholeSeconds(double seconds) { return seconds > 0 ? static_cast<int64_t>(std::floor(seconds)) : 0; }

// Pictures that cannot be found are left out, so the animation may have fewer frames than names.
std::vector<cg::ImagePtr> voiceFrames(std::initializer_list<const char*> names) {
  std::vector<cg::ImagePtr> out;
  for (const char* n : names)
    if (auto img = JQIMSourceHelper::getImage(n)) out.push_back(img);
  return out;
}

}  // namespace

double JQIMAudioMsgView::contentWidth(double seconds) {
  const double most = 0.7 * ui::Screen::mainScreen().bounds().width();
  // On a 375 point screen 10.9 seconds gives 3 * 10 + 70 = 100, and the limit of 262.5 takes over
  // from 65 seconds on.
  return std::min(3.0 * static_cast<double>(wholeSeconds(seconds)) + 70, most);
}

const std::shared_ptr<ui::ImageView>& JQIMAudioMsgView::audioImageView() {
  if (!audioImageView_) audioImageView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 20, 20));
  return audioImageView_;
}

const std::shared_ptr<ui::Label>& JQIMAudioMsgView::timeLabel() {
  if (!timeLabel_) {
    timeLabel_ = std::make_shared<ui::Label>(cg::Rect(0, 0, 45, 35));
    timeLabel_->setFont(cg::Font::systemFont(13));
    timeLabel_->setTextAlignment(cg::TextAlignment::Center);
    timeLabel_->setBackgroundColor(cg::Color::clear());
    timeLabel_->setTextColor(cg::Color::black());
  }
  return timeLabel_;
}

void JQIMAudioMsgView::drawView() {
  JQIMBaseMsgView::drawView();
  backgroundImageView()->addSubview(audioImageView());
  backgroundImageView()->addSubview(timeLabel());
}

void JQIMAudioMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  // Null for a message of another class; the bubble then shows a length of 0 and neither fetches
  // nor plays.
  audioMsg_ = std::dynamic_pointer_cast<JQIMAudioMessage>(msg);
  if (!msg) return;
  const double duration = audioMsg_ ? audioMsg_->audioDuration() : 0;
  const cg::Rect content = getMsgFrame(msg, cg::Size(contentWidth(duration), 35)).integral();
  // Read after getMsgFrame, which has just resized the bubble for this message. Content of 100 by
  // 35 padded by 12 and 6 gives 112 by 41, so a sent speaker sits at x 72 and y 10.5.
  const cg::Size bubble = backgroundImageView()->frame().size;
  auto& speaker = audioImageView();
  auto& label = timeLabel();
  label->setTextColor(msg->isSender() ? cg::Color::black() : receivedLook().text);
  const double speakerY = (bubble.height - 20) / 2;
  if (msg->isSender()) {
    speaker->setImage(JQIMSourceHelper::getImage("im_voice_p3"));
    label->setFrame(cg::Rect(content.minX(), content.minY(), 45, 35));
    speaker->setFrame(cg::Rect(bubble.width - 40, speakerY, 20, 20));
    speaker->animationImages = voiceFrames({"im_voice_p1", "im_voice_p2", "im_voice_p3"});
  } else {
    speaker->setImage(JQIMSourceHelper::getImage("im_voice_p6"));
    speaker->setFrame(cg::Rect(content.minX() + 5, speakerY, 20, 20));
    label->setFrame(cg::Rect(bubble.width - 45, content.minY(), 45, 35));
    speaker->animationImages = voiceFrames({"im_voice_p4", "im_voice_p5", "im_voice_p6"});
  }
  speaker->animationDuration = 1;
  fetchIfMissing();
  label->setText(std::to_string(wholeSeconds(duration)) + "''");
  if (!tap_) {
    // One recogniser for the bubble's life, whatever message it shows.
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget([this](ui::GestureRecognizer&) { playAudio(); });
    backgroundImageView()->addGestureRecognizer(tap_);
  }
  backgroundImageView()->setUserInteractionEnabled(true);
  // The animation belongs to the message that plays, not to the bubble.
  if (audioMsg_ && audioMsg_->isPlaying()) {
    speaker->startAnimating();
  } else if (speaker->isAnimating()) {
    speaker->stopAnimating();
  }
}

void JQIMAudioMsgView::fetchIfMissing() {
  auto msg = audioMsg_;
  if (!msg || msg->isDownloading()) return;
  const std::string local = msg->localUrl().value_or("");
  if (!local.empty() && JQIMFileHelper::fileIsExist(local, msg->fileSize().integerValue())) return;
  auto manager = JQIMManager::shareInstance();
  auto util = manager ? manager->utilImpl() : nullptr;
  if (!util) return;
  // Set before the call, so a callback that runs at once still clears it last. The callbacks hold
  // the message and not the bubble, which may show another message by then.
  msg->setIsDownloading(true);
  // A failure clears the mark too: the next display or tap asks again.
  util->fetchMessageFile(
      msg, [msg](const JQIMMessageRef&) { msg->setIsDownloading(false); }, nullptr,
      [msg](const std::string&) { msg->setIsDownloading(false); });
}

void JQIMAudioMsgView::playAudio() {
  auto msg = audioMsg_;
  if (!msg || msg->isDownloading()) return;
  const std::string local = msg->localUrl().value_or("");
  // Only starting needs the file; a message that is already playing can be stopped even if its
  // file has gone.
  if (!msg->isPlaying() && (local.empty() || !JQIMFileHelper::fileIsExist(local, msg->fileSize().integerValue()))) {
    // Not on the phone (a fetch that failed): fetch it; the next tap plays.
    fetchIfMissing();
    return;
  }
  auto& speaker = audioImageView();
  ns::Dictionary info;
  info.set("msg", ns::Value(msg));
  info.set("msgView", ns::Value(std::static_pointer_cast<JQIMAudioMsgView>(shared_from_this())));
  if (msg->isPlaying()) {
    msg->setIsPlaying(false);
    speaker->stopAnimating();
    info.set("state", ns::Value("stop"));
  } else {
    msg->setIsPlaying(true);
    speaker->startAnimating();
    info.set("state", ns::Value("play"));
  }
  // Raised after the mark and the animation have changed, so a handler that reads the message sees
  // its new state.
  JQIMRouterEvent(*this, "JQIMAudioEvent", ns::Value(std::move(info)));
}

// Resets the mark and the picture without raising an event; does nothing if the bubble's current
// message is not playing.
void JQIMAudioMsgView::stopPlaying() {
  if (!audioMsg_ || !audioMsg_->isPlaying()) return;
  audioMsg_->setIsPlaying(false);
  audioImageView()->stopAnimating();
}
