// The conversation and history service against the HTTP test server and a real store: the
// range table, pages answered from the store, the range query's fields, the login test,
// the time history, the conversation list with its unread and kind rules, stored copies
// taking the server's sequence number, the unread total and deletion.
#include "JQIMChatService.h"

#include "JQIMDateHelper.h"
#include "JQIMHttpTestSupport_test.h"
#include "JQIMManager.h"
#include "JQIMRecords.h"
#include "foundation/Text.h"

namespace {

// Runs a service object against the test server and a real database, with "me" as the user and
// alice as the usual partner. The service is made on its own, so its login test reads the shared
// manager's flag, which authenticate() sets.
class JQIMChatServiceTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    // A skip inside the base SetUp only leaves that function, so it has to be tested here before
    // the database is touched.
    if (IsSkipped()) return;
    JQIMModelContext::shareInstance().setStore(std::make_shared<JQIMDBModelStore>());
    db = JQIMDBManager::shareInstance();
    ASSERT_TRUE(db) << JQIMDBManager::lastOpenError();
  }
  void authenticate(bool on = true) { JQIMManager::shareInstance()->loginImpl()->setIsAuthenticate(on); }
  // Stores messages of alice's conversation with these sequence numbers.
  void store(const std::vector<int64_t>& refIds, const std::string& from = "alice") {
    JQIMMessageList list;
    for (int64_t r : refIds) {
      auto m = std::make_shared<JQIMMessage>();
      m->setMessageId("s-" + std::to_string(r));
      m->setFromUser(from);
      m->setToUser("me");
      m->setText("stored " + std::to_string(r));
      m->setSenderName(from + "-name");
      m->setRefId(std::to_string(r));
      // Time grows by one second per sequence number, so ordering by time and by number agree:
      // number 2 is stamped 1700000002000 ms.
      m->setTime(JQIMDateHelper::formatDate(
          JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(1700000000000.0 + r * 1000), "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
      list.push_back(m);
    }
    db->insertMsgs(list);
  }
  static std::vector<std::string> refIdsOf(const ns::Value& results) {
    std::vector<std::string> out;
    for (const auto& m : JQIMMessagesOf(results)) out.push_back(m->refId().value_or(""));
    return out;
  }
  static std::vector<std::string> range(int64_t a, int64_t b) {
    std::vector<std::string> out;
    for (int64_t i = a; i <= b; ++i) out.push_back(std::to_string(i));
    return out;
  }
  JQIMResultVo history(int64_t s, int64_t n, bool group = false, bool* atOnce = nullptr) {
    std::optional<JQIMResultVo> got;
    if (group)
      chat->loadGroupHisMsgFromServer("g1", s, n, [&](const JQIMResultVo& r) { got = r; });
    else
      chat->loadUserHisMsgFromServer("alice", s, n, [&](const JQIMResultVo& r) { got = r; });
    // Read before the wait: true only if the callback ran inside the call itself, as it does for a
    // page from the store or a refusal.
    if (atOnce) *atOnce = got.has_value();
    EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
    return got.value_or(JQIMResultVo{});
  }

  std::shared_ptr<JQIMDBManager> db;
  std::shared_ptr<JQIMChatService> chat = std::make_shared<JQIMChatService>();
};

}  // namespace

// The page ends one below s and starts at s - n, but not below 1: 50 with 10 gives 40 to 49, and 5
// with 10 is cut to 1 to 4, four messages. The cases without a range differ in the count: s = 1
// has nothing before it and gives 0, while 0 or a negative s gives 1 and goes to the server for
// the newest page.
TEST(JQIMChatServiceRange, WorkedValues) {
  struct Case {
    int64_t s, n, start, end, count;
  } cases[] = {{50, 10, 40, 49, 10}, {5, 10, 1, 4, 4}, {1, 10, 0, 0, 0}, {0, 10, 0, 0, 1},
               {-1, 10, 0, 0, 1},    {2, 10, 1, 1, 1}, {11, 10, 1, 10, 10}};
  for (const auto& c : cases) {
    auto r = JQIMChatService::rangeFor(c.s, c.n);
    EXPECT_EQ(r.start, c.start) << c.s << "/" << c.n;
    EXPECT_EQ(r.end, c.end) << c.s << "/" << c.n;
    EXPECT_EQ(r.count, c.count) << c.s << "/" << c.n;
  }
}

