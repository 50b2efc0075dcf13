#include "kvxHTTPFile.h"

#include <zlib.h>

#include <condition_variable>
#include <cstdio>
#include <random>

#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxChannelNumber.h"
#include "kvxHttpPrivate.h"
#include "kvxLogFile.h"
#include "kvxRC4Zlib.h"
#include "kvxResourcePath.h"
#include "kvxSkinNumber.h"
#include "net/HttpClient.h"

namespace {

// Shipped default; deployments set "kvxserver_httpFileKey" to the key of their page server.
constexpr const char* kDefaultPageKey = "3f6a9c2e81d47b05e6c93a18f2d05b7c";

std::mutex g_settingsMutex;
std::optional<std::string> g_pageKey;
std::vector<ns::Data> g_anchors;
std::function<void(bool)> g_activity;

std::mutex g_hTTPFileShareMutex;
std::shared_ptr<kvxHTTPFile> g_hTTPFileShare;
ns::Dictionary g_registry;  // channel key -> registered

std::string entryName(std::string_view urlPath) {
  std::string name(urlPath);
  if (name.size() < 2 || name.compare(name.size() - 2, 2, kvxHttpFileSuffix) != 0) name += kvxHttpFileSuffix;
  return name;
}

void showActivity(bool visible) {
  std::function<void(bool)> handler;
  {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    handler = g_activity;
  }
  if (handler) gcd::async(gcd::mainQueue(), [handler, visible] { handler(visible); });
}

// The first length bytes deciphered with the page store key.
std::optional<ns::Data> decipher(const ns::Data& data, size_t length) {
  std::string key = kvxHttpFilePageKey();
  ns::Data out(length);
  if (!kvxRC4Crypt(key.c_str(), data.data(), out.data(), length)) return std::nullopt;
  return out;
}

uint32_t crcTail(const ns::Data& data) {
  size_t n = data.size();
  return uint32_t(data[n - 4]) | uint32_t(data[n - 3]) << 8 | uint32_t(data[n - 2]) << 16 | uint32_t(data[n - 1]) << 24;
}

// One synchronous GET; nullopt unless it ends with status 200.
std::optional<ns::Data> fetch(const std::string& url) {
  kvxLogIf(kvxLogBitTrace, "=========download file : " + url);
  net::HttpClientRequest req;
  req.url = url;
  {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    req.anchorCertificates = g_anchors;
  }
  auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto result = std::make_shared<std::optional<net::HttpResult>>();
  net::HttpCallbacks callbacks;
  callbacks.onComplete = [done, result](const net::HttpResult& r) {
    std::lock_guard<std::mutex> lock(done->first);
    *result = r;
    done->second.notify_all();
  };
  net::HttpClient::shared().start(std::move(req), std::move(callbacks), gcd::globalQueue());
  std::unique_lock<std::mutex> lock(done->first);
  done->second.wait(lock, [&] { return result->has_value(); });
  const net::HttpResult& r = **result;
  if (!r.ok() || r.response.status != 200) return std::nullopt;
  return r.response.body;
}

}  // namespace

std::string kvxHttpFilePageKey() {
  {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    if (g_pageKey) return *g_pageKey;
  }
  return kvxTableString("kvxappserver", "kvxserver_httpFileKey", kDefaultPageKey);
}

void kvxSetHttpFilePageKey(std::optional<std::string> key) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_pageKey = std::move(key);
}

void kvxSetHttpFileTrustAnchors(std::vector<ns::Data> anchors) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_anchors = std::move(anchors);
}

void kvxSetHttpFileActivityHandler(std::function<void(bool visible)> handler) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_activity = std::move(handler);
}

std::string kvxHttpSkinPath(std::string_view urlPath) {
  int32_t skin = kvxCurrentSkinNumber();
  if (skin <= 0) return std::string(urlPath);
  char piece[32];
  std::snprintf(piece, sizeof piece, "/skin%02d/", skin);
  return ns::replaceOccurrences(urlPath, "/skin/", piece);
}

// --- the store -------------------------------------------------------------------

std::shared_ptr<kvxHTTPFile> kvxHTTPFile::sharekvxHTTPFile() {
  std::lock_guard<std::mutex> lock(g_hTTPFileShareMutex);
  if (!g_hTTPFileShare) g_hTTPFileShare = std::make_shared<kvxHTTPFile>();
  return g_hTTPFileShare;
}

