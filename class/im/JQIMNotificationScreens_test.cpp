// "申请与通知" and its cell: the cell per notice kind and its measures; the screen against the
// test prosody (bob's and carol's friend requests, an invitation joined on the MUC service)
// and against the scripted XMPP server of tools/imsim (a join application relayed by its
// room, the accept and decline events, a refused join).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMFriendTestSupport_test.h"
#include "JQIMNotificationViewController.h"
#include "JQIMNotifyCell.h"
#include "JQUIHelper.h"
#include "JQViewTheme.h"
#include "foundation/Json.h"
#include "kvxSelector.h"
#include "kvx_test_process.h"
#include "ui/Window.h"

namespace {

using jqimft::FriendScreenTest;

JQIMNotifyRef notice(int64_t type, const std::string& title, std::optional<ns::Value> reason = std::nullopt,
                     const std::string& id = "") {
  auto n = std::make_shared<JQIMNotify>();
  n->setType(type);
  n->setTitle(title);
  n->setNotityId(id.empty() ? title : id);
  ns::Dictionary info{{"userId", "bob"}, {"roomId", "club"}, {"roomName", "俱乐部"}};
  if (reason) info.set("reason", *reason);
  n->setUserInfo(info);
  return n;
}

class JQIMNotifyCellTest : public FriendScreenTest {};

// The cell per kind: head picture, the two lines by the reason rule and the kind, the
// button or the outcome at the right.
TEST_F(JQIMNotifyCellTest, EachKindShowsItsLinesAndRightSide) {
  struct Case {
    int64_t type;
    bool reason;
    bool groupHead;
    const char* first;
    const char* second;  // "" hidden
    bool button;
    const char* outcome;  // "" hidden
  } cases[] = {
      {0, false, false, "bob请求您为好友", "", true, ""},
      {0, true, false, "bob请求您为好友 :", "我是鲍勃", true, ""},
      {1, true, true, "carol邀请您加入俱乐部群 :", "我是鲍勃", true, ""},
      {2, false, false, "bob\n已同意您的好友请求", "", false, ""},
      {3, true, false, "bob\n已拒绝您的好友请求", "我是鲍勃", false, ""},
      {4, false, true, "Bob申请加入俱乐部群", "", true, ""},
      {4, true, true, "Bob申请加入俱乐部群", "附加消息 :我是鲍勃", true, ""},
      {5, true, true, "已通过", "附加消息 :我是鲍勃", false, ""},
      {6, true, true, "已拒绝申请", "附加消息 :我是鲍勃", false, ""},
      {11, false, false, "已处理", "", false, "已同意"},
      {12, true, false, "已处理 :", "我是鲍勃", false, "已拒绝"},
      {15, false, false, "群俱乐部已经被管理员解散", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.first);
    std::string title = c.first;
    if (c.type == 0) title = "bob请求您为好友";
    if (c.type == 1) title = "carol邀请您加入俱乐部群";
    if (c.type == 2 || c.type == 3) title = "title";
    if (c.type == 11 || c.type == 12) title = "已处理";
    auto n = notice(c.type, title, c.reason ? std::optional<ns::Value>(ns::Value("我是鲍勃")) : std::nullopt);
    JQIMNotifyCell cell(ui::TableViewCellStyle::Default, "cell");
    cell.setLayout(n);
    EXPECT_EQ(cell.desLabel()->text(), c.first);
    EXPECT_EQ(cell.subLabel()->isHidden(), !*c.second);
    if (*c.second) {
      EXPECT_EQ(cell.subLabel()->text(), c.second);
    }
    EXPECT_EQ(!cell.agree()->isHidden(), c.button);
    EXPECT_EQ(cell.agree()->titleForState(ui::ControlStateNormal), "同意|拒绝");
    EXPECT_EQ(cell.dealResultLabel()->isHidden(), !*c.outcome);
    if (*c.outcome) {
      EXPECT_EQ(cell.dealResultLabel()->text(), c.outcome);
    }
    const auto classes = cssClassesOf(cell.headImage());
    EXPECT_EQ(std::find(classes.begin(), classes.end(), ".IMIconGroup") != classes.end(), c.groupHead);
    if (!c.groupHead) {
      EXPECT_TRUE(cell.headImage()->image());
    }
  }
}

// Missing, null, "" and "null" reasons all count as none: one line, the title.
TEST_F(JQIMNotifyCellTest, ReasonRule) {
  const std::vector<std::optional<ns::Value>> none = {std::nullopt, ns::Value(), ns::Value(""), ns::Value("null")};
  for (const auto& r : none) {
    JQIMNotifyCell cell(ui::TableViewCellStyle::Default, "cell");
    auto n = notice(0, "bob请求您为好友", r);
    EXPECT_FALSE(JQIMNotifyCell::hasReason(*n));
    cell.setLayout(n);
    EXPECT_EQ(cell.desLabel()->text(), "bob请求您为好友");
    EXPECT_TRUE(cell.subLabel()->isHidden());
    EXPECT_EQ(cell.subLabel()->text(), "");
  }
  EXPECT_TRUE(JQIMNotifyCell::hasReason(*notice(0, "t", ns::Value("nul"))));
}

// The text width with and without the button; a long reason wraps and the row ends 10 below
// the text; a single line is centred; a reused cell shows its second line again.
TEST_F(JQIMNotifyCellTest, MeasuresAndReuse) {
  const double W = ui::Screen::mainScreen().bounds().width();
  JQIMNotifyCell cell(ui::TableViewCellStyle::Default, "cell");
  const std::string longReason(30, 'x');
  std::string chinese;
  for (int i = 0; i < 40; ++i) chinese += "很长的理由";
  const double withButton = cell.heightForRow(notice(0, "bob请求您为好友", ns::Value(chinese)));
  // Sized to the text within the width: a wrapped line fills it to within a character.
  EXPECT_LE(cell.desLabel()->frame().width(), W - 50 - 65 - 20 + 1e-6);
  EXPECT_LE(cell.subLabel()->frame().width(), W - 50 - 65 - 20 + 1e-6);
  EXPECT_GT(cell.subLabel()->frame().width(), W - 50 - 65 - 20 - 15);
  EXPECT_GT(cell.subLabel()->frame().height(), 2 * cell.desLabel()->frame().height());  // wrapped
  EXPECT_DOUBLE_EQ(cell.subLabel()->frame().minY(), cell.desLabel()->frame().maxY() + 3);
  EXPECT_DOUBLE_EQ(withButton, cell.subLabel()->frame().maxY() + 10);
  EXPECT_DOUBLE_EQ(cell.contentView()->frame().height(), withButton);
  EXPECT_DOUBLE_EQ(cell.headImage()->frame().minY(), (withButton - 40) / 2);
  EXPECT_DOUBLE_EQ(cell.agree()->frame().minY(), (withButton - 35) / 2);

  // Without the button the text runs to 7 from the right edge.
  cell.heightForRow(notice(3, "t", ns::Value(chinese)));
  EXPECT_LE(cell.subLabel()->frame().width(), W - 50 - 7 + 1e-6);
  EXPECT_GT(cell.subLabel()->frame().width(), W - 50 - 7 - 15);

  // One line: the row is the head picture's, the line centred in it.
  const double single = cell.heightForRow(notice(0, "bob请求您为好友"));
  EXPECT_DOUBLE_EQ(single, 60);
  const cg::Rect des = cell.desLabel()->frame();
  EXPECT_NEAR(des.minY() + des.height() / 2, single / 2, 1e-6);
  EXPECT_DOUBLE_EQ(cell.headImage()->frame().minY(), 10);

  // Reused for a notice with a reason: the second line is back.
  cell.setLayout(notice(0, "bob请求您为好友", ns::Value("再次")));
  EXPECT_FALSE(cell.subLabel()->isHidden());
  EXPECT_EQ(cell.subLabel()->text(), "再次");
  EXPECT_GT(cell.subLabel()->frame().height(), 0);
  EXPECT_DOUBLE_EQ(cell.desLabel()->frame().minY(), 10);
  // And a group kind after a person kind leaves no person picture behind, and back.
  cell.setLayout(notice(4, "Bob申请加入俱乐部群"));
  EXPECT_EQ(cssClassesOf(cell.headImage()), std::vector<std::string>{".IMIconGroup"});
  cell.setLayout(notice(2, "t"));
  EXPECT_TRUE(cssClassesOf(cell.headImage()).empty());
}

// The button raises its event with the cell as data.
TEST_F(JQIMNotifyCellTest, TheButtonRaisesTheEvent) {
  login();
  auto screen = std::make_shared<JQIMNotificationViewController>();
  auto n = notice(0, "bob请求您为好友");
  im->notifyImpl()->insertNotifys({n});
  push(screen);
  driver().settle();
  auto* cell = dynamic_cast<JQIMNotifyCell*>(screen->tableView()->cellForRowAtIndexPath({0, 0}).get());
  ASSERT_TRUE(cell);
  driver().tap(cell->agree().get());
  driver().advance(1);
  ASSERT_TRUE(screen->selectNotify());
  EXPECT_EQ(screen->selectNotify()->notityId(), n->notityId());
  ASSERT_TRUE(lastAlert());
  EXPECT_EQ(lastAlert()->title, "提示");
}

class JQIMNotificationScreenTest : public FriendScreenTest {
 protected:
  std::shared_ptr<JQIMNotificationViewController> open() {
    auto screen = std::dynamic_pointer_cast<JQIMNotificationViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMNotificationViewController"));
    if (screen) push(screen);
    driver().settle();
    return screen;
  }
  JQIMNotifyRef stored(const std::string& id) {
    for (const auto& n : im->notifyImpl()->queryNotify())
      if (n->notityId() == id) return n;
    return nullptr;
  }
  // Taps the row's button and answers the dialog with that button.
  void answer(JQIMNotificationViewController& screen, const std::string& id, int64_t index) {
    for (size_t i = 0; i < screen.dataSource().size(); ++i) {
      if (screen.dataSource()[i]->notityId() != id) continue;
      screen.tableView()->scrollToRowAtIndexPath({0, int64_t(i)}, ui::TableViewScrollPosition::Middle, false);
      driver().settle();
      auto* cell = dynamic_cast<JQIMNotifyCell*>(screen.tableView()->cellForRowAtIndexPath({0, int64_t(i)}).get());
      ASSERT_TRUE(cell);
      driver().tap(cell->agree().get());
      driver().advance(1);
      ASSERT_TRUE(lastAlert());
      lastAlert()->pressButtonAtIndex(index);
      driver().advance(1);
      return;
    }
    FAIL() << "no row " << id;
  }
};

// On appearing plain notices are seen while requests and applications keep waiting; the
// rows are yellow for those two kinds; the dialog texts by kind; an empty store, no lines.
TEST_F(JQIMNotificationScreenTest, AppearingMarksPlainNoticesAndTheDialogTexts) {
  login();
  auto empty = open();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->navigationItem()->title, "申请与通知");
  EXPECT_EQ(empty->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(empty->tableView()->tableFooterView());
  writePng("requests_empty");
  nav->popToRootViewControllerAnimated(false);
  driver().advance(1);

  im->notifyImpl()->insertNotifys({notice(15, "群俱乐部已经被管理员解散", std::nullopt, "n15"),
                                   notice(12, "已拒绝鲍勃", std::nullopt, "n12"),
                                   notice(11, "已同意卡罗", std::nullopt, "n11"),
                                   notice(6, "俱乐部拒绝了您的申请", ns::Value("人满了"), "n6"),
                                   notice(2, "t", std::nullopt, "n2"),
                                   notice(1, "carol邀请您加入俱乐部群", std::nullopt, "n1"),
                                   notice(4, "Bob申请加入俱乐部群", ns::Value("我是鲍勃，想加入讨论"), "n4"),
                                   notice(0, "bob请求您为好友", ns::Value("你好，我是鲍勃"), "n0")});
  EXPECT_EQ(im->notifyImpl()->queryNotifyByType(1, 1).size(), 1u);
  auto screen = open();
  ASSERT_EQ(screen->dataSource().size(), 8u);
  for (const auto& n : im->notifyImpl()->queryNotify())
    EXPECT_EQ(n->state(), (n->type() == 0 || n->type() == 4) ? 1 : 0) << n->notityId();
  for (size_t i = 0; i < screen->dataSource().size(); ++i) {
    const auto& n = screen->dataSource()[i];
    auto cell = screen->tableView()->cellForRowAtIndexPath({0, int64_t(i)});
    if (!cell) continue;
    const bool yellow = n->type() == 0 || n->type() == 4;
    // An answered one shows the row's own colour (the skin's; white under the light one).
    EXPECT_EQ(cell->contentView()->backgroundColor(),
              yellow ? std::optional<cg::Color>(JQUIHelper::colorWithHexString("#FFF0B0"))
                     : std::optional<cg::Color>(cg::Color::clear()))
        << n->notityId();
    if (!yellow) {
      EXPECT_EQ(cell->backgroundColor(), std::optional<cg::Color>(cg::Color::white())) << n->notityId();
    }
    EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath({0, int64_t(i)}).height(),
                     JQIMNotifyCell().heightForRow(n));
  }
  writePng("requests_every_kind");
  // Probes: the first row (a friend request) is yellow beside its text and red on its button;
  // a plain notice's row is white.
  {
    auto* first = dynamic_cast<JQIMNotifyCell*>(screen->tableView()->cellForRowAtIndexPath({0, 0}).get());
    ASSERT_TRUE(first);
    const cg::Rect row = first->convertRectToView(first->bounds(), nullptr);
    const cg::Rect button = first->agree()->convertRectToView(first->agree()->bounds(), nullptr);
    EXPECT_EQ(jqimsb::pixelAt(driver(), button.minX() - 10, row.maxY() - 3), (cg::Pixel{0xFF, 0xF0, 0xB0, 0xFF}));
    const cg::Pixel red = jqimsb::pixelAt(driver(), button.midX(), button.minY() + 3);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 140);
    auto* plain = screen->tableView()->cellForRowAtIndexPath({0, 7}).get();
    ASSERT_TRUE(plain);
    const cg::Rect last = plain->convertRectToView(plain->bounds(), nullptr);
    EXPECT_EQ(jqimsb::pixelAt(driver(), last.maxX() - 20, last.minY() + 5), (cg::Pixel{0xFF, 0xFF, 0xFF, 0xFF}));
  }
  EXPECT_EQ(JQIMNotificationViewController::dealMessage(*notice(0, "x")), "是否同意添加bob为好友？");
  EXPECT_EQ(JQIMNotificationViewController::dealMessage(*notice(4, "x")), "是否同意bob加入俱乐部群？");
  EXPECT_EQ(JQIMNotificationViewController::dealMessage(*notice(1, "x")), "是否同意加入俱乐部群？");
  for (const char* id : {"n0", "n4", "n1"}) {
    SCOPED_TRACE(id);
    auto n = stored(id);
    for (size_t i = 0; i < screen->dataSource().size(); ++i)
      if (screen->dataSource()[i]->notityId() == id) {
        screen->tableView()->scrollToRowAtIndexPath({0, int64_t(i)}, ui::TableViewScrollPosition::Middle, false);
        driver().settle();
        auto* cell = dynamic_cast<JQIMNotifyCell*>(screen->tableView()->cellForRowAtIndexPath({0, int64_t(i)}).get());
        ASSERT_TRUE(cell);
        driver().tap(cell->agree().get());
      }
    driver().advance(1);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "提示");
    EXPECT_EQ(alert->message, JQIMNotificationViewController::dealMessage(*n));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "同意");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "拒绝");
    if (std::string(id) == "n0") writePng("requests_answer_dialog");
    alert->dismissWithClickedButtonIndex(0, false);
    driver().advance(1);
  }
  // Opening again keeps the waiting ones waiting.
  EXPECT_EQ(im->notifyImpl()->queryNotifyByType(0, 1).size(), 1u);
  EXPECT_EQ(im->notifyImpl()->queryNotifyByType(4, 1).size(), 1u);
}

