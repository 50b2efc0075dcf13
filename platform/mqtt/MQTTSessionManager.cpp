/*
 * Keeps one MQTT connection alive over the Paho asynchronous client: it connects, retries with
 * growing waits, probes a silent broker and hands messages, state changes and answers to its owner
 * on one serial queue. Public methods lock the shared state, register a numbered request and call
 * Paho with that number as context. Paho's threads look the number up, copy the data and post to
 * the queue, where the state is locked again and moves on. Timers cannot be cancelled, so each
 * carries a generation number and does nothing once the number has moved. The manager's mutex
 * comes before the registry's whenever both are held.
 */
#include "MQTTSessionManager.h"

#include <MQTTAsync.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "dispatch/Clock.h"
#include "foundation/Log.h"

namespace {
// The client library opens its socket without close-on-exec and offers no hook to set it:
// once connected, every socket of the process still inheritable gets it, so the web
// engine's processes and other children hold none of them. Standard streams stay.
void closeSocketsOnExec() {
  // Each entry name in this directory is a descriptor number. When it cannot be opened, the
  // sockets keep the flags they have.
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  const int own = ::dirfd(dir);
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    // The entries "." and ".." stop strtol at their first character and are skipped here, as is
    // the descriptor that readdir itself is using.
    if (!end || *end || fd <= 2 || fd == own) continue;
    struct stat st;
    if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
  ::closedir(dir);
}
}  // namespace

namespace mqtt {

namespace {

enum class RequestKind { Connect, Disconnect, Publish, Subscribe, Unsubscribe, Probe, Drop };

// What is kept from a Paho call until its answer. The weak pointer lets a request outlive its
// manager without keeping it alive, and the queue is held apart so that the answer can be posted
// without touching the manager from Paho's thread.
struct PendingRequest {
  uint64_t owner = 0;
  std::weak_ptr<SessionManager::Impl> impl;
  gcd::QueuePtr queue;
  RequestKind kind = RequestKind::Connect;
  SessionManager::Handler handler;
  SessionManager::SubscribeHandler subscribeHandler;
  // For a Connect this is the attempt number; for a Probe it is the probe generation. Either is
  // compared with the current value when the answer comes, to tell a late one.
  uint64_t attempt = 0;
  // A Publish stores its payload size here, to give it back to the budget on completion. A Probe
  // stores its serial number in the same field.
  size_t bytes = 0;
  size_t topicCount = 0;
};

struct ClientEntry {
  std::weak_ptr<SessionManager::Impl> impl;
  gcd::QueuePtr queue;
};

// Paho calls back on its threads with one pointer of context: the context is a number
// looked up here, so a callback that comes after its manager is gone finds nothing.
struct SessionRegistry {
  // The inner lock: requests are added and dropped with a manager's mu already held, so no code
  // may lock mu while holding this one.
  std::mutex mu;
  // Managers and requests draw from the same counter, so one number cannot stand for both.
  // Starting at 1 leaves 0, which a null context turns into, without an entry.
  uint64_t next = 1;
  std::map<uint64_t, PendingRequest> pending;
  std::map<uint64_t, ClientEntry> clients;
};

SessionRegistry& sessionRegistry() {
  // Allocated once and not destroyed at exit, because Paho's threads may still call back while
  // static objects are being torn down.
  static SessionRegistry* r = new SessionRegistry;
  return *r;
}

void* sessionContext(uint64_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
uint64_t sessionContextId(void* context) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(context)); }

// Finding and removing happen under one lock, so a request is consumed once: a second callback
// with the same context, or one that comes after dropRequest, gets nullopt.
std::optional<PendingRequest> takeRequest(void* context) {
  auto& r = sessionRegistry();
  std::lock_guard<std::mutex> l(r.mu);
  auto it = r.pending.find(sessionContextId(context));
  if (it == r.pending.end()) return std::nullopt;
  PendingRequest p = std::move(it->second);
  r.pending.erase(it);
  return p;
}

// Returns a copy and leaves the entry in place, since connection-level callbacks come many times
// for one client. The copy stays usable after the lock is released, even if the entry is erased
// meanwhile.
std::optional<ClientEntry> findClient(void* context) {
  auto& r = sessionRegistry();
  std::lock_guard<std::mutex> l(r.mu);
  auto it = r.clients.find(sessionContextId(context));
  if (it == r.clients.end()) return std::nullopt;
  return it->second;
}

// Prefers the text that came with the failure, then the library's text for the code, and last a
// text built from the number, so the description is not left blank when Paho has nothing to say.
Error pahoError(int code, const char* message) {
  Error e;
  e.domain = "MQTT";
  e.code = code;
  if (message && *message) {
    e.description = message;
  } else if (const char* s = MQTTAsync_strerror(code)) {
    e.description = s;
  } else {
    e.description = "MQTT error " + std::to_string(code);
  }
  return e;
}

Error localError(const std::string& text) { return Error{"MQTT", -1, text}; }

}  // namespace

