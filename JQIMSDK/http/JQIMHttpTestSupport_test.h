#pragma once
// Shared set-up of the messaging HTTP tests: the HTTP test server of tools/imsim (one per
// test program, plain and TLS, with an openssl-made self-signed certificate for
// 127.0.0.1 and a second, unrelated one), a bundle whose engine configuration points at
// it, the login user "me" with a fresh store, the test clock, and the server's record of
// requests.
// The test's own thread, which is the main thread: the waits serve the main loop.
// Example:
//   std::string reply = jqimHttpReply(ns::Array{jqimHttpChatRow("m1", 1)});
//   std::string refused = jqimHttpRefusal("会话已失效");
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HttpClient.h"
#include "JQIMCoreTestSupport_test.h"
#include "JQIMDBManager.h"
#include "JQIMMemoryCacheManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQTestBundle.h"
#include "TestServerLog.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/Text.h"
#include "kvx_test_process.h"
#include "kvx_test_queues.h"
#include "kvx_testing.h"

// One request as the server saw it.
struct JQIMHttpRecord {
  std::string method, path, query;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;                            // exact bytes
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  // The form fields of the body, decoded.
  std::map<std::string, std::string> fields() const {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < body.size()) {
      size_t amp = body.find('&', start);
      std::string pair = body.substr(start, amp - start);
      size_t eq = pair.find('=');
      out[ns::percentDecode(pair.substr(0, eq), true).value_or("?")] =
          ns::percentDecode(pair.substr(eq + 1), true).value_or("?");
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
    return out;
  }
};

// A chat message's JSON body text, as the server keeps it.
inline std::string jqimHttpChatBody(const std::string& from, const std::string& to, const std::string& text) {
  ns::Dictionary body{{"from", from}, {"to", to}, {"bodies", ns::Array{ns::Dictionary{{"type", "txt"}, {"msg", text}}}}};
  return *ns::toJson(ns::Value(body)).text;
}

// A history row of the server: sequence number refid, time 1700000000 s + refid s.
inline ns::Dictionary jqimHttpChatRow(const std::string& mid, int64_t refid, const std::string& from = "alice",
                                      const std::string& to = "me", const std::string& mtype = "chat") {
  return ns::Dictionary{{"mid", mid},
                        {"mtype", mtype},
                        {"refid", std::to_string(refid)},
                        {"timestamp", 1700000000000 + refid * 1000},
                        {"content", jqimHttpChatBody(from, to, "text " + mid)}};
}

// A scripted reply with those rows ("refused" as the text of an error).
inline std::string jqimHttpReply(const ns::Array& rows = {}, const std::string& errorNo = "0") {
  ns::Dictionary reply{{"json", ns::Dictionary{{"error_no", errorNo}, {"error_info", errorNo == "0" ? "" : "refused"},
                                               {"results", rows}}}};
  return *ns::toJson(ns::Value(reply)).text;
}

// A scripted refusal with its error text and no rows.
inline std::string jqimHttpRefusal(const std::string& text, const std::string& errorNo = "-1") {
  ns::Dictionary reply{{"json", ns::Dictionary{{"error_no", errorNo}, {"error_info", text}, {"results", ns::Array{}}}}};
  return *ns::toJson(ns::Value(reply)).text;
}

// That scripted reply ({"json": ...}), kept back while the test holds name (JQIMHttpSim::hold).
inline std::string jqimHttpHeld(const std::string& name, const std::string& reply) {
  return "{\"hold\": \"" + name + "\", " + reply.substr(reply.find('{') + 1);
}