TEST_F(JQIMChatServiceTest, NotLoggedInRefusesAtOnce) {
  authenticate(false);
  bool atOnce = false;
  JQIMResultVo r = history(50, 10, false, &atOnce);
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(r.errorNo, -100);
  EXPECT_EQ(r.errorInfo, "IM未登录");
  EXPECT_TRUE(sim->requests().empty());
}

TEST_F(JQIMChatServiceTest, PagesFromTheStoreWithoutARequest) {
  authenticate();
  // Two more than the page needs: 38 and 39 must be left out of the answer.
  store([] {
    std::vector<int64_t> v;
    for (int64_t i = 38; i <= 49; ++i) v.push_back(i);
    return v;
  }());
  bool atOnce = false;
  JQIMResultVo r = history(50, 10, false, &atOnce);
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(r.errorNo, 0);
  EXPECT_EQ(refIdsOf(r.results), range(40, 49));
  // Nothing lies before number 1, so the page is empty although the store holds messages.
  r = history(1, 10, false, &atOnce);  // the start of the conversation
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(r.errorNo, 0);
  EXPECT_TRUE(JQIMMessagesOf(r.results).empty());
  EXPECT_TRUE(sim->requests().empty());
}

TEST_F(JQIMChatServiceTest, MissingPartAsksTheServerForTheRange) {
  authenticate();
  // Only 45 is missing, and that is enough to request the full range, 40 to 49 with both ends
  // included. The scripted reply brings just that row, so the ten messages can come only from
  // merging it with the nine stored ones.
  store({40, 41, 42, 43, 44, 46, 47, 48, 49});
  sim->script(R"({"1003041": )" + jqimHttpReply(ns::Array{jqimHttpChatRow("m-45", 45)}) + "}");
  JQIMResultVo r = history(50, 10);
  EXPECT_EQ(r.errorNo, 0);
  EXPECT_EQ(refIdsOf(r.results), range(40, 49));
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1003041");
  EXPECT_EQ(f["params"], R"([{"A":"alice","B":"me","S":40,"E":49}])");
}

TEST_F(JQIMChatServiceTest, GroupQueryAndNoRange) {
  authenticate();
  // With no range (0 or below) the fields S and E are left out altogether. A group is asked for by
  // G instead of the pair A and B: 20 with 10 gives S = 10 and E = 19.
  struct Case {
    int64_t s;
    bool group;
    const char* params;
  } cases[] = {{0, false, R"([{"A":"alice","B":"me"}])"},
               {-1, false, R"([{"A":"alice","B":"me"}])"},
               {20, true, R"([{"G":"g1","S":10,"E":19}])"}};
  for (const auto& c : cases) {
    sim->clearLog();
    JQIMResultVo r = history(c.s, 10, c.group);
    EXPECT_EQ(r.errorNo, 0);
    EXPECT_EQ(lastFields()["params"], c.params) << c.s;
  }
}

TEST_F(JQIMChatServiceTest, NewestPageWhenStartIsNegative) {
  authenticate();
  // These three messages do not settle the newest page: the store cannot tell whether the server
  // has later ones, so a request goes out and its row 4 is joined to them. The result may be
  // shorter than the ten asked for.
  store({1, 2, 3});
  sim->script(R"({"1003041": )" + jqimHttpReply(ns::Array{jqimHttpChatRow("m-4", 4)}) + "}");
  JQIMResultVo r = history(-1, 10);
  EXPECT_EQ(refIdsOf(r.results), range(1, 4));
  // A failure reaches the caller unchanged.
  sim->script(R"({"1003041": {"json": {"error_no": "-7", "error_info": "busy"}}})");
  r = history(-1, 10);
  EXPECT_EQ(r.errorNo, -7);
  EXPECT_EQ(r.errorInfo, "busy");
}

TEST_F(JQIMChatServiceTest, StoredCopiesTakeTheServerSequenceNumber) {
  store({5});
  // One row of each kind: an id already stored as number 5, a new id, a value that is no
  // dictionary and a row whose content is not valid JSON. The last two are skipped without
  // spoiling the rest, and the stored one is updated but not returned, which leaves new-1.
  ns::Array rows{jqimHttpChatRow("s-5", 77), jqimHttpChatRow("new-1", 78), ns::Value("not a row"),
                 ns::Dictionary{{"mid", "x"}, {"content", "{broken"}}};
  JQIMMessageList fresh = chat->parseResults(rows);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->messageId(), "new-1");
  EXPECT_EQ(fresh[0]->refId(), "78");
  EXPECT_EQ(fresh[0]->time(), JQIMDateHelper::formatDate(
                                  JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(1700000078000.0),
                                  "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
  auto stored = db->queryMsgById("s-5", "alice");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->refId(), "77");
}

