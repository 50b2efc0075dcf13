#pragma once
// The follow-trade card: when a followed trader places an order, the push handling shows
// this card over the current screen with the trader's remark, the order's date, stock and
// price, and two actions: "跟" (the order screen for the same stock and direction) and
// "详细" (the stock's quote page). It holds no connection. Fields are set before the frame;
// the push handling makes it by name ("kvxChaogenSharePush").
//
//   auto card = std::make_shared<kvxChaogenSharePush>();
//   card->fillFromPush("备注|2017-03-22 10:31|600001 海岳银行|10.50", "600001|1");
//   card->setFrame(cg::Rect(20, 200, 335, 250));
//   window->addSubview(card);
#include <cstdint>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

class kvxChaogenSharePush : public ui::View {
 public:
  static constexpr int64_t kTagClose = 1111, kTagFollow = 2222, kTagDetail = 3333;
  explicit kvxChaogenSharePush(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxChaogenSharePush"; }
  // Ignored while empty; builds the content.
  void setFrame(const cg::Rect& frame) override;
  // "SUMMARY" (remark|date|stock text|price) and "stockcode" (code|1 buy, 2 sell); missing
  // parts stay empty (type 0).
  void fillFromPush(const std::string& summary, const std::string& stockcode);
  void btnClick(int64_t tag);

  std::string strBZnr, strDate, strCodeText, strPrice, strCode, strErrorr;
  int64_t buySellType = 0;

 private:
  void build();
};

// Registers the card and its setters by name (idempotent).
void kvxRegisterFollowTradeViews();
