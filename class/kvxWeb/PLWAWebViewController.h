#pragma once
// The brokerage's page screens. MyWebViewController is a web page screen with the
// navigation controller's swipe-back gesture (allowed only over a stack of two or more
// screens), the six tool-bar entries of page kind 8 on phones, a plain title rule and a
// back that only leaves; it hands a video-witness result to the page. It shares the
// framework web page screen's code, but by name it is a screen of its own (the router tells
// them apart). PLWAWebViewController (router 8805, titled by 8809) adds to it the title
// buttons of the information screen, title colours from page parameters, a hidden title bar,
// a pre-title close button that returns to a level of the navigation stack, pull-to-refresh
// and load-more calling page functions, a 5-second page refresh timer asked for by the page
// address ("iosRefresh=<function>") and titles shortened to six characters.
//
// Promises: main queue only; the refresh timer exists only while the screen is shown and is
// never doubled; the pull actions and the timer hold the screen weakly; a "close_url" level
// beyond the navigation stack does nothing; texts from outside reach page scripts only as
// string literals.
//
//   auto page = std::make_shared<PLWAWebViewController>();
//   page->dictWebParams = {{"pull_down_refresh", "1"}, {"pull_down_action", "reload"}};
//   page->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/web/plwa.htm?iosRefresh=loadData"));
//   nav->pushViewController(page, true);   // loadData() every 5 s while shown
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "KVXUIMessageBox.h"
#include "dispatch/Timer.h"
#include "kvxWebViewController.h"
#include "ui/Gesture.h"

class MyWebViewController : public kvxWebViewController, public ui::GestureRecognizerDelegate {
 public:
  MyWebViewController() = default;
  ~MyWebViewController() override;
  std::string className() const override { return "MyWebViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  void CreateToolBar();
  // The tool-bar entries of a page kind (kind 8 has six on phones).
  static std::vector<std::string> MyToolBarItems(int64_t webType, bool pad);
  void setWebURL(const std::string& url);
  // The video witness's result for the page: the object's "result" and "resultmsg".
  void vidioAlert(const ns::Value& object);
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override;
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;
  void kvxWebViewDidFinishLoad_fail(kvxHTTPWebView&, bool) override {}
  void OnReturnBack() override;

 protected:
  // The page view at frame: made the first time (dressed, then loaded with the address),
  // afterwards only moved there.
  void placePageView(const cg::Rect& frame, const std::function<void(kvxWebView&)>& dress);

 private:
  // The navigation controller's pop gesture on, with this screen deciding when it begins.
  void enableSwipeBack();
};

class PLWAWebViewController : public MyWebViewController, public KVXUIMessageBoxDelegate {
 public:
  PLWAWebViewController() = default;
  ~PLWAWebViewController() override;
  std::string className() const override { return "PLWAWebViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  void DealTitleView();
  void DealNavButton(ui::Button& button, int64_t type, bool left);
  void preTitleBtnAction();
  void OnMore();
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnBtnClickDeal();
  void OnReturnBack() override;
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  void kvxWebViewDidFinishLoad_fail(kvxHTTPWebView& view, bool failed) override;
  void webViewAddRefreshAction_tip(kvxHTTPWebView& view, const std::string& result) override;
  void webViewRefresh(const std::string& functionName);
  void createTimer();
  void webViewCannotGoBack();
  // The title as shown: one kTitleRoom points or wider in the system 14 font keeps the
  // characters that fit with "...".
  static constexpr double kTitleRoom = 200;
  static std::string shortTitle(const std::string& title);
  // The title text colour from "title_bg" and "title_cl" as "#RRGGBB".
  static std::string titleColorText(const ns::Dictionary& params);

  gcd::TimerSource timer;
  bool needTimer = false;
  int64_t nFullScreen = 0, nFirstType = 0, nSecondType = -1;
  std::string nsCurrenctURL, nsFirstURL, nsSecondURL;
  std::weak_ptr<ui::ViewController> parentVC;
  std::string close_url;
  // The title bar's pre-title button ("pre_title_type").
  std::shared_ptr<ui::Button> preTitleBtn;

 private:
  // Pops to the stack level: -1 one back, >= 0 to that index; others and levels past the
  // stack do nothing.
  void popToLevel(int64_t level, bool minusOneOnly);
  std::string pageAddress() const;
};
