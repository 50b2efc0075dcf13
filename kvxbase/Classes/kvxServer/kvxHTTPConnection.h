#pragma once
// One TCP connection of a web view to a local server: reads HTTP requests one after another
// (keep-alive and pipelined requests are answered in order, one at a time), checks the
// caller (Host, Origin, page secret), the version and the method, answers an unchanged page
// file with 304, and hands every other request to dataFormethod, the route table: plug-in
// routes first, then the built-in routes by prefix of the lower-cased path ("/reqxml" to a
// channel, "/reqlocal" and the other value and file routes, "/reqaction" to the native
// action service, "/reqhttp" to an allowed outside host), page files from the store last.
// Also the reply writers every route uses.
//
// Promises: socket events and the routes run on the server's connection queue (a page file
// from the store may be answered on the I/O thread that read its request, holding that queue
// when it was free: no route, plug-in or subclass of the connection is); replies may
// come from any thread (channel answers on the main queue, page files on their own queues,
// the proxy on the HTTP client's) and each request gets exactly one, the first; the next
// request is read once it is written. Malformed requests get 400, oversized heads 431,
// oversized bodies 413, then the connection closes. A HEAD reply never carries a body.
// Screens are reached only by name: the native actions through the class operation
// "kvxMessageManagerCenter:andMessageInfo:" of "kvxLocalService", app values through the
// page value store's hooks.
//
//   class kvxRouteConnection : public kvxHTTPConnection {
//     void dataFormethod(const kvxHTTPRequestInfo& r) override {
//       if (r.lowerPath == "/mine") return sendChannelRequest(fields, 2);  // JSON reply
//       kvxHTTPConnection::dataFormethod(r);                              // the routes
//     }
//   };
//   server->setConnectionClass(kvxMakeConnection<kvxRouteConnection>());
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "kvxHTTPSendData.h"
#include "kvxHTTPServer.h"
#include "net/AsyncSocket.h"
#include "net/HttpClient.h"
#include "net/HttpMessage.h"

// Reply flags (the "kvxhttpstring" of page-file requests).
inline constexpr int32_t kvxHttpFlagStoreFile = 0x01;  // page file, fetched when missing, CRC tail
inline constexpr int32_t kvxHttpFlagByPath = 0x02;     // "/reqloadfile" with "path"
inline constexpr int32_t kvxHttpFlagFetch = 0x04;      // always fetched from the server
inline constexpr int32_t kvxHttpFlagPage = 0x08;       // content type, cache control, entity tag
inline constexpr int32_t kvxHttpFlagData = 0x10;       // data reply; exactly 0x10 keeps an empty body
inline constexpr int32_t kvxHttpFlagCompressed = 0x20; // compressed body
inline constexpr int32_t kvxHttpFlagSkin = 0x40;       // skin resource: cache lifetime 0

// A request that passed the connection's checks.
struct kvxHTTPRequestInfo {
  std::string method;
  std::string path;       // decoded
  std::string lowerPath;  // lower-cased
  std::string query;      // still encoded
  // The query's fields, decoded once (names and values) by the one parser every route
  // reads them from; a later piece of a name wins, as the routes always took it.
  ns::Dictionary queryFields;
  net::HttpHeaders headers;
  ns::Data body;          // POST only
  bool urlEncoded = false;  // "Content-Type" holds "urlencoded"
  bool authenticated = false;  // carried the page secret in its header
  // Sent by a page of this server's own origin: its Origin (checked) or "Sec-Fetch-Site:
  // same-origin". What <img>, <script> and other sites' pages send is not.
  bool sameOrigin = false;
};

// A stored page file of more bytes than this, read where its request was reported at once
// (the socket thread), is deciphered and answered on the connections' queue.
inline constexpr size_t kvxPageBytesAnsweredAtOnce = 64 * 1024;

// The bytes of a connection's first head that are looked at for the secret, and whether a
// head (complete or the start of one) carries it in its header field.
inline constexpr size_t kvxHeadObservedBytes = 16 * 1024;
bool kvxHeadCarriesSecret(std::string_view head);

