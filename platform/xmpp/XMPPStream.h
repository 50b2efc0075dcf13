#pragma once
// The XMPP client stream on net::AsyncSocket: connect with a time-out, stream features,
// STARTTLS (the certificate checked against the XMPP domain), SASL (SCRAM-SHA-1, PLAIN with
// an optional login type, DIGEST-MD5) and the old non-SASL authentication, resource binding,
// session, in-band registration, whitespace keep-alive, and the send gate that writes a
// stanza only while the stream is connected and the public host is reachable.
//
// Promises: all state changes run on the stream's own serial queue; listeners are called
// on the queue they were added with, each listener once per event. An IQ of type get or
// set that no listener claims is answered with a service-unavailable error. Passwords and
// SASL payloads are never logged. Every time-out runs on the dispatch clock.
//
//   auto stream = xmpp::XMPPStream::create();
//   stream->addDelegate(listener, gcd::mainQueue());
//   stream->setMyJID(*xmpp::XMPPJID::jidWithString("alice@im.example/mobile"));
//   stream->setHostName("127.0.0.1");  stream->setHostPort(5222);
//   stream->connectWithTimeout(10.0, &err);
//   // listener->xmppStreamDidConnect: stream->authenticateWithPassword("pw", std::nullopt, &err);
//   // listener->xmppStreamDidAuthenticate: stream->sendElement(presence);
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AsyncSocket.h"
#include "XMLElement.h"
#include "XMPPJID.h"
#include "XMPPSASL.h"
#include "dispatch/Queue.h"
#include "dispatch/Timer.h"

namespace xmpp {

inline constexpr const char* kXMPPStreamErrorDomain = "XMPPStreamErrorDomain";
enum XMPPStreamErrorCode : int64_t {
  XMPPStreamInvalidState = 1,     // "Please wait until the stream is connected."
  XMPPStreamInvalidProperty = 2,  // myJID missing
  XMPPStreamInvalidParameter = 3,
  XMPPStreamUnsupportedAction = 4,  // "No suitable authentication method found"
  XMPPStreamTLSRequired = 5,        // the policy asks for TLS and the server offers none
};

using XMPPError = net::SocketError;

class XMPPStream;
using XMPPStreamPtr = std::shared_ptr<XMPPStream>;

// Listener of a stream; every operation is optional.
class XMPPStreamDelegate {
 public:
  virtual ~XMPPStreamDelegate() = default;
  virtual void xmppStreamWillConnect(const XMPPStreamPtr&) {}
  // The socket is up; the stream is being opened.
  virtual void xmppStreamSocketDidConnect(const XMPPStreamPtr&) {}
  virtual void xmppStreamDidSecure(const XMPPStreamPtr&) {}
  // Features known, TLS done: ready to authenticate or register.
  virtual void xmppStreamDidConnect(const XMPPStreamPtr&) {}
  virtual void xmppStreamConnectDidTimeout(const XMPPStreamPtr&) {}
  virtual void xmppStreamDidRegister(const XMPPStreamPtr&) {}
  // The answering iq (with its <error/>), or the failure element.
  virtual void xmppStreamDidNotRegister(const XMPPStreamPtr&, const XMLElementRef& /*error*/) {}
  virtual void xmppStreamDidAuthenticate(const XMPPStreamPtr&) {}
  virtual void xmppStreamDidNotAuthenticate(const XMPPStreamPtr&, const XMLElementRef& /*error*/) {}
  // A <stream:error/> from the server.
  virtual void xmppStreamDidReceiveError(const XMPPStreamPtr&, const XMLElementRef& /*error*/) {}
  // true claims the iq (the listener answers it).
  virtual bool xmppStreamDidReceiveIQ(const XMPPStreamPtr&, const XMLElementRef& /*iq*/) { return false; }
  virtual void xmppStreamDidReceiveMessage(const XMPPStreamPtr&, const XMLElementRef&) {}
  virtual void xmppStreamDidReceivePresence(const XMPPStreamPtr&, const XMLElementRef&) {}
  // After the bytes went to the socket.
  virtual void xmppStreamDidSendIQ(const XMPPStreamPtr&, const XMLElementRef&) {}
  virtual void xmppStreamDidSendMessage(const XMPPStreamPtr&, const XMLElementRef&) {}
  virtual void xmppStreamDidSendPresence(const XMPPStreamPtr&, const XMLElementRef&) {}
  virtual void xmppStreamDidFailToSendIQ(const XMPPStreamPtr&, const XMLElementRef&, const XMPPError&) {}
  virtual void xmppStreamDidFailToSendMessage(const XMPPStreamPtr&, const XMLElementRef&, const XMPPError&) {}
  virtual void xmppStreamDidFailToSendPresence(const XMPPStreamPtr&, const XMLElementRef&, const XMPPError&) {}
  // err empty: the owner asked for the disconnect (or the server ended the stream cleanly
  // after the owner's closing tag).
  virtual void xmppStreamDidDisconnect(const XMPPStreamPtr&, const std::optional<XMPPError>& /*err*/) {}
};

// Handed back by the receipt form of send: set once the bytes went to the socket.
class XMPPElementReceipt {
 public:
  bool isSent() const { return sent_.load(); }
  // Runs on the stream's queue when the write finished (at once when it already has).
  void onSent(std::function<void()> fn);

