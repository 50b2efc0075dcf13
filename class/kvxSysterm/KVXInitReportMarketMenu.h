#pragma once
// The shared market-menu object: asks the quote server for the market menu (function
// 20190) at start-up, builds the menu tree from the answer's rows, stores it as the
// documents file "kvxMarketMenu.plist" and answers lookups by menu id and market names by
// type. One per process (made by the connection data or the first user), never displayed;
// main queue only, no locks. It posts "KVX_OnInitFinish" with "KVXOnInitReportMarketInfo"
// when a menu answer is in (rows or none).
//
//   auto menu = KVXInitReportMarketMenu::initShareInstance();
//   menu->RequestReportMarketMenu();                 // sends the stored "Volume"
//   auto sub = menu->GetSubMenuById(std::nullopt, "hs");   // {"tradelist","system","MenuData"}
//   std::string name = menu->GetMarketNameByType(0x1101);  // "A股"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class KVXInitReportMarketMenu : public ns::Object, public kvxSocketDataDelegate {
 public:
  KVXInitReportMarketMenu();
  ~KVXInitReportMarketMenu() override;
  std::string className() const override { return "KVXInitReportMarketMenu"; }
  // Creates the shared object (loading the stored menu) and registers it on the quote and
  // trade channels.
  static std::shared_ptr<KVXInitReportMarketMenu> initShareInstance();
  // nullptr before initShareInstance.
  static std::shared_ptr<KVXInitReportMarketMenu> getShareInstance();
  static void freeShareInstance();

  // Function 20190 on the quote channel with the stored menu's versions.
  void RequestReportMarketMenu();
  // The update notice's location request and two requests nothing serves: no effect.
  void RequestLocation() {}
  void RequestStockTypeName() {}
  void RequestAccountRights(const ns::Value&) {}

  // --- home page, information page and account data ---
  // 28001: the home-page configuration ("Crc" from the stored one) at the screen's pixel size.
  void RequestHomePageData();
  // 44001: the information page address.
  void RequestInfoUrl();
  // 60: the first `count` codes of the watch list (the default list saved when it is empty),
  // repeated at every periodic refresh of the channels with the last count.
  void RequestUserBlockStock(int64_t count);
  // 41081: the current trade account's log volume; NO (and the step notification at once)
  // without an account.
  bool RequestLogVolumeValid();
  // 0.2 s after the "kvxCheckLogVolume" notice.
  void kvxCheckLogVolume();
  // 117: the ordinary account's positions, while it is logged in.
  void RequestTradeCCData();
  // 41323: the copy-trade registration of the device user's mobile number.
  void RequestChaoGenInfo();
  // 32: a security by code for the stock page; nothing for an empty code.
  void RequestStockForMarket(const std::string& code, const std::string& accountType);

  int64_t nStockNum() const { return nStockNum_; }
  int32_t nSearchStockType() const { return nSearchStockType_; }

  // Builds the stored menu dictionary ("tradelist", "system", "Volume", "BankIndent") from
  // answer rows with the current column indices; tablet picks the tablet description form.
  ns::Dictionary BuildMenu(const std::vector<std::vector<std::string>>& rows, const std::string& volume,
                           const std::string& bankIndent, bool tablet) const;
  // Takes a menu dictionary as the current one: trees and tables renewed.
  void initMarketData(const ns::Dictionary& menu);
  // The sub-menu of an id (see the header of the file); nullopt for no match.
  std::optional<ns::Dictionary> GetSubMenuById(const std::optional<ns::Dictionary>& menu, const std::string& nsID);
  std::string GetMarketNameByType(int64_t type) const;

  const std::optional<ns::Dictionary>& pReportMenu() const { return pReportMenu_; }
  const ns::Array& pOutlineList() const { return pOutlineList_; }
  const std::string& strVolume() const { return strVolume_; }
  const std::string& strVersion() const { return strVersion_; }
  int32_t nNewMenu() const { return nNewMenu_; }
  bool IsNewMenu() const { return nNewMenu_ != 0; }
  ns::Dictionary dictMarketName;

  // Column indices of the menu grid (set on every menu answer).
  int32_t nMenuIDIndex = 0, nParentIDIndex = 0, nMenuNameIndex = 0, nMenuType = 0, nMarketIndex = 0,
          nMenuPaixu = 0, nShowFlag = 0;

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  // The channels' periodic refresh (on their queues): the watch-list request is sent again
  // from the main queue, where the watch list lives.
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;

  // The fixed request number of this object's requests.
  static constexpr int32_t kReqNo = 1;

 private:
  void loadStored();
  void setIndices();
  std::optional<uint64_t> OnDataAnswer(const std::shared_ptr<kvxNewMSParse>& answer);
  void homePageAnswer(kvxNewMSParse& answer);
  void infoUrlAnswer(kvxNewMSParse& answer);
  void userBlockStockAnswer(kvxNewMSParse& answer);
  void logVolumeAnswer(kvxNewMSParse& answer);
  void tradeCCAnswer(kvxNewMSParse& answer);
  void chaoGenAnswer(kvxNewMSParse& answer);
  void stockForMarketAnswer(kvxNewMSParse& answer);
  int64_t nStockNum_ = 0;
  int32_t nSearchStockType_ = 0;
  bool logVolumeObserved_ = false;
  std::optional<ns::Dictionary> pReportMenu_;
  ns::Array pOutlineList_;
  std::optional<ns::Dictionary> pOutlineCell_;
  // pOutlineList_'s entries by lower-case ASCII id, built at the first lookup after a change.
  std::unordered_map<std::string, const ns::Dictionary*> idIndex_;
  const ns::Array* idIndexFor_ = nullptr;  // the list the index was made for
  bool idIndexUsable_ = false;
  std::string strVolume_, strVersion_ = "0.00", strGridDate_;
  int32_t nNewMenu_ = 0;
};
