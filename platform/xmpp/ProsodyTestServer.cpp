#include "ProsodyTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace xmpp {
namespace {

uint16_t freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

bool accepts(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

bool onPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace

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

int ProsodyTestServer::run(const std::vector<std::string>& argv) {
  // Built before the fork: the child of a threaded program may only exec.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProsodyTestServer::prepare() {
  if (!onPath("prosody") || !onPath("prosodyctl") || !onPath("openssl")) {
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
  port_ = freeLoopbackPort();
  const std::string d = dir_;
  // The test CA and a server certificate naming the XMPP domain.
  std::ofstream(d + "/ext.cnf") << "subjectAltName=DNS:" << domain_ << "\n";
  bool ok =
      run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30", "-subj",
           "/CN=kvx test CA", "-keyout", d + "/ca.key", "-out", d + "/ca.pem"}) == 0 &&
      run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + domain_, "-keyout", d + "/certs/server.key",
           "-out", d + "/server.csr"}) == 0 &&
      run({"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
           "-CAcreateserial", "-days", "30", "-extfile", d + "/ext.cnf", "-out", d + "/certs/server.pem"}) == 0;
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

bool ProsodyTestServer::waitForPort(int limitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (accepts(port_)) return true;
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ProsodyTestServer::start() {
  if (dir_.empty()) return false;
  if (pid_ > 0) return true;
  const std::string cfg = dir_ + "/prosody.cfg.lua";
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // A test program that crashes or is killed takes its server with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("prosody", "prosody", "--config", cfg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  pid_ = pid;
  if (!waitForPort(20000)) {
    error_ = "prosody did not start (see " + dir_ + "/prosody.log)";
    stop();
    return false;
  }
  return true;
}

void ProsodyTestServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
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

}  // namespace xmpp
