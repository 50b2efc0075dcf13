// What a user sets by taps is there after the app is killed as a phone kills a backgrounded
// app (SIGKILL, nothing saved on the way out) and started again on the same home: one case a
// state, set in a first run, read back from the screen in the second. Each case is a test of
// its own, so the app programs' shards share the sweep.
//
// Not kept on purpose, so not here: the trade login (asked again at every start; the account
// typed is kept, see saved-login) and with it an order typed when a session ended (it waits
// for that session's new login only), the quote refresh interval (every start sets it to
// 3 s, see quote-refresh), the messaging skin (every start sets the blue one) and account
// opening's steps (their ID-card pictures are not stored on the phone).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/Image.h"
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
// From the message centre: 通讯录's 群组, 添加公开群, 新股申购交流群 joined, back on 群组 with it.
std::vector<std::string> restartJoinPublicGroup() {
  return {"--tap",        "290,42",     "--wait-for",  "位联系人",   "--tap",          "@群组",    "--wait-for",
          "我的投资小组", "--tap",      "@添加公开群", "--wait-for", "新股申购交流群", "--tap",    "@新股申购交流群",
          "--wait-for",   "加入群组",   "--tap",       "@加入群组",  "--wait-gone",    "加入群组", "--tap",
          "@<",           "--wait-for", "新建群组",    "--wait-for", "新股申购交流群"};
}
// Then the adviser's chat, with his last stored answer.
std::vector<std::string> restartAdviserChat(bool first) {
  return kvxWithSteps(restartMessages(first),
                      {"--wait-for", "价值投资交流群", "--tap", "@投资顾问王明", "--wait-for", "成交放量"});
}
// The home tab with its last parts in place, on the first start (its disclaimer closed) or
// a later one.
std::vector<std::string> restartHome(bool first) { return first ? kvxHomeShown : kvxLaterStart(kvxHomeShown); }
// Then 我的 and its settings page (a page: its entries by their points).
std::vector<std::string> restartSettings(bool first) {
  return kvxWithSteps(restartHome(first),
                      {"--tap", "279,645", "--wait-for", "银证转账", "--tap", "351,42", "--wait-for", "行情刷新设置"});
}
// 通讯录's 聊天室列表, its 股市早茶室.
const std::vector<std::string> kRestartRoom{"--tap", "290,42",      "--wait-for", "位联系人",
                                            "--tap", "@聊天室列表", "--wait-for", "收评夜话",
                                            "--tap", "@股市早茶室", "--wait-for", "返回"};
// Questions to the adviser, each once he answered it: with the demo's five rows the chat
// holds more than the 15 newest a chat shows when it opens.
std::vector<std::string> restartQuestions(int n) {
  std::vector<std::string> steps{"--tap", "150,642"};
  for (int i = 1; i <= n; ++i) {
    const std::string q = "第" + std::to_string(i) + "问";
    steps = kvxWithSteps(steps, {"--type", q + "\n", "--wait-for", "收到“" + q + "”"});
  }
  return steps;
}

struct kvxRestartCase {
  const char* name;
  std::vector<std::string> set;   // the first run's taps (it is killed once they are done)
  std::vector<std::string> read;  // the second run's (a later start), to the screen that shows it
  std::vector<std::string> shown, notShown;
  // Switches of the second run's screen by a point of their track left of the knob when on
  // (points): on (green) or off.
  struct Switch {
    double x, y;
    bool on;
  };
  std::vector<Switch> switches = {};
  // A moment of its own for both runs (KVX_CLOCK), where what it waits for shows only then.
  const char* clock = nullptr;
};

