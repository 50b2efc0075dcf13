// What a user sends and reads in a chat with the adviser, headless against the messaging demo
// servers the app starts: a read chat loses its unread count in the list, on 行情's logo
// and after a restart; album pictures and a held microphone go out, reach the servers
// (the message and the uploaded file), come back as bubbles after a restart, and open the
// image browser or play; the long-press menu copies, pastes and deletes; the black skin
// is ticked at once and darkens the list and the chat; a live message gets its time row; a
// swiped conversation row shows its 删除 on top, comes back or goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "dispatch/Clock.h"
#include "graphics/Image.h"
#include "kvxAppTestSupport_test.h"

namespace {

// Into the adviser's chat: the disclaimer, 行情, its logo (the conversation list), the
// adviser's row by its name (the rows' order follows what the servers delivered first), once
// the group's row (from the room) is there too; the chat once it has taken the list's place.
std::vector<std::string> intoAdviserChat(const std::vector<std::string>& first = {}) {
  return kvxWithSteps(kvxWithSteps(kvxHomeShown, first),
                      {"--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "32,42", "--wait-for", "价值投资交流群",
                       "--tap", "@投资顾问王明", "--wait-gone", "消息中心"});
}
// The tools (+), 照片, the first picture's tick, 预览 and the preview's 发送, until the
// adviser's answer. After the tick the album's 预览 is waited for again, so the tick's effects
// settle before 预览 is tapped.
const std::vector<std::string> kSendFirstAlbumPicture = {
    "--tap",      "351,641", "--wait-for", "照片",       "--tap",      "48,483",      "--wait-for",
    "预览",       "--tap",   "72,86",      "--wait-for", "预览",       "--tap",       "35,645",
    "--wait-for", "1/1",     "--tap",      "330,645",    "--wait-for", "收到“[图片]”"};

std::vector<std::string> chatLines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    out.push_back(line);
    line.clear();
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

bool chatHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A conversation row's unread count as the list shows it (name, preview, time, count), ""
// when it shows none.
std::string unreadOf(const std::string& listText, const std::string& name) {
  const auto lines = chatLines(listText);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != name) continue;
    if (i + 3 < lines.size() && !lines[i + 3].empty() &&
        lines[i + 3].find_first_not_of("0123456789") == std::string::npos)
      return lines[i + 3];
    return "";
  }
  return "<no row>";
}

// The lines of what the demo messaging server received from the client.
std::vector<std::string> receivedMessages(const kvxAppRun& app) {
  return chatLines(kvxAppRun::read(app.home() / "imdemo" / "received.jsonl"));
}

// The uploads the demo file server kept, with that extension.
std::vector<std::string> uploads(const kvxAppRun& app, const std::string& extension) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(app.home() / "imdemo" / "uploads", ec))
    if (e.path().extension() == extension) out.push_back(kvxAppRun::read(e.path()));
  return out;
}

