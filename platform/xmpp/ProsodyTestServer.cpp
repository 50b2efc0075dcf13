#include "ProsodyTestServer.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dispatch/Queue.h"
#include "net/TestPeerProcess.h"

namespace xmpp {

ProsodyTestServer* ProsodyTestServer::shared() {
  static ProsodyTestServer* server = [] {
    static ProsodyTestServer s;
    if (s.prepare()) s.start();
    return &s;
  }();
  return server;
}

ProsodyTestServer::ProsodyTestServer() = default;

ProsodyTestServer::~ProsodyTestServer() {
  stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

int ProsodyTestServer::run(const std::vector<std::string>& argv) { return net::testing::runProgram(argv); }

bool ProsodyTestServer::prepare() {
  if (!net::testing::programInstalled("prosody") || !net::testing::programInstalled("prosodyctl") ||
      !net::testing::programInstalled("openssl")) {
    error_ = "prosody, prosodyctl or openssl is not installed";
    return false;
  }
  char tmpl[] = "/tmp/kvx-prosody-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    error_ = "no temporary folder";
    return false;
  }
  dir_ = tmpl;
  std::filesystem::create_directories(dir_ + "/data");
  std::filesystem::create_directories(dir_ + "/certs");
  reserved_ = std::make_unique<net::ReservedLoopbackPort>();
  port_ = reserved_->port();
  const std::string d = dir_;
  // The test CA and a server certificate naming the XMPP domain.
  bool ok = net::testing::makeTestCertificates(d, domain_, "DNS:" + domain_, d + "/certs/server.key",
                                               d + "/certs/server.pem");
  if (!ok) {
    error_ = "openssl could not make the test certificates";
    return false;
  }
  std::ofstream cfg(d + "/prosody.cfg.lua");
  cfg << "daemonize = false\n"
      << "run_as_root = true\n"
      << "pidfile = \"" << d << "/prosody.pid\"\n"
      << "data_path = \"" << d << "/data\"\n"
      << "certificates = \"" << d << "/certs\"\n"
      << "log = { { levels = { min = \"info\" }, to = \"file\", filename = \"" << d << "/prosody.log\" } }\n"
      << "interfaces = { \"127.0.0.1\" }\n"
      << "c2s_ports = { " << port_ << " }\n"
      << "c2s_direct_tls_ports = {}\n"
      << "s2s_ports = {}\n"
      << "legacy_ssl_ports = {}\n"
      << "modules_enabled = { \"roster\"; \"saslauth\"; \"tls\"; \"disco\"; \"ping\"; \"register\"; \"offline\"; \"posix\" }\n"
      << "modules_disabled = { \"s2s\" }\n"
      << "allow_registration = true\n"
      << "min_seconds_between_registrations = 0\n"
      << "c2s_require_encryption = true\n"
      << "authentication = \"internal_hashed\"\n"
      << "storage = \"internal\"\n"
      << "VirtualHost \"" << domain_ << "\"\n"
      << "  ssl = { certificate = \"" << d << "/certs/server.pem\"; key = \"" << d << "/certs/server.key\" }\n"
      // Rooms for the multi-user-chat tests; any user may make one.
      << "Component \"conference." << domain_ << "\" \"muc\"\n"
      << "  restrict_room_creation = false\n"
      << "  muc_room_default_history_length = 20\n";
  return true;
}

bool ProsodyTestServer::waitForPort(int limitMs) { return net::testing::waitForLoopbackPort(port_, limitMs, &pid_); }

bool ProsodyTestServer::start() {
  if (dir_.empty()) return false;
  if (pid_ > 0) return true;
  const std::string cfg = dir_ + "/prosody.cfg.lua";
  // A server started again holds no session of the one before.
  std::error_code ec;
  const auto logged = std::filesystem::file_size(dir_ + "/prosody.log", ec);
  logRead_ = ec ? 0 : static_cast<std::streamoff>(logged);
  openSessions_.clear();
  pid_t pid = net::testing::spawnProgram({"prosody", "--config", cfg});
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  pid_ = pid;
  if (!waitForPort(20000) || !waitForHostReady(ec ? 0 : static_cast<std::streamoff>(logged), 20000)) {
    error_ = "prosody did not start (see " + dir_ + "/prosody.log)";
    stop();
    return false;
  }
  return true;
}

bool ProsodyTestServer::waitForHostReady(std::streamoff from, int limitMs) const {
  // The server opens its client port before the host's TLS context is made: a client that
  // asks for TLS in between is cut off (a reset during a login, right after a restart). The
  // host logs "Certificates loaded" once that context is there.
  const std::string ready = domain_ + ":tls\tinfo\tCertificates loaded";
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream log(dir_ + "/prosody.log", std::ios::binary);
    log.seekg(from);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (text.find(ready) != std::string::npos) return true;
    ::usleep(20 * 1000);  // a child process's log: nothing to wait on but the file
  }
  return false;
}