// Whether the screenshot's switch at the point is on: its green track shows there.
bool restartSwitchOn(const cg::Image& shot, double x, double y) {
  const double k = shot.pixelWidth() / 375.0;  // a file's picture reads at scale 1
  const auto p = shot.pixelAt(static_cast<int>(x * k), static_cast<int>(y * k));
  return p.g > 180 && p.r < 150 && p.b < 150;
}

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
    // The user's own group dissolved (解散群组 in its information) stays gone.
    {"group-dissolved",
     kvxWithSteps(
         restartMessages(true),
         {"--tap",        "290,42",      "--wait-for",     "位联系人",   "--tap",      "@群组",      "--wait-for",
          "我的投资小组", "--tap",       "@我的投资小组",  "--wait-for", "●●●",        "--tap",      "350,42",
          "--wait-for",   "全部群成员(", "--tap",          "350,42",     "--wait-for", "解散群组",   "--tap",
          "187,591",      "--wait-for",  "你确定要解散群", "--tap",      "255,375",    "--wait-for", "消息中心"}),
     kvxWithSteps(restartMessages(false),
                  {"--tap", "290,42", "--wait-for", "位联系人", "--tap", "@群组", "--wait-for", "价值投资交流群"}),
     {"价值投资交流群", "新建群组"},
     {"我的投资小组"}},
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
    // A message written while the messaging server was away stays marked failed, with
    // 删除 and 重发 on a long press, once the server is back.
    {"chat-failed",
     kvxWithSteps({"--im-server", "127.0.0.1:1"},
                  kvxWithSteps(restartMessages(true),
                               {"--tap", "@投资顾问王明", "--wait-gone", "消息中心", "--tap", "150,642", "--type",
                                "还在吗\n", "--wait-for", "网络未连接，消息未发出，可长按消息重发"})),
     kvxWithSteps(restartMessages(false),
                  {"--tap", "@投资顾问王明", "--wait-for", "还在吗", "--long-press", "@还在吗", "--wait-for", "重发"}),
     {"还在吗", "删除", "重发"},
     {}},
    // Tags given on a friend's card (个人资料's 贴标签: 专业, 保存) count on it.
    {"card-tags",
     kvxWithSteps(restartAdviserChat(true),
                  {"--tap", "25,@成交放量，券商有行情，注意节奏。", "--wait-for", "聊天设置", "--tap", "250,100",
                   "--wait-for", "专业(5)", "--tap", "187,218", "--wait-for", "眼光独到", "--tap", "41,369", "--tap",
                   "352,42", "--wait-for", "专业(6)"}),
     kvxWithSteps(restartAdviserChat(false), {"--tap", "25,@成交放量，券商有行情，注意节奏。", "--wait-for", "聊天设置",
                                              "--tap", "250,100", "--wait-for", "个人资料", "--wait-for", "耐心(3)"}),
     {"专业(6)"},
     {"专业(5)"}},
    // 申请与通知: wangwu's request accepted, lisi's refused; 通讯录 lists the one.
    {"friend-requests",
     kvxWithSteps(
         kvxWithSteps(restartMessages(true), {"--tap", "290,42", "--wait-for", "位联系人", "--tap", "187,135"}),
         kvxWithSteps(kvxWangwuAcceptedLisiAsked, {"--tap", "255,370", "--wait-gone", "我是李四，想加您为好友", "--tap",
                                                   "30,42", "--wait-for", "王五("})),
     kvxWithSteps(restartMessages(false), {"--tap", "290,42", "--wait-for", "王五("}),
     {"王五(", "3位联系人"},
     {"李四("}},
    // A chat pinned (聊天设置's 置顶聊天) heads the list: its first row opens it.
    {"pinned-chat",
     kvxWithSteps(restartAdviserChat(true), {"--tap",      "25,@成交放量，券商有行情，注意节奏。",
                                             "--wait-for", "聊天设置",
                                             "--tap",      "335,191",
                                             "--tap",      "30,42",
                                             "--wait-for", "成交放量",
                                             "--tap",      "30,42",
                                             "--wait-for", "消息中心",
                                             "--wait-for", "价值投资交流群",
                                             "--tap",      "187,143",
                                             "--wait-for", "成交放量"}),
     kvxWithSteps(restartMessages(false),
                  {"--wait-for", "价值投资交流群", "--tap", "187,143", "--wait-for", "成交放量"}),
     {"投资顾问王明", "成交放量，券商有行情，注意节奏。"},
     {"大家好，今天的成交量很大。"}},
    // A public group joined (群组's 添加公开群, the group, 加入群组) and left, then joined again
    // in the same start, is among 群组 then and at the next start, the user among its members.
    {"group-joined",
     kvxWithSteps(kvxWithSteps(kvxWithSteps(restartMessages(true), restartJoinPublicGroup()),
                               {"--tap",          "@新股申购交流群", "--wait-gone", "我的投资小组", "--tap",
                                "350,42",         "--wait-for",      "全部群成员(", "--tap",        "350,42",
                                "--wait-for",     "退出群组",        "--tap",       "187,591",      "--wait-for",
                                "你确定要退出群", "--tap",           "255,375",     "--wait-for",   "消息中心"}),
                  restartJoinPublicGroup()),
     kvxWithSteps(restartMessages(false), {"--tap", "290,42", "--wait-for", "位联系人", "--tap", "@群组", "--wait-for",
                                           "新股申购交流群", "--tap", "@新股申购交流群", "--wait-gone", "我的投资小组",
                                           "--tap", "350,42", "--wait-for", "全部群成员("}),
     {"全部群成员(2)", "2/200"},
     {"港股通投资交流群"}},
    // 消息设置's reminders: the adviser's off, 财富资讯's on (the list is the push platform's,
    // asked again as the screen opens).
    {"message-reminders",
     kvxWithSteps(restartMessages(true), {"--tap", "352,42", "--wait-for", "消息提醒设置", "--wait-for", "财富资讯",
                                          "--tap", "340,165", "--tap", "340,120", "--tap", "22,42", "--wait-for",
                                          "消息中心", "--tap", "352,42", "--wait-for", "财富资讯"}),
     kvxWithSteps(restartMessages(false), {"--tap", "352,42", "--wait-for", "消息提醒设置", "--wait-for", "财富资讯"}),
     {"投资顾问王明", "财富资讯"},
     {},
     {{320, 120, false}, {320, 165, true}}},
    // More than a chat opens with: up to its first row, then a pull there brings the older
    // rows, the demo's first two.
    {"chat-history",
     kvxWithSteps(restartAdviserChat(true), restartQuestions(6)),
     kvxWithSteps(restartMessages(false), {"--wait-for", "价值投资交流群", "--tap", "@投资顾问王明", "--wait-for",
                                           "收到“第6问”", "--drag", "187,150,187,600", "--wait-for", "今日解读见",
                                           "--drag", "187,150,187,600", "--wait-for", "王老师好，最近券商股怎么看？"}),
     {"王老师好，最近券商股怎么看？", "成交放量，券商有行情，注意节奏。"},
     {}},
    // What the user said in a chat room: the room gives its last messages to whoever enters.
    {"room-message",
     kvxWithSteps(kvxWithSteps(restartMessages(true), kRestartRoom),
                  {"--tap", "150,642", "--type", "早茶室的留言\n", "--wait-for", "早茶室的留言"}),
     kvxWithSteps(kvxWithSteps(restartMessages(false), kRestartRoom), {"--wait-for", "早茶室的留言"}),
     {"早茶室的留言"},
     {}},
    // A friend's remark (资料设置's 设置备注: the field starts empty, his name its
    // placeholder) names him in the list, then in 通讯录.
    {"remark",
     kvxWithSteps(restartAdviserChat(true), {"--tap",      "25,@成交放量，券商有行情，注意节奏。",
                                             "--wait-for", "聊天设置",
                                             "--tap",      "345,42",
                                             "--wait-for", "设置备注",
                                             "--tap",      "187,100",
                                             "--wait-for", "完成",
                                             "--tap",      "187,100",
                                             "--type",     "LaoWang",
                                             "--tap",      "352,42",
                                             "--wait-for", "LaoWang"}),
     {"--msg", "5813", "--wait-for", "LaoWang", "--wait-for", "今日早报：三大指数集体高开", "--tap", "290,42",
      "--wait-for", "位联系人", "--wait-for", "LaoWang"},
     {"LaoWang"},
     {"投资顾问王明LaoWang"}},
    // The adviser put on the black list (资料设置's 加入黑名单) is listed under 黑名单.
    {"black-list",
     kvxWithSteps(restartAdviserChat(true), {"--tap",      "25,@成交放量，券商有行情，注意节奏。",
                                             "--wait-for", "聊天设置",
                                             "--tap",      "350,42",
                                             "--wait-for", "加入黑名单",
                                             "--tap",      "335,179",
                                             "--tap",      "22,42",
                                             "--wait-for", "清除聊天记录",
                                             "--tap",      "22,42",
                                             "--tap",      "22,42",
                                             "--wait-for", "消息中心",
                                             "--tap",      "350,42",
                                             "--wait-for", "消息设置",
                                             "--tap",      "350,42",
                                             "--wait-for", "意见反馈",
                                             "--tap",      "187,418",
                                             "--wait-for", "移除"}),
     kvxWithSteps(restartMessages(false), {"--tap", "350,42", "--wait-for", "消息设置", "--tap", "350,42", "--wait-for",
                                           "意见反馈", "--tap", "187,418", "--wait-for", "移除"}),
     {"投资顾问王明", "移除"},
     {}},
    // A watch-list row deleted in the editor (删除, 确定).
    {"watch-list",
     kvxWithSteps(kvxWithSteps(restartHome(true), kvxWatchList),
                  {"--tap", "307,42", "--wait-for", "拖动", "--tap", "20,120", "--wait-for", "确定删除该股票?", "--tap",
                   "107,380", "--wait-gone", "确定删除该股票?", "--wait-gone", "上证指数"}),
     kvxWithSteps(kvxWithSteps(restartHome(false), kvxWatchList), {"--wait-for", "示范银行"}),
     {"海岳银行", "示范银行", "深证成指"},
     {"上证指数"}},
    // 定制: 国债逆回购 added to 我的定制 (a tap on it while editing, 完成) is on the home grid.
    {"home-customise",
     kvxWithSteps(restartHome(true),
                  {"--tap", "262,487", "--wait-for",  "我要定制", "--tap",      "343,42",      "--wait-for",
                   "完成",  "--tap",   "141,492",     "--tap",    "343,42",     "--wait-gone", "完成",
                   "--tap", "22,42",   "--wait-gone", "我要定制", "--wait-for", "国债逆回购"}),
     restartHome(false),
     {"国债逆回购", "定制"},
     {}},
    // The trade login's account (记住账号 ticked, as it comes) after a login; the login itself
    // is asked again.
    {"saved-login",
     kvxWithSteps(kvxWithSteps(restartHome(true), kvxTradeLoginAsked),
                  kvxWithSteps(kvxTradeLogin("880001"), {"--wait-for", "资金账号:88**01"})),
     kvxWithSteps(restartHome(false), kvxTradeLoginAsked),
     {"880001", "登 录"},
     {}},
    // K线设置: 自定义日线 2 made 20 (typed after it), 保存.
    {"kline-settings",
     kvxWithSteps(restartSettings(true), {"--tap", "100,182", "--wait-for", "均线条数", "--tap", "240,183", "--type",
                                          "0", "--tap", "187,365", "--wait-for", "行情设置成功"}),
     kvxWithSteps(restartSettings(false), {"--tap", "100,182", "--wait-for", "均线条数"}),
     {"自定义日线(天)\n20\n"},
     {}},
    // 行情设置's 刷新间隔 5, stored as the screen is left: every start sets 3 s again.
    {"quote-refresh",
     kvxWithSteps(restartSettings(true),
                  {"--tap", "100,137", "--wait-for", "刷新间隔", "--tap", "240,95", "--wait-for", "关闭", "--tap",
                   "166,182", "--wait-gone", "关闭", "--tap", "22,42", "--wait-for", "行情刷新设置"}),
     kvxWithSteps(restartSettings(false), {"--tap", "100,137", "--wait-for", "刷新间隔"}),
     {"刷新间隔(秒)\n3\n"},
     {}},
    // A topic subscribed on a verified phone (资讯, 订阅, the phone's code; the first hot
    // topic's ⊕; the feed then has its news): in 我的订阅 and in the home's and the news
    // module's feed.
    {"news-subscription",
     kvxWithSteps(
         restartHome(true),
         {"--tap",      "47,207",   "--wait-for", "个股雷达",    "--tap", "342,42",  "--wait-for", "手机号码验证",
          "--tap",      "187,137",  "--type",     "13800138000", "--tap", "309,182", "--wait-for", "重新发送(",
          "--tap",      "130,182",  "--type",     "123456",      "--tap", "187,257", "--wait-for", "热门主题",
          "--wait-for", "均线多头", "--tap",      "329,175",     "--tap", "22,42",   "--wait-for", "均线多头板块异动"}),
     {"--wait-for", "我的资讯", "--wait-for", "均线多头板块异动", "--tap", "47,207", "--wait-for", "均线多头产业链跟踪",
      "--tap", "342,42", "--wait-for", "人工智能", "--tap", "281,84", "--wait-gone", "人工智能", "--wait-for",
      "均线多头"},
     {"我的订阅", "均线多头", "胜率: 75.00%"},
     {},
     {},
     // While the market trades, the home's 我的资讯 lists other topics' newer items first.
     "2026-12-26T10:00"},
};

