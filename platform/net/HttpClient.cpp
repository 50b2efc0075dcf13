/*
 * Runs HTTP transfers on one worker thread per client, on top of libcurl's multi interface. Calls
 * from other threads only put starts and cancels in lists under a mutex and wake the worker, which
 * sets up each transfer, drives it and posts its callbacks to the caller's queue. Each task shares
 * one atomic flag between its transfer, the table of live tasks and its posted blocks, so a cancel
 * silences even callbacks already queued. Cookies live in a share object that the transfers and a
 * separate cookie handle both use. The body helpers are to be called on a request before it is
 * started.
 */
#include "HttpClient.h"

#include "ProxySettings.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>
#include <sstream>

namespace net {

// Joins the fields in the order given, with no check for duplicates: ("q", "a b") and ("n", "")
// become "q=a+b&n=".
void setFormBody(HttpClientRequest& req, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string s;
  for (const auto& [k, v] : fields) {
    // After the first field the text holds at least its '=', so even a pair of empty strings is
    // followed by a separator.
    if (!s.empty()) s += '&';
    s += formEncode(k);
    s += '=';
    s += formEncode(v);
  }
  req.body.assign(s.begin(), s.end());
  req.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  // setup() sends no body with a GET, so the method has to change for the body to go out. Other
  // methods, such as PUT, are left as they are.
  if (req.method == "GET") req.method = "POST";
}

// The text is taken as it is, without a check that it parses as JSON. As with the form body, only
// a GET is turned into a POST.
void setJsonBody(HttpClientRequest& req, const std::string& json) {
  req.body.assign(json.begin(), json.end());
  req.headers.set("Content-Type", "application/json; charset=utf-8");
  if (req.method == "GET") req.method = "POST";
}

// Encodes byte by byte, so a UTF-8 character gives one escape for each of its bytes: "a b&é"
// becomes "a+b%26%C3%A9". A '~' is escaped too, while '*' is not.
std::string formEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Three output characters per byte is the worst case, so the string does not grow again in the
  // loop.
  out.reserve(s.size() * 3);
  // The byte has to be unsigned: a negative char from 0x80 up would make c >> 4 a negative index
  // into hex.
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {

// The client's sockets are close-on-exec: they must not pass into the processes the app
// starts (the web engine's among them). Each is noted, so that an idle kept-alive one the
// server closed can be closed too. The transfer's peer rule (HttpClientRequest::mayConnect)
// sees each address first.
struct PeerRule {
  // Runs on the client's worker thread, so a slow rule holds up the other transfers. When empty,
  // every address is let through.
  std::function<bool(const sockaddr*)> mayConnect;
  // Kept for run(), which otherwise sees just a failed connection and could not tell a refusal
  // from a host that is down.
  bool refused = false;
  std::set<curl_socket_t>* openSockets = nullptr;
};

// The library calls this for each address it tries, before connecting. CURL_SOCKET_BAD fails that
// address alone; the library may go on to another one of the same host.
curl_socket_t httpClientOpenSocket(void* data, curlsocktype, struct curl_sockaddr* a) {
  auto* rule = static_cast<PeerRule*>(data);
  if (rule && rule->mayConnect && !rule->mayConnect(&a->addr)) {
    rule->refused = true;
    return CURL_SOCKET_BAD;
  }
  // Setting the flag as part of socket() leaves no moment in which a fork and exec on another
  // thread could inherit the descriptor.
  curl_socket_t fd = ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
  if (fd >= 0 && rule && rule->openSockets) rule->openSockets->insert(fd);
  return fd;
}

// The number leaves the set before it is closed, because the system may hand it out again right
// after close().
int httpClientCloseSocket(void* user, curl_socket_t fd) {
  if (user) static_cast<std::set<curl_socket_t>*>(user)->erase(fd);
  return ::close(fd);
}

// The library's global setup is per process, while there may be several clients.
std::once_flag gCurlInit;

// The slot number is shared by the whole process and is reserved once, on first use. Both
// onSslContext() and verifyPeer() must go through it to find the same slot.
int sslExIndex() {
  static int idx = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return idx;
}

// Anchors given as DER or PEM, as one PEM text for the library.
std::string anchorsAsPem(const std::vector<Bytes>& certs) {
  // The result is empty when no entry could be read.
  std::string pem;
  for (const Bytes& c : certs) {
    std::string_view text(reinterpret_cast<const char*>(c.data()), c.size());
    if (text.find("-----BEGIN CERTIFICATE-----") != std::string_view::npos) {
      pem.append(text);
      // Keeps the END line of one entry apart from the BEGIN line of the next when the text has no
      // final line break.
      pem += '\n';
      continue;
    }
    // d2i_X509 moves the pointer it is given past what it read, so it gets a copy.
    const unsigned char* p = c.data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(c.size()));
    if (!x) continue;  // not a certificate: it adds no anchor
    BIO* bio = BIO_new(BIO_s_mem());
    if (PEM_write_bio_X509(bio, x) == 1) {
      char* data = nullptr;
      long n = BIO_get_mem_data(bio, &data);
      // The memory belongs to the BIO, so it is copied out before BIO_free.
      pem.append(data, static_cast<size_t>(n));
    }
    BIO_free(bio);
    X509_free(x);
  }
  return pem;
}

// Whether the URL's only fault is that it names no scheme: the library would take it for
// http and look its first part up as a host. Other faults are the library's to report.
bool lacksOnlyScheme(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return false;
  const bool strict = curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
  const bool guessed = !strict && curl_url_set(u, CURLUPART_URL, url.c_str(),
                                               CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) == CURLUE_OK;
  curl_url_cleanup(u);
  return guessed;
}

// Turns the library's code into the client's, keeping the raw one in curlCode. Codes without a
// case, such as too many redirects, become kHttpErrorUnknown. run() may still replace the outcome
// when it knows a closer cause.
HttpError mapError(CURLcode code, const char* detail, bool trustRefused) {
  HttpError e;
  e.curlCode = static_cast<int>(code);
  // The error buffer starts with a zero byte and stays so if the library had nothing to add; then
  // its general text for the code is used.
  std::string text = detail && *detail ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: e.code = kHttpErrorTimedOut; break;
    case CURLE_COULDNT_CONNECT: e.code = kHttpErrorCannotConnectToHost; break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: e.code = kHttpErrorCannotFindHost; break;
    case CURLE_URL_MALFORMAT: e.code = kHttpErrorBadURL; break;
    case CURLE_UNSUPPORTED_PROTOCOL: e.code = kHttpErrorUnsupportedURL; break;
    case CURLE_PEER_FAILED_VERIFICATION: e.code = kHttpErrorServerCertificateUntrusted; break;
    case CURLE_SSL_CONNECT_ERROR:
      // A refusal by the trust hook breaks off the handshake and can surface as a plain connect
      // error, so the flag set in verifyPeer() decides which of the two it was.
      e.code = trustRefused ? kHttpErrorServerCertificateUntrusted : kHttpErrorSecureConnectionFailed;
      break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: e.code = kHttpErrorNetworkConnectionLost; break;
    case CURLE_WEIRD_SERVER_REPLY: e.code = kHttpErrorBadServerResponse; break;
    case CURLE_WRITE_ERROR: e.code = kHttpErrorCannotWriteToFile; break;
    default: e.code = kHttpErrorUnknown; break;
  }
  if (trustRefused) text = "the server's certificate was refused: " + text;
  e.description = text;
  return e;
}

}  // namespace

