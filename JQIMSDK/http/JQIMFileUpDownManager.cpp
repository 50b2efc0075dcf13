/*
 * Keeps the running uploads and downloads in two maps, so that a second request for a transfer
 * already under way is dropped without calling back. The success and failure callbacks are wrapped
 * to take the transfer out of its map before the caller hears of the outcome, so a caller may
 * start the same transfer again from inside its callback. mu_ guards both maps and is not held
 * while transfers or callbacks run, because the callbacks lock it themselves. The manager must be
 * owned by a shared_ptr.
 */
#include "JQIMFileUpDownManager.h"

#include "JQIMEncryptHelper.h"
#include "JQIMImageHelper.h"
#include "graphics/Image.h"

// The name is part of the key, so one URL fetched under two names makes two transfers.
std::string JQIMFileUpDownManager::transferKey(const std::string& url, const std::string& fileName) {
  return JQIMEncryptHelper::md5(std::string_view(url + fileName));
}

ns::Data JQIMFileUpDownManager::jpegForUpload(const std::shared_ptr<cg::Image>& image) {
  if (!image) return {};
  auto upright = JQIMImageHelper::fixOrientation(image, 0);
  if (!upright) upright = image;
  ns::Data data = upright->jpegData(1.0);
  // Encoded again from the picture and not from the first JPEG, so the loss is not added twice.
  // The second result is returned whatever its size.
  if (data.size() > kJpegLimitBytes) data = upright->jpegData(0.65);
  return data;
}

size_t JQIMFileUpDownManager::uploadCount() const {
  std::lock_guard<std::mutex> l(mu_);
  return fileUpQueue_.size();
}

size_t JQIMFileUpDownManager::downloadCount() const {
  std::lock_guard<std::mutex> l(mu_);
  return fileDownQueue_.size();
}

bool JQIMFileUpDownManager::enter(Map& map, const std::string& key, std::shared_ptr<JQIMFileUpDownProtocol> transfer) {
  std::lock_guard<std::mutex> l(mu_);
  // Looked up and inserted under one lock, so of two threads with the same key exactly one gets
  // in. The transfer already there stays untouched.
  if (map.count(key)) return false;
  map[key] = std::move(transfer);
  return true;
}

void JQIMFileUpDownManager::remove(Map& map, const std::string& key, const JQIMFileUpDownProtocol* transfer) {
  std::shared_ptr<JQIMFileUpDownProtocol> gone;  // released outside the lock
  std::lock_guard<std::mutex> l(mu_);
  auto it = map.find(key);
  // The key alone is not enough: after a transfer was taken out, a new one may hold the same key,
  // and a late callback of the old one must not remove it.
  if (it != map.end() && it->second.get() == transfer) {
    gone = std::move(it->second);
    map.erase(it);
  }
}

void JQIMFileUpDownManager::wrap(Map& map, const std::string& key, JQIMFileUpDownProtocol& transfer,
                                 JQIMFileSuccessCallBack& complete, JQIMFileFailCallBack& fail) {
  std::weak_ptr<JQIMFileUpDownManager> weak = std::static_pointer_cast<JQIMFileUpDownManager>(shared_from_this());
  // Kept as a bare address that is compared and never followed, so the callback stored in the
  // transfer does not own the transfer.
  const JQIMFileUpDownProtocol* t = &transfer;
  // The closure takes over the caller's callback before the assignment replaces it. map is a
  // member of the manager, so it is touched only after weak.lock has shown that the manager still
  // exists.
  complete = [weak, &map, key, t, cb = std::move(complete)](const ns::Value& v) {
    if (auto self = weak.lock()) self->remove(map, key, t);
    if (cb) cb(v);
  };
  fail = [weak, &map, key, t, cb = std::move(fail)](const JQIMFileError& e) {
    if (auto self = weak.lock()) self->remove(map, key, t);
    if (cb) cb(e);
  };
}

