#include "kvxHTTPConnection.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <typeinfo>
#include <unordered_map>

#include "dispatch/Clock.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxChannelActions.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPFile.h"
#include "kvxHTTPServer.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRC4Zlib.h"
#include "kvxTradeFunctions.h"
#include "kvxResourcePath.h"
#include "kvxlocalHTTPServer.h"

namespace {

constexpr int64_t kWriteTag = 30;
constexpr int64_t kReadTag = 15;
constexpr double kWriteTimeout = 30;
constexpr const char* kDocumentFolder = "/查看资讯";

std::string fieldText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

std::string appDisplayName() {
  auto b = ns::Bundle::mainBundle();
  return b ? b->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue() : std::string();
}

std::optional<std::string> resourcePage(const char* name) {
  auto path = kvxResourcePath(name, "html", "plist");
  if (!path) return std::nullopt;
  auto data = ns::FileManager::contentsAtPath(*path);
  if (!data || data->empty()) return std::nullopt;
  std::string text(data->begin(), data->end());
  return ns::replaceOccurrences(text, "##kvxtitle##", appDisplayName());
}

constexpr const char* kBuiltInNotFound =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>##kvxtitle##</title>"
    "<style>body{background:#ededed;margin:0}.box{margin:30px auto 0;text-align:center}"
    ".btn{height:40px;line-height:40px;color:#fff;border-radius:3px;width:60%;margin:0 auto;"
    "background:#d64113;font-size:20px;cursor:pointer}</style></head><body><div class=\"box\">"
    "<h1>Opps！</h1><p>没有找到您要的页面</p><p id=\"kvxpath\"></p>"
    "<p class=\"btn\" onclick=\"location.reload(true)\">重新加载</p></div>"
    "<script>document.getElementById('kvxpath').textContent=location.pathname;</script></body></html>";

bool isGzip(const ns::Data& b) { return b.size() >= 2 && b[0] == 0x1f && b[1] == 0x8b; }
bool isZlib(const ns::Data& b) {
  return b.size() >= 2 && (b[0] & 0x0f) == 8 && (b[0] >> 4) <= 7 && ((unsigned(b[0]) << 8) | b[1]) % 31 == 0;
}

std::optional<ns::Date> modificationDate(const std::string& path) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  auto sys = std::chrono::file_clock::to_sys(t);
  auto ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
  return ns::Date{double(ns_) / 1e9};
}

// The MD5 of a store file's path (the entity tag's second half), kept for the paths a
// connection thread served last: every reply of a page file and every revalidation asks.
std::string pathDigest(const std::string& path) {
  thread_local std::unordered_map<std::string, std::string> digests;
  if (auto it = digests.find(path); it != digests.end()) return it->second;
  if (digests.size() >= 256) digests.clear();
  return digests.emplace(path, kvxHTTPServer::MD5(path)).first->second;
}

// The channel's page folder (kvxHttpfilepath("", key)) for the home of the moment, made once
// a thread for each home and key: kvxHttpfilepath also makes a missing home, a stat of the
// whole path at each call, where a page file is read or fetched (and its folders made) anyway.
const std::string& pageFolder(const std::string& key) {
  thread_local std::string home, forKey, folder;
  std::string now = ns::homeDirectoryPath();
  if (folder.empty() || now != home || key != forKey) {
    folder = kvxHttpfilepath("", key);
    home = std::move(now);
    forKey = key;
  }
  return folder;
}

// An absolute path already in normal form: no empty, "." or ".." piece; a folder may end
// in one separator, a file not.
bool plainPath(std::string_view path, bool folder) {
  if (path.size() < 2 || path.front() != '/') return false;
  if (folder && path.back() == '/') path.remove_suffix(1);
  if (path.back() == '/') return false;
  for (size_t at = 0; at < path.size();) {
    const size_t end = std::min(path.find('/', at + 1), path.size());
    const std::string_view piece = path.substr(at + 1, end - at - 1);
    if (piece.empty() || piece == "." || piece == "..") return false;
    at = end;
  }
  return true;
}

// The path lies inside the folder (both made absolute and normal, compared by pieces).
bool isInside(const std::string& path, const std::string& folder) {
  // Names in normal form (every page file's): their pieces are their text between separators.
  if (plainPath(path, false) && plainPath(folder, true)) {
    const std::string_view f = folder.back() == '/' ? std::string_view(folder).substr(0, folder.size() - 1) : folder;
    return path.size() > f.size() + 1 && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/';
  }
  auto p = std::filesystem::path(path).lexically_normal();
  auto f = std::filesystem::path(folder).lexically_normal();
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return pi != p.end();
}

// "FILENAME" of a document: the last piece after "/" or "\"; nullopt for an empty name, a
// ".." or "." and control characters.
std::optional<std::string> documentName(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name = name.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return std::string(name);
}

ns::Dictionary headerDictionary(const net::HttpHeaders& h) {
  ns::Dictionary d;
  for (const auto& [k, v] : h.fields())
    if (!d.contains(k)) d.set(k, v);
  return d;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char r = 0;
  for (size_t i = 0; i < a.size(); ++i) r |= static_cast<unsigned char>(a[i] ^ b[i]);
  return r == 0;
}

// The query without any "KVXPAGESECRET=..." piece: the secret counts only as a header, and
// a copy in an address (where logs, history and Referers keep it) is not passed on.
std::string withoutSecretPiece(std::string_view query) {
  std::string out;
  std::string prefix = std::string(kvxPageSecretName) + "=";
  for (const std::string& piece : ns::componentsSeparatedByString(query, "&")) {
    if (kvxEqualsIgnoringCase(std::string_view(piece).substr(0, prefix.size()), prefix)) continue;
    if (!out.empty()) out += "&";
    out += piece;
  }
  return out;
}

// A request the engine makes to show its answer as a document (a link, a typed address, a
// frame): the routes answer only a page's script.
bool isDocumentRequest(const net::HttpHeaders& h) {
  if (auto mode = h.get("Sec-Fetch-Mode"); mode && kvxLowercaseASCII(*mode) == "navigate") return true;
  if (auto dest = h.get("Sec-Fetch-Dest")) {
    std::string d = kvxLowercaseASCII(*dest);
    return d == "document" || d == "iframe" || d == "frame" || d == "embed" || d == "object";
  }
  return false;
}

}  // namespace

