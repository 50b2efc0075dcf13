#pragma once
// The K-line settings view of the settings host (5803, "K线设置"): the rights adjustment
// (check box 7000), the custom day and minute counts (2000, 2001), the number of moving
// averages (2002), the date margin (2005) and the quote refresh interval (drop list 3000),
// form "kvxUIHQKLineSetting"; button 5000 saves ("行情设置成功！"). On a phone the form is
// also stored when the screen goes; on a tablet only the button stores.
//
// Storing writes only what the user changed since the form was loaded: a backward
// adjustment stays backward while its box stays ticked, hidden averages stay hidden, an
// interval the list does not offer (shown as "关闭") is kept, and a count below 1 typed
// into a custom cycle is refused. A changed interval reaches the channels at once. Main
// queue only.
//
//   auto v = std::make_shared<kvxKLineSetView>();
//   v->setFrame({0, 64, 375, 603});            // form built, values shown
//   v->onReadWriteSettingValue(false);         // the user's changes stored
#include <optional>
#include <string>

#include "kvxUIBaseSetView.h"

class kvxKLineSetView : public kvxUIBaseSetView {
 public:
  std::string className() const override { return "kvxKLineSetView"; }
  void setFrame(const cg::Rect& frame) override;
  void onReadWriteSettingValue(bool read) override;
  void OnButtonClick(kvxUIButton& button) override;

 private:
  // Stores the changed controls and saves; the shown values become the loaded ones.
  void storeChanges();
  // The controls' texts as the form was last loaded or stored.
  struct Shown {
    bool rights = false;
    std::string day, minute, lines, margin, interval;
  };
  Shown currentTexts();
  std::optional<Shown> loaded_;
};
