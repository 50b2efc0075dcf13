#pragma once
// Builders of the engine's queries: user search, room configuration forms, group list,
// head images, voice and video chat, leave, ban, mute-all and adding members. Each gives a
// new element and sends nothing; addresses use the configured XMPP domain and the stored
// login user name. Pure: any thread.
// Example:
//   xmpp::XMLElementRef query = JQIMElementFactory::getSearchUserElement("alice");
//   xmpp::XMLElementRef leave = JQIMElementFactory::getLeaveGroupElement("r1@conference.example");
//   std::string to = JQIMElementFactory::userAddress("alice");  // "alice@" + domain()
#include <string>
#include <vector>

#include "XMLElement.h"
#include "foundation/Value.h"

class JQIMUser;

class JQIMElementFactory {
 public:
  static xmpp::XMLElementRef getSearchUserElement(const std::string& keyword);
  // "members" (list of JQIMUser objects), "roomName", "roomDes", "isPublic".
  static xmpp::XMLElementRef getRoomConfigElement(const ns::Dictionary& settings);
  static xmpp::XMLElementRef getGroupNameSetElement(const std::string& name);
  static xmpp::XMLElementRef getGroupDesSetElement(const std::string& description);
  static xmpp::XMLElementRef getSearchRoomElement();
  static xmpp::XMLElementRef getUsersHeadImageElement(const ns::Value& userNames);
  static xmpp::XMLElementRef getUsersHeadImageSetElement(ns::Dictionary& fields);
  static xmpp::XMLElementRef getVideoVoiceChatElement(const std::string& xmlns, const std::string& to);
  static xmpp::XMLElementRef getLeaveGroupElement(const std::string& roomJid);
  static xmpp::XMLElementRef getBanUsersElement(const std::vector<std::string>& userIds, const std::string& roomJid);
  static xmpp::XMLElementRef getRoomGagSetElement(const ns::Dictionary& dict);
  static xmpp::XMLElementRef getAddGroupMemeberElement(const std::vector<std::shared_ptr<JQIMUser>>& users,
                                                       const std::string& roomId);

  // user id "@" domain
  static std::string userAddress(const std::string& userId);
  static std::string loginUserAddress();
  static std::string domain();
};
