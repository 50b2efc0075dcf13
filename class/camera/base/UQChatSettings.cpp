#include "UQChatSettings.h"

#include "KVXCSystermConfig.h"

namespace uqchat {

namespace {
std::string uqSetting(const char* key) {
  KVXCSystermConfig::getShareClass();
  return KVXCSystermConfig::getStringWithKey(key).value_or("");
}
}  // namespace

std::string loginPassword() { return uqSetting(kLoginPasswordKey); }
std::string roomPassword() { return uqSetting(kRoomPasswordKey); }

std::string netCheckHost() {
  std::string host = uqSetting(kNetCheckHostKey);
  return host.empty() ? kNetCheckHostDefault : host;
}

std::string serviceBaseURL() { return uqSetting(kServiceBaseKey); }

std::string requestURL(const std::string& url) {
  if (url.empty() || url[0] != '/') return url;
  std::string base = serviceBaseURL();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? url : base + url;
}

}  // namespace uqchat
