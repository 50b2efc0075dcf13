/*
 * Checks the message list by itself and then inside its screen. The list tests put it in a bare
 * window with an owner that records page requests, and compare its rows as short texts. The screen
 * tests push the real controller onto a navigation stack, with its requests going to a local HTTP
 * test server whose log shows what was sent. As rows are prepared on one queue and swapped in on
 * another, a test has to drain both after a load or an arrival before it reads them.
 */
#include "JQIMSMSChatView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMBubbleTestSupport_test.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMManager.h"
#include "JQIMRefreshFooterView.h"
#include "JQIMSMSChatViewController.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "foundation/NotificationCenter.h"
#include "ui/Pasteboard.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"

namespace {

// The rows prepared on the list's queue are swapped in on the main queue.
void drain(ui::TestDriver& driver, const JQIMSMSChatView& list) {
  // The queue is serial, so an empty block run synchronously returns only after the earlier ones
  // are done. Settling comes second, because those blocks are what put the swaps on the main
  // queue.
  gcd::sync(list.messageQueue(), [] {});
  driver.settle();
}

// The day and the zone are fixed, so the gap between two notices can be read off their times of
// day.
std::string wire(const std::string& hms) { return "2026-12-01T" + hms + ".000+0800"; }

JQIMMessageRef notice(const std::string& id, const std::string& hms, int64_t type = JQIMMsgTypeTxt,
                      int64_t state = JQIMMsgStateAcked) {
  auto m = jqimct::textMessage("通知" + id, false, state);
  // The id is also the end of the text, so a copied text tells which notice it came from. The
  // sender is the account that the screen tests open, which lets the screen accept these as
  // arrivals.
  m->setMessageId(id);
  m->setType(type);
  m->setFromUser(std::string("kvxnews"));
  m->setChannel(2);
  m->setTime(wire(hms));
  return m;
}

// The rows as text: "L<label>" or the message's id.
std::vector<std::string> shape(const JQIMSMSChatView& list) {
  std::vector<std::string> out;
  for (const auto& e : list.dataSource()) out.push_back(e.isTime() ? "L" + e.time : e.row->msg->messageId());
  return out;
}

// The expected label comes from the date helper, so the tests check where labels stand and which
// time they show without fixing their wording.
std::string label(const std::string& hms) { return "L" + JQIMDateHelper::formattedTime(wire(hms)).value_or("?"); }

// An owner that records the page asks and answers them with its list.
class PageOwner : public JQIMMessageDelegate {
 public:
  void sendMessage(const JQIMMessageRef& m) override { sent.push_back(m); }
  // Answers inside the call and with all of its messages, whatever count was asked for; the count
  // is only recorded.
  void requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) override {
    asked.push_back(count);
    block(all);
  }
  JQIMMessageList all, sent;
  std::vector<int64_t> asked;
};

class JQIMSMSChatViewTest : public jqimct::BubbleScreen {
 protected:
  void SetUp() override {
    jqimct::BubbleScreen::SetUp();
    // The menu controller is shared by the whole process, so a menu left by another test is
    // cleared first.
    ui::MenuController::resetForTests();
    list = JQIMSMSChatView::initWithFrame(cg::Rect(0, 64, 375, 603), 3);
    root->view()->addSubview(list);
    // The list holds its delegate weakly, so the fixture has to keep the owner alive.
    owner = std::make_shared<PageOwner>();
    list->setDelegate(owner);
  }
  // A drag up past the end of the rows.
  void pull() {
    auto t = list->tableView();
    t->setContentOffset(cg::Point(0, 0));
    auto finger = driver().touchDown(cg::Point(180, 400));
    // Five moves of 6 points take the finger from 400 up to 370, which makes this a drag and not a
    // tap.
    for (int i = 1; i <= 5; ++i) driver().touchMove(finger, cg::Point(180, 400 - 6 * i));
    // The offset at which the last row rests on the bottom edge, or 0 when all rows fit. A content
    // height of 1000 in 603 gives 397, so the drag is released at 438.
    const double end = std::max(0.0, t->contentSize().height - t->bounds().height());
    t->setContentOffset(cg::Point(0, end + 41));
    driver().touchUp(finger);
    drain(driver(), *list);
  }
  void load(const JQIMMessageList& messages) {
    list->reloadList(messages, true);
    drain(driver(), *list);
  }
  // The five rows of the three messages 10:00:00, 10:01:30, 10:02:00.
  JQIMMessageList three() { return {notice("a", "10:00:00"), notice("b", "10:01:30"), notice("c", "10:02:00")}; }