size_t kvxActionFieldCount(std::string_view fieldsText) {
  size_t count = 0;
  for (const std::string& piece : ns::componentsSeparatedByString(std::string(fieldsText), "&")) {
    std::string name = piece.substr(0, piece.find('='));
    if (kvxEqualsIgnoringCase(kvxdecodeURLString(name).value_or(name), "action")) ++count;
  }
  return count;
}

namespace {

// The function number of a channel request's fields. Several "Action" fields (in any case)
// are refused: which one the channel would send is not for a page to decide.
enum class ActionField { None, One, Several };
ActionField actionField(const ns::Dictionary& fields, std::string_view fieldsText, std::string* value) {
  // Two fields of one spelling are one entry of the dictionary: counted in the text.
  if (kvxActionFieldCount(fieldsText) > 1) return ActionField::Several;
  ActionField found = ActionField::None;
  for (const auto& [k, v] : fields) {
    if (!kvxEqualsIgnoringCase(k, "action")) continue;
    if (found == ActionField::One) return ActionField::Several;
    found = ActionField::One;
    *value = v.stringValue();
  }
  return found;
}

bool isChannelRoute(std::string_view lowerPath) {
  return lowerPath.rfind("/reqxml", 0) == 0 || lowerPath.rfind("/reqbinary", 0) == 0;
}

double readTimeoutSeconds() {
  int32_t seconds = kvxTableInt("kvxapphttp", "kvxapp_http_read_timeout", 60);
  return seconds > 0 ? seconds : 60;
}

// The whole head of a request, from the connection's start or the previous reply.
double headTimeoutSeconds() {
  int32_t seconds = kvxTableInt("kvxapphttp", "kvxapp_http_head_timeout", 10);
  return std::min<double>(seconds > 0 ? seconds : 10, readTimeoutSeconds());
}

size_t maxBodyBytes() {
  int32_t mib = kvxTableInt("kvxapphttp", "kvxapp_http_maxbody_mb", 32);
  return size_t(mib > 0 ? mib : 32) << 20;
}

// Answer fields are kept as the bytes received: as text in the JSON (bytes that are no
// UTF-8 text are left out).
std::optional<ns::Value> jsonReady(const ns::Value& v) {
  if (const ns::Data* d = v.ifData()) {
    std::string_view text(reinterpret_cast<const char*>(d->data()), d->size());
    if (!ns::isValidUtf8(text)) return std::nullopt;
    return ns::Value(std::string(text));
  }
  if (v.isDictionary()) {
    ns::Dictionary out;
    for (const auto& [k, x] : v.dictionary())
      if (auto y = jsonReady(x)) out.set(k, std::move(*y));
    return ns::Value(std::move(out));
  }
  if (v.isArray()) {
    ns::Array out;
    for (const auto& x : v.array())
      if (auto y = jsonReady(x)) out.push_back(std::move(*y));
    return ns::Value(std::move(out));
  }
  if (v.isDate()) return ns::Value(v.date().secondsSince1970);
  return v;
}

}  // namespace

// --- reply writers -------------------------------------------------------------------

std::string kvxNotFoundPage() {
  if (auto page = resourcePage("kvx404")) return *page;
  return ns::replaceOccurrences(kBuiltInNotFound, "##kvxtitle##", appDisplayName());
}

net::HttpResponse kvxBuildReply(int32_t status, std::optional<ns::Date> date, ns::Data body, int32_t flags,
                                std::string_view contentType, std::string_view digest) {
  if (status == 503 && body.empty()) {
    if (auto page = resourcePage("kvx503")) body.assign(page->begin(), page->end());
  }
  if (status == 200 && body.empty() && flags != kvxHttpFlagData) {
    std::string page = kvxNotFoundPage();
    body.assign(page.begin(), page.end());
    status = 404;
  }
  net::HttpResponse r(status);
  r.headers.set("Content-Length", std::to_string(body.size()));
  r.headers.set("Connection", "Keep-Alive");
  if (status == 200) {
    if (flags & (kvxHttpFlagPage | kvxHttpFlagCompressed)) {
      if (flags & kvxHttpFlagCompressed) {
        // The stream's own header names its form: browsers refuse a zlib stream called gzip.
        if (isGzip(body)) r.headers.set("Content-Encoding", "gzip");
        else if (isZlib(body)) r.headers.set("Content-Encoding", "deflate");
      }
      r.headers.set("Content-Type", contentType);
      if (date) {
        auto params = kvxMobileInitParams::getShareInstance();
        int32_t age = (flags & kvxHttpFlagSkin) ? 0 : params ? params->g_Http_MAX_AGE() : 1800;
        r.headers.set("Cache-Control", "max-age=" + std::to_string(age));
        // "%f" of the time, without the format's parsing (to_chars with a precision prints
        // the same digits).
        char tag[400];
        const auto printed =
            std::to_chars(tag, tag + sizeof tag - 1, date->secondsSince1970, std::chars_format::fixed, 6);
        const size_t length = printed.ec == std::errc()
                                  ? static_cast<size_t>(printed.ptr - tag)
                                  : static_cast<size_t>(std::snprintf(tag, sizeof tag, "%f", date->secondsSince1970));
        r.headers.set("ETag", std::string(tag, std::min(length, sizeof tag - 1)) + "=" + std::string(digest));
      }
    } else {
      r.headers.set("Content-Type", contentType);
      r.headers.set("Cache-Control", "no-cache");
    }
  }
  if (!body.empty())
    r.headers.set("Content-Range", "bytes 0-" + std::to_string(body.size() - 1) + "/" + std::to_string(body.size()));
  r.body = std::move(body);
  return r;
}

void kvxWriteReply(const net::AsyncSocketPtr& socket, int32_t status, std::string_view method,
                   std::optional<ns::Date> date, ns::Data body, int32_t flags, std::string_view contentType,
                   std::string_view digest) {
  if (!socket) return;
  net::HttpResponse r = kvxBuildReply(status, date, std::move(body), flags, contentType, digest);
  if (method == "HEAD") {
    std::string head = r.head();
    socket->writeData(net::Bytes(head.begin(), head.end()), kWriteTimeout, kWriteTag);
  } else {
    socket->writeData(r.serialize(), kWriteTimeout, kWriteTag);
  }
}

