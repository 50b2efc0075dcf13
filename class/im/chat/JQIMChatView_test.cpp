// The chat message list view on a window, with a delegate that records what the list sends
// and answers its history requests by hand.
#include "JQIMChatView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMAudioMsgView.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMChatViewCell.h"
#include "JQIMDateHelper.h"
#include "JQIMKeFuMenuView.h"
#include "JQIMPhotoModel.h"
#include "JQIMRefreshHeaderView.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Clock.h"
#include "ui/Controls.h"
#include "ui/Pasteboard.h"

namespace {

// The screen's side: what was sent, and the history requests waiting for an answer.
class RecordingChatDelegate : public JQIMMessageDelegate {
 public:
  void sendMessage(const JQIMMessageRef& msg) override { sent.push_back(msg); }
  void requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) override {
    counts.push_back(count);
    blocks.push_back(std::move(block));
  }
  void didRemoveMessage(const JQIMMessageRef& msg) override { removed.push_back(msg); }
  JQIMMessageList sent, removed;
  std::vector<int64_t> counts;
  std::vector<HistoryDataBlock> blocks;
};

// "2026-12-17T10:00:00.000+0800" plus the seconds.
std::string wireTime(int seconds) {
  const ns::Date base = *JQIMDateHelper::stringToDate("2026-12-17T10:00:00.000+0800");
  return JQIMDateHelper::formatDate(ns::Date{base.secondsSince1970 + seconds}, "yyyy-MM-dd'T'HH:mm:ss.SSSZ");
}

JQIMMessageRef at(int seconds, const std::string& text, bool own = false) {
  auto m = jqimct::textMessage(text, own);
  m->setTime(wireTime(seconds));
  return m;
}

// The messages of a list, n of them 30 seconds apart from the given second on.
JQIMMessageList run(int n, int from = 0, const std::string& prefix = "m") {
  JQIMMessageList out;
  for (int i = 0; i < n; ++i) out.push_back(at(from + 30 * i, prefix + std::to_string(i)));
  return out;
}

std::vector<std::string> shape(const JQIMChatRows& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.isTime() ? "T" : *r.msg->text());
  return out;
}

class JQIMChatViewTest : public jqimct::BubbleScreen {
 protected:
  void SetUp() override {
    jqimct::BubbleScreen::SetUp();
    JQIMSDKHelper::setLoginUserName("me");
    list = JQIMChatView::initWithFrame(host->bounds(), false, 0);
    list->setDelegate(delegate);
    host->addSubview(list);
    ui::MenuController::resetForTests();
    ui::Pasteboard::resetForTests();
    driver().settle();
  }
  // Pumps until the list applied every change it was given.
  void settle() {
    gcd::runMainLoopUntil([&] { return list->pendingChanges() == 0; }, std::chrono::seconds(5));
    driver().settle();
  }
  // Where a message's row lies on the screen now (its top).
  double screenTopOf(const JQIMMessageRef& m) {
    const auto& rows = list->dataSource();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].msg == m) {
        auto r = list->tableView()->rectForRowAtIndexPath({0, static_cast<int64_t>(i)});
        return r.minY() - list->tableView()->contentOffset().y;
      }
    return -1e9;
  }
  std::shared_ptr<JQIMChatViewCell> cellOf(const JQIMMessageRef& m) {
    const auto& rows = list->dataSource();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].msg == m)
        return std::dynamic_pointer_cast<JQIMChatViewCell>(
            list->tableView()->cellForRowAtIndexPath({0, static_cast<int64_t>(i)}));
    return nullptr;
  }
  bool showsText(const std::string& text) {
    for (ui::View* v = driver().findByText(text); v; v = v->superviewPtr())
      if (v->isHidden() || v->alpha() < 0.01) return false;
    return driver().findByText(text) != nullptr;
  }
  std::shared_ptr<RecordingChatDelegate> delegate = std::make_shared<RecordingChatDelegate>();
  std::shared_ptr<JQIMChatView> list;
};