  std::shared_ptr<JQIMSMSChatView> list;
  std::shared_ptr<PageOwner> owner;
};

TEST_F(JQIMSMSChatViewTest, NewestFirstWithALabelPerGroup) {
  load(three());
  // Row c heads the first group. Row b is 30 seconds from it and shares its label; row a is 120
  // seconds from it and starts a new group.
  EXPECT_EQ(shape(*list), (std::vector<std::string>{label("10:02:00"), "c", "b", label("10:00:00"), "a"}));
  // Exactly 60 seconds apart share one label; 61 do not.
  load({notice("x", "11:00:00"), notice("y", "11:01:00")});
  EXPECT_EQ(shape(*list), (std::vector<std::string>{label("11:01:00"), "y", "x"}));
  load({notice("x", "12:00:00"), notice("y", "12:01:01")});
  EXPECT_EQ(shape(*list), (std::vector<std::string>{label("12:01:01"), "y", label("12:00:00"), "x"}));
  // A nil list only reloads.
  list->reloadList(std::nullopt, true);
  drain(driver(), *list);
  // The four rows of the last load are still there.
  EXPECT_EQ(list->dataSource().size(), 4u);
  jqimsb::writePng(driver(), "sms_chat_labels");
}

TEST_F(JQIMSMSChatViewTest, AnArrivalGoesToRowZeroWithoutALabel) {
  load(three());
  list->receiveMsg(notice("new", "10:30:00"));
  list->receiveMsg(nullptr);
  drain(driver(), *list);
  // The arrival is 28 minutes newer than c and still brings no label, so five rows become six; the
  // null message adds nothing.
  EXPECT_EQ(shape(*list)[0], "new");
  EXPECT_EQ(list->dataSource().size(), 6u);
}

// The rows before each delete are 0 label, 1 c, 2 b, 3 label, 4 a.
TEST_F(JQIMSMSChatViewTest, ASwipeTakesAnOrphanedLabelWithIt) {
  struct Case {
    int64_t row;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {4, {label("10:02:00"), "c", "b"}},                      // the last row: its label goes too
      {2, {label("10:02:00"), "c", label("10:00:00"), "a"}},  // another of its group above: only it
      {1, {label("10:02:00"), "b", label("10:00:00"), "a"}},  // another of its group below: only it
  };
  for (const auto& c : cases) {
    // Each case deletes from the same five rows, so they are loaded again every time.
    load(three());
    ASSERT_TRUE(*list->canEditRowAtIndexPath(*list->tableView(), {0, c.row}));
    EXPECT_FALSE(*list->canEditRowAtIndexPath(*list->tableView(), {0, 0}));
    list->commitEditingStyle(*list->tableView(), ui::TableViewCellEditingStyle::Delete, {0, c.row});
    // Read without a drain, as a swipe's delete changes the rows directly on the main thread. With
    // c gone, the label above b still shows the time of c: a swipe does not compute labels again.
    EXPECT_EQ(shape(*list), c.left) << c.row;
  }
  // The only message under its label.
  load({notice("solo", "09:00:00")});
  list->commitEditingStyle(*list->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 1});
  EXPECT_TRUE(list->dataSource().empty());
}

