// The friends module against the scripted server of tools/imsim, for what prosody does not
// do: roster pushes from a stranger, the search form's answer and presences from users the
// store does not know (HTTP mode, the default).
#include "JQIMCoreTestSupport_test.h"
#include "JQIMUserImpl.h"
#include "kvx_test_process.h"

namespace {

// Appends each report instead of keeping the last, so tests can wait for a number of them and look
// at the first.
class UserImsimListener : public JQIMRecordingListener {
 public:
  std::vector<JQIMUserList> searches;
  std::vector<JQIMUserGroupList> groupLists;
  void didReceiveUserSearchList(const JQIMUserList& l) override { searches.push_back(l); }
  void didReceiveFriendGroupList(const JQIMUserGroupList& g) override { groupLists.push_back(g); }
};

class JQIMUserImsimTest : public JQIMImsimTest<UserImsimListener> {
 protected:
  // Keeps order and duplicates, so a repeated notice shows up as a repeated id.
  std::vector<std::string> notifyIds() const {
    std::vector<std::string> out;
    for (const auto& n : listener->notifications) out.push_back(n->notityId());
    return out;
  }

};

std::string rosterPush(const std::string& from, const std::string& jid, const std::string& attrs) {
  return "<iq type='set' id='push-" + jid.substr(0, jid.find('@')) + "'" + (from.empty() ? "" : " from='" + from + "'") +
         "><query xmlns='jabber:iq:roster'><item jid='" + jid + "' " + attrs + "/></query></iq>";
}

TEST_F(JQIMUserImsimTest, RosterPushesCountOnlyFromTheOwnServer) {
  // The two pushes that must be ignored come first. Once both notices for carol are in, the
  // earlier ones have been handled as well, so their absence proves something.
  start({rosterPush("mallory@im.kvx.test", "dan@im.kvx.test", "subscription='from' ask='subscribe'"),
         rosterPush("alice@im.kvx.test/other", "erin@im.kvx.test", "subscription='from' ask='subscribe'"),
         rosterPush("alice@im.kvx.test", "carol@im.kvx.test", "subscription='from' ask='subscribe'"),
         rosterPush("", "carol@im.kvx.test", "subscription='from' ask='subscribe'")},
        {});
  ASSERT_TRUE(waitFor([&] { return listener->notifications.size() >= 2; }));
  // The stranger's and the other resource's pushes raised nothing; the server's each one.
  EXPECT_EQ(notifyIds(), (std::vector<std::string>{"carol0", "carol0"}));
  EXPECT_EQ(listener->notifications[0]->title(), "carol请求您为好友");
  EXPECT_EQ(listener->notifications[0]->userInfo()->get("userId").stringValue(), "carol");
  // The test sets no mode, so this also checks that the HTTP variant is the default.
  ASSERT_TRUE(std::dynamic_pointer_cast<JQIMUserHttpImpl>(im->userImpl()));
}

TEST_F(JQIMUserImsimTest, SearchFormGoesToTheSearchServiceAndItsItemsAreReported) {
  // Name and Username differ in case on purpose of the check below: the user id must be "dan" from
  // Username, not "Dan" from Name. The Email field has an empty value.
  const std::string item =
      "<item><field var='Name'><value>Dan</value></field><field var='Email'><value/></field>"
      "<field var='Username'><value>dan</value></field><field var='jid'><value>dan@im.kvx.test</value></field></item>";
  // The answer comes from the search service, not the own server, so it would not pass the sender
  // check that roster iqs need.
  start({}, {{"search.im.kvx.test",
              "<iq type='result' id='{id}' from='search.im.kvx.test'><query xmlns='jabber:iq:search'>"
              "<x xmlns='jabber:x:data' type='result'>" + item + "</x></query></iq>"}});
  im->userImpl()->searchFriend("da");
  ASSERT_TRUE(waitFor([&] { return !listener->searches.empty(); }));
  ASSERT_EQ(listener->searches[0].size(), 1u);
  EXPECT_EQ(listener->searches[0][0]->userID(), "dan");
  EXPECT_EQ(listener->searches[0][0]->jid(), "dan@im.kvx.test");
}

TEST_F(JQIMUserImsimTest, PresenceOfAnUnknownUserIsStoredNotFollowed) {
  start({"<presence from='erin@im.kvx.test/phone'><status>busy</status></presence>",
         "<presence type='unavailable' from='erin@im.kvx.test/phone'/>",
         "<presence from='frank@im.kvx.test/desk'><x xmlns='vcard-temp:x:update'/></presence>",
         "<presence type='subscribed' from='gina@im.kvx.test'><status>[resp:true]</status></presence>",
         "<presence type='subscribed' from='hank@im.kvx.test'/>"},
        {});
  // Presences are handled asynchronously; reading the store at once could find erin missing or
  // still available.
  ASSERT_TRUE(waitFor([&] { return listener->groupLists.size() >= 4; }));
  auto store = JQIMDBManager::shareInstance();
  auto erin = store->queryAHisUserByUserId("erin");
  ASSERT_TRUE(erin);
  EXPECT_FALSE(erin->isAttention());
  // The source is the resource of the sender's address, the part after the slash.
  EXPECT_EQ(erin->source(), "phone");
  EXPECT_EQ(erin->onlineState(), "unavailable");
  // The unavailable presence had no status, and the text of the earlier one is still there.
  EXPECT_EQ(erin->onlineDescription(), "busy");
  // Frank's presence differs from erin's first by its x element, and it leaves no row.
  EXPECT_FALSE(store->queryAHisUserByUserId("frank"));
  // Only the unmarked acceptance gives the notice.
  ASSERT_TRUE(waitFor([&] { return !listener->notifications.empty(); }));
  // Gina's marked acceptance was sent before hank's, so a notice for it would already be in the
  // list and make this two.
  EXPECT_EQ(listener->notifications.size(), 1u);
  EXPECT_EQ(listener->notifications[0]->title(), "hank已经同意您的好友请求");
}

}  // namespace