net::HttpResponse kvxBuildProxyReply(const net::HttpClientResponse& response, ns::Data body) {
  // A redirect is not passed on: the engine would follow it from the app's own origin to
  // wherever the outside server names. The page gets a gateway error instead.
  const bool redirect = response.status >= 300 && response.status < 400 && response.status != 304;
  net::HttpResponse r(redirect ? 502 : static_cast<int>(response.status));
  if (redirect) {
    r.headers.set("Content-Length", "0");
    r.headers.set("Connection", "Keep-Alive");
    return r;
  }
  for (const auto& [k, v] : response.headers.fields()) r.headers.add(k, v);
  r.headers.remove("Refresh");
  // The body is passed on as received (already decoded by the client), so its framing
  // fields no longer apply.
  r.headers.remove("Transfer-Encoding");
  r.headers.remove("Content-Encoding");
  r.headers.set("Content-Length", std::to_string(body.size()));
  r.headers.set("Connection", "Keep-Alive");
  r.body = std::move(body);
  return r;
}

void kvxWriteProxyReply(const net::AsyncSocketPtr& socket, std::string_view method,
                        const net::HttpClientResponse& response, ns::Data body) {
  if (!socket) return;
  net::HttpResponse r = kvxBuildProxyReply(response, std::move(body));
  if (method == "HEAD") {
    std::string head = r.head();
    socket->writeData(net::Bytes(head.begin(), head.end()), kWriteTimeout, kWriteTag);
  } else {
    socket->writeData(r.serialize(), kWriteTimeout, kWriteTag);
  }
}

// --- the connection ------------------------------------------------------------------

std::shared_ptr<kvxHTTPConnection> kvxHTTPConnection::initWithAsyncSocket(const net::AsyncSocketPtr& socket,
                                                                          const std::shared_ptr<kvxHTTPConfig>& config) {
  return kvxMakeConnection<kvxHTTPConnection>()(socket, config);
}

void kvxHTTPConnection::attach(const net::AsyncSocketPtr& socket, const std::shared_ptr<kvxHTTPConfig>& config) {
  config_ = config;
  connectionQueue_ = config && config->queue() ? config->queue() : gcd::createSerialQueue("com.kvx.HTTPConnection");
  asyncSocket_ = socket;
  net::HttpLimits limits;
  limits.maxBody = maxBodyBytes();
  parser_ = net::HttpRequestParser(limits);
  auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
  if (!asyncSocket_) return;
  asyncSocket_->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>(self), connectionQueue_);
  // A page file from the store is answered on the I/O thread that read its request when the
  // connections' queue is free, sparing the request a hand-over to the queue's thread; every
  // other request still runs on the queue (answer). A class with routes of its own runs
  // them all there.
  const bool ownRoutesOnly =
      typeid(*this) == typeid(kvxHTTPConnection) || typeid(*this) == typeid(kvxlocalHTTPConnection);
  asyncSocket_->setTransfersReportedAtOnce(ownRoutesOnly);
  // The first head is looked at as it arrives, before the connections' queue takes it: at
  // the connection limit a caller with the secret keeps its place however busy strangers
  // keep that queue. (Only a preference: the request is checked as every other.)
  std::weak_ptr<kvxHTTPConnection> weak = self;
  auto head = std::make_shared<std::string>();
  asyncSocket_->setReadObserver([weak, head](const net::Bytes& data) {
    auto me = weak.lock();
    if (!me || head->size() >= kvxHeadObservedBytes) return;
    head->append(data.begin(),
                 data.begin() + std::ptrdiff_t(std::min(data.size(), kvxHeadObservedBytes - head->size())));
    if (kvxHeadCarriesSecret(*head)) me->carriesSecret_.store(true);
  });
  // Its first read goes out now, not when the queue starts it, for the same reason.
  // The time-outs of the settings, read once a connection (every request would ask).
  readTimeout_ = readTimeoutSeconds();
  headTimeout_ = headTimeoutSeconds();
  headDeadline_ = gcd::now() + headTimeout_;
  reading_ = true;
  asyncSocket_->readDataWithTimeout(headTimeout_, kReadTag);
}

bool kvxHeadCarriesSecret(std::string_view head) {
  const std::string name = "\r\n" + kvxLowercaseASCII(kvxPageSecretHeader) + ":";
  size_t end = head.find("\r\n\r\n");
  std::string_view fields = head.substr(0, end == std::string_view::npos ? head.size() : end + 2);
  std::string lower = kvxLowercaseASCII(fields);
  for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
    size_t v = at + name.size();
    size_t stop = fields.find("\r\n", v);
    if (stop == std::string_view::npos) return false;  // not all in yet
    std::string value = ns::trimWhitespaceAndNewlines(std::string(fields.substr(v, stop - v)));
    if (constantTimeEquals(value, kvxLocalPageSecret())) return true;
  }
  return false;
}

kvxHTTPConnection::~kvxHTTPConnection() {
  if (asyncSocket_) {
    asyncSocket_->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>());
    asyncSocket_->disconnect();
  }
}

int32_t kvxHTTPConnection::getReqSession() const {
  return config_ ? config_->getReqSession() : kvxChannelBitOfIndex(-1);
}

int32_t kvxHTTPConnection::nkvxReq() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nkvxReq_;
}

int32_t kvxHTTPConnection::nextReq() {
  std::lock_guard<std::mutex> lock(mutex_);
  nkvxReq_ = nkvxReq_ >= 65534 ? 1 : nkvxReq_ + 1;
  return nkvxReq_;
}

uint16_t kvxHTTPConnection::serverPort() const { return asyncSocket_ ? asyncSocket_->localPort() : 0; }

void kvxHTTPConnection::start() {
  auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
  gcd::async(connectionQueue_, [self] {
    if (self->started_) return;
    self->started_ = true;
    self->pump();
  });
}

void kvxHTTPConnection::stop() {
  auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
  gcd::async(connectionQueue_, [self] {
    if (self->asyncSocket_) self->asyncSocket_->disconnect();
  });
}

void kvxHTTPConnection::socketDidReadData(const net::AsyncSocketPtr&, const net::Bytes& data, int64_t) {
  reading_ = false;
  buffer_.insert(buffer_.end(), data.begin(), data.end());
  readOnSocketThread_ = net::AsyncSocket::reportedAtOnce() && net::AsyncSocket::onSocketThread();
  pump();
  readOnSocketThread_ = false;
}

