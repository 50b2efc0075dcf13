// kvxapp's messaging as a person meets it, in its real window on the test's display
// (xvfb-run when there is none), driven through the window's own SDL events: taps, the
// window's keyboard and long presses. Each case starts on the tab bar of a fresh home, goes
// into 消息中心 by 行情's logo, through its screens, and back to the tab bar; it reads what
// each screen shows and what the demo servers received or keep. Steps wait for the texts
// they need (the rows' order and the times shown follow the servers and the clock).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Image.h"
#include "kvxAppTestSupport_test.h"

namespace {

bool imShows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A route through the window and its checkpoints: each writes im-window-<name>.png (into
// $KVX_PNG_DIR when set) and the screen's texts.
class ImJourney {
 public:
  explicit ImJourney(const std::string& home) : app_(home) {}

  ImJourney& then(std::initializer_list<std::string> steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
    return *this;
  }
  // More of the app's environment.
  ImJourney& withEnv(std::string e) {
    env_.push_back(std::move(e));
    return *this;
  }
  ImJourney& at(const std::string& name) { return then({"--screenshot", app_.png("im-window-" + name), "--dump-text", file(name)}); }
  // From the tab bar into 消息中心 with every conversation row in place.
  ImJourney& intoMessages() {
    return then({"--wait-for", "免责条款", "--tap", "@确定", "--wait-for", "龙虎榜", "--tap", "93,645", "--wait-for",
                 "涨幅榜"})
        .at("tabs")
        .then({"--tap", "32,42", "--wait-for", "价值投资交流群", "--wait-for", "投资顾问王明"})
        .at("conversations");
  }
  // 消息中心's back arrow to 行情 with its tab bar, and another tab opened from it.
  ImJourney& backToTheTabs() {
    return then({"--tap", "22,42", "--wait-for", "涨幅榜"}).at("back-on-quotes").then({"--tap", "31,645", "--wait-for", "龙虎榜"}).at("home-tab");
  }

  // during runs beside the app, from its start; the app ends with status (a run during kills
  // ends with its signal's).
  ::testing::AssertionResult run(const std::function<void(kvxAppRun&)>& during = nullptr, int status = 0) {
    kvxAppRunMode mode;
    mode.window = true;
    mode.env = {"KVX_SCALE=1"};
    mode.env.insert(mode.env.end(), env_.begin(), env_.end());
    if (!app_.start(steps_, mode)) return ::testing::AssertionFailure() << "kvxapp did not start";
    if (during) during(app_);
    const int rc = app_.wait(300);
    if (rc != status) return ::testing::AssertionFailure() << "kvxapp ended with " << rc << "\n" << app_.output();
    return ::testing::AssertionSuccess();
  }
  std::string shown(const std::string& name) const { return kvxAppRun::read(file(name)); }
  // The file a checkpoint writes (it exists once the app has passed there).
  std::string file(const std::string& name) const { return (app_.home() / ("im-window-" + name + ".txt")).string(); }
  const std::filesystem::path& home() const { return app_.home(); }
  std::shared_ptr<cg::Image> image(const std::string& name) const {
    return cg::Image::fromFile(app_.png("im-window-" + name));
  }
  // What the demo servers keep (state.json) or received (received.jsonl).
  std::string demo(const std::string& name) const { return kvxAppRun::read(app_.home() / "imdemo" / name); }
  void expectShows(const std::string& name, std::initializer_list<const char*> parts,
                   std::initializer_list<const char*> gone = {}) const {
    const std::string text = shown(name);
    for (const char* p : parts) EXPECT_TRUE(imShows(text, p)) << name << ": " << p << "\n" << text;
    for (const char* p : gone) EXPECT_FALSE(imShows(text, p)) << name << ": " << p << "\n" << text;
  }
  void expectBackOnTheTabs() const {
    expectShows("back-on-quotes", {"涨幅榜"}, {"消息中心"});
    expectShows("home-tab", {"龙虎榜"}, {"消息中心"});
  }

 private:
  kvxAppRun app_;
  std::vector<std::string> steps_, env_;
};

bool imHaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// The app's messaging demo server (its imsim.py child), or 0.
pid_t imDemoServer(const kvxAppRun& app) {
  for (pid_t pid : kvxMarkedProcesses(app.mark())) {
    const std::string cmdline = kvxAppRun::read("/proc/" + std::to_string(pid) + "/cmdline");
    if (cmdline.find("imsim.py") != std::string::npos) return pid;
  }
  return 0;
}

const char* const kAdviserAnswer = "收到“今天适合加仓吗”。我是投资顾问王明：近期市场震荡，建议控制仓位，关注业绩确定的板块。";

}  // namespace

// The adviser's chat: his head opens 聊天设置, its header his card, 贴标签 a tag given and
// kept by the server; 资料设置 puts him on the black list, which 设置 (消息设置's 更多) lists
// and empties with 移除; 切换皮肤's two themes; his chat again, a slip typed, selected, cut and
// pasted back with the window's keys, a question typed over it and sent with its return key, answered, + opening its
// panel at the first tap over the keyboard, the question held and deleted; a row of 消息中心 dragged open and put back;
// and back to the tabs.
TEST(kvxappImWindow, AChatByTheKeyboardACardAndItsTagsTheBlackListSettingsAndSkins) {
  if (!imHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ImJourney j("im-window-chat");
  j.intoMessages()
      // His first text's head (a one-line bubble, level with the head).
      .then({"--tap", "@投资顾问王明", "--wait-for", "成交放量", "--tap", "25,@成交放量，券商有行情，注意节奏。",
             "--wait-for", "聊天设置"})
      .at("chat-settings")
      .then({"--tap", "250,100", "--wait-for", "专业(5)"})
      .at("card")
      // 贴标签, its catalogue's first chip (专业), 保存.
      .then({"--tap", "187,218", "--wait-for", "眼光独到"})
      .at("tags")
      .then({"--tap", "41,369", "--tap", "352,42", "--wait-for", "专业(6)"})
      .at("card-tagged")
      .then({"--tap", "30,42", "--wait-for", "聊天设置", "--tap", "350,42", "--wait-for", "加入黑名单"})
      .at("profile-settings")
      // 加入黑名单's switch; back to 消息中心 (资料设置, 聊天设置, the chat).
      .then({"--tap", "335,179", "--tap", "@返回", "--wait-for", "聊天设置", "--tap", "30,42", "--wait-for", "成交放量",
             "--tap", "30,42", "--wait-for", "消息中心", "--tap", "350,42", "--wait-for", "消息设置"})
      .at("remind-settings")
      .then({"--tap", "350,42", "--wait-for", "意见反馈"})
      .at("settings")
      .then({"--tap", "@黑名单", "--wait-for", "移除"})
      .at("black-list")
      .then({"--tap", "@移除", "--tap", "30,42", "--wait-for", "意见反馈", "--tap", "@黑名单", "--wait-for", "黑名单"})
      .at("black-list-emptied")
      .then({"--tap", "30,42", "--wait-for", "意见反馈", "--tap", "@切换皮肤", "--wait-for", "黑色主题", "--tap",
             "@黑色主题"})
      .at("skin-black")
      .then({"--tap", "@蓝色主题"})
      .at("skin-blue")
      // Back to 消息中心; the adviser's chat again (off the black list, he answers): + opens its
      // panel, one tap in the field over it takes the keyboard; a slip typed, Ctrl+A over it,
      // cut with Ctrl+X and put back by Ctrl+V, selected again and typed over by the question,
      // which the window's return key sends.
      .then({"--tap",      "30,42",    "--wait-for", "意见反馈",   "--tap",        "30,42", "--wait-for",
             "消息设置",   "--tap",    "30,42",      "--wait-for", "投资顾问王明", "--tap", "@投资顾问王明",
             "--wait-for", "成交放量", "--tap",      "351,641",    "--wait-for",   "照片"})
      .at("chat-panel")
      .then({"--tap", "150,425", "--type", "写错了", "--key", "ctrl+a"})
      .at("chat-selected")
      .then({"--key", "ctrl+x"})
      .at("chat-cut")
      .then({"--key", "ctrl+v", "--wait-for", "写错了", "--key", "ctrl+a", "--type", "今天适合加仓吗\n", "--wait-for",
             kAdviserAnswer})
      .at("chat")
      // The keyboard still up after the send: the first tap on + (over the keyboard) opens its
      // panel in the keyboard's place.
      .then({"--tap", "351,426", "--wait-for", "照片"})
      .at("chat-panel-over-keyboard")
      // The question held: its menu, 删除.
      .then({"--long-press", "@今天适合加仓吗", "--wait-for", "复制"})
      .at("chat-menu")
      // The row fades out after the tap: the checkpoint waits until it is gone.
      .then({"--tap", "@删除", "--wait-gone", "@今天适合加仓吗"})
      .at("chat-deleted")
      // 消息中心: a row dragged to the left shows 删除 (the fifth, 在线客服's: the group's row,
      // newest, is first and has none); a tap on the row puts it back.
      .then({"--tap", "30,42", "--wait-for", "消息中心", "--drag", "300,423,100,423", "--wait-for", "删除"})
      .at("row-swiped")
      .then({"--tap", "100,423"})
      .at("row-back")
      .backToTheTabs();
  ASSERT_TRUE(j.run());
  j.expectShows("tabs", {"涨幅榜"});
  j.expectShows("conversations", {"消息中心", "投资顾问王明", "在线客服", "财富资讯", "股价预警", "价值投资交流群"});
  // The window's keys reached the chat's input; the return key sent the question, which
  // replaced the slip selected.
  j.expectShows("chat-panel", {"照片", "拍照"});
  j.expectShows("chat-selected", {"写错了"}, {"照片"});
  j.expectShows("chat-cut", {"投资顾问王明"}, {"写错了"});
  j.expectShows("chat", {"今天适合加仓吗", kAdviserAnswer, "消息"}, {"写错了"});
  j.expectShows("chat-panel-over-keyboard", {"照片", "拍照", kAdviserAnswer});
  // The selection is drawn over the input's text (the input's bar above the keyboard).
  auto selected = j.image("chat-selected");
  ASSERT_TRUE(selected);
  int tinted = 0;
  for (int y = 0; y < 667; ++y)
    for (int x = 50; x < 300; ++x) {
      const cg::Pixel p =
          selected->pixelAt(static_cast<int>(x * selected->scale()), static_cast<int>(y * selected->scale()));
      tinted += p.b > 240 && p.r > 180 && p.r < 230;
    }
  EXPECT_GT(tinted, 50);
  // The back title 消息 is drawn whole: its glyphs' upper half is white on the blue bar too.
  auto chat = j.image("chat");
  ASSERT_TRUE(chat);
  int white = 0;
  for (int y = 30; y < 41; ++y)
    for (int x = 14; x < 40; ++x) {
      const cg::Pixel p = chat->pixelAt(static_cast<int>(x * chat->scale()), static_cast<int>(y * chat->scale()));
      white += p.r > 200 && p.g > 200 && p.b > 200;
    }
  EXPECT_GE(white, 15);
  j.expectShows("chat-menu", {"删除", "复制"});
  // Gone from the chat (the answer still quotes it).
  j.expectShows("chat-deleted", {kAdviserAnswer}, {"\n今天适合加仓吗\n", "复制"});
  j.expectShows("row-swiped", {"消息中心", "删除"});
  j.expectShows("row-back", {"消息中心"}, {"删除"});
  EXPECT_TRUE(imShows(j.demo("received.jsonl"), "\"msg\": \"今天适合加仓吗\"")) << j.demo("received.jsonl");
  EXPECT_FALSE(imShows(j.demo("received.jsonl"), "写错了")) << j.demo("received.jsonl");
  j.expectShows("chat-settings", {"聊天设置", "置顶聊天", "清除聊天记录"});
  j.expectShows("card", {"个人资料", "投资顾问王明", "专业(5)", "耐心(3)", "贴标签", "深圳福田营业部"});
  j.expectShows("tags", {"已有标签", "稳健", "靠谱"});
  j.expectShows("card-tagged", {"专业(6)"});
  EXPECT_TRUE(imShows(j.demo("state.json"), "\"adviser01\": {\"1\": 1}")) << j.demo("state.json");
  j.expectShows("profile-settings", {"设置备注", "加入黑名单"});
  j.expectShows("settings", {"自动登录", "清空会话", "切换皮肤", "黑名单", "意见反馈"});
  j.expectShows("black-list", {"黑名单", "投资顾问王明", "移除"}, {"adviser01"});
  j.expectShows("black-list-emptied", {"黑名单"}, {"投资顾问王明", "移除"});
  j.expectShows("skin-black", {"蓝色主题", "黑色主题"});
  j.expectBackOnTheTabs();
}

// 通讯录: the server's two friend requests, one accepted and one refused, which the server
// keeps; a friend searched for on the keyboard and asked, who agrees; a chat room with a text
// the server receives for that room; the followed service accounts, their search and a found
// account's information; and back to the tabs.
TEST(kvxappImWindow, RequestsAFriendAskedChatRoomsAndServiceAccountsFromTheContacts) {
  if (!imHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ImJourney j("im-window-contacts");
  j.intoMessages()
      .then({"--tap", "290,42", "--wait-for", "位联系人"})
      .at("contacts")
      .then({"--tap", "@申请与通知", "--wait-for", "我是李四，想加您为好友", "--wait-for", "一起交流投资心得吧"})
      .at("requests")
      .then({"--tap", "332,@我是李四，想加您为好友", "--wait-for", "是否同意添加李四为好友？", "--tap", "@同意",
             "--tap", "332,@一起交流投资心得吧", "--wait-for", "是否同意添加王五为好友？", "--tap", "@拒绝", "--tap",
             "@返回", "--wait-for", "李四("})
      .at("contacts-accepted")
      // 添加好友: 赵 and the keyboard's search key, 添加 with a greeting.
      .then({"--tap", "350,42", "--wait-for", "添加好友", "--tap", "187,86", "--type", "赵\n", "--wait-for", "赵六"})
      .at("friend-search")
      .then({"--tap", "330,138", "--wait-for", "说点啥", "--type", "您好，我是演示用户", "--tap", "@确定", "--wait-for",
             "申请发送成功", "--tap", "@返回", "--wait-for", "赵六("})
      .at("contacts-asked")
      .then({"--tap", "@聊天室列表", "--wait-for", "股市早茶室"})
      .at("rooms")
      .then({"--tap", "@股市早茶室", "--wait-for", "返回", "--tap", "150,642", "--type", "早上好\n", "--wait-for",
             "早上好"})
      .at("room-chat")
      // 通讯录 by its rows (with four friends under their letters the count is below the screen).
      .then({"--tap", "@返回", "--wait-for", "收评夜话", "--tap", "@<", "--wait-for", "申请与通知", "--tap", "@公众号",
             // The rows (the footer's count comes before them).
             "--wait-for", "财富资讯", "--wait-for", "财富服务号"})
      .at("service-accounts")
      .then({"--tap", "350,42", "--wait-for", "查找公众号", "--tap", "187,86", "--type", "服务\n", "--wait-for",
             "开户、客服与营业网点服务"})
      .at("service-search")
      .then({"--tap", "187,@开户、客服与营业网点服务", "--wait-for", "进入公众号"})
      .at("service-account")
      .then({"--tap", "@<", "--wait-for", "查找公众号", "--tap", "@<", "--wait-for", "财富服务号", "--tap", "@<",
             "--wait-for", "申请与通知", "--tap", "@<", "--wait-for", "投资顾问王明"})
      .backToTheTabs();
  ASSERT_TRUE(j.run());
  j.expectShows("contacts", {"通讯录", "申请与通知", "聊天室列表", "公众号", "群组", "2位联系人"});
  j.expectShows("requests", {"申请与通知", "同意|拒绝"});
  j.expectShows("contacts-accepted", {"李四("}, {"王五("});
  // The person by his name, not his account.
  j.expectShows("friend-search", {"赵六", "添加"}, {"zhao6"});
  j.expectShows("contacts-asked", {"赵六(", "李四(", "张三(", "投资顾问王明("});
  const std::string kept = j.demo("state.json");
  for (const char* part : {"\"lisi\"", "\"wangwu\"", "\"zhao6\""}) EXPECT_TRUE(imShows(kept, part)) << part << "\n" << kept;
  j.expectShows("rooms", {"股市早茶室", "收评夜话"});
  j.expectShows("room-chat", {"股市早茶室", "早上好"});
  const std::string received = j.demo("received.jsonl");
  EXPECT_TRUE(imShows(received, "\"to\": \"r3001@conference.")) << received;
  EXPECT_TRUE(imShows(received, "\"msg\": \"早上好\"")) << received;
  j.expectShows("service-accounts", {"财富资讯", "财富服务号"});
  j.expectShows("service-search", {"财富服务号", "开户、客服与营业网点服务"}, {"无更多数据"});
  j.expectShows("service-account", {"财富服务号", "公众号:kvxservice", "进入公众号"});
  j.expectBackOnTheTabs();
}

// 群组: a public group found, previewed and joined, then listed; a group made with its name and
// introduction typed on the keyboard, listed; the user's own group's information, a friend
// invited (the server counts him in) and a member removed; and back to the tabs.
TEST(kvxappImWindow, GroupsSearchedJoinedMadeAndTheOwnGroupsInvitationAndRemoval) {
  if (!imHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ImJourney j("im-window-groups");
  j.intoMessages()
      .then({"--tap", "290,42", "--wait-for", "位联系人", "--tap", "@群组", "--wait-for", "我的投资小组"})
      .at("groups")
      .then({"--tap", "@添加公开群", "--wait-for", "新股申购交流群"})
      .at("group-search")
      .then({"--tap", "@新股申购交流群", "--wait-for", "加入群组"})
      .at("group-preview")
      .then({"--tap", "@加入群组", "--wait-for", "公开群", "--tap", "@新股申购交流群", "--wait-for", "已加入"})
      .at("group-joined")
      .then({"--tap",      "@<",
             "--wait-for", "公开群",
             "--tap",      "@<",
             "--wait-for", "新建群组",
             "--wait-for", "新股申购交流群",
             "--tap",      "@新建群组",
             "--wait-for", "创建群组",
             "--tap",      "187,92",
             "--type",     "周末复盘群",
             "--tap",      "187,200",
             "--type",     "每周末复盘一周行情"})
      .at("group-create")
      .then({"--tap", "@创建", "--wait-for", "新建群组", "--wait-for", "周末复盘群"})
      .at("groups-after")
      // The new group: a text, and its information with its one member.
      .then({"--tap", "@周末复盘群", "--wait-for", "●●●", "--tap", "150,642", "--type", "大家好\n", "--wait-for",
             "大家好", "--tap", "350,42", "--wait-for", "全部群成员(1)"})
      .at("new-group-info")
      // The adviser answers in his group; by then he would have in the new one too.
      .then({"--tap",      "@返回",
             "--wait-for", "●●●",
             "--tap",      "@返回",
             "--wait-for", "新建群组",
             "--tap",      "@价值投资交流群",
             "--wait-for", "●●●",
             "--tap",      "150,642",
             "--type",     "今天怎么看\n",
             "--wait-for", "收到“今天怎么看”",
             "--tap",      "@返回",
             "--wait-for", "新建群组",
             "--tap",      "@周末复盘群",
             "--wait-for", "大家好"})
      .at("new-group-again")
      .then({"--tap", "@返回", "--wait-for", "新建群组", "--tap", "@我的投资小组", "--wait-for", "●●●", "--tap",
             "350,42", "--wait-for", "全部群成员(2)"})
      .at("own-group")
      .then({"--tap", "177,107", "--wait-for", "邀请好友", "--wait-for", "投资顾问王明"})
      .at("invite")
      .then({"--tap", "@投资顾问王明", "--tap", "@确定", "--wait-for", "全部群成员(3)"})
      .at("invited")
      // − stands after the three heads now.
      .then({"--tap", "307,107", "--wait-for", "删除组员"})
      .at("remove")
      .then({"--tap", "@张三", "--tap", "@删除", "--wait-for", "全部群成员(2)"})
      .at("removed")
      .then({"--tap", "@返回", "--wait-for", "●●●", "--tap", "@返回", "--wait-for", "新建群组", "--tap", "@<",
             "--wait-for", "位联系人", "--tap", "@<", "--wait-for", "投资顾问王明"})
      .backToTheTabs();
  ASSERT_TRUE(j.run());
  j.expectShows("groups", {"群组", "新建群组", "添加公开群", "价值投资交流群", "我的投资小组"});
  j.expectShows("group-search", {"公开群", "新股申购交流群", "港股通投资交流群"});
  j.expectShows("group-preview", {"新股申购交流群", "每周新股申购提醒与讨论", "加入群组"});
  // 加入群组 is gone (its tip "加入群组成功" may still show).
  j.expectShows("group-joined", {"已加入"}, {"\n加入群组\n"});
  j.expectShows("group-create", {"周末复盘群", "每周末复盘一周行情", "公开群"});
  j.expectShows("groups-after", {"新股申购交流群", "周末复盘群", "我的投资小组"});
  const std::string kept = j.demo("state.json");
  for (const char* part : {"\"g2001\": \"新股申购交流群\"", "\"周末复盘群\""})
    EXPECT_TRUE(imShows(kept, part)) << part << "\n" << kept;
  j.expectShows("new-group-info", {"周末复盘群", "全部群成员(1)", "群创建者", "演示用户", "1/200"});
  j.expectShows("new-group-again", {"大家好"}, {"收到“大家好”"});
  j.expectShows("own-group", {"我的投资小组", "群创建者", "演示用户", "管理群", "张三"}, {"kvxdemo"});
  j.expectShows("invite", {"邀请好友", "投资顾问王明"});
  j.expectShows("invited", {"投资顾问王明", "张三", "3/200"});
  j.expectShows("remove", {"删除组员", "张三"});
  j.expectShows("removed", {"投资顾问王明", "2/200"}, {"张三"});
  const std::string received = j.demo("received.jsonl");
  EXPECT_TRUE(imShows(received, "\"type\": \"invite\", \"body\": {\"to\": \"adviser01\"}")) << received;
  EXPECT_TRUE(imShows(received, "\"type\": \"remove\", \"body\": {\"members\": [\"zhang3\"]}")) << received;
  j.expectBackOnTheTabs();
}

// The messaging server killed while 消息中心 is open, and while the app is on 行情: the head
// says the connection failed, the retry after it (and a tap on the head) find nobody, and
// 消息中心 left and opened again still says so; the app lives on to the tabs.
TEST(kvxappImWindow, TheMessagingServerGoneWhileTheListIsOpenAndWhileItIsNot) {
  if (!imHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  for (const bool listOpen : {true, false}) {
    SCOPED_TRACE(listOpen ? "killed on 消息中心" : "killed on 行情");
    ImJourney j(listOpen ? "im-window-gone-on-list" : "im-window-gone-on-quotes");
    j.withEnv("KVX_DEMO_RESTART=0");  // gone for good: the app does not start it again
    const std::string killed = (j.home() / "imsim-killed").string();
    j.intoMessages();
    if (!listOpen) j.then({"--tap", "22,42", "--wait-for", "涨幅榜"});
    j.at("before-kill").then({"--wait-file", killed});
    if (!listOpen) j.then({"--tap", "32,42", "--wait-for", "投资顾问王明"});
    // The retry after the failure is refused: nobody listens any more.
    j.then({"--wait-for", "点击重新连接"})
        .at("gone")
        .then({"--wait-for", "连接被拒，点击重新连接"})
        .at("retried")
        // The tapped head says it tries (for a second at least), then the failure again.
        .then({"--tap", "@连接被拒，点击重新连接", "--wait-for", "正在重新连接…"})
        .at("reconnecting")
        .then({"--wait-for", "连接被拒，点击重新连接"})
        .at("tapped")
        .then({"--tap", "22,42", "--wait-for", "涨幅榜", "--tap", "32,42", "--wait-for", "投资顾问王明", "--wait-for",
               "点击重新连接"})
        .at("again")
        // A text written meanwhile: marked failed, and the chat says how to send it again.
        .then({"--tap", "@投资顾问王明", "--wait-gone", "消息中心", "--tap", "150,642", "--type", "还在吗\n",
               "--wait-for", "网络未连接，消息未发出，可长按消息重发"})
        .at("failed-send")
        .then({"--tap", "22,42", "--wait-for", "消息中心"})
        .backToTheTabs();
    pid_t server = 0;
    kvxAppRun* ran = nullptr;
    ASSERT_TRUE(j.run([&](kvxAppRun& app) {
      ran = &app;
      // Once the app has reached its checkpoint: the server goes, for good.
      ASSERT_TRUE(app.until([&] { return std::filesystem::exists(j.file("before-kill")); }, 200)) << app.output();
      server = imDemoServer(app);
      ASSERT_GT(server, 0);
      ::kill(server, SIGKILL);
      ASSERT_TRUE(kvxPollUntil([&] { return imDemoServer(app) == 0; }, 30));
      // The app reaps it: no zombie child stays until the app ends.
      EXPECT_TRUE(kvxPollUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(server)); }, 30));
      std::ofstream(killed) << "killed\n";
    }));
    ASSERT_TRUE(ran);
    EXPECT_TRUE(imShows(ran->output(), "the messaging demo server (imsim.py) ended (killed by signal 9;"))
        << ran->output();
    j.expectShows("before-kill", {listOpen ? "投资顾问王明" : "涨幅榜"});
    j.expectShows("gone", {"消息中心", "点击重新连接"});
    j.expectShows("retried", {"连接被拒，点击重新连接"});
    j.expectShows("reconnecting", {"正在重新连接…"});
    j.expectShows("tapped", {"连接被拒，点击重新连接"});
    j.expectShows("again", {"消息中心", "点击重新连接"});
    j.expectShows("failed-send", {"还在吗", "网络未连接，消息未发出，可长按消息重发"});
    j.expectBackOnTheTabs();
  }
}

namespace {

// How often part comes in text.
size_t imCount(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace

// A line typed while the messaging server hangs (stopped: its socket open, nothing answers):
// the sending mark, then, once the unanswered ping ended the connection, the failure mark
// with 重发 and 消息中心's head 服务器操作超时断开，点击重新连接. Woken, the server has read the
// line the closed connection left; the head's tap connects again and 重发 sends the line
// under its id: the server takes it once, the adviser answers once, one bubble stays. At the
// app's own deadline, as the next case: each reads the sending mark while the ping written
// after the line waits, which a rig's 3 s (kvxImRigDeadline) would race.
TEST(kvxappImWindow, ALineSentIntoAHungServerFailsWithResendAndGoesOnceAfterItWakes) {
  if (!imHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ImJourney j("im-window-hang");
  const std::string stopped = (j.home() / "imsim-stopped").string(), woken = (j.home() / "imsim-woken").string();
  j.intoMessages()
      .then({"--tap", "@投资顾问王明", "--wait-for", "成交放量"})
      .at("hang-chat")
      .then({"--wait-file", stopped, "--tap", "150,642", "--type", "hang long\n", "--wait-for", "hang long"})
      .at("hang-sending")
      .then({"--wait-for", "网络未连接，消息未发出，可长按消息重发"})
      .at("hang-failed")
      .then({"--long-press", "@hang long", "--wait-for", "重发"})
      .at("hang-resend-menu")
      .then({"--tap", "22,42", "--wait-for", "服务器操作超时断开，点击重新连接"})
      .at("hang-head")
      .then({"--wait-file", woken, "--tap", "@服务器操作超时断开，点击重新连接", "--wait-gone", "点击重新连接",
             "--wait-gone", "正在重新连接…"})
      .at("hang-woken")
      .then({"--tap", "@投资顾问王明", "--wait-for", "hang long", "--long-press", "@hang long", "--wait-for", "重发",
             "--tap", "@重发", "--wait-for", "收到“hang long”"})
      .at("hang-resent")
      .then({"--long-press", "@hang long", "--wait-for", "复制"})
      .at("hang-sent-menu")
      // A line after it, answered: the copy of the first was read before it.
      .then({"--tap", "187,300", "--tap", "150,642", "--type", "and then\n", "--wait-for", "收到“and then”"})
      .at("hang-after")
      .then({"--tap", "22,42", "--wait-for", "消息中心"})
      .backToTheTabs();
  ASSERT_TRUE(j.run([&](kvxAppRun& app) {
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(j.file("hang-chat")); }, 200)) << app.output();
    const pid_t server = imDemoServer(app);
    ASSERT_GT(server, 0);
    kvxStoppedProcess hung(server);
    ASSERT_TRUE(hung.stopped());
    std::ofstream(stopped) << "stopped\n";
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(j.file("hang-head")); }, 120)) << app.output();
    hung.wake();
    // The line the closed connection left is read first.
    ASSERT_TRUE(kvxPollUntil([&] { return imShows(j.demo("received.jsonl"), "\"msg\": \"hang long\""); }, 30));
    std::ofstream(woken) << "woken\n";
  }));
  j.expectShows("hang-sending", {"hang long"}, {"重发", "复制"});
  j.expectShows("hang-failed", {"hang long", "网络未连接，消息未发出，可长按消息重发"});
  j.expectShows("hang-resend-menu", {"删除", "重发"}, {"复制"});
  j.expectShows("hang-head", {"服务器操作超时断开，点击重新连接"});
  j.expectShows("hang-woken", {"投资顾问王明"}, {"点击重新连接"});
  j.expectShows("hang-sent-menu", {"删除", "复制"}, {"重发"});
  const std::string resent = j.shown("hang-resent"), after = j.shown("hang-after");
  EXPECT_EQ(imCount(resent, "hang long"), 2u) << resent;  // the bubble and the answer's quote
  EXPECT_EQ(imCount(after, "收到“hang long”"), 1u) << after;
  const std::string received = j.demo("received.jsonl");
  EXPECT_EQ(imCount(received, "\"msg\": \"hang long\""), 1u) << received;
  EXPECT_EQ(imCount(received, "\"msg\": \"and then\""), 1u) << received;
  j.expectBackOnTheTabs();
}

