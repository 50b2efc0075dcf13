/*
 * Locates, sizes, copies and fills the files of the messaging library, with one cache folder per
 * logged-in user below the documents folder. Cache paths are built from the stored login name on
 * each call, are absent without it, and are tested against their base folder after joining. Remote
 * sizes come from HEAD requests, either blocking the caller or answering later. Video conversion
 * and photo saving work on a global queue and hand their result to the main queue.
 */
#include "JQIMFileHelper.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "JQFileHelper.h"
#include "JQIMCacheHelper.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "dispatch/Queue.h"
#include "kits/Photos.h"
#include "net/HttpClient.h"

#include <condition_variable>
#include <mutex>

namespace {
// Linux lets ordinary processes set extended attributes under the user. prefix.
constexpr const char* kBackupAttribute = "user.kvx.excludedFromBackup";
}  // namespace

// Asking for the path also creates the folder, so on success it exists; imCacheFolder and the
// methods built on it rely on that.
std::optional<std::string> JQIMFileHelper::documentDirectorySubpath(std::string_view subpath) {
  std::string docs = ns::documentsDirectory();
  std::string path = subpath.empty() ? docs : ns::appendingPathComponent(docs, subpath);
  // Tested before anything is created, so a refused sub-path leaves no folder behind.
  if (!JQFileHelper::isPathInside(path, docs, true)) {
    ns::logLine("documents sub-path refused: " + std::string(subpath));
    return std::nullopt;
  }
  if (ns::FileManager::isDirectory(path)) return path;
  if (!ns::FileManager::createDirectory(path, true)) return std::nullopt;
  return path;
}

// Makes the folder that holds the file, not the path itself: "/a/b/c.txt" splits into "", "a", "b"
// and "c.txt", the last is dropped, and the rest joins to "/a/b", the empty first part keeping the
// leading slash. An absent path counts as done.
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
  // Reached for a bare file name or a file right under "/", where nothing is left to create.
  if (folder.empty()) return false;
  return ns::FileManager::createDirectory(folder, true);
}

bool JQIMFileHelper::creatFile(const std::string& path, const ns::Data& data) { return ns::writeFile(path, data); }

bool JQIMFileHelper::fileIsExist(const std::string& path) {
  if (ns::FileManager::fileExists(path)) return true;
  // A missing file gets its folder made on the way, so that the caller can go on to write it.
  // Whether that worked is not reported.
  creatDir(path);
  return false;
}

bool JQIMFileHelper::fileIsExist(const std::string& path, int64_t fileSize) {
  if (!ns::FileManager::fileExists(path)) {
    creatDir(path);
    return false;
  }
  // A file shorter than asked, such as a download that broke off, counts as missing; a longer one
  // counts as present.
  return localFileSize(path) >= fileSize;
}

// Blocks on the network, but only when the local file exists. If the remote size comes out as 0, a
// local file of any length passes.
bool JQIMFileHelper::fileIsExist(const std::string& path, const std::string& remotoUrl) {
  if (!ns::FileManager::fileExists(path)) {
    creatDir(path);
    return false;
  }
  return localFileSize(path) >= fileSizeWithURL(remotoUrl);
}

namespace {

net::HttpClientRequest headRequest(const std::string& url) {
  net::HttpClientRequest req;
  // HEAD brings the headers alone, so the length is learnt without fetching the body.
  req.method = "HEAD";
  req.url = url;
  req.timeoutSeconds = 10;
  return req;
}

int64_t announcedLength(const net::HttpResult& r) {
  // A result without an HTTP status gives 0, which callers cannot tell from an empty file.
  if (r.response.status == 0) return 0;
  return r.response.expectedContentLength;
}

}  // namespace

