#include "kvxFuctionListObj.h"

#include <mutex>

#include "dispatch/TestReset.h"
#include "kvxResourcePath.h"

namespace {
std::mutex g_fuctionListObjMutex;
std::shared_ptr<kvxFuctionListObj> g_fuctionListObjShared;
const bool kFuctionListObjReset = gcd::registerTestReset("kvxFuctionListObj", [] { kvxFuctionListObj::resetForTests(); });
constexpr const char* kFile = "kvxShowStyleList.plist";

// The stored switches in file order: key, boolean getter/setter or style getter/setter.
struct BoolSwitch {
  const char* key;
  bool (kvxFuctionListObj::*get)() const;
  void (kvxFuctionListObj::*set)(bool);
};
struct IntSwitch {
  const char* key;
  int32_t (kvxFuctionListObj::*get)() const;
  void (kvxFuctionListObj::*set)(int32_t);
};
#define B(key, name, Name) BoolSwitch{key, &kvxFuctionListObj::name, &kvxFuctionListObj::set##Name}
const BoolSwitch kBools[] = {
    B("ShowCountryFlag", bShowCountryFlag, BShowCountryFlag),
    B("UserCellColorFlush", bUserCellColorFlush, BUserCellColorFlush),
    B("SharePic", bSharePic, BSharePic),
    B("ShowAH", bShowAH, BShowAH),
    B("ShowGZ", bShowGZ, BShowGZ),
    B("ShowFiveTrend", bShowFiveTrend, BShowFiveTrend),
    B("ShowHKCASVCM", bShowHKCASVCM, BShowHKCASVCM),
    B("ShowQuickTrade", bShowQuickTrade, BShowQuickTrade),
    B("UserOrientation", bUserOrientation, BUserOrientation),
    B("ShowBuyWithStockProp", bShowBuyWithStockProp, BShowBuyWithStockProp),
    B("StockOverlay", bStockOverlay, BStockOverlay),
    B("SupportFenJia", bSupportFenJia, BSupportFenJia),
    B("ShowMultiAccount", bShowMultiAccount, BShowMultiAccount),
    B("NativeInfoCenter", bNativeInfoCenter, BNativeInfoCenter),
    B("HQWuDangBackColor", bHQWuDangBackColor, BHQWuDangBackColor),
    B("HQWuDangVolumeRate", bHQWuDangVolumeRate, BHQWuDangVolumeRate),
    B("TechDrawLine", bTechDrawLine, BTechDrawLine),
    B("ShowChiCangLine", bShowChiCangLine, BShowChiCangLine),
    B("ShowGGQQBDStock", bShowGGQQBDStock, BShowGGQQBDStock),
    B("ShowProgress", bShowProgress, BShowProgress),
    B("ShowTech1Min", bShowTech1Min, BShowTech1Min),
    B("ShowTech120Min", bShowTech120Min, BShowTech120Min),
    B("UserStockLongPress", bUserStockLongPress, BUserStockLongPress),
    B("UserStockAddGroup", bUserStockAddGroup, BUserStockAddGroup),
    B("HoriViewScroll", bHoriViewScroll, BHoriViewScroll),
    B("ShowZYHG", bShowZYHG, BShowZYHG),
    B("AddZYHGSZPanKou", bAddZYHGSZPanKou, BAddZYHGSZPanKou),
    B("ShowSuitable", bShowSuitable, BShowSuitable),
};
#undef B
const IntSwitch kInts[] = {
    {"QuoteShowStyle", &kvxFuctionListObj::nQuoteShowStyle, &kvxFuctionListObj::setNQuoteShowStyle},
    {"WuDangPosition", &kvxFuctionListObj::nWuDangPosition, &kvxFuctionListObj::setNWuDangPosition},
};
}  // namespace

std::shared_ptr<kvxFuctionListObj> kvxFuctionListObj::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_fuctionListObjMutex);
  if (!g_fuctionListObjShared) {
    g_fuctionListObjShared = std::make_shared<kvxFuctionListObj>();
    g_fuctionListObjShared->read();
  }
  return g_fuctionListObjShared;
}

void kvxFuctionListObj::resetForTests() {
  std::lock_guard<std::mutex> lock(g_fuctionListObjMutex);
  g_fuctionListObjShared.reset();
}

void kvxFuctionListObj::read() {
  auto dict = kvxLoadDictionaryPlist(kFile);
  if (!dict || dict->empty()) return;
  // An absent key reads as off: a stored file replaces every default.
  for (const auto& s : kBools) (this->*s.set)(dict->get(s.key).boolValue());
  for (const auto& s : kInts) (this->*s.set)(dict->get(s.key).intValue());
}

bool kvxFuctionListObj::Save() {
  ns::Dictionary d;
  d.set("ShowCountryFlag", bShowCountryFlag());
  d.set("UserCellColorFlush", bUserCellColorFlush());
  d.set("QuoteShowStyle", int64_t(nQuoteShowStyle()));
  d.set("WuDangPosition", int64_t(nWuDangPosition()));
  for (const auto& s : kBools)
    if (!d.contains(s.key)) d.set(s.key, (this->*s.get)());
  return kvxSaveDictionaryPlist(d, kFile);
}