void kvxHTTPConnection::socketDidWriteData(const net::AsyncSocketPtr&, int64_t tag) {
  if (tag != kWriteTag) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!replied_ || closing_) return;
    busy_ = false;
  }
  pump();
}

void kvxHTTPConnection::socketDidDisconnect(const net::AsyncSocketPtr&, const std::optional<net::SocketError>&) {
  std::vector<std::weak_ptr<kvxHTTPSendData>> senders;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    senders.swap(senders_);
  }
  // A request still waiting for its channel is not sent for a page that has gone.
  for (auto& w : senders)
    if (auto s = w.lock()) s->cancelAwaitingConnection();
  if (auto server = config_ ? config_->server() : nullptr) server->connectionDidDie(this);
}

// Takes the next request from the bytes read so far, or reads on. One request at a time:
// the next is taken once the reply of this one is written, so replies go out in order.
void kvxHTTPConnection::pump() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (busy_ || closing_) return;
  }
  if (!buffer_.empty()) {
    size_t used = parser_.feed(buffer_.data(), buffer_.size());
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used));
  }
  if (parser_.failed()) {
    net::HttpParseError e = parser_.error();
    kvxLogIf(kvxLogBitTrace, std::string("HTTP Server: bad request - ") + net::httpParseErrorText(e));
    replyRefusal(net::httpStatusForError(e));
    return;
  }
  if (!parser_.complete() && parser_.headerComplete() && !headChecked_) {
    // A body still to come is read only for a caller the head already vouches for.
    headChecked_ = true;
    if (int32_t status = refusalOfHead(parser_.request())) {
      kvxLogIf(kvxLogBitTrace, "HTTP Server: Error " + std::to_string(status) + " - refused before the body");
      buffer_.clear();
      replyRefusal(status);
      return;
    }
  }
  if (parser_.complete()) {
    headChecked_ = false;
    headDeadline_ = 0;
    net::HttpRequest req = parser_.take();
    handle(std::move(req));
    return;
  }
  if (!reading_ && asyncSocket_) {
    // Idle and slow connections end; the engine opens a new one when it needs it. A
    // request head (and the idle time before it) has one deadline that its bytes do not
    // extend, so a caller trickling a byte at a time goes as an idle one does; a body is
    // read for a caller the head vouched for, each read with the read time-out.
    double timeout;
    if (!parser_.headerComplete()) {
      const double now = gcd::now();
      if (headDeadline_ == 0) headDeadline_ = now + headTimeout_;
      timeout = headDeadline_ - now;
      if (timeout <= 0) {
        kvxLogIf(kvxLogBitTrace, "HTTP Server: a request head not in by its deadline");
        asyncSocket_->disconnect();
        return;
      }
    } else {
      timeout = readTimeout_;
    }
    reading_ = true;
    asyncSocket_->readDataWithTimeout(timeout, kReadTag);
  }
}

int32_t kvxHTTPConnection::refusalOfHead(const net::HttpRequest& request) const {
  std::string port = std::to_string(serverPort());
  auto host = request.headers.get("Host");
  if (!host && request.versionMinor != 0) return 400;
  if (host && *host != "localhost:" + port && *host != "127.0.0.1:" + port) return 403;
  if (auto origin = request.headers.get("Origin"))
    if (*origin != "http://localhost:" + port && *origin != "http://127.0.0.1:" + port) return 403;
  auto h = request.headers.get(kvxPageSecretHeader);
  return h && constantTimeEquals(*h, kvxLocalPageSecret()) ? 0 : 403;
}

namespace {
// Every route begins so: a page file's path is told from the routes by one comparison (each
// request asks a few times).
bool routePrefix(std::string_view lowerPath) { return lowerPath.substr(0, 4) == "/req"; }
}  // namespace

bool kvxHTTPConnection::bDealParamValue(std::string_view lowerPath) {
  if (!routePrefix(lowerPath)) return false;
  static constexpr const char* kRoutes[] = {"/reqxml",       "/reqbinary",    "/reqsofttodo",
                                            "/reqlocal",     "/reqloadfile",  "/reqsignature",
                                            "/reqsavemap",   "/reqaction",    "/reqhttp"};
  for (const char* r : kRoutes)
    if (lowerPath.substr(0, std::char_traits<char>::length(r)) == r) return true;
  return false;
}

bool kvxHTTPConnection::isRoutePath(std::string_view lowerPath) {
  if (!routePrefix(lowerPath)) return false;
  if (bDealParamValue(lowerPath)) return true;
  for (const char* r : {"/reqreadmap", "/reqreadfile", "/reqsavefile"})
    if (lowerPath.substr(0, std::char_traits<char>::length(r)) == r) return true;
  return false;
}

bool kvxHTTPConnection::isStateChangePath(std::string_view lowerPath) {
  if (!routePrefix(lowerPath)) return false;
  for (const char* r : {"/reqsofttodo", "/reqsavemap", "/reqsavefile", "/reqaction"})
    if (lowerPath.substr(0, std::char_traits<char>::length(r)) == r) return true;
  return false;
}

// A reply without a body of our own (errors and 304); closes afterwards when asked.
void kvxHTTPConnection::replyStatus(int32_t status, bool close) {
  net::HttpResponse r(status);
  r.headers.set("Content-Length", "0");
  if (close) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepAlive_ = false;
  }
  send(std::move(r), false);
}

void kvxHTTPConnection::replyRefusal(int32_t status) {
  // Refused before a request was handled: nothing of one is known, the connection closes.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = true;
    replied_ = false;
    headRequest_ = false;
    keepAlive_ = false;
  }
  replyStatus(status, true);
}

