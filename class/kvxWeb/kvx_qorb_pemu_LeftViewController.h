#pragma once
// A side panel of the main tab bar: a local page ("kvxurl_left_nologin" while logged out,
// "kvxurl_left_login" after a trade login, both from "kvxapphttp") over the side-menu
// container. One class for both sides; the page leaves room for the part of the main
// screen the container keeps visible (30 points beside the left panel, 270 beside the
// right). Screens opened from the panel go on the panel's own navigation, with the panel
// widened to the whole screen while they show. Reached by class name; main queue only.
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxWebView.h"

class kvx_qorb_pemu_LeftViewController : public KVXUIBaseViewController, public kvxHTTPWebViewDelegate {
 public:
  std::string className() const override { return "kvx_qorb_pemu_LeftViewController"; }
  ~kvx_qorb_pemu_LeftViewController() override;

  bool bLeftView = true;
  bool bShowed = false;
  std::shared_ptr<kvxWebView> webView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Portrait either way up on every device, unlike the tablet's landscape screens: the
  // panel is laid out for the phone's side menu. The per-orientation question and the
  // rotation's layout size are the base screen's.
  unsigned supportedInterfaceOrientations() const override {
    return ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown;
  }

  void LoadWebURL(const std::string& url);
  void kvxTradeLogIn();
  void kvxTradeLogOut();
  // The web view back to its first page.
  void returnRootWebView();
  void GetMessage();
  void RefreshWebView(int64_t n);
  void kvxScrollToTop();
  std::optional<uint64_t> kvxWebViewIsRoot(kvxHTTPWebView&) override { return 1; }
  // Dropped unless the container is closed or ignores touches.
  void kvxPushViewController(const ui::ViewControllerPtr& vc, bool animated);
  void OnReturnBack() override { OnReturnBack(true); }
  void OnReturnBack(bool animated);
  void OnWebReturnBack();

  // The one-time help picture for the screen's pixel size.
  static std::string helperPictureName();

  // The local address of a "kvxapphttp" page key; "" when the table has none.
  static std::string pageAddress(const std::string& key);

 private:
  void loadPage(const std::string& key);
  void restoreOffsets(bool animated);
};

void kvxRegisterSidePanelViewController();
