#pragma once
// The trade tab: the web page screen showing the local trade home page ("/jy/jy_index.html")
// and, through a two-segment switch in the title bar, the credit home page
// ("/jy/rr_index.html"); it follows the login state and the push-message badge. Its switch
// is styled by the "kvxQuoteTagSetting" settings. Main queue only.
//
//   auto trade = std::make_shared<kvxTradeMainViewController>();
//   trade->nTitleType = 258;
//   trade->nHasToolbar = 0;
#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "kvxUINewTitleView.h"
#include "kvxWebViewController.h"

class kvxTradeMainViewController : public kvxWebViewController, public kvxUINewTitleViewDelegate {
 public:
  ~kvxTradeMainViewController() override;
  std::string className() const override { return "kvxTradeMainViewController"; }

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void kvxNewTitleClick(kvxUINewTitleView& bar, int32_t functionId, const std::string& params) override;
  void kvxWebViewCanGoBack(kvxHTTPWebView& view) override;
  // The page view can go back: the back button shows (true), else false.
  bool canGoBackShown(kvxHTTPWebView& view);
  // "<mask>|<state>": an odd mask logged out hides the fourth button.
  void kvxLoginStateChanged(const ns::Notification& n);
  // The logo by the application badge.
  void GetMessage();
  void OnRightItem(ui::Button& sender);
  void OnChangeTheme();

  std::shared_ptr<ui::View> pLeftView;
  std::shared_ptr<kvxUINewTitleView> pTitleSwitch;

 private:
  void styleSwitch(const ns::Dictionary& settings);
  void runGoBack();
};

// The home tab page whose title bar fades in as its page scrolls (transparent at the top,
// opaque from 102 points).
class kvxHomePageViewController : public kvxWebViewController, public ui::ScrollViewDelegate {
 public:
  std::string className() const override { return "kvxHomePageViewController"; }
  void LoadLayoutView() override;
  void scrollViewDidScroll(ui::ScrollView& view) override;
  void setTitleViewAlpaWithOffsetY(double y);
  std::shared_ptr<ui::Button> btnTheme;
};

// Registers "kvxHomePageViewController".
void kvxRegisterHomePageScreen();
// Registers "kvxTradeMainViewController": from then on the tab bar's trade tab (65540) is
// this web screen instead of the native trade function list, so only an application whose
// site carries the trade home pages calls it.
void kvxRegisterTradeMainScreen();
