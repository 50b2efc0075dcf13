#pragma once
// The mine tab ("我的"): the local page "/mall/project/views/index.html" under a title bar
// whose right button opens the settings page. With the multi-account option on, the title
// bar shows the current ordinary trade account (masked name over masked fund account) and a
// tap on it opens a chooser: switch to another saved ordinary account, or log in again.
// Main queue only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxWebViewController.h"

inline constexpr int64_t kvxMineTapAreaTag = 4386, kvxMineArrowTag = 4387, kvxMineChooserTag = 30840;

class kvxMineViewController : public kvxWebViewController {
 public:
  std::string className() const override { return "kvxMineViewController"; }
  ~kvxMineViewController() override;
  // As the application's tab page builder makes it: title type 258, the account header when
  // the option is on, no tool bar, the mine page of the local server.
  static std::shared_ptr<kvxMineViewController> makeTabRoot();

  int64_t nHeaderType = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  void CreateUserSelectInfo();
  void kvxLoginStateChanged(const ns::Value& object);
  void registerSuccess();
  void OnUserInfoSelect();
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;
  void CloseUserInfoSelect();
  void OnContactUS(ui::Button& button) override;
  void OnReturnBack() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnSetting();
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;
  // The chooser's rows: one per saved ordinary login, then the relogin row.
  static std::vector<std::string> chooserRows();
  // The header text of the current ordinary login ("" when logged out).
  static std::string headerText();
};

void kvxRegisterMineViewController();
// The web screens by name; the application's tab page builder makes the mine tab's root by
// its name.
void kvxRegisterWebScreens();
