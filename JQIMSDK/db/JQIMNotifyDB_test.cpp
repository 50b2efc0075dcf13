/*
 * Checks the notification table through the shared test store: first the writers and what each
 * leaves untouched, then the filters. Results are mostly compared as id lists, so order is checked
 * along with content. Expected lists run in reverse order of insertion.
 */
#include "JQIMNotifyDB.h"

#include <gtest/gtest.h>

#include "JQIMDBTestSupport_test.h"

namespace {

// State defaults to 1, the value queryPendingNotify selects, and the title is built from the id so
// a test can tell whose it is.
JQIMNotifyRef notify(const std::string& id, int64_t type, int64_t state = 1, ns::Dictionary info = {}) {
  auto n = std::make_shared<JQIMNotify>();
  n->setNotityId(id);
  n->setType(type);
  n->setState(state);
  n->setTitle("t-" + id);
  n->setUserInfo(std::move(info));
  return n;
}

std::vector<std::string> ids(const JQIMNotifyList& l) {
  std::vector<std::string> out;
  for (auto& n : l) out.push_back(n->notityId());
  return out;
}

class NotifyTest : public StoreTest {};

TEST_F(NotifyTest, InsertReplaceUpdateAndRemove) {
  db->notifyDB()->insertNotifys({notify("a", 0, 1, {{"userId", "u"}}), notify("b", 4), notify("c", 2, 0)});
  EXPECT_EQ(ids(db->notifyDB()->queryNotify()), (std::vector<std::string>{"c", "b", "a"}));
  // Replacing moves the row to the top.
  db->notifyDB()->insertNotify(notify("a", 1, 1, {{"roomId", "r"}}));
  auto all = db->notifyDB()->queryNotify();
  EXPECT_EQ(ids(all), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(all[0]->type(), 1);
  EXPECT_EQ(all[0]->userInfo()->get("roomId").text(), "r");
  EXPECT_EQ(all[0]->title(), "t-a");
  EXPECT_EQ(all[1]->state(), 0);

  // The stored "a" has roomId in its info and the new object has x. The list update takes over
  // type 5 but not the info, and "zz", which has no row, is not created.
  auto changed = notify("a", 5, 0, {{"x", 1}});
  db->notifyDB()->updateNotifys({changed, notify("zz", 3)});
  auto a = db->notifyDB()->queryNotifyBy(std::string("a"))[0];
  EXPECT_EQ(a->type(), 5);
  EXPECT_EQ(a->userInfo()->get("roomId").text(), "r");
  // Unset info does reach the row through the single form, as an empty dictionary.
  changed->setUserInfo(std::nullopt);
  db->notifyDB()->updateNotify(changed);
  EXPECT_TRUE(db->notifyDB()->queryNotifyBy(std::string("a"))[0]->userInfo()->empty());
  EXPECT_EQ(db->notifyDB()->queryNotify().size(), 3u);

  // The type differs from the stored 4, yet the row goes, because removal matches the id alone.
  db->notifyDB()->removeNotify(notify("b", 0));
  EXPECT_EQ(ids(db->notifyDB()->queryNotify()), (std::vector<std::string>{"a", "c"}));
  db->notifyDB()->clearNotify();
  EXPECT_TRUE(db->notifyDB()->queryNotify().empty());
  EXPECT_TRUE(db->notifyDB()->queryPendingNotify().empty());
}

TEST_F(NotifyTest, Queries) {
  // The ids place "u1" at the start, at the end and as the whole id, and two contain LIKE
  // wildcards that must match only themselves.
  db->notifyDB()->insertNotifys({notify("u10", 0), notify("xu1", 4), notify("u1", 2, 0), notify("u_2", 9, 0),
                                 notify("U%3", 14)});
  auto n = db->notifyDB();
  EXPECT_EQ(ids(n->queryNotify(2)), (std::vector<std::string>{"U%3", "u_2"}));
  EXPECT_TRUE(n->queryNotify(0).empty());
  EXPECT_EQ(n->queryNotify(-1).size(), 5u);
  struct Case {
    // No key and an empty key are separate cases, though both list all rows.
    std::optional<std::string> key;
    std::vector<std::string> found;
  } cases[] = {
      {std::nullopt, {"U%3", "u_2", "u1", "xu1", "u10"}},
      {std::string(""), {"U%3", "u_2", "u1", "xu1", "u10"}},
      {std::string("u1"), {"u1", "xu1", "u10"}},
      {std::string("_"), {"u_2"}},
      {std::string("%"), {"U%3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(n->queryNotifyBy(c.key)), c.found) << c.key.value_or("<nil>");
  EXPECT_EQ(ids(n->queryPendingNotify()), (std::vector<std::string>{"U%3", "xu1", "u10"}));
  EXPECT_EQ(ids(n->queryNotifyByType(9, 0)), (std::vector<std::string>{"u_2"}));
  // Naming type 4 twice doesn't return its row twice.
  EXPECT_EQ(ids(n->queryNotifyInTypes({0, 4, 4}, -1)), (std::vector<std::string>{"xu1", "u10"}));
  EXPECT_TRUE(n->queryNotifyInTypes({}, -1).empty());
  EXPECT_EQ(n->queryNotifyNotInTypes({}, 3).size(), 3u);
  // State 1 holds types 0, 4 and 14; leaving out 0 and 4 leaves "U%3".
  EXPECT_EQ(ids(n->queryNotifyNotInTypes({0, 4}, 1, -1)), (std::vector<std::string>{"U%3"}));
  // Four rows aren't of type 14, and the limit keeps the newest two.
  EXPECT_EQ(ids(n->queryNotifyNotType(14, 2)), (std::vector<std::string>{"u_2", "u1"}));
  EXPECT_EQ(ids(n->queryNotifyNotType_state(2, 0)), (std::vector<std::string>{"u_2"}));
}

}  // namespace
