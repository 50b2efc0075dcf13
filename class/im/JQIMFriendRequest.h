#pragma once
// Friend requests from the people-finding screens, sent only when they can arrive: the
// engine is authenticated, the account is a valid address part, and the stream took the
// subscription. The screens tell the user the outcome from this answer instead of assuming
// success. Main thread.
//
//   switch (JQIMSendFriendRequest(user->userID(), text)) {
//     case JQIMFriendRequestResult::Sent: tip("申请发送成功"); break;
//     case JQIMFriendRequestResult::NotConnected: tip("IM服务器未连接"); break;
//     case JQIMFriendRequestResult::Refused: break;
//   }
#include <optional>
#include <string>

enum class JQIMFriendRequestResult { Sent, NotConnected, Refused };

// The tip shown when the engine cannot send.
inline constexpr const char* kJQIMNotConnectedTip = "IM服务器未连接";

// The account a scanned code names: the text itself when it is a valid node part of an
// address (nodeprep, at most 1023 bytes, not empty), else nullopt. A web address, an address
// with a domain or resource, or a text with spaces is no account.
std::optional<std::string> JQIMAccountOfScannedText(const std::string& text);

// Refused: an account that is no valid address part, or the own account.
JQIMFriendRequestResult JQIMSendFriendRequest(const std::string& userId, const std::optional<std::string>& message);