void kvxHTTPConnection::handle(net::HttpRequest request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = true;
    replied_ = false;
    headRequest_ = request.method == "HEAD";
    keepAlive_ = request.keepAlive();
  }
  // 1. Version.
  bool versionOk = (request.versionMajor == 1 && (request.versionMinor == 0 || request.versionMinor == 1)) ||
                   (request.versionMajor == 2 && request.versionMinor == 0);
  if (!versionOk) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 505 - Version:" + request.version + " Not Supported");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      keepAlive_ = true;  // the connection stays open for a request the server can read
    }
    replyStatus(505, false);
    return;
  }
  // 2. The caller: the Host must name this server by its loopback names (no other site's
  // page reaches it through a name mapped to 127.0.0.1), an Origin must be its own.
  std::string port = std::to_string(serverPort());
  auto host = request.headers.get("Host");
  if (!host && request.versionMinor != 0) {
    replyStatus(400, true);
    return;
  }
  if (host && *host != "localhost:" + port && *host != "127.0.0.1:" + port) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 403 - Host");
    replyStatus(403, false);
    return;
  }
  if (auto origin = request.headers.get("Origin")) {
    if (*origin != "http://localhost:" + port && *origin != "http://127.0.0.1:" + port) {
      kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 403 - Origin");
      replyStatus(403, false);
      return;
    }
  }
  // 3. Path and query.
  kvxHTTPRequestInfo info;
  info.method = request.method;
  std::string_view target = request.target;
  size_t q = target.find('?');
  std::string_view rawPath = target.substr(0, q);
  if (q != std::string_view::npos) info.query = withoutSecretPiece(target.substr(q + 1));
  info.queryFields = kvxNSMutableDictionarySeparatedByString(info.query, "&", true);
  bool carried = false;
  if (auto h = request.headers.get(kvxPageSecretHeader); h && constantTimeEquals(*h, kvxLocalPageSecret())) carried = true;
  request.headers.remove(kvxPageSecretHeader);  // no route sees it
  auto decoded = kvxdecodeURLString(rawPath);
  if (!decoded) {
    replyStatus(400, false);
    return;
  }
  info.path = *decoded;
  info.lowerPath = kvxLowercaseASCII(info.path);
  // No cookie vouches for a caller: cookies ignore ports, so any page of this host (and
  // any subresource an app page names there) would carry one. Each request of the app's
  // pages carries the secret itself.
  info.authenticated = carried;
  if (info.authenticated) vouched_ = true;
  const bool hasBody = !request.body.empty() || request.headers.get("Transfer-Encoding").has_value();
  if ((isRoutePath(info.lowerPath) || hasBody) && !info.authenticated) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 403 - no page secret");
    replyStatus(403, false);
    return;
  }
  // The page's own origin: an Origin (it passed the check above) or the engine's word
  // that the request is same-origin. Another port of the same host is "same-site".
  auto fetchSite = request.headers.get("Sec-Fetch-Site");
  if (fetchSite && kvxLowercaseASCII(*fetchSite) != "same-origin" && kvxLowercaseASCII(*fetchSite) != "none" &&
      isRoutePath(info.lowerPath)) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 403 - a route asked from another site");
    replyStatus(403, false);
    return;
  }
  info.sameOrigin = request.headers.get("Origin").has_value() ||
                    (fetchSite && kvxLowercaseASCII(*fetchSite) == "same-origin");
  if (isRoutePath(info.lowerPath) && isDocumentRequest(request.headers)) {
    // The app never shows a route as a page (a link, a router message, a frame): only a
    // page's script asks one.
    kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 403 - a route asked as a document");
    replyStatus(403, false);
    return;
  }
  // A channel request's function number decides from the table: a GET only for a query,
  // a number the table lacks not at all. (One in a POST's body is decided again where the
  // fields are merged.)
  bool changesState = false;
  if (isChannelRoute(info.lowerPath)) {
    std::string number;
    ActionField a = actionField(info.queryFields, info.query, &number);
    const kvxTradeFunction* fn = a == ActionField::One ? kvxTradeFunctionOfText(number) : nullptr;
    if (a == ActionField::Several || (a == ActionField::One && !fn)) {
      kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 403 - a function number not in the table");
      replyStatus(403, false);
      return;
    }
    changesState = fn && fn->effect == kvxTradeEffect::ChangesState;
  }
  if (isRoutePath(info.lowerPath) && (request.method == "POST" || isStateChangePath(info.lowerPath) || changesState)) {
    if (request.method != "POST") {
      kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 405 - a state change asked by " + request.method);
      net::HttpResponse r(405);
      r.headers.set("Content-Length", "0");
      r.headers.set("Allow", "POST");
      send(std::move(r), false);
      return;
    }
    if (!info.sameOrigin) {
      kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 403 - a POST without the page's origin");
      replyStatus(403, false);
      return;
    }
  }
  info.headers = std::move(request.headers);
  int32_t bit = getReqSession();
  // 4. An unchanged page file: 304.
  auto inm = info.headers.get("If-None-Match");
  if (inm && !inm->empty() && !info.path.empty() && !bDealParamValue(info.lowerPath)) {
    size_t eq = inm->find('=');
    std::string file = kvxHttpfilepathRSAIn(pageFolder(kvxSessionKey(bit)), kvxHttpSkinPath(info.lowerPath));
    bool skin = info.lowerPath.find("/skin/") != std::string::npos;
    if (eq != std::string::npos) {
      double when = ns::textDoubleValue(inm->substr(0, eq));
      std::string digest = inm->substr(eq + 1);
      auto date = modificationDate(file);
      if (date && std::abs(date->secondsSince1970 - when) <= 0.000001 &&
          ns::equalsIgnoreCase(pathDigest(file), digest)) {
        writeReply(304, std::nullopt, {}, kvxHttpFlagPage | (skin ? kvxHttpFlagSkin : 0), "", "");
        return;
      }
    }
  }
  // 5. Form fields, method.
  if (auto ct = info.headers.get("Content-Type"))
    info.urlEncoded = kvxLowercaseASCII(*ct).find("urlencoded") != std::string::npos;
  if (request.method.empty()) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 400 - Bad Request");
    writeReply(400, std::nullopt, {}, kvxHttpFlagPage, "", "");
    return;
  }
  if (request.method == "GET" || request.method == "HEAD") {
    answer(std::move(info));
    return;
  }
  if (request.method == "POST") {
    info.body = std::move(request.body);
    answer(std::move(info));
    return;
  }
  kvxLogIf(kvxLogBitTrace, "HTTP Server: Error 405 - Method Not Allowed: " + request.method);
  net::HttpResponse r(405);
  r.headers.set("Content-Length", "0");
  r.headers.set("Allow", "GET, HEAD, POST");
  send(std::move(r), false);
}

void kvxHTTPConnection::answer(kvxHTTPRequestInfo info) {
  // Reported at once, the request is on a thread that must not wait (the I/O thread, or a
  // replying one): only a page file read there stays; routes, plug-ins and the rest go to
  // the connections' queue, as every request did.
  if (net::AsyncSocket::reportedAtOnce()) {
    const bool pageFile = readOnSocketThread_ && (info.method == "GET" || info.method == "HEAD") &&
                          !isRoutePath(info.lowerPath) && !kvxHTTPServer::isRegistAjaxPlugin(info.lowerPath);
    if (!pageFile) {
      auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
      gcd::async(connectionQueue_, [self, info = std::move(info)] { self->dataFormethod(info); });
      return;
    }
  }
  dataFormethod(info);
}

