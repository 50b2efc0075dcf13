#pragma once
// The app as the program runs it: the demo servers as children (the market simulator on a
// free loopback port, kvxsim of this build, and the messaging demo), every channel pointed
// at them (or at the servers named instead), the screens registered, the application
// delegate launched in a window of the main screen's size. The program's front ends, the
// headless one and the desktop window, drive what start() made.
//
// Promises: main thread only; start() returns once the launch is under way (the main
// interface comes as the main queue runs); stop() ends every child and the channels'
// sockets; no child outlives the program (kvxChildServer).
//
//   kvxAppSession app;
//   kvxAppSettings s;
//   s.guideSeen = true;
//   if (!app.start(s)) return 1;
//   gcd::runMainLoopUntil([&] { ui::runLayoutPass(); return app.mainInterfaceUp(); }, 15s);
//   ...
//   app.stop();
#include <memory>
#include <string>
#include <vector>

#include "kvxChildServers.h"
#include "kvxIMDemo.h"

class kvxInitStockCode;
class kvxMobileAppAppDelegate;
namespace ui {
class Window;
}

struct kvxAppSettings {
  std::string server;     // HOST:PORT; empty: the simulator the session starts
  std::string imServer;   // HOST:PORT of another XMPP server; empty: the demo server
  std::string imHttp;     // base URL of another messaging HTTP server; empty: the demo's
  std::string imAppType;  // "customer" or "service"; empty: the setting "kvxIMAppType"
  bool guideSeen = false; // this version's first-launch guide counts as seen
};

class kvxAppSession {
 public:
  kvxAppSession() = default;
  ~kvxAppSession() { stop(); }
  kvxAppSession(const kvxAppSession&) = delete;
  kvxAppSession& operator=(const kvxAppSession&) = delete;

  // False when the simulator did not start (said on stderr).
  bool start(const kvxAppSettings& settings);
  void stop();
  const std::shared_ptr<ui::Window>& window() const { return window_; }
  // The tab bar is on screen (as the window's root, or the centre of the side menu that
  // wraps it when side panels are on), or the first-launch guide that comes before it.
  bool mainInterfaceUp() const;

  // The scale screenshots are drawn at: KVX_SCALE (1 to 4) when set, else the screen's.
  static double renderScale();
  // The demo server's program: $KVX_SIM_PROGRAM, else tools/simulator/kvxsim of this build.
  static std::string simulatorProgram();

 private:
  std::string launchSimulator();
  // kvxsim started on its port (again, after it ended); false when it could not be.
  bool startSimulator();
  bool simulatorServes();

  kvxChildServer sim_{"kvxsim"};
  // kvxsim's port, kept for it while the session runs: started again, it serves the address
  // every channel was given.
  std::unique_ptr<net::ReservedLoopbackPort> simPort_;
  std::vector<std::string> simArgv_;
  kvxIMDemo im_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<kvxMobileAppAppDelegate> delegate_;  // the application events hold it weakly
  std::shared_ptr<kvxInitStockCode> stockCodes_;
  bool started_ = false;
};
