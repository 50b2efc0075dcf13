/*
 * Binds a selector string to the share panel's C++ entry point, so that callers can reach it by
 * name.
 */
#include "kvxShareInstall.h"

#include "KVXShareObject.h"
#include "kvxSelector.h"
#include "kvxUIDocumentViewController.h"
#include "ui/View.h"

void kvxShareInstall() {
  kvxRegisterClass("KVXShareObject", "", [] { return ns::ObjectRef(); });
  kvxRegisterClassSelector("KVXShareObject", "addShareViewin:withDelegate:andInfo:", [](const ns::Array& a) {
    // Short argument lists are accepted: an absent view becomes null, and absent or non-dictionary
    // info becomes an empty dictionary.
    auto view = a.empty() ? nullptr : a[0].objectAs<ui::View>();
    const ns::Value delegate = a.size() > 1 ? a[1] : ns::Value();
    const ns::Dictionary info = a.size() > 2 && a[2].isDictionary() ? a[2].dictionary() : ns::Dictionary();
    KVXShareObject::addShareViewin(view, delegate, info);
    return ns::Value();
  });
  kvxUIDocumentViewController::registerByName();
}
