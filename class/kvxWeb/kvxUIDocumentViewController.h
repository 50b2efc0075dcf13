#pragma once
// The shared document viewer: shows a document file the local server saved (named by
// "KVXNotifi_OpenDocument") or an address in a page view under a busy ring, deletes the file
// when the user leaves, and reads a text aloud with the platform's own synthesiser (voice
// "zh-CN"), reporting the reading progress in hundredths to a delegate (the read-aloud bar).
// One shared viewer, made once; main queue only.
//
// Promises: only files inside the page store are ever deleted.
//
//   auto doc = kvxUIDocumentViewController::getShareInstance();
//   nav->pushViewController(doc, true);
//   doc->OpenDocument(notification);          // its object: the saved file's path
//   doc->setDelegate(bar);
//   doc->setSpeechInfoContent("上证指数");   // starts reading
//   doc->setSpeechInfoStatus(1);             // pause (again: resume)
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "SpeechKit.h"
#include "foundation/NotificationCenter.h"
#include "kvxHTTPWebView.h"
#include "kvxUIProgressView.h"

class kvxUIDocumentViewControllerSpeechProgressDelegate {
 public:
  virtual ~kvxUIDocumentViewControllerSpeechProgressDelegate() = default;
  virtual void kvxUIDocumentViewControllerSpeechProgress(float progress) = 0;
};

class kvxUIDocumentViewController : public KVXUIBaseViewController,
                                    public kits::SystemSpeechSynthesizerDelegate,
                                    public web::WebViewDelegate,
                                    public kvxUIProgressViewDelegate {
 public:
  std::string className() const override { return "kvxUIDocumentViewController"; }
  static std::shared_ptr<kvxUIDocumentViewController> getShareInstance();
  static void freeShareInstance() {}
  static void resetForTests();
  // Makes the class known by name (the application object makes the viewer so).
  static void registerByName();

  void viewDidLoad() override;
  void LoadLayoutView() override;
  // An empty title shows "详情".
  void setDocumentTitle(const std::string& title);
  // Shows the file the notification names ("KVXNotifi_OpenDocument" only), replacing the last.
  void OpenDocument(const ns::Notification& n);
  void OpenDocumentWithURL(const std::string& url);
  // Removes the file when it lies inside the page store; whether it did.
  static bool DeleteSavedFile(const std::string& path);
  void OnReturnBack() override;
  const std::shared_ptr<kvxUIWebView>& pWebView() const { return pWebView_; }
  const std::string& nsFilePath() const { return nsFilePath_; }

  void webViewDidStartLoad(web::WebView& page) override;
  void webViewDidFinishLoad(web::WebView& page) override;
  void didFailLoadWithError(web::WebView& page, const web::WebError& e) override;
  void kvxUIProgressViewCancel(kvxUIProgressView& overlay) override;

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
  std::shared_ptr<kvxUIWebView> makePage(const cg::Rect& frame, const cg::Color& background);
  cg::Rect pageFrame() const;
  std::shared_ptr<kvxUIWebView> pWebView_;
  std::string nsFilePath_;
  std::weak_ptr<kvxUIDocumentViewControllerSpeechProgressDelegate> delegate_;
  std::shared_ptr<kits::SystemSpeechSynthesizer> speechSynthesizer_;
  std::string nsSpeechContent_;
  float speechRate_ = 0;
};
