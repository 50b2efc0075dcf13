#pragma once
// Bundles are folders. The main bundle is $KVX_BUNDLE_DIR when set, else the "resources"
// folder found beside the program or in one of its parent folders (the repository layout),
// else "resources" in the working directory. Sub-bundles are "<name>.bundle" folders inside.
//
// Any thread: the main bundle is found once under a lock, and a bundle's strings tables are
// loaded under its own lock.
//
//   auto main = ns::Bundle::mainBundle();
//   auto plist = main->pathForResource("kvxHQConfig", "plist");  // nullopt when absent
//   std::string title = main->localizedStringForKey("kvxQuote", "行情");
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

namespace ns {

class Bundle {
 public:
  static std::shared_ptr<Bundle> mainBundle();
  // nullptr when the path is no folder.
  static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);
  // Drops the main bundle so the next call finds it again (tests).
  static void resetForTests();

  const std::string& bundlePath() const { return path_; }
  const std::string& resourcePath() const { return path_; }

  // "<subdir>/<name>.<type>" in the bundle, then in its localisation folders ("zh-Hans.lproj",
  // "Base.lproj", "en.lproj"). An empty type takes the name as the whole file name. Names
  // that climb out of the bundle ("..") find nothing.
  std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                             std::string_view subdir = {}) const;
  // Every file of the type in the folder, sorted.
  std::vector<std::string> pathsForResources(std::string_view type, std::string_view subdir = {}) const;
  // The sub-bundle "<name>.bundle" (searched like any resource), or nullptr.
  std::shared_ptr<Bundle> subBundle(std::string_view name) const;

  // Info.plist of the bundle (empty when absent or unreadable).
  const Dictionary& infoDictionary() const { return info_; }
  Value objectForInfoDictionaryKey(std::string_view key) const;
  std::string bundleIdentifier() const;    // CFBundleIdentifier, default "com.kvx.kvxapp"
  std::string shortVersionString() const;  // CFBundleShortVersionString, default "1.0.0"
  std::string bundleVersion() const;       // CFBundleVersion, default "1"
  std::string bundleName() const;          // CFBundleName, default the folder name
  // A usage text such as "NSCameraUsageDescription"; empty when absent.
  std::string usageDescription(std::string_view key) const;

  // The platform's lookup: the table's value for the key; for a missing key (or table) the
  // given value, or the key itself when that value is empty. An empty table means
  // "Localizable".
  std::string localizedStringForKey(std::string_view key, std::string_view value,
                                    std::string_view table = {}) const;
  // The entry itself, nullopt when the table or key is missing.
  std::optional<std::string> stringForKey(std::string_view key, std::string_view table) const;
  // The whole table ("<table>.strings"), loaded once; nullptr when missing or malformed.
  std::shared_ptr<const Dictionary> stringsTable(std::string_view table) const;

  explicit Bundle(std::string path);

 private:
  std::string path_;
  Dictionary info_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const Dictionary>, std::less<>> tables_;
};

}  // namespace ns