TEST_F(JQIMSMSChatViewTest, TheFooterAsksForTheShownMessagesAndFifteen) {
  JQIMMessageList many;
  // 17 messages in 3 groups: 20 rows.
  for (int i = 0; i < 17; ++i) {
    // Seconds count up with i, so a group spans at most 5 seconds while the groups lie about 5
    // minutes apart: 17 messages and 3 labels make 20 rows.
    const int minute = i < 6 ? 0 : i < 12 ? 5 : 10;
    char hms[16];
    std::snprintf(hms, sizeof hms, "10:%02d:%02d", minute, i);
    many.push_back(notice("m" + std::to_string(i), hms));
  }
  load(many);
  ASSERT_EQ(list->dataSource().size(), 20u);
  // Nothing older: the list stays and the footer says so.
  owner->all = many;
  pull();
  ASSERT_FALSE(owner->asked.empty());
  // The request counts the 17 messages and not the 20 rows, plus one page step of 15.
  EXPECT_EQ(owner->asked[0], 17 + 15);
  EXPECT_FALSE(list->refresfooter()->haveMoreData());
  EXPECT_EQ(list->dataSource().size(), 20u);
  // Older ones: the list is built again from the whole answer.
  list->refresfooter()->setHaveMoreData(true);
  owner->all.insert(owner->all.begin(), notice("old", "08:00:00"));
  owner->asked.clear();
  pull();
  ASSERT_FALSE(owner->asked.empty());
  // The oldest message is the last row, below its own label.
  EXPECT_EQ(shape(*list).back(), "old");
  EXPECT_TRUE(list->refresfooter()->haveMoreData());
  // In the selection mode the footer loads nothing.
  owner->asked.clear();
  // Setting the state only stores the flag; dochoice applies it, and it accepts an empty block.
  list->setIsSeletedState(true);
  list->dochoice(nullptr);
  pull();
  EXPECT_TRUE(owner->asked.empty());
}

TEST_F(JQIMSMSChatViewTest, TheLongPressMenuByStateAndType) {
  auto picture = notice("p", "10:00:00", JQIMMsgTypeImg);
  auto failed = notice("f", "10:00:10", JQIMMsgTypeTxt, JQIMMsgStateFailed);
  auto sending = notice("s", "10:00:20", JQIMMsgTypeTxt, JQIMMsgStateSending);
  auto text = notice("t", "10:00:30");
  load({picture, failed, sending, text});
  struct Case {
    JQIMMessageRef msg;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {failed, {"删除", "重发"}}, {text, {"删除", "复制"}}, {picture, {"删除"}}, {sending, {}}};
  auto& menu = ui::MenuController::sharedMenuController();
  for (const auto& c : cases) {
    // Closed before each press, or the sending case, which must open nothing, would find the menu
    // of the case before it.
    menu.setMenuVisible(false);
    list->routerEventWithName("JQIMMsgLongPress", ns::Value(ns::Dictionary{{"msg", ns::Value(c.msg)}}));
    if (c.items.empty()) {
      EXPECT_FALSE(menu.isMenuVisible());
    } else {
      EXPECT_TRUE(menu.isMenuVisible());
      EXPECT_EQ(menu.visibleTitles(), c.items);
    }
  }
  // Copy, then delete the text row found by its message.
  list->routerEventWithName("JQIMMsgLongPress", ns::Value(ns::Dictionary{{"msg", ns::Value(text)}}));
  EXPECT_TRUE(menu.pressItem("复制"));
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "通知t");
  list->routerEventWithName("JQIMMsgLongPress", ns::Value(ns::Dictionary{{"msg", ns::Value(text)}}));
  EXPECT_TRUE(menu.pressItem("删除"));
  // The message is no longer listed, so it has no row.
  EXPECT_FALSE(list->rowOf(*text));
  // A resend shows the message as being sent.
  list->routerEventWithName("JQIMMsgLongPress", ns::Value(ns::Dictionary{{"msg", ns::Value(failed)}}));
  EXPECT_TRUE(menu.pressItem("重发"));
  EXPECT_TRUE(list->rowOf(*failed));  // (the engine, not logged in, fails it again at once)
}

TEST(JQIMSMSChatViewEmoji, EachTokenKeepsItsOwnPicture) {
  jqimsb::Bundle bundle;
  struct Case {
    std::string text;
    std::vector<std::string> pictures;  // identifiers in order
    std::string plain;                  // the text without pictures
  };
  // The UTF-8 bytes of U+FFFC, the object replacement character, which stands in the string
  // wherever a picture is attached.
  const std::string obj = "\xEF\xBF\xBC";
  const std::vector<Case> cases = {
      {"[@emoji_1.gif]ab[@emoji_7.gif]", {"1.gif", "7.gif"}, obj + "ab" + obj},
      // An unknown token stays text and does not shift the next one's picture.
      {"[@emoji_9999.gif]x[@emoji_7.gif]", {"7.gif"}, "[@emoji_9999.gif]x" + obj},
      // ".png" tokens are no pictures in this list.
      {"[@emoji_1.png][@emoji_1.gif]", {"1.gif"}, "[@emoji_1.png]" + obj},
      {"a [ b", {}, "a [ b"},
  };
  for (const auto& c : cases) {
    auto out = JQIMSMSChatView::filterTxtMessage(ns::Value(c.text));
    ASSERT_TRUE(out) << c.text;
    EXPECT_EQ(out->string(), c.plain) << c.text;
    std::vector<std::string> ids;
    // The identifier tells which picture was attached, so the list of them checks both the choice
    // and the order.
    for (const auto& [at, a] : out->attachments()) ids.push_back(a->accessibilityIdentifier);
    EXPECT_EQ(ids, c.pictures) << c.text;
    // Position 0 is a picture in the first case and text in the others; the default font of 15 has
    // to cover both.
    ASSERT_TRUE(out->attributesAt(0).font) << c.text;
    EXPECT_EQ(out->attributesAt(0).font->pointSize(), 15) << c.text;
  }
  // A null value gives no result at all, which is not the same as an empty text.
  EXPECT_FALSE(JQIMSMSChatView::filterTxtMessage(ns::Value()));
}

