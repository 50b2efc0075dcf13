#pragma once
// A route through kvxapp (headless or in its window) on which its demo market, kvxsim, is
// held stopped (SIGSTOP: its sockets stay open and nothing answers) and woken again at
// given steps. The app waits at each of those steps for a file the test writes once it has
// stopped or woken the server, so what the screens show while it hangs and after it is read
// from the checkpoints' texts, with no race against the app. The app tells a silent server
// at a rig's answer deadline of kRigAnswerDeadline seconds, not its own (three refresh ticks,
// 9 s), unless a route asks for its own: what these routes read is that a hang is told and
// ends, which the rig's deadline shows as well as the app's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Plist.h"
#include "kvxAppTestSupport_test.h"

class kvxHangSimRoute {
 public:
  static constexpr const char* kRigAnswerDeadline = "4";
  explicit kvxHangSimRoute(const std::string& home) : app_(home) {}

  // The app's own answer deadline on this route.
  kvxHangSimRoute& atTheAppsOwnDeadline() {
    ownDeadline_ = true;
    return *this;
  }

  // The demo account's order form with 600000 typed and its figures in: where the order
  // form's hang cases begin.
  kvxHangSimRoute& orderFormWithACode() {
    return then(kvxHomeShown)
        .then(kvxTradeLoginAsked)
        .then(kvxTradeLogin("880001"))
        .then({"--wait-for", "资金账号:88**01", "--tap", "120,127", "--type", "600000", "--wait-for",
               "600000(示范银行)", "--wait-for", "A880001001 股东账户"});
  }

  kvxHangSimRoute& then(const std::vector<std::string>& steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
    return *this;
  }
  // A checkpoint: the screen's texts (and a PNG) named so.
  kvxHangSimRoute& at(const std::string& name) {
    return then({"--screenshot", app_.png("hang-sim-" + name), "--dump-text", file(name)});
  }
  // A checkpoint of the text alone, for a moment the next screen follows within a second: a
  // window's picture can take longer than that on a busy machine.
  kvxHangSimRoute& atText(const std::string& name) { return then({"--dump-text", file(name)}); }
  // The server stopped here, before the next step; woken here.
  kvxHangSimRoute& serverStopped() { return gate(Gate::Stop); }
  kvxHangSimRoute& serverWoken() { return gate(Gate::Wake); }
  // Here the server has stopped itself (KVXSIM_AFTER_ORDER=stop) and is held so until woken.
  kvxHangSimRoute& serverStoppedItself() { return gate(Gate::StoppedItself); }

  // Runs the route to its end; the server is woken whatever happens.
  ::testing::AssertionResult run(kvxAppRunMode mode = {}) {
    if (!ownDeadline_) mode.env.push_back(std::string("KVX_ANSWER_DEADLINE=") + kRigAnswerDeadline);
    if (!app_.start(steps_, mode)) return ::testing::AssertionFailure() << "kvxapp did not start";
    std::unique_ptr<kvxStoppedProcess> held;
    // One that stopped itself before its gate was reached (the route failed) is woken too.
    struct WakeSelfStopped {
      const kvxAppRun& app;
      ~WakeSelfStopped() {
        if (const pid_t sim = kvxMarkedServer(app.mark(), "kvxsim"); sim > 0 && kvxStoppedProcess::isStopped(sim))
          ::kill(sim, SIGCONT);
      }
    } wakeSelfStopped{app_};
    for (const Gate& g : gates_) {
      if (!app_.until([&] { return std::filesystem::exists(g.file + ".arrived") || !app_.running(); }, 200) ||
          !app_.running())
        return ::testing::AssertionFailure() << "kvxapp did not reach " << g.file << "\n" << app_.output();
      if (g.kind == Gate::StoppedItself) {
        const pid_t sim = kvxMarkedServer(app_.mark(), "kvxsim");
        if (!kvxPollUntil([&] { return kvxStoppedProcess::isStopped(sim); }, 10))
          return ::testing::AssertionFailure() << "kvxsim (pid " << sim << ") did not stop itself";
        held = std::make_unique<kvxStoppedProcess>(sim);
      } else if (g.kind == Gate::Stop) {
        const pid_t sim = kvxMarkedServer(app_.mark(), "kvxsim");
        held = std::make_unique<kvxStoppedProcess>(sim);
        if (!held->stopped()) return ::testing::AssertionFailure() << "kvxsim (pid " << sim << ") not stopped";
        if (!kvxPollUntil([&] { return kvxStoppedProcess::isStopped(sim); }, 10))
          return ::testing::AssertionFailure() << "kvxsim (pid " << sim << ") did not stop";
      } else if (held) {
        held->wake();
      }
      std::ofstream(g.file) << "go\n";
    }
    held.reset();
    const int rc = app_.wait(200);
    if (rc != 0) return ::testing::AssertionFailure() << "kvxapp ended with " << rc << "\n" << app_.output();
    return ::testing::AssertionSuccess();
  }

