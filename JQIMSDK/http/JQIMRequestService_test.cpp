// The screens' direct calls against the HTTP test server and a real store.
#include "JQIMRequestService.h"

#include "JQIMDBManager.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMScreenRecords.h"

namespace {

class JQIMRequestServiceTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    if (IsSkipped()) return;
    db = openStore();
    ASSERT_TRUE(db);
  }
  JQIMResultVo answer(const std::function<void(JQIMResultCallBack)>& call) { return answerOf<JQIMResultVo>(call); }
  static JQIMUserRef user(const std::string& id) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    return u;
  }

  std::shared_ptr<JQIMDBManager> db;
  std::shared_ptr<JQIMRequestService> svc = std::make_shared<JQIMRequestService>();
};

TEST_F(JQIMRequestServiceTest, EachOperationSendsItsFunctionAndFields) {
  auto group = std::make_shared<JQIMUserGroup>();
  group->setGroupId("g1");
  struct Case {
    std::function<void(JQIMResultCallBack)> call;
    std::map<std::string, std::string> fields;
  } cases[] = {
      {[&](auto cb) { svc->getOfficialMenusWithUsername("acc", cb); }, {{"funcNo", "1003013"}, {"username", "acc"}}},
      {[&](auto cb) { svc->getNewestVersionCallBack(cb); }, {{"funcNo", "1003014"}, {"type", "2"}}},
      {[&](auto cb) { svc->sendFeedBackMessageWithUsername("u", "slow", cb); },
       {{"funcNo", "1003015"}, {"username", "u"}, {"content", "slow"}}},
      {[&](auto cb) { svc->searchContactRoleWithUsername("u", "138,139", cb); },
       {{"funcNo", "1003020"}, {"username", "u"}, {"contacts", "138,139"}}},
      {[&](auto cb) { svc->viewFriendInformationWithUser(user("f"), cb); },
       {{"funcNo", "1003120"}, {"friendname", "f"}, {"username", "me"}, {"sessionkey", ""}}},
      {[&](auto cb) { svc->viewFriendLabelWithLoginUser(user("me"), user("f"), cb); },
       {{"funcNo", "1003128"}, {"username", "me"}, {"friendname", "f"}}},
      {[&](auto cb) { svc->thumbUpWithFriendName("f", cb); }, {{"funcNo", "1003122"}, {"username", "me"}, {"friendname", "f"}}},
      {[&](auto cb) { svc->labelingWithUserName("me", "f", "7", cb); },
       {{"funcNo", "1003121"}, {"username", "me"}, {"friendname", "f"}, {"labelid", "7"}}},
      {[&](auto cb) { svc->searchAllAvailabelLabelsCallBack(cb); }, {{"funcNo", "1003124"}, {"sessionkey", ""}}},
      {[&](auto cb) { svc->scoreWithFriendName("f", 4, cb); },
       {{"funcNo", "1003123"}, {"friendname", "f"}, {"username", "me"}, {"score", "4"}}},
      {[&](auto cb) { svc->removeFriendFromDesignGroupWithUsername("me", user("f"), group, cb); },
       {{"funcNo", "1003032"}, {"username", "me"}, {"friendname", "f"}, {"id", "g1"}}},
      {[&](auto cb) { svc->moveGroupWithGroupId(ns::Value(ns::Array{"a", "b"}), cb); },
       {{"funcNo", "1003038"}, {"ids", R"(["a","b"])"}}},
  };
  for (const auto& c : cases) {
    sim->clearLog();
    answer(c.call);
    EXPECT_EQ(lastFields(), c.fields) << c.fields.at("funcNo");
  }
}

