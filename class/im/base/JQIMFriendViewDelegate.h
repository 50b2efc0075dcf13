#pragma once
// What the people lists ask of the screens that own them.
//
// JQIMFriendSearchDelegate is what every people list (JQIMFriendBaseListView and its
// subclasses) holds as its weak `delegate` and hands on to its search overlay
// (JQIMFriendSearchView) as the overlay's search delegate: the people for a typed text and
// the person chosen. Both operations are optional; the defaults answer "not implemented".
// JQIMFriendViewDelegate is the friend list's owner: the chosen friend and the four entry
// rows, all required. Lists with other owners (invitations, mentions, service accounts)
// declare their own protocol on top of JQIMFriendSearchDelegate and cast `delegate()` to it.
// Called on the main thread.
//
//   class MyScreen : public ui::ViewController, public JQIMFriendSearchDelegate {
//     std::optional<JQIMUserList> textDidChange(const std::string& text) override {
//       return JQIMManager::shareInstance()->queryHistoryFriendByName(text);
//     }
//     void toChat(const JQIMUserRef& user) override { /* open the chat */ }
//   };
#include <optional>
#include <string>

#include "JQIMUserDB.h"

class JQIMFriendSearchDelegate {
 public:
  virtual ~JQIMFriendSearchDelegate() = default;
  // The people whose names match the text, in the order to show; nullopt: the owner does not
  // search (the overlay then shows "无搜索结果").
  virtual std::optional<JQIMUserList> textDidChange(const std::string&) { return std::nullopt; }
  // A person was chosen, in the list or among the search results. The default ignores it.
  virtual void toChat(const JQIMUserRef&) {}
};

class JQIMFriendViewDelegate : public JQIMFriendSearchDelegate {
 public:
  void toChat(const JQIMUserRef& user) override = 0;
  // The entry rows: "聊天室列表", "申请与通知", "公众号", "群组".
  virtual void toGroup() = 0;
  virtual void toRequest() = 0;
  virtual void toOfficialAccounts() = 0;
  virtual void toRoom() = 0;
};