TEST_F(JQIMSMSChatViewTest, SelectAllOverThreeMessagesAndTwoLabels) {
  load(three());
  auto bar = list->deleteBtn();
  EXPECT_TRUE(bar->isHidden());
  // The height before the mode is on, to compare with the table while the bar is shown and after
  // it has gone.
  const double fullHeight = list->tableView()->frame().height();
  list->setIsSeletedState(true);
  // Starts as true so that the false passed on entering the mode can be seen.
  bool leftFlag = true;
  list->dochoice([&](bool left) { leftFlag = left; });
  drain(driver(), *list);
  EXPECT_FALSE(leftFlag);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(list->tableView()->frame().height(), fullHeight - 50);
  jqimsb::writePng(driver(), "sms_chat_selecting_none");
  // Across the middle of a width of 375, and 25 points above the list's bottom edge, which is the
  // middle of the bar of 50.
  const auto grey = jqimsb::pixelAt(driver(), 187, 64 + 603 - 25);
  // A tapped label changes nothing; a tapped message ticks it and turns the bar red.
  list->tableView()->allowsSelection = true;
  // Row 0 is a label and row 1 is c; a second tap on row 1 takes its tick away again.
  list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
  EXPECT_EQ(list->selectedCount(), 0u);
  list->didSelectRowAtIndexPath(*list->tableView(), {0, 1});
  EXPECT_EQ(list->selectedCount(), 1u);
  EXPECT_TRUE(bar->isEnabled());
  list->didSelectRowAtIndexPath(*list->tableView(), {0, 1});
  EXPECT_EQ(list->selectedCount(), 0u);
  EXPECT_FALSE(bar->isEnabled());
  bool all = false;
  list->dochoiceAll([&](bool a) { all = a; });
  EXPECT_TRUE(all);
  // Three ticks for five rows, as the two labels are not counted.
  EXPECT_EQ(list->selectedCount(), 3u);
  EXPECT_TRUE(bar->isEnabled());
  drain(driver(), *list);
  jqimsb::writePng(driver(), "sms_chat_selecting_all");
  const auto red = jqimsb::pixelAt(driver(), 187, 64 + 603 - 25);
  // The pixel may differ by 2 per channel from red 255, green 70 and blue 70.
  EXPECT_NEAR(red.r, 0xff, 2);
  EXPECT_NEAR(red.g, 0x46, 2);
  EXPECT_NEAR(red.b, 0x46, 2);
  EXPECT_GT(grey.g, 150);
  EXPECT_NEAR(grey.r, grey.g, 2);
  list->dochoiceAll([&](bool a) { all = a; });
  EXPECT_FALSE(all);
  EXPECT_EQ(list->selectedCount(), 0u);
  EXPECT_FALSE(bar->isEnabled());
  // Leaving and entering again: no ticks, a grey bar, and the first "全选" ticks all.
  list->dochoiceAll(nullptr);
  list->setIsSeletedState(false);
  list->dochoice([&](bool left) { leftFlag = left; });
  EXPECT_TRUE(leftFlag);
  EXPECT_EQ(list->tableView()->frame().height(), fullHeight);
  for (const auto& e : list->dataSource()) EXPECT_TRUE(e.isTime() || !e.row->isSeleted);
  list->setIsSeletedState(true);
  list->dochoice(nullptr);
  list->dochoiceAll([&](bool a) { all = a; });
  // If the "all" flag had outlived the mode, this first tap would have unticked everything and
  // given false.
  EXPECT_TRUE(all);
}

