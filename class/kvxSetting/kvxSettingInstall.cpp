/*
 * Registers the settings screens and their views under their class names, each with its parent's
 * name and a factory that makes a new object per call. Nothing is constructed here; the factories
 * run when a class is asked for by name.
 */
#include "kvxSettingInstall.h"

#include "kvxAddOrDeletServerView.h"
#include "kvxBaseSetViewController.h"
#include "kvxCheckServerListView.h"
#include "kvxHQSetView.h"
#include "kvxKLineSetView.h"
#include "kvxSelector.h"
#include "kvxSendToFriendView.h"
#include "kvxServerSettingView.h"
#include "kvxTZKDSettingView.h"

void kvxSettingInstall() {
  kvxRegisterClass("kvxBaseSetViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxBaseSetViewController>(); });
  // Lets the message type be set by selector name; without an argument it becomes 0. The cast is
  // unchecked, so the selector belongs to this controller class alone.
  kvxRegisterSelector("kvxBaseSetViewController", "setNMsgType:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxBaseSetViewController&>(self).setNMsgType(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterClass("kvxUIBaseSetView", "KVXUIBaseView", [] { return std::make_shared<kvxUIBaseSetView>(); });
  kvxRegisterClass("kvxHQSetView", "kvxUIBaseSetView", [] { return std::make_shared<kvxHQSetView>(); });
  kvxRegisterClass("kvxKLineSetView", "kvxUIBaseSetView", [] { return std::make_shared<kvxKLineSetView>(); });
  kvxRegisterClass("kvxSystemSettingView", "kvxUIBaseSetView", [] { return std::make_shared<kvxSystemSettingView>(); });
  kvxRegisterClass("kvxServerSettingView", "kvxUIBaseSetView", [] { return std::make_shared<kvxServerSettingView>(); });
  // Uses create and not make_shared, because create also puts the view on the trade channel;
  // otherwise it would not hear the server's answers.
  kvxRegisterClass("kvxSendToFriendView", "kvxUIBaseSetView", [] { return kvxSendToFriendView::create(); });
  kvxRegisterCheckServerListView();
  kvxRegisterClass("kvxUIAddOrDelectServerViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIAddOrDelectServerViewController>(); });
  kvxRegisterClass("kvxTZKDSettingViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxTZKDSettingViewController>(); });
}