void kvxHTTPFile::freeShare() {
  std::lock_guard<std::mutex> lock(g_hTTPFileShareMutex);
  g_hTTPFileShare.reset();
  g_registry.clear();
}

std::shared_ptr<kvxHTTPFile> kvxHTTPFile::getShareInstance(int32_t channelBit) {
  auto store = sharekvxHTTPFile();
  std::string key = kvxSessionKey(channelBit);
  bool fresh = false;
  {
    std::lock_guard<std::mutex> lock(g_hTTPFileShareMutex);
    if (!g_registry.contains(key)) {
      g_registry.set(key, true);
      fresh = true;
    }
  }
  if (fresh) store->initWithSession(channelBit);
  return store;
}

void kvxHTTPFile::freeInstance(int32_t channelBit) {
  std::lock_guard<std::mutex> lock(g_hTTPFileShareMutex);
  g_registry.remove(kvxSessionKey(channelBit));
}

void kvxHTTPFile::initWithSession(int32_t channelBit) {
  std::unique_lock<std::mutex> lock(lock_);
  nSession_ = channelBit;
  if (!kvxHTTPFileQueue_) kvxHTTPFileQueue_ = gcd::createSerialQueue("com.kvx.httpfile." + std::to_string(channelBit));
  nSessionMaxIndex_ = kvxMaxChannelCount();
  for (int32_t i = 0; i < nSessionMaxIndex_; ++i) {
    std::string key = kvxSessionKey(kvxChannelBitOfIndex(i));
    std::string path = kvxhttpcrcPath(key);
    auto list = ns::readPlistFile(path);
    if (list && list->isDictionary()) {
      kvxFileCrc_.set(key, list->dictionary());
    } else {
      ns::FileManager::createDirectory(ns::deletingLastPathComponent(path), true);
      kvxFileCrc_.set(key, ns::Dictionary());
    }
  }
}

std::string kvxHTTPFile::getInitCrclist(int32_t channelBit) {
  std::string out;
  {
    std::lock_guard<std::mutex> lock(lock_);
    const ns::Value* list = kvxFileCrc_.find(kvxSessionKey(channelBit));
    if (list && list->isDictionary()) {
      for (const auto& [name, value] : list->dictionary()) {
        out += name + "|" + std::to_string(static_cast<uint32_t>(value.intValue())) + "|\r\n";
      }
    }
  }
  kvxLogIf(kvxLogBitDump, "获取crc列表\r\n");
  return out;
}

bool kvxHTTPFile::saveList(const std::string& key) {
  ns::Dictionary list;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (const ns::Value* v = kvxFileCrc_.find(key); v && v->isDictionary()) list = v->dictionary();
  }
  std::string path = kvxhttpcrcPath(key);
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(path), true);
  return ns::writePlistFile(path, ns::Value(std::move(list)));
}

bool kvxHTTPFile::writeFile(const ns::Data& data, const std::string& filePath, std::string_view urlPath, int32_t crc,
                            int32_t channelBit) {
  if (!kvxHTTPFileQueue_) initWithSession(channelBit);
  bool ok = false;
  std::string name = entryName(urlPath);
  gcd::sync(kvxHTTPFileQueue_, [&] {
    kvxLogIf(kvxLogBitDump, "写文件:" + filePath);
    std::string key = kvxSessionKey(channelBit);
    {
      std::lock_guard<std::mutex> lock(lock_);
      kvxFileCrc_[key].mutableDictionary().set(name, std::to_string(crc));
    }
    // The list names the version before the file exists: a file without its entry would
    // never be reported stale.
    if (saveList(key)) ok = ns::writeFile(filePath, data, true);
    kvxLogIf(kvxLogBitDump, "写文件完成:" + filePath);
  });
  return ok;
}

