// A week of use on one home, as a person meets it: each day a start at that day's moment
// (KVX_CLOCK), what the user does that day, and what the earlier days left read back from the
// screen in the order he comes to it; the app is killed (SIGKILL, as a phone kills a
// backgrounded app) between days. The restart sweep proves each state alone on a fresh home;
// here they are combined: a news topic subscribed, a trade login and a buy before messaging,
// the holding and its money the next day and a log-out, chats with the adviser and a friend,
// a group left before the history is replayed again, the messaging server away for a day and
// back, 开户 left at its ID-card step one day and gone on with the next (its pages run the
// engine: those days have the display).
//
// Reset at every start on purpose, and checked as reset here: the trade login (asked again;
// only the account typed is kept), the quote refresh interval (3 s again) and the messaging
// skin (the blue one again).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Plist.h"
#include "graphics/Image.h"
#include "kvxAppTestSupport_test.h"

namespace {

// A value the app keeps in its home's defaults ("" when not there).
std::string weekKept(const std::filesystem::path& home, const std::string& key) {
  std::ifstream in(home / "Library/Preferences/com.kvx.kvxapp.plist", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto kept = ns::plistFromBytes(bytes);
  const ns::Dictionary* d = kept ? kept->ifDictionary() : nullptr;
  return d ? d->get(key).stringValue() : std::string();
}

// One day's run: its steps, with checkpoints where the screen's texts are read.
class kvxWeekDay {
 public:
  kvxWeekDay(const std::string& home, std::string name, std::string clock)
      : home_(kvx::testing::appHome() / home), homeName_(home), name_(std::move(name)), clock_(std::move(clock)) {}
  kvxWeekDay& then(const std::vector<std::string>& steps) {
    steps_ = kvxWithSteps(steps_, steps);
    return *this;
  }
  // The screen now shows every text of `shown` and none of `notShown`.
  kvxWeekDay& check(const std::string& what, std::vector<std::string> shown, std::vector<std::string> notShown = {}) {
    checks_.push_back({what, std::move(shown), std::move(notShown)});
    steps_ = kvxWithSteps(steps_, {"--dump-text", file(checks_.size() - 1)});
    return *this;
  }
  // The conversation list now shows these rows with these badges ("" for none).
  kvxWeekDay& badges(const std::string& what, std::vector<std::pair<std::string, std::string>> rows) {
    checks_.push_back({what, {}, {}, std::move(rows)});
    steps_ = kvxWithSteps(steps_, {"--dump-text", file(checks_.size() - 1)});
    return *this;
  }
  kvxWeekDay& env(const std::string& e) {
    env_.push_back(e);
    return *this;
  }
  // A picture of the screen now (in KVX_PNG_DIR when set, else in the home).
  kvxWeekDay& shot(const std::string& name) {
    const auto png = kvx::testing::pngPath("kvxapp-week-" + name);
    steps_ = kvxWithSteps(steps_, {"--screenshot", png ? *png : (home_ / ("kvxapp-week-" + name + ".png")).string()});
    return *this;
  }
  // The day's web pages run the engine (开户's steps need their scripts).
  kvxWeekDay& onDisplay() {
    display_ = true;
    return *this;
  }
  // The kill waits until the app has kept this value on its own (as it keeps a draft a
  // second after the typing), not for a set time.
  kvxWeekDay& killOnceKept(std::string key, std::string value) {
    keptKey_ = std::move(key);
    keptValue_ = std::move(value);
    return *this;
  }
  // Runs the day on the home, then kills the app once its last step is done.
  void run() {
    kvxAppRun app(homeName_);
    kvxAppRunMode mode;
    mode.display = display_;
    mode.env = env_;
    mode.env.push_back("KVX_CLOCK=" + clock_);
    const std::string done = (home_ / (name_ + "-done.txt")).string();
    std::filesystem::remove(done);
    for (size_t i = 0; i < checks_.size(); ++i) std::filesystem::remove(file(i));
    ASSERT_TRUE(app.start(
        kvxWithSteps(steps_, {"--screenshot", app.png("kvxapp-week-" + name_), "--dump-text", done, "--wait", "600"}),
        mode));
    bool ended = false;
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(done) || (ended = app.wait(0) != -1); }, 400))
        << name_ << "\n"
        << app.output();
    ASSERT_FALSE(ended) << name_ << "\n" << app.output();
    if (!keptKey_.empty()) {
      EXPECT_TRUE(kvxPollUntil([&] { return weekKept(home_, keptKey_) == keptValue_; }, 30))
          << name_ << ": " << keptKey_ << " is " << weekKept(home_, keptKey_);
    }
    app.kill(SIGKILL);
    EXPECT_EQ(app.wait(30), 128 + SIGKILL);
    EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 30));
    for (size_t i = 0; i < checks_.size(); ++i) {
      const auto& c = checks_[i];
      const std::string shown = kvxAppRun::read(file(i));
      for (const auto& s : c.shown)
        EXPECT_NE(shown.find(s), std::string::npos) << name_ << ", " << c.what << ": " << s << " in\n" << shown;
      for (const auto& s : c.notShown)
        EXPECT_EQ(shown.find(s), std::string::npos) << name_ << ", " << c.what << ": not " << s << " in\n" << shown;
      for (const auto& [title, badge] : c.badges)
        EXPECT_EQ(kvxConversationBadge(shown, title), badge) << name_ << ", " << c.what << ": " << title << "\n"
                                                             << shown;
    }
    shot_ = app.png("kvxapp-week-" + name_);
  }
  const std::string& screenshot() const { return shot_; }
  // The texts a check read (once the day has run).
  std::string shown(const std::string& what) const {
    for (size_t i = 0; i < checks_.size(); ++i)
      if (checks_[i].what == what) return kvxAppRun::read(file(i));
    return {};
  }

 private:
  struct Check {
    std::string what;
    std::vector<std::string> shown, notShown;
    std::vector<std::pair<std::string, std::string>> badges = {};
  };
  std::string file(size_t i) const { return (home_ / (name_ + "-" + std::to_string(i) + ".txt")).string(); }
  std::filesystem::path home_;
  std::string homeName_, name_, clock_, keptKey_, keptValue_;
  std::vector<std::string> steps_, env_;
  std::vector<Check> checks_;
  std::string shot_;
  bool display_ = false;
};

