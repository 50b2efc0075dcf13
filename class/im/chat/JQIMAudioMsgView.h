#pragma once
// The voice bubble: a bubble that grows with the recording (3 points a second from 70, at
// most 0.7 of the screen wide), the length in whole seconds ("10''") and a speaker picture
// that animates while the message plays. Showing a message whose file is not on the phone
// at its full size fetches it once (JQIMManager's file service); a failed fetch clears the
// mark, so the next display or tap fetches again. A tap does nothing while the file is
// fetched; otherwise it starts or stops the message and raises "JQIMAudioEvent" with
// {"state": "play" | "stop", "msg", "msgView"} up the responder chain, where the chat list
// plays the file and calls stopPlaying on the bubble that played before. The playing and
// fetching marks live on the message, so they follow it through cell reuse. Main thread.
//
//   auto bubble = JQIMBaseMsgView::create<JQIMAudioMsgView>(cg::Rect(0, 10, 375, 45), msg);
//   double row = JQIMAudioMsgView::heightForRow(*msg) + 20;   // 85
//   ... on the player's end: bubble->stopPlaying();
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

class JQIMAudioMsgView : public JQIMBaseMsgView {
 public:
  std::string className() const override { return "JQIMAudioMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage&) { return 65; }
  // The content width for a length in seconds.
  static double contentWidth(double seconds);
  void playAudio();
  void stopPlaying();

  // Made on first use.
  const std::shared_ptr<ui::ImageView>& audioImageView();
  const std::shared_ptr<ui::Label>& timeLabel();
  const std::shared_ptr<JQIMAudioMessage>& audioMsg() const { return audioMsg_; }

 private:
  void fetchIfMissing();
  std::shared_ptr<ui::ImageView> audioImageView_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<JQIMAudioMessage> audioMsg_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
