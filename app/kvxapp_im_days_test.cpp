// Messaging over several days on one home, the app killed (SIGKILL) between them as a phone
// kills it: what the user set and read on one day is there on the next, though the demo
// servers give their stored history again at every start (with the times of that start).
// Each day's run is read back from the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvxAppTestSupport_test.h"

namespace {

bool daysShows(const std::string& shown, const std::string& part) { return shown.find(part) != std::string::npos; }

// One day: the app started at that moment with the steps, left running once they are done
// (as a phone leaves it), then killed. The screen's texts at the end.
std::string daysRun(const std::string& home, const char* clock, const std::vector<std::string>& steps,
                    const std::string& shot) {
  kvxAppRunMode mode;
  mode.env.push_back(std::string("KVX_CLOCK=") + clock);
  kvxAppRun app(home);
  const std::string done = (app.home() / (shot + ".txt")).string();
  std::filesystem::remove(done);
  EXPECT_TRUE(
      app.start(kvxWithSteps(steps, {"--screenshot", app.png(shot), "--dump-text", done, "--wait", "600"}), mode));
  bool ended = false;
  kvxPollUntil([&] { return std::filesystem::exists(done) || (ended = app.wait(0) != -1); }, 240);
  EXPECT_FALSE(ended) << app.output();
  EXPECT_TRUE(std::filesystem::exists(done)) << app.output();
  if (ended) return kvxAppRun::read(done);
  app.kill(SIGKILL);
  EXPECT_EQ(app.wait(30), 128 + SIGKILL);
  EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 30));
  return kvxAppRun::read(done);
}

// The messaging root by its router message, once its rows are there; the adviser's row by the
// name it shows.
std::vector<std::string> daysMessages(bool first, const std::string& adviser) {
  std::vector<std::string> steps{"--msg", "5813"};
  if (first) steps = kvxWithSteps(steps, kvxDisclaimerClosed);
  return kvxWithSteps(
      steps, {"--wait-for", adviser, "--wait-for", "今日早报：三大指数集体高开", "--wait-for", "价值投资交流群"});
}

// The adviser's 聊天设置 (his picture on his answer), 资料设置, 设置备注.
const std::vector<std::string> kDaysRemarkEditor{"--tap",      "25,@成交放量，券商有行情，注意节奏。",
                                                 "--wait-for", "聊天设置",
                                                 "--tap",      "345,42",
                                                 "--wait-for", "设置备注",
                                                 "--tap",      "187,100",
                                                 "--wait-for", "完成"};

// From the remark editor back to the list, a screen at a time.
const std::vector<std::string> kDaysEditorToList{
    "--wait-for", "加入黑名单", "--tap",       "22,42",    "--wait-gone", "加入黑名单", "--wait-for", "聊天设置",
    "--tap",      "22,42",      "--wait-gone", "聊天设置", "--tap",       "22,42",      "--wait-for", "消息中心"};

