// kvxapp's contacts as a user meets them, headless against the demo servers it starts: a
// friend's card with its tags and the tags the user gives, friend requests accepted both
// ways (the friend then listed and answering in a chat), the black list, and a group's
// senders named on their bubbles. What the demo servers keep is read from their state in
// the demo folder, and each route ends on the screen it reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvxAppTestSupport_test.h"

namespace {

bool shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr auto with = kvxWithSteps;

// The disclaimer closed, 消息中心 from the home's envelope with every row in its place (the
// group's row from the room, the others' from the server's counts).
const std::vector<std::string> kConversations =
    with(kvxHomeShown, {"--tap", "22,42", "--wait-for", "价值投资交流群", "--wait-for", "投资顾问王明"});
// Then the adviser's chat (the fourth row), his head: 聊天设置.
const std::vector<std::string> kAdviserChatSettings = with(
    kConversations, {"--tap", "@投资顾问王明", "--wait-for", "成交放量", "--tap", "25,@成交放量，券商有行情，注意节奏。", "--wait-for", "聊天设置"});
// 聊天设置's header beside the head: the friend's card.
const std::vector<std::string> kOpenCard = {"--tap", "250,100", "--wait-for", "个人资料"};
// The disclaimer closed, 消息中心, then 通讯录 with the server's friends.
const std::vector<std::string> kContacts = with(kConversations, {"--tap", "290,42", "--wait-for", "位联系人"});

}  // namespace

// 聊天设置's header opens the adviser's card: his card rows, likes and the tags others gave.
// 贴标签 lists the catalogue; 保存 with nothing chosen is refused in the server's words; two
// tags given count on the card at once, and the server keeps them: the card opened again
// (a new request) shows them.
TEST(kvxappContacts, AFriendsCardShowsItsTagsAndTheTagsGivenAreKept) {
  kvxAppRun app("kvxapp-home-card-tags");
  const std::string card = (app.home() / "card.txt").string(), editor = (app.home() / "editor.txt").string(),
                    saved = (app.home() / "saved.txt").string(), again = (app.home() / "again.txt").string();
  std::vector<std::string> args = with(kAdviserChatSettings, kOpenCard);
  args = with(args, {"--wait-for", "专业(5)", "--screenshot", app.png("kvxapp-messaging-card"), "--dump-text", card,
                     // 贴标签; 保存 at once; then 专业 and 稳健 of the catalogue (稳健 adds a row
                     // above, which moves the catalogue down), 保存.
                     "--tap", "187,218", "--wait-for", "眼光独到", "--tap", "352,42", "--wait-for", "请选择要贴的标签",
                     "--screenshot", app.png("kvxapp-messaging-tags-none"), "--dump-text", editor, "--tap", "41,369",
                     "--tap", "185,369", "--screenshot", app.png("kvxapp-messaging-tags-chosen"), "--tap", "352,42",
                     "--wait-for", "专业(6)", "--screenshot", app.png("kvxapp-messaging-card-tagged"), "--dump-text",
                     saved, "--tap", "30,42", "--wait-for", "聊天设置"});
  args = with(args, kOpenCard);
  args = with(args, {"--wait-for", "专业(6)", "--dump-text", again});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shownCard = kvxAppRun::read(card), shownEditor = kvxAppRun::read(editor),
                    shownSaved = kvxAppRun::read(saved), shownAgain = kvxAppRun::read(again);
  for (const char* part : {"个人资料", "投资顾问王明", "36", "专业(5)", "耐心(3)", "回复及时", "贴标签", "营业部",
                           "深圳福田营业部", "执业证书编号", "发送消息", "拨打电话"})
    EXPECT_TRUE(shows(shownCard, part)) << part << "\n" << shownCard;
  for (const char* part : {"已有标签", "请选择要贴标签", "稳健", "靠谱", "请选择要贴的标签"})
    EXPECT_TRUE(shows(shownEditor, part)) << part << "\n" << shownEditor;
  for (const auto* shown : {&shownSaved, &shownAgain}) {
    EXPECT_TRUE(shows(*shown, "个人资料")) << *shown;
    EXPECT_TRUE(shows(*shown, "专业(6)")) << *shown;
    EXPECT_TRUE(shows(*shown, "稳健")) << *shown;
    EXPECT_FALSE(shows(*shown, "稳健(")) << *shown;
  }
  const std::string kept = kvxAppRun::read(app.home() / "imdemo" / "state.json");
  EXPECT_TRUE(shows(kept, "\"adviser01\": {\"3\": 1, \"1\": 1}") || shows(kept, "\"adviser01\": {\"1\": 1, \"3\": 1}"))
      << kept;
}

