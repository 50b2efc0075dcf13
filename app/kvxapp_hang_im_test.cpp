// The app's messaging servers hung (SIGSTOP: their sockets stay open, nothing answers) under
// the chat and the group information: a line is never shown sent before the server has it,
// the wait ends in words the user reads, and what is stored stays on the screen. The hangs are
// told at a rig's messaging deadline (kvxImRigDeadline); the lines' cases, which read the
// sending mark while the ping written after the line waits, at the app's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvxAppTestSupport_test.h"

namespace {

bool hangShows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The group information's line over what is stored.
constexpr const char* kHangGroupNotice = "服务器连接异常，显示的是已保存的群信息";
// 通讯录's.
constexpr const char* kHangContactsNotice = "服务器连接异常，显示的是已保存的联系人";

// The "全部群成员(n)" a dump shows ("" when none).
std::string hangMemberBar(const std::string& text) {
  const size_t at = text.find("全部群成员(");
  if (at == std::string::npos) return "";
  const size_t end = text.find(')', at);
  return end == std::string::npos ? "" : text.substr(at, end + 1 - at);
}

// The message centre by the router, on the first start (its disclaimer closed) or a later one.
std::vector<std::string> hangMessages(bool first) {
  std::vector<std::string> steps{"--msg", "5813"};
  if (first) steps = kvxWithSteps(steps, kvxDisclaimerClosed);
  return kvxWithSteps(steps, {"--wait-for", "投资顾问王明", "--wait-for", "今日早报：三大指数集体高开", "--wait-for",
                              "价值投资交流群"});
}
// Then the adviser's chat with his last stored answer.
std::vector<std::string> hangAdviserChat(bool first) {
  return kvxWithSteps(hangMessages(first), {"--tap", "@投资顾问王明", "--wait-for", "成交放量"});
}

// Writes the file the app waits for (--wait-file).
void hangSignal(const std::filesystem::path& file) { std::ofstream(file) << "go\n"; }

// The app started with `steps` (KVX_DEMO_RESTART=0: killed, the server stays down) at the
// rig's messaging deadline, its server `name` hung, woken, then killed, each step told to the
// script once done (stopped, woken, killed) and what the script writes after it (hungText,
// wokenText) waited for.
void hangWakeAndKill(kvxAppRun& app, const std::vector<std::string>& steps, const char* name,
                     const std::filesystem::path& ready, const std::filesystem::path& stopped,
                     const std::filesystem::path& hungText, const std::filesystem::path& woken,
                     const std::filesystem::path& wokenText, const std::filesystem::path& killed, int showWait) {
  ASSERT_TRUE(app.start(steps, kvxAppRunMode{.env = {"KVX_DEMO_RESTART=0", kvxImRigDeadline}}));
  ASSERT_TRUE(app.until([&] { return std::filesystem::exists(ready); }, 200)) << app.output();
  const pid_t server = kvxMarkedServer(app.mark(), name);
  ASSERT_GT(server, 0);
  {
    kvxStoppedProcess hung(server);
    ASSERT_TRUE(hung.stopped());
    hangSignal(stopped);
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(hungText); }, showWait)) << app.output();
    hung.wake();
    hangSignal(woken);
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(wokenText); }, showWait)) << app.output();
  }
  ::kill(server, SIGKILL);
  ASSERT_TRUE(kvxPollUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(server)); }, 30));
  hangSignal(killed);
  ASSERT_EQ(app.wait(150), 0) << app.output();
}

