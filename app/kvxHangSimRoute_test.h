#pragma once
// A route through kvxapp (headless or in its window) on which its demo market, kvxsim, is
// held stopped (SIGSTOP: its sockets stay open and nothing answers) and woken again at
// given steps. The app waits at each of those steps for a file the test writes once it has
// stopped or woken the server, so what the screens show while it hangs and after it is read
// from the checkpoints' texts, with no race against the app.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kvxAppTestSupport_test.h"

class kvxHangSimRoute {
 public:
  explicit kvxHangSimRoute(const std::string& home) : app_(home) {}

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
  // The server stopped here, before the next step; woken here.
  kvxHangSimRoute& serverStopped() { return gate(Gate::Stop); }
  kvxHangSimRoute& serverWoken() { return gate(Gate::Wake); }
  // Here the server has stopped itself (KVXSIM_AFTER_ORDER=stop) and is held so until woken.
  kvxHangSimRoute& serverStoppedItself() { return gate(Gate::StoppedItself); }

  // Runs the route to its end; the server is woken whatever happens.
  ::testing::AssertionResult run(const kvxAppRunMode& mode = {}) {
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
    const std::filesystem::path p = name.rfind("gate-", 0) == 0 ? (app_.home() / ("hang-sim-" + name)).string() : file(name);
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
};