TEST_F(JQIMChatServiceTest, RowsFileUnderTheirConversationWhateverTheLoginOrder) {
  auto room = std::make_shared<JQIMRoom>();
  room->setRoomId("g1");
  room->setRoomName("价值投资交流群");
  db->insertRoom(room);
  struct Case {
    const char* name;
    bool modelKnowsUser;  // false: a start that has not set up its stream yet
  } cases[] = {{"logged in", true}, {"before the login", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.modelKnowsUser) {
      auto& ctx = JQIMModelContext::shareInstance();
      // This is a copy, so the cleared name takes effect only with setSettings. The rows are then
      // still filed by the name JQIMSDKHelper holds, which is why clearing that one too gives an
      // empty result at the end.
      auto settings = ctx.settings();
      settings.loginUserName.reset();
      ctx.setSettings(settings);
    }
    // A prefix per pass keeps the ids apart; a row whose id is already stored would be left out of
    // the result and break the count of three.
    const std::string p = c.modelKnowsUser ? "a-" : "b-";
    ns::Array rows{jqimHttpChatRow(p + "mine", 1, "me", "alice"), jqimHttpChatRow(p + "his", 2, "alice", "me"),
                   jqimHttpChatRow(p + "group", 3, "alice", "g1", "groupchat")};
    JQIMMessageList fresh = chat->parseResults(rows);
    ASSERT_EQ(fresh.size(), 3u);
    // The user's own line is his, in the chat with alice; nobody has a chat with himself.
    EXPECT_TRUE(fresh[0]->isSender());
    EXPECT_EQ(fresh[0]->targetId(), "alice");
    EXPECT_FALSE(fresh[1]->isSender());
    EXPECT_EQ(fresh[1]->targetId(), "alice");
    // A group's line is the group's, under the group's name, not its sender's chat.
    EXPECT_EQ(fresh[2]->targetId(), "g1");
    EXPECT_EQ(fresh[2]->targetName(), "价值投资交流群");
  }
  // Without any user to log in as, nothing is filed.
  JQIMSDKHelper::setLoginUserName(std::string());
  EXPECT_TRUE(chat->parseResults(ns::Array{jqimHttpChatRow("c-1", 4, "me", "alice")}).empty());
}

TEST_F(JQIMChatServiceTest, TimeHistory) {
  // authenticate() is not called, as the login test belongs to the range history. Numbers 1 and 2
  // are dated one and two seconds after 1700000000000, before the asked time of ten seconds after
  // it, so they join the server's row 3.
  store({1, 2});
  sim->script(R"({"1003050": )" + jqimHttpReply(ns::Array{jqimHttpChatRow("t-3", 3)}) + "}");
  std::optional<JQIMResultVo> got;
  chat->loadUserHisMsgFromServer_timestamp("alice", 1700000010000.0, 10, [&](const JQIMResultVo& r) { got = r; });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_EQ(refIdsOf(got->results), range(1, 3));
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1003050");
  EXPECT_EQ(f["target"], "alice");
  EXPECT_EQ(f["messageType"], "chat");
  EXPECT_EQ(f["timestamp"], "1700000010000");
  EXPECT_EQ(f["number"], "10");
  EXPECT_EQ(f["username"], "me");

  // No rows: an empty list although older messages are stored; groups ask "groupchat".
  sim->script(R"({"1003050": )" + jqimHttpReply(ns::Array{}) + "}");
  // Emptied before the next call; otherwise waitFor would return at once with the previous answer.
  got.reset();
  chat->loadGroupHisMsgFromServer_timestamp("g1", 1700000010000.0, 10, [&](const JQIMResultVo& r) { got = r; });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_TRUE(JQIMMessagesOf(got->results).empty());
  EXPECT_EQ(lastFields()["messageType"], "groupchat");
  // A failure clears the results.
  sim->script(R"({"1003050": {"json": {"error_no": "-3", "results": [{"a": 1}]}}})");
  got.reset();
  chat->loadUserHisMsgFromServer_timestamp("alice", 1.0, 10, [&](const JQIMResultVo& r) { got = r; });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->errorNo, -3);
  EXPECT_TRUE(got->rows().empty());
}

