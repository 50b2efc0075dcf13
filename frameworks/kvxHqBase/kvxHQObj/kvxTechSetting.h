#pragma once
// The shared chart and refresh settings, as far as the start-up and the price panels need
// them: the quote refresh interval (which the channels' refresh follows), the chart text
// font, and saving the settings to the documents dictionary "kvxCustomSetting". The chart settings (indicators, cycles, rights)
// keep their stored values and defaults here until the K-line charts take them over.
// Main queue only.
//
//   auto t = kvxTechSetting::getInstance();
//   t->setNRequestTimer(3);   // seconds, 0 off; every channel restarts its refresh timer
//   t->SaveData();
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "graphics/Font.h"

// The quote-push switch: while 1 quote views refresh from quote push instead of the refresh
// tick, and the application object makes the top screen request again after a reconnection.
extern std::atomic<int32_t> kvxAutoPushSwitch;

class kvxTechSetting : public ns::Object {
 public:
  std::string className() const override { return "kvxTechSetting"; }
  // Created on first use from "kvxCustomSetting" (defaults where it has no value).
  static std::shared_ptr<kvxTechSetting> getInstance();
  static void resetForTests();

  int32_t nRequestTimer() const { return nRequestTimer_; }
  void setNRequestTimer(int32_t seconds);
  // Key-value setting of a stored field by its name ("_nRequestTimer"): the channels
  // observe that one. False for a field this object does not keep.
  bool setValueForKeyPath(const ns::Value& value, const std::string& keyPath);

  int32_t nDateMargin() const { return nDateMargin_; }
  int32_t nKLineChuQuan() const { return nKLineChuQuan_; }
  uint32_t nTechCustomDay() const { return nTechCustomDay_; }
  uint32_t nTechCustomMin() const { return nTechCustomMin_; }

  // The chart text font: "HelveticaNeue" at drawTxtSize (15 on a tablet, 12.5 on 375x667
  // and 414x736 phones, 11 on other phones; 15 when set to 0 or less). Not stored. The
  // order-book font falls back to it when the theme gives no size.
  double drawTxtSize() const { return drawTxtSize_; }
  const cg::Font& drawTxtFont() const { return drawTxtFont_; }
  void setDrawTxtSize(double size);

  // Writes the settings to "kvxCustomSetting"; false when the file could not be written.
  bool SaveData() const;

 private:
  void load();
  int32_t nRequestTimer_ = 3;
  bool bAutoTestServer_ = false;
  bool bAutoUseFastServer_ = false;
  int32_t nDateMargin_ = 6;
  int32_t nMenuType_ = 0;
  int32_t nKLineChuQuan_ = 0;
  uint32_t nTechCustomDay_ = 2;
  uint32_t nTechCustomMin_ = 3;
  ns::Value techParamSetting_;
  double drawTxtSize_ = 11;
  cg::Font drawTxtFont_ = cg::Font("HelveticaNeue", 11);
};