// 行情's logo: the message centre with the demo's rows in.
// (行情 opens on its page last shown: the market or the watch list.)
const std::vector<std::string> kWeekMessages{"--tap", "93,645",     "--wait-for", "自选",       "--tap",
                                             "32,42", "--wait-for", "消息中心",   "--wait-for", "投资顾问王明"};
// From the message centre: the adviser's chat.
const std::vector<std::string> kWeekAdviser{"--tap", "@投资顾问王明", "--wait-gone", "消息中心"};
// Back from a chat to the message centre.
const std::vector<std::string> kWeekBackToList{"--tap", "22,42", "--wait-for", "消息中心"};
// From the message centre back to 行情.
const std::vector<std::string> kWeekBackToQuotes{"--tap", "22,42", "--wait-for", "自选"};
// An adviser's question asked and answered (in a chat just opened: the input at the bottom).
std::vector<std::string> weekAsk(const std::string& q) {
  return {"--tap", "150,642", "--type", q + "\n", "--wait-for", "收到“" + q + "”"};
}
// The same once the input has the focus (the keyboard up: the input above it).
std::vector<std::string> weekAskAgain(const std::string& q) {
  return {"--type", q + "\n", "--wait-for", "收到“" + q + "”"};
}
// From the home: 资讯's 订阅, its 我的订阅 tab.
const std::vector<std::string> kWeekSubscriptions{"--tap", "47,207", "--wait-for",  "个股雷达",
                                                  "--tap", "342,42", "--wait-for",  "人工智能",
                                                  "--tap", "281,84", "--wait-gone", "人工智能"};
// 我的's settings page: 行情设置's 刷新间隔.
const std::vector<std::string> kWeekRefresh{"--tap", "279,645", "--wait-for", "银证转账",
                                            "--tap", "351,42",  "--wait-for", "行情刷新设置",
                                            "--tap", "100,137", "--wait-for", "刷新间隔"};

// On the order form: 100 of 600000 at the price it offers (the best ask: the buy fills).
const std::vector<std::string> kWeekBuy{"--tap",      "120,127",          "--type",      "600000",
                                        "--wait-for", "600000(示范银行)", "--wait-for",  "A880001001 股东账户",
                                        "--tap",      "120,309",          "--type",      "100",
                                        "--tap",      "120,390",          "--wait-for",  "确认买入该证券?",
                                        "--tap",      "107,424",          "--wait-for",  "委托成功,合同号:",
                                        "--tap",      "187,370",          "--wait-gone", "委托成功"};
// From the order form: its 持仓 tab with the holdings.
const std::vector<std::string> kWeekHoldings{"--tap", "262,85", "--wait-for", "600001"};
// From the order form: 查询's 资金查询, its row's 详细 (the figures in words).
const std::vector<std::string> kWeekFunds{"--tap",     "337,85",     "--wait-for", "资金查询", "--tap",
                                          "@资金查询", "--wait-for", "人民币",     "--tap",    "@人民币",
                                          "--tap",     "93,645",     "--wait-for", "上条"};
// From the funds' 详细 back to the order form.
const std::vector<std::string> kWeekFundsLeft{"--tap",    "22,42", "--wait-gone", "上条",       "--wait-for",
                                              "冻结资金", "--tap", "22,42",       "--wait-for", "资金查询"};

// 开户 from the home. Its pages run their scripts only with a display (the program has a
// virtual one); without it the week runs without them.
bool weekHasDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}
// (The home builds its parts again as their answers come: the tap waits for the last, the
// function chosen on Monday.)
const std::vector<std::string> kWeekOpening{"--wait-for", "我的资讯", "--wait-for", "国债逆回购",
                                            "--tap",      "187,487",  "--wait-for", "联系客服"};