// The shared state and everything that runs on the queue. It is held by shared_ptr so that blocks
// and timers can keep a weak pointer and find out whether the manager still exists. Methods ending
// in Locked expect mu to be held by the caller; mu is not recursive, so calling out to a delegate
// or handler under it would block if that code called the manager again.
struct SessionManager::Impl : std::enable_shared_from_this<SessionManager::Impl> {
  SessionSettings settings;
  gcd::QueuePtr queue;
  uint64_t id = 0;

  mutable std::mutex mu;
  MQTTAsync client = nullptr;
  std::string clientUri, clientIdentifier;
  SessionState state = SessionState::Starting;
  ErrorRef lastError;
  std::optional<ConnectParams> last;
  bool disconnectRequested = false;
  uint64_t attempt = 0;        // the connect attempt whose answer counts
  // Raising this number disarms every reconnect timer armed before. A timer armed with 4 that
  // fires when the number is 5 returns without acting.
  uint64_t retryGeneration = 0;
  // The same scheme for the chain of background wakes: entering the background and becoming active
  // both raise it, so at most one chain goes on.
  uint64_t backgroundGeneration = 0;
  bool background = false;
  uint64_t probeGeneration = 0;  // the probe round that counts; a new one at each change
  // Serials of the probes sent and the highest one answered, used to judge a deadline;
  // probesAnswered is a plain running count for callers.
  uint64_t probeSent = 0, probeAnswered = 0, probesAnswered = 0;
  // A hung connection being closed: the client ignores a connect until it is (and may not
  // finish while the broker hangs), so a retry that comes meanwhile starts a new client.
  bool dropping = false;
  double retryInterval = 1.0;
  // Messages and bytes accepted by Paho and not yet completed. publish checks both against the
  // settings before it takes another message.
  int pendingMessages = 0;
  size_t pendingBytes = 0;
  std::weak_ptr<SessionManagerDelegate> delegate;
  std::map<int, StateObserver> observers;
  int nextObserver = 1;

  ~Impl() {
    {
      // The entries go first, so callbacks made while the client is being destroyed find nothing.
      // The registry lock ends with this block, because such a callback needs it too.
      auto& r = sessionRegistry();
      std::lock_guard<std::mutex> l(r.mu);
      r.clients.erase(id);
      for (auto it = r.pending.begin(); it != r.pending.end();)
        it = it->second.owner == id ? r.pending.erase(it) : std::next(it);
    }
    destroyClientLocked();
  }

  // ---- with mu held ----

  void post(gcd::Block block) { gcd::async(queue, std::move(block)); }

  // Copies the observers and posts the call, so they run without mu and may call the manager.
  // Since the queue is serial, two changes in a row, such as Closed and then Starting, are both
  // seen and in that order.
  void setStateLocked(SessionState s) {
    state = s;
    std::vector<StateObserver> list;
    for (auto& [token, fn] : observers) list.push_back(fn);
    if (list.empty()) return;
    post([list = std::move(list), s] {
      for (const auto& fn : list) fn(s);
    });
  }

  void answer(const Handler& h, const ErrorRef& e) {
    if (h) post([h, e] { h(e); });
  }

  // Must run before the Paho call that uses the key: the answer can arrive on another thread
  // before that call has returned, and would be lost if the entry were not there yet.
  uint64_t addRequest(PendingRequest p) {
    p.owner = id;
    p.impl = weak_from_this();
    p.queue = queue;
    auto& r = sessionRegistry();
    std::lock_guard<std::mutex> l(r.mu);
    uint64_t key = r.next++;
    r.pending.emplace(key, std::move(p));
    return key;
  }

  // For a Paho call that was refused at once: no callback follows, so the caller takes the entry
  // back and gives the answer itself.
  void dropRequest(uint64_t key) {
    auto& r = sessionRegistry();
    std::lock_guard<std::mutex> l(r.mu);
    r.pending.erase(key);
  }

  // Runs with mu held. That does not block Paho's callbacks, which take only the registry lock and
  // post the rest. Messages still held go with the client, as it has no persistence, so the
  // counters start again from zero.
  void destroyClientLocked() {
    if (!client) return;
    if (MQTTAsync_isConnected(client)) {
      MQTTAsync_disconnectOptions opts = MQTTAsync_disconnectOptions_initializer;
      opts.timeout = 0;
      MQTTAsync_disconnect(client, &opts);
    }
    MQTTAsync_destroy(&client);
    client = nullptr;
    pendingMessages = 0;
    pendingBytes = 0;
  }

