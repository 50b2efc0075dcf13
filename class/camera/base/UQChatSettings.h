#pragma once
// The video witness's deployment settings, read from the system settings on each use: the
// video service's login password ("UQChatLoginPassword", six digits) and room password
// ("UQChatRoomPassword", one character), the host name the network check probes
// ("UQChatNetCheckHost") and the queue server that a request given only as a path
// ("/...") goes to ("UQChatServiceBaseURL", e.g. "http://127.0.0.1:8899"). None of them is
// ever written to the log.
#include <string>

namespace uqchat {

inline constexpr const char* kLoginPasswordKey = "UQChatLoginPassword";
inline constexpr const char* kRoomPasswordKey = "UQChatRoomPassword";
inline constexpr const char* kNetCheckHostKey = "UQChatNetCheckHost";
inline constexpr const char* kServiceBaseKey = "UQChatServiceBaseURL";
// Used when the setting is absent or empty.
inline constexpr const char* kNetCheckHostDefault = "kvxmobile.example";

std::string loginPassword();
std::string roomPassword();
std::string netCheckHost();
std::string serviceBaseURL();
// The queue server when the system settings name none (the demo's server); reset by tests.
void setServiceBaseURL(std::string url);
// A request URL as sent: a path alone is taken on the queue server setting (unchanged
// without one).
std::string requestURL(const std::string& url);

}  // namespace uqchat
