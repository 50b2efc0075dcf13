#pragma once
// A row of up to three 60 x 28-point function buttons chosen by the page type (the message
// number of the trade form or query list that hosts it); taps reach the delegate's
// OnToolbarMenuClick with the button, whose tag is the function number.
//
// Main thread only; the delegate is held weakly.
//
//   auto tools = std::make_shared<kvxUITradeToolBarView>(cg::Rect(0, 0, 200, 28));
//   tools->setTradeDelegate(form);      // OnToolbarMenuClick(button), tag: the function number
//   tools->SetBtnArrayByPageType(3805);  // the page type's buttons, none for an unknown type
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "kvxUIBarButtonItem.h"

class kvxUITradeToolBarView : public KVXUIBaseView {
 public:
  explicit kvxUITradeToolBarView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUITradeToolBarView"; }
  void setFrame(const cg::Rect& frame) override;
  void SetBtnArrayByPageType(int64_t pageType);
  void GreatBtnArray();
  void OnButton(ui::Button& button);
  const std::vector<std::string>& pBtnArray() const { return pBtnArray_; }
  void setTradeDelegate(std::weak_ptr<kvxToolbarMenuTarget> d) { tradeDelegate_ = std::move(d); }

  // The button strings of a page type; empty for a type without buttons.
  static std::vector<std::string> buttonsForPageType(int64_t pageType);

 private:
  std::vector<std::string> pBtnArray_;
  std::shared_ptr<ui::ImageView> background_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::weak_ptr<kvxToolbarMenuTarget> tradeDelegate_;
};
