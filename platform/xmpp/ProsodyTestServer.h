#pragma once
// A real XMPP server for the tests: prosody started on a free loopback port with a config,
// data folder and test CA of its own under a temporary folder (nothing system-wide is read
// or written). TLS is required, registration open, no server-to-server. Started once per
// test program on first use and stopped when the program ends; tests that need it skip
// when prosody is not installed.
//
//   auto* server = xmpp::ProsodyTestServer::shared();
//   if (!server->running()) GTEST_SKIP() << server->lastError();
//   server->registerUser("alice", "secret");
//   stream->setHostPort(server->port());
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xmpp {

class ProsodyTestServer {
 public:
  // The program's server, started on the first call.
  static ProsodyTestServer* shared();

  bool running() const { return pid_ > 0; }
  const std::string& lastError() const { return error_; }
  uint16_t port() const { return port_; }
  const std::string& domain() const { return domain_; }
  const std::string& folder() const { return dir_; }
  // The test CA's certificate (PEM), the anchor a client trusts.
  std::vector<uint8_t> caCertificate() const;

  bool registerUser(const std::string& user, const std::string& password);
  bool removeUser(const std::string& user);
  // Forgets what the server keeps for its users besides their accounts (rosters with their
  // pending requests, offline messages, vCards), so a test starts without another test's
  // friends and requests. Only while none of them is online: the server reads a roster at
  // login and writes it on each change.
  void clearUserData();

  // Stops the server (it ends its streams with a shutdown error) and waits for it.
  void stop();
  // Starts it again on the same port.
  bool start();

  ~ProsodyTestServer();

 private:
  ProsodyTestServer();
  bool prepare();
  bool waitForPort(int limitMs);
  int run(const std::vector<std::string>& argv);

  std::string dir_;
  std::string domain_ = "im.kvx.test";
  uint16_t port_ = 0;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace xmpp