// On its first step: 下一步, then both sides of the ID card by the automatic scan, each read
// and confirmed (核对无误); the page shows both pictures and the name and number read.
const std::vector<std::string> kWeekIdCardTaken{
    "--wait-for", "欢迎在线开户", "--wait-for", "下一步",          "--tap", "187,392",   "--wait-for",  "拍摄人像面",
    "--tap",      "187,246",      "--tap",      "@自动扫描(推荐)", "--tap", "@核对无误", "--wait-gone", "拍摄人像面",
    "--tap",      "187,378",      "--tap",      "@自动扫描(推荐)", "--tap", "@核对无误", "--wait-gone", "拍摄国徽面"};
// The ID-card step with both pictures in their boxes (their link texts gone) and the items read.
const std::vector<std::string> kWeekIdCardShown{"2 上传身份证", "姓名\n样例", "990101200001010011"};
const std::vector<std::string> kWeekIdCardNotShown{"拍摄人像面", "拍摄国徽面", "拍摄后自动识别", "欢迎在线开户"};
// 关闭 asks first, and 确定 leaves for the home.
const std::vector<std::string> kWeekOpeningClosed{"--tap",      "@关闭",   "--wait-for",  "已完成的步骤会保留",
                                                  "--tap",      "@确定",   "--wait-gone", "联系客服",
                                                  "--wait-for", "我的资讯"};

// The figure under a label of a 详细 dump ("资金余额" -> "199010.00").
std::string weekFigure(const std::string& shown, const std::string& label) {
  const auto lines = kvxDumpLines(shown);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find(label) != std::string::npos) return lines[i + 1];
  return "";
}

// Whether the top bar of a screenshot is the blue skin's (not the black one's).
bool weekBlueBar(const std::string& png) {
  const auto shot = cg::Image::fromFile(png);
  if (!shot) return false;
  const double k = shot->pixelWidth() / 375.0;
  const auto p = shot->pixelAt(static_cast<int>(300 * k), static_cast<int>(10 * k));
  return p.b > 180 && p.r < 100;
}

