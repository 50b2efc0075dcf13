// The notification module over a real store, and with storage off.
#include "JQIMNotifyImpl.h"

#include "JQIMCoreTestSupport_test.h"

namespace {

class JQIMNotifyImplTest : public ::testing::Test {
 protected:
  // Switches storage on or off for one test. The order matters: the configuration file is put in
  // place before the old configuration object is dropped, and the settings are applied before the
  // old store is destroyed, so the next store is made under the new ones.
  void use(bool storage) {
    bundle.put("JQIMSDKConfiguration.xml", std::string("<?xml version='1.0'?><config><item key='isNeedDB' value='") +
                                               (storage ? "1" : "0") + "'/></config>");
    JQIMSDKConfig::resetForTests();
    jqimUseShippedStore(bundle);
    JQIMSDKHelper::setLoginUserName("me");
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    JQIMDBManager::destroy();
  }
  // The id doubles as the title, and detail is the only entry of the user info, so tests can tell
  // whether the details were rewritten.
  static JQIMNotifyRef note(const std::string& id, int64_t type, int64_t state, const std::string& detail) {
    auto n = std::make_shared<JQIMNotify>();
    n->setNotityId(id);
    n->setType(type);
    n->setState(state);
    n->setTitle(id);
    n->setUserInfo(ns::Dictionary{{"roomId", detail}});
    return n;
  }
  static std::vector<std::string> ids(const JQIMNotifyList& l) {
    std::vector<std::string> out;
    for (const auto& n : l) out.push_back(n->notityId());
    return out;
  }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  JQIMNotifyImpl notes;
};

TEST_F(JQIMNotifyImplTest, EveryOperationReachesTheTable) {
  use(true);
  // Starts from an empty table, so the counts below depend only on the three notes.
  notes.clearNotify();
  notes.insertNotifys({note("a1", 1, 1, "x"), note("b4", 4, 1, "y"), note("c10", 10, 2, "z")});
  EXPECT_EQ(ids(notes.queryNotify()), (std::vector<std::string>{"c10", "b4", "a1"}));
  EXPECT_EQ(ids(notes.queryNotify(-1)), ids(notes.queryNotify()));
  EXPECT_EQ(notes.queryNotify(2).size(), 2u);
  EXPECT_EQ(notes.queryNotifyBy(std::nullopt).size(), 3u);
  // The key matches part of the text: "4" finds b4.
  EXPECT_EQ(ids(notes.queryNotifyBy(std::string("4"))), (std::vector<std::string>{"b4"}));
  // a1 and b4 have state 1; c10 has state 2 and is not pending.
  EXPECT_EQ(notes.queryPendingNotify().size(), 2u);
  EXPECT_EQ(ids(notes.queryNotifyByType(4, 1)), (std::vector<std::string>{"b4"}));
  EXPECT_EQ(ids(notes.queryNotifyNotType_state(4, 1)), (std::vector<std::string>{"a1"}));
  // Without a state, a1 and c10 remain; with state 1 in the next line, c10 drops out too.
  EXPECT_EQ(notes.queryNotifyNotType(4, -1).size(), 2u);
  EXPECT_EQ(notes.queryNotifyNotType(4, 1, -1).size(), 1u);
  EXPECT_EQ(ids(notes.queryNotifyNotInTypes({1, 4}, -1)), (std::vector<std::string>{"c10"}));
  EXPECT_EQ(notes.queryNotifyNotInTypes({10}, 1, -1).size(), 2u);

  // updateNotifys takes state and type only; updateNotify the details too.
  notes.updateNotifys({note("a1", 7, 2, "changed")});
  auto a1 = notes.queryNotifyBy(std::string("a1")).at(0);
  EXPECT_EQ(a1->state(), 2);
  EXPECT_EQ(a1->type(), 7);
  // The note passed in said "changed", yet the stored "x" is still there.
  EXPECT_EQ(a1->userInfo()->get("roomId").stringValue(), "x");
  notes.updateNotify(note("a1", 7, 2, "changed"));
  EXPECT_EQ(notes.queryNotifyBy(std::string("a1")).at(0)->userInfo()->get("roomId").stringValue(), "changed");

  // Type and state are 0 here and differ from the stored row: the id alone picks what is removed.
  notes.removeNotify(note("a1", 0, 0, ""));
  notes.removeNotifys({note("b4", 0, 0, "")});
  EXPECT_EQ(ids(notes.queryNotify()), (std::vector<std::string>{"c10"}));
  notes.clearNotify();
  EXPECT_TRUE(notes.queryNotify().empty());
}

TEST_F(JQIMNotifyImplTest, WithStorageOffQueriesGiveNothingAndChangesAreDropped) {
  use(false);
  notes.insertNotifys({note("a1", 1, 1, "x")});
  notes.updateNotify(note("a1", 1, 1, "x"));
  notes.clearNotify();
  EXPECT_TRUE(notes.queryNotify().empty());
  EXPECT_TRUE(notes.queryPendingNotify().empty());
}

}  // namespace
