#pragma once
// One stock of the dragon-tiger list for one list date: under the module's bar, titled
// "name(code)", the tabs "成交明细" (the day's trade details, CJMXController) and "成交统计"
// (the statistics over a date range, CJTJController) as two pages side by side, selected by
// a tap on a title or by a swipe that settles on a page (the selected title "cc8b20", the
// underline moving in 0.1 s), and the bar "查看详情" that asks the host for the stock's quote
// page (type 1: "Name", "Code" the code without its market suffix, "StockType" the suffix;
// a code of three characters or fewer whole under both).
//
// The container owns the one date wheel (the list form of DateSelectView) that both tabs
// use: a tab asks for it with its own dates, and every confirmed day goes to the statistics
// tab first, then to the details tab; each takes it only when it asked. The details tab may
// supply the name once, when the opener gave none.
//
// Every appearance builds the page anew with the first tab selected and two new tabs that
// load with the current date, name and code, so a return from a screen it opened starts
// afresh. The host delegate is not owned; it is handed to both tabs.
//
//   auto detail = WinnersDetailsController::shareVCWithZRLDelegate(host);
//   detail->setStockName("海岳银行");
//   detail->setStockWinCode("600001.SH");
//   detail->setDateStr("2017-03-22");
//   nav->pushViewController(detail, true);
#include <memory>
#include <string>

#include "CJMXController.h"
#include "CJTJController.h"
#include "DateSelectView.h"
#include "ZRLWinnersList.h"
#include "ZUIScrollView.h"
#include "ui/ScrollView.h"

class WinnersDetailsController : public ZRLWinnersScreen,
                                 public DateSelectViewDelegate,
                                 public CJMXControllerDelegate,
                                 public CJTJControllerDelegate,
                                 public ui::ScrollViewDelegate {
 public:
  std::string className() const override { return "WinnersDetailsController"; }
  static std::shared_ptr<WinnersDetailsController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);

  const std::string& stockName() const { return stockName_; }
  void setStockName(std::string v) { stockName_ = std::move(v); }
  const std::string& stockWinCode() const { return stockWinCode_; }
  void setStockWinCode(std::string v) { stockWinCode_ = std::move(v); }
  const std::string& dateStr() const { return dateStr_; }
  void setDateStr(std::string v) { dateStr_ = std::move(v); }
  double left() const { return left_; }

  void ConfirmSelect(const std::string& date) override;
  void CJMX_DateClick() override;
  void CJMX_SetTitle(const std::string& name) override;
  void CJTJ_DateClick_start() override;
  void CJTJ_DateClick_end() override;
  void itemClick(ui::GestureRecognizer& g);
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void bottomClick(ui::GestureRecognizer& g);
  void back(ui::Control& sender);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The current build (nullptr before the first appearance).
  const std::shared_ptr<CJMXController>& cjmx() const { return cjmx_; }
  const std::shared_ptr<CJTJController>& cjtj() const { return cjtj_; }
  DateSelectView* dateSelectView() const { return dateSelectView_.get(); }
  ui::Label* titleLabel() const { return titleLabel_.get(); }
  ui::Label* cjmxLabel() const { return cjmxLabel_.get(); }
  ui::Label* cjtjLabel() const { return cjtjLabel_.get(); }
  ui::ImageView* lineImage() const { return lineImage_.get(); }
  ui::Label* ckxqLabel() const { return ckxqLabel_.get(); }
  ZUIScrollView* contentScroll() const { return contentScroll_.get(); }

 private:
  void build();
  std::string titleText() const;
  void moveLine(double x);

  std::string stockName_, stockWinCode_, dateStr_;
  double left_ = 0;
  std::shared_ptr<CJMXController> cjmx_;
  std::shared_ptr<CJTJController> cjtj_;
  std::shared_ptr<DateSelectView> dateSelectView_;
  std::shared_ptr<ui::Label> titleLabel_, cjmxLabel_, cjtjLabel_, ckxqLabel_;
  std::shared_ptr<ui::ImageView> lineImage_;
  std::shared_ptr<ZUIScrollView> contentScroll_;
  std::shared_ptr<ui::GestureRecognizerDelegate> tablePan_, pagesPan_;
};