void kvxHTTPConnection::send(net::HttpResponse response, bool pageReply) {
  bool head = false, close = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (replied_ || closing_ || !busy_) return;  // one reply per request
    replied_ = true;
    head = headRequest_;
    close = !keepAlive_;
    if (close) closing_ = true;
  }
  response.headers.set("Connection", close ? "close" : "Keep-Alive");
  if (pageReply || response.status == 200) response.headers.set("Referrer-Policy", "same-origin");
  if (!asyncSocket_) return;
  if (head) {
    std::string text = response.head();
    asyncSocket_->writeData(net::Bytes(text.begin(), text.end()), kWriteTimeout, kWriteTag);
  } else {
    asyncSocket_->writeData(response.serialize(), kWriteTimeout, kWriteTag);
  }
  if (close) asyncSocket_->disconnectAfterWriting();
}

void kvxHTTPConnection::writeReply(int32_t status, std::optional<ns::Date> date, ns::Data body, int32_t flags,
                                   std::string_view contentType, std::string_view digest) {
  send(kvxBuildReply(status, date, std::move(body), flags, contentType, digest), true);
}

void kvxHTTPConnection::writeProxyReply(const net::HttpClientResponse& response, ns::Data body) {
  send(kvxBuildProxyReply(response, std::move(body)), false);
}

void kvxHTTPConnection::doReplyDataToServer(const ns::Value& data) {
  std::optional<std::string> json;
  if (data.isDictionary())
    if (auto ready = jsonReady(data)) json = ns::toJson(*ready).text;
  // Without a JSON form the page would wait for ever on a connection that answers in
  // order: it learns of the failure instead.
  if (!json) json = "{\"ERRORNO\":\"-1\"}";
  writeReply(200, ns::dateNow(), ns::Data(json->begin(), json->end()), kvxHttpFlagData,
             "application/json;charset=utf-8", "");
}

void kvxHTTPConnection::doReplyErrToServer(int32_t code, const std::optional<std::string>& message) {
  ns::Dictionary d;
  d.set("ERRORNO", std::to_string(code));
  if (message) d.set("ERRORMESSAGE", *message);
  doReplyDataToServer(ns::Value(std::move(d)));
}

bool kvxHTTPConnection::sendChannelRequest(ns::Dictionary fields, int32_t channelBit) {
  int32_t n = nextReq();
  if (fieldText(fields, "Reqno").empty()) fields.set("Reqno", kvxMakeReqno(kvxReceiverKey(), n));
  return sendChannelFields(std::move(fields), channelBit);
}

std::shared_ptr<kvxHTTPSendData> kvxHTTPConnection::makeSender(ns::Dictionary fields) {
  auto sender = std::make_shared<kvxHTTPSendData>();
  sender->setSendData(std::move(fields));
  sender->setKvxdelegate(std::static_pointer_cast<kvxHTTPConnection>(shared_from_this()));
  sender->setConnectWait(kChannelConnectWait);
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(senders_, [](const std::weak_ptr<kvxHTTPSendData>& w) { return w.expired(); });
  senders_.push_back(sender);
  return sender;
}

void kvxHTTPConnection::watchWhileAwaiting(const std::shared_ptr<kvxHTTPSendData>& sender) {
  if (!sender->awaitingConnection()) return;
  // Long enough for the request to end, by the wait and its time-out, and then the idle
  // time a connection gets before its next request head.
  const double wait = kChannelConnectWait + kvxHTTPSendData::timeoutFor(sender->sendData());
  auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
  gcd::async(connectionQueue_, [self, wait] {
    if (self->reading_ || !self->asyncSocket_) return;
    self->reading_ = true;
    self->asyncSocket_->readDataWithTimeout(wait + self->headTimeout_, kReadTag);
  });
}

bool kvxHTTPConnection::sendChannelFields(ns::Dictionary fields, int32_t channelBit) {
  auto sender = makeSender(std::move(fields));
  if (sender->socketSendData(kvxHTTPChannelOf(channelBit)) != 0) {
    watchWhileAwaiting(sender);
    return true;
  }
  doReplyErrToServer(kvxErrorNetDown, std::string(kvxNetDownMessage));
  return false;
}

// --- page files ----------------------------------------------------------------------

bool kvxHTTPConnection::checkFileInCRCList(int32_t channelBit, std::string_view name) {
  auto store = kvxHTTPFile::getShareInstance(channelBit);
  return store && store->crcEntry(kvxSessionKey(channelBit), name).has_value();
}

bool kvxHTTPConnection::checkFileInCRCList(int32_t channelBit, std::string_view name, const std::string& storeFile) {
  return vouchedStoreFile(channelBit, name, storeFile).has_value();
}

std::optional<ns::Data> kvxHTTPConnection::vouchedStoreFile(int32_t channelBit, std::string_view name,
                                                            const std::string& storeFile) {
  return vouchedStoreFile(channelBit, name, storeFile, kvxHttpfilepath("", kvxSessionKey(channelBit)), nullptr);
}

std::optional<ns::Data> kvxHTTPConnection::vouchedStoreFile(int32_t channelBit, std::string_view name,
                                                            const std::string& storeFile, const std::string& folder,
                                                            double* modified) {
  auto store = kvxHTTPFile::getShareInstance(channelBit);
  if (!store) return std::nullopt;
  auto entry = store->crcEntry(kvxSessionKey(channelBit), name);
  if (!entry) return std::nullopt;
  auto data = kvxHttpReadBelow(folder, storeFile, modified);
  if (!data || data->size() < 4) return std::nullopt;
  const ns::Data& d = *data;
  size_t n = d.size();
  uint32_t tail = uint32_t(d[n - 4]) | uint32_t(d[n - 3]) << 8 | uint32_t(d[n - 2]) << 16 | uint32_t(d[n - 1]) << 24;
  std::string listed = entry->stringValue();
  // Written as the signed value by the store; the resource check sends it unsigned.
  if (listed == std::to_string(static_cast<int32_t>(tail)) || listed == std::to_string(tail)) return data;
  return std::nullopt;
}