TEST(JQIMChatViewRows, ATimeRowWhenAMessageLiesMoreThanAMinuteFromTheLastTimeRow) {
  struct Case {
    std::vector<int> seconds;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {{0, 60}, {"T", "a0", "a1"}},                   // exactly 60 s: none
      {{0, 61}, {"T", "a0", "T", "a1"}},              // 61 s: two
      {{0, 50, 70}, {"T", "a0", "a1", "T", "a2"}},    // 70 s after the time row, 20 after the message
      {{100, 40}, {"T", "a0", "a1"}},                 // 60 s before: none
      {{100, 39}, {"T", "a0", "T", "a1"}},            // 61 s before: one
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    JQIMMessageList msgs;
    for (size_t i = 0; i < cases[c].seconds.size(); ++i) msgs.push_back(at(cases[c].seconds[i], "a" + std::to_string(i)));
    ns::Date tag = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(0);
    EXPECT_EQ(shape(JQIMChatView::buildRows(msgs, tag)), cases[c].rows) << c;
  }
  // A later rebuild starts from the last time row: within a minute of it, none in front.
  ns::Date tag = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(0);
  JQIMChatView::buildRows({at(0, "x")}, tag);
  EXPECT_EQ(shape(JQIMChatView::buildRows({at(45, "y"), at(200, "z")}, tag)), (std::vector<std::string>{"y", "T", "z"}));
  // The time row reads as the chat list labels a time.
  tag = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(0);
  auto rows = JQIMChatView::buildRows({at(0, "x")}, tag);
  EXPECT_EQ(rows[0].time, JQIMDateHelper::formattedTime(wireTime(0)).value_or("?"));
}

TEST_F(JQIMChatViewTest, PagingKeepsTheTopRowAndComparesMessagesNotRows) {
  // 20 messages, 30 s apart: a time row every third message.
  JQIMMessageList shown = run(20, 1000);
  list->reloadList(shown, true);
  settle();
  ASSERT_EQ(list->messageRowCount(), 20);
  ASSERT_GT(list->dataSource().size(), 20u);
  // Scrolled to the newest.
  const cg::Rect last = list->tableView()->rectForRowAtIndexPath({0, static_cast<int64_t>(list->dataSource().size()) - 1});
  EXPECT_NEAR(last.maxY() - list->tableView()->contentOffset().y, list->tableView()->bounds().height(), 1);
  jqimsb::writePng(driver(), "chat_list_labels");

  // Pulled to the top: the header asks for the messages shown and 15 more.
  list->tableView()->setContentOffset(cg::Point(0, 0));
  driver().settle();
  const double topBefore = screenTopOf(shown[0]);
  list->loadMoreHistory();
  ASSERT_EQ(delegate->counts, (std::vector<int64_t>{35}));
  JQIMMessageList answer = run(10, 0, "old");
  answer.insert(answer.end(), shown.begin(), shown.end());
  delegate->blocks[0](answer);
  settle();
  EXPECT_EQ(list->messageRowCount(), 30);
  EXPECT_NEAR(screenTopOf(shown[0]), topBefore, 1);  // the top row stays where it was
  EXPECT_TRUE(list->refreshHeader()->haveMoreHistoryData());
  EXPECT_FALSE(list->isNeedGoBootom());

  // Nothing older: the list stays, the header says so.
  const auto rowsBefore = shape(list->dataSource());
  list->loadMoreHistory();
  ASSERT_EQ(delegate->counts.back(), 45);
  delegate->blocks.back()(answer);
  settle();
  EXPECT_EQ(shape(list->dataSource()), rowsBefore);
  EXPECT_FALSE(list->refreshHeader()->haveMoreHistoryData());
  list->tableView()->setContentOffset(cg::Point(0, -50));
  list->refreshHeader()->observeValueForKeyPath("contentOffset", *list->tableView(), cg::Point(0, 0), cg::Point(0, -50));
  driver().settle();
  EXPECT_TRUE(showsText("无更多历史数据"));
  jqimsb::writePng(driver(), "chat_list_no_more_history");
}

TEST_F(JQIMChatViewTest, AnEmptyListAsksForAFirstPage) {
  list->reloadList(std::nullopt, true);
  settle();
  ASSERT_EQ(delegate->counts, (std::vector<int64_t>{15}));
  EXPECT_TRUE(list->dataSource().empty());
  delegate->blocks[0](run(3));
  settle();
  EXPECT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "m0", "m1", "m2"}));
  // An empty answer: nothing more.
  list->reloadList(JQIMMessageList(), true);
  settle();
  delegate->blocks.back()({});
  settle();
  EXPECT_FALSE(list->refreshHeader()->haveMoreHistoryData());
}

