// The group preview and the application screen: 1003019 from the HTTP test server, answered
// from the cache and then the server alike, the description row's height, the join button's
// texts and colours, the join rules, a join on prosody's muc that the group list then shows,
// and the verification text's GB18030 limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMCoreTestSupport_test.h"
#include "JQIMGroupAuthInfoController.h"
#include "JQIMGroupInfoController.h"
#include "JQIMGroupListController.h"
#include "JQIMGroupSearchController.h"
#include "JQIMGroupTestSupport_test.h"
#include "kvxSelector.h"

namespace {

using jqimgt::GroupScreenTest;

// One group as the server sends it. The value types differ on purpose of the format: maxusers and
// verify are strings, affiliations_count is a number.
ns::Dictionary detailRow(const std::string& id, const std::string& description, int max, int count, bool verify) {
  return ns::Dictionary{{"id", id},          {"name", "价值投资群"},           {"owner", "bob"},
                        {"description", description}, {"maxusers", std::to_string(max)}, {"affiliations_count", count},
                        {"verify", verify ? "1" : "0"}};
}

// The details' answer; kept back while the test holds "detail" when held.
std::string detailReply(const ns::Dictionary& row, bool held = false) {
  const std::string reply = jqimHttpReply(ns::Array{row});
  return held ? jqimHttpHeld("detail", reply) : reply;
}

class JQIMGroupInfoTest : public GroupScreenTest {
 protected:
  // Opens the screen by class name and selector. The group gets just an id and a name, so an
  // owner, description or limit seen later comes from the details. Returns null when the name
  // gives no such controller, which the tests assert on.
  std::shared_ptr<JQIMGroupInfoController> openPreview(const std::string& id) {
    auto found = std::make_shared<JQIMRoom>();
    found->setRoomId(id);
    found->setRoomName("价值投资群");
    auto preview = std::dynamic_pointer_cast<JQIMGroupInfoController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMGroupInfoController"));
    if (!preview) return nullptr;
    // Has to come before the push, because loading the view reads the title and the query's id
    // from the group.
    kvxperformSelectorWithArguments(preview.get(), "setRoom:", {ns::Value(std::static_pointer_cast<ns::Object>(found))});
    push(preview);
    return preview;
  }
  // Waits for a successful answer: a failed one also hides the indicator but leaves the view's
  // room null. An answer from the cache is enough to end the wait.
  bool detailed(JQIMGroupInfoController& p) {
    return waitFor([&] { return p.groupInfoView()->room() && !p.layerUtils()->isShowing(); });
  }
  // The button sits in the table's footer, so the last row is scrolled to the top to bring it into
  // sight. The sample lies 6 points inside the corner, past the corner radius of 5 and away from
  // the centred title, and therefore shows the background colour.
  cg::Pixel buttonPixel(JQIMGroupInfoController& p) {
    auto button = p.groupInfoView()->joinButton();
    p.groupInfoView()->tableView()->scrollToRowAtIndexPath(ui::IndexPath{0, 2}, ui::TableViewScrollPosition::Top, false);
    driver().advance(1);
    const cg::Rect r = button->convertRectToView(button->bounds(), nullptr);
    return jqimsb::pixelAt(driver(), r.minX() + 6, r.minY() + 6);
  }
};

// Opens the same group several times, changing what the cache, the server or the local store knows
// in between, and checks what the preview makes of each state.
TEST_F(JQIMGroupInfoTest, DetailsFromCacheThenServerTheDescriptionRowAndTheButtons) {
  loginAlice();
  std::string description;
  // Twelve times 16 characters make 192, which at 15 points each would be about 2880 points in one
  // line. The text must wrap, and its row must outgrow the minimum of 55.
  for (int i = 0; i < 12; ++i) description += "长期持有优质公司，分享研究心得。";
  // The list is used in order: the first call gets the long description at once, the second the
  // short one, kept back. The two texts tell a cached answer from a fresh one.
  sim->script(R"({"1003019": [)" + detailReply(detailRow("g-pv", description, 200, 3, false)) + "," +
              detailReply(detailRow("g-pv", "短简介", 200, 3, false), true) + "]}");
  auto preview = openPreview("g-pv");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->navigationItem()->title, "价值投资群");
  ASSERT_TRUE(detailed(*preview));
  EXPECT_EQ(calls("1003019").size(), 1u);
  EXPECT_EQ(calls("1003019")[0].fields()["id"], "g-pv");
  auto view = preview->groupInfoView();
  EXPECT_EQ(view->room()->roomOwner(), "bob");
  EXPECT_TRUE(showsText("群主"));
  EXPECT_TRUE(showsText("bob"));
  EXPECT_EQ(view->contentStr(), "空格" + description);
  auto table = view->tableView();
  const double longRow = view->heightForRowAtIndexPath(*table, ui::IndexPath{0, 2}).value_or(0);
  // Makes sure the measured height alone exceeds the minimum, so the next check exercises the sum
  // and not the 55.
  EXPECT_GT(view->introSize().height, 55);
  EXPECT_DOUBLE_EQ(longRow, view->introSize().height + 30);
  // The small tolerance absorbs floating-point rounding in the measured width.
  EXPECT_LE(view->introSize().width, view->bounds().width() * 3 / 4 - 15 + 1e-6);
  EXPECT_EQ(view->heightForRowAtIndexPath(*table, ui::IndexPath{0, 0}), 80);
  EXPECT_EQ(view->heightForRowAtIndexPath(*table, ui::IndexPath{0, 1}), 55);
  auto button = view->joinButton();
  EXPECT_EQ(button->titleForState(ui::ControlStateNormal).value_or(""), "加入群组");
  EXPECT_TRUE(button->isEnabled());
  writePng("group-preview");
  const cg::Pixel open = buttonPixel(*preview);
  EXPECT_GT(open.r, 200);  // the theme's red (#E8483C)
  EXPECT_LT(open.g, 100);

