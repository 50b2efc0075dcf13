#pragma once
// Class operations the messaging screens share: the fixed setting lists, a friend list in
// lettered sections with its index, emoji tokens turned into their names or inline
// pictures, the name shown for a user, the photo and camera permission check, and the
// device's public IP address and city from the IP-lookup service. No state of its own; the
// list, section and emoji operations run on any thread (they read only their arguments and
// the bundle's files), the permission check on the main thread.
//
//   auto groups = JQIMHelper::getSetGroups();                 // the settings screen's rows
//   auto sections = JQIMHelper::getFriendListDataBy(friends);  // on the list's own queue
//   auto index = JQIMHelper::getFriendListSectionBy(sections);
//   // or both at once: JQIMHelper::getFriendListDataBy(friends, &index)
//   label->setText(JQIMHelper::filterMessage(msg->text()));   // "[@emoji_1.gif]" -> "[微笑]"
//   JQIMHelper::getIpAddress([](std::optional<std::string> ip) { ... });  // main queue, nullopt on failure
//
// Emoji tables, in the messaging bundle "JQIMSDKAssets": "JQIMToolBar.plist" (XML or binary)
// whose "emotion" holds the parallel arrays "values" (codes such as "1.gif") and "keys"
// (names), and "JQIMEmotion.json" whose "emotion" maps a token ("[@emoji_1.gif]") to its
// picture file ("1.gif").
//
// The IP lookup asks the address of the engine configuration's "ipLookupUrl" (the service
// answers a text holding one JSON object with "cip" and "cname"). There is no default
// address: the device's public address is sent to nobody unless a deployment names the
// service, and only over https (plain http only to a loopback address, for tests).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "JQIMSettingItem.h"
#include "foundation/Value.h"
#include "graphics/Geometry.h"
#include "graphics/Text.h"

class JQIMUser;

inline constexpr const char* kJQIMEmojiTokenPattern = "\\[@emoji_\\d+\\.(gif|png)\\]";
inline constexpr const char* kJQIMIpLookupUrlKey = "ipLookupUrl";

class JQIMHelper {
 public:
  using Group = JQIMSettingGroup::Ptr;
  using Users = std::vector<std::shared_ptr<JQIMUser>>;

  // --- fixed setting lists (new objects on every call) ---
  static Group getFriensListItemsGroup();
  static Group getFriensAddItems();
  static std::vector<Group> getSetGroups();
  static std::vector<Group> getNotifySetGroups();
  static Group getGroupListItemsGroup();
  static std::vector<Group> getGroupSettingGroups();
  static Group getOfficialSettingItems();

  // --- friend sections ---
  // Lettered sections (A to Z, by the upper-cased pinyin of the remark), each letter once and
  // in order, then one section of the others (a remark that starts with no letter); within a
  // section the users keep the order of that key, ties in the order of the nickname's.
  static std::vector<Users> getFriendListDataBy(const Users& users);
  // The same, with *index set to getFriendListSectionBy of the sections (read from the keys
  // already spelled, not spelled again).
  static std::vector<Users> getFriendListDataBy(const Users& users, std::vector<std::string>* index);
  // The table's index: the search symbol, then one title per section (its letter, or "#").
  static std::vector<std::string> getFriendListSectionBy(const std::vector<Users>& sections);
  // The grouping key of a user: the upper-cased pinyin of the remark.
  static std::string sectionKeyOf(const JQIMUser& user);

  // --- emoji ---
  // Every known token replaced by its name; the text as it is when the table is missing.
  static std::string filterMessage(const std::string& text);
  // Font 15, pictures at (0, -6, 25, 25).
  static std::optional<cg::AttributedString> filterTxtMessage(const ns::Value& text);
  // nullopt when the text is missing or no text. Each known token becomes an inline picture
  // (the bundle's animated picture of its file's base name; the file name is the picture's
  // identifier, from which the input bar rebuilds the token); a token the picture table
  // lacks stays as text. The link flag is accepted and changes nothing.
  static std::optional<cg::AttributedString> filterTxtMessage(const ns::Value& text, double fontSize,
                                                              const cg::Rect& imageBounds, bool isDetectLinks);

  // --- names ---
  // The remark, else the nickname, else the user id.
  static std::string getShowNameWithUser(const JQIMUser& user);
  // The name a person is shown by, from his id: the login user's nickname for himself, the
  // remark given him, a stored user's show name, else the id.
  static std::string showNameOfUserId(const std::string& userId);
  // The remark the user gave the person with that id (a stored record's, not his own name
  // that a record without one carries), or empty.
  static std::string remarkOfUserId(const std::string& userId);
  // The same for many people from one store query: each id with a remark, to its remark.
  static std::unordered_map<std::string, std::string> remarksOfUserIds(const std::vector<std::string>& ids);
  // The person's own name, without a remark: his nickname, his user name, the name his
  // messages came with, else his id.
  static std::string ownNameOfUser(const JQIMUser& user);
  // His nickname for the 昵称 line: his own name, never the remark given him (the records
  // and the conversation may carry the remark in its place), else his id.
  static std::string nickNameOfUser(const JQIMUser& user);
  // The text a conversation's input held when its chat was left, for the login user, or empty.
  static std::string draftKeyOf(const std::string& conversationId);
  static std::string draftOf(const std::string& conversationId);
  // The record's remark when it is one the user gave (a record without one may carry his own
  // name there, as the roster and the push platform give it), else empty.
  static std::string givenRemarkOfUser(const JQIMUser& user);
  // Keeps the remark the server took for the person (empty: none any more), for the login
  // user, across starts: the stored records cannot tell a remark from a name.
  static void rememberGivenRemark(const std::string& userId, const std::string& remark);
  // Keeps the name he was known by when a remark was given him (the remark then takes its place
  // in the records, the sender table and the conversation), for the 昵称 line.
  static void rememberOwnName(const std::string& userId, const std::string& name);
  // Without the first character when longer than two characters (counted as characters).
  static std::optional<std::string> formatHeadName(const std::optional<std::string>& name);

  // --- permission ---
  // True when the photo library is not refused and a camera exists; otherwise shows the
  // alert ("设置" opens the app's page of the system settings from 8.0 on, "知道了" before)
  // and answers false.
  static bool AVAuthorizationStatus();
  static constexpr const char* kOpenSettingsURL = "app-settings:";

  // --- IP lookup (the completion always runs later, on the main queue) ---
  using LookupCompletion = std::function<void(std::optional<std::string>)>;
  static void getIpAddress(LookupCompletion completion);
  static void getAddress(LookupCompletion completion);
  static constexpr size_t kMaxLookupAnswerBytes = 16 * 1024;
  static constexpr size_t kMaxLookupValueBytes = 256;
  static constexpr double kLookupTimeoutSeconds = 15;
  // The lookup may ask this address: https, or http to a loopback host.
  static bool isAllowedLookupURL(const std::string& url);
  // The field of the first brace-delimited object in the answer; nullopt when there is none,
  // it does not parse, lacks the field, or the field is no short text.
  static std::optional<std::string> lookupField(const std::string& answer, const std::string& field);
};