TEST(kvxappWeek, OneHomeFromMondayToSaturday) {
  const std::string home = "kvxapp-week";
  std::filesystem::remove_all(kvx::testing::appHome() / home);

  // Monday in trading hours: the home customised, a news topic subscribed (on a phone
  // verified), a watch-list row deleted, a trade login and a buy, then messaging: the adviser asked, a
  // draft left, 张三 greeted from 通讯录, the black skin, a group left.
  kvxWeekDay monday(home, "monday", "2026-12-28T10:30");
  monday.then(kvxHomeShown)
      .then({"--tap", "262,487", "--wait-for",  "我要定制", "--tap",      "343,42",      "--wait-for",
             "完成",  "--tap",   "141,492",     "--tap",    "343,42",     "--wait-gone", "完成",
             "--tap", "22,42",   "--wait-gone", "我要定制", "--wait-for", "国债逆回购"})
      .then({"--tap",      "47,207",           "--wait-for", "个股雷达",  "--tap",      "342,42",
             "--wait-for", "手机号码验证",     "--tap",      "187,137",   "--type",     "13800138000",
             "--tap",      "309,182",          "--wait-for", "重新发送(", "--tap",      "130,182",
             "--type",     "123456",           "--tap",      "187,257",   "--wait-for", "热门主题",
             "--wait-for", "均线多头",         "--tap",      "329,175",   "--tap",      "22,42",
             "--wait-for", "均线多头板块异动", "--tap",      "22,42",     "--wait-for", "国债逆回购"})
      .then(kvxWatchList)
      .then({"--tap", "307,42", "--wait-for", "拖动", "--tap", "20,120", "--wait-for", "确定删除该股票?", "--tap",
             "107,380", "--wait-gone", "确定删除该股票?", "--wait-gone", "上证指数", "--tap", "22,42", "--wait-for",
             "+添加自选股"})
      .then(kvxTradeLoginAsked)
      .then(kvxWithSteps(kvxTradeLogin("880001"), {"--wait-for", "资金账号:88**01"}))
      .then(kWeekBuy)
      .then(kWeekHoldings)
      .then({"--wait-for", "600000"})
      .then(kWeekFunds)
      .check("the funds after the buy", {"资金余额", "可用资金"}, {"200000.00"})
      .then(kWeekFundsLeft)
      .then({"--tap", "22,42", "--wait-for", "融资融券"})
      .then(kvxWithSteps(kWeekRefresh,
                         {"--tap", "240,95", "--wait-for", "关闭", "--tap", "166,182", "--wait-gone", "关闭", "--tap",
                          "22,42", "--wait-for", "行情刷新设置", "--tap", "22,42", "--wait-for", "银证转账"}))
      .then(kWeekMessages)
      // Back from the alert page the list is at its place: a tap on the alert row (the
      // second) opens the page again.
      .then({"--tap", "@股价预警", "--wait-for", "一键清除"})
      .then({"--tap", "22,42", "--wait-for", "消息中心", "--wait-gone", "一键清除"})
      .check("the list after the alert page", {"消息中心", "股价预警"}, {"返回"})
      .then({"--tap", "150,205", "--wait-for", "一键清除"})
      .check("the alert row tapped", {"一键清除"})
      .then({"--tap", "22,42", "--wait-for", "消息中心"})
      .then(kWeekAdviser)
      .then({"--wait-for", "成交放量"})
      .then(weekAsk("周一的提问"))
      // A paste between two characters (the input keeps its focus after a send, above the
      // keyboard): "P2" cut, "甲乙" typed, the caret put after 甲.
      .then({"--type", "P2", "--key", "ctrl+a", "--key", "ctrl+x", "--type", "甲乙", "--tap", "67,426", "--key",
             "ctrl+v"})
      .check("the paste in the middle", {"甲P2乙"})
      .then({"--key", "ctrl+a", "--key", "delete", "--type", "周一没写完的话"})
      .then(kWeekBackToList)
      .then({"--tap",       "290,42",
             "--wait-for",  "张三",
             "--tap",       "@张三(在线)",
             "--wait-gone", "通讯录",
             "--tap",       "150,642",
             "--type",      "你好张三\n",
             "--wait-for",  "我在开会，稍后回复你。",
             "--tap",       "22,42",
             "--wait-gone", "我在开会，稍后回复你。",
             "--wait-for",  "通讯录",
             "--tap",       "@<",
             "--wait-for",  "消息中心"})
      // The black skin (消息设置, 更多, 切换皮肤), then back a screen at a time.
      .then({"--tap", "350,42", "--wait-for", "消息设置", "--tap", "350,42", "--wait-for", "切换皮肤"})
      .then({"--tap", "187,248", "--wait-for", "黑色主题", "--tap", "187,156", "--tap", "22,42"})
      .then({"--wait-for", "意见反馈", "--tap", "22,42", "--wait-for", "消息提醒设置", "--tap", "22,42"})
      .then({"--wait-for", "消息中心", "--wait-gone", "消息提醒设置"})
      .then(
          {"--wait-for", "价值投资交流群", "--tap",      "@价值投资交流群", "--wait-for",  "大家好，今天的成交量很大。",
           "--tap",      "350,42",         "--wait-for", "全部群成员(",     "--tap",       "350,42",
           "--wait-for", "退出群组",       "--tap",      "187,591",         "--wait-for",  "你确定要退出群",
           "--tap",      "255,375",        "--wait-for", "消息中心",        "--wait-gone", "价值投资交流群"})
      .check("the list after the group was left", {"投资顾问王明", "在线客服", "张三"}, {"价值投资交流群", "演示用户"});
  monday.run();
  if (HasFatalFailure()) return;

  // Tuesday before the open: messaging logs in after Monday's trade login, the adviser
  // answers; Monday's draft and answer are there, the group stays left, the history filed
  // under its own people; Monday's buy is held with its money spent; the trade login, the
  // refresh interval and the skin were reset.
  kvxWeekDay tuesday(home, "tuesday", "2026-12-29T09:00");
  tuesday.then(kWeekMessages)
      .check("the list", {"投资顾问王明", "在线客服", "财富资讯"}, {"价值投资交流群", "演示用户", "点击重新连接"})
      // The adviser's chat was read on Monday; the rows never opened keep their counts.
      .badges("the badges", {{"投资顾问王明", ""}, {"张三", ""}, {"在线客服", "1"}, {"财富资讯", "2"}})
      .then({"--tap", "@张三", "--wait-gone", "消息中心", "--wait-for", "你好张三"})
      .check("Monday's chat with 张三", {"你好张三", "我在开会，稍后回复你。"},
             {"大家好，今天的成交量很大。", "谢谢王老师！", "收到“周一的提问”"})
      .then(kWeekBackToList)
      .then(kWeekAdviser)
      .then({"--wait-for", "收到“周一的提问”"})
      .check("Monday's chat", {"周一没写完的话", "收到“周一的提问”", "投资顾问王明"},
             {"adviser01", "量能配合，短线可以关注。", "大家好，今天的成交量很大。"})
      .then({"--tap", "150,642", "--type", "\n", "--wait-for", "收到“周一没写完的话”"})
      .then(weekAskAgain("周二的问题"))
      .then(kWeekBackToList)
      .then(kWeekBackToQuotes)
      .then(kWeekRefresh)
      .check("the refresh interval", {"刷新间隔(秒)\n3\n"})
      .then({"--tap", "22,42", "--wait-for", "行情刷新设置", "--tap", "22,42", "--wait-for", "银证转账"})
      .then({"--tap", "31,645", "--wait-for", "我的资讯", "--wait-for", "国债逆回购"})
      .check("the home", {"国债逆回购", "定制"});
  // 开户 as far as its ID-card step, both sides taken, then left by 关闭.
  if (weekHasDisplay())
    tuesday.onDisplay()
        .then(kWeekOpening)
        .then(kWeekIdCardTaken)
        .check("开户 left at the ID step", kWeekIdCardShown, kWeekIdCardNotShown)
        .shot("opening-left")
        .then(kWeekOpeningClosed);
  tuesday.then(kWeekSubscriptions)
      .then({"--wait-for", "均线多头"})
      .check("Monday's subscription", {"我的订阅", "均线多头"})
      .then({"--tap", "22,42", "--wait-for", "个股雷达", "--tap", "22,42", "--wait-for", "国债逆回购"})
      .then(kvxWatchList)
      .then({"--wait-for", "示范银行"})
      .check("the watch list", {"海岳银行", "示范银行"}, {"上证指数"})
      .then(kvxTradeLoginAsked)
      .check("the trade login", {"880001", "登 录"})
      // Logged in again (the account field selected and typed over), then out by the trade
      // screen's 退出登录.
      .then({"--tap", "150,103", "--key", "ctrl+a", "--type", "880001", "--tap", "150,150", "--type", "111111", "--tap",
             "187,236", "--wait-for", "资金账号:88**01"})
      // Monday's buy is held and sells now; its money stays spent.
      .then(kWeekHoldings)
      .check("the holdings", {"600000", "600001"})
      .then(kWeekFunds)
      .check("the funds", {"资金余额", "可用资金"})
      .then(kWeekFundsLeft)
      .then({"--tap", "@退出登录", "--wait-for", "确定退出当前登录账号？", "--tap", "@确定", "--wait-for",
             "交易账号已登出"})
      .check("the log-out", {"交易账号已登出", "融资融券"}, {"资金账号:88**01"})
      .then({"--tap", "@确定", "--wait-gone", "交易账号已登出", "--wait-for", "融资融券"})
      .then(kWeekMessages)
      // A line in the user's own group (its members say more while the app is away).
      .then({"--tap",        "290,42",         "--wait-for",    "位联系人",     "--tap",    "@群组", "--wait-for",
             "我的投资小组", "--tap",          "@我的投资小组", "--wait-gone",  "新建群组", "--tap", "150,642",
             "--type",       "周二群里的话\n", "--wait-for",    "周二群里的话", "--tap",    "22,42", "--wait-for",
             "新建群组",     "--tap",          "22,42",         "--wait-for",   "位联系人", "--tap", "@<",
             "--wait-for",   "消息中心"})
      // Killed inside a chat that counted unread, with a draft typed: both are kept.
      .then({"--tap", "@在线客服", "--wait-gone", "消息中心", "--tap", "150,642", "--type", "客服草稿等五秒"})
      .killOnceKept("JQIMChatDraft:kvxdemo:kefu01", "客服草稿等五秒");
  tuesday.run();
  if (HasFatalFailure()) return;
  // The same money on Tuesday, and back what Monday's seeded open buy (100 at 9.80) held: it
  // lapsed at Monday's close.
  const std::string bought = monday.shown("the funds after the buy"), held = tuesday.shown("the funds");
  EXPECT_EQ(weekFigure(held, "资金余额"), weekFigure(bought, "资金余额")) << bought << "\n" << held;
  EXPECT_NEAR(std::stod("0" + weekFigure(held, "可用资金")), std::stod("0" + weekFigure(bought, "可用资金")) + 980,
              0.005)
      << bought << "\n"
      << held;
  EXPECT_TRUE(weekBlueBar(tuesday.screenshot())) << "the skin is the blue one again";
  if (weekHasDisplay()) {
    // 开户's steps and pictures are the user's identity: in the home, his alone.
    const auto kept = kvx::testing::appHome() / home / "Library/kvxAccountOpeningProgress.json";
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(std::filesystem::status(kept).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // Wednesday afternoon with the messaging server away: trading asks for its login again;
  // the list says the server is away and offers its retry; the chat keeps its history, a
  // line written is told as not sent.
  kvxWeekDay wednesday(home, "wednesday", "2026-12-30T14:00");
  wednesday.then({"--im-server", "127.0.0.1:1"});
  // 开户 again: at the ID-card step left yesterday, both pictures and the items read there,
  // so its 下一步 goes on to the video witness.
  if (weekHasDisplay())
    wednesday.onDisplay()
        .then(kWeekOpening)
        .then({"--wait-for", "990101200001010011"})
        .check("开户 the next day", kWeekIdCardShown, kWeekIdCardNotShown)
        .shot("opening-next-day")
        .then({"--tap", "187,581", "--wait-for", "与见证人员视频通话"})
        .check("开户 on to the witness", {"3 视频见证", "开始视频见证"}, {"拍摄本人二代身份证"})
        .then(kWeekOpeningClosed);
  wednesday.then(kvxTradeLoginAsked)
      .check("the trade login after the log-out", {"登 录"}, {"资金账号:"})
      .then({"--tap", "22,42", "--wait-for", "融资融券"})
      .then(kWeekMessages)
      .then({"--wait-for", "点击重新连接"})
      .check("the list offline", {"连接被拒，点击重新连接", "投资顾问王明"}, {"价值投资交流群", "演示用户"})
      .then(kWeekAdviser)
      .then({"--wait-for", "收到“周二的问题”", "--tap", "150,642", "--type", "周三离线\n", "--wait-for",
             "网络未连接，消息未发出，可长按消息重发"})
      .check("the chat offline", {"收到“周二的问题”", "周三离线"});
  wednesday.run();
  if (HasFatalFailure()) return;

  // Friday, the app away: 张三 writes in the user's group (the demo server keeps it in its
  // state, as a server keeps a room's history).
  const auto state = kvx::testing::appHome() / home / "imdemo" / "state.json";
  const std::string say = "KVX_CLOCK=2027-01-01T12:00 python3 " +
                          (kvx::testing::sourceDir() / "tools/imsim/imsim.py").string() + " --mode say --state " +
                          state.string() + " --room g1002 --from zhang3 --text 张三周五在群里留言 > /dev/null";
  ASSERT_EQ(std::system(say.c_str()), 0) << say;

  // Saturday, the market at rest, the server back: the adviser answers again, Wednesday's
  // line stays marked failed with its 重发, nobody has a chat with himself; Tuesday's draft
  // is there and its chat read; the group's line of Friday is shown once, counted unread.
  kvxWeekDay saturday(home, "saturday", "2027-01-02T10:00");
  saturday.then(kWeekMessages)
      .then({"--wait-for", "张三周五在群里留言"})
      .check("the list", {"投资顾问王明", "我的投资小组", "张三周五在群里留言"},
             {"价值投资交流群", "演示用户", "点击重新连接"})
      .badges("the badges", {{"投资顾问王明", ""}, {"在线客服", ""}, {"财富资讯", "2"}, {"我的投资小组", "1"}})
      .then({"--tap", "@在线客服", "--wait-gone", "消息中心", "--wait-for", "客服草稿等五秒"})
      .check("Tuesday's draft", {"客服草稿等五秒"})
      .then({"--tap", "22,42", "--wait-for", "消息中心", "--tap", "@我的投资小组", "--wait-gone", "消息中心",
             "--wait-for", "张三周五在群里留言"})
      .check("the group's lines", {"周二群里的话", "张三周五在群里留言"})
      .then({"--tap", "22,42", "--wait-for", "消息中心"})
      .then(kWeekAdviser)
      .then(weekAsk("周六的问题"))
      .check("the chat", {"收到“周六的问题”", "周三离线"}, {"adviser01"})
      .then({"--long-press", "@周三离线", "--wait-for", "重发"})
      .check("Wednesday's line", {"删除", "重发"});
  saturday.run();
  const std::string lines = saturday.shown("the group's lines");
  EXPECT_EQ(lines.find("张三周五在群里留言"), lines.rfind("张三周五在群里留言")) << "once\n" << lines;
}

// A treasury repo lend on the Thursday before the New Year holiday, on one home: refused in
// the form for a quantity outside its unit, then filled at the best bid and one of the day's
// fills; lent over the holiday and the weekend; its money back with four days' interest on
// Monday, its due day; the fund flow of the days after lists the loan and its return.
TEST(kvxappWeek, ARepoLendFillsAndComesBackOnItsDueDayAfterTheHoliday) {
  const std::string home = "kvxapp-week-repo";
  std::filesystem::remove_all(kvx::testing::appHome() / home);
  // A query list opened by its message behind the trade login; a row's 详细 (the figures in words).
  auto listed = [](const char* msg) {
    // The account typed over the one the login keeps.
    return std::vector<std::string>{"--msg",  msg,      "--wait-for", "登 录",   "--tap",       "150,103",
                                    "--key",  "ctrl+a", "--type",     "880001",  "--tap",       "150,150",
                                    "--type", "111111", "--tap",      "187,236", "--wait-gone", "登 录"};
  };
  auto detail = [](const char* row) {
    return std::vector<std::string>{"--tap", std::string("@") + row, "--tap", "93,645", "--wait-for", "上条"};
  };

  kvxWeekDay thursday(home, "repo-thursday", "2026-12-31T10:30");
  thursday.then({"--msg", "12352", "--wait-for", "免责条款", "--tap", "@确定", "--wait-for", "登 录"})
      .then(kvxTradeLogin("880001"))
      .then({"--wait-for", "立即借出", "--tap", "120,87", "--type", "204001", "--wait-for", "204001(GC001)",
             "--wait-for", "A880001001 股东账户", "--tap", "120,221", "--type", "10", "--tap", "120,350", "--wait-for",
             "借出数量必须为1000张的整数倍"})
      .check("a quantity outside the unit", {"借出数量必须为1000张的整数倍"}, {"确认借出该证券？"})
      .then({"--tap", "@确定", "--wait-gone", "借出数量必须为1000张的整数倍", "--tap", "120,221", "--key", "ctrl+a",
             "--type", "1000", "--tap", "120,350", "--wait-for", "确认借出该证券？", "--tap", "@确定", "--wait-for",
             "委托成功,合同号:1001"})
      .check("the lend taken", {"委托成功,合同号:1001"});
  thursday.run();
  if (HasFatalFailure()) return;

  // A list's message is sent at the start: 当日成交 is a start of its own, later that morning.
  kvxWeekDay later(home, "repo-thursday-fills", "2026-12-31T10:45");
  later.then(listed("12361"))
      .then({"--wait-for", "1001"})
      .then(detail("1001"))
      .check("the day's fill", {"204001", "借出", "2.50", "1000"});
  later.run();
  if (HasFatalFailure()) return;

  // Friday, the New Year holiday: still lent.
  kvxWeekDay holiday(home, "repo-holiday", "2027-01-01T10:00");
  holiday.then(listed("12360"))
      .then({"--wait-for", "人民币"})
      .then(detail("人民币"))
      .check("the funds lent", {"59999.00", "49999.00"}, {"160026.40"});
  holiday.run();
  if (HasFatalFailure()) return;

  // Monday, its due day: the money and 100000 x 2.5% x 4 / 365 come back.
  kvxWeekDay monday(home, "repo-monday", "2027-01-04T09:40");
  monday.then(listed("12360"))
      .then({"--wait-for", "人民币"})
      .then(detail("人民币"))
      .check("the funds back", {"160026.40", "150026.40"}, {"59999.00"});
  monday.run();
  if (HasFatalFailure()) return;

  // Tuesday: the fund flow of the days before (to yesterday) has a line on the loan's day and
  // one on its due day, the home's only moves of money on those days (the list's cells past
  // its first column are drawn, not read: its PNG shows their names and amounts).
  kvxWeekDay tuesday(home, "repo-tuesday", "2027-01-05T10:00");
  tuesday.then(listed("12382"))
      .then({"--wait-for", "20270104", "--wait-for", "20261231"})
      .check("the loan and its return", {"20270104\n20261231\n"});
  tuesday.run();
}

// The January contracts' exercise day and the trading day after it, on one home: a call in the
// money and a February call bought, part of the January one exercised (no out-of-the-money
// warning, the answer says it settles after the close); the next day the January lots, the
// exercised, the rest and the seeded ones, are gone from the positions and the February lot
// keeps its code, name, quantity and cost; the expired code, typed, is no contract.
TEST(kvxappWeek, AfterTheExpiryTheJanuaryLotsAreGoneAndAFebruaryLotKeepsItsContract) {
  const std::string home = "kvxapp-week-options";
  std::filesystem::remove_all(kvx::testing::appHome() / home);
  // A screen opened by its message behind the options login (the account typed over the one
  // the login keeps) and the risk page; the disclaimer is asked on the home's first trade
  // screen only.
  auto options = [](const char* msg, bool first = false) {
    std::vector<std::string> steps{"--msg", msg};
    if (first) steps = kvxWithSteps(steps, {"--wait-for", "免责条款", "--tap", "@确定"});
    return kvxWithSteps(
        steps,
        {"--wait-for", "登 录",        "--tap",  "150,103",       "--key",       "ctrl+a",      "--type",      "880801",
         "--tap",      "150,150",      "--type", "111111",        "--tap",       "187,236",     "--wait-gone", "登 录",
         "--wait-for", "进入股票期权", "--tap",  "@进入股票期权", "--wait-gone", "进入股票期权"});
  };

  // The exercise day in the morning: 3 of the call at 2.30 bought by its code.
  kvxWeekDay bought(home, "options-bought", "2027-01-27T10:00");
  bought.then(options("17610", true))
      .then({"--wait-for",     "买入开仓",   "--tap",       "112,85",     "--type",  "10001110", "--wait-for",
             "50ETF购1月2300", "--wait-for", "限价GFD",     "--tap",      "112,331", "--type",   "3",
             "--tap",          "@确定",      "--wait-gone", "隐藏",       "--tap",   "187,375",  "--wait-for",
             "确认进行该委托", "--tap",      "@确定",       "--wait-for", "委托成功"})
      .check("the buy", {"委托成功"})
      .then({"--tap",  "@确定",  "--wait-gone", "委托成功",   "--tap",          "112,85", "--key",
             "ctrl+a", "--type", "10001250",    "--wait-for", "50ETF购2月2500", "--tap",  "112,331",
             "--key",  "ctrl+a", "--type",      "1",          "--tap",          "@确定",  "--wait-gone",
             "隐藏",   "--tap",  "187,375",     "--wait-for", "确认进行该委托"})
      .check("the February buy", {"合约代码:10001250", "委托数量:1"})
      .then({"--tap", "@确定", "--wait-for", "委托成功"});
  bought.run();
  if (HasFatalFailure()) return;

  // Later that morning: 2 of the 3 exercised.
  kvxWeekDay exercised(home, "options-exercised", "2027-01-27T10:30");
  exercised.then(options("17618"))
      .then({"--wait-for", "行权价格", "--tap", "117,85", "--wait-for", "10001110(50ETF购1月2300)", "--tap",
             "@10001110(50ETF购1月2300)", "--wait-for", "最大可行:3", "--tap", "117,250", "--type", "2", "--tap",
             "117,294", "--wait-for", "确认进行该委托"})
      .check("the exercise asked", {"合约代码:10001110", "行权价格:2.3000", "委托数量:2", "行权日期:2027-01-27"},
             {"价外"})
      .then({"--tap", "@确定", "--wait-for", "行权委托成功"})
      .check("the exercise taken", {"行权委托成功", "收市后交收"});
  exercised.run();
  if (HasFatalFailure()) return;

  // A row's 详细 (the figures in words), once the list shows it.
  auto detail = [](const std::string& row) {
    return std::vector<std::string>{"--wait-for", row, "--tap", "@" + row, "--tap", "93,645"};
  };
  // The options account's money after the request: the strike held back from 可用资金 only.
  kvxWeekDay funds(home, "options-funds-asked", "2027-01-27T11:00");
  funds.then(options("17624")).then(detail("人民币")).then({"--wait-for", "上条"}).check("the funds", {"资金余额"});
  funds.run();
  if (HasFatalFailure()) return;

  // The next trading day: 持仓查询 lists the February lot alone; its 详细 in words.
  kvxWeekDay held(home, "options-held", "2027-01-28T10:00");
  held.then(options("17622"))
      .then({"--wait-for", "10001250"})
      .check("the positions", {"10001250"}, {"10001110", "10001150", "10001151", "10001170", "1月"})
      .then({"--tap", "@10001250", "--tap", "93,645", "--wait-for", "上条"})
      .check("the February lot", {"10001250\n", "50ETF购2月2500\n", "权利仓\n"}, {"1月"});
  held.run();
  if (HasFatalFailure()) return;

  // The expired code, typed in the opening form, is no contract now: not the February one.
  kvxWeekDay expired(home, "options-expired-code", "2027-01-28T10:10");
  expired.then(options("17610"))
      .then({"--wait-for", "买入开仓", "--tap", "112,85", "--type", "10001110", "--wait-for", "查无数据!"})
      .check("the expired code", {"查无数据!"}, {"2月", "1月"});
  expired.run();
  if (HasFatalFailure()) return;

  // The settlement, read on screen the day after and again a day later: the strike paid from
  // the options account (its query page's 资金查询, and the newest line of its 资金流水), the
  // shares in the linked ordinary account's 查询股票 at the strike, sellable. (A message is sent at the
  // start: each list is a start of its own.)
  struct Settled {
    std::string funds, strike, shares;
  };
  // The options home's 查询 tab, then one of its page's entries (the page's lines are drawn:
  // the tap waits for the entry's ink).
  auto queried = [&](int entryY) {
    const std::string y = std::to_string(entryY), top = std::to_string(entryY - 8);
    return kvxWithSteps(options("17603"), {"--wait-for", "自选", "--tap", "112,645", "--wait-for", "期权查询",
                                           "--wait-ink", "16," + top + ",70,16", "--tap", "60," + y});
  };
  auto settled = [&](const std::string& name, const std::string& at) -> Settled {
    kvxWeekDay money(home, name + "-funds", at + ":00");
    money.then(queried(316)).then(detail("人民币")).then({"--wait-for", "上条"}).check("the funds", {"资金余额"});
    money.run();
    if (HasFatalFailure()) return {};
    kvxWeekDay flow(home, name + "-flow", at + ":20");
    flow.then(queried(361))
        .then(detail("20270127"))
        .then({"--wait-for", "上条"})
        .check("the strike", {"行权买入\n", "510001\n", "-46000.00\n"});
    flow.run();
    if (HasFatalFailure()) return {};
    kvxWeekDay shares(home, name + "-shares", at + ":40");
    shares
        .then({"--msg", "12342", "--wait-for", "登 录", "--tap", "150,103", "--key", "ctrl+a", "--type", "880001",
               "--tap", "150,150", "--type", "111111", "--tap", "187,236", "--wait-gone", "登 录"})
        .then({"--wait-for", "510001", "--tap", "@510001", "--tap", "@详细", "--wait-for", "上条"})
        .check("the shares", {"510001\n", "A880001001\n"});
    shares.run();
    return {money.shown("the funds"), flow.shown("the strike"), shares.shown("the shares")};
  };
  const Settled next = settled("options-settled", "2027-01-28T10:2");
  if (HasFatalFailure()) return;
  const Settled later = settled("options-settled-later", "2027-01-29T10:0");
  if (HasFatalFailure()) return;
  const std::string before = funds.shown("the funds");
  ASSERT_FALSE(weekFigure(before, "资金余额").empty()) << before;
  EXPECT_NEAR(std::stod(weekFigure(next.funds, "资金余额")), std::stod(weekFigure(before, "资金余额")) - 46000, 0.005)
      << before << "\n"
      << next.funds;
  EXPECT_EQ(weekFigure(next.funds, "可用资金"), weekFigure(before, "可用资金")) << before << "\n" << next.funds;
  EXPECT_EQ(weekFigure(next.funds, "冻结资金"), "0.00") << next.funds;
  EXPECT_EQ(weekFigure(next.shares, "股票余额"), "20000") << next.shares;
  EXPECT_EQ(weekFigure(next.shares, "可卖数量"), "20000") << next.shares;
  EXPECT_EQ(weekFigure(next.shares, "成本价"), "2.30") << next.shares;
  // A past day reads the same from a later day (the shares' last price is that day's).
  EXPECT_EQ(later.funds, next.funds);
  EXPECT_EQ(later.strike, next.strike);
  for (const char* figure : {"股票余额", "可卖数量", "成本价", "股东账号"})
    EXPECT_EQ(weekFigure(later.shares, figure), weekFigure(next.shares, figure)) << figure;

  // The February lot as bought: one, at the price it was bought at.
  const std::string asked = bought.shown("the February buy"), lot = held.shown("the February lot");
  const auto price = asked.find("委托价格:");
  ASSERT_NE(price, std::string::npos) << asked;
  EXPECT_EQ(weekFigure(lot, "持仓数量"), "1") << lot;
  EXPECT_EQ(weekFigure(lot, "成本价"), asked.substr(price + std::string("委托价格:").size(), 6)) << asked << "\n"
                                                                                                 << lot;
}

}  // namespace
