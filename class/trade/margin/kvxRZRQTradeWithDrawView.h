#pragma once
// The credit account's withdraw list and its screens:
//   kvxRZRQTradeWithDrawView         a credit query list whose "撤单" asks "确定要对该委托进行
//                                    撤单处理么?" (tag 4369) for the selected row and withdraws
//                                    it: 401 for the order lists (3934, 3972, 15120, 15121),
//                                    431 for the transfer lists, "CommBatchEntrustInfo"
//                                    ",account,order;" and "tokentype" "1". The row is taken
//                                    when the box opens; one confirmation sends one request;
//   kvxUIRZRQWithDrawViewController  hosts it (3931, 3934, 3941, 3948, 3972, 3975, 15121,
//                                    15123 to 15125);
//   kvxUIRZRQSearchViewController    one credit query list by number, its title and buttons
//                                    (3932 and 3933 turn into each other with "bGPAndZJ");
//   kvxUIRZRQBankDealerViewController the credit bank transfer form (default 3950).
// Main queue only.
//
//   auto vc = kvxMakeScreen("kvxUIRZRQWithDrawViewController");
//   kvxSetScreenMsgType(vc, 3972);
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "kvxStockBankCardViewController.h"
#include "kvxTradeListHostController.h"
#include "kvxTradeQueryVariants.h"

class kvxRZRQTradeWithDrawView : public kvxRZRQSearchView, public KVXUIMessageBoxDelegate {
 public:
  static constexpr int64_t kWithdrawBoxTag = 4369;
  std::string className() const override { return "kvxRZRQTradeWithDrawView"; }
  static std::shared_ptr<kvxRZRQTradeWithDrawView> make();
  // 401 for the order lists, 431 for the others.
  static std::string WithdrawFunctionOf(int64_t msg);

  void DealIndexData(kvxNewMSParse& answer) override;
  bool OnToolbarMenuClick(int64_t tag) override;
  void OnWithDraw();
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;

  struct Pending {
    std::string contact, account;
  };
  const std::optional<Pending>& pending() const { return pending_; }
  int32_t nContactIDIndex = -1;

 protected:
  kvxRZRQTradeWithDrawView() = default;
  std::string UnknownOperationText() const override;

 private:
  std::optional<Pending> pending_;
};

class kvxUIRZRQSearchViewController : public kvxTradeListHostController {
 public:
  std::string className() const override { return "kvxUIRZRQSearchViewController"; }
  static std::string TitleOf(int64_t msg);
  static std::vector<std::string> ToolEntriesOf(int64_t msg);
  std::vector<std::string> ToolEntries() const override { return ToolEntriesOf(nMsgType()); }
  std::string ScreenTitle() const override { return TitleOf(nMsgType()); }
  void OnToolbarMenuClick(ui::Button& button) override;
  std::shared_ptr<kvxTradeSearchView> pSearchView() const { return hostedList(); }

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override { return kvxRZRQSearchView::make(); }
};

class kvxUIRZRQWithDrawViewController : public kvxUIRZRQSearchViewController {
 public:
  std::string className() const override { return "kvxUIRZRQWithDrawViewController"; }
  std::vector<std::string> ToolEntries() const override;
  void OnToolbarMenuClick(ui::Button& button) override;
  std::shared_ptr<kvxRZRQTradeWithDrawView> pWithDrawView() const;

 protected:
  std::shared_ptr<kvxTradeSearchView> MakeList() override { return kvxRZRQTradeWithDrawView::make(); }
};

class kvxRZRQBankDealerView : public kvxBankDealerView {
 public:
  std::string className() const override { return "kvxRZRQBankDealerView"; }
  static std::shared_ptr<kvxRZRQBankDealerView> make();

 protected:
  kvxRZRQBankDealerView() { nMsgType = 3950; }
};

class kvxUIRZRQBankDealerViewController : public kvxUIBankDealerViewController {
 public:
  std::string className() const override { return "kvxUIRZRQBankDealerViewController"; }
  static std::string DefaultTitleOf(int64_t msg);
  // Opened without a number it serves the form's own, bank to securities.
  void viewDidLoad() override {
    if (nMsgType() == 0) setNMsgType(3950);
    kvxUIBankDealerViewController::viewDidLoad();
  }

 protected:
  std::string DefaultTitle() const override { return DefaultTitleOf(nMsgType()); }
  std::shared_ptr<kvxBankDealerView> MakeForm() override { return kvxRZRQBankDealerView::make(); }
  std::vector<std::string> ToolEntries() const override;
};

// The credit side screens and the password change, by class name.
void kvxRegisterTradeMarginScreens();
