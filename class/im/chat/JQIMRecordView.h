#pragma once
// The press-and-hold voice panel under the chat input bar: the "voice" entry of
// "JQIMToolBar.plist" as one cell (its title above a round button). The moment the finger
// touches the button a recording starts through the voice helper ("JQAudioRecordEvent" is
// raised first) and, with the microphone granted, an overlay on the key window shows the
// input level; sliding more than 50 points above the panel turns the hint to
// "松开手指,取消发送". Lifting the finger stops the recording; the helper's finish decides:
// lifted more than 50 points above the panel, or shorter than a second ("录音时间太短",
// bottom, 2 s), the recording is dropped and its file deleted; else an audio message (type 3,
// the duration, the file and its name, sent by the user) goes up as "JQAudioSendEvent".
// Without the microphone nothing shows but the helper's own prompt, and lifting does
// nothing. Main thread; the level comes ten times a second on the main run loop.
//
//   auto voice = JQIMToolBarBottomBaseView::create<JQIMRecordView>(cg::Rect(0, 50, w, w / 2 + 30));
#include <memory>
#include <string>

#include "JQIMAudioHelper.h"
#include "JQIMToolBarBottomBaseView.h"
#include "ui/Gesture.h"

class JQIMRecordView : public JQIMToolBarBottomBaseView, public JQIMAudioDelegate {
 public:
  explicit JQIMRecordView(const cg::Rect& frame);
  ~JQIMRecordView() override;
  std::string className() const override { return "JQIMRecordView"; }

  ui::ViewPtr getItem(const ns::Dictionary& entry, const cg::Rect& frame) override;
  void longPress(ui::LongPressGestureRecognizer& g);
  void audioPowerChange(double level) override;
  void audioRecorderDidFinishRecording(const std::string& path, const std::string& fileName, float audioDuration,
                                       bool successfully) override;
  void showPowerView(bool show);
  void setVoiceImage(double level);
  // The picture name for a level.
  static std::string voiceImageName(double level);

  const std::shared_ptr<JQIMAudioHelper>& audioHelper() const { return audioHelper_; }
  bool isRecordSuc() const { return isRecordSuc_; }
  cg::Point fingerPoint() const { return fingerPoint_; }
  // Made on first use.
  const std::shared_ptr<ui::View>& audioPowerView();
  const std::shared_ptr<ui::ImageView>& audioPowerImageView();
  const std::shared_ptr<ui::Label>& audioPowerLabel();
  // The button of the cell.
  const std::shared_ptr<ui::Button>& recordButton() const { return recordButton_; }

 protected:
  void awake() override;

 private:
  void setHint(const std::string& hint);
  std::shared_ptr<JQIMAudioHelper> audioHelper_;
  bool isRecordSuc_ = true;
  cg::Point fingerPoint_;
  std::shared_ptr<ui::View> audioPowerView_;
  std::shared_ptr<ui::ImageView> audioPowerImageView_;
  std::shared_ptr<ui::Label> audioPowerLabel_;
  std::shared_ptr<ui::Button> recordButton_;
  std::string voiceImageName_;
};
