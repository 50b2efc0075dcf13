/*
 * Runs an XMPP client connection: it opens the stream, moves to TLS, signs in, binds a resource
 * and carries stanzas both ways. Bytes go from socketDidReadData through the parser to
 * handleElement, which advances the state and reports to the listeners on their own queues.
 * Connection work runs on one serial queue; settings sit behind a mutex and the state is atomic,
 * so both can be read elsewhere. Callers set a JID, connect, wait for the connect report, then
 * authenticate. The modules at the end are listeners that reconnect a lost stream and answer
 * pings.
 */
#include "XMPPStream.h"

#include <cstdio>

#include "Reachability.h"
#include "dispatch/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace xmpp {
namespace {

constexpr const char* kNsStreams = "http://etherx.jabber.org/streams";
constexpr const char* kNsTLS = "urn:ietf:params:xml:ns:xmpp-tls";
constexpr const char* kNsSASL = "urn:ietf:params:xml:ns:xmpp-sasl";
constexpr const char* kNsBind = "urn:ietf:params:xml:ns:xmpp-bind";
constexpr const char* kNsSession = "urn:ietf:params:xml:ns:xmpp-session";
constexpr const char* kNsStanzas = "urn:ietf:params:xml:ns:xmpp-stanzas";
constexpr const char* kNsIqAuthFeature = "http://jabber.org/features/iq-auth";
constexpr const char* kNsIqAuth = "jabber:iq:auth";
constexpr const char* kNsRegisterFeature = "http://jabber.org/features/iq-register";
constexpr const char* kNsRegister = "jabber:iq:register";

// Drops the namespace prefix, so "stream:features" and "features" both give "features". The caller
// has to check the namespace separately.
std::string localName(const XMLElementRef& e) {
  const std::string& n = e->name();
  size_t c = n.find(':');
  return c == std::string::npos ? n : n.substr(c + 1);
}

// The probe is shared by all streams. It is copied out under this lock and run after the lock is
// released, so a slow probe does not hold up setReachabilityProbe.
std::mutex g_probeMu;
XMPPStream::ReachabilityProbe g_probe;

// An empty result means that no reachability object could be had for the host, which is different
// from a host known to be unreachable (false).
std::optional<bool> defaultProbe(const std::string& host) {
  auto r = net::Reachability::reachabilityWithHostName(host);
  if (!r) return std::nullopt;
  return r->currentReachabilityStatus() != net::NotReachable;
}

XMPPError streamError(int64_t code, std::string text) { return {kXMPPStreamErrorDomain, code, std::move(text)}; }

// A login over TLS with SASL goes Connecting, Opening, Negotiating, Opening, Connected, Auth,
// Binding, Connected. Connected thus occurs before and after the login, and the authenticated flag
// tells the two apart. A jabber:iq:auth login goes from Auth straight back to Connected, since its
// request already names the resource.
enum class State {
  Disconnected,
  Connecting,   // TCP
  Opening,      // header sent, waiting for features
  Negotiating,  // STARTTLS
  Connected,    // features known: authenticate, register, send
  Auth,
  Binding,
};

}  // namespace

void XMPPElementReceipt::onSent(std::function<void()> fn) {
  {
    // The flag is tested and the callback stored under the lock that signal() takes, so a callback
    // cannot slip in between the setting of the flag and the emptying of the list and then wait
    // for ever.
    std::lock_guard<std::mutex> l(mu_);
    if (!sent_.load()) {
      waiting_.push_back(std::move(fn));
      return;
    }
  }
  // Already sent: the callback runs at once on the caller's thread, with the lock released so that
  // it may use the receipt again.
  if (fn) fn();
}

void XMPPElementReceipt::signal() {
  std::vector<std::function<void()>> run;
  {
    std::lock_guard<std::mutex> l(mu_);
    sent_.store(true);
    // Taking the list out under the lock means each stored callback runs once, even if signal() is
    // called twice, and runs with the lock released.
    run.swap(waiting_);
  }
  for (auto& f : run)
    if (f) f();
}

// The working part of a stream, held by shared_ptr so that queued blocks can outlive the
// XMPPStream. It refers back to the stream weakly through owner; once the stream is gone, notify
// and notifyIQ do nothing.
struct XMPPStream::Impl : net::AsyncSocketDelegate, std::enable_shared_from_this<Impl> {
  // The raw pointer is just an identity to compare when adding and removing, and is not
  // dereferenced. Calls go through the weak pointer, so the stream does not keep its listeners
  // alive.
  struct Listener {
    std::weak_ptr<XMPPStreamDelegate> delegate;
    const XMPPStreamDelegate* raw;
    gcd::QueuePtr queue;
  };
  // What to do once a tagged write completes. The element is null when the listeners need not hear
  // of it, the receipt is null when nobody asked for one.
  struct PendingWrite {
    XMLElementRef element;
    std::shared_ptr<XMPPElementReceipt> receipt;
  };

  std::weak_ptr<XMPPStream> owner;
  gcd::QueuePtr queue;

  mutable std::mutex mu;  // listeners and settings, read from any thread
  std::vector<Listener> listeners;
  std::string host;
  uint16_t port = 5222;
  std::optional<XMPPJID> jid;
  XMPPSecurityPolicy policy;
  // In seconds; zero or less means no keep-alive timer.
  double keepAlive = 0;
  // In seconds. At zero or less a ping waits until the connection ends, and the keep-alive timer
  // sends whitespace instead of pings.
  double answerTimeout = 0;
  double closingTimeout = 5.0;
  std::string publicHost;
  // The latest features element. The server sends a fresh one after TLS and again after SASL, and
  // each replaces the one before.
  XMLElementRef featuresEl;
  std::string streamIdText;

  // These four are written on the stream queue and read from any thread by the public getters,
  // hence atomic.
  std::atomic<State> state{State::Disconnected};
  std::atomic<bool> authenticated{false};
  std::atomic<bool> secure{false};
  std::atomic<AuthMechanism> mechanism{AuthMechanism::None};

  // Below: the stream queue only.
  net::AsyncSocketPtr socket;
  std::unique_ptr<XMLStreamParser> parser;
  bool restartParser = false;
  bool closingSent = false;
  // The cause of the coming disconnect, set before the socket is closed and reported by
  // socketDidDisconnect. The first cause is kept.
  std::optional<XMPPError> disconnectError;
  // Delayed blocks remember this number and do nothing if it has moved on. It moves when a
  // connection attempt starts, when the stream becomes connected and when the connection is reset.
  uint64_t connectGeneration = 0;
  std::unique_ptr<ScramSha1Client> scram;
  // DIGEST-MD5 may bring two challenges: the first gets the computed response, the second carries
  // rspauth and gets an empty one. This tells them apart.
  bool digestAnswered = false;
  // The password of the attempt under way; authedPassword is the one that last succeeded, against
  // which a repeated login is compared.
  std::string authPassword;
  std::string authedPassword;
  // Ids of our own requests still waiting for an answer. Empty means none is out, and handleIQ
  // compares them with non-empty ids alone, so an empty one cannot match.
  std::string authId, bindId, sessionId, registerId;
  uint64_t idCounter = 0;
  // Starts at 1 because tag 0 marks a write whose completion interests nobody.
  int64_t nextTag = 1;
  std::map<int64_t, PendingWrite> pendingWrites;
  gcd::TimerSource keepAliveTimer;
  double lastWrite = 0;
  // Pings written and not yet answered, by id: what waits for each answer.
  std::map<std::string, std::vector<std::function<void(bool)>>> pings;

