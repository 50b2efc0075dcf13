#include "kvxIMDemo.h"

#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "JQIMSDKConfig.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"

namespace {

// Bytes from the kernel's random source (not OpenSSL's generator, whose set-up at its first
// use costs the start a few milliseconds); false when it gave fewer.
bool imDemoRandom(unsigned char* out, size_t n) { return ::getrandom(out, n, 0) == static_cast<ssize_t>(n); }

// A fresh password for the demo user of this run, handed to both servers.
std::string imDemoPassword() {
  unsigned char bytes[12] = {};
  imDemoRandom(bytes, sizeof bytes);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// One line of the broker's password file: the user and the password hashed as the broker's
// own tool hashes it ("$7$": PBKDF2 with SHA-512, 101 rounds, a 12-byte salt, both in
// base64). Made here: the tool's process would be waited for at every start, before the
// broker could start. Empty when no salt could be drawn.
std::string imDemoBrokerUserLine(const std::string& user, const std::string& password) {
  unsigned char salt[12], hash[64];
  if (!imDemoRandom(salt, sizeof salt) || PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                                                            sizeof salt, 101, EVP_sha512(), sizeof hash, hash) != 1)
    return {};
  auto base64 = [](const unsigned char* bytes, int n) {
    std::string out(static_cast<size_t>(4 * ((n + 2) / 3)), '\0');
    out.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, n)));
    return out;
  };
  return user + ":$7$101$" + base64(salt, sizeof salt) + "$" + base64(hash, sizeof hash) + "\n";
}

// The broker's password file for the one user, owner-only from its making. False when it
// could not be made.
bool imDemoBrokerUsers(const std::string& file, const std::string& user, const std::string& password) {
  const std::string line = imDemoBrokerUserLine(user, password);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  {
    std::ofstream out(file, std::ios::trunc);
    ::chmod(file.c_str(), 0600);
    out << line;
    if (!line.empty() && out.flush()) return true;
  }
  std::filesystem::remove(file, ec);
  return false;
}

void imDemoOffline(const std::string& what, const std::string& log) {
  std::fprintf(stderr, "kvxapp: %s did not start (see %s); messaging is offline\n", what.c_str(), log.c_str());
}

// The interpreter of the scripts: $KVX_PYTHON, else the system's python3 when there is one
// (the scripts need only its standard library; a version manager's shim found first on the
// PATH costs a tenth of a second or more at every start), else python3 on the PATH.
std::string imDemoPython() {
  if (const char* p = std::getenv("KVX_PYTHON"); p && *p) return p;
  if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  return "python3";
}

std::string imDemoTrimSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

bool kvxIMDemo::startAs(kvxChildServer& child, const Launch& launch) {
  if (!launch.port) return child.start(launch.argv, launch.log, launch.env);
  kvxListeningSocket socket(launch.port->port());
  return socket.fd() >= 0 && child.start(launch.argv, launch.log, launch.env, socket.fd());
}

// A server that served and ended of itself (reaped by its watch) is said as a start that
// failed is, and started again on its port while its part is offline.
void kvxIMDemo::keepServing(kvxChildServer& child, const Launch& launch, const std::string& what, const char* offline) {
  const std::string log = launch.log;
  child.keepRunning(
      [what, log, offline](const std::string& how, std::chrono::milliseconds again) {
        std::fprintf(stderr, "kvxapp: %s ended (%s; see %s); %s; %s\n", what.c_str(), how.c_str(), log.c_str(), offline,
                     kvxChildServer::restartText(again).c_str());
      },
      [&child, &launch] { return startAs(child, launch); });
}

std::string kvxIMDemo::folder() { return ns::homeDirectory() + "/imdemo"; }

std::string kvxIMDemo::scriptFolder() {
  if (const char* d = std::getenv("KVX_IMSIM_DIR"); d && *d) return d;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "tools" / "imsim").string();
}

void kvxIMDemo::start(const std::string& xmppServer, const std::string& httpServer) {
  launch(xmppServer, httpServer);
  finish();
  confirm();
  waitServing();
}