TEST_F(JQIMChatServiceTest, ConversationsWithCounts) {
  auto quiet = std::make_shared<JQIMUser>();
  quiet->setUserID("bob");
  quiet->setUserName("bob");
  // With push off for bob, the server's 5 for him is answered as 0.
  quiet->setIsAcceptPush(false);
  db->insertUser(quiet);
  store({9});  // alice's s-9 is stored already
  // The messages of a conversation travel as JSON text inside the row, not as a nested array, so
  // they need a parse of their own. The count may be text or a number: "3" and 5 are both used
  // below.
  auto conv = [](const ns::Array& messages, const ns::Value& number, const std::string& mtype) {
    return ns::Dictionary{{"messages", *ns::toJson(ns::Value(messages)).text}, {"number", number}, {"mtype", mtype}};
  };
  ns::Array rows{
      conv(ns::Array{jqimHttpChatRow("s-9", 9), jqimHttpChatRow("a-10", 10)}, ns::Value("3"), "chat"),
      conv(ns::Array{jqimHttpChatRow("b-1", 1, "bob")}, ns::Value(5), "chat"),                       // not pushed: 0
      conv(ns::Array{jqimHttpChatRow("g-1", 1, "carol", "room7", "groupchat")}, ns::Value(2), "groupchat"),
      conv(ns::Array{}, ns::Value(4), "chat"),                                              // no last row
      ns::Dictionary{{"number", 1}},                                                        // no messages
  };
  sim->script(R"({"1003047": )" + jqimHttpReply(rows) + "}");
  std::optional<JQIMResultVo> got;
  bool onMain = false;
  // The caller's extra fields are sent along, but the username among them gives way to the
  // logged-in user: "someone" goes out as "me".
  chat->loadConversationsWithCountFromServer(ns::Dictionary{{"role", "customer"}, {"username", "someone"}},
                                             [&](const JQIMResultVo& r) {
                                               got = r;
                                               onMain = gcd::isMainThread();
                                             });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_TRUE(onMain);
  // Two lists come back however many conversations there were. The last two rows have no message
  // to show, so they appear in neither.
  ASSERT_EQ(got->rows().size(), 2u);
  JQIMMessageList fresh = JQIMMessagesOf(got->rows().at(0));
  std::vector<std::string> ids;
  for (auto& m : fresh) ids.push_back(m->messageId());
  EXPECT_EQ(ids, (std::vector<std::string>{"a-10", "b-1", "g-1"}));
  std::vector<std::pair<std::string, int64_t>> counts;
  for (const auto& v : got->rows().at(1).array()) {
    auto c = v.objectAs<JQIMConverseMessage>();
    ASSERT_TRUE(c);
    counts.emplace_back(c->targetUser().value_or(""), c->msgCount());
  }
  // alice's s-9 is held here: her stored count stands for it, read or not, and a-10 counts
  // as it is stored; the server's 3 would bring back what was read.
  EXPECT_EQ(counts, (std::vector<std::pair<std::string, int64_t>>{{"bob", 0}, {"room7", 2}}));
  EXPECT_EQ(fresh[2]->chatUserType(), 104);
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1003047");
  EXPECT_EQ(f["role"], "customer");
  EXPECT_EQ(f["username"], "me");
  EXPECT_EQ(f["timestamp"], std::to_string(static_cast<int64_t>(db->queryLastMsgTime())));
}

TEST_F(JQIMChatServiceTest, ConversationsWithoutCountsAndSmallCalls) {
  std::optional<JQIMResultVo> got;
  // Nothing is scripted here, so m-40 comes from the test server's own standing reply.
  chat->loadConversationsFromServer([&](const JQIMResultVo& r) { got = r; });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  JQIMMessageList fresh = JQIMMessagesOf(got->results);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->messageId(), "m-40");
  EXPECT_EQ(lastFields()["funcNo"], "1003040");

  got.reset();
  chat->syncUserMsgCountToServer(12, [&](const JQIMResultVo& r) { got = r; });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->errorNo, 0);
  auto f = lastFields();
  EXPECT_EQ(f["funcNo"], "1003046");
  EXPECT_EQ(f["username"], "me");
  EXPECT_EQ(f["number"], "12");

  got.reset();
  chat->removeMessageById("mid-1", "alice", [&](const JQIMResultVo& r) { got = r; });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  f = lastFields();
  EXPECT_EQ(f["funcNo"], "1003051");
  EXPECT_EQ(f["target"], "alice");
  EXPECT_EQ(f["messageId"], "mid-1");
}