  // --- listeners ---------------------------------------------------------------------
  template <class F>
  void notify(F f) {
    // The list is copied so that the lock is not held while blocks are queued and a listener may
    // add or remove delegates from within its callback.
    std::vector<Listener> snapshot;
    {
      std::lock_guard<std::mutex> l(mu);
      snapshot = listeners;
    }
    // The queued blocks hold this strong reference, so the stream lives at least until its
    // listeners have been told.
    auto self = owner.lock();
    if (!self) return;
    // f runs later, on the listener's queue and perhaps on several queues at once, so it must
    // capture by value. A listener freed in the meantime is skipped.
    for (const auto& li : snapshot)
      gcd::async(li.queue, [d = li.delegate, self, f] {
        if (auto dd = d.lock()) f(*dd, self);
      });
  }

  // Every listener sees the iq; the last to finish answers one that nobody claimed.
  void notifyIQ(const XMLElementRef& iq) {
    std::vector<Listener> snapshot;
    {
      std::lock_guard<std::mutex> l(mu);
      snapshot = listeners;
    }
    auto self = owner.lock();
    if (!self) return;
    std::string type = iq->attributeStringValue("type").value_or("");
    // A get or set must be answered; a result or error must not be, or two sides could answer each
    // other without end.
    bool request = type == "get" || type == "set";
    // Shared by the blocks of one iq, which run on different queues, hence the atomics.
    struct Tally {
      std::atomic<size_t> left;
      std::atomic<bool> handled{false};
    };
    auto tally = std::make_shared<Tally>();
    tally->left = snapshot.size();
    std::weak_ptr<Impl> weak = shared_from_this();
    auto finish = [weak, tally, iq, request] {
      // fetch_sub returns the value before the subtraction: with three listeners the calls see 3,
      // 2 and 1, and the one that sees 1 is the last. handled is set before finish() is called, so
      // the last one sees every claim.
      if (tally->left.fetch_sub(1) != 1) return;
      if (!request || tally->handled.load()) return;
      // finish() runs on a listener's queue, but the socket belongs to the stream queue, so the
      // answer is written from there.
      if (auto me = weak.lock())
        gcd::async(me->queue, [weak, iq] {
          if (auto m = weak.lock()) m->writeStanza(errorResultFor(iq, "service-unavailable"), nullptr, false);
        });
    };
    if (snapshot.empty()) {
      // One made-up listener makes the single finish() below the last one. With left at 0 the test
      // would fail and the request would go unanswered.
      tally->left = 1;
      finish();
      return;
    }
    for (const auto& li : snapshot)
      gcd::async(li.queue, [d = li.delegate, self, iq, tally, finish] {
        if (auto dd = d.lock())
          if (dd->xmppStreamDidReceiveIQ(self, iq)) tally->handled = true;
        // Must run for a freed listener too, otherwise the count would not reach its end and an
        // unclaimed request would get no answer.
        finish();
      });
  }

  // The counter is not reset between connections, so a late answer's id cannot match a request of
  // a later connection.
  std::string newId(const char* prefix) { return std::string(prefix) + std::to_string(++idCounter); }

  // The JID's domain goes before the configured host: the stream header, the TLS peer name and the
  // digest name the service the account belongs to, even when the socket connects to a machine of
  // another name.
  std::string domain() const {
    std::lock_guard<std::mutex> l(mu);
    return jid ? jid->domain() : host;
  }

  // --- writing -------------------------------------------------------------------------
  void writeRaw(const std::string& text, int64_t tag = 0) {
    if (!socket) return;
    // The keep-alive timer measures silence from here, so any write counts, not just stanzas.
    lastWrite = gcd::monotonicNow();
    socket->writeData(net::Bytes(text.begin(), text.end()), -1, tag);
  }

  // A stanza write whose completion is reported to the listeners (report) and/or a receipt.
  void writeStanza(const XMLElementRef& el, std::shared_ptr<XMPPElementReceipt> receipt, bool report) {
    if (!socket) return;
    int64_t tag = 0;
    if (report || receipt) {
      tag = nextTag++;
      // Registered before the write, so that the completion finds its entry. The element is kept
      // only when the listeners are to be told.
      pendingWrites[tag] = {report ? el : nullptr, std::move(receipt)};
    }
    writeRaw(el->XMLString(), tag);
  }

  // Tells the listeners by stanza kind that the element was refused because of the stream's state.
  // An element that is no iq, message or presence is dropped without a report.
  void reportNotSent(const XMLElementRef& el) {
    XMPPError err{kXMPPStreamErrorDomain, XMPPStreamInvalidState, ""};
    if (isIQ(el))
      notify([el, err](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidFailToSendIQ(s, el, err); });
    else if (isMessage(el))
      notify([el, err](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidFailToSendMessage(s, el, err); });
    else if (isPresence(el))
      notify([el, err](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidFailToSendPresence(s, el, err); });
  }

