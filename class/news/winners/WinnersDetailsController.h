#pragma once
// One stock of the dragon-tiger list for one list date: under the module's bar, titled
// "name(code)", the stock's trade details of the day (CJMXController) and the date wheel
// they share (the list form of DateSelectView): the details ask for the wheel with their
// listing days and get every confirmed day back. The trade statistics tab, the tab bar
// and the "查看详情" bar come with the statistics screen.
//
// Every appearance builds the page anew with the current date, name and code, so a return
// from a screen it opened starts the details afresh. The host delegate is not owned; it is
// handed to the details.
//
//   auto detail = WinnersDetailsController::shareVCWithZRLDelegate(host);
//   detail->setStockName("海岳银行");
//   detail->setStockWinCode("600001.SH");
//   detail->setDateStr("2017-03-22");
//   nav->pushViewController(detail, true);
#include <memory>
#include <string>

#include "CJMXController.h"
#include "DateSelectView.h"
#include "ZRLDelegate.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class WinnersDetailsController : public ui::ViewController, public DateSelectViewDelegate, public CJMXControllerDelegate {
 public:
  std::string className() const override { return "WinnersDetailsController"; }
  static std::shared_ptr<WinnersDetailsController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);

  const std::string& stockName() const { return stockName_; }
  void setStockName(std::string v) { stockName_ = std::move(v); }
  const std::string& stockWinCode() const { return stockWinCode_; }
  void setStockWinCode(std::string v) { stockWinCode_ = std::move(v); }
  const std::string& dateStr() const { return dateStr_; }
  void setDateStr(std::string v) { dateStr_ = std::move(v); }
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }

  void ConfirmSelect(const std::string& date) override;
  void CJMX_DateClick() override;
  void CJMX_SetTitle(const std::string& name) override;
  void back(ui::Control& sender);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // The current build (nullptr before the first appearance).
  const std::shared_ptr<CJMXController>& cjmx() const { return cjmx_; }
  DateSelectView* dateSelectView() const { return dateSelectView_.get(); }
  ui::Label* titleLabel() const { return titleLabel_.get(); }

 private:
  void build();
  std::string titleText() const;

  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  std::string stockName_, stockWinCode_, dateStr_;
  std::shared_ptr<CJMXController> cjmx_;
  std::shared_ptr<DateSelectView> dateSelectView_;
  std::shared_ptr<ui::Label> titleLabel_;
};