void kvxHTTPConnection::doDownLoadFile(std::string path, int32_t flags, int32_t channelBit,
                                       const net::HttpHeaders& headers, bool mayFetch) {
  if (!path.empty() && path.back() == '/') path += "index.htm";
  std::string key = kvxSessionKey(channelBit);
  // Nothing outside the channel's page folder is read, fetched or stored.
  auto safe = kvxHttpSafePagePath(path);
  const std::string& folder = pageFolder(key);
  std::string urlPath = safe ? kvxHttpSkinPath(*safe) : std::string();
  std::string store = safe ? kvxHttpfilepathRSAIn(folder, urlPath) : std::string();
  if (!safe || !isInside(store, folder)) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: refused page path");
    // A reply that fails notes the page as failed with its server, which may be waited for:
    // not where the request was reported at once (a thread that must not wait).
    auto fail = [path, flags, channelBit, h = headerDictionary(headers)](kvxHTTPConnection& c) {
      c.dataForReturn(std::nullopt, kvxhttpfileExptype(path), "", path, false, false, flags, -1, channelBit, h);
    };
    if (!net::AsyncSocket::reportedAtOnce()) {
      fail(*this);
      return;
    }
    auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
    gcd::async(connectionQueue_, [self, fail] { fail(*self); });
    return;
  }
  bool enc = (flags & kvxHttpFlagStoreFile) ? kvxhttpfileIsEnc(urlPath) : false;
  std::string type = kvxhttpfileExptype(urlPath);
  // A stored file that checks is served at once, from the bytes (and the time) the check
  // read; a missing one fails the check as well.
  if (!(flags & kvxHttpFlagFetch)) {
    double modified = 0;
    auto data = vouchedStoreFile(channelBit, urlPath + kvxHttpFileSuffix, store, folder, &modified);
    // An empty page fails (as above): where the request was reported at once, the block
    // below answers it.
    const bool bodyless = data && data->size() <= 4;
    if (data && !(bodyless && net::AsyncSocket::reportedAtOnce())) {
      if (net::AsyncSocket::reportedAtOnce() && data->size() > kvxPageBytesAnsweredAtOnce) {
        // A big page is deciphered and answered on the connections' queue: the socket thread
        // serves every socket of the app meanwhile.
        auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
        gcd::async(connectionQueue_,
                   [self, data = std::move(data), type, store, urlPath, enc, flags, channelBit, modified]() mutable {
                     self->dataForReturn(std::move(data), type, store, urlPath, enc, false, flags, -1, channelBit,
                                         ns::Dictionary(), modified);
                   });
        return;
      }
      // The request's fields are read only for a reply without a body (its Referer).
      dataForReturn(std::move(data), type, store, urlPath, enc, false, flags, -1, channelBit,
                    bodyless ? headerDictionary(headers) : ns::Dictionary(), modified);
      return;
    }
  }
  ns::Dictionary h = headerDictionary(headers);
  auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
  // The rest may ask the server: one block on the shared pool (a queue of its own would be a
  // thread of its own, started for every request).
  gcd::async(gcd::globalQueue(), [self, urlPath, store, flags, channelBit, h, enc, type, mayFetch] {
    std::string name = urlPath + kvxHttpFileSuffix;
    bool exists = ns::FileManager::fileExists(store);
    bool fetch = (flags & kvxHttpFlagFetch) || (exists && !checkFileInCRCList(channelBit, name, store));
    if (fetch || !exists) {
      if (!mayFetch) {
        self->dataForReturn(std::nullopt, type, "", urlPath, false, false, flags, -1, channelBit, ns::Dictionary());
        return;
      }
    }
    if (!fetch && exists) {
      auto data = kvxHttpReadNoFollow(store);
      self->dataForReturn(data, type, store, urlPath, enc, false, flags, -1, channelBit, h);
      return;
    }
    if (!fetch && !(flags & kvxHttpFlagStoreFile)) {
      self->dataForReturn(std::nullopt, type, store, urlPath, enc, false, flags, -1, channelBit, h);
      return;
    }
    self->nextReq();
    ns::Dictionary f;
    f.set("Action", kvxActionFile);
    f.set("Startpos", "0");
    f.set("Volume", "0");
    f.set("filename", name);
    f.set("urlsession", std::to_string(channelBit));
    f.set("urlpath", urlPath);
    f.set("kvxhttpstring", std::to_string(flags));
    f.set("Reqno", kvxMakeReqnoFull(self->kvxReceiverKey(), 0, 0, 0, 0, std::string(), urlPath, flags, channelBit));
    f.set("kvxreqfrom", "ios.webview");
    auto sender = self->makeSender(std::move(f));
    sender->setOptionData(ns::Value(h));
    if (sender->socketSendData(kvxHTTPChannelOf(channelBit)) == 0)
      self->dataForReturn(std::nullopt, type, store, urlPath, enc, false, flags, 503, channelBit, h);
    else self->watchWhileAwaiting(sender);
  });
}

void kvxHTTPConnection::dataForReturn(std::optional<ns::Data> data, std::string contentType,
                                      const std::string& storeFile, const std::string& urlPath, bool enciphered,
                                      bool fetched, int32_t flags, int32_t status, int32_t channelBit,
                                      const ns::Dictionary& headers, std::optional<double> modified) {
  std::string digest = storeFile.empty() ? std::string() : pathDigest(storeFile);
  if (enciphered) flags |= kvxHttpFlagCompressed;
  ns::Data body;
  std::optional<ns::Date> date;
  if (!data || data->size() <= 4 || !(flags & kvxHttpFlagStoreFile)) {
    if (data) body = std::move(*data);
    if ((flags & kvxHttpFlagFetch) && contentType == "application/binary") contentType = "text/html";
  } else {
    const ns::Data& d = *data;
    size_t n = d.size();
    int32_t crc = static_cast<int32_t>(uint32_t(d[n - 4]) | uint32_t(d[n - 3]) << 8 | uint32_t(d[n - 2]) << 16 |
                                       uint32_t(d[n - 1]) << 24);
    // The bytes as read stay whole for a file still to be stored; served ones are taken.
    if (fetched) {
      body.assign(d.begin(), d.end() - 4);
    } else {
      body = std::move(*data);
      body.resize(n - 4);
    }
    if (enciphered) {
      std::string key = kvxHttpFilePageKey();
      kvxRC4Crypt(key.c_str(), body.data(), body.data(), body.size());
    }
    if (fetched) {
      // The folder is made for a file the server delivered, never for a name asked alone.
      if (auto store = kvxHTTPFile::getShareInstance(channelBit);
          store && ns::FileManager::createDirectory(ns::deletingLastPathComponent(storeFile), true))
        store->writeFile(d, storeFile, urlPath, crc, channelBit);
      date = ns::dateNow();
    } else {
      date = modified ? std::optional<ns::Date>(ns::Date{*modified}) : modificationDate(storeFile);
    }
  }
  bool empty = body.empty();
  writeReply(status > 0 ? status : 200, date, std::move(body), flags, contentType, digest);
  if (status > 0 || (flags != kvxHttpFlagData && empty)) {
    const ns::Value* ref = headers.find("Referer");
    if (!ref) ref = kvxFindIgnoringCaseKey(headers, "Referer");
    if (ref) {
      std::string url = ref->stringValue();
      url = url.substr(0, url.find('?'));
      kvxlocalHTTPServer::addFailedURL(url, channelBit);
    }
  }
}

// --- channel answers -----------------------------------------------------------------

std::optional<uint64_t> kvxHTTPConnection::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer,
                                                        int64_t lParam) {
  return OnCommNotify(answer, lParam, ns::Dictionary());
}

std::optional<uint64_t> kvxHTTPConnection::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t,
                                                        const ns::Dictionary& sendData) {
  if (!answer) return 0;
  if (!answer->IsIphoneKey(kvxReceiverKey(), nkvxReq()) && !answer->IsIphoneKey(kvxReceiverKey(), 0)) return 0;
  int32_t action = answer->GetAction();
  if (action == 20106) {
    documentAnswer(answer, sendData);
    return 1;
  }
  if (action == 255) {
    fileAnswer(answer, sendData);
    return 1;
  }
  auto json = answer->GetJsonData();
  doReplyDataToServer(json ? ns::Value(*json) : ns::Value(ns::Dictionary{}));
  return 1;
}

void kvxHTTPConnection::documentAnswer(const std::shared_ptr<kvxNewMSParse>& answer, const ns::Dictionary& sendData) {
  int32_t err = answer->GetErrorNo();
  std::string message = answer->GetErrorMessage();
  if (err < 0 && !message.empty()) {
    doReplyErrToServer(err, message);
    return;
  }
  auto name = documentName(fieldText(sendData, "FILENAME"));
  if (!name) {
    doReplyErrToServer(-1);
    return;
  }
  std::string folder = kvxHttpfilepath(kDocumentFolder);
  std::string file = kvxHttpfilepath(std::string(kDocumentFolder) + "/" + *name);
  auto bytes = answer->GetNSDataBase64("Grid");
  if (!isInside(file, folder) || !isInside(file, kvxHttpRootFolder()) ||
      !ns::FileManager::createDirectory(folder, true) || !bytes ||
      !ns::writeFile(file, *bytes, true)) {
    doReplyErrToServer(-1);
    return;
  }
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_OpenDocument", ns::Value(file));
  doReplyErrToServer(1);
}

void kvxHTTPConnection::fileAnswer(const std::shared_ptr<kvxNewMSParse>& answer, const ns::Dictionary& sendData) {
  // Our own request fields first; the answer's request number carries the same values.
  std::string path = fieldText(sendData, "urlpath");
  int32_t flags = ns::textIntValue(fieldText(sendData, "kvxhttpstring"));
  int32_t bit = ns::textIntValue(fieldText(sendData, "urlsession"));
  if (path.empty() || flags <= 0 || bit <= 0) {
    auto r = kvxNewReqno::reqnoWithString(answer->GetByName("Reqno"));
    path = r->getURLPath();
    flags = r->getHTTPString();
    bit = r->getSessionType();
  }
  ns::Dictionary headers;
  if (const ns::Value* o = sendData.find("kvxOptionData"); o && o->isDictionary()) headers = o->dictionary();
  auto safe = kvxHttpSafePagePath(path);
  if (!safe || bit <= 0) {
    dataForReturn(std::nullopt, "text/html", "", path, false, false, flags, -1, bit > 0 ? bit : getReqSession(), headers);
    return;
  }
  std::string store = kvxHttpfilepathRSA(*safe, kvxSessionKey(bit));
  bool enc = (flags & kvxHttpFlagStoreFile) ? kvxhttpfileIsEnc(*safe) : false;
  std::string type = kvxhttpfileExptype(*safe);
  int32_t err = answer->GetErrorNo();
  if (err < 0) {
    if (err == -202007) {
      dataForReturn(std::nullopt, type, store, *safe, enc, false, flags, -1, bit, headers);
      return;
    }
    std::string message = answer->GetErrorMessage();
    dataForReturn(ns::Data(message.begin(), message.end()), type, store, *safe, false, false,
                  flags & ~kvxHttpFlagStoreFile, 503, bit, headers);
    return;
  }
  auto data = answer->GetNSDataBase64("BINDATA");
  dataForReturn(data, type, store, *safe, enc, true, flags, -1, bit, headers);
}

std::optional<bool> kvxHTTPConnection::onSenddataError(const ns::Dictionary& sendData, int32_t type) {
  std::string path = fieldText(sendData, "urlpath");
  std::string flagText = fieldText(sendData, "kvxhttpstring");
  std::string session = fieldText(sendData, "urlsession");
  if (!flagText.empty() && !session.empty()) {
    int32_t flags = ns::textIntValue(flagText);
    int32_t bit = ns::textIntValue(session);
    ns::Dictionary headers;
    if (const ns::Value* o = sendData.find("kvxOptionData"); o && o->isDictionary()) headers = o->dictionary();
    auto safe = kvxHttpSafePagePath(path);
    std::string store = safe && bit > 0 ? kvxHttpfilepathRSA(*safe, kvxSessionKey(bit)) : std::string();
    dataForReturn(std::nullopt, kvxhttpfileExptype(path), store, path, false, false, flags, 503,
                  bit > 0 ? bit : getReqSession(), headers);
    return true;
  }
  // The channel's words: a page shows the message, and has no other words for a bare code.
  if (type == 0) doReplyErrToServer(kvxErrorTimeOut, std::string(kvxTimeOutMessage));
  else if (type == 1) doReplyErrToServer(kvxErrorNetDown, std::string(kvxNetDownMessage));
  return true;
}