TEST_F(JQIMChatViewTest, SentAndReceivedMessagesGoToTheBottomWithTheirTimeRows) {
  list->reloadList(run(2), true);
  settle();
  driver().type(list->toolBar()->input().get(), "你好");
  list->toolBar()->send();
  settle();
  ASSERT_EQ(delegate->sent.size(), 1u);
  EXPECT_EQ(delegate->sent[0]->text(), "你好");
  EXPECT_TRUE(delegate->sent[0]->isSender());
  EXPECT_EQ(delegate->sent[0]->fromUser(), "me");
  EXPECT_EQ(delegate->sent[0]->state(), JQIMMsgStateSending);
  list->receiveMsg(at(5000, "answer"));
  list->receiveMsg(nullptr);
  settle();
  // The sent text (now) and the answer lie far from the last time row and from each other:
  // each gets its own, as reopening the chat would give them.
  EXPECT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "m0", "m1", "T", "你好", "T", "answer"}));
  EXPECT_EQ(list->dataSource()[3].time, JQIMDateHelper::formattedTime(delegate->sent[0]->time()).value_or("?"));
  // A message within a minute of the last time row gets none.
  list->receiveMsg(at(5030, "answer2"));
  settle();
  EXPECT_EQ(shape(list->dataSource()).back(), "answer2");
  EXPECT_EQ(shape(list->dataSource())[7], "answer2");
  // A state change replaces the row of that id and keeps its measured height.
  auto update = delegate->sent[0]->copy();
  update->setState(JQIMMsgStateSent);
  const double height = list->heightForRowAtIndexPath(*list->tableView(), {0, 4}).value_or(0);
  list->updateMsg(update);
  auto stranger = at(1, "stranger");
  list->updateMsg(stranger);  // no row: nothing
  settle();
  EXPECT_EQ(list->dataSource()[4].msg, update);
  EXPECT_EQ(list->tableView()->rectForRowAtIndexPath({0, 4}).height(), height);
  EXPECT_EQ(list->dataSource().size(), 8u);

  // Three pictures: three messages in their order, each sent alone (a time row first: the
  // last one is the answer's, far in the past).
  auto photos = std::make_shared<JQIMPhotoArray>();
  for (int i = 0; i < 3; ++i) {
    auto p = std::make_shared<JQIMPhotoModel>();
    p->setThumbImage(cg::Image::named("score_img"));
    p->setOriginImage(cg::Image::named(i == 1 ? "score_img1" : "score_img"));
    photos->items.push_back(p);
  }
  EXPECT_TRUE(JQIMRouterEvent(*list->toolBar(), "JQIMImageSelectedEvent", ns::Value(ns::ObjectRef(photos))));
  settle();
  ASSERT_EQ(delegate->sent.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    auto image = std::dynamic_pointer_cast<JQIMImageMessage>(delegate->sent[static_cast<size_t>(i) + 1]);
    ASSERT_TRUE(image) << i;
    EXPECT_EQ(image->originImage() != nullptr, true) << i;
    EXPECT_EQ(list->dataSource()[9 + static_cast<size_t>(i)].msg, image) << i;
  }
  jqimsb::writePng(driver(), "chat_list_sent_pictures");
}

TEST_F(JQIMChatViewTest, AServiceMenuCommandHasNoRowAndOneTipForCommandsASecondApart) {
  list->reloadList(run(1), true);
  settle();
  EXPECT_TRUE(JQIMRouterEvent(*list->toolBar(), "JQIMMenuBarOnclickEvent", ns::Value("MENU_QUOTE")));
  settle();
  ASSERT_EQ(delegate->sent.size(), 1u);
  EXPECT_TRUE(delegate->sent[0]->isOrder());
  EXPECT_EQ(delegate->sent[0]->text(), "MENU_QUOTE");
  EXPECT_EQ(list->messageRowCount(), 1);
  auto tip = list->tip();
  ASSERT_TRUE(tip);
  EXPECT_TRUE(showsText("消息收取中"));
  const cg::Rect b = list->bounds();
  EXPECT_EQ(tip->frame(), cg::Rect((b.width() - 150) / 2, b.height() - 50 - 35 - 15, 150, 35));
  jqimsb::writePng(driver(), "chat_list_command_tip");
  driver().advance(1);
  list->menuBarOnclick("MENU_NEWS");
  EXPECT_EQ(list->tip(), tip);  // the one on screen
  driver().advance(0.4);
  EXPECT_TRUE(tip->superviewPtr());
  driver().advance(0.2);  // 1.5 s after the first
  EXPECT_FALSE(tip->superviewPtr());
  tip.reset();
  EXPECT_FALSE(list->tip());
  EXPECT_EQ(delegate->sent.size(), 2u);
}

