#include "SimServer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <asio.hpp>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <malloc.h>
#include <pthread.h>

#include "SimOptionChain.h"
#include "SimPushInfo.h"
#include "SimLevel2.h"
#include "SimStartup.h"

namespace kvxsim {

namespace {

using asio::ip::tcp;

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}


bool hasFieldNoCase(const ns::Dictionary& d, std::string_view name) {
  for (const auto& [k, v] : d)
    if (equalsNoCase(k, name)) return true;
  return false;
}

}  // namespace

std::string Request::field(std::string_view name) const {
  if (const ns::Value* v = fields.find(name)) return v->stringValue();
  for (const auto& [k, v] : fields)
    if (equalsNoCase(k, name)) return v.stringValue();
  return {};
}

std::string Request::exactField(std::string_view name) const {
  const ns::Value* v = fields.find(name);
  return v ? v->stringValue() : std::string();
}

ns::Dictionary LoadBalancing::fields() const {
  ns::Dictionary d;
  d.set("ErrorNo", std::to_string(errorNo));
  if (!updateMessage.empty()) d.set("ErrorMessage", updateMessage);
  if (!server.empty()) d.set("Server", server);
  if (!serverName.empty()) d.set("Server_Name", serverName);
  for (const auto& [name, list] : lists) {
    d.set(name, list.first);
    if (!list.second.empty()) d.set(name + "_Name", list.second);
  }
  if (!serverMr.empty()) d.set("ServerMr", serverMr);
  if (!beginDate.empty()) d.set("BeginDate", beginDate);
  if (!updateSign.empty()) d.set("UpdateSign", updateSign);
  if (!updateAddr.empty()) d.set("UpdateAddr", updateAddr);
  for (const auto& [k, v] : extra) d.set(k, v);
  return d;
}

struct Conn;

struct Server::Impl {
  explicit Impl(Options o) : opts(std::move(o)) {}

  Options opts;
  CodecOptions codec() const {
    CodecOptions c;
    c.encodeType = opts.encodeType;
    c.saltedBodies = opts.saltedBodies;
    c.ciphers = opts.ciphers;
    c.compress = opts.compress;
    c.maxFrame = opts.maxFrame;
    c.maxInflated = opts.maxInflated;
    return c;
  }

  // Guarded by mu: configuration set from any thread and the record.
  mutable std::mutex mu;
  mutable std::condition_variable cv;
  uint64_t generation = 0;
  std::map<int, Handler> handlers;
  std::map<uint64_t, std::function<void(uint64_t)>> closingWatches;
  uint64_t nextWatch = 1;
  std::optional<LoadBalancing> lb;
  WatchLists watch;
  HomeData home;
  HttpRoutes routes;
  std::optional<StartImage> startImage;
  std::optional<Bytes> sessionToken;
  ConnectionPolicy policy = ConnectionPolicy::Accept;
  size_t dropAfter = 0;
  size_t writeChunk = 0;
  std::vector<Request> record;
  bool recording = true;  // off: requests are answered, not kept
  std::vector<std::string> errorList;
  std::map<uint64_t, Bytes> agreed;
  size_t accepted = 0;
  size_t open = 0;
  std::string lastError;

  // The server thread's own.
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  std::optional<tcp::acceptor> acceptor;
  std::thread thread;
  std::atomic<uint16_t> boundPort{0};
  bool running = false;
  uint64_t nextId = 1;
  std::map<uint64_t, std::weak_ptr<Conn>> conns;