// The reply as kvxWriteReply forms it: the 404 and 503 pages for empty bodies, the page
// fields for 200, "Content-Encoding" by the compressed body's own header ("gzip" for a
// gzip member, "deflate" for a zlib stream).
net::HttpResponse kvxBuildReply(int32_t status, std::optional<ns::Date> date, ns::Data body, int32_t flags,
                                std::string_view contentType, std::string_view digest);
// Writes that reply (the head alone for "HEAD"); time-out 30 s, tag 30.
void kvxWriteReply(const net::AsyncSocketPtr& socket, int32_t status, std::string_view method,
                   std::optional<ns::Date> date, ns::Data body, int32_t flags, std::string_view contentType,
                   std::string_view digest);
// An outside server's reply passed on: its status and fields, the body's length.
net::HttpResponse kvxBuildProxyReply(const net::HttpClientResponse& response, ns::Data body);
void kvxWriteProxyReply(const net::AsyncSocketPtr& socket, std::string_view method,
                        const net::HttpClientResponse& response, ns::Data body);
// The outside request of "/reqhttp" for a page's request and fields: the target of
// "hostname" (query) and "url" (POST), the POST field "timeout" (15 s below 1), the page's
// header fields without "Origin" and "Referer" (and any field holding the page secret), and without "Cookie" and "Authorization" unless the
// allow-list entry passes them (never the page secret), "Host" and "Origin" the lower-cased
// host name, "X-Online-Host" the target. nullopt for a host outside the allow-list
// ("kvxapp_reqhttp_allow" of "kvxapphttp": "host[:port][;https][;cookie][;authorization]"
// entries joined by "|").
std::optional<net::HttpClientRequest> kvxBuildProxyRequest(const kvxHTTPRequestInfo& request, const ns::Dictionary& query,
                                                          const ns::Dictionary& post, const ns::Data& body);
// The not-found page with its title filled in ("kvx404" of the resources, else built in).
std::string kvxNotFoundPage();

// How many fields of a query or form text are named "Action" in any case and spelling
// (percent-encoded names decoded): a page's channel request names one function.
size_t kvxActionFieldCount(std::string_view fieldsText);

class kvxHTTPConnection : public ns::Object, public kvxHTTPSendDataDelegate, public net::AsyncSocketDelegate {
 public:
  static std::shared_ptr<kvxHTTPConnection> initWithAsyncSocket(const net::AsyncSocketPtr& socket,
                                                                const std::shared_ptr<kvxHTTPConfig>& config);
  kvxHTTPConnection() = default;
  ~kvxHTTPConnection() override;
  std::string className() const override { return "kvxHTTPConnection"; }

  // Takes over the socket (delegate on the config's queue). Called once by the maker.
  void attach(const net::AsyncSocketPtr& socket, const std::shared_ptr<kvxHTTPConfig>& config);
  void start();
  void stop();
  // Whether a request of this connection carried the page secret: the server keeps such
  // connections when it must let others go.
  bool vouched() const { return vouched_.load(); }
  // Its first request head, as far as it came in, names the page secret in its header.
  bool carriesSecret() const { return carriesSecret_.load(); }
  const net::AsyncSocketPtr& asyncSocket() const { return asyncSocket_; }
  int32_t getReqSession() const;
  int32_t nkvxReq() const;

  void socketDidReadData(const net::AsyncSocketPtr&, const net::Bytes& data, int64_t tag) override;
  void socketDidWriteData(const net::AsyncSocketPtr&, int64_t tag) override;
  void socketDidDisconnect(const net::AsyncSocketPtr&, const std::optional<net::SocketError>& err) override;

  // The request routes exempt from the entity-tag check (and whose "tokentype" is read).
  static bool bDealParamValue(std::string_view lowerPath);
  // Every route prefix; these answer 403 to callers without the page secret.
  static bool isRoutePath(std::string_view lowerPath);
  // The routes that change state: POST from the page's own origin only.
  static bool isStateChangePath(std::string_view lowerPath);

