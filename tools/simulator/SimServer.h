#pragma once
// A loopback stand-in for the brokerage's quote and trade servers: accepts connections on
// 127.0.0.1, reads 2013 and 2016 frames (or frames posted as HTTP bodies), answers the
// built-in functions (keep-alive, SM2 agreement, load balancing, file download, start image)
// and whatever a test scripts per function number. Every public operation is thread-safe;
// handlers run on the server's own thread, one at a time, and must not call stop().
//
//   kvxsim::Server sim;                      // 127.0.0.1, any free port
//   sim.start();                             // sim.port(), sim.address()
//   sim.onFunction(1000, [](const kvxsim::Request& r) {
//     return kvxsim::Answer::reply({{"Name", r.fields.get("code").text()}});
//   });
//   ... the client talks to sim.address() ...
//   sim.waitForRequests(1, 5s, 1000);        // the record: sim.requests(1000)
//
// Answers go back in the frame kind of their request: 2013 with the request number in the
// head, 2016 with "Reqno" as the first field, under the handshake key for function 16 and
// under the key agreed on that connection for every other function.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SimFrame.h"
#include "SimHold.h"
#include "SimHttpRoutes.h"
#include "SimSm2.h"
#include "SimHomeData.h"
#include "SimWatchList.h"

namespace kvxsim {

// What the server accepts.
enum class FrameMode { Auto, Only2013, Only2016 };

struct Options {
  uint16_t port = 0;  // 0: any free port (see Server::port)
  int listenFd = -1;  // a listening socket made by the parent, served in place of binding port
  FrameMode frames = FrameMode::Auto;
  bool sm2 = true;                 // answer function 16
  bool compress = true;            // answers of 513 bytes and more compressed
  int encodeType = 0;              // 2013 body encoding
  bool saltedBodies = true;        // 2013 bodies salted (the client's encode flag or protocol 2013)
  CipherConfig ciphers = defaultCipherConfig();  // key material (handshake key, body keys)
  bool answerProbe = true;         // answer the six-byte probe with an empty frame
  bool answerKeepAlive = true;     // answer function 46
  size_t maxFrame = kDefaultLimit;
  size_t maxInflated = kDefaultLimit;
  size_t maxHttpHead = 64 * 1024;
  // The largest request frame or POST body read (the client's requests are a few kilobytes):
  // a longer one is refused at its head, before its bytes are taken in.
  size_t maxRequest = 1u << 20;
  // A frame connection that sends nothing this long is closed: the app's channels send a
  // keep-alive every 60 s, so three periods never cut one in use.
  std::chrono::milliseconds idleTimeout{180000};
  // An HTTP connection between requests (the engine and the HTTP client open another).
  std::chrono::milliseconds httpIdleTimeout{60000};
  // A frame, HTTP head or body begun and not finished this long after its first byte.
  std::chrono::milliseconds partialTimeout{30000};
  Sm2Keys keys = fixtureSm2Keys();
  std::optional<Bytes> sm2FixedR;  // the responder's temporary key (deterministic runs)
  bool sm2UsePreviousPair = false; // answer with the "kx0"/"ky0" pair and "KeyType" "2"
  std::string fileFolder;          // root of function 255; empty: every download fails
};

// One request as received.
struct Request {
  uint64_t connection = 0;  // 1, 2, ... in order of acceptance
  FrameKind kind = FrameKind::F2013;
  bool viaHttp = false;
  bool probe = false;       // an empty frame (the keep-alive probe)
  int action = -1;
  std::string reqno;        // head (2013) or "Reqno" field (2016)
  Bytes token;              // 2013 head token
  ns::Dictionary fields;    // decoded fields (2016: "IntactToServer" and "Reqno" among them)
  Fields fieldList;         // the same in wire order
  bool compressed = false;
  Bytes raw;                // the whole frame as received
  std::string error;        // not empty when the frame did not decode
  std::map<std::string, std::string> httpHeaders;  // lower-case names
  std::string httpTarget;

