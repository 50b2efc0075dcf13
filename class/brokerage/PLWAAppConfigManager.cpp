/*
 * Turns JSON files into model records: plwaConfigBytes picks the copy to read,
 * PLWAUtils::jsonToObject parses it and PLWARuntimeToModelWithDictionary copies its keys. The home
 * and trade getters go through ConfigLoadWithFileName and hand out the same configRespond_, so a
 * later load also changes what earlier callers still hold. getAllFuncMenu uses neither member and
 * fills a record of its own.
 */
#include "PLWAAppConfigManager.h"

#include "PLWAUtils.h"
#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"

namespace {

PLWAAppConfigManager*& plwaSharedConfigManager() {
  static PLWAAppConfigManager* shared = nullptr;
  return shared;
}

[[maybe_unused]] const bool kPLWAAppConfigManagerReset =
    gcd::registerTestReset("PLWAAppConfigManager", [] { PLWAAppConfigManager::resetForTests(); });

// The bytes of the documents copy when there is one, else of the bundle's.
std::optional<ns::Data> plwaConfigBytes(std::string_view fileName, bool documentsFirst) {
  if (documentsFirst) {
    std::string docs = PLWAUtils::getDocumentFilePath(fileName);
    // Existence alone decides: a documents copy that exists but cannot be parsed is not replaced
    // by the bundle's.
    if (ns::FileManager::fileExists(docs)) return ns::FileManager::contentsAtPath(docs);
  }
  auto path = PLWAUtils::getBundleFileWithFilePath(fileName);
  if (!path) return std::nullopt;
  return ns::FileManager::contentsAtPath(*path);
}

}  // namespace

PLWAAppConfigManager& PLWAAppConfigManager::defaultAppConfigManager() {
  auto*& shared = plwaSharedConfigManager();
  if (!shared) shared = new PLWAAppConfigManager();
  return *shared;
}

void PLWAAppConfigManager::resetForTests() {
  // Deleting a null pointer does nothing, so a reset before the first use is fine. References
  // taken earlier dangle from here on; response records live on with their shared owners.
  delete plwaSharedConfigManager();
  plwaSharedConfigManager() = nullptr;
}

void PLWAAppConfigManager::ConfigLoadWithFileName(std::string_view fileName) {
  auto bytes = plwaConfigBytes(fileName, true);
  ns::Value parsed = bytes ? PLWAUtils::jsonToObject(*bytes) : ns::Value();
  if (!configModel_) configModel_ = std::make_shared<PLWABaseConfigModel>();
  if (!configRespond_) configRespond_ = std::make_shared<PLWABaseConfigRespond>();
  if (const auto* d = parsed.ifDictionary()) PLWARuntimeToModelWithDictionary(*configRespond_, *d);
}

PLWABaseConfigRespondPtr PLWAAppConfigManager::getFinacingHomeConfigInfo() {
  ConfigLoadWithFileName("homeConfig.json");
  return configRespond_;
}

PLWABaseConfigRespondPtr PLWAAppConfigManager::getTradeConfigInfo() {
  ConfigLoadWithFileName("tradeconfig.json");
  return configRespond_;
}

PLWAConfigItemInfoPtr PLWAAppConfigManager::getAllFuncMenu() {
  auto info = std::make_shared<PLWAConfigItemInfo>();
  auto bytes = plwaConfigBytes("funcItem.json", false);
  ns::Value parsed = bytes ? PLWAUtils::jsonToObject(*bytes) : ns::Value();
  if (const auto* d = parsed.ifDictionary()) PLWARuntimeToModelWithDictionary(*info, *d);
  return info;
}