// A line typed while the messaging server is hung: no menu on it while it is sending (a sent
// line offers 删除 | 复制), then, once the unanswered ping ends the connection, the failure
// with 重发 and the chat's words; 消息中心's head says the connection failed. At the app's own
// deadline, as a user has it: the ping written after the line goes unanswered for 10 s.
TEST(kvxappHangIm, ALineSentIntoAHungServerShowsSendingThenFailedWithResend) {
  kvxAppRun app("kvxapp-hang-im-send");
  const auto ready = app.home() / "ready.txt", stopped = app.home() / "stopped";
  const auto sending = app.home() / "sending.txt", failed = app.home() / "failed.txt", list = app.home() / "list.txt";
  ASSERT_TRUE(app.start(kvxWithSteps(hangAdviserChat(true), {"--dump-text",  ready.string(),
                                                             "--wait-file",  stopped.string(),
                                                             "--tap",        "150,642",
                                                             "--type",       "hang long\n",
                                                             "--wait-for",   "hang long",
                                                             "--long-press", "@hang long",
                                                             "--screenshot", app.png("kvxapp-hang-im-sending"),
                                                             "--dump-text",  sending.string(),
                                                             "--wait-for",   "网络未连接，消息未发出，可长按消息重发",
                                                             "--screenshot", app.png("kvxapp-hang-im-failed"),
                                                             "--long-press", "@hang long",
                                                             "--wait-for",   "重发",
                                                             "--dump-text",  failed.string(),
                                                             "--tap",        "22,42",
                                                             "--wait-for",   "点击重新连接",
                                                             "--screenshot", app.png("kvxapp-hang-im-list"),
                                                             "--dump-text",  list.string()})));
  ASSERT_TRUE(app.until([&] { return std::filesystem::exists(ready); }, 200)) << app.output();
  const pid_t imsim = kvxMarkedServer(app.mark(), "imsim");
  ASSERT_GT(imsim, 0);
  kvxStoppedProcess hung(imsim);
  ASSERT_TRUE(hung.stopped());
  hangSignal(stopped);
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string whileSending = kvxAppRun::read(sending), afterwards = kvxAppRun::read(failed);
  EXPECT_TRUE(hangShows(whileSending, "hang long")) << whileSending;
  for (const char* item : {"复制", "删除", "重发"})
    EXPECT_FALSE(hangShows(whileSending, item)) << item << "\n" << whileSending;
  for (const char* item : {"删除", "重发"}) EXPECT_TRUE(hangShows(afterwards, item)) << item << "\n" << afterwards;
  EXPECT_FALSE(hangShows(afterwards, "复制")) << afterwards;
  const std::string head = kvxAppRun::read(list);
  EXPECT_TRUE(hangShows(head, "点击重新连接")) << head;
  EXPECT_TRUE(hangShows(app.output(), "The server did not answer a ping")) << app.output();
  std::error_code ec;
  const auto told = std::filesystem::last_write_time(app.png("kvxapp-hang-im-failed"), ec) -
                    std::filesystem::last_write_time(stopped, ec);
  std::printf("told failed %.1f s after the server stopped\n", std::chrono::duration<double>(told).count());
}

// A line typed while the server is hung and the app killed at once, as a phone ends an app:
// at the next start it is not shown sent: its long press offers 重发.
TEST(kvxappHangIm, ALineLeftUnacknowledgedWhenTheAppIsKilledIsFailedAfterTheRestart) {
  const std::string home = "kvxapp-hang-im-killed";
  {
    kvxAppRun app(home);
    const auto ready = app.home() / "ready.txt", stopped = app.home() / "stopped", typed = app.home() / "typed.txt";
    ASSERT_TRUE(app.start(
        kvxWithSteps(hangAdviserChat(true),
                     {"--dump-text", ready.string(), "--wait-file", stopped.string(), "--tap", "150,642", "--type",
                      "hang then killed\n", "--wait-for", "hang then killed", "--screenshot",
                      app.png("kvxapp-hang-im-before-kill"), "--dump-text", typed.string(), "--wait", "600"})));
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(ready); }, 200)) << app.output();
    kvxStoppedProcess hung(kvxMarkedServer(app.mark(), "imsim"));
    ASSERT_TRUE(hung.stopped());
    hangSignal(stopped);
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(typed); }, 60)) << app.output();
    app.kill(SIGKILL);
    EXPECT_EQ(app.wait(30), 128 + SIGKILL);
    hung.wake();
    EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 30));
  }
  kvxAppRun app(home);
  const auto after = app.home() / "after.txt";
  ASSERT_TRUE(app.start(
      // The chat opens on its newest lines: the one typed last.
      kvxWithSteps(hangMessages(false), {"--tap", "@投资顾问王明", "--wait-for", "hang then killed", "--long-press",
                                         "@hang then killed", "--wait-for", "重发", "--screenshot",
                                         app.png("kvxapp-hang-im-after-restart"), "--dump-text", after.string()})));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shown = kvxAppRun::read(after);
  for (const char* item : {"hang then killed", "删除", "重发"})
    EXPECT_TRUE(hangShows(shown, item)) << item << "\n" << shown;
  EXPECT_FALSE(hangShows(shown, "复制")) << shown;
}