  std::string shown(const std::string& name) const { return kvxAppRun::read(file(name)); }
  // When the checkpoint's texts were written (a gate's name, "gate-N": when the test let the
  // app past it), for the seconds a user waits between two of them.
  std::filesystem::file_time_type writtenAt(const std::string& name) const {
    std::error_code ec;
    const std::filesystem::path p =
        name.rfind("gate-", 0) == 0 ? (app_.home() / ("hang-sim-" + name)).string() : file(name);
    return std::filesystem::last_write_time(p, ec);
  }
  void expectShows(const std::string& name, std::initializer_list<const char*> parts,
                   std::initializer_list<const char*> gone = {}) const {
    const std::string text = shown(name);
    for (const char* p : parts) EXPECT_NE(text.find(p), std::string::npos) << name << ": " << p << "\n" << text;
    for (const char* p : gone) EXPECT_EQ(text.find(p), std::string::npos) << name << ": " << p << "\n" << text;
  }
  const kvxAppRun& app() const { return app_; }

 private:
  struct Gate {
    enum Kind { Stop, StoppedItself, Wake };
    std::string file;
    Kind kind;
  };
  kvxHangSimRoute& gate(Gate::Kind kind) {
    Gate g{(app_.home() / ("hang-sim-gate-" + std::to_string(gates_.size()))).string(), kind};
    then({"--dump-text", g.file + ".arrived", "--wait-file", g.file});
    gates_.push_back(std::move(g));
    return *this;
  }
  std::string file(const std::string& name) const { return (app_.home() / ("hang-sim-" + name + ".txt")).string(); }
  kvxAppRun app_;
  std::vector<std::string> steps_;
  std::vector<Gate> gates_;
  bool ownDeadline_ = false;
};

// --- an order whose answer the server never sent ---

inline constexpr const char* kvxHangSimOrderUnknown =
    "委托结果未知：网络中断前委托可能已经提交，请勿重复下单，正在查询当日委托确认。";
inline constexpr const char* kvxHangSimOrderFound = "当日委托中已有该笔委托";
inline constexpr const char* kvxHangSimOrderRelogin =
    "委托结果仍未知：交易会话已失效，请重新登录，登录后将查询当日委托确认该笔委托。";

// On the order form with 600000: 100 at the price it offers, 立即买入, its confirmation.
inline const std::vector<std::string> kvxHangSimBuy{"--tap",   "120,309",    "--type",          "100",   "--tap",
                                                    "120,390", "--wait-for", "确认买入该证券?", "--tap", "107,424"};
// On the cleared form: 立即买入 asks for the inputs and sends nothing; then 600000 again,
// with what the account can spend now.
inline const std::vector<std::string> kvxHangSimBuyAgain{"--tap",       "120,390",
                                                         "--wait-for",  "您好，请输入相关信息",
                                                         "--tap",       "@确定",
                                                         "--wait-gone", "您好，请输入相关信息",
                                                         "--tap",       "120,127",
                                                         "--type",      "600000",
                                                         "--wait-for",  "600000(示范银行)",
                                                         "--wait-for",  "可用资金"};

// What kvxsim does right after it has recorded the first order ("stop", "end"), with more
// of the app's environment.
inline kvxAppRunMode kvxHangSimOrderFault(const std::string& fault, kvxAppRunMode mode = {}) {
  mode.env.push_back("KVXSIM_AFTER_ORDER=" + fault);
  return mode;
}

