#pragma once
// The one entry point for sharing: KVXShareObject::addShareViewin (the router's 10055 and
// any screen) shows the share panel or shares at once to one target by the info's
// "sharetype". It keeps the one panel for the life of the app, the one QQ authorisation
// object and the QQ permission list. Main queue only.
//
//   KVXShareObject::addShareViewin(window, nullptr, {{"title", "上证指数"}, {"url", "https://..."}});
//   // no "sharetype": the panel slides up; "sharetype" "1": straight to the WeChat timeline
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShareKit.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"

class KVXShareView;
namespace ui {
class View;
}

class KVXShareObject {
 public:
  static void addShareViewin(std::shared_ptr<ui::View> referView, const ns::Value& delegate, const ns::Dictionary& info);
  // Made by the first call; later calls ignore their arguments.
  static std::shared_ptr<kits::TencentOAuth> tencentOAuthWithAppID(const std::string& appId,
                                                                   std::weak_ptr<kits::TencentSessionDelegate> delegate);
  // The Tencent Weibo interface is not provided: nothing.
  static std::nullptr_t wbapiWithApppKey(const std::string&, const std::string&) { return nullptr; }
  static const std::vector<std::string>& permissions();
  // The shared panel; null before the first share.
  static std::shared_ptr<KVXShareView> sharedShareView();
  static void resetForTests();
};

// The app's ids of the two chat apps, from the URL types of its information property list.
struct kvxShareIds {
  std::string weChat, qq;
};
kvxShareIds kvxShareAppIds();
inline std::shared_ptr<kits::TencentOAuth> kvxShareTencentOAuth(const std::string& appId,
                                                                std::weak_ptr<kits::TencentSessionDelegate> d) {
  return KVXShareObject::tencentOAuthWithAppID(appId, std::move(d));
}
inline void kvxSharePermissions() { KVXShareObject::permissions(); }
// The app's main title (system settings "MainTitle").
std::string kvxShareMainTitle();
// The fixed user information of a Weibo request.
ns::Dictionary kvxShareWeiboUserInfo();
// Fetches a picture for a share: http and https only, on the HTTP client's thread, within
// the settings "kvxShareImageTimeout" (seconds, default 10) and "kvxShareImageMaxBytes"
// (default 2 MiB). The completion runs on the main queue with the bytes, or with nothing
// when the address is refused or the fetch fails. Returns the task (0 when refused, the
// completion then already queued).
net::HttpTaskId kvxShareFetchPicture(const std::string& address, std::function<void(ns::Data)> done);