  // newParser false: called from inside the parser's own callback, which must not free
  // it; the caller replaces it once parseData has returned (restartParser).
  void openStream(bool newParser = true) {
    if (newParser) parser = makeParser();
    std::string to = XMLEscape(domain(), true);
    // The stream element is left open on purpose: it spans the whole connection and is closed by
    // disconnectAfterSending.
    writeRaw("<?xml version='1.0'?><stream:stream to='" + to +
             "' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
  }

  // The callbacks hold Impl weakly because Impl owns the parser; strong references would form a
  // cycle and neither would be freed.
  std::unique_ptr<XMLStreamParser> makeParser() {
    std::weak_ptr<Impl> weak = shared_from_this();
    XMLStreamParser::Delegate d;
    d.onStreamStart = [weak](const XMLElementRef& root) {
      if (auto m = weak.lock()) {
        // Locked because streamId() reads it from other threads. A restarted stream brings a new
        // id, and the legacy digest needs the current one.
        std::lock_guard<std::mutex> l(m->mu);
        m->streamIdText = root->attributeStringValue("id").value_or("");
      }
    };
    d.onElement = [weak](const XMLElementRef& e) {
      if (auto m = weak.lock()) m->handleElement(e);
    };
    d.onStreamEnd = [weak] {
      if (auto m = weak.lock()) m->serverEndedStream();
    };
    d.onError = [weak](const std::string& why) {
      if (auto m = weak.lock()) m->closeWithError(streamError(XMPPStreamInvalidParameter, "XML error: " + why));
    };
    return std::make_unique<XMLStreamParser>(std::move(d));
  }

  // Records the cause and closes the socket; the listeners learn of it from socketDidDisconnect. A
  // later error does not replace the first, which is usually the real reason.
  void closeWithError(XMPPError err) {
    if (!disconnectError) disconnectError = std::move(err);
    if (socket) socket->disconnect();
  }

  void serverEndedStream() {
    // After our own closing tag the server's end of stream is the expected reply and no error.
    // Otherwise it is reported as a close by the peer.
    if (!closingSent && !disconnectError)
      disconnectError = XMPPError{net::kAsyncSocketErrorDomain, net::kAsyncSocketClosedError, "Socket closed by remote peer"};
    if (socket) socket->disconnect();
  }

  // --- incoming ------------------------------------------------------------------------
  void handleElement(const XMLElementRef& e) {
    // Stream-level elements are picked by namespace first, stanzas by local name after that. An
    // element that fits neither is ignored.
    const std::string name = localName(e);
    const std::string ns = e->xmlns();
    if (ns == kNsStreams && name == "features") return handleFeatures(e);
    if (ns == kNsStreams && name == "error") {
      notify([e](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidReceiveError(s, e); });
      return;
    }
    if (ns == kNsTLS) {
      // The handshake starts only in reply to our own request. On success the socket calls
      // socketDidSecure, which opens the stream anew; anything else in this namespace ends the
      // connection.
      if (name == "proceed" && state == State::Negotiating) {
        net::TlsSettings tls;
        tls.peerName = domain();
        std::vector<std::string> files;
        {
          // Only the copying is done under the lock; the certificate files are read after it is
          // released, so that slow storage does not block the getters.
          std::lock_guard<std::mutex> l(mu);
          tls.anchorCertificates = policy.anchorCertificates;
          files = policy.anchorFiles;
        }
        for (const auto& path : files) {
          if (auto bytes = ns::FileManager::contentsAtPath(path))
            tls.anchorCertificates.emplace_back(bytes->begin(), bytes->end());
          else
            ns::logLine("xmpp: the CA certificate " + path +
                        " cannot be read; the server's certificate is checked without it");
        }
        socket->startTLS(std::move(tls));
      } else {
        closeWithError(XMPPError{net::kTlsErrorDomain, net::kTlsHandshakeFailed, "STARTTLS refused by the server"});
      }
      return;
    }
    if (ns == kNsSASL) return handleSASL(name, e);
    if (name == "iq") return handleIQ(e);
    if (name == "message") {
      notify([e](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidReceiveMessage(s, e); });
      return;
    }
    if (name == "presence") {
      notify([e](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidReceivePresence(s, e); });
      return;
    }
  }

  // Runs once for each stream header answered: before TLS, after TLS and after SASL. On a server
  // with STARTTLS the first call asks for TLS, the second reports the stream connected and the
  // third requests the resource.
  void handleFeatures(const XMLElementRef& f) {
    {
      std::lock_guard<std::mutex> l(mu);
      featuresEl = f;
    }
    bool requireTLS;
    {
      std::lock_guard<std::mutex> l(mu);
      requireTLS = policy.requireTLS;
    }
    // STARTTLS is taken whenever it is offered, whatever the policy says. The secure flag keeps
    // the features of the encrypted stream from asking again.
    if (!secure && f->elementForName("starttls", kNsTLS)) {
      state = State::Negotiating;
      writeRaw("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
      return;
    }
    // Checked before becomeConnected, so with requireTLS no caller gets to authenticate on a plain
    // connection.
    if (!secure && requireTLS) {
      closeWithError(streamError(XMPPStreamTLSRequired, "The server offers no STARTTLS and the policy requires TLS"));
      return;
    }
    // Set on SASL success, so these are the features that follow the login. The answer is
    // recognised by bindId in handleIQ.
    if (state == State::Binding) {
      bindId = newId("bind_");
      auto iq = makeIQ("set", bindId);
      auto bind = XMLElement::elementWithName("bind", kNsBind);
      bind->addChild(XMLElement::elementWithName("resource", "", resource()));
      iq->addChild(bind);
      writeStanza(iq, nullptr, false);
      return;
    }
    becomeConnected();
  }

  // The resource to ask for, "mobile" when the JID has none. The server may assign another, which
  // arrives with the bind result.
  std::string resource() const {
    std::lock_guard<std::mutex> l(mu);
    return jid && !jid->resource().empty() ? jid->resource() : std::string("mobile");
  }

  void becomeConnected() {
    state = State::Connected;
    ++connectGeneration;  // ends the connect time-out
    startKeepAlive();
    notify([](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidConnect(s); });
  }

  // The common end of the login routes: the bind, session or jabber:iq:auth result, or a repeated
  // login with the same password. The password is remembered for the next such repeat.
  void authSucceeded() {
    state = State::Connected;
    authenticated = true;
    authedPassword = authPassword;
    notify([](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidAuthenticate(s); });
  }

  // Returns to Connected and leaves the connection open, so the caller can try another password.
  // authenticated is not touched: a wrong password on a signed-in stream does not sign it out.
  void authFailed(const XMLElementRef& why) {
    state = State::Connected;
    scram.reset();
    notify([why](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidNotAuthenticate(s, why); });
  }

  void handleSASL(const std::string& name, const XMLElementRef& e) {
    // Anything outside a running attempt is ignored, such as the failure with which a server
    // acknowledges our abort.
    if (state != State::Auth) return;
    if (name == "challenge") {
      auto data = base64Decode(e->stringValue());
      std::optional<std::string> answer;
      if (data && mechanism == AuthMechanism::ScramSha1 && scram) {
        answer = scram->clientFinalMessage(*data);
      } else if (data && mechanism == AuthMechanism::DigestMD5) {
        if (!digestAnswered) {
          std::string user;
          {
            std::lock_guard<std::mutex> l(mu);
            user = jid ? jid->user() : "";
          }
          answer = digestMD5Response(*data, user, authPassword, domain());
          digestAnswered = true;
        } else if (data->find("rspauth=") != std::string::npos) {
          // Empty but present, which is not the same as no answer: it sends an empty response
          // element and lets the server finish with success.
          answer = std::string();
        }
      }
      // No answer means the base64 could not be read, the client object refused the challenge, or
      // the challenge does not fit the chosen mechanism.
      if (!answer) {
        writeRaw("<abort xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        authFailed(e);
        return;
      }
      writeRaw("<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + base64Encode(*answer) + "</response>");
      return;
    }
    if (name == "success") {
      if (mechanism == AuthMechanism::ScramSha1) {
        auto data = base64Decode(e->stringValue());
        if (!scram || !data || !scram->verifyServerFinal(*data)) {
          // The server could not prove it knows the password: not the server we meant.
          closeWithError(streamError(XMPPStreamInvalidParameter, "SCRAM server signature mismatch"));
          authFailed(e);
          return;
        }
      }
      scram.reset();
      // After success the stream starts again on the same connection, and Binding makes
      // handleFeatures treat the next features as those after the login. We are inside the
      // parser's callback here, so the parser is merely marked for replacement.
      state = State::Binding;
      openStream(false);
      restartParser = true;
      return;
    }
    if (name == "failure") authFailed(e);
  }

  void handleIQ(const XMLElementRef& iq) {
    std::string id = iq->attributeStringValue("id").value_or("");
    std::string type = iq->attributeStringValue("type").value_or("");
    bool answer = type == "result" || type == "error";
    // Answers to our own requests are taken out here and are not shown to the listeners as iqs.
    // The rest, including answers to iqs that the listeners sent, goes to notifyIQ.
    if (answer && !id.empty()) {
      if (auto it = pings.find(id); it != pings.end()) {
        // Any answer, an error too: the server read everything written before the ping.
        auto waiting = std::move(it->second);
        // Erased before the callbacks run, because a callback may send another ping and change the
        // map.
        pings.erase(it);
        for (auto& done : waiting)
          if (done) done(true);
        return;
      }
      if (id == bindId) {
        bindId.clear();
        if (type == "error") return authFailed(iq);
        // The server decides the full JID, so its version replaces ours. If it is missing or
        // cannot be parsed, the old one stays.
        if (auto b = iq->elementForName("bind", kNsBind))
          if (auto j = b->elementForName("jid"))
            if (auto parsed = XMPPJID::jidWithString(j->stringValue())) {
              std::lock_guard<std::mutex> l(mu);
              jid = parsed;
            }
        XMLElementRef f;
        {
          std::lock_guard<std::mutex> l(mu);
          f = featuresEl;
        }
        // The extra session request is made only when the server offers it without marking it
        // optional. Otherwise the login is complete with the bind result.
        auto session = f ? f->elementForName("session", kNsSession) : nullptr;
        if (session && !session->elementForName("optional")) {
          sessionId = newId("sess_");
          auto s = makeIQ("set", sessionId);
          s->addChild(XMLElement::elementWithName("session", kNsSession));
          writeStanza(s, nullptr, false);
          return;
        }
        return authSucceeded();
      }
      if (id == sessionId) {
        sessionId.clear();
        return type == "error" ? authFailed(iq) : authSucceeded();
      }
      if (id == authId) {
        authId.clear();
        return type == "error" ? authFailed(iq) : authSucceeded();
      }
      if (id == registerId) {
        registerId.clear();
        if (type == "result")
          notify([](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidRegister(s); });
        else
          notify([iq](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamDidNotRegister(s, iq); });
        return;
      }
    }
    notifyIQ(iq);
  }

  // --- keep-alive ----------------------------------------------------------------------
  void startKeepAlive() {
    keepAliveTimer.cancel();
    double interval;
    {
      std::lock_guard<std::mutex> l(mu);
      interval = keepAlive;
    }
    if (interval <= 0) return;
    std::weak_ptr<Impl> weak = shared_from_this();
    keepAliveTimer = gcd::TimerSource(queue, gcd::seconds(interval), gcd::seconds(interval), [weak, interval] {
      auto m = weak.lock();
      if (!m || m->state == State::Disconnected || m->state == State::Connecting) return;
      // A half-open connection or a stalled server takes whitespace without a word: once
      // signed in, a ping the server must answer tells it (unless one is out already).
      if (m->authenticated && m->answerDeadline() > 0) {
        if (m->pings.empty()) m->ping(nullptr);
        return;
      }
      // Whitespace between stanzas is legal and keeps the connection from looking idle. With an
      // interval of 60, a write 50 seconds ago is recent enough and one 54 or more seconds ago
      // brings a space; the margin allows for a timer that fires a little early.
      if (gcd::monotonicNow() - m->lastWrite >= interval * 0.9) m->writeRaw(" ");
    });
  }

  double answerDeadline() const {
    std::lock_guard<std::mutex> l(mu);
    return answerTimeout;
  }

  // Writes a ping to the server; done(true) on its answer, done(false) when the connection
  // ends first. Unanswered within the answer time-out, it ends the connection.
  void ping(std::function<void(bool)> done) {
    if (!socket || !authenticated || closingSent) {
      if (done) done(false);
      return;
    }
    const std::string id = newId("ping_");
    // Stored even when done is null, because the entry itself marks the ping as out, both for the
    // time-out below and for the keep-alive timer.
    pings[id].push_back(std::move(done));
    auto iq = makeIQ("get", id, domain());
    iq->addChild(XMLElement::elementWithName("ping", "urn:xmpp:ping"));
    writeStanza(iq, nullptr, false);
    const double limit = answerDeadline();
    if (limit <= 0) return;
    std::weak_ptr<Impl> weak = shared_from_this();
    // Does nothing if the answer has come, since the id is then gone from the map, or if that
    // connection has ended.
    gcd::after(gcd::seconds(limit), queue, [weak, id, generation = connectGeneration] {
      auto m = weak.lock();
      if (!m || m->connectGeneration != generation || !m->pings.count(id)) return;
      m->closeWithError(XMPPError{net::kAsyncSocketErrorDomain, net::kAsyncSocketReadTimeoutError,
                                  "The server did not answer a ping"});
    });
  }

  // --- socket delegate (stream queue) -------------------------------------------------
  void socketDidConnectToHost(const net::AsyncSocketPtr& s, const std::string&, uint16_t) override {
    // A callback from a socket that has since been dropped or replaced must not touch the present
    // connection. The other socket callbacks begin with the same test.
    if (s != socket) return;
    state = State::Opening;
    notify([](XMPPStreamDelegate& d, const XMPPStreamPtr& st) { d.xmppStreamSocketDidConnect(st); });
    openStream();
    // Starts the chain of reads; socketDidReadData asks for the next one after each block. The -1
    // means no time limit.
    socket->readDataWithTimeout(-1, 0);
  }

  void socketDidReadData(const net::AsyncSocketPtr& s, const net::Bytes& data, int64_t) override {
    if (s != socket || !parser) return;
    parser->parseData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    // parseData has returned, so the old parser may be freed. The new one starts clean for the
    // stream header that follows SASL success.
    if (restartParser) {
      restartParser = false;
      parser = makeParser();
    }
    // Parsing may have closed the connection, so this is asked anew before the next read.
    if (socket && socket->isConnected()) socket->readDataWithTimeout(-1, 0);
  }

  void socketDidWriteData(const net::AsyncSocketPtr& s, int64_t tag) override {
    if (s != socket || tag == 0) return;
    auto it = pendingWrites.find(tag);
    if (it == pendingWrites.end()) return;
    // Taken out of the map first, so that a receipt callback which sends something finds the map
    // in order.
    PendingWrite w = std::move(it->second);
    pendingWrites.erase(it);
    // Receipt callbacks run right here on the stream queue, unlike listener calls, which are
    // queued. A slow one holds up the stream.
    if (w.receipt) w.receipt->signal();
    if (auto el = w.element) {
      if (isIQ(el))
        notify([el](XMPPStreamDelegate& d, const XMPPStreamPtr& st) { d.xmppStreamDidSendIQ(st, el); });
      else if (isMessage(el))
        notify([el](XMPPStreamDelegate& d, const XMPPStreamPtr& st) { d.xmppStreamDidSendMessage(st, el); });
      else if (isPresence(el))
        notify([el](XMPPStreamDelegate& d, const XMPPStreamPtr& st) { d.xmppStreamDidSendPresence(st, el); });
    }
  }

  void socketDidSecure(const net::AsyncSocketPtr& s) override {
    if (s != socket) return;
    // Set before the stream is reopened, because handleFeatures uses it to decide whether TLS is
    // still to be negotiated.
    secure = true;
    notify([](XMPPStreamDelegate& d, const XMPPStreamPtr& st) { d.xmppStreamDidSecure(st); });
    state = State::Opening;
    // The stream starts over after TLS. This is not called from within the parser, so the parser
    // can be replaced at once.
    openStream();
  }

  void socketDidDisconnect(const net::AsyncSocketPtr& s, const std::optional<net::SocketError>& err) override {
    if (s != socket) return;
    // Our own recorded cause explains more than the socket's error and goes first. It must be
    // copied here, as resetConnection clears it.
    std::optional<XMPPError> reported = disconnectError ? disconnectError : err;
    // A disconnect the caller asked for is reported without an error, unless a cause of our own
    // was recorded.
    if (auto o = owner.lock(); o && o->wasToldToDisconnect() && !disconnectError) reported.reset();
    // Reset before the report, so that a listener finds the stream disconnected and can connect
    // again from its callback.
    resetConnection();
    notify([reported](XMPPStreamDelegate& d, const XMPPStreamPtr& st) { d.xmppStreamDidDisconnect(st, reported); });
  }

  void resetConnection() {
    // Pings of this connection are never answered now.
    for (auto& [id, waiting] : std::exchange(pings, {}))
      for (auto& done : waiting)
        if (done) done(false);
    // Only what belongs to one connection is cleared. The JID, host, policy, time-outs and
    // listeners stay, so the same stream can connect again.
    socket.reset();
    parser.reset();
    restartParser = false;
    closingSent = false;
    disconnectError.reset();
    ++connectGeneration;
    scram.reset();
    pendingWrites.clear();
    keepAliveTimer.cancel();
    bindId.clear();
    sessionId.clear();
    authId.clear();
    registerId.clear();
    state = State::Disconnected;
    authenticated = false;
    secure = false;
  }
};

// --- XMPPStream ------------------------------------------------------------------------

XMPPStreamPtr XMPPStream::create() {
  XMPPStreamPtr s(new XMPPStream());
  // The back reference can be set only now, when a shared_ptr to the stream exists. Without it no
  // listener would be called.
  s->impl_->owner = s;
  return s;
}

XMPPStream::XMPPStream() : impl_(std::make_shared<Impl>()), queue_(gcd::createSerialQueue("xmpp.xmppQueue")) {
  impl_->queue = queue_;
}

// The socket and the timer belong to the stream queue, so they are closed there, with the block
// keeping Impl alive. It is queued rather than waited for, because the last reference may be
// dropped on that very queue.
XMPPStream::~XMPPStream() {
  auto impl = impl_;
  gcd::async(queue_, [impl] {
    if (impl->socket) impl->socket->disconnect();
    impl->keepAliveTimer.cancel();
  });
}

void XMPPStream::addDelegate(const std::shared_ptr<XMPPStreamDelegate>& d, gcd::QueuePtr queue) {
  if (!d || !queue) return;
  std::lock_guard<std::mutex> l(impl_->mu);
  // Freed listeners go first: a new object may have the address of a dead one and would otherwise
  // be taken for already added.
  std::erase_if(impl_->listeners, [](const Impl::Listener& li) { return li.delegate.expired(); });
  for (const auto& li : impl_->listeners)
    if (li.raw == d.get() && li.queue == queue) return;
  impl_->listeners.push_back({d, d.get(), std::move(queue)});
}

// Removes one pairing of listener and queue; the other form removes the listener from all its
// queues. Calls queued before the removal can still arrive while the listener lives.
void XMPPStream::removeDelegate(const XMPPStreamDelegate* d, const gcd::QueuePtr& queue) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::erase_if(impl_->listeners, [&](const Impl::Listener& li) { return li.raw == d && li.queue == queue; });
}

void XMPPStream::removeDelegate(const XMPPStreamDelegate* d) {
  std::lock_guard<std::mutex> l(impl_->mu);
  std::erase_if(impl_->listeners, [&](const Impl::Listener& li) { return li.raw == d; });
}

size_t XMPPStream::delegateCount() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  size_t n = 0;
  for (const auto& li : impl_->listeners) n += li.delegate.expired() ? 0 : 1;
  return n;
}

void XMPPStream::setHostName(std::string host) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->host = std::move(host);
}
std::string XMPPStream::hostName() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->host;
}
void XMPPStream::setHostPort(uint16_t port) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->port = port;
}
uint16_t XMPPStream::hostPort() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->port;
}
void XMPPStream::setMyJID(std::optional<XMPPJID> jid) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->jid = std::move(jid);
}
std::optional<XMPPJID> XMPPStream::myJID() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->jid;
}
void XMPPStream::setSecurityPolicy(XMPPSecurityPolicy policy) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->policy = std::move(policy);
}
XMPPSecurityPolicy XMPPStream::securityPolicy() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->policy;
}
// Read when the stream becomes connected, so a change takes effect with the next connection.
void XMPPStream::setKeepAliveInterval(double seconds) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->keepAlive = seconds;
}
double XMPPStream::keepAliveInterval() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->keepAlive;
}
// Read for each ping and at each keep-alive tick, so a change also applies to a running
// connection.
void XMPPStream::setAnswerTimeout(double seconds) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->answerTimeout = seconds;
}
double XMPPStream::answerTimeout() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->answerTimeout;
}
void XMPPStream::pingServer(std::function<void(bool answered)> done) {
  auto impl = impl_;
  gcd::async(queue_, [impl, done = std::move(done)]() mutable { impl->ping(std::move(done)); });
}
void XMPPStream::setClosingTimeout(double seconds) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->closingTimeout = seconds;
}
double XMPPStream::closingTimeout() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->closingTimeout;
}
// Affects just the reachability check in connectedToNetWork; the socket still connects to hostName
// or the JID's domain.
void XMPPStream::setPublicHostName(std::string host) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->publicHost = std::move(host);
}
std::string XMPPStream::streamId() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->streamIdText;
}
XMLElementRef XMPPStream::features() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->featuresEl;
}
AuthMechanism XMPPStream::lastAuthMechanism() const { return impl_->mechanism.load(); }