TEST_F(JQIMSMSChatViewTest, ADeleteTakesTheTickedMessagesAndRecomputesTheLabels) {
  auto host = std::make_shared<jqimct::EventHost>();
  load(three());
  list->setIsSeletedState(true);
  list->dochoice(nullptr);
  // b and c (rows 2 and 1) ticked; then an arrival at row 0 moves every row down.
  list->didSelectRowAtIndexPath(*list->tableView(), {0, 1});
  list->didSelectRowAtIndexPath(*list->tableView(), {0, 2});
  list->receiveMsg(notice("new", "10:30:00"));
  // The rows are now new, label, c, b, label, a. The ticked messages moved from rows 1 and 2 to 2
  // and 3, so deleting by the old rows would take a label and c.
  drain(driver(), *list);
  list->doDeleteData();
  // Unlike a swipe, this rebuilds the labels, so the arrival that came without one now heads a
  // group of its own.
  drain(driver(), *list);
  // The ticked ones went, not what now lies at their rows.
  EXPECT_EQ(shape(*list), (std::vector<std::string>{label("10:30:00"), "new", label("10:00:00"), "a"}));
  EXPECT_FALSE(list->isSeletedState());
  EXPECT_TRUE(list->deleteBtn()->isHidden());
  EXPECT_EQ(list->tableView()->frame().height(), 603);
  EXPECT_EQ(list->selectedCount(), 0u);
  // Nothing ticked: nothing happens.
  list->doDeleteData();
  EXPECT_EQ(list->dataSource().size(), 4u);
}

// ---- the screen, against the HTTP test server and the store of "me" ----

class JQIMSMSChatScreenTest : public jqimbt::ServedBubbleScreen {
 protected:
  void SetUp() override {
    jqimbt::ServedBubbleScreen::SetUp();
    // A skip in the base class ends only the base's SetUp, so this one has to stop by itself.
    if (IsSkipped()) return;
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    "<?xml version='1.0'?><config><item key='fileUpDownUrl' value='" + server->base() +
                        "'/><item key='sj1generalUrl' value='" + server->base() + "/fn'/><item key='generalUrl' value='" +
                        server->base() + "/fn'/><item key='appkey' value='k'/>"
                        "<item key='userTypes' value='default:0|off:1|sys:2|room:3|group:4'/></config>");
    // The shared configuration is reset after the file is written, so that the next use takes up
    // the server's address.
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    // A plain screen lies under the chat, so that the chat can be popped as well as covered.
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, nav);
    driver().settle();
  }
  std::shared_ptr<JQIMSMSChatViewController> open(bool unread) {
    auto chat = std::make_shared<JQIMSMSChatViewController>();
    auto user = std::make_shared<JQIMUser>();
    user->setUserID("kvxnews");
    user->setNickName("财富资讯");
    chat->setUser(user);
    chat->setIsNeedSetState(unread);
    nav->pushViewController(chat, false);
    driver().settle();
    // Waits for the storage answer, which replaces the rows when it comes; messages that a test
    // adds afterwards are not overwritten by it.
    EXPECT_TRUE(waitFor([&] { return chat->isLoaded(); }));
    drain(driver(), *chat->chatView());
    return chat;
  }
  // Covering the chat and uncovering it runs viewWillDisappear and viewWillAppear again on the
  // same object, without loading its view anew.
  void leaveAndComeBack(const std::shared_ptr<JQIMSMSChatViewController>& chat) {
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver().settle();
    nav->popToViewController(chat, false);
    driver().settle();
  }
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(JQIMSMSChatScreenTest, TheReadReportGoesOncePerOpeningAndAgainAfterAFailure) {
  // The answers are given in turn: the first report fails and the second succeeds.
  server->script(R"({"1102827": [{"json": {"error_no": "-1", "error_info": "忙"}}, {"json": {"error_no": "0"}}]})");
  auto chat = open(true);
  ASSERT_TRUE(waitFor([&] { return server->functions("1102827").size() == 1; }));
  EXPECT_EQ(server->functions("1102827")[0].fields()["subBztype"], "kvxnews");
  EXPECT_TRUE(chat->isNeedSetState());  // failed: again next time
  leaveAndComeBack(chat);
  ASSERT_TRUE(waitFor([&] { return !chat->isNeedSetState(); }));
  EXPECT_EQ(server->functions("1102827").size(), 2u);
  leaveAndComeBack(chat);
  ASSERT_TRUE(waitForAnswers());
  // Still two requests: the success cleared the flag, so the third appearance sends nothing.
  EXPECT_EQ(server->functions("1102827").size(), 2u);
  EXPECT_EQ(chat->navigationItem()->rightBarButtonItem()->title, "管理");
  // No unread notices: no report.
  server->clearLog();
  auto second = open(false);
  ASSERT_TRUE(waitForAnswers());
  EXPECT_TRUE(server->functions("1102827").empty());
}

