/*
 * Shows orders in a web page and keeps that page in step with the theme. The theme observer, added
 * before the base class loads its view, and the registered selector both end in kvxRefreshData,
 * which reloads the page once pWebView exists. The 3302 button leaves for another screen number;
 * other buttons go to the base class.
 */
#include "kvxWebTradeWithDrawViewController.h"

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "kvxThemeIndex.h"

kvxWebTradeWithDrawViewController::~kvxWebTradeWithDrawViewController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// The two rules form a chain: 12340 leads to 12341, and a screen running as 12341 leads on to
// 12383.
int64_t kvxWebTradeWithDrawViewController::HistoryMessageOf(int64_t msg) {
  if (msg == 3805 || msg == 12340) return 12341;
  if (msg == 3823 || msg == 12341) return 12383;
  return 0;
}

void kvxWebTradeWithDrawViewController::viewDidLoad() {
  std::weak_ptr<ns::Object> weak = weak_from_this();
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [weak](const ns::Notification&) {
        // The block holds a weak pointer, so the observer does not keep the screen alive.
        if (auto self = std::dynamic_pointer_cast<kvxWebTradeWithDrawViewController>(weak.lock())) self->kvxRefreshData();
      },
      KVXNotifi_ChangeTheme);
  kvxWebViewController::viewDidLoad();
}

void kvxWebTradeWithDrawViewController::LoadLayoutView() {
  kvxWebViewController::LoadLayoutView();
  if (auto title = kvxTitleView(); title && title->fourthBtn()) {
    auto& b = *title->fourthBtn();
    b.setBackgroundImage(nullptr, ui::ControlStateNormal);
    b.setImage(nullptr, ui::ControlStateNormal);
    if (auto* l = b.titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 13));
    b.setHidden(true);
  }
}

void kvxWebTradeWithDrawViewController::OnToolbarMenuClick(ui::Button& button) {
  if (button.tag() == 3302) {
    // With no target the tap is still used up here and does not reach the base class.
    if (int64_t target = HistoryMessageOf(nMsgType())) KVXUIBaseVCMsg::OnMsg(target, ns::Value(), ns::Value());
    return;
  }
  kvxWebViewController::OnToolbarMenuClick(button);
}

void kvxWebTradeWithDrawViewController::kvxRefreshData() {
  if (pWebView) pWebView->RefreshWebView(-1);
}

void kvxRegisterWebTradeWithDrawScreen() {
  const char* cls = "kvxWebTradeWithDrawViewController";
  kvxRegisterClass(cls, "kvxWebViewController", [] { return std::make_shared<kvxWebTradeWithDrawViewController>(); });
  kvxRegisterWebScreenSelectors(cls);
  kvxRegisterSelector(cls, "kvxRefreshData", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxWebTradeWithDrawViewController&>(o).kvxRefreshData();
    return ns::Value();
  });
}
