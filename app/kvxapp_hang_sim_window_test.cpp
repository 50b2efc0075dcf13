// kvxapp in its window (the web engine runs its pages) while its demo market hangs: kvxsim
// held stopped, then woken, under the order form's holdings strip, the 资讯 column and a
// step of 开户. Each page says it failed in words, never a bare code, and comes back once
// the server answers: the strip and the column by themselves, 开户 by its retry, which
// loads the step that was asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvxHangSimRoute_test.h"

namespace {

const char* const kHangSimWindowPageFailed = "页面加载失败，请检查网络后点击重试";

bool hangSimHaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

kvxAppRunMode hangSimWindow() {
  kvxAppRunMode mode;
  mode.window = true;
  mode.env = {"KVX_SCALE=1"};
  return mode;
}

}  // namespace

// 卖出's holdings strip read while the server is silent says the channel's words, and reads
// again by itself once it answers.
TEST(kvxappHangSimWindow, TheHoldingsStripSaysTheChannelsWordsAndReadsAgain) {
  if (!hangSimHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxHangSimRoute r("hang-sim-strip");
  r.then(kvxHomeShown)
      .then(kvxTradeLoginAsked)
      .then(kvxTradeLogin("880001"))
      .then({"--wait-for", "资金账号:88**01", "--wait-for", "星源网络"})
      .at("strip")
      .serverStopped()
      .then({"--tap", "112,85", "--wait-for", "网络请求超时!"})
      .at("strip-hung")
      .serverWoken()
      .then({"--wait-gone", "网络请求超时!", "--wait-for", "星源网络"})
      .at("strip-back");
  ASSERT_TRUE(r.run(hangSimWindow()));
  r.expectShows("strip", {"星源网络"});
  r.expectShows("strip-hung", {"立即卖出", "网络请求超时!"}, {"星源网络", "查询失败", "-10000", "-10001"});
  r.expectShows("strip-back", {"立即卖出", "星源网络"}, {"网络请求超时!"});
}

// The 资讯 column asked for while the server is silent says its page failed and loads its
// headlines by itself once the server answers; 开户's 下一步 while it is silent is told within
// seconds, and its retry once it answers loads 上传身份证, the step asked for.
TEST(kvxappHangSimWindow, TheNewsColumnReloadsByItselfAndTheAccountOpeningsRetryLoadsTheNextStep) {
  if (!hangSimHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxHangSimRoute r("hang-sim-pages");
  r.then(kvxHomeShown)
      .serverStopped()
      .then({"--tap", "217,645", "--wait-for", kHangSimWindowPageFailed})
      .at("news-hung")
      .serverWoken()
      .then({"--wait-for", "央行开展逆回购操作 维护流动性合理充裕"})
      .at("news-back")
      .then({"--tap", "31,645", "--wait-for", "我的资讯", "--tap", "187,487", "--wait-for", "欢迎在线开户",
             "--wait-for", "下一步"})
      .at("open")
      .serverStopped()
      .then({"--tap", "@下一步", "--wait-for", kHangSimWindowPageFailed})
      .at("open-hung")
      .serverWoken()
      .then({"--tap", std::string("@") + kHangSimWindowPageFailed, "--wait-for", "拍摄人像面"})
      .at("open-back");
  ASSERT_TRUE(r.run(hangSimWindow()));
  r.expectShows("news-hung", {"今日头条", kHangSimWindowPageFailed}, {"-10000", "-10001"});
  r.expectShows("news-back", {"央行开展逆回购操作 维护流动性合理充裕"}, {kHangSimWindowPageFailed});
  r.expectShows("open", {"欢迎在线开户"});
  r.expectShows("open-hung", {"网上开户", kHangSimWindowPageFailed});
  // The failure's toast went with the note: it does not lie over the step the retry loaded.
  r.expectShows("open-back", {"上传身份证", "拍摄人像面"},
                {kHangSimWindowPageFailed, "欢迎在线开户", "网络异常,请检查您的网络"});
}

// A code's five levels on the order form, nothing done on it while the server is silent:
// the panel says its figures are not current, and drops the strip with figures once the
// server answers.
TEST(kvxappHangSimWindow, TheOrderFormsLevelsAreToldStaleAndComeBack) {
  if (!hangSimHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  const char* const down = "网络连接断开!行情数据未更新";
  kvxHangSimRoute r("hang-sim-levels");
  r.orderFormWithACode()
      .at("levels")
      .serverStopped()
      .then({"--wait-for", down})
      .at("levels-hung")
      .serverWoken()
      .then({"--wait-gone", down})
      .at("levels-back");
  ASSERT_TRUE(r.run(hangSimWindow()));
  r.expectShows("levels", {"立即买入", "600000(示范银行)"}, {down});
  r.expectShows("levels-hung", {"立即买入", "600000(示范银行)", down}, {"查询失败", "-10000", "-10001"});
  r.expectShows("levels-back", {"立即买入", "600000(示范银行)", "卖五"}, {down});
}

// An order the server records and then hangs before it answers, in the window, while the
// market trades (the buy at the best ask fills): told unknown, nothing saying it was sent;
// once the server answers the order is found, the form cleared as after 委托成功, the
// holdings below read again (the new holding there), 立即买入 sends nothing and the funds
// are what the fill left.
TEST(kvxappHangSimWindow, AnOrderRecordedBeforeTheServerHungIsFoundAndTheFormCleared) {
  if (!hangSimHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxHangSimRoute r("hang-sim-window-order");
  kvxAppRunMode mode = hangSimWindow();
  mode.env.push_back("KVX_CLOCK=2026-12-28T10:00");
  // The form is cleared: the name is the holdings page's.
  ASSERT_TRUE(
      kvxHangSimOrderHung(r, "window-order-hung-", {"--wait-for", "示范银行"}).run(kvxHangSimOrderFault("stop", mode)));
  kvxHangSimExpectSettled(r, "window-order-hung-");
  r.expectShows("window-order-hung-found", {"当日委托中已有该笔委托（已成）"});
  std::printf("told unknown %.1f s after the tap; told found %.1f s after the server was woken\n",
              kvxHangSimSeconds(r, "window-order-hung-sent", "window-order-hung-unknown"),
              kvxHangSimSeconds(r, "gate-1", "window-order-hung-found"));
}

// The same with the server ending once it has recorded the order, in the window.
TEST(kvxappHangSimWindow, AnOrderRecordedBeforeTheServerEndedIsFoundOnceAfterItsRestart) {
  if (!hangSimHaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  kvxHangSimRoute r("hang-sim-window-order-ended");
  ASSERT_TRUE(kvxHangSimOrderEnded(r, "window-order-ended-").run(kvxHangSimOrderFault("end", hangSimWindow())));
  kvxHangSimExpectSettled(r, "window-order-ended-");
  std::printf("told unknown %.1f s after the tap; told found %.1f s after the login was asked\n",
              kvxHangSimSeconds(r, "window-order-ended-sent", "window-order-ended-unknown"),
              kvxHangSimSeconds(r, "window-order-ended-login", "window-order-ended-found"));
}
