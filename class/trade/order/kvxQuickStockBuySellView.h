#pragma once
// The one-stock order panel that slides over the bottom of the current screen (tag 17493 on
// the key window): the order-form core with its code fixed, the first account of the
// maximum answer, a button that cycles the price type ("限价"/"市价"), a button that cycles
// fractions of the maximum ("仓位", "全仓", "1/2仓", "1/3仓", "1/4仓"), no five-level panel
// and no pages. Credit numbers (kvxAccountKind.h) send "tokentype" "1", the
// credit maximum 428/429 and order 400, and the "CREDITTYPE" of 3922-3925 / 15010-15013.
// A successful order closes the panel; the follow-trade share offer of the ordinary numbers
// still reaches the panel (it stays on the trade channel until the next panel opens).
//
// Promises: main queue only, as the core; an order is sent once, as in the core.
//
//   // the trade bar of a detail screen
//   if (kvxQuickStockBuySellView::OnTradeBar(12310, "600000", nullptr)) return;
//   // (or by name: "OnTradeBar:stockCode:delegate:" on the class)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxStockBuySellViewNew.h"

class kvxQuickStockBuySellView : public kvxStockBuySellViewNew {
 public:
  static constexpr int64_t kTag = 17493;
  static std::shared_ptr<kvxQuickStockBuySellView> make(int64_t msgType);
  std::string className() const override { return "kvxQuickStockBuySellView"; }

  // Opens the panel for the code over the key window, or closes the one already open (then
  // nullptr). A code shorter than 6 characters opens nothing.
  static std::shared_ptr<kvxQuickStockBuySellView> kvxQuickStockBuySellView_andFuctionID_withDelegate(
      const std::string& code, int64_t msgType, const std::shared_ptr<kvxBaseTradeViewDelegate>& delegate);
  // The trade bar's press: with the quick-trade switch and the user's setting on, passes
  // the login gates and opens (or closes) the panel; true when the number was taken. Off:
  // false, and the caller opens the full order screen.
  static bool OnTradeBar(int64_t msgType, const std::string& code,
                         const std::shared_ptr<kvxBaseTradeViewDelegate>& delegate);

  static bool IsCreditNumber(int64_t n);
  static bool BuyFlagOf(int64_t n);
  static std::string OrderTitleOf(int64_t n, bool buy);
  // "CREDITTYPE" of a number ("" for none).
  static std::string CreditTypeOf(int64_t n);
  // The quantity of a position fraction (0 "仓位" .. 4 "1/4仓") of a maximum; "" clears.
  static std::string PositionQuantity(int64_t index, const std::string& maximum, const kvxOrderSteps& steps);

  void setNMsgType(int64_t type) override;
  void OnCloseView();
  void OnFullScreen();
  void OnSelectWTType();
  void OnCWClick();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  const std::vector<std::string> ayCWData{"仓位", "全仓", "1/2仓", "1/3仓", "1/4仓"};
  int64_t nCWIndex = 0;
  std::shared_ptr<ui::Button> pTypeButton, pCWButton, pCloseButton, pFullButton;
  std::shared_ptr<ui::Label> pTitleLabel;

 protected:
  kvxQuickStockBuySellView() = default;
  void build() override;
  void layoutControls() override;
  void kvxAddRequestFields(const std::string& function, ns::Dictionary& request) override;

 private:
  int infoAnswers_ = 0;
};

void kvxRegisterQuickOrder();