bool XMPPStream::isDisconnected() const { return impl_->state == State::Disconnected; }
// Covers everything up to the first usable features, TLS included, not just the TCP connection.
bool XMPPStream::isConnecting() const {
  State s = impl_->state;
  return s == State::Connecting || s == State::Opening || s == State::Negotiating;
}
bool XMPPStream::isConnected() const { return impl_->state == State::Connected; }
bool XMPPStream::isAuthenticating() const {
  State s = impl_->state;
  return s == State::Auth || s == State::Binding;
}
bool XMPPStream::isAuthenticated() const { return impl_->authenticated; }
bool XMPPStream::isSecure() const { return impl_->secure; }

// True means that the attempt has started, not that it succeeded; the outcome reaches the
// listeners later. False leaves the stream disconnected, or as it was if it was already in use.
bool XMPPStream::connectWithTimeout(double seconds, XMPPError* err) {
  bool ok = false;
  gcd::sync(queue_, [&] {
    auto& m = *impl_;
    if (m.state != State::Disconnected) {
      if (err) *err = streamError(XMPPStreamInvalidState, "Attempting to connect while already connected or connecting.");
      return;
    }
    std::string host;
    uint16_t port;
    {
      std::lock_guard<std::mutex> l(m.mu);
      if (!m.jid) {
        if (err) *err = streamError(XMPPStreamInvalidProperty, "You must set myJID before calling connect.");
        return;
      }
      // The JID's domain stands in for an empty host, and 5222 for port 0.
      host = m.host.empty() ? m.jid->domain() : m.host;
      port = m.port ? m.port : 5222;
    }
    // Cleared for the new connection, so that losing it later counts as a loss and not as the
    // earlier requested disconnect.
    toldToDisconnect_ = false;
    m.notify([](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamWillConnect(s); });
    m.socket = net::AsyncSocket::create(impl_, queue_);
    m.state = State::Connecting;
    net::SocketError se;
    if (!m.socket->connectToHost(host, port, 0, &se)) {
      m.socket.reset();
      m.state = State::Disconnected;
      if (err) *err = se;
      return;
    }
    // becomeConnected moves the number on, so the limit covers TCP, TLS and the first features
    // together. With a limit of 10 seconds and features after 3, the block finds another number
    // and returns.
    uint64_t gen = ++m.connectGeneration;
    if (seconds > 0) {
      std::weak_ptr<Impl> weak = impl_;
      gcd::after(gcd::seconds(seconds), queue_, [weak, gen] {
        auto me = weak.lock();
        if (!me || me->connectGeneration != gen || me->state == State::Disconnected) return;
        me->notify([](XMPPStreamDelegate& d, const XMPPStreamPtr& s) { d.xmppStreamConnectDidTimeout(s); });
        if (me->socket) me->socket->disconnect();
      });
    }
    ok = true;
  });
  return ok;
}

