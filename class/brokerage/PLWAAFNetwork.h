#pragma once
// The brokerage screens' HTTP wrapper. One shared instance owns a request manager (JSON
// request bodies, JSON answers, a 20-second time-out, header fields that every later
// request through it carries) and a plain data-task manager (the platform's default
// request settings, JSON answers, no header fields). Every request calls the observer's
// start hook before it is sent and its stop hook once it has ended; the response block gets
// the decoded answer, or no result and the error, on the main thread. Addresses and answers
// are logged only while the debug setting is on, with secrets masked (PLWASettings.h).
// Nothing here retries or tells the user; reachability is kept for readers only.
// Main thread.
//
//   auto& net = PLWAAFNetwork::defaultAFNetwork();
//   net.setHeaderValue(appId, "appid");
//   net.getMethodObserver(self, base + "/hpapi/banner/key/faxian", {},
//                         [](const ns::Value& answer, const std::optional<net::HttpError>& error) {
//                           if (error) return;
//                           PLWADataRS rs(answer);
//                           ...
//                         });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "net/HttpMessage.h"

namespace net {
class Reachability;
}

// NSObject(networkStatus): the hooks of a requester; the defaults do nothing.
class PLWANetworkObserver {
 public:
  virtual ~PLWANetworkObserver() = default;
  virtual void startNetworkRequest() {}
  virtual void stopNetworkRequest() {}
  virtual void showErrorRequest(const net::HttpError& /*error*/) {}
};
using PLWANetworkObserverPtr = std::shared_ptr<PLWANetworkObserver>;

using PLWAResponseBlock = std::function<void(const ns::Value& result, const std::optional<net::HttpError>& error)>;

// The states the reachability monitor reports, numbered as the client library numbers them.
enum class PLWAReachabilityStatus : int64_t { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// The request manager: full URLs, parameters in the query for GET and as a JSON body
// otherwise, its header fields, its time-out.
class PLWARequestManager {
 public:
  void setValueForHTTPHeaderField(std::string_view value, std::string_view field) { headers_.set(field, value); }
  const net::HttpHeaders& HTTPRequestHeaders() const { return headers_; }
  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }
  // The request the manager sends; nullopt when the parameters have no JSON form.
  std::optional<net::HttpClientRequest> requestWithMethod(std::string_view method, std::string_view url,
                                                          const ns::Dictionary& parameters) const;
  // "a=1&b=%E4%B8%AD": keys sorted, nested dictionaries as "k[sub]", arrays as "k[]".
  static std::string queryStringFromParameters(const ns::Dictionary& parameters);

 private:
  net::HttpHeaders headers_;
  double timeout_ = 20;
};

// The URL loading configuration of the plain manager (the platform's default).
struct PLWAURLSessionConfiguration {
  double timeoutIntervalForRequest = 60;
};

class PLWAAFNetwork {
 public:
  static PLWAAFNetwork& defaultAFNetwork();
  // The configuration service's own wrapper: the credentials set on it ("appid",
  // "apptoken") go with its requests only, never to the other hosts the shared one calls.
  static PLWAAFNetwork& configServiceAFNetwork();
  // Tests: fresh wrappers (no header fields, not connected, no monitor).
  static void resetForTests();

  // A header field of every later request through the request manager.
  void setHeaderValue(std::string_view value, std::string_view key);

  void getMethodObserver(PLWANetworkObserverPtr observer, std::string_view url, const ns::Dictionary& parameter,
                         PLWAResponseBlock responseBlock);
  void postMethodObserver(PLWANetworkObserverPtr observer, std::string_view url, const ns::Dictionary& parameter,
                          PLWAResponseBlock responseBlock);
  // A plain GET of the URL text followed directly by the parameter text.
  void makeGETRequestObserver(PLWANetworkObserverPtr observer, std::string_view url, std::string_view parameter,
                              PLWAResponseBlock responseBlock);
  // A plain POST of the parameter text (UTF-8) to the URL; no content type of its own.
  void makePOSTRequestObserver(PLWANetworkObserverPtr observer, std::string_view url, std::string_view parameter,
                               PLWAResponseBlock responseBlock);

  // Starts the reachability monitor; its reports keep networkConnected current.
  void AFNetworkStatus();
  // What the monitor reports: logs the state's text and sets networkConnected; other
  // values change nothing.
  void reachabilityStatusChanged(int64_t status);
  // The monitor's state for a status of the platform's reachability.
  static PLWAReachabilityStatus statusFromReachability(int64_t platformStatus);

  bool networkConnected() const { return networkConnected_; }
  void setNetworkConnected(bool c) { networkConnected_ = c; }
  const PLWAURLSessionConfiguration& configuration() const { return configuration_; }
  PLWARequestManager& sessionManager() { return sessionManager_; }
  const std::string& baseURL() const { return baseURL_; }
  void setBaseURL(std::string url) { baseURL_ = std::move(url); }
  std::weak_ptr<void> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<void> d) { delegate_ = std::move(d); }

 private:
  PLWAAFNetwork() = default;
  void send(net::HttpClientRequest request, PLWANetworkObserverPtr observer, PLWAResponseBlock block, bool plain);

  bool networkConnected_ = false;
  PLWAURLSessionConfiguration configuration_;
  PLWARequestManager sessionManager_;
  std::string baseURL_;
  std::weak_ptr<void> delegate_;
  std::shared_ptr<net::Reachability> monitor_;
  ns::ObserverToken monitorToken_;
};
