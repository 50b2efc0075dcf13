// kvxapp itself, headless against the demo servers it starts: the home tab filled from the
// demo server, its customisation screen, its rankings menu and its account-opening pages, the messaging entry of the page router (5813),
// a chat and its answer, the stand-alone messaging app type, drags on the stock detail, the
// side panels, and the children ending with the app however it ends.
#include <gtest/gtest.h>

#include <regex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "graphics/Image.h"
#include "kvxAppTestSupport_test.h"

namespace {

// The messaging root opened by the router, the first launch's disclaimer over it closed.
const std::vector<std::string> kAppMessagesUnderTheDisclaimer = kvxWithSteps({"--msg", "5813"}, kvxDisclaimerClosed);
// Then the binding and the login done: every row in its place (the group's from the room, the
// service account's last card from the server), so a row can be tapped by its point.
const std::vector<std::string> kAppOpenMessages = kvxWithSteps(
    kAppMessagesUnderTheDisclaimer,
    {"--wait-for", "价值投资交流群", "--wait-for", "投资顾问王明", "--wait-for", "今日早报：三大指数集体高开"});

bool appHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The README's table of options names what --help lists, no more and no less.
TEST(kvxapp, TheReadmesOptionsAreTheHelpsOptions) {
  const std::regex option("--[a-z][a-z-]*");
  auto options = [&](const std::string& text) {
    std::set<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) out.insert(it->str());
    return out;
  };
  std::string help;
  {
    std::FILE* p = ::popen((kvxAppRun::program() + " --help 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) help.append(buf, n);
    ::pclose(p);
  }
  std::ifstream readme(kvx::testing::sourceDir() / "README.md");
  ASSERT_TRUE(readme) << "README.md";
  std::string line, table;
  bool inOptions = false;
  while (std::getline(readme, line)) {
    if (line.rfind("## ", 0) == 0) inOptions = line == "## Options";
    // The options' own column (the first), not the text that mentions others.
    if (inOptions && line.rfind("| `--", 0) == 0) table += line.substr(0, line.find(" | ", 2)) + "\n";
  }
  ASSERT_FALSE(table.empty()) << "no options table in README.md";
  const auto inHelp = options(help);
  EXPECT_EQ(options(table), inHelp) << "README.md's options:\n" << table << "\n--help:\n" << help;
  EXPECT_TRUE(inHelp.count("--wait-gone")) << help;
}

TEST(kvxapp, TheHomeTabIsFilledFromTheDemoServer) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  ASSERT_TRUE(app.start(kvxWithSteps(kvxHomeShown, {"--wait-for", "晨会纪要：稳增长政策加码", "--screenshot",
                                                    app.png("kvxapp-home"), "--dump-text", texts})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  // The main functions, the morning meeting, the chosen functions and the first news.
  for (const char* part : {"龙虎榜", "综合排名", "晨会音频", "晨会纪要：稳增长政策加码，关注基建与消费龙头", "买入", "银证转账", "定制",
                           "我的资讯", "新能源汽车板块异动，资金抢筹龙头"})
    EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
}

// Under a machine zone six hours ahead of Beijing the times on screen stay Beijing time (the
// market's): the stock radar's newest row is not in the future and not a day old. The app
// runs on a weekday morning of its own (on the suite's clock the newest row may be Friday's).
TEST(kvxapp, TimesAreBeijingTimeWhateverTheMachinesZone) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  kvxAppRunMode mode;
  const char* kMorning = "2026-12-28 10:30";
  mode.env = {"TZ=Pacific/Kiritimati", "KVX_CLOCK=2026-12-28T10:30"};
  ASSERT_TRUE(app.start(
      kvxWithSteps(kvxHomeShown, {"--wait-for", "晨会纪要：稳增长政策加码", "--drag", "187,600,187,100", "--wait", "3",
                                  "--screenshot", app.png("kvxapp-home-foreign-zone"), "--dump-text", texts}),
      mode));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(shown, m, std::regex(R"(20\d\d-\d\d-\d\d \d\d:\d\d)"))) << shown;
  auto at = ns::DateFormatter("yyyy-MM-dd HH:mm", "Asia/Shanghai").dateFromString(m.str());
  ASSERT_TRUE(at) << m.str();
  // The app's clock starts at the morning and runs on while the app runs (well under 10 min).
  const double now = ns::DateFormatter("yyyy-MM-dd HH:mm", "Asia/Shanghai").dateFromString(kMorning)->secondsSince1970;
  EXPECT_LE(at->secondsSince1970, now + 600) << m.str();
  EXPECT_GT(at->secondsSince1970, now - 24 * 3600) << m.str();
}

TEST(kvxapp, TheHomeGridsCustomiseItemOpensTheEditor) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  // 定制 is the grid's last item, on its second line; the header's 定制 starts editing.
  ASSERT_TRUE(app.start(
      kvxWithSteps(kvxHomeShown, {"--tap", "262,487", "--wait-for", "我要定制", "--tap", "343,42", "--wait-for", "完成",
                                  "--screenshot", app.png("kvxapp-home-customise"), "--dump-text", texts})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  for (const char* part : {"我要定制", "我的定制", "最多可添加9个", "完成", "更多服务", "买入", "今日头条", "国债逆回购"})
    EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
}

// 开户 on the home grid opens the account-opening pages of the demo site in their container.
TEST(kvxapp, TheHomeGridsAccountOpeningItemOpensTheDemoPages) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  ASSERT_TRUE(
      app.start(kvxWithSteps(kvxHomeShown, {"--tap", "187,487", "--wait-for", "网上开户", "--wait-for", "联系客服",
                                            "--screenshot", app.png("kvxapp-account-opening"), "--dump-text", texts})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  for (const char* part : {"网上开户", "返回", "联系客服"}) EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
}

// 首页 → 综合排名: every row of the demo menu opens its list, filled by the demo market in
// the app's words; the 上证A股 tab of 沪深 holds Shanghai codes only.
TEST(kvxapp, EveryRowOfTheRankingsMenuOpensItsFilledList) {
  struct Row {
    int y;
    const char* title;
    std::vector<const char*> shown;
    const char* waitFor;  // what the list shows once its answer came
  };
  const Row rows[] = {{96, "自选股", {"海岳银行", "600001"}, "600001"},
                      // Both exchanges (a row's code at a line's start); which rows come first
                      // follows the market's clock.
                      {184, "沪深A股", {"\n600", "\n000"}, "总手"},
                      {228, "ETF基金", {"演示50ETF", "510001"}, "510001"},
                      {272, "行业板块", {"医药板块", "BK0465"}, "BK0465"},
                      {316, "行业涨幅", {"银行板块", "BK0475"}, "BK0475"},
                      {360, "期权", {"50ETF购3月2500", "50ETF沽3月2500"}, "50ETF沽3月2500"},
                      {404, "外汇", {"美元离岸人民币", "USDCNH"}, "USDCNH"},
                      // The whole market's ranking: its first rows move while the market trades.
                      {448, "排行", {"\n600", "\n000"}, "总手"},
                      {492, "港股", {"港华科技", "00801"}, "00801"}};
  kvxAppRun app;
  // The menu waited for by a row only it shows.
  std::vector<std::string> args = kvxWithSteps(kvxHomeShown, {"--tap", "330,207", "--wait-for", "最近浏览"});
  auto texts = [&](const std::string& name) { return (app.home() / (name + ".txt")).string(); };
  for (const auto& r : rows)
    args = kvxWithSteps(args, {"--tap", "100," + std::to_string(r.y), "--wait-for", r.title, "--wait-for", r.waitFor,
                               "--dump-text", texts(r.title), "--tap", "22,42", "--wait-for", "最近浏览"});
  // 沪深, then its 上证A股 tab in the bar under the list (a Shenzhen row of the whole list gone).
  args = kvxWithSteps(
      args, {"--tap", "100,184", "--wait-for", "总手", "--tap", "143,649", "--wait-gone", "000002", "--screenshot"});
  args.push_back(app.png("kvxapp-ranking-shanghai"));
  args.push_back("--dump-text");
  args.push_back(texts("shanghai"));
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(240), 0) << app.output();
  for (const auto& r : rows) {
    const std::string shown = kvxAppRun::read(texts(r.title));
    EXPECT_TRUE(appHas(shown, r.title)) << shown;
    for (const char* part : r.shown) EXPECT_TRUE(appHas(shown, part)) << r.title << ": " << part << "\n" << shown;
    EXPECT_FALSE(appHas(shown, "no answer")) << shown;
    EXPECT_FALSE(appHas(shown, "暂未开通")) << shown;
  }
  const std::string shanghai = kvxAppRun::read(texts("shanghai"));
  EXPECT_TRUE(appHas(shanghai, "600001")) << shanghai;
  for (const char* other : {"000001", "000002", "300001"}) EXPECT_FALSE(appHas(shanghai, other)) << shanghai;
}

// The transfer system from the trade tab: its menu, the login, a limit buy the demo server
// fills; then its intention quotes by the selection form.
TEST(kvxapp, TheTransferSystemIsReachedFromTheTradeTabAndItsOrderAnswered) {
  kvxAppRun app;
  auto texts = [&](const std::string& name) { return (app.home() / (name + ".txt")).string(); };
  std::vector<std::string> args =
      kvxWithSteps(kvxHomeShown, {"--tap",       "155,645",         "--wait-for",   "股转交易",
                                  "--tap",       "@股转交易",       "--wait-for",   "限价买入",
                                  "--dump-text", texts("menu"),     "--tap",        "@限价买入",
                                  "--wait-for",  "登 录",           "--tap",        "150,103",
                                  "--type",      "880001",          "--tap",        "150,150",
                                  "--type",      "111111",          "--tap",        "187,236",
                                  "--wait-for",  "资金账号:88**01", "--tap",        "120,127",
                                  "--type",      "430001",          "--wait-for",   "430001(新三示范)",
                                  "--tap",       "120,309",         "--type",       "200",
                                  "--tap",       "120,390",         "--wait-for",   "确认买入该股票？",
                                  "--tap",       "107,434",         "--wait-for",   "委托成功",
                                  "--dump-text", texts("order"),    "--screenshot", app.png("kvxapp-transfer-order"),
                                  "--tap",       "@确定",           "--wait-gone",  "委托成功",
                                  "--tap",       "22,42",           "--wait-for",   "股转当日委托",
                                  "--tap",       "@股转当日委托",   "--wait-for",   "合同号",
                                  "--dump-text", texts("orders"),   "--screenshot", app.png("kvxapp-transfer-orders"),
                                  "--tap",       "22,42",           "--wait-for",   "股转当日成交",
                                  "--tap",       "@股转当日成交",   "--wait-for",   "成交编号",
                                  "--dump-text", texts("trades"),   "--screenshot", app.png("kvxapp-transfer-trades"),
                                  "--tap",       "22,42",           "--wait-for",   "股转行情",
                                  "--tap",       "@股转行情",       "--wait-for",   "意向类型",
                                  "--tap",       "100,@确定",       "--wait-for",   "830001",
                                  "--dump-text", texts("quotes")});
  // A trading morning: the order fills at once (outside the sessions it waits for the next).
  kvxAppRunMode mode;
  mode.env = {"KVX_CLOCK=2026-12-28T10:30"};
  ASSERT_TRUE(app.start(args, mode));
  ASSERT_EQ(app.wait(180), 0) << app.output();
  const std::string menu = kvxAppRun::read(texts("menu"));
  for (const char* t : {"限价买入", "限价卖出", "协议买入", "协议卖出", "股转行情", "股转当日委托", "股转当日成交"})
    EXPECT_TRUE(appHas(menu, t)) << t << "\n" << menu;
  const std::string order = kvxAppRun::read(texts("order"));
  EXPECT_TRUE(appHas(order, "委托成功,合同号:G")) << order;
  // The day's transfer-system orders and trades are the ledger's: the order just filled, by
  // the number the answer gave (the texts hold a list's first column).
  const size_t from = order.find("合同号:G") + std::string("合同号:").size();
  const std::string id = order.substr(from, order.find_first_of("\r\n", from) - from);
  for (const char* list : {"orders", "trades"}) {
    const std::string shown = kvxAppRun::read(texts(list));
    EXPECT_TRUE(appHas(shown, list == std::string("orders") ? "股转当日委托" : "股转当日成交")) << shown;
    EXPECT_TRUE(appHas(shown, id)) << list << ": " << id << "\n" << shown;
  }
  const std::string quotes = kvxAppRun::read(texts("quotes"));
  for (const char* t : {"意向类型", "430001", "830001"}) EXPECT_TRUE(appHas(quotes, t)) << t << "\n" << quotes;
}

TEST(kvxapp, OpensTheMessagesAChatAndTheAdviserAnswers) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  // The adviser's row (by name: the rows' order follows what the servers delivered first), the
  // input line, the text and the keyboard's send key, and a little over the adviser's second.
  args.insert(args.end(), {"--tap", "@投资顾问王明", "--wait-for", "成交放量", "--tap", "150,642", "--type",
                           "今天适合加仓吗\n", "--wait-for", "收到“今天适合加仓吗”。我是投资顾问王明", "--screenshot",
                           app.png("kvxapp-messaging-chat"), "--dump-text", texts});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  EXPECT_TRUE(appHas(shown, "投资顾问王明")) << shown;
  EXPECT_TRUE(appHas(shown, "今天适合加仓吗")) << shown;
  EXPECT_TRUE(appHas(shown, "收到“今天适合加仓吗”。我是投资顾问王明")) << shown;
  EXPECT_FALSE(appHas(app.output(), "messaging is offline")) << app.output();
  // No child is left once the app has ended.
  EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 10));
}

