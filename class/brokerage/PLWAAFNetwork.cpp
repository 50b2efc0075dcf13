/*
 * Sends the brokerage screens' HTTP requests and turns each answer into a result or an error. The
 * get and post methods build their requests through the request manager, the two make methods by
 * hand, and all end in send, which decodes the answer and calls the block and the observer. Two
 * lazily made instances keep their header fields apart. Reachability runs beside this: reports are
 * mapped to the wrapper's own states and recorded on the default instance, and no request here
 * consults them.
 */
#include "PLWAAFNetwork.h"

#include <algorithm>
#include <vector>

#include "PLWASettings.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Json.h"
#include "foundation/Text.h"
#include "net/Reachability.h"

namespace {

// Returns a reference to the pointer itself, so the accessor can fill it and resetForTests can
// delete and clear it. Reading it never creates an instance, unlike defaultAFNetwork().
PLWAAFNetwork*& plwaSharedNetwork() {
  static PLWAAFNetwork* shared = nullptr;
  return shared;
}

PLWAAFNetwork*& plwaConfigServiceNetwork() {
  static PLWAAFNetwork* shared = nullptr;
  return shared;
}

// Exists only for its initialiser, which registers the reset while static objects are being set
// up.
[[maybe_unused]] const bool kPLWAAFNetworkReset =
    gcd::registerTestReset("PLWAAFNetwork", [] { PLWAAFNetwork::resetForTests(); });

// The client library's query escaping: everything but letters, digits and "-._~/?".
std::string plwaQueryEscape(std::string_view s) { return ns::percentEncode(s, "-._~/?"); }

// Flattens a value into escaped pairs, extending the key on the way down: {"a": {"y": 2, "x": 1}}
// gives a[x]=1, then a[y]=2. Escaping happens only at the leaves, so the brackets are escaped
// once, as a%5Bx%5D=1. An empty nested dictionary or array adds no pair.
void plwaQueryPairs(const std::string& key, const ns::Value& value, std::vector<std::string>& out) {
  if (const auto* d = value.ifDictionary()) {
    std::vector<std::string> keys = d->keys();
    // Sorting makes the query independent of the order in which the dictionary hands out its keys.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return ns::compareText(a, b) < 0; });
    for (const auto& k : keys) plwaQueryPairs(key.empty() ? k : key + "[" + k + "]", d->get(k), out);
  } else if (const auto* a = value.ifArray()) {
    // Elements keep their order and share one key: "b" with [3, 4] gives b[]=3 and b[]=4.
    for (const auto& e : *a) plwaQueryPairs(key + "[]", e, out);
  } else if (value.isNull()) {
    // A null value leaves the bare key, without "=".
    out.push_back(plwaQueryEscape(key));
  } else {
    out.push_back(plwaQueryEscape(key) + "=" + plwaQueryEscape(value.description()));
  }
}

struct PLWADecoded {
  ns::Value result;
  std::optional<net::HttpError> error;
};

// The JSON answer serializer: a status of 200-299 and a body that is an object or an array
// (an empty body is no result and no error).
PLWADecoded plwaDecodeJSONAnswer(const net::HttpResult& r) {
  // A request that failed in transport keeps the client's own error; status and body are not
  // looked at.
  if (!r.ok()) return {ns::Value(), r.error};
  const int64_t status = r.response.status;
  // Checked before the body, so a 404 with a JSON body still ends as an error and the body is
  // dropped.
  if (status < 200 || status > 299)
    return {ns::Value(), net::HttpError{net::kHttpErrorBadServerResponse,
                                        "Request failed: unacceptable status (" + std::to_string(status) + ")", 0}};
  // Blocks must therefore be ready for a null result with no error, for instance after a 204.
  if (r.response.body.empty()) return {};
  auto parsed = ns::parseJson(std::string_view(reinterpret_cast<const char*>(r.response.body.data()), r.response.body.size()));
  // A bare number or string is valid JSON but is refused here, so a block only ever sees a
  // dictionary, an array or null.
  if (!parsed || !(parsed.value->isDictionary() || parsed.value->isArray()))
    return {ns::Value(), net::HttpError{3840, "The data couldn't be read because it isn't in the correct format.", 0}};
  return {*parsed.value, std::nullopt};
}

}  // namespace

std::string PLWARequestManager::queryStringFromParameters(const ns::Dictionary& parameters) {
  std::vector<std::string> pairs;
  // The empty starting key makes top-level names appear without brackets.
  plwaQueryPairs("", ns::Value(parameters), pairs);
  std::string out;
  for (size_t i = 0; i < pairs.size(); ++i) out += (i ? "&" : "") + pairs[i];
  return out;
}

