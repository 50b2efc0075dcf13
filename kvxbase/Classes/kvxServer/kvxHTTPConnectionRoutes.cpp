// The route table of the local servers: what a page may ask of the app by a request to its
// own origin. Runs on the server's connection queue.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxAjaxPlugin.h"
#include "kvxBase64.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPConnection.h"
#include "kvxHTTPData.h"
#include "kvxHTTPServer.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxMobileInitParams.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxRSASecurity.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxTradeFunctions.h"

namespace {

constexpr const char* kRoutesSeparator = "KVXWebSendContent";
constexpr uint64_t kRoutesStampWindow = 30000;
constexpr size_t kRoutesSeenEnvelopesMax = 20000;

// The envelopes taken within the stamp window (digest -> stamp): each is taken once, so
// one seen on the way (a log, a proxy) cannot be sent again.
std::mutex g_routesSeenMutex;
std::map<std::string, uint64_t>& routesSeenEnvelopes() {
  static auto* seen = new std::map<std::string, uint64_t>();
  return *seen;
}

// True the first time; false for an envelope already taken.
bool routesTakeEnvelopeOnce(std::string_view sealed, uint64_t stamp, uint64_t now) {
  std::string digest = kvxHTTPServer::MD5(sealed);
  std::lock_guard<std::mutex> lock(g_routesSeenMutex);
  auto& seen = routesSeenEnvelopes();
  if (seen.size() >= kRoutesSeenEnvelopesMax) {
    // Stale ones would be refused by their stamp anyway.
    for (auto it = seen.begin(); it != seen.end();) it = now - it->second > kRoutesStampWindow ? seen.erase(it) : std::next(it);
    // Still full: the oldest go (a replay of those is at least this many envelopes late).
    while (seen.size() >= kRoutesSeenEnvelopesMax) {
      auto oldest = std::min_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; });
      seen.erase(oldest);
    }
  }
  return seen.emplace(std::move(digest), stamp).second;
}

std::string routesText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(d, key);
  if (!v || v->isNull()) return std::string();
  return v->stringValue();
}

bool routesHas(std::string_view lowerPath, std::string_view prefix) { return lowerPath.substr(0, prefix.size()) == prefix; }

std::shared_ptr<kvxHTTPData> routesStore() { return kvxHTTPData::getShareInstance(); }

// A hook of the page value store by name; nullopt when nobody registered it.
std::optional<ns::Value> routesHook(const char* selector, ns::Array args) {
  return kvxperformSelectorWithArguments(routesStore().get(), selector, args);
}

bool routesTruthy(const std::optional<ns::Value>& v) {
  if (!v || v->isNull()) return false;
  if (v->isText()) return ns::textBoolValue(v->text());
  if (v->isNumber()) return v->boolValue();
  return true;
}

// Whether a field names a placeholder of a value no page may read (the token, the trade
// password).
bool routesAsksSecret(const ns::Dictionary& d) {
  for (const auto& [k, v] : d) {
    std::string text = v.stringValue();
    for (size_t at = text.find("($"); at != std::string::npos; at = text.find("($", at + 2)) {
      size_t end = text.find(')', at);
      if (end == std::string::npos) break;
      if (!kvxHTTPData::isPageReadable(text.substr(at + 2, end - at - 2), kvxHTTPCaller::OtherPage)) return true;
    }
  }
  return false;
}

// Whether the body must be deciphered.
bool routesMustDecipher(const kvxHTTPRequestInfo& r) {
  auto params = kvxMobileInitParams::getShareInstance();
  if (params && !params->bDefaultDescrypt()) return true;
  auto h = r.headers.get("kvxWebdataEncrypt");
  if (h && ns::textIntValue(*h) == 1) return true;
  return routesHas(r.lowerPath, "/reqxml");
}

}  // namespace