TEST_F(JQIMChatViewTest, TheEditMenuByStateAndType) {
  auto image = std::make_shared<JQIMImageMessage>();
  image->setMessageId("img-1");
  image->setState(JQIMMsgStateSent);
  struct Case {
    JQIMMessageRef msg;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {jqimct::textMessage("sent", true, JQIMMsgStateSent), {"删除", "复制"}},
      {jqimct::textMessage("failed", true, JQIMMsgStateFailed), {"删除", "重发"}},
      {jqimct::textMessage("acked", false, JQIMMsgStateAcked), {"删除", "复制"}},
      {image, {"删除"}},
      {jqimct::textMessage("sending", true, JQIMMsgStateSending), {}},
  };
  auto& menu = ui::MenuController::sharedMenuController();
  for (size_t i = 0; i < cases.size(); ++i) {
    menu.setMenuVisible(false);
    list->showMenu(cases[i].msg, host);
    EXPECT_EQ(menu.visibleTitles(), cases[i].titles) << i;
    if (!cases[i].titles.empty()) { EXPECT_EQ(list->selectMessage(), cases[i].msg) << i; }
    if (!cases[i].titles.empty()) list->touchesBegan({}, ui::Event());  // a touch on the list closes it
    EXPECT_FALSE(menu.isMenuVisible()) << i;
  }
}

TEST_F(JQIMChatViewTest, CopyDeleteAndResend) {
  auto a = at(0, "first"), b = at(500, "second"), failed = at(520, "failed", true);
  failed->setState(JQIMMsgStateFailed);
  list->reloadList(JQIMMessageList{a, b, failed}, true);
  settle();
  ASSERT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "first", "T", "second", "failed"}));
  auto& menu = ui::MenuController::sharedMenuController();
  list->showMenu(a, host);
  EXPECT_TRUE(menu.pressItem("复制"));
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "first");
  EXPECT_FALSE(list->selectMessage());

  // The long press of the bubble opens it; delete keeps the time row in front.
  auto cell = cellOf(b);
  ASSERT_TRUE(cell && cell->bubble());
  ns::Dictionary info{{"msg", ns::Value(ns::ObjectRef(b))}, {"view", ns::Value(ns::ObjectRef(cell->bubble()))}};
  EXPECT_TRUE(JQIMRouterEvent(*cell->bubble(), "JQIMMsgLongPress", ns::Value(info)));
  EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string>{"删除", "复制"}));
  jqimsb::writePng(driver(), "chat_list_edit_menu");
  // The menu drawn over the bubble: one button an item, in the menu's order; a tap on one
  // is a press of its item.
  std::vector<ui::Button*> drawn;
  for (const auto& v : list->menuView()->subviews())
    if (auto* button = dynamic_cast<ui::Button*>(v.get())) drawn.push_back(button);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->currentTitle(), "删除");
  EXPECT_EQ(drawn[1]->currentTitle(), "复制");
  EXPECT_FALSE(list->menuView()->isHidden());
  driver().tap(drawn[0]);
  settle();
  EXPECT_TRUE(list->menuView()->isHidden());
  EXPECT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "first", "T", "failed"}));
  EXPECT_EQ(delegate->removed, JQIMMessageList{b});

  // Resend: the bubble shows the sending state at once.
  list->showMenu(failed, host);
  EXPECT_TRUE(menu.pressItem("重发"));
  auto failedCell = cellOf(failed);
  ASSERT_TRUE(failedCell);
  EXPECT_TRUE(failedCell->bubble()->msgSateView()->isAnimating());  // the sending mark
  // A message the list no longer holds: no row is touched.
  list->showMenu(b, host);
  EXPECT_TRUE(menu.pressItem("删除"));
  settle();
  EXPECT_EQ(list->dataSource().size(), 4u);
}

