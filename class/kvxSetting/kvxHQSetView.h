#pragma once
// The quote settings views of the settings host. kvxHQSetView (5802): the quote refresh
// interval alone, form "kvxUIHQSetting"; on a tablet a choice is stored at once, on a phone
// when the screen goes. kvxSystemSettingView (5818, 10313): the interval, the K-line rights
// adjustment, the custom day and minute cycles, the moving-average count, the date margin
// and the account kind ("KMKM" {"KMKMNormal": "0"/"1"}), form "kvxUISystemSetting", with a
// save button ("保存成功!"). A changed interval reaches the channels at once: each restarts
// its refresh timer with it. Storing unchanged values changes nothing. Main queue only.
//
//   auto v = std::make_shared<kvxHQSetView>();
//   v->setFrame({0, 64, 375, 603});            // form built, interval shown
//   v->onReadWriteSettingValue(false);         // the shown interval stored
#include <cstdint>
#include <string>
#include <vector>

#include "kvxUIBaseSetView.h"

// The refresh intervals offered, in order: "关闭" (off, 0) and seconds.
const std::vector<std::string>& kvxRefreshIntervalTitles();
// The list shown for an interval: the fixed one, with the interval put in its place when it
// is not offered (so leaving the screen keeps it).
std::vector<std::string> kvxRefreshIntervalList(int32_t interval);

class kvxHQSetView : public kvxUIBaseSetView {
 public:
  std::string className() const override { return "kvxHQSetView"; }
  void setFrame(const cg::Rect& frame) override;
  void onReadWriteSettingValue(bool read) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
};

class kvxSystemSettingView : public kvxUIBaseSetView {
 public:
  std::string className() const override { return "kvxSystemSettingView"; }
  void setFrame(const cg::Rect& frame) override;
  void onReadWriteSettingValue(bool read) override;
  void OnButtonClick(kvxUIButton& button) override;
};

// Loads the interval into drop list 3000 / stores it from there (saving the settings at
// once when asked); false when nothing changed.
void kvxLoadRefreshInterval(kvxUIVCBaseView& form);
bool kvxStoreRefreshInterval(kvxUIVCBaseView& form, bool saveNow);
