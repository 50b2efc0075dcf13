#pragma once
// The messaging library's file service: the per-user folders below the documents folder
// ("/im/<user>"), existence tests that prepare a missing file's folder, sizes, copies and
// moves into the user's cache folder. Names from outside (user names, peers' file names)
// are reduced to safe path components, and final paths are checked to stay inside their
// folder.
//
// Threads: any thread, except that fileIsExist with a URL and the blocking fileSizeWithURL
// wait for the server (never on the main thread); the callbacks run on the main queue.
// Example:
//   auto dir = JQIMFileHelper::documentDirectorySubpath("im/alice/images");
//   auto kept = JQIMFileHelper::moveFile(downloadedPath, "photo.jpg");
//   JQIMFileHelper::fileSizeWithURL(url, [](int64_t size) { /* main queue */ });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class JQIMFileHelper {
 public:
  // The documents folder with the sub-path, created when missing; nullopt when it cannot
  // be made or the sub-path leaves the documents folder.
  static std::optional<std::string> documentDirectorySubpath(std::string_view subpath);
  // Makes the folder that contains the path. nullopt (no path) is success.
  static bool creatDir(const std::optional<std::string>& path);
  static bool creatFile(const std::string& path, const ns::Data& data);
  // When nothing exists at the path, its folder is created and the answer is false.
  static bool fileIsExist(const std::string& path);
  static bool fileIsExist(const std::string& path, int64_t fileSize);
  // True when the local file is at least as long as the server announces (a HEAD request of
  // up to 10 seconds, blocking: call it off the main thread).
  static bool fileIsExist(const std::string& path, const std::string& remotoUrl);
  static int64_t localFileSize(const std::string& path);
  // The announced content length: -1 when none was announced, 0 when no answer came.
  static int64_t fileSizeWithURL(const std::string& url);
  // The same without blocking; the callback runs on the main queue.
  static void fileSizeWithURL(const std::string& url, std::function<void(int64_t)> callBack);
  // Exports the video as MP4 beside it ("<name>.mp4"), in the background; the callback runs
  // on the main queue with the new file, or nullopt when the export did not complete (the
  // source is then kept, and callers must not delete it).
  static void convert2Mp4(const std::string& videoPath, std::function<void(std::optional<std::string>)> complete);
  static std::string sizeformat(double size);
  // Moves into the login user's cache folder; nullopt on failure or an existing destination.
  static std::optional<std::string> moveFile(const std::string& source, const std::string& fileName);
  // True without copying when the destination exists.
  static bool copyFile(const std::string& source, const std::string& destination);
  static bool addSkipBackupAttributeToItemAtURL(const std::string& path);
  static bool isExcludedFromBackup(const std::string& path);
  // Copies a photo-library asset to "<documents>/<file name>" in the background. Nothing
  // happens (no callback) when the target exists or the address is absent; otherwise the
  // callback runs on the main queue with the path, or with the library's error. The file
  // name may hold sub-folders but must stay inside the documents folder.
  using SaveCompletion = std::function<void(std::optional<std::string> path, std::optional<std::string> error)>;
  static void saveImageWithUrl(const std::optional<std::string>& assetUrl, const std::string& fileName,
                               SaveCompletion complete);
  static void saveVideoWithUrl(const std::optional<std::string>& assetUrl, const std::string& fileName,
                               SaveCompletion complete);

  // The stored messaging login user name (the persistent store's "JQIMUserName").
  static std::optional<std::string> loginUserName();
  // "/im/<user>" below the documents folder, created; nullopt without a login user.
  static std::optional<std::string> imCacheFolder();
  static std::optional<std::string> userCacheFolder(std::string_view userName);
  // A file of the login user's cache: "<cache>/<folder>/<name>" with the name reduced to
  // one component ("images", "audio", "video" folders); nullopt without a login user.
  static std::optional<std::string> cacheFilePath(std::string_view folder, std::string_view peerFileName);
  // "<cache>/<relative path>" when it stays inside the cache folder.
  static std::optional<std::string> getCacheFileUrl(std::string_view relativePath);
};