int64_t JQIMFileHelper::fileSizeWithURL(const std::string& url) {
  struct Wait {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    int64_t size = 0;
  };
  // Shared with the callback, which may still run after the wait was given up and this function
  // has returned; locals would be gone by then.
  auto w = std::make_shared<Wait>();
  net::HttpCallbacks cb;
  cb.onComplete = [w](const net::HttpResult& r) {
    std::lock_guard lock(w->mu);
    w->size = announcedLength(r);
    w->done = true;
    w->cv.notify_all();
  };
  // The answer comes on a queue of its own. On the main queue, a call from the main thread would
  // wait for a callback that it keeps from running.
  auto queue = gcd::createSerialQueue("JQIMFileHelper.fileSize");
  auto id = net::HttpClient::shared().start(headRequest(url), std::move(cb), queue);
  std::unique_lock lock(w->mu);
  // The transfer has its own 10-second limit; the margin only guards against a lost answer.
  if (!w->cv.wait_for(lock, std::chrono::seconds(12), [&] { return w->done; })) {
    // The callback takes the same mutex, so holding it during cancel could lock up if cancel runs
    // or awaits the callback. The size is read under the lock again: an answer that came meanwhile
    // still counts, otherwise it stays 0.
    lock.unlock();
    net::HttpClient::shared().cancel(id);
    lock.lock();
  }
  ns::logLine("fileSizeWithURL：" + std::to_string(w->size));
  return w->size;
}

// Returns at once and answers on the main queue; callBack may be empty.
void JQIMFileHelper::fileSizeWithURL(const std::string& url, std::function<void(int64_t)> callBack) {
  net::HttpCallbacks cb;
  cb.onComplete = [callBack = std::move(callBack)](const net::HttpResult& r) {
    if (callBack) callBack(announcedLength(r));
  };
  net::HttpClient::shared().start(headRequest(url), std::move(cb), gcd::mainQueue());
}

void JQIMFileHelper::convert2Mp4(const std::string& videoPath,
                                 std::function<void(std::optional<std::string>)> complete) {
  gcd::async(gcd::globalQueue(), [videoPath, complete = std::move(complete)] {
    // Each way out below goes through deliver, so complete runs on the main queue with either the
    // output path or an absent value.
    auto deliver = [complete](std::optional<std::string> out) {
      gcd::async(gcd::mainQueue(), [complete, out] {
        if (complete) complete(out);
      });
    };
    auto presets = kits::MediaAsset::exportPresetsCompatibleWithAsset(videoPath);
    if (std::find(presets.begin(), presets.end(), kits::kExportPresetHighestQuality) == presets.end()) {
      deliver(std::nullopt);
      return;
    }
    // The result lands beside the source: "/v/clip.mov" gives "/v/clip.mp4", while "/v/clip.mp4"
    // gives itself and is turned down below.
    std::string output = ns::deletingPathExtension(videoPath) + ".mp4";
    if (output == videoPath) {
      // Exporting onto the source would destroy it.
      deliver(std::nullopt);
      return;
    }
    kits::MediaAsset::exportAsynchronously(
        videoPath, output, kits::kExportPresetHighestQuality, kits::kFileTypeMPEG4, true,
        [deliver, output](kits::ExportStatus status, const std::string& error) {
          switch (status) {
            case kits::ExportStatus::Completed: ns::logLine("completed."); break;
            case kits::ExportStatus::Failed: ns::logLine("failed, error:" + error + "."); break;
            case kits::ExportStatus::Cancelled: ns::logLine("cancelled."); break;
            default: ns::logLine("others."); break;
          }
          if (status == kits::ExportStatus::Completed) {
            deliver(output);
          } else {
            deliver(std::nullopt);
          }
        });
  });
}

int64_t JQIMFileHelper::localFileSize(const std::string& path) {
  auto a = ns::FileManager::attributesOfItem(path);
  // A missing file gives 0, just like an empty one.
  return a ? static_cast<int64_t>(a->size) : 0;
}

std::string JQIMFileHelper::sizeformat(double size) {
  static const char* units[] = {"Bytes", "KB", "MB", "GB", "TB"};
  int i = 0;
  // The limit of 4 keeps the index inside the table, so sizes beyond 1024 TB stay in TB. 1536 is
  // divided once and gives "1.50KB"; the absolute value lets negative sizes scale the same way.
  while (std::fabs(static_cast<float>(size)) >= 1024 && i < 4) {
    size /= 1024;
    ++i;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%s", size, units[i]);
  return buf;
}

// fileName may contain sub-folders; they are created below the user's cache folder if the joined
// path stays inside it.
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
  // Removed only after the copy has succeeded, so a failure on the way leaves the source in place.
  ns::FileManager::removeItem(source);
  return dest;
}

