#pragma once
// A real MQTT broker for the tests: mosquitto started on loopback ports kept for it (one plain,
// one TLS listener with a test CA made by openssl) with a config, password file and log
// of its own under a temporary folder. Started once per test program on first use and
// stopped when the program ends; tests that need it skip when mosquitto is not installed.
// Also runs the broker's command-line clients (mosquitto_pub, mosquitto_sub) against it.
//
//   auto* broker = mqtt::MosquittoTestServer::shared();
//   if (!broker->running()) GTEST_SKIP() << broker->lastError();
//   broker->publish("news/1", "{\"a\":1}");
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace net {
class ReservedLoopbackPort;
}

namespace mqtt {

class MosquittoTestServer {
 public:
  static MosquittoTestServer* shared();

  bool running() const { return pid_ > 0; }
  // The broker's process (a test may hold it stopped: it must wake it whatever happens).
  pid_t pid() const { return pid_; }
  const std::string& lastError() const { return error_; }
  uint16_t port() const { return port_; }
  uint16_t tlsPort() const { return tlsPort_; }
  const std::string& folder() const { return dir_; }
  // The test CA's certificate file (PEM), the anchor a TLS client trusts.
  std::string caFile() const { return dir_ + "/ca.pem"; }
  // The one account of the password file (both listeners ask for it).
  static constexpr const char* kUser = "kvx";
  static constexpr const char* kPassword = "kvx-secret";
  bool clientsInstalled() const;
  // The base with a suffix no earlier call of the program gave: the broker keeps a client
  // id's persistent session (its subscriptions and the messages queued for it while away)
  // for as long as it runs, so a case that reused an id would get another case's messages.
  static std::string freshClientId(const std::string& base);

  // mosquitto_pub to the plain listener; false when it failed.
  bool publish(const std::string& topic, const std::string& payload, int qos = 1,
               const std::string& clientId = "kvx-test-pub");
  // Starts mosquitto_sub on the topic, writing what arrives (one payload a line) to a file
  // of the folder; returns its process id (0 on failure). stopSubscriber ends it.
  pid_t startSubscriber(const std::string& topic, const std::string& outFile, int count = -1);
  // The lines the subscriber wrote so far.
  std::vector<std::string> subscriberLines(const std::string& outFile) const;
  void stopSubscriber(pid_t pid);

  // Stops the broker (its connections drop) and waits for it; start runs it again on the
  // same ports.
  void stop();
  bool start();

  ~MosquittoTestServer();

 private:
  MosquittoTestServer();
  bool prepare();
  bool waitForPort(uint16_t port, int limitMs);
  int run(const std::vector<std::string>& argv);

  std::string dir_;
  // Kept for the broker from before its first start to the end, restarts included.
  std::unique_ptr<net::ReservedLoopbackPort> reserved_, reservedTls_;
  uint16_t port_ = 0;
  uint16_t tlsPort_ = 0;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace mqtt