// bob's request agreed reaches bob as "subscribed"; carol's refused as "unsubscribed"; each
// row leaves the list and the store.
TEST_F(JQIMNotificationScreenTest, FriendRequestsAnsweredOverProsody) {
  login();
  auto bob = peer("bob");
  auto carol = peer("carol");
  for (const auto& p : {bob, carol}) p->stream->sendElement(xmpp::makePresence("subscribe", jid("alice")));
  ASSERT_TRUE(waitFor([&] { return im->notifyImpl()->queryNotifyByType(0, 1).size() == 2; }));
  auto screen = open();
  ASSERT_EQ(screen->dataSource().size(), 2u);
  std::string bobId, carolId;
  for (const auto& n : screen->dataSource())
    (n->userInfo()->get("userId").stringValue() == "bob" ? bobId : carolId) = n->notityId();
  answer(*screen, bobId, 0);
  ASSERT_TRUE(waitFor([&] { return bob->presencesOfType("subscribed") > 0; }));
  EXPECT_FALSE(stored(bobId));
  EXPECT_EQ(screen->dataSource().size(), 1u);
  answer(*screen, carolId, 1);
  ASSERT_TRUE(waitFor([&] { return carol->presencesOfType("unsubscribed") > 0; }));
  EXPECT_EQ(carol->presencesOfType("subscribed"), 0u);
  EXPECT_FALSE(stored(carolId));
  EXPECT_TRUE(screen->dataSource().empty());
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

// An invitation agreed joins the room on prosody's MUC service under the login name, shows
// "成功加入群" and only then leaves the list; refused, it only goes.
TEST_F(JQIMNotificationScreenTest, InvitationJoinsTheRoomOnProsody) {
  login();
  im->notifyImpl()->insertNotifys({notice(1, "carol邀请您加入俱乐部群", std::nullopt, "inv1"),
                                   notice(1, "carol邀请您加入茶馆群", std::nullopt, "inv2")});
  auto screen = open();
  ASSERT_EQ(screen->dataSource().size(), 2u);
  struct Sent : xmpp::XMPPStreamDelegate {
    size_t stanzas = 0;
    void xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef&) override { ++stanzas; }
    void xmppStreamDidSendPresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef&) override { ++stanzas; }
  };
  auto sent = std::make_shared<Sent>();
  im->xmppStream()->addDelegate(sent, gcd::mainQueue());
  answer(*screen, "inv2", 1);
  driver().settle();
  EXPECT_EQ(sent->stanzas, 0u);  // a refused invitation sends nothing
  EXPECT_FALSE(stored("inv2"));
  EXPECT_FALSE(im->roomImpl()->roomObject("club"));
  answer(*screen, "inv1", 0);
  ASSERT_TRUE(waitFor([&] { return showsText("成功加入群"); }));
  auto room = im->roomImpl()->roomObject("club");
  ASSERT_TRUE(room);
  EXPECT_EQ(room->myNickname(), "alice");
  EXPECT_EQ(room->roomJID().bare(), "club@conference." + server->domain());
  EXPECT_FALSE(stored("inv1"));
  EXPECT_TRUE(screen->dataSource().empty());
}