// A message alone under its time row takes the row with it (in the middle and at the end);
// one with others under the same time leaves it. The menu of a message right under a time
// row leaves that row in sight.
TEST_F(JQIMChatViewTest, ADeletedMessageAloneUnderItsTimeTakesTheTimeRowAndTheMenuLeavesItInSight) {
  auto a = at(0, "a"), b = at(500, "b"), c = at(510, "c"), d = at(1000, "d"), e = at(1500, "e");
  list->reloadList(JQIMMessageList{a, b, c, d, e}, true);
  settle();
  ASSERT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "a", "T", "b", "c", "T", "d", "T", "e"}));
  auto& menu = ui::MenuController::sharedMenuController();
  auto cell = cellOf(d);
  ASSERT_TRUE(cell && cell->bubble());
  list->showMenu(d, cell->bubble());
  auto& table = *list->tableView();
  const cg::Rect timeRow = table.convertRectToView(table.rectForRowAtIndexPath({0, 5}), list.get());
  const cg::Rect drawn = list->menuView()->frame();
  EXPECT_FALSE(drawn.intersects(timeRow))
      << drawn.minY() << " vs the time row " << timeRow.minY() << "-" << timeRow.maxY();
  jqimsb::writePng(driver(), "chat_list_menu_under_a_time");
  // The last one, under its time row: its menu goes under it, not onto the bubble above the
  // time row, where it would read as that one's menu.
  menu.setMenuVisible(false, false);
  auto last = cellOf(e);
  ASSERT_TRUE(last && last->bubble());
  list->showMenu(e, last->bubble());
  const cg::Rect lastBubble = last->bubble()->convertRectToView(last->bubble()->bounds(), list.get());
  const cg::Rect lastMenu = list->menuView()->frame();
  const cg::Rect lastTime = table.convertRectToView(table.rectForRowAtIndexPath({0, 7}), list.get());
  EXPECT_GE(lastMenu.minY(), lastBubble.maxY()) << lastMenu.minY() << " vs the bubble's end " << lastBubble.maxY();
  EXPECT_FALSE(lastMenu.intersects(lastTime));
  list->showMenu(d, cell->bubble());
  EXPECT_TRUE(menu.pressItem("删除"));
  settle();
  EXPECT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "a", "T", "b", "c", "T", "e"}));
  list->showMenu(e, host);
  EXPECT_TRUE(menu.pressItem("删除"));
  settle();
  EXPECT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "a", "T", "b", "c"}));
  list->showMenu(c, host);
  EXPECT_TRUE(menu.pressItem("删除"));
  settle();
  EXPECT_EQ(shape(list->dataSource()), (std::vector<std::string>{"T", "a", "T", "b"}));
  EXPECT_EQ(table.numberOfRowsInSection(0), 4);
}

// The newest message deleted at the bottom of a long chat: the list ends at its new last
// row, with nothing blank below it.
TEST_F(JQIMChatViewTest, DeletingTheNewestMessageBringsTheListToItsNewEnd) {
  JQIMMessageList many = run(30);
  list->reloadList(many, true);
  settle();
  auto& table = *list->tableView();
  const double before = table.contentOffset().y;
  ASSERT_GT(before, 0) << "scrolled to the newest";
  list->showMenu(many.back(), host);
  EXPECT_TRUE(ui::MenuController::sharedMenuController().pressItem("删除"));
  settle();
  table.layoutIfNeeded();
  const double bottom = table.contentSize().height + table.contentInset().bottom - table.bounds().height();
  EXPECT_LT(table.contentOffset().y, before);
  EXPECT_NEAR(table.contentOffset().y, bottom, 1);
}

TEST_F(JQIMChatViewTest, OneVoiceAtATimeAndRecordingStopsIt) {
  auto voice = [](const std::string& id) {
    auto m = std::make_shared<JQIMAudioMessage>();
    m->setMessageId(id);
    m->setIsSender(false);
    return m;
  };
  auto m1 = voice("v1"), m2 = voice("v2");
  auto b1 = show<JQIMAudioMsgView>(m1, 20, 85);
  auto b2 = show<JQIMAudioMsgView>(m2, 120, 85);
  auto play = [&](const std::shared_ptr<JQIMAudioMessage>& m, const std::shared_ptr<JQIMAudioMsgView>& v) {
    m->setIsPlaying(true);
    ns::Dictionary info{{"state", "play"}, {"msg", ns::Value(ns::ObjectRef(m))}, {"msgView", ns::Value(ns::ObjectRef(v))}};
    EXPECT_TRUE(list->routerEventWithName("JQIMAudioEvent", ns::Value(info)));
  };
  play(m1, b1);
  EXPECT_EQ(list->currentAudio(), b1);
  play(m2, b2);
  EXPECT_EQ(list->currentAudio(), b2);
  EXPECT_FALSE(m1->isPlaying());  // the first bubble was told to stop
  EXPECT_TRUE(m2->isPlaying());
  EXPECT_TRUE(list->routerEventWithName("JQAudioRecordEvent", ns::Value()));
  EXPECT_FALSE(list->currentAudio());
  EXPECT_FALSE(m2->isPlaying());
  play(m1, b1);
  list->audioPlayerDidFinishPlaying(true);
  EXPECT_FALSE(list->currentAudio());
  EXPECT_FALSE(m1->isPlaying());
}

