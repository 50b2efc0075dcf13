#pragma once
// The simulator's plain HTTP services: GET (and HEAD) requests that reach the server's port
// are parsed here, recorded with their path and decoded query, and answered by the handler
// registered for their path (404 without one). The brokerage's JSON services (news data,
// configuration, information) each install their paths beside the others; nothing here
// knows any of them.
//
// Handlers run on the server's thread, one at a time. Every public operation of HttpRoutes
// is thread-safe; once remove() returns no call of that handler is under way, so its owner
// may go (HttpRouteSet removes its paths in its destructor for that reason).
//
//   auto& routes = sim.httpRoutes();
//   routes.on("/zrlnews/v1/zrl/queryStockList", [](const kvxsim::HttpRequest& r) {
//     return kvxsim::HttpReply::json(ns::Value(ns::Dictionary{{"codeStr", r.value("codeStr")}}));
//   });
//   ... a client GETs http://<sim.address()>/zrlnews/v1/zrl/queryStockList?codeStr=600001.SH ...
//   routes.waitForRequests(1, 5s, "/zrlnews/v1/zrl/queryStockList");
//   routes.requests()[0].query   // {{"codeStr", "600001.SH"}}
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SimHold.h"
#include "foundation/Value.h"

namespace kvxsim {

// One request as received.
struct HttpRequest {
  uint64_t connection = 0;
  std::string method;  // "GET", "HEAD"
  std::string target;  // as written: "/path?query"
  std::string path;    // the target up to "?" or "#", as written (escapes kept)
  std::optional<std::string> rawQuery;  // after "?", up to "#"; absent without "?"
  // The query split at "&" and the first "=", names and values percent-decoded ("+" as a
  // blank); a part whose escapes are broken is kept as written. In order, repeats kept.
  std::vector<std::pair<std::string, std::string>> query;
  std::map<std::string, std::string> headers;  // lower-case names
  ns::Data body;

  // The first value of that name ("" when absent), and whether the name occurs.
  std::string value(std::string_view name) const;
  bool has(std::string_view name) const;
  size_t countOf(std::string_view name) const;
};

// What a handler answers.
struct HttpReply {
  enum class Kind {
    Reply,   // status line, headers and body
    Silent,  // nothing at all; the connection stays open until the client goes
    Close,   // close the connection without answering
  };
  Kind kind = Kind::Reply;
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // When not empty, the reply waits while a test holds this name (SimHold.h).
  std::string hold;

  static HttpReply json(const ns::Value& value);
  static HttpReply text(int status, std::string body, std::string contentType = "text/plain; charset=utf-8");
  static HttpReply notFound();
  static HttpReply silent();
  static HttpReply close();
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

// The reason phrase of a status ("OK", "Not Found", ...; "Status" for unknown ones).
std::string httpReason(int status);

class HttpRoutes {
 public:
  // The handler of a path: an exact path ("/a/b"), or every path below a prefix that ends
  // with "/" ("/a/"). An exact path wins over a prefix, a longer prefix over a shorter one.
  void on(std::string path, HttpHandler handler);
  void remove(const std::string& path);
  bool handles(std::string_view path) const;

  // Records the request, then answers it (404 when no handler takes its path).
  HttpReply answer(const HttpRequest& request);

  // The record, in arrival order; with a path, only the requests of that exact path.
  std::vector<HttpRequest> requests(std::string_view path = {}) const;
  size_t requestCount(std::string_view path = {}) const;
  void clearRecord();
  // Off: requests are answered, not kept (the server's recording switch).
  void setRecording(bool on);
  bool waitForRequests(size_t n, std::chrono::milliseconds limit, std::string_view path = {}) const;

  // Keeps back the replies to an exact path while it lives (or until release()): requests are
  // recorded and answered as usual, but their replies go out only then (SimHold.h). A test
  // checks what the client shows while its request is out, then lets the reply come, so the
  // check never races a quick answer.
  //
  //   auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersSalesPath);
  //   open();
  //   EXPECT_FALSE(vc->load()->isHidden());
  //   held.release();
  using Hold = kvxsim::Hold;
  [[nodiscard]] Hold hold(std::string path) { return holds_.hold(std::move(path)); }
  // The held names of this server: paths, and the names answers are given under.
  Holds& holds() { return holds_; }
  const Holds& holds() const { return holds_; }

 private:
  const HttpHandler* find(std::string_view path) const;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::mutex callMu_;  // held while a handler runs
  std::map<std::string, HttpHandler, std::less<>> handlers_;
  std::vector<HttpRequest> record_;
  bool recording_ = true;
  Holds holds_;
};

// The paths an answering object installs, removed when it goes. Declare it as the owner's
// last member.
class HttpRouteSet {
 public:
  explicit HttpRouteSet(HttpRoutes& routes) : routes_(routes) {}
  HttpRouteSet(const HttpRouteSet&) = delete;
  HttpRouteSet& operator=(const HttpRouteSet&) = delete;
  ~HttpRouteSet() {
    for (const auto& p : paths_) routes_.remove(p);
  }
  void add(std::string path, HttpHandler handler) {
    routes_.on(path, std::move(handler));
    paths_.push_back(std::move(path));
  }

 private:
  HttpRoutes& routes_;
  std::vector<std::string> paths_;
};

// Cuts requests out of a connection's bytes. Only the methods without a body that these
// services take are read: a request line "GET" or "HEAD", headers up to the head limit,
// and a body only when Content-Length gives one (chunked bodies are refused).
class HttpRequestReader {
 public:
  enum class Status { NeedMore, Request, Error };
  explicit HttpRequestReader(size_t maxHead = 64 * 1024, size_t maxBody = 1024 * 1024)
      : maxHead_(maxHead), maxBody_(maxBody) {}
  void append(const uint8_t* p, size_t n) { buffer_.append(reinterpret_cast<const char*>(p), n); }
  Status next(HttpRequest& out, std::string* error);
  // Bytes of a request begun and not complete.
  size_t buffered() const { return buffer_.size(); }

 private:
  size_t maxHead_, maxBody_;
  std::string buffer_;
};

// Whether a request's Host header names this server: none (no browser sends it so), an
// address literal or localhost, at any port. A page of another name that has come to
// resolve to this machine is refused (403), as a real server behind its name refuses it.
bool servesHost(std::string_view host);
// Whether a connection's first bytes begin a request for the routes ("GET ", "HEAD ").
bool startsHttpRouteRequest(std::string_view firstBytes);
// The bytes of a reply to the request; closeAfter when the connection ends with it
// (Connection: close, or a Close reply).
ns::Data renderHttpReply(const HttpReply& reply, const HttpRequest& request, bool& closeAfter);

}  // namespace kvxsim