  std::optional<Error> ensureClientLocked(const ConnectParams& p) {
    const std::string uri = std::string(p.tls ? "ssl://" : "tcp://") + p.host + ":" + std::to_string(p.port);
    // The same address and identifier keep the client, and with it the messages it has buffered
    // for the next connection. Any difference needs a new client, since both are fixed when it is
    // created.
    if (client && uri == clientUri && p.clientId == clientIdentifier) return std::nullopt;
    destroyClientLocked();
    MQTTAsync_createOptions co = MQTTAsync_createOptions_initializer;
    co.sendWhileDisconnected = 1;
    co.maxBufferedMessages = settings.maxMessages;
    co.MQTTVersion = p.protocolLevel == 3 ? MQTTVERSION_3_1 : MQTTVERSION_3_1_1;
    int rc = MQTTAsync_createWithOptions(&client, uri.c_str(), p.clientId.c_str(), MQTTCLIENT_PERSISTENCE_NONE,
                                         nullptr, &co);
    if (rc != MQTTASYNC_SUCCESS) {
      client = nullptr;
      return pahoError(rc, nullptr);
    }
    clientUri = uri;
    clientIdentifier = p.clientId;
    MQTTAsync_setCallbacks(client, sessionContext(id), &Impl::onConnectionLost, &Impl::onMessageArrived,
                           &Impl::onDelivered);
    return std::nullopt;
  }

  // Every connect, asked for or retried, passes through here and uses the parameters in last. The
  // option structs hold bare pointers into last, so it must not change before MQTTAsync_connect
  // has been called; mu guarantees that.
  void startConnectLocked(Handler handler) {
    if (!last) {
      answer(handler, localError("no connection parameters"));
      return;
    }
    const ConnectParams& p = *last;
    // Level 3 is MQTT 3.1 and level 4 is 3.1.1. Another value, say 5, ends in Error without arming
    // a retry, because the same parameters would be rejected again.
    if (p.protocolLevel != 3 && p.protocolLevel != 4) {
      lastError = localError("unsupported protocol level " + std::to_string(p.protocolLevel));
      setStateLocked(SessionState::Error);
      answer(handler, lastError);
      return;
    }
    if (auto e = ensureClientLocked(p)) {
      lastError = e;
      setStateLocked(SessionState::Error);
      answer(handler, e);
      return;
    }
    MQTTAsync_connectOptions opts = MQTTAsync_connectOptions_initializer;
    opts.keepAliveInterval = p.keepalive;
    opts.cleansession = p.clean ? 1 : 0;
    opts.maxInflight = settings.maxWindowSize;
    opts.MQTTVersion = p.protocolLevel == 3 ? MQTTVERSION_3_1 : MQTTVERSION_3_1_1;
    opts.connectTimeout = 10;
    if (p.auth) {
      if (p.user) opts.username = p.user->c_str();
      if (p.pass) opts.password = p.pass->c_str();
    }
    MQTTAsync_willOptions will = MQTTAsync_willOptions_initializer;
    if (p.will) {
      will.topicName = p.willTopic.c_str();
      // With no message string set, Paho takes the will from payload, whose explicit length allows
      // binary content with zero bytes in it.
      will.message = nullptr;
      will.payload.len = static_cast<int>(p.willMsg.size());
      will.payload.data = p.willMsg.data();
      will.qos = p.willQos;
      will.retained = p.willRetainFlag ? 1 : 0;
      opts.will = &will;
    }
    // Declared outside the if, like the will options above, because opts keeps only its address
    // and reads it at the connect call below.
    MQTTAsync_SSLOptions ssl = MQTTAsync_SSLOptions_initializer;
    if (p.tls) {
      const SecurityPolicy policy = p.securityPolicy.value_or(SecurityPolicy{});
      // The path is read from last and not from policy: policy is a copy that ends with this
      // block, and its string would be gone by the time Paho reads the pointer.
      if (!policy.caFile.empty()) ssl.trustStore = last->securityPolicy->caFile.c_str();
      if (!policy.certificateFile.empty()) ssl.keyStore = last->securityPolicy->certificateFile.c_str();
      if (!policy.privateKeyFile.empty()) ssl.privateKey = last->securityPolicy->privateKeyFile.c_str();
      ssl.enableServerCertAuth = policy.validatesCertificate ? 1 : 0;
      ssl.verify = policy.validatesCertificate ? 1 : 0;
      opts.ssl = &ssl;
    }
    // A new number makes any earlier attempt's answer stale. If attempt 3 is still open when this
    // becomes 4, the answer to 3 no longer changes the state to Connected or Error.
    const uint64_t thisAttempt = ++attempt;
    PendingRequest req;
    req.kind = RequestKind::Connect;
    req.handler = std::move(handler);
    req.attempt = thisAttempt;
    // The request is moved into the registry on the next line; this copy is what remains to answer
    // the caller if Paho refuses the connect at once.
    Handler keep = req.handler;
    uint64_t key = addRequest(std::move(req));
    opts.onSuccess = &Impl::onSuccess;
    opts.onFailure = &Impl::onFailure;
    opts.context = sessionContext(key);
    setStateLocked(SessionState::Connecting);
    int rc = MQTTAsync_connect(client, &opts);
    if (rc != MQTTASYNC_SUCCESS) {
      dropRequest(key);
      connectFailedLocked(thisAttempt, pahoError(rc, nullptr), keep);
    }
  }

