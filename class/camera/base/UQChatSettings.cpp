/*
 * Looks each setting up again on every call, so a changed value counts at once. Behind an empty
 * setting stand a fixed host for the network check and a process-wide queue server address, which
 * a mutex guards; requestURL builds on the latter.
 */
#include "UQChatSettings.h"

#include <mutex>

#include "KVXCSystermConfig.h"
#include "dispatch/TestReset.h"

namespace uqchat {

namespace {
std::mutex g_baseMutex;
std::string g_base;
[[maybe_unused]] const bool kUQChatSettingsReset = gcd::registerTestReset("UQChatSettings", [] { setServiceBaseURL(""); });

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

std::string serviceBaseURL() {
  std::string url = uqSetting(kServiceBaseKey);
  if (!url.empty()) return url;
  std::lock_guard<std::mutex> lock(g_baseMutex);
  return g_base;
}

void setServiceBaseURL(std::string url) {
  std::lock_guard<std::mutex> lock(g_baseMutex);
  g_base = std::move(url);
}

// A base ending in "//" and the path "/a" still join with one slash. A base of slashes alone
// counts as none.
std::string requestURL(const std::string& url) {
  if (url.empty() || url[0] != '/') return url;
  std::string base = serviceBaseURL();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? url : base + url;
}

}  // namespace uqchat