bool JQIMFileHelper::copyFile(const std::string& source, const std::string& destination) {
  // An existing destination counts as success and is kept as it is, even if the source differs.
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
  // Flags of 0 create the attribute or replace it, so marking a file twice works. The value is the
  // single character that isExcludedFromBackup looks for.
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
  // getxattr returns the length of the value. A missing attribute gives -1, and so does a value
  // too long for the one-byte buffer; both read as not excluded.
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
  // peerFileName goes through safePathComponent, but folder is joined as given, so the test below
  // has to cover the whole path.
  std::string path = ns::appendingPathComponent(ns::appendingPathComponent(*cache, folder),
                                                JQFileHelper::safePathComponent(peerFileName));
  if (!JQFileHelper::isPathInside(path, *cache)) return std::nullopt;
  return path;
}

// Only builds the path; whether a file lies there is left to the caller.
std::optional<std::string> JQIMFileHelper::getCacheFileUrl(std::string_view relativePath) {
  auto cache = imCacheFolder();
  if (!cache) return std::nullopt;
  std::string path = ns::appendingPathComponent(*cache, relativePath);
  if (!JQFileHelper::isPathInside(path, *cache)) return std::nullopt;
  return path;
}

namespace {

// Common body of the picture and video saves. Once the work is queued, complete comes on the main
// queue with either a path or an error text. If the target is refused or already there, or no URL
// is given, nothing is queued and complete is not called.
void saveAsset(const std::optional<std::string>& assetUrl, const std::string& fileName,
               JQIMFileHelper::SaveCompletion complete, bool picture) {
  std::string docs = ns::documentsDirectory();
  std::string target = ns::appendingPathComponent(docs, fileName);
  if (fileName.empty() || !JQFileHelper::isPathInside(target, docs)) {
    ns::logLine("asset target refused: " + fileName);
    return;
  }
  // For a missing target this also makes its folder, which fopen further down needs, as it creates
  // files but not folders.
  if (JQIMFileHelper::fileIsExist(target)) return;
  // Asked again for pictures because here the result counts: without the folder the save is not
  // started.
  if (picture && !JQIMFileHelper::creatDir(target)) return;
  if (!assetUrl) return;
  gcd::async(gcd::globalQueue(), [url = *assetUrl, target, complete = std::move(complete), picture] {
    kits::AssetError error;
    auto bytes = kits::PhotoLibrary::assetForURL(url, &error);
    std::optional<std::string> path, message;
    if (!bytes) {
      message = error.description;
    } else {
      // Pictures are written at once; videos in 1 MiB pieces, as they may be large.
      if (picture) {
        ns::writeFile(target, *bytes, true);
      } else if (FILE* f = std::fopen(target.c_str(), "ab")) {
        constexpr size_t kChunk = 1048576;
        for (size_t off = 0; off < bytes->size(); off += kChunk) {
          // The last piece is whatever remains: 2621440 bytes go out as two pieces of 1048576 and
          // one of 524288.
          size_t n = std::min(kChunk, bytes->size() - off);
          if (std::fwrite(bytes->data() + off, 1, n, f) != n) break;
        }
        std::fclose(f);
      }
      path = target;
    }
    gcd::async(gcd::mainQueue(), [complete, path, message] {
      if (complete) complete(path, message);
    });
  });
}

}  // namespace

void JQIMFileHelper::saveImageWithUrl(const std::optional<std::string>& assetUrl, const std::string& fileName,
                                      SaveCompletion complete) {
  saveAsset(assetUrl, fileName, std::move(complete), true);
}

void JQIMFileHelper::saveVideoWithUrl(const std::optional<std::string>& assetUrl, const std::string& fileName,
                                      SaveCompletion complete) {
  saveAsset(assetUrl, fileName, std::move(complete), false);
}