// The group information and a line of the adviser's chat across a hang that ends with the app
// killed. The messaging HTTP server hung: the group information shows the stored group and
// says the server is not reachable. The messaging server hung too: a line typed shows the
// sending mark, and the app is killed before any answer. Started again on the same home, the
// line is failed with 重发, never sent; the HTTP server then killed for good, the group
// information shows the stored group and says so again.
TEST(kvxappImWindow, TheStoredGroupThroughAHungAndAKilledServerAndALineLeftSendingByAKilledApp) {
  if (!imHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  constexpr const char* kGroupNotice = "服务器连接异常，显示的是已保存的群信息";
  constexpr const char* kGroupLine = "大家好，今天的成交量很大。";
  const std::string home = "im-window-hang-killed";
  std::string membersUp;
  {
    ImJourney j(home);
    const std::string httpStopped = (j.home() / "imhttp-stopped").string();
    const std::string imStopped = (j.home() / "imsim-stopped").string();
    j.intoMessages()
        .then({"--tap", "@价值投资交流群", "--wait-for", kGroupLine, "--tap", "350,42", "--wait-for", "全部群成员(",
               "--wait-for", "群创建者", "--wait-gone", "全部群成员(0)"})
        .at("group-up")
        .then({"--tap", "22,42", "--wait-for", kGroupLine})
        .at("group-chat")
        .then({"--wait-file", httpStopped, "--tap", "350,42", "--wait-for", kGroupNotice})
        .at("group-hung")
        .then({"--tap", "22,42", "--wait-for", kGroupLine, "--tap", "22,42", "--wait-for", "投资顾问王明", "--tap",
               "@投资顾问王明", "--wait-for", "成交放量"})
        .at("adviser-chat")
        .then({"--wait-file", imStopped, "--tap", "150,642", "--type", "hang then killed\n", "--wait-for",
               "hang then killed"})
        .at("kill-sending")
        .then({"--wait", "600"});
    ASSERT_TRUE(j.run(
        [&](kvxAppRun& app) {
          ASSERT_TRUE(app.until([&] { return std::filesystem::exists(j.file("group-chat")); }, 200)) << app.output();
          const pid_t httpPid = kvxMarkedServer(app.mark(), "imhttp");
          kvxStoppedProcess http(httpPid);
          ASSERT_TRUE(http.stopped());
          std::ofstream(httpStopped) << "stopped\n";
          ASSERT_TRUE(app.until([&] { return std::filesystem::exists(j.file("adviser-chat")); }, 120)) << app.output();
          const pid_t imPid = imDemoServer(app);
          kvxStoppedProcess im(imPid);
          ASSERT_TRUE(im.stopped());
          std::ofstream(imStopped) << "stopped\n";
          ASSERT_TRUE(app.until([&] { return std::filesystem::exists(j.file("kill-sending")); }, 60)) << app.output();
          // As a phone ends an app, with the line still waiting for the server.
          app.kill(SIGKILL);
          ASSERT_TRUE(kvxPollUntil([&] { return !app.running(); }, 30));
          // Its demo servers end with it, before they read the line: the next start's take it
          // new (a server that read it late is the hang case above).
          ::kill(httpPid, SIGKILL);
          ::kill(imPid, SIGKILL);
          EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 30));
        },
        128 + SIGKILL));
    membersUp = j.shown("group-up");
    j.expectShows("group-up", {"群创建者"}, {kGroupNotice, "全部群成员(0)"});
    j.expectShows("group-hung", {kGroupNotice, "群创建者"}, {"0/0"});
    j.expectShows("kill-sending", {"hang then killed"}, {"重发", "网络未连接"});
  }
  const size_t at = membersUp.find("全部群成员(");
  ASSERT_NE(at, std::string::npos) << membersUp;
  const std::string members = membersUp.substr(at, membersUp.find(')', at) + 1 - at);
  EXPECT_TRUE(imShows(ImJourney(home).shown("group-hung"), members));

  ImJourney j(home);
  j.withEnv("KVX_DEMO_RESTART=0");  // the HTTP server killed stays down
  const std::string httpKilled = (j.home() / "imhttp-killed").string();
  j.then({"--wait-for", "龙虎榜", "--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "32,42", "--wait-for",
          "投资顾问王明", "--wait-for", "价值投资交流群"})
      .at("restart-list")
      .then({"--tap", "@投资顾问王明", "--wait-for", "hang then killed", "--long-press", "@hang then killed",
             "--wait-for", "重发"})
      .at("restart-failed")
      // 重发 sends it under its id: answered (after its receipt), its menu is a sent line's.
      .then({"--tap", "@重发", "--wait-for", "收到“hang then killed”", "--long-press", "@hang then killed",
             "--wait-for", "复制"})
      .at("restart-resent")
      .then({"--tap", "187,300", "--tap", "22,42", "--wait-for", "价值投资交流群", "--wait-file", httpKilled, "--tap",
             "@价值投资交流群", "--wait-for", kGroupLine, "--tap", "350,42", "--wait-for", kGroupNotice})
      .at("group-killed")
      .then({"--tap", "22,42", "--wait-for", kGroupLine, "--tap", "22,42", "--wait-for", "消息中心"})
      .backToTheTabs();
  ASSERT_TRUE(j.run([&](kvxAppRun& app) {
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(j.file("restart-resent")); }, 200)) << app.output();
    const pid_t http = kvxMarkedServer(app.mark(), "imhttp");
    ASSERT_GT(http, 0);
    ::kill(http, SIGKILL);
    ASSERT_TRUE(kvxPollUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(http)); }, 30));
    std::ofstream(httpKilled) << "killed\n";
  }));
  j.expectShows("restart-list", {"投资顾问王明"});
  j.expectShows("restart-failed", {"hang then killed", "删除", "重发"}, {"复制"});
  j.expectShows("restart-resent", {"hang then killed", "删除", "复制"}, {"重发"});
  const std::string received = j.demo("received.jsonl");
  EXPECT_EQ(imCount(received, "\"msg\": \"hang then killed\""), 1u) << received;
  j.expectShows("group-killed", {kGroupNotice, "群创建者", members.c_str()}, {"0/0"});
  j.expectBackOnTheTabs();
}
