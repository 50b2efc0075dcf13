/*
 * Exercises the HTTP client end to end against small servers on the loopback address. A test gives
 * a server a route; the server's connection handler feeds received bytes to a request parser,
 * calls the route on each complete request and writes its response back. On the client side a
 * recorder starts the request and stores its events, which arrive on the main queue, so the test
 * has to run the main loop before it looks at them. Routes run away from the test's own thread,
 * which is why what they record is held under a mutex or in an atomic. Where a test claims that
 * something does not happen, it first lets a later marker transfer finish on the same client.
 */
#include "HttpClient.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "ProxySettings.h"
#include "TestServers.h"
#include "TestSupport.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;

// A ceiling, not a delay: waits end as soon as their condition holds. It must stay above the
// longest wait inside a server handler that a test depends on, the 10000 ms for the idle
// connection to close.
constexpr auto kHttpClientLimit = 15s;

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes httpClientBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes readFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(KVX_TEST_DATA_DIR) / name, std::ios::binary);
  // A file that cannot be opened yields no characters, so the result is then an empty buffer
  // rather than an error.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

using Route = std::function<HttpResponse(const HttpRequest&)>;

// Serves requests on one connection with the parser under test, until the peer closes.
// `io` abstracts plain and TLS connections.
struct Io {
  // Returns the number of bytes read; zero or less ends the connection's loop, whether from a
  // close or an error.
  std::function<ssize_t(char*, size_t)> recv;
  // True means the response was written; false makes the loop give up the connection.
  std::function<bool(const Bytes&)> send;
};

void serveHttp(const Io& io, const Route& route) {
  // One parser lives as long as the connection, so a request split over several reads is put
  // together and later requests on a kept-alive connection use the same parser.
  HttpRequestParser parser;
  char buf[16384];
  while (true) {
    ssize_t k = io.recv(buf, sizeof buf);
    if (k <= 0) return;
    size_t at = 0;
    // One read may hold the end of one request and the start of the next. feed returns how much it
    // took, and the loop goes on from there until the buffer is used up.
    while (at < static_cast<size_t>(k)) {
      at += parser.feed(reinterpret_cast<uint8_t*>(buf) + at, static_cast<size_t>(k) - at);
      if (parser.failed()) {
        // After a parse error there is no telling where the next request would begin, so the
        // answer announces a close and the loop ends.
        HttpResponse bad(httpStatusForError(parser.error()));
        bad.headers.set("Content-Length", "0");
        bad.headers.set("Connection", "close");
        io.send(bad.serialize());
        return;
      }
      // The request needs more bytes than have arrived: go back to recv and keep the parser's
      // state.
      if (!parser.complete()) break;
      HttpRequest req = parser.take();
      HttpResponse resp = route(req);
      if (resp.status == 0) return;  // the route asks to drop the connection
      // On a connection that stays open the client finds the end of the body by this length. A
      // route that sets the field itself keeps its own value.
      if (!resp.headers.contains("Content-Length"))
        resp.headers.set("Content-Length", std::to_string(resp.body.size()));
      if (!io.send(resp.serialize())) return;
    }
  }
}

Io plainIo(int fd) {
  // The descriptor is captured by value and not closed here; it must stay open while the returned
  // Io is in use.
  return {[fd](char* b, size_t n) { return ::recv(fd, b, n, 0); },
          [fd](const Bytes& d) { return testing::sendAll(fd, d.data(), d.size()); }};
}

struct HttpServer {
  explicit HttpServer(Route r)
      : route(std::move(r)), server([this](int fd) {
          // The loop returns when the peer closed, a write failed, parsing failed or the route
          // answered status 0. The shutdown after it makes the end visible to the client in both
          // directions.
          serveHttp(plainIo(fd), route);
          ::shutdown(fd, SHUT_RDWR);
        }) {}
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  // Declared before the server on purpose: members are built in this order and destroyed in
  // reverse, so the route exists before the first connection can call it and until the server is
  // gone.
  Route route;
  LoopbackServer server;
};

