#include "KVXAppObj.h"
#include "KVXInitViewController.h"
#include "kvxInitAppParams.h"
#include "kvxRightsManagerObject.h"
#include "kvxSelector.h"

void kvxInitInstall() {
  KVXAppObj::setCreationHook([] { kvxInitAppParams(); });
  // The application object makes the start-up screen by name.
  kvxRegisterClass("KVXInitViewController", "UIViewController", [] { return std::make_shared<KVXInitViewController>(); });
  kvxRegisterSelector("KVXInitViewController", "OpenInit:", [](ns::Object& self, const ns::Array& a) {
    static_cast<KVXInitViewController&>(self).OpenInit(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  // The push object logs the unique id in through the rights manager by name.
  kvxRegisterClass("kvxRightsManagerObject", "", [] { return kvxRightsManagerObject::getShareInstance(); });
  kvxRegisterClassSelector("kvxRightsManagerObject", "kvxLoginUniqueID", [](const ns::Array&) {
    kvxRightsManagerObject::kvxLoginUniqueID();
    return ns::Value();
  });
  kvxRegisterClassSelector("kvxRightsManagerObject", "kvxLoginOutUniqueID", [](const ns::Array&) {
    kvxRightsManagerObject::kvxLoginOutUniqueID();
    return ns::Value();
  });
  kvxRegisterClassSelector("kvxRightsManagerObject", "kvxRequestOnLine", [](const ns::Array&) {
    kvxRightsManagerObject::kvxRequestOnLine();
    return ns::Value();
  });
}