  // A field's text: the exact name first, then regardless of case (clients differ in the
  // case of some names); "" when absent.
  std::string field(std::string_view name) const;
  // The exact name only, for keys that differ only in case.
  std::string exactField(std::string_view name) const;
};

// What a handler answers.
struct Answer {
  enum class Kind {
    Reply,          // an answer frame of the request's kind
    Ignore,         // nothing
    Close,          // close the connection without answering
    CloseMidFrame,  // write the first half of the answer frame, then close
    Raw,            // write raw as it is (garbage, a false length, a hand-made frame)
  };
  Kind kind = Kind::Reply;
  ns::Dictionary fields;
  std::optional<int> action;     // default: the request's
  bool echoReqno = true;
  bool addErrorNo = true;        // "ErrorNo" "0" when fields has none
  std::optional<Bytes> token;    // 2013 head token; in 2016 the field "IntactToServer"
  std::optional<FrameKind> frame;  // default: the request's kind
  Bytes raw;
  // When not empty, the answer waits while a test holds this name (Server::hold).
  std::string hold;
  std::vector<Answer> more;      // further frames written together with this one

  static Answer reply(ns::Dictionary fields) {
    Answer a;
    a.fields = std::move(fields);
    return a;
  }
  static Answer error(int errorNo, std::string message) {
    Answer a;
    a.fields.set("ErrorNo", std::to_string(errorNo));
    a.fields.set("ErrorMessage", std::move(message));
    return a;
  }
  static Answer ignore() { return of(Kind::Ignore); }
  static Answer close() { return of(Kind::Close); }
  static Answer closeMidFrame(ns::Dictionary fields = {}) {
    Answer a = reply(std::move(fields));
    a.kind = Kind::CloseMidFrame;
    return a;
  }
  static Answer rawBytes(Bytes bytes) {
    Answer a = of(Kind::Raw);
    a.raw = std::move(bytes);
    return a;
  }
  Answer heldBy(std::string name) && {
    hold = std::move(name);
    return std::move(*this);
  }

