/*
 * Runs the app's local HTTP servers, one per channel, out of a registry guarded by a mutex. A
 * lookup copies shared pointers under that lock and does the real work (start, stop, port reads,
 * invalidation) after releasing it, because the mutex is not recursive and the servers call into
 * other layers. getShareInstance is the central path: it makes, registers and starts a channel's
 * server, and the URL builder and the failed-load table go through it. The URL tests at the end
 * compare a parsed URL with the ports and schemes of the registered servers, or with the addresses
 * held by KVXServerListDeal and the added sources.
 */
#include "kvxlocalHTTPServer.h"

#include <algorithm>
#include <vector>

#include "dispatch/TestReset.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "foundation/Value.h"
#include "net/LocalHost.h"
#include "KVXServerListDeal.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPConnection.h"
#include "kvxHTTPData.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "security/Digest.h"
#include "security/SecRandom.h"

namespace {

// The registry: channel key -> server. The servers are used from the main queue, the
// connection queues and the page-file queues, so it takes a lock.
std::mutex g_registryMutex;
// The vector is allocated once and never destroyed, so code that runs during process exit can
// still read it. Callers hold g_registryMutex for as long as they use the reference. Entries stay
// in the order of registration, which is also the order of kvxLocalPageOrigins.
std::vector<std::pair<std::string, std::shared_ptr<kvxlocalHTTPServer>>>& registry() {
  static auto* r = new std::vector<std::pair<std::string, std::shared_ptr<kvxlocalHTTPServer>>>();
  return *r;
}

// Returns its own reference, so the server stays alive for the caller even if another thread frees
// the channel right afterwards.
std::shared_ptr<kvxlocalHTTPServer> findServer(const std::string& key) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  for (auto& e : registry())
    if (e.first == key) return e.second;
  return nullptr;
}

// A snapshot, so that callers can start, stop or question the servers without the lock. A server
// freed in the meantime may still get the call; the copied reference keeps it valid.
std::vector<std::shared_ptr<kvxlocalHTTPServer>> allServers() {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  std::vector<std::shared_ptr<kvxlocalHTTPServer>> all;
  for (auto& e : registry()) all.push_back(e.second);
  return all;
}

// A channel without an entry, or with a value of 0 or less, is plain http.
bool sslChannel(int32_t bit) {
  std::string text = kvxTableString("kvxappserver", "kvxserver_httpStartSSL_" + std::to_string(kvxChannelIndexOfBit(bit)), "");
  return !text.empty() && ns::textIntValue(text) > 0;
}

// Not the same default as bit 0: this goes through kvxHttpServerChannelBit, while bit 0 becomes
// kvxChannelBitOfIndex(-1). The overloads without a bit use this one.
int32_t defaultUrlBit() { return kvxHttpServerChannelBit(-1); }

// The provider asks for the port at each call, so it follows a server that is made or restarted
// later. Installing it again is harmless, and needed after resetForTests has cleared it.
void installPortProvider() {
  kvxHTTPData::setWebServerPortProvider([] { return kvxlocalHTTPServer::webServerPort(); });
}

// Guards the first making of the secret in kvxLocalPageSecret.
std::mutex g_secretMutex;

[[maybe_unused]] const bool kKvxlocalHTTPServerReset =
    gcd::registerTestReset("kvxlocalHTTPServer", [] { kvxlocalHTTPServer::resetForTests(); });

}  // namespace

// Returns a configured server that is neither registered nor started; getShareInstance does both.
// The connection maker and the SSL flag are in place before setSession runs.
std::shared_ptr<kvxlocalHTTPServer> kvxlocalHTTPServer::initWithSession(int32_t bit, bool bSSL) {
  auto s = std::make_shared<kvxlocalHTTPServer>();
  s->setConnectionMakerNow(kvxMakeConnection<kvxlocalHTTPConnection>());
  auto base = std::static_pointer_cast<kvxHTTPServer>(s);
  s->setSSLFlag(bSSL);
  base->setSession(bit);
  return s;
}

// Missing arguments are tolerated: no path counts as an empty one, and no bit as 0, the local
// request channel. Further arguments are ignored.
void kvxRegisterLocalHTTPServerSelectors() {
  kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
    return ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(a.empty() ? std::string() : a[0].stringValue()));
  });
  kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:session:", [](const ns::Array& a) {
    std::string path = a.empty() ? std::string() : a[0].stringValue();
    int32_t bit = a.size() > 1 ? static_cast<int32_t>(a[1].integerValue()) : 0;
    return ns::Value(kvxlocalHTTPServer::getLocalHttpUrl(path, bit));
  });
}