  // Waits the current interval and doubles it for the next failure, up to the maximum. Starting at
  // 1 with a maximum of 60, the waits are 1, 2, 4, 8, 16, 32, 60 and then 60 again, as min(64, 60)
  // caps the last doubling.
  void scheduleRetryLocked() {
    const double wait = retryInterval;
    if (retryInterval < settings.maxRetryInterval)
      retryInterval = std::min(retryInterval * 2, settings.maxRetryInterval);
    const uint64_t gen = ++retryGeneration;
    std::weak_ptr<Impl> weak = weak_from_this();
    gcd::after(gcd::seconds(wait), queue, [weak, gen] {
      // Declared before the lock guard so that it is released after it: if this is the last
      // reference, mu is unlocked before the object that contains it is destroyed.
      auto self = weak.lock();
      if (!self) return;
      std::lock_guard<std::mutex> l(self->mu);
      // The timer acts only if nothing has happened since: no newer timer, no requested
      // disconnect, and a state that is still the Error it was armed for.
      if (gen != self->retryGeneration || self->disconnectRequested || self->state != SessionState::Error) return;
      if (std::exchange(self->dropping, false)) {
        ns::logLine("mqtt: the hung connection is still closing; a new client takes over");
        self->destroyClientLocked();
      }
      self->setStateLocked(SessionState::Starting);
      self->startConnectLocked(nullptr);
    });
  }

  // Shared by a connect that Paho refuses at once and one that fails later. Only the current
  // attempt may change the state and arm a retry, but the handler is answered even for a stale
  // one, with the original error and not the mapped one.
  void connectFailedLocked(uint64_t forAttempt, const Error& e, const Handler& handler) {
    if (forAttempt == attempt && !disconnectRequested) {
      lastError = e;
      // The broker's refusals carry its return code (above 0); any other failure is a
      // connection that did not come up.
      if (e.domain == "MQTT" && e.code <= 0) lastError = Error{"POSIX", ENOTCONN, e.description};
      setStateLocked(SessionState::Error);
      scheduleRetryLocked();
    }
    answer(handler, e);
  }

  // ---- on the callback queue ----

  void connected(const PendingRequest& req) {
    std::lock_guard<std::mutex> l(mu);
    // disconnect raises attempt as well, so a connection that comes up after it fails this test
    // and is taken down again.
    if (req.attempt != attempt || disconnectRequested) {
      // An answer overtaken by a disconnect: that connection is not wanted.
      if (client && MQTTAsync_isConnected(client)) {
        MQTTAsync_disconnectOptions opts = MQTTAsync_disconnectOptions_initializer;
        MQTTAsync_disconnect(client, &opts);
      }
      answer(req.handler, localError("connection closed"));
      return;
    }
    lastError.reset();
    // A good connection resets the backoff, so the next loss starts with the first interval again.
    retryInterval = settings.firstRetryInterval;
    ++retryGeneration;
    setStateLocked(SessionState::Connected);
    scheduleProbeLocked();
    answer(req.handler, std::nullopt);
  }

  // ---- the probe (with mu held) ----

  void scheduleProbeLocked() {
    // Raised even when no probe will follow, so this call also cancels the round before it. An
    // interval of zero or less turns probing off.
    const uint64_t gen = ++probeGeneration;
    if (settings.probeInterval <= 0 || background) return;
    std::weak_ptr<Impl> weak = weak_from_this();
    gcd::after(gcd::seconds(settings.probeInterval), queue, [weak, gen] {
      if (auto self = weak.lock()) self->probe(gen);
    });
  }

  // Uses an unsubscribe from a topic as a ping: MQTT requires the broker to acknowledge it whether
  // or not a subscription exists, so it tests the broker's message handling without changing what
  // is received.
  void probe(uint64_t gen) {
    std::lock_guard<std::mutex> l(mu);
    if (gen != probeGeneration || state != SessionState::Connected || !client) return;
    const uint64_t serial = ++probeSent;
    PendingRequest req;
    req.kind = RequestKind::Probe;
    req.attempt = gen;
    req.bytes = serial;
    uint64_t key = addRequest(std::move(req));
    MQTTAsync_responseOptions opts = responseFor(key);
    if (MQTTAsync_unsubscribe(client, settings.probeTopic.c_str(), &opts) != MQTTASYNC_SUCCESS) {
      // Not even handed over: the connection is going, and its loss is told by the client.
      dropRequest(key);
      return;
    }
    std::weak_ptr<Impl> weak = weak_from_this();
    // One deadline per probe. Its serial lets probeOverdue see whether this very probe, or a later
    // one, was answered.
    gcd::after(gcd::seconds(settings.probeDeadline), queue, [weak, gen, serial] {
      if (auto self = weak.lock()) self->probeOverdue(gen, serial);
    });
  }

  void dropped() {
    std::lock_guard<std::mutex> l(mu);
    dropping = false;
  }

  void probeAnsweredOn(const PendingRequest& req) {
    std::lock_guard<std::mutex> l(mu);
    if (req.attempt != probeGeneration) return;
    probeAnswered = std::max<uint64_t>(probeAnswered, req.bytes);
    ++probesAnswered;
    // The next interval counts from the answer, so a slow broker has one probe open at a time. The
    // raised generation also makes the deadline of the answered probe stale.
    scheduleProbeLocked();
  }