 private:
  static Answer of(Kind k) {
    Answer a;
    a.kind = k;
    return a;
  }
};

// The answer to a function the demo does not serve: the brokerage's own words, as a user
// reads them in an alert; the function number only in the error code's companion field.
inline Answer simNoService(const Request& req) {
  Answer a = Answer::error(-1, "该功能暂未开通,请稍后再试");
  a.fields.set("UnservedAction", std::to_string(req.action));
  return a;
}

using Handler = std::function<Answer(const Request&)>;

// The load-balancing answer (function 2). Lists are "&"-separated addresses; names likewise.
struct LoadBalancing {
  std::string server, serverName;  // "Server", "Server_Name": every channel
  // "ServerHQ", "ServerJY", "ServerZX", "ServerRZ", "ServerKH", "ServerHQL2", "SERVERHQSHL2",
  // "SERVERHQSZL2" -> addresses and names.
  std::map<std::string, std::pair<std::string, std::string>> lists;
  std::string serverMr;    // load-balancing servers
  std::string beginDate;   // the server's date, e.g. "20161208"
  std::string updateSign;  // above 0 announces an update
  std::string updateAddr;
  std::string updateMessage;  // the answer's "ErrorMessage"
  ns::Dictionary extra;
  int errorNo = 0;
  ns::Dictionary fields() const;
};

// The start-image description (function 44203).
struct StartImage {
  std::string imgUrl, relImgUrl, pauseTime, imgVersion, imgClick;
};

enum class ConnectionPolicy {
  Accept,
  Refuse,         // the port is closed: connects are refused
  CloseOnAccept,  // accepted, then closed at once
};

class Server {
 public:
  explicit Server(Options options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 and starts the server thread. False (see lastError) when it cannot.
  // After a stop, starts again on the same port (a server restart).
  bool start();
  // Closes every connection and joins the thread; safe to call twice.
  void stop();
  uint16_t port() const;
  // "127.0.0.1:port".
  std::string address() const;
  std::string lastError() const;

  // Scripted answers; they take precedence over the built-in functions.
  void onFunction(int action, Handler handler);
  void answer(int action, ns::Dictionary fields);
  // Once it returns no call of that handler is under way, so its owner may go.
  void removeFunction(int action);
  // Calls fn on the server thread with the number of each connection that closes (the peer
  // gone, closed here or at the stop); its number for removeClosingWatch, which, once it
  // returns, leaves no call under way.
  uint64_t watchClosing(std::function<void(uint64_t connection)> fn);
  void removeClosingWatch(uint64_t watch);
  // The actions with a handler installed (scripted or an answering object's), ascending.
  std::vector<int> installedFunctions() const;

  void setLoadBalancing(LoadBalancing lb);
  void setStartImage(StartImage image);
  void setFileFolder(std::string folder);
  // The stored watch lists of functions 55, 56 and 60.
  WatchLists& watchLists();
  // The start-up data of functions 28001, 44001, 41081, 117, 41323 and 32.
  HomeData& homeData();
  // The plain HTTP services on the same port: GET and HEAD requests go to these routes.
  HttpRoutes& httpRoutes();
  // Keeps back every answer given under that name (Answer::heldBy, HttpReply::hold) and the
  // replies of that HTTP path until the hold goes (SimHold.h); they then go out on their own
  // connections, in the order they were given.
  [[nodiscard]] Hold hold(std::string name);
  // Answers waiting on the name now (for a test that serves its main loop while it waits).
  size_t held(const std::string& name) const;
  bool waitForHeld(const std::string& name, size_t n, std::chrono::milliseconds limit) const;
  bool waitForSent(const std::string& name, size_t n, std::chrono::milliseconds limit) const;
  // A token the server gives with every answer (2013 head, 2016 "IntactToServer").
  void setSessionToken(std::optional<Bytes> token);

  // Behaviours for tests of failures.
  void setConnectionPolicy(ConnectionPolicy policy);
  // Closes a connection once this many answer bytes have been written on it (0: never).
  void setDropAfterBytes(size_t n);
  // Writes answers in pieces of this many bytes, one write each (0: whole).
  void setWriteChunk(size_t k);
  // Closes every open connection now.
  void closeConnections();
  // Writes an unsolicited frame on every open connection (kind of the connection's last frame).
  // With a request number the frame carries it (so the client routes it as an answer to that
  // request), and with a connection number it goes on that connection only.
  void push(int action, const Answer& answer, const std::string& reqno = "", uint64_t connection = 0);

  // The record.
  std::vector<Request> requests() const;
  std::vector<Request> requests(int action) const;
  size_t requestCount(int action = -1) const;  // -1: every request (probes included)
  size_t probeCount() const;
  size_t connectionCount() const;  // accepted so far
  size_t openConnections() const;
  std::vector<std::string> errors() const;
  // The SM4 session key agreed on that connection (function 16), if any.
  std::optional<Bytes> agreedKey(uint64_t connection) const;
  void clearRecord();
  // Whether requests are kept in the record (on at start), the HTTP routes' too. Off, for
  // long benchmark runs and the demo: requests are answered as before but neither kept nor
  // counted; the latest errors are still kept.
  void setRecording(bool on);
  // Waits until the condition holds or the limit passes; true when it holds.
  bool waitForRequests(size_t n, std::chrono::milliseconds limit, int action = -1) const;
  bool waitForConnections(size_t n, std::chrono::milliseconds limit) const;
  bool waitForOpenConnections(size_t n, std::chrono::milliseconds limit) const;
  bool waitForErrors(size_t n, std::chrono::milliseconds limit) const;
  bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The handlers an answering object installs, removed when it goes: the server thread may
// otherwise call into an object already destroyed. Declare it as the owner's last member.
class HandlerSet {
 public:
  explicit HandlerSet(Server& server) : server_(server) {}
  HandlerSet(const HandlerSet&) = delete;
  HandlerSet& operator=(const HandlerSet&) = delete;
  ~HandlerSet() {
    for (int a : actions_) server_.removeFunction(a);
  }
  void add(int action, Handler handler) {
    server_.onFunction(action, std::move(handler));
    actions_.push_back(action);
  }

 private:
  Server& server_;
  std::vector<int> actions_;
};

}  // namespace kvxsim