class kvxappRestart : public ::testing::TestWithParam<kvxRestartCase> {};

TEST_P(kvxappRestart, WhatTheUserSetIsThereAfterTheAppIsKilled) {
  const kvxRestartCase& c = GetParam();
  const std::string home = std::string("kvxapp-restart-") + c.name;
  kvxAppRunMode mode;
  if (c.clock) mode.env.push_back(std::string("KVX_CLOCK=") + c.clock);
  {
    kvxAppRun app(home);
    // Once the taps are done the app is left running, as a phone leaves it in the
    // background, until it is killed.
    const std::string done = (app.home() / "set.txt").string();
    ASSERT_TRUE(
        app.start(kvxWithSteps(c.set, {"--screenshot", app.png(std::string("kvxapp-restart-") + c.name + "-set"),
                                       "--dump-text", done, "--wait", "600"}),
                  mode));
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
      kvxWithSteps(c.read, {"--screenshot", app.png(std::string("kvxapp-restart-") + c.name), "--dump-text", after}),
      mode));
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shown = kvxAppRun::read(after);
  ASSERT_FALSE(shown.empty()) << app.output();
  for (const auto& s : c.shown) EXPECT_TRUE(restartShows(shown, s)) << s << " in\n" << shown;
  for (const auto& s : c.notShown) EXPECT_FALSE(restartShows(shown, s)) << s << " in\n" << shown;
  if (c.switches.empty()) return;
  const auto shot = cg::Image::fromFile(app.png(std::string("kvxapp-restart-") + c.name));
  ASSERT_TRUE(shot);
  for (const auto& w : c.switches)
    EXPECT_EQ(restartSwitchOn(*shot, w.x, w.y), w.on) << "the switch at " << w.x << "," << w.y;
}

INSTANTIATE_TEST_SUITE_P(States, kvxappRestart, ::testing::ValuesIn(kRestartCases),
                         [](const ::testing::TestParamInfo<kvxRestartCase>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace
