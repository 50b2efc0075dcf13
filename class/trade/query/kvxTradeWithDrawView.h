#pragma once
// The withdraw lists: today's (or the withdrawable) orders of the ordinary account, and of
// the transfer system (kvxSBTradeWithDrawView: functions 179/347, withdraw 198). The
// withdraw button checks the selected row, asks "确定要对该委托进行撤单处理么?" (tag 4369) and
// only the box's first button sends the withdraw: 120 with "CommBatchEntrustInfo"
// ",account,order;" and "WTACCOUNTTYPE", or 198 with "ContactID". The order is taken when
// the box opens, so a refresh meanwhile cannot change what is withdrawn; one confirmation
// sends one request, and the button does nothing while it is outstanding.
//
//   auto list = kvxTradeWithDrawView::make();
//   list->setNMsgType(12341);   // today's orders (113)
//   list->OnRequestData();
//   ... select a row ...
//   list->OnToolbarMenuClick(6807);
#include <memory>
#include <optional>
#include <string>

#include "KVXUIMessageBox.h"
#include "kvxTradeSearchView.h"

class kvxTradeWithDrawView : public kvxTradeSearchView, public KVXUIMessageBoxDelegate {
 public:
  static constexpr int64_t kWithdrawBoxTag = 4369;
  std::string className() const override { return "kvxTradeWithDrawView"; }
  static std::shared_ptr<kvxTradeWithDrawView> make();

  void AddSearchInfo(ns::Dictionary& request) override;
  void DealIndexData(kvxNewMSParse& answer) override;
  bool OnToolbarMenuClick(int64_t tag) override;
  virtual void OnWithDraw();
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;

  // The order the open confirmation is about.
  struct Pending {
    std::string contact, account, market;
  };
  const std::optional<Pending>& pending() const { return pending_; }

  int64_t nContactIDIndex = -1;

 protected:
  kvxTradeWithDrawView() = default;
  std::string UnknownOperationText() const override;
  // A withdrawal whose answer was lost is looked up in today's orders (kvxTradeOutcomeCheck).
  void OperationEnded(bool known) override;
  // The withdrawal last sent.
  std::optional<Pending> sent_;
  // The checks and the confirmation shared by both lists; false: the button is not taken.
  bool AskWithdraw(bool needAccount);
  std::optional<Pending> pending_;
};

class kvxSBTradeWithDrawView : public kvxTradeWithDrawView {
 public:
  std::string className() const override { return "kvxSBTradeWithDrawView"; }
  static std::shared_ptr<kvxSBTradeWithDrawView> make();
  // The day's trades (3910 and its newer number 13042): a list of fills, nothing to withdraw.
  static bool ListsTrades(int64_t msg) { return msg == 3910 || msg == 13042; }
  std::string GetReqAction(int64_t msg) override;
  bool OnToolbarMenuClick(int64_t tag) override;
  void OnWithDraw() override;

 protected:
  kvxSBTradeWithDrawView() = default;
};