TEST(kvxappChat, AReadChatLosesItsBadgeInTheListOnTheLogoAndAfterARestart) {
  const std::string home = "kvxapp-chat-read";
  {
    kvxAppRun app(home);
    const auto after = (app.home() / "after.txt").string(), quotes = (app.home() / "quotes.txt").string();
    // Before the list was ever opened, 我的's logo (no other figure on that page) counts
    // every unread message, the group's too.
    const auto mine = (app.home() / "mine.txt").string();
    std::vector<std::string> args =
        intoAdviserChat({"--tap", "279,645", "--wait-for", "银证转账", "--wait-for", "7", "--dump-text", mine});
    // Back to the list, then back to 行情.
    args.insert(args.end(), {"--tap", "22,42", "--wait-for", "消息中心", "--screenshot",
                             app.png("kvxapp-chat-read-list"), "--dump-text", after, "--tap", "22,42", "--wait-for",
                             "涨幅榜", "--screenshot", app.png("kvxapp-chat-read-quotes"), "--dump-text", quotes});
    ASSERT_TRUE(app.start(args));
    ASSERT_EQ(app.wait(150), 0) << app.output();
    EXPECT_TRUE(chatHas(kvxAppRun::read(mine), "\n7\n")) << kvxAppRun::read(mine);
    const std::string list = kvxAppRun::read(after);
    EXPECT_EQ(unreadOf(list, "投资顾问王明"), "") << list;
    // The other conversations keep theirs.
    EXPECT_EQ(unreadOf(list, "在线客服"), "1") << list;
    EXPECT_EQ(unreadOf(list, "财富资讯"), "2") << list;
    EXPECT_EQ(unreadOf(list, "价值投资交流群"), "3") << list;
    // 行情's logo carries the unread total that is left.
    const std::string shownQuotes = kvxAppRun::read(quotes);
    EXPECT_TRUE(chatHas(shownQuotes, "涨幅榜")) << shownQuotes;
    EXPECT_TRUE(chatHas(shownQuotes, "\n6\n")) << shownQuotes;
  }
  {
    // Started again on the same phone: the server brings nothing new, the counts are the stored ones.
    kvxAppRun app(home);
    const auto list = (app.home() / "again.txt").string();
    ASSERT_TRUE(app.start({"--wait-for", "龙虎榜", "--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "32,42",
                           "--wait-for", "价值投资交流群", "--wait-for", "投资顾问王明", "--wait-for", "在线客服",
                           "--screenshot", app.png("kvxapp-chat-read-again"), "--dump-text", list}));
    ASSERT_EQ(app.wait(150), 0) << app.output();
    const std::string shown = kvxAppRun::read(list);
    EXPECT_EQ(unreadOf(shown, "投资顾问王明"), "") << shown;
    EXPECT_EQ(unreadOf(shown, "在线客服"), "1") << shown;
    EXPECT_EQ(unreadOf(shown, "价值投资交流群"), "3") << shown;
  }
}

// The adviser's answer shows in the open chat and the app is quit there: the chat was read,
// no count at the next start.
TEST(kvxappChat, AnAnswerReadInTheOpenChatIsNotUnreadAfterTheAppIsQuitThere) {
  const std::string home = "kvxapp-chat-ends-in-chat";
  {
    kvxAppRun app(home);
    ASSERT_TRUE(app.start(
        kvxWithSteps(intoAdviserChat(), {"--tap", "150,642", "--type", "停在这里\n", "--wait-for", "收到“停在这里”",
                                         "--screenshot", app.png("kvxapp-chat-ends-in-chat")})));
    ASSERT_EQ(app.wait(150), 0) << app.output();
  }
  kvxAppRun app(home);
  const auto list = (app.home() / "again.txt").string();
  ASSERT_TRUE(app.start({"--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "32,42", "--wait-for", "收到“停在这里”",
                         "--wait-for", "在线客服", "--screenshot", app.png("kvxapp-chat-ends-in-chat-again"),
                         "--dump-text", list}));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shown = kvxAppRun::read(list);
  EXPECT_EQ(unreadOf(shown, "投资顾问王明"), "") << shown;
  EXPECT_EQ(unreadOf(shown, "在线客服"), "1") << shown;
}