TEST_F(JQIMRequestServiceTest, RepliesBecomeRecords) {
  // Menus as a list and as JSON text, with sub-menus.
  for (const char* menus : {R"([{"menu_name": "A", "sub_menus": [{"menu_name": "A1"}]}, {"menu_name": "B"}])",
                            R"("[{\"menu_name\": \"A\", \"sub_menus\": [{\"menu_name\": \"A1\"}]}, {\"menu_name\": \"B\"}]")"}) {
    reply("1003013", std::string(R"([{"menus": )") + menus + "}]");
    auto r = answer([&](auto cb) { svc->getOfficialMenusWithUsername("acc", cb); });
    ASSERT_EQ(r.rows().size(), 2u) << menus;
    auto a = r.rows()[0].objectAs<JQIMMenuBarItem>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->menu_name, "A");
    ASSERT_EQ(a->subMenus.size(), 1u);
    EXPECT_EQ(a->subMenus[0]->menu_name, "A1");
  }

  reply("1003014", R"([{"version": "2.1", "number": "21", "forced": 1, "other": "x"}])");
  auto v = answer([&](auto cb) { svc->getNewestVersionCallBack(cb); }).results.objectAs<JQIMVersionModel>();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->version, "2.1");
  EXPECT_EQ(v->number, 21);
  EXPECT_EQ(v->forced, 1);

  auto asked = user("f");
  asked->setRemark("old");
  asked->setNickName("F");
  reply("1003120", R"([{"remark": "new", "telephone": "123", "labels": "[{\"labeltitle\": \"kind\", \"labelid\": \"3\", \"labelnum\": 2}]"}])");
  auto card = answer([&](auto cb) { svc->viewFriendInformationWithUser(asked, cb); }).results.objectAs<JQIMFriend>();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->remark(), "new");
  EXPECT_EQ(card->nickName(), "F");
  EXPECT_EQ(card->telephone, "123");
  ASSERT_EQ(card->labels.size(), 1u);
  EXPECT_EQ(card->labels[0]->labelid, 3);
  EXPECT_EQ(card->labels[0]->number, 2);
  // A refusal or no rows reach the caller as the server gave them.
  reply("1003120", R"([{"telephone": "123"}])", "-1");
  auto refused = answer([&](auto cb) { svc->viewFriendInformationWithUser(asked, cb); });
  EXPECT_EQ(refused.errorNo, -1);
  ASSERT_EQ(refused.rows().size(), 1u);
  EXPECT_FALSE(refused.rows()[0].objectAs<JQIMFriend>());
  reply("1003120", "[]");
  auto none = answer([&](auto cb) { svc->viewFriendInformationWithUser(asked, cb); });
  EXPECT_EQ(none.errorNo, 0);
  EXPECT_TRUE(none.rows().empty());

  // The catalogue spells its keys differently from a friend's labels.
  reply("1003124", R"([{"lableid": "9", "labletitle": "calm"}])");
  auto all = answer([&](auto cb) { svc->searchAllAvailabelLabelsCallBack(cb); });
  ASSERT_EQ(all.rows().size(), 1u);
  auto item = all.rows()[0].objectAs<JQIMPersonaImperssItem>();
  EXPECT_EQ(item->labelid, 9);
  EXPECT_EQ(item->personaImperss, "calm");
  EXPECT_FALSE(item->isSelected);

  reply("1003128", R"([{"labels": "[{\"labeltitle\": \"a\"}]"}, {"labels": [{"labeltitle": "b"}]}])");
  EXPECT_EQ(answer([&](auto cb) { svc->viewFriendLabelWithLoginUser(user("me"), user("f"), cb); }).rows().size(), 2u);
  reply("1003128", R"([{"labels": "[{\"labeltitle\": \"a\"}]"}])", "-1");
  EXPECT_TRUE(answer([&](auto cb) { svc->viewFriendLabelWithLoginUser(user("me"), user("f"), cb); }).rows().empty());

  reply("1003027", R"([{"userName": "Me", "usertype": "5"}])");
  auto me = answer([&](auto cb) { svc->getLoginUserInfoWithUserName("me", cb); }).results.objectAs<JQIMUser>();
  ASSERT_TRUE(me);
  EXPECT_EQ(me->userName(), "Me");
  EXPECT_EQ(me->userType(), 5);
}

TEST_F(JQIMRequestServiceTest, RemarkAndGroupsAreStoredOnlyOnSuccess) {
  db->insertUser(user("f"));
  reply("1003029", "[]", "-1");
  answer([&](auto cb) { svc->modifyFriendRemarkWithFriendName(user("f"), "Eff", cb); });
  EXPECT_EQ(db->queryAHisUserByUserId("f")->remark(), "");
  reply("1003029", "[]");
  answer([&](auto cb) { svc->modifyFriendRemarkWithFriendName(user("f"), "Eff", cb); });
  EXPECT_EQ(db->queryAHisUserByUserId("f")->remark(), "Eff");

  auto friendUser = user("f");
  reply("1003030", R"([{"id": "n1", "groupname": "New", "candelete": "1", "canmodify": "0", "rank": 2}])");
  auto r = answer([&](auto cb) { svc->addFriendToNewGroupWithUsername("me", friendUser, "New", cb); });
  auto g = r.results.objectAs<JQIMUserGroup>();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->canDelete());
  EXPECT_FALSE(g->canModify());
  EXPECT_EQ(g->users().size(), 1u);
  EXPECT_TRUE(db->queryAUserGroupBy("n1"));
  EXPECT_EQ(friendUser->groupId(), "n1");

  auto other = std::make_shared<JQIMUserGroup>();
  other->setGroupId("n2");
  other->setGroupName("Two");
  auto kept = user("k");
  reply("1003031", "[]", "-1");
  answer([&](auto cb) { svc->addFriendToDesignGroupWithUsername("me", kept, other, cb); });
  EXPECT_EQ(kept->groupId(), "");
  reply("1003031", "[]");
  answer([&](auto cb) { svc->addFriendToDesignGroupWithUsername("me", kept, other, cb); });
  EXPECT_EQ(kept->groupName(), "Two");
  EXPECT_TRUE(db->queryAHisUserByUserId("k"));
}

TEST_F(JQIMRequestServiceTest, BulkMessageContentByTypeAndOtherKindsRefused) {
  auto text = std::make_shared<JQIMMessage>();
  text->setType(0);
  text->setText(std::string("hello"));
  reply("1003125", "[]");
  answer([&](auto cb) { svc->sendGroupMessageToSpecialFriends(ns::Value(ns::Array{"a", "b"}), text, cb); });
  auto fields = lastFields();
  EXPECT_EQ(fields["content"], R"({"msg":"hello","type":"txt"})");
  EXPECT_EQ(fields["target"], R"(["a","b"])");

  auto voice = std::make_shared<JQIMAudioMessage>();
  voice->setType(3);
  voice->setRemoteUrl(std::string("/v.amr"));
  voice->setAudioDuration(4);
  auto content = JQIMRequestService::bulkContent(*voice);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->get("type").stringValue(), "audio");
  EXPECT_EQ(content->get("length").intValue(), 4);
  EXPECT_FALSE(content->find("secret"));

  auto video = std::make_shared<JQIMVideoMessage>();
  video->setType(2);
  sim->clearLog();
  auto refused = answer([&](auto cb) { svc->sendGroupMessageToSpecialFriends(ns::Value("a"), video, cb); });
  EXPECT_EQ(refused.errorNo, -1);
  EXPECT_TRUE(sim->requests("/fn").empty());
}

}  // namespace
