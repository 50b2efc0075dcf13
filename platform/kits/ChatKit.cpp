/*
 * Keeps one record-only kit per chat app in a two-slot array, and resets by assigning fresh kits
 * into the slots, so references handed out by shared() stay valid.
 */
#include "ChatKit.h"

#include "dispatch/TestReset.h"

namespace kits {

namespace {
[[maybe_unused]] const bool kChatKitReset = gcd::registerTestReset("kits chat", [] { ChatKit::resetForTests(); });
}  // namespace

namespace {
ChatKit g_kits[2];
}

ChatKit& ChatKit::shared(Which which) { return g_kits[which == Which::WeChat ? 0 : 1]; }

void ChatKit::resetForTests() {
  for (auto& k : g_kits) k = ChatKit();
}

bool ChatKit::registerApp(const std::string& appId) {
  appId_ = appId;
  return true;
}

bool ChatKit::handleOpenURL(const std::string& url) {
  offered_.push_back(url);
  return false;
}

}  // namespace kits