// The buy ("<p>sent"), which the server records and then stops itself (KVXSIM_AFTER_ORDER=stop):
// told unknown ("<p>unknown"), the server held stopped, woken, the order found ("<p>found");
// the box closed, the steps onceFound, the cleared form's 立即买入, 600000 again ("<p>again").
inline kvxHangSimRoute& kvxHangSimOrderHung(kvxHangSimRoute& r, const std::string& p,
                                            const std::vector<std::string>& onceFound = {}) {
  return r.orderFormWithACode()
      .then(kvxHangSimBuy)
      .at(p + "sent")
      .then({"--wait-for", kvxHangSimOrderUnknown})
      .at(p + "unknown")
      .serverStoppedItself()
      .serverWoken()
      .then({"--wait-for", kvxHangSimOrderFound})
      .at(p + "found")
      .then({"--tap", "@确定", "--wait-gone", kvxHangSimOrderFound})
      .then(onceFound)
      .then(kvxHangSimBuyAgain)
      .at(p + "again");
}

// The buy, which the server records and then ends (KVXSIM_AFTER_ORDER=end): told unknown,
// then that the session is gone ("<p>login": its login asked), logged in, the order found and
// the same steps as above. The app starts its server again a second after it ended, and the
// look-up's answer then replaces the first word at once: the tap's checkpoint is text alone.
inline kvxHangSimRoute& kvxHangSimOrderEnded(kvxHangSimRoute& r, const std::string& p) {
  return r.orderFormWithACode()
      .then(kvxHangSimBuy)
      .atText(p + "sent")
      .then({"--wait-for", kvxHangSimOrderUnknown})
      .at(p + "unknown")
      .then({"--wait-for", kvxHangSimOrderRelogin, "--tap", "@登录", "--wait-for", "登 录"})
      .at(p + "login")
      // The account is remembered in its field.
      .then({"--tap", "150,103", "--key", "ctrl+a", "--type", "880001", "--tap", "150,150", "--type", "111111", "--tap",
             "187,236", "--wait-for", kvxHangSimOrderFound})
      .at(p + "found")
      .then({"--tap", "@确定", "--wait-gone", kvxHangSimOrderFound})
      .then(kvxHangSimBuyAgain)
      .at(p + "again");
}

// The seconds between two checkpoints.
inline double kvxHangSimSeconds(const kvxHangSimRoute& r, const std::string& from, const std::string& to) {
  return std::chrono::duration<double>(r.writtenAt(to) - r.writtenAt(from)).count();
}

// The line of a dump that starts so ("" when none).
inline std::string kvxHangSimLine(const std::string& shown, const std::string& start) {
  for (const auto& line : kvxDumpLines(shown))
    if (line.rfind(start, 0) == 0) return line;
  return {};
}

// The buys of 100 600000 the demo ledger under the app's home holds for the demo account,
// beside the one it is seeded with (901).
inline int kvxHangSimLedgerBuys(const kvxAppRun& app) {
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

// Once the look-up found the order (checkpoints "<p>unknown", "<p>found", "<p>again"): the
// user was told, the form cleared (code, account, price, amount; the amount's steps stay), a
// second 立即买入 sent nothing, the funds are what the order left, and the ledger has it once.
inline void kvxHangSimExpectSettled(const kvxHangSimRoute& r, const std::string& p) {
  r.expectShows(p + "unknown", {"600000(示范银行)", "可用资金", kvxHangSimOrderUnknown},
                {"委托成功", kvxHangSimOrderFound});
  r.expectShows(p + "found", {"当日委托中已有该笔委托（已", "立即买入"},
                {"600000(示范银行)", "A880001001 股东账户", "可用资金", "8.29", kvxHangSimOrderUnknown});
  // The form's own texts come before its five levels (the holdings page below may list 100).
  const auto found = kvxDumpLines(r.shown(p + "found"));
  const auto levels = std::find(found.begin(), found.end(), "最新");
  EXPECT_EQ(std::count(found.begin(), levels, "100"), 2) << r.shown(p + "found");
  const std::string fundsBefore = kvxHangSimLine(r.shown(p + "unknown"), "可用资金");
  const std::string fundsAfter = kvxHangSimLine(r.shown(p + "again"), "可用资金");
  EXPECT_FALSE(fundsAfter.empty()) << r.shown(p + "again");
  EXPECT_NE(fundsAfter, fundsBefore) << "the funds the order took are not shown";
  EXPECT_EQ(kvxHangSimLedgerBuys(r.app()), 1);
}