TEST(kvxappChat, AnAlbumPictureGoesOutIsUploadedAndOpensTheImageBrowser) {
  const std::string home = "kvxapp-chat-picture";
  {
    kvxAppRun app(home);
    const auto chat = (app.home() / "chat.txt").string();
    std::vector<std::string> args = intoAdviserChat();
    args.insert(args.end(), kSendFirstAlbumPicture.begin(), kSendFirstAlbumPicture.end());
    // The picture's bubble (above the adviser's answer) opens the image browser.
    args.insert(args.end(), {"--screenshot", app.png("kvxapp-chat-picture-sent"), "--dump-text", chat, "--tap",
                             "240,404", "--screenshot", app.png("kvxapp-chat-picture-browser")});
    ASSERT_TRUE(app.start(args));
    ASSERT_EQ(app.wait(150), 0) << app.output();
    EXPECT_TRUE(chatHas(kvxAppRun::read(chat), "收到“[图片]”")) << kvxAppRun::read(chat);
    // The server got an image message whose file the file server received as a JPEG.
    size_t pictures = 0;
    for (const auto& m : receivedMessages(app))
      if (chatHas(m, "\"type\": \"img\"") && chatHas(m, "adviser01")) ++pictures;
    EXPECT_EQ(pictures, 1u);
    const auto files = uploads(app, ".img");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(chatHas(files[0], "JFIF"));
    // The browser covers the screen in black around the picture.
    auto shot = cg::Image::fromFile(app.png("kvxapp-chat-picture-browser"));
    ASSERT_TRUE(shot);
    const int w = shot->pixelWidth(), h = shot->pixelHeight();
    for (int y : {h / 10, h * 9 / 10}) {
      const auto p = shot->pixelAt(w / 2, y);
      EXPECT_LT(p.r + p.g + p.b, 60) << y;
    }
    const auto middle = shot->pixelAt(w / 2, h / 2);
    EXPECT_GT(middle.r + middle.g + middle.b, 150);
  }
  {
    // Stored: the chat opened again after a restart has the picture's bubble and the answer.
    kvxAppRun app(home);
    const auto chat = (app.home() / "again.txt").string();
    std::vector<std::string> args = kvxLaterStart(intoAdviserChat());
    args.insert(args.end(), {"--screenshot", app.png("kvxapp-chat-picture-again"), "--dump-text", chat, "--tap",
                             "240,404", "--screenshot", app.png("kvxapp-chat-picture-again-browser")});
    ASSERT_TRUE(app.start(args));
    ASSERT_EQ(app.wait(150), 0) << app.output();
    EXPECT_TRUE(chatHas(kvxAppRun::read(chat), "收到“[图片]”")) << kvxAppRun::read(chat);
  }
}

TEST(kvxappChat, AHeldMicrophoneSendsAVoiceOfThatLengthAndATapIsTooShort) {
  kvxAppRun app("kvxapp-chat-voice");
  const auto sent = (app.home() / "sent.txt").string(), shortHold = (app.home() / "short.txt").string();
  std::vector<std::string> args = intoAdviserChat();
  // The voice key, the microphone held 2.5 s; a press of 0.3 s; then a tap on the new bubble
  // plays it (the panel goes), to its end: the voice's 2 s play on the wall clock.
  args.insert(args.end(), {"--tap",        "24,641",
                           "--wait-for",   "按住 说话",
                           "--long-press", "187,557,2.5",
                           "--wait-for",   "收到“[语音]”",
                           "--screenshot", app.png("kvxapp-chat-voice-sent"),
                           "--dump-text",  sent,
                           "--long-press", "187,557,0.3",
                           "--wait-for",   "录音时间太短",
                           "--screenshot", app.png("kvxapp-chat-voice-short"),
                           "--dump-text",  shortHold,
                           "--tap",        "277,225",
                           "--screenshot", app.png("kvxapp-chat-voice-playing"),
                           "--wait",       "2.5",
                           "--screenshot", app.png("kvxapp-chat-voice-played")});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shown = kvxAppRun::read(sent);
  EXPECT_TRUE(chatHas(shown, "2''")) << shown;
  EXPECT_TRUE(chatHas(shown, "收到“[语音]”")) << shown;
  EXPECT_TRUE(chatHas(kvxAppRun::read(shortHold), "录音时间太短")) << kvxAppRun::read(shortHold);
  // One voice reached the server (the short press sent nothing), its file an MPEG-4 audio file.
  size_t voices = 0;
  for (const auto& m : receivedMessages(app))
    if (chatHas(m, "\"type\": \"audio\"")) {
      ++voices;
      EXPECT_TRUE(chatHas(m, "\"length\": 2")) << m;
    }
  EXPECT_EQ(voices, 1u);
  const auto files = uploads(app, ".audio");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(chatHas(files[0], "ftypM4A "));
}

