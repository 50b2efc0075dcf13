#pragma once
// The brokerage's reverse-repo trade screen: the trade home's shape with one tab, the
// ordinary order form in its reverse-repo mode (function number 13311). Its title is
// "逆回购" and the user line the trade home saved; it has no logout button and no swipes;
// a hidden tab bar still lets OnRequestData show and refresh the form. Main queue only.
//
//   auto vc = kvxMakeScreen("PLWAStockTradeViewController");
//   kvxSetScreenMsgType(vc, 13311);
//   kvxTell(vc, "setBHiddenTagView:", {ns::Value(true)});
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXTagView.h"
#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"

class PLWAStockTradeViewController : public KVXUIBaseViewController,
                                     public kvxTagViewDelegate,
                                     public kvxBaseTradeViewDelegate {
 public:
  static constexpr int64_t kViewTagOffset = 30583;
  std::string className() const override { return "PLWAStockTradeViewController"; }
  ~PLWAStockTradeViewController() override;

  static std::vector<std::string> Tabs() { return {"卖出|13311|kvxStockBuySellViewNew"}; }
  // The title: the one given, else "逆回购" and the saved user line joined by the four
  // characters "\r\n" (the line may be empty).
  static std::string TitleText(const std::string& title, const std::string& userLine);

  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  void OnRequestData(int64_t msg);
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  void setNFuctionID(int64_t n) { nFuctionID = n; }

  std::string nsStockCode, nsPlistName = "kvxStockTradeTagSetting";
  bool bHiddenTagView = false;
  int64_t nFuctionID = 0;
  std::shared_ptr<KVXTagView> kvxTagView;
  std::vector<std::shared_ptr<ui::View>> ayViews;
  std::shared_ptr<ui::View> pLine;
  int64_t nCurrentIndex = 0;
  std::vector<std::string> ayData;

 private:
  void tellShown(ui::View& view);
  void tellRequest(ui::View& view, bool request);
  void loadWebTab(ui::View& view, const std::string& entry);
  std::shared_ptr<ui::Button> tabButton_;  // the tapped button while the tab bar is hidden
};

void kvxRegisterBrokerageTradeScreen();
