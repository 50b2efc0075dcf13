#pragma once
// The trade home: a tab bar under the title and one view per tab (order forms, query and
// withdraw pages), created by class name from the kind's settings list or the built-in
// one, exactly one shown. Tapping, swiping or sliding shows another tab and tells the
// views by name ("onSetViewRequest:", "setStockCode:Request:", "setWTAccount:andAccountType:",
// "setStockCode:"); it sends no request of its own. The title carries the login's user line.
// Main queue only.
//
//   auto vc = std::make_shared<kvxStockTradeViewController>();
//   vc->setNStockTradeVCType(0);
//   vc->setNsPlistName("kvxStockTradeTagSetting");
//   vc->setNMsgType(12310);              // the buy tab is shown
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXTagView.h"
#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"

class kvxStockTradeViewController : public KVXUIBaseViewController,
                                    public kvxTagViewDelegate,
                                    public kvxBaseTradeViewDelegate {
 public:
  static constexpr int64_t kViewTagOffset = 30583, kPlaceholderTagOffset = 26232;
  std::string className() const override { return "kvxStockTradeViewController"; }
  ~kvxStockTradeViewController() override;

  // The built-in tab lists.
  static std::vector<std::string> OrdinaryTabs();
  static std::vector<std::string> CreditTabs();
  // The swap partner of a credit or NEEQ function number (nullopt outside the table).
  static std::optional<int64_t> SwapPartner(int64_t n);
  // The title with the user line joined by the four characters "\r\n".
  static std::string TitleWithUser(const std::string& title, const std::string& userLine);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;

  void setNFuctionID(int64_t n) { nFuctionID_ = n; }
  void setFuctionID(const std::string& n);
  int64_t nFuctionID() const { return nFuctionID_.value_or(nMsgType()); }
  void setStockCode(const std::string& code) { nsStockCode = code; }

  void OnRequestData(int64_t msg);
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  using kvxBaseTradeViewDelegate::kvxOnSwipe;
  void kvxOnSwipe(int64_t direction, ui::View& view);
  void showWithAnimation(ui::View* oldView, ui::View* newView, int64_t direction, int64_t index);
  bool ShowTitleRightButton() const { return bShowLogout_; }
  void OnRightItem();
  void kvxLoginStateChanged(const std::string& text);

  std::string nsStockCode, nsPlistName = "kvxStockTradeTagSetting";
  bool bHiddenTagView = false;
  int64_t nStockTradeVCType = 0;
  std::shared_ptr<KVXTagView> kvxTagView;
  std::vector<std::shared_ptr<ui::View>> ayViews;
  std::shared_ptr<ui::View> pLine;
  int64_t nCurrentIndex = 0;
  bool bFirstLoad = true;
  std::vector<std::string> ayData;
  bool bNeedUse = false;

 private:
  void tellShown(ui::View& view);
  void tellRequest(ui::View& view, bool request);
  void loadWebTab(ui::View& view, const std::string& entry, bool selected, bool reselect);
  bool isSwapForm(const ui::View& view) const;
  std::string entryFor(const ui::View& view) const;
  std::optional<int64_t> nFuctionID_;
  bool bShowLogout_ = true;
  bool observing_ = false;
};

void kvxRegisterTradeHomeScreens();
