#include "kvxUIFuctionListViewController.h"

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "ui/ViewController.h"

namespace {
constexpr int32_t kTitleType = 257;
}

void kvxUIFuctionListViewController::SetTitle(const std::string& title) { setTitle(title); }

void kvxUIFuctionListViewController::setProfileName(const std::string& name) {
  if (name.empty() || name == nsProfileName) return;
  nsProfileName = name;
  if (pMenuView) {
    pMenuView->setPlistfile(nsProfileName, "KVXTradeGrid");
    reloadListTheme();
  }
}

void kvxUIFuctionListViewController::LoadLayoutView() {
  // A tab's root list has nothing to go back to: no back arrow then.
  auto* nav = navigationController();
  const bool root = nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this;
  onSetKvxTitleView(nsTitle(), root ? (kTitleType & ~0xF) : kTitleType);
  if (!pMenuView) {
    pMenuView = kvxUITableListView::initWithFrame(cg::Rect());
    if (!nsProfileName.empty()) pMenuView->setPlistfile(nsProfileName, "KVXTradeGrid");
    pMenuView->kvxdelegate = std::static_pointer_cast<ns::Object>(shared_from_this());
    pMenuView->bExpandALL = true;
    pMenuView->isMarketMenu = nFixBackColor != 0;
    kvxBaseView()->addSubview(pMenuView);
  }
  layoutList();
  pMenuView->reloadData();
  reloadListTheme();
}

void kvxUIFuctionListViewController::layoutList() {
  if (!pMenuView) return;
  cg::Rect b = kvxBaseView()->bounds();
  double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : b.origin.y;
  pMenuView->setFrame(cg::Rect(b.origin.x, top, b.size.width, std::max(0.0, b.maxY() - top)));
}

void kvxUIFuctionListViewController::viewDidLayoutSubviews() {
  KVXUIBaseViewController::viewDidLayoutSubviews();
  layoutList();
}

void kvxUIFuctionListViewController::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  reloadListTheme();
}

void kvxUIFuctionListViewController::reloadListTheme() {
  if (!pMenuView) return;
  cg::Color back = nFixBackColor ? kvxThemeBackgroundColorHQ() : kvxThemeBackgroundColor();
  pMenuView->setBackgroundColor(back);
  if (pMenuView->tableview) {
    pMenuView->tableview->setBackgroundColor(back);
    pMenuView->tableview->setFrame(pMenuView->bounds());
  }
  pMenuView->setTableCornerRadius(0);
  pMenuView->reloadData();
}

std::optional<bool> kvxUIFuctionListViewController::kvxUITableListView_withMsgType(
    kvxUITableListView& list, int64_t type, const std::optional<std::string>& value) {
  if (&list != pMenuView.get()) return true;
  switch (type) {
    case 1234: {
      auto fields = ns::componentsSeparatedByString(value.value_or(""), "|");
      std::string title = kDefaultSubTitle, profile;
      if (value && fields.size() >= 2) {
        title = fields[1];
        if (fields.size() >= 4) profile = fields[3];
      }
      auto sub = std::make_shared<kvxUIFuctionListViewController>();
      sub->nFixBackColor = nFixBackColor;
      sub->setProfileName(profile);
      sub->SetTitle(title);
      if (auto nav = kvxCurrentNavController()) nav->pushViewController(sub, true);
      return true;
    }
    case 5811:
    case 10314:
      showMessageBox("您确定要重新激活吗?", 3, kvxReactivateBoxTag,
                     std::dynamic_pointer_cast<KVXUIMessageBoxDelegate>(shared_from_this()), std::string("重新激活确认"));
      return true;
    default:
      KVXUIBaseVCMsg::OnMsg(type, ns::Value(0), ns::Value(0));
      return true;
  }
}

void kvxUIFuctionListViewController::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() == kvxReactivateBoxTag && index == 0) KVXUIBaseVCMsg::OnMsg(5811, ns::Value(), ns::Value());
}

void kvxRegisterFuctionListViewController() {
  kvxRegisterClass("kvxUIFuctionListViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIFuctionListViewController>(); });
  kvxRegisterSelector("kvxUIFuctionListViewController", "setProfileName:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIFuctionListViewController&>(self).setProfileName(a.empty() ? std::string() : a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxUIFuctionListViewController", "SetTitle:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<kvxUIFuctionListViewController&>(self).SetTitle(a[0].stringValue());
    return ns::Value();
  });
}
