#include "MosquittoTestServer.h"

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
#include <thread>

namespace mqtt {
namespace {

uint16_t mosquittoFreePort() {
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

bool mosquittoAccepts(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

bool mosquittoOnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1 || test -x /usr/sbin/" + tool;
  return std::system(cmd.c_str()) == 0;
}

std::string mosquittoProgram() {
  if (std::system("command -v mosquitto >/dev/null 2>&1") == 0) return "mosquitto";
  return "/usr/sbin/mosquitto";
}

// argv built before the fork: the child of a threaded program may only exec.
std::vector<char*> mosquittoArgv(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

pid_t mosquittoSpawn(const std::vector<std::string>& argv, const std::string& outFile) {
  auto args = mosquittoArgv(argv);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // A test program that crashes or is killed takes its children with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    int null = ::open("/dev/null", O_RDWR);
    int out = outFile.empty() ? null : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, 0);
    ::dup2(out < 0 ? null : out, 1);
    ::dup2(null, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

MosquittoTestServer* MosquittoTestServer::shared() {
  static MosquittoTestServer* server = [] {
    static MosquittoTestServer s;
    if (s.prepare()) s.start();
    return &s;
  }();
  return server;
}

MosquittoTestServer::MosquittoTestServer() = default;

MosquittoTestServer::~MosquittoTestServer() {
  stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

int MosquittoTestServer::run(const std::vector<std::string>& argv) {
  pid_t pid = mosquittoSpawn(argv, "");
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MosquittoTestServer::clientsInstalled() const {
  return mosquittoOnPath("mosquitto_pub") && mosquittoOnPath("mosquitto_sub");
}

bool MosquittoTestServer::prepare() {
  if (!mosquittoOnPath("mosquitto") || !mosquittoOnPath("mosquitto_passwd") || !mosquittoOnPath("openssl")) {
    error_ = "mosquitto, mosquitto_passwd or openssl is not installed";
    return false;
  }
  char tmpl[] = "/tmp/kvx-mosquitto-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    error_ = "no temporary folder";
    return false;
  }
  dir_ = tmpl;
  port_ = mosquittoFreePort();
  do tlsPort_ = mosquittoFreePort();
  while (tlsPort_ == port_);
  const std::string d = dir_;
  std::ofstream(d + "/ext.cnf") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
  bool ok =
      run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30", "-subj",
           "/CN=kvx test CA", "-keyout", d + "/ca.key", "-out", d + "/ca.pem"}) == 0 &&
      run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", d + "/server.key",
           "-out", d + "/server.csr"}) == 0 &&
      run({"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
           "-CAcreateserial", "-days", "30", "-extfile", d + "/ext.cnf", "-out", d + "/server.pem"}) == 0;
  if (!ok) {
    error_ = "openssl could not make the test certificates";
    return false;
  }
  if (run({"mosquitto_passwd", "-b", "-c", d + "/passwd", kUser, kPassword}) != 0) {
    error_ = "mosquitto_passwd could not write the password file";
    return false;
  }
  std::ofstream cfg(d + "/mosquitto.conf");
  // Run as root (CI) the broker would switch to its own account and lose the folder.
  if (::geteuid() == 0) cfg << "user root\n";
  cfg << "persistence false\n"
      << "log_dest file " << d << "/mosquitto.log\n"
      << "log_type all\n"
      << "per_listener_settings true\n"
      << "listener " << port_ << " 127.0.0.1\n"
      << "allow_anonymous true\n"
      << "password_file " << d << "/passwd\n"
      << "listener " << tlsPort_ << " 127.0.0.1\n"
      << "allow_anonymous false\n"
      << "password_file " << d << "/passwd\n"
      << "cafile " << d << "/ca.pem\n"
      << "certfile " << d << "/server.pem\n"
      << "keyfile " << d << "/server.key\n";
  return true;
}

bool MosquittoTestServer::waitForPort(uint16_t port, int limitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (mosquittoAccepts(port)) return true;
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool MosquittoTestServer::start() {
  if (dir_.empty()) return false;
  if (pid_ > 0) return true;
  pid_t pid = mosquittoSpawn({mosquittoProgram(), "-c", dir_ + "/mosquitto.conf"}, "");
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  pid_ = pid;
  if (!waitForPort(port_, 20000) || !waitForPort(tlsPort_, 20000)) {
    error_ = "mosquitto did not start (see " + dir_ + "/mosquitto.log)";
    stop();
    return false;
  }
  return true;
}

void MosquittoTestServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool MosquittoTestServer::publish(const std::string& topic, const std::string& payload, int qos,
                                  const std::string& clientId) {
  return run({"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(port_), "-i", clientId, "-q",
              std::to_string(qos), "-t", topic, "-m", payload}) == 0;
}

pid_t MosquittoTestServer::startSubscriber(const std::string& topic, const std::string& outFile, int count) {
  std::vector<std::string> argv = {"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port_), "-q", "1",
                                   "-t", topic};
  if (count > 0) {
    argv.push_back("-C");
    argv.push_back(std::to_string(count));
  }
  pid_t pid = mosquittoSpawn(argv, dir_ + "/" + outFile);
  return pid > 0 ? pid : 0;
}

std::vector<std::string> MosquittoTestServer::subscriberLines(const std::string& outFile) const {
  std::vector<std::string> lines;
  std::ifstream in(dir_ + "/" + outFile);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void MosquittoTestServer::stopSubscriber(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace mqtt