std::optional<std::string> kvxHTTPConnection::kvxDescryptData(std::string_view text) {
  auto sealed = kvxdataFromBase64String(text);
  if (!sealed) return std::nullopt;
  std::optional<ns::Data> plain;
  // While RSA is off the envelope is base64 alone.
  if (kvxRSASecurity::getShareInstance()->bSecurity())
    plain = kvxRSADecryptData(*sealed);
  else
    plain = *sealed;
  if (!plain) return std::nullopt;
  std::string_view clear(reinterpret_cast<const char*>(plain->data()), plain->size());
  if (!ns::isValidUtf8(clear)) return std::nullopt;
  size_t cut = clear.find(kRoutesSeparator);
  if (cut == std::string_view::npos) return std::nullopt;
  std::string_view stamp = clear.substr(0, cut);
  if (stamp.empty() || stamp.size() > 19) return std::nullopt;
  uint64_t when = 0;
  for (char c : stamp) {
    if (c < '0' || c > '9') return std::nullopt;
    when = when * 10 + uint64_t(c - '0');
  }
  auto now = static_cast<uint64_t>(ns::dateNow().secondsSince1970);
  // Unsigned: a stamp ahead of the clock is as stale as an old one.
  if (now - when > kRoutesStampWindow) return std::nullopt;
  if (!routesTakeEnvelopeOnce(text, when, now)) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: an envelope sent again refused");
    return std::nullopt;
  }
  return std::string(clear.substr(cut + std::char_traits<char>::length(kRoutesSeparator)));
}

int32_t kvxHTTPConnection::getReqLinkType(int32_t channelBit) {
  std::string key = "kvxserver_httpReqLinkType_" + std::to_string(kvxChannelIndexOfBit(channelBit));
  return kvxTableInt("kvxappserver", key, 1);
}

void kvxHTTPConnection::OnDealRequestData(ns::Dictionary& request, const ns::Dictionary& query,
                                          const ns::Dictionary& post, int64_t tokenType) {
  kvxHTTPData::replaceValue(request, query, tokenType);
  kvxHTTPData::replaceValue(request, post, tokenType);
  request.set("Reqno", kvxMakeReqno(kvxReceiverKey(), nextReq()));
}

namespace {

// The file of "filename" and whether it is kept enciphered; nullopt when refused.
std::optional<std::pair<std::string, bool>> routesSiteFile(std::string_view query, std::string* name) {
  ns::Dictionary fields = kvxNSMutableDictionarySeparatedByString(query, "&", true);
  *name = routesText(fields, "filename");
  if (name->empty()) return std::nullopt;
  auto file = kvxHttpSiteFile(*name);
  if (!file) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: refused site file name");
    return std::nullopt;
  }
  auto params = kvxMobileInitParams::getShareInstance();
  bool enc = params ? params->g_bEncodeHttp() : true;
  std::string e = routesText(fields, "encrypted");
  if (!e.empty()) enc = ns::textIntValue(e) != 0;
  return std::make_pair(*file, enc);
}

}  // namespace

std::optional<ns::Data> kvxHTTPConnection::reqReadFile(std::string_view query, int32_t) {
  std::string name;
  auto file = routesSiteFile(query, &name);
  if (!file) return std::nullopt;
  auto data = kvxHttpReadNoFollow(file->first);
  if (!data) return std::nullopt;
  if (file->second) return kvxEncryptData(*data, name);
  return data;
}

bool kvxHTTPConnection::reqSaveFile(std::string_view query, const ns::Data& body, int32_t) {
  std::string name;
  auto file = routesSiteFile(query, &name);
  if (!file) return false;
  ns::Data bytes = file->second ? kvxEncryptData(body, name) : body;
  if (!ns::FileManager::createDirectory(ns::deletingLastPathComponent(file->first), true)) return false;
  return ns::writeFile(file->first, bytes, true);
}

