#pragma once
// A real XMPP server for the tests: prosody started on a loopback port kept for it, with a config,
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
#include <ios>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {
class ReservedLoopbackPort;
}

namespace xmpp {

class ProsodyTestServer {
 public:
  // The program's server, started on the first call.
  static ProsodyTestServer* shared();

  bool running() const { return pid_ > 0; }
  // The server's process: a test hangs it (SIGSTOP) and wakes it (SIGCONT) by this.
  pid_t pid() const { return pid_; }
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
  // friends, requests and rooms. Waits first (up to 15 s, serving the main queue) until the
  // server has let go of every client session, as a roster still held for a session would
  // be written back on its next change; false when some session stayed open (its user's
  // data is then cleared all the same) or the server did not come back. Rooms go with a
  // restart of the server on the same port, only when an earlier case made one.
  bool clearUserData();
  // The client sessions the server holds now, from its log: each logs "Client connected"
  // and, once the server has ended it (presence, rosters and rooms let go), "Client
  // disconnected".
  int openSessions() const;
  // Serves the main queue until no client session is open or the seconds have passed.
  bool waitUntilNobodyOnline(double seconds);
  // Whether the server holds a session of the user (authenticated as user@domain).
  bool isOnline(const std::string& user) const;
  // Serves the main queue until the server has ended the user's sessions: a message to
  // the user then goes to the offline store.
  bool waitUntilOffline(const std::string& user, double seconds);
  // Whether the server keeps messages for the user until the next login.
  bool hasOfflineMessages(const std::string& user) const;
  // Whether the user's stored roster names the contact (a bare name of this domain).
  bool rosterHolds(const std::string& user, const std::string& contact) const;

  // Stops the server (it ends its streams with a shutdown error) and waits for it.
  void stop();
  // Starts it again on the same port.
  bool start();

  ~ProsodyTestServer();

 private:
  ProsodyTestServer();
  bool prepare();
  bool waitForPort(int limitMs);
  // Until the log (read from that offset) says the host can serve TLS, or the time is up.
  bool waitForHostReady(std::streamoff from, int limitMs) const;
  int run(const std::vector<std::string>& argv);

  std::string dir_;
  std::string domain_ = "im.kvx.test";
  // Kept for the server from before its first start to the end, restarts included.
  std::unique_ptr<net::ReservedLoopbackPort> reserved_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
  std::string error_;
  std::string hostFolder(const std::string& host) const;
  mutable std::streamoff logRead_ = 0;
  mutable std::map<std::string, std::string> openSessions_;  // log source -> JID ("" before login)
};

}  // namespace xmpp
