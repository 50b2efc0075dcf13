#pragma once
// The shared document viewer, as far as its reading aloud goes: it reads a text with the
// platform's own synthesiser (voice "zh-CN"), pauses, resumes and stops it, and reports the
// reading progress in hundredths to a delegate (the read-aloud bar). Showing documents is
// left to the page screens' owner. One shared viewer, made once; main queue only.
//
//   auto doc = kvxUIDocumentViewController::getShareInstance();
//   doc->setDelegate(bar);
//   doc->setSpeechInfoContent("上证指数");   // starts reading
//   doc->setSpeechInfoStatus(1);             // pause (again: resume)
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "SpeechKit.h"

class kvxUIDocumentViewControllerSpeechProgressDelegate {
 public:
  virtual ~kvxUIDocumentViewControllerSpeechProgressDelegate() = default;
  virtual void kvxUIDocumentViewControllerSpeechProgress(float progress) = 0;
};

class kvxUIDocumentViewController : public KVXUIBaseViewController, public kits::SystemSpeechSynthesizerDelegate {
 public:
  std::string className() const override { return "kvxUIDocumentViewController"; }
  static std::shared_ptr<kvxUIDocumentViewController> getShareInstance();
  static void freeShareInstance() {}
  static void resetForTests();
  // Makes the class known by name (the application object makes the viewer so).
  static void registerByName();

  void setDelegate(std::weak_ptr<kvxUIDocumentViewControllerSpeechProgressDelegate> d) { delegate_ = std::move(d); }
  // An empty text only clears the text; any other stops the reading and starts it anew.
  void setSpeechInfoContent(const std::string& text);
  // 0 play (resumes a paused reading), 1 pause or resume, 2 stop; others nothing.
  void setSpeechInfoStatus(int64_t status);
  bool isSpeech() const { return speechSynthesizer_ && speechSynthesizer_->isSpeaking(); }
  const std::string& nsSpeechContent() const { return nsSpeechContent_; }
  float speechRate() const { return speechRate_; }
  std::shared_ptr<kits::SystemSpeechSynthesizer> speechSynthesizer() const { return speechSynthesizer_; }

  void didStartSpeechUtterance() override;
  void willSpeakRangeOfSpeechString(size_t location, size_t length, size_t utteranceLength) override;
  void didFinishSpeechUtterance() override;

 private:
  void reportProgress();
  std::weak_ptr<kvxUIDocumentViewControllerSpeechProgressDelegate> delegate_;
  std::shared_ptr<kits::SystemSpeechSynthesizer> speechSynthesizer_;
  std::string nsSpeechContent_;
  float speechRate_ = 0;
};
