/*
 * Runs one shared viewer that shows a saved document or an address in a page view and reads a text
 * aloud. OpenDocument keeps the path it was given, and OnReturnBack hands that path to
 * DeleteSavedFile before leaving, so the kept path links showing a file to removing it. Page
 * callbacks only raise and lower the busy ring. Speech runs apart from the page:
 * setSpeechInfoContent stores the text, setSpeechInfoStatus drives the synthesiser, and its
 * callbacks turn a position in the stored text into a rate for the delegate. The registered
 * selectors reach the same methods by name.
 */
#include "kvxUIDocumentViewController.h"

#include <cmath>

#include <filesystem>

#include "KVXUIBaseTitleView.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "kvxHttpPrivate.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxWebViewController.h"

namespace {

// Returned by reference so that getShareInstance can fill the holder and resetForTests can empty
// it. Being a local static, it is built on first use, whatever the order of static initialisation.
std::shared_ptr<kvxUIDocumentViewController>& sharedDocumentViewer() {
  static std::shared_ptr<kvxUIDocumentViewController> d;
  return d;
}
[[maybe_unused]] const bool kDocumentViewerReset =
    gcd::registerTestReset("kvxUIDocumentViewController", [] { kvxUIDocumentViewController::resetForTests(); });

}  // namespace

std::shared_ptr<kvxUIDocumentViewController> kvxUIDocumentViewController::getShareInstance() {
  auto& d = sharedDocumentViewer();
  if (!d) d = std::make_shared<kvxUIDocumentViewController>();
  return d;
}

void kvxUIDocumentViewController::resetForTests() { sharedDocumentViewer().reset(); }

void kvxUIDocumentViewController::registerByName() {
  // The factory hands out the shared viewer, so creating the class by name twice gives the same
  // object.
  kvxRegisterClass("kvxUIDocumentViewController", "KVXUIBaseViewController", [] { return getShareInstance(); });
  kvxRegisterSelector("kvxUIDocumentViewController", "setSpeechInfoContent:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIDocumentViewController&>(self).setSpeechInfoContent(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIDocumentViewController", "setSpeechInfoStatus:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIDocumentViewController&>(self).setSpeechInfoStatus(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIDocumentViewController", "OpenDocument:", [](ns::Object& self, const ns::Array& a) {
    // Wraps the bare argument under the one name OpenDocument accepts; any other name would be
    // ignored there.
    ns::Notification n{"KVXNotifi_OpenDocument", a.empty() ? ns::Value() : a[0], {}};
    static_cast<kvxUIDocumentViewController&>(self).OpenDocument(n);
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIDocumentViewController", "OpenDocumentWithURL:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIDocumentViewController&>(self).OpenDocumentWithURL(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });
  for (const char* sel : {"setDocumentTitle:", "setStrTitle:"})
    kvxRegisterSelector("kvxUIDocumentViewController", sel, [](ns::Object& self, const ns::Array& a) {
      static_cast<kvxUIDocumentViewController&>(self).setDocumentTitle(a.empty() ? std::string() : a[0].stringValue());
      return ns::Value();
    });
  kvxRegisterSelector("kvxUIDocumentViewController", "isSpeech", [](ns::Object& self, const ns::Array&) {
    return ns::Value(static_cast<kvxUIDocumentViewController&>(self).isSpeech());
  });
}

void kvxUIDocumentViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  nsSpeechContent_.clear();
  LoadLayoutView();
  speechRate_ = 0;
}

cg::Rect kvxUIDocumentViewController::pageFrame() const {
  const cg::Rect b = kvxBounds();
  // The page fills what is left under the title bar: with bounds 800 high from 0 and a bar ending
  // at 88, it starts at 88 and is 712 high.
  const double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  return cg::Rect(b.origin.x, top, b.size.width, b.maxY() - top);
}

std::shared_ptr<kvxUIWebView> kvxUIDocumentViewController::makePage(const cg::Rect& frame, const cg::Color& background) {
  auto page = std::make_shared<kvxUIWebView>(frame);
  if (kvxWebViewController::headlessPages()) page->setHeadless(true);
  page->setBackgroundColor(background);
  // shared_from_this needs a viewer already owned by a shared_ptr, which getShareInstance
  // provides.
  page->setDelegate(std::dynamic_pointer_cast<web::WebViewDelegate>(shared_from_this()));
  return page;
}

void kvxUIDocumentViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  // Set before pageFrame is asked, because that measures from the bottom of the title bar.
  onSetKvxTitleView(nsTitle().empty() ? std::string("详情") : nsTitle(), 1);
  // OpenDocument may have made the page already; then a layout only resizes it and the load is
  // left alone.
  if (pWebView_) {
    pWebView_->setFrame(pageFrame());
    return;
  }
  pWebView_ = makePage(pageFrame(), cg::Color::white());
  kvxBaseView()->addSubview(pWebView_);
}

void kvxUIDocumentViewController::setDocumentTitle(const std::string& title) {
  const std::string shown = title.empty() ? std::string("详情") : title;
  setTitle(shown);
  onSetKvxTitleView(shown, 1);
}

void kvxUIDocumentViewController::OpenDocument(const ns::Notification& n) {
  if (n.name != "KVXNotifi_OpenDocument") return;
  // Kept for OnReturnBack. A second document overwrites the path, so only the last one shown is
  // deleted on back.
  nsFilePath_ = n.object.stringValue();
  const cg::Rect frame = pageFrame();
  if (pWebView_) {
    pWebView_->setFrame(frame);
  } else {
    pWebView_ = makePage(frame, cg::Color::red());
    kvxBaseView()->addSubview(pWebView_);
  }
  pWebView_->loadRequest(web::URLRequest(ns::URL::fileURLWithPath(nsFilePath_).absoluteString()));
}

