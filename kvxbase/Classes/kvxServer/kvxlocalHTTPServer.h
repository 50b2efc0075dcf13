#pragma once
// The local servers of the app: one kvxlocalHTTPServer per channel in a process-wide
// registry (key "kvxsession_<bit>", the registry holds the only reference), the builder of
// local page URLs, the record of page loads that failed, and the per-launch page secret.
//
// Start-up and the life cycle (any thread; the registry and the failed-load tables take a
// lock):
//   kvxlocalHTTPServer::httpServerInit();      // the servers of "kvxserver_httpStart", started
//   kvxlocalHTTPServer::stopShareInstance();   // entering the background
//   kvxlocalHTTPServer::starShareInstance();   // on return (the same ports again)
//   kvxlocalHTTPServer::freeShareInstance();   // teardown
//   std::string url = kvxlocalHTTPServer::getLocalHttpUrl("/kh/index.htm");
//   // "http://localhost:<port>/kh/index.htm"
//
// Callers of the servers are authenticated: each request carries the launch's secret in
// the "X-KVX-Page-Secret" header (the app's loads of its pages and its pages' route
// requests; the web views add it for the app's own origins only). No address, cookie or
// other field counts: a "KVXPAGESECRET" piece of a query is dropped unread. The request routes answer 403 without
// it; page files that are stored and check are served to anyone; and every request whose
// "Host" is not "localhost:<port>" or "127.0.0.1:<port>", or whose "Origin" is another
// origin, gets 403.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kvxHTTPServer.h"

// The name an address might carry a copy of the secret under; dropped from queries, never
// accepted.
inline constexpr const char* kvxPageSecretName = "KVXPAGESECRET";
// The request header in which the app's loads of local pages and its pages' requests of
// the routes carry the secret (so it never is in an address, history, Referer, cookie or
// page text).
inline constexpr const char* kvxPageSecretHeader = "X-KVX-Page-Secret";
// The most failed page loads a server keeps; later ones are not recorded.
inline constexpr size_t kvxFailedURLLimit = 64;

class kvxlocalHTTPServer : public kvxHTTPServer {
 public:
  // A server of the channel bit (0: the local request channel) with the page connections.
  static std::shared_ptr<kvxlocalHTTPServer> initWithSession(int32_t bit, bool bSSL = false);
  std::string className() const override { return "kvxlocalHTTPServer"; }

  // Creates and starts the servers of "kvxserver_httpStart" ("|"-separated channel
  // indexes of "kvxappserver", default "1"), then starts every registered one.
  static void httpServerInit();
  // The server of the bit (0: "kvxserver_httpReqLinkType", default 2), made when missing,
  // and started.
  static std::shared_ptr<kvxlocalHTTPServer> getShareInstance(int32_t bit);
  static std::shared_ptr<kvxlocalHTTPServer> getShareInstance() { return getShareInstance(0); }
  // The registered server of the bit, or nullptr (nothing made).
  static std::shared_ptr<kvxlocalHTTPServer> existingInstance(int32_t bit);
  void starHttpServer();

  static void starShareInstance(int32_t bit);
  static void stopShareInstance(int32_t bit);
  static void freeShareInstance(int32_t bit);
  // Every registered server. An empty registry is filled by httpServerInit first, so a
  // start-up that calls this alone still brings up the configured servers.
  static void starShareInstance();
  static void stopShareInstance();
  static void freeShareInstance();
  // True when servers are registered and every one is listening.
  static bool isRunning();

  // "http://localhost:<port>/<path>" (https:// for a secure channel); a path beginning
  // "http" as it is; "/" or "\" at the start follows the port directly.
  static std::string getLocalHttpUrl(std::string_view path, int32_t bit);
  // The default URL channel: the first of "kvxserver_httpStart" (default "2").
  static std::string getLocalHttpUrl(std::string_view path);
  // The channel bit of the registered server listening on the port; -1 when none.
  static int32_t getSessionByPort(uint16_t port);
  // The port of the local request channel's server (the page value "webserverport").
  static std::optional<uint16_t> webServerPort();

  static ns::Dictionary getLoadFailedUrl(int32_t bit);
  static void addFailedURL(std::string_view url, int32_t bit);
  static bool IsURLFailed(std::string_view url, int32_t bit);
  static bool IsURLFailed(std::string_view url);
  static bool removeFailedURL(std::string_view url, int32_t bit);
  static bool removeFailedURL(std::string_view url);

  static void resetForTests();

 private:
  std::mutex failedLock_;
  ns::Dictionary dictFailedUrl_;
};

// Registers the class operations that code above this layer reaches by name:
// "getLocalHttpUrl:" and "getLocalHttpUrl:session:" of "kvxlocalHTTPServer". Called once by
// the application at start-up.
void kvxRegisterLocalHTTPServerSelectors();

// The page secret of this launch: 32 hexadecimal digits from the secure random source,
// made on first use, never logged.
const std::string& kvxLocalPageSecret();
// Whether the URL is a route of a running local server (anything there but a page or a
// static file: "/reqxml", "/reqaction", a registered plug-in, ...), in any spelling of this
// machine. No view loads one as a document; only a page's script asks it.
bool kvxIsLocalRouteURL(std::string_view url);
// Whether the URL is a page of a running local server, decided on the parsed URL: scheme
// http (https for a secure channel), no user info, host exactly "localhost" (the name
// getLocalHttpUrl builds; the app's page script is given for it), a port a registered server
// listens on. Text tests ("contains localhost:") are not enough: "localhost:1@evil.example"
// and "localhost.evil.example" are other hosts.
bool kvxIsLocalPageURL(std::string_view url);
// Whether the URL (http or https, no user info) has the exact host and port of a configured
// server: a channel's address (in use or listed) or an address a source names (the
// services' settings). A web view loads a page of this machine only for an app page or one
// of these; another port or spelling of the host is another listener.
bool kvxIsConfiguredServerURL(std::string_view url);
// Adds a source of configured server addresses ("host:port" or a URL), asked at each check
// (main thread) so that settings changed later count. Tests' resets keep the sources.
void kvxAddConfiguredServerSource(std::function<std::vector<std::string>()> source);
// The origins of the app's own pages: "http://localhost:<port>" ("https" for a secure
// channel) of every running server, in registry order.
std::vector<std::string> kvxLocalPageOrigins();
// Whether the URL names this machine in any spelling a browser reads so (localhost and names
// under it, 127/8, 0/8, ::1, numeric IPv4 forms, "\" and user-info tricks), at any port and
// scheme. Cookies ignore ports, so the web views go to such a host only for a local page.
bool kvxNamesLocalHost(std::string_view url);
