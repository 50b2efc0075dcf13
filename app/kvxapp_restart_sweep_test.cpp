// What a user sets by taps is there after the app is killed as a phone kills a backgrounded
// app (SIGKILL, nothing saved on the way out) and started again on the same home: one case a
// state, set in a first run, read back from the screen in the second. The watch list, the
// home's 定制, the black list, a saved login and K线设置 have routes of their own
// (kvxapp_test, kvxapp_window_test, kvxapp_contacts_test).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kvxAppTestSupport_test.h"

namespace {

bool restartShows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The messaging root opened by the router with every row in its place, on the first start
// (its disclaimer closed) or a later one.
std::vector<std::string> restartMessages(bool first) {
  std::vector<std::string> steps{"--msg", "5813"};
  if (first) steps = kvxWithSteps(steps, kvxDisclaimerClosed);
  return kvxWithSteps(steps, {"--wait-for", "投资顾问王明", "--wait-for", "今日早报：三大指数集体高开"});
}
// Then the adviser's chat, with his last stored answer.
std::vector<std::string> restartAdviserChat(bool first) {
  return kvxWithSteps(restartMessages(first),
                      {"--wait-for", "价值投资交流群", "--tap", "@投资顾问王明", "--wait-for", "成交放量"});
}

struct kvxRestartCase {
  const char* name;
  std::vector<std::string> set;   // the first run's taps (it is killed once they are done)
  std::vector<std::string> read;  // the second run's (a later start), to the screen that shows it
  std::vector<std::string> shown, notShown;
};

std::ostream& operator<<(std::ostream& o, const kvxRestartCase& c) { return o << c.name; }

const kvxRestartCase kRestartCases[] = {
    // A text typed in a chat and left unsent.
    {"chat-draft",
     kvxWithSteps(restartAdviserChat(true),
                  {"--tap", "150,642", "--type", "还没写完的问题", "--tap", "22,42", "--wait-for", "消息中心"}),
     restartAdviserChat(false),
     {"还没写完的问题"},
     {}},
    // The adviser's answer to a question: the server numbers its messages on from its last
    // run, so the greetings of the next start replace nothing.
    {"chat-answer",
     kvxWithSteps(restartAdviserChat(true),
                  {"--tap", "150,642", "--type", "重启前的提问", "--type", "\n", "--wait-for", "收到“重启前的提问”"}),
     kvxWithSteps(restartMessages(false),
                  {"--wait-for", "价值投资交流群", "--tap", "@投资顾问王明", "--wait-for", "收到“重启前的提问”"}),
     {"重启前的提问", "收到“重启前的提问”"},
     {}},
    // A group the user left (退出群组 in its information) stays left.
    {"group-left",
     kvxWithSteps(
         restartMessages(true),
         {"--wait-for", "价值投资交流群", "--tap",      "@价值投资交流群", "--wait-for",  "大家好，今天的成交量很大。",
          "--tap",      "350,42",         "--wait-for", "全部群成员(",     "--tap",       "350,42",
          "--wait-for", "退出群组",       "--tap",      "187,591",         "--wait-for",  "你确定要退出群",
          "--tap",      "255,375",        "--wait-for", "消息中心",        "--wait-gone", "价值投资交流群"}),
     // 通讯录's 群组, as the server lists the user's groups: the other one there, not this one.
     kvxWithSteps(restartMessages(false),
                  {"--tap", "290,42", "--wait-for", "位联系人", "--tap", "@群组", "--wait-for", "我的投资小组"}),
     {"我的投资小组", "新建群组"},
     {"价值投资交流群"}},
    // A service account no longer followed (its information's ●●●, 不再关注 twice) is not
    // among 通讯录's 公众号 again, nor counted.
    {"service-unfollowed",
     kvxWithSteps(restartMessages(true), {"--tap",      "290,42",
                                          "--wait-for", "位联系人",
                                          "--tap",      "@公众号",
                                          "--wait-for", "财富服务号",
                                          "--tap",      "@财富服务号",
                                          "--wait-for", "今日资讯",
                                          "--tap",      "25,@您好，欢迎关注财富服务号！点击下方菜单获取资讯与服务。",
                                          "--wait-for", "进入公众号",
                                          "--tap",      "350,42",
                                          "--wait-for", "不再关注",
                                          "--tap",      "@不再关注",
                                          "--wait-for", "后将不再收到其下发消息",
                                          "--tap",      "@不再关注",
                                          "--wait-for", "消息中心"}),
     kvxWithSteps(restartMessages(false),
                  {"--tap", "290,42", "--wait-for", "位联系人", "--tap", "@公众号", "--wait-for", "个公众号"}),
     {"财富资讯", "1个公众号"},
     {"财富服务号", "2个公众号"}},
};

class kvxappRestart : public ::testing::TestWithParam<kvxRestartCase> {};

TEST_P(kvxappRestart, WhatTheUserSetIsThereAfterTheAppIsKilled) {
  const kvxRestartCase& c = GetParam();
  const std::string home = std::string("kvxapp-restart-") + c.name;
  {
    kvxAppRun app(home);
    // Once the taps are done the app is left running, as a phone leaves it in the
    // background, until it is killed.
    const std::string done = (app.home() / "set.txt").string();
    ASSERT_TRUE(
        app.start(kvxWithSteps(c.set, {"--screenshot", app.png(std::string("kvxapp-restart-") + c.name + "-set"),
                                       "--dump-text", done, "--wait", "600"})));
    bool ended = false;
    kvxPollUntil([&] { return std::filesystem::exists(done) || (ended = app.wait(0) != -1); }, 200);
    ASSERT_FALSE(ended) << app.output();
    ASSERT_TRUE(std::filesystem::exists(done)) << app.output();
    app.kill(SIGKILL);
    EXPECT_EQ(app.wait(30), 128 + SIGKILL);
    // Its servers end with it.
    EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 30));
  }
  kvxAppRun app(home);
  const std::string after = (app.home() / "after.txt").string();
  ASSERT_TRUE(app.start(
      kvxWithSteps(c.read, {"--screenshot", app.png(std::string("kvxapp-restart-") + c.name), "--dump-text", after})));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shown = kvxAppRun::read(after);
  ASSERT_FALSE(shown.empty()) << app.output();
  for (const auto& s : c.shown) EXPECT_TRUE(restartShows(shown, s)) << s << " in\n" << shown;
  for (const auto& s : c.notShown) EXPECT_FALSE(restartShows(shown, s)) << s << " in\n" << shown;
}

INSTANTIATE_TEST_SUITE_P(States, kvxappRestart, ::testing::ValuesIn(kRestartCases),
                         [](const ::testing::TestParamInfo<kvxRestartCase>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace
