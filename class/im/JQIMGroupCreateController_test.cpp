// Group creation on prosody's muc: both texts needed (an alert, nothing sent), the public
// switch as "1" or "0" in the room's form (the conference then lists only the public one),
// back to the group list that shows the new group, and the offline tip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMGroupCreateController.h"
#include "JQIMGroupListController.h"
#include "JQIMGroupTestSupport_test.h"
#include "kvxSelector.h"
#include "ui/Alert.h"

namespace {

using jqimgt::GroupScreenTest;

// The public flag of the room forms alice sent, in order.
std::vector<std::string> publicFlags(const jqimgt::SentRecorder& sent) {
  std::vector<std::string> out;
  for (const auto& iq : sent.iqs) {
    auto q = iq->elementForName("query", "http://jabber.org/protocol/muc#owner");
    auto x = q ? q->elementForName("x", "jabber:x:data") : nullptr;
    if (!x) continue;
    for (const auto& f : x->elementsForName("field")) {
      auto var = f->attributeStringValue("var");
      if (var && *var == "muc#roomconfig_publicroom")
        if (auto v = f->elementForName("value")) out.push_back(v->stringValue());
    }
  }
  return out;
}

class JQIMGroupCreateTest : public GroupScreenTest {
 protected:
  std::shared_ptr<JQIMGroupCreateController> openCreate() {
    driver().tap(driver().findByText("新建群组"));
    driver().advance(1);
    return std::dynamic_pointer_cast<JQIMGroupCreateController>(nav->topViewController());
  }
  void fill(JQIMGroupCreateController& c, const std::string& name, const std::string& description) {
    c.textField()->setText(name);
    c.textView()->setText(description);
  }
  bool listed(const JQIMRoomList& rooms, const std::string& name) {
    for (const auto& r : rooms)
      if (r->roomName() == name) return true;
    return false;
  }
};

TEST_F(JQIMGroupCreateTest, BothTextsAreNeededAndNothingIsSentWithout) {
  loginAlice();
  auto list = push(std::make_shared<JQIMGroupListController>());
  // The list's own request is out before the create screen's presses are counted.
  ASSERT_TRUE(waitFor([&] { return sent->groupListQueries() >= 1; }));
  auto create = openCreate();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->navigationItem()->title, "创建群组");
  EXPECT_TRUE(create->swi()->isOn());
  writePng("group-create-empty");
  const std::vector<std::pair<std::string, std::string>> cases = {{"群名", ""}, {"", "简介"}, {"", ""}};
  for (const auto& [name, description] : cases) {
    fill(*create, name, description);
    const size_t iqs = sent->iqs.size(), presences = sent->messages.size();
    create->navigationItem()->rightBarButtonItem()->press();
    driver().settle();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u) << name << "/" << description;
    EXPECT_EQ(alerts[0]->title, "群名称和简介不能为空");
    EXPECT_EQ(alerts[0]->message, "");
    EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
    if (name.empty() && description.empty()) writePng("group-create-alert");
    alerts[0]->pressButtonAtIndex(0);
    driver().advance(1);
    EXPECT_EQ(sent->iqs.size(), iqs);
    EXPECT_EQ(sent->messages.size(), presences);
    EXPECT_EQ(nav->topViewController(), create);
  }
  EXPECT_TRUE(publicFlags(*sent).empty());
  (void)list;
}

TEST_F(JQIMGroupCreateTest, ThePublicSwitchGoesIntoTheRoomsFormAndTheListShowsTheGroup) {
  loginAlice();
  auto list = push(std::make_shared<JQIMGroupListController>());
  struct Case {
    const char* name;
    bool on;
    const char* flag;
  };
  for (const Case& c : {Case{"公开测试群", true, "1"}, Case{"私密测试群", false, "0"}}) {
    auto create = openCreate();
    ASSERT_TRUE(create);
    fill(*create, c.name, "一起讨论");
    create->swi()->setOn(c.on);
    if (!c.on) writePng("group-create");
    create->navigationItem()->rightBarButtonItem()->press();
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() == list; })) << c.name;
    driver().advance(1);  // the slide back ends: a tap meanwhile would go nowhere
    ASSERT_FALSE(nav->isTransitioning());
    ASSERT_FALSE(publicFlags(*sent).empty());
    EXPECT_EQ(publicFlags(*sent).back(), c.flag) << c.name;
    // The list shows the new group from the store at once.
    EXPECT_TRUE(listed(list->groupsArray(), c.name)) << c.name;
  }
  // The conference's answer then lists only the public group.
  EXPECT_TRUE(waitFor([&] {
    const auto& shown = list->groupListView()->groupsArray();
    return listed(shown, "公开测试群") && !listed(shown, "私密测试群");
  }));
  writePng("group-list-created");
}

TEST_F(JQIMGroupCreateTest, OfflineTheEnginesTextShowsAndTheInputsStay) {
  loginAlice();
  push(std::make_shared<JQIMGroupListController>());
  auto create = openCreate();
  ASSERT_TRUE(create);
  fill(*create, "离线群", "简介");
  im->xmppStream()->disconnect();
  ASSERT_TRUE(waitFor([&] { return !im->xmppStream()->isConnected(); }));
  create->navigationItem()->rightBarButtonItem()->press();
  ASSERT_TRUE(waitFor([&] { return showsText("IM服务器未连接"); }));
  EXPECT_EQ(nav->topViewController(), create);
  EXPECT_EQ(create->textField()->text(), "离线群");
  EXPECT_EQ(create->textView()->text(), "简介");
}

}  // namespace