  // A request that passed the checks: the route table (see the top).
  virtual void dataFormethod(const kvxHTTPRequestInfo& request);

  // The decipher step of a POST body: base64, then RSA with the app's private key (base64
  // alone while RSA is off), then "<seconds>KVXWebSendContent<text>": the text when the
  // stamp lies at most 30000 s back and not ahead. nullopt when the body was no envelope
  // or a stale one: the route then runs without POST fields.
  static std::optional<std::string> kvxDescryptData(std::string_view text);
  // The server's default channel index ("kvxserver_httpReqLinkType_<index>", default 1).
  static int32_t getReqLinkType(int32_t channelBit);
  // The channel request of a page: the query fields, then the POST fields, with their
  // placeholders filled, and the request number of the connection's next count.
  void OnDealRequestData(ns::Dictionary& request, const ns::Dictionary& query, const ns::Dictionary& post,
                         int64_t tokenType);
  // A site file named by "filename" of the query ("encrypted" overrides the default
  // cipher setting); nullopt for a missing name, a refused name or a missing file.
  static std::optional<ns::Data> reqReadFile(std::string_view query, int32_t channelBit = 0);
  // Writes the body to that file, atomically; false when refused or not written.
  static bool reqSaveFile(std::string_view query, const ns::Data& body, int32_t channelBit = 0);

  // Reply writers of the current request.
  void writeReply(int32_t status, std::optional<ns::Date> date, ns::Data body, int32_t flags,
                  std::string_view contentType, std::string_view digest);
  void writeProxyReply(const net::HttpClientResponse& response, ns::Data body);
  // JSON of a dictionary (flags 0x10); anything without a JSON form answers {"ERRORNO":"-1"}.
  void doReplyDataToServer(const ns::Value& data);
  void doReplyErrToServer(int32_t code, const std::optional<std::string>& message = std::nullopt);

  // Sends fields on the channel for the current request, the answer coming back as its
  // reply; false (and -10001 answered) when it could not be sent. A channel without a
  // connection (being made again after a loss, or not yet made) is waited for up to
  // kChannelConnectWait seconds of the dispatch clock, and the request goes then; past that
  // the page gets the -10001 (a page file 503), and a page gone meanwhile nothing. The first numbers the
  // request itself (a "Reqno" of the fields is kept); the second sends as they are.
  bool sendChannelRequest(ns::Dictionary fields, int32_t channelBit);
  bool sendChannelFields(ns::Dictionary fields, int32_t channelBit);
  // A channel reconnects within about a second of a loss (its least pause between connects);
  // the wait covers that and a retry.
  static constexpr double kChannelConnectWait = 3;

  // Page files.
  // mayFetch false (a caller without the secret whose request is not of the server's own
  // origin): only a stored file that checks is served; nothing is asked of the server. A
  // folder is made only for a file the server delivered.
  void doDownLoadFile(std::string path, int32_t flags, int32_t channelBit, const net::HttpHeaders& headers,
                      bool mayFetch = true);
  static bool checkFileInCRCList(int32_t channelBit, std::string_view name);
  // And the stored file's bytes agree with the entry (their CRC tail is the listed one) and
  // are reached without a link: a file put there by other means is not served.
  static bool checkFileInCRCList(int32_t channelBit, std::string_view name, const std::string& storeFile);
  // The stored file's bytes when they check as above; nullopt otherwise.
  static std::optional<ns::Data> vouchedStoreFile(int32_t channelBit, std::string_view name,
                                                  const std::string& storeFile);
  // modified: the store file's modification time as its bytes were read (else it is asked).
  void dataForReturn(std::optional<ns::Data> data, std::string contentType, const std::string& storeFile,
                     const std::string& urlPath, bool enciphered, bool fetched, int32_t flags, int32_t status,
                     int32_t channelBit, const ns::Dictionary& headers, std::optional<double> modified = std::nullopt);

