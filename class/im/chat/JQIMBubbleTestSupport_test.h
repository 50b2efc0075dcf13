#pragma once
// Shared by the tests of the picture, voice, place, file, score and service-card bubbles:
// the HTTP test server (tools/imsim/imhttp.py) with its request log and scripts, configured
// as the file server and as the push platform; the engine's file service and store for the
// login user "me"; the shipped bundle; and a key window with a screen in front and an event
// host over it (JQIMChatTestSupport_test.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "JQHttpService.h"
#include "JQIMChatTestSupport_test.h"
#include "JQIMEngineServices.h"
#include "JQIMHttpEngineServices.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "kits/SystemServices.h"
#include "kits/WebImage.h"
#include "kvx_test_process.h"
#include "net/HttpClient.h"
#include "net/TestServerLog.h"

namespace jqimbt {

namespace fs = std::filesystem;

// One request as the server logged it.
struct Request {
  std::string method, path, query, body;
  // The decoded form fields of the body.
  std::map<std::string, std::string> fields() const {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < body.size()) {
      const size_t amp = body.find('&', start);
      const std::string pair = body.substr(start, amp - start);
      const size_t eq = pair.find('=');
      out[ns::percentDecode(pair.substr(0, eq), true).value_or("?")] =
          eq == std::string::npos ? "" : ns::percentDecode(pair.substr(eq + 1), true).value_or("?");
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
    return out;
  }
};

// One server for the whole program, logging to and scripted from a folder of its own;
// port 0 when it did not start.
class BubbleServer {
 public:
  static BubbleServer& shared() {
    static BubbleServer server;
    return server;
  }
  uint16_t port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Empties the request log once everything sent before is in it (see clearServerLog).
  void clearLog() const {
    if (!net::testing::clearServerLog(base())) ADD_FAILURE() << "the HTTP test server did not clear its log";
  }
  // Replies by function number ({"1102242": {"json": {...}}}); "" clears.
  void script(const std::string& json) const {
    std::ofstream(dir_ / "script.json", std::ios::trunc) << (json.empty() ? "{}" : json);
  }
  std::vector<Request> requests() const {
    std::vector<Request> out;
    std::ifstream in(dir_ / "log.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      auto v = ns::parseJson(line);
      if (!v) continue;
      const ns::Value& o = *v.value;
      Request r{o["method"].text(), o["path"].text(), o["query"].text(), {}};
      const std::string& hex = o["body"].text();
      for (size_t i = 0; i + 1 < hex.size(); i += 2) r.body += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      out.push_back(std::move(r));
    }
    return out;
  }
  // How many requests of the method went to the path.
  size_t count(const std::string& method, const std::string& path) const {
    size_t n = 0;
    for (const auto& r : requests())
      if (r.method == method && r.path == path) ++n;
    return n;
  }
  // Keeps back the download of the file of that name while the result lives.
  [[nodiscard]] kvx::testing::HeldAnswer hold(const std::string& fileName) const {
    return kvx::testing::HeldAnswer(dir_ / "holds" / fileName);
  }
  std::vector<Request> functions(const std::string& funcNo) const {
    std::vector<Request> out;
    for (auto& r : requests())
      if (r.path == "/fn" && r.fields()["funcNo"] == funcNo) out.push_back(r);
    return out;
  }

 private:
  BubbleServer() {
    char tmpl[] = "/tmp/kvx-bubbles-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir_ = tmpl;
    script("");
    std::ofstream(dir_ / "log.jsonl", std::ios::trunc);
    fs::create_directories(dir_ / "holds");
    const std::string py = kvx::testing::sourceDir().string() + "/tools/imsim/imhttp.py";
    child_ = std::make_unique<kvx::testing::ChildProcess>(std::vector<std::string>{
        "python3", py, "--log", (dir_ / "log.jsonl").string(), "--script", (dir_ / "script.json").string(),
        "--hold", (dir_ / "holds").string()});
    std::istringstream ports(child_->firstLine());
    int p = 0;
    ports >> p;
    port_ = static_cast<uint16_t>(p);
  }
  ~BubbleServer() {
    child_.reset();  // before its folder goes
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::unique_ptr<kvx::testing::ChildProcess> child_;
  uint16_t port_ = 0;
};

// The bubble screen with the server as file server and push platform, and the engine's file
// service for "me".
class ServedBubbleScreen : public jqimct::BubbleScreen {
 protected:
  void SetUp() override {
    server = &BubbleServer::shared();
    if (server->port() == 0) GTEST_SKIP() << "the HTTP test server did not start";
    server->clearLog();
    server->script("");
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    "<?xml version='1.0'?><config><item key='fileUpDownUrl' value='" + server->base() +
                        "'/><item key='sj1generalUrl' value='" + server->base() +
                        "/fn'/><item key='appkey' value='k'/></config>");
    // The shipped messaging bundle (pictures, emoji, the store's table definitions) and the
    // application's pictures (tick boxes, stars, the article placeholder).
    const auto opts = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(kvx::testing::sourceDir() / "resources/JQIMSDKAssets.bundle", fixture.assets(), opts);
    fs::copy(kvx::testing::sourceDir() / "resources/image", fixture.assets().parent_path() / "image", opts);
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    JQIMSDKHelper::setLoginUserName("me");
    JQIMInstallHttpServices();
    JQIMManager::resetForTests();
    kits::DocumentPreviewController::resetForTests();
    jqimct::BubbleScreen::SetUp();
  }
  void TearDown() override {
    JQIMEngineServices::install(nullptr);
    JQIMSDKConfig::resetForTests();
  }
  // Pumps the main loop (real time) until the condition holds.
  static bool waitFor(const std::function<bool()>& pred, double seconds = 15) {
    return gcd::runMainLoopUntil(pred, std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
  }
  // Pumps until every HTTP request out has ended and its answer was handled (or dropped):
  // what a check that nothing was asked, or that an answer changed nothing, waits for.
  static bool waitForAnswers() {
    return waitFor([] { return net::HttpClient::shared().runningCount() == 0; });
  }
  // The customer-service session the push platform keeps.
  static void openKeFuSession(const std::string& sessionid = "S-100") {
    JQIMInterfaceHelper::sharedInstance()->setValueForKeyData(
        ns::Value(ns::Dictionary{{"sessionid", sessionid}, {"sid", "SID-7"}, {"cid", "CID-9"}, {"toPuid", "P-agent"}}),
        kJQIMKefuUserDataKey);
    JQHttpService::cacheText("SDK_LOGINUSER_PUID", std::string("P-me"));
  }
  // Whether a view with the text shows on screen.
  bool showsText(const std::string& text) {
    for (ui::View* v = driver().findByText(text); v; v = v->superviewPtr())
      if (v->isHidden() || v->alpha() < 0.01) return false;
    return driver().findByText(text) != nullptr;
  }

  // Fixtures first: the screen's bundle below is the shipped one, replaced by these.
  jqimsb::Bundle fixture{jqimsb::Assets{}};
  BubbleServer* server = nullptr;
};

}  // namespace jqimbt