bool kvxHTTPConnection::runPlugin(const kvxHTTPRequestInfo& r, const RouteFields& f) {
  auto entry = kvxHTTPServer::isRegistAjaxPlugin(r.lowerPath);
  if (!entry) return false;
  if (!r.authenticated) {
    // A plug-in is a route like the built-in ones: only the app's own pages reach it.
    replyStatus(403, false);
    return true;
  }
  const ns::Value& target = entry->get("target");
  std::string selector = entry->get("selector").stringValue();
  ns::ObjectRef object = target.isObject() ? target.object() : nullptr;
  if (!object || selector.empty()) return false;
  auto request = std::make_shared<kvxAjaxRequest>();
  for (const auto& [k, v] : r.headers.fields())
    if (!request->headerField.contains(k)) request->headerField.set(k, v);
  request->params = f.query;
  if (!f.body.empty()) request->body = f.body;
  request->method = r.method;
  request->reqLinkType = f.linkType;
  request->tokenType = f.tokenType;
  std::weak_ptr<kvxHTTPConnection> weak = std::static_pointer_cast<kvxHTTPConnection>(shared_from_this());
  request->responseBlock = [weak](const std::shared_ptr<kvxAjaxResponse>& response) {
    if (!response) return;
    gcd::async(gcd::mainQueue(), [weak, response] {
      auto self = weak.lock();
      if (!self) return;
      net::HttpResponse out = response->response;
      out.headers.set("Content-Length", std::to_string(response->bodyData.size()));
      out.body = response->bodyData;
      self->send(std::move(out), false);
    });
  };
  auto block = kvxMakeBlock([request](const ns::Array& a) {
    if (!a.empty())
      if (auto response = a[0].objectAs<kvxAjaxResponse>()) request->responseBlock(response);
    return ns::Value();
  });
  if (!kvxperformSelector(object, ns::Value(selector), ns::Value(ns::ObjectRef(request)),
                          ns::Value(ns::ObjectRef(block)))) {
    // A target that does not answer the operation would leave the page waiting.
    kvxLogIf(kvxLogBitTrace, "HTTP Server: plug-in without its operation: " + selector);
    doReplyErrToServer(-1);
  }
  return true;
}

void kvxHTTPConnection::routeChannel(const kvxHTTPRequestInfo& r, RouteFields& f, bool binary) {
  if (binary && !kvxObjectForKey(f.query, "ReqLinkType")) f.query.set("ReqLinkType", "2");
  int64_t link = f.linkType;
  std::string given = routesText(f.query, "ReqLinkType");
  if (given.empty()) given = routesText(f.post, "ReqLinkType");
  if (!given.empty()) link = ns::textIntValue(given);
  int32_t bit = kvxChannelBitOfIndex(link);
  // A request that the session's secrets fill in (the token, the trade password: what
  // makes it act as the user, an order above all) is taken only as a POST of the page's own
  // origin. A GET (what <img> and <script> send) only reads, such as quotes.
  if ((r.method != "POST" || !r.sameOrigin) && (routesAsksSecret(f.query) || routesAsksSecret(f.post))) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: a request for the session's secrets by " + r.method + " or from another origin refused");
    if (r.method != "POST") {
      net::HttpResponse refusal(405);
      refusal.headers.set("Content-Length", "0");
      refusal.headers.set("Allow", "POST");
      send(std::move(refusal), false);
    } else {
      replyStatus(403, false);
    }
    return;
  }
  auto params = kvxMobileInitParams::getShareInstance();
  if (!params || params->bCheckUserLogin()) {
    auto needsLogin = [](const ns::Dictionary& d) -> std::optional<bool> {
      for (const auto& [k, v] : d)
        if (kvxEqualsIgnoringCase(k, "token")) return kvxEqualsIgnoringCase(v.stringValue(), "($token)");
      return std::nullopt;
    };
    bool login = needsLogin(f.query).value_or(needsLogin(f.post).value_or(false));
    if (login && bit == 2) {
      auto info = routesHook("getHTTPJYLoginInfo:", {ns::Value(f.tokenType)});
      if (!info || info->isNull()) {
        doReplyErrToServer(-204001, std::string());
        return;
      }
    }
  }
  ns::Dictionary request;
  OnDealRequestData(request, f.query, f.post, f.tokenType);
  if (routesText(request, "Action").empty()) {
    doReplyErrToServer(-10002, std::string("Action功能号不能为空!!"));
    return;
  }
  // The number that goes out, wherever the page put it (the address or the body), decides
  // again: known to the table, and a state change only by a POST of the page's own origin.
  int actions = 0;
  for (const auto& [k, v] : request)
    if (kvxEqualsIgnoringCase(k, "action")) ++actions;
  // Two of one spelling in the body are one field after the merge.
  if (!f.body.empty() &&
      kvxActionFieldCount(std::string_view(reinterpret_cast<const char*>(f.body.data()), f.body.size())) > 1)
    actions = 2;
  const kvxTradeFunction* fn = actions == 1 ? kvxTradeFunctionOfText(routesText(request, "Action")) : nullptr;
  if (!fn) {
    kvxLogIf(kvxLogBitTrace, "HTTP Server: a function number not in the table refused");
    replyStatus(403, false);
    return;
  }
  if (fn->effect == kvxTradeEffect::ChangesState && (r.method != "POST" || !r.sameOrigin)) {
    kvxLogIf(kvxLogBitTrace, std::string("HTTP Server: ") + fn->name + " asked by " + r.method + " refused");
    replyStatus(r.method != "POST" ? 405 : 403, false);
    return;
  }
  request.set("kvxreqfrom", "ios.webview");
  sendChannelFields(std::move(request), bit);
}