TEST_F(JQIMChatViewTest, ScoreRowsAreMeasuredAgainOthersKeepTheirHeight) {
  auto text = at(0, "text");
  auto score = std::make_shared<JQIMMessage>();
  score->setType(JQIMMsgTypeScore);
  score->setTime(wireTime(10));
  list->reloadList(JQIMMessageList{text, score}, true);
  settle();
  auto& table = *list->tableView();
  EXPECT_EQ(list->heightForRowAtIndexPath(table, {0, 0}), 40);  // the time row
  const double textRow = JQIMChatViewCell::heightForRow(*text);
  EXPECT_EQ(list->heightForRowAtIndexPath(table, {0, 1}), textRow);
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), textRow);
  // The text keeps its measured row; the score follows its state on every request.
  text->setText(std::string("a much longer text that takes more than one line of the bubble, and then some more"));
  score->setExtValue("scoreStatus", ns::Value("1"));
  EXPECT_EQ(list->heightForRowAtIndexPath(table, {0, 1}), textRow);
  EXPECT_EQ(list->heightForRowAtIndexPath(table, {0, 2}), JQIMChatViewCell::heightForRow(*score));
  EXPECT_EQ(list->heightForRowAtIndexPath(table, {0, 9}), 40);
}

// A notice (a new friend's first line, type 12) shows its text centred, as a time row does,
// and still counts as a message of the list.
TEST_F(JQIMChatViewTest, ANoticeShowsItsTextAsALine) {
  auto notice = at(0, "我们已经是好友了，现在可以开始聊天了");
  notice->setType(JQIMMsgTypeNotice);
  list->reloadList(JQIMMessageList{notice, at(10, "你好")}, true);
  settle();
  auto& table = *list->tableView();
  ASSERT_EQ(list->dataSource().size(), 3u);
  EXPECT_TRUE(list->dataSource()[1].isNotice());
  auto cell = list->cellForRowAtIndexPath(table, {0, 1});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "我们已经是好友了，现在可以开始聊天了");
  EXPECT_EQ(list->heightForRowAtIndexPath(table, {0, 1}), 40);
  EXPECT_EQ(list->messageRowCount(), 2);
}

// The input bar's + panel open: a tap in the field brings the keyboard up at once (the bar
// above it, the panel gone); a tap on the messages sends the keyboard away again.
TEST_F(JQIMChatViewTest, ATapInTheFieldUnderThePanelTakesTheKeyboardATapOnTheListSendsItAway) {
  auto bar = list->toolBar();
  const double bottom = bar->convertRectToView(bar->bounds(), nullptr).maxY();
  driver().tap(bar->tool().get());
  driver().advance(0.3);
  ASSERT_EQ(bar->keyBoardType(), JQIMToolBar::kModeTools);
  driver().tap(bar->input().get());
  driver().advance(0.5);
  EXPECT_TRUE(bar->input()->isFirstResponder());
  EXPECT_EQ(bar->keyBoardType(), JQIMToolBar::kModeKeyboard);
  EXPECT_EQ(bar->activeBottomView(), nullptr);
  EXPECT_NEAR(bar->convertRectToView(bar->bounds(), nullptr).maxY(), bottom - 216, 1e-9);
  driver().tap(list->tableView().get());
  driver().advance(0.5);
  EXPECT_FALSE(bar->input()->isFirstResponder());
  EXPECT_NEAR(bar->convertRectToView(bar->bounds(), nullptr).maxY(), bottom, 1e-9);
}

TEST_F(JQIMChatViewTest, EventsItDoesNotKnowGoOnUp) {
  EXPECT_TRUE(JQIMRouterEvent(*list->tableView(), "JQIMSrvTemplOnclick", ns::Value("x")));
  EXPECT_TRUE(JQIMRouterEvent(*list->toolBar(), "JQIMSendLocationEvent"));
  EXPECT_EQ(host->names(), (std::vector<std::string>{"JQIMSrvTemplOnclick", "JQIMLocationClickEvent"}));
  EXPECT_TRUE(host->events[1].second.isNull());
}

}  // namespace