  // Opened again: the cached details at once, then the server's (kept back meanwhile) alike.
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // Taken before the screen opens, so that the cached long text can be checked while the server's
  // short one still waits.
  auto held = sim->hold("detail");
  auto again = openPreview("g-pv");
  ASSERT_TRUE(again);
  ASSERT_TRUE(waitFor([&] { return again->groupInfoView()->room() != nullptr; }));
  EXPECT_EQ(again->groupInfoView()->contentStr(), "空格" + description);
  held.release();
  // The short text can come from nowhere but the released answer, so its arrival also proves that
  // a second answer redraws the view.
  ASSERT_TRUE(waitFor([&] { return again->groupInfoView()->contentStr() == "空格短简介"; }));
  EXPECT_EQ(calls("1003019").size(), 2u);
  // A short description keeps the row at 55.
  EXPECT_EQ(again->groupInfoView()->heightForRowAtIndexPath(*again->groupInfoView()->tableView(), ui::IndexPath{0, 2}),
            55);

  // An owner the store knows by name shows by it, not by his account.
  auto bob = std::make_shared<JQIMUser>();
  bob->setUserID("bob");
  bob->setNickName("鲍勃");
  // Stored before the next opening, because the owner row looks up the name when its cell is
  // built.
  JQIMDBManager::shareInstance()->insertUser(bob);
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  auto named = openPreview("g-pv");
  ASSERT_TRUE(named);
  ASSERT_TRUE(waitFor([&] { return showsText("鲍勃"); }));
  EXPECT_FALSE(showsText("bob"));

  // A group the user is in: "已加入", disabled, grey.
  storeGroup("g-pv", "价值投资群", true);
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  // A fresh script for the last opening. The row says nothing about membership, so the joined
  // state has to come from the group stored above.
  sim->script(R"({"1003019": )" + detailReply(detailRow("g-pv", "短简介", 200, 3, false)) + "}");
  auto joined = openPreview("g-pv");
  ASSERT_TRUE(joined);
  ASSERT_TRUE(waitFor([&] {
    return joined->groupInfoView()->room() && joined->groupInfoView()->room()->isJoined() &&
           !joined->layerUtils()->isShowing();
  }));
  auto done = joined->groupInfoView()->joinButton();
  EXPECT_EQ(done->titleForState(ui::ControlStateNormal).value_or(""), "已加入");
  EXPECT_FALSE(done->isEnabled());
  const cg::Pixel grey = buttonPixel(*joined);
  // Grey means three channels close to each other, here within 12, and light enough to pass 150.
  // The theme's red fails the first comparison by far.
  EXPECT_NEAR(grey.r, grey.g, 12);
  EXPECT_NEAR(grey.g, grey.b, 12);
  EXPECT_GT(grey.r, 150);
  writePng("group-preview-joined");
}