  // Channel answers.
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam,
                                       const ns::Dictionary& sendData) override;
  std::optional<bool> onSenddataError(const ns::Dictionary& sendData, int32_t type) override;

 private:
  struct Current;
  // vouchedStoreFile below the channel's page folder, with the file's modification time.
  static std::optional<ns::Data> vouchedStoreFile(int32_t channelBit, std::string_view name,
                                                  const std::string& storeFile, const std::string& folder,
                                                  double* modified);
  void pump();
  // The checks a request's head alone decides (version, Host, Origin, and the secret when
  // a body follows); the status to refuse with, else 0.
  int32_t refusalOfHead(const net::HttpRequest& request) const;
  void handle(net::HttpRequest request);
  // dataFormethod here, or on the connections' queue (see attach).
  void answer(kvxHTTPRequestInfo info);
  void replyStatus(int32_t status, bool close);
  void replyRefusal(int32_t status);
  void send(net::HttpResponse response, bool pageReply);
  void fileAnswer(const std::shared_ptr<kvxNewMSParse>& answer, const ns::Dictionary& sendData);
  void documentAnswer(const std::shared_ptr<kvxNewMSParse>& answer, const ns::Dictionary& sendData);
  int32_t nextReq();
  uint16_t serverPort() const;
  // A sender of this connection's channel requests, with the connect wait; kept (weakly)
  // so that those still waiting for their channel go with the page.
  std::shared_ptr<kvxHTTPSendData> makeSender(ns::Dictionary fields);
  // While a sender waits for its channel, a read that hears the page close (the connection
  // reads nothing while a request is out otherwise). Any queue.
  void watchWhileAwaiting(const std::shared_ptr<kvxHTTPSendData>& sender);
  // Routes (kvxHTTPConnectionRoutes.cpp, kvxHTTPProxyRoute.cpp).
  // The fields of one request as the routes read them.
  struct RouteFields {
    ns::Dictionary query;
    ns::Dictionary post;
    ns::Data body;  // deciphered when it was enciphered
    int64_t tokenType = 0;
    int32_t linkType = 1;
  };
  bool runPlugin(const kvxHTTPRequestInfo& request, const RouteFields& f);
  void routeChannel(const kvxHTTPRequestInfo& request, RouteFields& f, bool binary);
  void routeAction(const RouteFields& f);
  void routeProxy(const kvxHTTPRequestInfo& request, const RouteFields& f);
  void routePageFile(const kvxHTTPRequestInfo& request);

  net::AsyncSocketPtr asyncSocket_;
  std::shared_ptr<kvxHTTPConfig> config_;
  gcd::QueuePtr connectionQueue_;
  bool started_ = false;
  // Connection queue only.
  net::HttpRequestParser parser_;
  net::Bytes buffer_;
  bool reading_ = false;
  bool readOnSocketThread_ = false;  // within a read reported at once on the I/O thread
  bool headChecked_ = false;  // the current request's head passed refusalOfHead
  double headDeadline_ = 0;   // dispatch-clock time the current request head must be in by
  double headTimeout_ = 10, readTimeout_ = 60;  // the settings' (attach)
  std::atomic<bool> vouched_{false};
  std::atomic<bool> carriesSecret_{false};
  // Shared with the threads that reply.
  mutable std::mutex mutex_;
  bool busy_ = false;       // a request is being answered
  bool replied_ = false;    // its reply went out
  bool closing_ = false;
  bool keepAlive_ = true;
  bool headRequest_ = false;
  int32_t nkvxReq_ = 0;
  std::vector<std::weak_ptr<kvxHTTPSendData>> senders_;
};

// A connection maker for a connection class.
template <class C>
kvxHTTPConnectionMaker kvxMakeConnection() {
  return [](const net::AsyncSocketPtr& socket, const std::shared_ptr<kvxHTTPConfig>& config) {
    auto c = std::make_shared<C>();
    c->attach(socket, config);
    return std::static_pointer_cast<kvxHTTPConnection>(c);
  };
}

// The page connection; behaves as its base.
class kvxlocalHTTPConnection : public kvxHTTPConnection {
 public:
  std::string className() const override { return "kvxlocalHTTPConnection"; }
};