// 添加好友: a request to 李四 with a greeting; the demo's 李四 agrees, 通讯录 lists him at
// once, and he answers in a chat. After a restart the server still lists him.
TEST(kvxappContacts, ARequestTheDemoPeerAcceptsMakesAFriendToChatWith) {
  kvxAppRun app("kvxapp-home-friend-accepted");
  const std::string listed = (app.home() / "listed.txt").string(), chat = (app.home() / "chat.txt").string();
  std::vector<std::string> args =
      with(kContacts, {"--tap", "350,42", "--wait-for", "添加好友", "--tap", "187,86", "--type", "李\n", "--wait-for",
                       "李四", "--tap", "330,138", "--wait-for", "说点啥", "--type", "您好，我是演示用户", "--tap",
                       "255,375", "--wait-for", "申请发送成功", "--tap", "30,42", "--wait-for", "李四(", "--screenshot",
                       app.png("kvxapp-messaging-friend-listed"), "--dump-text", listed,
                       // 李四 is the first friend (by his name's letters).
                       "--tap", "187,375", "--wait-for", "返回", "--tap", "150,642", "--type", "你好\n", "--wait-for",
                       "很高兴成为好友", "--screenshot", app.png("kvxapp-messaging-friend-chat"), "--dump-text", chat});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shownListed = kvxAppRun::read(listed), shownChat = kvxAppRun::read(chat);
  EXPECT_TRUE(shows(shownListed, "3位联系人")) << shownListed;
  EXPECT_TRUE(shows(shownListed, "李四(")) << shownListed;
  EXPECT_TRUE(shows(shownChat, "李四")) << shownChat;
  EXPECT_TRUE(shows(shownChat, "你好，我是李四，很高兴成为好友，一起交流投资心得！")) << shownChat;
  EXPECT_TRUE(shows(kvxAppRun::read(app.home() / "imdemo" / "received.jsonl"), "\"to\": \"lisi@"))
      << kvxAppRun::read(app.home() / "imdemo" / "received.jsonl");

  // The same home again: the servers keep the friend.
  const std::string restarted = (app.home() / "restarted.txt").string();
  ASSERT_TRUE(app.start(with(kvxLaterStart(kContacts), {"--wait-for", "李四(", "--screenshot",
                                         app.png("kvxapp-messaging-friend-after-restart"), "--dump-text", restarted})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  EXPECT_TRUE(shows(kvxAppRun::read(restarted), "3位联系人")) << kvxAppRun::read(restarted);
}

// 申请与通知: both of the demo's requests accepted (同意, then 同意 in the question); 通讯录
// lists both, and after a restart the server neither asks again nor forgets them.
TEST(kvxappContacts, RequestsTheUserAcceptsMakeFriendsTheServerKeeps) {
  kvxAppRun app("kvxapp-home-requests-accepted");
  const std::string listed = (app.home() / "listed.txt").string(), requests = (app.home() / "requests.txt").string();
  // wangwu's request accepted, then lisi's the same way and his row gone. The list asks the
  // server for the friends as it appears and again when the server pushes a friend it took
  // the consent for.
  ASSERT_TRUE(app.start(with(with(kContacts, with({"--tap", "187,135"}, kvxWangwuAcceptedLisiAsked)),
                             {"--tap",        "120,370",
                              "--wait-gone",  "我是李四，想加您为好友",
                              "--tap",        "30,42",
                              "--wait-for",   "李四(",
                              "--wait-for",   "王五(",
                              "--screenshot", app.png("kvxapp-messaging-requests-accepted"),
                              "--dump-text",  listed})));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shownListed = kvxAppRun::read(listed);
  // The four friends' rows, each under his letter (the footer's count is below the screen).
  for (const char* part : {"李四(", "王五(", "张三(", "投资顾问王明("})
    EXPECT_TRUE(shows(shownListed, part)) << part << "\n" << shownListed;

  // 通讯录 by its rows: each friend under his letter, the count is below the screen.
  ASSERT_TRUE(app.start(with(
      kvxLaterStart(kConversations),
      {"--tap", "290,42", "--wait-for", "李四(", "--wait-for", "王五(", "--tap", "187,135", "--wait-for", "申请与通知",
       "--screenshot", app.png("kvxapp-messaging-requests-after-restart"), "--dump-text", requests})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shownRequests = kvxAppRun::read(requests);
  EXPECT_TRUE(shows(shownRequests, "申请与通知")) << shownRequests;
  EXPECT_FALSE(shows(shownRequests, "同意|拒绝")) << shownRequests;
}

// 资料设置's 加入黑名单 (聊天设置's ●●●) puts the adviser on the black list; 设置 (消息设置's
// 更多) lists him by name under 黑名单, his 移除 takes him off, and the list opened again stays
// empty.
TEST(kvxappContacts, TheBlackListIsReachedNamesTheFriendAndRemoves) {
  kvxAppRun app("kvxapp-home-black-list");
  const std::string listed = (app.home() / "listed.txt").string(), removed = (app.home() / "removed.txt").string(),
                    again = (app.home() / "again.txt").string();
  std::vector<std::string> args =
      with(kAdviserChatSettings,
           {"--tap", "350,42", "--wait-for", "加入黑名单", "--tap", "335,179", "--screenshot",
            app.png("kvxapp-messaging-black-listed"),
            // Back to 消息中心, then 消息设置, 更多 (设置), 黑名单.
            "--tap", "30,42", "--wait-for", "聊天设置", "--tap", "30,42", "--wait-for", "成交放量", "--tap", "30,42",
            "--wait-for", "消息中心", "--tap", "350,42", "--wait-for", "消息设置", "--tap", "350,42", "--wait-for",
            "意见反馈", "--screenshot", app.png("kvxapp-messaging-settings"), "--tap", "187,418", "--wait-for", "移除",
            "--screenshot", app.png("kvxapp-messaging-black-list"), "--dump-text", listed, "--tap", "330,86",
            "--screenshot", app.png("kvxapp-messaging-black-list-removed"), "--dump-text", removed, "--tap", "30,42",
            "--wait-for", "意见反馈", "--tap", "187,418", "--wait-for", "黑名单", "--dump-text", again});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shownListed = kvxAppRun::read(listed), shownRemoved = kvxAppRun::read(removed),
                    shownAgain = kvxAppRun::read(again);
  EXPECT_TRUE(shows(shownListed, "投资顾问王明")) << shownListed;
  EXPECT_FALSE(shows(shownListed, "adviser01")) << shownListed;
  for (const auto* shown : {&shownRemoved, &shownAgain}) {
    EXPECT_TRUE(shows(*shown, "黑名单")) << *shown;
    EXPECT_FALSE(shows(*shown, "投资顾问王明")) << *shown;
    EXPECT_FALSE(shows(*shown, "移除")) << *shown;
  }
}

// In the group's chat each of the others' messages has its sender's name above it, the
// adviser's live answer too.
TEST(kvxappContacts, GroupBubblesNameTheirSenders) {
  kvxAppRun app("kvxapp-home-group-names");
  const std::string history = (app.home() / "history.txt").string(), live = (app.home() / "live.txt").string();
  ASSERT_TRUE(app.start(with(kConversations, {"--tap", "187,143", "--wait-for", "大家好，今天的成交量很大。", "--screenshot",
                                              app.png("kvxapp-messaging-group-names"), "--dump-text", history, "--tap",
                                              "150,642", "--type", "明天怎么看\n", "--wait-for", "@演示用户",
                                              "--screenshot", app.png("kvxapp-messaging-group-answer"),
                                              "--dump-text", live})));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  // The texts one a line: a bubble's text comes before its sender's name (the view tree's
  // order), so each history text is followed by who sent it.
  const std::string shownHistory = kvxAppRun::read(history), shownLive = kvxAppRun::read(live);
  for (const char* pair : {"大家好，今天的成交量很大。\n张三\n", "量能配合，短线可以关注。\n投资顾问王明\n", "谢谢王老师！\n张三\n"})
    EXPECT_TRUE(shows(shownHistory, pair)) << pair << "\n" << shownHistory;
  EXPECT_TRUE(shows(shownLive, "明天怎么看")) << shownLive;
  const size_t answer = shownLive.find("@演示用户");
  ASSERT_NE(answer, std::string::npos) << shownLive;
  const size_t next = shownLive.find('\n', answer) + 1;
  EXPECT_EQ(shownLive.substr(next, shownLive.find('\n', next) - next), "投资顾问王明") << shownLive;
}
