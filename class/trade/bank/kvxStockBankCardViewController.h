#pragma once
// The screens of the bank-securities transfer form:
//   kvxStockBankCardViewController   a tag bar with one view per operation (transfer forms,
//                                    the transfer history list, web pages), by the account
//                                    class's settings file or the built-in tabs; the title
//                                    bar's "转账流水" opens the history (12363, credit 15202);
//   kvxUIDFCGBankDealerViewController one multi-bank form with "确定|6801" and "取消|3599"
//                                    unless the setting "ShowbottomTool" is off;
//   kvxUIBankDealerViewController    one form without a tool bar (no route of its own).
// The router opens them by class name. Main queue only; the slide between tabs runs on the
// dispatch clock.
//
//   auto vc = kvxMakeScreen("kvxStockBankCardViewController");
//   kvxSetScreenMsgType(vc, 12331);     // securities to bank selected
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXTagView.h"
#include "KVXUIBaseViewController.h"
#include "kvxBankDealerView.h"

class kvxStockBankCardViewController : public KVXUIBaseViewController,
                                       public kvxTagViewDelegate,
                                       public kvxBaseTradeViewDelegate,
                                       public kvxBankCardDelegate {
 public:
  static constexpr int64_t kViewTagOffset = 30583;
  std::string className() const override { return "kvxStockBankCardViewController"; }
  ~kvxStockBankCardViewController() override;

  // The settings file and built-in tabs of a message number's account class.
  static std::string SettingsFileOf(int64_t msg);
  static std::vector<std::string> BuiltInTabsOf(int64_t msg);
  // The history's message number: 15202 for the credit class, else 12363.
  static int64_t HistoryMsgOf(int64_t msg);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnToolbarMenuTag(int64_t tag);
  void kvxTagView_OnButtonClick(KVXTagView& bar, ui::Button* button, int64_t index) override;
  void OnRequestData(int64_t msg);
  using kvxBaseTradeViewDelegate::kvxOnSwipe;
  void kvxOnSwipe(int64_t direction, ui::View& view);
  void showWithAnimation(ui::View* oldView, ui::View* newView, int64_t direction, int64_t index);

  std::vector<std::string> ayData;
  std::vector<std::shared_ptr<ui::View>> ayViews;
  std::shared_ptr<KVXTagView> kvxTagView;
  std::shared_ptr<ui::View> pLine;
  int64_t nCurrentIndex = 0;

 private:
  void tellShown(ui::View& view);
};

// One transfer form under the title bar; the base of the multi-bank screen.
class kvxUIBankDealerViewController : public KVXUIBaseViewController, public kvxBaseTradeViewDelegate {
 public:
  std::string className() const override { return "kvxUIBankDealerViewController"; }
  ~kvxUIBankDealerViewController() override;
  // The default title of a message number (after the strings table's).
  static std::string DefaultTitleOf(int64_t msg);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  std::shared_ptr<kvxBankDealerView> pBankDealerView;

 protected:
  virtual std::string DefaultTitle() const { return DefaultTitleOf(nMsgType()); }
  virtual std::shared_ptr<kvxBankDealerView> MakeForm() { return kvxBankDealerView::make(); }
  // The entries of the bottom bar; none here.
  virtual std::vector<std::string> ToolEntries() const { return {}; }
};

class kvxUIDFCGBankDealerViewController : public kvxUIBankDealerViewController {
 public:
  std::string className() const override { return "kvxUIDFCGBankDealerViewController"; }
  static std::string DefaultTitleOf(int64_t msg);

 protected:
  std::string DefaultTitle() const override { return DefaultTitleOf(nMsgType()); }
  std::shared_ptr<kvxBankDealerView> MakeForm() override { return kvxDFCGBankDealerView::make(); }
  std::vector<std::string> ToolEntries() const override;
};

// The screens and the form classes by name (the tabs make their views by class name).
void kvxRegisterTradeBankScreens();
// The form's operations by name, for the hosts that tell a form of a subclass.
void kvxRegisterBankDealerViewSelectors(const char* cls);
