#pragma once
// The watch-list page: the watch-list table in its own-page mode under a title bar. With
// title type 1 the bar is the page's own: a logo on the left (with a dot while the badge
// counts messages), a search box that opens the stock search, and an edit button that opens
// the watch-list editor; any other type shows the framework bar with the page title.
// Quotes refresh by quote push while the page is visible. The app's tab bar profile makes
// it by name ("kvxUIUserStockViewController").
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "KVXUserStockTableView.h"
#include "foundation/NotificationCenter.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"

class kvxUIUserStockViewController : public KVXUIBaseViewController {
 public:
  kvxUIUserStockViewController();
  ~kvxUIUserStockViewController() override;
  std::string className() const override { return "kvxUIUserStockViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void LoadLayoutView() override;

  void OnSearchStockCode();
  void OnEditBtn();
  void OnLeftItem();
  void GetMessage(const ns::Notification& n);
  // The logo image for the application's badge number.
  static std::string logoImageName();

  std::shared_ptr<KVXUserStockTableView> userTableView;
  ui::ViewPtr pTitleBackView;
  ui::LabelPtr pLabel;
  std::shared_ptr<ui::TextField> pTextField;
  ui::ButtonPtr pSearchButton, pLeftButton, pBtnEditor;
  int32_t nTitleType = 1;
};

// A first start (no watch list ever stored) stores the settings' default list
// ("kvxDefaultUserStock", bare codes); a list the user emptied stays empty.
void kvxRestoreDefaultUserStockIfNeverSaved();
// Registers the page and the watch-list editor by name (idempotent).
void kvxRegisterUserStockScreens();