// The group information with the messaging HTTP server hung, then killed: each time what is
// stored of the group shows, with the line that says the server is not reachable.
TEST(kvxappHangIm, GroupInformationWithTheHttpServerHungOrKilledShowsWhatIsStoredAndSaysSo) {
  kvxAppRun app("kvxapp-hang-im-group");
  const auto ready = app.home() / "ready.txt", stopped = app.home() / "stopped", hungText = app.home() / "hung.txt";
  const auto killed = app.home() / "killed", killedText = app.home() / "killed.txt";
  const auto upText = app.home() / "up.txt";
  const std::vector<std::string> intoGroupChat{"--tap", "@价值投资交流群", "--wait-for", "大家好，今天的成交量很大。"};
  std::vector<std::string> steps = kvxWithSteps(hangMessages(true), intoGroupChat);
  // Opened once with the server up: the store has the group's members from then on.
  steps = kvxWithSteps(steps, {"--tap",        "350,42",
                               "--wait-for",   "全部群成员(",
                               "--wait-for",   "群创建者",
                               "--wait-gone",  "全部群成员(0)",
                               "--dump-text",  upText.string(),
                               "--tap",        "22,42",
                               "--wait-for",   "大家好，今天的成交量很大。",
                               "--dump-text",  ready.string(),
                               "--wait-file",  stopped.string(),
                               "--tap",        "350,42",
                               "--wait-for",   kHangGroupNotice,
                               "--screenshot", app.png("kvxapp-hang-im-group-hung"),
                               "--dump-text",  hungText.string(),
                               "--tap",        "22,42",
                               "--wait-for",   "大家好，今天的成交量很大。",
                               "--wait-file",  killed.string(),
                               "--tap",        "350,42",
                               "--wait-for",   kHangGroupNotice,
                               "--screenshot", app.png("kvxapp-hang-im-group-killed"),
                               "--dump-text",  killedText.string()});
  // Killed, the server stays down: the app would start it again a second after it reaped it,
  // and a page opened after that would be answered.
  ASSERT_TRUE(app.start(steps, kvxAppRunMode{.env = {"KVX_DEMO_RESTART=0", kvxImRigDeadline}}));
  ASSERT_TRUE(app.until([&] { return std::filesystem::exists(ready); }, 200)) << app.output();
  const pid_t imhttp = kvxMarkedServer(app.mark(), "imhttp");
  ASSERT_GT(imhttp, 0);
  {
    kvxStoppedProcess hung(imhttp);
    ASSERT_TRUE(hung.stopped());
    hangSignal(stopped);
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(hungText); }, 60)) << app.output();
    ::kill(imhttp, SIGKILL);
  }
  ASSERT_TRUE(kvxPollUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(imhttp)); }, 30));
  hangSignal(killed);
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string up = kvxAppRun::read(upText);
  const std::string members = hangMemberBar(up);
  ASSERT_NE(members, "") << up;
  for (const auto& file : {hungText, killedText}) {
    const std::string shown = kvxAppRun::read(file);
    SCOPED_TRACE(file.filename().string());
    for (const std::string& part : {std::string(kHangGroupNotice), std::string("群创建者"), members})
      EXPECT_TRUE(hangShows(shown, part)) << part << "\n" << shown;
    EXPECT_FALSE(hangShows(shown, "0/0")) << shown;
  }
}

// 通讯录 with the messaging HTTP server hung, then woken, then killed for good, in a home that
// has the demo's friends: the stored friends show, with the line that says the server is
// not reachable; woken, the page asks again and the line goes.
TEST(kvxappHangIm, ContactsWithTheHttpServerHungOrKilledShowTheStoredFriendsAndSaySo) {
  kvxAppRun app("kvxapp-hang-im-contacts");
  const auto ready = app.home() / "ready.txt", stopped = app.home() / "stopped", hungText = app.home() / "hung.txt";
  const auto woken = app.home() / "woken", wokenText = app.home() / "woken.txt";
  const auto killed = app.home() / "killed", killedText = app.home() / "killed.txt";
  // Opened once with the server up: the store has the friends from then on.
  std::vector<std::string> steps =
      kvxWithSteps(hangMessages(true), {"--tap",        "290,42",
                                        "--wait-for",   "2位联系人",
                                        "--tap",        "30,42",
                                        "--wait-for",   "投资顾问王明",
                                        "--dump-text",  ready.string(),
                                        "--wait-file",  stopped.string(),
                                        "--tap",        "290,42",
                                        "--wait-for",   kHangContactsNotice,
                                        "--screenshot", app.png("kvxapp-hang-im-contacts-hung"),
                                        "--dump-text",  hungText.string(),
                                        "--wait-file",  woken.string(),
                                        "--wait-gone",  kHangContactsNotice,
                                        "--screenshot", app.png("kvxapp-hang-im-contacts-woken"),
                                        "--dump-text",  wokenText.string(),
                                        "--tap",        "30,42",
                                        "--wait-for",   "投资顾问王明",
                                        "--wait-file",  killed.string(),
                                        "--tap",        "290,42",
                                        "--wait-for",   kHangContactsNotice,
                                        "--screenshot", app.png("kvxapp-hang-im-contacts-killed"),
                                        "--dump-text",  killedText.string()});
  // Killed, the server stays down: the page is seen without it.
  hangWakeAndKill(app, steps, "imhttp", ready, stopped, hungText, woken, wokenText, killed, 60);
  if (HasFatalFailure()) return;
  for (const auto& file : {hungText, wokenText, killedText}) {
    const std::string shown = kvxAppRun::read(file);
    SCOPED_TRACE(file.filename().string());
    for (const char* part : {"张三(", "投资顾问王明(", "2位联系人"})
      EXPECT_TRUE(hangShows(shown, part)) << part << "\n" << shown;
    EXPECT_EQ(hangShows(shown, kHangContactsNotice), file != wokenText) << shown;
    EXPECT_FALSE(hangShows(shown, "暂无联系人")) << shown;
  }
}

}  // namespace