void kvxUIDocumentViewController::OpenDocumentWithURL(const std::string& url) {
  if (pWebView_) {
    // The old page is cut off from the viewer first, so a late callback from it cannot raise or
    // hide the ring of the new one.
    pWebView_->setDelegate({});
    pWebView_->removeFromSuperview();
  }
  pWebView_ = makePage(pageFrame(), kvxThemeBackgroundColor());
  kvxBaseView()->addSubview(pWebView_);
  pWebView_->loadRequest(web::URLRequest(url));
}

bool kvxUIDocumentViewController::DeleteSavedFile(const std::string& path) {
  if (path.empty()) return false;
  // The path came with a notification: only a file of the page store goes.
  std::error_code ec;
  // Both paths are resolved through links and ".." before they are compared, so the test is on
  // real locations and not on spelling.
  const auto root = std::filesystem::weakly_canonical(kvxHttpRootFolder(), ec);
  const auto file = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  // With a root of /store, /store/a/b.pdf gives "a/b.pdf" and may go, /keep.pdf gives
  // "../keep.pdf" and is refused, and the root itself gives ".", also refused.
  const auto rel = file.lexically_relative(root);
  if (rel.empty() || rel.native().rfind("..", 0) == 0 || rel == ".") {
    ns::logLine("document viewer: not deleting a file outside the page store: " + path);
    return false;
  }
  // A file that is already gone gives false without throwing.
  return std::filesystem::remove(file, ec);
}

void kvxUIDocumentViewController::OnReturnBack() {
  // The result is not looked at: a refused or missing file must not keep the user on the screen.
  DeleteSavedFile(nsFilePath_);
  KVXUIBaseViewController::OnReturnBack();
}

void kvxUIDocumentViewController::webViewDidStartLoad(web::WebView&) {
  kvxUIProgressView::showWithMsg("正在打开文件...", weak_from_this());
}
void kvxUIDocumentViewController::webViewDidFinishLoad(web::WebView&) { kvxUIProgressView::hidden(); }
void kvxUIDocumentViewController::didFailLoadWithError(web::WebView&, const web::WebError& e) {
  kvxLogIf(kvxLogBitTrace, "document viewer: load failed: " + e.description);
  kvxUIProgressView::hidden();
}
void kvxUIDocumentViewController::kvxUIProgressViewCancel(kvxUIProgressView&) { kvxUIProgressView::hidden(); }

void kvxUIDocumentViewController::setSpeechInfoContent(const std::string& text) {
  // A reading in progress goes on, but its progress stops, since willSpeakRangeOfSpeechString
  // finds a length of 0.
  if (text.empty()) {
    nsSpeechContent_.clear();
    return;
  }
  if (speechSynthesizer_) speechSynthesizer_->stopSpeaking();
  // Dropping the old synthesiser makes status 0 below build a new one; a paused one left here
  // would resume the old text instead.
  speechSynthesizer_.reset();
  nsSpeechContent_ = text;
  setSpeechInfoStatus(0);
}

void kvxUIDocumentViewController::setSpeechInfoStatus(int64_t status) {
  switch (status) {
    case 0:
      // Resuming returns early, so the text is not queued a second time. After a stop the
      // synthesiser is kept, and status 0 then reads the stored text again from its start.
      if (speechSynthesizer_ && speechSynthesizer_->isPaused()) {
        speechSynthesizer_->continueSpeaking();
        return;
      }
      if (!speechSynthesizer_) {
        speechSynthesizer_ = std::make_shared<kits::SystemSpeechSynthesizer>();
        speechSynthesizer_->setDelegate(std::dynamic_pointer_cast<kits::SystemSpeechSynthesizerDelegate>(shared_from_this()));
      }
      speechSynthesizer_->speakUtterance(nsSpeechContent_, "zh-CN");
      break;
    case 1:
      if (!speechSynthesizer_) return;
      if (speechSynthesizer_->isPaused()) speechSynthesizer_->continueSpeaking();
      else speechSynthesizer_->pauseSpeaking();
      break;
    case 2:
      if (speechSynthesizer_) speechSynthesizer_->stopSpeaking();
      break;
    default:
      break;
  }
}

void kvxUIDocumentViewController::reportProgress() {
  if (auto d = delegate_.lock()) d->kvxUIDocumentViewControllerSpeechProgress(speechRate_);
}

void kvxUIDocumentViewController::didStartSpeechUtterance() { reportProgress(); }

void kvxUIDocumentViewController::willSpeakRangeOfSpeechString(size_t location, size_t, size_t) {
  // Counted in UTF-16 units to match the location. The zero check guards the division and covers a
  // text cleared during reading.
  const size_t length = ns::utf16Length(nsSpeechContent_);
  if (length == 0) return;
  // Cut down, not rounded: 3 of 7 is 42.8 hundredths and gives 0.42; 101 of 200 is 50.5 and gives
  // 0.50.
  speechRate_ = static_cast<float>(std::floor(static_cast<double>(location) / static_cast<double>(length) * 100) / 100);
  reportProgress();
}

// Repeats the last rate and does not raise it to 1, so a delegate cannot take 1 as the sign of the
// end.
void kvxUIDocumentViewController::didFinishSpeechUtterance() { reportProgress(); }
