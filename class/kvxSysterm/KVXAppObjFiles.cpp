// The application object's file duties: page folders and data files copied once from the
// app's resource bundles, the CRC list of the page store, and the backup exclusion mark.
#include "KVXAppObj.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "kvxHttpPrivate.h"
#include "kvxLogFile.h"

namespace fs = std::filesystem;

namespace {

// The resource path of "<name>.bundle" among the main bundle's resources.
std::optional<std::string> resourceBundle(const std::string& name) {
  auto path = ns::Bundle::mainBundle()->pathForResource(name, "bundle");
  std::error_code ec;
  if (!path || path->empty() || !fs::is_directory(*path, ec)) return std::nullopt;
  return path;
}

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Entry names in a stable order (a folder listing has none of its own here).
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// The signed little-endian value of the last four bytes; nullopt for a shorter file.
std::optional<int32_t> lastFourBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::streamoff size = in.tellg();
  if (size < 4) return std::nullopt;
  in.seekg(size - 4);
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return std::nullopt;
  uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  int32_t v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

}  // namespace

void KVXAppObj::kvxCopyAjaxDataFromBundle(const std::string& bundle, const std::string& folder) {
  auto res = resourceBundle(bundle);
  if (!res || folder.empty()) return;
  const std::string source = *res + "/" + folder + "/";
  const std::string dest = kvxHttpfilepath(folder);
  if (exists(dest)) return;
  std::error_code ec;
  fs::create_directories(fs::path(dest).parent_path(), ec);
  fs::copy(source, dest, fs::copy_options::recursive, ec);
  if (ec) {
    ns::logIf(kvxLogBitDump, "copy " + folder + ": " + ec.message());
    return;
  }
  const std::string crcPath = kvxhttpcrcPath();
  ns::Dictionary list;
  if (auto v = ns::readPlistFile(crcPath); v && v->isDictionary()) list = v->dictionary();
  else fs::create_directories(fs::path(crcPath).parent_path(), ec);
  kvxGetAjaxFileCrc(folder, list);
  ns::writePlistFile(crcPath, ns::Value(list));
  ns::logIf(kvxLogBitDump, ns::Value(list).description());
}

void KVXAppObj::kvxGetAjaxFileCrc(const std::string& folder, ns::Dictionary& crcs) {
  if (folder.empty()) return;
  const std::string base = kvxHttpfilepath(folder);
  for (const std::string& name : listing(base)) {
    ns::logIf(kvxLogBitDump, name);
    const std::string rel = folder + "/" + name;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(kvxHttpfilepath(rel), ec))) {
      kvxGetAjaxFileCrc(rel, crcs);
      continue;
    }
    // A file under four bytes carries no CRC: it gets no entry.
    if (auto crc = lastFourBytes(kvxHttpfilepath(rel))) crcs.set("/" + rel, ns::Value(std::to_string(*crc)));
  }
}

void KVXAppObj::kvxCopyDataBaseFromBundle(const std::string& bundle, const std::string& fileName) {
  auto res = resourceBundle(bundle);
  if (!res || fileName.empty() || fileName.find("..") != std::string::npos) return;
  const std::string source = *res + "/" + fileName;
  const std::string dest = ns::documentsDirectory() + "/" + fileName;
  if (exists(dest)) return;
  std::error_code ec;
  fs::create_directories(fs::path(dest).parent_path(), ec);
  fs::copy_file(source, dest, ec);
  // The bundle's copy stays: the app's resources are never deleted.
  if (ec) ns::logIf(kvxLogBitError, "copy " + fileName + ": " + ec.message());
}

void KVXAppObj::fileList(const std::string& folder) {
  for (const std::string& name : listing(folder)) {
    const std::string path = folder + "/" + name;
    if (name.rfind("kvx", 0) == 0 || name == "HttpServer" || name == "Tech" || name == "Trend")
      addSkipBackupAttributeToItemAtPath(path);
    std::error_code ec;
    // Links are not followed: a link to a parent would never end.
    if (fs::is_directory(fs::symlink_status(path, ec))) fileList(path);
  }
}

bool KVXAppObj::addSkipBackupAttributeToItemAtPath(const std::string& path) {
  if (::lsetxattr(path.c_str(), kBackupExclusionAttribute, "1", 1, 0) == 0) return true;
  ns::logIf(kvxLogBitDump,
            "Error excluding " + fs::path(path).filename().string() + " from backup " + std::strerror(errno));
  return false;
}