TEST_F(JQIMSMSChatScreenTest, LeavingSendsTheTotalAndSetsTheBadge) {
  auto store = JQIMDBManager::shareInstance();
  ASSERT_TRUE(store);
  auto chat = open(false);
  const int64_t total = store->queryConverseTotal();
  // A value other than the expected total, so the check passes only if leaving writes the badge.
  ui::Application::shared().setApplicationIconBadgeNumber(99);
  nav->popViewControllerAnimated(false);
  driver().settle();
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), total);
  ASSERT_TRUE(waitFor([&] { return !server->functions("1003046").empty(); }));
}

TEST_F(JQIMSMSChatScreenTest, ArrivalsByPartnerAndKindAndAClean) {
  auto chat = open(false);
  auto mine = notice("n1", "10:00:00");
  auto other = notice("n2", "10:00:10");
  other->setFromUser(std::string("someone"));
  auto group = notice("n3", "10:00:20");
  group->setChatUserType(4);
  // The second has another sender, and the third has the right sender but chat user type 4, so
  // only the first one stays.
  for (const auto& m : {mine, other, group}) chat->didReceiveMessage(m);
  drain(driver(), *chat->chatView());
  ASSERT_EQ(chat->chatView()->messageCount(), 1u);
  EXPECT_EQ(chat->msgArray().size(), 1u);  // kept for the next page
  chat->didReceiveMessageClean(ns::Value());
  drain(driver(), *chat->chatView());
  EXPECT_EQ(chat->chatView()->messageCount(), 0u);
  EXPECT_TRUE(chat->msgArray().empty());
}

TEST_F(JQIMSMSChatScreenTest, CardActionsAndTheClickReportOncePerNotice) {
  auto chat = open(false);
  ns::Dictionary posted;
  int posts = 0;
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [&](const ns::Notification& n) {
        ++posts;
        posted = n.userInfo;
      },
      "MESSAGE_ITEM_CLICK");
  auto custom = std::make_shared<JQIMSrvRichItem>();
  custom->url = std::string("https://news.kvx.test/a");
  // This card's action type leads to the notification: its extra fields are passed on, and the
  // address is added under "sdkurl".
  custom->ext = ns::Value(ns::Dictionary{{"actionType", "custom"}, {"msg", "行情"}});
  chat->routerEventWithName("JQIMSrvTemplOnclick", ns::Value(custom));
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(posted.get("sdkurl").stringValue(), "https://news.kvx.test/a");
  EXPECT_EQ(posted.get("msg").stringValue(), "行情");
  // "url" with no value and no address: nothing.
  auto empty = std::make_shared<JQIMSrvRichItem>();
  empty->ext = ns::Value(ns::Dictionary{{"actionType", "url"}});
  chat->routerEventWithName("JQIMSrvTemplOnclick", ns::Value(empty));
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(nav->topViewController(), chat);
  // The observer refers to local variables, so it has to go before they do.
  ns::NotificationCenter::defaultCenter().removeObserver(this);

  server->script(R"({"1102860": {"json": {"error_no": "0"}}})");
  auto tapped = notice("c1", "10:00:00");
  tapped->setExtValue("serialNo", ns::Value("S-1"));
  auto noSerial = notice("c2", "10:00:00");
  auto reported = notice("c3", "10:00:00");
  reported->setExtValue("serialNo", ns::Value("S-3"));
  reported->setExtValue("JQIMMsgClickEvent", ns::Value("1"));
  // Only the first one is sent: the second has no serial number and the third is already marked.
  for (const auto& m : {tapped, noSerial, reported}) chat->routerEventWithName("JQIMMsgClickEvent", ns::Value(m));
  // The mark appears after the server's answer, so the second tap waits for it.
  ASSERT_TRUE(waitFor([&] { return tapped->extValue("JQIMMsgClickEvent").stringValue() == "1"; }));
  chat->routerEventWithName("JQIMMsgClickEvent", ns::Value(tapped));
  ASSERT_TRUE(waitForAnswers());
  ASSERT_EQ(server->functions("1102860").size(), 1u);
}