std::optional<net::HttpClientRequest> PLWARequestManager::requestWithMethod(std::string_view method, std::string_view url,
                                                                           const ns::Dictionary& parameters) const {
  net::HttpClientRequest req;
  req.method = std::string(method);
  req.url = std::string(url);
  req.timeoutSeconds = timeout_;
  req.headers = headers_;
  if (method == "GET" || method == "HEAD" || method == "DELETE") {
    if (!parameters.empty()) {
      std::string query = queryStringFromParameters(parameters);
      // A URL that already has a query is extended: "/list?p=1" with {"q": 2} becomes
      // "/list?p=1&q=2".
      req.url += (req.url.find('?') == std::string::npos ? "?" : "&") + query;
    }
  } else {
    auto json = ns::toJson(ns::Value(parameters));
    // The only way to get nullopt, so GET, HEAD and DELETE always yield a request.
    if (!json) return std::nullopt;
    net::setJsonBody(req, *json.text);
    req.headers.set("Content-Type", "application/json");
  }
  return req;
}

PLWAAFNetwork& PLWAAFNetwork::defaultAFNetwork() {
  auto*& shared = plwaSharedNetwork();
  // Made on first use without a lock, which relies on main-thread use. References handed out
  // earlier dangle after resetForTests().
  if (!shared) shared = new PLWAAFNetwork();
  return *shared;
}

PLWAAFNetwork& PLWAAFNetwork::configServiceAFNetwork() {
  auto*& shared = plwaConfigServiceNetwork();
  if (!shared) shared = new PLWAAFNetwork();
  return *shared;
}

void PLWAAFNetwork::resetForTests() {
  for (auto* which : {&plwaSharedNetwork(), &plwaConfigServiceNetwork()}) {
    auto*& shared = *which;
    // The observer is removed first, because its token is a member and is lost with the instance.
    if (shared && shared->monitorToken_) ns::NotificationCenter::defaultCenter().removeObserver(shared->monitorToken_);
    delete shared;
    shared = nullptr;
  }
}

void PLWAAFNetwork::setHeaderValue(std::string_view value, std::string_view key) {
  sessionManager_.setValueForHTTPHeaderField(value, key);
}

// The callback holds the observer and the block but not this, so both live until the request ends
// and the wrapper itself may be deleted meanwhile.
void PLWAAFNetwork::send(net::HttpClientRequest request, PLWANetworkObserverPtr observer, PLWAResponseBlock block,
                         bool plain) {
  net::HttpCallbacks cb;
  // Read now because the request is moved into the client below, before the callback runs.
  const bool post = request.method == "POST";
  cb.onComplete = [observer, block = std::move(block), plain, post](const net::HttpResult& r) {
    PLWADecoded d = plwaDecodeJSONAnswer(r);
    if (plain) {
      // The plain path calls the stop hook before the block; the other path calls the block first.
      // An observer that hides a spinner and a block that shows one would notice a change of
      // order.
      if (observer) observer->stopNetworkRequest();
      if (d.error && post) PLWALog("Error: " + d.error->description);
      if (block) block(d.error ? ns::Value() : d.result, d.error);
      return;
    }
    if (d.error) {
      if (block) block(ns::Value(), d.error);
    } else {
      // The serializer hands over a dictionary or an array (passed on as it is), or nothing
      // for an empty body.
      if (block) block(d.result, std::nullopt);
    }
    if (observer) observer->stopNetworkRequest();
  };
  net::HttpClient::shared().start(std::move(request), std::move(cb), gcd::mainQueue());
}

void PLWAAFNetwork::getMethodObserver(PLWANetworkObserverPtr observer, std::string_view url,
                                      const ns::Dictionary& parameter, PLWAResponseBlock responseBlock) {
  if (observer) observer->startNetworkRequest();
  auto req = sessionManager_.requestWithMethod("GET", url, parameter);
  // Dereferenced unchecked, which holds only because requestWithMethod never returns nullopt for
  // GET.
  send(std::move(*req), std::move(observer), std::move(responseBlock), false);
}

void PLWAAFNetwork::postMethodObserver(PLWANetworkObserverPtr observer, std::string_view url,
                                       const ns::Dictionary& parameter, PLWAResponseBlock responseBlock) {
  if (observer) observer->startNetworkRequest();
  auto req = sessionManager_.requestWithMethod("POST", url, parameter);
  if (!req) {
    // Parameters without a JSON form: the request fails before it is sent.
    net::HttpError error{net::kHttpErrorUnknown, "The parameters have no JSON form.", 0};
    // Queued rather than called directly, so the block never runs inside the caller's own call,
    // and the start hook still gets its matching stop.
    gcd::async(gcd::mainQueue(), [observer, responseBlock, error] {
      if (responseBlock) responseBlock(ns::Value(), error);
      if (observer) observer->stopNetworkRequest();
    });
    return;
  }
  send(std::move(*req), std::move(observer), std::move(responseBlock), false);
}

