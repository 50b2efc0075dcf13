#pragma once
// The keeper of the brokerage screens' configuration files. "homeConfig.json" and
// "tradeconfig.json" are read into one response record, refilled in place by every load (a
// later file overwrites only the keys it names); "funcItem.json" is the catalogue of function
// items offered to the customisation screen. A file in the documents folder of the same name
// wins over the bundle's copy (the app itself never writes one). A missing or broken file
// leaves the record as it was. It also turns a configured item or a link into its action
// (a web page, the news or dragon-tiger module, a router message). Main thread.
//
//   auto respond = PLWAAppConfigManager::defaultAppConfigManager().getFinacingHomeConfigInfo();
//   for (auto& section : respond->homeConfig()) ...   // itemType 10 to 17
#include <memory>
#include <string>
#include <string_view>

#include "PLWAConfigModels.h"

class PLWAAppConfigManager {
 public:
  static PLWAAppConfigManager& defaultAppConfigManager();
  // Tests: a fresh manager (no record yet).
  static void resetForTests();

  // Loads "homeConfig.json" into the record and returns it.
  PLWABaseConfigRespondPtr getFinacingHomeConfigInfo();
  // Loads "tradeconfig.json" into the same record and returns it.
  PLWABaseConfigRespondPtr getTradeConfigInfo();
  // The bundle's "funcItem.json" as a new item group (empty when it cannot be read).
  PLWAConfigItemInfoPtr getAllFuncMenu();
  // Creates the records on first use and fills the response from the named file.
  void ConfigLoadWithFileName(std::string_view fileName);

  // --- function-item actions (by the integer values of funcType and funcId) ---
  // Type 1: the native item; type 2: a web or router link (below); other types nothing.
  // Type 2 in this order: a linkUrl holding "10061" goes to callKvxMethodWithURLString;
  // one holding "8805" to router 8805 with the link as its parameters; id 10010 opens
  // "相似K线" at the link with "userId=plwa" and the news user id (none without a mobile
  // number); else the framework web page (an http link as it is, escaped for id 90000; a
  // path on the local server).
  static void goToLinkTypeWithConfigItem(const PLWAConfigItemDetailPtr& item);
  // Id 10005 pushes the news module's root, 10000 the dragon-tiger list's (both made by
  // name, so whichever module registers them is found); any other id runs its linkUrl.
  static void goToVCWithItem(const PLWAConfigItemDetailPtr& item);
  // Runs a link outside any web page: a trailing "/" dropped, then "http://action:" and
  // "http://tradeaction:" links go to the router as page links (the outside allow-list
  // decides), any other link through the web views' three filter stages. The load decision
  // of the deciding stage; callers ignore it.
  static bool callKvxMethodWithURLString(const std::string& link);
  // The 10010 page address of a link for the stored mobile number ("" when none).
  static std::string similarKLineAddress(const std::string& linkUrl, const std::string& mobile);
  // The news user id: SHA-1 of the MD5 of "mobile+appid", both in lower-case hexadecimal.
  static std::string newsUserId(const std::string& mobile);

  const std::shared_ptr<PLWABaseConfigModel>& configModel() const { return configModel_; }
  const PLWABaseConfigRespondPtr& configRespond() const { return configRespond_; }

 private:
  PLWAAppConfigManager() = default;
  std::shared_ptr<PLWABaseConfigModel> configModel_;
  PLWABaseConfigRespondPtr configRespond_;
};