// The same over TLS with the fixture's self-signed certificate.
struct HttpsServer {
  explicit HttpsServer(Route r) : route(std::move(r)) {
    ::signal(SIGPIPE, SIG_IGN);  // the test server writes with OpenSSL's plain socket writes
    ctx = SSL_CTX_new(TLS_server_method());
    std::string dir = KVX_TEST_DATA_DIR;
    SSL_CTX_use_certificate_chain_file(ctx, (dir + "/server.pem").c_str());
    SSL_CTX_use_PrivateKey_file(ctx, (dir + "/server.key").c_str(), SSL_FILETYPE_PEM);
    // Created last, once the context has its certificate and key, because a connection may be
    // accepted as soon as the server exists.
    server = std::make_unique<LoopbackServer>([this](int fd) {
      SSL* ssl = SSL_new(ctx);
      SSL_set_fd(ssl, fd);
      // Anything but 1 means the handshake did not finish, for instance because the client
      // rejected the certificate. The route is then not run for that connection.
      if (SSL_accept(ssl) == 1) {
        // SSL_read gives zero or less on a close or a failure, which is the same end signal that
        // serveHttp expects from a plain socket.
        Io io{[ssl](char* b, size_t n) { return static_cast<ssize_t>(SSL_read(ssl, b, static_cast<int>(n))); },
              [ssl](const Bytes& d) { return SSL_write(ssl, d.data(), static_cast<int>(d.size())) > 0; }};
        serveHttp(io, route);
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
    });
  }
  ~HttpsServer() {
    // The server goes first, since its handler calls SSL_new on the context; freeing the context
    // earlier would leave that call a dangling pointer.
    server.reset();
    SSL_CTX_free(ctx);
  }
  std::string url(const std::string& path) const {
    return "https://localhost:" + std::to_string(server->port()) + path;
  }
  Route route;
  SSL_CTX* ctx = nullptr;
  std::unique_ptr<LoopbackServer> server;
};

// Builds a 200 answer without a length; serveHttp adds Content-Length when it sends it.
HttpResponse ok(const std::string& body, const std::string& type = "text/plain") {
  HttpResponse r(200);
  r.headers.set("Content-Type", type);
  r.body = httpClientBytes(body);
  return r;
}

// Runs a request to its end on the main queue; counts completions.
struct Transfer {
  // A vector and not a single value, so that a second completion shows up as a size of 2.
  std::vector<HttpResult> results;
  std::vector<HttpProgress> progress;
  std::vector<int64_t> statuses;
  // Once false it stays false, so one event on another thread is enough to fail the check at the
  // end.
  bool allOnMain = true;
  HttpTaskId id = 0;