void kvxlocalHTTPServer::httpServerInit() {
  installPortProvider();
  std::string list = kvxTableString("kvxappserver", "kvxserver_httpStart", "1");
  // With "1|2" the servers of channel indexes 1 and 2 are made; an empty piece, as in "1||2", is
  // skipped.
  for (const std::string& piece : ns::componentsSeparatedByString(list, "|")) {
    if (piece.empty()) continue;
    getShareInstance(kvxChannelBitOfIndex(ns::textIntValue(piece)));
  }
  // getShareInstance has already started the listed servers; this pass also reaches the ones
  // registered earlier from elsewhere.
  for (auto& s : allServers()) s->starHttpServer();
}

std::shared_ptr<kvxlocalHTTPServer> kvxlocalHTTPServer::existingInstance(int32_t bit) {
  if (bit == 0) bit = kvxChannelBitOfIndex(-1);
  return findServer(kvxSessionKey(bit));
}

// Finding a server also starts it, so asking for the instance of a stopped channel brings it back
// up. Use existingInstance where that is not wanted.
std::shared_ptr<kvxlocalHTTPServer> kvxlocalHTTPServer::getShareInstance(int32_t bit) {
  if (bit == 0) bit = kvxChannelBitOfIndex(-1);
  installPortProvider();
  std::string key = kvxSessionKey(bit);
  auto s = findServer(key);
  if (!s) {
    // Made outside the lock: the set-up talks to the channel and the page store.
    auto made = initWithSession(bit, sslChannel(bit));
    // Another thread may have registered the same key while this one was building, so the key is
    // looked up again under the lock. The first entry wins; the spare server is destroyed on
    // leaving the block, after the lock is released.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (auto& e : registry())
      if (e.first == key) s = e.second;
    if (!s) {
      registry().emplace_back(key, made);
      s = made;
    }
  }
  s->starHttpServer();
  return s;
}

void kvxlocalHTTPServer::starHttpServer() {
  // The static isRunning() of this class hides the instance method of the base, so the state of
  // one server has to be read through a base reference.
  kvxHTTPServer& base = *this;
  if (base.isRunning()) {
    kvxLogIf(kvxLogBitTrace, "HTTP通道" + std::to_string(getSessionIndex()) + "=info=kvxhttpserver_instance isRunning");
    return;
  }
  base.start();
}

void kvxlocalHTTPServer::starShareInstance(int32_t bit) {
  if (auto s = existingInstance(bit)) s->starHttpServer();
}

void kvxlocalHTTPServer::stopShareInstance(int32_t bit) {
  if (auto s = existingInstance(bit)) s->stop();
}

// The entry is removed under the lock and the server invalidated after it, so invalidate may use
// the registry itself. Holders of a reference keep the object, but the next getShareInstance makes
// a new one.
void kvxlocalHTTPServer::freeShareInstance(int32_t bit) {
  if (bit == 0) bit = kvxChannelBitOfIndex(-1);
  std::string key = kvxSessionKey(bit);
  std::shared_ptr<kvxlocalHTTPServer> gone;
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto& r = registry();
    for (auto it = r.begin(); it != r.end(); ++it)
      if (it->first == key) {
        gone = std::move(it->second);
        r.erase(it);
        break;
      }
  }
  if (gone) gone->invalidate();
}

void kvxlocalHTTPServer::starShareInstance() {
  auto all = allServers();
  if (all.empty()) {
    httpServerInit();
    return;
  }
  for (auto& s : all) s->starHttpServer();
}

void kvxlocalHTTPServer::stopShareInstance() {
  for (auto& s : allServers()) s->stop();
}

void kvxlocalHTTPServer::freeShareInstance() {
  std::vector<std::pair<std::string, std::shared_ptr<kvxlocalHTTPServer>>> old;
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // The swap empties the registry in one step: other threads see either every server or none.
    old.swap(registry());
  }
  for (auto& e : old) e.second->invalidate();
}

bool kvxlocalHTTPServer::isRunning() {
  auto all = allServers();
  if (all.empty()) return false;
  for (auto& s : all)
    if (!static_cast<kvxHTTPServer&>(*s).isRunning()) return false;
  return true;
}