struct HttpClient::Impl {
  // One request from start to completion. The library keeps raw pointers to this object and to its
  // strings, lists and error buffer, so it must stay at one address until release() has cleaned up
  // the easy handle; that is why it is held by shared_ptr. Once queued, its fields belong to the
  // worker, apart from the shared flag.
  struct Transfer {
    HttpTaskId id = 0;
    HttpClientRequest req;
    HttpCallbacks cb;
    gcd::QueuePtr queue;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    std::string anchorsPem;
    std::string proxy;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    HttpClientResponse resp;
    bool responseDelivered = false;
    bool trustRefused = false;
    PeerRule peerRule;
    FILE* out = nullptr;
    std::string tempPath;
    bool writeFailed = false;
    HttpProgress lastProgress;

    // The block holds the flag itself and not the Transfer, so it may run after the transfer is
    // gone. The flag is read when the block runs, not when it is posted: a cancel in between drops
    // it. A callback that has already begun is not interrupted.
    void post(std::function<void()> fn) {
      auto flag = cancelled;
      gcd::async(queue, [flag, fn = std::move(fn)] {
        if (!flag->load()) fn();
      });
    }
  };

  Impl() {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlockShare);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    cookieHandle = curl_easy_init();
    curl_easy_setopt(cookieHandle, CURLOPT_SHARE, share);
    curl_easy_setopt(cookieHandle, CURLOPT_COOKIEFILE, "");
    // Started last, in the constructor's body: run() uses the handles made above and also members
    // declared after the thread, which are all initialised by then.
    worker = std::thread([this] { run(); });
  }

  // The order matters. The worker is joined first, so that this thread may touch the running
  // transfers. Their handles then leave the multi handle before it is cleaned up, and the share
  // goes last, as it cannot be freed while a handle still uses it.
  ~Impl() {
    flagTable->cancelAll();  // nothing of this client is delivered after it is gone
    {
      std::lock_guard<std::mutex> lock(cmdMutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    worker.join();
    for (auto& [id, t] : running) release(*t, false);
    running.clear();
    curl_multi_cleanup(multi);
    curl_easy_cleanup(cookieHandle);
    curl_share_cleanup(share);
  }

  // Cookie calls from other threads and the worker's transfers meet in the share, so the library
  // takes these locks around its data. Both callbacks must map a kind of data to the same mutex;
  // the remainder keeps the index inside the array.
  static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->shareLocks[data % kLocks].lock();
  }
  static void unlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<Impl*>(user)->shareLocks[data % kLocks].unlock();
  }

  // Called once per header line. The full size * n must be returned, since any other count makes
  // the library abort the transfer.
  static size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
      t->resp.headers = HttpHeaders{};  // a new response (after a redirect or 100)
      return size * n;
    }
    // The blank line that ends the headers has no colon and is passed over. "Content-Type:
    // text/html" is stored as the name and "text/html", without the space after the colon.
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
      std::string_view v = line.substr(colon + 1);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      t->resp.headers.add(line.substr(0, colon), v);
    }
    return size * n;
  }

  // Called on the first piece of body and again on success, so that a response without a body is
  // reported too; the flag lets the first call win. It needs the easy handle, so it must come
  // before release().
  static void deliverResponse(Transfer& t) {
    if (t.responseDelivered) return;
    t.responseDelivered = true;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    t.resp.status = code;
    // Stays -1 when the server gave no length.
    curl_off_t cl = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &cl);
    t.resp.expectedContentLength = cl;
    char* url = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url);
    if (url) t.resp.url = url;
    if (t.cb.onResponse) {
      // The copy is made before any body bytes are stored, so the callback gets just the status,
      // URL, length and headers.
      HttpClientResponse head = t.resp;
      auto fn = t.cb.onResponse;
      t.post([fn, head] { fn(head); });
    }
  }

  // Returning less than was offered makes the library end the transfer with a write error. With a
  // download path the bytes go to the file and resp.body stays empty; onData gets its chunks in
  // both cases.
  static size_t onWrite(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    if (t->cancelled->load()) return 0;
    deliverResponse(*t);
    if (t->out) {
      if (std::fwrite(data, 1, len, t->out) != len) {
        t->writeFailed = true;
        return 0;
      }
    } else {
      t->resp.body.insert(t->resp.body.end(), data, data + len);
    }
    if (t->cb.onData) {
      // The library's buffer is valid only during this call, while the callback runs later on
      // another queue.
      Bytes chunk(data, data + len);
      auto fn = t->cb.onData;
      t->post([fn, chunk = std::move(chunk)] { fn(chunk); });
    }
    return len;
  }

  // A nonzero result aborts the transfer, so a cancel takes effect here even while no data
  // arrives. The library calls this often, also when nothing has moved, so a block is posted only
  // if one of the four counts changed.
  static int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancelled->load()) return 1;
    HttpProgress p{ulnow, ultotal, dlnow, dltotal};
    if (t->cb.onProgress &&
        (p.bytesSent != t->lastProgress.bytesSent || p.bytesReceived != t->lastProgress.bytesReceived ||
         p.totalBytesToSend != t->lastProgress.totalBytesToSend ||
         p.totalBytesToReceive != t->lastProgress.totalBytesToReceive)) {
      t->lastProgress = p;
      auto fn = t->cb.onProgress;
      t->post([fn, p] { fn(p); });
    }
    return 0;
  }

  // OpenSSL calls this for the certificates of the chain, ending with the server's own at depth 0.
  // The hook is asked there, when the chain is complete, and only if the normal checks passed: it
  // can refuse a certificate but not rescue one. It runs on the worker, so other transfers wait
  // for it.
  static int verifyPeer(int preverifyOk, X509_STORE_CTX* store) {
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (!ssl) return 0;
    auto* t = static_cast<Transfer*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), sslExIndex()));
    if (!preverifyOk) return 0;
    if (!t || X509_STORE_CTX_get_error_depth(store) != 0) return 1;
    HttpPeerTrust trust;
    const char* host = static_cast<const char*>(SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name));
    trust.host = host ? host : "";
    // This call takes a reference on each certificate, which sk_X509_pop_free gives back below.
    STACK_OF(X509)* chain = X509_STORE_CTX_get1_chain(store);
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
      unsigned char* der = nullptr;
      int len = i2d_X509(sk_X509_value(chain, i), &der);
      if (len > 0) trust.chainDer.emplace_back(der, der + len);
      OPENSSL_free(der);
    }
    if (chain) sk_X509_pop_free(chain, X509_free);
    bool accepted = false;
    try {
      accepted = t->req.trustHook(trust);
    } catch (...) {
      // An exception must not travel through the C code of the libraries, so it counts as a
      // refusal.
      accepted = false;
    }
    if (!accepted) t->trustRefused = true;
    return accepted ? 1 : 0;
  }

  // The library calls this for each new TLS context before the handshake. It stores the Transfer
  // where verifyPeer() can find it again.
  static CURLcode onSslContext(CURL*, void* sslctx, void* user) {
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    SSL_CTX_set_ex_data(ctx, sslExIndex(), user);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &Impl::verifyPeer);
    return CURLE_OK;
  }

  // Returns an error when the transfer cannot even be set up.
  std::optional<HttpError> setup(Transfer& t) {
    // May give up halfway, with the handle, the parts or the header list already made. The caller
    // then passes the error to complete(), whose release() frees whatever is set.
    const HttpClientRequest& r = t.req;
    // A path from an unset base address ("news/v1/...") is no request: refused at once, not
    // sent to a name lookup that fails.
    if (lacksOnlyScheme(r.url)) return HttpError{kHttpErrorUnsupportedURL, "the URL names no scheme: " + r.url, 0};
    t.easy = curl_easy_init();
    if (!t.easy) return HttpError{kHttpErrorUnknown, "cannot create a transfer", 0};
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, httpClientOpenSocket);
    t.peerRule.mayConnect = r.mayConnect;
    t.peerRule.openSockets = &openSockets;
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t.peerRule);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, httpClientCloseSocket);
    // The close callback gets the client's set and not the transfer's rule, because a kept-alive
    // connection outlives the transfer that opened it.
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &openSockets);
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    // The second list covers redirects, so a server cannot lead the transfer on to another kind of
    // URL.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps the library from using signals for its timeouts, which does not go together with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    if (r.decodeContent) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (r.proxy) {
      t.proxy = *r.proxy;
    } else if (auto sys = copySystemProxySettings(); sys && sys->httpEnable.value_or(0) > 0 && !sys->httpProxy.empty()) {
      // A colon marks an IPv6 address, which needs brackets so that its own colons are not read as
      // the start of the port.
      bool v6 = sys->httpProxy.find(':') != std::string::npos;
      t.proxy = "http://" + (v6 ? "[" + sys->httpProxy + "]" : sys->httpProxy) + ":" + std::to_string(sys->httpPort);
    }
    if (!t.proxy.empty()) t.peerRule.mayConnect = nullptr;  // the socket would be the proxy's
    curl_easy_setopt(e, CURLOPT_PROXY, t.proxy.c_str());  // "" also keeps the environment out
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    if (r.timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000));
    // Without a connect limit of its own the request uses the overall one. Seconds become whole
    // milliseconds: 2.5 gives 2500.
    double connect = r.connectTimeoutSeconds > 0 ? r.connectTimeoutSeconds : r.timeoutSeconds;
    if (connect > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect * 1000));
    // Verification is never turned off.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.anchorCertificates.empty()) {
      t.anchorsPem = anchorsAsPem(r.anchorCertificates);
      // The library does not copy this text, so anchorsPem must stay unchanged until the handle is
      // cleaned up.
      curl_blob blob{t.anchorsPem.data(), t.anchorsPem.size(), CURL_BLOB_NOCOPY};
      // The default certificate file and directory are taken away, so that the given anchors
      // replace them and are not merely added.
      curl_easy_setopt(e, CURLOPT_CAINFO, static_cast<char*>(nullptr));
      curl_easy_setopt(e, CURLOPT_CAPATH, static_cast<char*>(nullptr));
      curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (r.trustHook) {
      curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::onSslContext);
      curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
      // A reused connection has no new handshake, so the hook would not be asked. Nor may this one
      // be kept: its TLS context points to this Transfer, which is soon gone.
      curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    }
    if (r.useCookies) {
      curl_easy_setopt(e, CURLOPT_SHARE, share);
      curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    }

    // Parts take precedence over req.body, which is not sent when there are any.
    bool multipart = !r.multipartFields.empty() || !r.multipartFiles.empty();
    if (multipart) {
      t.mime = curl_mime_init(e);
      for (const auto& [name, value] : r.multipartFields) {
        curl_mimepart* part = curl_mime_addpart(t.mime);
        curl_mime_name(part, name.c_str());
        // Name and data are copied by the library. A file added by path below is read only while
        // it is being sent.
        curl_mime_data(part, value.data(), value.size());
      }
      for (const auto& f : r.multipartFiles) {
        curl_mimepart* part = curl_mime_addpart(t.mime);
        curl_mime_name(part, f.fieldName.c_str());
        if (!f.path.empty()) {
          std::error_code ec;
          if (!std::filesystem::is_regular_file(f.path, ec))
            return HttpError{kHttpErrorUnknown, "cannot read the file to upload: " + f.path, 0};
          curl_mime_filedata(part, f.path.c_str());
        } else {
          curl_mime_data(part, reinterpret_cast<const char*>(f.data.data()), f.data.size());
        }
        // A part read from disk already has the last part of its path as file name and keeps it
        // unless another is given. Data held in memory has none, so it is set here.
        if (!f.fileName.empty() || f.path.empty()) curl_mime_filename(part, f.fileName.c_str());
        curl_mime_type(part, f.contentType.empty() ? "application/octet-stream" : f.contentType.c_str());
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
      if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else if (r.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
      // Tells the library not to wait for the body that the Content-Length of a HEAD response
      // speaks of.
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // Never a null body: the library would read the request from stdin.
      static const char kEmpty[] = "";
      curl_easy_setopt(e, CURLOPT_POSTFIELDS,
                       t.req.body.empty() ? kEmpty : reinterpret_cast<const char*>(t.req.body.data()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.req.body.size()));
      // The transfer is still set up like a POST, with its body; only the method word in the
      // request line changes.
      if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }

    bool hasExpect = false;
    for (const auto& [name, value] : r.headers.fields()) {
      // A line break would end the field early and turn the rest into a header of its own.
      if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        return HttpError{kHttpErrorBadURL, "header field with a line break or colon: " + name, 0};
      if (equalsIgnoreCase(name, "Expect")) hasExpect = true;
      // The library reads "X-Flag:" as an order to leave the header out, and "X-Flag;" as one to
      // send it with no value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    // Removes the Expect header the library may add for larger bodies, and with it the wait for
    // the server's go-ahead. A caller who sets Expect keeps it.
    if (!hasExpect) t.headerList = curl_slist_append(t.headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

    if (!r.downloadPath.empty()) {
      // The data goes next to its target, so the final rename stays within one directory. The task
      // id keeps two downloads to the same path apart.
      t.tempPath = r.downloadPath + ".part-" + std::to_string(t.id);
      t.out = std::fopen(t.tempPath.c_str(), "wb");
      if (!t.out) return HttpError{kHttpErrorCannotCreateFile, "cannot create the file " + r.downloadPath, 0};
    }
    return std::nullopt;
  }

  // Frees what setup() made, in any state of completion, and may be called again. The easy handle
  // goes first, because it still points to the parts, the header list and the open file.
  void release(Transfer& t, bool keepDownload) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.mime) curl_mime_free(t.mime);
    t.mime = nullptr;
    if (t.headerList) curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    if (t.out) {
      // Buffered bytes may be written only now, so a failed close counts as a failed download and
      // the partial file is removed.
      bool closed = std::fclose(t.out) == 0;
      t.out = nullptr;
      std::error_code ec;
      if (keepDownload && closed) {
        std::filesystem::rename(t.tempPath, t.req.downloadPath, ec);
        if (!ec) return;
      }
      std::filesystem::remove(t.tempPath, ec);
    }
  }

  // Ends a transfer on the worker, whether it ran or failed in setup(). Cancelled transfers do not
  // need it: they are released directly and their onComplete is not called.
  void complete(const std::shared_ptr<Transfer>& t, std::optional<HttpError> err) {
    if (t->easy && !err) deliverResponse(*t);
    bool ok = !err.has_value();
    // Flushed before release(), so that a full disk can still be reported in the result.
    if (ok && t->out && std::fflush(t->out) != 0) err = HttpError{kHttpErrorCannotWriteToFile, "cannot write the file", 0};
    release(*t, !err.has_value());
    if (err && err->code == kHttpErrorCannotWriteToFile) std::filesystem::remove(t->req.downloadPath);
    HttpResult result;
    result.error = std::move(err);
    result.response = std::move(t->resp);
    auto fn = t->cb.onComplete;
    // Uncounted when the completion runs, and also when its block is dropped unrun (a
    // cancelled task, a queue gone or reset): else it would stay counted as running.
    auto uncount = std::make_shared<Uncount>(flagTable, t->id);
    t->post([uncount, fn, result = std::move(result)] {
      // Taken off before the callback runs, so runningCount() called inside onComplete no longer
      // includes this task.
      uncount->now();
      if (fn) fn(result);
    });
  }

  void run() {
    while (true) {
      std::vector<std::shared_ptr<Transfer>> starts;
      std::vector<HttpTaskId> cancels;
      {
        std::lock_guard<std::mutex> lock(cmdMutex);
        if (stopping) break;
        // The lists are swapped out, so the lock is not held during setup and callers are not
        // blocked by it.
        starts.swap(pendingStarts);
        cancels.swap(pendingCancels);
      }
      for (auto& t : starts) {
        // Covers a cancelAll() that came between the two steps of start(): its cancel may have
        // been handled before the transfer reached this list. Nothing has been set up yet, so
        // dropping the pointer is enough.
        if (t->cancelled->load()) {
          continue;
        }
        if (auto err = setup(*t)) {
          complete(t, std::move(err));
          continue;
        }
        curl_multi_add_handle(multi, t->easy);
        running[t->id] = t;
      }
      for (HttpTaskId id : cancels) {
        auto it = running.find(id);
        // The task may have completed, or been skipped above, before its cancel arrived.
        if (it == running.end()) continue;
        release(*it->second, false);
        running.erase(it);
      }
      int still = 0;
      curl_multi_perform(multi, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        if (!raw) continue;
        auto it = running.find(raw->id);
        if (it == running.end()) continue;
        auto t = it->second;
        running.erase(it);
        // Read before complete(), because msg is no longer valid once its handle leaves the multi
        // handle.
        CURLcode code = msg->data.result;
        std::optional<HttpError> err;
        if (code != CURLE_OK) {
          err = mapError(code, t->errorBuffer, t->trustRefused);
          if (t->writeFailed) err->code = kHttpErrorCannotWriteToFile;
          // Looked at only after a failure: one address may have been refused and another of the
          // same host then connected.
          if (t->peerRule.refused) {
            err->code = kHttpErrorNotAllowed;
            err->description = "the host's address is not one the request may connect to";
          }
        }
        complete(t, std::move(err));
      }
      pollIdle();
    }
  }

  // Waits for work. With no transfer running every open socket is a kept-alive idle one:
  // the library looks at those only when it wants one again, so one the server closed (a
  // server gone) would stay half-open for as long as nothing is fetched. Watched here, such
  // a socket is shut (the library closes it when it next looks); one that brings anything
  // else while idle is no use either.
  void pollIdle() {
    std::vector<curl_waitfd> idle;
    // While a transfer runs, a readable socket may simply be carrying its data, so none is watched
    // here.
    if (running.empty())
      for (curl_socket_t fd : openSockets)
        if (!shutSockets.count(fd)) idle.push_back(curl_waitfd{fd, CURL_WAIT_POLLIN, 0});
    // Returns after a second at the latest, or as soon as a start, a cancel or the destructor
    // calls curl_multi_wakeup.
    curl_multi_poll(multi, idle.data(), static_cast<unsigned>(idle.size()), 1000, nullptr);
    for (const curl_waitfd& w : idle)
      if (w.revents) {
        ::shutdown(w.fd, SHUT_RDWR);
        // A socket that was shut stays readable. Were it watched again, each poll would return at
        // once and the loop would spin.
        shutSockets.insert(w.fd);
      }
    // Forgets the sockets the library has closed since, as their numbers may come back for new
    // connections.
    for (auto it = shutSockets.begin(); it != shutSockets.end();)
      it = openSockets.count(*it) ? std::next(it) : shutSockets.erase(it);
  }

  // Callable from any thread. It returns before the transfer is set up, so even a bad URL is
  // reported through onComplete and not here. Without a queue the callbacks go to the main one.
  HttpTaskId start(HttpClientRequest req, HttpCallbacks cb, gcd::QueuePtr queue) {
    auto t = std::make_shared<Transfer>();
    t->req = std::move(req);
    t->cb = std::move(cb);
    t->queue = queue ? std::move(queue) : gcd::mainQueue();
    t->id = nextId.fetch_add(1);
    // Counted before the worker can see it: started from another thread than its queue's, a
    // quick transfer's completion could otherwise run (and uncount it) before it is counted,
    // leaving it counted for ever.
    {
      std::lock_guard<std::mutex> lock(flagTable->mutex);
      flagTable->flags[t->id] = t->cancelled;
    }
    {
      std::lock_guard<std::mutex> lock(cmdMutex);
      pendingStarts.push_back(t);
    }
    curl_multi_wakeup(multi);
    return t->id;
  }

  // Sets the flag first, which silences the callbacks at once; the worker frees the transfer
  // later. An id that is unknown, completed or already cancelled is ignored.
  void cancel(HttpTaskId id) {
    if (!flagTable->cancel(id)) return;
    {
      std::lock_guard<std::mutex> lock(cmdMutex);
      pendingCancels.push_back(id);
    }
    curl_multi_wakeup(multi);
  }

  void cancelAll() {
    std::vector<HttpTaskId> ids = flagTable->cancelAll();
    {
      std::lock_guard<std::mutex> lock(cmdMutex);
      pendingCancels.insert(pendingCancels.end(), ids.begin(), ids.end());
    }
    curl_multi_wakeup(multi);
  }

  std::vector<HttpCookie> cookies() {
    std::vector<HttpCookie> out;
    // An easy handle may not be used by two threads at a time. The share's own locks cover the
    // jar, not this handle, hence a mutex of its own.
    std::lock_guard<std::mutex> lock(cookieMutex);
    curl_slist* list = nullptr;
    curl_easy_getinfo(cookieHandle, CURLINFO_COOKIELIST, &list);
    for (curl_slist* n = list; n; n = n->next) {
      std::string line = n->data;
      // The library puts this ten-character mark before the domain of an HttpOnly cookie; cut off,
      // it leaves the domain as the first field.
      if (line.rfind("#HttpOnly_", 0) == 0) line = line.substr(10);
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string item;
      while (std::getline(ss, item, '\t')) f.push_back(item);
      // A full line has seven fields, but getline yields no last item after a final tab, so a
      // cookie with an empty value comes out with six.
      if (f.size() < 6) continue;
      HttpCookie c;
      c.domain = f[0];
      c.includeSubdomains = f[1] == "TRUE";
      c.path = f[2];
      c.secure = f[3] == "TRUE";
      c.expires = std::atoll(f[4].c_str());
      c.name = f[5];
      c.value = f.size() > 6 ? f[6] : "";
      out.push_back(std::move(c));
    }
    curl_slist_free_all(list);
    return out;
  }

  // Writes the tab-separated line that cookies() reads back. Domain "a.test" with subdomains, no
  // path, expiry 0, name "sid" and value "x" gives the fields ".a.test", "TRUE", "/", "FALSE",
  // "0", "sid" and "x".
  void setCookie(const HttpCookie& c) {
    // A tab or line break inside a value would shift the fields after it or end the line.
    auto clean = [](std::string s) {
      for (char& ch : s)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
      return s;
    };
    std::string domain = clean(c.domain);
    if (c.includeSubdomains && !domain.empty() && domain.front() != '.') domain = "." + domain;
    std::string line = domain + "\t" + (c.includeSubdomains ? "TRUE" : "FALSE") + "\t" +
                       clean(c.path.empty() ? "/" : c.path) + "\t" + (c.secure ? "TRUE" : "FALSE") + "\t" +
                       std::to_string(c.expires) + "\t" + clean(c.name) + "\t" + clean(c.value);
    std::lock_guard<std::mutex> lock(cookieMutex);
    curl_easy_setopt(cookieHandle, CURLOPT_COOKIELIST, line.c_str());
  }

  void clearCookies() {
    std::lock_guard<std::mutex> lock(cookieMutex);
    curl_easy_setopt(cookieHandle, CURLOPT_COOKIELIST, "ALL");
  }

  static constexpr int kLocks = 16;
  // The sockets the library has open, and those shut while idle (worker thread only).
  std::set<curl_socket_t> openSockets, shutSockets;
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  CURL* cookieHandle = nullptr;
  std::mutex shareLocks[kLocks];
  std::mutex cookieMutex;
  std::thread worker;
  std::mutex cmdMutex;
  bool stopping = false;
  std::atomic<HttpTaskId> nextId{1};
  std::vector<std::shared_ptr<Transfer>> pendingStarts;
  std::vector<HttpTaskId> pendingCancels;
  // Cancellation flags of the tasks not yet completed; completions still on their way to
  // a queue hold it, so it outlives the client.
  struct FlagTable {
    std::mutex mutex;
    std::unordered_map<HttpTaskId, std::shared_ptr<std::atomic<bool>>> flags;
    void erase(HttpTaskId id) {
      std::lock_guard<std::mutex> lock(mutex);
      flags.erase(id);
    }
    bool cancel(HttpTaskId id) {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = flags.find(id);
      if (it == flags.end()) return false;
      it->second->store(true);
      flags.erase(it);
      return true;
    }
    std::vector<HttpTaskId> cancelAll() {
      std::lock_guard<std::mutex> lock(mutex);
      std::vector<HttpTaskId> ids;
      for (auto& [id, flag] : flags) {
        flag->store(true);
        ids.push_back(id);
      }
      flags.clear();
      return ids;
    }
    size_t size() {
      std::lock_guard<std::mutex> lock(mutex);
      return flags.size();
    }
  };
  std::shared_ptr<FlagTable> flagTable = std::make_shared<FlagTable>();
  // Takes a completed task off the table once, when told or when dropped.
  struct Uncount {
    Uncount(std::shared_ptr<FlagTable> t, HttpTaskId i) : table(std::move(t)), id(i) {}
    ~Uncount() { now(); }
    Uncount(const Uncount&) = delete;
    Uncount& operator=(const Uncount&) = delete;
    void now() {
      if (table) table->erase(id);
      table.reset();
    }
    std::shared_ptr<FlagTable> table;
    HttpTaskId id;
  };
  std::unordered_map<HttpTaskId, std::shared_ptr<Transfer>> running;  // worker only
};