void kvxHTTPConnection::routeAction(const RouteFields& f) {
  std::string action, message;
  auto walk = [&](const ns::Dictionary& d) {
    for (const auto& [k, v] : d) {
      if (kvxEqualsIgnoringCase(k, "action")) {
        action = v.stringValue();
        continue;
      }
      if (!message.empty()) message += "&&";
      message += k + "=" + v.stringValue();
    }
  };
  walk(f.post);
  walk(f.query);
  // The action service lives with the screens; it is reached by name.
  if (!kvxperformClassSelector("kvxLocalService", "kvxMessageManagerCenter:andMessageInfo:",
                               {ns::Value(action), ns::Value(message)}))
    kvxLogIf(kvxLogBitTrace, "HTTP Server: no native action service for " + action);
  doReplyErrToServer(1);
}

void kvxHTTPConnection::routePageFile(const kvxHTTPRequestInfo& r) {
  int32_t flags = kvxHttpFlagStoreFile | kvxHttpFlagPage;
  if (r.lowerPath.find("/skin/") != std::string::npos) flags |= kvxHttpFlagSkin;
  // The app's pages name their files (scripts, styles, pictures, the next page) without the
  // secret; the engine marks those requests as of the page's own origin, and only they may
  // have a missing file fetched from the server. Another site's page (another port of this
  // host included) may not.
  doDownLoadFile(r.path, flags, getReqSession(), r.headers, r.authenticated || r.sameOrigin);
}