std::string kvxlocalHTTPServer::getLocalHttpUrl(std::string_view path, int32_t bit) {
  if (bit == 0) bit = kvxChannelBitOfIndex(-1);
  std::string scheme = sslChannel(bit) ? "https://" : "http://";
  if (path.substr(0, 4) == "http") return std::string(path);
  uint16_t port = getShareInstance(bit)->port();
  std::string url = scheme + "localhost:" + std::to_string(port);
  if (path.empty() || (path[0] != '/' && path[0] != '\\')) url += "/";
  url += path;
  return url;
}

std::string kvxlocalHTTPServer::getLocalHttpUrl(std::string_view path) { return getLocalHttpUrl(path, defaultUrlBit()); }

// Stopped servers are passed over, so a port that one of them used before matches nothing.
int32_t kvxlocalHTTPServer::getSessionByPort(uint16_t port) {
  for (auto& s : allServers()) {
    kvxHTTPServer& base = *s;
    if (base.isRunning() && base.port() == port) return s->getSession();
  }
  return -1;
}

std::optional<uint16_t> kvxlocalHTTPServer::webServerPort() {
  // Looks up without making a server, so a page value that asks for the port does not start one.
  // No server and port 0 both give nullopt.
  auto s = existingInstance(0);
  if (!s) return std::nullopt;
  uint16_t p = s->port();
  if (p == 0) return std::nullopt;
  return p;
}

// The result is a copy taken under the table's lock; later failures do not show in it. Like the
// other failed-load calls with a non-empty URL, it makes and starts the server if there is none.
ns::Dictionary kvxlocalHTTPServer::getLoadFailedUrl(int32_t bit) {
  auto s = getShareInstance(bit);
  std::lock_guard<std::mutex> lock(s->failedLock_);
  return s->dictFailedUrl_;
}

void kvxlocalHTTPServer::addFailedURL(std::string_view url, int32_t bit) {
  if (url.empty()) return;
  auto s = getShareInstance(bit);
  std::lock_guard<std::mutex> lock(s->failedLock_);
  // Pages name the URLs (their Referer): the table must not grow with what they send.
  if (s->dictFailedUrl_.size() >= kvxFailedURLLimit && !s->dictFailedUrl_.contains(url)) return;
  s->dictFailedUrl_.set(std::string(url), "1");
}

bool kvxlocalHTTPServer::IsURLFailed(std::string_view url, int32_t bit) {
  if (url.empty()) return false;
  auto s = getShareInstance(bit);
  std::lock_guard<std::mutex> lock(s->failedLock_);
  return s->dictFailedUrl_.contains(url);
}

bool kvxlocalHTTPServer::IsURLFailed(std::string_view url) { return IsURLFailed(url, defaultUrlBit()); }

// True means that the URL was not empty, not that it had been recorded.
bool kvxlocalHTTPServer::removeFailedURL(std::string_view url, int32_t bit) {
  if (url.empty()) return false;
  auto s = getShareInstance(bit);
  std::lock_guard<std::mutex> lock(s->failedLock_);
  s->dictFailedUrl_.remove(url);
  return true;
}

bool kvxlocalHTTPServer::removeFailedURL(std::string_view url) { return removeFailedURL(url, defaultUrlBit()); }

void kvxlocalHTTPServer::resetForTests() {
  freeShareInstance();
  kvxHTTPData::setWebServerPortProvider(nullptr);
}

// The string is written once, under the lock, and not changed again, so callers can go on reading
// the returned reference without it.
const std::string& kvxLocalPageSecret() {
  static std::string secret;
  std::lock_guard<std::mutex> lock(g_secretMutex);
  if (secret.empty()) {
    uint8_t bytes[16] = {};
    if (!sec::randomBytes(bytes, sizeof bytes)) {
      // Without a random source no caller can be vouched for: a secret nobody can know.
      for (auto& b : bytes) b = 0;
      secret = "-";
    } else {
      secret = sec::hexString(bytes, sizeof bytes, true);
    }
  }
  return secret;
}

bool kvxIsLocalPageURL(std::string_view url) {
  auto u = ns::URL::parse(url);
  if (!u || !u->hasAuthority || u->user || u->password || !u->port) return false;
  if (kvxLowercaseASCII(u->host) != "localhost") return false;
  // Checked before the cast to 16 bits below: 73616 would otherwise turn into 8080 and match a
  // server there.
  if (*u->port <= 0 || *u->port > 65535) return false;
  const std::string scheme = kvxLowercaseASCII(u->scheme);
  for (auto& s : allServers()) {
    kvxHTTPServer& base = *s;
    if (!base.isRunning() || base.port() != static_cast<uint16_t>(*u->port)) continue;
    return scheme == (base.isSSL() ? "https" : "http");
  }
  return false;
}

