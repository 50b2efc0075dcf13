/*
 * Runs a mosquitto broker as a child process for the tests, together with its command-line
 * clients. The first call of shared() prepares a temporary folder with certificates, password file
 * and config, and only if that succeeds starts the broker from it. After that, stop() and start()
 * can alternate on the same folder and ports, since both are fixed in the written config. The
 * process id is the shared state: positive means running, -1 stopped. A failed step leaves its
 * reason in error_, which stop() does not clear.
 */
#include "MosquittoTestServer.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/TestPeerProcess.h"

namespace mqtt {

using net::testing::programInstalled;

MosquittoTestServer* MosquittoTestServer::shared() {
  static MosquittoTestServer* server = [] {
    // A static object rather than a leaked one, so its destructor stops the broker and removes the
    // folder at normal program exit. When preparation fails the pointer is still returned, with
    // running() false.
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

int MosquittoTestServer::run(const std::vector<std::string>& argv) { return net::testing::runProgram(argv); }

std::string MosquittoTestServer::freshClientId(const std::string& base) {
  // One counter serves every base: "a" then "b" gives "a-1" and "b-2".
  static std::atomic<unsigned> next{0};
  return base + "-" + std::to_string(++next);
}

bool MosquittoTestServer::clientsInstalled() const {
  return programInstalled("mosquitto_pub") && programInstalled("mosquitto_sub");
}

bool MosquittoTestServer::prepare() {
  if (!programInstalled("mosquitto") || !programInstalled("mosquitto_passwd") || !programInstalled("openssl")) {
    error_ = "mosquitto, mosquitto_passwd or openssl is not installed";
    return false;
  }
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/kvx-mosquitto-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    error_ = "no temporary folder";
    return false;
  }
  dir_ = tmpl;
  reserved_ = std::make_unique<net::ReservedLoopbackPort>();
  reservedTls_ = std::make_unique<net::ReservedLoopbackPort>();
  port_ = reserved_->port();
  tlsPort_ = reservedTls_->port();
  const std::string d = dir_;
  bool ok = net::testing::makeTestCertificates(d, "localhost", "DNS:localhost,IP:127.0.0.1", d + "/server.key",
                                               d + "/server.pem");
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
  // per_listener_settings lets the two listeners differ: the plain one also takes clients without
  // credentials, the TLS one does not.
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
  return net::testing::waitForLoopbackPort(port, limitMs, &pid_);
}

bool MosquittoTestServer::start() {
  if (dir_.empty()) return false;
  if (pid_ > 0) return true;
  pid_t pid = net::testing::spawnProgram({"mosquitto", "-c", dir_ + "/mosquitto.conf"});
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  // Set before the waits, because waitForPort passes the address of pid_ on and stop() needs it to
  // end a broker that never opened its ports.
  pid_ = pid;
  if (!waitForPort(port_, 20000) || !waitForPort(tlsPort_, 20000)) {
    error_ = "mosquitto did not start (see " + dir_ + "/mosquitto.log)";
    stop();
    return false;
  }
  return true;
}

void MosquittoTestServer::stop() {
  net::testing::stopProgram(pid_);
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
  // With the default of -1 the subscriber runs until stopped; a count of 3 adds "-C 3" and it
  // exits by itself after three messages.
  if (count > 0) {
    argv.push_back("-C");
    argv.push_back(std::to_string(count));
  }
  // Returns once the process is spawned, possibly before its subscription exists, so a caller must
  // see a first message arrive before relying on it.
  pid_t pid = net::testing::spawnProgram(argv, dir_ + "/" + outFile);
  return pid > 0 ? pid : 0;
}

std::vector<std::string> MosquittoTestServer::subscriberLines(const std::string& outFile) const {
  std::vector<std::string> lines;
  // A file that does not exist yet reads as no lines, so this can be polled.
  std::ifstream in(dir_ + "/" + outFile);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void MosquittoTestServer::stopSubscriber(pid_t pid) { net::testing::stopProgram(pid); }

}  // namespace mqtt
