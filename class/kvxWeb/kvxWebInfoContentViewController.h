#pragma once
// The information page screen (router 10048, 10061 and trade-action links with a page
// address): a web page screen whose title buttons are chosen by page parameters (a button
// type, a target address or a page script, a text or image), with an optional date-range
// bar over the page (three range tags, begin and end dates on a picker in UTC+8, a confirm
// button that hands the range to the page), a text-size panel whose choice is kept in the
// page store and replayed, and a title that carries the trade account of the page's login
// kind. The router sets it up by name (see kvxRegisterWebInfoScreens). Main queue only.
//
// Promises: scripts and links that are missing or empty are skipped; without a web view
// nothing runs in a page; the screen observes notifications only while it lives.
//
//   auto info = std::make_shared<kvxWebInfoContentViewController>();
//   info->dictWebParams = {{"datetype", "1"}, {"secondtext", "说明"}};
//   info->nSecondType = 99;
//   info->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/web/history.htm"));
//   nav->pushViewController(info, true);   // first load: "...?begindate=..&enddate=.."
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "KVXTagView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Value.h"
#include "kvxWebViewController.h"
#include "ui/Controls.h"
#include "ui/Picker.h"

class KVXUIBaseTitleView;

// The title buttons shared by the information screen and the brokerage page screen.
struct kvxWebTitleButtonRules {
  // The brokerage screen's set: types 0 to 17, 98, 99 (17 a close image, no 100).
  bool brokerage = false;
};
// Dresses one title button by type (the right button is the title view's fourthBtn).
void kvxWebDressTitleButton(KVXUIBaseTitleView& title, ui::Button& button, int64_t type, bool left, int64_t secondType,
                            const ns::Dictionary& params, const kvxWebTitleButtonRules& rules);
// The 99-type width rules after dressing.
void kvxWebApplyWidthRules(KVXUIBaseTitleView& title, int64_t firstType, int64_t secondType);
// A page parameter looked up without regard to case, as text ("" when missing).
std::string kvxWebParam(const ns::Dictionary& params, const std::string& key);
// Exact-key look-up, as text.
std::string kvxWebParamExact(const ns::Dictionary& params, const std::string& key);
// The text-size script of a command number (75 to 125, else 100), URL-encoded.
std::string kvxWebTextSizeScript(int64_t percent);
// The saved text-size script (page-store file "kvxFontSize"), or "".
std::string kvxWebSavedTextSizeScript();
// A link of a title button: "http://action:" -> 3100, "http://tradeaction:" -> 3102, any
// other address -> 3100 "10061/?type=9&&fullscreen=1&&url=<address>". Whether it was one of
// the two action prefixes.
bool kvxWebFollowButtonLink(const std::string& address, const ns::Value& sender);
// The title's right button (its fourthBtn) calls the screen's OnToolbarMenuClick, and only that.
void kvxWebRouteRightButton(KVXUIBaseTitleView& title, kvxWebViewController& screen);
// A tool-bar press: the right title button's tag runs rightAction, any other tag goes to the router.
void kvxWebToolbarClick(ui::Button& button, const std::function<void()>& rightAction);
// The right title button's action: type 1 toggles the text-size panel (showMore), 6 opens the
// second address in the tab bar's right-hand pane, 16 clears the page's key; otherwise the page
// function "secondjsfuncname" or the link "secondurl" (sent from the screen when it has a parent).
void kvxWebDealRightButton(kvxWebViewController& screen, int64_t secondType, const std::string& secondURL,
                           bool hasParent, const std::function<void()>& showMore);
// The text-size panel over the screen, its smallest size smallPercent; shown, it goes away instead.
void kvxWebToggleTextSizePanel(KVXUIBaseViewController& screen, int64_t smallPercent);
// A page's title arrived: the first one names the screen for the visit trace and counts the
// visit; with the text-size button (secondType 1) the saved text size goes to the page.
void kvxWebTitleArrived(kvxWebViewController& screen, kvxHTTPWebView& view, const std::string& title,
                        int64_t secondType);
// Back from a screen opened over a parent: the parent hears "OnDealReturn:" with the page
// parameters and is popped back to. False, doing nothing, without a parent.
bool kvxWebReturnToParent(const std::weak_ptr<ui::ViewController>& parentVC, const ns::Dictionary& params);

class kvxWebInfoContentViewController : public kvxWebViewController,
                                        public kvxTagViewDelegate,
                                        public KVXUIMessageBoxDelegate {
 public:
  kvxWebInfoContentViewController() = default;
  ~kvxWebInfoContentViewController() override;
  std::string className() const override { return "kvxWebInfoContentViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void LoadLayoutView() override;
  void DealTitleView();
  void DealNavButton(ui::Button& button, int64_t type, bool left);
  std::string getTitleText(const std::string& text);
  void kvxLoginStateChanged(const ns::Value& object);
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnBtnClickDeal();
  void OnReturnBack() override;
  void OnMore();
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  void RefreshData();
  void OnBtnClick(ui::Control& sender);
  void shouldDatePickerChanged(ui::DatePicker& picker);
  void SetDate(int64_t unused = 0);
  static std::string StringWithNSDate(double date, bool dashed);
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  std::optional<bool> kvxOnSwipe_andView(ui::SwipeGestureRecognizer& gesture, kvxHTTPWebView& view) override;
  // No bottom tool bar.
  void CreateToolBar() {}

  // The range tag's span and the picker's gap, in seconds.
  static double spanOfTag(int64_t tag);
  static double gapOfTag(int64_t tag);

  int64_t nFullScreen = 0, nFirstType = 0, nSecondType = 0;
  std::string nsCurrenctURL, nsFirstURL, nsSecondURL;
  std::weak_ptr<ui::ViewController> parentVC;
  bool bIncludeToday = false;
  std::shared_ptr<ui::View> pTopView;
  std::shared_ptr<ui::Button> pBtnBeginDate, pBtnEndDate, pBtnSearch, pAlphaView;
  std::shared_ptr<ui::Label> pLabelTxt;
  int64_t nCurrentTagIndex = 1;
  std::shared_ptr<ui::DatePicker> kvxDatePicker;
  double pBeginDate = 0, pEndDate = 0;
  std::shared_ptr<KVXTagView> kvxTagView;
  int64_t nShowDateSelect = 0;

 private:
  void observeLoginState();
  void showDates();
  void closeScreen(bool animated);
  bool loginObserved_ = false;
};

// Registers "kvxWebInfoContentViewController", "PLWAWebViewController" and "KvxViewController"
// with the operations the router tells them.
void kvxRegisterWebInfoScreens();
