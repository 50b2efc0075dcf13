#pragma once
// File utilities of the base library. A path is given when it is not empty by
// JQStringHelper::isNotEmpty; failures are logged and reported only by the result.
// Keeps no state: any thread; two writers of one file must order themselves.
// Example:
//   std::string path = JQFileHelper::documentFolder() + "/draft.txt";
//   ns::Value text("hello");
//   if (JQFileHelper::writeContent(&text, path, false))
//     auto bytes = JQFileHelper::readContentOfFile(path);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class JQFileHelper {
 public:
  static std::string documentFolder();
  static std::string bundleFolder();
  static std::string homeFolder();
  static std::string libFolder();
  static std::string cacheFolder();
  static std::string tempFolder();

  static bool isFileExists(const std::string& path);
  static bool isDirectory(const std::string& path);
  static std::optional<std::vector<std::string>> listFiles(const std::string& folder);
  // A file is created only inside an existing folder; a folder with all missing parents.
  static bool createFile(const std::string& path, bool isDirectory);
  static bool removeFile(const std::string& path);
  static void writeXml(const std::optional<std::string>& text, const std::string& path);
  // Texts as UTF-8, bytes as they are, numbers as their text, archivable objects archived.
  static bool writeContent(const ns::Value* content, const std::string& path, bool isExtend);
  static std::optional<ns::Data> readContentOfFile(const std::string& path);
  // Both replace an existing destination and create its folder.
  static bool moveFile(const std::string& from, const std::string& to);
  static bool copyFile(const std::string& from, const std::string& to);
  // Bytes of the tree without following links (a folder counts its own entry too).
  static int64_t getFolderSizeAtPath(const char* folderPath);
  // The first entry at any depth whose name matches (ignoring case; a name without "."
  // is compared with the entry's name before its first ".").
  static std::optional<std::string> getFilePathByName(const std::string& name, const std::string& folder);

  // The configuration files: catalogs of items, and plain items.
  static std::optional<ns::Dictionary> readSystemConfigXml(const std::string& fileName);
  static std::optional<ns::Dictionary> readPlugnConfigXml(const std::string& fileName);
  // Where an XML configuration file of the bundle is: a resource, else inside a ".bundle".
  static std::optional<std::string> findConfigFile(const std::string& fileName);

  // A name that came from outside (a user name, a peer's file name) reduced to one path
  // component that cannot climb out of or name its folder: separators and NULs become
  // "_", "." and ".." become "_", and an empty name "_".
  static std::string safePathComponent(std::string_view name);
  // True when path, with "." and ".." resolved and symbolic links of existing parts
  // followed, lies inside folder (or is folder itself only when allowSame).
  static bool isPathInside(const std::string& path, const std::string& folder, bool allowSame = false);
};
