#pragma once
// The process-wide system settings: the property list "kvxSystermSetting" (a copy under
// Documents wins; the version-suffixed name first), read once into typed fields, with the
// whole dictionary kept for keys that screens read on demand. Before the shared instance
// exists every setting reads as 0, NO or empty.
// The shared instance is made, freed and handed out under a lock, so any thread may ask for
// it and read it; the screens change settings on the main thread only.
//
//   KVXCSystermConfig::initShareClass();  // at start-up: reads the file once
//   std::string host = KVXCSystermConfig::getStringWithKey("kvxReachabilityHost").value_or("");
//   bool fund = KVXCSystermConfig::getShareClass()->IsFundCode("510050");
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

#define KVX_SETTING(type, name, Name)               \
 public:                                            \
  const type& name() const { return name##_; }      \
  void set##Name(type v) { name##_ = std::move(v); } \
                                                    \
 private:                                           \
  type name##_{};

class KVXCSystermConfig : public ns::Object {
 public:
  std::string className() const override { return "KVXCSystermConfig"; }
  KVXCSystermConfig();
  ~KVXCSystermConfig() override;

  // Creates the shared instance (and loads the file) when there is none.
  static void initShareClass();
  // initShareClass, then the shared instance.
  static std::shared_ptr<KVXCSystermConfig> getShareClass();
  // The shared instance if there is one, without creating it.
  static std::shared_ptr<KVXCSystermConfig> currentShareClass();
  static void freeShareClass();
  // Tests: no shared instance and the load mark cleared.
  static void resetForTests();

  // The text that replaces "[-InVersion-]" in the about text; set by the start-up code.
  static void setInternalVersionText(std::string text);
  static std::string internalVersionText();
  // The registration service number put under "Registnumber" when the file has none.
  static void setDefaultRegistNumber(std::string number);
  static std::string defaultRegistNumber();

  void CSystermConfig_();
  void _CSystermConfig();
  // Loads "kvxSystermSetting" (whatever non-empty name is given) once.
  void InitPath(std::string_view name);

  // On-demand keys of the shared instance; NO, 0 or nothing for an empty key.
  // YES when the exact key's value has an integer value above 0.
  static bool getBoolWithKey(std::string_view key);
  // The value under the exact key, else under a key equal to it ignoring case.
  static std::optional<std::string> getStringWithKey(std::string_view key);
  static std::optional<ns::Array> getArrayWithKey(std::string_view key);
  static std::optional<ns::Dictionary> getDictionaryWithKey(std::string_view key);
  static double getFloatWithKey(std::string_view key);
  static int32_t getIntValueWithKey(std::string_view key);

  ns::Array ayDefaultUserStock() const;
  // The default watch list as watch-list entries ("Code", "Name", "StockType"), first shown
  // first. An entry of the settings is "code|kind" (kind as a decimal number), a bare code
  // (kind 0: the quote answer alone names it) or a dictionary with "Code" and "StockType".
  ns::Array defaultUserStockEntries() const;
  // YES for any non-empty code when "FundCode" is empty; else whether the code begins with
  // one of its non-empty "&"-separated prefixes. NO for an empty code.
  bool IsFundCode(std::string_view code) const;
  int64_t CheckValidRow(const ns::Array* ayRow, int64_t nRowIndex, int64_t nComIndex, int64_t nMsgType,
                        bool bCodeCheck) const;

  // The whole file; nullptr before it loaded.
  const ns::Dictionary* pDict() const { return pDict_ ? &*pDict_ : nullptr; }
  void setPDict(std::optional<ns::Dictionary> d) { pDict_ = std::move(d); }

  KVX_SETTING(int32_t, nDefaultIndex, NDefaultIndex)
  KVX_SETTING(std::string, strMainTitle, StrMainTitle)
  KVX_SETTING(std::string, strCompanyName, StrCompanyName)
  KVX_SETTING(std::string, strSysFrom, StrSysFrom)
  KVX_SETTING(std::string, sYYBCode, SYYBCode)
  KVX_SETTING(std::string, sRZRQYYBCode, SRZRQYYBCode)
  KVX_SETTING(std::string, sGGQQYYBCode, SGGQQYYBCode)
  KVX_SETTING(bool, bRZRQHZLogin, BRZRQHZLogin)
  KVX_SETTING(bool, biPadPureBg, BiPadPureBg)
  KVX_SETTING(std::string, strAboutSoftName, StrAboutSoftName)
  KVX_SETTING(std::string, strAboutCopyright, StrAboutCopyright)
  KVX_SETTING(std::string, strMZTK, StrMZTK)
  KVX_SETTING(int8_t, bNeedRegist, BNeedRegist)
  KVX_SETTING(int8_t, bUserStockNeedLogin, BUserStockNeedLogin)
  KVX_SETTING(int8_t, bRegistSucToDownload, BRegistSucToDownload)
  KVX_SETTING(std::string, kvxiniturl, Kvxiniturl)
  KVX_SETTING(std::string, kvxiniturl5, Kvxiniturl5)
  KVX_SETTING(bool, bShowbottomTool, BShowbottomTool)
  KVX_SETTING(bool, bOldDFCGPWShow, BOldDFCGPWShow)
  KVX_SETTING(bool, bJJDTWithoutModify, BJJDTWithoutModify)
  KVX_SETTING(std::string, nsFundCode, NsFundCode)
  KVX_SETTING(std::string, defDownColor, DefDownColor)
  KVX_SETTING(bool, bSupportChangeFundPW, BSupportChangeFundPW)
  KVX_SETTING(std::string, kvxXGTipMessage, KvxXGTipMessage)
  KVX_SETTING(bool, bSupportChangeTXPW, BSupportChangeTXPW)
  KVX_SETTING(bool, bGPAndZJ, BGPAndZJ)
  KVX_SETTING(int32_t, nToolBarHeight, NToolBarHeight)
  KVX_SETTING(bool, bSBSpecialPriceType, BSBSpecialPriceType)
  KVX_SETTING(int8_t, bSelectFirstRow, BSelectFirstRow)
  KVX_SETTING(bool, bBuySellWithTrend, BBuySellWithTrend)
  KVX_SETTING(bool, bNSearchFunc, BNSearchFunc)
  KVX_SETTING(bool, bNSearchFuncJY, BNSearchFuncJY)
  KVX_SETTING(int8_t, bSelectJYTabbar, BSelectJYTabbar)
  KVX_SETTING(bool, bNStockNeedHQ, BNStockNeedHQ)
  KVX_SETTING(bool, bWudangOnly, BWudangOnly)
  KVX_SETTING(std::string, etfWithdrawAction, EtfWithdrawAction)
  KVX_SETTING(std::string, rzrqDRLS, RzrqDRLS)
  KVX_SETTING(std::string, themeColor, ThemeColor)
  KVX_SETTING(std::string, nsOrderIconString, NsOrderIconString)
  KVX_SETTING(int32_t, nSecLength, NSecLength)
  KVX_SETTING(bool, b, B)

 private:
  std::optional<ns::Dictionary> pDict_;
};

#undef KVX_SETTING

// The shared store of string values in the standard user defaults.
class kvxUserSaveDataObj : public ns::Object {
 public:
  std::string className() const override { return "kvxUserSaveDataObj"; }
  static std::shared_ptr<kvxUserSaveDataObj> getShareInstance();
  // Stores and synchronises at once; nothing when the value or the key is missing.
  void setUserDataValue(const std::optional<std::string>& value, std::string_view key);
  // The text stored under the key, nullopt when none.
  std::optional<std::string> getUserDataValueForKey(std::string_view key) const;
};
