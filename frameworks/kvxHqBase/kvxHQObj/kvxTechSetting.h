#pragma once
// The shared chart and refresh settings: the quote refresh interval (which the channels'
// refresh follows), the K-line rights mode, the day and minute counts of the two custom
// cycles, the chart text font, the detail screen's bottom-bar mode, two server switches, a
// date margin, and the indicator parameter sets by indicator number. Stored as the documents
// dictionary "kvxCustomSetting"; loaded once when the instance is made. Main queue only.
//
// Parameter sets are shared by reference: a chart pane holds the set object of this table,
// so an edit is seen at its next calculation. Writers change fields and call SaveData.
//
//   auto t = kvxTechSetting::getInstance();
//   t->setNKLineChuQuan(1);                                  // forward rights adjustment
//   t->techParamSettingFor(kvxTechIdKDJ)->ayParams = {9, 3, 3};  // factory values: kvxTechDefaults.h
//   t->SaveData();
//   g_nRequestTimer.store(5);
//   t->setNRequestTimer(5);
//   t->setValueForKeyPath(ns::Value("5"), "_nRequestTimer"); // every channel restarts its timer
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "kvxTechParamSet.h"

// The quote-push switch: while 1 quote views refresh from quote push instead of the refresh
// tick, and the application object makes the top screen request again after a reconnection.
extern std::atomic<int32_t> kvxAutoPushSwitch;

class kvxTechSetting : public ns::Object {
 public:
  std::string className() const override { return "kvxTechSetting"; }
  // Created on first use: the factory sets, then "kvxCustomSetting" over them, then the
  // repairs and the font.
  static std::shared_ptr<kvxTechSetting> getInstance();
  static void resetForTests();

  // Seconds between quote refreshes; below 1 the refresh is off. The plain setter tells
  // nobody; see setValueForKeyPath.
  int32_t nRequestTimer() const { return nRequestTimer_; }
  void setNRequestTimer(int32_t seconds) { nRequestTimer_ = seconds; }
  // Key-value setting of "_nRequestTimer" (text or number): stores the interval and every
  // quote channel restarts its refresh timer (with g_nRequestTimer, which the writer sets
  // first). False for any other key.
  bool setValueForKeyPath(const ns::Value& value, const std::string& keyPath);

  int32_t nAutoTestServer() const { return nAutoTestServer_; }
  void setNAutoTestServer(int32_t v) { nAutoTestServer_ = v; }
  int32_t nAutoUseFastServer() const { return nAutoUseFastServer_; }
  void setNAutoUseFastServer(int32_t v) { nAutoUseFastServer_ = v; }
  int32_t nDateMargin() const { return nDateMargin_; }
  void setNDateMargin(int32_t v) { nDateMargin_ = v; }
  int32_t nMenuType() const { return nMenuType_; }
  void setNMenuType(int32_t v) { nMenuType_ = v; }
  uint64_t nTechCustomDay() const { return nTechCustomDay_; }
  void setNTechCustomDay(uint64_t v) { nTechCustomDay_ = v; }
  uint64_t nTechCustomMin() const { return nTechCustomMin_; }
  void setNTechCustomMin(uint64_t v) { nTechCustomMin_ = v; }
  // 0 none, 1 forward, 2 backward adjustment.
  uint64_t nKLineChuQuan() const { return nKLineChuQuan_; }
  void setNKLineChuQuan(uint64_t v) { nKLineChuQuan_ = v; }

  // Indicator number as decimal text to its set.
  using ParamTable = std::map<std::string, kvxtechParamSetPtr>;
  ParamTable& techParamSetting() { return techParamSetting_; }
  const ParamTable& techParamSetting() const { return techParamSetting_; }
  void setTechParamSetting(ParamTable table) { techParamSetting_ = std::move(table); }
  // The set of a number, nullptr when there is none.
  kvxtechParamSetPtr techParamSettingFor(int64_t number) const;

  // Moving-average lines of the price pane: 3 without set 1900, 0 while it is hidden.
  int32_t getTechParamSettingMAnum() const;
  // 0 to 5 lines; others ignored. Does not save.
  void setTechParamSettingMAnum(int64_t n);

  // The chart text font: "HelveticaNeue" at drawTxtSize (15 on a tablet, 12.5 on 375x667
  // and 414x736 phones, 11 on other phones; 15 when set to 0 or less). Not stored. The
  // order-book font falls back to it when the theme gives no size.
  double drawTxtSize() const { return drawTxtSize_; }
  const cg::Font& drawTxtFont() const { return drawTxtFont_; }
  // The size of "新" on one line in drawTxtFont.
  cg::Size chinaTxtSize() const { return chinaTxtSize_; }
  void setDrawTxtSize(double size);

  // Loads "kvxCustomSetting" over the fields (missing keys keep theirs).
  void ReadData();
  // Writes the settings to "kvxCustomSetting"; false when the file could not be written.
  bool SaveData() const;

  // The factory sets (tablet: five moving averages).
  static ParamTable factoryParamSets(bool tablet);

 private:
  void init();
  int32_t nRequestTimer_ = 3;
  int32_t nAutoTestServer_ = 1;
  int32_t nAutoUseFastServer_ = 1;
  int32_t nDateMargin_ = 6;
  int32_t nMenuType_ = 0;
  ParamTable techParamSetting_;
  double drawTxtSize_ = 11;
  cg::Font drawTxtFont_ = cg::Font("HelveticaNeue", 11);
  uint64_t nTechCustomDay_ = 0;
  uint64_t nTechCustomMin_ = 0;
  uint64_t nKLineChuQuan_ = 0;
  cg::Size chinaTxtSize_;
};