void XMPPStream::disconnect() {
  // Set at once and not in the block, so that a connection lost in the meantime is already treated
  // as ended on request.
  toldToDisconnect_ = true;
  auto impl = impl_;
  gcd::async(queue_, [impl] {
    if (impl->socket) impl->socket->disconnect();
  });
}

void XMPPStream::disconnectAfterSending() {
  toldToDisconnect_ = true;
  auto impl = impl_;
  gcd::async(queue_, [impl] {
    if (!impl->socket || impl->closingSent) return;
    if (impl->state == State::Connecting) {
      // No stream opened yet: there is no closing tag to wait for.
      impl->socket->disconnect();
      return;
    }
    // From here on sendElement and ping refuse new work, a second call returns early, and the
    // server's end of stream is taken as normal.
    impl->closingSent = true;
    impl->keepAliveTimer.cancel();
    impl->writeRaw("</stream:stream>");
    // The server may have routed stanzas here before it read the closing tag: they are
    // read and handed to the listeners until it ends its stream or the socket. A server
    // that does neither is cut off after the closing time-out.
    double limit;
    {
      std::lock_guard<std::mutex> l(impl->mu);
      limit = impl->closingTimeout;
    }
    std::weak_ptr<Impl> weak = impl;
    // Remembers which socket is being closed. If the stream has connected again by the time the
    // limit runs out, the sockets differ and the new connection is left alone.
    std::weak_ptr<net::AsyncSocket> closing = impl->socket;
    gcd::after(gcd::seconds(limit), impl->queue, [weak, closing] {
      auto me = weak.lock();
      if (me && me->socket && me->socket == closing.lock()) me->socket->disconnect();
    });
  });
}

