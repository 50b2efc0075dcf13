#pragma once
// The quote tab ("行情"): hosts the full-size pages the quote tag setting names (market
// section pages, the watch-list page, web pages), made by class name and switched by the
// title: a search bar with the logo, a two-way switch over the first two pages, or the plain
// title. Turns the pages' requests on for the visible one and off for the rest as the screen
// appears and leaves, and opens search (12057), the watch-list editor (3303), the contact
// page (5813) and the theme switch (3315) from its title.
//
// Setting "kvxQuoteTagSetting+<skin>" (skin above 0), else "kvxQuoteTagSetting"; entries
// "name|message number|class[|page key[|tag width]]", the page tagged number + 0x7777.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxUINewTitleView.h"
#include "ui/Controls.h"

class KVXIndexViewController : public KVXUIBaseViewController,
                               public kvxUINewTitleViewDelegate,
                               public kvxHqBaseViewDelegate {
 public:
  static constexpr int64_t kPageTagBase = 30583;
  static constexpr const char* kWatchListClass = "kvxUserInfoViewNew";
  KVXIndexViewController();
  ~KVXIndexViewController() override;
  std::string className() const override { return "KVXIndexViewController"; }

  // The page entries of a setting; the four defaults when it has none.
  static std::vector<std::string> pageEntries(const ns::Dictionary& setting);
  ns::Dictionary loadSetting() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void LoadLayoutView() override;
  void GetMessage();
  void OnSearchStockCode();
  void OnEditBtn();
  void OnLeftItem();
  void OnContactUS(ui::Button&) override { OnLeftItem(); }
  void OnExchangeTheme(ui::Button& button);
  void kvxNewTitleClick(kvxUINewTitleView& bar, int32_t functionId, const std::string& params) override;
  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override;
  // Shows page i, hides the others; requests follow.
  void showPage(size_t index);

  int nHasToolbar = 1;
  int64_t nNewTitle = 0;
  int64_t nTitleType = 258;
  int bFirst = 0;
  int64_t nSelected = 0;
  std::string nsConfigFileName = "kvxQuoteTagSetting";
  std::shared_ptr<ui::Button> pBtnEditor, pLeftButton, pSearchButton, btnTheme;
  std::shared_ptr<ui::View> pTitleBackView, pLeftView;
  std::shared_ptr<ui::Label> pLabel;
  std::shared_ptr<kvxUINewTitleView> pTitleSwitch;
  std::vector<std::shared_ptr<ui::View>> ayTableViews;

 private:
  void layoutSearchTitle(const cg::Rect& title);
  void layoutSwitchTitle(const cg::Rect& title, const ns::Dictionary& setting, const std::vector<std::string>& entries,
                         bool editInTitle);
  void fadeEditButton(const ui::View& page);
  void tellRequest(ui::View& page, bool on);
  void askPage(ui::View& page);
  bool observing_ = false;
  // The pages were switched off while the screen was away (or made before it was ever
  // shown): its next appearance asks the visible one at once.
  bool pagesOff_ = false;
};

// Registers the quote home's screen and market page by name (the tab bar and the router
// make them so).
void kvxRegisterQuoteHomeScreens();