void JQIMFileUpDownManager::uploadImageWithURL(const std::string& url, const std::shared_ptr<cg::Image>& image,
                                               const ns::Dictionary& param, const std::string& fileName,
                                               JQIMFileSuccessCallBack complete, JQIMFileLoadingCallBack process,
                                               JQIMFileFailCallBack fail) {
  auto self = std::static_pointer_cast<JQIMFileUpDownManager>(shared_from_this());
  // Turning and encoding a large picture takes time, so both happen away from the calling thread;
  // self keeps the manager alive meanwhile.
  gcd::async(gcd::globalQueue(), [self, url, image, param, fileName, complete = std::move(complete),
                                  process = std::move(process), fail = std::move(fail)]() mutable {
    const std::string key = transferKey(url, fileName);
    {
      std::lock_guard<std::mutex> l(self->mu_);
      // Only spares the encoding of a picture whose upload already runs. The lock is released
      // before encoding, so the decision that counts is the one enter makes below.
      if (self->fileUpQueue_.count(key)) return;
    }
    ns::Data jpeg = jpegForUpload(image);
    auto up = std::make_shared<JQIMFileUpload>();
    self->wrap(self->fileUpQueue_, key, *up, complete, fail);
    // Set before the transfer is entered, so a cancel from then on reports through them.
    up->setSuccessCallback(std::move(complete));
    up->setLoadingCallback(std::move(process));
    up->setFailCallback(std::move(fail));
    // Another request took the key during the encoding; this transfer is released together with
    // its callbacks, and nothing is reported.
    if (!self->enter(self->fileUpQueue_, key, up)) return;
    gcd::async(gcd::mainQueue(), [up, url, jpeg = std::move(jpeg), param, fileName] {
      up->uploadFileWithURL(url, jpeg, param, fileName, "image/jpeg", up->successCallback(), up->loadingCallback(),
                            up->failCallback());
    });
  });
}

void JQIMFileUpDownManager::uploadFileWithURL(const std::string& url, const ns::Data& data, const std::string& mimeType,
                                              const std::string& fileName, JQIMFileSuccessCallBack complete,
                                              JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail) {
  const std::string key = transferKey(url, fileName);
  auto up = std::make_shared<JQIMFileUpload>();
  // Entered before the callbacks are wrapped: for a refused duplicate they just go away with this
  // call.
  if (!enter(fileUpQueue_, key, up)) return;
  wrap(fileUpQueue_, key, *up, complete, fail);
  up->uploadFileWithURL(url, data, {}, fileName, mimeType, std::move(complete), std::move(process), std::move(fail));
}

void JQIMFileUpDownManager::downloadImageWithURL(const std::string& url, const std::string& fileName,
                                                 JQIMFileSuccessCallBack complete, JQIMFileLoadingCallBack process,
                                                 JQIMFileFailCallBack fail) {
  downloadFileWithURL(url, fileName, ".jpg", std::move(complete), std::move(process), std::move(fail));
}

void JQIMFileUpDownManager::downloadFileWithURL(const std::string& url, const std::string& fileName,
                                                const std::string& suffix, JQIMFileSuccessCallBack complete,
                                                JQIMFileLoadingCallBack process, JQIMFileFailCallBack fail) {
  const std::string key = transferKey(url, fileName);
  auto down = std::make_shared<JQIMFileDownload>();
  if (!enter(fileDownQueue_, key, down)) return;
  down->setCacheFileType(suffix);
  wrap(fileDownQueue_, key, *down, complete, fail);
  down->downloadFileWithURL(url, fileName, std::move(complete), std::move(process), std::move(fail));
}

void JQIMFileUpDownManager::cancelAllRequets() {
  Map downs, ups;
  {
    // Works on copies, because cancel runs the wrapped fail callback and that locks mu_ in remove.
    // Holding the lock here would block the thread on itself, and the erasing would upset a loop
    // over the real maps. The copies also keep each transfer alive through its own cancel.
    std::lock_guard<std::mutex> l(mu_);
    downs = fileDownQueue_;
    ups = fileUpQueue_;
  }
  for (auto& [k, t] : downs) t->cancel();
  for (auto& [k, t] : ups) t->cancel();
  std::lock_guard<std::mutex> l(mu_);
  fileDownQueue_.clear();
  fileUpQueue_.clear();
}
