// kvxapp, headless, while its demo market hangs: kvxsim held stopped (its sockets open,
// nothing answered) under a stock's detail and under the 资讯 column, then woken. Each
// screen says the channel is down within the channel's answer deadline, in words, and is
// current again by itself once the server answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

#include "foundation/Plist.h"
#include "kvxHangSimRoute_test.h"

namespace {

const char* const kHangSimLinkDown = "网络连接断开!行情数据未更新";
const char* const kHangSimPageFailed = "页面加载失败，请检查网络后点击重试";
const char* const kHangSimOrderUnknown = "委托结果未知：网络中断前委托可能已经提交，请勿重复下单，正在查询当日委托确认。";
const char* const kHangSimOrderFound = "当日委托中已有该笔委托";
const char* const kHangSimOrderRelogin = "委托结果仍未知：交易会话已失效，请重新登录，登录后将查询当日委托确认该笔委托。";

// On the order form with 600000: 100 at the price it offers, 立即买入, its confirmation.
const std::vector<std::string> kHangSimBuy{"--tap", "120,309", "--type", "100", "--tap", "120,390", "--wait-for",
                                           "确认买入该证券?", "--tap", "107,424"};
// On the cleared form: 立即买入 asks for the inputs and sends nothing; then 600000 again,
// with what the account can spend now.
const std::vector<std::string> kHangSimBuyAgain{"--tap",      "120,390",          "--wait-for", "您好，请输入相关信息",
                                                "--tap",      "@确定",            "--wait-gone", "您好，请输入相关信息",
                                                "--tap",      "120,127",          "--type",     "600000",
                                                "--wait-for", "600000(示范银行)", "--wait-for", "可用资金"};

// The line of a dump that starts so ("" when none).
std::string hangSimLine(const std::string& shown, const std::string& start) {
  for (const auto& line : kvxDumpLines(shown))
    if (line.rfind(start, 0) == 0) return line;
  return {};
}

// The buys of 100 600000 the demo ledger under the app's home holds for the demo account,
// beside the one it is seeded with (901).
int hangSimLedgerBuys(const kvxAppRun& app) {
  const auto ledger = ns::readPlistFile((app.home() / "kvxsim" / "trade-ledger.plist").string());
  if (!ledger) return -1;
  const ns::Value& orders = (*ledger)["Customers"]["880001"]["Orders"];
  int n = 0;
  if (orders.isArray())
    for (const auto& o : orders.array())
      n += o["Code"].stringValue() == "600000" && o["Side"].stringValue() == "B" &&
           o["Amount"].stringValue() == "100" && o["Id"].stringValue() != "901";
  return n;
}

// Once the look-up found the order (checkpoints "unknown", "found", "again"): the user was
// told, the form cleared (code, account, price, amount; the amount's steps stay), a second
// 立即买入 sent nothing, the funds are what the order left, and the ledger has it once.
void hangSimExpectSettled(const kvxHangSimRoute& r) {
  r.expectShows("unknown", {"600000(示范银行)", "可用资金", kHangSimOrderUnknown}, {"委托成功", kHangSimOrderFound});
  r.expectShows("found", {"当日委托中已有该笔委托（已", "立即买入"},
                {"600000(示范银行)", "A880001001 股东账户", "可用资金", "8.29", kHangSimOrderUnknown});
  const auto found = kvxDumpLines(r.shown("found"));
  EXPECT_EQ(std::count(found.begin(), found.end(), "100"), 2) << r.shown("found");
  const std::string fundsBefore = hangSimLine(r.shown("unknown"), "可用资金");
  const std::string fundsAfter = hangSimLine(r.shown("again"), "可用资金");
  EXPECT_FALSE(fundsAfter.empty()) << r.shown("again");
  EXPECT_NE(fundsAfter, fundsBefore) << "the funds the order took are not shown";
  EXPECT_EQ(hangSimLedgerBuys(r.app()), 1);
}

double hangSimSeconds(std::filesystem::file_time_type from, std::filesystem::file_time_type to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// A stock's detail says its figures are not current while the server is silent, and drops
// the strip with fresh figures once it answers; the 资讯 column asked for while it is silent
// says its page failed, and loads it by itself once it answers. No bare error code is shown.
TEST(kvxappHangSim, TheDetailAndTheNewsColumnSayTheServerHangsAndComeBackWithIt) {
  kvxHangSimRoute r("hang-sim-headless");
  r.then(kvxHomeShown)
      .then({"--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "60,239", "--wait-for", "今开:"})
      .at("detail")
      .serverStopped()
      .then({"--wait-for", kHangSimLinkDown})
      .at("detail-hung")
      .serverWoken()
      .then({"--wait-gone", kHangSimLinkDown})
      .at("detail-back")
      .then({"--tap", "22,42", "--wait-for", "涨幅榜"})
      .serverStopped()
      .then({"--tap", "217,645", "--wait-for", kHangSimPageFailed})
      .at("news-hung")
      .serverWoken()
      .then({"--wait-gone", kHangSimPageFailed})
      .at("news-back");
  ASSERT_TRUE(r.run());
  r.expectShows("detail", {"今开:"}, {kHangSimLinkDown});
  r.expectShows("detail-hung", {kHangSimLinkDown, "今开:"}, {"-10000", "-10001"});
  r.expectShows("detail-back", {"今开:"}, {kHangSimLinkDown});
  // The figures are there again, not dashes.
  const std::regex figure("今开:\n[0-9]+\\.[0-9]+\n");
  EXPECT_TRUE(std::regex_search(r.shown("detail-back"), figure)) << r.shown("detail-back");
  r.expectShows("news-hung", {"今日头条", kHangSimPageFailed}, {"-10000", "-10001"});
  r.expectShows("news-back", {"今日头条"}, {kHangSimPageFailed});
}

// The order form's price panel follows the trade channel: told down once a request on it
// went unanswered (撤单's list), and up again as soon as the server answers, though nothing
// on the form asks any more (no code typed): the answer to the channel's own keep-alive is
// all the server sends.
TEST(kvxappHangSim, TheOrderFormsPanelIsUpAgainWithTheServerThoughNothingAsks) {
  kvxHangSimRoute r("hang-sim-order");
  r.then(kvxHomeShown)
      .then(kvxTradeLoginAsked)
      .then(kvxTradeLogin("880001"))
      .then({"--wait-for", "资金账号:88**01", "--wait-for", "立即买入"})
      .at("order")
      .serverStopped()
      .then({"--tap", "187,85", "--wait-for", "网络请求超时!", "--tap", "@确定", "--tap", "37,85", "--wait-for",
             kHangSimLinkDown})
      .at("order-hung")
      .serverWoken()
      .then({"--wait-gone", kHangSimLinkDown})
      .at("order-back");
  ASSERT_TRUE(r.run());
  r.expectShows("order", {"立即买入"}, {kHangSimLinkDown});
  r.expectShows("order-hung", {"立即买入", kHangSimLinkDown}, {"-10000", "-10001"});
  r.expectShows("order-back", {"立即买入", "卖五", "买五"}, {kHangSimLinkDown});
}

// The order form's figures of a code asked while the server hangs (卖出: its information,
// then its quote, then its maximum under the busy ring, each ending at the deadline) are
// asked again once the trade channel is back, with nothing done on the form.
TEST(kvxappHangSim, TheOrderFormsFiguresLostInAHangAreAskedAgainWhenItEnds) {
  const char* const busy = "正在处理,请稍候...";
  kvxHangSimRoute r("hang-sim-order-figures");
  r.orderFormWithACode()
      .at("figures")
      .serverStopped()
      // The busy ring shows only when the tap comes before a channel has told the hang; either
      // way the hang is told and nothing stays busy.
      .then({"--tap", "112,85", "--wait-for", "立即卖出", "--wait-for", kHangSimLinkDown, "--wait-gone", busy})
      .at("figures-hung")
      .serverWoken()
      .then({"--wait-gone", kHangSimLinkDown, "--wait-for", "600000(示范银行)", "--wait-for", "A880001001 股东账户"})
      .at("figures-back");
  ASSERT_TRUE(r.run());
  r.expectShows("figures", {"立即买入", "600000(示范银行)"}, {kHangSimLinkDown});
  r.expectShows("figures-hung", {"立即卖出", kHangSimLinkDown}, {"600000(示范银行)", "-10000", "-10001"});
  r.expectShows("figures-back", {"立即卖出", "600000(示范银行)", "可用资金"}, {kHangSimLinkDown});
  // The five levels are figures again, not dashes.
  const std::regex level("卖五\n[0-9]+\\.[0-9]+\n");
  EXPECT_TRUE(std::regex_search(r.shown("figures-back"), level)) << r.shown("figures-back");
}

// A code's five levels on the order form, with nothing done on it while the server hangs:
// its quote, asked again at each tick on the quote channel, goes unanswered, and the panel
// says its figures are not current within the channel's answer deadline; once the server
// answers the strip goes and the levels are figures again.
TEST(kvxappHangSim, TheOrderFormsLevelsLeftUnrefreshedByAHungServerAreToldStale) {
  kvxHangSimRoute r("hang-sim-order-levels");
  r.orderFormWithACode()
      .at("levels")
      .serverStopped()
      .then({"--wait-for", kHangSimLinkDown})
      .at("levels-hung")
      .serverWoken()
      .then({"--wait-gone", kHangSimLinkDown})
      .at("levels-back");
  ASSERT_TRUE(r.run());
  r.expectShows("levels", {"立即买入", "600000(示范银行)", "可用资金"}, {kHangSimLinkDown});
  r.expectShows("levels-hung", {"立即买入", "600000(示范银行)", kHangSimLinkDown}, {"-10000", "-10001"});
  r.expectShows("levels-back", {"立即买入", "600000(示范银行)", "可用资金"}, {kHangSimLinkDown});
  const std::regex level("卖五\n[0-9]+\\.[0-9]+\n");
  EXPECT_TRUE(std::regex_search(r.shown("levels-back"), level)) << r.shown("levels-back");
}

// An order the server records and then hangs before it answers (KVXSIM_AFTER_ORDER=stop):
// told unknown at the channel's deadline, the inputs kept and nothing saying it was sent;
// once the server answers, today's orders show it and the form is settled as after 委托成功.
TEST(kvxappHangSim, AnOrderRecordedBeforeTheServerHungIsFoundAndTheFormCleared) {
  kvxHangSimRoute r("hang-sim-order-unknown");
  r.orderFormWithACode()
      .then(kHangSimBuy)
      .at("sent")
      .then({"--wait-for", kHangSimOrderUnknown})
      .at("unknown")
      .serverStoppedItself()
      .serverWoken()
      .then({"--wait-for", kHangSimOrderFound})
      .at("found")
      .then({"--tap", "@确定", "--wait-gone", kHangSimOrderFound})
      .then(kHangSimBuyAgain)
      .at("again");
  kvxAppRunMode mode;
  mode.env = {"KVXSIM_AFTER_ORDER=stop"};
  ASSERT_TRUE(r.run(mode));
  r.expectShows("unknown", {kHangSimLinkDown});
  hangSimExpectSettled(r);
  std::printf("told unknown %.1f s after the tap; told found %.1f s after the server was woken\n",
              hangSimSeconds(r.writtenAt("sent"), r.writtenAt("unknown")),
              hangSimSeconds(r.writtenAt("gate-1"), r.writtenAt("found")));
}

// The same order with the server ending (as if killed) once it has recorded it: the app
// starts its demo server again on its ledger, which has the order; the session it knew is
// gone, so the look-up waits for the login, then finds the order, and the form is settled
// the same way.
TEST(kvxappHangSim, AnOrderRecordedBeforeTheServerEndedIsFoundOnceAfterItsRestart) {
  kvxHangSimRoute r("hang-sim-order-ended");
  r.orderFormWithACode()
      .then(kHangSimBuy)
      .at("sent")
      .then({"--wait-for", kHangSimOrderUnknown})
      .at("unknown")
      .then({"--wait-for", kHangSimOrderRelogin, "--tap", "@登录", "--wait-for", "登 录"})
      .at("login")
      // The account is remembered in its field.
      .then({"--tap", "150,103", "--key", "ctrl+a", "--type", "880001", "--tap", "150,150", "--type", "111111",
             "--tap", "187,236", "--wait-for", kHangSimOrderFound})
      .at("found")
      .then({"--tap", "@确定", "--wait-gone", kHangSimOrderFound})
      .then(kHangSimBuyAgain)
      .at("again");
  kvxAppRunMode mode;
  mode.env = {"KVXSIM_AFTER_ORDER=end"};
  ASSERT_TRUE(r.run(mode));
  EXPECT_NE(r.app().output().find("the simulator ended (killed by signal 9)"), std::string::npos) << r.app().output();
  hangSimExpectSettled(r);
  std::printf("told unknown %.1f s after the tap; told found %.1f s after the login was tapped\n",
              hangSimSeconds(r.writtenAt("sent"), r.writtenAt("unknown")),
              hangSimSeconds(r.writtenAt("login"), r.writtenAt("found")));
}
