#pragma once
// The keeper of the brokerage screens' configuration files. "homeConfig.json" and
// "tradeconfig.json" are read into one response record, refilled in place by every load (a
// later file overwrites only the keys it names); "funcItem.json" is the catalogue of function
// items offered to the customisation screen. A file in the documents folder of the same name
// wins over the bundle's copy (the app itself never writes one). A missing or broken file
// leaves the record as it was. Main thread.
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

  const std::shared_ptr<PLWABaseConfigModel>& configModel() const { return configModel_; }
  const PLWABaseConfigRespondPtr& configRespond() const { return configRespond_; }

 private:
  PLWAAppConfigManager() = default;
  std::shared_ptr<PLWABaseConfigModel> configModel_;
  PLWABaseConfigRespondPtr configRespond_;
};
