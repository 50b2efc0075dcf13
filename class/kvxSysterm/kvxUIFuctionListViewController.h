#pragma once
// A function list screen: the list "KVXTradeGrid" of a named property-list profile shown in
// the menu tree list, each entry opened through the router. Type 1234 opens a sub-list (a
// new screen of this kind with the entry's profile), 5811 and 10314 ask "您确定要重新激活吗?"
// before the mobile-number log-out (5811). The router opens it for the trade menus and the
// tab bar treats a tab that shows it as a trade tab. Main queue only.
//
//   auto list = std::make_shared<kvxUIFuctionListViewController>();
//   list->setProfileName("kvxUIStockTradeListSetting");
//   list->SetTitle("交易");
//   nav->pushViewController(list, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseViewController.h"
#include "KVXUIMessageBox.h"
#include "kvxUITableListView.h"

// Tag of the re-activation box.
inline constexpr int64_t kvxReactivateBoxTag = 4369;

class kvxUIFuctionListViewController : public KVXUIBaseViewController,
                                       public kvxUITableListViewDelegate,
                                       public KVXUIMessageBoxDelegate {
 public:
  std::string className() const override { return "kvxUIFuctionListViewController"; }
  // The title of a sub-list whose entry names none.
  static constexpr const char* kDefaultSubTitle = "功能列表";

  int32_t nFixBackColor = 0;
  std::shared_ptr<kvxUITableListView> pMenuView;
  std::string nsProfileName;
  ns::Dictionary pDict;

  // Both may come after the screen was pushed (the router pushes it first, then tells it
  // its menu): a shown list then loads the new profile at once.
  void SetTitle(const std::string& title);
  void setProfileName(const std::string& name);

  void LoadLayoutView() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void reloadListTheme();

  std::optional<bool> kvxUITableListView_withMsgType(kvxUITableListView& list, int64_t type,
                                                     const std::optional<std::string>& value) override;
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;

 private:
  void layoutList();
};

// Registers the class, "setProfileName:" and "SetTitle:" (the router makes it by name).
void kvxRegisterFuctionListViewController();
