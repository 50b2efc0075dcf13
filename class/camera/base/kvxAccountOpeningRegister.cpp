/*
 * Fills the kvx registry so that screens and helpers can be created and messaged by their string
 * names. Handlers for instance selectors get the target as a plain ns::Object with an argument
 * array, cast it to its concrete type and turn missing or mistyped arguments into defaults before
 * the call.
 */
#include "LoadingGifManager.h"
#include "PLWAUIImagePicker.h"
#include "QuvelWebViewController.h"
#include "UQChatControllerAC.h"
#include "kvxSelector.h"

void kvxRegisterAccountOpeningScreens() {
  kvxRegisterClass("QuvelWebViewController", "UIViewController", [] { return std::make_shared<QuvelWebViewController>(); });
  kvxRegisterSelector("QuvelWebViewController", "initWithUrl:", [](ns::Object& o, const ns::Array& a) {
    // A missing or non-text argument becomes an empty string, so a[0] is not read from an empty
    // array.
    dynamic_cast<QuvelWebViewController&>(o).initWithUrl(a.empty() || !a[0].isText() ? std::string() : a[0].text());
    return ns::Value();
  });
  kvxRegisterClass("QuvelWebViewNavigationViewController", "UINavigationController",
                   [] { return std::make_shared<QuvelWebViewNavigationViewController>(); });
  kvxRegisterVideoWitnessScreens();
  // The factory hands out the shared manager instead of a new one, so show and hide sent to an
  // object created by name act on the same instance.
  kvxRegisterClass("LoadingGifManager", "NSObject", [] { return LoadingGifManager::sharedManager(); });
  kvxRegisterClassSelector("LoadingGifManager", "sharedManager",
                           [](const ns::Array&) { return ns::Value(ns::ObjectRef(LoadingGifManager::sharedManager())); });
  kvxRegisterSelector("LoadingGifManager", "show", [](ns::Object& o, const ns::Array&) {
    dynamic_cast<LoadingGifManager&>(o).show();
    return ns::Value();
  });
  kvxRegisterSelector("LoadingGifManager", "hide", [](ns::Object& o, const ns::Array&) {
    dynamic_cast<LoadingGifManager&>(o).hide();
    return ns::Value();
  });
  kvxRegisterClass("PLWAUIImagePicker", "NSObject", [] { return std::make_shared<PLWAUIImagePicker>(); });
  kvxRegisterSelector("PLWAUIImagePicker", "setImageBase64:", [](ns::Object& o, const ns::Array& a) {
    auto& picker = dynamic_cast<PLWAUIImagePicker&>(o);
    // Without an object argument the callback is cleared.
    if (a.empty() || !a[0].isObject()) {
      picker.setImageBase64(nullptr);
      return ns::Value();
    }
    // Copied into the lambda by value, because the stored callback can outlive this argument
    // array.
    ns::Value block = a[0];
    picker.setImageBase64([block](const std::string& base64) { kvxCallBlock(block, {ns::Value(base64)}); });
    return ns::Value();
  });
  kvxRegisterSelector("PLWAUIImagePicker", "openPhontoFuntionWithPresentVC:", [](ns::Object& o, const ns::Array& a) {
    std::shared_ptr<ui::ViewController> vc;
    // Stays null when no object was passed, and the picker is then called with null.
    if (!a.empty() && a[0].isObject()) vc = a[0].objectAs<ui::ViewController>();
    dynamic_cast<PLWAUIImagePicker&>(o).openPhontoFuntionWithPresentVC(vc);
    return ns::Value();
  });
}