// Against the scripted server: bob's application (relayed by the room) agreed sends the
// accept event; refused, "说点啥" asks first ("取消" keeps it waiting, an empty text still
// refuses); a join the room refuses shows "请求失败" and keeps the invitation.
class JQIMNotificationImsimTest : public FriendScreenTest {
 protected:
  class Sent : public xmpp::XMPPStreamDelegate {
   public:
    std::vector<xmpp::XMLElementRef> messages;
    void xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
      messages.push_back(m);
    }
    xmpp::XMLElementRef event(const std::string& name) const {
      for (const auto& m : messages)
        if (auto x = m->elementForName("x", "http://jabber.org/protocol/muc#user"))
          if (auto e = x->elementForName(name)) return e;
      return nullptr;
    }
  };
  void startImsim(const std::vector<std::string>& script, const std::vector<std::pair<std::string, std::string>>& answers) {
    std::string text, answerText;
    for (const auto& line : script) text += line + "\n";
    for (const auto& [trigger, reply] : answers) answerText += trigger + "\t" + reply + "\n";
    fixture.putRoot("imsim-script.txt", text);
    fixture.putRoot("imsim-answers.txt", answerText);
    const auto dir = fixture.assets().parent_path();
    xmppSim = std::make_unique<kvx::testing::ChildProcess>(std::vector<std::string>{
        "python3", (kvx::testing::sourceDir() / "tools/imsim/imsim.py").string(), "--mode", "chat", "--user", "alice",
        "--password", "pw", "--script", (dir / "imsim-script.txt").string(), "--answers",
        (dir / "imsim-answers.txt").string()});
    ASSERT_GT(xmppSim->firstLinePort(), 0);
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    jqimEngineConfig(xmppSim->firstLinePort(), "im.kvx.test",
                                     "<item key='xmppRequireTLS' value='0'/><item key='xmppAllowPasswordInClear' value='1'/>"
                                     "<item key='generalUrl' value='" + sim->base() + "/fn'/><item key='appkey' value='k'/>"));
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    JQIMManager::resetForTests();
    login();
    im->xmppStream()->addDelegate(sent, gcd::mainQueue());
  }
  static std::string relayed(const std::string& room, const std::string& event, const std::string& from,
                             const std::string& reason) {
    return "<message from='" + room + "' to='alice@im.kvx.test/mobile'><x xmlns='http://jabber.org/protocol/muc#user'><" +
           event + " from='" + from + "'><reason>" + reason + "</reason></" + event + "></x></message>";
  }
  std::unique_ptr<kvx::testing::ChildProcess> xmppSim;
  std::shared_ptr<Sent> sent = std::make_shared<Sent>();
};