  bool onServerThread() const { return std::this_thread::get_id() == thread.get_id(); }
  // Runs f on the server thread and waits for it (inline when already there).
  template <class F>
  void runAndWait(F f) {
    if (onServerThread()) {
      f();
      return;
    }
    std::promise<void> done;
    asio::post(io, [&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  void changed() {
    ++generation;
    cv.notify_all();
  }
  // The latest errors only: a client that keeps failing does not grow the server.
  static constexpr size_t kErrorsKept = 1000;
  void keepError(std::string e) {
    errorList.push_back(std::move(e));
    if (errorList.size() > kErrorsKept) errorList.erase(errorList.begin(), errorList.begin() + kErrorsKept / 10);
  }
  void noteError(std::string e) {
    std::lock_guard<std::mutex> l(mu);
    keepError(std::move(e));
    changed();
  }

  bool openAcceptor(std::string* error);
  void closeAcceptor();
  void doAccept();
  // Closes the connections past their time-outs, and gives freed memory back after a burst.
  std::optional<asio::steady_timer> sweepTimer;
  size_t closedSinceTrim = 0;
  bool bigBufferFreed = false;
  void scheduleSweep();
  void sweep();
  // The open connections now (a connection's close takes it out of conns).
  std::vector<std::shared_ptr<Conn>> liveConns();

  // Answers.
  Answer dispatch(const Request& req, Conn& conn);
  Answer builtin(const Request& req, Conn& conn);
  Answer sm2Answer(const Request& req, Conn& conn);
  Answer fileAnswer(const Request& req);
  Answer startImageAnswer(const Request& req);
  // The bytes of an answer; closeAfter set for the closing kinds.
  Bytes render(const Answer& a, const Request& req, Conn& conn, bool& closeAfter);
  Bytes renderFrame(const Answer& a, const Request& req, Conn& conn);
};

struct Conn : std::enable_shared_from_this<Conn> {
  Conn(Server::Impl* s, tcp::socket sock, uint64_t id)
      : srv(s),
        socket(std::move(sock)),
        id(id),
        reader(std::min(s->opts.maxFrame, s->opts.maxRequest)),
        routeReader(s->opts.maxHttpHead, s->opts.maxRequest),
        lastRead(std::chrono::steady_clock::now()) {}

  struct HttpInfo {
    const std::map<std::string, std::string>* headers;
    const std::string* target;
  };

  Server::Impl* srv;
  tcp::socket socket;
  uint64_t id;
  std::array<uint8_t, 16384> buf{};
  enum class Mode { Unknown, Binary, Http, Routes } mode = Mode::Unknown;
  FrameReader reader;
  HttpRequestReader routeReader;
  Bytes pending;  // bytes before the mode is known, and the HTTP stream
  bool continueSent = false;
  std::deque<Bytes> queue;
  bool writing = false;
  bool closeWhenDrained = false;
  bool closed = false;
  size_t queuedBytes = 0;
  std::optional<Bytes> sessionKey;
  std::optional<FrameKind> lastKind;
  // The time-outs' clock: the last bytes read, and since when a request is half read.
  std::chrono::steady_clock::time_point lastRead;
  std::optional<std::chrono::steady_clock::time_point> partialSince;
  size_t peakBuffered = 0;

  void start() { read(); }

  // Bytes of a request begun and not finished.
  size_t halfRead() const {
    switch (mode) {
      case Mode::Unknown: return pending.size();
      case Mode::Binary: return reader.buffered();
      case Mode::Routes: return routeReader.buffered();
      case Mode::Http: return pending.size();
    }
    return 0;
  }
  void noteRead() {
    const auto now = std::chrono::steady_clock::now();
    lastRead = now;
    const size_t half = halfRead();
    peakBuffered = std::max(peakBuffered, half);
    if (!half) partialSince.reset();
    else if (!partialSince) partialSince = now;
  }
  // Why the connection is past its time; nullptr while it is not.
  const char* expired(std::chrono::steady_clock::time_point now) const {
    if (partialSince && now - *partialSince >= srv->opts.partialTimeout) return "a request half sent";
    const auto idle = mode == Mode::Binary || mode == Mode::Unknown ? srv->opts.idleTimeout : srv->opts.httpIdleTimeout;
    if (!partialSince && queue.empty() && now - lastRead >= idle) return "idle";
    return nullptr;
  }

  void read() {
    auto self = shared_from_this();
    socket.async_read_some(asio::buffer(buf), [self](const asio::error_code& ec, size_t n) {
      if (ec) {
        self->shut();
        return;
      }
      self->received(self->buf.data(), n);
      if (self->closed) return;
      self->noteRead();
      self->read();
    });
  }

  void shut() {
    if (closed) return;
    closed = true;
    asio::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    // Out of the list at once: a weak reference would keep the connection's memory (made in
    // one piece with its count) as long as the server runs.
    srv->conns.erase(id);
    ++srv->closedSinceTrim;
    if (peakBuffered > (1u << 20)) srv->bigBufferFreed = true;
    std::vector<std::function<void(uint64_t)>> watches;
    {
      std::lock_guard<std::mutex> l(srv->mu);
      if (srv->open) --srv->open;
      if (!srv->recording) srv->agreed.erase(id);
      for (const auto& [n, fn] : srv->closingWatches) watches.push_back(fn);
    }
    // Told before the change is seen, so a waiter finds what the watches dropped gone.
    for (const auto& fn : watches) fn(id);
    std::lock_guard<std::mutex> l(srv->mu);
    srv->changed();
  }

  void received(const uint8_t* p, size_t n) {
    if (mode == Mode::Unknown) {
      pending.insert(pending.end(), p, p + n);
      if (pending[0] == kMagic2013[0] || pending[0] == kMagic2016[0] ||
          !std::isupper(pending[0])) {
        mode = Mode::Binary;
      } else if (pending.size() >= 5) {
        std::string_view start(reinterpret_cast<const char*>(pending.data()), 5);
        mode = start == "POST " ? Mode::Http : startsHttpRouteRequest(start) ? Mode::Routes : Mode::Binary;
      } else {
        return;
      }
      Bytes first = std::move(pending);
      pending.clear();
      if (mode == Mode::Binary) {
        binary(first.data(), first.size());
      } else if (mode == Mode::Routes) {
        routed(first.data(), first.size());
      } else {
        http(first.data(), first.size());
      }
      return;
    }
    if (mode == Mode::Binary) {
      binary(p, n);
    } else if (mode == Mode::Routes) {
      routed(p, n);
    } else {
      http(p, n);
    }
  }

  // The plain HTTP services (SimHttpRoutes.h): each request answered by its route.
  void routed(const uint8_t* p, size_t n) {
    routeReader.append(p, n);
    for (;;) {
      HttpRequest r;
      std::string error;
      auto st = routeReader.next(r, &error);
      if (st == HttpRequestReader::Status::NeedMore) return;
      if (st == HttpRequestReader::Status::Error) {
        srv->noteError("connection " + std::to_string(id) + ": " + error);
        HttpRequest none;
        bool ignored = false;
        send(renderHttpReply(HttpReply::text(400, error), none, ignored), true);
        return;
      }
      r.connection = id;
      auto host = r.headers.find("host");
      HttpReply reply = host == r.headers.end() || servesHost(host->second) ? srv->routes.answer(r)
                                                                            : HttpReply::text(403, "unknown host\n");
      bool closeAfter = false;
      Bytes out = renderHttpReply(reply, r, closeAfter);
      if (out.empty() && !closeAfter) continue;
      // A test may hold the reply's name or its path.
      sendOrHold(std::move(out), closeAfter, reply.hold.empty() ? r.path : reply.hold);
      if (closed) return;
    }
  }

  void binary(const uint8_t* p, size_t n) {
    reader.append(p, n);
    size_t junkBefore = reader.junk();
    FrameReader::Cut cut;
    std::string error;
    for (;;) {
      auto st = reader.next(cut, &error);
      if (reader.junk() != junkBefore) {
        srv->noteError("connection " + std::to_string(id) + ": " +
                       std::to_string(reader.junk() - junkBefore) + " bytes outside any frame");
        junkBefore = reader.junk();
      }
      if (st == FrameReader::Status::NeedMore) return;
      if (st == FrameReader::Status::Error) {
        srv->noteError("connection " + std::to_string(id) + ": " + error);
        shut();
        return;
      }
      Bytes out;
      bool closeAfter = false;
      std::string hold;
      frame(cut, nullptr, out, closeAfter, hold);
      if (!out.empty() || closeAfter) sendOrHold(std::move(out), closeAfter, hold);
      if (closed) return;
    }
  }

  // Proxy mode: each POST body holds frames; the reply body holds the answers.
  void http(const uint8_t* p, size_t n) {
    pending.insert(pending.end(), p, p + n);
    for (;;) {
      static const char kEnd[] = "\r\n\r\n";
      auto it = std::search(pending.begin(), pending.end(), kEnd, kEnd + 4);
      if (it == pending.end()) {
        if (pending.size() > srv->opts.maxHttpHead) {
          srv->noteError("connection " + std::to_string(id) + ": HTTP head too long");
          shut();
        }
        return;
      }
      size_t headLen = static_cast<size_t>(it - pending.begin()) + 4;
      std::string head(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(headLen));
      std::map<std::string, std::string> headers;
      std::string target;
      size_t lineEnd = head.find("\r\n");
      std::string requestLine = head.substr(0, lineEnd);
      if (requestLine.rfind("POST ", 0) != 0) {
        srv->noteError("connection " + std::to_string(id) + ": not a POST: " + requestLine);
        shut();
        return;
      }
      size_t sp = requestLine.find(' ', 5);
      target = requestLine.substr(5, sp == std::string::npos ? std::string::npos : sp - 5);
      size_t at = lineEnd + 2;
      while (at < headLen - 2) {
        size_t e = head.find("\r\n", at);
        std::string line = head.substr(at, e - at);
        at = e + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        headers[name] = value;
      }
      size_t length = 0;
      if (auto h = headers.find("content-length"); h != headers.end()) {
        const std::string& v = h->second;
        if (v.empty() || v.size() > 12 || !std::all_of(v.begin(), v.end(), ::isdigit)) {
          srv->noteError("connection " + std::to_string(id) + ": bad Content-Length " + v);
          shut();
          return;
        }
        length = std::stoull(v);
      }
      if (length > std::min(srv->opts.maxFrame, srv->opts.maxRequest)) {
        srv->noteError("connection " + std::to_string(id) + ": POST body of " +
                       std::to_string(length) + " bytes above the limit");
        shut();
        return;
      }
      if (headers.count("transfer-encoding")) {
        srv->noteError("connection " + std::to_string(id) + ": POST body without Content-Length");
        shut();
        return;
      }
      if (pending.size() < headLen + length) {
        auto e = headers.find("expect");
        if (!continueSent && e != headers.end() && equalsNoCase(e->second, "100-continue")) {
          continueSent = true;
          std::string c = "HTTP/1.1 100 Continue\r\n\r\n";
          send(Bytes(c.begin(), c.end()), false);
        }
        return;
      }
      continueSent = false;
      Bytes body(pending.begin() + static_cast<std::ptrdiff_t>(headLen),
                 pending.begin() + static_cast<std::ptrdiff_t>(headLen + length));
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(headLen + length));
      if (pending.empty() && pending.capacity() > (256u << 10)) Bytes().swap(pending);
      if (auto host = headers.find("host"); host != headers.end() && !servesHost(host->second)) {
        std::string refused = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
        send(Bytes(refused.begin(), refused.end()), false);
        continue;
      }
      post(body, headers, target);
      if (closed) return;
    }
  }

  void post(const Bytes& body, const std::map<std::string, std::string>& headers,
            const std::string& target) {
    FrameReader r(std::min(srv->opts.maxFrame, srv->opts.maxRequest));
    r.append(body.data(), body.size());
    FrameReader::Cut cut;
    std::string error;
    Bytes reply;
    bool closeAfter = false;
    std::string hold;  // the body's reply waits for the first held answer in it
    for (;;) {
      auto st = r.next(cut, &error);
      if (st == FrameReader::Status::Error) {
        srv->noteError("connection " + std::to_string(id) + ": " + error);
        shut();
        return;
      }
      if (st == FrameReader::Status::NeedMore) break;
      HttpInfo info{&headers, &target};
      Bytes out;
      std::string h;
      frame(cut, &info, out, closeAfter, h);
      if (hold.empty()) hold = std::move(h);
      reply.insert(reply.end(), out.begin(), out.end());
      if (closeAfter) break;
    }
    if (r.junk() || r.buffered())
      srv->noteError("connection " + std::to_string(id) + ": POST body has bytes outside frames");
    if (closeAfter) {
      // Whatever the answers wrote, unframed by HTTP: a broken reply.
      sendOrHold(std::move(reply), true, hold);
      return;
    }
    std::string h = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(reply.size()) + "\r\n";
    auto c = headers.find("connection");
    bool closeConn = c != headers.end() && equalsNoCase(c->second, "close");
    h += closeConn ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    Bytes out(h.begin(), h.end());
    out.insert(out.end(), reply.begin(), reply.end());
    sendOrHold(std::move(out), closeConn, hold);
  }

  void frame(const FrameReader::Cut& cut, const HttpInfo* http, Bytes& out, bool& closeAfter,
             std::string& hold) {
    Request req;
    req.connection = id;
    req.kind = cut.kind;
    req.viaHttp = http != nullptr;
    if (http) {
      req.httpHeaders = *http->headers;
      req.httpTarget = *http->target;
    }
    req.raw = cut.whole;
    CodecOptions codec = srv->codec();
    std::string error;
    std::optional<Message> m;
    bool allowed = !(srv->opts.frames == FrameMode::Only2013 && cut.kind == FrameKind::F2016) &&
                   !(srv->opts.frames == FrameMode::Only2016 && cut.kind == FrameKind::F2013 &&
                     !cut.unit.empty());
    if (allowed && cut.kind == FrameKind::F2013 && cut.unit.size() == 2 && cut.unit[0] == '4' && cut.unit[1] == '6') {
      // The speed test's keep-alive: the function number as text, answered with an empty frame.
      req.action = 46;
      req.probe = true;
      {
        std::lock_guard<std::mutex> l(srv->mu);
        if (srv->recording) srv->record.push_back(req);
        srv->changed();
      }
      out = emptyFrame(FrameKind::F2013);
      return;
    }
    if (!allowed) {
      error = cut.kind == FrameKind::F2016 ? "2016 frame refused" : "2013 frame refused";
    } else if (cut.kind == FrameKind::F2013) {
      m = decode2013(cut.unit.data(), cut.unit.size(), codec, &error);
    } else {
      bool agreement = cut.unit.size() >= 2 && getU16(cut.unit.data()) == 16;
      const Bytes& key = agreement || !sessionKey ? srv->opts.ciphers.handshakeKey : *sessionKey;
      m = decode2016(cut.unit.data(), cut.unit.size(), key, codec, &error);
    }
    if (!m) {
      req.error = error;
      if (cut.unit.size() >= 2) req.action = getU16(cut.unit.data());
      {
        std::lock_guard<std::mutex> l(srv->mu);
        srv->keepError("connection " + std::to_string(id) + ": " + error);
        if (srv->recording) srv->record.push_back(std::move(req));
        srv->changed();
      }
      return;
    }
    req.probe = m->empty;
    req.action = m->empty ? -1 : m->action;
    req.token = m->token;
    req.compressed = m->compressed;
    req.fieldList = m->fields;
    req.fields = dictionaryOf(m->fields);
    req.reqno = cut.kind == FrameKind::F2013 ? m->reqno : req.field("Reqno");
    if (!m->empty && cut.kind == FrameKind::F2016) lastKind = FrameKind::F2016;
    if (!m->empty && cut.kind == FrameKind::F2013 && !lastKind) lastKind = FrameKind::F2013;
    {
      std::lock_guard<std::mutex> l(srv->mu);
      if (srv->recording) srv->record.push_back(req);
      srv->changed();
    }
    if (req.probe) {
      if (srv->opts.answerProbe) out = emptyFrame(lastKind.value_or(FrameKind::F2013));
      return;
    }
    Answer a = srv->dispatch(req, *this);
    hold = a.hold;
    out = srv->render(a, req, *this, closeAfter);
  }

  // Writes now, or, while a test holds the name, once the hold goes: then on this
  // connection's strand, in the order the held answers were given.
  void sendOrHold(Bytes bytes, bool closeAfter, const std::string& hold) {
    if (!hold.empty()) {
      Holds* holds = &srv->routes.holds();
      std::weak_ptr<Conn> weak = shared_from_this();
      auto later = std::make_shared<Bytes>(std::move(bytes));
      if (holds->sendWhenReleased(hold, [weak, later, closeAfter, hold, holds] {
            auto self = weak.lock();
            if (!self) {
              holds->noteSent(hold);  // its connection went meanwhile: dropped with it
              return;
            }
            asio::post(self->socket.get_executor(), [self, later, closeAfter, hold, holds] {
              self->send(std::move(*later), closeAfter);
              holds->noteSent(hold);
            });
          }))
        return;
      bytes = std::move(*later);
    }
    send(std::move(bytes), closeAfter);
  }

  // Queues bytes for writing, honouring the chunk size and the drop limit.
  void send(Bytes bytes, bool closeAfter) {
    if (closed) return;
    size_t drop, chunk;
    {
      std::lock_guard<std::mutex> l(srv->mu);
      drop = srv->dropAfter;
      chunk = srv->writeChunk;
    }
    if (drop && queuedBytes + bytes.size() >= drop) {
      bytes.resize(drop > queuedBytes ? drop - queuedBytes : 0);
      closeAfter = true;
    }
    queuedBytes += bytes.size();
    size_t step = chunk ? chunk : std::max<size_t>(bytes.size(), 1);
    for (size_t at = 0; at < bytes.size(); at += step)
      queue.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + step)));
    if (closeAfter) closeWhenDrained = true;
    pump();
  }

  void pump() {
    if (writing || closed) return;
    if (queue.empty()) {
      if (closeWhenDrained) shut();
      return;
    }
    writing = true;
    auto self = shared_from_this();
    asio::async_write(socket, asio::buffer(queue.front()), [self](const asio::error_code& ec, size_t) {
      self->writing = false;
      if (ec) {
        self->shut();
        return;
      }
      self->queue.pop_front();
      self->pump();
    });
  }
};

bool Server::Impl::openAcceptor(std::string* error) {
  try {
    if (opts.listenFd >= 0) {
      // The parent's socket, once; listening again later binds its port as usual.
      const int fd = opts.listenFd;
      opts.listenFd = -1;
      acceptor.emplace(io);
      acceptor->assign(tcp::v4(), fd);
      boundPort = acceptor->local_endpoint().port();
      return true;
    }
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), boundPort.load() ? boundPort.load() : opts.port);
    acceptor.emplace(io);
    acceptor->open(ep.protocol());
    acceptor->set_option(asio::socket_base::reuse_address(true));
    acceptor->bind(ep);
    acceptor->listen();
    boundPort = acceptor->local_endpoint().port();
    return true;
  } catch (const std::exception& e) {
    acceptor.reset();
    if (error) *error = e.what();
    return false;
  }
}

void Server::Impl::closeAcceptor() {
  if (!acceptor) return;
  asio::error_code ignored;
  acceptor->close(ignored);
  acceptor.reset();
}

void Server::Impl::doAccept() {
  if (!acceptor) return;
  acceptor->async_accept([this](const asio::error_code& ec, tcp::socket sock) {
    if (ec) {
      if (ec != asio::error::operation_aborted) {
        noteError("accept: " + ec.message());
        if (acceptor) doAccept();
      }
      return;
    }
    ConnectionPolicy p;
    uint64_t id = nextId++;
    {
      std::lock_guard<std::mutex> l(mu);
      p = policy;
      ++accepted;
      if (p == ConnectionPolicy::Accept) ++open;
      changed();
    }
    if (p == ConnectionPolicy::Accept) {
      asio::error_code ignored;
      sock.set_option(tcp::no_delay(true), ignored);
      auto c = std::make_shared<Conn>(this, std::move(sock), id);
      conns[id] = c;
      c->start();
    } else {
      asio::error_code ignored;
      sock.close(ignored);
    }
    doAccept();
  });
}

std::vector<std::shared_ptr<Conn>> Server::Impl::liveConns() {
  std::vector<std::shared_ptr<Conn>> out;
  for (auto& [id, w] : conns)
    if (auto c = w.lock()) out.push_back(std::move(c));
  return out;
}

void Server::Impl::scheduleSweep() {
  // Often enough to close a connection near its time, at most once a second.
  auto least = std::min({opts.idleTimeout, opts.httpIdleTimeout, opts.partialTimeout});
  auto every = std::clamp(least / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
  if (!sweepTimer) sweepTimer.emplace(io);
  sweepTimer->expires_after(every);
  sweepTimer->async_wait([this](const asio::error_code& ec) {
    if (ec || !acceptor) return;
    sweep();
    scheduleSweep();
  });
}

void Server::Impl::sweep() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& c : liveConns()) {
    if (c->closed) continue;
    if (const char* why = c->expired(now)) {
      noteError("connection " + std::to_string(c->id) + ": closed, " + why);
      c->shut();
    }
  }
  // The allocator keeps what a burst of connections or a large request freed: given back
  // once the burst is over, so the server returns to its resting size.
  if (bigBufferFreed || closedSinceTrim >= 64) {
    malloc_trim(0);
    bigBufferFreed = false;
    closedSinceTrim = 0;
  }
}

Answer Server::Impl::dispatch(const Request& req, Conn& conn) {
  Handler h;
  {
    std::lock_guard<std::mutex> l(mu);
    if (auto it = handlers.find(req.action); it != handlers.end()) h = it->second;
  }
  if (h) {
    try {
      return h(req);
    } catch (const std::exception& e) {
      noteError("handler of function " + std::to_string(req.action) + " threw: " + e.what());
      return Answer::error(-1, "handler failed");
    } catch (...) {
      noteError("handler of function " + std::to_string(req.action) + " threw");
      return Answer::error(-1, "handler failed");
    }
  }
  return builtin(req, conn);
}

Answer Server::Impl::builtin(const Request& req, Conn& conn) {
  switch (req.action) {
    case 46:
      return opts.answerKeepAlive ? Answer::reply({}) : Answer::ignore();
    case 16:
      if (opts.sm2) return sm2Answer(req, conn);
      break;
    case 2: {
      std::lock_guard<std::mutex> l(mu);
      if (lb) return Answer::reply(lb->fields());
      LoadBalancing d;
      d.server = "127.0.0.1:" + std::to_string(boundPort.load());
      return Answer::reply(d.fields());
    }
    case 25026:
      return Answer::reply({});
    case 255:
      return fileAnswer(req);
    case 44203:
      return startImageAnswer(req);
    case 55:
    case 56:
    case 60:
      if (OptionChain::demo().handles(req)) return OptionChain::demo().answer(req);
      return watch.answer(req);
    case 44801:
      return pushInfoAnswer(req);
    default:
      if (isStartupFunction(req.action)) return startupAnswer(req);
      if (isLevel2RightsFunction(req.action)) return level2RightsAnswer(req);
      if (OptionChain::demo().handles(req)) return OptionChain::demo().answer(req);
      if (home.handles(req.action)) return home.answer(req);
      break;
  }
  return simNoService(req);
}

Answer Server::Impl::sm2Answer(const Request& req, Conn& conn) {
  const Sm2Keys& keys = opts.keys;
  std::string index = req.field("KeyIndex");
  if (!index.empty() && index != keys.keyIndex) return Answer::error(-209101, "no such key");
  bool previous = false;
  std::string kx = req.field("kx1"), ky = req.field("ky1");
  if (opts.sm2UsePreviousPair && !req.field("kx0").empty()) {
    kx = req.field("kx0");
    ky = req.field("ky0");
    previous = true;
  }
  auto x1 = hexBytes(kx, 32), y1 = hexBytes(ky, 32);
  if (!x1 || !y1) {
    noteError("function 16: temporary key is not 64 hexadecimal digits");
    return Answer::error(-1, "bad temporary key");
  }
  std::string error;
  auto r = sm2Respond(keys, *x1, *y1, opts.sm2FixedR, 32, &error);
  if (!r) {
    noteError("function 16: " + error);
    return Answer::error(-1, "key exchange failed");
  }
  conn.sessionKey = r->key;
  {
    std::lock_guard<std::mutex> l(mu);
    agreed[conn.id] = r->key;
    changed();
  }
  ns::Dictionary f;
  f.set("kx2", hexText(r->x2));
  f.set("ky2", hexText(r->y2));
  f.set("SB", hexText(r->sb));
  if (previous) f.set("KeyType", "2");
  return Answer::reply(std::move(f));
}

Answer Server::Impl::fileAnswer(const Request& req) {
  std::string folder;
  {
    std::lock_guard<std::mutex> l(mu);
    folder = opts.fileFolder;
  }
  std::string name = req.field("filename");
  if (folder.empty()) return Answer::error(-1, "no file folder");
  std::filesystem::path rel(name);
  bool bad = name.empty() || name.find('\0') != std::string::npos || rel.is_absolute() ||
             name.find('\\') != std::string::npos;
  for (const auto& part : rel)
    if (part == "..") bad = true;
  if (bad) return Answer::error(-1, "bad file name");
  std::filesystem::path path = std::filesystem::path(folder) / rel;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) return Answer::error(-1, "no such file");
  int64_t start = ns::textIntegerValue(req.field("Startpos"));
  int64_t volume = ns::textIntegerValue(req.field("Volume"));
  if (start < 0 || static_cast<uint64_t>(start) > size) return Answer::error(-1, "bad start position");
  uint64_t count = size - static_cast<uint64_t>(start);
  if (volume > 0) count = std::min<uint64_t>(count, static_cast<uint64_t>(volume));
  if (count > opts.maxInflated) return Answer::error(-1, "file too large");
  Bytes data(count);
  std::ifstream in(path, std::ios::binary);
  in.seekg(start);
  if (count && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(count)))
    return Answer::error(-1, "file not readable");
  ns::Dictionary f;
  f.set("filename", name);
  f.set("Startpos", std::to_string(start));
  f.set("Volume", std::to_string(count));
  f.set("FileSize", std::to_string(size));
  f.set("BINDATA", base64Text(data));
  return Answer::reply(std::move(f));
}

Answer Server::Impl::startImageAnswer(const Request&) {
  std::lock_guard<std::mutex> l(mu);
  if (!startImage) return Answer::reply({});
  ns::Dictionary f;
  f.set("IMG_URL", startImage->imgUrl);
  f.set("rel_img_url", startImage->relImgUrl);
  f.set("pause_time", startImage->pauseTime);
  f.set("img_version", startImage->imgVersion);
  f.set("img_click", startImage->imgClick);
  return Answer::reply(std::move(f));
}

Bytes Server::Impl::renderFrame(const Answer& a, const Request& req, Conn& conn) {
  FrameKind kind = a.frame.value_or(req.kind);
  int action = a.action.value_or(req.action < 0 ? 0 : req.action);
  std::optional<Bytes> token = a.token;
  if (!token) {
    std::lock_guard<std::mutex> l(mu);
    token = sessionToken;
  }
  Fields fields;
  if (kind == FrameKind::F2016 && a.echoReqno && !req.reqno.empty())
    fields.push_back({"Reqno", Bytes(req.reqno.begin(), req.reqno.end())});
  Fields body = fieldsOf(a.fields);
  fields.insert(fields.end(), body.begin(), body.end());
  if (a.addErrorNo && !hasFieldNoCase(a.fields, "ErrorNo")) fields.push_back({"ErrorNo", {'0'}});
  CodecOptions c = codec();
  if (kind == FrameKind::F2013) {
    Bytes f = encode2013(static_cast<uint16_t>(action), a.echoReqno ? req.reqno : std::string(),
                         token.value_or(Bytes{}), fields, c);
    if (f.empty()) noteError("answer to function " + std::to_string(req.action) + " could not be encrypted");
    return f;
  }
  if (token && !token->empty()) fields.push_back({"IntactToServer", *token});
  const Bytes& key = action == 16 || !conn.sessionKey ? opts.ciphers.handshakeKey : *conn.sessionKey;
  auto f = encode2016(static_cast<uint16_t>(action), fields, key, c);
  if (!f) {
    noteError("answer to function " + std::to_string(req.action) + " could not be encrypted");
    return {};
  }
  return *f;
}

Bytes Server::Impl::render(const Answer& a, const Request& req, Conn& conn, bool& closeAfter) {
  Bytes out;
  switch (a.kind) {
    case Answer::Kind::Ignore:
      break;
    case Answer::Kind::Close:
      closeAfter = true;
      return out;
    case Answer::Kind::Raw:
      out = a.raw;
      break;
    case Answer::Kind::Reply:
      out = renderFrame(a, req, conn);
      break;
    case Answer::Kind::CloseMidFrame: {
      out = renderFrame(a, req, conn);
      out.resize(out.size() / 2);
      closeAfter = true;
      return out;
    }
  }
  for (const Answer& m : a.more) {
    Bytes more = render(m, req, conn, closeAfter);
    out.insert(out.end(), more.begin(), more.end());
    if (closeAfter) break;
  }
  return out;
}

Server::Server(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}

Server::~Server() { stop(); }

bool Server::start() {
  Impl& s = *impl_;
  if (s.running) return true;
  std::string error;
  if (!s.openAcceptor(&error)) {
    std::lock_guard<std::mutex> l(s.mu);
    s.lastError = "cannot listen on 127.0.0.1:" + std::to_string(s.opts.port) + ": " + error;
    return false;
  }
  s.io.restart();
  s.guard.emplace(s.io.get_executor());
  s.doAccept();
  s.scheduleSweep();
  s.running = true;
  s.thread = std::thread([&s] {
    pthread_setname_np(pthread_self(), "kvxsim");
    for (;;) {
      try {
        s.io.run();
        return;
      } catch (const std::exception& e) {
        s.noteError(std::string("server thread: ") + e.what());
      }
    }
  });
  return true;
}

void Server::stop() {
  Impl& s = *impl_;
  if (!s.running) return;
  s.running = false;
  s.runAndWait([&s] {
    s.closeAcceptor();
    if (s.sweepTimer) s.sweepTimer->cancel();
    s.sweepTimer.reset();
    for (auto& c : s.liveConns()) c->shut();
    s.conns.clear();
  });
  s.guard.reset();
  s.io.stop();
  if (s.thread.joinable()) s.thread.join();
  s.closeAcceptor();
  for (auto& c : s.liveConns()) c->shut();
  s.conns.clear();
}

uint16_t Server::port() const { return impl_->boundPort; }

std::string Server::address() const { return "127.0.0.1:" + std::to_string(port()); }

std::string Server::lastError() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->lastError;
}

void Server::onFunction(int action, Handler handler) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->handlers[action] = std::move(handler);
}

std::vector<int> Server::installedFunctions() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::vector<int> out;
  for (const auto& [action, h] : impl_->handlers) out.push_back(action);
  std::sort(out.begin(), out.end());
  return out;
}

void Server::answer(int action, ns::Dictionary fields) {
  onFunction(action, [fields = std::move(fields)](const Request&) { return Answer::reply(fields); });
}

void Server::removeFunction(int action) {
  {
    std::lock_guard<std::mutex> l(impl_->mu);
    impl_->handlers.erase(action);
  }
  // Handlers run on the server thread: a round trip there outlasts a call under way.
  if (impl_->running) impl_->runAndWait([] {});
}

uint64_t Server::watchClosing(std::function<void(uint64_t)> fn) {
  std::lock_guard<std::mutex> l(impl_->mu);
  const uint64_t n = impl_->nextWatch++;
  impl_->closingWatches[n] = std::move(fn);
  return n;
}

void Server::removeClosingWatch(uint64_t watch) {
  {
    std::lock_guard<std::mutex> l(impl_->mu);
    impl_->closingWatches.erase(watch);
  }
  if (impl_->running) impl_->runAndWait([] {});
}

HttpRoutes& Server::httpRoutes() { return impl_->routes; }

Hold Server::hold(std::string name) { return impl_->routes.holds().hold(std::move(name)); }

size_t Server::held(const std::string& name) const { return impl_->routes.holds().held(name); }

bool Server::waitForHeld(const std::string& name, size_t n, std::chrono::milliseconds limit) const {
  return impl_->routes.holds().waitForHeld(name, n, limit);
}

bool Server::waitForSent(const std::string& name, size_t n, std::chrono::milliseconds limit) const {
  return impl_->routes.holds().waitForSent(name, n, limit);
}

void Server::setLoadBalancing(LoadBalancing lb) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->lb = std::move(lb);
}

void Server::setStartImage(StartImage image) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->startImage = std::move(image);
}

WatchLists& Server::watchLists() { return impl_->watch; }
HomeData& Server::homeData() { return impl_->home; }

void Server::setFileFolder(std::string folder) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->opts.fileFolder = std::move(folder);
}

void Server::setSessionToken(std::optional<Bytes> token) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->sessionToken = std::move(token);
}

void Server::setConnectionPolicy(ConnectionPolicy policy) {
  Impl& s = *impl_;
  {
    std::lock_guard<std::mutex> l(s.mu);
    s.policy = policy;
  }
  if (!s.running) return;
  // The acceptor belongs to the server thread; wait for the change so that a connect made
  // right after this call already meets it.
  s.runAndWait([&s, policy] {
    if (policy == ConnectionPolicy::Refuse) {
      s.closeAcceptor();
    } else if (!s.acceptor) {
      std::string error;
      if (s.openAcceptor(&error)) {
        s.doAccept();
      } else {
        s.noteError("cannot listen again: " + error);
      }
    }
  });
}

void Server::setDropAfterBytes(size_t n) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->dropAfter = n;
}

void Server::setWriteChunk(size_t k) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->writeChunk = k;
}

void Server::closeConnections() {
  Impl& s = *impl_;
  if (!s.running) return;
  s.runAndWait([&s] {
    for (auto& c : s.liveConns()) c->shut();
    s.conns.clear();
  });
}

void Server::push(int action, const Answer& answer, const std::string& reqno, uint64_t connection) {
  Impl& s = *impl_;
  if (!s.running) return;
  asio::post(s.io, [&s, action, answer, reqno, connection] {
    for (auto& c : s.liveConns()) {
      const uint64_t id = c->id;
      if (c->closed || (connection != 0 && id != connection)) continue;
      Request req;
      req.connection = id;
      req.reqno = reqno;
      req.kind = c->lastKind.value_or(FrameKind::F2013);
      req.action = action;
      bool closeAfter = false;
      Bytes out = s.render(answer, req, *c, closeAfter);
      c->sendOrHold(std::move(out), closeAfter, answer.hold);
    }
  });
}

std::vector<Request> Server::requests() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->record;
}

std::vector<Request> Server::requests(int action) const {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::vector<Request> out;
  for (const Request& r : impl_->record)
    if (r.action == action) out.push_back(r);
  return out;
}

namespace {
size_t countOf(const std::vector<Request>& record, int action) {
  if (action == -1) return record.size();
  return static_cast<size_t>(std::count_if(record.begin(), record.end(),
                                           [action](const Request& r) { return r.action == action; }));
}
}  // namespace

size_t Server::requestCount(int action) const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return countOf(impl_->record, action);
}

size_t Server::probeCount() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return static_cast<size_t>(std::count_if(impl_->record.begin(), impl_->record.end(),
                                           [](const Request& r) { return r.probe; }));
}

size_t Server::connectionCount() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->accepted;
}

size_t Server::openConnections() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->open;
}

std::vector<std::string> Server::errors() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->errorList;
}

std::optional<Bytes> Server::agreedKey(uint64_t connection) const {
  std::lock_guard<std::mutex> l(impl_->mu);
  auto it = impl_->agreed.find(connection);
  if (it == impl_->agreed.end()) return std::nullopt;
  return it->second;
}

void Server::setRecording(bool on) {
  impl_->routes.setRecording(on);
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->recording = on;
}

void Server::clearRecord() {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->record.clear();
  impl_->errorList.clear();
  impl_->changed();
}

bool Server::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> l(impl_->mu);
      seen = impl_->generation;
    }
    if (condition()) return true;
    std::unique_lock<std::mutex> l(impl_->mu);
    if (!impl_->cv.wait_until(l, deadline, [&] { return impl_->generation != seen; }))
      return false;
  }
}

bool Server::waitForRequests(size_t n, std::chrono::milliseconds limit, int action) const {
  return waitFor([&] { return requestCount(action) >= n; }, limit);
}

bool Server::waitForConnections(size_t n, std::chrono::milliseconds limit) const {
  return waitFor([&] { return connectionCount() >= n; }, limit);
}

bool Server::waitForOpenConnections(size_t n, std::chrono::milliseconds limit) const {
  return waitFor([&] { return openConnections() == n; }, limit);
}

bool Server::waitForErrors(size_t n, std::chrono::milliseconds limit) const {
  return waitFor([&] { return errors().size() >= n; }, limit);
}

}  // namespace kvxsim
