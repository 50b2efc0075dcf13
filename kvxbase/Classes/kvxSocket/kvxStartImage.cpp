// The start-image exchange of the start-up parameters object.
#include <filesystem>
#include <fstream>

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "kvxBase64.h"
#include "kvxChannelActions.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"

namespace {

std::vector<std::string> splitBars(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    size_t p = s.find('|', from);
    parts.push_back(s.substr(from, p == std::string::npos ? std::string::npos : p - from));
    if (p == std::string::npos) break;
    from = p + 1;
  }
  return parts;
}

std::string partAt(const std::vector<std::string>& v, size_t i) { return i < v.size() ? v[i] : std::string(); }

std::string decoded(const std::string& s) { return s.empty() ? s : kvxdecodeURLString(s).value_or(""); }

bool looksLikeImage(const ns::Data& d) {
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
  };
  return starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) || starts({0xFF, 0xD8, 0xFF}) ||
         starts({'G', 'I', 'F', '8'});
}

void logError(const std::string& text) {
  if (ns::logEnabled(0x01)) ns::logLine("File=kvxStartImage.cpp\r\nFunction=OnCommNotify\r\nLine=0\r\n" + text);
}

bool writeAtomically(const std::string& path, const ns::Data& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

bool kvxMobileInitParams::kvxIsSafeFileKey(const std::string& key) {
  if (key.empty() || key.find('\0') != std::string::npos || key.find('\\') != std::string::npos) return false;
  std::filesystem::path p(key);
  if (p.is_absolute() || key.front() == '/') return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::shared_ptr<kvxInitImageView> kvxMobileInitParams::g_InitImageView() const {
  std::lock_guard<std::mutex> lock(imageMutex_);
  return initImageView_;
}

void kvxMobileInitParams::setG_InitImageView(std::shared_ptr<kvxInitImageView> view) {
  std::lock_guard<std::mutex> lock(imageMutex_);
  initImageView_ = std::move(view);
}

uint64_t kvxMobileInitParams::sendStartImageRequest(const std::string& fileKey) {
  if (!kvxIsSafeFileKey(fileKey)) return 0;
  {
    std::lock_guard<std::mutex> lock(imageMutex_);
    pendingImageKeys_.insert(fileKey);
  }
  auto channel = kvxMoblieStockComm::create(4);
  channel->onInitGCDDataSocket();
  ns::Dictionary d{{"Reqno", kvxMakeReqnoFull(kvxReceiverKey(), 0, 0, 0, 0, std::nullopt, fileKey, 0, 2)},
                   {"kvxIphoneReSend", "1"}};
  auto self = std::static_pointer_cast<kvxMobileInitParams>(shared_from_this());
  return kvxHTTPSendData::socketSendData(channel, "44203", d, self);
}

std::optional<bool> kvxMobileInitParams::socketDeallocMobileStock(const std::shared_ptr<kvxCommChannel>& channel) {
  if (auto c = std::dynamic_pointer_cast<kvxMoblieStockComm>(channel)) c->freeSocketComm();
  return true;
}

std::optional<uint64_t> kvxMobileInitParams::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) {
  if (!a) return 0;
  auto reqno = kvxNewReqno::reqnoWithString(a->GetByName("Reqno"));
  if (!a->IsIphoneKey(kvxReceiverKey(), 0)) return 1;
  std::string fileKey = reqno->getURLPath();
  auto pending = [&](bool forget) {
    std::lock_guard<std::mutex> lock(imageMutex_);
    auto it = pendingImageKeys_.find(fileKey);
    if (it == pendingImageKeys_.end()) return false;
    if (forget) pendingImageKeys_.erase(it);
    return true;
  };
  auto defaults = ns::UserDefaults::standardUserDefaults();
  if (a->IsAction("44203")) {
    if (a->GetErrorNo() < 0) return 0;
    // The path is ours, not the server's: only a key this object asked about is taken.
    if (!kvxIsSafeFileKey(fileKey) || !pending(false)) return 0;
    auto field = [&](const char* n) { return a->GetByName(n).value_or(""); };
    std::string imgUrl = field("IMG_URL"), rel = field("rel_img_url"), pause = field("pause_time"),
                version = field("img_version"), click = field("img_click");
    int64_t held = 0;
    if (defaults)
      if (auto rec = defaults->arrayForKey(fileKey); rec && rec->size() > 1) held = (*rec)[0].integerValue();
    if (imgUrl.empty()) return 1;
    std::string desc = kvxencodeURLString(imgUrl) + "|" + version + "|" + kvxencodeURLString(click) + "|" + pause +
                       "|" + kvxencodeURLString(rel);
    auto parts = splitBars(desc);
    std::string relPath = decoded(partAt(parts, 4));
    int64_t newVersion = ns::textIntegerValue(partAt(parts, 1));
    if (newVersion == held) return 1;
    while (!relPath.empty() && relPath.front() == '/') relPath.erase(relPath.begin());
    ns::Dictionary req{{"Startpos", "0"},
                       {"Volume", "0"},
                       {"filename", relPath},
                       {"Reqno", kvxMakeReqnoFull(kvxReceiverKey(), 0, 0, 0, 0, kvxencodeURLStringEx(desc), fileKey,
                                                  static_cast<int32_t>(newVersion), 2)},
                       {"kvxIphoneReSend", "1"}};
    auto channel = kvxMoblieStockComm::create(4);
    channel->onInitGCDDataSocket();
    kvxHTTPSendData::socketSendData(channel, kvxActionFile, req,
                                    std::static_pointer_cast<kvxMobileInitParams>(shared_from_this()));
    return 1;
  }
  if (a->IsAction(kvxActionFile)) {
    if (a->GetErrorNo() < 0) return 0;
    auto bytes = a->GetNSDataBase64("BINDATA");
    std::string desc = decoded(reqno->getPageData());
    int32_t newVersion = reqno->getHTTPString();
    if (!bytes || bytes->empty() || fileKey.empty() || desc.empty()) return 0;
    if (!kvxIsSafeFileKey(fileKey) || !pending(true)) return 0;
    auto parts = splitBars(desc);
    if (!looksLikeImage(*bytes)) {
      logError("图片下载失败: " + partAt(parts, 0));
      return 1;
    }
    std::optional<std::string> path = kvxDocumentsPath(fileKey, true);
    if (path) {
      ns::Array record{ns::Value(int64_t{newVersion}), ns::Value(*path), ns::Value(partAt(parts, 2)),
                       ns::Value(partAt(parts, 3)), ns::Value(partAt(parts, 4))};
      ns::Data image = *bytes;
      std::string p = *path, key = fileKey;
      gcd::async(gcd::createSerialQueue("filewrite"), [image, p, key, record] {
        if (writeAtomically(p, image)) {
          if (auto u = ns::UserDefaults::standardUserDefaults()) {
            u->setObject(ns::Value(record), key);
            u->synchronize();
          }
        } else {
          logError("写入失败: " + p);
        }
      });
    }
    auto view = g_InitImageView();
    ns::Data image = *bytes;
    gcd::async(gcd::mainQueue(), [view, image] {
      if (view) view->showImageData(image);
    });
    return 1;
  }
  return 1;
}