 private:
  friend class XMPPStream;
  void signal();
  std::mutex mu_;
  std::atomic<bool> sent_{false};
  std::vector<std::function<void()>> waiting_;
};

// What the stream demands of the connection.
struct XMPPSecurityPolicy {
  // STARTTLS must be offered and done before anything else; the certificate must chain to
  // the anchors (the system store when none) and name the XMPP domain.
  bool requireTLS = true;
  // PLAIN and the non-SASL plain form on a stream without TLS.
  bool allowPasswordInClear = false;
  std::vector<net::Bytes> anchorCertificates;
  // PEM files of further anchors, read when TLS starts: a CA made on this machine by a server
  // that may still be making it when the stream connects (its clients wait in its queue).
  std::vector<std::string> anchorFiles;
};

class XMPPStream : public std::enable_shared_from_this<XMPPStream> {
 public:
  static XMPPStreamPtr create();
  ~XMPPStream();

  // Each listener once per queue; adding it again changes nothing.
  void addDelegate(const std::shared_ptr<XMPPStreamDelegate>& d, gcd::QueuePtr queue);
  void removeDelegate(const XMPPStreamDelegate* d, const gcd::QueuePtr& queue);
  void removeDelegate(const XMPPStreamDelegate* d);
  size_t delegateCount() const;

  const gcd::QueuePtr& xmppQueue() const { return queue_; }

  void setHostName(std::string host);
  std::string hostName() const;
  void setHostPort(uint16_t port);
  uint16_t hostPort() const;
  void setMyJID(std::optional<XMPPJID> jid);
  std::optional<XMPPJID> myJID() const;
  void setSecurityPolicy(XMPPSecurityPolicy policy);
  XMPPSecurityPolicy securityPolicy() const;
  // Seconds between whitespace pings while connected; 0 or less: none.
  void setKeepAliveInterval(double seconds);
  double keepAliveInterval() const;
  // Seconds the server has to answer a ping (XEP-0199) once signed in; 0 or less: no
  // deadline, and the keep-alive stays whitespace. With one, the keep-alive is a ping, and a
  // ping left unanswered that long ends the connection with the read time-out error (code 4):
  // a stalled server is told like one that went.
  void setAnswerTimeout(double seconds);
  double answerTimeout() const;
  // Writes a ping to the server while signed in. done runs on the stream's queue: true once
  // the server answered it (so it has read everything written before), false when the
  // connection ended first or there was none.
  void pingServer(std::function<void(bool answered)> done);
  void setEnableBackgroundingOnSocket(bool on) { backgrounding_ = on; }
  bool enableBackgroundingOnSocket() const { return backgrounding_; }

  // Starts connecting; false (with err) when refused at once: no JID, already connected
  // or connecting, or the socket refused.
  bool connectWithTimeout(double seconds, XMPPError* err = nullptr);
  // Closes at once; reported as a disconnect without error.
  void disconnect();
  // Writes the closing tag and sends nothing more; what the server sends until it ends its
  // stream still reaches the listeners. Closes when the server has ended it (or the socket),
  // at the latest after closingTimeout() seconds; reported as a disconnect without error.
  void disconnectAfterSending();
  // Seconds disconnectAfterSending waits for the server's end (dispatch clock); 5 unless set.
  void setClosingTimeout(double seconds);
  double closingTimeout() const;

  // Chooses the mechanism (see XMPPSASL.h) and starts it; false with code 1 before the
  // stream is connected, 2 without myJID, 4 when nothing fits. Runs on the stream's queue
  // and waits for it (inline when already there). The login type reaches the server only
  // through PLAIN.
  bool authenticateWithPassword(const std::string& password, const std::optional<std::string>& loginType,
                                XMPPError* err = nullptr);
  bool authenticateWithPassword(const std::string& password, XMPPError* err = nullptr) {
    return authenticateWithPassword(password, std::nullopt, err);
  }
  // In-band registration of myJID's user with the password.
  bool registerWithPassword(const std::string& password, XMPPError* err = nullptr);
  bool supportsInBandRegistration() const;

  // The send gate: writes while connected, not closing, and connectedToNetWork(); otherwise an iq,
  // message or presence is reported as not sent (code 1) and anything else dropped.
  void sendElement(const XMLElementRef& element);
  // Checks only the connected (and not closing) state; the receipt is signalled after the write.
  void sendElement(const XMLElementRef& element, std::shared_ptr<XMPPElementReceipt>* receipt);