  void probeOverdue(uint64_t gen, uint64_t serial) {
    std::lock_guard<std::mutex> l(mu);
    // A deadline that fires after an answer, a lost connection or a requested disconnect has
    // nothing to do. For serial 7 it goes on only if probeAnswered is still 6 or less.
    if (gen != probeGeneration || probeAnswered >= serial || state != SessionState::Connected || disconnectRequested)
      return;
    ++probeGeneration;
    ns::logLine("mqtt: no answer from the broker in " + std::to_string(int(settings.probeDeadline)) +
                " s; reconnecting");
    // The socket stays open to a broker that hangs: it is closed here; the messages held stay
    // with the client for the next connection when it closes before the retry.
    if (client) {
      PendingRequest req;
      req.kind = RequestKind::Drop;
      uint64_t key = addRequest(std::move(req));
      MQTTAsync_disconnectOptions opts = MQTTAsync_disconnectOptions_initializer;
      opts.timeout = 0;
      opts.onSuccess = &Impl::onSuccess;
      opts.onFailure = &Impl::onFailure;
      opts.context = sessionContext(key);
      dropping = MQTTAsync_disconnect(client, &opts) == MQTTASYNC_SUCCESS;
      if (!dropping) dropRequest(key);
    }
    lastError = Error{"POSIX", ENOTCONN, "the broker did not answer"};
    setStateLocked(SessionState::Error);
    scheduleRetryLocked();
  }

  void disconnected(const PendingRequest& req, const ErrorRef& e) {
    std::lock_guard<std::mutex> l(mu);
    if (e) {
      lastError = e;
      // The disconnect failed and the connection is still up, so the state goes back from Closing
      // to Connected and probing resumes.
      if (client && MQTTAsync_isConnected(client)) {
        setStateLocked(SessionState::Connected);
        scheduleProbeLocked();
      }
    } else {
      setStateLocked(SessionState::Closed);
      setStateLocked(SessionState::Starting);
    }
    answer(req.handler, e);
  }

  // Completes publish, subscribe and unsubscribe. The lock covers only the counters and is
  // released before the handler runs, so the handler may publish again.
  void finished(const PendingRequest& req, const ErrorRef& e, std::vector<int> granted) {
    if (req.kind == RequestKind::Publish) {
      std::lock_guard<std::mutex> l(mu);
      // Destroying a client sets the counters to zero while completions of its messages may still
      // be queued; the clamps here keep those from going below zero.
      pendingMessages = std::max(0, pendingMessages - 1);
      pendingBytes = pendingBytes >= req.bytes ? pendingBytes - req.bytes : 0;
    }
    if (req.kind == RequestKind::Subscribe) {
      if (req.subscribeHandler) req.subscribeHandler(e, e ? std::vector<int>{} : granted);
    } else if (req.handler) {
      req.handler(e);
    }
  }

  void lost(const std::string& cause) {
    std::lock_guard<std::mutex> l(mu);
    // A loss is acted on only in Connected. In other states the change is already being handled,
    // for example after a missed probe, which has set Error and armed its own retry.
    if (disconnectRequested || state != SessionState::Connected) return;
    lastError = Error{"POSIX", ENOTCONN, cause.empty() ? "connection lost" : cause};
    ++probeGeneration;
    setStateLocked(SessionState::ClosedByBroker);
    setStateLocked(SessionState::Starting);
    // Made again after the first wait (a broker that restarts); the doubling starts with
    // the failures after it.
    const uint64_t gen = ++retryGeneration;
    std::weak_ptr<Impl> weak = weak_from_this();
    // The interval is used here without being doubled. With a first interval of 1, the tries after
    // a loss come at waits of 1, then 1 again from scheduleRetryLocked, then 2, then 4.
    gcd::after(gcd::seconds(retryInterval), queue, [weak, gen] {
      auto self = weak.lock();
      if (!self) return;
      std::lock_guard<std::mutex> l(self->mu);
      if (gen != self->retryGeneration || self->disconnectRequested || self->state != SessionState::Starting) return;
      self->startConnectLocked(nullptr);
    });
  }

  static MQTTAsync_responseOptions responseFor(uint64_t key) {
    MQTTAsync_responseOptions opts = MQTTAsync_responseOptions_initializer;
    opts.onSuccess = &Impl::onSuccess;
    opts.onFailure = &Impl::onFailure;
    opts.context = sessionContext(key);
    return opts;
  }

  // In the background: each wake tries the last connection again and arms the next one.
  static void backgroundWake(const std::weak_ptr<Impl>& weak, uint64_t gen) {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard<std::mutex> l(self->mu);
    if (gen != self->backgroundGeneration) return;
    if (!self->disconnectRequested && self->last && self->state != SessionState::Connected &&
        self->state != SessionState::Connecting)
      self->startConnectLocked(nullptr);
    gcd::after(gcd::seconds(600), self->queue, [weak, gen] { backgroundWake(weak, gen); });
  }

