#pragma once
// The options home: a row of pages (trade, query, quotes, option watch list, or what the
// configuration "kvxGGQQQuoteTagSetting" names) above a tag bar along the bottom edge,
// switched by tap or swipe. Pages 17602-17998 open only with the options login (mask 64);
// a refused tap asks for the login and keeps the page on screen, and the login replays the
// page through the router, which selects it here (OnRequestData). While the T-shaped board
// is on screen the title bar shows the underlying picker, fed by 20410 and refreshed with
// the quote channel; title buttons open the contract search (12035), the option watch-list
// editor (10110) and the risk-reminder pages (3102).
//
// Main thread only; answers and notifications reach it there.
//
//   auto home = std::make_shared<kvxOptionMainViewController>();
//   home->nsPlistName = "kvxGGQQQuoteTagSetting";
//   home->setTitle("个股期权");
//   nav->pushViewController(home, true);
//   home->OnRequestData(17603);            // the router's number while the home is on top
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXTagView.h"
#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"
#include "kvxHTTPWebView.h"
#include "kvxHqBaseView.h"
#include "kvxOptionTTypeTitle.h"
#include "kvxPopMenuListView.h"
#include "kvxSocketDataDelegate.h"

class kvxOptionMainViewController : public KVXUIBaseViewController,
                                    public kvxTagViewDelegate,
                                    public kvxHTTPWebViewDelegate,
                                    public kvxHqBaseViewDelegate,
                                    public kvxOptionTTypeTitleDelegate,
                                    public kvxSocketDataDelegate,
                                    public kvxPopMenuListViewDelegate,
                                    public kvxBaseTradeViewDelegate {
 public:
  static constexpr int64_t kViewTagOffset = 30583, kPlaceholderTagOffset = 26232;
  // The T-shaped board's page (12032 + 30583).
  static constexpr int64_t kBoardTag = 42615;
  static constexpr int64_t kRiskMenuTag = 17668;

  std::string className() const override { return "kvxOptionMainViewController"; }
  ~kvxOptionMainViewController() override;

  // The built-in pages when the configuration names none.
  static std::vector<std::string> DefaultItems();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void LoadLayoutView() override;
  void setTitle(const std::string& title) override;

  std::optional<bool> kvxTagView_willSelectOnClick(KVXTagView& bar, ui::Button* button, int64_t current) override;
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  void OnRequestData(int64_t pageId);
  using kvxBaseTradeViewDelegate::kvxOnSwipe;
  std::optional<bool> kvxOnSwipe(ui::GestureRecognizer& recogniser, ui::View& view) override;
  std::optional<bool> kvxOnSwipe_andView(ui::SwipeGestureRecognizer& recogniser, kvxHTTPWebView& view) override;
  void kvxOnSwipeDirection(unsigned direction, ui::View& view);
  void showWithAnimation(ui::View* oldView, ui::View* newView, unsigned direction, int64_t index);

  void OnRequestTTypeData(bool refresh);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  std::optional<bool> kvxOptionTTypeTitle_didSelectWithData(kvxOptionTTypeTitle& picker,
                                                            const ns::Dictionary& entry) override;
  void kvxSetOptionHQListStockCode();

  void OnShowMessage();
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  void GetMessage();
  void OnBtnSearch();
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnEditGGQQUserStock();
  void OnRightItem();

  // The page on screen (nullptr when none).
  ui::View* currentPage() const;
  bool boardIsCurrent() const;

  bool bStopHqRequest = false;
  std::string nsPlistName = "kvxGGQQQuoteTagSetting";
  std::shared_ptr<KVXTagView> kvxTagView;
  std::vector<std::shared_ptr<ui::View>> ayViews;
  std::vector<std::string> ayData;
  std::shared_ptr<ui::View> pLine;
  std::shared_ptr<kvxOptionTTypeTitle> titleView;
  int64_t nCurrentIndex = 0;
  double fTagHeight = 30;
  std::shared_ptr<ui::Button> btnEditUserStock, btnMessage;
  bool bHiddenLeftIcon = false;

 private:
  std::string entryFor(const ui::View& view) const;
  std::string httpKeyFor(const ui::View& view) const;
  void applyTitleText();
  void loadWebPage(ui::View& view, const std::string& key, const std::string& script);
  void showPage(ui::View& view, bool request);
  bool observing_ = false;
  // A page asked for before the tag bar was made: selected once it is.
  int64_t pendingPage_ = 0;
};

void kvxRegisterOptionHome();