namespace {

// The demo friends' rows of a dump of 通讯录, each with its presence in words.
std::string hangAdviserRow(const std::string& text) {
  const size_t at = text.find("投资顾问王明(");
  if (at == std::string::npos) return "";
  const size_t end = text.find(')', at);
  return end == std::string::npos ? "" : text.substr(at, end + 1 - at);
}

}  // namespace

// 通讯录's stored friends while the messaging server hangs, after it woke, and once it was
// killed for good: a friend the server told online is shown offline while no connection tells
// his presence (the head says the server does not answer), online once connected again.
TEST(kvxappHangIm, StoredFriendsAreShownOnlineOnlyWhileTheMessagingServerAnswers) {
  kvxAppRun app("kvxapp-hang-im-presence");
  const auto ready = app.home() / "ready.txt", stopped = app.home() / "stopped", hungText = app.home() / "hung.txt";
  const auto woken = app.home() / "woken", wokenText = app.home() / "woken.txt";
  const auto killed = app.home() / "killed", killedText = app.home() / "killed.txt", upText = app.home() / "up.txt";
  std::vector<std::string> steps = kvxWithSteps(
      hangMessages(true),
      {"--tap", "290,42", "--wait-for", "投资顾问王明(在线)", "--dump-text", upText.string(), "--tap", "30,42",
       "--wait-for", "投资顾问王明", "--dump-text", ready.string(), "--wait-file", stopped.string(),
       // A line written makes the stream ask the server (its ping) at once.
       "--tap", "@投资顾问王明", "--wait-for", "成交放量", "--tap", "150,642", "--type", "anyone there\n", "--wait-for",
       "网络未连接，消息未发出，可长按消息重发", "--tap", "22,42", "--wait-for", "服务器操作超时断开，点击重新连接",
       "--tap", "290,42", "--wait-for", "投资顾问王明(离线)", "--screenshot", app.png("kvxapp-hang-im-presence-hung"),
       "--dump-text", hungText.string(), "--tap", "30,42", "--wait-file", woken.string(), "--tap",
       "@服务器操作超时断开，点击重新连接", "--wait-gone", "点击重新连接", "--tap", "290,42", "--wait-for",
       "投资顾问王明(在线)", "--screenshot", app.png("kvxapp-hang-im-presence-woken"), "--dump-text",
       wokenText.string(), "--tap", "30,42", "--wait-file", killed.string(), "--wait-for", "点击重新连接", "--tap",
       "290,42", "--wait-for", "投资顾问王明(离线)", "--screenshot", app.png("kvxapp-hang-im-presence-killed"),
       "--dump-text", killedText.string()});
  // Killed, the server stays down.
  hangWakeAndKill(app, steps, "imsim", ready, stopped, hungText, woken, wokenText, killed, 120);
  if (HasFatalFailure()) return;
  EXPECT_EQ(hangAdviserRow(kvxAppRun::read(upText)), "投资顾问王明(在线)") << kvxAppRun::read(upText);
  EXPECT_EQ(hangAdviserRow(kvxAppRun::read(hungText)), "投资顾问王明(离线)") << kvxAppRun::read(hungText);
  EXPECT_EQ(hangAdviserRow(kvxAppRun::read(wokenText)), "投资顾问王明(在线)") << kvxAppRun::read(wokenText);
  EXPECT_EQ(hangAdviserRow(kvxAppRun::read(killedText)), "投资顾问王明(离线)") << kvxAppRun::read(killedText);
  // Nobody (the service's account neither) shows online without a connection.
  for (const auto& file : {hungText, killedText})
    EXPECT_FALSE(hangShows(kvxAppRun::read(file), "(在线)")) << kvxAppRun::read(file);
}