std::vector<std::string> kvxLocalPageOrigins() {
  std::vector<std::string> out;
  for (auto& s : allServers()) {
    kvxHTTPServer& base = *s;
    if (base.isRunning() && base.port() > 0)
      out.push_back(std::string(base.isSSL() ? "https" : "http") + "://localhost:" + std::to_string(base.port()));
  }
  return out;
}

namespace {
// Has no lock of its own: adding a source and checking a URL belong on the main thread.
std::vector<std::function<std::vector<std::string>()>>& configuredServerSources() {
  static auto* sources = new std::vector<std::function<std::vector<std::string>()>>();
  return *sources;
}

// "host:port" of an address as a browser reads it (a bare "host:port" as http), the host
// as written: a server of this machine answers to the name it was given, so 127.1 or
// 2130706433 is not its 127.0.0.1 (that server would refuse the Host and show nothing).
std::optional<std::string> hostAndPortOf(std::string_view address) {
  std::string text(address);
  if (text.find("://") == std::string::npos) text = "http://" + text;
  auto origin = net::browserOriginOf(text);
  auto host = net::browserHostOf(text);
  if (!origin || !host) return std::nullopt;
  const std::string port = origin->substr(origin->rfind(':') + 1);
  // An IPv6 host gets its brackets back, so "::1" with port 80 reads "[::1]:80" and its own colons
  // cannot be taken for the port's.
  return (host->find(':') != std::string::npos ? "[" + *host + "]" : *host) + ":" + port;
}
}  // namespace

void kvxAddConfiguredServerSource(std::function<std::vector<std::string>()> source) {
  if (source) configuredServerSources().push_back(std::move(source));
}

bool kvxIsConfiguredServerURL(std::string_view url) {
  auto u = ns::URL::parse(url);
  if (!u || !u->hasAuthority || u->user || u->password) return false;
  const std::string scheme = kvxLowercaseASCII(u->scheme);
  if (scheme != "http" && scheme != "https") return false;
  auto wanted = hostAndPortOf(url);
  if (!wanted) return false;
  // An address that cannot be read yields nullopt, which never equals wanted, because wanted holds
  // a value here.
  auto matches = [&wanted](const std::string& a) { return hostAndPortOf(a) == wanted; };
  if (auto servers = KVXServerListDeal::getShareClass())
    for (const std::string& a : servers->configuredAddresses())
      if (matches(a)) return true;
  for (const auto& source : configuredServerSources())
    for (const std::string& a : source())
      if (matches(a)) return true;
  return false;
}

bool kvxNamesLocalHost(std::string_view url) { return net::namesLocalHost(url); }

namespace {
// The path as a browser sends it: "\\" as "/", dot segments (decoded ones too) resolved.
std::string browserPath(std::string path) {
  // Traced: "\kh\..\reqxml" becomes "/kh/../reqxml", "kh" is kept and then dropped by "..", and
  // the result is "/reqxml". A ".." at the root is ignored, doubled and trailing slashes vanish,
  // and an empty path becomes "/".
  std::replace(path.begin(), path.end(), '\\', '/');
  std::vector<std::string> kept;
  for (const std::string& piece : ns::componentsSeparatedByString(path, "/")) {
    if (piece == "." || piece.empty()) continue;
    if (piece == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(piece);
  }
  std::string out;
  for (const auto& k : kept) out += "/" + k;
  return out.empty() ? "/" : out;
}
}  // namespace

bool kvxIsLocalRouteURL(std::string_view url) {
  if (!net::namesLocalHost(url)) return false;
  auto u = ns::URL::parse(url);
  if (!u || !u->hasAuthority) return false;
  // The port as the engine reads it (the default one when none is written).
  int64_t port = u->port ? *u->port : (kvxLowercaseASCII(u->scheme) == "https" ? 443 : 80);
  bool served = false;
  for (auto& s : allServers())
    if (s->isRunning() && s->port() == port) served = true;
  if (!served) return false;
  // Decoding comes first, so "/kh/%2E%2E/ReqXML" resolves to "/reqxml" and is tested as that
  // route. A path that cannot be decoded is tested as written.
  std::string path = browserPath(kvxLowercaseASCII(kvxdecodeURLString(u->path).value_or(u->path)));
  return kvxHTTPConnection::isRoutePath(path) || kvxHTTPServer::isRegistAjaxPlugin(path).has_value();
}
