#pragma once
// The header strip of a single-security screen, built from labels and buttons: on the phone
// the last price with its change and ratio, the watch-list add/delete button, amount, high,
// low, open, previous close, time and the industry button; for open-end funds the fund name,
// net value and the week and month changes (money-market funds: income per ten thousand
// units and the seven-day yield); on a tablet a wider strip with name and code.
//
// It takes its records and set-up from the price panel but sends nothing itself: the host
// hands it the security, the price record and, for funds, the K-line head, and may answer
// the two buttons through kvxhqView_AddOrDelStockCode and kvxHqView_OnBlcokClick. Main
// thread only.
//
//   auto header = kvxHqBaseView::create<kvxQuoteView>(cg::Rect(0, 0, 375, 60));
//   header->setKvxdelegate(screen);
//   header->setStockInfo(stock, false);           // lays out for the kind
//   header->setPriceData(&record, sizeof record);  // fills the labels
#include <memory>
#include <string>

#include "kvxPriceView.h"
#include "ui/Controls.h"

// Kind groups of the header.
bool kvxQuoteIsFundKind(int32_t kind);
bool kvxQuoteIsMoneyFundKind(int32_t kind);
bool kvxQuoteIsIndexKind(int32_t kind);
bool kvxQuoteHasIndustryButton(int32_t kind);

class kvxQuoteView : public kvxPriceView {
 public:
  explicit kvxQuoteView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxQuoteView"; }

  void setFrame(const cg::Rect& frame) override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void layoutSubviews() override;
  void setPriceData(const void* data, int32_t len) override;
  void drawRect(const cg::Rect& rect) override;

  void layoutSubviews_iphone();
  void layoutOutFundSubviews_iphone();
  void layoutSubviews_ipad();
  void UpdateLabelData();
  void UpdateLabelDataOutFund();
  // The font size (9 to 13) at which the text fits a third of the width, halved, plus 5.
  double CheckFontSize(const std::string& text) const;
  // The change and ratio row ("--  --%" without a last price or a previous close).
  std::string ratioText() const;

  void OnAddOrDelStock();
  void OnBtnBlock();

  bool hasNoAddBtn() const { return hasNoAddBtn_; }
  void setHasNoAddBtn(bool on) { hasNoAddBtn_ = on; }

  std::shared_ptr<ui::Button> btnNewPriceValue, btnAddDelStock, BtnMaxPriceValue, BtnMinPriceValue, BtnOpenPriceValue,
      BtnPreColsePriceValue, BtnBlockValue;
  std::shared_ptr<ui::Label> lblRatioValue, lblMaxPrice, lblMinPrice, lblOpenPrice, lblTime, lblTimeValue, lblTotal,
      lblTotalValue, lblPreColsePrice, lblStockName, lblStockCode, lblRatio, lblRange, lblRangeValue;
  std::shared_ptr<ui::Label> lbOutFundNameTitle, lbOutFundName, lbOutFundPriceTitle, lbOutFundPrice,
      lbOutFundValueTitle1, lbOutFundValue1, lbOutFundValueTitle2, lbOutFundValue2;
  // The fund strip's own add/delete button.
  std::shared_ptr<ui::Button> btnFundAddDelStock;

 private:
  std::shared_ptr<ui::Label> label(std::shared_ptr<ui::Label>& slot, const std::string& text, const cg::Font& font,
                                   cg::TextAlignment align);
  std::shared_ptr<ui::Button> button(std::shared_ptr<ui::Button>& slot, const std::string& title, const cg::Font& font);
  void setStockHidden(bool hidden);
  void setFundHidden(bool hidden);
  void refreshAddDelImage(ui::Button* b);
  bool hasNoAddBtn_ = false;
};
