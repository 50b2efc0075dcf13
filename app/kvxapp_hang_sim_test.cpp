// kvxapp, headless, while its demo market hangs: kvxsim held stopped (its sockets open,
// nothing answered) under a stock's detail and under the 资讯 column, then woken. Each
// screen says the channel is down within the channel's answer deadline, in words, and is
// current again by itself once the server answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "kvxHangSimRoute_test.h"

namespace {

const char* const kHangSimLinkDown = "网络连接断开!行情数据未更新";
const char* const kHangSimPageFailed = "页面加载失败，请检查网络后点击重试";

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
// says its figures are not current within the channel's answer deadline (the app's own, as a
// user has it); once the server answers the strip goes and the levels are figures again.
TEST(kvxappHangSim, TheOrderFormsLevelsLeftUnrefreshedByAHungServerAreToldStale) {
  kvxHangSimRoute r("hang-sim-order-levels");
  r.atTheAppsOwnDeadline()
      .orderFormWithACode()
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
  ASSERT_TRUE(kvxHangSimOrderHung(r, "order-hung-").run(kvxHangSimOrderFault("stop")));
  kvxHangSimExpectSettled(r, "order-hung-");
  std::printf("told unknown %.1f s after the tap; told found %.1f s after the server was woken\n",
              kvxHangSimSeconds(r, "order-hung-sent", "order-hung-unknown"),
              kvxHangSimSeconds(r, "gate-1", "order-hung-found"));
}

// The same order with the server ending (as if killed) once it has recorded it: the app
// starts its demo server again on its ledger, which has the order; the session it knew is
// gone, so the look-up waits for the login, then finds the order, and the form is settled
// the same way.
TEST(kvxappHangSim, AnOrderRecordedBeforeTheServerEndedIsFoundOnceAfterItsRestart) {
  kvxHangSimRoute r("hang-sim-order-ended");
  ASSERT_TRUE(kvxHangSimOrderEnded(r, "order-ended-").run(kvxHangSimOrderFault("end")));
  EXPECT_NE(r.app().output().find("the simulator ended (killed by signal 9)"), std::string::npos) << r.app().output();
  kvxHangSimExpectSettled(r, "order-ended-");
  std::printf("told unknown %.1f s after the tap; told found %.1f s after the login was asked\n",
              kvxHangSimSeconds(r, "order-ended-sent", "order-ended-unknown"),
              kvxHangSimSeconds(r, "order-ended-login", "order-ended-found"));
}
