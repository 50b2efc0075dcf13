#pragma once
// The video bubble: a dark play box (0.4 of the screen wide, 110 high) with a play button.
// A tap on the button or the bubble plays the video when its file is in the cache at full
// size; otherwise it fetches the file (JQIMManager's file service) under "视频下载中" with a
// bar at the top of the box, and the next tap plays it. Nothing happens while a download
// runs (the state lives on the message, so a reused bubble behaves the same); a failed
// download leaves the bubble ready for another tap. Playing presents the full-screen movie
// player from the screen in front. Main thread.
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMLayerUtils.h"
#include "ui/Controls.h"

class JQIMVideoMsgView : public JQIMBaseMsgView {
 public:
  std::string className() const override { return "JQIMVideoMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage&) { return 140; }
  void playVideo();
  // Presents the movie player for the file address.
  void play(const std::string& fileURL);

  const std::shared_ptr<ui::ImageView>& videoImageView();
  const std::shared_ptr<ui::Button>& playButton();
  const std::shared_ptr<ui::ProgressView>& progressView();
  const std::shared_ptr<JQIMMediaMessage>& videoMsg() const { return videoMsg_; }
  // Made on first use over the screen in front.
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  static cg::Size boxSize();

 private:
  std::shared_ptr<ui::ImageView> videoImageView_;
  std::shared_ptr<ui::Button> playButton_;
  std::shared_ptr<ui::ProgressView> progressView_;
  std::shared_ptr<JQIMMediaMessage> videoMsg_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<ui::TapGestureRecognizer> bubbleTap_;
};