// Ends the connection as a network failure would: a cause is recorded and the told-to-disconnect
// flag stays unset, so XMPPReconnect reacts to it.
void XMPPStream::dropConnectionForTesting() {
  auto impl = impl_;
  gcd::async(queue_, [impl] {
    impl->closeWithError(XMPPError{net::kPosixErrorDomain, 57, "Socket is not connected"});
  });
}

// True means that the attempt was started; success or failure comes through the listeners. On
// false nothing has been written and the state is unchanged, so the caller may try again.
bool XMPPStream::authenticateWithPassword(const std::string& password, const std::optional<std::string>& loginType,
                                          XMPPError* err) {
  bool ok = false;
  const std::string pw = password;
  gcd::sync(queue_, [&] {
    auto& m = *impl_;
    if (m.state != State::Connected) {
      if (err) *err = streamError(XMPPStreamInvalidState, "Please wait until the stream is connected.");
      return;
    }
    std::optional<XMPPJID> jid;
    XMLElementRef f;
    AuthPolicy policy;
    {
      std::lock_guard<std::mutex> l(m.mu);
      jid = m.jid;
      f = m.featuresEl;
      policy.allowPasswordInClear = m.policy.allowPasswordInClear;
    }
    if (!jid) {
      if (err) *err = streamError(XMPPStreamInvalidProperty, "You must set myJID before calling authenticate:error:.");
      return;
    }
    if (m.authenticated) {
      // One stream authenticates once; asking again with the same password confirms it.
      m.authPassword = pw;
      if (pw == m.authedPassword)
        m.authSucceeded();
      else
        m.authFailed(XMLElement::elementWithName("failure", kNsSASL));
      ok = true;
      return;
    }
    policy.secure = m.secure;
    AuthOffer offer;
    if (f) {
      if (auto mechs = f->elementForName("mechanisms", kNsSASL))
        for (const auto& c : mechs->elementsForName("mechanism")) offer.saslMechanisms.push_back(c->stringValue());
      if (auto legacy = f->elementForName("auth", kNsIqAuthFeature)) {
        // A bare feature offers both forms; a server may list the ones it takes.
        bool listed = !legacy->children().empty();
        // An empty feature gives true for both. One with just a password child gives legacyDigest
        // false and legacyPassword true.
        offer.legacyDigest = !listed || legacy->elementForName("digest");
        offer.legacyPassword = !listed || legacy->elementForName("password");
      }
    }
    // Only mechanisms that the server offers and the policy allows are considered, and secure is
    // part of that policy: PLAIN may be acceptable after TLS and refused before it.
    AuthMechanism mech = chooseAuthMechanism(offer, policy);
    if (mech == AuthMechanism::None) {
      if (err) *err = streamError(XMPPStreamUnsupportedAction, "No suitable authentication method found");
      return;
    }
    m.mechanism = mech;
    m.authPassword = pw;
    m.digestAnswered = false;
    m.state = State::Auth;
    const std::string user = jid->user();
    switch (mech) {
      case AuthMechanism::ScramSha1:
        // Kept until the end of the attempt: the challenge and the final signature check both need
        // what it remembers of the first message.
        m.scram = std::make_unique<ScramSha1Client>(user, pw);
        m.writeRaw("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='SCRAM-SHA-1'>" +
                   base64Encode(m.scram->clientFirstMessage()) + "</auth>");
        break;
      case AuthMechanism::Plain:
        m.writeRaw("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
                   base64Encode(plainPayload(user, pw, loginType)) + "</auth>");
        break;
      case AuthMechanism::DigestMD5:
        // No first message goes along, because in DIGEST-MD5 the server speaks first.
        m.writeRaw("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='DIGEST-MD5'/>");
        break;
      case AuthMechanism::LegacyDigest:
      case AuthMechanism::LegacyPlain: {
        // Stored before the request is written, so that handleIQ recognises the answer. This route
        // binds the resource in the same request.
        m.authId = m.newId("auth_");
        auto iq = makeIQ("set", m.authId);
        auto q = XMLElement::elementWithName("query", kNsIqAuth);
        q->addChild(XMLElement::elementWithName("username", "", user));
        if (mech == AuthMechanism::LegacyDigest) {
          std::string sid;
          {
            std::lock_guard<std::mutex> l(m.mu);
            sid = m.streamIdText;
          }
          // The digest mixes in the id of the current stream, so it differs from connection to
          // connection.
          q->addChild(XMLElement::elementWithName("digest", "", legacyAuthDigest(sid, pw)));
        } else {
          q->addChild(XMLElement::elementWithName("password", "", pw));
        }
        q->addChild(XMLElement::elementWithName("resource", "", jid->resource().empty() ? "mobile" : jid->resource()));
        iq->addChild(q);
        m.writeStanza(iq, nullptr, false);
        break;
      }
      case AuthMechanism::None: break;
    }
    ok = true;
  });
  return ok;
}