  // The callbacks capture this object's address, so it must stay where it is until the transfer
  // has completed or been cancelled.
  explicit Transfer(HttpClientRequest req, HttpClient& client = HttpClient::shared()) {
    HttpCallbacks cb;
    cb.onResponse = [this](const HttpClientResponse& r) {
      allOnMain = allOnMain && gcd::isMainThread();
      statuses.push_back(r.status);
    };
    cb.onProgress = [this](const HttpProgress& p) { progress.push_back(p); };
    cb.onComplete = [this](const HttpResult& r) {
      allOnMain = allOnMain && gcd::isMainThread();
      results.push_back(r);
    };
    id = client.start(std::move(req), std::move(cb), gcd::mainQueue());
  }
  // Runs the main loop instead of blocking, because the events are delivered on the very thread
  // that waits. False means the limit passed without a completion.
  bool wait() { return gcd::runMainLoopUntil([this] { return !results.empty(); }, kHttpClientLimit); }
  // Valid only after wait returned true; before that the vector is empty and has no front.
  const HttpResult& result() const { return results.front(); }
};

// A marker transfer on the same client: one worker delivers a client's events in order, so
// once the marker completes, every event the worker produced before it has been delivered.
// What has not arrived by then never will.
void settle(HttpClient& client = HttpClient::shared()) {
  HttpServer s([](const HttpRequest&) { return ok("marker"); });
  HttpClientRequest req;
  req.url = s.url("/marker");
  Transfer marker(req, client);
  // A failed assertion in a helper returns from the helper only; the calling test is marked as
  // failed but carries on.
  ASSERT_TRUE(marker.wait());
  ASSERT_TRUE(marker.result().ok());
}

TEST(HttpClient, GetWithHeadersOnTheMainQueue) {
  HttpServer s([](const HttpRequest& req) {
    // The body echoes the target and the token, so one comparison proves that path, query and
    // request header all reached the server.
    HttpResponse r = ok("hello " + req.target + " " + req.headers.get("X-Token").value_or("-"));
    r.headers.set("X-Server", "loopback");
    return r;
  });
  HttpClientRequest req;
  req.url = s.url("/a/b?c=1");
  req.headers.set("X-Token", "t1");
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  // The text after << is evaluated only when the assertion fails, which is exactly when error is
  // set.
  ASSERT_TRUE(run.result().ok()) << run.result().error->description;
  EXPECT_EQ(run.result().response.status, 200);
  EXPECT_EQ(text(run.result().response.body), "hello /a/b?c=1 t1");
  // Asked for in lower case although the route set "X-Server": field names match without regard to
  // case.
  EXPECT_EQ(run.result().response.headers.get("x-server"), "loopback");
  EXPECT_EQ(run.statuses, (std::vector<int64_t>{200}));
  EXPECT_TRUE(run.allOnMain);
  settle();
  // A repeated completion would have been delivered before settle returned, so a size of 1 now
  // means exactly one.
  EXPECT_EQ(run.results.size(), 1u);
  EXPECT_EQ(HttpClient::shared().runningCount(), 0u);
}

TEST(HttpClient, ServerErrorStatusIsAResultNotATransportError) {
  HttpServer s([](const HttpRequest&) {
    HttpResponse r(500);
    r.body = httpClientBytes("{\"error_no\":0}");
    return r;
  });
  HttpClientRequest req;
  req.url = s.url("/");
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  ASSERT_TRUE(run.result().ok());
  EXPECT_EQ(run.result().response.status, 500);
}

TEST(HttpClient, FormPostAndJsonAndRawBodies) {
  // Filled by the route and read by the test, hence the mutex. Each request is waited for before
  // the next one starts, so the order is form, JSON, raw.
  std::vector<HttpRequest> seen;
  std::mutex m;
  HttpServer s([&](const HttpRequest& req) {
    std::lock_guard<std::mutex> lock(m);
    seen.push_back(req);
    return ok("ok");
  });
  HttpClientRequest form;
  form.url = s.url("/form");
  // The value covers the encoder's cases: the space becomes "+", the characters &, = and / become
  // %26, %3D and %2F, and é becomes its two UTF-8 bytes, %C3%A9.
  setFormBody(form, {{"funcNo", "1003039"}, {"name", "a b&c=d/é"}});
  Transfer r1(form);
  ASSERT_TRUE(r1.wait());
  HttpClientRequest json;
  json.url = s.url("/json");
  setJsonBody(json, "{\"k\":[1,2]}");
  Transfer r2(json);
  ASSERT_TRUE(r2.wait());
  HttpClientRequest raw;
  raw.method = "POST";
  raw.url = s.url("/raw");
  raw.headers.set("Content-Type", "application/octet-stream");
  raw.body = {0xDD, 0x07, 0x00, 0x00, 0x00, 0x00};
  Transfer r3(raw);
  ASSERT_TRUE(r3.wait());
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(text(seen[0].body), "funcNo=1003039&name=a+b%26c%3Dd%2F%C3%A9");
  EXPECT_EQ(seen[0].headers.get("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  // libcurl can add "Expect: 100-continue" to a request with a body. serveHttp sends no interim
  // answer, so a client waiting for one would be held up.
  EXPECT_FALSE(seen[0].headers.contains("Expect"));
  EXPECT_EQ(text(seen[1].body), "{\"k\":[1,2]}");
  EXPECT_EQ(seen[1].headers.get("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(seen[2].body, raw.body);
  EXPECT_EQ(seen[2].headers.get("Content-Length"), "6");
}

TEST(HttpClient, MultipartUploadWithAFileAndProgress) {
  auto path = kvx::testing::appHome() / "upload.bin";
  // At 200000 bytes the file needs at least 13 reads of the server's 16384-byte buffer, so the
  // upload is certain to arrive in pieces. The different first byte shows whether the start is in
  // place.
  std::string fileBody(200000, 'u');
  fileBody[0] = 'A';
  std::ofstream(path, std::ios::binary) << fileBody;
  HttpRequest got;
  std::mutex m;
  HttpServer s([&](const HttpRequest& req) {
    std::lock_guard<std::mutex> lock(m);
    got = req;
    return ok("{\"code\":0}", "application/json");
  });
  HttpClientRequest req;
  req.method = "POST";
  req.url = s.url("/UploadFile?appkey=k&type=file");
  req.multipartFields = {{"note", "hi"}};
  // The first file is read from its path. The second has an empty path, so its bytes are used, and
  // its empty type must turn into application/octet-stream.
  req.multipartFiles = {{"uploadFile", "a.jpg", "image/jpeg", path.string(), {}},
                        {"second", "b.txt", "", "", httpClientBytes("in memory")}};
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  ASSERT_TRUE(run.result().ok()) << run.result().error->description;
  std::lock_guard<std::mutex> lock(m);
  std::string ct = got.headers.get("Content-Type").value_or("");
  ASSERT_EQ(ct.rfind("multipart/form-data; boundary=", 0), 0u) << ct;
  // The first "=" in the field is the one after "boundary", as the assertion above has checked the
  // prefix.
  std::string boundary = ct.substr(ct.find('=') + 1);
  std::string body = text(got.body);
  EXPECT_NE(body.find("--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n"),
            std::string::npos);
  // The file is searched together with the blank line before it and the line break after it, so a
  // missing, extra or changed byte makes the search fail.
  EXPECT_NE(body.find("name=\"uploadFile\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + fileBody +
                      "\r\n"),
            std::string::npos);
  EXPECT_NE(body.find("name=\"second\"; filename=\"b.txt\"\r\nContent-Type: application/octet-stream\r\n\r\nin "
                      "memory\r\n"),
            std::string::npos);
  EXPECT_NE(body.find("--" + boundary + "--"), std::string::npos);
  ASSERT_FALSE(run.progress.empty());
  // Progress counts the encoded body, with its boundaries and part headers, so the last figure is
  // larger than the 200000 bytes of the file.
  EXPECT_EQ(run.progress.back().bytesSent, static_cast<int64_t>(got.body.size()));
}

TEST(HttpClient, MissingUploadFileIsAnErrorAtOnce) {
  HttpClientRequest req;
  req.url = "http://127.0.0.1:9/";
  req.multipartFiles = {{"f", "x", "", (kvx::testing::appHome() / "none").string(), {}}};
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  EXPECT_FALSE(run.result().ok());
}

TEST(HttpClient, DownloadToAFileWithProgress) {
  std::string payload(1 << 20, '\0');
  // Since 7 and 256 share no factor, any 256 bytes in a row hold each byte value once, zero and
  // line breaks included. A download that treats the data as text would not match.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  HttpServer s([&](const HttpRequest&) { return ok(payload, "application/octet-stream"); });
  auto target = kvx::testing::appHome() / "Caches" / "file.bin";
  std::filesystem::create_directories(target.parent_path());
  HttpClientRequest req;
  req.url = s.url("/file?secret=x");
  req.downloadPath = target.string();
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  ASSERT_TRUE(run.result().ok()) << run.result().error->description;
  EXPECT_TRUE(run.result().response.body.empty());
  EXPECT_EQ(run.result().response.expectedContentLength, static_cast<int64_t>(payload.size()));
  std::ifstream in(target, std::ios::binary);
  std::string onDisk((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(onDisk, payload);
  ASSERT_FALSE(run.progress.empty());
  // Starts below zero so that a first report of 0 bytes passes; from then on the count may stand
  // still but not fall.
  int64_t last = -1;
  for (const auto& p : run.progress) {
    EXPECT_GE(p.bytesReceived, last);
    last = p.bytesReceived;
  }
  EXPECT_EQ(run.progress.back().bytesReceived, static_cast<int64_t>(payload.size()));
  EXPECT_EQ(run.progress.back().totalBytesToReceive, static_cast<int64_t>(payload.size()));
  // Only the finished file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1);
}

TEST(HttpClient, TimeOutIsOneError) {
  HttpServer s([](const HttpRequest&) {
    HttpResponse never(0);
    return never;  // read the request, answer nothing, close
  });
  // A server that keeps the connection open and silent.
  LoopbackServer silent([](int fd) { testing::readUntilClosed(fd, 20000); });
  HttpClientRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/slow";
  // Far shorter than the 20000 ms the silent server is given, so it is the client's time-out that
  // ends the transfer.
  req.timeoutSeconds = 0.3;
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  ASSERT_FALSE(run.result().ok());
  EXPECT_EQ(run.result().error->code, kHttpErrorTimedOut) << run.result().error->description;
  settle();
  EXPECT_EQ(run.results.size(), 1u);

  HttpClientRequest dropped;
  // This route answers status 0, so the server closes after reading the request without sending a
  // byte. That has to be reported as a lost connection and not as a time-out.
  dropped.url = s.url("/");
  Transfer run2(dropped);
  ASSERT_TRUE(run2.wait());
  ASSERT_FALSE(run2.result().ok());
  EXPECT_EQ(run2.result().error->code, kHttpErrorNetworkConnectionLost) << run2.result().error->description;
}

// A server that answers on a kept-alive connection and then goes (closes its side): the
// client closes its side too while idle, instead of keeping the half-open socket until its
// next request.
TEST(HttpClient, AnIdleConnectionTheServerClosedIsClosed) {
  // A separate client that gets no second request: the close the server waits for cannot be
  // prompted by another transfer.
  HttpClient client;
  std::atomic<bool> clientClosed{false};
  LoopbackServer gone([&](int fd) {
    std::string got;
    char buf[4096];
    // Reads up to the blank line that ends the header fields; a GET has no body, so the request is
    // then complete.
    while (got.find("\r\n\r\n") == std::string::npos) {
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      got.append(buf, static_cast<size_t>(k));
    }
    // The length of 2 lets the client finish the transfer at "ok" and keep the connection, instead
    // of taking the server's close as the end of the body.
    testing::sendAll(fd, std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    ::shutdown(fd, SHUT_WR);
    // The client's end of the stream: nothing more, and the connection closed.
    clientClosed = testing::waitReadable(fd, 10000) && ::recv(fd, buf, sizeof buf, 0) == 0;
  });
  HttpClientRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(gone.port()) + "/keep";
  Transfer run(req, client);
  ASSERT_TRUE(run.wait());
  ASSERT_TRUE(run.result().ok());
  EXPECT_EQ(text(run.result().response.body), "ok");
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return clientClosed.load(); }, kHttpClientLimit));
}

TEST(HttpClient, RefusedConnectionIsOneError) {
  // The listener is closed as soon as its port number is known, which leaves a port where
  // connections are refused.
  uint16_t port = 0;
  ::close(testing::listenLoopback(1, &port));
  HttpClientRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  ASSERT_FALSE(run.result().ok());
  EXPECT_EQ(run.result().error->code, kHttpErrorCannotConnectToHost);
  EXPECT_TRUE(run.statuses.empty());
  settle();
  EXPECT_EQ(run.results.size(), 1u);
}

// A path from an unset base address ("news/v1/..." or "127.0.0.1:port/x") would be taken
// for http and its first part looked up as a host: it is refused before any connection.
TEST(HttpClient, AUrlWithoutASchemeIsRefusedWithoutAConnection) {
  std::atomic<int> served{0};
  HttpServer s([&](const HttpRequest&) {
    ++served;
    return ok("reached");
  });
  HttpClientRequest req;
  req.url = "127.0.0.1:" + std::to_string(s.server.port()) + "/x";
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  ASSERT_FALSE(run.result().ok());
  EXPECT_EQ(run.result().error->code, kHttpErrorUnsupportedURL);
  EXPECT_TRUE(run.statuses.empty());
  settle();
  // The marker transfer of settle has a server of its own, so it does not add to this count.
  EXPECT_EQ(served.load(), 0);
  EXPECT_EQ(HttpClient::shared().runningCount(), 0u);
}

TEST(HttpClient, CancelledRequestDeliversNothing) {
  LoopbackServer silent([](int fd) { testing::readUntilClosed(fd, 20000); });
  HttpClientRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
  Transfer a(req), b(req);
  // Both are counted as soon as start returns, before the main loop has run.
  EXPECT_EQ(HttpClient::shared().runningCount(), 2u);
  HttpClient::shared().cancel(a.id);
  // Only the second transfer is left for this call, so both ways of cancelling are covered.
  HttpClient::shared().cancelAll();
  EXPECT_EQ(HttpClient::shared().runningCount(), 0u);
  settle();
  EXPECT_TRUE(a.results.empty());
  EXPECT_TRUE(b.results.empty());
}

TEST(HttpClient, CancelFromTheResponseCallbackStopsEverythingAfterIt) {
  HttpServer s([](const HttpRequest&) {
    HttpResponse r(500);
    // A large body makes sure there is data to deliver after the status, which the cancellation
    // must hold back.
    r.body = httpClientBytes(std::string(100000, 'e'));
    return r;
  });
  int responses = 0, datas = 0, completions = 0;
  HttpTaskId id = 0;
  HttpCallbacks cb;
  cb.onResponse = [&](const HttpClientResponse& r) {
    ++responses;
    if (r.status != 200) HttpClient::shared().cancel(id);
  };
  cb.onData = [&](const Bytes&) { ++datas; };
  cb.onComplete = [&](const HttpResult&) { ++completions; };
  HttpClientRequest req;
  req.url = s.url("/");
  // The callback reads id by reference. Its events wait on the main queue until the loop below
  // runs, so id has been assigned by then.
  id = HttpClient::shared().start(req, cb);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return responses == 1; }, kHttpClientLimit));
  settle();
  EXPECT_EQ(datas, 0);
  EXPECT_EQ(completions, 0);
}

TEST(HttpClient, AClientOfItsOwnEndsItsTransfersSilentlyWhenDestroyed) {
  LoopbackServer silent([](int fd) { testing::readUntilClosed(fd, 20000); });
  HttpServer s([](const HttpRequest&) { return ok("mine"); });
  // Lives outside the block, so a completion still queued when the client is destroyed would have
  // somewhere valid to be recorded.
  std::vector<HttpResult> results;
  {
    HttpClient own;
    HttpClientRequest quick;
    quick.url = s.url("/");
    Transfer done(quick, own);
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(text(done.result().response.body), "mine");
    HttpClientRequest slow;
    slow.url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    HttpCallbacks cb;
    cb.onComplete = [&](const HttpResult& r) { results.push_back(r); };
    own.start(slow, cb);
    EXPECT_EQ(own.runningCount(), 1u);
    // The count belongs to one client: the transfer running on the other does not show here.
    EXPECT_EQ(HttpClient::shared().runningCount(), 0u);
  }
  // The client's worker has ended with it: whatever it handed to the main queue is there now.
  gcd::drainMainQueue();
  EXPECT_TRUE(results.empty());
}

TEST(HttpClient, CookiesAreKeptPerDomain) {
  HttpServer s([](const HttpRequest& req) {
    HttpResponse r = ok(req.headers.get("Cookie").value_or("none"));
    // Only /login sets the cookie, and the body repeats what the request carried. So "/login"
    // answers "none" and the next "/data" answers "sid=abc123".
    if (req.target == "/login") r.headers.add("Set-Cookie", "sid=abc123; Path=/");
    return r;
  });
  auto get = [&](const std::string& path) {
    HttpClientRequest req;
    req.url = s.url(path);
    Transfer run(req);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
    // returns a string.
    EXPECT_TRUE(run.wait());
    return text(run.result().response.body);
  };
  EXPECT_EQ(get("/login"), "none");
  EXPECT_EQ(get("/data"), "sid=abc123");
  auto cookies = HttpClient::shared().cookiesForDomain("127.0.0.1");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "sid");
  EXPECT_EQ(cookies[0].value, "abc123");
  // The fields are domain, path, name, value, secure, includeSubdomains and expires; the final 0
  // makes it a session cookie.
  HttpClient::shared().setCookie({"other.example", "/", "k", "v", false, false, 0});
  EXPECT_EQ(HttpClient::shared().cookies().size(), 2u);
  HttpClient::shared().deleteCookiesForDomain("127.0.0.1");
  // The deletion is checked twice: the next request carries no cookie, and the other domain's
  // entry is still in the store.
  EXPECT_EQ(get("/data"), "none");
  auto left = HttpClient::shared().cookies();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].domain, "other.example");
}

