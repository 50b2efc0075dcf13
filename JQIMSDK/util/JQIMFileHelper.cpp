#include "JQIMFileHelper.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "JQFileHelper.h"
#include "JQIMCacheHelper.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace {
constexpr const char* kBackupAttribute = "user.kvx.excludedFromBackup";
}  // namespace

std::optional<std::string> JQIMFileHelper::documentDirectorySubpath(std::string_view subpath) {
  std::string docs = ns::documentsDirectory();
  std::string path = subpath.empty() ? docs : ns::appendingPathComponent(docs, subpath);
  if (!JQFileHelper::isPathInside(path, docs, true)) {
    ns::logLine("documents sub-path refused: " + std::string(subpath));
    return std::nullopt;
  }
  if (ns::FileManager::isDirectory(path)) return path;
  if (!ns::FileManager::createDirectory(path, true)) return std::nullopt;
  return path;
}

bool JQIMFileHelper::creatDir(const std::optional<std::string>& path) {
  if (!path) return true;
  auto parts = ns::componentsSeparatedByString(*path, "/");
  parts.pop_back();
  std::string folder;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) folder += "/";
    folder += parts[i];
  }
  if (ns::FileManager::isDirectory(folder)) return true;
  if (folder.empty()) return false;
  return ns::FileManager::createDirectory(folder, true);
}

bool JQIMFileHelper::creatFile(const std::string& path, const ns::Data& data) { return ns::writeFile(path, data); }

bool JQIMFileHelper::fileIsExist(const std::string& path) {
  if (ns::FileManager::fileExists(path)) return true;
  creatDir(path);
  return false;
}

bool JQIMFileHelper::fileIsExist(const std::string& path, int64_t fileSize) {
  if (!ns::FileManager::fileExists(path)) {
    creatDir(path);
    return false;
  }
  return localFileSize(path) >= fileSize;
}

int64_t JQIMFileHelper::localFileSize(const std::string& path) {
  auto a = ns::FileManager::attributesOfItem(path);
  return a ? static_cast<int64_t>(a->size) : 0;
}

std::string JQIMFileHelper::sizeformat(double size) {
  static const char* units[] = {"Bytes", "KB", "MB", "GB", "TB"};
  int i = 0;
  while (std::fabs(static_cast<float>(size)) >= 1024 && i < 4) {
    size /= 1024;
    ++i;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%s", size, units[i]);
  return buf;
}

std::optional<std::string> JQIMFileHelper::moveFile(const std::string& source, const std::string& fileName) {
  auto cache = imCacheFolder();
  if (!cache) return std::nullopt;
  std::string dest = ns::appendingPathComponent(*cache, fileName);
  if (!JQFileHelper::isPathInside(dest, *cache)) {
    ns::logLine("拷贝视频文件失败：" + fileName + " leaves the cache folder");
    return std::nullopt;
  }
  std::string folder = ns::deletingLastPathComponent(dest);
  if (!ns::FileManager::fileExists(folder) && !ns::FileManager::createDirectory(folder, true)) return std::nullopt;
  if (!ns::FileManager::copyItem(source, dest)) {
    ns::logLine("拷贝视频文件失败：" + dest);
    return std::nullopt;
  }
  ns::FileManager::removeItem(source);
  return dest;
}

bool JQIMFileHelper::copyFile(const std::string& source, const std::string& destination) {
  if (ns::FileManager::fileExists(destination)) return true;
  if (!ns::FileManager::copyItem(source, destination)) {
    ns::logLine("拷贝文件失败：" + source);
    return false;
  }
  return true;
}

bool JQIMFileHelper::addSkipBackupAttributeToItemAtURL(const std::string& path) {
  if (!ns::FileManager::fileExists(path)) {
    ns::logLine("Error excluding " + ns::lastPathComponent(path) + " from backup no such item");
    return false;
  }
  if (::setxattr(path.c_str(), kBackupAttribute, "1", 1, 0) != 0) {
    // File systems without user attributes keep nothing to back up from.
    if (errno == ENOTSUP) return true;
    ns::logLine("Error excluding " + ns::lastPathComponent(path) + " from backup " + std::to_string(errno));
    return false;
  }
  return true;
}

bool JQIMFileHelper::isExcludedFromBackup(const std::string& path) {
  char v = 0;
  return ::getxattr(path.c_str(), kBackupAttribute, &v, 1) == 1 && v == '1';
}

std::optional<std::string> JQIMFileHelper::loginUserName() {
  ns::Value v = JQIMCacheHelper::valueForKey(kJQIMUserNameKey);
  if (!v.isText()) return std::nullopt;
  return v.text();
}

std::optional<std::string> JQIMFileHelper::userCacheFolder(std::string_view userName) {
  return documentDirectorySubpath("/im/" + JQFileHelper::safePathComponent(userName));
}

std::optional<std::string> JQIMFileHelper::imCacheFolder() {
  auto name = loginUserName();
  if (!name) return std::nullopt;
  return userCacheFolder(*name);
}

std::optional<std::string> JQIMFileHelper::cacheFilePath(std::string_view folder, std::string_view peerFileName) {
  auto cache = imCacheFolder();
  if (!cache) return std::nullopt;
  std::string path = ns::appendingPathComponent(ns::appendingPathComponent(*cache, folder),
                                                JQFileHelper::safePathComponent(peerFileName));
  if (!JQFileHelper::isPathInside(path, *cache)) return std::nullopt;
  return path;
}

std::optional<std::string> JQIMFileHelper::getCacheFileUrl(std::string_view relativePath) {
  auto cache = imCacheFolder();
  if (!cache) return std::nullopt;
  std::string path = ns::appendingPathComponent(*cache, relativePath);
  if (!JQFileHelper::isPathInside(path, *cache)) return std::nullopt;
  return path;
}