// The failure path hides the indicator, shows the server's text and returns before setRoom, so the
// view's room stays null although the controller still holds the search result.
TEST_F(JQIMGroupInfoTest, AFailedQueryShowsItsText) {
  loginAlice();
  sim->script(R"({"1003019": {"json": {"error_no": "-3", "error_info": "群组不存在", "results": []}}})");
  auto preview = openPreview("g-none");
  ASSERT_TRUE(preview);
  ASSERT_TRUE(waitFor([&] { return !preview->layerUtils()->isShowing(); }));
  EXPECT_TRUE(showsText("群组不存在"));
  EXPECT_EQ(preview->groupInfoView()->room(), nullptr);
}

// Taps the real button for each rule that stops a direct join, then repeats it with the stream
// down.
TEST_F(JQIMGroupInfoTest, TheJoinRules) {
  loginAlice();
  struct Case {
    const char* name;
    int max, count;
    bool verify;
    const char* tip;       // nullptr: none
    bool opensApplication;
  };
  const std::vector<Case> cases = {
      {"full", 50, 50, false, "群成员数已满", false},
      {"full, needs approval", 50, 50, true, "群成员数已满", false},
      {"needs approval", 50, 3, true, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's name is part of the id, so the cached details of one case cannot answer the query
    // of the next.
    sim->script(R"({"1003019": )" + detailReply(detailRow(std::string("g-rule-") + c.name, "简介", c.max, c.count, c.verify)) + "}");
    auto preview = openPreview(std::string("g-rule-") + c.name);
    ASSERT_TRUE(preview);
    // The tap must wait for this: until the details arrive, the rules would be judged on a search
    // result without limits or an approval flag.
    ASSERT_TRUE(detailed(*preview));
    const size_t presences = sent->iqs.size();
    driver().tap(preview->groupInfoView()->joinButton().get());
    driver().settle();
    if (c.tip) {
      EXPECT_TRUE(showsText(c.tip));
    }
    EXPECT_EQ(std::dynamic_pointer_cast<JQIMGroupAuthInfoController>(nav->topViewController()) != nullptr,
              c.opensApplication);
    // Neither the tip nor the application screen may send an iq; the count is the one taken just
    // before the tap.
    EXPECT_EQ(sent->iqs.size(), presences);
    // Clears whatever the case left on the stack, be it the preview alone or the application
    // screen above it.
    nav->popToRootViewControllerAnimated(false);
    driver().advance(3);
  }

  // Offline: the engine's text shows; nothing else happens.
  sim->script(R"({"1003019": )" + detailReply(detailRow("g-offline", "简介", 50, 3, false)) + "}");
  auto preview = openPreview("g-offline");
  ASSERT_TRUE(preview);
  ASSERT_TRUE(detailed(*preview));
  // Cut after the details are in. They come over HTTP and the join goes over XMPP, so the preview
  // is complete and just the join fails.
  im->xmppStream()->disconnect();
  ASSERT_TRUE(waitFor([&] { return !im->xmppStream()->isConnected(); }));
  driver().tap(preview->groupInfoView()->joinButton().get());
  ASSERT_TRUE(waitFor([&] { return showsText("IM服务器未连接"); }));
  EXPECT_EQ(nav->topViewController(), preview);
}

// Walks the whole path by taps, from the group list through the search and preview to the join and
// back. The search must lie under the preview, since that is where a successful join returns.
TEST_F(JQIMGroupInfoTest, AJoinOnProsodyGoesBackAndTheGroupListShowsTheGroup) {
  auto bob = peer("bob");
  // Not public: the conference's list does not hand it to alice's store before she joins.
  bob->privateRooms.insert("g-join");
  peerJoins(bob, "g-join", "价值投资群");
  loginAlice();
  // Answers both requests of the path: the search's rows sit inside a "data" array, the details'
  // row directly in the results. With 1 of 200 members and no approval needed, the tap leads
  // straight to the join.
  sim->script(R"({"1003018": {"json": {"error_no": "0", "error_info": "", "results": [{"data": [{"id": "g-join", "name": "价值投资群", "owner": "bob"}]}]}},)"
              R"("1003019": )" + detailReply(detailRow("g-join", "简介", 200, 1, false)) + "}");
  auto list = push(std::make_shared<JQIMGroupListController>());
  driver().tap(driver().findByText("添加公开群"));
  driver().advance(1);
  auto search = std::dynamic_pointer_cast<JQIMGroupSearchController>(nav->topViewController());
  ASSERT_TRUE(search);
  ASSERT_TRUE(waitFor([&] { return search->dataSource().size() == 1 && !search->layerutils()->isShowing(); }));
  driver().tap(driver().findByText("价值投资群"));
  driver().advance(1);
  auto preview = std::dynamic_pointer_cast<JQIMGroupInfoController>(nav->topViewController());
  ASSERT_TRUE(preview);
  ASSERT_TRUE(detailed(*preview));
  driver().tap(preview->groupInfoView()->joinButton().get());
  // The controller pops in its success branch alone, so arriving at the search proves that the
  // server accepted the join.
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == search; }));
  // The search screen is on top by now, so the tip has outlived the preview that raised it.
  EXPECT_TRUE(showsText("加入群组成功"));
  writePng("group-joined-tip");
  // The join must reach both places: the stored record, marked as joined, and the room service's
  // live object for the group.
  auto stored = JQIMDBManager::shareInstance()->queryARoom("g-join");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->isJoined());
  EXPECT_TRUE(im->roomImpl()->roomObject("g-join"));
  nav->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_EQ(nav->topViewController(), list);
  bool listed = false;
  // Looks for the id anywhere in the list, so other groups and their order do not matter.
  for (const auto& g : list->groupsArray()) listed = listed || g->roomId() == "g-join";
  EXPECT_TRUE(listed);
}

