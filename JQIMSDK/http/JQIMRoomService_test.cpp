// The group service against the HTTP test server and a real store.
#include "JQIMRoomService.h"

#include "JQIMHttpTestSupport_test.h"
#include "JQIMRecords.h"

namespace {

class JQIMRoomServiceTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    if (IsSkipped()) return;
    db = openStore();
    ASSERT_TRUE(db);
  }
  // Waits for n answers of one call.
  std::vector<JQIMResultVoRef> answers(const std::function<void(JQIMRoomServiceProtocol::ResultCallBack)>& call,
                                       size_t n = 1) {
    auto got = std::make_shared<std::vector<JQIMResultVoRef>>();
    call([got](const JQIMResultVoRef& r) { got->push_back(r); });
    EXPECT_TRUE(waitFor([&] { return got->size() >= n; }));
    return *got;
  }
  JQIMRoomRef group(const std::string& id, bool joined, const char* kind = "group") {
    auto r = std::make_shared<JQIMRoom>();
    r->setRoomId(id);
    r->setRoomName(id + "-name");
    r->setIsJoined(joined);
    r->setRoomType(JQIMSDKConfig::shareInstance()->getUserType(kind));
    return r;
  }

  std::shared_ptr<JQIMDBManager> db;
  std::shared_ptr<JQIMRoomService> svc = std::make_shared<JQIMRoomService>();
};

TEST_F(JQIMRoomServiceTest, ChatRoomListReplacesTheStoredChatRooms) {
  db->insertRoom(group("old", true, "room"));
  db->insertRoom(group("g1", true));
  reply("1003016", R"([{"id": "r1", "name": "Lobby"}, {"id": "r2", "name": "Desk"}])");
  auto r = answers([&](auto cb) { svc->getRoomList(cb); });
  ASSERT_EQ(r[0]->errorNo, 0);
  auto rooms = JQIMObjectsOf<JQIMRoom>(r[0]->results);
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0]->roomJid(), "r1@conference.im.kvx.test");
  EXPECT_TRUE(rooms[1]->isJoined());
  EXPECT_EQ(db->queryRoomsByType(JQIMSDKConfig::shareInstance()->getUserType("room")).size(), 2u);
  EXPECT_FALSE(db->queryARoom("old"));
  EXPECT_TRUE(db->queryARoom("g1"));
  EXPECT_EQ(lastFields()["funcNo"], "1003016");

  reply("1003016", "[]");
  answers([&](auto cb) { svc->getRoomList(cb); });
  EXPECT_TRUE(db->queryRoomsByType(JQIMSDKConfig::shareInstance()->getUserType("room")).empty());
  // A failure keeps them and hands over an empty list.
  db->insertRoom(group("kept", true, "room"));
  reply("1003016", R"([{"id": "x"}])", "-3");
  auto failed = answers([&](auto cb) { svc->getRoomList(cb); });
  EXPECT_EQ(failed[0]->errorNo, -3);
  EXPECT_TRUE(failed[0]->results.array().empty());
  EXPECT_TRUE(db->queryARoom("kept"));
}

TEST_F(JQIMRoomServiceTest, DetailRowsMembersAndFlags) {
  struct Case {
    std::string row;
    std::vector<std::string> members;
    bool membersOnly, verify;
  } cases[] = {
      {R"({"id": "g", "member": "a,b", "membersonly": "true", "verify": "1"})", {"a", "b"}, true, true},
      {R"({"id": "g", "member": "[{\"username\": \"j\", \"nickname\": \"J\"}]", "membersonly": "1", "verify": "YES"})",
       {"j"}, false, true},
      {R"({"id": "g", "member": [{"username": "k"}], "membersonly": "TRUE", "verify": "true"})", {"k"}, false, true},
      {R"({"id": "g", "membersonly": 1, "verify": "0"})", {}, false, false},
      {R"({"id": "g", "member": "", "verify": "no"})", {""}, false, false},
  };
  for (const auto& c : cases) {
    auto parsed = ns::parseJson(c.row);
    ASSERT_TRUE(parsed && parsed.value->isDictionary()) << c.row;
    auto room = JQIMRoomService::detailRoom(parsed.value->dictionary());
    std::vector<std::string> names;
    for (const auto& m : room->members().value_or(ns::Array{})) names.push_back(m.dictionary().get("username").stringValue());
    EXPECT_EQ(names, c.members) << c.row;
    EXPECT_EQ(room->isMembersOnly(), c.membersOnly) << c.row;
    EXPECT_EQ(room->isNeedVerify(), c.verify) << c.row;
  }
  auto comma = JQIMRoomService::detailRoom(ns::parseJson(R"({"id": "g", "member": "a,b"})").value->dictionary());
  EXPECT_EQ(comma->members()->at(1).dictionary().get("nickname").stringValue(), "");
}

