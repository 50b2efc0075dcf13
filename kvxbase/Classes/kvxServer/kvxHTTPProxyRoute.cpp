// "/reqhttp": a page's request passed on to an outside HTTP server. Only the hosts of the
// allow-list setting are reached, and the page's credentials stay here unless the entry
// lets them through: the route would otherwise be an open proxy that carries the local
// page secret to anyone.
#include "foundation/Text.h"
#include "kvxHTTPConnection.h"
#include "kvxHTTPData.h"
#include "kvxHttpPrivate.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxlocalHTTPServer.h"
#include "net/HttpClient.h"

namespace {

struct ProxyAllowEntry {
  std::string host;  // lower-cased, with its port when the entry names one
  bool https = false;
  bool cookie = false;
  bool authorization = false;
};

// "kvxapp_reqhttp_allow" of "kvxapphttp": entries "host[:port][;https][;cookie][;authorization]"
// joined by "|". Empty: no host.
std::optional<ProxyAllowEntry> proxyAllowed(std::string_view host) {
  std::string list = kvxTableString("kvxapphttp", "kvxapp_reqhttp_allow", "");
  for (const std::string& item : ns::componentsSeparatedByString(list, "|")) {
    std::vector<std::string> parts = ns::componentsSeparatedByString(item, ";");
    if (parts.empty()) continue;
    ProxyAllowEntry e;
    e.host = kvxLowercaseASCII(ns::trimWhitespaceAndNewlines(parts[0]));
    if (e.host.empty() || e.host != host) continue;
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string opt = kvxLowercaseASCII(ns::trimWhitespaceAndNewlines(parts[i]));
      if (opt == "https") e.https = true;
      if (opt == "cookie") e.cookie = true;
      if (opt == "authorization") e.authorization = true;
    }
    return e;
  }
  return std::nullopt;
}

bool proxyStartsWith(std::string_view s, std::string_view p) { return kvxEqualsIgnoringCase(s.substr(0, p.size()), p); }

// The page's cookie without the local page secret; empty when nothing else is left.
std::string proxyCookieWithoutSecret(std::string_view header) {
  std::string out;
  std::string prefix = std::string(kvxPageSecretName) + "=";
  for (const std::string& piece : ns::componentsSeparatedByString(header, ";")) {
    std::string p = ns::trimWhitespaceAndNewlines(piece);
    if (p.empty() || p.rfind(prefix, 0) == 0) continue;
    if (!out.empty()) out += "; ";
    out += p;
  }
  return out;
}

const ns::Value* proxyExact(const ns::Dictionary& d, std::string_view key) { return d.find(key); }

}  // namespace

std::optional<net::HttpClientRequest> kvxBuildProxyRequest(const kvxHTTPRequestInfo& r, const ns::Dictionary& query,
                                                          const ns::Dictionary& post, const ns::Data& body) {
  const ns::Value* hv = proxyExact(query, "hostname");
  if (!hv && r.method != "GET") hv = kvxObjectForKey(query, "hostname");
  std::string h = hv ? hv->stringValue() : std::string();
  const ns::Value* tv = proxyExact(post, "timeout");
  int64_t timeout = tv ? ns::textIntValue(tv->stringValue()) : 0;
  if (timeout < 1) timeout = 15;
  const ns::Value* uv = proxyExact(post, "url");
  std::string u = uv ? uv->stringValue() : std::string();

  std::string host = kvxLowercaseASCII(h);
  if (proxyStartsWith(host, "http://")) host = host.substr(7);
  else if (proxyStartsWith(host, "https://")) host = host.substr(8);
  host = host.substr(0, host.find('/'));
  auto entry = host.empty() ? std::nullopt : proxyAllowed(host);
  if (!entry) return std::nullopt;
  std::string url = h;
  if (proxyStartsWith(url, "https://")) url = url.substr(8);
  else if (proxyStartsWith(url, "http://")) url = url.substr(7);
  bool https = entry->https || proxyStartsWith(h, "https://");
  url = (https ? "https://" : "http://") + url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  while (!u.empty() && u.front() == '/') u.erase(0, 1);
  if (!u.empty()) url += "/" + u;

  net::HttpClientRequest req;
  req.method = r.method == "HEAD" ? "HEAD" : (r.method.empty() ? "GET" : r.method);
  req.url = url;
  req.timeoutSeconds = double(timeout);
  req.followRedirects = false;  // a redirect could lead off the allow-list
  req.useCookies = false;
  for (const auto& [name, value] : r.headers.fields()) {
    if (net::equalsIgnoreCase(name, "Origin") || net::equalsIgnoreCase(name, "Host") ||
        net::equalsIgnoreCase(name, "Content-Length") || net::equalsIgnoreCase(name, "Connection") ||
        net::equalsIgnoreCase(name, "Keep-Alive") || net::equalsIgnoreCase(name, "Transfer-Encoding") ||
        net::equalsIgnoreCase(name, "Accept-Encoding") || net::equalsIgnoreCase(name, "Referer"))
      continue;
    if (net::equalsIgnoreCase(name, "Authorization") && !entry->authorization) continue;
    if (net::equalsIgnoreCase(name, "Cookie")) {
      if (!entry->cookie) continue;
      std::string rest = proxyCookieWithoutSecret(value);
      if (!rest.empty()) req.headers.add("Cookie", rest);
      continue;
    }
    // The Referer is a local page's URL (its secret, its filled values), and no other field
    // that holds the secret leaves the app, whatever its name.
    if (value.find(kvxLocalPageSecret()) != std::string::npos) continue;
    req.headers.add(name, value);
  }
  req.headers.set("Host", host);
  req.headers.set("Origin", host);
  req.headers.set("X-Online-Host", url);
  if (!r.body.empty()) req.body = body;

  return req;
}

void kvxHTTPConnection::routeProxy(const kvxHTTPRequestInfo& r, const RouteFields& f) {
  auto built = kvxBuildProxyRequest(r, f.query, f.post, f.body);
  if (!built) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: /reqhttp to a host outside the allow-list refused");
    doReplyErrToServer(-1);
    return;
  }
  net::HttpClientRequest req = std::move(*built);
  auto store = kvxHTTPData::getShareInstance();
  ns::Dictionary headerDict;
  for (const auto& [k, v] : req.headers.fields()) headerDict.set(k, v);
  if (auto edited = kvxperformSelector(store.get(), ns::Value("kvxDealReqHttpSendHeader:"), ns::Value(headerDict));
      edited && edited->isDictionary()) {
    req.headers = net::HttpHeaders();
    for (const auto& [k, v] : edited->dictionary()) req.headers.add(k, v.stringValue());
  }

  auto self = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
  net::HttpCallbacks cb;
  cb.onComplete = [self, store](const net::HttpResult& result) {
    ns::Dictionary answer;
    answer.set("status", result.response.status);
    kvxperformSelector(store.get(), ns::Value("kvxDealHTTPResponse:"), ns::Value(answer));
    if (!result.ok() && result.response.status == 0) {
      // No status and no fields to pass on: the page gets the channel's failure number.
      self->doReplyErrToServer(-10001, result.error ? result.error->description : std::string());
      return;
    }
    self->writeProxyReply(result.response, result.response.body);
  };
  net::HttpClient::shared().start(std::move(req), std::move(cb), gcd::globalQueue());
}