TEST_F(JQIMSMSChatScreenTest, TheBarDrivesTheSelectionMode) {
  auto chat = open(false);
  // Handed straight to the view, so the screen's own list of messages stays empty.
  chat->chatView()->reloadList(JQIMMessageList{notice("a", "10:00:00"), notice("b", "10:01:30"), notice("c", "10:02:00")}, true);
  drain(driver(), *chat->chatView());
  auto item = chat->navigationItem();
  chat->dochoice();
  EXPECT_EQ(item->leftBarButtonItem()->title, "取消");
  EXPECT_EQ(item->rightBarButtonItem()->title, "全选");
  EXPECT_TRUE(chat->chatView()->tableView()->allowsSelection);
  chat->dochoiceAll();
  EXPECT_EQ(item->rightBarButtonItem()->title, "取消全选");
  drain(driver(), *chat->chatView());
  jqimsb::writePng(driver(), "sms_chat_screen_selecting");
  // All were ticked, so this tap unticks them, and the next one ticks them again for the delete.
  chat->dochoiceAll();
  EXPECT_EQ(item->rightBarButtonItem()->title, "全选");
  chat->dochoiceAll();
  chat->chatView()->doDeleteData();
  drain(driver(), *chat->chatView());
  // The delete was called on the view and not on the screen, so the bar returns only through the
  // event that the view sends up.
  EXPECT_EQ(item->rightBarButtonItem()->title, "管理");
  EXPECT_EQ(item->leftBarButtonItem()->title, "返回");
  EXPECT_FALSE(chat->chatView()->tableView()->allowsSelection);
  // With every message ticked, the labels go as well.
  EXPECT_TRUE(chat->chatView()->dataSource().empty());
}

TEST_F(JQIMSMSChatScreenTest, APageStartsAtTheOldestSequenceNumber) {
  auto withRef = [](const char* ref) {
    auto m = notice(std::string("r") + ref, "09:00:00");
    m->setRefId(std::string(ref));
    return m;
  };
  EXPECT_EQ(JQIMSMSChatViewController::startIndexOf({}), 1);
  // The first message counts as the oldest, so the answer is 12 and the later 30 plays no part.
  EXPECT_EQ(JQIMSMSChatViewController::startIndexOf({withRef("12"), withRef("30")}), 12);
  EXPECT_EQ(JQIMSMSChatViewController::startIndexOf({withRef("x1")}), 1);
  // Not logged in, the page fails: the list keeps what it had and hears of no more.
  auto chat = open(false);
  chat->didReceiveMessage(withRef("12"));
  bool answered = false;
  chat->requestMoreHistoryMessagecount(16, [&](const JQIMMessageList& all) {
    answered = true;
    // The failed page still calls the block, with the one arrival that the screen already had.
    EXPECT_EQ(all.size(), 1u);
  });
  ASSERT_TRUE(waitFor([&] { return answered; }));
  EXPECT_EQ(chat->msgArray().size(), 1u);
}

TEST_F(JQIMSMSChatScreenTest, TheAppsOwnLinksOfCardsAndTextsOpenThroughTheRouter) {
  auto chat = open(false);
  for (const char* kind : {"card of no action", "card of kind url", "text"}) {
    // Names the kind of link in the message of a failed check.
    SCOPED_TRACE(kind);
    jqimct::expectNativeLinksGoToTheRouter(driver(), *nav, [&](const std::string& url) {
      const std::string k = kind;
      if (k == "text") {
        chat->routerEventWithName("JQIMLinkOnClick", ns::Value(url));
        return;
      }
      auto item = std::make_shared<JQIMSrvRichItem>();
      if (k == "card of kind url") {
        // Here the address is the action value, while the card of no action carries it in its url;
        // both have to end at the same router.
        item->ext = ns::Value(ns::Dictionary{{"actionType", "url"}, {"actionValue", ns::Value(url)}});
      } else {
        item->url = url;
      }
      chat->routerEventWithName("JQIMSrvTemplOnclick", ns::Value(item));
    });
  }
}

}  // namespace
