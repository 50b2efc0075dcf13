#pragma once
// The page store: the files of the HTML5 pages, one folder per socket channel, each kept
// exactly as the server sent it (body, then the version CRC as 4 bytes little-endian), and
// per channel a CRC list (property list: URL path + ".d" -> decimal CRC) that the resource
// check sends to the server so that it can name the stale files.
//
// Promises: writes and deletions run on the serial queue "com.kvx.httpfile.<bit>" (inline
// for a caller already on it, others wait); every access to the CRC table takes the store's
// lock, so reads of a list may come from any thread. A write saves the list first and the
// file only when that save succeeded, both atomically. Names from outside (the server's
// stale list, page paths) pass kvxHttpSafePagePath, so nothing leaves the channel folder.
// The body of ".htm", ".html", ".css" and ".js" files is the framework stream cipher under
// the page store key over a zlib or gzip stream; readFile answers it inflated.
//
//   auto store = kvxHTTPFile::getShareInstance(4);       // loads every channel's list
//   store->writeToFile(bytesFromServer, "/jy/a.js", 4);  // list entry "/jy/a.js.d"
//   auto page = store->readFile("/jy/a.js", 4);          // deciphered and inflated
//   std::string check = store->getInitCrclist(4);        // "/jy/a.js.d|7|\r\n"
//   store->deleteFileList(staleRows, 4);                 // rows of the 3010 answer
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/Value.h"

// The page store key: the text whose bytes key the cipher of the enciphered kinds. The
// setting "kvxserver_httpFileKey" of "kvxappserver" when present, else the shipped default;
// kvxSetHttpFilePageKey overrides both (the local servers share the same value).
std::string kvxHttpFilePageKey();
void kvxSetHttpFilePageKey(std::optional<std::string> key);

// "/skin/" in a URL path becomes "/skin%02d/" of the current skin number when it is above 0.
std::string kvxHttpSkinPath(std::string_view urlPath);

class kvxHTTPFile : public ns::Object {
 public:
  std::string className() const override { return "kvxHTTPFile"; }

  // The one store, made on first call.
  static std::shared_ptr<kvxHTTPFile> sharekvxHTTPFile();
  // Forgets the store and the channel registry; the next call makes a new one.
  static void freeShare();
  // The store; a channel asking for the first time runs initWithSession with its bit.
  static std::shared_ptr<kvxHTTPFile> getShareInstance(int32_t channelBit);
  static void freeInstance(int32_t channelBit);
  static void resetForTests() { freeShare(); }

  // Keeps the bit, makes the queue once, and loads the CRC list of every channel index
  // (a missing list: its folder is made and the list starts empty).
  void initWithSession(int32_t channelBit);
  void init() { initWithSession(0); }

  // "<name>|<crc as unsigned>|\r\n" for every entry of the channel's list.
  std::string getInitCrclist(int32_t channelBit);
  std::string getInitCrclis() { return getInitCrclist(0); }

  // Sets the list entry of the URL path (+ ".d") to the CRC, saves the list, then writes the
  // data to filePath. False when the list or the file could not be saved.
  bool writeFile(const ns::Data& data, const std::string& filePath, std::string_view urlPath, int32_t crc,
                 int32_t channelBit = 0);
  // Removes the file named first in every row (an array) and its list entry, then saves the
  // list; a missing file keeps its entry; a name that would leave the folder is refused.
  void deleteFileList(const ns::Array& rows, int32_t channelBit = 0);
  // Stores data received for the URL path: the CRC is its last 4 bytes (0 for 4 bytes or
  // fewer). False for an empty or refused path or a failed write.
  bool writeToFile(const ns::Data& data, std::string_view urlPath, int32_t channelBit);
  // The stored page: nullopt when missing, under 5 bytes, refused or not inflatable; the
  // enciphered kinds deciphered and inflated, others without their CRC tail.
  std::optional<ns::Data> readFile(std::string_view urlPath, int32_t channelBit);
  // Inflates a zlib or gzip stream; empty input as is; nullopt on any error or beyond
  // kvxHttpInflateLimit bytes.
  static std::optional<ns::Data> uncompressZipData(const ns::Data& data);
  static constexpr size_t kvxHttpInflateLimit = size_t(64) << 20;
  void clearAllFiles() {}

  // A copy of the CRC table (channel key -> list).
  ns::Dictionary kvxFileCrc() const;
  // The listed CRC of one file of a channel's list, as stored; nullopt when unlisted.
  std::optional<ns::Value> crcEntry(const std::string& channelKey, std::string_view name) const;
  void setKvxFileCrc(ns::Dictionary table);
  int32_t nSession() const { return nSession_; }
  int32_t nSessionMaxIndex() const { return nSessionMaxIndex_; }
  const gcd::QueuePtr& kvxHTTPFileQueue() const { return kvxHTTPFileQueue_; }

 private:
  // Saves the channel's list; called on the queue.
  bool saveList(const std::string& key);

  gcd::QueuePtr kvxHTTPFileQueue_;
  int32_t nSessionMaxIndex_ = 0;
  int32_t nSession_ = 0;
  mutable std::mutex lock_;
  ns::Dictionary kvxFileCrc_;
};

// Downloads through HTTP. The completion gets (modification or fetch date, data, MIME type,
// flags); flag 0x20 marks an enciphered kind whose data is a compressed stream.
using kvxHttpFileComplete = std::function<void(std::optional<ns::Date> date, std::optional<ns::Data> data,
                                               const std::string& mimeType, int32_t flags)>;
// Type flags: 1 the file belongs to the store (fetched when missing, deciphered), 4 the
// receiver is a whole URL. Runs on a new serial queue and calls the completion there.
// A fetch that fails or answers other than 200 gives no data. Over TLS the peer is verified
// against the system's trust store, or only against kvxSetHttpFileTrustAnchors when set.
void kvxhttpfiledownloadEx(std::string_view urlPath, std::string_view host, int32_t port, int32_t type,
                           int32_t channelBit, bool bSSL, kvxHttpFileComplete complete);
void kvxhttpfiledownload(std::string_view urlPath, std::string_view host, int32_t port, int32_t type,
                         int32_t channelBit, kvxHttpFileComplete complete);
// The stored entry of the path on the default local request channel, as stored (CRC tail
// included); the completion runs on the main queue.
void kvxhttpfilecomplete(std::string_view urlPath, kvxHttpFileComplete complete);
// DER or PEM certificates that become the only trust anchors of the downloads (empty: the
// system's store).
void kvxSetHttpFileTrustAnchors(std::vector<ns::Data> anchors);
// Shown (true) around the completions of downloads that deliver nothing usable; the app's
// status bar installs it. Called on the main queue.
void kvxSetHttpFileActivityHandler(std::function<void(bool visible)> handler);