TEST_F(JQIMRoomServiceTest, DetailKeepsLocalFlagsStoresAndAnswersTwiceFromTheCache) {
  auto stored = group("g1", true);
  stored->setIsToTop(true);
  stored->setIsAcceptPush(false);
  stored->setGagTime(1700000000123.0);
  db->insertRoom(stored);
  reply("1003019", R"([{"id": "g1", "name": "New", "owner": "o", "maxusers": "200", "affiliations_count": 7, "gag": "1"}])");
  auto first = answers([&](auto cb) { svc->queryGroupDetailInfo("g1", cb); });
  auto room = JQIMObjectsOf<JQIMRoom>(first[0]->results).at(0);
  EXPECT_TRUE(room->isToTop());
  EXPECT_FALSE(room->isAcceptPush());
  EXPECT_TRUE(room->isJoined());
  EXPECT_EQ(room->maxUsers(), 200);
  EXPECT_EQ(room->memberCount(), 7);
  EXPECT_TRUE(room->isGag());
  EXPECT_EQ(db->queryARoom("g1")->roomName(), "New");
  EXPECT_EQ(db->queryARoom("g1")->gagTime(), 1700000000123.0);
  auto fields = lastFields();
  EXPECT_EQ(fields["id"], "g1");
  EXPECT_EQ(fields["username"], "me");
  // Second time: the cached answer first, then the fresh one; third time only the fresh one.
  auto second = answers([&](auto cb) { svc->queryGroupDetailInfo("g1", cb); }, 2);
  EXPECT_EQ(second.size(), 2u);
  // Counted where the answers land, once everything that was out has been handled.
  auto third = std::make_shared<std::vector<JQIMResultVoRef>>();
  svc->queryGroupDetailInfo("g1", [third](const JQIMResultVoRef& r) { third->push_back(r); });
  ASSERT_TRUE(waitFor([&] { return !third->empty(); }));
  ASSERT_TRUE(answersHandled());
  EXPECT_EQ(sim->requests("/fn").size(), 3u);
  EXPECT_EQ(third->size(), 1u);
}

TEST_F(JQIMRoomServiceTest, SearchCarriesStoredFlagsAndMemberListsTreatTheLoginUserApart) {
  auto stored = group("g1", true);
  stored->setIsToTop(true);
  db->insertRoom(stored);
  reply("1003018", R"([{"data": []}, {"data": [{"id": "g1", "name": "A", "owner": "o"}, {"id": "g2", "name": "B"}]}])");
  auto found = JQIMObjectsOf<JQIMRoom>(answers([&](auto cb) { svc->searchGroupListByKey("x", 2, 20, cb); })[0]->results);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0]->isJoined());
  EXPECT_TRUE(found[0]->isToTop());
  EXPECT_EQ(found[0]->roomOwner(), "o");
  EXPECT_FALSE(found[1]->isJoined());
  auto fields = lastFields();
  EXPECT_EQ(fields["pageNo"], "2");
  EXPECT_EQ(fields["pageSize"], "20");
  EXPECT_EQ(fields["keyword"], "x");

  reply("1003036", R"([{"data": [{"username": "me"}, {"username": "bob", "nickname": "Bob", "thumbpic": "t"}]}])");
  auto unpaged = JQIMObjectsOf<JQIMUser>(answers([&](auto cb) { svc->queryGroupMembers("g1", cb); })[0]->results);
  ASSERT_EQ(unpaged.size(), 1u);
  EXPECT_EQ(unpaged[0]->nickName(), "Bob");
  auto paged = answers([&](auto cb) { svc->queryGroupMembers("g1", "", 1, 10, cb); });
  EXPECT_EQ(JQIMObjectsOf<JQIMUser>(paged[0]->results).size(), 2u);
}

TEST_F(JQIMRoomServiceTest, JoinedGroupsPruneOnlyStoredJoinedGroupsTheServerDropped) {
  auto kept = group("g1", true);
  kept->setIsToTop(true);
  db->insertRoom(kept);
  db->insertRoom(group("gone", true));
  db->insertRoom(group("notjoined", false));
  auto row = std::make_shared<JQIMMessage>();
  row->setFromUser(std::string("gone"));
  row->setToUser(std::string("gone"));
  row->setChatUserType(JQIMSDKConfig::shareInstance()->getUserType("group"));
  row->setText(std::string("x"));
  db->converseDB()->insertConverseByMsg(row);
  reply("1003039", R"([{"id": "g1", "name": "G1", "gag": "true", "lifted_timestamp": 1700000000123}])");
  auto r = answers([&](auto cb) { svc->getGroupListByHttp(cb); });
  auto list = JQIMObjectsOf<JQIMRoom>(r[0]->results);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0]->isToTop());
  EXPECT_TRUE(list[0]->isGag());
  EXPECT_EQ(list[0]->gagTime(), 1700000000123.0);
  EXPECT_FALSE(db->queryARoom("gone"));
  EXPECT_TRUE(db->queryARoom("notjoined"));
  for (const auto& c : db->queryConverse()) EXPECT_NE(c->targetUser(), "gone");
}

TEST_F(JQIMRoomServiceTest, SettingsSendTheRecordAndStoreItOnlyOnSuccess) {
  auto room = group("g1", true);
  db->insertRoom(room);
  room->setRoomName("Renamed");
  room->setIsNeedVerify(false);
  reply("1003037", "[]", "-1");
  answers([&](auto cb) { svc->modifyGroupInfo(room, cb); });
  EXPECT_EQ(lastFields()["verify"], "0");
  EXPECT_EQ(db->queryARoom("g1")->roomName(), "g1-name");
  reply("1003037", "[]");
  answers([&](auto cb) { svc->modifyGroupInfo(room, cb); });
  EXPECT_EQ(db->queryARoom("g1")->roomName(), "Renamed");

  room->setIsAcceptPush(false);
  reply("1003038", "[]");
  answers([&](auto cb) { svc->setRoomIsAcceptPush(room, cb); });
  EXPECT_EQ(lastFields()["push"], "0");
  EXPECT_FALSE(db->queryARoom("g1")->isAcceptPush());

  reply("1003042", "[]");
  answers([&](auto cb) { svc->modifyGroupMemberName("g1", "bob", "Bobby", cb); });
  auto f = lastFields();
  EXPECT_EQ(f["username"], "bob");
  EXPECT_EQ(f["remark"], "Bobby");
}

}  // namespace