// 消息中心's back arrow leads back to the tab the messages were opened from (the home's
// envelope, 行情's logo), and the tab bar is there again: a tap on another tab opens it.
TEST(kvxapp, TheMessagesBackArrowReturnsToTheTabTheyWereOpenedFrom) {
  struct Entry {
    const char* name;
    std::vector<std::string> taps;
    const char* left;       // on the tab the messages were opened from
    const char* otherTab;   // the other tab's point
    const char* otherShows;
  };
  const Entry entries[] = {
      {"home", {"--tap", "22,42"}, "龙虎榜", "93,645", "涨幅榜"},
      {"quotes", {"--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "22,42"}, "涨幅榜", "31,645", "龙虎榜"},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    kvxAppRun app(std::string("kvxapp-home-back-") + e.name);
    const std::string in = (app.home() / "in.txt").string(), out = (app.home() / "out.txt").string(),
                      other = (app.home() / "other.txt").string();
    std::vector<std::string> args = kvxWithSteps(kvxHomeShown, e.taps);
    args.insert(args.end(), {"--wait-for",   "消息中心",
                             "--wait-for",   "投资顾问王明",
                             "--dump-text",  in,
                             "--tap",        "22,42",
                             "--wait-gone",  "消息中心",
                             "--wait-for",   e.left,
                             "--screenshot", app.png(std::string("kvxapp-messaging-back-") + e.name),
                             "--dump-text",  out,
                             "--tap",        e.otherTab,
                             "--wait-for",   e.otherShows,
                             "--dump-text",  other});
    ASSERT_TRUE(app.start(args));
    ASSERT_EQ(app.wait(120), 0) << app.output();
    const std::string shownIn = kvxAppRun::read(in), shownOut = kvxAppRun::read(out);
    EXPECT_TRUE(appHas(shownIn, "消息中心")) << shownIn;
    EXPECT_FALSE(appHas(shownOut, "消息中心")) << shownOut;
    EXPECT_TRUE(appHas(shownOut, e.left)) << shownOut;
    EXPECT_TRUE(appHas(kvxAppRun::read(other), e.otherShows)) << kvxAppRun::read(other);
  }
}

// 首页 → 综合排名 → ‹ lands on the home, not on the quotes tab; the news tab's logo opens
// the message centre, as the mine tab's does.
TEST(kvxapp, BackFromTheRankingsMenuLandsHomeAndTheNewsLogoOpensTheMessages) {
  kvxAppRun app("kvxapp-rankings-back");
  const std::string back = (app.home() / "back.txt").string(), messages = (app.home() / "messages.txt").string();
  ASSERT_TRUE(app.start(kvxWithSteps(
      kvxHomeShown,
      {"--tap",       "330,207",  "--wait-for",  "最近浏览", "--tap",        "22,42",
       "--wait-gone", "最近浏览", "--wait-for",  "龙虎榜",   "--dump-text",  back,
       "--tap",       "217,645",  "--wait-for",  "今日头条", "--tap",        "32,42",
       "--wait-for",  "消息中心", "--dump-text", messages,   "--screenshot", app.png("kvxapp-news-logo-messages")})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shownBack = kvxAppRun::read(back);
  for (const char* part : {"龙虎榜", "综合排名"}) EXPECT_TRUE(appHas(shownBack, part)) << part << "\n" << shownBack;
  EXPECT_FALSE(appHas(shownBack, "涨幅榜")) << shownBack;  // the quotes tab's
  EXPECT_TRUE(appHas(kvxAppRun::read(messages), "消息中心"));
}

// The contacts (消息中心's 通讯录) and every screen that hangs off them, by taps against the
// demo servers: each route ends on its screen, whose texts come from the servers.
struct ContactsRoute {
  const char* name;
  std::vector<std::string> taps;  // after 通讯录
  std::vector<const char*> shown;
  std::vector<const char*> gone = {};
};

void PrintTo(const ContactsRoute& r, std::ostream* os) { *os << r.name; }

// From the home tab: the home's envelope, 消息中心 with its rows, 通讯录 with the server's friends.
const std::vector<std::string> kAppContacts =
    kvxWithSteps(kvxHomeShown, {"--tap", "22,42", "--wait-for", "价值投资交流群", "--wait-for", "投资顾问王明", "--tap",
                                "290,42", "--wait-for", "位联系人"});

// Each route is a case of its own, so the shards of the program share them out.
class kvxappContactsRoutes : public ::testing::TestWithParam<ContactsRoute> {};

TEST_P(kvxappContactsRoutes, TheRouteEndsOnItsScreenFilledByTheServers) {
  const ContactsRoute& r = GetParam();
  kvxAppRun app(std::string("kvxapp-home-contacts-") + r.name);
  const std::string texts = (app.home() / "texts.txt").string();
  std::vector<std::string> args = kvxWithSteps(kAppContacts, r.taps);
  // The route's screen, once it shows what it should and no more what it should not.
  for (const char* part : r.shown) args = kvxWithSteps(args, {"--wait-for", part});
  for (const char* part : r.gone) args = kvxWithSteps(args, {"--wait-gone", part});
  args = kvxWithSteps(args, {"--screenshot", app.png(std::string("kvxapp-messaging-") + r.name), "--dump-text", texts});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  for (const char* part : r.shown) EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
  for (const char* part : r.gone) EXPECT_FALSE(appHas(shown, part)) << part << "\n" << shown;
}

std::string contactsRouteName(const ::testing::TestParamInfo<ContactsRoute>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// Points of the contacts' entry rows and of the group list's rows.
constexpr const char* kRequestsRow = "187,135";
constexpr const char* kRoomsRow = "187,190";
constexpr const char* kServiceAccountsRow = "187,245";
constexpr const char* kGroupsRow = "187,300";

const std::vector<ContactsRoute> kRequestsRoomsAndServiceAccounts{
    // The entry rows over the friends the server keeps.
    {"contacts", {}, {"通讯录", "申请与通知", "聊天室列表", "公众号", "群组", "张三", "投资顾问王明", "2位联系人"}},
    // The pending requests the server sent.
    {"requests",
     {"--tap", kRequestsRow},
     {"申请与通知", "我是李四，想加您为好友", "一起交流投资心得吧", "同意", "拒绝"}},
    // wangwu's request accepted, then lisi's refused: none is left.
    {"requests-answered",
     kvxWithSteps(kvxWithSteps({"--tap", kRequestsRow}, kvxWangwuAcceptedLisiAsked), {"--tap", "255,370"}),
     {"申请与通知"},
     {"我是李四，想加您为好友", "一起交流投资心得吧"}},
    {"rooms", {"--tap", kRoomsRow}, {"聊天室列表", "股市早茶室", "收评夜话"}},
    {"room-chat", {"--tap", kRoomsRow, "--wait-for", "收评夜话", "--tap", "187,90"}, {"股市早茶室", "返回"}},
    {"service-accounts", {"--tap", kServiceAccountsRow}, {"财富资讯", "财富服务号", "2个公众号"}},
    {"service-search", {"--tap", kServiceAccountsRow, "--wait-for", "2个公众号", "--tap", "350,42"}, {"查找公众号"}},
};
INSTANTIATE_TEST_SUITE_P(RequestsRoomsAndServiceAccounts, kvxappContactsRoutes,
                         ::testing::ValuesIn(kRequestsRoomsAndServiceAccounts), contactsRouteName);

// A cold start whose messaging servers come up only once the contacts show (their
// interpreter waits for the texts written then): the tab bar did not wait for them, and the
// login ends after the message centre and the contacts appeared. The friends and the
// followed service accounts, asked for when the login ends, are listed all the same.
TEST(kvxapp, TheContactsAndServiceAccountsComeWhenTheLoginEndsAfterTheyOpened) {
  kvxAppRun app("kvxapp-home-late-messaging");
  const std::string gate = (app.home() / "contacts-shown.txt").string(), texts = (app.home() / "texts.txt").string();
  const auto python = app.home() / "late-python.sh";
  {
    std::ofstream out(python);
    out << "#!/bin/sh\nwhile [ ! -e '" << gate << "' ]; do sleep 0.02; done\n"
        << "exec " << (::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3") << " \"$@\"\n";
  }
  std::filesystem::permissions(python, std::filesystem::perms::owner_all);
  kvxAppRunMode mode;
  mode.env = {"KVX_PYTHON=" + python.string()};
  const std::vector<std::string> args =
      kvxWithSteps(kvxHomeShown, {"--tap",        "22,42",
                                  "--wait-for",   "消息中心",
                                  "--tap",        "290,42",
                                  "--wait-for",   "通讯录",
                                  "--dump-text",  gate,
                                  "--wait-for",   "2位联系人",
                                  "--tap",        kServiceAccountsRow,
                                  "--wait-for",   "财富资讯",
                                  "--wait-for",   "2个公众号",
                                  "--screenshot", app.png("kvxapp-messaging-late-service-accounts"),
                                  "--dump-text",  texts});
  ASSERT_TRUE(app.start(args, mode));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  for (const char* part : {"财富资讯", "财富服务号", "2个公众号"})
    EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
}

const std::vector<ContactsRoute> kGroupsTheirSearchCreationAndTheOwnGroup{
    {"groups", {"--tap", kGroupsRow}, {"群组", "新建群组", "添加公开群", "价值投资交流群", "我的投资小组"}},
    {"group-search",
     {"--tap", kGroupsRow, "--wait-for", "添加公开群", "--tap", "187,190"},
     {"公开群", "新股申购交流群", "港股通投资交流群"}},
    {"group-preview",
     {"--tap", kGroupsRow, "--wait-for", "添加公开群", "--tap", "187,190", "--wait-for", "港股通投资交流群", "--tap",
      "187,135"},
     // The owner by his name, not his account.
     {"新股申购交流群", "每周新股申购提醒与讨论", "投资顾问王明", "加入群组"}},
    // 加入群组 joins at once and goes back to the search; the group's preview then says so.
    {"group-joined",
     {"--tap", kGroupsRow, "--wait-for", "添加公开群", "--tap", "187,190", "--wait-for", "港股通投资交流群", "--tap",
      "187,135", "--wait-for", "加入群组", "--tap", "187,294", "--wait-for", "港股通投资交流群", "--tap", "187,135"},
     {"新股申购交流群", "已加入"},
     {"加入群组"}},
    {"group-create", {"--tap", kGroupsRow, "--wait-for", "新建群组", "--tap", "187,135"}, {"创建群组", "创建"}},
    // The group the demo user owns: its information with the invite and removal buttons.
    {"own-group",
     {"--tap", kGroupsRow, "--wait-for", "我的投资小组", "--tap", "187,320", "--wait-for", "●●●", "--tap", "350,42"},
     {"我的投资小组", "群创建者", "演示用户", "管理群", "全部群成员(2)"}},
    {"group-invite",
     {"--tap", kGroupsRow, "--wait-for", "我的投资小组", "--tap", "187,320", "--wait-for", "●●●", "--tap", "350,42",
      "--wait-for", "管理群", "--tap", "177,107"},
     {"邀请好友", "投资顾问王明"},
     {"暂无可邀请的好友"}},
    {"group-remove",
     {"--tap", kGroupsRow, "--wait-for", "我的投资小组", "--tap", "187,320", "--wait-for", "●●●", "--tap", "350,42",
      "--wait-for", "管理群", "--tap", "242,107"},
     {"张三"}},
};
INSTANTIATE_TEST_SUITE_P(GroupsTheirSearchCreationAndTheOwnGroup, kvxappContactsRoutes,
                         ::testing::ValuesIn(kGroupsTheirSearchCreationAndTheOwnGroup), contactsRouteName);

TEST(kvxapp, TheConversationListShowsTheDemoConversations) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  args.insert(args.end(), {"--screenshot", app.png("kvxapp-messaging-list"), "--dump-text", texts});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  for (const char* row : {"消息中心", "在线客服", "投资顾问王明", "财富资讯", "价值投资交流群", "今日早报：三大指数集体高开"})
    EXPECT_TRUE(appHas(shown, row)) << row << "\n" << shown;
}

size_t appCount(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// With the messaging server absent the message centre says so in its status head and
// tries again by itself (and on a tap on the head); a message written meanwhile is marked
// failed and the chat says how to send it again.
TEST(kvxapp, WithoutTheMessagingServerTheListSaysSoRetriesAndASendIsToldFailed) {
  kvxAppRun app("kvxapp-home-offline");
  const std::string list = (app.home() / "list.txt").string(), chat = (app.home() / "chat.txt").string();
  std::vector<std::string> args{"--im-server", "127.0.0.1:1"};
  args.insert(args.end(), kAppMessagesUnderTheDisclaimer.begin(), kAppMessagesUnderTheDisclaimer.end());
  // The head is over the rows: the adviser's row is the third, under 财富资讯 and 股价预警. The
  // retry by itself comes 5 s after the refusal, on the wall clock: the wait of 7 s lets it
  // come before the tap's.
  args.insert(args.end(), {"--wait-for",   "连接被拒，点击重新连接",
                           "--wait-for",   "投资顾问王明",
                           "--screenshot", app.png("kvxapp-messaging-offline"),
                           "--dump-text",  list,
                           "--wait",       "7",
                           "--tap",        "187,128",
                           "--wait-for",   "连接被拒，点击重新连接",
                           "--tap",        "187,330",
                           "--wait-gone",  "消息中心",
                           "--tap",        "150,642",
                           "--type",       "还在吗\n",
                           "--screenshot", app.png("kvxapp-messaging-offline-send"),
                           "--dump-text",  chat});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shownList = kvxAppRun::read(list), shownChat = kvxAppRun::read(chat);
  EXPECT_TRUE(appHas(shownList, "连接被拒，点击重新连接")) << shownList;
  EXPECT_TRUE(appHas(shownList, "投资顾问王明")) << shownList;
  // The first login, the retry after 5 s, the tap's.
  EXPECT_GE(appCount(app.output(), "Connection refused"), 3u) << app.output();
  EXPECT_TRUE(appHas(shownChat, "还在吗")) << shownChat;
  EXPECT_TRUE(appHas(shownChat, "网络未连接，消息未发出，可长按消息重发")) << shownChat;
}

// 通讯录's +, 添加好友: a search finds the demo's 李四, and 添加 sends him a request with a
// greeting typed into the box's field.
TEST(kvxapp, AFriendIsFoundBySearchAndAskedWithAGreeting) {
  kvxAppRun app("kvxapp-home-friend-search");
  const std::string found = (app.home() / "found.txt").string(), sent = (app.home() / "sent.txt").string();
  const std::string typed = (app.home() / "typed.txt").string();
  // 添加 asks for the greeting in a box (说点啥).
  ASSERT_TRUE(app.start(kvxWithSteps(kAppContacts, {"--tap",        "350,42",
                                                    "--wait-for",   "手机联系人",
                                                    "--tap",        "187,86",
                                                    "--type",       "李\n",
                                                    "--wait-for",   "李四",
                                                    "--wait-gone",  "正在搜索",
                                                    "--screenshot", app.png("kvxapp-messaging-friend-search"),
                                                    "--dump-text",  found,
                                                    "--tap",        "330,138",
                                                    "--wait-for",   "说点啥",
                                                    "--type",       "您好，我是演示用户",
                                                    "--dump-text",  typed,
                                                    "--tap",        "255,375",
                                                    "--wait-for",   "申请发送成功",
                                                    "--screenshot", app.png("kvxapp-messaging-friend-asked"),
                                                    "--dump-text",  sent})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shownFound = kvxAppRun::read(found), shownSent = kvxAppRun::read(sent);
  // The person by his name, not his account.
  for (const char* part : {"添加好友", "李四", "添加"})
    EXPECT_TRUE(appHas(shownFound, part)) << part << "\n" << shownFound;
  EXPECT_FALSE(appHas(shownFound, "lisi")) << shownFound;
  EXPECT_FALSE(appHas(shownFound, "正在搜索")) << shownFound;
  // The box's field took the typing (the search bar under it had the keyboard).
  EXPECT_TRUE(appHas(kvxAppRun::read(typed), "您好，我是演示用户")) << kvxAppRun::read(typed);
  EXPECT_TRUE(appHas(shownSent, "申请发送成功")) << shownSent;
  // His row stays, marked as asked: the results do not turn into 无搜索结果.
  EXPECT_TRUE(appHas(shownSent, "已申请")) << shownSent;
  EXPECT_FALSE(appHas(shownSent, "无搜索结果")) << shownSent;
}

std::vector<std::string> appLines(const std::string& text);

// 添加好友's 手机联系人: the phone's contacts who use the client, the friend 张三 已添加, the
// requesters 李四 and 王五 with 添加.
TEST(kvxapp, PhoneContactsShowWhoIsAFriendAlready) {
  kvxAppRun app("kvxapp-home-phone-contacts");
  const std::string texts = (app.home() / "texts.txt").string();
  ASSERT_TRUE(
      app.start(kvxWithSteps(kAppContacts, {"--tap", "350,42", "--wait-for", "手机联系人", "--tap", "187,175",
                                            "--wait-for", "已添加", "--wait-for", "王五", "--screenshot",
                                            app.png("kvxapp-messaging-phone-contacts"), "--dump-text", texts})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const auto lines = appLines(kvxAppRun::read(texts));
  auto buttonAfter = [&](const std::string& name) {
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].rfind(name, 0) == 0) return lines[i + 1];
    return std::string("(not listed)");
  };
  EXPECT_EQ(buttonAfter("张三"), "已添加");
  EXPECT_EQ(buttonAfter("李四"), "添加");
  EXPECT_EQ(buttonAfter("王五"), "添加");
}

// 位置 of the chat's + panel: the demo phone's position on the map, sent with 发送; the
// adviser gets it (his answer names it), its bubble shows the address, and a tap on the
// bubble opens the place again (without 发送).
TEST(kvxapp, ALocationIsFixedSentShownAndOpened) {
  kvxAppRun app("kvxapp-home-location");
  const std::string map = (app.home() / "map.txt").string(), sent = (app.home() / "sent.txt").string(),
                    opened = (app.home() / "opened.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  args.insert(args.end(), {"--tap",        "@投资顾问王明",
                           "--wait-for",   "成交放量",
                           "--tap",        "351,642",
                           "--wait-for",   "位置",
                           "--tap",        "236,483",
                           "--wait-for",   "位置信息",
                           "--wait-gone",  "正在定位",
                           "--screenshot", app.png("kvxapp-messaging-location"),
                           "--dump-text",  map,
                           "--tap",        "350,42",
                           "--wait-for",   "收到“[位置]”",
                           "--screenshot", app.png("kvxapp-messaging-location-sent"),
                           "--dump-text",  sent,
                           "--tap",        "220,400",
                           "--wait-for",   "位置信息",
                           "--dump-text",  opened});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shownMap = kvxAppRun::read(map), shownSent = kvxAppRun::read(sent),
                    shownOpened = kvxAppRun::read(opened);
  EXPECT_TRUE(appHas(shownMap, "位置信息")) << shownMap;
  EXPECT_TRUE(appHas(shownMap, "发送")) << shownMap;
  EXPECT_FALSE(appHas(shownMap, "正在定位")) << shownMap;
  EXPECT_TRUE(appHas(shownSent, "广东省深圳市福田区深南大道6008号")) << shownSent;
  EXPECT_TRUE(appHas(shownSent, "收到“[位置]”")) << shownSent;
  EXPECT_FALSE(appHas(shownSent, "暂时无法获取位置信息")) << shownSent;
  EXPECT_TRUE(appHas(shownOpened, "位置信息")) << shownOpened;
  EXPECT_FALSE(appHas(shownOpened, "发送")) << shownOpened;
}

// 在线客服 greets once: its history ends with the greeting, and opening the window does not
// bring a second one; a question gets its answer.
TEST(kvxapp, CustomerServiceGreetsOnceAndAnswers) {
  kvxAppRun app("kvxapp-home-kefu");
  const std::string opened = (app.home() / "opened.txt").string(), asked = (app.home() / "asked.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  // A second greeting would come before the answer to the question (one stream, in order).
  args.insert(args.end(),
              {"--tap", "187,423", "--wait-gone", "消息中心", "--wait-for", "您好，欢迎咨询在线客服", "--dump-text",
               opened, "--tap", "150,642", "--type", "开户需要什么\n", "--wait-for", "已收到您的问题：“开户需要什么”",
               "--screenshot", app.png("kvxapp-messaging-kefu"), "--dump-text", asked});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shownOpened = kvxAppRun::read(opened), shownAsked = kvxAppRun::read(asked);
  EXPECT_EQ(appCount(shownOpened, "您好，欢迎咨询在线客服，请问有什么可以帮您？"), 1u) << shownOpened;
  EXPECT_EQ(appCount(shownAsked, "您好，欢迎咨询在线客服，请问有什么可以帮您？"), 1u) << shownAsked;
  EXPECT_TRUE(appHas(shownAsked, "已收到您的问题：“开户需要什么”")) << shownAsked;
}

// 退出群组 in the group's information: back in 消息中心 the group's row and its unread count
// are gone, and they do not come back with the server's group list.
TEST(kvxapp, LeavingAGroupTakesItsRowAway) {
  kvxAppRun app("kvxapp-home-leave-group");
  const std::string before = (app.home() / "before.txt").string(), after = (app.home() / "after.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  // The group's row, its information (●●●), ●●● again, 退出群组, 确定.
  args.insert(args.end(), {"--dump-text",  before,
                           "--tap",        "187,143",
                           "--wait-for",   "大家好，今天的成交量很大。",
                           "--tap",        "350,42",
                           "--wait-for",   "全部群成员(",
                           "--tap",        "350,42",
                           "--wait-for",   "退出群组",
                           "--tap",        "187,591",
                           "--wait-for",   "你确定要退出群",
                           "--tap",        "255,375",
                           "--wait-for",   "消息中心",
                           "--wait-gone",  "价值投资交流群",
                           "--screenshot", app.png("kvxapp-messaging-group-left"),
                           "--dump-text",  after});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shownBefore = kvxAppRun::read(before), shownAfter = kvxAppRun::read(after);
  EXPECT_TRUE(appHas(shownBefore, "价值投资交流群")) << shownBefore;
  EXPECT_TRUE(appHas(shownAfter, "消息中心")) << shownAfter;
  EXPECT_FALSE(appHas(shownAfter, "价值投资交流群")) << shownAfter;
}

// A card of the news account opens its article, a page of the demo server.
TEST(kvxapp, AServiceCardOpensItsDemoPage) {
  kvxAppRun app("kvxapp-home-card");
  const std::string page = (app.home() / "page.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  // The account's screen (管理), then its card's page in place of it.
  args.insert(args.end(), {"--tap", "187,283", "--wait-for", "管理", "--tap", "187,180", "--wait-gone", "管理",
                           "--screenshot", app.png("kvxapp-messaging-card-page"), "--dump-text", page});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(page);
  EXPECT_TRUE(appHas(shown, "今日早报：三大指数集体高开")) << shown;
  EXPECT_FALSE(appHas(shown, "页面加载失败")) << shown;
}

// Its card with the app's own link opens the stock's detail screen, as a page's link would.
TEST(kvxapp, AServiceCardWithTheAppsLinkOpensTheStocksDetail) {
  kvxAppRun app("kvxapp-home-card-link");
  const std::string detail = (app.home() / "detail.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  args.insert(args.end(),
              {"--tap", "187,283", "--wait-for", "管理", "--tap", "@海岳银行今日行情", "--wait-gone", "管理",
               "--wait-for", "600001", "--screenshot", app.png("kvxapp-messaging-card-detail"), "--dump-text", detail});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(detail);
  for (const char* part : {"海岳银行", "600001", "分时", "买入"})
    EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
}

TEST(kvxapp, TheServiceAccountsNoticesWithManage) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  // The service account's row (the third, under the group and 股价预警), then 管理.
  args.insert(args.end(), {"--tap", "187,283", "--wait-for", "管理", "--tap", "350,42", "--wait-for", "全选",
                           "--screenshot", app.png("kvxapp-messaging-service"), "--dump-text", texts});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  for (const char* part : {"财富资讯", "今日早报：三大指数集体高开", "【公告】本周六凌晨系统升级，期间暂停服务。", "取消", "全选", "删除"})
    EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
}

// Its 联系人 by friend group, 我的 there (the user's own card, by his name), and the 设置 tab
// (the account: his head picture, the default one while he has none, and his name).
TEST(kvxapp, TheServiceAppTypeHasContactsByFriendGroupTheOwnCardAndTheAccount) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string(), mine = (app.home() / "mine.txt").string(),
                    account = (app.home() / "account.txt").string(), accountPng = app.png("kvxapp-messaging-account");
  std::vector<std::string> args{"--im-app-type", "service"};
  args.insert(args.end(), kAppOpenMessages.begin(), kAppOpenMessages.end());
  // 联系人, then the group's header opens it; each screen waited for by what it shows.
  args.insert(args.end(), {"--tap",       "187,645",      "--wait-for",   "我的好友",
                           "--tap",       "187,130",      "--wait-for",   "投资顾问王明",
                           "--wait-for",  "设置",         "--screenshot", app.png("kvxapp-messaging-contacts"),
                           "--dump-text", texts,          "--tap",        "@我的",
                           "--wait-for",  "开户营业部",   "--screenshot", app.png("kvxapp-messaging-own-card"),
                           "--dump-text", mine,           "--tap",        "@返回",
                           "--wait-for",  "我的好友",     "--tap",        "@设置",
                           "--wait-for",  "消息开关设置", "--screenshot", accountPng,
                           "--dump-text", account});
  ASSERT_TRUE(app.start(args));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  for (const char* part : {"消息", "联系人", "设置", "好友", "我的好友", "2/2", "张三", "投资顾问王明"})
    EXPECT_TRUE(appHas(shown, part)) << part << "\n" << shown;
  const std::string card = kvxAppRun::read(mine);
  EXPECT_TRUE(appHas(card, "个人资料")) << card;
  EXPECT_TRUE(appHas(card, "演示用户")) << card;
  EXPECT_FALSE(appHas(card, "kvxdemo")) << card;
  const std::string own = kvxAppRun::read(account);
  EXPECT_TRUE(appHas(own, "头像")) << own;
  EXPECT_TRUE(appHas(own, "演示用户")) << own;
  // The head at the 头像 row's right end is the grey default head, not a bare red disc.
  auto shot = cg::Image::fromFile(accountPng);
  ASSERT_TRUE(shot);
  const double k = shot->pixelWidth() / 375.0;
  int red = 0, grey = 0;
  for (int y = static_cast<int>(92 * k); y < static_cast<int>(120 * k); ++y)
    for (int x = static_cast<int>(306 * k); x < static_cast<int>(334 * k); ++x) {
      const cg::Pixel p = shot->pixelAt(x, y);
      red += p.r > 200 && p.g < 80 && p.b < 80;
      grey += std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20 && p.r > 150 && p.r < 235;
    }
  EXPECT_EQ(red, 0);
  EXPECT_GT(grey, 0);
}

std::vector<std::string> appLines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

TEST(kvxapp, ASidewaysDragOnTheChartKeepsTheStockAndOneOnTheHeaderPagesOn) {
  kvxAppRun app;
  const std::string onChart = (app.home() / "chart.txt").string(), onHeader = (app.home() / "header.txt").string();
  // The watch list (行情, 自选), its first row 示范银行, its day K-line; then a drag on the
  // chart and one on the price header. The detail is waited for by its 删自选, the day K-line
  // by the intraday chart's 叠加 gone, the next stock by its name.
  ASSERT_TRUE(app.start(
      kvxWithSteps(kvxHomeShown, {"--tap",       "93,645",         "--wait-for",   "涨幅榜",
                                  "--tap",       "162,42",         "--wait-for",   "+添加自选股",
                                  "--tap",       "100,220",        "--wait-for",   "删自选",
                                  "--tap",       "155,250",        "--wait-gone",  "叠加",
                                  "--drag",      "300,360,80,360", "--dump-text",  onChart,
                                  "--drag",      "300,120,60,120", "--wait-for",   "海岳银行",
                                  "--dump-text", onHeader,         "--screenshot", app.png("kvxapp-detail-paged")})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const auto chart = appLines(kvxAppRun::read(onChart)), header = appLines(kvxAppRun::read(onHeader));
  ASSERT_GE(chart.size(), 2u) << app.output();
  EXPECT_EQ(chart[0], "示范银行");
  EXPECT_EQ(chart[1], "600000");
  ASSERT_GE(header.size(), 2u);
  EXPECT_EQ(header[0], "海岳银行");
  EXPECT_EQ(header[1], "600001");
}

TEST(kvxapp, WithTheSidePanelsOnTheMainInterfaceIsFoundAtOnce) {
  kvxAppRun app;
  const std::string texts = (app.home() / "texts.txt").string();
  kvxAppRunMode mode;
  mode.env = {"KVX_SIDE_PANELS=both"};
  // 行情 of the tab bar, the side menu's centre, opens the quote home.
  ASSERT_TRUE(app.start(
      kvxWithSteps(kvxDisclaimerClosed, {"--wait-for", "龙虎榜", "--tap", "93,645", "--wait-for", "涨幅榜",
                                         "--dump-text", texts, "--screenshot", app.png("kvxapp-side-panels")}),
      mode));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  EXPECT_FALSE(appHas(app.output(), "did not appear")) << app.output();
  EXPECT_TRUE(appHas(kvxAppRun::read(texts), "自选")) << kvxAppRun::read(texts);
}

TEST(kvxapp, ChildrenEndWhenTheAppIsKilled) {
  kvxAppRun app;
  // The app is to run until the test kills it: a wall time longer than the test waits.
  ASSERT_TRUE(app.start({"--wait", "60", "--screenshot", app.png("kvxapp-killed")}));
  // The market simulator, the two messaging servers (and the broker, when installed).
  ASSERT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).size() >= 4; }, 60)) << app.output();
  app.kill(SIGKILL);
  app.wait(10);
  EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 10));
}

// Whatever umask it is started with, what the app makes under its home (the chat databases
// with their journals, the preferences, caches, logs) is the user's alone.
TEST(kvxapp, WhatTheAppMakesUnderItsHomeIsTheUsersAlone) {
  kvxAppRun app("kvxapp-modes");
  const mode_t before = ::umask(022);
  const std::string texts = (app.home() / "texts.txt").string();
  std::vector<std::string> args = kAppOpenMessages;
  args.insert(args.end(), {"--tap", "@投资顾问王明", "--wait-for", "成交放量", "--screenshot",
                           app.png("kvxapp-modes-chat"), "--dump-text", texts});
  const bool started = app.start(args);
  ::umask(before);
  ASSERT_TRUE(started);
  ASSERT_EQ(app.wait(120), 0) << app.output();
  size_t files = 0, databases = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(app.home(), ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p == app.home() / "kvxapp.out") continue;  // the test's own redirect of the output
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    EXPECT_EQ(st.st_mode & 077, 0u) << p << " mode " << std::oct << (st.st_mode & 0777);
    ++files;
    if (p.extension() == ".sqlite") ++databases;
  }
  EXPECT_GT(files, 10u);
  EXPECT_GT(databases, 0u) << "no chat database made: the check saw too little";
}

// 综合排名's 最近浏览 lists the stocks whose detail was opened, the last first.
TEST(kvxapp, TheRecentlyViewedMenuListsTheStocksViewedNewestFirst) {
  kvxAppRun app;
  const std::string texts = (app.home() / "recent.txt").string();
  // The watch list's 示范银行 (its first stock row), back, its 海岳银行, back; then 首页,
  // 综合排名, 最近浏览 (the menu's second row).
  ASSERT_TRUE(app.start(kvxWithSteps(
      kvxWithSteps(kvxHomeShown, kvxWatchList),
      {"--tap",      "100,220",     "--wait-for",  "删自选",      "--wait-for",   "示范银行",
       "--tap",      "22,42",       "--wait-for",  "+添加自选股", "--tap",        "100,272",
       "--wait-for", "删自选",      "--wait-for",  "海岳银行",    "--tap",        "22,42",
       "--wait-for", "+添加自选股", "--tap",       "31,645",      "--tap",        "330,207",
       "--wait-for", "最近浏览",    "--tap",       "100,140",     "--wait-for",   "总手",
       "--wait-for", "示范银行",    "--dump-text", texts,         "--screenshot", app.png("kvxapp-recently-viewed")})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  const size_t second = shown.find("海岳银行\n600001"), first = shown.find("示范银行\n600000");
  ASSERT_NE(second, std::string::npos) << shown;
  ASSERT_NE(first, std::string::npos) << shown;
  EXPECT_LT(second, first) << shown;
  EXPECT_FALSE(appHas(shown, "查无相应的排名数据")) << shown;
}

// The home's 搜索: a stock picked there (its detail opens) is in the history the next
// search shows, with the row that clears it.
TEST(kvxapp, TheHomesSearchShowsTheStockPickedBefore) {
  kvxAppRun app;
  const std::string texts = (app.home() / "history.txt").string();
  ASSERT_TRUE(app.start(kvxWithSteps(
      kvxHomeShown,
      {"--tap",      "353,42",       "--wait-for",  "隐藏",     "--type",       "600001",
       "--wait-for", "海岳银行",     "--tap",       "150,84",   "--wait-for",   "删自选",
       "--tap",      "22,42",        "--wait-for",  "我的资讯", "--tap",        "353,42",
       "--wait-for", "清除搜索历史", "--dump-text", texts,      "--screenshot", app.png("kvxapp-search-history")})));
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(texts);
  EXPECT_TRUE(appHas(shown, "600001\n海岳银行")) << shown;
}

}  // namespace