TEST(kvxappChat, TheLongPressMenuCopiesIntoTheInputAndDeletesForGood) {
  const std::string home = "kvxapp-chat-menu";
  const std::string adviserText = "成交放量，券商有行情，注意节奏。", ownText = "好的，谢谢王老师！";
  {
    kvxAppRun app(home);
    const auto menu = (app.home() / "menu.txt").string(), after = (app.home() / "after.txt").string();
    std::vector<std::string> args = intoAdviserChat();
    // The adviser's first text: its menu, 复制; the own text: its menu, 删除; the input, a paste.
    args.insert(args.end(), {"--long-press",
                             "@成交放量，券商有行情，注意节奏。",
                             "--wait-for",
                             "复制",
                             "--screenshot",
                             app.png("kvxapp-chat-menu"),
                             "--dump-text",
                             menu,
                             "--tap",
                             "@复制",
                             "--long-press",
                             "@好的，谢谢王老师！",
                             "--tap",
                             "@删除",
                             "--wait-gone",
                             "好的，谢谢王老师！",
                             "--tap",
                             "150,642",
                             "--paste",
                             "--screenshot",
                             app.png("kvxapp-chat-menu-pasted"),
                             "--type",
                             "\n",
                             "--wait-for",
                             "收到“成交放量，券商有行情，注意节奏。”",
                             "--screenshot",
                             app.png("kvxapp-chat-menu-sent"),
                             "--dump-text",
                             after});
    ASSERT_TRUE(app.start(args));
    ASSERT_EQ(app.wait(150), 0) << app.output();
    const std::string shownMenu = kvxAppRun::read(menu);
    EXPECT_TRUE(chatHas(shownMenu, "删除\n复制\n")) << shownMenu;
    // The pasted text went out as the user's own message, the adviser answers it; the own
    // text is gone.
    const std::string shown = kvxAppRun::read(after);
    EXPECT_TRUE(chatHas(shown, "收到“" + adviserText + "”")) << shown;
    EXPECT_FALSE(chatHas(shown, ownText)) << shown;
    size_t copies = 0;
    for (const auto& m : receivedMessages(app))
      if (chatHas(m, "\"type\": \"txt\"") && chatHas(m, adviserText)) ++copies;
    EXPECT_EQ(copies, 1u);
  }
  {
    kvxAppRun app(home);
    const auto chat = (app.home() / "again.txt").string();
    std::vector<std::string> args = kvxLaterStart(intoAdviserChat());
    args.insert(args.end(), {"--screenshot", app.png("kvxapp-chat-menu-again"), "--dump-text", chat});
    ASSERT_TRUE(app.start(args));
    ASSERT_EQ(app.wait(150), 0) << app.output();
    const std::string shown = kvxAppRun::read(chat);
    EXPECT_TRUE(chatHas(shown, adviserText)) << shown;
    EXPECT_FALSE(chatHas(shown, ownText)) << "deleted for good\n" << shown;
  }
}

// Into the conversation list: the disclaimer, 行情, its logo, until the rows are there.
const std::vector<std::string> kIntoList =
    kvxWithSteps(kvxHomeShown, {"--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "32,42", "--wait-for", "在线客服",
                                "--wait-for", "价值投资交流群", "--wait-for", "投资顾问王明", "--wait-for", "财富资讯",
                                "--wait-for", "财富服务号"});
// From the list: 设置, 更多 (the settings), 切换皮肤.
const std::vector<std::string> kListToSkins = {"--tap", "352,42",  "--wait-for", "消息提醒设置",
                                               "--tap", "345,42",  "--wait-for", "切换皮肤",
                                               "--tap", "187,248", "--wait-for", "黑色主题"};
// Each screen on the way back by a text only it shows.
const std::vector<std::string> kSkinsToList = {"--tap", "22,42", "--wait-for", "消息通知",
                                               "--tap", "22,42", "--wait-for", "消息提醒设置",
                                               "--tap", "22,42", "--wait-for", "消息中心"};

// The share of a screenshot's pixels that are dark.
double darkShare(const std::string& png) {
  auto shot = cg::Image::fromFile(png);
  if (!shot) return -1;
  size_t dark = 0, all = 0;
  for (int y = 0; y < shot->pixelHeight(); y += 3)
    for (int x = 0; x < shot->pixelWidth(); x += 3, ++all)
      if (const auto p = shot->pixelAt(x, y); p.r + p.g + p.b < 200) ++dark;
  return all ? static_cast<double>(dark) / static_cast<double>(all) : 0;
}

// Whether the skin row (0 blue, 1 black) shows its tick at its right end.
bool skinTicked(const std::string& png, int row) {
  auto shot = cg::Image::fromFile(png);
  if (!shot) return false;
  const double k = shot->pixelWidth() / 375.0;
  const int top = static_cast<int>((74 + 55 * row + 12) * k), bottom = static_cast<int>((74 + 55 * row + 43) * k);
  for (int y = top; y < bottom; ++y)
    for (int x = static_cast<int>(335 * k); x < static_cast<int>(370 * k); ++x)
      if (const auto p = shot->pixelAt(x, y); p.b > 180 && p.r < 120) return true;
  return false;
}

TEST(kvxappChat, TheBlackSkinIsTickedAtOnceDarkensTheListAndTheChatAndTheBlueComesBack) {
  kvxAppRun app("kvxapp-chat-skin");
  const std::string skin = app.png("kvxapp-chat-skin-black"), list = app.png("kvxapp-chat-skin-black-list"),
                    chat = app.png("kvxapp-chat-skin-black-chat"), again = app.png("kvxapp-chat-skin-again"),
                    blue = app.png("kvxapp-chat-skin-blue-list");
  std::vector<std::string> args = kIntoList;
  args.insert(args.end(), kListToSkins.begin(), kListToSkins.end());
  // 黑色主题; back to the list; the adviser's chat; back, and the skins again; 蓝色主题.
  args.insert(args.end(), {"--tap", "187,156", "--screenshot", skin});
  args.insert(args.end(), kSkinsToList.begin(), kSkinsToList.end());
  args.insert(args.end(), {"--screenshot", list, "--tap", "@投资顾问王明", "--wait-for", "成交放量", "--screenshot",
                           chat, "--tap", "22,42", "--wait-for", "消息中心"});
  args.insert(args.end(), kListToSkins.begin(), kListToSkins.end());
  // 蓝色主题's row waited for again, so its tap's effects settle before the way back.
  args.insert(args.end(), {"--screenshot", again, "--tap", "187,101", "--wait-for", "蓝色主题"});
  args.insert(args.end(), kSkinsToList.begin(), kSkinsToList.end());
  args.insert(args.end(), {"--screenshot", blue});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  EXPECT_TRUE(skinTicked(skin, 1));
  EXPECT_FALSE(skinTicked(skin, 0));
  EXPECT_GT(darkShare(skin), 0.5);
  EXPECT_GT(darkShare(list), 0.5);
  EXPECT_GT(darkShare(chat), 0.5);
  // Kept when the screen is opened again.
  EXPECT_TRUE(skinTicked(again, 1));
  EXPECT_FALSE(skinTicked(again, 0));
  EXPECT_LT(darkShare(blue), 0.1);
}

// The share of a screenshot's pixels under the title bar that are light (white rows, a
// light strip); light texts on dark rows stay far below a twentieth.
double lightShare(const std::string& png) {
  auto shot = cg::Image::fromFile(png);
  if (!shot) return -1;
  size_t light = 0, all = 0;
  const int top = static_cast<int>(64 * shot->pixelWidth() / 375.0);
  for (int y = top; y < shot->pixelHeight(); y += 3)
    for (int x = 0; x < shot->pixelWidth(); x += 3, ++all)
      if (const auto p = shot->pixelAt(x, y); p.r + p.g + p.b > 600) ++light;
  return all ? static_cast<double>(light) / static_cast<double>(all) : 0;
}

// Under the black skin the messaging screens' rows, strips and lists are dark, their texts
// light: the settings, the account's details, the notifications, the reminder settings, the
// message search, the contacts, 添加好友 and its search's result, the chat rooms, the service
// accounts, their search and an account.
TEST(kvxappChat, UnderTheBlackSkinTheListsAndSettingsAreDarkWithLightTexts) {
  kvxAppRun app("kvxapp-chat-skin-screens");
  struct Shot {
    const char* name;
    std::vector<std::string> steps;  // from the screen before, until this one shows
  };
  const std::vector<Shot> shots{
      {"settings", {"--tap", "22,42", "--wait-for", "消息通知"}},
      {"account-detail", {"--tap", "@个人信息", "--wait-for", "昵称"}},
      {"notifications",
       {"--tap", "@<", "--wait-for", "意见反馈", "--tap", "@消息通知", "--wait-for", "夜间防骚扰模式"}},
      {"remind", {"--tap", "@<", "--wait-for", "意见反馈", "--tap", "22,42", "--wait-for", "消息提醒设置"}},
      {"search",
       {"--tap", "22,42", "--wait-for", "消息中心", "--tap", "187,86", "--type", "王", "--wait-for",
        "王老师好，最近券商股怎么看？"}},
      {"contacts",
       {"--tap", "@取消", "--wait-gone", "王老师好，最近券商股怎么看？", "--tap", "290,42", "--wait-for", "位联系人"}},
      {"add-friend", {"--tap", "350,42", "--wait-for", "手机联系人"}},
      {"add-friend-found", {"--tap", "187,86", "--type", "李\n", "--wait-for", "李四", "--wait-gone", "正在搜索"}},
      {"rooms", {"--tap", "@返回", "--wait-for", "位联系人", "--tap", "@聊天室列表", "--wait-for", "收评夜话"}},
      {"accounts", {"--tap", "@<", "--wait-for", "位联系人", "--tap", "@公众号", "--wait-for", "财富服务号"}},
      {"account-search",
       {"--tap", "350,42", "--wait-for", "查找公众号", "--tap", "187,86", "--type", "服务\n", "--wait-for",
        "开户、客服与营业网点服务"}},
      {"account", {"--tap", "187,@开户、客服与营业网点服务", "--wait-for", "进入公众号"}},
  };
  std::vector<std::string> args = kIntoList;
  args.insert(args.end(), kListToSkins.begin(), kListToSkins.end());
  args.insert(args.end(), {"--tap", "187,156"});
  for (const Shot& s : shots) {
    args.insert(args.end(), s.steps.begin(), s.steps.end());
    args.insert(args.end(), {"--screenshot", app.png(std::string("kvxapp-chat-skin-black-") + s.name)});
  }
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  for (const Shot& s : shots) {
    const double light = lightShare(app.png(std::string("kvxapp-chat-skin-black-") + s.name));
    EXPECT_GE(light, 0) << s.name;
    EXPECT_LT(light, 0.05) << s.name;
  }
}

// The time of day as the chat labels today's times (the app's zone, UTC+8), minutes from now.
std::string chatClock(int minutes) {
  // The app's clock: the tests' set one (KVX_CLOCK), the app's child inherits it.
  const std::time_t t = static_cast<std::time_t>(gcd::now()) + 8 * 3600 + minutes * 60;
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char out[8];
  std::strftime(out, sizeof out, "%H:%M", &tm);
  return out;
}

TEST(kvxappChat, ALiveMessageGetsItsTimeRowAndARightToLeftLineGoesOut) {
  kvxAppRun app("kvxapp-chat-time");
  const auto before = (app.home() / "before.txt").string(), after = (app.home() / "after.txt").string();
  const std::string arabic = "مرحبا بكم في خدمة العملاء";
  std::vector<std::string> args = intoAdviserChat();
  args.insert(args.end(),
              {"--dump-text", before, "--tap", "150,642", "--type", arabic, "--type", "\n", "--wait-for",
               "收到“" + arabic + "”", "--screenshot", app.png("kvxapp-chat-time-row"), "--dump-text", after});
  ASSERT_TRUE(app.start(args));
  const std::string from = chatClock(0);
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string to = chatClock(0);
  const auto lines = chatLines(kvxAppRun::read(after));
  bool row = false;
  for (const auto& l : lines) row = row || l == from || l == to;
  EXPECT_TRUE(row) << "no time row " << from << " in\n" << kvxAppRun::read(after);
  for (const auto& l : chatLines(kvxAppRun::read(before))) EXPECT_NE(l, from) << "shown before the message";
  EXPECT_TRUE(chatHas(kvxAppRun::read(after), arabic));
  size_t sent = 0;
  for (const auto& m : receivedMessages(app)) sent += chatHas(m, arabic);
  EXPECT_EQ(sent, 1u);
}

TEST(kvxappChat, ASwipedRowShowsItsDeleteOverItsTimeAndBadgeComesBackOrGoes) {
  kvxAppRun app("kvxapp-chat-swipe");
  const std::string swiped = app.png("kvxapp-chat-swipe");
  const auto first = (app.home() / "first.txt").string(), back = (app.home() / "back.txt").string(),
             gone = (app.home() / "gone.txt").string();
  // The fifth row (its order follows what arrived first): swiped, a tap on its left puts it
  // back; swiped again, 删除.
  std::vector<std::string> args = kIntoList;
  args.insert(args.end(), {"--dump-text",  first,
                           "--drag",       "300,425,100,425",
                           "--screenshot", swiped,
                           "--tap",        "100,425",
                           "--screenshot", app.png("kvxapp-chat-swipe-back"),
                           "--dump-text",  back,
                           "--drag",       "300,425,100,425",
                           "--wait-for",   "删除",
                           "--tap",        "338,423",
                           "--wait-gone",  "删除",
                           "--screenshot", app.png("kvxapp-chat-swipe-deleted"),
                           "--dump-text",  gone});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  // The button covers the row's right end: red with its white title, none of the row's grey
  // time or its badge's white figure over it.
  auto shot = cg::Image::fromFile(swiped);
  ASSERT_TRUE(shot);
  const double k = shot->pixelWidth() / 375.0;
  size_t red = 0, grey = 0;
  for (int y = static_cast<int>(395 * k); y < static_cast<int>(450 * k); ++y)
    for (int x = static_cast<int>(305 * k); x < static_cast<int>(372 * k); ++x) {
      const auto p = shot->pixelAt(x, y);
      if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
      if (std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12 && p.r > 100 && p.r < 215) ++grey;
    }
  EXPECT_GT(red, 1000u);
  EXPECT_EQ(grey, 0u);
  // Back: every row as before, no 删除; deleted: exactly one of the rows is gone.
  const std::string shownFirst = kvxAppRun::read(first), shownBack = kvxAppRun::read(back),
                    shownGone = kvxAppRun::read(gone);
  EXPECT_FALSE(chatHas(shownBack, "删除")) << shownBack;
  size_t before = 0, left = 0;
  for (const char* name : {"价值投资交流群", "财富资讯", "投资顾问王明", "在线客服", "财富服务号"}) {
    if (!chatHas(shownFirst, name)) continue;
    ++before;
    EXPECT_TRUE(chatHas(shownBack, name)) << name << "\n" << shownBack;
    left += chatHas(shownGone, name);
  }
  EXPECT_EQ(before, 5u) << shownFirst;
  EXPECT_EQ(left, before - 1) << shownGone;
}

}  // namespace
