#include "kvxIDCardRegister.h"

#include "CameraController.h"
#include "CardViewController.h"
#include "ISIDReaderResultViewController.h"
#include "kvxSelector.h"

namespace {
template <class T>
void registerCapture(const char* name) {
  kvxRegisterClass(name, "UIViewController", [] { return std::make_shared<T>(); });
  kvxRegisterSelector(name, "setPositivePic:", [](ns::Object& o, const ns::Array& a) {
    dynamic_cast<T&>(o).setPositivePic(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterSelector(name, "setWebView:", [](ns::Object& o, const ns::Array& a) {
    if (!a.empty() && a[0].isObject()) dynamic_cast<T&>(o).setWebView(a[0].objectAs<web::WebView>());
    return ns::Value();
  });
}
}  // namespace

void kvxRegisterIDCardScreens() {
  registerCapture<CardViewController>("CardViewController");
  registerCapture<CameraController>("CameraController");
  kvxRegisterClass("ISIDReaderResultViewController", "UIViewController",
                   [] { return ISIDReaderResultViewController::initWithDictionary({}); });
}