// Monday: a remark for the adviser typed into the editor's empty field; a draft left in the
// group's chat. Tuesday: the remark names him in the list, above his bubble in the group
// and as its owner; the draft is there; his chat and the group's are read. Wednesday: the
// chats read stay read (the others keep their badges), and the editor starts with the remark.
TEST(kvxappImDays, RemarkDraftAndReadBadgesHoldFromDayToDay) {
  const std::string home = "kvxapp-im-days-remark";
  const std::string monday = daysRun(
      home, "2026-12-28T10:30",
      kvxWithSteps(
          kvxWithSteps(daysMessages(true, "投资顾问王明"),
                       {"--tap", "@投资顾问王明", "--wait-for", "成交放量，券商有行情，注意节奏。"}),
          kvxWithSteps(kDaysRemarkEditor,
                       kvxWithSteps(kvxWithSteps({"--type", "LaoWang", "--tap", "352,42", "--wait-gone", "完成"},
                                                 kDaysEditorToList),
                                    {"--tap", "@价值投资交流群", "--wait-for", "量能配合", "--tap", "150,642", "--type",
                                     "群里没写完的话", "--tap", "22,42", "--wait-for", "消息中心"}))),
      "kvxapp-im-days-monday");
  EXPECT_TRUE(daysShows(monday, "LaoWang")) << monday;
  EXPECT_FALSE(daysShows(monday, "投资顾问王明LaoWang")) << monday;

  const std::string tuesday =
      daysRun(home, "2026-12-29T09:00",
              kvxWithSteps(daysMessages(false, "LaoWang"), {"--tap",       "@价值投资交流群",
                                                            "--wait-for",  "量能配合",
                                                            "--wait-for",  "群里没写完的话",
                                                            "--wait-for",  "LaoWang",
                                                            "--tap",       "350,42",
                                                            "--wait-for",  "群创建者",
                                                            "--wait-for",  "LaoWang",
                                                            "--tap",       "22,42",
                                                            "--wait-for",  "群里没写完的话",
                                                            "--tap",       "22,42",
                                                            "--wait-for",  "消息中心",
                                                            "--tap",       "@LaoWang",
                                                            "--wait-for",  "成交放量，券商有行情，注意节奏。",
                                                            "--tap",       "22,42",
                                                            "--wait-for",  "消息中心",
                                                            "--wait-gone", "投资顾问王明"}),
              "kvxapp-im-days-tuesday");
  EXPECT_EQ(kvxConversationBadge(tuesday, "LaoWang"), "") << tuesday;
  EXPECT_EQ(kvxConversationBadge(tuesday, "价值投资交流群"), "") << tuesday;

  // The list is read once it showed again after the editor: the loads of the conversations
  // that its first showing asked for were answered meanwhile.
  const std::string editorText = (kvx::testing::appHome() / home / "editor.txt").string();
  const std::string list = daysRun(
      home, "2026-12-30T14:00",
      kvxWithSteps(kvxWithSteps(daysMessages(false, "LaoWang"),
                                {"--tap", "@LaoWang", "--wait-for", "成交放量，券商有行情，注意节奏。"}),
                   kvxWithSteps(kDaysRemarkEditor,
                                kvxWithSteps({"--dump-text", editorText, "--tap", "22,42", "--wait-gone", "完成"},
                                             kvxWithSteps(kDaysEditorToList, {"--wait-for", "财富资讯"})))),
      "kvxapp-im-days-wednesday");
  const std::string editor = kvxAppRun::read(editorText);
  EXPECT_TRUE(daysShows(editor, "LaoWang\n")) << editor;
  EXPECT_FALSE(daysShows(editor, "投资顾问王明")) << editor;
  EXPECT_EQ(kvxConversationBadge(list, "LaoWang"), "") << list;
  EXPECT_EQ(kvxConversationBadge(list, "价值投资交流群"), "") << list;
  EXPECT_EQ(kvxConversationBadge(list, "在线客服"), "1") << list;
  EXPECT_EQ(kvxConversationBadge(list, "财富资讯"), "2") << list;
  EXPECT_FALSE(daysShows(list, "投资顾问王明")) << list;
}

// A group left (its information's 退出群组) is not among 群组 at later starts, also while the
// messaging server cannot be reached and the stored groups are all there is.
TEST(kvxappImDays, AGroupLeftStaysLeftWithoutTheServer) {
  const std::string home = "kvxapp-im-days-left";
  daysRun(home, "2026-12-28T10:30",
          kvxWithSteps(daysMessages(true, "投资顾问王明"),
                       {"--tap",       "@价值投资交流群", "--wait-for", "大家好，今天的成交量很大。",
                        "--tap",       "350,42",          "--wait-for", "全部群成员(",
                        "--tap",       "350,42",          "--wait-for", "退出群组",
                        "--tap",       "187,591",         "--wait-for", "你确定要退出群",
                        "--tap",       "255,375",         "--wait-for", "消息中心",
                        "--wait-gone", "价值投资交流群"}),
          "kvxapp-im-days-left-monday");
  const std::string away =
      daysRun(home, "2026-12-29T09:00",
              {"--im-server", "127.0.0.1:1", "--msg", "5813", "--wait-for", "消息中心", "--tap", "290,42", "--wait-for",
               "通讯录", "--tap", "@群组", "--wait-for", "添加公开群", "--wait-for", "我的投资小组"},
              "kvxapp-im-days-left-away");
  EXPECT_TRUE(daysShows(away, "我的投资小组")) << away;
  EXPECT_FALSE(daysShows(away, "价值投资交流群")) << away;
}

}  // namespace