  // Asks the reachability probe about the public host.
  bool connectedToNetWork();
  // The host the reachability probe is asked about; empty: hostName().
  void setPublicHostName(std::string host);
  // Tests and platforms: the probe; nullopt stands for flags that cannot be read.
  using ReachabilityProbe = std::function<std::optional<bool>(const std::string& host)>;
  static void setReachabilityProbe(ReachabilityProbe probe);
  static void resetReachabilityProbe();

  bool isDisconnected() const;
  bool isConnecting() const;
  bool isConnected() const;
  bool isAuthenticating() const;
  bool isAuthenticated() const;
  bool isSecure() const;
  // The last disconnect was asked for by the owner.
  bool wasToldToDisconnect() const { return toldToDisconnect_.load(); }
  // The stream id of the server's header, the mechanism last started.
  std::string streamId() const;
  AuthMechanism lastAuthMechanism() const;
  XMLElementRef features() const;

  // Tests: closes the socket as if the network dropped (reported with code 57).
  void dropConnectionForTesting();

  struct Impl;

 private:
  XMPPStream();
  std::shared_ptr<Impl> impl_;
  gcd::QueuePtr queue_;
  std::atomic<bool> backgrounding_{false};
  std::atomic<bool> toldToDisconnect_{false};
};

// A stream extension bound to one stream as a listener on its module queue.
class XMPPModule : public XMPPStreamDelegate, public std::enable_shared_from_this<XMPPModule> {
 public:
  explicit XMPPModule(gcd::QueuePtr queue = nullptr);
  ~XMPPModule() override;
  bool activate(const XMPPStreamPtr& stream);
  void deactivate();
  XMPPStreamPtr xmppStream() const;
  const gcd::QueuePtr& moduleQueue() const { return queue_; }

 protected:
  virtual void didActivate() {}
  virtual void willDeactivate() {}

 private:
  gcd::QueuePtr queue_;
  mutable std::mutex mu_;
  std::weak_ptr<XMPPStream> stream_;
};

// Connects the stream again after a disconnect the owner did not ask for, every
// reconnectTimerInterval seconds until it is back (dispatch clock). Only a stream that had
// connected once is reconnected; a conflict (logged in elsewhere) ends it.
class XMPPReconnect : public XMPPModule {
 public:
  explicit XMPPReconnect(gcd::QueuePtr queue = nullptr) : XMPPModule(std::move(queue)) {}
  // The first wait after a drop; each failed try doubles it, up to the longest (no longer
  // than the first unless set), and a connection brings it back to the first.
  void setReconnectTimerInterval(double s) { interval_ = s; }
  double reconnectTimerInterval() const { return interval_; }
  void setLongestReconnectInterval(double s) { longest_ = s; }
  // The wait before the next try, as it stands now.
  double nextReconnectDelay() const;
  // Set to bring the stream back after a drop (not after a disconnect it was told to do).
  bool isArmed() const { return armed_ && auto_ && !conflict_; }
  // A try at once, in place of the one waiting; false when there is nothing to bring back.
  bool reconnectNow();
  void setAutoReconnect(bool on) { auto_ = on; }
  bool autoReconnect() const { return auto_; }
  size_t attempts() const { return attempts_; }
  // A reconnect is waiting for its timer.
  bool isScheduled() const { return scheduled_; }
  void stop();

  void xmppStreamDidConnect(const XMPPStreamPtr&) override;
  void xmppStreamDidReceiveError(const XMPPStreamPtr&, const XMLElementRef& error) override;
  void xmppStreamDidDisconnect(const XMPPStreamPtr&, const std::optional<XMPPError>& err) override;

 protected:
  void willDeactivate() override { stop(); }

 private:
  void schedule();
  std::atomic<double> interval_{5.0};
  std::atomic<double> longest_{0};
  // Tries since the stream last connected.
  std::atomic<size_t> failures_{0};
  std::atomic<bool> auto_{true};
  std::atomic<bool> armed_{false};
  std::atomic<bool> conflict_{false};
  std::atomic<size_t> attempts_{0};
  std::atomic<bool> scheduled_{false};
  std::atomic<uint64_t> generation_{0};
};

// Answers the server's pings (XEP-0199).
class XMPPPing : public XMPPModule {
 public:
  explicit XMPPPing(gcd::QueuePtr queue = nullptr) : XMPPModule(std::move(queue)) {}
  void setRespondsToQueries(bool on) { responds_ = on; }
  bool xmppStreamDidReceiveIQ(const XMPPStreamPtr&, const XMLElementRef& iq) override;

 private:
  std::atomic<bool> responds_{true};
};

// Stanza helpers.
XMLElementRef makeIQ(std::string_view type, std::string_view id = {}, std::string_view to = {});
XMLElementRef makePresence(std::string_view type = {}, std::string_view to = {});
bool isIQ(const XMLElementRef& e);
bool isMessage(const XMLElementRef& e);
bool isPresence(const XMLElementRef& e);
// An error answer to a get or set iq: same id, "to" the asker, the iq's children and an
// <error type='cancel'> with the condition.
XMLElementRef errorResultFor(const XMLElementRef& iq, std::string_view condition);

}  // namespace xmpp