  // ---- Paho's threads: copy what is needed and go to the callback queue ----

  static void onSuccess(void* context, MQTTAsync_successData* data) {
    auto req = takeRequest(context);
    if (!req) return;
    if (req->kind == RequestKind::Connect) closeSocketsOnExec();
    std::vector<int> granted;
    if (req->kind == RequestKind::Subscribe && data) {
      // Paho reports the result in a union: a single level in qos, several in qosList. Reading
      // qosList for one topic would take the number for a pointer.
      if (req->topicCount == 1) {
        granted.push_back(data->alt.qos);
      } else if (data->alt.qosList) {
        granted.assign(data->alt.qosList, data->alt.qosList + req->topicCount);
      }
    }
    auto q = req->queue;
    gcd::async(q, [r = std::move(*req), granted = std::move(granted)] {
      auto self = r.impl.lock();
      if (!self) return;
      switch (r.kind) {
        case RequestKind::Connect:
          self->connected(r);
          break;
        case RequestKind::Disconnect:
          self->disconnected(r, std::nullopt);
          break;
        case RequestKind::Probe: self->probeAnsweredOn(r); break;
        case RequestKind::Subscribe: {
          // A refused topic is granted 0x80.
          ErrorRef e;
          // One refusal fails the whole request: levels of 1 and 0x80 give the handler an error
          // and an empty list, although the broker did accept the first topic.
          for (int g : granted)
            if (g == 0x80) e = Error{"MQTT", 0x80, "subscription refused"};
          self->finished(r, e, granted);
          break;
        }
        default:
          self->finished(r, std::nullopt, {});
      }
    });
  }

  static void onFailure(void* context, MQTTAsync_failureData* data) {
    auto req = takeRequest(context);
    if (!req) return;
    // Paho may pass no failure data; the general failure code then stands in, and pahoError finds
    // a text for it.
    Error e = pahoError(data ? data->code : MQTTASYNC_FAILURE, data ? data->message : nullptr);
    auto q = req->queue;
    gcd::async(q, [r = std::move(*req), e] {
      auto self = r.impl.lock();
      if (!self) return;
      if (r.kind == RequestKind::Connect) {
        std::lock_guard<std::mutex> l(self->mu);
        self->connectFailedLocked(r.attempt, e, r.handler);
      } else if (r.kind == RequestKind::Disconnect) {
        self->disconnected(r, e);
      } else if (r.kind == RequestKind::Probe) {
        // Refused by the client itself (the connection going): its loss is told apart.
      } else if (r.kind == RequestKind::Drop) {
        self->dropped();
      } else {
        self->finished(r, e, {});
      }
    });
  }

  static void onConnectionLost(void* context, char* cause) {
    auto c = findClient(context);
    if (!c) return;
    std::string why = cause ? cause : "";
    gcd::async(c->queue, [weak = c->impl, why] {
      if (auto self = weak.lock()) self->lost(why);
    });
  }

  // Returning 1 tells Paho that the message was taken, which makes this side responsible for
  // freeing both the message and the topic, also when the manager is gone and nothing was posted.
  static int onMessageArrived(void* context, char* topicName, int topicLen, MQTTAsync_message* message) {
    auto c = findClient(context);
    if (c && message) {
      // A length above zero means the topic may contain zero bytes and must be copied by length;
      // zero means it is an ordinary C string.
      std::string topic = topicLen > 0 ? std::string(topicName, size_t(topicLen)) : std::string(topicName);
      const auto* bytes = static_cast<const uint8_t*>(message->payload);
      std::vector<uint8_t> data(bytes, bytes + (message->payloadlen > 0 ? message->payloadlen : 0));
      bool retained = message->retained != 0;
      gcd::async(c->queue, [weak = c->impl, data = std::move(data), topic = std::move(topic), retained] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<SessionManagerDelegate> d;
        {
          // The lock is held just long enough to turn the weak delegate into a strong one. The
          // call is made without it, and the strong pointer keeps the delegate alive until it
          // returns.
          std::lock_guard<std::mutex> l(self->mu);
          d = self->delegate.lock();
        }
        if (d) d->handleMessage(data, topic, retained);
      });
    }
    MQTTAsync_freeMessage(&message);
    MQTTAsync_free(topicName);
    return 1;
  }

  // Tells the delegate the token that publish returned for the message, so the two can be matched.
  static void onDelivered(void* context, MQTTAsync_token token) {
    auto c = findClient(context);
    if (!c) return;
    gcd::async(c->queue, [weak = c->impl, token] {
      auto self = weak.lock();
      if (!self) return;
      std::shared_ptr<SessionManagerDelegate> d;
      {
        std::lock_guard<std::mutex> l(self->mu);
        d = self->delegate.lock();
      }
      if (d) d->messageDelivered(token);
    });
  }
};

std::shared_ptr<SessionManager> SessionManager::create(SessionSettings settings) {
  return std::shared_ptr<SessionManager>(new SessionManager(std::move(settings)));
}