class JQIMHttpSim {
 public:
  static JQIMHttpSim& shared() {
    static JQIMHttpSim sim;
    return sim;
  }
  bool running() const { return port_ != 0; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string tlsBase() const { return "https://127.0.0.1:" + std::to_string(tlsPort_); }
  uint16_t port() const { return port_; }
  // The server's process, for a test that hangs it (SIGSTOP) and wakes it (SIGCONT).
  pid_t pid() const { return child_ ? child_->pid() : 0; }
  const std::filesystem::path& dir() const { return dir_; }
  std::string certDer() const { return readAll(dir_ / "cert.der"); }
  std::string otherCertDer() const { return readAll(dir_ / "other.der"); }

  // Empties the request log once everything sent before is in it (see clearServerLog).
  void clearLog() {
    if (!net::testing::clearServerLog(base())) ADD_FAILURE() << "the HTTP test server did not clear its log";
  }
  // Replies by function number: {"1003041": {"json": {...}}, ...}; "" clears.
  void script(const std::string& json) {
    std::ofstream(dir_ / "script.json", std::ios::trunc) << (json.empty() ? "{}" : json);
  }
  // Keeps back the scripted replies that name it ({"hold": name, "json": ...}) and the
  // downloads of the file of that name while the result lives.
  [[nodiscard]] kvx::testing::HeldAnswer hold(const std::string& name) const {
    return kvx::testing::HeldAnswer(dir_ / "holds" / name);
  }
  std::vector<JQIMHttpRecord> requests() const {
    std::vector<JQIMHttpRecord> out;
    std::ifstream in(dir_ / "log.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      auto v = ns::parseJson(line);
      if (!v) continue;
      JQIMHttpRecord r;
      const ns::Value& o = *v.value;
      r.method = o["method"].text();
      r.path = o["path"].text();
      r.query = o["query"].text();
      for (const auto& [k, h] : o["headers"].dictionary()) r.headers[k] = h.stringValue();
      const std::string& hex = o["body"].text();
      for (size_t i = 0; i + 1 < hex.size(); i += 2) r.body += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      out.push_back(std::move(r));
    }
    return out;
  }
  // The requests to that path.
  std::vector<JQIMHttpRecord> requests(const std::string& path) const {
    std::vector<JQIMHttpRecord> out;
    for (auto& r : requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

 private:
  JQIMHttpSim() {
    char tmpl[] = "/tmp/kvx-imhttp-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir_ = tmpl;
    const std::string d = dir_.string();
    const std::string mk =
        "cd '" + d + "' && for n in cert other; do openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout $n.key -out $n.pem "
        ">/dev/null 2>&1 && openssl x509 -in $n.pem -outform DER -out $n.der || exit 1; done";
    if (std::system(mk.c_str()) != 0) return;
    script("");
    std::ofstream(dir_ / "log.jsonl", std::ios::trunc);
    std::filesystem::create_directories(dir_ / "holds");
    std::string py = kvx::testing::sourceDir().string() + "/tools/imsim/imhttp.py";
    std::vector<std::string> args = {"python3", py, "--log", d + "/log.jsonl", "--script", d + "/script.json",
                                     "--cert", d + "/cert.pem", "--key", d + "/cert.key", "--hold", d + "/holds"};
    child_ = std::make_unique<kvx::testing::ChildProcess>(std::move(args));
    std::istringstream ports(child_->firstLine());
    int p = 0, t = 0;
    ports >> p >> t;
    port_ = static_cast<uint16_t>(p);
    tlsPort_ = static_cast<uint16_t>(t);
  }
  ~JQIMHttpSim() {
    child_.reset();  // before its folder goes
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  static std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
  std::unique_ptr<kvx::testing::ChildProcess> child_;
  uint16_t port_ = 0, tlsPort_ = 0;
};

class JQIMHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = &JQIMHttpSim::shared();
    if (!sim->running()) GTEST_SKIP() << "the HTTP test server did not start";
    sim->clearLog();
    sim->script("");
    configure();
    jqimUseShippedStore(bundle);
    JQIMSDKHelper::setLoginUserName("me");
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
  }
  // The engine configuration with extra items ("<item key='k' value='v'/>").
  void configure(const std::string& extra = "") {
    bundle.put("JQIMSDKConfiguration.xml",
               "<?xml version='1.0'?><config><item key='generalUrl' value='" + sim->base() +
                   "/fn'/><item key='fileUpDownUrl' value='" + sim->base() +
                   "'/><item key='appkey' value='k 1'/><item key='xmppUrl' value='127.0.0.1:5222'/>"
                   "<item key='xmppDomain' value='im.kvx.test'/>" + extra + "</config>");
    JQIMSDKConfig::resetForTests();
  }
  static bool waitFor(const std::function<bool()>& pred) {
    return gcd::runMainLoopUntil(pred, std::chrono::seconds(15));
  }
  // The fields of the last request to /fn, decoded.
  std::map<std::string, std::string> lastFields() {
    auto seen = sim->requests("/fn");
    return seen.empty() ? std::map<std::string, std::string>{} : seen.back().fields();
  }
  // The function numbers of the requests to /fn, in order.
  std::vector<std::string> funcNos() const {
    std::vector<std::string> out;
    for (const auto& r : sim->requests("/fn")) out.push_back(r.fields()["funcNo"]);
    return out;
  }
  // Until no HTTP transfer is running and the main queue has caught up: every answer the
  // client got has been handled, and what its handling posted there has run. What nothing
  // has done by then is not going to happen because of those answers.
  static bool answersHandled() {
    return waitFor([] { return net::HttpClient::shared().runningCount() == 0; }) && kvx::testing::mainQueueCaughtUp();
  }
  // Pumps until the server has logged n requests to the path.
  bool waitForRequests(const std::string& path, size_t n) {
    return waitFor([&] { return sim->requests(path).size() >= n; });
  }
  // The login user's store, with the model reading users from it.
  std::shared_ptr<JQIMDBManager> openStore() {
    JQIMModelContext::shareInstance().setStore(std::make_shared<JQIMDBModelStore>());
    auto db = JQIMDBManager::shareInstance();
    EXPECT_TRUE(db) << JQIMDBManager::lastOpenError();
    return db;
  }
  // The reply of a function: rows as JSON text, "bad" as the text of an error.
  void reply(const std::string& funcNo, const std::string& rows, const std::string& errorNo = "0") {
    sim->script("{\"" + funcNo + "\": {\"json\": {\"error_no\": \"" + errorNo + "\", \"error_info\": \"" +
                (errorNo == "0" ? "" : "bad") + "\", \"results\": " + rows + "}}}");
  }
  // The last answer a call gave once one came (R: the reply record its completion takes).
  template <class R>
  R answerOf(const std::function<void(std::function<void(const R&)>)>& call) {
    auto got = std::make_shared<std::optional<R>>();
    call([got](const R& r) { *got = r; });
    EXPECT_TRUE(waitFor([&] { return got->has_value(); }));
    return got->value_or(R{});
  }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  JQIMHttpSim* sim = nullptr;
};

#include "JQIMHttpEngineServices.h"

// Engine modules over the installed HTTP services, with the login user's store open.
class JQIMHttpModuleTest : public JQIMHttpTest {
 protected:
  void SetUp() override {
    JQIMHttpTest::SetUp();
    if (IsSkipped()) return;
    JQIMInstallHttpServices();
    db = openStore();
    ASSERT_TRUE(db);
  }
  void TearDown() override { JQIMEngineServices::install(nullptr); }
  JQIMResultVoRef answer(const std::function<void(std::function<void(const JQIMResultVoRef&)>)>& call) {
    return answerOf<JQIMResultVoRef>(call);
  }

  std::shared_ptr<JQIMDBManager> db;
};

