#pragma once
// File helpers in the manner of the platform's file manager. Paths are UTF-8 text; every
// operation answers false / nullopt on failure and never throws.
//
// No shared state: any thread; two threads writing one file is the callers' affair (the
// atomic write goes through a temporary sibling, then a rename).
//
//   std::string dir = ns::appendingPathComponent(home, "Library/Caches/news");
//   ns::FileManager::createDirectory(dir);
//   if (!ns::writeFile(ns::appendingPathComponent(dir, "list.json"), body)) return false;
//   auto text = ns::readFileText(ns::appendingPathComponent(dir, "list.json"));
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

namespace ns {

struct FileAttributes {
  uint64_t size = 0;
  Date modificationDate;
  bool isDirectory = false;
};

namespace FileManager {

bool fileExists(const std::string& path, bool* isDirectory = nullptr);
bool isDirectory(const std::string& path);
// Creates the folder; with intermediates also the missing parents. An existing folder is
// success only with intermediates, as on the platform.
bool createDirectory(const std::string& path, bool withIntermediates = true);
// Writes the contents (replacing a file that is there); atomically through a temporary file.
bool createFile(const std::string& path, std::string_view contents = {});
bool removeItem(const std::string& path);  // files and whole folders
// Fails when the destination exists, as the platform does.
bool moveItem(const std::string& from, const std::string& to);
bool copyItem(const std::string& from, const std::string& to);
// Names (not paths) of the entries of a folder, sorted; nullopt when it is no folder.
std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path);
std::optional<FileAttributes> attributesOfItem(const std::string& path);
std::optional<Data> contentsAtPath(const std::string& path);

}  // namespace FileManager

// Writes bytes to a file: with atomically, into a temporary file beside it, flushed to disk,
// then renamed over the target, so readers see the old file or the new one, never a part.
bool writeFile(const std::string& path, std::string_view bytes, bool atomically = true);
// Makes the folder and the missing ones above it, each owner-only (0700) whatever the
// umask; true when the folder is there.
bool createOwnerDirectories(const std::string& path);
inline bool writeFile(const std::string& path, const Data& bytes, bool atomically = true) {
  return writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   atomically);
}
std::optional<std::string> readFileText(const std::string& path);

// Path text helpers.
std::string appendingPathComponent(std::string_view base, std::string_view component);
std::string lastPathComponent(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
std::string pathExtension(std::string_view path);
std::string deletingPathExtension(std::string_view path);

}  // namespace ns
