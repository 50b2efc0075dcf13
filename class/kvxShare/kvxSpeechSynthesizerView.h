#pragma once
// The read-aloud bar: a 95-point bar that slides up from the bottom of a reference view
// (the key window for the shared bar) under a dimming layer. It reads a text online
// through the speech manager or offline through the document viewer's own synthesiser,
// lets the user pick one of the online voices (the resource table "kvxSpeechVoices"), and
// reports its state (0 stopped, 1 playing, 2 paused, 3 finished) to a callback. Every
// delay runs on the dispatch clock; main queue only.
//
//   auto bar = std::make_shared<kvxSpeechSynthesizerView>();
//   bar->initWithReferView(window);
//   bar->initSpeechSynthesizerViewDataAndContent(text);
//   bar->setSpeakState([](int64_t state) { ... });
//   bar->showSpeechSynthesizerView();
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxPopMenuListView.h"
#include "kvxUIDocumentViewController.h"
#include "kvxVoiceBroadcastManager.h"
#include "ui/Controls.h"

class kvxSpeechSynthesizerView : public ui::View,
                                 public SpeechSynthesizerProgressDelegate,
                                 public kvxUIDocumentViewControllerSpeechProgressDelegate,
                                 public kvxPopMenuListViewDelegate {
 public:
  static constexpr double kBarHeight = 95;
  std::string className() const override { return "kvxSpeechSynthesizerView"; }
  ~kvxSpeechSynthesizerView() override;

  // The shared bar on the key window; made once.
  static std::shared_ptr<kvxSpeechSynthesizerView> getSpeechSytheView();
  static void resetForTests();

  // Builds the bar inside the view; with no view nothing is built.
  void initWithReferView(std::shared_ptr<ui::View> referView);
  void initSpeechSynthesizerViewDataAndContent(const std::string& text);
  void showSpeechSynthesizerView();
  void disappear();

  void onlinePlayAction();
  void offlinePlayAction();
  void speechPersonAction();
  void startPlayAction();
  void canclePlayAction();

  std::optional<bool> blackWithProgress(int32_t progress) override;
  void kvxUIDocumentViewControllerSpeechProgress(float progress) override;
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;

  void setSpeakState(std::function<void(int64_t)> f) { speakState_ = std::move(f); }
  int64_t SpeakState() const { return speechState_; }
  bool isNotOnlineSpeech() const { return isNotOnlineSpeech_; }
  int64_t fromIndex() const { return fromIndex_; }
  const std::string& content() const { return content_; }
  const ns::Array& voiceNameArray() const { return voiceNameArray_; }
  const ns::Array& voiceNameLocalArray() const { return voiceNameLocalArray_; }

  ui::View* speechSynthesizerView() const { return speechSynthesizerView_.get(); }
  ui::Button* blackBtn() const { return blackBtn_.get(); }
  ui::Button* onlinePlayBtn() const { return onlinePlayBtn_.get(); }
  ui::Button* offlinePlayBtn() const { return offlinePlayBtn_.get(); }
  ui::Button* speechPersonBtn() const { return speechPersonBtn_.get(); }
  ui::Button* startPalyBtn() const { return startPalyBtn_.get(); }
  ui::Button* canclePlayBtn() const { return canclePlayBtn_.get(); }
  ui::ImageView* startPalyleftImeage() const { return startPalyleftImeage_.get(); }
  ui::ProgressView* playProgressView() const { return playProgressView_.get(); }
  std::shared_ptr<kvxPopMenuListView> voiceMenu() const { return voiceMenu_.lock(); }

 private:
  std::shared_ptr<ui::Button> engineButton(const std::string& title, double x, double w);
  void reportState();
  std::shared_ptr<ui::View> referView_;
  std::shared_ptr<ui::Button> blackBtn_;
  std::shared_ptr<ui::View> speechSynthesizerView_;
  std::shared_ptr<ui::Button> onlinePlayBtn_, offlinePlayBtn_, speechPersonBtn_;
  std::shared_ptr<ui::Button> startPalyBtn_, canclePlayBtn_;
  std::shared_ptr<ui::ImageView> startPalyleftImeage_;
  std::shared_ptr<ui::ProgressView> playProgressView_;
  std::weak_ptr<kvxPopMenuListView> voiceMenu_;
  bool isNotOnlineSpeech_ = false;
  int64_t speechState_ = 0;
  std::function<void(int64_t)> speakState_;
  std::string content_;
  ns::Array voiceNameArray_;
  ns::Array voiceNameLocalArray_;
  int64_t fromIndex_ = 0;
};
