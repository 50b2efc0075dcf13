#pragma once
// The stock and option watch lists (property lists in the documents folder, oldest entry
// first; screens show them newest first), the recently viewed securities, and the shared
// object that synchronises the lists with the server.
//
// A security is an entry dictionary: "Code", "Name", "StockType" (decimal text of the packed
// market/kind code), optionally "StockProp" and "StockCommMode".
//
// Main thread only: the lists are read and written whole, and the changes are announced.
//
//   ns::Dictionary stock{{"Code", "600000"}, {"Name", "浦发银行"}, {"StockType", std::to_string(type)}};
//   if (kvxUserStock::IndexUserStock(stock) < 0) kvxUserStock::AddUserStock(stock);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

inline constexpr const char* kvxUserStockNotification = "kvxUserStock";
inline constexpr const char* kvxGGQQUserStockNotification = "kvxGGQQUserStock";
inline constexpr const char* kvxRectStockNotification = "kvxRectStock";

class kvxUserStock : public ns::Object, public kvxSocketDataDelegate {
 public:
  kvxUserStock();
  ~kvxUserStock() override;
  std::string className() const override { return "kvxUserStock"; }

  // Local lists. A save that fails answers NO and is neither announced nor synchronised.
  static ns::Array GetUserStockArray() { return *GetUserStockArray(false); }
  static std::optional<ns::Array> GetUserStockArray(bool storedOrder);
  static bool SaveUserStockArray(const std::optional<ns::Array>& list) { return SaveUserStockArray(list, false); }
  static bool SaveUserStockArray(const std::optional<ns::Array>& list, bool post);
  static void postUserStockChange(const std::optional<ns::Dictionary>& stock, int operation);
  static bool AddUserStock(const ns::Dictionary& stock);
  static bool DelUserStock(const ns::Dictionary& stock);
  static int64_t IndexUserStock(const ns::Dictionary& stock);
  // The same match in a list read once (a screen that checks many securities at a time).
  static int64_t IndexUserStockIn(const std::optional<ns::Array>& list, const ns::Dictionary& stock);
  static std::string GetNSUserStock() { return GetNSUserStock(true); }
  static std::string GetNSUserStock(bool withTypes);

  static ns::Array GetGGQQUserStockArray() { return *GetGGQQUserStockArray(false); }
  static std::optional<ns::Array> GetGGQQUserStockArray(bool storedOrder);
  static bool SaveGGQQUserStockArray(const std::optional<ns::Array>& list) { return SaveGGQQUserStockArray(list, false); }
  static bool SaveGGQQUserStockArray(const std::optional<ns::Array>& list, bool post);
  static void postGGQQUserStockChange(const std::optional<ns::Dictionary>& stock, int operation);
  static bool AddGGQQUserStock(const ns::Dictionary& stock);
  static bool DelGGQQUserStock(const ns::Dictionary& stock);
  static int64_t IndexGGQQUserStock(const ns::Dictionary& stock);
  static std::string GetNSGGQQUserStock();

  static std::string GetNSRecentStock();
  static void AddRecentStock(const ns::Dictionary& stock);
  static void ClearRecentStock();
  static void postRecentStockChange();
  static void readOldVersionUserStock();

  // The error of the last failed save ("" after a good one).
  static const std::string& lastSaveError();

  // Cloud synchronisation.
  static std::shared_ptr<kvxUserStock> initShareClass();
  static std::shared_ptr<kvxUserStock> getShareClass();
  static void freeShareClass();
  static void resetForTests();
  static bool autoSyncOn();

  static void UploadUserStock(bool confirm);
  static void UploadUserStock() { UploadUserStock(false); }
  static void DownloadUserStock();
  static void MergerUserStock();
  static void UploadGGQQUserStock(bool confirm);
  static void DownloadGGQQUserStock();
  static void MergerGGQQUserStock();
  static void SendDelUserStockReq(const ns::Dictionary& stock);
  static void SendAddUserStockReq(const ns::Dictionary& stock, bool options);

  void Upload();
  void UploadGGQQ();
  void Download() { Download(true); }
  void Download(bool showTips);
  void Merger() { Merger(true); }
  void Merger(bool showTips);
  void DownloadGGQQ(bool showTips);
  void MergerGGQQ(bool showTips);
  void OnRequestUserHQData(const std::string& codes, int64_t count);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  int32_t nkvxReqno() const { return nkvxReqno_; }
  bool bUseNewUserStock() const { return true; }
  int32_t nTokenType() const { return nTokenType_; }
  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string v) { nsAccount_ = std::move(v); }
  const std::string& nsAccountGGQQ() const { return nsAccountGGQQ_; }
  void setNsAccountGGQQ(std::string v) { nsAccountGGQQ_ = std::move(v); }
  bool bShowTips() const { return bShowTips_; }
  void setBShowTips(bool v) { bShowTips_ = v; }

 private:
  int32_t nextReqno();
  ns::Dictionary commonFields(bool options, bool optionsCallerNumber, bool sendEmptyAccount);
  void send(int32_t channelBit, const std::string& action, ns::Dictionary& dict);
  void sendList(bool options, const char* direction, bool merge);
  void sendDownload(bool options, bool showTips);

  int32_t nkvxReqno_ = 1;
  int32_t nTokenType_ = 4;
  std::string nsAccount_, nsAccountGGQQ_;
  bool bShowTips_ = false;
  bool registered_ = false;
};
