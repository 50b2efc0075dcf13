#pragma once
// The transfer-system mutual-confirmation form and the transfer-system order host.
//
// kvxSBTradeHBQRBuySellView: the order-form core configured like the priced form (150/151,
// 178, "tokentype" "0") with the price type "d" and three typed values of the agreed deal:
// the counterparty's shareholder account (2005, "oppclientno"), the agreement number (2003,
// "CONFERNO") and the counterparty's seat (2004, "OPPOSEATNO"). The last two show their value
// behind a caption while not edited; the order carries the bare values, taken when the
// confirmation opens. A new code empties all three.
//
// kvxUISBTradeBuySellViewController: the screen the router opens for 13012/13013 and
// 13016/13017 (re-used through OnRequestData); it hosts the agreed-trade form for
// 13012/13013 and the mutual-confirmation form for 13016/13017 under a title with the
// ordinary user line.
//
//   auto vc = std::make_shared<kvxUISBTradeBuySellViewController>();
//   vc->setNMsgType(13016);
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxStockBuySellViewNew.h"

class kvxSBTradeHBQRBuySellView : public kvxStockBuySellViewNew {
 public:
  static std::shared_ptr<kvxSBTradeHBQRBuySellView> make();
  std::string className() const override { return "kvxSBTradeHBQRBuySellView"; }

  void setNMsgType(int64_t type) override;
  void ClearDataWithOutCode() override;
  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_focuseChanged(ui::View& control, const std::string& text) override;
  void kvxUIBaseView_beginEditText(ui::View& control, const std::string& text) override;

  std::shared_ptr<kvxUITextField> pDFGDZH, pYDXH, pDFXYW;
  std::string nsConferNo, nsOppSeatNo;

 protected:
  kvxSBTradeHBQRBuySellView() = default;
  void build() override;
  void layoutControls() override;
  int layoutExtraRows() const override { return 1; }
  void kvxAddRequestFields(const std::string& function, ns::Dictionary& request) override;
  bool usesPriceTypes() const override { return false; }
  bool checkBeforePrice() override;
  bool checkBeforeConfirm() override;
  std::string confirmationText(const kvxOrderConfirmation& c) const override;
  std::string confirmationTitle() const override;
  std::vector<std::string> confirmationButtons() const override;
  std::string pageAddress(bool withdraw) const override;

 private:
  std::string oppClient_, conferNo_, seatNo_;  // what the open confirmation shows
};

// The transfer-system agreed-trade form: an order answering a counterparty's offer (code,
// price, amount, agreement number, seat from the option dictionary), price type "c". The
// offer's price, agreement number and seat are read-only; without a code the form lies
// collapsed (the positions page over it), with one it opens in 0.2 s. A typed code only
// reloads the positions page for that code. A host re-used with the other direction
// rebuilds the side's title and images.
class kvxSBTradeQRBuySellView : public kvxStockBuySellViewNew {
 public:
  static std::shared_ptr<kvxSBTradeQRBuySellView> make();
  std::string className() const override { return "kvxSBTradeQRBuySellView"; }

  void setNMsgType(int64_t type) override;
  void setStockCode(const std::string& code) override;
  void ClearData() override;
  void ClearDataWithOutCode() override;
  void ClearDataCollapsed(bool collapse);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  bool collapsed() const { return collapsed_; }

  std::shared_ptr<kvxUITextField> pYDXH, pDFXYW;

 protected:
  kvxSBTradeQRBuySellView() = default;
  void build() override;
  void layoutControls() override;
  int layoutExtraRows() const override { return 1; }
  void kvxAddRequestFields(const std::string& function, ns::Dictionary& request) override;
  bool usesPriceTypes() const override { return false; }
  bool takesQuotePrices() const override { return false; }
  bool checkBeforePrice() override;
  std::string confirmationText(const kvxOrderConfirmation& c) const override;
  std::string confirmationTitle() const override;
  std::vector<std::string> confirmationButtons() const override;
  std::string pageAddress(bool withdraw) const override;

 private:
  void fillOffer();
  void applySide();
  void setCollapsed(bool collapse, bool animated);
  bool collapsed_ = true, collapseNext_ = true;
  std::string conferNo_, seatNo_;
};

class kvxUISBTradeBuySellViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUISBTradeBuySellViewController"; }
  static bool IsMutualType(int64_t msg) { return msg == 13016 || msg == 13017; }
  static bool IsAgreedType(int64_t msg) { return msg == 13012 || msg == 13013; }
  // The agreed buy and sell under their older numbers (3903, 3904) are the newer ones.
  static int64_t NewerType(int64_t msg) { return msg == 3903 ? 13012 : msg == 3904 ? 13013 : msg; }
  void LoadLayoutView() override;
  void OnRequestData(int64_t msgType);
  void OnToolbarMenuClick(ui::Button& button) override;

  std::string CurStockCode;
  bool bBuyFlag = false;
  std::shared_ptr<kvxSBTradeHBQRBuySellView> pHBQRBuySellView;
  std::shared_ptr<kvxSBTradeQRBuySellView> pQRBuySellView;

 private:
  void feed(kvxStockBuySellViewNew& form, bool always);
};

void kvxRegisterTransferHostScreens();