TEST_F(JQIMNotificationImsimTest, ApplicationsAndARefusedJoin) {
  const std::string g1 = "g1@conference.im.kvx.test";
  startImsim({relayed(g1, "apply", "bob@im.kvx.test", R"({"nickname":"Bob","roomName":"G1","roomId":"g1","reason":"想加入"})"),
              relayed(g1, "apply", "carol@im.kvx.test", R"({"nickname":"Carol","roomName":"G1","roomId":"g1"})"),
              relayed("g2@conference.im.kvx.test", "invite", "dave@im.kvx.test", R"({"roomName":"G2","roomId":"g2"})")},
             {{"g2@conference.im.kvx.test/alice",
               "<presence from='g2@conference.im.kvx.test/alice' to='alice@im.kvx.test/mobile' type='error'>"
               "<x xmlns='http://jabber.org/protocol/muc'/><error type='auth'><registration-required "
               "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>"}});
  ASSERT_TRUE(waitFor([&] { return im->notifyImpl()->queryNotify().size() == 3; }));
  auto screen = std::make_shared<JQIMNotificationViewController>();
  push(screen);
  driver().settle();
  std::string bobId, carolId, inviteId;
  for (const auto& n : screen->dataSource()) {
    if (n->type() == 1) inviteId = n->notityId();
    else (n->userInfo()->get("userId").stringValue() == "bob" ? bobId : carolId) = n->notityId();
  }
  ASSERT_FALSE(bobId.empty());
  ASSERT_FALSE(carolId.empty());
  ASSERT_FALSE(inviteId.empty());
  auto tapRow = [&](const std::string& id) {
    for (size_t i = 0; i < screen->dataSource().size(); ++i)
      if (screen->dataSource()[i]->notityId() == id) {
        auto* cell = dynamic_cast<JQIMNotifyCell*>(screen->tableView()->cellForRowAtIndexPath({0, int64_t(i)}).get());
        driver().tap(cell->agree().get());
        driver().advance(1);
        return lastAlert();
      }
    return std::shared_ptr<ui::AlertView>();
  };
  auto storedState = [&](const std::string& id) -> int64_t {
    for (const auto& n : im->notifyImpl()->queryNotify())
      if (n->notityId() == id) return n->state();
    return -1;  // gone
  };

  // Agree: the accept event to bob through the group.
  tapRow(bobId)->pressButtonAtIndex(0);
  ASSERT_TRUE(waitFor([&] { return sent->event("accept") != nullptr; }));
  EXPECT_EQ(sent->event("accept")->attributeStringValue("to").value_or(""), "bob@im.kvx.test");
  EXPECT_EQ(storedState(bobId), -1);

  // Refuse: "说点啥"; "取消" keeps it waiting, nothing sent.
  tapRow(carolId)->pressButtonAtIndex(1);
  auto say = lastAlert();
  ASSERT_TRUE(say);
  EXPECT_EQ(say, screen->declineAlert());
  EXPECT_EQ(say->title, "说点啥");
  EXPECT_EQ(say->message, "");
  EXPECT_EQ(say->alertViewStyle, ui::AlertViewStyle::PlainTextInput);
  EXPECT_EQ(say->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(say->buttonTitleAtIndex(1), "确定");
  writePng("requests_decline_dialog");
  say->pressButtonAtIndex(0);
  driver().advance(1);
  EXPECT_EQ(storedState(carolId), 1);
  EXPECT_FALSE(sent->event("decline"));
  // Again, "确定" with an empty text refuses.
  tapRow(carolId)->pressButtonAtIndex(1);
  lastAlert()->pressButtonAtIndex(1);
  ASSERT_TRUE(waitFor([&] { return sent->event("decline") != nullptr; }));
  EXPECT_EQ(sent->event("decline")->attributeStringValue("to").value_or(""), "carol@im.kvx.test");
  auto reason = sent->event("decline")->elementForName("reason");
  ASSERT_TRUE(reason);
  auto parsed = ns::parseJson(reason->stringValue());
  ASSERT_TRUE(parsed && parsed.value->isDictionary());
  EXPECT_EQ(parsed.value->dictionary().get("reason").stringValue(), "");
  EXPECT_EQ(parsed.value->dictionary().get("type").stringValue(), "apply");
  EXPECT_EQ(storedState(carolId), -1);

  // The room refuses the join: the tip, and the invitation stays to be tried again.
  tapRow(inviteId)->pressButtonAtIndex(0);
  ASSERT_TRUE(waitFor([&] { return showsText("请求失败"); }));
  EXPECT_EQ(storedState(inviteId), 0);
  ASSERT_EQ(screen->dataSource().size(), 1u);
  EXPECT_EQ(screen->dataSource()[0]->notityId(), inviteId);
}

}  // namespace
