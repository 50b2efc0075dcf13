#pragma once
// The pledged-repo strip: for an exchange pledged repo, the repo term (spelled in Chinese
// words: "回购期限：七天期") on the left and the actual days funds are used on the right,
// each value coloured. A quote view that sends no request: the values come from the shared
// display dictionary, and a dictionary of another security is ignored.
//
// Main thread only.
//
//   auto strip = kvxHqBaseView::create<KVXZYHGStockView>(cg::Rect(4, 170, 367, 18));
//   strip->setStockInfo(repo, false);
//   strip->updateContent();
#include <memory>
#include <string>

#include "kvxHqBaseView.h"
#include "ui/Controls.h"

class KVXZYHGStockView : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "KVXZYHGStockView"; }

  void initdata() override;
  void layoutSubviews() override;
  void updateContent();

  // The term of a limit-days text: "--" for an empty or "--" text, else "%@天期" of the
  // number in Chinese words (the raw text when it is not above 0).
  static std::string termText(const std::string& limitDays);

  ui::ButtonPtr pBackView;
  ui::LabelPtr pLabelTxt, pLabelTxtEx;
};