void kvxHTTPFile::deleteFileList(const ns::Array& rows, int32_t channelBit) {
  if (!kvxHTTPFileQueue_) initWithSession(channelBit);
  gcd::sync(kvxHTTPFileQueue_, [&] {
    kvxLogIf(kvxLogBitDump, "删除文件列表:" + ns::Value(rows).description());
    std::string key = kvxSessionKey(channelBit);
    {
      std::lock_guard<std::mutex> lock(lock_);
      if (!kvxFileCrc_.contains(key)) return;
    }
    for (const ns::Value& row : rows) {
      if (!row.isArray() || row.array().empty()) continue;
      std::string name = row.array().front().stringValue();
      if (name.empty()) continue;
      auto path = kvxHttpSitePath(name, key);
      if (!path) {
        kvxLogIf(kvxLogBitError, "Delefile refused:" + name);
        continue;
      }
      if (!kvxfiledelete(*path)) continue;
      kvxLogIf(kvxLogBitError, "Delefile:" + name);
      std::lock_guard<std::mutex> lock(lock_);
      kvxFileCrc_[key].mutableDictionary().remove(name);
    }
    saveList(key);
    kvxLogIf(kvxLogBitDump, "删除文件结束");
  });
}

bool kvxHTTPFile::writeToFile(const ns::Data& data, std::string_view urlPath, int32_t channelBit) {
  auto safe = kvxHttpSafePagePath(urlPath);
  if (!safe) return false;
  std::string path = kvxHttpSkinPath(*safe);
  int32_t crc = data.size() > 4 ? static_cast<int32_t>(crcTail(data)) : 0;
  std::string file = kvxHttpfilepathRSA(path, kvxSessionKey(channelBit));
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
  return writeFile(data, file, path, crc, channelBit);
}

std::optional<ns::Data> kvxHTTPFile::readFile(std::string_view urlPath, int32_t channelBit) {
  auto safe = kvxHttpSafePagePath(urlPath);
  if (!safe) return std::nullopt;
  bool enciphered = kvxhttpfileIsEnc(*safe);
  std::string file = kvxHttpfilepath(kvxHttpSkinPath(*safe), kvxSessionKey(channelBit)) + kvxHttpFileSuffix;
  auto data = ns::FileManager::contentsAtPath(file);
  if (!data || data->size() < 5) return std::nullopt;
  if (!enciphered) {
    data->resize(data->size() - 4);
    return data;
  }
  auto plain = decipher(*data, data->size() - 4);
  if (!plain) return std::nullopt;
  return uncompressZipData(*plain);
}

std::optional<ns::Data> kvxHTTPFile::uncompressZipData(const ns::Data& data) {
  if (data.empty()) return data;
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
  // The pages are inflated into a buffer that the thread keeps: a fresh buffer of a few
  // hundred KiB per read costs more in page faults than the inflation itself.
  thread_local ns::Data scratch;
  const size_t half = data.size() / 2 + 1;
  if (scratch.size() < data.size() + half) scratch.resize(std::min(data.size() + half, kvxHttpInflateLimit));
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (zs.total_out >= scratch.size()) {
      if (scratch.size() >= kvxHttpInflateLimit) {
        status = Z_MEM_ERROR;
        break;
      }
      // Doubling (at least by half the input) keeps the copies of a large page few.
      scratch.resize(std::min(scratch.size() + std::max(half, scratch.size()), kvxHttpInflateLimit));
    }
    zs.next_out = scratch.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(scratch.size() - zs.total_out);
    status = inflate(&zs, Z_SYNC_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    // All input taken, room left and no end of stream: the stream is cut short.
    if (status == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      status = Z_DATA_ERROR;
      break;
    }
  }
  size_t produced = zs.total_out;
  bool ended = inflateEnd(&zs) == Z_OK && status == Z_STREAM_END;
  std::optional<ns::Data> out;
  if (ended) out.emplace(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(produced));
  // A one-off huge page does not stay with the thread.
  if (scratch.size() > (size_t(4) << 20)) ns::Data().swap(scratch);
  return out;
}

ns::Dictionary kvxHTTPFile::kvxFileCrc() const {
  std::lock_guard<std::mutex> lock(lock_);
  return kvxFileCrc_;
}

std::optional<ns::Value> kvxHTTPFile::crcEntry(const std::string& channelKey, std::string_view name) const {
  std::lock_guard<std::mutex> lock(lock_);
  const ns::Value* list = kvxFileCrc_.find(channelKey);
  if (!list || !list->isDictionary()) return std::nullopt;
  const ns::Value* entry = list->dictionary().find(name);
  if (!entry) return std::nullopt;
  return *entry;
}

void kvxHTTPFile::setKvxFileCrc(ns::Dictionary table) {
  std::lock_guard<std::mutex> lock(lock_);
  kvxFileCrc_ = std::move(table);
}