void PLWAAFNetwork::makeGETRequestObserver(PLWANetworkObserverPtr observer, std::string_view url,
                                           std::string_view parameter, PLWAResponseBlock responseBlock) {
  net::HttpClientRequest req;
  req.method = "GET";
  // No separator or escaping is added, so the parameter text must bring its own "?" and be escaped
  // already.
  req.url = std::string(url) + std::string(parameter);
  req.timeoutSeconds = configuration_.timeoutIntervalForRequest;
  if (observer) observer->startNetworkRequest();
  // Must come before send, which moves the request and its URL away.
  PLWADebugLog("请求串 = " + PLWAMaskedURL(req.url));
  send(std::move(req), std::move(observer), std::move(responseBlock), true);
}

void PLWAAFNetwork::makePOSTRequestObserver(PLWANetworkObserverPtr observer, std::string_view url,
                                            std::string_view parameter, PLWAResponseBlock responseBlock) {
  net::HttpClientRequest req;
  req.method = "POST";
  req.url = std::string(url);
  // The bytes go out as given, but the answer must still be JSON like any other.
  req.body.assign(parameter.begin(), parameter.end());
  req.timeoutSeconds = configuration_.timeoutIntervalForRequest;
  if (observer) observer->startNetworkRequest();
  send(std::move(req), std::move(observer), std::move(responseBlock), true);
}

PLWAReachabilityStatus PLWAAFNetwork::statusFromReachability(int64_t platformStatus) {
  // Mapped by name, not by casting the number, since the two sets of states differ: 2G, 3G and 4G
  // all become ReachableViaWWAN, and an unlisted status becomes Unknown.
  switch (platformStatus) {
    case net::NotReachable: return PLWAReachabilityStatus::NotReachable;
    case net::ReachableViaWiFi: return PLWAReachabilityStatus::ReachableViaWiFi;
    case net::ReachableViaWWAN:
    case net::ReachableVia2G:
    case net::ReachableVia3G:
    case net::ReachableVia4G: return PLWAReachabilityStatus::ReachableViaWWAN;
    default: return PLWAReachabilityStatus::Unknown;
  }
}

void PLWAAFNetwork::reachabilityStatusChanged(int64_t status) {
  // The enum has a fixed int64_t base, so casting any number is well defined; 7, say, reaches the
  // default case and leaves networkConnected_ as it was.
  switch (static_cast<PLWAReachabilityStatus>(status)) {
    case PLWAReachabilityStatus::NotReachable:
      PLWALog("无网络");
      networkConnected_ = false;
      break;
    case PLWAReachabilityStatus::ReachableViaWWAN:
      PLWALog("蜂窝数据网");
      networkConnected_ = true;
      break;
    case PLWAReachabilityStatus::ReachableViaWiFi:
      PLWALog("WiFi网络");
      networkConnected_ = true;
      break;
    case PLWAReachabilityStatus::Unknown:
      PLWALog("未知网络状态");
      // An unknown state counts as not connected.
      networkConnected_ = false;
      break;
    default: break;
  }
}

// Monitor and observer are made only on the first call; a later call starts the notifier again and
// queues another report.
void PLWAAFNetwork::AFNetworkStatus() {
  if (!monitor_) {
    monitor_ = net::Reachability::reachabilityForInternetConnection();
    monitorToken_ = ns::NotificationCenter::defaultCenter().addObserverForName(
        net::kKVXNetworkReachabilityChangedNotification, ns::Value(ns::ObjectRef(monitor_)), gcd::mainQueue(),
        [](const ns::Notification& n) {
          auto r = n.object.objectAs<net::Reachability>();
          // Checked before defaultAFNetwork(), which would otherwise create a new instance just to
          // take a late report.
          if (!r || !plwaSharedNetwork()) return;
          auto& self = defaultAFNetwork();
          self.reachabilityStatusChanged(static_cast<int64_t>(statusFromReachability(r->currentReachabilityStatus())));
        });
  }
  monitor_->startNotifier();
  // The monitor reports the state it starts in, as the client library's does.
  auto monitor = monitor_;
  // The copied pointer keeps the monitor alive until this block runs, even if the wrapper is reset
  // first. The state is read then, not at the time of the call.
  gcd::async(gcd::mainQueue(), [monitor] {
    if (!plwaSharedNetwork()) return;
    defaultAFNetwork().reachabilityStatusChanged(
        static_cast<int64_t>(statusFromReachability(monitor->currentReachabilityStatus())));
  });
}