void kvxIMDemo::launch(const std::string& xmppServer, const std::string& httpServer) {
  xmppServer_ = xmppServer;
  httpServer_ = httpServer;
  launched_ = true;
  items_ = ns::Dictionary();
  const std::string dir = folder();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  ::chmod(dir.c_str(), 0700);
  const std::string scripts = scriptFolder(), python = imDemoPython();
  const std::string password = "KVX_IM_DEMO_PASSWORD=" + imDemoPassword();
  const std::string domain = JQIMSDKConfig::shareInstance()->xmppDomain().value_or("im.kvx.test");

  // Every child is started before any is waited for: they come up side by side. The python
  // servers serve sockets made here, so their addresses are known now and nothing waits
  // for the interpreter's start (a tenth of a second and more).
  const std::string fd = std::to_string(kvxChildListenFd);
  xmppStarted_ = httpStarted_ = false;
  xmppPort_ = httpPort_ = 0;
  // Each on a port kept for it while the demo runs, for its starts again.
  if (xmppServer.empty()) {
    xmppLaunch_ = {{python, scripts + "/imsim.py", "--mode", "demo", "--domain", domain, "--tls-dir", dir + "/tls",
                    "--record", dir + "/received.jsonl", "--state", dir + "/state.json", "--listen-fd", fd},
                   {password},
                   dir + "/imsim.log",
                   std::make_unique<net::ReservedLoopbackPort>()};
    xmppStarted_ = xmppLaunch_.port->port() && startAs(xmpp_, xmppLaunch_);
    if (xmppStarted_) xmppPort_ = xmppLaunch_.port->port();
  }
  if (imDemoTrimSlash(httpServer).empty()) {
    httpLaunch_ = {{python, scripts + "/imhttp.py", "--demo", "--record", dir + "/uploads", "--state",
                    dir + "/state.json", "--listen-fd", fd},
                   {password},
                   dir + "/imhttp.log",
                   std::make_unique<net::ReservedLoopbackPort>()};
    httpStarted_ = httpLaunch_.port->port() && startAs(http_, httpLaunch_);
    if (httpStarted_) httpPort_ = httpLaunch_.port->port();
  }

  // The push channel's broker: a local mosquitto beside the demo servers; without one the
  // channel stays off and nothing is said.
  mqttStarted_ = false;
  mqttReserved_.reset();
  if (xmppServer.empty() && kvxProgramInstalled("mosquitto")) {
    mqttReserved_ = std::make_unique<net::ReservedLoopbackPort>();
    const std::string conf = dir + "/mosquitto.conf", log = dir + "/mosquitto.log";
    // Publishing and subscribing take the demo user's password, made fresh for each run, as
    // on the real platform: another local process connects but reads and sends nothing.
    // (The app's own client-id connect needs neither.)
    brokerPassword_ = imDemoPassword();
    const std::string users = dir + "/mosquitto.passwd", acl = dir + "/mosquitto.acl";
    const bool secured = imDemoBrokerUsers(users, kvxIMDemoBrokerUser, brokerPassword_);
    std::ofstream(acl, std::ios::trunc) << "user " << kvxIMDemoBrokerUser << "\ntopic readwrite #\n";
    std::ofstream out(conf, std::ios::trunc);
    // Run as root the broker would change to its own account and lose the folder.
    if (::geteuid() == 0) out << "user root\n";
    out << "persistence false\n"
        << "log_dest file " << log << "\n"
        << "listener " << brokerPort() << " 127.0.0.1\n"
        << "allow_anonymous true\n"
        << "password_file " << users << "\n"
        << "acl_file " << acl << "\n";
    out.close();
    // It binds the port kept for it itself, at each start.
    mqttLaunch_ = {{"mosquitto", "-c", conf}, {}, log, nullptr};
    mqttStarted_ = secured && brokerPort() && startAs(mqtt_, mqttLaunch_);
  }
}

void kvxIMDemo::finish() {
  if (!launched_) return;
  launched_ = false;
  const std::string dir = folder();
  // A child that could not be started leaves nothing listening at its address: the engine
  // reports the connection failure and stays offline.
  if (xmppServer_.empty()) {
    if (!xmppStarted_) imDemoOffline("the messaging demo server (imsim.py)", dir + "/imsim.log");
    // The CA the server makes at its first start, before it answers a stream.
    items_.set("xmppUrl", "127.0.0.1:" + std::to_string(xmppStarted_ ? xmppPort_ : kvxFreeLoopbackPort()));
    if (xmppStarted_) items_.set("xmppCACertificate", dir + "/tls/ca.pem");
  } else {
    items_.set("xmppUrl", xmppServer_);
  }

  std::string http = imDemoTrimSlash(httpServer_);
  if (http.empty()) {
    if (!httpStarted_) imDemoOffline("the messaging demo HTTP server (imhttp.py)", dir + "/imhttp.log");
    http = "http://127.0.0.1:" + std::to_string(httpStarted_ ? httpPort_ : kvxFreeLoopbackPort());
  }
  // The messaging functions, the file server and the push platform share the one server.
  items_.set("generalUrl", http + "/fn");
  items_.set("fileUpDownUrl", http);
  items_.set("sj1generalUrl", http + "/fn");
  items_.set("ofHttpUrl", http + "/fn");
  items_.set("httpPushUrl", http + "/fn");

  // The push channel is turned on by the broker's address; confirm() turns it off again when
  // the broker does not come (nothing reads it before the messaging login's answer).
  items_.set("openMqtt", "0");
  if (mqttStarted_) {
    items_.set("mqttUrl", "127.0.0.1:" + std::to_string(brokerPort()));
    items_.set("openMqtt", "1");
  } else if (xmppServer_.empty() && kvxProgramInstalled("mosquitto")) {
    brokerOff();
  }
  JQIMSDKConfig::setItemsOverFile(items_);
}