// In GB18030 these Chinese characters take two bytes and ASCII one, so 30 bytes hold 15 of the
// former or 30 of the latter. The strings here are UTF-8 with three bytes per Chinese character,
// hence substr(0, 14 * 3) for fourteen of them. Fourteen and an "a" make 29: "b" brings 30 and
// passes, "你" brings 31 and is refused.
TEST_F(JQIMGroupInfoTest, TheVerificationTextKeepsToThirtyGb18030Bytes) {
  const std::string zh15 = "一二三四五六七八九十一二三四五", ascii30(30, 'a');
  struct Case {
    std::string current, replacement;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"", "你", true},
      {zh15.substr(0, 14 * 3), "五", true},  // the 15th Chinese character
      {zh15, "六", false},                    // a 16th
      {ascii30.substr(0, 29), "b", true},     // the 30th ASCII character
      {ascii30, "b", false},                  // a 31st
      {zh15.substr(0, 14 * 3) + "a", "b", true},   // 29 bytes and one more
      {zh15.substr(0, 14 * 3) + "a", "你", false},  // 29 bytes and two more
      {ascii30, "", true},                    // deleting
      {zh15, "", true},
      {"abc", std::string(28, 'x'), false},   // a paste past the limit is refused whole
      {"abc", std::string(27, 'x'), true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // The rule is a static function of the two strings and the limit, so no screen is needed. The
    // index names the failing case.
    EXPECT_EQ(JQIMGroupAuthInfoController::allowsChange(c.current, c.replacement, 30), c.allowed) << i;
  }
}

TEST_F(JQIMGroupInfoTest, TheApplicationScreenTypesWithinTheLimitAndNeedsATextAndTheStream) {
  loginAlice();
  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g-apply");
  group->setRoomName("审核群");
  group->setRoomOwner("bob");
  auto apply = push(JQIMGroupAuthInfoController::initWithRoom(group));
  EXPECT_EQ(apply->navigationItem()->title, "验证信息");
  auto text = apply->textField();
  EXPECT_TRUE(text->isFirstResponder());
  writePng("group-apply-empty");
  // Seventeen characters are typed one after another. The first fifteen fill the 30 bytes and the
  // last two are refused singly, leaving the earlier text as it was.
  driver().type(text.get(), "一二三四五六七八九十一二三四五六七");
  EXPECT_EQ(text->text(), "一二三四五六七八九十一二三四五");
  writePng("group-apply");
  // Empty: refused with its tip, nothing sent.
  text->setText("");
  // Counted once before both refusals; the comparison at the end therefore covers the empty text
  // and the offline attempt together.
  const size_t before = sent->messages.size();
  apply->navigationItem()->rightBarButtonItem()->press();
  driver().settle();
  EXPECT_TRUE(showsText("验证消息不能为空"));
  EXPECT_EQ(nav->topViewController(), apply);
  // Offline: nothing goes out and the screen stays.
  text->setText("请通过");
  im->xmppStream()->disconnect();
  ASSERT_TRUE(waitFor([&] { return !im->xmppStream()->isConnected(); }));
  apply->navigationItem()->rightBarButtonItem()->press();
  driver().settle();
  EXPECT_TRUE(showsText("IM服务器未连接"));
  // The success text must be absent too, as the screen could otherwise report an application that
  // was not sent.
  EXPECT_FALSE(showsText("申请已经发送"));
  EXPECT_EQ(nav->topViewController(), apply);
  EXPECT_EQ(sent->messages.size(), before);
}

}  // namespace

