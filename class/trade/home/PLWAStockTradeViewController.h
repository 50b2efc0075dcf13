#pragma once
// The brokerage's trade screen for treasury reverse repo: the trade home's layout with one
// tab, the ordinary order form in its reverse-repo mode (function number 13311). The title
// carries "逆回购" and the saved user line; the tab bar is hidden on phones and swipes change
// nothing. Every appearance restarts the shown tab's requests; leaving stops them and asks the
// market-menu loader for the trade holdings again. Main queue only.
//
//   auto vc = std::make_shared<PLWAStockTradeViewController>();
//   vc->bHiddenTagView = true;
//   vc->setNMsgType(13311);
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

  // The one tab of the screen.
  static std::vector<std::string> Tabs() { return {"卖出|13311|kvxStockBuySellViewNew"}; }
  // "%@\r\n%@" of "逆回购" and the user line, joined by the four characters backslash r
  // backslash n (the title view splits them).
  static std::string Title(const std::string& userLine);

  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;

  void OnRequestData(int64_t msg);
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  // Tab switch to index as from a tap on a button of tag m.
  void switchTo(int64_t index, int64_t tag);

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
};

void kvxRegisterBrokerageTradeScreen();
