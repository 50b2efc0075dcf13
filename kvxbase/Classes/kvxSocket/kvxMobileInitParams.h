#pragma once
// The framework's start-up parameters: protocol number and body encode flag (the form of
// 2013 body encoding), the function numbers of the load-balancing and keep-alive requests,
// the client version, the resource bundle name and version suffix, the page-bridge switches.
//
// Main thread only, except the two function numbers, which the socket queues read under a
// lock.
//
//   auto params = kvxMobileInitParams::getShareInstance();
//   params->setG_nkvxProtocol(2013);  // also the body coder's form
//   std::string balancing = params->g_nsJhAction();  // "2" by default
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Value.h"
#include <set>

#include "kvxHTTPSendData.h"
#include "kvxSocketDataDelegate.h"

// The start image view as the start-image exchange sees it: shows the downloaded image.
class kvxInitImageView {
 public:
  virtual ~kvxInitImageView() = default;
  virtual void showImageData(const ns::Data& image) = 0;
};

class kvxMobileInitParams : public ns::Object, public kvxHTTPSendDataDelegate {
 public:
  kvxMobileInitParams();
  std::string className() const override { return "kvxMobileInitParams"; }

  // The shared object, made on first use; after freeShareInstance none until resetForTests.
  static std::shared_ptr<kvxMobileInitParams> getShareInstance();
  static void freeShareInstance();
  static void resetForTests();

  void initdata();

  const std::string& g_nsBundlename() const { return g_nsBundlename_; }
  // Stores the name and reloads protocol, max-age, load-balancing function, busy switch.
  void setG_nsBundlename(const std::string& name);
  int16_t g_nkvxProtocol() const { return g_nkvxProtocol_; }
  void setG_nkvxProtocol(int16_t v);
  bool g_bkvxEncode() const { return g_bkvxEncode_; }
  void setG_bkvxEncode(bool v);
  // The two function numbers are read on the channels' socket queues while the main queue
  // may set them (from the bundle or a test), so they are copied out under a lock.
  std::string g_nsJhAction() const {
    std::lock_guard<std::mutex> lock(actionMutex_);
    return g_nsJhAction_;
  }
  void setG_nsJhAction(std::string v) {
    std::lock_guard<std::mutex> lock(actionMutex_);
    g_nsJhAction_ = std::move(v);
  }
  std::string g_nsOnLineAction() const {
    std::lock_guard<std::mutex> lock(actionMutex_);
    return g_nsOnLineAction_;
  }
  void setG_nsOnLineAction(std::string v) {
    std::lock_guard<std::mutex> lock(actionMutex_);
    g_nsOnLineAction_ = std::move(v);
  }
  const std::string& g_nsUpVersion() const { return g_nsUpVersion_; }
  void setG_nsUpVersion(std::string v) { g_nsUpVersion_ = std::move(v); }
  const std::string& g_nsVersionSuffix() const { return g_nsVersionSuffix_; }
  void setG_nsVersionSuffix(std::string v);
  bool g_bEncodeHttp() const { return g_bEncodeHttp_; }
  void setG_bEncodeHttp(bool v) { g_bEncodeHttp_ = v; }
  int32_t g_Http_MAX_AGE() const { return g_Http_MAX_AGE_; }
  void setG_Http_MAX_AGE(int32_t v) { g_Http_MAX_AGE_ = v; }
  bool bShowProgress() const { return bShowProgress_; }
  void setBShowProgress(bool v) { bShowProgress_ = v; }
  bool bCheckUserLogin() const { return bCheckUserLogin_; }
  void setBCheckUserLogin(bool v) { bCheckUserLogin_ = v; }
  bool bDefaultDescrypt() const { return bDefaultDescrypt_; }
  void setBDefaultDescrypt(bool v) { bDefaultDescrypt_ = v; }
  ns::Dictionary& dictAjaxPlugins() { return dictAjaxPlugins_; }
  void setDictAjaxPlugins(ns::Dictionary d) { dictAjaxPlugins_ = std::move(d); }

  // The start-image exchange: asks the information server (function 44203) whether a newer
  // image exists for the file key (a path under Documents); downloads it (255), stores it
  // with its record in the user defaults and shows it in the waiting view.
  uint64_t sendStartImageRequest(const std::string& fileKey);
  std::shared_ptr<kvxInitImageView> g_InitImageView() const;
  void setG_InitImageView(std::shared_ptr<kvxInitImageView> view);
  using kvxHTTPSendDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<bool> onSenddataError(const ns::Dictionary&, int32_t) override { return true; }
  std::optional<bool> socketDeallocMobileStock(const std::shared_ptr<kvxCommChannel>& channel) override;
  // Whether a file key names a file inside the Documents folder: not empty, relative, no
  // "..", no NUL.
  static bool kvxIsSafeFileKey(const std::string& fileKey);

 private:
  mutable std::mutex imageMutex_;
  std::shared_ptr<kvxInitImageView> initImageView_;
  std::set<std::string> pendingImageKeys_;

  std::string g_nsBundlename_ = "kvx_iphone";
  int16_t g_nkvxProtocol_ = 2013;
  bool g_bkvxEncode_ = true;
  mutable std::mutex actionMutex_;
  std::string g_nsJhAction_ = "2";
  std::string g_nsOnLineAction_;
  std::string g_nsUpVersion_;
  std::string g_nsVersionSuffix_;
  bool g_bEncodeHttp_ = true;
  int32_t g_Http_MAX_AGE_ = 0;
  bool bShowProgress_ = false;
  bool bCheckUserLogin_ = true;
  bool bDefaultDescrypt_ = true;
  ns::Dictionary dictAjaxPlugins_;
};

// The system strings tables ("kvxappsys", "kvxapphttp", ...) of the framework bundle:
// the entry, or the default when the table or the key is missing.
std::string kvxSocketTableString(const std::string& table, const std::string& key, const std::string& def);
int64_t kvxSocketTableInt(const std::string& table, const std::string& key, int64_t def);
