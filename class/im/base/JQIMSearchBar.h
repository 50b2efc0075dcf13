#pragma once
// The search bar every messaging list and search screen puts above its table: the
// platform's bar, whose field can take a flat rounded look, whose return keys can be set at
// once, and whose cancel button stays labelled "取消", enabled and working after the
// keyboard went (the platform would disable it). Main thread.
//
//   auto bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, width, 44));
//   bar->setPlaceholder("搜索");
//   bar->setBackgroundColor(JQIMColorHelper::stringToColor("#EFEFF4"));
//   bar->setTextFieldBackgroudColor(cg::Color::white());
//   bar->setCancelReturnKeyType(ui::ReturnKeyType::Done);
#include <string>

#include "ui/Bars.h"

class JQIMSearchBar : public ui::SearchBar {
 public:
  explicit JQIMSearchBar(const cg::Rect& frame = cg::Rect(0, 0, 320, 44));
  std::string className() const override { return "JQIMSearchBar"; }

  // The bar's own background goes; the field: no border, inset by 8 on every side, corner
  // radius 6, clipped, in the colour.
  void setTextFieldBackgroudColor(const cg::Color& color);
  // Every direct sub-view that takes text (else each of its sub-views that does) gets the
  // return key.
  void setCancelReturnKeyType(ui::ReturnKeyType type);
  // The bar and its field take the skin's colours (".IMSearchBground", ".IMSearchField"),
  // now and on every change of skin; call it after the colours above.
  void followSkin();
  bool resignFirstResponder() override;
  // The cancel button's action: the delegate's searchBarCancelButtonClicked.
  void doAction();
};