TEST(HttpClient, SystemProxyIsUsedExceptForLoopback) {
  std::string seenTarget, seenHost;
  std::mutex m;
  HttpServer proxy([&](const HttpRequest& req) {
    std::lock_guard<std::mutex> lock(m);
    seenTarget = req.target;
    seenHost = req.headers.get("Host").value_or("");
    return ok("via proxy");
  });
  ProxySettings on;
  on.httpEnable = 1;
  on.httpProxy = "127.0.0.1";
  on.httpPort = proxy.server.port();
  setSystemProxySettingsForTesting(on);
  HttpClientRequest req;
  req.url = "http://quotes.example.com:8080/x?y=1";
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  ASSERT_TRUE(run.result().ok()) << run.result().error->description;
  EXPECT_EQ(text(run.result().response.body), "via proxy");
  {
    std::lock_guard<std::mutex> lock(m);
    // A request through an HTTP proxy names the full URL in its request line, where a direct one
    // would carry only "/x?y=1".
    EXPECT_EQ(seenTarget, "http://quotes.example.com:8080/x?y=1");
    EXPECT_EQ(seenHost, "quotes.example.com:8080");
  }
  // Loopback goes direct, and an explicit empty proxy means direct too.
  HttpServer direct([](const HttpRequest&) { return ok("direct"); });
  HttpClientRequest local;
  // The system proxy is still switched on here, so the answer "direct" shows that the loopback
  // address bypassed it.
  local.url = direct.url("/");
  Transfer run2(local);
  ASSERT_TRUE(run2.wait());
  EXPECT_EQ(text(run2.result().response.body), "direct");
  HttpClientRequest noProxy;
  noProxy.url = "http://127.0.0.1:" + std::to_string(direct.server.port()) + "/";
  // An empty string is not the same as leaving the field unset: unset follows the system's
  // setting, empty asks for a direct connection.
  noProxy.proxy = "";
  Transfer run3(noProxy);
  ASSERT_TRUE(run3.wait());
  EXPECT_EQ(text(run3.result().response.body), "direct");
}