bool XMPPStream::supportsInBandRegistration() const {
  auto f = features();
  return f && f->elementForName("register", kNsRegisterFeature);
}

// Registration does not change the state: the stream stays Connected, and the answer, matched by
// registerId, is reported as registered or not. The JID supplies the user name.
bool XMPPStream::registerWithPassword(const std::string& password, XMPPError* err) {
  bool ok = false;
  gcd::sync(queue_, [&] {
    auto& m = *impl_;
    if (m.state != State::Connected) {
      if (err) *err = streamError(XMPPStreamInvalidState, "Please wait until the stream is connected.");
      return;
    }
    // myJID() takes the settings lock itself, so it must not be called with that lock held. The
    // same holds for supportsInBandRegistration() below.
    std::optional<XMPPJID> jid = myJID();
    if (!jid) {
      if (err) *err = streamError(XMPPStreamInvalidProperty, "You must set myJID before calling registerWithPassword:error:.");
      return;
    }
    if (!supportsInBandRegistration()) {
      if (err) *err = streamError(XMPPStreamUnsupportedAction, "The server does not support in band registration");
      return;
    }
    m.registerId = m.newId("reg_");
    auto iq = makeIQ("set", m.registerId);
    auto q = XMLElement::elementWithName("query", kNsRegister);
    q->addChild(XMLElement::elementWithName("username", "", jid->user()));
    q->addChild(XMLElement::elementWithName("password", "", password));
    iq->addChild(q);
    m.writeStanza(iq, nullptr, false);
    ok = true;
  });
  return ok;
}

void XMPPStream::sendElement(const XMLElementRef& element) {
  if (!element) return;
  // The queued block holds the stream weakly. If the stream is freed first, the element is dropped
  // without a report.
  std::weak_ptr<XMPPStream> weak = shared_from_this();
  auto run = [weak, element] {
    auto self = weak.lock();
    if (!self) return;
    auto& m = *self->impl_;
    // Connected is also the state before the login, so this does not check that the stream is
    // authenticated. The network probe runs on the stream queue for each element sent.
    if (m.state == State::Connected && !m.closingSent && self->connectedToNetWork())
      m.writeStanza(element, nullptr, true);
    else
      m.reportNotSent(element);
  };
  // On the stream queue it is sent at once, from elsewhere it is queued, so elements sent from one
  // other thread keep their order.
  if (gcd::isCurrent(queue_))
    run();
  else
    gcd::async(queue_, run);
}

void XMPPStream::sendElement(const XMLElementRef& element, std::shared_ptr<XMPPElementReceipt>* receipt) {
  if (!element) return;
  auto r = std::make_shared<XMPPElementReceipt>();
  // Handed out before the write, so the caller can attach callbacks without missing the
  // completion.
  if (receipt) *receipt = r;
  std::weak_ptr<XMPPStream> weak = shared_from_this();
  auto run = [weak, element, r] {
    auto self = weak.lock();
    if (!self) return;
    auto& m = *self->impl_;
    // Unlike the form without a receipt, this one does not ask connectedToNetWork first.
    if (m.state == State::Connected && !m.closingSent)
      m.writeStanza(element, r, true);
    else
      m.reportNotSent(element);
  };
  if (gcd::isCurrent(queue_))
    run();
  else
    gcd::async(queue_, run);
}

bool XMPPStream::connectedToNetWork() {
  std::string host;
  {
    std::lock_guard<std::mutex> l(impl_->mu);
    host = impl_->publicHost.empty() ? impl_->host : impl_->publicHost;
  }
  ReachabilityProbe probe;
  {
    std::lock_guard<std::mutex> l(g_probeMu);
    probe = g_probe;
  }
  std::optional<bool> r = probe ? probe(host) : defaultProbe(host);
  // An unknown network state counts as unreachable, so sendElement reports the element as not
  // sent.
  if (!r) {
    std::fputs("Error. Count not recover network reachability flags\n", stdout);
    std::fflush(stdout);
    return false;
  }
  return *r;
}

void XMPPStream::setReachabilityProbe(ReachabilityProbe probe) {
  std::lock_guard<std::mutex> l(g_probeMu);
  g_probe = std::move(probe);
}
// An empty probe makes connectedToNetWork fall back to defaultProbe.
void XMPPStream::resetReachabilityProbe() { setReachabilityProbe(nullptr); }

// --- modules -----------------------------------------------------------------------------

