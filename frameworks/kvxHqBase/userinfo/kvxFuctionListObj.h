#pragma once
// The switches of optional quote features, with built-in defaults, persisted in one property
// list in Documents ("kvxShowStyleList.plist", which the plist functions extend once more).
//
// The shared instance is made and reset under a lock; read and change the switches on the
// main thread.
//
//   auto f = kvxFuctionListObj::getShareInstance();
//   f->setBShowCountryFlag(false);
//   if (!f->Save()) ...  // the file could not be written
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"

#define KVX_SWITCH(name, Name, def)                \
 public:                                           \
  bool name() const { return name##_; }            \
  void set##Name(bool v) { name##_ = v; }          \
                                                   \
 private:                                          \
  bool name##_ = def;
#define KVX_STYLE(name, Name, def)                 \
 public:                                           \
  int32_t name() const { return name##_; }         \
  void set##Name(int32_t v) { name##_ = v; }       \
                                                   \
 private:                                          \
  int32_t name##_ = def;

class kvxFuctionListObj : public ns::Object {
 public:
  std::string className() const override { return "kvxFuctionListObj"; }
  static std::shared_ptr<kvxFuctionListObj> getShareInstance();
  static void resetForTests();
  // Takes every switch from the stored file; a missing or empty file keeps what is set.
  void read();
  // Writes every switch, replacing the file; NO when the write failed.
  bool Save();

  const std::optional<std::string>& nsTrendConfigName() const { return nsTrendConfigName_; }
  void setNsTrendConfigName(std::optional<std::string> v) { nsTrendConfigName_ = std::move(v); }

  KVX_SWITCH(bShowCountryFlag, BShowCountryFlag, true)
  KVX_SWITCH(bUserCellColorFlush, BUserCellColorFlush, true)
  KVX_STYLE(nQuoteShowStyle, NQuoteShowStyle, 0)
  KVX_STYLE(nWuDangPosition, NWuDangPosition, 0)
  KVX_SWITCH(bSharePic, BSharePic, true)
  KVX_SWITCH(bShowAH, BShowAH, true)
  KVX_SWITCH(bShowGZ, BShowGZ, true)
  KVX_SWITCH(bShowFiveTrend, BShowFiveTrend, true)
  KVX_SWITCH(bShowHKCASVCM, BShowHKCASVCM, false)
  KVX_SWITCH(bShowQuickTrade, BShowQuickTrade, true)
  KVX_SWITCH(bUserOrientation, BUserOrientation, false)
  KVX_SWITCH(bShowBuyWithStockProp, BShowBuyWithStockProp, true)
  KVX_SWITCH(bStockOverlay, BStockOverlay, true)
  KVX_SWITCH(bSupportFenJia, BSupportFenJia, true)
  KVX_SWITCH(bShowMultiAccount, BShowMultiAccount, false)
  KVX_SWITCH(bNativeInfoCenter, BNativeInfoCenter, true)
  KVX_SWITCH(bHQWuDangBackColor, BHQWuDangBackColor, false)
  KVX_SWITCH(bHQWuDangVolumeRate, BHQWuDangVolumeRate, false)
  KVX_SWITCH(bTechDrawLine, BTechDrawLine, false)
  KVX_SWITCH(bShowChiCangLine, BShowChiCangLine, false)
  KVX_SWITCH(bShowGGQQBDStock, BShowGGQQBDStock, true)
  KVX_SWITCH(bShowProgress, BShowProgress, false)
  KVX_SWITCH(bShowTech1Min, BShowTech1Min, false)
  KVX_SWITCH(bShowTech120Min, BShowTech120Min, false)
  KVX_SWITCH(bUserStockLongPress, BUserStockLongPress, false)
  KVX_SWITCH(bUserStockAddGroup, BUserStockAddGroup, false)
  KVX_SWITCH(bHoriViewScroll, BHoriViewScroll, false)
  KVX_SWITCH(bShowZYHG, BShowZYHG, true)
  KVX_SWITCH(bAddZYHGSZPanKou, BAddZYHGSZPanKou, true)
  KVX_SWITCH(bShowSuitable, BShowSuitable, true)
  KVX_SWITCH(bShowVersion3, BShowVersion3, false)

 private:
  std::optional<std::string> nsTrendConfigName_;
};

#undef KVX_SWITCH
#undef KVX_STYLE
