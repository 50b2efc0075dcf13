#include "kvxUIDocumentViewController.h"

#include <cmath>

#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "kvxSelector.h"

namespace {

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
  kvxRegisterClass("kvxUIDocumentViewController", "KVXUIBaseViewController", [] { return getShareInstance(); });
  kvxRegisterSelector("kvxUIDocumentViewController", "setSpeechInfoContent:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIDocumentViewController&>(self).setSpeechInfoContent(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIDocumentViewController", "setSpeechInfoStatus:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIDocumentViewController&>(self).setSpeechInfoStatus(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIDocumentViewController", "isSpeech", [](ns::Object& self, const ns::Array&) {
    return ns::Value(static_cast<kvxUIDocumentViewController&>(self).isSpeech());
  });
}

void kvxUIDocumentViewController::setSpeechInfoContent(const std::string& text) {
  if (text.empty()) {
    nsSpeechContent_.clear();
    return;
  }
  if (speechSynthesizer_) speechSynthesizer_->stopSpeaking();
  speechSynthesizer_.reset();
  nsSpeechContent_ = text;
  setSpeechInfoStatus(0);
}

void kvxUIDocumentViewController::setSpeechInfoStatus(int64_t status) {
  switch (status) {
    case 0:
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
  const size_t length = ns::utf16Length(nsSpeechContent_);
  if (length == 0) return;
  speechRate_ = static_cast<float>(std::floor(static_cast<double>(location) / static_cast<double>(length) * 100) / 100);
  reportProgress();
}

void kvxUIDocumentViewController::didFinishSpeechUtterance() { reportProgress(); }