namespace {

// The application through the scripted XMPP server, which relays nothing of its own: it
// answers the application that carries the reason with the owner's acceptance from the room.
class JQIMGroupApplyImsimTest : public ::testing::Test {
 protected:
  // Every host counts as reachable, so the login does not depend on the network state of the
  // machine that runs the test.
  void SetUp() override {
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  // The logout is waited for while the configuration and the probe are still in place. Both are
  // process-wide and are put back for the tests that follow.
  void TearDown() override {
    jqimLogOutAndWait(im);
    xmpp::XMPPStream::resetReachabilityProbe();
    JQIMSDKConfig::resetForTests();
  }
  // Members are destroyed in reverse order: the manager's reference goes before the server
  // process, and the bundle goes last.
  JQTestBundle bundle;
  uitest::Screen screen;
  std::unique_ptr<kvx::testing::ChildProcess> server;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<JQIMRecordingListener> listener = std::make_shared<JQIMRecordingListener>();
  std::shared_ptr<jqimgt::SentRecorder> sent = std::make_shared<jqimgt::SentRecorder>();
};

TEST_F(JQIMGroupApplyImsimTest, TheApplicationWithItsReasonReachesTheOwnerAndTheScreenGoesToTheRoot) {
  // The acceptance comes from the room's address and names the owner inside; its reason is JSON
  // that repeats the kind of request and the group.
  const std::string accept =
      "<message from='g-apply@conference.im.kvx.test' to='alice@im.kvx.test/mobile'><x "
      "xmlns='http://jabber.org/protocol/muc#user'><accept from='owner@im.kvx.test'><reason>"
      R"({"type":"apply","roomId":"g-apply","roomName":"审核群"})"
      "</reason></accept></x></message>";
  // Ties the acceptance to the typed text: the server sends it on seeing "please-let-me-in". At 16
  // bytes that text stays within the field's limit of 30.
  server = jqimStartScriptedImsim(bundle, {}, {{"please-let-me-in", accept}});
  auto result = jqimLoginAlice(im, listener);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->errorNo, 0) << result->errorInfo.value_or("");
  // Possible only after the login has set im; the recorder then collects what this test sends.
  im->xmppStream()->addDelegate(sent, gcd::mainQueue());

  auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  ui::setRootViewController(*screen.window, nav);
  // An extra screen between the root and the application. A single pop would leave two
  // controllers, so the count of one below proves the return to the root.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  auto group = std::make_shared<JQIMRoom>();
  group->setRoomId("g-apply");
  group->setRoomName("审核群");
  group->setRoomOwner("owner");
  auto apply = JQIMGroupAuthInfoController::initWithRoom(group);
  nav->pushViewController(apply, false);
  screen.driver.advance(1);
  screen.driver.type(apply->textField().get(), "please-let-me-in");
  apply->navigationItem()->rightBarButtonItem()->press();
  screen.driver.advance(1);
  EXPECT_TRUE(screen.driver.findByText("申请已经发送"));
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // One application, to the owner, with the reason.
  std::vector<xmpp::XMLElementRef> applications;
  // Keeps the messages that carry an apply element in the muc#user namespace and passes over
  // anything else the client sent.
  for (const auto& m : sent->messages)
    if (auto x = m->elementForName("x", "http://jabber.org/protocol/muc#user"))
      if (auto a = x->elementForName("apply")) applications.push_back(a);
  ASSERT_EQ(applications.size(), 1u);
  // The group names its owner by the bare account "owner"; the application has to carry it as a
  // full address with the server's domain.
  EXPECT_EQ(applications[0]->attributeStringValue("to").value_or(""), "owner@im.kvx.test");
  auto reason = applications[0]->elementForName("reason");
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->stringValue().find("please-let-me-in"), std::string::npos);
  // The owner's acceptance came back for this application.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !listener->notifications.empty(); }, std::chrono::seconds(15)));
  // The doubled character is right: the group's name ends in the one with which the fixed text
  // begins.
  EXPECT_EQ(listener->notifications.back()->title(), "审核群群管理员已经通过您的加群申请");
}

}  // namespace