void kvxHTTPConnection::dataFormethod(const kvxHTTPRequestInfo& r) {
  const std::string& path = r.lowerPath;
  if (!isRoutePath(path) && !kvxHTTPServer::isRegistAjaxPlugin(path)) {
    routePageFile(r);
    return;
  }
  RouteFields f;
  f.query = r.queryFields;
  f.query.remove("KVXREQUESTCRC");
  f.body = r.body;
  std::string postText;
  if (!r.body.empty()) {
    std::string_view raw(reinterpret_cast<const char*>(r.body.data()), r.body.size());
    if (ns::isValidUtf8(raw)) {
      postText = std::string(raw);
      if (routesMustDecipher(r)) {
        // A body that was to be enciphered and is not (or is stale) is not taken as the
        // page's fields: clear text would otherwise pass as deciphered.
        auto clear = kvxDescryptData(postText);
        if (!clear) kvxLogIf(kvxLogBitTrace, "HTTP Server: POST body not deciphered; its fields are dropped");
        postText = clear.value_or(std::string());
        f.body = ns::Data(postText.begin(), postText.end());
      }
    }
  }
  if (!postText.empty()) f.post = kvxNSMutableDictionarySeparatedByString(postText, "&", r.urlEncoded);
  if (bDealParamValue(path)) {
    std::string t = routesText(f.query, "tokentype");
    if (t.empty()) t = routesText(f.post, "tokentype");
    f.tokenType = ns::textIntValue(t);
  }
  f.linkType = getReqLinkType(getReqSession());

  if (runPlugin(r, f)) return;

  if (routesHas(path, "/reqxml")) return routeChannel(r, f, false);
  if (routesHas(path, "/reqbinary")) return routeChannel(r, f, true);
  if (routesHas(path, "/reqsofttodo")) {
    bool accepted = routesTruthy(routesHook("setlocalValueExten:", {ns::Value(f.query)}));
    routesStore()->setLocalValue(f.query);
    routesHook("setlocalValueExten:", {ns::Value(f.post)});
    routesStore()->setLocalValue(f.post);
    doReplyErrToServer(accepted ? 1 : -1);
    return;
  }
  if (routesHas(path, "/reqlocal") || routesHas(path, "/reqsignature")) {
    ns::Dictionary values;
    kvxHTTPData::getlocalValue(values, f.query, f.tokenType, kvxHTTPCaller::LocalPage);
    kvxHTTPData::getlocalValue(values, f.post, f.tokenType, kvxHTTPCaller::LocalPage);
    if (routesHas(path, "/reqlocal")) {
      doReplyDataToServer(ns::Value(std::move(values)));
      return;
    }
    // Nothing in the app signs; without a signer the page learns so instead of waiting.
    auto signature = routesHook("kvxHttpGetSignatureData:", {ns::Value(values)});
    if (signature && signature->isDictionary())
      doReplyDataToServer(*signature);
    else
      doReplyErrToServer(-1);
    return;
  }
  if (routesHas(path, "/reqsavemap")) {
    routesStore()->setMapValue(f.query);
    routesStore()->setMapValue(f.post);
    doReplyErrToServer(1);
    return;
  }
  if (routesHas(path, "/reqreadmap")) {
    ns::Dictionary names;
    for (const auto* d : {&f.query, &f.post})
      for (const auto& [k, v] : *d)
        if (!k.empty()) names.set(ns::uppercaseString(k), "");
    routesStore()->getHTTPMapValue(names);
    doReplyDataToServer(ns::Value(std::move(names)));
    return;
  }
  if (routesHas(path, "/reqreadfile")) {
    ns::Data data = reqReadFile(r.query).value_or(ns::Data());
    writeReply(200, ns::dateNow(), std::move(data), kvxHttpFlagData, "*/*;charset=utf-8", "");
    return;
  }
  if (routesHas(path, "/reqsavefile")) {
    doReplyErrToServer(reqSaveFile(r.query, f.body) ? 1 : -1);
    return;
  }
  if (routesHas(path, "/reqloadfile")) {
    int32_t base = (path.find("/skin/") != std::string::npos) ? kvxHttpFlagSkin : 0;
    std::string byPath = routesText(f.query, "path");
    std::string byUrl = routesText(f.query, "url");
    if (!byPath.empty())
      doDownLoadFile(byPath, base | kvxHttpFlagByPath, getReqSession(), r.headers, r.authenticated);
    else if (!byUrl.empty())
      doDownLoadFile(byUrl, base | kvxHttpFlagFetch, getReqSession(), r.headers, r.authenticated);
    else
      doReplyErrToServer(-1);  // the page would otherwise wait for ever
    return;
  }
  if (routesHas(path, "/reqaction")) return routeAction(f);
  if (routesHas(path, "/reqhttp")) return routeProxy(r, f);
  routePageFile(r);
}