TEST(HttpClient, HeaderWithALineBreakIsRefused) {
  HttpClientRequest req;
  req.url = "http://127.0.0.1:9/";
  // The value contains a line break, which on the wire would end X-A and begin a second header
  // field.
  req.headers.set("X-A", "1\r\nInjected: yes");
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  EXPECT_FALSE(run.result().ok());
}

// Requests started on other threads than the queue their completions run on (as a screen's
// requests are formed off the main queue): once every completion has run, none is counted as
// running, however soon after its start the worker ended it (here at once, in its set-up).
TEST(HttpClient, TransfersStartedOffTheirQueueAreUncountedOnceTheirCompletionsRan) {
  HttpClient own;
  constexpr int kThreads = 16, kEach = 2000;
  // Needs no atomic: completions run on the main queue, and the condition that reads it runs on
  // the same thread.
  int completed = 0;
  std::atomic<bool> done{false};
  // Declared after the client, the counter and the flag, so the threads are joined before anything
  // they refer to is destroyed.
  std::vector<std::jthread> starters;  // joined however the case ends
  // The count read meanwhile, as a test's wait for quiet reads it.
  starters.emplace_back([&own, &done] {
    while (!done) (void)own.runningCount();
  });
  for (int i = 0; i < kThreads; ++i)
    starters.emplace_back([&own, &completed] {
      for (int j = 0; j < kEach; ++j) {
        HttpClientRequest req;
        req.url = "http://127.0.0.1:9/";
        // The refused header ends the transfer during set-up, so its end can come very close to
        // start, the moment at which the count could go wrong.
        req.headers.set("X-A", "1\r\nInjected: yes");
        HttpCallbacks cb;
        cb.onComplete = [&completed](const HttpResult&) { ++completed; };
        own.start(std::move(req), std::move(cb), gcd::mainQueue());
      }
    });
  // All 16 threads times 2000 requests, 32000 completions, must have run before the count is
  // examined.
  const bool allRan = gcd::runMainLoopUntil([&] { return completed == kThreads * kEach; }, kHttpClientLimit);
  // Set before the assertion: a failing ASSERT_TRUE returns at once, and joining the reader thread
  // would then wait forever on its loop.
  done = true;
  ASSERT_TRUE(allRan);
  EXPECT_EQ(own.runningCount(), 0u);
}