// --- downloads -------------------------------------------------------------------

void kvxhttpfiledownloadEx(std::string_view urlPath, std::string_view host, int32_t port, int32_t type,
                           int32_t channelBit, bool bSSL, kvxHttpFileComplete complete) {
  std::string path(urlPath);
  if (!path.empty() && path.back() == '/') path += "index.htm";
  static std::mutex rngMutex;
  static std::mt19937 rng{std::random_device{}()};
  uint32_t tag;
  {
    std::lock_guard<std::mutex> lock(rngMutex);
    tag = rng();
  }
  auto queue = gcd::createSerialQueue("downloadfile" + std::to_string(tag));
  gcd::async(queue, [path, host = std::string(host), port, type, channelBit, bSSL, complete = std::move(complete)] {
    const bool isURL = (type & 4) != 0;
    const bool ofStore = (type & 1) != 0;
    const bool enciphered = ofStore && kvxhttpfileIsEnc(path);
    std::string mime = kvxhttpfileExptype(path);
    std::optional<std::string> storePath;
    if (!isURL) {
      if (auto safe = kvxHttpSafePagePath(path))
        storePath = kvxHttpfilepath(kvxHttpSkinPath(*safe), kvxSessionKey(channelBit)) + kvxHttpFileSuffix;
    }
    std::optional<ns::Data> data;
    bool fetched = false;
    if (isURL) {
      data = fetch(path);
      fetched = true;
    } else if (storePath && ns::FileManager::fileExists(*storePath)) {
      data = ns::FileManager::contentsAtPath(*storePath);
    } else if (storePath && ofStore) {
      ns::FileManager::createDirectory(ns::deletingLastPathComponent(*storePath), true);
      data = fetch(std::string(bSSL ? "https://" : "http://") + host + ":" + std::to_string(port) + "/download" + path +
                   kvxHttpFileSuffix);
      fetched = true;
    }
    int32_t flags = enciphered ? 0x20 : 0;
    if (!data || data->size() <= 4 || !ofStore) {
      showActivity(true);
      if (isURL && mime == "application/binary") mime = "text/html";
      if (complete) complete(std::nullopt, data, mime, flags);
      showActivity(false);
      return;
    }
    int32_t crc = static_cast<int32_t>(crcTail(*data));
    ns::Data body(data->begin(), data->end() - 4);
    if (enciphered) {
      auto plain = decipher(body, body.size());
      if (!plain) {
        if (complete) complete(std::nullopt, std::nullopt, mime, flags);
        return;
      }
      body = std::move(*plain);
    }
    std::optional<ns::Date> date;
    if (fetched) {
      date = ns::dateNow();
      kvxHTTPFile::getShareInstance(channelBit)->writeFile(*data, *storePath, kvxHttpSkinPath(path), crc, channelBit);
    } else if (auto attrs = ns::FileManager::attributesOfItem(*storePath)) {
      date = attrs->modificationDate;
    }
    if (complete) complete(date, body, mime, flags);
  });
}

void kvxhttpfiledownload(std::string_view urlPath, std::string_view host, int32_t port, int32_t type,
                         int32_t channelBit, kvxHttpFileComplete complete) {
  kvxhttpfiledownloadEx(urlPath, host, port, type, channelBit, false, std::move(complete));
}

void kvxhttpfilecomplete(std::string_view urlPath, kvxHttpFileComplete complete) {
  std::string path(urlPath);
  if (!path.empty() && path.back() == '/') path += "index.htm";
  auto queue = gcd::createSerialQueue("downloadfile");
  gcd::async(queue, [path, complete = std::move(complete)] {
    int32_t flags = kvxhttpfileIsEnc(path) ? 32 : 8;
    std::string mime = kvxhttpfileExptype(path);
    std::optional<ns::Data> data;
    if (auto safe = kvxHttpSafePagePath(path))
      data = ns::FileManager::contentsAtPath(kvxHttpfilepath(kvxHttpSkinPath(*safe)) + kvxHttpFileSuffix);
    gcd::async(gcd::mainQueue(), [data = std::move(data), mime, flags, complete] {
      bool empty = !data || data->empty();
      if (empty) showActivity(true);
      if (complete) complete(std::nullopt, data, mime, flags);
      if (empty) showActivity(false);
    });
  });
}
