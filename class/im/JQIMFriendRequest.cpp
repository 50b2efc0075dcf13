#include "JQIMFriendRequest.h"

#include "JQIMManager.h"
#include "XMPPJID.h"

std::optional<std::string> JQIMAccountOfScannedText(const std::string& text) {
  if (text.empty() || text.size() > 1023) return std::nullopt;
  auto prepared = xmpp::XMPPJID::nodeprep(text);
  // Only a text that is already in its prepared form names the account the code was made of.
  if (!prepared || prepared->empty() || prepared->size() > 1023 || *prepared != text) return std::nullopt;
  return text;
}

JQIMFriendRequestResult JQIMSendFriendRequest(const std::string& userId, const std::optional<std::string>& message) {
  if (!JQIMAccountOfScannedText(userId)) return JQIMFriendRequestResult::Refused;
  auto im = JQIMManager::shareInstance();
  if (!im->isAuthenticate() || !im->xmppStream()) return JQIMFriendRequestResult::NotConnected;
  return im->addFriend(userId, message) ? JQIMFriendRequestResult::Sent : JQIMFriendRequestResult::Refused;
}
