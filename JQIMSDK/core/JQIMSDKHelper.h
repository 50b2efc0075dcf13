#pragma once
// Class helpers of the messaging engine: the login user's name (user defaults
// "JQIMUserName") and password, the push platform's pair beside it, the user's cache
// folder, display names and the message tests. Passwords live only in the keychain
// (JQIMSecretStore); an older installation's enciphered store entry is moved there once,
// read with the key text it was written with. No state of its own; any thread.
// Example:
//   JQIMSDKHelper::setLoginUserName(std::string("alice"));
//   JQIMSDKHelper::setLoginUserPassword(std::string("secret"));  // into the keychain
//   auto path = JQIMSDKHelper::getCacheFileUrl("a.jpg");         // documents/im/alice/a.jpg
#include <optional>
#include <string>
#include <string_view>

class JQIMUser;
class JQIMRoom;
class JQIMMessage;

class JQIMSDKHelper {
 public:
  using Text = std::optional<std::string>;
  static Text getLoginUserName();
  // Nothing is stored as "default".
  static void setLoginUserName(Text name);
  static Text getLoginUserPassword();
  // An empty or absent password removes the stored one.
  static void setLoginUserPassword(Text password);
  static Text getPushLoginUserName();
  static void setPushLoginUserName(Text name);
  static Text getPushLoginUserPassword();
  static void setPushLoginUserPassword(Text password);

  // documents/im/<login user>, created when missing.
  static Text imCacheUrl();
  static Text getCacheFileUrl(std::string_view fileName);
  // Removes the "images", "audio" and "video" folders of the cache folder.
  static bool cleanFileCache();

  static std::string getMsgSenderName(const JQIMUser& user);
  static std::string getRoomName(const JQIMRoom& room);
  static bool isUserMsg(const JQIMMessage& msg);
  // A revoke command: true, and the revoked message is removed when the command's sender
  // wrote it (or administers the room).
  static bool isRevokeMsg(JQIMMessage& msg);

  // Key texts the older store entries were enciphered with (settings "JQIMPasswordKey" and
  // "JQPushPasswordKey" of the configuration; used only to move such entries).
  static std::string legacyPasswordKey();
  static std::string legacyPushPasswordKey();
};