void kvxIMDemo::brokerOff() {
  mqtt_.stop();
  std::fprintf(stderr, "kvxapp: mosquitto did not start (see %s); push is off\n",
               (folder() + "/mosquitto.log").c_str());
  items_.remove("mqttUrl");
  items_.set("openMqtt", "0");
}

void kvxIMDemo::confirm() {
  if (mqttStarted_) {
    mqttStarted_ = false;
    if (!mqtt_.waitForPort(brokerPort(), 5000)) {
      brokerOff();
      JQIMSDKConfig::setItemsOverFile(items_);
    } else {
      keepServing(mqtt_, mqttLaunch_, "mosquitto", "push is off");
    }
  }
  // Each python server says its port once it serves. Its clients wait in its socket's queue
  // meanwhile, so nothing waits for the line but the report of a server that ended first.
  auto watch = std::make_shared<Watch>();
  watch_ = watch;
  const int xmppOut = xmppStarted_ ? xmpp_.takeOutput() : -1, httpOut = httpStarted_ ? http_.takeOutput() : -1;
  xmppStarted_ = httpStarted_ = false;
  std::weak_ptr<Watch> weak = watch;
  std::weak_ptr<const bool> alive = alive_;
  // A queue of its own: the wait for the servers' lines (up to 15 s) holds no other work up.
  gcd::async(gcd::createSerialQueue("kvx.imdemo.watch"), [this, watch, weak, alive, xmppOut, httpOut] {
    auto serves = [](int fd, bool portFirst) {
      if (fd < 0) return true;
      std::string port = kvxReadFirstLine(fd, 15000);
      if (portFirst) port = port.substr(0, port.find(' '));
      return !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
    };
    const bool xmpp = serves(xmppOut, false), http = serves(httpOut, true);
    {
      std::lock_guard<std::mutex> hold(watch->lock);
      watch->xmppServes = xmpp;
      watch->httpServes = http;
      watch->finished = true;
    }
    watch->done.notify_all();
    // Acted on only while this watch is the running one (stop() drops it).
    gcd::async(gcd::mainQueue(), [this, weak, alive] {
      if (auto w = weak.lock(); w && alive.lock()) settle(w);
    });
  });
}

void kvxIMDemo::waitServing() {
  auto watch = watch_;
  if (!watch) return;
  {
    std::unique_lock<std::mutex> hold(watch->lock);
    watch->done.wait(hold, [&] { return watch->finished; });
  }
  settle(watch);
}

void kvxIMDemo::settle(const std::shared_ptr<Watch>& watch) {
  if (watch != watch_) return;
  watch_.reset();
  const std::string dir = folder();
  if (!watch->xmppServes) {
    xmpp_.stop();
    imDemoOffline("the messaging demo server (imsim.py)", dir + "/imsim.log");
    // Nothing listens at its address now; no CA of a server that is not there is trusted.
    if (items_.remove("xmppCACertificate")) JQIMSDKConfig::setItemsOverFile(items_);
  } else {
    keepServing(xmpp_, xmppLaunch_, "the messaging demo server (imsim.py)", "messaging is offline");
  }
  if (!watch->httpServes) {
    http_.stop();
    imDemoOffline("the messaging demo HTTP server (imhttp.py)", dir + "/imhttp.log");
  } else {
    keepServing(http_, httpLaunch_, "the messaging demo HTTP server (imhttp.py)", "messaging is offline");
  }
}

void kvxIMDemo::terminate() {
  mqtt_.terminate();
  http_.terminate();
  xmpp_.terminate();
}

void kvxIMDemo::stop() {
  watch_.reset();
  terminate();
  mqtt_.stop();
  http_.stop();
  xmpp_.stop();
}