TEST(HttpClientTls, SelfSignedServerRefusedWithoutAnchorAcceptedWithIt) {
  HttpsServer s([](const HttpRequest&) { return ok("secure"); });
  {
    HttpClientRequest req;
    req.url = s.url("/");
    Transfer run(req);
    ASSERT_TRUE(run.wait());
    ASSERT_FALSE(run.result().ok());
    EXPECT_EQ(run.result().error->code, kHttpErrorServerCertificateUntrusted) << run.result().error->description;
  }
  {
    HttpClientRequest req;
    req.url = s.url("/");
    // A given anchor replaces the system store, and this one does not match the server's
    // certificate, so the result is the same refusal as with no anchor.
    req.anchorCertificates = {readFixture("other.der")};
    Transfer run(req);
    ASSERT_TRUE(run.wait());
    ASSERT_FALSE(run.result().ok());
    EXPECT_EQ(run.result().error->code, kHttpErrorServerCertificateUntrusted);
  }
  // The same certificate in both encodings, as an anchor may be given as DER or PEM.
  for (const char* anchor : {"server.der", "server.pem"}) {
    HttpClientRequest req;
    req.url = s.url("/");
    req.anchorCertificates = {readFixture(anchor)};
    Transfer run(req);
    ASSERT_TRUE(run.wait());
    ASSERT_TRUE(run.result().ok()) << run.result().error->description;
    EXPECT_EQ(text(run.result().response.body), "secure");
  }
}