namespace {
bool sameDomain(const std::string& stored, const std::string& domain) {
  std::string a = stored, b = domain;
  if (!a.empty() && a.front() == '.') a.erase(0, 1);
  if (!b.empty() && b.front() == '.') b.erase(0, 1);
  return equalsIgnoreCase(a, b);
}
}  // namespace

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared() {
  // Never destroyed: its worker may still be in a transfer while the process exits.
  static HttpClient* client = new HttpClient();
  return *client;
}

HttpTaskId HttpClient::start(HttpClientRequest request, HttpCallbacks callbacks, gcd::QueuePtr queue) {
  return impl_->start(std::move(request), std::move(callbacks), std::move(queue));
}
void HttpClient::cancel(HttpTaskId id) { impl_->cancel(id); }
void HttpClient::cancelAll() { impl_->cancelAll(); }
// Includes tasks whose completion is still waiting in a queue. Cancelled ones drop out at once,
// even while the worker has yet to free them.
size_t HttpClient::runningCount() const { return impl_->flagTable->size(); }

std::vector<HttpCookie> HttpClient::cookies() const { return impl_->cookies(); }
std::vector<HttpCookie> HttpClient::cookiesForDomain(const std::string& domain) const {
  std::vector<HttpCookie> out;
  for (auto& c : impl_->cookies())
    if (sameDomain(c.domain, domain)) out.push_back(std::move(c));
  return out;
}
void HttpClient::setCookie(const HttpCookie& cookie) { impl_->setCookie(cookie); }
void HttpClient::deleteCookiesForDomain(const std::string& domain) {
  // The library can clear the whole jar but has no call for one domain, so the list is read first
  // and the other cookies are put back afterwards.
  auto all = impl_->cookies();
  impl_->clearCookies();
  for (const auto& c : all)
    if (!sameDomain(c.domain, domain)) impl_->setCookie(c);
}
void HttpClient::deleteAllCookies() { impl_->clearCookies(); }

// Creates the shared client if there is none yet. It does not wait for the worker, which frees the
// cancelled transfers a little later.
void HttpClient::resetForTesting() {
  shared().cancelAll();
  shared().deleteAllCookies();
}

}  // namespace net