void ProsodyTestServer::stop() {
  net::testing::stopProgram(pid_);
  pid_ = -1;
}

std::vector<uint8_t> ProsodyTestServer::caCertificate() const {
  std::ifstream in(dir_ + "/ca.pem", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ProsodyTestServer::registerUser(const std::string& user, const std::string& password) {
  if (dir_.empty()) return false;
  return run({"prosodyctl", "--config", dir_ + "/prosody.cfg.lua", "register", user, domain_, password}) == 0;
}

bool ProsodyTestServer::removeUser(const std::string& user) {
  if (dir_.empty()) return false;
  return run({"prosodyctl", "--config", dir_ + "/prosody.cfg.lua", "deluser", user + "@" + domain_}) == 0;
}

int ProsodyTestServer::openSessions() const {
  if (dir_.empty()) return 0;
  // Lines: "<month> <day> <time> <source>\t<level>\t<text>"; a session's source is c2s and
  // its address, which a later session may reuse once the first has ended. Read on from
  // where the last call stopped, whole lines only.
  std::ifstream log(dir_ + "/prosody.log", std::ios::binary);
  log.seekg(logRead_);
  std::string line;
  while (std::getline(log, line) && !log.eof()) {
    logRead_ += static_cast<std::streamoff>(line.size()) + 1;
    const size_t tab = line.find('\t');
    const size_t space = line.rfind(' ', tab);
    if (tab == std::string::npos || space == std::string::npos) continue;
    const std::string source = line.substr(space + 1, tab - space - 1);
    if (source.rfind("c2s", 0) != 0) continue;
    const std::string authenticated = "\tAuthenticated as ";
    if (line.find("\tClient connected", tab) != std::string::npos)
      openSessions_[source] = "";
    else if (line.find("\tClient disconnected", tab) != std::string::npos)
      openSessions_.erase(source);
    else if (size_t at = line.find(authenticated, tab); at != std::string::npos)
      openSessions_[source] = line.substr(at + authenticated.size());
  }
  return static_cast<int>(openSessions_.size());
}

bool ProsodyTestServer::isOnline(const std::string& user) const {
  openSessions();
  const std::string jid = user + "@" + domain_;
  for (const auto& [source, who] : openSessions_)
    if (who == jid || who.rfind(jid + "/", 0) == 0) return true;
  return false;
}

bool ProsodyTestServer::waitUntilOffline(const std::string& user, double seconds) {
  return gcd::runMainLoopUntil([this, user] { return !isOnline(user); },
                               std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
}

std::string ProsodyTestServer::hostFolder(const std::string& name) const {
  // The internal storage keeps a folder a store under the host's escaped name.
  std::string host;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      host += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(c));
      host += hex;
    }
  }
  return dir_ + "/data/" + host;
}

bool ProsodyTestServer::hasOfflineMessages(const std::string& user) const {
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(hostFolder(domain_) + "/offline", ec))
    if (file.path().stem() == user) return true;
  return false;
}

bool ProsodyTestServer::rosterHolds(const std::string& user, const std::string& contact) const {
  std::ifstream in(hostFolder(domain_) + "/roster/" + user + ".dat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("\"" + contact + "@" + domain_ + "\"") != std::string::npos;
}

bool ProsodyTestServer::waitUntilNobodyOnline(double seconds) {
  return gcd::runMainLoopUntil([this] { return openSessions() == 0; },
                               std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
}

bool ProsodyTestServer::clearUserData() {
  if (dir_.empty()) return false;
  const bool nobodyOnline = waitUntilNobodyOnline(15);
  std::error_code ec;
  // Rooms are kept (the engine makes them persistent) in memory as well as in the rooms'
  // stores: a room an earlier case made goes with a restart of the server, and its files.
  const std::string rooms = hostFolder("conference." + domain_);
  bool anyRoom = false;
  for (const auto& file : std::filesystem::recursive_directory_iterator(rooms, ec))
    anyRoom = anyRoom || file.is_regular_file();
  if (anyRoom && running()) {
    stop();
    std::filesystem::remove_all(rooms, ec);
    if (!start()) return false;
  }
  // The files only: the server remembers which store folders it made and never makes one
  // again, so a removed folder would lose every later write to that store.
  for (const auto& store : std::filesystem::directory_iterator(hostFolder(domain_), ec)) {
    if (store.path().filename() == "accounts" || !store.is_directory()) continue;
    std::error_code inner;
    for (const auto& file : std::filesystem::directory_iterator(store.path(), inner))
      std::filesystem::remove_all(file.path(), inner);
  }
  return nobodyOnline;
}

}  // namespace xmpp
