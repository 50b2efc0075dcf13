#pragma once
// HTTP client on libcurl: one worker thread per client drives every transfer (curl multi);
// events reach the caller on the queue it chose, in order. TLS peers are always verified,
// against the system trust store or, when given, only against the caller's anchors; a
// trust hook may then refuse (pin) a verified peer, never accept an unverified one.
// Every started request ends with exactly one completion, unless it was cancelled, in
// which case nothing more is delivered.
//
//   net::HttpClientRequest req;
//   req.method = "POST";
//   req.url = "https://host.example/api";
//   net::setFormBody(req, {{"user", name}});
//   net::HttpCallbacks cb;
//   cb.onComplete = [](const net::HttpResult& r) { if (r.ok()) use(r.response.status, r.response.body); };
//   auto id = net::HttpClient::shared().start(std::move(req), std::move(cb));  // on the main queue
//   net::HttpClient::shared().cancel(id);  // nothing of it is delivered afterwards
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "HttpMessage.h"
#include "dispatch/Queue.h"

namespace net {

// Transport error codes, as the platform's URL-loading service numbers them.
enum HttpErrorCode : int64_t {
  kHttpErrorUnknown = -1,
  kHttpErrorCancelled = -999,
  kHttpErrorBadURL = -1000,
  kHttpErrorTimedOut = -1001,
  kHttpErrorUnsupportedURL = -1002,
  kHttpErrorCannotFindHost = -1003,
  kHttpErrorCannotConnectToHost = -1004,
  kHttpErrorNetworkConnectionLost = -1005,
  kHttpErrorBadServerResponse = -1011,
  kHttpErrorCannotCreateFile = -3000,
  kHttpErrorCannotWriteToFile = -3003,
  kHttpErrorNotAllowed = -1022,  // mayConnect refused every address of the host
  kHttpErrorSecureConnectionFailed = -1200,
  kHttpErrorServerCertificateUntrusted = -1202,
};

struct HttpError {
  int64_t code = kHttpErrorUnknown;
  std::string description;  // readable text of the failure
  int curlCode = 0;         // the library's own code, for logs
};

// A file or a byte buffer sent as one part of a multipart body.
struct HttpFormFile {
  std::string fieldName;
  std::string fileName;
  std::string contentType;  // empty: application/octet-stream
  std::string path;         // read from this file when not empty...
  Bytes data;               // ...else these bytes
};

// What the trust hook sees of a peer that passed verification.
struct HttpPeerTrust {
  std::string host;
  std::vector<Bytes> chainDer;  // leaf first
};

struct HttpClientRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  Bytes body;  // raw body; see the helpers below for forms and JSON
  std::vector<std::pair<std::string, std::string>> multipartFields;
  std::vector<HttpFormFile> multipartFiles;  // any part makes the body multipart/form-data
  double timeoutSeconds = 60;          // whole transfer; 0 or less: none
  double connectTimeoutSeconds = 0;    // 0: the whole-transfer time-out
  std::string downloadPath;            // body written to this file (kept only on success)
  bool followRedirects = true;
  bool useCookies = true;              // send and store cookies through the client's store
  // Offer gzip and deflate and hand back the decoded body (as browsers do).
  bool decodeContent = false;
  // Certificates (DER or PEM) that become the only trust anchors; empty: the system's.
  std::vector<Bytes> anchorCertificates;
  // Asked after verification passed; false refuses the peer.
  std::function<bool(const HttpPeerTrust&)> trustHook;
  // Asked with each address the transfer is about to connect to, after each lookup (of a
  // redirect's host too), on the client's thread: false, and that address is not
  // connected to; the transfer fails with kHttpErrorNotAllowed when it was refused. The
  // address is the peer's own, not a later lookup's. Not asked for a proxied transfer.
  std::function<bool(const sockaddr* address)> mayConnect;
  // "host:port"; empty: direct; nullopt: the system's HTTP proxy when it is on
  // (ProxySettings.h). Loopback addresses never go through a proxy.
  std::optional<std::string> proxy;
};

// Sets a form-encoded body (percent-encoded) and its content type.
void setFormBody(HttpClientRequest& req, const std::vector<std::pair<std::string, std::string>>& fields);
// Sets a JSON body and its content type.
void setJsonBody(HttpClientRequest& req, const std::string& json);
// application/x-www-form-urlencoded encoding of one text.
std::string formEncode(std::string_view s);

struct HttpClientResponse {
  int64_t status = 0;
  HttpHeaders headers;
  Bytes body;  // empty for a download to a file
  std::string url;  // after redirects
  int64_t expectedContentLength = -1;
};

struct HttpResult {
  std::optional<HttpError> error;  // set: the transfer failed and response may be partial
  HttpClientResponse response;
  bool ok() const { return !error.has_value(); }
};

struct HttpProgress {
  int64_t bytesSent = 0, totalBytesToSend = 0;          // total 0: unknown
  int64_t bytesReceived = 0, totalBytesToReceive = 0;
};

struct HttpCallbacks {
  // Status and header fields, once before any data.
  std::function<void(const HttpClientResponse&)> onResponse;
  // Body bytes as they arrive (also collected into the result unless downloading).
  std::function<void(const Bytes&)> onData;
  std::function<void(const HttpProgress&)> onProgress;
  std::function<void(const HttpResult&)> onComplete;
};

using HttpTaskId = uint64_t;

// Cookies per domain, shared by the transfers of one client.
struct HttpCookie {
  std::string domain;  // as stored; a leading "." means the domain's hosts too
  std::string path = "/";
  std::string name;
  std::string value;
  bool secure = false;
  bool includeSubdomains = false;
  int64_t expires = 0;  // seconds since 1970; 0: for the session
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client.
  static HttpClient& shared();

  // Starts a transfer; events go to `queue` (the main queue when null). Returns its id.
  HttpTaskId start(HttpClientRequest request, HttpCallbacks callbacks, gcd::QueuePtr queue = nullptr);
  // Stops a transfer; no event of it is delivered after this returns (on its queue).
  void cancel(HttpTaskId id);
  void cancelAll();
  size_t runningCount() const;

  // Cookie store.
  std::vector<HttpCookie> cookies() const;
  std::vector<HttpCookie> cookiesForDomain(const std::string& domain) const;
  void setCookie(const HttpCookie& cookie);
  void deleteCookiesForDomain(const std::string& domain);
  void deleteAllCookies();

  // Tests: cancels everything and empties the cookie store of the shared client.
  static void resetForTesting();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