XMPPModule::XMPPModule(gcd::QueuePtr queue) : queue_(queue ? std::move(queue) : gcd::createSerialQueue("xmpp.module")) {}
XMPPModule::~XMPPModule() = default;

bool XMPPModule::activate(const XMPPStreamPtr& stream) {
  if (!stream) return false;
  // A module serves one stream at a time, so it leaves the earlier one first.
  deactivate();
  {
    std::lock_guard<std::mutex> l(mu_);
    stream_ = stream;
  }
  // The stream is stored before the listener is added, so a callback that arrives at once finds
  // it. The module itself must be owned by a shared_ptr.
  stream->addDelegate(shared_from_this(), queue_);
  didActivate();
  return true;
}

void XMPPModule::deactivate() {
  XMPPStreamPtr s = xmppStream();
  if (!s) return;
  // Called while the stream is still set, so a subclass can use it to clean up. If the stream is
  // already gone, this step is skipped.
  willDeactivate();
  s->removeDelegate(this, queue_);
  std::lock_guard<std::mutex> l(mu_);
  stream_.reset();
}

XMPPStreamPtr XMPPModule::xmppStream() const {
  std::lock_guard<std::mutex> l(mu_);
  return stream_.lock();
}

void XMPPReconnect::stop() {
  armed_ = false;
  scheduled_ = false;
  // Makes a reconnect block that is already waiting do nothing when its time comes. It cannot be
  // withdrawn, only outdated.
  ++generation_;
}

// Reconnecting is armed by a stream that did connect, so a first attempt that fails is not
// repeated. Success also clears the conflict mark and brings the delay back to its shortest.
void XMPPReconnect::xmppStreamDidConnect(const XMPPStreamPtr&) {
  armed_ = true;
  conflict_ = false;
  failures_ = 0;
  ++generation_;
}

// Doubles the delay for each failure up to the longest. With 2 and 30 seconds, no failure gives 2,
// one gives 4, three give 16, and four give 32, cut to 30. A longest value below the first is
// raised to it.
double XMPPReconnect::nextReconnectDelay() const {
  const double first = interval_.load(), longest = std::max(first, longest_.load());
  double d = first;
  for (size_t i = 0; i < failures_.load() && d < longest; ++i) d *= 2;
  return std::min(d, longest);
}

bool XMPPReconnect::reconnectNow() {
  auto stream = xmppStream();
  if (!isArmed() || !stream || !stream->isDisconnected()) return false;
  // Outdates a waiting attempt, so that the two do not both connect.
  ++generation_;
  scheduled_ = false;
  ++attempts_;
  ++failures_;
  // True is returned even if this attempt fails at once, because another has then been scheduled.
  if (!stream->connectWithTimeout(10.0)) schedule();
  return true;
}

void XMPPReconnect::xmppStreamDidReceiveError(const XMPPStreamPtr&, const XMLElementRef& error) {
  // The server sends conflict when another login has taken over the session. Reconnecting would
  // throw that one out in turn, and the two could go on replacing each other.
  if (error && error->elementForName("conflict")) conflict_ = true;
}

void XMPPReconnect::xmppStreamDidDisconnect(const XMPPStreamPtr& stream, const std::optional<XMPPError>&) {
  if (!armed_ || !auto_ || conflict_ || stream->wasToldToDisconnect()) {
    // A requested disconnect disarms the module until the stream connects again. A conflict or
    // switched-off automatic reconnecting leaves it armed.
    if (stream->wasToldToDisconnect()) armed_ = false;
    return;
  }
  schedule();
}

void XMPPReconnect::schedule() {
  // Each new schedule outdates the one before, so at most one waiting block acts.
  uint64_t gen = ++generation_;
  scheduled_ = true;
  std::weak_ptr<XMPPModule> weak = shared_from_this();
  gcd::after(gcd::seconds(nextReconnectDelay()), moduleQueue(), [weak, gen] {
    auto self = std::static_pointer_cast<XMPPReconnect>(weak.lock());
    if (!self || self->generation_ != gen || !self->armed_) return;
    self->scheduled_ = false;
    auto stream = self->xmppStream();
    if (!stream || !stream->isDisconnected()) return;
    ++self->attempts_;
    ++self->failures_;  // until the stream connects
    // An attempt that cannot even start brings no disconnect report, so the next one is scheduled
    // here. Later failures come back through xmppStreamDidDisconnect.
    if (!stream->connectWithTimeout(10.0)) self->schedule();
  });
}

// Returning true claims the iq, which keeps notifyIQ from adding a service-unavailable error. When
// answering is switched off, the ping is left for others to claim.
bool XMPPPing::xmppStreamDidReceiveIQ(const XMPPStreamPtr& stream, const XMLElementRef& iq) {
  if (!responds_ || iq->attributeStringValue("type").value_or("") != "get") return false;
  if (!iq->elementForName("ping", "urn:xmpp:ping")) return false;
  // The id is repeated so that the asker can match the answer. A ping without a from attribute
  // gets an answer without to, which addresses the server.
  auto answer = makeIQ("result", iq->attributeStringValue("id").value_or(""), iq->attributeStringValue("from").value_or(""));
  stream->sendElement(answer);
  return true;
}

// --- stanzas -----------------------------------------------------------------------------

XMLElementRef makeIQ(std::string_view type, std::string_view id, std::string_view to) {
  auto iq = XMLElement::elementWithName("iq");
  iq->addAttribute("type", type);
  if (!id.empty()) iq->addAttribute("id", id);
  if (!to.empty()) iq->addAttribute("to", to);
  return iq;
}

XMLElementRef makePresence(std::string_view type, std::string_view to) {
  auto p = XMLElement::elementWithName("presence");
  // Presence without a type means available, so an empty type must leave the attribute out.
  if (!type.empty()) p->addAttribute("type", type);
  if (!to.empty()) p->addAttribute("to", to);
  return p;
}

bool isIQ(const XMLElementRef& e) { return e && e->name() == "iq"; }
bool isMessage(const XMLElementRef& e) { return e && e->name() == "message"; }
bool isPresence(const XMLElementRef& e) { return e && e->name() == "presence"; }

// Builds the error reply to a request: same id, addressed to the sender, with the request's
// children followed by the error element.
XMLElementRef errorResultFor(const XMLElementRef& iq, std::string_view condition) {
  auto out = makeIQ("error", iq->attributeStringValue("id").value_or(""), iq->attributeStringValue("from").value_or(""));
  for (const auto& c : iq->children()) {
    // The children are copied by writing them out and parsing them again, so the request itself,
    // which listeners may still hold, is not changed. A child that cannot be parsed back is left
    // out.
    auto copy = XMLElement::parse(c->XMLString());
    if (copy) out->addChild(copy);
  }
  auto err = XMLElement::elementWithName("error");
  err->addAttribute("type", "cancel");
  err->addChild(XMLElement::elementWithName(condition, kNsStanzas));
  out->addChild(err);
  return out;
}

}  // namespace xmpp
