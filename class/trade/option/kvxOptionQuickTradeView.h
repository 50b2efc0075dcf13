#pragma once
// The quick option order: one contract named by its 8-character code (typed, or handed over by
// the T-board's "快速下单"), and four direction buttons (buy open 17610, sell close 17613, sell
// open 17612, buy close 17611) that show the price each direction trades against. It
// specialises the close form (code entry, contract by code, panel, steppers, keys, money tip,
// order types, quote, captured order, paged area) and keeps only what differs: the contract
// request carries the login's fund account and customer code, the direction switches inside
// the form, and the usable quantity and the reminder belong to the opening directions.
// Main queue only.
//
//   auto quick = kvxOptionOpenView::make<kvxOptionQuickTradeView>();   // starts at 17610
//   host->addSubview(quick);
//   quick->setFrame(bounds);
//   quick->setStockCode("10001110");
#include <memory>
#include <string>

#include "kvxOptionPositionView.h"

class kvxOptionQuickTradeView : public kvxOptionPositionView {
 public:
  static constexpr int64_t kDirectionTags[4] = {5100, 5103, 5102, 5101};  // left to right
  std::string className() const override { return "kvxOptionQuickTradeView"; }
  void initData() override;
  // 17609 (the screen's own number) starts the form at buy to open.
  void setNMsgType(int64_t type) override;
  void OnRefresh() override;
  void OnButtonClick(kvxUIButton& button) override;
  void DealWithBuySell(kvxNewMSParse& quote) override;
  void dealInfoAnswer(kvxNewMSParse& a) override;
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  // Applies one "|code-name|code|type|type|price|unit|optiontype|remind|out" entry.
  void applyEntry(const std::string& entry);
  void switchDirection(int64_t tag);
  // Line i of a multi-line title is the label tagged 4132 + i inside the button.
  static void setKvxTitleEx(const std::string& title, ui::View& button);
  static int64_t DirectionForTag(int64_t tag);

  std::string orderButtonTitle() const override;
  std::string codeListProperty() const override;
  std::string orderDirection() const override { return _bBuyFlag ? "B" : "S"; }
  std::string orderOCType() const override { return isOpening() ? "O" : "C"; }
  std::string coveredFlag() const override { return "0"; }
  std::string quoteBuySell() const override { return _bBuyFlag ? "0" : "1"; }
  bool busyRingForOrder() const override { return true; }
  bool busyRingForUsable() const override { return true; }
  bool reAskUsableOnPriceChange() const override { return isOpening(); }
  bool showsReminder() const override { return isOpening(); }
  double tipMinimumPrice() const override { return _fMoveStepPrice; }
  bool isOpening() const { return nMsgType == 17610 || nMsgType == 17612; }
  // The order also names the exchange account's child account when the login gives one.
  void fillOrderRequest(ns::Dictionary& d) override;

  std::shared_ptr<kvxUIButton> directionButtons[4];

 protected:
  void build() override;
  void layoutControls() override;
};

class kvxOptionQuickTradeViewController : public kvxOptionOpenViewController {
 public:
  std::string className() const override { return "kvxOptionQuickTradeViewController"; }
  std::shared_ptr<kvxOptionOpenView> makeForm() const override;
  std::string formStockCode() const override { return CurStockCode; }
  std::string fallbackTitle() const override { return "快速下单"; }
  bool startsOnCurStockCode() const override { return true; }
};

void kvxRegisterOptionQuickTrade();