SessionManager::SessionManager(SessionSettings settings)
    : settings_(std::move(settings)), queue_(gcd::createSerialQueue("mqtt.session")) {
  // Registration happens here and not in a constructor of Impl, because the registry's weak
  // pointer can be made only once a shared_ptr owns the object.
  impl_ = std::make_shared<Impl>();
  impl_->settings = settings_;
  impl_->queue = queue_;
  impl_->retryInterval = settings_.firstRetryInterval;
  auto& r = sessionRegistry();
  std::lock_guard<std::mutex> l(r.mu);
  impl_->id = r.next++;
  r.clients.emplace(impl_->id, ClientEntry{impl_, queue_});
}

// Drops the manager's reference to Impl. Timers and queued blocks hold weak pointers and find
// nothing afterwards; a block running at this moment holds a strong one and delays the clean-up
// until it ends.
SessionManager::~SessionManager() = default;

void SessionManager::setDelegate(std::weak_ptr<SessionManagerDelegate> delegate) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->delegate = std::move(delegate);
}

SessionState SessionManager::state() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->state;
}

ErrorRef SessionManager::lastError() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->lastError;
}

// Tokens start at 1, and 0 means that an empty observer was not added. With initial set, the
// current state is posted under the same lock as the registration, so it comes before any later
// change.
int SessionManager::addStateObserver(StateObserver observer, bool initial) {
  if (!observer) return 0;
  std::lock_guard<std::mutex> l(impl_->mu);
  int token = impl_->nextObserver++;
  impl_->observers.emplace(token, observer);
  if (initial) {
    SessionState s = impl_->state;
    impl_->post([observer, s] { observer(s); });
  }
  return token;
}

// Stops future changes only: one already posted carries its own copy of the observer list and
// still reaches it. An unknown token does nothing.
void SessionManager::removeStateObserver(int token) {
  std::lock_guard<std::mutex> l(impl_->mu);
  impl_->observers.erase(token);
}

// Starts afresh: the old client and its held messages are dropped, the backoff is reset and any
// armed reconnect timer goes stale.
void SessionManager::connectTo(const ConnectParams& params, Handler handler) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // The strings of the parameters are what the client reads: the old client goes first.
  impl_->destroyClientLocked();
  impl_->last = params;
  impl_->disconnectRequested = false;
  impl_->retryInterval = settings_.firstRetryInterval;
  ++impl_->retryGeneration;
  impl_->startConnectLocked(std::move(handler));
}

// Unlike connectTo, this keeps the client when the address and identifier still match, and with it
// the buffered messages. When already connected it reports success at once.
void SessionManager::connectToLast(Handler handler) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (impl_->state == SessionState::Connected) {
    impl_->answer(handler, std::nullopt);
    return;
  }
  impl_->disconnectRequested = false;
  ++impl_->retryGeneration;
  impl_->startConnectLocked(std::move(handler));
}

void SessionManager::disconnect(Handler handler) {
  std::lock_guard<std::mutex> l(impl_->mu);
  // Set before anything else, since retries, losses and background wakes all check it; it stays
  // set until the next connectTo or connectToLast.
  impl_->disconnectRequested = true;
  ++impl_->retryGeneration;
  ++impl_->attempt;
  impl_->setStateLocked(SessionState::Closing);
  if (impl_->client && MQTTAsync_isConnected(impl_->client)) {
    PendingRequest req;
    req.kind = RequestKind::Disconnect;
    req.handler = handler;
    uint64_t key = impl_->addRequest(std::move(req));
    MQTTAsync_disconnectOptions opts = MQTTAsync_disconnectOptions_initializer;
    opts.onSuccess = &Impl::onSuccess;
    opts.onFailure = &Impl::onFailure;
    opts.context = sessionContext(key);
    opts.timeout = 1000;
    if (MQTTAsync_disconnect(impl_->client, &opts) == MQTTASYNC_SUCCESS) return;
    impl_->dropRequest(key);
  }
  // No connection to close, or Paho refused the call: the same two states that disconnected()
  // reports are posted here, and the handler is told of success.
  impl_->setStateLocked(SessionState::Closed);
  impl_->setStateLocked(SessionState::Starting);
  impl_->answer(handler, std::nullopt);
}