TEST(HttpClientTls, TrustHookSeesTheVerifiedChainAndMayRefuse) {
  HttpsServer s([](const HttpRequest&) { return ok("secure"); });
  Bytes leaf = readFixture("server.der");
  for (bool accept : {true, false}) {
    std::vector<Bytes> seenChain;
    std::string seenHost;
    HttpClientRequest req;
    req.url = s.url("/");
    req.anchorCertificates = {leaf};
    // accept is captured by value and decides the outcome; the rest is by reference, so the test
    // can look at what the hook saw once the transfer has ended.
    req.trustHook = [&, accept](const HttpPeerTrust& t) {
      seenChain = t.chainDer;
      seenHost = t.host;
      return accept;
    };
    Transfer run(req);
    ASSERT_TRUE(run.wait());
    ASSERT_FALSE(seenChain.empty());
    // The chain starts with the peer's own certificate, compared byte for byte with the DER file.
    EXPECT_EQ(seenChain.front(), leaf);
    EXPECT_EQ(seenHost, "localhost");
    EXPECT_EQ(run.result().ok(), accept);
    if (!accept) {
      // A refusal by the hook carries the same code as a failed verification, so callers cannot
      // tell the two apart by code.
      EXPECT_EQ(run.result().error->code, kHttpErrorServerCertificateUntrusted);
    }
  }
}

TEST(HttpClientTls, HookIsNotAskedForAnUnverifiedPeer) {
  HttpsServer s([](const HttpRequest&) { return ok("secure"); });
  bool asked = false;
  HttpClientRequest req;
  req.url = s.url("/");
  // No anchors are given, so the self-signed certificate is checked against the system store and
  // fails before the hook's turn.
  req.trustHook = [&](const HttpPeerTrust&) {
    asked = true;
    return true;  // would accept anything: it must not get the chance
  };
  Transfer run(req);
  ASSERT_TRUE(run.wait());
  EXPECT_FALSE(run.result().ok());
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace net