// Returns Paho's token, or 0 when the message was not taken; the handler learns the reason then.
// It needs a client but not a live connection, because the client buffers while disconnected.
int SessionManager::publish(const std::vector<uint8_t>& data, const std::string& topic, bool retain, int qos,
                            Handler handler) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (!impl_->client) {
    impl_->answer(handler, localError("not connected"));
    return 0;
  }
  // The byte limit is inclusive: with maxSize 1000 and 900 bytes held, a payload of 100 is taken
  // and one of 101 is refused.
  if (impl_->pendingMessages >= settings_.maxMessages || impl_->pendingBytes + data.size() > settings_.maxSize) {
    impl_->answer(handler, localError("too many messages held"));
    return 0;
  }
  PendingRequest req;
  req.kind = RequestKind::Publish;
  req.handler = handler;
  req.bytes = data.size();
  uint64_t key = impl_->addRequest(std::move(req));
  MQTTAsync_message msg = MQTTAsync_message_initializer;
  msg.payload = const_cast<uint8_t*>(data.data());
  msg.payloadlen = static_cast<int>(data.size());
  msg.qos = qos;
  msg.retained = retain ? 1 : 0;
  MQTTAsync_responseOptions opts = Impl::responseFor(key);
  int rc = MQTTAsync_sendMessage(impl_->client, topic.c_str(), &msg, &opts);
  if (rc != MQTTASYNC_SUCCESS) {
    impl_->dropRequest(key);
    impl_->answer(handler, pahoError(rc, nullptr));
    return 0;
  }
  // Counted after the send, which is still in time: the completion may already be queued, but
  // finished() needs mu, held here, before it can subtract.
  ++impl_->pendingMessages;
  impl_->pendingBytes += data.size();
  return opts.token;
}

void SessionManager::subscribe(const std::map<std::string, int>& topics, SubscribeHandler handler) {
  std::lock_guard<std::mutex> l(impl_->mu);
  auto fail = [&](const Error& e) {
    if (handler) impl_->post([handler, e] { handler(e, {}); });
  };
  if (topics.empty()) return fail(localError("no topic"));
  if (!impl_->client || !MQTTAsync_isConnected(impl_->client)) return fail(localError("not connected"));
  std::vector<char*> names;
  std::vector<int> qos;
  // Names and levels are filled in step, in the map's key order, and the broker answers in the
  // order asked. For a/x with 1 and b/y with 0, the granted list has a/x first.
  for (const auto& [t, q] : topics) {
    names.push_back(const_cast<char*>(t.c_str()));
    qos.push_back(q);
  }
  PendingRequest req;
  req.kind = RequestKind::Subscribe;
  req.subscribeHandler = handler;
  req.topicCount = topics.size();
  uint64_t key = impl_->addRequest(std::move(req));
  MQTTAsync_responseOptions opts = Impl::responseFor(key);
  int rc = MQTTAsync_subscribeMany(impl_->client, int(names.size()), names.data(), qos.data(), &opts);
  if (rc != MQTTASYNC_SUCCESS) {
    impl_->dropRequest(key);
    fail(pahoError(rc, nullptr));
  }
}

void SessionManager::unsubscribe(const std::vector<std::string>& topics, Handler handler) {
  std::lock_guard<std::mutex> l(impl_->mu);
  if (topics.empty()) return impl_->answer(handler, localError("no topic"));
  if (!impl_->client || !MQTTAsync_isConnected(impl_->client))
    return impl_->answer(handler, localError("not connected"));
  std::vector<char*> names;
  // The pointers refer to the caller's strings, which live through the Paho call; the cast serves
  // the C signature, which takes char* without const.
  for (const auto& t : topics) names.push_back(const_cast<char*>(t.c_str()));
  PendingRequest req;
  req.kind = RequestKind::Unsubscribe;
  req.handler = handler;
  uint64_t key = impl_->addRequest(std::move(req));
  MQTTAsync_responseOptions opts = Impl::responseFor(key);
  int rc = MQTTAsync_unsubscribeMany(impl_->client, int(names.size()), names.data(), &opts);
  if (rc != MQTTASYNC_SUCCESS) {
    impl_->dropRequest(key);
    impl_->answer(handler, pahoError(rc, nullptr));
  }
}

uint64_t SessionManager::probesAnswered() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->probesAnswered;
}

double SessionManager::retryInterval() const {
  std::lock_guard<std::mutex> l(impl_->mu);
  return impl_->retryInterval;
}

void SessionManager::applicationDidEnterBackground() {
  std::lock_guard<std::mutex> l(impl_->mu);
  const uint64_t gen = ++impl_->backgroundGeneration;
  // No probes in the background: the system would not wake the app for them.
  impl_->background = true;
  // Makes any waiting probe or deadline stale, while a connection that is up stays up.
  ++impl_->probeGeneration;
  std::weak_ptr<Impl> weak = impl_;
  gcd::after(gcd::seconds(600), queue_, [weak, gen] { Impl::backgroundWake(weak, gen); });
}

void SessionManager::applicationDidBecomeActive() {
  std::lock_guard<std::mutex> l(impl_->mu);
  ++impl_->backgroundGeneration;
  // Probing restarts only after a real stay in the background; a repeated activation leaves the
  // running round alone.
  const bool wasBackground = std::exchange(impl_->background, false);
  if (impl_->state == SessionState::Connected && wasBackground) impl_->scheduleProbeLocked();
  if (impl_->disconnectRequested || !impl_->last || impl_->state == SessionState::Connected ||
      impl_->state == SessionState::Connecting)
    return;
  // Connects now instead of waiting out the backoff, which may have grown to its maximum; the
  // timer still armed is made stale so that it does not start a second attempt.
  ++impl_->retryGeneration;
  impl_->startConnectLocked(nullptr);
}

}  // namespace mqtt
